/*
 * Holds the upkeep of one sea battle: its random draws, witness word, wind, message, contact boxes
 * and the scattering of reefs and rocks. Wind and obstacles draw from the same randomState, so the
 * number and order of draws decide all that follows. GenerateObstacles reads the vicinity boxes,
 * so PlaceActorBoxes must have set them for the ships beforehand. The list is shared with other
 * battles and tells which one is shown, so that only that one passes wind changes and new
 * obstacles to the view.
 */
#include "battles/SeaBattle.h"

#include "battles/BattleList.h"
#include "battles/ShipActor.h"
#include "common/ByteStream.h"
#include "sim/GameView.h"
#include "world/NameLists.h"

#include <algorithm>
#include <cstdlib>

namespace velmora {

CSeaBattle::CSeaBattle(CSeaBattleList& owner, uint8_t index) : list(owner), battleIndex(index) {
    m_battle = this;
    // Entry 0 alone marks the battle idle; IsStarted tests nothing else.
    questionCountdown[0] = kNeverAsked;
    messageBusy = &owner.parchmentBusy;
    serial = ++owner.battlesMade;
}

CSeaBattle::~CSeaBattle() = default;

uint8_t CSeaBattle::HeadParticipant(uint8_t side) const {
    const uint16_t head = side == 0 ? listHead : side1Head;
    if (const CShipActor* actor = Actor(head)) return actor->participant;
    for (uint8_t p = 0; p < participantCount; ++p)
        if (SideOf(p) == side) return p;
    return 0;
}

uint32_t CSeaBattle::NextRandom() {
    // The product wraps at 32 bits. An odd factor, a sum and a rotation can each be undone, so two
    // different states never lead to the same next one.
    const uint32_t x = randomState * 3141592653u + 2718281827u;
    randomState = (x >> 1) | (x << 31);
    return randomState;
}

void CSeaBattle::AddWitnessChance(uint16_t perMille) {
    const uint32_t chance = std::min<uint32_t>(WitnessChance(), kPerMille);
    const uint32_t p = std::min<uint32_t>(perMille, kPerMille);
    // Multiplies the chances of going unreported, rounded to the nearest per mille. Adding 50 to
    // 50 gives 950 * 950 / 1000 = 903 missed, so 97. The result stays within 1000 and fits the ten
    // chance bits.
    const uint32_t missed = ((kPerMille - chance) * (kPerMille - p) + kPerMille / 2) / kPerMille;
    witness = static_cast<uint16_t>((witness & ~kWitnessChanceMask) | (kPerMille - missed));
}

void CSeaBattle::AddWitnesses(uint32_t count) {
    if (pirateBits == 3) return;
    // c ships at 50 per mille each: the chance of one ship missing it,
    // squared for every bit, so that any count takes at most 16 steps.
    uint32_t missed = kPerMille - kEscortWitness;
    // For a count of 5, bit 0 adds 50; squaring takes missed from 950 to 903 and then 815, so bit
    // 2 adds 185. Together they make 226 per mille. The 64-bit shift keeps the comparison right
    // for counts that use bit 31.
    for (uint32_t bit = 0; bit < 32 && (uint64_t{1} << bit) <= count; ++bit) {
        if (count & (1u << bit)) AddWitnessChance(static_cast<uint16_t>(kPerMille - missed));
        missed = (missed * missed + kPerMille / 2) / kPerMille;
    }
}

void CSeaBattle::RaiseOffenceLevel(uint8_t level) {
    // In an attack on a town the lesser deeds count as the attack itself.
    constexpr uint8_t kTownAttackLevel = 14;
    if (IsHarbourAttack() && (level == 9 || level == 11 || level == 12)) level = kTownAttackLevel;
    // The level has only the six bits above the chance, hence the limit of 63.
    level = std::min<uint8_t>(level, 63);
    if (OffenceLevel() < level) witness = static_cast<uint16_t>((witness & kWitnessChanceMask) | (level << 10));
}

void CSeaBattle::UpdateWind() {
    // One draw serves all: the low bits turn the wind, those from bit 8 decide whether its
    // strength may change, and bits 16 to 23 give d, from 0 to 9.
    const uint32_t r = NextRandom();
    const uint8_t d = static_cast<uint8_t>(((r >> 16) & 255) % 10);
    // A battle no person watches changes its wind more often.
    const uint32_t mask = unattended ? 15 : 255;
    bool changed = false;
    if ((r & mask) == 0) {
        // The byte wraps past 255, so a turn needs no range check.
        windDirection = static_cast<uint8_t>(windDirection + 8);
        changed = true;
    } else if ((r & mask) == 1) {
        windDirection = static_cast<uint8_t>(windDirection - 8);
        changed = true;
    }
    if (((r >> 8) & mask) == 0) {
        // The goal lies halfway toward d + 2, and strength moves one step at most. This also keeps
        // it within 2 to 10 once there: at 10 the highest goal is (9 + 10 + 2) / 2 = 10, at 2 the
        // lowest is (0 + 2 + 2) / 2 = 2.
        const int goal = (d + windStrength + 2) / 2;
        if (goal > windStrength) {
            ++windStrength;
            changed = true;
        } else if (goal < windStrength) {
            --windStrength;
            changed = true;
        }
    }
    // The shown battle's waves drift with the wind as it now blows.
    if (changed && list.shownBattle == battleIndex) GameView().BattleWindChanged(battleIndex);
}

void CSeaBattle::ShowPendingMessage() {
    GameView().ShowBattleMessage(messageText);
    messagePending = 0;
    messageShown = 1;
    // The flag belongs to the list, so its other battles see the parchment taken. It is not tested
    // here; the caller must know it is free.
    list.parchmentBusy = 1;
}

std::string CSeaBattle::GetPirateName(const CNameLists& names) const {
    if (pirateFirstName == kNoName && pirateFamilyName == kNoName) return "Pirata desconocido";
    return "Pirata " + std::string(names.GetFirstName(pirateFirstName)) + " " +
           std::string(names.GetFamilyName(pirateFamilyName));
}

void CSeaBattle::PlaceActorBoxes(uint16_t slot, int64_t x, int64_t y, uint8_t shipClass) {
    if (slot >= hullBoxes.size()) return;
    // A square of this half size holds the hull at any heading, so turning alone needs no new box.
    // In class 2 the farthest point, (19, 67), is just under 70 away.
    const int64_t r = kHullHalfSize[shipClass & 3];
    // Clamped before narrowing, as a wrapped edge would land on the opposite side of the area.
    auto edge = [](int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX)); };
    SetBox(hullBoxes[slot], edge(x - r), edge(y - r), edge(x + r), edge(y + r));
    SetBox(vicinityBoxes[slot], edge(x - r - kVicinity), edge(y - r - kVicinity), edge(x + r + kVicinity),
           edge(y + r + kVicinity));
}

void CSeaBattle::AddObstacleBoxes(uint8_t solidKind, uint8_t haloKind, uint16_t index, const BattleObstacle& o) {
    const int32_t stagger = o.row & 1;
    // Odd rows sit half a tile to the right. Both sides of the solid box measure width + height
    // half tiles: a 2 by 2 obstacle at column 10, row 20 spans x 323 to 391 and y 289 to 357.
    const int32_t left = (2 * o.column + stagger - o.width + 1) * kHalfTile;
    const int32_t right = (2 * o.column + stagger + 1 + o.height) * kHalfTile;
    const int32_t top = (o.row - o.width - o.height + 1) * kHalfTile;
    const int32_t bottom = (o.row + 1) * kHalfTile;
    auto edge = [](int32_t v) { return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); };
    AddBox(solidKind, index, edge(left), edge(top), edge(right), edge(bottom));
    AddBox(haloKind, index, edge(left - kObstacleHalo), edge(top - kObstacleHalo), edge(right + kObstacleHalo),
           edge(bottom + kObstacleHalo));
}

namespace {

struct ObstacleSize {
    uint16_t width, height;
};
constexpr ObstacleSize kReefSizes[] = {{2, 2}, {3, 2}, {4, 4}, {6, 4}, {6, 5}};
// The repeated size makes 4 by 4 twice as likely as 6 by 4.
constexpr ObstacleSize kRockSizes[] = {{4, 4}, {4, 4}, {6, 4}};
// A place is refused this many times in a row before one obstacle fewer is
// placed.
constexpr int kObstacleTries = 256;
// Obstacles keep this far apart, in tile columns and rows.
constexpr int kObstacleColumnGap = 8;
// With 34-unit columns and 17-unit rows, both gaps come to 272 world units. A place is refused
// only when it is too near in both.
constexpr int kObstacleRowGap = 16;

bool NearAny(const std::array<BattleObstacle, CSeaBattle::kObstacles>& placed, int column, int row) {
    for (const BattleObstacle& o : placed)
        if (o.column != -1 && std::abs(o.column - column) < kObstacleColumnGap && std::abs(o.row - row) < kObstacleRowGap)
            return true;
    return false;
}

} // namespace

void CSeaBattle::GenerateObstacles() {
    auto inVicinity = [this](int column, int row) {
        for (uint16_t box : vicinityBoxes) {
            if (!IsBoxUsed(box)) continue;
            const BoxBounds b = Bounds(box);
            if (column >= b.left / kColumnWidth && column <= b.right / kColumnWidth && row >= b.top / kRowHeight &&
                row <= b.bottom / kRowHeight)
                return true;
        }
        return false;
    };
    // Fills the table: `count` obstacles of the sizes given, each clear of
    // the others, of the reefs and of the ships.
    auto place = [&](std::array<BattleObstacle, kObstacles>& table, int count, const ObstacleSize* sizes, uint32_t kinds,
                     bool rocks) {
        for (int i = 0; i < kObstacles; ++i) {
            table[static_cast<size_t>(i)] = BattleObstacle{};
            int refused = 0;
            // Ends even in a crowded area: every 256 refusals in a row lower count until it
            // reaches i, and the slots left over stay empty.
            while (i < count) {
                const ObstacleSize size = sizes[NextRandom() % kinds];
                const int w = size.width, h = size.height;
                // The ranges leave room for the size: a 6 by 4 obstacle gets columns 3 to 253 and
                // rows 8 to 451. Refused tries use up draws as well.
                const int column = static_cast<int>(NextRandom() % static_cast<uint32_t>(kTileColumns - h / 2 - w / 2)) + w / 2;
                const int row = static_cast<int>(NextRandom() % static_cast<uint32_t>(kTileRows - (w - 1) - (h - 1))) +
                                (w - 1) + (h - 1);
                const bool refuse =
                    NearAny(table, column, row) || (rocks && NearAny(reefs, column, row)) || inVicinity(column, row);
                if (!refuse) {
                    BattleObstacle& o = table[static_cast<size_t>(i)];
                    o = {static_cast<int16_t>(column), static_cast<int16_t>(row), size.width, size.height};
                    AddObstacleBoxes(rocks ? kBoxRock : kBoxReef, rocks ? kBoxRockHalo : kBoxReefHalo,
                                     static_cast<uint16_t>(i), o);
                    if (list.shownBattle == battleIndex) {
                        if (rocks)
                            GameView().AddBattleRock(o.column, o.row, o.width, o.height);
                        else
                            GameView().AddBattleReef(o.column, o.row, o.width, o.height);
                    }
                    break;
                }
                if (++refused >= kObstacleTries) {
                    refused = 0;
                    --count;
                }
            }
        }
    };
    const uint32_t reefDraw = NextRandom() % 65 + NextRandom() % 65 + NextRandom() % 65;
    // The sum runs from 0 to 192 and gathers around 96, so few or no reefs are the usual case: 20
    // gives 44, anything from 64 to 128 gives none, and 192 gives 64, the table's full size.
    const int reefCount = std::max(0, reefDraw < 96 ? 64 - static_cast<int>(reefDraw) : static_cast<int>(reefDraw) - 128);
    place(reefs, reefCount, kReefSizes, 5, false);
    const uint32_t rockDraw = NextRandom() % 25 + NextRandom() % 25 + NextRandom() % 25;
    // Here the sum runs from 0 to 72, which asks for 12 to 48 rocks: 0 and 72 both give 48, 36
    // gives 12. Rocks come second because they must also keep clear of the reefs.
    const int rockCount = rockDraw < 36 ? 48 - static_cast<int>(rockDraw) : static_cast<int>(rockDraw) - 24;
    place(rocks, rockCount, kRockSizes, 3, true);
}

} // namespace velmora
