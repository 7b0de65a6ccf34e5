// Ships and convoys at the shipyard: repairs (commands 3 and 29), upgrades
// (12), new ships ordered and cancelled (44, 47); a wreck taken off the fleet
// list (10); and a ship's new name, which travels in pieces of twelve
// characters (45, then 46 for each further piece).

#include "rules/GameCommand.h"
#include "rules/Shipyard.h"
#include "rules/ShipyardCommands.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace velmora {

namespace {

// --- 3: a ship's repair -------------------------------------------------------

bool CheckRepairShip(const CGameState& state, const cmd::RepairShip& c, int32_t slot) {
    const CShip* s = UsedShip(state, c.ship);
    return s && SenderActsFor(state, slot, s->owner);
}

void OnRepairShip(CGameState& state, const cmd::RepairShip& c) {
    const uint16_t index = static_cast<uint16_t>(c.ship);
    const CShip& s = *state.ships.GetShip(index);
    CTown* town = state.world.GetTown(s.town);
    if (!town || s.state >= kFirstShipStateOffQuay) return;
    RepairShips(state, *town, index);
}

// --- 29: a convoy's repair ----------------------------------------------------

bool CheckRepairConvoy(const CGameState& state, const cmd::RepairConvoy& c, int32_t slot) {
    if (c.convoy < 0 || c.convoy >= state.ships.ConvoyCount()) return false;
    const CConvoy* convoy = state.ships.GetConvoy(static_cast<uint16_t>(c.convoy));
    return convoy && convoy->IsUsed() && SenderActsFor(state, slot, convoy->owner);
}

// The whole convoy goes to the yard; its first ship's owner pays without a
// look at his purse, as the yard takes a convoy on trust.
void OnRepairConvoy(CGameState& state, const cmd::RepairConvoy& command) {
    CConvoy& c = *state.ships.GetConvoy(static_cast<uint16_t>(command.convoy));
    CTown* town = state.world.GetTown(c.town);
    const CShip* first = state.ships.GetShip(c.firstShip);
    CMerchant* payer = first ? state.world.GetMerchant(first->owner) : nullptr;
    if (!town || !payer || c.state >= kFirstShipStateOffQuay) return;
    c.state = kShipToYard;
    int64_t price = 0, missing = 0;
    ForMembers(state.ships, c, [&](uint16_t, CShip& s) {
        price += ShipRepairCost(*town, s);
        missing += std::max<int64_t>(int64_t{s.maxHull} - s.hull, 0);
    });
    const auto cost = static_cast<int32_t>(std::min<int64_t>(price, kMaxCommandAmount));
    payer->cash -= cost;
    payer->accounts[kAccShipRepairs] += cost;
    payer->AddTownReputation(town->index, static_cast<int32_t>(std::min<int64_t>(missing, INT32_MAX)));
}

// --- 10: a wreck off the fleet list ---------------------------------------------

// Only a wreck is taken off: the fleet list offers nothing else, and a ship
// still afloat hangs in chains a deletion would cut.
bool CheckRemoveShip(const CGameState& state, const cmd::RemoveShip& c, int32_t slot) {
    const CShip* s = UsedShip(state, c.ship);
    return s && s->owner == c.owner && s->state == kShipLost && SenderActsFor(state, slot, s->owner);
}

void OnRemoveShip(CGameState& state, const cmd::RemoveShip& c) {
    state.ships.DeleteShip(state.world, state.seat.localMerchant, static_cast<uint16_t>(c.ship));
}

// --- 12: an upgrade -------------------------------------------------------------

bool CheckUpgradeShip(const CGameState& state, const cmd::UpgradeShip& c, int32_t slot) {
    const CShip* s = UsedShip(state, c.ship);
    return s && SaneAmount(c.levels) && SenderActsFor(state, slot, s->owner);
}

void OnUpgradeShip(CGameState& state, const cmd::UpgradeShip& c) {
    StartUpgrade(state, static_cast<uint16_t>(c.ship), c.levels);
}

// --- 44: a new ship ---------------------------------------------------------------

// Only the host's orders (a mission's gift of a ship) may waive the money.
bool CheckOrderShip(const CGameState& state, const cmd::OrderShip& c, int32_t slot) {
    return IsTown(state, c.town) && IsMerchant(state, c.merchant) && SenderActsFor(state, slot, c.merchant);
}

// Only the host may give a ship without its money.
void OnOrderShip(CGameState& state, const cmd::OrderShip& c, int32_t sender) {
    const bool free = c.gift == 1 && sender == kHostSlot;
    OrderShip(state, *state.world.GetTown(static_cast<uint32_t>(c.town)), c.merchant, c.shipClass, free);
}

// --- 45, 46: a ship's name ----------------------------------------------------------

template <class C> bool CheckNameShip(const CGameState& state, const C& c, int32_t slot) {
    const CShip* s = UsedShip(state, c.ship);
    return s && SenderActsFor(state, slot, s->owner);
}

template <class C> void OnNameShip(CGameState& state, const C& c) {
    CShip& s = *state.ships.GetShip(static_cast<uint16_t>(c.ship));
    const std::string& piece = c.piece;
    std::string text;
    if constexpr (C::kId == kNameShipFirst) {
        state.names.AddShipName(piece, &s.nameIndex);
        text = piece;
    } else {
        if (!state.names.ExtendShipName(piece, s.nameIndex)) {
            // Not the name added last: the whole name is one of its own.
            const std::string joined = std::string(state.names.GetShipName(s.nameIndex)) + piece;
            state.names.AddShipName(joined, &s.nameIndex);
        }
        text = std::string(s.name, strnlen(s.name, sizeof s.name)) + piece;
    }
    text.resize(std::min(text.size(), kShipNameChars));
    std::fill(std::begin(s.name), std::end(s.name), '\0');
    std::copy(text.begin(), text.end(), s.name);
    s.SetChangedFlags(state.ships, kShipChangedName);
}

// --- 47: a cancelled order --------------------------------------------------------

bool CheckCancelShipOrder(const CGameState& state, const cmd::CancelShipOrder& c, int32_t slot) {
    const CShip* s = UsedShip(state, c.ship);
    return s && s->owner == c.merchant && IsMerchant(state, c.merchant) && IsTown(state, c.town) &&
           SenderActsFor(state, slot, static_cast<uint32_t>(c.merchant));
}

void OnCancelShipOrder(CGameState& state, const cmd::CancelShipOrder& c) {
    CancelShipOrder(state, *state.world.GetTown(static_cast<uint32_t>(c.town)), static_cast<uint16_t>(c.merchant),
                    static_cast<uint16_t>(c.ship));
}

constexpr CommandEntry kShipyardCommands[] = {
    Handles<cmd::RepairShip, CheckRepairShip, OnRepairShip>(),
    Handles<cmd::RemoveShip, CheckRemoveShip, OnRemoveShip>(),
    Handles<cmd::UpgradeShip, CheckUpgradeShip, OnUpgradeShip>(),
    Handles<cmd::RepairConvoy, CheckRepairConvoy, OnRepairConvoy>(),
    Handles<cmd::OrderShip, CheckOrderShip, OnOrderShip>(),
    Handles<cmd::NameShipFirst, CheckNameShip<cmd::NameShipFirst>, OnNameShip<cmd::NameShipFirst>>(),
    Handles<cmd::NameShipMore, CheckNameShip<cmd::NameShipMore>, OnNameShip<cmd::NameShipMore>>(),
    Handles<cmd::CancelShipOrder, CheckCancelShipOrder, OnCancelShipOrder>(),
};

} // namespace

void RegisterShipyardCommands(CCommandTable& table) { table.Register(kShipyardCommands); }

std::vector<CGameCommand> ShipNameCommands(std::string_view name, uint16_t ship) {
    name = name.substr(0, kShipNameChars);
    std::vector<CGameCommand> out;
    for (size_t at = 0;; at += cmd::kShipNamePieceChars) {
        // A fresh command: every byte after the piece's end is zero on every
        // machine that reads it.
        const cmd::ShipNamePiece piece{std::string(name.substr(std::min(at, name.size()), cmd::kShipNamePieceChars)),
                                       ship};
        out.push_back(at == 0 ? ToCommand(cmd::NameShipFirst{piece}) : ToCommand(cmd::NameShipMore{piece}));
        if (at + cmd::kShipNamePieceChars >= name.size()) break;
    }
    return out;
}

} // namespace velmora
