// A brewery of the player's in his home town, his office there holding no
// grain or timber, in the real program on a virtual X server: the loaded
// game shows the brewery's warning sign, red, blinking over it.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
// First: the tile geometry comes before the X headers.
#include "app/TownOnX.h"

#include "world/Business.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"

#include <algorithm>

using namespace velmora;
using namespace velmora::test;
using namespace velmora::test::xgrab;

namespace {

constexpr uint8_t kBrewery = 6;
constexpr int kGrainGood = 0, kTimberGood = 11;

// Where the brewery went on the town's grid.
int g_breweryRow = -1, g_breweryCol = -1;

// A finished brewery on a site of his home town with fifteen brewers, and an office
// without grain or timber.
void ShortBrewery(CGameState& state, uint16_t me) {
    const uint8_t home = state.world.GetMerchant(me)->homeTown;
    CKontor* office = state.world.FindKontor(me, home, true);
    CTown& town = *state.world.GetTown(home);
    uint8_t row = 0, col = 0;
    bool site = false;
    for (int r = 0; r < 256 && !site; ++r)
        for (int c = 0; c < 256 && !site; ++c)
            if (town.grid.InGrid(r, c) && town.grid.IsSiteOf(r, c, kBrewery, 0)) {
                site = true;
                row = uint8_t(r);
                col = uint8_t(c);
            }
    if (!office || !site) return;
    const uint16_t item = town.AllocBuildingItem();
    if (item == kNoBuilding) return;
    town.buildings[item] = CTownBuilding{row, col, uint8_t(me), kBrewery, office->firstBuilding, 0, 32};
    office->firstBuilding = item;
    office->UpdateFromBuildings(state.world);
    for (uint16_t k = office->firstBusiness; k != 0xFFFF && state.world.GetBusiness(k);
         k = state.world.GetBusiness(k)->next)
        if (state.world.GetBusiness(k)->type == kBrewery) {
            state.world.GetBusiness(k)->workers = 15;
            state.world.GetBusiness(k)->efficiency = 1024;
        }
    office->stock[kGrainGood] = office->stock[kTimberGood] = 0;
    g_breweryRow = row;
    g_breweryCol = col;
}

// Bright red pixels (the sign's face at nothing in hand) within a box.
int RedIn(const Grab& g, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = std::max(top, 0); y < std::min(bottom, g.height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, g.width); ++x) {
            const uint8_t* p = g.At(x, y);
            n += p[0] > 120 && p[1] < p[0] / 4 && p[2] < p[0] / 4;
        }
    return n;
}

class WorkshopSignOnX : public TownOnX {};

} // namespace

TEST_F(WorkshopSignOnX, ABreweryShortOfGrainShowsItsBlinkingSign) {
    m_serverSeconds = 300;
    std::string why;
    const std::optional<HomeTown> home = BuildHomeTown(why);
    ASSERT_TRUE(home) << why;
    ASSERT_NO_FATAL_FAILURE(SaveCouncillorsGame(*home, "cerveza", ShortBrewery));
    ASSERT_GE(g_breweryRow, 0) << "no site for a brewery in the home town";
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    Click(kTitleLoadX, kTitleLoadY);
    ASSERT_TRUE(LoadFirstSave());
    // The town's records run the grid the other way round: a building's
    // row is the map's column.
    const int col = g_breweryRow + int(home->map.gridCol), row = g_breweryCol + int(home->map.gridRow);
    ASSERT_TRUE(ToTheTopAndRight(std::max(0, col - 8))) << "the view did not scroll; " << Log();
    ASSERT_TRUE(DownTo(std::max(0, row - 20))) << "the view did not scroll down; " << Log();
    const auto [x, y] = TileOnScreen(col, row, m_left, m_top);
    ASSERT_TRUE(InView(x, y, 40)) << "the brewery at " << col << "," << row << " lies off the view";
    // The sign floats over the middle of the brewery's ground.
    const int left = x - 60, top = y - 110, right = x + 90, bottom = y + 40;
    std::vector<int> reds;
    std::optional<Grab> first;
    for (int i = 0; i < 12; ++i) {
        std::optional<Grab> g = TakeGrab();
        ASSERT_TRUE(g) << Log();
        reds.push_back(RedIn(*g, left, top, right, bottom));
        if (!first && reds.back() > 20) first = g;
        SleepMs(110);
    }
    if (first) Keep(*first, "workshop_sign.png");
    else if (std::optional<Grab> g = TakeGrab()) Keep(*g, "workshop_sign_missing.png");
    ASSERT_TRUE(first) << "no red sign near " << x << ", " << y;
    EXPECT_GT(*std::max_element(reds.begin(), reds.end()), *std::min_element(reds.begin(), reds.end()) + 10)
        << "the sign does not blink";
    EXPECT_TRUE(m_program.Running()) << Log();
}

#else
TEST(WorkshopSignOnX, ABreweryShortOfGrainShowsItsBlinkingSign) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}
#endif
