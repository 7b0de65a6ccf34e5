/*
 * Moves one merchant on by a day: loans, fleet, offices and cash are summed into his company
 * value, a standing is built up for the towns, and the career rules then read both. MerchantDaily
 * calls the helpers in a fixed order, since standing is cleared first, filled piece by piece and
 * fit for UpdateCareerRank only once reputation has been added. A birth is split in two:
 * ProposeChild queues a command on the host, and BirthOfChild carries it out. The remaining
 * functions change or read single records of merchants, loans and events.
 */
#include "rules/MerchantDay.h"

#include "common/Saturating.h"

#include <algorithm>
#include <cstdint>

#include "common/FloatToInt.h"
#include "common/Goods.h"
#include "rules/MerchantCommands.h"
#include "rules/Shipyard.h"
#include "ships/Ship.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Business.h"
#include "world/DiscoveryRecord.h"
#include "world/NameLists.h"
#include "sim/GameCommand.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/Merchant.h"
#include "world/Town.h"

namespace velmora {

namespace {

constexpr uint32_t kDaysPerWeek = 7;
// Ships being built and lost ships are his but do not sail for him.
bool IsActiveShip(const CShip& s) { return s.state != kShipBuilding && s.state != kShipLost; }
// The hull sums are scaled down until the condition's x 1000 cannot overflow.
constexpr int64_t kHullSumLimit = 2147483;
// Rent level 0 (cheap) pleases the town most; 4 (dear) not at all.
constexpr float kRentGoodwill[CKontor::kRentLevels] = {1.0f, 0.62f, 0.42f, 0.23f, 0.0f};

// The cap keeps town numbers below kMaxTowns where they index his per-town arrays, such as
// standing, townRank and reputation, even if the world holds more towns.
uint32_t TownsInPlay(const CWorld& world) { return std::min<uint32_t>(world.GetTownCount(), kMaxTowns); }

// Walks a merchant's fleet list, bounded by the pool.
template <class Fn> void ForEachFleetShip(CShipManager& ships, uint16_t first, Fn&& fn) {
    // The next index is read before the callback runs, so the callback may relink the ship it is
    // given. The guard ends the walk even on a chain that loops back on itself.
    uint16_t i = first;
    for (int guard = 0; guard < ships.ShipCount() && i != 0xFFFF; ++guard) {
        CShip* s = ships.GetShip(i);
        if (!s) return;
        const uint16_t next = s->nextOfOwner;
        fn(i, *s);
        i = next;
    }
}

// Letters of the career.
constexpr uint8_t kLetterCareerStep = 6;
constexpr uint8_t kLetterNoPromotionA = 94;
constexpr uint8_t kLetterAldermanCandidate = 109;
constexpr uint8_t kLetterOfficePermit = 130;
constexpr uint8_t kLetterJoinedGuild = 12;
constexpr uint8_t kLetterChildBorn = 122;

// The civic part of his reputation in a town.
constexpr size_t kCivicPart = 1;
// A child may follow another, or a wedding, after this many ticks.
constexpr uint32_t kFamilySpacing = 71424;
// Female first names have bit 7 set.
constexpr uint8_t kFemaleName = 0x80;
// The first becomes the child's kind, the other three its skills.
constexpr int kChildAttributes = 4;

CLetter MakeLetter(uint8_t type, uint8_t key) {
    CLetter l;
    l.type = type;
    l.key = key;
    return l;
}

// Step 2: the week's bills paid from his cash and, for a human, told.
void SettleWeek(CGameState& state, uint16_t index, CMerchant& m) {
    m.weekFlag = 0;
    // Only the high byte is capped, at 200, and the low byte is kept: 0xD280 becomes 0xC880.
    if ((m.socialPoints >> 8) > 200) m.socialPoints = static_cast<uint16_t>((200 << 8) | (m.socialPoints & 0xFF));
    auto& a = m.accounts;
    // The sum runs in 64 bits and is saturated once at the end, so large incomes and costs cancel
    // before the limit applies. kAccTaxesNamed is not subtracted, because it is a share of
    // kAccTaxes, as the tax letter below shows.
    m.cash = Saturate32(int64_t(m.cash) + a[kAccRentsReceived] - a[kAccRunningCosts] - a[kAccWages] - a[kAccTaxes] -
                     a[kAccRentsPaid]);
    // The letters quote the accounts, so they must be posted before these are zeroed at the end.
    if (m.IsHuman()) {
        auto post = [&](uint8_t type, int32_t first, int32_t second) {
            CLetter l = MakeLetter(type, m.homeTown);
            l.SetU32At(8, static_cast<uint32_t>(first));
            l.SetU32At(12, static_cast<uint32_t>(second));
            state.letters.PostLetter(index, l);
        };
        if (a[kAccRunningCosts] >= 1 || a[kAccWages] >= 1) post(BRIEFSINN_MONATSKOSTEN, a[kAccRunningCosts], a[kAccWages]);
        if (a[kAccRentsReceived] >= 1 || a[kAccRentsPaid] >= 1)
            post(BRIEFSINN_MONATSMIETEN, a[kAccRentsReceived], a[kAccRentsPaid]);
        // Taxes of 500 with 120 of them named are told as 380 and 120.
        if (a[kAccTaxes] >= 1) post(BRIEFSINN_MONATSTEUERN, a[kAccTaxes] - a[kAccTaxesNamed], a[kAccTaxesNamed]);
    }
    // Cleared before RecountFleet books today's wages, so those fall into the coming week's bill.
    // kAccWagesStat is left out and runs on.
    for (int acc : {kAccRunningCosts, kAccRentsReceived, kAccWages, kAccTaxes, kAccRentsPaid, kAccTaxesNamed})
        a[static_cast<size_t>(acc)] = 0;
}

// Step 4: fleet totals, the value of his ships and their cargo, their wages.
void RecountFleet(CGameState& state, CMerchant& m, int64_t& value) {
    m.fleetCapacity = m.fleetCrew = 0;
    m.activeShips = 0;
    m.shipCount = 0;
    int64_t hull = 0, maxHull = 0;
    ForEachFleetShip(state.ships, m.firstShip, [&](uint16_t, CShip& s) {
        // Ships being built or lost count here but nowhere below: they add no capacity, value,
        // wages or hull.
        ++m.shipCount;
        if (!IsActiveShip(s)) return;
        ++m.activeShips;
        m.fleetCapacity = Saturate32(int64_t(m.fleetCapacity) + s.capacity);
        m.fleetCrew += s.crew;
        // Cargo is valued at the base price, not at a town's, and the product is truncated for
        // each good on its own.
        for (int g = 0; g < kGoodsCount; ++g) value += TruncSaturated(static_cast<float>(s.cargo[g]) * kGoodBasePrice[g]);
        value += GetShipValue(state, m.homeTown, s);
        const int32_t wage = s.GetWageCost(state.ships);
        // The wage is booked twice, once for the bill that SettleWeek pays and clears, once for
        // the statistics.
        AddSaturated(m.accounts[kAccWages], wage);
        AddSaturated(m.accounts[kAccWagesStat], wage);
        hull += s.hull;
        maxHull += s.maxHull;
    });
    // Without an active ship the fleet counts as sound, which also keeps the division below from
    // meeting a zero.
    if (maxHull <= 0) {
        m.fleetCondition = 1000;
        return;
    }
    // Both sums shrink together, so their ratio holds: 3000000 of 4000000 becomes 300000 of
    // 400000, a condition of 750.
    while (maxHull > kHullSumLimit) {
        hull /= 10;
        maxHull /= 10;
    }
    m.fleetCondition = static_cast<uint16_t>(maxHull > 0 ? std::clamp<int64_t>(hull * 1000 / maxHull, 0, 0xFFFF) : 1000);
}

// Step 6: his offices' worth, and the goodwill of their tenants and workers.
void CountOffices(CWorld& world, CMerchant& m, int64_t& value) {
    world.Kontors().ForEachInChain(m.firstKontor, &CKontor::nextOfOwner, [&](uint16_t, const CKontor& k) {
        // The worth is added before the town is checked, so an office in a town out of range still
        // counts for the company value but earns no standing.
        value += k.GetValue(world, m.homeTown);
        if (k.town >= TownsInPlay(world)) return;
        float& s = m.standing[k.town];
        for (int c = 0; c < 3; ++c) {
            // A level past the end of the table is read as the dearest rent, which earns nothing.
            const uint8_t level = std::min<uint8_t>(k.rentLevel[static_cast<size_t>(c)], CKontor::kRentLevels - 1);
            // At level 1, 100 residents give 0.62 * 100 * 0.003 = 0.186 points.
            s += kRentGoodwill[level] * static_cast<float>(k.residents[static_cast<size_t>(c)]) * 0.003f;
        }
        world.Businesses().ForEachInChain(k.firstBusiness, &CBusiness::next, [&](uint16_t, const CBusiness& b) {
            s += 0.01f * static_cast<float>(b.workers);
        });
    });
}

// The local player's office shows the house of his new standing in the
// town the view shows, with its construction marker while it is built.
void ShowNewHouse(const CGameState& state, const CMerchant& m) {
    constexpr uint8_t kOwnOfficeObject = 44;
    IGameView& view = GameView();
    const uint16_t local = static_cast<uint16_t>(state.seat.localMerchant);
    state.world.Kontors().ForEachInChain(m.firstKontor, &CKontor::nextOfOwner, [&](uint16_t, const CKontor& k) {
        const CTown* town = state.world.GetTown(k.town);
        if (!town || !view.ShowsTown(k.town)) return;
        const GridPoint& at = town->grid.viewPoint;
        view.PlaceTownObject(k.town, at.row, at.col, kOwnOfficeObject, m.GetHouseLevel(), local & 0xFF);
        // buildDays counts down, so the progress shown is the full time less the days left. The
        // min keeps it from going negative.
        if (k.buildDays > 0)
            view.ShowConstruction(k.town, at.row, at.col, CKontor::kBuildDays - std::min(k.buildDays, CKontor::kBuildDays),
                                  CKontor::kBuildDays);
    });
}

// Step 12: the home town's career check on the first of a month, and the
// news of a step up.
void MonthlyCareer(CGameState& state, uint16_t index, CMerchant& m) {
    if (m.homeTown >= TownsInPlay(state.world)) return;
    // The rank is changed in place by UpdateCareerRank, so the old one must be read first to tell
    // whether he rose.
    const uint8_t old = m.townRank[m.homeTown];
    UpdateCareerRank(state, index, m.homeTown);
    const uint8_t now = m.townRank[m.homeTown];
    // A lost or unchanged rank is no news, and the ranks of mayor and alderman follow from an
    // office rather than from a step up.
    if (!m.IsHuman() || now <= old || now >= kRankMayor) return;
    CLetter l = MakeLetter(kLetterCareerStep, m.homeTown);
    l.SetU8At(8, old);
    l.SetU8At(9, now);
    l.SetU8At(10, static_cast<uint8_t>(index));
    l.SetU8At(11, m.GetRankValue());
    state.letters.PostLetter(kToGlobalList, l);
    if (now == 0) return;
    // The picture is this machine's business only; nothing of it reaches the model.
    GameView().InterruptForEvent(index, 0, 0, m.homeTown, 16, 0xFFFF);
    // The pictures count from 0, so rank 1 shows picture 0.
    if (index == state.seat.localMerchant) GameView().ShowEventPicture(now - 1, index, m.homeTown);
    if (index == state.seat.localMerchant) ShowNewHouse(state, m);
}

} // namespace

void MerchantDaily(CGameState& state, uint16_t index) {
    CWorld& world = state.world;
    CMerchant* mp = world.GetMerchant(index);
    if (!mp) return;
    CMerchant& m = *mp;
    const uint32_t towns = TownsInPlay(world);
    const bool weekly = (world.tick / kTicksPerDay) % kDaysPerWeek == 0;

    // Yesterday's values must be saved before the clearing, because standing is rebuilt from
    // nothing by the additions below.
    m.standingYesterday = m.standing;
    m.standing.fill(0.0f);
    if (weekly) SettleWeek(state, index, m);

    const int32_t owed = MoneyOwedBy(state, index);
    // Loans given count as worth and debts against it, so the value may start below zero.
    int64_t value = int64_t(MoneyLentBy(state, index)) - owed;
    m.accounts[kAccLoansOwed] = owed;
    RecountFleet(state, m, value);

    for (uint32_t t = 0; t < towns; ++t) {
        const CShip* hired = state.ships.GetShip(world.GetTown(t)->hiredShip);
        // A ship of his that the town has hired is worth one point there.
        if (hired && hired->IsUsed() && hired->owner == index) m.standing[t] += 1.0f;
    }
    CountOffices(world, m, value);
    // The cash is read after SettleWeek, so bills paid today have already lowered it.
    value += m.cash;
    m.companyValue = Saturate32(value);
    if (weekly && m.penaltyWeeks > 0) --m.penaltyWeeks;

    // Capacity and company value bring at most 5 points each, reached at 500000. A capacity of
    // 200000 and a value of 300000 give 2 + 3 = 5, which repFactor then scales for every town in
    // play.
    const float g = std::min(static_cast<float>(m.fleetCapacity) / 100000.0f, 5.0f) +
                    std::min(static_cast<float>(m.companyValue) * 0.00001f, 5.0f);
    for (uint32_t t = 0; t < towns; ++t) m.standing[t] += g * m.repFactor;
    // The spouse's standing helps in his home town only, and only while spouseTown names a real
    // town.
    if (m.spouseTown < world.GetTownCount() && m.homeTown < towns) m.standing[m.homeTown] += m.spouseStanding;

    // Parts 1 and 2 fade by one percent a day, halving in about 69 days, while part 0 does not
    // fade here. The total is floored at zero, so a bad reputation can cancel the day's points but
    // leaves no negative standing.
    for (uint32_t t = 0; t < towns; ++t) {
        auto& parts = m.reputation[t];
        parts[1] *= 0.99f;
        parts[2] *= 0.99f;
        const float s = parts[0] + parts[1] + parts[2] + m.standing[t];
        m.standing[t] = s < 0.0f ? 0.0f : s;
    }

    // The rank checks must follow the loops above, since they compare the finished standing and
    // companyValue with the thresholds.
    if (world.day == 1) MonthlyCareer(state, index, m);
    if (towns > 0) {
        // The day moves the pair of towns on by one, and the index spreads the merchants over
        // different towns. With 24 towns, merchant 3 on day 30 is checked in town 33 % 24 = 9 and
        // in town 21, half the list away. The home town is left to the monthly check.
        const uint32_t d = (index + world.dayOfYear) % towns;
        if (d != m.homeTown) UpdateCareerRank(state, index, d);
        const uint32_t d2 = (d + towns / 2) % towns;
        if (d2 != m.homeTown) UpdateCareerRank(state, index, d2);
    }

    if (m.sailorRate < 20) ++m.sailorRate;
    // Notoriety drifts towards zero by 11 a day and then swings about it, as in 5, -6, 5. Such
    // small values do not matter below, where only full steps of 256 count.
    m.notoriety = static_cast<int16_t>(std::clamp<int>(m.notoriety > 0 ? m.notoriety - 11 : m.notoriety + 11, -32768, 32767));

    int r = m.homeTown < kMaxTowns ? m.townRank[m.homeTown] : 0;
    // An alderman's 7 counts as 8; lower ranks stand as they are.
    if (r > 6) r = 2 * r - 6;
    const int infamy = m.notoriety >> 8;
    if (infamy > 0) r -= infamy;
    // Rank 3 with a notoriety of 600 loses 600 >> 8 = 2 steps, so the target is 20 * 1 = 20.
    const int target = std::clamp(20 * r, -30000, 30000);
    // Esteem moves one point a day and does not rest: once on the target it steps above it and
    // then back.
    m.esteem = static_cast<int16_t>(m.esteem > target ? m.esteem - 1 : m.esteem + 1);
}

void UpdateCareerRank(CGameState& state, uint16_t index, uint32_t town) {
    CWorld& world = state.world;
    CMerchant* mp = world.GetMerchant(index);
    const CTown* tp = world.GetTown(town);
    if (!mp || !tp || town >= kMaxTowns) return;
    CMerchant& m = *mp;
    // This test comes before the mayor's, so an alderman who is also a mayor holds the higher
    // rank, and in all towns at once.
    if (world.aldermanMerchant == index) {
        m.townRank.fill(kRankAlderman);
        return;
    }
    uint8_t& rank = m.townRank[town];
    if (tp->mayor == index) {
        rank = kRankMayor;
        // The flag lets a mayor come forward once: later calls stop here, so the election request
        // and the letter are not repeated.
        if (m.aldermanCandidate != 0 || m.GetTotalReputation(world) < kAldermanCandidacy) return;
        m.aldermanCandidate = 1;
        // Every machine alike: the election is part of the shared game.
        ScheduleAldermanElection(state);
        if (m.IsHuman()) {
            CLetter l = MakeLetter(kLetterAldermanCandidate, world.aldermanTown);
            l.SetU8At(10, m.GetRankValue());
            l.SetU8At(11, m.firstNameIndex);
            l.SetU8At(12, m.familyNameIndex);
            state.letters.PostLetter(index, l);
        }
        return;
    }
    if (rank < 5) {
        const CareerStep& step = kCareerSteps[rank];
        const bool member = ((m.guildMask >> (town & 31)) & 1) != 0;
        // Missing standing or guild membership ends the check silently. Only a merchant who has
        // both but too small a company goes on to the letter below. From rank 2, for example, he
        // needs a standing of 20, the guild and 300000.
        if (m.standing[town] < step.standing || (step.needsGuild && !member)) return;
        if (m.companyValue < step.companyValue) {
            SendNoPromotionLetters(state, index, town, static_cast<uint16_t>(rank + 1));
            return;
        }
        // One call climbs one rank at most, even when the standing would do for several.
        ++rank;
        // The first step in a town away from home earns a human merchant one more office permit.
        if (rank == 1 && town != m.homeTown && m.IsHuman()) {
            ++m.officePermits;
            CLetter l = MakeLetter(kLetterOfficePermit, static_cast<uint8_t>(town));
            l.SetU8At(8, m.GetRankValue());
            l.SetU8At(9, m.homeTown < kMaxTowns ? m.townRank[m.homeTown] : 0);
            l.SetU8At(10, m.firstNameIndex);
            l.SetU8At(11, m.familyNameIndex);
            state.letters.PostLetter(index, l);
        }
        return;
    }
    // Reached with rank 6 or 7 only when the office is gone. A former mayor falls to 5, a former
    // alderman to 5 with the guild and to 2 without it. Rank 5 itself stays.
    if (rank == kRankMayor) rank = 5;
    else if (rank == kRankAlderman) rank = ((m.guildMask >> (town & 31)) & 1) ? 5 : 2;
}

void SendNoPromotionLetters(CGameState& state, uint16_t index, uint32_t town, uint16_t level) {
    const CMerchant* m = state.world.GetMerchant(index);
    if (!m || !m->IsHuman() || town != m->homeTown) return;
    // Asked once before the loop, so that the two letters go out as a pair.
    if (state.letters.HasNoPromotionLetter(m->letterHead, level)) return;
    for (uint8_t type : {kLetterNoPromotionA, uint8_t{BRIEFSINN_KEINAUFSTIEG_B}}) {
        CLetter l = MakeLetter(type, m->homeTown);
        l.SetU8At(8, m->firstNameIndex);
        l.SetU8At(9, m->familyNameIndex);
        l.SetU16At(10, level);
        state.letters.PostLetter(index, l);
    }
}

void JoinGuild(CGameState& state, uint16_t index, uint32_t town, int32_t fee) {
    CWorld& world = state.world;
    CMerchant* mp = world.GetMerchant(index);
    if (!mp || town >= TownsInPlay(world) || world.setupPhase != 0) return;
    CMerchant& m = *mp;
    // A fee equal to his cash can still be paid, leaving him with nothing.
    if (m.cash < fee || ((m.guildMask >> (town & 31)) & 1)) return;
    m.AddTownBit(static_cast<uint8_t>(town));
    AddSaturated(m.accounts[kAccOtherPayments], fee);
    m.cash -= fee;
    CLetter l = MakeLetter(kLetterJoinedGuild, static_cast<uint8_t>(town));
    l.SetU16At(8, index);
    l.SetU8At(10, m.GetRankValue());
    l.SetU8At(11, m.homeTown < kMaxTowns ? m.townRank[m.homeTown] : 0);
    state.letters.PostLetter(kToGlobalList, l);
    state.world.sharedDiscovery.Merge(m.discovery);
    // This part fades by one percent a day in MerchantDaily, so the favour of joining wears off.
    m.reputation[town][kCivicPart] += m.repFactor;
}

namespace {

// The family may grow: married for 279 days, and no child born within them.
bool FamilyMayGrow(const CGameState& state, const CMerchant& m) {
    const uint32_t now = state.world.tick;
    // The ticks are compared in 64 bits, so the subtraction cannot wrap. A spouse birth tick that
    // is not yet past rules out a child as well.
    if (m.spouseTown >= state.world.GetTownCount() || m.spouseBirthTick >= static_cast<int32_t>(now) ||
        int64_t(now) - m.marriageTick < kFamilySpacing)
        return false;
    uint16_t c = m.firstChild;
    for (int guard = 0; guard < state.ships.PersonCount() && c != 0xFFFF; ++guard) {
        const CCaptain* child = state.ships.GetPerson(c);
        if (!child) break;
        // One recent birth is enough to refuse. BirthOfChild stamps the current tick, so a second
        // birth command arriving soon after the first fails here.
        if (int64_t(now) - child->birthTick < kFamilySpacing) return false;
        c = child->next;
    }
    return true;
}

} // namespace

bool BirthOfChild(CGameState& state, uint16_t index, uint8_t firstName, const uint8_t (&gifts)[4]) {
    CMerchant* mp = state.world.GetMerchant(index);
    // The check runs again because the command is carried out later than the proposal, and the
    // family may have changed in between.
    if (!mp || !FamilyMayGrow(state, *mp)) return false;
    CMerchant& m = *mp;
    const uint16_t p = state.ships.AllocCaptain(state.world, false);
    CCaptain* child = state.ships.GetPerson(p);
    // When no person could be allocated, the merchant is left unchanged and no letter goes out.
    if (!child) return false;
    child->firstName = firstName;
    child->familyName = m.familyNameIndex;
    child->birthTick = state.world.tick;
    child->kind = gifts[0];
    for (int k = 0; k < 3; ++k) child->skills[k] = gifts[k + 1];
    child->reservedFor = 255;
    // Children are chained through the person's link, newest first.
    child->next = m.firstChild;
    m.firstChild = p;
    ++m.childCount;
    if (m.IsHuman()) {
        CLetter l = MakeLetter(kLetterChildBorn, m.homeTown);
        l.SetU16At(8, firstName);
        state.letters.PostLetter(index, l);
    }
    return true;
}

bool ProposeChild(CGameState& state, uint16_t index) {
    const CMerchant* mp = state.world.GetMerchant(index);
    if (!mp || !FamilyMayGrow(state, *mp)) return false;
    const CMerchant& m = *mp;
    const size_t nameLength = state.names.GetFirstName(m.firstNameIndex).size();
    // The limit lies between 2 and 4 children and hangs on the length of his first name: 7 gives 7
    // % 3 + 2 = 3.
    if (m.childCount >= nameLength % 3 + 2) return false;

    const uint16_t males = state.names.MaleCount();
    const uint16_t females = state.names.FemaleCount();
    if (males == 0 || females == 0) return false;
    // The names of his children are taken.
    std::array<bool, 256> taken{};
    uint16_t c = m.firstChild;
    for (int guard = 0; guard < state.ships.PersonCount() && c != 0xFFFF; ++guard) {
        const CCaptain* child = state.ships.GetPerson(c);
        if (!child) break;
        taken[child->firstName] = true;
        c = child->next;
    }
    auto isFree = [&](uint32_t o) {
        // Male names are numbered from 0 and female ones from 128, and each half is checked
        // against its own count.
        if (o >= 256 || taken[o]) return false;
        return o < kFemaleName ? o < males : o - kFemaleName < females;
    };
    // Other machines stop before drawing random numbers. They learn of the child from the host's
    // command.
    if (!state.seat.IsHost()) return false;
    uint32_t o = static_cast<uint32_t>(state.rand.Next()) & 0xFF;
    // A taken name moves the search on to another; with 40 male names, 39 is followed by 0. The
    // guard ends the search when all are taken.
    for (int guard = 0; guard < 512 && !isFree(o); ++guard)
        o = o >= kFemaleName ? kFemaleName + 1 + (o - kFemaleName) % females : (o + 1) % males;
    if (!isFree(o)) return false;
    uint8_t gifts[kChildAttributes];
    for (uint8_t& g : gifts) g = static_cast<uint8_t>(state.rand.Next() % 128);
    // Nothing is changed here yet: the child exists only once the command has run BirthOfChild.
    state.outbox.push_back(ToCommand(cmd::BirthOfChild{static_cast<uint8_t>(index), static_cast<uint8_t>(o),
                                                       {gifts[0], gifts[1], gifts[2], gifts[3]}}));
    return true;
}

int32_t MoneyLentBy(const CGameState& state, uint16_t merchant) {
    int32_t net = 0, debts = 0;
    state.events.SumLoans(merchant, net, debts);
    // The net sum has his debts already taken off, so adding them back leaves what he lent: 3000
    // net and 2000 owed make 5000.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{net} + debts, INT32_MIN, INT32_MAX));
}

int32_t MoneyOwedBy(const CGameState& state, uint16_t merchant) {
    int32_t net = 0, debts = 0;
    state.events.SumLoans(merchant, net, debts);
    return debts;
}

// The league elects its alderman once a year; when no election is pending
// (a game from before the league voted), the first is held at the start of
// a day three months on.
void ScheduleAldermanElection(CGameState& state) {
    constexpr uint32_t kFirstElectionDelay = 90 * kTicksPerDay;
    // Every mayor who comes forward calls this, so a pending election must be left as it is.
    if (state.events.FindAldermanElection()) return;
    // Clearing the low byte rounds down to the start of a day of 256 ticks: 24040 becomes 23808.
    CEvent* ev = state.events.Schedule((state.world.tick + kFirstElectionDelay) & ~0xFFu);
    if (!ev) return;
    ev->type = EREIGNIS_AELDERMANNWAHL;
    ev->params.fill(0);
}

// His ship reached the town: he knows it, and its neighbours, afresh.
void MarkTownVisited(CGameState& state, uint32_t town, uint16_t merchant) {
    state.world.history.MarkTownVisited(state.world, town, merchant);
}

// A ship of the merchant put to sea with this share of its hold filled.
void AddVoyageLoad(CGameState& state, uint16_t merchant, float loadFactor) {
    CMerchant* m = state.world.GetMerchant(merchant);
    if (!m) return;
    // Sum and count are kept apart, so an average can be formed from them; ResetComputerMerchant
    // clears both together.
    m->voyageLoadSum += loadFactor;
    ++m->voyageCount;
}

// Escort credit of a convoy's owner for the foreign ships it took along.
void RecordEscort(CGameState& state, uint16_t merchant, int ships, bool success) {
    if (CMerchant* m = state.world.GetMerchant(merchant)) m->RecordEscort(state.world, ships, success);
}

} // namespace velmora
