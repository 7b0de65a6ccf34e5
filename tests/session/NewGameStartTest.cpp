// A one-player game started from the standard map: the host's series of
// commands builds the whole world at once, and the same seed builds the
// same world, byte for byte, and plays the same month.

#include "kit/StateHash.h"
#include "rules/GameCommand.h"
#include "rules/Tick.h"
#include "session/GameSession.h"
#include "session/MapSetup.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>

using namespace velmora;
using namespace velmora::test;

namespace {

// The current directory belongs to the whole process, so SetUp remembers it and TearDown puts it
// back. Otherwise tests that run later would resolve their relative paths inside the data folder.
class NewGameStart : public ::testing::Test {
protected:
    void SetUp() override {
        old = std::filesystem::current_path();
        std::filesystem::current_path(VELMORA_DATA_DIR);
    }
    void TearDown() override {
        std::filesystem::current_path(old);
    }

    // A session whose one player starts the standard map with one town
    // renamed.
    static std::unique_ptr<CGameSession> Start(uint32_t seed) {
        auto session = std::make_unique<CGameSession>();
        session->modeFlags = kSessionSingle;
        session->ownSlot = 0;
        CGameState& state = session->MutableState();
        // EXPECT rather than ASSERT, because a fatal googletest assertion returns without a value
        // and cannot be used in a function that returns one. After a failed load the start goes
        // on, and the failure is still reported.
        EXPECT_TRUE(state.townTable.LoadAll());
        state.names.Load();
        EXPECT_TRUE(session->LoadMapSetup("Standard24"));
        // This has to stand between the two calls around it: LoadMapSetup provides the setup whose
        // name is changed, and StartNewGame builds the towns from it.
        session->mapSetup->names[5] = "Puerto Nuevo";
        session->StartNewGame(seed);
        return session;
    }

    std::filesystem::path old;
};

TEST_F(NewGameStart, TheStandardMapBuildsTheSameWorldFromOneSeed) {
    auto a = Start(4242);
    auto b = Start(4242);
    const CGameState& s = a->State();
    const CWorld& world = s.world;
    ASSERT_EQ(world.GetTownCount(), 24u);
    ASSERT_EQ(world.GetMerchantCount(), 24 + 12) << "a merchant of every town and the twelve of the settings";
    for (uint16_t m = 0; m < 24; ++m) {
        const CMerchant& merchant = *world.GetMerchant(m);
        EXPECT_EQ(merchant.homeTown, m);
        EXPECT_NE(world.FindKontor(m, m), nullptr) << m;
        int ships = 0;
        // The ships of an owner form a chain through nextOfOwner that ends at 0xFFFF. The bound of
        // 8 ends the walk if the chain loops, and the count check then fails instead of the test
        // hanging.
        for (uint16_t i = merchant.firstShip; i != 0xFFFF && ships < 8; i = s.ships.GetShip(i)->nextOfOwner) {
            EXPECT_FALSE(s.names.GetShipName(s.ships.GetShip(i)->nameIndex).empty());
            ++ships;
        }
        EXPECT_EQ(ships, 4) << m;
    }
    // A set, so that two events carrying the same number count once. The 36 distinct numbers match
    // the 24 + 12 merchants counted above.
    std::set<uint16_t> withEvent;
    for (uint16_t i : s.events.PendingIndices())
        if (s.events.GetEvent(i)->type == EREIGNIS_HANDLER) withEvent.insert(s.events.GetEvent(i)->U16At(8));
    EXPECT_EQ(withEvent.size(), 36u);
    for (uint32_t i = 0; i < 24; ++i)
        for (uint32_t j = 0; j < 24; ++j) EXPECT_NE(world.GetTownDistance(i, j), 255) << i << "," << j;
    bool renamed = false;
    // The name was set at index 5 of the map setup, but every town is searched, so the test does
    // not depend on the town having the same index in the world.
    for (uint32_t t = 0; t < 24; ++t) renamed |= s.names.GetTownName(t) == "Puerto Nuevo";
    EXPECT_TRUE(renamed);

    ByteWriter imageA, imageB;
    a->SaveGameState(a->MutableState(), imageA);
    b->SaveGameState(b->MutableState(), imageB);
    EXPECT_EQ(imageA.Data(), imageB.Data());

    // Taken once, before either game moves. `world` refers to the live state of game a, so reading
    // its tick again after the first AdvanceTime would send b a month too far.
    const uint32_t month = world.tick + 30 * kTicksPerDay;
    AdvanceTime(a->MutableState(), month);
    AdvanceTime(b->MutableState(), month);
    EXPECT_EQ(HashState(a->State()), HashState(b->State()));
}

// The host of a game of one player: the map's world, then his merchant made
// by his command; the game runs with him at home, his office and his named
// ships there.
TEST_F(NewGameStart, AHostedGameOfOnePlayerRunsWithHisMerchantAtHome) {
    auto session = std::make_unique<CGameSession>();
    ASSERT_EQ(session->HostGame(1, false, "Sola", false), 1);
    CGameState& state = session->MutableState();
    ASSERT_TRUE(state.townTable.LoadAll());
    state.names.Load();
    ASSERT_TRUE(session->LoadMapSetup("Standard24"));
    session->StartNewGame(77);
    constexpr uint8_t kHome = 4;
    // The merchant exists only once the command has run, so the checks of the player follow
    // ProcessCommands.
    session->IssueCommand(CGameCommand(kCreatePlayerMerchant, 0, CGameCommand::Pack8(0, kHome, 0, 3), 1, 0));
    session->ProcessCommands(0);
    EXPECT_TRUE(session->IsRunning());
    const uint16_t local = static_cast<uint16_t>(session->localMerchant);
    const CMerchant* player = state.world.GetMerchant(local);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->IsHuman());
    EXPECT_EQ(player->homeTown, kHome);
    EXPECT_NE(state.world.FindKontor(local, kHome), nullptr);
    int ships = 0;
    // Bounded like the walk in the first test: a chain that loops gives 8 ships and fails the
    // check for 3.
    for (uint16_t i = player->firstShip; i != 0xFFFF && ships < 8; i = state.ships.GetShip(i)->nextOfOwner) {
        const CShip& ship = *state.ships.GetShip(i);
        EXPECT_EQ(ship.town, kHome);
        EXPECT_FALSE(state.names.GetShipName(ship.nameIndex).empty());
        ++ships;
    }
    EXPECT_EQ(ships, 3);
}

} // namespace
