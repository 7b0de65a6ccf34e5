// The sliding side menus on a fake game clock: which menu rolls up and which
// down, reversals from the same offset, the selection kept in ship group 10,
// slides without a duration, and what a sliding menu puts on the screen.
#include "parchments/MenuBase.h"

#include "2DLib/FrameClock.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/Session.h"
#include "kit/GraphicsLibrary.h"
#include "kit/SmallGame.h"
#include "kit/TempDir.h"
#include "parchments/ParchmentKit.h"
#include "session/GameSession.h"
#include "sim/GameState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace velmora {
namespace {

// Height and duration make the sums easy: 50 pixels in 100 ms is one pixel every 2 ms. The tests'
// offsets follow from that.
constexpr int kWidth = 40;
constexpr int kHeight = 50;
constexpr int kScrollMS = 100;
constexpr uint32_t kPaper = 0xFFC8A070;
constexpr uint32_t kOak = 0xFF402010;
using test::kSea;

// A menu without content that counts its OnOpened calls. Whether it passes for the ship menu is
// chosen at construction, as closing that one treats the remembered ships differently.
class TestMenu : public CMenuBase {
public:
    explicit TestMenu(bool ship = false) : m_ship(ship) { SetSize(kWidth, kHeight, 0); }
    bool IsShipMenu() const override { return m_ship; }
    void OnOpened() override { ++opened; }
    int opened = 0;

private:
    bool m_ship;
};

// The parchment, shadow and separator share the paper-coloured picture and the background has the
// oak one, so a pixel's colour tells which layer it shows. The duration is a parameter so that a
// test can ask for slides of 0 ms.
std::string Script(int scrollMS) {
    return "[TEXLIST20000]\nCount = 0\n"
           "[MENUBASE0]\nFiles = ./scripts/sidemenu.ini\nParchmentTexID = 20001\nBackgroundTexID = 20002\n"
           "ShadowTexID = 20003\nSeparatorTexID = 20004\nMenuRow2DPos = 3 4 0\nScrollMS = " +
           std::to_string(scrollMS) + "\n" + test::TexSection(20001, "menu.tga", {"0 0 40 50"}) +
           test::TexSection(20002, "oak.tga", {"0 0 40 50"}) + test::TexSection(20003, "menu.tga", {"0 0 40 6"}) +
           test::TexSection(20004, "menu.tga", {"0 0 40 2"}) +
           "[AnimButton1]\nFiles = ./scripts/sidemenu.ini\nTexCol = 0\n"
           "[TEXCOL0]\nCount = 1\nFileMask0 = row*.tga\n";
}

// CMenuBase keeps its shared pictures and the current and pending menu in static state, while the
// menus here are members of the fixture. The clock is moved by hand, so a slide's offset can be
// worked out exactly.
class MenuBaseTest : public ::testing::Test {
protected:
    void SetUp() override { Start(kScrollMS); }
    // Kept apart from SetUp so that a test can start over with another duration. The caches are
    // emptied before the files are written, and LoadShared comes after, since it needs the script
    // and the pictures in place.
    void Start(int scrollMS) {
        ASSERT_TRUE(test::OpenTestScreen(64, 64));
        g_ScriptCache.Clear();
        g_ResourceTable.Clear();
        test::WriteTga(dir.File("menu.tga"), 40, 50, kPaper);
        test::WriteTga(dir.File("oak.tga"), 40, 50, kOak);
        test::WriteTga(dir.File("row0.tga"), 40, 8, 0xFF603010);
        dir.Write("scripts/sidemenu.ini", Script(scrollMS));
        ASSERT_TRUE(CMenuBase::LoadShared());
        CMenuBase::SetOrigin(10, 2, kWidth);
        g_FrameClock.gameClock = 1000;
    }
    // Also called from within a test that then starts again, so it must bear running twice.
    void TearDown() override {
        a.Reset();
        CMenuBase::FreeShared();
        g_ResourceTable.Clear();
        g_ScriptCache.Clear();
    }
    // One frame: the clock moves on, then every menu's update.
    void Frame(uint32_t ms) {
        // The clock has to move before the updates, which take their time from it. Frame(0) gives
        // the menus an update in which no time passes, so state changes can be seen without
        // movement.
        g_FrameClock.gameClock += ms;
        for (TestMenu* m : {&a, &b, &ship}) m->Update();
    }
    // Frames of 10 ms until nothing slides (at most a second).
    void Settle() {
        // A frame runs before the first look, because a menu just asked for starts to open in the
        // next update. A waiting menu must begin in the same frame in which the other one ends, or
        // this would stop between the two slides.
        for (int i = 0; i < 100; ++i) {
            Frame(10);
            bool sliding = false;
            for (TestMenu* m : {&a, &b, &ship})
                sliding |= m->GetSlideState() == CMenuBase::kOpening || m->GetSlideState() == CMenuBase::kClosing;
            if (!sliding) return;
        }
    }
    // ShowAsFirst makes the menu current without opening it; Toggle then asks for it on behalf of
    // openerA.
    void OpenA() {
        CMenuBase::ShowAsFirst(&a);
        CMenuBase::Toggle(&a, &openerA);
        Settle();
        ASSERT_EQ(a.GetSlideState(), CMenuBase::kOpen);
    }

    test::TempDir dir{true};
    TestMenu a, b, ship{true};
    // Just their addresses matter: they tell one opener from another.
    int openerA = 0, openerB = 0;
};

TEST_F(MenuBaseTest, AskedWhileNoneIsOpenItUnrollsTheNextFrameAtTheOrigin) {
    CMenuBase::ShowAsFirst(&a);
    CMenuBase::Toggle(&a, &openerA);
    // The slide begins in this update, so these 10 ms do not count towards it.
    Frame(10);
    EXPECT_EQ(a.GetSlideState(), CMenuBase::kOpening);
    Point3 pos;
    a.GetPos3(pos);
    // Column: origin 10 plus the script's 3. Row: origin 2, then 8 for the button picture's
    // height, then the script's 4.
    EXPECT_EQ(pos, (Point3{10 + 3, 2 + 8 + 4, 0}));
    Frame(50);
    EXPECT_EQ(a.GetSlideOffset(), kHeight / 2);
    // 50 + 60 = 110 ms is past the duration, and the offset must stop at the full height instead
    // of growing to 55.
    Frame(60);
    EXPECT_EQ(a.GetSlideOffset(), kHeight);
    EXPECT_EQ(a.GetSlideState(), CMenuBase::kOpening);  // the end shows in the frame after
    Frame(10);
    EXPECT_EQ(a.GetSlideState(), CMenuBase::kOpen);
    EXPECT_EQ(a.opened, 1);
}

// The open menu starts to roll up within the call itself, while the new one is merely noted as
// pending until the way is free.
TEST_F(MenuBaseTest, AnotherMenuWaitsForTheFirstToRollUpAndAskingAgainChangesNothing) {
    OpenA();
    CMenuBase::Toggle(&b, &openerB);
    EXPECT_EQ(a.GetSlideState(), CMenuBase::kClosing);
    EXPECT_EQ(CMenuBase::GetPending(), &b);
    Frame(40);
    const int offset = a.GetSlideOffset();
    // A repeated request must not restart the slide. As Frame(0) adds no time, a changed offset
    // could come only from the request.
    CMenuBase::Toggle(&b, &openerB);
    Frame(0);
    EXPECT_EQ(a.GetSlideOffset(), offset);
    EXPECT_EQ(a.GetSlideState(), CMenuBase::kClosing);
    EXPECT_EQ(b.GetSlideState(), CMenuBase::kClosed);
    Settle();
    EXPECT_EQ(CMenuBase::GetCurrent(), &b);
    EXPECT_EQ(b.GetSlideState(), CMenuBase::kOpen);
    EXPECT_EQ(b.GetOpener(), &openerB);
    EXPECT_FALSE(a.IsVisible());
    EXPECT_EQ(a.GetSlideState(), CMenuBase::kClosed);
}

// Closing counts from the call: 30 ms take 15 pixels off, leaving 35. The reversal must go on from
// there, so 10 ms later the offset is 40, not 5 as it would be after a fresh start.
TEST_F(MenuBaseTest, AReversalGoesOnFromTheSameOffset) {
    OpenA();
    CMenuBase::Toggle(nullptr, nullptr);
    Frame(30);
    ASSERT_EQ(a.GetSlideOffset(), kHeight - 15);
    CMenuBase::Toggle(&a, &openerA);
    Frame(0);
    EXPECT_EQ(a.GetSlideState(), CMenuBase::kOpening);
    EXPECT_EQ(a.GetSlideOffset(), kHeight - 15);
    Frame(10);
    EXPECT_EQ(a.GetSlideOffset(), kHeight - 10);
    // And back again while unrolling.
    CMenuBase::Toggle(nullptr, nullptr);
    Frame(0);
    EXPECT_EQ(a.GetSlideState(), CMenuBase::kClosing);
    EXPECT_EQ(a.GetSlideOffset(), kHeight - 10);
}

// A menu remembers who opened it. The same opener asking again is ignored, through Toggle and
// ToggleSelf alike; a different one makes the menu roll up and unroll once more, so OnOpened has
// run twice.
TEST_F(MenuBaseTest, TheSameOpenerDoesNothingAnotherClosesAndReopens) {
    OpenA();
    CMenuBase::Toggle(&a, &openerA);
    a.ToggleSelf(&openerA);
    Frame(10);
    EXPECT_EQ(a.GetSlideState(), CMenuBase::kOpen);
    a.ToggleSelf(&openerB);
    EXPECT_EQ(a.GetSlideState(), CMenuBase::kClosing);
    // The slide takes ten frames and the change of state one more, so 12 is enough, and the limit
    // ends the loop if the menu never leaves kClosing.
    for (int i = 0; i < 12 && a.GetSlideState() == CMenuBase::kClosing; ++i) Frame(10);
    EXPECT_EQ(a.GetSlideState(), CMenuBase::kOpening);
    Settle();
    EXPECT_EQ(a.GetSlideState(), CMenuBase::kOpen);
    EXPECT_EQ(a.GetOpener(), &openerB);
    EXPECT_EQ(a.opened, 2);
}

TEST_F(MenuBaseTest, AMenuRolledUpUnrollsAgainForTheSameOpener) {
    OpenA();
    CMenuBase::Toggle(nullptr, nullptr);
    Settle();
    ASSERT_EQ(a.GetSlideState(), CMenuBase::kClosed);
    // A closed menu stays the current one and its last opener is the same as before, so neither
    // may be taken as a sign that it is open. The state must decide, or the menu could not be
    // opened again.
    ASSERT_EQ(CMenuBase::GetCurrent(), &a);
    for (CMenuBase::Opener opener : {static_cast<CMenuBase::Opener>(&openerA), CMenuBase::Opener{}}) {
        CMenuBase::Toggle(&a, opener);
        Settle();
        EXPECT_EQ(a.GetSlideState(), CMenuBase::kOpen);
        EXPECT_EQ(a.GetOpener(), opener);
        // Closes without a frame between, so the next round starts from kClosed.
        CMenuBase::CloseImmediately();
        ASSERT_EQ(a.GetSlideState(), CMenuBase::kClosed);
    }
    EXPECT_EQ(a.opened, 3);
}

TEST_F(MenuBaseTest, ClosingKeepsOrEmptiesTheRememberedShips) {
    CGameSession& session = TheSession();
    test::MakeSmallGame(session);
    // A fatal failure inside a called function returns from that function alone, so it has to be
    // looked for here before the game is used.
    ASSERT_FALSE(HasFatalFailure());
    CGameState& state = session.MutableState();
    // The local merchant owns the game's first ship.
    uint16_t first = 0;
    while (first < 1000 && !(state.ships.GetShip(first) && state.ships.GetShip(first)->IsUsed())) ++first;
    ASSERT_LT(first, 1000);
    CMerchant& merchant = *state.world.GetMerchant(static_cast<uint16_t>(state.seat.localMerchant));
    // The group is the local merchant's, so the ship is made his before it is put in.
    state.ships.GetShip(first)->owner = static_cast<uint8_t>(state.seat.localMerchant);
    const uint16_t ships[] = {first};
    struct Case {
        const char* what;
        bool shipMenu, immediately, emptied;
    };
    // Rolling up empties the group just for the ship menu, whereas CloseImmediately empties it for
    // the other menu too.
    for (const Case& c : {Case{"another menu rolls up", false, false, false},
                          Case{"the ship menu rolls up", true, false, true},
                          Case{"another menu closes at once", false, true, true}}) {
        SCOPED_TRACE(c.what);
        // Filled again for each case, as an earlier one may have emptied it.
        merchant.SetShipGroup(state.world, state.ships, CMenuBase::kRememberedGroup, ships, false);
        ASSERT_EQ(merchant.GetShipGroup(CMenuBase::kRememberedGroup).size(), 1u);
        TestMenu& menu = c.shipMenu ? ship : a;
        CMenuBase::ShowAsFirst(&menu);
        CMenuBase::Toggle(&menu, &openerA);
        Settle();
        ASSERT_EQ(menu.GetSlideState(), CMenuBase::kOpen);
        if (c.immediately) {
            CMenuBase::CloseImmediately();
        } else {
            CMenuBase::Toggle(nullptr, nullptr);
            Settle();
        }
        EXPECT_EQ(menu.GetSlideState(), CMenuBase::kClosed);
        EXPECT_EQ(merchant.GetShipGroup(CMenuBase::kRememberedGroup).empty(), c.emptied);
        menu.Reset();
    }
    // Opening another menu on the way keeps the selection as it is.
    merchant.SetShipGroup(state.world, state.ships, CMenuBase::kRememberedGroup, ships, false);
    CMenuBase::ShowAsFirst(&ship);
    CMenuBase::Toggle(&ship, &openerA);
    Settle();
    // The ship menu closes here as well, but to make room for b rather than because nothing is
    // wanted. The selection must outlive that, so the reason for closing counts.
    CMenuBase::Toggle(&b, &openerB);
    Settle();
    EXPECT_EQ(merchant.GetShipGroup(CMenuBase::kRememberedGroup).size(), 1u);
    // TearDown resets just a, so b, the menu left open, is reset here.
    b.Reset();
    test::EndSmallGame(session);
}

TEST_F(MenuBaseTest, WithoutADurationEachSlideEndsAtOnce) {
    // SetUp has already loaded the script with 100 ms, so everything is torn down and loaded again
    // with a duration of 0.
    TearDown();
    Start(0);
    CMenuBase::ShowAsFirst(&a);
    CMenuBase::Toggle(&a, &openerA);
    // Even with no time passing, the offset must jump to its end, so the duration may not be used
    // as a divisor. The state still follows one frame later, as in a timed slide.
    Frame(0);
    EXPECT_EQ(a.GetSlideOffset(), kHeight);
    Frame(0);
    EXPECT_EQ(a.GetSlideState(), CMenuBase::kOpen);
    CMenuBase::Toggle(nullptr, nullptr);
    Frame(0);
    EXPECT_EQ(a.GetSlideOffset(), 0);
    Frame(0);
    EXPECT_EQ(a.GetSlideState(), CMenuBase::kClosed);
}

TEST_F(MenuBaseTest, ASlidingMenuShowsTheCachedPictureCutAtItsOffset) {
    OpenA();
    CMenuBase::Toggle(nullptr, nullptr);
    Frame(40);  // 20 pixels rolled up
    // The painter has to exist before Draw, whose calls it records in the order they are painted.
    test::RecordingPainter painter;
    a.Draw(0, Point3{});
    ASSERT_GE(painter.pictures.size(), 2u);
    const test::PaintedPicture& cut = painter.pictures[0];
    EXPECT_EQ(cut.texture, CMenuBase::GetCacheTexture());
    EXPECT_NE(cut.texture, 0);
    // With 30 of 50 rows left, the copy starts at source row 20 and is placed at the menu's top,
    // row 14. The lower part of the picture is what remains, so the paper seems to be drawn up
    // under the buttons.
    EXPECT_EQ(cut.sy, kHeight - 30);
    EXPECT_EQ(cut.h, 30);
    EXPECT_EQ(cut.dy, 14);
    // Below it the empty side area from that row down, then the shadow.
    EXPECT_EQ(painter.pictures[1].dy, 14 + 30);
    EXPECT_EQ(painter.pictures[1].h, kHeight - 30);
}

TEST_F(MenuBaseTest, UnderTheNullVideoTheSlideShowsPaperDownToItsOffset) {
    OpenA();
    CMenuBase::Toggle(nullptr, nullptr);
    Frame(40);
    ASSERT_EQ(a.GetSlideOffset(), 30);
    rdx_SetRenderDest(kRdxBackBuffer);
    // The screen is first painted in a colour the menu does not use, so the points beside it prove
    // that Draw stays within its area. The drawing colour then goes back to white before the menu
    // is drawn.
    rdx_SetClipRect(0, 0, 64, 64);
    rdx_SetConstantColor(kSea);
    rdx_FillSolidRect(0, 0, 64, 64);
    rdx_SetConstantColor(0xFFFFFFFF);
    a.Draw(kRdxBackBuffer, Point3{});
    struct Case {
        int x, y;
        uint32_t colour;
    };
    // The menu lies at (13, 14), 40 x 50; the paper shows in its top 30 rows
    // (under the shadow's 6), the oak below.
    for (const Case& c : {Case{20, 14 + 10, kPaper}, Case{20, 14 + 29, kPaper}, Case{20, 14 + 30, kOak},
                          Case{50, 14 + 49, kOak}, Case{5, 20, kSea}, Case{60, 30, kSea}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(test::PixelAt(c.x, c.y), c.colour);
    }
    // Rolled up, the side area is oak all the way.
    Settle();
    // A closed menu still paints the background when asked to draw, so the point that showed paper
    // before is now oak.
    a.Draw(kRdxBackBuffer, Point3{});
    EXPECT_EQ(test::PixelAt(20, 14 + 10), kOak);
}

} // namespace
} // namespace velmora
