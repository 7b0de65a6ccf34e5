// The besieging army's own arithmetic: whether it still fights, and the
// pitch the town's defence would pour on it.

#include "battles/Fuerst.h"

#include <algorithm>

namespace velmora {

namespace {
// Pitch in 1/256 units: each swordsman at the wall that a shooter faces, and
// the loophole over the ram.
constexpr uint32_t kPitchPerSwordsman = 40;
constexpr uint32_t kPitchOnTheRam = 400;
} // namespace

bool CFuerst::IsActive() const {
    if (withdrawalCountdown != 0) return withdrawalCountdown > withdrawalLength;
    return Attackers(army::kSwordsmen) > 0;
}

uint32_t CFuerst::GetAssaultValue() const {
    if (breachOpen || approachCountdown != 0) return 0;
    const uint32_t shooters = Defenders(1) + Defenders(2) + Defenders(3);
    return kPitchPerSwordsman * std::min(Attackers(army::kSwordsmen), shooters);
}

uint32_t CFuerst::GetGateValue() const {
    if (ramStrength == 0 || breachOpen || approachCountdown != 0) return 0;
    return breachKind == army::kLoophole || breachKind == army::kLoopholeTurned ? kPitchOnTheRam : 0;
}

} // namespace velmora
