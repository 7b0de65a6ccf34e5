// An attack on every town of the standard map, against the battle-harbour
// cut the town view draws it on: the guns stand where the view shows their
// buildings, the land the ships steer around is the land it shows, and both
// sides start on its water.
#include "battles/BattleList.h"
#include "battles/HarbourAttack.h"
#include "battles/ShipActor.h"
#include "kit/DataFolder.h"
#include "kit/Reload.h"
#include "kit/StandardGame.h"
#include "kit/TownRaid.h"
#include "platform/base/DataFiles.h"
#include "platform/base/ProfileIni.h"
#include "rules/HarbourAttackRules.h"
#include "rules/PirateNests.h"
#include "rules/Tick.h"
#include "ships/ShipManager.h"
#include "world/Merchant.h"
#include "world/TileGeometry.h"
#include "world/Town.h"
#include "world/TownMapFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// The object type of the view's water ground.
constexpr int32_t kWaterType = 14;

class GeneratedHarbours : public testing::Test {
protected:
    // One game for the whole suite: starting the standard world is the
    // costly part, and every test only looks at its towns.
    static void SetUpTestSuite() {
        test::InDataFolder folder;
        session = std::make_unique<CGameSession>();
        if (!test::StartStandardGame(*session, 1345)) session.reset();
        ReadObjectTypes();
    }
    static void TearDownTestSuite() { session.reset(); }
    void SetUp() override {
        if (!session) GTEST_SKIP() << "the standard game did not start";
    }

    // The index and type at the head of every listed object file.
    static void ReadObjectTypes() {
        std::vector<uint8_t> list;
        ASSERT_TRUE(ReadDataFile("iso/objects/files.lst", list));
        std::string name;
        for (uint8_t b : list) {
            if (b != 0) {
                name += static_cast<char>(b);
                continue;
            }
            std::vector<uint8_t> obj;
            if (!name.empty() && ReadDataFile("iso/objects/" + name, obj) && obj.size() >= 8) {
                const uint16_t index = uint16_t(obj[2] | obj[3] << 8);
                const int32_t type = int32_t(obj[4] | obj[5] << 8 | obj[6] << 16 | uint32_t(obj[7]) << 24);
                // A jetty is laid on the water, which runs on under it.
                waterObjects[index] = type == kWaterType || name.starts_with("jetty_");
            }
            name.clear();
        }
    }

    // A place's map as the view reads it: a settlement's map lays its
    // ground at the corner, whatever its header says.
    static TownMapData PlaceMap(uint32_t number) {
        test::InDataFolder folder;
        TownMapData map;
        std::vector<uint8_t> bytes;
        const std::string name = "iso/maps/" + std::to_string(number) + ".map";
        EXPECT_TRUE(ReadDataFile(name, bytes)) << name;
        EXPECT_EQ(ParseTownFile(bytes, 0xFFFF, map), "") << name;
        if (number > kLastMapWithGridOffset) map.gridCol = map.gridRow = 0;
        return map;
    }
    // The town's battle harbour.
    static TownMapData HarbourMap(uint8_t town) {
        return PlaceMap(TownMapNumber(&session->State().world, town) | kBattleHarbourBit);
    }

    // The fight lies on the place's map: the map reaches the area's far
    // corner, the view opens on the water of the attackers' first row, and
    // both sides take their rows where the view shows water, on open cells
    // of the passability grid, inside the area.
    static void ExpectTheFightOnTheMap(const TownMapData& map, CHarbourAttack& attack) {
        const TileIndex corner = TileUnder(kStandardTileShape, CHarbourAttack::kAreaWidth - 1,
                                           (CHarbourAttack::kAreaHeight - 1) * kBattleViewYNum / kBattleViewYDen);
        EXPECT_TRUE(uint32_t(corner.col) < map.width && uint32_t(corner.row) < map.height)
            << "the area reaches tile " << corner.col << ", " << corner.row << " of a map " << map.width << " x "
            << map.height;
        const CHarbourAttack::AreaPoint row = CHarbourAttack::AttackersFirstRow(attack.mapOffsetX, attack.mapOffsetY);
        const TileIndex middle = TileUnder(kStandardTileShape, row.x, row.y * kBattleViewYNum / kBattleViewYDen);
        EXPECT_EQ(map.startCol, middle.col);
        EXPECT_EQ(map.startRow, middle.row);
        EXPECT_TRUE(ShowsWater(map, map.startCol, map.startRow)) << "opens on land at " << map.startCol << ", " << map.startRow;
        PlaceHarbourShips(session->MutableState(), attack);
        for (uint16_t slot = 0; slot < attack.actors.size(); ++slot) {
            const CShipActor* a = attack.Actor(slot);
            if (!a) continue;
            const int32_t x = a->motion.WorldX(), y = a->motion.WorldY();
            SCOPED_TRACE(testing::Message() << "side " << int(attack.SideOf(a->participant)) << " at " << x << ", " << y);
            EXPECT_TRUE(x >= 0 && y >= 0 && x < CHarbourAttack::kAreaWidth && y < CHarbourAttack::kAreaHeight);
            const TileIndex tile = TileUnder(kStandardTileShape, x, y * kBattleViewYNum / kBattleViewYDen);
            EXPECT_TRUE(ShowsWater(map, tile.col, tile.row)) << "tile " << tile.col << ", " << tile.row;
            int column = 0, row = 0;
            CHarbourAttack::PointToCell(x, y, &column, &row);
            EXPECT_TRUE(attack.IsWaterCell(column, row));
        }
    }
    static bool ShowsWater(const TownMapData& map, int32_t col, int32_t row) {
        if (col < 0 || row < 0 || uint32_t(col) >= map.width || uint32_t(row) >= map.height) return false;
        const auto it = waterObjects.find(uint16_t(map.ground[size_t(row) * map.width + size_t(col)]));
        return it != waterObjects.end() && it->second;
    }

    // An attack of the player's first ship on the town.
    static CHarbourAttack* Attack(uint8_t town) {
        test::InDataFolder folder;
        CGameState& state = session->MutableState();
        const CMerchant* player = state.world.GetMerchant(static_cast<uint16_t>(session->localMerchant));
        const uint8_t slot = state.battles.NewHarbourAttack();
        if (!player || slot == CSeaBattleList::kNoBattle) return nullptr;
        auto& attack = static_cast<CHarbourAttack&>(*state.battles.Battle(slot));
        StartHarbourAttack(state, attack, player->firstShip, town);
        return attack.finished ? nullptr : &attack;
    }
    static void Free(const CHarbourAttack& attack) {
        session->MutableState().battles.DeleteBattle(static_cast<uint8_t>(attack.battleIndex));
    }

    static inline std::unique_ptr<CGameSession> session;
    // Per object index: whether it is water ground.
    static inline std::map<uint16_t, bool> waterObjects;
};

} // namespace

// Water is what the grid's water codes name and nothing else: over the whole
// grid, shifted by the cut's offsets, a tile the attack takes for water is
// one the view paints as water.
TEST_F(GeneratedHarbours, TheAttacksWaterIsTheWaterTheViewShows) {
    const CGameState& state = session->State();
    ASSERT_FALSE(waterObjects.empty());
    for (uint8_t t = 0; t < state.world.GetTownCount(); ++t) {
        SCOPED_TRACE(testing::Message() << "town " << int(t));
        const TownMapData map = HarbourMap(t);
        ASSERT_TRUE(map.hasGridOffset);
        CHarbourAttack* attack = Attack(t);
        ASSERT_NE(attack, nullptr);
        EXPECT_EQ(attack->mapOffsetX, map.gridCol);
        EXPECT_EQ(attack->mapOffsetY, map.gridRow);
        const CTownGrid& grid = state.world.GetTown(t)->grid;
        int land = 0, water = 0;
        for (int r = 0; r < grid.rows; ++r)
            for (int c = 0; c < grid.cols; ++c) {
                const int32_t col = r + map.gridCol, row = c + map.gridRow;
                // The harbour leaves the town's inland part off the map.
                if (col < 0 || row < 0 || uint32_t(col) >= map.width || uint32_t(row) >= map.height) continue;
                const bool wet = IsHarbourWaterTile(state, *attack, col, row);
                ASSERT_EQ(wet, ShowsWater(map, col, row)) << "tile " << col << ", " << row << " code "
                                                          << int(grid.Cell(r, c));
                (wet ? water : land)++;
            }
        EXPECT_GT(land, 0);
        EXPECT_GT(water, 0);
        Free(*attack);
    }
}

// The guns stand at their buildings' tiles on the shore, within reach of
// open water.
TEST_F(GeneratedHarbours, GunsStandWhereTheViewDrawsThemFacingTheWater) {
    const CGameState& state = session->State();
    int guns = 0;
    for (uint8_t t = 0; t < state.world.GetTownCount(); ++t) {
        SCOPED_TRACE(testing::Message() << "town " << int(t));
        const TownMapData map = HarbourMap(t);
        CHarbourAttack* attack = Attack(t);
        ASSERT_NE(attack, nullptr);
        for (const HarbourGun& g : attack->guns) {
            if (g.value <= 0) continue;
            ++guns;
            // The view draws the building on the tile of its first byte as
            // column, its second as row, shifted by the cut's offsets.
            const int32_t col = g.column + map.gridCol, row = g.row + map.gridRow;
            const TilePixel anchor = TileAnchor(kStandardTileShape, col, row);
            EXPECT_EQ(g.x, anchor.x);
            EXPECT_FALSE(ShowsWater(map, col, row)) << "gun on the water at " << col << ", " << row;
            bool seaInReach = false;
            for (int dc = -8; dc <= 8 && !seaInReach; ++dc)
                for (int dr = -16; dr <= 16 && !seaInReach; ++dr) {
                    const TilePixel p = TileAnchor(kStandardTileShape, col + dc, row + dr);
                    const int64_t dx = p.x - anchor.x, dy = (p.y - anchor.y) * 34 / 22;
                    seaInReach = dx * dx + dy * dy <= 720 * 720 && ShowsWater(map, col + dc, row + dr);
                }
            EXPECT_TRUE(seaInReach) << "no water within a gun's reach of " << col << ", " << row;
        }
        Free(*attack);
    }
    EXPECT_GE(guns, int(state.world.GetTownCount())) << "every town has its harbour gun";
}

// Both sides take their rows on the water of the town's battle harbour,
// which the view opens on.
TEST_F(GeneratedHarbours, BothSidesTakeTheirRowsOnTheWater) {
    const CGameState& state = session->State();
    for (uint8_t t = 0; t < state.world.GetTownCount(); ++t) {
        SCOPED_TRACE(testing::Message() << "town " << int(t));
        const TownMapData map = HarbourMap(t);
        CHarbourAttack* attack = Attack(t);
        ASSERT_NE(attack, nullptr);
        ExpectTheFightOnTheMap(map, *attack);
        Free(*attack);
    }
}

// Every sound a town attack plays has its list in the sound script, and each
// of the list's samples a file to play.
TEST(GeneratedHarbourSounds, TheGunsAndTheCoastHaveTheirSoundLists) {
    test::InDataFolder folder;
    const std::string script = "scripts/sound.ini";
    for (const int list : {61020, 61090, 61100, 60080}) {
        const std::string section = "SoundList" + std::to_string(list);
        const int count = GetPrivateProfileInt(section, "Count", 0, script);
        EXPECT_GT(count, 0) << section;
        for (int k = 0; k < count; ++k) {
            const std::string sample = "SAMPLE" + std::to_string(list + k);
            std::string file = GetPrivateProfileString(sample, "SampleFile", "", script);
            std::replace(file.begin(), file.end(), '\\', '/');
            std::vector<uint8_t> bytes;
            EXPECT_TRUE(!file.empty() && ReadDataFile(file, bytes) && !bytes.empty()) << sample << " " << file;
        }
    }
}

// A pirate settlement of each size set up in the standard game is fought on
// its own map: its fleet and the player's ship start on the water the view
// shows, as its ground plan's cleared cells place the fight, and every tile
// of the map is water to the ships where the view shows water (the sea
// round the settlement's ground too).
TEST_F(GeneratedHarbours, ASettlementsFleetAndItsAttackersStartOnTheWater) {
    test::InDataFolder folder;
    CGameState& state = session->MutableState();
    for (uint8_t size = 0; size < 4; ++size) {
        SCOPED_TRACE(testing::Message() << "size " << int(size));
        SetupNest(state, 0, 1000 + size, size, 0);
        ASSERT_TRUE(state.ships.NestExists(0));
        state.ships.Nest(0)->size = size;
        PrepareDefence(state, 0);
        CHarbourAttack* attack = Attack(CHarbourAttack::kLastNestPlace);
        ASSERT_NE(attack, nullptr);
        const TownMapData map = PlaceMap(state.ships.Nest(0)->GetLayoutNumber());
        int wrong = 0;
        for (uint32_t row = 0; row < map.height; ++row)
            for (uint32_t col = 0; col < map.width; ++col)
                if (IsHarbourWaterTile(state, *attack, int32_t(col), int32_t(row)) != ShowsWater(map, int32_t(col), int32_t(row)) &&
                    ++wrong <= 3)
                    ADD_FAILURE() << "tile " << col << ", " << row << " shows "
                                  << (ShowsWater(map, int32_t(col), int32_t(row)) ? "water" : "land");
        EXPECT_EQ(wrong, 0) << "tiles the view and the ships take otherwise";
        ExpectTheFightOnTheMap(map, *attack);
        int sides[2] = {0, 0};
        for (uint16_t slot = 0; slot < attack->actors.size(); ++slot)
            if (const CShipActor* a = attack->Actor(slot)) ++sides[attack->SideOf(a->participant)];
        EXPECT_GT(sides[0], 0);
        EXPECT_GT(sides[1], 0) << "the settlement's fleet defends it";
        Free(*attack);
    }
    // The suite's game goes on without it.
    DissolveNest(state, 0);
}

// The player's convoy under the pirate flag reaches an open town of the
// standard map: its attack on that town starts, with the convoy's ships on
// the attacking side and the town's two guns, and runs on. A raiding convoy
// keeps no town at an open town, so the attack is made on the town it came
// to, not on none (which ended the raid at once). The raid saved on its way
// and loaded sails on alike: the loaded game keeps the ships' sea paths
// (rebuilt from the program's chart, which a load takes from the running
// game) and reaches the same attack with the same state.
TEST(GeneratedTownRaid, AConvoyUnderThePirateFlagAttacksTheOpenTownItReaches) {
    test::InDataFolder folder;
    CGameSession game;
    ASSERT_TRUE(test::StartStandardGame(game, 1345));
    CGameState& state = game.MutableState();
    int target = -1;
    size_t ships = 0;
    ASSERT_NO_FATAL_FAILURE(test::ConvoyOffATown(state, static_cast<uint16_t>(game.localMerchant), target, ships));
    const std::unique_ptr<CGameState> loaded = test::ReloadedGame(state);
    ASSERT_TRUE(loaded);
    uint8_t attack = CSeaBattleList::kNoBattle;
    for (int step = 0; step < 64 && attack == CSeaBattleList::kNoBattle; ++step) {
        AdvanceTime(state, state.world.tick + 1);
        AdvanceTime(*loaded, loaded->world.tick + 1);
        attack = FindAnyHarbourAttack(state.battles, static_cast<uint8_t>(target));
    }
    ASSERT_NE(attack, CSeaBattleList::kNoBattle) << "no attack on town " << target;
    EXPECT_EQ(FindAnyHarbourAttack(loaded->battles, static_cast<uint8_t>(target)), attack);
    // The statistics travel in a file of their own: the images are compared.
    EXPECT_TRUE(test::SavedGameImage(*loaded) == test::SavedGameImage(state)) << "the loaded raid went another way";
    const auto& a = static_cast<const CHarbourAttack&>(*state.battles.Battle(attack));
    EXPECT_EQ(a.finished, 0);
    EXPECT_EQ(a.sideCount[0], ships);
    EXPECT_EQ(a.participantMerchant[0], game.localMerchant);
    // He is asked whether he steers: the computer does not fight for him.
    EXPECT_EQ(a.automatic[0], 0);
    EXPECT_EQ(a.unattended, 0);
    EXPECT_EQ(a.messageShown, 1);
    EXPECT_EQ(a.guns[0].level, CHarbourAttack::kGunStanding);
    EXPECT_EQ(a.guns[1].level, CHarbourAttack::kGunStanding);
    EXPECT_NE(state.world.GetTown(static_cast<uint32_t>(target))->situation & TownSituation::kPirateAttack, 0u);
}
