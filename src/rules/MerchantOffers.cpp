// Offers between merchants and their watcher.

#include "rules/MerchantOffers.h"

#include "common/Goods.h"
#include "rules/EventDispatch.h"
#include "rules/ShipLife.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/MerchantOffer.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

// The watcher looks again this often while both letters stand.
constexpr uint32_t kOfferWatchTicks = 64;
constexpr uint32_t kOfferFirstWatchTicks = 5;

bool InPortOf(const CShip& s, uint8_t town) { return s.IsUsed() && s.town == town && s.state < kShipToYard; }

// Internal units of the offered goods.
int32_t OfferedUnits(const CMerchantOffer& o) { return int32_t{o.Amount()} * GoodTradeUnit(o.Good()); }

// Holds the goods back from the seller's office in the town and then his
// ships in port there; the offer keeps what could be found.
void HoldBackGoods(CGameState& state, CMerchantOffer& o) {
    const int good = o.Good();
    const int32_t unit = GoodTradeUnit(good);
    int32_t missing = OfferedUnits(o);
    if (CKontor* k = state.world.FindKontor(o.seller, o.town, false)) {
        int32_t& stock = k->stock[static_cast<size_t>(good)];
        const int32_t take = stock >= missing ? missing : std::max(0, stock / unit * unit);
        stock -= take;
        missing -= take;
    }
    const CMerchant* m = state.world.GetMerchant(o.seller);
    for (uint16_t i = m->firstShip; i != 0xFFFF && missing > 0;) {
        CShip* s = state.ships.GetShip(i);
        if (!s) break;
        if (InPortOf(*s, o.town) && s->cargo[good] > 0) {
            const int32_t take = std::min(missing, s->cargo[good]);
            missing -= take;
            s->cargo[good] = (s->cargo[good] - take) / unit * unit;
            s->RecountLoad();
            s->changeFlags |= kShipChangedCargo;
        }
        i = s->nextOfOwner;
    }
    const int32_t held = OfferedUnits(o) - missing;
    o.value = static_cast<int32_t>((static_cast<uint32_t>(held / unit) << 16) | static_cast<uint32_t>(good));
}

// Gives goods back to the seller: his office in the town, else the first of
// his ships in port there with room for all of it. False when neither can.
bool ReturnGoods(CGameState& state, const CMerchantOffer& o) {
    const int good = o.Good();
    if (!IsValidGood(good) || o.Amount() == 0) return true;
    const int32_t units = OfferedUnits(o);
    if (CKontor* k = state.world.FindKontor(o.seller, o.town, false)) {
        k->stock[static_cast<size_t>(good)] += units;
        return true;
    }
    const CMerchant* m = state.world.GetMerchant(o.seller);
    for (uint16_t i = m ? m->firstShip : 0xFFFF; i != 0xFFFF;) {
        CShip* s = state.ships.GetShip(i);
        if (!s) break;
        if (InPortOf(*s, o.town) && s->RecountLoad() >= units) {
            s->cargo[good] += units;
            s->RecountLoad();
            s->changeFlags |= kShipChangedCargo;
            return true;
        }
        i = s->nextOfOwner;
    }
    return false;
}

// The offered ship, when the offer still holds it back from the seller.
CShip* OfferedShip(CGameState& state, const CMerchantOffer& o) {
    CShip* s = state.ships.GetShip(static_cast<uint16_t>(static_cast<uint32_t>(o.value) & 0xFFFF));
    return s && s->IsUsed() && s->state == kShipOffered && s->owner == o.seller ? s : nullptr;
}

// Holds a ship back from the seller's ships in port: only his own, idle in
// the offer's town, outside any convoy and in the port list may be offered.
bool HoldBackShip(CGameState& state, const CMerchantOffer& o) {
    const uint32_t value = static_cast<uint32_t>(o.value);
    if (value > 0xFFFF) return false;
    const uint16_t index = static_cast<uint16_t>(value);
    CShip* s = state.ships.GetShip(index);
    if (!s || !s->IsUsed() || s->owner != o.seller || s->town != o.town || s->state != kShipIdle ||
        s->convoy != 0xFFFF || !state.ships.UnlinkFromChain(state.ships.portList, index))
        return false;
    s->state = kShipOffered;
    s->next = 0xFFFF;
    s->changeFlags |= kShipChangedState;
    return true;
}

// A held-back ship lies in port again, idle.
void ReleaseOfferedShip(CGameState& state, CShip& s) {
    s.state = kShipIdle;
    s.changeFlags |= kShipChangedState;
    state.ships.PushPortList(state.ships.IndexOf(&s));
    GameView().PlaceAtBerth(state.ships.IndexOf(&s));
}

bool FindOfferLetter(const CGameState& state, uint8_t owner, uint8_t type, const CEvent& ev, uint16_t& found) {
    for (uint16_t i : state.letters.ListOf(owner)) {
        const CLetter* l = state.letters.GetLetter(i);
        if (l && l->type == type && l->U32At(8) == ev.U32At(8) && l->U16At(12) == (ev.U32At(16) & 0xFFFF) &&
            l->U16At(14) == (ev.U32At(20) & 0xFFFF)) {
            found = i;
            return true;
        }
    }
    return false;
}

CLetter OfferLetter(uint8_t type, const CMerchantOffer& o) {
    CLetter l;
    l.type = type;
    l.key = o.town;
    l.SetU32At(8, static_cast<uint32_t>(o.key));
    l.SetU16At(12, o.seller);
    l.SetU16At(14, o.buyer);
    return l;
}

} // namespace

int32_t OfferableGoodsUnits(const CGameState& state, uint8_t merchant, uint8_t town, int good) {
    const CMerchant* m = state.world.GetMerchant(merchant);
    if (!m || !IsValidGood(good) || town >= state.world.GetTownCount()) return 0;
    int64_t units = 0;
    if (const CKontor* k = state.world.FindKontor(merchant, town))
        units += std::max(0, k->stock[static_cast<size_t>(good)]);
    // The walk is bounded by the pool: a damaged chain cannot hold it.
    const uint32_t ships = state.ships.ShipCount();
    uint32_t walked = 0;
    for (uint16_t i = m->firstShip; i != 0xFFFF && walked <= ships; ++walked) {
        const CShip* s = state.ships.GetShip(i);
        if (!s) break;
        if (InPortOf(*s, town)) units += std::max(0, s->cargo[good]);
        i = s->nextOfOwner;
    }
    return static_cast<int32_t>(std::min<int64_t>(units, INT32_MAX));
}

bool IsOfferableShip(const CGameState& state, uint8_t merchant, uint8_t town, uint16_t ship) {
    if (!state.world.GetMerchant(merchant) || town >= state.world.GetTownCount()) return false;
    const auto list = state.ships.ListShipsInTown(state.world, merchant, town, kOfferableShips);
    return list && std::find(list->begin(), list->end(), ship) != list->end();
}

bool CreateOffer(CGameState& state, const CMerchantOffer& offer) {
    const uint16_t merchants = state.world.GetMerchantCount();
    if (offer.seller >= merchants || offer.buyer >= merchants || offer.town >= state.world.GetTownCount() ||
        offer.kind > CMerchantOffer::kMoney)
        return false;
    CMerchantOffer o = offer;
    if (o.kind == CMerchantOffer::kGoods && !IsValidGood(o.Good())) return false;
    while (state.world.offers.HasOffer(o.key, o.seller, o.buyer)) {
        if (o.key - 1 == 0) return false;
        --o.key;
    }
    CMerchant& seller = *state.world.GetMerchant(o.seller);
    if (o.kind == CMerchantOffer::kShip) {
        // An offer of a ship that cannot be held back would let the buyer
        // pay for nothing: it is dropped.
        if (!HoldBackShip(state, o)) return false;
    } else if (o.kind == CMerchantOffer::kMoney) {
        o.value = std::max(0, std::min(o.value, seller.cash));
        seller.cash -= o.value;
    } else {
        HoldBackGoods(state, o);
    }
    state.world.offers.PushFront(o);
    if (CEvent* ev = state.events.Schedule(state.world.tick + kOfferFirstWatchTicks)) {
        ev->type = EREIGNIS_SPIELERANGEBOT;
        ev->params.fill(0);
        ev->SetU32At(8, static_cast<uint32_t>(o.key));
        ev->SetU32At(16, o.seller);
        ev->SetU32At(20, o.buyer);
    }
    state.letters.PostLetter(o.seller, OfferLetter(BRIEFSINN_SPIELERANGEBOTVON, o));
    state.letters.PostLetter(o.buyer, OfferLetter(BRIEFSINN_SPIELERANGEBOTAN, o));
    return true;
}

bool AcceptOffer(CGameState& state, int32_t key, uint8_t sellerIndex, uint8_t buyerIndex) {
    CMerchantOffer* o = state.world.offers.Find(key, sellerIndex, buyerIndex);
    CMerchant* seller = state.world.GetMerchant(sellerIndex);
    CMerchant* buyer = state.world.GetMerchant(buyerIndex);
    if (!o || !seller || !buyer) return false;
    if (o->price > 0 && o->price > buyer->cash) return false;
    CKontor* office = nullptr;
    if (o->kind == CMerchantOffer::kGoods) {
        // Goods need the buyer's office: without one they would be paid for
        // and lost.
        office = state.world.FindKontor(buyerIndex, o->town, false);
        if (!office || !IsValidGood(o->Good())) return false;
    } else if (o->kind == CMerchantOffer::kShip) {
        // The ship changes hands with the payment; one no longer held back
        // is not paid for.
        CShip* ship = OfferedShip(state, *o);
        if (!ship) return false;
        ReleaseOfferedShip(state, *ship);
        TransferShip(state, state.ships.IndexOf(ship), buyerIndex, o->price, o->price, o->town);
        ++buyer->shipCount;
        ++buyer->activeShips;
        if (seller->shipCount > 0) --seller->shipCount;
        if (seller->activeShips > 0) --seller->activeShips;
        o->kind = CMerchantOffer::kMoney;
        o->price = 0;
        o->value = 0;
        return true;
    }
    buyer->AddCash(-o->price, kAccOtherPayments);
    seller->AddCash(o->price, kAccOtherIncome);
    if (o->kind == CMerchantOffer::kGoods) office->AddGoodsForCost(o->Good(), OfferedUnits(*o), o->price);
    else buyer->AddCash(o->value, kAccOtherReceipts);
    o->kind = CMerchantOffer::kMoney;
    o->price = 0;
    o->value = 0;
    return true;
}

bool WithdrawOffer(CGameState& state, int32_t key, uint8_t sellerIndex, uint8_t buyerIndex) {
    CMerchantOffer* o = state.world.offers.Find(key, sellerIndex, buyerIndex);
    if (!o) return false;
    if (o->kind == CMerchantOffer::kGoods) {
        if (!ReturnGoods(state, *o)) return false;
    } else if (o->kind == CMerchantOffer::kShip) {
        if (CShip* ship = OfferedShip(state, *o)) ReleaseOfferedShip(state, *ship);
    } else if (o->kind == CMerchantOffer::kMoney) {
        if (CMerchant* seller = state.world.GetMerchant(sellerIndex)) seller->cash += o->value;
    }
    CMerchantOffer gone;
    state.world.offers.Remove(key, sellerIndex, buyerIndex, gone);
    return true;
}

bool OnSpielerangebot(CGameState& state, uint16_t, CEvent& ev) {
    const uint32_t a = ev.U32At(16), b = ev.U32At(20);
    const int32_t key = ev.I32At(8);
    if (a > 0xFF || b > 0xFF) return false;
    uint16_t fromLetter = 0xFFFF, toLetter = 0xFFFF;
    const bool hasFrom = FindOfferLetter(state, static_cast<uint8_t>(a), BRIEFSINN_SPIELERANGEBOTVON, ev, fromLetter);
    const bool hasTo = FindOfferLetter(state, static_cast<uint8_t>(b), BRIEFSINN_SPIELERANGEBOTAN, ev, toLetter);
    const bool listed = state.world.offers.HasOffer(key, static_cast<uint8_t>(a), static_cast<uint8_t>(b));
    if (hasFrom && hasTo && listed) {
        ev.dueTick += kOfferWatchTicks;
        return true;
    }
    if (hasFrom) state.letters.DeleteLetter(static_cast<int>(a), fromLetter);
    if (hasTo) state.letters.DeleteLetter(static_cast<int>(b), toLetter);
    // Goods that find no place yet stay in the offer; the watcher tries
    // again later rather than leave them held back for good.
    if (listed && !WithdrawOffer(state, key, static_cast<uint8_t>(a), static_cast<uint8_t>(b))) {
        ev.dueTick += kOfferWatchTicks;
        return true;
    }
    return false;
}

bool OnHotseatspieler(CGameState& state, uint16_t, CEvent& ev) {
    const uint16_t merchant = ev.U16At(12);
    const CMerchant* m = state.world.GetMerchant(merchant);
    if (!m || m->IsComputer()) return false;
    const uint32_t last = ev.U32At(8);
    // The jitter needs no agreement between machines: this mode runs on one.
    auto jitter = [&] { return static_cast<uint32_t>(state.rand.Next()) & 15u; };
    if (last + kTicksPerDay >= ev.dueTick) {
        ev.dueTick = last + kTicksPerDay + jitter();
        return true;
    }
    GameView().InterruptForEvent(merchant, -1, 0, m->homeTown, 2, 0);
    ev.SetU32At(8, ev.dueTick);
    ev.dueTick += kTicksPerDay;
    if ((ev.dueTick & 0xFFu) < 240u) ev.dueTick += jitter();
    return true;
}

void RegisterOfferEvents(CEventHandlerTable& table) {
    table.SetHandler(EREIGNIS_SPIELERANGEBOT, OnSpielerangebot);
    table.SetHandler(EREIGNIS_HOTSEATSPIELER, OnHotseatspieler);
}

} // namespace velmora
