/*
 * Works out votes and council seats afresh from the world on every call and stores nothing.
 * HumanVoterBit gates IsLeagueVoter, which gates LeagueVotesOf, so the later steps use the
 * merchant without testing him again. Council seats are counted straight from the towns' marks.
 */
#include "world/LeagueVoters.h"

#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace velmora {

uint8_t HumanVoterBit(const CWorld& world, uint32_t merchant) {
    const CMerchant* m = merchant < world.GetMerchantCount() ? world.GetMerchant(static_cast<uint16_t>(merchant)) : nullptr;
    if (!m || !m->IsHuman()) return 0;
    uint32_t before = 0;
    // With humans at 0, 2 and 5, merchant 5 finds two before him and gets 1 << 2 = 4.
    for (uint16_t i = 0; i < merchant; ++i)
        if (world.GetMerchant(i)->IsHuman()) ++before;
    return before < kVoterBits ? static_cast<uint8_t>(1u << before) : 0;
}

bool IsLeagueVoter(const CWorld& world, uint32_t merchant) {
    if (HumanVoterBit(world, merchant) == 0) return false;
    const CMerchant& m = *world.GetMerchant(static_cast<uint16_t>(merchant));
    // The town is tested first because it indexes townRank.
    return m.homeTown < kMaxTowns && m.townRank[m.homeTown] >= kLeagueVoterRank;
}

int32_t LeagueVotesOfRank(uint8_t rank) {
    if (rank < kLeagueVoterRank) return 0;
    return rank <= 5 ? 1 : rank == 6 ? 2 : 3;
}

int32_t LeagueVotesOf(const CWorld& world, uint32_t merchant) {
    if (!IsLeagueVoter(world, merchant)) return 0;
    const CMerchant& m = *world.GetMerchant(static_cast<uint16_t>(merchant));
    return LeagueVotesOfRank(m.townRank[m.homeTown]);
}

int32_t CouncilSeatsOf(const CWorld& world, uint32_t merchant) {
    int32_t seats = 0;
    for (uint32_t t = 0; t < world.GetTownCount(); ++t)
        for (uint8_t mark : world.GetTown(t)->councilMarks) seats += mark == merchant;
    return seats;
}

int32_t CouncilSeatsOfMerchants(const CWorld& world) {
    int32_t seats = 0;
    // A mark at or above the merchant count adds nothing.
    for (uint32_t t = 0; t < world.GetTownCount(); ++t)
        for (uint8_t mark : world.GetTown(t)->councilMarks) seats += mark < world.GetMerchantCount();
    return seats;
}

} // namespace velmora
