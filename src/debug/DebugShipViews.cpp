// The debug window's views of the moving parts of the game: one observed
// ship with the trade along its route (view 15), the pirate settlements
// with their ships (19), all convoys (21), the event queue (18) and the local merchant's letters by type
// (26). Every chain is walked bounded, and a chain that comes back to a
// record already met ends there: a damaged list draws one lap.
#include "common/Cp1252.h"
#include "debug/DebugWnd.h"
#include "common/Goods.h"
#include "ships/Captain.h"
#include "ships/Convoy.h"
#include "ships/PirateNest.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/TownTable.h"
#include "world/World.h"

#include <map>
#include <string>
#include <vector>

namespace velmora {

namespace {

// Bit 1 of a convoy's flags, tested by PaintConvoys. Flags of 3 give "privat", flags of 1
// "öffentlich", whatever the other bits hold.
constexpr uint16_t kPrivateConvoy = 0x2;


// Walks a chain of records through `linkOf` from `head`, bounded by the
// count and stopping at a record met before.
template <typename LinkOf, typename Fn>
void WalkOnce(uint16_t head, uint32_t count, LinkOf linkOf, Fn fn) {
    // One mark per record, so `fn` runs at most `count` times. With a count of 8 and the links 3,
    // 5, 3, the walk visits 3 and 5 and ends on meeting 3 again. A link at or above the count,
    // such as 0xFFFF, ends it too, and an empty chain is simply a head of that kind.
    std::vector<bool> met(count, false);
    for (uint16_t i = head; i < count && !met[i];) {
        met[i] = true;
        // Both callbacks receive only indices below `count`. The callers dereference the looked-up
        // record without a null check and rely on this, so the count passed must belong to the
        // same table as the links.
        fn(i);
        i = linkOf(i);
    }
}

} // namespace

// The macro makes both the case label and the text from one token, so a shown name cannot differ
// from its constant. A type without a case is shown by its number, as "BRIEFSINN_" followed by the
// value, so PaintLetters has a text for every type it meets.
std::string LetterTypeName(uint8_t type) {
    switch (type) {
#define VELMORA_LETTER_NAME(name) \
    case name: return #name;
        VELMORA_LETTER_NAME(BRIEFSINN_KAPITAEN)
        VELMORA_LETTER_NAME(BRIEFSINN_MONATSKOSTEN)
        VELMORA_LETTER_NAME(BRIEFSINN_MONATSMIETEN)
        VELMORA_LETTER_NAME(BRIEFSINN_MONATSTEUERN)
        VELMORA_LETTER_NAME(BRIEFSINN_SCHULDENREPAY)
        VELMORA_LETTER_NAME(BRIEFSINN_SPIELERANGEBOTVON)
        VELMORA_LETTER_NAME(BRIEFSINN_SPIELERANGEBOTAN)
        VELMORA_LETTER_NAME(BRIEFSINN_WERBER_1STBRIEF)
        VELMORA_LETTER_NAME(BRIEFSINN_WERBER_2NDBRIEF)
        VELMORA_LETTER_NAME(BRIEFSINN_RUECKZAHLUNG)
        VELMORA_LETTER_NAME(BRIEFSINN_DIVIDENDE)
        VELMORA_LETTER_NAME(BRIEFSINN_DIVIDENDENIX)
        VELMORA_LETTER_NAME(BRIEFSINN_SEESCHLACHTTEXT)
        VELMORA_LETTER_NAME(BRIEFSINN_SEESCHLACHTINFO)
        VELMORA_LETTER_NAME(BRIEFSINN_STADTMAUER_ZAHLEN)
        VELMORA_LETTER_NAME(BRIEFSINN_MISSION_OEFFENTLICH)
        VELMORA_LETTER_NAME(BRIEFSINN_MISSION_AMTLICH)
        VELMORA_LETTER_NAME(BRIEFSINN_MISSION_PERSOENLICH)
        VELMORA_LETTER_NAME(BRIEFSINN_MISSION_AUTOMATISCH)
        VELMORA_LETTER_NAME(BRIEFSINN_MISSION_UNSICHTBARE)
        VELMORA_LETTER_NAME(BRIEFSINN_MISSIONSREISENDER)
        VELMORA_LETTER_NAME(BRIEFSINN_MISSIONSKARTENEU)
        VELMORA_LETTER_NAME(BRIEFSINN_MISSIONSKARTE)
        VELMORA_LETTER_NAME(BRIEFSINN_MEISTERWAHL)
        VELMORA_LETTER_NAME(BRIEFSINN_KAPITAENAUFSTIEG)
        VELMORA_LETTER_NAME(BRIEFSINN_KAPITAEN_ALTER)
        VELMORA_LETTER_NAME(BRIEFSINN_PIRATENKILL)
        VELMORA_LETTER_NAME(BRIEFSINN_PEST)
        VELMORA_LETTER_NAME(BRIEFSINN_FEUER)
        VELMORA_LETTER_NAME(BRIEFSINN_KEINAUFSTIEG_B)
        VELMORA_LETTER_NAME(BRIEFSINN_ZAHLEDIVIDENDE)
        VELMORA_LETTER_NAME(BRIEFSINN_EXPEDITIONSHANDEL)
        VELMORA_LETTER_NAME(BRIEFSINN_FUERST_KREDIT_FRAGE)
        VELMORA_LETTER_NAME(BRIEFSINN_MISSION_KNEIPENTYP)
        VELMORA_LETTER_NAME(BRIEFSINN_KAMPFINFO_MISSION)
        VELMORA_LETTER_NAME(BRIEFSINN_KREDIT_PFAENDEN)
        VELMORA_LETTER_NAME(BRIEFSINN_KIPFAENDUNG)
#undef VELMORA_LETTER_NAME
    default:
        return DebugFormat("BRIEFSINN_%u", unsigned(type));
    }
}

// Chooses the painter by the number in `view`, the same number the menu items carry. A number
// without a case draws nothing here.
void CDebugWnd::PaintShipViews(DebugPaint& p, const CGameState& state) const {
    switch (view) {
    case 18: PaintEvents(p, state); break;
    case 21: PaintConvoys(p, state); break;
    case 26: PaintLetters(p, state); break;
    case 15: PaintObservedShip(p, state); break;
    case 19: PaintPirates(p, state); break;
    default: break;
    }
}

namespace {

// Gives one character per weapon slot, in slot order, so a position in the text is the slot's
// index. The slots 0, 3, 6, 7, 255 and 9 read "03#.X?"; the question mark stands for the values
// from 8 to 254.
std::string WeaponLine(const CShip& ship) {
    std::string line = "Waffen = ";
    for (uint8_t w : ship.weapons) {
        if (w <= 5) line += char('0' + w);
        else if (w == 6) line += '#';
        else if (w == 7) line += '.';
        else if (w == 255) line += 'X';
        else line += '?';
    }
    return line;
}

// The index is checked against the town count before the name is looked up. An index out of range
// gives an empty string, so callers can pass a ship's or merchant's town field unchecked.
std::string TownNameOr(const CGameState& state, uint32_t town) {
    return town < state.world.GetTownCount() ? DebugStr(state.names.GetTownName(town)) : std::string();
}

} // namespace

void CDebugWnd::PaintObservedShip(DebugPaint& p, const CGameState& state) const {
    const CWorld& world = state.world;
    // The last figure is the low byte of the tick, the time within a day of 256 ticks, as
    // PaintEvents also divides it. A tick of 1000 shows 232.
    p.Text(10, 10, DebugFormat("%i  %i.%i", int(world.year), int(world.dayOfYear), int(world.tick & 0xFF)));
    p.Text(10, 30, DebugFormat("Schiff Nr. %i", int(observedShip)));
    const CShip* ship = state.ships.GetShip(observedShip);
    // The date and the chosen number are already drawn, so an index without a ship still shows
    // what was asked for.
    if (!ship) return;
    const CMerchant* owner = world.GetMerchant(ship->owner);
    // An owner index without a merchant record falls back to merchant 0. That one can be missing
    // as well, hence the second test before the name is drawn.
    if (!owner) owner = world.GetMerchant(0);
    p.Text(10, 48, ship->name);
    if (owner)
        p.Text(200, 48, DebugFormat("%s %s aus %s", DebugStr(state.names.GetFirstName(owner->firstNameIndex)).c_str(),
                                    DebugStr(state.names.GetFamilyName(owner->familyNameIndex)).c_str(),
                                    TownNameOr(state, owner->homeTown).c_str()));
    const uint32_t towns = world.GetTownCount();
    // The raw number is drawn even when it is no valid town, and only the name is left out. An
    // unset or damaged field can thus still be read.
    auto route = [&](int y, const char* label, uint8_t town) {
        p.Text(10, y, label);
        p.Text(150, y, DebugFormat("%i", int(town)));
        if (town < towns) p.Text(200, y, TownNameOr(state, town));
    };
    // Start, where it lies, where it sails, its last stop, its home.
    const uint8_t start = ship->fromTown, final = ship->tradeTown, dest = ship->destTown;
    route(68, "Startort:", start);
    p.Text(400, 68, DebugFormat("Koll_high: %i", int(ship->prevByX)));
    // Positions are fixed-point with 16 fraction bits, and this view shows the whole part:
    // 0x00128000 is 18.5 and prints as 18. PaintPirates prints the lower half too.
    p.Text(500, 68, DebugFormat("Pos X: %i", int(ship->posX >> 16)));
    route(86, "akt. Ort:", ship->town);
    p.Text(400, 86, DebugFormat("Koll_low:  %i", int(ship->nextByX)));
    p.Text(500, 86, DebugFormat("Pos Y: %i", int(ship->posY >> 16)));
    route(104, "Zielort:", dest);
    route(122, "Endziel:", final);
    route(140, "Heimat:", ship->homeTown);

    // When the last stop is also the next destination, its columns would repeat the same figures,
    // so the values are left out. The headings in the table below are drawn in either case.
    const bool showFinal = final != dest;
    p.Text(200, 167, "Schiff");
    p.Text(300, 167, TownNameOr(state, start));
    p.Text(360, 167, TownNameOr(state, dest));
    if (showFinal) p.Text(420, 167, TownNameOr(state, final));
    const char* heads[] = {"Ziel", "Endziel", "Angebot", "Zielbedarf", "Endzielbedarf"};
    // These positions must match the ones used in the loop over the goods: 520 and 800 for the
    // destination, 620 and 880 for the last stop, 720 for the offer.
    const int headX[] = {520, 620, 720, 800, 880};
    for (int i = 0; i < 5; ++i) p.Text(headX[i], 167, heads[i]);

    // Null when the ship's start is no valid town. The loop below then puts "?" in the start's
    // column and leaves the offer empty.
    const CTown* from = world.GetTown(start);
    // The gain of carrying a good out, or, when there is none, of bringing
    // it back.
    auto gain = [&](const CTown& a, const CTown& b, int g) {
        int32_t margin = 0;
        const int32_t out = state.prices.EstimateTradeGain(CPriceModel::MarketOf(a, g), CPriceModel::MarketOf(b, g), 1, &margin);
        if (out >= 1) return out;
        // The sign tells the direction. If carrying out gives 0 and bringing back gives 300, the
        // cell reads "-300 kg". The call fills `margin`, which is not used here.
        return -state.prices.EstimateTradeGain(CPriceModel::MarketOf(b, g), CPriceModel::MarketOf(a, g), 1, &margin);
    };
    auto need = [](const CTown& town, int g) {
        // Need is what the stock lacks up to the threshold at index 1. A threshold of 500 with 320
        // in stock gives "180 kg"; a stock at or above the threshold gives "-/-".
        const int32_t n = town.thresholds[size_t(g)][1] - town.stock[size_t(g)];
        return n > 0 ? DebugFormat("%i kg", int(n)) : std::string("-/-");
    };
    auto towardsColumns = [&](uint8_t town, int gainX, int needX, int levelX, int y, int g) {
        const CTown* to = world.GetTown(town);
        // The destination is tested before the start, so an invalid one is marked "?" in its level
        // column even when the start is missing too. With a valid destination but no start, all
        // three cells stay blank.
        if (!to) {
            p.Text(levelX, y, "?");
            return;
        }
        if (!from) return;
        p.Text(gainX, y, DebugFormat("%i kg", int(gain(*from, *to, g))));
        p.Text(needX, y, need(*to, g));
        p.Text(levelX, y, DebugFormat("%.4f", double(state.prices.GetSupplyLevel(CPriceModel::MarketOf(*to, g)))));
    };
    int y = 185;
    // Good and row advance together, so good g stands at 185 + 18 * g; good 2 is at 221.
    for (int g = 0; g < kGoodsCount; ++g, y += 18) {
        p.Text(10, y, DebugStr(GoodName(g)));
        if (ship->cargo[g] != 0) p.Text(200, y, DebugFormat("%i kg", int(ship->cargo[g])));
        if (from) {
            // The mirror of `need`, measured against the same threshold: 700 in stock over a
            // threshold of 500 offers 200 kg. Stock exactly at the threshold shows neither offer
            // nor need.
            const int32_t offer = from->stock[size_t(g)] - from->thresholds[size_t(g)][1];
            p.Text(720, y, offer > 0 ? DebugFormat("%i kg", int(offer)) : std::string("-/-"));
            p.Text(300, y, DebugFormat("%.4f", double(state.prices.GetSupplyLevel(CPriceModel::MarketOf(*from, g)))));
        } else {
            p.Text(300, y, "?");
        }
        towardsColumns(dest, 520, 800, 360, y, g);
        if (showFinal) towardsColumns(final, 620, 880, 420, y, g);
    }
}

void CDebugWnd::PaintPirates(DebugPaint& p, const CGameState& state) const {
    const CShipManager& ships = state.ships;
    // The next free height on the page. Each block below draws relative to it and then moves it
    // on, so the rows shift down by 34 when a selected ship takes the top two lines.
    int b = 0;
    if (const CShip* s = ships.GetShip(selectedShip)) {
        p.Text(20, 0, DebugFormat("%i: *** %s ***", int(selectedShip), s->name));
        p.Text(200, 0, DebugFormat("X= %i (%i)", int(s->posX >> 16), int(s->posX & 0xFFFF)));
        p.Text(320, 0, DebugFormat("Y= %i (%i)", int(s->posY >> 16), int(s->posY & 0xFFFF)));
        p.Text(400, 0, DebugFormat("Konv= %i", int(s->convoy)));
        p.Text(520, 0, DebugFormat("Status %i", int(s->state)));
        p.Text(160, 17, DebugFormat("Ww: %u", unsigned(s->strength)));
        p.Text(270, 17, DebugFormat("Em: %u", unsigned(s->armedSailors)));
        // The byte is read as signed, so a stored 255 shows as -1.
        p.Text(400, 17, DebugFormat("Mo: %i", int(int8_t(s->hostile))));
        p.Text(480, 17, WeaponLine(*s));
        b = 34;
    }
    for (int i = 0; i < CShipManager::kNestSlots; ++i) {
        const CPirateNest* nest = ships.Nest(i);
        if (!nest) {
            p.Text(20, b + 5, DebugFormat("Nest %u:  NULL", unsigned(i)));
            // An empty slot still takes a line, so the nests keep their slot numbers and gaps stay
            // visible.
            b += 22;
            continue;
        }
        int32_t x = 0, y = 0;
        // The site indexes the town table, so it is checked first. A site outside the table leaves
        // the position at 0, 0.
        if (nest->site < kTownTableSize) {
            x = state.townTable.Get(nest->site).symbolX;
            y = state.townTable.Get(nest->site).symbolY;
        }
        p.Text(20, b + 5, DebugFormat("Nest %u:  Position X=%i  Y=%i Einwohner=%i", unsigned(i), int(x), int(y),
                                      int(nest->strength)));
        std::string items = nest->grid ? "Karte " : "";
        nest->ForEachItem([&](uint16_t, const CTownBuilding& item) {
            items += item.kind == CPirateNest::kMainBuilding ? "Kn "
                     : item.kind == CPirateNest::kStore      ? "Tu "
                     : item.kind == CPirateNest::kBerth      ? "x"
                                                             : "?? ";
        });
        p.Text(400, b + 5, items);
        int c = b + 22;
        // A nest's ships are chained through `nextOfOwner`. The ship's `next`, printed below as
        // "nx", is a different link, the one PaintConvoys follows from ship to ship within a
        // convoy.
        WalkOnce(nest->fleet, ships.ShipCount(), [&](uint16_t s) { return ships.GetShip(s)->nextOfOwner; },
                 [&](uint16_t index) {
                     const CShip& s = *ships.GetShip(index);
                     p.Text(20, c, DebugFormat("%i: %s", int(index), s.name));
                     p.Text(160, c, DebugFormat("X=%i[%x]", int(s.posX >> 16), unsigned(s.posX & 0xFFFF)));
                     p.Text(270, c, DebugFormat("Y=%i[%x]", int(s.posY >> 16), unsigned(s.posY & 0xFFFF)));
                     p.Text(380, c, DebugFormat("Kv=%i", int(s.convoy)));
                     p.Text(460, c, DebugFormat("St=%i", int(s.state)));
                     p.Text(510, c, DebugFormat("(%6u %6u)", unsigned(s.hull), unsigned(s.maxHull)));
                     p.Text(620, c, DebugFormat("nx=%i", int(s.next)));
                     p.Text(690, c, DebugFormat("li=%i", int(s.prevByX)));
                     p.Text(760, c, DebugFormat("re=%i", int(s.nextByX)));
                     p.Text(830, c, DebugFormat("%i Mann(%i)", int(s.crew), int(s.GetMaxCrew())));
                     p.Text(920, c, DebugFormat("Ld=%iL", int(s.load / kLoadUnits)));
                     // The free space is worked out in the fine unit and divided once at the end.
                     // Rounding each term to whole loads first could make the result differ by a
                     // load.
                     p.Text(970, c, DebugFormat("Kp=%iL", int((s.capacity - s.usedSpace - s.load) / kLoadUnits)));
                     // A ship whose captain index has no record leaves this column blank.
                     if (const CCaptain* captain = ships.GetPerson(s.captain))
                         p.Text(1020, c, DebugFormat("%s %s", DebugStr(state.names.GetFirstName(captain->firstName)).c_str(),
                                                     DebugStr(state.names.GetFamilyName(captain->familyName)).c_str()));
                     p.Text(160, c + 17, DebugFormat("Ww: %u", unsigned(s.strength)));
                     p.Text(240, c + 17, DebugFormat("Em: %u", unsigned(s.armedSailors)));
                     p.Text(320, c + 17, DebugFormat("Sp: %u", unsigned(s.missionLoads)));
                     p.Text(400, c + 17, DebugFormat("Zl: %u", unsigned(s.travellers)));
                     p.Text(480, c + 17, DebugFormat("Mo: %i", int(int8_t(s.hostile))));
                     p.Text(560, c + 17, WeaponLine(s));
                     c += 34;
                 });
        // Hands the height reached by the fleet back to the outer loop. Without it the next nest
        // would be drawn over these ships.
        b = c;
    }
}

void CDebugWnd::PaintConvoys(DebugPaint& p, const CGameState& state) const {
    const CWorld& world = state.world;
    const CShipManager& ships = state.ships;
    p.Text(10, 10, DebugFormat("%u. %u. %u : %u", unsigned(world.day), unsigned(world.month), unsigned(world.year),
                               unsigned(world.tick & 0xFF)));
    int y = 30;
    WalkOnce(ships.convoyList, ships.ConvoyCount(), [&](uint16_t c) { return ships.GetConvoy(c)->next; },
             [&](uint16_t c) {
                 const CConvoy& convoy = *ships.GetConvoy(c);
                 p.Text(20, y, DebugFormat("Nr.: %u ( HanNum == %u )", unsigned(c), unsigned(convoy.owner)));
                 const CShip* lead = ships.GetShip(convoy.lead);
                 // The converted format string is a temporary, and its c_str() stays valid because
                 // it lives until the whole expression has ended. Keeping the pointer in a
                 // variable for a later statement would leave it dangling.
                 p.Text(200, y, lead ? DebugFormat(DebugStr("Führer: %u %s"_cp).c_str(), unsigned(convoy.lead), lead->name)
                                     : std::string("kein Fuehrer"));
                 // A town index at or above the town count is shown as being at sea, and this test
                 // also guards the name lookup.
                 const bool inTown = convoy.town < world.GetTownCount();
                 p.Text(450, y, DebugFormat("Status %u in %s", unsigned(convoy.state),
                                            inTown ? DebugStr(state.names.GetTownName(convoy.town)).c_str() : "See"));
                 p.Text(650, y, (convoy.flags & kPrivateConvoy) ? std::string("privat") : DebugStr("öffentlich"_cp));
                 p.Text(800, y, DebugFormat("Ladezeit %u", unsigned(convoy.timer)));
                 std::string members;
                 // This inner walk runs over ships while the outer one runs over convoys. Each
                 // call of WalkOnce has its own marks and its own count, so the two sets of
                 // indices do not mix.
                 WalkOnce(convoy.firstShip, ships.ShipCount(), [&](uint16_t i) { return ships.GetShip(i)->next; },
                          [&](uint16_t i) { members += "[" + std::string(ships.GetShip(i)->name) + "] "; });
                 p.Text(50, y + 16, members);
                 y += 32;
             });
}

void CDebugWnd::PaintEvents(DebugPaint& p, const CGameState& state) const {
    const CEventQueue& events = state.events;
    p.Text(3, 10, "Jahr");
    p.Text(45, 10, "Tag");
    p.Text(90, 10, "Zeit");
    p.Text(130, 10, "Nummer");
    int y = 30;
    uint32_t count = 0;
    // The queued and the free events are linked through the same `next` field, so one accessor
    // serves both walks; just the head differs.
    auto linkOf = [&](uint16_t i) { return events.GetEvent(i)->next; };
    WalkOnce(events.Head(), events.Capacity(), linkOf, [&](uint16_t i) {
        const CEvent& e = *events.GetEvent(i);
        // The due tick is split into years, days of 256 ticks and the rest. A remainder of 1000
        // within the year is day 3, tick 232, since 3 * 256 = 768. Days count from 0 here.
        const uint32_t year = e.dueTick / kTicksPerYear;
        p.Text(3, y, DebugFormat("%u", unsigned(year)));
        p.Text(45, y, DebugFormat("%u", unsigned((e.dueTick - year * kTicksPerYear) / 256)));
        // Taken from the full due tick and not from the remainder within the year. The two agree
        // as long as kTicksPerYear is a multiple of 256.
        p.Text(90, y, DebugFormat("%u", unsigned(e.dueTick % 256)));
        p.Text(130, y, DebugFormat("%u", unsigned(i)));
        p.Text(200, y, DebugStr(EventTypeName(e.type)));
        y += 17;
        ++count;
    });
    // Drawn after the walk because the number is known only then. It counts the records visited,
    // so a chain that loops back counts each of them once.
    p.Text(500, 10, DebugFormat("%u Ereignisse", unsigned(count)));
    p.Text(500, 27, DebugFormat("FreiEreignis: %u ", unsigned(events.FreeHead())));
    p.Text(500, 44, DebugFormat("CardEreignis: %u ", unsigned(events.Capacity())));
    int freeY = 61;
    bool first = true;
    // Lists the free chain, one record per line. If the free head is not below the capacity, the
    // walk never starts and just the head's number above is seen.
    WalkOnce(events.FreeHead(), events.Capacity(), linkOf, [&](uint16_t i) {
        if (first) {
            first = false; // the head is on the line above
            return;
        }
        p.Text(500, freeY, DebugFormat("-->: %u ", unsigned(i)));
        freeY += 17;
    });
}

void CDebugWnd::PaintLetters(DebugPaint& p, const CGameState& state) const {
    const uint32_t merchant = state.seat.localMerchant;
    // Without a record for the local merchant the page stays empty, headings included.
    if (!state.world.GetMerchant(static_cast<uint16_t>(merchant))) return;
    // The map starts each count at zero and keeps the types in ascending order. Letters of the
    // types 4, 2 and 4 give the rows 2 with 1 and 4 with 2.
    std::map<uint8_t, uint32_t> byType;
    const std::vector<uint16_t> letters = state.letters.ListOf(int(merchant));
    for (uint16_t i : letters)
        if (const CLetter* l = state.letters.GetLetter(i)) ++byType[l->type];
    // This figure is the pool's capacity, while the one beside it is the length of the merchant's
    // own list.
    p.Text(100, 5, DebugFormat("%u Briefe vorhanden", unsigned(state.letters.Capacity())));
    p.Text(500, 5, DebugFormat("%u Briefe des Spielers", unsigned(letters.size())));
    int y = 25;
    for (const auto& [type, count] : byType) {
        p.Text(10, y, DebugFormat("%u", unsigned(type)));
        p.Text(50, y, LetterTypeName(type));
        p.Text(400, y, DebugFormat("%u", unsigned(count)));
        y += 16;
    }
}

} // namespace velmora
