#include "rules/Founding.h"

#include "world/Letter.h"
#include "world/LetterPool.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/World.h"

namespace velmora {

namespace {
constexpr uint8_t kNewOfficeLetter = 13;
constexpr uint8_t kResidenceLetter = 14;
constexpr uint16_t kNoOldHome = 0xFFFF;

uint8_t HomeRank(const CMerchant& m) { return m.homeTown < kMaxTowns ? m.townRank[m.homeTown] : 0; }

// Offices along a chain, from `first` by `next`; bounded by the pool.
template <typename Next>
uint16_t CountOffices(const CWorld& world, uint16_t first, Next next) {
    uint16_t n = 0;
    for (uint16_t k = first; k < world.GetKontorCapacity() && n < world.GetKontorCapacity();
         k = next(*world.GetKontor(k)))
        ++n;
    return n;
}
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
    letter.SetU16At(12, static_cast<uint16_t>(m->GetRankValue() * 8 + (HomeRank(*m) & 7)));
    letter.SetU16At(14, 1);
    state.letters.PostLetter(kToGlobalList, letter);
    return n;
}

CKontor* FoundKontor(CGameState& state, uint16_t merchant, uint16_t town) {
    CWorld& world = state.world;
    if (CKontor* existing = world.FindKontor(merchant, town, false)) return existing;
    CKontor* office = world.FindKontor(merchant, town, true);
    if (!office) return nullptr;
    const uint16_t k = world.GetKontorIndex(office);
    GameView().KontorFounded(k);

    // Home offices made while a game is set up come before any announcement;
    // a human's office is announced only once the game runs.
    const CMerchant& m = *world.GetMerchant(merchant);
    const bool announce = k >= world.GetMerchantCount() && (m.IsComputer() || world.setupPhase == 0);
    if (!announce) return office;
    CLetter letter;
    letter.type = kNewOfficeLetter;
    letter.key = static_cast<uint8_t>(town);
    letter.SetU16At(8, merchant);
    letter.SetU16At(10, CountOffices(world, m.firstKontor, [](const CKontor& o) { return o.nextOfOwner; }));
    letter.SetU16At(12, CountOffices(world, world.GetTown(town)->firstKontor,
                                     [](const CKontor& o) { return o.nextInTown; }));
    letter.SetU16At(14, static_cast<uint16_t>(HomeRank(m) * 16 + (m.GetRankValue() & 15)));
    state.letters.PostLetter(kToGlobalList, letter);
    return office;
}

} // namespace velmora
