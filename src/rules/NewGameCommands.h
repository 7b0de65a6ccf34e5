#pragma once
// The world of a new game, built by commands: the host turns the map setup
// into a fixed series of them, and every machine builds the same world from
// the same numbers. The handlers draw no random numbers of their own.

#include "sim/CommandFields.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CGameState;

// The four random words of a merchant-making command: the halves of its
// two seed words, low half first.
using MerchantDraws = std::array<uint32_t, 4>;
MerchantDraws DrawsOf(uint32_t seedA, uint32_t seedB);

// The running values from which the town merchants take their traits and
// their ships' towns; each merchant moves them on for the next.
struct MerchantSeeds {
    uint32_t p = 0;
    uint32_t q = 0;
};

// A town's own computer merchant: his person and names (a family name not
// marked in `familyUsed`, which he then marks), his home office with
// `cash`, four ships of which the first `largeShips` are large where the
// harbour takes them, his event and his first day. Gives his index, or
// 0xFFFF when the world can hold no more merchants.
uint16_t CreateTownMerchant(CGameState& state, uint8_t town, MerchantSeeds& seeds, const MerchantDraws& r,
                            uint16_t largeShips, int32_t cash, std::vector<uint8_t>& familyUsed);

// The length byte of the sea route between the approach points of two
// town-table entries.
uint8_t SeaDistanceBetweenEntries(const CGameState& state, uint8_t entryA, uint8_t entryB);
// Loads the sea chart when it is not loaded, lays the routes between the
// towns in play (always with `relay`, else only when towns came into play)
// and fills the world's distance matrix from them.
void RebuildSeaDistances(CGameState& state, bool relay);

// The land route open from the start: the towns of table entries 12 and 14
// each get a barn and their land route.
void OpenInitialLandRoute(CGameState& state);

namespace cmd {

// A new game: its start tick (before year 50 only its low byte counts), the
// ships' start index and seed, the seed of the first events (drawn with a
// second half nothing reads, which the record keeps) and the price level.
struct NewGameStart {
    static constexpr GameCommandId kId = kNewGameStart;
    uint32_t startTick = 0;
    uint16_t shipStart = 0;
    uint16_t shipSeed = 0;
    uint16_t eventSeed = 0;
    uint16_t spareDraw = 0;
    uint8_t priceLevel = 0;
    void Fields(CCommandBytes& f) { f(startTick, shipStart, shipSeed, eventSeed, spareDraw, priceLevel); }
    bool operator==(const NewGameStart&) const = default;
};

// A piece of 13 characters of a town's name: the table entry, the whole
// name's length and where in the name the piece goes.
struct SetTownNames {
    static constexpr GameCommandId kId = kSetTownNames;
    static constexpr size_t kPiece = 13;
    std::string piece;
    uint8_t entry = 0;
    uint8_t length = 0;
    uint8_t offset = 0;
    void Fields(CCommandBytes& f) { f.Text(piece, kPiece)(entry, length, offset); }
    bool operator==(const SetTownNames&) const = default;
};

// Every town's own merchant: how many of his ships are large (the high
// half of the first word), his cash and the two seed words of his draws.
struct CreateComputerMerchants {
    static constexpr GameCommandId kId = kCreateComputerMerchants;
    uint16_t largeShips = 0;
    int32_t cash = 0;
    uint32_t seedA = 0;
    uint32_t seedB = 0;
    void Fields(CCommandBytes& f) { f.At(2)(largeShips, cash, seedA, seedB); }
    MerchantDraws Draws() const { return DrawsOf(seedA, seedB); }
    bool operator==(const CreateComputerMerchants&) const = default;
};

// The merchant of a town founded in play: the town, his large ships, his
// cash and the seed words. The town is checked as the whole first word, so
// only a word with no large ships names a town.
struct AddTownMerchant {
    static constexpr GameCommandId kId = kAddTownMerchant;
    uint16_t town = 0;
    uint16_t largeShips = 0;
    int32_t cash = 0;
    uint32_t seedA = 0;
    uint32_t seedB = 0;
    void Fields(CCommandBytes& f) { f(town, largeShips, cash, seedA, seedB); }
    uint32_t TownWord() const { return town | uint32_t{largeShips} << 16; }
    MerchantDraws Draws() const { return DrawsOf(seedA, seedB); }
    bool operator==(const AddTownMerchant&) const = default;
};

// The merchants that belong to no town: how many, their ships each, their
// cash and the seed words.
struct CreateExtraMerchants {
    static constexpr GameCommandId kId = kCreateExtraMerchants;
    uint16_t count = 0;
    uint16_t ships = 0;
    int32_t cash = 0;
    uint32_t seedA = 0;
    uint32_t seedB = 0;
    void Fields(CCommandBytes& f) { f(count, ships, cash, seedA, seedB); }
    MerchantDraws Draws() const { return DrawsOf(seedA, seedB); }
    bool operator==(const CreateExtraMerchants&) const = default;
};

// The goal of the game and its target, and the sea's reach (1 near, 3 far,
// else middle).
struct SetGameRules {
    static constexpr GameCommandId kId = kSetGameRules;
    uint16_t goal = 0;
    uint16_t goalTarget = 0;
    uint8_t seaReach = 0;
    void Fields(CCommandBytes& f) { f(goal, goalTarget, seaReach); }
    bool operator==(const SetGameRules&) const = default;
};

// Next year's walk of the town logic: four drawn values (0..CRand::kMax);
// the first picks the day, the second the tick, the low bytes of all four
// shuffle the towns.
struct ScheduleTownLogic {
    static constexpr GameCommandId kId = kScheduleTownLogic;
    std::array<int32_t, 4> draws{};
    void Fields(CCommandBytes& f) { f(draws[0], draws[1], draws[2], draws[3]); }
    bool operator==(const ScheduleTownLogic&) const = default;
};

// An expedition target: the four bytes it is drawn from and the place slot.
struct SetupExpeditionTarget {
    static constexpr GameCommandId kId = kSetupExpeditionTarget;
    std::array<uint8_t, 4> draws{};
    uint32_t place = 0;
    void Fields(CCommandBytes& f) { f(draws[0], draws[1], draws[2], draws[3]).At(12)(place); }
    bool operator==(const SetupExpeditionTarget&) const = default;
};

// A workshop of the town's own: the town, its type and its capacity.
struct AddTownWorkshop {
    static constexpr GameCommandId kId = kAddTownWorkshop;
    uint8_t town = 0;
    uint8_t type = 0;
    int32_t capacity = 0;
    void Fields(CCommandBytes& f) { f(town).At(4)(type).At(8)(capacity); }
    bool operator==(const AddTownWorkshop&) const = default;
};

// A pirate settlement in a nest slot (5 or more: no slot free): its level
// (the low two bits count), its seed and its flags.
struct CreatePirateNests {
    static constexpr GameCommandId kId = kCreatePirateNests;
    int32_t slot = 0;
    uint32_t level = 0;
    uint32_t seed = 0;
    uint32_t flags = 0;
    void Fields(CCommandBytes& f) { f(slot, level, seed, flags); }
    bool operator==(const CreatePirateNests&) const = default;
};

// Pirates sent out from a nest: the strength (-1 the merchants' average)
// and the most ships.
struct LaunchNestPirates {
    static constexpr GameCommandId kId = kLaunchNestPirates;
    int32_t slot = 0;
    int32_t strength = 0;
    int32_t ships = 0;
    void Fields(CCommandBytes& f) { f(slot, strength, ships); }
    bool operator==(const LaunchNestPirates&) const = default;
};

// The set-up ends; the game mode's missions start.
struct LoadMissions {
    static constexpr GameCommandId kId = kLoadMissions;
    void Fields(CCommandBytes&) {}
    bool operator==(const LoadMissions&) const = default;
};

} // namespace cmd

} // namespace velmora
