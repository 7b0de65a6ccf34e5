#include "rules/OfficeFigures.h"

#include "world/Kontor.h"
#include "world/Merchant.h"

#include <algorithm>

namespace velmora {

namespace {
constexpr double kRelocationShare = 0.1327;
constexpr int32_t kGuardFreeLoads = 50;
constexpr int32_t kLoadsPerGuard = 200;
} // namespace

int32_t RelocationCost(const CMerchant& merchant) {
    // Any debt reads as a huge unsigned share: the most there is.
    if (merchant.companyValue < 0) return kMaxRelocationCost;
    const auto share = static_cast<int64_t>(static_cast<double>(merchant.companyValue) * kRelocationShare);
    return static_cast<int32_t>(std::min<int64_t>(share, kMaxRelocationCost));
}

int32_t MaxOfficeGuards(const CKontor& office) {
    return (int32_t{office.capacity} - kGuardFreeLoads) / kLoadsPerGuard + 1;
}

} // namespace velmora
