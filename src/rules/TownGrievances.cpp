// Town grievances: the yearly town logic and the town actions it starts.

#include "rules/TownGrievances.h"

#include "common/Goods.h"
#include "rules/EventDispatch.h"
#include "rules/HappeningCommands.h"
#include "rules/PiratesAtSea.h"
#include "ships/PirateNest.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/Business.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownTable.h"
#include "world/World.h"
#include "rules/NewGameCommands.h"

#include <array>

namespace velmora {

namespace {

namespace L = townlogic;
namespace A = townaction;

// HuntLetter builds the two hunt letters, and its second word differs between them: the ship's
// name index when the hunt begins, the reward when it is paid. The plunder letter is built in
// Plunder and carries just the town.
constexpr uint8_t kLetterPirateHunt = 65;
constexpr uint8_t kLetterPirateHuntPaid = 66;
constexpr uint8_t kLetterPlunder = 67;

// A town whose people are restless (its own troubles, not the league's):
// the action's patience runs out while either is set.
constexpr uint32_t kGrievanceUnrest = 0x200 | 0x400;
// A changed local tax shows in the town's situation while the action lasts.
constexpr uint32_t kGrievanceTaxChanged = 0x2000000;

// Satisfaction and supply of the first three classes that make a town
// despair, and the contentment that lets it think of pirates instead.
constexpr int kGrievanceClasses = 3;
// Despairs reads these as strict limits: a class at exactly -20 satisfaction, or exactly at its
// supply figure, keeps the town from despairing.
constexpr int kDespairSatisfaction = -20;
constexpr std::array<int, kGrievanceClasses> kDespairSupply = {-20, -22, -24};
constexpr int kContentPoor = 10;
constexpr int kContentOthers = 20;
constexpr uint16_t kPirateThreat = 500;
// A trade is taken over when the town works it this well and one town's
// businesses employ this many and a twentieth of all its workers.
constexpr uint16_t kMonopolyEfficiency = 950;
constexpr int32_t kMonopolyWorkers = 150;
constexpr int kMonopolyFirstType = 4;
constexpr int kMonopolyLastType = 20;
// Meat, honey, wine, skins, tools, wool and pottery can be bought up.
constexpr std::array<int, 7> kGrievanceGoods = {1, 5, 7, 9, 12, 14, 18};
// A twentieth, tested by multiplying the part rather than dividing the whole, so that rounding
// loses nothing and a total of 0 needs no case of its own.
constexpr int64_t kShareOfAll = 20;

// An action ends early when the three classes together are this unhappy.
constexpr int kActionSatisfactionFloor = -30;
// Unlike the satisfaction floor, this one does not end an action. SuppliedEnough reads it after a
// tax or scarce good action is over, to decide whether the town goes on to plunder.
constexpr int kActionSupplyFloor = -10;
// Waits in ticks, 256 to the day: three days between runs of a tax or scarce good action, half a
// day between searches for a hunter, two days more once one is found, and a little over a day
// between looks at a running hunt.
constexpr uint32_t kActionRecheck = 768;
constexpr uint32_t kHuntSearch = 128;
constexpr uint32_t kHuntStart = 512;
constexpr uint32_t kHuntRecheck = 297;
constexpr uint32_t kPlunderDelay = 5;
constexpr uint32_t kPlunderLatest = 1792;
// The hunter's ship must be this near the town: the squared distance below
// this many times the ship manager's squared attack range.
constexpr int64_t kHuntRangeFactor = 64;

// The town logic rests longer after an action: two towns skipped, 30 days
// each.
constexpr uint32_t kSkipTicks = 7680;
constexpr uint8_t kGrievanceMotions = 4;
constexpr uint8_t kGrievanceFirstMotion = 2;

bool IsLeagueKind(const CTown& t) { return (t.situation & TownSituation::kLeagueTown) != 0; }

// Counts from 0, so 1 January is day 0 and 1 March, after 31 + 28 days, is day 59, the value of
// kFirstDay.
uint32_t DayOfYear(uint32_t tick) { return tick / kTicksPerDay % kDaysPerYear; }

// What `value` holds goes with `kind`: the nest's slot for a hunt, the good for a scarce good, 255
// for the local tax and 0 for plunder. The action's own record does not keep it; it travels to the
// league as the reason's detail.
struct Finding {
    uint8_t kind = A::kNoFinding;
    uint8_t value = 0;
};

// All three classes must be below both limits; one class that is content enough or supplied enough
// makes the answer false.
bool Despairs(const CTown& t) {
    for (int c = 0; c < kGrievanceClasses; ++c)
        if (t.satisfaction[static_cast<size_t>(c)] >= kDespairSatisfaction ||
            t.supplyScore[static_cast<size_t>(c)] >= kDespairSupply[static_cast<size_t>(c)])
            return false;
    return true;
}

// Workers of merchants' businesses of `type`: in town `town`, and in all.
void CountBusinessWorkers(const CWorld& world, int type, uint8_t town, int64_t& here, int64_t& all) {
    // Walks merchant, office, business, and so reaches a business through its owner. The town
    // compared is the business's own, not taken from the office whose chain it hangs in.
    here = all = 0;
    for (uint16_t m = 0; m < world.GetMerchantCount(); ++m) {
        world.Kontors().ForEachInChain(world.GetMerchant(m)->firstKontor, &CKontor::nextOfOwner,
                                       [&](uint16_t, const CKontor& k) {
            world.Businesses().ForEachInChain(k.firstBusiness, &CBusiness::next, [&](uint16_t, const CBusiness& b) {
                if (b.type != type) return;
                all += b.workers;
                if (b.town == town) here += b.workers;
            });
        });
    }
}

// What every town and every office made of `good` today, and what they
// used and asked for.
void SumMarket(const CWorld& world, int good, int64_t& produced, int64_t& used) {
    // Unmet demand is added for the towns alone; offices count with what they consumed. The sums
    // are 64 bits wide because they run over the whole world.
    const size_t g = static_cast<size_t>(good);
    produced = used = 0;
    for (uint32_t t = 0; t < world.GetTownCount(); ++t) {
        const CTown& town = *world.GetTown(t);
        produced += town.producedToday[g];
        used += int64_t{town.consumedToday[g]} + town.demandToday[g];
    }
    for (uint16_t m = 0; m < world.GetMerchantCount(); ++m)
        world.Kontors().ForEachInChain(world.GetMerchant(m)->firstKontor, &CKontor::nextOfOwner,
                                       [&](uint16_t, const CKontor& k) {
            produced += k.producedToday[g];
            used += k.consumedToday[g];
        });
}

// The town's grievance; a later finding replaces an earlier one.
Finding FindGrievance(CGameState& state, CTown& t) {
    // The checks run from weakest to strongest claim: despair or pirates first, then a trade taken
    // over, then a good bought up. Besides returning the finding, the method already writes the
    // town's scarceGood, so it must not be called just to look.
    const CWorld& world = state.world;
    Finding f;
    if (Despairs(t)) {
        f.kind = A::kPlunder;
    } else if (t.satisfaction[0] > kContentPoor && t.satisfaction[1] > kContentOthers &&
               t.satisfaction[2] > kContentOthers) {
        // The first nest in slot order above the threat is named, not the strongest one.
        for (int slot = 0; slot < CShipManager::kNestSlots; ++slot) {
            const CPirateNest* nest = state.ships.Nest(slot);
            if (nest && nest->strength > kPirateThreat) {
                f = {A::kHuntSought, static_cast<uint8_t>(slot)};
                break;
            }
        }
    }
    for (int type = kMonopolyFirstType; type <= kMonopolyLastType; ++type) {
        // The cheap test on the town's own figure comes first, since the worker count below walks
        // the offices and businesses of all merchants.
        if (t.production[static_cast<size_t>(type)].typeEfficiency <= kMonopolyEfficiency) continue;
        int64_t here = 0, all = 0;
        CountBusinessWorkers(world, type, t.index, here, all);
        // With 200 workers here and 3900 in all, 200 * 20 = 4000 is more than 3900 and the trade
        // counts as taken over; with 4000 in all it does not.
        if (here > kMonopolyWorkers && here * kShareOfAll > all) {
            f = {A::kLocalTax, 255};
            t.scarceGood = 255;
        }
    }
    for (int good : kGrievanceGoods) {
        const size_t g = static_cast<size_t>(good);
        if (t.netOutflow[g] <= 0) continue;
        int64_t produced = 0, used = 0;
        SumMarket(world, good, produced, used);
        // Both shares must pass. A town that made 30 of the 500 produced today (600 > 500) and
        // lost 10 net where 180 were used (200 > 180) has its good bought up. The first good of
        // the list that passes ends the search.
        if (int64_t{t.producedToday[g]} * kShareOfAll > produced && int64_t{t.netOutflow[g]} * kShareOfAll > used) {
            f = {A::kScarceGood, static_cast<uint8_t>(good)};
            t.scarceGood = static_cast<uint8_t>(good);
            break;
        }
    }
    return f;
}

// The defaults, town 255 and zeros, stand until FindSpeaker succeeds; its caller sends nothing
// when it returns false.
struct Speaker {
    uint8_t town = 255, first = 0, family = 0, standing = 0, rank = 0;
};

// A league town's mayor to speak for the grievance at the diet: a computer
// merchant, or the councillor who stands in for a town's own mayor. One
// round of the towns from a drawn one; a human mayor never speaks.
bool FindSpeaker(CGameState& state, Speaker& out) {
    const CWorld& world = state.world;
    const uint32_t towns = world.GetTownCount();
    if (towns == 0) return false;
    // One draw picks the starting town, and the modulo below carries the round past the last town
    // back to town 0, so each town is looked at once at most.
    const uint32_t start = static_cast<uint32_t>(state.rand.Next()) % towns;
    for (uint32_t n = 0; n < towns; ++n) {
        const uint32_t ti = (start + n) % towns;
        const CTown& town = *world.GetTown(ti);
        if (!IsLeagueKind(town)) continue;
        const CMerchant* mayor = town.mayor < world.GetMerchantCount() ? world.GetMerchant(town.mayor) : nullptr;
        if (mayor && mayor->IsHuman()) continue;
        out.town = static_cast<uint8_t>(ti);
        if (mayor) {
            out.first = mayor->firstNameIndex;
            out.family = mayor->familyNameIndex;
            out.standing = mayor->GetRankValue();
            out.rank = mayor->homeTown < mayor->townRank.size() ? mayor->townRank[mayor->homeTown] : 0;
        } else {
            // A mayor number outside the merchants stands for a councillor, and its inverted low
            // bits give his slot: a low byte of 0xFF gives slot 0, 0xFE gives 1, 0xFD gives 2.
            const size_t slot = static_cast<uint8_t>(~town.mayor) & 3u;
            out.first = town.councilFirstName[slot];
            out.family = town.councilFamilyName[slot];
            out.standing = town.councilRankValue[slot];
            out.rank = town.councilRank[slot];
        }
        return true;
    }
    return false;
}

// Runs on every machine up to the host check, so the action's record is built without a draw, from
// `p` and the yearly event's bytes. What needs a draw is done by the host and sent as a command.
void StartTownAction(CGameState& state, const CEvent& logic, uint8_t town, Finding f, uint8_t p) {
    CTown& t = *state.world.GetTown(town);
    const uint32_t due = state.world.tick + kTicksPerDay + p;
    // Schedule is called from inside a running event, so the dispatching flag is cleared for the
    // call and then given back the value it had, whether or not a record came back.
    const bool dispatching = state.events.Dispatching();
    state.events.SetDispatching(false);
    CEvent* ev = state.events.Schedule(due);
    state.events.SetDispatching(dispatching);
    if (ev) {
        ev->type = EREIGNIS_AKTIONDERSTADT;
        ev->params.fill(0);
        // Both ends are counted from the action's first run, not from now: it goes on for 21 days
        // in any case and for 67 at the longest.
        ev->SetU32At(A::kLatestEnd, due + A::kLatestTicks);
        ev->SetU32At(A::kGuaranteedEnd, due + A::kGuaranteedTicks);
        ev->SetU8At(A::kKind, f.kind);
        ev->SetU8At(A::kTown, town);
        // For a tax action this is the rate to put back at its end. A hunt later uses the same
        // field for a ship's name index, with 0xFFFF meaning that no letter is waiting to be sent.
        ev->SetU16At(A::kSaved, f.kind == A::kLocalTax ? t.localTax : uint16_t{0xFFFF});
        // Gives 5 to 15. For p = 45: 45 % 8 = 5, 45 / 8 = 5 and 5 % 4 = 1, so 5 + 1 + 5 = 11.
        ev->SetU8At(A::kPatience, static_cast<uint8_t>(p % 8 + (p / 8) % 4 + 5));
        // Taken from the last slot's parameter whichever town is visited, giving 2 to 9. The
        // caller must clear a visited slot's parameter after this call, as that slot may be the
        // last.
        ev->SetU8At(A::kAttempts, static_cast<uint8_t>(logic.U8At(L::kParams + 7) % 8 + 2));
        ev->SetU8At(A::kHunter, 255);
        ev->SetU8At(A::kTitleAtStart, 0);
    }
    // The league hears of it: the host draws when and who speaks.
    if (!state.seat.IsHost()) return;
    const uint32_t reasonDue = state.world.tick + static_cast<uint32_t>(5 + state.rand.Next() % 8) * kTicksPerDay;
    Speaker s;
    if (!FindSpeaker(state, s)) return;
    const uint8_t motion = static_cast<uint8_t>(kGrievanceFirstMotion + state.rand.Next() % kGrievanceMotions);
    state.outbox.push_back(ToCommand(cmd::ScheduleLeagueReason{.dueTick = reasonDue,
                                                               .accusedTown = town,
                                                               .kind = f.kind,
                                                               .detailA = f.value,
                                                               .motion = motion,
                                                               .speakerFirst = s.first,
                                                               .speakerFamily = s.family,
                                                               .speakerTown = s.town,
                                                               .standing = s.standing,
                                                               .rank = s.rank}));
}

// The host draws for everyone and sends the numbers in the command; draws made by each machine for
// itself would not have to agree.
void QueueNextYearsLogic(CGameState& state) {
    if (!state.seat.IsHost()) return;
    cmd::ScheduleTownLogic logic;
    for (int32_t& v : logic.draws) v = state.rand.Next();
    state.outbox.push_back(ToCommand(logic));
}

// --- the action ---

int SatisfactionSum(const CTown& t) { return int{t.satisfaction[0]} + t.satisfaction[1] + t.satisfaction[2]; }

bool SuppliedEnough(const CTown& t) {
    for (int c = 0; c < kGrievanceClasses; ++c)
        if (t.supplyScore[static_cast<size_t>(c)] <= kActionSupplyFloor) return false;
    return true;
}

// The first ship of the merchant at sea near the town, 0xFFFF none.
uint16_t ShipNearTown(const CGameState& state, const CMerchant& m, uint8_t town) {
    // The range is a squared distance, so 64 times the squared attack range reaches eight times as
    // far as an attack. The chain walk is not cut short; the test on `found` keeps the first
    // match.
    const TownTableEntry& e = state.townTable.Get(state.world.townTableIndex[town]);
    const int64_t range = kHuntRangeFactor * state.ships.attackRange2;
    uint16_t found = 0xFFFF;
    state.ships.Ships().ForEachInChain(m.firstShip, &CShip::nextOfOwner, [&](uint16_t i, const CShip& s) {
        if (found != 0xFFFF || s.state != kShipAtSea) return;
        const int64_t dx = s.ChartX() - e.approachX, dy = s.ChartY() - e.approachY;
        if (dx * dx + dy * dy < range) found = i;
    });
    return found;
}

CLetter HuntLetter(uint8_t type, const CMerchant& m, uint8_t town, uint16_t second) {
    CLetter l;
    l.type = type;
    l.key = m.homeTown;
    l.SetU16At(8, town);
    l.SetU16At(10, second);
    l.SetU16At(12, m.firstNameIndex);
    l.SetU16At(14, m.familyNameIndex);
    return l;
}

// The town takes everything from the human merchants' offices; true while
// the action goes on.
bool Plunder(CGameState& state, CEvent& ev, CTown& t, bool on) {
    // Offices of computer merchants are left alone. Goods and weapons move into the town's own
    // stock, held within the market's range, and the office is left with nothing.
    const uint32_t now = state.world.tick;
    CWorld& world = state.world;
    world.Kontors().ForEachInChain(t.firstKontor, &CKontor::nextInTown, [&](uint16_t, CKontor& k) {
        const CMerchant* owner = world.GetMerchant(k.owner);
        if (!owner || !owner->IsHuman()) return;
        bool much = false;
        for (int g = 0; g < kGoodsCount; ++g) {
            const size_t i = static_cast<size_t>(g);
            // Less than one trade unit of each good is still taken, but brings no letter and uses
            // no attempt. Weapons do not count here.
            if (k.stock[i] >= GoodTradeUnit(g)) much = true;
            t.stock[i] = InMarketRange(t.stock[i] + k.stock[i]);
            k.stock[i] = 0;
        }
        for (size_t w = 0; w < k.weaponStock.size(); ++w) {
            t.weaponStock[w] = InMarketRange(t.weaponStock[w] + k.weaponStock[w]);
            k.weaponStock[w] = 0;
        }
        if (!much) return;
        CLetter l;
        l.type = kLetterPlunder;
        l.key = owner->homeTown;
        l.SetU16At(8, t.index);
        state.letters.PostLetter(k.owner, l);
        // Each office that yielded enough uses one attempt, and the one that uses the last sets
        // `on` to false. The walk still goes on, so the offices after it are emptied in the same
        // run.
        const uint8_t attempts = ev.U8At(A::kAttempts);
        ev.SetU8At(A::kAttempts, attempts > 0 ? static_cast<uint8_t>(attempts - 1) : 0);
        if (attempts <= 1) on = false;
        // The first real plunder shortens the action to seven more days at most. Later ones cannot
        // lengthen it, as the end is only ever moved forward to an earlier tick.
        if (ev.U32At(A::kLatestEnd) > now + kPlunderLatest) ev.SetU32At(A::kLatestEnd, now + kPlunderLatest);
    });
    return on;
}

} // namespace

bool HasPendingTownLogic(const CGameState& state) {
    for (uint16_t i : state.events.PendingIndices()) {
        const CEvent* e = state.events.GetEvent(i);
        if (e && e->type == EREIGNIS_STADTLOGIK) return true;
    }
    return false;
}

bool OnStadtlogik(CGameState& state, uint16_t, CEvent& ev) {
    const uint32_t now = state.world.tick;
    const uint32_t day = DayOfYear(now);
    // The grievances wait for March.
    if (day < L::kFirstDay) {
        // Moves the visit to 1 March of the current year and keeps the low byte of the old tick,
        // the time within the day: a due tick ending in 0x2A comes due 42 ticks into that day.
        ev.dueTick = (now / kTicksPerYear * kDaysPerYear + L::kFirstDay) * kTicksPerDay + (ev.dueTick & 0xFFu);
        return true;
    }
    const CWorld& world = state.world;
    // kSlots stands for "no town left to visit". The loop empties slots whose town is outside the
    // world or has joined the league, and remembers the first one still filled.
    int visited = L::kSlots;
    int done = 0;
    for (int s = 0; s < L::kSlots; ++s) {
        const size_t at = L::kTowns + static_cast<size_t>(s);
        const uint8_t town = ev.U8At(at);
        if (town != L::kEmptySlot && (town >= world.GetTownCount() || IsLeagueKind(*world.GetTown(town)))) {
            ev.SetU8At(at, L::kEmptySlot);
        }
        if (ev.U8At(at) == L::kEmptySlot) {
            // An empty slot with parameter 0 marks a visit that led to an action. Slots that were
            // skipped keep their parameter, and so do not count by being skipped.
            if (ev.U8At(L::kParams + static_cast<size_t>(s)) == 0) ++done;
        } else if (visited == L::kSlots) {
            visited = s;
        }
    }
    // The year's walk ends in November, when no town is left, or after two actions. Next year's
    // event is asked for before this record is dropped, which keeps the chain of yearly events
    // going.
    if (day >= L::kLastDay || visited == L::kSlots || done > 1) {
        QueueNextYearsLogic(state);
        return false;
    }
    const size_t slot = static_cast<size_t>(visited);
    const uint8_t town = ev.U8At(L::kTowns + slot);
    const uint8_t p = ev.U8At(L::kParams + slot);
    const Finding f = FindGrievance(state, *state.world.GetTown(town));
    const bool action = f.kind != A::kNoFinding;
    if (action) {
        StartTownAction(state, ev, town, f, p);
        // The two bounds spare the last slot: from slot 4 both 5 and 6 are skipped, from slot 5
        // only 6, from slot 6 none.
        if (visited < 6) {
            ev.SetU8At(L::kTowns + slot + 1, L::kEmptySlot);
            ev.dueTick += kSkipTicks;
        }
        if (visited < 5) {
            ev.SetU8At(L::kTowns + slot + 2, L::kEmptySlot);
            ev.dueTick += kSkipTicks;
        }
    }
    ev.SetU8At(L::kTowns + slot, L::kEmptySlot);
    // The next visit is 20 to 27 days and `p` ticks away, on top of the skipped time. For p = 45
    // that is 25 days and 45 ticks, or 85 days and 45 ticks if two towns were skipped.
    ev.dueTick += (p % 8u + 20u) * kTicksPerDay + p;
    if (action) ev.SetU8At(L::kParams + slot, 0);
    return true;
}

bool OnAktionderstadt(CGameState& state, uint16_t, CEvent& ev) {
    const uint32_t now = state.world.tick;
    CTown* town = state.world.GetTown(ev.U8At(A::kTown));
    if (!town) return false;
    CTown& t = *town;
    const bool unrest = (t.situation & kGrievanceUnrest) != 0;
    uint8_t patience = ev.U8At(A::kPatience);
    // Patience is spent by runs, not by days, and also during the guaranteed time, so a restless
    // town may have none left when that time is over.
    if (unrest && patience > 0) ev.SetU8At(A::kPatience, --patience);
    // Past the guaranteed end all three must hold: time left, a satisfaction sum above -30 and
    // some patience. Satisfactions of -8, -10 and -12 add up to -30 and end the action.
    const bool on = now < ev.U32At(A::kGuaranteedEnd) ||
                    (now < ev.U32At(A::kLatestEnd) && SatisfactionSum(t) > kActionSatisfactionFloor && patience > 0);
    switch (ev.U8At(A::kKind)) {
    case A::kScarceGood:
    case A::kLocalTax:
        if (on) {
            ev.dueTick += kActionRecheck;
            return true;
        }
        if (ev.U8At(A::kKind) == A::kScarceGood) {
            t.scarceGood = 255;
        } else {
            t.localTax = ev.U16At(A::kSaved);
            t.situation &= ~kGrievanceTaxChanged;
        }
        // A town still restless but supplied turns on the merchants.
        if (unrest && SuppliedEnough(t)) {
            // The same record carries on as a plunder, with the latest end and the attempts it
            // already has, and comes up again five ticks later.
            ev.SetU8At(A::kKind, A::kPlunder);
            ev.dueTick += kPlunderDelay;
            return true;
        }
        return false;
    case A::kHuntSought: {
        if (!on) return false;
        ev.dueTick += kHuntSearch;
        // Goes from the highest merchant number down, so of several humans with a ship near the
        // town the one with the highest number gets the hunt.
        for (int m = state.world.GetMerchantCount() - 1; m >= 0; --m) {
            const CMerchant& merchant = *state.world.GetMerchant(static_cast<uint16_t>(m));
            if (!merchant.IsHuman()) continue;
            const uint16_t ship = ShipNearTown(state, merchant, t.index);
            if (ship == 0xFFFF) continue;
            ev.SetU8At(A::kKind, A::kHuntRunning);
            ev.SetU8At(A::kHunter, static_cast<uint8_t>(m));
            // Kept for the next run, which sends the letter naming this ship. The wait until then
            // is 128 + 512 ticks, two and a half days.
            ev.SetU16At(A::kSaved, state.ships.GetShip(ship)->nameIndex);
            SpawnPirate(state, ship, 1);
            ev.dueTick += kHuntStart;
            const uint8_t attempts = ev.U8At(A::kAttempts);
            ev.SetU8At(A::kAttempts, attempts > 0 ? static_cast<uint8_t>(attempts - 1) : 0);
            return attempts > 1;
        }
        return true;
    }
    case A::kHuntRunning: {
        ev.dueTick += kHuntRecheck;
        CMerchant* hunter = state.world.GetMerchant(ev.U8At(A::kHunter));
        if (!hunter) return false;
        // True just on the hunt's first run: the letter goes out, the name is cleared so that it
        // is not sent twice, and the title is noted. The rise is thus measured from here, not from
        // the day the ship was found.
        if (ev.U16At(A::kSaved) != 0xFFFF) {
            state.letters.PostLetter(ev.U8At(A::kHunter),
                                     HuntLetter(kLetterPirateHunt, *hunter, t.index, ev.U16At(A::kSaved)));
            ev.SetU16At(A::kSaved, 0xFFFF);
            ev.SetU8At(A::kTitleAtStart, hunter->titleScore);
        }
        // A title of 10 at the start must reach 14. This is tested before `on` matters, so a
        // hunter who has risen far enough is paid even on the run that would have ended the hunt.
        if (int{hunter->titleScore} < int{ev.U8At(A::kTitleAtStart)} + A::kHuntTitleRise) {
            const uint16_t ship = ShipNearTown(state, *hunter, t.index);
            if (ship != 0xFFFF) SpawnPirate(state, ship, 0);
            return on;
        }
        state.letters.PostLetter(ev.U8At(A::kHunter),
                                 HuntLetter(kLetterPirateHuntPaid, *hunter, t.index, A::kHuntReward));
        hunter->AddCash(A::kHuntReward, kAccOtherReceipts);
        return false;
    }
    case A::kPlunder:
        // From the next run on there is no guaranteed time, so time, satisfaction or patience can
        // end the plunder. `on` for this run was worked out above and still counts the old end.
        ev.SetU32At(A::kGuaranteedEnd, 0);
        // While it goes on the town looks again at the next tick.
        ev.dueTick = now + 1;
        return Plunder(state, ev, t, on);
    default:
        return false;
    }
}

void RegisterTownGrievanceEvents(CEventHandlerTable& table) {
    table.SetHandler(EREIGNIS_AKTIONDERSTADT, OnAktionderstadt);
    table.SetHandler(EREIGNIS_STADTLOGIK, OnStadtlogik);
}

} // namespace velmora
