// The fight of an attack on a town or a pirate settlement: the guns, the
// coast and the harbour's water.

#include "battles/BattleList.h"
#include "battles/BattleShot.h"
#include "battles/Direction.h"
#include "battles/HarbourAttack.h"
#include "battles/HullOutline.h"
#include "battles/ShipActor.h"
#include "rules/BuildingFires.h"
#include "rules/EventDispatch.h"
#include "rules/HarbourAttackRules.h"
#include "rules/SeaBattleRules.h"
#include "rules/ShipBattleRules.h"
#include "ships/PirateNest.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Event.h"
#include "world/HarbourCut.h"
#include "world/Random.h"
#include "world/TileGeometry.h"
#include "world/Town.h"
#include "world/TownGrid.h"
#include "world/World.h"

#include <algorithm>
#include <cstdlib>

namespace velmora {

namespace {

// The explosion of a destroyed gun and its sound, in the shown harbour.
constexpr uint32_t kGunDestroyedFrame = 0x400030;
constexpr uint32_t kGunDestroyedSound = 61100;
// A gun's reach (squared), its reload and its hit factor: the power of
// level x 90 at the gun falls to none at the end of its reach.
constexpr int64_t kGunReach = 720;
constexpr int64_t kGunReach2 = kGunReach * kGunReach;
constexpr uint8_t kGunReload = 150;
constexpr int64_t kGunHitFactor = 90;
constexpr int64_t kBallDamagePerPoint = 2800;
// The ball leaves the gun this far toward its aim on each axis.
constexpr int32_t kMuzzleReach = 17;
// A defender's ship covers an attacker behind it (or not more than this
// much in front of it) within 4000 / its distance of the line of fire, or
// from every side when it lies this close to the gun.
constexpr int64_t kCoverDepth = 80;
constexpr int64_t kCoverWidth = 4000;
constexpr int64_t kCloseCover = 32;
constexpr uint8_t kUnattendedSteps = 16;
constexpr uint32_t kGunShotSound = 61020;
// A ball's hit on a gun: its offence, the explosion, the sound and the
// pieces flying off, one for every 2800 points of damage and at least one.
constexpr uint8_t kGunHitOffence = 14;
constexpr uint32_t kGunHitFrame = 0x100020;
constexpr uint32_t kGunHitSound = 61090;
constexpr int32_t kDamagePerDebris = 2800;
constexpr int32_t kDebrisSpread = 16;
constexpr uint32_t kDebrisFrame = 0;
// The coast: a land tile pushes a ship that touches land away by its
// weight, by where it lies from the ship's tile (two columns and four rows
// each way); the ship turns off it half a step and loses speed.
constexpr int32_t kTileHalf = 17;
constexpr int64_t kCoastWeights[5][9] = {
    {0, 0, 0, 18, 20, 18, 0, 0, 0},     {0, 28, 43, 55, 60, 55, 43, 28, 0}, {20, 40, 60, 80, 0, 80, 60, 40, 20},
    {0, 28, 43, 55, 60, 55, 43, 28, 0}, {0, 0, 0, 18, 20, 18, 0, 0, 0},
};
constexpr int64_t kCoastPushBase = 8192;
constexpr uint16_t kCoastTurn = 0x80, kUnattendedCoastTurn = 0x200;
constexpr uint32_t kCoastSound = 60080;
// The settings' difficulty scales a gun's hits on and for human merchants.
constexpr uint8_t kEasiestDifficulty = 0, kHardestDifficulty = 2;
// Steps a defender whose ships are all out still watches his town.
constexpr uint16_t kSurrenderSteps = 250;
constexpr const char* kFledText =
    "\\c\\f3_Ataque sobre la ciudad\n\n\\l\\f1_Has huido en tu barco patrulla, dejando a la ciudad a merced de los piratas.";

int32_t ClampI32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

// The first four gun buildings of a list, as the start took them: the one
// at the cell, or false.
bool HasGunBuilding(const std::vector<CTownBuilding>& items, uint16_t head, uint8_t column, uint8_t row) {
    int seen = 0;
    size_t steps = 0;
    for (uint16_t i = head; i < items.size() && steps++ <= items.size() && seen < CHarbourAttack::kGuns;
         i = items[i].next) {
        const CTownBuilding& b = items[i];
        if (b.kind != CHarbourAttack::kBombardKind && b.kind != CHarbourAttack::kCannonKind) continue;
        ++seen;
        if (b.row == column && b.col == row) return true;
    }
    return false;
}

// The building grid of the attacked place, or none.
const CTownGrid* PlaceGrid(const CGameState& state, const CHarbourAttack& attack) {
    if (attack.IsNest()) {
        const CPirateNest* nest = state.ships.Nest(attack.NestIndex());
        return nest ? nest->grid.get() : nullptr;
    }
    const CTown* town = state.world.GetTown(attack.target);
    return town ? &town->grid : nullptr;
}

} // namespace

void DamageHarbourGun(CGameState& state, CHarbourAttack& attack, uint8_t gunIndex, int32_t damage) {
    if (gunIndex >= CHarbourAttack::kGuns) return;
    HarbourGun& gun = attack.guns[gunIndex];
    if (gun.value <= 0) return;
    if (damage < gun.value) {
        gun.value -= damage;
        return;
    }
    // The gun's building burns down, on every machine at the same tick.
    bool found = false;
    if (attack.IsNest()) {
        if (const CPirateNest* nest = state.ships.Nest(attack.NestIndex()))
            found = HasGunBuilding(nest->items, 0, gun.column, gun.row);
    } else if (const CTown* town = state.world.GetTown(attack.target)) {
        found = HasGunBuilding(town->buildings, town->defenceHead, gun.column, gun.row);
    }
    if (found) {
        if (CEvent* ev = state.events.Schedule(state.world.tick)) {
            ev->type = EREIGNIS_TURMFEUER;
            ev->params = {};
            ev->SetU16At(fire::kItem, 0xFFFF);
            ev->SetU16At(fire::kLeft, 0);
            ev->SetU16At(fire::kRow, gun.column);
            ev->SetU16At(fire::kCol, gun.row);
            ev->SetU8At(fire::kTown, attack.target);
            ev->SetU8At(fire::kFirstRun, 1);
            // Several players share one tick's queue: the fire starts now,
            // before another machine's turn can look at the building.
            if (state.seat.severalPlayers) DispatchEvents(state, state.world.tick);
        }
    }
    if (attack.IsShown()) {
        GameView().AddBattleEffect(gun.x, gun.y * kBattleViewYNum / kBattleViewYDen, kGunDestroyedFrame, 0);
        GameView().PlayBattleSound(kGunDestroyedSound, gun.x, gun.y * kBattleViewYNum / kBattleViewYDen);
    }
    gun.x = -1;
    gun.value = 0;
    if (attack.IsBoxUsed(gun.box)) attack.RemoveBox(gun.box);
    gun.box = 0xFFFF;
    attack.lastLeavingKind = 1;
}

void FireHarbourGun(CGameState& state, CHarbourAttack& attack, uint8_t gunIndex) {
    if (gunIndex >= CHarbourAttack::kGuns) return;
    HarbourGun& gun = attack.guns[gunIndex];
    if (gun.value <= 0) return;
    const bool unattended = attack.unattended != 0;
    if (gun.reload > 0) {
        // An unattended step stands for sixteen.
        gun.reload = unattended ? static_cast<uint8_t>(gun.reload < kUnattendedSteps ? 0 : gun.reload - kUnattendedSteps)
                                : static_cast<uint8_t>(gun.reload - 1);
        return;
    }
    // The nearest attacker within reach, aimed where the ball will find it,
    // that no defender's ship covers in the line of fire.
    CShipActor* target = nullptr;
    PredictedOffset aim;
    int64_t best = kGunReach2;
    ForEachOfSide(attack, 0, [&](CShipActor& a) {
        if (a.flags & kActorOutOfFight) return;
        const PredictedOffset p = PredictOffsetFrom(gun.x, gun.y, a, unattended);
        const int64_t d2 = p.Distance2();
        if (d2 > best) return;
        const int64_t reach = DistanceRoot(d2);
        const uint8_t bearing = DirectionFromVector(ClampI32(p.dx), ClampI32(p.dy));
        bool covered = false;
        ForEachOfSide(attack, 1, [&](CShipActor& d) {
            const int64_t dx = int64_t{d.motion.WorldX()} - gun.x, dy = int64_t{d.motion.WorldY()} - gun.y;
            const int64_t distance = DistanceRoot(dx * dx + dy * dy);
            const int tolerance = distance < kCloseCover ? 128 : static_cast<int>(kCoverWidth / std::max<int64_t>(distance, 1));
            int turn = static_cast<uint8_t>(DirectionFromVector(ClampI32(dx), ClampI32(dy)) - bearing);
            if (turn > 128) turn = 256 - turn;
            covered = covered || (turn <= tolerance && distance >= reach - kCoverDepth);
        });
        if (covered) return;
        best = d2;
        target = &a;
        aim = p;
    });
    if (!target) return;

    // Full strength at the gun, none at the end of its reach.
    const int64_t reach = DistanceRoot(best);
    const int64_t full = int64_t{gun.level} * kGunHitFactor;
    int64_t d = full - full * reach / kGunReach;
    const uint8_t difficulty = state.settings.princeActivity;
    if (IsParticipantHuman(state, attack, 0)) {
        if (difficulty == kEasiestDifficulty) d = d * 11 / 10;
        else if (difficulty == kHardestDifficulty) d = d * 19 / 20;
    }
    if (IsParticipantHuman(state, attack, 1)) {
        if (difficulty == kEasiestDifficulty) d = d * 19 / 20;
        else if (difficulty == kHardestDifficulty) d = d * 11 / 10;
    }
    const int32_t damage = ClampI32(std::max<int64_t>(d * kBallDamagePerPoint / 100, 1));
    const int64_t aimX = gun.x + aim.dx, aimY = gun.y + aim.dy;
    const int32_t startX = gun.x + (aimX < gun.x ? -kMuzzleReach : kMuzzleReach);
    const int32_t startY = gun.y + (aimY < gun.y ? -kMuzzleReach : kMuzzleReach);
    gun.reload = kGunReload;
    if (unattended) {
        TakeDamage(state, *target, damage, CShipActor::kDerivedCrewLoss, 3);
        return;
    }
    const uint16_t shotSlot = attack.AllocShotSlot();
    if (shotSlot == CSeaBattle::kNoShot) return;
    attack.shots[shotSlot].Launch(attack, shotSlot, static_cast<int16_t>(std::clamp<int64_t>(aimX, INT16_MIN, INT16_MAX)),
                                  static_cast<int16_t>(std::clamp<int64_t>(aimY, INT16_MIN, INT16_MAX)), startX, startY,
                                  damage, 1, true, CBattleShot::kNoShooter, CBattleShot::kGunLaunchHeight);
    if (attack.IsShown())
        GameView().PlayBattleSound(kGunShotSound, gun.x, gun.y * kBattleViewYNum / kBattleViewYDen);
}

bool BallHitsHarbourGun(const CHarbourAttack& attack, uint8_t gunIndex, uint16_t ball) {
    if (gunIndex >= CHarbourAttack::kGuns || ball >= attack.shots.size() || !attack.ShotInFlight(ball)) return false;
    const HarbourGun& gun = attack.guns[gunIndex];
    if (gun.value <= 0) return false;
    const CBattleShot& shot = attack.shots[ball];
    // This step's track, its whole part stretched by a unit each way, as a
    // ball's test against a hull takes it.
    auto reach = [&attack](int32_t velocity) {
        const int64_t whole = velocity / 65536 + (velocity > 0) - (velocity < 0);
        return attack.unattended ? whole * CShipMotion::kUnattendedScale : whole;
    };
    const int64_t ax = shot.WorldX(), ay = shot.WorldY();
    const int64_t bx = ax + reach(shot.velocityX), by = ay + reach(shot.velocityY);
    const int64_t r = CHarbourAttack::kGunBoxReach;
    const int64_t corners[5][2] = {{gun.x - r, gun.y}, {gun.x, gun.y - r}, {gun.x + r, gun.y}, {gun.x, gun.y + r},
                                   {gun.x - r, gun.y}};
    // Whether two segments meet, their end points included.
    auto side = [](int64_t px, int64_t py, int64_t qx, int64_t qy, int64_t x, int64_t y) {
        const int64_t c = (qx - px) * (y - py) - (qy - py) * (x - px);
        return (c > 0) - (c < 0);
    };
    auto within = [](int64_t p, int64_t q, int64_t v) { return std::min(p, q) <= v && v <= std::max(p, q); };
    for (int e = 0; e < 4; ++e) {
        const int64_t cx = corners[e][0], cy = corners[e][1], dx = corners[e + 1][0], dy = corners[e + 1][1];
        const int d1 = side(ax, ay, bx, by, cx, cy), d2 = side(ax, ay, bx, by, dx, dy);
        const int d3 = side(cx, cy, dx, dy, ax, ay), d4 = side(cx, cy, dx, dy, bx, by);
        if (d1 * d2 < 0 && d3 * d4 < 0) return true;
        if ((d1 == 0 && within(ax, bx, cx) && within(ay, by, cy)) || (d2 == 0 && within(ax, bx, dx) && within(ay, by, dy)) ||
            (d3 == 0 && within(cx, dx, ax) && within(cy, dy, ay)) || (d4 == 0 && within(cx, dx, bx) && within(cy, dy, by)))
            return true;
    }
    return false;
}

void BallReachesHarbourGun(CGameState& state, CHarbourAttack& attack, uint8_t gunIndex, uint16_t ball) {
    if (!BallHitsHarbourGun(attack, gunIndex, ball)) return;
    CBattleShot& shot = attack.shots[ball];
    if (shot.shooter != CBattleShot::kNoShooter) {
        if (const CShipActor* shooter = attack.Actor(shot.shooter)) {
            uint8_t& volleys = attack.volleyCounters[attack.SideOf(shooter->participant)];
            volleys = static_cast<uint8_t>(std::min<int>(volleys + 1, kMostVolleys));
        }
        const uint16_t firedBy = shot.shooter;
        for (uint16_t s = 0; s < attack.shots.size(); ++s)
            if (attack.ShotInFlight(s) && attack.shots[s].shooter == firedBy) attack.shots[s].shooter = CBattleShot::kNoShooter;
    }
    const HarbourGun& gun = attack.guns[gunIndex];
    const int32_t x = gun.x, y = gun.y * kBattleViewYNum / kBattleViewYDen;
    const int32_t damage = shot.damage;
    DamageHarbourGun(state, attack, gunIndex, damage);
    // Firing on a town's guns is an offence against the town.
    if (attack.pirateBits == 1) attack.RaiseOffenceLevel(kGunHitOffence);
    if (attack.IsShown()) {
        GameView().AddBattleEffect(x, y, kGunHitFrame, 0);
        GameView().PlayBattleSound(kGunHitSound, x, y);
        CRand& draw = InterfaceRand();
        for (int32_t k = 0; k < std::max(1, damage / kDamagePerDebris); ++k) {
            const int32_t dx = static_cast<int32_t>(draw.Next() % (2 * kDebrisSpread)) - kDebrisSpread;
            const int32_t dy = static_cast<int32_t>(draw.Next() % (2 * kDebrisSpread)) - kDebrisSpread;
            GameView().AddBattleEffect(x + dx, y + dy, kDebrisFrame, 0);
        }
    }
    shot.Remove();
}

bool HullTouchesTile(const CGameState& state, const CHarbourAttack& attack, const CShipActor& actor, int32_t column,
                     int32_t row) {
    const TilePixel centre = TileAnchor(kStandardTileShape, column, row);
    const int64_t px = centre.x, py = int64_t{centre.y} * kBattleViewYDen / kBattleViewYNum;
    const int64_t x = actor.motion.WorldX(), y = actor.motion.WorldY();
    // Inside the tile's diamond, tested on the sums and differences.
    const int64_t sum = (x - px) + (y - py), difference = (x - px) - (y - py);
    if (std::llabs(sum) <= kTileHalf && std::llabs(difference) <= kTileHalf) return true;
    const HullPoint corners[5] = {{ClampI32(px - kTileHalf), ClampI32(py)}, {ClampI32(px), ClampI32(py - kTileHalf)},
                                  {ClampI32(px + kTileHalf), ClampI32(py)}, {ClampI32(px), ClampI32(py + kTileHalf)},
                                  {ClampI32(px - kTileHalf), ClampI32(py)}};
    const CShip* s = state.ships.GetShip(static_cast<uint16_t>(std::min<uint32_t>(actor.motion.ship, 0xFFFF)));
    const HullShape hull = PlaceHull(static_cast<uint8_t>(s ? s->shipClass & 3 : 0), actor.motion.Direction(),
                                     actor.motion.WorldX(), actor.motion.WorldY());
    for (int e = 0; e < kHullPoints; ++e)
        for (int d = 0; d < 4; ++d)
            if (SegmentsCross(EdgeStart(hull, e), EdgeEnd(hull, e), corners[d], corners[d + 1])) return true;
    (void)attack;
    return false;
}

void PushOffLand(CGameState& state, CHarbourAttack& attack, uint16_t slot) {
    CShipActor* actor = attack.Actor(slot);
    if (!actor || (actor->flags & kActorOutOfFight)) return;
    CShipMotion& m = actor->motion;
    int column = 0, row = 0;
    CHarbourAttack::PointToCell(m.WorldX(), m.WorldY(), &column, &row);
    bool open = true;
    for (int dc = -1; dc <= 1; ++dc)
        for (int dr = -1; dr <= 1; ++dr) open = open && attack.IsWaterCell(column + dc, row + dr);
    if (open) return;
    const TileIndex tile = TileUnder(kStandardTileShape, m.WorldX(), m.WorldY() * kBattleViewYNum / kBattleViewYDen);
    bool touches = false;
    int64_t fx = 0, fy = 0;
    for (int dx = -2; dx <= 2; ++dx)
        for (int dy = -4; dy <= 4; ++dy) {
            const int32_t c = tile.col + dx, r = tile.row + dy;
            if (IsHarbourWaterTile(state, attack, c, r)) continue;
            touches = touches || HullTouchesTile(state, attack, *actor, c, r);
            const int64_t w = kCoastWeights[dx + 2][dy + 4];
            fx += dx < 0 ? -w : dx > 0 ? w : 0;
            fy += dy < 0 ? -w : dy > 0 ? w : 0;
        }
    if (!touches || (fx == 0 && fy == 0)) return;
    fx = (fx * 256 + 112) / 224;
    fy = (fy * 256 + 172) / 344;
    const uint8_t toLand = DirectionFromVector(ClampI32(fx), ClampI32(fy));
    const bool unattended = attack.unattended != 0;
    const int64_t push = (int64_t{m.speed} >> 4) + kCoastPushBase;
    const int shift = unattended ? 10 : 12;
    m.x = static_cast<int32_t>(static_cast<uint32_t>(m.x) - static_cast<uint32_t>((int64_t{SineOf(toLand)} * push) >> shift));
    m.y = static_cast<int32_t>(static_cast<uint32_t>(m.y) + static_cast<uint32_t>((int64_t{CosineOf(toLand)} * push) >> shift));
    const int u = static_cast<uint8_t>(m.Direction() - toLand);
    const uint16_t turn = unattended ? kUnattendedCoastTurn : kCoastTurn;
    if (u >= 1 && u <= 63) m.heading = static_cast<uint16_t>(m.heading + turn);
    else if (u > 192) m.heading = static_cast<uint16_t>(m.heading - turn);
    m.speed -= m.speed / (unattended ? 16 : 64);
    if (attack.IsShown()) GameView().PlayBattleSound(kCoastSound, m.WorldX(), m.WorldY() * kBattleViewYNum / kBattleViewYDen);
}

void CheckHarbourSurrender(CGameState& state, CHarbourAttack& attack, bool defendersOut) {
    if (!defendersOut || !attack.AnyGunStanding() || attack.automatic[1]) return;
    // The defender's own ship sailed off: the battle's mark of it is the
    // game's, set alike on every machine.
    const CShipActor* leaving = attack.Actor(attack.lastLeavingActor);
    const bool fled = attack.lastLeavingKind == 0 && leaving && leaving->participant == 1;
    if (fled) attack.lastLeavingKind = 1;
    // What he sees stays on his machine: the view kept open a while, and
    // the word that he fled.
    if (attack.surrenderDelay != 0 || attack.participantMerchant[1] != state.seat.localMerchant) return;
    if (attack.participantMerchant[1] != attack.participantMerchant[0]) attack.surrenderDelay = kSurrenderSteps;
    if (!fled) return;
    attack.messageText = kFledText;
    if (!attack.list.parchmentBusy) attack.ShowPendingMessage();
    else attack.messagePending = 1;
}

void RunHarbourSurrenderDelay(CGameState&, CHarbourAttack& attack, uint32_t steps) {
    if (attack.surrenderDelay == 0) return;
    if (steps < attack.surrenderDelay) {
        attack.surrenderDelay = static_cast<uint16_t>(attack.surrenderDelay - steps);
        return;
    }
    attack.surrenderDelay = 0;
    // Saving on one machine must not change the battle on it alone: the
    // defender's side goes to the computer only through his command 150,
    // which the step queues once he no longer watches.
    const uint8_t slot = static_cast<uint8_t>(attack.battleIndex);
    if (attack.list.shownBattle != slot) return;
    GameView().ReleaseShownBattle();
    if (attack.list.shownBattle != slot) return;
    // No town view let go of it: the view's part is only the battle's.
    if (attack.messageShown) {
        attack.messageShown = 0;
        if (GameView().TextParchmentVisible()) GameView().CloseTextParchment();
        attack.list.parchmentBusy = 0;
    }
    attack.list.shownBattle = CSeaBattleList::kNoBattle;
}

void RebuildHarbourAttack(CGameState& state, CHarbourAttack& attack) {
    if (!attack.rebuildPending) return;
    attack.mapOffsetX = attack.mapOffsetY = 0;
    if (!attack.IsNest()) state.harbourCuts.Offsets(state.world, attack.target, attack.mapOffsetX, attack.mapOffsetY);
    for (uint16_t i = 0; i < CHarbourAttack::kGuns; ++i) {
        HarbourGun& g = attack.guns[i];
        // A gun destroyed before the save stays without a box.
        if (g.value <= 0) {
            g.x = g.y = -1;
            g.box = 0xFFFF;
            continue;
        }
        g.x = static_cast<int16_t>(CHarbourAttack::CellX(g.column + attack.mapOffsetX, g.row + attack.mapOffsetY));
        g.y = static_cast<int16_t>(CHarbourAttack::CellY(g.row + attack.mapOffsetY));
        g.box = attack.AddBox(kBoxGun, i, static_cast<int16_t>(g.x - CHarbourAttack::kGunBoxReach),
                              static_cast<int16_t>(g.y - CHarbourAttack::kGunBoxReach),
                              static_cast<int16_t>(g.x + CHarbourAttack::kGunBoxReach),
                              static_cast<int16_t>(g.y + CHarbourAttack::kGunBoxReach));
    }
    BuildPassabilityGrid(state, attack);
    attack.rebuildPending = 0;
}

void BuildPassabilityGrid(CGameState& state, CHarbourAttack& attack) {
    const CTownGrid* grid = PlaceGrid(state, attack);
    attack.layoutWidth = grid ? static_cast<uint32_t>(grid->rows) : 0;
    attack.layoutHeight = grid ? static_cast<uint32_t>(grid->cols) : 0;
    const bool nest = attack.IsNest();
    const CHarbourAttack::Land land =
        CHarbourAttack::LandOf(grid, nest ? 0 : attack.mapOffsetX, nest ? 0 : attack.mapOffsetY);
    attack.passable = land.passable;
    if (!attack.IsBoxUsed(attack.areaBox))
        attack.areaBox = attack.AddBox(kBoxHarbourArea, 0, 0, 0, CHarbourAttack::kAreaWidth, CHarbourAttack::kAreaHeight);
    if (nest) {
        const CHarbourAttack::AreaPoint offsets = CHarbourAttack::NestOffsets(land);
        attack.mapOffsetX = offsets.x;
        attack.mapOffsetY = offsets.y;
    }
}

bool IsHarbourWaterTile(const CGameState& state, const CHarbourAttack& attack, int32_t column, int32_t row) {
    const CTownGrid* grid = PlaceGrid(state, attack);
    if (!grid) return true;
    if (!attack.IsNest()) {
        column -= attack.mapOffsetX;
        row -= attack.mapOffsetY;
    }
    // The view's column is the grid's row.
    if (!grid->InGrid(column, row)) return true;
    return CHarbourAttack::IsWaterCode(grid->Cell(column, row));
}

bool IsHarbourLand(const CGameState& state, const CHarbourAttack& attack, int32_t x, int32_t y) {
    const TileIndex tile = TileUnder(kStandardTileShape, x, y);
    return !IsHarbourWaterTile(state, attack, tile.col, tile.row);
}

} // namespace velmora
