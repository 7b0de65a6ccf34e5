// The debug window's views of the moving parts of the game: all convoys
// (view 21), the event queue (18) and the local merchant's letters by type
// (26). Every chain is walked bounded, and a chain that comes back to a
// record already met ends there: a damaged list draws one lap.
#include "common/Cp1252.h"
#include "debug/DebugWnd.h"
#include "ships/Convoy.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/World.h"

#include <map>
#include <string>
#include <vector>

namespace velmora {

namespace {

constexpr uint16_t kPrivateConvoy = 0x2;


// Walks a chain of records through `linkOf` from `head`, bounded by the
// count and stopping at a record met before.
template <typename LinkOf, typename Fn>
void WalkOnce(uint16_t head, uint32_t count, LinkOf linkOf, Fn fn) {
    std::vector<bool> met(count, false);
    for (uint16_t i = head; i < count && !met[i];) {
        met[i] = true;
        fn(i);
        i = linkOf(i);
    }
}

} // namespace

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

void CDebugWnd::PaintShipViews(DebugPaint& p, const CGameState& state) const {
    switch (view) {
    case 18: PaintEvents(p, state); break;
    case 21: PaintConvoys(p, state); break;
    case 26: PaintLetters(p, state); break;
    default:
        // TODO: the observed ship with its route (15) and the pirate settlements with their ships (19)
        break;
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
                 p.Text(200, y, lead ? DebugFormat(DebugStr("Führer: %u %s"_cp).c_str(), unsigned(convoy.lead), lead->name)
                                     : std::string("kein Fuehrer"));
                 const bool inTown = convoy.town < world.GetTownCount();
                 p.Text(450, y, DebugFormat("Status %u in %s", unsigned(convoy.state),
                                            inTown ? DebugStr(state.names.GetTownName(convoy.town)).c_str() : "See"));
                 p.Text(650, y, (convoy.flags & kPrivateConvoy) ? std::string("privat") : DebugStr("öffentlich"_cp));
                 p.Text(800, y, DebugFormat("Ladezeit %u", unsigned(convoy.timer)));
                 std::string members;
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
    auto linkOf = [&](uint16_t i) { return events.GetEvent(i)->next; };
    WalkOnce(events.Head(), events.Capacity(), linkOf, [&](uint16_t i) {
        const CEvent& e = *events.GetEvent(i);
        const uint32_t year = e.dueTick / kTicksPerYear;
        p.Text(3, y, DebugFormat("%u", unsigned(year)));
        p.Text(45, y, DebugFormat("%u", unsigned((e.dueTick - year * kTicksPerYear) / 256)));
        p.Text(90, y, DebugFormat("%u", unsigned(e.dueTick % 256)));
        p.Text(130, y, DebugFormat("%u", unsigned(i)));
        p.Text(200, y, DebugStr(EventTypeName(e.type)));
        y += 17;
        ++count;
    });
    p.Text(500, 10, DebugFormat("%u Ereignisse", unsigned(count)));
    p.Text(500, 27, DebugFormat("FreiEreignis: %u ", unsigned(events.FreeHead())));
    p.Text(500, 44, DebugFormat("CardEreignis: %u ", unsigned(events.Capacity())));
    int freeY = 61;
    bool first = true;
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
    if (!state.world.GetMerchant(static_cast<uint16_t>(merchant))) return;
    std::map<uint8_t, uint32_t> byType;
    const std::vector<uint16_t> letters = state.letters.ListOf(int(merchant));
    for (uint16_t i : letters)
        if (const CLetter* l = state.letters.GetLetter(i)) ++byType[l->type];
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
