// The tavern's window in a one-player game on the generated data set: the
// player's home town has sailors and a captain in its tavern and the player
// ships in its harbour; the window opens on the town view's town, every
// hire it turns into a command is read back from the session's outgoing
// block, and the figure's frames stream in from the data set's files.
#include "buildings/TavernKit.h"

#include "2DLib/FrameClock.h"
#include "2DLib/ResourceTable.h"
#include "ui/FrontEnd.h"
#include "common/Cp1252.h"
#include "buildings/TavernKit.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "kit/SmallGame.h"
#include "kit/StateHash.h"
#include "kit/TempDir.h"
#include "rules/GameCommand.h"
#include "ships/Captain.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "townview/InteriorAnimation.h"
#include "ui/WindowRegistry.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velmora {
namespace {

using Page = CTavernParchment::Page;

// The base fixture's SetUp runs first and supplies player, home, town and me. Its TearDown puts
// g_GameOptions.details back, so a test here may change the detail level without restoring it.
class TavernParchmentTest : public test::TavernWindowFixture {
protected:
    void SetUp() override {
        test::TavernWindowFixture::SetUp();
        // The figure lives in a window of its own, separate from the parchment, and several tests
        // reach it through FindWindow. Checking it here keeps those later dereferences from
        // meeting a null pointer.
        ASSERT_NE(FindWindow<CInteriorAnimation>(), nullptr);
        // The tavern window takes its town from the town view. Were another town shown there, the
        // sailors and captains the tests place at home would not be the ones on the page.
        ASSERT_TRUE(FindWindow<CLightningView>() && FindWindow<CLightningView>()->ShowsTown(home));
        // Sixty sailors for the player, beggars enough to sign them on.
        town->citizens[3] = 400;
        // Sixty is deliberately above the fifty up to which the page can show a count. Tests that
        // need an exact number on the page set a smaller one themselves.
        me->tavernSailors[home] = 60;
        // Emptying the queue last means that whatever a test reads back later was sent after the
        // set-up.
        Sent();
    }

    // The room a ship has for sailors, reckoned on a copy as the page does.
    int Room(uint16_t ship) {
        // The result depends on the ship as it stands now, so a caller that wants the room before
        // a hire has to ask before the crew changes.
        CShip copy = *State().ships.GetShip(ship);
        return copy.GetHireableCrew();
    }
};

// The two ships differ in having a captain, which is what splits the lists: sailors and the errand
// on page 5 accept both, while the captain's page and page 8 take just the one without.
TEST_F(TavernParchmentTest, EachPersonHasItsCaptionPortraitShipsAndReply) {
    const uint16_t withCaptain = Ship("Gaviota");
    const uint16_t without = Ship("Albatros", 2, false);
    struct Case {
        int page;
        std::string caption;
        int portrait;
        std::vector<uint16_t> ships;
        int reply;
    };
    // The columns are page, caption, portrait, ships and reply page; -1 stands for a page without
    // a reply. The empty ship list of page 6 is not compared below.
    const std::vector<Case> cases = {
        {0, "Entregar suministros", 31011, {}, 16},
        {1, "Aceptar oferta", 31011, {}, 15},
        {2, "Contratar marineros", 31009, {without, withCaptain}, -1},
        {3, std::string("Contratar capitán"_cp), 31008, {without}, 10},
        {4, std::string("Comprar información"_cp), 31007, {}, 12},
        {5, "Aceptar encargo", 31100, {without, withCaptain}, 14},
        {6, "", 31011, {}, -1},
        {7, "Realizar encargo", 31099, {}, 13},
        {8, "Entregar barco", 31010, {without}, 11},
        {9, "", 31011, {}, 17},
    };
    window().Open();
    for (const Case& c : cases) {
        // No Update runs between SetPage and the checks, so caption, portrait and ship list must
        // be right as soon as SetPage returns.
        window().SetPage(c.page);
        EXPECT_EQ(window().GetActionButton().GetText(), c.caption) << c.page;
        EXPECT_EQ(window().GetShownPortrait(), c.portrait) << c.page;
        // Both lists are sorted as copies because the order of the ships is not under test. The
        // chosen ship is checked against the front of the window's own unsorted list.
        std::vector<uint16_t> listed = window().GetShipList(), expected = c.ships;
        std::sort(listed.begin(), listed.end());
        std::sort(expected.begin(), expected.end());
        // The arms dealer lists the ships with weapons or room for them.
        if (c.page != 6) {
            EXPECT_EQ(listed, expected) << c.page;
        }
        EXPECT_EQ(CTavernParchment::Info(c.page).replyPage, c.reply) << c.page;
        // With nothing listed the choice must be -1. A ship number left over from the page before
        // would fail here, as pages with and without ships alternate in the table.
        EXPECT_EQ(window().GetChosenShip(), listed.empty() ? -1 : int(window().GetShipList().front())) << c.page;
    }
    // A reply page keeps its person's portrait.
    for (const auto& [reply, portrait] : {std::pair{10, 31008}, {11, 31010}, {12, 31007}, {13, 31099}, {14, 31100},
                                          {15, 31011}, {16, 31011}, {17, 31011}})
        EXPECT_EQ(CTavernParchment::PortraitOf(reply), portrait) << reply;
}

TEST_F(TavernParchmentTest, ThePreviousPersonsControlsGoWhenAnotherIsPicked) {
    Ship("Gaviota");
    OpenOn(Page::kArmsPage);
    std::vector<CDrawable*> shownForArms;
    for (CDrawable* c : window().DealControls())
        if (c->IsVisible()) shownForArms.push_back(c);
    // Without at least one visible control on the arms page, the check after the change of page
    // would prove nothing about controls going away.
    ASSERT_FALSE(shownForArms.empty());
    window().SetPage(Page::kSailorsPage);
    // Several updates run so that a control which an update brings back is caught as well as one
    // that SetPage failed to hide.
    for (int frame = 0; frame < 3; ++frame) window().Update();
    // These seven are what the sailors' page may show. A visible deal control outside the list
    // fails; one of the seven being hidden does not.
    const std::vector<CDrawable*> sailors = {&window().GetActionButton(), &window().GetShipPrevious(),
                                             &window().GetShipNext(),     &window().GetAmountLess(),
                                             &window().GetAmountMore(),   &window().GetAmountField(),
                                             &window().GetRemainingField()};
    for (CDrawable* c : window().DealControls())
        if (c->IsVisible()) {
            EXPECT_NE(std::find(sailors.begin(), sailors.end(), c), sailors.end()) << c->GetClassName();
        }
}

// The set-up's sixty sailors are too many to be shown as they are, so the page puts a number in
// their place that is worked out from the visit's factor.
TEST_F(TavernParchmentTest, ManySailorsShowTheVisitsCountThroughTheVisit) {
    Ship("Gaviota");
    OpenOn(Page::kSailorsPage);
    // The cast cuts off the fraction: a factor of 0 gives 10, 0.5 gives 30 and 1 gives 50, which
    // is where the two bounds below come from.
    const int substitute = static_cast<int>(window().GetVisitFactor() * 40.0f + 10.5f);
    ASSERT_GE(substitute, 10);
    ASSERT_LE(substitute, 50);
    const std::string line = "Hay " + std::to_string(substitute) + " marineros en la taberna.";
    EXPECT_TRUE(Shows(line)) << Texts();
    // Going to another person and back must not draw a new factor, or the number of sailors would
    // jump within one visit.
    window().SetPage(Page::kCaptainPage);
    window().Update();
    window().SetPage(Page::kSailorsPage);
    window().Update();
    EXPECT_TRUE(Shows(line)) << Texts();
    // The amount is bounded by the number the player reads, not by the sixty sailors really
    // stored.
    EXPECT_LE(window().GetAmountMaximum(), substitute);
    // Fewer than fifty show as they are.
    me->tavernSailors[home] = 7;
    // The window stays open while the count changes, so an update has to read the merchant's
    // sailors afresh instead of keeping the earlier line.
    window().Update();
    EXPECT_TRUE(Shows("Hay 7 marineros en la taberna.")) << Texts();
}

TEST_F(TavernParchmentTest, TheAmountStopsAtTheShipsRoomAndTheTaverns) {
    const uint16_t ship = Ship("Gaviota");
    const int room = Room(ship);
    // More than three places make the first case stop at the tavern's three sailors and the second
    // at the ship's room.
    ASSERT_GT(room, 3);
    struct Case {
        int sailors;
        int maximum;
    };
    // With room for 20 men, for example, the second case puts 25 sailors in the tavern, expects
    // the amount to stop at 20 and leaves 5 in the remaining field.
    for (const Case& c : {Case{3, 3}, Case{std::min(room + 5, 50), room}}) {
        me->tavernSailors[home] = static_cast<uint8_t>(c.sailors);
        OpenOn(Page::kSailorsPage);
        window().Update();
        EXPECT_EQ(window().GetAmountMaximum(), c.maximum) << c.sailors;
        // The ">" arrow steps up to the limit and no further.
        for (int i = 0; i < c.maximum + 3; ++i) {
            // The loop clicks three times more than the limit allows. The update after a click
            // lets the window take the new amount and switch the arrow off in time for the next
            // one.
            Click(window().GetAmountMore());
            window().Update();
        }
        EXPECT_EQ(window().GetRequested(), c.maximum) << c.sailors;
        EXPECT_FALSE(window().GetAmountMore().IsEnabled()) << c.sailors;
        EXPECT_EQ(window().GetRemainingField().GetText(), std::to_string(c.sailors - c.maximum)) << c.sailors;
        window().Close();
    }
}

// The session runs no pass here. The click just queues the command, and the test then executes it
// by hand, so the window's part and the rule's part are checked one after the other.
TEST_F(TavernParchmentTest, HiringSailorsQueuesTheCommandAndStaysOnThePage) {
    const uint16_t ship = Ship("Gaviota");
    me->tavernSailors[home] = 20;
    OpenOn(Page::kSailorsPage);
    for (int i = 0; i < 5; ++i) {
        Click(window().GetAmountMore());
        window().Update();
    }
    ASSERT_EQ(window().GetRequested(), 5);
    // Whatever the paging and the arrows may have queued is thrown away, so the single command
    // counted below comes from the action button.
    Sent();
    Click(window().GetActionButton());
    window().Update();
    const std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // The arguments are the ship and the number of men; the other two stay zero.
    EXPECT_TRUE(SameCommand(sent[0], kHireSailors, ship, 5, 0, 0));
    // The amount is back at zero although the ship still has its old crew: the window resets it on
    // sending, without waiting for the command to run.
    EXPECT_EQ(window().GetRequested(), 0);
    EXPECT_EQ(window().GetPage(), Page::kSailorsPage);
    // The game's own handler takes the men on.
    CGameCommand cmd = sent[0];
    // The copy read from the queue is given the host's slot as its sender before it goes through
    // the same acceptance check and execution as a played command.
    cmd.sender = kHostSlot;
    ASSERT_TRUE(GameCommandTable().Accepts(State(), cmd));
    ExecuteCommand(State(), cmd);
    // The fixture's ship starts with ten men, and five join. The tavern's twenty fall to fifteen,
    // which the page shows after its next update.
    EXPECT_EQ(State().ships.GetShip(ship)->crew, 15);
    window().Update();
    EXPECT_TRUE(Shows("Hay 15 marineros en la taberna.")) << Texts();
}

TEST_F(TavernParchmentTest, WithoutShipsTheAmountHidesAndOneShipDisablesTheArrows) {
    OpenOn(Page::kSailorsPage);
    // The casts give the braced list a single element type, which the range-for needs in order to
    // deduce it from getters of different types.
    for (CDrawable* c : {static_cast<CDrawable*>(&window().GetAmountField()), static_cast<CDrawable*>(&window().GetAmountLess()),
                         static_cast<CDrawable*>(&window().GetAmountMore()), static_cast<CDrawable*>(&window().GetRemainingField()),
                         static_cast<CDrawable*>(&window().GetActionButton())})
        EXPECT_FALSE(c->IsVisible()) << c->GetClassName();
    // The message is two lines on the page and Texts puts a separator between lines, so a search
    // for the whole sentence would fail; the halves are looked up separately.
    EXPECT_TRUE(Shows("No tienes barcos adecuados en el puerto,")) << Texts();
    EXPECT_TRUE(Shows("debes tener uno fondeado para poder contratar marineros.")) << Texts();
    // A ship comes in: the controls show, the arrows stay disabled.
    Ship("Gaviota");
    // The window is not reopened: an update alone must notice the ship that came in and bring the
    // controls back.
    window().Update();
    EXPECT_TRUE(window().GetAmountField().IsVisible());
    // With one ship there is nothing to step to, so the arrows are visible but disabled. The
    // second ship below enables the next arrow.
    for (CKestrelButton* arrow : {&window().GetShipPrevious(), &window().GetShipNext()}) {
        EXPECT_TRUE(arrow->IsVisible());
        EXPECT_FALSE(arrow->IsEnabled());
    }
    Ship("Albatros");
    window().Update();
    EXPECT_TRUE(window().GetShipNext().IsEnabled());
}

TEST_F(TavernParchmentTest, TheCaptainShowsHisAgeAndSkillsAndTakesTheShip) {
    town->AddTavernCaptain(State().world, State().ships, false);
    const uint16_t captain = town->FindTavernCaptain(State().ships, player);
    // A search that finds nobody gives a number not below PersonCount, so this has to be checked
    // before the number is used to fetch the person.
    ASSERT_LT(captain, State().ships.PersonCount()) << "the town has no captain in its tavern";
    CCaptain& person = *State().ships.GetPerson(captain);
    // Seven ticks past the 31st birthday: the age must count full years and come out as 31.
    person.birthTick = State().world.tick - 31 * CTavernParchment::kTicksPerYear - 7;
    // Three different values show which skill stands where: 210 gives 4, 100 gives 2 and 255 gives
    // 5, and the row lists them in that order.
    person.skills[0] = 100;
    person.skills[1] = 210;
    person.skills[2] = 255;
    // The reply sentence names the ship with an article that depends on its class, so one class
    // for each form is tried.
    for (const auto& [shipClass, article] : {std::pair{3, "del"}, std::pair{0, "de la"}}) {
        const uint16_t ship = Ship(shipClass == 3 ? "Leviatan" : "Gaviota", static_cast<uint8_t>(shipClass), false);
        OpenOn(Page::kCaptainPage);
        std::vector<std::string> row;
        // The row is picked out by its height, ten pixels above the window's middle; icons and
        // text at other heights are left out.
        for (const CTavernParchment::Line& l : window().PageLines())
            if (l.icon == 0 && l.y == window().GetY() + window().GetHeight() / 2 - 10) row.push_back(l.text);
        // The age, then the second, the first and the third skill in fifths.
        EXPECT_EQ(row, (std::vector<std::string>{"Edad:", "31", "4", "2", "5"}));
        Sent();
        Click(window().GetActionButton());
        window().Update();
        const std::vector<CGameCommand> sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_TRUE(SameCommand(sent[0], kHireCaptain, captain, ship, home, 0));
        // The reply page comes up with the click, before the command has been carried out.
        EXPECT_EQ(window().GetPage(), Page::kCaptainReply);
        const std::string name = State().ships.GetShip(ship)->name;
        EXPECT_TRUE(Shows("y sube a bordo " + std::string(article) + " ")) << Texts();
        EXPECT_TRUE(Shows(" " + name + ".")) << Texts();
        window().Close();
        // The hire was read from the queue and not executed, so the ship still has no captain. Any
        // number but 0xFFFF makes it count as manned, and the next round then finds just its own
        // ship.
        State().ships.GetShip(ship)->captain = 0x1234; // out of the next round's list
    }
}

TEST_F(TavernParchmentTest, ACaptainGoneFromTheTavernMakesThePageDoNothing) {
    town->AddTavernCaptain(State().world, State().ships, false);
    Ship("Gaviota", 1, false);
    OpenOn(Page::kCaptainPage);
    ASSERT_TRUE(window().GetActionButton().IsVisible());
    // The town may hold more than one captain, so they are removed until the search finds none.
    // The assertion also ends the loop should a removal fail, which would otherwise find the same
    // man forever.
    while (true) {
        const uint16_t c = town->FindTavernCaptain(State().ships, player);
        if (c >= State().ships.PersonCount()) break;
        ASSERT_TRUE(town->RemoveTavernPerson(State().ships, c));
    }
    Sent();
    // No update runs between the removal and the click, so the button is still up from before. The
    // click itself has to find out that the captain is gone, send nothing and stay off the reply
    // page.
    Click(window().GetActionButton());
    window().Update();
    window().Update();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(window().GetPage(), Page::kCaptainPage);
}

TEST_F(TavernParchmentTest, PagingThroughTheTavernLeavesTheGameAsItWas) {
    Ship("Gaviota");
    Ship("Albatros", 2, false);
    // Both values are taken after the ships are added, since adding them changes the state.
    const uint32_t rand = State().rand.State();
    const uint64_t hash = test::HashState(State());
    g_GameOptions.details = 3;
    for (int visit = 0; visit < 2; ++visit) {
        window().Open();
        // The range starts at -1, the page with no person chosen, and covers the persons' pages,
        // not the replies.
        for (int page = -1; page < CTavernParchment::kPersonPages; ++page) {
            window().SetPage(page);
            for (int frame = 0; frame < 4; ++frame) {
                // Moving the clock lets the animations run at full detail, so that their steps are
                // also shown to leave the game state alone.
                g_FrameClock.gameClock += 40;
                window().Update();
            }
        }
        window().Close();
    }
    // A screen that drew its random numbers from the session's generator would show up here, even
    // if nothing else in the game had changed.
    EXPECT_EQ(State().rand.State(), rand);
    EXPECT_EQ(test::HashState(State()), hash);
}

TEST_F(TavernParchmentTest, TheFigureStreamsInWithDetailsAndTheCloseFreesIt) {
    Ship("Gaviota");
    CInteriorAnimation& figure = *FindWindow<CInteriorAnimation>();
    // At detail level 0 the figure is not loaded, and the empty hole means that nothing is cut out
    // of the portrait for it.
    g_GameOptions.details = 0;
    OpenOn(Page::kCaptainPage);
    for (int frame = 0; frame < 5; ++frame) window().Update();
    EXPECT_EQ(figure.GetLoadedFrames(), 0);
    EXPECT_TRUE(window().PortraitHole().IsEmpty());
    window().Close();

    g_GameOptions.details = 3;
    const int frames = figure.GetFrameCount(11);
    ASSERT_GT(frames, 3);
    // OpenOnPage is called directly because the fixture's OpenOn adds an update, which would
    // already have loaded the second frame.
    window().OpenOnPage(Page::kCaptainPage);
    EXPECT_EQ(figure.GetCurrentKind(), 11);
    EXPECT_EQ(figure.GetLoadedFrames(), 1);
    // One more frame each update, while the clock stands still.
    for (int frame = 1; frame < frames; ++frame) {
        // Opening loads one frame and the n-th update brings the count to n + 1, so the loop ends
        // with the whole figure loaded.
        window().Update();
        EXPECT_EQ(figure.GetLoadedFrames(), frame + 1);
    }
    const Rect hole = window().PortraitHole();
    EXPECT_FALSE(hole.IsEmpty());
    EXPECT_EQ(hole.left, 0);
    window().Close();
    EXPECT_EQ(figure.GetCurrentKind(), CInteriorAnimation::kNoKind);
    EXPECT_EQ(figure.GetLoadedFrames(), 0);
}

TEST_F(TavernParchmentTest, MissingPicturesDrawNothingAndTheDealStillGoes) {
    const uint16_t ship = Ship("Gaviota");
    me->tavernSailors[home] = 20;
    g_GameOptions.details = 3;
    // 31009 is the sailors' portrait, so the page opened below has neither its portrait nor a
    // figure to draw.
    ASSERT_TRUE(g_ResourceTable.ReleaseTexture(31009));
    // The figure's frames are looked for in an empty folder.
    test::TempDir empty;
    const std::filesystem::path data = std::filesystem::current_path();
    // The frames' files are looked for relative to the working folder, which belongs to the whole
    // process. Until it is set back, a fatal check in this body would return early and leave later
    // tests in the empty folder, so the checks in between are EXPECTs.
    std::filesystem::current_path(empty.Path());
    OpenOn(Page::kSailorsPage);
    for (int frame = 0; frame < 4; ++frame) window().Update();
    EXPECT_EQ(FindWindow<CInteriorAnimation>()->GetLoadedFrames(), 0);
    EXPECT_TRUE(window().PortraitHole().IsEmpty());
    // The pixels are not looked at; the call is there to have a frame drawn while the pictures are
    // missing.
    FramePixels(0, 0, 10, 10);
    std::filesystem::current_path(data);
    EXPECT_TRUE(Shows("marineros en la taberna.")) << Texts();
    EXPECT_TRUE(window().GetActionButton().IsVisible());
    Click(window().GetAmountMore());
    window().Update();
    window().Update();
    Sent();
    Click(window().GetActionButton());
    window().Update();
    const std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // One click on the arrow, one sailor: the deal depends on the game state and not on the
    // pictures.
    EXPECT_TRUE(SameCommand(sent[0], kHireSailors, ship, 1, 0, 0));
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// The tavern on the screen as a player sees it.
class TavernOnScreenTest : public TavernParchmentTest {
protected:
    // A pixel counts as dark when red, green and blue are each below 70: 0x404040 counts, 0x504040
    // does not. The shifts bind tighter than the mask, and the top byte is ignored.
    static int Dark(const std::vector<uint32_t>& px) {
        return static_cast<int>(std::count_if(px.begin(), px.end(), [](uint32_t p) {
            return (p >> 16 & 0xFF) < 70 && (p >> 8 & 0xFF) < 70 && (p & 0xFF) < 70;
        }));
    }
};

TEST_F(TavernOnScreenTest, TheCaptainsPageShowsPortraitFigureAndShip) {
    town->AddTavernCaptain(State().world, State().ships, false);
    Ship("Leviatan", 3, false);
    g_GameOptions.details = 3;
    window().OpenOnPage(Page::kCaptainPage);
    CInteriorAnimation& figure = *FindWindow<CInteriorAnimation>();
    // Opening starts the figure with kind 11, and kind 12 follows as the clock runs. Waiting for
    // three loaded frames makes sure there is a figure to see in the picture.
    ASSERT_TRUE(RunFramesUntil([&] { return figure.GetCurrentKind() == 12 && figure.GetLoadedFrames() >= 3; }));
    const int x = window().GetX(), y = window().GetY(), w = window().GetWidth();
    int pw = 0, ph = 0;
    ASSERT_TRUE(g_ResourceTable.FindByID(31008));
    const Rect hole = window().PortraitHole();
    ASSERT_FALSE(hole.IsEmpty());
    pw = 280;
    ph = 160;
    // The portrait is centred in the window's width, and these are its screen coordinates. The
    // hole, by contrast, is measured from the portrait's own corner.
    const int px = x + (w - pw) / 2, py = y + CTavernParchment::kPortraitTop;
    const std::vector<uint32_t> shown = FramePixels(px, py, pw, ph);
    const std::filesystem::path folder = std::filesystem::path(VELMORA_TEST_OUTPUT_DIR) / "buildings";
    std::filesystem::create_directories(folder);
    // The saved picture is for looking at; no check reads it.
    rdx_GrabScreen(0, (folder / "tavern_captain.png").c_str());
    // The ship block: its class and name over the arrows, the icons between.
    const int arrows = y + CTavernParchment::kShipArrowsTop;
    // Dark pixels stand for ink on the light paper. The strips are 200 wide around the window's
    // middle: one above the arrows for the name, one below them for the values, and a third
    // further down that must hold none.
    EXPECT_GT(Dark(FramePixels(x + w / 2 - 100, arrows - 20, 200, 16)), 20) << "no ship name";
    EXPECT_GT(Dark(FramePixels(x + w / 2 - 100, arrows + 18, 200, 16)), 10) << "no values under the icons";
    EXPECT_EQ(Dark(FramePixels(x + w / 2 - 100, arrows + 42, 200, 12)), 0) << "text where none belongs";
    // Without details the portrait shows whole: the figure's part differs,
    // the strip beyond the hole is the same.
    g_GameOptions.details = 0;
    // The picture with the figure was taken before the detail level dropped, so the same spot can
    // now be compared with and without it.
    window().Update();
    const std::vector<uint32_t> still = FramePixels(px, py, pw, ph);
    int differ = 0;
    for (int yy = hole.top; yy < hole.bottom; ++yy)
        for (int xx = hole.left; xx < hole.right; ++xx)
            differ += shown[size_t(yy * pw + xx)] != still[size_t(yy * pw + xx)];
    // More than a quarter of the hole's pixels must differ; a hole of 100 by 160 would need over
    // 4000. A few stray pixels therefore do not pass for a figure.
    EXPECT_GT(differ, (hole.right - hole.left) * (hole.bottom - hole.top) / 4) << "no figure in the portrait";
    // To the right of the hole the portrait must match over its full height. The assertion stops
    // at the first difference instead of reporting thousands.
    for (int yy = 0; yy < ph; ++yy)
        for (int xx = hole.right; xx < pw; ++xx)
            ASSERT_EQ(shown[size_t(yy * pw + xx)], still[size_t(yy * pw + xx)]) << xx << "," << yy;
    // The portrait itself: the tavern's dark panelling, not the paper.
    const uint32_t corner = still[size_t((ph - 4) * pw + pw - 4)];
    // The three channels add up to 765 at most, so a sum below 450 means an average under 150,
    // darker than paper would be.
    EXPECT_LT(int(corner >> 16 & 0xFF) + int(corner >> 8 & 0xFF) + int(corner & 0xFF), 450) << std::hex << corner;
}

// The captain's pipe smokes and the informant's lamp flickers beside the
// figure: each loop runs on its person's pages, in its place, and what the
// player sees there changes from frame to frame.
TEST_F(TavernOnScreenTest, TheCaptainsAndTheInformantsLoopsRunBesideTheFigure) {
    town->AddTavernCaptain(State().world, State().ships, false);
    Ship("Leviatan", 3, false);
    Home().informantTown = 3;
    g_GameOptions.details = 3;
    struct Case {
        int page;
        int x, y;
    };
    // The loops' places are given from the window's middle and top edge. The window's own position
    // is added further down, where pixels are read from the screen.
    const int centre = CTavernParchment::kWidth / 2;
    for (const Case c : {Case{Page::kCaptainPage, centre + CTavernParchment::kCaptainAnimX, CTavernParchment::kCaptainAnimY},
                         Case{Page::kInformantPage, centre + CTavernParchment::kInformantAnimX,
                              CTavernParchment::kInformantAnimY}}) {
        SCOPED_TRACE(c.page);
        window().OpenOnPage(c.page);
        const C2DAnimation* loop = window().SideAnimation();
        ASSERT_NE(loop, nullptr);
        // With a single picture there would be no change to see, and the checks below could not
        // tell a running loop from a still one.
        ASSERT_GT(loop->GetSequenceCount(), 1) << "no loop in the data set";
        ASSERT_TRUE(RunFramesUntil([&] { return loop->IsRunning(); }));
        EXPECT_EQ(loop->GetX(), c.x);
        EXPECT_EQ(loop->GetY(), c.y);
        Point3 size;
        loop->GetSize3(size);
        ASSERT_GT(size.x, 0);
        std::vector<int> shown;
        std::vector<std::vector<uint32_t>> pictures;
        for (int frame = 0; frame < 24; ++frame) {
            // The clock moves by hand and just this window is updated. Picture and drawn index are
            // recorded in the same step, so both lists describe the same 24 moments.
            g_FrameClock.gameClock += 40;
            window().Update();
            pictures.push_back(FramePixels(window().GetX() + c.x, window().GetY() + c.y, size.x, size.y));
            shown.push_back(loop->GetLastDrawn());
        }
        std::vector<int> kinds = shown;
        std::sort(kinds.begin(), kinds.end());
        // Sorting and dropping repeats leaves the distinct indices: 0, 0, 1, 1, 2 becomes three.
        // Their number must equal the loop's pictures, and the smallest must not be negative,
        // which would mean a moment without drawing.
        kinds.erase(std::unique(kinds.begin(), kinds.end()), kinds.end());
        EXPECT_EQ(static_cast<int>(kinds.size()), loop->GetSequenceCount()) << "not every picture of the loop shows";
        EXPECT_GE(kinds.front(), 0) << "the loop is not drawn";
        int changes = 0;
        // A comparison adds 1 when two neighbouring pictures differ. Of the 23 pairs at least four
        // must, which shows that the loop reaches the screen and does not just count on.
        for (size_t i = 1; i < pictures.size(); ++i) changes += pictures[i] != pictures[i - 1];
        EXPECT_GE(changes, 4) << "the loop's place stands still on the screen";
        const std::filesystem::path folder = std::filesystem::path(VELMORA_TEST_OUTPUT_DIR) / "buildings";
        std::filesystem::create_directories(folder);
        rdx_GrabScreen(0, (folder / ("tavern_loop_" + std::to_string(c.page) + ".png")).c_str());
        window().Close();
    }
    // The other persons have no loop.
    window().OpenOnPage(Page::kSailorsPage);
    EXPECT_EQ(window().SideAnimation(), nullptr);
}

// Here the whole way is run: whole-screen frames take the clicks, and the session itself carries
// out the queued command.
TEST_F(TavernOnScreenTest, FiveSailorsHiredJoinTheShipInTheNextPass) {
    const uint16_t ship = Ship("Gaviota");
    me->tavernSailors[home] = 20;
    window().OpenOnPage(Page::kSailorsPage);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    for (int i = 0; i < 5; ++i) {
        Click(window().GetAmountMore());
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    }
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_EQ(window().GetRequested(), 5);
    Click(window().GetActionButton());
    // The crew is read after the click but before another frame, while the command is still
    // waiting, so this is the number from before the hire.
    const int crew = State().ships.GetShip(ship)->crew;
    // The wait ends at the first change of the crew, whatever its size; the next line then checks
    // that exactly five men came aboard.
    EXPECT_TRUE(RunFramesUntil([&] { return State().ships.GetShip(ship)->crew != crew; }));
    EXPECT_EQ(State().ships.GetShip(ship)->crew, crew + 5);
    EXPECT_EQ(window().GetPage(), Page::kSailorsPage);
    EXPECT_EQ(window().GetRequested(), 0);
}

} // namespace
} // namespace velmora
