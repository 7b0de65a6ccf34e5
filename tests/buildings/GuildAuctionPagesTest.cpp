// The guild window's auction pages in a one-player game on the generated
// data set: the schedule with its "Aviso" registrations and the consignment
// of a ship, the live room and its bid, the sealed-bid room of a game at one
// computer, and the results the auction events hand the window. Commands
// are read back from the session's outgoing block.
#include "buildings/GuildParchment.h"

#include "2DLib/FrameClock.h"
#include "2DLib/ScreenList.h"
#include "common/Cp1252.h"
#include "buildings/GuildWindowKit.h"
#include "gamescreen/GameWindows.h"
#include "kit/Lockstep.h"
#include "kit/SmallGame.h"
#include "parchments/ParchmentKit.h"
#include "rules/Auctions.h"
#include "rules/GameCommand.h"
#include "rules/Tick.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <string>
#include <vector>

namespace velmora {
namespace {

using F = AuctionField;
using GuildPage = CGuildParchment::Page;

class GuildAuctionPagesTest : public test::GuildWindowFixture {
protected:
    // An auction of `type` in `town` at `stage`, of the articles.
    uint16_t Auction(uint16_t type, uint8_t town, uint8_t stage, std::array<uint16_t, 3> articles, uint32_t in = 5) {
        const uint16_t index = State().events.ScheduleIndex(State().world.tick + in);
        CEvent& ev = *State().events.GetEvent(index);
        ev.type = type;
        ev.params.fill(0);
        for (size_t a = 0; a < 3; ++a) ev.SetU16At(F::kArticle0 + 2 * a, articles[a]);
        ev.SetU8At(F::kStage, stage);
        ev.SetU8At(F::kTown, town);
        ev.SetU8At(F::kBidder, F::kNoBidder);
        return index;
    }
    // The room of the home town runs auction `index` at `stage`.
    CEvent& Room(uint16_t index, uint8_t stage, uint16_t price = 4000, uint16_t step = 200) {
        CEvent& ev = *State().events.GetEvent(index);
        ev.SetU8At(F::kStage, stage);
        ev.SetU16At(F::kPrice, price);
        ev.SetU16At(F::kStep, step);
        State().world.GetTown(home)->tailIndex = index;
        return ev;
    }
    uint16_t Ship(const char* name, uint8_t shipClass = 2) {
        return test::AddFleetShip(State(), static_cast<uint8_t>(player), home, name, kShipIdle, shipClass);
    }

};

TEST_F(GuildAuctionPagesTest, AvisoShowsInMemberTownsAndTogglesTheRegistration) {
    const uint16_t here = Auction(EREIGNIS_VERSTEIGERUNG, home, 2, {Ship("Alba"), F::kEmpty, F::kEmpty});
    const uint16_t away = Auction(EREIGNIS_VERSTEIGERUNG, other, 2, {Ship("Brisa"), F::kEmpty, F::kEmpty}, 9);
    OpenOn(GuildPage::kAuctionsPage);
    Frame();
    ASSERT_EQ(window().GetAuctions().size(), 2u);
    EXPECT_EQ(window().GetAuctions()[0].event, here);
    EXPECT_TRUE(window().GetListingButton(0).IsVisible());
    EXPECT_FALSE(window().GetListingButton(1).IsVisible()) << "not a member in that town";
    EXPECT_FALSE(window().GetListingButton(2).IsVisible());
    EXPECT_TRUE(Shows("\\f1_Se subastará un nao."_cp)) << AllTexts();

    Press(window().GetListingButton(0));
    std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], CGameCommand(kJoinAuction, player, here, 1, 0));
    // The game takes him in: the mark follows the bidder mask.
    ExecuteCommand(State(), sent[0]);
    Frame();
    EXPECT_TRUE(window().IsRegistered(0));
    Press(window().GetListingButton(0));
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], CGameCommand(kJoinAuction, player, here, 0, 0));
    ExecuteCommand(State(), sent[0]);
    Frame();
    EXPECT_FALSE(window().IsRegistered(0));
    (void)away;
}

TEST_F(GuildAuctionPagesTest, TheArrowsCycleTheShipsInPortAndSubastarBarcoConsignsOnce) {
    const uint16_t first = Ship("Alba");
    OpenOn(GuildPage::kAuctionsPage);
    Frame();
    EXPECT_FALSE(window().GetShipPlus().IsEnabled()) << "one ship: nothing to cycle";
    EXPECT_FALSE(window().GetShipMinus().IsEnabled());
    EXPECT_TRUE(window().GetConsignButton().IsVisible());
    const uint16_t second = Ship("Brisa"), third = Ship("Cierzo");
    Frame();
    const std::vector<uint16_t> ships = window().GetConsignableShips();
    ASSERT_EQ(ships.size(), 3u);
    EXPECT_TRUE(window().GetShipPlus().IsEnabled());
    // The ship chosen when the page opened stays chosen; it is the last of
    // his fleet's list now.
    ASSERT_EQ(window().GetSelectedShip(), first);
    ASSERT_EQ(ships[2], first);
    Press(window().GetShipPlus());
    EXPECT_EQ(window().GetSelectedShip(), ships[0]) << "from the last to the first";
    Press(window().GetShipMinus());
    EXPECT_EQ(window().GetSelectedShip(), ships[2]);
    Press(window().GetShipMinus());
    EXPECT_EQ(window().GetSelectedShip(), ships[1]);

    Press(window().GetConsignButton());
    std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], CGameCommand(kAuctionShip, ships[1], 0, 0, 0));
    EXPECT_TRUE(window().IsConsigned());
    EXPECT_FALSE(window().GetConsignButton().IsVisible());
    EXPECT_FALSE(window().GetShipPlus().IsVisible());
    // The game puts the ship up: the page tells its day and least bid.
    ExecuteCommand(State(), sent[0]);
    Frame();
    EXPECT_FALSE(window().GetConsignButton().IsVisible()) << "until the page is entered again";
    int32_t price = 0, start = 0;
    FindShipAuction(State(), ships[1], price, start);
    ASSERT_GE(start, 0);
    EXPECT_TRUE(Shows(std::string("La puja mínima es de "_cp) + std::to_string(price) + "\\C.")) << AllTexts();
    EXPECT_TRUE(Shows("\\f1_La subasta de la nao")) << AllTexts();
    window().SetPage(GuildPage::kAuctionsPage);
    Frame();
    EXPECT_TRUE(window().GetConsignButton().IsVisible());
    (void)second, (void)third;
}

TEST_F(GuildAuctionPagesTest, TheLiveBidAsksExactlyItsPriceAndStopsAfterHisOwnBid) {
    const uint16_t ship = Ship("Alba");
    const uint16_t index = Auction(EREIGNIS_VERSTEIGERUNG, home, 3, {ship, F::kEmpty, F::kEmpty});
    CEvent& ev = Room(index, 4);
    me->cash = 4200;
    OpenOn(GuildPage::kAuctionRoomPage);
    Frame();
    CKestrelButton& bid = window().GetBidButton();
    EXPECT_TRUE(bid.IsVisible());
    EXPECT_EQ(bid.GetText(), "Ofrecer 200 más"_cp);
    EXPECT_TRUE(bid.IsEnabled()) << "cash exactly price and step";
    Press(bid);
    const std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], CGameCommand(kBidAtAuction, player, index, 4200, 0));
    ExecuteCommand(State(), sent[0]);
    Frame();
    EXPECT_EQ(ev.U8At(F::kBidder), player);
    EXPECT_FALSE(bid.IsEnabled()) << "he holds the highest bid";
    EXPECT_TRUE(Shows("\\f1_La puja actual es de 4200\\C")) << AllTexts();

    // The calls by phase; no call while the bidding is open.
    const std::pair<uint8_t, const char*> calls[] = {{5, "A la una"}, {6, "A la dos"}, {7, "A las tres, adjudicado"}};
    for (const auto& [phase, call] : calls) {
        ev.SetU8At(F::kStage, phase);
        Frame();
        EXPECT_TRUE(Shows(call)) << int{phase} << ": " << AllTexts();
    }
    ev.SetU8At(F::kStage, 4);
    Frame();
    EXPECT_FALSE(Shows("A la ")) << AllTexts();
}

TEST_F(GuildAuctionPagesTest, AHouseAuctionHidesTheBidWithoutAnOfficeInTheTown) {
    CTown& town = *State().world.GetTown(home);
    const uint16_t item = town.AllocBuildingItem();
    ASSERT_LT(item, town.buildings.size());
    town.buildings[item].kind = 30;
    town.buildings[item].owner = 1;
    const uint16_t index = Auction(EREIGNIS_HAUS_VERSTEIGERUNG, home, 3, {item, F::kEmpty, F::kEmpty});
    Room(index, 4);
    CKontor* office = State().world.FindKontor(player, home, true);
    ASSERT_NE(office, nullptr);
    OpenOn(GuildPage::kAuctionRoomPage);
    Frame();
    EXPECT_TRUE(window().GetBidButton().IsVisible());
    EXPECT_TRUE(Shows("Se ofrece un Almac")) << AllTexts();
    EXPECT_FALSE(Shows("necesitas una oficina comercial")) << AllTexts();
    // The office is another's: no bid, and the page says why.
    const uint16_t owner = office->owner;
    office->owner = 250;
    Frame();
    EXPECT_FALSE(window().GetBidButton().IsVisible());
    EXPECT_TRUE(Shows("necesitas una oficina comercial")) << AllTexts();
    office->owner = owner;
}

// A house put up for auction shows in the room as the town view draws it.
TEST_F(GuildAuctionPagesTest, AHouseAuctionShowsTheHouseAsTheTownDrawsIt) {
    CTown& town = *State().world.GetTown(home);
    CLightningView& view = *FindWindow<CLightningView>();
    // A building stands where the view looks, as a finished one is placed
    // (the small game's towns have few); the town's records name its cell
    // the other way round.
    constexpr int kWarehouse = 30, kBathHouseObject = 9;
    const IsoTile centre = view.GetCentreTile();
    const int32_t gridCol = centre.col - view.GetGridOriginX(), gridRow = centre.row - view.GetGridOriginY();
    ASSERT_TRUE(view.PlaceObject(gridCol, gridRow, kBathHouseObject, 0, 255));
    const uint16_t item = town.AllocBuildingItem();
    ASSERT_LT(item, town.buildings.size());
    CTownBuilding& house = town.buildings[item];
    house.kind = kWarehouse;
    house.owner = 1;
    house.workLeft = 0;
    house.row = static_cast<uint8_t>(gridCol);
    house.col = static_cast<uint8_t>(gridRow);
    const uint16_t index = Auction(EREIGNIS_HAUS_VERSTEIGERUNG, home, 3, {item, F::kEmpty, F::kEmpty});
    Room(index, 4);
    OpenOn(GuildPage::kAuctionRoomPage);
    Frame();
    const int x = window().GetX(), w = window().GetWidth();
    const std::vector<uint32_t> withHouse = FramePixels(x, window().GetY() + 200, w, 140);
    // The same room for a cell where nothing stands.
    house.row = house.col = 0;
    Frame();
    EXPECT_NE(FramePixels(x, window().GetY() + 200, w, 140), withHouse) << "the house's picture is drawn";
}

TEST_F(GuildAuctionPagesTest, WhenTheAuctionEndsTheRoomTurnsToItsResults) {
    const uint16_t ship = Ship("Alba");
    const uint16_t index = Auction(EREIGNIS_VERSTEIGERUNG, home, 3, {ship, F::kEmpty, F::kEmpty});
    Room(index, 4);
    // An auction ending elsewhere leaves another page as it is.
    OpenOn(GuildPage::kAuctionsPage);
    GameView().OnAuctionItemSold();
    EXPECT_EQ(window().GetPage(), GuildPage::kAuctionsPage);
    window().SetPage(GuildPage::kAuctionRoomPage);
    Frame();
    // The knock-down as the auction event tells it, then the room is free.
    GameView().AddAuctionLine(static_cast<uint8_t>(player), ship, 5100, home, 0);
    GameView().AddAuctionLine(static_cast<uint8_t>(player), ship, 900, other, 0);
    GameView().AddAuctionLine(static_cast<uint8_t>(player), ship, 5100, home, 0);
    State().world.GetTown(home)->tailIndex = 0xFFFF;
    Frame();
    EXPECT_EQ(window().GetPage(), GuildPage::kResultsPage);
    EXPECT_TRUE(window().IsAuctionOver());
    EXPECT_FALSE(window().GetBidButton().IsVisible());
    Frame();
    ASSERT_EQ(window().GetResults().Count(), 1u) << "only the lines of one town";
    EXPECT_TRUE(Shows("\\f1_nao de 10 ton. \"Alba\" ha sido adquirido por 5100\\C por el")) << AllTexts();
    GameView().AuctionStateReset();
    EXPECT_TRUE(window().GetResults().Empty());
    Frame();
    EXPECT_FALSE(Shows("ha sido adquirido")) << AllTexts();
}

TEST_F(GuildAuctionPagesTest, SealedBidsStartAtTheFiledBidAndMoveInFiveHundreds) {
    State().settings.gameType = CGameSettings::kHotseat;
    const uint16_t a = Ship("Alba"), b = Ship("Brisa"), c = Ship("Cierzo");
    const uint16_t index = Auction(EREIGNIS_VERSTEIGERUNG, home, 3, {a, b, c});
    CEvent& ev = Room(index, 3);
    OpenOn(GuildPage::kAuctionRoomPage);
    Frame();
    EXPECT_EQ(window().GetItemCount(), 3);
    EXPECT_TRUE(window().GetItemPrevious().IsVisible());
    Press(window().GetItemPrevious());
    EXPECT_EQ(window().GetSelectedItem(), 2) << "from the first to the third";
    Press(window().GetItemNext());
    EXPECT_EQ(window().GetSelectedItem(), 0);

    // His bid of 3000 for the first ship is filed: the box starts there.
    ExecuteCommand(State(), CGameCommand(kPlaceHotseatBid, 3000, index, a, player));
    Frame();
    EXPECT_EQ(window().GetFiledBid(), 3000);
    CNumericEditBox& box = window().GetBidBox();
    EXPECT_EQ(box.m_value, 3000);
    EXPECT_FALSE(window().GetBidButton().IsEnabled()) << "not above the filed bid";
    Press(window().GetAmountPlus());
    EXPECT_EQ(box.m_value, 3500);
    EXPECT_TRUE(window().GetBidButton().IsEnabled());
    Press(window().GetBidButton());
    uint32_t limit = 0;
    EXPECT_NE(FindHotseatBid(State(), home, static_cast<uint8_t>(player), a, limit), 0xFFFF);
    EXPECT_EQ(limit, 3500u) << "filed at once at one computer";
    Frame();
    EXPECT_FALSE(window().GetBidButton().IsEnabled());
    EXPECT_TRUE(Shows("La puja actual es 3500\\C")) << AllTexts();

    // One article left: no item buttons; none: no bid either.
    ev.SetU16At(F::kArticle0 + 2, F::kEmpty);
    Frame();
    EXPECT_EQ(window().GetItemCount(), 1);
    EXPECT_FALSE(window().GetItemNext().IsVisible());
    ev.SetU16At(F::kArticle0, F::kEmpty);
    Frame();
    EXPECT_EQ(window().GetItemCount(), 0);
    EXPECT_FALSE(window().GetItemNext().IsVisible());
    EXPECT_FALSE(window().GetBidButton().IsVisible());
}

TEST_F(GuildAuctionPagesTest, AuctionsRunAlikeWhetherOrNotTheRoomIsWatched) {
    // Ships of the computer merchants go up in three auctions of the home
    // town, a day or two apart, alike on both machines.
    CGameState& state = State();
    // The second machine: the same small game, made in a session of its own.
    auto machine = std::make_unique<CGameSession>();
    test::MakeSmallGame(*machine);
    CGameState* unwatched = &machine->MutableState();
    for (uint32_t m = 0; m < unwatched->world.GetMerchantCount(); ++m)
        unwatched->world.GetMerchant(static_cast<uint16_t>(m))->guildMask = state.world.GetMerchant(static_cast<uint16_t>(m))->guildMask;
    unwatched->world.GetMerchant(player)->cash = me->cash;
    for (uint8_t t : {home, other}) unwatched->world.GetTown(t)->situation = state.world.GetTown(t)->situation;
    std::vector<uint16_t> sellers;
    for (uint16_t m = 0; m < state.world.GetMerchantCount() && sellers.size() < 3; ++m)
        if (m != player && state.world.GetMerchant(m)->IsComputer()) sellers.push_back(m);
    ASSERT_FALSE(sellers.empty());
    for (CGameState* s : {&state, unwatched}) {
        for (size_t i = 0; i < 3; ++i) {
            const uint8_t seller = static_cast<uint8_t>(sellers[i % sellers.size()]);
            const uint16_t ship = test::AddFleetShip(*s, seller, home, "Subasta", kShipIdle, static_cast<uint8_t>(i));
            const uint16_t index = s->events.ScheduleIndex(s->world.tick + static_cast<uint32_t>(1 + 2 * i) * kTicksPerDay);
            CEvent& ev = *s->events.GetEvent(index);
            ev.type = EREIGNIS_VERSTEIGERUNG;
            ev.params.fill(0);
            ev.SetU16At(F::kArticle0, ship);
            ev.SetU16At(F::kArticle0 + 2, F::kEmpty);
            ev.SetU16At(F::kArticle0 + 4, F::kEmpty);
            ev.SetU8At(F::kStage, 2);
            ev.SetU8At(F::kTown, home);
            ev.SetU8At(F::kBidder, F::kNoBidder);
        }
    }
    ASSERT_EQ(test::SharedGameHash(state), test::SharedGameHash(*unwatched));

    // One machine watches the room through the game screen's view, the
    // other does not; both run the same days.
    OpenOn(GuildPage::kAuctionRoomPage);
    int roomFrames = 0, resultFrames = 0;
    for (uint32_t t = 0; t < 8 * kTicksPerDay; ++t) {
        AdvanceTick(state);
        AdvanceTick(*unwatched);
        if (t % 4 != 0) continue;
        if (state.world.GetTown(home)->tailIndex != 0xFFFF && window().GetPage() != GuildPage::kAuctionRoomPage)
            window().SetPage(GuildPage::kAuctionRoomPage);
        Frame();
        roomFrames += window().GetPage() == GuildPage::kAuctionRoomPage;
        resultFrames += window().GetPage() == GuildPage::kResultsPage;
    }
    EXPECT_GT(roomFrames, 0);
    EXPECT_GT(resultFrames, 0) << "an auction ended while watched";
    EXPECT_EQ(test::SharedGameHash(state), test::SharedGameHash(*unwatched));
    test::EndSmallGame(*machine);
}

TEST_F(GuildAuctionPagesTest, TheScheduleAndTheLiveRoomLookAsKept) {
    const uint16_t alba = Ship("Alba", 3), brisa = Ship("Brisa", 1);
    Auction(EREIGNIS_VERSTEIGERUNG, home, 2, {alba, brisa, F::kEmpty});
    Auction(EREIGNIS_VERSTEIGERUNG, other, 2, {Ship("Cierzo", 0), F::kEmpty, F::kEmpty}, 3 * kTicksPerDay);
    OpenOn(GuildPage::kAuctionsPage);
    window().Update();
    ExpectWindowLikeGolden("guild_schedule.png");

    // The room while the first ship is called the first time, a rival
    // holding the bid.
    const uint16_t index = window().GetAuctions()[0].event;
    CEvent& ev = Room(index, 5, 5200, 200);
    ev.SetU8At(F::kBidder, static_cast<uint8_t>(player == 1 ? 2 : 1));
    window().SetPage(GuildPage::kAuctionRoomPage);
    window().Update();
    ExpectWindowLikeGolden("guild_auction_room.png");
}

} // namespace
} // namespace velmora
