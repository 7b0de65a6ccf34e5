// The statistics side menu: its settings, its buttons, the page radios, the
// slides that open and close the statistics window, and the slow clock of a
// one-player game while it shows.
#include "sidemenus/SideMenuStatistik.h"

#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/TextLayout.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/FrontEnd.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/FormattedText.h"
#include "parchments/ParchmentBase.h"
#include "parchments/ParchmentPainter.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/GameSettings.h"

#include <algorithm>

namespace velmora {

namespace {

// Runs a side menu that steers a separate statistics window through four category buttons and a
// column of page buttons. Load must come first, as it prepares the buttons and the window. SlideIn
// then puts the buttons on the top screen and opens the window, OnOpened labels the pages and
// slows the clock, and Update turns clicks into a category or page change. SlideOut closes the
// window and gives the speed back, and OnClosed takes the buttons off the screen. Pages are
// numbered across all categories, so slot i of a category is page kCategoryStart[category] + i.
constexpr int kStatistikCentreMode = 3;
// The order of the category buttons along the menu row.
constexpr std::array<int, 4> kStatistikRowOrder = {2, 3, 0, 1};

} // namespace

CSideMenu_Statistik::CSideMenu_Statistik() : CMenuBase("CMenuBase") {}

// The screen is handed the addresses of buttons that are members here, so Reset has to remove them
// before they are destroyed.
CSideMenu_Statistik::~CSideMenu_Statistik() { Reset(); }

// Indexed by category number, not by place in the button row; an unknown category gives an empty
// title.
std::string_view CSideMenu_Statistik::CategoryTitle(int category) {
    switch (category) {
    case 0: return "Ciudades";
    case 1: return "Comparativa de ciudades";
    case 2: return "Información general de la compañía"_cp;
    case 3: return "Competencia";
    default: return {};
    }
}

bool CSideMenu_Statistik::Load(std::string file, int) {
    const std::string section = kSection;
    auto str = [&](const char* key) { return g_ScriptCache.GetString(section, key, kDefaultFile, file); };
    const std::string buttons = str("BtnFile");
    const std::string window = str("PrmFile");
    const int first = g_ScriptCache.GetInt(section, "firstButtonID", 0, file);
    const int parchment = g_ScriptCache.GetInt(section, "ParchmentID", 0, file);
    // The category buttons need consecutive IDs in the button file, starting at firstButtonID.
    for (int i = 0; i < kCategories; ++i) m_categoryButtons[static_cast<size_t>(i)].Load(buttons, first + i);
    for (size_t i = 0; i < kPageButtons; ++i) {
        CKestrelButton& b = m_pageButtons[i];
        SharedButtonTemplates().Get(kPageTemplate).CopyTo(b);
        b.SetColor(1, kPageText);
        b.SetColor(2, kPageHighlight);
        b.BindValue(&m_values[i]);
        b.SetType(CKestrelButton::kCheck);
    }
    m_captionHeight = static_cast<uint16_t>(std::max(DefaultTextMetrics().FontHeight(kCaptionFont), 0));
    m_window.Load(window, parchment);
    // When the window reports that it closed, the menu rolls up with it.
    m_window.SetOnClose([this] { CloseIfActive(); });
    m_category = kFirstCategory;
    m_buttonsAdded = 0;
    // Layout comes last because it reads the button sizes and the caption height set above.
    LayoutButtons();
    return true;
}

// The page count is the distance to the next category's start, so kCategoryStart needs one entry
// more than there are categories. Out-of-range categories are clamped to the first or last.
int CSideMenu_Statistik::PagesOf(int category) const {
    const int c = std::clamp(category, 0, kCategories - 1);
    return kCategoryStart[static_cast<size_t>(c) + 1] - kCategoryStart[static_cast<size_t>(c)];
}

// Spreads the category buttons over a row above the menu's origin with five equal gaps. A width of
// 200 with four buttons of 35 leaves 60, so each gap is 12 and the buttons start at 12, 59, 106
// and 153.
void CSideMenu_Statistik::LayoutButtons() {
    const Point3 origin = GetOrigin();
    const int menuWidth = GetWidth() > 0 ? GetWidth() : GetOriginWidth();
    int widths = 0;
    for (const CKestrelButton& b : m_categoryButtons) widths += b.GetWidth();
    // A column narrower than the four buttons lets them touch, never overlap.
    const int gap = std::max((GetOriginWidth() - widths) / 5, 0);
    const int rowHeight = GetRowAnimHeight();
    const int y = origin.y - rowHeight + (rowHeight - m_categoryButtons[0].GetHeight()) / 2;
    int x = origin.x;
    for (int c : kStatistikRowOrder) {
        CKestrelButton& b = m_categoryButtons[static_cast<size_t>(c)];
        x += gap;
        b.SetPos(x, y, origin.z);
        x += b.GetWidth();
    }
    // The first button's height serves for the whole column. Room is reckoned for all page
    // buttons, even when the category has fewer pages, so switching category doesn't move them.
    const int h = m_pageButtons[0].GetHeight();
    int top = origin.y + m_captionHeight * 5 / 2;
    int step = h + h / 2;
    FitColumnOnScreen(kPageButtons, h, origin.y + m_captionHeight * 3 / 2, top, step);
    for (CKestrelButton& b : m_pageButtons) {
        b.SetPos(origin.x + (menuWidth - b.GetWidth()) / 2, top, origin.z);
        top += step;
    }
}

// If the window shows a page of another category, no button is ticked and all m_radio flags are 0.
// Choosing a category thus leaves the shown page alone until a page button is clicked.
void CSideMenu_Statistik::LabelPageButtons() {
    const int first = kCategoryStart[m_category];
    const int pages = PagesOf(m_category);
    const int page = m_window.GetPage();
    for (int i = 0; i < kPageButtons; ++i) {
        CKestrelButton& b = m_pageButtons[static_cast<size_t>(i)];
        const bool used = i < pages;
        const std::string label = used ? std::string(StatisticsPageNames()[static_cast<size_t>(first + i)].label) : " ";
        b.SetText(label);
        b.SetCheckText(label);
        b.Enable(used);
        b.SetVisible(used);
        const bool chosen = used && first + i == page;
        b.SetChecked(chosen);
        m_radio[static_cast<size_t>(i)] = chosen ? 1 : 0;
    }
}

bool CSideMenu_Statistik::IsOnePlayerGame() const {
    return TheSession().State().settings.gameType >= CGameSettings::kSinglePlayer;
}

// Does nothing while this menu is open or sliding either way.
void CSideMenu_Statistik::Open() {
    if (GetCurrent() == this && GetSlideState() != kClosed) return;
    Toggle(this, nullptr);
}

// The checks on the slide state let the window's close callback arrive during the menu's own
// closing without toggling it again.
void CSideMenu_Statistik::CloseIfActive() {
    if (GetCurrent() != this || GetSlideState() == kClosing || GetSlideState() == kClosed) return;
    Toggle(nullptr, nullptr);
}

void CSideMenu_Statistik::SlideIn() {
    // -1 means that no speed is waiting to be restored.
    m_rememberedSpeed = -1;
    m_category = kFirstCategory;
    m_radio = {1, 0, 0, 0, 0, 0, 0};
    // The screen is kept so that OnClosed and Reset remove the buttons from the one they were
    // added to, even if another screen is on top by then.
    m_screen = g_ScreenList.GetTopScreen();
    if (!m_buttonsAdded && m_screen) {
        for (CKestrelButton& b : m_categoryButtons) {
            if (m_screen->IndexOfChild(&b) < 0) m_screen->AddChild(&b);
            b.SetVisible(true);
            b.Enable(true);
        }
        m_buttonsAdded = 1;
    }
    LayoutButtons();
    const int first = kCategoryStart[m_category];
    for (int i = 0; i < kPageButtons; ++i) {
        CKestrelButton& b = m_pageButtons[static_cast<size_t>(i)];
        // A menu unrolled again before it closed kept its category buttons
        // but not its page buttons.
        if (m_screen && m_screen->IndexOfChild(&b) < 0) m_screen->AddChild(&b);
        // Page buttons stay hidden and disabled during the slide; OnOpened shows the ones in use.
        // Their text is set already, because RenderToCache draws them.
        b.SetVisible(false);
        b.Enable(false);
        const std::string label =
            first + i < 27 ? std::string(StatisticsPageNames()[static_cast<size_t>(first + i)].label) : " ";
        b.SetText(label);
        b.SetCheckText(label);
    }
    CMenuBase::SlideIn();
    // Other parchments are closed before this window opens, so the sweep can't take it down again.
    CParchmentBase::CloseAll(false);
    m_window.SetMenuLeft(GetOrigin().x);
    m_window.Open();
}

void CSideMenu_Statistik::OnOpened() {
    LabelPageButtons();
    if (IsOnePlayerGame() && m_setSpeed) {
        // The old speed must be read before the slow one is set, or SlideOut would have nothing to
        // go back to.
        m_rememberedSpeed = g_GameOptions.gameSpeed;
        m_setSpeed(kSlowestSpeed);
    }
}

// m_radio remembers which slot was chosen last, so a button that is ticked without its flag is the
// new click. With slot 0 chosen and slot 2 clicked, both are ticked; slot 0 is skipped because of
// its flag, and slot 2 takes over the flag, clears the other ticks and selects page first + 2.
void CSideMenu_Statistik::UpdateRadios() {
    const int first = kCategoryStart[m_category];
    for (CKestrelButton& b : m_pageButtons)
        if (b.IsChecked() && !b.IsVisible()) b.SetChecked(false);
    for (int i = 0; i < kPageButtons; ++i) {
        CKestrelButton& b = m_pageButtons[static_cast<size_t>(i)];
        if (!b.IsVisible() || !b.IsChecked() || m_radio[static_cast<size_t>(i)]) continue;
        for (int k = 0; k < kPageButtons; ++k) {
            m_radio[static_cast<size_t>(k)] = k == i ? 1 : 0;
            if (k != i) m_pageButtons[static_cast<size_t>(k)].SetChecked(false);
        }
        m_window.SelectPage(first + i);
        return;
    }
    const bool any = std::any_of(m_pageButtons.begin(), m_pageButtons.end(),
                                 [](const CKestrelButton& b) { return b.IsChecked(); });
    if (any) return;
    // A click took the tick off the shown page: it stays shown.
    bool restored = false;
    for (int i = 0; i < kPageButtons; ++i)
        if (m_radio[static_cast<size_t>(i)]) {
            m_pageButtons[static_cast<size_t>(i)].SetChecked(true);
            restored = true;
        }
    // Without a flag the tick follows the window's page, but only if that page belongs to this
    // category.
    const int index = m_window.GetPage() - first;
    if (!restored && index >= 0 && index < PagesOf(m_category))
        m_pageButtons[static_cast<size_t>(index)].SetChecked(true);
}

void CSideMenu_Statistik::Update() {
    CMenuBase::Update();
    // Clicks count only when the menu is fully open.
    if (GetSlideState() != kOpen) return;
    for (int c = 0; c < kCategories; ++c)
        if (m_categoryButtons[static_cast<size_t>(c)].WasClicked()) {
            // The category changes before the labels are made and before UpdateRadios runs, since
            // both work out page numbers from it.
            m_category = static_cast<uint16_t>(c);
            LabelPageButtons();
            InvalidateArea();
            break;
        }
    UpdateRadios();
}

void CSideMenu_Statistik::Draw(RenderTarget frame, Point3 origin) {
    CMenuBase::Draw(frame, origin);
    DrawOpenContent(frame, origin, [&](Point3 p) {
        IParchmentPainter& painter = ParchmentPainter();
        const std::string_view title = CategoryTitle(m_category);
        const int middle = p.x + GetWidth() / 2;
        const int y = p.y + m_captionHeight - 1;
        // A title wider than the menu takes the largest smaller font it fits.
        ITextMetrics& metrics = DefaultTextMetrics();
        // The search ends at font 1, even if the title is still too wide there.
        int font = kCaptionFont;
        while (font > 1 && metrics.TextWidth(font, title) > GetWidth() - 2 * kCaptionMargin) --font;
        // The highlight goes down first, one pixel right of and below the text, so the text covers
        // it and leaves an edge.
        painter.Text(font, kStatistikCentreMode, middle + 1, y, title, kCaptionHighlight);
        painter.Text(font, kStatistikCentreMode, middle, y - 1, title, kCaptionText);
    });
}

void CSideMenu_Statistik::RenderToCache() {
    CMenuBase::RenderToCache();
    // The slide shows the page buttons the open menu will show.
    DrawOnCache([this](int cache, Point3 shift) {
        const int pages = PagesOf(m_category);
        for (int i = 0; i < pages && i < kPageButtons; ++i) {
            CKestrelButton& b = m_pageButtons[static_cast<size_t>(i)];
            // The buttons are hidden and disabled during the slide, so they are switched on just
            // for this drawing and then put back as they were.
            const bool visible = b.IsVisible(), enabled = b.IsEnabled();
            b.Enable(true);
            b.SetVisible(true);
            b.Draw(cache, shift);
            b.Enable(enabled);
            b.SetVisible(visible);
        }
    });
}

void CSideMenu_Statistik::SlideOut() {
    // The state is read before the base class starts the slide, so a menu that was already closed
    // doesn't touch the speed.
    const SlideState before = GetSlideState();
    CMenuBase::SlideOut();
    m_window.Close();
    for (CKestrelButton& b : m_pageButtons) {
        b.Enable(false);
        b.SetVisible(false);
    }
    // The clock goes back only if nobody chose another speed meanwhile.
    if (IsOnePlayerGame() && before != kClosed && m_rememberedSpeed >= 0 && m_setSpeed &&
        TheSession().msPerTick == kSpeedMsPerTick[kSlowestSpeed])
        m_setSpeed(m_rememberedSpeed);
    m_rememberedSpeed = -1;
}

void CSideMenu_Statistik::OnClosed() {
    // When this same menu is pending again, its category buttons stay on the screen, and
    // m_buttonsAdded tells SlideIn not to add them a second time.
    if (m_buttonsAdded && GetPending() != this) {
        if (m_screen)
            for (CKestrelButton& b : m_categoryButtons) m_screen->RemoveChild(&b);
        m_buttonsAdded = 0;
    }
    if (m_screen)
        for (CKestrelButton& b : m_pageButtons) m_screen->RemoveChild(&b);
    CMenuBase::OnClosed();
}

// The buttons leave the screen before they are reset, and m_screen is cleared so that a second
// Reset, such as the destructor's, doesn't use it again.
void CSideMenu_Statistik::Reset() {
    if (m_screen) {
        for (CKestrelButton& b : m_categoryButtons) m_screen->RemoveChild(&b);
        for (CKestrelButton& b : m_pageButtons) m_screen->RemoveChild(&b);
    }
    m_screen = nullptr;
    m_buttonsAdded = 0;
    for (CKestrelButton& b : m_categoryButtons) b.Reset();
    for (CKestrelButton& b : m_pageButtons) b.Reset();
    for (CListValue& v : m_values) v.Clear();
    // The window goes without rolling up a menu that is being reset.
    m_window.SetOnClose(nullptr);
    m_window.Release();
    m_rememberedSpeed = -1;
    CMenuBase::Reset();
}

} // namespace velmora
