// The world's tick, every step a direct call on the state it was handed.

#include "rules/Tick.h"

#include "battles/BattleList.h"
#include "world/EventQueue.h"
#include "world/FestivalTerms.h"
#include "rules/EventDispatch.h"
#include "rules/Expeditions.h"
#include "rules/HappeningCommands.h"
#include "rules/MerchantDay.h"
#include "rules/ShipTick.h"
#include "rules/TownDay.h"
#include "rules/TownGuardDay.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Random.h"
#include "world/Statistics.h"
#include "world/World.h"

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

// Day start, in this order: the month's close of every town, each town's
// offices (the day's taxes, then the weekly close) and weekly tax, the
// statistics, the town information history. The offices' own day runs
// inside their town's day.
void DayStart(CGameState& state) {
    CWorld& world = state.world;
    world.UpdateDate();
    const bool weekly = world.tick % kTicksPerWeek == 0;
    // The month closes before the offices' day, so the new month's books
    // start with it.
    if (world.day == 1)
        for (uint32_t town = 0; town < world.GetTownCount(); ++town) world.GetTown(town)->CloseAccounts(world);
    for (uint32_t town = 0; town < world.GetTownCount(); ++town) {
        CTown& t = *world.GetTown(town);
        // The walk reads each link before the office's day, which may close it.
        world.Kontors().ForEachInChain(t.firstKontor, &CKontor::nextInTown, [&](uint16_t, CKontor& office) {
            office.AddDailyTaxes(world);
            if (weekly) office.WeeklyRollover(world);
        });
        if (weekly) {
            // The citizens' tax is the town's income of kind 1.
            int64_t base = 3 * int64_t(t.citizens[0]) + 2 * int64_t(t.citizens[1]) + t.citizens[2];
            int64_t tax = base * int64_t(t.taxRate & 0xFF) * 10 / 100;
            t.AddIncome(static_cast<int32_t>(tax), 1, world.tick);
        }
    }
    state.statistics.Sample(world);
    world.history.DailyStep(world);
    if (world.expeditionCalmDays > 0) --world.expeditionCalmDays;
}

// The town's day, then its guard's: every town, those of the high slots too.
void TownDaily(CGameState& state, uint8_t town) {
    TownDay(state, *state.world.GetTown(town));
    TownGuardDailyStep(state, town);
}

} // namespace

void AdvanceTick(CGameState& state) {
    CWorld& world = state.world;
    ++world.tick;
    const uint32_t t = world.tick & 0xFF;
    const int phase = static_cast<int>(t & 7);
    const int slot = static_cast<int>(t >> 3);
    switch (phase) {
    case 0:
        if (t == 0) DayStart(state);
        break;
    case kPhaseMerchantLow:
        if (slot < world.GetMerchantCount()) MerchantDaily(state, static_cast<uint16_t>(slot));
        break;
    case kPhaseTownHigh:
        if (uint32_t(slot + kSlotsPerDay) < world.GetTownCount()) TownDaily(state, static_cast<uint8_t>(slot + kSlotsPerDay));
        break;
    case kPhaseForeignPlace:
        if (slot < kForeignPlacesInPlay) world.foreignPlaces[slot].DailyStep(TotalTownPopulation(world), world.tick);
        break;
    case kPhaseMerchantHigh:
        if (slot + kSlotsPerDay < world.GetMerchantCount())
            MerchantDaily(state, static_cast<uint16_t>(slot + kSlotsPerDay));
        break;
    case kPhaseTownLow:
        if (uint32_t(slot) < world.GetTownCount()) {
            TownDaily(state, static_cast<uint8_t>(slot));
        }
        break;
    default:
        break;
    }

    ShipTick(state, world.tick);
    DispatchEvents(state, world.tick);
    GameView().HarbourTrafficTick();
    BattleListTick(state.battles);
    for (uint32_t town = 0; town < world.GetTownCount(); ++town) TickArmy(state, town);
}

void AdvanceTime(CGameState& state, uint32_t targetTick) {
    while (state.world.tick < targetTick) AdvanceTick(state);
    state.world.CapCash();
}

void FestivalDraw(CGameState& state) {
    CWorld& world = state.world;
    // The draw uses the session's rand, which only the host may draw from
    // for the model; the result reaches every machine as a command.
    if (!state.seat.IsHost()) return;

    auto rearm = [&] {
        world.festivalTown = static_cast<uint8_t>(state.rand.Next() / 32768.0 * 20);
        world.festivalDueTick = world.tick + (uint32_t(world.festivalTown) + 13) * kTicksPerDay;
    };
    // Nothing else arms the first festival: the host arms it on the first
    // draw of a game (and again after a load, which does not keep it).
    if (world.festivalTown == 0xFF) {
        rearm();
        return;
    }
    // A drawn town beyond the towns in play would never come round; draw anew.
    if (world.festivalTown >= world.GetTownCount()) {
        if (world.tick > world.festivalDueTick) rearm();
        return;
    }
    if (world.tick <= world.festivalDueTick) return;

    const uint8_t town = world.festivalTown;
    if (state.events.HasFestivalIn(town)) {
        world.festivalDueTick = world.tick + (uint32_t(world.festivalTown) + 13) * kTicksPerDay;
        return;
    }
    // Only computer merchants hold festivals of their own; pick among their
    // offices (with none, the draw moves on to another town).
    std::vector<KontorListEntry> listed = world.ListKontorsInTown(town, state.seat.localMerchant);
    std::vector<uint16_t> computers;
    for (const KontorListEntry& e : listed)
        if (world.GetMerchant(e.merchant)->IsComputer()) computers.push_back(e.merchant);
    if (!computers.empty()) {
        // The first office of the town's chain holds it when its owner is a
        // computer merchant; otherwise one of the computer merchants is drawn.
        uint16_t merchant = listed.front().merchant;
        if (!world.GetMerchant(merchant)->IsComputer())
            merchant = computers[static_cast<size_t>(state.rand.Next() / 32768.0 * computers.size())];
        const uint32_t due = world.tick + FestivalDelay(world.GetTown(town)->population);
        state.outbox.push_back(ToCommand(cmd::HoldFestival{merchant, due, town, 0}));
    }
    rearm();
}

} // namespace velmora
