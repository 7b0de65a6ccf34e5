// The commands that build the world of a new game, in the order the host
// sends them: 183 empties everything and sets the clock, 176 renames towns,
// 177 gives every town its own merchant, 172 sets the rules of the game,
// 126 schedules the towns' logic, 173 picks the expedition targets, 180
// sets up the pirate nests and 179 adds the merchants that belong to no
// town. 178 and 174 may come at any time; 181 comes from a nest in play.
// 192 ends the set-up once the players' merchants are in, and starts the
// game mode's missions.
//
// Every value that has to be drawn travels in the command, and the
// arithmetic on those values is unsigned 32-bit with wrap-around, so every
// machine builds the same world.

#include "rules/NewGameCommands.h"
#include "rules/PirateNests.h"

#include "rules/AutoRoutes.h"
#include "rules/Founding.h"
#include "rules/GameCommand.h"
#include "rules/MerchantDay.h"
#include "rules/Shipyard.h"
#include "rules/TownBuildings.h"
#include "rules/TownGrievances.h"
#include "rules/TownGuardDay.h"
#include "ships/SeaNavigator.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/TownTable.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

using Cmd = CGameCommand;

// Before this tick (year 50) a start tick is taken as a day tick of year 50.
constexpr uint32_t kEarliestStart = 4672000;
constexpr int kStartShips = 4;
constexpr uint16_t kClassMinCrew[4] = {5, 8, 10, 12};
constexpr uint8_t kArmedMark = 0x10;
constexpr uint16_t kTownMerchantKind = 5; // a merchant of a league town
constexpr uint16_t kOtherMerchantKind = 7;
constexpr uint16_t kExtraMerchantKind = 1;
constexpr uint32_t kTownMerchantEventDelay = 2560;
constexpr uint32_t kExtraMerchantEventDelay = 2565;
constexpr uint16_t kMerchantEventWord = 0x8300;
constexpr uint16_t kExtraMerchantEventWord = 0xF448;
constexpr int kMaxExtraMerchants = 30;
// The extra merchants take their family names among the first 64.
constexpr uint32_t kExtraFamilyNames = 64;
constexpr int32_t kExtraFleetBudget = 480000;
constexpr size_t kTownNameBytes = 48;
constexpr int kTownNamePiece = 13;
constexpr uint8_t kLastNameOffset = 39;
constexpr int kLogicTownBytes = 8;
// The town-logic event falls on day 59 of the year or up to 15 days later.
constexpr uint32_t kTownLogicDay = 59;
constexpr uint16_t kWorkshopTypeFirst = 4;
constexpr uint16_t kWorkshopTypeLast = 20;
constexpr int kPriceLevels = 3;
constexpr uint8_t kLandRouteEntries[2] = {12, 14};

bool SettingUp(const CGameState& state) { return state.world.setupPhase != 0; }
bool IsLeagueTown(const CTown& t) { return (t.situation & TownSituation::kLeagueTown) != 0; }

// Born on the given day of the year, 25 to 56 years before this one.
void InitComputerPerson(CGameState& state, CMerchant& m, uint16_t index, uint32_t birthDay, uint32_t age) {
    const uint32_t now = state.world.tick;
    m.InitPerson(now, age, index, false, true);
    const int64_t birthYear = int64_t(now / kTicksPerYear) - int64_t(age & 31) - 25;
    m.birthTick = static_cast<int32_t>((birthYear * kDaysPerYear + birthDay % kDaysPerYear) * kTicksPerDay);
}

// The merchant's event, due `delay` ticks from now.
void ScheduleMerchantEvent(CGameState& state, uint16_t index, uint32_t delay, uint16_t word3,
                           const std::array<uint8_t, 4>& bytes) {
    CEvent* e = state.events.Schedule(state.world.tick + delay);
    if (!e) return;
    e->type = EREIGNIS_HANDLER;
    e->params = {};
    e->SetU16At(8, index);
    e->SetU16At(10, kMerchantEventWord);
    e->SetU16At(12, word3);
    for (size_t i = 0; i < bytes.size(); ++i) e->SetU8At(14 + i, bytes[i]);
}

// A new ship of the merchant from the home town's yard, lying in `home`.
void GiveStartShip(CGameState& state, uint16_t merchant, uint8_t allocTown, uint8_t home, int shipClass) {
    uint16_t index = kNoIndex;
    CShip* s = state.ships.AllocShip(state.world, state.townTable, &index, allocTown, ShipKind::InPort);
    if (!s) return;
    InitNewShip(*state.world.GetTown(home), *s, shipClass);
    s->InitEquipment();
    s->RecountCargo();
    CMerchant& m = *state.world.GetMerchant(merchant);
    s->owner = static_cast<uint8_t>(merchant);
    s->nextOfOwner = m.firstShip;
    m.firstShip = index;
    s->hull = s->maxHull;
    s->town = home;
    s->homeTown = home;
    state.ships.NameNewShip(*s);
    if (shipClass == 2) s->autoFlags |= kArmedMark;
    s->crew = kClassMinCrew[shipClass & 3];
}

// Whether the home town's harbour takes large ships.
bool TakesLargeShips(const CTown& t) { return (t.situation & TownSituation::kNoLargeShips) == 0; }

// The family names merchants hold already, one flag each (at least `least`).
std::vector<uint8_t> UsedFamilyNames(const CGameState& state, size_t least) {
    std::vector<uint8_t> used(std::max<size_t>(state.names.FamilyCount(), least), 0);
    for (uint16_t i = 0; i < state.world.GetMerchantCount(); ++i) {
        const uint8_t f = state.world.GetMerchant(i)->familyNameIndex;
        if (f < used.size()) used[f] = 1;
    }
    return used;
}

// --- 183 ---

bool CheckNewGameStart(const CGameState&, const cmd::NewGameStart& c, int32_t) {
    // Beyond year 12,000 the calendar's elections are re-dated on load.
    return c.priceLevel < kPriceLevels && c.startTick < CEventQueue::kElectionRepairTick;
}

void OnNewGameStart(CGameState& state, const cmd::NewGameStart& c) {
    state.letters.Clear();
    ClearRouteStops(state);
    state.statistics.Clear();
    // No battle of a game this machine played before lives on in the new
    // one: a machine fresh from its start and one that left a game must
    // hold the same battle list.
    state.battles.Clear();
    state.ships.Clear(c.shipStart, c.shipSeed);
    uint32_t start = c.startTick;
    if (start < kEarliestStart) start = (start & 0xFF) + kEarliestStart;
    state.world.Clear(start);
    // No slot plays a merchant of the new world until its 167: a slot left
    // from an earlier game would let its player act for whoever takes that
    // index now, and would refuse his own merchant.
    state.slotMerchant.fill(kNoSlotMerchant);
    state.events.ScheduleInitialEvents(start, c.eventSeed);
    state.prices.SetDifficulty(c.priceLevel);
}

// --- 176 ---

bool CheckSetTownNames(const CGameState&, const cmd::SetTownNames& c, int32_t) {
    return c.entry < CNameLists::kTownEntries && c.length <= CNameLists::kTownNameMax && c.offset <= kLastNameOffset;
}

void OnSetTownNames(CGameState& state, const cmd::SetTownNames& c) {
    const uint8_t slot = c.entry;
    std::array<char, kTownNameBytes> name{};
    const std::string_view current = state.names.GetEntryName(slot);
    std::copy_n(current.begin(), std::min(current.size(), kTownNameBytes - 1), name.begin());
    // The piece goes in at its offset; a piece shorter than 13 ends the name.
    for (size_t i = 0, at = c.offset; i < kTownNamePiece && at < kTownNameBytes - 1; ++i, ++at) {
        name[at] = i < c.piece.size() ? c.piece[i] : '\0';
        if (i >= c.piece.size()) break;
    }
    name[kTownNameBytes - 1] = 0;
    state.names.SetTownName(slot, std::string_view(name.data()));
}

// --- 177, 178 ---

bool SaneCash(int32_t cash) { return cash >= 0 && cash <= kCashCap; }

bool CheckCreateComputerMerchants(const CGameState& state, const cmd::CreateComputerMerchants& c, int32_t) {
    return SettingUp(state) && state.world.GetMerchantCount() == 0 && state.world.GetTownCount() > 0 &&
           SaneCash(c.cash);
}

void OnCreateComputerMerchants(CGameState& state, const cmd::CreateComputerMerchants& c) {
    const MerchantDraws r = c.Draws();
    std::vector<uint8_t> used(state.names.FamilyCount(), 0);
    MerchantSeeds seeds{r[2] * r[0], r[3] * r[1]};
    for (uint32_t t = 0; t < state.world.GetTownCount(); ++t)
        CreateTownMerchant(state, static_cast<uint8_t>(t), seeds, r, c.largeShips, c.cash, used);
    RebuildSeaDistances(state, true);
    OpenInitialLandRoute(state);
}

bool CheckAddTownMerchant(const CGameState& state, const cmd::AddTownMerchant& c, int32_t) {
    if (!IsTown(state, c.TownWord()) || !SaneCash(c.cash)) return false;
    // Only a town where no merchant keeps an office yet.
    return state.world.GetTown(c.town)->firstKontor >= state.world.GetKontorCapacity();
}

void OnAddTownMerchant(CGameState& state, const cmd::AddTownMerchant& c) {
    std::vector<uint8_t> used = UsedFamilyNames(state, 0);
    MerchantSeeds seeds{c.seedA, c.seedB};
    CreateTownMerchant(state, static_cast<uint8_t>(c.town), seeds, c.Draws(), c.largeShips, c.cash, used);
}

// --- 179 ---

bool CheckCreateExtraMerchants(const CGameState& state, const cmd::CreateExtraMerchants& c, int32_t) {
    if (!SettingUp(state) || !SaneCash(c.cash)) return false;
    // They live only in league towns, and at least one must exist.
    for (uint32_t t = 0; t < state.world.GetTownCount(); ++t)
        if (IsLeagueTown(*state.world.GetTown(t))) return true;
    return false;
}

// A trait byte from a ratio of two draws, in 64ths, capped at 255.
uint8_t RatioTrait(uint32_t num, uint32_t den) { return static_cast<uint8_t>(std::min<uint32_t>(255, num * 64 / den)); }

void OnCreateExtraMerchants(CGameState& state, const cmd::CreateExtraMerchants& c) {
    CWorld& world = state.world;
    const MerchantDraws r = c.Draws();
    const int n = std::min<int>(c.count, kMaxExtraMerchants);
    const uint16_t ships = c.ships;
    const uint32_t towns = world.GetTownCount();
    const uint32_t families = std::max<uint32_t>(state.names.FamilyCount(), 1);
    const uint32_t firsts = std::max<uint32_t>(state.names.MaleCount(), 1);
    std::vector<uint8_t> used = UsedFamilyNames(state, kExtraFamilyNames);
    const uint8_t traitA = RatioTrait(r[0] + 1, r[2] + 1);
    const uint8_t traitB = RatioTrait(r[0] + 1, 7 * (r[2] + 1));
    uint32_t g = r[0], h = r[1], d = r[2], a = r[3];
    uint32_t town = 0;
    for (int i = 0; i < n; ++i) {
        while (!IsLeagueTown(*world.GetTown(town))) town = (town + 1) % towns;
        const uint8_t home = static_cast<uint8_t>(town);
        town = (town + 1) % towns;
        const uint16_t index = AddMerchant(state, home, kExtraMerchantKind, traitA, traitB);
        CMerchant* m = world.GetMerchant(index);
        if (!m) continue;
        ScheduleMerchantEvent(state, index, kExtraMerchantEventDelay + static_cast<uint32_t>(i),
                              kExtraMerchantEventWord,
                              {static_cast<uint8_t>((index + 3) & 7), static_cast<uint8_t>((index + 5) & 15),
                               static_cast<uint8_t>(index & 3), static_cast<uint8_t>(index & 15)});
        InitComputerPerson(state, *m, index, d, a);
        // A free family name among the first 64; after 64 steps the search
        // gives up and the name is shared.
        g = (r[0] + static_cast<uint32_t>(i) + g) & 63;
        for (uint32_t step = 0; step < kExtraFamilyNames && used[g]; ++step) g = (g + 1) & 63;
        m->familyNameIndex = static_cast<uint8_t>(g % families);
        used[g] = 1;
        h = (r[1] + static_cast<uint32_t>(i) + h) & 63;
        m->firstNameIndex = static_cast<uint8_t>(h % firsts);
        d = (r[a & 3] + d) & 0xFFFF;
        a = (r[d & 3] + a) & 0xFFFF;
        FoundKontor(state, index, home);
        m->targetCapacity = kExtraFleetBudget;
        m->cash = c.cash;
        const bool large = TakesLargeShips(*world.GetTown(home));
        for (uint16_t k = 0; k < ships; ++k) GiveStartShip(state, index, home, home, k > 0 && large ? 2 : 0);
        MerchantDaily(state, index);
        state.statistics.GetMerchantHistory(world, index);
    }
}

// --- 172 ---

bool CheckSetGameRules(const CGameState& state, const cmd::SetGameRules&, int32_t) { return SettingUp(state); }

void OnSetGameRules(CGameState& state, const cmd::SetGameRules& c) {
    const uint8_t choice = c.seaReach;
    state.ships.SetSeaRanges(choice == 1 ? 0 : choice == 3 ? 2 : 1);
    RebuildSeaDistances(state, false);
    state.letters.Clear();
    CEvent* e = state.events.Schedule(state.world.tick + kTicksPerDay);
    if (!e) return;
    e->type = EREIGNIS_ENDBEDINGUNG;
    e->params = {};
    e->SetU16At(8, c.goal);
    e->SetU16At(10, c.goalTarget);
}

// --- 126 ---

// The town logic asks for next year's walk when its own ends: one walk at a
// time, its four values drawn as the host draws them.
bool CheckScheduleTownLogic(const CGameState& state, const cmd::ScheduleTownLogic& c, int32_t) {
    if (SettingUp(state)) return true;
    for (int32_t v : c.draws)
        if (v < 0 || v > CRand::kMax) return false;
    return !HasPendingTownLogic(state);
}

void OnScheduleTownLogic(CGameState& state, const cmd::ScheduleTownLogic& c) {
    const CWorld& world = state.world;
    const uint32_t year = world.tick / kTicksPerYear + (world.dayOfYear < kTownLogicDay ? 0 : 1);
    const uint32_t due = (year * kDaysPerYear + kTownLogicDay + (static_cast<uint32_t>(c.draws[0]) & 15)) * kTicksPerDay +
                         (static_cast<uint32_t>(c.draws[1]) & 0xFF);
    std::array<uint8_t, kLogicTownBytes> towns;
    towns.fill(0xFF);
    size_t n = 0;
    for (uint32_t t = 0; t < world.GetTownCount() && n < towns.size(); ++t)
        if (!IsLeagueTown(*world.GetTown(t))) towns[n++] = static_cast<uint8_t>(t);
    for (int j = 0; j < 4; ++j) {
        const uint8_t b = Cmd::Byte(c.draws[static_cast<size_t>(j)], 0);
        if (!(b & 1)) std::swap(towns[j], towns[j + 4]);
        if (!(b & 2)) std::swap(towns[2 * j], towns[2 * j + 1]);
        if (!(b & 4)) std::swap(towns[j], towns[7 - j]);
    }
    CEvent* e = state.events.Schedule(due);
    if (!e) return;
    e->type = EREIGNIS_STADTLOGIK;
    e->params = {};
    for (size_t i = 0; i < towns.size(); ++i) e->SetU8At(8 + i, towns[i]);
    for (int j = 0; j < 4; ++j) {
        e->SetU8At(16 + 2 * j, Cmd::Byte(c.draws[static_cast<size_t>(j)], 0));
        e->SetU8At(17 + 2 * j, Cmd::Byte(c.draws[static_cast<size_t>(j)], 1));
    }
}

// --- 173 ---

bool CheckSetupExpeditionTarget(const CGameState& state, const cmd::SetupExpeditionTarget& c, int32_t) {
    return SettingUp(state) && c.place < kForeignPlacesInPlay;
}

void OnSetupExpeditionTarget(CGameState& state, const cmd::SetupExpeditionTarget& c) {
    state.world.foreignPlaces[c.place].Init(c.draws[0], c.draws[1], c.draws[2], c.draws[3]);
}

// --- 174 ---

bool CheckAddTownWorkshop(const CGameState& state, const cmd::AddTownWorkshop& c, int32_t) {
    return IsTown(state, c.town) && c.type >= kWorkshopTypeFirst && c.type <= kWorkshopTypeLast && c.capacity >= 0;
}

void OnAddTownWorkshop(CGameState& state, const cmd::AddTownWorkshop& c) {
    const uint8_t town = c.town;
    CTownWorkshop workshop;
    workshop.Setup(static_cast<uint16_t>(std::min<int32_t>(c.capacity, CTownWorkshop::kMaxRate)), town, c.type);
    std::vector<CTownWorkshop>& list = state.world.GetTown(town)->workshops;
    list.insert(list.begin(), workshop);
}

// --- 180, 181 ---

bool IsNestSlot(int32_t slot) { return static_cast<uint32_t>(slot) < CShipManager::kNestSlots; }

// 180 comes at a new game's set-up and from the host when a settlement was
// destroyed; a slot of 5 or more (no slot free) does nothing.
bool CheckCreatePirateNests(const CGameState&, const cmd::CreatePirateNests& c, int32_t) { return IsNestSlot(c.slot); }

void OnCreatePirateNests(CGameState& state, const cmd::CreatePirateNests& c) {
    SetupNest(state, c.slot, c.seed, c.level & 3, c.flags);
}

// 181: the strength is at most a 16-bit figure, and a nest sends at most
// 64 ships.
constexpr int32_t kMaxLaunchStrength = 0xFFFF;
constexpr int32_t kMaxLaunchShips = 64;

bool CheckLaunchNestPirates(const CGameState& state, const cmd::LaunchNestPirates& c, int32_t) {
    return IsNestSlot(c.slot) && state.ships.NestExists(c.slot) && c.strength >= -1 &&
           c.strength <= kMaxLaunchStrength && c.ships >= 0 && c.ships <= kMaxLaunchShips;
}

void OnLaunchNestPirates(CGameState& state, const cmd::LaunchNestPirates& c) {
    LaunchPirates(state, c.slot, c.ships, c.strength);
}

// --- 192 ---

// Once, when the players' merchants are in: the set-up ends with it.
bool CheckLoadMissions(const CGameState& state, const cmd::LoadMissions&, int32_t) { return SettingUp(state); }

void OnLoadMissions(CGameState& state, const cmd::LoadMissions&) {
    state.world.FinishSetup(state.settings.difficulty + 1);
    for (uint32_t t = state.world.GetTownCount(); t-- > 0;) InitGoodwill(state, t);
    state.missions.Clear();
    state.missions.LoadForGameMode(state.settings, true, state.events, state.world.tick);
}

constexpr CommandEntry kNewGameCommands[] = {
    Handles<cmd::ScheduleTownLogic, CheckScheduleTownLogic, OnScheduleTownLogic>(CommandOrigin::Host),
    Handles<cmd::SetGameRules, CheckSetGameRules, OnSetGameRules>(CommandOrigin::Host),
    Handles<cmd::SetupExpeditionTarget, CheckSetupExpeditionTarget, OnSetupExpeditionTarget>(CommandOrigin::Host),
    Handles<cmd::AddTownWorkshop, CheckAddTownWorkshop, OnAddTownWorkshop>(CommandOrigin::Host),
    Handles<cmd::SetTownNames, CheckSetTownNames, OnSetTownNames>(CommandOrigin::Host),
    Handles<cmd::CreateComputerMerchants, CheckCreateComputerMerchants, OnCreateComputerMerchants>(CommandOrigin::Host),
    Handles<cmd::AddTownMerchant, CheckAddTownMerchant, OnAddTownMerchant>(CommandOrigin::Host),
    Handles<cmd::CreateExtraMerchants, CheckCreateExtraMerchants, OnCreateExtraMerchants>(CommandOrigin::Host),
    Handles<cmd::CreatePirateNests, CheckCreatePirateNests, OnCreatePirateNests>(CommandOrigin::Host),
    Handles<cmd::LaunchNestPirates, CheckLaunchNestPirates, OnLaunchNestPirates>(CommandOrigin::Host),
    Handles<cmd::NewGameStart, CheckNewGameStart, OnNewGameStart>(CommandOrigin::Host),
    Handles<cmd::LoadMissions, CheckLoadMissions, OnLoadMissions>(CommandOrigin::Host),
};

} // namespace

MerchantDraws DrawsOf(uint32_t seedA, uint32_t seedB) { return {seedA & 0xFFFF, seedA >> 16, seedB & 0xFFFF, seedB >> 16}; }

uint16_t CreateTownMerchant(CGameState& state, uint8_t town, MerchantSeeds& seeds, const MerchantDraws& r,
                            uint16_t largeShips, int32_t cash, std::vector<uint8_t>& familyUsed) {
    CWorld& world = state.world;
    const CTown* home = world.GetTown(town);
    if (!home) return kNoIndex;
    const uint16_t kind = IsLeagueTown(*home) ? kTownMerchantKind : kOtherMerchantKind;
    const uint16_t index = AddMerchant(state, town, kind, static_cast<uint8_t>(seeds.p), static_cast<uint8_t>(seeds.q));
    CMerchant* m = world.GetMerchant(index);
    if (!m) return kNoIndex;
    seeds.p += r[seeds.q & 3];
    seeds.q += r[seeds.p & 3];

    ScheduleMerchantEvent(state, index, kTownMerchantEventDelay + index, kMerchantEventWord,
                          {static_cast<uint8_t>(index & 7), static_cast<uint8_t>((index + 7) & 15),
                           static_cast<uint8_t>(index & 3), static_cast<uint8_t>(index & 15)});
    InitComputerPerson(state, *m, index, r[3], r[2]);

    const uint32_t pick = index + r[index & 3];
    m->firstNameIndex = static_cast<uint8_t>((pick + r[0]) % std::max<uint32_t>(state.names.MaleCount(), 1));
    const uint32_t families = state.names.FamilyCount();
    if (familyUsed.size() < families) familyUsed.resize(families, 0);
    uint32_t family = families ? (pick + r[1]) % families : 0;
    // Down to a free name, from the first round to the last; when every name
    // is taken the first choice is shared.
    for (uint32_t step = 0; step < families && familyUsed[family]; ++step) family = family ? family - 1 : families - 1;
    if (families) familyUsed[family] = 1;
    m->familyNameIndex = static_cast<uint8_t>(family);
    m->boldness = 0;

    FoundKontor(state, index, town);
    m->cash = cash;
    const uint32_t towns = world.GetTownCount();
    uint32_t shipTown = seeds.p % towns;
    const bool large = TakesLargeShips(*home);
    for (int k = 0; k < kStartShips; ++k) {
        GiveStartShip(state, index, static_cast<uint8_t>(shipTown), town, k < largeShips && large ? 2 : 0);
        shipTown = (shipTown + (seeds.q & 0xFFFF)) % towns;
    }
    MerchantDaily(state, index);
    return index;
}

uint8_t SeaDistanceBetweenEntries(const CGameState& state, uint8_t entryA, uint8_t entryB) {
    const CWorld& world = state.world;
    uint32_t townA = kChartTowns, townB = kChartTowns;
    for (uint32_t t = 0; t < std::min(world.GetTownCount(), kChartTowns); ++t) {
        if (world.townTableIndex[t] == entryA && townA == kChartTowns) townA = t;
        if (world.townTableIndex[t] == entryB && townB == kChartTowns) townB = t;
    }
    // The towns' shared route when both are in play, else a route searched
    // between the two approach points.
    if (SeaRoutePtr route = state.navigator.TownRoute(townA, townB)) return GetRouteDistanceByte(route.get());
    const TownTableEntry& a = state.townTable.Get(entryA);
    const TownTableEntry& b = state.townTable.Get(entryB);
    SeaRoutePtr route;
    const std::vector<ChartPoint> ends = {{static_cast<int16_t>(a.approachX), static_cast<int16_t>(a.approachY)},
                                          {static_cast<int16_t>(b.approachX), static_cast<int16_t>(b.approachY)}};
    if (!state.navigator.FindRouteDirect(ends, route)) return 0;
    return GetRouteDistanceByte(route.get());
}

void RebuildSeaDistances(CGameState& state, bool relay) {
    if (!state.navigator.IsLoaded()) state.navigator.Load();
    if (relay || state.navigator.TownRoutesSize() != std::min(state.world.GetTownCount(), kChartTowns))
        state.navigator.BuildTownRoutes(state.world, state.townTable);
    state.world.RebuildDistanceMatrix(
        [&state](uint8_t a, uint8_t b) { return SeaDistanceBetweenEntries(state, a, b); });
}

// A barn at the barn site nearest the town's centre, standing finished by
// the next day.
void PlaceLandRouteBarn(CGameState& state, uint8_t townIndex) {
    constexpr uint8_t kKindBarn = 39;
    CTown* town = state.world.GetTown(townIndex);
    if (!town) return;
    uint8_t row = town->grid.centre.row, col = town->grid.centre.col;
    if (!town->grid.FindNearestSite(row, col, kKindBarn, 0, false)) return;
    if (!StartBuilding(state, *town, 255, row, col, kKindBarn, 0)) return;
    // The builders' next day finishes it.
    for (uint16_t i = town->constructionHead, steps = 0; i < town->buildings.size() && steps < town->buildings.size();
         i = town->buildings[i].next, ++steps) {
        CTownBuilding& b = town->buildings[i];
        if (b.kind == kKindBarn && b.row == row && b.col == col) b.workLeft = std::min<uint8_t>(b.workLeft, 1);
    }
}

void OpenInitialLandRoute(CGameState& state) {
    CWorld& world = state.world;
    for (uint32_t t = 0; t < world.GetTownCount(); ++t) {
        const uint8_t entry = world.townTableIndex[t];
        if (entry != kLandRouteEntries[0] && entry != kLandRouteEntries[1]) continue;
        PlaceLandRouteBarn(state, static_cast<uint8_t>(t));
        world.GetTown(t)->buildingFlags |= TownBuildings::kLandRouteOpen;
    }
}

void RegisterNewGameCommands(CCommandTable& table) { table.Register(kNewGameCommands); }

} // namespace velmora
