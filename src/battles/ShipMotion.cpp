#include "battles/ShipMotion.h"

#include "battles/Direction.h"

namespace velmora {

void CShipMotion::Init(int32_t worldX, int32_t worldY, uint8_t direction) {
    x = static_cast<int32_t>(static_cast<uint32_t>(worldX) << 16);
    y = static_cast<int32_t>(static_cast<uint32_t>(worldY) << 16);
    heading = static_cast<uint16_t>(direction << 8);
    sails = kFullSails;
    orderedHeading = kNoHeading;
}

void CShipMotion::SetGoal(int16_t worldX, int16_t worldY) {
    goalX = worldX;
    goalY = worldY;
    orderedHeading = DirectionFromVector(worldX - WorldX(), worldY - WorldY());
}

} // namespace velmora
