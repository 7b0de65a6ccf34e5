#include "rules/SiegeTax.h"

#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

constexpr uint8_t kSiegeEndLetter = 56;
constexpr uint8_t kSiegeTaxLetter = 55;
// A base sent above this is replaced by the town's own.
constexpr uint32_t kLargestSentBase = 65000;
constexpr int64_t kTownBaseFloor = 50;
constexpr int64_t kTownBaseStep = 1000;
constexpr int32_t kLargestSiegeTax = 65500;
// A human owner pays the town's money lender within 20 days.
constexpr uint32_t kSiegeTaxTerm = 20 * kTicksPerDay;
// The loan record's parties and town.
constexpr size_t kDebtAmountAt = 8;
constexpr size_t kDebtDateAt = 12;
constexpr size_t kDebtCreditorAt = 16;
constexpr size_t kDebtDebtorAt = 17;
constexpr size_t kDebtTownAt = 20;
constexpr uint8_t kTownAsCreditor = 255;

} // namespace

int32_t SiegeTaxOf(int64_t companyValue, int64_t base) {
    // A company worth less than nothing pays as one worth nothing (and the
    // share's divisor stays above 0).
    const int64_t v = std::max<int64_t>(companyValue, 0);
    const int64_t share = 70 * v / (v + 100000) + v % 21 + 10;
    const int64_t tax = (share * base + 5000) / 10000 * 100;
    return static_cast<int32_t>(std::min<int64_t>(tax, kLargestSiegeTax));
}

void LevySiegeTax(CGameState& state, uint8_t townIndex, int32_t base, const std::array<uint16_t, 4>& siegeEnd) {
    CWorld& world = state.world;
    CTown* town = world.GetTown(townIndex);
    if (!town) return;
    if (siegeEnd[0] != 0) {
        CLetter l;
        l.type = kSiegeEndLetter;
        l.key = townIndex;
        for (size_t k = 0; k < 4; ++k) l.SetU16At(8 + 2 * k, siegeEnd[k]);
        state.letters.PostLetter(kToGlobalList, l);
    }
    int64_t a = base;
    if (static_cast<uint32_t>(base) > kLargestSentBase)
        a = ((town->citizens[3] & 15) + kTownBaseFloor) * kTownBaseStep;

    // The offices first: a levy schedules events, which must not disturb
    // the walk.
    std::vector<uint16_t> owners;
    world.Kontors().ForEachInChain(town->firstKontor, &CKontor::nextInTown,
                                   [&](uint16_t, const CKontor& k) { owners.push_back(k.owner); });
    const uint32_t now = world.tick;
    for (uint16_t owner : owners) {
        CMerchant* m = world.GetMerchant(owner);
        if (!m) continue;
        const int32_t tax = SiegeTaxOf(m->companyValue, a);
        if (m->IsComputer()) {
            m->cash -= tax;
            m->accounts[kAccOtherPayments] += tax;
            continue;
        }
        CLetter l;
        l.type = kSiegeTaxLetter;
        l.key = townIndex;
        l.SetU32At(8, static_cast<uint32_t>(tax));
        state.letters.PostLetter(owner, l);
        if (CEvent* ev = state.events.Schedule(now + kSiegeTaxTerm)) {
            ev->type = EREIGNIS_KREDITE;
            ev->params.fill(0);
            ev->SetU32At(kDebtAmountAt, static_cast<uint32_t>(tax));
            ev->SetU32At(kDebtDateAt, now & ~0xFFu);
            ev->SetU8At(kDebtCreditorAt, kTownAsCreditor);
            ev->SetU8At(kDebtDebtorAt, static_cast<uint8_t>(owner));
            ev->SetU8At(kDebtTownAt, townIndex);
        }
    }
}

} // namespace velmora
