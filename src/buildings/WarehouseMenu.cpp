/*
 * Shows a warehouse's side menu and lets its owner ask to pull it down. Update has ReadBuilding
 * look the building up again by its tile, closes the menu when it is gone and repaints when the
 * figures change. ComposeStatus turns the members ReadBuilding filled into lines of text. The
 * demolish button is put on the screen apart from the menu, so sliding in, moving and closing each
 * have to take it along.
 */
#include "buildings/WarehouseMenu.h"

#include "2DLib/ScreenList.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "parchments/ParchmentBase.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/BuildingKinds.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {

constexpr int kWarehouseFirstLine = 40;

const CGameState& WarehouseState() { return TheSession().State(); }

std::string WarehouseLine(const char* format, int32_t a, int32_t b) {
    char line[128];
    // Text beyond 127 characters is cut. A format with a single number ignores the second
    // argument, as the weekly cost line does.
    std::snprintf(line, sizeof line, format, a, b);
    return line;
}

} // namespace

// The button is a member, so it must leave the screen before it is destroyed with the menu.
CWarehouseMenu::~CWarehouseMenu() { RemoveFromScreen(m_demolish); }

WarehouseFigures CWarehouseMenu::ReadFigures(const CKontor& office) {
    WarehouseFigures f;
    // Counted signed: an office still being built holds no room of its own
    // yet, and its count must not wrap round to thousands of warehouses.
    f.finished = std::max<int32_t>((int32_t{office.capacity} - kOfficeOwnRoom) / kWarehouseRoom, 0);
    f.pending = int32_t{office.capacityBuilding} / kWarehouseRoom;
    // A capacity of 650 less the office's 50 makes 3 warehouses; with 4 guards the week costs 3 *
    // 280 + 4 * 70 = 1120. Warehouses still being built cost nothing here.
    f.weeklyCost = f.finished * kWarehouseWeeklyCost + int32_t{office.guards} * kGuardWeeklyCost;
    return f;
}

bool CWarehouseMenu::Load(std::string, int) {
    m_demolish.Load(CHouseMenu::kGiveUpScript, CHouseMenu::kDemolishSection);
    m_demolish.SetVisible(false);
    m_demolish.Enable(false);
    PlaceDemolish();
    return true;
}

void CWarehouseMenu::PlaceDemolish() {
    const Point3 origin = GetOrigin();
    m_demolish.SetPos(origin.x + CHouseMenu::kGiveUpInset, origin.y, CHouseMenu::kButtonDepth);
}

void CWarehouseMenu::OnMoved() { PlaceDemolish(); }

bool CWarehouseMenu::OwnedByPlayer() const {
    // The town's own mark is ruled out first, so it can never match a local player's number.
    return m_owner != CHouseMenu::kTownOwned && m_owner == CHouseMenu::LocalPlayer();
}

bool CWarehouseMenu::ReadBuilding() {
    const CGameState& state = WarehouseState();
    const CTown* town = state.world.GetTown(static_cast<uint32_t>(m_town));
    if (!town || !m_tile) return false;
    const FoundBuilding found = CHouseMenu::FindBuildingAt(state, *town, *m_tile);
    // The members are written only after this test, so a failed search leaves the last values as
    // they were.
    if (!found.found() || found.kind != kWarehouseKind) return false;
    m_item = found.item;
    m_owner = found.owner;
    m_underConstruction = found.underConstruction;
    m_status = town->GetConstructionQueuePos(found.item, state.world.tick);
    const CKontor* office = state.world.FindKontor(m_owner, town->index);
    // The figures cover all the owner's warehouses in this town, not just the clicked one; without
    // an office they are zero.
    m_figures = office ? ReadFigures(*office) : WarehouseFigures{};
    return true;
}

std::string_view CWarehouseMenu::MenuTitle() const { return BuildingKind(kWarehouseKind).name; }

void CWarehouseMenu::ReleaseControls() {
    RemoveFromScreen(m_demolish);
    m_demolish.Reset();
    m_tile.reset();
}

void CWarehouseMenu::SlideIn() {
    m_screen = g_ScreenList.GetTopScreen();
    if (OwnedByPlayer()) {
        AddToScreen(m_demolish);
        m_demolish.SetVisible(true);
        m_demolish.Enable(true);
    }
    PlaceDemolish();
    CMenuBase::SlideIn();
    CParchmentBase::CloseAll(false);
}

void CWarehouseMenu::OnOpened() {
    if (OwnedByPlayer()) {
        m_demolish.SetVisible(true);
        m_demolish.Enable(true);
    }
    InvalidateArea();
}

void CWarehouseMenu::OnClosed() {
    m_demolish.SetVisible(false);
    m_demolish.Enable(false);
    RemoveFromScreen(m_demolish);
    CMenuBase::OnClosed();
}

void CWarehouseMenu::Update() {
    CMenuBase::Update();
    const SlideState slide = GetSlideState();
    // A menu already closing is left alone, or a missing building would toggle it again.
    if (GetCurrent() != this || slide == kClosed || slide == kClosing) return;
    // Copied before ReadBuilding overwrites the members, to tell below whether a repaint is
    // needed.
    const WarehouseFigures before = m_figures;
    const int32_t status = m_status;
    const bool wasBuilding = m_underConstruction;
    if (!ReadBuilding()) {
        // Pulled down, burnt or sold: the menu goes with it.
        Toggle(nullptr, nullptr);
        return;
    }
    if (slide != kOpen) return;
    if (!(before == m_figures) || status != m_status || wasBuilding != m_underConstruction) InvalidateArea();
    if (!OwnedByPlayer()) return;
    const CGameState& state = WarehouseState();
    const CTown* town = state.world.GetTown(static_cast<uint32_t>(m_town));
    m_demolish.Enable(town && m_tile && CHouseMenu::MayGiveUp(state, *town, *m_tile, kNoBuilding));
    // The button's state was renewed just above, so a click no longer counts once the building may
    // not be given up. The click only opens the question.
    if (m_demolish.WasClicked() && m_demolish.IsEnabled() && m_tile)
        CHouseMenu::ConfirmDemolish(BuildingDecision{*m_tile, m_owner, static_cast<uint8_t>(m_town), false, m_item});
}

std::vector<MenuLine> CWarehouseMenu::ComposeStatus() const {
    std::vector<MenuLine> lines;
    const CGameState& state = WarehouseState();
    const int w = GetWidth(), inset = CHouseMenu::kTextInset;
    const int wide = w - 2 * inset;
    int y = kWarehouseFirstLine;
    // Writes at the current y and then moves it one step down. Figures on the right are pushed
    // straight into the list before their label is added, so both share a line.
    auto add = [&](std::string_view text, int x, int width) {
        lines.push_back(MenuLine{std::string(text), x, y, width});
        y += CHouseMenu::kLineStep;
    };
    const bool mine = OwnedByPlayer();
    // A status other than 0 means building is still going on: the owner and the construction lines
    // are shown, and the figures are left out.
    if (m_status != 0) {
        if (!mine) add(CHouseMenu::OwnerLine(state, m_owner), inset, wide);
        CHouseMenu::PlaceConstructionLines(lines, m_status, 2 * inset, y, w - 4 * inset);
        return lines;
    }
    if (!mine) add(CHouseMenu::OwnerLine(state, m_owner), inset, wide);
    add("\\f1_Otros almacenes de este propietario:", inset, wide);
    // The heading takes two lines in a narrow menu.
    y += CHouseMenu::kLineStep;
    lines.push_back(MenuLine{WarehouseLine("\\r\\f1_%d (%d\\L)", m_figures.finished, m_figures.finished * kWarehouseRoom),
                             w - inset, y, wide});
    add("\\f1_Ocupación:"_cp, inset, wide);
    if (m_figures.pending > 0) {
        lines.push_back(MenuLine{WarehouseLine("\\r\\f1_%d (%d\\L)", m_figures.pending, m_figures.pending * kWarehouseRoom),
                                 w - inset, y, wide});
        add("\\f1_En construcción:"_cp, inset, wide);
    }
    // What the warehouses and guards cost is shown to their owner alone.
    if (mine) add(WarehouseLine("\\f1_Coste total semanal: %i\\C", m_figures.weeklyCost, 0), inset, wide);
    return lines;
}

} // namespace velmora
