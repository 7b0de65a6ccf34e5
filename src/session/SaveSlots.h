#pragma once
// What the load and save screen and the map choice list of the folders: the
// saved games of a kind, newest first, and the map setups of "maps/", by
// title. Names the player types or picks become file names only through
// `IsSaveName`, so that nothing he enters reaches outside the save folders.

#include "common/Cp1252.h"
#include "sim/CommandFields.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The characters a save name may hold (CP1252): those of the name fields.
inline constexpr std::string_view kSaveNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz1234567890ÄÖÜäöüß-+ÁÉÍÓÚáéíóñÑ"_cp;
// The longest save name.
inline constexpr size_t kMaxSaveName = 12;

// A name of at most 12 characters, all of them from the name characters
// (no separators, dots or control characters), and not blanks alone.
bool IsSaveName(std::string_view name);

namespace cmd {
// The session's message to save the game under `name` (CP1252): from the
// save screen with its machine's slot, from the session's own saves ("AUTO",
// "NETZWERK") with slot -1.
struct SaveGameMsg {
    static constexpr GameCommandId kId = kSaveGameMsg;
    int32_t slot = 0;
    std::string name;
    void Fields(CCommandBytes& f) { f(slot).Text(name, kMaxSaveName); }
    bool operator==(const SaveGameMsg&) const = default;
};
} // namespace cmd

struct SaveSlot {
    std::string name;  // CP1252, at most 12 characters
    std::time_t time = 0;
    std::string date;  // "%d. %m.    %H:%M" of the time, local time
};

// The saves of a load kind (CGameSession's kLoad... values), newest first;
// saves of one time keep the order of their file names. Files whose title is
// no save name are left out. Nothing for a kind without a folder.
std::vector<SaveSlot> ListSaves(uint8_t loadType);
// "%d. %m.    %H:%M".
std::string SaveDateText(std::time_t time);
// Whether a save of that name exists in the kind's folder.
bool SaveExists(uint8_t loadType, std::string_view name);
// Deletes the save's ".pst" and ".vlm" files; a failure is ignored.
void DeleteSave(uint8_t loadType, std::string_view name);

struct MapSetupFile {
    std::string title; // the file name without extension, CP1252
    std::string path;  // the file's path
};
// The map setup files "maps/*.gmf" in one pass, ordered by title without
// regard to case; titles equal but for case keep the order of their file
// names. The standard map is the list's built-in entry and is not listed.
std::vector<MapSetupFile> ListMapSetups();
// The file of the built-in map.
inline constexpr std::string_view kStandardMapTitle = "Standard24";

// The number of towns and the description of a map setup file, read whole
// through the bounded reader. False (and both cleared) when the file is
// missing, damaged or cut short.
bool ReadMapInfo(const std::string& path, int& towns, std::string& description);

} // namespace velmora
