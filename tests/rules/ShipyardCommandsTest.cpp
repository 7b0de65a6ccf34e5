// The shipyard's commands as the player's screens send them: repairs of a
// ship and of a convoy, an upgrade, a new ship ordered, renamed in pieces and
// cancelled, and a wreck taken off the fleet list.

#include <gtest/gtest.h>

#include "YardWorld.h"
#include "kit/TempDir.h"
#include "rules/GameCommand.h"
#include "rules/Shipyard.h"
#include "rules/ShipyardCommands.h"
#include "sim/GameState.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"

#include <cstring>
#include <string>

using namespace velmora;

namespace {

using Cmd = CGameCommand;

constexpr uint32_t kStart = test::kYardWorldStart;
constexpr uint16_t kHuman = 0;
constexpr uint16_t kComputer = 1;
constexpr int32_t kClient = 1; // the human plays on client slot 1

// Two towns; a human merchant (0) on slot 1 and a computer merchant (1),
// both of town 0, which has a shipyard with materials in its market.
class ShipyardCommands : public ::testing::Test {
protected:
    void SetUp() override {
        test::MakeYardWorld(state, dir);
        state.ships.UseNameLists(state.names);
        state.slotMerchant.fill(kNoSlotMerchant);
        state.slotMerchant[kClient] = kHuman;
        town = state.world.GetTown(0);
        town->buildingFlags |= TownBuildings::kShipOnSlipway | TownBuildings::kShipyardWorking;
        town->shipyardRate = 12.7f;
        for (int g : kShipyardMaterialGoods) town->stock[g] = 100 * GoodTradeUnit(g);
    }

    // A sound ship of `owner` lying idle in town 0.
    uint16_t Ship(uint16_t owner, int shipClass) {
        uint16_t i = 0xFFFF;
        CShip* s = state.ships.AllocShip(state.world, state.townTable, &i, 0, ShipKind::InPort);
        InitNewShip(*town, *s, shipClass);
        s->hull = s->maxHull;
        s->crew = 20;
        s->owner = static_cast<uint8_t>(owner);
        CMerchant& m = Merchant(owner);
        s->nextOfOwner = m.firstShip;
        m.firstShip = i;
        return i;
    }
    CShip& At(uint16_t i) { return *state.ships.GetShip(i); }
    CMerchant& Merchant(uint16_t m) { return *state.world.GetMerchant(m); }
    void Run(Cmd cmd, int32_t sender = kClient) {
        cmd.sender = sender;
        ExecuteCommand(state, cmd);
    }
    // A name piece of up to twelve characters for ship `ship`.
    Cmd NamePiece(int32_t id, const std::string& piece, uint16_t ship) {
        const cmd::ShipNamePiece named{piece, ship};
        return id == kNameShipFirst ? ToCommand(cmd::NameShipFirst{named}) : ToCommand(cmd::NameShipMore{named});
    }
    std::string NameOf(uint16_t i) { return std::string(At(i).name, strnlen(At(i).name, sizeof At(i).name)); }

    test::TempDir dir{true};
    CGameState state;
    CTown* town = nullptr;
};

} // namespace

TEST_F(ShipyardCommands, ANameInPiecesEndsAtThirtyCharacters) {
    const uint16_t i = Ship(kHuman, 0);
    const std::string name = "Santa Maria de la Concepcion y todos los";
    ASSERT_EQ(name.size(), 40u);
    Run(NamePiece(kNameShipFirst, name.substr(0, 12), i));
    for (size_t at = 12; at < name.size(); at += 12) Run(NamePiece(kNameShipMore, name.substr(at, 12), i));
    EXPECT_EQ(NameOf(i), name.substr(0, 30));
    EXPECT_EQ(state.names.GetShipName(At(i).nameIndex).substr(0, 30), name.substr(0, 30));

    // A name already in the lists is found, not added again.
    const uint16_t j = Ship(kHuman, 0);
    Run(NamePiece(kNameShipFirst, "La Gaviota", j));
    EXPECT_EQ(NameOf(j), "La Gaviota");
    EXPECT_EQ(state.names.GetShipName(At(j).nameIndex), "La Gaviota");
    // Extending it makes a name of its own: the listed one stays as it was.
    Run(NamePiece(kNameShipMore, " II", j));
    EXPECT_EQ(NameOf(j), "La Gaviota II");
    EXPECT_EQ(state.names.GetShipName(At(j).nameIndex), "La Gaviota II");
    EXPECT_EQ(state.names.GetShipName(1), "La Gaviota");
}

TEST_F(ShipyardCommands, RepairsOfAShipAndOfAConvoy) {
    // An undamaged ship of a human: refused with the price 0, and idle.
    const uint16_t whole = Ship(kHuman, 0);
    At(whole).state = kShipWaiting;
    Merchant(kHuman).cash = 100000;
    Run(ToCommand(cmd::RepairShip{whole}));
    EXPECT_EQ(At(whole).state, kShipIdle);
    EXPECT_EQ(Merchant(kHuman).cash, 100000);
    const CLetter* refused = state.letters.GetLetter(Merchant(kHuman).letterHead);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(refused->type, 2);
    EXPECT_EQ(refused->U32At(12), 0u);

    // A damaged one goes to the yard; one at sea is not repaired.
    At(whole).hull -= 5000;
    At(whole).state = kShipAtSea;
    Run(ToCommand(cmd::RepairShip{whole}));
    EXPECT_EQ(At(whole).state, kShipAtSea);
    At(whole).state = kShipIdle;
    Run(ToCommand(cmd::RepairShip{whole}));
    EXPECT_EQ(At(whole).state, kShipToYard);
    EXPECT_LT(Merchant(kHuman).cash, 100000);

    // A computer merchant's convoy is charged beyond his cash.
    const uint16_t lead = Ship(kComputer, 1);
    At(lead).captain = state.ships.AllocCaptain(state.world, false);
    At(lead).strength = 100;
    const uint16_t ci = state.ships.FormConvoy(state.world, lead, true, 0, 0);
    ASSERT_NE(ci, 0xFFFF);
    At(lead).hull /= 2;
    Merchant(kComputer).cash = 10;
    const int32_t price = ShipRepairCost(*town, At(lead));
    state.ships.GetConvoy(ci)->state = kShipIdle;
    Run(ToCommand(cmd::RepairConvoy{ci}), kHostSlot);
    EXPECT_EQ(state.ships.GetConvoy(ci)->state, kShipToYard);
    EXPECT_EQ(Merchant(kComputer).cash, 10 - price);
    EXPECT_EQ(Merchant(kComputer).accounts[kAccShipRepairs], price);
}

TEST_F(ShipyardCommands, AnUpgradeOfTwoLevelsFromLevelOneStopsAtTwo) {
    CKontor* office = state.world.FindKontor(kHuman, 0, true);
    for (int g : kShipyardMaterialGoods) office->stock[g] = 50 * GoodTradeUnit(g);
    Merchant(kHuman).cash = 1000000;
    const uint16_t i = Ship(kHuman, 3);
    CShip& s = At(i);
    s.level = 1;
    const int32_t hull = s.maxHull, capacity = s.capacity;
    CShipyardQuote q;
    ASSERT_TRUE(GetShipUpgradeCost(state, *town, q, i, 2));

    Run(ToCommand(cmd::UpgradeShip{i, 2}));
    EXPECT_EQ(s.level, 2);
    EXPECT_EQ(s.maxHull, hull + 28000);
    EXPECT_EQ(s.capacity, capacity - 20000);
    EXPECT_EQ(s.state, kShipUpgrading);
    EXPECT_EQ(town->shipyardRepairHead, i);
    EXPECT_EQ(Merchant(kHuman).cash, 1000000 - q.price);
    // One level of a class-3 ship: five loads of timber from the office.
    EXPECT_EQ(office->stock[11], 45 * 2000);
    EXPECT_EQ(town->stock[11], 100 * 2000);

    // At level 2 there is nothing more to do.
    s.state = kShipIdle;
    const int32_t cash = Merchant(kHuman).cash;
    Run(ToCommand(cmd::UpgradeShip{i, 1}));
    EXPECT_EQ(s.state, kShipIdle);
    EXPECT_EQ(Merchant(kHuman).cash, cash);
}

// An ordered ship is built by the quay's daily work, launched into the
// harbour and named by the two naming commands.
TEST_F(ShipyardCommands, AnOrderedShipIsBuiltLaunchedAndNamed) {
    Merchant(kHuman).cash = 10000000;
    Run(ToCommand(cmd::OrderShip{0, kHuman, 0, 0}));
    const uint16_t ordered = town->shipyardOrderHead;
    ASSERT_NE(ordered, 0xFFFF);
    int days = 0;
    while (At(ordered).state == kShipBuilding && days < 1000) {
        ShipyardWork(state, *town, 300);
        ++days;
    }
    EXPECT_GT(days, 1);
    // Launched, it moves off the slipway into the harbour.
    EXPECT_EQ(At(ordered).state, kShipLeavingYard);
    EXPECT_EQ(At(ordered).town, 0);
    EXPECT_EQ(At(ordered).hull, At(ordered).maxHull);
    EXPECT_EQ(town->shipyardOrderHead, 0xFFFF);

    Run(NamePiece(kNameShipFirst, "Santa Maria ", ordered));
    Run(NamePiece(kNameShipMore, "de Lubeca", ordered));
    EXPECT_EQ(NameOf(ordered), "Santa Maria de Lubeca");
}

TEST_F(ShipyardCommands, OrderedRenamedCancelledAndAWreckRemoved) {
    CMerchant& m = Merchant(kHuman);
    m.cash = 5;
    // Without money a player's order is refused, free or not: only the host
    // may waive the price.
    Run(ToCommand(cmd::OrderShip{0, kHuman, 0, 1}));
    EXPECT_EQ(town->shipyardOrderHead, 0xFFFF);
    Run(ToCommand(cmd::OrderShip{0, kHuman, 0, 1}), kHostSlot);
    const uint16_t ordered = town->shipyardOrderHead;
    ASSERT_NE(ordered, 0xFFFF);
    EXPECT_EQ(At(ordered).owner, kHuman);
    EXPECT_EQ(At(ordered).state, kShipBuilding);

    Run(NamePiece(kNameShipFirst, "Adler", ordered));
    EXPECT_EQ(NameOf(ordered), "Adler");

    // The computer merchant cannot cancel the human's order; the human can.
    Run(ToCommand(cmd::CancelShipOrder{kComputer, 0, ordered}), kHostSlot);
    EXPECT_TRUE(At(ordered).IsUsed());
    Run(ToCommand(cmd::CancelShipOrder{kHuman, 0, ordered}));
    EXPECT_FALSE(At(ordered).IsUsed());
    EXPECT_EQ(town->shipyardOrderHead, 0xFFFF);

    // Only a wreck leaves the fleet list.
    const uint16_t ship = Ship(kHuman, 0);
    Run(ToCommand(cmd::RemoveShip{ship, kHuman}));
    EXPECT_TRUE(At(ship).IsUsed());
    state.ships.RemoveFromPortList(ship);
    At(ship).state = kShipLost;
    Run(ToCommand(cmd::RemoveShip{ship, kHuman}));
    EXPECT_FALSE(At(ship).IsUsed());
}
