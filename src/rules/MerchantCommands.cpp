// The merchant's commands: joining a guild (55), a computer merchant's
// fresh start (101), the birth of a child (135), and the ship groups, which travel between the machines
// of a network game as command 191.

#include "rules/GameCommand.h"
#include "rules/MerchantDay.h"
#include "rules/MerchantDecide.h"
#include "rules/MerchantEstate.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/World.h"

namespace velmora {

namespace {

// Command 191: a piece of a merchant's ship group from a machine. The
// group and merchant bytes come from a peer: both are checked before they
// index anything.
bool CheckSetShipGroup(const CGameState& state, const CGameCommand& cmd, int32_t slot) {
    const std::array<uint8_t, 16> b = cmd.ArgBytes();
    const uint16_t merchant = b[0] & 0x7F;
    const int group = b[1] & 0x7F;
    if (group >= CMerchant::kShipGroups || merchant >= state.world.GetMerchantCount()) return false;
    // Every machine, the sender's too, changes the group only here, so the
    // merchant records stay alike.
    return SenderActsFor(state, slot, merchant);
}

void SetShipGroup(CGameState& state, const CGameCommand& cmd) {
    const std::array<uint8_t, 16> b = cmd.ArgBytes();
    const uint16_t merchant = b[0] & 0x7F;
    const bool first = (b[0] & 0x80) != 0;
    const int group = b[1] & 0x7F;
    const bool flag = (b[1] & 0x80) != 0;
    uint16_t ships[CMerchant::kShipsPerPacket];
    size_t n = 0;
    for (; n < CMerchant::kShipsPerPacket; ++n) {
        const uint16_t s = static_cast<uint16_t>(b[2 + 2 * n] | (b[3 + 2 * n] << 8));
        if (s >= state.ships.ShipCount()) break;
        ships[n] = s;
    }
    CMerchant* m = state.world.GetMerchant(merchant);
    if (first)
        m->SetShipGroup(state.world, state.ships, group, std::span<const uint16_t>(ships, n), flag);
    else
        m->AppendShipGroup(state.world, state.ships, group, std::span<const uint16_t>(ships, n));
}

// Command 55: merchant, town, fee. The packet carries the fee its sender
// saw; the guild takes only its own, which the game works out: a computer
// merchant, whose join the host posts for him, pays half of it. The rest of
// the rule (cash, membership, the game being set up) is the join's own and
// refuses nothing here.
bool CheckJoinGuild(const CGameState& state, const CGameCommand& cmd, int32_t slot) {
    if (!IsMerchant(state, cmd.a1) || !IsTown(state, cmd.a2)) return false;
    const auto merchant = static_cast<uint16_t>(cmd.a1);
    const auto town = static_cast<uint32_t>(cmd.a2);
    if (!SenderActsFor(state, slot, merchant)) return false;
    const CMerchant& m = *state.world.GetMerchant(merchant);
    const int32_t fee = GuildFee(*state.world.GetTown(town), town, m);
    return cmd.a3 == (slot == kHostSlot && m.IsComputer() ? fee / 2 : fee);
}

void RunJoinGuild(CGameState& state, const CGameCommand& cmd) {
    JoinGuild(state, static_cast<uint16_t>(cmd.a1), static_cast<uint32_t>(cmd.a2), cmd.a3);
}

// Command 101, from the host: only a computer merchant starts afresh.
bool CheckResetComputerMerchant(const CGameState& state, const CGameCommand& cmd, int32_t) {
    const CMerchant* m = cmd.a1 >= 0 && cmd.a1 < state.world.GetMerchantCount()
                             ? state.world.GetMerchant(static_cast<uint16_t>(cmd.a1))
                             : nullptr;
    return m && m->IsComputer();
}

void RunResetComputerMerchant(CGameState& state, const CGameCommand& cmd) {
    ResetComputerMerchant(state, static_cast<uint16_t>(cmd.a1));
}

// Command 135, from the host: merchant, name and four gifts below 128.
bool CheckBirthOfChild(const CGameState& state, const CGameCommand& cmd, int32_t) {
    if (CGameCommand::Byte(cmd.a1, 0) >= state.world.GetMerchantCount()) return false;
    for (uint8_t gift : {CGameCommand::Byte(cmd.a1, 2), CGameCommand::Byte(cmd.a1, 3), CGameCommand::Byte(cmd.a2, 0),
                         CGameCommand::Byte(cmd.a2, 1)})
        if (gift >= 128) return false;
    return true;
}

void RunBirthOfChild(CGameState& state, const CGameCommand& cmd) {
    const uint8_t gifts[4] = {CGameCommand::Byte(cmd.a1, 2), CGameCommand::Byte(cmd.a1, 3), CGameCommand::Byte(cmd.a2, 0),
                              CGameCommand::Byte(cmd.a2, 1)};
    BirthOfChild(state, CGameCommand::Byte(cmd.a1, 0), CGameCommand::Byte(cmd.a1, 1), gifts);
}

constexpr CommandEntry kMerchantCommands[] = {
    {kGuildMembership, CommandOrigin::Player, CheckJoinGuild, RunJoinGuild},
    {kResetComputerMerchant, CommandOrigin::Host, CheckResetComputerMerchant, RunResetComputerMerchant},
    {kBirthOfChild, CommandOrigin::Host, CheckBirthOfChild, RunBirthOfChild},
    {kSetShipGroup, CommandOrigin::Player, CheckSetShipGroup, SetShipGroup},
};

} // namespace

void RegisterMerchantCommands(CCommandTable& table) { table.Register(kMerchantCommands); }

} // namespace velmora
