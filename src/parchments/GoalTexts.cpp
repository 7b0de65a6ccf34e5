/*
 * Turns goal and target codes into Spanish phrases by table lookup, with range checks so that an
 * unknown code gives an empty string.
 */
#include "parchments/GoalTexts.h"

#include "world/GameSettings.h"

#include <cstddef>

namespace velmora {

namespace {

template <size_t N>
std::string Pick(const std::string_view (&texts)[N], int i) {
    return i >= 0 && static_cast<size_t>(i) < N ? std::string(texts[i]) : std::string();
}

} // namespace

std::string GoalTargetText(int code) {
    if (code >= 0 && code <= 14) return std::string(kYears[code]);
    // Code 15 falls between the two ranges: it becomes index -1, which Pick answers with an empty
    // string.
    return Pick(kPopulations, code - kPopulationTargets);
}

std::string GoalDescription(int goal, int code) {
    if (goal < 0 || goal >= kGoals) return {};
    std::string tail;
    // Goal 5 with code 10 gives "Riqueza al cabo de 15 años". Code 14 has its own wording below,
    // because its table entry is not a span of years.
    if (code >= 0 && code <= 13) tail = std::string("al cabo de ") + std::string(kYears[code]);
    else if (code == 14) tail = std::string("sin límite de tiempo"_cp);
    else if (code >= kPopulationTargets && code < kPopulationTargets + 3) tail = Pick(kPopulations, code - kPopulationTargets);
    else return {};
    std::string text = std::string(kGoalNames[goal]) + " ";
    if (goal == CGameSettings::kPopulationGoal || goal == kCapacityGoal) text += "de ";
    return text + tail;
}

} // namespace velmora
