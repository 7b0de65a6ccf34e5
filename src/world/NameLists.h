#pragma once
// Every name the game gives: the 40 town-table entries with their guild and
// tavern names, first names of men and women, family and pirate names, and
// ship names. Persons and ships hold only a small index; the texts are looked
// up when shown. Each person list has 20 user slots after the names read from
// the files, for the names players type in; ships may get new names during a
// game. The user slots and the added ship names belong to the save game.
//
// All texts are CP1252.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/Archive.h"

namespace velmora {

class CNameLists {
public:
    static constexpr int kTownEntries = 40;
    static constexpr int kUserSlots = 20;
    // A user slot holds 24 characters with its terminator; 23 are used.
    static constexpr size_t kUserNameMax = 23;
    static constexpr size_t kTownNameMax = 47;
    static constexpr uint8_t kListMarker = 0x23;
    static constexpr uint16_t kDefaultShipNameBase = 0x7FFF;
    // Names of 32 characters or more are not added when a save is resolved.
    static constexpr size_t kShipNameAddLimit = 32;

    static constexpr const char* kIniFile = "scripts/Namen_spa.ini";
    static constexpr const char* kTownFile = "scripts/NamenStaedte_spa.txt";
    static constexpr const char* kMaleFile = "scripts/NamenMaenner.txt";
    static constexpr const char* kFemaleFile = "scripts/NamenFrauen.txt";
    static constexpr const char* kFamilyFile = "scripts/NamenFamilien.txt";
    static constexpr const char* kShipFile = "scripts/NamenSchiffe_spa.txt";

    // Reads the lists not read yet (once per run), empties the user slots of
    // a previous game and drops the added ship names.
    void Load();
    // Forgets everything, the files included (tests; the program end).
    void Clear();

    // Person names: bit 0x80 of a first-name index selects the women's list.
    // An index beyond a list gives its first name.
    std::string_view GetFirstName(uint8_t index) const;
    std::string_view GetFamilyName(uint16_t index) const;
    // Built-in, added, or 0x7FFF - class for a class's default name.
    std::string_view GetShipName(uint16_t index) const;

    // Town slot `town` takes the names of town-table entry `entry` (an entry
    // above 39 means the town's own index).
    void AssignTownName(uint32_t town, uint32_t entry);
    // Renames a town-table entry; every town using it follows.
    void SetTownName(uint32_t entry, std::string_view text);
    // The highest town slot that uses entry `n`; 0xFF when none.
    uint8_t FindTownOfEntry(uint32_t n) const;
    std::string_view GetTownName(uint32_t town) const;
    std::string_view GetGuildName(uint32_t town) const;
    std::string_view GetTavernName(uint32_t town) const;
    std::string_view GetEntryName(uint32_t entry) const;

    // Reserves user slot `slot` of the men's or women's list and of the
    // family list, empties both and gives their indices. False for a slot
    // outside 0..19 or an index that would not fit its byte.
    bool AddCustomName(uint8_t* firstIndex, uint8_t* familyIndex, uint32_t slot, bool male);
    // Appends up to 12 characters to a user name: list 0 men, 1 women, 2
    // family; `index` is the name's index (bit 0x80 ignored).
    void SetCustomName(uint32_t list, uint32_t index, std::string_view piece);

    // Finds a ship name, or adds it; gives its index.
    void AddShipName(std::string_view text, uint16_t* index);
    // Appends a piece to the last added name while it is still open; false
    // when `index` is not that name.
    bool ExtendShipName(std::string_view text, uint16_t index);
    // Matches a ship's saved index and name with these lists when a game is
    // loaded; `drawRand` is the session's generator, drawn only for an old
    // preset name that is unknown.
    void ResolveShipName(uint16_t* index, std::string& name, uint32_t shipClass, bool assign,
                         const std::function<int()>& drawRand);

    size_t GetSaveSize() const;
    void Save(ByteWriter& w) const;
    // On failure nothing changes.
    bool LoadBlock(ByteReader& r);

    uint16_t MaleCount() const { return static_cast<uint16_t>(m_male.size()); }
    uint16_t FemaleCount() const { return static_cast<uint16_t>(m_female.size()); }
    uint16_t FamilyCount() const { return m_familyCount; }
    uint16_t FamilyAndPirateCount() const { return static_cast<uint16_t>(m_family.size()); }
    uint16_t ShipCount() const { return static_cast<uint16_t>(m_ships.size()); }
    uint16_t ShipTotal() const { return static_cast<uint16_t>(m_ships.size() + m_addedShips.size()); }
    bool IsLoaded() const { return m_loaded; }

    // Reads a list file's text: names are runs of spaces, full stops and
    // bytes from 65 up; anything else ends a name.
    static std::vector<std::string> ParseNameList(std::string_view text, size_t count);
    // Lines ended by any byte below 32 (runs of them skipped).
    static std::vector<std::string> ParseLines(std::string_view text);

private:
    static std::string_view PersonName(const std::vector<std::string>& names,
                                       const std::array<std::string, kUserSlots>& user, uint32_t index);
    std::string* UserSlot(uint32_t list, uint32_t index);
    int FindShipName(std::string_view text) const;

    bool m_loaded = false;
    std::vector<std::string> m_male, m_female, m_family, m_ships;
    uint16_t m_familyCount = 0;
    std::array<std::string, kUserSlots> m_maleUser, m_femaleUser, m_familyUser;
    std::vector<std::string> m_addedShips;
    bool m_lastAddedOpen = false;

    // Town-table entries: name, guild name, tavern name.
    std::array<std::string, kTownEntries> m_entryName, m_guildName, m_tavernName;
    // The entry each town slot takes its names from (0xFF none).
    std::array<uint8_t, kTownEntries> m_townEntry{};
};


} // namespace velmora
