// The league's boycotts, blockades and war fleets: who is called up, the
// fleet and the reckoning with those who stayed away, the boycott's port
// watch, the blockade's end and the fleet's break-up, and the war fleet's
// gathering, hunt, homecoming and report, through a save and a load.

#include "../world/TownDayKit.h"
#include "kit/SmallGame.h"
#include "kit/StateHash.h"
#include "kit/TestSession.h"
#include "rules/ConvoyMoves.h"
#include "rules/EventDispatch.h"
#include "rules/LeagueActions.h"
#include "rules/PirateNests.h"
#include "rules/Tick.h"
#include "rules/WarFleetReport.h"
#include "session/GameSession.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/EventQueue.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/TownTable.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

constexpr uint8_t kLeagueTarget = 3;    // the town boycotted or blockaded
constexpr uint8_t kLeagueSeat = 2;  // the league's meeting town
constexpr uint16_t kFiveShipMerchant = 0;    // a human with five ships
constexpr uint16_t kTenShipMerchant = 1;    // a human with ten ships and twelve active
// He has the same ten ships as the merchant above, but an active count of ten instead of twelve.
// The call-up test expects no slot for him, so the pair shows that ships at hand alone do not get
// a merchant called up.
constexpr uint16_t kIdleFleetMerchant = 4; // a human with ten ships, only ten active

// Keeps the picture kind and its first number, which the fleet test reads as the town, and drops
// the rest. It is the game's view only between two SetGameView calls, so a test must put the old
// view back before this object goes out of scope.
class LeaguePictureView : public IGameView {
public:
    void ShowEventPicture(int kind, int first, int, std::string_view, std::string_view) override { pictures.push_back({kind, static_cast<uint8_t>(first)}); }
    std::vector<std::pair<int, uint8_t>> pictures;
};

class LeagueActions : public ::testing::Test {
protected:
    // The towns' sea approaches and the chart come from the data set.
    static void SetUpTestSuite() {
        // The working directory belongs to the whole process, so the old one is kept here and put
        // back after the last test of the suite. Without that, later suites would resolve their
        // relative paths against the data directory.
        old() = std::filesystem::current_path();
        std::filesystem::current_path(VELMORA_DATA_DIR);
    }
    static void TearDownTestSuite() { std::filesystem::current_path(old()); }
    // A function-local static gives both static suite hooks the same path object, without a
    // separate definition outside the class.
    static std::filesystem::path& old() {
        static std::filesystem::path path;
        return path;
    }

    void SetUp() override { state = Fresh(); }

    // Static and free of the fixture's own state, so that the save test can make a second state
    // beside the first. It loads the town table and the chart and sets the seat, but MakeWorld or
    // a load must still fill the world.
    static std::unique_ptr<CGameState> Fresh() {
        auto s = std::make_unique<CGameState>();
        std::string error;
        // EXPECT is used because an ASSERT cannot stand in a function that returns a value. The &&
        // stops at the first failure, so when the town table does not load the chart is not tried
        // and the printed error is empty.
        EXPECT_TRUE(s->townTable.LoadAll() && s->navigator.Load(&error)) << error;
        // Slot 0 is the host's. The boycott test depends on it, since it expects an accusation
        // from slot 0 and none from slot 1.
        s->seat.ownSlot = 0;
        s->seat.localMerchant = 0;
        return s;
    }

    // Ten league towns and five merchants: 0, 1 and 4 human, 2 and 3 the
    // computer merchants who give the warships.
    void MakeWorld() {
        MakeTownWorld(*state, 10, 5);
        CWorld& world = state->world;
        for (uint32_t t = 0; t < world.GetTownCount(); ++t) world.GetTown(t)->situation |= TownSituation::kLeagueTown;
        // Clearing the flags makes these three human. Merchants 2 and 3 keep what MakeTownWorld
        // gave them, and the tests count on them both for the two warships and for getting no
        // letters.
        for (uint16_t m : {kFiveShipMerchant, kTenShipMerchant, kIdleFleetMerchant}) world.GetMerchant(m)->computerFlags = 0;
        world.aldermanTown = kLeagueSeat;
        AddShips(kFiveShipMerchant, 5);
        AddShips(kTenShipMerchant, 10);
        AddShips(kIdleFleetMerchant, 10);
        // Both counts are written after AddShips, so they stand whatever adding the ships did to
        // them. Twelve earns this merchant both slots of a blockade, while ten earns the next one
        // none, so changing either number changes who is called up.
        world.GetMerchant(kTenShipMerchant)->activeShips = 12;
        world.GetMerchant(kIdleFleetMerchant)->activeShips = 10;
        // The towns' shared routes and sea spots, which a started game builds
        // and a load builds again: roaming pirates pick their spots from
        // them, so a world without them would sail otherwise once loaded.
        state->navigator.BuildTownRoutes(world, state->townTable);
    }
    // The ships lie idle in kLeagueTarget, the town of the boycott and the blockade. A war fleet
    // musters at kLeagueSeat instead, so a test that sends one of these ships there moves it to
    // that town first.
    void AddShips(uint16_t m, int n) {
        // One name of the name lists for all, as a load would match it.
        if (shipName == 0xFFFF) state->names.AddShipName("Velero", &shipName);
        const uint16_t name = shipName;
        for (int i = 0; i < n; ++i) {
            const uint16_t s = AddFleetShip(*state, static_cast<uint8_t>(m), kLeagueTarget, "Velero", kShipIdle);
            Ship(s).nameIndex = name;
            Ship(s).weapons[0] = 0;
            Ship(s).town = kLeagueTarget;
        }
    }

    // Makes the event by hand at the stage a test wants, so the stages before it need not run. The
    // parameters are first filled with 0xFF, which leaves the call-up slots at 255, the mark of an
    // empty slot; only then are the deadline, town and stage written, and filling later would wipe
    // them.
    uint16_t Action(uint16_t type, uint8_t stage, uint8_t town = kLeagueTarget) {
        const uint16_t i = state->events.ScheduleIndex(state->world.tick);
        CEvent& ev = *state->events.GetEvent(i);
        ev.type = type;
        ev.params.fill(0xFF);
        ev.SetU32At(league::kDeadline, 0);
        ev.SetU8At(league::kTown, town);
        ev.SetU8At(league::kStage, stage);
        return i;
    }
    // Looked up by index at each use, so that no test holds a reference to an event across a Run
    // that might schedule others.
    CEvent& Ev(uint16_t i) { return *state->events.GetEvent(i); }
    CShip& Ship(uint16_t i) { return *state->ships.GetShip(i); }
    // Calls the handler directly, so the clock stands still and the order of the queue plays no
    // part; a test that needs time to pass sets world.tick itself. True means that the event goes
    // on at its new dueTick, false that it is over. Nothing is removed from the queue here.
    bool Run(uint16_t i) { return OnBoykottBlockadeKriegsflotte(*state, i, Ev(i)); }
    // Each slot is one byte with a merchant's index, or 255 when it is empty. A merchant may stand
    // in two slots, and then he owes two ships.
    std::vector<uint8_t> Slots(uint16_t i) {
        std::vector<uint8_t> out;
        for (int s = 0; s < league::kCallUpSlots; ++s) out.push_back(Ev(i).U8At(league::kCalledUp + s));
        return out;
    }
    // The letters of a type the merchant holds.
    std::vector<const CLetter*> Letters(uint16_t m, uint8_t type) {
        std::vector<const CLetter*> out;
        // The pointers lead into the letter pool, which can grow when a letter is posted, so fetch
        // the list again after a Run instead of keeping it.
        for (uint16_t l : state->letters.ListOf(m))
            if (state->letters.GetLetter(l)->type == type) out.push_back(state->letters.GetLetter(l));
        return out;
    }
    uint16_t FirstShipOf(uint16_t m) { return state->world.GetMerchant(m)->firstShip; }
    // A settlement's pirate convoy out at sea, among the ships already
    // sailing; the lead of the pirates.
    uint16_t PiratesAtSea() {
        // One ordinary ship is put to sea before the pirates, so that they do not join an empty
        // sea. It leaves the port list before ReturnToSea takes it, or it would be claimed by two
        // lists at once.
        const uint16_t sailing = FirstShipOf(kIdleFleetMerchant);
        state->ships.RemoveFromPortList(sailing);
        Ship(sailing).state = kShipAtSea;
        state->ships.ReturnToSea(sailing);
        SetupNest(*state, 0, 1, 1, 0);
        // The ships in the nest's harbour are made fit to sail: full hull, and a captain for those
        // that have none. Ships that already have a captain keep him, so no person is left without
        // a ship.
        state->ships.Ships().ForEachInChain(state->ships.Nest(0)->harbour, &CShip::next, [&](uint16_t, CShip& s) {
            s.hull = s.maxHull;
            if (!s.HasCaptain(state->ships)) s.captain = state->ships.AllocCaptain(state->world, true);
            state->ships.GetPerson(s.captain)->kind = 40;
        });
        LaunchPirates(*state, 0, 2, 300);
        // The pirates' convoy is taken from the head of the convoy list, which holds as long as
        // the launch puts new convoys there. The check of its state on the next line would show
        // another convoy standing first.
        const CConvoy* pirates = state->ships.GetConvoy(state->ships.convoyList);
        EXPECT_TRUE(pirates && pirates->state == kShipPirate);
        // Without a convoy the caller gets kNoIndex, so the test fails on its checks and does not
        // crash on a null pointer.
        return pirates ? pirates->lead : kNoIndex;
    }

    std::unique_ptr<CGameState> state;
    uint16_t shipName = 0xFFFF;
};

// Fills up with 255, the empty mark, to the full number of slots, so that a test names only the
// leading ones. An empty list stands for an event where nobody is called up or all slots are
// settled.
std::vector<uint8_t> CallUpSlotList(std::initializer_list<uint8_t> taken) {
    std::vector<uint8_t> v(taken);
    v.resize(league::kCallUpSlots, 255);
    return v;
}

TEST_F(LeagueActions, TheCallUpAsksTheAbleAndTellsEveryHuman) {
    MakeWorld();
    SetupNest(*state, 0, 1, 1, 0);
    // The pirate hunted: the captain of the settlement's first captained ship.
    const uint8_t first = 7, family = 9;
    // Ships without a captain are passed over; the first one that has a captain gets the two
    // names, and the walk stops there. The war fleet's letter must carry exactly these, 7 and 9,
    // while the other two actions leave the bytes at 0.
    state->ships.Ships().ForEachInChain(state->ships.Nest(0)->fleet, &CShip::nextOfOwner, [&](uint16_t, const CShip& s) {
        if (!s.HasCaptain(state->ships)) return Walk::Next;
        state->ships.GetPerson(s.captain)->firstName = first;
        state->ships.GetPerson(s.captain)->familyName = family;
        return Walk::Stop;
    });
    struct Case {
        uint16_t type;
        std::vector<uint8_t> slots;
        uint8_t small, large; // each one's slots in his letter
    } cases[] = {
        // A boycott keeps one slot of a merchant; his second entry is dropped.
        {EREIGNIS_BOYKOTT, CallUpSlotList({kTenShipMerchant}), 0, 1},
        // A blockade or a war fleet gives him both of his entries.
        {EREIGNIS_BLOCKADE, CallUpSlotList({kTenShipMerchant, kTenShipMerchant, kFiveShipMerchant}), 1, 2},
        {EREIGNIS_KRIEGSFLOTTE, CallUpSlotList({kTenShipMerchant, kTenShipMerchant, kFiveShipMerchant}), 1, 2},
    };
    for (const Case& c : cases) {
        // Each case expects exactly one letter per human, so the letters of the case before have
        // to go first.
        state->letters.Clear();
        const uint16_t i = Action(c.type, league::kStageCallUp);
        const uint32_t due = Ev(i).dueTick;
        EXPECT_TRUE(Run(i));
        EXPECT_EQ(Slots(i), c.slots) << c.type;
        EXPECT_EQ(Ev(i).U8At(league::kStage), league::kStageFleet);
        // The next stage falls on the first tick of the following day, a day being 256 ticks. From
        // a due tick of 300 the sum is 556, and clearing the low byte gives 512.
        EXPECT_EQ(Ev(i).dueTick, (due + 256) & ~0xFFu);
        for (uint16_t m : {kFiveShipMerchant, kTenShipMerchant, kIdleFleetMerchant}) {
            const std::vector<const CLetter*> got = Letters(m, 72);
            ASSERT_EQ(got.size(), 1u) << c.type << " merchant " << m;
            const uint8_t expected = m == kFiveShipMerchant ? c.small : m == kTenShipMerchant ? c.large : 0;
            // Byte 13 of the letter counts the slots this merchant holds. Byte 11 tells the kind
            // of action, byte 12 the town, and bytes 14 and 15 the first and family name of the
            // pirate.
            EXPECT_EQ(got[0]->U8At(13), expected) << c.type << " merchant " << m;
            EXPECT_EQ(got[0]->U8At(11), c.type == EREIGNIS_KRIEGSFLOTTE ? 2 : c.type - 35);
            EXPECT_EQ(got[0]->U8At(12), kLeagueTarget);
            EXPECT_EQ(got[0]->U8At(14), c.type == EREIGNIS_KRIEGSFLOTTE ? first : 0);
            EXPECT_EQ(got[0]->U8At(15), c.type == EREIGNIS_KRIEGSFLOTTE ? family : 0);
        }
        EXPECT_TRUE(Letters(2, 72).empty()) << "computer merchants are not written to";
    }
    // Nobody has ships at hand: nobody is called up, every human still hears.
    for (uint16_t m : {kFiveShipMerchant, kTenShipMerchant, kIdleFleetMerchant})
        state->ships.Ships().ForEachInChain(FirstShipOf(m), &CShip::nextOfOwner,
                                            [](uint16_t, CShip& s) { s.state = kShipInRepair; });
    state->letters.Clear();
    const uint16_t i = Action(EREIGNIS_BLOCKADE, league::kStageCallUp);
    Run(i);
    EXPECT_EQ(Slots(i), CallUpSlotList({}));
    for (uint16_t m : {kFiveShipMerchant, kTenShipMerchant, kIdleFleetMerchant}) {
        ASSERT_EQ(Letters(m, 72).size(), 1u);
        EXPECT_EQ(Letters(m, 72)[0]->U8At(13), 0);
    }
}

TEST_F(LeagueActions, AShipInTheFleetAnswersACallAndTheRestAreReproached) {
    MakeWorld();
    LeaguePictureView view;
    // The old view is handed back on the swap and restored right after the Run, because the
    // recording one lives on this test's stack.
    IGameView* oldView = SetGameView(&view);
    const uint16_t i = Action(EREIGNIS_BLOCKADE, league::kStageFleet);
    // A slot naming no merchant is passed over.
    for (int s = 0; s < 4; ++s) Ev(i).SetU8At(league::kCalledUp + s, std::array<uint8_t, 4>{kTenShipMerchant, kFiveShipMerchant, kTenShipMerchant, 200}[s]);
    const uint32_t due = Ev(i).dueTick;
    EXPECT_TRUE(Run(i));
    SetGameView(oldView);
    EXPECT_EQ(view.pictures, (std::vector<std::pair<int, uint8_t>>{{23, kLeagueTarget}}));
    EXPECT_TRUE(state->world.GetTown(kLeagueTarget)->situation & league::kBoycotted);
    EXPECT_EQ(Ev(i).U8At(league::kStage), league::kStageReckoning);
    // 2304 ticks are nine days of 256, the time the merchants have to send their ships before the
    // reckoning.
    EXPECT_EQ(Ev(i).dueTick, due + 2304);
    const uint16_t fleet = Ev(i).U16At(league::kFleet);
    const CConvoy* c = state->ships.GetConvoy(fleet);
    ASSERT_TRUE(c && c->IsUsed());
    EXPECT_EQ(c->state, kShipHoldingOff2);
    // At this point no human has sent a ship, so the fleet consists of the computer merchants'
    // warships alone. A merchant's own ship therefore makes three, as the blockade test counts at
    // the end.
    EXPECT_EQ(state->ships.CountConvoyShips(fleet), 2) << "two warships of the computer merchants";

    // The small merchant sends a ship: his slot is answered.
    const uint16_t sent = FirstShipOf(kFiveShipMerchant);
    ASSERT_TRUE(CanServeEvent(*state, fleet, sent));
    // JoinConvoy is given a ship of the convoy, not the convoy's index, hence firstShip. Joining
    // empties a slot of the ship's owner: the slots 1, 0, 1, 200 become 1, 255, 1, 200.
    ASSERT_TRUE(JoinConvoy(*state, c->firstShip, sent));
    EXPECT_EQ(Slots(i), CallUpSlotList({kTenShipMerchant, 255, kTenShipMerchant, 200}));
    EXPECT_FALSE(IsWarFleetOf(*state, fleet)) << "a blockade's fleet";

    // Both esteem values are read after the ship has joined, so the difference below comes from
    // the reckoning alone.
    const int16_t smallEsteem = state->world.GetMerchant(kFiveShipMerchant)->esteem;
    const int16_t largeEsteem = state->world.GetMerchant(kTenShipMerchant)->esteem;
    EXPECT_TRUE(Run(i));
    EXPECT_EQ(Slots(i), CallUpSlotList({}));
    EXPECT_TRUE(Letters(kFiveShipMerchant, 76).empty());
    ASSERT_EQ(Letters(kTenShipMerchant, 76).size(), 1u);
    EXPECT_EQ(Letters(kTenShipMerchant, 76)[0]->U8At(13), 2) << "both of his slots stayed empty";
    // He still stands in two slots and loses 120 in all, which is 60 for each. The slot with 200
    // costs nobody anything, yet it too is emptied by the reckoning.
    EXPECT_EQ(state->world.GetMerchant(kTenShipMerchant)->esteem, largeEsteem - 120) << "one penalty per slot";
    EXPECT_EQ(state->world.GetMerchant(kFiveShipMerchant)->esteem, smallEsteem);
    EXPECT_EQ(Ev(i).U8At(league::kStage), league::kStageBlockadeWatch);
    EXPECT_TRUE(state->world.GetTown(kLeagueTarget)->situation & league::kBlockaded);
}

TEST_F(LeagueActions, TheBoycottReportsAShipEnteringThePort) {
    MakeWorld();
    CTown& town = *state->world.GetTown(kLeagueTarget);
    const uint16_t entering = FirstShipOf(kTenShipMerchant);
    Ship(entering).state = kShipEntering;
    for (int32_t slot : {0, 1}) {
        state->seat.ownSlot = slot;
        state->outbox.clear();
        const uint16_t i = Action(EREIGNIS_BOYKOTT, league::kStagePortWatch);
        // Ten days ahead, so the deadline cannot end the port watch during this one Run and only
        // the entering ship matters.
        Ev(i).SetU32At(league::kDeadline, state->world.tick + 2560);
        const uint32_t due = Ev(i).dueTick;
        EXPECT_TRUE(Run(i));
        // The usual pause of 69 ticks is added first, then the time is moved to the start of the
        // day after that. A due tick of 200 gives 525 and so 512, not 256, because 269 already
        // lies in the next day.
        EXPECT_EQ(Ev(i).dueTick, (due + 69 + 256) & ~0xFFu) << "the next look the next day";
        if (slot == 0) {
            ASSERT_EQ(state->outbox.size(), 1u);
            const CGameCommand& cmd = state->outbox[0];
            EXPECT_EQ(cmd.id, kAccuse);
            EXPECT_EQ(std::vector<int32_t>({cmd.a1, cmd.a2, cmd.a3, cmd.a4}),
                      std::vector<int32_t>({kTenShipMerchant, 1, 256, kLeagueTarget}));
        } else {
            EXPECT_TRUE(state->outbox.empty()) << "only the host reports";
        }
        // The event of this pass is removed so that the second slot starts with its own event
        // alone.
        state->events.RemoveAllOfType(EREIGNIS_BOYKOTT);
    }
    // Without ships coming in, the watch runs every 69 ticks; after its ten
    // days the second phase holds for up to 28 days or until the poor rise.
    Ship(entering).state = kShipIdle;
    const uint16_t i = Action(EREIGNIS_BOYKOTT, league::kStagePortWatch);
    // The deadline lies 60 ticks on and the next look 69, so the next look would come too late and
    // a single Run already moves on to the long watch.
    Ev(i).SetU32At(league::kDeadline, Ev(i).dueTick + 60);
    const uint32_t due = Ev(i).dueTick;
    Run(i);
    EXPECT_EQ(Ev(i).dueTick, due + 69);
    EXPECT_EQ(Ev(i).U8At(league::kStage), league::kStageLongWatch);
    // 7168 ticks are 28 days of 256, counted from the new due tick and not from the old deadline.
    EXPECT_EQ(Ev(i).U32At(league::kDeadline), due + 69 + 7168);
    // The poor hold out at -10 and rise at -11, so the two values mark the exact limit. The
    // blockade has a lower one, between -20 and -21.
    town.satisfaction[2] = -10;
    Run(i);
    EXPECT_EQ(Ev(i).U8At(league::kStage), league::kStageLongWatch);
    town.satisfaction[2] = -11;
    // A real good is entered first; otherwise the 255 expected after the end, which means none,
    // could simply be the value it had before.
    town.scarceGood = 4;
    Run(i);
    EXPECT_EQ(Ev(i).U8At(league::kStage), league::kStageEnd);
    EXPECT_EQ(town.scarceGood, 255);
}

TEST_F(LeagueActions, TheBlockadeEndsWhenThePoorSufferAndTheFleetBreaksUp) {
    MakeWorld();
    CTown& town = *state->world.GetTown(kLeagueTarget);
    const uint16_t i = Action(EREIGNIS_BLOCKADE, league::kStageFleet);
    Run(i);
    const uint16_t fleet = Ev(i).U16At(league::kFleet);
    const uint16_t sent = FirstShipOf(kTenShipMerchant);
    // The ship must join between the two runs. The Run before it forms the fleet, and the one
    // after it reckons with the absent and starts the watch.
    ASSERT_TRUE(JoinConvoy(*state, state->ships.GetConvoy(fleet)->firstShip, sent));
    Run(i);
    ASSERT_EQ(Ev(i).U8At(league::kStage), league::kStageBlockadeWatch);
    struct Day {
        int16_t poor;
        uint8_t stage;
    } days[] = {{0, league::kStageBlockadeWatch}, {-20, league::kStageBlockadeWatch}, {-21, league::kStageEnd}};
    for (const Day& d : days) {
        town.satisfaction[2] = d.poor;
        const uint32_t due = Ev(i).dueTick;
        Run(i);
        EXPECT_EQ(Ev(i).U8At(league::kStage), d.stage) << d.poor;
        // While the blockade holds, the town is looked at once a day, every 256 ticks. Once it is
        // to end, the last stage follows on the very next tick.
        EXPECT_EQ(Ev(i).dueTick, due + (d.stage == league::kStageEnd ? 1 : 256)) << d.poor;
    }
    // A fleet away from the convoy list (fighting) is waited for.
    ASSERT_TRUE(state->ships.UnlinkConvoyFromList(state->ships.convoyList, fleet));
    const uint32_t due = Ev(i).dueTick;
    EXPECT_TRUE(Run(i));
    // The fleet's record is still in use but hangs in no list, so the event stays at its end stage
    // and tries again 32 ticks later.
    EXPECT_EQ(Ev(i).dueTick, due + 32);
    // Links the fleet back in at the head by hand. Its next must be set before the head is
    // overwritten, or the rest of the list would be lost.
    state->ships.GetConvoy(fleet)->next = state->ships.convoyList;
    state->ships.convoyList = fleet;

    EXPECT_FALSE(Run(i));
    for (uint16_t m : {kFiveShipMerchant, kTenShipMerchant, kIdleFleetMerchant}) {
        ASSERT_EQ(Letters(m, 92).size(), 1u);
        // The low byte is the town and the high byte is 1, so town 3 reads as 259. The word at 14
        // counts the merchant's own ships in the fleet, which is one for the man who sent a ship.
        EXPECT_EQ(Letters(m, 92)[0]->U16At(12), kLeagueTarget + 256);
        EXPECT_EQ(Letters(m, 92)[0]->U16At(14), m == kTenShipMerchant ? 1 : 0);
    }
    EXPECT_FALSE(town.situation & (league::kBlockaded | league::kBoycotted));
    EXPECT_EQ(state->ships.CountConvoyShips(fleet), 0);
    // The three ships lie idle at the head of the port list.
    uint16_t p = state->ships.portList;
    // Two warships and the ship sent make three. They are found by following next from the head,
    // so they must lie there together with no other ship between them.
    for (int k = 0; k < 3; ++k, p = Ship(p).next) {
        EXPECT_EQ(Ship(p).state, kShipIdle);
        EXPECT_EQ(Ship(p).timer, 32);
        EXPECT_EQ(Ship(p).convoy, kNoIndex);
    }
}

TEST_F(LeagueActions, ABlockadeWhoseFleetWasFreedStillEnds) {
    MakeWorld();
    CTown& town = *state->world.GetTown(kLeagueTarget);
    const uint16_t i = Action(EREIGNIS_BLOCKADE, league::kStageFleet);
    Run(i);
    Run(i);
    const uint16_t fleet = Ev(i).U16At(league::kFleet);
    // The convoy was sunk and its record freed.
    state->ships.UnlinkConvoyFromList(state->ships.convoyList, fleet);
    // Unlinked first, then freed, so the list never runs through a freed record. The event still
    // holds the old index. Unlike the fleet that is only off the list in the test before, this one
    // can never come back, so waiting for it would keep the blockade going for ever.
    state->ships.FreeConvoy(state->world, 0, fleet);
    Ev(i).SetU8At(league::kStage, league::kStageEnd);
    EXPECT_FALSE(Run(i));
    EXPECT_FALSE(town.situation & (league::kBlockaded | league::kBoycotted));
    EXPECT_EQ(Letters(kTenShipMerchant, 92).size(), 1u);
}

TEST_F(LeagueActions, AWarFleetGathersHuntsTheFirstPirateAndComesHome) {
    MakeWorld();
    CWorld& world = state->world;
    const uint16_t pirateLead = PiratesAtSea();

    const uint16_t i = Action(EREIGNIS_KRIEGSFLOTTE, league::kStageFleet, kLeagueSeat);
    Run(i);
    const uint16_t fleet = Ev(i).U16At(league::kFleet);
    CConvoy& c = *state->ships.GetConvoy(fleet);
    EXPECT_EQ(c.state, kShipConvoyStandby);
    EXPECT_TRUE(IsWarFleetOf(*state, fleet));
    // The first Run only musters the fleet. It counts as active after the second, the reckoning,
    // and the report of a ship lost at sea is tested on a fleet in that condition.
    EXPECT_FALSE(IsActiveWarFleetOf(*state, fleet)) << "still mustering";
    Run(i);
    EXPECT_EQ(Ev(i).U8At(league::kStage), league::kStageGather);
    EXPECT_EQ(Ev(i).U32At(8), 0u) << "no results yet";
    EXPECT_TRUE(IsActiveWarFleetOf(*state, fleet));

    // 64 ticks lying still, then out from the town's approach point.
    int runs = 0;
    // The limit of 100 ends the loop if the fleet never sails; the count of 65 below then fails
    // instead of the test hanging. Of the 65 runs, 64 are spent lying still and the last one
    // starts the voyage.
    while (Ev(i).U8At(league::kStage) == league::kStageGather && runs < 100) {
        Run(i);
        ++runs;
    }
    EXPECT_EQ(runs, 65);
    state->ships.Ships().ForEachInChain(c.firstShip, &CShip::next,
                                        [&](uint16_t, const CShip& s) { EXPECT_EQ(s.state, c.state); });
    const uint32_t due = Ev(i).dueTick;
    // The clock is moved to the due tick, because Run does not do it and the deadline of the hunt
    // is checked against that tick.
    world.tick = due;
    Run(i);
    EXPECT_EQ(Ev(i).U8At(league::kStage), league::kStageHunt);
    // 31 days of 256 ticks, which is 7936, and 75 more for each step of the convoy's index. Fleet
    // 2 would hunt until due + 8086, so two fleets that start on the same tick do not come home
    // together.
    EXPECT_EQ(Ev(i).U32At(league::kDeadline), due + 7936 + 75u * fleet);
    const TownTableEntry& home = state->townTable.Get(world.GetTown(kLeagueSeat)->tableId);
    const CShip& lead = Ship(c.lead);
    EXPECT_EQ(lead.ChartX(), home.approachX);
    EXPECT_EQ(lead.ChartY(), home.approachY);
    EXPECT_EQ(lead.state, kShipWarFleet);
    EXPECT_EQ(lead.chaseTarget, pirateLead) << "the first pirate lead of the settlements";

    // Time up: home, and every human reads the report.
    world.tick = Ev(i).U32At(league::kDeadline) + 1;
    // The clock stands one tick past the deadline, so this run calls off the hunt and turns the
    // fleet homeward.
    Run(i);
    EXPECT_EQ(Ev(i).U8At(league::kStage), league::kStageReturn);
    // The lead ship is set down four chart units from the town's approach point instead of sailing
    // there. That is near enough for the next run to count the fleet as home.
    Ship(c.lead).SetChartPos(home.approachX + 4, home.approachY);
    EXPECT_FALSE(Run(i));
    for (uint16_t m : {kFiveShipMerchant, kTenShipMerchant, kIdleFleetMerchant}) EXPECT_EQ(Letters(m, 61).size(), 1u) << m;
    EXPECT_TRUE(Letters(2, 61).empty());
    EXPECT_EQ(c.state, kShipAtSea);
}

TEST_F(LeagueActions, AWarFleetInBattleAtItsReturnEndsWithoutReports) {
    MakeWorld();
    const uint16_t i = Action(EREIGNIS_KRIEGSFLOTTE, league::kStageFleet, kLeagueSeat);
    Run(i);
    Run(i);
    const uint16_t fleet = Ev(i).U16At(league::kFleet);
    state->ships.GetConvoy(fleet)->state = kShipInBattle;
    // The stage is set by hand to skip the hunt. A war fleet in battle at this stage is not waited
    // for, unlike a blockade fleet that is off the list: the event ends at once and no merchant
    // gets a report.
    Ev(i).SetU8At(league::kStage, league::kStageReturn);
    EXPECT_FALSE(Run(i));
    EXPECT_TRUE(Letters(kFiveShipMerchant, 61).empty());
}

TEST_F(LeagueActions, AShipLostAtSeaInAHuntingFleetIsReported) {
    MakeWorld();
    const uint16_t i = Action(EREIGNIS_KRIEGSFLOTTE, league::kStageFleet, kLeagueSeat);
    Run(i);
    const uint16_t fleet = Ev(i).U16At(league::kFleet);
    const uint16_t sent = FirstShipOf(kTenShipMerchant);
    Ship(sent).strength = 72;
    // AddShips laid the ship in the other town, so it is moved to where the war fleet musters
    // before it joins.
    Ship(sent).town = kLeagueSeat;
    ASSERT_TRUE(JoinConvoy(*state, state->ships.GetConvoy(fleet)->firstShip, sent));
    Run(i);
    // Worn to nothing at sea.
    Ship(sent).hull = 1;
    // Rounds the tick down to a multiple of four, 103 to 100 for example, so that the move does
    // not hang on the tick the world happens to have.
    state->world.tick &= ~3u;
    ConvoyMove(*state, fleet, false);
    const std::vector<CWarFleetResult>* results = state->events.WarFleetResults(i);
    ASSERT_TRUE(results);
    ASSERT_EQ(results->size(), 1u);
    // Kind 2 is a ship lost at sea, which the report words as sunk in a storm. The entry carries
    // the owner and the index of the ship's name, not the ship itself.
    EXPECT_EQ(results->front(), (CWarFleetResult{2, static_cast<uint8_t>(kTenShipMerchant), Ship(sent).nameIndex}));
}

TEST_F(LeagueActions, AHuntingFleetSavedAndLoadedRunsOnAlike) {
    MakeWorld();
    PiratesAtSea();
    const uint16_t i = Action(EREIGNIS_KRIEGSFLOTTE, league::kStageFleet, kLeagueSeat);
    // Into the hunt, with a result already written.
    AdvanceTime(*state, state->world.tick + 10 * kTicksPerDay);
    // Ten days have run through the queue, so it is checked first that index i still holds this
    // event and that the fleet has reached the hunt.
    ASSERT_EQ(Ev(i).type, EREIGNIS_KRIEGSFLOTTE);
    ASSERT_EQ(Ev(i).U8At(league::kStage), league::kStageHunt);
    state->events.AddWarFleetResult(i, CWarFleetResult{0, static_cast<uint8_t>(kTenShipMerchant), 300});

    ByteWriter saved;
    TestSession().SaveGameState(*state, saved);
    auto loaded = Fresh();
    ByteReader r(saved.Data());
    std::string error;
    ASSERT_TRUE(TestSession().LoadGameState(*loaded, r, false, &error)) << error;
    // The seat is set again after the load, so that both states run as the host for merchant 0
    // whatever the load did to it.
    loaded->seat.ownSlot = 0;
    loaded->seat.localMerchant = 0;
    // The session keeps its rand beside the save image.
    loaded->rand = state->rand;
    // What the chart gives beside the image, built again by the load: the
    // pirates roam to the same spots in both.
    ASSERT_EQ(loaded->navigator.TownRoutesSize(), state->navigator.TownRoutesSize());
    for (uint32_t t = 0; t < state->world.GetTownCount(); ++t)
        EXPECT_EQ(loaded->navigator.SeaSpots(t), state->navigator.SeaSpots(t)) << "town " << t;
    const uint32_t end = state->world.tick + 10 * kTicksPerDay;
    AdvanceTime(*state, end);
    AdvanceTime(*loaded, end);
    ByteWriter ran, reloaded;
    TestSession().SaveGameState(*state, ran);
    TestSession().SaveGameState(*loaded, reloaded);
    // Compared as a plain truth value, so a failure prints the message and not the bytes. Both
    // states ran to the same tick with the same rand, so any difference comes from something the
    // save did not carry over.
    EXPECT_TRUE(ran.Data() == reloaded.Data()) << "the loaded fleet hunts on as the other";
    ASSERT_TRUE(loaded->events.WarFleetResults(i));
    // The results are kept newest first, so the one written before the save stands last, however
    // many the hunt has added since.
    EXPECT_EQ(loaded->events.WarFleetResults(i)->back().shipName, 300) << "a name above 255 kept";
}

// --- the report ---

TEST_F(LeagueActions, TheReportTellsEachMerchantHisOwn) {
    MakeWorld();
    CNameLists& names = state->names;
    uint16_t a = 0xFFFF, b = 0xFFFF, p = 0xFFFF, q = 0xFFFF;
    names.AddShipName("Ana", &a);
    names.AddShipName("Berta", &b);
    names.AddShipName("Presa", &p);
    names.AddShipName("Quilla", &q);
    // In the text, \\r is a backslash followed by the letter r, not a carriage return. The town is
    // the league's seat, which the letter has to take from the world's aldermanTown.
    const std::string close = std::string("Muy pronto regresarán los barcos al puerto de "_cp) +
                              std::string(names.GetTownName(kLeagueSeat)) +
                              std::string(", y serán devueltos a sus dueños.\n\n\\rEl Consejo de la Liga Hanseática"_cp);
    const uint8_t m = static_cast<uint8_t>(kTenShipMerchant), other = static_cast<uint8_t>(kFiveShipMerchant);
    using R = CWarFleetResult;
    // The kinds in these lists are 0 for sunk, 1 for captured, 2 for lost in a storm and 3 for a
    // prize. Entries of other merchants add nothing. A single loss gets a sentence of its own,
    // while two share one heading and are listed from the oldest on.
    struct Case {
        const char* what;
        std::vector<R> results; // newest first
        std::string lines;
    } cases[] = {
        {"nothing of his", {R{0, other, a}, R{255, 255, 0}}, ""},
        {"one sunk", {R{0, m, a}},
         std::string("Tu barco Ana luchó valientemente, pero al final se hundió en el fondo del océano.\n"_cp)},
        {"one sunk and one captured, the older first",
         {R{1, m, b}, R{0, m, a}},
         std::string("Tus siguientes barcos no presenciaron el final de la batalla:\nAna (Hundido)\nBerta (Apresado)\n"_cp)},
        {"prizes newest first, before the losses",
         {R{3, m, q}, R{2, m, a}, R{3, m, p}},
         std::string("Tu tripulación apresó el Quilla.\nTu tripulación apresó el Presa.\n"
                     "Tu barco Ana se hundió en una terrible tormenta.\n"_cp)},
    };
    for (const Case& c : cases) {
        std::string text;
        AppendWarFleetReport(*state, c.results, m, text);
        EXPECT_EQ(text, c.lines) << c.what;
    }
    // The letter: the title, the outcome's paragraph, his lines, the close.
    struct Outcome {
        uint8_t outcome;
        const char* title;
    } outcomes[] = {{0, "Fracaso"}, {1, "Victoria"}, {5, "Victoria"}, {3, "Fracaso total"}};
    for (const Outcome& o : outcomes) {
        state->letters.Clear();
        PostWarFleetReport(*state, {R{0, m, a}}, m, 1, 2, o.outcome);
        const std::vector<const CLetter*> got = Letters(m, 61);
        ASSERT_EQ(got.size(), 1u);
        const std::span<const uint8_t> buf = got[0]->MissionText();
        // Built from the whole range, because the text has zero bytes inside it and reading it as
        // a C string would stop after the title.
        const std::string text(buf.begin(), buf.end());
        EXPECT_EQ(got[0]->MissionHeader()[13], kLeagueSeat);
        EXPECT_EQ(got[0]->HeaderU32(0), text.size());
        EXPECT_EQ(text.substr(0, text.find('\0')), o.title) << int(o.outcome);
        EXPECT_NE(text.find(std::string(names.GetFirstName(1)) + " " + std::string(names.GetFamilyName(2))),
                  std::string::npos);
        // The body closes with four zero bytes, and the length in the header counts them as well
        // as the title.
        EXPECT_NE(text.find(close + std::string(4, '\0')), std::string::npos) << "the close ends the body";
    }
    // An empty list: the paragraph and the close only.
    state->letters.Clear();
    PostWarFleetReport(*state, {}, m, 1, 2, 0);
    const std::span<const uint8_t> buf = Letters(m, 61)[0]->MissionText();
    const std::string text(buf.begin(), buf.end());
    // The full stop and line break that end the outcome's paragraph must touch the close directly,
    // which shows that no empty line or heading is left when he has no results.
    EXPECT_NE(text.find(".\n" + close), std::string::npos);
}

} // namespace
