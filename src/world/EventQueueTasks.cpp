// The queue's lookups of the alderman's tasks (events of type 50).

#include "world/EventQueue.h"
#include "world/Merchant.h"
#include "world/World.h"

namespace velmora {

namespace {
constexpr size_t kKindAt = 12, kHolderAt = 13;
constexpr uint8_t kKindOver = 5;
} // namespace

// A task is open when its holder byte is no merchant's index: with 4 merchants, holder 3 is taken
// and 4 is open. A null out still counts, up to max.
uint32_t CEventQueue::ListOpenAldermanTasks(const CWorld& world, uint32_t max, uint16_t* out) const {
    uint32_t n = 0;
    for (uint16_t i : PendingIndices()) {
        const CEvent& e = Rec(i);
        if (n >= max) break;
        if (e.type != EREIGNIS_ELDERMANNAUFGABE || e.U8At(kHolderAt) < world.GetMerchantCount() ||
            e.U8At(kKindAt) >= kKindOver)
            continue;
        if (out) out[n] = i;
        ++n;
    }
    // Unused places are overwritten, so no stale index stays in out.
    for (uint32_t k = n; out && k < max; ++k) out[k] = kNoEvent;
    return n;
}

uint16_t CEventQueue::FindAldermanTask(const CWorld& world, uint32_t merchant) const {
    // The bound is tested before the index is narrowed to 16 bits, or 65536 would pass for
    // merchant 0.
    const CMerchant* m = merchant < world.GetMerchantCount() ? world.GetMerchant(static_cast<uint16_t>(merchant)) : nullptr;
    if (!m || m->aldermanCandidate == 0) return kNoEvent;
    for (uint16_t i : PendingIndices())
        if (Rec(i).type == EREIGNIS_ELDERMANNAUFGABE && Rec(i).U8At(kHolderAt) == merchant) return i;
    return kNoEvent;
}

} // namespace velmora
