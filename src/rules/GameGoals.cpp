/*
 * Runs the end of a free game as one event that keeps rescheduling itself. The handler reads the
 * goal and the limit from the event's record, tests the goal, and either moves the due tick ahead
 * and returns true, or presents the end on this machine and returns false. Some goals look for an
 * eligible merchant directly; others take the first place of the player ranking, whose scores come
 * from rank, reputation and company value. The game model is only read here: what changes is the
 * event's due tick and the view.
 */
#include "rules/GameGoals.h"

#include "common/IntegerRoot.h"
#include "rules/EventDispatch.h"
#include "rules/MerchantGrowth.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/GameSettings.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/TownTable.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr size_t kGoalRankedPlaces = 8;
// The top bit of the control word marks a seat left free, not a computer
// trader.
constexpr uint16_t kFreeSeatMark = 0x8000;
constexpr uint8_t kLowerStandingTitles = 7;
// Indexed by a month counted from 0; February has 28 days in every year.
constexpr std::array<uint8_t, 12> kGoalMonthDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// Gathers one merchant's table line and his score. The index must name an existing merchant, since
// the pointer is used unchecked; the ranking loop keeps to that by stopping at the merchant count.
PlayerRankEntry RankEntry(const CGameState& state, uint16_t index, bool goalReached) {
    const CWorld& world = state.world;
    const CMerchant& m = *world.GetMerchant(index);
    PlayerRankEntry e;
    e.merchant = index;
    e.reputation = m.GetTotalReputation(world);
    e.wealth = m.companyValue;
    e.ships = static_cast<uint16_t>(std::min(state.ships.CountFleet(m.firstShip), 0xFFFF));
    // Counted in an int and capped afterwards, because a byte would wrap to 0 at the 256th office.
    int offices = 0;
    world.Kontors().ForEachInChain(m.firstKontor, &CKontor::nextOfOwner, [&](uint16_t, const CKontor& k) {
        ++offices;
        e.buildings += k.buildingCount + k.houseCount;
        e.employees += k.workerCount;
    });
    e.offices = static_cast<uint8_t>(std::min(offices, 255));
    e.computerTrader = m.computerFlags != 0 && !(m.computerFlags & kFreeSeatMark);
    int64_t standing = m.GetRankValue();
    // Rank values above 7 start again at 1 for the score: 7 stays 7, but 8 counts as 1.
    if (standing > kLowerStandingTitles) standing -= kLowerStandingTitles;
    const int64_t level = m.homeTown < kMaxTowns ? m.townRank[m.homeTown] : 0;
    // For example, standing 2, town rank 3 and reputation 10 give 3 * (2 + 6) + 20 = 44. A company
    // value of 1,000,000 then adds the root of 10,000, which is 100, for 144 in all.
    int64_t score = 3 * (standing + 2 * level) + 2 * int64_t{e.reputation};
    if (goalReached) score += e.reputation;
    const int64_t w = e.wealth;
    // Debt lowers the score by the root of its size, as a root of a negative number does not
    // exist. The sum is 64 bits wide, and the clamp below keeps a heavily indebted merchant at 0.
    score += w >= 0 ? IntegerSqrt(w / 100) : -IntegerSqrt(-w / 100);
    e.score = static_cast<int32_t>(std::clamp<int64_t>(score, 0, INT32_MAX));
    return e;
}

// In a single player game computer traders can reach the goal too; otherwise only humans can. The
// range test comes before the narrowing cast, or 65556 would be taken for merchant 20.
bool IsGoalEligible(const CGameState& state, uint32_t merchant) {
    const CMerchant* m = merchant <= 0xFFFF ? state.world.GetMerchant(static_cast<uint16_t>(merchant)) : nullptr;
    if (!m || merchant < growth::kFirstPlayerMerchant) return false;
    return m->IsHuman() || state.settings.gameType == CGameSettings::kSinglePlayer;
}

// The end of the game: this machine's player is told, fast time stops, and
// the event window shows who won (or that nobody did: `winner` is the
// merchant count).
void PresentEnd(CGameState& state, uint32_t winner, uint16_t kind, uint32_t now) {
    const CWorld& world = state.world;
    const uint32_t local = state.seat.localMerchant;
    int x = 0, y = 0;
    // Without a local merchant or a home town within range, the position stays at 0, 0.
    const CMerchant* player = local <= 0xFFFF ? world.GetMerchant(static_cast<uint16_t>(local)) : nullptr;
    if (player && player->homeTown < world.GetTownCount()) {
        const TownTableEntry& e = state.townTable.Get(world.townTableIndex[player->homeTown]);
        x = e.symbolX + 11;
        y = e.symbolY + 11;
    }
    IGameView& view = GameView();
    view.InterruptForEvent(static_cast<uint16_t>(local), 0, x, y, goal::kEndNews, static_cast<uint16_t>(now));
    view.ClearFastTimeRequest();
    if (winner == local) view.ShowEventPicture(goal::kPictureWon, static_cast<int>(winner), 0);
    else view.ShowEventPicture(goal::kPictureEnded, static_cast<int>(winner), kind);
}

// The due tick of the next check, not beyond a finite deadline.
uint32_t NotAfter(uint32_t due, bool finite, uint32_t deadline) { return finite ? std::min(due, deadline) : due; }

// The first pending mayor election in the order the queue runs them, or
// null.
const CEvent* NextMayorElection(const CEventQueue& queue) {
    const CEvent* found = nullptr;
    queue.WalkPending([&](uint16_t, const CEvent& e) {
        if (e.type != EREIGNIS_BM_WAHL) return false;
        found = &e;
        return true;
    });
    return found;
}

} // namespace

std::vector<PlayerRankEntry> RankPlayerMerchants(const CGameState& state, bool goalReached) {
    std::vector<PlayerRankEntry> ranking;
    for (uint16_t i = growth::kFirstPlayerMerchant; i < state.world.GetMerchantCount(); ++i)
        ranking.push_back(RankEntry(state, i, goalReached));

    size_t shown = 0;
    for (PlayerRankEntry& e : ranking) {
        e.shown = !e.computerTrader;
        if (e.shown) ++shown;
    }
    // The best computer traders fill the table up to eight places.
    while (shown < kGoalRankedPlaces) {
        // Everyone who is no computer trader is marked already, so only computer traders are
        // picked here. With eight or more marked before, none is added.
        PlayerRankEntry* best = nullptr;
        for (PlayerRankEntry& e : ranking)
            if (!e.shown && (!best || e.score > best->score)) best = &e;
        if (!best) break;
        best->shown = true;
        ++shown;
    }
    for (size_t place = 0; place < kGoalRankedPlaces && place < ranking.size(); ++place) {
        size_t best = ranking.size();
        // Only marked entries compete for a place. Equal scores go to the one standing earlier at
        // that moment, which a swap may have altered: scores 5, 5, 9 for merchants 20, 21, 22 come
        // out as 22, 21, 20.
        for (size_t k = place; k < ranking.size(); ++k)
            if (ranking[k].shown && (best == ranking.size() || ranking[k].score > ranking[best].score)) best = k;
        if (best < ranking.size()) std::swap(ranking[place], ranking[best]);
    }
    return ranking;
}

uint16_t RankingWinner(const CGameState& state) {
    const std::vector<PlayerRankEntry> ranking = RankPlayerMerchants(state, false);
    return ranking.empty() ? state.world.GetMerchantCount() : ranking.front().merchant;
}

bool OnEndbedingung(CGameState& state, uint16_t /*index*/, CEvent& ev) {
    const CWorld& world = state.world;
    const uint16_t kind = ev.U16At(goal::kKind);
    const uint16_t limitIndex = ev.U16At(goal::kLimit);
    // An index beyond the table counts as no limit, like the entries holding 0.
    const uint32_t limit = limitIndex < goal::kLimits.size() ? goal::kLimits[limitIndex] : 0;
    const bool finite = limit != 0;
    const uint32_t deadline = world.startTick + limit;
    const uint32_t now = ev.dueTick;
    const uint32_t nobody = world.GetMerchantCount();
    const bool timeUp = finite && now >= deadline;
    // Returning false from here lets each case finish with one statement and drops the event, so
    // the end is shown once.
    auto end = [&](uint32_t winner) {
        PresentEnd(state, winner, kind, now);
        return false;
    };

    switch (kind) {
    case goal::kRankInHomeTown: {
        // Time is tested before the goal, so a goal first found fulfilled at the deadline has no
        // winner. The same holds for the mayor and alderman goals.
        if (timeUp) return end(nobody);
        for (uint16_t i = growth::kFirstPlayerMerchant; i < world.GetMerchantCount(); ++i) {
            const CMerchant& m = *world.GetMerchant(i);
            // If several merchants qualify at the same check, the lowest index wins.
            if (IsGoalEligible(state, i) && m.homeTown < kMaxTowns && m.townRank[m.homeTown] == 4) return end(i);
        }
        const uint32_t month = std::min<uint32_t>(world.month, 11);
        ev.dueTick = NotAfter(ev.dueTick + kGoalMonthDays[month] * kTicksPerDay, finite, deadline);
        return true;
    }
    case goal::kMayor: {
        if (timeUp) return end(nobody);
        for (uint16_t i = growth::kFirstPlayerMerchant; i < world.GetMerchantCount(); ++i) {
            if (!IsGoalEligible(state, i)) continue;
            for (uint32_t t = 0; t < world.GetTownCount(); ++t)
                if (world.GetTown(t)->mayor == i) return end(i);
        }
        // Checked right after the next election; with none pending, a day on.
        const CEvent* election = NextMayorElection(state.events);
        const uint32_t next = election ? election->dueTick + 1 : ev.dueTick + kTicksPerDay;
        // The next check must lie after this one: an election still pending for this very tick or
        // earlier would otherwise bring the event back without time moving on. The deadline is
        // still ahead here, so capping to it keeps that rule.
        ev.dueTick = NotAfter(std::max(next, now + 1), finite, deadline);
        return true;
    }
    case goal::kAlderman: {
        if (timeUp) return end(nobody);
        // The eligibility test also turns away an index that names no merchant, so an empty office
        // needs no case of its own.
        if (IsGoalEligible(state, world.aldermanMerchant)) return end(world.aldermanMerchant);
        const CEvent* election = state.events.FindAldermanElection();
        const uint32_t next = election ? election->dueTick + 1 : ev.dueTick + kTicksPerDay;
        ev.dueTick = NotAfter(std::max(next, now + 1), finite, deadline);
        return true;
    }
    case goal::kRanking:
    case goal::kCompanyValue: {
        // Without a finite limit there is no deadline to rank at: the goal
        // waits a year at a time.
        if (!finite) {
            ev.dueTick += kTicksPerYear;
            return true;
        }
        if (!timeUp) {
            // Standings before the deadline do not matter, so the event sleeps until then in one
            // step.
            ev.dueTick = deadline;
            return true;
        }
        if (kind == goal::kRanking) return end(RankingWinner(state));
        // The merchant count doubles as "none found yet" and is tested first, so it is never used
        // to look up a merchant. Equal values leave the lower index in front.
        uint32_t best = nobody;
        for (uint16_t i = growth::kFirstPlayerMerchant; i < world.GetMerchantCount(); ++i)
            if (IsGoalEligible(state, i) &&
                (best == nobody || world.GetMerchant(i)->companyValue > world.GetMerchant(best)->companyValue))
                best = i;
        return end(best);
    }
    case goal::kPopulation: {
        int64_t people = 0;
        for (uint32_t t = 0; t < world.GetTownCount(); ++t) people += world.GetTown(t)->population;
        // Here the limit is a number of citizens, such as 70000 at index 16, and the deadline is
        // not used. With no limit the game never ends by this goal.
        if (!finite || people < limit) {
            // Clearing the low eight bits puts the check at a day's start: with 256 ticks to a
            // day, tick 1000 leads to 1256 and then 1024.
            ev.dueTick = (now + kTicksPerDay) & ~0xFFu;
            return true;
        }
        return end(RankingWinner(state));
    }
    default:
        // An unknown goal drops the event without presenting an end.
        return false;
    }
}

void RegisterGameGoalEvents(CEventHandlerTable& table) { table.SetHandler(EREIGNIS_ENDBEDINGUNG, OnEndbedingung); }

} // namespace velmora
