#pragma once
// The ships of the battle the town view shows, drawn as harbour-ship
// figures: the battle places and moves its sprites through the game view,
// and each ship's figure follows its sprite, turned as the sprite and under
// the sails it has set. Without ship pictures the sprite's plain hull stays.

#include <cstdint>

namespace velmora {

class CLightningView;

// After the ship sprite `sprite` was made or moved: its figure made or
// moved to the sprite.
void FollowBattleShip(CLightningView& view, uint32_t sprite);
// The course arrow of an order from the ship toward (toX, toY); a sent
// order's arrow fades, one being dragged stays.
void ShowBattleShipArrow(CLightningView& view, uint32_t sprite, int32_t toX, int32_t toY, bool fixed);
// Before the sprite goes: its ship's figure leaves the view.
void ReleaseBattleShipFigure(CLightningView& view, uint32_t sprite);

} // namespace velmora
