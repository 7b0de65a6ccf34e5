#pragma once
// The blocks of a save image, in their fixed order: world, ships, letters,
// route stops, events, battles, names. Each block is one saved object's
// size, save and load routines over the game state.

#include "common/ByteStream.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora {

class CGameState;

struct SaveBlock {
    const char* name;
    size_t (*size)(const CGameState& state);
    void (*save)(const CGameState& state, ByteWriter& w);
    // Reads the block of the given save version; false (and `error`) on a
    // damaged block.
    bool (*load)(CGameState& state, ByteReader& r, uint32_t version, std::string* error);
};

inline constexpr size_t kSaveBlockCount = 7;
const std::array<SaveBlock, kSaveBlockCount>& SaveBlocks();

// What a game keeps from the program, not from its save: the sea chart's
// routes, the expeditions, the town table, the harbour cuts and the name
// lists, taken from the running game into the state a load fills. A state
// loaded without them has no sea routes, and its ships lose their paths.
void TakeProgramTables(const CGameState& running, CGameState& into);

// Steps after every block has loaded: ship names matched with the name lists
// (`assignNames` for mission saves), ship routes restored.
void AfterLoadBlocks(CGameState& state, bool assignNames);

// The whole game's state as one number: the save image's blocks, the
// statistics and the session's rand. Two runs from one start give the same
// hash, on every machine; the headless runner prints it.
uint64_t HashGameState(const CGameState& state);
// The same without the session's rand, which only the host draws from: the
// hash the machines of one network game share.
uint64_t HashSharedGame(const CGameState& state);

} // namespace velmora
