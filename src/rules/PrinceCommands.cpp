// The commands of the dealings with the prince. The town's present and its
// answers to a siege come from the city gate, for the town's mayor; a sale,
// a request and the supply contracts are a merchant's own. A sale runs at
// the city gate's own price, a request's price may not pass what the gate
// offers. The siege itself is the host's: only it decides that the
// prince's patience has run out.

#include "battles/TownGuard.h"
#include "rules/GameCommand.h"
#include "rules/PrinceCommands.h"
#include "rules/PrinceDealings.h"
#include "rules/TownGuardDay.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownTable.h"
#include "world/World.h"

namespace velmora {

namespace {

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

bool CheckGivePresent(const CGameState& state, const cmd::GivePresent& c, int32_t slot) {
    return MayorSpeaks(state, slot, c.town) && SaneAmount(c.amount);
}

void OnGivePresent(CGameState& state, const cmd::GivePresent& c) {
    GivePresent(state, static_cast<uint32_t>(c.town), c.amount);
}

// ---------------------------------------------------------------------------
// 137: a merchant's sale; 138: his standing request.

// The packet carries the price its sender saw at the gate; the sale runs
// only at the emissary's own price for a good the prince wants.
bool CheckSellGoodsToPrince(const CGameState& state, const cmd::SellGoodsToPrince& c, int32_t slot) {
    if (!MerchantSpeaks(state, slot, c.merchant) || !IsTown(state, c.town) || !SaneAmount(c.units)) return false;
    const int32_t price = PrinceSalePrice(state, c.town, c.good);
    return price > 0 && c.price == price;
}

void OnSellGoodsToPrince(CGameState& state, const cmd::SellGoodsToPrince& c) {
    SellGoodsToPrince(state, c.town, c.merchant, c.good, c.units, c.price);
}

bool CheckAddRequest(const CGameState& state, const cmd::AddRequest& c, int32_t slot) {
    const int good = c.good;
    if (!IsValidGood(good) || IsWeaponGood(good)) return false;
    return MerchantSpeaks(state, slot, c.merchant) && IsTown(state, c.town) && c.amount > 0 && c.amount <= 0xFFFF &&
           c.price >= 0 && c.price <= PrinceTopPrice(good, kRequestTopTenths);
}

void OnAddRequest(CGameState& state, const cmd::AddRequest& c) {
    CPrinceRequest q;
    q.good = c.good;
    q.merchant = c.merchant;
    q.deliveries = c.skipFirst ? kSkipFirstServing : 0;
    q.amount = static_cast<uint16_t>(c.amount);
    q.price = static_cast<uint16_t>(c.price);
    state.world.GetTownGuard(c.town)->AddRequest(q);
}

// ---------------------------------------------------------------------------
// 139..141: the supply contract. The offer is made at each machine for its
// own merchant; its goods, towns and due day must be those of an offer.

bool CheckAddContract(const CGameState& state, const cmd::AddContract& c, int32_t slot) {
    if (!MerchantSpeaks(state, slot, c.merchant) || !IsTown(state, c.home) || !IsTown(state, c.besieged) ||
        c.home == c.besieged)
        return false;
    const CMerchant& m = *state.world.GetMerchant(c.merchant);
    if (m.homeTown != c.home || m.GetHomeTownLevel() < kContractRank) return false;
    if (PrinceRegionOf(state, c.home) != PrinceRegionOf(state, c.besieged)) return false;
    if (state.world.GetTownGuard(c.home)->FindActiveContract(c.merchant)) return false;
    if (!InFives(c.timber, kOfferLeastLoads, kOfferMostLoads) || !InFives(c.grain, kOfferLeastLoads, kOfferMostLoads) ||
        !InFives(c.tools, kOfferLeastBarrels, kOfferMostBarrels) ||
        !InFives(c.pitch, kOfferLeastBarrels, kOfferMostBarrels) ||
        !InFives(c.beer, kOfferLeastBarrels, kOfferMostBarrels))
        return false;
    const int64_t due = c.dueTick;
    return due % kTicksPerDay == 0 && due > state.world.tick && due <= int64_t{state.world.tick} + kContractDueTicks;
}

void OnAddContract(CGameState& state, const cmd::AddContract& c) {
    // Beer, tools, timber, pitch, grain.
    const uint8_t goods[5] = {c.beer, c.tools, c.timber, c.pitch, c.grain};
    AddContract(state, c.home, c.merchant, c.besieged, goods, c.dueTick);
}

bool CheckAcceptContract(const CGameState& state, const cmd::AcceptContract& c, int32_t slot) {
    return IsTown(state, c.home) && MerchantSpeaks(state, slot, c.merchant) && c.besieged >= 0 && c.besieged <= 0xFF;
}

void OnAcceptContract(CGameState& state, const cmd::AcceptContract& c) {
    AcceptContract(state, static_cast<uint32_t>(c.home), static_cast<uint16_t>(c.merchant),
                   static_cast<uint8_t>(c.besieged), c.letter);
}

bool CheckDeliverContract(const CGameState& state, const cmd::DeliverContract& c, int32_t slot) {
    if (!IsTown(state, c.home) || !MerchantSpeaks(state, slot, c.merchant) || c.besieged < 0 || c.besieged > 0xFF)
        return false;
    // The city gate dates the settlement; a date outside its weeks, or not
    // at a day's start, is not one it sends.
    const int64_t settle = c.settleTick;
    const int64_t now = state.world.tick;
    return settle % kTicksPerDay == 0 && settle >= now + kSettlementLeastTicks - kTicksPerDay &&
           settle <= now + kSettlementLeastTicks + kSettlementSpreadTicks;
}

void OnDeliverContract(CGameState& state, const cmd::DeliverContract& c) {
    DeliverContract(state, static_cast<uint32_t>(c.home), static_cast<uint16_t>(c.merchant),
                    static_cast<uint8_t>(c.besieged), c.settleTick);
}

// ---------------------------------------------------------------------------
// 142: the prince besieges the town (the host's decision).

bool CheckStartSiege(const CGameState& state, const cmd::StartSiege& c, int32_t) {
    return IsTown(state, c.town) && c.armyKind >= 0 && c.armyKind < kArmyKinds && c.strength >= 0 &&
           c.strength <= 0xFF;
}

void OnStartSiege(CGameState& state, const cmd::StartSiege& c) {
    StartSiege(state, static_cast<uint32_t>(c.town), static_cast<uint8_t>(c.armyKind), static_cast<uint8_t>(c.strength),
               c.prince != 0);
}

// ---------------------------------------------------------------------------
// 144: a besieged town's answer. A ransom is paid only by a town under
// siege, and only from what its treasury holds.

bool CheckAnswerSiege(const CGameState& state, const cmd::AnswerSiege& c, int32_t slot) {
    if (!MayorSpeaks(state, slot, c.town) || c.ransom < 0) return false;
    // One more round of talks only while the army has not yet been asked.
    if (c.ransom == 0) return !c.defend || state.world.GetTownGuard(c.town)->stance >= 2;
    // The army names its price: a smaller purse buys nothing, whatever the
    // sender's window made of it.
    const CTown& t = *state.world.GetTown(c.town);
    return (t.situation & TownSituation::kSiege) != 0 && c.ransom <= t.treasury &&
           c.ransom >= RansomDemand(state, c.town);
}

void OnAnswerSiege(CGameState& state, const cmd::AnswerSiege& c) {
    CTownGuard& guard = *state.world.GetTownGuard(c.town);
    if (c.ransom != 0)
        PayRansom(state, c.town, c.ransom);
    else if (c.defend)
        guard.stance = 1;
    else if (c.standDown)
        guard.stance = 0;
    else if (c.surrender)
        SurrenderTown(state, c.town);
    else
        OpenGate(state, c.town);
}

constexpr CommandEntry kPrinceCommands[] = {
    Handles<cmd::GivePresent, CheckGivePresent, OnGivePresent>(),
    Handles<cmd::SellGoodsToPrince, CheckSellGoodsToPrince, OnSellGoodsToPrince>(),
    Handles<cmd::AddRequest, CheckAddRequest, OnAddRequest>(),
    Handles<cmd::AddContract, CheckAddContract, OnAddContract>(),
    Handles<cmd::AcceptContract, CheckAcceptContract, OnAcceptContract>(),
    Handles<cmd::DeliverContract, CheckDeliverContract, OnDeliverContract>(),
    Handles<cmd::StartSiege, CheckStartSiege, OnStartSiege>(CommandOrigin::Host),
    Handles<cmd::AnswerSiege, CheckAnswerSiege, OnAnswerSiege>(),
};

} // namespace

void RegisterPrinceCommands(CCommandTable& table) { table.Register(kPrinceCommands); }

} // namespace velmora
