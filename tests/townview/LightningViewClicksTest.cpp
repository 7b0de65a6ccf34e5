// Clicks in the town view: which window a building's click opens, the
// Control rules of ship clicks, sail orders that would move nobody, the
// crier's and juggler's words and the speech bubbles they speak in.
#include "townview/LightningView.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXFont.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/ScriptCache.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "gamescreen/GameScreenTownView.h"
#include "kit/GraphicsLibrary.h"
#include "kit/TempDir.h"
#include "kit/SmallGame.h"
#include "kit/TestSession.h"
#include "session/GameSession.h"
#include "ships/ShipManager.h"
#include "sidemenus/SideMenuShip.h"
#include "sim/GameState.h"
#include "townview/HarbourShipFigure.h"
#include "townview/HarbourShipsKit.h"
#include "townview/ObjectKit.h"
#include "townview/StaticObjects.h"
#include "ui/WindowRegistry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora {
namespace {

using Window = CLightningView::ClickWindow;
using test::HarbourShipsTest;
using test::LyingShip;

// The choice is a static function of type and status alone, so the rows need no view, town or
// game. Types may share a window, as 1 and 27 do the shipyard. None and CloseSelection are
// different answers: a burning house, 42 at status 2, gives None, while a street, 23, gives
// CloseSelection.
TEST(ViewClicks, EveryBuildingTypeOpensItsWindow) {
    struct Case {
        int32_t type;
        int status;
        Window window;
    } cases[] = {
        {0, 0, Window::MarketHall},     {1, 0, Window::Shipyard},      {27, 0, Window::Shipyard},
        {2, 0, Window::Tavern},         {3, 0, Window::TownHall},      {4, 0, Window::Church},
        {5, 0, Window::Bank},           {7, 0, Window::Guild},         {8, 0, Window::Smithy},
        {9, 0, Window::Bath},           {44, 0, Window::Office},       {47, 0, Window::CityGate},
        {51, 0, Window::Barn},          {6, 0, Window::Festival},      {10, 0, Window::TownInfo},
        {55, 0, Window::TownInfo},      {11, 0, Window::Arsenal},      {45, 0, Window::RivalOffice},
        {21, 0, Window::HarbourMaster}, {22, 0, Window::HarbourTrade}, {82, 0, Window::Well},
        {101, 0, Window::Hospital},     {103, 0, Window::Mint},        {104, 0, Window::University},
        {105, 0, Window::ChurchInfo},
        // Houses and workshops open while standing or going up, not while
        // also burning; the warehouse at any status.
        {42, 1, Window::House},         {80, 0, Window::House},        {81, 2, Window::None},
        {42, 2, Window::None},          {83, 1, Window::Workshop},     {94, 2, Window::None},
        {96, 0, Window::Workshop},      {100, 0, Window::Workshop},    {102, 2, Window::Warehouse},
        // Ground, streets, water and scenery drop the ship selection.
        {23, 0, Window::CloseSelection}, {14, 0, Window::CloseSelection}, {95, 0, Window::CloseSelection},
        {40, 0, Window::CloseSelection}, {-1, 0, Window::CloseSelection},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " status " << c.status);
        EXPECT_EQ(CLightningView::ObjectClickWindow(c.type, c.status), c.window);
    }
}

TEST(ViewClicks, ControlTakesShipsOutOrAddsOwnOnes) {
    using Ships = std::vector<uint16_t>;
    // The flag marks a selection replaced by the clicked ship, not just any selection of one:
    // adding 7 to an empty selection also yields {7}, but with flags 0.
    constexpr uint8_t kAlone = ShipSelection::kOneShip;
    struct Case {
        const char* what;
        Ships current;
        bool control, stillDown, own, singleOwn;
        Ships ships;
        uint8_t flags;
    } cases[] = {
        {"no Control: the ship alone", {1, 2}, false, false, true, false, {7}, kAlone},
        {"Control on a selected ship takes it out", {1, 7, 2}, true, true, true, false, {1, 2}, 0},
        {"Control on an own ship adds it", {1, 2}, true, true, true, false, {1, 2, 7}, 0},
        {"added to one own ship", {1}, true, true, true, true, {1, 7}, 0},
        {"one foreign ship is replaced", {1}, true, true, true, false, {7}, kAlone},
        {"a foreign ship is never added", {1, 2}, true, true, false, false, {7}, kAlone},
        {"Control let go before the second read", {1, 2}, true, false, true, false, {7}, kAlone},
        {"added to an empty selection", {}, true, true, true, false, {7}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The clicked ship is 7 in each row. Control is passed as two reads, and both must hold
        // for a ship to be added: {1, 2} with the second read false becomes {7}. The last argument
        // matters when one ship is selected: {1} grows to {1, 7} if it is the player's own and is
        // replaced if not, while {1, 2} grows with the argument false.
        const ShipSelection s = CLightningView::ShipClickSelection(c.current, 7, c.control, c.stillDown, c.own, c.singleOwn);
        EXPECT_EQ(s.ships, c.ships);
        EXPECT_EQ(s.flags, c.flags);
    }
}

TEST(ViewClicks, WaterOrdersOnlyShipsBoundElsewhere) {
    CGameSession& session = TestSession();
    test::MakeSmallGame(session);
    CGameState& state = session.MutableState();
    const uint16_t a = test::AddFleetShip(state, 0, 1, "Ana", kShipIdle);
    const uint16_t b = test::AddFleetShip(state, 0, 1, "Berta", kShipIdle);
    state.ships.GetShip(a)->destTown = 1;
    state.ships.GetShip(b)->destTown = 1;
    const std::vector<uint16_t> both{a, b};
    // An order is needed as soon as one selected ship has another destTown than the town asked
    // about. Both are bound for 1 here, so nobody would move, and an empty selection has nobody to
    // move either. Sending one of the two to 2 is enough to turn the answer.
    EXPECT_FALSE(CLightningView::SelectedShipsNeedOrder(state, both, 1));
    EXPECT_FALSE(CLightningView::SelectedShipsNeedOrder(state, {}, 1));
    state.ships.GetShip(b)->destTown = 2;
    EXPECT_TRUE(CLightningView::SelectedShipsNeedOrder(state, both, 1));
    test::EndSmallGame(session);
}

// A view whose clicks a test makes.
class ClickView : public CLightningView {
public:
    using CLightningView::OnClickObject;
};

// A left click on a street drops the ship selection, unless Control is held.
TEST(ViewClicks, AStreetClickDropsTheShipSelectionUnlessControlIsHeld) {
    // The ship menu's game.
    CGameSession& session = TheSession();
    test::MakeSmallGame(session);
    CGameState& state = session.MutableState();
    const uint16_t ship = test::AddFleetShip(state, uint8_t(state.seat.localMerchant), 0, "Ana", kShipIdle);
    CSideMenu_Ship menu;
    CSideMenu_Ship* const was = FindWindow<CSideMenu_Ship>();
    // The registry now points at a menu on this test's stack. The former entry is kept in `was`
    // and must be attached again before the test returns, or later lookups would find a dead
    // window.
    Windows().Attach<CSideMenu_Ship>(WindowId::SideMenuShip, &menu);
    ClickView view;
    ConnectTownView(view);
    view.SetGameState(&state);
    view.SetWorld(&state.world);
    view.SetTown(0);
    // Type 23 is one of the ground types that answer CloseSelection. It sits at index 2, the
    // number written into ground cell (4, 4) below, and that is how the click on this tile finds
    // it.
    ASSERT_TRUE(view.GetObjects().Put(new test::TestObject(nullptr, 23), 2));
    view.GetObjects().Finalize();
    ASSERT_TRUE(view.AllocateLayers(10, 10));
    *view.CellAt(kLayerGround, 4, 4) = 2;
    for (bool control : {false, true}) {
        SCOPED_TRACE(control ? "Control held" : "no Control");
        // Selected anew in each round, because the round without Control empties the selection.
        // The check that one ship is selected keeps the later 0 from passing on a menu that was
        // empty all along.
        menu.ShowSelection(ShipSelection{{ship}, ShipSelection::kOneShip});
        uint8_t flags = 0;
        ASSERT_EQ(menu.GetSelectedShips(&flags, false).size(), 1u);
        g_KeyState[kVkControl] = control ? kKeyHeld : 0;
        view.OnClickObject(Point3{}, IsoTile{4, 4}, false, kMouseLeftUp);
        EXPECT_EQ(menu.GetSelectedShips(&flags, false).size(), control ? 1u : 0u);
    }
    // The key table is global, so a Control left held would change the clicks of the tests that
    // follow.
    g_KeyState[kVkControl] = 0;
    Windows().Attach<CSideMenu_Ship>(WindowId::SideMenuShip, was);
    view.Reset();
    test::EndSmallGame(session);
}

// A rubber band picks the player's selectable ships by their frames: frames
// it only touches the corner of count, frames beside it, rival ships and
// ships in an unselectable state do not.
TEST_F(HarbourShipsTest, ADraggedBandSelectsTheOwnShipsWhoseFramesItMeets) {
    const uint16_t inside = ships[kAna], corner = ships[kBerta], foreign = ships[kClara], beside = ships[kDora],
                   sinking = ships[kEva];
    // Set before the band is drawn: this ship's frame lies wholly inside the band, so its state
    // alone keeps it out.
    Ship(kEva).state = 13;
    // The band runs from (100, 100) to (200, 180).
    LyingShip a(inside, Rect{120, 120, 160, 150}), b(corner, Rect{190, 170, 230, 200}),
        c(beside, Rect{200, 100, 260, 150}), d(foreign, Rect{110, 110, 150, 140}), e(sinking, Rect{130, 130, 170, 160});
    // Press at one corner, a second down event at the other to drag, then release to pick. Berta's
    // frame shares only the 10 by 10 pixels from (190, 170) with the band and counts. Dora's
    // begins at x 200, where the band ends, so frames that merely share an edge do not meet.
    view.OnMouse(Point3{100, 100, 0}, kMouseLeftDown);
    view.OnMouse(Point3{200, 180, 0}, kMouseLeftDown);
    view.OnMouse(Point3{200, 180, 0}, kMouseLeftUp);
    std::vector<uint16_t> picked = Selected();
    // Sorted because the order in which ships are picked is not what is checked.
    std::sort(picked.begin(), picked.end());
    EXPECT_EQ(picked, (std::vector<uint16_t>{inside, corner}));
    EXPECT_EQ(CHarbourShipFigure::FindShip(foreign), &d);
    EXPECT_EQ(CHarbourShipFigure::FindShip(0xFFF0), nullptr);
}

TEST(ViewClicks, TheCrierNamesTheGoodShortAndTheJugglerTheMood) {
    const std::string tools = "herramientas";
    const std::string forms[3] = {"Hay escasez de herramientas", std::string("Necesitamos más herramientas"_cp),
                                  std::string("Ojalá tuviésemos más herramientas"_cp)};
    // The pick wraps round the three forms, so 3, 4 and 5 repeat 0, 1 and 2: pick 4 gives the
    // second form again.
    for (int pick = 0; pick < 6; ++pick) EXPECT_EQ(CLightningView::CrierText(12, pick), forms[pick % 3]);
    EXPECT_EQ(CLightningView::CrierText(17, 0), std::string("Hay escasez de cáñamo"_cp));
    // Good 31 gets the sentence for no shortage, where the same pick 1 would give good 12 its
    // second form.
    EXPECT_EQ(CLightningView::CrierText(31, 1), std::string("Tenemos mercancías suficientes."_cp));
    // The moods sit on both sides of each limit: below 0 is boredom, 0 to 10 hardly any fun, 11
    // and up satisfied.
    struct Case {
        int16_t mood;
        std::string text;
    } moods[] = {{-1, "En esta ciudad me aburro."},
                 {0, "Casi nadie se divierte."},
                 {10, "Casi nadie se divierte."},
                 {11, std::string("Los ciudadanos están muy satisfechos."_cp)}};
    for (const Case& c : moods) EXPECT_EQ(CLightningView::JugglerText(c.mood), c.text) << c.mood;
}

// A figure standing still at a place a test moves it to.
class Figure : public CCreature {
public:
    Figure(int32_t x, int32_t y) : m_x(x), m_y(y) {}
    void GetPosition(int32_t& x, int32_t& y) const override {
        x = m_x;
        y = m_y;
    }
    // Negative on purpose of the arithmetic to be checked: the height is subtracted from the
    // figure's y, so -30 puts the bubble 30 pixels lower, not higher.
    int32_t GetHeight() const override { return -30; }
    int32_t m_x, m_y;
};

class SpeechTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(640, 480));
        view.SetPos(0, 40);
        view.SetSize(640, 400, 0);
        // Figure i stands at x = 100 * i, so a test can work out a bubble's place from its
        // speaker's number. Slot 0 stays empty, since creature 0 in a bubble means nobody speaks.
        for (uint16_t i = 1; i <= 6; ++i) view.GetCreatures().SetAt(new Figure(100 * i, 200), i);
        At(1000);
    }
    void TearDown() override { view.Reset(); }
    void At(uint32_t ms) { g_FrameClock.gameClock = ms; }
    // Returns one entry for each bubble slot in slot order, 0 for a free one, so a comparison
    // checks both who speaks and in which slot.
    std::vector<uint16_t> Speakers() const {
        std::vector<uint16_t> out;
        for (int i = 0; i < CLightningView::kSpeechBubbles; ++i) out.push_back(view.GetSpeechBubble(i).creature);
        return out;
    }

    CLightningView view;
};

TEST_F(SpeechTest, AFifthBubbleReplacesTheOldest) {
    // Each bubble starts a millisecond after the one before, 1001 to 1004, which leaves no doubt
    // which is the oldest.
    for (uint16_t i = 1; i <= 4; ++i) {
        At(1000 + i);
        view.ShowSpeech("Hola", i);
    }
    // A figure that speaks already keeps its bubble.
    At(1100);
    view.ShowSpeech("Otra vez", 2);
    // Still 1002 and not 1100: speaking again does not restart the time, so a figure cannot
    // prolong its bubble that way.
    EXPECT_EQ(view.GetSpeechBubble(1).start, 1002u);
    view.ShowSpeech("Hola", 5);
    // The newcomer takes over the oldest bubble's slot, the first, and the others stay where they
    // are.
    EXPECT_EQ(Speakers(), (std::vector<uint16_t>{5, 2, 3, 4}));
    // Over the figure: centred, its height and the bubble's above its feet.
    const auto& b = view.GetSpeechBubble(0);
    EXPECT_EQ(b.x, 500 - b.width / 2);
    EXPECT_EQ(b.y, 40 + 200 - b.height + 30);
}

TEST_F(SpeechTest, BubblesEndAfterTheirTimeAndFollowTheirFigures) {
    At(1000);
    view.ShowSpeech("Uno", 1);
    At(2000);
    view.ShowSpeech("Dos", 2);
    At(4500);
    view.UpdateSpeech();
    // At 4500 the first bubble is exactly 3500 ms old and still counts. One millisecond later it
    // is over, while the second, begun at 2000, has time left.
    EXPECT_EQ(Speakers(), (std::vector<uint16_t>{1, 2, 0, 0}));
    // Moved after its bubble was placed, so the new x can only come from UpdateSpeech reading the
    // position again.
    static_cast<Figure*>(view.GetCreatures().GetAt(2))->m_x = 333;
    At(4501);
    view.UpdateSpeech();
    // The first is gone and the second moved up a slot, over its figure.
    EXPECT_EQ(Speakers(), (std::vector<uint16_t>{2, 0, 0, 0}));
    EXPECT_EQ(view.GetSpeechBubble(0).x, 333 - view.GetSpeechBubble(0).width / 2);
    // An unknown figure says nothing.
    view.ShowSpeech("Nadie", 60);
    EXPECT_EQ(Speakers(), (std::vector<uint16_t>{2, 0, 0, 0}));
}

// The bubbles drawn: the data set's fonts, a view with a map of nothing
// over a dark screen, and the figures of the speech tests.
class SpeechDrawTest : public SpeechTest {
protected:
    void SetUp() override {
        SpeechTest::SetUp();
        // The current directory belongs to the whole process, so it is remembered here and put
        // back in TearDown. Without that later tests would run from the data directory.
        m_old = std::filesystem::current_path();
        std::filesystem::current_path(VELMORA_DATA_DIR);
        ASSERT_TRUE(LoadGlobalFonts());
        settings.Write("iso.ini", "[LIGHTNINGVIEW0]\nSampleTile=none\nSeaBattleShaderCnt=1\nFogTexCnt=1\n"
                                  "DownVector=17 11 0\nTileSize=34 21 0\nScrollDelay=50\nPanDist=200\n"
                                  "VolDist=300\nGebaeudeTypLockTime=4000\nGebaeudeKanalLockTime=2000\n");
        g_ScriptCache.Clear();
        ASSERT_TRUE(view.LoadSettings(settings.File("iso.ini"), 0));
        const TileShape& s = kStandardTileShape;
        detect = rdx_CreateMemoryTexture(s.tileW + 1, s.tileH + 2, kRdxFormatIndexed8);
        const std::vector<uint8_t> values = MakeDetectBitmap(s);
        RdxLockInfo lock{};
        auto* base = static_cast<uint8_t*>(rdx_LockTexture(detect, &lock, kRdxLockWrite));
        // Copied row by row because the locked texture's pitch may be wider than the tileW + 1
        // bytes of a row in the source.
        for (int y = 0; y < s.tileH + 2; ++y)
            std::memcpy(base + size_t(y) * size_t(lock.pitch), values.data() + size_t(y) * size_t(s.tileW + 1),
                        size_t(s.tileW + 1));
        rdx_UnlockTexture(detect);
        ASSERT_TRUE(view.SetDetectBitmap(detect));
        ASSERT_TRUE(view.AllocateLayers(32, 80));
        view.SetTown(0);
    }
    void TearDown() override {
        // The view is reset before the detect texture it was given is freed. The test on detect
        // covers a SetUp that stopped early, since TearDown runs even then.
        view.Reset();
        if (detect) rdx_FreeMemoryTexture(detect);
        ReleaseGlobalFonts();
        g_ScriptCache.Clear();
        std::filesystem::current_path(m_old);
    }
    // A whole frame of the view over a dark screen.
    void DrawFrame() {
        rdx_SetActiveClipper(0);
        rdx_Set2dClippingMode(kRdxClipRect);
        rdx_SetClipRect_4i(0, 0, 640, 480);
        rdx_SetRenderDest(kRdxBackBuffer);
        // Setting the colour returns the former one, which is put back after the fill so the view
        // does not draw with the test's dark.
        const uint32_t c = rdx_SetConstantColor(kDark);
        rdx_FillSolidRect(0, 0, 640, 480);
        rdx_SetConstantColor(c);
        view.RedrawAll(true);
        view.Draw(kRdxBackBuffer);
    }
    // The bubble's rectangle on the screen.
    Rect Box(int i) const {
        // Bubbles are kept in map coordinates; taking off the scroll gives screen pixels. Right
        // and bottom are exclusive, so the last row of the box is bottom - 1.
        const auto& b = view.GetSpeechBubble(i);
        const int x = b.x - view.GetScrollX(), y = b.y - view.GetScrollY();
        return Rect{x, y, x + b.width, y + b.height};
    }
    static bool IsDark(test::Colour c) { return c.r == 0x10 && c.g == 0x10 && c.b == 0x10; }
    // The background, 0x10 in each channel, would pass the ink limits too, so it has to be ruled
    // out by name.
    static bool IsInk(test::Colour c) { return c.r < 110 && c.g < 80 && c.b < 60 && !IsDark(c); }

    static constexpr uint32_t kDark = 0xFF101010;
    test::TempDir settings;
    int detect = 0;

private:
    std::filesystem::path m_old;
};

TEST_F(SpeechDrawTest, ABubbleIsAPaperBoxWithInkedWordsAndATailToItsSpeaker) {
    view.ShowSpeech("Tenemos mercancías suficientes."_cp, 3);
    DrawFrame();
    const Rect r = Box(0);
    // The samples below need a box of some width that lies clear of the view's top edge at 40, or
    // clipping would spoil them.
    ASSERT_GT(r.right - r.left, 40);
    ASSERT_GT(r.top, 40);
    // Paper inside, an inked edge, corners cut round.
    EXPECT_TRUE(test::IsPaper(test::At(r.left + 1, r.bottom - 2))) << test::Show(test::At(r.left + 1, r.bottom - 2));
    EXPECT_TRUE(IsInk(test::At(r.left, r.top + r.Height() / 2))) << test::Show(test::At(r.left, r.top + 4));
    EXPECT_TRUE(IsInk(test::At(r.left + r.Width() / 2, r.top)));
    EXPECT_TRUE(IsDark(test::At(r.left, r.top)));
    EXPECT_TRUE(IsDark(test::At(r.right - 1, r.bottom - 1)));
    // The words in the font's ink.
    EXPECT_GT(test::CountIn(r.left + 2, r.top + 2, r.right - 2, r.bottom - 2, [](test::Colour c) { return IsInk(c); }),
              30);
    // The tail points down at the figure's place (300), under the box.
    const int tipX = 300 - view.GetScrollX();
    EXPECT_TRUE(test::IsPaper(test::At(tipX, r.bottom + 1))) << test::Show(test::At(tipX, r.bottom + 1));
    EXPECT_TRUE(IsDark(test::At(tipX, r.bottom + CLightningView::kSpeechTail + 1)));
    EXPECT_TRUE(IsDark(test::At(r.left + 2, r.bottom + 2))) << "the tail is no wider than itself";

    // Gone after its time: the next frame shows no paper there.
    At(1000 + CLightningView::kSpeechMs + 1);
    // Shown at 1000, the bubble is now one millisecond past its time. UpdateSpeech drops it, and
    // the refill in DrawFrame wipes its old pixels, so paper found now would be newly drawn.
    view.UpdateSpeech();
    DrawFrame();
    EXPECT_EQ(test::CountIn(r.left, r.top, r.right, r.bottom + CLightningView::kSpeechTail,
                            [](test::Colour c) { return test::IsPaper(c); }),
              0);
}

TEST_F(SpeechDrawTest, ABubbleOverTheViewsEdgeIsCutByIt) {
    // A figure near the top: its bubble reaches above the view (y 40).
    static_cast<Figure*>(view.GetCreatures().GetAt(1))->m_y = view.GetScrollY() - 25;
    // By the placement rule the bottom lands at 40 - 25 + 30 = 45 on the screen. A bubble taller
    // than 5 pixels thus crosses the view's top, with rows 40 to 44 left to see.
    view.ShowSpeech("Casi nadie se divierte."_cp, 1);
    DrawFrame();
    const Rect r = Box(0);
    ASSERT_LT(r.top, 40);
    ASSERT_GT(r.bottom, 42);
    // Rows above the view but on the screen must stay dark. The upper limit of 0 keeps the count
    // from reading above the screen when the box starts higher still.
    EXPECT_EQ(test::CountIn(r.left, std::max(0, r.top), r.right, 40, [](test::Colour c) { return !IsDark(c); }), 0);
    EXPECT_GT(test::CountIn(r.left, 40, r.right, r.bottom, [](test::Colour c) { return test::IsPaper(c); }), 20);
}

// A standing house of the view's own object table, one opaque strip.
struct TableHouse : CStdObjGeneric {
    // The data is filled in directly, without a script. The object's own index has to match the
    // table slot it is put in, 7 in the test below.
    TableHouse(uint16_t index, uint8_t type, int texture) {
        m_Data.index = index;
        m_Data.type = type;
        m_Data.mainTexture = texture;
        m_Data.footprintLeft = m_Data.footprintRight = 1;
        m_Data.width = 34;
        m_Data.height = 40;
        m_Data.strips = {SpriteFrame{0, 0, 34, 40}};
    }
};

// With no other objects set for picking, the view's own table names what
// stands under the pointer: the house's name where its picture is, none on
// the bare ground.
TEST_F(SpeechDrawTest, ThePointerOverAHouseOfTheViewsOwnTableNamesIt) {
    const int texture = rdx_CreateMemoryTexture(34, 40, kRdxFormatArgb32);
    RdxLockInfo lock{};
    auto* base = static_cast<uint8_t*>(rdx_LockTexture(texture, &lock, kRdxLockWrite));
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 34; ++x) reinterpret_cast<uint32_t*>(base + size_t(y) * size_t(lock.pitch))[x] = 0xFFA05A28;
    rdx_UnlockTexture(texture);
    ASSERT_TRUE(view.GetObjects().Put(new TableHouse(7, 42, texture), 7));
    view.GetObjects().Finalize();
    view.SetObjectAt(4, 12, 7, kLayerObjects, true);
    int house = 0, bare = 0;
    // The tooltip query takes no position, so the loops move the global pointer itself, in steps
    // of 3 pixels across the view.
    for (g_MouseY = 44; g_MouseY < 400; g_MouseY += 3)
        for (g_MouseX = 2; g_MouseX < 630; g_MouseX += 3) {
            // A house answers 30000 plus its type, 30042 for type 42; bare ground answers 40000.
            // No other id may turn up anywhere.
            const int id = view.GetToolTipID();
            house += id == 30042 ? 1 : 0;
            bare += id == 40000 ? 1 : 0;
            EXPECT_TRUE(id == 30042 || id == 40000) << id;
        }
    // The 34 by 40 picture holds about 150 points of the 3-pixel grid, so 50 leaves room for a
    // part that is not hit.
    EXPECT_GT(house, 50) << "the house names itself";
    EXPECT_GT(bare, house) << "the ground has no name";
    // The house in the table refers to the texture by its number, so the view is emptied before
    // the texture is freed.
    view.Reset();
    rdx_FreeMemoryTexture(texture);
}

} // namespace
} // namespace velmora
