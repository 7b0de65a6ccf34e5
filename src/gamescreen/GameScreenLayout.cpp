// The game screen's frame by screen size: the upper-left piece that carries
// the top bar, the upper-right piece, the two right bars and, on the larger
// screens, the lower-right piece; then the views, the map panel and the
// buttons along the bars.
#include "gamescreen/GameScreen.h"

#include "2DLib/rdx2d/DisplayConfig.h"
#include "ui/ScreenSizes.h"
#include "gamescreen/FastForwardScreen.h"
#include "gamescreen/GameTutorial.h"
#include "gamescreen/GameWindows.h"
#include "gamescreen/NavMap.h"
#include "gamescreen/SeaMap.h"
#include "parchments/DialogParchment.h"
#include "parchments/MenuBase.h"
#include "townview/LightningView.h"
#include "townview/TownMap.h"
#include "ui/WindowRegistry.h"

#include <algorithm>
#include <initializer_list>

namespace velmora {

namespace {

void FreeFastForwardIcons() {
    if (auto* fastForwardScreen = FindWindow<CFastForwardScreen>()) fastForwardScreen->FreeIcons();
}

// The fast-forward screen is made with the game's windows on the first
// layout and loaded again for every new size; it waits hidden.
void LoadFastForwardScreen(int section) {
    CFastForwardScreen& screen = Windows().Make<CFastForwardScreen>(WindowId::FastForwardScreen);
    screen.Load(CFastForwardScreen::kScript, section);
    screen.SetVisible(false);
}

// The town view fills the area inside the frame; its top-left tile is
// clamped again to the map at the new size, and it is drawn anew whole.
void SizeTownView(int width, int height) {
    if (!FindWindow<CLightningView>()) return;
    CLightningView& view = *FindWindow<CLightningView>();
    view.SetSize(width, height, 0);
    view.ScrollTo(view.GetLeftCol(), view.GetTopRow());
    view.RedrawAll(true);
}

void SizeSeaChart(int width, int height) {
    if (!FindWindow<CNavMap>()) return;
    FindWindow<CNavMap>()->SetSize(width, height, 0);
    FindWindow<CNavMap>()->CenterOnCurrent();
}

// The town map's panel runs from its corner to the screen's right edge and
// down to the horizontal bar; a new size shrinks the map to it anew.
void PlaceTownMap(int x, int y, int bottom) {
    CTownMap* townMap = FindWindow<CTownMap>();
    if (!townMap) return;
    const int width = std::max(g_ScreenWidth - x, 0), height = std::max(bottom - y, 0);
    townMap->SetPos(x, y);
    if (width == townMap->GetWidth() && height == townMap->GetHeight()) return;
    townMap->SetSize(width, height, 0);
    townMap->Rebuild();
}

void PlaceSeaOverview(int x, int y) {
    if (auto* seaMap = FindWindow<CSeaMap>()) seaMap->SetPos(x, y);
}

// The side menus open below the right horizontal bar, as wide as it.
void SetSideMenuOrigin(int x, int y, int width) { CMenuBase::SetOrigin(x, y, width); }

// The chat line lies along the bottom of the town view: an open line moves
// there now, a closed one when it opens.
void PlaceChatLine(CChatInputLine& line) {
    line.SetViewArea(CGameScreen::TownViewArea());
    line.Place();
}

// The tutorial's panel lies along the bottom of the new screen, as wide as
// the town view there.
void ReopenTutorial() {
    if (auto* tutorial = FindWindow<CGameTutorial>()) tutorial->Layout(false);
}

// The letters, the market and every window that stands over the town
// view centre themselves on its area, which moves and grows with the frame.
void GiveParchmentsTheView() { CDialogParchment::SetViewArea(CGameScreen::TownViewArea()); }

// The shared text parchment places its request again in the new view.
void ReshowSharedText() {
    if (auto* dialog = FindWindow<CDialogParchment>(); dialog && dialog->IsVisible()) dialog->Reshow();
}

} // namespace

const CGameScreen::FrameLayout& CGameScreen::LayoutForWidth(int width) {
    static constexpr FrameLayout kSmall{800, kTopLeft800, -1, 0, 0};
    static constexpr FrameLayout kMedium{1024, kTopLeft1024, kBottomRight1024, 1, 30};
    static constexpr FrameLayout kLarge{1920, kTopLeft1280, kBottomRight1280, 2, 14};
    static constexpr FrameLayout kLargeSecond{1600, kTopLeft1280, kBottomRight1280, 2, 14};
    const FrameLayout& large = IsSecondBuild() ? kLargeSecond : kLarge;
    // A width outside the table (a mode of the other build, a resized
    // window) takes the widest layout that still fits, the small one when
    // none does: the frame never reaches past the screen.
    if (width >= large.width) return large;
    if (width >= kMedium.width) return kMedium;
    return kSmall;
}

void CGameScreen::LayoutFrame() {
    auto piece = [this](int i) -> C2DAnimation& { return m_FramePieces[static_cast<size_t>(i)]; };
    // Every layout starts from a frame without pieces, so a smaller size
    // never keeps the pieces of a larger one.
    for (C2DAnimation& p : m_FramePieces) RemoveChild(&p);
    FreeFastForwardIcons();

    const FrameLayout& layout = LayoutForWidth(g_ScreenWidth);
    C2DAnimation& topLeft = piece(layout.topLeft);
    C2DAnimation& topRight = piece(kTopRight);
    C2DAnimation& vertical = piece(kVerticalBar);
    C2DAnimation& horizontal = piece(kHorizontalBar);
    topRight.SetOffset(topLeft.GetWidth(), 0);
    vertical.SetOffset(topLeft.GetWidth(), topRight.GetHeight());
    horizontal.SetOffset(vertical.GetWidth() + topLeft.GetWidth(), horizontal.GetOffsetY());
    InsertChildAt(0, &topLeft);
    if (layout.bottomRight >= 0) InsertChildAt(0, &piece(layout.bottomRight));
    m_FastForwardSection = layout.fastForwardSection;
    LoadFastForwardScreen(layout.fastForwardSection);
    // The frame is drawn before every other child.
    InsertChildAt(0, &horizontal);
    InsertChildAt(0, &vertical);
    InsertChildAt(0, &topRight);

    // The views fill the screen left of the vertical bar, below the top bar.
    // Without its pieces the frame takes no room.
    const int viewWidth = vertical.GetOffsetX() > 0 ? vertical.GetOffsetX() : g_ScreenWidth;
    const int viewHeight = g_ScreenHeight - piece(kTopLeft800).GetHeight();
    m_ViewWidth = viewWidth;
    SizeTownView(viewWidth, viewHeight);
    SizeSeaChart(viewWidth, viewHeight);
    GiveParchmentsTheView();
    const int panelX = vertical.GetOffsetX() + vertical.GetWidth();
    PlaceTownMap(panelX, topRight.GetHeight(), horizontal.GetOffsetY());

    // The map frame round the sea overview.
    C2DAnimation& left = m_MapFrame[0];
    C2DAnimation& right = m_MapFrame[1];
    C2DAnimation& top = m_MapFrame[2];
    C2DAnimation& bottom = m_MapFrame[3];
    left.SetPos(panelX, top.GetHeight() + topRight.GetHeight());
    top.SetPos(left.GetX(), topRight.GetHeight());
    right.SetPos(top.GetX() + top.GetWidth() - right.GetWidth(), top.GetY() + top.GetHeight());
    bottom.SetPos(top.GetX(), left.GetY() + left.GetHeight());
    PlaceSeaOverview(left.GetX(), top.GetY());

    SetSideMenuOrigin(horizontal.GetOffsetX(), horizontal.GetOffsetY() + horizontal.GetHeight(),
                      horizontal.GetWidth());
    PlaceChatLine(m_ChatLine);
    ReopenTutorial();
    LayoutButtons();
    ReshowSharedText();
}

void CGameScreen::LayoutButtons() {
    auto button = [this](int i) -> CKestrelButton& { return m_Buttons[static_cast<size_t>(i)]; };
    auto width = [&button](int i) { return button(i).GetWidth(); };
    const FrameLayout& layout = LayoutForWidth(g_ScreenWidth);
    const int w = m_FramePieces[static_cast<size_t>(layout.topLeft)].GetWidth();

    // The ship and convoy buttons along the upper-left piece.
    const int margin = w / 6;
    const int gap = (w - 2 * margin - width(0) - width(1) - width(2) - width(3)) / 3;
    int x = margin;
    for (int b = kShipsInPortBtn; b <= kConvoysAtSeaBtn; ++b) {
        button(b).SetPos(x, 0);
        x += width(b) + gap;
    }

    const C2DAnimation& topRight = m_FramePieces[kTopRight];
    const C2DAnimation& vertical = m_FramePieces[kVerticalBar];
    const C2DAnimation& horizontal = m_FramePieces[kHorizontalBar];
    if (m_MoneyAnim) m_MoneyAnim->SetPos(topRight.GetOffsetX(), topRight.GetOffsetY());
    if (m_DateAnim) m_DateAnim->SetPos(topRight.GetOffsetX(), topRight.GetOffsetY());
    button(kSeaTownBtn).SetPos(vertical.GetOffsetX(), vertical.GetOffsetY());
    button(kHousesBtn).SetPos(w, 0);
    button(kCitizensBtn).SetPos(layout.citizensX, 0);

    // The command row along the horizontal bar; the fast-forward and
    // next-player buttons share a place, as do the messages button and the
    // news icon.
    const int px = horizontal.GetOffsetX(), py = horizontal.GetOffsetY(), hw = horizontal.GetWidth();
    const int rowGap = (hw - width(kBuildBtn) - width(kFastForwardBtn) - width(kMessagesBtn) - width(kOptionsBtn) -
                        width(kLeaveTownBtn) - width(kShipListBtn)) /
                       7;
    x = px + rowGap;
    auto place = [&](std::initializer_list<int> buttons) {
        for (int b : buttons) button(b).SetPos(x, py);
        x += width(*buttons.begin()) + rowGap;
    };
    place({kShipListBtn});
    place({kFastForwardBtn, kNextPlayerBtn});
    m_NewsIcon.SetPos(x, py);
    place({kMessagesBtn});
    place({kBuildBtn});
    place({kLeaveTownBtn});
    place({kOptionsBtn});

    // The battle row on the same bar; surrender and end share a place.
    const int battleGap = (hw - width(kSelectAllBtn) - width(kCaptureBtn) - width(kPlunderBtn) - width(kFleeBtn) -
                           width(kSurrenderBtn) - width(kOptionsBtn)) /
                          7;
    x = px + battleGap;
    for (int b = kSelectAllBtn; b <= kFleeBtn; ++b) {
        button(b).SetPos(x, py);
        x += width(b) + battleGap;
    }
    button(kSurrenderBtn).SetPos(x, py);
    button(kEndBattleBtn).SetPos(x, py);
}

} // namespace velmora
