/*
 * Writes a ship's route to a compressed file of fixed-size stop records and reads such a file back
 * into the session's edit buffer. Saving and loading build the path through the same name check,
 * so a name that fails it reaches no file. Links between stops are not kept: saving writes each as
 * 0, and loading sets them anew from the order of the records. Loading leaves the ship's route
 * alone; `CommitRouteEdit` later turns the buffer into commands.
 */
#include "session/RouteFiles.h"

#include "common/Archive.h"
#include "common/ByteStream.h"
#include "common/Cp1252.h"
#include "common/Refusal.h"
#include "platform/base/DataFiles.h"
#include "platform/base/FilePath.h"
#include "session/Compressor.h"
#include "session/GameSession.h"

#include <algorithm>

namespace velmora {

namespace {

// Path separators, the colon and the bytes 0x80 to 0xBF pass none of these tests, so a name cannot
// lead into another folder.
bool IsRouteNameByte(uint8_t c) {
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    if (c == ' ' || c == '-' || c == '_' || c == '+' || c == '.') return true;
    // The letters of CP1252, not the multiplication and division signs.
    return c >= 0xC0 && c != 0xD7 && c != 0xF7;
}

} // namespace

// Dots are allowed only singly and not in front: "a.b" passes, ".a" and "a..b" do not. A name of
// blanks alone fails the last test.
bool IsRouteName(std::string_view name) {
    if (name.empty() || name.size() > kMaxRouteName || name.front() == '.') return false;
    if (name.find("..") != std::string_view::npos) return false;
    for (char c : name)
        if (!IsRouteNameByte(static_cast<uint8_t>(c))) return false;
    return name.find_first_not_of(' ') != std::string_view::npos;
}

// An empty result means a refused name, and callers must test for it before they touch the disk.
std::string RouteFilePath(std::string_view name) {
    if (!IsRouteName(name)) return {};
    return std::string(kRouteFolder) + "/" + Cp1252ToUtf8(name) + ".rou";
}

bool SaveRouteFile(const CRouteStops& routes, uint16_t stop, std::string_view name, std::string* error) {
    const std::string path = RouteFilePath(name);
    if (path.empty()) return Refuse(error, "The route name must have 1 to 31 letters, digits, blanks or '-', '_', '+', '.'.");
    if (!routes.IsStop(stop) || routes.IsFree(stop) || !routes.IsRing(stop))
        return Refuse(error, "The ship has no route to save.");
    std::vector<uint16_t> ring = routes.Ring(stop);
    // The file begins at the marked stop, where the route's report is sent.
    for (size_t k = 0; k < ring.size(); ++k) {
        if (routes.Get(ring[k])->flags & CRouteStop::kMarked) {
            // A ring 4, 7, 9 with the mark on 7 is written as 7, 9, 4; without a mark the order
            // stays.
            std::rotate(ring.begin(), ring.begin() + static_cast<std::ptrdiff_t>(k), ring.end());
            break;
        }
    }
    ByteWriter raw;
    for (uint16_t i : ring) {
        CRouteStop copy = *routes.Get(i);
        // The link is an index into this game's stops and means nothing in another game. Only the
        // copy is changed, so the live ring stays whole.
        copy.next = 0;
        SaveFields(copy, raw, 0);
    }
    CCompressor compressor;
    const std::vector<uint8_t> block = compressor.Compress(raw.Data());
    if (!MakeDirectories(ResolvePath(kRouteFolder)))
        return Refuse(error, "The folder " + std::string(kRouteFolder) + " cannot be made.");
    if (!WriteFileAtomic(ResolvePath(path), block.data(), block.size()))
        return Refuse(error, "The route cannot be written to " + path + ".");
    return true;
}

std::optional<std::vector<CRouteStop>> LoadRouteFile(std::string_view name, std::string* error) {
    const std::string path = RouteFilePath(name);
    if (path.empty()) {
        Refuse(error, "The route name must have 1 to 31 letters, digits, blanks or '-', '_', '+', '.'.");
        return std::nullopt;
    }
    std::vector<uint8_t> file;
    if (!ReadDataFile(path, file)) {
        Refuse(error, "The route file " + path + " cannot be read.");
        return std::nullopt;
    }
    const uint32_t announced = CCompressor::RawSize(file);
    if (announced == 0 || announced % CRouteStop::kSaveSize != 0 ||
        announced > CRouteStop::kSaveSize * kMaxRouteFileStops) {
        Refuse(error, "The route file " + path + " holds no whole number of stops.");
        return std::nullopt;
    }
    // The block's own header decides nothing beyond the cap: the output
    // buffer is bounded before a byte is decoded.
    std::vector<uint8_t> raw;
    std::string why;
    CCompressor compressor;
    if (!compressor.Decompress(file, raw, static_cast<uint32_t>(CRouteStop::kSaveSize * kMaxRouteFileStops), &why) ||
        raw.size() != announced) {
        Refuse(error, "The route file " + path + " is damaged: " + (why.empty() ? "its size is wrong" : why));
        return std::nullopt;
    }
    // The division leaves no rest, for the size equals `announced`, which was checked as a
    // multiple above.
    const size_t n = raw.size() / CRouteStop::kSaveSize;
    std::vector<CRouteStop> stops(n);
    ByteReader r(raw);
    for (size_t k = 0; k < n; ++k) {
        if (!LoadFields(stops[k], r, 0)) {
            Refuse(error, "The route file " + path + " is cut short.");
            return std::nullopt;
        }
        // Linked by their place in the file: each to the next, the last to 0.
        stops[k].next = k + 1 < n ? static_cast<uint16_t>(k + 1) : 0;
    }
    return stops;
}

// On failure the session keeps the edit it had; on success an uncommitted one is replaced. The
// ship is not checked here: `CommitRouteEdit` discards the edit if that ship is not in use.
bool LoadRouteEdit(CGameSession& session, std::string_view name, uint16_t ship, std::string* error) {
    std::optional<std::vector<CRouteStop>> stops = LoadRouteFile(name, error);
    if (!stops) return false;
    session.routeEdit = std::move(*stops);
    session.routeEditShip = ship;
    return true;
}

} // namespace velmora
