// Expeditions beyond the chart: a visit at a foreign place with its report
// lines and contracts, the voyage's length and wear, pirates and storms, the
// return with the owner's letter, discoveries and the first great
// expedition's honour, the computers' orders, and a save in mid-voyage.

#include "../ships/SeaWorld.h"
#include "kit/Reload.h"
#include "rules/ConvoyMoves.h"
#include "rules/ComputerCaptain.h"
#include "rules/EventDispatch.h"
#include "rules/Expeditions.h"
#include "rules/GameCommand.h"
#include "ships/Captain.h"
#include "ships/Convoy.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/ForeignPlace.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Random.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace velmora;
using velmora::test::SeaWorld;

namespace {

// Both are indices into a ship's cargo array. Beirut's own arrays count its goods differently:
// tools are taken[0] there and spices are stock[0].
constexpr int kTools = 12, kSpices = 6;
// The port's number, as PointOf takes it and as a discovery letter carries it. It is not the slot
// in world.foreignPlaces, where the fixture keeps Beirut at 0.
constexpr uint8_t kBeirut = 25;
// Each new ship starts with this as both hull and maximum, so the wear of a voyage can be read as
// kHull minus the hull left.
constexpr int32_t kHull = 200000;

std::string Text(const CLetter& l) {
    const auto block = l.TextBlock();
    return std::string(block.begin(), block.end());
}

// The fixture sets up a sea with two towns, one human and one computer merchant, and Beirut as the
// one foreign place in use. Tests either call Trade directly with a Visit, or send a whole voyage
// through the event queue with Leave and then ComeBack.
class ExpeditionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sea.OpenSeaTwoTowns());
        sea.Town(0).population = 60000;
        sea.Town(1).population = 30000;
        human = sea.AddMerchant(true, 0);
        computer = sea.AddMerchant(false, 1);
        state.seat.localMerchant = human;
        world.tick = 256 * 400;
        // The New World's hundred points, then the foreign ports'.
        std::vector<ExpeditionPoint> points;
        // A grid of 20 columns and 5 rows: x runs from 5 to 176 in steps of 9, y from 10 to 110 in
        // steps of 25. Point 0 is therefore (5, 10), the coast that the discovery test sails to.
        for (int i = 0; i < 100; ++i) points.push_back({5 + i % 20 * 9, 10 + i / 20 * 25});
        // The ports must follow the hundred points, because discovery records are indexed by
        // position in this list: port p sits at 100 + p, so Beirut is entry 125.
        for (uint8_t p = 0; p < CForeignPlace::kPorts; ++p) points.push_back(CForeignPlace::PointOf(p));
        state.expeditions = CExpeditionTable{};
        state.expeditions.SetPoints(points);
        // Every place is emptied first, so that no leftover stock, contract or discovery can mix
        // with the one set up next.
        for (CForeignPlace& p : world.foreignPlaces) p.Clear();
        Beirut().Init(75, 0, 0, 1); // buys tools and honey, sells spices and cloth
        Beirut().stock = {50000, 50000};
        world.expeditionHonourGiven = 0;
    }
    void TearDown() override { state.expeditions = CExpeditionTable{}; }

    CForeignPlace& Beirut() { return world.foreignPlaces[0]; }
    CShipManager& sm() { return state.ships; }
    CShip& Ship(uint16_t i) { return *sm().GetShip(i); }

    // Puts a crewed and captained ship with a full hull into the owner's fleet and returns its
    // index. The recount comes last, after capacity, crew and supplies have been written straight
    // into the fields.
    uint16_t NewShip(uint16_t owner, int32_t capacity = 40000) {
        uint16_t i = 0xFFFF;
        CShip& s = *sm().AllocShip(world, state.townTable, &i, 0, ShipKind::InPort);
        s.capacity = capacity;
        s.maxHull = s.hull = kHull;
        s.crew = 20;
        s.supplies = 1000;
        s.captain = sm().AllocCaptain(world, false);
        sea.AddToFleet(owner, i);
        s.RecountCargo();
        return i;
    }
    // A convoy of `ships` ships of the owner with its orders: one stop at
    // `at` buying the goods of `buy`, in the mode given.
    uint16_t NewConvoy(uint16_t owner, int ships, ExpeditionPoint at, uint8_t buy, uint16_t mode, int32_t purse) {
        // A lead able to lead: captain, crew and guns.
        const uint16_t lead = NewShip(owner);
        CShip& l = Ship(lead);
        l.shipClass = 2;
        l.level = 2;
        l.InitEquipment();
        // Set again after InitEquipment, so that the lead's hold is 40000 whatever the equipment
        // step leaves there; the recount then works from that figure.
        l.capacity = 40000;
        l.RecountCargo();
        l.ArmToStrength(sm(), 80, 4);
        const uint16_t ci = sm().FormConvoy(world, lead, false, 0, 1);
        for (int k = 1; k < ships; ++k) EXPECT_TRUE(JoinConvoy(state, lead, NewShip(owner)));
        CConvoy& c = *sm().GetConvoy(ci);
        c.SetExpeditionNumber(mode);
        // All stops are blanked with 0xFFFF before the first is filled, so a convoy has just the
        // one stop unless a test adds another.
        for (int k = 0; k < CConvoy::kExpeditionOrders; ++k) c.SetExpeditionOrder(k, 0xFFFF, 0xFFFF, 0);
        c.SetExpeditionOrder(0, static_cast<uint16_t>(at.x), static_cast<uint16_t>(at.y), buy);
        c.purse = purse;
        return ci;
    }
    // Builds a visit without any voyage, for calling Trade directly. The visit refers to the live
    // convoy, so a purse or order changed afterwards is seen by the next Trade with the same
    // visit. The last figure, 90000, equals the two towns' populations together and sets the size
    // of an offered contract.
    ForeignVisit Visit(uint16_t ci) {
        CConvoy& c = *sm().GetConvoy(ci);
        return ForeignVisit{sm(), c, world.GetMerchant(c.owner), c.owner, world.tick, 90000};
    }
    // The expedition leaves now; gives its event after the first run.
    const CEvent* Leave(uint16_t ci) {
        LeaveOnExpedition(state, ci);
        DispatchEvents(state, world.tick);
        for (uint16_t i : state.events.PendingIndices())
            if (const CEvent* e = state.events.GetEvent(i); e->type == EREIGNIS_EXPEDITION) return e;
        return nullptr;
    }
    // The clock is moved before dispatching because the return reads world.tick, for instance as
    // the tick of a discovery.
    void ComeBack(uint32_t due) {
        world.tick = due;
        DispatchEvents(state, due);
    }
    // Keeps the order of ListOf; the tests expect a new letter at the front. The owner is signed
    // because -2 is also asked for, a list apart from those of the merchants.
    std::vector<const CLetter*> LettersOf(int owner, uint8_t type) const {
        std::vector<const CLetter*> out;
        for (uint16_t i : state.letters.ListOf(owner))
            if (const CLetter* l = state.letters.GetLetter(i); l->type == type) out.push_back(l);
        return out;
    }
    // A start at which the return is calm (no pirates, no storm).
    static uint32_t CalmStart(uint32_t from, uint32_t length) {
        for (uint32_t t = from;; t += 256)
            if (CRandom(t + length).NextBelow(11) < 9 && CRandom(t + length + length / 2).NextBelow(11) < 9) return t;
    }

    // Must be declared before the two references below, which bind to its members in order of
    // declaration.
    SeaWorld sea;
    CGameState& state = sea.state;
    CWorld& world = sea.world;
    uint16_t human = 0, computer = 0;
};

// Builds the report line expected for one good. The price per barrel is rounded to the nearest:
// 1234 for 50 barrels gives (1234 + 25) / 50 = 25, where plain division would give 24. The units
// must not be zero.
std::string Line(int units, const char* good, const char* verb, int64_t money) {
    char text[160];
    std::snprintf(text, sizeof text, "%d\\B de %s %s por %lld\\C (total: %lld\\C)\n", units, good, verb,
                  static_cast<long long>((money + units / 2) / units), static_cast<long long>(money));
    return text;
}

TEST_F(ExpeditionsTest, AVisitSellsBuysWithinThePurseAndReports) {
    const uint16_t ci = NewConvoy(human, 1, CForeignPlace::PointOf(kBeirut), 1, 1, 20000);
    CShip& s = Ship(sm().GetConvoy(ci)->lead);
    s.cargo[kTools] = 10000;
    s.RecountLoad();
    CForeignPlace before = Beirut();
    // Worked out before the trade, because the sale itself changes what the place has taken, and
    // with it the state the price is asked from.
    const int32_t saleMoney = before.GetSaleMoney(0, 10000, true);
    ForeignVisit v = Visit(ci);
    std::string report, contracts;
    EXPECT_FALSE(Beirut().Trade(v, 0, report, contracts, 1, true)) << "no contract is offered in mode 1";

    EXPECT_EQ(s.cargo[kTools], 0);
    EXPECT_EQ(Beirut().taken[0], 10000) << "a sale fills what the place has taken";
    const int32_t bought = s.cargo[kSpices];
    ASSERT_GT(bought, 0);
    // Goods move in whole barrels of 200, which is also why the 10000 tools appear as 50 in the
    // report.
    EXPECT_EQ(bought % 200, 0);
    EXPECT_EQ(Beirut().stock[0], 50000 - bought);
    const int32_t left = sm().GetConvoy(ci)->purse;
    // The purse gains the sale and pays the purchase, so the cost is what is missing from 20000 +
    // saleMoney.
    const int32_t cost = 20000 + saleMoney - left;
    EXPECT_GE(left, 0);
    // One more barrel, priced at the stock now left, would cost more than the purse holds. This
    // shows that money ended the buying, and not the hold or the stock.
    EXPECT_GT(Beirut().GetPurchaseCost(0, 200, true), left) << "as much as the purse pays for";
    EXPECT_EQ(report, "\nEn Beirut se realizaron las siguientes transacciones:\n" +
                          Line(50, "herramientas", "vendidos", saleMoney) +
                          Line(bought / 200, "especias", "comprados", cost));
    EXPECT_TRUE(contracts.empty());

    // A rich convoy fills its hold at an odd stop, at the curve's price;
    // nothing more to sell.
    sm().GetConvoy(ci)->SetExpeditionOrder(1, 0, 0, 1);
    sm().GetConvoy(ci)->purse = 1000000;
    Beirut().stock[0] = 100000;
    s.cargo[kSpices] = 0;
    // The free room is cut down to whole barrels, since a rest under 200 stays empty. It is below
    // the stock of 100000 and the purse is large, so the hold is the limit this time.
    const int32_t room = s.RecountLoad() / 200 * 200;
    ASSERT_LT(room, Beirut().stock[0]);
    const int32_t price = Beirut().GetPurchaseCost(0, room, true);
    report.clear();
    Beirut().Trade(v, 1, report, contracts, 1, true);
    EXPECT_EQ(report, "\nEn Beirut las siguientes transacciones han tenido lugar:\n" +
                          Line(room / 200, "especias", "comprados", price));
    EXPECT_EQ(s.RecountLoad() / 200, 0) << "the hold is full";

    // Nothing to trade: no lines at all.
    report.clear();
    sm().GetConvoy(ci)->purse = 0;
    Beirut().Trade(v, 0, report, contracts, 1, true);
    EXPECT_TRUE(report.empty());
}

TEST_F(ExpeditionsTest, AVillageBuysAndNeverSells) {
    CForeignPlace& village = world.foreignPlaces[1];
    village.Init(230, 0, 1, 2); // buys wine and tools
    const uint16_t ci = NewConvoy(human, 1, CForeignPlace::PointOf(30), 3, 2, 5000);
    CShip& s = Ship(sm().GetConvoy(ci)->lead);
    s.cargo[7] = 2000;
    s.RecountLoad();
    // The 2000 of wine make 10 barrels. The last argument is false for the village, where Beirut's
    // prices are asked with true.
    const int32_t money = village.GetSaleMoney(0, 2000, false);
    ForeignVisit v = Visit(ci);
    std::string report, contracts;
    EXPECT_FALSE(village.Trade(v, 1, report, contracts, 2, true)) << "villages offer no contracts";
    EXPECT_EQ(report, std::string("\nCon el poblado indígena se realizaron las siguientes transacciones:\n"_cp) +
                          Line(10, "vino", "vendidos", money));
    EXPECT_EQ(sm().GetConvoy(ci)->purse, 5000 + money);
}

TEST_F(ExpeditionsTest, ContractsAreOfferedAndServed) {
    const uint16_t ci = NewConvoy(human, 1, CForeignPlace::PointOf(kBeirut), 0, 2, 100000);
    ForeignVisit v = Visit(ci);
    std::string report, contracts;
    // Mode 2 lets the place offer a contract, and the true at the end allows a new one. It has to
    // succeed, as the next lines read contracts[0].
    ASSERT_TRUE(Beirut().Trade(v, 0, report, contracts, 2, true));
    ASSERT_EQ(Beirut().contracts.size(), 1u);
    const CForeignContract c = Beirut().contracts[0];
    EXPECT_EQ(c.merchant, human);
    EXPECT_EQ(c.dueTick, static_cast<int32_t>(world.tick + CForeignPlace::kContractTicks));
    // With 90000 the quantity lies between 500 + 900 = 1400 and 500 + 1800 = 2300; the exact
    // figure is drawn, so only the range is checked.
    EXPECT_GE(c.remaining, 500 + 90000 / 50 / 2);
    EXPECT_LE(c.remaining, 500 + 90000 / 50);
    // A search with rfind from position 0 can match only at the very start, so this tests the
    // beginning of the text.
    EXPECT_EQ(contracts.rfind("Un mercader en Beirut ha garantizado hasta el ", 0), 0u) << contracts;
    EXPECT_NE(contracts.find(" por barril.\n"), std::string::npos) << contracts;
    // Once is enough: not again while the flag is down, nor with a contract.
    contracts.clear();
    EXPECT_FALSE(Beirut().Trade(v, 0, report, contracts, 2, false));
    EXPECT_EQ(Beirut().contracts.size(), 1u);

    // A delivery, in part and then in full.
    Beirut().contracts = {{human, 0, 1, 8, 500, static_cast<int32_t>(world.tick + 2560)}};
    CShip& s = Ship(sm().GetConvoy(ci)->lead);
    s.cargo[kTools] = 1000;
    s.RecountLoad();
    sm().GetConvoy(ci)->purse = 0;
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    TicksToDate(world.tick + 2560, &day, &month, &year);
    contracts.clear();
    Beirut().Trade(v, 0, report, contracts, 1, true);
    char due[64];
    std::snprintf(due, sizeof due, " 3\\B debe ser entregado antes del %d de %d de %d.\n", day, month, year);
    EXPECT_EQ(contracts, "5\\B de herramientas fueron vendidos a un precio de 500\\C en Beirut." + std::string(due));
    EXPECT_EQ(sm().GetConvoy(ci)->purse, 2500);
    EXPECT_EQ(s.cargo[kTools], 0);
    ASSERT_EQ(Beirut().contracts.size(), 1u);
    EXPECT_EQ(Beirut().contracts[0].remaining, 3);
    // Ten barrels for a contract that still wants three: three go at the contract's price, the
    // contract is removed, and seven are sold on the market.
    s.cargo[kTools] = 2000;
    s.RecountLoad();
    contracts.clear();
    Beirut().Trade(v, 0, report, contracts, 1, true);
    EXPECT_EQ(contracts, "3\\B de herramientas fueron vendidos a un precio de 500\\C en Beirut. La cantidad exigida en "
                         "el contrato se ha satisfecho.\n");
    EXPECT_TRUE(Beirut().contracts.empty());
    EXPECT_EQ(s.cargo[kTools], 0) << "the rest goes to the market";

    // A taking within the purse: 4 of 6 units at 1000.
    Beirut().contracts = {{human, 1, 0, 6, 1000, static_cast<int32_t>(world.tick + 2560)}};
    sm().GetConvoy(ci)->purse = 4500;
    contracts.clear();
    Beirut().Trade(v, 0, report, contracts, 1, true);
    EXPECT_EQ(s.cargo[8], 800) << "cloth, the place's second good";
    EXPECT_EQ(Beirut().contracts[0].remaining, 2);
    EXPECT_EQ(contracts.rfind("4\\B de telas fueron comprados a un precio de 1000\\C en Beirut. 2\\B debe", 0), 0u)
        << contracts;
}

TEST_F(ExpeditionsTest, TheSlowerModeTakesHalfAsLongAgainAndWearsAsThePlain) {
    const ExpeditionPoint at = CForeignPlace::PointOf(kBeirut);
    // This convoy does not sail; it only gives the speed from which the voyage's length is worked
    // out before a start is chosen.
    const uint16_t probe = NewConvoy(human, 2, at, 0, 1, 0);
    const uint32_t speed = sm().GetConvoy(probe)->minSpeed;
    ASSERT_GT(speed, 0u);
    // The way out and back, times 128, divided by the speed of the slowest ship. Mode 0 adds half
    // of this again.
    const uint32_t plain = static_cast<uint32_t>(2 * CExpeditionTable::DistanceFromHome(at)) * 128 / speed;
    const uint32_t start = CalmStart(256 * 500, plain);
    int32_t wear[2] = {};
    for (uint16_t mode : {uint16_t{1}, uint16_t{0}}) {
        // The clock goes back to the same start for the second mode, so that both returns fall on
        // the ticks CalmStart has checked. Pirates or a storm would add damage to the plain wear.
        world.tick = start;
        const uint16_t ci = NewConvoy(computer, 2, at, 0, mode, 0);
        ASSERT_EQ(sm().GetConvoy(ci)->minSpeed, speed);
        const uint16_t lead = sm().GetConvoy(ci)->lead;
        const CEvent* e = Leave(ci);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->dueTick, start + (mode == 0 ? plain + plain / 2 : plain)) << mode;
        ComeBack(e->dueTick);
        EXPECT_EQ(Ship(lead).state, kShipAtSea) << "back on the chart";
        wear[mode] = kHull - Ship(lead).hull;
    }
    // The wear is 640 for each full 256 ticks of the plain length, divided first: 2600 ticks would
    // give 10 * 640 = 6400. Mode 0 is charged by this length too, not by its longer one.
    EXPECT_EQ(wear[1], static_cast<int32_t>(plain / 256 * 640));
    EXPECT_EQ(wear[0], wear[1]);
}

TEST_F(ExpeditionsTest, TheOwnerReadsHisReportAComputerGetsNone) {
    const ExpeditionPoint at = CForeignPlace::PointOf(kBeirut);
    std::string texts[2];
    std::array<int32_t, 2> stocks[2];
    for (int pass = 0; pass < 2; ++pass) {
        const uint16_t owner = pass == 0 ? human : computer;
        // Beirut is set back for each pass, so the stocks left by the two owners can be compared
        // at the end.
        Beirut().Init(75, 0, 0, 1);
        Beirut().stock = {50000, 50000};
        Beirut().discoveredTick = 1; // known already
        // A computer's convoy takes 10000 along; so does this one.
        const uint16_t ci = NewConvoy(owner, 1, at, 1, 1, 10000);
        const uint16_t lead = sm().GetConvoy(ci)->lead;
        Ship(lead).cargo[kTools] = 4000;
        CCaptain& cap = *sm().GetPerson(Ship(lead).captain);
        const CEvent* e = Leave(ci);
        ASSERT_NE(e, nullptr);
        // The first calm tick at or after the due one. The event simply runs late, and the report
        // stays free of pirate and storm lines.
        const uint32_t due = CalmStart(e->dueTick, 0);
        const std::string captain = std::string(state.names.GetFirstName(cap.firstName)) + " " +
                                    std::string(state.names.GetFamilyName(cap.familyName));
        const size_t before = LettersOf(owner, BRIEFSINN_EXPEDITIONSHANDEL).size();
        ComeBack(due);
        // Taken before the computer's pass leaves the loop body early, as both entries are needed
        // for the last comparison.
        stocks[pass] = Beirut().stock;
        const auto letters = LettersOf(owner, BRIEFSINN_EXPEDITIONSHANDEL);
        if (owner == computer) {
            EXPECT_EQ(letters.size(), before) << "a computer owner gets no report";
            continue;
        }
        ASSERT_EQ(letters.size(), before + 1);
        texts[pass] = Text(*letters.front());
        const std::string& t = texts[pass];
        EXPECT_EQ(t.rfind("\n\\lEl convoy liderado por el ", 0), 0u) << t;
        EXPECT_NE(t.find(" ha vuelto de una exitosa expedición y se dirige ahora a "_cp), std::string::npos);
        EXPECT_NE(t.find("\nEn Beirut se realizaron las siguientes transacciones:\n20\\B de herramientas vendidos"),
                  std::string::npos)
            << t;
        EXPECT_NE(t.find("\nContratos:\nNo se han firmado nuevos contratos.\n"), std::string::npos);
        EXPECT_EQ(t.find("Nuevo Mundo"), std::string::npos);
        const size_t gold = t.find(std::string("\nDiste a tu capitán "_cp) + captain + " 10000\\C para que las llevara en su viaje. Vuelve con ");
        ASSERT_NE(gold, std::string::npos) << t;
        EXPECT_EQ(t.substr(t.size() - 3), "C .");
    }
    EXPECT_EQ(stocks[0], stocks[1]) << "a computer's expedition trades as a human's";
}

TEST_F(ExpeditionsTest, AConvoyWornToNothingComesBackWithoutAReport) {
    const uint16_t ci = NewConvoy(human, 2, CForeignPlace::PointOf(kBeirut), 0, 1, 0);
    // A hull of 100 is less than the 640 lost in every 256 ticks at sea, so both ships are worn
    // out on the way.
    ForMembers(sm(), *sm().GetConvoy(ci), [](uint16_t, CShip& s) { s.hull = 100; });
    const CEvent* e = Leave(ci);
    ASSERT_NE(e, nullptr);
    const size_t before = LettersOf(human, BRIEFSINN_EXPEDITIONSHANDEL).size();
    ComeBack(e->dueTick);
    EXPECT_EQ(LettersOf(human, BRIEFSINN_EXPEDITIONSHANDEL).size(), before);
    EXPECT_FALSE(sm().GetConvoy(ci)->IsUsed()) << "the lost convoy is freed";
    for (uint16_t i : state.events.PendingIndices()) EXPECT_NE(state.events.GetEvent(i)->type, EREIGNIS_EXPEDITION);
}

TEST_F(ExpeditionsTest, PiratesRobOnlyAPurseWorthIt) {
    int pirateDays = 0, robbed = 0;
    // The tick is the seed, and a first draw of 10 out of 11 means pirates; other ticks are
    // skipped. Of the 4400 ticks about one in eleven should remain.
    for (uint32_t t = 1000; t < 1000 + 400 * 11; ++t) {
        if (CRandom(t).NextBelow(11) != 10) continue;
        ++pirateDays;
        int32_t loss[2] = {};
        for (int32_t strength : {0, 200}) {
            const uint16_t ci = NewConvoy(computer, 1, {0, 0}, 0, 1, 5000);
            CConvoy& c = *sm().GetConvoy(ci);
            CShip& s = Ship(c.lead);
            // Overwrites the strength that NewConvoy armed the lead to. Both strengths meet the
            // same tick and so the same draws, which makes their losses comparable.
            s.strength = strength;
            const std::string said = WeatherExpeditionVoyage(state, c, t);
            EXPECT_EQ(c.purse, 5000) << "a purse of 5000 is never robbed";
            EXPECT_EQ(said, "La expedición fue atacada por piratas, pero consiguió salir victoriosa.\n"_cp);
            loss[strength == 0 ? 0 : 1] = kHull - s.hull;
            c.purse = 100000;
            // The hull is restored so that the second attack, now on a rich purse, does not start
            // from the damage of the first.
            s.hull = kHull;
            const std::string again = WeatherExpeditionVoyage(state, c, t);
            // Even a rich purse is not robbed each time, so the text is compared only when money
            // is gone.
            if (c.purse < 100000) {
                ++robbed;
                char text[120];
                std::snprintf(text, sizeof text, "%d\\C han sido robadas.\n", 100000 - c.purse);
                EXPECT_EQ(again, std::string("Desgraciadamente la expedición ha sido atacada por piratas. "_cp) + text);
            }
        }
        EXPECT_GE(loss[0], loss[1]) << "a weaker convoy never suffers less, tick " << t;
    }
    // Without these two counts the test could pass with no attack or no robbery having happened at
    // all.
    EXPECT_GT(pirateDays, 0);
    EXPECT_GT(robbed, 0);
    // A convoy without ships meets pirates too, and nothing divides by zero.
    uint32_t pirates = 1000;
    while (CRandom(pirates).NextBelow(11) != 10) ++pirates;
    CConvoy empty;
    EXPECT_FALSE(WeatherExpeditionVoyage(state, empty, pirates).empty());
}

TEST_F(ExpeditionsTest, DiscoveriesAreToldAndTheGreatExpeditionHonouredOnce) {
    // Beirut, not discovered yet, and a coast of the New World.
    const size_t found = LettersOf(-2, 28).size(), foundHuman = LettersOf(human, 28).size();
    const size_t honours = LettersOf(-2, 86).size();
    const uint16_t ci = NewConvoy(human, 1, CForeignPlace::PointOf(kBeirut), 0, 1, 0);
    // A second stop, exactly on point 0 of the New World's grid, so one voyage reaches both a port
    // and a coast.
    sm().GetConvoy(ci)->SetExpeditionOrder(1, 5, 10, 0);
    const CEvent* e = Leave(ci);
    ASSERT_NE(e, nullptr);
    ComeBack(CalmStart(e->dueTick, 0));
    EXPECT_EQ(Beirut().discoverer, human);
    EXPECT_EQ(Beirut().discoveredTick, static_cast<int32_t>(world.tick));
    ASSERT_EQ(LettersOf(-2, 28).size(), found + 1);
    // The letter names the port by its number 25, not by its slot 0 in foreignPlaces.
    EXPECT_EQ(LettersOf(-2, 28)[0]->U8At(9), kBeirut);
    EXPECT_EQ(LettersOf(human, 28).size(), foundHuman + 1) << "every merchant hears of it";
    EXPECT_EQ(world.expeditionHonourGiven, 1);
    EXPECT_EQ(LettersOf(-2, 86).size(), honours + 1);
    EXPECT_EQ(LettersOf(-2, 86)[0]->U16At(8), human);
    const CMerchant& m = *world.GetMerchant(human);
    EXPECT_TRUE(m.discovery.IsSeen(0)) << "the New World's point (5, 10)";
    EXPECT_TRUE(m.discovery.IsSeen(100 + kBeirut));
    EXPECT_EQ(m.discovery.regions, 1u) << "the region bit of the place's entry";
    const auto report = LettersOf(human, BRIEFSINN_EXPEDITIONSHANDEL);
    ASSERT_FALSE(report.empty());
    EXPECT_NE(Text(*report.front()).find("\nEl descubrimiento de Beirut nos abre nuevas y beneficiosas posibilidades de "
                                         "comercio.\n"),
              std::string::npos)
        << Text(*report.front());

    // Again: nothing new, no second honour; an unknown coast says so.
    const uint16_t again = NewConvoy(computer, 1, {7, 12}, 0, 1, 0);
    const CEvent* e2 = Leave(again);
    ASSERT_NE(e2, nullptr);
    ComeBack(CalmStart(e2->dueTick, 0));
    EXPECT_EQ(LettersOf(-2, 86).size(), honours + 1);
    EXPECT_EQ(LettersOf(-2, 28).size(), found + 1);
}

TEST_F(ExpeditionsTest, TheHostOrdersAComputersExpeditionByItsTargets) {
    // A tick other than zero marks Beirut as known, which makes it a target for the first order.
    Beirut().discoveredTick = 5;
    const uint16_t ci = NewConvoy(computer, 1, {0xFFFF, 0xFFFF}, 0, 1, 0);
    state.outbox.clear();
    QueueExpeditionOrders(state, ci);
    // One command to start and four for the stops. Nothing has changed in the convoy yet; that
    // happens only when the commands are executed below.
    ASSERT_EQ(state.outbox.size(), 5u);
    EXPECT_EQ(state.outbox[0].id, kStartExpedition);
    EXPECT_EQ(CGameCommand::Lo(state.outbox[0].a2), ci);
    const uint8_t calm = CGameCommand::Byte(state.outbox[0].a3, 0);
    EXPECT_GE(calm, 20);
    EXPECT_LE(calm, 51);
    EXPECT_EQ(state.outbox[1].id, kSetExpeditionOrder);
    EXPECT_EQ(CGameCommand::Lo(state.outbox[1].a2), 388) << "the known port first";
    EXPECT_EQ(CGameCommand::Hi(state.outbox[1].a2), 78);
    for (size_t k = 2; k < 5; ++k) {
        // The start command shifts the numbering by one: entry k of the outbox fills stop k - 1.
        EXPECT_EQ(CGameCommand::Hi(state.outbox[k].a1), k - 1) << "orders in turn";
        EXPECT_GE(CGameCommand::Lo(state.outbox[k].a2), 216) << "a coast of the southern seas";
        EXPECT_EQ(CGameCommand::Byte(state.outbox[k].a3, 0), 3);
    }
    // Each command is copied, because the sender has to be set to the host before it is executed.
    for (CGameCommand cmd : state.outbox) {
        cmd.sender = kHostSlot;
        ExecuteCommand(state, cmd);
    }
    state.outbox.clear();
    // The convoy was made with 0xFFFF as its first stop, so 388 can only have come from the
    // executed orders.
    EXPECT_EQ(sm().GetConvoy(ci)->OrderWord(0), 388);
    EXPECT_EQ(sm().GetConvoy(ci)->ExpeditionNumber(), 1);
}

TEST_F(ExpeditionsTest, AGameSavedInMidVoyageLoadsAndSailsOnAlike) {
    CMerchant& m = *world.GetMerchant(human);
    m.AddTownBit(1);
    m.discovery.MarkSeen(42, true);
    // The shared record is emptied before saving, so that point 42 can be found there after the
    // load only if it was rebuilt from the merchant's own record.
    world.sharedDiscovery.Clear();
    const uint16_t ci = NewConvoy(human, 2, CForeignPlace::PointOf(kBeirut), 1, 2, 30000);
    Ship(sm().GetConvoy(ci)->lead).cargo[kTools] = 6000;
    const CEvent* e = Leave(ci);
    ASSERT_NE(e, nullptr);
    // Copied now, since the event is used up when the first of the two games runs on.
    const uint32_t due = e->dueTick;
    std::unique_ptr<CGameState> other = test::ReloadedGame(state);
    ASSERT_NE(other, nullptr);
    EXPECT_TRUE(other->world.sharedDiscovery.IsSeen(42)) << "a load rebuilds the guild's record from its members";
    EXPECT_TRUE(other->world.sharedDiscovery.IsVisited(42));
    // The loaded game is given this fixture's table of points, so that both voyages look up the
    // same places.
    other->expeditions = state.expeditions;
    for (CGameState* s : {&state, other.get()}) {
        s->world.tick = due;
        DispatchEvents(*s, due);
    }
    // Comparing whole save images catches a difference in anything that is saved, such as letters,
    // purses, stocks or random draws that went another way after the load.
    EXPECT_EQ(test::SavedGameImage(*other), test::SavedGameImage(state));
}

} // namespace
