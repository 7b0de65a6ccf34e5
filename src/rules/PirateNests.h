#pragma once
// The pirates' settlements on the coast: setting one up, its day, its
// launches and homecomings, its defence against an alderman's task, and the
// prizes it takes in. The records are the ship manager's five slots
// (ships/PirateNest.h).

#include <cstdint>

namespace velmora {

class CGameState;
class CShip;

// The tick of the day on which the settlements run their day.
inline constexpr uint32_t kNestDayTick = 111;
// The settlement in slot s is the place 254 - s of the town view and the
// battles.
inline constexpr uint8_t kNestPlaceBase = 254;

// Command 180: the slot's settlement is dissolved (or an empty one made) and
// set up anew from the seed, the level (0..3) and the flags.
void SetupNest(CGameState& state, int slot, uint32_t seed, uint32_t level, uint32_t flags);
// Command 181: the settlement sends out a convoy of up to `count` ships
// armed to `strength` (-1: the merchants' average), or sells off a prize.
void LaunchPirates(CGameState& state, int slot, int count, int32_t strength);
// The settlement's day (tick & 255 == 111): repairs, crews and asks to
// launch.
void NestDailyStep(CGameState& state, int slot);
// A pirate convoy comes home: its plunder turns into strength.
void ReceiveConvoy(CGameState& state, int slot, uint16_t convoy);
// The ground plan and buildings are made and the defenders gathered into the
// settlement's own convoy.
void PrepareDefence(CGameState& state, int slot);
// Ships for an alderman's task against the settlement at `site`.
void AddTaskShips(CGameState& state, int slot, uint8_t site);
// After a battle at the settlement: its convoy breaks up; with no ship back
// and every storehouse destroyed, it is given up.
void AfterAttack(CGameState& state, int slot);
// More strength, berths, ships and storehouses.
void ReinforceNest(CGameState& state, int slot);
// A storehouse at (row, col) hit by fire; true while it still burns.
bool DamageNestBuilding(CGameState& state, int slot, int row, int col);
// Removes the settlement's ships and empties it.
void DissolveNest(CGameState& state, int slot);
// A new ship of the settlement (in its fleet and its harbour); its index.
uint16_t CreateNestShip(CGameState& state, int slot, int shipClass, bool withCaptain, int target);
// A berth more, when the settlement's strength wants one.
void AddNestBerth(CGameState& state, int slot);

// A free town-table entry for a settlement (not on a river, no town, no
// settlement): the (seed mod count)-th; entry 0 when none is free.
uint8_t ChooseNestSite(const CGameState& state, uint32_t seed);
// The first entry from `start` on (wrapping once) used by no town and no
// settlement; 0 when none is free.
uint8_t FindFreeSite(const CGameState& state, uint32_t start);
// Makes the ship a fighting pirate armed to `strength`, which it scales in
// place (-1 is first the merchants' average). Without a ship only the
// average is taken.
void ArmPirateShip(CGameState& state, CShip* ship, int32_t& strength);
// The merchants' average: the armament of every merchant ship armed at all,
// averaged (0 when none is); what ArmPirateShip starts from at -1, read only.
int32_t AverageMerchantArmament(const CGameState& state);
// Whether the pirate lead attacks the victim its look-out chose.
bool PirateJudgeVictim(CGameState& state, uint16_t pirate);

// The settlement nearest the town takes the ship into its fleet; with none,
// a new one is made in slot 0.
void TakeIntoNearestNest(CGameState& state, uint16_t ship, uint8_t town);

} // namespace velmora
