// The shipyard's repair and rename pages on the running game screen: the
// pages as recorded, a damaged ship sent to the yard from page 0 that turns
// up on page 3, and a new name that a save keeps. The session runs the
// window's commands as it runs any player's.
#include "buildings/ShipyardKit.h"

#include "kit/ConvoyKit.h"
#include "kit/DrawnTexts.h"
#include "kit/Reload.h"
#include "kit/SmallGame.h"
#include "rules/Tick.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

namespace velmora {
namespace {

class ShipyardPagesOnScreenTest : public ShipyardOnScreenTest {
protected:
    void SetUp() override {
        ShipyardOnScreenTest::SetUp();
        // The player's ships in town: only those the test makes.
        CGameState& state = State();
        for (uint16_t i = 0; i < state.ships.ShipCount(); ++i) {
            CShip* s = state.ships.GetShip(i);
            if (s && s->IsUsed() && s->owner == player && s->town == home) s->town = uint8_t(home == 0 ? 1 : 0);
        }
    }
    uint16_t Ship(const char* name, int percent, uint8_t shipClass) {
        const uint16_t s = test::AddFleetShip(State(), uint8_t(player), home, name, kShipIdle, shipClass);
        State().ships.GetShip(s)->hull = 10 * percent;
        return s;
    }
    // The window on a page, once its picture has stopped fading.
    void ShowPage(int page) {
        if (!window().IsShown()) window().Open();
        window().SetPage(page);
        g_FrameClock.gameClock += 20;
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        ASSERT_TRUE(RunUntil([&] { return window().GetPage() == page && window().GetPreviousSelection() == -1; }));
    }
    // The window's pixels, kept as a picture beside the test's output.
    uint64_t GrabWindow(const char* file) {
        CShipyardParchment& w = window();
        const std::vector<uint32_t> pixels = FramePixels(w.GetX(), w.GetY(), w.GetWidth(), w.GetHeight());
        std::filesystem::create_directories(VELMORA_TEST_OUTPUT_DIR);
        rdx_GrabScreen(0, (std::filesystem::path(VELMORA_TEST_OUTPUT_DIR) / file).c_str());
        return Grab(pixels);
    }
};

TEST_F(ShipyardPagesOnScreenTest, TheConvoysRepairAndTheRenamePageAsRecorded) {
    const uint16_t lead = Ship("Alba", 100, 1), half = Ship("Bruma", 50, 0), wreck = Ship("Ceniza", 0, 2);
    CShipManager& ships = State().ships;
    for (uint16_t i : {lead, half, wreck}) {
        ships.UnlinkFromChain(ships.portList, i);
        ships.GetShip(i)->next = 0xFFFF;
    }
    test::ConvoyOfShips(ships, {lead, half, wreck}, kShipIdle);
    ASSERT_NO_FATAL_FAILURE(ShowPage(CShipyardParchment::kRepairPage));
    ASSERT_TRUE(window().IsConvoyShown());
    // Picture, convoy caption, icons with their figures and the cost line.
    const uint64_t repair = GrabWindow("shipyard_repair.png");
    EXPECT_EQ(repair, 0xfabc97ef48555e31ull) << std::hex << repair;

    ASSERT_NO_FATAL_FAILURE(ShowPage(CShipyardParchment::kRenamePage));
    // Picture, its figures, and the box with the ship's name and its label;
    // the box's cursor blinks by the machine's own frame times, so the
    // grab is taken without it.
    EXPECT_TRUE(window().GetNameBox().HasKeyFocus());
    window().GetNameBox().ClearKeyFocus();
    const uint64_t rename = GrabWindow("shipyard_rename.png");
    EXPECT_EQ(rename, 0x2b90d998b4f17f10ull) << std::hex << rename;
}

TEST_F(ShipyardPagesOnScreenTest, ARepairSentFromPageZeroTurnsUpOnPageThree) {
    const uint16_t ship = Ship("Duna", 40, 0);
    ASSERT_NO_FATAL_FAILURE(ShowPage(CShipyardParchment::kRepairPage));
    ASSERT_EQ(window().GetCurrentShip(), ship);
    const int32_t cash = me->cash, cost = window().GetShipData().repairCost;
    Click(window().GetActionButton());
    ASSERT_TRUE(RunUntil([&] { return window().GetShipList().empty(); }));
    EXPECT_EQ(me->cash, cash - cost);
    EXPECT_FALSE(window().GetActionButton().IsVisible());
    // The ship tick takes it from the quay into the yard.
    AdvanceTime(State(), State().world.tick + 1);
    ASSERT_EQ(State().ships.GetShip(ship)->state, kShipInRepair);
    ASSERT_NO_FATAL_FAILURE(ShowPage(CShipyardParchment::kRepairListPage));
    EXPECT_EQ(window().GetRows(), (std::vector<uint16_t>{ship}));
    EXPECT_EQ(window().DescribeRepair(ship).owner, "Duna");
}

TEST_F(ShipyardPagesOnScreenTest, ANewNameOutlastsASaveAndALoad) {
    const uint16_t ship = Ship("Duna", 100, 0);
    ASSERT_NO_FATAL_FAILURE(ShowPage(CShipyardParchment::kRenamePage));
    ASSERT_EQ(window().GetCurrentShip(), ship);
    const std::string name("La Estrella del Mar Báltico"_cp);
    window().GetNameBox().SetText(name);
    ASSERT_TRUE(RunUntil([&] { return window().GetActionButton().IsEnabled(); }));
    Click(window().GetActionButton());
    ASSERT_TRUE(RunUntil([&] { return CShipyardParchment::ShipName(*State().ships.GetShip(ship)) == name; }));
    // The ship keeps its place on the page, its new name in the box.
    EXPECT_EQ(window().GetCurrentShip(), ship);
    EXPECT_FALSE(window().GetActionButton().IsEnabled());

    const std::vector<uint8_t> saved = test::SavedGameImage(State());
    ByteReader r(saved);
    const auto loaded = std::make_unique<CGameState>();
    std::string error;
    ASSERT_TRUE(TestSession().LoadGameState(*loaded, r, false, &error)) << error;
    EXPECT_EQ(CShipyardParchment::ShipName(*loaded->ships.GetShip(ship)), name);
}

// A long name given to a ship with a short one, and the short one again:
// the picture's name stays inside its frame, and once its fade is over the
// page looks as it does opened afresh on the ship, no letter of the name
// before left behind.
TEST_F(ShipyardPagesOnScreenTest, ARenamedShipsLabelStaysInItsFrameAndLeavesNoLetterBehind) {
    const uint16_t ship = Ship("Duna", 100, 0);
    ASSERT_NO_FATAL_FAILURE(ShowPage(CShipyardParchment::kRenamePage));
    window().GetNameBox().ClearKeyFocus();
    const uint64_t fresh = GrabWindow("shipyard_rename_short.png");
    for (const std::string& name : {std::string("La Estrella del Mar Báltico"_cp), std::string("Duna")}) {
        SCOPED_TRACE(name);
        window().GetNameBox().SetText(name);
        ASSERT_TRUE(RunUntil([&] { return window().GetActionButton().IsEnabled(); }));
        test::DrawnTextRecorder recorder;
        Click(window().GetActionButton());
        ASSERT_TRUE(RunUntil([&] { return CShipyardParchment::ShipName(*State().ships.GetShip(ship)) == name; }));
        ASSERT_TRUE(RunUntil([&] { return window().GetPreviousSelection() == -1; }));
        const RdxRect frame = window().PictureFrame();
        const RdxRect box = test::AreaOf(window().GetNameBox());
        // The picture's name, whole or cut short; the box shows it too.
        for (const DrawnText& t : recorder.texts)
            if (t.text.compare(0, 4, name, 0, 4) == 0 && !test::Inside(t.box, box)) {
                EXPECT_TRUE(test::Inside(t.box, frame))
                    << "\"" << t.text << "\" " << test::Describe(t.box) << " leaves " << test::Describe(frame);
            }
    }
    window().GetNameBox().ClearKeyFocus();
    EXPECT_EQ(GrabWindow("shipyard_rename_back.png"), fresh);
}

} // namespace
} // namespace velmora
