// Loading and binding the graphics library, and the 2D layer's helpers.
#include "kit/GraphicsLibrary.h"
#include "kit/MessageBoxes.h"

#include "platform/base/System.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// Keeps what stands before the last slash: "/a/b/lib.so" gives "/a/b", without a closing slash,
// the form the folder setter is given elsewhere. A path with no slash comes back whole.
std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

} // namespace

TEST(RdxBinding, TableHoldsEveryEntryOnce) {
    // A set drops repeated names, so its size reaches 191 only if the table has that many
    // different ones.
    std::set<std::string> names;
    for (int i = 0; i < kRdxEntryCount; ++i) {
        const char* name = RdxEntryName(i);
        ASSERT_NE(name, nullptr);
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means the name begins with the prefix.
        EXPECT_EQ(std::string(name).rfind("rdx_", 0), 0u) << name;
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 191u);
    // Valid indices run from 0 to 190, and the first one past them must give null.
    EXPECT_EQ(RdxEntryName(191), nullptr);
    EXPECT_EQ(RdxEntryName(0), std::string("rdx_InitHardware"));
}

TEST(RdxBinding, LibraryNamesAreBareFilesBesideTheProgram) {
    SetGraphicsLibraryFolder("/opt/game");
    // The ending is dropped in either case of letters, then "lib" and ".so" are added, while the
    // rest keeps its spelling. A name already in that form gets just the folder.
    EXPECT_EQ(ResolveGraphicsLibraryName("rdxcore.dll"), "/opt/game/librdxcore.so");
    EXPECT_EQ(ResolveGraphicsLibraryName("RDXCORE.DLL"), "/opt/game/libRDXCORE.so");
    EXPECT_EQ(ResolveGraphicsLibraryName("librdxcore.so"), "/opt/game/librdxcore.so");
    // The configuration file must not make the program run code from elsewhere.
    for (const char* bad : {"", ".", "..", "/tmp/evil.so", "../evil.so", "sub/x.so", "..\\evil.dll"})
        EXPECT_EQ(ResolveGraphicsLibraryName(bad), "") << bad;
    // The folder outlives the test, so it is set back for the tests that follow.
    SetGraphicsLibraryFolder("");
}

TEST(RdxBinding, LoadsByNameAndCallsThrough) {
    // An earlier test may have left the library bound, and then the checks below would not show
    // that this load did the binding.
    UnloadGraphicsLibrary();
    SetGraphicsLibraryFolder(FolderOf(RDXCORE_PATH));
    ASSERT_NE(LoadGraphicsLibrary("rdxcore.dll"), nullptr);
    EXPECT_TRUE(IsGraphicsLibraryBound());
    EXPECT_EQ(rdx_InitHardware(), 1);
    // The setter returns the colour it replaces, here the initial opaque white.
    EXPECT_EQ(rdx_SetConstantColor(0xFF102030), 0xFFFFFFFFu);
    EXPECT_EQ(rdx_GetConstantColor(), 0xFF102030u);
    // An entry no part of the game uses answers with its failure value.
    EXPECT_EQ(rdx_CreateWorld(), 0);
    UnloadGraphicsLibrary();
    EXPECT_FALSE(IsGraphicsLibraryBound());
    // Unbound calls fail instead of jumping nowhere.
    EXPECT_EQ(rdx_InitHardware(), 0);
    EXPECT_EQ(rdx_GetConstantColor(), 0u);
    SetGraphicsLibraryFolder("");
}

TEST(RdxBinding, MissingEntriesAreEachReportedAndTheLoadFails) {
    test::MessageBoxRecorder messages;
    UnloadGraphicsLibrary();
    EXPECT_EQ(LoadGraphicsLibraryFile(RDXCORE_PARTIAL_PATH), nullptr);
    // Two names in one attempt show that the search goes on after the first missing entry.
    EXPECT_EQ(messages.texts,
              (std::vector<std::string>{"Missing Dll Entry: rdx_Blt", "Missing Dll Entry: rdx_SetFogExp2"}));
    EXPECT_FALSE(IsGraphicsLibraryBound());
    // Nothing of the refused library stays callable.
    EXPECT_EQ(rdx_InitHardware(), 0);
}

TEST(RdxBinding, AFileThatIsNoLibraryFailsWithoutMessage) {
    test::MessageBoxRecorder messages;
    EXPECT_EQ(LoadGraphicsLibraryFile("/nonexistent/librdxcore.so"), nullptr);
    EXPECT_TRUE(messages.texts.empty());
}

TEST(RdxHelpers, NibbleColours) {
    struct Case {
        // The mask picks one of the word's four nibbles, and that nibble is the colour's index. In
        // 0x0210 the mask 0x00F0 picks 1, which gives 0xFFAAAAAA, and 0x0F00 picks 2, which gives
        // 0xFF000000.
        uint16_t mask, word;
        uint32_t colour;
    };
    for (const Case& c : std::vector<Case>{{0x00F0, 0x0210, 0xFFAAAAAA},
                                           {0x000F, 0x0210, 0x00000000},
                                           {0x0F00, 0x0210, 0xFF000000},
                                           {0xF000, 0x3000, 0xFFFFFFFF},
                                           {0x00FF, 0x0210, 0x00000000},   // not a nibble mask
                                           {0x000F, 0x0009, 0x00000000}})  // index past the four colours
        EXPECT_EQ(GetNibbleColor(c.mask, c.word), c.colour) << std::hex << c.mask << " " << c.word;
    EXPECT_EQ(SetNibbleColorIndex(0x0F00, 3, 0), 0x0300);
    // The other nibbles keep their bits.
    EXPECT_EQ(SetNibbleColorIndex(0x000F, 1, 0xFFFF), 0xFFF1);
    EXPECT_EQ(SetNibbleColorIndex(0x000F, 9, 0), 0x0001);  // low three bits of the index
    // A mask that is not a single nibble returns the word unchanged.
    EXPECT_EQ(SetNibbleColorIndex(0x1234, 3, 0xABCD), 0xABCD);
}
