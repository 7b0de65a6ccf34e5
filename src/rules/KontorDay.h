#pragma once
// What a trading office does beyond its own record: its day with its
// trading, what it takes from its owner's ships, and the news of a fire.

#include <cstdint>

namespace velmora {

class CGameState;
class CKontor;
class CMerchant;
class CTown;

// The office's day: rents, the businesses' production and wages, the staff
// and guards, the trading with the town, the overflow fee and the building
// of a new office. Run by the town's day in the town's office order.
void KontorDailyUpdate(CGameState& state, CKontor& office);
// The office's trading with its town: the administrator's by the price
// limits, the buying of raw materials up to the day's use, and a computer
// merchant's office keeping its minimum stock. `owner` and `town` are the
// office's.
void AdministratorTrade(CGameState& state, CKontor& office, CMerchant& owner, CTown& town);
void BuyToMinimum(CGameState& state, CKontor& office, CMerchant& owner, CTown& town);
void ComputerOfficeTrade(CGameState& state, CKontor& office, CMerchant& owner, CTown& town);
// Takes goods for a purchase or a transfer. A store that holds enough
// gives alone; a store short of it lets the owner's ships lying in the
// town give first, then gives what it has. `amount` gets what could not be
// found.
void TakeGoods(CGameState& state, CKontor& office, int good, int32_t* amount);

// A fire in the office's warehouse: the three largest stocks burn in part
// and, when anything was lost, the owner gets letter 117. Returns whether
// anything was lost.
bool WarehouseFire(CGameState& state, CKontor& office, uint32_t tick);

} // namespace velmora
