#include "TownTestKit.h"
#include "WorldFixture.h"

#include "common/Hash.h"

#include <gtest/gtest.h>


using namespace velmora;
using namespace velmora::test;

namespace {

class WorldSave : public ::testing::Test {
protected:
    void SetUp() override {
        MakeWorld(world, 5, 6);
        world.RebuildDistanceMatrix([](uint8_t a, uint8_t b) { return static_cast<uint8_t>(a * 7 + b); });
        world.FindKontor(1, 2, true);
        world.FindKontor(2, 2, true);
        world.FindKontor(1, 3, true);
        world.CloseKontor(2, 2);
        uint16_t b = world.AllocBusiness();
        world.FindKontor(1, 3, false)->firstBusiness = b;
        world.GetBusiness(b)->type = 9; // a grain farm
        world.GetBusiness(b)->workers = 12;
        world.GetBusiness(b)->town = 3;
        world.GetMerchant(4)->cash = 123456;
        world.markedTown = 2;
        world.aldermanMerchant = 4;
        world.townRequests[2].bytes[5] = 99;
        RunWorld(world, world.tick + 3 * kTicksPerDay + 17);
        image = WorldBytes(world);
    }
    SessionReset session;
    CWorld world;
    std::vector<uint8_t> image;
};

// Offsets of the header that the tests below patch.
constexpr size_t kTownCountAt = 6;
constexpr size_t kHeaderEnd = 198;

// The image with its town blocks in the layout of an older version.
std::vector<uint8_t> WithOldTowns(const CWorld& world, const std::vector<uint8_t>& image, uint32_t version) {
    std::vector<uint8_t> old(image.begin(), image.begin() + long(kHeaderEnd));
    size_t at = kHeaderEnd;
    for (uint32_t i = 0; i < world.GetTownCount(); ++i) {
        const std::vector<uint8_t> town = SaveTownAsVersion(*world.GetTown(i), version);
        old.insert(old.end(), town.begin(), town.end());
        at += world.GetTown(i)->GetSaveSize();
    }
    old.insert(old.end(), image.begin() + long(at), image.end());
    if (version >= CForeignPlace::kVersionContracts) return old;
    // Below 114 the places are sixteen, without contracts; the offers' flag
    // and the marked town follow them.
    size_t places = 0;
    for (int i = 0; i < kForeignPlacesInPlay; ++i) places += world.foreignPlaces[i].GetSaveSize();
    const std::vector<uint8_t> tail(old.end() - 2, old.end());
    old.resize(old.size() - 2 - places);
    for (int i = 0; i < kForeignPlaceRecords; ++i) {
        ByteWriter w;
        SaveFields(world.foreignPlaces[std::min(i, kForeignPlacesInPlay - 1)], w, version);
        old.insert(old.end(), w.Data().begin(), w.Data().end());
    }
    old.insert(old.end(), tail.begin(), tail.end());
    return old;
}

} // namespace

TEST_F(WorldSave, SaveLoadSaveGivesTheSameBytes) {
    EXPECT_EQ(image.size(), world.GetSaveSize());
    // Recorded from a run: the image's bytes as the format lays them out.
    EXPECT_EQ(HashBytes(image), 0xfa26c971d15f0e24ull);
    CWorld loaded;
    ByteReader r(image);
    std::string error;
    ASSERT_TRUE(loaded.Load(r, kSaveVersion, &error)) << error;
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(WorldBytes(loaded), image);
    EXPECT_EQ(loaded.tick, world.tick);
    EXPECT_EQ(loaded.day, world.day);
    EXPECT_EQ(loaded.GetTownDistance(4, 2), 30);
    EXPECT_EQ(loaded.GetMerchant(4)->cash, 123456);
    EXPECT_EQ(loaded.FindKontor(1, 3, false)->firstBusiness, world.FindKontor(1, 3, false)->firstBusiness);
    EXPECT_EQ(loaded.markedTown, 2);
    // The header fields lie where the format puts them.
    EXPECT_EQ(image[kTownCountAt], 5);
    EXPECT_EQ(image[kHeaderEnd - 84 - 2], 4); // aldermanMerchant
    EXPECT_EQ(image.back(), 2);                // markedTown
    EXPECT_EQ(image[image.size() - 2], 0);     // no pending offers
}

TEST_F(WorldSave, TwoWorldsRunFromOneStartStayEqual) {
    CWorld a, b;
    ByteReader ra(image), rb(image);
    ASSERT_TRUE(a.Load(ra, kSaveVersion));
    ASSERT_TRUE(b.Load(rb, kSaveVersion));
    RunWorld(a, a.tick + 9 * kTicksPerDay + 5);
    RunWorld(b, b.tick + 9 * kTicksPerDay + 5);
    EXPECT_EQ(WorldHash(a), WorldHash(b));
    // Running on from a reload equals running on directly.
    RunWorld(world, world.tick + 9 * kTicksPerDay + 5);
    EXPECT_EQ(WorldHash(world), WorldHash(a));
}

TEST_F(WorldSave, DamagedBlocksAreRefusedAndTheWorldIsUntouched) {
    CWorld target;
    MakeWorld(target, 2, 1);
    const std::vector<uint8_t> before = WorldBytes(target);

    struct Damage {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Damage> cases;
    for (size_t cut : {size_t(0), size_t(10), kHeaderEnd - 1, kHeaderEnd + 3, image.size() / 2, image.size() - 1})
        cases.push_back({"cut short", std::vector<uint8_t>(image.begin(), image.begin() + long(cut))});
    {
        auto d = image;
        d[kTownCountAt] = 41;
        cases.push_back({"41 towns", d});
    }
    {
        auto d = image;
        d[kTownCountAt + 3] = 0x80; // a huge town count
        cases.push_back({"huge town count", d});
    }
    {
        auto d = image;
        d[1] = 12; // month 12
        cases.push_back({"impossible month", d});
    }
    {
        // The marker after the distance matrix.
        auto d = image;
        size_t towns = 0;
        for (uint32_t i = 0; i < world.GetTownCount(); ++i) towns += world.GetTown(i)->GetSaveSize();
        size_t marker = kHeaderEnd + towns + 25;
        ASSERT_EQ(d[marker], 0xF1);
        d[marker + 2] = 0;
        cases.push_back({"marker", d});
    }
    {
        auto d = image;
        d[d.size() - 2] = 7; // offer flag neither 0 nor 1
        cases.push_back({"offer flag", d});
    }
    for (const Damage& c : cases) {
        ByteReader r(c.bytes);
        std::string error;
        EXPECT_FALSE(target.Load(r, kSaveVersion, &error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
        EXPECT_EQ(WorldBytes(target), before) << c.what;
    }
    ByteReader r(image);
    std::string error;
    EXPECT_FALSE(target.Load(r, kSaveVersion + 1, &error));
    EXPECT_NE(error.find("newer"), std::string::npos);
}

TEST_F(WorldSave, CircularChainsAreRefused) {
    // Office chains that run in a circle would hang every walk over them.
    CWorld bad;
    MakeWorld(bad, 2, 2);
    CKontor* a = bad.FindKontor(0, 1, true);
    CKontor* b = bad.FindKontor(1, 1, true);
    a->nextInTown = bad.GetKontorIndex(b);
    auto bytes = WorldBytes(bad);
    CWorld target;
    ByteReader r(bytes);
    std::string error;
    EXPECT_FALSE(target.Load(r, kSaveVersion, &error));
    EXPECT_NE(error.find("circle"), std::string::npos);
}

TEST_F(WorldSave, OlderLayoutsLoadByTheirVersionGates) {
    // Merchant records have version gates of their own (tested with the
    // merchant); a world without merchants isolates the world's gates.
    CWorld world;
    MakeWorld(world, 5, 0);
    world.markedTown = 2;
    RunWorld(world, world.tick + 17);
    const std::vector<uint8_t> image = WorldBytes(world);
    CWorld loaded;
    // Below 109 there is no trailing marked town.
    {
        std::vector<uint8_t> old = WithOldTowns(world, image, 108);
        old.pop_back();
        ByteReader r(old);
        ASSERT_TRUE(loaded.Load(r, 108));
        EXPECT_TRUE(r.AtEnd());
        EXPECT_EQ(loaded.markedTown, 0xFF);
    }
    // Below 94 four more bytes follow the merchant count; below 90 the towns'
    // marker is missing.
    {
        std::vector<uint8_t> old = WithOldTowns(world, image, 89);
        old.pop_back();
        size_t towns = 0;
        for (uint32_t i = 0; i < world.GetTownCount(); ++i) towns += SaveTownAsVersion(*world.GetTown(i), 89).size();
        size_t marker = kHeaderEnd + towns + 25;
        old.erase(old.begin() + long(marker), old.begin() + long(marker) + 4);
        old.insert(old.begin() + 16, {9, 9, 9, 9});
        ByteReader r(old);
        std::string error;
        ASSERT_TRUE(loaded.Load(r, 89, &error)) << error;
        EXPECT_TRUE(r.AtEnd());
        EXPECT_EQ(loaded.tick, world.tick);
        EXPECT_EQ(loaded.GetTownCount(), 5u);
    }
}
