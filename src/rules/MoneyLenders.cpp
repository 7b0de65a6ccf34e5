/*
 * Keeps the lender slots of the towns filled through a recurring event. Each run counts the
 * occupied slots, uses that count to set the next due tick and limit the new draws, and then, on
 * the host, walks the towns from a cursor kept in the game state. The walk changes no town itself:
 * it draws six bytes per chosen slot and queues them in the outbox as a command. A slot whose
 * amount is 0 counts as free throughout.
 */
#include "rules/MoneyLenders.h"

#include "rules/EventDispatch.h"
#include "rules/HappeningCommands.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr size_t kLenderTownCursor = 8;
constexpr int kLenderSlotsPerTown = 6;

// Low byte first: bytes 0xD0 and 0x07 give 0x07D0, an amount of 2000.
uint16_t LenderSlotAmount(const LenderSlot& s) { return static_cast<uint16_t>(s.bytes[4] | (s.bytes[5] << 8)); }

int OccupiedLenderSlots(const CWorld& world) {
    int n = 0;
    for (uint32_t t = 0; t < world.GetTownCount(); ++t) {
        const CTown& town = *world.GetTown(t);
        for (const LenderSlot& s : town.creditOffers) n += LenderSlotAmount(s) != 0;
        for (const LenderSlot& s : town.borrowerRequests) n += LenderSlotAmount(s) != 0;
    }
    return n;
}

// One numbering spans both arrays, so slot 4 is borrowerRequests[1].
const LenderSlot& LenderSlotOfTown(const CTown& town, int s) {
    return s < 3 ? town.creditOffers[static_cast<size_t>(s)] : town.borrowerRequests[static_cast<size_t>(s - 3)];
}

int FirstFreeLenderSlot(const CTown& town, int from, int to) {
    for (int s = from; s < to; ++s)
        if (LenderSlotAmount(LenderSlotOfTown(town, s)) == 0) return s;
    return -1;
}

// The town is only read, so neither its slots nor a count taken earlier reflects what is queued
// here.
void QueueLenderSlot(CGameState& state, const CTown& town, int s) {
    const std::array<uint8_t, 6> b = DrawLenderSlot(state, static_cast<uint8_t>(s), town.citizens);
    state.outbox.push_back(
        ToCommand(cmd::SetCreditOffer{.bytes = b, .town = town.index, .entryByte = static_cast<uint8_t>(s)}));
}

} // namespace

std::array<uint8_t, 6> DrawLenderSlot(CGameState& state, uint8_t slot, const std::array<int32_t, 4>& citizens) {
    CRand& r = state.rand;
    std::array<uint8_t, 6> b{};
    // An empty name list gives the first name rather than a division by 0.
    const uint16_t men = state.names.MaleCount();
    const uint16_t families = state.names.FamilyAndPirateCount();
    b[1] = static_cast<uint8_t>(men ? static_cast<uint32_t>(r.Next()) % men : 0);
    b[2] = static_cast<uint8_t>(families ? static_cast<uint32_t>(r.Next()) % families : 0);
    // Negative citizen counts weigh as 0. With 600 rich and 900 middle citizens the base is 600 +
    // 450 = 1050, so slot 0 gets 3050 to 4073.
    const int64_t base =
        std::clamp<int64_t>(int64_t{std::max(0, citizens[0])} + std::max(0, citizens[1]) / 2, 0, 2000);
    int64_t amount = 0;
    int term = 0;
    switch (slot) {
    case 0:
        amount = base + (r.Next() & 1023) + 2000;
        term = (r.Next() & 3) + 6;
        break;
    case 1:
        amount = 2 * base + (r.Next() & 2047) + 4000;
        term = (r.Next() & 7) + 12;
        break;
    case 2:
        amount = 4 * base + (r.Next() & 4095) + 8000;
        term = (r.Next() & 15) + 24;
        break;
    default: {
        // Drawn in its own statement because C++ leaves the order of two calls within one sum
        // open. The mask keeps a single bit, so this adds either 0 or 4096.
        const int64_t first = r.Next() & 4096;
        amount = base + first + (r.Next() & 16383) + 2000;
        term = (r.Next() & 31) + 6;
        break;
    }
    }
    // The signed 64-bit amount lets the sum fall below 0 before the clamp: amount 2000 with a draw
    // of 0 gives 0 + 0 - 2, stored as 0.
    const int64_t risk = amount / 5000 + static_cast<uint32_t>(r.Next()) % 5 - 2;
    b[0] = static_cast<uint8_t>(std::clamp<int64_t>(risk, 0, 7));
    b[3] = static_cast<uint8_t>(term);
    // The largest possible amount is 2000 + 4096 + 16383 + 2000 = 24479, so two bytes hold it, and
    // the least is 2000, so a drawn slot never reads as free.
    b[4] = static_cast<uint8_t>(amount);
    b[5] = static_cast<uint8_t>(amount >> 8);
    return b;
}

bool OnKreditupdater(CGameState& state, uint16_t, CEvent& ev) {
    CWorld& world = state.world;
    const int64_t waiting = int64_t{state.seat.outgoingWaiting} + static_cast<int64_t>(state.outbox.size());
    // Zero or negative when enough commands already wait; the walk below then queues nothing.
    int64_t budget = kLenderCommandRoom - waiting;
    // The due tick moves before any early return, so set-up and client runs are rescheduled too.
    // With 100 slots occupied the total step is 128 + 100 + 128 = 356 ticks.
    ev.dueTick += 128;
    const int occupied = OccupiedLenderSlots(world);
    if (occupied > 90) {
        ev.dueTick += static_cast<uint32_t>(occupied) + 128;
        budget = std::min<int64_t>(budget, 12);
    } else if (occupied > 60) {
        ev.dueTick += static_cast<uint32_t>(occupied) + 64;
        budget = std::min<int64_t>(budget, 8);
    } else {
        ev.dueTick += static_cast<uint32_t>(occupied) + 16;
        budget = std::min<int64_t>(budget, 120 - occupied);
    }
    const uint32_t towns = world.GetTownCount();
    if (world.GetMerchantCount() <= towns || world.setupPhase || towns == 0) return true;
    // The record's own cursor stays 0 on every machine (a save from before
    // may hold another): the host's walk is its own, and a client walks none.
    ev.SetU8At(kLenderTownCursor, 0);
    if (!state.seat.IsHost()) return true;
    uint32_t cursor = state.lenderCursor < towns ? state.lenderCursor : 0;
    // With every slot taken the walk would find nothing to fill: it ends
    // after a pass over all the towns that filled none.
    uint32_t townsWithoutFill = 0;
    while (budget > 0 && townsWithoutFill < towns) {
        cursor = cursor + 1 >= towns ? 0 : cursor + 1;
        const CTown& town = *world.GetTown(cursor);
        if (occupied > 60) {
            // Picks slot 0 to 5 whether or not it is taken, so existing entries get replaced: 1300
            // is 0x514, masked to 0x500, slot 5. Only the budget ends the walk in this branch.
            const int s = ((static_cast<uint32_t>(state.rand.Next()) % 1536) & 0x700) / 256;
            QueueLenderSlot(state, town, s);
            --budget;
            continue;
        }
        bool filled = false;
        if (const int s = FirstFreeLenderSlot(town, 0, 3); s >= 0) {
            QueueLenderSlot(state, town, s);
            --budget;
            filled = true;
        }
        // The offer above may have used the last of the budget, hence the second check.
        if (const int s = FirstFreeLenderSlot(town, 3, kLenderSlotsPerTown); s >= 0 && budget > 0) {
            QueueLenderSlot(state, town, s);
            --budget;
            filled = true;
        }
        townsWithoutFill = filled ? 0 : townsWithoutFill + 1;
    }
    // The next run starts with the town after this one.
    state.lenderCursor = static_cast<uint8_t>(cursor);
    return true;
}

void RegisterMoneyLenderEvents(CEventHandlerTable& table) {
    table.SetHandler(EREIGNIS_KREDITUPDATER, OnKreditupdater);
}

} // namespace velmora
