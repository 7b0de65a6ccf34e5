#pragma once
// The map of a new game: which of the up to 40 towns take part, what each
// produces, which may be a player's home, and their names. Starting a game
// does not build the world directly: the host turns the setup and the game
// settings into a fixed series of commands (`Issue`), so every machine of a
// network game builds the same world from the same stream.

#include "common/ByteStream.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CGameCommand;
class CGameSession;
class CGameState;
class CNameLists;
struct CGameSettings;

class CMapSetup {
public:
    static constexpr int kMaxEntries = 40;
    // Entry flags.
    static constexpr uint8_t kHomeTown = 0x40; // a merchant may live here
    static constexpr uint8_t kInPlay = 0x20;
    static constexpr uint8_t kHumanHome = 0x80;
    // Longest town name kept; the name pieces carry the length in a byte.
    static constexpr size_t kMaxNameLength = 64;

    int32_t count = 0;
    std::array<uint32_t, kMaxEntries> fullTrades{};
    std::array<uint32_t, kMaxEntries> reducedTrades{};
    std::array<uint8_t, kMaxEntries> flags{};
    std::array<uint8_t, kMaxEntries> townIndex{};
    std::array<uint8_t, kMaxEntries> secondIndex{};
    std::array<std::string, kMaxEntries> names; // CP1252, by name slot
    // What the map's maker wrote about it (CP1252); empty for the game's own.
    std::string description;

    // Reads "maps/<name>.gmf" (archives first, then the disk). A missing or
    // damaged file leaves the setup as it was.
    bool Load(std::string_view name, std::string* error = nullptr);
    // The raw (unpacked) content of a ".gmf" file.
    bool LoadRaw(std::span<const uint8_t> raw, std::string* error = nullptr);
    std::vector<uint8_t> SaveRaw() const;
    bool Save(std::string_view name) const;
    static std::string FilePath(std::string_view name);

    // The name slot of entry i's town (entry 0's when i is not below count);
    // an empty slot is the town table's own name of that town, taken from
    // `defaults` when given.
    std::string_view GetTownName(int i, const CNameLists* defaults = nullptr) const;
    // The next (previous) entry after i, cyclically, that may be a home town;
    // -1 when none may.
    int NextHomeTown(int i) const;
    int PrevHomeTown(int i) const;

    // A random distribution of trades over n entries, drawn from the state's
    // rand (seeded by the caller). `regionOf` gives a town-table entry's
    // region (the state's town table's by default).
    void GenerateRandom(CGameState& state, int n, const std::function<uint8_t(uint8_t)>& regionOf = {});

    // Issues the start of the game as commands, on the host.
    void Issue(CGameSession& session, const CGameSettings& settings) const;

    // Messages 203 and 204 from the host, as a joining client receives them.
    // The host sends every entry, then every name, then the names' end mark:
    // only the end mark tells that the whole setup has arrived, and
    // ReceiveTownName returns true for it (the last entry does not: the
    // names would still be missing). An entry or name outside the setup (a
    // negative index, an entry of 40 or more or beyond the count, a count
    // above 40, a town beyond the table's 40) changes nothing, and `why`
    // says so.
    void ReceiveEntry(const CGameCommand& cmd, std::string* why = nullptr);
    bool ReceiveTownName(const CGameCommand& cmd, std::string* why = nullptr);
};

} // namespace velmora
