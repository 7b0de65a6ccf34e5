// The battle list: its 255 slots, the battle clock, the memory of who fought
// whom, the information about a battle and the list's block of the save.

#include "battles/BattleList.h"
#include "battles/SeaBattle.h"
#include "battles/ShipActor.h"
#include "common/ByteStream.h"
#include "common/Cp1252.h"
#include "ships/Captain.h"
#include "ships/Convoy.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/WorldLimits.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// The clock tests use this as their first reading, and elapsed times are added to it, so 28 steps
// of 40 ms handed out from here reach 1000 + 1120 = 2120.
constexpr uint32_t kStart = 1000;

// One reading of the battle clock: `elapsed` is the time in ms between the starting call and the
// second call, and `steps` is what that second call must return.
struct ClockCase {
    const char* what;
    BattleClockTime time;
    uint32_t elapsed;
    uint32_t steps;
};

// The shared parchment as the tests see it.
class ParchmentView : public IGameView {
public:
    // The text is copied because a string_view does not own its characters and the tests read them
    // after the call has returned.
    bool ShowBattleInfo(std::string_view text, uint16_t width) override {
        shownText = std::string(text);
        shownWidth = width;
        visible = true;
        return true;
    }
    // The list's tick asks this to learn whether the parchment is still up. A test clears
    // `visible` directly to play the player closing it, which leaves `closed` untouched.
    bool TextParchmentVisible() const override { return visible; }
    void CloseTextParchment() override {
        visible = false;
        // Counts closings asked for by the list, so they can be told apart from the player's own.
        ++closed;
    }
    std::string shownText;
    uint16_t shownWidth = 0;
    bool visible = false;
    int closed = 0;
};

// The list under test is a separate object, not the one inside the game state. Ships and names are
// therefore passed to it with each call, and battles refer to ships by index into `state.ships`.
class BattleListTest : public ::testing::Test {
protected:
    void SetUp() override {
        state.world.Clear(1300 * kTicksPerYear);
        state.world.AppendTown(0, 0, state.names);
        state.ships.Clear(0, 3);
        // NewSeaBattle refuses once this limit is reached, so it is opened to the full 255 before
        // each test.
        list.openSlots = CSeaBattleList::kMaxBattles;
    }

    // Makes a ship and hangs it behind `after`, which should be the last of its chain: its link is
    // overwritten and the new ship ends the chain with 0xFFFF. The index is returned because
    // chains and battles use indexes, not pointers.
    uint16_t Ship(uint8_t owner, const char* name, uint16_t after = 0xFFFF) {
        uint16_t i = 0xFFFF;
        CShip* s = state.ships.AllocShip(state.world, state.townTable, &i, 0, ShipKind::Pirate);
        s->owner = owner;
        std::memset(s->name, 0, sizeof s->name);
        // At most size - 1 characters are copied over a zeroed field, so a long name is cut short
        // but still ends in a zero.
        std::strncpy(s->name, name, sizeof s->name - 1);
        if (after != 0xFFFF) state.ships.GetShip(after)->next = i;
        s->next = 0xFFFF;
        return i;
    }

    // A battle of merchant `a`'s chain (side 0) against merchant `b`'s.
    CSeaBattle& Battle(uint16_t a, uint16_t b, uint16_t firstA, uint16_t firstB) {
        // Takes the lowest free slot, so the first battle a test makes here is battle 0, the
        // number passed to the information calls.
        const uint8_t slot = list.NewSeaBattle();
        CSeaBattle& battle = *list.Battle(slot);
        battle.participantCount = 2;
        battle.participantMerchant[0] = a;
        battle.participantMerchant[1] = b;
        // Side 0 for the first participant is the value a new battle already has; only the second
        // needs setting.
        battle.participantSide[1] = 1;
        battle.firstShipOfSide[0] = firstA;
        battle.firstShipOfSide[1] = firstB;
        // A new battle holds 0xFFFF here, so the countdown is set to zero by hand.
        battle.questionCountdown[0] = 0;
        return battle;
    }

    CGameState state;
    CSeaBattleList list;
};

} // namespace

TEST_F(BattleListTest, TwoHundredFiftyFiveBattlesAndNoMore) {
    // Slots are handed out in ascending order, 0 to 254. The loop stops at the first mismatch
    // because the deletions below name slots by number.
    for (int i = 0; i < CSeaBattleList::kMaxBattles; ++i) ASSERT_EQ(list.NewSeaBattle(), i);
    EXPECT_EQ(list.UsedCount(), 255);
    EXPECT_EQ(list.NewSeaBattle(), CSeaBattleList::kNoBattle);
    // Harbour attacks draw on the same slots as sea battles, so a full list refuses both.
    EXPECT_EQ(list.NewHarbourAttack(), CSeaBattleList::kNoBattle);
    EXPECT_EQ(list.UsedCount(), 255);
    EXPECT_FALSE(list.IsIdle());

    // A freed slot is taken again; the used count falls only with the top.
    list.DeleteBattle(100);
    // The used count is one past the highest occupied slot, not the number of battles: 254 are
    // left here, yet it stays at 255.
    EXPECT_EQ(list.UsedCount(), 255);
    EXPECT_EQ(list.NewSeaBattle(), 100);
    list.DeleteBattle(253);
    EXPECT_EQ(list.UsedCount(), 255);
    // With 253 already empty, removing 254 drops the count by two, down to the battle in slot 252.
    list.DeleteBattle(254);
    EXPECT_EQ(list.UsedCount(), 253);
    // Deleting upward keeps slot 252 occupied until the last pass, and the count then falls from
    // 253 to 0 at once.
    for (uint8_t i = 0; i < 253; ++i) list.DeleteBattle(i);
    EXPECT_EQ(list.UsedCount(), 0);
    EXPECT_TRUE(list.IsIdle());

    // In play every slot is open: battles end by themselves.
    CSeaBattleList fresh;
    EXPECT_EQ(fresh.NewSeaBattle(), 0);
    // The limit stops new battles even though slots are free; the battle already in slot 0 is not
    // touched.
    fresh.openSlots = 0;
    EXPECT_EQ(fresh.NewSeaBattle(), CSeaBattleList::kNoBattle);
}

TEST_F(BattleListTest, ANewBattleIsIdle) {
    CSeaBattle& b = *list.Battle(list.NewSeaBattle());
    EXPECT_FALSE(b.IsStarted());
    // 0xFFFF is the unset value for the countdown and for the ship and actor indexes below, since
    // 0 would be a real index.
    EXPECT_EQ(b.questionCountdown[0], 0xFFFF);
    EXPECT_EQ(b.battleIndex, 0);
    EXPECT_EQ(b.followUpShip, 0xFFFF);
    EXPECT_EQ(b.side1Head, 0xFFFF);
    EXPECT_EQ(b.areaWidth, 8704u);
    EXPECT_EQ(b.areaHeight, 4972u);
    EXPECT_EQ(b.lastLeavingKind, 255);
    EXPECT_EQ(b.witness, 2048);
    // Obstacles that have not been set carry column -1, not 0; one rock and one reef are sampled.
    EXPECT_EQ(b.rocks[63].column, -1);
    EXPECT_EQ(b.reefs[0].column, -1);
    EXPECT_FALSE(b.IsHarbourAttack());
}

TEST_F(BattleListTest, TheClockTurnsClockTimeIntoSteps) {
    // A step is 40 ms of battle time, so in real time 100 ms give 2 whole steps and 39 ms give
    // none. Normal speed counts no more than 100 ms of a pause, hence 28 steps for both 100 and
    // 5000 ms. Fast time levels off at 21600. A tick length of 0 must still give a finite count.
    const ClockCase cases[] = {
        {"normal speed: 2 steps at 234 ms a tick", {0, false, 234, 25}, 100, 28},
        {"normal speed beyond 100 ms", {0, false, 234, 25}, 5000, 28},
        {"under one step", {0, false, 234, 25}, 39, 0},
        {"slow mode is real time", {2, false, 234, 25}, 100, 2},
        {"several players at normal speed are real time", {0, true, 234, 25}, 100, 2},
        {"fast time", {1, false, 234, 25}, 1000, 3375},
        {"fast time after a long pause", {1, false, 234, 25}, 100000, 21600},
        {"fast time beyond its cap", {1, false, 234, 25}, 400000, 21600},
        {"a tick length of 0", {0, false, 0, 25}, 100, 6750},
        {"a fast tick length of 0", {1, false, 234, 0}, 100, 6750},
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own clock, because one that has handed out steps keeps its start
        // time and stays not ready.
        CSeaBattleList clock;
        EXPECT_EQ(clock.SendTimeStep(kStart, c.time), 0u); // the clock starts here
        EXPECT_EQ(clock.SendTimeStep(kStart + c.elapsed, c.time), c.steps);
        // Handing out steps clears the ready flag until they have been run; a call that yields
        // none leaves it set.
        EXPECT_EQ(clock.clockReady, c.steps > 0 ? 0 : 1);
    }
}

TEST_F(BattleListTest, OneClockStepAtATimeAndTheFutureCountsNothing) {
    const BattleClockTime normal{0, false, 234, 25};
    CSeaBattleList clock;
    clock.SendTimeStep(kStart, normal);
    ASSERT_EQ(clock.SendTimeStep(kStart + 100, normal), 28u);
    // Not before the first has run.
    EXPECT_EQ(clock.SendTimeStep(kStart + 200, normal), 0u);
    // Set by hand, as if the 28 steps had been run.
    clock.clockReady = 1;
    // 28 steps are 1120 ms of battle time: handed out up to 2120.
    EXPECT_EQ(clock.SendTimeStep(kStart + 300, normal), 0u);
    // No steps went out at 1300, which is still before 2120, so the clock remains ready.
    EXPECT_EQ(clock.clockReady, 1);
    // That pass took its clock as the new start.
    EXPECT_EQ(clock.SendTimeStep(kStart + 400, normal), 28u);
}

TEST_F(BattleListTest, EncountersGrowInHundredsAndAgeOut) {
    // Rows are indexed by ship and allocated in blocks of a hundred: ship 250 needs rows 0 to 299.
    list.AddEncounter(250, 7, 3);
    EXPECT_EQ(list.EncounterRowCount(), 300u);
    // The counter becomes 4 and is not added up to 7; the 3 seen after one ageing tick shows it.
    list.AddEncounter(250, 7, 4); // the same pair: its counter
    list.AddEncounter(250, 8, 1);
    list.AddEncounter(250, 9, 2);
    list.AddEncounter(12, 250, 1);
    list.AddEncounter(0x10000, 1, 5); // beyond every ship: nothing
    EXPECT_EQ(list.EncounterRowCount(), 300u);
    ASSERT_EQ(list.EncounterRow(250)->size(), 3u);

    // Ageing takes one from each counter and drops entries that reach zero. Row 250 goes from 7:4,
    // 8:1, 9:2 to 7:3, 9:1, as the last entry fills the gap and must not miss its own ageing.
    list.Tick(true);
    // 8 went, the last entry took its place and aged too.
    const std::vector<EncounterEntry>& row = *list.EncounterRow(250);
    ASSERT_EQ(row.size(), 2u);
    EXPECT_EQ(row[0].other, 7u);
    EXPECT_EQ(row[0].counter, 3);
    EXPECT_EQ(row[1].other, 9u);
    EXPECT_EQ(row[1].counter, 1);
    // An emptied row stays allocated while another row still holds entries.
    EXPECT_TRUE(list.EncounterRow(12)->empty());
    list.Tick(false); // no ageing
    EXPECT_EQ(list.EncounterRow(250)->size(), 2u);
    // These two ticks bring ship 7 from 3 to 1 and remove ship 9, so one entry still holds the
    // table.
    list.Tick(true);
    list.Tick(true);
    EXPECT_EQ(list.EncounterRowCount(), 300u);
    list.Tick(true); // nothing is kept: the memory is freed
    EXPECT_EQ(list.EncounterRowCount(), 0u);
}

TEST_F(BattleListTest, AFightIsRememberedBothWays) {
    // A2 is chained behind A1, so it is reached through A1's link and not through the convoy
    // record.
    const uint16_t a1 = Ship(1, "A1"), a2 = Ship(1, "A2", a1), b1 = Ship(2, "B1");
    uint16_t noList = 0xFFFF;
    const uint16_t ca = state.ships.NewConvoy(noList, a1);
    const uint16_t cb = state.ships.NewConvoy(noList, b1);
    // The first ship of each convoy is set explicitly, as that is where the walk over its ships
    // begins.
    state.ships.GetConvoy(ca)->firstShip = a1;
    state.ships.GetConvoy(cb)->firstShip = b1;
    list.RememberEncounter(state.ships, ca, cb);
    // Two ships against one give four directed pairs, each with a full counter of 255. The search
    // does not depend on the order of entries in a row.
    for (auto [row, other] : {std::pair{a1, b1}, {a2, b1}, {b1, a1}, {b1, a2}}) {
        const auto* entries = list.EncounterRow(row);
        ASSERT_NE(entries, nullptr);
        bool found = false;
        for (const EncounterEntry& e : *entries) found |= e.other == other && e.counter == 255;
        EXPECT_TRUE(found) << row << " met " << other;
    }
}

TEST_F(BattleListTest, TheInformationNamesOwnEscortAndEnemyShips) {
    // The chain mixes owners 1, 2 and 1. Ships appear in chain order within their group, so Aguila
    // and Cisne stand together although Brisa lies between them.
    const uint16_t a1 = Ship(1, "Aguila"), a2 = Ship(2, "Brisa", a1), a3 = Ship(1, "Cisne", a2);
    const uint16_t b1 = Ship(3, "Dorada"), b2 = Ship(3, "Estrella", b1);
    (void)a3;
    (void)b2;
    Battle(1, 3, a1, b1);
    // The text depends on who reads it. Merchant 1 sees Brisa as escort; its owner, merchant 2,
    // sees it as his own below the leader's ships. To merchant 3 and the uninvolved merchant 5,
    // Brisa is not listed at all.
    struct Case {
        uint32_t local;
        std::string text;
    } cases[] = {
        {1, "\\f1_\n\\c\\f3_Batalla naval:\n\\l\\f1_\n\\f0_Barcos propios:\n\\f1_Aguila\nCisne\n"
            "\n\\f0_Escolta:\n\\f1_Brisa\n\n\\f0_Barcos enemigos:\n\\f1_Dorada\nEstrella\n"},
        {3, "\\f1_\n\\c\\f3_Batalla naval:\n\\l\\f1_\n\\f0_Barcos propios:\n\\f1_Dorada\nEstrella\n"
            "\n\\f0_Barcos enemigos:\n\\f1_Aguila\nCisne\n"},
        {5, std::string("\\f1_\n\\c\\f3_Batalla naval:\n\\l\\f1_\n\\f0_") + std::string("Líder"_cp) +
                " del convoy:\n\\f1_Aguila\nCisne\n\n\\f0_Barcos enemigos:\n\\f1_Dorada\nEstrella\n"},
        {2, std::string("\\f1_\n\\c\\f3_Batalla naval:\n\\l\\f1_\n\\f0_") + std::string("Líder"_cp) +
                " del convoy:\n\\f1_Aguila\nCisne\n\n\\f0_Barcos propios:\n\\f1_Brisa\n"
                "\n\\f0_Barcos enemigos:\n\\f1_Dorada\nEstrella\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(list.BattleInfoText(state.ships, c.local, 0), c.text) << c.local;
}

TEST_F(BattleListTest, ThreeHundredShipsFitTheInformation) {
    uint16_t first = Ship(1, "Nave 0"), last = first;
    // Each new ship becomes the tail for the next, giving one chain of 300.
    for (int i = 1; i < 300; ++i) last = Ship(1, ("Nave " + std::to_string(i)).c_str(), last);
    const uint16_t enemy = Ship(3, "Sombra");
    Battle(1, 3, first, enemy);
    const std::string text = list.BattleInfoText(state.ships, 1, 0);
    EXPECT_NE(text.find("Nave 0\n"), std::string::npos);
    EXPECT_NE(text.find("Nave 299\n"), std::string::npos);
    // The ship lines alone take 10 x 7 + 90 x 8 + 200 x 9 = 2590 characters, so a text cut off
    // near 2050 would fail.
    EXPECT_GT(text.size(), 2050u);
    // A chain that runs in a circle ends after as many ships as the pool holds.
    state.ships.GetShip(last)->next = first;
    // Without a bound on the walk this call would never return. The limit of twice the length
    // leaves room for some ships being named again.
    EXPECT_LT(list.BattleInfoText(state.ships, 1, 0).size(), 2 * text.size());
}

TEST_F(BattleListTest, TheInformationParchmentIsFollowedByTheTick) {
    ParchmentView view;
    // The previous view is kept and put back at the end, because this one is a local object and
    // the global pointer would outlive it.
    IGameView* old = SetGameView(&view);
    const uint16_t a = Ship(1, "Aguila"), b = Ship(3, "Dorada");
    CSeaBattle& battle = Battle(1, 3, a, b);
    list.ShowBattleInfo(state.ships, 1, false, 7); // an empty slot
    EXPECT_TRUE(view.shownText.empty());
    list.ShowBattleInfo(state.ships, 1, false, 0);
    EXPECT_EQ(view.shownText, list.BattleInfoText(state.ships, 1, 0));
    EXPECT_EQ(view.shownWidth, 200);
    EXPECT_EQ(list.infoOpen, 1);
    EXPECT_EQ(list.parchmentBusy, 1);
    EXPECT_EQ(list.infoBattle, 0);
    list.Tick(false);
    EXPECT_EQ(list.infoOpen, 1); // still shown, the battle goes on

    // The player closed it: the list lets go.
    view.visible = false;
    // The tick notices that the parchment has gone and clears both flags, which allows it to be
    // shown again.
    list.Tick(false);
    EXPECT_EQ(list.infoOpen, 0);
    EXPECT_EQ(list.parchmentBusy, 0);

    // A finished battle shows nothing; a busy parchment neither.
    view.shownText.clear();
    battle.finished = 1;
    list.ShowBattleInfo(state.ships, 1, false, 0);
    EXPECT_TRUE(view.shownText.empty());
    battle.finished = 0;
    // Stands in for another user of the shared parchment. It has to be cleared again below, or the
    // last show would be refused too.
    list.parchmentBusy = 1;
    list.ShowBattleInfo(state.ships, 1, false, 0);
    EXPECT_TRUE(view.shownText.empty());
    list.parchmentBusy = 0;

    // The battle ends while its information is shown: the parchment closes.
    list.ShowBattleInfo(state.ships, 1, false, 0);
    // Only the battle goes here; the list finds the empty slot on its next tick and asks the view
    // to close. The tick after that sees no parchment, and `infoOpen` must then be 0.
    list.DeleteBattle(0);
    list.Tick(false);
    EXPECT_EQ(view.closed, 1);
    list.Tick(false);
    EXPECT_EQ(list.infoOpen, 0);
    SetGameView(old);
}

TEST_F(BattleListTest, APirateIsNamedByHisCaptainOrTheBattle) {
    const uint16_t ship = Ship(255, "Negra");
    EXPECT_EQ(list.GetShipOwnerName(state.ships, state.names, ship), "Pirata desconocido");
    // An index beyond the pool gets the same answer as a pirate without a captain.
    EXPECT_EQ(list.GetShipOwnerName(state.ships, state.names, 9999), "Pirata desconocido");
    // The captain's names are looked up from his own record, so the test does not depend on which
    // ones he was given.
    const uint16_t captain = state.ships.AllocCaptain(state.world, true);
    const CCaptain& c = *state.ships.GetPerson(captain);
    state.ships.GetShip(ship)->captain = captain;
    EXPECT_EQ(list.GetShipOwnerName(state.ships, state.names, ship),
              "Pirata " + std::string(state.names.GetFirstName(c.firstName)) + " " +
                  std::string(state.names.GetFamilyName(c.familyName)));

    // In a battle the battle's pirate names him: none known here.
    CSeaBattle& battle = Battle(1, 255, ship, ship);
    // The slot comes first because the actor is built with its own slot number; the battle then
    // takes ownership of it.
    const uint16_t slot = battle.AllocActorSlot();
    battle.PlaceActor(slot, std::make_unique<CShipActor>(state.ships, ship, &battle, slot, 1));
    // The ship still has its captain, so the changed answer shows that the battle takes precedence
    // over him.
    EXPECT_EQ(list.GetShipOwnerName(state.ships, state.names, ship), "Pirata desconocido");
}

TEST_F(BattleListTest, TheBlockSavesLoadsAndSavesTheSameBytes) {
    list.AddEncounter(3, 9, 200);
    list.AddEncounter(3, 4, 1);
    list.AddEncounter(250, 3, 77);
    ByteWriter w;
    list.Save(w);
    EXPECT_EQ(w.Data().size(), list.GetSaveSize());
    // The count, the rows, the last pirate picture's tick.
    EXPECT_EQ(w.Data().size(), 1u + 4 + (8 + 16) + (8 + 8) + 4);

    CSeaBattleList loaded;
    ByteReader r(w.Data());
    std::string error;
    ASSERT_TRUE(loaded.Load(r, kSaveVersion, 300, &error)) << error;
    // Nothing may be left over, since a block that reads fewer bytes than it wrote would misplace
    // whatever follows it in a save.
    EXPECT_EQ(r.Remaining(), 0u);
    ByteWriter again;
    loaded.Save(again);
    // Comparing the bytes of a second save covers every stored value without checking each one.
    EXPECT_EQ(again.Data(), w.Data());
    EXPECT_EQ(loaded.EncounterRow(250)->at(0).counter, 77);
}

TEST_F(BattleListTest, SavedBattlesComeBackIntoTheFirstSlots) {
    for (int i = 0; i < 8; ++i) list.NewSeaBattle();
    // Battles 3 and 7 remain, so the used count is 8 while only two are saved.
    for (uint8_t i : {0, 1, 2, 4, 5, 6}) list.DeleteBattle(i);
    ByteWriter w;
    list.Save(w);
    CSeaBattleList loaded;
    loaded.openSlots = 255;
    ByteReader r(w.Data());
    ASSERT_TRUE(loaded.Load(r, kSaveVersion, 10, nullptr));
    EXPECT_EQ(loaded.UsedCount(), 2);
    ASSERT_NE(loaded.Battle(0), nullptr);
    ASSERT_NE(loaded.Battle(1), nullptr);
    // The battle's own index must follow its new slot; the old number 7 would point to an empty
    // one.
    EXPECT_EQ(loaded.Battle(1)->battleIndex, 1);
    EXPECT_EQ(loaded.shownBattle, CSeaBattleList::kNoBattle);
    EXPECT_EQ(loaded.clockReady, 1);
}

TEST_F(BattleListTest, ADamagedBlockIsRefused) {
    // Builds a block by hand: the battle count, one kind byte per battle, then 32-bit words for
    // the row count and, per row, the ship, the entry count and the entries.
    auto block = [](std::initializer_list<uint32_t> words, uint8_t battles, std::vector<uint8_t> kinds) {
        ByteWriter w;
        w.U8(battles);
        for (uint8_t k : kinds) w.U8(k);
        for (uint32_t v : words) w.U32(v);
        return w.Take();
    };
    // Ship 300 is the first index outside the limit of 300. The entry count 0x20000000 times 8
    // bytes is 2^32, which wraps to 0 in 32 bits, so a size check must not multiply at that width.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"a battle count beyond the bytes", block({0}, 3, {0})},
        {"an attack on a town", block({0}, 1, {1})},
        {"a battle of no kind", block({0}, 1, {9})},
        {"no row count", block({}, 0, {})},
        {"more rows than bytes", block({1000}, 0, {})},
        {"a row beyond the ships", block({1, 300, 0}, 0, {})},
        {"more entries than bytes", block({1, 3, 0x20000000}, 0, {})},
        {"an entry cut short", block({1, 3, 1, 9}, 0, {})},
        {"rows out of order", block({2, 5, 0, 4, 0}, 0, {})},
    };
    for (const Case& c : cases) {
        CSeaBattleList loaded;
        ByteReader r(c.bytes);
        std::string error;
        EXPECT_FALSE(loaded.Load(r, kSaveVersion, 300, &error)) << c.what;
        // Each refusal must also leave a message, not just return false.
        EXPECT_FALSE(error.empty()) << c.what;
    }
    // An old save has no kind bytes and no encounters.
    const std::vector<uint8_t> old = {0};
    CSeaBattleList loaded;
    ByteReader r(old);
    // The same single zero byte is refused above as "no row count" under the current version; here
    // version 50 makes it a complete block. The error pointer may be null.
    EXPECT_TRUE(loaded.Load(r, 50, 300, nullptr));
}
