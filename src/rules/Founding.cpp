#include "rules/Founding.h"

#include "rules/Letter.h"
#include "rules/LetterPool.h"
#include "sim/GameState.h"
#include "world/World.h"

namespace velmora {

namespace {
constexpr uint8_t kResidenceLetter = 14;
constexpr uint16_t kNoOldHome = 0xFFFF;
} // namespace

uint16_t AddMerchant(CGameState& state, uint8_t homeTown, uint16_t kind, uint8_t traitA, uint8_t traitB) {
    const uint16_t n = state.world.AddMerchant(homeTown, kind, traitA, traitB);
    const CMerchant* m = state.world.GetMerchant(n);
    if (!m || kind != 0) return n;
    // No old home: the chronicle reads it as a family founding its company
    // in the town.
    CLetter letter;
    letter.type = kResidenceLetter;
    letter.key = homeTown;
    letter.SetU16At(8, n);
    letter.SetU16At(10, kNoOldHome);
    const uint8_t rank = homeTown < kMaxTowns ? m->townRank[homeTown] : 0;
    letter.SetU16At(12, static_cast<uint16_t>(m->GetRankValue() * 8 + (rank & 7)));
    letter.SetU16At(14, 1);
    state.letters.PostLetter(kToGlobalList, letter);
    return n;
}

} // namespace velmora
