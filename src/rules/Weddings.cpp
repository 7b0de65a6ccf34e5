/*
 * Three event handlers carry a merchant's marriage from the matchmaker to the feast, and letters
 * and event records hold the state between runs. OnWerber walks the merchants, writes to suitable
 * unmarried ones and reschedules its own record. OnNeuebraut turns a record of raw seeds into a
 * candidate's letter. OnSpielerheirat fills in the spouse, posts the news, makes the dowry ships
 * and then reuses its record for the festival. The matchmaker's wait depends on the letter types
 * and answer days that these handlers store, so both sides must change together.
 */
#include "rules/Weddings.h"

#include "common/Goods.h"
#include "rules/EventDispatch.h"
#include "rules/ShipLife.h"
#include "rules/TownSeasons.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <array>

namespace velmora {

namespace {

constexpr uint8_t kLetterWedding = 35;
constexpr uint8_t kLetterDowry = 37;
constexpr int kWeddingNews = 23;
constexpr int kWeddingPicture = 14;

// The matchmaker writes to merchants worth at least this much per point of
// suitability, counting at most 30 points of wealth and 30 of reputation.
constexpr int32_t kWorthPerPoint = 10000;
constexpr int32_t kMostPoints = 30;
constexpr int32_t kLeastSuitability = 20;
// His waits: after a first letter still open, after a candidate's letter
// still open, and between rounds.
constexpr uint32_t kWaitOpenFirstLetter = 25600;
constexpr uint32_t kWaitOpenCandidate = 20480;
constexpr uint32_t kWaitRound = 23040;
constexpr uint32_t kFirstLetterOpenDays = 42;
// Added to the answer days stored in byte 15 of the candidate's letter: 14 + 18 keeps it open for
// 32 days.
constexpr uint32_t kCandidateExtraDays = 18;
constexpr uint8_t kLetterCounterWrap = 9;
constexpr uint8_t kDaysToAnswer = 14;

// Days before each month in a year without a leap day.
constexpr std::array<uint16_t, 12> kWeddingMonthFirstDay = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// Both trait tables are three groups of five: OnNeuebraut picks the group by seed % 3 and writes
// that group number into the letter too.
constexpr std::array<uint8_t, 15> kBrideTraits = {5, 11, 13, 8, 9, 6, 7, 14, 0, 4, 10, 12, 1, 2, 3};
constexpr std::array<uint8_t, 15> kGroomTraits = {26, 28, 17, 22, 22, 25, 27, 16, 23, 23, 15, 18, 20, 21, 21};

// Dowry: one ship for each 40,000 of his fleet's capacity, and the crews
// of the classes.
constexpr int32_t kCapacityPerDowryPoint = 40000;
constexpr std::array<uint16_t, 4> kDowryCrew = {5, 8, 10, 12};
constexpr float kDowryGoodsWorth = 170.0f;
constexpr int32_t kLeastDowryGoods = 100;
// Lies outside the classes 0 to 2 that DowryClasses gives, so the dowry letter can tell a missing
// ship from a class 0 ship.
constexpr int kNoDowryShip = 0xFF;

// Unmarried: no spouse's town, and neither the spouse's birth nor the
// wedding has come yet (both -1, far in the future, while unmarried).
bool IsMarriedOrEngaged(const CWorld& world, const CMerchant& m, uint32_t now) {
    // The casts to unsigned turn -1 into the largest tick, which `now` does not reach in play; a
    // signed comparison would count every unmarried merchant as married.
    return m.spouseTown < world.GetTownCount() || now >= static_cast<uint32_t>(m.spouseBirthTick) ||
           now >= static_cast<uint32_t>(m.marriageTick);
}

// The first tick of a letter's date, counted in days of the calendar.
uint32_t LetterDay(const CLetter& l) {
    // The clamp keeps the index inside the twelve entries even if the masked month is larger.
    // Month 2, day 10 of year 0 gives 59 + 10 = 69.
    const uint32_t month = std::min<uint32_t>(l.month & CLetter::kMonthMask, 11);
    return kWeddingMonthFirstDay[month] + uint32_t{l.year} * kDaysPerYear + l.day;
}

// Whether an earlier letter of the matchmaker still waits for an answer: the
// newest of each kind counts. `wait` receives the matchmaker's wait.
bool MatchmakerLetterOpen(const CGameState& state, uint16_t merchant, uint32_t now, uint32_t& wait) {
    bool seenFirst = false, seenCandidate = false;
    // Only the first hit of each type is examined, so this relies on the list running from newest
    // to oldest.
    for (uint16_t i : state.letters.ListOf(merchant)) {
        const CLetter& l = *state.letters.GetLetter(i);
        if (l.type == BRIEFSINN_WERBER_1STBRIEF && !seenFirst) {
            seenFirst = true;
            // The day count is widened before the multiplication, so a late date cannot wrap in 32
            // bits and make an open letter look expired.
            if (uint64_t{now} <= uint64_t{LetterDay(l) + kFirstLetterOpenDays} * kTicksPerDay) {
                wait = kWaitOpenFirstLetter;
                return true;
            }
        } else if (l.type == BRIEFSINN_WERBER_2NDBRIEF && !seenCandidate) {
            seenCandidate = true;
            if (uint64_t{now} <= uint64_t{LetterDay(l) + l.U8At(15) + kCandidateExtraDays} * kTicksPerDay) {
                wait = kWaitOpenCandidate;
                return true;
            }
        }
        if (seenFirst && seenCandidate) break;
    }
    return false;
}

// Whether the merchant is of the standing the matchmaker looks for today.
bool IsSuitable(const CWorld& world, const CMerchant& m, int32_t noise) {
    const int32_t worth = m.companyValue / kWorthPerPoint;
    if (worth < 1) return false;
    const int32_t reputation = std::min<int32_t>(m.GetTotalReputation(world), kMostPoints);
    // A company value of 250,000 and a reputation of 12 give 25 + 12 = 37. Reputation has no lower
    // bound here, so a negative one eats into the points for wealth.
    int16_t d = static_cast<int16_t>(std::min(worth, kMostPoints) + reputation);
    if (d < kLeastSuitability) return false;
    // Only the high byte counts, read as signed, so a negative notoriety falls into the favourable
    // branch below.
    const int8_t notoriety = static_cast<int8_t>(static_cast<uint16_t>(m.notoriety) >> 8);
    if (notoriety >= 20) return false;
    // The minimum of 20 was tested before this step. With 37 points, a notoriety byte of 4 gives
    // 47 and one of 12 gives 25; that result must reach the day's noise.
    d = static_cast<int16_t>(notoriety >= 10 ? d - notoriety : d + 10);
    return !m.IsComputer() && d >= noise;
}

void WriteFirstLetter(CGameState& state, CEvent& ev, uint16_t merchant, uint32_t now) {
    const CWorld& world = state.world;
    uint8_t counter = static_cast<uint8_t>(ev.U8At(matchmaker::kCounter) + 1);
    // The counter runs from 1 to 8 and starts over. It must not be 0, since it multiplies the
    // seeds and would make every choice 0.
    if (counter >= kLetterCounterWrap || counter == 0) counter = 1;
    // Stored before the check for towns, so the counter moves on even when no letter is written.
    // Several letters in one round thus get different counters.
    ev.SetU8At(matchmaker::kCounter, counter);
    const uint32_t towns = world.GetTownCount();
    if (towns == 0) return;
    const uint32_t h = counter;
    const uint32_t seedA = ev.U16At(matchmaker::kSeedA);
    const uint32_t males = state.names.MaleCount(), families = state.names.FamilyCount();
    CLetter l;
    l.type = BRIEFSINN_WERBER_1STBRIEF;
    // With counter 3, seed 1001 and 24 towns, 3003 % 24 picks town 3.
    l.key = static_cast<uint8_t>(h * seedA % towns);
    l.SetU16At(8, static_cast<uint16_t>(males ? h * ev.U16At(matchmaker::kSeedB) % males : 0));
    l.SetU16At(10, static_cast<uint16_t>(families ? h * ev.U16At(matchmaker::kSeedC) % families : 0));
    // The remainder 0 to 5 plus 3 gives 3000 to 8000 in steps of 1000. With now & 7 = 5 and seed
    // 1001, 5005 % 6 = 1 gives 4000.
    l.SetU16At(12, static_cast<uint16_t>(((now & 7) * seedA % 6 + 3) * 1000));
    l.SetU16At(14, static_cast<uint16_t>(world.dayOfYear + kDaysToAnswer));
    state.letters.PostLetter(merchant, l);
}

// The classes of the dowry ships for t points of the fleet's capacity.
std::array<int, 2> DowryClasses(int32_t t) {
    // A class of -1 means no ship. Even 0 points earn one ship of class 0, and from 11 points on
    // the dowry stays at classes 2 and 1.
    if (t <= 5) return {0, -1};
    switch (t) {
    case 6: return {1, -1};
    case 7: return {2, -1};
    case 8: return {1, 0};
    case 9: return {2, -1};
    case 10: return {2, 0};
    default: return {2, 1};
    }
}

// Goods of the dowry worth `worth` at base prices, within `most` units and
// the hold's free room, in whole units.
int32_t DowryAmount(int good, int32_t worth, int32_t most, int32_t room) {
    const float base = GoodBasePrice(good);
    if (base <= 0.0f) return 0;
    int32_t amount = static_cast<int32_t>(static_cast<float>(worth) * kDowryGoodsWorth / base);
    // The minimum applies to what the worth would buy, before the limits below, so a cramped hold
    // can still receive fewer than 100. A worth of 20 at base price 10 buys 20 * 170 / 10 = 340.
    if (amount < kLeastDowryGoods) return 0;
    amount = std::min({amount, most, std::max(room, 0)});
    return amount - amount % CargoUnit(good);
}

// One dowry ship in the spouse's town with its goods; the ship's index and
// the goods it carries in pieces of 200 units (0xFFFF: no ship was made).
struct DowryShip {
    uint16_t index = 0xFFFF;
    int shipClass = kNoDowryShip;
    uint16_t pieces = 0;
};

DowryShip MakeDowryShip(CGameState& state, const CEvent& ev, int shipClass, uint16_t merchant, uint32_t now) {
    DowryShip d;
    const uint16_t index = CreateShipInTown(state, shipClass, 0, ev.U8At(wedding::kTown), merchant);
    CShip* s = state.ships.GetShip(index);
    if (!s) return d;
    d.index = index;
    d.shipClass = shipClass;
    // A higher standing improves the hull and a higher trait B worsens it: standing 5 and trait 3
    // give 2 * 3 + 23 = 29.
    const int32_t condition = (int32_t{ev.U8At(wedding::kStanding)} - ev.U8At(wedding::kTraitB)) * 3 + 23;
    // The division comes first: a maximum of 320 at condition 29 gives 10 * 29 = 290. The lower
    // bound is itself capped at maxHull, because std::clamp needs its bounds in order.
    s->hull = std::clamp(s->maxHull / 32 * condition, std::min(1, s->maxHull), s->maxHull);
    s->crew = kDowryCrew[static_cast<size_t>(shipClass & 3)];

    const uint8_t goods = ev.U8At(wedding::kDowryGoods);
    const int first = goods & 0xF;
    int second = goods >> 4;
    // The two goods must differ, or the piece count at the end would add the same cargo twice.
    // 0x44 becomes goods 4 and 12, and 0xCC becomes 12 and 3.
    if (second == first) second = first == 12 ? 3 : 12;
    int32_t room = s->RecountCargo();
    if (room > 0) {
        const int32_t a = DowryAmount(first, int32_t(index & 15) + 15, s->capacity / 2, room);
        // The price of 0 books the goods as a gift that cost the owner nothing.
        s->AddCargoAtPrice(state.ships, first, a, 0.0f);
        // Counted again so that the second good is limited to the room the first one left.
        room = s->RecountCargo();
    }
    if (room > 0) {
        const int32_t b = DowryAmount(second, int32_t(now & 15) + 15, s->capacity / 4, room);
        s->AddCargoAtPrice(state.ships, second, b, 0.0f);
    }
    s->RecountCargo();
    // Summed before dividing, so remainders combine: 300 and 100 units make 2 pieces, where
    // dividing each alone would give 1.
    d.pieces = static_cast<uint16_t>((int64_t{s->cargo[first]} + s->cargo[second]) / kBarrelUnits);
    return d;
}

} // namespace

int32_t MatchmakerNoise(const CWorld& world) {
    int32_t noise = 0;
    // The mask keeps the remainder by 16, so a stock of 1003 adds 11 and small market changes move
    // the figure a lot.
    if (const CTown* t = world.GetTown(0)) noise += t->stock[4] & 15;
    if (const CTown* t = world.GetTown(3)) noise += t->citizens[2] & 15;
    if (const CTown* t = world.GetTown(7)) noise += t->demandToday[3] & 15;
    if (const CTown* t = world.GetTown(9)) noise += t->satisfaction[2] & 15;
    return noise;
}

bool OnWerber(CGameState& state, uint16_t /*index*/, CEvent& ev) {
    const CWorld& world = state.world;
    // Time is taken from the record's due tick, so open letters are judged by the schedule and not
    // by the world's current tick.
    const uint32_t now = ev.dueTick;
    const int32_t noise = MatchmakerNoise(world);
    for (uint16_t i = 0; i < world.GetMerchantCount(); ++i) {
        const CMerchant& m = *world.GetMerchant(i);
        if (IsMarriedOrEngaged(world, m, now) || !IsSuitable(world, m, noise)) continue;
        uint32_t wait = 0;
        if (MatchmakerLetterOpen(state, i, now, wait)) {
            // One open letter ends the whole round: merchants further down the list are not looked
            // at until the matchmaker comes again.
            ev.dueTick += wait;
            return true;
        }
        WriteFirstLetter(state, ev, i, now);
    }
    const uint32_t yearStart = uint32_t{world.year} * kTicksPerYear;
    // A record due before the current year began jumps to the year's start instead of stepping
    // through the missed rounds.
    if (yearStart > ev.dueTick) ev.dueTick = yearStart;
    else ev.dueTick += kWaitRound;
    return true;
}

bool OnNeuebraut(CGameState& state, uint16_t /*index*/, CEvent& ev) {
    const CWorld& world = state.world;
    const uint8_t merchant = ev.U8At(candidate::kMerchant);
    const CMerchant* m = world.GetMerchant(merchant);
    if (!m) return false;
    const uint32_t c = ev.U16At(candidate::kSeed);
    const uint32_t nameSeed = ev.U16At(candidate::kFirstNameSeed);
    const uint32_t towns = world.GetTownCount(), families = state.names.FamilyCount();
    const uint32_t brides = state.names.FemaleCount(), grooms = state.names.MaleCount();
    // Bit 7 marks a female name, given to a male merchant's candidate. It shares the byte with the
    // index, so only indices up to 127 stay distinct.
    const uint8_t firstName = m->isMale ? static_cast<uint8_t>((brides ? nameSeed % brides : 0) | 0x80)
                                        : static_cast<uint8_t>(grooms ? nameSeed % grooms : 0);
    // The index stays within 0 to 14. Seed 10 gives group 1, entry 3, so index 8: bride trait 0 or
    // groom trait 23.
    const size_t trait = (c % 3) * 5 + (c / 3) % 5;
    CLetter l;
    l.type = BRIEFSINN_WERBER_2NDBRIEF;
    l.key = ev.U8At(candidate::kKey);
    l.SetU8At(8, ev.U8At(candidate::kPassedA));
    l.SetU8At(9, ev.U8At(candidate::kPassedB));
    l.SetU8At(10, static_cast<uint8_t>(c % 3));
    l.SetU8At(11, static_cast<uint8_t>(towns ? ev.U8At(candidate::kTownSeed) % towns : 0));
    l.SetU8At(12, firstName);
    l.SetU8At(13, static_cast<uint8_t>(families ? ev.U16At(candidate::kFamilySeed) % families : 0));
    l.SetU8At(14, m->isMale ? kBrideTraits[trait] : kGroomTraits[trait]);
    // MatchmakerLetterOpen reads this byte back to work out how long the letter counts as open.
    l.SetU8At(15, kDaysToAnswer);
    state.letters.PostLetter(merchant, l);
    return false;
}

bool OnSpielerheirat(CGameState& state, uint16_t index, CEvent& ev) {
    CWorld& world = state.world;
    const uint8_t merchant = ev.U8At(wedding::kMerchant);
    CMerchant* m = world.GetMerchant(merchant);
    const uint32_t now = world.tick;
    // An unmarried merchant's -1 reads as a far future tick and passes. A second wedding event for
    // a married one ends here, before it can replace the spouse or bring another dowry.
    if (!m || static_cast<uint32_t>(m->spouseBirthTick) <= now) return false;

    const uint32_t ageDays = ev.U16At(wedding::kAgeDays);
    const uint8_t firstName = ev.U8At(wedding::kFirstName);
    const uint16_t names = static_cast<uint16_t>(firstName * 256 + ev.U8At(wedding::kFamilyName));
    // Computed in 64 bits and held at 0, because a negative birth tick would read as far in the
    // future and make the spouse look unborn.
    m->spouseBirthTick = static_cast<int32_t>(std::max<int64_t>(int64_t{now} - int64_t{ageDays} * kTicksPerDay, 0));
    m->marriageTick = static_cast<int32_t>(now);
    m->spouseTraitA = ev.U8At(wedding::kTraitA);
    m->spouseFirstName = firstName;
    m->spouseTown = ev.U8At(wedding::kTown);
    m->spouseStanding = ev.U8At(wedding::kStanding);
    m->spouseTraitB = ev.U8At(wedding::kTraitB);

    // This is the bride's age in both cases: the spouse's for a male merchant, the merchant's own
    // for a female one.
    const int64_t years = m->isMale ? ageDays / kDaysPerYear
                                    : std::max<int64_t>(int64_t{now} - m->birthTick, 0) / kTicksPerYear;
    CLetter news;
    news.type = kLetterWedding;
    news.key = m->homeTown;
    news.SetU16At(8, merchant);
    news.SetU16At(10, names);
    news.SetU16At(12, ev.U8At(wedding::kTown));
    news.SetU16At(14, static_cast<uint16_t>(years & 0xFF));
    state.letters.PostLetter(kToGlobalList, news);

    int64_t points = 0;
    state.ships.Ships().ForEachInChain(m->firstShip, &CShip::nextOfOwner, [&](uint16_t, const CShip& s) {
        // Each ship is rounded down by itself: capacities of 100,000 and 70,000 give 2 + 1 = 3
        // points, not 4. The sum is taken before the dowry ships exist, so they cannot raise it.
        points += std::max(s.capacity, 0) / kCapacityPerDowryPoint;
    });
    points -= ev.U8At(wedding::kStanding);
    // A spouse of high standing can push the points below 0, which the clamp turns into the
    // smallest dowry.
    const std::array<int, 2> classes = DowryClasses(static_cast<int32_t>(std::clamp<int64_t>(points, 0, 1000)));
    std::array<DowryShip, 2> ships{};
    for (size_t k = 0; k < classes.size(); ++k)
        if (classes[k] >= 0) ships[k] = MakeDowryShip(state, ev, classes[k], merchant, now);
    CLetter dowry;
    dowry.type = kLetterDowry;
    dowry.key = ev.U8At(wedding::kTown);
    // A ship that was not wanted or could not be made keeps its defaults and appears here as class
    // 0xFF with 0 pieces.
    dowry.SetU16At(8, static_cast<uint16_t>(ships[0].shipClass));
    dowry.SetU16At(10, static_cast<uint16_t>(ships[1].shipClass));
    dowry.SetU16At(12, ships[0].pieces);
    dowry.SetU16At(14, ships[1].pieces);
    state.letters.PostLetter(merchant, dowry);

    IGameView& view = GameView();
    view.InterruptForEvent(merchant, 0, 0, m->homeTown, kWeddingNews, names);
    const uint32_t local = state.seat.localMerchant;
    // The picture also goes to a local player who has a kontor in the home town. The range check
    // must come before the cast, or a larger value would be cut down to some merchant's index.
    if (merchant == local || (local <= 0xFFFF && world.FindKontor(static_cast<uint16_t>(local), m->homeTown)))
        view.ShowEventPicture(kWeddingPicture, merchant, names);

    // The wedding feast follows in the same run, as a festival of the
    // merchant in his home town; the record is freed after it.
    ev.type = EREIGNIS_STADTFEST;
    // These writes cover bytes 8 to 19 and so overwrite most wedding fields, the town and standing
    // among them; everything needed from the record must be read before this point.
    ev.SetU32At(8, merchant);
    ev.SetU32At(12, m->homeTown);
    ev.SetU32At(16, CEventQueue::kFestivalWedding);
    OnStadtfest(state, index, ev);
    return false;
}

void RegisterWeddingEvents(CEventHandlerTable& table) {
    // The festival type is not bound here, since the wedding calls its handler directly.
    table.SetHandler(EREIGNIS_WERBER, OnWerber);
    table.SetHandler(EREIGNIS_NEUEBRAUT, OnNeuebraut);
    table.SetHandler(EREIGNIS_SPIELERHEIRAT, OnSpielerheirat);
}

} // namespace velmora
