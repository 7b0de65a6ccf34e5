// The commands that carry the world's happenings: each schedules its event
// with the bytes drawn on the sending machine, or makes its change, on every
// machine alike; a client cannot send the host's happenings.

#include <gtest/gtest.h>

#include "../world/TownDayKit.h"
#include "kit/Lockstep.h"
#include "rules/GameCommand.h"
#include "rules/HappeningCommands.h"
#include "rules/SiegeTax.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/EventQueue.h"
#include "world/FestivalTerms.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"

#include <array>
#include <vector>

using namespace velmora;

namespace {

using C = CGameCommand;

// Town indices run from 0 to 4, so the 90 and 9 used further down are deliberately not towns of
// this world.
constexpr int kTowns = 5;
constexpr int kMerchants = 3;
constexpr uint16_t kHuman = 0;
constexpr uint16_t kComputer = 1;

// Each test gets its own small world, and its orders go through Run, which stamps the sender, asks
// the command table and then executes. The event helpers fit together in one order:
// RememberPending first, then OneNew, which runs the command and picks out the event that was not
// there before.
class HappeningCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::MakeTownWorld(state, kTowns, kMerchants);
        state.world.GetMerchant(kHuman)->cash = 40000;
        // The fill must come first: it clears the whole table, and then slot 1 alone is given a
        // merchant. Run(order, 1) therefore speaks for a client who plays merchant 0.
        state.slotMerchant.fill(kNoSlotMerchant);
        state.slotMerchant[1] = kHuman;
    }

    uint32_t Now() const { return state.world.tick; }
    CTown& Town(uint32_t t) { return *state.world.GetTown(t); }
    CMerchant& M(uint16_t m) { return *state.world.GetMerchant(m); }

    // The verdict is taken before the execution, because executing can change the very state the
    // check reads, such as the cash a festival costs. A refused command is still handed to
    // ExecuteCommand, so a test that finds nothing changed afterwards has proved it for the
    // execution as well as for the check.
    bool Run(C cmd, int32_t slot = kHostSlot) {
        cmd.sender = slot;
        const bool accepted = GameCommandTable().Accepts(state, cmd);
        ExecuteCommand(state, cmd);
        return accepted;
    }
    template <CommandStruct X> bool Run(const X& order, int32_t slot = kHostSlot) { return Run(ToCommand(order), slot); }
    // The events of the type in run order.
    std::vector<const CEvent*> Pending(uint16_t type) const {
        std::vector<const CEvent*> out;
        for (uint16_t i : state.events.PendingIndices())
            if (const CEvent* e = state.events.GetEvent(i); e->type == type) out.push_back(e);
        return out;
    }
    // Runs the command and expects exactly one new event of the type.
    const CEvent* OneNew(const C& cmd, uint16_t type) {
        // Only the count of this one type is compared, so events of other types that the command
        // may add do not disturb the result.
        const size_t before = Pending(type).size();
        EXPECT_TRUE(Run(cmd)) << GameCommandName(cmd.id);
        const std::vector<const CEvent*> now = Pending(type);
        EXPECT_EQ(now.size(), before + 1) << GameCommandName(cmd.id);
        for (const CEvent* e : now) {
            bool old = false;
            // The remembered indices are turned into events again only now, after the command, so
            // both sides of the comparison are current addresses. Without a RememberPending just
            // before, an older event of the type could be returned as the new one.
            for (uint16_t i : seen)
                if (state.events.GetEvent(i) == e) old = true;
            if (!old) return e;
        }
        // The count above is a non-fatal expectation, so the caller has to check for null before
        // reading the event.
        return nullptr;
    }
    void RememberPending() {
        seen = state.events.PendingIndices();
    }
    size_t LettersOfType(int owner, uint8_t type) const {
        size_t n = 0;
        // The comparison adds 1 for a match and 0 otherwise.
        for (uint16_t i : state.letters.ListOf(owner)) n += state.letters.GetLetter(i)->type == type;
        return n;
    }

    CGameState state;
    // Event indices rather than pointers, as they stood at the last RememberPending.
    std::vector<uint16_t> seen;
};

TEST_F(HappeningCommandsTest, EventsAreScheduledWithTheSentBytesAtTheirTicks) {
    const uint32_t now = Now();
    const uint16_t today = state.world.dayOfYear;
    // A day is 256 ticks: setting the low eight bits gives the day's last tick, and one more is
    // the next day's first. Tick 0x1234 gives 0x12FF and then 0x1300; a tick already at a day's
    // start still moves on a whole day.
    const uint32_t nextDay = (now | 0xFF) + 1;
    // The fire case names row 3, column 4 of this town, so its grid needs a size that holds that
    // cell.
    Town(2).grid.Resize(20, 20);
    const struct Case {
        const char* name;
        C cmd;
        uint16_t type;
        uint32_t due;
        // All sixteen parameter bytes, compared whole so that a stray byte fails too. The event's
        // offset accessors start 8 higher: bytes[0] is what U8At(8) reads, and bytes[15] is offset
        // 23.
        std::array<uint8_t, 16> bytes;
    } cases[] = {
        {"plague on a day already past: the next day's start",
         ToCommand(cmd::StartPlague{{50, 51, 52, 53}, 0x1234, 0, 99, static_cast<uint16_t>(today - 1), 2}),
         EREIGNIS_SEUCHEINDERSTADT, nextDay, C(0, C::Pack8(50, 51, 52, 53), 0x1234, C::Pack16(0, 99), C::Pack16(today - 1, 2)).ArgBytes()},
        {"plague on a coming day",
         ToCommand(cmd::StartPlague{.startDay = static_cast<uint16_t>(today + 3), .town = 2}), EREIGNIS_SEUCHEINDERSTADT,
         (uint32_t{state.world.year} * kDaysPerYear + today + 3) * kTicksPerDay, C(0, 0, 0, 0, C::Pack16(today + 3, 2)).ArgBytes()},
        {"fire sent for the past starts now",
         ToCommand(cmd::StartFire{.startTick = now - 50, .setAlight = 7, .row = 3, .col = 4, .town = 2}),
         EREIGNIS_FEUERINDERSTADT, now, C(0, static_cast<int32_t>(now - 50), 7, C::Pack8(3, 4, 2, 0), 0).ArgBytes()},
        // Merchant 1 keeps an office in town 1.
        {"thieves after their delay",
         ToCommand(cmd::ScheduleBurglary{{3, 255, 255, 255, 255, 255}, 1, 1, {40, 0, 0, 0, 0, 0}, 300}),
         EREIGNIS_NORMALEINBRUCH, now + 300, C(0, C::Pack8(3, 255, 255, 255), C::Pack8(255, 255, 1, 1), 40, C::Pack16(0, 300)).ArgBytes()},
        {"an accusation: the severity held at 7", ToCommand(cmd::Accuse{kComputer, 9, 1000, 2}), EREIGNIS_ANKLAGE,
         ((now + 1000) & ~0xFFu) + 384,
         {kComputer, 2, 0, M(kComputer).homeTown, static_cast<uint8_t>(now), static_cast<uint8_t>(now >> 8),
          static_cast<uint8_t>(now >> 16), static_cast<uint8_t>(now >> 24), 7, 0, 0, 0, 0, 0, 0, 0}},
        {"the pepper ship", ToCommand(cmd::SchedulePepper{now + 900, 6000, 3}), EREIGNIS_PFEFFER, now + 900,
         C(0, static_cast<int32_t>(now + 900), 6000, 3, 0).ArgBytes()},
        {"a grievance is due a day ahead at the soonest",
         ToCommand(cmd::ScheduleLeagueReason{now + 10, 4, 5, 6, 7, 6, 8, 9, 1, 2, 3}),
         EREIGNIS_HANSETAGGRUND, now + 256,
         {static_cast<uint8_t>(now), static_cast<uint8_t>(now >> 8), static_cast<uint8_t>(now >> 16),
          static_cast<uint8_t>(now >> 24), 6, 8, 9, 1, 2, 3, 4, 5, 6, 7, 0, 0}},
    };
    // The burglary case depends on this office, so its absence should stop the test here and not
    // show up as a puzzling refusal in the table.
    ASSERT_NE(state.world.FindKontor(1, 1), nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All cases share one world and two of them schedule a plague, so the second would
        // otherwise find the first one's event.
        RememberPending();
        const CEvent* e = OneNew(c.cmd, c.type);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->dueTick, c.due);
        EXPECT_EQ(e->params, c.bytes);
    }
}

TEST_F(HappeningCommandsTest, TheWeddingDayIsFixedOnlyAhead) {
    const uint32_t day = (Now() & ~0xFFu) + 20 * kTicksPerDay;
    // The extra 77 ticks are there to be cut off: both the due tick and the event's first
    // parameter must come out as the start of that day.
    const cmd::FixWeddingDate fix{day + 77, 0x2710, 0x21, 9, 12, 13, 3, 4, 1, kHuman};
    cmd::FixWeddingDate past = fix;
    // A due tick equal to the present does not count as ahead.
    past.dueTick = Now();
    EXPECT_FALSE(Run(past));
    EXPECT_TRUE(Pending(EREIGNIS_SPIELERHEIRAT).empty());
    // A client fixes only his own merchant's wedding.
    cmd::FixWeddingDate theirs = fix;
    theirs.merchant = kComputer;
    EXPECT_FALSE(Run(theirs, 1));

    ASSERT_TRUE(Run(fix, 1));
    const std::vector<const CEvent*> w = Pending(EREIGNIS_SPIELERHEIRAT);
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0]->dueTick, day);
    EXPECT_EQ(w[0]->U32At(8), day);
    EXPECT_EQ(w[0]->U16At(12), 0x2710);
    EXPECT_EQ(w[0]->U8At(16), 12);
    EXPECT_EQ(w[0]->U8At(18), 3);
    EXPECT_EQ(w[0]->U8At(21), kHuman);
    ASSERT_EQ(LettersOfType(kHuman, 51), 1u);
    const CLetter& l = *state.letters.GetLetter(M(kHuman).letterHead);
    EXPECT_EQ(l.key, 3);
    // Two of the order's bytes share one 16-bit value, the first in the high half: 12 and 13 make
    // 3085.
    EXPECT_EQ(l.U16At(10), 12 * 256 + 13);
    uint8_t dd = 0, mm = 0;
    uint16_t yy = 0;
    TicksToDate(day, &dd, &mm, &yy);
    // The day is the high byte, and the month is stored one lower than TicksToDate returns it: day
    // 5 of month 3 would be 5 * 256 + 2 = 1282.
    EXPECT_EQ(l.U16At(12), dd * 256 + mm - 1);
    EXPECT_EQ(l.U16At(14), yy);
}

TEST_F(HappeningCommandsTest, AFestivalIsPaidForAndBooked) {
    Town(2).population = 5800;  // musicians and comedians for 3000
    const cmd::HoldFestival feast{kHuman, Now() + 512, 2, 3000};
    const int32_t paid = M(kHuman).accounts[kAccOtherPayments];
    // A negative cost, one he cannot pay, another merchant's feast: nothing.
    for (cmd::HoldFestival bad : {cmd::HoldFestival{kHuman, Now() + 512, 2, -3000},
                                  cmd::HoldFestival{kHuman, Now() + 512, 2, 50000}})
        EXPECT_FALSE(Run(bad, 1));
    EXPECT_FALSE(Run(cmd::HoldFestival{kComputer, Now() + 512, 2, 0}, 1));
    M(kComputer).cash = -100;
    EXPECT_FALSE(Run(cmd::HoldFestival{kComputer, Now() + 512, 2, 100}))
        << "a merchant in debt holds no feast";
    EXPECT_TRUE(Pending(EREIGNIS_STADTFEST).empty());

    ASSERT_TRUE(Run(feast, 1));
    // 40000 less the 3000 offered; the same 3000 is booked under other payments below.
    EXPECT_EQ(M(kHuman).cash, 37000);
    EXPECT_EQ(M(kHuman).accounts[kAccOtherPayments], paid + 3000);
    const std::vector<const CEvent*> f = Pending(EREIGNIS_STADTFEST);
    ASSERT_EQ(f.size(), 1u);
    EXPECT_EQ(f[0]->dueTick, Now() + 512);
    EXPECT_EQ(f[0]->U32At(8), kHuman);
    EXPECT_EQ(f[0]->U32At(12), 2u);
    // The order carries only merchant, tick, town and cost, so this value is worked out when the
    // command runs, from what the 3000 buys in a town of this size.
    EXPECT_EQ(f[0]->U32At(16), 2u);
    // The host's draw for a computer merchant costs nothing.
    EXPECT_TRUE(Run(cmd::HoldFestival{kComputer, Now() + 512, 1, 0}));
}

TEST_F(HappeningCommandsTest, APlayersFestivalPaysAtLeastTheTownsPriceWithinAMonth) {
    Town(3).population = 2000;
    EXPECT_EQ(FestivalCost(2000), 1100);
    EXPECT_EQ(FestivalDelay(2000), 7168u) << "28 days";
    const uint32_t now = Now();
    struct Case {
        const char* what;
        uint32_t due;
        int32_t cost;
        bool accepted;
    };
    // The limits are tried from both sides: 1099 fails where 1100 passes, now - 1 fails where now
    // passes, and 30 * 256 = 7680 ticks ahead passes where 7681 fails.
    const Case cases[] = {
        {"below the town's price", now + 512, 1099, false},
        {"a day already past", now - 1, 1100, false},
        {"more than thirty days ahead", now + 30 * 256 + 1, 1100, false},
        {"thirty days ahead", now + 30 * 256, 1100, true},
        {"today, offering more", now, 1500, true},
    };
    size_t booked = 0;
    for (const Case& c : cases) {
        // Read anew for each case, since accepted festivals add up: 40000 falls to 38900 and then
        // to 37400. The last case pays its full offer of 1500, not the town's price of 1100.
        const int32_t cash = M(kHuman).cash;
        EXPECT_EQ(Run(cmd::HoldFestival{kHuman, c.due, 3, c.cost}, 1), c.accepted) << c.what;
        EXPECT_EQ(M(kHuman).cash, c.accepted ? cash - c.cost : cash) << c.what;
        booked += c.accepted ? 1 : 0;
        EXPECT_EQ(Pending(EREIGNIS_STADTFEST).size(), booked) << c.what;
    }
    // Another merchant's festival from the player's seat changes nothing.
    M(kComputer).cash = 5000;
    // Cash, price and day would all pass here, which leaves the sender's seat as the reason for
    // the refusal.
    EXPECT_FALSE(Run(cmd::HoldFestival{kComputer, now + 512, 3, 1100}, 1));
    EXPECT_EQ(M(kComputer).cash, 5000);
    EXPECT_EQ(Pending(EREIGNIS_STADTFEST).size(), booked);
}

TEST_F(HappeningCommandsTest, IceFreezesOnlyTownsOfTheGameAndOnlyUntilAComingThaw) {
    constexpr uint32_t kNone = ~0u;
    // The towns are valid, but a thaw at the present tick is not a coming one, so no town may
    // freeze.
    EXPECT_FALSE(Run(cmd::FreezeTowns{{1, 2, 3}, Now()}));
    EXPECT_FALSE(Run(cmd::FreezeTowns{{90, kNone, 255}, Now() + 900}));
    for (uint32_t t = 0; t < kTowns; ++t) EXPECT_EQ(Town(t).situation & TownSituation::kIce, 0u);

    ASSERT_TRUE(Run(cmd::FreezeTowns{{90, 3, kNone}, Now() + 900}));
    for (uint32_t t = 0; t < kTowns; ++t) EXPECT_EQ((Town(t).situation & TownSituation::kIce) != 0, t == 3) << t;
    const std::vector<const CEvent*> thaw = Pending(EREIGNIS_EISFELDENDE);
    ASSERT_EQ(thaw.size(), 1u);
    EXPECT_EQ(thaw[0]->dueTick, Now() + 900);
    // Town 3 was second in the order but is first in the event: the 90 before it is dropped and
    // leaves no gap.
    EXPECT_EQ(thaw[0]->U32At(8), 3u);
}

TEST_F(HappeningCommandsTest, TheTrialsDrawLandsInItsAccusationOnly) {
    // The ice is only here so that an event of another type is pending, whose index the draw must
    // refuse.
    ASSERT_TRUE(Run(cmd::FreezeTowns{{1, ~0u, ~0u}, Now() + 900}));
    ASSERT_TRUE(Run(cmd::Accuse{kComputer, 5, 300, 1}));
    uint16_t accusation = 0xFFFF, other = 0xFFFF;
    for (uint16_t i : state.events.PendingIndices()) {
        const uint16_t type = state.events.GetEvent(i)->type;
        if (type == EREIGNIS_ANKLAGE) accusation = i;
        else if (other == 0xFFFF) other = i;
    }
    ASSERT_NE(accusation, 0xFFFF);
    ASSERT_NE(other, 0xFFFF);
    EXPECT_FALSE(Run(cmd::SetAccusationDraw{other, 0x1111, 0x2222}));
    EXPECT_FALSE(Run(cmd::SetAccusationDraw{0xFFFF, 0x1111, 0x2222}));
    // The first draw is wider than its 16-bit place, so only the low half stays: 0x71111 becomes
    // 0x1111. The two draws fill offsets 20 to 23, and the accused merchant at offset 8 must
    // survive them.
    ASSERT_TRUE(Run(cmd::SetAccusationDraw{accusation, 0x71111, 0x2222}));
    const CEvent& e = *state.events.GetEvent(accusation);
    EXPECT_EQ(e.U16At(20), 0x1111);
    EXPECT_EQ(e.U16At(22), 0x2222);
    EXPECT_EQ(e.U8At(8), kComputer);
}

TEST_F(HappeningCommandsTest, TownWordsTheHostSends) {
    // Informants: one word per town; a place that is no informant's refused.
    cmd::SetFeaturedGoods informants;
    // 255 marks an unused entry, so both lists are blanked before single entries are set.
    informants.town.fill(255);
    informants.place.fill(255);
    informants.town[0] = 1, informants.place[0] = 7, informants.town[1] = 3;
    // A value to be overwritten: town 3 is named with place 255, which must take its informant
    // away.
    Town(3).informantTown = 4;
    ASSERT_TRUE(Run(informants));
    EXPECT_EQ(Town(1).informantTown, 7);
    EXPECT_EQ(Town(3).informantTown, 255);
    informants.town[1] = 1;
    EXPECT_FALSE(Run(informants)) << "town 1 named twice";
    // The doubled town is removed first, so that place 20 is the only thing left to refuse.
    informants.town[1] = 255, informants.place[0] = 20;
    EXPECT_FALSE(Run(informants)) << "no informant 20";

    // A traveller waits, unless a merchant already carries the last one.
    ASSERT_TRUE(Run(cmd::AddTraveller{2, 4, Now() + 3000, 0x10450}));
    EXPECT_EQ(Town(2).traveller, 255);
    EXPECT_EQ(Town(2).travellerTown, 4);
    // The fare is kept in 16 bits, so 0x10450 is cut to 0x0450, which is 1104.
    EXPECT_EQ(Town(2).travellerFare, 0x0450);
    EXPECT_EQ(Town(2).travellerTick, Now() + 3000);
    Town(2).traveller = 1;
    // The command is accepted but has no effect while a merchant carries the traveller, so the
    // town from the earlier order stays.
    ASSERT_TRUE(Run(cmd::AddTraveller{2, 3, 5, 5}));
    EXPECT_EQ(Town(2).travellerTown, 4);

    // The money lender's entries 0..5.
    ASSERT_TRUE(Run(cmd::SetCreditOffer{{1, 2, 3, 4, 5, 6}, 2, 4}));
    // Entry 4 lands at index 1 of the borrowers' requests, while entry 1 below lands at index 1 of
    // the credit offers: one entry number serves both lists.
    EXPECT_EQ(Town(2).borrowerRequests[1].bytes, (std::array<uint8_t, 6>{1, 2, 3, 4, 5, 6}));
    // Only the entry's three low bits count: 0xF9 is entry 1.
    ASSERT_TRUE(Run(cmd::SetCreditOffer{{9, 8, 7, 6, 5, 4}, 2, 0xF9}));
    EXPECT_EQ(Town(2).creditOffers[1].bytes, (std::array<uint8_t, 6>{9, 8, 7, 6, 5, 4}));
    EXPECT_FALSE(Run(cmd::SetCreditOffer{{1, 2}, 2, 6}));
}

TEST_F(HappeningCommandsTest, TheSiegeTaxFollowsTheOwnersWealth) {
    // The example of the rule: a base above 65,000 in a town whose fourth
    // count ends in 3 is 53,000; an owner worth nothing pays 5,300.
    EXPECT_EQ(SiegeTaxOf(0, 53000), 5300);
    // 70 x 2,000,000,000 needs 64 bits: share 69 + 5 + 10.
    EXPECT_EQ(SiegeTaxOf(2000000000, 65000), 54600) << "a rich owner's share without an overflow";
    EXPECT_EQ(SiegeTaxOf(-100000, 53000), 5300) << "a debt counts as nothing";

    const uint8_t town = 2;
    // 0x53 is 83, so it ends in 3 whether read in hexadecimal or decimal. With the base of 70000
    // sent below, the town's sum is the 53,000 of the example.
    Town(town).citizens[3] = 0x53;
    // Merchant 2, a computer merchant, keeps an office there already.
    test::AddOffice(state.world, kHuman, town, {9});
    std::vector<uint16_t> owners;
    state.world.Kontors().ForEachInChain(Town(town).firstKontor, &CKontor::nextInTown,
                                         [&](uint16_t, const CKontor& k) { owners.push_back(k.owner); });
    // With no wealth each owner falls to the lowest share, a tenth of 53,000, so one figure of
    // 5300 holds for them all.
    for (uint16_t m : owners) M(m).companyValue = 0;
    std::vector<int32_t> cash;
    for (uint16_t m = 0; m < kMerchants; ++m) cash.push_back(M(m).cash);

    ASSERT_TRUE(Run(cmd::LevySiegeTax{.base = 70000, .end1 = 5, .end2 = 6, .end0 = 4, .end3 = 7, .town = town}));
    for (uint16_t m : owners) {
        // A computer merchant pays at once. The human keeps his cash and gets a letter and a debt
        // that falls due later.
        if (M(m).IsComputer()) {
            EXPECT_EQ(M(m).cash, cash[m] - 5300) << m;
        } else {
            EXPECT_EQ(M(m).cash, cash[m]);
            ASSERT_EQ(LettersOfType(m, 55), 1u);
            EXPECT_EQ(state.letters.GetLetter(M(m).letterHead)->U32At(8), 5300u);
        }
    }
    const std::vector<const CEvent*> debts = Pending(EREIGNIS_KREDITE);
    ASSERT_EQ(debts.size(), 1u);
    // 5120 ticks are 20 days of 256.
    EXPECT_EQ(debts[0]->dueTick, Now() + 5120);
    EXPECT_EQ(debts[0]->U32At(8), 5300u);
    EXPECT_EQ(debts[0]->U8At(16), 255);
    EXPECT_EQ(debts[0]->U8At(17), kHuman);
    EXPECT_EQ(debts[0]->U8At(20), town);
    EXPECT_EQ(debts[0]->U32At(12), Now() & ~0xFFu);
    const std::vector<uint16_t> chronicle = state.letters.ListOf(kToGlobalList);
    ASSERT_FALSE(chronicle.empty());
    const CLetter& end = *state.letters.GetLetter(chronicle.front());
    EXPECT_EQ(end.type, 56);
    // The letter holds the four values in the order of their numbers, 0 to 3, although the order's
    // struct declares end1 and end2 before end0.
    EXPECT_EQ(end.U16At(8), 4);
    EXPECT_EQ(end.U16At(10), 5);
    EXPECT_EQ(end.U16At(12), 6);
    EXPECT_EQ(end.U16At(14), 7);
}

TEST_F(HappeningCommandsTest, AMissionPirateIsNamedIntoItsVariable) {
    const uint16_t mission = state.events.ScheduleIndex(Now() + 100);
    state.events.GetEvent(mission)->type = EREIGNIS_MISSION;
    // Two variables, both zero; the order below names index 1, and that is where the pirate's
    // identity is read back.
    state.events.SetMissionVariables(mission, {0, 0});
    // A ship lying in a port has no sea about it.
    uint16_t inPort = 0xFFFF;
    CShip* s = state.ships.AllocShip(state.world, state.townTable, &inPort, 1, ShipKind::InPort);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(Run(cmd::SpawnMissionPirate{inPort, 3, 2, mission, 1, 0, 2}));
    ASSERT_TRUE(Run(cmd::SpawnMissionPirate{0xFFFF, 2, 3, mission, 1, 0, 2}));
    const int32_t identity = (*state.events.MissionVariables(mission))[1];
    ASSERT_NE(identity, -2);
    // The high half holds the names, first name 2 in the upper byte and family name 3 in the
    // lower; the low half is the captain's index. Captain 7 would give 0x02030007.
    EXPECT_EQ(static_cast<uint32_t>(identity) >> 16, 0x0203u);
    const CCaptain* captain = state.ships.GetPerson(static_cast<uint16_t>(identity & 0xFFFF));
    ASSERT_NE(captain, nullptr);
    EXPECT_EQ(captain->firstName, 2);
    EXPECT_EQ(captain->familyName, 3);
}

TEST_F(HappeningCommandsTest, AClientCannotSendTheHostsHappenings) {
    // Run executes refused orders too, so the equal hash at the end shows that execution from a
    // client's slot leaves the shared game as it was.
    const uint64_t before = test::SharedGameHash(state);
    const C orders[] = {
        ToCommand(cmd::FreezeTowns{{1, 2, 3}, Now() + 900}),
        ToCommand(cmd::Accuse{kHuman, 5, 300, 1}),
        ToCommand(cmd::AddTraveller{2, 4, Now() + 3000, 100}),
        ToCommand(cmd::LevySiegeTax{.base = 1000, .town = 2}),
        ToCommand(cmd::SchedulePepper{Now() + 900, 6000, 3}),
    };
    for (const C& c : orders) EXPECT_FALSE(Run(c, 1)) << GameCommandName(c.id);
    EXPECT_EQ(test::SharedGameHash(state), before);
}

TEST_F(HappeningCommandsTest, HostAndClientFedTheSameHappeningsKeepOneGame) {
    CGameState client;
    test::MakeTownWorld(client, kTowns, kMerchants);
    // Repeats the cash given in SetUp; the two worlds must be equal before the stream starts, or
    // the final comparison would say nothing about the commands.
    client.world.GetMerchant(kHuman)->cash = 40000;
    client.seat.ownSlot = 1;
    ASSERT_EQ(test::SharedGameHash(state), test::SharedGameHash(client));
    const uint32_t now = Now();
    const C stream[] = {
        ToCommand(cmd::FreezeTowns{{1, 2, 9}, now + 900}),
        ToCommand(cmd::Accuse{kComputer, 6, 300, 1}),
        ToCommand(cmd::AddTraveller{2, 4, now + 3000, 100}),
        ToCommand(cmd::LevySiegeTax{.base = 70000, .end0 = 3, .town = 2}),
        ToCommand(cmd::HoldFestival{kHuman, now + 700, 0, FestivalCost(Town(0).population)}),
        ToCommand(cmd::StartPlague{.startDay = state.world.dayOfYear, .town = 4}),
    };
    for (C c : stream) {
        // Checked one at a time against the host's world as the earlier commands have left it; the
        // client is only fed, as no second check is made on its side.
        EXPECT_TRUE(GameCommandTable().Accepts(state, c)) << GameCommandName(c.id);
        ExecuteCommand(state, c);
        ExecuteCommand(client, c);
    }
    EXPECT_EQ(test::SharedGameHash(state), test::SharedGameHash(client));
}

} // namespace
