// The sea overview map: its scale and picture, the squares of the player's
// ships and of what they see, the marks and flashes, the chart's frame, and
// what presses and clicks on it do in a running game.
#include "GameScreenKit.h"

#include "2DLib/Drawable.h"
#include "gamescreen/NavMap.h"
#include "gamescreen/SeaMap.h"
#include "parchments/TradeParchment.h"
#include "rules/SailCommands.h"
#include "sidemenus/SideMenuShip.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"

namespace velmora {
namespace {

using test::GameScreenFixture;

class SeaMapTest : public GameScreenFixture {
protected:
    void SetUp() override {
        GameScreenFixture::SetUp();
        test::WriteTga(dir.File("bg.tga"), 4, 4, 0xFF304050);
        test::WriteTga(dir.File("icons.tga"), 256, 56, 0xFF806040);
        test::WriteTga(dir.File("overview.tga"), 260, 227, 0xFF305080);
        dir.Write("scripts/scrollmaps.ini", test::ChartScript());
        dir.Write("scripts/default.ini", "[SEAMAP0]\nBGTexFile = ./overview.tga\n\n[SEAMAP1]\nBGTexFile = ./none.tga\n");
        // Town t's symbol at (300 + 400 t, 200 + 300 t), its approach point
        // 30 pixels south of it.
        CGameState& state = Session().MutableState();
        for (uint32_t t = 0; t < state.world.GetTownCount(); ++t) {
            TownTableEntry& e = state.townTable.Edit(state.world.townTableIndex[t]);
            e.symbolX = static_cast<int32_t>(300 + 400 * t);
            e.symbolY = static_cast<int32_t>(200 + 300 * t);
            e.approachX = e.symbolX;
            e.approachY = e.symbolY + 30;
        }
    }
    // The screen point of a town's dot on a map.
    static Point3 OnTown(const CSeaMap& map, uint32_t town) {
        const CSeaMap::Town& t = map.GetTowns()[town];
        return {map.GetX() + t.x, map.GetY() + t.y, 0};
    }
    // A running game with its overview map shown and the town view up.
    CSeaMap& Running() {
        Start();
        CSeaMap* map = FindWindow<CSeaMap>();
        EXPECT_NE(map, nullptr);
        map->SetVisible(true);
        CGameScreen::ShowTownInsteadOfSeaChart();
        return *map;
    }
    static CNavMap& Chart() { return *FindWindow<CNavMap>(); }
};

TEST_F(SeaMapTest, TheChartFitsTheMapAndItsPictureSizesThePanel) {
    const struct {
        int x, y, roundX, roundY, truncX, truncY;
    } points[] = {{2400, 1800, 260, 227, 259, 226}, {0, 0, 0, 0, 0, 0}, {1199, 899, 130, 113, 129, 113}};
    for (const auto& p : points) {
        EXPECT_EQ(CSeaMap::RoundMapX(p.x), p.roundX) << p.x;
        EXPECT_EQ(CSeaMap::RoundMapY(p.y), p.roundY) << p.y;
        EXPECT_EQ(CSeaMap::ToMapX(p.x), p.truncX) << p.x;
        EXPECT_EQ(CSeaMap::ToMapY(p.y), p.truncY) << p.y;
    }
    CSeaMap map;
    EXPECT_EQ(map.GetClassName(), "CSeaMap");
    // The file given does not matter: the section of the default script does.
    EXPECT_TRUE(map.Load("./scripts/anything.ini", 0));
    EXPECT_EQ(map.GetWidth(), 260 + 19);
    EXPECT_EQ(map.GetHeight(), 227 + 23);
    // A picture that is not there: no picture, and the map still updates and
    // draws its towns without one.
    CSeaMap bare;
    EXPECT_FALSE(bare.Load(CSeaMap::kScript, 1));
    EXPECT_FALSE(bare.HasPicture());
    bare.BuildTownList();
    bare.SetVisible(true);
    bare.Update();
    bare.Draw(kRdxBackBufferTexture, {0, 0, 0});
    ASSERT_EQ(bare.GetTowns().size(), 5u);
    EXPECT_EQ(bare.GetTowns()[4].x, CSeaMap::RoundMapX(1900));
    EXPECT_EQ(bare.GetTowns()[4].y, CSeaMap::RoundMapY(1400));
}

TEST_F(SeaMapTest, TheShipDotsGrowPastOnePerShipAndKeepTheirRoom) {
    // Every ship of the pool is the player's and at sea, and sees the next
    // two: twice as many sighted squares as there are ships.
    CGameState& state = Session().MutableState();
    const uint16_t n = static_cast<uint16_t>(state.ships.ShipCount());
    ASSERT_GE(n, 3);
    state.world.GetMerchant(0)->firstShip = 0;
    for (uint16_t s = 0; s < n; ++s) {
        CShip& ship = *state.ships.GetShip(s);
        ship.owner = 0;
        ship.state = kShipAtSea;
        ship.nextOfOwner = s + 1 < n ? static_cast<uint16_t>(s + 1) : 0xFFFF;
        ship.SetChartPos(100 + 10 * s, 200);
        ship.contacts[0] = static_cast<uint16_t>((s + 1) % n);
        ship.contacts[1] = static_cast<uint16_t>((s + 2) % n);
    }
    CSeaMap map;
    map.BuildTownList();
    map.SetVisible(true);
    map.Update();
    ASSERT_EQ(map.GetSeenDots().size(), 2u * n);
    ASSERT_EQ(map.GetOwnDots().size(), n);
    for (uint16_t s = 0; s < n; ++s) {
        EXPECT_EQ(map.GetSeenDotShips()[2u * s], (s + 1u) % n);
        EXPECT_EQ(map.GetSeenDotShips()[2u * s + 1], (s + 2u) % n);
        EXPECT_EQ(map.GetOwnDots()[s], (CSeaMap::Dot{static_cast<int16_t>(CSeaMap::RoundMapX(100 + 10 * s)),
                                                     static_cast<int16_t>(CSeaMap::RoundMapY(200))}));
    }
    // The next frame finds the same in the same room.
    const CSeaMap::Dot* seen = map.GetSeenDots().data();
    const CSeaMap::Dot* own = map.GetOwnDots().data();
    map.Update();
    EXPECT_EQ(map.GetSeenDots().size(), 2u * n);
    EXPECT_EQ(map.GetSeenDots().data(), seen);
    EXPECT_EQ(map.GetOwnDots().data(), own);
    // Hidden, the map counts only pirates: none here.
    map.SetVisible(false);
    map.RebuildShipDots();
    EXPECT_EQ(map.GetOwnDots().size(), n);
}

TEST_F(SeaMapTest, MarksComeOnceFadeIn26FramesAndTownsFlashForArrivals) {
    CSeaMap map;
    ASSERT_TRUE(map.Load(CSeaMap::kScript, 0));
    map.BuildTownList();
    map.SetVisible(false);
    map.MarkPosition(1000, 1000);
    EXPECT_TRUE(map.GetMarkers().empty());
    map.SetVisible(true);
    Session().timeMode = kTimeFast;
    map.MarkPosition(1000, 1000);
    EXPECT_TRUE(map.GetMarkers().empty());
    Session().timeMode = kTimeNormal;
    map.MarkPosition(1000, 1000);
    map.MarkPosition(1001, 1002);  // the same map pixel
    map.MarkPosition(1100, 1000);
    ASSERT_EQ(map.GetMarkers().size(), 2u);
    EXPECT_EQ(map.GetMarkers()[0].x, CSeaMap::RoundMapX(1000));
    EXPECT_EQ(map.GetMarkers()[0].fade, 255);
    for (int frame = 1; frame <= 26; ++frame) {
        map.Draw(kRdxBackBufferTexture, {0, 0, 0});
        map.Update();
        EXPECT_EQ(map.GetMarkers().size(), frame < 26 ? 2u : 0u) << frame;
    }

    // One of the player's ships comes to lie in town 4: it flashes there;
    // town 3, where none of his lies, does not.
    CShip& ship = test::OwnShipAtSea(500, 500);
    map.Update();
    EXPECT_TRUE(map.HasShipInHarbour(2));
    EXPECT_FALSE(map.HasShipInHarbour(4));
    ship.state = kShipIdle;
    ship.town = 4;
    map.Update();
    EXPECT_TRUE(map.HasShipInHarbour(4));
    EXPECT_EQ(map.GetTowns()[4].flash, 1);
    EXPECT_EQ(map.GetTowns()[4].fade, 255);
    EXPECT_EQ(map.GetTowns()[3].flash, 0);
}

TEST_F(SeaMapTest, APressTurnsToTheChartThereAndAReleaseOnAnOwnTownShowsIt) {
    CSeaMap& map = Running();
    CGameState& state = Session().MutableState();
    CShip& inPort = *state.ships.GetShip(1);
    test::OwnShipAtSea(500, 500);
    inPort.state = kShipIdle;
    inPort.town = 2;
    map.Update();
    ASSERT_TRUE(map.HasShipInHarbour(2));
    ASSERT_FALSE(Chart().IsVisible());

    // Town 4 holds nothing of his: a press shows the chart centred there,
    // and its view's frame on the map.
    const Point3 town4 = OnTown(map, 4);
    map.HandleMouseEvent(town4, kMouseLeftDown);
    EXPECT_TRUE(Chart().IsVisible());
    EXPECT_TRUE(map.IsDragging());
    const int cx = static_cast<int>((town4.x - map.GetX()) * CSeaMap::kScaleX);
    const int cy = static_cast<int>((town4.y - map.GetY()) * CSeaMap::kScaleY);
    EXPECT_EQ(Chart().GetScrollX(), std::clamp(cx - Chart().GetWidth() / 2, 0, 2400 - Chart().GetWidth()));
    EXPECT_EQ(Chart().GetScrollY(), std::clamp(cy - Chart().GetHeight() / 2, 0, 1800 - Chart().GetHeight()));
    EXPECT_EQ(map.GetViewFrame().left, static_cast<int>(static_cast<float>(Chart().GetScrollX()) / 9.23077f));
    map.Update();
    EXPECT_TRUE(map.IsViewFrameVisible());
    map.HandleMouseEvent(town4, kMouseLeftUp);
    EXPECT_FALSE(map.IsDragging());

    // Town 2, where his ship lies: the press does nothing, the release shows
    // the town instead of the chart.
    const Point3 town2 = OnTown(map, 2);
    map.HandleMouseEvent(town2, kMouseLeftDown);
    EXPECT_TRUE(Chart().IsVisible());
    map.HandleMouseEvent(town2, kMouseLeftUp);
    EXPECT_FALSE(Chart().IsVisible());
    EXPECT_EQ(FindWindow<CLightningView>()->GetTown(), 2);
    // With the chart hidden its frame goes at the next update.
    map.Update();
    EXPECT_FALSE(map.IsViewFrameVisible());
}

TEST_F(SeaMapTest, ARightClickTradesWithTheOfficeOrSendsTheSelectedShip) {
    CSeaMap& map = Running();
    test::OpenSea();
    CShip& ship = test::OwnShipAtSea(1200, 900);
    ship.town = 255;
    // Nothing selected: his office's trade in town 0; none in town 3, where
    // the office is another merchant's.
    map.HandleMouseEvent(OnTown(map, 3), kMouseRightUp);
    EXPECT_EQ(Session().outgoing.Count(), 0);
    EXPECT_NE(FindWindow<CTradeParchment>()->GetTown(), 3);
    map.HandleMouseEvent(OnTown(map, 0), kMouseRightUp);
    EXPECT_EQ(FindWindow<CTradeParchment>()->GetKind(), CNavMap::kTradeWithOffice);
    EXPECT_EQ(FindWindow<CTradeParchment>()->GetTown(), 0);
    CParchmentBase::CloseAll(true);

    // His ship selected: it sails for town 3, and the town flashes.
    FindWindow<CSideMenu_Ship>()->ShowSelection(ShipSelection{{0}, CNavMap::kSelectOne});
    map.HandleMouseEvent(OnTown(map, 3), kMouseRightUp);
    ASSERT_GE(Session().outgoing.Count(), 1);
    const CGameCommand& sent = Session().outgoing[0];
    EXPECT_EQ(sent.id, kSailShip);
    EXPECT_EQ(sent.a1, 0);
    EXPECT_EQ(sent.a2, 3);
    EXPECT_EQ(map.GetTowns()[3].flash, 1);
    EXPECT_EQ(Chart().GetHoverTown(), CNavMap::kNoTown);
    Session().outgoing.Reset();
}

} // namespace
} // namespace velmora
