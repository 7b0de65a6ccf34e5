#pragma once
// Figures of a merchant's office and person that the office window shows
// and the commands it sends are checked against, computed once from the
// records so that a window and every machine's handler agree.

#include <cstdint>

namespace velmora {

class CKontor;
class CMerchant;

// Moving home never costs more, however the company stands.
inline constexpr int32_t kMaxRelocationCost = 1'000'000;

// A move of home costs 13.27 % of the company's value, truncated, and a
// company worth less than nothing pays the most.
int32_t RelocationCost(const CMerchant& merchant);

// Guards the office's own storage can hold: one, and one more for every
// 200 loads above the first 50. Signed: a small or unfinished store gives
// one guard, never a wrapped count.
int32_t MaxOfficeGuards(const CKontor& office);

} // namespace velmora
