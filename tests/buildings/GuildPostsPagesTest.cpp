// The guild window's public convoys, its chart of the trading posts and the
// local merchant's contracts with them, in a one-player game on the
// generated data set: the convoys' rows and scroll bar, the marks and the
// hovered post's details, a discovery redrawing the chart, and a contract
// the day's trade removes leaving the page at once.
#include "buildings/GuildWindowKit.h"

#include "buildings/ExpeditionParchment.h"

#include "common/Cp1252.h"
#include "kit/ConvoyKit.h"
#include "kit/DrawnTexts.h"
#include "kit/SmallGame.h"
#include "ships/ShipManager.h"
#include "sim/GameView.h"
#include "world/ForeignPlace.h"

#include <cstdio>
#include <string>
#include <vector>

namespace velmora {
namespace {

using GuildPage = CGuildParchment::Page;

class GuildPostsPagesTest : public test::GuildWindowFixture {
protected:
    void SetUp() override {
        test::GuildWindowFixture::SetUp();
        CGameState& state = State();
        // The game's own public convoys stay out of these lists.
        for (uint16_t c : state.ships.ListIdleConvoys(state.world)) state.ships.GetConvoy(c)->flags |= kConvoyNotIdle;
        for (CForeignPlace& p : state.world.foreignPlaces) p.Clear();
        me->discovery.Clear();
    }
    // A public convoy of one ship of the player's in `convoyState`.
    uint16_t Convoy(uint16_t convoyState, uint8_t from, uint8_t to, const char* name) {
        const uint16_t ship = test::ShipAtSea(State(), static_cast<uint8_t>(player), 1000, 1000);
        CShip& s = *State().ships.GetShip(ship);
        std::snprintf(s.name, sizeof s.name, "%s", name);
        s.strength = 100;
        const uint16_t c = test::ConvoyOfShips(State().ships, {ship}, convoyState);
        CConvoy& cv = *State().ships.GetConvoy(c);
        cv.owner = static_cast<uint8_t>(player);
        cv.lead = ship;
        cv.flags = 0;
        cv.fromTown = from;
        cv.destTown = to;
        State().ships.GetShip(ship)->convoy = c;
        return c;
    }
    // Trading post k at `place`, found by the player yesterday and known to
    // him.
    CForeignPlace& Post(int k, uint8_t place) {
        CForeignPlace& p = State().world.foreignPlaces[static_cast<size_t>(k)];
        p.Init(place, 0, 0, 0);
        p.discoverer = static_cast<uint8_t>(player);
        p.discoveredTick = static_cast<int32_t>(State().world.tick) - 256;
        me->discovery.AddRegionBit(k);
        return p;
    }
};

TEST_F(GuildPostsPagesTest, PublicConvoysShowFourLinesEachAndTheScrollBarFromTheSixth) {
    const uint16_t a = Convoy(kShipIdle, home, other, "Alba");
    const uint16_t b = Convoy(kShipIdle, home, other, "Brisa");
    const uint16_t expedition = Convoy(kShipAtSea, home, 127, "Cierzo");
    Convoy(kShipAtSea, other, home, "Delfin");
    Convoy(kShipAtSea, other, home, "Estrella");
    OpenOn(GuildPage::kConvoysPage);
    Frame();
    ASSERT_EQ(window().GetConvoys().size(), 5u);
    EXPECT_FALSE(window().IsScrollBarShown());
    // Of two convoys in port the one fetched later is shown first.
    const std::vector<uint16_t> fetched = State().ships.ListIdleConvoys(State().world);
    const std::vector<uint16_t>& shown = window().GetConvoys();
    const auto at = [](const std::vector<uint16_t>& list, uint16_t c) { return std::find(list.begin(), list.end(), c) - list.begin(); };
    EXPECT_NE(at(fetched, a) < at(fetched, b), at(shown, a) < at(shown, b));
    EXPECT_TRUE(Shows("\\f1_Convoy Cierzo")) << AllTexts();
    EXPECT_TRUE(Shows("\\f1_De expedición"_cp)) << AllTexts();
    EXPECT_TRUE(Shows("\\f1_Partida: ")) << AllTexts();
    EXPECT_TRUE(Shows("\\f1_En el mar")) << AllTexts();
    (void)expedition;

    Convoy(kShipAtSea, other, home, "Fortuna");
    Frame();
    EXPECT_EQ(window().GetConvoys().size(), 6u);
    EXPECT_TRUE(window().IsScrollBarShown());
}

TEST_F(GuildPostsPagesTest, TheChartMarksFoundPostsAndTheHoveredPostTellsItsDetails) {
    Post(0, 3);
    CForeignPlace& village = Post(1, 31);
    village.buys = {12, 7};
    CForeignPlace& unknown = Post(2, 12);
    unknown.discoveredTick = static_cast<int32_t>(State().world.tick) + 1000; // not found yet
    OpenOn(GuildPage::kMapPage);
    Frame();
    const std::vector<TradingPostEntry>& posts = window().GetTradingPosts();
    ASSERT_EQ(posts.size(), static_cast<size_t>(kForeignPlacesInPlay));
    EXPECT_FALSE(posts[2].shown);
    ASSERT_TRUE(posts[0].shown);

    const Point3 map = window().MapOrigin();
    window().HandleMouseEvent({map.x + posts[0].x + 4, map.y + posts[0].y - 3, 0}, kMouseMove);
    EXPECT_EQ(window().GetHoveredPost(), 0);
    Frame();
    EXPECT_TRUE(Shows("Descubierta el ")) << AllTexts();
    EXPECT_TRUE(Shows("Lisboa  ( ")) << AllTexts();
    window().HandleMouseEvent({map.x + posts[0].x + 15, map.y + posts[0].y, 0}, kMouseMove);
    EXPECT_EQ(window().GetHoveredPost(), -1) << "15 pixels away is too far";

    // A post found while the chart shows: drawn on the next frame.
    unknown.discoveredTick = 0;
    GameView().GuildMapChanged();
    Frame();
    EXPECT_FALSE(window().IsMapChanged());
    EXPECT_TRUE(window().GetTradingPosts()[2].shown);
}

TEST_F(GuildPostsPagesTest, TheContractsPageListsHisContractsAndLosesOneTheDayRemoves) {
    OpenOn(GuildPage::kContractsPage);
    Frame();
    EXPECT_TRUE(Shows("Por el momento, no hay contratos comerciales.")) << AllTexts();

    CForeignPlace& cadiz = Post(0, 5);
    const int32_t now = static_cast<int32_t>(State().world.tick);
    cadiz.contracts = {{player, 0, 0, 40, 120, now + 100000}, {uint16_t(player + 1), 0, 1, 10, 50, now + 100000},
                       {player, 1, 1, 25, 80, now - 1}};
    window().SetPage(GuildPage::kContractsPage);
    Frame();
    ASSERT_EQ(window().GetContracts().size(), 2u);
    EXPECT_TRUE(Shows("por unidad vendida.")) << AllTexts();
    EXPECT_TRUE(Shows("por unidad comprada.")) << AllTexts();

    // The day's trade drops the overdue one; the page follows at once.
    cadiz.DailyStep(0, State().world.tick);
    ASSERT_EQ(cadiz.contracts.size(), 2u);
    EXPECT_EQ(window().GetContracts().size(), 1u);
    Frame();
    EXPECT_FALSE(Shows("por unidad comprada.")) << AllTexts();
}

// The chart of the south is the map under a thin fog, clearer round the
// posts the player knows: its sea and coasts show, not a dark box.
TEST_F(GuildPostsPagesTest, TheChartShowsTheSeaAndCoastsUnderItsFog) {
    Post(0, 3);
    OpenOn(GuildPage::kMapPage);
    window().Update();
    DrawAloneOnSea();
    const Point3 map = window().MapOrigin();
    int sea = 0, land = 0;
    for (int y = map.y; y < map.y + CExpeditionParchment::kChartHeight; y += 2)
        for (int x = map.x; x < map.x + CExpeditionParchment::kChartWidth; x += 2) {
            const uint32_t p = test::BackBufferRgb(x, y);
            const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            sea += g > r + 3;
            land += r > b + 30 && r > 100;
        }
    const int samples = CExpeditionParchment::kChartWidth * CExpeditionParchment::kChartHeight / 4;
    EXPECT_GT(sea, samples / 5) << "the sea";
    EXPECT_GT(land, samples / 10) << "the coasts";
}

TEST_F(GuildPostsPagesTest, TheChartAndTheConvoysLookAsKept) {
    CForeignPlace& lisboa = Post(0, 3);
    lisboa.buys = {3, 15};
    Post(1, 13);
    OpenOn(GuildPage::kMapPage);
    window().Update();
    const TradingPostEntry& mark = window().GetTradingPosts()[0];
    const Point3 map = window().MapOrigin();
    window().HandleMouseEvent({map.x + mark.x, map.y + mark.y, 0}, kMouseMove);
    ASSERT_EQ(window().GetHoveredPost(), 0);
    ExpectWindowLikeGolden("guild_trading_posts.png");

    Convoy(kShipIdle, home, other, "Alba");
    Convoy(kShipAtSea, other, home, "Brisa");
    Convoy(kShipAtSea, home, 127, "Cierzo");
    window().SetPage(GuildPage::kConvoysPage);
    window().Update();
    ExpectWindowLikeGolden("guild_convoys.png");
}

} // namespace
} // namespace velmora
