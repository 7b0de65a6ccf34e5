// The warning signs over the player's short workshops: one sign per
// building, centred over its ground; a second warning only changes the
// level of the sign standing there.
#include "townview/StreetTownKit.h"

#include "2DLib/FrameClock.h"
#include "creatures/WarnZeichen.h"
#include "datagen/LcrWriter.h"
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

// A sign that notes where it stands and what it was told.
struct SignStandIn : CCreature {
    bool Spawn(int32_t px, int32_t py, uint32_t first, uint16_t slot, uint32_t second) override {
        param = second;
        return CCreature::Spawn(px, py, first, slot, second);
    }
    uint32_t param = 0;
    std::vector<int> levels;
};

class WorkshopSigns : public test::StreetTown {
protected:
    static constexpr uint16_t kWorkshop = 3;
    void SetUp() override {
        StreetTown::SetUp();
        auto* house = new test::TestObject(nullptr, 90);
        house->data.index = kWorkshop;
        house->data.footprintLeft = 2;
        house->data.footprintRight = 3;
        house->data.strips.assign(4, SpriteFrame{0, 0, 16, 21});
        ASSERT_TRUE(view.GetObjects().Put(house, kWorkshop));
        view.GetObjects().Finalize();
        SetCreatureMaker(34, []() -> CCreature* { return new SignStandIn; });
        CLightningView::SetWarningSignSteps(
            {[](CCreature& sign, uint8_t level) { static_cast<SignStandIn&>(sign).levels.push_back(level); }, nullptr});
    }
    void TearDown() override {
        CLightningView::SetWarningSignSteps({});
        SetCreatureMaker(34, nullptr);
        StreetTown::TearDown();
    }
};

TEST_F(WorkshopSigns, ASignStandsOverTheMiddleOfTheBuildingAndASecondOnlyTakesTheLevel) {
    ASSERT_TRUE(view.PlaceObject(20, 40, 90, 0, 0));
    IsoTile anchor;
    ASSERT_TRUE(view.GetAnchorTile(20, 40, kLayerObjects, anchor));
    const uint32_t before = view.GetCreatures().GetHighestIndex();
    view.AddWorkshopWarning(20, 40, 128);
    const uint32_t slot = view.GetCreatures().GetHighestIndex();
    ASSERT_EQ(slot, before == 0 ? 1u : before + 1);
    auto* sign = static_cast<SignStandIn*>(view.GetCreatures().GetAt(uint16_t(slot)));
    ASSERT_NE(sign, nullptr);
    EXPECT_EQ(sign->param, 40u * 65536 + 20);
    EXPECT_EQ(sign->levels, std::vector<int>{128});
    // Anchor corner one tile right and a row-step down, then half of three
    // steps down-right and two down-left, ten pixels up.
    int32_t ax = 0, ay = 0;
    view.TileToPixel(&anchor, &ax, &ay);
    const int32_t x = sign->x >> 16, y = sign->y >> 16;
    EXPECT_EQ(x, ax + 34 + 17 / 2);
    EXPECT_EQ(y, ay + 11 + 11 * 5 / 2 - 10);

    view.AddWorkshopWarning(20, 40, 30);
    EXPECT_EQ(view.GetCreatures().GetHighestIndex(), slot);
    EXPECT_EQ(sign->levels, (std::vector<int>{128, 30}));
    // No building at the tile: no sign.
    view.AddWorkshopWarning(5, 5, 30);
    EXPECT_EQ(view.GetCreatures().GetHighestIndex(), slot);
}

// The player's brewery in the shown town, its office short of grain: the
// real signs over it, their level following the office's stock each
// update, gone once the office has what the day's work needs.
class BrewerySigns : public WorkshopSigns {
protected:
    static constexpr uint8_t kBrewery = 6;
    static constexpr int kGrain = 0, kTimber = 11;
    void SetUp() override {
        WorkshopSigns::SetUp();
        SetCreatureMaker(CWarnZeichen::kTypeCode, []() -> CCreature* { return new CWarnZeichen; });
        CWarnZeichen::EnterViewSteps();
        // Four frames of one 10 x 16 picture; no texture is needed here.
        datagen::LcrFile sign;
        sign.typeCode = CWarnZeichen::kTypeCode;
        sign.hasParts = false;
        sign.texture = "sign.tga";
        sign.sequences = {{0, 3, 0}};
        sign.directions.resize(1);
        for (uint32_t f = 0; f < 4; ++f) {
            datagen::LcrFrame fr;
            fr.left = 10 * f;
            fr.right = fr.left + 9;
            fr.bottom = 15;
            fr.hotX = fr.left + 5;
            fr.hotY = 15;
            sign.directions[0].push_back(fr);
        }
        ICreatureFileReader reader;
        CWarnZeichen::ClassData().Load(datagen::WriteLcr(sign), "sign.lcr", 0, reader,
                                       {[](const std::string&, uint32_t, uint32_t) { return 0; }, [](int) {}});
        ASSERT_EQ(CWarnZeichen::ClassData().FrameCount(0), 4u);

        state.world.AddMerchant(0, 0, 1, 1);
        state.world.AddMerchant(0, 1, 1, 1);
        state.seat.localMerchant = 0;
        office = state.world.FindKontor(0, 0, true);
        ASSERT_NE(office, nullptr);
        Town().production[kBrewery].typeEfficiency = 1024;
        // His brewery at map tile (20, 40), a rival's at (30, 40).
        for (auto [col, owner] : {std::pair<int32_t, uint8_t>{20, 0}, {30, 1}}) {
            ASSERT_TRUE(view.PlaceObject(col, 40, 90, 0, owner));
            const uint16_t i = Town().AllocBuildingItem();
            CTownBuilding& b = *Town().GetBuilding(i);
            b.kind = kBrewery;
            b.row = uint8_t(col - view.GetGridOriginX());
            b.col = uint8_t(40 - view.GetGridOriginY());
            b.owner = owner;
            b.workLeft = 0;
            b.next = owner == 0 ? office->firstBuilding : kNoBuilding;
            if (owner == 0) office->firstBuilding = i;
        }
        office->UpdateFromBuildings(state.world);
        ASSERT_LT(office->firstBusiness, state.world.GetBusinessCapacity());
        state.world.GetBusiness(office->firstBusiness)->workers = 15;
        g_FrameClock.gameClock = 5000;
    }
    void TearDown() override {
        view.Reset();
        CWarnZeichen().ReleaseClassData();
        WorkshopSigns::TearDown();
    }
    // A frame of the view's warnings after `ms`.
    void Frame(uint32_t ms) {
        g_FrameClock.gameClock += ms;
        view.UpdateWorkshopWarnings();
    }

    CKontor* office = nullptr;
};

TEST_F(BrewerySigns, TheOfficesStockSetsTheSignOverHisBreweryUntilTheDaysNeedIsThere) {
    // 15 brewers need 176 grain and 70 timber a day.
    office->stock[kTimber] = 70;
    office->stock[kGrain] = 88;
    Frame(30);
    ASSERT_EQ(CWarnZeichen::Signs().size(), 1u) << "his brewery only";
    CWarnZeichen* sign = CWarnZeichen::Signs()[0];
    EXPECT_EQ(sign->GetTileX(), 20);
    EXPECT_EQ(sign->GetTileY(), 40);
    EXPECT_EQ(sign->GetKind(), 127);
    const uint16_t slot = sign->GetSlot();
    ASSERT_EQ(view.GetCreatures().GetAt(slot), sign);
    // The grain runs out: the same sign turns red, through many blinks.
    office->stock[kGrain] = 0;
    for (int i = 0; i < 40; ++i) Frame(30);
    ASSERT_EQ(CWarnZeichen::Signs().size(), 1u);
    EXPECT_EQ(CWarnZeichen::Signs()[0], sign);
    EXPECT_EQ(sign->GetKind(), 0);
    // A day's grain arrives: the sign goes within two frame durations.
    office->stock[kGrain] = 176;
    for (int i = 0; i < 10; ++i) Frame(30);
    EXPECT_TRUE(CWarnZeichen::Signs().empty());
    EXPECT_EQ(view.GetCreatures().GetAt(slot), nullptr);
    // Short again: a new sign.
    office->stock[kGrain] = 44;
    Frame(30);
    ASSERT_EQ(CWarnZeichen::Signs().size(), 1u);
    EXPECT_EQ(CWarnZeichen::Signs()[0]->GetKind(), 63);
}

} // namespace
} // namespace velmora
