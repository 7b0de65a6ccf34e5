// The object files of the generated data set: every listed file loads into
// the view's object table, its textures are 8-bit on the town palette, and
// contact sheets drawn on the null video show every piece, the snow, and
// every building and piece of scenery with its shadow.
#include "townview/AnimControllers.h"
#include "townview/BuildingObjects.h"
#include "townview/ProductionBuildings.h"
#include "townview/SceneryObjects.h"
#include "townview/IsoObjectTable.h"
#include "townview/ObjectFactory.h"
#include "townview/StaticObjects.h"
#include "townview/ObjectKit.h"
#include "townview/TextureCache.h"
#include "world/TileGeometry.h"

#include "2DLib/ArchiveStream.h"
#include "2DLib/FrameClock.h"
#include "kit/GraphicsLibrary.h"
#include "kit/MessageBoxes.h"
#include "kit/SoundOnFakeAudio.h"
#include "platform/base/FilePath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

namespace velmora {
namespace {

class GeneratedObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_old = std::filesystem::current_path();
        std::filesystem::current_path(VELMORA_DATA_DIR);
        ASSERT_TRUE(test::OpenTestScreen(640, 400));
        CTextureCache::Clear();
        std::string list;
        ASSERT_TRUE(ReadWholeFile("iso/objects/files.lst", list));
        ASSERT_FALSE(list.empty());
        ASSERT_EQ(list.back(), '\0'); // the last name ends inside the file
        for (size_t at = 0; at < list.size();) {
            const size_t end = list.find('\0', at);
            names.push_back(list.substr(at, end - at));
            at = end + 1;
        }
        test::MessageBoxRecorder boxes;
        for (const std::string& name : names) {
            const std::string path = "iso\\objects\\" + name;
            CArchiveStream stream;
            ASSERT_TRUE(stream.Open(path.c_str())) << name;
            uint16_t index = 0;
            int32_t type = 0;
            ASSERT_TRUE(ReadObjectIndex(stream, index) && ReadObjectType(stream, type)) << name;
            stream.Close();
            auto* obj = new test::TestObject(nullptr, uint8_t(type));
            ASSERT_TRUE(table.Put(obj, index)) << name << ": index " << index << " used twice";
            ASSERT_TRUE(obj->Load(path.c_str())) << name;
            EXPECT_EQ(obj->data.type, type) << name;
            byName[name] = obj;
        }
        EXPECT_TRUE(boxes.texts.empty());
        table.Finalize();
    }
    void TearDown() override {
        table.Clear();
        std::filesystem::current_path(m_old);
    }

    // Lays a piece three rows deep on the staggered grid, so its seams show.
    void DrawPatch(const CStdObjData& d, int x, int y) {
        rdx_SetRenderSource(d.mainTexture);
        const SpriteFrame& s = d.strips[0];
        for (int row = 0; row < 4; ++row)
            for (int col = 0; col < 2; ++col)
                rdx_DrawBitmapRect(s.x, s.y, x + col * 34 + (row % 2) * 17, y + row * 11, s.width, s.height);
    }
    static uint64_t Brightness(int x, int y, int w, int h) {
        uint64_t sum = 0;
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i) {
                const uint32_t p = test::PixelAt(i, j);
                sum += (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF);
            }
        return sum;
    }

    // One-tile pieces of the ground layer: land, water, beach, streets and
    // jetties.
    static bool IsGroundPiece(uint8_t type) {
        return type == 14 || type == 17 || type == 23 || type == 24 || type == 26 || type == 40;
    }

    // The shown screen grabbed as a contact sheet into the tests' output
    // folder: the working folder is the data set, which every test reads.
    static bool GrabSheet(const std::string& name) {
        const std::filesystem::path folder = std::filesystem::path(VELMORA_TEST_OUTPUT_DIR) / "sheets";
        std::filesystem::create_directories(folder);
        return rdx_GrabScreen(0, (folder / name).c_str()) != 0;
    }

    // Loads every listed file as the view does: the factory makes a
    // prototype of the file's type, which loads the file into its class's
    // looks. `order` gets the objects in the list's order.
    void LoadThroughTheFactory(CIsoObjectTable& made, std::vector<CStdObj*>* order = nullptr) {
        table.Clear();
        CBauernhofGetreide::List().clear();
        CBauernhofHanf::List().clear();
        CBauernhofSchafe::List().clear();
        CBauernhofRinder::List().clear();
        CImkerei::List().clear();
        CWeinberg::List().clear();
        test::MessageBoxRecorder boxes;
        for (const std::string& name : names) {
            const std::string path = "iso\\objects\\" + name;
            int32_t type = 0;
            std::vector<int32_t> values;
            ASSERT_TRUE(ReadObjectHeader(path.c_str(), type, values)) << name;
            CStdObj* obj = CreateIsoObject(uint32_t(type), 0, true);
            ASSERT_NE(obj, nullptr) << name;
            ASSERT_TRUE(obj->Load(path.c_str())) << name;
            ASSERT_TRUE(made.Put(obj, obj->GetIndex())) << name;
            if (order) order->push_back(obj);
        }
        EXPECT_TRUE(boxes.texts.empty());
        made.Finalize();
    }

    std::vector<std::string> names;
    std::map<std::string, test::TestObject*> byName;
    CIsoObjectTable table;

private:
    std::filesystem::path m_old;
};

TEST_F(GeneratedObjectsTest, EveryListedFileLoadsWithItsTexturesOnTheTownPalette) {
    EXPECT_GE(table.TypeCount(40), 13u); // grass, earth, sand and mud in variants
    EXPECT_GE(table.TypeCount(14), 4u);
    EXPECT_EQ(table.TypeCount(17), 4u);
    // The view's fallback rock is the first 1 x 1 object of type 19: a rock,
    // never a piece of the shore.
    ASSERT_FALSE(table.TypeList(19).empty());
    const CStdObjData& rock = static_cast<test::TestObject*>(table.Get(table.TypeList(19)[0]))->data;
    EXPECT_GT(rock.height, kStandardTileShape.tileH + 1);
    for (const auto& [name, obj] : byName) {
        const CStdObjData& d = obj->data;
        if (!IsGroundPiece(d.type)) continue;
        RdxTextureInfo info{};
        ASSERT_TRUE(rdx_GetTextureInfo(d.mainTexture, &info)) << name;
        EXPECT_EQ(info.bitsPerPixel, 8) << name;
        EXPECT_NE(d.fogTexture, 0) << name;
        ASSERT_EQ(d.strips.size(), 1u) << name;
        EXPECT_EQ(d.strips[0].width, 34) << name;
        EXPECT_EQ(d.strips[0].height, 22) << name;
        RdxLockInfo lock{};
        ASSERT_TRUE(rdx_LockTexture(d.mainTexture, &lock, kRdxLockRead)) << name;
        ASSERT_TRUE(lock.palette) << name;
        EXPECT_EQ(lock.palette[0] & 0xFFFFFF, 0xFF00FFu) << name; // the colour key
        rdx_UnlockTexture(d.mainTexture);
        // The sea takes no snow.
        if (d.type == 14 || d.type == 17 || d.type == 24) continue;
        EXPECT_EQ(d.snow, 1) << name;
        ASSERT_TRUE(d.winter) << name;
        for (int slot = 0; slot < kWinterSlots; ++slot) EXPECT_NE((*d.winter)[size_t(slot)], 0) << name << slot;
    }
}

TEST_F(GeneratedObjectsTest, ContactSheetShowsEveryPieceAndSnowAtLevelForty) {
    // Sheets of 35 pieces; the grab reads the shown screen.
    const RdxRect all{0, 0, 640, 400};
    auto show = [&](int sheet) {
        rdx_SetRenderSource(kRdxBackBuffer);
        rdx_SetRenderDest(kRdxScreen);
        rdx_Blt(&all, 0, 0);
        rdx_SetRenderDest(kRdxBackBuffer);
        EXPECT_TRUE(GrabSheet(sheet ? "objects_sheet_" + std::to_string(sheet) + ".png" : "objects_sheet.png"));
    };
    int n = 0;
    for (const std::string& name : names) {
        if (!IsGroundPiece(byName[name]->data.type)) continue;
        if (n % 35 == 0) {
            if (n) show(n / 35 - 1);
            rdx_SetRenderDest(kRdxBackBuffer);
            rdx_SetConstantColor(0xFF000000);
            rdx_FillSolidRect(0, 0, 640, 400);
            rdx_SetConstantColor(0xFFFFFFFF);
        }
        const int x = 8 + (n % 7) * 90, y = 8 + (n % 35 / 7) * 70;
        DrawPatch(byName[name]->data, x, y);
        // The middle of the patch is covered: the piece was drawn.
        EXPECT_NE(test::PixelAt(x + 34, y + 22) & 0xFFFFFF, 0u) << name;
        ++n;
    }
    show((n - 1) / 35);

    const CStdObjData& grass = byName.at("grass_1.obj")->data;
    rdx_SetConstantColor(0xFF000000);
    rdx_FillSolidRect(0, 0, 640, 400);
    rdx_SetConstantColor(0xFFFFFFFF);
    DrawPatch(grass, 10, 10);
    const uint64_t green = Brightness(27, 21, 34, 22);
    CTextureCache::SetSnowLevel(40);
    DrawPatch(grass, 10, 10);
    const uint64_t snowy = Brightness(27, 21, 34, 22);
    EXPECT_GT(snowy, green + green / 5); // the lit faces whiten
    CTextureCache::SetSnowLevel(0);
    DrawPatch(grass, 10, 10);
    EXPECT_EQ(Brightness(27, 21, 34, 22), green);
}

TEST_F(GeneratedObjectsTest, TheFactoryLoadsEveryHouseLookWithItsFlames) {
    CIsoObjectTable made;
    LoadThroughTheFactory(made);
    rdx_SetRenderDest(kRdxBackBuffer);
    rdx_SetConstantColor(0xFF000000);
    rdx_FillSolidRect(0, 0, 640, 400);
    rdx_SetConstantColor(0xFFFFFFFF);
    int n = 0;
    for (const int type : {42, 80, 81})
        for (const int facing : {32, 224})
            for (int v = 0; v < 3; ++v) {
                const int look = 36 + CWohnhaus::KindBase(type) + v + (facing == 224 ? 9 : 0);
                const CStdObjData& d = CWohnhaus::Look(look);
                ASSERT_EQ(d.strips.size(), 3u) << look;
                EXPECT_EQ(d.type, type) << look;
                ASSERT_NE(d.site, nullptr) << look << ": every house rises out of its site";
                // The site lies under the house's own picture.
                EXPECT_EQ(d.site->OffsetX(), d.sourceX) << look;
                // Each flame stands on the site's diamond: across in the high
                // 16 bits, down in the low.
                if (const SpriteFrame* site = d.site ? d.site->Frame(0) : nullptr)
                    for (int i = 0; i < 4; ++i) {
                        const uint32_t a = d.site->Parameter(size_t(i));
                        const float across = float(a >> 16) - site->width / 2.0f, down = float(a & 0xFFFF) - site->height / 2.0f;
                        EXPECT_LE(std::abs(across) / (site->width / 2.0f) + std::abs(down) / (site->height / 2.0f), 1.0f)
                            << look << " flame " << i;
                    }
                CWohnhaus house;
                g_ObjectView.regionStyle = 2;
                house.SetLook(type, v, facing);
                EXPECT_EQ(house.GetLook(), look);
                EXPECT_EQ(house.GetFacing(), facing);
                const int x = 40 + (n % 6) * 100, y = 110 + (n / 6) * 130;
                house.DrawTinted(x, y, 0xFFFFFFFF);
                EXPECT_NE(test::PixelAt(x, y - 20) & 0xFFFFFF, 0u) << look; // the lit wall
                ++n;
            }
    const RdxRect all{0, 0, 640, 400};
    rdx_SetRenderSource(kRdxBackBuffer);
    rdx_SetRenderDest(kRdxScreen);
    rdx_Blt(&all, 0, 0);
    rdx_SetRenderDest(kRdxBackBuffer);
    EXPECT_TRUE(GrabSheet("houses_sheet.png"));
    ASSERT_NE(FireTable(), nullptr);
    ASSERT_NE(SmokeTable(), nullptr);
    EXPECT_EQ(FireTable()->FrameCount(), 4);
    made.Clear();
    g_ObjectView = {};
}

TEST_F(GeneratedObjectsTest, EveryTypeTheTownPlacesHasALoadedObjectAndLook) {
    CIsoObjectTable made;
    LoadThroughTheFactory(made);
    // Public buildings, harbour, towers, offices, walls, barn, well,
    // workshops and farms, the mine, monuments, reefs, rocks and furniture.
    std::vector<int> placed = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 21, 27, 41, 44, 45, 46, 47, 51, 55, 18, 19, 20, 13, 15, 25, 26};
    for (int t = 82; t <= 105; ++t) placed.push_back(t);
    for (const int type : placed) EXPECT_GT(made.TypeCount(type), 0u) << type;

    // The looks that region style 2 and the placing parameters ask for (a
    // town of each region places its own landmarks: the view's tests).
    struct Look {
        const char* what;
        std::function<bool(int)> present;
        std::vector<int> looks;
    };
    const Look looks[] = {
        {"harbour and gate towers", CTowerObject::IsPresent, {2, 7}},
        {"office stages", CSpielerKontor::IsPresent, {0, 1, 2, 3, 4}},
        {"wall tower directions", CMauerturm::IsPresent, {20, 21, 22, 23, 24, 25, 26, 27, 28, 29}},
        {"wall pieces in both facings", CWallObject::IsPresent, {12, 13, 14, 15, 16, 17}},
        {"warehouse facings", CLagerhaus::IsPresent, {0, 1}},
        {"mine facings", [](int f) { return !CMine::Facing(f).strips.empty(); }, {0, 1}},
    };
    for (const Look& l : looks)
        for (const int look : l.looks) EXPECT_TRUE(l.present(look)) << l.what << " " << look;
    // A farm's base look and two looks of field.
    for (const VariantList* list : {&CBauernhofGetreide::List(), &CBauernhofHanf::List(), &CBauernhofSchafe::List(),
                                    &CBauernhofRinder::List(), &CImkerei::List(), &CWeinberg::List()})
        EXPECT_EQ(list->size(), 3u);
    // The 1 x 1 reef and rock the view falls back on (key 0x10001).
    for (const int type : {18, 19}) {
        bool oneByOne = false;
        for (const uint16_t i : made.TypeList(type))
            oneByOne |= made.Get(i)->GetFootprintLeft() == 1 && made.Get(i)->GetFootprintRight() == 1;
        EXPECT_TRUE(oneByOne) << type;
    }
    made.Clear();
}

TEST_F(GeneratedObjectsTest, AnimatedBuildingsCarryTheirTracksAndTowersTheirFlagPoints) {
    CIsoObjectTable made;
    LoadThroughTheFactory(made);
    struct Case {
        const char* what;
        const CStdObjData& look;
        std::vector<int> frames; // of each track's first sequence
    };
    const Case cases[] = {
        {"tavern: windows and smoke", CKneipe::Look(0), {2, 6}},
        {"harbour: windows", CHafen::Look(0), {2}},
        {"yard hall: pennant", CWerftGebaeude::Look(0), {3}},
        {"yard: work, carpenters, crane, hull stages, fire", CWerft::Look(0), {1, 3, 4, 3, 4}},
        {"harbour tower: no track", CTowerObject::Look(2), {}},
        {"brewery: steam", CBrauerei::Look(0), {6}},
        {"weavers: the loom", CWeberei::Look(0), {4}},
        {"pitch maker: cauldron and smoke", CPechsiederei::Look(0), {4, 8}},
        {"brickworks: kiln smoke", CZiegelei::Look(0), {8}},
        {"wall piece: defenders", CWallObject::Look(12), {4}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(c.look.tracks.size(), c.frames.size()) << c.what;
        for (size_t t = 0; t < c.frames.size(); ++t) {
            ASSERT_FALSE(c.look.tracks[t].empty()) << c.what << " " << t;
            EXPECT_EQ(c.look.tracks[t][0]->FrameCount(), c.frames[t]) << c.what << " " << t;
            EXPECT_NE(MakeAnimController(c.look.tracks[t][0]->Parameters().size()), nullptr) << c.what << " " << t;
        }
    }
    // A sheet of the animated buildings with every track's first frame over them.
    rdx_SetRenderDest(kRdxBackBuffer);
    rdx_SetConstantColor(0xFF000000);
    rdx_FillSolidRect(0, 0, 640, 400);
    rdx_SetConstantColor(0xFFFFFFFF);
    int left = 10;
    for (const Case& c : cases) {
        const CStdObjData& d = c.look;
        const int top = 380 - d.height;
        rdx_SetRenderSource(d.mainTexture);
        rdx_DrawBitmapRect(d.sourceX, d.sourceY, left, top, d.width, d.height);
        // A frame's offset places it in the texture's columns and the image's rows.
        for (const PartTableList& track : d.tracks) {
            const CSpritePartTable& t = *track[0];
            const SpriteFrame* f = t.Frame(0);
            rdx_SetRenderSource(t.Texture());
            rdx_DrawBitmapRect(f->x, f->y, left + t.OffsetX() - d.sourceX, top + t.OffsetY() - d.sourceY, f->width, f->height);
        }
        left += d.width + 10;
    }
    const RdxRect all{0, 0, 640, 400};
    rdx_SetRenderSource(kRdxBackBuffer);
    rdx_SetRenderDest(kRdxScreen);
    rdx_Blt(&all, 0, 0);
    rdx_SetRenderDest(kRdxBackBuffer);
    EXPECT_TRUE(GrabSheet("animated_sheet.png"));
    for (const int look : {2, 7}) {
        const CTowerObject::Anchor& a = CTowerObject::FlagAnchor(look);
        EXPECT_GT(a.x, 0) << look; // the pole top inside the picture
        EXPECT_GT(a.y, 0) << look;
        EXPECT_LT(a.x, CTowerObject::Look(look).width) << look;
    }
    made.Clear();
}

TEST_F(GeneratedObjectsTest, EveryWorkshopFarmWallAndTreePlaysWhatItsFilesHold) {
    CIsoObjectTable made;
    std::vector<CStdObj*> objects;
    LoadThroughTheFactory(made, &objects); // nothing refused: no message
    const CFrameClock clock = g_FrameClock;
    // A minute of game time in steps of 50 ms through a table: the frames and
    // sequences it shows.
    auto play = [](IAnimController& c, const PartTableList& seqs, const CStdObjData& d) {
        std::set<int> shown;
        g_FrameClock.gameClock = 1000;
        for (int step = 0; step < 1200; ++step) {
            g_FrameClock.gameClock += 50;
            c.Update(seqs, 100, 200, d.strips[0], d, true);
            if (!(c.TrackState() & kTrackStopped)) shown.insert((c.TrackState() & kTrackSequenceMask) * 256 + c.CurrentFrame());
        }
        return shown;
    };
    // Every standard track of every look plays more than one frame.
    std::set<int> playing;
    for (CStdObj* obj : objects) {
        const CStdObjData* d = obj->GetData();
        ASSERT_NE(d, nullptr);
        for (size_t t = 0; t < d->tracks.size(); ++t) {
            const PartTableList& seqs = d->tracks[t];
            auto c = seqs.empty() ? nullptr : MakeAnimController(seqs[0]->Parameters().size());
            if (!c) continue; // a tower's flag point
            // A still picture while the building works (the yard's timber)
            // has one frame to show.
            const size_t frames = seqs.size() > 1 || seqs[0]->FrameCount() > 1 ? 2 : 1;
            EXPECT_GE(play(*c, seqs, *d).size(), frames) << "object " << d->index << " track " << t;
            playing.insert(d->type);
        }
    }
    // Taverns, harbour and yard; the wall's defenders; the farms and
    // workshops that play standard tracks.
    for (const int type : {1, 2, 21, 27, 47, 85, 86, 88, 89, 90, 91, 92, 93, 94, 97, 98, 99})
        EXPECT_TRUE(playing.count(type)) << type;
    for (int look = 0; look < 6; ++look) {
        const CStdObjData& wall = CWallObject::Look(12 + look);
        ASSERT_EQ(wall.tracks.size(), 1u) << look;
        EXPECT_EQ(wall.tracks[0].size(), 2u) << "archers, then the pitch pot " << look;
    }

    // The hand-animated buildings' tables: every set playable by its
    // controller, every table stepping by its own frame time.
    auto steps = [](const CSpritePartTable* t) { return t && t->FrameCount() > 1 && t->Parameter(kAnimFrameTime) > 0; };
    auto setPlays = [&](const PartTableList& set, size_t params, size_t count) {
        ASSERT_EQ(set.size(), count);
        for (const auto& t : set) {
            EXPECT_EQ(t->Parameters().size(), params);
            EXPECT_GT(t->FrameCount(), 0);
        }
        EXPECT_EQ(CheckAnimationTrack(set), "");
        auto c = MakeAnimController(params);
        ASSERT_NE(c, nullptr);
        const CStdObjData& any = *objects[0]->GetData();
        EXPECT_GE(play(*c, set, any).size(), 2u);
    };
    {
        SCOPED_TRACE("grain farm: six stages on every look, sowers and reapers");
        const FarmClassData& grain = CBauernhofGetreide::Class();
        for (uint8_t v = 0; v < 3; ++v) ASSERT_TRUE(grain.Stages(v) && grain.Stages(v)->FrameCount() == 6) << int(v);
        setPlays(grain.sowing, 9, 3);
        setPlays(grain.harvest, 9, 3);
        EXPECT_EQ(grain.period, 1u);
    }
    {
        SCOPED_TRACE("hemp farm: four stages, the hoers");
        const FarmClassData& hemp = CBauernhofHanf::Class();
        for (uint8_t v = 0; v < 3; ++v) ASSERT_TRUE(hemp.Stages(v) && hemp.Stages(v)->FrameCount() == 4) << int(v);
        setPlays(hemp.sowing, 9, 2);
    }
    {
        SCOPED_TRACE("ironworks: the furnace's two loops, six smelters' scenes, its smoke");
        const CEisenhuette::ClassData& iron = CEisenhuette::Class();
        ASSERT_EQ(iron.furnace.size(), 2u);
        for (const auto& t : iron.furnace) EXPECT_TRUE(steps(t.get()));
        setPlays(iron.workers, 7, 6);
        EXPECT_EQ(iron.workers[5]->Parameter(kAnimGroup), 1u) << "tapping the furnace is a group of its own";
        EXPECT_TRUE(steps(iron.smoke.get()));
    }
    for (const auto& t : CFischerhaus::Tables()) EXPECT_TRUE(steps(t.get())) << "the fishermen's nets and mender";
    for (size_t t = 0; t < CSaegewerk::Tables().size(); ++t) EXPECT_TRUE(steps(CSaegewerk::Tables()[t].get())) << "sawmill table " << t;

    // Trees sway through their copies and have a look for every winter.
    size_t trees = 0;
    for (const uint16_t i : made.TypeList(20)) {
        auto* tree = dynamic_cast<CAnimatedScenery*>(made.Get(i));
        ASSERT_NE(tree, nullptr);
        EXPECT_TRUE(tree->IsAnimated()) << i;
        EXPECT_EQ(tree->Frames().FrameCount(), 6) << i;
        const CStdObjData& d = *tree->GetData();
        ASSERT_TRUE(d.winter) << i;
        for (int slot = 0; slot < kWinterSlots; ++slot) EXPECT_NE((*d.winter)[size_t(slot)], 0) << i << " slot " << slot;
        const uint8_t phase = tree->GetPhase();
        g_FrameClock.gameClock += 10000;
        tree->AdvanceFrame();
        EXPECT_NE(tree->GetPhase(), phase) << i;
        // Below the detail level that switches it on, a tree stands still.
        CAnimatedScenery::SetDetailSwitch(false);
        tree->UpdateAnimated();
        EXPECT_FALSE(tree->IsAnimated()) << i;
        CAnimatedScenery::SetDetailSwitch(true);
        tree->UpdateAnimated();
        EXPECT_TRUE(tree->IsAnimated()) << i;
        ++trees;
    }
    EXPECT_EQ(trees, 4u);
    // The flagstones' wet look for each winter level, the first one current.
    const CMauer::Fade& fade = CMauer::State();
    for (int level = 0; level < kWinterSlots; ++level) EXPECT_NE(fade.alternates[size_t(level)], 0) << level;
    EXPECT_EQ(fade.current, fade.alternates[0]);
    g_FrameClock = clock;
    made.Clear();
    CMauer::ResetEffect();
}

TEST_F(GeneratedObjectsTest, EveryBuildingThatAsksForASoundHasOneAndTheFieldsHaveNone) {
    // The lists of the iso script's building sounds (base 10000, five a type).
    auto list = [](int type) { return 10000 + type * 5; };
    std::vector<int> asking = {0, 1, 8, 85, 86, 87, 88, 89, 90, 91, 92, 93, 94, 96, 97, 98, 99, 100};
    std::vector<int> lists;
    for (const int type : asking) lists.push_back(list(type));
    lists.push_back(list(83));
    lists.push_back(list(84));
    test::SoundOnFakeAudio audio;
    ASSERT_TRUE(audio.Start({}));
    for (const int l : lists) audio.sound.LoadSoundList(CSoundManager::kSoundScript, l);
    for (const int type : asking) EXPECT_GT(audio.sound.FindListSample(list(type)), 0) << type;
    for (const int type : {83, 84}) EXPECT_LE(audio.sound.FindListSample(list(type)), 0) << "the fields are silent " << type;
}

constexpr uint32_t kLawn = 0xFF4A7034;
constexpr int kW = 640, kH = 400, kHalf = 17, kDown = 11;

TEST_F(GeneratedObjectsTest, ContactSheetsDrawEveryBuildingInItsFacingWithItsShadow) {
    CIsoObjectTable made;
    std::vector<CStdObj*> objects;
    LoadThroughTheFactory(made, &objects);
    auto fill = [](int x, int y, int w, int h) {
        rdx_SetConstantColor(kLawn);
        rdx_FillSolidRect(x, y, w, h);
        rdx_SetConstantColor(0xFFFFFFFF);
    };
    auto anyDrawn = [](int x0, int y0, int x1, int y1) {
        for (int y = std::max(y0, 0); y < std::min(y1, kH); ++y)
            for (int x = std::max(x0, 0); x < std::min(x1, kW); ++x)
                if (test::PixelAt(x, y) != kLawn) return true;
        return false;
    };
    int page = 0;
    auto grab = [&] {
        const RdxRect all{0, 0, kW, kH};
        rdx_SetRenderSource(kRdxBackBuffer);
        rdx_SetRenderDest(kRdxScreen);
        rdx_Blt(&all, 0, 0);
        rdx_SetRenderDest(kRdxBackBuffer);
        EXPECT_TRUE(GrabSheet("buildings_sheet_" + std::to_string(page++) + ".png"));
        fill(0, 0, kW, kH);
    };
    rdx_SetRenderDest(kRdxBackBuffer);
    fill(0, 0, kW, kH);
    int x = 0, top = 0, rowH = 0, drawn = 0;
    for (CStdObj* obj : objects) {
        const CStdObjData* d = obj->GetData();
        ASSERT_NE(d, nullptr);
        if (IsGroundPiece(d->type)) continue;
        const int left = d->footprintLeft, right = d->footprintRight;
        const int w = d->width + 50, h = d->height + 40; // room for the shadow
        if (x + w > kW) x = 0, top += rowH, rowH = 0;
        if (top + h > kH) grab(), x = 0, top = 0, rowH = 0;
        EXPECT_NE(obj->GetTexture(), 0) << d->index;
        // The anchor strip's cell point; the others step along the two front
        // edges as the view hands them out.
        const int ax = x + kHalf * (left - 1), ay = top + d->height;
        auto drawStrips = [&] {
            for (int s = 0; s < left + right - 1; ++s) {
                const int k = s - (left - 1);
                obj->DrawStrip(ax + kHalf * k, ay - kDown * std::abs(k), s);
            }
        };
        drawStrips();
        for (int s = 0; s < left + right - 1; ++s) {
            const int k = s - (left - 1);
            const SpriteFrame& r = d->strips[size_t(s)];
            const int sx = d->StripLeft(s, ax + kHalf * k), bottom = ay - kDown * std::abs(k);
            EXPECT_TRUE(anyDrawn(sx, bottom - r.height, sx + r.width, bottom)) << "object " << d->index << " strip " << s;
        }
        // The shadow falls on the lawn, then the object stands over it.
        fill(x, top, w, h);
        ASSERT_NE(obj->GetShadowParts(), nullptr) << d->index;
        const int blend = rdx_SetBlendMode(kRdxBlendMultiply);
        obj->DrawShadow(ax, ay, left - 1);
        rdx_SetBlendMode(blend);
        EXPECT_TRUE(anyDrawn(x, top, x + w, top + h)) << "shadow of " << d->index;
        drawStrips();
        x += w;
        rowH = std::max(rowH, h);
        ++drawn;
    }
    grab();
    EXPECT_GT(drawn, 0);
    made.Clear();
}

} // namespace
} // namespace velmora
