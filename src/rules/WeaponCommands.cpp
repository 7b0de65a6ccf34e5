// The weapon commands: ship weapons and hand weapons moved between a ship and
// its owner's trading office in the town where it lies (9), a piece traded
// between an office and the town's weapons master (86), and the weapon good
// the master's workshops make first (87).
//
// A ship carries its ship weapons (kinds 0..5) in 24 slots that form 12
// pairs. A heavy weapon fills a pair: its kind in the first slot, the
// second-half marker in the other. A light weapon fills one slot; a pair
// whose second slot is "none" takes only a light weapon, in its first slot.
// Offices and the weapons master count ship weapons in weight units and hand
// weapons in pieces.
//
// Counts within reason are clamped, never refused; a command whose sender
// does not play the merchant it acts for, or whose index or count is out of
// range, is refused by its check and changes nothing, alike on every machine.

#include "common/Goods.h"
#include "rules/GameCommand.h"
#include "rules/WeaponCommands.h"
#include "sim/GameState.h"
#include "ships/Convoy.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace velmora {

namespace {

// Hold space of one hand weapon.
constexpr int32_t kHandWeaponSpace = 10;
constexpr int32_t kHeavyWeight = 2000;

// Money sums stop at the int32 limits rather than wrap.
void AddMoney(int32_t& sum, int32_t amount) {
    sum = static_cast<int32_t>(std::clamp<int64_t>(int64_t{sum} + amount, std::numeric_limits<int32_t>::min(),
                                                   std::numeric_limits<int32_t>::max()));
}

bool IsShipWeapon(uint32_t kind) { return kind < static_cast<uint32_t>(kWeaponKinds); }
bool IsHeavy(int kind) { return WeaponSpace(kind) >= kHeavyWeight; }

// The price travels with command 86, worked out by the sender on his day, so
// it is held against the range the master's prices take on any day: nobody
// buys below the lowest price or sells above half the highest.
bool PriceFits(uint32_t kind, int32_t price, bool sells) {
    const int32_t lowest = IsShipWeapon(kind) ? kWeaponPriceStep * kWeaponPriceSteps[kind] : kDaggerPrice;
    const int32_t highest = IsShipWeapon(kind) ? lowest + kWeaponPriceDayRange : kDaggerPrice;
    return sells ? price >= 0 && price <= highest / 2 : price >= lowest;
}

// Takes up to `n` weapons of the kind off the ship, scanning the slots from
// the last one down; returns how many came off.
int32_t UnloadWeapons(CShip& ship, int kind, int32_t n) {
    const bool heavy = IsHeavy(kind);
    int32_t taken = 0;
    for (int i = kWeaponSlots - 1; i >= 0 && taken < n; --i) {
        if (ship.weapons[i] != kind) continue;
        ship.weapons[i] = kSlotEmpty;
        // Only the weapon's own second half goes with it, never a neighbour.
        if (heavy && i + 1 < kWeaponSlots && ship.weapons[i + 1] == kSlotSecondHalf) ship.weapons[i + 1] = kSlotEmpty;
        ++taken;
    }
    return taken;
}

// The slot a new weapon of the kind goes into, or -1 when there is none: a
// heavy one the first wholly empty pair; a light one first a pair kept for
// light weapons, then any empty slot.
int FreeSlotFor(const CShip& ship, int kind) {
    if (IsHeavy(kind)) {
        for (int p = 0; p < kWeaponSlots; p += 2)
            if (ship.weapons[p] == kSlotEmpty && ship.weapons[p + 1] == kSlotEmpty) return p;
        return -1;
    }
    for (int p = 0; p < kWeaponSlots; p += 2)
        if (ship.weapons[p] == kSlotEmpty && ship.weapons[p + 1] == kSlotNone) return p;
    for (int i = 0; i < kWeaponSlots; ++i)
        if (ship.weapons[i] == kSlotEmpty) return i;
    return -1;
}

// Puts up to `n` weapons of the kind aboard while slots last; returns how
// many went aboard.
int32_t LoadWeapons(CShip& ship, int kind, int32_t n) {
    int32_t placed = 0;
    for (; placed < n; ++placed) {
        const int slot = FreeSlotFor(ship, kind);
        if (slot < 0) break;
        ship.weapons[slot] = static_cast<uint8_t>(kind);
        if (IsHeavy(kind)) ship.weapons[slot + 1] = kSlotSecondHalf;
    }
    return placed;
}

// 9: weapons between a ship and its owner's office in the town it lies in.
bool CheckTransferOfficeWeapons(const CGameState& state, const cmd::TransferOfficeWeapons& c, int32_t slot) {
    const uint8_t townIndex = c.town;
    if (c.ship < 0 || c.ship > 0xFFFF || !SaneAmount(c.count) || townIndex >= state.world.GetTownCount()) return false;
    const CShip* ship = state.ships.GetShip(static_cast<uint16_t>(c.ship));
    if (!ship || !ship->IsUsed() || ship->state >= kFirstShipStateOffQuay || ship->town != townIndex) return false;
    // Without an office in the town nothing moves.
    return ship->owner < state.world.GetMerchantCount() && SenderActsFor(state, slot, ship->owner) &&
           state.world.FindKontor(ship->owner, townIndex);
}

void TransferOfficeWeapons(CGameState& state, const cmd::TransferOfficeWeapons& c) {
    const uint32_t kind = c.kind;
    const uint8_t townIndex = c.town;
    const bool toOffice = c.ToOffice();
    const int32_t count = c.count;
    const uint16_t shipIndex = static_cast<uint16_t>(c.ship);
    CShip* ship = state.ships.GetShip(shipIndex);
    CKontor* office = state.world.FindKontor(ship->owner, townIndex, false);

    if (toOffice) {
        // The lead ship of a public convoy keeps its arms for the escort.
        const CConvoy* convoy = state.ships.GetConvoy(ship->convoy);
        if (convoy && convoy->IsUsed() && convoy->lead == shipIndex && !(convoy->flags & kConvoyOwnersOnly)) return;
        if (IsShipWeapon(kind)) {
            const int k = static_cast<int>(kind);
            office->weaponStock[k] += UnloadWeapons(*ship, k, count) * WeaponSpace(k);
        } else {
            const int32_t n = std::min<int32_t>(count, ship->armedSailors);
            ship->armedSailors = static_cast<uint16_t>(ship->armedSailors - n);
            office->cutlassStock += n;
        }
    } else {
        const int32_t room = std::max(ship->RecountCargo(), 0);
        if (IsShipWeapon(kind)) {
            const int k = static_cast<int>(kind);
            const int32_t weight = WeaponSpace(k);
            const int32_t n = std::min({count, std::max(office->weaponStock[k], 0) / weight, room / weight});
            office->weaponStock[k] -= LoadWeapons(*ship, k, n) * weight;
        } else {
            const int32_t n = std::min({count, room / kHandWeaponSpace, std::max(office->cutlassStock, 0),
                                        int32_t{std::numeric_limits<uint16_t>::max()} - ship->armedSailors});
            ship->armedSailors = static_cast<uint16_t>(ship->armedSailors + n);
            office->cutlassStock -= n;
        }
    }
    ship->SetChangedFlags(state.ships, kShipChangedWeapons);
    ship->RecountCargo();
}

// 86: one piece between a merchant's office and the town's weapons master.
bool CheckSmithyTrade(const CGameState& state, const cmd::SmithyTrade& c, int32_t slot) {
    if (c.merchant < 0 || c.merchant >= state.world.GetMerchantCount()) return false;
    const uint16_t merchantIndex = static_cast<uint16_t>(c.merchant);
    const CMerchant* merchant = state.world.GetMerchant(merchantIndex);
    const CTown* town = state.world.GetTown(c.Town());
    // Without an office in the town nothing changes hands.
    return merchant && town && SenderActsFor(state, slot, merchantIndex) && PriceFits(c.kind, c.price, c.Sells()) &&
           state.world.FindKontor(merchantIndex, c.Town());
}

void SmithyTrade(CGameState& state, const cmd::SmithyTrade& c) {
    const uint32_t kind = c.kind;
    const int32_t price = c.price;
    const uint8_t townIndex = c.Town();
    const bool sells = c.Sells();
    const uint16_t merchantIndex = static_cast<uint16_t>(c.merchant);
    CMerchant* merchant = state.world.GetMerchant(merchantIndex);
    CTown* town = state.world.GetTown(townIndex);
    // Without the money to pay nothing changes hands.
    CKontor* office = state.world.FindKontor(merchantIndex, townIndex, false);
    if (!sells && merchant->cash < price) return;

    CMarketGroup& from = sells ? static_cast<CMarketGroup&>(*office) : static_cast<CMarketGroup&>(*town);
    CMarketGroup& to = sells ? static_cast<CMarketGroup&>(*town) : static_cast<CMarketGroup&>(*office);
    if (IsShipWeapon(kind)) {
        const int32_t weight = WeaponSpace(static_cast<int>(kind));
        if (from.weaponStock[kind] < weight) return;
        from.weaponStock[kind] -= weight;
        to.weaponStock[kind] += weight;
    } else {
        if (from.cutlassStock < 1) return;
        --from.cutlassStock;
        ++to.cutlassStock;
    }
    if (sells) {
        AddMoney(merchant->cash, price);
        AddMoney(merchant->accounts[kAccOtherIncome], price);
    } else {
        merchant->cash -= price;
        AddMoney(merchant->accounts[kAccOtherPayments], price);
    }
}

// 87: the weapon the town's workshops make first; only the mayor chooses it.
bool CheckSetSmithyPriority(const CGameState& state, const cmd::SetSmithyPriority& c, int32_t slot) {
    const CTown* town = c.town >= 0 ? state.world.GetTown(static_cast<uint32_t>(c.town)) : nullptr;
    return town && SenderActsFor(state, slot, town->mayor);
}

void SetSmithyPriority(CGameState& state, const cmd::SetSmithyPriority& c) {
    CTown* town = state.world.GetTown(static_cast<uint32_t>(c.town));
    town->weaponPriority = IsWeaponGood(c.good) ? c.good : 0;
}

constexpr CommandEntry kWeaponCommands[] = {
    Handles<cmd::TransferOfficeWeapons, CheckTransferOfficeWeapons, TransferOfficeWeapons>(),
    Handles<cmd::SmithyTrade, CheckSmithyTrade, SmithyTrade>(),
    Handles<cmd::SetSmithyPriority, CheckSetSmithyPriority, SetSmithyPriority>(),
};

} // namespace

void RegisterWeaponCommands(CCommandTable& table) { table.Register(kWeaponCommands); }

} // namespace velmora
