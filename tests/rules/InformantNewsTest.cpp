// The tavern informant's offer to the merchant played here: map pieces on
// every third day, news of his region with its price, small talk when he
// knows nothing new, and every line word for word in the game's text, with
// the towns, goods and persons named from the generated name lists.

#include "kit/DataFolder.h"
#include "rules/GameCommand.h"
#include "rules/InformantNews.h"
#include "rules/TavernCommands.h"
#include "ships/PirateNest.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/TownInfoHistory.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// Day 474,561 since year 0: a day on which town 0 (and towns 3 and 6) may
// sell map pieces.
constexpr uint32_t kNewsStart = 1300 * kTicksPerYear + 61 * kTicksPerDay;
constexpr uint32_t kQuiet = CTownInfoHistory::kNothingKnown;
constexpr int32_t kNone = 0xFFFF;
// Informant 1 sits at home in region 0 and tells of region 1; his numbers
// are 11 and 11.
constexpr uint8_t kRegionOneInformant = 1;

// The informant's chances, as the test scripts them.
std::vector<int> g_draws;
size_t g_drawAt = 0;
int ScriptedDraw() { return g_drawAt < g_draws.size() ? g_draws[g_drawAt++] : 0; }

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// Six towns: 0, 1 and 2 in region 1, 3 and 4 in region 2, 5 in region 0.
// Merchant 0 is human, played here, of rank 2 in his home town 0; merchant
// 1 a computer merchant. Every town quiet, its market open with round
// thresholds and a stock that is neither short nor plentiful; the
// informant of region 1 sits in town 0.
class InformantNews : public ::testing::Test {
protected:
    void SetUp() override {
        state = std::make_unique<CGameState>();
        state->names.Load();
        CWorld& w = state->world;
        w.Clear(kNewsStart);
        const uint8_t regions[6] = {1, 1, 1, 2, 2, 0};
        for (uint8_t t = 0; t < 6; ++t) {
            w.AppendTown(t, 0, state->names);
            state->townTable.Edit(t).region = regions[t];
        }
        w.AddMerchant(0, 0, 3, 4);
        w.AddMerchant(1, 1, 3, 4);
        w.FinishSetup(0);
        w.setupPhase = 0;
        w.UpdateDate();
        state->seat.localMerchant = 0;
        state->ships.Clear(0, 3);
        Merchant(0).townRank[0] = 2;
        for (uint32_t t = 0; t < 6; ++t) {
            CTown& town = Town(t);
            town.situation = kQuiet;
            town.buildingFlags |= TownBuildings::kMarketOpen;
            for (auto& th : town.thresholds) th = {10000, 20000, 30000, 40000};
            town.stock.fill(15000);
            town.stock[20] = 0;
        }
        Town(0).informantTown = kRegionOneInformant;
        ASSERT_FALSE(Name(1).empty()) << "the generated name lists name the towns";
        g_draws.clear();
        g_drawAt = 0;
    }

    CTown& Town(uint32_t t) { return *state->world.GetTown(t); }
    CMerchant& Merchant(uint16_t m) { return *state->world.GetMerchant(m); }
    std::string Name(uint32_t t) const { return std::string(state->names.GetTownName(t)); }

    CInformantOffer Compose(uint32_t town = 0, std::vector<int> draws = {}) {
        g_draws = std::move(draws);
        g_drawAt = 0;
        CInformantOffer offer;
        EXPECT_TRUE(ComposeInformantNews(*state, town, offer, ScriptedDraw));
        return offer;
    }

    // The history's step at the next day start.
    void NextDay() {
        state->world.tick += kTicksPerDay;
        state->world.history.DailyStep(state->world);
    }

    // A pirate ship of the settlement in `slot` under a pirate captain of
    // the given names, at the end of its fleet.
    struct PirateRecord {
        uint16_t ship, captain;
    };
    PirateRecord PirateShip(int slot, uint8_t first, uint8_t family) {
        uint16_t ship = 0xFFFF;
        state->ships.AllocShip(state->world, state->townTable, &ship, 0, ShipKind::InPort);
        CShip& s = *state->ships.GetShip(ship);
        s.captain = state->ships.AllocCaptain(state->world, true);
        CCaptain& c = *state->ships.GetPerson(s.captain);
        c.firstName = first;
        c.familyName = family;
        c.kind = 40;
        state->ships.Nest(slot)->AppendToFleet(state->ships, ship);
        return {ship, s.captain};
    }

    test::InDataFolder inData;
    std::unique_ptr<CGameState> state;
};

TEST_F(InformantNews, EachTownTellsTheFirstChangeInItsSituation) {
    using namespace TownSituation;
    struct Case {
        uint32_t flags;
        std::string_view line; // %s: the town
    };
    const Case cases[] = {
        {kSiege, "La ciudad de %s está sitiada por un ejército."_cp},
        {kEpidemic, "Se ha propagado una epidemia en %s."_cp},
        {kFire, "Hay un gran incendio en %s."_cp},
        {kFamine, "La población muere de hambre en %s."_cp},
        {kShortage | (7u << kShortageGoodShift), "%s se ha quedado sin existencias de vino."_cp},
        {kShortage | (19u << kShortageGoodShift), "%s se ha quedado sin existencias de ladrillos."_cp},
        {kSiege | kFire, "La ciudad de %s está sitiada por un ejército."_cp},
        {kFire | kEpidemic | kFamine, "Se ha propagado una epidemia en %s."_cp},
        {kSiege | kBadHarvest, "La ciudad de %s está sitiada por un ejército."_cp},
        {kBadHarvest, "Este año se espera una mala cosecha en %s."_cp},
        {kGoodHarvest, "Las condiciones meteorológicas en %s auguran una estupenda cosecha."_cp},
        {kBadHarvest | kGoodHarvest, "Este año se espera una mala cosecha en %s."_cp},
    };
    for (const Case& c : cases) {
        SetUp();
        const uint32_t shortageField = c.flags & kShortage ? 0 : kNoShortage;
        Town(2).situation = (kQuiet & shortageField) | c.flags;
        const CInformantOffer offer = Compose();
        const std::string expected = FillGameText(c.line, {Name(2)});
        EXPECT_EQ(offer.text, Quoted(expected)) << expected;
        EXPECT_EQ(offer.command, CGameCommand(kBuyNews, 0, kNone, 310, kNone)) << expected;
        EXPECT_EQ(offer.extra1, 11);
        EXPECT_EQ(offer.extra2, 11);
    }
}

TEST_F(InformantNews, TheEndOfAShortageSaysNothingOfItsTown) {
    using namespace TownSituation;
    // Sixteen days ago town 1 lacked wine; the merchant knows no later day.
    Town(1).situation = kShortage | (7u << kShortageGoodShift);
    NextDay();
    Town(1).situation = kQuiet;
    for (int day = 0; day < 15; ++day) NextDay();
    ASSERT_EQ(state->world.history.GetKnownFlags(state->world, 1, 0) & kShortageMask, kShortage | (7u << 18));
    // The good bits read 31 now; the harvest news of the town is not told
    // either.
    Town(1).situation = kQuiet | kBadHarvest;
    Town(2).situation = kQuiet | kSiege;
    const CInformantOffer offer = Compose();
    EXPECT_EQ(offer.text, Quoted(FillGameText("La ciudad de %s está sitiada por un ejército."_cp, {Name(2)})));
    EXPECT_EQ(offer.command.a3, 310);

    // A shortage of a weapon is no news.
    Town(2).situation = kShortage | (21u << kShortageGoodShift);
    Town(1).situation = kQuiet;
    const CInformantOffer quiet = Compose();
    EXPECT_EQ(quiet.text.find("existencias"), std::string::npos) << quiet.text;
    EXPECT_LE(quiet.command.a3, 100) << "small talk";
}

TEST_F(InformantNews, TownsTheMerchantKnewOfWithinThreeDaysAreNotReported) {
    CWorld& w = state->world;
    w.FindKontor(0, 1, true);
    w.SetTownDistance(1, 2, 40); // three days
    w.SetTownDistance(1, 0, 48); // four days
    NextDay();
    NextDay();
    ASSERT_EQ(w.history.GetLocalDelay(0, 0), 4);
    ASSERT_EQ(w.history.GetLocalDelay(1, 0), 0);
    ASSERT_EQ(w.history.GetLocalDelay(2, 0), 3);
    for (uint32_t t = 0; t < 3; ++t) Town(t).situation = kQuiet | TownSituation::kSiege;
    const CInformantOffer offer = Compose();
    EXPECT_EQ(offer.text, Quoted(FillGameText("La ciudad de %s está sitiada por un ejército."_cp, {Name(0)})));
    EXPECT_EQ(offer.command.a3, 310);
}

TEST_F(InformantNews, WithoutAnInformantRegionZeroIsToldAndHisNumbersAreZero) {
    Town(1).situation = kQuiet | TownSituation::kSiege;
    Town(5).situation = kQuiet | TownSituation::kFire;
    const std::string regionOne = Quoted(FillGameText("La ciudad de %s está sitiada por un ejército."_cp, {Name(1)}));
    const std::string regionZero = Quoted(FillGameText("Hay un gran incendio en %s."_cp, {Name(5)}));
    struct Case {
        uint8_t informant;
        const std::string& text;
        uint16_t extra1, extra2;
    };
    const Case cases[] = {{kRegionOneInformant, regionOne, 11, 11}, {255, regionZero, 0, 0}, {20, regionZero, 0, 0},
                          {13, regionZero, 19, 23}};
    for (const Case& c : cases) {
        Town(0).informantTown = c.informant;
        const CInformantOffer offer = Compose();
        EXPECT_EQ(offer.text, c.text) << int(c.informant);
        EXPECT_EQ(offer.extra1, c.extra1) << int(c.informant);
        EXPECT_EQ(offer.extra2, c.extra2) << int(c.informant);
    }
}

TEST_F(InformantNews, ABundleCostsTheRankPriceAndTenALine) {
    Town(1).situation = kQuiet | TownSituation::kSiege;
    Town(2).situation = kQuiet | TownSituation::kEpidemic;
    Town(1).stock[9] = 1000; // furs: 1,000 x 4 / (10,000 >> 7) = 51
    const std::string text = Quoted(FillGameText("La ciudad de %s está sitiada por un ejército."_cp, {Name(1)}) +
                                    "\n" +
                                    FillGameText("Se ha propagado una epidemia en %s."_cp, {Name(2)}) + "\n" +
                                    FillGameText("En %s hay una gran escasez de pieles. La ciudad está dispuesta a "
                                                 "pagar un buen precio por estas mercancías."_cp,
                                                 {Name(1)}));
    for (uint8_t rank : {0, 2, 7}) {
        Merchant(0).townRank[0] = rank;
        const CInformantOffer offer = Compose();
        EXPECT_EQ(offer.text, text);
        EXPECT_EQ(offer.command, CGameCommand(kBuyNews, 0, kNone, 100 * (rank + 1) + 30, kNone)) << int(rank);
    }
}

TEST_F(InformantNews, TheScarcestAndTheMostPlentifulGoodOfTheRegion) {
    Town(1).stock[9] = 1000;  // furs, figure 51
    Town(2).stock[4] = 0;     // salt, figure -10,000: the scarcest
    Town(1).stock[8] = 45000; // cloth: 2 x 45,000 / 78 + 256 = 1,409
    Town(2).stock[14] = 60000; // wool: 1,794, the most plentiful
    Town(2).stock[0] = 1000000; // grain is not reported
    Town(4).stock[10] = 1000000; // town 4 lies in another region
    Town(0).stock[1] = 1000000;  // meat, in a town whose market is closed
    Town(0).buildingFlags &= ~TownBuildings::kMarketOpen;
    const CInformantOffer offer = Compose();
    EXPECT_EQ(offer.text,
              Quoted(FillGameText("En %s hay una gran escasez de sal. La ciudad está dispuesta a pagar un buen precio "
                                  "por estas mercancías."_cp,
                                  {Name(2)}) +
                     "\n" +
                     FillGameText("En este momento hay excedente de lana disponible en %s, por lo que su precio es "
                                  "bastante bueno."_cp,
                                  {Name(2)})));
    // No situation news: the informant leaves once paid.
    EXPECT_EQ(offer.command, CGameCommand(kBuyNews, 0, 0, 320, kNone));

    // Below the second threshold the figure is 2 s / (T1 >> 7); a tie keeps
    // the first town found, walking from the last.
    SetUp();
    Town(1).stock[3] = 40500;
    Town(2).stock[3] = 40500;
    Town(1).thresholds[3] = {10000, 20000, 50000, 60000};
    Town(2).thresholds[3] = {10000, 20000, 50000, 60000};
    const CInformantOffer tie = Compose();
    EXPECT_EQ(tie.text, Quoted(FillGameText("En este momento hay excedente de cerveza disponible en %s, por lo que su "
                                            "precio es bastante bueno."_cp,
                                            {Name(2)})));
}

TEST_F(InformantNews, TheStrongestPiratesShipsAreToldWhereTheyWereSeen) {
    CShipManager& ships = state->ships;
    ships.MakeNest(0).strength = 300;
    ships.MakeNest(2).strength = 500;
    PirateShip(0, 1, 1);
    const uint16_t captains[3] = {PirateShip(2, 3, 4).captain, PirateShip(2, 3, 4).captain,
                                  PirateShip(2, 3, 4).captain};
    const PirateRecord other = PirateShip(2, 5, 6);
    const std::string f(state->names.GetFirstName(3)), g(state->names.GetFamilyName(4));
    // Without a chart every ship's nearest town is town 0.
    const std::string lines[3] = {
        FillGameText("El pirata %$2$s %$3$s fue visto hoy en la vecina zona de %$1$s."_cp, {Name(0), f, g}),
        FillGameText("El pirata  %s %s está cometiendo sus fechorías en las aguas de %s."_cp, {f, g, Name(0)}),
        FillGameText("Se rumorea que el pirata %s %s se encuentra en la vecina zona de %s."_cp, {f, g, Name(0)}),
    };
    std::string expected;
    for (uint16_t c : captains) expected += (expected.empty() ? "" : "\n") + lines[c % 3];
    const CInformantOffer offer = Compose();
    EXPECT_EQ(offer.text, Quoted(expected));
    EXPECT_EQ(offer.command, CGameCommand(kBuyNews, 0, 0, 330, kNone));

    // The merchant hunting a pirate for the league hears of that one.
    Merchant(0).aldermanCandidate = 1;
    CEvent& hunt = *state->events.GetEvent(state->events.ScheduleIndex(state->world.tick + 100));
    hunt.type = EREIGNIS_ELDERMANNAUFGABE;
    hunt.params.fill(0);
    hunt.SetU8At(12, 2);  // a pirate captain to bring in
    hunt.SetU8At(13, 0);  // held by merchant 0
    hunt.SetU16At(16, other.ship);
    hunt.SetU8At(18, 5);
    hunt.SetU8At(20, 6);
    const std::string f5(state->names.GetFirstName(5)), g6(state->names.GetFamilyName(6));
    const CInformantOffer hunted = Compose();
    ASSERT_EQ(hunted.command.a3, 310) << hunted.text;
    EXPECT_NE(hunted.text.find(f5 + " " + g6), std::string::npos) << hunted.text;
    // A task already done tells of the settlement's captain again.
    hunt.SetU8At(22, 1);
    EXPECT_EQ(Compose().text, Quoted(expected));

    // A settlement without ships tells nothing.
    SetUp();
    state->ships.MakeNest(1).strength = 900;
    EXPECT_LE(Compose().command.a3, 100) << "small talk";
}

TEST_F(InformantNews, SmallTalkPicksItsTownByTheDrawAndItsTopicByTheTavernsSwords) {
    Town(1).mayor = 1;
    Town(2).mayor = 0xFD; // councillor seat 2
    Town(2).councilFirstName[2] = 7;
    Town(2).councilFamilyName[2] = 8;
    for (uint32_t t = 0; t < 6; ++t) {
        Town(t).population = 1000 + int32_t(t);
        Town(t).citizens[3] = 50 + int32_t(t);
        Town(t).demandToday[3] = 700 + int32_t(t);
        Town(t).localTax = static_cast<uint16_t>(5 + t);
    }
    const std::string merchantOne = std::string(Merchant(1).GetFirstName(state->names)) + " " +
                                    std::string(Merchant(1).GetFamilyName(state->names));
    const std::string councillor =
        std::string(state->names.GetFirstName(7)) + " " + std::string(state->names.GetFamilyName(8));
    struct Case {
        int draw;
        int swords;
        uint8_t informant;
        std::string text;
        int32_t price;
    };
    const Case cases[] = {
        // Region 1 is towns 0, 1, 2: draws 0..3 count 1..4 towns into it.
        {0, 0, kRegionOneInformant, "1000 ciudadanos viven actualmente en " + Name(0) + ". 50 de ellos son mendigos.",
         80},
        {1, 5, kRegionOneInformant, "Conozco personalmente al alcalde " + merchantOne + " de " + Name(1) + ".", 100},
        {6, 1, kRegionOneInformant, "Conozco personalmente al alcalde " + councillor + " de " + Name(2) + ".", 70},
        {2, 2, kRegionOneInformant,
         FillGameText("Aunque parezca increíble, se consumen 702 litros de cerveza al día en %s"_cp, {Name(2)}), 80},
        {3, 3, kRegionOneInformant,
         FillGameText("Creo que el impuesto local de 5 monedas de oro en %s es demasiado alto."_cp, {Name(0)}), 70},
        // Informant 9 tells of region 0, town 5 alone: three towns are not
        // found in two walks, and his number 9 names town 3.
        {2, 0, 9, "1003 ciudadanos viven actualmente en " + Name(3) + ". 53 de ellos son mendigos.", 100},
        {0, 0, 9, "1005 ciudadanos viven actualmente en " + Name(5) + ". 55 de ellos son mendigos.", 80},
    };
    for (const Case& c : cases) {
        Town(0).informantTown = c.informant;
        Town(0).stock[20] = c.swords;
        const CInformantOffer offer = Compose(0, {c.draw});
        EXPECT_EQ(offer.text, Quoted(c.text)) << c.draw;
        EXPECT_EQ(offer.command, CGameCommand(kBuyNews, 0, 0, c.price, kNone)) << c.text;
    }
}

TEST_F(InformantNews, MapPiecesOnEveryThirdDayAtTheRanksPrice) {
    CLetter map;
    map.type = BRIEFSINN_MISSIONSKARTENEU;
    map.SetU16At(10, 0x1FE); // only piece 1 missing
    state->letters.PostLetter(0, map);
    const uint16_t letter = state->letters.ListOf(0).front();
    const std::string mapText = Quoted(std::string("Aquí tengo un fragmento del mapa para ti."_cp));

    // Town 1 sells two days after the start.
    Town(1).informantTown = kRegionOneInformant;
    for (uint32_t day = 0; day < 3; ++day) {
        state->world.tick = kNewsStart + day * kTicksPerDay;
        const CInformantOffer offer = Compose(1, {10});
        if (day == 2) {
            EXPECT_EQ(offer.command, CGameCommand(kBuyMapFragment, 0, letter, 1000, 1 * 32 + 1));
            EXPECT_EQ(offer.text, mapText);
            // The seller of a map piece is named like the one of news.
            EXPECT_EQ(offer.extra1, 11);
            EXPECT_EQ(offer.extra2, 11);
        } else {
            EXPECT_EQ(offer.command.id, kBuyNews) << day;
        }
    }
    state->world.tick = kNewsStart + 2 * kTicksPerDay;
    for (const auto& [draw, price] : {std::pair{0, 900}, {11, 900}, {21, 1000}, {16, 950}})
        EXPECT_EQ(Compose(1, {draw}).command.a3, price) << draw;

    // With pieces 0..3 missing the first draw picks the piece.
    state->letters.GetLetter(letter)->SetU16At(10, 0x1F0);
    EXPECT_EQ(Compose(1, {255, 5}).command, CGameCommand(kBuyMapFragment, 0, letter, 950, 8 * 32 + 1));
    // A map that lacks nothing has no piece to sell.
    state->letters.GetLetter(letter)->SetU16At(10, 0x1FF);
    EXPECT_EQ(Compose(1, {0}).command.id, kBuyNews);
}

TEST_F(InformantNews, EveryMachineHoldsTheBuyerToWhatTheInformantWhereHeIsAsks) {
    auto holds = [&](int32_t buyer, int32_t a2, int32_t price, int32_t a4 = kNone) {
        const cmd::BuyNews news{buyer, a2, price, a4};
        const bool offered = IsInformantNewsOffer(*state, news);
        EXPECT_EQ(GameCommandTable().Accepts(*state, ToCommand(news)), offered) << "the window and the check agree";
        return offered;
    };
    // News of a siege, and the informant stays.
    Town(2).situation = kQuiet | TownSituation::kSiege;
    ASSERT_EQ(Compose().command, CGameCommand(kBuyNews, 0, kNone, 310, kNone));
    // Small talk, and he leaves: draws 0..3 name towns 0, 1, 2 and 0 again,
    // for 80, 90 and 100.
    struct Case {
        const char* what;
        int32_t buyer, a2, price, a4;
        bool siege, holds;
    };
    const Case cases[] = {
        {"the news", 0, kNone, 310, kNone, true, true},
        {"a line less", 0, kNone, 300, kNone, true, false},
        {"a line more", 0, kNone, 320, kNone, true, false},
        {"small talk's price", 0, kNone, 80, kNone, true, false},
        {"the informant sent away", 0, 0, 310, kNone, true, false},
        {"a region told", 0, kNone, 310, 3, true, false},
        {"a merchant where no informant sits", 1, kNone, 310, kNone, true, false},
        {"no merchant", 2, kNone, 310, kNone, true, false},
        {"talk of town 0", 0, 0, 80, kNone, false, true},
        {"talk of town 1", 0, 0, 90, kNone, false, true},
        {"talk of town 2", 0, 0, 100, kNone, false, true},
        {"talk no subject costs", 0, 0, 70, kNone, false, false},
        {"talk with the informant kept", 0, kNone, 80, kNone, false, false},
        {"another town's informant", 0, 1, 80, kNone, false, false},
        {"a town past the last", 0, 6, 80, kNone, false, false},
        {"a town below the first", 0, -1, 80, kNone, false, false},
    };
    for (const Case& c : cases) {
        Town(2).situation = kQuiet | (c.siege ? TownSituation::kSiege : 0);
        EXPECT_EQ(holds(c.buyer, c.a2, c.price, c.a4), c.holds) << c.what;
    }
    for (int draw = 0; draw < 4; ++draw) {
        const CGameCommand talk = Compose(0, {draw}).command;
        EXPECT_TRUE(holds(talk.a1, talk.a2, talk.a3, talk.a4)) << draw;
    }

    // Away from home he buys only where an office or a ship in port of his
    // stands; and there he pays for what that informant tells.
    Town(1).informantTown = 9;
    const CGameCommand away = Compose(1, {0}).command;
    ASSERT_EQ(away.a2, 1);
    EXPECT_FALSE(holds(away.a1, away.a2, away.a3, away.a4)) << "he is not in town 1";
    uint16_t ship = 0xFFFF;
    CShip& s = *state->ships.AllocShip(state->world, state->townTable, &ship, 1, ShipKind::InPort);
    s.owner = 0;
    s.town = 1;
    s.nextOfOwner = Merchant(0).firstShip;
    Merchant(0).firstShip = ship;
    for (const auto& [shipState, present] : {std::pair{kShipIdle, true}, {kShipInRepair, true}, {kShipAtSea, false}}) {
        s.state = shipState;
        EXPECT_EQ(holds(away.a1, away.a2, away.a3, away.a4), present) << "ship state " << shipState;
    }
    state->world.FindKontor(0, 1, true);
    EXPECT_TRUE(holds(away.a1, away.a2, away.a3, away.a4)) << "his office";
    EXPECT_FALSE(holds(away.a1, away.a2, away.a3 + 10, away.a4));
}

TEST_F(InformantNews, NoOfferWithoutAMerchantHereOrOutsideThePlayedTowns) {
    CInformantOffer offer;
    offer.text = "old";
    EXPECT_FALSE(ComposeInformantNews(*state, 6, offer, ScriptedDraw));
    EXPECT_EQ(offer.command.id, kCmdNone);
    EXPECT_TRUE(offer.text.empty());
    state->seat.localMerchant = 0xFFFF;
    EXPECT_FALSE(ComposeInformantNews(*state, 0, offer, ScriptedDraw));
    state->seat.localMerchant = 2;
    EXPECT_FALSE(ComposeInformantNews(*state, 0, offer, ScriptedDraw));
}

TEST(InformantText, PlaceholdersAreFilledInTurnOrByNumber) {
    const std::vector<std::string> args = {"uno", "dos", "tres"};
    EXPECT_EQ(FillGameText("%s y %s", args), "uno y dos");
    EXPECT_EQ(FillGameText("%$3$s, %$1$s, %$2$i", args), "tres, uno, dos");
    EXPECT_EQ(FillGameText("%i%%x %$4$s %$0$s %$2", args), "uno%%x  %$0$s %$2");
    EXPECT_EQ(FillGameText("100%", args), "100%");
}

} // namespace
