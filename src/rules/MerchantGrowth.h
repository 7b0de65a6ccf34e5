#pragma once
// The computer merchants grow with the world: the richest of them opens a
// new trading office in the most promising town, the one with the smallest
// fleet orders a ship while the world has few for its people, and they build
// the production businesses the markets lack most. The business building
// (`BuildBusinessesAI`, MerchantDay.h) and the rhythm that spaces it
// (`NewBusinessStep`) are run by the dispatcher for the new-business event.

#include <array>
#include <cstdint>

namespace velmora {

class CEvent;
class CEventHandlerTable;
class CGameState;

namespace growth {
// The cash a computer merchant needs before he grows.
inline constexpr int32_t kGrowthCash = 40000;
inline constexpr int kMostOffices = 6;
// Retries when nothing could be done (21 days), or when nothing was to be
// had (36 days).
inline constexpr uint32_t kRetryShort = 5376;
inline constexpr uint32_t kRetryLong = 9216;
// The world has ships enough when 400 people stand for every ship.
inline constexpr int64_t kPeoplePerShip = 400;
// The first merchant who takes part in the game's ranking: the players and
// the computer merchants made at its start.
inline constexpr uint16_t kFirstPlayerMerchant = 20;
// The fishermen's house, which makes oil in a town with fishing grounds.
inline constexpr uint8_t kFishermensHouse = 5;
inline constexpr int32_t kOilFishingYield = 900;
inline constexpr int kOilGood = 10;
inline constexpr uint8_t kNoGood = 255;

// The main input good of each business type (255 none).
inline constexpr std::array<uint8_t, 21> kMainInput = {255, 255, 255, 12, 12, 4, 0, 16, 255, 255, 4,
                                                       255, 14, 11, 255, 255, 255, 11, 11, 11, 255};
// The business type that makes each good 0..19 (255: oil, judged apart).
inline constexpr std::array<uint8_t, 20> kMakerOfGood = {9, 10, 5, 6, 13, 8, 0, 16, 12, 4,
                                                         255, 11, 7, 10, 15, 19, 14, 20, 17, 18};
// The good a town workshop of each type adds to the market.
inline constexpr std::array<uint8_t, 21> kWorkshopGood = {6, 6, 6, 20, 9, 2, 3, 12, 5, 0, 1,
                                                          11, 8, 4, 16, 14, 7, 18, 19, 15, 17};
} // namespace growth

// The new-office and new-ship events; the queue keeps both records, each
// handler sets its next due tick.
bool OnNeuesKontor(CGameState& state, uint16_t index, CEvent& ev);
bool OnNeuesSchiff(CGameState& state, uint16_t index, CEvent& ev);

// The rhythm of the new-business event (`ev`, at the head of the queue):
// the interval between runs follows the world's population and how fast the
// largest human workforce grows.
void NewBusinessRhythm(CGameState& state, CEvent& ev);

void RegisterMerchantGrowthEvents(CEventHandlerTable& table);

} // namespace velmora
