// A computer merchant's fresh start, a debt collected from a debtor's cash,
// office and ships, and goods taken from a merchant's ships in a town.

#include "rules/MerchantDecide.h"

#include <algorithm>
#include <vector>

#include "common/Goods.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Letter.h"
#include "world/Merchant.h"
#include "world/World.h"

namespace velmora {

namespace {

// Loan events: lender at 16, debtor at 17, town at 20.
constexpr int kLoanLender = 16;
constexpr int kLoanDebtor = 17;
constexpr int kLoanTown = 20;
constexpr uint8_t kNobody = 255;

constexpr int32_t kFreshTarget = 800000;
constexpr float kFreshFactor = 2.0f;
constexpr uint8_t kFreshLetterKeep = 5;

constexpr uint8_t kSeizureLetter = 19;
// What was seized: cash, office goods, a ship's cargo.
enum SeizedFrom : uint8_t { kFromCash = 0, kFromOffice = 1, kFromShip = 2 };
constexpr int kSeizureInterrupt = 21;
// A ship's seizure stops short of this sum.
constexpr int64_t kShipSeizureLimit = 65000;

void PostSeizure(CGameState& state, uint16_t debtor, uint32_t town, SeizedFrom from, uint16_t ship, int64_t amount,
                 bool settled) {
    CLetter l;
    l.type = kSeizureLetter;
    l.key = static_cast<uint8_t>(town);
    l.SetU16At(8, ship);
    l.SetU8At(10, from);
    l.SetU8At(11, settled ? 1 : 0);
    l.SetU32At(12, static_cast<uint32_t>(std::clamp<int64_t>(amount, 0, UINT32_MAX)));
    state.letters.PostLetter(debtor, l);
}

// A surplus of the last sale goes back to his cash.
void ReturnSurplus(CMerchant& m, int32_t& owed, int64_t& collected) {
    if (owed >= 0) return;
    m.cash -= owed;
    collected += owed;
    owed = 0;
}

} // namespace

void ResetComputerMerchant(CGameState& state, uint16_t merchant) {
    CWorld& world = state.world;
    CMerchant* mp = world.GetMerchant(merchant);
    if (!mp || mp->IsHuman()) return;
    CMerchant& m = *mp;
    for (uint16_t i : state.events.PendingIndices()) {
        CEvent& ev = *state.events.GetEvent(i);
        if (ev.type != EREIGNIS_KREDITE) continue;
        if (ev.U8At(kLoanLender) == merchant) ev.SetU8At(kLoanLender, kNobody);
        if (ev.U8At(kLoanDebtor) == merchant) {
            ev.SetU8At(kLoanDebtor, kNobody);
            ev.SetU8At(kLoanTown, kNobody);
        }
    }
    state.statistics.RemoveMerchant(world, merchant);
    state.statistics.GetMerchantHistory(world, merchant);

    const uint8_t t = static_cast<uint8_t>(world.tick);
    m.targetCapacity = kFreshTarget;
    m.voyageLoadSum = 0.0f;
    m.voyageCount = 0;
    m.banMask = 0;
    m.boldness = t;
    m.decisionDelay = static_cast<uint8_t>(t * 7);
    for (auto* limits : {&m.priceLimits, &m.priceLimitsSecond})
        for (auto& pair : *limits) pair = {0, 0};
    m.ClearStatistics();
    m.repFactor = kFreshFactor;
    m.discovery = CDiscoveryRecord{};
    m.cash = kMerchantStartCash;

    m.InitPerson(world.tick, world.tick & 3, merchant, false, true);
    m.letterNotify = 0;
    m.letterKeep.fill(kFreshLetterKeep);
    for (uint16_t letter : state.letters.ListOf(merchant)) state.letters.DeleteLetter(merchant, letter);

    const uint16_t males = state.names.MaleCount();
    const uint16_t families = state.names.FamilyCount();
    if (males > 0) m.firstNameIndex = static_cast<uint8_t>(world.dayOfYear % males);
    if (families > 0) {
        uint32_t family = (uint32_t(state.ships.nameIndex) + world.dayOfYear) % families;
        // A family name no other merchant bears, when there is one.
        for (uint32_t tries = 0; tries < families; ++tries) {
            bool used = false;
            for (uint16_t o = 0; o < world.GetMerchantCount() && !used; ++o)
                used = o != merchant && world.GetMerchant(o)->familyNameIndex == family;
            if (!used) break;
            family = (family + 1) % families;
        }
        m.familyNameIndex = static_cast<uint8_t>(family);
    }
    if (CTown* home = world.GetTown(m.homeTown); home && home->mayor == merchant) home->mayor = kNobody;
}

void SeizeForDebt(CGameState& state, uint16_t debtor, int32_t& owed, uint32_t town) {
    CWorld& world = state.world;
    CMerchant* mp = world.GetMerchant(debtor);
    if (!mp || owed <= 0) return;
    CMerchant& m = *mp;
    int64_t collected = 0;
    bool paidCash = false;

    if (m.cash > 0) {
        if (m.cash >= owed) {
            m.cash -= owed;
            PostSeizure(state, debtor, town, kFromCash, 0, owed, true);
            owed = 0;
            return;
        }
        collected = static_cast<uint16_t>(m.cash);
        owed -= m.cash;
        m.cash = 0;
        paidCash = true;
    }

    if (CKontor* k = world.FindKontor(debtor, static_cast<uint16_t>(town), false); k && world.GetTown(town)) {
        CTown& t = *world.GetTown(town);
        bool sold = false;
        for (int g = kGoodsCount - 1; g >= 0 && owed > 0; --g) {
            if (k->stock[g] <= 0) continue;
            const int32_t revenue = state.prices.GetSaleRevenue(world, g, static_cast<int>(town), k->stock[g]);
            t.stock[g] += k->stock[g];
            k->stock[g] = 0;
            collected += revenue;
            owed -= revenue;
            sold = true;
        }
        if (sold) {
            ReturnSurplus(m, owed, collected);
            if (m.IsHuman()) {
                PostSeizure(state, debtor, town, kFromOffice, 0, collected, owed == 0);
                GameView().InterruptForEvent(debtor, 0, 0, static_cast<int>(town), kSeizureInterrupt, 0xFFFF);
            }
            return;
        }
    }

    uint16_t i = m.firstShip;
    for (int guard = 0; guard < state.ships.ShipCount() && i != 0xFFFF; ++guard) {
        CShip* s = state.ships.GetShip(i);
        if (!s) break;
        i = s->nextOfOwner;
        if (s->town != town || s->state >= kFirstShipStateOutOfTown) continue;
        bool sold = false;
        for (int g = kGoodsCount - 1; g >= 0 && owed > 0; --g) {
            if (s->cargo[g] <= 0) continue;
            const int32_t revenue = state.prices.GetSaleRevenue(world, g, static_cast<int>(town), s->cargo[g]);
            if (collected + revenue >= kShipSeizureLimit) continue;
            if (CTown* t = world.GetTown(town)) t->stock[g] += s->cargo[g];
            s->cargo[g] = 0;
            collected += revenue;
            owed -= revenue;
            sold = true;
        }
        if (!sold) continue;
        ReturnSurplus(m, owed, collected);
        PostSeizure(state, debtor, town, kFromShip, s->nameIndex, collected, owed == 0);
        s->RecountCargo();
        s->changeFlags |= kShipChangedCargo;
        return;
    }
    if (paidCash && m.IsHuman()) {
        PostSeizure(state, debtor, town, kFromCash, 0, collected, false);
        GameView().InterruptForEvent(debtor, 0, 0, static_cast<int>(town), kSeizureInterrupt, 0xFFFF);
    }
}

void TakeGoodsFromShips(CGameState& state, uint16_t merchant, int good, uint32_t town, int32_t& amount) {
    const CMerchant* m = state.world.GetMerchant(merchant);
    if (!m || good < 0 || good >= kGoodsCount) return;
    uint16_t i = m->firstShip;
    for (int guard = 0; guard < state.ships.ShipCount() && i != 0xFFFF && amount > 0; ++guard) {
        CShip* s = state.ships.GetShip(i);
        if (!s) break;
        i = s->nextOfOwner;
        if (s->town != town || s->state >= kShipToYard || s->state == kShipLeaving || s->cargo[good] <= 0) continue;
        const int32_t take = std::min(s->cargo[good], amount);
        s->cargo[good] -= take;
        amount -= take;
        s->RecountCargo();
        s->changeFlags |= kShipChangedCargo;
    }
}

} // namespace velmora
