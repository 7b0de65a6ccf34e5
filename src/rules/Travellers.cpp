/*
 * Runs two kinds of timed event whose handlers either move dueTick on and return true to run
 * again, or return false when done. A traveller's event polls his ship, waiting while it is at
 * sea, still moving in the harbour of his town, or elsewhere before the deadline; then he leaves
 * and the owner hears of it. A supply contract's event reckons once with the contractor, then
 * comes back daily to add a trade unit to the town's stock until its count runs out.
 */
#include "rules/Travellers.h"

#include "common/Goods.h"
#include "common/Saturating.h"
#include "rules/Burglary.h"
#include "rules/EventDispatch.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cstdint>

namespace velmora {

namespace {

// The traveller leaves the ship. The ship's count of travellers falls when
// the last of them aboard leaves.
bool TravellerGone(CGameState& state, uint16_t index, const CEvent& ev) {
    const uint16_t ship = ev.U16At(traveller::kShip);
    bool another = false;
    // `another` is overwritten at every visit, so the walk has to end at the first true. The
    // leaving traveller's own event may still be pending and must not count as another.
    state.events.WalkPending([&](uint16_t i, const CEvent& e) {
        another = i != index && e.type == EREIGNIS_REISENDER && e.U16At(traveller::kShip) == ship;
        return another;
    });
    if (another) return false;
    CShip& s = *state.ships.GetShip(ship);
    s.travellers = s.travellers > 1 ? static_cast<uint8_t>(s.travellers - 1) : 0;
    s.SetChangedFlags(state.ships, kShipChangedCargo);
    return false;
}

void PostTravellerLetter(CGameState& state, const CShip& s, uint16_t mood, uint16_t paid, uint8_t from) {
    if (s.owner >= state.world.GetMerchantCount()) return;
    CLetter l;
    l.type = kLetterTravellerLeft;
    l.key = s.town;
    l.SetU16At(8, mood);
    l.SetU16At(10, paid);
    l.SetU16At(12, from);
    state.letters.PostLetter(s.owner, l);
}

// His fare and mood when he leaves at `now`: whole on time, a fifth less for
// every day late, nothing from the fifth day on.
void TravellerFare(const CEvent& ev, uint32_t now, uint16_t& mood, int32_t& paid) {
    using namespace traveller;
    const uint32_t deadline = ev.U32At(kDeadline);
    const int32_t fare = ev.U16At(kFare);
    if (deadline >= now) {
        mood = kOnTime;
        paid = fare;
        return;
    }
    // The first tick past the deadline already counts as a day: a fare of 100 then pays 100 * 4 /
    // 5 = 80, and on the fourth day 20. The division rounds down.
    const uint32_t days = (now - deadline) / kTicksPerDay + 1;
    if (days < kDaysUnpaid) {
        mood = kLate;
        paid = fare * static_cast<int32_t>(kDaysUnpaid - days) / static_cast<int32_t>(kDaysUnpaid);
    } else {
        mood = kTooLate;
        paid = 0;
    }
}

void ChangeContractorEsteem(CMerchant& m, int32_t change) {
    using namespace contract;
    // The limit is tested before the change, so one step may pass it: 29999 gains 61 and becomes
    // 30060, after which further gains are refused.
    if (change > 0 && m.esteem >= kEsteemMost) return;
    if (change < 0 && m.esteem <= kEsteemLeast) return;
    m.esteem = static_cast<int16_t>(std::clamp<int32_t>(m.esteem + change, INT16_MIN, INT16_MAX));
}

// The contractor's reckoning at the deadline, once.
void SettleContract(CGameState& state, CEvent& ev) {
    using namespace contract;
    const uint8_t who = ev.U8At(kContractor);
    CMerchant* m = who < state.world.GetMerchantCount() ? state.world.GetMerchant(who) : nullptr;
    if (!m) return;
    const uint8_t town = ev.U8At(kTown), good = ev.U8At(kGood);
    const int32_t units = ev.U16At(kUnits);
    const int32_t missing = ev.U16At(kMissing);
    const bool paid = ev.U8At(kPaid) != 0;
    // A paid contractor who falls short loses 66 whatever he brought. An unpaid one gains in
    // proportion and gets no letter: 10 units with 4 missing give 6 * 61 / 10 = 36. OnLieferung
    // has already turned away a count of 0, which would divide by zero here.
    if (missing > 0) {
        if (paid) {
            const uint16_t shown = static_cast<uint16_t>(ev.U8At(kShownHigh) * 256 + ev.U8At(kShownLow));
            state.letters.PostLetter(who, CLetter::OfWords(kLetterContractBroken, town, uint16_t(units), good, shown,
                                                         MerchantNameWord(state, who)));
            ChangeContractorEsteem(*m, -kEsteemLoss);
        } else {
            // Esteem for the part delivered; a shortfall past the whole
            // contract earns nothing rather than a loss.
            ChangeContractorEsteem(*m, (units - std::min(missing, units)) * kEsteemGain / units);
        }
        ev.SetU16At(kMissing, 0);
    } else {
        ChangeContractorEsteem(*m, kEsteemGain);
        if (paid) {
            // Two 16-bit factors can exceed int32_t, so the product is formed in 64 bits and
            // saturated before it is booked.
            const int64_t price = ev.U16At(kPrice);
            const int32_t money = Saturate32(price * units);
            AddSaturated(m->cash, money);
            AddSaturated(m->accounts[kAccOtherReceipts], money);
            state.letters.PostLetter(who, CLetter::OfWords(kLetterContractKept, town, uint16_t(price), good,
                                                         uint16_t(units), MerchantNameWord(state, who)));
        }
    }
    // The event runs again for the remaining units; with no contractor named, those runs settle
    // nothing a second time.
    ev.SetU8At(kContractor, 0xFF);
}

} // namespace

bool OnReisender(CGameState& state, uint16_t index, CEvent& ev) {
    using namespace traveller;
    CShip* s = state.ships.GetShip(ev.U16At(kShip));
    if (!s) return false;
    const uint32_t now = state.world.tick;

    if (s->town >= state.world.GetTownCount()) {
        // At sea; a ship lost or taken by pirates takes him with it.
        if (s->state != kShipLost && s->state != kShipPirate && s->IsUsed()) {
            ev.dueTick += kAtSeaCheck;
            return true;
        }
        return TravellerGone(state, index, ev);
    }
    if (s->town == ev.U8At(kTo)) {
        // He leaves once the timer should have reached 64: a timer of 40 waits 24 ticks. At 64 or
        // above the wait is one tick, so that dueTick still advances.
        if (s->state == kShipLeaving || s->state == kShipEntering) {
            const int32_t rest = kEnteringTicks - int32_t{s->timer};
            ev.dueTick += rest > 0 ? static_cast<uint32_t>(rest) : 1u;
            return true;
        }
        uint16_t mood;
        int32_t paid;
        TravellerFare(ev, now, mood, paid);
        if (s->owner < state.world.GetMerchantCount()) {
            state.world.GetMerchant(s->owner)->AddCash(paid, kAccOtherIncome);
            PostTravellerLetter(state, *s, mood, uint16_t(paid), ev.U8At(kFrom));
        }
        return TravellerGone(state, index, ev);
    }
    // In another town: he waits aboard until his deadline has passed.
    if (ev.U32At(kDeadline) >= now) {
        ev.dueTick += kElsewhereCheck;
        return true;
    }
    // In a foreign town he leaves unpaid as soon as the deadline has passed, though on the first
    // late day his own town would still bring four fifths.
    PostTravellerLetter(state, *s, kTooLate, 0, ev.U8At(kFrom));
    return TravellerGone(state, index, ev);
}

bool OnLieferung(CGameState& state, uint16_t index, CEvent& ev) {
    using namespace contract;
    CTown* town = state.world.GetTown(ev.U8At(kTown));
    if (!town) return false;
    // The tavern forgets the contract at its deadline, even one with nothing
    // left to bring, so that its slot never names a record reused later.
    for (uint16_t& slot : town->supplyEvents)
        if (slot == index) slot = 0xFFFF;
    const uint16_t units = ev.U16At(kUnits);
    if (units == 0) return false;
    SettleContract(state, ev);

    const int good = ev.U8At(kGood);
    if (IsValidGood(good))
        town->stock[good] = InMarketRange(Saturate32(int64_t{town->stock[good]} + GoodTradeUnit(good)));
    ev.dueTick += kTicksPerDay;
    // The first unit arrives on the deadline run itself. A count of 3 returns true with 2 and then
    // 1 left, and false at 0.
    ev.SetU16At(kUnits, static_cast<uint16_t>(units - 1));
    return units > 1;
}

void RegisterTravellerEvents(CEventHandlerTable& table) {
    table.SetHandler(EREIGNIS_REISENDER, OnReisender);
    table.SetHandler(EREIGNIS_LIEFERUNG, OnLieferung);
}

} // namespace velmora
