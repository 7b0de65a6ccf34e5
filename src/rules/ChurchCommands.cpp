// The church commands: food for the town's poor (48), money towards the
// church's next stage (49) and money for the town's donation fund (50).
//
// Each command's check asks for the sender, the merchant and the town; a
// refused command changes nothing, alike on every machine. Money is capped at the
// giver's cash and a negative sum gives nothing (the project's rules).
#include "rules/ChurchCommands.h"
#include "rules/GameCommand.h"
#include "sim/GameState.h"
#include "world/TownProject.h"
#include "world/World.h"

namespace velmora {

namespace {

bool Valid(const CGameState& state, int32_t slot, int64_t merchant, int64_t town) {
    return merchant >= 0 && merchant < state.world.GetMerchantCount() && town >= 0 && town < state.world.GetTownCount() &&
           SenderActsFor(state, slot, static_cast<uint32_t>(merchant));
}

// 48: the merchant and the town by bytes, the five amounts in 16 bits.
bool CheckDonateGoods(const CGameState& state, const cmd::DonateGoods& c, int32_t slot) {
    return Valid(state, slot, c.merchant, c.town);
}

void DonateGoods(CGameState& state, const cmd::DonateGoods& c) {
    ContributeGoods(state.world, state.ships, state.prices, c.merchant, c.town, c.weight, c.Amounts());
}

// 49 and 50: merchant, town and money, each a whole argument.
template <class C> bool CheckDonation(const CGameState& state, const C& c, int32_t slot) {
    return Valid(state, slot, c.merchant, c.town) && SaneAmount(c.money);
}

// 49: money towards the church's next stage.
void DonateMoney(CGameState& state, const cmd::DonateMoney& c) {
    PayChurchStage(state.world, static_cast<uint16_t>(c.merchant), static_cast<uint8_t>(c.town), c.money);
}

// 50: money for the town's donation fund.
void FundProject(CGameState& state, const cmd::FundProject& c) {
    DonateToTownFund(state.world, static_cast<uint16_t>(c.merchant), static_cast<uint8_t>(c.town), c.money);
}

constexpr CommandEntry kChurchCommands[] = {
    Handles<cmd::DonateGoods, CheckDonateGoods, DonateGoods>(),
    Handles<cmd::DonateMoney, CheckDonation<cmd::DonateMoney>, DonateMoney>(),
    Handles<cmd::FundProject, CheckDonation<cmd::FundProject>, FundProject>(),
};

} // namespace

void RegisterChurchCommands(CCommandTable& table) { table.Register(kChurchCommands); }

} // namespace velmora
