// The view's shortcuts: Tab steps through the player's ships lying in the
// shown harbour, or through his trading offices with their menu kept open.
#include "townview/LightningView.h"

#include "parchments/ParchmentBase.h"
#include "sim/GameState.h"
#include "townview/Creature.h"
#include "townview/HarbourShipFigure.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

// Ships lying in port, or in the state of a harbour under attack, answer Tab.
constexpr uint16_t kFirstShipAtSea = 4, kShipInAttackedHarbour = 20;

int32_t HalfUp(int32_t n) { return (n + 1) / 2; }

} // namespace

void CLightningView::SelectNextShip(bool backwards) {
    ITownViewListener* menu = ShipMenu();
    if (!m_State || !menu || CParchmentBase::IsAnyOpen()) return;
    std::vector<CHarbourShipFigure*> candidates;
    for (CHarbourShipFigure* f = CHarbourShipFigure::ChainHead(); f; f = f->NextShip()) {
        const CShip* s = m_State->ships.GetShip(f->GetShipIndex());
        if (s && uint32_t(s->owner) == LocalPlayer() && (s->state < kFirstShipAtSea || s->state == kShipInAttackedHarbour))
            candidates.push_back(f);
    }
    if (candidates.empty()) return;
    const std::span<const uint16_t> selected = menu->GetSelectedShips();
    const uint16_t current = selected.empty() ? 0xFFFF : selected[0];
    // The current ship's place in the sprite list, candidate or not.
    size_t before = 0, through = 0;
    bool found = false;
    for (CHarbourShipFigure* f = CHarbourShipFigure::ChainHead(); f && !found; f = f->NextShip()) {
        found = f->GetShipIndex() == current;
        const bool candidate = std::find(candidates.begin(), candidates.end(), f) != candidates.end();
        if (candidate && !found) ++before;
        if (candidate) ++through;
    }
    CHarbourShipFigure* next = nullptr;
    if (!backwards) next = found && through < candidates.size() ? candidates[through] : candidates.front();
    else next = found && before > 0 ? candidates[before - 1] : candidates.back();

    if (const auto* figure = dynamic_cast<const CCreature*>(next)) {
        int32_t x = 0, y = 0;
        figure->GetPosition(x, y);
        IsoTile tile;
        PixelToTile(x, y, &tile);
        ScrollTo(tile.col - HalfUp(GetVisibleColumns()), tile.row - HalfUp(GetVisibleRows()));
    }
    const uint16_t ship = next->GetShipIndex();
    menu->ShowSelection(ShipSelection{{ship}, menu->CanSelectShip(ship)});
}

void CLightningView::GotoNextOffice(bool backwards) {
    if (!m_State || !IsPlainTown(m_Town)) return;
    const CWorld& world = m_State->world;
    const CMerchant* me = world.GetMerchant(uint16_t(LocalPlayer()));
    if (!me) return;
    std::vector<uint8_t> towns;
    for (uint16_t k = me->firstKontor, n = 0; n < world.GetKontorCapacity(); ++n) {
        const CKontor* office = world.GetKontor(k);
        if (!office) break;
        towns.push_back(office->town);
        k = office->nextOfOwner;
    }
    const auto here = std::find(towns.begin(), towns.end(), uint8_t(m_Town));
    if (here == towns.end()) return;
    const size_t i = size_t(here - towns.begin()), count = towns.size();
    const uint8_t town = towns[backwards ? (i + count - 1) % count : (i + 1) % count];
    const CTown* there = world.GetTown(town);
    if (town == uint8_t(m_Town) || !there) return;
    auto move = [this, town, there] {
        ShowTown(town, false, false, true, true);
        const IsoTile office{int32_t(there->grid.viewPoint.row) + m_GridOriginX,
                             int32_t(there->grid.viewPoint.col) + m_GridOriginY};
        ScrollTo(office.col - HalfUp(GetVisibleColumns()), office.row - HalfUp(GetVisibleRows()));
        RedrawAll(true);
    };
    // The game screen closes the side menu and opens the office menu again
    // around the move, on the page that was active.
    if (m_Listener) m_Listener->KeepOfficeMenuOpenAround(move);
    else move();
}

} // namespace velmora
