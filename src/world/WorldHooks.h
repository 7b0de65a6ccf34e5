#pragma once
// The steps of other subsystems that the world's clock runs, and the few
// requests and notices the world sends out of the model.
//
// `CWorld::AdvanceTime` says what runs in a tick and in which order; the
// hooks say how each step is done. The default hooks (WorldHooks.cpp) call
// the real subsystems; a step whose subsystem has not landed yet does nothing
// there, and landing it means filling that one function. Tests install their
// own hooks to record the plan or to isolate the world.

#include <cstdint>

namespace velmora {

class CWorld;

class WorldHooks {
public:
    virtual ~WorldHooks() = default;

    // Day start, in this order: monthly town steps, each town's offices (the
    // day's taxes, then the weekly close) and weekly tax, statistics, history.
    // The offices' own day runs inside their town's day.
    virtual void TownMonthly(CWorld& world, uint8_t town);
    virtual void KontorDaily(CWorld& world, uint16_t kontor);
    virtual void KontorWeekly(CWorld& world, uint16_t kontor);
    virtual void TownWeeklyTax(CWorld& world, uint8_t town, int32_t amount);
    virtual void StatisticsSample(CWorld& world);
    virtual void HistoryDaily(CWorld& world);

    // Phase work of the day's slots.
    virtual void MerchantDaily(CWorld& world, uint16_t merchant);
    virtual void TownDaily(CWorld& world, uint8_t town);
    virtual void TownGuardDaily(CWorld& world, uint8_t town);
    virtual void ForeignPlaceDaily(CWorld& world, uint8_t place);

    // Every tick, after the phase work.
    virtual void ShipManagerTick(CWorld& world, uint32_t tick);
    virtual void EventQueueDispatch(CWorld& world, uint32_t tick);
    virtual void HarbourTrafficTick(CWorld& world);
    virtual void BattleListTick(CWorld& world);
    virtual void TownGuardTick(CWorld& world, uint8_t town);

    // The festival draw: whether the event queue already holds a festival in
    // the town, and the queued festival command (97: merchant, due tick, town,
    // cost) that carries the host's draw to every machine.
    virtual bool FestivalPending(CWorld& world, uint8_t town);
    virtual void QueueFestival(CWorld& world, uint16_t merchant, uint32_t dueTick, uint8_t town,
                               int32_t cost);

    // Notices: a merchant joined the world (a human's change of residence,
    // kind 0, is announced to everyone by a letter); an office was founded
    // (the local player's chart marks the town; the letter goes out when
    // `announce`; the town view draws the office when it shows the town).
    virtual void MerchantAdded(CWorld& world, uint16_t merchant, uint16_t kind);
    virtual void KontorFounded(CWorld& world, uint16_t kontor, bool announce);
};

// The hooks that call the real subsystems.
WorldHooks& DefaultWorldHooks();

} // namespace velmora
