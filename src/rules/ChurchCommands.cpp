// The church commands: food for the town's poor (48), money towards the
// church's next stage (49) and money for the town's donation fund (50).
//
// Each handler checks the sender, the merchant and the town first; a failed
// check changes nothing, alike on every machine. Money is capped at the
// giver's cash and a negative sum gives nothing (the project's rules).
#include "rules/GameCommand.h"
#include "sim/GameState.h"
#include "world/TownProject.h"
#include "world/World.h"

namespace velmora {

namespace {

using Cmd = CGameCommand;

bool Valid(CGameState& state, const Cmd& cmd, int64_t merchant, int64_t town) {
    return merchant >= 0 && merchant < state.world.GetMerchantCount() && town >= 0 && town < state.world.GetTownCount() &&
           SenderActsFor(state, cmd, static_cast<uint32_t>(merchant));
}

// 48: bytes merchant, town, gift weight in a1; the five amounts as 16-bit
// halves of a2..a4 (grain, beer, fish, meat, wine).
void OnDonateGoods(CGameState& state, Cmd& cmd) {
    const uint8_t merchant = Cmd::Byte(cmd.a1, 0);
    const uint8_t town = Cmd::Byte(cmd.a1, 1);
    if (!Valid(state, cmd, merchant, town)) return;
    const std::array<uint16_t, 5> amounts = {Cmd::Lo(cmd.a2), Cmd::Hi(cmd.a2), Cmd::Lo(cmd.a3), Cmd::Hi(cmd.a3),
                                             Cmd::Lo(cmd.a4)};
    ContributeGoods(state.world, state.ships, state.prices, merchant, town, Cmd::Byte(cmd.a1, 2), amounts);
}

// 49: merchant a1, town a2, money a3.
void OnDonateMoney(CGameState& state, Cmd& cmd) {
    if (!Valid(state, cmd, cmd.a1, cmd.a2)) return;
    PayChurchStage(state.world, static_cast<uint16_t>(cmd.a1), static_cast<uint8_t>(cmd.a2), cmd.a3);
}

// 50: merchant a1, town a2, money a3.
void OnFundProject(CGameState& state, Cmd& cmd) {
    if (!Valid(state, cmd, cmd.a1, cmd.a2)) return;
    DonateToTownFund(state.world, static_cast<uint16_t>(cmd.a1), static_cast<uint8_t>(cmd.a2), cmd.a3);
}

} // namespace

void RegisterChurchCommands(CCommandTable& table) {
    table.Register(kDonateGoods, OnDonateGoods);
    table.Register(kDonateMoney, OnDonateMoney);
    table.Register(kFundProject, OnFundProject);
}

} // namespace velmora
