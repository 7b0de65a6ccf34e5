// The tavern's menu on the small game with a stand-in window: who sits at
// the tables for the player, which chosen person stays while the talk lasts,
// the reservations the menu sends (command 82) when the player turns from
// one person to another and when he leaves, and the back room's mission
// letters, including a letter list damaged into a ring.
#include "buildings/BuildingKit.h"
#include "buildings/TavernMenu.h"
#include "rules/MissionLetters.h"
#include "sim/GameCommand.h"
#include "world/EventQueue.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/World.h"

#include <set>

namespace velmora {
namespace {

using TavernPersons = CTavernMenu;

// The tavern window as far as the menu sees it: its page and the end of a
// talk.
class StubTavernParchment : public test::StubBuildingParchment {
public:
    void LeavePerson() override { ++left; }
    int left = 0;
};

class TavernMenuTest : public test::BuildingMenuFixture {
protected:
    static constexpr uint8_t kAway = 0;
    static constexpr uint8_t kWaiting = 255;

    void SetUp() override {
        BuildingMenuFixture::SetUp();
        EmptyTavern();
        Make(menu, window);
        TheSession().outgoing.Reset();
    }
    // Nobody waits, nobody offers anything.
    void EmptyTavern() {
        CTown& t = Town();
        t.trader = t.traveller = t.armsDealer = t.thief = kAway;
        t.informantTown = 255;
        t.supplyEvents = {kNoEvent, kNoEvent};
        t.tavernPersons = 0xFFFF;
        t.stock.fill(0);
        Me().tavernSailors.fill(0);
    }
    CTown& Town() { return *State().world.GetTown(0); }
    CMerchant& Me() { return *State().world.GetMerchant(uint16_t(State().seat.localMerchant)); }
    std::set<int> Present() {
        std::set<int> out;
        for (int i = 0; i < TavernPersons::kPersons; ++i)
            if (menu.IsPresent(i)) out.insert(i);
        return out;
    }
    std::set<int> Shown() {
        std::set<int> out;
        for (int i = 0; i < TavernPersons::kPersons; ++i)
            if (menu.GetButton(i).IsVisible()) out.insert(i);
        return out;
    }
    std::vector<CGameCommand> Sent() {
        CGameSession& s = TheSession();
        std::vector<CGameCommand> out(s.outgoing.Commands().begin(), s.outgoing.Commands().end());
        s.outgoing.Reset();
        return out;
    }
    void Choose(int person) {
        Press(menu, person);
        Frame(menu);
    }
    // A mission waiting in the town's back room: its event, whose variable
    // 2 holds who took it up and variable 1 the one answer still open, and
    // the letter that offers it to the player.
    uint16_t MissionLetter(int32_t holder) {
        CGameState& s = State();
        const uint16_t ev = s.events.ScheduleIndex(s.world.tick + 100 * kTicksPerDay);
        s.events.GetEvent(ev)->type = EREIGNIS_MISSION;
        s.events.SetMissionVariables(ev, {0, 1, holder});
        std::array<uint8_t, CLetter::kMissionHeaderSize> header{};
        const uint32_t until = s.world.tick + 50 * kTicksPerDay;
        for (size_t k = 0; k < 4; ++k) header[mission::kHeadOffer + k] = uint8_t(until >> (8 * k));
        header[mission::kHeadEvent] = uint8_t(ev);
        header[mission::kHeadEvent + 1] = uint8_t(ev >> 8);
        header[mission::kHeadAnswerVar] = 1;
        header[mission::kHeadAnswers] = 1;
        header[mission::kHeadRecipient] = 2;
        CLetter letter;
        letter.type = BRIEFSINN_MISSION_KNEIPENTYP;
        letter.key = 0;
        letter.SetMission(header, "Trastienda");
        s.letters.PostLetter(int(s.seat.localMerchant), letter);
        missionEvent = ev;
        return Me().letterHead;
    }

    CTavernMenu menu;
    StubTavernParchment window;
    uint16_t missionEvent = kNoEvent;
};

TEST_F(TavernMenuTest, OnlyThePersonsThereForThePlayerShowAndTheContactKeepsTheTraderAway) {
    struct Case {
        const char* what;
        std::function<void()> set;
        std::set<int> present;
    };
    const std::vector<Case> cases = {
        {"nobody", [] {}, {}},
        {"informant", [this] { Town().informantTown = 3; }, {TavernPersons::kInformant}},
        {"sailors",
         [this] {
             Me().tavernSailors[0] = 12;
             Town().citizens[3] = 200;
         },
         {TavernPersons::kSailors}},
        {"captain", [this] { Town().AddTavernCaptain(State().world, State().ships, false); },
         {TavernPersons::kCaptain}},
        {"pirate", [this] { Town().AddTavernCaptain(State().world, State().ships, true); },
         {TavernPersons::kPirate}},
        {"traveller", [this] { Town().traveller = kWaiting; }, {TavernPersons::kTraveller}},
        {"trader",
         [this] {
             Town().trader = kWaiting;
             Town().stock[0] = 10'000'000;
         },
         {TavernPersons::kTrader}},
        {"contact and trader",
         [this] {
             Town().trader = kWaiting;
             Town().stock[0] = 10'000'000;
             CGameState& s = State();
             const uint16_t ev = s.events.ScheduleIndex(s.world.tick + 30 * kTicksPerDay);
             CEvent& e = *s.events.GetEvent(ev);
             e.type = EREIGNIS_LIEFERUNG;
             e.SetU8At(11, 7);  // the contact's family name
             e.SetU8At(22, uint8_t(s.seat.localMerchant));
             Town().supplyEvents[0] = ev;
         },
         {TavernPersons::kContact}},
    };
    for (const Case& c : cases) {
        EmptyTavern();
        c.set();
        ASSERT_NO_FATAL_FAILURE(OpenFromTown(menu)) << c.what;
        EXPECT_EQ(Present(), c.present) << c.what;
        EXPECT_EQ(Shown(), c.present) << c.what;
        if (c.present.count(TavernPersons::kContact)) {
            EXPECT_EQ(menu.GetButton(TavernPersons::kContact).GetText(), std::string(State().names.GetFamilyName(7))) << c.what;
        }
        window.Close();
        Settle(menu);
        ASSERT_EQ(menu.GetSlideState(), CMenuBase::kClosed) << c.what;
    }
}

TEST_F(TavernMenuTest, AChosenPersonStaysWhileTheTalkLastsButSailorsAndInformantGo) {
    Town().traveller = kWaiting;
    Town().informantTown = 3;
    ASSERT_NO_FATAL_FAILURE(OpenFromTown(menu));
    Choose(TavernPersons::kTraveller);
    ASSERT_EQ(window.pages, std::vector<int>{TavernPersons::kTraveller});
    // Somebody else engages him: he stays at the player's table all the same.
    Town().traveller = 2;
    Frame(menu);
    EXPECT_TRUE(menu.GetButton(TavernPersons::kTraveller).IsVisible());
    EXPECT_TRUE(menu.GetButton(TavernPersons::kTraveller).IsChecked());
    // The informant leaves while the player talks to him: his button goes.
    Choose(TavernPersons::kInformant);
    Town().informantTown = 255;
    Frame(menu);
    EXPECT_FALSE(menu.GetButton(TavernPersons::kInformant).IsVisible());
    EXPECT_FALSE(menu.GetButton(TavernPersons::kTraveller).IsVisible());
}

TEST_F(TavernMenuTest, TurningFromCaptainToThiefLetsOneGoAndReservesTheOtherThenLeavingFreesAll) {
    CGameState& s = State();
    Town().AddTavernCaptain(s.world, s.ships, false);
    const uint16_t captain = Town().FindTavernCaptain(s.ships, uint16_t(s.seat.localMerchant));
    // A thief works where two offices are.
    s.world.FindKontor(1, 0, true);
    Town().thief = kWaiting;
    ASSERT_NO_FATAL_FAILURE(OpenFromTown(menu));
    ASSERT_TRUE(menu.IsPresent(TavernPersons::kCaptain));
    ASSERT_TRUE(menu.IsPresent(TavernPersons::kThief));
    Sent();
    // Each choice's draws are the first after the seed; the scenes roll
    // their own afterwards.
    CRand expected;
    expected.Seed(77);
    const uint32_t rCaptain = uint32_t(expected.Next());
    expected.Seed(78);
    const int32_t rRelease = expected.Next();
    const int32_t rThief = expected.Next();
    const uint32_t sessionRand = s.rand.State();

    InterfaceRand().Seed(77);
    Choose(TavernPersons::kCaptain);
    std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], CGameCommand(kTavernPersonDone, int32_t((rCaptain << 16) + captain),
                                    int32_t(s.seat.localMerchant), 0, TavernPersons::kCaptain));

    InterfaceRand().Seed(78);
    Choose(TavernPersons::kThief);
    sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], CGameCommand(kTavernPersonDone, int32_t((uint32_t(rRelease) << 16) + captain),
                                    s.world.GetMerchantCount(), 0, TavernPersons::kCaptain));
    EXPECT_EQ(sent[1], CGameCommand(kTavernPersonDone, rThief, int32_t(s.seat.localMerchant), 0, TavernPersons::kThief));
    // The draws came from the screens' generator, not the session's.
    EXPECT_EQ(s.rand.State(), sessionRand);

    window.Close();
    Settle(menu);
    sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), CGameCommand(kTavernPersonDone, -1, int32_t(s.seat.localMerchant), 0, TavernPersons::kLeavePage));
}

TEST_F(TavernMenuTest, AMissionTakenUpByAnotherLeavesTheBackRoomAndEndsItsTalk) {
    const uint16_t letter = MissionLetter(State().world.GetMerchantCount());
    ASSERT_NO_FATAL_FAILURE(OpenFromTown(menu));
    ASSERT_TRUE(menu.IsPresent(TavernPersons::kBackRoom));
    EXPECT_EQ(menu.GetSelectedLetterIndex(), letter);
    Sent();
    Choose(TavernPersons::kBackRoom);
    const std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].a1, int32_t(missionEvent | (2u << 16)));
    EXPECT_EQ(sent[0].a4, TavernPersons::kBackRoom);
    EXPECT_EQ(menu.GetSelectedLetter().type, BRIEFSINN_MISSION_KNEIPENTYP);

    // The player himself holding the slot keeps it his.
    (*State().events.MissionVariables(missionEvent))[2] = int32_t(State().seat.localMerchant);
    Frame(menu);
    EXPECT_TRUE(menu.IsPresent(TavernPersons::kBackRoom));
    EXPECT_EQ(window.left, 0);

    // Another merchant took it up: the talk ends and the room is empty.
    (*State().events.MissionVariables(missionEvent))[2] = 1;
    Frame(menu);
    EXPECT_EQ(window.left, 1);
    EXPECT_FALSE(menu.GetButton(TavernPersons::kBackRoom).IsVisible());
    EXPECT_EQ(menu.GetSelectedPage(), CBuildingMenu::kNoPage);
    EXPECT_EQ(menu.GetSelectedLetterIndex(), TavernPersons::kNoLetter);
    EXPECT_EQ(menu.GetSelectedLetter().type, kNoLetterType);
}

TEST_F(TavernMenuTest, TheBackRoomStepsThroughItsLettersAndALetterRingEndsTheSearch) {
    const uint16_t first = MissionLetter(State().world.GetMerchantCount());
    const uint16_t second = MissionLetter(State().world.GetMerchantCount());
    ASSERT_NO_FATAL_FAILURE(OpenFromTown(menu));
    // The newest comes first in the player's list.
    EXPECT_EQ(menu.GetSelectedLetterIndex(), second);
    EXPECT_EQ(menu.FindNextLetter(), first);
    Choose(TavernPersons::kBackRoom);
    menu.SelectNextLetter();
    EXPECT_EQ(menu.GetSelectedLetterIndex(), first);
    EXPECT_EQ(window.pages.back(), TavernPersons::kBackRoom);
    // From the last one the search starts over at the player's first letter.
    EXPECT_EQ(menu.FindNextLetter(), second);

    // Two letters that do not qualify, linked into a ring: the walk ends.
    (*State().events.MissionVariables(missionEvent))[2] = 1;
    CLetter& a = *State().letters.GetLetter(second);
    CLetter& b = *State().letters.GetLetter(first);
    const uint16_t firstEvent = b.HeaderU16(mission::kHeadEvent);
    (*State().events.MissionVariables(firstEvent))[2] = 1;
    a.next = first;
    b.next = second;
    EXPECT_EQ(menu.FindLetterForPlayer(second), TavernPersons::kNoLetter);
    a.next = b.next = kNoLetter;
}

} // namespace
} // namespace velmora
