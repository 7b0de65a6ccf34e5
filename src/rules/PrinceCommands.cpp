// The commands of the dealings with the prince. The town's present and its
// answers to a siege come from the city gate, for the town's mayor; a sale,
// a request and the supply contracts are a merchant's own. A sale runs at
// the city gate's own price, a request's price may not pass what the gate
// offers. The siege itself is the host's: only it decides that the
// prince's patience has run out.

#include "battles/TownGuard.h"
#include "rules/GameCommand.h"
#include "rules/PrinceDealings.h"
#include "rules/TownGuardDay.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownTable.h"
#include "world/World.h"

namespace velmora {

namespace {

using C = CGameCommand;

// The offer's goods: barrels of beer, tools and pitch, loads of timber and
// grain, each in fives.
constexpr int kContractOfferStep = 5;
constexpr int kOfferLeastBarrels = 40;
constexpr int kOfferMostBarrels = 80;
constexpr int kOfferLeastLoads = 20;
constexpr int kOfferMostLoads = 40;
// A delivery is settled six to ten weeks on.
constexpr int64_t kSettlementLeastTicks = 10752;
constexpr int64_t kSettlementSpreadTicks = 7168;
constexpr uint8_t kArmyKinds = 3;

// The town's mayor speaks at the city gate; the host acts for everyone.
bool MayorSpeaks(const CGameState& state, int32_t slot, int64_t town) {
    return IsTown(state, town) && SenderActsFor(state, slot, state.world.GetTown(static_cast<uint32_t>(town))->mayor);
}

bool MerchantSpeaks(const CGameState& state, int32_t slot, int64_t merchant) {
    return IsMerchant(state, merchant) && SenderActsFor(state, slot, static_cast<uint32_t>(merchant));
}

uint8_t PrinceRegionOf(const CGameState& state, uint32_t town) {
    return state.townTable.Get(state.world.GetTown(town)->tableId).region;
}

bool InFives(int v, int least, int most) { return v >= least && v <= most && v % kContractOfferStep == 0; }

// ---------------------------------------------------------------------------
// 136: the town's present.

bool CheckGivePresent(const CGameState& state, const C& cmd, int32_t slot) {
    return MayorSpeaks(state, slot, cmd.a1) && SaneAmount(cmd.a2);
}

void OnGivePresent(CGameState& state, const C& cmd) { GivePresent(state, static_cast<uint32_t>(cmd.a1), cmd.a2); }

// ---------------------------------------------------------------------------
// 137: a merchant's sale; 138: his standing request.

// The packet carries the price its sender saw at the gate; the sale runs
// only at the emissary's own price for a good the prince wants.
bool CheckSellGoodsToPrince(const CGameState& state, const C& cmd, int32_t slot) {
    const uint8_t town = C::Byte(cmd.a3, 2);
    if (!MerchantSpeaks(state, slot, C::Byte(cmd.a3, 1)) || !IsTown(state, town) || !SaneAmount(cmd.a1)) return false;
    const int32_t price = PrinceSalePrice(state, town, C::Byte(cmd.a3, 0));
    return price > 0 && cmd.a2 == price;
}

void OnSellGoodsToPrince(CGameState& state, const C& cmd) {
    SellGoodsToPrince(state, C::Byte(cmd.a3, 2), C::Byte(cmd.a3, 1), C::Byte(cmd.a3, 0), cmd.a1, cmd.a2);
}

bool CheckAddRequest(const CGameState& state, const C& cmd, int32_t slot) {
    const int good = C::Byte(cmd.a3, 0);
    if (!IsValidGood(good) || IsWeaponGood(good)) return false;
    return MerchantSpeaks(state, slot, C::Byte(cmd.a3, 1)) && IsTown(state, C::Byte(cmd.a3, 2)) && cmd.a1 > 0 &&
           cmd.a1 <= 0xFFFF && cmd.a2 >= 0 && cmd.a2 <= PrinceTopPrice(good, kRequestTopTenths);
}

void OnAddRequest(CGameState& state, const C& cmd) {
    CPrinceRequest q;
    q.good = C::Byte(cmd.a3, 0);
    q.merchant = C::Byte(cmd.a3, 1);
    q.deliveries = C::Byte(cmd.a3, 3) ? kSkipFirstServing : 0;
    q.amount = static_cast<uint16_t>(cmd.a1);
    q.price = static_cast<uint16_t>(cmd.a2);
    state.world.GetTownGuard(C::Byte(cmd.a3, 2))->AddRequest(q);
}

// ---------------------------------------------------------------------------
// 139..141: the supply contract. The offer is made at each machine for its
// own merchant; its goods, towns and due day must be those of an offer.

bool CheckAddContract(const CGameState& state, const C& cmd, int32_t slot) {
    const uint8_t home = C::Byte(cmd.a2, 1), merchant = C::Byte(cmd.a2, 2), besieged = C::Byte(cmd.a2, 3);
    if (!MerchantSpeaks(state, slot, merchant) || !IsTown(state, home) || !IsTown(state, besieged) || home == besieged)
        return false;
    const CMerchant& m = *state.world.GetMerchant(merchant);
    if (m.homeTown != home || m.GetHomeTownLevel() < kContractRank) return false;
    if (PrinceRegionOf(state, home) != PrinceRegionOf(state, besieged)) return false;
    if (state.world.GetTownGuard(home)->FindActiveContract(merchant)) return false;
    if (!InFives(C::Byte(cmd.a1, 0), kOfferLeastLoads, kOfferMostLoads) ||
        !InFives(C::Byte(cmd.a1, 1), kOfferLeastLoads, kOfferMostLoads) ||
        !InFives(C::Byte(cmd.a1, 2), kOfferLeastBarrels, kOfferMostBarrels) ||
        !InFives(C::Byte(cmd.a1, 3), kOfferLeastBarrels, kOfferMostBarrels) ||
        !InFives(C::Byte(cmd.a2, 0), kOfferLeastBarrels, kOfferMostBarrels))
        return false;
    const int64_t due = static_cast<uint32_t>(cmd.a3);
    return due % kTicksPerDay == 0 && due > state.world.tick && due <= int64_t{state.world.tick} + kContractDueTicks;
}

void OnAddContract(CGameState& state, const C& cmd) {
    // Beer, tools, timber, pitch, grain.
    const uint8_t goods[5] = {C::Byte(cmd.a2, 0), C::Byte(cmd.a1, 2), C::Byte(cmd.a1, 0), C::Byte(cmd.a1, 3),
                              C::Byte(cmd.a1, 1)};
    AddContract(state, C::Byte(cmd.a2, 1), C::Byte(cmd.a2, 2), C::Byte(cmd.a2, 3), goods, static_cast<uint32_t>(cmd.a3));
}

bool CheckAcceptContract(const CGameState& state, const C& cmd, int32_t slot) {
    return IsTown(state, cmd.a1) && MerchantSpeaks(state, slot, cmd.a2) && cmd.a3 >= 0 && cmd.a3 <= 0xFF;
}

void OnAcceptContract(CGameState& state, const C& cmd) {
    AcceptContract(state, static_cast<uint32_t>(cmd.a1), static_cast<uint16_t>(cmd.a2), static_cast<uint8_t>(cmd.a3),
                   cmd.a4);
}

bool CheckDeliverContract(const CGameState& state, const C& cmd, int32_t slot) {
    if (!IsTown(state, cmd.a1) || !MerchantSpeaks(state, slot, cmd.a2) || cmd.a3 < 0 || cmd.a3 > 0xFF) return false;
    // The city gate dates the settlement; a date outside its weeks, or not
    // at a day's start, is not one it sends.
    const int64_t settle = static_cast<uint32_t>(cmd.a4);
    const int64_t now = state.world.tick;
    return settle % kTicksPerDay == 0 && settle >= now + kSettlementLeastTicks - kTicksPerDay &&
           settle <= now + kSettlementLeastTicks + kSettlementSpreadTicks;
}

void OnDeliverContract(CGameState& state, const C& cmd) {
    DeliverContract(state, static_cast<uint32_t>(cmd.a1), static_cast<uint16_t>(cmd.a2), static_cast<uint8_t>(cmd.a3),
                    static_cast<uint32_t>(cmd.a4));
}

// ---------------------------------------------------------------------------
// 142: the prince besieges the town (the host's decision).

bool CheckStartSiege(const CGameState& state, const C& cmd, int32_t) {
    return IsTown(state, cmd.a1) && cmd.a2 >= 0 && cmd.a2 < kArmyKinds && cmd.a3 >= 0 && cmd.a3 <= 0xFF;
}

void OnStartSiege(CGameState& state, const C& cmd) {
    StartSiege(state, static_cast<uint32_t>(cmd.a1), static_cast<uint8_t>(cmd.a2), static_cast<uint8_t>(cmd.a3),
               cmd.a4 != 0);
}

// ---------------------------------------------------------------------------
// 144: a besieged town's answer. A ransom is paid only by a town under
// siege, and only from what its treasury holds.

bool CheckAnswerSiege(const CGameState& state, const C& cmd, int32_t slot) {
    const uint8_t town = C::Byte(cmd.a2, 0);
    if (!MayorSpeaks(state, slot, town) || cmd.a1 < 0) return false;
    if (cmd.a1 == 0) return true;
    const CTown& t = *state.world.GetTown(town);
    return (t.situation & TownSituation::kSiege) != 0 && cmd.a1 <= t.treasury;
}

void OnAnswerSiege(CGameState& state, const C& cmd) {
    const uint8_t town = C::Byte(cmd.a2, 0);
    CTownGuard& guard = *state.world.GetTownGuard(town);
    if (cmd.a1 != 0)
        PayRansom(state, town, cmd.a1);
    else if (C::Byte(cmd.a2, 1))
        guard.stance = 1;
    else if (C::Byte(cmd.a2, 2))
        guard.stance = 0;
    else if (C::Byte(cmd.a2, 3))
        SurrenderTown(state, town);
    else
        OpenGate(state, town);
}

constexpr CommandEntry kPrinceCommands[] = {
    {kGivePresent, CommandOrigin::Player, CheckGivePresent, OnGivePresent},
    {kSellGoodsToPrince, CommandOrigin::Player, CheckSellGoodsToPrince, OnSellGoodsToPrince},
    {kAddRequest, CommandOrigin::Player, CheckAddRequest, OnAddRequest},
    {kAddContract, CommandOrigin::Player, CheckAddContract, OnAddContract},
    {kAcceptContract, CommandOrigin::Player, CheckAcceptContract, OnAcceptContract},
    {kDeliverContract, CommandOrigin::Player, CheckDeliverContract, OnDeliverContract},
    {kStartSiege, CommandOrigin::Host, CheckStartSiege, OnStartSiege},
    {kAnswerSiege, CommandOrigin::Player, CheckAnswerSiege, OnAnswerSiege},
};

} // namespace

void RegisterPrinceCommands(CCommandTable& table) { table.Register(kPrinceCommands); }

} // namespace velmora
