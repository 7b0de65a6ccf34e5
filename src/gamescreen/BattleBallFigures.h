#pragma once
// The cannon balls of the battle the town view shows, drawn as ball
// figures: the battle moves its ball sprites through the game view, and
// each ball's figure follows its sprite at the sprite's height over the
// water. Without the ball's picture the sprite's plain ball stays.

#include <cstdint>

namespace velmora {

class CLightningView;

// The ball sprite `sprite` (0: a new one) shown at (x, y) view pixels,
// `height` over the water; its figure made or moved there. The sprite's
// id, which the battle keeps.
uint32_t ShowBattleBallFigure(CLightningView& view, uint32_t sprite, int32_t x, int32_t y, int32_t height,
                              uint8_t direction);
// Before the sprite goes: its ball's figure leaves the view.
void ReleaseBattleBallFigure(CLightningView& view, uint32_t sprite);

} // namespace velmora
