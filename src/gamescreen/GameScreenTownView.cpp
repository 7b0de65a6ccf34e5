/*
 * Links the town view to the windows around it. ConnectTownView gives the view a listener without
 * state of its own, which passes each request on to the game screen, the ship menu, the chart or
 * the office menu. These are looked up anew for each call, and where one is missing the request is
 * dropped or answered with an empty result. Clicks on the harbour master take a second path,
 * through an opener that builds a request for the ship list.
 */
#include "gamescreen/GameScreenTownView.h"

#include "2DLib/ScreenList.h"
#include "buildings/OfficeMenu.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/NavMap.h"
#include "session/GameSession.h"
#include "sidemenus/ShipList.h"
#include "sidemenus/SideMenuShip.h"
#include "sim/GameState.h"
#include "townview/LightningView.h"
#include "ui/Session.h"
#include "ui/WindowRegistry.h"

#include <algorithm>
#include <utility>

namespace velmora {

namespace {

// The windows the view reaches are looked up at each call: the view is made
// before the ship menu, and a window not made answers nothing.
class GameScreenTownView final : public ITownViewListener {
public:
    void TownShown(uint16_t town) override {
        if (CGameScreen* screen = GetGameScreen()) screen->SetTownView(town);
    }
    void PlaceShown(uint16_t place) override {
        if (CGameScreen* screen = GetGameScreen()) screen->SetNonTownView(place);
    }
    void ChartStaysInFront() override {
        if (CGameScreen* screen = GetGameScreen()) screen->SetSeaChartView();
    }
    // The test of top comes first, so that no top screen and no game screen do not count as a
    // match.
    bool IsGameScreenOnTop() const override {
        const CScreen* top = g_ScreenList.GetTopScreen();
        return top && top == static_cast<const CScreen*>(GetGameScreen());
    }
    // The top bar reports its rectangles relative to the game screen; adding the screen's origin
    // turns them into positions on the display.
    std::vector<Rect> TextsOverView() const override {
        std::vector<Rect> texts;
        const CGameScreen* screen = GetGameScreen();
        if (!screen) return texts;
        Point3 origin{};
        screen->GetPos3(origin);
        for (const Rect& r : screen->TopBarTextRects())
            texts.push_back(Rect{r.left + origin.x, r.top + origin.y, r.right + origin.x, r.bottom + origin.y});
        return texts;
    }
    void StartMusic(uint8_t kind, bool stopEffects, bool force) override {
        if (CGameScreen* screen = GetGameScreen()) screen->StartMusic(kind, stopEffects, force);
    }
    void PlayTownMusic(uint8_t town) override {
        if (CGameScreen* screen = GetGameScreen()) screen->PlayTownMusic(town);
    }

    bool HasShipMenu() const override { return ShipMenu() != nullptr; }
    std::span<const uint16_t> GetSelectedShips() const override {
        // Only takes what the ship menu reports beside the list; nothing here reads it.
        uint8_t flags = 0;
        const CSideMenu_Ship* menu = ShipMenu();
        return menu ? menu->GetSelectedShips(&flags, false) : std::span<const uint16_t>{};
    }
    void ShowSelection(ShipSelection selection) override {
        if (CSideMenu_Ship* menu = ShipMenu()) menu->ShowSelection(std::move(selection));
    }
    uint8_t CanSelectShip(uint16_t ship) const override {
        const CSideMenu_Ship* menu = ShipMenu();
        return menu ? menu->CanSelectShip(ship) : 0;
    }
    void OpenShipTrade() override {
        if (CSideMenu_Ship* menu = ShipMenu()) menu->OpenTrade();
    }

    // Takes a point on the whole chart and turns it into the place where it now appears. With a
    // scroll of 200, 100 and the chart's top at 30, the point 500, 400 is ordered at 300, 330.
    void SailSelectedShipsTo(int32_t x, int32_t y) override {
        // The chart's own order for a click at the point's place on its screen.
        if (CNavMap* chart = FindWindow<CNavMap>())
            chart->OrderAtScreenPoint(x - chart->GetScrollX(), y - chart->GetScrollY() + chart->GetY());
    }

    // Runs `move` in either case, with or without an office menu; only the reopening depends on
    // the menu and on PrepareOpen.
    void KeepOfficeMenuOpenAround(const std::function<void()>& move) override {
        COfficeMenu* menu = FindWindow<COfficeMenu>();
        // Read before the menus are toggled. It stays -1 when no page button is checked, and that
        // value is passed on as it is.
        int page = -1;
        for (int i = 0; menu && i < std::min(menu->GetButtonCount(), int(COfficeMenu::kPageButtons)); ++i)
            if (menu->GetButton(i).IsChecked()) page = i;
        CMenuBase::Toggle(nullptr, nullptr);
        move();
        if (!menu || !menu->PrepareOpen()) return;
        menu->ToggleSelf(nullptr);
        // No page is taken as chosen; the remembered one is shown anew once
        // the menu has unrolled again.
        menu->ClearPageButtons();
        menu->ChoosePageOnOpen(page);
    }

private:
    static CSideMenu_Ship* ShipMenu() { return FindWindow<CSideMenu_Ship>(); }
};

// One listener serves every connected view. Being static, it outlives the views that keep its
// pointer.
GameScreenTownView& TheGameScreenTownView() {
    static GameScreenTownView listener;
    return listener;
}

// The harbour master lists the player's ships lying in the town, and the
// other merchants' ships there after them.
void OpenHarbourMasterList(int32_t town) {
    CShipList* list = FindWindow<CShipList>();
    const CGameState& state = TheSession().State();
    // The negative test must come before the cast, which would turn -1 into a huge town number.
    if (!list || town < 0 || static_cast<uint32_t>(town) >= state.world.GetTownCount()) return;
    ShipListRequest request;
    request.kind = ShipListRequest::kHarbour;
    request.town = static_cast<uint8_t>(town);
    request.merchant = static_cast<uint16_t>(state.seat.localMerchant);
    request.includeOthers = true;
    list->Open(std::move(request));
}

} // namespace

// The opener holds a reference to the view, so it must not be called after the view is gone. The
// town is asked for at the click, so the list fits the town shown then and not the one at
// connection.
void ConnectTownView(CLightningView& view) {
    view.SetListener(&TheGameScreenTownView());
    view.SetWindowOpener(CLightningView::ClickWindow::HarbourMaster,
                         [&view](const CLightningView::BuildingClick&) { OpenHarbourMasterList(view.GetTown()); });
}

} // namespace velmora
