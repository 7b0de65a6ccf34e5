/*
 * Keeps two recurring supply events going: the landing of spice in a town and the list of goods
 * that towns ask for. Each handler does its work on the world, then plans its next run; returning
 * true with a later dueTick keeps the same record in use, returning false lets it go. Spice
 * amounts follow the stock and demand of all towns together, while requests follow each town's own
 * shortage, carried from one run to the next in offerMask. Requests live in the world as raw
 * bytes, so the reader and writer here must agree on their layout.
 */
#include "rules/SpiceAndRequests.h"

#include "common/Goods.h"
#include "rules/EventDispatch.h"
#include "rules/HappeningCommands.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/Town.h"
#include "world/TownTable.h"
#include "world/World.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace velmora {

namespace {

// Adds in 64 bits, so a nearly full store stops at the largest int32 instead of wrapping to a
// negative stock.
int32_t AddToStock(int32_t stock, uint32_t amount) {
    return static_cast<int32_t>(std::min<int64_t>(int64_t{stock} + amount, std::numeric_limits<int32_t>::max()));
}

// What the next delivery brings: enough to fill the towns' stores to 40 days
// of the world's use, nothing when they hold that already.
uint32_t NextSpiceAmount(const CWorld& world) {
    int64_t demand = 0, stock = 0;
    for (uint32_t t = 0; t < world.GetTownCount(); ++t) {
        const CTown& town = *world.GetTown(t);
        demand += town.demandToday[spice::kGood];
        stock += town.stock[spice::kGood];
    }
    // With a demand of 50 a day and 1,500 in store, 40 * 50 - 1,500 brings 500. A negative result
    // becomes 0 before the cast to unsigned.
    const int64_t amount = spice::kStoreDays * demand - stock;
    return static_cast<uint32_t>(std::clamp<int64_t>(amount, 0, std::numeric_limits<int32_t>::max()));
}

void WriteTownRequest(CWorld& world, size_t slot, const TownRequestEntry& e) {
    uint8_t* b = world.townRequests[slot].bytes;
    b[0] = e.town;
    b[1] = e.good;
    b[2] = e.flag;
    b[3] = e.units;
    for (int k = 0; k < 4; ++k) {
        // Lowest byte first: untilTick in bytes 4 to 7, unitPrice in 8 to 11. ReadTownRequest
        // undoes exactly this.
        b[4 + k] = static_cast<uint8_t>(e.untilTick >> (8 * k));
        b[8 + k] = static_cast<uint8_t>(e.unitPrice >> (8 * k));
    }
}

// The first good of the town's request mask that it lacks, made none of
// today and prices dear; 255 when none.
uint8_t WantedGood(const CTown& t) {
    // Bit k stands for the k-th entry of kGoods, not for good number k, so reordering that list
    // changes both the meaning of stored masks and which shortage wins.
    for (size_t k = 0; k < requests::kGoods.size(); ++k) {
        if ((t.offerMask & (1u << k)) == 0) continue;
        const int g = requests::kGoods[k];
        const int32_t dear = IsLoadGood(g) ? requests::kThresholdLoads : requests::kThresholdBarrels;
        if (t.stock[g] <= 0 && t.producedToday[g] <= 0 && t.thresholds[g][0] > dear) return static_cast<uint8_t>(g);
    }
    return 255;
}

TownRequestEntry MakeRequest(const CWorld& world, const CTown& t, uint8_t town, uint8_t good, size_t slot,
                             int attempt) {
    TownRequestEntry e;
    e.town = town;
    e.good = good;
    e.flag = t.demandToday[0] % 4 < static_cast<int32_t>((world.dayOfYear + town) % 4) ? 1 : 0;
    // For inputs not below zero this lies between 180 and 220, read below as a percentage: a trade
    // unit is offered at 1.8 to 2.2 times its base price.
    const int32_t w = t.demandToday[1] % 16 + t.population % 16 + good % 4 + t.demandToday[0] % 8 + 180;
    const int32_t unit = GoodTradeUnit(good);
    const float price = static_cast<float>(w * unit) * GoodBasePrice(good) * 0.01f;
    int64_t unitPrice = std::max<int64_t>(static_cast<int64_t>(price), 1);
    const int64_t threshold = std::max<int32_t>(t.thresholds[good][0], 0);
    int64_t amount = threshold * 3 / 2;
    // The later slots ask for more at a lower price: a threshold of 100 gives an amount of 400
    // instead of 150, and a price of 2,200 drops to 1,700.
    if (slot >= requests::kFirstLargeRequest) {
        unitPrice = unitPrice * 170 / 220;
        amount = threshold * 4;
    }
    e.unitPrice = static_cast<uint32_t>(unitPrice);
    e.units = static_cast<uint8_t>(std::min<int64_t>(amount / unit, requests::kMostUnits));
    // The term runs 9 to 15 days. Good 6 in town 3 on attempt 5 gets 1 + 1 + 9 = 11 days.
    e.untilTick = world.tick + static_cast<uint32_t>(((good + town) % 4) + (attempt % 4) + 9) * kTicksPerDay;
    return e;
}

} // namespace

// Keeps a list sorted by squared distance, nearest first, by inserting each town at its place.
// Towns are walked from the highest index down, so of two equally near the higher index comes
// first. Only the first `count` entries are filled.
std::array<uint8_t, spice::kLandingTowns> SpiceLandingTowns(const CGameState& state, size_t& count) {
    std::array<uint8_t, spice::kLandingTowns> towns{};
    std::array<int64_t, spice::kLandingTowns> distance{};
    count = 0;
    const CWorld& world = state.world;
    for (uint32_t t = world.GetTownCount(); t-- > 0;) {
        const TownTableEntry& e = state.townTable.Get(world.GetTown(t)->tableId);
        const int64_t dx = e.approachX - spice::kLandingX, dy = e.approachY - spice::kLandingY;
        const int64_t d = dx * dx + dy * dy;
        // Behind every town as near, so the town met first keeps its place.
        size_t at = count;
        while (at > 0 && distance[at - 1] > d) --at;
        if (at >= spice::kLandingTowns) continue;
        // Once the list is full the end stays put, and the shift below drops the farthest town.
        const size_t end = std::min(count + 1, spice::kLandingTowns);
        for (size_t k = end - 1; k > at; --k) {
            towns[k] = towns[k - 1];
            distance[k] = distance[k - 1];
        }
        towns[at] = static_cast<uint8_t>(t);
        distance[at] = d;
        count = end;
    }
    return towns;
}

bool OnPfeffer(CGameState& state, uint16_t, CEvent& ev) {
    CWorld& world = state.world;
    if (CTown* town = world.GetTown(ev.U8At(spice::kTown))) {
        town->stock[spice::kGood] = AddToStock(town->stock[spice::kGood], ev.U32At(spice::kAmount));
        ++town->spiceDeliveries;
    }
    // The next delivery draws the session's rand: the host's to draw. A
    // client's record goes; the host's command brings the next one.
    if (!state.seat.IsHost()) return false;

    // Worked out after the landing above, so the load just delivered already counts as stock.
    const uint32_t amount = NextSpiceAmount(world);
    // Counted from the record's own due tick, not the current one, so a late run does not push
    // back the whole series.
    const uint32_t due = ev.dueTick + spice::kSpacing + static_cast<uint32_t>(state.rand.Next() % 1024);
    size_t count = 0;
    const auto nearest = SpiceLandingTowns(state, count);
    // Drawn even when no town was found, so a run always takes two numbers from the session's
    // rand.
    const int pick = state.rand.Next() % static_cast<int>(spice::kLandingTowns);
    const uint8_t town = count == 0 ? spice::kNoTown : nearest[static_cast<size_t>(pick) % count];

    // In a network game the host also drops its record and plans the next delivery through the
    // command alone.
    if (state.seat.IsNetwork()) {
        state.outbox.push_back(ToCommand(cmd::SchedulePepper{due, static_cast<int32_t>(amount), town}));
        return false;
    }
    ev.SetU32At(spice::kNextDue, due);
    ev.SetU32At(spice::kAmount, amount);
    ev.SetU8At(spice::kTown, town);
    ev.dueTick = due;
    return true;
}

TownRequestEntry ReadTownRequest(const CGameState& state, size_t slot) {
    TownRequestEntry e;
    if (slot >= state.world.townRequests.size()) return e;
    const uint8_t* b = state.world.townRequests[slot].bytes;
    e.town = b[0];
    e.good = b[1];
    e.flag = b[2];
    e.units = b[3];
    for (int k = 0; k < 4; ++k) {
        e.untilTick |= static_cast<uint32_t>(b[4 + k]) << (8 * k);
        e.unitPrice |= static_cast<uint32_t>(b[8 + k]) << (8 * k);
    }
    return e;
}

// Looks at the town number only; whether the term has run out is not judged here.
bool IsOpenTownRequest(const CGameState& state, const TownRequestEntry& e) {
    return e.town < state.world.GetTownCount();
}

// Capped rather than cut: 70,000 becomes 65,535, where a bare cast would leave 4,464.
uint16_t RequestContractPrice(const TownRequestEntry& e) {
    return static_cast<uint16_t>(std::min<uint32_t>(e.unitPrice, 0xFFFF));
}

// Moves the end to the last tick of its block of 256, so 1,000 becomes 1,023.
uint32_t RequestContractDueTick(const TownRequestEntry& e) { return e.untilTick | 0xFFu; }

bool OnStadtangebote(CGameState& state, uint16_t, CEvent& ev) {
    CWorld& world = state.world;
    for (TownRequest& r : world.townRequests) r.Clear();
    const uint32_t towns = world.GetTownCount();

    uint32_t cursor = ev.U32At(requests::kCursor) % requests::kCursorRing;
    const uint32_t step = ev.U32At(requests::kStep) % requests::kCursorRing;
    std::array<bool, kMaxTowns> asked{};
    size_t filled = 0;
    for (int attempt = 0; attempt < requests::kTries && filled < world.townRequests.size() && towns > 0; ++attempt) {
        // A damaged step of 0 would hold the cursor on a town out of play;
        // one round of the ring finds every town there is.
        bool found = false;
        for (uint32_t n = 0; n < requests::kCursorRing && !found; ++n) {
            cursor = (cursor + step) % requests::kCursorRing;
            found = cursor < towns;
        }
        if (!found) break;
        const uint8_t t = static_cast<uint8_t>(cursor);
        if (asked[t]) continue;
        const CTown& town = *world.GetTown(t);
        const uint8_t good = WantedGood(town);
        if (good == 255) continue;
        // Allows a town one request per run; passing it again still uses up an attempt.
        asked[t] = true;
        WriteTownRequest(world, filled, MakeRequest(world, town, t, good, filled, attempt));
        ++filled;
    }
    ev.SetU32At(requests::kCursor, cursor);

    // Next run asks for what is out of stock now.
    for (uint32_t t = 0; t < towns; ++t) {
        // Must follow the request loop, which reads the old masks: a good is asked for only if it
        // was out at the end of the last run and still is.
        CTown& town = *world.GetTown(t);
        uint16_t mask = 0;
        for (size_t k = 0; k < requests::kGoods.size(); ++k)
            if (town.stock[requests::kGoods[k]] <= 0) mask = static_cast<uint16_t>(mask | (1u << k));
        town.offerMask = mask;
    }
    const int32_t population = towns > 0 ? world.GetTown(0)->population : 0;
    // The double remainder keeps a negative population from shortening the wait, which is 7 to 10
    // days; 1,202 people give 2 + 7 = 9.
    ev.dueTick += static_cast<uint32_t>(((population % 4 + 4) % 4) + 7) * kTicksPerDay;
    return true;
}

void RegisterSupplyEvents(CEventHandlerTable& table) {
    table.SetHandler(EREIGNIS_PFEFFER, OnPfeffer);
    table.SetHandler(EREIGNIS_STADTANGEBOTE, OnStadtangebote);
}

} // namespace velmora
