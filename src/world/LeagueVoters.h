#pragma once
// Who votes in the league's votes and in a town council, and with what
// weight. The vote records keep one bit per human merchant in a byte, so
// only the first eight human merchants can hold a vote there.

#include <cstdint>

namespace velmora {

class CWorld;

// The vote bytes hold this many human voters.
inline constexpr uint32_t kVoterBits = 8;
// A human votes in the league from this rank in his home town.
inline constexpr uint8_t kLeagueVoterRank = 4;

// The merchant's bit in a vote mask: 1 << (the number of human merchants
// with a lower index); 0 for a computer merchant, a merchant out of range
// or a human past the eighth.
uint8_t HumanVoterBit(const CWorld& world, uint32_t merchant);
// A human merchant of rank 4 or more in his home town who holds a vote bit.
bool IsLeagueVoter(const CWorld& world, uint32_t merchant);
// A league voter's own votes: 1 at rank 4 or 5, 2 at rank 6, 3 at rank 7.
int32_t LeagueVotesOfRank(uint8_t rank);
int32_t LeagueVotesOf(const CWorld& world, uint32_t merchant);
// The council marks of all towns held by the merchant, and held by any
// merchant at all.
int32_t CouncilSeatsOf(const CWorld& world, uint32_t merchant);
int32_t CouncilSeatsOfMerchants(const CWorld& world);

} // namespace velmora
