// The sea chart's town icons: which situation and presence icon stands in
// which slot beside a town, their tooltips and the boxes repainted for them.
#include "gamescreen/NavMap.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "parchments/ParchmentBase.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "ui/FrontEnd.h"
#include "ui/Session.h"

#include <cstdio>

namespace velmora {

namespace {

// Decides which icons stand beside each town, which tooltip belongs to each, and which screen
// boxes must be repainted. Situation icons come from the town flags the local player knows;
// presence icons come from walking the merchants' ships. Both update methods pass every icon to
// GetTownSituationText, which tests the mouse and sets the tooltip, and they raise
// m_TravelTipShown on a hit. UpdatePresenceIcons clears the tooltip when that flag is unset, so it
// must run after UpdateSituationIcons.
constexpr uint32_t kFamineTip = 0x1000;
constexpr uint32_t kWeaponsTip = 0x10000;
constexpr int kShortGoodShift = 18;
constexpr uint32_t kShortGoodMask = 0x1F;
// Icons are 20 x 20; the second of a row stands 20 to the right, the
// presence row 20 below the situation row.
constexpr int kIconStep = 20;

// The situation row's kinds, first match first.
constexpr uint32_t kSecondSlotKinds[] = {0x200, 0x4000000, 0x400, 0x10, 0x8000, 0x8, 0x800};

// Calls fn for each ship in the merchant's chain, which ends at 0xFFFF. The guard stops after as
// many steps as there are ships, so links running in a circle can't hang the game. A return inside
// fn skips that one ship, not the rest of the chain.
template <class Fn> void ForShipsOf(const CGameState& state, const CMerchant& m, Fn fn) {
    int guard = state.ships.ShipCount();
    for (uint16_t s = m.firstShip; s != 0xFFFF && guard-- > 0;) {
        const CShip* ship = state.ships.GetShip(s);
        if (!ship) return;
        fn(*ship);
        s = ship->nextOfOwner;
    }
}

bool LocalLeads(const CGameState& state, const CConvoy& c) {
    const CShip* lead = state.ships.GetShip(c.lead);
    return lead && lead->owner == state.seat.localMerchant;
}

// A lead ship or owner that can't be found gives false, so such a convoy is treated as a human
// player's.
bool LeadIsComputer(const CGameState& state, const CConvoy& c) {
    const CShip* lead = state.ships.GetShip(c.lead);
    const CMerchant* owner = lead ? state.world.GetMerchant(lead->owner) : nullptr;
    return owner && owner->IsComputer();
}

// The situation icons' kinds of a town: the first and the second slot.
std::pair<uint32_t, uint32_t> SituationKinds(uint32_t flags) {
    uint32_t first = 0, second = 0;
    if (flags & kFamineTip) first = kFamineTip;
    else if ((flags >> kShortGoodShift & kShortGoodMask) != kShortGoodMask) first = CNavMap::kShortageTip;
    else if (flags & kWeaponsTip) first = kWeaponsTip;
    for (uint32_t kind : kSecondSlotKinds)
        if (flags & kind) {
            second = kind;
            break;
        }
    return {first, second};
}

} // namespace

// Gives each town a ship mark and a convoy mark: 0 for none, 1 for the local player's own, 2 for a
// human rival, 3 for a computer one. The local player's ships go first because a non-zero ship
// mark opens the town for the second round.
std::vector<CNavMap::TownPresence> CNavMap::WorkOutPresence(const CGameState& state) {
    const uint32_t towns = state.world.GetTownCount();
    std::vector<TownPresence> marks(towns);
    const uint32_t local = state.seat.localMerchant;
    if (const CMerchant* m = state.world.GetMerchant(static_cast<uint16_t>(local)))
        ForShipsOf(state, *m, [&](const CShip& s) {
            if (s.town >= towns || s.state == kShipBuilding || s.state == kShipInRepair) return;
            marks[s.town].ship = 1;
            const CConvoy* c = s.convoy != 0xFFFF ? state.ships.GetConvoy(s.convoy) : nullptr;
            if (c && LocalLeads(state, *c)) marks[s.town].convoy = 1;
        });
    // The last qualifying ship decides what a row shows.
    for (uint16_t i = 0; i < state.world.GetMerchantCount(); ++i) {
        const CMerchant* m = state.world.GetMerchant(i);
        if (!m || i == local) continue;
        ForShipsOf(state, *m, [&](const CShip& s) {
            if (s.town >= towns || s.state >= kShipToYard) return;
            TownPresence& mark = marks[s.town];
            // Other merchants' ships count only where the local player has a ship or a kontor.
            // Overwriting a mark of 1 with 2 or 3 keeps it non-zero, so the ships that follow
            // still pass.
            if (!mark.ship && !state.world.FindKontor(static_cast<uint16_t>(local), s.town)) return;
            const CConvoy* c = s.convoy != 0xFFFF ? state.ships.GetConvoy(s.convoy) : nullptr;
            // A rival's ship sailing in the local player's convoy gives 1, which shows no icon. A
            // convoy flagged kConvoyOwnersOnly is marked as a ship, and other convoys go by the
            // owner of their lead ship.
            if (c && LocalLeads(state, *c)) mark.convoy = 1;
            else if (!c || (c->flags & kConvoyOwnersOnly)) mark.ship = m->IsComputer() ? 3 : 2;
            else mark.convoy = LeadIsComputer(state, *c) ? 3 : 2;
        });
    }
    return marks;
}

// Returns the tooltip for an icon kind, or an empty string for an unknown kind or town. The plain
// situations need no town and are answered first; the shortage and presence kinds look the town
// up, so its number is checked before them.
std::string CNavMap::TownIconText(const CGameState& state, uint32_t kind, uint32_t town) {
    switch (kind) {
    case kFamineTip: return std::string("Hay hambruna en la ciudad"_cp);
    case kWeaponsTip: return std::string("Hacen falta más armas en la ciudad."_cp);
    case 0x200: return std::string("El puerto está bloqueado"_cp);
    case 0x4000000: return std::string("Las aguas del puerto están completamente heladas"_cp);
    case 0x400: return std::string("La ciudad está sufriendo un boicot"_cp);
    case 0x10: return std::string("La ciudad está siendo asediada."_cp);
    case 0x8000: return std::string("Hay un incendio en la ciudad."_cp);
    case 0x8: return std::string("Hay una epidemia de peste en la ciudad."_cp);
    case 0x800: return std::string("La ciudad está siendo atacada por piratas."_cp);
    default: break;
    }
    if (town >= state.world.GetTownCount()) return {};
    if (kind == kShortageTip) {
        const uint32_t flags = state.world.history.GetKnownFlags(state.world, town, state.seat.localMerchant);
        const int good = static_cast<int>(flags >> kShortGoodShift & kShortGoodMask);
        return std::string(GoodName(good)) + " " + std::string(": reservas agotadas"_cp);
    }
    // The ships of the other merchants of the kind lying in the town.
    const bool computers = kind == kRivalShipTip || kind == kRivalConvoyTip;
    int ships = 0, convoys = 0;
    const CMerchant* counted = nullptr;
    for (uint16_t i = 0; i < state.world.GetMerchantCount(); ++i) {
        const CMerchant* m = state.world.GetMerchant(i);
        if (!m || i == state.seat.localMerchant || m->IsComputer() != computers) continue;
        bool first = true;
        ForShipsOf(state, *m, [&](const CShip& s) {
            if (s.town != town || s.state >= kShipToYard) return;
            ++ships;
            if (!first) return;
            first = false;
            const CConvoy* c = s.convoy != 0xFFFF ? state.ships.GetConvoy(s.convoy) : nullptr;
            if (c && state.ships.GetShip(c->lead) == &s) {
                ++convoys;
                // Remembers whose convoy was counted, so that the text for a single convoy can
                // name him.
                counted = m;
            }
        });
    }
    char text[160];
    switch (kind) {
    case kHumanShipTip:
        // A count of 0 also gets the singular text.
        if (ships <= 1) return std::string("El barco de otro jugador está anclado en el puerto."_cp);
        // The temporary string lives until the end of the whole call, so its c_str() stays valid
        // while snprintf reads it.
        std::snprintf(text, sizeof text, "%i%s", ships,
                      std::string(" barcos de otro jugador están fondeados en el puerto."_cp).c_str());
        return text;
    case kRivalShipTip:
        if (ships <= 1) return std::string("El barco de un competidor está fondeado en el puerto."_cp);
        std::snprintf(text, sizeof text, "%i%s", ships,
                      std::string(" barcos de la competencia están fondeados en el puerto."_cp).c_str());
        return text;
    case kHumanConvoyTip:
    case kRivalConvoyTip:
        if (convoys > 1) {
            std::snprintf(text, sizeof text, "%i convoyes esperan en la ciudad.", convoys);
            return text;
        }
        if (kind == kRivalConvoyTip || !counted) return "Un convoy espera en la ciudad.";
        return "Un convoy de " + std::string(counted->GetFirstName(state.names)) + " " +
               std::string(counted->GetFamilyName(state.names)) + " espera en la ciudad.";
    default: return {};
    }
}

// Returns true when the mouse is over the icon, and in that case also sets the tooltip text.
// Nothing is touched when it returns false, so calling it for icon after icon leaves the text of
// the one that was hit.
bool CNavMap::GetTownSituationText(Point3 icon, uint32_t kind, uint32_t town) {
    if (!g_GameOptions.tooltips || CParchmentBase::IsAnyOpen()) return false;
    const Point3 mouse = ToChart({g_MouseX - GetX(), g_MouseY - GetY(), 0});
    // The icon covers 20 pixels with both ends included: at x = 100 it takes 100 to 119, and 120
    // already belongs to the next slot. No mouse position can hit both.
    if (mouse.x < icon.x || mouse.y < icon.y || mouse.x > icon.x + kIconStep - 1 || mouse.y > icon.y + kIconStep - 1)
        return false;
    const CGameState& state = TheSession().State();
    std::string text = TownIconText(state, kind, town);
    // The change is reported only when the text differs, so resting on an icon doesn't announce a
    // new tooltip at every call.
    if (text != m_ToolTipText) SetToolTipChanged(true);
    m_ToolTipText = std::move(text);
    if (kind == kShortageTip) {
        const uint32_t flags = state.world.history.GetKnownFlags(state.world, town, state.seat.localMerchant);
        const int32_t good = static_cast<int32_t>(flags >> kShortGoodShift & kShortGoodMask);
        if (good != m_ShortGood) {
            m_ShortGood = good;
            SetToolTipChanged(true);
        }
    }
    return true;
}

void CNavMap::UpdateSituationIcons() {
    const CGameState& state = TheSession().State();
    for (uint32_t t = 0; t < state.world.GetTownCount(); ++t) {
        const TownTableEntry& e = state.townTable.Get(state.world.townTableIndex[t]);
        const auto [first, second] =
            SituationKinds(state.world.history.GetKnownFlags(state.world, t, state.seat.localMerchant));
        const uint32_t kinds[] = {first, second};
        // The slot number fixes the place, so a town with only a second kind has it at eventX + 20
        // and the first place stays free.
        for (int slot = 0; slot < 2; ++slot) {
            if (!kinds[slot]) continue;
            const Point3 at{e.eventX + slot * kIconStep, e.eventY, 0};
            if (GetTownSituationText(at, kinds[slot], t)) m_TravelTipShown = 1;
            const Rect box = ToScreen(at.x, at.y, at.x + kIconStep, at.y + kIconStep);
            if (ChartRectVisible(box)) InvalidateTwice(box);
        }
    }
}

void CNavMap::UpdatePresenceIcons() {
    const CGameState& state = TheSession().State();
    const std::vector<TownPresence> marks = WorkOutPresence(state);
    for (uint32_t t = 0; t < marks.size(); ++t) {
        const TownTableEntry& e = state.townTable.Get(state.world.townTableIndex[t]);
        // Only marks 2 and 3 become icons. The player's own mark 1 falls through to 0, which the
        // loop below skips.
        const uint32_t kinds[] = {marks[t].ship == 2   ? kHumanShipTip
                                  : marks[t].ship == 3 ? kRivalShipTip
                                                       : 0,
                                  marks[t].convoy == 2   ? kHumanConvoyTip
                                  : marks[t].convoy == 3 ? kRivalConvoyTip
                                                         : 0};
        for (int slot = 0; slot < 2; ++slot) {
            if (!kinds[slot]) continue;
            // The presence row stands 20 below the situation row, so the two rows of icons don't
            // overlap.
            const Point3 at{e.eventX + slot * kIconStep, e.eventY + kIconStep, 0};
            if (GetTownSituationText(at, kinds[slot], t)) m_TravelTipShown = 1;
            const Rect box = ToScreen(at.x, at.y, at.x + kIconStep, at.y + kIconStep);
            if (ChartRectVisible(box)) InvalidateTwice(box);
        }
    }
    // Reached with the flag unset, no town icon lies under the mouse and a leftover text has to
    // go. Since the text is empty afterwards, the top screen is told once and not at every later
    // call.
    if (m_TravelTipShown) return;
    if (!m_ToolTipText.empty()) {
        m_ToolTipText.clear();
        if (CScreen* top = g_ScreenList.GetTopScreen()) top->UpdateToolTip(false);
    }
}

} // namespace velmora
