// The town hall's mayor, governor and conference-room pages in a
// one-player game on the generated data set. The player's home town is made
// a council town (or not) by its flag bits; council sessions, league votes
// and the governor's election are pending events of the game's own queue.
// Every command the pages queue is read back from the session's outgoing
// block and put to the game's own check, as a peer would receive it.
#include "buildings/GoldenGrab.h"
#include "buildings/TownHallKit.h"

#include "common/Cp1252.h"
#include "kit/CommandRun.h"
#include "kit/GraphicsLibrary.h"
#include "kit/Lockstep.h"
#include "rules/Council.h"
#include "rules/CouncilSessions.h"
#include "rules/Elections.h"
#include "rules/GameCommand.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/LeagueVoters.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora {
namespace {

// These tests write directly into the running game's world and event queue, draw the town hall
// window over that state, and read back its texts, buttons and outgoing commands. A click queues a
// command and leaves the world alone; the world changes when the test hands that command to
// RunCommandFrom. A changed field therefore shows up on the page after the next DrawWindow, and
// Sent both returns and empties the queue, so each check covers what was sent since the previous
// call. Ranks, council flags and event bytes are set before the draw that is meant to show them.
constexpr int32_t kMayorClientSlot = test::TownHallFixture::kClientSlot;
constexpr uint32_t kMayorCouncilBit = 0x20;
// The mask covers three bits, of which the council bit 0x20 is one. Council clears all three
// before setting its own, so no other kind bit survives: 0xC5 becomes 0x25 with a council and 0x05
// without one.
constexpr uint32_t kMayorKindBits = 0xE0;

class TownHallMayorTest : public test::TownHallFixture {
protected:
    void SetUp() override {
        // The base set-up has to run first, because it finds the player, the home town and the
        // session that the lines below use.
        test::TownHallFixture::SetUp();
        // A quiet queue: only what a test schedules.
        State().events.Clear();
        Council(true);
        // The result is dropped on purpose: whatever was queued during set-up would otherwise be
        // counted by a test's first size check.
        Sent();
    }

    // Returns a reference into the live world, so a test's writes to rank, rate or mayor reach the
    // window and the command checks without any copying back.
    CTown& Home() { return *State().world.GetTown(home); }
    uint32_t Now() { return State().world.tick; }
    void Council(bool on) {
        Home().situation = (Home().situation & ~kMayorKindBits) | (on ? kMayorCouncilBit : 0);
    }

    // Hides the base fixture's OpenOn. A window already on screen changes page instead of being
    // opened again, which lets one test visit several pages in a row.
    void OpenOn(int page) {
        if (window().IsShown()) window().SetPage(page);
        else window().OpenOnPage(page);
        ASSERT_TRUE(window().IsShown());
        // Emptying the queue comes before the draw, so a command queued by drawing the page would
        // still be seen by the test.
        Sent(); // the league's tasks the host's window asks for
        DrawWindow();
    }
    // A pending event of `type` due at `due`, its bytes cleared.
    CEvent& Pending(uint8_t type, uint32_t due) {
        // The event lives in the game's queue and the caller gets a reference to it, so a test can
        // change its subject, counts or due tick later and draw again to see the effect.
        CEvent* e = State().events.Schedule(due);
        EXPECT_NE(e, nullptr);
        e->type = type;
        // Clearing the bytes means any field a test leaves unset reads as zero.
        e->params = {};
        return *e;
    }
    // Today's council session of the home town with its counts; the player
    // still to vote when `mayVote`.
    CEvent& SessionToday(uint8_t subject, uint8_t yes, uint8_t no, uint8_t abstentions, bool mayVote) {
        // Clearing the low eight bits goes back to the start of the current 256-tick block, and
        // 0x80 then lands in its middle: tick 1000 gives 768 + 128 = 896. The due tick can thus
        // lie before or after the present one and still count as today.
        CEvent& e = Pending(EREIGNIS_STADTRATSSITZUNG, (Now() & ~0xFFu) + 0x80);
        e.SetU8At(councilvote::kTown, home);
        e.SetU8At(councilvote::kSubject, subject);
        e.SetU8At(councilvote::kYes, yes);
        e.SetU8At(councilvote::kNo, no);
        e.SetU8At(councilvote::kAbstentions, abstentions);
        // The mask holds one bit for each human voter who has yet to vote. Zero leaves the player
        // without a vote to cast.
        e.SetU8At(councilvote::kVoterMask, mayVote ? HumanVoterBit(State().world, player) : 0);
        return e;
    }
    // Selects a row of the vote list as the mouse does.
    void PressRow(int row) {
        const Point3 at{window().GetX() + 60, 0, 0};
        Point3 p = at;
        // The point lies 60 right of the window's left edge and 4 below the top of the row, so it
        // falls inside the line rather than on the border between two. Row 0 is the first entry of
        // the list.
        p.y = window().GetListTop() + row * CTownHallParchment::kLineStep + 4;
        window().HandleMouseEvent(p, kMouseLeftUp);
        DrawWindow();
    }

};

// Each full five gives the mark 32010 and a remainder r gives 32005 + r, so 7 becomes 32010 and
// 32007. The count is cut to the list's limit first: 16 with a limit of 15 gives three bundles and
// no stroke. An exact multiple of five adds no empty mark, and zero gives an empty string.
TEST(TownHallTally, BundlesOfFiveThenStrokesCappedPerList) {
    struct Case {
        int count, most;
        std::string marks;
    };
    const Case cases[] = {
        {0, 99, ""},
        {1, 99, "\\t32006_"},
        {4, 99, "\\t32009_"},
        {5, 99, "\\t32010_"},
        {7, 99, "\\t32010_\\t32007_"},
        {15, 15, "\\t32010_\\t32010_\\t32010_"},
        {16, 15, "\\t32010_\\t32010_\\t32010_"},
        {21, 20, "\\t32010_\\t32010_\\t32010_\\t32010_"},
        {20, 20, "\\t32010_\\t32010_\\t32010_\\t32010_"},
        {19, 20, "\\t32010_\\t32010_\\t32010_\\t32009_"},
    };
    for (const Case& c : cases) EXPECT_EQ(CTownHallParchment::CappedTallyMarks(c.count, c.most), c.marks) << c.count;
}

TEST_F(TownHallMayorTest, YesThenNoSendsTheCandidacyTwiceAndBothUncheckedRestoreIt) {
    me->mayorCandidate = 0;
    OpenOn(CTownHallParchment::kMayorPage);
    ASSERT_EQ(window().GetMayorMode(), CTownHallParchment::kElectionView);
    EXPECT_TRUE(Shows("¿Aceptar candidatura?"_cp));
    EXPECT_TRUE(window().GetYesButton().IsVisible());
    EXPECT_FALSE(window().GetYesButton().IsChecked());
    EXPECT_TRUE(window().GetNoButton().IsChecked());

    // Both presses come before any command is run, so the second one has to work from the window's
    // own buttons. The merchant's field is still 0 at that point.
    Press(window().GetYesButton());
    Press(window().GetNoButton());
    const std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    const int32_t m = player;
    EXPECT_EQ(sent[0].id, kSetMayorCandidate);
    EXPECT_EQ(std::vector<int32_t>({sent[0].a1, sent[0].a2, sent[0].a3, sent[0].a4}), std::vector<int32_t>({m, 1, 0, 0}));
    EXPECT_EQ(std::vector<int32_t>({sent[1].a1, sent[1].a2, sent[1].a3, sent[1].a4}), std::vector<int32_t>({m, 0, 0, 0}));
    EXPECT_TRUE(window().GetNoButton().IsChecked());
    EXPECT_FALSE(window().GetYesButton().IsChecked());
    // Running just the first command leaves the merchant standing as a candidate while the window
    // shows No. The next press can then tell the window's last choice apart from the game's stored
    // answer.
    EXPECT_TRUE(test::RunCommandFrom(State(), sent[0], kMayorClientSlot));
    EXPECT_EQ(me->mayorCandidate, 1);
    // The next client slot was not given the player's merchant, so the same command is refused
    // when it arrives from there.
    EXPECT_FALSE(test::RunCommandFrom(State(), sent[0], kMayorClientSlot + 1)) << "only for the sender's own merchant";

    // Unchecking the checked one leaves both unchecked: the last choice
    // comes back and nothing is sent.
    Press(window().GetNoButton());
    EXPECT_TRUE(window().GetNoButton().IsChecked());
    EXPECT_TRUE(Sent().empty());

    // In another town there is no candidacy to declare.
    window().Close();
    // The remainder wraps from the last town back to town 0, so the index stays valid whichever
    // town is home.
    const uint8_t other = static_cast<uint8_t>((home + 1) % State().world.GetTownCount());
    State().world.GetTown(other)->situation |= kMayorCouncilBit;
    // The page follows the town on view, so the view is moved to the other town before the window
    // opens again.
    FindWindow<CLightningView>()->ShowTown(other, true, false, true, true);
    OpenOn(CTownHallParchment::kMayorPage);
    EXPECT_FALSE(window().GetYesButton().IsVisible());
    EXPECT_FALSE(window().GetNoButton().IsVisible());
}

TEST_F(TownHallMayorTest, AnUnscheduledElectionFallsOnTheLastDayOfTheYear) {
    // Computer merchants whose answer was never asked: listing the
    // candidates on the page must not settle it, on this machine alone.
    bool undecided = false;
    for (uint16_t m = 0; m < State().world.GetMerchantCount(); ++m) {
        CMerchant& other = *State().world.GetMerchant(m);
        if (other.IsHuman()) continue;
        other.mayorCandidate = 0;
        // Once one merchant says yes, the short circuit stops asking the others, but the loop goes
        // on resetting their stored answers to 0. At least one yes is required: its answer differs
        // from the stored 0, so a page that wrote it back would change the hash.
        undecided = undecided || other.StandsForMayor();
    }
    ASSERT_TRUE(undecided);
    // The hash covers the state all machines share. Opening a page happens on one machine alone,
    // so any change made by reading it would put that machine out of step with its peers.
    const uint64_t before = test::SharedGameHash(State());
    OpenOn(CTownHallParchment::kMayorPage);
    EXPECT_EQ(test::SharedGameHash(State()), before) << "reading the page changed the game";
    // SetUp emptied the queue, so there is no election event to take a date from and the page
    // falls back to the end of the world's current year.
    const std::string date = "el 31 de dic. de " + std::to_string(State().world.year) + ".";
    EXPECT_TRUE(Shows(date)) << AllTexts();
    EXPECT_TRUE(Shows("\\f1_El alcalde de ")) << AllTexts();
}

TEST_F(TownHallMayorTest, ACouncillorProposesWhatTheTownAllowsAndTheGameTakesIt) {
    me->townRank[home] = 3;
    OpenOn(CTownHallParchment::kMayorPage);
    EXPECT_TRUE(window().GetActionButton().IsVisible());
    EXPECT_FALSE(window().GetActionButton().IsEnabled()) << "a notable may not propose";
    me->townRank[home] = 4;
    DrawWindow();
    ASSERT_TRUE(window().GetActionButton().IsEnabled());
    Press(window().GetActionButton());
    ASSERT_EQ(window().GetMayorMode(), CTownHallParchment::kProposalView);

    // The walls: no ring waiting and room for the next; the army: the
    // soldiers the town may keep. A pending session of a subject closes it.
    CTown& town = Home();
    // Zero is a real building index here, so it stands for a ring waiting to be built; kNoBuilding
    // is the value for none.
    town.wallPlanHead = 0;
    town.guardLimit = 200;
    // One session event serves both rounds. With the extra-tax subject it closes button 3 while
    // the guard limit closes button 1; then the limit drops to 0 and the army subject closes
    // button 1 instead. Each refusal is therefore seen with its own cause.
    CEvent& session = Pending(EREIGNIS_STADTRATSSITZUNG, Now() + 5 * kTicksPerDay);
    session.SetU8At(councilvote::kTown, home);
    session.SetU8At(councilvote::kSubject, CTownHallParchment::kExtraTaxSubject);
    DrawWindow();
    EXPECT_FALSE(window().GetProposalButton(0).IsEnabled()) << "a ring is laid out and waiting";
    EXPECT_FALSE(window().GetProposalButton(1).IsEnabled()) << "too few soldiers";
    EXPECT_TRUE(window().GetProposalButton(2).IsEnabled());
    EXPECT_FALSE(window().GetProposalButton(3).IsEnabled()) << "an extra-tax session is pending";
    town.wallPlanHead = kNoBuilding;
    town.guardLimit = 0;
    session.SetU8At(councilvote::kSubject, CTownHallParchment::kArmySubject);
    DrawWindow();
    // Whether there is room for another ring depends on the generated town, so the expected value
    // is asked of the grid rather than fixed.
    EXPECT_EQ(window().GetProposalButton(0).IsEnabled(), town.grid.IsAnchorInside(2));
    EXPECT_FALSE(window().GetProposalButton(1).IsEnabled()) << "an army session is pending";
    EXPECT_TRUE(window().GetProposalButton(3).IsEnabled());

    // The extra tax: 0 to 999,999 in steps of 5,000, OK from 1.
    Press(window().GetProposalButton(3));
    ASSERT_EQ(window().GetSelectedProposal(), 3);
    EXPECT_TRUE(window().GetAmountBox().IsVisible());
    EXPECT_FALSE(window().GetActionButton().IsVisible());
    EXPECT_EQ(window().GetAmount(), 0);
    EXPECT_FALSE(window().GetOkButton().IsEnabled());
    EXPECT_FALSE(window().GetAmountMinus().IsEnabled());
    Press(window().GetAmountPlus());
    Press(window().GetAmountPlus());
    EXPECT_EQ(window().GetAmount(), 10'000);
    EXPECT_TRUE(window().GetOkButton().IsEnabled());
    // A full step from 999,000 would give 1,004,000, so this press shows the amount being held at
    // 999,999 instead of passing it.
    window().GetAmountBox().SetValue(999'000);
    Press(window().GetAmountPlus());
    EXPECT_EQ(window().GetAmount(), 999'999);
    EXPECT_FALSE(window().GetAmountPlus().IsEnabled());

    // The tax per inhabitant: 0 to 20 in steps of 1, OK only off the rate.
    town.SetTaxRate(20);
    Press(window().GetProposalButton(2));
    ASSERT_EQ(window().GetSelectedProposal(), 2);
    EXPECT_FALSE(window().GetProposalButton(3).IsChecked()) << "one proposal at a time";
    EXPECT_EQ(window().GetAmount(), 20);
    EXPECT_FALSE(window().GetOkButton().IsEnabled());
    EXPECT_FALSE(window().GetAmountPlus().IsEnabled());
    // A press on a disabled button must leave the amount as it was.
    Press(window().GetAmountPlus());
    EXPECT_EQ(window().GetAmount(), 20);
    Press(window().GetAmountMinus());
    EXPECT_EQ(window().GetAmount(), 19);
    ASSERT_TRUE(window().GetOkButton().IsEnabled());
    Press(window().GetOkButton());

    const std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    const CGameCommand& c = sent[0];
    // The expected day is worked out with the same search the game uses, which starts at now plus
    // 3584 and updates its argument. This happens before the command is run, because running it
    // adds a session to the queue being searched.
    uint32_t meeting = Now() + 3584;
    State().events.FindFreeMeetingDay(meeting, home);
    EXPECT_EQ(c.id, kTaxProposal);
    EXPECT_EQ(static_cast<uint32_t>(c.a1), meeting);
    EXPECT_EQ(c.a2, 0);
    // A rate travels as the third byte of a3 and leaves a2 at zero, whereas an extra tax travels
    // in a2.
    EXPECT_EQ(c.a3, CGameCommand::Pack8(home, CTownHallParchment::kTaxRateSubject, 19, 0));
    EXPECT_EQ(c.a4, player);
    EXPECT_TRUE(window().IsProposalSent());
    EXPECT_TRUE(Shows("cambiar el impuesto por habitante al 19%")) << AllTexts();
    for (size_t i = 0; i < 4; ++i) EXPECT_FALSE(window().GetProposalButton(i).IsVisible());
    // The rank is lowered after the command was sent, so the refusal comes from the game's own
    // check and not from a disabled button.
    me->townRank[home] = 3;
    EXPECT_FALSE(test::RunCommandFrom(State(), c, kMayorClientSlot)) << "below the council's rank";
    me->townRank[home] = 4;
    auto sessions = [&] {
        int n = 0;
        for (uint16_t i : State().events.PendingIndices())
            n += State().events.GetEvent(i)->type == EREIGNIS_STADTRATSSITZUNG ? 1 : 0;
        return n;
    };
    // The refused command must leave the queue untouched, so the count is still the one session
    // made above. The accepted one brings it to two.
    EXPECT_EQ(sessions(), 1);
    EXPECT_TRUE(test::RunCommandFrom(State(), c, kMayorClientSlot));
    EXPECT_EQ(sessions(), 2);
}

TEST_F(TownHallMayorTest, WithoutCouncilTheMayorSetsTheRateAndRaisesAnExtraTax) {
    Council(false);
    Home().mayor = static_cast<uint8_t>(player);
    Home().SetTaxRate(5);
    OpenOn(CTownHallParchment::kMayorPage);
    ASSERT_EQ(window().GetMayorMode(), CTownHallParchment::kMayorAloneView);
    EXPECT_TRUE(Shows("regido")) << AllTexts();
    EXPECT_FALSE(window().GetProposalButton(0).IsVisible());
    EXPECT_FALSE(window().GetProposalButton(1).IsVisible());
    Press(window().GetProposalButton(2));
    Press(window().GetAmountPlus());
    Press(window().GetOkButton());
    std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].a3, CGameCommand::Pack8(home, CTownHallParchment::kTaxRateSubject, 6, 0));
    // Without a council the command takes effect as soon as it is run, with no session in between:
    // the rate goes from 5 to 6.
    EXPECT_TRUE(test::RunCommandFrom(State(), sent[0], kMayorClientSlot));
    EXPECT_EQ(Home().TaxRate(), 6);
    DrawWindow();
    EXPECT_EQ(window().GetMayorMode(), CTownHallParchment::kMayorAloneView) << "the new rate stays on the page";
    EXPECT_FALSE(window().IsProposalSent());
    EXPECT_FALSE(window().GetOkButton().IsEnabled()) << "the box shows the rate now in force";

    Press(window().GetProposalButton(3));
    window().GetAmountBox().SetValue(15'000);
    // SetValue fills the box without a click, so the window has to read it and be drawn once
    // before OK is pressed. OK is still disabled for the old amount and would ignore the press.
    window().Update();
    DrawWindow();
    Press(window().GetOkButton());
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].a2, 15'000);
    EXPECT_TRUE(Shows("\\f1_Se ha exigido un impuesto adicional de 15000\\C.")) << AllTexts();

    // Another merchant may not rule the town for its mayor.
    Home().mayor = static_cast<uint8_t>(player == 0 ? 1 : 0);
    EXPECT_FALSE(test::RunCommandFrom(State(), sent[0], kMayorClientSlot));
}

TEST_F(TownHallMayorTest, TheGovernorsPageNamesTheCandidatesAndACalledDiet) {
    CWorld& world = State().world;
    Pending(EREIGNIS_AELDERMANNWAHL, Now() + 40 * kTicksPerDay);
    const AldermanCandidates ranked = RankAldermanCandidates(State());
    bool among = false;
    // The four candidates stand at entries 20 to 23 of the ranking. The player must not be among
    // them, or the extra line for a councillor would have nothing to add.
    for (size_t i = 0; i < 4; ++i) among = among || ranked[20 + i] == player;
    ASSERT_FALSE(among);
    me->townRank[home] = 3;
    OpenOn(CTownHallParchment::kGovernorPage);
    EXPECT_TRUE(Shows("Gobernador de la Liga")) << AllTexts();
    EXPECT_TRUE(Shows("han presentado su candidatura para las próximas elecciones a Gobernador"_cp));
    const size_t four = window().GetShownTexts().size();
    me->townRank[home] = 4;
    DrawWindow();
    EXPECT_EQ(window().GetShownTexts().size(), four + 1) << "a councillor who is no candidate is named as well";

    CEvent& diet = Pending(EREIGNIS_HANSETAG, Now() + 9 * kTicksPerDay);
    // Town 255 stands for no town, which makes the page word the motion as a pirate fleet. A real
    // town index together with a motion and a reason gives the blockade wording further down.
    diet.SetU8At(diet::kTown, 255);
    window().SetPage(CTownHallParchment::kGovernorPage);
    DrawWindow();
    EXPECT_TRUE(Shows("El asunto a discutir será la creación de una flota pirata, ya que recientemente, la Liga "
                      "Hanseática ha sido objeto de ataques piratas."_cp))
        << AllTexts();
    const uint8_t other = static_cast<uint8_t>((world.aldermanTown + 1) % world.GetTownCount());
    diet.SetU8At(diet::kTown, other);
    diet.SetU8At(diet::kMotion, diet::kBlockade);
    diet.SetU8At(diet::kReason, 2);
    DrawWindow();
    EXPECT_TRUE(Shows("un bloqueo a ")) << AllTexts();
    EXPECT_TRUE(Shows("la ciudad protege o envía piratas."_cp));
}

TEST_F(TownHallMayorTest, TheConferenceRoomTalliesTheCouncilsVoteAndKeepsItsOutcomeWhileWatched) {
    me->townRank[home] = 4;
    CEvent& session = SessionToday(CTownHallParchment::kWallsSubject, 7, 5, 0, true);
    OpenOn(CTownHallParchment::kConferencePage);
    EXPECT_TRUE(Shows("para ampliar las murallas de la ciudad.")) << AllTexts();
    EXPECT_TRUE(Shows("Aceptar la moción\\t32010_\\t32007_"_cp)) << AllTexts();
    EXPECT_TRUE(window().GetActionButton().IsVisible());
    EXPECT_FALSE(window().GetActionButton().IsEnabled()) << "waits for a row";
    // No row is chosen yet, so this press on the disabled button must queue nothing.
    Press(window().GetActionButton());
    EXPECT_TRUE(Sent().empty());

    PressRow(1);
    EXPECT_EQ(window().GetSelectedRow(), 1);
    ASSERT_TRUE(window().GetActionButton().IsEnabled());
    Press(window().GetActionButton());
    const std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, kCouncilVote);
    EXPECT_EQ(std::vector<int32_t>({sent[0].a1, sent[0].a2, sent[0].a3, sent[0].a4}),
              std::vector<int32_t>({player, home, 1, 0}));
    EXPECT_FALSE(test::RunCommandFrom(State(), sent[0], kMayorClientSlot + 1)) << "only for the sender's own merchant";
    ASSERT_TRUE(test::RunCommandFrom(State(), sent[0], kMayorClientSlot));
    // The player's vote for row 1 raises the noes from 5 to 6. It also uses up the vote, which is
    // why the button disappears on the next draw.
    EXPECT_EQ(session.U8At(councilvote::kNo), 6);
    DrawWindow();
    EXPECT_FALSE(window().GetActionButton().IsVisible()) << "voted once";

    // The session is over with 5 against 5: a rejection, worded so.
    session.SetU8At(councilvote::kYes, 5);
    session.SetU8At(councilvote::kNo, 5);
    // This draw lets the page take in 5 against 5 while the session is still today's. After the
    // due tick moves on a day, the next draw finds the session gone and reports the last count it
    // saw; a tie counts as a rejection.
    DrawWindow();
    session.dueTick += kTicksPerDay;
    DrawWindow();
    EXPECT_TRUE(Shows("Ha terminado la reunión del Consejo."_cp)) << AllTexts();
    EXPECT_TRUE(Shows("Se rechazó la propuesta por 5 votos a 5, con 0 abstenciones."_cp)) << AllTexts();

    // Gone once the page is left.
    window().SetPage(CTownHallParchment::kMayorPage);
    OpenOn(CTownHallParchment::kConferencePage);
    EXPECT_EQ(window().GetShownVote(), CTownHallParchment::kNoVote);
    // Comparing the whole list, not one text, proves that no line of the finished vote is left
    // beside the caption.
    EXPECT_EQ(window().GetShownTexts(), std::vector<std::string>{"Sala de conferencias"}) << "a councillor sees the caption";
}

TEST_F(TownHallMayorTest, WhoSeesWhatInTheConferenceRoom) {
    // A session the player could vote in is pending throughout. The missing vote is thus due first
    // to the rank and then to the town having no council, not to an empty queue.
    SessionToday(CTownHallParchment::kExtraTaxSubject, 0, 0, 0, true);
    me->townRank[home] = 3;
    OpenOn(CTownHallParchment::kConferencePage);
    EXPECT_TRUE(Shows("No hay ninguna votación convocada para hoy."_cp)) << AllTexts();
    EXPECT_FALSE(window().GetActionButton().IsVisible());

    Council(false);
    me->townRank[home] = 4;
    OpenOn(CTownHallParchment::kConferencePage);
    EXPECT_TRUE(window().GetShownTexts().empty()) << "without council the room stays empty: " << AllTexts();
}

TEST_F(TownHallMayorTest, TheLeagueVotesInTheGovernorsTown) {
    CWorld& world = State().world;
    world.aldermanTown = home;
    me->townRank[home] = 4;
    // HumanVoterBit is of use in the election's mask only if the player is a league voter, so this
    // is checked before the event is built.
    ASSERT_TRUE(IsLeagueVoter(world, player));
    CEvent& election = Pending(EREIGNIS_AELDERMANNWAHL, (Now() & ~0xFFu) + 3);
    election.SetU8At(aldermanvote::kVoterMask, HumanVoterBit(world, player));
    // Sixteen votes go past the limit of 15 marks, so the row shows three bundles, while the
    // closing text still gives the true number.
    election.SetU8At(aldermanvote::kTallies + 0, 16);
    OpenOn(CTownHallParchment::kConferencePage);
    EXPECT_EQ(window().GetVoteMode(), CTownHallParchment::kGovernorVote);
    EXPECT_TRUE(Shows(")\\t32010_\\t32010_\\t32010_")) << AllTexts();
    EXPECT_TRUE(Shows("Elige un candidato y emite tu voto.")) << AllTexts();
    PressRow(0);
    Press(window().GetActionButton());
    const std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, kAldermanElectionVote);
    EXPECT_EQ(std::vector<int32_t>({sent[0].a1, sent[0].a2, sent[0].a3, sent[0].a4}),
              std::vector<int32_t>({player, 0, 0, 0}));
    EXPECT_FALSE(test::RunCommandFrom(State(), sent[0], kMayorClientSlot + 1)) << "only for the sender's own merchant";
    EXPECT_TRUE(test::RunCommandFrom(State(), sent[0], kMayorClientSlot));

    // Once the election has moved on a year, the winner by the last count.
    election.dueTick += kTicksPerYear;
    DrawWindow();
    EXPECT_TRUE(Shows("ha sido elegido Gobernador de la Liga Hanseática por 16 votos."_cp)) << AllTexts();
}

// The conference room on the null video during a council session: tally
// marks on every row and the chosen row in its colour, pixel for pixel as
// the kept picture of the window.
TEST_F(TownHallMayorTest, TheConferenceRoomInSessionLooksAsStored) {
    me->townRank[home] = 4;
    // The three counts give different marks: 7 is a bundle and two strokes, 3 is strokes alone,
    // and 12 is two bundles and two strokes.
    SessionToday(CTownHallParchment::kArmySubject, 7, 3, 12, true);
    OpenOn(CTownHallParchment::kConferencePage);
    PressRow(0);
    // If the click missed its row, the picture would lack the chosen row's colour, so the test
    // stops here rather than fail on pixels.
    ASSERT_EQ(window().GetSelectedRow(), 0);
    CTownHallParchment& w = window();
    const std::vector<uint32_t> pixels = FramePixels(w.GetX(), w.GetY(), w.GetWidth(), w.GetHeight());
    // A second grab without a draw in between must match the first; otherwise a difference from
    // the stored picture would say nothing about the window.
    EXPECT_EQ(FramePixels(w.GetX(), w.GetY(), w.GetWidth(), w.GetHeight()), pixels) << "a grab that holds still";
    test::ExpectLikeGolden(test::PictureOf(pixels, w.GetWidth()), "townhall_conference.png");
}

} // namespace
} // namespace velmora
