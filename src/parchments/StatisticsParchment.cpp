// The statistics window as a frame: its settings, its layout beside the side
// menu, the choice of towns, goods and merchants its lines compare, the
// periods, the page switch with the common scaling, and the refresh when the
// history gains samples.
#include "parchments/StatisticsParchment.h"
#include "common/InterfaceTexts.h"

#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/TextLayout.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/DialogParchment.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {


// Indexed by page number, so the order of the entries is fixed: 0 to 5, then the table at 6, 7 to
// 10, the table at 11, 12 to 14, the table at 15, and 16 to 18. The same numbers are written out
// in Scale, Update and OpenChoice, so moving an entry means changing those as well.
constexpr CStatisticsParchment::AxisKind kStatisticsKinds[CStatisticsParchment::kPageCount] = {
    CStatisticsParchment::kPeople,  CStatisticsParchment::kShifted, CStatisticsParchment::kShifted,
    CStatisticsParchment::kShifted, CStatisticsParchment::kLoads,   CStatisticsParchment::kLoads,
    CStatisticsParchment::kTable,   CStatisticsParchment::kPeople,  CStatisticsParchment::kShips,
    CStatisticsParchment::kLoads,   CStatisticsParchment::kLoads,   CStatisticsParchment::kTable,
    CStatisticsParchment::kGold,    CStatisticsParchment::kLoads,   CStatisticsParchment::kLoads,
    CStatisticsParchment::kTable,   CStatisticsParchment::kGold,    CStatisticsParchment::kLoads,
    CStatisticsParchment::kRatio};

// Sections of the button script the controls copy.
constexpr int kStatisticsArrowTemplate = 2;
constexpr int kStatisticsPeriodTemplate = 3;
constexpr int kStatisticsTextTemplate = 4;
constexpr int kStatisticsMapSection = 13;
constexpr int kStatisticsScrollSection = 1;
constexpr int kStatisticsButtonGap = 5;
constexpr int kStatisticsListRightMargin = 30;

constexpr std::string_view kStatisticsPeriodNames[4] = {"4 semanas", "6 meses", "2 años"_cp, "Partida"};
// Position is the balance period's number. NewSamples follows the days for entry 0 and the months
// for the other three, so a caption cannot change places without that rule.
constexpr std::string_view kStatisticsBalanceNames[4] = {"4 semanas", "3 meses", "6 meses", "12 meses"};

// Page numbers out of range count as tables here, because KindOf answers kTable for them, so they
// get neither a step nor a scale.
bool StatisticsChartPage(int page) { return CStatisticsParchment::KindOf(page) != CStatisticsParchment::kTable; }

} // namespace

// The array is built by the lambda on the first call and handed out by reference afterwards. The
// transform writes one entry per title into an array of fixed size, so kStatisticsTitles must not
// hold more than kStatisticsPageNames entries.
const std::array<StatisticsPageName, kStatisticsPageNames>& StatisticsPageNames() {
    static const std::array<StatisticsPageName, kStatisticsPageNames> names = [] {
        std::array<StatisticsPageName, kStatisticsPageNames> a{};
        std::transform(kStatisticsTitles.begin(), kStatisticsTitles.end(), a.begin(),
                       [](const StatisticsTitle& t) { return StatisticsPageName{t.shortTitle, t.caption}; });
        return a;
    }();
    return names;
}

CStatisticsParchment::AxisKind CStatisticsParchment::KindOf(int page) {
    return page >= 0 && page < kPageCount ? kStatisticsKinds[page] : kTable;
}

CStatisticsParchment::CStatisticsParchment() : CDialogBG("CDialogBG") { SetVisible(false); }

CStatisticsParchment::~CStatisticsParchment() { Release(); }

const CGameState& CStatisticsParchment::State() const { return TheSession().State(); }

// Gives -1 when the seat's number is not below the merchant count. Callers test for me >= 0 before
// casting to uint16_t, since -1 would turn into 65535 there.
int CStatisticsParchment::LocalMerchant() const {
    const CGameState& state = State();
    return state.seat.localMerchant < state.world.GetMerchantCount() ? static_cast<int>(state.seat.localMerchant)
                                                                      : -1;
}

// Reads numbers from the section "Parchment" plus the given number, with a default for each key,
// then stamps the controls out of the shared button templates. Layout works with the sizes of
// these buttons and with the insets and fonts read here, so this has to run before Open.
bool CStatisticsParchment::Load(std::string file, int section) {
    char name[32];
    std::snprintf(name, sizeof name, "Parchment%i", section);
    auto num = [&](const char* key, int def) { return g_ScriptCache.GetInt(name, key, def, file); };
    m_insetX = num("DrawXmin", 20);
    m_insetY = num("DrawYmin", 32);
    m_fontBig = std::clamp(num("FontGr", 0), 0, 5);
    m_fontSmall = std::clamp(num("FontKl", 1), 0, 5);
    m_lineX = num("LinePosX", 60);
    // The last character counts up with the slot, giving Farbe0, Farbe1 and so on; this holds for
    // up to ten slots. The top byte of each colour is forced to FF whatever the script says.
    std::string key = "Farbe0";
    for (size_t i = 0; i < kSlots; ++i, ++key.back())
        m_colours[i] = static_cast<uint32_t>(num(key.c_str(), 0)) | 0xFF000000u;

    CButtonTemplates& templates = SharedButtonTemplates();
    templates.Get(CButtonTemplates::kClose).CopyTo(m_close);
    templates.Get(kStatisticsTextTemplate).CopyTo(m_townGood);
    m_townGood.SetColor(1, kButtonText);
    m_townGood.SetColor(2, kButtonHighlight);
    // Copied only after m_townGood has its own colours, so the slots inherit the highlight; colour
    // 1 is then replaced by the colour of the slot's line, which is why the colours are read
    // first.
    for (size_t i = 0; i < kSlots; ++i) {
        m_townGood.CopyTo(m_compare[i]);
        m_compare[i].SetColor(1, m_colours[i]);
    }
    for (size_t i = 0; i < 4; ++i) {
        // Each period button is bound to its own value and made a check button. Nothing here makes
        // the four exclude one another: HandleRadios and the loop in Update do that by hand.
        for (auto [button, value, caption] :
             {std::tuple{&m_periodButtons[i], &m_periodValues[i], kStatisticsPeriodNames[i]},
              std::tuple{&m_balanceButtons[i], &m_balanceValues[i], kStatisticsBalanceNames[i]}}) {
            templates.Get(kStatisticsPeriodTemplate).CopyTo(*button);
            button->BindValue(value);
            button->SetType(CKestrelButton::kCheck);
            button->SetText(std::string(caption));
            button->SetCheckText(std::string(caption));
        }
    }
    templates.Get(kStatisticsArrowTemplate).CopyTo(m_previous);
    templates.Get(kStatisticsArrowTemplate).CopyTo(m_next);
    m_previous.SetText("<");
    m_next.SetText(">");
    templates.Get(kStatisticsTextTemplate).CopyTo(m_selectTown);
    m_selectTown.SetText("Seleccionar ciudad");
    m_map.Load(file, kStatisticsMapSection);
    m_scroll.m_scrollbar.Load(CParchmentBase::kScript, kStatisticsScrollSection);
    m_scroll.m_scrollbar.SetVisible(false);
    m_choice.Load(file, section + 1);
    for (CDrawable* d : std::initializer_list<CDrawable*>{&m_close, &m_townGood, &m_previous, &m_next, &m_selectTown,
                                                          &m_map})
        d->SetVisible(false);
    // Measured once with sample texts in the small font, so m_fontSmall must already be read.
    ITextMetrics& metrics = DefaultTextMetrics();
    m_yearWidth = metrics.TextWidth(m_fontSmall, " 1888 ");
    m_weekWidth = metrics.TextWidth(m_fontSmall, " 48 ");
    m_loaded = true;
    SetVisible(false);
    return true;
}

// --- opening and layout ---

Rect CStatisticsParchment::GetChartRect() const {
    const int left = GetX() + m_lineX;
    const int top = GetY() + m_chartTop;
    return Rect{left, top, left + m_chartWidth, top + m_chartHeight};
}

// Places everything from the bottom of the paper upwards: bottom row, town or good, comparison
// column, periods, and the chart gets what is left. The window is centred in the space left of the
// side menu: with m_menuLeft 1000 and a width of 800, x is 100.
void CStatisticsParchment::Layout() {
    const int T = std::max(GetTileSize(), 1);
    const int width = kTilesAcross * T, height = kTilesDown * T;
    const Rect view = CDialogParchment::GetViewArea();
    const int x = (m_menuLeft - width) / 2;
    const int y = view.top + (view.Height() - height) / 2;
    SetSize(width, height, 0);
    SetPos(x, y, kDepth);
    // Both are measured from the window's own corner and mark the right and lower limit of the
    // usable paper, not its extent: width 640 with an inset of 20 gives 620, and content runs from
    // 20 to 620.
    m_innerWidth = width - m_insetX;
    m_innerHeight = height - m_insetY;

    ITextMetrics& metrics = DefaultTextMetrics();
    const int h = m_townGood.GetHeight();
    const int row = h + h / 4;
    m_close.SetPos(x + m_innerWidth - m_close.GetWidth(), y + m_innerHeight - m_close.GetHeight(), kDepth);
    // The bottom row: the supply page's stepping buttons and the map.
    const int bottom = m_innerHeight - h;
    const int middle = x + width / 2;
    m_selectTown.SetPos(middle - m_selectTown.GetWidth() / 2, y + bottom, 0);
    m_previous.SetPos(m_selectTown.GetX() - kStatisticsButtonGap - m_previous.GetWidth(), y + bottom, 0);
    m_next.SetPos(m_selectTown.GetX() + m_selectTown.GetWidth() + kStatisticsButtonGap, y + bottom, 0);
    m_map.SetPos(x + m_insetX, y + m_innerHeight - m_map.GetHeight(), 0);
    // The balance's periods in the same bottom row, left of the close
    // button, so that the table's twenty-one rows keep the paper above.
    const int balanceWidth = m_balanceButtons[0].GetWidth();
    // The distance from the first button's left edge to the last one's. With an inner width of
    // 620, inset 20, buttons 100 wide, a close button of 40 and a gap of 5 it is 455: the buttons
    // start at 20, 171, 323 and 475, the last ends at 575 and the close button begins at 580.
    // Multiplying before dividing by 3 puts the fourth exactly at the end.
    const int balanceSpan = m_innerWidth - m_insetX - balanceWidth - m_close.GetWidth() - kStatisticsButtonGap;
    for (size_t i = 0; i < 4; ++i)
        m_balanceButtons[i].SetPos(x + m_insetX + static_cast<int>(i) * balanceSpan / 3, y + bottom, 0);
    // The town or good, the comparison column above it, the periods above that.
    const int townGoodTop = m_innerHeight - 2 * row;
    m_townGood.SetPos(x + m_insetX, y + townGoodTop, kDepth);
    // Top of the last comparison slot; slot 0 stands three rows higher. With h 20 a row is 25, so
    // the town button starts 50 above the inner bottom, the last slot 88, slot 0 163 and the
    // period buttons 198 above it.
    const int lowest = townGoodTop - row - (3 + 2 * (h / 4));
    for (size_t i = 0; i < kSlots; ++i)
        m_compare[i].SetPos(x + m_insetX, y + lowest - (3 - static_cast<int>(i)) * row, 0);
    const int slot0Top = lowest - 3 * row;
    m_infoX = m_insetX + m_townGood.GetWidth() + metrics.TextWidth(m_fontSmall, "M") - h / 4;
    m_infoY = slot0Top;
    m_rowHeight = std::max(metrics.FontHeight(m_fontSmall) + h / 8, 1);
    const int periodTop = slot0Top - (2 * (h / 4) + row);
    const int firstX = m_insetX;
    const int lastX = m_innerWidth - m_periodButtons[3].GetWidth();
    for (size_t i = 0; i < 4; ++i)
        m_periodButtons[i].SetPos(x + firstX + static_cast<int>(i) * (lastX - firstX) / 3, y + periodTop, 0);
    // The chart between the title and the periods.
    m_chartTop = m_insetY + metrics.FontHeight(m_fontBig) * 3 / 2;
    // Width and height stop at 0 on a small window, so GetChartRect never yields a rectangle
    // turned inside out.
    m_chartWidth = std::max(m_innerWidth - m_lineX, 0);
    m_chartHeight = std::max(periodTop - metrics.FontHeight(m_fontSmall) * 3 / 2 - m_chartTop, 0);
    m_valueLabelX = m_lineX - metrics.TextWidth(m_fontSmall, "a");
}

// Fills slots that hold nothing usable and leaves valid choices from an earlier opening alone.
// Towns and goods only get their first slot, falling back to number 0, while the merchants get all
// slots: the local one first, then the others by company value.
void CStatisticsParchment::DefaultSlots() {
    const CGameState& state = State();
    const CWorld& world = state.world;
    const int me = LocalMerchant();
    if (m_townSlots[0] >= world.GetTownCount()) {
        const CMerchant* m = me >= 0 ? world.GetMerchant(static_cast<uint16_t>(me)) : nullptr;
        m_townSlots[0] = m && m->homeTown < world.GetTownCount() ? m->homeTown : 0;
    }
    if (m_goodSlots[0] >= kGoodsCount) m_goodSlots[0] = 0;
    if (m_merchantSlots[0] == kEmptySlot && me >= 0 && me < kEmptySlot) m_merchantSlots[0] = static_cast<uint8_t>(me);
    // Each pass takes the merchant with the highest value not yet in any slot. With the local
    // merchant 0 and values of 500, 900 and 700 for merchants 1, 2 and 3, the slots become 0, 2,
    // 3, 1. On a tie the earlier history wins, and when no candidate is left the slot stays empty.
    for (size_t j = 1; j < kSlots; ++j) {
        if (m_merchantSlots[j] != kEmptySlot) continue;
        float best = -1000000.0f;
        int chosen = kEmptySlot;
        for (const CMerchantHistory& h : state.statistics.GetHistories()) {
            // A slot is one byte and kEmptySlot is its mark for empty, so a merchant with that
            // number or a higher one cannot be stored.
            if (h.merchant >= kEmptySlot) continue;
            if (std::find(m_merchantSlots.begin(), m_merchantSlots.end(), h.merchant) != m_merchantSlots.end())
                continue;
            const float value = h.daily[h.dailyIndex].companyValue;
            if (value > best) {
                best = value;
                chosen = h.merchant;
            }
        }
        m_merchantSlots[j] = static_cast<uint8_t>(chosen);
    }
}

void CStatisticsParchment::AddControls() {
    CScreen* screen = g_ScreenList.GetTopScreen();
    if (!screen) return;
    // The lookup keeps a control from being entered twice when it is already a child of the top
    // screen.
    auto add = [&](CDrawable& d) {
        if (screen->IndexOfChild(&d) < 0) screen->AddChild(&d);
    };
    add(*this);
    for (CKestrelButton& b : m_periodButtons) add(b);
    for (CKestrelButton& b : m_balanceButtons) add(b);
    for (CKestrelButton& b : m_compare) add(b);
    add(m_townGood);
}

// Does nothing when already shown. Layout comes first because the tile map needs the window's
// size, and DefaultSlots comes before PreparePage so that the page is built from filled slots. The
// window starts on the balance page, while the chosen periods are kept from the last time.
void CStatisticsParchment::Open() {
    if (m_shown) return;
    Layout();
    DefaultSlots();
    m_page = kBalancePage;
    // Plain paper: the scroll's rollers would stand over the left margin,
    // where the tables begin, and leave the text beneath them unpainted.
    BuildTileMap(GetWidth(), GetHeight(), CDialogBG::kPlain);
    // Set before PreparePage, which only adds the window to the clip area when it is shown.
    m_shown = true;
    SetVisible(true);
    CParchmentBase::Open();
    AddControls();
    // Ticks the remembered periods and copies the flags into m_radio. Update takes any difference
    // between the two as a click, so without the copy the first frame could rebuild the page for
    // nothing.
    for (size_t i = 0; i < 4; ++i) {
        m_balanceValues[i].SetFlag(i == static_cast<size_t>(m_balancePeriod) ? 1 : 0);
        m_periodValues[i].SetFlag(i == static_cast<size_t>(m_period) ? 1 : 0);
        m_radio[i] = m_periodValues[i].GetFlag();
    }
    PreparePage();
    if (CScreen* screen = g_ScreenList.GetTopScreen()) {
        if (screen->IndexOfChild(&m_close) < 0) screen->AddChild(&m_close);
        for (CKestrelButton* b : {&m_previous, &m_next, &m_selectTown, &m_map})
            if (screen->IndexOfChild(b) < 0) screen->AddChild(b);
    }
    m_close.Enable(true);
    m_close.SetVisible(true);
    // The supply page starts at home.
    const CGameState& state = State();
    const int me = LocalMerchant();
    const CMerchant* m = me >= 0 ? state.world.GetMerchant(static_cast<uint16_t>(me)) : nullptr;
    m_supplyTown = m && m->homeTown < state.world.GetTownCount() ? m->homeTown : 0;
    PlaceSupplyButtons();
    // With zeros remembered, the first UpdateSupplyPage on the supply page repaints just the cells
    // whose value is not 0.
    for (auto& column : m_cellShown) column.fill(0);
    // The population list: 22 rows under the title.
    ITextMetrics& metrics = DefaultTextMetrics();
    const int small = metrics.FontHeight(m_fontSmall);
    // At most 22 rows, and no more than the paper holds above the total.
    const int listTop = GetY() + m_insetY + 2 * small;
    // The shorter of the two limits wins. With a row height of 16 and a top at 100, 22 rows end at
    // 452, but a paper limit of 420 cuts the list there. The maximum below still leaves room for
    // one row.
    const int listBottom =
        std::min(listTop + kPopulationRows * m_rowHeight, GetY() + m_innerHeight - 2 * m_rowHeight);
    m_listRect = Rect{GetX() + m_insetX, listTop, GetX() + GetWidth() - kStatisticsListRightMargin,
                      std::max(listBottom, listTop + m_rowHeight)};
    m_scroll.m_scrollbar.SetRange(m_listRect, m_rowHeight * static_cast<int>(state.world.GetTownCount()), m_rowHeight,
                                  g_ScreenList.GetTopScreen());
    m_scroll.Reset();
    m_scroll.m_scrollbar.SetVisible(false);
}

// Counts the towns where the local merchant has a Kontor. Stepping and choosing need two of them,
// as with one there is nowhere else to go; the map button works with any number. On other pages
// all four are hidden and disabled.
void CStatisticsParchment::PlaceSupplyButtons() {
    const bool supply = m_shown && m_page == kSupplyPage;
    const CGameState& state = State();
    const int me = LocalMerchant();
    int offices = 0;
    if (me >= 0)
        for (uint32_t t = 0; t < state.world.GetTownCount(); ++t)
            if (state.world.FindKontor(static_cast<uint16_t>(me), static_cast<uint16_t>(t))) ++offices;
    m_officeTowns = offices;
    for (CKestrelButton* b : {&m_previous, &m_next, &m_selectTown}) {
        b->SetVisible(supply);
        b->Enable(supply && offices >= 2);
    }
    m_map.SetVisible(supply);
    m_map.Enable(supply);
}

// --- closing ---

void CStatisticsParchment::RemoveControls() {
    CScreen* screen = g_ScreenList.GetTopScreen();
    // Hiding comes first and needs no screen, so the controls also vanish when there is no top
    // screen to take them from.
    auto remove = [&](CDrawable& d) {
        d.SetVisible(false);
        if (screen) screen->RemoveChild(&d);
    };
    for (CKestrelButton& b : m_periodButtons) remove(b);
    for (CKestrelButton& b : m_balanceButtons) remove(b);
    for (CKestrelButton& b : m_compare) remove(b);
    for (CKestrelButton* b : {&m_townGood, &m_close, &m_previous, &m_next, &m_selectTown, &m_map}) remove(*b);
    m_scroll.m_scrollbar.SetVisible(false);
    m_scroll.m_scrollbar.RemoveFromScreen();
    if (screen) screen->RemoveChild(this);
}

// PreparePage runs this before every BuildPage, so no lines or rows of the previous page remain.
// Step and scale return to neutral values because table pages do not set them again.
void CStatisticsParchment::FreePage() {
    m_series.clear();
    m_info.clear();
    m_population.clear();
    m_balance.clear();
    m_balanceStart.clear();
    m_balanceEnd.clear();
    m_points = m_firstPoint = 0;
    m_step = 0;
    m_scale = 1;
}

// m_shown is cleared first, so a further call, even one made from within m_onClose, returns at
// once. The callback runs while the controls are still children of the screen; they are removed
// and the page data freed after it.
void CStatisticsParchment::Close() {
    if (!m_shown) return;
    m_shown = false;
    SetVisible(false);
    CDialogBG::Close();
    m_choice.Close();
    if (m_onClose) m_onClose();
    RemoveControls();
    FreePage();
}

// Also called by the destructor. Close returns early for a hidden window, so the page data and the
// choice list are cleared again here. Afterwards the buttons are reset and need another Load.
void CStatisticsParchment::Release() {
    Close();
    FreePage();
    for (CKestrelButton* b : {&m_townGood, &m_close, &m_previous, &m_next, &m_selectTown, &m_map}) b->Reset();
    for (size_t i = 0; i < 4; ++i) {
        m_periodButtons[i].Reset();
        m_balanceButtons[i].Reset();
        m_periodValues[i].Clear();
        m_balanceValues[i].Clear();
    }
    for (CKestrelButton& b : m_compare) b.Reset();
    m_choice.Close();
    FreeTileMap();
    m_scroll.m_scrollbar.RemoveFromScreen();
    m_scroll.Reset();
    m_loaded = false;
}

void CStatisticsParchment::ExcludeFromClip() {
    if (m_shown) ExcludeOpaqueInside();
}

// --- pages ---

void CStatisticsParchment::SelectPage(int page) {
    if (page < 0 || page >= kPageCount) return;
    // An open list belongs to the page being left: its items and the slot it writes to were picked
    // for that page.
    m_choice.Close();
    m_page = page;
    PreparePage();
}

// Switches the comparison slots and the town or good button off while a selection list is open.
// Switching on reaches only visible ones, so a page's hidden choosers stay dead.
void CStatisticsParchment::EnableChoosers(bool enable) {
    for (CKestrelButton& b : m_compare) b.Enable(enable && b.IsVisible());
    m_townGood.Enable(enable && m_townGood.IsVisible());
}

// Rebuilds the current page from the game state; page switches, period clicks, selections and new
// samples all end here. The order matters: the old data goes first, BuildPage supplies the points,
// and only then can step and scale be worked out.
void CStatisticsParchment::PreparePage() {
    for (CKestrelButton& b : m_compare) b.SetText(" ");
    m_townGood.SetText(" ");
    FreePage();
    m_scroll.m_scrollbar.SetVisible(false);
    const CGameState& state = State();
    BuildPage(state);
    // A game needs two years behind it before it has a course to show.
    m_periodButtons[kYears].Enable(m_periodButtons[kYears].IsVisible() && state.statistics.GetYearly().size() > 1);
    if (StatisticsChartPage(m_page)) {
        // Points sit at both ends of the chart, so there is one gap fewer than points: 31 points
        // on a width of 600 stand 20 apart. A single point gets step 0 instead of a division by
        // zero.
        m_step = m_points > 1 ? static_cast<float>(m_chartWidth) / static_cast<float>(m_points - 1) : 0.0f;
        Scale();
    }
    m_title += ' ';
    if (m_shown) g_ScreenList.AddClipRect(ScreenArea());
    // Records the marks this build is based on. Without it NewSamples would keep answering true
    // and the page would be rebuilt every frame.
    RememberSamples();
    ++m_builds;
    if (m_choice.IsShown()) EnableChoosers(false);
}

// Brings all lines to one common scale in pixels. The starting top is the least value the chart's
// height stands for, so small figures stay low instead of filling the chart. The points are
// multiplied in place, so this may run only once per build.
void CStatisticsParchment::Scale() {
    float top = 1.0f;
    switch (KindOf(m_page)) {
    case kLoads: top = 2000.0f; break;
    case kGold: top = 1000.0f; break;
    default: break;
    }
    if (m_page == 1) top = 110.0f;
    if (m_page == 2) top = 150.0f;
    // Only points from m_firstPoint on decide the scale, though all points are multiplied. Each
    // series must hold at least m_points values.
    float largest = 0.0f;
    for (const Series& s : m_series)
        for (int i = m_firstPoint; i < m_points; ++i) largest = std::max(largest, s.points[static_cast<size_t>(i)]);
    m_scale = 1.0f;
    // A page with nothing above 0 keeps its values as they are.
    if (largest <= 0.0f) return;
    top = std::max(top, largest);
    // The highest line uses at most 95 percent of the height. For a gold page 400 high with a
    // largest value of 800, top stays 1000, the scale is 0.38 and the line reaches 304; with a
    // largest value of 4000 the scale is 0.095 and it reaches 380.
    m_scale = static_cast<float>(m_chartHeight) * 0.95f / top;
    for (Series& s : m_series)
        for (float& v : s.points) v *= m_scale;
}

// Finds the smallest step of 1, 2 or 5 times a power of ten, in units, that covers more than
// minPixels. With unit 1, scale 0.38 and 30 pixels, 50 gives only 19, so 100 with 38 is returned.
// A distance of exactly minPixels is not enough.
double CStatisticsParchment::ValueStep(double unit, double scale, double minPixels) {
    static constexpr double kSteps[3] = {1, 2, 5};
    double decade = unit;
    // Far beyond any value the game holds: the axis then simply shows none.
    for (int round = 0; round < 40; ++round, decade *= 10)
        for (double k : kSteps)
            if (decade * k * scale > minPixels) return decade * k;
    return decade;
}

// --- new samples ---

uint32_t CStatisticsParchment::SampleMark(int period) const {
    const CGameState& state = State();
    const CStatistics& stats = state.statistics;
    // Whole days gone by. The weekly mark made from them is 0 on day 5, 1 on day 6, 2 from day 7
    // to day 12 and 3 on day 13, so it moves twice in every seven days.
    const uint32_t day = state.world.tick / kTicksPerDay;
    switch (period) {
    case kDays: return stats.GetDayCounter();
    // The towns' weeks end on the seventh day of the week, the merchants'
    // begin on the first: either brings a new weekly record.
    case kWeeks: return (day + 1) / 7 + day / 7;
    // Running month number: it differs from month to month and also across the turn of the year,
    // where the month alone falls back.
    case kMonths: return static_cast<uint32_t>(state.world.year) * 12u + state.world.month;
    default: return static_cast<uint32_t>(stats.GetYearly().size());
    }
}

// All four marks are taken at every build, whichever period is shown, so a later change of period
// does not compare with a stale mark.
void CStatisticsParchment::RememberSamples() {
    m_seenDaily = SampleMark(kDays);
    m_seenWeekly = SampleMark(kWeeks);
    m_seenMonthly = SampleMark(kMonths);
    m_seenYearly = SampleMark(kYears);
}

// Tells whether the history has moved on since the last build, at the pace of what is shown. The
// balance and population pages are asked first because they do not follow m_period. Marks are
// compared for inequality only.
bool CStatisticsParchment::NewSamples() {
    if (m_page == kBalancePage) {
        return m_balancePeriod == 0 ? SampleMark(kDays) != m_seenDaily : SampleMark(kMonths) != m_seenMonthly;
    }
    if (m_page == kPopulationPage) return SampleMark(kDays) != m_seenDaily;
    switch (m_period) {
    case kDays: return SampleMark(kDays) != m_seenDaily;
    case kWeeks: return SampleMark(kWeeks) != m_seenWeekly;
    case kMonths: return SampleMark(kMonths) != m_seenMonthly;
    default: return SampleMark(kYears) != m_seenYearly;
    }
}

// --- per frame ---

void CStatisticsParchment::UpdateSupplyPage() {
    // Changing the page does not hide these buttons by itself; this branch does it on the next
    // Update.
    if (m_page != kSupplyPage) {
        for (CKestrelButton* b : {&m_previous, &m_next, &m_selectTown, &m_map}) {
            b->SetVisible(false);
            b->Enable(false);
        }
        m_repaintedCells = 0;
        return;
    }
    // Repeated every frame, so gaining or losing a Kontor while the page is open changes which
    // buttons can be used.
    PlaceSupplyButtons();
    const CGameState& state = State();
    int repainted = 0;
    static constexpr int kColumnX[3] = {90, 206, 306};
    static constexpr int kColumnWidth[3] = {116, 100, 100};
    // The first row lies below the inset, a strip of 40 and one row. With a row height of 16, row
    // 2 of the middle column starts 206 right of and 88 below the inset corner. Only cells whose
    // value changed are handed to the clip list.
    const int firstRow = GetY() + m_insetY + 40 + m_rowHeight;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < kSupplyRows; ++r) {
            const int32_t now = SupplyCell(state, c, r);
            int32_t& shown = m_cellShown[static_cast<size_t>(c)][static_cast<size_t>(r)];
            if (now == shown) continue;
            shown = now;
            ++repainted;
            const int x = GetX() + m_insetX + kColumnX[c];
            const int y = firstRow + r * m_rowHeight;
            g_ScreenList.AddClipRect(Rect{x, y, x + kColumnWidth[c], y + m_rowHeight});
        }
    m_repaintedCells = repainted;
}

// Walks in the given direction, 1 or -1, to the next town with a Kontor of the local merchant.
// Adding count before the remainder keeps the number from going negative: with 24 towns, stepping
// back from 0 gives 23. After a full circle without a find the town stays the same.
void CStatisticsParchment::StepSupplyTown(int direction) {
    const CGameState& state = State();
    const int me = LocalMerchant();
    const int count = static_cast<int>(state.world.GetTownCount());
    if (me < 0 || count == 0) return;
    const int start = std::clamp(m_supplyTown, 0, count - 1);
    int t = start;
    do {
        t = (t + direction + count) % count;
        if (state.world.FindKontor(static_cast<uint16_t>(me), static_cast<uint16_t>(t))) break;
    } while (t != start);
    m_supplyTown = t;
}

// Makes the four balance buttons exclude one another. It answers true only when another period was
// ticked, and the old one is unticked before m_balancePeriod moves on.
bool CStatisticsParchment::HandleRadios() {
    bool changed = false;
    for (size_t i = 0; i < 4; ++i) {
        if (!m_balanceButtons[i].IsChecked() || static_cast<int>(i) == m_balancePeriod) continue;
        m_balanceButtons[static_cast<size_t>(m_balancePeriod)].SetChecked(false);
        m_balancePeriod = static_cast<int>(i);
        changed = true;
        break;
    }
    // A click on the chosen period only takes its tick away: it stays chosen.
    m_balanceButtons[static_cast<size_t>(m_balancePeriod)].SetChecked(true);
    return changed;
}

// Runs once per frame and handles at most one click or selection: each branch that acts returns,
// since a rebuild, a closed window or an opened list changes what the later tests would look at.
void CStatisticsParchment::Update() {
    if (!m_shown) return;
    UpdateSupplyPage();
    if (m_page == kPopulationPage && m_scroll.Update()) g_ScreenList.AddClipRect(m_listRect);
    if (m_close.WasClicked()) {
        Close();
        return;
    }
    if (m_page == kSupplyPage) {
        bool stepped = false;
        if (m_next.WasClicked()) {
            StepSupplyTown(1);
            stepped = true;
        } else if (m_previous.WasClicked()) {
            StepSupplyTown(-1);
            stepped = true;
        }
        if (stepped) {
            PreparePage();
            return;
        }
        if (m_selectTown.WasClicked()) {
            const CGameState& state = State();
            const int me = LocalMerchant();
            CChoiceParchment::Request& r = m_choice.GetRequest();
            // The request is replaced as a whole, so no items of an earlier list remain. Only
            // towns with a Kontor of the local merchant are offered; the town numbers are stored
            // as bytes.
            r = CChoiceParchment::Request{};
            r.kind = CChoiceParchment::kTowns;
            for (uint32_t t = 0; me >= 0 && t < state.world.GetTownCount(); ++t)
                if (state.world.FindKontor(static_cast<uint16_t>(me), static_cast<uint16_t>(t)))
                    r.items.push_back(static_cast<uint8_t>(t));
            r.count = static_cast<uint16_t>(r.items.size());
            // The list reports back through these pointers. Update finds m_selection no longer 0
            // in a later frame and then takes the result over.
            r.done = &m_selection;
            r.result = &m_chosenTown;
            m_choice.Open();
            EnableChoosers(false);
            return;
        }
        if (m_map.WasClicked() && m_mapAction && m_supplyTown >= 0 &&
            static_cast<uint32_t>(m_supplyTown) < State().world.GetTownCount()) {
            m_mapAction(m_supplyTown);
            return;
        }
    }
    if (m_page == kBalancePage) {
        const bool fresh = NewSamples();
        // HandleRadios stands on the left so that it runs every frame: it also puts back the tick
        // of the chosen period, which must not be skipped when fresh is already true.
        if (HandleRadios() || fresh) {
            PreparePage();
            return;
        }
    }
    // m_radio holds the ticks as last handled. With period 1 chosen and a click on 2, button 2
    // differs, so button 1 is unticked, 2 is recorded and the page rebuilt. A click on the chosen
    // one differs too and ends with its tick restored.
    for (size_t i = 0; i < 4; ++i) {
        const uint8_t checked = m_periodButtons[i].IsChecked() ? 1 : 0;
        if (checked == m_radio[i]) continue;
        for (size_t k = 0; k < 4; ++k)
            if (m_radio[k]) {
                m_periodButtons[k].SetChecked(false);
                m_radio[k] = 0;
            }
        m_periodButtons[i].SetChecked(true);
        m_radio[i] = 1;
        m_period = static_cast<int>(i);
        PreparePage();
        return;
    }
    for (size_t j = 0; j < kSlots; ++j) {
        if (!m_compare[j].WasClicked()) continue;
        if (OpenChoice(static_cast<int>(j))) EnableChoosers(false);
        return;
    }
    if (m_townGood.WasClicked()) {
        CChoiceParchment::Request& r = m_choice.GetRequest();
        r = CChoiceParchment::Request{};
        // Up to page 5 the comparison slots do not hold towns, so this button picks the one town
        // shown; on later pages it picks the good.
        if (m_page <= 5) {
            r.kind = CChoiceParchment::kTowns;
            for (uint32_t t = 0; t < State().world.GetTownCount(); ++t) r.items.push_back(static_cast<uint8_t>(t));
            r.result = &m_chosenTown;
        } else {
            r.kind = CChoiceParchment::kGoods;
            for (int g = 0; g < kGoodsCount; ++g) r.items.push_back(static_cast<uint8_t>(g));
            r.result = &m_chosenGood;
        }
        r.count = static_cast<uint16_t>(r.items.size());
        r.done = &m_selection;
        m_choice.Open();
        EnableChoosers(false);
        return;
    }
    // Set through the list's done pointer. Comparison slots were the list's target themselves and
    // need only the rebuild, while the supply page first takes over the chosen town. The flag is
    // cleared here, so each selection is handled once.
    if (m_selection != 0) {
        if (m_page == kSupplyPage && m_chosenTown < State().world.GetTownCount()) m_supplyTown = m_chosenTown;
        PreparePage();
        m_selection = 0;
        if (!m_choice.IsShown()) EnableChoosers(true);
        return;
    }
    // The balance page has already made this test above, together with its radio buttons.
    if (m_page != kBalancePage && NewSamples()) PreparePage();
}

// --- the selection list ---

bool CStatisticsParchment::OpenChoice(int slot) {
    // The request is put together in a local and moved into the list only at the end, so a bad
    // slot or a page without comparison returns false and leaves the list's request as it was.
    if (slot < 0 || slot >= kSlots) return false;
    const CGameState& state = State();
    const CWorld& world = state.world;
    const CStatistics& stats = state.statistics;
    CChoiceParchment::Request r;
    // Keeps an item another slot shows out of the list, so no two lines compare the same thing.
    // The slot's own item stays on offer.
    auto othersHold = [&](const std::array<uint8_t, kSlots>& slots, uint32_t limit, uint32_t item) {
        for (int k = 0; k < kSlots; ++k)
            if (k != slot && slots[static_cast<size_t>(k)] == item && item < limit) return true;
        return false;
    };
    // Decides whether the list offers an entry for none: only while another slot still holds
    // something valid. If slot 0 alone is filled, it cannot be emptied, but slot 1 can be left
    // empty.
    auto anotherValid = [&](const std::array<uint8_t, kSlots>& slots, uint32_t limit) {
        for (int k = 0; k < kSlots; ++k)
            if (k != slot && slots[static_cast<size_t>(k)] < limit) return true;
        return false;
    };
    const CTownSnapshot* newest = stats.GetWeekly().empty() ? nullptr : &stats.GetWeekly().front();
    // The figure listed beside a town. Page 7 reads the living town, the other pages the front
    // weekly snapshot, with 0 when there is none or the town lies beyond it.
    auto townValue = [&](uint32_t t) -> int32_t {
        if (m_page == 7) {
            const CTown* town = world.GetTown(t);
            return town ? town->population : 0;
        }
        if (!newest || t >= newest->towns.size()) return 0;
        const CTownSample& s = newest->towns[t];
        const size_t good = std::min<size_t>(m_chosenGood, kGoodsCount - 1);
        if (m_page == 8) return static_cast<int32_t>(s.dailyCounter);
        if (m_page == 9) return s.production[good];
        return s.stock[good];
    };
    switch (m_page) {
    case 3:
    case 4:
    case 5:
        r.kind = CChoiceParchment::kGoods;
        for (int g = 0; g < kGoodsCount; ++g)
            if (!othersHold(m_goodSlots, kGoodsCount, static_cast<uint32_t>(g)))
                r.items.push_back(static_cast<uint8_t>(g));
        r.noneEntry = anotherValid(m_goodSlots, kGoodsCount);
        // The list writes straight into the slot, so the choice is in place when Update rebuilds
        // the page.
        r.result = &m_goodSlots[static_cast<size_t>(slot)];
        break;
    case 7:
    case 8:
    case 9:
    case 10:
        r.kind = CChoiceParchment::kTowns;
        for (uint32_t t = 0; t < world.GetTownCount(); ++t)
            if (!othersHold(m_townSlots, world.GetTownCount(), t)) {
                r.items.push_back(static_cast<uint8_t>(t));
                r.values.push_back(townValue(t));
            }
        // Pages 7 to 10 become orders 0 to 3; the merchant pages 16 to 18 continue with 4 to 6.
        r.order = m_page - 7;
        r.noneEntry = anotherValid(m_townSlots, world.GetTownCount());
        r.result = &m_townSlots[static_cast<size_t>(slot)];
        break;
    case 16:
    case 17:
    case 18:
        r.kind = CChoiceParchment::kMerchants;
        // Counts down, as the test comes before the decrement: five merchants are listed from 4 to
        // 0. The cap keeps the number that marks an empty slot out of the list.
        for (uint32_t m = std::min<uint32_t>(world.GetMerchantCount(), kEmptySlot); m-- > 0;) {
            const CMerchant* merchant = world.GetMerchant(static_cast<uint16_t>(m));
            if (!merchant || (merchant->computerFlags & CStatistics::kExcludedControlBit) ||
                othersHold(m_merchantSlots, world.GetMerchantCount(), m))
                continue;
            r.items.push_back(static_cast<uint8_t>(m));
            // Stays 0 on page 18 for a merchant without a history. One value is pushed for every
            // item, so both lists keep the same length and order.
            int32_t value = 0;
            if (m_page == 16) value = merchant->companyValue;
            else if (m_page == 17) value = merchant->fleetCapacity;
            else if (const CMerchantHistory* h = stats.FindMerchantHistory(static_cast<uint16_t>(m)))
                value = static_cast<int32_t>(h->weekly[0].totalReputation);
            r.values.push_back(value);
        }
        r.order = 4 + m_page - 16;
        r.noneEntry = anotherValid(m_merchantSlots, world.GetMerchantCount());
        r.result = &m_merchantSlots[static_cast<size_t>(slot)];
        break;
    default: return false;
    }
    r.count = static_cast<uint16_t>(r.items.size());
    r.done = &m_selection;
    m_choice.GetRequest() = std::move(r);
    m_choice.Open();
    return true;
}

} // namespace velmora
