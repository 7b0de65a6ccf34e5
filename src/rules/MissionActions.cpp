// The action opcodes of the mission interpreter: they change ships, cargo,
// towns' and offices' stocks, merchants' money and standing, schedule
// events, and queue the commands that every machine then executes in the
// same place of the command stream.
//
// A command carrying true random numbers, or one that must exist once per
// game, is built only on the machine of slot 0; every other machine runs
// the same script and skips the building, so the game sees it once.

#include "common/Goods.h"
#include "common/Saturating.h"
#include "rules/BuildingCommands.h"
#include "rules/Burglary.h"
#include "rules/ControlEvent.h"
#include "rules/HappeningCommands.h"
#include "rules/MissionScript.h"
#include "rules/PrinceCommands.h"
#include "rules/ShipLife.h"
#include "rules/TownBuildings.h"
#include "rules/TownSeasons.h"
#include "rules/Trials.h"
#include "sim/GameState.h"
#include "world/BuildingKinds.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

namespace velmora {

using C = CGameCommand;

namespace {

// Ship states an order to set the hull accepts: in port, holding off, at
// sea, a pirate at sea or in battle.
constexpr std::array<uint16_t, 9> kHullSettableStates = {0, 1, 2, 3, 8, 9, 15, 18, 20};
// Merchant flags that keep a computer merchant's ships out of the route share.
constexpr uint8_t kRouteShareExempt = 0x2 | 0x4;
// Bit in a ship's autoFlags that ShareComputerRoutes sets on the chosen ships and clears on the
// others it visits.
constexpr uint8_t kRouteShareBit = 0x20;
// Bit in a ship's autoFlags that opcode 108 sets or clears; it shares the byte with
// kRouteShareBit, so either one must be changed by masking.
constexpr uint8_t kMissionPirateMark = 0x40;
// One whole in 16.16 fixed point; a share is a fraction of it, so 25 percent is 16384.
constexpr uint32_t kShareOne = 65536;
// A travellers count that reaches this value drops to 0 in opcode 242, so 126 is the highest count
// that stays.
constexpr uint8_t kMostTravellers = 127;
// An accusation a mission raises: the offence kind and the value it names.
constexpr uint8_t kMissionOffence = 8;
// Written into the accusation's 16-bit value field.
constexpr uint16_t kMissionAccusationValue = 255;
// Written into the plaintiff byte of an accusation raised by a mission.
constexpr uint8_t kNoPlaintiff = 255;
// Fires: the spread of a fire by the town's wells, the numbers the burnable
// rule is asked for, and the delay before the fire breaks out.
constexpr int32_t kFewWellsFireSize = 300;
// People per point of fire size in a town with enough wells; the smaller divisor above makes a
// fire larger where wells are few.
constexpr int32_t kWellsFireSize = 800;
// Six picks, each taken modulo the town's capacity. With a capacity of 100 they become 83, 95, 7,
// 19, 31 and 43.
constexpr std::array<int32_t, 6> kFireNumbers = {83, 95, 107, 119, 131, 143};
// In ticks. The plague code counts 256 ticks to a day, so this is a small part of one day.
constexpr uint32_t kFireDelay = 10;
// Passed as n to PickBurnable to derive the pick from the town's beer demand; being negative, it
// cannot collide with kFireNumbers.
constexpr int32_t kBeerDemandPick = -1;
// Row and column of a BurnCell that names no building.
constexpr uint8_t kNoCell = 0xFF;
// A siege's kind by the year.
constexpr uint16_t kFirstSiegeYear = 1350;
// From this year a siege has three kinds, from kFirstSiegeYear two, and before that kind 0 alone.
constexpr uint16_t kThirdSiegeKindYear = 1400;
// A town whose wall stage has this value is not besieged by opcode 250.
constexpr uint8_t kSiegeWallsComplete = 255;
// Town operand of the pirate opcodes that name a nearby ship instead of a town.
constexpr uint8_t kNoPirateTown = 0xFF;
// Ship operand of the pirate opcode that names a town instead of a ship.
constexpr uint16_t kPirateNearNoShip = 0xFFFF;
// Stands in the script's variable from the moment a pirate is asked for until its identity is
// known.
constexpr int32_t kPiratePending = -1;
constexpr int kCivicReputation = 1;

// Keeps the low 16 bits without sign, so -1 becomes 65535. A negative script value thus turns into
// a large index, which the lookup then has to judge.
int32_t ActionLow16(int32_t v) { return static_cast<int32_t>(static_cast<uint16_t>(static_cast<uint32_t>(v))); }
// Keeps the low 8 bits: 256 becomes 0 and -1 becomes 255.
uint8_t ActionLow8(int32_t v) { return static_cast<uint8_t>(static_cast<uint32_t>(v)); }
// Adds in 64 bits and cuts the sum to 32, so it wraps instead of saturating and avoids signed
// overflow: 2147483647 plus 1 gives -2147483648.
int32_t ActionWrapAdd(int32_t a, int64_t b) { return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(a + b))); }

// Whether this machine builds the commands only one machine may build.
bool BuildsOnce(const CGameState& state) { return state.seat.IsHost(); }

// Run before any parameter is set: it wipes the whole record, so bytes an event does not fill read
// as zero rather than as left-over data.
void ClearEventParams(CEvent& ev) { ev.params.fill(0); }

// ---------------------------------------------------------------------------
// Stocks: 76 and 238 move whole units into or out of a stock and report the
// units actually moved.

int32_t MoveStock(int32_t& stock, int32_t units, int good) {
    // Stocks are held in finer amounts than scripts count; one script unit is this many of them.
    // The product below is taken in 64 bits, so a large request cannot overflow.
    const int64_t unit = GoodTradeUnit(good);
    const int64_t a = int64_t{units} * unit;
    int64_t moved = 0;
    if (a >= 0) {
        moved = a;
        stock = Saturate32(int64_t{stock} + a);
    } else if (stock < -a) {
        // Asked for more than is there: the stock is emptied and what was in it counts as moved.
        // With a trade unit of 10, a stock of 25 and units of -4, a is -40, the stock becomes 0
        // and the result is 2, since the division drops the odd 5.
        moved = stock;
        stock = 0;
    } else {
        moved = -a;
        stock = Saturate32(int64_t{stock} + a);
    }
    // Positive in both directions: a withdrawal too is reported as the number of units that left
    // the stock.
    return Saturate32(moved / unit);
}

// ---------------------------------------------------------------------------
// The burnable-building rule: the public buildings, then every office's
// production buildings, then every office's houses; the n-th that can burn,
// or the last one found when fewer can.

struct BurnCell {
    // Default-built as "nothing found". Found looks at the row alone, so both fields have to be
    // set together, as PickBurnable does.
    uint8_t row = kNoCell, col = kNoCell;
    bool Found() const { return row != kNoCell; }
};

// Counts burnable buildings down from k and remembers the latest one met, so a town with fewer
// than k burnable buildings yields its last one. The result is empty when k is 0 or nothing in the
// town burns.
BurnCell PickBurnable(const CGameState& state, const CTown& town, int32_t n) {
    BurnCell candidate;
    // Also protects the remainder below from a division by zero.
    if (town.Capacity() == 0) return candidate;
    uint32_t k = 0;
    if (n == kBeerDemandPick) {
        constexpr int kBeer = 3;
        // Takes the low 7 bits of today's demand in a town with a capacity of 128 or more, else
        // the low 6. A demand of 200 gives 72 in the large town and 8 in the small one.
        k = static_cast<uint32_t>(town.demandToday[kBeer]) & (town.Capacity() >= 128 ? 0x7Fu : 0x3Fu);
    } else {
        // The cast to unsigned keeps the remainder from being negative.
        k = static_cast<uint32_t>(n) % town.Capacity();
    }
    // A pick that is a multiple of the capacity chooses no building: 100 in a town with a capacity
    // of 50 ends here.
    if (k == 0) return candidate;
    auto walk = [&](uint16_t head) {
        // Returning true ends the walk of this list only. Since k is shared by all the walks, the
        // test for 0 at the top stops each later walk at its first building, before --k could wrap
        // around or the candidate be replaced.
        town.FindInList(head, [&](uint16_t, const CTownBuilding& b) {
            if (k == 0) return true;
            if (!BuildingKind(b.kind).burns) return false;
            candidate = {b.row, b.col};
            return --k == 0;
        });
    };
    walk(town.publicHead);
    const KontorPool& offices = state.world.Kontors();
    offices.ForEachInChain(town.firstKontor, &CKontor::nextInTown, [&](uint16_t, const CKontor& o) { walk(o.firstBuilding); });
    // A pass of its own, so that the production buildings of all offices are counted before the
    // first house of any office.
    offices.ForEachInChain(town.firstKontor, &CKontor::nextInTown, [&](uint16_t, const CKontor& o) { walk(o.firstHouse); });
    return candidate;
}

int32_t FireSize(const CTown& town) {
    const int64_t population = town.population;
    // Wells are few when there is less than one for every 625 people. With 5000 people, 7 wells
    // give 35000 < 40000 and a size of 5000 / 300 = 16; 8 wells give 40000, which is not less, and
    // a size of 5000 / 800 = 6.
    const bool fewWells = int64_t{town.wells} * 5000 < population * 8;
    return Saturate32(population / (fewWells ? kFewWellsFireSize : kWellsFireSize));
}

void QueueFire(CGameState& state, uint8_t t, const CTown& town, BurnCell at) {
    // The command carries the size in 16 bits; clamping first keeps a huge population from
    // wrapping round to a small fire.
    const uint16_t size = static_cast<uint16_t>(std::clamp(FireSize(town), 0, 0xFFFF));
    // Only queued here; the town itself is not touched until the command is executed. The start is
    // an absolute tick, counted from the moment of queuing.
    state.outbox.push_back(ToCommand(cmd::StartFire{
        .startTick = state.world.tick + kFireDelay, .limit = size, .row = at.row, .col = at.col, .town = t}));
}

// ---------------------------------------------------------------------------
// Ships.

// The state a hull order judges: the ship's own, or its convoy lead's.
uint16_t JudgedState(const CShipManager& ships, const CShip& s) {
    // Each step falls through to the ship's own state when it fails: no convoy, a convoy that is
    // gone, or a lead index outside the ship table.
    if (s.convoy < ships.ConvoyCount())
        if (const CConvoy* c = ships.GetConvoy(s.convoy))
            if (const CShip* lead = c->lead < ships.ShipCount() ? ships.GetShip(c->lead) : nullptr) return lead->state;
    return s.state;
}

// Opcode 65: sets the hull to a percentage of its maximum and reports 1, or reports 0 when the
// state forbids it. With no such ship the result variable keeps its old value.
void SetHull(CMissionRun& run) {
    const int32_t percent = run.V(1);
    CShip* s = run.Ship(ActionLow16(run.V(2)));
    // A reference into the script's variables: assigning to done is how the script gets its
    // answer.
    int32_t& done = run.V(3);
    if (!s) return;
    CShipManager& ships = run.State().ships;
    const uint16_t judged = JudgedState(ships, *s);
    if (std::find(kHullSettableStates.begin(), kHullSettableStates.end(), judged) == kHullSettableStates.end()) {
        done = 0;
        return;
    }
    // Multiplied in 64 bits before the division, so small percentages are not lost: 35 percent of
    // a maximum of 250 is 8750 / 100 = 87.
    s->hull = Saturate32(int64_t{percent} * s->maxHull / 100);
    s->SetChangedFlags(ships, kShipChangedHull);
    done = 1;
}

// Opcode 244: a negative count unloads, down to an empty hold at most, and a positive one loads
// what fits. Unlike the stock opcodes it gives the script no count of what was moved.
void ChangeShipCargo(CMissionRun& run) {
    CShip* s = run.Ship(ActionLow16(run.V(1)));
    const int good = run.Good(run.V(2));
    const int32_t units = run.V(3);
    if (!s || good < 0) return;
    const int64_t unit = GoodTradeUnit(good);
    // From here on in cargo amounts, not script units.
    int64_t a = int64_t{units} * unit;
    int32_t& held = s->cargo[good];
    if (a < 0) {
        held = Saturate32(std::max<int64_t>(0, int64_t{held} + a));
    } else {
        // Only the free room, in whole units.
        a = std::max<int64_t>(0, std::min<int64_t>(a, s->RecountLoad()));
        // Drops the part of a unit that would not fill up. With a trade unit of 10, free room of
        // 37 and 5 units asked for, a is cut from 50 to 37 and 30 are loaded.
        held = Saturate32(int64_t{held} + a - a % unit);
    }
    // The cargo array was changed directly, so the ship's derived figures have to be recounted
    // before anything reads them.
    s->RecountCargo();
    s->SetChangedFlags(run.State().ships, kShipChangedCargo);
}

// A share of (100 - V) percent of the computer merchants' ships, spread
// evenly over their fleets, carries the route-share bit.
void ShareComputerRoutes(CMissionRun& run) {
    // The percentage of ships that go without the bit: 100 clears it on every ship visited, 0 sets
    // it on every one.
    const int32_t keep = run.V(1);
    if (run.Faulted()) return;
    CGameState& state = run.State();
    // What each ship adds to the accumulator. For a keep of 70 it is 30 * 65536 / 100 = 19660, so
    // the fourth ship is the first to pass 65536, with a sum of 78640.
    const uint32_t step = static_cast<uint32_t>((int64_t{100} - keep) * kShareOne / 100);
    // Kept across merchants on purpose: reset for each one, fleets too small to fill it would
    // never get a marked ship.
    uint32_t accumulator = 0;
    CShipManager& ships = state.ships;
    for (uint16_t m = 0; m < state.world.GetMerchantCount(); ++m) {
        const CMerchant& merchant = *state.world.GetMerchant(m);
        // Ships of people and of exempt merchants are passed over entirely: they neither add to
        // the accumulator nor lose a bit they already carry.
        if (merchant.IsHuman() || (merchant.computerFlags & kRouteShareExempt)) continue;
        uint32_t i = merchant.firstShip;
        // The chain ends at an index outside the ship table. The step count bounds the loop even
        // if the links ran in a circle.
        for (uint32_t steps = 0; i < ships.ShipCount() && steps <= ships.ShipCount(); ++steps) {
            CShip& s = *ships.GetShip(static_cast<uint16_t>(i));
            accumulator += step;
            if (accumulator >= kShareOne) {
                // Keeps the excess instead of starting from 0, so rounding does not build up:
                // 78640 leaves 13104 towards the next marked ship.
                accumulator &= 0xFFFF;
                s.autoFlags |= kRouteShareBit;
            } else {
                s.autoFlags &= static_cast<uint8_t>(~kRouteShareBit);
            }
            i = s.nextOfOwner;
        }
    }
}

// Operands are read into locals, narrowed as each opcode needs, and checked before a ship is
// touched. The opcodes with an answer write it through run.V; a ship that cannot be found ends the
// opcode without a change.
void RunShipAction(CMissionRun& run, uint8_t op) {
    CGameState& state = run.State();
    CShipManager& ships = state.ships;
    switch (op) {
    case 58: {
        const int32_t ship = ActionLow16(run.V(1));
        const bool hold = run.V(2) != 0;
        if (!run.Ship(ship)) return;
        if (hold) ships.HoldShip(static_cast<uint16_t>(ship));
        else ships.ReleaseShip(static_cast<uint16_t>(ship));
        return;
    }
    case 65:
        SetHull(run);
        return;
    case 81: {
        // Cut to 16 bits to compare with the ship's captain field.
        const uint16_t captain = static_cast<uint16_t>(run.V(1));
        for (uint16_t i = 0; i < ships.ShipCount(); ++i) {
            CShip& s = *ships.GetShip(i);
            // Both must match: the captain's ship is hit only while it is a pirate ship.
            if (s.captain != captain || s.state != kShipPirate) continue;
            s.hull = 0;
            s.SetChangedFlags(ships, kShipChangedHull);
            // The first match ends the search, so one call strikes one ship at most.
            return;
        }
        return;
    }
    case 93: {
        const int32_t ship = run.V(1);
        const int32_t owner = run.V(2);
        const int32_t price = run.V(3);
        // Both indices are checked at full width here, before the casts below narrow them; cast
        // first, an owner of 256 would pass as merchant 0.
        if (!run.Ship(ship) || !run.Merchant(owner)) return;
        TransferShip(state, static_cast<uint16_t>(ship), static_cast<uint8_t>(owner), price, price, 255);
        return;
    }
    case 103: {
        const int32_t merchant = ActionLow8(run.V(1));
        int shipClass = ActionLow16(run.V(2));
        const int32_t strength = run.V(3);
        const uint32_t towns = state.world.GetTownCount();
        const uint8_t town = ActionLow8(run.V(4));
        int32_t& result = run.V(5);
        // Without towns the remainder below would divide by zero, so this faults the script rather
        // than doing nothing.
        if (!run.Merchant(merchant) || towns == 0) {
            run.Fault();
            return;
        }
        // The town number is wrapped into the table: with 24 towns, 30 means town 6. The script
        // receives whatever CreateShipInTown returns.
        result = CreateShipInTown(state, shipClass, strength, static_cast<uint8_t>(town % towns),
                                  static_cast<uint16_t>(merchant));
        return;
    }
    case 108: {
        CShip* s = run.Ship(ActionLow16(run.V(1)));
        const bool mark = run.V(2) != 0;
        if (!s) return;
        if (mark) s->autoFlags |= kMissionPirateMark;
        else s->autoFlags &= static_cast<uint8_t>(~kMissionPirateMark);
        return;
    }
    case 234:
        if (CShip* s = run.Ship(ActionLow16(run.V(1)))) {
            // A ship whose town field is 0 keeps its hull.
            if (s->town == 0) return;
            s->hull = 0;
            s->RecountCargo();
        }
        return;
    case 235: {
        CShip* s = run.Ship(ActionLow16(run.V(1)));
        const int32_t crew = ActionLow16(run.V(2));
        if (!s) return;
        s->crew = static_cast<uint16_t>(crew);
        s->RecountCargo();
        return;
    }
    case 241: {
        CShip* s = run.Ship(run.V(1));
        const int32_t loads = run.V(2);
        if (!s) return;
        // Zero counts as a removal of nothing, and only the loading branch writes the third
        // variable; after a removal the script finds its old value there.
        if (loads >= 1) {
            const bool fitted = s->AddMissionLoads(ships, loads);
            run.V(3) = fitted ? 1 : 0;
        } else {
            // Negated as unsigned, which is defined for every value; -3 becomes 3. The count is
            // then cut to a byte.
            s->RemoveMissionLoads(ships, static_cast<uint8_t>(0u - static_cast<uint32_t>(loads)));
        }
        return;
    }
    case 242: {
        CShip* s = run.Ship(run.V(1));
        const int32_t change = run.V(2);
        if (!s) return;
        // Computed modulo 256, so going below zero gives a high number: 5 travellers and a change
        // of -10 make 251, which the next line turns into 0. Sums of 127 or more end at 0 as well.
        const uint8_t n = static_cast<uint8_t>(s->travellers + static_cast<uint32_t>(change));
        s->travellers = n >= kMostTravellers ? 0 : n;
        s->SetChangedFlags(ships, kShipChangedCargo);
        return;
    }
    case 243: {
        // The high byte of the supplies counts whole days of rest.
        CShip* s = run.Ship(run.V(1));
        const uint8_t days = ActionLow8(run.V(2));
        // A lost ship keeps its supplies as they are.
        if (!s || s->state == kShipLost) return;
        // Replaces the high byte and keeps the low one: supplies of 0x0140 with 3 days become
        // 0x0340.
        const uint16_t supplies = static_cast<uint16_t>((static_cast<uint16_t>(s->supplies) & 0xFF) | (days << 8));
        s->supplies = static_cast<int16_t>(supplies);
        s->changeFlags |= kShipChangedSupplies;
        return;
    }
    case 244:
        ChangeShipCargo(run);
        return;
    case 100:
        ShareComputerRoutes(run);
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------------------
// Merchants, towns and offices.

void TransferOfficeBuildings(CMissionRun& run) {
    // The seller is used at full width and checked below, while the buyer is cut to its low byte.
    const int32_t seller = run.V(1);
    const int32_t buyer = ActionLow8(run.V(2));
    const int32_t townIndex = run.V(3);
    const int32_t kind = run.V(4);
    const int32_t count = run.V(5);
    const int32_t price = run.V(6);
    // Operands are all read before this test, so a fault in any of them stops the script's order
    // before a building changes hands.
    if (run.Faulted() || count == 0) return;
    CGameState& state = run.State();
    CTown* town = run.Town(townIndex);
    if (!run.Merchant(seller) || !town) return;
    const CKontor* office = state.world.FindKontor(static_cast<uint16_t>(seller), static_cast<uint16_t>(townIndex), true);
    if (!office) return;
    // The list changes as buildings change hands: take it first.
    std::vector<uint16_t> items;
    // Returning false for each building lets the walk run to the end of the list, so every
    // building of the kind is gathered, in list order.
    town->FindInList(office->firstBuilding, [&](uint16_t i, const CTownBuilding& b) {
        if (b.kind == kind) items.push_back(i);
        return false;
    });
    int64_t moved = 0;
    // What counts is TransferBuilding's return value: a building for which it returns 0 uses up
    // none of the count, and the next one is tried. The loop ends when enough have moved or the
    // list is used up.
    for (uint16_t item : items) {
        if (moved >= count) break;
        moved += TransferBuilding(state, *town, item, static_cast<uint8_t>(buyer), price, price);
    }
}

// Opcode 99: puts an office's buildings of one kind up for sale by queuing a command for each.
// Nothing changes hands here, so the list can be walked directly, without the copy that
// TransferOfficeBuildings needs.
void OfferOfficeBuildings(CMissionRun& run) {
    const int32_t merchant = run.V(1);
    const int32_t kind = run.V(2);
    const int32_t count = run.V(3);
    const int32_t townIndex = run.V(4);
    if (run.Faulted() || count == 0) return;
    CGameState& state = run.State();
    const CTown* town = state.world.GetTown(static_cast<uint32_t>(townIndex));
    // The merchant is tested for a negative value before the cast, which would otherwise turn it
    // into some valid-looking index.
    const CKontor* office =
        town && merchant >= 0 ? state.world.FindKontor(static_cast<uint16_t>(merchant), static_cast<uint16_t>(townIndex))
                              : nullptr;
    if (!office || !BuildsOnce(state)) return;
    int64_t queued = 0;
    town->FindInList(office->firstBuilding, [&](uint16_t, const CTownBuilding& b) {
        if (b.kind != kind) return false;
        state.outbox.push_back(ToCommand(cmd::SellBuilding{townIndex, merchant, b.row, b.col}));
        // Ends the walk once enough commands are queued; with fewer buildings than asked for, all
        // of the kind are offered.
        return ++queued >= count;
    });
}

// Actions on merchants, town stocks and offices. They change the state directly and read no random
// numbers, so they run on every machine; opcode 99 is the exception and goes through commands.
void RunOwnerAction(CMissionRun& run, uint8_t op) {
    CGameState& state = run.State();
    CWorld& world = state.world;
    switch (op) {
    case 248: {
        CMerchant* m = run.Merchant(run.V(1));
        const int32_t amount = run.V(2);
        if (!m) return;
        // Wraps at 32 bits instead of saturating, as the account below does.
        m->cash = ActionWrapAdd(m->cash, amount);
        // Both accounts collect positive sums: an amount of -500 lowers the cash by 500 and raises
        // kAccOtherPayments by 500. The negation is done in 64 bits, where the lowest 32-bit value
        // has a positive counterpart.
        int32_t& account = m->accounts[amount >= 0 ? kAccOtherIncome : kAccOtherPayments];
        account = ActionWrapAdd(account, amount >= 0 ? int64_t{amount} : -int64_t{amount});
        return;
    }
    case 77: {
        CMerchant* m = run.Merchant(run.V(1));
        const int32_t town = run.V(2);
        const int32_t amount = run.V(3);
        // The town has to exist and also have an entry in the merchant's reputation table, which
        // has a size of its own.
        if (!m || !run.Town(town) || static_cast<size_t>(town) >= m->reputation.size()) return;
        // Scripts count reputation in thousandths: 250 adds 0.25.
        m->reputation[static_cast<size_t>(town)][kCivicReputation] += static_cast<float>(amount) / 1000.0f;
        return;
    }
    case 97: {
        CMerchant* m = run.Merchant(run.V(1));
        // Read as a signed 16-bit number, so 65535 means -1.
        const int16_t change = static_cast<int16_t>(ActionLow16(run.V(2)));
        if (!m) return;
        // Summed in 32 bits and clamped, so notoriety stops at the ends of its range instead of
        // changing sign.
        m->notoriety = static_cast<int16_t>(std::clamp<int32_t>(int32_t{m->notoriety} + change, -32768, 32767));
        return;
    }
    case 76: {
        CTown* t = run.Town(run.V(1));
        const int good = run.Good(run.V(2));
        const int32_t units = run.V(3);
        if (!t || good < 0) return;
        const int32_t moved = MoveStock(t->stock[good], units, good);
        run.V(4) = moved;
        return;
    }
    case 238: {
        const uint8_t merchant = ActionLow8(run.V(1));
        const uint8_t town = ActionLow8(run.V(2));
        const int good = run.Good(run.V(3));
        const int32_t units = run.V(4);
        int32_t& result = run.V(5);
        if (good < 0) return;
        // A missing office is an ordinary answer here: the script gets 0 units moved. Opcode 72
        // treats the same case as a fault.
        CKontor* office = world.FindKontor(merchant, town, false);
        result = office ? MoveStock(office->stock[good], units, good) : 0;
        return;
    }
    case 72: {
        const int32_t merchant = run.V(1);
        const int32_t town = run.V(2);
        const int good = run.Good(run.V(3));
        const int32_t units = run.V(4);
        if (!run.Merchant(merchant) || !run.Town(town) || good < 0) return;
        CKontor* office = world.FindKontor(static_cast<uint16_t>(merchant), static_cast<uint16_t>(town), false);
        if (!office) {
            run.Fault();
            return;
        }
        // Converted into cargo amounts like a stock, then added to what is already there; a
        // negative count lowers it.
        office->extraLoad = Saturate32(int64_t{office->extraLoad} + int64_t{GoodTradeUnit(good)} * units);
        return;
    }
    case 230: {
        const uint8_t town = ActionLow8(run.V(1));
        const int16_t value = static_cast<int16_t>(ActionLow16(run.V(2)));
        // Gives every entry of the town's satisfaction the same value; an unknown town is ignored.
        if (CTown* t = world.GetTown(town)) t->satisfaction.fill(value);
        return;
    }
    case 95:
        TransferOfficeBuildings(run);
        return;
    case 99:
        OfferOfficeBuildings(run);
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------------------
// Events.

// The figures an accusation of a mission draws its trial from: the first
// ship at sea, else the first in port, else ship 0.
std::pair<uint16_t, uint16_t> AccusationDraws(const CShipManager& ships) {
    // Both heads are tested against the ship table, since an empty list has a head outside it.
    uint16_t first = ships.seaList < ships.ShipCount() ? ships.seaList : ships.portList;
    if (first >= ships.ShipCount()) first = 0;
    const CShip* s = ships.GetShip(first);
    if (!s) return {0, 0};
    // The low 16 bits of the position. Ship positions are part of the game state, so the figures
    // vary from game to game without drawing from the random generator.
    return {static_cast<uint16_t>(static_cast<uint32_t>(s->posX)), static_cast<uint16_t>(static_cast<uint32_t>(s->posY))};
}

// Each scheduling opcode follows one order: read the operands, stop on a fault, schedule for the
// next tick, then set the type, clear the parameters and fill them. Testing for the fault first
// keeps a half-filled record out of the event table.
void RunEventAction(CMissionRun& run, uint8_t op) {
    CGameState& state = run.State();
    const uint32_t now = run.Now();
    switch (op) {
    case 70: {
        const uint8_t accused = ActionLow8(run.V(1));
        const uint8_t town = ActionLow8(run.V(2));
        if (run.Faulted()) return;
        CEvent* ev = state.events.Schedule(now + 1);
        // No record was to be had: the opcode ends silently and the script runs on.
        if (!ev) return;
        const auto [a, b] = AccusationDraws(state.ships);
        ev->type = EREIGNIS_ANKLAGE;
        ClearEventParams(*ev);
        ev->SetU8At(trial::kAccused, accused);
        ev->SetU8At(trial::kSecondTown, town);
        ev->SetU8At(trial::kPlaintiff, kNoPlaintiff);
        // The same town is entered twice, as the second town and as the court's town.
        ev->SetU8At(trial::kCourtTown, town);
        ev->SetU32At(trial::kOffenceTick, now);
        ev->SetU8At(trial::kKind, kMissionOffence);
        ev->SetU8At(trial::kStage, trial::kAnnounced);
        ev->SetU16At(trial::kDrawA, a);
        ev->SetU16At(trial::kDrawB, b);
        ev->SetU16At(trial::kValue, kMissionAccusationValue);
        return;
    }
    case 105: {
        const uint8_t client = ActionLow8(run.V(1));
        const uint8_t victim = ActionLow8(run.V(2));
        const uint8_t town = ActionLow8(run.V(3));
        if (run.Faulted()) return;
        CEvent* ev = state.events.Schedule(now + 1);
        if (!ev) return;
        ev->type = EREIGNIS_EINBRECHER;
        ClearEventParams(*ev);
        // The low 16 bits of the clock serve as the draw, so machines running the script at the
        // same tick write the same number.
        ev->SetU16At(burglary::kDraw, static_cast<uint16_t>(now));
        ev->SetU8At(burglary::kClient, client);
        ev->SetU8At(burglary::kVictim, victim);
        ev->SetU8At(burglary::kTown, town);
        return;
    }
    case 251: {
        const uint16_t town = static_cast<uint16_t>(ActionLow16(run.V(1)));
        const int32_t delay = run.V(2);
        if (run.Faulted()) return;
        CEvent* ev = state.events.Schedule(now + 1);
        if (!ev) return;
        ev->type = EREIGNIS_MISSERNTE;
        ClearEventParams(*ev);
        // The event starts at stage 0 with the script's delay; the kind marks it as a bad harvest.
        ev->SetU32At(harvest::kStage, 0);
        ev->SetU32At(harvest::kDelay, static_cast<uint32_t>(delay));
        ev->SetU16At(harvest::kTown, town);
        ev->SetU16At(harvest::kRepeat, 0);
        ev->SetU8At(harvest::kKind, harvest::kBad);
        return;
    }
    case 228:
        // The informants' new places are drawn once, by the host.
        PlaceInformants(state);
        return;
    default:
        return;
    }
}

// ---------------------------------------------------------------------------
// Fires, plague, siege and pirates.

void QueuePlague(CGameState& state, uint8_t t, const CTown& town) {
    // Runs on the building machine alone. The random numbers drawn here travel inside the command,
    // so the other machines need not draw them, and widening to 64 bits keeps the products below
    // from overflowing.
    const int64_t population = town.population;
    // u counts the town's shortcomings, 0 to 2, and each adds ten days to the plague. The first is
    // having less than 75 percent of the street limit built.
    int u = int64_t{town.streets} * 100 < int64_t{town.streetLimit} * 75 ? 1 : 0;
    // The second is having less than one finished church or hospital for every 6250 people: with
    // 10000 people, one gives 50000 < 80000 and counts, two give 100000 and do not.
    if ((int64_t{town.churchesDone} + town.hospitalsDone) * 50000 < population * 8) ++u;
    // 1 to 4: the days until the outbreak, which also lengthen its course.
    const uint32_t r = (static_cast<uint32_t>(state.rand.Next()) & 3) + 1;
    std::array<uint8_t, 4> marks{};
    // Four delays, each from 49 to 80.
    for (uint8_t& b : marks) b = static_cast<uint8_t>((static_cast<uint32_t>(state.rand.Next()) & 31) + 49);
    // Between 1 and 33 days. A last draw of 7 with r = 2 and one shortcoming gives 7 + 2 + 10 =
    // 19.
    const uint32_t days = static_cast<uint32_t>(state.rand.Next()) % 10 + r + 10 * static_cast<uint32_t>(u);
    // Days become ticks at 256 to the day; 19 days end 4864 ticks from now.
    const uint32_t due = days * 256 + state.world.tick;
    // One in forty people, clamped to the 16 bits of the command.
    const uint16_t limit = static_cast<uint16_t>(std::clamp<int64_t>(population / 40, 0, 0xFFFF));
    const uint16_t day = static_cast<uint16_t>(state.world.dayOfYear + r);
    state.outbox.push_back(ToCommand(
        cmd::StartPlague{.delays = marks, .endTick = due, .limitToday = limit, .startDay = day, .town = t}));
}

// Commands 130: a pirate for the mission, its identity to land in the
// variable `slot` of this mission.
void QueuePirate(CMissionRun& run, uint16_t nearShip, uint8_t town, uint8_t strength, int32_t names, int32_t kind,
                 uint8_t slot) {
    CGameState& state = run.State();
    // Other machines queue nothing, yet the caller still marks the variable as pending on all of
    // them, so the scripts stay in step.
    if (!BuildsOnce(state)) return;
    // Both names come packed in one number, first name in the second byte and family name in the
    // lowest: 0x0305 is first name 3, family name 5. Mission and variable tell the command where
    // to deliver the identity.
    state.outbox.push_back(ToCommand(cmd::SpawnMissionPirate{.nearShip = nearShip,
                                                             .firstName = ActionLow8(names >> 8),
                                                             .familyName = ActionLow8(names),
                                                             .mission = static_cast<uint16_t>(run.EventIndex()),
                                                             .variable = slot,
                                                             .kind = ActionLow8(kind),
                                                             .town = town,
                                                             .strength = strength}));
}

// These opcodes change the world through commands built by one machine. The conditions are tested
// on every machine, and only then does BuildsOnce turn the others away.
void RunHostAction(CMissionRun& run, uint8_t op) {
    CGameState& state = run.State();
    CWorld& world = state.world;
    switch (op) {
    case 229: {
        const uint8_t t = ActionLow8(run.V(1));
        const CTown* town = world.GetTown(t);
        if (!town || !BuildsOnce(state)) return;
        // Six independent picks: some may find nothing, and several may fall on the same building.
        for (int32_t n : kFireNumbers) {
            const BurnCell at = PickBurnable(state, *town, n);
            if (at.Found()) QueueFire(state, t, *town, at);
        }
        return;
    }
    case 237: {
        const uint8_t t = ActionLow8(run.V(1));
        const CTown* town = world.GetTown(t);
        // Unlike opcode 229, this one spares a town that is already burning.
        if (!town || (town->situation & TownSituation::kFire) || !BuildsOnce(state)) return;
        const BurnCell at = PickBurnable(state, *town, kBeerDemandPick);
        if (at.Found()) QueueFire(state, t, *town, at);
        return;
    }
    case 236: {
        const uint8_t t = ActionLow8(run.V(1));
        const CTown* town = world.GetTown(t);
        // A town with an epidemic gets no second one.
        if (!town || (town->situation & TownSituation::kEpidemic) || !BuildsOnce(state)) return;
        QueuePlague(state, t, *town);
        return;
    }
    case 250: {
        const int32_t t = run.V(1);
        const CTown* town = t >= 0 ? world.GetTown(static_cast<uint32_t>(t)) : nullptr;
        if (!town || town->GetWallStage() == kSiegeWallsComplete || !BuildsOnce(state)) return;
        int32_t kind = 0;
        // The tick chooses the kind: tick 1000 gives kind 1 from 1400 on, but kind 0 between 1350
        // and 1399.
        if (world.year >= kThirdSiegeKindYear) kind = static_cast<int32_t>(world.tick % 3);
        else if (world.year >= kFirstSiegeYear) kind = static_cast<int32_t>(world.tick % 2);
        // A number from 0 to 255 out of town 0's population. Town 0 exists here, because a town
        // with index t was found.
        const int32_t small = static_cast<int32_t>(static_cast<uint32_t>(world.GetTown(0)->population) % 256);
        state.outbox.push_back(ToCommand(cmd::StartSiege{t, kind, small, 0}));
        return;
    }
    case 231:
    case 249:
    case 233: {
        const int32_t names = run.V(1);
        const int32_t second = run.V(2);
        const int32_t kind = run.V(3);
        // The operand itself, meaning the variable's number, which the command needs for its
        // answer; run.V(4) on the next line is that variable's content.
        const uint8_t slot = run.Byte(4);
        int32_t& identity = run.V(4);
        if (run.Faulted()) return;
        // The second operand is a town for 233 and a ship for 231 and 249; the place not used gets
        // its "none" value. Of the three, 231 alone asks for strength 1.
        if (op == 233) QueuePirate(run, kPirateNearNoShip, ActionLow8(second), 0, names, kind, slot);
        else QueuePirate(run, static_cast<uint16_t>(ActionLow16(second)), kNoPirateTown, op == 231 ? 1 : 0, names, kind, slot);
        // Pending until the command's answer arrives, on every machine.
        identity = kPiratePending;
        return;
    }
    default:
        return;
    }
}

} // namespace

// Sends each opcode to the group that implements it. A new ship, owner or event opcode has to be
// listed here as well as in its group's switch: one left out goes to RunHostAction, which ignores
// numbers it does not know.
void RunMissionAction(CMissionRun& run, uint8_t op) {
    switch (op) {
    case 58:
    case 65:
    case 81:
    case 93:
    case 100:
    case 103:
    case 108:
    case 234:
    case 235:
    case 241:
    case 242:
    case 243:
    case 244:
        RunShipAction(run, op);
        return;
    case 72:
    case 76:
    case 77:
    case 95:
    case 97:
    case 99:
    case 230:
    case 238:
    case 248:
        RunOwnerAction(run, op);
        return;
    case 70:
    case 105:
    case 228:
    case 251:
        RunEventAction(run, op);
        return;
    default:
        RunHostAction(run, op);
        return;
    }
}

} // namespace velmora
