/*
 * Runs the shipyard's building menu: it decides which page buttons can be pressed, works out the
 * yard's dates and draws them under the title. RefreshYard is the centre, called on toggling, once
 * the menu has opened and at updates while it stays open. It compares the yard's state with the
 * cached ticks and ship, and DrawStatus then paints from that cache without working out the dates
 * again. m_town has to be set before this, because the town, its flags and the ships in port are
 * looked up through it.
 */
#include "buildings/ShipyardMenu.h"

#include "buildings/BuildingParchment.h"
#include "buildings/BuildingTexts.h"
#include "buildings/ShipyardParchment.h"
#include "common/Cp1252.h"
#include "parchments/ParchmentPainter.h"
#include "2DLib/TextLayout.h"
#include "rules/Shipyard.h"
#include "sim/GameState.h"
#include "townview/InteriorPanel.h"
#include "ui/WindowRegistry.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>
#include <vector>

namespace velmora {

namespace {

// GetCaption indexes this by button number, so the order has to follow kRepair to kRename.
constexpr std::array<std::string_view, CShipyardMenu::kPageButtons> kShipyardPageCaptions = {
    "Reparar barco", "Construcción"_cp, "Lista de contratos", "Lista de reparaciones", "Mejorar barco",
    "Nombre del barco"};
constexpr std::array<int, 5> kShipyardOpeningScenes = {0, 1, 2, 3, 4};
constexpr int kYardLeftAligned = 1;
constexpr int kYardCentred = 3;
constexpr int kYardLineFont = 1;
constexpr int kYardHeadingFont = 0;
constexpr int kYardFreeTop = 36, kYardHeadingTop = 54, kYardShipTop = 70, kYardFinishTop = 86, kYardIdleTop = 60;
constexpr uint32_t kYardInk = 0xFF000000;

// A line wider than the room breaks at its last blank that fits, the rest
// on the next line; a single word too wide stays whole.
std::vector<std::string> BreakLine(int font, const std::string& text, int room) {
    ITextMetrics& metrics = DefaultTextMetrics();
    std::vector<std::string> lines;
    std::string rest = text;
    while (metrics.TextWidth(font, rest) > room) {
        size_t cut = rest.rfind(' ');
        // Steps back from blank to blank until the part before it fits. The test for cut > 0 keeps
        // cut - 1 from wrapping round to npos, which would start the search at the end again.
        while (cut != std::string::npos && cut > 0 && metrics.TextWidth(font, rest.substr(0, cut)) > room)
            cut = rest.rfind(' ', cut - 1);
        if (cut == std::string::npos || cut == 0) break;
        lines.push_back(rest.substr(0, cut));
        rest = rest.substr(cut + 1);
    }
    // Even an empty text gives one line, so the result is never empty and DrawStatus can rely on
    // size() - 1.
    lines.push_back(rest);
    return lines;
}

std::string YardDate(uint32_t tick) {
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    TicksToDate(tick, &day, &month, &year);
    char text[64];
    // %s needs a terminated string, hence the copy of the month's name; the temporary lives until
    // the call has returned.
    std::snprintf(text, sizeof text, "%i. %s %i", int(day), std::string(FullMonthName(month)).c_str(), int(year));
    return text;
}

} // namespace

CShipyardMenu::CShipyardMenu() : CBuildingMenu(kPageButtons, true, true) {}

std::string CShipyardMenu::GetCaption(int button) const {
    return button >= 0 && button < kPageButtons ? std::string(kShipyardPageCaptions[static_cast<size_t>(button)])
                                                : std::string();
}

bool CShipyardMenu::BuildsShips() const {
    const CTown* town = State().world.GetTown(static_cast<uint32_t>(m_town));
    return town && (town->buildingFlags & TownBuildings::kShipOnSlipway) != 0;
}

// A yard that builds no ships hides the order and contract buttons; the other four stay.
bool CShipyardMenu::ShowsButton(int button) const { return (button != kOrder && button != kContracts) || BuildsShips(); }

void CShipyardMenu::StartOpeningAnimations() {
    for (int a : kShipyardOpeningScenes) FindWindow<CInteriorPanel>()->StartAnimation(a, false);
}

void CShipyardMenu::PlaceButtons() {
    const int h = ButtonHeight();
    // The column starts below the slipway's lines even when the free date
    // takes two, so that a long date never runs into the first button and
    // the buttons do not move when the date changes.
    const int line = DefaultTextMetrics().FontHeight(kYardLineFont);
    // With a 12-pixel line and 20-pixel buttons this is 86 + 24 + 5 = 115, and the column starts
    // there unless six heading heights reach further down.
    const int statusBottom = kYardFinishTop + 2 * line + h / 4;
    PlaceColumn(GetOrigin().y + std::max(6 * int{m_headingHeight}, statusBottom), h + h / 4 - 2);
}

bool CShipyardMenu::PrepareOpen() {
    // Cleared before opening, or OnOpened would check the button of the page chosen last time.
    m_selected = kNoPage;
    return CBuildingMenu::PrepareOpen();
}

void CShipyardMenu::ToggleSelf(Opener opener) {
    // Set ahead of the base call, since ShowsButton reads the town through BuildsShips, and again
    // after it, before RefreshYard needs it.
    m_town = CurrentTown();
    // A null opener means the bare menu; with an opener, SlideIn goes on to the repair page.
    m_plainOpening = opener == nullptr;
    CBuildingMenu::ToggleSelf(opener);
    m_town = CurrentTown();
    RefreshYard();
    for (int b : {kOrder, kContracts, kRepairList}) m_buttons[static_cast<size_t>(b)].Enable(true);
}

void CShipyardMenu::SlideIn() {
    CBuildingMenu::SlideIn();
    if (!m_plainOpening) {
        // Opened for a ship: straight to the repairs.
        if (auto* interiorPanel = FindWindow<CInteriorPanel>()) interiorPanel->ShowCover();
        m_pictureClear = false;
        m_selected = kRepair;
        m_buttons[kRepair].SetChecked(true);
        if (m_parchment) m_parchment->SetPage(kRepair);
    }
    InvalidateArea();
}

void CShipyardMenu::OnOpened() {
    CBuildingMenu::OnOpened();
    // A menu that waited for another to roll up laid its buttons out
    // disabled after the click.
    for (int b : {kOrder, kContracts, kRepairList}) m_buttons[static_cast<size_t>(b)].Enable(true);
    RefreshYard();
    if (m_selected < kPageButtons) m_buttons[m_selected].SetChecked(true);
}

void CShipyardMenu::RefreshYard() {
    const CGameState& state = State();
    const CTown* town = state.world.GetTown(static_cast<uint32_t>(m_town));
    if (!town) return;
    // Asked for kNoShip, the function gives the tick at which the yard is free; asked for the ship
    // in hand, further down, it gives the tick at which that ship is finished.
    const uint32_t freeTick = GetShipyardWaitDays(state, *town, kNoShip);
    const uint16_t building = town->shipyardOrderHead;
    // m_datesKnown lets the first call through even if the yard's values equal the members'
    // defaults. After that the dates are formatted and the menu redrawn only when the free tick or
    // the ship changes.
    if (!m_datesKnown || freeTick != m_freeTick || building != m_building) {
        InvalidateArea();
        m_datesKnown = true;
        m_freeTick = freeTick;
        m_building = building;
        m_finishTick = GetShipyardWaitDays(state, *town, building);
        m_freeDate = YardDate(m_freeTick);
        m_finishDate = YardDate(m_finishTick);
    }
    const uint32_t local = state.seat.localMerchant;
    // True if the local merchant has a ship here that passes the filter. A merchant number out of
    // range, or no list at all, counts as no ship and leaves the button disabled.
    auto any = [&](int filter) {
        if (local >= state.world.GetMerchantCount()) return false;
        const auto list = state.ships.ListShipsInTown(state.world, static_cast<uint16_t>(local),
                                                      static_cast<uint8_t>(m_town), filter);
        return list && !list->empty();
    };
    m_buttons[kRename].Enable(any(CShipyardParchment::kIdleShips));
    m_buttons[kRepair].Enable(any(CShipyardParchment::kShipsToRepair));
    m_buttons[kUpgrade].Enable(any(CShipyardParchment::kShipsToUpgrade));
}

void CShipyardMenu::VeilPicture(int button) {
    if (auto* interiorPanel = FindWindow<CInteriorPanel>()) interiorPanel->SetCoverOffset(kFirstVeilLine);
    CBuildingMenu::VeilPicture(button);
}

void CShipyardMenu::OnPageChosen(int button) {
    CBuildingMenu::OnPageChosen(button);
    if (auto* interiorPanel = FindWindow<CInteriorPanel>()) interiorPanel->SetCoverOffset(kVeilLine);
}

void CShipyardMenu::UpdateOwnState() {
    if (GetSlideState() == kOpen) RefreshYard();
}

std::string CShipyardMenu::ConstructionLine() const {
    const CGameState& state = State();
    const CShip* ship = state.ships.GetShip(m_building);
    if (!ship) return {};
    std::string line(ShipClassName(ship->shipClass));
    line += " ";
    line += "para";
    const CMerchant* owner = state.world.GetMerchant(ship->owner);
    if (owner) {
        const std::string_view first = state.names.GetFirstName(owner->firstNameIndex);
        line += " ";
        // A first name Juan and a family name Ruiz give "para J. Ruiz" after the class; an empty
        // first name leaves the initial out.
        if (!first.empty()) line += std::string(1, first.front()) + ". ";
        line += std::string(state.names.GetFamilyName(owner->familyNameIndex));
    }
    return line;
}

void CShipyardMenu::DrawStatus(Point3 menu) {
    IParchmentPainter& painter = ParchmentPainter();
    const int x = menu.x + kTextLeft;
    if (State().ships.GetShip(m_building)) {
        // The lines keep their places while they fit the panel; one that is
        // wider goes on over the next line and pushes the rest down by it.
        const int room = GetWidth() - 2 * kTextLeft;
        const int line = DefaultTextMetrics().FontHeight(kYardLineFont);
        // Height added so far by broken lines. If a line is 12 high and the free date takes two,
        // the heading moves from 54 to 66, the ship from 70 to 82 and the finish from 86 to 98.
        int below = 0;
        auto put = [&](int font, int top, const std::string& text) {
            const std::vector<std::string> lines = BreakLine(font, text, room);
            for (size_t i = 0; i < lines.size(); ++i)
                painter.Text(font, kYardLeftAligned, x, menu.y + top + below + int(i) * line, lines[i], kYardInk);
            below += int(lines.size() - 1) * line;
        };
        put(kYardLineFont, kYardFreeTop, std::string("El astillero estará libre el"_cp) + " " + m_freeDate + ".");
        put(kYardHeadingFont, kYardHeadingTop, std::string("En construcción"_cp));
        put(kYardLineFont, kYardShipTop, ConstructionLine());
        put(kYardLineFont, kYardFinishTop, std::string("Finalización el"_cp) + " " + m_finishDate);
    } else if (BuildsShips()) {
        painter.Text(kYardLineFont, kYardCentred, menu.x + GetWidth() / 2, menu.y + kYardIdleTop,
                     "El astillero está libre."_cp, kYardInk);
    }
}

} // namespace velmora
