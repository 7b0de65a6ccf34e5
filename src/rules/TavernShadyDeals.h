#pragma once
// What the thief asks for a burglary and which ship a pirate captain takes:
// the tavern window shows these and every machine's check of the deal holds
// the sender to them.

#include <cstdint>

namespace velmora {

class CShip;

// The thief's price rises by 500 for every 10,000 of the rival's company
// value, from 500 up to 65,000; a rival in debt costs the least.
inline constexpr int32_t kThiefLeastPrice = 500;
inline constexpr int32_t kThiefMostPrice = 65000;
inline constexpr int32_t kThiefValueStep = 10000;
int32_t ThiefPrice(int32_t rivalCompanyValue);

// A ship whose hull is at this percentage or below is no ship for pirates.
inline constexpr int kPirateWornHullPercent = 20;
bool IsFitForPirates(const CShip& ship);

} // namespace velmora
