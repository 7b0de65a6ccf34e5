// The shipyard's repair and upgrade pages: a damaged convoy and lone ships
// in the player's home town sent to the yard, the list of ships in the
// yard and a repair called off, and a ship's upgrade level chosen and
// ordered. Clicks are read back as the commands they queue.
#include "buildings/ShipyardKit.h"

#include "kit/ConvoyKit.h"
#include "kit/SmallGame.h"

#include <algorithm>
#include <initializer_list>

namespace velmora {
namespace {

class ShipyardRepairsTest : public ShipyardParchmentTest {
protected:
    // A ship of the player at the home quay with `percent` of its hull; a
    // hull of 10000 takes the yard's 20 men a day for each fifth missing.
    uint16_t Damaged(const char* name, int percent, uint8_t shipClass = 0) {
        const uint16_t s = test::AddFleetShip(State(), uint8_t(player), home, name, kShipIdle, shipClass);
        State().ships.GetShip(s)->maxHull = 10000;
        State().ships.GetShip(s)->hull = 100 * percent;
        return s;
    }
    // The ships as one convoy lying at the quay, the first leading it.
    uint16_t Convoy(std::initializer_list<uint16_t> members) {
        CShipManager& ships = State().ships;
        for (uint16_t i : members) {
            ships.UnlinkFromChain(ships.portList, i);
            ships.GetShip(i)->next = 0xFFFF;
        }
        return test::ConvoyOfShips(ships, members, kShipIdle);
    }
    // The player's other ships in town leave it, so that the lists hold
    // only what a test makes.
    void OnlyNewShips() {
        CGameState& state = State();
        for (uint16_t i = 0; i < state.ships.ShipCount(); ++i) {
            CShip* s = state.ships.GetShip(i);
            if (s && s->IsUsed() && s->owner == player && s->town == home) s->town = uint8_t(home == 0 ? 1 : 0);
        }
    }
    bool Listed(uint16_t ship) {
        const std::vector<uint16_t>& list = window().GetShipList();
        return std::find(list.begin(), list.end(), ship) != list.end();
    }
};

TEST_F(ShipyardRepairsTest, AConvoyShowsItsAverageHullAndGoesToTheYardWhole) {
    OnlyNewShips();
    const uint16_t lead = Damaged("Alba", 100), half = Damaged("Bruma", 50), wreck = Damaged("Ceniza", 0);
    State().ships.GetShip(half)->capacity = 40000;
    State().ships.GetShip(half)->crew = 12;
    const uint16_t convoy = Convoy({lead, half, wreck});
    const uint16_t lone = Damaged("Duna", 80);
    const uint16_t whole = Damaged("Estela", 100);
    ASSERT_NO_FATAL_FAILURE(OpenOn(CShipyardParchment::kRepairPage));

    // The convoy once, by its lead; the whole ship not at all.
    EXPECT_TRUE(Listed(lead));
    EXPECT_TRUE(Listed(lone));
    EXPECT_FALSE(Listed(half));
    EXPECT_FALSE(Listed(whole));
    EXPECT_EQ(window().GetShipList().size(), 2u);
    while (window().GetCurrentShip() != lead) {
        Click(window().GetNextButton());
        window().Update();
    }
    ASSERT_TRUE(window().IsConvoyShown());
    const CShipyardParchment::ShipData& d = window().GetShipData();
    EXPECT_EQ(d.hullPercent, 50);
    EXPECT_EQ(d.capacity, (20000 + 40000 + 20000) / 200);
    EXPECT_EQ(d.crew, (30 + 12 + 30) / 3);
    EXPECT_EQ(d.convoyShips, 3);
    const CShip& leadShip = *State().ships.GetShip(lead);
    EXPECT_EQ(d.repairCost, GetRepairCost(State(), *town, leadShip));
    EXPECT_EQ(d.days, GetRepairDays(State(), *town, leadShip, true));
    EXPECT_GT(d.days, 0);
    EXPECT_TRUE(window().GetPreviousButton().IsVisible());

    // "Reparar" sends the convoy and shows the lone ship at once.
    EXPECT_TRUE(window().GetActionButton().IsEnabled());
    std::vector<CGameCommand> sent = SentByAction();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(SameCommand(sent[0], kRepairConvoy, convoy, 0, 0, 0));
    EXPECT_EQ(window().GetCurrentShip(), lone);
    EXPECT_FALSE(window().IsConvoyShown());
    EXPECT_EQ(window().GetShipData().hullPercent, 80);

    // The convoy on its way, the lone ship is alone: no stepping, and a
    // lone ship's own command.
    State().ships.GetShip(lead)->state = kShipToYard;
    State().ships.GetConvoy(convoy)->state = kShipToYard;
    window().Update();
    EXPECT_EQ(window().GetShipList(), (std::vector<uint16_t>{lone}));
    EXPECT_FALSE(window().GetPreviousButton().IsVisible());
    EXPECT_FALSE(window().GetNextButton().IsVisible());
    sent = SentByAction();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(SameCommand(sent[0], kRepairShip, lone, 0, 0, 0));

    // Nothing left to mend: the page's empty text, no buttons.
    State().ships.GetShip(lone)->hull = 10000;
    window().Update();
    EXPECT_TRUE(window().GetShipList().empty());
    EXPECT_FALSE(window().GetActionButton().IsVisible());
    EXPECT_EQ(window().GetCurrentShip(), -1);
}

TEST_F(ShipyardRepairsTest, ARepairThePlayerCannotPayIsNeverSent) {
    OnlyNewShips();
    const uint16_t ship = Damaged("Duna", 10);
    ASSERT_NO_FATAL_FAILURE(OpenOn(CShipyardParchment::kRepairPage));
    const int32_t cost = window().GetShipData().repairCost;
    ASSERT_GT(cost, 0);
    for (int32_t cash : {cost, cost - 1}) {
        me->cash = cash;
        window().Update();
        const bool canPay = cash >= cost;
        EXPECT_EQ(window().GetActionButton().IsEnabled(), canPay) << cash;
        EXPECT_EQ(window().RepairCostColour(), canPay ? 0xFF000000u : CShipyardParchment::kShortColour) << cash;
    }
    EXPECT_TRUE(SentByAction().empty());
    EXPECT_EQ(window().GetCurrentShip(), ship);
}

TEST_F(ShipyardRepairsTest, TheRepairListRunsByEndDateAndCallsARepairOff) {
    OnlyNewShips();
    CGameState& state = State();
    // Each ship lacks a different share of its hull; one lies elsewhere
    // and one only waits at the quay.
    std::vector<uint16_t> inYard;
    for (int percent : {40, 90, 10, 70}) {
        const uint16_t s = Damaged("Casco", percent);
        state.ships.GetShip(s)->state = kShipInRepair;
        inYard.push_back(s);
    }
    const uint16_t elsewhere = Damaged("Lejos", 20);
    state.ships.GetShip(elsewhere)->state = kShipInRepair;
    state.ships.GetShip(elsewhere)->town = uint8_t(home == 0 ? 1 : 0);
    Damaged("Quieto", 20);
    ASSERT_NO_FATAL_FAILURE(OpenOn(CShipyardParchment::kRepairListPage));

    const std::vector<uint16_t>& rows = window().GetRows();
    ASSERT_EQ(rows.size(), inYard.size());
    auto days = [&](uint16_t s) { return GetRepairDays(state, *town, *state.ships.GetShip(s), false); };
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_LE(days(rows[i - 1]), days(rows[i]));
    EXPECT_LT(days(rows.front()), days(rows.back()));
    // The date each ship comes out, its name and its class.
    for (uint16_t s : rows) {
        const CShipyardParchment::ContractRow row = window().DescribeRepair(s);
        EXPECT_EQ(row.day + row.month + row.year, ShortDateText(state.world.tick + 256u * uint32_t(days(s))));
        EXPECT_EQ(row.owner, "Casco");
        EXPECT_EQ(row.shipClass, "goleta");
    }

    // Nothing chosen, nothing to stop; a chosen row stops its ship.
    EXPECT_FALSE(window().GetActionButton().IsEnabled());
    PressRow(2);
    ASSERT_EQ(window().GetSelectedShip(), rows[2]);
    const uint16_t stopped = rows[2];
    window().Update();
    EXPECT_TRUE(window().GetActionButton().IsEnabled());
    const std::vector<CGameCommand> sent = SentByAction();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(SameCommand(sent[0], kSailShip, stopped, home, 0, 0));
    EXPECT_EQ(window().GetSelectedShip(), -1);
    EXPECT_FALSE(window().GetActionButton().IsEnabled());

    // Its repair stopped, it leaves the list at the next frame.
    state.ships.GetShip(stopped)->state = kShipIdle;
    window().Update();
    EXPECT_EQ(window().GetRows().size(), inYard.size() - 1);
}

TEST_F(ShipyardRepairsTest, EighteenShipsInTheYardFitAndTheNineteenthBringsTheScrollBar) {
    OnlyNewShips();
    for (int i = 0; i < 18; ++i) State().ships.GetShip(Damaged("Casco", 5 * i))->state = kShipInRepair;
    ASSERT_NO_FATAL_FAILURE(OpenOn(CShipyardParchment::kRepairListPage));
    ASSERT_EQ(window().GetRows().size(), 18u);
    EXPECT_FALSE(window().GetScrollList().IsBarShown());
    State().ships.GetShip(Damaged("Casco", 50))->state = kShipInRepair;
    window().Update();
    ASSERT_EQ(window().GetRows().size(), 19u);
    EXPECT_TRUE(window().GetScrollList().IsBarShown());
    // Without ships in the yard the page has nothing to stop.
    for (uint16_t s : std::vector<uint16_t>(window().GetRows())) State().ships.GetShip(s)->state = kShipIdle;
    window().Update();
    EXPECT_TRUE(window().GetRows().empty());
    EXPECT_FALSE(window().GetActionButton().IsVisible());
}

TEST_F(ShipyardRepairsTest, TheUpgradeLevelWrapsBetweenTheShipsOwnAndTheTop) {
    OnlyNewShips();
    const uint16_t ship = Damaged("Alba", 100);
    State().ships.GetShip(ship)->level = 1;
    ASSERT_NO_FATAL_FAILURE(OpenOn(CShipyardParchment::kUpgradePage));
    ASSERT_EQ(window().GetCurrentShip(), ship);
    ASSERT_TRUE(window().AreUpgradeShipsShown());
    EXPECT_FALSE(window().GetPreviousButton().IsVisible());

    // At its own level there is nothing to order.
    EXPECT_EQ(window().GetUpgradeLevel(), 1);
    const CShipyardParchment::ShipData& d = window().GetShipData();
    EXPECT_EQ(d.hullPercent, 100);
    EXPECT_EQ(d.total, 0);
    EXPECT_EQ(d.days, 0);
    EXPECT_EQ(d.wages, 0);
    EXPECT_EQ(d.required, (std::array<int32_t, kShipyardMaterials>{}));
    EXPECT_FALSE(window().GetActionButton().IsEnabled());
    EXPECT_EQ(window().TotalColour(), 0xFF000000u);

    // Minus from the ship's own level goes to the top; plus from the top
    // back to its own.
    Click(window().GetMinusButton());
    window().Update();
    EXPECT_EQ(window().GetUpgradeLevel(), 2);
    EXPECT_EQ(d.hullPercent, 115);
    // One step of a schooner: two loads of timber, a barrel of pitch and
    // one of tools.
    EXPECT_EQ(d.required[0], 2);
    EXPECT_EQ(d.required[4], 1);
    EXPECT_EQ(d.required[2], 1);
    EXPECT_EQ(d.total, window().GetQuote().price);
    EXPECT_EQ(d.days, window().GetQuote().days);
    int32_t bought = 0;
    for (int32_t c : d.buyCost) bought += c;
    EXPECT_EQ(d.wages, d.total - bought);
    EXPECT_TRUE(window().GetActionButton().IsEnabled());
    Click(window().GetPlusButton());
    window().Update();
    EXPECT_EQ(window().GetUpgradeLevel(), 1);
    EXPECT_FALSE(window().GetActionButton().IsEnabled());

    // Too poor for the top: the total turns red and nothing goes out.
    Click(window().GetPlusButton());
    window().Update();
    ASSERT_EQ(window().GetUpgradeLevel(), 2);
    me->cash = window().GetShipData().total - 1;
    window().Update();
    EXPECT_FALSE(window().GetActionButton().IsEnabled());
    EXPECT_EQ(window().TotalColour(), CShipyardParchment::kShortColour);
    EXPECT_TRUE(SentByAction().empty());

    // Ordered, the only ship leaves the page with its controls.
    me->cash = 1'000'000;
    window().Update();
    const std::vector<CGameCommand> sent = SentByAction();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(SameCommand(sent[0], kUpgradeShip, ship, 2, 0, 0));
    EXPECT_FALSE(window().AreUpgradeShipsShown());
    for (CKestrelButton* b : {&window().GetActionButton(), &window().GetMinusButton(), &window().GetPlusButton(),
                              &window().GetPreviousButton(), &window().GetNextButton()})
        EXPECT_FALSE(b->IsVisible());
    // The frames before the command has gone round keep it so.
    window().Update();
    EXPECT_FALSE(window().AreUpgradeShipsShown());
    EXPECT_FALSE(window().GetActionButton().IsVisible());
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ShipyardRepairsTest, AnUpgradeOrderedForOneShipShowsTheNextAtItsOwnLevel) {
    OnlyNewShips();
    const uint16_t a = Damaged("Alba", 100), b = Damaged("Bruma", 100, 1);
    State().ships.GetShip(b)->level = 1;
    // Ships in a convoy or at the top level are not offered.
    const uint16_t top = Damaged("Cima", 100);
    State().ships.GetShip(top)->level = 2;
    ASSERT_NO_FATAL_FAILURE(OpenOn(CShipyardParchment::kUpgradePage));
    ASSERT_EQ(window().GetShipList().size(), 2u);
    EXPECT_TRUE(window().GetNextButton().IsVisible());
    while (window().GetCurrentShip() != a) {
        Click(window().GetNextButton());
        window().Update();
    }
    EXPECT_EQ(window().GetUpgradeLevel(), 0);
    Click(window().GetPlusButton());
    window().Update();
    ASSERT_EQ(window().GetUpgradeLevel(), 1);
    const std::vector<CGameCommand> sent = SentByAction();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(SameCommand(sent[0], kUpgradeShip, a, 1, 0, 0));
    // The caravel at level 1 starts at its own level, nothing to order.
    EXPECT_EQ(window().GetCurrentShip(), b);
    EXPECT_EQ(window().GetUpgradeLevel(), 1);
    EXPECT_FALSE(window().GetActionButton().IsEnabled());
    window().Update();
    EXPECT_EQ(window().GetShipList(), (std::vector<uint16_t>{b}));
    EXPECT_FALSE(window().GetNextButton().IsVisible());
}

} // namespace
} // namespace velmora
