// Towns coming into the world: the towns of a new game's map with their
// trades, people, stock, walls and first buildings, and a town founded in
// play. The towns stand on the generated layouts of the data set.
#include "common/ByteStream.h"
#include "rules/GameCommand.h"
#include "rules/TownBuildings.h"
#include "rules/TownDay.h"
#include "rules/TownDefences.h"
#include "rules/TownFounding.h"
#include "rules/TownPlanning.h"
#include "session/GameSession.h"
#include "session/MapSetup.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/GameSettings.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <vector>

using namespace velmora;

namespace {

using Cmd = CGameCommand;

// These bits are or-ed into the flags word of FoundTown. The bits from 22 up carry a number of
// their own, as the 100u << 22 in the election test shows, so a further flag has to stay below
// them.
constexpr uint32_t kInPlay = 0x20;
constexpr uint32_t kLeague = 0x40;
constexpr uint32_t kMerchantsLive = 0x80;

// A year has 365 days without leap days and a day 256 ticks. Day 59, counted from 0, is 1 March.
// For 1345 this gives (490925 + 59) * 256 = 125691904, which fits 32 bits.
uint32_t StartTick(uint32_t year) { return (year * 365 + 59) * 256; }

uint32_t Entry(uint8_t table, uint8_t layout, uint8_t slot, bool setup) {
    return static_cast<uint32_t>(Cmd::Pack8(table, layout, slot, setup ? 1 : 0));
}

// Follows the index links from `head`. An index at or past Capacity() ends the walk, so an empty
// list gives an empty vector. Kinds come in list order with duplicates kept, which lets the
// callers count wall pieces and houses and not just find them.
std::vector<uint8_t> Kinds(const CTown& t, uint16_t head) {
    std::vector<uint8_t> kinds;
    for (uint16_t i = head; i < t.Capacity(); i = t.buildings[i].next) kinds.push_back(t.buildings[i].kind);
    return kinds;
}

bool Has(const std::vector<uint8_t>& kinds, uint8_t kind) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

// Every test starts with a world of its own in the year 1345 and the process's working directory
// set to the data folder. A test that needs another year calls NewWorld again, which throws the
// first world away.
class TownFounding : public ::testing::Test {
protected:
    // The old directory is read before the change so that TearDown can put it back, and the change
    // comes before NewWorld, whose table load is given no path. The directory belongs to the whole
    // process, so leaving it changed would reach later tests too.
    void SetUp() override {
        old = std::filesystem::current_path();
        std::filesystem::current_path(VELMORA_DATA_DIR);
        NewWorld(1345);
    }
    void TearDown() override { std::filesystem::current_path(old); }

    // Replaces the whole game state, so references from Found and pointers into the old state are
    // dead afterwards. The ASSERT inside leaves only this function when it fails; the calling test
    // still goes on.
    void NewWorld(uint32_t year) {
        state = std::make_unique<CGameState>();
        ASSERT_TRUE(state->townTable.LoadAll());
        state->world.Clear(StartTick(year));
    }
    // Uses `slot` as the table entry as well as the town's place in the world, so the number
    // FoundTown returns can be checked against it. `setup` is true for a town of a new game's map
    // and false for one founded in play. A later founding in a higher slot may grow the town
    // array, so tests that keep several references found the highest slot first.
    CTown& Found(uint8_t slot, uint8_t layout, uint32_t flags, uint32_t full, uint32_t partial, bool setup = true) {
        // This has to be an EXPECT: gtest's ASSERT macros return without a value, which a function
        // returning a reference does not allow.
        EXPECT_EQ(FoundTown(*state, flags, full, partial, Entry(slot, layout, slot, setup)), slot);
        return *state->world.GetTown(slot);
    }

    std::filesystem::path old;
    std::unique_ptr<CGameState> state;
};

// Notes which towns the rules report as founded, in the order of the calls. The other
// notifications keep the empty or default bodies of IGameView.
class ViewOfFoundings : public IGameView {
public:
    void TownFounded(uint8_t town) override { founded.push_back(town); }
    std::vector<uint8_t> founded;
};

} // namespace

// Founds the same town without any trade in two start years, so that the differences come from the
// year alone. The year decides the yard's experience, its level for each of four ship classes and
// the number of weapon smiths.
TEST_F(TownFounding, StartYearShapesTheYardAndTheTown) {
    struct Case {
        uint32_t year;
        uint32_t experience;
        std::array<uint8_t, 4> levels;
        uint16_t smiths; // the weapon smiths' share: F rounded up
    } cases[] = {{1345, 0, {0, 0, 0, 0xFF}, 363}, {1380, 840000, {2, 1, 1, 0}, 450}};
    for (const Case& c : cases) {
        // A fresh world for each case, since the start tick is set when the world is cleared and
        // slot 0 must be free again.
        NewWorld(c.year);
        CTown& t = Found(0, 1, kInPlay, 0, 0);
        EXPECT_EQ(t.shipyardQuality, c.experience) << c.year;
        for (size_t k = 0; k < 4; ++k) EXPECT_EQ(t.shipyardBytes[k], c.levels[k]) << c.year << " class " << k;
        // Only the weapon smiths work beside the town's own services.
        EXPECT_EQ(t.production[3].workers, c.smiths) << c.year;
        // The workers of the services, 10 + 10 + 5, and the smiths are multiplied by four, and the
        // population adds a seventeenth, rounded down. For 1345 that is 4 * 388 = 1552 and 1552 +
        // 91 = 1643 people; for 1380 it is 1900 + 111 = 2011. The seventeenth lies outside the
        // first three classes, whose sum must be exactly d.
        const int32_t d = 4 * (10 + 10 + 5 + c.smiths);
        EXPECT_EQ(t.population, d + d / 17);
        EXPECT_EQ(t.citizens[0] + t.citizens[1] + t.citizens[2], d);
    }
}

// Three towns differ in their trade masks: one has bits 0 and 17 in the full mask, one has them in
// the partial mask and one has neither. The values 1024, 768 and 0 follow from that, a partial
// trade running at three quarters of a full one.
TEST_F(TownFounding, TradesFollowTheMasks) {
    NewWorld(1380);
    // The last slot first, as a new game founds them: the array grows once.
    CTown& none = Found(2, 3, kInPlay, 0, 0);
    // The third argument is the full mask and the fourth the partial one; here the same two bits
    // move from one to the other.
    CTown& reduced = Found(1, 2, kInPlay, 0, 0x1 | (1u << 17));
    CTown& full = Found(0, 1, kInPlay, 0x1 | (1u << 17) | (1u << 18), 0);
    EXPECT_EQ(full.production[4].typeEfficiency, 1024);
    EXPECT_EQ(reduced.production[4].typeEfficiency, 768);
    EXPECT_GT(full.production[4].workers, 1);
    // The reduction lies in the efficiency and not in the number of hands, so the two towns must
    // agree here although their type efficiencies differ.
    EXPECT_EQ(reduced.production[4].workers, full.production[4].workers) << "a reduced trade works like a full one";
    EXPECT_EQ(none.production[4].typeEfficiency, 0);
    EXPECT_EQ(none.production[4].workers, 0);
    // The fishing grounds.
    EXPECT_EQ(full.production[5].typeEfficiency, 768);
    // The yield of the grounds is a separate value from the efficiency of production 5: the full
    // town has 1024 here but 768 there.
    EXPECT_EQ(full.fishingYield, 1024);
    EXPECT_EQ(reduced.fishingYield, 768);
    EXPECT_EQ(none.fishingYield, 0);
    // Bit 18 brings a town-owned workshop of trade 4.
    ASSERT_EQ(full.workshops.size(), 1u);
    EXPECT_EQ(full.workshops[0].type, 4);
    EXPECT_TRUE(reduced.workshops.empty());
    for (const CTown* t : {&full, &reduced, &none})
        for (int k = 0; k < kTownUnitCount; ++k) {
            // Each production record carries its own trade number and town. They must be right for
            // idle trades as well, which is why the town without trades is in the list.
            EXPECT_EQ(t->production[k].type, k);
            EXPECT_EQ(t->production[k].town, t->index);
        }
}

// Founds one town on each of 40 layouts and checks that it has its public buildings, a closed
// first wall, a harbour gun and its first stock, and that it lives through some days. Even slots
// get the league and merchant flags, odd ones do not, so both sorts of town are covered in one
// world.
TEST_F(TownFounding, EveryLayoutGivesAWorkingWalledTown) {
    NewWorld(1380);
    constexpr int kLayouts = 40;
    // Counts down so that the first founding already makes room for all 40 towns; the index is
    // signed because the loop ends below 0.
    for (int i = kLayouts - 1; i >= 0; --i) {
        const uint32_t flags = i % 2 == 0 ? kInPlay | kLeague | kMerchantsLive : kInPlay;
        // The low halves of the two masks share no bit and together make 0x1FFF, so each of the
        // lowest 13 bits is set in exactly one of them: 0x15A5 for the full trades, 0x0A5A for the
        // partial ones.
        Found(static_cast<uint8_t>(i), static_cast<uint8_t>(i), flags, 0x15A5 | (1u << 18), 0x0A5A);
    }
    for (int i = 0; i < kLayouts; ++i) {
        SCOPED_TRACE(i);
        CTown& t = *state->world.GetTown(i);
        const bool merchantTown = i % 2 == 0;
        const std::vector<uint8_t> pub = Kinds(t, t.publicHead);
        for (uint8_t kind : {35, 32, 3, 33, 36, 31, 37}) EXPECT_TRUE(Has(pub, kind)) << int(kind);
        EXPECT_EQ(Has(pub, 38), merchantTown);
        EXPECT_EQ(Has(pub, 34), merchantTown);
        int houses = 0;
        // Kinds 21 to 29 are counted as houses; the comparison adds 1 or 0.
        for (uint8_t k : pub) houses += k >= 21 && k <= 29;
        EXPECT_GT(houses, 0);
        EXPECT_FALSE(Has(pub, 1)) << "the quay's item is freed";
        EXPECT_TRUE(t.buildingFlags & TownBuildings::kShipyardWorking);
        EXPECT_EQ((t.buildingFlags & TownBuildings::kShipOnSlipway) != 0, merchantTown);
        EXPECT_TRUE(t.buildingFlags & TownBuildings::kTownWall);
        EXPECT_TRUE(t.buildingFlags & TownBuildings::kMarketOpen);
        EXPECT_EQ(t.constructionHead, kNoBuilding);

        // The first twenty goods start at the first of the town's own thresholds, which differ
        // from town to town. The four after them have fixed amounts.
        for (int g = 0; g < 20; ++g) EXPECT_EQ(t.stock[g], t.thresholds[g][0]) << "good " << g;
        EXPECT_EQ(t.stock[20], 300);
        EXPECT_EQ(t.stock[21], 200);
        EXPECT_EQ(t.stock[22], 0);
        EXPECT_EQ(t.stock[23], 0);

        // Ring 0 stands and the harbour has its bombard.
        const std::vector<uint8_t> def = Kinds(t, t.defenceHead);
        int pieces = 0, gates = 0;
        for (uint8_t k : def) {
            pieces += k == kKindWallPiece;
            gates += k == 55 || k == 56;
        }
        EXPECT_GT(pieces, 10);
        EXPECT_GT(gates, 0);
        EXPECT_TRUE(Has(def, kKindHarbourBombard));
        EXPECT_EQ(t.GetWallStage(), 0);
        // The strength and the guns are counted afresh from the defence list, so they can be held
        // against the pieces and gates counted above.
        t.RecountDefences(state->world);
        // A gate counts as much as three wall pieces: 20 pieces and 2 gates would give 26.
        EXPECT_EQ(t.wallStrength, pieces + 3 * gates);
        EXPECT_EQ(t.guns, 1);
    }
    // Only the day's routine is run; the world's tick stays where it is. The check afterwards is a
    // coarse one, that no layout leaves a town which loses all its people.
    for (int day = 0; day < 3; ++day)
        for (int i = 0; i < kLayouts; ++i) TownDay(*state, *state->world.GetTown(i));
    for (int i = 0; i < kLayouts; ++i) EXPECT_GT(state->world.GetTown(i)->population, 0);
}

// A founding in play differs from one at set-up: the same year gives an empty store, a yard
// without experience and 38 people, and the view is told. Town 1 is there first so that the new
// town has a neighbour to measure its distance to.
TEST_F(TownFounding, ATownFoundedInPlayStartsSmall) {
    NewWorld(1380);
    Found(1, 1, kInPlay | kLeague, 0x3, 0);
    // The view is installed after town 1 is founded and taken out right after town 3, so the log
    // can hold only the founding in play.
    ViewOfFoundings view;
    IGameView* old = SetGameView(&view);
    const uint32_t now = state->world.tick;
    // The sea routes have to be loaded before the founding, since the new town's distances are
    // worked out during it.
    ASSERT_TRUE(state->navigator.Load());
    CTown& t = Found(3, 3, kInPlay, 0x3, 0, false);
    SetGameView(old);
    // The count is the highest slot used plus one: slots 0 and 2 were never founded here and are
    // counted all the same.
    EXPECT_EQ(state->world.GetTownCount(), 4u);
    // Its row of the distance matrix comes from the sea routes at once.
    const uint8_t d = state->world.GetTownDistance(3, 1);
    EXPECT_GT(d, 0);
    EXPECT_LT(d, 255);
    EXPECT_EQ(state->world.GetTownDistance(1, 3), d);
    // The four classes below add up to it: 4 + 8 + 16 + 10 = 38.
    EXPECT_EQ(t.population, 38);
    EXPECT_EQ(t.citizens, (std::array<int32_t, 4>{4, 8, 16, 10}));
    for (int g = 0; g < kGoodsCount; ++g) EXPECT_EQ(t.stock[g], 0);
    EXPECT_EQ(t.shipyardQuality, 0u) << "a new yard";
    EXPECT_EQ(t.production[2].workers, 5);
    EXPECT_EQ(t.production[4].efficiency, 2048);
    EXPECT_EQ(view.founded, std::vector<uint8_t>{3});
    // A watcher sees it grow from half a year on; the league town has its
    // mayor elected.
    int watchers = 0, elections = 0;
    for (uint16_t i : state->events.PendingIndices()) {
        const CEvent& ev = *state->events.GetEvent(i);
        // Just the town founded in play gets this event, half a year ahead: 180 * 256 = 46080
        // ticks. The parameters at 12 and 20 hold the town's slot and the tick of its founding.
        if (ev.type == EREIGNIS_DARLEHENGEBERCONTROL) {
            ++watchers;
            EXPECT_EQ(ev.dueTick, now + 180 * 256);
            EXPECT_EQ(ev.U32At(12), 3u);
            EXPECT_EQ(ev.U32At(20), now);
        }
        // The one election belongs to town 1, which was founded with the league flag; town 3 was
        // not.
        elections += ev.type == EREIGNIS_BM_WAHL;
    }
    EXPECT_EQ(watchers, 1);
    EXPECT_EQ(elections, 1);
}

// The wished days fit 3 * (slot + 1) plus the number in the flags from bit 22 up: 3, 6 and 9 + 100
// = 109. A day that has already passed on day 59 moves to the next year, and a day too close to
// another election is put off.
TEST_F(TownFounding, MayorElectionsAreSpreadOverTheYear) {
    NewWorld(1380); // day 59 of the year
    Found(0, 1, kInPlay | kLeague, 0, 0);           // day 3: next year
    Found(1, 2, kInPlay | kLeague, 0, 0);           // day 6 is too near: 15
    Found(2, 3, kInPlay | kLeague, 0, 100u << 22);  // day 109, this year
    Found(3, 4, kInPlay, 0, 0);                     // no league town, no election
    std::vector<std::pair<uint8_t, uint32_t>> seen;
    for (uint16_t i : state->events.PendingIndices()) {
        const CEvent& ev = *state->events.GetEvent(i);
        if (ev.type != EREIGNIS_BM_WAHL) continue;
        seen.push_back({ev.U8At(14), ev.dueTick});
        // Days of the year run from 0 to 364, so a value above 364 cannot be taken for a real day.
        EXPECT_GT(ev.U16At(8), 364) << "the first run takes the day from the due tick";
    }
    // Elections fall on tick 250 of the day's 256.
    auto due = [](uint32_t year, uint32_t day) { return (year * 365 + day) * 256 + 250; };
    // The towns were founded in the order 0, 1, 2 but are expected as 2, 0, 1: the pending list
    // comes in the order of the due ticks, so a comparison of the whole vector checks that too.
    const std::vector<std::pair<uint8_t, uint32_t>> expected = {
        {2, due(1380, 109)}, {0, due(1381, 3)}, {1, due(1381, 15)}};
    EXPECT_EQ(seen, expected);
}

// The first call has a slot out of range, the second a table entry out of range. Both must be
// turned down before a slot is made, so the town count stays 0. The command table has to refuse
// such a slot as well.
TEST_F(TownFounding, BadEntriesFoundNothingAndAMissingLayoutFallsBack) {
    EXPECT_EQ(FoundTown(*state, kInPlay, 0, 0, Entry(3, 1, 40, true)), kNoTownFounded);
    EXPECT_EQ(FoundTown(*state, kInPlay, 0, 0, Entry(40, 1, 3, true)), kNoTownFounded);
    EXPECT_EQ(state->world.GetTownCount(), 0u);
    EXPECT_FALSE(GameCommandTable().Accepts(*state, ToCommand(cmd::FoundTown{kInPlay, 0, 0, 3, 1, 45, 1})));

    // Layout 77 does not exist, and the town takes layout 0 instead. The grid loaded here is the
    // one to compare with; the public building at the end shows that the town was built up on it.
    CTownGrid fallback;
    ASSERT_TRUE(fallback.LoadTow(0));
    CTown& t = Found(0, 77, kInPlay, 0, 0);
    EXPECT_EQ(t.grid.rows, fallback.rows);
    EXPECT_EQ(t.grid.cols, fallback.cols);
    EXPECT_TRUE(Has(Kinds(t, t.publicHead), 35));
}

// Founding town 2 first makes the world three slots long, so slot 1 exists before the command
// names it. The same command is then accepted or refused depending on whether the set-up is
// finished.
TEST_F(TownFounding, OnlyANewGameRefoundsATownInPlay) {
    Found(2, 2, kInPlay, 0, 0);
    // After the flags and the two masks come table entry, layout, slot and the set-up mark.
    cmd::FoundTown found{kInPlay, 0, 0, 1, 1, 1, 1};
    EXPECT_TRUE(GameCommandTable().Accepts(*state, ToCommand(found))) << "a slot of the new game's map";
    state->world.FinishSetup(0);
    EXPECT_FALSE(GameCommandTable().Accepts(*state, ToCommand(found))) << "a town in play keeps its slot";
    found.slot = 3;
    found.setup = 0;
    Cmd cmd = ToCommand(found);
    EXPECT_TRUE(GameCommandTable().Accepts(*state, cmd)) << "a new slot";
    // Nothing but the sender changes, so the refusal can come from that alone.
    cmd.sender = 1;
    EXPECT_FALSE(GameCommandTable().Accepts(*state, cmd)) << "only the host founds towns";
}

// Two sessions with the same settings and seed must give byte for byte the same world. Anything in
// the founding that depended on addresses, uninitialised memory or the order of a hash would show
// up here.
TEST_F(TownFounding, TheStandardMapBuildsTheSameWorldTwice) {
    std::vector<uint8_t> images[2];
    for (auto& image : images) {
        auto session = std::make_unique<CGameSession>();
        session->ownSlot = 0;
        CGameState& s = session->MutableState();
        ASSERT_TRUE(s.townTable.LoadAll());
        CGameSettings settings;
        settings.startYear = 1380;
        s.world.Clear(StartTick(1380));
        CMapSetup map;
        ASSERT_TRUE(map.Load("Standard24"));
        // Seeded right before the map is issued, so both rounds draw the same numbers from the
        // first founding on.
        s.rand.Seed(2024);
        map.Issue(*session, settings);
        ASSERT_EQ(s.world.GetTownCount(), 24u);
        for (uint32_t i = 0; i < 24; ++i) {
            EXPECT_EQ(s.world.GetTown(i)->tableId, map.townIndex[i]);
            EXPECT_GT(s.world.GetTown(i)->population, 0);
        }
        ByteWriter w;
        // Only the world is written; the event queue and the letters are not part of this
        // comparison.
        s.world.Save(w);
        image = w.Take();
    }
    EXPECT_EQ(images[0], images[1]);
}

// Follows a gun through its stages: a free harbour site takes a bombard, a standing harbour
// bombard becomes a cannon (49), and a wall piece becomes a gate bombard (50) and then a gate
// cannon (51).
TEST_F(TownFounding, GunsGoUpOnHarbourSitesAndOnTheWalls) {
    CTown& t = Found(0, 1, kInPlay, 0, 0);
    t.treasury = 100000;
    uint8_t siteRow = 255, siteCol = 255;
    // The low six bits of a cell tell what it is a site for, and 28 marks a harbour gun. The inner
    // break leaves only the row, so the outer loop also stops once siteRow is no longer 255.
    for (int r = 0; r < t.grid.rows && siteRow == 255; ++r)
        for (int c = 0; c < t.grid.cols; ++c)
            if ((t.grid.Cell(r, c) & 0x3F) == 28) {
                siteRow = static_cast<uint8_t>(r);
                siteCol = static_cast<uint8_t>(c);
                break;
            }
    ASSERT_NE(siteRow, 255) << "a free harbour-gun site is left";
    const uint8_t guns = t.guns;
    const int32_t bricks = t.stock[19];
    BuildCannon(*state, t, siteRow, siteCol, kTownOwner);
    const CTownBuilding* queued = t.GetBuilding(t.constructionHead);
    ASSERT_NE(queued, nullptr);
    EXPECT_EQ(queued->kind, kKindHarbourBombard);
    EXPECT_EQ(queued->workLeft, 200);
    EXPECT_NE(t.grid.Cell(siteRow, siteCol) & 0x3F, 28) << "the site is taken";
    // The gun is counted when it is ordered, while all 200 units of work are still to be done.
    EXPECT_EQ(t.guns, guns + 1);
    // Twenty loads of bricks at 2000 units each, so 40000 units leave the town's store.
    EXPECT_EQ(t.stock[19], bricks - 20 * 2000);
    EXPECT_LT(t.treasury, 100000 - 2500);

    // The set-up's harbour bombard becomes a cannon at once; a wall piece a
    // gate bombard for the builders, and that one a cannon once built.
    auto first = [&](uint8_t kind) -> const CTownBuilding* {
        // Gives the first building of a kind in the defence list or null. The pointer goes into
        // the town's own array and shows later changes.
        for (uint16_t i = t.defenceHead; i < t.Capacity(); i = t.buildings[i].next)
            if (t.buildings[i].kind == kind) return &t.buildings[i];
        return nullptr;
    };
    // Copied and not referenced, because BuildCannon changes this very building and its place is
    // still needed for the call.
    const CTownBuilding bombard = *first(kKindHarbourBombard);
    BuildCannon(*state, t, bombard.row, bombard.col, kTownOwner);
    ASSERT_NE(first(49), nullptr);
    EXPECT_EQ(first(49)->workLeft, 0);

    const CTownBuilding wall = *first(kKindWallPiece);
    t.situation |= TownSituation::kSiege;
    BuildCannon(*state, t, wall.row, wall.col, kTownOwner);
    EXPECT_EQ(t.buildings[t.defenceHead].kind, kKindWallPiece) << "no gun on the walls during a siege";
    t.situation &= ~TownSituation::kSiege;
    BuildCannon(*state, t, wall.row, wall.col, kTownOwner);
    // The harbour bombard ordered above is still in the queue and new orders go to its end, so the
    // gate bombard is found by walking to the last entry.
    uint16_t last = t.constructionHead;
    while (t.buildings[last].next < t.Capacity()) last = t.buildings[last].next;
    EXPECT_EQ(t.buildings[last].kind, 50);
    EXPECT_EQ(t.buildings[last].workLeft, 200);
    // The gate bombard must be finished before the second call at the same place can turn it into
    // a cannon.
    FinishAllConstruction(*state, t);
    BuildCannon(*state, t, wall.row, wall.col, kTownOwner);
    ASSERT_NE(first(51), nullptr);
    EXPECT_EQ(first(51)->row, wall.row);
    t.RecountDefences(state->world);
    EXPECT_EQ(t.guns, 3) << "the new bombard, the harbour cannon and the gate cannon";
}

// The owner passed to BuildCannon decides whose office is asked first for the materials. Of the 50
// loads of bricks the office gives its 15 and the town the other 35; the 20 loads of timber come
// from the office alone, which keeps 30 of its 50.
TEST_F(TownFounding, AMerchantsOfficeSuppliesAGunsMaterials) {
    CTown& t = Found(0, 1, kInPlay | kLeague | kMerchantsLive, 0, 0);
    const uint16_t m = state->world.AddMerchant(0, 1, 0, 0);
    CKontor* office = state->world.FindKontor(m, 0, true);
    ASSERT_NE(office, nullptr);
    office->stock[19] = 15 * 2000;
    office->stock[11] = 50 * 2000;
    const int32_t cash = state->world.GetMerchant(m)->cash;
    const int32_t townBricks = t.stock[19], townTimber = t.stock[11];
    uint16_t bombard = t.defenceHead;
    while (t.buildings[bombard].kind != kKindHarbourBombard) bombard = t.buildings[bombard].next;
    BuildCannon(*state, t, t.buildings[bombard].row, t.buildings[bombard].col, static_cast<uint8_t>(m));
    EXPECT_EQ(office->stock[19], 0);
    EXPECT_EQ(office->stock[11], 30 * 2000);
    EXPECT_EQ(t.stock[19], townBricks - 35 * 2000) << "the town gives what the office lacked";
    EXPECT_EQ(t.stock[11], townTimber);
    // The cannon takes 50 loads of bricks and 20 of timber; the office has
    // no tools to give.
    const int32_t paid = static_cast<int32_t>(kGoodBasePrice[19] * 30000.0f) +
                         static_cast<int32_t>(kGoodBasePrice[11] * 40000.0f);
    // The merchant is paid the base price for what his office gave: 15 loads are 30000 units of
    // bricks and 20 loads are 40000 of timber. Each product is cut to a whole number before the
    // two are added; cutting the sum could differ by one.
    EXPECT_EQ(state->world.GetMerchant(m)->cash, cash + paid);
}

// The last argument chooses the way: with true the building goes straight into the construction
// list, with false an order is put in the outbox for the site found. The stocks are filled first
// so that missing materials cannot be the cause of a refusal.
TEST_F(TownFounding, TheTownPlacesItsOwnBuildings) {
    CTown& t = Found(0, 1, kInPlay, 0, 0);
    for (int g : {11, 12, 17, 19}) t.stock[g] = 1000000;
    EXPECT_EQ(PlaceBuildingOrder(*state, t, 40, true), kPlaceImpossible) << "wells are the planner's";
    EXPECT_EQ(PlaceBuildingOrder(*state, t, 1, true), kPlaceImpossible) << "one quay";

    state->outbox.clear();
    EXPECT_EQ(PlaceBuildingOrder(*state, t, 24, false), kPlaceDone);
    ASSERT_EQ(state->outbox.size(), 1u);
    const Cmd& order = state->outbox[0];
    EXPECT_EQ(order.id, kOrderBuildingByKind);
    EXPECT_EQ(Cmd::Byte(order.a1, 0), kTownOwner);
    EXPECT_EQ(Cmd::Byte(order.a1, 1), t.index);
    // The order carries owner, town, row and column in a1 and the kind in a2. The second byte of
    // a2 goes to the grid along with the site, which must accept the kind there.
    EXPECT_TRUE(t.grid.IsSiteOf(Cmd::Byte(order.a1, 2), Cmd::Byte(order.a1, 3), 24, Cmd::Byte(order.a2, 1)));
    EXPECT_EQ(Cmd::Byte(order.a2, 0), 24);

    const uint16_t queued = t.constructionHead;
    EXPECT_EQ(PlaceBuildingOrder(*state, t, 27, true), kPlaceDone);
    EXPECT_NE(t.constructionHead, queued);
    t.stock[19] = 0;
    EXPECT_EQ(PlaceBuildingOrder(*state, t, 27, true), kPlaceImpossible) << "no bricks";

    // This town stands outside the world and has plenty of materials, so the 6 by 6 grid is what
    // fails. That answer is distinct from the one for missing bricks.
    CTown cramped;
    cramped.grid.Resize(6, 6);
    for (int g : {11, 12, 17, 19}) cramped.stock[g] = 1000000;
    EXPECT_EQ(PlaceBuildingOrder(*state, cramped, 21, true), kPlaceNoRoom);
}
