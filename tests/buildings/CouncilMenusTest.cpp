// The town hall's, the guild's and the city gate's menus on the small game
// with stand-in windows: which pages the player may choose by his offices,
// his rank and the day's business, and how the columns follow the game
// while the menus stay open; the town hall's bell on the fake game clock.
#include "battles/TownGuard.h"
#include "buildings/BuildingKit.h"
#include "buildings/CityGateMenu.h"
#include "buildings/GuildMenu.h"
#include "buildings/TownHallMenu.h"
#include "common/Cp1252.h"
#include "rules/AldermanTasks.h"
#include "rules/Auctions.h"
#include "world/EventQueue.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

namespace velmora {
namespace {

// The windows as far as their menus read them: the guild's own open flag
// and the city gate's order flag.
class StubCouncilParchment : public test::StubBuildingParchment {
public:
    // Two conditions must hold, so a test can clear openFlag alone and make the menu see a closed
    // window while the stub itself is still shown.
    bool IsOpenForMenu() const override { return IsShown() && openFlag; }
    bool IsOrderGiven() const override { return orderGiven; }
    bool openFlag = true;
    bool orderGiven = false;
};

// The helpers work on town 0 and on the local player's merchant. The base fixture's Make ties a
// menu to a window, and the tests then change the world directly and run Frame to let the open
// menu notice it.
class CouncilMenusTest : public test::BuildingMenuFixture {
protected:
    void SetUp() override {
        BuildingMenuFixture::SetUp();
        // Pictures for every building's set, with the scenes the menus roll.
        std::string anims = "[Animation]\nAnims = 11\n";
        // The set count must match the "Anims = 11" header. Each set is a section of its own,
        // [Anim0] to [Anim10], and within it the keys run from Anim0Time to Anim7SizeY.
        for (int set = 0; set < 11; ++set) {
            anims += "[Anim" + std::to_string(set) + "]\nAnimations = 8\n";
            for (int a = 0; a < 8; ++a) {
                const std::string k = "Anim" + std::to_string(a);
                anims += k + "Time = 400\n" + k + "Frames = 4\n" + k + "SizeX = 10\n" + k + "SizeY = 10\n";
            }
        }
        dir.Write("scripts/animation.ini", anims);
        // The cache is emptied between writing the script and loading the panel; otherwise Load
        // could be served an earlier reading of the same path.
        g_ScriptCache.Clear();
        panel.Load(CInteriorPanel::kScript, 0);
        // Neither town starts with the player as its mayor. Tests that need him in office write
        // his number into the mayor field themselves.
        State().world.GetTown(1)->mayor = 0xFE;
        Town().mayor = 0xFE;
    }
    CTown& Town() { return *State().world.GetTown(0); }
    uint32_t Player() { return State().seat.localMerchant; }
    CMerchant& Me() { return *State().world.GetMerchant(uint16_t(Player())); }
    // Entries follow the button index and include hidden buttons, so an expected list can hold
    // true for a button that is not on the screen.
    std::vector<bool> Enabled(CBuildingMenu& menu) {
        std::vector<bool> out;
        for (int i = 0; i < menu.GetButtonCount(); ++i) out.push_back(menu.GetButton(i).IsEnabled());
        return out;
    }
    std::vector<bool> Visible(CBuildingMenu& menu) {
        std::vector<bool> out;
        for (int i = 0; i < menu.GetButtonCount(); ++i) out.push_back(menu.GetButton(i).IsVisible());
        return out;
    }
    // An event of `type` due `days` from now.
    CEvent& Event(uint16_t type, uint32_t days, uint16_t* index = nullptr) {
        // Zero days makes the event due on the current tick. The index is handed out only on
        // request, for callers that must link the event into a town.
        const uint16_t i = State().events.ScheduleIndex(State().world.tick + days * kTicksPerDay);
        CEvent& e = *State().events.GetEvent(i);
        e.type = type;
        if (index) *index = i;
        return e;
    }

    StubCouncilParchment window;
};

// ---- Town hall ----

TEST_F(CouncilMenusTest, TheCouncilRoomOpensToCouncillorsOnTheirCouncilDay) {
    struct Case {
        const char* what;
        uint32_t kind;
        uint8_t rank;
        bool sessionToday;
        bool seatWithElection;
        bool open;
    };
    // The first two rows differ only in the session, which shows that rank alone is not enough.
    // The last gives the highest rank but no council kind, so rank cannot make up for a missing
    // chamber.
    const Case cases[] = {
        {"councillor on the council's day", 0x20, 4, true, false, true},
        {"councillor, no session today", 0x20, 4, false, false, false},
        {"below councillor on the council's day", 0x40, 3, true, false, false},
        {"below councillor, seat with an election but no vote", 0x80, 3, true, true, false},
        {"a town without a council chamber", 0, 7, true, false, false},
    };
    for (const Case& c : cases) {
        CTownHallMenu hall;
        StubCouncilParchment w;
        Make(hall, w);
        // The world is shared by all rows. Without this removal the session scheduled for the
        // first row would still be found in the second, which expects none.
        State().events.RemoveAllOfType(EREIGNIS_STADTRATSSITZUNG);
        State().events.RemoveAllOfType(EREIGNIS_AELDERMANNWAHL);
        // Only the council bits are replaced and the rest of the situation stays. With kind 0 the
        // mask leaves no council bit set.
        Town().situation = (Town().situation & ~CTownHallMenu::kCouncilKinds) | c.kind;
        Me().townRank[0] = c.rank;
        if (c.sessionToday) Event(EREIGNIS_STADTRATSSITZUNG, 0).SetU8At(12, 0);
        // The hall under test stands in town 0, so 0 makes it the alderman's seat and 3 puts the
        // seat elsewhere.
        State().world.aldermanTown = c.seatWithElection ? 0 : 3;
        if (c.seatWithElection) Event(EREIGNIS_AELDERMANNWAHL, 0);
        // A fatal failure inside a helper only leaves that helper. This macro ends the test as
        // well, so the checks below never run on a menu that failed to open.
        ASSERT_NO_FATAL_FAILURE(OpenFromTown(hall)) << c.what;
        EXPECT_EQ(hall.GetButton(CTownHallMenu::kCouncilRoom).IsEnabled(), c.open) << c.what;
        // The menu is closed and settled before it and its window go out of scope and the next row
        // opens a new pair.
        w.Close();
        Settle(hall);
    }
}

TEST_F(CouncilMenusTest, TheCoffersFollowTheMayorAndTheGovernorsOfficeShowsOnlyInTheSeat) {
    CTownHallMenu hall;
    Make(hall, window);
    State().world.aldermanTown = 3;
    ASSERT_NO_FATAL_FAILURE(OpenFromTown(hall));
    EXPECT_FALSE(hall.GetButton(CTownHallMenu::kCoffers).IsEnabled());
    EXPECT_FALSE(hall.GetButton(CTownHallMenu::kGovernorOffice).IsVisible());
    // Elected while the menu is open: the coffers open at once; voted out,
    // they close.
    Town().mayor = uint8_t(Player());
    // The menu is neither closed nor reopened here: one frame has to be enough for it to pick up
    // the new mayor.
    Frame(hall);
    EXPECT_TRUE(hall.GetButton(CTownHallMenu::kCoffers).IsEnabled());
    Town().mayor = 2;
    Frame(hall);
    EXPECT_FALSE(hall.GetButton(CTownHallMenu::kCoffers).IsEnabled());
    window.Close();
    Settle(hall);
    // In the seat the office shows, open to the league's alderman.
    State().world.aldermanTown = 0;
    State().world.aldermanMerchant = uint8_t(Player());
    ASSERT_NO_FATAL_FAILURE(OpenFromTown(hall));
    EXPECT_TRUE(hall.GetButton(CTownHallMenu::kGovernorOffice).IsVisible());
    EXPECT_TRUE(hall.GetButton(CTownHallMenu::kGovernorOffice).IsEnabled());
    // Another holds the office: it is open to a candidate for it, who may
    // take the league's tasks there, and to nobody else.
    State().world.aldermanMerchant = 2;
    // Zero comes first, so the office must close after having been open for the alderman. The
    // values 1 and 4 show that any nonzero candidacy tried here counts, not just 1.
    for (const uint8_t candidate : {0, 1, 4}) {
        Me().aldermanCandidate = candidate;
        Frame(hall);
        EXPECT_EQ(hall.GetButton(CTownHallMenu::kGovernorOffice).IsEnabled(), candidate != 0) << int{candidate};
    }
    // Notices: none until the league posts one for a town.
    EXPECT_FALSE(hall.GetButton(CTownHallMenu::kNotices).IsEnabled());
    // The request sits in entry 4 while the hall is in town 0, so a notice need not concern the
    // town the player is visiting.
    State().world.townRequests[4].bytes[0] = 2;
    Frame(hall);
    EXPECT_TRUE(hall.GetButton(CTownHallMenu::kNotices).IsEnabled());
}

TEST_F(CouncilMenusTest, TheBellRingsFiveSecondsInThenEveryTenToTwentySeconds) {
    CTownHallMenu hall;
    Make(hall, window);
    // Read before the menu opens, because the first bell must count from this moment.
    const uint32_t opened = g_FrameClock.gameClock;
    ASSERT_NO_FATAL_FAILURE(OpenFromTown(hall));
    EXPECT_EQ(hall.GetBellTime(), opened + CTownHallMenu::kFirstBellMs);
    // The loop stops before a frame would pass the due time. With a first bell at 5000 ms, the
    // frame from 4900 to 5000 still runs and must stay silent: the bell rings only after its time,
    // not on it.
    while (g_FrameClock.gameClock + 100 <= opened + CTownHallMenu::kFirstBellMs) {
        Frame(hall, 100);
        ASSERT_FALSE(panel.IsAnimationRunning(CTownHallMenu::kBellAnimation)) << g_FrameClock.gameClock - opened;
    }
    for (int rings = 0; rings < 5; ++rings) {
        // Kept in a variable because ringing sets a new bell time; a loop reading GetBellTime
        // afresh would chase a moving target.
        const uint32_t due = hall.GetBellTime();
        while (g_FrameClock.gameClock <= due) Frame(hall, 50);
        EXPECT_TRUE(panel.IsAnimationRunning(CTownHallMenu::kBellAnimation));
        // Measured right after the frame that rang, so it is the newly rolled pause. It may be
        // 10000 to 19999 ms; 20000 is already too long.
        const uint32_t pause = hall.GetBellTime() - g_FrameClock.gameClock;
        EXPECT_GE(pause, 10000u);
        EXPECT_LT(pause, 20000u);
    }
}

// ---- Guild ----

TEST_F(CouncilMenusTest, MembersMayNotJoinAgainAndOnlyMembersSeeConvoysAndMembers) {
    CGuildMenu guild;
    Make(guild, window);
    for (bool member : {false, true}) {
        Me().guildMask = member ? 1u : 0u;
        ASSERT_NO_FATAL_FAILURE(OpenFromTown(guild));
        // The first button is the opposite of the fourth and fifth, and the others do not depend
        // on membership. The extra parentheses keep the macro from splitting the list at its
        // commas.
        EXPECT_EQ(Enabled(guild), (std::vector<bool>{!member, true, false, member, member, true, true})) << member;
        window.Close();
        Settle(guild);
    }
}

TEST_F(CouncilMenusTest, AnAuctionStartingOrEndingRebuildsTheColumnAtOnceKeepingTheChoice) {
    CGuildMenu guild;
    Make(guild, window);
    ASSERT_NO_FATAL_FAILURE(OpenFromTown(guild));
    Press(guild, 1);
    Frame(guild);
    ASSERT_EQ(guild.GetSelectedPage(), 1);
    EXPECT_FALSE(guild.GetButton(CGuildMenu::kAuctionRoom).IsEnabled());
    // Remembered to prove that the rebuild leaves the column in place instead of rolling it in
    // again from another height.
    const int firstRow = guild.GetButton(0).GetY();
    uint16_t index = kNoEvent;
    // The reference is kept so that the same auction can later be moved from stage 4, where the
    // room is open, to stage 8, where it is shut.
    CEvent& auction = Event(EREIGNIS_HAUS_VERSTEIGERUNG, 1, &index);
    auction.SetU8At(AuctionField::kStage, 4);
    // The town must point at the event; this is why the index was asked for above.
    Town().tailIndex = index;
    Frame(guild);
    EXPECT_TRUE(guild.GetButton(CGuildMenu::kAuctionRoom).IsEnabled());
    EXPECT_TRUE(guild.GetButton(1).IsChecked());
    EXPECT_EQ(guild.GetButton(0).GetY(), firstRow);
    // Knocked down: the room closes, the choice stays.
    auction.SetU8At(AuctionField::kStage, 8);
    Frame(guild);
    EXPECT_FALSE(guild.GetButton(CGuildMenu::kAuctionRoom).IsEnabled());
    EXPECT_TRUE(guild.GetButton(1).IsChecked());
    EXPECT_EQ(guild.GetSelectedPage(), 1);
    // The contracts are the window's page 8.
    Press(guild, CGuildMenu::kContracts);
    Frame(guild);
    // The button's index and the window's page number are separate numbers, so the check looks at
    // the last page the window was asked for.
    EXPECT_EQ(window.pages.back(), CGuildMenu::kContractsPage);
    // The window's own flag cleared: the menu rolls up.
    window.openFlag = false;
    // Settling on both sides of the frame lets a movement still under way finish and then the
    // roll-up run to its end; only the final state is checked.
    Settle(guild);
    Frame(guild);
    Settle(guild);
    EXPECT_EQ(guild.GetSlideState(), CMenuBase::kClosed);
}

// ---- City gate ----

TEST_F(CouncilMenusTest, TheGateSaysWhyTheEmissaryOrTheArmyWillNotTalk) {
    using S = CCityGateMenu::Standing;
    struct Case {
        S standing;
        std::string_view text;
    };
    // The fields read, in order: besieged, by the Prince, player is mayor, in his home town, rank.
    // A siege is answered before anything else, and home before rank: rank 7 away from home still
    // gets the home town line. The last row shows that being mayor does not replace the
    // councillor's rank.
    const Case cases[] = {
        {{true, true, true, true, 4}, "\\f1_La ciudad está siendo asediada por los ejércitos del Príncipe."_cp},
        {{true, true, false, true, 4},
         "\\f1_¡El oficial a cargo del ejército del Príncipe sólo hablará con el alcalde de esta ciudad!"_cp},
        {{true, false, true, true, 4}, "\\f1_La ciudad está siendo asediada por hordas de bárbaros."_cp},
        {{true, false, false, true, 4}, "\\f1_El jefe de los bárbaros solo hablará con el alcalde de esta ciudad."_cp},
        {{false, false, false, false, 7},
         "\\f1_Solo puedes dirigirte al emisario del Príncipe en tu ciudad de origen."_cp},
        {{false, false, false, true, 3},
         "\\f1_Debes ser consejero antes de que yo, el emisario del Príncipe, me digne a hablar contigo."_cp},
        {{false, false, false, true, 4}, ""},
        {{false, false, true, true, 0}, "\\f1_Debes ser consejero antes de que yo, el emisario del Príncipe, me digne a hablar contigo."_cp},
    };
    for (const Case& c : cases) EXPECT_EQ(CCityGateMenu::StatusText(c.standing), c.text) << c.text;
}

TEST_F(CouncilMenusTest, ACouncillorAtHomeMayUseTheEmissarysPagesButNotThePresents) {
    CCityGateMenu gate;
    Make(gate, window);
    Me().homeTown = 0;
    CTownGuard& guard = *State().world.GetTownGuard(0);
    // The request and the contract are in place before either rank is tried, so rank is the only
    // thing that changes between the two rounds.
    ASSERT_TRUE(guard.AddRequest(CPrinceRequest{.good = 2, .merchant = uint8_t(Player()), .amount = 5, .price = 10}));
    ASSERT_TRUE(guard.InsertContract(CSupplyContract{.merchant = uint8_t(Player()), .accepted = 1, .dueTick = 99999}));
    // The two ranks lie on either side of the councillor's threshold: 3 is refused and 4 is heard.
    for (uint8_t rank : {uint8_t(3), uint8_t(4)}) {
        Me().townRank[0] = rank;
        ASSERT_NO_FATAL_FAILURE(OpenFromTown(gate));
        EXPECT_EQ(Visible(gate), (std::vector<bool>{true, true, true, true, false, false, false, false}));
        const bool heard = rank >= CCityGateMenu::kCouncillorRank;
        // The fifth button, the land route, is enabled although the list above has it hidden. The
        // first stays shut even for a councillor, since presents need the mayor.
        EXPECT_EQ(Enabled(gate), (std::vector<bool>{false, heard, heard, heard, true, false, false, false})) << int(rank);
        window.Close();
        Settle(gate);
    }
    // The mayor may bring presents.
    Town().mayor = uint8_t(Player());
    ASSERT_NO_FATAL_FAILURE(OpenFromTown(gate));
    EXPECT_TRUE(gate.GetButton(CCityGateMenu::kPresents).IsEnabled());
}

TEST_F(CouncilMenusTest, TheLandRouteShowsOnlyInTheAldermansTaskTownsAndASiegeSwitchesTheColumn) {
    CCityGateMenu gate;
    Make(gate, window);
    Me().aldermanCandidate = 1;
    CEvent& task = Event(EREIGNIS_ELDERMANNAUFGABE, 20);
    task.SetU8At(task::kKind, task::kLandRoute);
    task.SetU8At(task::kHolder, uint8_t(Player()));
    task.SetU8At(task::kStarted, 1);
    // Bytes 16 and 17 hold the two ends of the route, here towns 2 and 0. The gate is in town 0,
    // so one matching end is enough to show the button.
    task.SetU8At(16, 2);
    task.SetU8At(17, 0);
    ASSERT_NO_FATAL_FAILURE(OpenFromTown(gate));
    EXPECT_TRUE(gate.GetButton(CCityGateMenu::kLandRoute).IsVisible());
    // Open to anybody, even one the emissary will not hear.
    EXPECT_TRUE(gate.GetButton(CCityGateMenu::kLandRoute).IsEnabled());
    EXPECT_EQ(gate.GetShownCount(), 5);
    // A task between two other towns: no land route here.
    task.SetU8At(17, 1);
    Frame(gate);
    EXPECT_FALSE(gate.GetButton(CCityGateMenu::kLandRoute).IsVisible());
    EXPECT_EQ(gate.GetShownCount(), 4);

    // The siege begins: in the next frame the column is the army's.
    window.orderGiven = true;
    Frame(gate);
    EXPECT_EQ(Visible(gate), (std::vector<bool>{false, false, false, false, false, true, true, true}));
    // The army's three buttons replace the emissary's four; they are not added below them.
    EXPECT_EQ(gate.GetShownCount(), 3);
    EXPECT_TRUE(gate.IsSiegeMode());
    const int top = gate.GetButton(CCityGateMenu::kAttack).GetY();
    const int h = gate.GetButton(CCityGateMenu::kAttack).GetHeight();
    // Surrender must follow directly under attack with a gap of a quarter button, rounded down: a
    // height of 42 gives a step of 42 + 10 = 52.
    EXPECT_EQ(gate.GetButton(CCityGateMenu::kSurrender).GetY(), top + h + h / 4);
    window.orderGiven = false;
    Frame(gate);
    // Four and not five, because the task still runs between towns 2 and 1 and the land route
    // stays hidden after the siege.
    EXPECT_EQ(gate.GetShownCount(), 4);
}

} // namespace
} // namespace velmora
