#pragma once
// What the house, workshop and warehouse menu tests share: the game screen
// on the generated data set with a small one-player game, the player's
// office in his home town, and buildings laid into the town's lists as the
// town's builders leave them. Commands the menus send are run through the
// command table from the player's slot, as a peer receives them.

#include "2DLib/FrameClock.h"
#include "buildings/HouseMenu.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "kit/CommandRun.h"
#include "parchments/DialogParchment.h"
#include "session/GameSession.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"
#include "world/BuildingKinds.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora::test {

class HouseMenuFixture : public DataSetGameFixture {
protected:
    void SetUp() override {
        DataSetGameFixture::SetUp();
        ASSERT_TRUE(screen.Init());
        ASSERT_NE(FindWindow<CHouseMenu>(), nullptr);
        ASSERT_NE(FindWindow<CWorkshopMenu>(), nullptr);
        ASSERT_NE(FindWindow<CWarehouseMenu>(), nullptr);
        ASSERT_NE(FindWindow<CDialogParchment>(), nullptr);
        player = static_cast<uint16_t>(State().seat.localMerchant);
        me = State().world.GetMerchant(player);
        ASSERT_NE(me, nullptr);
        home = me->homeTown;
        ASSERT_TRUE(FindWindow<CLightningView>() && FindWindow<CLightningView>()->ShowsTown(home));
        office = State().world.FindKontor(player, home, true);
        ASSERT_NE(office, nullptr);
        office->buildDays = 0;
        me->cash = 1'000'000;
        // The small game's towns have no ground plan: one to build on.
        if (Town().grid.rows == 0) Town().grid.Resize(64, 64);
        Sent();
    }
    void TearDown() override {
        if (auto* dialog = FindWindow<CDialogParchment>(); dialog && dialog->IsShown()) dialog->Close();
        CMenuBase::CloseImmediately();
        DataSetGameFixture::TearDown();
    }

    CGameState& State() { return TheSession().MutableState(); }
    CTown& Town() { return *State().world.GetTown(home); }

    // A building of `owner` (255 the town) at a free cell inside the walls,
    // finished or with `workLeft` units of work to go, in the list its
    // owner keeps it in.
    BuildingTile Lay(uint8_t owner, uint8_t kind, uint8_t workLeft = 0) {
        CTown& t = Town();
        const BuildingTile tile{kFirstRow, kFirstCol + 2 * laid++};
        const uint16_t item = t.AllocBuildingItem();
        EXPECT_NE(item, kNoBuilding);
        uint16_t* head = &t.publicHead;
        if (workLeft != 0) {
            head = &t.constructionHead;
        } else if (owner != kTownOwner) {
            CKontor* k = State().world.FindKontor(owner, home, true);
            head = kind >= kFirstHouseKind && kind <= kLastHouseKind ? &k->firstHouse : &k->firstBuilding;
        }
        CTownBuilding& b = t.buildings[item];
        b.row = static_cast<uint8_t>(tile.row);
        b.col = static_cast<uint8_t>(tile.col);
        b.owner = owner;
        b.kind = kind;
        b.workLeft = workLeft;
        b.variant = 0;
        b.next = *head;
        *head = item;
        t.grid.SetCell(tile.row, tile.col, 0x80);
        office->UpdateFromBuildings(State().world);
        return tile;
    }

    // One frame: the clock on; the menu rolling up before this one rolls
    // first.
    void Frame(CMenuBase& menu) {
        g_FrameClock.gameClock += 20;
        if (CMenuBase* shown = CMenuBase::GetCurrent(); shown && shown != &menu) shown->Update();
        menu.Update();
    }
    void Settle(CMenuBase& menu) {
        for (int i = 0; i < 200; ++i) {
            Frame(menu);
            const auto s = menu.GetSlideState();
            if (s != CMenuBase::kOpening && s != CMenuBase::kClosing) return;
        }
    }
    static void Click(CKestrelButton& b) {
        b.OnMouseEnter(0);
        b.HandleMouseEvent({}, kMouseLeftDown);
        b.HandleMouseEvent({}, kMouseLeftUp);
    }
    std::vector<CGameCommand> Sent() {
        CGameSession& s = TheSession();
        std::vector<CGameCommand> out(s.outgoing.Commands().begin(), s.outgoing.Commands().end());
        s.outgoing.Reset();
        return out;
    }
    void RunAll(const std::vector<CGameCommand>& sent) {
        for (const CGameCommand& c : sent) EXPECT_TRUE(RunCommandFrom(State(), c, TheSession().ownSlot)) << c.id;
    }
    static bool Same(const CGameCommand& c, int32_t id, int32_t a1, int32_t a2, int32_t a3, int32_t a4) {
        return c.id == id && c.a1 == a1 && c.a2 == a2 && c.a3 == a3 && c.a4 == a4;
    }
    // The menu's text lines joined, one per line.
    template <class Menu> static std::string Shown(const Menu& menu) {
        std::string all;
        for (const MenuLine& line : menu.ComposeStatus()) all += line.text + "\n";
        return all;
    }
    // The player answers the question shown with button `i` (0 "Sí").
    void Answer(int i) {
        ASSERT_TRUE(FindWindow<CDialogParchment>()->IsShown());
        FindWindow<CDialogParchment>()->CloseWithResult(CDialogParchment::kFirstAnswer + i);
    }

    static constexpr int kFirstRow = 3;
    static constexpr int kFirstCol = 4;
    int laid = 0;
    uint16_t player = 0;
    CMerchant* me = nullptr;
    uint8_t home = 0;
    CKontor* office = nullptr;
};

} // namespace velmora::test
