// The tavern's trader, supply contact and arms dealer in a one-player game on
// the generated data set: the player's home town has a surplus of grain, a
// supply contract of his and weapons in store; every deal the pages turn
// into a command is read back from the session's outgoing block and run
// through the game's own handlers.
#include "buildings/TavernParchment.h"

#include "2DLib/FrameClock.h"
#include "ui/FrontEnd.h"
#include "buildings/GoldenGrab.h"
#include "common/Cp1252.h"
#include "buildings/BuildingTexts.h"
#include "common/Goods.h"
#include "buildings/TavernKit.h"
#include "kit/SmallGame.h"
#include "rules/ConvoyMoves.h"
#include "rules/GameCommand.h"
#include "rules/TavernCommands.h"
#include "rules/TavernOffers.h"
#include "ships/Convoy.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace velmora {
namespace {

using Page = CTavernParchment::Page;
// Stock and cargo are indexed by these numbers. The goods below kFirstWeaponGood are the ordinary
// wares, and the dealer's weapons follow on from kSwords. Units differ by kind in these tests: a
// barrel of beer is 200 units, a weapon ten, a ship's load 2000.
constexpr int kGrain = 0;
constexpr int kBeer = 3;
constexpr int kSwords = kFirstWeaponGood;

// Shared ground for the trader, supply and arms tests. A test sets up the ships and the office,
// opens a page, clicks, lets Update() react and takes the queued commands with Sent(). Nothing in
// the game state changes through a deal until Execute() runs the command, or whole frames are run.
class TavernDealsTest : public test::TavernWindowFixture {
protected:
    void SetUp() override {
        test::TavernWindowFixture::SetUp();
        // Enough for the offers made here, so money matters just where a test lowers it to 10.
        me->cash = 1000000;
        // The trader sits in the tavern with grain the town has over.
        town->trader = 255;
        town->buildingFlags |= TownBuildings::kMarketOpen;
        town->stock[kGrain] = town->thresholds[kGrain][1] + 45000;
        g_GameOptions.details = 0;
        // A fixed seed makes whatever the pages draw from the interface's generator come out the
        // same in every run.
        InterfaceRand().Seed(7);
        // Sent() hands over the queued commands and empties the queue. Dropping its result here
        // keeps leftovers of the set-up out of the counts the tests make.
        Sent();
    }

    // A ship of the player in port with room for `loads` loads and nothing
    // aboard.
    uint16_t Ship(const char* name, int loads, uint8_t shipClass = 1) {
        // The ship's own outfit is cleared before the room is worked out. The first recount runs
        // with capacity 0, and its result is taken off the wanted space: 20 loads give 40000 less
        // that result. The second recount is called for its effect alone, so that the ship's
        // figures follow the new capacity.
        const uint16_t s = test::AddFleetShip(State(), static_cast<uint8_t>(player), home, name, kShipIdle, shipClass);
        CShip& ship = *State().ships.GetShip(s);
        std::fill(std::begin(ship.cargo), std::end(ship.cargo), 0);
        for (uint8_t& w : ship.weapons) w = 0xFF;
        ship.armedSailors = 0;
        ship.missionLoads = 0;
        ship.crew = 0;
        ship.capacity = 0;
        ship.capacity = loads * 2000 - ship.RecountCargo();
        ship.RecountCargo();
        return s;
    }
    // Opens the office when there is none, so tests also call it without using the result. It
    // undoes NoOffice() between the cases of one test.
    CKontor* Office() { return State().world.FindKontor(player, home, true); }
    void NoOffice() { State().world.CloseKontor(player, home); }
    // The ship sails: it is no longer at hand in the tavern's town.
    void SailAway(uint16_t ship) { State().ships.GetShip(ship)->state = kShipAtSea; }
    // Runs the command as the host would, through its check.
    bool Execute(CGameCommand cmd) {
        // The command is judged and run as one from the host's slot, so the sender has to be
        // written in before the check sees it.
        cmd.sender = kHostSlot;
        // A refused command leaves the game untouched and gives false. ASSERT_TRUE(Execute(...))
        // therefore also proves that the page sent something the game's own check accepts.
        if (!GameCommandTable().Accepts(State(), cmd)) return false;
        ExecuteCommand(State(), cmd);
        return true;
    }
    // The trader's offer as the page sends it: the town's, with the buyer,
    // the town and the destination written in.
    CGameCommand Deal(int destination) {
        // The offer is worked out afresh from the town as it stands, so the expected command must
        // be built while stock and player are still as the page sees them. The destination is a
        // ship's index, or the ship count when the goods go to the office.
        std::optional<CTraderOffer> offer = BuildTraderOffer(State(), *town, player);
        EXPECT_TRUE(offer.has_value());
        offer->buyer = static_cast<uint8_t>(player);
        offer->town = home;
        offer->destination = static_cast<uint16_t>(destination);
        return ToCommand(cmd::TraderDeal::Of(*offer));
    }
};

// ---- The trader -------------------------------------------------------------------

TEST_F(TavernDealsTest, TheTradersFirstClickSendsOrAsksByTheShipsAndTheOffice) {
    // With both `asks` and `sent` false the trader refuses: the reply page opens and no command
    // goes out.
    struct Case {
        const char* what;
        int ships;
        bool office;
        bool poor;
        bool asks;        // the destination step follows
        bool sent;        // straight to the one place there is
        // Part of the reply's text, or nullptr where the destination step follows and there is no
        // reply yet.
        const char* answer;
    };
    // Ships and office are counted together as places for the goods: none is refused, exactly one
    // is sent to at once, two or more bring the question. The last case has two places and still
    // gets no question, so lack of money is found before the places are weighed.
    const Case cases[] = {
        {"one ship alone", 1, false, false, false, true, "Las mercanc"},
        {"the office alone", 0, true, false, false, true, "a tu oficina comercial"},
        {"one ship and the office", 1, true, false, true, false, nullptr},
        {"two ships", 2, false, false, true, false, nullptr},
        {"nowhere to put it", 0, false, false, false, false, "No hay disponible ni una oficina comercial"},
        {"too little money", 1, true, true, false, false, "mejorar tu situaci"},
    };
    const std::optional<CTraderOffer> offer = BuildTraderOffer(State(), *town, player);
    ASSERT_TRUE(offer.has_value());
    ASSERT_GT(offer->price, 10u) << "the poor player cannot pay it";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        me->cash = 1000000;
        // The office outlasts a case, so each one sets it both ways instead of relying on the case
        // before.
        if (!c.office) NoOffice();
        else Office();
        std::vector<uint16_t> ships;
        for (int i = 0; i < c.ships; ++i) ships.push_back(Ship(i == 0 ? "Gaviota" : "Albatros", 20, 3));
        // The purse is emptied before the page opens, so the first click already meets the lack of
        // money.
        if (c.poor) me->cash = 10;
        OpenOn(Page::kTraderPage);
        ASSERT_TRUE(window().GetActionButton().IsVisible());
        // A lone ship is named by its index; otherwise the ship count stands for the office, a
        // number no ship has. The count is taken after this case's ships were added, since each of
        // them raises it. Cases that send nothing build the command too but do not compare it.
        const CGameCommand expected = Deal(c.ships == 1 && !c.office ? ships[0] : State().ships.ShipCount());
        Click(window().GetActionButton());
        window().Update();
        const std::vector<CGameCommand> sent = Sent();
        // Choosing the destination is a step within the trader's page, not a page of its own, so
        // both conditions are needed to tell it from the reply.
        EXPECT_EQ(window().IsChoosingDestination() && window().GetPage() == Page::kTraderPage, c.asks);
        if (c.sent) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_TRUE(SameCommand(sent[0], expected));
            EXPECT_FALSE(window().GetTraderOffer().has_value()) << "the offer goes with the deal";
        } else {
            EXPECT_TRUE(sent.empty());
        }
        if (c.answer) {
            EXPECT_EQ(window().GetPage(), Page::kTraderReply);
            EXPECT_TRUE(Shows(c.answer)) << Texts();
            EXPECT_FALSE(window().GetActionButton().IsVisible());
        } else {
            EXPECT_TRUE(Shows(std::string("¿Dónde deseas que se lleve la mercancía?"_cp))) << Texts();
            EXPECT_EQ(window().GetActionButton().GetText(), std::string("Cargar mercancías"_cp));
            EXPECT_TRUE(window().GetShipNext().IsVisible());
            EXPECT_TRUE(window().GetShipNext().IsEnabled());
        }
        window().Close();
        // The ships stay in the game's list but no longer lie in port, so the next case counts
        // just its own.
        for (uint16_t ship : ships) SailAway(ship);
    }
}

// Office and ships form a ring that both arrows walk, and the second click sends to the entry the
// ring stands on.
TEST_F(TavernDealsTest, TheArrowsPassTheOfficeAndTheSecondClickSendsToTheChoice) {
    Office();
    // Two ship classes, because the reply's article depends on the class.
    const uint16_t first = Ship("Gaviota", 20, 3), second = Ship("Albatros", 20, 0);
    OpenOn(Page::kTraderPage);
    // The window's own order is taken as the reference, so the walk does not depend on the order
    // in which the ships were made.
    std::vector<uint16_t> listed = window().GetShipList();
    ASSERT_EQ(listed.size(), 2u);
    Click(window().GetActionButton());
    window().Update();
    ASSERT_TRUE(window().IsChoosingDestination());
    ASSERT_TRUE(window().IsOfficeChosen()) << "the office comes first";
    ASSERT_TRUE(Shows("Oficina")) << Texts();
    // ">" walks: first ship, second ship, the office, the first again.
    std::vector<int> walked;
    for (int i = 0; i < 4; ++i) {
        Click(window().GetShipNext());
        window().Update();
        // -1 stands for the office in the list of stops, since it has no ship index.
        walked.push_back(window().IsOfficeChosen() ? -1 : window().GetChosenShip());
    }
    EXPECT_EQ(walked, (std::vector<int>{listed[0], listed[1], -1, listed[0]}));
    // "<" mirrors it.
    walked.clear();
    // The walk forward ended on the first ship, so three steps back pass the office and the second
    // ship and end on the first again. That ship is the one chosen below.
    for (int i = 0; i < 3; ++i) {
        Click(window().GetShipPrevious());
        window().Update();
        walked.push_back(window().IsOfficeChosen() ? -1 : window().GetChosenShip());
    }
    EXPECT_EQ(walked, (std::vector<int>{-1, listed[1], listed[0]}));
    const uint16_t chosen = static_cast<uint16_t>(window().GetChosenShip());
    const CGameCommand expected = Deal(chosen);
    // Drops whatever the earlier clicks may have queued, so the single command counted next
    // belongs to the second click.
    Sent();
    Click(window().GetActionButton());
    window().Update();
    const std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(SameCommand(sent[0], expected));
    EXPECT_EQ(window().GetPage(), Page::kTraderReply);
    // A galleon is "del", a schooner "de la"; a ship chosen with the
    // arrows is named as a ship.
    const std::string name = State().ships.GetShip(chosen)->name;
    const std::string article = State().ships.GetShip(chosen)->shipClass == 3 ? "del" : "de la";
    EXPECT_TRUE(Shows("| al " + article + " ")) << Texts();
    EXPECT_TRUE(Shows(name + " .\"")) << Texts();
    ASSERT_TRUE(Execute(sent[0]));
    // The hold was empty, so the cargo must equal the amount worked out from the command itself.
    EXPECT_EQ(State().ships.GetShip(chosen)->cargo[kGrain], TraderOfferAmount(CommandAs<cmd::TraderDeal>(sent[0]).Offer()));
    (void)first;
    (void)second;
}

// Money spent between the two clicks buys nothing, and the trader says so
// rather than that the goods were delivered.
TEST_F(TavernDealsTest, MoneyGoneBeforeTheSecondClickBuysNothing) {
    Office();
    // Together with the office this makes two places. With one alone the first click would send
    // the deal and there would be no second click to test.
    Ship("Gaviota", 20, 3);
    OpenOn(Page::kTraderPage);
    Click(window().GetActionButton());
    window().Update();
    ASSERT_TRUE(window().IsChoosingDestination());
    // The first click has passed with enough money, so the refusal can come only from a check made
    // anew at the second.
    me->cash = 10;
    Click(window().GetActionButton());
    window().Update();
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(window().GetPage(), Page::kTraderReply);
    EXPECT_TRUE(Shows(std::string("\"¡Primero deberías mejorar tu situación económica!\""_cp))) << Texts();
}

// A convoy counts as one place, represented by its lead, although two ships lie in port.
TEST_F(TavernDealsTest, AConvoyTakesTheGoodsThroughItsLeadWhenAllIsThePlayers) {
    // Without the office the convoy is the single place left, so the first click sends the deal
    // with no question.
    NoOffice();
    const uint16_t lead = Ship("Gaviota", 8, 3), member = Ship("Albatros", 8, 3);
    State().ships.GetShip(lead)->captain = State().ships.AllocCaptain(State().world, false);
    State().ships.GetShip(lead)->strength = 100;
    State().ships.GetShip(lead)->crew = 20; // hands enough to lead
    // FormConvoy answers 0xFFFF when no convoy comes about. The lead is given a captain, strength
    // and crew beforehand so that it can lead.
    ASSERT_NE(State().ships.FormConvoy(State().world, lead, true, 0, home), 0xFFFF);
    ASSERT_TRUE(JoinConvoy(State(), lead, member));
    // Back to no crew, the state for which Ship() worked out the capacity.
    State().ships.GetShip(lead)->crew = 0;
    OpenOn(Page::kTraderPage);
    ASSERT_EQ(window().GetShipList(), std::vector<uint16_t>{lead}) << "the lead stands for the convoy";
    Click(window().GetActionButton());
    window().Update();
    const std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(CommandAs<cmd::TraderDeal>(sent[0]).destination, lead);
    EXPECT_TRUE(Shows("al convoy " + std::string(State().ships.GetShip(lead)->name) + " .\"")) << Texts();
}

TEST_F(TavernDealsTest, TheTraderGoneEndsTheTalk) {
    Ship("Gaviota", 20);
    OpenOn(Page::kTraderPage);
    town->stock[kGrain] = 0;
    // With every ordinary good at zero there is no surplus left to offer. Weapons keep their
    // stock, as they are no part of the trader's wares here.
    for (int g = 0; g < kFirstWeaponGood; ++g) town->stock[size_t(g)] = 0;
    // No click is made: Update() alone has to notice that the offer is gone and leave the page.
    window().Update();
    EXPECT_EQ(window().GetPage(), CTavernParchment::kNoPage);
    EXPECT_TRUE(Sent().empty());
}

// ---- The supply contact ---------------------------------------------------------------

class TavernSupplyTest : public TavernDealsTest {
protected:
    // The player's supply contract in his home town: `remaining` of `total`
    // barrels of beer at `price`, a bonus contract when asked.
    uint16_t Contract(uint16_t remaining, uint16_t total, uint16_t price, bool bonus) {
        // `due` goes into the event queue as the time and into the terms as well, so that the page
        // can name the date.
        const uint32_t due = State().world.tick + 30 * kTicksPerDay;
        const uint16_t index = State().events.ScheduleIndex(due);
        CEvent& ev = *State().events.GetEvent(index);
        ev.type = EREIGNIS_LIEFERUNG;
        // This command is never sent; it only packs the terms into the byte layout of an event's
        // parameters. The price is split into low and high byte: 150 gives 150 and 0, while 300
        // would give 44 and 1.
        const CGameCommand terms(61, CGameCommand::Pack8(home, kBeer, 1, 2), static_cast<int32_t>(due),
                                 CGameCommand::Pack16(remaining, total),
                                 CGameCommand::Pack8(uint8_t(price), uint8_t(price >> 8), uint8_t(player), bonus ? 1 : 0));
        ev.params = terms.ArgBytes();
        // The new contract takes the town's first slot and 0xFFFF leaves the second empty, so
        // calling this again replaces the contract the page shows.
        town->supplyEvents = {index, 0xFFFF};
        return index;
    }
};

// The request is held to the smaller of what is at hand and what is still owed, here five of
// twelve barrels.
TEST_F(TavernSupplyTest, TheRequestRunsToWhatIsAtHandAndOwedAndTheDeliveryIsOneCommand) {
    const uint16_t event = Contract(12, 20, 150, false);
    const uint16_t ship = Ship("Gaviota", 20);
    State().ships.GetShip(ship)->cargo[kBeer] = 5 * 200;
    // 150 units are less than the 200 of a barrel. Even added to the ship's 1000 they make 1150,
    // which is still five whole barrels.
    Office()->stock[kBeer] = 150; // part of a barrel: no more than five
    OpenOn(Page::kSupplyPage);
    EXPECT_EQ(window().GetSupplyAvailable(), 5);
    EXPECT_FALSE(window().GetActionButton().IsEnabled()) << "nothing asked for yet";
    // Eight clicks go past the five barrels at hand, so the last three must change nothing.
    for (int i = 0; i < 8; ++i) {
        Click(window().GetSupplyMore());
        window().Update();
    }
    EXPECT_EQ(window().GetSupplyRequest().GetText(), "5") << "no more than is at hand";
    EXPECT_EQ(window().GetStorageField().GetText(), "0");
    Click(window().GetSupplyLess());
    window().Update();
    // The storage field shows what would remain: five at hand less four requested.
    EXPECT_EQ(window().GetStorageField().GetText(), "1");
    EXPECT_TRUE(window().GetActionButton().IsEnabled());
    Click(window().GetActionButton());
    window().Update();
    const std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // The command names the contract by its event index and carries the requested barrels last.
    EXPECT_TRUE(SameCommand(sent[0], CGameCommand(kDeliverSupplies, player, 0, event, 4)));
    EXPECT_EQ(window().GetPage(), Page::kSupplyReply);
    for (CDrawable* c : window().DealControls()) EXPECT_FALSE(c->IsVisible()) << c->GetClassName();
    // The game takes four barrels off the ship and pays for them.
    const int32_t cash = me->cash;
    ASSERT_TRUE(Execute(sent[0]));
    // Four barrels of 200 units leave 200 of the 1000, and the payment is 4 * 150 = 600. The
    // office's part barrel is not touched.
    EXPECT_EQ(State().ships.GetShip(ship)->cargo[kBeer], 200);
    EXPECT_EQ(Office()->stock[kBeer], 150);
    EXPECT_EQ(me->cash, cash + 4 * 150);
}

TEST_F(TavernSupplyTest, NothingAtHandKeepsTheRequestAtNothing) {
    NoOffice();
    Contract(12, 20, 150, false);
    Ship("Gaviota", 20);
    OpenOn(Page::kSupplyPage);
    for (int i = 0; i < 3; ++i) {
        Click(window().GetSupplyMore());
        window().Update();
    }
    EXPECT_EQ(window().GetSupplyRequest().GetText(), "0");
    EXPECT_FALSE(window().GetActionButton().IsEnabled());
    // The button is disabled, and a click on it must still queue nothing.
    Click(window().GetActionButton());
    window().Update();
    EXPECT_TRUE(Sent().empty());
}

// The reply depends on two things: whether the delivery settles the contract, and whether the
// contract carries a bonus.
TEST_F(TavernSupplyTest, TheFourAnswersShowTheirFigures) {
    struct Case {
        const char* what;
        uint16_t remaining;
        bool bonus;
        std::vector<std::string> shown;
    };
    // The contract falls due thirty days on.
    uint8_t day = 0, month = 1;
    uint16_t year = 0;
    TicksToDate(State().world.tick + 30 * kTicksPerDay, &day, &month, &year);
    const std::string d = std::to_string(day), y = std::to_string(year);
    const std::string shortDue = "el " + d + " de " + std::string(ShortMonthName(month)) + " de " + y + ".";
    const std::string fullMonth(FullMonthName(month));
    // Three barrels are delivered each time. Owing 3 settles the contract; owing 8 leaves 5 to be
    // named with the date. The bonus of 3000 is the whole contract, 20 barrels at 150, and the 450
    // is the three barrels' pay.
    const Case cases[] = {
        {"all in, with a bonus", 3, true, {std::string("Recibirás tu premio de 3000"_cp), "(150", shortDue}},
        {"all in, no bonus", 3, false, {"el precio fijo de 150", std::string("Adiós.\""_cp)}},
        {"a part, with a bonus", 8, true, {"Cuando entregues los 5", "de 150", d + ". " + fullMonth + " " + y + ".\""}},
        {"a part, no bonus", 8, false, {"\"Te ofrezco 450", "Por favor, recuerda 5", d + " de " + fullMonth + " de " + y + "\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The three barrels aboard the ship are then all that is at hand.
        NoOffice();
        Contract(c.remaining, 20, 150, c.bonus);
        const uint16_t ship = Ship("Gaviota", 20);
        State().ships.GetShip(ship)->cargo[kBeer] = 3 * 200;
        OpenOn(Page::kSupplyPage);
        for (int i = 0; i < 3; ++i) {
            Click(window().GetSupplyMore());
            window().Update();
        }
        Click(window().GetActionButton());
        window().Update();
        ASSERT_EQ(Sent().size(), 1u);
        ASSERT_EQ(window().GetPage(), Page::kSupplyReply);
        for (const std::string& text : c.shown) EXPECT_TRUE(Shows(text)) << text << " in " << Texts();
        window().Close();
        // The deliveries are read but not executed, so the beer is still aboard and the ship still
        // in port. Left there, it would count as at hand in the next case.
        State().ships.GetShip(ship)->cargo[kBeer] = 0;
    }
}

// ---- The arms dealer ---------------------------------------------------------------------

class TavernArmsTest : public TavernDealsTest {
protected:
    void SetUp() override {
        TavernDealsTest::SetUp();
        town->armsDealer = 255;
        // Gives the four weapons 400, 500, 600 and 700 units, which at ten units apiece are 40,
        // 50, 60 and 70 pieces. The differing amounts show up a mix-up between the rows.
        for (int k = 0; k < kDealerWeapons; ++k) town->stock[size_t(kSwords + k)] = 400 + 100 * k;
    }
};

TEST_F(TavernArmsTest, TheStepsTickOneAtATimeAndThePricesAreTheCaptions) {
    const uint16_t ship = Ship("Gaviota", 20);
    State().ships.GetShip(ship)->cargo[kSwords + 1] = 120; // twelve bows, no swords
    OpenOn(Page::kArmsPage);
    ASSERT_EQ(window().GetShipList(), std::vector<uint16_t>{ship});
    auto& steps = window().GetStepButtons();
    // Collects every ticked step rather than the first, so that two ticked at once, or none, fail
    // the comparison.
    auto ticked = [&] {
        std::vector<int> on;
        for (size_t i = 0; i < steps.size(); ++i)
            if (steps[i].IsChecked()) on.push_back(int(i));
        return on;
    };
    EXPECT_EQ(ticked(), std::vector<int>{0});
    // The repeated 1 clicks a step that is already ticked: it must stay ticked and not switch off.
    for (int step : {3, 1, 1}) {
        Click(steps[size_t(step)]);
        window().Update();
        EXPECT_EQ(ticked(), std::vector<int>{step}) << "after " << step;
        EXPECT_EQ(window().GetArmsStep(), step);
    }
    // The captions are the dealer's prices for five pieces; a weapon the
    // ship lacks sells for "0".
    const ArmsQuote q = QuoteArms(*town, 1, {0, 12, 0, 0});
    for (size_t k = 0; k < kDealerWeapons; ++k) {
        EXPECT_EQ(window().GetBuyButtons()[k].GetText(), std::to_string(q.purchase[k])) << k;
        EXPECT_EQ(window().GetSellButtons()[k].GetText(), k == 1 ? std::to_string(q.sale[k]) : "0") << k;
    }
    EXPECT_TRUE(Shows("12")) << Texts();
}

TEST_F(TavernArmsTest, ABuyOrSaleQueuesTheDealersPriceAndThePiecesOfTheStep) {
    const uint16_t ship = Ship("Gaviota", 20);
    State().ships.GetShip(ship)->cargo[kSwords + 1] = 120;
    OpenOn(Page::kArmsPage);
    // Town, buyer, weapon row and direction in one number: row 2 bought (1) here, row 1 sold (0)
    // below.
    const int32_t bytesBuy = CGameCommand::Pack8(home, uint8_t(player), 2, 1);
    const int32_t bytesSell = CGameCommand::Pack8(home, uint8_t(player), 1, 0);
    struct Case {
        int step;
        int32_t buyPieces, sellPieces;
    };
    // Bows held: twelve; crossbows in stock: sixty pieces.
    for (const Case& c : {Case{0, 1, 1}, Case{1, 5, 5}, Case{2, 50, 12}, Case{3, 60, 12}}) {
        SCOPED_TRACE(c.step);
        Click(window().GetStepButtons()[size_t(c.step)]);
        window().Update();
        Sent();
        const ArmsQuote q = QuoteArms(*town, c.step, {0, 12, 0, 0});
        // Both clicks come before one Update(), the purchase first. The commands are nevertheless
        // expected in row order, with the sale in front.
        Click(window().GetBuyButtons()[2]);
        Click(window().GetSellButtons()[1]);
        window().Update();
        const std::vector<CGameCommand> sent = Sent();
        ASSERT_EQ(sent.size(), 2u);
        // The rows in their order: the bows' sale, then the crossbows' buy.
        EXPECT_TRUE(SameCommand(sent[0], CGameCommand(kArmsDealerDeal, q.sale[1], c.sellPieces, bytesSell, ship)));
        EXPECT_TRUE(SameCommand(sent[1], CGameCommand(kArmsDealerDeal, q.purchase[2], c.buyPieces, bytesBuy, ship)));
        // Held down, the button fires again after its delay: one command a
        // firing.
        CKestrelButton& held = window().GetBuyButtons()[2];
        held.OnMouseEnter(0);
        // Pressed without a release, so the button counts as held through the frames below.
        held.HandleMouseEvent({}, kMouseLeftDown);
        int fired = 0;
        for (int frame = 0; frame < 40; ++frame) {
            // The clock is moved by hand, as the button's repeat delay runs on it: 40 frames of 50
            // make 2000 in all. The queue is emptied each frame, so `fired` adds up single
            // firings.
            g_FrameClock.gameClock += 50;
            window().Update();
            fired += int(Sent().size());
        }
        held.HandleMouseEvent({}, kMouseLeftUp);
        window().Update();
        EXPECT_GE(fired, 3) << "a held button keeps trading";
        EXPECT_LE(fired, 40);
        // Clears what the release may have queued, so the next step starts from an empty queue.
        Sent();
    }
    // The game takes the deals the page sends at its prices.
    Click(window().GetStepButtons()[0]);
    window().Update();
    Sent();
    Click(window().GetBuyButtons()[0]);
    window().Update();
    const std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_TRUE(Execute(sent[0]));
    // One sword bought at step 0 is ten units of cargo.
    EXPECT_EQ(State().ships.GetShip(ship)->cargo[kSwords], 10);
}

TEST_F(TavernArmsTest, TheOfficeTradesWithoutShipsAndNeitherHidesTheTable) {
    // 70 units are the seven swords the quote below is asked for.
    Office()->stock[kSwords] = 70;
    OpenOn(Page::kArmsPage);
    EXPECT_TRUE(window().IsOfficeChosen());
    EXPECT_TRUE(window().GetBuyButtons()[0].IsVisible());
    // With the office as the sole place to trade from there is nothing to step to.
    EXPECT_FALSE(window().GetShipNext().IsEnabled());
    EXPECT_EQ(window().GetSellButtons()[0].GetText(), std::to_string(QuoteArms(*town, 0, {7, 0, 0, 0}).sale[0]));
    Sent();
    Click(window().GetSellButtons()[0]);
    window().Update();
    const std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].a4, State().ships.ShipCount()) << "the ship count names the office";
    ASSERT_TRUE(Execute(sent[0]));
    // One sword sold takes ten of the 70 units.
    EXPECT_EQ(Office()->stock[kSwords], 60);

    // The office closes while the page is open and no ship is in port. The next Update() must swap
    // the whole table, headings included, for the refusal.
    NoOffice();
    window().Update();
    for (auto* row : {&window().GetBuyButtons(), &window().GetSellButtons(), &window().GetStepButtons()})
        for (CKestrelButton& b : *row) EXPECT_FALSE(b.IsVisible());
    EXPECT_TRUE(Shows("\"No tienes barcos adecuados en el puerto,")) << Texts();
    EXPECT_TRUE(Shows(std::string("no tienes ningún barco en el que cargar armas.\""_cp))) << Texts();
    EXPECT_FALSE(Shows("Tipo de arma")) << Texts();
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// The pages on the screen, as a player sees them.
class TavernDealsOnScreenTest : public TavernArmsTest {
protected:
    // Cuts a strip of the window's full width from the drawn frame. `top` counts from the window's
    // upper edge and is turned into a screen position here.
    test::GoldenPicture Grab(int top, int height) {
        test::GoldenPicture p;
        p.width = window().GetWidth();
        p.height = height;
        p.pixels = FramePixels(window().GetX(), window().GetY() + top, p.width, p.height);
        return p;
    }
};

TEST_F(TavernDealsOnScreenTest, TheTradersDestinationStepLooksAsKept) {
    Office();
    Ship("Gaviota", 20, 3);
    window().OpenOnPage(Page::kTraderPage);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    Click(window().GetActionButton());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_TRUE(window().IsChoosingDestination());
    // One step on from the office, so the picture shows a ship as the destination.
    Click(window().GetShipNext());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_FALSE(window().IsOfficeChosen());
    test::ExpectLikeGolden(Grab(CTavernParchment::kShipArrowsTop - 50, 80), "tavern_trader_destination.png");
}

TEST_F(TavernDealsOnScreenTest, TheArmsDealersTableLooksAsKept) {
    const uint16_t ship = Ship("Gaviota", 20, 3);
    State().ships.GetShip(ship)->cargo[kSwords + 1] = 120;
    window().OpenOnPage(Page::kArmsPage);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    // The strip starts 25 above the arrows, and the height is chosen so that it ends at 510 below
    // the window's top wherever the arrows sit.
    test::ExpectLikeGolden(Grab(CTavernParchment::kArmsArrowsTop - 25, 510 - CTavernParchment::kArmsArrowsTop + 25),
                           "tavern_arms_dealer.png");
}

// Runs whole frames instead of Execute(), so the click's command has to travel through the game's
// own loop to fill the hold.
TEST_F(TavernDealsOnScreenTest, ATraderDealFillsTheChosenShipInTheNextPass) {
    NoOffice();
    const uint16_t ship = Ship("Gaviota", 20, 3);
    window().OpenOnPage(Page::kTraderPage);
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    // Copied before the click, because the window gives up its offer once the deal is sent.
    const std::optional<CTraderOffer> offer = window().GetTraderOffer();
    ASSERT_TRUE(offer.has_value());
    const int32_t cash = me->cash;
    Click(window().GetActionButton());
    EXPECT_TRUE(RunFramesUntil([&] { return State().ships.GetShip(ship)->cargo[offer->good] != 0; }));
    EXPECT_EQ(State().ships.GetShip(ship)->cargo[offer->good], TraderOfferAmount(*offer));
    // The offer's price is for the whole lot, not for a unit, so it is taken off the cash once.
    EXPECT_EQ(me->cash, cash - int32_t(offer->price));
    EXPECT_EQ(window().GetPage(), Page::kTraderReply);
}

} // namespace
} // namespace velmora
