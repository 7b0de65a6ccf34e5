/*
 * Handles four kinds of queued town event, each in a handler that returns true to keep its record
 * for another run and false to end it. Harvests and ship orders store their progress in the record
 * and move `dueTick` themselves, while a festival runs once. The handlers also meet in the town's
 * state: a harvest sets bits in `situation`, and the shipyard's letter goes out only while
 * `situation` is zero.
 */
#include "rules/TownSeasons.h"

#include "rules/EventDispatch.h"
#include "rules/Shipyard.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr uint8_t kLetterHarvestToOffices = 8;
constexpr uint8_t kLetterHarvestChronicle = 9;
constexpr uint8_t kLetterFestival = 36;
constexpr uint8_t kLetterLargeClassBuildable = 129;

// The yard's smoothing keeps 25/26 of last week's rate, in single precision.
constexpr float kYardRateKeep = 0.96153843f;
constexpr uint32_t kYardWorkPerRatePoint = 19600;
constexpr int64_t kYardCapacityPerRatePoint = 2000;
constexpr int kYardClasses = 4;
constexpr int kYardLargeClass = 3;

constexpr int kFestivalNewsType = 26;
constexpr int kFestivalPicture = 9;

constexpr uint32_t kHarvestStageDelay = 1792;
// A harvest due between day 142 and day 264 would fall in the growing
// season; it is moved to a day between 265 and 325.
constexpr int64_t kHarvestSummerFrom = 36352;
constexpr int64_t kHarvestSummerTo = 67840;
constexpr int64_t kHarvestAutumnBase = 83322;
constexpr int64_t kHarvestAutumnSpan = 15483;
// Day 136 of the next year, counted from a day of this one.
constexpr int64_t kHarvestNextYearDay = 501;
constexpr uint32_t kHarvestBits = TownSituation::kBadHarvest | TownSituation::kGoodHarvest;
// Grain, honey, wine and hemp: the goods whose makers hear of a harvest.
constexpr std::array<int, 4> kHarvestGoods = {0, 5, 7, 17};

constexpr int32_t kShipOrderMinCash = 33000;

void PostTownLetter(CGameState& state, int target, uint8_t type, uint8_t town, uint16_t a, uint16_t b,
                    uint16_t c = 0) {
    state.letters.PostLetter(target, CLetter::OfWords(type, town, a, b, c));
}

// An office counts as a maker only if it produced one of these goods today; one idle on this day
// gets no letter.
void TellHarvestMakers(CGameState& state, const CTown& town, uint8_t kind, uint16_t starts) {
    state.world.Kontors().ForEachInChain(town.firstKontor, &CKontor::nextInTown, [&](uint16_t, const CKontor& o) {
        const bool makes = std::any_of(kHarvestGoods.begin(), kHarvestGoods.end(),
                                       [&](int g) { return o.producedToday[g] > 0; });
        if (makes) PostTownLetter(state, o.owner, kLetterHarvestToOffices, town.index, kind, starts);
    });
}

} // namespace

void RunShipyardWeek(CGameState& state) {
    CWorld& world = state.world;
    for (uint32_t t = 0; t < world.GetTownCount(); ++t) {
        CTown& town = *world.GetTown(t);
        const uint32_t work = town.shipyardQualityTarget;
        town.shipyardQualityTarget = 0;
        town.shipyardQuality += work;

        int64_t orderedCapacity = 0;
        state.ships.Ships().ForEachInChain(town.shipyardOrderHead, &CShip::next,
                                           [&](uint16_t, const CShip& s) { orderedCapacity += s.capacity; });
        // Both divisions drop the remainder: work of 39200 and 5000 of ordered capacity give 2 + 2
        // = 4, which takes a rate of 1.0 to about 1.115.
        const int64_t d = work / kYardWorkPerRatePoint + orderedCapacity / kYardCapacityPerRatePoint;
        town.shipyardRate = town.shipyardRate * kYardRateKeep + static_cast<float>(d) / 26.0f;

        for (int c = 0; c < kYardClasses; ++c) {
            // Signed, so that 255 reads as -1, the level before 0.
            const int level = static_cast<int8_t>(town.shipyardBytes[c]);
            const int reach = level + 1;
            // A byte with bit 7 set other than 255 has no threshold: it stays.
            if (reach < 0 || reach >= 4) continue;
            // The experience must exceed the threshold: the fourth class leaves 255 only above 300
            // * 2800 = 840000. A class rises by at most one level a run, however much experience
            // there is.
            if (town.shipyardQuality <= uint64_t{kYardLevelThresholds[c][reach]} * kYardExperienceUnit) continue;
            town.shipyardBytes[c] = static_cast<uint8_t>(reach);
            // The level has already risen, so a letter held back now by the town's situation or an
            // empty slipway is not made up for next week.
            if (c == kYardLargeClass && level < 0 && town.situation == 0 &&
                (town.buildingFlags & TownBuildings::kShipOnSlipway))
                PostTownLetter(state, kToEveryMerchant, kLetterLargeClassBuildable, town.index, 0, 0);
        }
    }
}

bool OnWerftqualitaet(CGameState& state, uint16_t /*index*/, CEvent& /*ev*/) {
    RunShipyardWeek(state);
    return true;
}

bool OnStadtfest(CGameState& state, uint16_t /*index*/, CEvent& ev) {
    CWorld& world = state.world;
    const uint32_t merchantIndex = ev.U32At(8);
    const uint32_t townIndex = ev.U32At(12);
    const uint32_t kind = ev.U32At(16);
    CTown* town = world.GetTown(townIndex);
    CMerchant* m = merchantIndex < world.GetMerchantCount() ? world.GetMerchant(uint16_t(merchantIndex)) : nullptr;
    if (!town || !m) return false;
    CKontor* office = world.FindKontor(uint16_t(merchantIndex), uint16_t(townIndex), false);
    if (!office) return false;
    const uint32_t now = world.tick;
    // Another merchant's festival only marks the date: no goods are taken from the office and no
    // letter is sent.
    if (!m->IsHuman()) {
        town->lastFestivalTick = now;
        return false;
    }

    const int64_t standing = std::clamp<int64_t>(int64_t{m->GetTownReputation(int(townIndex))} + 39, 0, 99);
    const int64_t people = std::max<int64_t>(town->population, 0);
    // With a reputation of 21 and 5000 people, standing is 60 and the unit 3000; a good is served
    // when the stock covers its factor times that unit.
    const int64_t unit = people * standing / 100;
    int64_t served = 0;
    for (size_t g = 0; g < kFestivalGoodFactors.size(); ++g)
        if (kFestivalGoodFactors[g] > 0 && office->stock[g] >= kFestivalGoodFactors[g] * unit) ++served;
    // Four goods served at standing 60 give a share of 40 and so 2000 guests. With none served the
    // share is still 2, and guests never fall below 5.
    const int64_t share = std::clamp<int64_t>(standing * served / 6, 2, 99);
    const int32_t guests = static_cast<int32_t>(std::clamp<int64_t>(people * share / 100, 5, INT32_MAX));
    // Must follow the count above, which needs the stock as it was before the festival.
    office->TakeFestivalGoods(guests, *town, state.prices);
    if (served >= 2) town->lastFestivalTick = now;
    m->CreditFestival(townIndex, int(served / 2));
    PostTownLetter(state, int(merchantIndex), kLetterFestival, uint8_t(townIndex), uint16_t(kind), uint16_t(guests),
                   uint16_t(served / 2));
    if (served >= 2 && kind != CEventQueue::kFestivalWedding) {
        GameView().InterruptForEvent(uint16_t(merchantIndex), 0, 0, int(townIndex), kFestivalNewsType, 0);
        if (merchantIndex == state.seat.localMerchant) GameView().ShowEventPicture(kFestivalPicture, int(townIndex), int(merchantIndex));
    }
    return false;
}

// Stages 0 to 2 open a harvest (mark the town, tell the makers, write the chronicle) and 3 to 5
// close it in the same order. Each run does one stage and queues the next.
bool OnMissernte(CGameState& state, uint16_t /*index*/, CEvent& ev) {
    CTown* town = state.world.GetTown(ev.U16At(harvest::kTown));
    if (!town) return false;
    const uint32_t stage = ev.U32At(harvest::kStage);
    const uint8_t kind = ev.U8At(harvest::kKind) == harvest::kGood ? harvest::kGood : harvest::kBad;
    const int64_t dayStart = int64_t{state.world.dayOfYear} * kTicksPerDay;
    uint32_t nextStage = stage + 1;
    int64_t delay = kHarvestStageDelay;
    switch (stage) {
    case 0:
        town->situation &= ~kHarvestBits;
        town->situation |= kind == harvest::kGood ? TownSituation::kGoodHarvest : TownSituation::kBadHarvest;
        break;
    case 1:
        TellHarvestMakers(state, *town, kind, 1);
        break;
    case 2: {
        PostTownLetter(state, kToGlobalList, kLetterHarvestChronicle, town->index, kind, 1);
        // The stored wait is tested as a tick of the year. A sum of 50000 lies in summer and
        // becomes 83322 - 17839 % 15483 = 80966; taking off the day's start turns it back into a
        // wait.
        int64_t x = int64_t{ev.U32At(harvest::kDelay)} + dayStart;
        if (x > kHarvestSummerFrom && x < kHarvestSummerTo)
            x = kHarvestAutumnBase - ((kHarvestSummerTo - 1 - x) % kHarvestAutumnSpan);
        delay = x - dayStart;
        break;
    }
    case 3:
        town->situation &= ~kHarvestBits;
        break;
    case 4:
        TellHarvestMakers(state, *town, kind, 0);
        break;
    case 5: {
        town->situation &= ~kHarvestBits;
        PostTownLetter(state, kToGlobalList, kLetterHarvestChronicle, town->index, kind, 0);
        // Zero ends the harvest here, a positive value repeats the same kind next year and a
        // negative one brings the opposite kind. Clearing the field below limits this to one
        // repeat.
        const int16_t repeat = static_cast<int16_t>(ev.U16At(harvest::kRepeat));
        if (repeat == 0) return false;
        if (repeat < 0) ev.SetU8At(harvest::kKind, kind == harvest::kGood ? harvest::kBad : harvest::kGood);
        ev.SetU16At(harvest::kRepeat, 0);
        nextStage = 0;
        delay = (kHarvestNextYearDay - state.world.dayOfYear) * int64_t{kTicksPerDay};
        break;
    }
    default:
        town->situation &= ~kHarvestBits;
        return false;
    }
    ev.SetU32At(harvest::kStage, nextStage);
    ev.dueTick = static_cast<uint32_t>(int64_t{ev.dueTick} + delay);
    return true;
}

bool OnSchiffneubau(CGameState& state, uint16_t /*index*/, CEvent& ev) {
    CWorld& world = state.world;
    const uint16_t merchant = ev.U16At(8);
    const CMerchant* m = world.GetMerchant(merchant);
    // Tested on each try: being short of cash once ends the order, even with tries left.
    if (!m || m->cash < kShipOrderMinCash) return false;
    ev.dueTick += uint32_t{ev.U16At(18)} + 1;
    const uint32_t towns = world.GetTownCount();
    const uint32_t mask = ev.U32At(12);
    const uint32_t start = m->homeTown < towns ? m->homeTown : 0;
    for (uint32_t k = 0; k < towns; ++k) {
        const uint32_t t = (start + k) % towns;
        // The mask has one bit for each of the first 32 towns; the test on `t` also keeps the
        // shift within its width.
        if (t >= 32 || !(mask & (1u << t))) continue;
        if (OrderShip(state, *world.GetTown(t), merchant, ev.U8At(10), false)) return false;
    }
    // The old value decides, so a count of 2 gives three tries: at 2, 1 and 0.
    const int16_t tries = static_cast<int16_t>(ev.U16At(16));
    ev.SetU16At(16, static_cast<uint16_t>(tries - 1));
    return tries > 0;
}

void RegisterTownSeasonEvents(CEventHandlerTable& table) {
    table.SetHandler(EREIGNIS_WERFTQUALITAET, OnWerftqualitaet);
    table.SetHandler(EREIGNIS_STADTFEST, OnStadtfest);
    table.SetHandler(EREIGNIS_MISSERNTE, OnMissernte);
    table.SetHandler(EREIGNIS_SCHIFFNEUBAU, OnSchiffneubau);
}

} // namespace velmora
