/*
 * Runs the ten-day pulse: OnControl advances the counters kept in the event record, lets the
 * captain step run on every machine and then, on the host alone, draws the happenings. Whatever
 * draws from state.rand here does so on the host and leaves as a command in state.outbox; work
 * done on every machine must not touch rand, or the machines would drift apart. Order matters
 * twice: the captain step measures the room left in the outbox before the happenings add to it,
 * and the accusation cursor moves before DrawAccusation reads it.
 */
#include "rules/ControlEvent.h"

#include "rules/CrewCommands.h"
#include "rules/EventDispatch.h"
#include "rules/GameCommand.h"
#include "rules/HappeningCommands.h"
#include "rules/MerchantDay.h"
#include "rules/OfficeCommands.h"
#include "rules/SyncCheck.h"
#include "rules/Tick.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownTable.h"
#include "world/World.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace velmora {

// The row number is the informant's identity: a town's informantTown holds it and the placing
// command carries it, so rows must keep their order. The rows cover each ordered pair of different
// regions 0 to 4 once, so nobody tells about his own region.
const std::array<InformantRow, kInformants> kInformantTable = {{
    {4, 3, 12, 10}, {0, 1, 11, 11}, {0, 2, 18, 12}, {0, 3, 0, 13},  {0, 4, 7, 14},
    {1, 0, 20, 15}, {1, 2, 13, 16}, {1, 3, 4, 17},  {1, 4, 23, 18}, {2, 0, 12, 19},
    {2, 1, 30, 20}, {2, 3, 1, 21},  {2, 4, 2, 22},  {3, 0, 19, 23}, {3, 1, 12, 24},
    {3, 2, 29, 25}, {3, 4, 25, 26}, {4, 0, 5, 27},  {4, 1, 27, 28}, {4, 2, 31, 29},
}};

namespace {

// A town's region, by its entry of the town table.
uint8_t RegionOfTown(const CGameState& state, uint32_t town) {
    // The town index must be valid, as the result of GetTown is used unchecked.
    return state.townTable.Get(state.world.GetTown(town)->tableId).region;
}

// An index past the person table means nobody, so callers may pass a ship's or office's field as
// it stands.
bool CaptainInUse(const CGameState& state, uint16_t person) {
    return person < state.ships.PersonCount() && !state.ships.IsPersonFree(person);
}

// The children's draw: three to ten merchants in turn, from a drawn one,
// are asked; the first who proposes a child ends it.
void DrawChildren(CGameState& state) {
    const uint16_t merchants = state.world.GetMerchantCount();
    if (merchants == 0) return;
    uint16_t m = static_cast<uint16_t>(state.rand.Next() % merchants);
    // In a world of fewer merchants than tries the walk wraps and asks some of them again: with 4
    // merchants and ten tries, two are asked three times.
    for (int n = state.rand.Next() & 7; n < 10; ++n) {
        if (ProposeChild(state, m)) return;
        m = static_cast<uint16_t>((m + 1) % merchants);
    }
}

// The captain step's part for one human merchant's captain, on the host:
// an old captain may be sent home (command 19), a captain of this run's
// group may learn (command 18).
void HumanCaptainDraws(CGameState& state, uint16_t ship, uint16_t person, bool old, bool trains, size_t& budget) {
    const CCaptain& c = *state.ships.GetPerson(person);
    const uint32_t now = state.world.tick;
    if (old) {
        // Age counts in steps of 8192 ticks, 32 days. The masked product passes only if age times
        // draw, divided by 1024, reaches 589, so nobody leaves before about 51.7 years. At 60
        // years the age is 684 and a draw of 882 or more passes, 142 of 1024 values.
        const uint64_t age = (now - c.birthTick) >> 13;
        const uint64_t weight = (age * static_cast<uint64_t>(state.rand.Next() & 1023)) & ~uint64_t{1023};
        if (weight > 602112 && budget > 0) {
            state.outbox.push_back(ToCommand(cmd::CaptainLeaves{ship, person}));
            --budget;
        }
    }
    if (!trains) return;
    const uint8_t limit = control::kSkillLimits[person & 3];
    if (c.skills[0] >= limit && c.skills[1] >= limit && c.skills[2] >= limit) return;
    // Each skill is tested in about a third of the draws. The command has one rise for skill 0 and
    // one other, so choosing between skills 1 and 2 only decides whose limit can hold the command
    // back. A rise of 0 is still sent and uses up budget.
    const int r = state.rand.Next() & 1023;
    int32_t rise0 = 0, rise12 = 0;
    int tested;
    if (r <= 341) {
        rise0 = state.rand.Next() % 51;
        tested = 0;
    } else {
        rise12 = state.rand.Next() % 51;
        tested = r < 682 ? 1 : 2;
    }
    if (c.skills[tested] < limit && budget > 0) {
        state.outbox.push_back(
            ToCommand(cmd::TrainCaptain{ship, static_cast<uint8_t>(rise0), static_cast<uint8_t>(rise12)}));
        --budget;
    }
}

} // namespace

void RunCaptainStep(CGameState& state, CEvent& control) {
    CWorld& world = state.world;
    const bool host = state.seat.IsHost();
    // The commands this step may still add to the block, shared by all human merchants. The min
    // keeps the unsigned difference from wrapping: 50 queued leave 2, 60 leave 0.
    size_t budget = control::kOutgoingBlock - std::min(state.outbox.size(), control::kOutgoingBlock);
    // The counter is stored before the early return, so it goes on counting through the idle runs
    // at the year's end. Runs 0 to 31 serve each of the eight groups four times.
    const uint32_t run = world.dayOfYear < 10 ? 0 : control.U32At(control::kCaptainRun) + 1;
    control.SetU32At(control::kCaptainRun, run);
    if (run > control::kCaptainRuns) return;
    const uint32_t group = run & 7;
    const uint32_t now = world.tick;

    for (uint16_t mi = world.GetMerchantCount(); mi-- > 0;) {
        const bool human = world.GetMerchant(mi)->IsHuman();
        // Human merchants' captains need draws and commands, which are the host's; the computer
        // merchants' branch below draws nothing and so may run everywhere.
        if (human && !host) continue;
        std::vector<uint16_t> fleet;
        state.ships.Ships().ForEachInChain(world.GetMerchant(mi)->firstShip, &CShip::nextOfOwner,
                                           [&](uint16_t i, const CShip&) { fleet.push_back(i); });
        for (uint16_t ship : fleet) {
            const CShip& s = *state.ships.GetShip(ship);
            const uint16_t person = s.captain;
            if (s.state == kShipFree || s.state == kShipLost || !CaptainInUse(state, person)) continue;
            CCaptain& c = *state.ships.GetPerson(person);
            // The first test guards the unsigned subtraction: in a world younger than 50 years,
            // 4,672,000 ticks, it would wrap to a huge bound and make young captains old.
            const bool old = now > control::kCaptainOldAge && c.birthTick < now - control::kCaptainOldAge && !c.busy;
            const bool trains = (person & 7) == group;
            if (human) {
                HumanCaptainDraws(state, ship, person, old, trains, budget);
                continue;
            }
            if (old) {
                // Busy at once, so the next pulse does not say farewell twice.
                const bool dispatching = state.events.Dispatching();
                // The flag is down only for the Schedule call and then gets back its former value,
                // whatever that was. If no event is to be had, the captain stays unbusy and a
                // later run tries again.
                state.events.SetDispatching(false);
                if (CEvent* farewell = state.events.Schedule(now + control::kFarewellDelay)) {
                    farewell->type = EREIGNIS_KAPITAEN_ABSCHIED;
                    farewell->params = {};
                    farewell->SetU32At(8, ship);
                    farewell->SetU32At(12, person);
                    c.busy = 1;
                }
                state.events.SetDispatching(dispatching);
            }
            // A computer merchant's captain learns on every machine alike.
            if (trains) {
                // Executed on the spot, not queued: every machine comes through here itself, so a
                // sent command would train the captain once more for each sender.
                const CGameCommand training =
                    ToCommand(cmd::TrainCaptain{ship, control::kTrainingRise, control::kTrainingRise});
                ExecuteCommand(state, training);
            }
        }
        if (!human) continue;
        // The administrators of his offices are paid more as they learn.
        std::vector<uint16_t> offices;
        world.Kontors().ForEachInChain(world.GetMerchant(mi)->firstKontor, &CKontor::nextOfOwner,
                                       [&](uint16_t i, const CKontor&) { offices.push_back(i); });
        for (uint16_t k : offices) {
            const CKontor& office = *world.GetKontor(k);
            const uint16_t admin = office.administrator;
            if (!CaptainInUse(state, admin) || (admin & 7) != group) continue;
            // Drawn before budget and skill are looked at, so these do not change how many numbers
            // are taken from rand. The chance is 435 in 1024, about 42 percent.
            const bool draw = (state.rand.Next() & 1023) < 435;
            // The figure sent is skill 1 plus 43 and must fit a byte: a skill of 100 gives 143,
            // and above 212 nothing is sent.
            const int skill = state.ships.GetPerson(admin)->skills[1] + 43;
            if (draw && budget > 0 && skill <= 255) {
                state.outbox.push_back(
                    ToCommand(cmd::SetAdministratorPay{admin, mi, office.town, static_cast<uint8_t>(skill)}));
                --budget;
            }
        }
    }
}

void PlaceInformants(CGameState& state) {
    if (!state.seat.IsHost()) return;
    CWorld& world = state.world;
    const uint32_t towns = world.GetTownCount();
    if (towns == 0) return;
    std::vector<bool> taken(towns, false);
    std::array<bool, kInformants> present{};
    std::vector<std::pair<uint8_t, uint8_t>> changes;

    // Walking down from the last town decides who keeps a doubled informant: found in towns 9 and
    // 3, he stays in 9 and town 3 is sent kNobody. Town 3 still counts as taken for this run.
    for (uint32_t t = towns; t-- > 0;) {
        const uint8_t s = world.GetTown(t)->informantTown;
        if (s >= kInformants) continue;
        taken[t] = true;
        if (!present[s]) {
            present[s] = true;
        } else if (changes.size() < kInformantChanges) {
            // The same man cannot sit in two taverns: the later one loses him.
            changes.emplace_back(static_cast<uint8_t>(t), control::kNobody);
        }
    }

    // Removals count towards the limit too: after three of them at most five informants are
    // placed, and the rest wait for a later run.
    for (size_t s = 0; s < kInformants && changes.size() < kInformantChanges; ++s) {
        if (present[s]) continue;
        const InformantRow& row = kInformantTable[s];
        uint32_t place = towns;
        for (uint32_t t = 0; t < towns && place == towns; ++t)
            if (!taken[t] && RegionOfTown(state, t) == row.homeRegion) place = t;
        if (place == towns) {
            // This search ignores whether a town is taken, and it stops at the last town without
            // wrapping. With home towns 2 and 5, a draw of 4 finds 5, while a draw of 6 finds none
            // and falls through to the next search.
            const uint32_t t = static_cast<uint32_t>(state.rand.Next()) % towns;
            for (uint32_t u = t; u < towns && place == towns; ++u)
                if (RegionOfTown(state, u) == row.homeRegion) place = u;
        }
        if (place == towns) {
            // Anywhere outside the region he tells about; one round of the
            // towns at most, for a world that lies all in that region.
            const uint32_t u = static_cast<uint32_t>(state.rand.Next()) % towns;
            for (uint32_t n = 0; n < towns && place == towns; ++n)
                if (RegionOfTown(state, (u + n) % towns) != row.reportedRegion) place = (u + n) % towns;
        }
        if (place == towns) continue;
        taken[place] = true;
        changes.emplace_back(static_cast<uint8_t>(place), static_cast<uint8_t>(s));
    }
    if (changes.empty()) return;

    cmd::SetFeaturedGoods informants;
    // Slots beyond the changes stay kNobody in both arrays, whereas a removal names a real town
    // with kNobody as its place.
    informants.town.fill(control::kNobody);
    informants.place.fill(control::kNobody);
    for (size_t k = 0; k < changes.size(); ++k) {
        informants.town[k] = changes[k].first;
        informants.place[k] = changes[k].second;
    }
    state.outbox.push_back(ToCommand(informants));
}

void OfferTraveller(CGameState& state) {
    if (!state.seat.IsHost()) return;
    CWorld& world = state.world;
    const uint32_t towns = world.GetTownCount();
    if (towns == 0) return;
    const uint32_t from = static_cast<uint32_t>(state.rand.Next()) % towns;
    // Far towns are asked for, those of the kinds 0x200 to 0x800 more often
    // and those of 0x400 most.
    std::vector<uint8_t> candidates;
    for (uint32_t n = towns; n-- > 0;) {
        if (world.GetTownDistance(from, n) <= 2) continue;
        const uint32_t situation = world.GetTown(n)->situation;
        candidates.push_back(static_cast<uint8_t>(n));
        // The mask 0xE00 includes 0x400, so such a town stands in the list three times, one of
        // 0x200 or 0x800 twice and others once.
        if (situation & 0xE00) candidates.push_back(static_cast<uint8_t>(n));
        if (situation & 0x400) candidates.push_back(static_cast<uint8_t>(n));
    }
    if (candidates.empty()) return;
    const size_t pick = candidates.size() * static_cast<size_t>(state.rand.Next() & 255) / 256;
    const uint8_t to = candidates[pick];
    // Setting the low eight bits moves to the last tick of today; the deadline falls 11 to 14 days
    // after that.
    const uint32_t deadline = (world.tick | 0xFF) + static_cast<uint32_t>((state.rand.Next() & 3) + 11) * kTicksPerDay;
    // Dearer the more pirates the settlements keep at sea.
    uint64_t fare = uint64_t{world.GetTownDistance(from, to)} * 256;
    // The draw scales the fare by 32/40 to 46/40. Every 32 pirate ships then add the whole fare
    // once more: distance 10 gives 2560, a middle draw leaves it, and 16 pirates make it 3840. The
    // cap keeps the cast below in range.
    fare = fare * static_cast<uint64_t>(state.rand.Next() % 15 + 32) / 40;
    const uint64_t pirates = static_cast<uint16_t>(state.ships.CountPirateNestShips());
    fare = std::min<uint64_t>(fare * (pirates + 32) / 32, INT32_MAX);
    state.outbox.push_back(ToCommand(cmd::AddTraveller{from, to, deadline, static_cast<uint32_t>(fare)}));
}

void AdvanceAccusationCursor(const CWorld& world, CEvent& control) {
    const uint16_t merchants = world.GetMerchantCount();
    if (merchants == 0) return;
    const CTown* first = world.GetTown(0);
    // The step comes from world state, not from a draw, so clients can follow it. With 36
    // merchants, a cursor at 35 and an odd stock, it moves to 37 % 36 = 1.
    const uint32_t advance = first && (first->stock[15] & 1) ? 2 : 1;
    control.SetU32At(control::kAccusedCursor, (control.U32At(control::kAccusedCursor) + advance) % merchants);
}

void DrawAccusation(CGameState& state, const CEvent& control) {
    if (!state.seat.IsHost()) return;
    CWorld& world = state.world;
    const uint32_t cursor = control.U32At(control::kAccusedCursor);
    const CMerchant* m = cursor < world.GetMerchantCount() ? world.GetMerchant(static_cast<uint16_t>(cursor)) : nullptr;
    if (!m || m->companyValue <= 100000) return;
    // The chance grows with the number of merchants, while the cursor reaches each one more
    // rarely, so a single merchant's risk stays about level. With 36 merchants the bound is 205,
    // about one run in five.
    if ((state.rand.Next() & 1023) > world.GetMerchantCount() * 205 / 36) return;
    const int32_t offence = (state.rand.Next() & 3) + 5;
    const int32_t delay = (state.rand.Next() & 1023) + 256;
    state.outbox.push_back(ToCommand(cmd::Accuse{cursor, static_cast<uint8_t>(offence), delay, m->homeTown}));
}

bool OnControl(CGameState& state, uint16_t, CEvent& ev) {
    CWorld& world = state.world;
    const uint16_t merchants = world.GetMerchantCount();
    // Each merchant's old letters go about every ten days per merchant.
    if (merchants > 0) state.letters.ExpireMerchantLetters(static_cast<uint16_t>(world.dayOfYear % merchants));
    // Plague has phase 0 and fire phase 1, so each is drawn in every third run and phase 2 has
    // neither.
    uint32_t phase = ev.U32At(control::kPhase) + 1;
    if (phase >= control::kPhases) phase = 0;
    ev.SetU32At(control::kPhase, phase);
    state.ships.RecountIncomingGoods(world);
    RunCaptainStep(state, ev);

    // The happenings need a world with more merchants than towns. They are
    // the host's draws; only the accusation's cursor, which the saved record
    // keeps, moves on every machine, so that every machine saves the same.
    const bool setup = world.setupPhase != 0;
    // Every path returns true, also where the happenings are skipped. During setup, plague, fire
    // and auctions are still drawn; the other happenings wait until it is over.
    if (merchants <= world.GetTownCount()) return true;
    if (!setup) AdvanceAccusationCursor(world, ev);
    if (!state.seat.IsHost()) return true;
    if (!setup) {
        PlaceInformants(state);
        OfferTraveller(state);
        DrawAccusation(state, ev);
        FestivalDraw(state);
    }
    if (phase == 0) DrawPlague(state);
    if (phase == 1) DrawFire(state);
    if (world.dayOfYear < 10) PlanShipAuctions(state);
    if (setup) return true;
    if (state.seat.IsNetwork()) state.outbox.push_back(ToCommand(cmd::RequestSyncCheck{}));
    DrawLeagueGrievance(state);
    DrawOfficeTheft(state);
    DrawChildren(state);
    return true;
}

void RegisterControlEvent(CEventHandlerTable& table) { table.SetHandler(EREIGNIS_CONTROL, OnControl); }

} // namespace velmora
