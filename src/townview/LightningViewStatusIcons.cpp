// The shown town's troubles as eight icons in a row near the top right of
// the game screen: made once a game with the view's data, laid out again
// for every screen width, shown each frame by the town's situation word and
// hidden whenever the view leaves a place.
#include "townview/LightningView.h"

#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "sim/GameState.h"
#include "world/Town.h"

#include <algorithm>

namespace velmora {

namespace {

// The row: the first icon this far left of the right edge, the others
// further left one step each; the blockade shares the boycott's place.
constexpr int kStatusIconRowY = 30;
constexpr int kFirstStatusIconInset = 20;
constexpr int kSecondStatusIconInset = 52;
constexpr int kStatusIconStep = 39;
constexpr int kSharedStatusIconPlace = 6;

} // namespace

const CTownStatusIcon* CLightningView::GetStatusIcon(int k) const {
    return k >= 0 && k < kStatusIconCount ? m_StatusIcons[static_cast<size_t>(k)].get() : nullptr;
}

void CLightningView::CreateStatusIcons() {
    ReleaseStatusIcons();
    m_StatusIconScreen = g_ScreenList.GetGameScreen();
    for (auto& icon : m_StatusIcons) {
        icon = std::make_unique<CTownStatusIcon>();
        if (m_StatusIconScreen) m_StatusIconScreen->AddChild(icon.get());
    }
    PlaceStatusIcons(g_ScreenWidth);
    for (size_t k = 0; k < m_StatusIcons.size(); ++k) m_StatusIcons[k]->SetStatus(kStatusIconBits[k]);
}

void CLightningView::PlaceStatusIcons(int screenWidth) {
    if (!m_StatusIcons[0]) return;
    for (int k = 0; k < kStatusIconCount; ++k) {
        CTownStatusIcon* icon = m_StatusIcons[static_cast<size_t>(k)].get();
        if (!icon) continue;
        const int step = std::min(k, kSharedStatusIconPlace) - 1;
        const int x = k == 0 ? screenWidth - kFirstStatusIconInset
                             : screenWidth - kSecondStatusIconInset - kStatusIconStep * step;
        icon->SetPos3(Point3{x, kStatusIconRowY, 0});
    }
}

void CLightningView::UpdateStatusIcons() {
    const CTown* town = m_State && IsTownShown() ? m_State->world.GetTown(static_cast<uint32_t>(m_Town)) : nullptr;
    const uint32_t situation = town ? town->situation : 0;
    for (size_t k = 0; k < m_StatusIcons.size(); ++k) {
        CTownStatusIcon* icon = m_StatusIcons[k].get();
        const bool shown = (situation & static_cast<uint32_t>(kStatusIconBits[k])) != 0;
        if (!icon || icon->IsVisible() == shown) continue;
        // The sea chart loads the icons' picture after the view made them:
        // an icon coming up takes its size from the picture as it is now.
        if (shown) icon->SetStatus(icon->GetStatus());
        icon->SetVisible(shown);
    }
}

void CLightningView::HideStatusIcons() {
    for (auto& icon : m_StatusIcons)
        if (icon && icon->IsVisible()) icon->SetVisible(false);
}

// The icons leave the screen they were put on, which outlives the view.
void CLightningView::ReleaseStatusIcons() {
    for (auto& icon : m_StatusIcons) {
        if (!icon) continue;
        if (m_StatusIconScreen) m_StatusIconScreen->RemoveChild(icon.get());
        icon.reset();
    }
    m_StatusIconScreen = nullptr;
}

} // namespace velmora
