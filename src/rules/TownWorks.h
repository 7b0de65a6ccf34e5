#pragma once
// What the building, town-works and guard commands do to a town beyond the
// town's own building operations: where a merchant's building stands, its
// demolition, and the town's patrol ship.

#include <cstdint>

namespace velmora {

class CGameState;
class CTown;

// The build commands' kinds: below 48 ordinary buildings, 48..51 guns,
// 52..53 pitch loopholes, 54..57 the layout of wall ring 0..3.
inline constexpr uint8_t kFirstGunKind = 48;
inline constexpr uint8_t kFirstLoopholeKind = 52;
inline constexpr uint8_t kFirstRingKind = 54;
inline constexpr uint8_t kLastOrderKind = 57;
// The type code that founds a trading office.
inline constexpr uint8_t kKontorTypeCode = 44;
// Kinds whose type code is at most this are civic buildings: pulling one
// down costs its owner standing in the town.
inline constexpr uint8_t kLastCivicTypeCode = 20;
// A patrol ship leaving its post takes this long into the harbour.
inline constexpr uint16_t kPatrolReturnTimer = 32;

// The kind the build menu's type code stands for: the highest kind below
// the wall rings whose picture has the code; -1 for a code no kind has.
int KindOfTypeCode(uint8_t code);

// The building of the merchant at the cell, searched in his office's
// business and house lists and then in the town's own; `list` tells which
// held it (0 businesses, 1 houses, 2 the town's). kNoBuilding when none of
// his stands there.
uint16_t FindMerchantBuilding(const CGameState& state, const CTown& town, uint16_t merchant, uint8_t row,
                              uint8_t col, int* list = nullptr);

// Whether a building at the cell may be pulled down or sold: while the town
// is besieged, only inside its walls.
bool MayGiveUpBuildingAt(const CTown& town, uint8_t row, uint8_t col);

// Command 38: the merchant's building at the cell is pulled down: out of
// its list and the town view, its cells cleared, his office's businesses
// recounted, and for a civic building his standing in the town lowered.
// False, with nothing changed, when none of his stands there, it stands in
// a pending house auction, or the siege forbids it.
bool DemolishBuilding(CGameState& state, uint8_t town, uint16_t merchant, uint8_t row, uint8_t col);

// Whether the ship may become the town's patrol ship: in use, lying in the
// town idle or waiting, in no convoy.
bool CanPatrolTown(const CGameState& state, uint8_t town, uint16_t ship);
// What a town asks of a patrol ship and pays it: the armament level it
// requires, the least armament a ship needs, and the weekly pay. Whole
// numbers only, so that every machine checks a posted ship alike.
struct PatrolTerms {
    int32_t level = 0;
    int32_t minArmament = 0;
    uint16_t pay = 0;
};
// The level follows the merchants' average armament (taken as at least
// 9) and is at least 20; the pay grows with the town's population and the
// level and stops at 65535.
PatrolTerms ComputePatrolTerms(int32_t averageArmament, int32_t population);
// The town's terms today: the merchants' average armament now and the
// town's population. Zero terms for a town out of play.
PatrolTerms PatrolTermsOf(const CGameState& state, uint8_t town);
// The least armament a ship the merchant posts to the town needs: the
// terms' minimum; while his own patrol ship serves and meets the terms,
// more than that ship has. -1 when the town's patrol ship serves, meets
// the terms and is another's: the town then seeks none.
int32_t PatrolArmamentWanted(const CGameState& state, uint8_t town, uint16_t merchant);

// Command 68: the town's patrol ship, if any, goes back into the harbour,
// and the ship takes its post at `pay` a week. False, with nothing changed,
// when the ship may not patrol the town.
bool OfferPatrolShip(CGameState& state, uint8_t town, uint16_t ship, uint32_t pay);

} // namespace velmora
