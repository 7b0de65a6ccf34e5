/*
 * Carries a town's buildings from the quote through the start and the building queue to the list
 * they finally belong to, and keeps the town view in step. A start takes goods and money, marks
 * the grid and queues an item; later work counts the item down, unlinks it and files it under the
 * town, its defences or an office. Items live in one pool per town and are chained by index
 * through a single `next` field, so an item can be in one list at a time and must leave the old
 * list before it joins another. Sales and drawing walk the same lists.
 */
#include "rules/TownBuildings.h"

#include <algorithm>

#include "common/Goods.h"
#include "rules/GameCommand.h"
#include "rules/KontorDay.h"
#include "rules/TownDay.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/BuildingInfo.h"
#include "world/BuildingKinds.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/World.h"

namespace velmora {

namespace {

using i64 = int64_t;

constexpr uint8_t kKindOffice = 0;
constexpr uint8_t kKindQuay = 1;
constexpr uint8_t kKindStreet = 2;
constexpr uint8_t kKindWeaponsMaster = 3;
constexpr uint8_t kKindFishery = 5;
constexpr uint8_t kKindLastBusiness = 20;
// Houses take three groups of three kinds each, 21 to 23, 24 to 26 and 27 to 29. The arithmetic in
// StartBuilding and ViewOf rests on these bounds.
constexpr uint8_t kKindFirstHouse = 21;
constexpr uint8_t kKindLastHouse = 29;
constexpr uint8_t kKindWarehouse = 30;
constexpr uint8_t kKindTownHall = 32;
constexpr uint8_t kKindStables = 39;
constexpr uint8_t kKindWell = 40;
constexpr uint8_t kKindHospital = 41;
constexpr uint8_t kKindMint = 42;
constexpr uint8_t kKindUniversity = 43;
constexpr uint8_t kKindChurch = 44;
constexpr uint8_t kKindShipyard = 46;
constexpr uint8_t kKindMine = 47;
constexpr uint8_t kKindGateLoophole1 = 52;
constexpr uint8_t kKindGateLoophole2 = 53;
constexpr uint8_t kKindGate1 = 55;
constexpr uint8_t kKindGate2 = 56;
constexpr uint8_t kLetterNewBuilding = 3;
constexpr uint8_t kInsideWalls = 0x80;
constexpr uint32_t kNoHarbourBombards = 0x800;
constexpr int32_t kHousePoorGrowth = 4;
constexpr int kPoor = 2;
// A well serves this many citizens; a church or hospital ten thousand.
constexpr int32_t kCitizensPerWell = 500;
constexpr int32_t kCitizensPerCareBuilding = 10000;

bool IsHouse(uint8_t k) { return k >= kKindFirstHouse && k <= kKindLastHouse; }
// The quay counts as a business here, so code that treats it differently has to test for it first,
// as both finishing functions do.
bool IsBusiness(uint8_t k) { return k == kKindQuay || (k >= 4 && k <= kKindLastBusiness) || k == kKindWarehouse; }


// Building needs are counted in whole loads or barrels, while stocks and cargo are in internal
// units; this factor converts between them and belongs in every comparison of the two.
int32_t MaterialUnit(int m) { return GoodTradeUnit(kBuildMaterialGoods[static_cast<size_t>(m)]); }

bool NoFishingGrounds(const CTown& town, uint8_t kind) { return kind == kKindFishery && town.fishingYield <= 0; }

// The money part of a building: its table figure, or three fifths of it for
// a fishermen's house where there are no fishing grounds.
int32_t MoneyPart(const CTown& town, uint8_t kind) {
    const BuildingKindInfo& k = BuildingKind(kind);
    // A table figure of 1000 becomes 600 without fishing grounds. The multiplication comes first,
    // so that whole-number division loses less than one coin.
    return NoFishingGrounds(town, kind) ? k.money * 60 / 100 : k.money;
}

std::array<int32_t, kBuildMaterials> NeedOf(const CTown& town, uint8_t kind) {
    const BuildingKindInfo& k = BuildingKind(kind);
    std::array<int32_t, kBuildMaterials> need = {k.bricks, k.timber, k.tools, k.hemp};
    // The fourth entry is hemp. Halving rounds down, so a need of 5 becomes 2.
    if (NoFishingGrounds(town, kind)) need[3] /= 2;
    return need;
}

// Walks a building chain, reading each link before the call.
template <typename T, typename F>
void ForEachItem(T& town, uint16_t head, F fn) {
    // An index at or beyond the capacity ends the chain, and the step count ends the walk even if
    // the links should form a ring. Since the next link is already read, the callback may move or
    // free the item it is given.
    size_t steps = 0;
    for (uint16_t i = head; i < town.Capacity() && steps++ <= town.Capacity();) {
        auto& b = *town.GetBuilding(i);
        const uint16_t next = b.next;
        fn(i, b);
        i = next;
    }
}

bool Unlink(CTown& town, uint16_t& head, uint16_t item) {
    // `link` points at the head or at the `next` field that leads to the current item, so removing
    // the first item needs no case of its own. With the chain 4, 7, 2, unlinking 7 writes 2 into
    // the `next` of 4. An item that is not in the chain changes nothing and gives false.
    uint16_t* link = &head;
    size_t steps = 0;
    while (*link < town.Capacity() && steps++ <= town.Capacity()) {
        if (*link == item) {
            *link = town.buildings[item].next;
            town.buildings[item].next = kNoBuilding;
            return true;
        }
        link = &town.buildings[*link].next;
    }
    return false;
}

// The item's `next` is overwritten, so it must already be out of any other list; otherwise the
// rest of that list would be cut off.
void PushFront(CTown& town, uint16_t& head, uint16_t item) {
    town.buildings[item].next = head;
    head = item;
}

// Takes whole amounts of a good from the merchant's ships lying in the town
// (not those leaving), ship by ship; `amount` keeps what is still missing.
void TakeFromShips(CGameState& state, const CMerchant& m, uint8_t town, int good, int32_t& amount) {
    state.ships.Ships().ForEachInChain(m.firstShip, &CShip::nextOfOwner, [&](uint16_t, CShip& s) {
        if (amount <= 0) return Walk::Stop;
        if (s.town != town || s.state >= kFirstShipStateOffQuay || s.state == kShipLeaving) return Walk::Next;
        // With 30 units wanted and ships holding 20 and 15, the first gives 20 and the second 10,
        // and `amount` ends at 0. A negative cargo figure counts as nothing.
        const int32_t taken = std::min(std::max(s.cargo[good], 0), amount);
        if (taken <= 0) return Walk::Next;
        s.cargo[good] -= taken;
        // The ship's cargo reckoning has to be renewed after each change to a single good, or
        // later checks of its room would use the old load.
        s.RecountCargo();
        amount -= taken;
        return Walk::Next;
    });
}

// Whether the town must extend its walls before another church or hospital.
bool WallExpansionDue(const CTown& town) {
    // A plan head below the capacity means that a wall plan is still waiting. The second anchor
    // alone therefore does not demand an expansion; it needs such a plan as well.
    return town.grid.IsAnchorInside(1) || (town.grid.IsAnchorInside(2) && town.wallPlanHead < town.Capacity());
}

// The public buildings a town has one of, by their `buildingFlags` bit.
uint32_t UniqueBuildingBit(uint8_t kind) {
    using namespace TownBuildings;
    // Zero means that a town may have several of the kind or that another rule limits it, so
    // callers must test for zero before using the result as a mask.
    switch (kind) {
    case 1: return kQuay;
    case 3: return kWeaponsMaster;
    case 31: return kCathedral;
    case 32: return kTownHall;
    case 33: return kArsenal;
    case 34: return kGuild;
    case 35: return kMarketHall;
    case 36: return kTavern;
    case 37: return kMoneyLender;
    case 38: return kBathHouse;
    case 42: return kMint;
    case 43: return kUniversity;
    default: return 0;
    }
}

// The town view's parameters of a building (the second's low byte is the
// owner) and its object type.
struct ViewObject {
    uint8_t type;
    int32_t first;
    int32_t second;
};

// The monument a town raises for its market hall, by its table number.
uint8_t MonumentVariant(const CTown& town) { return static_cast<uint8_t>(town.tableId % 4); }

ViewObject ViewOf(const CTown& town, const CTownBuilding& b) {
    // Unless a case below says otherwise, the object has the type of the kind's table entry, a
    // first parameter of 0 and the bare owner as the second.
    ViewObject v{BuildingKind(b.kind).viewType, 0, b.owner};
    const int32_t variant = b.variant;
    switch (b.kind) {
    case 4: case 8: case 9: case 10: case 15: case 16: case 20:
        // The variant is read as signed here, so the 255 that StartBuilding gives a business
        // without a neighbour of its kind reaches the view as -1, while 0 to 127 stay as they are.
        v.first = static_cast<int8_t>(b.variant);
        break;
    case 21: case 22: case 23: case 24: case 25: case 26: case 27: case 28: case 29:
        // A house under work shows its remaining work above the owner byte; a finished one shows
        // its variant there and its place within its group of three in the first parameter. Kind
        // 25 with variant 2 gives 4 % 3 = 1 plus 2 << 16, which is 131073.
        if (b.workLeft > 0) {
            v.first = variant << 16;
            v.second = (b.workLeft << 8) | b.owner;
        } else {
            v.first = ((b.kind - kKindFirstHouse) % 3) + (variant << 16);
            v.second = (variant << 16) | b.owner;
        }
        break;
    case kKindCathedral: v.first = town.project.stage; v.second = (town.project.stage << 8) | b.owner; break;
    case kKindTownHall:
        // The town hall grows with the population as it is when drawn: 4,999 citizens give size 1
        // and 5,000 give size 2.
        v.first = town.population < 2500 ? 0 : town.population < 5000 ? 1 : town.population < 10000 ? 2 : 3;
        break;
    case kKindStatue:
        if (b.owner == kTownOwner) {
            v.type = 10;
            v.first = MonumentVariant(town);
            v.second = (MonumentVariant(town) << 8) | b.owner;
        } else {
            v.first = variant;
        }
        break;
    case 30: case 47: case 54: v.first = variant; break;
    case 49: case 51: v.first = 1; break;
    case 52: case 53: v.first = (variant << 16) + 511; break;
    case 55: case 56:
        v.first = (variant << 16) + 255;
        v.second = (variant << 8) | b.owner;
        break;
    default: break;
    }
    return v;
}

void ShowProgress(const CTown& town, const CTownBuilding& b, bool burning) {
    if (b.workLeft == 0 || b.kind == kKindWell) return;
    const int32_t work = BuildingKind(b.kind).work;
    // For a burning building the remaining work is shown directly against a fixed scale of 50;
    // under construction the work already done is shown against the kind's full work.
    if (burning) GameView().ShowConstruction(town.index, b.row, b.col, b.workLeft, 50);
    else GameView().ShowConstruction(town.index, b.row, b.col, work - b.workLeft, work);
}

void PlaceInView(const CTown& town, const CTownBuilding& b) {
    if (!GameView().ShowsTown(town.index)) return;
    const ViewObject v = ViewOf(town, b);
    // The object must be placed first, since the progress call that follows names it only by town,
    // row and column. A fresh building starts at 0 of 100.
    GameView().PlaceTownObject(town.index, b.row, b.col, v.type, v.first, v.second);
    GameView().ShowConstruction(town.index, b.row, b.col, 0, 100);
}

// A pitch loophole turns the gate at its cell into a gate with a loophole.
void FitLoophole(CTown& town, const CTownBuilding& loophole) {
    // The gate keeps its own item and its place in the defence list and only changes its kind. The
    // loophole's item is not listed anywhere, which is why callers free it afterwards. Without a
    // gate on the cell nothing changes.
    ForEachItem(town, town.defenceHead, [&](uint16_t, CTownBuilding& g) {
        if (g.row == loophole.row && g.col == loophole.col && (g.kind == kKindGate1 || g.kind == kKindGate2)) {
            g.kind = loophole.kind;
            g.workLeft = 0;
        }
    });
}

// The town's side of a finished building: where an item of the town, or
// of an owner's kind the town keeps, goes. False when the item is freed.
bool FinishForTown(CGameState& state, CTown& town, uint16_t item, bool setup) {
    CTownBuilding& b = town.buildings[item];
    const uint8_t k = b.kind;
    // A quay or a shipyard lives on only as a flag of the town: both branches fall through to the
    // end, where the item goes back to the pool.
    if (k == kKindQuay) {
        town.buildingFlags |= TownBuildings::kShipyardWorking;
    } else if (k == kKindShipyard) {
        town.buildingFlags |= TownBuildings::kShipOnSlipway;
    } else if ((k >= 48 && k <= 51) || (k >= kKindWallPiece && k <= kKindGate2)) {
        PushFront(town, town.defenceHead, item);
        return true;
    } else if (k == kKindGateLoophole1 || k == kKindGateLoophole2) {
        if (!setup) FitLoophole(town, b);
    } else if (k < kBuildingKindCount && k != kKindOffice && k != kKindStreet && !IsBusiness(k) &&
               (setup || k == kKindWeaponsMaster || k >= kKindCathedral || IsHouse(k))) {
        // Reached by the town's houses, weapons master and public buildings. Offices, streets and
        // businesses are kept out by the condition above and are freed, since the town runs none
        // of them as items of its own.
        PushFront(town, town.publicHead, item);
        if (IsHouse(k) && !setup) UpdateHousing(state.world, town);
        return true;
    }
    town.FreeBuilding(item);
    return false;
}

// A merchant's finished building: into his office's lists, or the town's.
void FinishForMerchant(CGameState& state, CTown& town, uint16_t item, bool setup) {
    CTownBuilding& b = town.buildings[item];
    const uint8_t k = b.kind;
    // The false argument asks for an existing office only; finishing a building must not found
    // one, which is why the branches below deal with a missing office.
    CKontor* office = state.world.FindKontor(b.owner, town.index, false);
    auto toTown = [&](uint16_t& head) {
        // The owner is rewritten before the item joins a town list, so the merchant has no further
        // claim to it.
        b.owner = kTownOwner;
        PushFront(town, head, item);
    };
    if (k == kKindOffice || k == kKindStreet || k >= kBuildingKindCount) {
        town.FreeBuilding(item);
    } else if (k == kKindQuay || k == kKindShipyard) {
        town.buildingFlags |= TownBuildings::kShipyardWorking;
        if (setup) {
            // A new game's quay stays with its owner's office.
            if (!office) return town.FreeBuilding(item);
            PushFront(town, office->firstBuilding, item);
            office->UpdateFromBuildings(state.world);
            return;
        }
        {
            // In a running game the quay brings one shipyard worker and four poor citizens. The
            // class count and the total population are raised together so that they do not drift
            // apart.
            town.production[kShipyardUnit].workers = static_cast<uint16_t>(town.production[kShipyardUnit].workers + 1);
            town.citizens[kPoor] += kHousePoorGrowth;
            town.population += kHousePoorGrowth;
        }
        town.FreeBuilding(item);
    } else if (IsBusiness(k) || IsHouse(k)) {
        // Without his office in the town the building serves the town.
        if (!office) return toTown(town.publicHead);
        // Houses and businesses are chained separately in the office, and TransferBuilding looks
        // for a building in just one of the two, so this choice must match the one made there. The
        // office then reckons its figures anew from its lists.
        PushFront(town, IsHouse(k) ? office->firstHouse : office->firstBuilding, item);
        office->UpdateFromBuildings(state.world);
    } else if (k >= kKindStables && k <= kKindChurch) {
        // These public works join the town's list but keep the merchant as owner, unlike those
        // passed through `toTown`.
        PushFront(town, town.publicHead, item);
    } else if (k >= 48 && k <= 51) {
        toTown(town.defenceHead);
    } else if (k == kKindGateLoophole1 || k == kKindGateLoophole2) {
        FitLoophole(town, b);
        town.FreeBuilding(item);
    } else if (k == kKindWallPiece || k == kKindGate1 || k == kKindGate2) {
        // A wall piece adds 1 to the wall's strength and a gate 3, so four pieces and one gate add
        // 7.
        town.wallStrength = static_cast<uint16_t>(town.wallStrength + (k == kKindWallPiece ? 1 : 3));
        toTown(town.defenceHead);
    } else {
        toTown(town.publicHead);
    }
}

void PostNewBuildingLetter(CGameState& state, const CTown& town, uint16_t owner, uint8_t kind, uint16_t item) {
    CLetter letter;
    letter.type = kLetterNewBuilding;
    // The letter carries the town as its key, the kind in byte 8 and the item's index in the two
    // bytes from 10. The index may be that of an item already freed, for instance a quay, so the
    // kind is sent along and need not be looked up.
    letter.key = town.index;
    letter.SetU8At(8, kind);
    letter.SetU16At(10, item);
    state.letters.PostLetter(owner, letter);
}

// A building of the queue is finished and goes where its owner and kind
// send it; the owner (a merchant) hears of it.
void Finish(CGameState& state, CTown& town, uint16_t item) {
    CTownBuilding& b = town.buildings[item];
    // Owner and kind are copied first, because finishing may hand the building to the town or free
    // its item, and the letter still needs both.
    const uint8_t owner = b.owner, kind = b.kind;
    if (b.kind != kKindWell && GameView().ShowsTown(town.index))
        GameView().ShowConstruction(town.index, b.row, b.col, 100, 100);
    if (!IsMerchant(state, owner)) {
        FinishForTown(state, town, item, false);
        return;
    }
    FinishForMerchant(state, town, item, false);
    PostNewBuildingLetter(state, town, owner, kind, item);
}

// The per-kind condition of a start, and what the start sets when it holds.
bool KindAllows(const CTown& town, uint8_t kind, bool outside) {
    using namespace TownBuildings;
    // The comparisons mean "these bits set, those clear". For the tavern, mask 0x30 passes only
    // when the wall's bit is set and the other bit is not. The cathedral wants all seven low bits
    // set and bit 0x200 clear.
    const uint32_t f = town.buildingFlags;
    switch (kind) {
    case kKindOffice: case kKindStreet: return false;
    case kKindQuay: return (f & 0x50) == kTownWall;
    case kKindWeaponsMaster: return (f & 0x6) == kTownHall;
    case kKindFishery: case 21: case 22: case 23: case 24: case 25: case 26: case 27: case 28: case 29: case 30:
        return true;
    case kKindCathedral: return (f & 0x27F) == 0x7F;
    case kKindTownHall: return (f & 0x3) == kMarketHall;
    case 33: return (f & 0xC) == kWeaponsMaster;
    case 34: return (f & 0x2010) == kTownWall;
    case 35: return !(f & kMarketHall);
    case 36: return (f & 0x30) == kTownWall;
    case 37: return (f & 0x810) == kTownWall;
    case 38: return (f & 0x4010) == kTownWall;
    case kKindStables: case kKindHospital: case kKindChurch: case kKindStatue: case kKindMine: return true;
    // With three wells standing, a fourth needs 1,500 citizens; the first well is allowed at any
    // population.
    case kKindWell: return town.population >= town.wells * kCitizensPerWell;
    case kKindMint: return (f & 0x600) == kCathedral;
    case kKindUniversity: return (f & 0x1200) == kCathedral;
    case kKindShipyard: return (f & 0x10080) == kShipyardWorking;
    // Of the kinds a siege could stop outside the walls, only the businesses left to this case are
    // refused; the fishery, houses and the warehouse were let through above.
    default: return kind <= kKindLastBusiness && !outside; // businesses
    }
}

// Same-kind neighbours: the owner already has a building of the kind on one
// of the twenty cells around the footprint.
bool HasSameKindNeighbour(const CGameState& state, const CTown& town, uint8_t owner, uint8_t row, uint8_t col,
                          uint8_t kind) {
    std::array<std::pair<int, int>, 20> cells{};
    const int r = row, c = col;
    // Four starting cells each head a run of five. Every later cell is taken from the one four
    // places before it, one column to the left, with the row shifted on every other column because
    // neighbouring columns are offset by half a cell. For a site at row 10, column 10 the first
    // run is (11,16), (11,15), (12,14), (12,13), (13,12).
    cells[0] = {r + 1, c + 6};
    cells[1] = {r + (c & 1) - 2, c + 7};
    cells[2] = {r - 3, c - 2};
    cells[3] = {r + (c & 1) + 3, c - 3};
    for (int k = 4; k < 20; ++k) {
        auto [pr, pc] = cells[static_cast<size_t>(k - 4)];
        const int run = k % 4;
        if ((run == 0 || run == 2) && (pc & 1)) ++pr;
        if ((run == 1 || run == 3) && ((pc - 1) & 1)) --pr;
        cells[static_cast<size_t>(k)] = {pr, pc - 1};
    }
    auto on = [&](const CTownBuilding& b) {
        for (auto [cr, cc] : cells)
            if (b.row == cr && b.col == cc) return true;
        return false;
    };
    bool found = false;
    if (const CKontor* office = state.world.FindKontor(owner, town.index))
        ForEachItem(town, office->firstBuilding, [&](uint16_t, const CTownBuilding& b) { found |= b.kind == kind && on(b); });
    // The queue is searched too, so that two buildings ordered one after the other count as
    // neighbours before either is finished. The queue holds everybody's items, hence the owner
    // test.
    ForEachItem(town, town.constructionHead,
                [&](uint16_t, const CTownBuilding& b) { found |= b.kind == kind && b.owner == owner && on(b); });
    return found;
}

} // namespace

bool CalcBuildingCost(const CGameState& state, const CTown& town, CBuildQuote& q) {
    // An unknown kind is turned away before the quote is touched, so its result fields then still
    // hold what the caller put there.
    if (q.kind >= kBuildingKindCount) return false;
    const auto kind = static_cast<uint8_t>(q.kind);
    const bool merchant = IsMerchant(state, q.owner);
    const CMerchant* m = merchant ? state.world.GetMerchant(q.owner) : nullptr;
    q.need = NeedOf(town, kind);
    q.have = {};
    q.shortfall = {};
    q.reason = kBuildPossible;
    q.materialsCost = 0;

    const CKontor* office = m ? state.world.FindKontor(q.owner, town.index) : nullptr;
    if (m) {
        state.ships.Ships().ForEachInChain(m->firstShip, &CShip::nextOfOwner, [&](uint16_t, const CShip& s) {
            if (s.town != town.index || s.state >= kFirstShipStateOffQuay || s.state == kShipLeaving) return;
            // Each ship's cargo is rounded down to whole loads by itself: with a unit of 10, two
            // ships of 15 each count as 2 loads, not 3.
            for (int i = 0; i < kBuildMaterials; ++i)
                q.have[i] += std::max(s.cargo[kBuildMaterialGoods[static_cast<size_t>(i)]], 0) / MaterialUnit(i);
        });
    }
    if (office)
        for (int i = 0; i < kBuildMaterials; ++i)
            q.have[i] += std::max(office->stock[kBuildMaterialGoods[static_cast<size_t>(i)]], 0) / MaterialUnit(i);
    // The town builds its own; a merchant needs an office here, unless he
    // founds it or rules the town.
    q.permitted = !merchant || office || kind == kKindOffice || town.mayor == q.owner;

    const bool townPays = kind >= kKindHarbourBombard;
    for (int i = 0; i < kBuildMaterials; ++i) {
        const int good = kBuildMaterialGoods[static_cast<size_t>(i)];
        // The shortfall is what must be bought from the town's market, and it is counted in whole
        // loads like the need.
        q.shortfall[i] = std::max(q.need[i] - q.have[i], 0);
        // For walls, gates and guns the town buys what the owner supplies.
        if (townPays)
            q.materialsCost += static_cast<int32_t>(GoodBasePrice(good) *
                                                    static_cast<float>(MaterialUnit(i) * std::min(q.need[i], q.have[i])));
    }
    q.available = 1;
    for (int i = 0; i < kBuildMaterials; ++i) {
        if (q.shortfall[i] == 0) continue;
        const int good = kBuildMaterialGoods[static_cast<size_t>(i)];
        // The purchase is priced on the full shortfall before the shortfall is cut to what the
        // town can sell. If 6 loads are missing and the town holds 5, the cost is that of 6, the
        // shortfall becomes 5 and `available` 0.
        q.materialsCost += state.prices.GetPurchaseCost(good, CPriceModel::MarketOf(town, good),
                                                        q.shortfall[i] * MaterialUnit(i));
        if (town.stock[good] < q.shortfall[i] * MaterialUnit(i)) {
            q.available = 0;
            q.shortfall[i] = std::max(town.stock[good], 0) / MaterialUnit(i);
        }
    }
    // The sum is made in 64 bits and capped, so that a huge material price cannot wrap into a
    // negative total that would look affordable.
    const i64 total = i64(MoneyPart(town, kind)) + q.materialsCost;
    q.total = static_cast<int32_t>(std::min<i64>(total, INT32_MAX));
    if (townPays) {
        // For these kinds the merchant's purse plays no part. An empty treasury is reported as the
        // reason instead, which still makes the quote fail at the end.
        q.affordable = 1;
        if (town.treasury < q.total) q.reason = kBuildTreasury;
    } else {
        // The town pays its own buildings from its treasury.
        q.affordable = (m ? m->cash : town.treasury) >= q.total;
    }
    // An item gets at most 5 work a call in AdvanceConstruction, so the days are work divided by
    // 5, rounded up: 12 work takes 3 days. Time spent waiting in a siege or for want of workers is
    // not included.
    q.days = (BuildingKind(kind).work + 4) / 5;

    const uint32_t bit = UniqueBuildingBit(kind);
    if (kind == kKindOffice) {
        if (office) q.reason = kBuildAlreadyThere;
    } else if (kind == kKindStreet) {
        if (town.streets >= town.streetLimit) q.reason = kBuildNoStreets;
    } else if (kind == kKindWell) {
        if (town.population < town.wells * kCitizensPerWell) q.reason = kBuildTooFewCitizens;
    } else if (kind == kKindHospital || kind == kKindChurch) {
        // The two limits round differently. At 10,000 citizens one hospital leaves room for a
        // second, because 1 < 1 is false, while one church is enough, because 15,000 / 10,000 is
        // 1. At 4,000 a first hospital is allowed but no church.
        const bool full = kind == kKindHospital ? town.population / kCitizensPerCareBuilding < town.hospitals
                                                : town.churches >= (town.population + 5000) / kCitizensPerCareBuilding;
        if (full) q.reason = kBuildPopulation;
        // A pending wall expansion outranks the population as the reason given, so the player
        // hears of the obstacle he can remove.
        if (WallExpansionDue(town) && (q.reason == kBuildPossible || q.reason == kBuildPopulation))
            q.reason = kBuildWallsFirst;
    } else if (bit && (town.buildingFlags & bit)) {
        q.reason = kBuildAlreadyThere;
    }
    return q.affordable && q.available && q.permitted && q.reason == kBuildPossible;
}

bool StartBuilding(CGameState& state, CTown& town, uint8_t owner, uint8_t row, uint8_t col, uint8_t kind,
                   uint8_t variant) {
    using namespace TownBuildings;
    // Every refusal stands before the first change to flags, counters, grid or stock, so a false
    // result leaves the town as it was. New conditions belong above the switch that applies the
    // effects.
    if (kind >= kKindHarbourBombard) return false;
    const bool outside = (town.situation & TownSituation::kSiege) && !(town.grid.Cell(row, col) & kInsideWalls);
    if (!town.grid.IsSiteOf(row, col, kind, variant)) return false;
    const bool merchant = IsMerchant(state, owner);
    std::array<int32_t, kBuildMaterials> amount{};
    const std::array<int32_t, kBuildMaterials> need = NeedOf(town, kind);
    // (Half the hemp where there are no fishing grounds: NeedOf halves it.)
    for (int i = 0; i < kBuildMaterials; ++i) amount[i] = need[i] * MaterialUnit(i);
    // Only a builder who is no merchant is held to the town's stock here, with the stables exempt.
    // A merchant's means are judged by CalcBuildingCost, which the caller has to ask beforehand if
    // he is to be refused for lack of them.
    if (!merchant && kind != kKindStables)
        for (int i = 0; i < kBuildMaterials; ++i)
            if (town.stock[kBuildMaterialGoods[static_cast<size_t>(i)]] < amount[i]) return false;
    if (!KindAllows(town, kind, outside)) return false;
    // Items are named by 16-bit indices. When no item is free and the pool is within 128 of the
    // highest index, the start is refused rather than letting the pool grow further.
    if (town.freeHead >= town.Capacity() && town.Capacity() >= 0xFFFF - 128) return false;

    // The start's effects by kind.
    uint8_t itemKind = kind;
    // What is queued and what is marked on the grid may differ from the kind asked for: a church
    // marks the hospital's footprint and a mine the university's.
    uint8_t itemVariant = variant;
    uint8_t gridKind = kind;
    bool counts = false;
    switch (kind) {
    case kKindQuay: town.buildingFlags |= kQuay; break;
    case kKindWeaponsMaster: town.buildingFlags |= kWeaponsMaster; break;
    case 21: case 22: case 23: case 24: case 25: case 26: case 27: case 28: case 29:
        // A house is stored as the first kind of its group of three: 26 becomes 21 + 5 / 3 * 3 =
        // 24. The kind asked for still decides the site and the need.
        itemKind = static_cast<uint8_t>(kKindFirstHouse + (kind - kKindFirstHouse) / 3 * 3);
        break;
    case kKindCathedral: town.buildingFlags |= kCathedral; break;
    case kKindTownHall: town.buildingFlags |= kTownHall; break;
    case 33: town.buildingFlags |= kArsenal; break;
    case 34:
        town.buildingFlags |= kGuild;
        if (CMerchant* m = state.world.GetMerchant(owner); m && merchant) m->AddTownBit(town.index);
        break;
    case 35: town.buildingFlags |= kMarketHall; break;
    case 36: town.buildingFlags |= kTavern; break;
    case 37: town.buildingFlags |= kMoneyLender; break;
    case 38: town.buildingFlags |= kBathHouse; break;
    case kKindWell: ++town.wells; break;
    case kKindHospital: ++town.hospitals; break;
    case kKindChurch:
        ++town.churches;
        gridKind = kKindHospital;
        break;
    case kKindMint: town.buildingFlags |= kMint; break;
    case kKindUniversity: town.buildingFlags |= kUniversity; break;
    case kKindMine: gridKind = kKindUniversity; break;
    case kKindStatue: itemVariant = MonumentVariant(town); break;
    case kKindShipyard: town.buildingFlags |= kShipyardBuilding; break;
    case kKindFishery: case kKindWarehouse: case kKindStables: break;
    default:
        counts = true;
        // The neighbour test runs before the new item is queued, so the building cannot find
        // itself. Beside one of its kind it gets a number from 0 to 127 taken from the pool's free
        // head, which is game state and so needs no random draw; standing alone it gets 255.
        if (kind == 4 || kind == 8 || kind == 9 || kind == 10 || kind == 15 || kind == 16 || kind == 20)
            itemVariant = HasSameKindNeighbour(state, town, owner, row, col, kind)
                              ? static_cast<uint8_t>(town.freeHead & 0x7F)
                              : uint8_t{255};
        break;
    }
    if (counts) {
        if (town.grid.Cell(row, col) & kInsideWalls) ++town.businessesInside;
        ++town.businessesTotal;
    }
    town.grid.MarkBuilding(row, col, gridKind, variant);
    if (kind == kKindWell) town.grid.SetCell(row, col, 146);

    // From here on the item is remembered by index. Its reference is confined to the block below,
    // because the allocation for the market hall's statue may grow the pool.
    const uint16_t item = town.AllocBuildingItem();
    {
    CTownBuilding& b = town.buildings[item];
    b.row = row;
    b.col = col;
    b.owner = owner;
    b.kind = itemKind;
    b.next = kNoBuilding;
    b.workLeft = static_cast<uint8_t>(BuildingKind(itemKind).work);
    b.variant = itemVariant;
    town.InsertIntoQueue(item);
    PlaceInView(town, b);
    }

    if (kind == 35) {
        // The market hall brings the town's monument at its entry.
        const uint16_t statue = town.AllocBuildingItem();
        CTownBuilding& s = town.buildings[statue];
        s.row = town.grid.entry.row;
        s.col = town.grid.entry.col;
        s.owner = kTownOwner;
        s.kind = kKindStatue;
        // With no work left the statue skips the queue and goes straight into the public list, so
        // AdvanceConstruction does not meet it.
        s.workLeft = 0;
        s.variant = MonumentVariant(town);
        PushFront(town, town.publicHead, statue);
        if (GameView().ShowsTown(town.index)) {
            const ViewObject v = ViewOf(town, s);
            GameView().PlaceTownObject(town.index, s.row, s.col, v.type, v.first, v.second);
        }
    }

    auto facing = [&] {
        // Each building moves the balance by one, down for a mirrored front and up for any other.
        // A merchant's houses and warehouses count, and for the town every kind below the
        // warehouse.
        town.facingBalance = static_cast<int8_t>(town.facingBalance + (variant == kFacingMirrored ? -1 : 1));
    };
    if (merchant) {
        CMerchant& m = *state.world.GetMerchant(owner);
        CKontor* office = state.world.FindKontor(owner, town.index, false);
        for (int i = 0; i < kBuildMaterials; ++i) {
            const int good = kBuildMaterialGoods[static_cast<size_t>(i)];
            // After this loop `amount` no longer holds the need but only what the merchant could
            // not supply. Both the price and the town's stock below are reckoned from that
            // remainder.
            if (office) TakeGoods(state, *office, good, &amount[i]);
            else TakeFromShips(state, m, town.index, good, amount[i]);
        }
        i64 price = MoneyPart(town, kind);
        for (int i = 0; i < 3; ++i) {
            const int good = kBuildMaterialGoods[static_cast<size_t>(i)];
            if (amount[i] > 0) price += state.prices.GetPurchaseCost(good, CPriceModel::MarketOf(town, good), amount[i]);
        }
        const auto paid = static_cast<int32_t>(std::min<i64>(price, INT32_MAX));
        m.cash -= paid;
        m.accounts[kAccBuildingCosts] += paid;
        if (IsHouse(kind)) facing();
        if (kind == kKindWarehouse) {
            facing();
            if (office) office->UpdateFromBuildings(state.world);
        }
        if (kind == kKindWell) m.CreditWell(state.world, town.index);
        if (kind == kKindHospital || kind == kKindChurch) m.CreditPublicWork(state.world, town.index, true);
        if (kind == kKindMint || kind == kKindUniversity) m.CreditSchoolBuilding(town.index);
        // Public buildings above the warehouse pass to the town at once, except kinds 40 to 44,
        // which stay in the founder's name. Those handed over are later finished as the town's
        // own, so no letter is sent for them.
        if (kind > kKindWarehouse && !(kind >= kKindWell && kind <= kKindChurch)) town.buildings[item].owner = kTownOwner;
    } else if (kind < kKindWarehouse) {
        facing();
    }
    for (int i = 0; i < 3; ++i) {
        // For a merchant only the missing goods leave the town's stock, for the town itself the
        // whole need. A remainder below zero is ignored, so that it cannot add to the stock.
        int32_t& stock = town.stock[kBuildMaterialGoods[static_cast<size_t>(i)]];
        stock = std::max(stock - std::max(amount[i], 0), 0);
    }
    return true;
}

void BuildKontor(CGameState& state, CTown& town, uint16_t merchant) {
    CMerchant* m = state.world.GetMerchant(merchant);
    if (!m || state.world.FindKontor(merchant, town.index)) return;
    CBuildQuote q;
    q.owner = merchant;
    q.kind = kKindOffice;
    // The quote succeeds only when the town can cover every shortfall, so the shortfalls used
    // below are the full ones and goods and price belong together.
    if (!CalcBuildingCost(state, town, q)) return;
    for (int i = 0; i < kBuildMaterials; ++i) {
        const int good = kBuildMaterialGoods[static_cast<size_t>(i)];
        town.stock[good] = std::max(town.stock[good] - q.shortfall[i] * MaterialUnit(i), 0);
        // Need and shortfall split the load between ships and town: with 10 needed and 4 aboard,
        // the town gives 6 and the ships 4. Without an office here the quote has counted ships
        // only, so they do hold this much.
        int32_t supplied = (q.need[i] - q.shortfall[i]) * MaterialUnit(i);
        TakeFromShips(state, *m, town.index, good, supplied);
    }
    m->cash -= q.total;
    m->accounts[kAccBuildingCosts] += q.total;
    // The office is created last; the quote and the goods taken above all rest on there being none
    // yet.
    state.world.FindKontor(merchant, town.index, true);
}

void BuildStreet(CGameState& state, CTown& town, uint16_t owner) {
    const bool merchant = IsMerchant(state, owner);
    CBuildQuote q;
    q.owner = merchant ? owner : kTownOwner;
    q.kind = kKindStreet;
    if (!CalcBuildingCost(state, town, q)) return;
    if (merchant) {
        CKontor* office = state.world.FindKontor(owner, town.index, false);
        // The quote also permits a mayor who has no office in the town. The goods are taken
        // through an office, so he is stopped here before anything is charged.
        if (!office) return;
        CMerchant& m = *state.world.GetMerchant(owner);
        m.CreditPublicWork(state.world, town.index, false);
        m.cash -= q.total;
        m.accounts[kAccBuildingCosts] += q.total;
        for (int i = 0; i < kBuildMaterials; ++i) {
            int32_t wanted = (q.need[i] - q.shortfall[i]) * MaterialUnit(i);
            TakeGoods(state, *office, kBuildMaterialGoods[static_cast<size_t>(i)], &wanted);
        }
    } else {
        town.treasury -= q.total;
    }
    for (int i = 0; i < kBuildMaterials; ++i) {
        int32_t& stock = town.stock[kBuildMaterialGoods[static_cast<size_t>(i)]];
        stock = std::max(stock - q.shortfall[i] * MaterialUnit(i), 0);
    }
    const uint16_t item = town.AllocBuildingItem();
    if (CTownBuilding* b = town.GetBuilding(item)) {
        // A street has no cell of its own, so position, owner and variant are filled with 0xFF.
        // The item only occupies the queue with its work, and finishing frees it.
        b->row = b->col = b->owner = b->variant = 0xFF;
        b->kind = kKindStreet;
        b->workLeft = static_cast<uint8_t>(BuildingKind(kKindStreet).work);
        town.InsertIntoQueue(item);
    }
    const bool shown = GameView().ShowsTown(town.index);
    // The paving takes effect at once and does not wait for the queued work. One order may pave
    // several cells, and the count returned is what the street figure grows by.
    const int paved = town.grid.UpgradeHouses([&](int row, int col) {
        if (shown) GameView().PlaceTownObject(town.index, static_cast<uint8_t>(row), static_cast<uint8_t>(col), 23, 0, 0);
    });
    town.streets = static_cast<uint16_t>(std::min(town.streets + paved, 0xFFFF));
    // The quote refuses a street once the count reaches the limit, but a single order may carry
    // the count past it; the limit is then raised so that it is never below the count.
    town.streetLimit = std::max(town.streetLimit, town.streets);
}

void AdvanceConstruction(CGameState& state, CTown& town, int32_t work) {
    if (work <= 0) return;
    const bool siege = (town.situation & TownSituation::kSiege) != 0;
    const bool noHarbourBombards = (town.situation & kNoHarbourBombards) != 0;
    const bool shown = GameView().ShowsTown(town.index);
    // The work is shared from the front of the queue, at most 5 to an item. With 12 work and items
    // needing 3, 20 and 6, the first is finished, the second falls to 15 and the third gets the
    // last 4 and keeps 2.
    uint16_t* link = &town.constructionHead;
    size_t steps = 0;
    while (work > 0 && *link < town.Capacity() && steps++ <= town.Capacity()) {
        const uint16_t item = *link;
        CTownBuilding& b = town.buildings[item];
        const bool idle = (siege && !(town.grid.Cell(b.row, b.col) & kInsideWalls)) ||
                          (noHarbourBombards && b.kind == kKindHarbourBombard);
        // An item that must wait keeps its place and uses up no work, so the items behind it still
        // get their turn.
        if (idle) {
            link = &b.next;
            continue;
        }
        if (b.workLeft > 5 || b.workLeft > work) {
            const int32_t step = std::min(work, 5);
            b.workLeft = static_cast<uint8_t>(b.workLeft - step);
            work -= step;
            if (shown && b.kind != kKindWell) {
                const int32_t total = BuildingKind(b.kind).work;
                GameView().ShowConstruction(town.index, b.row, b.col, total - b.workLeft, total);
            }
            link = &b.next;
            continue;
        }
        // The item leaves the queue before Finish, which may push it into another list and
        // overwrite its `next`. `link` is not moved on, since after the unlinking it already leads
        // to the following item.
        work -= b.workLeft;
        b.workLeft = 0;
        *link = b.next;
        b.next = kNoBuilding;
        Finish(state, town, item);
    }
}

// Empties the queue for the setup of a game: no letters are sent and no progress is shown, and the
// setup flag picks the variants of the finishing rules that leave out growth in workers and
// citizens.
void FinishAllConstruction(CGameState& state, CTown& town) {
    size_t steps = 0;
    while (town.constructionHead < town.Capacity() && steps++ <= town.Capacity()) {
        const uint16_t item = town.constructionHead;
        CTownBuilding& b = town.buildings[item];
        // The head moves on before the item is filed, because filing it reuses its `next`.
        town.constructionHead = b.next;
        b.next = kNoBuilding;
        b.workLeft = 0;
        const uint8_t k = b.kind;
        if (!IsMerchant(state, b.owner)) {
            FinishForTown(state, town, item, true);
        } else if (k == kKindWeaponsMaster || (k >= kKindCathedral && k <= 38) || k == kKindStatue || k == kKindMine) {
            // Works that serve the whole town become the town's here whoever ordered them, so they
            // do not reach the merchant's branch.
            b.owner = kTownOwner;
            PushFront(town, town.publicHead, item);
        } else if (k == kKindShipyard) {
            town.FreeBuilding(item);
        } else {
            FinishForMerchant(state, town, item, true);
        }
    }
}

bool TransferBuilding(CGameState& state, CTown& town, uint16_t item, uint8_t newOwner, int32_t price,
                      int32_t payment) {
    CTownBuilding* b = town.GetBuilding(item);
    if (!b || b->kind >= kBuildingKindCount) return false;
    const uint8_t oldOwner = b->owner;
    CMerchant* seller = IsMerchant(state, oldOwner) ? state.world.GetMerchant(oldOwner) : nullptr;
    CMerchant* buyer = IsMerchant(state, newOwner) ? state.world.GetMerchant(newOwner) : nullptr;
    // What the buyer pays and what the seller receives are separate sums: a price of 1000 with a
    // payment of 800 takes 1000 from one and gives 800 to the other. A side that is no merchant
    // has nothing booked.
    auto pay = [&] {
        if (seller) {
            seller->cash += payment;
            seller->accounts[kAccOtherIncome] += payment;
        }
        if (buyer) {
            buyer->cash -= price;
            buyer->accounts[kAccOtherPayments] += price;
        }
    };
    if (newOwner == oldOwner) {
        pay();
        return true;
    }
    // Everything the change needs is checked before any money moves: the
    // building must be in its owner's list, the buyer's office must be had.
    CKontor* from = seller ? state.world.FindKontor(oldOwner, town.index, false) : nullptr;
    // Houses are in the house list; businesses and warehouses in the other.
    const bool house = IsHouse(b->kind);
    uint16_t* oldHead = seller ? (from ? (house ? &from->firstHouse : &from->firstBuilding) : nullptr) : &town.publicHead;
    if (!oldHead) return false;
    bool listed = false;
    // A building still in the queue or in the defence list is not found here, so it cannot change
    // hands.
    ForEachItem(town, *oldHead, [&](uint16_t i, const CTownBuilding&) { listed |= i == item; });
    if (!listed) return false;
    // This may found the buyer's office and so change the game, which is why it comes after the
    // tests that only read.
    CKontor* to = buyer ? state.world.FindKontor(newOwner, town.index, true) : nullptr;
    if (buyer && !to) return false;
    // Founding the buyer's office may have moved the office records.
    from = seller ? state.world.FindKontor(oldOwner, town.index, false) : nullptr;
    oldHead = seller ? (house ? &from->firstHouse : &from->firstBuilding) : &town.publicHead;

    pay();
    // Unlinking has to come before the push below, which overwrites the item's `next`; in the
    // other order the old owner's list would run on into the new one.
    Unlink(town, *oldHead, item);
    b->owner = newOwner;
    if (to) PushFront(town, house ? to->firstHouse : to->firstBuilding, item);
    else PushFront(town, town.publicHead, item); // the town keeps what it takes over
    if (from) from->UpdateFromBuildings(state.world);
    if (to) to->UpdateFromBuildings(state.world);
    if (GameView().ShowsTown(town.index)) {
        const ViewObject v = ViewOf(town, *b);
        GameView().PlaceTownObject(town.index, b->row, b->col, v.type, v.first, v.second);
        if (from && !house) ShowBuildingList(state, town, from->firstBuilding, false);
    }
    return true;
}

// Repeats the church and wall rules of CalcBuildingCost, as CanBuildHospital does for its own, so
// a change must be made in both places. With 24,999 citizens a town may go up to two churches and
// three hospitals.
bool CanBuildChurch(const CTown& town) {
    return !WallExpansionDue(town) && town.churches < (town.population + 5000) / kCitizensPerCareBuilding;
}

bool CanBuildHospital(const CTown& town) {
    return !WallExpansionDue(town) && town.population / kCitizensPerCareBuilding >= town.hospitals;
}

void FindBurnableBuilding(const CGameState& state, const CTown& town, uint8_t* row, uint8_t* col, uint32_t n) {
    *row = *col = 0xFF;
    if (town.Capacity() == 0) return;
    constexpr int kBeer = 3;
    // The special value asks for a number drawn from the day's demand, cut to 0 to 127 in a large
    // pool and 0 to 63 in a smaller one. It comes from game state, so the same state gives the
    // same building.
    if (n == 0xFFFFFFFF) n = static_cast<uint32_t>(town.demandToday[kBeer]) & (town.Capacity() >= 128 ? 0x7F : 0x3F);
    else n %= town.Capacity();
    bool found = false;
    auto count = [&](uint16_t head) {
        ForEachItem(town, head, [&](uint16_t, const CTownBuilding& b) {
            if (found || !BuildingKind(b.kind).burns) return;
            // The count starts at one: 1 picks the first building that burns. A zero, or a number
            // beyond the buildings there are, finds nothing and leaves row and column at 0xFF.
            if (--n == 0) {
                *row = b.row;
                *col = b.col;
                found = true;
            }
        });
    };
    count(town.publicHead);
    const KontorPool& offices = state.world.Kontors();
    // All offices' businesses are counted before any house, so this order of walks is part of
    // which building a given number picks.
    offices.ForEachInChain(town.firstKontor, &CKontor::nextInTown, [&](uint16_t, const CKontor& k) { count(k.firstBuilding); });
    offices.ForEachInChain(town.firstKontor, &CKontor::nextInTown, [&](uint16_t, const CKontor& k) { count(k.firstHouse); });
}

bool GetBuildingInfoAt(const CGameState& state, const CTown& town, BuildingInfo& info, uint8_t row, uint8_t col) {
    info = BuildingInfo{};
    bool claimed = false;
    state.world.Kontors().ForEachInChain(town.firstKontor, &CKontor::nextInTown, [&](uint16_t, const CKontor& k) {
        if (claimed) return Walk::Stop;
        // Each office fills a fresh record, so one that does not own the cell leaves no trace in
        // the caller's result. The first office to claim it ends the walk.
        BuildingInfo mine;
        if (!k.GetBuildingInfo(state.world, mine, row, col)) return Walk::Next;
        info = mine;
        claimed = true;
        return Walk::Stop;
    });
    if (claimed) {
        const bool outside = (town.situation & TownSituation::kSiege) && !(town.grid.Cell(row, col) & kInsideWalls);
        // In a siege what lies outside the walls is shown as producing nothing, with the fishery
        // excepted.
        if (outside && info.kind != kKindFishery) info.production = 0;
        return true;
    }
    std::array<uint16_t, kKindLastBusiness + 1> perKind{};
    bool found = false;
    ForEachItem(town, town.publicHead, [&](uint16_t, const CTownBuilding& b) {
        // The count covers the whole list, so the walk goes on after the building is found. Only
        // kinds up to 20 have a counter, and the test keeps others from writing beyond the array.
        if (b.kind <= kKindLastBusiness) ++perKind[b.kind];
        if (!found && b.row == row && b.col == col) {
            info.kind = b.kind;
            info.owner = b.owner;
            found = true;
        }
    });
    if (found && info.kind <= kKindLastBusiness) info.count = perKind[info.kind];
    return found;
}

// Does not ask whether the town is on view; that is left to the caller.
void ShowBuildingList(const CGameState&, const CTown& town, uint16_t first, bool burning) {
    ForEachItem(town, first, [&](uint16_t, const CTownBuilding& b) {
        const ViewObject v = ViewOf(town, b);
        GameView().PlaceTownObject(town.index, b.row, b.col, v.type, v.first, v.second);
        ShowProgress(town, b, burning);
    });
}

void ShowTownBuilding(const CTown& town, uint16_t item) {
    if (item >= town.buildings.size()) return;
    const CTownBuilding& b = town.buildings[item];
    const ViewObject v = ViewOf(town, b);
    GameView().PlaceTownObject(town.index, b.row, b.col, v.type, v.first, v.second);
    ShowProgress(town, b, false);
}

void RefreshIsoObjects(const CGameState& state, const CTown& town, uint16_t viewer) {
    const CTownGrid& g = town.grid;
    IGameView& view = GameView();
    // Draws a stretch of the grid's points and stops for good at the first one off the grid, so
    // unused points must stand at the end of their stretch. Only the last group below passes the
    // cell's value on to the view.
    auto points = [&](int from, int count, uint8_t type, bool stall) {
        for (int p = from; p < from + count; ++p) {
            const GridPoint& pt = g.points[p];
            if (!g.InGrid(pt.row, pt.col)) return;
            view.PlaceTownObject(town.index, pt.row, pt.col, type, stall ? g.Cell(pt.row, pt.col) : 0, 0);
        }
    };
    points(4, 4, 21, false);
    if (town.publicHead < town.Capacity()) points(8, 8, 22, false);
    if (town.buildingFlags & TownBuildings::kMarketOpen) points(16, 16, 6, true);
    ShowBuildingList(state, town, town.constructionHead, false);
    ShowBuildingList(state, town, town.publicHead, false);
    ShowBuildingList(state, town, town.defenceHead, false);
    // Offices of other human players share a single marker, so it is enough to know that there is
    // at least one; it is drawn after the walk.
    bool otherHuman = false;
    state.world.Kontors().ForEachInChain(town.firstKontor, &CKontor::nextInTown, [&](uint16_t, const CKontor& k) {
        if (k.owner == viewer) {
            view.PlaceTownObject(town.index, g.viewPoint.row, g.viewPoint.col, 44, 0, viewer & 0xFF);
            // `buildDays` counts down, so the progress shown is the full time less what is left.
            if (k.buildDays > 0)
                view.ShowConstruction(town.index, g.viewPoint.row, g.viewPoint.col, CKontor::kBuildDays - k.buildDays,
                                      CKontor::kBuildDays);
        } else if (const CMerchant* m = state.world.GetMerchant(k.owner); m && m->IsHuman()) {
            otherHuman = true;
        }
        ShowBuildingList(state, town, k.firstBuilding, false);
        ShowBuildingList(state, town, k.firstHouse, false);
    });
    if (otherHuman) view.PlaceTownObject(town.index, g.spare2[0], g.spare2[1], 45, 0, 0);
    // The shipyard's figure is a fifth of its rate, at most 25: a rate of 50 shows 10, and from
    // 125 on it stays at 25.
    if (town.buildingFlags & TownBuildings::kShipyardWorking)
        view.PlaceTownObject(town.index, g.site1.row, g.site1.col, 27,
                             std::min(static_cast<int32_t>(town.shipyardRate * 0.2f), 25), 0);
    if (town.buildingFlags & TownBuildings::kShipOnSlipway)
        view.PlaceTownObject(town.index, g.centre.row, g.centre.col, 1, 0, 0);
    // The burning buildings come after the ordinary lists, and the true flag makes their remaining
    // work count as fire rather than construction.
    ShowBuildingList(state, town, town.fireHead, true);
    // Paved cells are found by their grid value, since streets leave no item behind. Each gets its
    // running cell number as parameter: row 3, column 5 of a grid 40 wide gives 125.
    for (int r = 0; r < g.rows; ++r)
        for (int c = 0; c < g.cols; ++c)
            if (g.Cell(r, c) == 129)
                view.PlaceTownObject(town.index, static_cast<uint8_t>(r), static_cast<uint8_t>(c), 23, r * g.cols + c, 0);
}

} // namespace velmora
