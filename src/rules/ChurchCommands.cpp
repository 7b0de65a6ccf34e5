// The church commands: food for the town's poor (48), money towards the
// church's next stage (49) and money for the town's donation fund (50).
//
// Each command's check asks for the sender, the merchant and the town; a
// refused command changes nothing, alike on every machine. Money is capped at the
// giver's cash and a negative sum gives nothing (the project's rules).
#include "rules/GameCommand.h"
#include "sim/GameState.h"
#include "world/TownProject.h"
#include "world/World.h"

namespace velmora {

namespace {

using Cmd = CGameCommand;

bool Valid(const CGameState& state, int32_t slot, int64_t merchant, int64_t town) {
    return merchant >= 0 && merchant < state.world.GetMerchantCount() && town >= 0 && town < state.world.GetTownCount() &&
           SenderActsFor(state, slot, static_cast<uint32_t>(merchant));
}

// 48: bytes merchant, town, gift weight in a1; the five amounts as 16-bit
// halves of a2..a4 (grain, beer, fish, meat, wine).
bool CheckDonateGoods(const CGameState& state, const Cmd& cmd, int32_t slot) {
    return Valid(state, slot, Cmd::Byte(cmd.a1, 0), Cmd::Byte(cmd.a1, 1));
}

void DonateGoods(CGameState& state, const Cmd& cmd) {
    const uint8_t merchant = Cmd::Byte(cmd.a1, 0);
    const uint8_t town = Cmd::Byte(cmd.a1, 1);
    const std::array<uint16_t, 5> amounts = {Cmd::Lo(cmd.a2), Cmd::Hi(cmd.a2), Cmd::Lo(cmd.a3), Cmd::Hi(cmd.a3),
                                             Cmd::Lo(cmd.a4)};
    ContributeGoods(state.world, state.ships, state.prices, merchant, town, Cmd::Byte(cmd.a1, 2), amounts);
}

// 49 and 50: merchant a1, town a2, money a3.
bool CheckDonation(const CGameState& state, const Cmd& cmd, int32_t slot) {
    return Valid(state, slot, cmd.a1, cmd.a2) && SaneAmount(cmd.a3);
}

// 49: money towards the church's next stage.
void DonateMoney(CGameState& state, const Cmd& cmd) {
    PayChurchStage(state.world, static_cast<uint16_t>(cmd.a1), static_cast<uint8_t>(cmd.a2), cmd.a3);
}

// 50: money for the town's donation fund.
void FundProject(CGameState& state, const Cmd& cmd) {
    DonateToTownFund(state.world, static_cast<uint16_t>(cmd.a1), static_cast<uint8_t>(cmd.a2), cmd.a3);
}

constexpr CommandEntry kChurchCommands[] = {
    {kDonateGoods, CommandOrigin::Player, CheckDonateGoods, DonateGoods},
    {kDonateMoney, CommandOrigin::Player, CheckDonation, DonateMoney},
    {kFundProject, CommandOrigin::Player, CheckDonation, FundProject},
};

} // namespace

void RegisterChurchCommands(CCommandTable& table) { table.Register(kChurchCommands); }

} // namespace velmora
