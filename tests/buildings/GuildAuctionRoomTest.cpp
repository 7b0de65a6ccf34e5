// The rules the guild's auction room follows: the results kept of one town
// and of the last four sales, the articles still there, the live bid a
// player may offer and the sealed bid's top, and the room's sentences.
#include "buildings/GuildAuctionRoom.h"

#include "common/Cp1252.h"
#include "kit/ConvoyKit.h"
#include "rules/Auctions.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <string>

namespace velmora {
namespace {

using F = AuctionField;

TEST(GuildAuctionResultsTest, TheResultsKeepTheLastFourSalesOfOneTown) {
    CAuctionResults r;
    EXPECT_TRUE(r.Empty());
    EXPECT_EQ(r.Town(), CAuctionResults::kNoTown);
    // Six sales go in for town 3, items 0 to 5 at 1000 to 1005. The list holds four, so each
    // further sale pushes out the oldest: items 0 and 1 are gone, item 2 stands first and item 5
    // last.
    for (uint16_t i = 0; i < 6; ++i) r.Add(1, i, 1000 + i, 3, false);
    ASSERT_EQ(r.Count(), CAuctionResults::kMaxLines);
    EXPECT_EQ(r.At(0).item, 2);
    EXPECT_EQ(r.Last().item, 5);
    EXPECT_EQ(r.Last().price, 1005);
    // A sale in another town starts the list afresh, with its kind.
    r.Add(2, 9, 700, 4, true);
    ASSERT_EQ(r.Count(), 1u);
    EXPECT_EQ(r.Town(), 4);
    EXPECT_TRUE(r.IsHouse());
    r.Clear();
    EXPECT_TRUE(r.Empty());
    EXPECT_EQ(r.Town(), CAuctionResults::kNoTown);
}

TEST(GuildAuctionResultsTest, ItemsCycleBothWaysAndNoItemsGiveTheFirst) {
    struct Case {
        int selected, count;
        bool forward;
        int next;
    };
    // Each row gives the chosen item, the count, the direction and the expected item. Stepping
    // back from 0 of 3 wraps to 2, and a count of 0 must give 0 rather than divide by it. A stale
    // choice of 7 among 3 goes to 0, where a bare (7 + 1) % 3 would give 2.
    const Case cases[] = {{0, 3, false, 2}, {2, 3, true, 0}, {1, 3, true, 2}, {0, 1, true, 0}, {0, 0, true, 0},
                          {5, 0, false, 0}, {7, 3, true, 0}};
    for (const Case& c : cases) EXPECT_EQ(CycleAuctionItem(c.selected, c.count, c.forward), c.next) << c.selected;
    // Phases 5 to 7 have a call; 4 and 8, just outside, give an empty text.
    const std::pair<uint8_t, std::string_view> calls[] = {
        {4, ""}, {5, "A la una"}, {6, "A la dos"}, {7, "A las tres, adjudicado"}, {8, ""}};
    for (const auto& [phase, call] : calls) EXPECT_EQ(AuctionCallText(phase), call) << int{phase};
}

// Each test gets a fresh game with one town, merchants 0 and 1 and one ship. Merchant 1 carries
// the name the sentences expect as buyer; merchant 0 is the one asked whether he may bid.
class GuildAuctionRoomTest : public ::testing::Test {
protected:
    void SetUp() override {
        state.world.Clear(DateToTicks(2, 4, 1302));
        state.world.AppendTown(0, 0, state.names);
        state.names.SetTownName(0, "Lübeck"_cp);
        for (int i = 0; i < 2; ++i) state.world.AddMerchant(0, 1, 3, 4);
        CMerchant& buyer = *state.world.GetMerchant(1);
        ASSERT_TRUE(state.names.AddCustomName(&buyer.firstNameIndex, &buyer.familyNameIndex, 0, true));
        state.names.SetCustomName(0, buyer.firstNameIndex, "Hinrich");
        state.names.SetCustomName(2, buyer.familyNameIndex, "Castorp");
        buyer.isMale = 1;
        state.ships.Clear(0, 3);
        ship = test::ShipAtSea(state, 0, 1000, 1000);
        CShip& s = *state.ships.GetShip(ship);
        s.shipClass = 2;
        // The sentences give this capacity as 150 ton., so 2000 units make one ton. The hull, 790
        // of 1000, is 79 percent, the last value still worded "aceptable".
        s.capacity = 300000;
        s.maxHull = 1000;
        s.hull = 790;
        std::snprintf(s.name, sizeof s.name, "Santa Ana");
    }
    // Schedules an auction and points town 0 at it; a second call moves the town on to the newer
    // event. The bidder is set after the zero fill because 0 is a real merchant's index and would
    // read as merchant 0 holding the bid.
    CEvent& Auction(uint16_t type, uint8_t stage, std::array<uint16_t, 3> articles) {
        const uint16_t index = state.events.ScheduleIndex(state.world.tick + 5);
        CEvent& ev = *state.events.GetEvent(index);
        ev.type = type;
        ev.params.fill(0);
        for (size_t a = 0; a < 3; ++a) ev.SetU16At(F::kArticle0 + 2 * a, articles[a]);
        ev.SetU8At(F::kStage, stage);
        ev.SetU8At(F::kBidder, F::kNoBidder);
        state.world.GetTown(0)->tailIndex = index;
        return ev;
    }

    CGameState state;
    uint16_t ship = 0;
};

TEST_F(GuildAuctionRoomTest, TheLiveBidNeedsTheCashIsNeverAgainstHimselfAndFitsTheRoomsPrice) {
    CEvent& ev = Auction(EREIGNIS_VERSTEIGERUNG, 4, {ship, F::kEmpty, F::kEmpty});
    ev.SetU16At(F::kPrice, 4000);
    ev.SetU16At(F::kStep, 200);
    CMerchant& me = *state.world.GetMerchant(0);
    EXPECT_EQ(LiveBidAmount(ev), 4200);
    me.cash = 4200;
    EXPECT_TRUE(CanBidLive(state, ev, 0)) << "cash exactly the bid";
    me.cash = 4199;
    EXPECT_FALSE(CanBidLive(state, ev, 0));
    me.cash = 100000;
    ev.SetU8At(F::kBidder, 0);
    EXPECT_FALSE(CanBidLive(state, ev, 0)) << "he holds the highest bid";
    ev.SetU8At(F::kBidder, 1);
    EXPECT_TRUE(CanBidLive(state, ev, 0));
    // The next bid would be 65400 + 200 = 65600, more than the 65535 a 16-bit price can hold. Cash
    // of 100000 covers it and merchant 1 holds the bid, so the refusal comes from the range alone.
    ev.SetU16At(F::kPrice, 65400);
    EXPECT_FALSE(CanBidLive(state, ev, 0)) << "beyond what the room's price holds";
    EXPECT_FALSE(CanBidLive(state, ev, 7));

    // An amount passes unchanged between two bounds: -50 is raised to 0, 3000 stays, and 900000 is
    // cut to the cap.
    EXPECT_EQ(SealedBidMaximum(-50), 0);
    EXPECT_EQ(SealedBidMaximum(3000), 3000);
    EXPECT_EQ(SealedBidMaximum(900000), F::kPriceCap);
}

TEST_F(GuildAuctionRoomTest, OnlyLeadingArticlesThatAreStillThereCount) {
    const uint16_t second = test::ShipAtSea(state, 0, 1000, 1000);
    CEvent& ev = Auction(EREIGNIS_VERSTEIGERUNG, 3, {ship, second, F::kEmpty});
    EXPECT_EQ(ValidAuctionItems(state, ev), 2);
    ev.SetU16At(F::kArticle0 + 4, 900); // no such ship
    EXPECT_EQ(ValidAuctionItems(state, ev), 2);
    ev.SetU16At(F::kArticle0, F::kEmpty);
    EXPECT_EQ(ValidAuctionItems(state, ev), 0) << "an empty first article ends the list";

    CTown& town = *state.world.GetTown(0);
    town.buildings.resize(2);
    town.buildings[0].kind = 24;
    town.buildings[1].kind = kKindFree;
    // The first article is building 0 with the top-cell mark set, which must come off before the
    // value serves as an index. Building 1 is a free record, so the count ends at 1.
    CEvent& houses = Auction(EREIGNIS_HAUS_VERSTEIGERUNG, 3, {uint16_t(0 | F::kTopCell), 1, F::kEmpty});
    EXPECT_EQ(ValidAuctionItems(state, houses), 1);
}

TEST_F(GuildAuctionRoomTest, TheRoomsSentencesNameTheShipThePriceAndTheBuyer) {
    CShip& s = *state.ships.GetShip(ship);
    EXPECT_EQ(AuctionShipDescription(s), "nao \"Santa Ana\", carga 150 ton.");
    // Levels count from 0 in the record and from 1 in the text, so 2 is shown as 3.
    s.level = 2;
    EXPECT_EQ(AuctionShipDescription(s), "nao \"Santa Ana\", carga 150 ton. , nivel de mejora 3,");
    EXPECT_EQ(AuctionShipCondition(s),
              std::string("En un estado aceptable. Puja mínima: "_cp) + std::to_string(GetShipAuctionPrice(s)));
    EXPECT_EQ(AuctionBidText(4200), "\\f1_La puja actual es de 4200\\C");
    EXPECT_EQ(AuctionBidderText(state, 1), "Ofrecida por Hinrich Castorp");
    // DateToTicks counts months from 0, so 4 is May.
    EXPECT_EQ(AuctionHeading(state, 0, DateToTicks(3, 4, 1302)), "Subasta en Lübeck el 3 de may. de 1302"_cp);

    const CAuctionResults::Line sold{1, ship, 5100};
    EXPECT_EQ(AuctionSoldText(state, sold, false),
              "\\f1_El barco ha sido adquirido por 5100\\C por el mercader Hinrich Castorp.");
    EXPECT_EQ(AuctionResultText(state, sold, 0, false),
              "\\f1_nao de 150 ton. \"Santa Ana\" ha sido adquirido por 5100\\C por el mercader Hinrich Castorp.");
    CTown& town = *state.world.GetTown(0);
    town.buildings.resize(1);
    town.buildings[0].kind = 30;
    const CAuctionResults::Line house{1, uint16_t(0 | F::kTopCell), 800};
    EXPECT_EQ(AuctionResultText(state, house, 0, true),
              "\\f1_un Almacén ha sido vendido por  800\\C al mercader Hinrich Castorp."_cp);
    EXPECT_EQ(AuctionSoldText(state, house, true),
              "\\f1_El edificio ha sido vendido por 800\\C al mercader Hinrich Castorp.");
    EXPECT_EQ(AuctionHouseOffer(state, 0, house.item), "Se ofrece un Almacén."_cp);
    // The missing buyer decides here, not the price: 4000 is filled in, yet both texts stay empty.
    const CAuctionResults::Line unsold{F::kNoBidder, ship, 4000};
    EXPECT_EQ(AuctionSoldText(state, unsold, false), "") << "no buyer, no sale to tell";
    EXPECT_EQ(AuctionResultText(state, unsold, 0, false), "");
}

} // namespace
} // namespace velmora
