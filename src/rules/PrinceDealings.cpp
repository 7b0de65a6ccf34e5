// What a present, a sale, a contract or a besieged town's answer does to the
// prince's goodwill, the town's treasury and the merchant's goods and purse.

#include "rules/PrinceDealings.h"

#include "battles/TownGuard.h"
#include "common/Saturating.h"
#include "rules/TownGuardDay.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <utility>

namespace velmora {

namespace {

// The emissary's price rises up to this many tenths above a good's worth.
constexpr int64_t kSaleSpreadTenths = 3;
constexpr uint32_t kPresentExpense = 10;
constexpr uint32_t kRansomExpense = 8;
// A present this large goes straight to the top. The rate in GivePresent reaches 250000 * 256 /
// 3125 = 20480 points here, the same figure kContractValueForTop gives at 128 / 3125, so a
// contract's value counts half as much as a present.
constexpr int64_t kPresentForTop = 250000;
constexpr int64_t kContractValueForTop = 500000;
constexpr uint8_t kContractOfferLetter = 100;
constexpr uint8_t kContractAcceptedLetter = 101;
// The offer letter's last byte once it is answered.
constexpr size_t kOfferAnswerAt = 15;
constexpr uint8_t kOfferAnswered = 0xFE;

// Indexes into the goods array of AddContract. OnAddContract fills its array in this order, so the
// two must change together.
enum ContractGoodSlot { kSlotBeer, kSlotTools, kSlotTimber, kSlotPitch, kSlotGrain };

CLetter ContractLetter(uint8_t type, uint32_t home, const CSupplyContract& c) {
    CLetter l;
    l.type = type;
    l.key = static_cast<uint8_t>(home);
    l.SetU8At(8, c.beer);
    l.SetU8At(9, c.tools);
    l.SetU8At(10, c.timber);
    l.SetU8At(11, c.pitch);
    l.SetU8At(12, c.grain);
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    TicksToDate(c.dueTick, &day, &month, &year);
    l.SetU8At(13, day);
    // TicksToDate counts months from 1 and the letter from 0. The year is not stored in the
    // letter.
    l.SetU8At(14, static_cast<uint8_t>(month - 1));
    return l;
}


} // namespace

int64_t PrinceGateWorth(int good) {
    if (!IsValidGood(good) || IsWeaponGood(good)) return 0;
    // Single precision, as the base prices are: salt comes to 28.5 exactly
    // and rounds up.
    return std::llround(kGoodBasePrice[static_cast<size_t>(good)] * static_cast<float>(GoodTradeUnit(good)));
}

// Whole-number division drops the fraction: a worth of 29 at 13 tenths gives 377 / 10 = 37.
// CheckAddRequest refuses a request priced above this.
int64_t PrinceTopPrice(int good, int64_t tenths) { return PrinceGateWorth(good) * tenths / 10; }

// The offer is a floor plus a part that turns with `turn`. With a worth of 100 and a turn of 1234,
// a sale gives 100 + 1234 % 30 = 104 and another deal 110 + 1234 % 10 = 114.
int64_t PrinceGateOffer(int64_t worth, int64_t turn, PrinceDeal deal) {
    if (worth <= 0) return 0;
    const int64_t floor = deal == PrinceDeal::Sale ? worth : worth + worth / 10;
    const int64_t spread = deal == PrinceDeal::Sale ? worth * kSaleSpreadTenths / 10 : worth / 10;
    const int64_t t = turn < 0 ? -turn : turn;
    // A small worth rounds the spread down to 0 (a sale's at a worth of 3 or less), and a
    // remainder by 0 must not be taken; the floor alone is then the price.
    return floor + (spread > 0 ? t % spread : 0);
}

// The price depends on nothing but month, year, town, good and deal, so every machine works out
// the same one. Month 3, town 5 and year 1300 give a turn of 10400, which puts a sale of worth 100
// at 120.
int32_t PrinceGatePrice(const CGameState& state, uint32_t town, int good, PrinceDeal deal) {
    const int64_t turn = (int64_t{state.world.month} + town) * state.world.year;
    return static_cast<int32_t>(PrinceGateOffer(PrinceGateWorth(good), turn, deal));
}

// Zero means the prince does not buy this good here; CheckSellGoodsToPrince relies on that to
// refuse the sale.
int32_t PrinceSalePrice(const CGameState& state, uint32_t town, int good) {
    const CTownGuard* guard = state.world.GetTownGuard(town);
    if (!guard || !IsValidGood(good) || IsWeaponGood(good)) return 0;
    if (std::find(guard->wantedGoods.begin(), guard->wantedGoods.end(), good) == guard->wantedGoods.end()) return 0;
    return PrinceGatePrice(state, town, good, PrinceDeal::Sale);
}

void GivePresent(CGameState& state, uint32_t town, int32_t amount) {
    CTown& t = *state.world.GetTown(town);
    CTownGuard& guard = *state.world.GetTownGuard(town);
    // A treasury in debt counts as empty, so the present then comes to 0 and nothing happens.
    amount = std::min(amount, std::max(t.treasury, 0));
    if (amount <= 0) return;
    t.AddIncome(amount, kPresentExpense, state.world.tick);
    // A single coin lowers goodwill to one point below the start of its present level. The test
    // sees the amount after the treasury's limit.
    if (amount == 1) {
        // Below the first level the sum would be 0 - 1, which wraps to 65535 in the unsigned
        // 16-bit field.
        if (guard.goodwill >= kGoodwillLevel)
            guard.goodwill = static_cast<uint16_t>(guard.goodwill / kGoodwillLevel * kGoodwillLevel - 1);
        return;
    }
    // Fractions are dropped: 10000 gives 819 points, and 12 or less gives none.
    if (amount >= kPresentForTop)
        guard.RaiseGoodwillToTop();
    else
        guard.RaiseGoodwill(int64_t{amount} * 256 / 3125);
}

namespace {

// A ship of the merchant that a sale at the town's gate may unload.
bool LiesForSale(const CShip& ship, uint32_t town) {
    return ship.IsUsed() && ship.town == town && ship.state < kFirstShipStateOffQuay;
}

} // namespace

// Counts what SellGoodsToPrince could take, from the same office and ships. Each store is rounded
// down to whole trade units by itself: with a unit of 10, stocks of 15 and 17 make 2 units, not 3.
int32_t PrinceSaleUnits(const CGameState& state, uint32_t town, uint16_t merchant, int good) {
    const CMerchant* m = state.world.GetMerchant(merchant);
    if (!m || !IsValidGood(good) || IsWeaponGood(good)) return 0;
    const int32_t unit = GoodTradeUnit(good);
    int64_t units = 0;
    if (const CKontor* office = state.world.FindKontor(merchant, static_cast<uint16_t>(town)))
        units += std::max(office->stock[good], 0) / unit;
    state.ships.Ships().ForEachInChain(m->firstShip, &CShip::nextOfOwner, [&](uint16_t, const CShip& ship) {
        if (LiesForSale(ship, town)) units += std::max(ship.cargo[good], 0) / unit;
        return Walk::Next;
    });
    return static_cast<int32_t>(std::min<int64_t>(units, INT32_MAX));
}

// Takes from the office first, then from the ships in the owner's chain, until the order is
// filled. For 10 units with 4 in the office and ships holding 3 and 8, it takes 4, 3 and 3. Less
// may be delivered than asked, and payment follows what was delivered. The price is taken as
// given; CheckSellGoodsToPrince compares it with the gate's beforehand.
int32_t SellGoodsToPrince(CGameState& state, uint32_t town, uint16_t merchant, int good, int32_t units, int32_t price) {
    CWorld& world = state.world;
    CMerchant* m = world.GetMerchant(merchant);
    if (!m || !IsValidGood(good) || IsWeaponGood(good) || units <= 0) return 0;
    const int32_t unit = GoodTradeUnit(good);
    int32_t delivered = 0;
    if (CKontor* office = world.FindKontor(merchant, static_cast<uint16_t>(town), false)) {
        const int32_t given = std::min(std::max(office->stock[good], 0) / unit, units);
        office->stock[good] -= given * unit;
        delivered += given;
    }
    state.ships.Ships().ForEachInChain(m->firstShip, &CShip::nextOfOwner, [&](uint16_t, CShip& ship) {
        if (delivered >= units) return Walk::Stop;
        if (!LiesForSale(ship, town)) return Walk::Next;
        const int32_t given = std::min(std::max(ship.cargo[good], 0) / unit, units - delivered);
        if (given <= 0) return Walk::Next;
        ship.cargo[good] -= given * unit;
        // The cargo array was changed directly, so the ship's count has to be renewed.
        ship.RecountCargo();
        delivered += given;
        return Walk::Next;
    });
    if (delivered == 0) return 0;
    const int64_t paid = int64_t{price} * delivered;
    AddSaturated(m->cash, paid);
    AddSaturated(m->accounts[kAccOwnSales], paid);
    world.GetTownGuard(town)->AddGoodsCredit(good, delivered);
    return delivered;
}

void AddContract(CGameState& state, uint32_t home, uint16_t merchant, uint8_t besieged, const uint8_t goods[5],
                 uint32_t dueTick) {
    CSupplyContract c;
    c.beer = goods[kSlotBeer];
    c.tools = goods[kSlotTools];
    c.timber = goods[kSlotTimber];
    c.pitch = goods[kSlotPitch];
    c.grain = goods[kSlotGrain];
    c.merchant = static_cast<uint8_t>(merchant);
    c.besiegedTown = besieged;
    c.dueTick = dueTick;
    // A contract the guard does not take in gets no offer letter either.
    if (!state.world.GetTownGuard(home)->InsertContract(c)) return;
    CLetter letter = ContractLetter(kContractOfferLetter, home, c);
    // In an offer this byte names the besieged town until AcceptContract overwrites it with the
    // answered mark.
    letter.SetU8At(15, besieged);
    state.letters.PostLetter(merchant, letter);
}

// Marks the contract accepted and posts the confirmation even when `letter` fits no offer; the
// letter index serves just to mark the offer as answered.
void AcceptContract(CGameState& state, uint32_t home, uint16_t merchant, uint8_t besieged, int32_t letter) {
    CTownGuard& guard = *state.world.GetTownGuard(home);
    auto it = std::find_if(guard.contracts.begin(), guard.contracts.end(), [&](const CSupplyContract& c) {
        return c.merchant == merchant && c.besiegedTown == besieged;
    });
    if (it == guard.contracts.end()) return;
    it->accepted = 1;
    state.letters.PostLetter(merchant, ContractLetter(kContractAcceptedLetter, home, *it));
    // Only an offer in his own letters is marked answered.
    if (letter < 0 || letter >= state.letters.Capacity()) return;
    // The range test above must come before the cast to 16 bits, which would turn 65541 into 5.
    const std::vector<uint16_t> mine = state.letters.ListOf(merchant);
    if (std::find(mine.begin(), mine.end(), static_cast<uint16_t>(letter)) == mine.end()) return;
    CLetter* l = state.letters.GetLetter(static_cast<uint32_t>(letter));
    if (l && l->type == kContractOfferLetter) l->SetU8At(kOfferAnswerAt, kOfferAnswered);
}

namespace {

// The units of each good a supply contract asks for.
std::array<std::pair<int, int32_t>, 5> SupplyNeeds(const CSupplyContract& c) {
    // Pairs of a good's index and its amount in stock units. The stock test and the deduction both
    // use this list, so they cannot disagree.
    return {{{3, c.beer * kBarrelUnits},
             {12, c.tools * kBarrelUnits},
             {11, c.timber * kLoadUnits},
             {15, c.pitch * kBarrelUnits},
             {0, c.grain * kLoadUnits}}};
}

} // namespace

bool OfficeHoldsSupply(const CKontor& office, const CSupplyContract& contract) {
    for (const auto& [good, amount] : SupplyNeeds(contract))
        if (office.stock[good] < amount) return false;
    return true;
}

// All or nothing: without an accepted, undelivered contract, an office in the home town and all
// five goods in its stock, it returns false and changes nothing. Goods aboard ships do not count.
bool DeliverContract(CGameState& state, uint32_t home, uint16_t merchant, uint8_t besieged, uint32_t settlementTick) {
    CWorld& world = state.world;
    CTownGuard& guard = *world.GetTownGuard(home);
    auto it = std::find_if(guard.contracts.begin(), guard.contracts.end(), [&](const CSupplyContract& c) {
        return c.merchant == merchant && c.besiegedTown == besieged && c.accepted && !c.delivered;
    });
    CKontor* office = world.FindKontor(merchant, static_cast<uint16_t>(home), false);
    if (it == guard.contracts.end() || !office || !OfficeHoldsSupply(*office, *it)) return false;
    for (const auto& [good, amount] : SupplyNeeds(*it)) office->stock[good] -= amount;
    // Copied first, because erase ends the iterator's validity. The contract goes back in with the
    // settlement as its new due tick, and its delivered flag keeps a second delivery from matching
    // it.
    CSupplyContract c = *it;
    guard.contracts.erase(it);
    c.dueTick = settlementTick;
    c.delivered = 1;
    guard.InsertContract(c);
    const int64_t v = c.Value();
    if (v >= kContractValueForTop)
        guard.RaiseGoodwillToTop();
    else
        guard.RaiseGoodwill(v * 128 / 3125);
    return true;
}

// Ten coins a head plus a turning part of less than five a head. With 200 heads, strength 30 and
// town 4 it is 2000 + 150 % 1000 = 2150. The demand is at least 10, so it never meets the ransom
// of 0 that stands for another answer.
int64_t RansomDemand(int32_t population, uint32_t strength, uint32_t town) {
    // An empty town still counts one head, so the turning part never takes
    // a remainder of nothing.
    const int64_t heads = std::clamp<int64_t>(population, 1, kRansomHeadsCap);
    return 10 * heads + (int64_t{strength} * (int64_t{town} + 1)) % (5 * heads);
}

// Without an army the strength counts as 0, leaving the plain ten a head.
int64_t RansomDemand(const CGameState& state, uint32_t town) {
    const CTown* t = state.world.GetTown(town);
    const CTownGuard* guard = state.world.GetTownGuard(town);
    if (!t || !guard) return 0;
    return RansomDemand(t->population, guard->army ? guard->army->attackStrength : 0, town);
}

// Unlike GivePresent, this does not limit the amount to the treasury; CheckAnswerSiege has already
// held it between the demand and the treasury.
void PayRansom(CGameState& state, uint32_t town, int32_t amount) {
    CTown& t = *state.world.GetTown(town);
    t.AddIncome(amount, kRansomExpense, state.world.tick);
    t.situation &= ~TownSituation::kSiege;
    WithdrawSiegeArmy(state, town);
    RaiseGoodwillAfterSiege(state, town, true);
}

// CheckAnswerSiege tests for a siege when a ransom is offered but lets a surrender through without
// one, so the army is tested for here.
void SurrenderTown(CGameState& state, uint32_t town) {
    if (state.world.GetTownGuard(town)->HasArmy()) TakeSurrenderedTown(state, town);
}

// OnAnswerSiege comes here when no ransom and no other flag is set, so a town without an army must
// be left as it is.
void OpenGate(CGameState& state, uint32_t town) {
    if (state.world.GetTownGuard(town)->HasArmy()) EnterOpenedGate(state, town);
}

} // namespace velmora
