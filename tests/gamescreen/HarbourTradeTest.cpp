// The harbour's trade key on the game screen: the one own ship in port
// trades with the market; without it the player's office here does (the
// ship menu giving way to the office's trade); with neither the player is
// told what he lacks.
#include "gamescreen/DataSetGame.h"

#include "2DLib/RDXWnd.h"
#include "kit/SmallGame.h"
#include "parchments/DialogParchment.h"
#include "parchments/MenuBase.h"
#include "parchments/ParchmentBase.h"
#include "parchments/TradeParchment.h"
#include "sidemenus/SideMenuShip.h"
#include "sim/GameState.h"
#include "townview/LightningView.h"
#include "townview/ShipSelection.h"
#include "ui/WindowRegistry.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace velmora {
namespace {

const std::string kNoOfficeNotice =
    "\\f1_\n\nPara poder comerciar, en la ciudad debes tener al menos una oficina comercial, o bien un barco o un "
    "convoy seleccionados.";
const std::string kSeveralShipsNotice =
    "\\f1_\n\nPara poder comerciar, debes seleccionar un solo barco o un convoy en el puerto.";

class HarbourTradeTest : public test::DataSetGameFixture {
protected:
    void SetUp() override {
        DataSetGameFixture::SetUp();
        ASSERT_TRUE(InitAtScreenSize());
        view = FindWindow<CLightningView>();
        menu = FindWindow<CSideMenu_Ship>();
        trade = FindWindow<CTradeParchment>();
        notice = FindWindow<CDialogParchment>();
        ASSERT_TRUE(view && menu && trade && notice);
        local = uint8_t(State().seat.localMerchant);
        home = State().world.GetMerchant(local)->homeTown;
        ASSERT_NE(State().world.FindKontor(local, home), nullptr) << "the player keeps an office at home";
        for (uint32_t t = 0; t < State().world.GetTownCount() && bare < 0; ++t)
            if (!State().world.FindKontor(local, uint16_t(t))) bare = int(t);
        ASSERT_GE(bare, 0) << "a town without the player's office";
        // Both towns hold a market: a ship there trades, not only looks.
        for (int t : {int(home), bare}) State().world.GetTown(uint32_t(t))->buildingFlags |= TownBuildings::kMarketHall;
    }
    void TearDown() override {
        std::memset(g_KeyState, 0, sizeof g_KeyState);
        DataSetGameFixture::TearDown();
    }
    static CGameState& State() { return TheSession().MutableState(); }
    // The menu's frames until it stops sliding.
    void Settle() {
        for (int i = 0; i < 60; ++i) {
            ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
            const auto s = menu->GetSlideState();
            if (s != CMenuBase::kOpening && s != CMenuBase::kClosing) return;
        }
    }
    // The town shown, the ships selected in the ship menu, the windows of
    // the case before closed, then the trade key pressed for a frame.
    void PressTradeKey(int town, std::vector<uint16_t> ships) {
        if (trade->IsShown()) trade->Close();
        if (notice->IsShown()) notice->Close();
        for (int i = 0; i < 100 && CParchmentBase::IsAnyOpen(); ++i) ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        ASSERT_FALSE(CParchmentBase::IsAnyOpen());
        view->ShowTown(uint16_t(town), true, false, true, true);
        if (ships.empty())
            menu->ShowSelection(ShipSelection{});
        else
            menu->ShowSelection(ShipSelection{ships, ships.size() == 1 ? ShipSelection::kOneShip : ShipSelection::kList});
        Settle();
        g_KeyState['H'] = kKeyHeld;
        for (int i = 0; i < 10 && g_KeyState['H']; ++i) ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        EXPECT_EQ(g_KeyState['H'], 0) << "the view took the key";
    }

    CLightningView* view = nullptr;
    CSideMenu_Ship* menu = nullptr;
    CTradeParchment* trade = nullptr;
    CDialogParchment* notice = nullptr;
    uint8_t local = 0, home = 0;
    int bare = -1;
};

TEST_F(HarbourTradeTest, TheShipInPortTheOfficeOrANotice) {
    const uint16_t alone = test::AddFleetShip(State(), local, home, "Ana", kShipIdle);
    const uint16_t second = test::AddFleetShip(State(), local, home, "Berta", kShipIdle);
    const uint16_t away = test::AddFleetShip(State(), local, uint8_t(bare), "Clara", kShipIdle);
    const uint16_t awayToo = test::AddFleetShip(State(), local, uint8_t(bare), "Dora", kShipIdle);
    const uint16_t rival = test::AddFleetShip(State(), uint8_t(local + 1), home, "Eva", kShipIdle);
    constexpr int32_t kNone = -1;
    const struct Case {
        const char* what;
        int town;
        std::vector<uint16_t> ships;
        int32_t kind;  // the trade opened, or none
        int32_t index; // the ship or the merchant trading
        const std::string* text;
    } cases[] = {
        {"nothing selected, an office here", home, {}, CTradeParchment::kTownOffice, local, nullptr},
        {"nothing selected, no office", bare, {}, kNone, 0, &kNoOfficeNotice},
        {"his one ship in port", home, {alone}, CTradeParchment::kTownShip, alone, nullptr},
        {"his one ship, no office", bare, {away}, CTradeParchment::kTownShip, away, nullptr},
        {"a rival's ship, an office", home, {rival}, CTradeParchment::kTownOffice, local, nullptr},
        {"several ships, an office", home, {alone, second}, CTradeParchment::kTownOffice, local, nullptr},
        {"several ships, no office", bare, {away, awayToo}, kNone, 0, &kSeveralShipsNotice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PressTradeKey(c.town, c.ships);
        ASSERT_EQ(view->GetTown(), c.town);
        EXPECT_EQ(trade->IsShown(), c.kind != kNone);
        if (c.kind != kNone) {
            EXPECT_EQ(trade->GetKind(), c.kind);
            EXPECT_EQ(trade->GetIndex(), c.index);
            EXPECT_EQ(trade->GetTown(), c.town);
        }
        EXPECT_EQ(notice->IsShown(), c.text != nullptr);
        if (c.text) {
            EXPECT_EQ(notice->GetRequest().text, *c.text);
        }
        // The office's trade takes the place of the ship menu.
        if (c.kind == CTradeParchment::kTownOffice && !c.ships.empty()) {
            EXPECT_EQ(menu->GetSlideState(), CMenuBase::kClosed);
        }
    }
    Grab("harbour_trade_notice.png");
}

} // namespace
} // namespace velmora
