// The map choice: the folder's map setups listed by title after the built-in
// map, a click that selects and a quick second one that chooses, a click
// beside the list, and the information panel of good and damaged files.
#include "app/ScreenFixture.h"
#include "app/FrontEndLook.h"
#include "app/MapSelectScreen.h"
#include "session/Compressor.h"
#include "session/MapSetup.h"

#include <filesystem>
#include <fstream>

using namespace velmora;

namespace {

void WriteMap(const std::string& title, const std::string& description = {}) {
    CMapSetup map;
    map.count = 3;
    map.townIndex = {1, 2, 3};
    map.description = description;
    std::filesystem::create_directories("maps");
    const std::vector<uint8_t> block = CCompressor().Compress(map.SaveRaw());
    std::ofstream("maps/" + title + ".gmf", std::ios::binary)
        .write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size()));
}

class MapSelectScreen : public test::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        g_FrameClock.gameClock = 100000;
        ASSERT_TRUE(screen.Load("./scripts/options.ini", 0));
    }
    // A left click released on a row of the list, at a game-clock time.
    void ClickRow(int row, uint32_t at) {
        g_FrameClock.gameClock = at;
        screen.HandleMouseEvent({frontend::kListLeft + 5,
                                 frontend::kListTop + row * screen.GetRowHeight() + 1, 0},
                                kMouseLeftUp);
    }
    CMapSelectScreen screen;
};

TEST_F(MapSelectScreen, ListsTheBuiltInMapThenTheFilesByTitle) {
    screen.Prepare();
    EXPECT_EQ(screen.GetTitles(), std::vector<std::string>{"Mapa original"}) << "no folder: the built-in map only";
    for (const char* title : {"b", "A", "c"}) WriteMap(title);
    WriteMap(std::string(60, 'W'));
    screen.Prepare();
    ASSERT_EQ(screen.GetCount(), 4);
    EXPECT_EQ(std::vector<std::string>(screen.GetTitles().begin(), screen.GetTitles().begin() + 4),
              (std::vector<std::string>{"Mapa original", "A", "b", "c"}));
    // A title wider than the list is cut in the list and ends in dots in the
    // panel.
    const std::string& shown = screen.GetDisplayTexts()[4];
    EXPECT_LT(shown.size(), 60u);
    EXPECT_GT(shown.size(), 5u);
    const std::string panel = screen.PanelTitle(4);
    EXPECT_LT(panel.size(), 60u);
    EXPECT_EQ(panel.substr(panel.size() - 3), "...");
    EXPECT_EQ(screen.PanelTitle(1), "A");
}

TEST_F(MapSelectScreen, ASecondQuickClickChoosesASlowOneOnlySelects) {
    WriteMap("A", "Un mar de islas.");
    WriteMap("b");
    struct Case {
        int row;
        uint32_t secondAfter;
        int result;
        const char* chosen;
    };
    const Case cases[] = {{1, 700, kScreenContinue, ""}, {1, 300, kScreenLeave, "A"}, {0, 100, kScreenLeave, ""}};
    uint32_t now = 200000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        screen.Prepare();
        ClickRow(c.row, now);
        EXPECT_EQ(screen.OnFrame(), kScreenContinue);
        EXPECT_EQ(screen.GetSelected(), c.row);
        EXPECT_TRUE(screen.GetLoadButton().IsEnabled());
        ClickRow(c.row, now + c.secondAfter);
        EXPECT_EQ(screen.OnFrame(), c.result);
        if (c.result == kScreenLeave) {
            EXPECT_EQ(screen.GetChosenMap(), c.chosen);
            EXPECT_EQ(screen.GetChosenProduction(), 1);
        } else {
            EXPECT_EQ(screen.GetSelected(), c.row);
            EXPECT_EQ(screen.GetTowns(), 3);
            EXPECT_EQ(screen.GetDescription(), "Un mar de islas.");
        }
        now += 10000;
    }
}

TEST_F(MapSelectScreen, AClickBesideTheListClearsTheSelection) {
    WriteMap("A");
    screen.Prepare();
    ClickRow(1, 300000);
    screen.OnFrame();
    g_FrameClock.gameClock = 310000;
    screen.HandleMouseEvent({200, 300, 0}, kMouseLeftUp);
    EXPECT_EQ(screen.GetSelected(), -1);
    EXPECT_EQ(screen.OnFrame(), kScreenContinue);
    EXPECT_FALSE(screen.GetLoadButton().IsEnabled());
    // A click below the last row is beside the list too.
    ClickRow(1, 320000);
    ClickRow(5, 330000);
    EXPECT_EQ(screen.GetSelected(), -1);
}

TEST_F(MapSelectScreen, ADamagedFileShowsAnEmptyPanel) {
    WriteMap("A", "Texto");
    std::ofstream("maps/b.gmf") << "no block";
    screen.Prepare();
    ClickRow(1, 400000);
    screen.OnFrame();
    EXPECT_EQ(screen.GetDescription(), "Texto");
    ClickRow(2, 410000);
    screen.OnFrame();
    EXPECT_EQ(screen.GetTowns(), 0);
    EXPECT_EQ(screen.GetDescription(), "");
    g_KeyState[kVkEscape] = kKeyPressed;
    EXPECT_EQ(screen.OnFrame(), kScreenBack);
    EXPECT_EQ(screen.GetCount(), 0);
}

} // namespace
