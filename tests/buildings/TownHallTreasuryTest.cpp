// The town hall's beer house, treasury and governor's office in a
// one-player game on the generated data set. The treasury's gold moves only
// by the mayor's command, the governor's office hands out the league's
// tasks and the governor's recommendations; every command the window
// queues is read back from the session's outgoing block and put to the
// game's own check, as a peer would receive it. Two pages are compared with
// stored screen grabs.
#include "buildings/GoldenGrab.h"
#include "buildings/TownHallKit.h"

#include "2DLib/rdx2d/Rdx2d.h"
#include "kit/CommandRun.h"
#include "kit/GraphicsLibrary.h"
#include "rules/AldermanTaskCommands.h"
#include "rules/AldermanTasks.h"
#include "rules/CouncilSessions.h"
#include "rules/Elections.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora {
namespace {

using Hall = CTownHallParchment;

// Works on one town, `home`, through a cached pointer. OpenOn and Click replace those of the base
// so that the queue is empty after opening and the texts are fresh after a click. The usual course
// is to set up state, open a page, call Frame, click, and let OneCommandTheGameTakes run the
// queued command. Gold, tasks and reports change only in that last step, so checks on them must
// come after it.
class TownHallTreasuryTest : public test::TownHallFixture {
protected:
    void SetUp() override {
        test::TownHallFixture::SetUp();
        CGameState& state = State();
        town = state.world.GetTown(home);
        // The window's town without a mayor, nobody governing, no task and
        // no report waiting: each test sets what it needs.
        town->mayor = 255;
        state.world.aldermanMerchant = 255;
        state.events.RemoveAllOfType(EREIGNIS_ELDERMANNAUFGABE);
        state.events.RemoveAllOfType(EREIGNIS_HANSETAGGRUND);
    }

    void OpenOn(int page) {
        test::TownHallFixture::OpenOn(page);
        // The requests are read and dropped, never run. So no league task comes into being beside
        // those a test schedules itself, and the office lists can be compared exactly.
        Sent(); // the league's tasks the host's window asks for
    }
    // A frame of the window: its update, then its draw.
    void Frame() {
        // State changed by a test reaches buttons, lists and limits with a frame, so Frame has to
        // come between such a change and the checks on it.
        window().Update();
        DrawWindow();
    }
    // A click, then a frame.
    void Click(CKestrelButton& b) {
        test::TownHallFixture::Click(b);
        // Adds only a draw to the base's click. A test that needs the window's update as well
        // calls Frame.
        DrawWindow();
    }
    // The one command the window queued, accepted by the game from the
    // player's slot.
    CGameCommand OneCommandTheGameTakes() {
        const std::vector<CGameCommand> sent = Sent();
        EXPECT_EQ(sent.size(), 1u);
        // The EXPECT above records a failure but goes on, so an empty list has to be caught before
        // its first entry is used.
        if (sent.empty()) return {};
        // This changes the game: the treasury, the cash, a task's holder or a report is different
        // afterwards. Expected values that depend on the earlier state must be worked out before
        // the call.
        EXPECT_TRUE(test::RunCommandFrom(State(), sent[0], kClientSlot));
        return sent[0];
    }
    CEvent& Event(uint16_t i) { return *State().events.GetEvent(i); }
    // An open task of the league of `kind`, due in a season.
    uint16_t Task(uint8_t kind, uint32_t dueInDays = 90) {
        // `dueInDays` sets only when the event comes up in the queue. The deadline in its
        // parameters is separate and always 120 days from now.
        const uint16_t i = State().events.ScheduleIndex(State().world.tick + dueInDays * kTicksPerDay);
        CEvent* e = &Event(i);
        e->type = EREIGNIS_ELDERMANNAUFGABE;
        e->params = {};
        e->SetU32At(task::kDeadline, State().world.tick + 120 * kTicksPerDay);
        e->SetU8At(task::kKind, kind);
        // Nobody holds it, so the office offers it. A test that wants a task already taken
        // overwrites this byte with the player.
        e->SetU8At(task::kHolder, task::kNobody);
        return i;
    }
    // A report to the governor about `accused` (a town, or not one for the
    // pirates) of `kind`, recommending `motion`.
    uint16_t Report(uint8_t accused, uint8_t kind, uint8_t motion, uint32_t dueInDays = 5) {
        // Like Task, schedules an event and fills in its parameters byte by byte. What is not set
        // stays 0 from the reset of `params`.
        const uint16_t i = State().events.ScheduleIndex(State().world.tick + dueInDays * kTicksPerDay);
        CEvent* e = &Event(i);
        e->type = EREIGNIS_HANSETAGGRUND;
        e->params = {};
        // A report of tick 0 would count as dealt with.
        e->SetU32At(grievance::kStart, std::max<uint32_t>(State().world.tick, 1));
        e->SetU8At(grievance::kAccused, accused);
        e->SetU8At(grievance::kKind, kind);
        e->SetU8At(grievance::kMotion, motion);
        e->SetU8At(grievance::kAccuserTown, home);
        // The low bits give name 3, the high bit goes with the feminine article the recommendation
        // is expected to begin with.
        e->SetU8At(grievance::kAccuserFirstName, 0x80 | 3);
        e->SetU8At(grievance::kAccuserFamilyName, 4);
        e->SetU8At(grievance::kAccuserStanding, 2);
        e->SetU8At(grievance::kAccuserRank, 6);
        return i;
    }
    uint8_t OtherTown() const { return static_cast<uint8_t>((home + 1) % TheSession().State().world.GetTownCount()); }
    // The sums matter to the tests: 35000 in cash caps what he can give and 52000 what he can
    // take. Calling this replaces a treasury set earlier.
    void MakeMayor() {
        town->mayor = static_cast<uint8_t>(player);
        me->cash = 35000;
        town->treasury = 52000;
    }
    void MakeGovernor() {
        State().world.aldermanMerchant = static_cast<uint8_t>(player);
        State().world.aldermanTown = home;
    }

    // Set in SetUp and pointing into the session's world, so changes made by a command are seen
    // through it at once.
    CTown* town = nullptr;
};

// ---- The beer house ------------------------------------------------------------------

TEST_F(TownHallTreasuryTest, TheDishOfTheDayTurnsWithTheDayAndTheTown) {
    struct Case {
        int town;
        uint32_t day;
        int dish;
    };
    // All eight rows fit ((town + 1) * day + town * 3 / 2) modulo 31 in whole numbers. Town 3 on
    // day 5 gives 20 + 4 = 24; town 39 on day 61 gives 2440 + 58 = 2498, which leaves 18.
    const Case cases[] = {
        {0, 0, 0}, {0, 30, 30}, {0, 31, 0}, {0, 40, 9}, // town 0: the day modulo 31
        {3, 5, 24}, {10, 100, 30}, {39, 31, 27}, {39, 61, 18},
    };
    for (const Case& c : cases) EXPECT_EQ(Hall::DishOfTheDay(c.town, c.day), c.dish) << c.town << " day " << c.day;
    for (int t = 0; t < 40; ++t)
        for (uint32_t d = 0; d < 62; ++d) {
            const int dish = Hall::DishOfTheDay(t, d);
            ASSERT_TRUE(dish >= 0 && dish < 31);
            // By the formula that fits the table, a town moves on by town + 1 dishes a day. For
            // town 30 that is 31, a full round, so its dish never changes and it is left out. The
            // step from day 30 to day 31 is not checked either.
            if (d % 31 != 30 && (t + 1) % 31 != 0) {
                EXPECT_NE(dish, Hall::DishOfTheDay(t, d + 1)) << "town " << t << " keeps its dish after day " << d;
            }
        }

    OpenOn(Hall::kBeerHousePage);
    Frame();
    // The page counts whole days from the world's tick, the same day number the table above uses.
    const int dish = Hall::DishOfTheDay(home, State().world.tick / kTicksPerDay);
    EXPECT_TRUE(Shows("Recomendado especialmente hoy en la Casa de la Cerveza"));
    EXPECT_TRUE(Shows(Hall::DishTitle(dish))) << AllTexts();
    EXPECT_TRUE(Shows(Hall::DishDescription(dish)));
    EXPECT_EQ(Hall::DishTitle(0), "\\c\\f3_Sopa de pescado de río"_cp);
    EXPECT_EQ(Hall::DishTitle(30), "\\c\\f3_Tallarines fritos");
    // Dishes run from 0 to 30; the first number past the end gives an empty title.
    EXPECT_TRUE(Hall::DishTitle(31).empty());
}

// ---- The treasury ------------------------------------------------------------------------

TEST_F(TownHallTreasuryTest, TheAccountsOfEitherMonthAddUpWithTheirSigns) {
    // trade tax, poll tax, special tax, donations, league fines, pay, walls,
    // patrol ships, sieges, withdrawals, other
    town->ledger = {1200, 300, 0, 5000, 777, 900, 0, 250, 0, 7000, 40};
    town->ledgerLast = {800, 100, 2500, 0, 0, 600, 3000, 0, 100, 0, 0};
    town->treasury = 43210;
    OpenOn(Hall::kTreasuryPage);
    Frame();
    using Lines = std::array<int64_t, Hall::kAccountLines>;
    // Eleven entries become eight lines. Trade and poll tax are joined, 1200 + 300 = 1500, and
    // donations are set against withdrawals, 5000 - 7000 = -2000. Pay, walls, patrol ships, sieges
    // and other costs turn negative. The 777 of league fines shows in no line and is not in the
    // total of -1690.
    EXPECT_EQ(window().GetShownAccounts(), (Lines{1500, 0, -2000, -900, 0, -250, 0, -40}));
    EXPECT_TRUE(Shows("\\r\\f1_+1500\\C")) << AllTexts();
    EXPECT_TRUE(Shows("\\r\\f1_0\\C")) << "no sign before nothing";
    EXPECT_TRUE(Shows("\\r\\f1_-2000\\C"));
    EXPECT_TRUE(Shows("\\r\\f0_-1690\\C")) << "the total of the lines";
    EXPECT_TRUE(Shows("\\f0_Disponible"));
    // The treasury is shown as it stands and is not worked out from the lines above it.
    EXPECT_TRUE(Shows("\\r\\f0_43210\\C")) << "the treasury without a sign";
    EXPECT_TRUE(Shows("Balance desde el 1 de"));
    EXPECT_EQ(window().GetMonthButton().GetText(), "Mes pasado");

    // The mayor's month button is enabled from the next frame.
    MakeMayor();
    // MakeMayor has just put 52000 here, so the sum this test uses is set again.
    town->treasury = 43210;
    Frame();
    Click(window().GetMonthButton());
    EXPECT_EQ(window().GetTreasuryAction(), Hall::kLastMonthView);
    // The same folding applied to the other ledger: 800 + 100 = 900 in taxes, then 2500 of special
    // tax, and costs of 3700 bring the total to -300.
    EXPECT_EQ(window().GetShownAccounts(), (Lines{900, 2500, 0, -600, -3000, 0, -100, 0}));
    EXPECT_TRUE(Shows("\\c\\f0_Balance del último mes"_cp));
    EXPECT_TRUE(Shows("\\r\\f0_-300\\C"));
    // The button names the month it leads to, not the one on show.
    EXPECT_EQ(window().GetMonthButton().GetText(), "Mes en curso");
    Click(window().GetMonthButton());
    EXPECT_EQ(window().GetTreasuryAction(), Hall::kMonthView);
    EXPECT_EQ(Hall::SignedAmount(1), "+1");
    EXPECT_EQ(Hall::SignedAmount(0), "0");
    EXPECT_EQ(Hall::SignedAmount(-1), "-1");
}

TEST_F(TownHallTreasuryTest, ANonMayorSeesTheTreasuryButtonsDisabled) {
    town->treasury = 52000;
    OpenOn(Hall::kTreasuryPage);
    Frame();
    for (CKestrelButton* b : {&window().GetDonateButton(), &window().GetWithdrawButton(), &window().GetMonthButton()}) {
        EXPECT_TRUE(b->IsVisible()) << b->GetText();
        EXPECT_FALSE(b->IsEnabled()) << b->GetText();
    }
    EXPECT_FALSE(window().GetAmountBox().IsVisible());
    // The office changes hands while the page is open. One frame has to be enough to enable the
    // buttons, without opening the window again.
    MakeMayor();
    Frame();
    for (CKestrelButton* b : {&window().GetDonateButton(), &window().GetWithdrawButton(), &window().GetMonthButton()})
        EXPECT_TRUE(b->IsEnabled()) << b->GetText();
}

// Follows one sum through both directions. The box works in steps of 10000 between 0 and a limit,
// and OK turns the amount into a command. Gold moves only when that command is run, so each
// balance is checked after OneCommandTheGameTakes.
TEST_F(TownHallTreasuryTest, TheMayorGivesInStepsUpToHisCashAndTakesUpToTheTreasury) {
    MakeMayor();
    OpenOn(Hall::kTreasuryPage);
    Frame();
    Click(window().GetDonateButton());
    EXPECT_EQ(window().GetTreasuryAction(), Hall::kDonating);
    EXPECT_TRUE(Shows("¿Cuánto dinero te gustaría donar a las arcas de la ciudad?"_cp));
    // The box and the button are of different types, so both are cast to their common base to
    // stand in one list.
    for (CDrawable* c : {static_cast<CDrawable*>(&window().GetAmountBox()), static_cast<CDrawable*>(&window().GetOkButton())})
        EXPECT_TRUE(c->IsVisible());
    EXPECT_FALSE(window().GetDonateButton().IsVisible());
    EXPECT_EQ(window().GetAmountBox().m_maximum, 35000) << "all his cash from the first frame";
    EXPECT_FALSE(window().GetAmountMinus().IsEnabled()) << "at 0";
    for (int i = 0; i < 3; ++i) Click(window().GetAmountPlus());
    EXPECT_EQ(window().GetAmount(), 30000);
    // A fourth step would make 40000, so the amount stops at the limit of 35000. The step back
    // then counts from there and gives 25000, not 30000.
    Click(window().GetAmountPlus());
    EXPECT_EQ(window().GetAmount(), 35000) << "held to his cash";
    EXPECT_FALSE(window().GetAmountPlus().IsEnabled());
    Click(window().GetAmountMinus());
    EXPECT_EQ(window().GetAmount(), 25000);
    // His cash shrinks while the box is open: the amount follows.
    me->cash = 12000;
    Frame();
    EXPECT_EQ(window().GetAmount(), 12000);
    Click(window().GetOkButton());
    EXPECT_EQ(window().GetTreasuryAction(), Hall::kMonthView);
    // The 1 stands for giving. The treasury goes from 52000 to 64000 and his cash from 12000 to 0.
    EXPECT_EQ(OneCommandTheGameTakes(), CGameCommand(kTownTreasury, player, home, 1, 12000));
    EXPECT_EQ(town->treasury, 64000);
    EXPECT_EQ(me->cash, 0);

    Click(window().GetWithdrawButton());
    EXPECT_EQ(window().GetTreasuryAction(), Hall::kWithdrawing);
    EXPECT_TRUE(Shows("Ten en cuenta que una sustracción afectará negativamente"_cp));
    EXPECT_EQ(window().GetAmountBox().m_maximum, 64000);
    // Six steps make 60000, the seventh is cut to the 64000 in the treasury, and the eighth must
    // change nothing.
    for (int i = 0; i < 8; ++i) Click(window().GetAmountPlus());
    EXPECT_EQ(window().GetAmount(), 64000);
    Click(window().GetOkButton());
    // The same command with 0 in the third place takes the gold out.
    EXPECT_EQ(OneCommandTheGameTakes(), CGameCommand(kTownTreasury, player, home, 0, 64000));
    EXPECT_EQ(town->treasury, 0);
    EXPECT_EQ(me->cash, 64000);

    // Nothing chosen: OK sends nothing and shows the month again.
    Click(window().GetWithdrawButton());
    // The amount box starts again at 0 on each opening, so nothing is left of the 64000 taken
    // before.
    Click(window().GetOkButton());
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(window().GetTreasuryAction(), Hall::kMonthView);
    EXPECT_TRUE(window().GetDonateButton().IsVisible());
}

// ---- The governor's office -------------------------------------------------------------

TEST_F(TownHallTreasuryTest, TaskOffersNameTheirRegionByTheTownsTableEntry) {
    // Both ends of each range are listed, since a slip of one would show only there. The Baltic
    // appears twice, for 13 to 15 and for 28 to 32, and everything from 33 up, even 255, is the
    // East.
    const std::pair<int, std::string_view> regions[] = {
        {0, "el Oeste"},
        {5, "el Oeste"},
        {6, "la zona del Mar del Norte"},
        {12, "la zona del Mar del Norte"},
        {13, "la zona del mar Báltico"_cp},
        {15, "la zona del mar Báltico"_cp},
        {16, "el Norte"},
        {27, "el Norte"},
        {28, "la zona del mar Báltico"_cp},
        {32, "la zona del mar Báltico"_cp},
        {33, "el Este"},
        {255, "el Este"},
    };
    for (const auto& [setup, word] : regions) EXPECT_EQ(Hall::RegionWord(setup), word) << setup;

    const uint16_t growth = Task(task::kGrowth);
    // For a task of growth, byte 18 of the parameters holds the town in need.
    Event(growth).SetU8At(18, OtherTown());
    OpenOn(Hall::kGovernorOfficePage);
    Frame();
    ASSERT_EQ(window().GetOfficeList(), std::vector<uint16_t>{growth});
    // The region goes by the town's entry in the towns table, not by its index in this world, so
    // the index has to be translated first.
    const std::string region(Hall::RegionWord(State().world.townTableIndex[OtherTown()]));
    EXPECT_TRUE(Shows("Una ciudad en " + region + " sufre grandes problemas")) << AllTexts();
    EXPECT_TRUE(Shows("Estas te permitirán presentarte como candidato a Gobernador"_cp)) << "a merchant of low rank";
    EXPECT_EQ(window().GetActionButton().GetText(), "Aceptar misión"_cp);
    EXPECT_TRUE(window().GetActionButton().IsEnabled());
    EXPECT_FALSE(window().GetNoticeNext().IsEnabled()) << "one task";
    EXPECT_FALSE(window().GetNoticeBack().IsEnabled());
    EXPECT_FALSE(window().GetSecondActionButton().IsVisible()) << "not the governor";
}

TEST_F(TownHallTreasuryTest, TheChosenKindOfTaskStaysChosenAndIsTakenByCommand) {
    const uint16_t route = Task(task::kLandRoute, 30);
    const uint16_t captain = Task(task::kCaptain, 40);
    const uint16_t nest = Task(task::kNest, 50);
    OpenOn(Hall::kGovernorOfficePage);
    Frame();
    // The list holds event indices, and a row is only a position in it. The checks below depend on
    // that difference.
    ASSERT_EQ(window().GetOfficeList(), (std::vector<uint16_t>{route, captain, nest}));
    EXPECT_EQ(window().GetSelectedRow(), 0);
    Click(window().GetNoticeBack());
    EXPECT_EQ(window().GetSelectedRow(), 2) << "back from the first wraps to the last";
    EXPECT_TRUE(Shows("del poblado de un pirata"));
    Click(window().GetNoticeNext());
    EXPECT_EQ(window().GetSelectedRow(), 0) << "and on again";
    Click(window().GetNoticeBack());
    // The land route is given up: the pirate's nest stays chosen in its
    // new row.
    Event(route).SetU8At(task::kKind, task::kOver);
    Frame();
    ASSERT_EQ(window().GetOfficeList(), (std::vector<uint16_t>{captain, nest}));
    // Row 2 has become row 1. Had the window kept the bare row number, it would now point past the
    // end of a list of two.
    EXPECT_EQ(window().GetSelectedRow(), 1);

    me->aldermanCandidate = 1;
    Click(window().GetActionButton());
    // The command names the event and not the row, so it stays right even if the list changes
    // before the game runs it.
    EXPECT_EQ(OneCommandTheGameTakes(), ToCommand(cmd::AcceptAldermanTask{player, nest}));
    // Now he holds it: the board tells him what to do by when.
    Frame();
    EXPECT_TRUE(Shows("encontrar el escondite del pirata")) << AllTexts();
    EXPECT_FALSE(window().GetActionButton().IsVisible());
    EXPECT_FALSE(window().GetNoticeNext().IsVisible());
}

TEST_F(TownHallTreasuryTest, AHeldTaskTellsItsTermsAndAFailureWarnsOff) {
    me->aldermanCandidate = 1;
    const uint16_t growth = Task(task::kGrowth);
    CEvent& e = Event(growth);
    e.SetU8At(task::kHolder, static_cast<uint8_t>(player));
    // Byte 18 is the town as in an open task; the two bytes before it hold the number of citizens
    // to be reached.
    e.SetU8At(18, OtherTown());
    e.SetU16At(16, 2250);
    OpenOn(Hall::kGovernorOfficePage);
    Frame();
    EXPECT_TRUE(Shows("restaurar la prosperidad en la ciudad de")) << AllTexts();
    EXPECT_TRUE(Shows("hasta al menos 2250 ciudadanos."));
    EXPECT_TRUE(Shows(".\nSuministra materiales")) << "a line break, not its markup";
    // The holder byte still names the player, so a task that is over while he holds it reads as
    // his failure.
    e.SetU8At(task::kKind, task::kOver);
    Frame();
    EXPECT_TRUE(Shows("Después de tu último fracaso"_cp)) << AllTexts();
}

// Walks through two reports from choice to command. The governor's page has two modes, 0 for
// reports and 1 for the league's tasks, and the second action button switches between them.
// Choosing a row brings up the buttons that fit that report, and each recommendation goes out as a
// league vote.
TEST_F(TownHallTreasuryTest, TheGovernorRecommendsASanctionOrAFleetForTheCouncil) {
    MakeGovernor();
    const uint16_t levy = Report(OtherTown(), grievance::kKindLevy, diet::kLevyMiddle);
    const uint16_t pirates = Report(255, grievance::kKindPirates, diet::kWarFleet);
    OpenOn(Hall::kGovernorOfficePage);
    Frame();
    EXPECT_EQ(window().GetVoteMode(), 0) << "the governor starts with the reports";
    ASSERT_EQ(window().GetOfficeList(), (std::vector<uint16_t>{levy, pirates}));
    EXPECT_EQ(window().GetSecondActionButton().GetText(), "Misiones");
    EXPECT_TRUE(Shows("revocó el impuesto extra."_cp)) << AllTexts();
    EXPECT_TRUE(Shows("atacada por un elevado número de piratas."_cp));
    EXPECT_FALSE(window().GetSanctionButton(4).IsVisible()) << "nothing chosen";

    // A press on the first row chooses it.
    const int rowY = window().GetListTop() + Hall::kOfficeRowHeight / 2;
    window().HandleMouseEvent(Point3{window().GetX() + 60, rowY, 0}, kMouseLeftUp);
    Frame();
    EXPECT_EQ(window().GetSelectedRow(), 0);
    EXPECT_TRUE(Shows("recomienda una multa moderada a ")) << AllTexts();
    EXPECT_TRUE(Shows("\\f1_La ")) << "a woman speaks";
    // The action button carries the boycott and sanction button 4 queues it, although the report
    // itself recommends a moderate levy.
    EXPECT_EQ(window().GetActionButton().GetText(), "Boicot");
    ASSERT_TRUE(window().GetSanctionButton(4).IsEnabled());
    Click(window().GetSanctionButton(4));
    // Worked out before the command is run, on the same state the window had at the click. The
    // date begins 3584 ticks from now and is handed to the queue to find a free day for this town.
    uint32_t meeting = State().world.tick + 3584;
    State().events.FindFreeMeetingDay(meeting, home);
    EXPECT_EQ(OneCommandTheGameTakes(),
              CGameCommand(kLeagueVote, static_cast<int32_t>(meeting), levy, diet::kBlockade, 0));

    // The report is dealt with: the pirates' report moves up, nothing chosen.
    Frame();
    ASSERT_EQ(window().GetOfficeList(), std::vector<uint16_t>{pirates});
    // Unlike the chosen task, which is followed to its new row, a chosen report that goes away
    // leaves no choice behind. The next click could otherwise pass judgement on the wrong town.
    EXPECT_EQ(window().GetSelectedRow(), Hall::kNoRow) << "not another report in the dealt one's row";
    window().HandleMouseEvent(Point3{window().GetX() + 60, rowY, 0}, kMouseLeftUp);
    Frame();
    // Pirates cannot be fined, so the levy buttons stay hidden and the action button offers the
    // fleet.
    EXPECT_FALSE(window().GetSanctionButton(0).IsVisible());
    EXPECT_EQ(window().GetActionButton().GetText(), "Flota pirata");
    Click(window().GetActionButton());
    const CGameCommand fleet = OneCommandTheGameTakes();
    // The second field names the report and the third the motion, as in the vote on the levy.
    EXPECT_EQ(fleet.a2, pirates);
    EXPECT_EQ(fleet.a3, diet::kWarFleet);

    Frame();
    EXPECT_TRUE(Shows("Últimamente no ha ocurrido nada reseñable."_cp)) << AllTexts();
    // To the tasks and back.
    Click(window().GetSecondActionButton());
    EXPECT_EQ(window().GetVoteMode(), 1);
    EXPECT_EQ(window().GetSecondActionButton().GetText(), "Reuniones");
    EXPECT_TRUE(Shows("no requiere de ningún servicio"_cp));
    Click(window().GetSecondActionButton());
    EXPECT_EQ(window().GetVoteMode(), 0);
}

TEST_F(TownHallTreasuryTest, EachSanctionButtonAsksForItsKindOfMotion) {
    MakeGovernor();
    // Ordered by button: 0 asks for no motion, 1 to 3 for a rising levy, 4 for the blockade.
    const uint8_t kinds[5] = {diet::kNoMotion, diet::kLevySmall, diet::kLevyMiddle, diet::kLevyLarge, diet::kBlockade};
    OpenOn(Hall::kGovernorOfficePage);
    for (size_t i = 0; i < 5; ++i) {
        // The report recommends the small levy each time, so the motion sent can come only from
        // the button pressed and not from the report.
        const uint16_t report = Report(OtherTown(), grievance::kKindLevy, diet::kLevySmall);
        Frame();
        window().HandleMouseEvent(Point3{window().GetX() + 60, window().GetListTop() + 4, 0}, kMouseLeftUp);
        Frame();
        Click(window().GetSanctionButton(i));
        // The command is read but not run, so the game does not settle the report; the loop does
        // that itself.
        const std::vector<CGameCommand> sent = Sent();
        ASSERT_EQ(sent.size(), 1u) << i;
        EXPECT_EQ(sent[0].a2, report);
        EXPECT_EQ(sent[0].a3, kinds[i]);
        // A start of 0 counts as dealt with. This empties the list, so the next round's report is
        // again in the first row.
        Event(report).SetU32At(grievance::kStart, 0);
    }
}

// ---- On the screen -----------------------------------------------------------------------

class TownHallTreasuryOnScreenTest : public TownHallTreasuryTest {
protected:
    // The window after a frame, compared with the kept picture `name`.
    void ExpectLikeStoredGrab(const std::string& name) {
        // Grabs only the window's own rectangle, so the picture does not depend on what lies
        // around it.
        const int x = window().GetX(), y = window().GetY(), w = window().GetWidth(), h = window().GetHeight();
        test::ExpectLikeGolden(test::PictureOf(FramePixels(x, y, w, h), w), name);
    }
};

TEST_F(TownHallTreasuryOnScreenTest, TheBeerHouseLooksAsStored) {
    // The dish changes with day and town, so the stored picture fits only while the data set
    // starts on the same day with the same home town.
    OpenOn(Hall::kBeerHousePage);
    ExpectLikeStoredGrab("townhall_beer_house.png");
}

TEST_F(TownHallTreasuryOnScreenTest, TheTreasuryWithAMonthsAccountsLooksAsStored) {
    MakeMayor();
    // Set before the page opens. The lines come to 15400, 5000, 10000, -8800, -15000, -2100, 0 and
    // -650, a total of 3850.
    town->ledger = {12000, 3400, 5000, 20000, 0, 8800, 15000, 2100, 0, 10000, 650};
    OpenOn(Hall::kTreasuryPage);
    // Without this update the mayor's buttons might not yet be enabled in the picture.
    window().Update();
    ExpectLikeStoredGrab("townhall_treasury.png");
}

} // namespace
} // namespace velmora
