#include "gamescreen/GameScreen.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/SoundManager.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "battles/BattleList.h"
#include "battles/SeaBattle.h"
#include "ui/FrontEnd.h"
#include "ui/Session.h"
#include "buildings/GuildParchment.h"
#include "buildings/TownHallParchment.h"
#include "common/Cp1252.h"
#include "creatures/Kutsche.h"
#include "gamescreen/BattleBallFigures.h"
#include "gamescreen/BattleShipFigures.h"
#include "gamescreen/EventVideoWindow.h"
#include "gamescreen/GameWindows.h"
#include "gamescreen/NavMap.h"
#include "gamescreen/SeaMap.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/DialogParchment.h"
#include "parchments/ParchmentBase.h"
#include "rules/TownBuildings.h"
#include "session/GameSession.h"
#include "sidemenus/ShipList.h"
#include "sidemenus/SideMenuShip.h"
#include "sidemenus/SideMenuStatistik.h"
#include "sim/GameState.h"
#include "townview/HarbourTraffic.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"
#include "world/BuildingKinds.h"
#include "world/Kontor.h"
#include "world/Town.h"

#include <cstdio>

namespace velmora {

namespace {

CGameScreen* g_TheGameScreen = nullptr;

// A running battle of the game, as the screens read it.
const CSeaBattle* BattleOf(uint16_t battle) {
    return battle < CSeaBattleList::kMaxBattles ? TheSession().State().battles.Battle(static_cast<uint8_t>(battle))
                                                : nullptr;
}

// A site the town lays out shows as built 0 of this much.
constexpr int32_t kSiteWork = 100;
// The town view's object type of a gate's wall segment.
constexpr uint8_t kWallSegmentType = 47;

// Why a route the player switched on does not start.
constexpr std::string_view kRouteWithoutWork =
    "El barco no puede empezar la ruta comercial: no tiene nada que hacer en ninguna de sus paradas. "
    "Indique con \"Mercancías\" qué debe comprar o vender en cada ciudad; para vender en la primera parada, "
    "el barco ha de llevar la mercancía."_cp;

// The section of the screen script every key of the game screen is read
// from; a missing key reads 0.
struct ScreenSection {
    std::string file;
    std::string name;
    int Int(const char* key) const { return g_ScriptCache.GetInt(name, key, 0, file); }
};

// The game's missions and their scripts go with the game.
void FreeMissionLibrary() { TheSession().FreeMissionLibrary(); }

void MarkSeaOverview(int x, int y) {
    if (auto* seaMap = FindWindow<CSeaMap>()) seaMap->MarkPosition(x, y);
}

void LoadChatLine(CChatInputLine& line, const std::string& script) { line.Load(script, 0); }

} // namespace

// The game screen is the simulation's view of the screens from Init to
// EndGame.
class CGameScreen::View final : public IGameView {
public:
    explicit View(CGameScreen& screen) : m_screen(screen) {}

    void AddNews(std::string_view text) override { m_screen.AddNews(text); }
    void AddTickerLine(std::string_view text) override { m_screen.AddTickerLine(text); }
    void ShowNewsIcon() override { m_screen.ShowNewsIcon(); }
    void ShowTown(uint8_t town, int force, int startMusic, int townMode, int centre) override {
        if (auto* lightningView = FindWindow<CLightningView>()) lightningView->ShowTown(town, force != 0, startMusic != 0, townMode != 0, centre != 0);
    }
    bool GameScreenShown() const override { return true; }
    // A shown sea battle and its pending question hold letters back; the
    // screen shows no sea battle.
    // A shown battle, or a battle's message or question on the shared
    // parchment (not the short information about one), holds the letters'
    // announcements back.
    bool LettersHeldBack() const override {
        const CSeaBattleList& battles = TheSession().State().battles;
        return battles.shownBattle != CSeaBattleList::kNoBattle || (battles.parchmentBusy != 0 && !battles.infoOpen);
    }
    void PlayLetterBell() override {
        if (g_SoundManager) g_SoundManager->PlaySample(kLetterBellSample, false, false, -1, 64, false, false);
    }
    // The model's notices go to the session, which stops fast time, keeps
    // the several players' pending notices and brings the view to the place;
    // the session answers through the screen's news calls, never back here.
    using IGameView::InterruptForEvent;
    void InterruptForEvent(uint16_t merchant, int mode, int x, int y, int kind, uint16_t subject) override {
        TheSession().InterruptForEvent(merchant, static_cast<int8_t>(mode), static_cast<uint16_t>(x),
                                       static_cast<uint16_t>(y), static_cast<uint8_t>(kind), subject);
    }
    void RecordLastWon() override { TheSession().WriteLastWon(); }
    // Events open the event window, or wait in its queue.
    void ShowEventPicture(int type, int first, int second, std::string_view heading, std::string_view body) override {
        if (!FindWindow<CEventVideoWindow>()) return;
        // A news line only never opens the window, not even for a moment.
        if (CEventVideoWindow::OpensWindow(type)) FindWindow<CEventVideoWindow>()->Open(false);
        FindWindow<CEventVideoWindow>()->ShowEvent(type, static_cast<uint16_t>(first), static_cast<uint16_t>(second), heading, body);
    }
    bool ShowNextPendingNotification() override { return TheSession().ShowNextPendingNotification(); }
    // The sea chart's side of the game.
    void ResizeShipRoutes(uint16_t ships) override {
        if (auto* navMap = FindWindow<CNavMap>()) navMap->ResizeShipRoutes(ships);
    }
    void FreeShipRoute(uint16_t ship) override {
        if (auto* navMap = FindWindow<CNavMap>()) navMap->FreeShipRoute(ship);
    }
    void RedrawSeaChart() override {
        if (auto* navMap = FindWindow<CNavMap>()) navMap->RedrawWhole();
    }
    // The shown town's harbour traffic follows the ships; it writes nothing
    // back into the game.
    void ShipDeparts(uint16_t ship) override { HarbourTraffic().ShipDeparts(ship, true); }
    void ShipArrives(uint16_t ship) override { HarbourTraffic().ShipArrives(ship); }
    void RemoveHarbourShip(uint16_t ship) override { HarbourTraffic().RemoveShip(ship); }
    void PlaceAtBerth(uint16_t ship) override { HarbourTraffic().PlaceAtBerth(ship); }
    void HarbourTrafficTick() override {
        HarbourTraffic().Tick();
        // The carriages only read their wagons' progress.
        CKutsche::RefreshAll();
    }
    void RebuildHarbour(uint8_t town) override {
        if (HarbourTraffic().ShownPlace() != town) return;
        HarbourTraffic().SetTown(CHarbourTraffic::kNoPlace, true);
        HarbourTraffic().SetTown(town, false);
    }
    void KontorFounded(uint16_t kontor) override {
        const CGameState& state = TheSession().State();
        const CKontor* k = state.world.GetKontor(kontor);
        if (auto* chart = FindWindow<CNavMap>(); chart && k && k->owner == state.seat.localMerchant) chart->MarkOfficeTown(k->town);
        if (k && FindWindow<CLightningView>()) FindWindow<CLightningView>()->ShowFoundedKontor(state, *k);
    }
    // The town view, while it shows the town concerned, places, removes and
    // builds up the town's objects; what it answers is never read back.
    bool ShowsTown(uint8_t town) const override { return FindWindow<CLightningView>() && FindWindow<CLightningView>()->ShowsTown(town); }
    void PlaceTownObject(uint8_t town, uint8_t row, uint8_t col, uint8_t type, int32_t first, int32_t second) override {
        if (ShowsTown(town))
            FindWindow<CLightningView>()->PlaceObject(row, col, type, static_cast<uint32_t>(first), static_cast<uint8_t>(second));
    }
    void ShowConstruction(uint8_t town, uint8_t row, uint8_t col, int32_t done, int32_t total) override {
        if (ShowsTown(town)) FindWindow<CLightningView>()->SendToObjectAt(row, col, done, total, 0);
    }
    void RemoveTownObject(uint8_t town, uint8_t row, uint8_t col) override {
        if (ShowsTown(town)) FindWindow<CLightningView>()->RemoveObjectAt(row, col);
    }
    // The pieces of a wall ring the build menu or the town plans, each
    // drawn as its object would stand: a wall piece by its look, a gate by
    // its facing.
    void SetWallPreview(uint8_t town, std::span<const WallPreviewPiece> pieces) override {
        if (!ShowsTown(town)) return;
        CLightningView& view = *FindWindow<CLightningView>();
        std::vector<CLightningView::PreviewObject> objects;
        for (const WallPreviewPiece& p : pieces) {
            const int32_t col = p.row + view.GetGridOriginX(), row = p.col + view.GetGridOriginY();
            // A gate's segment shows its three pieces.
            if (BuildingKind(p.kind).viewType == kWallSegmentType) {
                view.FillWallSegmentPreview(col, row, 0, p.code, objects);
                continue;
            }
            const uint16_t object = view.FindObjectOfType(BuildingKind(p.kind).viewType, p.code, 1);
            if (object) objects.push_back({col, row, object});
        }
        view.SetPreviewObjects(std::move(objects));
    }
    // A burning building shows how much of the fire is left.
    void SendToObjectAt(uint8_t town, uint8_t row, uint8_t col, int32_t left, int32_t range, int32_t mode) override {
        if (ShowsTown(town)) FindWindow<CLightningView>()->SendToObjectAt(row, col, left, range, mode);
    }
    void AddWagonCarriage(uint8_t town, uint16_t event) override {
        if (ShowsTown(town)) FindWindow<CLightningView>()->AddWagonCarriage(event);
    }
    void ReleaseWagonCarriage(uint8_t town, uint16_t event) override {
        if (ShowsTown(town)) CKutsche::ReleaseForEvent(event);
    }
    void TownSitePlaced(uint8_t town, uint8_t row, uint8_t col, uint8_t type) override {
        if (!ShowsTown(town)) return;
        FindWindow<CLightningView>()->PlaceObject(row, col, type, 0, kTownOwner);
        FindWindow<CLightningView>()->SendToObjectAt(row, col, 0, kSiteWork, 0);
    }
    void TownBuildingChanged(uint8_t town, uint16_t item) override {
        if (!ShowsTown(town)) return;
        // Only the building that changed: placing the others anew would
        // start their work (a field's growth, a yard's hull) over each day.
        if (const CTown* t = TheSession().State().world.GetTown(town)) ShowTownBuilding(*t, item);
    }
    void OfficeConstructionProgress(uint16_t owner, uint8_t town, int daysDone) override {
        const CGameState& state = TheSession().State();
        if (owner != state.seat.localMerchant || !ShowsTown(town)) return;
        if (const CTown* t = state.world.GetTown(town))
            FindWindow<CLightningView>()->SendToObjectAt(t->grid.viewPoint.row, t->grid.viewPoint.col, daysDone, CKontor::kBuildDays,
                                            0);
    }
    // A loaded game: the chart drops the old game's drags and marks; the
    // marks come back for the local merchant, now or once he is taken up.
    void GameLoaded() override {
        if (!FindWindow<CNavMap>()) return;
        FindWindow<CNavMap>()->Reset();
        FindWindow<CNavMap>()->MarkLocalOffices(TheSession().State());
    }
    bool OverviewMapVisible() const override { return FindWindow<CSeaMap>() && FindWindow<CSeaMap>()->IsVisible(); }
    bool SeaChartVisible() const override { return FindWindow<CNavMap>() && FindWindow<CNavMap>()->IsVisible(); }
    void CenterChart(int x, int y) override {
        if (auto* navMap = FindWindow<CNavMap>()) navMap->CenterOn(x, y);
    }
    void ShowChartAt(int x, int y) override {
        m_screen.ShowSeaChartInsteadOfTown();
        if (auto* navMap = FindWindow<CNavMap>()) navMap->CenterOn(x, y);
    }
    void SetSeaChartView() override { m_screen.SetSeaChartView(); }
    // Turns at one computer: the next player's town, his ticker emptied, the
    // shared text parchment naming him.
    bool HasChartAndTownView() const override { return FindWindow<CNavMap>() && FindWindow<CLightningView>(); }
    void ShowTownForTurn(uint8_t town) override {
        if (auto* sideMenuStatistik = FindWindow<CSideMenu_Statistik>()) sideMenuStatistik->CloseIfActive();
        if (!FindWindow<CLightningView>()) return;
        if (!FindWindow<CLightningView>()->IsVisible()) m_screen.ShowTownInsteadOfSeaChart();
        FindWindow<CLightningView>()->ShowTown(town, false, false, true, true);
        FindWindow<CLightningView>()->RedrawAll(true);
    }
    void RemoveLastTickerLine() override { m_screen.RemoveLastTickerLine(); }
    bool TextParchmentVisible() const override { return FindWindow<CDialogParchment>() && FindWindow<CDialogParchment>()->IsShown(); }
    void CloseTextParchment() override {
        if (auto* dialog = FindWindow<CDialogParchment>(); dialog && dialog->IsShown()) dialog->Close();
    }
    bool ShowBattleInfo(std::string_view text, uint16_t width) override {
        if (!FindWindow<CDialogParchment>()) return false;
        CParchmentDesc info;
        info.text = std::string(text);
        info.aspect = kBattleInfoAspect;
        info.width = width;
        return FindWindow<CDialogParchment>()->Show(std::move(info));
    }
    void ShowBattleArea(uint32_t width, uint32_t height) override {
        if (!FindWindow<CLightningView>()) return;
        FindWindow<CLightningView>()->ShowSeaArea(&width, &height);
        if (!FindWindow<CLightningView>()->IsVisible()) m_screen.ShowTownInsteadOfSeaChart();
    }
    // An attack on a town or settlement is fought in its harbour, in the
    // town view, which replaces the chart.
    void ShowBattleHarbour(uint8_t place) override {
        if (!FindWindow<CLightningView>()) return;
        FindWindow<CLightningView>()->ShowBattleHarbour(place);
        if (!FindWindow<CLightningView>()->IsVisible()) m_screen.ShowTownInsteadOfSeaChart();
    }
    void AddBattleMarker(uint16_t battle, int32_t x, int32_t y) override {
        if (auto* navMap = FindWindow<CNavMap>()) navMap->AddBattleMarker(battle, x, y);
    }
    void RemoveBattleMarker(uint16_t battle) override {
        if (auto* navMap = FindWindow<CNavMap>()) navMap->RemoveBattleMarker(battle);
    }
    // A sea battle's question, and the reefs and rocks of its sea.
    bool ShowBattleQuestion(std::string_view text, std::string_view button) override {
        if (!FindWindow<CDialogParchment>()) return false;
        CParchmentDesc question;
        question.text = std::string(text);
        question.style = CDialogBG::kScroll;
        question.captions = {std::string(button)};
        question.aspect = kBattleQuestionAspect;
        question.canClose = false;
        return FindWindow<CDialogParchment>()->Show(std::move(question));
    }
    void ShowBattleMessage(std::string_view text) override {
        if (!FindWindow<CDialogParchment>()) return;
        CParchmentDesc message;
        message.text = std::string(text);
        message.style = CDialogBG::kScroll;
        message.aspect = kBattleQuestionAspect;
        FindWindow<CDialogParchment>()->Show(std::move(message));
    }
    int TextParchmentResult() const override { return FindWindow<CDialogParchment>() ? FindWindow<CDialogParchment>()->GetResult() : 0; }
    void AddBattleReef(int column, int row, uint16_t width, uint16_t height) override {
        if (auto* lightningView = FindWindow<CLightningView>()) lightningView->AddReefAt(uint32_t(column), uint32_t(row), width, height);
    }
    void AddBattleRock(int column, int row, uint16_t width, uint16_t height) override {
        if (auto* lightningView = FindWindow<CLightningView>()) lightningView->AddRockAt(uint32_t(column), uint32_t(row), width, height);
    }
    // The shown battle's sounds at their point of the town view; a ball
    // falling into the open sea of a sea battle splashes.
    void PlayBattleSound(uint32_t soundList, int32_t x, int32_t y) override {
        if (auto* lightningView = FindWindow<CLightningView>()) lightningView->PlaySoundAt(x, y, static_cast<uint16_t>(soundList));
    }
    void BattleShotLands(int32_t x, int32_t y) override {
        static constexpr uint16_t kBallSplashSound = 60050;
        static constexpr uint32_t kBallSplashFrame = 192;
        if (!FindWindow<CLightningView>()) return;
        FindWindow<CLightningView>()->PlaySoundAt(x, y, kBallSplashSound);
        FindWindow<CLightningView>()->BattleSprites().AddEffect(x, y, kBallSplashFrame, 0);
    }
    void ShowOwnBattle() override {
        CGameSession& session = TheSession();
        // Only the list's own view changes: which battle the town view shows.
        CBattleControl::ShowOwnBattle(session.State(), session.localMerchant, session.severalPlayersMode != 0);
    }
    // The battle's view side, which the town view keeps.
    void CreateBattleWaves(uint16_t battle) override {
        if (const CSeaBattle* b = BattleOf(battle); b && FindWindow<CLightningView>())
            FindWindow<CLightningView>()->BattleControl().CreateSeaEffects(*b);
    }
    void BattleWindChanged(uint16_t battle) override {
        if (const CSeaBattle* b = BattleOf(battle); b && FindWindow<CLightningView>())
            FindWindow<CLightningView>()->BattleControl().SetSeaEffectDrift(*b);
    }
    void RepeatMoveOrder(uint16_t battle, uint32_t waiting, std::vector<CGameCommand>& commands) override {
        const CSeaBattle* b = BattleOf(battle);
        if (!b || !FindWindow<CLightningView>()) return;
        BattleOrders orders;
        orders.localMerchant = TheSession().State().seat.localMerchant;
        orders.waiting = waiting;
        FindWindow<CLightningView>()->BattleControl().RepeatMoveOrder(*b, orders);
        commands.insert(commands.end(), orders.commands.begin(), orders.commands.end());
    }
    void DropMoveOrder(uint16_t battle) override {
        if (const CSeaBattle* b = BattleOf(battle); b && FindWindow<CLightningView>())
            FindWindow<CLightningView>()->BattleControl().DropMoveOrder(*b);
    }
    void ReleaseShownBattle() override {
        if (!FindWindow<CLightningView>()) return;
        BattleOrders orders = CBattleControl::NewOrders();
        FindWindow<CLightningView>()->BattleControl().ReleaseShownBattle(TheSession().State(), orders);
        CBattleControl::Send(orders);
    }
    void ShowTurnParchment(std::string_view text) override {
        if (!FindWindow<CDialogParchment>()) return;
        CParchmentDesc turn;
        turn.text = std::string(text);
        turn.aspect = kTurnParchmentAspect;
        FindWindow<CDialogParchment>()->Show(std::move(turn));
    }
    // A mission's text for the player here: a tall parchment without
    // buttons.
    void ShowTextParchment(std::string_view text) override {
        if (!FindWindow<CDialogParchment>()) return;
        CParchmentDesc request;
        request.Init();
        request.text = std::string(text);
        request.aspect = kMissionTextAspect;
        FindWindow<CDialogParchment>()->Show(std::move(request));
    }
    // The network game drifted: every parchment is asked to close, then
    // the notice shows, without a callback.
    void ShowSyncFailure(std::string_view text) override {
        CParchmentBase::CloseAll(false);
        if (!FindWindow<CDialogParchment>()) return;
        CParchmentDesc notice;
        notice.Init();
        notice.text = std::string(text);
        notice.aspect = CParchmentDesc::kNoticeAspect;
        FindWindow<CDialogParchment>()->Show(std::move(notice));
    }
    void ShowFirstUnread() override { m_screen.ShowFirstUnreadLetter(); }
    void RedrawTownView() override {
        if (auto* view = FindWindow<CLightningView>(); view && view->IsVisible()) view->RedrawAll(true);
    }
    void MarkOfficeTowns(std::span<const uint8_t> towns) override {
        if (auto* navMap = FindWindow<CNavMap>()) navMap->MarkOfficeTowns(towns);
    }
    void ClearChartDrag() override {
        if (auto* navMap = FindWindow<CNavMap>()) navMap->ClearDragFlag();
    }
    // Sightings at sea: a ship out of sight stays on the chart a while, a
    // ship coming into sight is heard; the overview map marks the place.
    void ChartShipSeen(uint16_t ship) override {
        if (auto* navMap = FindWindow<CNavMap>()) navMap->AddSeenShip(ship);
    }
    void MarkOverviewPosition(int x, int y) override { MarkSeaOverview(x, y); }
    void PlaySightingSound(int kind, int x, int y) override {
        if (auto* chart = FindWindow<CNavMap>(); chart && kind == kSightingKind) chart->PlaySightingSound(x, y);
    }
    // A founded town gets its marks on the chart.
    void TownFounded(uint8_t /*town*/) override {
        if (auto* navMap = FindWindow<CNavMap>()) navMap->OnTownAdded();
        if (auto* seaMap = FindWindow<CSeaMap>()) seaMap->AddTown();
    }
    // The league's tasks moved on: the town hall repaints while it shows.
    void RefreshTownHall() override {
        if (auto* townHallParchment = FindWindow<CTownHallParchment>()) townHallParchment->Refresh();
    }
    // A besieging army in the town view: its picture follows the army
    // while the view shows the town.
    CSiegeView* ShownSiege(uint8_t town) const {
        CLightningView* view = FindWindow<CLightningView>();
        CSiegeView* siege = view ? view->GetSiegeView() : nullptr;
        return siege && siege->GetTown() == town ? siege : nullptr;
    }
    void SiegeStarted(uint8_t town) override {
        // The view makes its siege picture at its next frame; one left from
        // an army before is built again.
        if (CSiegeView* siege = ShownSiege(town)) siege->TeardownView(true);
    }
    void SiegeTargetChanged(uint8_t town, SiegeTarget target, uint32_t building, bool campShown) override {
        if (CSiegeView* siege = ShownSiege(town)) siege->OnTargetChanged(target, building, campShown);
    }
    void SiegeGunLost(uint8_t town) override {
        if (CSiegeView* siege = ShownSiege(town)) siege->OnGunLost();
    }
    void SiegeArmyTicked(uint8_t town) override {
        if (CSiegeView* siege = ShownSiege(town)) siege->OnArmyTicked();
    }
    // The auctions, the discoveries and the trading posts' contracts: the
    // guild's window, while it exists, repaints and reads them again.
    void AddAuctionLine(uint8_t buyer, uint16_t article, int32_t price, uint8_t town, uint8_t kind) override {
        if (auto* guildParchment = FindWindow<CGuildParchment>()) guildParchment->AddAuctionLine(buyer, article, price, town, kind);
    }
    void RefreshAuctionRoom() override {
        if (auto* guildParchment = FindWindow<CGuildParchment>()) guildParchment->RefreshAuctionRoom();
    }
    void OnAuctionItemSold() override {
        if (auto* guildParchment = FindWindow<CGuildParchment>()) guildParchment->OnAuctionItemSold();
    }
    void AuctionStateReset() override {
        if (auto* guildParchment = FindWindow<CGuildParchment>()) guildParchment->OnAuctionReset();
    }
    void GuildMapChanged() override {
        if (auto* guildParchment = FindWindow<CGuildParchment>()) guildParchment->SetMapChanged();
    }
    void GuildContractsChanged() override {
        if (auto* guildParchment = FindWindow<CGuildParchment>()) guildParchment->RefreshContracts();
    }
    // The ship side menu owns the player's selection.
    std::span<const uint16_t> GetSelectedShips(uint8_t* kind, bool allMembers) const override {
        if (!FindWindow<CSideMenu_Ship>()) return IGameView::GetSelectedShips(kind, allMembers);
        return FindWindow<CSideMenu_Ship>()->GetSelectedShips(kind, allMembers);
    }
    void RefreshShipSelection() override {
        if (auto* sideMenuShip = FindWindow<CSideMenu_Ship>()) sideMenuShip->RefreshSelection();
    }
    void RouteChanged(uint16_t ship) override {
        if (auto* sideMenuShip = FindWindow<CSideMenu_Ship>()) sideMenuShip->OnRouteChanged(ship);
    }
    void RouteCannotStart(uint16_t ship) override {
        const CGameState& state = TheSession().State();
        const CShip* s = state.ships.GetShip(ship);
        if (!s || s->owner != state.seat.localMerchant) return;
        ShowTextParchment(std::string(kRouteWithoutWork));
    }
    void OnShipRemoved(uint16_t ship, int reason) override {
        if (auto* sideMenuShip = FindWindow<CSideMenu_Ship>()) sideMenuShip->OnShipRemoved(ship, reason);
        if (auto* shipList = FindWindow<CShipList>()) shipList->OnShipRemoved(ship, reason);
    }
    void OnConvoyRemoved(uint16_t convoy) override {
        if (auto* sideMenuShip = FindWindow<CSideMenu_Ship>()) sideMenuShip->OnConvoyRemoved(convoy);
    }
    void OpenShipMenu(uint16_t ship, uint8_t kind) override {
        if (auto* sideMenuShip = FindWindow<CSideMenu_Ship>()) sideMenuShip->ShowSelection(ShipSelection{{ship}, kind});
    }
    // A battle the local person steers: its keys from the window's key
    // table (each pair of keys answers one order), the top screen's tooltip
    // out of the way, and the clock that paces the ships' smoke.
    bool TakeBattleKey(uint8_t key) override {
        static constexpr int kKeysOf[][2] = {{kVkSpace, kVkNumpad0}, {kVkDelete, 0}, {kVkInsert, 0}, {kVkHome, 0},
                                             {kVkEnd, 0},             {kVkPrior, 0},  {kVkNext, 0}};
        if (key >= std::size(kKeysOf)) return false;
        bool pressed = false;
        for (int vk : kKeysOf[key])
            if (vk != 0 && g_KeyState[vk] != 0) {
                g_KeyState[vk] = 0;
                pressed = true;
            }
        return pressed;
    }
    void HideToolTip() override {
        if (CScreen* top = g_ScreenList.GetTopScreen()) top->UpdateToolTip(false);
    }
    uint32_t GameClockMs() const override { return GetGameClock(); }
    // The shown battle in the town view: the information parchment's
    // button that hands over the command, the ship menu's ordered sails,
    // and the battle's sprites, which the town view keeps and draws.
    bool ShowBattleInfoWithButton(std::string_view text, uint16_t width, std::string_view button) override {
        if (!FindWindow<CDialogParchment>()) return false;
        CParchmentDesc info;
        info.text = std::string(text);
        info.aspect = kBattleInfoAspect;
        info.width = width;
        info.captions = {std::string(button)};
        return FindWindow<CDialogParchment>()->Show(std::move(info));
    }
    void ShowBattleSails(uint8_t level) override {
        if (auto* sideMenuShip = FindWindow<CSideMenu_Ship>()) sideMenuShip->ShowOrderedSails(level);
    }
    uint32_t ShowBattleShip(uint32_t sprite, int32_t x, int32_t y, uint8_t shipClass, uint8_t sails, uint16_t ship,
                            uint8_t direction) override {
        CLightningView* lightningView = FindWindow<CLightningView>();
        if (!lightningView) return 0;
        const uint32_t id = lightningView->BattleSprites().ShowShip(sprite, x, y, shipClass, sails, ship, direction);
        FollowBattleShip(*lightningView, id);
        return id;
    }
    void ShowCourseArrow(uint32_t sprite, int32_t, int32_t, int32_t toX, int32_t toY, bool fixed) override {
        if (auto* lightningView = FindWindow<CLightningView>()) {
            lightningView->BattleSprites().ShowArrow(sprite, toX, toY, fixed);
            ShowBattleShipArrow(*lightningView, sprite, toX, toY, fixed);
        }
    }
    uint32_t AddBattleEffect(int32_t x, int32_t y, uint32_t frame, uint8_t direction) override {
        return FindWindow<CLightningView>() ? FindWindow<CLightningView>()->BattleSprites().AddEffect(x, y, frame, direction) : 0;
    }
    void BattleMuzzleFlash(int32_t x, int32_t y, uint32_t frame, uint8_t) override {
        if (auto* lightningView = FindWindow<CLightningView>()) lightningView->BattleSprites().AddFlash(x, y, frame);
    }
    int BattleSpritePhase(uint32_t sprite) const override {
        return FindWindow<CLightningView>() ? FindWindow<CLightningView>()->BattleSprites().Phase(sprite) : CBattleSpriteSet::kOverPhase;
    }
    void MoveBattleSprite(uint32_t sprite, int32_t x, int32_t y) override {
        if (auto* lightningView = FindWindow<CLightningView>()) {
            lightningView->BattleSprites().Move(sprite, x, y);
            FollowBattleShip(*lightningView, sprite);
        }
    }
    void ReleaseBattleSprite(uint32_t sprite) override {
        if (auto* lightningView = FindWindow<CLightningView>()) {
            ReleaseBattleShipFigure(*lightningView, sprite);
            ReleaseBattleBallFigure(*lightningView, sprite);
            lightningView->BattleSprites().Release(sprite);
        }
    }
    uint32_t AddSeaEffect(int32_t x, int32_t y, int32_t vx, int32_t vy, uint32_t wrapWidth,
                          uint32_t wrapHeight) override {
        return FindWindow<CLightningView>() ? FindWindow<CLightningView>()->BattleSprites().AddWave(x, y, vx, vy, wrapWidth, wrapHeight) : 0;
    }
    void SetSeaEffectDrift(uint32_t effect, int32_t vx, int32_t vy) override {
        if (auto* lightningView = FindWindow<CLightningView>()) lightningView->BattleSprites().SetWaveDrift(effect, vx, vy);
    }
    void DrawSeaEffect(uint32_t effect, int pass) override {
        if (auto* lightningView = FindWindow<CLightningView>()) lightningView->DrawBattleWave(effect, pass);
    }
    bool BattleSmokeShown() const override { return FindWindow<CLightningView>() && FindWindow<CLightningView>()->BattleSmokeShown(); }
    uint32_t ShowBattleBall(uint32_t sprite, int32_t x, int32_t y, int32_t height, uint8_t direction) override {
        return FindWindow<CLightningView>() ? ShowBattleBallFigure(*FindWindow<CLightningView>(), sprite, x, y, height, direction) : 0;
    }

private:
    // The chart's sound kind of a ship coming into sight.
    static constexpr int kSightingKind = 2;
    // The turn parchment's height over its width.
    static constexpr float kTurnParchmentAspect = 0.8f;
    static constexpr float kMissionTextAspect = 0.5f;
    static constexpr float kBattleInfoAspect = 1.375f;
    static constexpr float kBattleQuestionAspect = 0.7071068f;
    CGameScreen& m_screen;
};

CGameScreen* GetGameScreen() { return g_TheGameScreen; }

CGameScreen::CGameScreen() : m_View(std::make_unique<View>(*this)) {
    g_TheGameScreen = this;
    m_MoneyText.assign(1, '0');
}

CGameScreen::~CGameScreen() {
    if (m_Running) EndGame();
    if (g_TheGameScreen == this) g_TheGameScreen = nullptr;
}

bool CGameScreen::Init(const std::string& script, unsigned section) {
    CGameSession& session = TheSession();
    // A network client's game: the screen watches for a lost connection.
    m_ClientGame = session.ownSlot > 0 ? 1 : 0;
    // The parchments' template buttons.
    SharedButtonTemplates().Load();
    // The views and the first windows.
    CreateFirstWindowGroup();

    char name[32];
    std::snprintf(name, sizeof name, kSectionFormat, section);
    const ScreenSection ini{script, name};
    // The close button of the citizen and crew parchments: 0 0 0 when the
    // key is missing.
    int32_t offset[3] = {0, 0, 0};
    ScriptGetInt3(script, name, "Close2DOffs", offset);
    g_Close2DOffset = std::make_unique<Point3>(Point3{offset[0], offset[1], offset[2]});
    // The screen and its frame pieces.
    std::array<int, kFramePieceCount> pieceSections{};
    for (int i = 0; i < kFramePieceCount; ++i)
        pieceSections[static_cast<size_t>(i)] = ini.Int(kFramePieceKeys[static_cast<size_t>(i)]);
    CScreen::Load(script, static_cast<int>(section));
    // The screen's pictures are its own texture list, apart from the front
    // end's lists of low numbers.
    SetTag(1000 + static_cast<int>(section));
    for (int i = 0; i < kFramePieceCount; ++i)
        m_FramePieces[static_cast<size_t>(i)].Load(script, pieceSections[static_cast<size_t>(i)]);
    Activate();
    CParchmentBase::LoadResources();
    ResetState();
    // The fleet list's ship icons.
    for (size_t i = 0; i < kFleetIconKeys.size(); ++i)
        g_FleetIcons[i] = g_ResourceTable.FindByID(ini.Int(kFleetIconKeys[i]));
    m_TopBarYSpacing = ini.Int("TopBarYSpacing");
    m_MoneyStepMs = static_cast<uint32_t>(ini.Int("MoneyUpdateMS"));
    m_TopFont = ini.Int("TopFontID");
    m_NewsDurationMs = static_cast<uint32_t>(ini.Int("NewsDurationMS"));
    // Buttons, news icon and the map frame.
    m_NewsIcon.Load(script, ini.Int("NewsAnimID"));
    for (size_t i = 0; i < m_Buttons.size(); ++i) m_Buttons[i].Load(script, ini.Int(kButtonKeys[i]));
    // The text table has no words for the two view switches nor for
    // breaking off a battle; the keys that do the same are named with them.
    m_Buttons[kLeaveTownBtn].SetToolTipText("Salir a la carta marina (F8)");
    m_Buttons[kSeaTownBtn].SetToolTipText("Carta marina o ciudad (F5)");
    m_Buttons[kEndBattleBtn].SetToolTipText("Abandonar la batalla");
    for (size_t i = 0; i < m_MapFrame.size(); ++i) m_MapFrame[i].Load(script, ini.Int(kMapFrameKeys[i]));
    m_Buttons[kCitizensBtn].Enable(true);
    m_Buttons[kHousesBtn].Enable(true);
    // The battle orders keep their checked state in these values.
    for (int i = 0; i < kBattleOrderCount; ++i)
        m_Buttons[static_cast<size_t>(kFirstBattleOrderBtn + i)].BindValue(
            &m_BattleOrderValues[static_cast<size_t>(i)]);
    // Children: the next-player button in a game of several players at
    // one machine, else the fast-forward button.
    AddChild(
        &m_Buttons[session.State().settings.gameType == CGameSettings::kHotseat ? kNextPlayerBtn : kFastForwardBtn]);
    for (int b : {kSelectAllBtn, kCaptureBtn, kPlunderBtn, kFleeBtn, kSurrenderBtn, kEndBattleBtn, kOptionsBtn,
                  kMessagesBtn, kBuildBtn, kSeaTownBtn, kShipsInPortBtn, kShipsAtSeaBtn, kConvoysInPortBtn,
                  kConvoysAtSeaBtn, kHousesBtn, kCitizensBtn, kLeaveTownBtn, kShipListBtn})
        AddChild(&m_Buttons[static_cast<size_t>(b)]);
    for (int b : {kConvoysInPortBtn, kConvoysAtSeaBtn, kShipsAtSeaBtn, kShipsInPortBtn, kHousesBtn, kCitizensBtn})
        m_Buttons[static_cast<size_t>(b)].SetVisible(false);
    m_NewsIcon.SetVisible(false);
    m_NewsIcon.Enable(true);
    // Until a view mode sets the buttons, fast time is for games of one
    // player only.
    m_Buttons[kFastForwardBtn].Enable(session.State().settings.gameType >= kFirstOnePlayerGameType);
    // The money bag and the day dial.
    m_MoneyAnim = std::make_unique<CAnimButton>();
    m_MoneyAnim->Load(script, 1);
    AddChild(m_MoneyAnim.get());
    m_DateAnim = std::make_unique<CAnimButton>();
    m_DateAnim->Load(script, 2);
    AddChild(m_DateAnim.get());
    // The dial shows one frame of its first set for each part of the day.
    const int dialFrames = m_DateAnim->GetCollection().GetFrameCount(0);
    m_TicksPerDateFrame = dialFrames > 0 ? 256u / static_cast<uint32_t>(dialFrames) : 0u;
    // The views below the upper-left piece, the map frame among them.
    for (C2DAnimation& piece : m_MapFrame) AddChild(&piece);
    LoadFirstGroupWindows();
    m_ViewWidth = g_ScreenWidth;
    LayoutFrame();
    LoadParchments();
    CreateSideMenus();
    CreatePanelsAndBuildingWindows();
    session.GetAutosaveInterval();
    m_LastTick = 0;
    m_DayTurnPlaying = 1;
    // The screens that set the game up are done.
    for (FrontEndScreen s :
         {FrontEndScreen::NewGame, FrontEndScreen::Lobby, FrontEndScreen::Tutorial, FrontEndScreen::Campaign})
        if (CScreen* screen = GetFrontEndScreen(s)) g_ScreenList.RemoveScreen(screen);
    LoadChatLine(m_ChatLine, GetScriptFile());
    LoadTickers();
    EnableToolTips(session.State().settings.tooltips != 0);
    UpdateToolTip(true);
    m_EndGameRequested = 0;
    m_GameOverContinue = 0;
    ReadMusicTables();

    m_PreviousView = SetGameView(m_View.get());
    // The home town was shown above before the game's view could hand it
    // the town's buildings.
    if (auto* view = FindWindow<CLightningView>(); view && view->GetTown() >= 0) {
        const CGameState& state = TheSession().State();
        if (const CTown* t = state.world.GetTown(static_cast<uint32_t>(view->GetTown())))
            RefreshIsoObjects(state, *t, state.seat.localMerchant);
    }
    m_Running = true;
    return true;
}

void CGameScreen::LoadTickers() {
    const int top = m_FramePieces[kTopLeft800].GetHeight();
    for (auto* lines : {&m_NewsLines, &m_TickerLines})
        for (size_t i = 0; i < lines->size(); ++i) {
            CDynGfxTextBox& line = (*lines)[i];
            line.Load(GetScriptFile(), 0);
            line.SetFont(0);
            line.SetMetrics(m_Metrics);
            line.SetPos(0, static_cast<int>(i) * line.GetHeight() + top);
            line.SetVisible(false);
        }
    m_NewsCount = m_TickerCount = 0;
    m_NewsExpiry[0] = m_TickerExpiry[0] = 0;
}

void CGameScreen::ShowTown(uint8_t town, bool force, bool startMusic, bool townMode, bool centre) {
    if (auto* lightningView = FindWindow<CLightningView>()) lightningView->ShowTown(town, force, startMusic, townMode, centre);
}

void CGameScreen::ResetState() {
    m_MoneyShown = m_MoneyTarget = 0;
    m_NextMoneyStep = 0;
    // One character each, not a literal assigned: GCC 12 at -O3 warns
    // falsely (-Wrestrict) on a literal assigned to a string here.
    m_MoneyText.assign(1, '0');
    m_ShipsAtSeaShown = m_ShipsInPortShown = m_ConvoysAtSeaShown = m_ConvoysInPortShown = -1;
    m_PopulationShown = m_OfficeCountShown = 0;
    m_PopulationText.assign(1, '0');
    m_OfficeCountText.assign(1, '0');
    // The next frame announces the speed.
    m_ShownSpeed = -1;
    m_Town = m_Merchant = 0xFFFF;
    m_LastTick = 0;
    // A loaded game is a new state object: the town view reads that one.
    if (FindWindow<CLightningView>()) {
        const CGameState& state = TheSession().State();
        FindWindow<CLightningView>()->SetGameState(&state);
        FindWindow<CLightningView>()->SetWorld(&state.world);
    }
}

void CGameScreen::CloseAllPopups() {
    CloseSideMenuAtOnce();
    CParchmentBase::CloseAll(true);
}

void CGameScreen::EndGame() {
    if (!m_Running) return;
    m_Running = false;
    // An open chat line goes with the game, unsent.
    if (m_ChatLine.IsVisible()) m_ChatLine.Close();
    SetGameView(m_PreviousView);
    m_PreviousView = nullptr;
    g_Close2DOffset.reset();
    HarbourTraffic().Reset();
    // Off the screen: the views, the buttons and the map frame.
    for (int b :
         {kFastForwardBtn, kOptionsBtn, kNextPlayerBtn, kMessagesBtn, kBuildBtn, kSeaTownBtn, kShipsInPortBtn,
          kShipsAtSeaBtn, kConvoysInPortBtn, kConvoysAtSeaBtn, kHousesBtn, kCitizensBtn, kLeaveTownBtn, kShipListBtn})
        RemoveChild(&m_Buttons[static_cast<size_t>(b)]);
    for (C2DAnimation& piece : m_MapFrame) RemoveChild(&piece);
    for (int b = kSelectAllBtn; b <= kEndBattleBtn; ++b) RemoveChild(&m_Buttons[static_cast<size_t>(b)]);
    // The views and windows of the game.
    ResetGameWindows();
    DeleteGameWindows();
    RemoveChild(m_MoneyAnim.get());
    RemoveChild(m_DateAnim.get());
    RemoveChild(&m_NewsIcon);
    m_MoneyAnim.reset();
    m_DateAnim.reset();
    for (CKestrelButton& b : m_Buttons) b.Reset();
    for (C2DAnimation& piece : m_FramePieces) piece.Clear();
    for (C2DAnimation& piece : m_MapFrame) piece.Clear();
    m_NewsIcon.Clear();
    m_ShipsAtSeaText.clear();
    m_ShipsInPortText.clear();
    m_ConvoysAtSeaText.clear();
    m_ConvoysInPortText.clear();
    m_OfficeCountText.clear();
    m_PopulationText.clear();
    m_NewsIconUntil = 0;
    g_FleetIcons.fill(nullptr);
    ClearNews();
    ClearTicker();
    FreeMissionLibrary();
    FreeMusicTables();
    SharedButtonTemplates().Clear();
    CParchmentBase::FreeResources();
    Deactivate();
    CScreen::Reset();
}

} // namespace velmora
