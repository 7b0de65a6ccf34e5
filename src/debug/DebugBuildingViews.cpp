// The debug window's views of buildings: a town's buildings by owner (view
// 1), its buildings under construction (24), its building ground as
// characters (16), the check of every office's businesses (27) and every
// town's councillors (28). The town's item lists are walked at most once
// round the item array, office lists and business chains once through.
#include "buildings/BathMenu.h"
#include "common/Cp1252.h"
#include "debug/DebugWnd.h"

#include "debug/DebugChains.h"
#include "rules/DebugSteps.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "ui/Session.h"
#include "ui/WindowRegistry.h"
#include "common/Goods.h"
#include "world/BuildingKinds.h"
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/TownGrid.h"
#include "world/World.h"

#include <array>
#include <string>
#include <vector>

namespace velmora {

namespace {

// A production kind whose town works fewer hours than this is listed by
// the business check; kinds from the second mark on are offered beside it.
constexpr uint16_t kShortHours = 400;
constexpr uint16_t kFullHours = 1000;
constexpr uint8_t kFirstHouse = kFirstHouseKind;
constexpr uint8_t kLastHouse = kLastHouseKind;

std::string KindName(int kind) { return DebugStr(BuildingKind(kind).name); }
// House kinds run class by class, so the remainder is the level within its class. The result only
// means something for a house kind, so callers check the range or the class first.
int HouseLevel(int kind) { return (kind - kFirstHouse) % kHouseKindsPerClass; }

// "%c. %s": the first letter of the merchant's first name, his family name.
std::string OwnerShort(const CGameState& state, uint16_t merchant) {
    // An unknown merchant still gets a readable label, namely its bare number, so a row with a bad
    // owner is not lost.
    const CMerchant* m = state.world.GetMerchant(merchant);
    if (!m) return DebugFormat("%u", unsigned(merchant));
    const std::string first = DebugStr(state.names.GetFirstName(m->firstNameIndex));
    // An empty first name gives a space, because its first character would be the terminating
    // zero, which would then land inside the formatted text.
    return DebugFormat("%c. %s", first.empty() ? ' ' : first[0],
                       DebugStr(state.names.GetFamilyName(m->familyNameIndex)).c_str());
}

// The offices of a town in list order, each once.
template <typename Fn> void ForEachOfficeOf(const CGameState& state, const CTown& town, Fn fn) {
    ForEachOnce(state.world.Kontors(), town.firstKontor, &CKontor::nextInTown, fn);
}

// An office's businesses in chain order, each once.
template <typename Fn> void ForEachBusinessOf(const CGameState& state, const CKontor& office, Fn fn) {
    ForEachOnce(state.world.Businesses(), office.firstBusiness, &CBusiness::next, fn);
}

} // namespace

// Turns one cell byte of the building ground into a character, and the order of the tests matters.
// Bit 0x40 beats everything, then come low six bits of exactly 0x20, then bit 0x20 with other
// bits, then the table. Under bit 0x20 the tests run 0x04, 0x10, 0x08: 0x29 has 0x08 set and 1 in
// its low two bits, which gives '5', while 0x22 gives '2'. A plain '0' cannot come out, since 0x20
// alone was caught earlier.
char GridCellChar(uint8_t b) {
    if (b & 0x40) return '*';
    if ((b & 0x3F) == 0x20) return (b & 0x80) ? ',' : '.';
    if (b & 0x20) {
        if (b & 0x04) return 't';
        if (b & 0x10) return '8';
        if (b & 0x08) return char('4' + (b & 3));
        return char('0' + (b & 3));
    }
    // Thirty-two entries match the five-bit mask below, so no byte can index past the end. Cell
    // 0x03 reads 'a' and 0x83 reads 'A'. An entry added or removed here shifts the meaning of
    // those after it.
    static constexpr char kSites[32] = {'k', 'p', 'n', 'a', 's', 'm', '#', 'l', 'r', 'q', 'i', 'h', '~', '*', 'f', '&',
                                        '%', 'y', 'u', '?', 'd', 'd', 'd', 'd', 'd', 'd', 'd', 'd', 'c', 'd', 'b', 'g'};
    const char c = kSites[b & 0x1F];
    // A built cell shows its kind in capitals.
    return (b & 0x80) ? char(c - 32) : c;
}

// Views 1, 16 and 24 show the currently chosen town and paint nothing when there is none. Views 27
// and 28 go through all towns themselves and so do not depend on that choice.
void CDebugWnd::PaintBuildingViews(DebugPaint& p, const CGameState& state) {
    const CTown* town = state.world.GetTown(currentTown);
    switch (view) {
    case 1:
        if (town) PaintTownBuildings(p, state, *town);
        break;
    case 16:
        if (town) PaintBuildingGround(p, state, *town);
        break;
    case 24:
        if (town) PaintConstruction(p, state, *town);
        break;
    case 27: PaintBusinessCheck(p, state); break;
    case 28: PaintCouncillors(p, state); break;
    default: break;
    }
}

// Lists the town's public buildings grouped by kind, then each rival office with its businesses
// and finished houses. A single y runs through both parts and is captured by reference in the
// nested callbacks, so every row must advance it by 18 or later rows overprint it.
void CDebugWnd::PaintTownBuildings(DebugPaint& p, const CGameState& state, const CTown& town) const {
    p.Text(3, 50, DebugStr("Gebäudeliste der Stadt und der Gegner"_cp));
    std::array<uint32_t, kBuildingKindCount> counts{};
    // The callback returns false each time so that the search never stops at a match; this turns
    // the lookup into a walk of the whole list. The other list callbacks here do the same.
    town.FindInList(town.publicHead, [&](uint16_t, const CTownBuilding& b) {
        if (b.kind < kBuildingKindCount) ++counts[b.kind];
        return false;
    });
    int y = 68;
    for (int kind = 0; kind < kBuildingKindCount; ++kind) {
        if (counts[size_t(kind)] == 0) continue;
        p.Text(10, y, DebugFormat("%u", unsigned(counts[size_t(kind)])));
        p.Text(30, y, KindName(kind));
        p.Text(150, y, DebugStr("Bürger"_cp));
        // A negative class means the kind is no house, and such a row gets no tenant figures.
        const int c = HouseClassOfKind(kind);
        if (c >= 0) {
            // Tenants are kept per class, not per level, so the houses of all levels are added up
            // to match them. With 3 houses of one level and 2 of another, both rows show the same
            // tenants against the room of 5 houses.
            uint32_t houses = 0;
            for (int level = 0; level < kHouseKindsPerClass; ++level)
                houses += counts[size_t(kFirstHouse + c * kHouseKindsPerClass + level)];
            p.Text(350, y, DebugFormat("%i / %i Mieter", int(town.tenants[size_t(c)]), int(houses * kHouseRoom[size_t(c)])));
        }
        y += 18;
    }
    const uint32_t local = state.seat.localMerchant;
    ForEachOfficeOf(state, town, [&](uint16_t, const CKontor& office) {
        // The local merchant's own office is left out here; view 2 lists it in more detail.
        if (office.owner == local) return;
        const std::string owner = OwnerShort(state, office.owner);
        p.Text(10, y, "1");
        p.Text(30, y, "Kontor");
        p.Text(150, y, owner);
        y += 18;
        ForEachBusinessOf(state, office, [&](uint16_t, const CBusiness& business) {
            p.Text(10, y, DebugFormat("%i", int(business.GetSize())));
            p.Text(30, y, KindName(business.type));
            p.Text(150, y, owner);
            p.Text(350, y, DebugFormat("%i / %i Mann", int(business.workers), int(business.workplaces)));
            y += 18;
        });
        // Only finished houses count; one still being built has no tenants.
        std::array<uint32_t, kLastHouse + 1> houses{};
        town.FindInList(office.firstHouse, [&](uint16_t, const CTownBuilding& b) {
            // The range test also protects the array, which is indexed by the kind itself and ends
            // at the last house kind.
            if (b.workLeft == 0 && b.kind >= kFirstHouse && b.kind <= kLastHouse) ++houses[b.kind];
            return false;
        });
        for (int kind = kFirstHouse; kind <= kLastHouse; ++kind) {
            if (houses[size_t(kind)] == 0) continue;
            const size_t c = size_t(HouseClassOfKind(kind));
            p.Text(10, y, DebugFormat("%i", int(houses[size_t(kind)])));
            p.Text(30, y, KindName(kind));
            p.Text(120, y, DebugFormat("St %i", HouseLevel(kind)));
            p.Text(150, y, owner);
            // Residents and capacity are the office's totals for the class, so two levels of one
            // class repeat the same pair.
            p.Text(350, y, DebugFormat("%i / %i Mieter", int(office.residents[c]), int(office.houseCapacity[c])));
            y += 18;
        }
    });
}

// Gives each building site of the town its own row, whoever owns it; unlike view 1 nothing is
// grouped by kind, because remaining work and position differ from site to site.
void CDebugWnd::PaintConstruction(DebugPaint& p, const CGameState& state, const CTown& town) const {
    p.Text(3, 50, DebugStr("Gebäude im Bau in "_cp));
    int y = 70;
    town.FindInList(town.constructionHead, [&](uint16_t, const CTownBuilding& b) {
        p.Text(10, y, "1");
        p.Text(30, y, KindName(b.kind));
        const CMerchant* owner = state.world.GetMerchant(b.owner);
        // An owner that is no known merchant is shown by its number instead of a name.
        p.Text(150, y, owner ? DebugStr(state.names.GetFamilyName(owner->familyNameIndex))
                             : DebugFormat("Besitzer = %u", unsigned(b.owner)));
        p.Text(350, y, DebugFormat("Restbaumenge %u", unsigned(b.workLeft)));
        p.Text(500, y, DebugFormat("X=%i   Y=%i", int(b.row), int(b.col)));
        // Only houses have a level; for another kind the remainder in HouseLevel would be a
        // meaningless number.
        if (HouseClassOfKind(b.kind) >= 0) p.Text(300, y, DebugFormat("Stufe %i", HouseLevel(b.kind)));
        y += 18;
        return false;
    });
}

// Draws the grid as a slanted map, one character for each cell. A step in i moves 16 right and 16
// up, while steps in j go alternately right and down by 16. With no offsets and 10 rows, cell
// (0,0) lies at (0,160), (0,1) at (16,160), (0,2) at (16,176) and (1,0) at (16,144).
void CDebugWnd::PaintBuildingGround(DebugPaint& p, const CGameState& state, const CTown& town) const {
    const CTownGrid& grid = town.grid;
    for (int i = 0; i < grid.rows; ++i)
        for (int j = 0; j < grid.cols; ++j) {
            // Rounding j up here and down in the line below is what makes the staircase: columns 1
            // and 2 share an x, columns 2 and 3 share a y. Changing only one of the two would make
            // cells overlap.
            const int x = (i + gridOffsetX) * 16 + 16 * ((j + 1) / 2);
            const int y = 8 * ((j & ~1) + 2 * (gridOffsetY + grid.rows - i));
            p.Text(x, y, std::string(1, GridCellChar(grid.Cell(i, j))));
        }
    p.Text(10, 10, DebugFormat(" X=%i    Y=%i   %s (%u)", int(grid.rows), int(grid.cols),
                               DebugStr(state.names.GetTownName(town.index)).c_str(), unsigned(town.layoutId)));
    p.Text(10, 30, DebugFormat("x0=%i   y0=%i", int(gridOffsetX), int(gridOffsetY)));
}

// Lists every building, standing or under construction, whose kind falls below the short mark in
// its town, next to the kinds that reach the full mark there. A kind at 350 is listed, one at 1000
// is offered, and one at 700 appears on neither side.
void CDebugWnd::PaintBusinessCheck(DebugPaint& p, const CGameState& state) {
    const CWorld& world = state.world;
    int y = 20;
    // Towns are taken from last to first. The test comes before the decrement, so the body sees
    // count - 1 down to 0 and an empty world runs it not at all, without the unsigned counter
    // misleading the test.
    for (uint32_t t = world.GetTownCount(); t-- > 0;) {
        const CTown& town = *world.GetTown(t);
        // The kinds the town's people work long hours at, offered beside
        // every business whose own kind is short of hands.
        std::string offers;
        // Kinds 0 to 3 and kind 5 are never offered, though the check below can still list a
        // building of those kinds. Names are cut to four characters to keep the line of offers
        // short.
        for (int k = 4; k < kTownUnitCount; ++k)
            if (k != 5 && town.production[size_t(k)].typeEfficiency >= kFullHours)
                offers += DebugFormat("%02d: %s    ", k, WorkerKindName(k).substr(0, 4).c_str());
        const std::string name = DebugStr(state.names.GetTownName(t));
        auto check = [&](uint16_t, const CTownBuilding& b) {
            // The kind is tested against the table size first, because it indexes the production
            // table; kinds beyond it are passed over.
            if (b.kind < kTownUnitCount && town.production[b.kind].typeEfficiency < kShortHours) {
                p.Text(5, y, name);
                p.Text(80, y, WorkerKindName(b.kind));
                p.Text(200, y, offers);
                y += 17;
            }
            return false;
        };
        // Office buildings are reached through their office, the sites through the town's own
        // list, which is why the same check runs over both.
        ForEachOfficeOf(state, town, [&](uint16_t, const CKontor& office) { town.FindInList(office.firstBuilding, check); });
        town.FindInList(town.constructionHead, check);
    }
    // The offices are recounted by the game itself, between two passes of
    // its loop; a network game keeps its offices as its peers have them.
    if (!state.seat.IsNetwork()) RequestDebugStep({uint16_t(DebugStepKind::kRecountOffices)});
}

// Shows each town's four councillors and, from the bath menu, which of them its mask names. The
// mask and renewal ticks belong to that window, so without it only the date line appears.
void CDebugWnd::PaintCouncillors(DebugPaint& p, const CGameState& state) const {
    const CWorld& world = state.world;
    p.Text(2, 2, ClockDateLine(state));
    const CBathMenu* bath = FindWindow<CBathMenu>();
    if (!bath) return;
    int y = 70;
    // The row advances in the loop header so that the continue for a town without a bath house
    // still moves down.
    for (uint32_t t = 0; t < world.GetTownCount(); ++t, y += 20) {
        const CTown& town = *world.GetTown(t);
        p.Text(10, y, DebugStr(state.names.GetTownName(t)));
        for (int j = 0; j < 4; ++j)
            p.Text(100 + 150 * j, y,
                   DebugFormat("Nr. %i: %3u %3u (%3u)", j, unsigned(town.councilFirstName[size_t(j)]),
                               unsigned(town.councilFamilyName[size_t(j)]), unsigned(town.councilRankValue[size_t(j)])));
        int x = 700;
        if (!(town.buildingFlags & TownBuildings::kBathHouse)) {
            p.Text(x, y, "kein Badhaus vorhanden");
            continue;
        }
        // The mark pushes the names 50 pixels right, so they start at 750 instead of 700 when the
        // renewal tick has passed.
        if (world.tick > bath->GetRenewalTick(int(t))) {
            p.Text(x, y, "alt");
            x += 50;
        }
        // Councillor j is held in bit j + 1, and bit 0 is not looked at here. A mask of 0x0A thus
        // names councillors 0 and 2.
        const uint8_t mask = bath->GetMask(int(t));
        for (int j = 0; j < 4; ++j)
            if (mask & (2 << j)) {
                p.Text(x, y, DebugStr(state.names.GetFamilyName(town.councilFamilyName[size_t(j)])));
                x += 100;
            }
    }
}

// ---- The local merchant's office and reputation: views 2, 3, 20 ----

void CDebugWnd::PaintOfficeViews(DebugPaint& p, const CGameState& state) const {
    const CWorld& world = state.world;
    const uint16_t merchant = static_cast<uint16_t>(state.seat.localMerchant);
    // Both the merchant and the town must exist before an office is looked up. A found office
    // therefore implies a valid town, which view 3 relies on when it dereferences the town again.
    const bool valid = world.GetMerchant(merchant) && world.GetTown(currentTown);
    const CKontor* office = valid ? world.FindKontor(merchant, currentTown) : nullptr;
    const std::string none = "Der Spieler besitzt kein Kontor";
    switch (view) {
    case 2:
        p.Text(3, 50, DebugStr("Gebäudeliste des Spielers"_cp));
        if (!office) {
            p.Text(3, 70, none);
            return;
        }
        PaintOfficeBuildings(p, state, *office);
        break;
    case 3:
        p.Text(3, 50, "Warenliste des Spielerkontors");
        if (!office) {
            p.Text(3, 70, none);
            return;
        }
        PaintOfficeGoods(p, state, *office, *world.GetTown(currentTown));
        break;
    case 20:
        // Reputation spans all towns, so this view needs the merchant only, not an office or a
        // chosen town.
        if (world.GetMerchant(merchant)) PaintReputation(p, state, *world.GetMerchant(merchant));
        break;
    default: break;
    }
}

void CDebugWnd::PaintOfficeBuildings(DebugPaint& p, const CGameState& state, const CKontor& office) const {
    // The office's own town is used, whatever town is chosen; an index out of range falls back to
    // the chosen one.
    const CTown& town = *state.world.GetTown(office.town < state.world.GetTownCount() ? office.town : currentTown);
    p.Text(10, 70, "1");
    p.Text(30, 70, "Kontor");
    int y = 88;
    ForEachBusinessOf(state, office, [&](uint16_t, const CBusiness& business) {
        p.Text(10, y, DebugFormat("%i", int(business.GetSize())));
        p.Text(30, y, KindName(business.type));
        p.Text(150, y, DebugFormat("%i M / %i M", int(business.workers), int(business.workplaces)));
        y += 18;
    });
    std::array<uint32_t, kLastHouse + 1> houses{};
    std::array<uint32_t, 3> perClass{};
    // Houses still being built count here, unlike in view 1, and so they also add to the room
    // shown below.
    town.FindInList(office.firstHouse, [&](uint16_t, const CTownBuilding& b) {
        if (b.kind >= kFirstHouse && b.kind <= kLastHouse) {
            ++houses[b.kind];
            ++perClass[size_t(HouseClassOfKind(b.kind))];
        }
        return false;
    });
    for (int kind = kFirstHouse; kind <= kLastHouse; ++kind) {
        if (houses[size_t(kind)] == 0) continue;
        const size_t c = size_t(HouseClassOfKind(kind));
        p.Text(10, y, DebugFormat("%i", int(houses[size_t(kind)])));
        p.Text(30, y, KindName(kind));
        // The room is that of all houses of the class, whatever their level, to match residents,
        // which are kept per class too.
        p.Text(150, y, DebugFormat("%i Mieter / %i", int(office.residents[c]), int(kHouseRoom[c] * perClass[c])));
        y += 18;
    }
    constexpr uint8_t kWarehouse = 30;
    std::array<uint32_t, kBusinessTypes> others{};
    uint32_t warehouses = 0;
    town.FindInList(office.firstBuilding, [&](uint16_t, const CTownBuilding& b) {
        // Kinds below the business limit are counted one by one; of the remaining kinds only the
        // warehouse is kept and the others are dropped.
        if (b.kind < kBusinessTypes) ++others[b.kind];
        else if (b.kind == kWarehouse) ++warehouses;
        return false;
    });
    // The other buildings stand apart, 25 pixels below the last row.
    y += 25 - 18;
    // The rows above leave y 18 below the last one, so only 7 more were needed for the gap of 25.
    for (int kind = 0; kind < kBusinessTypes; ++kind) {
        if (others[size_t(kind)] == 0) continue;
        p.Text(10, y, DebugFormat("%s:   %u", KindName(kind).c_str(), unsigned(others[size_t(kind)])));
        y += 18;
    }
    if (warehouses) p.Text(10, y, DebugFormat("Lagerhaus:   %u", unsigned(warehouses)));
}

// Stock, consumption and production come from the office, while both prices come from the town's
// market. Quantities are multiplied by the load or barrel factor of the good, and the unit letter
// must stay in step with that choice.
void CDebugWnd::PaintOfficeGoods(DebugPaint& p, const CGameState& state, const CKontor& office, const CTown& town) const {
    const int headerX[] = {100, 180, 260, 340, 420};
    const char* headers[] = {"Bestand", "Verbrauch", "Produktion", "Kaufpreis", "Verkaufspreis"};
    for (int i = 0; i < 5; ++i) p.Text(headerX[i], 70, headers[i]);
    // Prices are those of 2000 units whatever the good, bought even beyond
    // the town's stock.
    constexpr int32_t kPriceAmount = 2000;
    int y = 88;
    for (int g = 0; g < kTradeGoodsCount; ++g, y += 18) {
        const double f = IsLoadGood(g) ? kLoadFactor : kBarrelFactor;
        const char c = DebugUnitLetter(g);
        const MarketGood market = CPriceModel::MarketOf(town, g);
        p.Text(10, y, DebugStr(GoodName(g)));
        p.Text(100, y, DebugFormat("%.0f %c", double(office.stock[size_t(g)]) * f, c));
        p.Text(180, y, DebugFormat("%.2f %c", double(office.consumedToday[size_t(g)]) * f, c));
        p.Text(260, y, DebugFormat("%.2f %c", double(office.producedToday[size_t(g)]) * f, c));
        p.Text(340, y, DebugFormat("%.0f G", double(state.prices.GetPurchaseCost(g, market, kPriceAmount))));
        p.Text(420, y, DebugFormat("%.0f G", double(state.prices.GetSaleRevenue(g, market, kPriceAmount))));
    }
}

// Prints the three stored parts of the reputation for each town beside the current value. That
// value comes from the merchant's own method and is not added up here, so it need not equal the
// sum of the columns.
void CDebugWnd::PaintReputation(DebugPaint& p, const CGameState& state, const CMerchant& merchant) const {
    const CWorld& world = state.world;
    p.Text(10, 10, "Stadt");
    p.Text(100, 10, "Ansehen");
    p.Text(100, 30, "Bleibend");
    p.Text(250, 30, "Abklingend");
    p.Text(400, 30, "Handel");
    p.Text(550, 30, "aktueller Wert");
    int y = 50;
    // The loop ends at the shorter of the town count and the merchant's table, so neither is read
    // past its end.
    for (uint32_t t = 0; t < world.GetTownCount() && t < merchant.reputation.size(); ++t, y += 17) {
        p.Text(10, y, DebugStr(state.names.GetTownName(t)));
        for (int k = 0; k < 3; ++k)
            p.Text(100 + 150 * k, y, DebugFormat("%.3f", double(merchant.reputation[t][size_t(k)])));
        p.Text(550, y, DebugFormat("%i", int(merchant.GetTownReputation(int(t)))));
    }
    // After the loop y is already one row below the last town, so the totals follow directly for
    // any number of towns.
    p.Text(10, y, "Eldermann-Ansehen");
    p.Text(550, y, DebugFormat("%i", int(merchant.GetTotalReputation(world))));
    p.Text(10, y + 17, DebugStr("Zuverlässigkeit:"_cp));
    p.Text(250, y + 17, DebugFormat("%i", int(merchant.esteem)));
}

// Painting gets the state as const, so a change to the game is handed to the session as a step
// instead of being made from a view.
void CDebugWnd::RequestDebugStep(const cmd::DebugStep& step) { TheSession().RunDebugStep(step); }

} // namespace velmora
