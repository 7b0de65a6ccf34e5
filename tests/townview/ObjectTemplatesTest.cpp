// The view's object templates: the object folder's list (or, without one,
// the folder itself) fills the object table once a game starts, the files
// that cannot be used are left out, and the streets are sorted into the
// groups of the neighbours they join.
#include "townview/ObjectKit.h"

#include "2DLib/ScriptCache.h"
#include "kit/GraphicsLibrary.h"
#include "kit/MessageBoxes.h"
#include "kit/TempDir.h"
#include "townview/LightningView.h"
#include "townview/TextureCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace velmora {
namespace {

constexpr uint8_t kGround = 40, kStreet = 23;

class ObjectTemplatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(320, 200));
        CTextureCache::Clear();
        g_ScriptCache.Clear();
        dir.Write("scripts/iso.ini", "[LIGHTNINGVIEW0]\n"
                                     "TilePath = ./iso/objects/\nTileFormat = obj\nShaderFormat = png\n"
                                     "CreaturePath = ./iso/creatures/\nCreatureFormat = lcr\nSpawnFormat = spw\n"
                                     "NodesFormat = nod\nTownFormat = map\nTownPath = ./iso/maps\n"
                                     "SampleTile = none.png\nTileSize = 34 21 0\nDownVector = 17 11 0\n");
        test::WritePicture(dir.File("tex/piece.tga"), 34, 22, 0xFF608040);
        view.SetSize(200, 120, 0);
    }
    void TearDown() override {
        view.Reset();
        g_ScriptCache.Clear();
        CTextureCache::Clear();
    }

    // An object file of the folder; header value 1 is a street's key.
    void WriteObject(const std::string& name, uint16_t index, uint8_t type, int32_t key = 0,
                     const std::string& texture = "tex/piece.tga") {
        ObjectFileSpec s;
        s.index = index;
        s.type = type;
        s.image = {0, 0, 34, 22};
        s.headerValues = {0, key};
        s.strips = {{0, 0, 34, 22}};
        s.texture = texture;
        const auto bytes = WriteObjectFile(s);
        std::filesystem::create_directories(dir.File("iso/objects"));
        std::ofstream(dir.File("iso/objects/" + name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    }
    void WriteList(const std::string& bytes) {
        std::ofstream(dir.File("iso/objects/files.lst"), std::ios::binary).write(bytes.data(), long(bytes.size()));
    }
    // Four streets of groups 5, 2, 5, 0 at indices 10..13, two ground
    // pieces, one naming a missing texture and one reusing an index.
    void WriteFolder() {
        WriteObject("g1.obj", 1, kGround);
        WriteObject("g2.obj", 2, kGround);
        WriteObject("s_a.obj", 10, kStreet, 0x35);
        WriteObject("s_b.obj", 11, kStreet, 2);
        WriteObject("s_c.obj", 12, kStreet, 5);
        WriteObject("s_d.obj", 13, kStreet, 0);
        WriteObject("bad.obj", 20, kGround, 0, "tex/missing.tga");
        WriteObject("dup.obj", 1, kStreet, 3);
    }
    void LoadAll() {
        test::MessageBoxRecorder boxes; // the fixture has no detect bitmap
        view.LoadIsoData();
    }

    test::TempDir dir{true};
    CLightningView view;
};

TEST_F(ObjectTemplatesTest, TheListFillsTheTableAndSortsTheStreetsIntoTheirGroups) {
    WriteFolder();
    // A missing name is passed over; the last name ends at the end of the list.
    using namespace std::string_literals;
    WriteList("g1.obj\0missing.obj\0s_a.obj\0s_b.obj\0s_c.obj\0s_d.obj\0bad.obj\0\0dup.obj\0g2.obj"s);
    LoadAll();
    CIsoObjectTable& table = view.GetObjects();
    EXPECT_EQ(table.TypeList(kGround), (std::vector<uint16_t>{1, 2}));
    EXPECT_EQ(table.Get(20), nullptr) << "an object whose file does not load leaves the table";
    ASSERT_NE(table.Get(1), nullptr);
    EXPECT_EQ(table.Get(1)->GetType(), kGround) << "the first file of an index keeps it";
    // The exchange sort by group: groups 0, 2, 5, 5.
    EXPECT_EQ(table.TypeList(kStreet), (std::vector<uint16_t>{13, 11, 12, 10}));
    const uint8_t starts[17] = {0, 1, 1, 2, 2, 2, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
    for (int g = 0; g <= 16; ++g) EXPECT_EQ(view.GetStreetGroupStart(g), starts[g]) << "group " << g;
    EXPECT_EQ(table.TemplateCount(), 13u);
}

TEST_F(ObjectTemplatesTest, WithoutAListTheFolderIsWalkedAndAnEmptyListLoadsNothing) {
    WriteFolder();
    LoadAll();
    // The folder is walked in name order, so "dup.obj" takes index 1 first.
    CIsoObjectTable& table = view.GetObjects();
    EXPECT_EQ(table.TypeList(kGround), (std::vector<uint16_t>{2}));
    EXPECT_EQ(table.TypeList(kStreet), (std::vector<uint16_t>{13, 11, 1, 12, 10}));
    EXPECT_EQ(table.Get(20), nullptr);
    EXPECT_EQ(view.GetStreetGroupStart(16), 5);

    view.Reset();
    WriteList("");
    LoadAll();
    for (int type = 0; type < kObjectTypeCount; ++type) EXPECT_TRUE(view.GetObjects().TypeList(type).empty());
    EXPECT_EQ(view.GetStreetGroupStart(16), 0);
}

} // namespace
} // namespace velmora
