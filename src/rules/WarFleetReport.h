#pragma once
// The league council's report on a war fleet's hunt: for each human merchant
// the outcome, his own prizes and losses from the fleet's result list, and
// the promise that the ships come home to their owners.

#include "world/Event.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CGameState;

// Posts the report letter (an official letter with its text) to the
// merchant. `results` runs newest first; `outcome` is read by its low two
// bits (0 not found, 1 captured, 2 fled, 3 the fleet beaten).
void PostWarFleetReport(CGameState& state, const std::vector<CWarFleetResult>& results, uint8_t merchant,
                        uint8_t pirateFirstName, uint8_t pirateFamilyName, uint8_t outcome);
// Appends the merchant's own lines: his prizes, newest first, then his
// losses (one in a sentence of its own, several as a list, oldest first).
void AppendWarFleetReport(const CGameState& state, const std::vector<CWarFleetResult>& results, uint8_t merchant,
                          std::string& text);

} // namespace velmora
