#pragma once
// A town in play: its market (stock of the 24 goods, the day's consumption and
// production, four price thresholds per good), its population in four classes
// with their satisfaction, situation flags, council and treasury, buildings
// and building lists, building ground, shipyard, tavern, its 21 production
// units, its own workshops and a handful of tail fields.
//
// The world owns an array of towns and saves them one after the other inside
// its block. Operations are split by topic: Town.cpp (construction, clears,
// queries), TownSave.cpp (loading and the old building numbers); the save
// block's field list with its version gates closes this header.

#include "common/Archive.h"
#include "common/ByteStream.h"
#include "common/Goods.h"
#include "world/MarketGroup.h"
#include "world/TownGrid.h"
#include "world/TownProject.h"
#include "world/TownTable.h"
#include "world/TownUnit.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CWorld;
class CShipManager;
class CNameLists;

inline constexpr uint16_t kNoBuilding = 0xFFFF;
inline constexpr uint8_t kTownOwner = 255; // a building or post that belongs to the town
inline constexpr int kPopulationClasses = 4; // rich, middle, poor, beggars
inline constexpr int kLedgerKinds = 11;
inline constexpr int kGuardKinds = 4;
// The room one house gives its class: rich, middle, poor.
inline constexpr std::array<uint16_t, 3> kHouseRoom = {80, 140, 280};
// What each good weighs in a class's satisfaction (rich, middle, poor) and
// in the town's shortage.
inline constexpr int32_t kGoodNeedWeight[3][kGoodsCount] = {
    {2, 5, 2, 2, 2, 3, 3, 5, 5, 3, 3, 3, 2, 2, 2, 0, 0, 0, 3, 0, 0, 0, 0, 0},
    {4, 4, 6, 6, 2, 2, 0, 2, 4, 2, 4, 4, 2, 2, 6, 0, 0, 0, 2, 0, 0, 0, 0, 0},
    {8, 4, 6, 6, 4, 0, 0, 0, 0, 0, 4, 6, 0, 4, 4, 0, 0, 0, 4, 0, 0, 0, 0, 0}};
// The weapons master's price of one piece: a ship weapon costs its kind's
// number of steps, raised by 0 to 12 as the day and the town go; a dagger
// costs the same everywhere. He takes a piece back for half its price.
inline constexpr int32_t kWeaponPriceStep = 163;
inline constexpr std::array<int32_t, kWeaponKinds> kWeaponPriceSteps = {2, 3, 5, 8, 11, 14};
inline constexpr int32_t kWeaponPriceDayRange = 12;
inline constexpr int32_t kDaggerPrice = 100;
// His hand weapons' base prices: sword, bow, crossbow, musket.
inline constexpr std::array<int32_t, 4> kHandWeaponBasePrices = {92, 74, 111, 129};

// `situation` bits.
namespace TownSituation {
inline constexpr uint32_t kNoLargeShips = 0x1;
inline constexpr uint32_t kWinter = 0x2;
inline constexpr uint32_t kSummer = 0x4;
inline constexpr uint32_t kEpidemic = 0x8;
inline constexpr uint32_t kSiege = 0x10;
inline constexpr uint32_t kKindMask = 0xE0; // the town's kind, given at its founding
inline constexpr uint32_t kLeagueTown = 0x40;
inline constexpr uint32_t kFamine = 0x1000;
inline constexpr uint32_t kBadHarvest = 0x2000;
inline constexpr uint32_t kGoodHarvest = 0x4000;
inline constexpr uint32_t kFire = 0x8000;
// Ships attack the town's harbour.
inline constexpr uint32_t kPirateAttack = 0x800;
inline constexpr uint32_t kShortage = 0x20000;
inline constexpr uint32_t kShortageGoodShift = 18;
inline constexpr uint32_t kShortageMask = 0x7E0000; // the shortage flag and its good
inline constexpr uint32_t kNoShortage = 0x7C0000;
inline constexpr uint32_t kImmigrationWave = 0x800000;
inline constexpr uint32_t kNoRoomForMines = 0x1000000;
inline constexpr uint32_t kIce = 0x4000000;
} // namespace TownSituation

// `buildingFlags` bits.
namespace TownBuildings {
inline constexpr uint32_t kMarketHall = 0x1;
inline constexpr uint32_t kTownHall = 0x2;
inline constexpr uint32_t kWeaponsMaster = 0x4;
inline constexpr uint32_t kArsenal = 0x8;
inline constexpr uint32_t kTownWall = 0x10;
inline constexpr uint32_t kTavern = 0x20;
inline constexpr uint32_t kQuay = 0x40;
inline constexpr uint32_t kShipyardWorking = 0x80;
inline constexpr uint32_t kMarketOpen = 0x100;
inline constexpr uint32_t kCathedral = 0x200;
inline constexpr uint32_t kMint = 0x400;
inline constexpr uint32_t kMoneyLender = 0x800;
inline constexpr uint32_t kUniversity = 0x1000;
inline constexpr uint32_t kGuild = 0x2000;
inline constexpr uint32_t kBathHouse = 0x4000;
inline constexpr uint32_t kLandRouteOpen = 0x8000;
inline constexpr uint32_t kShipyardBuilding = 0x10000;
inline constexpr uint32_t kShipOnSlipway = 0x20000;
} // namespace TownBuildings

// Building kinds the town record itself knows of.
inline constexpr uint8_t kKindCathedral = 31;
inline constexpr uint8_t kKindStatue = 45;
inline constexpr uint8_t kKindHarbourBombard = 48;
inline constexpr uint8_t kKindWallPiece = 54;
inline constexpr uint8_t kKindFree = 255;

// One building of a town, threaded into one of the town's lists or into an
// office's business and house lists.
struct CTownBuilding {
    static constexpr size_t kSaveSize = 8;
    uint8_t row = 0xFF;
    uint8_t col = 0xFF;
    uint8_t owner = 0xFF; // merchant; 255 the town; 252..255 as ~ring for planned wall pieces
    uint8_t kind = kKindFree;
    uint16_t next = kNoBuilding;
    uint8_t workLeft = 0; // 0 when finished
    uint8_t variant = 0xFF; // facing (32 or 224) or house variant

    void MarkFree() {
        row = col = owner = 0xFF;
        kind = kKindFree;
        workLeft = 0;
        variant = 0xFF;
    }

    template <class Archive> void ReadWrite(Archive& ar) {
        ar.U8(row);
        ar.U8(col);
        ar.U8(owner);
        ar.U8(kind);
        if constexpr (Archive::kReading) kind = RenumberedKind(kind, ar.version);
        ar.U16(next);
        ar.U8(workLeft);
        ar.U8(variant);
    }
    // Old saves numbered the building kinds differently: the kind of today
    // for a kind stored by a save of `version`.
    static uint8_t RenumberedKind(uint8_t kind, uint32_t version);
};

// A money-lender slot: loans offered to merchants, or citizens asking merchants
// for one. The six bytes belong to the lender's code; the town keeps them.
struct LenderSlot {
    std::array<uint8_t, 6> bytes{};
};

class CTown : public CMarketGroup {
public:
    CTown();

    // Whether the town's men may sally out against a besieging army; 0 when
    // no attack is possible.
    uint8_t GetAttackByte() const {
        // TODO: read the town's attack byte once sieges keep it.
        return 0;
    }

    // ---- Town group ----
    uint8_t index = 0;
    uint8_t tableId = 0;
    uint8_t layoutId = 0;
    uint8_t famineDays = 0;
    uint16_t offerMask = 0;
    uint16_t localTax = 0;
    uint32_t situation = 0;
    int32_t fishingYield = 0;
    uint32_t lastFestivalTick = 0;
    // The eight places where the town's people gather (town-grid cells as
    // the buildings give them; 255 none), about the market square: taken
    // from the ground when it is laid or loaded (TownGathering.h).
    struct GatheringPoint {
        uint8_t row = 255, col = 255;
    };
    std::array<GatheringPoint, 8> gatheringPoints{};
    int32_t population = 0;
    std::array<int32_t, kPopulationClasses> citizens{};
    std::array<int32_t, kPopulationClasses> citizensYesterday{};
    std::array<uint16_t, kPopulationClasses> housingSpace{};
    std::array<int16_t, kPopulationClasses> satisfaction{};
    std::array<int16_t, kPopulationClasses> supplyScore{};
    std::array<int32_t, kGoodsCount> demandToday{};
    std::array<int32_t, kGoodsCount> goodsReserve{};
    std::array<int32_t, kGoodsCount> stockMark{};
    std::array<int32_t, kGoodsCount> netOutflow{};
    std::array<int32_t, kGoodsCount> expectedOutput{};
    std::array<std::array<int32_t, 4>, kGoodsCount> thresholds{};
    std::array<int32_t, kGoodsCount> deliveries{};
    // The weapon good (20..23) the town's weapon workshops make first, chosen
    // by the mayor at the weapons master; 0 for none.
    int32_t weaponPriority = 0;

    // ---- Council and finance group ----
    std::array<uint8_t, 4> councilFirstName{};
    std::array<uint8_t, 4> councilFamilyName{};
    std::array<uint8_t, 4> councilMarks{};
    std::array<uint8_t, 4> councilRankValue{};
    std::array<uint8_t, 4> councilRank{};
    std::array<uint8_t, 4> officialFirstName{};
    std::array<uint8_t, 4> officialFamilyName{};
    uint8_t scarceGood = 0xFF;
    uint8_t mayor = 0xFF;
    uint8_t taxRateSpare = 0xFF;
    uint8_t mayorTerms = 0;
    int32_t levyWindow = 0;
    uint32_t taxRate = 0; // low byte the rate 0..20; upper 24 bits the tick of the last levy
    uint32_t nextRequestTick = 0;
    int32_t treasury = 0;
    std::array<int32_t, kLedgerKinds> ledger{};
    std::array<int32_t, kLedgerKinds> ledgerLast{};

    // ---- Building group ----
    std::vector<CTownBuilding> buildings; // `capacity` items
    uint16_t freeHead = kNoBuilding;
    uint16_t constructionHead = kNoBuilding;
    uint16_t publicHead = kNoBuilding;
    uint16_t wallPlanHead = kNoBuilding;
    uint16_t defenceHead = kNoBuilding;
    uint16_t fireHead = kNoBuilding;
    uint32_t buildingFlags = 0;
    uint8_t churches = 0;
    uint8_t churchesDone = 0;
    uint8_t hospitals = 0;
    uint8_t hospitalsDone = 0;
    int8_t facingBalance = 0;
    uint8_t spareByte = 0;
    std::array<uint16_t, 3> tenants{};
    std::array<uint16_t, 3> houseRoom{};
    uint16_t firstKontor = 0xFFFF;
    uint16_t wallStrength = 1;
    uint8_t guns = 0;
    uint8_t wells = 0;
    uint8_t townByte = 0;
    uint8_t spareByte2 = 0;
    uint16_t businessesInside = 1;
    uint16_t businessesTotal = 1;
    uint16_t streets = 0;
    uint16_t streetLimit = 0;
    CTownProject project;
    CTownGrid grid;

    // ---- Shipyard group ----
    uint32_t shipyardQuality = 0;
    uint32_t shipyardQualityTarget = 0;
    float shipyardRate = 0.0f;
    uint16_t shipyardOrderHead = 0xFFFF;
    uint16_t shipyardRepairHead = 0xFFFF;
    uint16_t shipyardSlipHead = 0xFFFF;
    std::array<uint8_t, 8> shipyardBytes{};

    // ---- Tavern group ----
    uint8_t informantTown = 255;
    uint8_t informantDay = 0;
    uint16_t tavernPersons = 0xFFFF;
    std::array<uint16_t, 2> supplyEvents{0xFFFF, 0xFFFF};
    uint8_t travellerTown = 255;
    uint8_t beerShortDays = 0;
    uint16_t travellerFare = 0;
    uint32_t travellerTick = 0;
    uint8_t thief = 0;
    uint8_t armsDealer = 255;
    uint8_t trader = 255;
    uint8_t traveller = 0;

    // ---- Production units ----
    std::array<CTownUnit, kTownUnitCount> production{};

    // ---- Tail group ----
    uint32_t hiredShipPay = 0;
    uint16_t hiredShip = 0xFFFF;
    uint16_t spiceDeliveries = 0;
    std::array<uint8_t, kGuardKinds> guards{};
    std::array<uint8_t, kGuardKinds> guardsOrdered{};
    uint16_t guardLimit = 0;
    uint16_t tailIndex = 0xFFFF;
    std::array<int16_t, 8> growthHistory{};
    // The town's own workshops, in list order (head first).
    std::vector<CTownWorkshop> workshops;
    uint32_t viewWord = 0;
    uint8_t viewByte = 0;
    uint8_t viewByte2 = 0;
    uint32_t eventWord = 0;
    uint8_t viewByte3 = 0;
    std::array<LenderSlot, 3> creditOffers{};
    std::array<LenderSlot, 3> borrowerRequests{};
    std::array<uint32_t, 3> uiWords{}; // for the side menus; not saved

    // ---- Clears ----
    // The council's defaults: ranks 5, 5, 4, 4 with the mayor's slot (slot 0)
    // at 6, or 7 when this town is the league's meeting town and its alderman
    // is that slot; no scarce good, no mayor.
    void SetCouncilDefaults(uint8_t aldermanTown, uint8_t aldermanMerchant, uint16_t merchantCount);
    void ResetTavern();
    // For a new game: the market group and the day's figures to nothing.
    void ClearMarket();
    // Frees the building items, empties the lists and resets the grid.
    void ClearBuildings();

    // ---- Building items ----
    uint16_t Capacity() const { return static_cast<uint16_t>(buildings.size()); }
    // Item i, or null when i is at or above the capacity.
    CTownBuilding* GetBuilding(uint16_t i) { return i < buildings.size() ? &buildings[i] : nullptr; }
    const CTownBuilding* GetBuilding(uint16_t i) const { return i < buildings.size() ? &buildings[i] : nullptr; }
    // Walks a building list from `head`, at most once round the array (a
    // damaged chain ends); `fn` (item, building) returns true to stop.
    // Gives the item it stopped at, or kNoBuilding.
    template <typename F> uint16_t FindInList(uint16_t head, F fn) const {
        size_t steps = 0;
        for (uint16_t i = head; i < Capacity() && steps++ <= Capacity();) {
            const CTownBuilding& b = buildings[i];
            if (fn(i, b)) return i;
            i = b.next;
        }
        return kNoBuilding;
    }
    // Walks a building list from `head` the same way, handing `fn` (item,
    // building) each item; `fn` may change the building but not its link.
    template <typename F> void ForEachInList(uint16_t head, F fn) {
        size_t steps = 0;
        for (uint16_t i = head; i < Capacity() && steps++ <= Capacity();) {
            CTownBuilding& b = buildings[i];
            const uint16_t next = b.next;
            fn(i, b);
            i = next;
        }
    }
    // Takes an item from the free chain, growing the array by 128 items when
    // the chain is empty; kNoBuilding when the array cannot grow further.
    uint16_t AllocBuildingItem();
    // True when a list holds an item of the kind.
    bool ListHasKind(uint16_t head, uint8_t kind) const;

    // ---- Persons waiting in the tavern (TownTavernPersons.cpp) ----
    // Unlinks the person from the tavern's list; false when he is not in it.
    bool RemoveTavernPerson(CShipManager& ships, uint16_t person);
    // The first person of the caller's list (a ship's captain, say) leaves it
    // for the head of the tavern's list; the caller's head takes his link.
    void ReturnToTavern(CShipManager& ships, uint16_t& head);
    // A new captain (or pirate captain) waits in the tavern for a ship.
    void AddTavernCaptain(const CWorld& world, CShipManager& ships, bool pirate);
    // The first captain waiting who is no pirate and is reserved for the
    // merchant, else the first free to anyone; 0xFFFF none. The pirate the
    // same way among the pirates.
    uint16_t FindTavernCaptain(const CShipManager& ships, uint16_t merchant) const;
    uint16_t FindTavernPirate(const CShipManager& ships, uint16_t merchant) const;

    // ---- The tavern's arms dealer (TownArmsDealer.cpp) ----
    // Weapons 0..3 are the goods 20..23 of the town's stock. `mode` 0, 1, 2
    // prices 10, 50 or 500 units; any other mode the whole stock (selling)
    // or what the merchant owns, `owned` pieces (buying).
    void GetArmsDealerPrices(uint32_t mode, int32_t available[4], int32_t sellPrice[4], int32_t buyPrice[4],
                             const int32_t owned[4]) const;
    // The dealer's price when he sells `amount` of the weapon; 0 when he
    // holds fewer than 10 units.
    int32_t GetWeaponSellPrice(uint32_t weapon, int32_t amount) const;
    // His price when he buys `amount` from a merchant; 0 for none.
    int32_t GetWeaponBuyPrice(uint32_t weapon, int32_t amount) const;
    // The dealer hands over `amount` (lowered to his stock in tens when he
    // holds less).
    void TakeWeapons(uint32_t weapon, int32_t& amount);

    // ---- Queries ----
    // The pieces of a weapon the town holds: kinds 0..5 from the ship-weapon
    // stores, any higher kind the cutlasses.
    int32_t GetWeaponStock(unsigned kind) const;
    // The weapons master's price of one piece of the kind today: kinds 0..5
    // the ship weapons, any higher kind a dagger.
    int32_t GetWeaponPrice(unsigned kind, uint16_t dayOfYear) const;
    // The weapons master's price of one hand weapon (0..3, good 20 + weapon)
    // on a day of the game (tick >> 8): its base, raised by 0 to 4 as the day
    // and the town go; 0 for another weapon.
    int32_t GetHandWeaponPrice(unsigned weapon, uint32_t day) const;
    // For a town trading over land: the town in play at the other end of its
    // land route; 255 when there is none. `tableIds` are the table numbers of
    // the towns in play, in index order.
    uint8_t GetLandTradePartner(const uint8_t* tableIds, uint32_t townCount) const;
    uint8_t TaxRate() const { return static_cast<uint8_t>(taxRate & 0xFF); }

    // ---- Building queries (TownBuildingInfo.cpp) ----
    // The value of a building at base prices: its money part and its
    // materials; 0 for an index outside the item array or a free item.
    int32_t GetBuildingValue(uint16_t item) const;
    // For the build menu: a rows x cols byte mask, column-major (col x rows
    // + row), of the sites taken by defences of `kind` as the menu numbers
    // them (a kind below 50 and 51 stand for defence kind - 1, 50 for the
    // bombards beside the gates, 52 and 53 for the gates' pitch loopholes).
    // Cells that would fall outside the grid are left out.
    std::vector<uint8_t> GetSiteMask(uint8_t kind) const;
    // For the building windows: 0 when the building is finished; the days
    // until it is finished (the builders' work spread along the queue, as of
    // `tick`); or, while it waits, -1 (it starts soon, or the siege keeps the
    // builders from it) or -(its place among the waiting buildings).
    // 0x10000000 for an index outside the item array; -1000 for an
    // unfinished building that is not in the queue.
    int32_t GetConstructionQueuePos(uint16_t item, uint32_t tick) const;

    // ---- The day's books and thresholds (TownDaily.cpp) ----
    // The four stock thresholds of every good, read by the price model. A
    // closed market gets the placeholders 1, 2, 3, 4. The month and the
    // strength of a besieging army come from the world.
    void ComputeThresholds(bool marketOpen, const CWorld& world);
    void ComputeThresholds(bool marketOpen, uint8_t month, int32_t siegeArmyStrength);
    // Books income (kinds 0..4, into the treasury) or expense (kinds 5..10,
    // out of it) in this month's ledger; `tick` dates the levies of kind 2.
    void AddIncome(int32_t amount, uint32_t kind, uint32_t tick);
    // The monthly close: a merchant mayor who let fines pass loses civic
    // reputation; this month's ledger becomes last month's.
    void CloseAccounts(CWorld& world);
    // Adds the workshops' output of the day and their expected output, per
    // good, for the world's flow sums.
    void AddWorkshopFlows(int32_t produced[kGoodsCount], int32_t expected[kGoodsCount]) const;

    // ---- Buildings and defences (Town.cpp) ----
    // Gives item i back to the free chain; nothing for an index outside the
    // array, the free head itself, or an item some list still links to.
    void FreeBuilding(uint16_t i);
    // Puts an item into the construction queue: walls, gates and guns at
    // the end; anything else just before the second of the first two wall
    // pieces in a row, so that it follows the piece being worked on.
    void InsertIntoQueue(uint16_t item);
    // Tears down the item and every item after it in its chain, clearing
    // their ground; the caller has unlinked the chain first.
    void DemolishFrom(uint16_t item);
    // The church project paid a stage: the finished cathedral goes back into
    // the construction queue for its next stage.
    void BuildCathedralStage();
    // Which ring stands: with a ring planned, 0 or 1 by the ring its first
    // piece belongs to; else 2 once ring 2 was laid out, 1 once ring 1 was,
    // 0 once ring 0 was, and 255 while the ground still waits for ring 0
    // (or the town has no ground).
    uint8_t GetWallStage() const;
    // Recounts `guns`, `wallStrength` and the businesses inside the walls
    // from the defence list and the business lists of the offices in town.
    void RecountDefences(const CWorld& world);
    // Adds what the list from `head` holds to the recount: businesses
    // (inside the walls when their cell is), guns and wall strength.
    void CountDefences(uint16_t head);
    // A new game's walls, finished from the start: a wall piece, or a gate
    // of kind 55 or 56, at the head of the defence list.
    void AddFinishedWallPiece(uint8_t row, uint8_t col, uint8_t variant);
    void AddFinishedGate(uint8_t row, uint8_t col, uint8_t kind, uint8_t variant);

    // ---- Wall rings and the well site (TownWalls.cpp) ----
    // Lays out ring 0..3 as a plan of pieces waiting to be ordered (the plan
    // list holds them last piece first). Nothing while another ring is
    // planned or when the ring's anchor is no longer on the ground.
    void LayOutWallRing(uint32_t ring);
    // The businesses of every office in town whose cell lies outside the
    // walls, in the town's office order.
    std::vector<uint16_t> ListBusinessesOutsideWalls(const CWorld& world) const;
    // Hands the pending plan to the town view as its preview (none: cleared).
    void ShowBuildSites() const;
    // A house plot for the next well, in a direction and at a distance that
    // change with the wells the town has; false when the ground has none.
    bool PickWellSite(uint8_t* row, uint8_t* col) const;

    // ---- Guards in a siege and the tax (TownGuards.cpp) ----
    // A guard of kind 0..3 falls in a siege, or joins the defence.
    void LoseGuard(uint32_t kind);
    void AddGuard(uint32_t kind);
    // The rate 0..20 (a higher one is taken as 10), keeping the levy's tick.
    void SetTaxRate(uint8_t rate);

    // ---- A new game (TownSetup.cpp) ----
    // The council of a town coming into the world: names and standing of
    // its councillors and officials, drawn from the entry's two figures
    // (`seed`, `step`); a town of a new game starts with a full treasury.
    void SetupCouncil(const CWorld& world, const CNameLists& names, bool richTreasury, uint32_t seed,
                      uint32_t step);
    // The councillors' ranks: 5, 5, 4, 4, the mayor's slot 6 (7 when he is
    // also the league's alderman).
    void RefreshCouncilRanks(const CWorld& world);
    // The shipyard as a yard founded in `year` stands (year 0: a new yard),
    // then the ground of the town's layout with no buildings on it.
    void PrepareNewGame(uint16_t year);
    void SetupShipyard(uint16_t year);
    // Hands the whole record to `destination` (the town array grows) and
    // leaves this one as a new town.
    void MoveTo(CTown& destination);
    // A town-owned workshop of a trade 4..20 at the head of the list; its
    // output is shared out over the towns of the world (`townCount`).
    void AddTownWorkshop(uint8_t trade, uint32_t townCount);

    // ---- The town's own steps of its day (TownDaily.cpp) ----
    // The day runs in `TownDay` (rules/TownDay.h), which calls these between
    // the steps that reach other records.
    // The population's daily use of the goods; true when a famine began.
    bool ConsumeGoods();
    // The scarcest good among those the town's own units make (31 none).
    uint16_t FindScarceLocalGood() const;
    // The good the population lacks most, as `situation` bits 17..22.
    uint32_t FindShortage() const;
    // The figures of the houses of one owner's list; sets each finished
    // house's kind to its stage. `tenants` are the owner's three counts.
    void UpdateHouseStages(uint16_t head, std::array<uint16_t, 3>& tenants);
    // Steps of the day, in the order the day runs them.
    void SmoothOutflow();
    void MarkStock();
    void PlanMines(int32_t ironWorkers);
    void SpoilSurplus();
    void BoundTreasury(uint16_t dayOfYear);
    // The shipyard's level 2..5 (Town.cpp).
    int GetShipyardLevel() const;

    // ---- Hiring and dismissing guards (TownGuards.cpp) ----
    // Orders a guard of kind 0..3 at the given wall stage, armed from
    // `armoury` (the town's stock, or a human mayor's office's); 1 when one
    // was ordered. `HireGuard` of rules/TownDay.h picks the armoury.
    uint8_t HireGuard(uint32_t kind, uint8_t wallStage, std::array<int32_t, kGoodsCount>& armoury);
    void DismissGuard(uint32_t kind);

    // ---- Save block ----
    // Six sections, each after a 0x7F marker byte, then the tail and the
    // workshops. Reading expects a fresh town; every count, size and list
    // link is checked and a fault fails the archive.
    template <class Archive> void ReadWrite(Archive& ar);
    size_t GetSaveSize() const { return FieldsSize(*this, kSaveVersion); }
    void Save(ByteWriter& w) const { SaveFields(*this, w, kSaveVersion); }
    // Reads a town block of the given save version; on any fault nothing of
    // this town changes and false is returned (the reader is marked failed).
    bool Load(ByteReader& r, uint32_t version);

    // Brings a saved town's head counts and goods figures into the market's
    // range; a good game's figures are never changed.
    void KeepFiguresInRange();

private:
    bool CheckBuildingLists() const;
    // Free items lose their coordinates; a market hall without its statue
    // gets one.
    void TidyLoadedBuildings();
    void RepairStatue();
};

template <class Archive> void CTown::ReadWrite(Archive& ar) {
    // Save versions that changed the block.
    constexpr uint32_t kVersionOldBuildingFiller = 88; // before it, 3 bytes after the items
    constexpr uint32_t kVersionTownFiller16 = 91;      // before it, 24 bytes stand for the weapon word
    constexpr uint32_t kVersionWeaponPriority = 101;   // before it, 16 bytes
    constexpr uint32_t kVersionHouseRoom = 104;        // and 32-bit building flags
    constexpr uint32_t kVersionViewWords = 108;
    constexpr uint32_t kVersionViewByte3 = 111;
    constexpr uint32_t kVersionChurchCounts = 123;     // churches, hospitals and the spare bytes
    constexpr uint8_t kSectionMarker = 0x7F;
    auto section = [&] {
        uint8_t marker = kSectionMarker;
        ar.U8(marker);
        if constexpr (Archive::kReading)
            if (marker != kSectionMarker) ar.Fail();
        return ar.Ok();
    };
    auto i32s = [&](auto& values) {
        for (auto& v : values) ar.I32(v);
    };
    auto bytes = [&](auto& values) { ar.Bytes(values.data(), values.size()); };

    // Market and town groups.
    if (!section()) return;
    ReadWriteMarket(ar);
    ar.U8(index);
    ar.U8(tableId);
    ar.U8(layoutId);
    ar.U8(famineDays);
    ar.U16(offerMask);
    ar.U16(localTax);
    ar.U32(situation);
    ar.I32(fishingYield);
    ar.U32(lastFestivalTick);
    ar.I32(population);
    i32s(citizens);
    i32s(citizensYesterday);
    for (uint16_t& v : housingSpace) ar.U16(v);
    for (int16_t& v : satisfaction) ar.I16(v);
    for (int16_t& v : supplyScore) ar.I16(v);
    i32s(demandToday);
    i32s(goodsReserve);
    i32s(stockMark);
    i32s(netOutflow);
    i32s(expectedOutput);
    for (auto& th : thresholds) i32s(th);
    i32s(deliveries);
    if (ar.version >= kVersionWeaponPriority)
        ar.I32(weaponPriority);
    else
        ar.Reserved(ar.version >= kVersionTownFiller16 ? 16 : 24);
    // The table number indexes the town table everywhere.
    if constexpr (Archive::kReading) {
        if (tableId >= kTownTableSize) ar.Fail();
        KeepFiguresInRange();
    }

    // Tavern.
    if (!section()) return;
    ar.U8(informantTown);
    ar.U8(informantDay);
    ar.U16(tavernPersons);
    for (uint16_t& v : supplyEvents) ar.U16(v);
    ar.U8(travellerTown);
    ar.U8(beerShortDays);
    ar.U16(travellerFare);
    ar.U32(travellerTick);
    ar.U8(thief);
    ar.U8(armsDealer);
    ar.U8(trader);
    ar.U8(traveller);

    // Buildings.
    if (!section()) return;
    uint16_t capacity = Capacity();
    ar.U16(capacity);
    ar.U16(freeHead);
    ar.U16(constructionHead);
    ar.U16(publicHead);
    ar.U16(fireHead);
    ar.U16(defenceHead);
    ar.U16(wallPlanHead);
    ar.I8(facingBalance);
    ar.U8(churchesDone);
    if (ar.version >= kVersionChurchCounts) ar.U8(churches);
    else if constexpr (Archive::kReading) churches = churchesDone;
    if (ar.version >= kVersionHouseRoom) ar.U32(buildingFlags);
    else ar.U16(buildingFlags);
    ar.U16(firstKontor);
    ar.U8(hospitalsDone);
    if (ar.version >= kVersionChurchCounts) ar.U8(hospitals);
    else if constexpr (Archive::kReading) hospitals = hospitalsDone;
    ar.U8(wells);
    ar.U8(guns);
    ar.U8(townByte);
    ar.U16(businessesInside);
    ar.U16(businessesTotal);
    ar.U16(wallStrength);
    ar.U16(streets);
    ar.U16(streetLimit);
    if (ar.version >= kVersionChurchCounts) {
        ar.U8(spareByte);
        ar.U8(spareByte2);
    }
    for (uint16_t& v : tenants) ar.U16(v);
    if (ar.version >= kVersionHouseRoom)
        for (uint16_t& v : houseRoom) ar.U16(v);
    else if constexpr (Archive::kReading)
        houseRoom = tenants;
    project.ReadWrite(ar);
    if constexpr (Archive::kReading) {
        if (!ar.Ok() || size_t{capacity} * CTownBuilding::kSaveSize > ar.Reader().Remaining()) return ar.Fail();
        buildings.assign(capacity, CTownBuilding{});
    }
    for (CTownBuilding& b : buildings) b.ReadWrite(ar);
    if (ar.version < kVersionOldBuildingFiller) ar.Reserved(3);
    grid.ReadWrite(ar);
    if constexpr (Archive::kReading) {
        if (!ar.Ok() || !CheckBuildingLists()) return ar.Fail();
        TidyLoadedBuildings();
    }

    // Shipyard.
    if (!section()) return;
    ar.U32(shipyardQuality);
    ar.U32(shipyardQualityTarget);
    ar.F32(shipyardRate);
    ar.U16(shipyardOrderHead);
    ar.U16(shipyardRepairHead);
    ar.U16(shipyardSlipHead);
    bytes(shipyardBytes);

    // Council and finance.
    if (!section()) return;
    bytes(councilFirstName);
    bytes(councilFamilyName);
    bytes(councilMarks);
    bytes(councilRankValue);
    bytes(councilRank);
    bytes(officialFirstName);
    bytes(officialFamilyName);
    ar.U8(scarceGood);
    ar.U8(mayor);
    ar.U8(taxRateSpare);
    ar.U8(mayorTerms);
    ar.I32(levyWindow);
    ar.U32(taxRate);
    ar.U32(nextRequestTick);
    ar.I32(treasury);
    i32s(ledger);
    i32s(ledgerLast);

    // Production units.
    if (!section()) return;
    for (CTownUnit& u : production) u.ReadWrite(ar);

    // Tail.
    for (int16_t& v : growthHistory) ar.I16(v);
    ar.U32(hiredShipPay);
    ar.U16(hiredShip);
    ar.U16(spiceDeliveries);
    for (int k = 0; k < kGuardKinds; ++k) {
        ar.U8(guards[k]);
        ar.U8(guardsOrdered[k]);
    }
    ar.U16(guardLimit);
    ar.U16(tailIndex);
    if (ar.version >= kVersionViewWords) {
        ar.U32(viewWord);
        ar.U8(viewByte);
        ar.U8(viewByte2);
        ar.U32(eventWord);
    } else {
        ar.Reserved(4);
    }
    if (ar.version >= kVersionViewByte3) ar.U8(viewByte3);
    for (LenderSlot& slot : creditOffers) bytes(slot.bytes);
    for (LenderSlot& slot : borrowerRequests) bytes(slot.bytes);

    // Workshops, kept in the order they were saved in. (Putting each one at
    // the head of the list, as the list's own insert does, would reverse the
    // list on every load and no save could be written back byte for byte;
    // the order carries no meaning for play.)
    uint16_t count = static_cast<uint16_t>(workshops.size());
    ar.U16(count);
    if constexpr (Archive::kReading) {
        if (!ar.Ok() || size_t{count} * FieldsSize(CTownWorkshop{}, ar.version) > ar.Reader().Remaining())
            return ar.Fail();
        workshops.assign(count, CTownWorkshop{});
    }
    for (CTownWorkshop& ws : workshops) ws.ReadWrite(ar);
}

} // namespace velmora
