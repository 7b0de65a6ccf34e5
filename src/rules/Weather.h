#pragma once
// The world's weather, run once a day by one event that lives for the whole
// game: the ice in front of every town in winter (frozen ports and their
// thaw), the season looks of the towns, storms and heavy weather at sea
// (placed by the host through command 120), the town that bears the world's
// mark, and the towns with a storm in front of them.
//
// The ice and the mark are drawn on every machine from a generator seeded
// with the world's own figures; storms and heavy weather are the host's
// draws and reach every machine inside the commands.

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora {

class CEvent;
class CEventHandlerTable;
class CGameState;
class CTown;

namespace weather {
// The weather event's day counter (0 at creation).
inline constexpr size_t kDayCounter = 8;
// The ice end's town.
inline constexpr size_t kThawTown = 8;

// The last winter day: the ice is cleared on it. Ice grows up to day 31
// and from day 333 on, and melts from day 32 to day 57.
inline constexpr uint16_t kLastWinterDay = 58;
inline constexpr uint16_t kFirstThawDay = 32;
inline constexpr uint16_t kFirstFrostDay = 333;

// `viewByte2`: set while the ice level is above 5 (the port is ice-bound).
inline constexpr uint8_t kIceBound = 0x80;
// `viewByte3` bits.
inline constexpr uint8_t kMarkedTown = 0x01;
inline constexpr uint8_t kStormNearTown = 0x02;
inline constexpr uint8_t kIceCountdown = 0x04;

// A frozen port: 384 chances in 25,600 on a winter day.
inline constexpr uint32_t kFreezeChance = 384;
inline constexpr uint32_t kFreezeDraws = 25600;

// An area of the sea in navigation cells: storms of either table land on a
// cell inside it.
struct StormArea {
    int16_t x0, y0, w, h;
};
inline constexpr std::array<StormArea, 15> kStormAreasA = {{
    {74, 312, 117, 38},
    {72, 352, 39, 47},
    {184, 136, 87, 47},
    {240, 184, 46, 150},
    {288, 280, 158, 40},
    {56, 80, 112, 47},
    {56, 128, 128, 182},
    {320, 320, 38, 22},
    {344, 248, 94, 30},
    {392, 136, 54, 110},
    {425, 81, 45, 55},
    {472, 81, 38, 14},
    {504, 57, 38, 22},
    {0, 0, 167, 80},
    {392, 0, 30, 54},
}};
// The second table takes the rows of the first in this order.
inline constexpr std::array<uint8_t, 15> kStormOrderB = {13, 14, 5, 6, 7, 8, 9, 10, 11, 12, 0, 1, 2, 3, 4};

// Heavy weather of the cold season: a chance of about p in 1024 a row, only
// on days outside the row's own window, in an area given in steps of three
// chart pixels from the navigation grid's corner.
struct ColdArea {
    int16_t p, firstDay, lastDay, x0, y0, w, h;
};
inline constexpr std::array<ColdArea, 6> kColdAreas = {{
    {30, 90, 330, 0, 0, 152, 36},
    {36, 90, 364, 69, 37, 78, 124},
    {11, 59, 364, 148, 134, 106, 27},
    {17, 59, 364, 38, 162, 134, 67},
    {3, 90, 330, 391, 0, 18, 32},
    {3, 90, 364, 423, 80, 39, 19},
}};

// Hazard kinds the weather places: storms (table A), bad weather (table B)
// and heavy weather of the cold season.
inline constexpr uint8_t kStormHazard = 0;
inline constexpr uint8_t kBadWeatherHazard = 1;
inline constexpr uint8_t kColdHazard = 2;
// A storm needs room for this many commands in the outgoing block.
inline constexpr uint32_t kStormRoom = 5;
// No hazard lands nearer than this (squared, chart pixels) to another.
inline constexpr int64_t kHazardSpacing2 = 5000;
// A town has a storm in front of it within this many pixels in x and y.
inline constexpr int32_t kStormNearTownRange = 150;

// The chart position of a storm cell (x, y): (x × 3.536 rounded) + 68.
inline constexpr int32_t StormCellToChart(int32_t cell) { return (cell * 3536 + 500) / 1000 + 68; }
} // namespace weather

// The town's coldness (x − 2y + 3600) / 50 from its chart position. The
// division is unsigned: a town far enough south-west wraps to a huge value.
uint32_t TownColdness(const CGameState& state, const CTown& town);
// Which storm table day `d` of the year draws from: the first when the low
// byte of the single-precision d × (1/9) has any of the bits 0xF0.
bool StormDayUsesTableA(uint32_t day);

// The daily steps, in the order the weather event runs them.
void RunWinterIce(CGameState& state, uint32_t day);
void RunSeasonMarks(CGameState& state);
void MoveWorldMark(CGameState& state, uint32_t day);
void RunStormStep(CGameState& state, uint32_t day);
void RunColdSeasonStep(CGameState& state, uint32_t day);
void MarkStormsNearTowns(CGameState& state);

// The weather of the day; the record is always kept, due a day later.
bool OnWetterkontrolle(CGameState& state, uint16_t index, CEvent& ev);
// A frozen port thaws; the record is always freed.
bool OnEisfeldende(CGameState& state, uint16_t index, CEvent& ev);

void RegisterWeatherEvents(CEventHandlerTable& table);

} // namespace velmora
