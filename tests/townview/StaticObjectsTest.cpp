// The static object classes and their factory: which class and look each
// type gets, where strips land, the fog colour, the houses' looks from their
// files and their fire.
#include "townview/ObjectKit.h"

#include "kit/GraphicsLibrary.h"
#include "kit/MessageBoxes.h"
#include "kit/TempDir.h"
#include "townview/BuildingObjects.h"
#include "townview/ProductionBuildings.h"
#include "townview/ObjectFactory.h"
#include "townview/TextureCache.h"

#include <gtest/gtest.h>

#include "2DLib/FrameClock.h"
#include "world/Random.h"

#include <fstream>
#include <typeinfo>

namespace velmora {
namespace {

// The looks, the farm's variant list, the flame tables, the texture cache and the view settings
// belong to classes or globals, not to objects, so what one test fills would reach the next. The
// fixture therefore empties them on both sides of a test.
class StaticObjectsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(64, 64));
        CTextureCache::Clear();
        CWohnhaus::ClearLooks();
        CBauernhofGetreide::List().clear();
        g_ObjectView = {};
        // The colour is the brown 0x806040 that the drawing tests look for. It differs from black
        // in each channel, so a pixel compared with 0 shows whether a strip was drawn there.
        test::WritePicture(dir.File("tex/house.tga"), 48, 48, 0xFF806040);
    }
    // Clears what the tests fill through the helpers below, looks before the textures their
    // numbers refer to. Reseeding the generator keeps the draws made in one test from shifting the
    // random choices of the next.
    void TearDown() override {
        CWohnhaus::ClearLooks();
        CBauernhofGetreide::List().clear();
        for (int i = 0; i < CHospital::kLooks; ++i) CHospital::Look(i).Clear();
        CBank::Look(0).Clear();
        ClearFlameTables();
        InterfaceRand().Seed(1);
        g_ObjectView = {};
        CTextureCache::Clear();
    }

    // An object file of a type with header values, on the 48 x 48 texture.
    std::string WriteFile(const std::string& name, uint8_t type, std::vector<int32_t> values,
                          std::vector<ObjectChunkSpec> chunks = {}, uint16_t height = 40) {
        ObjectFileSpec s;
        s.index = 5;
        s.type = type;
        s.image = {0, 0, 16, height};
        s.headerValues = std::move(values);
        // One strip covers the whole image, so the height parameter changes both together. The
        // burning test uses this to give two houses images 30 and 40 high.
        s.strips = {{0, 0, 16, height}};
        s.texture = "tex/house.tga";
        s.chunks = std::move(chunks);
        const auto bytes = WriteObjectFile(s);
        std::ofstream(dir.File(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
        // Gives back the name without the directory. Load takes it in that form, and the scenery
        // test searches the error text for the same name.
        return name;
    }

    // A building look drawn from a one-colour texture in strips 8 wide.
    static void FillLook(CStdObjData& d, uint8_t left, uint8_t right, int texture) {
        // Look objects are reused from case to case, and the strips below are appended, so an
        // earlier look has to go first.
        d.Clear();
        d.mainTexture = texture;
        d.footprintLeft = left;
        d.footprintRight = right;
        // A footprint of left by right cells has left + right - 1 strips. For 3 by 2 that is 4
        // strips, a width of 32 and image columns 0, 8, 16 and 24.
        d.width = uint16_t(8 * (left + right - 1));
        d.height = 10;
        d.index = 1;
        for (int s = 0; s < left + right - 1; ++s) d.strips.push_back({uint16_t(8 * s), 0, 8, 10});
    }
    // A bank 8 wide and 40 high in brown over a red site as high; flame 0 stands at (4, 30) of the site. Fire and smoke tables
    // of 6 and 3 frames, their loops from frames 2 and 1.
    void FillSiteLook() {
        int texture = 0, red = 0;
        test::WritePicture(dir.File("tex/red.tga"), 16, 48, 0xFFFF0000);
        ASSERT_TRUE(CTextureCache::GetTexture("tex/house.tga", texture, 0, 0, -1));
        ASSERT_TRUE(CTextureCache::GetTexture("tex/red.tga", red, 0, 0, -1));
        CStdObjData& d = CBank::Look(0);
        FillLook(d, 1, 1, texture);
        // FillLook made the image and its strip 10 high. Both have to grow to 40 to match the
        // site, or the rows checked by the building tests would not line up.
        d.height = 40;
        d.strips[0].height = 40;
        d.site = std::make_unique<CSpritePartTable>();
        // The three tables lie one after another in a single buffer and are read back through one
        // reader, so the loads below must keep the order of writing: site, fire, smoke.
        ByteWriter w;
        // The first parameter packs an anchor as x in the high half and y in the low half, here
        // (4, 30). The three zeros are flames without an anchor, which do not step.
        WritePartTable(w, {{4u << 16 | 30, 0, 0, 0}, 0, 0, {{0, 0, 8, 40}}, "", 0});
        // The parameters are the frame time in milliseconds and the first frame of the loop. With
        // 100 and 2, a flame runs through frames 2 to 5 and then returns to 2.
        WritePartTable(w, {{100, 2}, 0, 0, {{0, 0, 4, 10}, {4, 0, 4, 10}, {8, 0, 4, 10}, {0, 10, 4, 10}, {4, 10, 4, 10}, {8, 10, 4, 10}}, "", 0});
        WritePartTable(w, {{100, 1}, 0, 0, {{0, 20, 4, 10}, {4, 20, 4, 10}, {8, 20, 4, 10}}, "", 0});
        ByteReader r(w.Data());
        ASSERT_TRUE(d.site->Load(r, red, -1));
        ASSERT_TRUE(LoadFlameTable(false, r, red));
        ASSERT_TRUE(LoadFlameTable(true, r, red));
    }
    // The fill takes its colour from the constant colour, which also tints later draws. It must go
    // back to white here, or the strips would come out black.
    static void ClearScreen() {
        rdx_SetRenderDest(kRdxBackBuffer);
        rdx_SetConstantColor(0xFF000000);
        rdx_FillSolidRect(0, 0, 64, 64);
        rdx_SetConstantColor(0xFFFFFFFF);
    }

    // As a member it is destroyed only after TearDown has run, so the files last as long as the
    // looks and textures made from them.
    test::TempDir dir{true};
};

TEST_F(StaticObjectsTest, FactoryMakesEachTypesClassAndLook) {
    g_ObjectView.regionStyle = 3;
    struct Case {
        uint32_t type, param;
        bool prototype;
        const char* cls; // null: no object
        int byte;        // look, facing or key; -1 unchecked
    };
    // Returns the one number a class exposes for its choice of look, or -1 for a class without
    // one. Rows that expect -1 skip the comparison.
    auto lookOf = [](CStdObj* o) -> int {
        if (auto* m = dynamic_cast<CMine*>(o)) return m->GetFacingIndex();
        if (auto* l = dynamic_cast<CLagerhaus*>(o)) return l->GetLook();
        if (auto* r = dynamic_cast<CRathaus*>(o)) return r->GetLook();
        if (auto* c = dynamic_cast<CStadtKirche*>(o)) return c->GetLook();
        if (auto* k = dynamic_cast<CKapelle*>(o)) return k->GetLook();
        if (auto* p = dynamic_cast<CSpielerKontor*>(o)) return p->GetLook();
        if (auto* t = dynamic_cast<CMauerturm*>(o)) return t->GetLook();
        if (auto* w = dynamic_cast<CWallObject*>(o)) return w->GetLook();
        if (auto* d = dynamic_cast<CDenkmal*>(o)) return d->GetKey();
        return -1;
    };
    // Types 14 and 106 give a generic object as prototype but nothing when placed. For mines and
    // warehouses the parameter is cut to its low byte: 0x160 leaves 0x60, which is 96 and gives
    // the same facing as the row above it.
    const Case cases[] = {
        {14, 0, false, nullptr, -1},
        {14, 0, true, typeid(CStdObjGeneric).name(), -1},
        {106, 0, true, typeid(CStdObjGeneric).name(), -1},
        {106, 0, false, nullptr, -1},
        {82, 0, true, typeid(CStdObjGeneric).name(), -1},
        {6, 0, false, nullptr, -1},
        {55, 0, true, typeid(CDenkmal).name(), 255},
        {18, 0, true, typeid(CRiff).name(), -1},
        {23, 0, false, nullptr, -1},
        {0, 0, false, typeid(CMarkthalle).name(), -1},
        {3, 0, false, typeid(CRathaus).name(), 3},
        {4, 2, false, typeid(CStadtKirche).name(), 14},
        {44, 0x0102, false, typeid(CSpielerKontor).name(), 2},
        {46, 161, false, typeid(CMauerturm).name(), 8 + 20}, // style 3 absent: style 2
        {47, 0xE00001, false, typeid(CWallObject).name(), 1 + 3 + 12},
        {95, 96, false, typeid(CMine).name(), 0},
        {95, 0x160, false, typeid(CMine).name(), 0}, // only the low byte counts
        {95, 0x1A0, false, typeid(CMine).name(), 1},
        {95, 160, true, typeid(CMine).name(), 1},
        {102, 32, false, typeid(CLagerhaus).name(), 0},
        {102, 224, false, typeid(CLagerhaus).name(), 1},
        {102, 0x120, false, typeid(CLagerhaus).name(), 0},
        {105, 0, false, typeid(CKapelle).name(), 3},
        {100, 0, false, typeid(CSaegewerk).name(), -1},
    };
    for (const Case& c : cases) {
        CStdObj* o = CreateIsoObject(c.type, c.param, c.prototype);
        if (!c.cls) {
            EXPECT_EQ(o, nullptr) << c.type;
            continue;
        }
        ASSERT_NE(o, nullptr) << c.type;
        // Dereferencing makes typeid report the object's real class rather than CStdObj, so a
        // factory that returned some other subclass would be caught.
        EXPECT_STREQ(typeid(*o).name(), c.cls) << c.type;
        if (c.byte >= 0) {
            EXPECT_EQ(lookOf(o), c.byte) << c.type << " " << c.param;
        }
        // The pointer is taken by reference and set to null, which the next line checks.
        DestroyIsoObject(o);
        EXPECT_EQ(o, nullptr);
    }
    // Every type of the table gives an object as prototype.
    for (uint32_t t = 0; t < 106; ++t) {
        CStdObj* o = CreateIsoObject(t, 0, true);
        EXPECT_NE(o, nullptr) << t;
        DestroyIsoObject(o);
    }
}

TEST_F(StaticObjectsTest, VariantsAreChosenBeforeTheControllersAreMade) {
    VariantList& list = CBauernhofGetreide::List();
    // Entry 0 is the base look and entries 1 to 3 are the variants to choose from. Only entry 2
    // gets tracks, so a count of three controllers proves that the variant was settled before they
    // were made.
    for (int i = 0; i < 4; ++i) list.push_back(std::make_unique<CStdObjData>());
    list[2]->tracks.resize(3);
    struct Case {
        uint32_t param;
        bool prototype;
        int variant;
        size_t controllers;
    };
    const Case cases[] = {
        {7, false, 2, 3},                        // 7 mod 3 + 1
        {7, true, CStdObjVariant::kNoVariant, 0}, // a prototype has no look until it loads
        {34 * 22, false, 0, 0},                  // outside the tile: the base look
        {3, false, 1, 0},
    };
    for (const Case& c : cases) {
        CStdObj* o = CreateIsoObject(83, c.param, c.prototype);
        auto* farm = dynamic_cast<CBauernhofGetreide*>(o);
        ASSERT_NE(farm, nullptr);
        EXPECT_EQ(farm->GetVariant(), c.variant) << c.param;
        EXPECT_EQ(farm->ControllerCount(), c.controllers) << c.param;
        DestroyIsoObject(o);
    }
    // With the base look alone there are 1 - 1 = 0 variants to take a remainder by, so the
    // parameter 7 that gave variant 2 above must now give 0.
    list.resize(1);
    CBauernhofGetreide one;
    one.Init(7);
    EXPECT_EQ(one.GetVariant(), 0);
}

TEST_F(StaticObjectsTest, StripsLandOnTheirEdgeOfTheFootprint) {
    int texture = 0;
    ASSERT_TRUE(CTextureCache::GetTexture("tex/house.tga", texture, 0, 0, -1));
    struct Case {
        uint8_t left, right;
        int strip, expectLeft;
    };
    // Strips numbered below the left count stand at the cell's own x; the rest stand one strip
    // width further right. For 3 by 2, strip 2 is drawn at 20, but strip 3 at 20 + 8 = 28.
    const Case cases[] = {{1, 1, 0, 20}, {3, 2, 0, 20}, {3, 2, 2, 20}, {3, 2, 3, 28}, {1, 3, 1, 28}};
    for (const Case& c : cases) {
        CStdObjGeneric obj;
        FillLook(*obj.GetSpriteSet(), c.left, c.right, texture);
        EXPECT_EQ(obj.GetSpriteSet()->strips.size(), size_t(c.left + c.right - 1));
        ClearScreen();
        obj.DrawStrip(20, 40, c.strip);
        // The strip fills columns expectLeft to expectLeft + 7 and rows 30 to 39. The checks take
        // both outer columns, the column just beyond each side and the row just below.
        EXPECT_NE(test::PixelAt(c.expectLeft, 35) & 0xFFFFFF, 0u) << c.strip;
        EXPECT_NE(test::PixelAt(c.expectLeft + 7, 30) & 0xFFFFFF, 0u) << c.strip;
        EXPECT_EQ(test::PixelAt(c.expectLeft - 1, 35) & 0xFFFFFF, 0u) << c.strip;
        EXPECT_EQ(test::PixelAt(c.expectLeft + 8, 35) & 0xFFFFFF, 0u) << c.strip;
        EXPECT_EQ(test::PixelAt(c.expectLeft, 40) & 0xFFFFFF, 0u) << c.strip; // the strip stands on y
    }
}

TEST_F(StaticObjectsTest, RivalsBuildingsDrawFoggedAndTheColourComesBack) {
    // A white wall over ground of a known colour: under the fog colour
    // 0xA0A5A5A5 each colour becomes (0xA5 x 0xA0 + ground x 0x5F) / 255.
    constexpr uint32_t kGround = 0xFF204060, kFogged = 0xFF737F8B;
    test::WritePicture(dir.File("tex/white.tga"), 16, 16, 0xFFFFFFFF);
    int texture = 0;
    ASSERT_TRUE(CTextureCache::GetTexture("tex/white.tga", texture, 0, 0, -1));
    FillLook(CHospital::Look(0), 1, 1, texture);
    CMine::Facing(0).Clear();
    FillLook(CMine::Facing(0), 1, 1, texture);
    CHospital hospital;
    CMine mine;
    auto drawn = [](CStdObj& o) {
        rdx_SetRenderDest(kRdxBackBuffer);
        rdx_SetConstantColor(kGround);
        rdx_FillSolidRect(0, 0, 64, 64);
        // A value one step off white tells a draw that puts the caller's colour back from one that
        // simply sets white at the end.
        rdx_SetConstantColor(0xFFFFFFFE);
        o.DrawStrip(20, 40, 0);
        EXPECT_EQ(rdx_GetConstantColor(), 0xFFFFFFFEu);
        return test::PixelAt(22, 35);
    };
    constexpr uint32_t kPlain = 0xFFFFFFFE; // white under the caller's colour
    EXPECT_EQ(drawn(hospital), kPlain);
    g_ObjectView.fogMode = 1;
    g_ObjectView.localPlayer = 0;
    g_ObjectView.drawCellOwner = 0;
    EXPECT_EQ(drawn(hospital), kPlain); // the player's own
    // Fog needs the mode switched on and a cell owner other than the local player. Owner 0 was the
    // player and drew plain; owner 2 is a rival. The mine draws plain even then.
    g_ObjectView.drawCellOwner = 2;
    EXPECT_TRUE(hospital.IsFogged());
    // For the red channel: 165 x 160 + 32 x 95 = 29440, and divided by 255 that is 115, or 0x73.
    EXPECT_EQ(drawn(hospital), kFogged);
    EXPECT_FALSE(mine.IsFogged());
    EXPECT_EQ(drawn(mine), kPlain);
    // TearDown does not touch the mine's facings, so the test empties the one it filled.
    CMine::Facing(0).Clear();
}

TEST_F(StaticObjectsTest, HouseFilesFillTheirLookOrAreRefused) {
    struct Case {
        uint8_t type;
        std::vector<int32_t> values;
        int look; // -1 refused
        uint8_t facing;
    };
    // The values are a flag, key, facing and style; a missing key counts as 0, facing as 32 and
    // style as 2. Accepted looks follow 18 x style + 9 if the facing is 224 + 3 x kind + key, with
    // kinds 0, 1, 2 for types 42, 80, 81. The first row gives 54 + 9 + 3 + 1 = 67. Key 3 and
    // styles 5 and -1 are refused.
    const Case cases[] = {
        {80, {0, 1, 224, 3}, 67, 224}, {80, {0, 0, 32, 3}, 57, 32}, {80, {0, 1, 32}, 40, 32},
        {42, {0}, 36, 32},            {81, {0, 2, 224, 4}, 89, 224}, {42, {0, 3, 32, 2}, -1, 0},
        {81, {0, 0, 32, 5}, -1, 0},   {81, {0, 0, 32, -1}, -1, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        // Made anew for each file, so the count below belongs to this load alone: no box for a
        // good file, exactly one for a refused one.
        test::MessageBoxRecorder boxes;
        const std::string name = WriteFile("h" + std::to_string(n++) + ".let", c.type, c.values);
        CWohnhaus house;
        const bool ok = house.Load(name.c_str());
        EXPECT_EQ(ok, c.look >= 0) << name;
        EXPECT_EQ(boxes.texts.size(), c.look >= 0 ? 0u : 1u) << name;
        if (c.look < 0) continue;
        EXPECT_EQ(house.GetLook(), c.look) << name;
        EXPECT_EQ(house.GetFacing(), c.facing) << name;
        EXPECT_EQ(house.GetKey(), c.values.size() > 1 ? c.values[1] : 0) << name;
        EXPECT_FALSE(CWohnhaus::Look(c.look).strips.empty()) << name;
    }
}

// Monuments and reefs read exactly their flag and their key (or companion);
// the farms a growth period of at least a day.
TEST_F(StaticObjectsTest, SceneryAndFarmFilesWithAStrangeHeaderAreRefused) {
    struct Case {
        const char* name;
        uint8_t type;
        std::vector<int32_t> values;
        bool loads;
    } cases[] = {
        {"monument.let", 6, {0, 4}, true},     {"monument1.let", 6, {0}, false},
        {"monument3.let", 55, {0, 4, 1}, false}, {"reef.let", 18, {0, 9}, true},
        {"reef0.let", 18, {}, false},           {"farm.let", 83, {0, 2, 0}, true},
        {"farm0.let", 83, {0, 0, 0}, false},
    };
    // The two farm files differ only in their second value, the growth period: 2 loads and 0 does
    // not. The monument and reef files fail by having fewer or more than two values.
    for (const Case& c : cases) {
        test::MessageBoxRecorder boxes;
        // It has to be a prototype: type 6 with parameter 0 gives no object when placed, as the
        // factory test shows.
        CStdObj* obj = CreateIsoObject(c.type, 0, true);
        ASSERT_NE(obj, nullptr);
        EXPECT_EQ(obj->Load(WriteFile(c.name, c.type, c.values).c_str()), c.loads) << c.name;
        ASSERT_EQ(boxes.texts.size(), c.loads ? 0u : 1u) << c.name;
        if (!c.loads) {
            EXPECT_NE(boxes.texts[0].find(c.name), std::string::npos) << boxes.texts[0];
        }
        obj->ReleaseData();
        DestroyIsoObject(obj);
    }
}

TEST_F(StaticObjectsTest, HouseLookFallsBackToStyleTwo) {
    g_ObjectView.regionStyle = 4;
    CWohnhaus placed;
    // Style 4 would be look 72 + 6 + 2 = 80, which is still empty, so the house takes the style 2
    // look, 36 + 6 + 2 = 44.
    placed.SetLook(81, 2, 0);
    EXPECT_EQ(placed.GetLook(), 44);
    // The house that loads the file is a temporary. The look stays with the class after it is
    // gone, so the same SetLook call now finds 80.
    ASSERT_TRUE(CWohnhaus().Load(WriteFile("brick.let", 81, {0, 2, 32, 4}).c_str()));
    placed.SetLook(81, 2, 0);
    EXPECT_EQ(placed.GetLook(), 80);
    // The parameter carries the facing 0xE0 = 224 above the key 2. That asks for look 89, which no
    // file has filled, and falls back to 36 + 9 + 6 + 2 = 53.
    CStdObj* made = CreateIsoObject(81, 0xE00002, false);
    EXPECT_EQ(static_cast<CWohnhaus*>(made)->GetLook(), 53); // mirrored; its style 4 look absent
    DestroyIsoObject(made);
}

TEST_F(StaticObjectsTest, BurningLaterVariantTakesTheFirstLooksFlamesOrNone) {
    const std::vector<ObjectChunkSpec> site = {{kChunkSite, {{1, 2, 3, 4}, 3, -6, {{0, 0, 8, 8}}, "", 0}}};
    for (const bool firstHasSite : {true, false}) {
        // The later look keeps the site it borrows from the first, so without this the second
        // round would still find flames.
        CWohnhaus::ClearLooks();
        CWohnhaus first, later;
        ASSERT_TRUE(first.Load(WriteFile("a.let", 42, {0, 0, 32, 2}, firstHasSite ? site : std::vector<ObjectChunkSpec>{}, 30).c_str()));
        ASSERT_TRUE(later.Load(WriteFile("b.let", 42, {0, 2, 32, 2}, {}, 40).c_str()));
        ASSERT_EQ(later.GetLook(), 38);
        // 60 of 100 keeps look 38, while 40 of 100 further down drops the house to look 36. The
        // site is borrowed during this first command.
        later.OnCommand(60, 100, 0, 0, 1); // still standing: keeps its look
        EXPECT_EQ(later.GetLook(), 38);
        SiteFrameInfo info{};
        EXPECT_EQ(later.GetSiteFrame(&info) != 0, firstHasSite);
        if (firstHasSite) {
            EXPECT_EQ(info.offsetX, 3);
            EXPECT_EQ(info.offsetY, -6 + 10); // lifted by the taller image
            EXPECT_EQ(CWohnhaus::Look(38).site->Parameters(), (std::vector<uint32_t>{1, 2, 3, 4}));
        }
        later.OnCommand(40, 100, 0, 0, 1); // burnt down to the kind's first look
        EXPECT_EQ(later.GetLook(), 36);
    }
}

// A building whose redraws a test counts.
class CountedBank : public CBank {
public:
    // Counts the redraw and still passes it on, so the bank behaves as it would without the
    // counter.
    void Invalidate(int x, int y) override {
        ++invalidated;
        CBank::Invalidate(x, y);
    }
    int invalidated = 0;
};

TEST_F(StaticObjectsTest, CommandsBuildUpAndBurnDown) {
    FillSiteLook();
    // One command and the state expected after it. A flame of -2 means there was no fire, -1 that
    // it has burnt out, and 0 or more is the frame shown.
    struct Step {
        int value, total, fire;
        int progress, status;
        int8_t flame; // flame 0 afterwards; 99: any frame of the fire's loop
        bool redrawn;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // Building shows a tenth of the total less, not below 0: 30 - 10 = 20, and 5 - 10 gives 0;
    // only 100 of 100 shows in full. In a fire, a value above the total has the total taken off,
    // 120 - 50 = 70. A fire first told at or above its total starts at frame 0, a lower one
    // somewhere in the loop.
    const Case cases[] = {
        {"going up shows a tenth behind", {{30, 100, 0, 20, 1, -2, true}}},
        {"little work shows nothing", {{5, 100, 0, 0, 1, -2, true}}},
        {"finished, told twice", {{100, 100, 0, 100, 0, -2, true}, {100, 100, 0, 100, 0, -2, false}}},
        {"no total: whole", {{5, 0, 0, 5, 1, -2, true}}},
        {"a fire from above its total", {{120, 50, 1, 70, 2, 0, true}}},
        {"a fire at its total", {{50, 50, 1, 50, 1, 0, true}, {20, 50, 1, 20, 2, 0, true}}},
        {"a fire starting low, told twice", {{20, 50, 1, 20, 2, 99, true}, {20, 50, 1, 20, 2, 99, false}}},
        {"burnt down", {{50, 50, 1, 50, 1, 0, true}, {0, 50, 1, 0, 2, -1, true}, {5, 50, 1, 5, 2, -1, true}}},
    };
    for (const Case& c : cases) {
        CountedBank bank;
        // The steps of a case act on the same bank, so order matters: once burnt out at 0, the
        // flame stays at -1 even when the value goes back up to 5.
        for (const Step& s : c.steps) {
            bank.invalidated = 0;
            bank.OnCommand(s.value, s.total, 20, 40, s.fire);
            const CBuildState& b = bank.BuildState();
            EXPECT_EQ(b.Progress(), s.progress) << c.what;
            EXPECT_EQ(bank.GetBuildStatus(), s.status) << c.what;
            if (s.flame == 99) {
                EXPECT_GE(b.Flame(0), 2) << c.what;
                EXPECT_LT(b.Flame(0), 6) << c.what;
                EXPECT_GE(b.Flame(2), 1) << c.what; // the smoke's own loop
                EXPECT_LT(b.Flame(2), 3) << c.what;
            } else {
                EXPECT_EQ(b.Flame(0), s.flame) << c.what;
            }
            EXPECT_EQ(bank.invalidated > 0, s.redrawn) << c.what;
        }
    }
    CBank whole;
    whole.OnCommand(5, 0, 20, 40, 0);
    EXPECT_EQ(whole.GetVisibleHeight(), 40); // a total of 0 divides nothing
}

TEST_F(StaticObjectsTest, BuildingRisesOutOfItsSiteAndBurnsDownToIt) {
    FillSiteLook();
    constexpr uint32_t kBrown = 0x806040, kRed = 0xFF0000, kCharredRed = 0x280000;
    auto rgb = [](int x, int y) { return test::PixelAt(x, y) & 0xFFFFFF; };
    CBank bank;
    // 35 less the tenth of 100 leaves 25, and a quarter of 40 rows is the 10 rows that stand.
    bank.OnCommand(35, 100, 20, 40, 0); // a quarter stands: rows 30..39
    ClearScreen();
    bank.DrawStrip(20, 40, 0);
    EXPECT_EQ(rgb(22, 35), kBrown);
    EXPECT_EQ(rgb(22, 30), kBrown);
    const uint32_t fading = rgb(22, 20); // brown fading over the site
    EXPECT_NE(fading, kBrown);
    EXPECT_NE(fading, kRed);
    // The red site has no blue and the brown wall has 0x40, so any blue at this row must come from
    // the wall.
    EXPECT_GT(fading & 0xFF, 0u);
    EXPECT_EQ(rgb(22, 5), kRed); // the fade ended: the site
    EXPECT_EQ(rgb(28, 35), 0u);  // beside the strip
    EXPECT_EQ(rdx_GetConstantColor(), 0xFFFFFFFFu);

    // Starting at the full total puts flame 0 on frame 0 instead of a random one, which makes its
    // rows predictable. Nothing animates it before the draw.
    bank.OnCommand(50, 50, 20, 40, 1); // fire: the site darkens, flame 0 burns at (4, 30)
    // A fifth of 40 is 8 rows, 32 to 39. Row 25 is therefore clear of the wall, and its full red
    // can only be the flame, since the site behind is darkened.
    bank.OnCommand(10, 50, 20, 40, 1); // a fifth stands
    ClearScreen();
    bank.DrawStrip(20, 40, 0);
    EXPECT_EQ(rgb(22, 35), kBrown);
    EXPECT_EQ(rgb(22, 25), kRed); // flame frame 0 stands on its anchor, rows 20..29
    EXPECT_EQ(rgb(22, 5), kCharredRed);
    bank.OnCommand(0, 50, 20, 40, 1);
    ClearScreen();
    bank.DrawStrip(20, 40, 0);
    EXPECT_EQ(rgb(22, 35), kCharredRed); // only the dark site
    EXPECT_EQ(rgb(22, 25), kCharredRed);
    EXPECT_EQ(rdx_GetConstantColor(), 0xFFFFFFFFu);
}

TEST_F(StaticObjectsTest, FlamesStepIntoTheirLoopByTheFireTime) {
    FillSiteLook();
    // The clock is a global that TearDown does not restore, so the test puts it back itself. The
    // checks in between are EXPECTs, which do not leave the test early.
    const CFrameClock saved = g_FrameClock;
    g_FrameClock.gameClock = 1000;
    CBank bank;
    EXPECT_FALSE(bank.GetBuildStatus());
    bank.OnCommand(50, 50, 20, 40, 1);
    EXPECT_TRUE(bank.BuildState().Animate(bank, 20, 40, 0));
    const int8_t first = bank.BuildState().Flame(0);
    EXPECT_GE(first, 2); // from frame 0 straight into the loop
    EXPECT_LT(first, 6);
    EXPECT_EQ(bank.BuildState().Flame(1), 0); // no anchor: stands
    g_FrameClock.gameClock = 1050;
    bank.BuildState().Animate(bank, 20, 40, 0);
    EXPECT_EQ(bank.BuildState().Flame(0), first); // the fire's frame time is 100 ms
    g_FrameClock.gameClock = 1100;
    bank.BuildState().Animate(bank, 20, 40, 0);
    // The frame at which the loop was entered is random, so the next one is worked out from it: 3
    // goes to 4, and the last frame, 5, wraps to 2.
    EXPECT_EQ(bank.BuildState().Flame(0), first == 5 ? 2 : first + 1);
    g_FrameClock = saved;
}

} // namespace
} // namespace velmora
