// What the human players know of the towns, day by day.

#include "world/TownInfoHistory.h"

#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>

namespace velmora {

namespace {

// The ring's entry of a day number (the tick's day).
size_t HistoryRingDay(uint32_t day) { return day & (CTownInfoHistory::kDays - 1); }

// A shortage field naming no trade good records no shortage.
constexpr uint32_t kHistoryFirstNonGoodField = 24;

} // namespace

CTownInfoHistory::CTownInfoHistory() { Clear(); }

void CTownInfoHistory::Clear() {
    for (auto& town : m_days) town.fill(kNothingKnown);
    m_players.fill(kFreeSlot);
    for (Delays& d : m_delays) d.fill(kUnknownDelay);
}

void CTownInfoHistory::Reset(const CWorld& world) {
    Clear();
    // Towns not yet in play (and towns founded later) read as nothing known:
    // a ring of zeros would claim a shortage of grain in each of them.
    for (uint32_t t = 0; t < world.GetTownCount() && t < kMaxTowns; ++t) {
        const uint32_t flags = (world.GetTown(t)->situation | kNothingKnown) & ~TownSituation::kShortage;
        m_days[t].fill(flags);
    }
}

int CTownInfoHistory::SlotOf(uint32_t merchant) const {
    if (merchant >= kFreeSlot) return -1;
    for (int s = 0; s < kSlots; ++s)
        if (m_players[size_t(s)] == merchant) return s;
    return -1;
}

void CTownInfoHistory::SpreadDelays(const CWorld& world, Delays& delays) const {
    const uint32_t towns = std::min<uint32_t>(world.GetTownCount(), kMaxTowns);
    // A row missing from the matrix is 255 away throughout: 16 days.
    constexpr uint8_t kFar = ((255 >> 4) & 15) + 1;
    for (uint32_t i = 0; i < towns; ++i) {
        if (delays[i] != 0) continue;
        // Spread towns get at least 1, so the set of towns known today does
        // not change during the walk. The row is read whole: with many
        // ships putting in, most towns are known today and each spreads.
        const uint8_t* row = world.TownDistanceRow(i);
        if (!row) {
            for (uint32_t j = 0; j < towns; ++j) delays[j] = std::min(delays[j], kFar);
            continue;
        }
        for (uint32_t j = 0; j < towns; ++j)
            delays[j] = std::min(delays[j], static_cast<uint8_t>(((row[j] >> 4) & 15) + 1));
    }
    for (uint8_t& d : delays) d = std::min(d, kUnknownDelay);
}

void CTownInfoHistory::DailyStep(const CWorld& world) {
    const size_t today = HistoryRingDay(world.tick >> 8);
    const uint32_t towns = std::min<uint32_t>(world.GetTownCount(), kMaxTowns);
    for (uint32_t t = 0; t < towns; ++t) {
        uint32_t flags = world.GetTown(t)->situation;
        if (((flags >> TownSituation::kShortageGoodShift) & 31) >= kHistoryFirstNonGoodField)
            flags &= ~TownSituation::kShortage;
        m_days[t][today] = flags;
    }

    // Every machine frees the slots of merchants who left the humans' ranks
    // here, in the tick, so that the history stays the same everywhere.
    for (int s = 0; s < kSlots; ++s) {
        uint8_t& player = m_players[size_t(s)];
        if (player == kFreeSlot) continue;
        const CMerchant* m = world.GetMerchant(player);
        if (!m || !m->IsHuman()) {
            player = kFreeSlot;
            m_delays[size_t(s)].fill(kUnknownDelay);
            continue;
        }
        Delays& delays = m_delays[size_t(s)];
        for (uint8_t& d : delays) d = static_cast<uint8_t>(d + 1);
        world.Kontors().ForEachInChain(m->firstKontor, &CKontor::nextOfOwner, [&](uint16_t, const CKontor& office) {
            if (office.town < towns) delays[office.town] = 0;
        });
        SpreadDelays(world, delays);
    }

    const uint32_t merchants = std::min<uint32_t>(world.GetMerchantCount(), kFreeSlot);
    for (uint32_t i = 0; i < merchants; ++i) {
        if (!world.GetMerchant(static_cast<uint16_t>(i))->IsHuman() || SlotOf(i) >= 0) continue;
        auto free = std::find(m_players.begin(), m_players.end(), kFreeSlot);
        if (free == m_players.end()) break;
        *free = static_cast<uint8_t>(i);
        m_delays[size_t(free - m_players.begin())].fill(kUnknownDelay);
    }
}

uint32_t CTownInfoHistory::GetDayFlags(uint32_t town, uint32_t day) const {
    return town < kMaxTowns ? m_days[town][HistoryRingDay(day)] : kNothingKnown;
}

uint8_t CTownInfoHistory::GetLocalDelay(uint32_t town, uint32_t merchant) const {
    const int slot = SlotOf(merchant);
    return slot >= 0 && town < kMaxTowns ? m_delays[size_t(slot)][town] : kUnknownDelay;
}

uint32_t CTownInfoHistory::GetKnownFlags(const CWorld& world, uint32_t town, uint32_t merchant) const {
    if (town >= kMaxTowns) return kNothingKnown;
    const uint32_t day = world.tick >> 8;
    const int slot = SlotOf(merchant);
    const uint32_t recorded = slot >= 0 ? day - m_delays[size_t(slot)][town] : day + 1;
    const CTown* t = world.GetTown(town);
    const uint32_t now = t ? t->situation : 0;
    return m_days[town][HistoryRingDay(recorded)] & (now | TownSituation::kShortageMask);
}

void CTownInfoHistory::MarkTownVisited(const CWorld& world, uint32_t town, uint32_t merchant) {
    const int slot = SlotOf(merchant);
    if (slot < 0 || town >= std::min<uint32_t>(world.GetTownCount(), kMaxTowns)) return;
    Delays& delays = m_delays[size_t(slot)];
    delays[town] = 0;
    SpreadDelays(world, delays);
}

bool CTownInfoHistory::Load(ByteReader& r, uint32_t version, uint32_t merchantCount) {
    CTownInfoHistory loaded;
    ReadArchive ar(r, version);
    loaded.ReadWrite(ar);
    if (!ar.Ok()) return false;
    for (int s = 0; s < kSlots; ++s) {
        const uint8_t player = loaded.m_players[size_t(s)];
        if (player == kFreeSlot) continue;
        if (player >= merchantCount) return false;
        if (std::count(loaded.m_players.begin(), loaded.m_players.end(), player) > 1) return false;
        for (uint8_t d : loaded.m_delays[size_t(s)])
            if (d > kUnknownDelay) return false;
    }
    *this = loaded;
    return true;
}

} // namespace velmora
