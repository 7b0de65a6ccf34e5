/*
 * Works out what the tavern's trader, supply contact and arms dealer can put before a merchant,
 * while the game state is only read. A trader's offer is packed into a command and unpacked again,
 * and the list of ships for it runs every ship through the single-ship test, so list and test
 * agree. A supply contract is decoded from sixteen raw bytes, and the goods for it are summed over
 * office and quay. The arms quote turns the dealer's prices round to the merchant's side.
 */
#include "rules/TavernOffers.h"

#include "rules/TavernCommands.h"
#include "common/Goods.h"
#include "ships/Convoy.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

// A ship kept out of trade by its owner: the supply contact passes it by.
constexpr uint8_t kOfferKeptOut = 1;

// Puts the bytes together lowest first, so 0x10 followed by 0x27 reads as 0x2710, which is 10000.
// The result holds at most four bytes.
uint32_t OfferBytesAt(const std::array<uint8_t, 16>& in, size_t at, int count) {
    uint32_t v = 0;
    for (int i = 0; i < count; ++i) v |= uint32_t{in[at + static_cast<size_t>(i)]} << (8 * i);
    return v;
}

// The ship's free room, reckoned on a copy: the game's record is only read.
int64_t OfferFreeRoom(const CShip& ship) {
    CShip copy = ship;
    // A negative figure counts as no room, so that one overloaded ship does not eat into the room
    // of the rest of its convoy.
    return std::max(copy.RecountCargo(), 0);
}

bool OfferShipAtQuay(const CShip& s, uint8_t town) { return s.IsUsed() && s.town == town && s.state < kFirstShipStateOffQuay; }

} // namespace

bool IsSupplyShip(const CShip& ship, uint8_t town) { return OfferShipAtQuay(ship, town) && !(ship.autoFlags & kOfferKeptOut); }

cmd::TraderDeal cmd::TraderDeal::Of(const CTraderOffer& offer) {
    // The fields are matched by position, so this order must follow the declaration of the
    // command; several neighbours share a type and a swap would still compile.
    return {offer.tick,   offer.price, offer.units, offer.destination,
            offer.seller, offer.buyer, offer.good,  offer.town};
}

CTraderOffer cmd::TraderDeal::Offer() const {
    CTraderOffer offer;
    offer.tick = tick;
    offer.price = price;
    offer.units = units;
    offer.destination = destination;
    offer.seller = seller;
    offer.buyer = buyer;
    offer.good = good;
    offer.town = town;
    return offer;
}

int32_t TraderOfferAmount(const CTraderOffer& offer) { return int32_t{offer.units} * GoodTradeUnit(offer.good); }

bool IsTraderDestination(const CGameState& state, uint16_t index, uint16_t merchant, uint8_t town, int32_t amount) {
    const CShipManager& ships = state.ships;
    const CShip* s = ships.GetShip(index);
    if (!s || s->owner != merchant || !OfferShipAtQuay(*s, town)) return false;
    const CConvoy* convoy = ships.GetConvoy(s->convoy);
    if (!convoy || !convoy->IsUsed()) return OfferFreeRoom(*s) >= amount;
    // Only the lead answers for a convoy, which keeps the convoy from being listed once for each
    // of its ships.
    if (convoy->lead != index) return false;
    // The convoy takes the goods as one: all of it must be his.
    int64_t room = 0;
    bool allHis = true;
    ships.Ships().ForEachInChain(convoy->firstShip, &CShip::next, [&](uint16_t, const CShip& member) {
        if (member.owner != merchant) {
            allHis = false;
            return Walk::Stop;
        }
        room += OfferFreeRoom(member);
        return Walk::Next;
    });
    return allHis && room >= amount;
}

std::vector<uint16_t> ListTraderDestinations(const CGameState& state, uint16_t merchant, uint8_t town, int32_t amount) {
    std::vector<uint16_t> out;
    const CMerchant* m = state.world.GetMerchant(merchant);
    if (!m) return out;
    state.ships.Ships().ForEachInChain(m->firstShip, &CShip::nextOfOwner, [&](uint16_t i, const CShip&) {
        if (IsTraderDestination(state, i, merchant, town, amount)) out.push_back(i);
        return Walk::Next;
    });
    return out;
}

int32_t SupplyAtHand(const CGameState& state, uint16_t merchant, uint8_t town, int good) {
    const CMerchant* m = state.world.GetMerchant(merchant);
    if (!m || !IsValidGood(good) || good >= kFirstWeaponGood) return 0;
    const auto g = static_cast<size_t>(good);
    int64_t units = 0;
    if (const CKontor* office = state.world.FindKontor(merchant, town)) units += std::max(office->stock[g], 0);
    // Only what the delivery can take: the holds at the quay (a ship in the
    // yard keeps its cargo aboard).
    state.ships.Ships().ForEachInChain(m->firstShip, &CShip::nextOfOwner, [&](uint16_t, const CShip& s) {
        if (IsSupplyShip(s, town)) units += std::max(s.cargo[g], 0);
        return Walk::Next;
    });
    // Division comes after the sum, so part loads in different places add up: with a trade unit of
    // 10, 15 in the office and 7 aboard make 2 loads, where rounding each alone would give 1.
    return static_cast<int32_t>(std::min<int64_t>(units / GoodTradeUnit(good), INT32_MAX));
}

SupplyTerms ReadSupplyContract(const SupplyContract& c) {
    SupplyTerms t;
    t.town = c[0];
    t.good = c[1];
    t.firstName = c[2];
    t.familyName = c[3];
    t.due = OfferBytesAt(c, 4, 4);
    t.remaining = static_cast<uint16_t>(OfferBytesAt(c, 8, 2));
    t.total = static_cast<uint16_t>(OfferBytesAt(c, 10, 2));
    t.price = static_cast<uint16_t>(OfferBytesAt(c, 12, 2));
    t.merchant = c[14];
    t.bonus = c[15] == 1;
    return t;
}

// A step outside 0 to 3 is clamped to the nearest valid one, so -1 is priced as a single piece and
// 9 as all there is.
ArmsQuote QuoteArms(const CTown& town, int step, const std::array<int32_t, kDealerWeapons>& held) {
    int32_t stock[kDealerWeapons] = {}, dealerSells[kDealerWeapons] = {}, dealerBuys[kDealerWeapons] = {};
    // The town names the trade from the dealer's side: what he sells for is
    // what the merchant pays.
    town.GetArmsDealerPrices(static_cast<uint32_t>(std::clamp(step, 0, kArmsAllStep)), stock, dealerSells, dealerBuys,
                             held.data());
    ArmsQuote q;
    for (size_t k = 0; k < kDealerWeapons; ++k) {
        q.stock[k] = stock[k];
        q.purchase[k] = dealerSells[k];
        q.sale[k] = dealerBuys[k];
    }
    return q;
}

} // namespace velmora
