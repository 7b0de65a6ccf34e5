/*
 * Packs small archives in a temporary folder and reads them back through the container, stream,
 * file search and validator. Reads go to the opened archives first and then to loose files in the
 * working folder, so the tests place data in both. The last two tests damage images in different
 * ways: one alters bytes of a finished archive, the other builds an index by hand with a matching
 * checksum to get past that check and reach the record rules.
 */
#include "2DLib/ArchiveStream.h"
#include "2DLib/FileSearch.h"
#include "2DLib/rdx2d/DataArchives.h"
#include "platform/archive/Archive.h"
#include "platform/base/DataFiles.h"
#include "platform/base/FilePath.h"
#include "kit/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

using Entries = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::vector<unsigned char> v;
    EXPECT_TRUE(ReadWholeFile(path, v));
    return {v.begin(), v.end()};
}

// ASSERT_TRUE only leaves this helper; the calling test records the failure and carries on.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    ASSERT_TRUE(WriteFileAtomic(path, bytes.data(), bytes.size()));
}

// Byte i holds the value i, so a single byte read back reveals the position it came from.
std::vector<uint8_t> Hundred() {
    std::vector<uint8_t> v(100);
    for (int i = 0; i < 100; ++i) v[i] = static_cast<uint8_t>(i);
    return v;
}

class ArchiveTest : public ::testing::Test {
protected:
    // The open container is shared by the whole process, so it is closed after each test to keep
    // archives out of the next one. TearDown runs before the dir member is destroyed, so the files
    // are released before their folder goes away.
    void TearDown() override { CloseDataArchiveContainer(); }
    test::TempDir dir{true};
};

TEST_F(ArchiveTest, ContainerReadsEntriesAndFallsBackToTheWorkingFolder) {
    ASSERT_TRUE(WritePackArchive("vqarch0_spa.cpr", {{"scripts/Default.ini", Bytes("[A]\nx=1\n")},
                                                     {"data\\hundred.bin", Hundred()}}));
    ASSERT_TRUE(WritePackArchive("vqarch1_spa.cpr", {{"scripts\\default.ini", Bytes("[A]\nx=2\n")}}));
    WritePackArchive("vqarch3_spa.cpr", {{"late.txt", Bytes("never")}});
    dir.Write("loose/Only.txt", "on disk");

    EXPECT_EQ(OpenDataArchiveContainer("vqarch%d_spa.cpr"), 2);  // 2 is missing, so 3 is never asked
    ArcContainer* c = GetDataArchive();
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(arc_HasEntry(c, "late.txt"));

    // The later archive patches the earlier one; names ignore case and separators.
    std::vector<uint8_t> out;
    ASSERT_TRUE(ReadDataFile("./Scripts/DEFAULT.INI", out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "[A]\nx=2\n");
    ASSERT_TRUE(ReadDataFile("loose\\only.txt", out));
    EXPECT_EQ(std::string(out.begin(), out.end()), "on disk");
    EXPECT_FALSE(ReadDataFile("nowhere.txt", out));

    const uint8_t* data = nullptr;
    uint32_t size = 0;
    // The mapping hands out a pointer and a size for the entry, so the bytes are compared before
    // the mapping is released.
    ArcMapping* m = arc_CreateMemMapped(c, ".\\data\\HUNDRED.bin", &data, &size);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(data, data + size), Hundred());
    arc_ReleaseMemMapped(c, m);
    EXPECT_EQ(arc_CreateMemMapped(c, "nowhere.txt", &data, &size), nullptr);

    // Archive 0 missing: no container even though archive 1 exists.
    CloseDataArchiveContainer();
    std::remove("vqarch0_spa.cpr");
    EXPECT_EQ(OpenDataArchiveContainer("vqarch%d_spa.cpr"), 0);
    EXPECT_EQ(GetDataArchive(), nullptr);
    // Without a container, ReadDataFile still finds loose files in the working folder.
    ASSERT_TRUE(ReadDataFile("loose/only.txt", out));
}

TEST_F(ArchiveTest, StreamSeeksReadsAndStaysInsideItsEntry) {
    // The entries before and after hold different bytes, so a read that left hundred.bin would
    // show up as wrong data or a wrong count.
    ASSERT_TRUE(WritePackArchive("vqarch0_spa.cpr", {{"a.bin", Bytes("before")}, {"hundred.bin", Hundred()},
                                                     {"z.bin", Bytes("after")}}));
    ASSERT_EQ(OpenDataArchiveContainer("vqarch%d_spa.cpr"), 1);
    CArchiveStream s;
    EXPECT_EQ(s.Read(nullptr, 10), 0u);  // closed
    EXPECT_EQ(s.Seek(0, 0), 0);
    ASSERT_NE(s.Open("HUNDRED.BIN"), nullptr);
    EXPECT_EQ(s.GetLength(), 100u);
    // Origin 2 counts back from the end: 100 - 4 = 96.
    ASSERT_NE(s.Seek(4, 2), 0);
    uint8_t buf[16];
    EXPECT_EQ(s.Read(buf, 16), 4u);  // position 96: only four bytes are left
    EXPECT_EQ(buf[0], 96);
    ASSERT_NE(s.Seek(10, 0), 0);
    // Origin 1 counts from the current position: 10 + 5 = 15, which is also the byte expected
    // there.
    ASSERT_NE(s.Seek(5, 1), 0);
    EXPECT_EQ(s.Read(buf, 1), 1u);
    EXPECT_EQ(buf[0], 15);
    EXPECT_EQ(s.Seek(101, 0), 0);   // beyond the end: refused
    EXPECT_EQ(s.Seek(7, 99), 1);    // any other origin: back to 0
    // The offset 7 was ignored together with the unknown origin, so the next byte is number 0.
    EXPECT_EQ(s.Read(buf, 1), 1u);
    EXPECT_EQ(buf[0], 0);
    s.Close();
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(s.Open("missing.bin"), nullptr);
}

TEST_F(ArchiveTest, FileSearchListsArchiveEntriesInByteOrder) {
    // Stored out of order on purpose. In byte order the capital A comes before the small b, c.bmp
    // fails the pattern, and d.tga lies in another folder.
    ASSERT_TRUE(WritePackArchive("vqarch0_spa.cpr", {{"textures\\b.tga", Bytes("b")},
                                                     {"textures\\A.tga", Bytes("A")},
                                                     {"textures\\c.bmp", Bytes("c")},
                                                     {"other\\d.tga", Bytes("d")}}));
    ASSERT_EQ(OpenDataArchiveContainer("vqarch%d_spa.cpr"), 1);
    CFileSearch search;
    std::vector<std::string> paths, titles;
    // FindFile only tells whether there is a match. FindNextFile makes that match current and
    // returns whether another one follows, so the path must still be read when it returns false;
    // testing its result first would lose the last file.
    for (bool more = search.FindFile("textures/*.tga"); more;) {
        more = search.FindNextFile();
        paths.push_back(search.GetFilePath());
        titles.push_back(search.GetFileTitle());
    }
    EXPECT_EQ(paths, (std::vector<std::string>{"textures\\A.tga", "textures\\b.tga"}));
    EXPECT_EQ(titles, (std::vector<std::string>{"A", "b"}));
    EXPECT_FALSE(search.FindFile("*.wav"));
}

TEST_F(ArchiveTest, FileSearchOnDiskWithoutArchives) {
    dir.Write("Textures/b.TGA", "b");
    dir.Write("Textures/A.tga", "A");
    dir.Write("Textures/c.bmp", "c");
    CFileSearch search;
    std::vector<std::string> titles;
    // No container is open, so this search walks the disk. The folder is asked for in lower case
    // and with a backslash, yet the path returned has to lead to the real file.
    for (bool more = search.FindFile("textures\\*.tga"); more;) {
        more = search.FindNextFile();
        titles.push_back(search.GetFileTitle());
        EXPECT_TRUE(FileExists(search.GetFilePath()));
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"A", "b"}));
}

TEST(PathMatchSpec, WildcardsIgnoreCaseAndSeparators) {
    struct Case { const char* path; const char* spec; bool match; };
    // A question mark stands for exactly one character, and a semicolon separates alternatives.
    // The star also runs across folder separators, which is why *.bmp matches textures\a.bmp. The
    // whole path must match, so a.tga.bak fails, and an empty pattern matches nothing here.
    const Case cases[] = {
        {"textures\\A.tga", "textures\\*.tga", true},
        {"TEXTURES\\a.TGA", "textures\\*.tga", true},
        {"textures\\a.tga", "textures/?.tga", true},
        {"textures\\ab.tga", "textures\\?.tga", false},
        {"textures\\a.bmp", "*.tga;*.bmp", true},
        {"a.tga.bak", "*.tga", false},
        {"", "*", true},
        {"x", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(CFileSearch::PathMatchSpec(c.path, c.spec), c.match) << c.path << " ~ " << c.spec;
}

TEST_F(ArchiveTest, DamagedArchivesAreRefusedAtOpen) {
    ASSERT_TRUE(WritePackArchive("good.cpr", {{"one.txt", Bytes("one")}, {"dir\\two.txt", Bytes("two!")}}));
    const auto good = ReadAll("good.cpr");
    ASSERT_TRUE(ValidatePackImage(good.data(), good.size()));
    // Layout of good.cpr: header 24, data 7 bytes, index at 31.
    const size_t index = 31;
    // Both helpers work on a copy, so each case carries exactly one kind of damage.
    auto patch = [&](size_t at, uint8_t v) { auto b = good; b[at] = v; return b; };
    auto cut = [&](size_t n) { return std::vector<uint8_t>(good.begin(), good.begin() + n); };
    struct Case { const char* name; std::vector<uint8_t> bytes; };
    // The header fields are little-endian. Byte 11 is the top byte of the entry count at 8, so 2
    // entries become 0x7F000002. Byte 12 is the low byte of the index offset, turning 31 into 3,
    // which lies inside the 24-byte header. Byte index + 3 falls within the first record's name,
    // behind its two length bytes, so only the checksum can notice it.
    const std::vector<Case> cases = {
        {"empty file", {}},
        {"header cut", cut(20)},
        {"index cut", cut(good.size() - 3)},
        {"wrong magic", patch(0, 'X')},
        {"unknown version", patch(4, 2)},
        {"huge entry count", patch(11, 0x7F)},
        {"index offset inside header", patch(12, 3)},
        {"index checksum", patch(index + 3, 'O')},
        {"trailing garbage", [&] { auto b = good; b.push_back(0); return b; }()},
    };
    // Each image goes through both the container and the bare validator, which must agree. A
    // refused archive leaves an error text and must not be counted in the container.
    for (const auto& tc : cases) {
        WriteBytes("bad.cpr", tc.bytes);
        ArcContainer* c = arc_CreateContainerEx("t", 1);
        EXPECT_EQ(arc_AppendArchive(c, "bad.cpr"), 0) << tc.name;
        EXPECT_FALSE(arc_LastError().empty()) << tc.name;
        EXPECT_EQ(arc_ArchiveCount(c), 0) << tc.name;
        arc_ReleaseContainer(c);
        EXPECT_FALSE(ValidatePackImage(tc.bytes.data(), tc.bytes.size())) << tc.name;
    }
    // bad.cpr still holds the bytes of the last case, the one with trailing garbage.
    EXPECT_EQ(cpr_OpenArchiveRO("bad.cpr"), nullptr);
    ArcContainer* ok = cpr_OpenArchiveRO("good.cpr");
    ASSERT_NE(ok, nullptr);
    arc_ReleaseContainer(ok);
}

TEST_F(ArchiveTest, IndexRecordsAreCheckedOneByOne) {
    // Hand-made indexes with a correct checksum, so only the record checks can refuse them.
    auto image = [](const std::string& name, uint32_t offset, uint32_t size, const std::string& name2 = "") {
        // The 24 header bytes and 8 data bytes put the index at 32, so a valid entry must lie
        // within offsets 24 to 31.
        std::vector<uint8_t> data(24 + 8, 'x');
        std::vector<uint8_t> idx;
        // One record is a 16-bit name length, the name without a terminator, then a 32-bit offset
        // and a 32-bit size, low bytes first.
        auto rec = [&](const std::string& n, uint32_t o, uint32_t s) {
            idx.push_back(static_cast<uint8_t>(n.size()));
            idx.push_back(static_cast<uint8_t>(n.size() >> 8));
            idx.insert(idx.end(), n.begin(), n.end());
            for (int i = 0; i < 4; ++i) idx.push_back(static_cast<uint8_t>(o >> (8 * i)));
            for (int i = 0; i < 4; ++i) idx.push_back(static_cast<uint8_t>(s >> (8 * i)));
        };
        rec(name, offset, size);
        if (!name2.empty()) rec(name2, 24, 1);
        // This is the 32-bit FNV-1a hash over the index bytes. It has to match the validator's own
        // sum, or every case would fail for the wrong reason.
        uint32_t h = 2166136261u;
        for (uint8_t b : idx) h = (h ^ b) * 16777619u;
        // In order: version, entry count, index offset, index size and index hash. Five fields of
        // four bytes after the four magic bytes fill the header exactly: 4 + 20 = 24.
        const uint32_t fields[5] = {1, name2.empty() ? 1u : 2u, 32, static_cast<uint32_t>(idx.size()), h};
        data[0] = 'V'; data[1] = 'Q'; data[2] = 'P'; data[3] = 'K';
        for (int f = 0; f < 5; ++f)
            for (int i = 0; i < 4; ++i) data[4 + 4 * f + i] = static_cast<uint8_t>(fields[f] >> (8 * i));
        data.insert(data.end(), idx.begin(), idx.end());
        return data;
    };
    // The entry ends at 24 + 8 = 32, exactly where the index starts, which is the largest end
    // allowed.
    EXPECT_TRUE(ValidatePackImage(image("ok.txt", 24, 8).data(), image("ok.txt", 24, 8).size()));
    struct Case { const char* name; std::vector<uint8_t> bytes; };
    // The first case ends at 33, one byte inside the index. In the overflow case 30 + 0xFFFFFFF0
    // wraps to 14 in 32 bits, so a plain 32-bit sum would look small enough. The last pair differs
    // only in case, and lookups ignore case, so the two names would collide.
    const std::vector<Case> cases = {
        {"entry reaches into the index", image("a.txt", 24, 9)},
        {"entry inside the header", image("a.txt", 10, 4)},
        {"size overflows", image("a.txt", 30, 0xFFFFFFF0u)},
        {"parent folder", image("..\\secret", 24, 1)},
        {"absolute", image("\\etc\\passwd", 24, 1)},
        {"drive", image("c:x", 24, 1)},
        {"control character", image(std::string("a\nb"), 24, 1)},
        {"empty component", image("a\\\\b", 24, 1)},
        {"same name twice", image("A.txt", 24, 1, "a.TXT")},
    };
    for (const auto& tc : cases) {
        std::string error;
        EXPECT_FALSE(ValidatePackImage(tc.bytes.data(), tc.bytes.size(), &error)) << tc.name;
        EXPECT_FALSE(error.empty()) << tc.name;
    }
}

} // namespace
} // namespace velmora
