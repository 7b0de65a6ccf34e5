/*
 * Keeps a building's page buttons, interior picture and large window in step while its side menu
 * slides in, stands open and slides out. SlideIn puts the buttons on the top screen, hidden, and
 * calls ShowBuilding; OnOpened makes them usable; Update turns a checked button into a page
 * request to the window. SlideOut hides the buttons and closes picture and window, and OnClosed
 * takes the buttons off the screen remembered in m_screen. PrepareOpen has to run before a
 * reopening, because it clears the flag that lets SlideIn add the buttons again.
 */
#include "buildings/BuildingMenu.h"

#include "2DLib/RDXFont.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/SoundManager.h"
#include "ui/Session.h"
#include "buildings/BuildingParchment.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/DialogParchment.h"
#include "parchments/FormattedText.h"
#include "parchments/ParchmentPainter.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "townview/InteriorPanel.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"
#include "world/Random.h"

#include <algorithm>

namespace velmora {

namespace {
constexpr int kMenuTitleCentred = 3;
} // namespace

// The clamp keeps m_count within the fixed button and value arrays, so loops up to m_count need no
// further bounds check.
CBuildingMenu::CBuildingMenu(int buttons, bool readsHeadingFont, bool loadsOwnButton)
    : m_count(std::clamp(buttons, 0, kMaxPageButtons)), m_readsHeadingFont(readsHeadingFont),
      m_loadsOwnButton(loadsOwnButton) {}

CBuildingMenu::~CBuildingMenu() {
    for (CKestrelButton& b : m_buttons)
        if (m_screen && m_screen->IndexOfChild(&b) >= 0) m_screen->RemoveChild(&b);
}

const CGameState& CBuildingMenu::State() { return TheSession().State(); }

// Falls back to town 0 without a town view, for a negative number and for one past the last town:
// with 24 towns, 23 is kept and 24 becomes 0.
int CBuildingMenu::CurrentTown() {
    const int town = FindWindow<CLightningView>() ? FindWindow<CLightningView>()->GetTown() : 0;
    return town >= 0 && static_cast<uint32_t>(town) < State().world.GetTownCount() ? town : 0;
}

Rect CBuildingMenu::TownViewArea() {
    if (!FindWindow<CLightningView>()) return CDialogParchment::GetViewArea();
    const CLightningView& v = *FindWindow<CLightningView>();
    return v.ScreenArea();
}

// The comparison is strict: with p = 0.25 a draw of 8192 gives exactly 0.25 and fails, while 8193
// succeeds.
bool CBuildingMenu::Roll(double p) { return InterfaceRand().Next() / 32768.0 > p; }

bool CBuildingMenu::Load(std::string file, int) {
    if (m_loadsOwnButton && m_count > 0) {
        m_buttons[0].Load(CButtonTemplates::kScript, kButtonTemplate);
        for (int i = 1; i < m_count; ++i) m_buttons[0].CopyTo(m_buttons[static_cast<size_t>(i)]);
    } else {
        for (int i = 0; i < m_count; ++i)
            SharedButtonTemplates().Get(kButtonTemplate).CopyTo(m_buttons[static_cast<size_t>(i)]);
    }
    for (int i = 0; i < m_count; ++i) {
        CKestrelButton& b = m_buttons[static_cast<size_t>(i)];
        b.SetColor(1, kButtonText);
        // The button is bound to the address of its record in m_values, so both arrays have to
        // stay in place while the buttons are in use.
        b.BindValue(&m_values[static_cast<size_t>(i)]);
        b.SetType(CKestrelButton::kCheck);
        const std::string caption = GetCaption(i);
        b.SetText(caption);
        b.SetCheckText(caption);
    }
    if (m_readsHeadingFont) {
        const int font = g_ScriptCache.GetInt(kHeadingSection, "HeadlFont", kDefaultHeadingFont, file);
        // A negative font height is raised to 0 before the cast, which would otherwise wrap it to
        // a large unsigned value and push the column far down.
        m_headingHeight = static_cast<uint16_t>(std::max(GetFont(font).GetHeight(), 0));
    }
    return true;
}

bool CBuildingMenu::PrepareOpen() {
    m_buttonsPlaced = false;
    return true;
}

void CBuildingMenu::ToggleSelf(Opener opener) { ShowOrRollUp(opener); }

void CBuildingMenu::ClearPageButtons() {
    for (int i = 0; i < m_count; ++i) m_buttons[static_cast<size_t>(i)].SetChecked(false);
    m_selected = kNoPage;
}

void CBuildingMenu::ReleaseControls() {
    // Goes over the whole array rather than m_count, so unused slots are reset too.
    for (int i = 0; i < kMaxPageButtons; ++i) {
        CKestrelButton& b = m_buttons[static_cast<size_t>(i)];
        if (m_screen && m_screen->IndexOfChild(&b) >= 0) m_screen->RemoveChild(&b);
        b.Reset();
        m_values[static_cast<size_t>(i)].Clear();
    }
    m_buttonsPlaced = false;
    m_selected = kNoPage;
}

// The first button stands for the whole column, since Load copies them all from one template.
int CBuildingMenu::ButtonHeight() const { return m_count > 0 ? m_buttons[0].GetHeight() : 0; }

void CBuildingMenu::PlaceButton(int i, int y) {
    CKestrelButton& b = m_buttons[static_cast<size_t>(i)];
    const Point3 origin = GetOrigin();
    // The origin width stands in while the menu has no width of its own yet, so that the buttons
    // can be centred before it unrolls.
    const int width = GetWidth() > 0 ? GetWidth() : GetOriginWidth();
    b.SetPos(origin.x + (width - b.GetWidth()) / 2, y, kButtonDepth);
}

void CBuildingMenu::FitColumn(int shown, int& top, int& step) const {
    FitColumnOnScreen(shown, ButtonHeight(), GetOrigin().y + 2 * m_headingHeight, top, step);
}

// The shown buttons are counted first because FitColumn needs the number of rows. It may change
// top and step, which are this call's own copies.
void CBuildingMenu::PlaceColumn(int top, int step) {
    int shown = 0;
    for (int i = 0; i < m_count; ++i) shown += ShowsButton(i) ? 1 : 0;
    FitColumn(shown, top, step);
    int y = top;
    for (int i = 0; i < m_count; ++i) {
        if (!ShowsButton(i)) continue;
        PlaceButton(i, y);
        y += step;
    }
}

void CBuildingMenu::PlaceButtons() {
    const int h = ButtonHeight();
    // With a heading height of 20 and buttons 30 high, the column asks to start 50 below the
    // menu's origin with rows 45 apart; FitColumn passes 40 below the origin as the upper limit.
    PlaceColumn(GetOrigin().y + m_headingHeight * 5 / 2, h + h / 2);
}

bool CBuildingMenu::ParchmentShown() const { return m_parchment && m_parchment->IsOpenForMenu(); }

void CBuildingMenu::ShowBuilding() {
    CParchmentBase::CloseAll(false);
    const int set = GetInteriorSet();
    if (set >= 0) {
        if (FindWindow<CInteriorPanel>()) {
            FindWindow<CInteriorPanel>()->Open();
            FindWindow<CInteriorPanel>()->SelectSet(set);
            StartOpeningAnimations();
        }
        m_pictureClear = true;
        // A filter that is already on is left as it is, so bringing the window back does not set
        // it again.
        if (g_SoundManager && !g_SoundManager->IsLowPassFilterOn())
            g_SoundManager->SetLowPassFilter(true, static_cast<uint8_t>(set));
    }
    if (m_parchment) {
        // The window must know its menu before it opens, because its Close uses that link to slide
        // the menu shut.
        m_parchment->SetMenu(this);
        m_parchment->Open();
    }
}

void CBuildingMenu::SlideIn() {
    m_screen = g_ScreenList.GetTopScreen();
    m_selected = kNoPage;
    if (!m_buttonsPlaced) {
        for (int i = 0; i < m_count; ++i) {
            CKestrelButton& b = m_buttons[static_cast<size_t>(i)];
            if (m_screen && m_screen->IndexOfChild(&b) < 0) m_screen->AddChild(&b);
            // Hidden and disabled during the slide, when RenderToCache's picture of the buttons
            // stands in for them; OnOpened shows the real ones.
            b.SetVisible(false);
            b.Enable(false);
            m_values[static_cast<size_t>(i)].Clear();
        }
        PlaceButtons();
        m_buttonsPlaced = true;
    }
    CMenuBase::SlideIn();
    ShowBuilding();
}

void CBuildingMenu::OnOpened() {
    for (int i = 0; i < m_count; ++i) {
        CKestrelButton& b = m_buttons[static_cast<size_t>(i)];
        const bool shown = ShowsButton(i);
        b.SetVisible(shown);
        b.SetChecked(false);
        const int enable = EnablesButton(i);
        if (shown && enable >= 0) b.Enable(enable != 0);
    }
    if (m_pageOnOpen >= 0 && m_pageOnOpen < m_count && ShowsButton(m_pageOnOpen)) {
        m_buttons[static_cast<size_t>(m_pageOnOpen)].SetChecked(true);
        // The button is checked but m_selected stays empty, so the next Update sees a new choice
        // and passes the page to the window.
        m_selected = kNoPage;
    }
    m_pageOnOpen = -1;
}

void CBuildingMenu::OnMoved() { PlaceButtons(); }

void CBuildingMenu::VeilPicture(int) {
    if (auto* interiorPanel = FindWindow<CInteriorPanel>()) interiorPanel->ShowCover();
}

void CBuildingMenu::OnPageChosen(int button) {
    if (m_parchment) m_parchment->SetPage(PageOfButton(button));
}

void CBuildingMenu::Update() {
    CMenuBase::Update();
    const SlideState state = GetSlideState();
    if ((state == kOpening || (state == kOpen && ReshowsWhileOpen())) && !ParchmentShown()) ShowBuilding();
    UpdateOwnState();
    if (state != kOpen) return;
    const uint8_t before = m_selected;
    for (int i = 0; i < m_count; ++i) {
        CKestrelButton& b = m_buttons[static_cast<size_t>(i)];
        if (!b.IsChecked()) continue;
        // Tested before the comparison with m_selected, so a picture that ShowBuilding has brought
        // back is veiled again even when the page stays the same.
        if (m_pictureClear) {
            VeilPicture(i);
            m_pictureClear = false;
        }
        // The old page's button is still checked when another is clicked. With page 2 chosen and 4
        // clicked, button 2 is passed over, button 4 differs, all are unchecked and 4 becomes the
        // selection.
        if (i != m_selected) {
            for (int k = 0; k < m_count; ++k) m_buttons[static_cast<size_t>(k)].SetChecked(false);
            m_selected = static_cast<uint8_t>(i);
            break;
        }
    }
    // Checking the chosen button again every frame means a click on it cannot release it. kNoPage
    // is 255, above any possible m_count, so it fails this test without a special case.
    if (m_selected < m_count) m_buttons[m_selected].SetChecked(true);
    if (m_selected != before && m_selected < m_count) OnPageChosen(m_selected);
    if (!ParchmentShown()) {
        Toggle(nullptr, nullptr);
        return;
    }
    UpdateAmbient();
}

void CBuildingMenu::SlideOut() {
    CMenuBase::SlideOut();
    for (int i = 0; i < m_count; ++i) {
        CKestrelButton& b = m_buttons[static_cast<size_t>(i)];
        b.Enable(false);
        b.SetVisible(false);
        b.SetChecked(false);
    }
    if (GetInteriorSet() >= 0 && FindWindow<CInteriorPanel>()) FindWindow<CInteriorPanel>()->Close();
    m_selected = kNoPage;
    m_pageOnOpen = -1;
    // Comes after the base has begun the slide, because the window's Close toggles the menu if it
    // still finds it open or opening.
    if (ParchmentShown()) m_parchment->Close();
}

void CBuildingMenu::OnClosed() {
    if (m_screen)
        for (int i = 0; i < m_count; ++i) m_screen->RemoveChild(&m_buttons[static_cast<size_t>(i)]);
    if (g_SoundManager && g_SoundManager->IsLowPassFilterOn()) g_SoundManager->SetLowPassFilter(false, 0);
    CleanUpClosed();
    // The building's scenes end with its picture.
    if (auto* panel = FindWindow<CInteriorPanel>(); panel && GetInteriorSet() >= 0 && panel->GetCurrentSet() == GetInteriorSet())
        panel->StopAllAnimations();
    CMenuBase::OnClosed();
}

void CBuildingMenu::DrawTitle(Point3 p, int width, std::string_view title) {
    IParchmentPainter& painter = ParchmentPainter();
    // The highlight goes first, one pixel right and down, so that the dark text lies over it.
    painter.Text(kTitleFont, kMenuTitleCentred, p.x + width / 2 + 1, p.y + kTitleTop + 1, title, kCaptionHighlight);
    painter.Text(kTitleFont, kMenuTitleCentred, p.x + width / 2, p.y + kTitleTop, title, kCaptionText);
}

void CBuildingMenu::Draw(RenderTarget frame, Point3 origin) {
    DrawOverBase(frame, origin, [this](Point3 p) {
        DrawTitle(p, GetWidth(), GetTitle());
        DrawStatus(p);
    });
}

void CBuildingMenu::RenderToCache() {
    CMenuBase::RenderToCache();
    // The buttons slide with the menu as part of its picture; they become
    // controls of their own once it has opened.
    DrawOnCache([this](int cache, Point3 shift) {
        for (int i = 0; i < m_count; ++i) {
            if (!ShowsButton(i)) continue;
            CKestrelButton& b = m_buttons[static_cast<size_t>(i)];
            // The picture has to show the enabled state that OnOpened will set, so that state is
            // applied for the drawing only and the button's own is put back afterwards.
            const bool enabled = b.IsEnabled();
            const int enable = EnablesButton(i);
            if (enable >= 0) b.Enable(enable != 0);
            b.SetVisible(true);
            b.Draw(cache, shift);
            b.SetVisible(false);
            b.Enable(enabled);
        }
    });
}

} // namespace velmora
