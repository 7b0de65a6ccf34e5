#include "buildings/BuildingParchment.h"

#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "buildings/BuildingMenu.h"
#include "parchments/ButtonTemplates.h"

namespace velmora {

CBuildingParchment::CBuildingParchment() : CBuildingParchment("CParchmentBase") {}

CBuildingParchment::CBuildingParchment(const char* className) : CParchmentBase(className) {
    SetSize(kWidth, kHeight, 0);
    SetVisible(false);
}

CBuildingParchment::~CBuildingParchment() {
    if (m_shown) {
        m_menu = nullptr;
        Close();
    }
}

void CBuildingParchment::Open() {
    if (m_shown) return;
    CScreen* screen = g_ScreenList.GetTopScreen();
    if (screen && screen->IndexOfChild(this) < 0) screen->AddChild(this);
    const Rect view = CBuildingMenu::TownViewArea();
    SetPos(view.left + (view.Width() - GetWidth()) / 2, view.top + (view.Height() - GetHeight()) / 2, kDepth);
    CParchmentBase::Open();
    SharedButtonTemplates().Get(CButtonTemplates::kClose).CopyTo(m_close);
    m_close.SetPos(GetX() + GetWidth() - m_close.GetWidth() - kCloseInset,
                   GetY() + GetHeight() - m_close.GetHeight() - kCloseInset, 0);
    if (screen && screen->IndexOfChild(&m_close) < 0) screen->AddChild(&m_close);
    m_close.SetVisible(true);
    SetVisible(true);
    m_shown = true;
    m_page = kNoPage;
    Repaint();
}

void CBuildingParchment::Close() {
    const bool wasShown = m_shown;
    m_shown = false;
    CParchmentBase::Close();
    if (CScreen* screen = g_ScreenList.GetTopScreen()) {
        screen->RemoveChild(&m_close);
        screen->RemoveChild(this);
    }
    m_close.Reset();
    SetVisible(false);
    m_page = kNoPage;
    if (!wasShown || !m_menu || CMenuBase::GetCurrent() != m_menu) return;
    const CMenuBase::SlideState state = m_menu->GetSlideState();
    if (state == CMenuBase::kOpen || state == CMenuBase::kOpening) CMenuBase::Toggle(nullptr, nullptr);
}

void CBuildingParchment::Update() {
    if (m_shown && m_close.WasClicked()) Close();
}

void CBuildingParchment::SetPage(int page) {
    m_page = page;
    Repaint();
}

void CBuildingParchment::ReleaseControls() { m_close.Reset(); }

void CBuildingParchment::ExcludeFromClip() {
    if (m_shown) rdx_SubClipRect_4i(GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight());
}

void CBuildingParchment::Repaint() const {
    g_ScreenList.InvalidateRect(Rect{GetX(), GetY(), GetX() + GetWidth(), GetY() + GetHeight()});
}

} // namespace velmora
