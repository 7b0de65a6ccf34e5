// Route files in a folder of their own: a ring saved and read back, names
// that would leave the route folder, and files that are damaged, cut short
// or missing, which give nothing and a message.

#include "kit/Lockstep.h"
#include "kit/SmallGame.h"
#include "kit/TempDir.h"
#include "session/Compressor.h"
#include "session/GameSession.h"
#include "session/RouteFiles.h"
#include "ships/RouteStops.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

namespace fs = std::filesystem;

// A ring of three stops in towns 4, 5 and 6; the second one is marked.
struct ThreeStops {
    CRouteStops routes;
    uint16_t a, b, c;
    ThreeStops() {
        a = routes.Grow();
        b = routes.Grow();
        c = routes.Grow();
        routes.Get(a)->next = b;
        routes.Get(b)->next = c;
        routes.Get(c)->next = a;
        uint8_t town = 4;
        for (uint16_t s : {a, b, c}) {
            CRouteStop& stop = *routes.Get(s);
            stop.town = town++;
            stop.limit[3] = -40 * town;
            stop.amount[3] = 2000 * town;
            stop.order[0] = 3;
            stop.order[3] = 0;
        }
        routes.Get(b)->flags = CRouteStop::kMarked | CRouteStop::kRepair;
    }
};

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

} // namespace

TEST(RouteFiles, ARouteSavedAndLoadedIsTheSameRingFromItsMarkedStop) {
    TempDir dir(true);
    ThreeStops three;
    const CRouteStops before = three.routes;
    std::string error;
    ASSERT_TRUE(SaveRouteFile(three.routes, three.a, "Costa Báltica"_cp, &error)) << error;
    EXPECT_TRUE(fs::exists(dir.Path() / "save" / "AutoRoute" / "Costa Báltica.rou"));
    std::optional<std::vector<CRouteStop>> loaded = LoadRouteFile("Costa Báltica"_cp, &error);
    ASSERT_TRUE(loaded) << error;
    ASSERT_EQ(loaded->size(), 3u);
    const uint16_t order[3] = {three.b, three.c, three.a};
    for (size_t k = 0; k < 3; ++k) {
        CRouteStop want = *three.routes.Get(order[k]);
        want.next = k < 2 ? static_cast<uint16_t>(k + 1) : 0;
        EXPECT_EQ((*loaded)[k], want) << k;
    }
    // Saving changes no stop of the pool.
    for (uint16_t s : {three.a, three.b, three.c}) EXPECT_EQ(*three.routes.Get(s), *before.Get(s));

    // The session takes it as the route edit of the ship.
    CGameSession session;
    ASSERT_TRUE(LoadRouteEdit(session, "Costa Báltica"_cp, 7, &error)) << error;
    ASSERT_TRUE(session.routeEdit);
    EXPECT_EQ(session.routeEdit->size(), 3u);
    EXPECT_EQ(session.routeEditShip, 7);
}

TEST(RouteFiles, NamesThatLeaveTheRouteFolderAreRefused) {
    TempDir dir(true);
    ThreeStops three;
    for (const char* name : {"", "../escape", "..", ".hidden", "a/b", "a\\b", "x..y", "tab\tname",
                             "0123456789012345678901234567890123", "   "}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(IsRouteName(name));
        EXPECT_FALSE(SaveRouteFile(three.routes, three.a, name, &error));
        EXPECT_FALSE(error.empty());
        error.clear();
        EXPECT_FALSE(LoadRouteFile(name, &error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(fs::exists(dir.Path() / "save" / "escape.rou"));
    EXPECT_FALSE(fs::exists(dir.Path() / "save" / "AutoRoute"));
    for (const char* name : {"Ruta 1", "norte-sur_2+", "v1.2"}) EXPECT_TRUE(IsRouteName(name)) << name;
    // A free stop or one in no ring is no route to save.
    EXPECT_FALSE(SaveRouteFile(three.routes, 200, "nada"));
}

TEST(RouteFiles, DamagedCutOrMissingFilesGiveNothingWithAMessage) {
    TempDir dir(true);
    ThreeStops three;
    ASSERT_TRUE(SaveRouteFile(three.routes, three.a, "buena"));
    std::vector<uint8_t> good;
    {
        std::ifstream in(dir.File("save/AutoRoute/buena.rou"), std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_GT(good.size(), 8u);
    CCompressor compressor;
    std::vector<uint8_t> odd(219 * 2, 7);
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2));
    std::vector<uint8_t> huge = good;
    // A header that announces more stops than the pool could ever hold.
    const uint32_t tooMany = 220u * 70000u;
    for (int i = 0; i < 4; ++i) huge[static_cast<size_t>(i)] = static_cast<uint8_t>(tooMany >> (8 * i));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"odd", compressor.Compress(odd)},
        {"cut", cut},
        {"huge", huge},
        {"empty", {}},
    };
    for (const Case& c : cases) WriteBytes(dir.File(std::string("save/AutoRoute/") + c.name + ".rou"), c.bytes);

    CGameSession session;
    for (const char* name : {"odd", "cut", "huge", "empty", "missing"}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(LoadRouteFile(name, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(LoadRouteEdit(session, name, 3));
        EXPECT_FALSE(session.routeEdit);
    }
}

TEST(RouteFiles, ARefusedFileLeavesTheRunningGameAndTheRouteEditAsTheyWere) {
    TempDir dir(true);
    CGameSession session;
    MakeSmallGame(session);
    CGameState& state = session.MutableState();
    const uint16_t ship = AddFleetShip(state, 0, 0, "Buena Ruta", kShipIdle);
    const uint16_t first = GiveShipRoute(state, ship, {0, 2, 4});
    ASSERT_NE(first, 0xFFFF);
    ASSERT_TRUE(SaveRouteFile(state.ships.Routes(), first, "buena"));
    std::vector<uint8_t> good;
    {
        std::ifstream in(dir.File("save/AutoRoute/buena.rou"), std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    // A header that promises a fourth stop the block does not hold.
    std::vector<uint8_t> longer = good;
    const uint32_t promised = CCompressor::RawSize(good) + 220;
    for (int i = 0; i < 4; ++i) longer[static_cast<size_t>(i)] = static_cast<uint8_t>(promised >> (8 * i));
    WriteBytes(dir.File("save/AutoRoute/cut.rou"), {good.begin(), good.end() - 3});
    WriteBytes(dir.File("save/AutoRoute/longer.rou"), longer);
    // The player already picked a route for the ship; the next pass makes it
    // the ship's.
    ASSERT_TRUE(LoadRouteEdit(session, "buena", ship));
    const std::vector<CRouteStop> picked = *session.routeEdit;
    const uint64_t before = SharedGameHash(state);
    for (const char* name : {"cut", "longer", "missing", "../buena"}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(LoadRouteEdit(session, name, 0, &error));
        EXPECT_FALSE(error.empty());
        ASSERT_TRUE(session.routeEdit);
        EXPECT_EQ(*session.routeEdit, picked);
        EXPECT_EQ(session.routeEditShip, ship);
        EXPECT_EQ(SharedGameHash(state), before);
    }
}

TEST(RouteFiles, AFolderOrFileThatCannotBeWrittenFailsTheSave) {
    ThreeStops three;
    {
        TempDir dir(true);
        // A folder where the file would go: the write cannot be put in place,
        // and no temporary is left behind.
        fs::create_directories(dir.Path() / "save" / "AutoRoute" / "ruta.rou");
        std::string error;
        EXPECT_FALSE(SaveRouteFile(three.routes, three.a, "ruta", &error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(fs::exists(dir.Path() / "save" / "AutoRoute" / "ruta.rou.tmp"));
    }
    TempDir dir(true);
    // "save" is a file: no route folder can be made below it.
    std::ofstream("save") << "x";
    std::string error;
    EXPECT_FALSE(SaveRouteFile(three.routes, three.a, "ruta", &error));
    EXPECT_FALSE(error.empty());
}
