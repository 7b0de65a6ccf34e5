/*
 * Sails a ship one step at a time. Move first brings the speed toward what wind and sails allow
 * and advances the position along the old heading; only then, if there is a goal, does it pick a
 * course, trim the sails and turn. The scene marks avoided courses in blockedCourses before the
 * step, and both the choice of course and TurnToward read them. Directions are bytes that wrap at
 * 256, so angles are taken modulo 256 throughout.
 */
#include "battles/ShipMotion.h"

#include "battles/BattleList.h"
#include "battles/Direction.h"
#include "ships/Captain.h"
#include "ships/ShipManager.h"

#include <algorithm>
#include <cstdlib>

namespace velmora {

namespace {

// How readily each class answers its helm.
constexpr int64_t kMotionTurnFactor[4] = {256, 230, 256, 205};
// The captain's second attribute is his seamanship.
constexpr int kMotionSailingSkill = 0;
// Squared distances of a careful ship to its goal at which it aims at 4, 3,
// 2 and 1 sails, measured against the sine of its turn still to make.
constexpr int64_t kSailAim[4] = {44943, 32941, 19880, 7139};
// So close to the goal the ship takes in sail whatever its course.
constexpr int64_t kAtGoal2 = 35;
// Courses within this of straight into the wind cannot be sailed.
constexpr int kIntoWindFrom = 96, kIntoWindTo = 160;
// One step outside the band above, so tacking courses lie 95 or 161 from the wind, the closest to
// it that still count as sailable.
constexpr int kTackOffset = 95;

// The angle between two directions whichever way round, 0 to 128: differences of 250 and -6 both
// give 6.
uint8_t FoldedAngle(int difference) {
    const int d = difference & 255;
    return static_cast<uint8_t>(d > 128 ? 256 - d : d);
}

} // namespace

void CShipMotion::Init(int32_t worldX, int32_t worldY, uint8_t direction) {
    // Shifted as unsigned so that a negative coordinate keeps its bit pattern.
    x = static_cast<int32_t>(static_cast<uint32_t>(worldX) << 16);
    y = static_cast<int32_t>(static_cast<uint32_t>(worldY) << 16);
    heading = static_cast<uint16_t>(direction << 8);
    sails = kFullSails;
    orderedHeading = kNoHeading;
}

void CShipMotion::SetGoal(int16_t worldX, int16_t worldY) {
    goalX = worldX;
    goalY = worldY;
    // Taken once from the present position. Move does not read it but works out the course to the
    // goal anew each step.
    orderedHeading = DirectionFromVector(worldX - WorldX(), worldY - WorldY());
}

void CShipMotion::Move(CShipManager& ships, bool unattended, uint8_t windDirection, uint8_t windStrength,
                       bool careful) {
    CShip* s = ships.GetShip(static_cast<uint16_t>(std::min<uint32_t>(ship, 0xFFFF)));
    const int64_t scale = unattended ? kUnattendedScale : 1;

    // The wind: full speed before it, none straight into it.
    const int64_t f = FoldedAngle(windDirection - Direction());
    const int64_t full = int64_t{CSeaBattleList::GetShipSpeed(ships, static_cast<uint16_t>(ship))} * kSpeedUnit;
    // The loss grows with the square of the angle off the wind: a quarter of full speed at 64,
    // nearly all at 128. With full 8200, angle 64, 2 sails and wind 5 the goal is (8200 - 2048) *
    // 2 / 4 = 3076.
    const int64_t goal = windStrength * ((full - (full / 16) * f * f / 1024) * sails / 4) / 5;
    const int64_t change = unattended ? kUnattendedSpeedChange : kSpeedChange;
    int64_t next = speed;
    // The change stops at the goal, so the speed settles there and does not swing around it.
    if (next < goal) next = std::min(goal, next + change);
    else if (next > goal) next = std::max(goal, next - change);
    speed = static_cast<int32_t>(next);

    // The ship record shows the speed in its own steps.
    if (s) {
        const int32_t shown = speed / kSpeedUnit * 64 / 115;
        // Written and flagged only when the coarser figure changes: speed 8200 shows as 10 * 64 /
        // 115 = 5, and small changes leave it alone.
        if (shown != s->speed) {
            s->speed = shown;
            s->SetChangedFlags(ships, kShipChangedMove);
        }
    }

    const uint8_t dir = Direction();
    velocityX = static_cast<int32_t>(int64_t{SineOf(dir)} * (speed / 256) / 256 * scale);
    // Negated because y grows southward: direction 0 is north and lowers y.
    velocityY = static_cast<int32_t>(-int64_t{CosineOf(dir)} * (speed / 256) / 256 * scale);
    x = static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(velocityX));
    y = static_cast<int32_t>(static_cast<uint32_t>(y) + static_cast<uint32_t>(velocityY));

    // A negative goalX alone means no goal; the ship then holds its heading and sails on.
    if (goalX < 0) return;
    const int32_t dx = goalX - WorldX(), dy = goalY - WorldY();
    uint8_t course = DirectionFromVector(dx, dy);
    const int64_t distance2 = int64_t{dx} * dx + int64_t{dy} * dy;
    const int32_t width = largeArea ? kLargeAreaWidth : kLargeAreaWidth / 2;
    const int32_t height = largeArea ? kLargeAreaHeight : kLargeAreaHeight / 2;

    if (careful && (distance2 >= kNearGoal2 || goalX <= kGoalEdgeMargin || goalY <= kGoalEdgeMargin ||
                    goalX >= width - kGoalEdgeMargin || goalY >= height - kGoalEdgeMargin)) {
        if (sails < kFullSails) ++sails;
        const int intoWind = (course - windDirection) & 255;
        if (intoWind >= kIntoWindFrom && intoWind <= kIntoWindTo)
            course = static_cast<uint8_t>(((dir - windDirection) & 255) >= 128 ? windDirection - kTackOffset
                                                                                 : windDirection + kTackOffset);
    }

    // A blocked course gives way to the nearest free one, else to the least
    // blocked (a careful ship also shuns the wind's eye).
    if (blockedCourses[course] != 0) {
        // Into the wind a course costs at least 16 at the band's edges and 32 dead in the middle,
        // so a lightly blocked course elsewhere can win.
        auto cost = [&](uint8_t c) {
            int value = blockedCourses[c];
            if (careful) {
                const int angle = (c - windDirection) & 255;
                if (angle >= kIntoWindFrom && angle <= kIntoWindTo)
                    value = std::max(value, 32 - std::abs(128 - angle) / 2);
            }
            return value;
        };
        // The fallback leans a sixteenth of the way toward the present heading: course 100 with
        // heading 164 gives 104.
        uint8_t choice = static_cast<uint8_t>(course + static_cast<int8_t>(dir - course) / 16);
        int best = blockedCourses[choice];
        for (int i = 1; i <= 127; ++i) {
            const uint8_t plus = static_cast<uint8_t>(course + i), minus = static_cast<uint8_t>(course - i);
            // The search widens by one course to each side, so the first free one is the nearest;
            // on a tie the higher direction wins. This test ignores the wind.
            if (blockedCourses[plus] == 0 || blockedCourses[minus] == 0) {
                choice = blockedCourses[plus] == 0 ? plus : minus;
                break;
            }
            const uint8_t plusNext = static_cast<uint8_t>(plus + 1), minusNext = static_cast<uint8_t>(minus - 1);
            const int plusCost = cost(plusNext), minusCost = cost(minusNext);
            const uint8_t candidate = plusCost <= minusCost ? plusNext : minusNext;
            const int candidateCost = std::min(plusCost, minusCost);
            // Strictly less, so among equal costs the one found first, nearer the wanted course,
            // stays.
            if (candidateCost < best) {
                best = candidateCost;
                choice = candidate;
            }
        }
        course = choice;
    }

    // Near the goal a careful ship sets as much sail as its turn allows.
    if (careful && distance2 < kNearGoal2 && goalX > kGoalEdgeMargin && goalY > kGoalEdgeMargin &&
        goalX < kLargeAreaWidth - kGoalEdgeMargin && goalY < kLargeAreaHeight - kGoalEdgeMargin) {
        if (distance2 <= kAtGoal2) {
            if (sails > 0) --sails;
        } else {
            const uint8_t turn = FoldedAngle(course - dir);
            const int64_t h = (turn <= 64 ? kSineTable[turn] : kSineTable[turn - 64]) / 256;
            // A ship already on course has a sine of 0, which the division below cannot take; it
            // just sets more sail.
            if (h == 0) {
                if (sails < kFullSails) ++sails;
            } else {
                // A long way to go or a small turn raises w and with it the sails. At distance2
                // 10000 and h 128, w is 40000, which passes the second threshold and aims at 3
                // sails; at 7139 or less the aim is 0.
                const int64_t w = distance2 * 65536 / (h * h);
                uint8_t aim = 0;
                for (int level = 0; level < 4; ++level)
                    if (w > kSailAim[level]) {
                        aim = static_cast<uint8_t>(4 - level);
                        break;
                    }
                if (sails < aim) ++sails;
                else if (sails > aim) --sails;
            }
        }
    }

    // Turning weighs the blocked courses too, so they are cleared only after it.
    TurnToward(ships, unattended, course);
    blockedCourses.fill(0);
}

int32_t CShipMotion::TurnRate(const CShipManager& ships, bool unattended) const {
    const CShip* s = ships.GetShip(static_cast<uint16_t>(std::min<uint32_t>(ship, 0xFFFF)));
    if (!s) return 0;
    const int64_t factor = kMotionTurnFactor[s->shipClass & 3];
    const int64_t full = int64_t{CSeaBattleList::GetShipSpeed(ships, static_cast<uint16_t>(ship))} * kSpeedUnit;
    const int64_t q = full > 0 ? factor * speed / full : 0;
    // A class 0 ship turns 102 at rest and 204 at full speed, where q reaches 256. A captain's
    // skill of 85 raises 204 to 224.
    int64_t rate = (factor + q) * 400 / 1000;
    if (s->HasCaptain(ships) && !ships.IsPersonFree(s->captain))
        rate = rate * (ships.GetPerson(s->captain)->skills[kMotionSailingSkill] + 850) / 850;
    if (s->maxHull > 0) {
        // In percent: 30 or less leaves 85 in 100 of the rate, 45 leaves 185 in 200, and from 60
        // up nothing is lost.
        const uint8_t p = static_cast<uint8_t>(int64_t{s->hull} * 100 / s->maxHull);
        if (p <= 30) rate = rate * 17 / 20;
        else if (p < 60) rate = rate * (p + 140) / 200;
    }
    if (unattended) rate *= kUnattendedScale;
    return static_cast<int32_t>(std::clamp<int64_t>(rate, 0, 0x7FFF));
}

void CShipMotion::TurnToward(const CShipManager& ships, bool unattended, uint8_t direction) {
    const int32_t rate = TurnRate(ships, unattended);
    const uint16_t target = static_cast<uint16_t>(direction * 256 + 128);
    // The 16-bit wrap gives the short way round: from heading 0xFF80 to direction 2 the difference
    // is 768, up through 0.
    const int32_t difference = static_cast<int16_t>(static_cast<uint16_t>(target - heading));
    if (std::abs(difference) <= rate) {
        heading = target;
        return;
    }
    const int shortStep = difference > 0 ? 1 : -1;
    const uint8_t from = Direction();
    // The courses of the arc from the heading to the direction, both ends
    // included, walked one way or the other.
    auto arcCost = [&](int step, bool* allFree) {
        int64_t sum = 0;
        *allFree = true;
        for (uint8_t c = from;; c = static_cast<uint8_t>(c + step)) {
            // A free course still costs 8, so length counts. A short arc of 10 courses with one
            // forbidden costs 9 * 8 + 255 = 327, while the long arc of 248 costs at least 1984
            // unless wholly free, when it counts as 0 and wins.
            sum += std::max<int>(blockedCourses[c], 8);
            if (blockedCourses[c] != 0) *allFree = false;
            if (c == direction) break;
        }
        return sum;
    };
    int step = shortStep;
    bool shortFree = false;
    const int64_t shortCost = arcCost(shortStep, &shortFree);
    if (!shortFree) {
        bool longFree = false;
        int64_t longCost = arcCost(-shortStep, &longFree);
        if (longFree) longCost = 0;
        if (longCost < shortCost) step = -shortStep;
    }
    // This cannot overshoot: the short way is longer than the rate here, and the long way is at
    // least 32768 against a rate of at most 32767.
    heading = static_cast<uint16_t>(heading + step * rate);
}

} // namespace velmora
