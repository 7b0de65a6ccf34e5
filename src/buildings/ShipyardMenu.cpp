#include "buildings/ShipyardMenu.h"

#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "buildings/ShipyardParchment.h"
#include "common/Cp1252.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/FormattedText.h"
#include "parchments/ParchmentPainter.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr std::array<std::string_view, CShipyardMenu::kPageButtons> kShipyardPageCaptions = {
    "Reparar barco", "Construcción"_cp, "Lista de contratos", "Lista de reparaciones", "Mejorar barco",
    "Nombre del barco"};
const std::string kShipyardTitle = "Astillero";
constexpr int kShipyardTitleTop = 20;
constexpr int kShipyardMenuCheckButton = 1;

} // namespace

CShipyardMenu::CShipyardMenu() : CMenuBase("CShipyardMenu") { SetVisible(false); }

CShipyardMenu::~CShipyardMenu() { ShowButtons(false); }

void CShipyardMenu::Prepare(int width, int height) {
    SetSize(std::max(width, 0), std::max(height, 0), 0);
    SetPos3(GetOrigin());
    for (int i = 0; i < kPageButtons; ++i) {
        CKestrelButton& b = m_buttons[static_cast<size_t>(i)];
        SharedButtonTemplates().Get(kButtonStyle).CopyTo(b);
        b.SetType(kShipyardMenuCheckButton);
        b.SetText(std::string(kShipyardPageCaptions[static_cast<size_t>(i)]));
        b.SetCheckText(std::string(kShipyardPageCaptions[static_cast<size_t>(i)]));
        b.SetVisible(false);
    }
    m_selected = kNoPage;
}

void CShipyardMenu::ReleaseControls() {
    ShowButtons(false);
    for (CKestrelButton& b : m_buttons) b.Reset();
    m_selected = kNoPage;
}

void CShipyardMenu::PlaceButtons() {
    Point3 pos;
    GetPos3(pos);
    int y = pos.y + kButtonsTop;
    for (CKestrelButton& b : m_buttons) {
        b.SetPos(pos.x + (GetWidth() - b.GetWidth()) / 2, y, 0);
        y += b.GetHeight() + kButtonGap;
    }
}

void CShipyardMenu::ShowButtons(bool show) {
    CScreen* screen = g_ScreenList.GetTopScreen();
    if (show && !m_buttonsAdded && screen) {
        for (CKestrelButton& b : m_buttons) screen->AddChild(&b);
        m_buttonsAdded = true;
    } else if (!show && m_buttonsAdded) {
        if (screen)
            for (CKestrelButton& b : m_buttons) screen->RemoveChild(&b);
        m_buttonsAdded = false;
    }
    for (CKestrelButton& b : m_buttons) {
        b.SetVisible(show);
        b.Enable(show);
    }
}

void CShipyardMenu::ToggleSelf(Opener opener) { ShowOrRollUp(opener); }

void CShipyardMenu::SlideIn() {
    ClearPageButtons();
    PlaceButtons();
    CMenuBase::SlideIn();
}

void CShipyardMenu::SlideOut() {
    ShowButtons(false);
    CMenuBase::SlideOut();
    // The window goes with its menu.
    if (m_parchment && m_parchment->IsShown()) m_parchment->Close();
}

void CShipyardMenu::OnOpened() {
    PlaceButtons();
    ShowButtons(true);
    InvalidateArea();
    if (!m_parchment) return;
    m_parchment->Open();
    m_parchment->SetPage(CShipyardParchment::kRepairPage);
}

void CShipyardMenu::OnClosed() {
    ShowButtons(false);
    m_selected = kNoPage;
    CMenuBase::OnClosed();
}

void CShipyardMenu::ClearPageButtons() {
    for (CKestrelButton& b : m_buttons) b.SetChecked(false);
    m_selected = kNoPage;
}

void CShipyardMenu::Update() {
    CMenuBase::Update();
    if (GetSlideState() != kOpen) return;
    for (int i = 0; i < kPageButtons; ++i) {
        CKestrelButton& b = m_buttons[static_cast<size_t>(i)];
        if (!b.WasClicked()) continue;
        for (int j = 0; j < kPageButtons; ++j) m_buttons[static_cast<size_t>(j)].SetChecked(j == i);
        if (i != m_selected && m_parchment) m_parchment->SetPage(i);
        m_selected = i;
        InvalidateArea();
    }
    // The window was closed: the menu rolls up after it.
    if (!m_parchment || !m_parchment->IsShown()) Toggle(nullptr, nullptr);
}

void CShipyardMenu::Draw(RenderTarget frame, Point3 origin) {
    CMenuBase::Draw(frame, origin);
    if (!IsVisible() || GetSlideState() != kOpen) return;
    Point3 pos;
    GetPos3(pos);
    const int middle = pos.x + origin.x + GetWidth() / 2;
    ParchmentPainter().Text(kCaptionFont, 3, middle, pos.y + origin.y + kShipyardTitleTop, kShipyardTitle,
                            kCaptionText);
}

} // namespace velmora
