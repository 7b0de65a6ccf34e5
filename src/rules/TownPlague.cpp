/*
 * Drives an epidemic by an event that moves its own due tick on, and announces a town's
 * catastrophe. Each step takes part of the day's death limit, workers first and beggars for the
 * rest, then sums the population again from its classes. The day's deaths and limit are kept in
 * the event between steps, while the town's epidemic flag tells whether the outbreak was
 * announced. Victims are picked from ticks, link indices and the event's delay bytes, with no
 * random draw.
 */
#include "rules/TownCatastrophes.h"

#include "rules/EventDispatch.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Business.h"
#include "world/Event.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr int kPlaguePoorClass = 2;
constexpr int kPlagueBeggarClass = 3;
// Workers die only while the town keeps more poor citizens than this, and
// the beggars are topped up while they are fewer than a household.
constexpr int32_t kPlagueMinPoor = 4;
// An office's administrator dies when the tick and the next office's index
// agree in their low seven bits.
constexpr uint32_t kAdministratorDeathMask = 127;
// Cleared when an office loses its administrator; its other flags stay.
constexpr uint16_t kAdministratorTradeBits = CKontor::kTradeByLimits | CKontor::kBuyRawMaterials;

// Fits a count into the event's 16-bit fields: -5 is kept as 0 and 70000 as 65535.
uint16_t PlagueFigure(int64_t v) { return static_cast<uint16_t>(std::clamp<int64_t>(v, 0, 0xFFFF)); }

} // namespace

// The letter is posted whichever town is struck; the interruptions and the picture need a local
// merchant who lives there.
void AnnounceTownCatastrophe(CGameState& state, uint8_t town, uint8_t letterType, int newsKind, int picture) {
    CLetter letter;
    letter.type = letterType;
    letter.key = town;
    letter.SetU16At(8, town);
    state.letters.PostLetter(kToGlobalList, letter);

    CWorld& world = state.world;
    const uint32_t local = state.seat.localMerchant;
    const CMerchant* player =
        local < world.GetMerchantCount() ? world.GetMerchant(static_cast<uint16_t>(local)) : nullptr;
    if (!player || player->homeTown != town) return;
    for (uint16_t i = 0; i < world.GetMerchantCount(); ++i)
        if (world.GetMerchant(i)->IsHuman()) GameView().InterruptForEvent(i, 1, 0, town, newsKind, town);
    GameView().ShowEventPicture(picture, town, 0);
}

bool OnSeucheinderstadt(CGameState& state, uint16_t /*index*/, CEvent& ev) {
    CWorld& world = state.world;
    const uint8_t townIndex = ev.U8At(plague::kTown);
    CTown* town = world.GetTown(townIndex);
    if (!town) return false;
    const uint32_t now = world.tick;
    const uint32_t r = now & 3;

    // The next step, 50 to 81 ticks on; a step into a new day starts the
    // day's count afresh.
    const uint32_t delay = ev.U8At(plague::kDelays + (ev.dueTick & 3));
    ev.dueTick += delay + 1;
    int64_t deaths = ev.U16At(plague::kDeathsToday);
    int64_t limit = ev.U16At(plague::kLimitToday);
    // With a delay of 60, a low byte of 230 becomes 35 after 61 ticks; being under the delay, it
    // shows that the day has turned.
    if ((ev.dueTick & 0xFF) < delay) {
        deaths = 0;
        limit = PlagueFigure(town->population / plague::kPeoplePerDeath);
    }

    // A quarter of the limit goes up to the next multiple of four: 30 gives 7, then 11, then 8.
    // The cap below can bring it to nothing or less, and then the worker searches stop at once.
    int64_t n = (limit / 4 + 4) & 0xFFFC;
    if (deaths + n >= limit) n = limit - deaths;
    int32_t& poor = town->citizens[kPlaguePoorClass];
    int32_t& beggars = town->citizens[kPlagueBeggarClass];
    if (beggars < plague::kHousehold) {
        beggars += plague::kHousehold;
        n += plague::kHousehold;
        // The new household also adds to this step's deaths, so the day's count or limit shifts by
        // as much and the newcomers use up none of the day's allowance.
        if (deaths >= plague::kHousehold)
            deaths -= plague::kHousehold;
        else
            limit += plague::kHousehold;
    }

    // A worker dies with his household, taken from the poor.
    auto workerDies = [&](uint16_t& workers) {
        --workers;
        n -= plague::kHousehold;
        deaths += plague::kHousehold;
        poor -= plague::kHousehold;
    };
    world.Kontors().ForEachInChain(town->firstKontor, &CKontor::nextInTown, [&](uint16_t, CKontor& office) {
        if (n <= 3) return Walk::Stop;
        world.Businesses().ForEachInChain(office.firstBusiness, &CBusiness::next, [&](uint16_t, CBusiness& b) {
            if (n <= 3) return Walk::Stop;
            // Matching the link index with the tick spreads the deaths over different businesses
            // from step to step; a last worker is spared.
            if ((b.next & 3u) == r && b.workers > 1 && poor > kPlagueMinPoor) workerDies(b.workers);
            return Walk::Next;
        });
        if (((now ^ office.nextInTown) & kAdministratorDeathMask) == 0 && office.HasAdministrator(state.ships)) {
            state.ships.ReleaseCaptain(office.administrator);
            office.flags &= static_cast<uint16_t>(~kAdministratorTradeBits);
        }
        return Walk::Next;
    });
    // Starting at r + 1 passes over unit 0, and an odd delay byte skips every second unit: r = 2
    // then gives 3, 5, 7.
    const uint32_t unitStep = 1 + (ev.U8At(plague::kDelays + r) & 1u);
    for (uint32_t k = r + 1; k < kTownUnitCount && n > 3; k += unitStep) {
        if (poor <= kPlagueMinPoor) break;
        CTownUnit& unit = town->production[k];
        if (unit.workers > 1) workerDies(unit.workers);
    }
    if (n > 0) {
        if (n < beggars) {
            beggars -= static_cast<int32_t>(n);
            deaths += n;
        } else {
            // The beggars never die out.
            deaths += std::max(beggars - 1, 0);
            beggars = 1;
        }
    }
    int64_t population = 0;
    for (int32_t c : town->citizens) population += c;
    town->population = static_cast<int32_t>(std::clamp<int64_t>(population, INT32_MIN, INT32_MAX));
    ev.SetU16At(plague::kDeathsToday, PlagueFigure(deaths));
    ev.SetU16At(plague::kLimitToday, PlagueFigure(limit));

    // Tested before the announcement, so an outbreak whose first step already passes the end is
    // never announced.
    if (ev.dueTick > ev.U32At(plague::kEndTick)) {
        town->situation &= ~TownSituation::kEpidemic;
        return false;
    }
    if (town->situation & TownSituation::kEpidemic) return true;
    AnnounceTownCatastrophe(state, townIndex, BRIEFSINN_PEST, plague::kNewsKind, plague::kPicture);
    town->situation |= TownSituation::kEpidemic;
    return true;
}

void RegisterTownCatastropheEvents(CEventHandlerTable& table) {
    table.SetHandler(EREIGNIS_SEUCHEINDERSTADT, OnSeucheinderstadt);
    table.SetHandler(EREIGNIS_FEUERINDERSTADT, OnFeuerinderstadt);
}

} // namespace velmora
