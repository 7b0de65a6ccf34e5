// The tavern's informant, traveller, thief, pirate captain and mission
// contact in a one-player game on the generated data set: each page is
// opened through the window, its deal clicked, the command read back from
// the session's outgoing block and then put before every machine's check
// and handler; the thief's list and a mission letter are also compared
// with stored pictures.
#include "buildings/GoldenGrab.h"
#include "buildings/TavernKit.h"

#include "2DLib/FrameClock.h"
#include "2DLib/TextLayout.h"
#include "ui/FrontEnd.h"
#include "buildings/TavernMenu.h"
#include "common/Cp1252.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "kit/CommandRun.h"
#include "kit/SmallGame.h"
#include "rules/ControlEvent.h"
#include "rules/GameCommand.h"
#include "rules/InformantNews.h"
#include "rules/MissionLetters.h"
#include "rules/TavernShadyDeals.h"
#include "ships/Captain.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <string>
#include <vector>

namespace velmora {
namespace {

using Page = CTavernParchment::Page;
// The tests write this to the town's traveller or thief field to put that person in the tavern.
// They write it again after a deal has run, so that the next check cannot fail merely because he
// has left.
constexpr uint8_t kPersonThere = 255;

// The window joined to the tavern's menu, as the game screen joins them;
// the figure stays still, so that the stored pictures hold.
class TavernPersonsTest : public test::TavernWindowFixture {
protected:
    // The menu must already hold this very window as its parchment. The back-room tests choose a
    // page in the menu and then read the result from the window.
    void SetUp() override {
        test::TavernWindowFixture::SetUp();
        ASSERT_NE(FindWindow<CTavernMenu>(), nullptr);
        ASSERT_EQ(FindWindow<CTavernMenu>()->GetParchment(), &window());
        g_GameOptions.details = 0;
    }

    // Clicks the button and runs the frame that takes the click.
    void Deal(CKestrelButton& b) {
        // Commands posted before the click are read off first, so that the test's next Sent()
        // holds what this click posted and the counts of one or none mean something.
        Sent();
        Click(b);
        window().Update();
    }
    // Whether every machine takes the command as the player sent it, and
    // then runs it.
    bool Accepted(CGameCommand cmd) {
        // Set on the by-value copy, so the caller's command still compares equal to what the
        // window sent. Accepts is only asked here and nothing is executed, so a test can put
        // several variants to the same state.
        cmd.sender = kHostSlot;
        return GameCommandTable().Accepts(State(), cmd);
    }
    // The assertion sits in a void helper: when it fails it leaves Run, not the test, and the
    // expectations after the call are still evaluated.
    void Run(const CGameCommand& cmd) { ASSERT_TRUE(test::RunCommandFrom(State(), cmd, kHostSlot)); }
    // A merchant of another town with an office here and the given names
    // (a user slot of the name lists each).
    uint16_t Rival(const char* first, const char* family, uint32_t slot, int32_t companyValue = 0) {
        CWorld& world = State().world;
        // The modulo wraps from the last town to the first, so the index stays in range and the
        // rival is at home elsewhere than the player.
        const uint16_t m = world.AddMerchant(static_cast<uint8_t>((home + 1) % world.GetTownCount()), 1, 2, 3);
        CMerchant& r = *world.GetMerchant(m);
        // This call fills the merchant's two name indexes, and the texts are then written under
        // them: list 0 takes the first name, list 2 the family name. Callers give each rival in a
        // test a slot of his own, which keeps one rival's names from replacing another's.
        EXPECT_TRUE(State().names.AddCustomName(&r.firstNameIndex, &r.familyNameIndex, slot, true));
        State().names.SetCustomName(0, r.firstNameIndex, first);
        State().names.SetCustomName(2, r.familyNameIndex, family);
        r.companyValue = companyValue;
        // The office is what brings the rival into the town's office list, from which the thief's
        // rows are drawn; his home town alone would not do it.
        world.FindKontor(m, home, true);
        return m;
    }
    // Merchant indexes in the order of the window's rows, so a comparison checks the sorting as
    // well as the membership.
    std::vector<uint16_t> ListedRivals() {
        std::vector<uint16_t> out;
        for (const CTavernParchment::ThiefRow& row : window().GetThiefRows()) out.push_back(row.merchant);
        return out;
    }
    // A merchant who is not in the list yields the list's size, one past the last valid index.
    static int IndexOf(const std::vector<uint16_t>& list, uint16_t m) {
        return static_cast<int>(std::find(list.begin(), list.end(), m) - list.begin());
    }
    // A mission in the town's back room: its event and the letter with the
    // given text block (title, body, answer caption).
    uint16_t MissionLetter(std::string_view text, bool dialogue, uint8_t variable = 1, uint8_t slot = 2) {
        CGameState& s = State();
        // The event comes first because the header has to carry its index. It lies 100 days ahead
        // and the offer 50, so the event outlasts the offer.
        const uint16_t ev = s.events.ScheduleIndex(s.world.tick + 100 * kTicksPerDay);
        s.events.GetEvent(ev)->type = EREIGNIS_MISSION;
        // All four variables start at -1, so a test can tell that accepting the mission wrote the
        // player's number into one of them.
        s.events.SetMissionVariables(ev, {-1, -1, -1, -1});
        std::array<uint8_t, CLetter::kMissionHeaderSize> header{};
        const uint32_t until = s.world.tick + 50 * kTicksPerDay;
        // Multi-byte header fields are stored low byte first: four bytes for the tick until which
        // the offer stands, and two for the event index below.
        for (size_t k = 0; k < 4; ++k) header[mission::kHeadOffer + k] = uint8_t(until >> (8 * k));
        header[mission::kHeadEvent] = uint8_t(ev);
        header[mission::kHeadEvent + 1] = uint8_t(ev >> 8);
        // The variable and the recipient slot come back in the accept command's second argument,
        // variable in the low byte and slot in the next: 1 and 2 give 1 | (2 << 8), which is 513.
        header[mission::kHeadAnswerVar] = variable;
        // With 0 here the page shows no answer button, so the letter can be read but not accepted.
        header[mission::kHeadAnswers] = dialogue ? 1 : 0;
        header[mission::kHeadRecipient] = slot;
        CLetter letter;
        letter.type = BRIEFSINN_MISSION_KNEIPENTYP;
        // The key ties the letter to the home town, whose tavern the window is showing.
        letter.key = home;
        letter.SetMission(header, text);
        s.letters.PostLetter(int(player), letter);
        return ev;
    }
    // Advances the game clock by 40 before each frame, as the menu's sliding needs time to pass.
    // The limit of 400 frames ends the wait if the state is not reached. That alone fails nothing,
    // so callers who depend on the state must check it themselves.
    void RunUntilMenuIs(CMenuBase::SlideState wanted) {
        for (int i = 0; i < 400 && FindWindow<CTavernMenu>()->GetSlideState() != wanted; ++i) {
            g_FrameClock.gameClock += 40;
            ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        }
    }
    // The back room chosen in the tavern's menu, its page shown.
    void OpenBackRoom() {
        // A menu still rolling up from the last visit finishes first.
        RunUntilMenuIs(CMenuBase::kClosed);
        // A toggle opens the menu only from its closed state, hence the wait before it.
        FindWindow<CTavernMenu>()->ToggleSelf(nullptr);
        RunUntilMenuIs(CMenuBase::kOpen);
        ASSERT_EQ(FindWindow<CTavernMenu>()->GetSlideState(), CMenuBase::kOpen);
        // The letter has to be posted before this helper runs. If the entry is absent the test
        // stops here, and not later at a page that failed to open.
        ASSERT_TRUE(FindWindow<CTavernMenu>()->IsPresent(CTavernMenu::kBackRoom));
        CKestrelButton& backRoom = FindWindow<CTavernMenu>()->GetButton(CTavernMenu::kBackRoom);
        // The button is set directly, without a mouse click. The menu notices it while frames run,
        // so up to ten are allowed for the page to change.
        backRoom.SetChecked(true);
        for (int i = 0; i < 10 && window().GetPage() != Page::kMissionPage; ++i)
            ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        ASSERT_EQ(window().GetPage(), Page::kMissionPage);
    }

    // The window after a frame, against its stored picture.
    void CompareWithStored(const char* name) {
        // Only the window's own rectangle is read back, so the rest of the screen has no influence
        // on the comparison. The width goes along because the pixels arrive as one flat row-by-row
        // list.
        const int x = window().GetX(), y = window().GetY(), w = window().GetWidth(), h = window().GetHeight();
        test::ExpectLikeGolden(test::PictureOf(FramePixels(x, y, w, h), w), name);
    }

};

// ---- The informant ---------------------------------------------------------------

TEST_F(TavernPersonsTest, TheInformantSellsHisOfferOnlyForItsFullPrice) {
    Home().informantTown = 3;
    // The first pass has exactly the price in cash, the second one coin less. Both end on the
    // reply page without a button; they differ in whether a command goes out and in what he says.
    for (const bool enough : {true, false}) {
        OpenOn(Page::kInformantPage);
        const CGameCommand offer = window().GetInformantOffer().command;
        // Either kind of offer serves, since both carry the price in the third argument and the
        // test reads it from there.
        ASSERT_TRUE(offer.id == kBuyNews || offer.id == kBuyMapFragment) << offer.id;
        EXPECT_TRUE(Shows(" " + std::to_string(offer.a3))) << Texts();
        // The cash is changed after the page was opened, so the click has to look at the purse as
        // it is now and not as it was when the offer was made.
        Me().cash = offer.a3 - (enough ? 0 : 1);
        Deal(window().GetActionButton());
        const std::vector<CGameCommand> sent = Sent();
        EXPECT_EQ(window().GetPage(), Page::kInformantReply);
        EXPECT_FALSE(window().GetActionButton().IsVisible());
        if (enough) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0], offer);
            // The reply is what he has to tell now.
            EXPECT_TRUE(Shows(window().GetInformantOffer().text)) << Texts();
            // The purchase is checked but not run, so the second pass starts with the same news
            // and rank as the first.
            EXPECT_TRUE(Accepted(sent[0]));
        } else {
            EXPECT_TRUE(sent.empty());
            EXPECT_TRUE(Shows(std::string("No te puedo dar la información gratis"_cp))) << Texts();
        }
        window().Close();
    }
}

TEST_F(TavernPersonsTest, NewsWhosePriceMovedWhileThePageWasOpenIsNotPaid) {
    Me().cash = 100000;
    // An informant who tells of the home town's region, where salt has run
    // out: news, which he prices by the buyer's rank.
    const uint8_t region = State().townTable.Get(Home().tableId).region;
    uint8_t informant = 0;
    while (informant < kInformants && kInformantTable[informant].reportedRegion != region) ++informant;
    ASSERT_LT(informant, kInformants);
    Home().informantTown = informant;
    // An empty stock lies below all four thresholds, which makes the shortage certain whatever the
    // generated data held.
    Home().stock[4] = 0;
    Home().thresholds[4] = {10000, 20000, 30000, 40000};
    OpenOn(Page::kInformantPage);
    const CGameCommand offer = window().GetInformantOffer().command;
    ASSERT_EQ(offer.id, kBuyNews);
    // He rose a rank at his home town: the informant asks a hundred more.
    Me().townRank[home] += 1;
    // The stale command is refused by the game's check, and the window for its part does not send
    // it. The two guards are tested separately.
    EXPECT_FALSE(Accepted(offer));
    Deal(window().GetActionButton());
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Me().cash, 100000);
    window().Close();
    // Offered again, at the new price, it is paid.
    OpenOn(Page::kInformantPage);
    const CGameCommand again = window().GetInformantOffer().command;
    EXPECT_EQ(again.a3, offer.a3 + 100);
    Deal(window().GetActionButton());
    const std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], again);
    EXPECT_TRUE(Accepted(sent[0]));
    window().Close();
}

TEST_F(TavernPersonsTest, EveryMachineHoldsTheInformantToHisPrices) {
    Me().cash = 100000;
    Me().townRank[home] = 2;
    Home().informantTown = 3;
    CInformantOffer news;
    // The callback returns 0 each time, so whatever is left to it comes out the same in each run
    // and the prices below stay comparable.
    ASSERT_TRUE(ComposeInformantNews(State(), home, news, [] { return 0; }));
    CLetter map;
    map.type = BRIEFSINN_MISSIONSKARTENEU;
    map.SetU16At(10, 0x1FE);
    State().letters.PostLetter(int(player), map);
    // The map purchase names the letter by its pool index, which is taken from the front of the
    // player's list right after posting.
    const uint16_t letter = State().letters.ListOf(int(player)).front();
    struct Case {
        int32_t id, a2, price, a4;
        bool accepted;
    };
    // News has one valid price: one less or one more is refused, and so is the right price with a
    // town in the last argument where 65,535 belongs. A map fragment has a range: at rank 2 both
    // 900 and 1,000 pass, while 899 and 1,001 do not. Its last argument is 32 plus the town.
    const Case cases[] = {
        {kBuyNews, news.command.a2, news.command.a3 - 1, 0xFFFF, false},
        {kBuyNews, news.command.a2, news.command.a3, 0xFFFF, true},
        {kBuyNews, news.command.a2, news.command.a3 + 1, 0xFFFF, false},
        {kBuyNews, news.command.a2, news.command.a3, home, false},
        {kBuyMapFragment, letter, 899, 32 + home, false},
        {kBuyMapFragment, letter, 900, 32 + home, true},
        {kBuyMapFragment, letter, 1000, 32 + home, true},
        {kBuyMapFragment, letter, 1001, 32 + home, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Accepted(CGameCommand(c.id, player, c.a2, c.price, c.a4)), c.accepted) << c.id << " " << c.price;
}

// ---- The traveller --------------------------------------------------------------

class TravellerTest : public TavernPersonsTest {
protected:
    void SetUp() override {
        TavernPersonsTest::SetUp();
        // Two towns on, wrapping at the end of the list, so that the destination differs from the
        // home town.
        to = static_cast<uint8_t>((home + 2) % State().world.GetTownCount());
        Home().traveller = kPersonThere;
        Home().travellerTown = to;
        Home().travellerFare = 1234;
        // Ten days leave more than the week he insists on, so tests that do not set a date of
        // their own get a willing traveller.
        Due(10 * kTicksPerDay);
    }
    // The sum is made in 64 bits so that a negative offset can put the date in the past. The
    // result must not fall below tick 0, or the cast back to 32 bits would wrap it into the far
    // future.
    void Due(int64_t fromNow) { Home().travellerTick = static_cast<uint32_t>(int64_t{State().world.tick} + fromNow); }
    uint8_t to = 0;
};

TEST_F(TravellerTest, HeTakesPassageAtHisFareDateAndDestination) {
    const uint16_t ship = Ship("Gaviota", 1);
    OpenOn(Page::kTravellerPage);
    EXPECT_TRUE(Shows(std::string(State().names.GetTownName(to)))) << Texts();
    EXPECT_TRUE(Shows("1234\\C")) << Texts();
    Deal(window().GetActionButton());
    const std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // The ship sits in the low half of the first argument and the fare in the high half. The date
    // follows whole, then the two towns, home in the low byte and destination in the next.
    EXPECT_EQ(sent[0], CGameCommand(kTravellerDeal, ship | (1234 << 16), int32_t(Home().travellerTick), home | (to << 8), 0));
    EXPECT_EQ(window().GetPage(), Page::kTravellerReply);
    EXPECT_TRUE(Shows("El viajero sube a bordo de la carabela Gaviota")) << Texts();
    Run(sent[0]);
    EXPECT_EQ(State().ships.GetShip(ship)->travellers, 1);
    // A fare or a date of the sender's own is no deal.
    CGameCommand cheaper = sent[0];
    cheaper.a1 = ship | (1000 << 16);
    // Running the deal may have taken him out of the tavern. He is put back so that the refusal
    // below is owed to the fare of 1,000 instead of 1,234.
    Home().traveller = kPersonThere;
    EXPECT_FALSE(Accepted(cheaper));
}

TEST_F(TravellerTest, AWeekOrLessLeftIsTooSlowAndAPassedDateEndsTheTalk) {
    Ship("Gaviota", 1);
    struct Case {
        int64_t left;
        bool sent;
        const char* reply;
    };
    // The boundary is exact: 1,792 ticks, seven times 256, is still too little, and one tick more
    // is enough. In both cases the page changes to the reply, so only the sent command and the
    // text tell them apart.
    const Case cases[] = {
        {1792, false, "tal vez sea mejor ir nadando"},
        {1793, true, "El viajero sube a bordo"},
    };
    for (const Case& c : cases) {
        Due(c.left);
        OpenOn(Page::kTravellerPage);
        Deal(window().GetActionButton());
        EXPECT_EQ(Sent().size(), c.sent ? 1u : 0u) << c.left;
        EXPECT_EQ(window().GetPage(), Page::kTravellerReply);
        EXPECT_TRUE(Shows(c.reply)) << Texts();
        window().Close();
    }
    // One tick past the date, the window opens straight on the reply without having shown the
    // offer, and there is no button left to press.
    Due(-1);
    OpenOn(Page::kTravellerPage);
    EXPECT_EQ(window().GetPage(), Page::kTravellerReply);
    EXPECT_FALSE(window().GetActionButton().IsVisible());
    EXPECT_TRUE(Shows(std::string("buscaré a otro mercader"_cp))) << Texts();
    EXPECT_TRUE(Sent().empty());
}

TEST_F(TravellerTest, AHarbourClosedToLargeShipsIsReachedOnSmallOnes) {
    // One ship of each size from 0 to 3 lies in the harbour; only sizes 0 and 1 may appear in the
    // list.
    const uint16_t small = Ship("Gaviota", 0), caravel = Ship("Albatros", 1);
    const uint16_t large = Ship("Leviatan", 2);
    Ship("Coloso", 3);
    State().world.GetTown(to)->situation |= TownSituation::kNoLargeShips;
    OpenOn(Page::kTravellerPage);
    std::vector<uint16_t> listed = window().GetShipList();
    // Sorted because the test is about which ships are offered, not about their order.
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<uint16_t>{small, caravel}));
    // The small ship sails there; a large one never takes him.
    CGameCommand deal(kTravellerDeal, caravel | (1234 << 16), int32_t(Home().travellerTick), home | (to << 8), 0);
    Run(deal);
    EXPECT_EQ(State().ships.GetShip(caravel)->travellers, 1);
    Home().traveller = kPersonThere;
    deal.a1 = large | (1234 << 16);
    // Run has to succeed here too: the command is carried through without effect, and the refusal
    // shows only in the ship's traveller count staying at 0.
    Run(deal);
    EXPECT_EQ(State().ships.GetShip(large)->travellers, 0);
}

// ---- The thief ----------------------------------------------------------------------

class ThiefTest : public TavernPersonsTest {
protected:
    void SetUp() override {
        TavernPersonsTest::SetUp();
        Home().thief = kPersonThere;
        // Nobody else keeps an office here.
        for (const KontorListEntry& e : State().world.ListKontorsInTown(home, player))
            State().world.CloseKontor(e.merchant, home);
        // The player's own office is made sure of afterwards.
        State().world.FindKontor(player, home, true);
        // Enough for the thief's highest price of 65,000; tests about an empty purse set their own
        // sum.
        Me().cash = 100000;
    }
    // Moves the pointer over a window point and clicks there when asked.
    void Point(int x, int y, bool click) {
        // Tests give points relative to the window, and the handler takes screen positions. The
        // move is sent before the click because the row under the pointer has to be known when the
        // button is let go.
        const Point3 at{window().GetX() + x, window().GetY() + y, 0};
        window().HandleMouseEvent(at, kMouseMove);
        if (click) window().HandleMouseEvent(at, kMouseLeftUp);
    }
    // One pixel below the row's upper edge, so the point lies clearly inside it. The list's top
    // and row height are read from the window, so the thief's page must be open first.
    int RowY(int row) { return window().ListTop() + row * window().GetRowHeight() + 1; }
};

TEST_F(ThiefTest, RivalsAreSortedByFamilyThenFirstNameWhateverTheirCase) {
    const uint16_t hanke = Rival("Jorge", "Hanke", 10);
    const uint16_t zoe = Rival("Zoe", "bauer", 11);
    const uint16_t anton = Rival("anton", "Bauer", 12);
    const uint16_t antonToo = Rival("Anton", "BAUER", 13);
    // The two who are named alike keep the order of the town's offices.
    const std::vector<KontorListEntry> offices = State().world.ListKontorsInTown(home, player);
    std::vector<uint16_t> chain;
    for (const KontorListEntry& e : offices) chain.push_back(e.merchant);
    const bool antonFirst = IndexOf(chain, anton) < IndexOf(chain, antonToo);
    OpenOn(Page::kThiefPage);
    const std::vector<uint16_t> rows = ListedRivals();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows, antonFirst ? (std::vector<uint16_t>{anton, antonToo, zoe, hanke})
                               : (std::vector<uint16_t>{antonToo, anton, zoe, hanke}));
    EXPECT_TRUE(Shows("El ")) << Texts();
    EXPECT_TRUE(Shows(" Jorge Hanke de ")) << Texts();
}

TEST_F(ThiefTest, ThePriceFollowsTheRivalsCompanyValue) {
    struct Case {
        int32_t value, price;
    };
    // The prices fit 500 times (value / 10,000 + 1) in whole numbers, between 500 and 65,000. A
    // value of 25,000 gives 2 + 1 steps, so 1,500; 1,290,000 gives 130 steps, exactly the ceiling.
    // A negative value costs the minimum, and the largest integer must not overflow.
    const Case cases[] = {{-5, 500}, {0, 500}, {9999, 500}, {10000, 1000}, {25000, 1500},
                          {1'290'000, 65000}, {INT32_MAX, 65000}};
    for (const Case& c : cases) EXPECT_EQ(ThiefPrice(c.value), c.price) << c.value;
    Rival("Jorge", "Hanke", 10, 25000);
    OpenOn(Page::kThiefPage);
    // The button is there from the start but stays shut until a row is chosen, because without a
    // rival there is no price.
    EXPECT_FALSE(window().GetActionButton().IsEnabled()) << "nobody chosen yet";
    Point(window().GetListOffset() + 2, RowY(0), true);
    window().Update();
    EXPECT_EQ(window().GetSelectedRow(), 0);
    EXPECT_TRUE(window().GetActionButton().IsEnabled());
    EXPECT_TRUE(Shows(std::string("te costará 1500\\C."_cp))) << Texts();
}

TEST_F(ThiefTest, TheChosenRivalIsRobbedForThePriceOrTheThiefRefuses) {
    const uint16_t rival = Rival("Jorge", "Hanke", 10, 25000);
    for (const bool enough : {true, false}) {
        // A company value of 25,000 makes the price 1,500, so the purse holds exactly that or one
        // coin less.
        Me().cash = enough ? 1500 : 1499;
        OpenOn(Page::kThiefPage);
        Point(window().GetListOffset() + 2, RowY(0), true);
        window().Update();
        Deal(window().GetActionButton());
        const std::vector<CGameCommand> sent = Sent();
        EXPECT_EQ(window().GetPage(), Page::kThiefReply);
        if (enough) {
            ASSERT_EQ(sent.size(), 1u);
            const CGameCommand& c = sent[0];
            EXPECT_EQ(c.id, kThiefDeal);
            EXPECT_EQ(c.a1, 1500);
            EXPECT_EQ(CGameCommand::Hi(c.a2), home);
            // The low half of this argument differs from run to run, so only its range is checked;
            // the town in the high half is fixed.
            EXPECT_LT(CGameCommand::Lo(c.a2), 32768);
            EXPECT_EQ(c.a3, player | (rival << 16));
            EXPECT_EQ(c.a4, 0);
            EXPECT_TRUE(Shows(std::string("El robo contra las posesiones de Jorge Hanke"_cp))) << Texts();
            CGameCommand cheaper = c;
            // One coin under the price is refused even though the rest of the command is the
            // window's own. The valid one is checked but not run, so rival and thief are still
            // there for the second pass.
            cheaper.a1 = 1499;
            EXPECT_FALSE(Accepted(cheaper));
            EXPECT_TRUE(Accepted(c));
        } else {
            EXPECT_TRUE(sent.empty());
            // Which of the five refusals he utters is not fixed, so the test checks the range, the
            // absence of the robbery text and that he speaks at all.
            EXPECT_GE(window().GetRefusal(), 0);
            EXPECT_LT(window().GetRefusal(), 5);
            EXPECT_FALSE(Shows("El robo")) << Texts();
            EXPECT_TRUE(Shows("\\f1_\"")) << Texts();
        }
        window().Close();
    }
}

TEST_F(ThiefTest, TheListFollowsThePointerAndAClickBesideItDropsTheChoice) {
    Rival("Jorge", "Hanke", 10);
    Rival("Ana", "Vidal", 11);
    OpenOn(Page::kThiefPage);
    Point(window().GetListOffset() + 2, RowY(1), false);
    EXPECT_EQ(window().GetHoveredRow(), 1);
    EXPECT_EQ(window().GetSelectedRow(), -1);
    // The rivals' rows are picked out from the page's lines by their zero width and the " de "
    // before the town. The first must be in plain ink and the one under the pointer in the
    // highlight colour.
    std::vector<uint32_t> colours;
    for (const CTavernParchment::Line& l : window().PageLines())
        if (l.width == 0 && l.text.find(" de ") != std::string::npos) colours.push_back(l.colour);
    EXPECT_EQ(colours, (std::vector<uint32_t>{CTavernParchment::kInk, 0xFF0020CCu}));
    Point(window().GetListOffset() + 2, RowY(1), true);
    EXPECT_EQ(window().GetSelectedRow(), 1);
    // Below the last row and beside the list.
    Point(window().GetListOffset() + 2, RowY(2), false);
    EXPECT_EQ(window().GetHoveredRow(), -1);
    EXPECT_EQ(window().GetSelectedRow(), 1);
    Point(5, RowY(0), true);
    EXPECT_EQ(window().GetSelectedRow(), -1);
}

TEST_F(ThiefTest, SevenRivalsScrollInANarrowedListAndNoneLeaveTheDealShut) {
    const char* families[] = {"Alba", "Berg", "Cruz", "Dahl", "Esch", "Falk", "Gil"};
    for (uint32_t i = 0; i < 7; ++i) Rival("Pedro", families[i], 10 + i);
    OpenOn(Page::kThiefPage);
    ASSERT_EQ(window().GetThiefRows().size(), 7u);
    int widest = 0;
    // The widest row decides the list's width. The expected offset takes that and a further 30
    // from the window's width and halves the rest, which centres the list.
    for (const CTavernParchment::ThiefRow& row : window().GetThiefRows())
        widest = std::max(widest, DefaultTextMetrics().TextWidth(1, row.text));
    EXPECT_EQ(window().GetListOffset(), (window().GetWidth() - widest - 30) / 2);
    EXPECT_TRUE(window().GetList().IsBarShown());
    EXPECT_TRUE(window().GetList().m_scrollbar.IsVisible());
    window().Close();

    // Nobody to rob: the only other office is of a merchant out of the game.
    for (const KontorListEntry& e : State().world.ListKontorsInTown(home, player))
        State().world.CloseKontor(e.merchant, home);
    // Slot 17 follows the seven used above. The merchant has his office here, yet the flag must
    // keep him off the list.
    State().world.GetMerchant(Rival("Pedro", "Gil", 17))->computerFlags |= 0x4;
    OpenOn(Page::kThiefPage);
    EXPECT_TRUE(window().GetThiefRows().empty());
    EXPECT_TRUE(Shows("No tienes competidores en esta ciudad")) << Texts();
    EXPECT_TRUE(window().GetActionButton().IsVisible());
    EXPECT_FALSE(window().GetActionButton().IsEnabled());
    // The button is visible but disabled, so the click must neither send a command nor leave the
    // page.
    Deal(window().GetActionButton());
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(window().GetPage(), Page::kThiefPage);
}

TEST_F(ThiefTest, TheListWithAChosenRowLooksAsStored) {
    // Sorted, the rows are Alba, Hanke and Vidal. Hanke in row 1 is chosen and Vidal in row 2 lies
    // under the pointer, so the stored picture covers both kinds of highlight and the price of
    // 1,500.
    Rival("Jorge", "Hanke", 10, 25000);
    Rival("Ana", "Vidal", 11);
    Rival("Pedro", "Alba", 12);
    OpenOn(Page::kThiefPage);
    Point(window().GetListOffset() + 2, RowY(1), true);
    Point(window().GetListOffset() + 2, RowY(2), false);
    window().Update();
    CompareWithStored("tavern_thief_list.png");
}

// ---- The pirate captain -------------------------------------------------------------

TEST_F(TavernPersonsTest, ThePirateTakesAShipForEitherRangeAndNeverAWreck) {
    Home().AddTavernCaptain(State().world, State().ships, true);
    State().ships.GetPerson(Home().tavernPersons)->kind = 200; // a pirate, whatever the draw
    const uint16_t pirate = Home().FindTavernPirate(State().ships, player);
    // An index at or past the person count would mean that no pirate was found; the test stops
    // before using it.
    ASSERT_LT(pirate, State().ships.PersonCount());
    State().ships.GetPerson(pirate)->skills[0] = 200;
    const uint16_t ship = Ship("Leviatan", 2, false);
    // The commands are compared but not run, so the same pirate and ship are still available for
    // the second range.
    for (int range = 0; range < 2; ++range) {
        OpenOn(Page::kPiratePage);
        EXPECT_TRUE(Shows(std::string("Pide el 60% del botín."_cp))) << Texts();
        // The number of henchmen is read from the window, not fixed here; the page's text and the
        // command must both agree with it.
        const int henchmen = window().GetHenchmen();
        EXPECT_TRUE(Shows(" " + std::to_string(henchmen) + " secuaces")) << Texts();
        ASSERT_TRUE(window().GetRangeButton(range).IsVisible());
        Deal(window().GetRangeButton(range));
        const std::vector<CGameCommand> sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        // The last argument carries the range: 255 for the first button, the home town for the
        // second.
        EXPECT_EQ(sent[0], CGameCommand(kHirePirate, pirate, ship, henchmen, range == 0 ? 255 : home));
        EXPECT_EQ(window().GetPage(), Page::kPirateReply);
        EXPECT_TRUE(Shows("Los piratas zarpan a bordo de la nao Leviatan")) << Texts();
        window().Close();
    }
    // Every machine refuses a ship at a fifth of its hull or less.
    CShip& s = *State().ships.GetShip(ship);
    for (const auto& [percent, accepted] : {std::pair{20, false}, {21, true}}) {
        // Whole-number arithmetic, multiplied before dividing so that the percentage is not lost.
        // Twenty percent is the last refused value and 21 the first accepted.
        s.hull = s.maxHull * percent / 100;
        EXPECT_EQ(Accepted(CGameCommand(kHirePirate, pirate, ship, 12, home)), accepted) << percent;
    }
}

// ---- The mission contact --------------------------------------------------------------

TEST_F(TavernPersonsTest, AMissionLettersBodyAndClosingReplyAreShownInTurn) {
    using namespace std::string_literals;
    // The s suffix matters: the block holds zero bytes between title, body and caption, and a
    // plain literal would end at the first of them. The part of the body after the bar is the
    // closing reply, which must stay hidden until the answer is given.
    const uint16_t ev = MissionLetter("Encargo secreto\0Lleva esto a Brujas.|Buen viaje.\0Acepto\0"s, true, 1, 2);
    OpenBackRoom();
    EXPECT_TRUE(window().GetActionButton().IsVisible());
    EXPECT_EQ(window().GetActionButton().GetText(), "Acepto");
    EXPECT_EQ(window().GetMissionReply(), "Buen viaje.");
    EXPECT_TRUE(Shows("Encargo secreto")) << Texts();
    EXPECT_TRUE(Shows("Lleva esto a Brujas. |")) << Texts();
    EXPECT_FALSE(Shows("Buen viaje.")) << Texts();
    EXPECT_FALSE(window().GetTalkOther().IsVisible());
    Deal(window().GetActionButton());
    const std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], CGameCommand(kAcceptMission, ev, 1 | (2 << 8), 0, player));
    EXPECT_EQ(window().GetPage(), Page::kMissionReply);
    EXPECT_TRUE(Shows("Encargo secreto | Buen viaje.")) << Texts();
    Run(sent[0]);
    // The recipient slot of 2 names the event variable that receives the player, which was -1
    // before.
    EXPECT_EQ((*State().events.MissionVariables(ev))[2], player);
}

TEST_F(TavernPersonsTest, AMissionLetterWithoutClosingReplyOrAnswerEndsTheTalk) {
    using namespace std::string_literals;
    struct Case {
        std::string block;
        bool dialogue;
        const char* title;
        const char* body;
        bool answer;
    };
    const std::vector<Case> cases = {
        // A block cut short: the body ends with it, the caption is empty.
        {"Aviso\0Ven pronto"s, false, "Aviso", "Ven pronto", false},
        {"Aviso\0Ven pronto.\0Vale\0"s, true, "Aviso", "Ven pronto.", true},
    };
    // Each case posts its own letter and opens the back room anew; the trace names the body so
    // that a failure can be matched to its case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        MissionLetter(c.block, c.dialogue);
        OpenBackRoom();
        EXPECT_TRUE(Shows(c.title)) << Texts();
        EXPECT_TRUE(Shows(c.body)) << Texts();
        EXPECT_EQ(window().GetActionButton().IsVisible(), c.answer);
        if (c.answer) {
            Deal(window().GetActionButton());
            const std::vector<CGameCommand> sent = Sent();
            ASSERT_EQ(sent.size(), 1u);
            // Without a bar in the body there is no closing reply, so the window goes to no page
            // at all instead of the reply page.
            EXPECT_EQ(window().GetPage(), Page::kNoPage);
            // The answer takes the letter out of the back room.
            Run(sent[0]);
        }
        window().Close();
        // The menu's page buttons are cleared along with the window, so that checking the
        // back-room button in the next pass counts as a fresh choice.
        FindWindow<CTavernMenu>()->ClearPageButtons();
    }
}

TEST_F(TavernPersonsTest, TwoLettersOfferTheOtherContact) {
    using namespace std::string_literals;
    MissionLetter("Primero\0Uno.\0Si\0"s, true);
    MissionLetter("Segundo\0Dos.\0Si\0"s, true);
    OpenBackRoom();
    ASSERT_TRUE(window().GetTalkOther().IsVisible());
    // Kept to prove that the page's contents change, since the page number is the same before and
    // after the switch.
    const std::string first = Texts();
    const uint16_t letter = FindWindow<CTavernMenu>()->GetSelectedLetterIndex();
    Sent();
    Click(window().GetTalkOther());
    window().Update();
    EXPECT_NE(FindWindow<CTavernMenu>()->GetSelectedLetterIndex(), letter);
    EXPECT_EQ(window().GetPage(), Page::kMissionPage);
    EXPECT_NE(Texts(), first);
    // Which letter comes first is left open; what counts is that the other one is now shown and
    // that the button remains for going back.
    EXPECT_TRUE(Shows("Primero") || Shows("Segundo")) << Texts();
    EXPECT_TRUE(window().GetTalkOther().IsVisible());
}

TEST_F(TavernPersonsTest, AMissionLetterLooksAsStored) {
    using namespace std::string_literals;
    // The line break in the body is part of what the picture checks. The text after the bar
    // belongs to the reply page and does not appear in it.
    MissionLetter("Encargo secreto\0Un hombre de capa oscura te espera.\nLleva esto a Brujas antes del invierno.|Buen viaje.\0Acepto\0"s,
                  true);
    OpenBackRoom();
    window().Update();
    CompareWithStored("tavern_mission_letter.png");
}

} // namespace
} // namespace velmora
