// The guild's chart of the foreign trading places and its contract page:
// which places get a mark and what a mark tells, which mark the pointer
// takes, and the local merchant's contract sentences.
#include "buildings/GuildMap.h"

#include "common/Cp1252.h"
#include "common/Goods.h"
#include "sim/GameState.h"
#include "world/ForeignPlace.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

// Builds a small game by hand and checks what the guild's chart and contract page make of it. The
// fixture gives each test its own world with a fixed date, one town, two merchants and no foreign
// places; Post then fills the places a test needs. The tests hand that state to the builders and
// compare the entries or sentences returned, so no window is opened. The hover test needs no game
// and fills its entries directly.
class GuildMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Months count from 0 here, so today is 10 June 1302.
        state.world.Clear(DateToTicks(10, 5, 1302));
        state.world.AppendTown(0, 0, state.names);
        // These become merchants 0 and 1; a finder numbered 7 therefore matches nobody.
        for (int i = 0; i < 2; ++i) state.world.AddMerchant(0, 1, 3, 4);
        CMerchant& finder = *state.world.GetMerchant(1);
        // The custom names need their indices first: this call fills both, and the two calls below
        // write the texts under them.
        ASSERT_TRUE(state.names.AddCustomName(&finder.firstNameIndex, &finder.familyNameIndex, 0, true));
        state.names.SetCustomName(0, finder.firstNameIndex, "Hinrich");
        state.names.SetCustomName(2, finder.familyNameIndex, "Castorp");
        for (CForeignPlace& p : state.world.foreignPlaces) p.Clear();
    }
    // Post k at `place`, found by `finder` at `tick`.
    CForeignPlace& Post(int k, uint8_t place, uint8_t finder = 1, int32_t tick = 0) {
        // k is the slot in the world's list, and also the bit in the discovery mask and the index
        // of the resulting entry.
        CForeignPlace& p = state.world.foreignPlaces[static_cast<size_t>(k)];
        p.Init(place, 0, 0, 0);
        p.place = place;
        p.discoverer = finder;
        p.discoveredTick = tick;
        return p;
    }

    CGameState state;
};

TEST_F(GuildMapTest, OnlyPlacesFoundByAMerchantOfTheGameByTodayAndOnThePictureAreMarked) {
    const uint32_t now = state.world.tick;
    Post(0, 3, 1, static_cast<int32_t>(DateToTicks(3, 4, 1302)));   // Lisboa, found last month
    Post(1, 8);                                                     // its bit is clear below
    // One tick past now is enough to keep the mark off the chart.
    Post(2, 12, 1, static_cast<int32_t>(now + 1));                  // found tomorrow
    Post(3, 13, 7);                                                 // by no merchant of the game
    Post(4, 49);                                                    // a village far in the west
    // Post returns a reference, so the bad number replaces the valid 10 after the slot is set up.
    Post(5, 10).place = 60;                                         // damaged: past the place table
    Post(6, 31);                                                    // a village
    // Bits 0 to 6 without bit 1, which leaves post 1 unknown although it has a valid place, finder
    // and date.
    const uint32_t mask = 0x7F & ~2u;

    TradingPostEntries plain = BuildTradingPostEntries(state, mask, false);
    const bool shown[7] = {true, false, false, false, true, false, true};
    for (int k = 0; k < 7; ++k) EXPECT_EQ(plain[size_t(k)].shown, shown[k]) << k;
    const ExpeditionPoint lisboa = CForeignPlace::PointOf(3);
    EXPECT_EQ(plain[0].x, lisboa.x);
    EXPECT_EQ(plain[0].y, lisboa.y);
    EXPECT_EQ(plain[4].x, CForeignPlace::PointOf(49).x);

    // The enlarged southern seas: the village at place 49 falls off.
    TradingPostEntries zoomed = BuildTradingPostEntries(state, mask, true);
    EXPECT_TRUE(zoomed[0].shown);
    // The enlarged chart starts at map point (186, 16), and 53 map pixels become 100. Multiplying
    // before the integer division keeps the fraction until the end.
    EXPECT_EQ(zoomed[0].x, (lisboa.x - 186) * 100 / 53);
    EXPECT_EQ(zoomed[0].y, (lisboa.y - 16) * 100 / 53);
    EXPECT_FALSE(zoomed[4].shown);
    EXPECT_FALSE(zoomed[5].shown);
}

TEST_F(GuildMapTest, AMarkTellsThePlaceItsFinderAndItsGoods) {
    CForeignPlace& port = Post(0, 3, 1, static_cast<int32_t>(DateToTicks(3, 4, 1302)));
    port.sells = {7, 18};
    port.buys = {3, 15};
    CForeignPlace& village = Post(1, 31);
    village.buys = {12, 7};
    // Mask 3 sets bits 0 and 1, the two posts above.
    const TradingPostEntries e = BuildTradingPostEntries(state, 3, false);

    EXPECT_EQ(e[0].place, "Lisboa  ( Ciudad portuaria )");
    EXPECT_EQ(e[0].date, "Descubierta el 3 de mayo de 1302 por");
    EXPECT_EQ(e[0].discoverer, "Hinrich Castorp");
    // The mark speaks from the guild's side: what the place buys is wanted, what it sells is
    // offered.
    EXPECT_EQ(e[0].wanted, std::string(GoodName(3)) + " & " + std::string(GoodName(15)));
    EXPECT_EQ(e[0].offered, std::string(GoodName(7)) + " & " + std::string(GoodName(18)));
    EXPECT_EQ(e[1].place, "Poblado indígena"_cp);
    EXPECT_EQ(e[1].offered, "-/-") << "a village sells nothing";
}

TEST(GuildMapHoverTest, ThePointerTakesTheNearestMarkWithinFifteenPixelsTheEarlierOnATie) {
    TradingPostEntries e;
    const int16_t at[4][2] = {{100, 50}, {110, 50}, {104, 50}, {300, 100}};
    for (size_t k = 0; k < 4; ++k) {
        e[k].shown = k != 2; // the hidden one lies nearest and never counts
        e[k].x = at[k][0];
        e[k].y = at[k][1];
    }
    struct Case {
        int x, y;
        uint16_t hovered;
    };
    // (105, 50) lies 5 from marks 0 and 1, so the earlier wins. (100, 64) is 14 away and hits,
    // while exactly 15 misses. (289, 91) is off by 11 and 9, about 14.2 in a straight line, so it
    // hits although the offsets add up to 20.
    const Case cases[] = {
        {105, 50, 0},  {106, 50, 1},  {100, 64, 0}, {100, 65, kNoTradingPost}, {289, 91, 3},
        {300, 115, kNoTradingPost}, {0, 0, kNoTradingPost},
    };
    for (const Case& c : cases) EXPECT_EQ(HoveredTradingPost(e, c.x, c.y), c.hovered) << c.x << "," << c.y;
    EXPECT_EQ(HoveredTradingPost(TradingPostEntries{}, 100, 50), kNoTradingPost);
}

TEST_F(GuildMapTest, ContractsOfTheLocalMerchantReadPlaceByPlaceInListOrder) {
    EXPECT_TRUE(BuildContractStrings(state, 0).empty());
    // The notice is a constant of its own; the builder returns an empty list rather than this
    // text.
    EXPECT_EQ(kNoContractsText, "Por el momento, no hay contratos comerciales.");

    CForeignPlace& cadiz = Post(0, 5);
    cadiz.sells = {7, 18};
    cadiz.buys = {3, 15};
    CForeignPlace& roma = Post(1, 12);
    roma.sells = {8, 18};
    roma.buys = {5, 9};
    const int32_t due = static_cast<int32_t>(DateToTicks(5, 2, 1303));
    // Fields in order: merchant, index into the goods list, side, amount, unit price, due tick.
    // Side 0 takes the good from sells, 1 from buys: {0, 1, 0, 40, 120} is merchant 0 and
    // sells[1], good 18. The middle contract belongs to merchant 1 and must be skipped.
    cadiz.contracts = {{0, 1, 0, 40, 120, due}, {1, 0, 1, 10, 50, due}, {0, 0, 1, 25, 80, due}};
    roma.contracts = {{0, 1, 1, 5, 300, due}};

    const std::vector<std::string> lines = BuildContractStrings(state, 0);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string("Un mercader en Cádiz ha garantizado hasta el 5 de 3 de 1303 40\\B de "_cp) +
                            std::string(GoodName(18)) + " a un precio de 120\\C por unidad vendida.\n");
    EXPECT_EQ(lines[1], std::string("Un mercader en Cádiz ha garantizado hasta el 5 de 3 de 1303 25\\B de "_cp) +
                            std::string(GoodName(3)) + " a un precio de 80\\C por unidad comprada.\n");
    EXPECT_NE(lines[2].find("en Roma"), std::string::npos);
    EXPECT_NE(lines[2].find(std::string(GoodName(9))), std::string::npos);
    EXPECT_EQ(BuildContractStrings(state, 1).size(), 1u);
}

} // namespace
} // namespace velmora
