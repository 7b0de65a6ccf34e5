#pragma once
// Weddings: a matchmaker writes now and then to an unmarried human merchant
// of some standing; his answer brings a candidate's letter, and accepting a
// candidate fixes the wedding, which brings a dowry of ships and goods and
// ends in the wedding feast in his home town.

#include <cstddef>
#include <cstdint>

namespace velmora {

class CEvent;
class CEventHandlerTable;
class CGameState;
class CWorld;

// Fields of the matchmaker's record.
namespace matchmaker {
inline constexpr size_t kSeedA = 8;
inline constexpr size_t kSeedB = 10;
inline constexpr size_t kSeedC = 12;
inline constexpr size_t kCounter = 14;
} // namespace matchmaker

// Fields of a candidate's letter event.
namespace candidate {
inline constexpr size_t kSeed = 12;
inline constexpr size_t kFirstNameSeed = 14;
inline constexpr size_t kFamilySeed = 16;
inline constexpr size_t kTownSeed = 18;
inline constexpr size_t kMerchant = 19;
inline constexpr size_t kKey = 20;
inline constexpr size_t kPassedA = 21;
inline constexpr size_t kPassedB = 22;
} // namespace candidate

// Fields of a wedding event.
namespace wedding {
inline constexpr size_t kAgeDays = 12;
inline constexpr size_t kDowryGoods = 14;
inline constexpr size_t kTraitA = 15;
inline constexpr size_t kFirstName = 16;
inline constexpr size_t kFamilyName = 17;
inline constexpr size_t kTown = 18;
inline constexpr size_t kStanding = 19;
inline constexpr size_t kTraitB = 20;
inline constexpr size_t kMerchant = 21;
} // namespace wedding

// A figure 0..60 that the towns' markets make of the day, against which a
// merchant's suitability is weighed: the low four bits of town 0's salt,
// town 3's poor, town 7's demand for beer and town 9's satisfaction of the
// poor. A town not in play gives 0.
int32_t MatchmakerNoise(const CWorld& world);

// The matchmaker (kept); the candidate's letter (freed); the wedding, which
// runs the wedding feast at once and is then freed (false also when it ends
// without effect).
bool OnWerber(CGameState& state, uint16_t index, CEvent& ev);
bool OnNeuebraut(CGameState& state, uint16_t index, CEvent& ev);
bool OnSpielerheirat(CGameState& state, uint16_t index, CEvent& ev);

void RegisterWeddingEvents(CEventHandlerTable& table);

} // namespace velmora
