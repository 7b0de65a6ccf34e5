#pragma once
// Route files: one automatic route kept apart from any game, so that a
// player can give it to another ship or take it into another game. The file
// "save/AutoRoute/<name>.rou" holds one compressed block of the route's
// stops (220 bytes each), the marked stop first, every link 0.
//
// A route name comes from the player and a route file from anywhere: the
// name is held to a short safe set of characters and always lands inside
// the route folder; a file is read through the bounded decompressor, and a
// damaged one is refused whole with a message.

#include "ships/RouteStops.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CGameSession;

// The route folder, below the working folder.
inline constexpr std::string_view kRouteFolder = "save/AutoRoute";
// The most characters a route name has.
inline constexpr size_t kMaxRouteName = 31;
// The most stops a route file may hold: the pool's own limit.
inline constexpr uint32_t kMaxRouteFileStops = 65535;

// Whether the name may name a route file: 1 to 31 letters (CP1252), digits,
// blanks, '-', '_', '+' and dots, but no leading dot and no "..".
bool IsRouteName(std::string_view name);
// The file of a route name (UTF-8 on disk); empty for a name refused.
std::string RouteFilePath(std::string_view name);

// Writes the ring of `stop` to the route file of `name`: created or
// replaced whole, through a temporary file. False, with the reason in
// `error`, for a name refused, a stop that heads no sound ring, or a
// folder or file that cannot be written; a failed write leaves any older
// file of that name as it was.
bool SaveRouteFile(const CRouteStops& routes, uint16_t stop, std::string_view name, std::string* error = nullptr);

// Reads the route file of `name`: its stops in file order, each linked to
// the next and the last to 0, as the route commit takes them. None, with the
// reason in `error`, for a name refused, a missing file, a raw size that is
// no whole number of stops or beyond the limit, or a damaged block. Nothing
// of the running game changes.
std::optional<std::vector<CRouteStop>> LoadRouteFile(std::string_view name, std::string* error = nullptr);

// Loads the route file of `name` as the route edit of the session for the
// ship, which the session's next pass makes the ship's route; false (and
// the session's route edit as it was) when the file cannot be used.
bool LoadRouteEdit(CGameSession& session, std::string_view name, uint16_t ship, std::string* error = nullptr);

} // namespace velmora
