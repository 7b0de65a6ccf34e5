// The merchant's commands: joining a guild (55), a computer merchant's
// fresh start (101), the birth of a child (135), and the ship groups, which travel between the machines
// of a network game as command 191.

#include "rules/GameCommand.h"
#include "rules/MerchantCommands.h"
#include "rules/MerchantDay.h"
#include "rules/MerchantDecide.h"
#include "rules/MerchantEstate.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/World.h"

#include <span>
#include <tuple>

namespace velmora {

namespace {

// Command 191: a piece of a merchant's ship group from a machine. The
// group and merchant bytes come from a peer: both are checked before they
// index anything.
bool CheckSetShipGroup(const CGameState& state, const cmd::SetShipGroup& c, int32_t slot) {
    if (c.Group() >= CMerchant::kShipGroups || c.Merchant() >= state.world.GetMerchantCount()) return false;
    // Every machine, the sender's too, changes the group only here, so the
    // merchant records stay alike.
    return SenderActsFor(state, slot, c.Merchant());
}

void SetShipGroup(CGameState& state, const cmd::SetShipGroup& c) {
    static_assert(std::tuple_size_v<decltype(c.ships)> == CMerchant::kShipsPerPacket);
    uint16_t ships[CMerchant::kShipsPerPacket];
    size_t n = 0;
    for (; n < CMerchant::kShipsPerPacket; ++n) {
        if (c.ships[n] >= state.ships.ShipCount()) break;
        ships[n] = c.ships[n];
    }
    CMerchant* m = state.world.GetMerchant(c.Merchant());
    if (c.First())
        m->SetShipGroup(state.world, state.ships, c.Group(), std::span<const uint16_t>(ships, n), c.Flag());
    else
        m->AppendShipGroup(state.world, state.ships, c.Group(), std::span<const uint16_t>(ships, n));
}

// Command 55: merchant, town, fee. The packet carries the fee its sender
// saw; the guild takes only its own, which the game works out: a computer
// merchant, whose join the host posts for him, pays half of it. The rest of
// the rule (cash, membership, the game being set up) is the join's own and
// refuses nothing here.
bool CheckJoinGuild(const CGameState& state, const cmd::GuildMembership& c, int32_t slot) {
    if (!IsMerchant(state, c.merchant) || !IsTown(state, c.town)) return false;
    const auto merchant = static_cast<uint16_t>(c.merchant);
    const auto town = static_cast<uint32_t>(c.town);
    if (!SenderActsFor(state, slot, merchant)) return false;
    const CMerchant& m = *state.world.GetMerchant(merchant);
    const int32_t fee = GuildFee(*state.world.GetTown(town), town, m);
    return c.fee == (slot == kHostSlot && m.IsComputer() ? fee / 2 : fee);
}

void RunJoinGuild(CGameState& state, const cmd::GuildMembership& c) {
    JoinGuild(state, static_cast<uint16_t>(c.merchant), static_cast<uint32_t>(c.town), c.fee);
}

// Command 101, from the host: only a computer merchant starts afresh.
bool CheckResetComputerMerchant(const CGameState& state, const cmd::ResetComputerMerchant& c, int32_t) {
    const CMerchant* m = c.merchant >= 0 && c.merchant < state.world.GetMerchantCount()
                             ? state.world.GetMerchant(static_cast<uint16_t>(c.merchant))
                             : nullptr;
    return m && m->IsComputer();
}

void RunResetComputerMerchant(CGameState& state, const cmd::ResetComputerMerchant& c) {
    ResetComputerMerchant(state, static_cast<uint16_t>(c.merchant));
}

// Command 135, from the host: merchant, name and four gifts below 128.
bool CheckBirthOfChild(const CGameState& state, const cmd::BirthOfChild& c, int32_t) {
    if (c.merchant >= state.world.GetMerchantCount()) return false;
    for (uint8_t gift : c.gifts)
        if (gift >= 128) return false;
    return true;
}

void RunBirthOfChild(CGameState& state, const cmd::BirthOfChild& c) {
    const uint8_t gifts[4] = {c.gifts[0], c.gifts[1], c.gifts[2], c.gifts[3]};
    BirthOfChild(state, c.merchant, c.firstName, gifts);
}

constexpr CommandEntry kMerchantCommands[] = {
    Handles<cmd::GuildMembership, CheckJoinGuild, RunJoinGuild>(),
    Handles<cmd::ResetComputerMerchant, CheckResetComputerMerchant, RunResetComputerMerchant>(CommandOrigin::Host),
    Handles<cmd::BirthOfChild, CheckBirthOfChild, RunBirthOfChild>(CommandOrigin::Host),
    Handles<cmd::SetShipGroup, CheckSetShipGroup, SetShipGroup>(),
};

} // namespace

void RegisterMerchantCommands(CCommandTable& table) { table.Register(kMerchantCommands); }

} // namespace velmora
