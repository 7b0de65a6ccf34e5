// The default hooks: the world's steps done by the real subsystems. A step
// whose subsystem has not landed yet does nothing here; landing it means
// filling its function below.

#include "world/WorldHooks.h"

#include "rules/EventQueue.h"
#include "rules/GameCommand.h"
#include "session/GameSession.h"
#include "ships/ShipManager.h"
#include "world/World.h"
#include "world/Statistics.h"

namespace velmora {

// --- Day start ---

void WorldHooks::TownMonthly(CWorld& world, uint8_t town) {
    if (CTown* t = world.GetTown(town)) t->CloseAccounts(world);
}

// The office's own day (production, wages, trade) runs inside its town's
// day; the day start books its daily taxes.
void WorldHooks::KontorDaily(CWorld& world, uint16_t kontor) {
    if (CKontor* k = world.GetKontor(kontor)) k->AddDailyTaxes();
}

void WorldHooks::KontorWeekly(CWorld& world, uint16_t kontor) {
    if (CKontor* k = world.GetKontor(kontor)) k->WeeklyRollover();
}

void WorldHooks::TownWeeklyTax(CWorld& world, uint8_t town, int32_t amount) {
    // The citizens' tax is the town's income of kind 1.
    if (CTown* t = world.GetTown(town)) t->AddIncome(amount, 1, world.tick);
}

// The daily snapshot of the statistics (and the weekly, monthly and yearly
// ones on their days), read from the world that runs the tick.
void WorldHooks::StatisticsSample(CWorld& world) { g_Statistics.Sample(world); }

void WorldHooks::HistoryDaily(CWorld& world) { world.history.DailyStep(world.tick); }

// --- Phase work ---

// The merchant's day (weekly bills, fleet recount, company value, career)
// goes here once it lands.
void WorldHooks::MerchantDaily(CWorld&, uint16_t) {}

void WorldHooks::TownDaily(CWorld& world, uint8_t town) {
    if (CTown* t = world.GetTown(town)) t->DailyUpdate(world, world.dayOfYear);
}

void WorldHooks::TownGuardDaily(CWorld& world, uint8_t town) {
    if (CTownGuard* g = world.GetTownGuard(town)) g->DailyStep();
}

void WorldHooks::ForeignPlaceDaily(CWorld& world, uint8_t place) {
    if (place < kForeignPlacesInPlay) world.foreignPlaces[place].DailyStep();
}

// --- Every tick ---

void WorldHooks::ShipManagerTick(CWorld&, uint32_t tick) { g_ShipManager.Tick(tick); }

void WorldHooks::EventQueueDispatch(CWorld&, uint32_t tick) { g_EventQueue.Dispatch(tick); }

// The harbour traffic of the shown town belongs to the town view, which
// installs its own hooks (derived from these) when it exists.
void WorldHooks::HarbourTrafficTick(CWorld&) {}

// The battle list's time step (age 1) goes here once the battle list lands.
void WorldHooks::BattleListTick(CWorld&) {}

void WorldHooks::TownGuardTick(CWorld& world, uint8_t town) {
    if (CTownGuard* g = world.GetTownGuard(town)) g->TickStep();
}

// --- Festival draw ---

// Asks the event queue for a pending festival in the town once it lands.
bool WorldHooks::FestivalPending(CWorld&, uint8_t) { return false; }

void WorldHooks::QueueFestival(CWorld&, uint16_t merchant, uint32_t dueTick, uint8_t town, int32_t cost) {
    g_Session.QueueCommand(CGameCommand(kHoldFestival, merchant, static_cast<int32_t>(dueTick), town, cost));
}

// --- Notices ---

// Posts letter 14 (a human's change of residence) to the global list once
// the letter pool lands.
void WorldHooks::MerchantAdded(CWorld&, uint16_t, uint16_t) {}

// Marks the local player's chart, posts letter 13 when `announce`, and has the
// town view draw the office, once those land.
void WorldHooks::KontorFounded(CWorld&, uint16_t, bool) {}

WorldHooks& DefaultWorldHooks() {
    static WorldHooks hooks;
    return hooks;
}

} // namespace velmora
