#pragma once
// A ship in an attack on a town or a pirate settlement. It finds its way
// over the harbour's water with a distance grid toward its goal, and fights
// in the smaller harbour area; its conduct is the rules' step.

#include "battles/ShipActor.h"

#include <array>
#include <cstdint>

namespace velmora {

class CHarbourAttack;

class CHarbourAttackActor : public CShipActor {
public:
    // Unreached water in the distance grid, and the most steps it counts.
    static constexpr uint8_t kUnreached = 255;
    static constexpr uint8_t kMostDistance = 254;

    static constexpr int kGridSide = 64;
    static constexpr uint16_t kNoCell = 0xFFFF;

    CHarbourAttackActor(const CShipManager& ships, uint32_t ship, CShipScene* scene, uint16_t slot, uint8_t participant)
        : CShipActor(ships, ship, scene, slot, participant) {
        motion.largeArea = 0;
    }
    CHarbourAttackActor(CShipScene* owner, uint16_t actorSlot) : CShipActor(owner, actorSlot) { motion.largeArea = 0; }

    // The grid toward the area point: 1 at its nearest water cell, then 2
    // more for each straight step and 3 for each diagonal one over water.
    void BuildDistanceGrid(const CHarbourAttack& attack, int32_t x, int32_t y);
    // The water cell nearest the cell, looked for in squares around it
    // within the grid; the cell itself when there is no water at all.
    static void FindWaterCell(const CHarbourAttack& attack, int* column, int* row);

    // Per cell, [column][row]: the steps to the goal's cell over water (1 at
    // the goal), 0 on land, 255 on water the walk did not reach. Not saved:
    // built again at the first step that needs it.
    std::array<std::array<uint8_t, kGridSide>, kGridSide> distance{};
    // The goal's cell the grid was built for.
    uint16_t gridColumn = kNoCell;
    uint16_t gridRow = kNoCell;
};

} // namespace velmora
