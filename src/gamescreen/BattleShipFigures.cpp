/*
 * Lets a harbour-ship figure stand in for each ship sprite of the battle. The sprite holds the
 * truth about place, direction and sails, and the figure is set from it after every change.
 * Figures are looked up by the sprite's ship number, not by a stored slot, so a figure that
 * already exists for the ship is taken over. Arrow and release do nothing while the ship has no
 * figure.
 */
#include "gamescreen/BattleShipFigures.h"

#include "creatures/HarbourShip.h"
#include "townview/BattleSpriteSet.h"
#include "townview/CreatureArray.h"
#include "townview/HarbourShipFigure.h"
#include "townview/LightningView.h"

#include <algorithm>

namespace velmora {

namespace {

const CBattleSpriteSet::Sprite* ShipSprite(CLightningView& view, uint32_t sprite) {
    const CBattleSpriteSet::Sprite* s = view.BattleSprites().Get(sprite);
    return s && s->kind == CBattleSpriteSet::Kind::Ship ? s : nullptr;
}

CIsoShip* FigureOf(uint16_t ship) { return dynamic_cast<CIsoShip*>(CHarbourShipFigure::FindShip(ship)); }

// The sprite's sails, 0 furled to 4 full, pick the figure's pose.
uint8_t PoseOf(const CBattleSpriteSet::Sprite& s) { return uint8_t(std::min<uint32_t>(s.sails, CIsoShip::kPoses - 1)); }

} // namespace

void FollowBattleShip(CLightningView& view, uint32_t sprite) {
    const CBattleSpriteSet::Sprite* s = ShipSprite(view, sprite);
    if (!s) return;
    if (CIsoShip* figure = FigureOf(s->ship)) {
        figure->SetPose(s->x, s->y, s->direction, PoseOf(*s));
        return;
    }
    // A class beyond the last is drawn as the last one, which keeps the picture index below within
    // the known classes.
    const uint8_t shipClass = uint8_t(std::min<uint32_t>(s->shipClass, CIsoShip::kClasses - 1));
    // A data set without ship pictures keeps the plain hulls.
    if (!CIsoShip::Variant(CIsoShip::SpriteIndex(shipClass, 0, PoseOf(*s)))) return;
    if (view.AddCreature(s->x << 16, s->y << 16, CIsoShip::kTypeCode,
                         CIsoShip::SpawnParam(s->ship, shipClass, PoseOf(*s)), s->direction, 0, nullptr))
        view.BattleSprites().SetDrawnByFigure(sprite, true);
}

void ShowBattleShipArrow(CLightningView& view, uint32_t sprite, int32_t toX, int32_t toY, bool fixed) {
    const CBattleSpriteSet::Sprite* s = ShipSprite(view, sprite);
    CIsoShip* figure = s ? FigureOf(s->ship) : nullptr;
    if (!figure) return;
    figure->ShowTargetArrow({s->x, s->y}, {toX, toY}, fixed ? 1 : 0);
}

void ReleaseBattleShipFigure(CLightningView& view, uint32_t sprite) {
    const CBattleSpriteSet::Sprite* s = ShipSprite(view, sprite);
    CIsoShip* figure = s ? FigureOf(s->ship) : nullptr;
    if (!figure) return;
    // The figure goes only if its slot in the table still holds this very object; otherwise the
    // call would remove whatever creature has the slot now.
    if (CCreatureArray* table = figure->GetTable(); table && table->GetAt(figure->GetSlot()) == figure)
        table->RemoveFinished(figure->GetSlot());
}

} // namespace velmora
