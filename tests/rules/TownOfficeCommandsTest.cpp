// A merchant's public life through the game's command table: the mayor's
// appointment, bribed and talked-round councillors, the treasury, tax
// proposals, votes in the league and the council, the diet called or a
// grievance dropped, a supply contract taken and a move to another town.
// What a player may not do (act for another, take from a treasury he does
// not keep, appoint without rank) changes nothing.

#include "VoteKit.h"
#include "battles/TownGuard.h"
#include "kit/CommandRun.h"
#include "kit/Lockstep.h"
#include "rules/DebugSteps.h"
#include "rules/CouncilSessions.h"
#include "rules/Elections.h"
#include "rules/GameCommand.h"
#include "rules/OfficeFigures.h"
#include "rules/TownDevelopment.h"
#include "rules/Travellers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

using namespace velmora;

namespace {

using Cmd = CGameCommand;

// Drives the game through its command table and judges each command by the state it leaves behind.
// A test adds merchants to a small world of four towns, ties some of them to client slots, and
// sends commands through Run or ExpectRefused. Accepted commands are checked by reading merchants,
// towns, pending events and letters; refused ones by an unchanged hash of the shared game. Slots
// must be assigned before a client's command is sent, since ownership of the merchant is part of
// what is tested. The last test works without those helpers and feeds one command stream to two
// separate game states.
constexpr int32_t kOfficeClient = 1;
// Town numbers follow the order in which the fixture adds its towns, so the four constants must
// stay 0 to 3 and match AddTowns(4).
constexpr uint8_t kLeagueSeat = 0;
constexpr uint8_t kOtherLeagueTown = 1;
constexpr uint8_t kCouncilTown = 2;
constexpr uint8_t kVillage = 3;

// Each test gets a new fixture, so clocks, slots and offices set in one test do not reach the
// next.
class TownOfficeCommands : public test::VoteWorld {
protected:
    // The base set-up has to run first, and the towns must exist before their situation is
    // written, because GetTown's result is dereferenced unchecked.
    void SetUp() override {
        VoteWorld::SetUp();
        AddTowns(4);
        // Towns 0 and 1 get 0x60, town 2 gets 0x20 alone, and the village keeps what AddTowns gave
        // it. Later tests rest on these differences: town 2 holds council sessions but takes no
        // new residents, while the village decides a proposal at once.
        for (uint8_t t : {kLeagueSeat, kOtherLeagueTown}) state.world.GetTown(t)->situation = 0x40 | 0x20;
        state.world.GetTown(kCouncilTown)->situation = 0x20;
        // With no slot owning a merchant, a client's command can pass as his own only after the
        // test has assigned him one.
        state.slotMerchant.fill(kNoSlotMerchant);
    }

    // Runs the command as sent from `slot`; whether it was accepted.
    bool Run(Cmd cmd, int32_t slot = kHostSlot) { return test::RunCommandFrom(state, cmd, slot); }
    // Runs a command that must be refused and checks that nothing changed.
    void ExpectRefused(const Cmd& cmd, int32_t slot, const std::string& what) {
        // The hash is taken before the command runs, so a command that writes something and then
        // returns false is caught as well. Run takes its command by value, which leaves the
        // caller's copy as it was for reuse.
        const uint64_t before = test::SharedGameHash(state);
        EXPECT_FALSE(Run(cmd, slot)) << what;
        EXPECT_EQ(test::SharedGameHash(state), before) << what << " changed the game";
    }
    // M and T dereference without a check; the merchant or town must already have been added.
    CMerchant& M(uint16_t m) { return *state.world.GetMerchant(m); }
    CTown& T(uint8_t t) { return *state.world.GetTown(t); }
    uint32_t Now() const { return state.world.tick; }
    // Returns event indices rather than events, in the order PendingIndices gives them. Tests that
    // read element 0 as the earlier session depend on that order.
    std::vector<uint16_t> PendingOf(uint16_t type) const {
        std::vector<uint16_t> out;
        for (uint16_t i : state.events.PendingIndices())
            if (state.events.GetEvent(i)->type == type) out.push_back(i);
        return out;
    }
};

// Rank 5 suffices without a marker and rank 4 does not. The settling marker lifts the rank rule
// for the host alone, even when the merchant belongs to a client's slot.
TEST_F(TownOfficeCommands, AMayorNeedsRankUnlessTheHostSettlesHimWithTheMarker) {
    // This merchant's rank is enough, as his later appointment in the council town shows, so his
    // refusal in the village can come only from the office being filled.
    const uint16_t ranked = AddHuman(kLeagueSeat, 5);
    const uint16_t junior = AddHuman(kLeagueSeat, 4);
    state.slotMerchant[kOfficeClient] = junior;
    ExpectRefused(Cmd(kAppointMayor, junior, kVillage, 0, 0), kHostSlot, "rank 4 without the marker");
    ExpectRefused(Cmd(kAppointMayor, junior, kVillage, 0, kSettleMayorMarker), kOfficeClient,
                  "the marker from a client");
    ASSERT_TRUE(Run(Cmd(kAppointMayor, junior, kVillage, 0, kSettleMayorMarker)));
    EXPECT_EQ(T(kVillage).mayor, junior);
    // The office is taken now.
    ExpectRefused(Cmd(kAppointMayor, ranked, kVillage, 0, 0), kHostSlot, "a town that has its mayor");
    // One of the town's own residents in the office makes way for him.
    T(kCouncilTown).mayor = 253;
    ASSERT_TRUE(Run(Cmd(kAppointMayor, ranked, kCouncilTown, 0, 0)));
    EXPECT_EQ(T(kCouncilTown).mayor, ranked);
}

// The developer's window makes its merchant mayor without his rank, but only
// in a game its program made; anywhere else the marker is refused from
// every slot.
TEST_F(TownOfficeCommands, TheDebugMarkerPassesOnlyInADebugGame) {
    // Both merchants have rank 1, far too low for an ordinary appointment, so success below rests
    // on the marker and the debug setting together.
    const uint16_t host = AddHuman(kLeagueSeat, 1);
    const uint16_t client = AddHuman(kLeagueSeat, 1);
    state.slotMerchant[kHostSlot] = host;
    state.slotMerchant[kOfficeClient] = client;
    // The refusals that follow mean nothing unless the game starts with the debug setting off.
    ASSERT_EQ(state.settings.debugGame, 0);
    ExpectRefused(Cmd(kAppointMayor, host, kVillage, 0, kDebugMayorMarker), kHostSlot, "the host, no debug game");
    ExpectRefused(Cmd(kAppointMayor, client, kVillage, 0, kDebugMayorMarker), kOfficeClient, "a client, no debug game");
    state.settings.debugGame = 1;
    // The marker must match exactly: one higher is refused even though the debug setting is now
    // on.
    ExpectRefused(Cmd(kAppointMayor, host, kVillage, 0, kDebugMayorMarker + 1), kHostSlot, "another marker");
    // Unlike the settling marker, this one also works from a client's slot, here for the client's
    // own merchant.
    ASSERT_TRUE(Run(Cmd(kAppointMayor, client, kVillage, 0, kDebugMayorMarker), kOfficeClient));
    EXPECT_EQ(T(kVillage).mayor, client);
    ASSERT_TRUE(Run(Cmd(kAppointMayor, host, kCouncilTown, 0, kDebugMayorMarker)));
    EXPECT_EQ(T(kCouncilTown).mayor, host);
}

// Seat 2 is bribed first, seat 3 next, and then seats 0 to 2 are talked to. The order matters,
// because the later prices and marks build on what the earlier commands left.
TEST_F(TownOfficeCommands, BribesBuyFavourCappedAtThreeTimesTheFactorAndTalkNeverStealsASeat) {
    const uint16_t briber = AddHuman(kLeagueSeat, 4);
    const uint16_t rival = AddHuman(kLeagueSeat, 4);
    state.slotMerchant[kOfficeClient] = briber;
    M(briber).repFactor = 1.5f;
    M(briber).cash = 100000;
    const float before = M(briber).reputation[kCouncilTown][1];
    ASSERT_TRUE(Run(Cmd(kBribeCouncillor, 2, briber, 50000, kCouncilTown), kOfficeClient));
    // With a factor of 1.5 the gain stops at 3 x 1.5 = 4.5, however large the bribe of 50,000 is,
    // yet the full sum is still paid.
    EXPECT_FLOAT_EQ(M(briber).reputation[kCouncilTown][1] - before, 3 * 1.5f);
    EXPECT_EQ(M(briber).cash, 50000);
    EXPECT_EQ(M(briber).accounts[kAccOtherPayments], 50000);
    // A won seat stores the merchant's number. That mark is what doubles the price of seat 2
    // below.
    EXPECT_EQ(T(kCouncilTown).councilMarks[2], briber);
    // A negative sum would pay the briber instead, seat 4 lies past the four seats 0 to 3, and the
    // rival is not the merchant this client plays.
    for (const Cmd& forged : {Cmd(kBribeCouncillor, 2, briber, -5000, kCouncilTown),
                              Cmd(kBribeCouncillor, 4, briber, 100, kCouncilTown),
                              Cmd(kBribeCouncillor, 1, rival, 100, kCouncilTown)})
        ExpectRefused(forged, kOfficeClient, "a forged bribe");
    // A rank-4 merchant's councillor asks 18,000 at the least, twice that
    // for the seat he has won; nobody pays more than he holds (50,000 now).
    for (const Cmd& cheap : {Cmd(kBribeCouncillor, 3, briber, 17'999, kCouncilTown),
                             Cmd(kBribeCouncillor, 2, briber, 35'999, kCouncilTown),
                             Cmd(kBribeCouncillor, 3, briber, 50'001, kCouncilTown)})
        ExpectRefused(cheap, kOfficeClient, "below the lowest price or above the cash");
    // Exactly the lowest price is accepted where 17,999 was not, leaving 50,000 - 18,000 = 32,000.
    ASSERT_TRUE(Run(Cmd(kBribeCouncillor, 3, briber, 18'000, kCouncilTown), kOfficeClient));
    EXPECT_EQ(M(briber).cash, 32000);

    // Talk wins a free councillor and keeps one already won; another's stays.
    T(kCouncilTown).councilMarks[1] = static_cast<uint8_t>(rival);
    // Read after the second bribe, so that the difference checked at the end holds the cost of
    // talking alone.
    const float talked = M(briber).reputation[kCouncilTown][1];
    // Seat 0 is free, seat 1 is the rival's and seat 2 already the briber's. All three commands
    // are accepted, and each costs 2.0 of reputation, even the one that wins nothing: 6.0 in
    // total.
    for (int32_t seat : {0, 1, 2}) ASSERT_TRUE(Run(Cmd(kWinCouncillor, seat, briber, 0, kCouncilTown), kOfficeClient));
    EXPECT_EQ(T(kCouncilTown).councilMarks[0], briber);
    EXPECT_EQ(T(kCouncilTown).councilMarks[1], rival);
    EXPECT_EQ(T(kCouncilTown).councilMarks[2], briber);
    EXPECT_FLOAT_EQ(M(briber).reputation[kCouncilTown][1], talked - 3 * 2.0f);
}

// The fourth argument gives the direction: 0 takes out of the treasury, 1 pays in, and other
// values are refused. The fifth is the amount, which must not be negative.
TEST_F(TownOfficeCommands, OnlyTheMayorKeepsTheTreasuryAndMovesNoMoreThanThereIs) {
    const uint16_t mayor = AddHuman(kLeagueSeat, 6);
    const uint16_t citizen = AddHuman(kLeagueSeat, 4);
    state.slotMerchant[kOfficeClient] = mayor;
    state.slotMerchant[kOfficeClient + 1] = citizen;
    T(kLeagueSeat).mayor = static_cast<uint8_t>(mayor);
    // The citizen is himself a mayor, but of the other town, so holding an office somewhere is not
    // enough to touch this treasury.
    T(kOtherLeagueTown).mayor = static_cast<uint8_t>(citizen);
    // Both treasuries hold more than the 500 asked for, so those refusals cannot be put down to a
    // lack of money.
    T(kLeagueSeat).treasury = 7000;
    T(kOtherLeagueTown).treasury = 7000;
    M(mayor).cash = 1000;
    M(citizen).cash = 5000;

    // The two amounts just over the limit, 1001 against 1000 in cash and 7001 against 7000 in the
    // treasury, pin the bounds; the successful commands below move exactly the whole balance. The
    // last row sends the mayor's command from the citizen's slot.
    for (const auto& [cmd, slot, what] : {
             std::tuple{Cmd(kTownTreasury, citizen, kLeagueSeat, 0, 500), kOfficeClient + 1, "a citizen taking out"},
             std::tuple{Cmd(kTownTreasury, citizen, kLeagueSeat, 1, 500), kOfficeClient + 1, "a citizen paying in"},
             std::tuple{Cmd(kTownTreasury, mayor, kOtherLeagueTown, 0, 500), kOfficeClient, "another town's treasury"},
             std::tuple{Cmd(kTownTreasury, mayor, kLeagueSeat, 1, -500), kOfficeClient, "a negative payment"},
             std::tuple{Cmd(kTownTreasury, mayor, kLeagueSeat, 0, -500), kOfficeClient, "a negative take-out"},
             std::tuple{Cmd(kTownTreasury, mayor, kLeagueSeat, 1, 1001), kOfficeClient, "more than his cash"},
             std::tuple{Cmd(kTownTreasury, mayor, kLeagueSeat, 0, 7001), kOfficeClient, "more than the treasury"},
             std::tuple{Cmd(kTownTreasury, mayor, kLeagueSeat, 2, 100), kOfficeClient, "neither giving nor taking"},
             std::tuple{Cmd(kTownTreasury, mayor, kLeagueSeat, 0, 100), kOfficeClient + 1, "for another's merchant"},
         })
        ExpectRefused(cmd, slot, what);

    // The whole treasury may go: 1000 + 7000 makes 8000 in cash, which is then the most he can pay
    // back.
    ASSERT_TRUE(Run(Cmd(kTownTreasury, mayor, kLeagueSeat, 0, 7000), kOfficeClient));
    EXPECT_EQ(T(kLeagueSeat).treasury, 0);
    EXPECT_EQ(M(mayor).cash, 8000);
    EXPECT_EQ(M(mayor).accounts[kAccOtherIncome], 7000);
    EXPECT_EQ(T(kLeagueSeat).ledger[9], 7000) << "booked as taken out";

    ASSERT_TRUE(Run(Cmd(kTownTreasury, mayor, kLeagueSeat, 1, 8000), kOfficeClient));
    EXPECT_EQ(T(kLeagueSeat).treasury, 8000);
    EXPECT_EQ(M(mayor).cash, 0);
    // Income and payments are kept in separate accounts, so paying the money back does not cancel
    // the 7000 booked before.
    EXPECT_EQ(M(mayor).accounts[kAccOtherPayments], 8000);
    EXPECT_EQ(T(kLeagueSeat).ledger[3], 8000) << "booked as given";
}

TEST_F(TownOfficeCommands, ATownWithoutCouncilDecidesAtOnceAndACouncilMeetsOnFreeDays) {
    const uint8_t byTown = kTownOwner;
    // Builds a proposal in the town's own name: wanted tick, amount 12,000, then town, kind and
    // value in one packed word and the proposer in the next. Tests overwrite a2 or a4 to change
    // the amount or the proposer.
    auto proposal = [&](uint8_t town, uint8_t kind, uint8_t value, uint32_t wanted) {
        return Cmd(kTaxProposal, static_cast<int32_t>(wanted), 12000, Cmd::Pack8(town, kind, value, 0),
                   Cmd::Pack8(byTown, 0, 0, 0));
    };
    ExpectRefused(proposal(kVillage, councilvote::kTaxRate, 21, Now() + 512), kHostSlot, "a rate above 20");
    Cmd levy = proposal(kVillage, councilvote::kLevy, 0, Now() + 512);
    levy.a2 = 1'000'000;
    ExpectRefused(levy, kHostSlot, "an extra tax above 999,999");
    ASSERT_TRUE(Run(proposal(kVillage, councilvote::kTaxRate, 7, Now() + 512)));
    EXPECT_EQ(T(kVillage).TaxRate(), 7);
    // The levy is not collected within the command: it becomes an event due one tick later that
    // carries the amount, and no council session is created.
    ASSERT_TRUE(Run(proposal(kVillage, councilvote::kLevy, 0, Now() + 512)));
    const std::vector<uint16_t> levies = PendingOf(EREIGNIS_BESONDERESTEUER);
    ASSERT_EQ(levies.size(), 1u);
    EXPECT_EQ(Ev(levies[0]).dueTick, Now() + 1);
    EXPECT_EQ(Ev(levies[0]).I32At(speciallevy::kAmount), 12000);
    EXPECT_TRUE(PendingOf(EREIGNIS_STADTRATSSITZUNG).empty());

    // Two proposals for one day: the second waits for the next free day.
    const uint32_t wanted = Now() + 3 * kTicksPerDay + 40;
    ASSERT_TRUE(Run(proposal(kCouncilTown, councilvote::kTaxRate, 9, wanted)));
    ASSERT_TRUE(Run(proposal(kCouncilTown, councilvote::kGuards, 0, wanted)));
    const std::vector<uint16_t> sessions = PendingOf(EREIGNIS_STADTRATSSITZUNG);
    ASSERT_EQ(sessions.size(), 2u);
    const uint32_t first = Ev(sessions[0]).dueTick, second = Ev(sessions[1]).dueTick;
    // Clearing the low eight bits moves the wanted tick back to the start of its day, so the extra
    // 40 ticks are dropped.
    EXPECT_EQ(first, wanted & ~0xFFu);
    // Both sessions start on a day boundary, so strictly more than one day apart means at least
    // two days: the day right after the first session is not used.
    EXPECT_GT(second, first + kTicksPerDay);
    EXPECT_EQ(second % kTicksPerDay, 0u);
    EXPECT_EQ(Ev(sessions[0]).U8At(councilvote::kProposedRate), 9);
    EXPECT_EQ(Ev(sessions[0]).U8At(councilvote::kProposer), byTown);
    EXPECT_EQ(T(kCouncilTown).TaxRate(), 0) << "the council decides, not the proposal";

    // Without council a merchant proposes only as the mayor; in a council
    // town from the councillor's rank there; the town's own only from the
    // host; every merchant only for himself.
    const uint16_t merchant = AddHuman(kLeagueSeat, 5);
    state.slotMerchant[kOfficeClient] = merchant;
    Cmd own = proposal(kVillage, councilvote::kTaxRate, 3, Now() + 512);
    // The proposer is still the town itself here, which a client may not speak for; the next line
    // puts his own merchant in its place.
    ExpectRefused(own, kOfficeClient, "the town's proposal from a client");
    own.a4 = Cmd::Pack8(static_cast<uint8_t>(merchant), 0, 0, 0);
    ExpectRefused(own, kOfficeClient, "a proposal by one who is not mayor");
    T(kVillage).mayor = static_cast<uint8_t>(merchant);
    // The same command is refused from one slot and accepted from another, which isolates the
    // check on who sent it.
    ExpectRefused(own, kOfficeClient + 1, "the mayor's proposal from another player's machine");
    EXPECT_TRUE(Run(own, kOfficeClient));
    EXPECT_EQ(T(kVillage).TaxRate(), 3);
    Cmd council = proposal(kCouncilTown, councilvote::kGuards, 0, Now() + 512);
    council.a4 = own.a4;
    // Rank 3 fails and rank 4 passes in the council town, although the merchant is mayor only of
    // the village.
    M(merchant).townRank[kCouncilTown] = 3;
    ExpectRefused(council, kOfficeClient, "a proposal from below the council's rank");
    M(merchant).townRank[kCouncilTown] = 4;
    // Two sessions are already pending, so the new one is counted against this number instead of
    // being expected alone.
    const size_t before = PendingOf(EREIGNIS_STADTRATSSITZUNG).size();
    EXPECT_TRUE(Run(council, kOfficeClient)) << "a councillor who is not the mayor";
    EXPECT_EQ(PendingOf(EREIGNIS_STADTRATSSITZUNG).size(), before + 1);
    ExpectRefused(proposal(kVillage, councilvote::kLevy, 0, Now() + 2 * kTicksPerYear), kHostSlot,
                  "a session two years ahead");
}

TEST_F(TownOfficeCommands, AMoveHomeVacatesTheMayorsOfficeAndTakesTheLeagueSeatAlong) {
    const uint16_t alderman = AddHuman(kLeagueSeat, 7);
    state.slotMerchant[kOfficeClient] = alderman;
    state.world.aldermanMerchant = static_cast<uint8_t>(alderman);
    state.world.aldermanTown = kLeagueSeat;
    T(kLeagueSeat).mayor = static_cast<uint8_t>(alderman);
    // Set to the alderman's rank so that his departure can be seen: the entry falls from 7 to 6.
    T(kLeagueSeat).councilRank[0] = 7;
    M(alderman).cash = 10000;

    ExpectRefused(Cmd(kMoveHome, alderman, kCouncilTown, 100), kOfficeClient, "a town where nobody may live");
    ExpectRefused(Cmd(kMoveHome, alderman, kLeagueSeat, 100), kOfficeClient, "the home he has");
    ExpectRefused(Cmd(kMoveHome, alderman, kOtherLeagueTown, -100), kOfficeClient, "a negative cost");
    // The merchant is bound for this one command only; the flag is cleared straight after, or the
    // valid move below would be refused as well.
    M(alderman).computerFlags = 0x4;
    ExpectRefused(Cmd(kMoveHome, alderman, kOtherLeagueTown, 100), kHostSlot, "a merchant bound to his town");
    M(alderman).computerFlags = 0;

    // The move costs 13.27 % of the company's value: 2500 for 18,840.
    M(alderman).companyValue = 18'840;
    // The cost travels in the command but must equal what the game works out itself: 100 is
    // refused while 2500 passes, and 10,000 - 2500 leaves 7500.
    ExpectRefused(Cmd(kMoveHome, alderman, kOtherLeagueTown, 100), kOfficeClient, "a cost of the sender's choosing");
    ASSERT_TRUE(Run(Cmd(kMoveHome, alderman, kOtherLeagueTown, 2500), kOfficeClient));
    EXPECT_EQ(M(alderman).homeTown, kOtherLeagueTown);
    EXPECT_EQ(M(alderman).cash, 7500);
    // 0xFF stands for an empty mayor's office, not for a merchant.
    EXPECT_EQ(T(kLeagueSeat).mayor, 0xFF);
    EXPECT_EQ(T(kLeagueSeat).councilRank[0], 6);
    EXPECT_EQ(state.world.aldermanTown, kOtherLeagueTown);
    // The prince takes no tribute where no human merchant lives any more,
    // and begins to where the first one came.
    EXPECT_EQ(state.world.GetTownGuard(kLeagueSeat)->tributeCountdown, kNoResidentCountdown);
    EXPECT_EQ(state.world.GetTownGuard(kOtherLeagueTown)->tributeCountdown, 0);
    const std::vector<CLetter> moved = LettersOf(kToGlobalList, 14);
    // One letter goes to the global list: its key is the new town, and its two words hold the
    // merchant and the town he left.
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_EQ(moved[0].key, kOtherLeagueTown);
    EXPECT_EQ(moved[0].U16At(8), alderman);
    EXPECT_EQ(moved[0].U16At(10), kLeagueSeat);

    // Another merchant's move takes no seat.
    const uint16_t trader = AddHuman(kLeagueSeat, 3);
    ASSERT_TRUE(Run(Cmd(kMoveHome, trader, kOtherLeagueTown, 0)));
    ASSERT_TRUE(Run(Cmd(kMoveHome, trader, kLeagueSeat, 0)));
    EXPECT_EQ(state.world.aldermanTown, kOtherLeagueTown);
}

// The share is cut down to whole coins, not rounded: 7,535,795 x 0.1327 is 999,999.9965 and costs
// 999,999, while one more coin of value reaches the cap. A negative value costs the full million,
// and the extreme integers must not overflow on the way.
TEST(RelocationCost, IsAShareOfTheCompanyCappedAtAMillionEvenForDebts) {
    struct Case {
        int32_t companyValue, cost;
    };
    for (const Case& c : {Case{0, 0}, Case{18'840, 2500}, Case{7'535'795, 999'999}, Case{7'535'796, 1'000'000},
                          Case{INT32_MAX, 1'000'000}, Case{-1, 1'000'000}, Case{INT32_MIN, 1'000'000}}) {
        CMerchant m;
        m.companyValue = c.companyValue;
        EXPECT_EQ(RelocationCost(m), c.cost) << c.companyValue;
    }
}

// Votes go straight into the event's byte fields, so the test sets tallies and pools near 255 to
// see the sum held back.
TEST_F(TownOfficeCommands, LeagueVotesWeighByRankAndCutTheSeatShareAt255) {
    struct Voter {
        uint8_t rank;
        int32_t slot;
        uint8_t tally;
    };
    // Ranks 4, 6 and 7 add 1, 2 and 3 votes. The slot is the candidate voted for; candidate 1 is
    // left to the merchant with council seats, whose numbers are checked apart.
    const Voter voters[] = {{4, 0, 1}, {6, 2, 2}, {7, 3, 3}};
    std::vector<uint16_t> humans;
    for (const Voter& v : voters) humans.push_back(AddHuman(kLeagueSeat, v.rank));
    const uint16_t seated = AddHuman(kLeagueSeat, 5);
    // Four council seats in two towns favour the seated voter.
    for (uint8_t t : {kOtherLeagueTown, kCouncilTown}) T(t).councilMarks = {static_cast<uint8_t>(seated), 0xFF,
                                                                            static_cast<uint8_t>(seated), 0xFF};
    const uint16_t vote = AddEvent(EREIGNIS_AELDERMANNWAHL, Now() + 200);
    // Four bits for the four voters added so far; each vote clears one, so the mask must be 0 once
    // all have voted.
    Ev(vote).SetU8At(aldermanvote::kVoterMask, 0x0F);
    Ev(vote).SetU8At(aldermanvote::kSeatShare, 3);
    Ev(vote).SetU8At(aldermanvote::kSeatsHeld, 0);
    Ev(vote).SetU8At(aldermanvote::kTallies + 1, 100);
    // Candidate 1 starts at 100 + 150 = 250, which leaves 5 below 255. The seated voter's 4 x 3 =
    // 12 is therefore cut to 5, giving 155, and the room is measured before his own vote lifts the
    // tally from 100 to 101.
    Ev(vote).SetU8At(aldermanvote::kPools + 1, 150);

    for (size_t k = 0; k < humans.size(); ++k) ASSERT_TRUE(Run(Cmd(kAldermanElectionVote, humans[k], voters[k].slot)));
    for (const Voter& v : voters) EXPECT_EQ(Ev(vote).U8At(aldermanvote::kTallies + static_cast<size_t>(v.slot)), v.tally);
    ASSERT_TRUE(Run(Cmd(kAldermanElectionVote, seated, 1)));
    EXPECT_EQ(Ev(vote).U8At(aldermanvote::kSeatsHeld), 1) << "an empty divisor becomes 1";
    EXPECT_EQ(Ev(vote).U8At(aldermanvote::kPools + 1), 155) << "4 seats x 3 cut to what 255 leaves";
    EXPECT_EQ(Ev(vote).U8At(aldermanvote::kTallies + 1), 101);
    EXPECT_EQ(Ev(vote).U8At(aldermanvote::kVoterMask), 0);
    // Each votes once, a junior never, and only on the vote's day.
    ExpectRefused(Cmd(kAldermanElectionVote, humans[0], 1), kHostSlot, "a second vote");
    const uint16_t junior = AddHuman(kLeagueSeat, 3);
    // Refills the mask so that the next refusals come from the rank, the candidate number or the
    // day, and not from a vote already cast.
    Ev(vote).SetU8At(aldermanvote::kVoterMask, 0xFF);
    ExpectRefused(Cmd(kAldermanElectionVote, junior, 1), kHostSlot, "a voter below rank 4");
    ExpectRefused(Cmd(kAldermanElectionVote, humans[0], 4), kHostSlot, "a fifth candidate");
    // Moving the clock by hand does not process the event, so the vote is still pending and only
    // its day has passed.
    state.world.tick += kTicksPerDay;
    ExpectRefused(Cmd(kAldermanElectionVote, humans[0], 1), kHostSlot, "a vote the day after");
}

// The rank in the voting town decides, so it is raised to 6 there while his home rank stays 4. His
// rank's weight and his two won councillors each come to 2, booked in separate fields.
TEST_F(TownOfficeCommands, ACouncilVoteCountsHisRankAndTheCouncillorsHeWon) {
    const uint16_t voter = AddHuman(kLeagueSeat, 4);
    state.slotMerchant[kOfficeClient] = voter;
    M(voter).townRank[kCouncilTown] = 6;
    T(kCouncilTown).councilMarks = {static_cast<uint8_t>(voter), 0xFF, static_cast<uint8_t>(voter), 0xFF};
    const uint16_t session = AddEvent(EREIGNIS_STADTRATSSITZUNG, Now() + 100);
    Ev(session).SetU8At(councilvote::kTown, kCouncilTown);
    Ev(session).SetU8At(councilvote::kVoterMask, 0x01);
    // The session belongs to the council town, so a vote for the village finds nothing to count
    // in, even though the voter's bit is still set.
    ExpectRefused(Cmd(kCouncilVote, voter, kVillage, 0), kOfficeClient, "a town with no session today");
    ASSERT_TRUE(Run(Cmd(kCouncilVote, voter, kCouncilTown, 1), kOfficeClient));
    EXPECT_EQ(Ev(session).U8At(councilvote::kNo), 2);
    EXPECT_EQ(Ev(session).U8At(councilvote::kNoToCome), 2);
    EXPECT_EQ(Ev(session).U8At(councilvote::kYes), 0);
    EXPECT_EQ(Ev(session).U8At(councilvote::kVoterMask), 0);
    // The first vote cleared his bit in the mask, and that refuses a change of mind from no to
    // yes.
    ExpectRefused(Cmd(kCouncilVote, voter, kCouncilTown, 0), kOfficeClient, "a second vote");
}

TEST_F(TownOfficeCommands, TheAldermanCallsTheDietAWeekAheadOrDropsTheGrievance) {
    const uint16_t alderman = AddHuman(kLeagueSeat, 7);
    const uint16_t other = AddHuman(kLeagueSeat, 4);
    state.slotMerchant[kOfficeClient] = alderman;
    state.slotMerchant[kOfficeClient + 1] = other;
    state.world.aldermanMerchant = static_cast<uint8_t>(alderman);
    state.world.aldermanTown = kLeagueSeat;
    // Adds an open grievance and returns its event index, which the commands refer to. A start
    // tick other than 0 marks it as open; calling the diet or dropping the matter sets it to 0.
    auto addGrievance = [&](uint8_t kind) {
        const uint16_t g = AddEvent(EREIGNIS_HANSETAGGRUND, Now() + 20 * kTicksPerDay);
        Ev(g).SetU32At(grievance::kStart, Now());
        Ev(g).SetU8At(grievance::kMotion, 2);
        Ev(g).SetU8At(grievance::kAccused, kVillage);
        Ev(g).SetU8At(grievance::kKind, kind);
        Ev(g).SetU8At(grievance::kFirstParameter, 33);
        return g;
    };
    const uint16_t called = addGrievance(0);
    // Takes the clock past the tick stamped in the grievance, so the diet's day must be reckoned
    // from the time of the call.
    state.world.tick += 77;
    ExpectRefused(Cmd(kLeagueVote, Now(), called, 1), kOfficeClient + 1, "a diet called by another");
    ASSERT_TRUE(Run(Cmd(kLeagueVote, Now(), called, 1), kOfficeClient));
    EXPECT_EQ(Ev(called).U32At(grievance::kStart), 0u);
    const std::vector<uint16_t> diets = PendingOf(EREIGNIS_HANSETAG);
    ASSERT_EQ(diets.size(), 1u);
    const CEvent& diet = Ev(diets[0]);
    // Seven days after the call, cut back to the start of that day.
    EXPECT_EQ(diet.dueTick, (Now() + 7 * kTicksPerDay) & ~0xFFu);
    EXPECT_EQ(diet.U8At(diet::kMeetingTown), kLeagueSeat);
    EXPECT_EQ(diet.U8At(diet::kTown), kVillage);
    // The motion comes from the command's 1 and not from the 2 stored in the grievance, while the
    // accused town is carried over from it.
    EXPECT_EQ(diet.U8At(diet::kMotion), 1);
    // The alderman and the other merchant both get the letter, and its byte 15 repeats the
    // grievance's parameter 33.
    for (uint16_t m : {alderman, other}) {
        const std::vector<CLetter> told = LettersOf(m, 120);
        ASSERT_EQ(told.size(), 1u) << m;
        EXPECT_EQ(told[0].key, kLeagueSeat);
        EXPECT_EQ(told[0].U8At(14), 16);
        EXPECT_EQ(told[0].U8At(15), 33);
    }
    ExpectRefused(Cmd(kLeagueVote, Now(), called, 1), kOfficeClient, "a grievance already dealt with");

    // Dropping a grievance costs a human alderman his league standing, except
    // for the kinds that may be let go.
    T(kLeagueSeat).situation = 0x60;
    // Kind 0 costs 1.5 of reputation and kind 5 costs nothing. The reputation is read afresh in
    // each round, so the first loss does not count in the second.
    for (uint8_t kind : {uint8_t{0}, uint8_t{5}}) {
        const uint16_t dropped = addGrievance(kind);
        const float before = M(alderman).reputation[kLeagueSeat][1];
        ASSERT_TRUE(Run(Cmd(kLeagueVote, 0, dropped, 6), kOfficeClient));
        EXPECT_EQ(Ev(dropped).U32At(grievance::kStart), 0u);
        EXPECT_FLOAT_EQ(M(alderman).reputation[kLeagueSeat][1], before - (kind == 0 ? 1.5f : 0.0f)) << int(kind);
    }
    // Still the one diet called earlier: dropping a grievance creates none.
    EXPECT_EQ(PendingOf(EREIGNIS_HANSETAG).size(), 1u);
}

TEST_F(TownOfficeCommands, ASupplyContractTakesAFreeSlotAndTheTownsOffers) {
    const uint16_t merchant = AddHuman(kLeagueSeat, 4);
    state.slotMerchant[kOfficeClient] = merchant;
    M(merchant).esteem = 20;
    T(kCouncilTown).officialFirstName[1] = 1;
    T(kCouncilTown).officialFamilyName[1] = 2;
    // Setting the low eight bits gives the last tick of the day forty days on.
    const uint32_t due = (Now() + 40 * kTicksPerDay) | 0xFF;
    // The town's offer: 12 barrels of good 5 at 40 each, due that day.
    auto offer = [&] {
        TownRequest& r = state.world.townRequests[2];
        const uint8_t bytes[12] = {kCouncilTown, 5, 0, 12, static_cast<uint8_t>(due), static_cast<uint8_t>(due >> 8),
                                   static_cast<uint8_t>(due >> 16), static_cast<uint8_t>(due >> 24), 40, 0, 0, 0};
        std::copy(std::begin(bytes), std::end(bytes), r.bytes);
    };
    offer();
    // The command repeats the offer's terms: town, good, request number 2, due tick, quantity 12
    // and price 40, with the merchant beside the price. It must agree with the bytes that offer()
    // writes.
    const Cmd take(kAcceptDeliveryContract, Cmd::Pack8(kCouncilTown, 5, 1, 2), static_cast<int32_t>(due),
                   Cmd::Pack16(12, 12), Cmd::Pack8(40, 0, static_cast<uint8_t>(merchant), 0));
    ExpectRefused(Cmd(take.id, take.a1, static_cast<int32_t>(Now()), take.a3, take.a4), kOfficeClient,
                  "a contract due now");
    ExpectRefused(Cmd(take.id, take.a1, take.a2, 0, take.a4), kOfficeClient, "a contract for nothing");
    ASSERT_TRUE(Run(take, kOfficeClient));
    const std::vector<uint16_t> contracts = PendingOf(EREIGNIS_LIEFERUNG);
    ASSERT_EQ(contracts.size(), 1u);
    EXPECT_EQ(T(kCouncilTown).supplyEvents[0], contracts[0]);
    EXPECT_EQ(Ev(contracts[0]).dueTick, due);
    EXPECT_EQ(Ev(contracts[0]).U8At(contract::kContractor), merchant);
    EXPECT_EQ(Ev(contracts[0]).U16At(contract::kMissing), 12);
    // Accepting empties the request: the town byte becomes 255 and the quantity 0. That is why
    // offer() has to be called again before each further attempt.
    EXPECT_EQ(state.world.townRequests[2].bytes[0], 255);
    EXPECT_EQ(state.world.townRequests[2].bytes[3], 0);
    // One of the town's contract slots is still free here, so the missing offer alone refuses the
    // command.
    ExpectRefused(take, kOfficeClient, "an offer taken up already");
    const std::vector<CLetter> letters = LettersOf(merchant, 26);
    ASSERT_EQ(letters.size(), 1u);
    // 258 is 1 x 256 + 2, matching the official's first name 1 and family name 2 set above.
    EXPECT_EQ(letters[0].U16At(8), 258);
    EXPECT_EQ(letters[0].U16At(10), 5);
    EXPECT_EQ(letters[0].U16At(12), 40);

    offer();
    // Fills the second slot. The offer is then posted once more, so the last refusal can be due
    // only to the full slots.
    ASSERT_TRUE(Run(take, kOfficeClient));
    offer();
    ExpectRefused(take, kOfficeClient, "a third contract with both slots taken");
}

TEST_F(TownOfficeCommands, HostAndClientFedTheSameCommandsKeepOneGame) {
    auto client = std::make_unique<CGameState>();
    // Every field the commands rely on is set here for both states by the same steps; a value set
    // on one side only would make the first hash comparison fail.
    auto build = [&](CGameState& s) {
        s.world.Clear(test::kVoteStart);
        s.world.setupPhase = 0;
        s.world.UpdateDate();
        for (uint8_t t = 0; t < 4; ++t) {
            const uint8_t i = s.world.AppendTown(t, 0, s.names);
            s.world.GetTown(i)->situation = t < 2 ? 0x60 : 0x20;
            s.world.GetTown(i)->councilMarks.fill(0xFF);
            s.world.GetTown(i)->mayor = 0xFF;
        }
        for (uint8_t rank : {uint8_t{7}, uint8_t{5}}) {
            const uint16_t m = s.world.AddMerchant(kLeagueSeat, 0, 3, 4);
            s.world.GetMerchant(m)->townRank[kLeagueSeat] = rank;
            s.world.GetMerchant(m)->cash = 40000;
        }
        s.world.aldermanMerchant = 0;
        s.world.aldermanTown = kLeagueSeat;
        // Worth 7,536: a move home costs 1000.
        s.world.GetMerchant(0)->companyValue = 7'536;
        s.slotMerchant.fill(kNoSlotMerchant);
        s.slotMerchant[kOfficeClient] = 1;
    };
    // build() does not touch events or letters, so whatever the fixture left in them is removed
    // first to match the new client state.
    state.events.Clear();
    state.letters.Clear();
    build(state);
    build(*client);
    // The two sides differ in their own slot, and the equal hashes on the next line show that this
    // difference is not part of the shared game.
    client->seat.ownSlot = kOfficeClient;
    ASSERT_EQ(test::SharedGameHash(state), test::SharedGameHash(*client));
    // Order matters: merchant 1 must be mayor before he can use the treasury, and he pays 3000 in
    // before taking 3000 out. The ticks are read after build() has reset the clock. The last
    // command is sent by client 1 for merchant 0, who is not his.
    const std::vector<std::pair<Cmd, int32_t>> stream = {
        {Cmd(kBribeCouncillor, 0, 1, 25000, kCouncilTown), kOfficeClient},
        {Cmd(kAppointMayor, 1, kCouncilTown, 0, 0), kOfficeClient},
        {Cmd(kTaxProposal, static_cast<int32_t>(Now() + 600), 5000, Cmd::Pack8(kCouncilTown, 3, 8, 0),
             Cmd::Pack8(1, 0, 0, 0)),
         kOfficeClient},
        {Cmd(kTownTreasury, 1, kCouncilTown, 1, 3000), kOfficeClient},
        {Cmd(kTownTreasury, 1, kCouncilTown, 0, 3000), kOfficeClient},
        {Cmd(kMoveHome, 0, kOtherLeagueTown, 1000), kHostSlot},
        {Cmd(kTakeBath, 1, static_cast<int32_t>(Now())), kOfficeClient},
        {Cmd(kTownTreasury, 0, kCouncilTown, 0, 9000), kOfficeClient}, // refused on both
    };
    // Each pair is copied, which allows the sender to be stamped on it; both states then receive
    // the identical command before the next one runs.
    for (auto [cmd, slot] : stream) {
        cmd.sender = slot;
        ExecuteCommand(state, cmd);
        ExecuteCommand(*client, cmd);
    }
    // Equal hashes alone would also result if both sides refused everything, so these values prove
    // that the move, the appointment and the payments took effect. Merchant 1 ends with 15,000.
    EXPECT_EQ(state.world.aldermanTown, kOtherLeagueTown);
    EXPECT_EQ(state.world.GetTown(kCouncilTown)->mayor, 1);
    EXPECT_EQ(state.world.GetMerchant(1)->cash, 40000 - 25000 - 3000 + 3000);
    EXPECT_EQ(test::SharedGameHash(state), test::SharedGameHash(*client));
}

} // namespace
