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

using Cmd = CGameCommand;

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

// a1 amount, a2.lo good, a2.hi and a3.lo the merchant, a3.hi the town.
bool CheckOfficeTrade(const CGameState& state, const Cmd& cmd, int32_t slot) {
    return IsValidGood(Cmd::Lo(cmd.a2)) && SaneAmount(cmd.a1) && OwnOffice(state, slot, Cmd::Hi(cmd.a2), Cmd::Hi(cmd.a3));
}

// The whole stock at most, to the unit.
void OnSellFromOffice(CGameState& state, const Cmd& cmd) {
    const int good = Cmd::Lo(cmd.a2);
    const uint32_t town = Cmd::Hi(cmd.a3);
    CKontor& office = OfficeOf(state, Cmd::Hi(cmd.a2), town);
    const int32_t amount = std::min(cmd.a1, office.stock[good]);
    if (amount <= 0) return;
    CMerchant& owner = *state.world.GetMerchant(office.owner);
    const int32_t revenue = state.prices.GetSaleRevenue(state.world, good, static_cast<int>(town), amount);
    AddMoney(owner.cash, revenue);
    owner.RecordSaleToTown(state.world, town, good, revenue, amount, false);
    office.stock[good] -= amount;
    state.world.GetTown(town)->stock[good] += amount;
}

// What the town has, in whole units, and what the money buys.
void OnBuyToOffice(CGameState& state, const Cmd& cmd) {
    const int good = Cmd::Lo(cmd.a2);
    const uint32_t town = Cmd::Hi(cmd.a3);
    CKontor& office = OfficeOf(state, Cmd::Hi(cmd.a2), town);
    CTown& t = *state.world.GetTown(town);
    CMerchant& owner = *state.world.GetMerchant(office.owner);
    int32_t amount = cmd.a1;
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

// a1 merchant, a2 town, a3 business type, a4 staffing in percent.
bool CheckSetBusinessProductivity(const CGameState& state, const Cmd& cmd, int32_t slot) {
    return cmd.a4 >= 0 && cmd.a4 <= kMaxProductivity &&
           OwnOffice(state, slot, static_cast<uint32_t>(cmd.a1), static_cast<uint32_t>(cmd.a2));
}

// The first business of the type; others of the type keep theirs.
void OnSetBusinessProductivity(CGameState& state, const Cmd& cmd) {
    const CKontor& office = OfficeOf(state, static_cast<uint32_t>(cmd.a1), static_cast<uint32_t>(cmd.a2));
    state.world.Businesses().ForEachInChain(office.firstBusiness, &CBusiness::next, [&](uint16_t, CBusiness& b) {
        if (b.type != static_cast<uint32_t>(cmd.a3)) return Walk::Next;
        b.staffingRatio = static_cast<float>(cmd.a4) * 0.01f;
        return Walk::Stop;
    });
}

// --- 91: the administrator's standing order ------------------------------------------

// a1 quantity, a2 price limit, a3 office, a4 good.
bool CheckSetOfficeOrder(const CGameState& state, const Cmd& cmd, int32_t slot) {
    if (cmd.a3 < 0 || cmd.a3 > 0xFFFF || !IsValidGood(cmd.a4) || !SaneMagnitude(cmd.a1) || !SaneMagnitude(cmd.a2))
        return false;
    const CKontor* office = state.world.GetKontor(static_cast<uint16_t>(cmd.a3));
    if (!office || office->IsFree()) return false;
    return SenderActsFor(state, slot, office->owner);
}

// Without an administrator no order stands at all.
void OnSetOfficeOrder(CGameState& state, const Cmd& cmd) {
    CKontor& office = *state.world.GetKontor(static_cast<uint16_t>(cmd.a3));
    if (!office.HasAdministrator(state.ships)) {
        office.priceLimit.fill(0);
        office.minStock.fill(0);
        office.flags &= static_cast<uint16_t>(~kOrderFlags);
        return;
    }
    const auto good = static_cast<size_t>(cmd.a4);
    office.minStock[good] = cmd.a1;
    office.priceLimit[good] = cmd.a2;
    if (CMerchant* owner = state.world.GetMerchant(office.owner)) RememberLimit(owner->priceLimits[good], cmd.a2);
    if (cmd.a2 != 0) {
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

// a1 price, a2.lo merchant, a2.hi town, a3.lo item, a3.hi count, a4 0 sell
// to the town, else buy from it. The packet carries the price its sender
// saw; the trade runs only at the town's own price, so a negative count or
// a made-up price changes nothing.
bool CheckTradeArsenal(const CGameState& state, const Cmd& cmd, int32_t slot) {
    const int16_t count = Cmd::HiSigned(cmd.a3);
    if (count <= 0 || !OwnOffice(state, slot, Cmd::Lo(cmd.a2), Cmd::Hi(cmd.a2))) return false;
    const CTown& town = *state.world.GetTown(Cmd::Hi(cmd.a2));
    return cmd.a1 == ArsenalPrice(town, state.world.dayOfYear, Cmd::Lo(cmd.a3), count, cmd.a4 != 0);
}

void OnTradeArsenal(CGameState& state, const Cmd& cmd) {
    const uint32_t item = Cmd::Lo(cmd.a3);
    const int32_t count = Cmd::HiSigned(cmd.a3);
    const int32_t price = cmd.a1;
    CKontor& office = OfficeOf(state, Cmd::Lo(cmd.a2), Cmd::Hi(cmd.a2));
    CTown& town = *state.world.GetTown(Cmd::Hi(cmd.a2));
    CMerchant& owner = *state.world.GetMerchant(office.owner);
    const bool shipWeapon = item < kHandWeaponItem;
    const int32_t units = shipWeapon ? count * kWeaponPieceUnits[item] : count;
    int32_t& officeStore = shipWeapon ? office.weaponStock[item] : office.cutlassStock;
    int32_t& townStore = shipWeapon ? town.weaponStock[item] : town.cutlassStock;
    if (cmd.a4 == 0) {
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

// a1 merchant, a2 town; only where he has none.
bool CheckBuildOffice(const CGameState& state, const Cmd& cmd, int32_t slot) {
    if (cmd.a1 < 0 || cmd.a1 >= state.world.GetMerchantCount() || cmd.a2 < 0 ||
        static_cast<uint32_t>(cmd.a2) >= state.world.GetTownCount())
        return false;
    return SenderActsFor(state, slot, static_cast<uint32_t>(cmd.a1)) &&
           !state.world.FindKontor(static_cast<uint16_t>(cmd.a1), static_cast<uint16_t>(cmd.a2));
}

void OnBuildOffice(CGameState& state, const Cmd& cmd) {
    BuildKontor(state, *state.world.GetTown(static_cast<uint32_t>(cmd.a2)), static_cast<uint16_t>(cmd.a1));
}

// --- 94, 103: the administrator --------------------------------------------------------------

// a1 merchant, a2 town, a3 0 hire, 1 dismiss.
bool CheckHireAdministrator(const CGameState& state, const Cmd& cmd, int32_t slot) {
    return (cmd.a3 == 0 || cmd.a3 == 1) &&
           OwnOffice(state, slot, static_cast<uint32_t>(cmd.a1), static_cast<uint32_t>(cmd.a2));
}

void OnHireAdministrator(CGameState& state, const Cmd& cmd) {
    CKontor& office = OfficeOf(state, static_cast<uint32_t>(cmd.a1), static_cast<uint32_t>(cmd.a2));
    const bool has = office.HasAdministrator(state.ships);
    if (cmd.a3 == 0 && !has) {
        const uint16_t person = state.ships.AllocCaptain(state.world, false);
        CCaptain* p = state.ships.GetPerson(person);
        if (!p) return;
        // A new administrator starts at the lowest pay.
        p->skills[1] = 0;
        p->SetPirateWage();
        office.administrator = person;
    } else if (cmd.a3 == 1 && has) {
        state.ships.ReleaseCaptain(office.administrator);
        office.flags &= static_cast<uint16_t>(~kOrderFlags);
    }
}

// a1 the administrator, a2 merchant, a3 town, a4 his new pay attribute.
bool CheckSetAdministratorPay(const CGameState& state, const Cmd& cmd, int32_t slot) {
    const CKontor* office = OwnOffice(state, slot, static_cast<uint32_t>(cmd.a2), static_cast<uint32_t>(cmd.a3));
    return office && cmd.a1 >= 0 && cmd.a1 < state.ships.PersonCount() && office->administrator == cmd.a1;
}

void OnSetAdministratorPay(CGameState& state, const Cmd& cmd) {
    const CKontor& office = OfficeOf(state, static_cast<uint32_t>(cmd.a2), static_cast<uint32_t>(cmd.a3));
    CCaptain& person = *state.ships.GetPerson(static_cast<uint16_t>(cmd.a1));
    person.skills[1] = Cmd::Byte(cmd.a4, 0);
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

// a1 merchant, a2 town, a3 rent level, a4 house kind.
bool CheckSetHouseRent(const CGameState& state, const Cmd& cmd, int32_t slot) {
    return cmd.a3 >= 0 && cmd.a3 < CKontor::kRentLevels && cmd.a4 >= 0 && cmd.a4 < kRentKinds &&
           OwnOffice(state, slot, static_cast<uint32_t>(cmd.a1), static_cast<uint32_t>(cmd.a2));
}

void OnSetHouseRent(CGameState& state, const Cmd& cmd) {
    OfficeOf(state, static_cast<uint32_t>(cmd.a1), static_cast<uint32_t>(cmd.a2)).rentLevel[static_cast<size_t>(cmd.a4)] =
        static_cast<uint8_t>(cmd.a3);
}

// a1 merchant, a2 town, a3 byte 0 the guards. No more than the store can
// hold, though an office over its limit may always let guards go.
bool CheckSetOfficeGuards(const CGameState& state, const Cmd& cmd, int32_t slot) {
    const CKontor* office = OwnOffice(state, slot, static_cast<uint32_t>(cmd.a1), static_cast<uint32_t>(cmd.a2));
    if (!office) return false;
    const int32_t guards = Cmd::Byte(cmd.a3, 0);
    return guards <= MaxOfficeGuards(*office) || guards < office->guards;
}

void OnSetOfficeGuards(CGameState& state, const Cmd& cmd) {
    OfficeOf(state, static_cast<uint32_t>(cmd.a1), static_cast<uint32_t>(cmd.a2)).guards = Cmd::Byte(cmd.a3, 0);
}

// a1 good, a2 merchant, a3 town, a4 on or off.
bool CheckSetOfficeGoodSwitch(const CGameState& state, const Cmd& cmd, int32_t slot) {
    return IsValidGood(cmd.a1) && OwnOffice(state, slot, static_cast<uint32_t>(cmd.a2), static_cast<uint32_t>(cmd.a3));
}

void OnSetOfficeGoodSwitch(CGameState& state, const Cmd& cmd) {
    CKontor& office = OfficeOf(state, static_cast<uint32_t>(cmd.a2), static_cast<uint32_t>(cmd.a3));
    const uint32_t bit = 1u << cmd.a1;
    office.minStockMask = cmd.a4 != 0 ? office.minStockMask | bit : office.minStockMask & ~bit;
}

constexpr CommandEntry kOfficeCommands[] = {
    {kSellFromOffice, CommandOrigin::Player, CheckOfficeTrade, OnSellFromOffice},
    {kBuyToOffice, CommandOrigin::Player, CheckOfficeTrade, OnBuyToOffice},
    {kSetBusinessProductivity, CommandOrigin::Player, CheckSetBusinessProductivity, OnSetBusinessProductivity},
    {kSetOfficeOrder, CommandOrigin::Player, CheckSetOfficeOrder, OnSetOfficeOrder},
    {kTradeArsenal, CommandOrigin::Player, CheckTradeArsenal, OnTradeArsenal},
    {kBuildOffice, CommandOrigin::Player, CheckBuildOffice, OnBuildOffice},
    {kHireAdministrator, CommandOrigin::Player, CheckHireAdministrator, OnHireAdministrator},
    {kSetHouseRent, CommandOrigin::Player, CheckSetHouseRent, OnSetHouseRent},
    {kSetOfficeGuards, CommandOrigin::Player, CheckSetOfficeGuards, OnSetOfficeGuards},
    {kSetOfficeGoodSwitch, CommandOrigin::Player, CheckSetOfficeGoodSwitch, OnSetOfficeGoodSwitch},
    {kSetAdministratorPay, CommandOrigin::Player, CheckSetAdministratorPay, OnSetAdministratorPay},
};

} // namespace

void RegisterOfficeCommands(CCommandTable& table) { table.Register(kOfficeCommands); }

} // namespace velmora
