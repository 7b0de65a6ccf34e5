// The expedition window: loading, opening, the picks on the chart, the
// buttons and the commands of "Iniciar". Drawing is in
// ExpeditionParchmentDraw.cpp.
#include "buildings/ExpeditionParchment.h"

#include "2DLib/ResourceTable.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "rules/ConvoyCommands.h"
#include "ui/Session.h"
#include "buildings/BuildingMenu.h"
#include "common/Cp1252.h"
#include "parchments/ButtonTemplates.h"
#include "rules/GameCommand.h"
#include "session/GameSession.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/ForeignPlace.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace velmora {

namespace {

constexpr int kExpeditionDepth = 100;
constexpr const char* kExpeditionCheckMarks = "scripts/sidemenu.ini";
constexpr int kExpeditionCheckMarkSection = 29;
constexpr int kExpeditionGoldBox = 1;
// The rows below the chart, from its bottom edge.
constexpr int kExpeditionToggleRow = 40;
// Stop buttons fill two rows of two: the first row sits 88 below the chart, the second 88 + 28 =
// 116.
constexpr int kExpeditionStopRow = 88;
constexpr int kExpeditionStopRowGap = 28;
constexpr int kExpeditionGoldRow = 180;
constexpr int kExpeditionStopColumnGap = 200;
constexpr int kExpeditionCargoShift = 130;
// Measured from the window's left edge, not from the paper's margin as the stop and gold rows are.
constexpr int kExpeditionToggleX[2] = {135, 285};
constexpr int kExpeditionMinusShift = 15;
constexpr int kExpeditionControlGap = 4;
constexpr int kExpeditionCloseInset = 3;
// Indexed by m_mode, the same number StartExpedition carries, so the order here must stay that of
// the mode values.
constexpr std::string_view kExpeditionModeNames[3] = {"Explorar", "Comerciar", "Contratos"};
constexpr std::string_view kExpeditionStopNames[CExpeditionParchment::kStops] = {"1º"_cp, "2º"_cp, "3º"_cp, "4º"_cp};

// Which worn ships a convoy holds: below half of their best hull.
int WornShipsOf(const CGameState& state, uint16_t convoy) {
    const CConvoy* c = state.ships.GetConvoy(convoy);
    if (!c) return 0;
    int worn = 0;
    // The ships hang in a chain through `next`. Counting down from the number of ships in the game
    // ends the walk even if the chain should run in a circle.
    int guard = state.ships.ShipCount();
    for (uint16_t s = c->firstShip; guard-- > 0;) {
        const CShip* ship = state.ships.GetShip(s);
        if (!ship) break;
        // Doubling the hull keeps odd maxima exact: with a best hull of 101, a hull of 50 is worn
        // (100 < 101) and one of 51 is not. The 64-bit product cannot overflow.
        if (int64_t{ship->hull} * 2 < ship->maxHull) ++worn;
        s = ship->next;
    }
    return worn;
}

} // namespace

CExpeditionParchment::CExpeditionParchment() : CParchmentBase("CExpeditionParchment") { SetVisible(false); }

CExpeditionParchment::~CExpeditionParchment() {
    if (m_shown) Close();
    // Close frees the overlay as well, so FreeOverlay may run twice in a row here and has to bear
    // that.
    FreeOverlay();
    // The window's pictures go with the game that loaded them.
    if (!m_listFile.empty()) g_ResourceTable.ReleaseTexList(m_listFile, kTextureList);
}

const CGameState& CExpeditionParchment::State() const { return TheSession().State(); }

// --- The chart's two views ---

ExpeditionPoint CExpeditionParchment::ChartToView(ExpeditionPoint c, bool worldView) {
    // The world view shows the chart at 53 percent, with chart point (186, 16) in its top left
    // corner: (239, 69) lands on (100, 100). Points west of 186 or north of 16 come out negative,
    // which OnChart then turns down.
    if (!worldView) return c;
    return {(c.x - 186) * 100 / 53, (c.y - 16) * 100 / 53};
}

// The way back from ChartToView, but both divisions drop the remainder, so a round trip can lose a
// unit: chart x 200 becomes 14 * 100 / 53 = 26, and 26 * 53 / 100 + 186 gives 199. Where the exact
// spot matters, take the place's own point instead, as StartCommands does.
ExpeditionPoint CExpeditionParchment::ViewToChart(ExpeditionPoint v, bool worldView) {
    if (!worldView) return v;
    return {v.x * 53 / 100 + 186, v.y * 53 / 100 + 16};
}

bool CExpeditionParchment::OnChart(ExpeditionPoint v) {
    return v.x >= 0 && v.x < kChartWidth && v.y >= 0 && v.y < kChartHeight;
}

// The left margin also serves as the gap between title and chart. Open adds m_left to the window's
// height for the same reason, so the two must change together.
Point3 CExpeditionParchment::ChartOrigin() const {
    return {GetX() + m_left, GetY() + m_titleHeight + m_left, kExpeditionDepth};
}

// --- Loading ---

bool CExpeditionParchment::Load(std::string file, int section) {
    char name[32];
    std::snprintf(name, sizeof name, "Parchment%i", section);
    auto num = [&](const char* key, int def) { return g_ScriptCache.GetInt(name, key, def, file); };
    // Margins below 0 would draw the chart off the paper.
    m_left = std::max(num("LO_Size", 12), 0);
    m_right = std::max(num("RE_Size", 14), 0);
    m_bottom = std::max(num("UN_Size", 15), 0);
    m_titleHeight = std::max(num("TitelHoehe", 400), 0);
    m_backId = num("IDBack", 21000);
    m_frameId = num("IDRahmen", 31002);
    // m_listFile is set only once the list has loaded. It keeps a second Load from loading the
    // pictures again and tells the destructor whether there is anything to release; after a
    // failure it stays empty and the next Load tries again.
    if (m_listFile.empty() && g_ResourceTable.LoadTexList(file, kTextureList)) m_listFile = file;

    CButtonTemplates& templates = SharedButtonTemplates();
    templates.Get(CButtonTemplates::kClose).CopyTo(m_close);
    templates.Get(4).CopyTo(m_start);
    m_start.SetText("Iniciar");
    for (auto [button, caption] : {std::pair{&m_plus, "+"}, std::pair{&m_minus, "-"}}) {
        templates.Get(1).CopyTo(*button);
        button->SetText(caption);
        button->SetType(CKestrelButton::kPermanent);
    }
    for (int k = 0; k < kStops; ++k) {
        templates.Get(2).CopyTo(m_stopButtons[static_cast<size_t>(k)]);
        m_stopButtons[static_cast<size_t>(k)].SetText(std::string(kExpeditionStopNames[k]));
        templates.Get(2).CopyTo(m_cargoButtons[static_cast<size_t>(k)]);
        m_cargoButtons[static_cast<size_t>(k)].SetText("Carga");
    }
    templates.Get(3).CopyTo(m_modeButton);
    m_modeButton.SetText(std::string(kExpeditionModeNames[kExplore]));
    for (CKestrelButton& t : m_toggles) templates.Get(0).CopyTo(t);
    templates.Get(0).CopyTo(m_clear);
    m_clear.SetText("X");
    m_marks[0].Load(kExpeditionCheckMarks, kExpeditionCheckMarkSection);
    m_marks[0].CopyTo(m_marks[1]);
    m_gold.Load(file, kExpeditionGoldBox);
    m_gold.SetValue(&m_goldValue);
    SetVisible(false);
    // Open refuses to show the window until this is set.
    m_loaded = true;
    return true;
}

// --- Opening and closing ---

template <class F> void CExpeditionParchment::ForEachControl(F&& f) {
    // Open puts exactly these controls on the screen and Close takes the same ones off, so a new
    // control must be listed here or it will not appear at all.
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_close, &m_start, &m_plus, &m_minus, &m_modeButton,
                                                          &m_clear, &m_gold, &m_toggles[0], &m_toggles[1], &m_marks[0],
                                                          &m_marks[1]})
        f(*d);
    for (int k = 0; k < kStops; ++k) {
        f(static_cast<CDrawable&>(m_stopButtons[static_cast<size_t>(k)]));
        f(static_cast<CDrawable&>(m_cargoButtons[static_cast<size_t>(k)]));
    }
}

// The field holds the gold the convoy shall have in total, so what is already in its purse counts
// along with the merchant's cash: cash 5000 and purse 2000 allow 7000. A missing merchant or
// convoy counts as 0, and the sum is made in 64 bits before it is clamped to what a command can
// carry.
int CExpeditionParchment::GoldMaximum(const CGameState& state) const {
    const CMerchant* me = state.world.GetMerchant(static_cast<uint16_t>(state.seat.localMerchant));
    const CConvoy* c = state.ships.GetConvoy(m_convoy);
    const int64_t most = int64_t{me ? me->cash : 0} + (c ? c->purse : 0);
    return static_cast<int>(std::clamp<int64_t>(most, 0, kMaxCommandAmount));
}

int CExpeditionParchment::GetGold() const { return std::max(m_gold.m_value, 0); }

// Needs the window's final size and position, so Open sets both first. The order inside matters
// too: the start button is placed from the close button, the gold field from the minus button, the
// plus button from the gold field, and the check marks from their switches.
void CExpeditionParchment::PlaceControls() {
    const int x = GetX(), y = GetY();
    const int chartBottom = ChartOrigin().y + kChartHeight;
    m_close.SetPos(x + GetWidth() - m_right - kExpeditionCloseInset - m_close.GetWidth(),
                   y + GetHeight() - m_bottom - kExpeditionCloseInset - m_close.GetHeight(), 0);
    m_start.SetPos(x + (GetWidth() - m_start.GetWidth()) / 2,
                   m_close.GetY() - kExpeditionControlGap - m_start.GetHeight(), 0);
    const int goldY = chartBottom + kExpeditionGoldRow;
    m_minus.SetPos(x + 2 * m_left + kExpeditionMinusShift, goldY, 0);
    m_gold.SetPos(m_minus.GetX() + m_minus.GetWidth() + kExpeditionControlGap, goldY, 0);
    m_plus.SetPos(m_gold.GetX() + m_gold.GetWidth() + kExpeditionControlGap, goldY, 0);
    m_modeButton.SetPos(x + GetWidth() / 2 + (GetWidth() / 2 - m_modeButton.GetWidth()) / 2, goldY, 0);
    for (int k = 0; k < kStops; ++k) {
        // Even k goes to the left column, odd k to the right, and every two stops start a new row:
        // k = 3 stands 200 to the right in the second row.
        const int sx = x + 2 * m_left + (k % 2) * kExpeditionStopColumnGap;
        const int sy = chartBottom + kExpeditionStopRow + (k / 2) * kExpeditionStopRowGap;
        m_stopButtons[static_cast<size_t>(k)].SetPos(sx, sy, 0);
        m_cargoButtons[static_cast<size_t>(k)].SetPos(sx + kExpeditionCargoShift, sy, 0);
    }
    for (size_t t = 0; t < 2; ++t) {
        m_toggles[t].SetPos(x + kExpeditionToggleX[t], chartBottom + kExpeditionToggleRow, 0);
        m_marks[t].SetPos(m_toggles[t].GetX(), m_toggles[t].GetY(), 0);
    }
    m_clear.SetPos(ChartOrigin().x + kChartWidth - m_clear.GetWidth(), chartBottom - m_clear.GetHeight(), 0);
}

void CExpeditionParchment::Open() {
    const CGameState& state = State();
    // Without a local merchant there is no cash to offer, so the window stays shut, as it does
    // when already open or not yet loaded.
    if (m_shown || !m_loaded || !state.world.GetMerchant(static_cast<uint16_t>(state.seat.localMerchant))) return;
    const int width = m_right + m_left + kChartWidth;
    const int height = kControlsHeight + m_bottom + m_left + m_titleHeight + kChartHeight;
    SetSize(width, height, 0);
    const Rect view = CBuildingMenu::TownViewArea();
    SetPos(view.left + (view.Width() - width) / 2, view.top + (view.Height() - height) / 2, kExpeditionDepth);
    CParchmentBase::Open();
    CScreen* screen = g_ScreenList.GetTopScreen();
    // The window joins the screen before its controls do. The index checks keep a drawable that is
    // already a child from being added twice.
    if (screen && screen->IndexOfChild(this) < 0) screen->AddChild(this);
    PlaceControls();
    ForEachControl([&](CDrawable& d) {
        if (screen && screen->IndexOfChild(&d) < 0) screen->AddChild(&d);
        // This shows the switches and their check marks too; ClearPick further down hides them
        // again.
        d.SetVisible(true);
        d.Enable(true);
    });
    SetVisible(true);
    m_shown = true;

    const CConvoy* convoy = state.ships.GetConvoy(m_convoy);
    m_gold.SetMaximum(GoldMaximum(state));
    m_gold.SetMinimum(0);
    // The field starts at the gold already aboard, so pressing "Iniciar" without touching it adds
    // nothing. A negative purse is shown as 0.
    m_gold.SetValue(convoy ? std::max(convoy->purse, 0) : 0);
    m_badShips = WornShipsOf(state, m_convoy);

    const CMerchant* me = state.world.GetMerchant(static_cast<uint16_t>(state.seat.localMerchant));
    const CDiscoveryRecord known = me ? me->GetDiscoveryView(state.world.sharedDiscovery) : state.world.sharedDiscovery;
    const CExpeditionTable* map = &state.expeditions;
    // The game state's own table comes first. Only when that is not loaded does the window fall
    // back on its own copy, which it loads once and keeps for later openings.
    if (!map->IsLoaded()) {
        if (!m_ownMap.IsLoaded()) m_ownMap.Load();
        map = &m_ownMap;
    }
    RenderOverlay(known, *map);
    for (int i = 0; i < kDestinations; ++i) {
        const CForeignPlace& place = state.world.foreignPlaces[static_cast<size_t>(i)];
        const size_t at = static_cast<size_t>(i);
        m_places[at] = place.place;
        m_markers[at] = ChartToView(CForeignPlace::PointOf(place.place), m_worldView);
        // A place shows when it lies on the chart, has been found, and the
        // player (or his guild) knows it.
        m_marked[at] = place.InUse() && OnChart(m_markers[at]) && place.IsDiscoveredBy(state.world.tick) &&
                       ((m_regions >> i) & 1u) != 0;
        // Parks a hidden place outside the chart; m_marked remains the test for whether it may be
        // picked.
        if (!m_marked[at]) m_markers[at] = {-1, -1};
    }
    // Each opening starts with no stops, whatever was chosen before. Elsewhere a stop with x below
    // 0 counts as unset.
    m_stops.fill(Stop{});
    m_mode = kTrade;
    SetModeCaption();
    ClearPick();
    // Must follow ClearPick and keeps the stop buttons disabled until the player first clicks the
    // chart or "X". From then on they stay enabled even with nothing picked, because pressing one
    // in that state empties its stop.
    m_noPointYet = true;
}

void CExpeditionParchment::Close() {
    if (!m_shown) return;
    // Cleared first, so that a further Close returns at once. No command is queued here: closing
    // by the button drops the plan.
    m_shown = false;
    CParchmentBase::Close();
    CScreen* screen = g_ScreenList.GetTopScreen();
    ForEachControl([&](CDrawable& d) {
        d.SetVisible(false);
        if (screen) screen->RemoveChild(&d);
    });
    if (screen) screen->RemoveChild(this);
    SetVisible(false);
    FreeOverlay();
}

void CExpeditionParchment::ReleaseControls() {
    // The controls have to leave the screen before they are reset.
    if (m_shown) Close();
    for (CKestrelButton* b : {&m_close, &m_start, &m_plus, &m_minus, &m_modeButton, &m_clear, &m_toggles[0],
                              &m_toggles[1]})
        b->Reset();
    for (int k = 0; k < kStops; ++k) {
        m_stopButtons[static_cast<size_t>(k)].Reset();
        m_cargoButtons[static_cast<size_t>(k)].Reset();
    }
    for (C2DAnimation& m : m_marks) m.SetVisible(false);
    m_gold.Reset();
    m_gold.SetValue(&m_goldValue);
    SetVisible(false);
}

void CExpeditionParchment::ExcludeFromClip() {
    if (!m_shown) return;
    rdx_SubClipRect_4i(GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight());
}

void CExpeditionParchment::InvalidateWindow() {
    g_ScreenList.InvalidateRect(ScreenArea());
}

// --- Picks ---

void CExpeditionParchment::ShowToggles(bool shown) {
    m_togglesShown = shown;
    // Hiding puts both switches back to set, so the next pick does not inherit the last one's
    // choice.
    if (!shown) m_toggle = {1, 1};
    for (size_t t = 0; t < 2; ++t) {
        m_toggles[t].SetVisible(shown);
        m_marks[t].SetVisible(shown && m_toggle[t] != 0);
    }
}

// Forgets the pick on the chart and ends the editing of a stop's cargo; the stops already stored
// stay as they are.
void CExpeditionParchment::ClearPick() {
    m_chosen = kNoDestination;
    m_point = {-1, -1};
    m_selectedStop = -1;
    ShowToggles(false);
}

void CExpeditionParchment::SetModeCaption() {
    m_modeButton.SetText(std::string(kExpeditionModeNames[static_cast<size_t>(std::clamp(m_mode, 0, 2))]));
}

void CExpeditionParchment::HandleMouseEvent(Point3 point, int event) {
    if (!m_shown || event != kMouseLeftUp) return;
    const Point3 o = ChartOrigin();
    const ExpeditionPoint at{point.x - o.x, point.y - o.y};
    if (!OnChart(at)) return;
    // A click on the chart ends the editing of a stop's cargo. Otherwise Update would write the
    // new pick's switches into that stop.
    m_selectedStop = -1;
    m_noPointYet = false;
    m_chosen = kNoDestination;
    m_point = at;
    for (int i = 0; i < kDestinations; ++i) {
        const ExpeditionPoint m = m_markers[static_cast<size_t>(i)];
        // The reach is a square around the marker. m_marked has to be tested as well: a hidden
        // place sits at (-1, -1), just 1 away on each axis from a click at (0, 0).
        if (!m_marked[static_cast<size_t>(i)] || std::abs(m.x - at.x) > kSnapReach || std::abs(m.y - at.y) > kSnapReach)
            continue;
        m_chosen = static_cast<uint8_t>(i);
        // The pick jumps onto the marker. With several in reach the lowest index wins, not the
        // nearest.
        m_point = m;
        break;
    }
    // A port trades: both switches set. A coast or a village has none.
    const bool port = m_chosen != kNoDestination && m_places[m_chosen] < kFirstVillage;
    // Set before ShowToggles, which reads m_toggle to decide which check marks appear.
    m_toggle = {1, 1};
    ShowToggles(port);
    InvalidateWindow();
}

// --- Per frame ---

void CExpeditionParchment::Update() {
    if (!m_shown) return;
    const CGameState& state = State();
    const int most = GoldMaximum(state);
    // Cash and purse can change while the window is open, so the bound is renewed each frame and a
    // typed amount above it is cut back.
    m_gold.SetMaximum(most);
    if (m_gold.m_value > most) m_gold.SetValue(most);

    if (m_togglesShown) {
        for (size_t t = 0; t < 2; ++t) {
            if (m_toggles[t].WasClicked()) {
                m_toggle[t] = m_toggle[t] ? 0 : 1;
                InvalidateWindow();
            }
            m_marks[t].SetVisible(m_toggle[t] != 0);
        }
        // While a stop's cargo is edited, the switches are written straight into it each frame,
        // with no confirming step. The first switch is bit 0 and the second bit 1: only the second
        // set gives 2, both give 3.
        if (m_selectedStop >= 0)
            m_stops[static_cast<size_t>(m_selectedStop)].flags = static_cast<uint8_t>(m_toggle[0] | m_toggle[1] << 1);
    } else {
        // Picks without switches, such as a coast or a village, are therefore stored with both
        // bits set, flags 3.
        m_toggle = {1, 1};
    }
    if (m_modeButton.WasClicked()) {
        m_mode = (m_mode + 1) % 3;
        SetModeCaption();
    }
    if (m_clear.WasClicked()) {
        ClearPick();
        // With nothing picked but the stop buttons enabled, the player can now press one to empty
        // that stop.
        m_noPointYet = false;
        InvalidateWindow();
    }
    if (m_close.WasClicked()) {
        Close();
        return;
    }
    if (m_start.WasClicked() && m_start.IsEnabled()) {
        // The window changes nothing in the game itself; the plan takes effect only through these
        // commands.
        for (const CGameCommand& cmd : StartCommands(state)) TheSession().QueueCommand(cmd);
        Close();
        return;
    }
    for (int k = 0; k < kStops; ++k) {
        const size_t at = static_cast<size_t>(k);
        if (m_stopButtons[at].WasClicked() && m_stopButtons[at].IsEnabled()) {
            // The point is kept in the coordinates of the view it was clicked in; StartCommands
            // converts it to the chart. Writing to a stop that is already set replaces it.
            m_stops[at] = Stop{static_cast<int16_t>(m_point.x), static_cast<int16_t>(m_point.y), m_chosen,
                               static_cast<uint8_t>(m_toggle[0] | m_toggle[1] << 1)};
            if (m_point.x < 0) m_stops[at] = Stop{};
            ClearPick();
            InvalidateWindow();
        }
        if (m_cargoButtons[at].WasClicked() && m_cargoButtons[at].IsEnabled()) {
            const Stop& s = m_stops[at];
            // Unpacks what the stop buttons packed: flags 2 gives {0, 1}. From the next frame on,
            // Update writes any change back through m_selectedStop.
            m_toggle = {s.flags & 1, (s.flags >> 1) & 1};
            m_chosen = s.destination;
            m_point = {-1, -1};
            m_selectedStop = k;
            m_togglesShown = true;
            for (size_t t = 0; t < 2; ++t) {
                m_toggles[t].SetVisible(true);
                m_marks[t].SetVisible(m_toggle[t] != 0);
            }
            InvalidateWindow();
        }
    }
    const int gold = GetGold();
    if (m_plus.WasClicked()) m_gold.SetValue(static_cast<int>(std::min<int64_t>(int64_t{gold} + kGoldStep, most)));
    // A last amount of one step or less goes straight to 0, so the field cannot turn negative.
    if (m_minus.WasClicked()) m_gold.SetValue(gold <= kGoldStep ? 0 : gold - kGoldStep);

    m_start.Enable(m_stops[0].x >= 0 || m_stops[1].x >= 0);
    for (int k = 0; k < kStops; ++k) {
        const size_t at = static_cast<size_t>(k);
        m_stopButtons[at].Enable(!m_noPointYet);
        const uint8_t d = m_stops[at].destination;
        // The range test comes first because an unset stop or a coast has no entry in m_places.
        // Only ports have cargo switches to edit.
        m_cargoButtons[at].Enable(d < kDestinations && m_places[d] < kFirstVillage);
    }
    m_minus.Enable(GetGold() > 0);
}

// --- The commands of "Iniciar" ---

std::vector<CGameCommand> CExpeditionParchment::StartCommands(const CGameState& state) const {
    std::vector<CGameCommand> out;
    const CConvoy* convoy = state.ships.GetConvoy(m_convoy);
    const int32_t carried = convoy ? convoy->purse : 0;
    // Only what goes beyond the purse is sent: with 2000 aboard and 6000 entered, 4000 is added.
    // An amount below the purse gives 0, so lowering the field takes no gold off the convoy.
    const int32_t added = static_cast<int32_t>(std::max<int64_t>(int64_t{GetGold()} - carried, 0));
    out.push_back(ToCommand(cmd::StartExpedition{added, m_convoy, static_cast<uint16_t>(m_mode)}));
    // Orders are numbered without gaps, whichever stops were used: with the first and third set,
    // they go out as 0 and 1.
    uint16_t number = 0;
    for (const Stop& s : m_stops) {
        if (s.x < 0) continue;
        ExpeditionPoint at{s.x, s.y};
        if (s.destination < kDestinations) {
            // The order carries only coordinates, not the place, so a known place sends its exact
            // chart point and avoids the rounding of ViewToChart.
            at = CForeignPlace::PointOf(m_places[s.destination]);
        } else {
            at = ViewToChart(at, m_worldView);
            // In the world view the conversion cannot yield an x below 186, so a free click near
            // the left edge is sent as the far west instead. The test uses s.x because kWestEdge
            // is compared with the view's coordinate, and `at` is already converted.
            if (m_worldView && s.x < kWestEdge) at.x = kFarWestX;
        }
        out.push_back(ToCommand(cmd::SetExpeditionOrder{m_convoy, number++, static_cast<uint16_t>(at.x),
                                                        static_cast<uint16_t>(at.y), s.flags}));
    }
    return out;
}

std::string CExpeditionParchment::PlaceText(const CGameState&, uint8_t destination) const {
    // kNoDestination ends here too, so m_places is only read with a valid index.
    if (destination >= kDestinations) return "Costa";
    const uint8_t place = m_places[destination];
    if (place >= kFirstVillage) return std::string("Poblado indígena"_cp);
    return std::string(CForeignPlace::NameOf(place));
}

std::string CExpeditionParchment::WornShipsSentence() const {
    // m_badShips was counted when the window opened and is not renewed while it stays open. With
    // no worn ship the sentence is empty.
    if (m_badShips <= 0) return {};
    if (m_badShips == 1)
        return std::string("Uno de los barcos que componen la expedición está en malas condiciones."_cp);
    return std::string("Varios de los barcos que componen la expedición están en malas condiciones!"_cp);
}

} // namespace velmora
