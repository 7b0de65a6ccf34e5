#pragma once
// What the cathedral's window reckons before it queues a gift: the food a
// merchant has at hand in the town, what a gift of food is worth and weighs,
// how the church thanks him for money towards its enlargement, and the
// command a gift of food becomes. Plain reads of the game, so the window and
// its tests share them.

#include "rules/ChurchCommands.h"

#include <array>
#include <cstdint>

namespace velmora {

class CGameState;

namespace church {

// The window's five food rows: grain, meat, fish, beer, wine.
inline constexpr int kFoodRows = 5;
inline constexpr std::array<int, kFoodRows> kRowGoods = {0, 1, 2, 3, 7};
// The most a food row may ask: one amount of the gift command is 16 bits.
inline constexpr int32_t kMostFoodUnits = 0xFFFF;
// Money boxes: the redecoration's bound and its step.
inline constexpr int32_t kMostGold = 999999;
inline constexpr int32_t kGoldStep = 500;
// The food thanks change their words at these weights.
inline constexpr int kGenerousWeight = 10;
inline constexpr int kLavishWeight = 50;

using FoodRows = std::array<int32_t, kFoodRows>;

// Whole units (loads or barrels) of each row's good the merchant holds in
// his office in the town and in his ships lying there that sail no route
// of their own; the row's stock is summed before it is cut to whole units.
FoodRows FoodAtHand(const CGameState& state, uint16_t merchant, uint8_t town);

// The town's sale price for the rows' units, summed (0 for no town).
int64_t FoodGiftValue(const CGameState& state, uint8_t town, const FoodRows& units);

// The weight a gift of food counts with: its value over the root of the
// town's food figure times its people, plus 8. A figure below 0 weighs as
// 0, so the root is always taken of a number not below 0.
int32_t FoodGiftWeight(int64_t value, int32_t figure, int32_t population);

// The thanks' words for a weight: 0 plain, 1 generous, 2 lavish.
int FoodThanksBand(int32_t weight);

// The thanks for money towards the enlargement, 0..3: 3 once the gift
// reaches what a whole stage of this kind costs at the project's stage and
// the game's cost factor.
int ExtensionThanksLevel(int32_t amount, uint8_t stage, int costFactor);

// The gift command: the weight held to a byte, each row held to what a
// 16-bit amount carries, in the order the command lists its goods.
cmd::DonateGoods MakeFoodGift(uint8_t merchant, uint8_t town, int32_t weight, const FoodRows& units);

} // namespace church
} // namespace velmora
