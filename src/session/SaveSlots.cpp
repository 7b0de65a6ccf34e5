/*
 * Turns folder contents into the lists a player chooses from, and checks, deletes or reads single
 * entries. Both lists start from one folder scan sorted by file name, turn the UTF-8 file names
 * into CP1252 titles, drop unwanted ones and then sort stably, so the scan's order decides ties.
 * Nothing is cached: each call looks at the disk again, and a file that fails to read is left out
 * or reported by a false result, without an error text.
 */
#include "session/SaveSlots.h"

#include "common/Cp1252.h"
#include "platform/base/DataFiles.h"
#include "platform/base/FilePath.h"
#include "session/Compressor.h"
#include "session/GameSession.h"
#include "session/MapSetup.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace velmora {

namespace {

namespace fs = std::filesystem;

// A map setup unpacks to a few kilobytes; anything near this is damaged.
constexpr uint32_t kMaxMapImage = 1u << 20;

// The files of a folder with an extension (any case), in the byte order of
// their names: the order of the file search.
std::vector<fs::path> FilesOf(const std::string& folder, std::string_view extension) {
    std::vector<fs::path> files;
    std::error_code ec;
    const fs::path dir = ResolvePath(folder);
    // The error code overloads keep a missing or unreadable folder from throwing; the loop then
    // ends at once and the list is empty.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        if (EqualsNoCase(it->path().extension().string(), extension)) files.push_back(it->path());
    }
    // A directory iterator promises no order, so without this sort the ties in the callers' stable
    // sorts would fall differently from one system to another.
    std::sort(files.begin(), files.end());
    return files;
}

std::string LowerTitle(std::string_view title) {
    std::string lower(title);
    for (char& c : lower) c = Cp1252ToLower(c);
    return lower;
}

} // namespace

bool IsSaveName(std::string_view name) {
    if (name.empty() || name.size() > kMaxSaveName) return false;
    for (char c : name)
        if (c == 0 || kSaveNameCharacters.find(c) == std::string_view::npos) return false;
    return name.find_first_not_of(' ') != std::string_view::npos;
}

std::string SaveDateText(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    // 5 March, 14:07 becomes "05. 03.    14:07", 16 characters and the terminator. The year is not
    // shown, so ListSaves sorts by the time itself and not by this text.
    char text[32];
    std::strftime(text, sizeof text, "%d. %m.    %H:%M", &local);
    return text;
}

std::vector<SaveSlot> ListSaves(uint8_t loadType) {
    std::vector<SaveSlot> saves;
    if (loadType == CGameSession::kLoadNothing || loadType > CGameSession::kLoadCampaign) return saves;
    for (const fs::path& file : FilesOf(CGameSession::LoadFolder(loadType), ".vlm")) {
        // Converted before the check because IsSaveName counts bytes: "Ä" is two bytes in UTF-8
        // but one in CP1252.
        const std::string title = Utf8ToCp1252(file.stem().string());
        if (!IsSaveName(title)) continue;
        struct stat info{};
        if (::stat(file.c_str(), &info) != 0) continue;
        saves.push_back({title, info.st_mtime, SaveDateText(info.st_mtime)});
    }
    std::stable_sort(saves.begin(), saves.end(), [](const SaveSlot& a, const SaveSlot& b) { return a.time > b.time; });
    return saves;
}

bool SaveExists(uint8_t loadType, std::string_view name) {
    if (!IsSaveName(name)) return false;
    return FileExists(CGameSession::SavePath(CGameSession::LoadFolder(loadType), name, ".vlm"));
}

void DeleteSave(uint8_t loadType, std::string_view name) {
    if (!IsSaveName(name)) return;
    const std::string folder = CGameSession::LoadFolder(loadType);
    std::error_code ec;
    // The ".vlm" goes last because ListSaves and SaveExists look only for it: a deletion broken
    // off between the two leaves the save listed, and it can be deleted again.
    for (const char* extension : {".pst", ".vlm"})
        fs::remove(ResolvePath(CGameSession::SavePath(folder, name, extension)), ec);
}

std::vector<MapSetupFile> ListMapSetups() {
    std::vector<MapSetupFile> maps;
    for (const fs::path& file : FilesOf("maps", ".gmf")) {
        std::string title = Utf8ToCp1252(file.stem().string());
        if (EqualsNoCase(title, kStandardMapTitle)) continue;
        maps.push_back({std::move(title), file.string()});
    }
    // "alpha" and "Alpha" compare equal here, so "Alpha" stays first, as its capital has the lower
    // byte.
    std::stable_sort(maps.begin(), maps.end(), [](const MapSetupFile& a, const MapSetupFile& b) {
        return LowerTitle(a.title) < LowerTitle(b.title);
    });
    return maps;
}

bool ReadMapInfo(const std::string& path, int& towns, std::string& description) {
    // Cleared before the first step that can fail; both are filled only after reading, unpacking
    // and parsing have all succeeded.
    towns = 0;
    description.clear();
    std::vector<uint8_t> file, raw;
    if (!ReadDataFile(path, file)) return false;
    CCompressor compressor;
    if (!compressor.Decompress(file, raw, kMaxMapImage, nullptr)) return false;
    CMapSetup map;
    if (!map.LoadRaw(raw)) return false;
    towns = map.count;
    description = std::move(map.description);
    return true;
}

} // namespace velmora
