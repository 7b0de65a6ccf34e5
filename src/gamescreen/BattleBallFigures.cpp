/*
 * Keeps a cannon ball figure in step with each ball sprite of the battle. The sprite is placed
 * first and remembers its figure's slot; later calls find the figure through that slot and move
 * it, or make one if there is none. Release takes the figure out and must come while the sprite
 * still exists, because the slot is known only there.
 */
#include "gamescreen/BattleBallFigures.h"

#include "creatures/Shots.h"
#include "townview/BattleSpriteSet.h"
#include "townview/CreatureArray.h"
#include "townview/LightningView.h"

#include <algorithm>

namespace velmora {

namespace {

const CBattleSpriteSet::Sprite* BallSprite(CLightningView& view, uint32_t sprite) {
    const CBattleSpriteSet::Sprite* s = view.BattleSprites().Get(sprite);
    return s && s->kind == CBattleSpriteSet::Kind::Ball ? s : nullptr;
}

// Slot 0 means no figure yet. The cast yields null if the slot holds some other kind of creature.
CCannonBall* FigureOf(CLightningView& view, const CBattleSpriteSet::Sprite& s) {
    return s.figure ? dynamic_cast<CCannonBall*>(view.GetCreatures().GetAt(s.figure)) : nullptr;
}

// The battle's height over the water, seen flattened as the ground is.
uint16_t DrawnHeight(int32_t height) { return uint16_t(std::clamp<int64_t>(int64_t(height) * 22 / 34, 0, 0xFFFF)); }

} // namespace

uint32_t ShowBattleBallFigure(CLightningView& view, uint32_t sprite, int32_t x, int32_t y, int32_t height,
                              uint8_t direction) {
    const uint32_t id = view.BattleSprites().ShowBall(sprite, x, y, height, direction);
    const CBattleSpriteSet::Sprite* s = BallSprite(view, id);
    if (!s) return id;
    if (CCannonBall* ball = FigureOf(view, *s)) {
        ball->MoveTo(x, y, direction, DrawnHeight(height));
        return id;
    }
    // A data set without the ball's picture keeps the plain balls.
    if (CCannonBall::ClassData().FrameCount(0) == 0) return id;
    // Positions go in as 16.16 fixed point, hence the shift, while MoveTo above takes plain
    // pixels. The height is scaled by 22/34 in both cases, so 340 is drawn as 220.
    if (CCreature* ball = view.AddCreature(x << 16, y << 16, CCannonBall::kTypeCode, DrawnHeight(height), direction,
                                           0, nullptr))
        view.BattleSprites().SetDrawnByFigure(id, true, ball->GetSlot());
    return id;
}

void ReleaseBattleBallFigure(CLightningView& view, uint32_t sprite) {
    const CBattleSpriteSet::Sprite* s = BallSprite(view, sprite);
    CCannonBall* ball = s ? FigureOf(view, *s) : nullptr;
    if (!ball) return;
    view.GetCreatures().RemoveFinished(ball->GetSlot());
}

} // namespace velmora
