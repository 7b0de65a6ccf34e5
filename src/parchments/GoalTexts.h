#pragma once
// The texts of the game's goals and their targets, as the new-game screens
// offer them and the end of a game tells them (CP1252).

#include "common/Cp1252.h"

#include <string>
#include <string_view>

namespace velmora {

inline constexpr int kGoals = 8;
inline constexpr int kCapacityGoal = 7;
// The settings' code of the first population target.
inline constexpr int kPopulationTargets = 16;

inline constexpr std::string_view kGoalNames[kGoals] = {
    "Ninguno", "Consejero", "Alcalde", "Gobernador", "Máxima puntuación"_cp, "Riqueza", "Población total"_cp,
    "Capacidad"};
inline constexpr std::string_view kYears[15] = {"1 año"_cp,  "2 años"_cp,  "3 años"_cp,  "4 años"_cp,  "5 años"_cp,
                                                "6 años"_cp, "7 años"_cp,  "8 años"_cp,  "9 años"_cp,  "10 años"_cp,
                                                "15 años"_cp, "20 años"_cp, "30 años"_cp, "50 años"_cp,
                                                "sin límite de años"_cp};
inline constexpr std::string_view kPopulations[3] = {"70.000 habitantes", "100.000 habitantes", "200.000 habitantes"};
inline constexpr std::string_view kTonnages[5] = {"200 toneladas", "300 toneladas", "500 toneladas", "1.000 toneladas",
                                                  "2.000 toneladas"};
// The text of a goal target code of the settings record: 0..14 the years,
// 16..18 the populations, any other code empty.
std::string GoalTargetText(int code);
// "Riqueza al cabo de 15 años", "Población total de 70.000 habitantes"...:
// empty for a code that means nothing.
std::string GoalDescription(int goal, int code);

} // namespace velmora
