// Ships and convoys at the shipyard: repairs (commands 3 and 29), upgrades
// (12), new ships ordered and cancelled (44, 47); a wreck taken off the fleet
// list (10); and a ship's new name, which travels in pieces of twelve
// characters (45, then 46 for each further piece).

#include "rules/GameCommand.h"
#include "rules/Shipyard.h"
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

using Cmd = CGameCommand;

// A name piece fills a1..a3.
constexpr size_t kNamePieceChars = 12;

// --- 3: a ship's repair -------------------------------------------------------

bool CheckRepairShip(const CGameState& state, const Cmd& cmd, int32_t slot) {
    const CShip* s = UsedShip(state, cmd.a1);
    return s && SenderActsFor(state, slot, s->owner);
}

void OnRepairShip(CGameState& state, const Cmd& cmd) {
    const uint16_t index = static_cast<uint16_t>(cmd.a1);
    const CShip& s = *state.ships.GetShip(index);
    CTown* town = state.world.GetTown(s.town);
    if (!town || s.state >= kFirstShipStateOffQuay) return;
    RepairShips(state, *town, index);
}

// --- 29: a convoy's repair ----------------------------------------------------

bool CheckRepairConvoy(const CGameState& state, const Cmd& cmd, int32_t slot) {
    if (cmd.a1 < 0 || cmd.a1 >= state.ships.ConvoyCount()) return false;
    const CConvoy* c = state.ships.GetConvoy(static_cast<uint16_t>(cmd.a1));
    return c && c->IsUsed() && SenderActsFor(state, slot, c->owner);
}

// The whole convoy goes to the yard; its first ship's owner pays without a
// look at his purse, as the yard takes a convoy on trust.
void OnRepairConvoy(CGameState& state, const Cmd& cmd) {
    CConvoy& c = *state.ships.GetConvoy(static_cast<uint16_t>(cmd.a1));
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

// a1 ship, a2 its owner. Only a wreck is taken off: the fleet list offers
// nothing else, and a ship still afloat hangs in chains a deletion would cut.
bool CheckRemoveShip(const CGameState& state, const Cmd& cmd, int32_t slot) {
    const CShip* s = UsedShip(state, cmd.a1);
    return s && s->owner == cmd.a2 && s->state == kShipLost && SenderActsFor(state, slot, s->owner);
}

void OnRemoveShip(CGameState& state, const Cmd& cmd) {
    state.ships.DeleteShip(state.world, state.seat.localMerchant, static_cast<uint16_t>(cmd.a1));
}

// --- 12: an upgrade -------------------------------------------------------------

bool CheckUpgradeShip(const CGameState& state, const Cmd& cmd, int32_t slot) {
    const CShip* s = UsedShip(state, cmd.a1);
    return s && SaneAmount(cmd.a2) && SenderActsFor(state, slot, s->owner);
}

void OnUpgradeShip(CGameState& state, const Cmd& cmd) { StartUpgrade(state, static_cast<uint16_t>(cmd.a1), cmd.a2); }

// --- 44: a new ship ---------------------------------------------------------------

// a1.b0 class, a2.b0 merchant, a3 town, a4.b0 1: no look at the money. Only
// the host's orders (a mission's gift of a ship) may waive the money.
bool CheckOrderShip(const CGameState& state, const Cmd& cmd, int32_t slot) {
    const uint8_t merchant = Cmd::Byte(cmd.a2, 0);
    return IsTown(state, cmd.a3) && IsMerchant(state, merchant) && SenderActsFor(state, slot, merchant);
}

void OnOrderShip(CGameState& state, const Cmd& cmd) {
    const bool free = Cmd::Byte(cmd.a4, 0) == 1 && cmd.sender == kHostSlot;
    OrderShip(state, *state.world.GetTown(static_cast<uint32_t>(cmd.a3)), Cmd::Byte(cmd.a2, 0), Cmd::Byte(cmd.a1, 0),
              free);
}

// --- 45, 46: a ship's name ----------------------------------------------------------

// a1..a3 twelve characters, a4 the ship.
bool CheckNameShip(const CGameState& state, const Cmd& cmd, int32_t slot) {
    const CShip* s = UsedShip(state, cmd.a4);
    return s && SenderActsFor(state, slot, s->owner);
}

void OnNameShip(CGameState& state, const Cmd& cmd) {
    CShip& s = *state.ships.GetShip(static_cast<uint16_t>(cmd.a4));
    const std::string piece = cmd.TextPiece(4, kNamePieceChars);
    std::string text;
    if (cmd.id == kNameShipFirst) {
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

// a1 merchant, a2 town, a3 the ship on the slipway.
bool CheckCancelShipOrder(const CGameState& state, const Cmd& cmd, int32_t slot) {
    const CShip* s = UsedShip(state, cmd.a3);
    return s && s->owner == cmd.a1 && IsMerchant(state, cmd.a1) && IsTown(state, cmd.a2) &&
           SenderActsFor(state, slot, static_cast<uint32_t>(cmd.a1));
}

void OnCancelShipOrder(CGameState& state, const Cmd& cmd) {
    CancelShipOrder(state, *state.world.GetTown(static_cast<uint32_t>(cmd.a2)), static_cast<uint16_t>(cmd.a1),
                    static_cast<uint16_t>(cmd.a3));
}

constexpr CommandEntry kShipyardCommands[] = {
    {kRepairShip, CommandOrigin::Player, CheckRepairShip, OnRepairShip},
    {kRemoveShip, CommandOrigin::Player, CheckRemoveShip, OnRemoveShip},
    {kUpgradeShip, CommandOrigin::Player, CheckUpgradeShip, OnUpgradeShip},
    {kRepairConvoy, CommandOrigin::Player, CheckRepairConvoy, OnRepairConvoy},
    {kOrderShip, CommandOrigin::Player, CheckOrderShip, OnOrderShip},
    {kNameShipFirst, CommandOrigin::Player, CheckNameShip, OnNameShip},
    {kNameShipMore, CommandOrigin::Player, CheckNameShip, OnNameShip},
    {kCancelShipOrder, CommandOrigin::Player, CheckCancelShipOrder, OnCancelShipOrder},
};

} // namespace

void RegisterShipyardCommands(CCommandTable& table) { table.Register(kShipyardCommands); }

std::vector<CGameCommand> ShipNameCommands(std::string_view name, uint16_t ship) {
    name = name.substr(0, kShipNameChars);
    std::vector<CGameCommand> out;
    for (size_t at = 0;; at += kNamePieceChars) {
        // A fresh command: every byte after the piece's end is zero on every
        // machine that reads it.
        CGameCommand cmd(at == 0 ? kNameShipFirst : kNameShipMore, 0, 0, 0, ship);
        cmd.SetTextPiece(4, name.substr(std::min(at, name.size()), kNamePieceChars), kNamePieceChars);
        out.push_back(cmd);
        if (at + kNamePieceChars >= name.size()) break;
    }
    return out;
}

} // namespace velmora
