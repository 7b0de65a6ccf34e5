// The ship menu's orders on a small game: the crew tab's dismissals and the
// pirate flag, the deck tab's fire and speed orders in a battle, forming
// and joining convoys, which rival ships the player sees, picking ships
// from the list and the departure of a rival's public convoy.
#include "sidemenus/SideMenuShip.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScriptCache.h"
#include "ui/Session.h"
#include "battles/SeaBattle.h"
#include "battles/ShipActor.h"
#include "kit/GraphicsLibrary.h"
#include "kit/SmallGame.h"
#include "kit/TempDir.h"
#include "parchments/ParchmentKit.h"
#include "rules/BattleCommands.h"
#include "rules/ConvoyMoves.h"
#include "session/GameSession.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/NameLists.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Each test sets up a small game in the shared session, drives a ship menu by clicks or direct
// calls, and compares the orders left in the session's outgoing block with an expected list. Show
// puts a selection on the menu and waits for the slide, Click sends mouse events and runs a menu
// frame, and Taken reads and empties the block. The menu's orders are not carried out here, so the
// tests change ships, convoys and battles by hand and call Update before looking at the menu
// again. The session, the caches and the key state are global, so teardown has to reset them.
std::string ActionsScript() {
    return "[TEXLIST20000]\nCount = 1\nIDs = 20001\nFiles = ./scripts/sidemenu.ini\n"
           "[MENUBASE0]\nFiles = ./scripts/sidemenu.ini\nParchmentTexID = 20001\nBackgroundTexID = 20001\n"
           "ShadowTexID = 20001\nSeparatorTexID = 20001\nScrollMS = 100\n" +
           test::TexSection(20001, "menu.tga", {"0 0 40 50"}) +
           "[AnimButton1]\nFiles = ./scripts/sidemenu.ini\nTexCol = 0\n[TEXCOL0]\nCount = 1\nFileMask0 = row*.tga\n"
           "[SideMenuShip0]\nSize = 40 50 0\n";
}

// A command cut down to its id and four arguments, so that whole vectors compare with ==, which
// also checks the number and sequence of the orders.
struct SentOrder {
    int32_t id, a1, a2, a3, a4;
    bool operator==(const SentOrder&) const = default;
};
SentOrder Sent(const CGameCommand& c) { return {c.id, c.a1, c.a2, c.a3, c.a4}; }

class SideMenuShipActionsTest : public ::testing::Test {
protected:
    // The order counts: stale scripts and resources are cleared first, the images and the script
    // are written before anything loads them, and the shared menu resources are loaded before this
    // menu's own.
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(64, 64));
        g_ScriptCache.Clear();
        g_ResourceTable.Clear();
        test::WriteTga(dir.File("menu.tga"), 40, 50, 0xFFC8A070);
        test::WriteTga(dir.File("row0.tga"), 40, 8, 0xFF603010);
        dir.Write("scripts/sidemenu.ini", ActionsScript());
        test::MakeSmallGame(TheSession());
        ASSERT_TRUE(CMenuBase::LoadShared());
        CMenuBase::SetOrigin(10, 2, 40);
        g_FrameClock.gameClock = 1000;
        menu.Load(CMenuBase::kScript, 0);
        menu.InitButtonTexts();
        local = static_cast<uint8_t>(State().seat.localMerchant);
    }
    // Battles go first, since their actors were built on the game's ships, and the menu is reset
    // before the shared resources are freed. The control key is cleared so that a test which held
    // it cannot affect the next one.
    void TearDown() override {
        State().battles.Clear();
        menu.Reset();
        CMenuBase::FreeShared();
        test::EndSmallGame(TheSession());
        g_ResourceTable.Clear();
        g_ScriptCache.Clear();
        g_KeyState[kVkControl] = 0;
    }
    static CGameState& State() { return TheSession().MutableState(); }
    // The pointer is not checked, so the index must be one that AddShip returned.
    static CShip& Ship(uint16_t i) { return *State().ships.GetShip(i); }

    // Puts an idle ship in a town, town 0 unless told otherwise, so ships of different owners lie
    // side by side by default. The result is the index that Ship() and the orders use.
    uint16_t AddShip(uint8_t owner, const char* name, uint8_t town = 0) {
        return test::AddFleetShip(State(), owner, town, name, kShipIdle, 1);
    }
    // Runs at least one frame and stops as soon as the menu is neither opening nor closing. The
    // script asks for a ScrollMS of 100, while the loop allows 100 frames of 10, or 1000 on the
    // clock. If the slide is still running then, it returns without a failure, so the tests check
    // the page themselves.
    void Settle() {
        for (int i = 0; i < 100; ++i) {
            g_FrameClock.gameClock += 10;
            menu.Update();
            const auto s = menu.GetSlideState();
            if (s != CMenuBase::kOpening && s != CMenuBase::kClosing) return;
        }
    }
    void Show(std::vector<uint16_t> ships, uint8_t flags = 0) {
        menu.ShowSelection(ShipSelection{std::move(ships), flags});
        // One Settle can return at the rest between the old page closing and the new one opening;
        // the second carries on from there.
        Settle();
        Settle();
        // Whatever was sent while the menu opened is dropped, so the first Taken of a test holds
        // just the orders it caused.
        TheSession().outgoing.Reset();
    }
    // A click as the screen hands it to a button, then the menu's frame.
    void Click(CKestrelButton& button) {
        button.OnMouseEnter(0);
        button.HandleMouseEvent(Point3{}, kMouseLeftDown);
        button.HandleMouseEvent(Point3{}, kMouseLeftUp);
        button.OnMouseLeave(0);
        g_FrameClock.gameClock += 10;
        menu.Update();
    }
    // Copies the orders before the reset empties the block, so each call covers what was sent
    // since the previous one. Called without using the result, it simply discards them.
    static std::vector<SentOrder> Taken() {
        std::vector<SentOrder> out;
        for (const CGameCommand& c : TheSession().outgoing.Commands()) out.push_back(Sent(c));
        TheSession().outgoing.Reset();
        return out;
    }

    // Declared before the menu so that it outlives it: members are destroyed in reverse order.
    test::TempDir dir{true};
    CSideMenu_Ship menu;
    uint8_t local = 0;
};

TEST_F(SideMenuShipActionsTest, TheCrewTabDismissesAtTheQuayAndTurnsTheFlagAnywhere) {
    using M = CSideMenu_Ship;
    const uint16_t ship = AddShip(local, "Ana");
    Show({ship});
    Click(menu.GetPageButton(M::kCrewBtn));
    ASSERT_EQ(menu.GetTab(), M::kCrewTab);
    EXPECT_EQ(menu.GetSailorsBox().m_value, 0) << "the box starts empty";
    EXPECT_EQ(menu.GetSailorsBox().m_maximum, 30);
    // At the quay: "+" twice, then the dismissal of the two.
    Click(menu.GetCrewButton(M::kPlusBtn));
    Click(menu.GetCrewButton(M::kPlusBtn));
    EXPECT_EQ(menu.GetSailorsBox().m_value, 2);
    Click(menu.GetCrewButton(M::kDismissBtn));
    EXPECT_EQ(Taken(), (std::vector<SentOrder>{{kDismissSailors, ship, 2, 0, 0}}));
    EXPECT_EQ(menu.GetSailorsBox().m_value, 0) << "and empty again after a dismissal";
    Click(menu.GetCrewButton(M::kCaptainBtn));
    EXPECT_EQ(Taken(), (std::vector<SentOrder>{{kDismissCaptain, ship, 0, 0, 0}}));
    // In port the flag stays as it is.
    EXPECT_FALSE(menu.GetCrewButton(M::kPirateBtn).IsEnabled());

    // At sea with nobody in sight only the flag acts, and its caption names
    // the next change at once.
    Ship(ship).state = kShipAtSea;
    // With 3 in the box the dismissal has something to send, so an empty box cannot be the reason
    // that the button is locked.
    menu.GetSailorsBox().SetValue(3);
    menu.Update();
    for (int b : {M::kPlusBtn, M::kMinusBtn, M::kDismissBtn, M::kCaptainBtn}) {
        EXPECT_FALSE(menu.GetCrewButton(b).IsEnabled()) << b;
        // Clicking the locked button as well shows that it sends nothing, beyond merely reporting
        // itself disabled.
        Click(menu.GetCrewButton(b));
    }
    EXPECT_TRUE(Taken().empty());
    ASSERT_TRUE(menu.GetCrewButton(M::kPirateBtn).IsEnabled());
    EXPECT_EQ(menu.GetCrewButton(M::kPirateBtn).GetText(), "Pirata");
    Click(menu.GetCrewButton(M::kPirateBtn));
    EXPECT_EQ(Taken(), (std::vector<SentOrder>{{kSetPirateFlag, ship, 1, 0, 0}}));
    // The order has not been run and the ship's hostile is still 0, so the caption follows the
    // change just ordered, not the ship. The next line then sets by hand what the order would have
    // set.
    EXPECT_EQ(menu.GetCrewButton(M::kPirateBtn).GetText(), "Civil");
    Ship(ship).hostile = 1;
    Click(menu.GetCrewButton(M::kPirateBtn));
    EXPECT_EQ(Taken(), (std::vector<SentOrder>{{kSetPirateFlag, ship, 0, 0, 0}}));
    EXPECT_EQ(menu.GetCrewButton(M::kPirateBtn).GetText(), "Pirata");
    // Another ship in sight holds the flag.
    Ship(ship).contacts[1] = 3;
    menu.Update();
    EXPECT_FALSE(menu.GetCrewButton(M::kPirateBtn).IsEnabled());
}

TEST_F(SideMenuShipActionsTest, DeckOrdersNameTheBattleAndTheActorsBit) {
    using M = CSideMenu_Ship;
    const uint16_t ship = AddShip(local, "Ana");
    CSeaBattleList& battles = State().battles;
    battles.openSlots = 4;
    // A first battle is made and left empty so that the ship fights in slot 1; an order that left
    // out the battle's number would otherwise look the same as one for slot 0.
    battles.NewSeaBattle();
    const uint8_t slot = battles.NewSeaBattle();
    ASSERT_EQ(slot, 1);
    CSeaBattle& battle = *battles.Battle(slot);
    const uint16_t at = battle.AllocActorSlot();
    // The actor is told its own slot, so the slot has to be allocated first. The battle takes
    // ownership, and the reference below is good as long as the battle keeps the actor.
    battle.PlaceActor(at, std::make_unique<CShipActor>(State().ships, ship, &battle, at, 0));
    CShipActor& actor = *battle.Actor(at);
    battles.shownBattle = slot;
    Show({ship}, ShipSelection::kDeck);
    ASSERT_EQ(menu.GetTab(), M::kDeckTab);
    // The actor's id in the battle: its block of 64, and its bit in the
    // upper mask for ids with 0x20, else in the lower.
    struct Case {
        uint16_t id;
        uint8_t block;
        uint32_t upper, lower;
    } cases[] = {{5, 0, 0, 1u << 5}, {37, 0, 1u << 5, 0}, {70, 1, 0, 1u << 6}, {101, 1, 1u << 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // The id is written straight into the actor, which stays where the battle placed it; high
        // ids such as 101 then need no hundred other actors.
        actor.slot = c.id;
        actor.portReload = actor.starboardReload = 0;
        // Starting from 4 makes the order for cell 2 a real change in every round, since the round
        // before left the sails at 2.
        actor.motion.sails = 4;
        menu.Update();
        Taken();
        ASSERT_TRUE(menu.GetFireButton().IsEnabled());
        Click(menu.GetFireButton());
        // The command has five fields but four arguments, so the expected order goes through
        // ToCommand instead of spelling out the packing here.
        EXPECT_EQ(Taken(), (std::vector<SentOrder>{Sent(ToCommand(cmd::FireBroadsides{slot, 1, c.block, c.upper, c.lower}))}));
        menu.OrderSpeedCell(2);
        EXPECT_EQ(Taken(), (std::vector<SentOrder>{Sent(ToCommand(cmd::OrderSails{slot, 2, c.block, c.upper, c.lower}))}));
        EXPECT_EQ(menu.GetOrderedCell(), 2);
        // The cell already ordered is not ordered again.
        menu.OrderSpeedCell(2);
        EXPECT_TRUE(Taken().empty());
        // Once the sails are set, the order is done.
        actor.motion.sails = 2;
        menu.Update();
        EXPECT_EQ(menu.GetCurrentCell(), 2);
        EXPECT_EQ(menu.GetOrderedCell(), M::kNoCell);
    }
    // Both sides reloading, or no guns: no fire.
    actor.portReload = 150;
    actor.starboardReload = 75;
    menu.Update();
    EXPECT_FALSE(menu.GetFireButton().IsEnabled());
    // The offset is in proportion to the reload time left: 150 on the port side gives 12, and half
    // of that, 75 to starboard, gives 6.
    EXPECT_EQ(menu.GetReloadOffset(0), 12);
    EXPECT_EQ(menu.GetReloadOffset(1), 6);
    // Starboard is now loaded while port stays at 150. That leaves the strength of 0 as the reason
    // for no fire, and once it is back at 100 a single ready side is enough.
    actor.starboardReload = 0;
    Ship(ship).strength = 0;
    menu.Update();
    EXPECT_FALSE(menu.GetFireButton().IsEnabled());
    Ship(ship).strength = 100;
    menu.Update();
    EXPECT_TRUE(menu.GetFireButton().IsEnabled());
    // Out of the battle the strip shows the ship's own pace.
    battles.shownBattle = CSeaBattleList::kNoBattle;
    Ship(ship).speed = 0;
    menu.Update();
    EXPECT_FALSE(menu.GetFireButton().IsEnabled());
    EXPECT_EQ(menu.GetCurrentCell(), 0);
    menu.OrderSpeedCell(3);
    EXPECT_TRUE(Taken().empty());
}

TEST_F(SideMenuShipActionsTest, AFleetFormsUnderItsStrongestLeaderOrNotAtAll) {
    const uint16_t a = AddShip(local, "Ana"), b = AddShip(local, "Berta"), c = AddShip(local, "Cora");
    Ship(b).strength = 300;
    Ship(c).strength = 300; // equal strength: the first in the list leads
    // Cora is handed over first, yet Berta is expected to win the tie: the list that counts is the
    // menu's own, not the order of the selection. The joins below follow it too, Ana before Cora.
    Show({c, a, b});
    ASSERT_EQ(menu.GetPage(), CSideMenu_Ship::kFleetPage);
    menu.CreateConvoy(false, 255);
    // The convoy is created before anyone joins it, and the leader gets no join order of its own.
    // The 255 is the argument of CreateConvoy passed on.
    EXPECT_EQ(Taken(), (std::vector<SentOrder>{{kCreateConvoy, b, 1, 5, 255}, {kJoinConvoy, b, a, 0, 0},
                                          {kJoinConvoy, b, c, 0, 0}}));
    // Nobody able to lead: nothing is sent at all.
    for (uint16_t s : {a, b, c}) Ship(s).crew = 10;
    menu.CreateConvoy(false, 255);
    EXPECT_TRUE(Taken().empty());
    // One own ship leads itself; joining names the convoy's lead ship.
    for (uint16_t s : {a, b, c}) Ship(s).crew = 30;
    const uint16_t lead = AddShip(local, "Dora"), member = AddShip(local, "Eva");
    const uint16_t convoy = State().ships.FormConvoy(State().world, lead, true, 0, 0);
    ASSERT_TRUE(JoinConvoy(State(), lead, member));
    Show({a});
    menu.CreateConvoy(false, 255);
    EXPECT_EQ(Taken(), (std::vector<SentOrder>{{kCreateConvoy, a, 1, 5, 255}}));
    // Ana's order to create a convoy was read but never run, so she is still free to join this
    // one.
    menu.RequestJoinConvoy(convoy);
    EXPECT_EQ(Taken(), (std::vector<SentOrder>{{kJoinConvoy, lead, a, 0, 0}}));
}

TEST_F(SideMenuShipActionsTest, RivalShipsShowOnlyInSight) {
    const uint16_t mine = AddShip(local, "Ana");
    const uint16_t moored = AddShip(1, "Berta");           // beside the player's ship in town 0
    const uint16_t elsewhere = AddShip(1, "Cora", 2);      // alone in town 2
    const uint16_t far = AddShip(1, "Dora", 2);
    Ship(far).state = kShipAtSea;
    const uint16_t sighted = AddShip(1, "Eva", 2);
    Ship(sighted).state = kShipAtSea;
    // This contact alone separates Eva from Dora: both are rivals at sea, added in the same town.
    Ship(mine).contacts[0] = sighted;
    const uint16_t lead = AddShip(1, "Fina"), escorted = AddShip(local, "Gala");
    // A rival's public convoy escorting a ship of the player's.
    ASSERT_NE(State().ships.FormConvoy(State().world, lead, false, 3, 2), 0xFFFF);
    ASSERT_TRUE(JoinConvoy(State(), lead, escorted));
    const uint16_t pirate = AddShip(2, "Hera", 2);
    Ship(pirate).state = kShipPirate;
    struct Case {
        const char* what;
        uint16_t ship;
        bool seen;
    } cases[] = {
        {"his own ship", mine, true},
        {"a rival in the town where his ship lies", moored, true},
        {"a rival alone in another town", elsewhere, false},
        {"a rival at sea nobody sighted", far, false},
        {"a rival at sea his ship has sighted", sighted, true},
        {"a convoy escorting one of his ships", lead, true},
        {"a pirate not in his battle", pirate, false},
    };
    // EXPECT lets the loop go on after a failure, and the description says which case it was.
    for (const Case& c : cases) EXPECT_EQ(menu.IsShipInSight(c.ship), c.seen) << c.what;
    // The pirate fighting in the player's battle is seen.
    CSeaBattleList& battles = State().battles;
    battles.openSlots = 1;
    const uint8_t slot = battles.NewSeaBattle();
    CSeaBattle& battle = *battles.Battle(slot);
    const uint16_t at = battle.AllocActorSlot();
    battle.PlaceActor(at, std::make_unique<CShipActor>(State().ships, pirate, &battle, at, 0));
    battles.shownBattle = slot;
    // The test places no ship of the player's in this battle, so being in the battle shown is what
    // makes the pirate visible.
    EXPECT_TRUE(menu.IsShipInSight(pirate));
    // A rival's ship page hides its details once it leaves sight.
    battles.shownBattle = CSeaBattleList::kNoBattle;
    Show({sighted});
    ASSERT_EQ(menu.GetPage(), CSideMenu_Ship::kOtherShipPage);
    EXPECT_TRUE(menu.AreDetailsVisible());
    // 0xFFFF empties the contact entry. The selection stays the same, so the menu has to check the
    // sighting again in Update.
    Ship(mine).contacts[0] = 0xFFFF;
    menu.Update();
    EXPECT_FALSE(menu.AreDetailsVisible());
}

TEST_F(SideMenuShipActionsTest, AListClickPicksAShipAndCtrlDropsIt) {
    const uint16_t a = AddShip(local, "Ana"), b = AddShip(local, "Berta"), c = AddShip(local, "Cora");
    Show({a, b, c});
    // Both bits are set, as for a key that has just gone down. The click uses up the pressed bit
    // and leaves the held one.
    g_KeyState[kVkControl] = kKeyPressed | kKeyHeld;
    menu.OnListClick(1);
    EXPECT_EQ(g_KeyState[kVkControl], kKeyHeld) << "the press is taken";
    Settle();
    EXPECT_EQ(menu.GetPage(), CSideMenu_Ship::kFleetPage);
    const auto rest = menu.GetSelectedShips(nullptr, true);
    EXPECT_EQ(std::vector<uint16_t>(rest.begin(), rest.end()), (std::vector<uint16_t>{a, c}));
    g_KeyState[kVkControl] = 0;
    // The same row now means another ship: with Berta gone the list is Ana, Cora, so row 1 is
    // Cora.
    menu.OnListClick(1);
    Settle();
    Settle();
    EXPECT_EQ(menu.GetPage(), CSideMenu_Ship::kOwnShipPage);
    EXPECT_EQ(menu.GetSelectedShips(nullptr, false)[0], c);
    EXPECT_EQ(menu.GetSelectionFlags(), 0);
    // In the player's battle the ship opens on its deck.
    CSeaBattleList& battles = State().battles;
    battles.openSlots = 1;
    // An empty battle will do, because the choice of the deck depends on a battle being shown and
    // not on the ship taking part.
    battles.shownBattle = battles.NewSeaBattle();
    Show({a, b});
    menu.OnListClick(0);
    Settle();
    Settle();
    EXPECT_EQ(menu.GetSelectionFlags(), ShipSelection::kDeck);
    EXPECT_EQ(menu.GetTab(), CSideMenu_Ship::kDeckTab);
}

TEST_F(SideMenuShipActionsTest, ARivalsWaitingPublicConvoyTellsWhenItSails) {
    // Ana is here for her presence alone: she lies in town 0 beside the rival's ships, which keeps
    // them in sight.
    const uint16_t mine = AddShip(local, "Ana");
    const uint16_t lead = AddShip(1, "Fina"), member = AddShip(1, "Gala");
    CConvoy& convoy = *State().ships.GetConvoy(State().ships.FormConvoy(State().world, lead, false, 3, 2));
    ASSERT_TRUE(JoinConvoy(State(), lead, member));
    ASSERT_FALSE(convoy.flags & kConvoyOwnersOnly);
    // The timer counts down to departure in ticks, so the date expected below is the world's tick
    // plus three days.
    convoy.timer = 3 * kTicksPerDay;
    for (uint16_t s : {lead, member}) Ship(s).state = kShipWaiting;
    (void)mine;
    // Selecting an ordinary member with the convoy flag still opens the convoy's page; it need not
    // be the lead ship.
    Show({member}, ShipSelection::kConvoy);
    ASSERT_EQ(menu.GetPage(), CSideMenu_Ship::kOtherConvoyPage);
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    TicksToDate(State().world.tick + convoy.timer, &day, &month, &year);
    static const char* kMonths[] = {"ene.", "feb.", "mar.", "abr.", "may.", "jun.",
                                    "jul.", "ago.", "sep.", "oct.", "nov.", "dic."};
    // Months count from 1, hence the - 1: month 1 is "ene.". Town 2 is the last argument given to
    // FormConvoy above.
    const std::string expected = "Zarpa el " + std::to_string(day) + " de " + kMonths[month - 1] + " de " +
                                 std::to_string(year) + " hacia " + std::string(State().names.GetTownName(2)) + ".";
    EXPECT_EQ(menu.GetDepartureText(), expected);
    // Under way, it no longer waits.
    for (uint16_t s : {lead, member}) Ship(s).state = kShipIdle;
    menu.Update();
    EXPECT_EQ(menu.GetDepartureText(), "");
}

} // namespace
} // namespace velmora
