/*
 * Builds, raises, prices and pulls down a town's guns, walls and gates. A piece moves by index
 * between linked lists in the town's building array: from the wall plan to the construction queue,
 * or between that queue and the defence list. So an item taken off one list must be put on another
 * or freed before the function returns. Paying for a gun or loophole takes two steps that share
 * one array of amounts: the merchant's office reduces it, then the town covers what is left. The
 * planner functions at the end leave the town as it is and only queue commands.
 */
#include "rules/TownDefences.h"

#include "rules/BuildingCommands.h"
#include "rules/GameCommand.h"
#include "rules/KontorDay.h"
#include "rules/TownBuildings.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/BuildingKinds.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <vector>

namespace velmora {

namespace {

using i64 = int64_t;
using Materials = std::array<int32_t, kBuildMaterials>;

constexpr uint8_t kHarbourGunSite = 28;
constexpr uint8_t kKindHarbourCannon = 49;
constexpr uint8_t kKindGateBombard = 50;
constexpr uint8_t kKindGateCannon = 51;
// The code relies on the spacing of these numbers: a gate's kind less 3 is the same gate with a
// loophole, 55 to 52 and 56 to 53, so the way it faces is kept. Renumbering one of them breaks
// AddPitchLoophole, OrderPitchLoophole and the pairing test in CompleteRing.
constexpr uint8_t kKindLoophole = 52;
constexpr uint8_t kKindGate = 55;
constexpr uint8_t kKindGateTurned = 56;
constexpr uint8_t kGunObject = 41;
constexpr uint8_t kGateObject = 47;
constexpr uint32_t kExpenseDefences = 6;
constexpr uint32_t kIncomeLevies = 2;

// The levy on the offices when a ring is finished.
constexpr int32_t kLevyPerWallStrength = 500;
constexpr uint32_t kLevyDelay = 20 * kTicksPerDay;

// Loan event fields (amount, kind and start, parties, notice, weeks, town).
constexpr size_t kLoanAmount = 8;
// These are byte offsets into the event's parameters. The amount takes bytes 8 to 11 and the start
// 12 to 15; the rest are single bytes, so the fields do not overlap.
constexpr size_t kLoanStart = 12;
constexpr size_t kLoanCreditor = 16;
constexpr size_t kLoanDebtor = 17;
constexpr size_t kLoanNotice = 18;
constexpr size_t kLoanWeeks = 19;
constexpr size_t kLoanTown = 20;

bool IsGate(uint8_t kind) { return kind == kKindGate || kind == kKindGateTurned; }

// The kinds the town view draws with more than one object: a gate and its
// loophole stand with two towers up or down the ring from their cell.
int TowerSide(uint8_t kind) {
    // The result is a row step. A gate of kind 55 at row 20, column 30 has its towers at (21, 28)
    // and (22, 26); the turned one has them at (19, 28) and (18, 26). Kinds 52 and 53 are the same
    // two gates with a loophole.
    if (kind == kKindLoophole || kind == kKindGate) return 1;
    if (kind == kKindLoophole + 1 || kind == kKindGateTurned) return -1;
    return 0;
}

// Takes the defence item of one of the gun's former kinds standing at the
// cell out of the defence list; kNoBuilding when there is none.
uint16_t TakeUpgradable(CTown& town, uint8_t row, uint8_t col) {
    // The pointer refers to the link that leads to the current item, at first the list head
    // itself, so the first item is unlinked in the same way as a later one.
    uint16_t* link = &town.defenceHead;
    size_t steps = 0;
    // An index at or past the capacity ends the list. The step count ends the walk even if the
    // links should form a loop.
    while (*link < town.Capacity() && steps++ <= town.Capacity()) {
        const uint16_t i = *link;
        CTownBuilding& b = town.buildings[i];
        const bool upgradable = b.kind == kKindWallPiece || b.kind == kKindHarbourBombard || b.kind == kKindGateBombard;
        if (upgradable && b.row == row && b.col == col) {
            *link = b.next;
            // The item is now on no list. The caller has to put it back or queue it, or the slot
            // is lost to the town.
            b.next = kNoBuilding;
            return i;
        }
        link = &b.next;
    }
    return kNoBuilding;
}

// The item goes in at the head, so a gun that was taken out and returned may change its place in
// the list.
void ReturnToDefences(CTown& town, uint16_t item) {
    town.buildings[item].next = town.defenceHead;
    town.defenceHead = item;
}

// Unlinks every item of the list from `head` that `drop` picks and hands it
// to `gone` (item, building) before it goes back to the free chain.
template <typename Drop, typename Gone> void DropFromList(CTown& town, uint16_t& head, Drop drop, Gone gone) {
    // The head comes in by reference because dropping the first item has to change the town's own
    // list head.
    uint16_t* link = &head;
    size_t steps = 0;
    while (*link < town.Capacity() && steps++ <= town.Capacity()) {
        const uint16_t i = *link;
        CTownBuilding& b = town.buildings[i];
        if (!drop(b)) {
            // The link moves on only past an item that is kept. After a drop it already holds the
            // successor, and moving on then would skip that one untested.
            link = &b.next;
            continue;
        }
        *link = b.next;
        b.next = kNoBuilding;
        gone(i, b);
        town.FreeBuilding(i);
    }
}

// Kinds state their needs in loads, while offices and town stocks count in smaller units, so each
// load is multiplied by the trade unit of its good.
Materials AmountsOfKind(uint8_t kind) {
    const BuildingKindInfo& info = BuildingKind(kind);
    const Materials loads = {info.bricks, info.timber, info.tools, info.hemp};
    Materials amount{};
    for (int i = 0; i < kBuildMaterials; ++i)
        amount[i] = loads[i] * GoodTradeUnit(kBuildMaterialGoods[static_cast<size_t>(i)]);
    return amount;
}

// The merchant's office in the town (first his ships lying there) gives
// what it can of the amounts, and he is paid at base prices; the amounts
// keep what it could not give. The payment; 0 without a merchant or office.
i64 SupplyFromOffice(CGameState& state, const CTown& town, uint8_t merchant, Materials& amount) {
    // An index past the merchants, such as that of a stranger, finds no merchant here. The amounts
    // then stay whole and the town bears them all.
    CMerchant* m = merchant < state.world.GetMerchantCount() ? state.world.GetMerchant(merchant) : nullptr;
    CKontor* office = m ? state.world.FindKontor(merchant, town.index, false) : nullptr;
    if (!office) return 0;
    i64 payment = 0;
    for (int i = 0; i < kBuildMaterials; ++i) {
        if (amount[i] <= 0) continue;
        const int good = kBuildMaterialGoods[static_cast<size_t>(i)];
        const int32_t wanted = amount[i];
        TakeGoods(state, *office, good, &amount[i]);
        // A remainder below zero counts as nothing left, so he is paid for no more than was
        // wanted: 50 wanted and 20 left means 30 paid for.
        const int32_t taken = wanted - std::max(amount[i], 0);
        payment += static_cast<int32_t>(GoodBasePrice(good) * static_cast<float>(taken));
    }
    // Only the sum credited to him is capped to 32 bits. The caller gets the uncapped payment and
    // caps its own total later.
    const auto paid = static_cast<int32_t>(std::min<i64>(payment, INT32_MAX));
    m->cash += paid;
    m->accounts[kAccOwnSales] += paid;
    return payment;
}

// The town takes the rest from its stock, down to nothing, and buys what it
// lacked; it books the merchant's payment, the building's money and the
// purchases as its defence expense.
void TownPaysForDefence(CGameState& state, CTown& town, const Materials& rest, i64 payment, uint8_t kind) {
    i64 expense = payment + BuildingKind(kind).money;
    for (int i = 0; i < kBuildMaterials; ++i) {
        int32_t& stock = town.stock[kBuildMaterialGoods[static_cast<size_t>(i)]];
        // A negative remainder is read as zero here, so it cannot add to the stock.
        stock = std::max(stock - std::max(rest[i], 0), 0);
    }
    for (int i = 0; i < kBuildMaterials; ++i) {
        if (rest[i] <= 0) continue;
        const int good = kBuildMaterialGoods[static_cast<size_t>(i)];
        expense += state.prices.GetPurchaseCost(good, CPriceModel::MarketOf(town, good), rest[i]);
    }
    town.AddIncome(static_cast<int32_t>(std::min<i64>(expense, INT32_MAX)), kExpenseDefences, state.world.tick);
}

// Command 34 from the town's own planner.
void QueueTownBuild(CGameState& state, const CTown& town, uint8_t merchant, uint8_t row, uint8_t col, uint8_t kind,
                    uint8_t variant) {
    // This only appends to the outbox. The town is const here, so its lists stay as they are until
    // the command is carried out.
    state.outbox.push_back(ToCommand(cmd::OrderBuildingByKind{merchant, town.index, row, col, kind, variant}));
}

// The first defence item at the cell; null when none.
const CTownBuilding* DefenceAt(const CTown& town, uint8_t row, uint8_t col) {
    return town.GetBuilding(
        town.FindInList(town.defenceHead, [&](uint16_t, const CTownBuilding& b) { return b.row == row && b.col == col; }));
}

// The name pair of a councillor or merchant as letters carry it.
uint16_t NamePair(uint8_t first, uint8_t family) { return static_cast<uint16_t>(first * 256 + family); }

// The levy of a finished ring: every office owner pays for his buildings
// in town, at most what the walls' strength bears, twenty days from now.
void LevyOnOffices(CGameState& state, CTown& town) {
    CWorld& world = state.world;
    const uint32_t now = world.tick;
    const auto& offices = world.Kontors();
    // The cap and the sums below are in hundreds of money. A wall strength of 3 gives a cap of
    // 1500, which is a levy of at most 150000.
    const int32_t cap = kLevyPerWallStrength * int32_t{town.wallStrength};
    // Inverting the low two bits turns the top byte values into council slots: a mayor of 255
    // gives slot 0, 254 slot 1, 253 slot 2. This is meant for a mayor who is not a merchant, and
    // CompleteRing calls the levy only then.
    const size_t mayorSlot = static_cast<uint8_t>(~town.mayor) & 3u;
    size_t steps = 0;
    for (uint16_t k = town.firstKontor; k < offices.Size() && steps++ <= offices.Size(); k = offices[k].nextInTown) {
        const CKontor& office = offices[k];
        int32_t v = 0;
        // The callback returns false each time, so the search runs through the whole list and
        // serves as a sum. Each building is rounded down by itself: one that costs 250 adds 2.
        auto addMoney = [&](uint16_t, const CTownBuilding& b) {
            v += BuildingKind(b.kind).money / 100;
            return false;
        };
        town.FindInList(office.firstBuilding, addMoney);
        town.FindInList(office.firstHouse, addMoney);
        v = std::min(v, cap);
        CMerchant* owner = world.GetMerchant(office.owner);
        // Owners with nothing to pay, or offices without a merchant behind them, get neither
        // letter nor debt.
        if (v <= 0 || !owner) continue;
        if (owner->IsHuman()) {
            CLetter l;
            l.type = BRIEFSINN_STADTMAUER_ZAHLEN;
            l.key = town.index;
            // A pair holds the first name in the high byte and the family name in the low one: 2
            // and 5 make 517.
            l.SetU16At(8, NamePair(owner->firstNameIndex, owner->familyNameIndex));
            l.SetU16At(10, NamePair(town.councilFirstName[mayorSlot], town.councilFamilyName[mayorSlot]));
            l.SetU16At(12, static_cast<uint16_t>(v));
            state.letters.PostLetter(office.owner, l);
        }
        // Back from hundreds to money: 12 becomes a levy of 1200. The letter above carries the
        // hundreds, since its field has only 16 bits.
        const int32_t levy = 100 * v;
        CEvent* debt = state.events.Schedule(now + kLevyDelay);
        if (!debt) continue;
        debt->type = EREIGNIS_KREDITE;
        debt->params.fill(0);
        debt->SetI32At(kLoanAmount, levy);
        // Clearing the low byte rounds the start down to a multiple of 256 ticks, so 0x1234
        // becomes 0x1200.
        debt->SetU32At(kLoanStart, now & ~0xFFu);
        debt->SetU8At(kLoanCreditor, kTownOwner);
        debt->SetU8At(kLoanDebtor, static_cast<uint8_t>(office.owner));
        debt->SetU8At(kLoanNotice, 0);
        debt->SetU8At(kLoanWeeks, 0);
        debt->SetU8At(kLoanTown, town.index);
        // Both sides book the levy now, although the loan event falls due only after the delay.
        // The owner's cash is not touched here.
        owner->accounts[kAccOtherPayments] += levy;
        town.AddIncome(levy, kIncomeLevies, now);
    }
}

// The last piece of ring `ring` (its owner byte) was ordered: the rings
// inside it come down, the town counts itself walled, and the offices pay.
void CompleteRing(CGameState& state, CTown& town, uint8_t ring) {
    const bool shown = GameView().ShowsTown(town.index);
    // Inner rings carry the higher owner bytes, so completing 254 removes the pieces of 255. The
    // test on the kind spares the harbour cannon, whose 49 lies below the limit of 50.
    auto inner = [ring](const CTownBuilding& b) { return b.kind >= kKindGateBombard && b.owner > ring; };
    auto paintAway = [&](const CTownBuilding& b) {
        town.grid.Build(b.row, b.col, b.kind, b.variant);
        if (shown) GameView().RemoveTownObject(town.index, b.row, b.col);
    };
    // The cells are kept for later because their neighbours are opened for building only after the
    // flood and the recount below. Only standing pieces are noted, not those still under
    // construction.
    std::vector<std::pair<uint8_t, uint8_t>> freed;
    DropFromList(town, town.defenceHead, inner, [&](uint16_t, const CTownBuilding& b) {
        paintAway(b);
        freed.emplace_back(b.row, b.col);
        const int side = TowerSide(b.kind);
        if (shown && side != 0) {
            GameView().RemoveTownObject(town.index, static_cast<uint8_t>(b.row + side), static_cast<uint8_t>(b.col - 2));
            GameView().RemoveTownObject(town.index, static_cast<uint8_t>(b.row + 2 * side),
                                        static_cast<uint8_t>(b.col - 4));
        }
    });
    // Pieces of the inner rings still waiting for the builders go too; otherwise they would be
    // finished later inside the new ring.
    DropFromList(town, town.constructionHead, inner, [&](uint16_t, const CTownBuilding& b) { paintAway(b); });

    town.buildingFlags |= TownBuildings::kTownWall;
    town.grid.FloodFromEntry();
    // The recount has to come after the inner pieces have left the lists, and before the levy,
    // which reads the wall strength.
    town.RecountDefences(state.world);

    // A loophole waiting for a gate that came down has nothing to stand on.
    DropFromList(
        town, town.constructionHead,
        [&](const CTownBuilding& b) {
            // Kind 52 needs a gate of 55 at the same cell, and 53 one of 56; a gate facing the
            // other way does not do.
            if (b.kind != kKindLoophole && b.kind != kKindLoophole + 1) return false;
            return town.FindInList(town.defenceHead, [&](uint16_t, const CTownBuilding& g) {
                       return g.kind == b.kind + 3 && g.row == b.row && g.col == b.col;
                   }) == kNoBuilding;
        },
        [](uint16_t, const CTownBuilding&) {});

    // The offices pay only where no merchant is mayor.
    if (town.mayor >= state.world.GetMerchantCount()) LevyOnOffices(state, town);

    // The ground where the old walls stood is building ground again.
    for (auto it = freed.rbegin(); it != freed.rend(); ++it) town.grid.SetNeighbourSites(it->first, it->second, 0);
    // The bands lie 18 rows apart, counted from the far edge. With 100 rows they are 88, 70, 52,
    // 34 and 16.
    for (int r = town.grid.rows - 12; r > 12; r -= 18) town.grid.MarkBandSites(r);
}

} // namespace

void BuildCannon(CGameState& state, CTown& town, uint8_t row, uint8_t col, uint8_t merchant) {
    const bool besieged = (town.situation & TownSituation::kSiege) != 0;
    uint16_t item;
    uint8_t kind;
    // Only the low six bits of the cell name the ground; the upper two must be masked off before
    // comparing. This branch does not look at the siege, so a new harbour bombard can be begun
    // during one.
    if ((town.grid.Cell(row, col) & 0x3F) == kHarbourGunSite) {
        item = town.AllocBuildingItem();
        if (item == kNoBuilding) return;
        kind = kKindHarbourBombard;
        CTownBuilding& b = town.buildings[item];
        b.owner = kTownOwner;
        b.kind = kind;
        b.variant = 0;
        b.row = row;
        b.col = col;
        b.workLeft = static_cast<uint8_t>(BuildingKind(kind).work);
        town.InsertIntoQueue(item);
        town.grid.MarkSquare(row, col);
    } else {
        // From here on the item is off the defence list, so each way out below has to link it
        // again, the early returns included.
        item = TakeUpgradable(town, row, col);
        if (item == kNoBuilding) return;
        CTownBuilding& b = town.buildings[item];
        if (b.kind == kKindWallPiece) {
            if (besieged) return ReturnToDefences(town, item);
            // The wall piece leaves the defence list for the builders' queue, and counts as a
            // standing defence again only when it comes back from there.
            b.kind = kKindGateBombard;
            town.InsertIntoQueue(item);
        } else if (b.kind == kKindHarbourBombard) {
            b.kind = kKindHarbourCannon;
            ReturnToDefences(town, item);
        } else {
            // It goes back first, so that the return under siege leaves the bombard standing
            // unchanged.
            ReturnToDefences(town, item);
            if (besieged) return;
            b.kind = kKindGateCannon;
        }
        kind = b.kind;
        town.grid.changed = 1;
    }

    // Materials: what the merchant's office can give, paid at base prices;
    // the rest from the town's stock, bought where the stock falls short.
    Materials amount = AmountsOfKind(kind);
    // The call lowers the amounts by what the office gave, and the next one charges the town for
    // the rest. Swapping the two would charge the town for the whole.
    const i64 payment = SupplyFromOffice(state, town, merchant, amount);
    TownPaysForDefence(state, town, amount, payment, kind);

    const BuildingKindInfo& info = BuildingKind(kind);
    CTownBuilding& b = town.buildings[item];
    b.workLeft = static_cast<uint8_t>(info.work);
    // The count is a single byte and stops at 255 instead of wrapping to 0.
    town.guns = static_cast<uint8_t>(std::min(town.guns + 1, 255));

    if (!GameView().ShowsTown(town.index)) return;
    // The two bombards are shown as building sites with their progress, the cannons as finished
    // guns.
    const bool building = kind == kKindHarbourBombard || kind == kKindGateBombard;
    GameView().PlaceTownObject(town.index, row, col, kGunObject, building ? 0 : 1, kTownOwner);
    if (building) GameView().ShowConstruction(town.index, row, col, info.work - b.workLeft, info.work);
}

bool OrderWallPiece(CGameState& state, CTown& town, uint8_t merchant, bool gate) {
    if (town.situation & TownSituation::kSiege) return false;
    // A number past the merchants stands for an orderer without an office; he passes the check
    // below and simply supplies nothing.
    const bool isMerchant = merchant < state.world.GetMerchantCount();
    if (isMerchant && !state.world.FindKontor(merchant, town.index, false)) return false;

    uint16_t* link = &town.wallPlanHead;
    size_t steps = 0;
    // The walk passes over pieces of the wrong sort: wall pieces when a gate is wanted, all other
    // kinds when a wall piece is. It stops on the link to the first match, ready to be unlinked.
    while (*link < town.Capacity() && steps++ <= town.Capacity() &&
           (town.buildings[*link].kind == kKindWallPiece) == gate)
        link = &town.buildings[*link].next;
    if (*link >= town.Capacity()) return false;
    const uint16_t item = *link;

    // The quote is worked out before the piece leaves the plan, so a refusal changes nothing. Its
    // needs, shortfalls and total are what is charged below.
    CBuildQuote quote;
    quote.kind = town.buildings[item].kind;
    quote.owner = merchant;
    if (!CalcBuildingCost(state, town, quote)) return false;

    CTownBuilding& b = town.buildings[item];
    *link = b.next;
    b.next = kNoBuilding;
    town.InsertIntoQueue(item);

    Materials amount{};
    for (int i = 0; i < kBuildMaterials; ++i)
        amount[i] = quote.need[i] * GoodTradeUnit(kBuildMaterialGoods[static_cast<size_t>(i)]);
    SupplyFromOffice(state, town, merchant, amount);
    town.AddIncome(quote.total, kExpenseDefences, state.world.tick);
    for (int i = 0; i < kBuildMaterials; ++i) {
        const int good = kBuildMaterialGoods[static_cast<size_t>(i)];
        town.stock[good] = std::max(town.stock[good] - quote.shortfall[i] * GoodTradeUnit(good), 0);
    }

    CTownGrid& g = town.grid;
    if (IsGate(b.kind)) {
        // The same offsets as in TowerSide are used, so the ground marked here is where
        // CompleteRing later removes the towers.
        const int side = b.kind == kKindGateTurned ? -1 : 1;
        g.MarkSmallFootprint(b.row + side, b.col - 2);
        g.MarkSmallFootprint(b.row + 2 * side, b.col - 4);
        g.PlaceOrientedBuilding(b.row, b.col, b.kind);
    }
    g.MarkSmallFootprint(b.row, b.col);

    if (GameView().ShowsTown(town.index)) {
        // A wall piece passes its bare variant. Other kinds pack theirs above the low 16 bits,
        // which hold 255: variant 2 gives 131327.
        const int32_t first = b.kind == kKindWallPiece ? b.variant : (int32_t{b.variant} << 16) | 255;
        GameView().PlaceTownObject(town.index, b.row, b.col, BuildingKind(b.kind).viewType, first, b.owner);
        GameView().ShowConstruction(town.index, b.row, b.col, 0, b.workLeft);
    }
    // An empty plan means this was the ring's last piece. It has to be in the queue by now; its
    // own owner byte equals the ring, so it is not among the pieces pulled down.
    if (town.wallPlanHead >= town.Capacity()) CompleteRing(state, town, b.owner);
    return true;
}

void AddPitchLoophole(CGameState& state, CTown& town, uint8_t row, uint8_t col, uint8_t merchant) {
    // Only a finished gate takes a loophole over it.
    const uint16_t item = town.FindInList(town.defenceHead, [&](uint16_t, const CTownBuilding& b) {
        return b.workLeft == 0 && b.row == row && b.col == col;
    });
    CTownBuilding* gate = town.GetBuilding(item);
    // A gate that already has its loophole is of kind 52 or 53 and fails this test, so a repeated
    // order costs nothing.
    if (!gate || !IsGate(gate->kind)) return;
    Materials amount = AmountsOfKind(kKindLoophole);
    const i64 payment = SupplyFromOffice(state, town, merchant, amount);
    TownPaysForDefence(state, town, amount, payment, kKindLoophole);
    gate->kind = static_cast<uint8_t>(gate->kind - 3);
    if (GameView().ShowsTown(town.index))
        GameView().PlaceTownObject(town.index, row, col, kGateObject, (int32_t{gate->variant} << 16) | 511, kTownOwner);
    town.grid.changed = 1;
}

void QuoteWallRing(const CGameState& state, const CTown& town, CBuildQuote& quote) {
    // The kind is read as a ring number here and overwritten with the wall piece's kind below. A
    // caller who asks again with the same quote must set it anew, or ring 0 is planned. A kind
    // below the wall piece gives ring 4.
    const unsigned ring = quote.kind >= kKindWallPiece ? quote.kind - kKindWallPiece : 4u;
    // The quote plans on a copy: asking the price lays nothing out.
    CTownGrid ground = town.grid;
    std::vector<WallPiece> pieces;
    ground.PlanWallRing(ring, pieces);
    const int32_t p = static_cast<int32_t>(pieces.size());

    const BuildingKindInfo& wall = BuildingKind(kKindWallPiece);
    const BuildingKindInfo& gate = BuildingKind(kKindGate);
    const Materials perWall = {wall.bricks, wall.timber, wall.tools, wall.hemp};
    const Materials perGate = {gate.bricks, gate.timber, gate.tools, gate.hemp};
    quote.materialsCost = 0;
    i64 materials = 0;
    for (int i = 0; i < kBuildMaterials; ++i) {
        const int good = kBuildMaterialGoods[static_cast<size_t>(i)];
        // The ring is priced as all its planned pieces plus three gates. With 40 pieces at 2 loads
        // and gates at 5, the need is 95.
        quote.need[i] = p * perWall[i] + 3 * perGate[i];
        quote.have[i] = 0;
        // Nothing is counted as in stock, so the quote prices the full need at the market.
        quote.shortfall[i] = quote.need[i];
        const float price = state.prices.GetUnitBuyPrice(good, CPriceModel::MarketOf(town, good));
        materials += static_cast<int32_t>(price * static_cast<float>(quote.need[i]) *
                                          static_cast<float>(GoodTradeUnit(good)));
    }
    quote.materialsCost = static_cast<int32_t>(std::min<i64>(materials, INT32_MAX));
    const i64 total = i64{p} * wall.money + 3 * i64{gate.money} + materials;
    quote.total = static_cast<int32_t>(std::min<i64>(total, INT32_MAX));
    // Whole days, rounded down: 40 pieces give 1150 / 30, which is 38.
    quote.days = (25 * p + 150) / 30;
    quote.kind = kKindWallPiece;
    quote.owner = town.mayor;
    quote.affordable = quote.available = quote.permitted = 1;

    std::vector<WallPreviewPiece> preview;
    preview.reserve(pieces.size());
    for (const WallPiece& piece : pieces) preview.push_back({piece.row, piece.col, piece.type, piece.code});
    GameView().SetWallPreview(town.index, preview);
}

void OrderHarbourCannon(CGameState& state, const CTown& town) {
    const CTownBuilding* b = town.GetBuilding(town.FindInList(
        town.defenceHead, [](uint16_t, const CTownBuilding& d) { return d.kind == kKindHarbourBombard; }));
    // The order names the gate cannon's kind for a harbour gun too. BuildCannon takes no kind and
    // chooses the harbour cannon from the bombard it finds at the cell.
    if (b) QueueTownBuild(state, town, town.mayor, b->row, b->col, kKindGateCannon, 0);
}

bool OrderGateBombard(CGameState& state, const CTown& town, uint8_t row, uint8_t col) {
    const CTownBuilding* b = DefenceAt(town, row, col);
    if (!b || b->kind != kKindWallPiece) return false;
    QueueTownBuild(state, town, town.mayor, row, col, kKindGateBombard, 0);
    return true;
}

void OrderGateGuns(CGameState& state, const CTown& town) {
    // The ring the guns go to: the outermost that stands.
    uint8_t ring = town.grid.IsAnchorInside(1) ? 255 : town.grid.IsAnchorInside(2) ? 254 : 253;
    // The offsets carry on the line of the gate and its towers. For a gate of kind 55 at (20, 30)
    // the first pass tries (23, 24), past the far tower, and the second (19, 32), on the other
    // side. The turned gate mirrors the rows: (17, 24) and (21, 32).
    auto tryBeside = [&](const CTownBuilding& b, int dRow55, int dRow56, int dCol) {
        if (b.kind == kKindGate)
            return OrderGateBombard(state, town, static_cast<uint8_t>(b.row + dRow55), static_cast<uint8_t>(b.col + dCol));
        if (b.kind == kKindGateTurned)
            return OrderGateBombard(state, town, static_cast<uint8_t>(b.row + dRow56), static_cast<uint8_t>(b.col + dCol));
        return false;
    };
    // The ring byte sinks to the lowest owner met on the way, and higher ones are passed over from
    // then on. The walk ends as soon as one bombard is ordered, so a call gives one order at most.
    bool done = town.FindInList(town.defenceHead, [&](uint16_t, const CTownBuilding& b) {
        if (b.owner > ring) return false;
        ring = b.owner;
        return tryBeside(b, 3, -3, -6);
    }) != kNoBuilding;
    if (done) return;
    done = town.FindInList(town.defenceHead, [&](uint16_t, const CTownBuilding& b) {
        return b.owner <= ring && tryBeside(b, -1, 1, 2);
    }) != kNoBuilding;
    if (done) return;
    const CTownBuilding* bombard = town.GetBuilding(town.FindInList(town.defenceHead, [&](uint16_t, const CTownBuilding& b) {
        return b.owner <= ring && b.kind == kKindGateBombard;
    }));
    if (bombard) QueueTownBuild(state, town, town.mayor, bombard->row, bombard->col, kKindGateCannon, 0);
}

void OrderPitchLoophole(CGameState& state, const CTown& town) {
    const CWorld& world = state.world;
    uint16_t payer = 0;
    while (payer < world.GetMerchantCount()) {
        const CMerchant& m = *world.GetMerchant(payer);
        // Computer merchants at home in this town are passed over; the first human, or the first
        // whose home is elsewhere, pays.
        if (m.IsHuman() || m.homeTown != town.index) break;
        ++payer;
    }
    if (payer >= world.GetMerchantCount()) return;
    // Gates with a loophole have another kind and are not found, so later calls move on to the
    // next bare gate.
    const CTownBuilding* gate = town.GetBuilding(
        town.FindInList(town.defenceHead, [](uint16_t, const CTownBuilding& b) { return IsGate(b.kind); }));
    if (gate)
        QueueTownBuild(state, town, static_cast<uint8_t>(payer), gate->row, gate->col,
                       static_cast<uint8_t>(gate->kind - 3), gate->variant);
}

} // namespace velmora
