#include "rules/Weather.h"

#include "rules/EventDispatch.h"
#include "rules/SeaHazards.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/World.h"

#include "common/Cp1252.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <string_view>

namespace velmora {

namespace {

// The session's outgoing block holds this many commands.
constexpr uint32_t kWeatherBlockRoom = 52;
// Hazards last 10 to 15 days.
constexpr int32_t kHazardLifeBase = 2560;
constexpr int32_t kHazardLifeSpread = 1280;
constexpr int kColdSeasonTries = 24;
constexpr int kStormTries = 5;
// The figures the winter's generator is seeded with, by town.
constexpr uint32_t kIceSeedTownA = 9, kIceSeedTownB = 7, kIceSeedTownC = 3, kIceSeedTownD = 0;
// The ice level of a town: 1 with no ice left at the end of winter; above 5
// the port is ice-bound. Spring, summer and autumn looks of `viewByte`.
constexpr uint8_t kNoIceLevel = 1;
constexpr uint8_t kIceBoundLevel = 5;
constexpr uint8_t kSpringLook = 6, kSummerLook = 0, kAutumnLook = 1;
constexpr uint8_t kMarchMonth = 2, kMayMonth = 4, kOctoberMonth = 9;
// The world's mark moves from day 58 up to day 333.
constexpr uint16_t kMarkFirstDay = 58;
constexpr uint16_t kMarkEndDay = 334;
// A world whose generator keeps repeating the old mark gives up after this
// many draws and takes the next town.
constexpr int kMarkDraws = 1000;
// Storms from day 90 to day 333 on every third day, heavy weather on the
// other days of the year.
constexpr uint16_t kStormFirstDay = 90;
constexpr uint16_t kStormLastDay = 333;
// The game speeds whose ice countdown is counted in more ticks, and the
// seconds a day lasts at each of them.
constexpr int32_t kFastSpeedLevel = 3, kFastestSpeedLevel = 4;
constexpr uint32_t kSpeedSecondsFast = 30, kSpeedSecondsFastest = 20, kNormalSpeedSeconds = 60;
constexpr uint8_t kWeatherFloatTableBits = 0xF0;

// The chart position of a town: the top-left of its symbol, from its entry
// of the town table.
void TownChartPosition(const CGameState& state, const CTown& town, int32_t& x, int32_t& y) {
    const TownTableEntry& e = state.townTable.Get(town.tableId);
    x = e.symbolX;
    y = e.symbolY;
}

std::string TownLine(std::string_view format, std::string_view name) {
    std::string line(format);
    const size_t at = line.find("%s");
    if (at != std::string::npos) line.replace(at, 2, name);
    return line;
}

// The room left in the session's outgoing block.
uint32_t OutgoingRoom(const CGameState& state) {
    const uint64_t waiting = uint64_t{state.seat.outgoingWaiting} + state.outbox.size();
    return waiting >= kWeatherBlockRoom ? 0 : static_cast<uint32_t>(kWeatherBlockRoom - waiting);
}

// Whether a hazard in use has its marker nearer than the spacing to (x, y).
bool HazardMarkerNear(const CGameState& state, int32_t x, int32_t y) {
    for (const SeaHazard& h : state.ships.hazards) {
        if (h.ship == 0xFFFF) continue;
        const CShip* marker = state.ships.GetShip(h.ship);
        if (!marker) continue;
        const int64_t dx = int64_t{marker->ChartX()} - x, dy = int64_t{marker->ChartY()} - y;
        if (dx * dx + dy * dy < weather::kHazardSpacing2) return true;
    }
    return false;
}

int32_t HazardLifetime(CGameState& state) {
    return kHazardLifeBase + state.rand.Next() * kHazardLifeSpread / CRand::kMax;
}

void QueueHazard(CGameState& state, uint8_t kind, int32_t lifetime, int32_t x, int32_t y) {
    state.outbox.push_back(ToCommand(cmd::StartWeather{kind, lifetime, x, y}));
}

// At the two fast speeds the ice countdown lasts as long on the clock as
// its days (rounded up) would at 60 seconds a day.
uint32_t CountdownAtSpeed(uint32_t countdown, int32_t speedLevel) {
    if (speedLevel != kFastSpeedLevel && speedLevel != kFastestSpeedLevel) return countdown;
    const uint32_t seconds = speedLevel == kFastSpeedLevel ? kSpeedSecondsFast : kSpeedSecondsFastest;
    uint32_t days = countdown >> 8;
    if (countdown & 0xFF) ++days;
    return days * kNormalSpeedSeconds / seconds * kTicksPerDay;
}

void FreezePort(CGameState& state, CTown& town, uint32_t townIndex) {
    town.situation |= TownSituation::kIce;
    const uint32_t now = state.world.tick;
    const uint32_t days = (town.viewByte2 & 0x7Fu) + 1;
    if (CEvent* thaw = state.events.Schedule(now + days * kTicksPerDay)) {
        thaw->type = EREIGNIS_EISFELDENDE;
        thaw->params.fill(0);
        thaw->SetU32At(weather::kThawTown, townIndex);
    }
    GameView().AddNews(TownLine("El puerto de %s está helado."_cp, state.names.GetTownName(townIndex)));
}

} // namespace

uint32_t TownColdness(const CGameState& state, const CTown& town) {
    int32_t x = 0, y = 0;
    TownChartPosition(state, town, x, y);
    // Kept unsigned as the rule has it.
    const uint32_t numerator = static_cast<uint32_t>(x) - 2u * static_cast<uint32_t>(y) + 3600u;
    return numerator / 50u;
}

bool StormDayUsesTableA(uint32_t day) {
    // The product of two floats is rounded once to single precision; the
    // table choice reads its bit pattern.
    const float ninth = std::bit_cast<float>(0x3DE38E39u);
    const float s = static_cast<float>(day) * ninth;
    return (std::bit_cast<uint32_t>(s) & kWeatherFloatTableBits) != 0;
}

void RunWinterIce(CGameState& state, uint32_t day) {
    CWorld& world = state.world;
    const uint32_t towns = world.GetTownCount();
    // A world of fewer towns reads 0 for the ones it lacks.
    auto town = [&](uint32_t t) { return t < towns ? world.GetTown(t) : nullptr; };
    uint32_t seed = 0;
    if (const CTown* t = town(kIceSeedTownA)) seed += static_cast<uint32_t>(int32_t{t->satisfaction[2]});
    if (const CTown* t = town(kIceSeedTownB)) seed += static_cast<uint32_t>(t->demandToday[3]);
    if (const CTown* t = town(kIceSeedTownC)) seed += static_cast<uint32_t>(t->citizens[2]);
    if (const CTown* t = town(kIceSeedTownD)) seed += static_cast<uint32_t>(t->stock[4]);
    CRandom r(seed);
    const bool winter = day != weather::kLastWinterDay;

    for (uint32_t i = 0; i < towns; ++i) {
        CTown& t = *world.GetTown(i);
        const uint32_t c = TownColdness(state, t);
        t.viewByte = (t.viewByte2 & weather::kIceBound) ? kIceBoundLevel : t.viewByte2;

        // The thickness is a signed word kept in the town's unsigned slot;
        // it is added to with wrap-around, as a huge coldness overflows it.
        uint32_t thickness = t.viewWord;
        if (day == weather::kLastWinterDay) {
            thickness = 0;
            t.eventWord = 0;
            t.viewByte3 &= ~weather::kIceCountdown;
        } else if (day >= weather::kFirstThawDay && day < weather::kLastWinterDay) {
            if (static_cast<int32_t>(thickness) > 0) {
                // A town of coldness 0 has nothing to draw from: the warmest
                // towns lose their ice on the first day of the thaw.
                int64_t left = 0;
                if (c > 0) {
                    const uint64_t melt = (uint64_t{r.NextBelow(c)} + static_cast<uint64_t>(2.5 * double(c))) / 3;
                    left = int64_t{static_cast<int32_t>(thickness)} - static_cast<int64_t>(melt);
                }
                thickness = static_cast<uint32_t>(std::max<int64_t>(left, 0));
            }
        } else if (day < weather::kFirstThawDay || day >= weather::kFirstFrostDay) {
            thickness += (r.NextBelow(60) + c) / 3;
        }
        t.viewWord = thickness;

        if (t.eventWord != 0) {
            const int32_t countdown = static_cast<int32_t>(t.eventWord) - static_cast<int32_t>(kTicksPerDay);
            if (countdown <= 0) {
                t.eventWord = 0;
                t.viewByte3 &= ~weather::kIceCountdown;
            } else {
                t.eventWord = static_cast<uint32_t>(countdown);
                t.viewByte3 |= weather::kIceCountdown;
            }
        }

        if (thickness == 0 && !winter) {
            t.viewByte2 = kNoIceLevel;
            continue;
        }
        t.viewByte3 &= ~weather::kMarkedTown;
        const uint8_t level = static_cast<uint8_t>((static_cast<int32_t>(thickness) >> 9) + 2);
        t.viewByte2 = level;
        const bool iceBound = level > kIceBoundLevel;
        if (iceBound) t.viewByte2 |= weather::kIceBound;

        if ((t.viewByte2 & 0x7F) > t.viewByte) {
            const uint32_t countdown = r.NextBelow(100) + 4u * c + kTicksPerDay;
            t.eventWord = CountdownAtSpeed(countdown, state.settings.gameSpeed);
            t.viewByte3 |= weather::kIceCountdown;
        }
        if (iceBound && !(t.situation & TownSituation::kIce) &&
            r.NextBelow(weather::kFreezeDraws) < weather::kFreezeChance)
            FreezePort(state, t, i);
    }
}

void RunSeasonMarks(CGameState& state) {
    CWorld& world = state.world;
    if (world.day != 1) return;
    for (uint32_t i = 0; i < world.GetTownCount(); ++i) {
        CTown& t = *world.GetTown(i);
        switch (world.month) {
        case kMarchMonth:
            t.viewByte = kSpringLook;
            t.viewByte2 = kNoIceLevel;
            break;
        case kMayMonth: t.viewByte = kSummerLook; break;
        case kOctoberMonth: t.viewByte = kAutumnLook; break;
        default: break;
        }
    }
}

void MoveWorldMark(CGameState& state, uint32_t day) {
    CWorld& world = state.world;
    const uint32_t towns = world.GetTownCount();
    const uint8_t old = world.markedTown;
    if (old < towns) world.GetTown(old)->viewByte3 &= ~weather::kMarkedTown;
    if (day < kMarkFirstDay || day >= kMarkEndDay) {
        if (old < towns) world.markedTown = 0xFF;
        return;
    }
    if (towns == 0) return;
    uint32_t next = old;
    if (towns == 1 && old == 0) {
        // One town has nowhere else to send the mark: it stays.
        next = 0;
    } else {
        CRandom r(static_cast<uint32_t>(world.GetTown(0)->weaponStock[0]));
        int draws = 0;
        do {
            next = r.NextBelow(towns);
        } while (next == old && ++draws < kMarkDraws);
        if (next == old) next = (old + 1) % towns;
    }
    world.markedTown = static_cast<uint8_t>(next);
    world.GetTown(next)->viewByte3 |= weather::kMarkedTown;
}

void RunStormStep(CGameState& state, uint32_t day) {
    using weather::kStormAreasA;
    const int z = (state.rand.Next() * 14) >> 15;
    const bool tableA = StormDayUsesTableA(day);
    float p;
    if (tableA)
        p = z < 5 ? 0.333f : z < 13 ? 0.5f : 1.0f;
    else
        p = z < 2 ? 0.333f : z < 10 ? 0.5f : 1.0f;
    if (OutgoingRoom(state) < weather::kStormRoom) return;
    if (static_cast<float>(state.rand.Next()) > p * float(CRand::kMax)) return;
    const int32_t lifetime = HazardLifetime(state);
    const weather::StormArea& area = kStormAreasA[tableA ? size_t(z) : weather::kStormOrderB[size_t(z)]];
    const uint8_t kind = tableA ? weather::kStormHazard : weather::kBadWeatherHazard;
    for (int attempt = 0; attempt < kStormTries; ++attempt) {
        const int16_t x = static_cast<int16_t>(area.x0 + ((state.rand.Next() * area.w) >> 15));
        const int16_t y = static_cast<int16_t>(area.y0 + ((state.rand.Next() * area.h) >> 15));
        const int32_t cx = weather::StormCellToChart(x), cy = weather::StormCellToChart(y);
        if (!state.navigator.IsPassable(cx - kNavOriginX, cy - kNavOriginY)) continue;
        if (HazardMarkerNear(state, cx, cy)) continue;
        QueueHazard(state, kind, lifetime, cx, cy);
        return;
    }
}

void RunColdSeasonStep(CGameState& state, uint32_t day) {
    for (const weather::ColdArea& row : weather::kColdAreas) {
        if (int64_t{state.rand.Next()} * 1024 > int64_t{row.p} * CRand::kMax) continue;
        if (int64_t{day} > row.firstDay && int64_t{day} < row.lastDay) return;
        // The block's room is the session's: heavy weather waits for a day
        // with room in it.
        if (OutgoingRoom(state) == 0) return;
        bool placed = false;
        for (int attempt = 0; attempt < kColdSeasonTries && !placed; ++attempt) {
            const int32_t x = 3 * row.x0 + ((state.rand.Next() * 3 * row.w) >> 15);
            const int32_t y = 3 * row.y0 + ((state.rand.Next() * 3 * row.h) >> 15);
            if (!state.navigator.IsPassable(x, y)) continue;
            if (HazardMarkerNear(state, x + kNavOriginX, y + kNavOriginY)) continue;
            QueueHazard(state, weather::kColdHazard, HazardLifetime(state), x + kNavOriginX, y + kNavOriginY);
            placed = true;
        }
        if (!placed) return;
    }
}

void MarkStormsNearTowns(CGameState& state) {
    CWorld& world = state.world;
    for (uint32_t i = 0; i < world.GetTownCount(); ++i) {
        CTown& t = *world.GetTown(i);
        int32_t tx = 0, ty = 0;
        TownChartPosition(state, t, tx, ty);
        const auto& hazards = state.ships.hazards;
        const bool stormNear = std::any_of(hazards.begin(), hazards.end(), [&](const SeaHazard& h) {
            return h.ship != 0xFFFF && h.kind == weather::kStormHazard &&
                   std::abs(int32_t{h.x} - tx) <= weather::kStormNearTownRange &&
                   std::abs(int32_t{h.y} - ty) <= weather::kStormNearTownRange;
        });
        if (stormNear)
            t.viewByte3 |= weather::kStormNearTown;
        else
            t.viewByte3 &= ~weather::kStormNearTown;
    }
}

bool OnWetterkontrolle(CGameState& state, uint16_t /*index*/, CEvent& ev) {
    const uint32_t day = state.world.dayOfYear;
    if (day <= weather::kLastWinterDay || day >= weather::kFirstFrostDay)
        RunWinterIce(state, day);
    else
        RunSeasonMarks(state);
    if (day % 4 == 0) MoveWorldMark(state, day);
    // Storms and heavy weather are the host's draws.
    if (state.seat.IsHost()) {
        if (day >= kStormFirstDay && day <= kStormLastDay) {
            if (day % 3 == 0) RunStormStep(state, day);
        } else if ((day + 2) % 3 == 0) {
            RunColdSeasonStep(state, day);
        }
    }
    MarkStormsNearTowns(state);
    ev.dueTick += kTicksPerDay;
    ev.SetU32At(weather::kDayCounter, ev.U32At(weather::kDayCounter) + 1);
    return true;
}

bool OnEisfeldende(CGameState& state, uint16_t /*index*/, CEvent& ev) {
    const uint32_t t = ev.U32At(weather::kThawTown);
    CTown* town = state.world.GetTown(t);
    if (!town) return false;
    town->situation &= ~TownSituation::kIce;
    GameView().AddNews(TownLine("El puerto de %s ha sido abierto."_cp, state.names.GetTownName(t)));
    return false;
}

void RegisterWeatherEvents(CEventHandlerTable& table) {
    table.SetHandler(EREIGNIS_WETTERKONTROLLE, OnWetterkontrolle);
    table.SetHandler(EREIGNIS_EISFELDENDE, OnEisfeldende);
}

} // namespace velmora
