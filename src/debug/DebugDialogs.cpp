#include "debug/DebugDialogs.h"

#include "buildings/BuildingTexts.h"
#include "common/Cp1252.h"
#include "debug/DebugWnd.h"
#include "ships/Captain.h"
#include "ships/Convoy.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/World.h"

#include <vector>

namespace velmora {

namespace {

std::string TownName(const CGameState& state, uint32_t town) { return DebugStr(state.names.GetTownName(town)); }

} // namespace

// ---- Time flow ----

CDebugOptionsDialog::CDebugOptionsDialog(bool autosave) : CDebugDialog("Optionen", 186, 50) {
    Add(kFast, DlgKind::kButton, {68, 7, 49, 12}, "Vorlauf");
    Add(kNormal, DlgKind::kButton, {130, 7, 49, 12}, "Normal");
    Add(kPause, DlgKind::kButton, {7, 7, 49, 12}, "Pause");
    Add(kAutosave, DlgKind::kCheck, {7, 27, 49, 12}, "Autosave").checked = autosave;
}

void CDebugOptionsDialog::OnButton(int id, const CGameState& state) {
    switch (id) {
    case kFast:
    case kNormal: {
        // Keeps the milliseconds per tick and the speed level.
        const int32_t autosave = Find(kAutosave)->checked ? 1 : 0;
        Queue(CGameCommand(kSetTimeParams, -1, -1, id == kFast ? 1 : 0, autosave));
        EndDialog(End::kOk);
        break;
    }
    case kPause:
        Queue(CGameCommand(kStopTime));
        if (timeRuns) EndDialog(End::kOk);
        break;
    case kIdCancel:
        CDebugDialog::OnButton(id, state);
        break;
    default:
        // Enter presses no button here.
        break;
    }
}

// ---- Town choice ----

CDebugTownDialog::CDebugTownDialog(const CGameState& state, uint16_t& town, uint32_t mask)
    : CDebugDialog("Auswahl der angezeigten Stadt", 222, 49), m_town(town) {
    Add(kIdOk, DlgKind::kButton, {150, 28, 64, 12}, "OK").isDefault = true;
    Add(kTowns, DlgKind::kCombo, {7, 7, 207, 161}).sorted = true;
    Add(kAll, DlgKind::kButton, {7, 29, 64, 12}, "alle").isDefault = true;
    bool first = true;
    for (uint32_t t = 0; t < state.world.GetTownCount(); ++t) {
        if (!(mask & (1u << (t % 32)))) continue;
        const int at = AddEntry(kTowns, TownName(state, t), t);
        if (first || t == m_town) Select(kTowns, at);
        first = false;
    }
}

void CDebugTownDialog::OnButton(int id, const CGameState& state) {
    if (id == kAll) {
        // Every town, and the dialog stays open.
        ClearEntries(kTowns);
        for (uint32_t t = 0; t < state.world.GetTownCount(); ++t) {
            const int at = AddEntry(kTowns, TownName(state, t), t);
            if (t == m_town) Select(kTowns, at);
        }
        return;
    }
    if (id != kIdOk) return;
    const int chosen = Selected(kTowns);
    const uint32_t town = chosen >= 0 ? EntryData(kTowns, chosen) : 0xFFFFFFFFu;
    m_town = town < state.world.GetTownCount() ? uint16_t(town) : 0;
    EndDialog(End::kOk);
}

// ---- Ship or convoy choice ----

CDebugShipDialog::CDebugShipDialog(const CGameState& state, int16_t mode, int16_t merchant, uint16_t& ship,
                                   uint16_t& convoy)
    : CDebugDialog("Schiff selektieren", 234, 55),
      m_mode(mode), m_ship(ship), m_convoy(convoy) {
    Add(kIdOk, DlgKind::kButton, {177, 34, 50, 14}, DebugStr("auswählen"_cp)).isDefault = true;
    Add(kIdCancel, DlgKind::kButton, {116, 34, 50, 14}, "Abbruch").isDefault = true;
    Add(kChoice, DlgKind::kCombo, {7, 7, 220, 142}).sorted = true;
    const CWorld& world = state.world;
    const CShipManager& ships = state.ships;
    const CMerchant* owner = world.GetMerchant(uint16_t(merchant));
    if (mode == kShips) {
        if (!owner || !ships.GetShip(owner->firstShip)) {
            EndDialog(End::kCancel);
            return;
        }
        // A damaged chain that comes back to a ship already met ends there.
        std::vector<bool> met(ships.ShipCount(), false);
        for (uint16_t i = owner->firstShip; i < ships.ShipCount() && !met[i];) {
            met[i] = true;
            const CShip& s = *ships.GetShip(i);
            if (s.state < 4 || s.state == kShipAtSea) {
                const std::string where = s.town < world.GetTownCount() ? " in " + TownName(state, s.town) : "auf See";
                std::string text = DebugFormat("Nr.%i: %s '%s' %s ( %.0f L )", int(i),
                                               DebugStr(ShipClassName(s.shipClass)).c_str(), s.name, where.c_str(),
                                               double(s.capacity) * kLoadFactor);
                if (s.autoFlags & 1) text += " A";
                if (ships.GetPerson(s.captain)) text += " K";
                if (const CConvoy* c = ships.GetConvoy(s.convoy); c && c->IsUsed())
                    text += c->lead == i ? DebugStr("[Führer]"_cp) : std::string("[Konvoi]");
                AddEntry(kChoice, std::move(text), i);
            }
            i = s.nextOfOwner;
        }
        Select(kChoice, 0);
        return;
    }
    for (uint16_t c = 0; c < ships.ConvoyCount(); ++c) {
        const CConvoy& convoy = *ships.GetConvoy(c);
        if (!convoy.IsUsed() || !owner || convoy.owner != uint16_t(merchant)) continue;
        const std::string where = convoy.town < world.GetTownCount() ? "in " + TownName(state, convoy.town) : "auf See";
        std::string text = DebugFormat("Konvoi %i von %s %s %s", int(c),
                                       DebugStr(state.names.GetFirstName(owner->firstNameIndex)).c_str(),
                                       DebugStr(state.names.GetFamilyName(owner->familyNameIndex)).c_str(), where.c_str());
        text += "[";
        if (convoy.flags & 1) text += "G";
        if (convoy.flags & 2) text += "P";
        text += "]";
        Select(kChoice, AddEntry(kChoice, std::move(text), c));
    }
    if (EntryCount(kChoice) == 0) Select(kChoice, AddEntry(kChoice, "kein Konvoi gefunden", 0xFFFFFF));
}

void CDebugShipDialog::OnButton(int id, const CGameState& state) {
    if (id != kIdOk) {
        CDebugDialog::OnButton(id, state);
        return;
    }
    const int chosen = Selected(kChoice);
    if (chosen >= 0) m_result = int16_t(EntryData(kChoice, chosen));
    // The 16-bit cut makes "kein Konvoi gefunden" none.
    if (m_mode == kConvoys) {
        m_convoy = uint16_t(m_result);
        m_ship = CDebugWnd::kNone;
    } else {
        m_ship = uint16_t(m_result);
        m_convoy = CDebugWnd::kNone;
    }
    EndDialog(End::kOk);
}

} // namespace velmora
