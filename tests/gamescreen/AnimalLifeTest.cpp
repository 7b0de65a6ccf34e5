// The animals of a shown harbour town on the generated data set, through
// the game screen and its town view: gulls over the map, fish in the
// harbour water and deer and boar on the land beyond the walls, as the
// player sees them.
#include "gamescreen/DataSetGame.h"

#include "creatures/Animals.h"
#include "kit/GoldenGrab.h"
#include "townview/Creature.h"
#include "townview/CreatureArray.h"
#include "townview/LightningView.h"
#include "townview/StdObj.h"
#include "ui/WindowRegistry.h"
#include "world/Random.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

class AnimalLifeTest : public test::DataSetGameFixture {
protected:
    void SetUp() override {
        DataSetGameFixture::SetUp();
        g_ScreenList.SetGameScreen(&screen);
        ASSERT_TRUE(InitAtScreenSize());
        view = FindWindow<CLightningView>();
        ASSERT_NE(view, nullptr);
    }
    void TearDown() override {
        DataSetGameFixture::TearDown();
        g_ScreenList.SetGameScreen(nullptr);
    }
    template <class T>
    std::vector<T*> FiguresOf() {
        std::vector<T*> out;
        const CCreatureArray& table = view->GetCreatures();
        for (uint32_t i = 1; i <= table.GetHighestIndex(); ++i)
            if (auto* f = dynamic_cast<T*>(table.GetAt(uint16_t(i)))) out.push_back(f);
        return out;
    }
    int32_t GroundUnder(const CCreature& c) {
        IsoTile tile;
        if (!view->PixelToTile(c.WholeX(), c.WholeY(), &tile)) return -1;
        const uint32_t* cell = view->CellAt(kLayerGround, tile.col, tile.row);
        CStdObj* obj = cell && CellIndex(*cell) ? view->GetObjects().Get(CellIndex(*cell)) : nullptr;
        return obj ? obj->GetType() : -1;
    }
    CLightningView* view = nullptr;
};

TEST_F(AnimalLifeTest, AHarbourTownHasGullsFishAndDeerBeyondTheWalls) {
    InterfaceRand().Seed(1);
    view->ShowTown(0, true, false, true, false);
    for (int f = 0; f < 40; ++f) ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    const auto birds = FiguresOf<CBird>();
    EXPECT_EQ(birds.size(), 20u) << "the view keeps twenty gulls";
    for (const CBird* b : birds) EXPECT_GE(b->GetAltitude(), 50) << "a gull flies above the roofs";
    const auto fish = FiguresOf<CFisch>();
    EXPECT_GE(fish.size(), 1u);
    for (const CFisch* f : fish) EXPECT_EQ(GroundUnder(*f), CMoveChecker::kWater);
    const auto forest = FiguresOf<CWaldtier>();
    EXPECT_GE(forest.size(), 1u) << "no animal beyond the walls";
    for (const CWaldtier* w : forest) EXPECT_NE(GroundUnder(*w), CMoveChecker::kStreet);
    // The view turned to the first animal beyond the walls.
    ASSERT_FALSE(forest.empty());
    IsoTile tile{};
    view->PixelToTile(forest[0]->WholeX(), forest[0]->WholeY(), &tile);
    view->CenterOnTile(tile.col, tile.row);
    view->RedrawAll(true);
    Frame(*view);
    Grab("harbour_animals.png");
    view->RedrawAll(true);
    test::ExpectLikeGoldenIn("gamescreen", test::PictureOf(Frame(*view), view->GetWidth()), "harbour_animals.png");
}

// A new game's home town, whose streets its founding marks as reachable
// ground: dogs, pigs and hens walk them.
class TownAnimalsOfANewGame : public AnimalLifeTest {
public:
    TownAnimalsOfANewGame() { standardGame = true; }
};

TEST_F(TownAnimalsOfANewGame, TheHomeTownsStreetsHaveTheirAnimals) {
    InterfaceRand().Seed(1);
    view->ShowTown(standardHome, true, false, true, false);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    std::vector<CStadttier*> animals = FiguresOf<CStadttier>();
    std::erase_if(animals, [](CStadttier* a) { return dynamic_cast<CWaldtier*>(a) != nullptr; });
    ASSERT_GE(animals.size(), 1u) << "no animal in the streets";
    for (const CStadttier* a : animals) {
        IsoTile tile{};
        ASSERT_TRUE(view->PixelToTile(a->WholeX(), a->WholeY(), &tile));
        EXPECT_TRUE(view->IsStreetTile(tile)) << tile.col << "," << tile.row;
    }
}

} // namespace
} // namespace velmora
