// The tavern's persons through the game's command table: the arms dealer's
// trade, the pirate captain hired, the thief sent to an office, reported
// talks, travellers, the travelling trader's goods and the informant's news
// and map pieces. A merchant deals only for himself; a forged deal changes
// nothing.

#include "kit/CommandRun.h"
#include "kit/Lockstep.h"
#include "kit/Reload.h"
#include "rules/Tick.h"
#include "rules/GameCommand.h"
#include "rules/InformantNews.h"
#include "rules/Travellers.h"
#include "rules/TavernDeals.h"
#include "rules/TavernCommands.h"
#include "rules/TavernOffers.h"
#include "rules/ConvoyMoves.h"
#include "ships/Captain.h"
#include "ships/Convoy.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace velmora;

namespace {

using Cmd = CGameCommand;

// Midnight of the day 59 days into the year 1300. Its low eight bits are zero, so the due ticks
// expected below can be worked out by adding whole days of 256 ticks.
constexpr uint32_t kTavernTestStart = 1300 * kTicksPerYear + 59 * kTicksPerDay;
// Index 0 for this merchant is also the index of town kHere. The trader test relies on that match
// when it checks that a selling town's index is not taken for a merchant's.
constexpr uint16_t kDealer = 0;
constexpr uint16_t kRivalMerchant = 1;
// Seat slots are numbered apart from merchants: slot 1 speaks for merchant 0 and slot 2 for
// merchant 1. Mixing up slot and merchant turns an accepted command into a refused one.
constexpr int32_t kDealerSlot = 1;
constexpr int32_t kRivalSlot = 2;
constexpr uint8_t kHere = 0;
constexpr uint8_t kThere = 1;
// Weapons lie in stocks and holds at ten units a piece, so 120 units of this good are 12 swords.
constexpr int kSwords = 20;
constexpr int kGrainGood = 0;

// Two towns and three merchants of town 0 (two humans on clients, one
// computer merchant); every market holds stock.
void MakeTavernTestWorld(CGameState& s) {
    // Clears the world and the ships before building, so it can run again on a state already
    // played on, as the arms test does for each case. The towns must come before the merchants,
    // who are given town kHere as their home.
    CWorld& w = s.world;
    w.Clear(kTavernTestStart);
    for (uint8_t t = 0; t < 2; ++t) w.AppendTown(t, 0, s.names);
    for (int m = 0; m < 3; ++m) w.AddMerchant(kHere, m < 2 ? 0 : 1, 3, 4);
    w.FinishSetup(0);
    w.setupPhase = 0;
    w.UpdateDate();
    s.ships.Clear(0, 3);
    for (uint32_t t = 0; t < w.GetTownCount(); ++t) {
        CTown& town = *w.GetTown(t);
        // Each good starts at 20000 in both towns; a test that depends on a stock sets its own
        // figure afterwards.
        town.stock.fill(20000);
        town.situation = 0x40;
    }
    for (uint16_t m = 0; m < 3; ++m) w.GetMerchant(m)->cash = 100000;
    // Empties the whole slot table first, so that no slot but the two filled next stands for a
    // merchant.
    s.slotMerchant.fill(kNoSlotMerchant);
    s.slotMerchant[kDealerSlot] = kDealer;
    s.slotMerchant[kRivalSlot] = kRivalMerchant;
}

// Puts an idle, undamaged ship with 20 hands in the town and returns its index. The crew takes up
// room, so tests that count cargo exactly set it to 0 afterwards.
uint16_t TavernTestShip(CGameState& s, uint16_t owner, uint8_t town, int32_t capacity, uint8_t shipClass = 0) {
    uint16_t index = 0xFFFF;
    CShip* ship = s.ships.AllocShip(s.world, s.townTable, &index, town, ShipKind::InPort);
    EXPECT_NE(ship, nullptr);
    ship->owner = static_cast<uint8_t>(owner);
    ship->town = town;
    ship->state = kShipIdle;
    ship->shipClass = shipClass;
    ship->capacity = capacity;
    ship->maxHull = ship->hull = 10000;
    ship->crew = 20;
    // The new ship becomes the head of its owner's chain. It must take over the old head before
    // firstShip is overwritten, or the owner's earlier ships drop out of the chain.
    ship->nextOfOwner = s.world.GetMerchant(owner)->firstShip;
    s.world.GetMerchant(owner)->firstShip = index;
    ship->RecountCargo();
    return index;
}

class TavernCommands : public ::testing::Test {
protected:
    void SetUp() override { MakeTavernTestWorld(state); }

    // Runs the command as if it came from the given slot and returns whether it was accepted. An
    // accepted command may still change little or nothing, so callers check the effects
    // themselves.
    bool Run(Cmd cmd, int32_t slot = kDealerSlot) { return test::RunCommandFrom(state, cmd, slot); }
    // Asks the command table without executing, so the game can be used further as it is. The
    // command is taken by value, and the sender is set on the copy alone.
    bool Accepts(Cmd cmd, int32_t slot = kDealerSlot) const {
        cmd.sender = slot;
        return GameCommandTable().Accepts(state, cmd);
    }
    // Checks both halves of a refusal: the command reports false, and the hash of the shared game
    // is the same before and after. A handler that altered something and then gave up would fail
    // the second check.
    void ExpectRefused(const Cmd& cmd, int32_t slot, const std::string& what) {
        const uint64_t before = test::SharedGameHash(state);
        EXPECT_FALSE(Run(cmd, slot)) << what;
        EXPECT_EQ(test::SharedGameHash(state), before) << what << " changed the game";
    }
    CMerchant& M(uint16_t m) { return *state.world.GetMerchant(m); }
    CTown& T(uint8_t t) { return *state.world.GetTown(t); }
    CShip& S(uint16_t i) { return *state.ships.GetShip(i); }
    uint32_t Now() const { return state.world.tick; }
    // Collects the waiting events of one type as pointers into the queue. The list is a snapshot,
    // so tests call this again after each further command.
    std::vector<const CEvent*> PendingOf(uint16_t type) const {
        std::vector<const CEvent*> out;
        for (uint16_t i : state.events.PendingIndices())
            if (state.events.GetEvent(i)->type == type) out.push_back(state.events.GetEvent(i));
        return out;
    }
    // Puts a new captain at the head of the town's list of tavern persons. The old head must be
    // linked behind him first, or the guests already there are lost.
    uint16_t TavernGuest(uint8_t town) {
        const uint16_t person = state.ships.AllocCaptain(state.world, true);
        state.ships.GetPerson(person)->next = T(town).tavernPersons;
        T(town).tavernPersons = person;
        return person;
    }
    // The news the informant in the town offers the dealer, as the tavern
    // window at the dealer's machine composes it.
    static Cmd NewsOffer(CGameState& s, uint8_t town) {
        // The offer is composed for the local merchant, so the seat is switched to the dealer, and
        // stays so in the state passed in. The function handed over returns 0 each time, which
        // keeps chance out of the offer.
        s.seat.localMerchant = kDealer;
        CInformantOffer offer;
        EXPECT_TRUE(ComposeInformantNews(s, town, offer, [] { return 0; }));
        EXPECT_EQ(offer.command.id, kBuyNews);
        return offer.command;
    }
    // Town, merchant and weapon are fixed, the weapon being index 0, the sword, as in the quotes.
    // The price is for one piece; buys is seen from the merchant's side, and kTavernNoShip trades
    // with his office.
    static Cmd Arms(int32_t price, int32_t pieces, bool buys, uint16_t ship) {
        return ToCommand(cmd::ArmsDealerDeal{price, pieces, kHere, kDealer, 0, static_cast<uint8_t>(buys ? 1 : 0), ship});
    }

    CGameState state;
};

TEST_F(TavernCommands, TheArmsDealerBuysWhatIsCarriedAndSellsWhatTheTownHasRoomAndCashAllow) {
    const uint16_t ship = TavernTestShip(state, kDealer, kHere, 100000);
    S(ship).cargo[kSwords] = 120;
    T(kHere).stock[kSwords] = 500;
    // Step 0 with nothing listed as carried gives the price for a single piece, the highest a sale
    // may name.
    const int32_t paid = QuoteArms(T(kHere), 0, {}).sale[0];
    ASSERT_GT(paid, 0);
    // The sale asks for 30 pieces but the hold has 12. The deal shrinks to what is there: 12 times
    // the price is paid, and the town's stock goes from 500 to 620.
    ASSERT_TRUE(Run(Arms(paid, 30, false, ship)));
    EXPECT_EQ(S(ship).cargo[kSwords], 0) << "12 pieces of the 30 asked for";
    EXPECT_EQ(M(kDealer).cash, 100000 + 12 * paid);
    EXPECT_EQ(M(kDealer).accounts[kAccOwnSales], 12 * paid);
    EXPECT_EQ(T(kHere).stock[kSwords], 620);
    EXPECT_EQ(M(kDealer).notoriety, 25);

    struct Case {
        const char* what;
        int32_t cash, capacity, stock, pieces, bought;
    };
    // Each case has one limit that bites. Cash of 5599 pays for 7 swords at 700 and leaves 699; a
    // room of 50 holds 5 pieces of ten units; a stock of 95 gives 9 pieces and keeps 5 units.
    const Case cases[] = {
        {"as asked", 100000, 100000, 500, 20, 20},
        {"the cash for 7 pieces", 700 * 7 + 699, 100000, 500, 20, 7},
        {"the room for 5 pieces", 100000, 50, 500, 20, 5},
        {"the town's stock in tens", 100000, 100000, 95, 20, 9},
        {"no cash", 0, 100000, 500, 20, 0},
    };
    for (const Case& c : cases) {
        // A fresh world for each case, since the one before has moved cash, stock and cargo.
        MakeTavernTestWorld(state);
        const uint16_t buyer = TavernTestShip(state, kDealer, kHere, c.capacity);
        S(buyer).crew = 0; // all the room for cargo
        M(kDealer).cash = c.cash;
        T(kHere).stock[kSwords] = c.stock;
        // The command is accepted even where nothing can be bought: without cash it runs, and
        // cargo, cash and stock stay as they were.
        ASSERT_TRUE(Run(Arms(700, c.pieces, true, buyer))) << c.what;
        EXPECT_EQ(S(buyer).cargo[kSwords], 10 * c.bought) << c.what;
        EXPECT_EQ(M(kDealer).cash, c.cash - 700 * c.bought) << c.what;
        EXPECT_EQ(T(kHere).stock[kSwords], c.stock - 10 * c.bought) << c.what;
    }
    // The office takes what no ship carries.
    CKontor& office = *state.world.FindKontor(kDealer, kHere, true);
    // The last case left the merchant without cash and the town's stock was only set for that
    // case, so both are set again.
    M(kDealer).cash = 100000;
    T(kHere).stock[kSwords] = 500;
    ASSERT_TRUE(Run(Arms(700, 3, true, kTavernNoShip)));
    EXPECT_EQ(office.stock[kSwords], 30);
    // The average is kept per unit, not per piece: 3 swords at 700 cost 2100 for 30 units, which
    // makes 70.
    EXPECT_FLOAT_EQ(office.avgPrice[kSwords], 70.0f);

    const uint16_t theirs = TavernTestShip(state, kRivalMerchant, kHere, 100000);
    // The four forgeries are a price of zero, a negative price, no pieces at all and a rival's
    // ship as the destination.
    for (const Cmd& forged : {Arms(0, 3, true, kTavernNoShip), Arms(-70, 3, false, kTavernNoShip),
                              Arms(70, 0, true, kTavernNoShip), Arms(70, 3, true, theirs)})
        ExpectRefused(forged, kDealerSlot, "a forged arms deal");
}

// A purchase names its own price: below both the weapons master's price of
// the day (or the day before) and the arms dealer's for one piece it was
// never offered, and every machine drops it.
TEST_F(TavernCommands, AnArmsPurchaseBelowEveryOfferedPriceIsDropped) {
    // A day on which the master's sword costs its base, 92; the day before
    // it cost 94.
    const uint32_t day = 5 * 40 + (5 - kHere % 5) % 5;
    // For town 0 the day is 200 + (5 - 0) mod 5 = 200, so day and town number together divide by
    // five. The 17 ticks put the clock inside that day rather than on its edge.
    state.world.tick = day * kTicksPerDay + 17;
    ASSERT_EQ(T(kHere).GetHandWeaponPrice(0, day), 92);
    // The purchases below name no ship, so the merchant needs an office here to deal for.
    state.world.FindKontor(kDealer, kHere, true);
    T(kHere).population = 1000;
    struct Case {
        const char* what;
        int32_t stock, price;
        bool accepted;
    };
    // A price passes if it reaches either seller's. Without stock the master's 92 is the lower
    // bound, so 91 fails; with 5000 in stock the dealer's floor of 70 lies below it, so 70 passes
    // and 69 fails.
    const Case cases[] = {
        {"the master's price with no dealer's stock", 0, 92, true},
        {"below the master's with no dealer's stock", 0, 91, false},
        {"the dealer's floor from a large stock", 5000, 70, true},
        {"below the dealer's floor", 5000, 69, false},
        {"a price of one", 5000, 1, false},
    };
    for (const Case& c : cases) {
        T(kHere).stock[kSwords] = c.stock;
        M(kDealer).cash = 100000;
        // Only acceptance is compared here; how many pieces changed hands is left to the test
        // above.
        EXPECT_EQ(Run(Arms(c.price, 1, true, kTavernNoShip)), c.accepted) << c.what;
    }
    // A sale names what the merchant is paid: at most the dealer's price
    // for one piece, whatever the step; the office trades under the ship
    // count as under no ship.
    state.world.FindKontor(kDealer, kHere, true)->stock[kSwords] = 60;
    // The office's 60 units are 6 pieces, which is the amount given to the quote for selling
    // everything. That quote is no higher than the one for a single piece.
    const ArmsQuote one = QuoteArms(T(kHere), 0, {}), all = QuoteArms(T(kHere), kArmsAllStep, {6, 0, 0, 0});
    ASSERT_LE(all.sale[0], one.sale[0]);
    const int32_t cash = M(kDealer).cash;
    // One coin above the single-piece price is refused. Then 1 piece goes at that price and 5 at
    // the lower one, which empties the office; the cash check adds up exactly these two sales.
    EXPECT_FALSE(Run(Arms(one.sale[0] + 1, 1, false, kTavernNoShip)));
    EXPECT_TRUE(Run(Arms(one.sale[0], 1, false, kTavernNoShip)));
    EXPECT_TRUE(Run(Arms(all.sale[0], 5, false, state.ships.ShipCount())));
    EXPECT_EQ(state.world.FindKontor(kDealer, kHere)->stock[kSwords], 0);
    EXPECT_EQ(M(kDealer).cash, cash + one.sale[0] + 5 * all.sale[0]);
}

TEST_F(TavernCommands, AHiredPirateServesHalfAYearToAYearTheSameOnEveryMachine) {
    // Run works on the fixture's state alone, so this helper sets the sender itself and can hire
    // in either game.
    auto hire = [](CGameState& s, uint16_t ship, uint16_t person) {
        Cmd c = ToCommand(cmd::HirePirate{person, ship, 5, kThere});
        c.sender = kDealerSlot;
        ExecuteCommand(s, c);
    };
    const uint16_t ship = TavernTestShip(state, kDealer, kHere, 10000);
    const uint16_t pirate = TavernGuest(kHere);
    // The twin repeats each allocation in the same order, so ships and persons get the same
    // indices in both games. Otherwise the hashes at the end could not match.
    CGameState twin;
    MakeTavernTestWorld(twin);
    const uint16_t twinShip = TavernTestShip(twin, kDealer, kHere, 10000);
    const uint16_t twinPirate = twin.ships.AllocCaptain(twin.world, true);
    twin.ships.GetPerson(twinPirate)->next = twin.world.GetTown(kHere)->tavernPersons;
    twin.world.GetTown(kHere)->tavernPersons = twinPirate;
    const uint16_t stranger = state.ships.AllocCaptain(state.world, true);
    // The twin needs the stranger as well, though nobody hires him there; one person more in one
    // game would show in the hash.
    twin.ships.AllocCaptain(twin.world, true);

    // The refusals run in the first game alone. That keeps the comparison valid because each must
    // leave the shared game untouched.
    ExpectRefused(ToCommand(cmd::HirePirate{pirate, ship, 5, kThere}), kRivalSlot, "another's ship");
    ExpectRefused(ToCommand(cmd::HirePirate{pirate, ship, -5, kThere}), kDealerSlot, "negative sailors");
    ExpectRefused(ToCommand(cmd::HirePirate{stranger, ship, 5, kThere}), kDealerSlot,
                  "a captain who is not in the tavern");
    hire(state, ship, pirate);
    hire(twin, twinShip, twinPirate);
    // Once hired out, the ship belongs to no merchant (255), the pirate is its captain, and the
    // tavern's list is empty again (0xFFFF).
    EXPECT_EQ(S(ship).owner, 255);
    EXPECT_EQ(S(ship).captain, pirate);
    EXPECT_EQ(S(ship).pirateHome, kThere);
    EXPECT_EQ(M(kDealer).notoriety, 256);
    EXPECT_EQ(T(kHere).tavernPersons, 0xFFFF);
    // For a ship hired out this way, spareAccount holds the tick at which the service ends. Taking
    // off the present tick must leave whole days, from 180 to 359.
    const uint32_t served = S(ship).spareAccount - Now();
    EXPECT_EQ(served % kTicksPerDay, 0u);
    EXPECT_GE(served / kTicksPerDay, 180u);
    EXPECT_LE(served / kTicksPerDay, 359u);
    EXPECT_EQ(twin.ships.GetShip(twinShip)->spareAccount, S(ship).spareAccount);
    EXPECT_EQ(test::SharedGameHash(twin), test::SharedGameHash(state));
}

TEST_F(TavernCommands, AThiefSentForOneDayBreaksInOnTheThirdAtTick250) {
    state.world.FindKontor(kRivalMerchant, kHere, true);
    T(kHere).thief = 255;
    // Moves the clock into the day, so the check on the due tick shows that the hour of the deal
    // does not count.
    state.world.tick += 77;
    // Built from raw arguments: the fee, then days and town, then client and victim, and last a 1
    // that has the deal reported. The later deal in kThere carries 0 there and brings no
    // accusation.
    const Cmd deal(kThiefDeal, 900, Cmd::Pack16(1, kHere), Cmd::Pack16(kDealer, kRivalMerchant), 1);
    ExpectRefused(Cmd(deal.id, -900, deal.a2, deal.a3, deal.a4), kDealerSlot, "a negative fee");
    ExpectRefused(deal, kRivalSlot, "a deal for another client");
    ASSERT_TRUE(Run(deal));
    EXPECT_EQ(T(kHere).thief, 1);
    EXPECT_EQ(M(kDealer).cash, 100000 - 900);
    EXPECT_EQ(M(kDealer).notoriety, 512);
    const std::vector<const CEvent*> burglaries = PendingOf(EREIGNIS_EINBRECHER);
    ASSERT_EQ(burglaries.size(), 1u);
    // Clearing the low byte gives the start of today; three days of 256 ticks are added, and 250
    // fills the empty low byte. From a day starting at tick B, the thief comes at B + 768 + 250 =
    // B + 1018.
    EXPECT_EQ(burglaries[0]->dueTick, ((Now() & ~0xFFu) + 3 * kTicksPerDay) | 250);
    // The client stands at byte 10 and the victim at byte 12 of a burglary, but at bytes 8 and 10
    // of an accusation. Reading one with the other's offsets would name the wrong merchant.
    EXPECT_EQ(burglaries[0]->U8At(10), kDealer);
    EXPECT_EQ(burglaries[0]->U8At(12), kRivalMerchant);
    const std::vector<const CEvent*> accusations = PendingOf(EREIGNIS_ANKLAGE);
    ASSERT_EQ(accusations.size(), 1u) << "the deal was reported";
    EXPECT_EQ(accusations[0]->U8At(8), kDealer);
    EXPECT_EQ(accusations[0]->U8At(10), kRivalMerchant);

    // No office of the victim: the thief goes, nothing is paid.
    T(kThere).thief = 255;
    // The command is accepted all the same, so a missing office is an outcome of the deal and not
    // a forgery. The count of burglaries stays at the one from before.
    ASSERT_TRUE(Run(ToCommand(cmd::ThiefDeal{900, 1, kThere, kDealer, kRivalMerchant, 0})));
    EXPECT_EQ(M(kDealer).cash, 100000 - 900);
    EXPECT_EQ(PendingOf(EREIGNIS_EINBRECHER).size(), 1u);
}

TEST_F(TavernCommands, TalksWithTheArmsDealerAreReportedAtMostOnceIn512Ticks) {
    // The first field is a draw and the last tells which person was visited, 6 being the arms
    // dealer. A draw of 5 is under the limit of 102, so the first command is one that can be
    // reported.
    auto talk = [&](uint16_t merchant, int32_t slot) {
        EXPECT_TRUE(Run(ToCommand(cmd::TavernPersonDone{5, merchant, kHere, 6}), slot));
        EXPECT_TRUE(Run(ToCommand(cmd::TavernPersonDone{0, merchant, kHere, 10}), slot));
    };
    T(kHere).armsDealer = 255;
    talk(kDealer, kDealerSlot);
    EXPECT_EQ(PendingOf(EREIGNIS_ANKLAGE).size(), 1u);
    // The clock stands at the start of a day, so adding 512 leaves the low byte empty and the 0x80
    // adds 128: the accusation falls due 640 ticks after the talk.
    EXPECT_EQ(PendingOf(EREIGNIS_ANKLAGE)[0]->dueTick, (Now() + 512) | 0x80);
    state.world.tick += 300;
    talk(kRivalMerchant, kRivalSlot);
    EXPECT_EQ(PendingOf(EREIGNIS_ANKLAGE).size(), 1u) << "a second report within 512 ticks";
    // Now 600 ticks have gone by since the first report, past the 512. The talk at 300 ticks did
    // not start the wait anew, or this one would be too early.
    state.world.tick += 300;
    talk(kRivalMerchant, kRivalSlot);
    EXPECT_EQ(PendingOf(EREIGNIS_ANKLAGE).size(), 2u);
    // A draw of 102 and more goes unreported; the mayor is never reported.
    state.world.tick += 600;
    // Another 600 ticks have passed, so the wait cannot be what stops this report; the draw of 102
    // does.
    EXPECT_TRUE(Run(ToCommand(cmd::TavernPersonDone{102, kDealer, kHere, 6})));
    // The same draw of 5 that was reported before, in a town where the merchant is mayor: the
    // count must stay at two.
    T(kThere).mayor = kDealer;
    T(kThere).armsDealer = 255;
    EXPECT_TRUE(Run(ToCommand(cmd::TavernPersonDone{5, kDealer, kThere, 6})));
    EXPECT_EQ(PendingOf(EREIGNIS_ANKLAGE).size(), 2u);
    // Only the host lets a person go for nobody.
    ExpectRefused(ToCommand(cmd::TavernPersonDone{0, 200, kHere, 6}), kDealerSlot, "a slot freed by a client");
}

TEST_F(TavernCommands, ATravellerForAClosedHarbourNeedsASmallShipAndTheCountWraps) {
    T(kHere).traveller = 255;
    T(kHere).travellerTown = kThere;
    T(kHere).travellerFare = 600;
    // The deal has to repeat the traveller's tick and fare as the town holds them. That is how a
    // fare of 6000 in place of 600 is told apart as forged.
    T(kHere).travellerTick = Now() + 20 * kTicksPerDay;
    T(kThere).situation |= TownSituation::kNoLargeShips;
    // The two ships differ in class alone, 1 against 2, so class decides which may enter the
    // restricted harbour.
    const uint16_t small = TavernTestShip(state, kDealer, kHere, 10000, 1);
    const uint16_t large = TavernTestShip(state, kDealer, kHere, 10000, 2);
    auto deal = [&](uint16_t ship, uint16_t fare) {
        return ToCommand(cmd::TravellerDeal{ship, fare, T(kHere).travellerTick, kHere, kThere});
    };
    ExpectRefused(deal(large, 6000), kDealerSlot, "a fare of the player's own");
    ExpectRefused(deal(large, 600), kRivalSlot, "another's ship");
    // The deal with the large ship is accepted, yet nobody boards and no event is queued. The
    // offer stays open, and the small ship can take it next.
    ASSERT_TRUE(Run(deal(large, 600)));
    EXPECT_TRUE(PendingOf(EREIGNIS_REISENDER).empty());
    EXPECT_EQ(S(large).travellers, 0);
    S(small).travellers = 126;
    ASSERT_TRUE(Run(deal(small, 600)));
    const std::vector<const CEvent*> boarded = PendingOf(EREIGNIS_REISENDER);
    ASSERT_EQ(boarded.size(), 1u);
    EXPECT_EQ(boarded[0]->dueTick, Now() + 4);
    EXPECT_EQ(boarded[0]->U16At(traveller::kShip), small);
    EXPECT_EQ(boarded[0]->U16At(traveller::kFare), 600);
    EXPECT_EQ(S(small).travellers, 0) << "126 and one more wraps to 0";
    EXPECT_EQ(T(kHere).traveller, 0);
    int letters = 0;
    // Both deals were accepted, but exactly one letter of type 23 may reach the merchant.
    for (uint16_t i : state.letters.ListOf(kDealer)) letters += state.letters.GetLetter(i)->type == 23;
    EXPECT_EQ(letters, 1);
}

TEST_F(TavernCommands, TheTradersGoodsFillTheBuyersConvoyAtThePriceOfAUnit) {
    // The lead has room for two loads of 2000, and the 500 left over is too little for a third.
    // The other eight loads, 16000 units, fit into the second ship.
    const uint16_t lead = TavernTestShip(state, kDealer, kHere, 2 * 2000 + 500);
    const uint16_t second = TavernTestShip(state, kDealer, kHere, 10 * 2000);
    S(lead).captain = state.ships.AllocCaptain(state.world, false);
    S(lead).strength = 100; // strong enough to lead
    const uint16_t convoy = state.ships.FormConvoy(state.world, lead, true, 0, kHere);
    ASSERT_NE(convoy, 0xFFFF);
    ASSERT_TRUE(JoinConvoy(state, lead, second));
    // Done after the convoy is formed and joined, because the ships need hands for that.
    S(lead).crew = 0; // all its room for cargo
    T(kHere).trader = kDealer;
    // A computer merchant of the other town sells the grain the town has
    // over through the trader, up to his ship's hold: ten loads.
    M(2).homeTown = kThere;
    M(2).computerFlags = 0x5;
    // This hold sets the size of the offer: the town has 100000 units to spare, but a ship of
    // 20000 gives ten loads.
    TavernTestShip(state, 2, kHere, 10 * 2000);
    T(kHere).thresholds[kGrainGood] = {10000, 20000, 30000, 40000};
    T(kHere).buildingFlags |= TownBuildings::kMarketOpen;
    T(kHere).stock[kGrainGood] = T(kHere).thresholds[kGrainGood][1] + 100000;
    const int32_t townBefore = T(kHere).stock[kGrainGood];
    std::optional<CTraderOffer> offer = BuildTraderOffer(state, T(kHere), kDealer);
    ASSERT_TRUE(offer.has_value());
    ASSERT_GT(offer->price, 0u);
    ASSERT_EQ(offer->seller, 2);
    ASSERT_EQ(offer->units, 10);
    // A convoy is named by its lead ship, and the goods are then spread over its members.
    offer->destination = lead;
    const Cmd deal = ToCommand(cmd::TraderDeal::Of(*offer));
    ExpectRefused(deal, kRivalSlot, "a deal for another");
    ASSERT_TRUE(Run(deal));
    const int32_t unit = GoodTradeUnit(kGrainGood);
    EXPECT_EQ(S(lead).cargo[kGrainGood] + S(second).cargo[kGrainGood], 10 * unit);
    EXPECT_EQ(S(lead).cargo[kGrainGood], 2 * unit) << "the lead first, as far as its room goes";
    // The offer's price is for the whole lot, so the average per unit is that price divided by 10
    // times 2000 units.
    EXPECT_FLOAT_EQ(S(second).avgPrice[kGrainGood], float(offer->price) / float(10 * unit));
    EXPECT_EQ(M(kDealer).cash, 100000 - int32_t(offer->price));
    EXPECT_EQ(M(2).cash, 100000 + int32_t(offer->price));
    EXPECT_EQ(T(kHere).stock[kGrainGood], townBefore) << "all went into ships";
    EXPECT_EQ(T(kHere).trader, 0);
}

// The trader's deal carries its own price and amount: every machine makes
// the town's offer of that good again and drops a deal it never made.
TEST_F(TavernCommands, ATraderDealTheTownNeverOfferedIsDropped) {
    // One ship that may take the goods and two that may not: a rival's in the same town, and the
    // buyer's own in the other.
    const uint16_t mine = TavernTestShip(state, kDealer, kHere, 40000);
    const uint16_t theirs = TavernTestShip(state, kRivalMerchant, kHere, 40000);
    const uint16_t away = TavernTestShip(state, kDealer, kThere, 40000);
    state.world.FindKontor(kDealer, kHere, true);
    T(kHere).trader = 255;
    T(kHere).thresholds[kGrainGood] = {10000, 20000, 30000, 40000};
    T(kHere).buildingFlags |= TownBuildings::kMarketOpen;
    T(kHere).stock[kGrainGood] = T(kHere).thresholds[kGrainGood][1] + 100000;
    const std::optional<CTraderOffer> offer = BuildTraderOffer(state, T(kHere), kDealer);
    ASSERT_TRUE(offer.has_value());
    ASSERT_EQ(offer->units, 15) << "the town sells 30,000, fifteen loads";
    ASSERT_GT(offer->price, 100u);
    struct Case {
        const char* what;
        std::function<void(CTraderOffer&)> forge;
    };
    // Each case spoils a valid offer in one respect, so the refusal can be put down to that. For
    // less money a unit, a price of 3000 becomes 3000 / 15 * 14 - 1 = 2799 while all 15 loads are
    // still asked for.
    const Case cases[] = {
        {"more goods", [](CTraderOffer& o) { o.units = uint16_t(o.units + 1); }},
        {"less money a unit", [](CTraderOffer& o) { o.price = o.price / 15 * 14 - 1; o.units = 15; }},
        {"half the money for all", [](CTraderOffer& o) { o.price /= 2; }},
        {"another seller", [](CTraderOffer& o) { o.seller = kRivalMerchant; }},
        {"a good the town has no surplus of", [](CTraderOffer& o) { o.good = 1; }},
        {"another merchant's ship", [&](CTraderOffer& o) { o.destination = theirs; }},
        {"a ship in another town", [&](CTraderOffer& o) { o.destination = away; }},
        {"another merchant buys", [](CTraderOffer& o) { o.buyer = kRivalMerchant; }},
    };
    for (const Case& c : cases) {
        CTraderOffer forged = *offer;
        // Set before the forgery, since two of the cases put a ship of their own in its place.
        forged.destination = mine;
        c.forge(forged);
        ExpectRefused(ToCommand(cmd::TraderDeal::Of(forged)), kDealerSlot, c.what);
    }
    // Fewer goods at the offer's price a unit, and the office by the ship
    // count, are deals the trader makes.
    CTraderOffer part = *offer;
    part.units = 5;
    // Five of fifteen loads cost a third, rounded up. With a total of 3001 this gives 1001;
    // rounding down to 1000 would make a load cheaper than offered, and the deal would be dropped.
    part.price = (offer->price + 2) / 3;
    part.destination = state.ships.ShipCount();
    const int32_t cash = M(kDealer).cash;
    ASSERT_TRUE(Run(ToCommand(cmd::TraderDeal::Of(part))));
    EXPECT_EQ(state.world.FindKontor(kDealer, kHere)->stock[kGrainGood], 5 * GoodTradeUnit(kGrainGood));
    // The town sells: the merchant whose index is the town's is not paid
    // for it (here the buyer himself).
    ASSERT_EQ(kDealer, kHere);
    // Were the buyer paid as the seller too, the two sums would cancel and his cash would not have
    // changed.
    EXPECT_EQ(M(kDealer).cash, cash - int32_t(part.price));
    // Once the surplus is gone the offer is gone with it.
    T(kHere).stock[kGrainGood] = T(kHere).thresholds[kGrainGood][1] + 40000;
    CTraderOffer late = *offer;
    late.destination = mine;
    ExpectRefused(ToCommand(cmd::TraderDeal::Of(late)), kDealerSlot, "a surplus sold meanwhile");
}

// The offer travels as its 16 bytes, low byte first, in the four
// arguments; the ship count stands for the office.
TEST_F(TavernCommands, TheTradersOfferTravelsAsItsSixteenBytes) {
    // All sixteen bytes differ from each other, so two fields swapped or a wrong byte order cannot
    // pass unnoticed.
    CTraderOffer o;
    o.tick = 0x01020304;
    o.price = 0x0A0B0C0D;
    o.units = 0x1122;
    o.destination = 0x3344;
    o.seller = 0x55;
    o.buyer = 0x66;
    o.good = 0x07;
    o.town = 0x08;
    const Cmd record = ToCommand(cmd::TraderDeal::Of(o));
    EXPECT_EQ(record.id, kTraderDeal);
    EXPECT_EQ(record.a1, 0x01020304);
    EXPECT_EQ(record.a2, 0x0A0B0C0D);
    // The units fill the low half and the destination the high half. The fourth argument holds
    // seller, buyer, good and town, from the lowest byte up.
    EXPECT_EQ(record.a3, 0x33441122);
    EXPECT_EQ(record.a4, 0x08076655);
    EXPECT_EQ(record.ArgBytes(), (std::array<uint8_t, 16>{4, 3, 2, 1, 0x0D, 0x0C, 0x0B, 0x0A, 0x22, 0x11, 0x44, 0x33,
                                                          0x55, 0x66, 7, 8}));
    // Reading the record back and packing it again must give the same command, so no field is lost
    // on the way.
    const CTraderOffer back = CommandAs<cmd::TraderDeal>(record).Offer();
    EXPECT_EQ(ToCommand(cmd::TraderDeal::Of(back)), record);
}

// The ships that can take the trader's ten loads: a ship with the room, a
// convoy through its lead when every ship is the buyer's and the rooms add
// up; never another member, a ship elsewhere or one leaving.
TEST_F(TavernCommands, TheTradersGoodsGoToAShipWithRoomOrAConvoyOfTheBuyersOwn) {
    constexpr int32_t kTen = 10 * 2000;
    // Without crew, a ship's room is its full capacity, which lets the cases below sit exactly on
    // the limit or one unit under it.
    auto ship = [&](uint16_t owner, int32_t room, uint8_t town = kHere) {
        const uint16_t s = TavernTestShip(state, owner, town, room);
        S(s).crew = 0;
        return s;
    };
    // A public convoy takes in other merchants' ships too.
    auto convoy = [&](uint16_t lead, std::initializer_list<uint16_t> members) {
        S(lead).captain = state.ships.AllocCaptain(state.world, false);
        S(lead).strength = 100;
        S(lead).crew = 20;
        const uint16_t formed = state.ships.FormConvoy(state.world, lead, true, 0, kHere);
        ASSERT_NE(formed, 0xFFFF);
        // With this flag set, the convoy would be kept to its owner's ships, and the rival's ship
        // could not join for the mixed case.
        state.ships.GetConvoy(formed)->flags &= ~kConvoyOwnersOnly;
        for (uint16_t m : members) {
            S(m).crew = 20; // hands enough to sail with it
            EXPECT_TRUE(JoinConvoy(state, lead, m));
            S(m).crew = 0;
        }
        S(lead).crew = 0; // all their room for cargo again
    };
    // Roomy fits the ten loads exactly. The ships after it fail by one unit of room, by leaving
    // for the yard and by lying in the other town; the pair of half-size ships qualifies through
    // its lead.
    const uint16_t roomy = ship(kDealer, kTen);
    ship(kDealer, kTen - 1);
    const uint16_t leaving = ship(kDealer, kTen);
    S(leaving).state = kShipToYard;
    ship(kDealer, kTen, kThere);
    const uint16_t lead = ship(kDealer, kTen / 2), member = ship(kDealer, kTen / 2);
    convoy(lead, {member});
    // This lead could carry everything alone, but the rival's ship in its convoy rules it out.
    const uint16_t mixedLead = ship(kDealer, kTen), foreign = ship(kRivalMerchant, kTen);
    convoy(mixedLead, {foreign});
    std::vector<uint16_t> listed = ListTraderDestinations(state, kDealer, kHere, kTen);
    // Sorted because the test settles which ships are listed and not in what order.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<uint16_t>{roomy, lead}));
    // 30001 units are more than any single ship or the dealer's own convoy can take. The mixed
    // convoy has room for 40000 and must still stay out.
    EXPECT_TRUE(ListTraderDestinations(state, kDealer, kHere, kTen + kTen / 2 + 1).empty());
}

// The goods at hand for a supply contract: the office's and the holds of
// the ships at the town's quay, whole units only, ships kept out of trade
// skipped.
TEST_F(TavernCommands, SuppliesAtHandCountTheOfficeAndTheShipsInTown) {
    constexpr int kBeer = 3; // a barrel good
    ASSERT_EQ(GoodTradeUnit(kBeer), 200);
    // Office and hold are added before dividing: 350 + 500 = 850 gives 4 barrels. Rounding each by
    // itself would give 1 + 2 = 3.
    state.world.FindKontor(kDealer, kHere, true)->stock[kBeer] = 350;
    const uint16_t docked = TavernTestShip(state, kDealer, kHere, 10000);
    S(docked).cargo[kBeer] = 500;
    const uint16_t inYard = TavernTestShip(state, kDealer, kHere, 10000);
    S(inYard).cargo[kBeer] = 200;
    // Were the 200 units of this ship counted, the sum would be 1050 and the answer 5 instead of
    // 4.
    S(inYard).state = kShipInRepair;
    const uint16_t keptOut = TavernTestShip(state, kDealer, kHere, 10000);
    S(keptOut).cargo[kBeer] = 2000;
    S(keptOut).autoFlags = 1;
    const uint16_t elsewhere = TavernTestShip(state, kDealer, kThere, 10000);
    S(elsewhere).cargo[kBeer] = 2000;
    // The rival has a ship here with nothing aboard, so his answer is 0 whatever the dealer has
    // lying in the same town.
    TavernTestShip(state, kRivalMerchant, kHere, 10000);
    EXPECT_EQ(SupplyAtHand(state, kDealer, kHere, kBeer), (350 + 500) / 200);
    EXPECT_EQ(SupplyAtHand(state, kDealer, kThere, kBeer), 2000 / 200);
    EXPECT_EQ(SupplyAtHand(state, kRivalMerchant, kHere, kBeer), 0);
}

TEST_F(TavernCommands, AMapPieceIsBoughtOnlyForATownInPlay) {
    CLetter map;
    map.type = BRIEFSINN_MISSIONSKARTENEU;
    state.letters.PostLetter(kDealer, map);
    // The letter just posted is the head of the merchant's list, which gives the index that the
    // commands need.
    const uint16_t letter = M(kDealer).letterHead;
    T(kThere).informantTown = 3;
    // The last argument packs the piece, times 32, with the town in the low five bits: 4 * 32 + 1
    // is piece 4 from town 1. Here it names town 7, while the world has towns 0 and 1.
    ExpectRefused(ToCommand(cmd::BuyMapFragment{kDealer, letter, 350, 4 * 32 + 7}), kDealerSlot, "a town past the last");
    ExpectRefused(ToCommand(cmd::BuyMapFragment{kDealer, letter, -500, 4 * 32 + kThere}), kDealerSlot, "a negative price");
    ExpectRefused(ToCommand(cmd::BuyMapFragment{kDealer, letter, 401, 4 * 32 + kThere}), kDealerSlot, "a price he never asks");
    ASSERT_TRUE(Run(ToCommand(cmd::BuyMapFragment{kDealer, letter, 350, 4 * 32 + kThere})));
    // Buying changes the letter in place: it takes on the other type, and the bit of the piece
    // bought is set in its word at 10. The informant then leaves the town.
    EXPECT_EQ(state.letters.GetLetter(letter)->type, BRIEFSINN_MISSIONSKARTE);
    EXPECT_EQ(state.letters.GetLetter(letter)->U16At(10) & 4, 4);
    EXPECT_EQ(M(kDealer).cash, 100000 - 350);
    EXPECT_EQ(T(kThere).informantTown, 255);
}

TEST_F(TavernCommands, NewsIsBoughtAtTheGamesPriceFromAnInformantWhereTheBuyerIs) {
    T(kHere).informantTown = 1;
    T(kThere).informantTown = 2;
    M(kDealer).townRank[kHere] = 1;
    // Both offers are composed at the start, so the later checks on the second town use a genuine
    // offer and fail or pass by the buyer's whereabouts.
    const Cmd news = NewsOffer(state, kHere);
    const Cmd away = NewsOffer(state, kThere);
    // Copies the offer and replaces one argument, numbered from 1 as in a1 to a4.
    auto with = [](Cmd c, int n, int32_t v) {
        c.Arg(n) = v;
        return c;
    };
    struct Forged {
        const char* what;
        Cmd cmd;
        int32_t slot;
    };
    // The second argument says whether the informant leaves, naming his town or 0xFFFF; the third
    // is the price, which moves by ten a line; the fourth is a region. Each forgery changes one of
    // them, the town or the sender.
    const Forged forged[] = {
        {"a line less", with(news, 3, news.a3 - 10), kDealerSlot},
        {"a line more", with(news, 3, news.a3 + 10), kDealerSlot},
        {"the cheapest talk", with(news, 3, 70), kDealerSlot},
        {"the informant kept or sent away", with(news, 2, news.a2 == kHere ? 0xFFFF : kHere), kDealerSlot},
        {"a region told", with(news, 4, kThere), kDealerSlot},
        {"another town's informant sent away", with(news, 2, kThere), kDealerSlot},
        {"the informant of a town where he is not", away, kDealerSlot},
        {"for another merchant", news, kRivalSlot},
    };
    for (const Forged& f : forged) ExpectRefused(f.cmd, f.slot, f.what);

    ASSERT_TRUE(Run(news));
    EXPECT_EQ(M(kDealer).cash, 100000 - news.a3);
    EXPECT_EQ(M(kDealer).accounts[kAccOtherPayments], news.a3);
    // If the offer named this town the informant is gone (255), otherwise he keeps his value of 1.
    // The informant of the other town is not touched either way.
    EXPECT_EQ(T(kHere).informantTown, news.a2 == kHere ? 255 : 1);
    EXPECT_EQ(T(kThere).informantTown, 2);

    // Away from home he is where a ship of his lies or his office stands.
    const uint16_t ship = TavernTestShip(state, kDealer, kThere, 10000);
    S(ship).state = kShipAtSea;
    ExpectRefused(away, kDealerSlot, "a ship gone to sea");
    S(ship).state = kShipIdle;
    // Asked without buying, so the same offer is still there for the check with the office.
    EXPECT_TRUE(Accepts(away));
    // The ship goes back to sea, so it is the office alone that lets the next purchase through.
    S(ship).state = kShipAtSea;
    state.world.FindKontor(kDealer, kThere, true);
    ASSERT_TRUE(Run(away));
    EXPECT_EQ(M(kDealer).cash, 100000 - news.a3 - away.a3);
}

TEST_F(TavernCommands, HostAndClientFedTheSameDealsKeepOneGame) {
    CGameState client;
    MakeTavernTestWorld(client);
    client.seat.ownSlot = kDealerSlot;
    uint16_t ship = 0xFFFF;
    // Both games are prepared by the same calls in the same order, so the ship gets the same index
    // in each and one command fits both.
    for (CGameState* s : {&state, &client}) {
        ship = TavernTestShip(*s, kDealer, kHere, 100000);
        s->world.GetTown(kHere)->informantTown = 1;
        s->world.FindKontor(kRivalMerchant, kHere, true);
        s->world.GetTown(kHere)->thief = 255;
        s->world.GetTown(kHere)->armsDealer = 255;
        s->world.GetTown(kHere)->stock[kSwords] = 400;
    }
    // The games must agree before the first deal, or a difference at the end would say nothing
    // about the commands.
    ASSERT_EQ(test::SharedGameHash(state), test::SharedGameHash(client));
    const ArmsQuote dealer = QuoteArms(T(kHere), 0, {});
    // The whole stream is made up before any of it runs, so earlier deals may have moved the
    // prices that later ones name. No single command has to be accepted; both games must only
    // treat each alike.
    const std::vector<Cmd> stream = {
        Arms(dealer.purchase[0], 12, true, ship),
        ToCommand(cmd::TavernPersonDone{17, kDealer, kHere, 6}),
        Arms(dealer.sale[0], 4, false, ship),
        ToCommand(cmd::ThiefDeal{900, 2, kHere, kDealer, kRivalMerchant, 0}),
        NewsOffer(state, kHere),
        ToCommand(cmd::TraderDeal{0, 3000, 2, ship, 255, kDealer, kGrainGood, kHere}),
    };
    for (Cmd cmd : stream) {
        cmd.sender = kDealerSlot;
        ExecuteCommand(state, cmd);
        ExecuteCommand(client, cmd);
    }
    // Shows that the thief's deal took effect. Without this, two games that dropped every command
    // would compare equal as well.
    EXPECT_EQ(PendingOf(EREIGNIS_EINBRECHER).size(), 1u);
    EXPECT_EQ(test::SharedGameHash(state), test::SharedGameHash(client));
}

TEST_F(TavernCommands, ASavedGameWithABurglaryAndAPirateUnderWayPlaysOnAlike) {
    const uint16_t ship = TavernTestShip(state, kDealer, kHere, 10000);
    const uint16_t pirate = TavernGuest(kHere);
    // Gives the thief three loads of grain to find in the victim's office.
    state.world.FindKontor(kRivalMerchant, kHere, true)->stock[kGrainGood] = 3 * 2000;
    T(kHere).thief = 255;
    // One day's notice puts the break-in on the third day, and the 1 at the end adds an
    // accusation. Both wait in the queue when the game is saved, along with the hired pirate.
    ASSERT_TRUE(Run(ToCommand(cmd::ThiefDeal{500, 1, kHere, kDealer, kRivalMerchant, 1})));
    ASSERT_TRUE(Run(ToCommand(cmd::HirePirate{pirate, ship, 2, kThere})));
    auto loaded = test::ReloadedGame(state);
    ASSERT_NE(loaded, nullptr);
    // Four days take in the break-in, while the pirate's service of at least 180 days is still
    // running at the end.
    for (uint32_t t = 0; t < 4 * kTicksPerDay; ++t) {
        AdvanceTick(state);
        AdvanceTick(*loaded);
        // Nothing here sends the commands that a tick may queue, so both games drop them alike.
        state.outbox.clear();
        loaded->outbox.clear();
    }
    EXPECT_TRUE(PendingOf(EREIGNIS_EINBRECHER).empty()) << "the thief has been at work";
    // Compared inside EXPECT_TRUE, so a mismatch does not print two whole saved games.
    EXPECT_TRUE(test::SavedGameImage(*loaded) == test::SavedGameImage(state));
}

} // namespace
