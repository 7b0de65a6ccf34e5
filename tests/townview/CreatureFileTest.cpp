// Creature files as the figure classes load them: the tables of a synthetic
// file, the frame duration, files without shadows or parts, the shared
// textures, and damaged files refused with a message naming them.
#include "townview/CreatureVars.h"

#include "2DLib/rdx2d/Rdx2d.h"
#include "creatures/Animals.h"
#include "creatures/HarbourShip.h"
#include "creatures/LadderSoldier.h"
#include "creatures/ShipFlag.h"
#include "creatures/Shots.h"
#include "creatures/Soldiers.h"
#include "creatures/SingleAnim.h"
#include "creatures/TownGate.h"
#include "creatures/WarnZeichen.h"
#include "creatures/Weather.h"
#include "kit/DataFolder.h"
#include "kit/GraphicsLibrary.h"
#include "kit/MessageBoxes.h"
#include "platform/base/FilePath.h"
#include "townview/CreatureKit.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace velmora {
namespace {

using test::FakeCreatureTextures;
using test::WalkerFile;

bool LoadInto(CCreatureVars& vars, const std::vector<uint8_t>& bytes, FakeCreatureTextures& textures,
              const char* name = "walker.lcr") {
    ICreatureFileReader reader;
    return vars.Load(bytes, name, 0, reader, textures.Source());
}

class CreatureFileTest : public ::testing::Test {
protected:
    void SetUp() override { textures.available = {"walker.tga", "walker_shadow.tga"}; }
    void TearDown() override { ReleaseTextureCache(); }
    FakeCreatureTextures textures;
    test::MessageBoxRecorder messages;
};

TEST_F(CreatureFileTest, ASyntheticFileGivesItsTablesShadowsAndFootParts) {
    datagen::LcrFile f = WalkerFile(8, 3);
    f.typeCode = 0x117;
    f.variant = 4;
    f.classWords = {7, 9};
    f.trailerItems = 2;
    // Direction 2: the second of two parts spans the hot point; direction
    // 3: neither does, so part 0 is the foot.
    datagen::LcrFrame& two = f.directions[2][0];
    two.parts = {{two.left, two.top, 10, 8}, {two.left + 2, two.top + 8, 6, 8}};
    datagen::LcrFrame& three = f.directions[3][1];
    three.parts = {{three.left, three.top, 2, 8}, {three.left + 7, three.top, 3, 8}, {three.left, three.top, 1, 1}};
    f.directions[5].resize(1);

    CCreatureVars vars;
    ASSERT_TRUE(LoadInto(vars, datagen::WriteLcr(f), textures)) << (messages.texts.empty() ? "" : messages.texts[0]);
    EXPECT_EQ(vars.typeCode, 0x117u);
    EXPECT_EQ(vars.variant, 4u);
    EXPECT_EQ(vars.speed, 300u);
    EXPECT_EQ(vars.frameDuration, 100u);
    EXPECT_EQ(vars.directionCount, 8u);
    EXPECT_EQ(vars.classWords, (std::vector<uint32_t>{7, 9}));
    ASSERT_EQ(vars.sequences.size(), 2u);
    EXPECT_EQ(vars.sequences[0].last, 2u);
    EXPECT_EQ(vars.frames[5].size(), 1u);
    EXPECT_EQ(vars.frames[6].size(), 3u);
    EXPECT_EQ(vars.largestPartCount, 3u);
    EXPECT_EQ(vars.texture, 100);
    EXPECT_EQ(vars.shadowTexture, 101);

    const CreatureSpriteRecord* frame = vars.Frame(96, 2); // direction 3, frame 2
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ((std::vector<int>{frame->left, frame->top, frame->width, frame->height, frame->dx, frame->dy}),
              (std::vector<int>{20, 48, 10, 16, -5, -15}));
    const CreatureSpriteRecord* shadow = vars.ShadowFrame(96, 2);
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->dx, -4) << "anchor - hot";
    EXPECT_EQ(shadow->dy, 0);
    EXPECT_EQ(vars.Parts(64, 0)->foot, 1u);
    EXPECT_EQ(vars.Parts(96, 1)->foot, 0u);
    EXPECT_EQ(vars.Parts(0, 0)->parts[0].dy, -15);
    EXPECT_EQ(vars.Frame(96, 3), nullptr) << "beyond the direction's frames";
}

TEST_F(CreatureFileTest, FrameDurationIsAtLeastOneMillisecond) {
    struct Case {
        uint32_t rate, duration;
    };
    for (const Case c : {Case{0, 1}, Case{2000, 1}, Case{1000, 1}, Case{10, 100}, Case{3, 333}}) {
        datagen::LcrFile f = WalkerFile(1, 1);
        f.frameRate = c.rate;
        CCreatureVars vars;
        ASSERT_TRUE(LoadInto(vars, datagen::WriteLcr(f), textures));
        EXPECT_EQ(vars.frameDuration, c.duration) << c.rate;
    }
}

TEST_F(CreatureFileTest, WithoutShadowNameOrPartsTheFileHasNeither) {
    datagen::LcrFile f = WalkerFile(4, 2, "walker.tga", "");
    f.hasParts = false;
    CCreatureVars vars;
    ASSERT_TRUE(LoadInto(vars, datagen::WriteLcr(f), textures));
    EXPECT_FALSE(vars.HasShadows());
    EXPECT_EQ(vars.shadowTexture, 0);
    EXPECT_EQ(vars.ShadowFrame(0, 0), nullptr);
    EXPECT_TRUE(vars.parts.empty());
    EXPECT_EQ(vars.largestPartCount, 0u);
    EXPECT_EQ(vars.Frame(64, 1)->left, 10) << "the frames still follow";
    EXPECT_EQ(textures.loads, (std::vector<std::string>{"walker.tga"}));
}

TEST_F(CreatureFileTest, TexturesAreSharedByNameInAnyCaseAndAFailedOneIsNotKept) {
    textures.available = {"Walker.TGA"};
    CCreatureVars a, b, c;
    EXPECT_TRUE(LoadInto(a, datagen::WriteLcr(WalkerFile(2, 1, "Walker.TGA", "")), textures));
    EXPECT_TRUE(LoadInto(b, datagen::WriteLcr(WalkerFile(2, 1, "walker.tga", "")), textures));
    EXPECT_EQ(a.texture, b.texture);
    EXPECT_EQ(textures.loads.size(), 1u);

    // A missing texture fails the load but keeps the tables; asked again
    // once it exists, it loads.
    EXPECT_FALSE(LoadInto(c, datagen::WriteLcr(WalkerFile(2, 1, "late.tga", "")), textures));
    EXPECT_EQ(c.frames.size(), 2u);
    EXPECT_EQ(CreatureTextureCount(), 1u);
    textures.available.push_back("late.tga");
    EXPECT_TRUE(LoadInto(c, datagen::WriteLcr(WalkerFile(2, 1, "late.tga", "")), textures));
    EXPECT_EQ(CreatureTextureCount(), 2u);
    ReleaseTextureCache();
    EXPECT_EQ(textures.released, (std::vector<int>{100, 101}));
    EXPECT_EQ(CreatureTextureCount(), 0u);
}

// Byte positions in a file of WalkerFile(2, 1) with no class words.
constexpr size_t kSequenceCountAt = 33;
constexpr size_t kShadowLengthAt = kSequenceCountAt + 4 + 2 * 12;
constexpr size_t kFirstFrameCountAt = kShadowLengthAt + 4 + sizeof("walker_shadow.tga");
constexpr size_t kFirstPartCountAt = kFirstFrameCountAt + 4 + 8 + 24;

void PutU32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(v >> (8 * i));
}

TEST_F(CreatureFileTest, DamagedFilesAreRefusedByNameAndReadNothingBeyondTheirEnd) {
    const std::vector<uint8_t> good = datagen::WriteLcr(WalkerFile(2, 1));
    const size_t nameLengthAt = good.size() - 4 - sizeof("walker.tga") - 4;
    using Damage = std::function<void(std::vector<uint8_t>&)>;
    auto patch = [](size_t at, uint32_t v) { return Damage([=](std::vector<uint8_t>& b) { PutU32(b, at, v); }); };
    auto rewrite = [](std::function<void(datagen::LcrFile&)> change) {
        return Damage([=](std::vector<uint8_t>& b) {
            datagen::LcrFile f = WalkerFile(2, 1);
            change(f);
            b = datagen::WriteLcr(f);
        });
    };
    struct Case {
        const char* what;
        Damage damage;
    };
    const std::vector<Case> cases = {
        {"byte 0 not 0", [](auto& b) { b[0] = 1; }},
        {"byte 1 not 6", [](auto& b) { b[1] = 5; }},
        {"class words beyond the file", patch(29, 0x40000000)},
        {"sequences beyond the file", patch(kSequenceCountAt, 0xFFFFFFFF)},
        {"shadow name beyond the file", patch(kShadowLengthAt, 0x7FFFFFFF)},
        {"frames beyond the file", patch(kFirstFrameCountAt, 1000)},
        {"parts beyond the file", patch(kFirstPartCountAt, 0x10000000)},
        {"texture name beyond the file", patch(nameLengthAt, 200)},
        {"trailer beyond the file", patch(good.size() - 4, 0xFFFFFFFF)},
        {"no directions", rewrite([](auto& f) { f.directions.clear(); })},
        {"three directions", rewrite([](auto& f) {
             const auto first = f.directions[0];
             f.directions.resize(3, first);
         })},
        {"right left of left", rewrite([](auto& f) { f.directions[1][0].right = f.directions[1][0].left - 1; })},
        {"bottom above top", rewrite([](auto& f) { f.directions[0][0].bottom = 0; f.directions[0][0].top = 5; })},
        {"absolute texture", rewrite([](auto& f) { f.texture = "/etc/walker.tga"; })},
        {"texture on a drive", rewrite([](auto& f) { f.texture = "C:walker.tga"; })},
        {"texture above the folder", rewrite([](auto& f) { f.texture = "iso/../../walker.tga"; })},
        {"shadow above the folder", rewrite([](auto& f) { f.shadowTexture = "..\\walker_shadow.tga"; })},
        {"no texture name", rewrite([](auto& f) { f.texture.clear(); })},
        // Offsets from the hot point that a sprite record's 16 bits cannot
        // hold, the first one beyond 32 bits as well.
        {"hot point at the far end of the words", rewrite([](auto& f) { f.directions[1][0].hotX = 0x80000000u; })},
        {"hot point below the frame", rewrite([](auto& f) { f.directions[0][0].hotY = 40000; })},
        {"a part far from the hot point", rewrite([](auto& f) { f.directions[0][0].parts[0].left = 0x7FFFFFF0u; })},
        {"a shadow anchor far away", rewrite([](auto& f) { f.directions[1][0].shadowAnchorY = 0xFFFF0000u; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        messages.texts.clear();
        CCreatureVars vars;
        EXPECT_FALSE(LoadInto(vars, bytes, textures, "damaged.lcr"));
        ASSERT_EQ(messages.texts.size(), 1u);
        EXPECT_NE(messages.texts[0].find("damaged.lcr"), std::string::npos) << messages.texts[0];
        EXPECT_EQ(vars.directionCount, 0u) << "a refused file leaves no tables";
        EXPECT_TRUE(vars.frames.empty());
    }
    // Cut short anywhere: in the header, the chunk, the sequences, the names,
    // the frames, the parts and the trailer.
    for (size_t size = 0; size < good.size(); ++size) {
        std::vector<uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(size));
        CCreatureVars vars;
        EXPECT_FALSE(LoadInto(vars, cut, textures, "cut.lcr")) << size;
    }
    EXPECT_EQ(CreatureTextureCount(), 0u) << "no refused file took a texture";
}

TEST_F(CreatureFileTest, TheClassChunkIsReadAloneFromAFile) {
    datagen::LcrFile f = WalkerFile(1, 1);
    f.classWords = {3, 1, 4, 1, 5};
    const std::vector<uint8_t> bytes = datagen::WriteLcr(f);
    std::vector<uint32_t> words;
    ASSERT_TRUE(ReadLcrClassChunk(bytes, words));
    EXPECT_EQ(words, f.classWords);
    EXPECT_FALSE(ReadLcrClassChunk(std::span(bytes).first(40), words)) << "the words are cut";
    EXPECT_TRUE(words.empty());
}

// The data set's figures: every listed file loads with its frame and
// shadow sheets, eight directions, a part under every frame, and frames
// inside their sheet; each file is its own figure kind, but for the
// harbour ships, one file per look, which stand still and, like their
// pennant, cast no shadow; the animals, one file per variant (fish swim
// under the water and cast none either); the shots and splinters, one file
// per kind of projectile or debris (splinters cast no shadow), and the
// cannon ball, one round frame; and for the weather's figures, several
// shapes of one direction each, without shadows, the clouds at all three
// details and the falling particles with their landing divisor and fade
// step. The warning sign stands in one direction, in no tile and casts no
// shadow either.
TEST(GeneratedCreatures, EveryListedFileLoadsWithItsSheetsAndItsOwnTypeCode) {
    test::InDataFolder here;
    ASSERT_TRUE(test::OpenTestScreen(64, 64));
    std::string list;
    ASSERT_TRUE(ReadWholeFile("iso/creatures/files.lst", list));
    std::set<uint32_t> cloudDetails, weatherKinds;
    std::set<std::pair<uint32_t, uint32_t>> types;
    size_t files = 0;
    for (size_t at = 0; at < list.size();) {
        const size_t end = list.find('\0', at);
        const std::string path = "iso/creatures/" + list.substr(at, end - at);
        at = end == std::string::npos ? list.size() : end + 1;
        SCOPED_TRACE(path);
        ++files;
        uint32_t type = 0;
        ASSERT_TRUE(ReadLcrIndex(path, type));
        const bool ship = type == CIsoShip::kTypeCode, oneShot = type == CSingleAnim::kTypeCode;
        const bool weather = type == CWolke::kTypeCode || type == CNebelWolke::kTypeCode ||
                             type == CWeatherParticle::kTypeCode;
        // Shots and splinters: one file per projectile or piece of debris.
        const bool projectile = type == CSchuss::kTypeCode || type == CSplinter::kTypeCode;
        const bool ball = type == CCannonBall::kTypeCode;
        const bool sign = type == CWarnZeichen::kTypeCode;
        // A gate leaf hangs in one of four gateway directions, in the wall's shade.
        const bool gate = type == CStadttorCr::kTypeCode;
        const bool shadowless = ship || oneShot || weather || sign || gate || type == CFahne::kTypeCode ||
                                type == CFisch::kTypeCode || type == CSplinter::kTypeCode;
        CCreatureVars vars;
        // A ship file's trailer is the ship class's to read.
        ICreatureFileReader reader;
        CIsoShip shipReader;
        ASSERT_TRUE(vars.LoadFile(path, 0, ship ? static_cast<ICreatureFileReader&>(shipReader) : reader));
        EXPECT_EQ(vars.typeCode, type);
        // The animals' kinds and the citizens' winter clothes are further
        // looks of their kinds.
        if (!ship && !oneShot && !weather && !projectile) {
            EXPECT_TRUE(types.insert({type, vars.variant}).second) << "one file per kind and look";
        }
        // A one-shot plays where it is put, in one direction, and names
        // the number it plays.
        EXPECT_EQ(vars.directionCount, oneShot || weather || ball || sign ? 1u : gate ? 4u : 8u);
        if (oneShot) {
            EXPECT_FALSE(vars.classWords.empty());
        }
        if (type == CWeatherParticle::kTypeCode) {
            EXPECT_GE(vars.classWords.size(), CWeatherParticle::kRecordWords);
        }
        if (type == CWolke::kTypeCode) cloudDetails.insert(vars.variant);
        if (weather) weatherKinds.insert(type);
        EXPECT_EQ(vars.shadowTexture != 0, !shadowless);
        EXPECT_EQ(vars.largestPartCount, sign ? 0u : 1u);
        RdxTextureInfo sheet{};
        ASSERT_TRUE(rdx_GetTextureInfo(vars.texture, &sheet));
        for (uint8_t d = 0; d < 8; ++d) {
            const uint8_t direction = uint8_t(d * 32);
            ASSERT_GE(vars.FrameCount(direction), ship || oneShot || weather || ball ? 1u : sign ? 4u : 2u);
            for (uint32_t f = 0; f < vars.FrameCount(direction); ++f) {
                const CreatureSpriteRecord* r = vars.Frame(direction, f);
                EXPECT_LE(r->left + r->width, sheet.width);
                EXPECT_LE(r->top + r->height, sheet.height);
                EXPECT_EQ(vars.ShadowFrame(direction, f) != nullptr, !shadowless);
            }
        }
    }
    EXPECT_GE(files, 10u);
    EXPECT_EQ(cloudDetails, (std::set<uint32_t>{1, 2, 3}));
    EXPECT_EQ(weatherKinds.size(), 3u) << "clouds, fog banks and falling particles";
    ReleaseTextureCache();
}

// Read by the ship class, the data set's ship files fill every look of
// every class, with the marker and the state pictures.
TEST(GeneratedCreatures, TheShipFilesFillEveryLookOfEveryShipClass) {
    test::InDataFolder here;
    ASSERT_TRUE(test::OpenTestScreen(64, 64));
    std::string list;
    ASSERT_TRUE(ReadWholeFile("iso/creatures/files.lst", list));
    CIsoShip prototype;
    for (size_t at = 0; at < list.size();) {
        const size_t end = list.find('\0', at);
        const std::string path = "iso/creatures/" + list.substr(at, end - at);
        at = end == std::string::npos ? list.size() : end + 1;
        uint32_t type = 0;
        if (ReadLcrIndex(path, type) && type == CIsoShip::kTypeCode) {
            EXPECT_TRUE(prototype.Load(path)) << path;
        }
    }
    for (uint32_t i = 0; i < CIsoShip::kVariants; ++i) EXPECT_NE(CIsoShip::Variant(i), nullptr) << "look " << i;
    for (CIsoShip::Picture kind : {CIsoShip::kMarker, CIsoShip::kLyingOverlay, CIsoShip::kBoardedOverlay,
                                   CIsoShip::kOverlay, CIsoShip::kBattleOverlay}) {
        EXPECT_NE(CIsoShip::PictureTable(kind).Frame(0), nullptr) << "picture kind " << kind;
        EXPECT_NE(CIsoShip::PictureTable(kind).Texture(), 0) << "picture kind " << kind;
    }
    EXPECT_GT(CIsoShip::PictureTable(CIsoShip::kMarker).Parameter(1), 0u) << "the marker bobs";
    // The defence towers' target markers draw the same picture.
    CIsoShip::EnterClassSteps();
    ASSERT_NE(CHarbourShipFigure::Steps().markerPicture, nullptr);
    EXPECT_EQ(CHarbourShipFigure::Steps().markerPicture(), &CIsoShip::PictureTable(CIsoShip::kMarker));
    CHarbourShipFigure::SetClassSteps({});
    prototype.ReleaseClassData();
    ReleaseTextureCache();
}

// Read by their classes, the data set's soldier files give the army, the
// prince's men and the town their swordsmen, and both sides their shooters
// with firing frames inside the shooting sequence and a reload.
TEST(GeneratedCreatures, TheSoldierFilesGiveEachSideItsLooks) {
    test::InDataFolder here;
    ASSERT_TRUE(test::OpenTestScreen(64, 64));
    std::string list;
    ASSERT_TRUE(ReadWholeFile("iso/creatures/files.lst", list));
    CSchwertkaempfer sword;
    CBogenschuetze bow;
    CArmbrustschuetze crossbow;
    CMusketier musket;
    CFuerstCreature prince;
    CKnappe squire;
    const std::pair<uint32_t, CCreature*> classes[] = {{8, &sword},  {9, &bow},     {10, &crossbow},
                                                       {11, &musket}, {35, &prince}, {36, &squire}};
    // The ladder's one-shots: lying before the walls, raised against them.
    std::set<uint32_t> oneShots;
    for (size_t at = 0; at < list.size();) {
        const size_t end = list.find('\0', at);
        const std::string path = "iso/creatures/" + list.substr(at, end - at);
        at = end == std::string::npos ? list.size() : end + 1;
        uint32_t type = 0;
        if (!ReadLcrIndex(path, type)) continue;
        if (std::vector<uint32_t> words; type == CSingleAnim::kTypeCode && ReadLcrClassChunk(path, words) && !words.empty())
            oneShots.insert(words[0] & 0xFF);
        for (const auto& [code, c] : classes)
            if (type == code) {
                EXPECT_TRUE(c->Load(path)) << path;
            }
    }
    auto groups = [](const SoldierClassData& d) {
        std::set<uint32_t> g;
        for (const auto& r : d.records) g.insert(r.group);
        return g;
    };
    EXPECT_EQ(groups(CSchwertkaempfer::ClassData()), (std::set<uint32_t>{0, 1, 2}));
    for (const SoldierClassData* d : {&CBogenschuetze::ClassData(), &CArmbrustschuetze::ClassData(),
                                      &CMusketier::ClassData()}) {
        EXPECT_EQ(groups(*d), (std::set<uint32_t>{0, 1}));
        for (size_t i = 0; i < d->records.size(); ++i) {
            const CCreatureVars& v = *d->variants.At(i);
            const uint8_t entry = CCreatureAnim::FindSequence(v, CPathCreature::kSeqFire);
            ASSERT_NE(entry, CCreatureAnim::kNoSequence);
            EXPECT_GE(d->records[i].firingA, v.sequences[entry].first);
            EXPECT_LT(d->records[i].firingB, v.sequences[entry].last);
            EXPECT_GT(d->records[i].reload, 0);
        }
    }
    EXPECT_EQ(CFuerstCreature::ClassData().variants.Count(), 1u);
    EXPECT_EQ(CKnappe::ClassData().variants.Count(), 1u);
    EXPECT_TRUE(oneShots.count(CLeiterSoldat::kLadderLeftAnim));
    EXPECT_TRUE(oneShots.count(CLeiterSoldat::kLadderUpAnim));
    for (const auto& [code, c] : classes) c->ReleaseClassData();
    ReleaseTextureCache();
}

} // namespace
} // namespace velmora
