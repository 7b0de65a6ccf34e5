#pragma once
// A town's buildings as merchants and the town order them: the price quote,
// the start of a building with its payment, an office or a street founded by
// command, the builders' daily work through the construction queue and where
// a finished building goes, a change of owner,
// and the objects the town view is handed.

#include <array>
#include <cstdint>

namespace velmora {

class CGameState;
class CTown;
struct BuildingInfo;

// Materials of a building, in this order: bricks, timber, tools, hemp.
inline constexpr int kBuildMaterials = 4;
inline constexpr std::array<int, kBuildMaterials> kBuildMaterialGoods = {19, 11, 12, 17};

// Why a building cannot be ordered.
enum BuildRefusal : uint8_t {
    kBuildPossible = 0,
    kBuildAlreadyThere = 1,  // the town has it, or the merchant has his office here
    kBuildWallsFirst = 2,    // the town must first extend its walls
    kBuildPopulation = 3,    // as many as the population allows
    kBuildTreasury = 4,      // the treasury cannot pay (walls, gates, guns)
    kBuildNoStreets = 5,     // no more streets can be laid
    kBuildTooFewCitizens = 6 // too few citizens for another well
};

// The price quote of one building for one owner. Materials are in loads or
// barrels; an owner at or above the merchant count is the town.
struct CBuildQuote {
    std::array<int32_t, kBuildMaterials> need{};
    std::array<int32_t, kBuildMaterials> have{};
    std::array<int32_t, kBuildMaterials> shortfall{};
    int32_t materialsCost = 0;
    int32_t total = 0;
    int32_t days = 0;
    uint16_t kind = 0;
    uint16_t owner = 0;
    uint8_t affordable = 0;
    uint8_t available = 0;
    uint8_t permitted = 0;
    uint8_t reason = kBuildPossible;
};

// Fills the quote for its `owner` and `kind`; true when the building can be
// ordered (affordable, available, permitted, no reason against it).
bool CalcBuildingCost(const CGameState& state, const CTown& town, CBuildQuote& quote);
// Starts a building of `kind` (below 48) at the cell: its conditions, the
// item in the construction queue, the owner's payment. False, with nothing
// changed, when it cannot start.
bool StartBuilding(CGameState& state, CTown& town, uint8_t owner, uint8_t row, uint8_t col, uint8_t kind,
                   uint8_t variant);
// A merchant founds his trading office in the town (paid at once).
void BuildKontor(CGameState& state, CTown& town, uint16_t merchant);
// A street is laid at the owner's cost (the town's when he is no merchant).
void BuildStreet(CGameState& state, CTown& town, uint16_t owner);
// The builders' day: `work` units along the construction queue, at most 5
// to each building; finished buildings go to their lists.
void AdvanceConstruction(CGameState& state, CTown& town, int32_t work);
// Finishes every queued building at once, without letters (a new game).
void FinishAllConstruction(CGameState& state, CTown& town);
// A building changes owner: the buyer pays `price`, the seller receives
// `payment`. Nothing moves, money included, when the building is not where
// its owner keeps it or the buyer's office cannot be had; false then.
bool TransferBuilding(CGameState& state, CTown& town, uint16_t item, uint8_t newOwner, int32_t price,
                      int32_t payment);
// Whether the town may order another church or hospital: not while its
// walls must be extended first, and only as its population allows.
bool CanBuildChurch(const CTown& town);
bool CanBuildHospital(const CTown& town);
// The cell of the n-th building that can burn, counting the public list,
// then every office's businesses, then every office's houses; with n all
// ones the town's beer demand picks it. Row and col 255 when none.
void FindBurnableBuilding(const CGameState& state, const CTown& town, uint8_t* row, uint8_t* col, uint32_t n);
// What stands at a cell, for the building windows: an office's building
// (outside the walls of a besieged town it does not work), else a public
// building with the town's count of its kind. False when nothing stands
// there.
bool GetBuildingInfoAt(const CGameState& state, const CTown& town, BuildingInfo& info, uint8_t row, uint8_t col);
// Hands the chain from `first` to the town view (a fire list with
// `burning`).
void ShowBuildingList(const CGameState& state, const CTown& town, uint16_t first, bool burning);
// Hands all of the town to the town view, as `viewer` sees it.
void RefreshIsoObjects(const CGameState& state, const CTown& town, uint16_t viewer);
// Places one building of the town in the view anew (a house that changed
// its stage), leaving the others, and their animations, as they are.
void ShowTownBuilding(const CTown& town, uint16_t item);

} // namespace velmora
