// What a merchant does with his trading offices: trade between an office and
// its town's market (88, 89), the businesses' staffing (90), the
// administrator's standing orders (91), the arsenal of ship weapons (92), a
// new office (93), the administrator hired, dismissed and paid (94, 103),
// house rents (98), guards (99) and which goods the administrator keeps in
// reserve (102).
//
// A standing order of good g is (price limit, quantity): a limit above 0
// sells at no less while more than the quantity is in stock, one below 0
// buys at no more than its magnitude while less is in stock, 0 is no order.
// Every command acts on the office of a merchant in a town and does nothing
// when he has none there.

#include "common/Goods.h"
#include "rules/GameCommand.h"
#include "rules/OfficeCommands.h"
#include "rules/OfficeFigures.h"
#include "rules/TownBuildings.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace velmora {

namespace {

// The office's order state: bit 0 while any standing order exists; bit 1
// belongs to the same state and goes with it.
constexpr uint16_t kOrderFlags = CKontor::kTradeByLimits | CKontor::kBuyRawMaterials;
// A town's arsenal never holds more.
constexpr int64_t kMaxArsenal = 1'000'000'000;
// Arsenal items from this one on are hand weapons, counted in pieces.
constexpr uint32_t kHandWeaponItem = kWeaponKinds;
constexpr int kRentKinds = 3;
constexpr int32_t kMaxProductivity = 100;
// The letter that tells of the administrator's new pay.
constexpr uint8_t kLetterAdministratorPay = 124;

int32_t RoundToUnit(int64_t amount, int good) {
    const int32_t unit = GoodTradeUnit(good);
    return static_cast<int32_t>(std::max<int64_t>(amount, 0) / unit * unit);
}

void AddMoney(int32_t& sum, int64_t amount) {
    sum = static_cast<int32_t>(std::clamp<int64_t>(int64_t{sum} + amount, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
}

// The merchant's office in the town, when both are valid and the sender
// plays him.
const CKontor* OwnOffice(const CGameState& state, int32_t slot, uint32_t merchant, uint32_t town) {
    if (merchant >= state.world.GetMerchantCount() || town >= state.world.GetTownCount()) return nullptr;
    if (!SenderActsFor(state, slot, merchant)) return nullptr;
    return state.world.FindKontor(static_cast<uint16_t>(merchant), static_cast<uint16_t>(town));
}

CKontor& OfficeOf(CGameState& state, uint32_t merchant, uint32_t town) {
    return *state.world.FindKontor(static_cast<uint16_t>(merchant), static_cast<uint16_t>(town), false);
}

// The merchant remembers a limit he gave as the dialog's next default: a
// limit above 0 as his sell limit, the magnitude of one below 0 as his buy
// limit, each in 16 bits.
void RememberLimit(std::array<int16_t, 2>& pair, int32_t limit) {
    if (limit > 0) pair[0] = static_cast<int16_t>(static_cast<uint16_t>(limit));
    if (limit < 0) pair[1] = static_cast<int16_t>(static_cast<uint16_t>(-int64_t{limit}));
}

// --- 88, 89: trade with the town's market ----------------------------------------

template <class C> bool CheckOfficeTrade(const CGameState& state, const C& c, int32_t slot) {
    return IsValidGood(c.good) && SaneAmount(c.amount) && OwnOffice(state, slot, c.merchant, c.town);
}

// The whole stock at most, to the unit.
void OnSellFromOffice(CGameState& state, const cmd::SellFromOffice& c) {
    const int good = c.good;
    const uint32_t town = c.town;
    CKontor& office = OfficeOf(state, c.merchant, town);
    const int32_t amount = std::min(c.amount, office.stock[good]);
    if (amount <= 0) return;
    CMerchant& owner = *state.world.GetMerchant(office.owner);
    const int32_t revenue = state.prices.GetSaleRevenue(state.world, good, static_cast<int>(town), amount);
    AddMoney(owner.cash, revenue);
    owner.RecordSaleToTown(state.world, town, good, revenue, amount, false);
    office.stock[good] -= amount;
    state.world.GetTown(town)->stock[good] += amount;
}

// What the town has, in whole units, and what the money buys.
void OnBuyToOffice(CGameState& state, const cmd::BuyToOffice& c) {
    const int good = c.good;
    const uint32_t town = c.town;
    CKontor& office = OfficeOf(state, c.merchant, town);
    CTown& t = *state.world.GetTown(town);
    CMerchant& owner = *state.world.GetMerchant(office.owner);
    int32_t amount = c.amount;
    if (t.stock[good] < amount) amount = RoundToUnit(t.stock[good], good);
    if (amount <= 0) return;
    int32_t cost = state.prices.GetPurchaseCost(state.world, good, static_cast<int>(town), amount);
    if (owner.cash < cost)
        state.prices.FitPurchaseToMoney(state.world, good, static_cast<int>(town), owner.cash, &cost, &amount);
    if (amount <= 0) return;
    office.AddGoodsForCost(good, amount, cost);
    t.stock[good] -= amount;
    owner.cash -= cost;
    owner.RecordPurchaseFromTown(state.world, town, good, cost, amount, false);
}

// --- 90: a business's staffing ------------------------------------------------------

bool CheckSetBusinessProductivity(const CGameState& state, const cmd::SetBusinessProductivity& c, int32_t slot) {
    return c.percent >= 0 && c.percent <= kMaxProductivity &&
           OwnOffice(state, slot, static_cast<uint32_t>(c.merchant), static_cast<uint32_t>(c.town));
}

// The first business of the type; others of the type keep theirs.
void OnSetBusinessProductivity(CGameState& state, const cmd::SetBusinessProductivity& c) {
    const CKontor& office = OfficeOf(state, static_cast<uint32_t>(c.merchant), static_cast<uint32_t>(c.town));
    state.world.Businesses().ForEachInChain(office.firstBusiness, &CBusiness::next, [&](uint16_t, CBusiness& b) {
        if (b.type != c.businessType) return Walk::Next;
        b.staffingRatio = static_cast<float>(c.percent) * 0.01f;
        return Walk::Stop;
    });
}

// --- 91: the administrator's standing order ------------------------------------------

bool CheckSetOfficeOrder(const CGameState& state, const cmd::SetOfficeOrder& c, int32_t slot) {
    if (c.office < 0 || c.office > 0xFFFF || !IsValidGood(c.good) || !SaneMagnitude(c.quantity) ||
        !SaneMagnitude(c.limit))
        return false;
    const CKontor* office = state.world.GetKontor(static_cast<uint16_t>(c.office));
    if (!office || office->IsFree()) return false;
    return SenderActsFor(state, slot, office->owner);
}

// Without an administrator no order stands at all.
void OnSetOfficeOrder(CGameState& state, const cmd::SetOfficeOrder& c) {
    CKontor& office = *state.world.GetKontor(static_cast<uint16_t>(c.office));
    if (!office.HasAdministrator(state.ships)) {
        office.priceLimit.fill(0);
        office.minStock.fill(0);
        office.flags &= static_cast<uint16_t>(~kOrderFlags);
        return;
    }
    const auto good = static_cast<size_t>(c.good);
    office.minStock[good] = c.quantity;
    office.priceLimit[good] = c.limit;
    if (CMerchant* owner = state.world.GetMerchant(office.owner)) RememberLimit(owner->priceLimits[good], c.limit);
    if (c.limit != 0) {
        office.flags |= CKontor::kTradeByLimits;
    } else if (std::all_of(office.priceLimit.begin(), office.priceLimit.end(), [](int32_t a) { return a == 0; })) {
        office.flags &= static_cast<uint16_t>(~kOrderFlags);
    }
}

// --- 92: the arsenal -----------------------------------------------------------------

// What the town asks for `count` pieces of the item today, or pays for them:
// the weapons master's price, a piece taken back for half of it.
int64_t ArsenalPrice(const CTown& town, uint16_t dayOfYear, uint32_t item, int32_t count, bool buys) {
    const int32_t piece = town.GetWeaponPrice(item, dayOfYear);
    return int64_t{count} * (buys ? piece : piece / 2);
}

// The packet carries the price its sender saw; the trade runs only at the
// town's own price, so a negative count or a made-up price changes nothing.
bool CheckTradeArsenal(const CGameState& state, const cmd::TradeArsenal& c, int32_t slot) {
    if (c.count <= 0 || !OwnOffice(state, slot, c.merchant, c.town)) return false;
    const CTown& town = *state.world.GetTown(c.town);
    return c.price == ArsenalPrice(town, state.world.dayOfYear, c.item, c.count, c.buys != 0);
}

void OnTradeArsenal(CGameState& state, const cmd::TradeArsenal& c) {
    const uint32_t item = c.item;
    const int32_t count = c.count;
    const int32_t price = c.price;
    CKontor& office = OfficeOf(state, c.merchant, c.town);
    CTown& town = *state.world.GetTown(c.town);
    CMerchant& owner = *state.world.GetMerchant(office.owner);
    const bool shipWeapon = item < kHandWeaponItem;
    const int32_t units = shipWeapon ? count * kWeaponPieceUnits[item] : count;
    int32_t& officeStore = shipWeapon ? office.weaponStock[item] : office.cutlassStock;
    int32_t& townStore = shipWeapon ? town.weaponStock[item] : town.cutlassStock;
    if (c.buys == 0) {
        if (officeStore < units) return;
        townStore = static_cast<int32_t>(std::min<int64_t>(int64_t{townStore} + units, kMaxArsenal));
        officeStore -= units;
        AddMoney(owner.cash, price);
        AddMoney(owner.accounts[kAccOwnSales], price);
    } else {
        if (townStore < units || owner.cash < price) return;
        townStore -= units;
        officeStore += units;
        owner.cash -= price;
        AddMoney(owner.accounts[kAccOwnPurchases], price);
    }
}

// --- 93: a new office ------------------------------------------------------------------

// Only where he has none.
bool CheckBuildOffice(const CGameState& state, const cmd::BuildOffice& c, int32_t slot) {
    if (c.merchant < 0 || c.merchant >= state.world.GetMerchantCount() || c.town < 0 ||
        static_cast<uint32_t>(c.town) >= state.world.GetTownCount())
        return false;
    return SenderActsFor(state, slot, static_cast<uint32_t>(c.merchant)) &&
           !state.world.FindKontor(static_cast<uint16_t>(c.merchant), static_cast<uint16_t>(c.town));
}

void OnBuildOffice(CGameState& state, const cmd::BuildOffice& c) {
    BuildKontor(state, *state.world.GetTown(static_cast<uint32_t>(c.town)), static_cast<uint16_t>(c.merchant));
}

// --- 94, 103: the administrator --------------------------------------------------------------

bool CheckHireAdministrator(const CGameState& state, const cmd::HireAdministrator& c, int32_t slot) {
    return (c.dismiss == 0 || c.dismiss == 1) &&
           OwnOffice(state, slot, static_cast<uint32_t>(c.merchant), static_cast<uint32_t>(c.town));
}

void OnHireAdministrator(CGameState& state, const cmd::HireAdministrator& c) {
    CKontor& office = OfficeOf(state, static_cast<uint32_t>(c.merchant), static_cast<uint32_t>(c.town));
    const bool has = office.HasAdministrator(state.ships);
    if (c.dismiss == 0 && !has) {
        const uint16_t person = state.ships.AllocCaptain(state.world, false);
        CCaptain* p = state.ships.GetPerson(person);
        if (!p) return;
        // A new administrator starts at the lowest pay.
        p->skills[1] = 0;
        p->SetPirateWage();
        office.administrator = person;
    } else if (c.dismiss == 1 && has) {
        state.ships.ReleaseCaptain(office.administrator);
        office.flags &= static_cast<uint16_t>(~kOrderFlags);
    }
}

bool CheckSetAdministratorPay(const CGameState& state, const cmd::SetAdministratorPay& c, int32_t slot) {
    const CKontor* office = OwnOffice(state, slot, static_cast<uint32_t>(c.merchant), static_cast<uint32_t>(c.town));
    return office && c.administrator >= 0 && c.administrator < state.ships.PersonCount() &&
           office->administrator == c.administrator;
}

void OnSetAdministratorPay(CGameState& state, const cmd::SetAdministratorPay& c) {
    const CKontor& office = OfficeOf(state, static_cast<uint32_t>(c.merchant), static_cast<uint32_t>(c.town));
    CCaptain& person = *state.ships.GetPerson(static_cast<uint16_t>(c.administrator));
    person.skills[1] = c.skill;
    person.SetPirateWage();
    CLetter letter;
    letter.type = kLetterAdministratorPay;
    letter.key = office.town;
    letter.SetU16At(8, static_cast<uint16_t>(office.GetStaffCost(state.ships)));
    letter.SetU8At(10, person.firstName);
    letter.SetU8At(11, person.familyName);
    state.letters.PostLetter(office.owner, letter);
}

// --- 98, 99, 102: rents, guards, reserves ------------------------------------------------

bool CheckSetHouseRent(const CGameState& state, const cmd::SetHouseRent& c, int32_t slot) {
    return c.level >= 0 && c.level < CKontor::kRentLevels && c.houseKind >= 0 && c.houseKind < kRentKinds &&
           OwnOffice(state, slot, static_cast<uint32_t>(c.merchant), static_cast<uint32_t>(c.town));
}

void OnSetHouseRent(CGameState& state, const cmd::SetHouseRent& c) {
    OfficeOf(state, static_cast<uint32_t>(c.merchant), static_cast<uint32_t>(c.town))
        .rentLevel[static_cast<size_t>(c.houseKind)] = static_cast<uint8_t>(c.level);
}

// No more than the store can hold, though an office over its limit may
// always let guards go.
bool CheckSetOfficeGuards(const CGameState& state, const cmd::SetOfficeGuards& c, int32_t slot) {
    const CKontor* office = OwnOffice(state, slot, static_cast<uint32_t>(c.merchant), static_cast<uint32_t>(c.town));
    if (!office) return false;
    const int32_t guards = c.guards;
    return guards <= MaxOfficeGuards(*office) || guards < office->guards;
}

void OnSetOfficeGuards(CGameState& state, const cmd::SetOfficeGuards& c) {
    OfficeOf(state, static_cast<uint32_t>(c.merchant), static_cast<uint32_t>(c.town)).guards = c.guards;
}

bool CheckSetOfficeGoodSwitch(const CGameState& state, const cmd::SetOfficeGoodSwitch& c, int32_t slot) {
    return IsValidGood(c.good) &&
           OwnOffice(state, slot, static_cast<uint32_t>(c.merchant), static_cast<uint32_t>(c.town));
}

void OnSetOfficeGoodSwitch(CGameState& state, const cmd::SetOfficeGoodSwitch& c) {
    CKontor& office = OfficeOf(state, static_cast<uint32_t>(c.merchant), static_cast<uint32_t>(c.town));
    const uint32_t bit = 1u << c.good;
    office.minStockMask = c.on != 0 ? office.minStockMask | bit : office.minStockMask & ~bit;
}

constexpr CommandEntry kOfficeCommands[] = {
    Handles<cmd::SellFromOffice, CheckOfficeTrade<cmd::SellFromOffice>, OnSellFromOffice>(),
    Handles<cmd::BuyToOffice, CheckOfficeTrade<cmd::BuyToOffice>, OnBuyToOffice>(),
    Handles<cmd::SetBusinessProductivity, CheckSetBusinessProductivity, OnSetBusinessProductivity>(),
    Handles<cmd::SetOfficeOrder, CheckSetOfficeOrder, OnSetOfficeOrder>(),
    Handles<cmd::TradeArsenal, CheckTradeArsenal, OnTradeArsenal>(),
    Handles<cmd::BuildOffice, CheckBuildOffice, OnBuildOffice>(),
    Handles<cmd::HireAdministrator, CheckHireAdministrator, OnHireAdministrator>(),
    Handles<cmd::SetHouseRent, CheckSetHouseRent, OnSetHouseRent>(),
    Handles<cmd::SetOfficeGuards, CheckSetOfficeGuards, OnSetOfficeGuards>(),
    Handles<cmd::SetOfficeGoodSwitch, CheckSetOfficeGoodSwitch, OnSetOfficeGoodSwitch>(),
    Handles<cmd::SetAdministratorPay, CheckSetAdministratorPay, OnSetAdministratorPay>(),
};

} // namespace

void RegisterOfficeCommands(CCommandTable& table) { table.Register(kOfficeCommands); }

} // namespace velmora
