#pragma once
// The blocks of a save image, in their fixed order: world, ships, letters,
// route stops, events, battles, names. Each block is one saved object's
// size, save and load routines. A block whose object has not landed yet is
// written in its empty form (no bytes) until its owner fills its entry in
// SaveBlocks.cpp.

#include "common/ByteStream.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora {

struct SaveBlock {
    const char* name;
    size_t (*size)();
    void (*save)(ByteWriter& w);
    // Reads the block of the given save version; false (and `error`) on a
    // damaged block.
    bool (*load)(ByteReader& r, uint32_t version, std::string* error);
};

inline constexpr size_t kSaveBlockCount = 7;
const std::array<SaveBlock, kSaveBlockCount>& SaveBlocks();

// Steps after every block has loaded: ship names matched with the name lists
// (`assignNames` for mission saves), ship routes restored.
void AfterLoadBlocks(bool assignNames);

} // namespace velmora
