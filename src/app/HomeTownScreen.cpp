/*
 * Puts the towns of the session's map setup on a chart as buttons and turns a click on one that
 * allows merchants into the new-game screen's home town. Load builds the child list and the three
 * template buttons; Prepare must follow it before a run, as it copies a template into a button for
 * each town of the setup. OnFrame then polls clicks first and hovering second, and passes the
 * hovered entry to ShowTownInfo, which rebuilds the panel only when the entry changes. An entry is
 * an index into the map setup throughout, and the town count stands for no town.
 */
#include "app/HomeTownScreen.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXFont.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "ui/FrontEnd.h"
#include "app/NewGameScreen.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "session/GameSession.h"
#include "session/MapSetup.h"
#include "sim/GameState.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr int kPromptFont = 1;
constexpr int kPromptHeight = 20;
constexpr int kTitleSection = 0, kRowSection = 1, kLegendSection = 2;
// A town's mark stands over its symbol on the chart, drawn at a third.
constexpr int kChartScale = 3;
constexpr int kMarkOffset = 9;
constexpr int kPanelGap = 10;
constexpr int kPanelRightGap = 36;
constexpr std::string_view kPrompt =
    " Elige tu residencia pulsando con el botón izquierdo del ratón sobre una de las ciudades hanseáticas."_cp;
// Indexed by Kind, so the order must stay trading post, home town, office town.
constexpr std::string_view kPrefixes[3] = {"Estación comercial de "_cp, "Ciudad de ", "Oficina comercial de "};

// The good each production bit stands for; bit 6 also gives good 13 and
// bit 17 goods 10 and 2.
constexpr int kBitGoods[17] = {9, 2, 3, 12, 5, 0, 1, 11, 8, 4, 16, 14, 7, 18, 19, 15, 17};
// Good 13 comes on top of the good that bit 6 has in the table, which is good 1.
constexpr int kExtraGoodBit = 6, kExtraGood = 13;
constexpr int kPairBit = 17;
constexpr int kPairGoods[2] = {10, 2};

CHomeTownScreen* s_homeTown = nullptr;

// Changes a child's place but not its rank: it is taken out and put back at the same index with
// the new position. A drawable that is not a child of the screen only gets the new offset.
void Move(CScreen& screen, CDrawable& d, int x, int y) {
    d.SetOffset3({x, y, 0});
    const int index = screen.IndexOfChild(&d);
    if (index < 0) return;
    screen.RemoveChild(&d);
    screen.InsertChild(index, &d, {x, y, 0});
}

} // namespace

CHomeTownScreen::CHomeTownScreen() : CScreen("CHomeTownScreen") {
    s_homeTown = this;
    Reset();
}

CHomeTownScreen::~CHomeTownScreen() {
    Reset();
    // Another instance may have registered itself since; its pointer must survive this destructor.
    if (s_homeTown == this) s_homeTown = nullptr;
}

void CHomeTownScreen::Reset() {
    // The release needs the file name the list was loaded under, so it comes before m_file is
    // cleared. The flag keeps a second Reset from releasing again.
    if (m_texturesLoaded) g_ResourceTable.ReleaseTexList(m_file, kTextureList);
    m_texturesLoaded = false;
    m_file.clear();
    m_panel = {};
    for (CKestrelButton& b : m_towns) b.Reset();
    for (auto* rows : {&m_highRows, &m_mediumRows})
        for (CKestrelTextBox& row : *rows) {
            row.SetVisible(false);
            row.Reset();
        }
    for (CKestrelTextBox* box : {&m_title, &m_highLegend, &m_mediumLegend}) box->Reset();
    for (CKestrelButton& b : m_templates) b.Reset();
    m_network = false;
    m_townCount = 0;
    m_shown = 0;
    m_rowCount = 0;
}

CHomeTownScreen::Kind CHomeTownScreen::KindOf(uint8_t flags) {
    // The home-town bit is tested first and wins: flags 0xC0 give kHomeTown, 0x80 alone gives
    // kOfficeTown, neither gives kTradingPost.
    if (flags & kHomeTownFlag) return kHomeTown;
    if (flags & kOfficeFlag) return kOfficeTown;
    return kTradingPost;
}

// Walks the table in bit order, then appends the extras. Bits 0, 6 and 17 together (mask 0x20041)
// give 9, 1, 13, 10, 2. Bits above 17 are ignored.
std::vector<int> CHomeTownScreen::GoodsOf(uint32_t mask) {
    std::vector<int> goods;
    for (int bit = 0; bit < 17; ++bit)
        if (mask & (1u << bit)) goods.push_back(kBitGoods[bit]);
    if (mask & (1u << kExtraGoodBit)) goods.push_back(kExtraGood);
    if (mask & (1u << kPairBit)) goods.insert(goods.end(), std::begin(kPairGoods), std::end(kPairGoods));
    return goods;
}

void CHomeTownScreen::PanelRows(uint32_t high, uint32_t medium, std::vector<std::string>& highRows,
                                std::vector<std::string>& mediumRows) {
    auto rows = [](uint32_t mask) {
        std::vector<std::string> texts;
        for (int good : GoodsOf(mask)) texts.push_back(" " + std::string(GoodName(good)));
        // Byte by byte, as the names' code page orders them.
        std::stable_sort(texts.begin(), texts.end());
        return texts;
    };
    highRows = rows(high);
    mediumRows = rows(medium);
    // Equal lengths let ShowTownInfo fill both columns with one row index; the empty texts also
    // overwrite what an earlier town left in those rows.
    const size_t n = std::max(highRows.size(), mediumRows.size());
    highRows.resize(n);
    mediumRows.resize(n);
}

const CMapSetup* CHomeTownScreen::Setup() const { return TheSession().mapSetup.get(); }

bool CHomeTownScreen::Load(std::string file, int section) {
    m_file = file;
    // A repeated Load without a Reset between must not load the texture list a second time, since
    // Reset releases it once.
    if (!m_texturesLoaded) m_texturesLoaded = g_ResourceTable.LoadTexList(file, kTextureList);
    AttachChild(&m_map);
    CScreen::Load(file, section);
    // The sections 0 to 2 match the values of Kind. The templates never become children; they only
    // serve as sources for Prepare's copies.
    for (int kind = 0; kind < 3; ++kind) m_templates[static_cast<size_t>(kind)].Load(file, kind);
    while (GetChildCount() > 0) RemoveChild(GetChild(GetChildCount() - 1));
    // The child list is empty at this point, so the order of the AddChildAt calls from here on is
    // the final order. All forty buttons go in hidden, since the setup's town count is read only
    // in Prepare.
    for (CKestrelButton& town : m_towns) {
        town.SetVisible(false);
        AddChildAt(&town, {});
    }
    m_prompt.Load(file, kRowSection);
    m_prompt.SetText(std::string(kPrompt));
    // The prompt is aligned at its right end: a text 600 pixels wide starts at 775 - 600 = 175.
    const int promptWidth = GetFont(kPromptFont).GetTextWidth(kPrompt);
    m_prompt.SetSize(promptWidth, kPromptHeight, 0);
    m_prompt.SetOffset3({kPromptRight - promptWidth, kPromptTop, 0});
    AddChildAt(&m_prompt, {kPromptRight - promptWidth, kPromptTop, 0});
    m_title.Load(file, kTitleSection);
    m_highLegend.Load(file, kLegendSection);
    m_highLegend.SetText(std::string(" Producción alta"_cp));
    m_mediumLegend.Load(file, kLegendSection);
    m_mediumLegend.SetText(std::string(" media"));
    for (CKestrelTextBox* box : {&m_title, &m_highLegend, &m_mediumLegend}) {
        box->SetVisible(false);
        AddChildAt(box, {});
    }
    for (int i = 0; i < kRows; ++i)
        for (CKestrelTextBox* row : {&m_highRows[static_cast<size_t>(i)], &m_mediumRows[static_cast<size_t>(i)]}) {
            row->Load(file, kRowSection);
            row->SetVisible(false);
            AddChildAt(row, {});
        }
    return true;
}

void CHomeTownScreen::Prepare(bool network) {
    m_network = network;
    const CMapSetup* setup = Setup();
    // A map setup holds at most forty towns, one button each.
    m_townCount = setup ? std::clamp<int>(setup->count, 0, kTowns) : 0;
    // The last run may have had more towns than this one; those buttons must not stay on the
    // chart.
    for (CKestrelButton& town : m_towns) town.SetVisible(false);
    // Has to come before the table is read for the symbol positions below.
    TheSession().LoadTownTable();
    const CTownTable& table = TheSession().State().townTable;
    for (int i = 0; i < m_townCount; ++i) {
        // The remainder keeps the setup's town index below the forty entries of the table.
        const TownTableEntry& site = table.Get(setup->townIndex[static_cast<size_t>(i)] % kTowns);
        CKestrelButton& town = m_towns[static_cast<size_t>(i)];
        town.Reset();
        m_templates[static_cast<size_t>(KindOf(setup->flags[static_cast<size_t>(i)]))].CopyTo(town);
        // The division scales the symbol's place down to the chart, the offset shifts the mark
        // over it: symbolX 600 gives 600 / 3 - 9 = 191.
        Move(*this, town, site.symbolX / kChartScale - kMarkOffset, site.symbolY / kChartScale - kMarkOffset);
        town.SetVisible(true);
    }
    for (auto* rows : {&m_highRows, &m_mediumRows})
        for (CKestrelTextBox& row : *rows) row.SetText(" ");
    // The panel of the last run is gone.
    m_shown = -1;
    // With m_shown at -1 this call cannot return early, so it takes the hiding branch and clears
    // the panel's state.
    ShowTownInfo(m_townCount);
}

int CHomeTownScreen::OnFrame() {
    CGameSession& session = TheSession();
    session.ProcessCommands(GetGameClock());
    // Tested after the commands have run, so a network game that they ended closes the screen in
    // the same frame.
    if (m_network && session.modeFlags == 0) return kScreenBack;
    if (g_KeyState[kVkEscape]) {
        // Cleared so that the same key press is not read again by the screen that follows.
        g_KeyState[kVkEscape] = 0;
        return kScreenBack;
    }
    const CMapSetup* setup = Setup();
    for (int i = 0; i < m_townCount; ++i) {
        if (!m_towns[static_cast<size_t>(i)].WasClicked()) continue;
        // Only a town where merchants may live can be chosen.
        if (setup && (setup->flags[static_cast<size_t>(i)] & kHomeTownFlag)) {
            // Stores the entry of the map setup, not the index into the town table.
            if (CNewGameScreen* newGame = GetNewGameScreen()) newGame->Choices().homeTown = i;
            return kScreenLeave;
        }
        break;
    }
    // Starts at the value for no town; the loop stops at the first button under the mouse, so the
    // lower entry wins where two overlap.
    int over = m_townCount;
    for (int i = 0; i < m_townCount && over == m_townCount; ++i)
        if (m_towns[static_cast<size_t>(i)].IsMouseOver()) over = i;
    ShowTownInfo(over);
    return kScreenContinue;
}

void CHomeTownScreen::ShowTownInfo(int entry) {
    // Called on every frame; without this test the panel would be laid out anew each time.
    if (entry == m_shown) return;
    m_shown = entry;
    const CMapSetup* setup = Setup();
    auto hideAll = [this] {
        for (CKestrelTextBox* box : {&m_title, &m_highLegend, &m_mediumLegend}) box->SetVisible(false);
        for (int i = 0; i < kRows; ++i) {
            m_highRows[static_cast<size_t>(i)].SetVisible(false);
            m_mediumRows[static_cast<size_t>(i)].SetVisible(false);
        }
    };
    if (entry < 0 || entry >= m_townCount || !setup) {
        hideAll();
        // The old rectangle must be reported before it is emptied, or the area the panel covered
        // would be lost.
        g_ScreenList.InvalidateRect(m_panel);
        m_panel = {};
        m_rowCount = 0;
        return;
    }
    g_ScreenList.InvalidateRect(m_panel);
    const size_t e = static_cast<size_t>(entry);
    const std::string_view name = setup->GetTownName(entry, &TheSession().State().names);
    m_title.SetText(std::string(kPrefixes[KindOf(setup->flags[e])]) + std::string(name));

    std::vector<std::string> high, medium;
    PanelRows(setup->fullTrades[e], setup->reducedTrades[e], high, medium);
    // A mask yields at most 17 + 1 + 2 = 20 goods, which is just kRows; the limit guards the row
    // arrays should the tables grow.
    m_rowCount = std::min<int>(static_cast<int>(high.size()), kRows);
    for (int i = 0; i < m_rowCount; ++i) {
        m_highRows[static_cast<size_t>(i)].SetText(high[static_cast<size_t>(i)]);
        m_mediumRows[static_cast<size_t>(i)].SetText(medium[static_cast<size_t>(i)]);
    }

    // Beside the town, on the side of the screen's middle.
    const CKestrelButton& town = m_towns[e];
    const int rowHeight = m_highRows[0].GetHeight(), rowWidth = m_highRows[0].GetWidth();
    const int legendHeight = m_highLegend.GetHeight();
    const int x = town.GetOffsetX() < GetWidth() / 2 ? town.GetOffsetX() + kPanelRightGap
                                                      : town.GetOffsetX() - kPanelGap - m_title.GetWidth();
    // In the lower half the panel's whole height is taken off. A town at y 500 with five rows of
    // 16, a title of 20 and a legend of 16 gives y = 500 - 10 - 80 - 20 - 16 = 374, so the panel
    // ends at 490, ten above the town.
    const int y = town.GetOffsetY() < GetHeight() / 2
                      ? town.GetOffsetY() + kPanelGap
                      : town.GetOffsetY() - kPanelGap - m_rowCount * rowHeight - m_title.GetHeight() - legendHeight;
    Move(*this, m_title, x, y);
    const int legendY = y + m_title.GetHeight();
    Move(*this, m_highLegend, x, legendY);
    Move(*this, m_mediumLegend, x + m_highLegend.GetWidth(), legendY);
    const int rowsY = legendY + legendHeight;
    for (int i = 0; i < m_rowCount; ++i) {
        Move(*this, m_highRows[static_cast<size_t>(i)], x, rowsY + i * rowHeight);
        Move(*this, m_mediumRows[static_cast<size_t>(i)], x + rowWidth, rowsY + i * rowHeight);
    }
    // Without goods there are no columns to measure, so the two legends set the width. A wider
    // title still extends the rectangle below.
    const int right = m_rowCount > 0 ? x + 2 * rowWidth : x + m_highLegend.GetWidth() + m_mediumLegend.GetWidth();
    m_panel = {x, y, std::max(right, x + m_title.GetWidth()), rowsY + m_rowCount * rowHeight};

    // Hides every row first, so that rows of a previous town with a longer list do not remain
    // under the new panel.
    hideAll();
    for (CKestrelTextBox* box : {&m_title, &m_highLegend, &m_mediumLegend}) box->SetVisible(true);
    for (int i = 0; i < m_rowCount; ++i) {
        m_highRows[static_cast<size_t>(i)].SetVisible(true);
        m_mediumRows[static_cast<size_t>(i)].SetVisible(true);
    }
}

CHomeTownScreen* GetHomeTownScreen() { return s_homeTown; }

void RegisterHomeTownScreen() {
    FrontEndScreenKind kind;
    // The constructor sets s_homeTown, so GetHomeTownScreen returns null until this function has
    // been run.
    kind.create = [] { return std::unique_ptr<CScreen>(std::make_unique<CHomeTownScreen>()); };
    RegisterFrontEndScreen(FrontEndScreen::HomeTown, std::move(kind));
}

} // namespace velmora
