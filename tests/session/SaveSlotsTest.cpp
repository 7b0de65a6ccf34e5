// The folders the load and save screen and the map choice list: saves newest
// first, map setups by title, the names that may become files, and what a
// map setup file tells about itself.
#include "session/SaveSlots.h"

#include "kit/TempDir.h"
#include "session/Compressor.h"
#include "session/GameSession.h"
#include "session/MapSetup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace velmora;
namespace fs = std::filesystem;

namespace {

// The file clock has its own epoch, so `time` is turned into an offset from now and added to that
// clock's now. std::time drops the fraction of a second, so the stamp can land up to a second
// after `time`.
void Touch(const std::string& path, std::time_t time) {
    fs::create_directories(fs::path(path).parent_path());
    // The temporary stream closes at the end of this statement; a later close would write the file
    // after its time was set and undo it.
    std::ofstream(path) << "x";
    fs::last_write_time(path, fs::file_time_type::clock::now() +
                                  std::chrono::seconds(time - std::time(nullptr)));
}

std::vector<std::string> Names(const std::vector<SaveSlot>& saves) {
    std::vector<std::string> names;
    for (const SaveSlot& s : saves) names.push_back(s.name);
    return names;
}

// Packs `raw` without checking it, so a test can pass damaged contents inside a block that still
// unpacks.
void WriteMap(const std::string& path, const std::vector<uint8_t>& raw) {
    fs::create_directories(fs::path(path).parent_path());
    const std::vector<uint8_t> block = CCompressor().Compress(raw);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
}

} // namespace

TEST(SaveNames, OnlyNameCharactersUpToTwelve) {
    // The last case gives its length, 3, because the literal alone would end at the zero byte and
    // leave the valid name "a".
    const std::pair<std::string, bool> cases[] = {
        {"Hansa 1", true},      {"Año+Ñ-z", true},      {"ABCDEFGHIJKL", true}, {"ABCDEFGHIJKLM", false},
        {"", false},            {"   ", false},         {"../x", false},        {"a/b", false},
        {"a\\b", false},        {"C:x", false},         {"a.b", false},         {std::string("a\tb"), false},
        {std::string("a\0b", 3), false}};
    for (const auto& [name, ok] : cases) EXPECT_EQ(IsSaveName(Utf8ToCp1252(name)), ok) << name;
}

TEST(SaveSlots, NewestFirstEqualTimesByNameLongTitlesLeftOut) {
    test::TempDir dir(true);
    const std::time_t t = 1700000000;
    Touch("save/ein/beta.vlm", t);
    // Written after beta with the same `time`, so the expected alfa, beta is not the order of
    // creation.
    Touch("save/ein/alfa.vlm", t);
    Touch("save/ein/neu.vlm", t + 60);
    Touch("save/ein/alt.vlm", t - 60);
    // Thirteen characters, one too many. At t + 99 this file and bad.name would head the list if
    // they were not left out.
    Touch("save/ein/Dreizehn1234x.vlm", t + 99);
    Touch("save/ein/bad.name.vlm", t + 99);
    // Shares its name with a save but must neither be listed nor lend its later time: neu is still
    // expected to show t + 60.
    Touch("save/ein/neu.pst", t + 99);
    Touch("save/kam/kampagne.vlm", t);
    EXPECT_EQ(Names(ListSaves(CGameSession::kLoadSingle)), (std::vector<std::string>{"neu", "alfa", "beta", "alt"}));
    EXPECT_EQ(Names(ListSaves(CGameSession::kLoadCampaign)), std::vector<std::string>{"kampagne"});
    EXPECT_TRUE(ListSaves(CGameSession::kLoadSeveral).empty());
    EXPECT_TRUE(ListSaves(CGameSession::kLoadNothing).empty());
    EXPECT_EQ(ListSaves(CGameSession::kLoadSingle)[0].date, SaveDateText(t + 60));
    // Day and month with two digits, four blanks, hours and minutes.
    const std::string date = SaveDateText(t);
    // Stops the test on a wrong length, as the checks below index into the text: day at 0, month
    // at 4, hours at 11, minutes at 14.
    ASSERT_EQ(date.size(), 16u);
    EXPECT_EQ(date.substr(2, 2), ". ");
    EXPECT_EQ(date.substr(6, 5), ".    ");
    EXPECT_EQ(date[13], ':');

    EXPECT_TRUE(SaveExists(CGameSession::kLoadSingle, "neu"));
    // One call must remove both the .vlm and the .pst of that name.
    DeleteSave(CGameSession::kLoadSingle, "neu");
    EXPECT_FALSE(fs::exists("save/ein/neu.vlm"));
    EXPECT_FALSE(fs::exists("save/ein/neu.pst"));
    EXPECT_FALSE(SaveExists(CGameSession::kLoadSingle, "neu"));
    // Joined to the folder unchecked, this name would lead back to the existing alt.vlm, so the
    // file's survival shows that the name was refused.
    DeleteSave(CGameSession::kLoadSingle, "../ein/alt");
    EXPECT_TRUE(fs::exists("save/ein/alt.vlm"));
}

TEST(MapSetupFiles, ListedByTitleWithoutCaseAfterTheBuiltInMap) {
    test::TempDir dir(true);
    // Has to run before the first WriteMap, which creates the folder.
    EXPECT_TRUE(ListMapSetups().empty()) << "no folder: the built-in map only";
    CMapSetup map;
    map.count = 1;
    map.townIndex[0] = 3;
    // Written out of title order; Standard24 is a readable setup too, yet the list must omit it.
    for (const char* name : {"b", "A", "c", "Standard24"}) WriteMap(std::string("maps/") + name + ".gmf", map.SaveRaw());
    Touch("maps/notes.txt", 0);
    std::vector<std::string> titles;
    for (const MapSetupFile& f : ListMapSetups()) titles.push_back(f.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"A", "b", "c"}));
    EXPECT_EQ(ListMapSetups()[1].path, "maps/b.gmf");
}

TEST(MapSetupFiles, InfoWithAndWithoutDescriptionAndOfDamagedFiles) {
    test::TempDir dir(true);
    CMapSetup map;
    map.count = 2;
    map.townIndex = {4, 9};
    WriteMap("maps/plain.gmf", map.SaveRaw());
    map.description = "Un mar de islas.";
    WriteMap("maps/described.gmf", map.SaveRaw());
    int towns = -1;
    // Starts with leftovers, so a file without a description must clear the text, not just leave
    // it alone.
    std::string text = "old";
    EXPECT_TRUE(ReadMapInfo("maps/plain.gmf", towns, text));
    EXPECT_EQ(towns, 2);
    EXPECT_EQ(text, "");
    EXPECT_TRUE(ReadMapInfo("maps/described.gmf", towns, text));
    EXPECT_EQ(towns, 2);
    EXPECT_EQ(text, "Un mar de islas.");

    // Damaged: a block that does not unpack, a description longer than the
    // file, a file cut inside its arrays, no file at all.
    std::vector<uint8_t> good = map.SaveRaw();
    std::vector<uint8_t> longText = good;
    longText[6] = 0xFF;
    longText[7] = 0xFF;
    WriteMap("maps/long.gmf", longText);
    // The cut comes before packing, so the block unpacks well and the reader itself must notice
    // that the data ends after 26 bytes.
    WriteMap("maps/short.gmf", std::vector<uint8_t>(good.begin(), good.begin() + 26));
    std::ofstream("maps/junk.gmf") << "not a block";
    for (const char* path : {"maps/long.gmf", "maps/short.gmf", "maps/junk.gmf", "maps/missing.gmf"}) {
        // Set again for each file, since the 0 and empty text of the round before would pass the
        // checks even if nothing were written.
        towns = 7;
        text = "old";
        EXPECT_FALSE(ReadMapInfo(path, towns, text)) << path;
        EXPECT_EQ(towns, 0) << path;
        EXPECT_EQ(text, "") << path;
    }
}
