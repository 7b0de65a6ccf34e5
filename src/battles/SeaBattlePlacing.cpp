// Where a sea battle's ships start: each side in rows facing the other, the
// strongest first and the unarmed behind, with a little scatter drawn from
// the battle's own generator; and the pirate captain whose name the battle
// carries.

#include "battles/SeaBattle.h"

#include "battles/ShipActor.h"
#include "common/IntegerRoot.h"
#include "ships/Captain.h"
#include "ships/ShipManager.h"

#include <algorithm>

namespace velmora {

namespace {

// Starting rows: the first row's distance from the centre by side, the
// distance between rows and between ships of a row, and the gap that puts
// the unarmed ships behind the fighting line.
constexpr int32_t kFirstRowOut[2] = {250, 300};
constexpr int32_t kRowStart = 300;
constexpr int32_t kRowStep = 200;
constexpr int32_t kUnarmedRowStep = 400;
constexpr int32_t kShipSpacing = 200;
// A battle whose first ship lies on the midpoint faces this way.
constexpr int32_t kDiagonal = 181;

} // namespace

void CSeaBattle::FindPirateName(const CShipManager& sm) {
    pirateFirstName = pirateFamilyName = kNoName;
    for (uint8_t side = 0; side < 2 && side < participantCount; ++side) {
        if (participantMerchant[side] != kPirate) continue;
        const CConvoy* c = sm.GetConvoy(convoy[side]);
        const uint32_t leadShip = c ? c->lead : firstShipOfSide[side];
        const CShip* lead = leadShip < sm.ShipCount() ? sm.GetShip(static_cast<uint16_t>(leadShip)) : nullptr;
        if (lead && lead->HasCaptain(sm) && !sm.IsPersonFree(lead->captain)) {
            const CCaptain* captain = sm.GetPerson(lead->captain);
            pirateFirstName = captain->firstName;
            pirateFamilyName = captain->familyName;
        }
        break;
    }
}

void CSeaBattle::PlaceShips(const CShipManager& sm) {
    // Side 0 comes in from where its first ship met the other.
    const CShipActor* first = Actor(0);
    const CShip* s0 = first ? sm.GetShip(static_cast<uint16_t>(std::min<uint32_t>(first->motion.ship, 0xFFFF))) : nullptr;
    const int64_t dx = s0 ? (int64_t{s0->posX} - midpointX) >> 13 : 0;
    const int64_t dy = s0 ? (int64_t{s0->posY} - midpointY) >> 13 : 0;
    const int64_t len = IntegerSqrt(dx * dx + dy * dy);
    const int64_t ux = len ? dx * 256 / len : kDiagonal;
    const int64_t uy = len ? dy * 256 / len : kDiagonal;
    // Along u (outward) and across it, both in units of 1/256.
    auto out = [&](int64_t d, int64_t* x, int64_t* y) {
        *x = (d * ux) >> 8;
        *y = (d * uy) >> 8;
    };
    auto across = [&](int64_t d, int64_t* x, int64_t* y) {
        *x = (d * uy) >> 8;
        *y = (d * -ux) >> 8;
    };
    for (uint8_t side = 0; side < 2; ++side) {
        const uint16_t count = sideCount[side];
        if (count == 0) continue;
        const uint16_t firstSlot = side == 0 ? 0 : sideCount[0];
        const int64_t sign = side == 0 ? 1 : -1;
        const int64_t perRow = IntegerSqrt(count - 1) + 1;
        int64_t rowX = 0, rowY = 0;
        auto startRow = [&](int64_t distance) {
            int64_t ox, oy, ax, ay;
            out(sign * distance, &ox, &oy);
            across((perRow - 1) * 100, &ax, &ay);
            rowX = kAreaCentreX + ox - ax;
            rowY = kAreaCentreY + oy - ay;
        };
        startRow(kFirstRowOut[side]);
        int64_t rowDistance = kRowStart;
        bool behindLine = false;
        for (uint16_t i = 0; i < count; ++i) {
            CShipActor* actor = Actor(static_cast<uint16_t>(firstSlot + i));
            if (!actor) continue;
            const CShip* ship = sm.GetShip(static_cast<uint16_t>(std::min<uint32_t>(actor->motion.ship, 0xFFFF)));
            const int64_t r1 = NextRandom(), r2 = NextRandom();
            const int64_t x = rowX + ((((r1 & 127) - 64) * uy) >> 8);
            const int64_t y = rowY - ((((r2 & 127) - 64) * ux) >> 8);
            const uint8_t direction = static_cast<uint8_t>(((ship ? ship->heading : 0) - 5) * 16);
            actor->motion.x = static_cast<int32_t>(static_cast<uint32_t>(x) << 16);
            actor->motion.y = static_cast<int32_t>(static_cast<uint32_t>(y) << 16);
            actor->motion.heading = static_cast<uint16_t>(direction << 8);
            actor->motion.orderedHeading = direction;
            if (behindLine) actor->flags |= kActorFleeing;
            PlaceActorBoxes(actor->slot, x, y, ship ? ship->shipClass : 0);
            if (i + 1 == count) break;
            const CShipActor* next = Actor(static_cast<uint16_t>(firstSlot + i + 1));
            if (actor->GetFirePower(sm) >= 1 && next && next->GetFirePower(sm) < 1) {
                rowDistance += kUnarmedRowStep;
                startRow(rowDistance);
                // Unarmed ships behind side 1's fighting line try to get away.
                if (side == 1) behindLine = true;
            } else if ((i + 1) % perRow != 0) {
                int64_t ax, ay;
                across(kShipSpacing, &ax, &ay);
                rowX += ax;
                rowY += ay;
            } else {
                rowDistance += kRowStep;
                startRow(rowDistance);
            }
        }
    }
}

} // namespace velmora
