/*
 * Shows the arsenal of a town, where its mayor forms and disbands guard units, while anyone else
 * sees just a notice. Open fixes the town and puts the dialog and its buttons on the top screen;
 * Close takes them off again. Update runs every frame, compares the town's figures with the copies
 * held here, asks for a repaint when they differ and acts on button clicks. Orders go out as
 * queued commands and never change the town directly, so their effect shows once Update finds new
 * figures. The mouse handler keeps the hovered and selected row, and one routine supplies the text
 * for both drawing and listing.
 */
#include "buildings/ArsenalDialog.h"

#include "2DLib/ResourceTable.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/Session.h"
#include "buildings/BuildingMenu.h"
#include "common/Cp1252.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/ParchmentPainter.h"
#include "rules/BuildingCommands.h"
#include "session/GameSession.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/Kontor.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {

constexpr int kArsenalHeadingFont = 0;
constexpr int kArsenalRowFont = 1;
constexpr int kArsenalTextLeft = 20;
constexpr int kArsenalNoticeLeft = 40;
constexpr int kArsenalCostBelow = 40;
constexpr int kArsenalNoticeBelow = 20;
constexpr int kArsenalDaysPerWeek = 7;
constexpr int kArsenalBeggarClass = 3;

// In order of guard kind. The row number serves as the kind throughout: it indexes these names,
// the daily pay and the town's guards, and is added to the first weapon good.
constexpr std::string_view kArsenalUnitNames[kGuardKinds] = {"Guardias", "Arqueros", "Ballesteros", "Mosqueteros"};
constexpr std::string_view kArsenalMayorOnly =
    "\\f1_Tienes que ser elegido alcalde para poder tomar decisiones en el arsenal.";

std::string ArsenalNumber(int32_t value) {
    // The longest value, -2147483648, needs 12 characters with its terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%i", value);
    return text;
}

} // namespace

CArsenalDialog::CArsenalDialog() : CDialogBG("CArsenalDialog") { SetVisible(false); }

CArsenalDialog::~CArsenalDialog() {
    // The screen was given this dialog and its member buttons as children, so they must come off
    // before they are destroyed.
    if (m_shown) Close();
}

bool CArsenalDialog::Load(std::string file, int) {
    g_ResourceTable.LoadTexList(file, kTextureList);
    SetVisible(false);
    return true;
}

void CArsenalDialog::ReleaseControls() {
    if (m_shown) Close();
    m_close.Reset();
    SetVisible(false);
}

// ---- Figures and texts ---------------------------------------------------------

int32_t CArsenalDialog::WeeklyCost(int kind, int32_t formed, int32_t training) {
    if (kind < 0 || kind >= kGuardKinds) return 0;
    // Units still in training are paid like formed ones: 2 formed and 1 in training cost 3 * 7 =
    // 21 daily pays.
    return (formed + training) * kGuardDailyPay[static_cast<size_t>(kind)] * kArsenalDaysPerWeek;
}

std::string_view CArsenalDialog::UnitName(int kind) {
    return kind >= 0 && kind < kGuardKinds ? kArsenalUnitNames[static_cast<size_t>(kind)] : std::string_view{};
}

// A status without a text gives an empty string, which Write takes as no notice. The maximum
// matters for kCouncilMaximum alone.
std::string CArsenalDialog::Notice(uint8_t status, uint32_t maximum) {
    switch (status) {
    case kNoWeapons:
        return std::string("\\f1_Las armas que necesita esta unidad no están disponibles en tu oficina comercial."_cp);
    case kNoBeggars:
        return std::string("\\f1_No puedes formar esta unidad porque no hay mendigos suficientes en la ciudad."_cp);
    case kCouncilRefuses:
        return std::string("\\f1_No puedes instruir a esta unidad puesto que el Consejo de la ciudad no ha autorizado "
                           "la incorporación de nuevas tropas."_cp);
    case kCouncilMaximum: {
        char text[160];
        // The temporary string lives until the call ends, so its c_str() stays valid while the
        // text is copied.
        std::snprintf(text, sizeof text, "%s%u%s", std::string("\\f1_El Consejo de la ciudad ha autorizado un máximo de "_cp).c_str(),
                      maximum, " unidades.");
        return text;
    }
    default: return {};
    }
}

// ---- Reading the game ------------------------------------------------------------

const CTown* CArsenalDialog::ShownTown() const { return TheSession().State().world.GetTown(m_town); }

uint32_t CArsenalDialog::LocalMerchant() const { return TheSession().localMerchant; }

void CArsenalDialog::Repaint() const {
    g_ScreenList.AddClipRect(ScreenArea());
}

void CArsenalDialog::RepaintRow(uint8_t row) const {
    // The mouse handler passes its old and new rows unchecked; one past the table marks nothing.
    if (row >= kRows) return;
    const int top = GetY() + kTableTop + row * kRowHeight;
    g_ScreenList.AddClipRect(Rect{GetX() + kTableLeft, top, GetX() + kTableRight + kTableLeft, top + kRowHeight});
}

// ---- Opening and closing ------------------------------------------------------------

void CArsenalDialog::Open() {
    if (m_shown) return;
    // Kept for as long as the dialog is open: the figures, checks and commands all use this town.
    m_town = static_cast<uint8_t>(CBuildingMenu::CurrentTown());
    CScreen* screen = g_ScreenList.GetTopScreen();
    if (screen && screen->IndexOfChild(this) < 0) screen->AddChild(this);
    // The scroll is placed first, since the button positions below are worked out from its corner
    // and size.
    CentreScroll(kTilesAcross, kTilesDown, CBuildingMenu::TownViewArea(), kDepth);
    CParchmentBase::Open();
    CButtonTemplates& templates = SharedButtonTemplates();
    templates.Get(CButtonTemplates::kClose).CopyTo(m_close);
    m_close.SetPos(GetX() + GetWidth() - kCloseInset, GetY() + GetHeight() - kCloseInset, kDepth);
    m_close.SetVisible(true);
    templates.Get(kActionTemplate).CopyTo(m_form);
    templates.Get(kActionTemplate).CopyTo(m_dismiss);
    m_form.SetText("Formar unidad");
    m_dismiss.SetText("Despedir unidad");
    const int buttonY = GetY() + GetHeight() - kButtonsAbove;
    // The template must be copied by now, as the button's width counts here. The two buttons stand
    // either side of the middle, two gaps apart: with a width of 400, buttons of 120 and a gap of
    // 10 they start at 70 and 210.
    m_form.SetPos(GetX() + GetWidth() / 2 - m_form.GetWidth() - kButtonGap, buttonY, kDepth);
    m_dismiss.SetPos(GetX() + GetWidth() / 2 + kButtonGap, buttonY, kDepth);
    for (CKestrelButton* b : {&m_form, &m_dismiss}) {
        b->SetColor(0, kDisabledInk);
        b->SetVisible(true);
        // Update enables them once a row is selected.
        b->Enable(false);
    }
    for (CKestrelButton* b : {&m_close, &m_form, &m_dismiss})
        if (screen && screen->IndexOfChild(b) < 0) screen->AddChild(b);
    SetVisible(true);
    m_shown = true;

    // Starts as false even for the mayor; the first Update finds the difference and repaints with
    // the table.
    m_mayor = false;
    const CTown* town = ShownTown();
    m_status = town && CouncilLimits(*town) ? kCouncilMaximum : kNone;
    m_selected = m_hover = kNone;
    // The merchant number is checked against the count before it is narrowed to 16 bits, so a
    // large one can't turn into another merchant's.
    m_hasOffice = town && LocalMerchant() < TheSession().State().world.GetMerchantCount() &&
                  TheSession().State().world.FindKontor(static_cast<uint16_t>(LocalMerchant()), town->index);
    m_formed.fill(0);
    m_training.fill(0);
    Repaint();
}

void CArsenalDialog::Close() {
    if (!m_shown) return;
    m_shown = false;
    CDialogBG::Close();
    // The children are taken from the screen on top at this moment, so the one used by Open must
    // still be there.
    if (CScreen* screen = g_ScreenList.GetTopScreen()) {
        screen->RemoveChild(&m_close);
        screen->RemoveChild(&m_form);
        screen->RemoveChild(&m_dismiss);
        screen->RemoveChild(this);
    }
    m_close.Reset();
    m_form.Reset();
    m_dismiss.Reset();
    SetVisible(false);
}

void CArsenalDialog::ExcludeFromClip() {
    if (m_shown) ExcludeOpaqueInside();
}

// ---- Every frame ---------------------------------------------------------------------

void CArsenalDialog::Update() {
    if (!m_shown) return;
    if (m_close.WasClicked()) {
        Close();
        return;
    }
    const CTown* town = ShownTown();
    // From the return below onwards, town is known not to be null, which Form and Dismiss rely on.
    const bool mayor = town && LocalMerchant() < TheSession().State().world.GetMerchantCount() &&
                       town->mayor == LocalMerchant();
    if (mayor != m_mayor) Repaint();
    m_mayor = mayor;
    if (!mayor) {
        m_form.SetVisible(false);
        m_dismiss.SetVisible(false);
        return;
    }
    // Also picks up changes made elsewhere, such as a unit finishing its training, because the
    // whole arrays are compared.
    if (town->guards != m_formed || town->guardsOrdered != m_training) {
        m_formed = town->guards;
        m_training = town->guardsOrdered;
        Repaint();
    }
    m_form.SetVisible(true);
    m_dismiss.SetVisible(true);
    // Also guards the index into m_formed below.
    if (m_selected >= kRows) {
        m_form.Enable(false);
        m_dismiss.Enable(false);
        return;
    }
    m_form.Enable(true);
    // Units in training don't count: with 0 formed and 2 in training the button stays off.
    m_dismiss.Enable(m_formed[m_selected] > 0);
    if (m_form.WasClicked()) Form(*town);
    if (m_dismiss.WasClicked()) Dismiss(*town);
}

void CArsenalDialog::Form(const CTown& town) {
    const CWorld& world = TheSession().State().world;
    const int good = kFirstWeaponGood + m_selected;
    m_status = kNone;
    // The mayor arms the unit from his office in the town, or the town does
    // when he has none here.
    const CKontor* office = world.FindKontor(static_cast<uint16_t>(LocalMerchant()), town.index);
    const int32_t weapons = office ? office->stock[static_cast<size_t>(good)] : town.stock[static_cast<size_t>(good)];
    // This is only a first finding; the checks below may replace it, but no later step clears it,
    // so the command goes out only if all of them pass.
    if (weapons < kWeaponsPerUnit) m_status = kNoWeapons;
    // A lack of men or the council's word weighs more than a lack of arms.
    if (town.citizens[kArsenalBeggarClass] < kBeggarsPerUnit) {
        m_status = kNoBeggars;
    } else if (CouncilLimits(town)) {
        uint32_t units = 0;
        // Units in training count toward the limit: with a limit of 10, 6 formed and 4 in training
        // are already refused.
        for (int k = 0; k < kGuardKinds; ++k) units += uint32_t{town.guards[static_cast<size_t>(k)]} + town.guardsOrdered[static_cast<size_t>(k)];
        if (units >= town.guardLimit) m_status = kCouncilRefuses;
    }
    if (m_status == kNone) {
        TheSession().QueueCommand(cmd::FormGuardUnit{m_selected, town.index});
        // After an order the notice returns to the council's maximum, as on opening.
        if (CouncilLimits(town)) m_status = kCouncilMaximum;
    }
    Repaint();
}

void CArsenalDialog::Dismiss(const CTown& town) {
    // Replaces a refusal left by an earlier attempt to form a unit. The formed count needs no
    // test, as Update enables the button only above 0.
    m_status = CouncilLimits(town) ? kCouncilMaximum : kNone;
    TheSession().QueueCommand(cmd::DisbandGuardUnit{m_selected, town.index});
    Repaint();
}

void CArsenalDialog::HandleMouseEvent(Point3 point, int event) {
    if (!m_shown) return;
    const int left = GetX() + kTableLeft, top = GetY() + kTableTop;
    const bool inside = point.x >= left && point.x < GetX() + kTableRight && point.y >= top &&
                        point.y < top + kRows * kRowHeight;
    const uint8_t was = m_hover;
    // The bounds above keep the quotient between 0 and kRows - 1: with rows 30 high, an offset of
    // 65 is row 2.
    m_hover = inside ? static_cast<uint8_t>((point.y - top) / kRowHeight) : kNone;
    if (m_hover != was) {
        RepaintRow(was);
        RepaintRow(m_hover);
    }
    // Every event moves the hover, but only a left release selects. A release outside the rows
    // clears the selection.
    if (event != kMouseLeftUp) return;
    if (m_selected != m_hover) {
        RepaintRow(m_selected);
        RepaintRow(m_hover);
    }
    m_selected = m_hover;
}

// ---- Drawing ----------------------------------------------------------------------------

uint32_t CArsenalDialog::RowInk(int row) const {
    // Selection comes before hover, so a selected row keeps its ink under the mouse.
    if (row == m_selected) return kSelectedInk;
    return row == m_hover ? kHoverInk : kInk;
}

// With `out` set, the texts are collected and nothing is painted; with null they are painted. Both
// ways run the same code, so Texts lists what Draw would show.
void CArsenalDialog::Write(Point3 p, std::vector<std::string>* out) const {
    IParchmentPainter& painter = ParchmentPainter();
    auto line = [&](int font, int align, int x, int y, std::string_view text, uint32_t ink) {
        if (out) out->emplace_back(text);
        else painter.Text(font, align, x, y, text, ink);
    };
    auto block = [&](const std::string& text, int x, int y, int width) {
        if (out) {
            out->push_back(text);
            // Nothing is laid out when collecting, so the start height stands in for the end; the
            // list ignores positions.
            return y;
        }
        return m_text.Draw(text, x, y, width, 0, kInk);
    };
    if (!m_mayor) {
        block(std::string(kArsenalMayorOnly), p.x + kArsenalNoticeLeft, p.y + GetHeight() / 2,
              GetWidth() - 2 * kArsenalNoticeLeft);
        return;
    }
    line(kArsenalHeadingFont, kTextCentre, p.x + kFormedColumn, p.y + kHeadingTop, "Unidades", kInk);
    line(kArsenalHeadingFont, kTextCentre, p.x + kTrainingColumn, p.y + kHeadingTop, "En formación"_cp, kInk);
    line(kArsenalHeadingFont, kTextCentre, p.x + kCostColumn, p.y + kHeadingTop, "Coste", kInk);
    int32_t total = 0;
    for (int k = 0; k < kRows; ++k) {
        const size_t i = static_cast<size_t>(k);
        const int y = p.y + kTableTop + k * kRowHeight;
        const uint32_t ink = RowInk(k);
        const int32_t cost = WeeklyCost(k, m_formed[i], m_training[i]);
        total += cost;
        line(kArsenalRowFont, kTextLeft, p.x + kTableLeft, y, UnitName(k), ink);
        line(kArsenalRowFont, kTextCentre, p.x + kFormedColumn, y, ArsenalNumber(m_formed[i]), ink);
        line(kArsenalRowFont, kTextCentre, p.x + kTrainingColumn, y, ArsenalNumber(m_training[i]), ink);
        line(kArsenalRowFont, kTextCentre, p.x + kCostColumn, y, ArsenalNumber(cost), ink);
    }
    const int costTop = p.y + kTableTop + (kRows - 1) * kRowHeight + kArsenalCostBelow;
    // The notice is placed from the returned height, so it moves down with the cost text.
    const int end = block("\\f1_Coste semanal: " + ArsenalNumber(total) + "\\C", p.x + kArsenalTextLeft, costTop,
                          GetWidth() - 2 * kArsenalTextLeft);
    const CTown* town = ShownTown();
    const std::string notice = Notice(m_status, town ? town->guardLimit : 0);
    if (!notice.empty())
        block(notice, p.x + kArsenalNoticeLeft, end + kArsenalNoticeBelow, GetWidth() - 2 * kArsenalNoticeLeft);
}

std::vector<std::string> CArsenalDialog::Texts() const {
    std::vector<std::string> texts;
    if (m_shown) Write(Point3{GetX(), GetY(), 0}, &texts);
    return texts;
}

void CArsenalDialog::Draw(RenderTarget frame, Point3 origin) {
    if (!m_shown || !IsVisible()) return;
    const Point3 p{GetX() + origin.x, GetY() + origin.y, 0};
    // A null frame keeps the current target, and 0 then means there is nothing to restore at the
    // end. The constant colour is saved too, so that drawing here doesn't tint what follows.
    const int previous = frame ? rdx_SetRenderDest(frame) : 0;
    const uint32_t colour = rdx_GetConstantColor();
    DrawBackground(p);
    Write(p, nullptr);
    rdx_SetConstantColor(colour);
    if (previous) rdx_SetRenderDest(previous);
}

} // namespace velmora
