/*
 * Opens, places, repaints and closes a building's large window, and gives derived windows their
 * session access, control handling and picture drawing. Open centres the window, puts it and its
 * close button on the top screen and notes the town and day; Update repaints on a new day and
 * reacts to the close button. Derived windows register their buttons and controls through
 * CopyButton and AddControl, and Close uses those two lists to take them off again. Closing also
 * slides the linked side menu shut, and that menu's SlideOut in turn closes the window, so m_shown
 * guards both ways.
 */
#include "buildings/BuildingParchment.h"

#include "2DLib/ResourceTable.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/Session.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/DialogParchment.h"
#include "parchments/FormattedText.h"
#include "session/GameSession.h"
#include "parchments/MenuBase.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

// The place numbers of the town view keep the town in their low seven bits.
constexpr int32_t kBuildingParchmentViewTownBits = 0x7F;

CScreen* BuildingParchmentTopScreen() { return g_ScreenList.GetTopScreen(); }

} // namespace

CBuildingParchment::CBuildingParchment() : CBuildingParchment("CParchmentBase") {}

CBuildingParchment::CBuildingParchment(const char* className) : CParchmentBase(className) {
    SetVisible(false);
    SetSize(kWidth, kHeight, 0);
}

CBuildingParchment::~CBuildingParchment() {
    // A window deleted while open leaves the screen; its menu stays as it is
    // (the game is ending). The window's own controls went with the derived
    // window, whose destructor detaches them first.
    if (!m_shown) return;
    m_shown = false;
    CParchmentBase::Close();
    if (CScreen* screen = BuildingParchmentTopScreen()) {
        screen->RemoveChild(this);
        screen->RemoveChild(&m_close);
    }
}

// The lists hold plain pointers to controls owned elsewhere, so this must run while those still
// exist. Both lists end up empty, and a second call does nothing.
void CBuildingParchment::DetachControls() {
    if (CScreen* screen = BuildingParchmentTopScreen()) {
        for (CKestrelButton* b : m_copies) screen->RemoveChild(b);
        for (CDrawable* c : m_controls) screen->RemoveChild(c);
    }
    m_copies.clear();
    m_controls.clear();
}

// A session set on the window takes precedence; State, LocalMerchant and Queue all go through
// here, so they agree on the same game.
CGameSession& CBuildingParchment::Session() const { return m_session ? *m_session : TheSession(); }
const CGameState& CBuildingParchment::State() const { return Session().State(); }
uint32_t CBuildingParchment::LocalMerchant() const { return Session().localMerchant; }
void CBuildingParchment::Queue(const CGameCommand& cmd) { Session().QueueCommand(cmd); }

void CBuildingParchment::Open() {
    if (m_shown) return;
    CScreen* screen = BuildingParchmentTopScreen();
    if (screen && screen->IndexOfChild(this) < 0) screen->AddChild(this);
    // Centred on the town view (halves truncated), else on the parchments'
    // view area.
    Rect view = CDialogParchment::GetViewArea();
    if (const CLightningView* town = FindWindow<CLightningView>()) view = town->ScreenArea();
    // In a view 800 wide the window's left edge lies (800 - 425) / 2 = 187 pixels from the view's
    // left.
    SetPos(view.left + (view.Width() - GetWidth()) / 2, view.top + (view.Height() - GetHeight()) / 2, kDepth);
    CParchmentBase::Open();
    // The template is copied before placing, because the position depends on the button's size:
    // one 40 wide would start at 425 - 40 - 3 = 382 in the window.
    SharedButtonTemplates().Get(kCloseStyle).CopyTo(m_close);
    PlaceControl(m_close, GetWidth() - m_close.GetWidth() - kCloseInset, GetHeight() - m_close.GetHeight() - kCloseInset);
    m_close.SetVisible(true);
    m_close.Enable(true);
    if (screen && screen->IndexOfChild(&m_close) < 0) screen->AddChild(&m_close);
    // Stays -1 when there is no town view or its place number is negative. Otherwise only the low
    // seven bits count, so place 130 gives town 2.
    m_town = -1;
    if (auto* view = FindWindow<CLightningView>(); view && view->GetTown() >= 0)
        m_town = view->GetTown() & kBuildingParchmentViewTownBits;
    m_page = kNoPage;
    // Noting the day here keeps the first Update from repainting again for a day that has not
    // changed.
    m_shownDay = State().world.tick / kTicksPerDay;
    SetVisible(true);
    m_shown = true;
    Repaint();
}

void CBuildingParchment::Close() {
    if (!m_shown) return;
    // Cleared before anything else: toggling the menu below can lead to its SlideOut, which would
    // call Close again, and that call then returns at once.
    m_shown = false;
    CParchmentBase::Close();
    if (CScreen* screen = BuildingParchmentTopScreen()) {
        screen->RemoveChild(this);
        screen->RemoveChild(&m_close);
    }
    SetVisible(false);
    // Reset comes before DetachControls, which empties the list this loop walks.
    for (CKestrelButton* b : m_copies) b->Reset();
    DetachControls();
    m_close.Reset();
    m_page = kNoPage;
    // Toggle is given no menu, so it is called only when this window's menu is the current one. A
    // menu already sliding shut is left alone, as a second toggle could turn it round.
    if (m_menu && CMenuBase::GetCurrent() == m_menu) {
        const CMenuBase::SlideState s = m_menu->GetSlideState();
        if (s == CMenuBase::kOpen || s == CMenuBase::kOpening) CMenuBase::Toggle(nullptr, nullptr);
    }
}

void CBuildingParchment::Update() {
    if (!m_shown) return;
    // A new day changes dates and figures all over the window.
    const uint32_t day = State().world.tick / kTicksPerDay;
    // Ticks are divided down to whole days, so the window repaints once when the day number
    // changes and not on every tick.
    if (day != m_shownDay) {
        m_shownDay = day;
        Repaint();
    }
    if (m_close.WasClicked()) Close();
}

void CBuildingParchment::SetPage(int page) {
    m_page = page;
    Repaint();
}

// Only resets the buttons; they stay in m_copies and on the screen until DetachControls runs.
void CBuildingParchment::ReleaseControls() {
    for (CKestrelButton* b : m_copies) b->Reset();
    m_close.Reset();
}

void CBuildingParchment::ExcludeFromClip() {
    if (m_shown) rdx_SubClipRect_4i(GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight());
}

void CBuildingParchment::CopyButton(CKestrelButton& button, int style) {
    SharedButtonTemplates().Get(style).CopyTo(button);
    button.SetVisible(false);
    // A button copied again is listed only once; the pointer is kept until Close, so the button
    // has to live that long.
    if (std::find(m_copies.begin(), m_copies.end(), &button) == m_copies.end()) m_copies.push_back(&button);
    if (CScreen* screen = BuildingParchmentTopScreen()) screen->AddChild(&button);
}

// Unlike a copied button, a control added here is not reset by Close, only taken off the screen,
// so what the window loaded into it is kept.
void CBuildingParchment::AddControl(CDrawable& control) {
    control.SetVisible(false);
    if (std::find(m_controls.begin(), m_controls.end(), &control) == m_controls.end()) m_controls.push_back(&control);
    if (CScreen* screen = BuildingParchmentTopScreen()) screen->AddChild(&control);
}

// The position is worked out from the window's corner at the time of the call, so the window must
// be in its place first, as in Open.
void CBuildingParchment::PlaceControl(CDrawable& control, int x, int y) const {
    control.SetPos(GetX() + x, GetY() + y, kDepth);
}

void CBuildingParchment::Repaint() const { RepaintPart(0, 0, GetWidth(), GetHeight()); }

void CBuildingParchment::RepaintPart(int left, int top, int right, int bottom) const {
    // Turns window coordinates into screen ones: for a window at (100, 50), its whole area becomes
    // 100, 50 to 525, 560.
    g_ScreenList.AddClipRect(Rect{GetX() + left, GetY() + top, GetX() + right, GetY() + bottom});
}

void CBuildingParchment::DrawPicture(int picture, int frame, int x, int y, uint32_t colour) {
    int texture = 0;
    FrameRect r;
    if (g_ResourceTable.GetFrame(picture, frame, &texture, r))
        ParchmentPainter().Picture(texture, r.x, r.y, x, y, r.width, r.height, colour);
}

bool CBuildingParchment::PictureSize(int picture, int frame, int& width, int& height) {
    int texture = 0;
    FrameRect r;
    // Both sizes are set to 0 first, so a caller that ignores the result still gets defined values
    // when the frame is missing.
    width = height = 0;
    if (!g_ResourceTable.GetFrame(picture, frame, &texture, r)) return false;
    width = r.width;
    height = r.height;
    return true;
}

void CBuildingParchment::DrawPaper(Point3 at) const { DrawPicture(kPaperPicture, 0, at.x, at.y); }

void CBuildingParchment::DrawLedger(const Rect& area) {
    int texture = 0;
    FrameRect r;
    if (!g_ResourceTable.GetFrame(kLedgerPicture, 0, &texture, r)) return;
    // The page's top-left part, then its own right and bottom edges and
    // corner, so that the rule closes round a sheet of any smaller size.
    constexpr int kEdge = 4;
    // An area larger than the page is covered only up to the page's size. For a page of 400 x 300
    // and an area of 200 x 100, the main part is 196 x 96 and the right edge is taken from column
    // 396 and drawn at 196.
    const int w = std::min(area.right - area.left, r.width), h = std::min(area.bottom - area.top, r.height);
    // With no more than the edge's 4 pixels either way, nothing would be left for the main part,
    // so nothing is drawn.
    if (w <= kEdge || h <= kEdge) return;
    IParchmentPainter& painter = ParchmentPainter();
    painter.Picture(texture, r.x, r.y, area.left, area.top, w - kEdge, h - kEdge, kOpaqueWhite);
    painter.Picture(texture, r.x + r.width - kEdge, r.y, area.left + w - kEdge, area.top, kEdge, h - kEdge, kOpaqueWhite);
    painter.Picture(texture, r.x, r.y + r.height - kEdge, area.left, area.top + h - kEdge, w - kEdge, kEdge, kOpaqueWhite);
    painter.Picture(texture, r.x + r.width - kEdge, r.y + r.height - kEdge, area.left + w - kEdge, area.top + h - kEdge,
                    kEdge, kEdge, kOpaqueWhite);
}

void CBuildingParchment::DrawPictureAroundHole(int texture, const FrameRect& r, int x, int y, const Rect& hole) {
    IParchmentPainter& painter = ParchmentPainter();
    if (hole.IsEmpty()) {
        painter.Picture(texture, r.x, r.y, x, y, r.width, r.height, kOpaqueWhite);
        return;
    }
    // The four strips round the hole.
    const int left = std::clamp(hole.left, 0, r.width), right = std::clamp(hole.right, left, r.width);
    const int top = std::clamp(hole.top, 0, r.height), bottom = std::clamp(hole.bottom, top, r.height);
    // For a 100 x 80 picture with a hole from (20, 10) to (60, 50), the strips are 100 x 10 above,
    // 100 x 30 below, 20 x 40 on the left and 40 x 40 on the right, with no overlap.
    painter.Picture(texture, r.x, r.y, x, y, r.width, top, kOpaqueWhite);
    painter.Picture(texture, r.x, r.y + bottom, x, y + bottom, r.width, r.height - bottom, kOpaqueWhite);
    painter.Picture(texture, r.x, r.y + top, x, y + top, left, bottom - top, kOpaqueWhite);
    painter.Picture(texture, r.x + right, r.y + top, x + right, y + top, r.width - right, bottom - top, kOpaqueWhite);
}

void CBuildingParchment::DrawCaption(const std::string& caption) const { DrawCaptionWithShadow(caption, *this); }

} // namespace velmora
