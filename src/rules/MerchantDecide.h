#pragma once
// The computer merchants' own decisions: the decision step of the merchant
// event, bids in the auctions, the way out of money trouble, the fresh start
// after a bankruptcy and the collection of a debt. The decision step runs on
// every machine alike; whatever draws the session's rand, and every command
// a decision posts, is the host's alone and reaches every machine as a
// queued command.

#include <cstdint>

namespace velmora {

class CEvent;
class CEventQueue;
class CGameState;
class CShip;
class CMerchant;
class CWorld;

// The merchant event (one per merchant): the merchant, and the three
// counters of his decision step.
struct MerchantEventLayout {
    static constexpr int kMerchant = 8;    // u16
    static constexpr int kOfficeStep = 10; // u8, 0..3
    static constexpr int kFleetStep = 11;  // u8, 0..30
    static constexpr int kHouseGate = 12;  // u8
};
// A human merchant's event only comes round again a month later.
inline constexpr uint32_t kHumanMerchantEventDelay = 7936;

// Schedules the merchant's event at `due` (the commands that create a
// merchant arm it); false when the queue is full.
bool ArmMerchantEvent(CEventQueue& events, uint16_t merchant, uint32_t due);
// The merchant event: a computer merchant's factor and decision step; a
// human's event waits a month. False (the record is freed) for a merchant
// index outside the merchants.
bool RunMerchantEvent(CGameState& state, uint16_t index, CEvent& ev);

// The decision step; gives the ticks until his next decision.
int32_t Decide(CGameState& state, uint16_t merchant, CEvent& ev);
// The minimum stock of every office: some days of the town's use of each
// good, rounded up to whole loads or barrels; the office trades by itself.
void SetOfficeTargets(CWorld& world, CMerchant& m);
// A special merchant arms a quarter of his fleet, one ship at a time.
void ArmShips(CGameState& state, CMerchant& m);
// Every ship gets a base town: two ships for each office town, four for
// the home town; large ships only where large ships may lie.
void AssignShipBases(CGameState& state, CMerchant& m);
// Joins the guild of the office town that esteems him most, when he can
// spare the fee (command 55, from the host).
void ConsiderGuild(CGameState& state, uint16_t merchant);
// Builds a house where one class of citizens is shortest of room (command
// 34, from the host).
void ConsiderHouse(CGameState& state, uint16_t merchant);
// The town and house class ConsiderHouse chooses: the best score above 98
// over his office towns; false when none scores enough.
bool ChooseHouseTown(const CGameState& state, const CMerchant& m, uint8_t& town, int& houseClass);

// The share of a ship's value a computer merchant offers, in 1024ths: more
// the further his fleet falls short of his target, and his boldness.
int32_t ShipBidFactor(const CMerchant& m);
// What a computer merchant offers for a ship auctioned in the town: 0 when
// he does not bid.
int32_t BidForShip(const CGameState& state, uint16_t merchant, const CShip& ship, uint32_t town);
// The base of a building bid: twice the resale value, a third more for a
// rich bidder, and for the others a share growing with the log of how far
// his cash covers it.
int32_t BuildingBidBase(int32_t cash, int32_t resaleValue);
// What a computer merchant offers for the building item of the town that
// `seller` puts up; 0 when he does not bid.
int32_t BidForBuilding(const CGameState& state, uint16_t merchant, uint32_t town, uint16_t item, uint16_t seller);
// A computer merchant short of money sells a building or borrows from the
// town's moneylender; one deep in debt starts afresh.
void HandleMoneyTrouble(CGameState& state, uint16_t merchant);
// Offers one of his buildings for sale (command 40); true when one was.
bool SellBuilding(CGameState& state, uint16_t merchant);

// Command 101: a bankrupt computer merchant starts afresh as a new person
// with new money; his loans are forgotten.
void ResetComputerMerchant(CGameState& state, uint16_t merchant);
// A loan's collection from the debtor in the town: his cash, else his
// office's goods sold to the town, else one ship's cargo there. `owed`
// keeps what is still owed.
void SeizeForDebt(CGameState& state, uint16_t debtor, int32_t& owed, uint32_t town);
// Command 119's seizure: a townsman could not repay the loan (a pending
// loan event) its merchant creditor gave him, and the creditor has his
// property seized: a ship when the loan was large, goods of the townsman's
// trade for his office or that ship, and the rest in cash, all told in a
// letter. The loan is the creditor's no longer.
void SeizeLoan(CGameState& state, uint16_t loan);
// Takes up to `amount` of the good from his ships lying in the town;
// `amount` keeps what is still missing.
void TakeGoodsFromShips(CGameState& state, uint16_t merchant, int good, uint32_t town, int32_t& amount);

} // namespace velmora
