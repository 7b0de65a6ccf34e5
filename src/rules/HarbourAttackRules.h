#pragma once
// The steps of an attack on a town or a pirate settlement that reach beyond
// the attack itself: its start from the place's buildings and ships, the
// ships that join it, their starting rows, the question put to a person and
// the hand-over of the view. The record keeps its fields
// (battles/HarbourAttack.h); these take the game state and the attack.

#include <cstdint>
#include <string>

namespace velmora {

class CGameState;
class CHarbourAttack;
class CHarbourAttackActor;
class CShip;
class CShipActor;
class CSeaBattleList;
class CShipManager;

// The convoy of `ship` attacks the place (a town index, or 254 - n for
// pirate settlement n) in the slot's attack; an attack that ends at once
// (nobody to fight, or nothing to fight with) is finished and freed then.
// False when the slot holds no attack.
bool StartHarbourAttack(CGameState& state, CSeaBattleList& list, uint8_t slot, uint16_t ship, uint8_t target);
// The same on the attack itself.
void StartHarbourAttack(CGameState& state, CHarbourAttack& attack, uint16_t ship, uint8_t target);
// The ship (with its convoy, when it has one) joins a running attack on the
// side of its owner, in front of its side's list, entering at the edge.
void AddHarbourAttackShips(CGameState& state, CHarbourAttack& attack, uint16_t ship);
// A joiner's entry point on its side's edge, clear of the earlier ships.
void PlaceJoiningShip(CHarbourAttack& attack, uint16_t slot, const CShipManager& ships);
// The starting rows of both sides, between the town and the open sea.
void PlaceHarbourShips(CGameState& state, CHarbourAttack& attack);
// The attack begins; with `show`, its ships take their rows and the local
// person who steers sees the harbour.
void BeginHarbourAttack(CGameState& state, CHarbourAttack& attack, bool show);
// The local person takes the command of his ships and sees the harbour.
void TakeHarbourCommand(CGameState& state, CHarbourAttack& attack);
// The question put to participant p, the local person, at the start.
std::string HarbourAttackQuestion(CGameState& state, CHarbourAttack& attack, uint8_t p, uint16_t ship);

// --- The ships' conduct in the harbour (HarbourAttackConduct.cpp) ---
// An automatic ship's choice to flee (an attacker) or to regroup at its
// side's centre (a defender), from the sides' totals of the step.
void DecideHarbourFlight(CGameState& state, CHarbourAttack& attack, CShipActor& actor, const CShip& s);
// The ship's conduct after that choice: without a target, dropping one,
// pursuing a ship or a gun, or in flight. True when the step ends there
// (the boxes refreshed, nothing fired).
bool HarbourConduct(CGameState& state, CHarbourAttack& attack, CHarbourAttackActor& actor, uint8_t windDirection);
// The draw of an enemy: the opposing ships by their weights and, for an
// attacker, the standing guns by 13107200 over their value; a draw into
// the guns' share takes the first gun still standing.
void ChooseHarbourTarget(CGameState& state, CHarbourAttack& attack, CShipActor& actor);
// The courses the ship's way over the water shuns: toward land, and while
// it has a goal and does not flee, every way that does not lead downhill
// on the distance grid (rebuilt when the goal moved to another cell).
void MarkGridCourses(const CHarbourAttack& attack, CHarbourAttackActor& actor);
// A gun takes damage; a gun used up is destroyed: its building burns, its
// box goes, and it never fires again.
void DamageHarbourGun(CGameState& state, CHarbourAttack& attack, uint8_t gun, int32_t damage);
// One step of a standing gun: it reloads, or fires at the nearest attacker
// within its reach that no defender's ship hides (a ball in flight, or
// unattended the damage at once).
void FireHarbourGun(CGameState& state, CHarbourAttack& attack, uint8_t gun);
// Whether the ball's track of this step crosses the diamond of the gun's
// box (its corners 34 from the gun).
bool BallHitsHarbourGun(const CHarbourAttack& attack, uint8_t gun, uint16_t ball);
// A ball that crosses into a gun's diamond damages the gun and is gone; its
// shooter's side counts the volley, and firing on a town is an offence.
void BallReachesHarbourGun(CGameState& state, CHarbourAttack& attack, uint8_t gun, uint16_t ball);
// The coast pushes a ship that touches land back toward the water; nothing
// while the cells around it are all water.
void PushOffLand(CGameState& state, CHarbourAttack& attack, uint16_t slot);
// Whether the ship's hull lies on the town-map tile (its centre inside the
// tile's diamond, or an edge of its outline crossing one of the diamond's).
bool HullTouchesTile(const CGameState& state, const CHarbourAttack& attack, const CShipActor& actor, int32_t column,
                     int32_t row);
// A defender who steers here and whose ships are all out while guns still
// stand watches on for a while (another merchant than the attacker), and
// learns that he fled when his own ship sailed away. Local only.
void CheckHarbourSurrender(CGameState& state, CHarbourAttack& attack, bool defendersOut);
// The watching defender's delay runs by `steps`; when it is over he lets go
// of the view, and the battle hands his side to the computer by command.
void RunHarbourSurrenderDelay(CGameState& state, CHarbourAttack& attack, uint32_t steps);

// After loading: the gun points and boxes, the map offsets and the
// passability grid, which the save does not keep, are made again from the
// place's files and the saved gun cells; nothing once they stand.
void RebuildHarbourAttack(CGameState& state, CHarbourAttack& attack);
// Whether the town-map tile (column, row) of the harbour is water: a water
// code of the place's building grid (a town's shifted by its offsets), or
// beyond the grid.
bool IsHarbourWaterTile(const CGameState& state, const CHarbourAttack& attack, int32_t column, int32_t row);
// Whether the town-map tile under a view point (the area's y scaled by
// 22 / 34) is land.
bool IsHarbourLand(const CGameState& state, const CHarbourAttack& attack, int32_t x, int32_t y);
// The place's passability grid from its land tiles, the area box, and a
// settlement's offsets (from where its land lies).
void BuildPassabilityGrid(CGameState& state, CHarbourAttack& attack);
// The attack is taken out of its list: the accusation of the attackers, the
// results for every convoy that fought, the settlement's ships home.
void EndHarbourAttack(CGameState& state, CHarbourAttack& attack);
// Any running attack on the place, or the list's kNoBattle.
uint8_t FindAnyHarbourAttack(const CSeaBattleList& list, uint8_t target);
// The fight is over (winner 0: the attackers took the place).
void FinishHarbourAttack(CGameState& state, CHarbourAttack& attack, uint8_t winner);

} // namespace velmora
