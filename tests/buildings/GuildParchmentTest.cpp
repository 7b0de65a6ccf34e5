// The guild's window in a one-player game on the generated data set: its
// page rules, the town it follows, the admission offer with its fee and
// command, and the members' pages. Every command it queues is read back
// from the session's outgoing block and put to the game's own check, as a
// peer would receive it.
#include "buildings/GuildParchment.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "common/Cp1252.h"
#include "buildings/GoldenGrab.h"
#include "buildings/GuildMenu.h"
#include "buildings/GuildWindowKit.h"
#include "buildings/WindowKit.h"
#include "gamescreen/DataSetGame.h"
#include "kit/TempDir.h"
#include "gamescreen/GameWindows.h"
#include "parchments/ParchmentKit.h"
#include "rules/GameCommand.h"
#include "rules/MerchantEstate.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "townview/InteriorPanel.h"
#include "townview/StdObj.h"
#include "ui/WindowRegistry.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace velmora {
namespace {

using GuildPage = CGuildParchment::Page;

class GuildParchmentTest : public test::GuildFixture {
protected:
    CMerchant& M(uint16_t i) { return *State().world.GetMerchant(i); }

    // The merchants given join the home town's guild.
    void Members(std::initializer_list<uint16_t> merchants) {
        for (uint16_t m : merchants) M(m).AddTownBit(home);
    }
    uint32_t OtherTown() const { return home == 0 ? 1u : 0u; }
};

TEST_F(GuildParchmentTest, ThePicturesItsSectionNamesAreInTheBuildingWindowsList) {
    const CGuildParchment::Settings& s = window().GetSettings();
    int texture = 0;
    FrameRect r;
    // The strip, the crew, condition and captain icons, the ornament; the
    // article sheet's frame and its four ship classes.
    for (int id : {s.pergamentId, s.crewId, s.herzId, s.kapitaenId, s.hakenId})
        EXPECT_TRUE(g_ResourceTable.GetFrame(id, 0, &texture, r)) << id;
    for (int frame : {0, 2, 3, 4, 5}) EXPECT_TRUE(g_ResourceTable.GetFrame(s.buchId, frame, &texture, r)) << frame;
    // A script without the section leaves every key at its default.
    test::TempDir dir;
    dir.Write("guild.ini", "[Kneipeparchment]\nCrewID = 7\n");
    CGuildParchment bare;
    ASSERT_TRUE(bare.Init(dir.File("guild.ini"), 0));
    EXPECT_EQ(bare.GetSettings().idBack, 21000);
    EXPECT_EQ(bare.GetSettings().pergamentId, 32004);
    for (int v : {bare.GetSettings().crewId, bare.GetSettings().herzId, bare.GetSettings().kapitaenId,
                  bare.GetSettings().buchId, bare.GetSettings().hakenId})
        EXPECT_EQ(v, 0);
}

TEST_F(GuildParchmentTest, TheWelcomeIsNeverSetOverItselfOrTheContracts) {
    struct Case {
        int from, to, shown;
    };
    const Case cases[] = {
        {GuildPage::kWelcomePage, GuildPage::kWelcomePage, GuildPage::kWelcomePage},
        {GuildPage::kContractsPage, GuildPage::kWelcomePage, GuildPage::kContractsPage},
        {GuildPage::kWelcomePage, GuildPage::kContractsPage, GuildPage::kContractsPage},
        {GuildPage::kContractsPage, GuildPage::kContractsPage, GuildPage::kContractsPage},
        {GuildPage::kMembersPage, GuildPage::kWelcomePage, GuildPage::kWelcomePage},
        {GuildPage::kJoinPage, GuildPage::kContractsPage, GuildPage::kContractsPage},
        {GuildPage::kWelcomePage, GuildPage::kMembersPage, GuildPage::kMembersPage},
        {GuildPage::kResultsPage, GuildPage::kWelcomePage, GuildPage::kWelcomePage},
    };
    for (const Case& c : cases) {
        OpenOn(c.from);
        ASSERT_EQ(window().GetPage(), c.from);
        window().SetPage(c.to);
        EXPECT_EQ(window().GetPage(), c.shown) << c.from << " -> " << c.to;
        window().Close();
    }
}

TEST_F(GuildParchmentTest, EachPageVeilsTheHallButTheResultsAndTheWelcome) {
    CInteriorPanel& panel = *FindWindow<CInteriorPanel>();
    OpenOn(GuildPage::kMembersPage);
    EXPECT_EQ(panel.GetCoverOffset(), 200);
    EXPECT_FALSE(panel.IsUncovered());
    for (int page : {GuildPage::kResultsPage, GuildPage::kWelcomePage}) {
        window().SetPage(GuildPage::kMembersPage);
        panel.SetCoverOffset(123);
        window().SetPage(page);
        EXPECT_EQ(panel.GetCoverOffset(), 123) << page;
    }
    window().SetPage(GuildPage::kContractsPage);
    EXPECT_EQ(panel.GetCoverOffset(), 0);
    window().SetPage(GuildPage::kJoinPage);
    EXPECT_EQ(panel.GetCoverOffset(), window().GetHeight() - 160);
    window().SetPage(GuildPage::kMapPage);
    EXPECT_EQ(panel.GetCoverOffset(), 300);
}

TEST_F(GuildParchmentTest, AnotherTownInTheViewClosesTheWindowAndTheNextOpeningShowsIt) {
    Members({0, 1, 2});
    OpenOn(GuildPage::kMembersPage);
    ASSERT_EQ(window().GetMembers().size(), 3u);
    const uint32_t other = OtherTown();
    FindWindow<CLightningView>()->ShowTown(static_cast<uint16_t>(other), true, false, true, true);
    window().Update();
    // Closed in that frame, its page data let go and nothing of the page
    // run on it.
    EXPECT_FALSE(window().IsShown());
    EXPECT_TRUE(window().GetMembers().empty());
    window().Open();
    ASSERT_TRUE(window().IsShown());
    EXPECT_EQ(window().GetTown(), static_cast<int>(other));
    window().SetPage(GuildPage::kJoinPage);
    DrawWindow();
    EXPECT_TRUE(Shows(std::string(State().names.GetGuildName(other)))) << AllTexts();
    EXPECT_EQ(window().GetFee(), GuildFee(*State().world.GetTown(other), other, *me));
}

TEST_F(GuildParchmentTest, CashEqualToTheFeeKeepsEntrarOpenOneCoinLessShutsItForTheVisit) {
    OpenOn(GuildPage::kJoinPage);
    const int32_t fee = GuildFee(*State().world.GetTown(home), home, *me);
    ASSERT_EQ(window().GetFee(), fee);
    CKestrelButton& join = window().GetJoinButton();
    me->cash = fee;
    window().Update();
    EXPECT_TRUE(join.IsVisible());
    EXPECT_TRUE(join.IsEnabled());
    me->cash = fee - 1;
    window().Update();
    EXPECT_FALSE(join.IsEnabled());
    me->cash = fee + 5000;
    Press(join);
    EXPECT_FALSE(join.IsEnabled());
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(window().GetPage(), GuildPage::kJoinPage);
    // Entering the page again opens the offer again.
    window().SetPage(GuildPage::kJoinPage);
    window().Update();
    EXPECT_TRUE(join.IsEnabled());
    // The fee text asks the fee in coins.
    DrawWindow();
    EXPECT_TRUE(Shows(std::to_string(fee) + "\\C ?")) << AllTexts();
    // Without a local merchant the guild asks its plain fee.
    TheSession().localMerchant = State().world.GetMerchantCount();
    EXPECT_EQ(window().ComputeFee(), CGuildParchment::kFeeWithoutMerchant);
    TheSession().localMerchant = player;
}

TEST_F(GuildParchmentTest, EntrarSendsTheFeeItShowsAndWelcomesTheMerchantBySex) {
    for (const bool male : {true, false}) {
        me->isMale = male ? 1 : 0;
        OpenOn(GuildPage::kJoinPage);
        const int32_t fee = window().GetFee();
        me->cash = fee;
        Press(window().GetJoinButton());
        EXPECT_EQ(window().GetPage(), GuildPage::kWelcomePage);
        const std::vector<CGameCommand> sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id, kGuildMembership);
        EXPECT_EQ(sent[0].a1, player);
        EXPECT_EQ(sent[0].a2, home);
        EXPECT_EQ(sent[0].a3, fee);
        EXPECT_EQ(sent[0].a4, 0);
        // The game's check takes the window's fee from the player's seat.
        CGameCommand cmd = sent[0];
        cmd.sender = TheSession().ownSlot;
        EXPECT_TRUE(GameCommandTable().Accepts(State(), cmd));
        EXPECT_TRUE(Shows(male ? "un mercader tan respetado" : "una mercader tan respetada")) << AllTexts();
        window().Close();
    }
}

TEST_F(GuildParchmentTest, JoiningThroughTheWindowMakesTheMerchantAMemberOnTheNextPass) {
    OpenOn(GuildPage::kJoinPage);
    me->cash = window().GetFee() + 100;
    Press(window().GetJoinButton());
    ASSERT_EQ(window().GetPage(), GuildPage::kWelcomePage);
    EXPECT_TRUE(test::RunFramesUntil([this] { return ((me->guildMask >> (home & 31)) & 1u) != 0; }));
    EXPECT_EQ(window().GetPage(), GuildPage::kWelcomePage);
}

TEST_F(GuildParchmentTest, TheMembersAreListedInMerchantOrderWithTheirOfficesAndBestTown) {
    CWorld& world = State().world;
    ASSERT_GE(world.GetTownCount(), 4u);
    ASSERT_GE(world.GetMerchantCount(), 4u);
    Members({2, 0, 1});
    // Merchant 3 is a special merchant kept out of the lists.
    M(3).AddTownBit(home);
    M(3).computerFlags |= 0x4;
    // Merchant 1: offices in towns 3 and 1 founded the same day, one in 2
    // later; his standing is highest in town 2, and equal in 3.
    for (uint32_t t = 0; t < world.GetTownCount(); ++t)
        if (CKontor* k = world.FindKontor(1, static_cast<uint16_t>(t), false)) k->foundingTick = 9000;
    const std::pair<uint16_t, uint32_t> offices[] = {{3, 500}, {1, 500}, {2, 800}};
    for (const auto& [town, tick] : offices) {
        CKontor* k = world.FindKontor(1, town, true);
        ASSERT_NE(k, nullptr);
        k->foundingTick = tick;
    }
    M(1).standing.fill(0.0f);
    M(1).standing[2] = 40.0f;
    M(1).standing[3] = 40.0f;
    // Merchant 2 is esteemed nowhere: town 0.
    M(2).standing.fill(-5.0f);
    OpenOn(GuildPage::kMembersPage);
    const std::vector<CGuildParchment::GuildMember>& members = window().GetMembers();
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0].merchant, 0);
    EXPECT_EQ(members[1].merchant, 1);
    EXPECT_EQ(members[2].merchant, 2);
    uint16_t count = 0;
    for (uint32_t t = 0; t < world.GetTownCount(); ++t) count += world.FindKontor(1, static_cast<uint16_t>(t)) ? 1 : 0;
    EXPECT_EQ(members[1].offices, count);
    EXPECT_EQ(members[1].firstOfficeTick, 500u);
    EXPECT_EQ(members[1].firstOfficeTown, 1);
    EXPECT_EQ(members[1].bestReputationTown, 2);
    EXPECT_EQ(members[2].bestReputationTown, 0);
}

TEST_F(GuildParchmentTest, TheMemberArrowsWrapAroundAndShutForOneMemberOrNone) {
    Members({0, 1, 2});
    OpenOn(GuildPage::kMembersPage);
    window().Update();
    CKestrelButton& previous = window().GetMemberPrevious();
    CKestrelButton& next = window().GetMemberNext();
    EXPECT_TRUE(previous.IsVisible());
    EXPECT_TRUE(previous.IsEnabled());
    Press(previous);
    EXPECT_EQ(window().GetSelectedMember(), 2);
    Press(next);
    EXPECT_EQ(window().GetSelectedMember(), 0);
    Press(next);
    EXPECT_EQ(window().GetSelectedMember(), 1);
    EXPECT_TRUE(Shows(std::string(M(1).GetFamilyName(State().names)))) << AllTexts();

    for (uint16_t m : {1, 2}) M(m).guildMask = 0;
    window().SetPage(GuildPage::kMembersPage);
    window().Update();
    EXPECT_FALSE(previous.IsEnabled());
    EXPECT_FALSE(next.IsEnabled());

    // Nobody: both arrows shut, no member read, the two-line notice.
    M(0).guildMask = 0;
    window().SetPage(GuildPage::kMembersPage);
    Press(previous);
    EXPECT_FALSE(previous.IsEnabled());
    EXPECT_FALSE(next.IsEnabled());
    EXPECT_EQ(window().GetSelectedMember(), 0);
    ASSERT_EQ(window().GetShownTexts().size(), 2u) << AllTexts();
    EXPECT_TRUE(Shows("Se ha cerrado el plazo sin que ning"));
    EXPECT_EQ(window().GetShownTexts()[1], "a tiempo.");
}

TEST_F(GuildParchmentTest, TheBiographyCountsOfficesChildrenAndShips) {
    // Merchant 1 of the small game keeps no trading office.
    CWorld& world = State().world;
    for (uint32_t t = 0; t < world.GetTownCount(); ++t) ASSERT_EQ(world.FindKontor(1, static_cast<uint16_t>(t)), nullptr);
    Members({1});
    CMerchant& m = M(1);
    struct Case {
        uint8_t spouseTown, children;
        int32_t ships;
        std::string_view family, fleet;
    };
    const Case cases[] = {
        {0xFF, 0, 1, "\\f1_Soltero", "consta de un Barco."},
        {0, 0, 0, "\\f1_Casado con ", "consta de 0 barcos."},
        {1, 1, 3, ", un niño"_cp, "consta de 3 barcos."},
        {2, 4, 2, ", 4 hijos", "consta de 2 barcos."},
    };
    OpenOn(GuildPage::kMembersPage);
    for (const Case& c : cases) {
        m.spouseTown = c.spouseTown;
        m.spouseFirstName = 3;
        m.childCount = c.children;
        m.shipCount = c.ships;
        window().Update();
        DrawWindow();
        EXPECT_TRUE(Shows(c.family)) << AllTexts();
        EXPECT_TRUE(Shows(c.fleet)) << AllTexts();
    }
    EXPECT_TRUE(Shows("\\f1_Posee una oficina comercial , y su flota mercante")) << AllTexts();
    EXPECT_TRUE(Shows("\\c" + std::string(m.GetFirstName(State().names)) + " " +
                      std::string(m.GetFamilyName(State().names))));
    // No founding day for a member without an office.
    EXPECT_TRUE(Shows(std::string(" de ") + std::string(State().names.GetTownName(m.homeTown)) + ".")) << AllTexts();
    EXPECT_FALSE(Shows(" abre su primera oficina comercial")) << AllTexts();
    EXPECT_TRUE(Shows("\\f1_Goza del m")) << AllTexts();
}

TEST_F(GuildParchmentTest, TheGameScreensViewTellsTheWindowOfTheDiscoveries) {
    EXPECT_FALSE(window().IsMapChanged());
    GameView().GuildMapChanged();
    EXPECT_TRUE(window().IsMapChanged());
    // The other tidings only repaint and read: nothing is queued.
    OpenOn(GuildPage::kJoinPage);
    GameView().AuctionStateReset();
    GameView().RefreshAuctionRoom();
    GameView().GuildContractsChanged();
    EXPECT_TRUE(Sent().empty());
}

TEST_F(GuildParchmentTest, TheMembersPageLooksAsKept) {
    // A married member with children, offices and ships, drawn alone on the
    // sea blue so that nothing of the town or the hall's figures shows.
    Members({2});
    CMerchant& m = M(2);
    m.spouseTown = 1;
    m.spouseFirstName = 5;
    m.childCount = 3;
    m.shipCount = 4;
    m.birthTick = static_cast<int32_t>(State().world.tick) - 34 * 93440;
    OpenOn(GuildPage::kMembersPage);
    window().Update();
    DrawAloneOnSea();
    EXPECT_TRUE(Shows(", 3 hijos")) << AllTexts();
    std::vector<uint32_t> pixels;
    for (int y = window().GetY(); y < window().GetY() + window().GetHeight(); ++y)
        for (int x = window().GetX(); x < window().GetX() + window().GetWidth(); ++x) pixels.push_back(test::PixelAt(x, y));
    const test::GoldenPicture grab = test::PictureOf(std::move(pixels), window().GetWidth());
    // Stricter than the default: a figure changed in a line shows.
    test::ExpectLikeGolden(grab, "guild_members.png", 24, 2000);
}

// The town view's click on an object, as a test reaches it.
struct GuildViewClicks : CLightningView {
    using CLightningView::OnClickObject;
};

// The guild on the screen as a player reaches it: a click on its hall in
// the town view, its menu's page buttons.
class GuildOnScreenTest : public GuildParchmentTest {
protected:
    // A tile of the shown town holding its guild hall; one is raised on
    // free ground where the small game's town has none.
    static bool FindGuildHall(IsoTile& tile) {
        CLightningView& view = *FindWindow<CLightningView>();
        for (int32_t c = 4; c < 60 && !test::FindViewObject(view, kGuildHallType, tile); c += 3)
            for (int32_t r = 4; r < 60 && !view.PlaceObject(c, r, kGuildHallType, 0, 255); r += 3) {}
        return test::FindViewObject(view, kGuildHallType, tile);
    }
    static constexpr int32_t kGuildHallType = 7;
};

TEST_F(GuildOnScreenTest, AClickOnTheHallOpensTheMenuWhoseButtonsChooseThePages) {
    Members({0, 2});
    IsoTile hall{};
    ASSERT_TRUE(FindGuildHall(hall));
    auto click = &GuildViewClicks::OnClickObject;
    (FindWindow<CLightningView>()->*click)(Point3{}, hall, true, kMouseLeftUp);
    ASSERT_NE(FindWindow<CGuildMenu>(), nullptr);
    ASSERT_TRUE(test::RunFramesUntil([] { return FindWindow<CGuildMenu>()->GetSlideState() == CMenuBase::kOpen; }));
    EXPECT_TRUE(window().IsShown());
    EXPECT_EQ(FindWindow<CInteriorPanel>()->GetCurrentSet(), CGuildParchment::kInteriorSet);
    // The hall's clerk, fire and chandelier come alive as the menu opens.
    for (int scene : {0, 5, 6}) EXPECT_TRUE(FindWindow<CInteriorPanel>()->IsAnimationRunning(scene)) << scene;
    // A member: the join button is shut, the members' open.
    EXPECT_FALSE(FindWindow<CGuildMenu>()->GetButton(CGuildMenu::kJoin).IsEnabled());
    test::ClickControl(FindWindow<CGuildMenu>()->GetButton(CGuildMenu::kMembers));
    ASSERT_TRUE(test::RunFramesUntil([this] { return window().GetPage() == GuildPage::kMembersPage; }));
    EXPECT_EQ(window().GetMembers().size(), 2u);
    EXPECT_TRUE(window().GetMemberNext().IsVisible());
    test::ClickControl(FindWindow<CGuildMenu>()->GetButton(CGuildMenu::kContracts));
    ASSERT_TRUE(test::RunFramesUntil([this] { return window().GetPage() == GuildPage::kContractsPage; }));
    EXPECT_FALSE(window().GetMemberNext().IsVisible());
    // The close button shuts the window and rolls the menu up.
    test::ClickControl(window().GetCloseButton());
    ASSERT_TRUE(test::RunFramesUntil([] { return FindWindow<CGuildMenu>()->GetSlideState() == CMenuBase::kClosed; }));
    EXPECT_FALSE(window().IsShown());
}

} // namespace
} // namespace velmora
