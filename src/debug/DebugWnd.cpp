/*
 * Keeps the single debug window and turns the game's state into its picture, a set of texts and
 * lines at fixed coordinates. Paint picks the painter by `view`; keys and view items change just
 * the window's own choices, such as town, ship and grid. Whatever changes the game leaves as a
 * request, either a command queued in the session or a debug step. OnCommand asks IsEnabled before
 * it acts, and dialogs hand over their commands through AfterDialogInput. Open ties the window to
 * the screen list's frame hook and Close unties it.
 */
#include "debug/DebugWnd.h"

#include "debug/DebugChains.h"
#include "debug/DebugDialogs.h"

#include "2DLib/ScreenList.h"
#include "rules/BankCommands.h"
#include "rules/DebugSteps.h"
#include "rules/HappeningCommands.h"
#include "rules/TownFounding.h"
#include "rules/PrinceCommands.h"
#include "rules/TownOfficeCommands.h"
#include "2DLib/SideWindow.h"
#include "buildings/BuildingTexts.h"
#include "platform/base/System.h"
#include "session/GameSession.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "battles/TownGuard.h"
#include "ships/Captain.h"
#include "ships/Convoy.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/BuildingKinds.h"
#include "world/Random.h"
#include "world/TownTable.h"
#include "world/World.h"

#include <cstdarg>
#include <cstdio>
#include <utility>
#include <vector>

namespace velmora {

namespace {

// The one place that owns the window; it is empty while none is open. Open, Find and Close all go
// through it, so they agree on whether there is one.
std::unique_ptr<CDebugWnd>& OpenWindow() {
    static std::unique_ptr<CDebugWnd> window;
    return window;
}

// The keypad's digits that nudge the building-ground grid.
constexpr int kVkNumpad2 = kVkNumpad0 + 2, kVkNumpad4 = kVkNumpad0 + 4, kVkNumpad6 = kVkNumpad0 + 6,
              kVkNumpad8 = kVkNumpad0 + 8;

// Calls fn(index, ship) once for each ship of a chain through `next`.
template <typename Fn>
void ForEachShipOnce(const CGameState& state, uint16_t head, uint16_t CShip::*next, Fn fn) {
    ForEachOnce(state.ships.Ships(), head, next, fn);
}

} // namespace

// ---- Shared formats ----

std::string DebugFormat(const char* format, ...) {
    // A longer text is cut to 511 characters and still ends properly. The compiler may not check
    // the arguments here, so callers cast each one to the type its format letter needs.
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    return buffer;
}

// Names the seat and the local merchant after the date; DrawTownHeader uses it. ClockDateLine has
// the time of day there instead.
std::string LongDateLine(const CGameState& state) {
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    TicksToDate(state.world.tick, &day, &month, &year);
    return DebugFormat("%u. %s %u (ID %u) (Nr %u)", unsigned(day), DebugStr(ShortMonthName(month)).c_str(),
                       unsigned(year), unsigned(state.seat.ownSlot), unsigned(state.seat.localMerchant));
}

std::string ClockDateLine(const CGameState& state) {
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    TicksToDate(state.world.tick, &day, &month, &year);
    // The low byte of the tick is the time within the day: tick 515 is 3 ticks into its day.
    return DebugFormat("%u. %s %u:: %i", unsigned(day), DebugStr(ShortMonthName(month)).c_str(), unsigned(year),
                       int(state.world.tick & 0xFF));
}

// Raw units in one load or barrel. It must ask the same question as DebugUnitLetter, or amounts
// would be divided by one measure and labelled with the other.
int32_t DebugUnit(int good) { return IsLoadGood(good) ? kLoadUnits : kBarrelUnits; }
char DebugUnitLetter(int good) { return IsLoadGood(good) ? 'L' : 'F'; }

// Needs the exact coordinates and gives the first text drawn there, or null. The pointer goes into
// `rows`, so it is good until that list changes.
const DebugRow* DebugPaint::At(int x, int y) const {
    for (const DebugRow& r : rows)
        if (r.x == x && r.y == y) return &r;
    return nullptr;
}

// Keeps the order in which the texts were drawn, which need not be from top to bottom:
// DrawConvoyPanel writes its captain's line last but places it above the ships.
std::vector<const DebugRow*> DebugPaint::Column(int x) const {
    std::vector<const DebugRow*> column;
    for (const DebugRow& r : rows)
        if (r.x == x) column.push_back(&r);
    return column;
}

// ---- The window ----

CDebugWnd& CDebugWnd::Open() {
    // A second call finds the window in place and hands it back with its view and selections as
    // they were; the hook is set just once per window.
    auto& window = OpenWindow();
    if (!window) {
        window = std::make_unique<CDebugWnd>();
        // It looks at the game once a frame, after the session's pass.
        g_ScreenList.SetAfterFrame([] {
            // The window is looked up anew each frame instead of being captured, so the hook can't
            // hold a pointer to one that has been closed.
            if (CDebugWnd* debug = CDebugWnd::Find())
                debug->Frame(TheSession().State(), TheSession().timeRuns != 0, timeGetTime());
        });
    }
    return *window;
}

CDebugWnd* CDebugWnd::Find() { return OpenWindow().get(); }

void CDebugWnd::Close() {
    // Closing twice does nothing. Since the window is destroyed, the next Open starts with the
    // default view and selections.
    if (!OpenWindow()) return;
    g_ScreenList.SetAfterFrame({});
    OpenWindow().reset();
}

CDebugWnd::CDebugWnd() = default;

// Builds the whole picture anew on each call from a state it can't change. It isn't const itself
// because a view number past the end is put right at the bottom.
DebugPaint CDebugWnd::Paint(const CGameState& state) {
    DebugPaint p;
    const CWorld& world = state.world;
    const uint16_t merchant = static_cast<uint16_t>(state.seat.localMerchant);
    // Null when the chosen town lies beyond the count. Apart from view 13, the town views then
    // draw nothing of their own.
    const CTown* town = world.GetTown(currentTown);
    // No ship is passed, so the header marks none of the ships in town as selected.
    if (view == 24) DrawTownHeader(p, state, merchant, currentTown, kNone);
    if (view <= 3) {
        DrawTownHeader(p, state, merchant, currentTown, selectedShip);
        // A selected ship comes before a selected convoy. An index at or past the count, kNone
        // included, means nothing is selected, and with neither the panel's space stays empty.
        if (selectedShip < state.ships.ShipCount())
            DrawShipPanel(p, state, selectedShip);
        else if (selectedConvoy < state.ships.ConvoyCount())
            DrawConvoyPanel(p, state, selectedConvoy);
    }
    switch (view) {
    case 0:
        if (town) PaintTownGoods(p, state, *town);
        break;
    case 7:
        if (town) PaintOverview(p, state, *town);
        break;
    case 8:
        if (town) PaintTownGoodsRaw(p, state, *town);
        break;
    case 10:
        if (town) PaintSurplus(p, state, *town);
        break;
    case 11:
    case 12:
        // Both views use one painter; 11 is the one with thresholds and efficiency.
        if (town) PaintProduction(p, state, *town, view == 11);
        break;
    case 13: {
        // A town beyond the count shows the first one.
        const CTown* shown = town ? town : world.GetTown(0);
        if (shown) PaintThresholdBars(p, state, *shown);
        break;
    }
    case 14:
        if (town) PaintStockAndFlows(p, state, *town);
        break;
    case 22:
        if (town) PaintShortages(p, state, *town);
        break;
    case 23:
        if (town) PaintTreasury(p, state, *town);
        break;
    case 15:
    case 18:
    case 19:
    case 21:
    case 26:
        PaintShipViews(p, state);
        break;
    case 4:
    case 5:
    case 6:
    case 9:
    case 17:
    case 25:
        PaintWorldViews(p, state);
        break;
    case 1:
    case 16:
    case 24:
    case 27:
    case 28:
        PaintBuildingViews(p, state);
        break;
    case 2:
    case 3:
    case 20:
        PaintOfficeViews(p, state);
        break;
    default:
        // This is what makes the "next view" item run in a circle, as OnCommand counts up without
        // a limit. The call that finds the number too high returns its picture without that view;
        // the next one shows view 10.
        if (view > kLastView) view = 10;
        break;
    }
    return p;
}

// Returns true when the key was used, so that the caller knows whether anything may have changed.
bool CDebugWnd::OnKeyDown(int key, int repeat, const CGameState& state) {
    // Takes just the first press; a key held down does not run through towns or ships.
    if (repeat != 1) return false;
    const uint16_t towns = static_cast<uint16_t>(state.world.GetTownCount());
    const uint16_t ships = state.ships.ShipCount();
    switch (key) {
    // The arrows move the grid in steps of 6 and the keypad in steps of 1, for coarse and fine
    // adjustment.
    case kVkLeft: gridOffsetX += 6; break;
    case kVkRight: gridOffsetX -= 6; break;
    case kVkUp: gridOffsetY += 6; break;
    case kVkDown: gridOffsetY -= 6; break;
    case kVkNumpad4: gridOffsetX += 1; break;
    case kVkNumpad6: gridOffsetX -= 1; break;
    case kVkNumpad8: gridOffsetY += 1; break;
    case kVkNumpad2: gridOffsetY -= 1; break;
    case kVkMultiply: StepObservedShip(state, false); break;
    case kVkDivide: StepObservedShip(state, true); break;
    case kVkAdd:
    case kVkOemPlus:
        // Past the last town it goes back to the first: with 24 towns, 23 leads to 0. An index
        // already out of range ends up at 0 as well.
        currentTown = currentTown + 1 >= towns ? 0 : uint16_t(currentTown + 1);
        break;
    case kVkSubtract:
        // From the first town it goes to the last, and so does an index beyond the count. With no
        // towns at all it stays at 0 rather than wrapping to 65535.
        currentTown = currentTown == 0 || currentTown > towns ? uint16_t(towns ? towns - 1 : 0)
                                                              : uint16_t(currentTown - 1);
        break;
    default:
        if (key >= '0' && key <= '9') {
            // Digits typed one after another build up the ship's index: 1 and then 5 give 15. With
            // 20 ships a further 3 makes 153, which is out of range and starts again at 0.
            observedShip = static_cast<uint16_t>(observedShip * 10 + (key - '0'));
            if (observedShip >= ships) observedShip = 0;
            break;
        }
        return false;
    }
    return true;
}

// Moves the observed ship either along its owner's chain or, with `nextMerchant`, to the first
// ship of the next merchant who has one.
void CDebugWnd::StepObservedShip(const CGameState& state, bool nextMerchant) {
    const CWorld& world = state.world;
    const CShip* ship = state.ships.GetShip(observedShip);
    const CMerchant* first = world.GetMerchant(0);
    // Without a valid ship there is no owner to start from, so both directions begin with the
    // first merchant's first ship, or with kNone if there is no merchant.
    if (!ship) {
        observedShip = first ? first->firstShip : kNone;
        return;
    }
    const CMerchant* owner = world.GetMerchant(ship->owner);
    if (!nextMerchant) {
        // At the end of the chain it goes back to the owner's first ship. If the owner is unknown
        // too, the observed ship stays as it is.
        if (ship->nextOfOwner < state.ships.ShipCount())
            observedShip = ship->nextOfOwner;
        else if (owner)
            observedShip = owner->firstShip;
        return;
    }
    const uint16_t merchants = world.GetMerchantCount();
    if (merchants == 0) return;
    // The loop steps on before it looks, so the current owner's successor is tried first. An owner
    // outside the table counts as 0: with 5 merchants the order is then 1, 2, 3, 4, 0.
    uint16_t m = ship->owner < merchants ? ship->owner : 0;
    // Each merchant is tried once, the starting one last. The count ends the search when nobody
    // has a ship, and the observed ship is then left alone.
    for (uint16_t tried = 0; tried < merchants; ++tried) {
        m = m + 1 >= merchants ? 0 : uint16_t(m + 1);
        const CMerchant* next = world.GetMerchant(m);
        if (next && next->firstShip < state.ships.ShipCount()) {
            observedShip = next->firstShip;
            return;
        }
    }
}

// ---- Town header and panels ----

void CDebugWnd::DrawTownHeader(DebugPaint& p, const CGameState& state, uint16_t merchant, uint16_t townIndex,
                               uint16_t ship) const {
    const CWorld& world = state.world;
    p.Text(3, 3, LongDateLine(state));
    // Counts all of the merchant's ships in town, though just the first five are listed. The total
    // is printed at the very end because it is known only after the walk.
    uint32_t inTown = 0;
    if (const CMerchant* m = world.GetMerchant(merchant)) {
        ForEachShipOnce(state, m->firstShip, &CShip::nextOfOwner, [&](uint16_t i, const CShip& s) {
            if (s.town != townIndex) return;
            if (inTown < 5) {
                const int y = 138 + 18 * int(inTown);
                CShip copy = s; // the recount trims the hold; the window only reads
                const int freeSpace = copy.RecountCargo();
                // Percent of the full hull, worked out in 64 bits so that the factor 100 can't
                // overflow: 150 of 200 gives 75. A ship without a maximum shows 0 instead of
                // dividing by it.
                const int hull = s.maxHull > 0 ? int(int64_t(s.hull) * 100 / s.maxHull) : 0;
                p.Text(650, y,
                       DebugFormat("%s  %s  %i%c  ( %.1f L / %.0f L )", s.name,
                                   DebugStr(ShipClassName(s.shipClass)).c_str(), hull, '%',
                                   double(s.capacity - freeSpace) * kLoadFactor,
                                   double(s.capacity) * kLoadFactor));
                // Marks the selected ship in the margin; it can appear just for a ship among the
                // five that are listed.
                if (i == ship) p.Text(620, y, "***");
            }
            ++inTown;
        });
        p.Text(300, 3,
               DebugFormat(DebugStr("%i G   - %u S. in Häfen   - %u S. auf See  - %u S. gesamt"_cp).c_str(), m->cash,
                           unsigned(state.ships.localInPort), unsigned(state.ships.localAtSea),
                           unsigned(m->shipCount)));
    }
    const CTown* town = world.GetTown(townIndex);
    // An unknown town still leaves the date and the merchant's line on the picture, as these don't
    // depend on it.
    if (!town) return;
    p.Text(3, 23, DebugFormat("%s  mit %i Einwohnern (Zuwachs %i)", DebugStr(state.names.GetTownName(townIndex)).c_str(),
                              town->population, int(town->growthHistory[world.dayOfYear % 7])));
    static const char* const kClasses[kPopulationClasses] = {"reich", "normal", "arm", "Bettler"};
    static const int kClassY[kPopulationClasses] = {23, 41, 59, 77};
    for (int k = 0; k < kPopulationClasses; ++k) {
        p.Text(620, kClassY[k], kClasses[k]);
        p.Text(700, kClassY[k], DebugFormat("%u", unsigned(town->citizens[k])));
        p.Text(800, kClassY[k], DebugFormat("LQ %.1f", double(town->satisfaction[k]) * 0.5));
        p.Text(900, kClassY[k], DebugFormat("Vers %i", int(town->supplyScore[k])));
    }
    p.Text(620, 100, DebugStr("Fürst"_cp));
    // Goodwill is a fixed-point number with 4096 for 1, so 2048 shows as 0.500. If there is no
    // guard, the label stands without a value.
    if (const CTownGuard* guard = world.GetTownGuard(currentTown))
        p.Text(800, 100, DebugFormat("Laune %.3f", double(float(guard->goodwill) / 4096.0f)));
    p.Text(620, 120, DebugFormat("Anzahl der eigenen Schiffe im Ort: %u", unsigned(inTown)));
}

// Draws captain, cargo, timer and contacts of one ship. The lines below the cargo move with the
// number of goods aboard, while the captain's line has a fixed place that stays blank if there is
// none.
void CDebugWnd::DrawShipPanel(DebugPaint& p, const CGameState& state, uint16_t index) const {
    const CShip* ship = state.ships.GetShip(index);
    if (!ship) return;
    p.Text(620, 290, "Warenliste des selektierten Schiffes");
    if (const CCaptain* captain = state.ships.GetPerson(ship->captain))
        p.Text(650, 308,
               DebugFormat(DebugStr("Kapitän: %s %s"_cp).c_str(), DebugStr(state.names.GetFirstName(captain->firstName)).c_str(),
                           DebugStr(state.names.GetFamilyName(captain->familyName)).c_str()));
    int y = 326;
    int drawn = 0;
    // Stops after five goods, in the order of their numbers and not by amount. Goods the ship
    // doesn't carry are passed over without using up one of the five.
    for (int g = 0; g < kGoodsCount && drawn < 5; ++g) {
        if (ship->cargo[g] <= 0) continue;
        const bool load = IsLoadGood(g);
        const double amount = double(ship->cargo[g]) * (load ? kLoadFactor : kBarrelFactor);
        // Both formats take the same two arguments, a double and a string; a change to one must
        // keep that.
        p.Text(650, y, DebugFormat(load ? "%.0f Last %s" : "%.0f Fass %s", amount, DebugStr(GoodName(g)).c_str()));
        y += 18;
        ++drawn;
    }
    p.Text(650, y, DebugFormat("%u", unsigned(ship->timer)));
    // A contact that leads to no ship takes no line, but the numbering keeps its place: with just
    // the second one set, the line begins with "2.".
    for (int k = 0; k < 2; ++k) {
        const CShip* linked = state.ships.GetShip(ship->contacts[k]);
        if (!linked) continue;
        y += 18;
        p.Text(650, y, DebugFormat("%d. Schiff %u - %s", k + 1, unsigned(ship->contacts[k]), linked->name));
    }
}

// Lists the ships of one convoy in chain order with their owners, then its timer below them. A
// ship whose owner isn't found is listed with an empty name.
void CDebugWnd::DrawConvoyPanel(DebugPaint& p, const CGameState& state, uint16_t index) const {
    const CConvoy* convoy = state.ships.GetConvoy(index);
    if (!convoy) return;
    p.Text(620, 290, "Schiffsliste des selektierten Konvois");
    int y = 326;
    uint16_t leadCaptain = kNone;
    ForEachShipOnce(state, convoy->firstShip, &CShip::next, [&](uint16_t i, const CShip& s) {
        // Rows start at 326 and are 18 apart, so the tenth stands at 488 and the list ends there.
        if (y >= 498) return; // walked, not drawn
        const CMerchant* owner = state.world.GetMerchant(s.owner);
        const bool lead = i == convoy->lead;
        // The leader turns up somewhere along the chain, so the captain is noted here and looked
        // up after the walk.
        if (lead) leadCaptain = s.captain;
        p.Text(650, y,
               DebugFormat("%s %s ( %s )  %s", DebugStr(ShipClassName(s.shipClass)).c_str(), s.name,
                           owner ? DebugStr(owner->GetFamilyName(state.names)).c_str() : "",
                           lead ? DebugStr("Führer"_cp).c_str() : "Konvoi"));
        y += 18;
    });
    p.Text(620, y, DebugFormat("%i", int(convoy->timer)));
    if (const CCaptain* captain = state.ships.GetPerson(leadCaptain))
        p.Text(650, 308,
               DebugFormat(DebugStr("Konvoiführer: %s %s"_cp).c_str(),
                           DebugStr(state.names.GetFirstName(captain->firstName)).c_str(),
                           DebugStr(state.names.GetFamilyName(captain->familyName)).c_str()));
}

// ---- Menu commands ----

bool CDebugWnd::IsEnabled(uint16_t id, const CGameState& state) const {
    const DebugMenuItem* item = FindDebugMenuItem(id);
    // An id that isn't in the menu table counts as disabled. OnCommand relies on this: once this
    // method has said yes, it uses the item without a null check.
    if (!item) return false;
    // Items with a view number merely switch the picture and work at any time, except the ship
    // observation, which needs at least one ship.
    if (item->view >= 0) {
        if (id == DebugCmd::kShipObservation) return state.ships.ShipCount() > 0;
        return true;
    }
    const CWorld& world = state.world;
    const uint16_t local = static_cast<uint16_t>(state.seat.localMerchant);
    const CMerchant* merchant = world.GetMerchant(local);
    switch (id) {
    case DebugCmd::kNextView:
    case DebugCmd::kTimeFlow:
    case DebugCmd::kCurrentTown:
    case DebugCmd::kCouncillors:
        return true;
    case DebugCmd::kTraderInfo:
        return world.GetMerchantCount() > 0;
    // Queued like any player's command: every machine runs them.
    case DebugCmd::kMayor:
    case DebugCmd::kSiege:
    case DebugCmd::kFire:
    case DebugCmd::kPlague:
    case DebugCmd::kPirateAttack:
    case DebugCmd::kBeerTransport:
    case DebugCmd::kNewTown:
        return true;
    // This machine's game alone: never in a network game.
    case DebugCmd::kGoodLiving:
    case DebugCmd::kPoorLiving:
        return !state.seat.IsNetwork();
    case DebugCmd::kTavernCaptain:
        return !state.seat.IsNetwork();
    case DebugCmd::kFreezeHarbour:
    case DebugCmd::kToggleFog:
    case DebugCmd::kGiftShip:
    case DebugCmd::kNewWeapons:
    case DebugCmd::kFinishWall:
    case DebugCmd::kFinishLandRoute:
    case DebugCmd::kAutoBuild:
        // These steps act on the window's current town, so that town has to exist as well.
        return !state.seat.IsNetwork() && world.GetTown(currentTown);
    // Outside the lockstep, so this machine's game alone, though the menu
    // of old offered some of them in any game.
    case DebugCmd::kTreasureMap:
    case DebugCmd::kAldermanCandidate:
    case DebugCmd::kAlderman:
    case DebugCmd::kRecruiterLetter:
    case DebugCmd::kWeddingMission:
    case DebugCmd::kRivalryMission:
    case DebugCmd::kBurglarMission:
    case DebugCmd::kDonationMission:
    case DebugCmd::kMapContestMission:
        return !state.seat.IsNetwork();
    case DebugCmd::kOfficeAutoTrade: {
        const CTown* town = world.GetTown(currentTown);
        if (!merchant || !town) return false;
        bool has = false;
        // Enabled just when the local merchant owns one of the kontors in the current town; the
        // walk goes through the town's chain, not the merchant's.
        world.Kontors().ForEachInChain(town->firstKontor, &CKontor::nextInTown, [&](uint16_t, const CKontor& k) {
            has = has || k.owner == local;
        });
        return has;
    }
    case DebugCmd::kChooseShip: {
        if (!merchant) return false;
        bool has = false;
        ForEachShipOnce(state, merchant->firstShip, &CShip::nextOfOwner, [&](uint16_t, const CShip& s) {
            // One ship in a state below 4 or at sea is enough to offer the choice.
            has = has || s.state < 4 || s.state == kShipAtSea;
        });
        return has;
    }
    case DebugCmd::kChooseConvoy: {
        if (!merchant) return false;
        bool any = false;
        // Any convoy in use will do, whoever owns it. The loop ends at the first one found.
        for (uint16_t c = 0; c < state.ships.ConvoyCount() && !any; ++c) any = state.ships.GetConvoy(c)->IsUsed();
        return any;
    }
    default:
        // Items with nothing behind them yet stay greyed.
        return false;
    }
}

bool CDebugWnd::OnCommand(uint16_t id, const CGameState& state) {
    // Asked again here and not just for drawing the menu, because the state can have changed since
    // then and the id can come from elsewhere. The cases below can thus rely on what IsEnabled has
    // checked.
    if (!IsEnabled(id, state)) return false;
    const DebugMenuItem* item = FindDebugMenuItem(id);
    if (item->view >= 0) {
        view = static_cast<uint16_t>(item->view);
        return true;
    }
    switch (id) {
    case DebugCmd::kNextView:
        // From a view below 10 it jumps to 10, then counts up by one. Going past the last view is
        // left to Paint, which returns to 10.
        view = view < 10 ? 10 : uint16_t(view + 1);
        return true;
    case DebugCmd::kTimeFlow:
        OpenTimeFlowDialog();
        return true;
    case DebugCmd::kCurrentTown:
        OpenTownChoiceDialog(state);
        return true;
    case DebugCmd::kChooseShip:
        OpenShipChoiceDialog(false, state);
        return true;
    case DebugCmd::kChooseConvoy:
        OpenShipChoiceDialog(true, state);
        return true;
    case DebugCmd::kTraderInfo:
        OpenTraderInfoDialog(state);
        return true;
    case DebugCmd::kOfficeAutoTrade:
        OpenAutoTradeDialog(state);
        return true;
    case DebugCmd::kMayor:
    case DebugCmd::kSiege:
    case DebugCmd::kFire:
    case DebugCmd::kPlague:
    case DebugCmd::kPirateAttack:
    case DebugCmd::kBeerTransport:
    case DebugCmd::kNewTown:
        // Being enabled doesn't mean the command can be built: a fire needs a suitable house, for
        // instance. Nothing is queued then, but the item still counts as handled.
        if (const std::optional<CGameCommand> queued = QueuedCommandOf(id, state)) {
            TheSession().QueueCommand(*queued);
            // The new mayor is trusted too, on this machine alone.
            if (id == DebugCmd::kMayor && !state.seat.IsNetwork())
                RequestDebugStep({uint16_t(DebugStepKind::kReliable), 0xFFFF, uint16_t(state.seat.localMerchant)});
        }
        return true;
    case DebugCmd::kGiftShip:
        // The fields are the kind of step, the town and the merchant, followed in some steps by
        // further numbers. The steps that need no town have 0xFFFF in its place.
        RequestDebugStep({uint16_t(DebugStepKind::kGiftShip), currentTown, uint16_t(state.seat.localMerchant)});
        return true;
    case DebugCmd::kGoodLiving:
    case DebugCmd::kPoorLiving:
    case DebugCmd::kFreezeHarbour:
    case DebugCmd::kToggleFog:
    case DebugCmd::kTavernCaptain:
    case DebugCmd::kNewWeapons:
    case DebugCmd::kFinishWall:
    case DebugCmd::kFinishLandRoute:
    case DebugCmd::kAutoBuild: {
        // The steps that need the window's town alone.
        constexpr std::pair<uint16_t, DebugStepKind> kTownSteps[] = {
            {DebugCmd::kGoodLiving, DebugStepKind::kGoodLiving},      {DebugCmd::kPoorLiving, DebugStepKind::kPoorLiving},
            {DebugCmd::kFreezeHarbour, DebugStepKind::kToggleIce},    {DebugCmd::kTavernCaptain, DebugStepKind::kTavernCaptain},
            {DebugCmd::kToggleFog, DebugStepKind::kToggleFog},
            {DebugCmd::kNewWeapons, DebugStepKind::kNewWeapons},      {DebugCmd::kFinishWall, DebugStepKind::kFinishWall},
            {DebugCmd::kFinishLandRoute, DebugStepKind::kFinishLandRoute}, {DebugCmd::kAutoBuild, DebugStepKind::kAutoBuild}};
        // Each case label above has its row in the table. A new label without one would report
        // success and request nothing.
        for (const auto& [entry, kind] : kTownSteps)
            if (entry == id) RequestDebugStep({uint16_t(kind), currentTown});
        return true;
    }
    case DebugCmd::kTreasureMap: {
        // The draws are made when the item is chosen and travel with the step as finished numbers:
        // 0 to 31 for the piece, 0 to 99 for the spot. A draw of 110, for example, becomes spot
        // 10.
        const int32_t piece = int32_t(InterfaceRand().Next() & 31);
        // Draws of 100 to 127 fold onto the first spots, which come up
        // twice as often.
        int32_t spot = int32_t(InterfaceRand().Next() & 127);
        if (spot > 99) spot -= 100;
        RequestDebugStep({uint16_t(DebugStepKind::kTreasureMap), currentTown, uint16_t(state.seat.localMerchant), 0xFFFF,
                          piece, spot});
        return true;
    }
    case DebugCmd::kRecruiterLetter: {
        // Four draws in a fixed order, passed on raw: the town can be any number up to 65535,
        // however many towns there are. The mask on the two name numbers keeps them between 0 and
        // 32767.
        const uint16_t town = uint16_t(InterfaceRand().Next());
        const int32_t first = int32_t(InterfaceRand().Next() & 0x7FFF);
        const int32_t family = int32_t(InterfaceRand().Next() & 0x7FFF);
        const uint16_t fee = uint16_t(InterfaceRand().Next());
        RequestDebugStep({uint16_t(DebugStepKind::kRecruiterLetter), town, uint16_t(state.seat.localMerchant), fee, first,
                          family});
        return true;
    }
    case DebugCmd::kAldermanCandidate:
        RequestDebugStep({uint16_t(DebugStepKind::kAldermanCandidate), 0xFFFF, uint16_t(state.seat.localMerchant)});
        return true;
    case DebugCmd::kAlderman:
        RequestDebugStep({uint16_t(DebugStepKind::kAlderman), 0xFFFF, uint16_t(state.seat.localMerchant)});
        return true;
    case DebugCmd::kWeddingMission:
    case DebugCmd::kRivalryMission:
    case DebugCmd::kBurglarMission:
    case DebugCmd::kDonationMission:
    case DebugCmd::kMapContestMission: {
        // The five items share one step and differ just in this number; the last branch needs no
        // test since the case labels let nothing else in. Town, merchant and the field after them
        // are filled with 0xFFFF.
        const int32_t mission = id == DebugCmd::kWeddingMission    ? 4
                                : id == DebugCmd::kRivalryMission  ? 10
                                : id == DebugCmd::kBurglarMission  ? 22
                                : id == DebugCmd::kDonationMission ? 7
                                                                   : 21;
        RequestDebugStep({uint16_t(DebugStepKind::kMissionForward), 0xFFFF, 0xFFFF, 0xFFFF, mission});
        return true;
    }
    default:
        return true;
    }
}

// Builds the command for a menu item but doesn't queue it; that is left to OnCommand. Empty means
// that something it needs is absent. Random values are drawn here and stored in the command, so
// each machine that runs it works with the same numbers.
std::optional<CGameCommand> CDebugWnd::QueuedCommandOf(uint16_t id, const CGameState& state) const {
    const CWorld& world = state.world;
    const uint32_t local = state.seat.localMerchant;
    const bool merchant = world.GetMerchant(uint16_t(local)) != nullptr;
    const CTown* town = world.GetTown(currentTown);
    const uint32_t tick = world.tick;
    switch (id) {
    case DebugCmd::kMayor:
        if (!merchant || !town) return std::nullopt;
        return ToCommand(cmd::AppointMayor{int32_t(local), currentTown, kDebugMayorMarker});
    case DebugCmd::kSiege: {
        // With no town in the world there is nothing to besiege.
        const uint32_t towns = world.GetTownCount();
        if (!towns) return std::nullopt;
        // The remainder brings the town into range even if the window's choice lies beyond the
        // count: with 24 towns, 30 becomes 6. That is why this case checks the count and not
        // `town`.
        return ToCommand(cmd::StartSiege{int32_t(currentTown % towns), 0, 127, 0});
    }
    case DebugCmd::kFire: {
        if (!town) return std::nullopt;
        // The first house or warehouse of the citizens catches fire.
        const uint16_t item = town->FindInList(town->publicHead, [](uint16_t, const CTownBuilding& b) {
            // Ten kinds in a row count, with both ends included.
            return b.kind >= kFirstHouseKind && b.kind <= kFirstHouseKind + 9;
        });
        const CTownBuilding* b = town->GetBuilding(item);
        // If the town has no such building there is nothing to set alight, and no command comes
        // back.
        if (!b) return std::nullopt;
        cmd::StartFire fire;
        // The fire starts 10 ticks after the command is built, not at once.
        fire.startTick = tick + 10;
        fire.limit = 20;
        fire.row = b->row;
        fire.col = b->col;
        fire.town = uint8_t(currentTown);
        return ToCommand(fire);
    }
    case DebugCmd::kPlague: {
        if (!town) return std::nullopt;
        cmd::StartPlague plague;
        // Each delay is drawn separately and lies between 49 and 80.
        for (uint8_t& delay : plague.delays) delay = uint8_t(49 + (InterfaceRand().Next() & 31));
        plague.endTick = tick + 30 * kTicksPerDay;
        // One in forty inhabitants: 4000 give a limit of 100. Below 40 inhabitants the division
        // gives 0.
        plague.limitToday = uint16_t(town->population / 40);
        plague.startDay = uint16_t(world.dayOfYear + 1);
        plague.town = uint16_t(uint8_t(currentTown));
        return ToCommand(plague);
    }
    case DebugCmd::kPirateAttack: {
        // The pirate is placed by the selected ship, so one has to be selected in the window;
        // having a current town is not enough.
        if (!state.ships.GetShip(selectedShip)) return std::nullopt;
        cmd::SpawnMissionPirate pirate;
        pirate.nearShip = selectedShip;
        pirate.firstName = 45;
        pirate.familyName = 80;
        pirate.mission = 0xFFFF; // no mission's pirate
        pirate.kind = 1;
        return ToCommand(pirate);
    }
    case DebugCmd::kBeerTransport: {
        if (!merchant) return std::nullopt;
        cmd::SendLandConvoy beer;
        beer.from = 0;
        beer.to = 6;
        beer.merchant = uint8_t(local);
        beer.first = 1;
        beer.amount = 20;
        beer.cost = 500;
        // The draw from 0 to 255 is scaled to 0 to 40, raised by 40 and divided by 5. That gives 8
        // for a draw of 0, 12 for 128 and 16 for 255.
        beer.unread = uint16_t(((InterfaceRand().Next() & 255) * 40 / 255 + 40) / 5);
        beer.good = 3;
        beer.escort = 'K';
        return ToCommand(beer);
    }
    case DebugCmd::kNewTown: {
        // The first entry of the town table no town stands on.
        uint8_t entry = 0;
        for (; entry < kTownTableSize; ++entry) {
            bool used = false;
            // The search through the towns stops as soon as one of them uses the entry. With towns
            // on entries 0, 1 and 3, the result is 2.
            for (uint32_t t = 0; t < world.GetTownCount() && !used; ++t) used = world.GetTown(t)->tableId == entry;
            if (!used) break;
        }
        cmd::FoundTown found;
        found.full = 2471;
        found.partial = 1024;
        found.tableEntry = entry;
        // Towns are numbered from 0, so the present count is the first free number and the new
        // town goes behind the others.
        found.slot = uint8_t(world.GetTownCount());
        return ToCommand(found);
    }
    default:
        return std::nullopt;
    }
}

// Takes over the dialog and drops one that was still open. AfterDialogInput runs at once, so a
// dialog that already has commands or has already ended is dealt with before any input.
void CDebugWnd::RunDialog(std::unique_ptr<CDebugDialog> dialog, bool repaintAfter) {
    m_dialog = std::move(dialog);
    m_repaintAfterDialog = repaintAfter;
    AfterDialogInput();
}

void CDebugWnd::AfterDialogInput() {
    if (!m_dialog) return;
    // The commands are fetched on each pass, also while the dialog stays open. This has to come
    // before the dialog is destroyed below, as they would be lost with it.
    for (const CGameCommand& command : m_dialog->TakeQueued()) TheSession().QueueCommand(command);
    m_dirty = true;
    if (m_dialog->Ended() == CDebugDialog::End::kOpen) return;
    m_dialog.reset();
    // Without its repaint the picture keeps the view as it was under the
    // dialog until the next refresh.
    if (m_repaintAfterDialog) m_dirty = true;
}

void CDebugWnd::OpenTimeFlowDialog() {
    auto dialog = std::make_unique<CDebugOptionsDialog>(TheSession().automaticSaves != 0);
    // Set before RunDialog, which takes the dialog away: `dialog` is empty after the move.
    dialog->timeRuns = m_timeRuns;
    RunDialog(std::move(dialog), true);
}

void CDebugWnd::OpenTownChoiceDialog(const CGameState& state) {
    const CMerchant* local = state.world.GetMerchant(uint16_t(state.seat.localMerchant));
    // Without a local merchant the lower 24 bits are all set, so the choice of towns isn't
    // narrowed by anyone's presence.
    const uint32_t mask = local ? local->GetPresenceMask(state.world, state.ships) : 0xFFFFFFu;
    RunDialog(std::make_unique<CDebugTownDialog>(state, currentTown, mask), true);
}

void CDebugWnd::OpenShipChoiceDialog(bool convoys, const CGameState& state) {
    // One dialog serves both lists. It gets the ship and the convoy selected now, whichever of the
    // two it is opened for.
    RunDialog(std::make_unique<CDebugShipDialog>(state, convoys ? CDebugShipDialog::kConvoys : CDebugShipDialog::kShips,
                                                 int16_t(state.seat.localMerchant), selectedShip, selectedConvoy),
              true);
}

void CDebugWnd::OpenTraderInfoDialog(const CGameState& state) {
    RunDialog(std::make_unique<CDebugTraderDialog>(state), true);
}

void CDebugWnd::OpenAutoTradeDialog(const CGameState& state) {
    // Checked here too, so that the dialog isn't built for a town or merchant that doesn't exist
    // when the call comes from somewhere other than OnCommand.
    if (!state.world.GetTown(currentTown) || !state.world.GetMerchant(uint16_t(state.seat.localMerchant))) return;
    // The one dialog opened with false for the repaint at its end; the other four pass true.
    RunDialog(std::make_unique<CDebugAutoTradeDialog>(state, currentTown, int(state.seat.localMerchant)), false);
}

} // namespace velmora
