/*
 * Builds the debug window's forms over CDebugDialog: time control, choice of a town, choice of a
 * ship or convoy, a merchant's details and an office's trade orders. Constructors add the controls
 * and fill them from the game state, with item data carrying the index behind a sorted entry. The
 * hooks then read the state again and refill dependent controls, from merchant to office and ship.
 * The state is taken as const; changes to the game leave as queued commands from the time and
 * trade forms. Two constructors end the dialog at once when there is nothing to show, so Ended()
 * has to be checked first.
 */
#include "debug/DebugDialogs.h"

#include "buildings/BuildingTexts.h"
#include "common/Cp1252.h"
#include "debug/DebugChains.h"
#include "debug/DebugWnd.h"
#include "common/Goods.h"
#include "ships/Captain.h"
#include "ships/Convoy.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Business.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/NameLists.h"
#include "world/World.h"

#include "rules/OfficeCommands.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace velmora {

namespace {

// Does no range check: callers compare the index with the town count first or go through
// TownNameOr.
std::string TownName(const CGameState& state, uint32_t town) { return DebugStr(state.names.GetTownName(town)); }

} // namespace

// ---- Time flow ----

CDebugOptionsDialog::CDebugOptionsDialog(bool autosave) : CDebugDialog("Optionen", 186, 50) {
    Add(kFast, DlgKind::kButton, {68, 7, 49, 12}, "Vorlauf");
    Add(kNormal, DlgKind::kButton, {130, 7, 49, 12}, "Normal");
    Add(kPause, DlgKind::kButton, {7, 7, 49, 12}, "Pause");
    // The box starts from the caller's setting and is read back when a speed button is pressed.
    // Toggling it alone queues nothing.
    Add(kAutosave, DlgKind::kCheck, {7, 27, 49, 12}, "Autosave").checked = autosave;
}

void CDebugOptionsDialog::OnButton(int id, const CGameState& state) {
    switch (id) {
    case kFast:
    case kNormal: {
        // Keeps the milliseconds per tick and the speed level.
        const int32_t autosave = Find(kAutosave)->checked ? 1 : 0;
        // Both speed buttons share this command and differ in the third value, 1 for kFast and 0
        // for kNormal. The autosave setting travels with it.
        Queue(CGameCommand(kSetTimeParams, -1, -1, id == kFast ? 1 : 0, autosave));
        EndDialog(End::kOk);
        break;
    }
    case kPause:
        Queue(CGameCommand(kStopTime));
        // The stop command is queued either way, but the dialog closes just when timeRuns is set;
        // otherwise it stays open for another choice.
        if (timeRuns) EndDialog(End::kOk);
        break;
    case kIdCancel:
        CDebugDialog::OnButton(id, state);
        break;
    default:
        // Enter presses no button here.
        break;
    }
}

// ---- Town choice ----

CDebugTownDialog::CDebugTownDialog(const CGameState& state, uint16_t& town, uint32_t mask)
    : CDebugDialog("Auswahl der angezeigten Stadt", 222, 49), m_town(town) {
    // Enter goes here although kAll is marked default too, because Key takes the first default
    // button in the order of adding.
    Add(kIdOk, DlgKind::kButton, {150, 28, 64, 12}, "OK").isDefault = true;
    Add(kTowns, DlgKind::kCombo, {7, 7, 207, 161}).sorted = true;
    Add(kAll, DlgKind::kButton, {7, 29, 64, 12}, "alle").isDefault = true;
    bool first = true;
    for (uint32_t t = 0; t < state.world.GetTownCount(); ++t) {
        // One bit of the mask stands for each town. The modulo keeps the shift below 32, so town
        // 33 is tested with the same bit as town 1.
        if (!(mask & (1u << (t % 32)))) continue;
        const int at = AddEntry(kTowns, TownName(state, t), t);
        // The first town listed is selected provisionally and gives way to the current one when
        // that turns up. If the mask leaves the current town out, the provisional choice stays.
        // AddEntry keeps the selection on its entry as later names are sorted in before it.
        if (first || t == m_town) Select(kTowns, at);
        first = false;
    }
}

void CDebugTownDialog::OnButton(int id, const CGameState& state) {
    if (id == kAll) {
        // Every town, and the dialog stays open.
        ClearEntries(kTowns);
        for (uint32_t t = 0; t < state.world.GetTownCount(); ++t) {
            const int at = AddEntry(kTowns, TownName(state, t), t);
            if (t == m_town) Select(kTowns, at);
        }
        return;
    }
    // Escape arrives as kIdCancel and is ignored, so this dialog closes through OK alone.
    if (id != kIdOk) return;
    const int chosen = Selected(kTowns);
    // With nothing selected the value fails the range check below and town 0 is taken.
    const uint32_t town = chosen >= 0 ? EntryData(kTowns, chosen) : 0xFFFFFFFFu;
    m_town = town < state.world.GetTownCount() ? uint16_t(town) : 0;
    EndDialog(End::kOk);
}

// ---- Ship or convoy choice ----

CDebugShipDialog::CDebugShipDialog(const CGameState& state, int16_t mode, int16_t merchant, uint16_t& ship,
                                   uint16_t& convoy)
    : CDebugDialog("Schiff selektieren", 234, 55),
      m_mode(mode), m_ship(ship), m_convoy(convoy) {
    Add(kIdOk, DlgKind::kButton, {177, 34, 50, 14}, DebugStr("auswählen"_cp)).isDefault = true;
    Add(kIdCancel, DlgKind::kButton, {116, 34, 50, 14}, "Abbruch");
    Add(kChoice, DlgKind::kCombo, {7, 7, 220, 142}).sorted = true;
    const CWorld& world = state.world;
    const CShipManager& ships = state.ships;
    const CMerchant* owner = world.GetMerchant(uint16_t(merchant));
    if (mode == kShips) {
        // The dialog is already over when the constructor returns, with the choice list still
        // empty.
        if (!owner || !ships.GetShip(owner->firstShip)) {
            EndDialog(End::kCancel);
            return;
        }
        ForEachOnce(ships.Ships(), owner->firstShip, &CShip::nextOfOwner, [&](uint16_t i, const CShip& s) {
            // States below 4 and kShipAtSea are listed; ships in the remaining states are left
            // out.
            if (s.state >= 4 && s.state != kShipAtSea) return;
            const std::string where = s.town < world.GetTownCount() ? " in " + TownName(state, s.town) : "auf See";
            std::string text = DebugFormat("Nr.%i: %s '%s' %s ( %.0f L )", int(i),
                                           DebugStr(ShipClassName(s.shipClass)).c_str(), s.name, where.c_str(),
                                           double(s.capacity) * kLoadFactor);
            // The suffixes mark bit 0 of autoFlags (A), a captain on board (K) and membership of a
            // convoy in use, where the lead ship gets a mark of its own.
            if (s.autoFlags & 1) text += " A";
            if (ships.GetPerson(s.captain)) text += " K";
            if (const CConvoy* c = ships.GetConvoy(s.convoy); c && c->IsUsed())
                text += c->lead == i ? DebugStr("[Führer]"_cp) : std::string("[Konvoi]");
            // The ship's index goes along as item data, since its place in the sorted list says
            // nothing about which ship it is.
            AddEntry(kChoice, std::move(text), i);
        });
        Select(kChoice, 0);
        return;
    }
    for (uint16_t c = 0; c < ships.ConvoyCount(); ++c) {
        const CConvoy& convoy = *ships.GetConvoy(c);
        // The whole convoy pool is scanned and filtered by owner, so an unknown merchant ends with
        // no match.
        if (!convoy.IsUsed() || !owner || convoy.owner != uint16_t(merchant)) continue;
        const std::string where = convoy.town < world.GetTownCount() ? "in " + TownName(state, convoy.town) : "auf See";
        std::string text = DebugFormat("Konvoi %i von %s %s %s", int(c),
                                       DebugStr(state.names.GetFirstName(owner->firstNameIndex)).c_str(),
                                       DebugStr(state.names.GetFamilyName(owner->familyNameIndex)).c_str(), where.c_str());
        text += "[";
        if (convoy.flags & 1) text += "G";
        if (convoy.flags & 2) text += "P";
        text += "]";
        // Each new entry is selected in turn, so the last matching convoy in pool order ends up
        // chosen. AddEntry returns the sorted place that Select needs.
        Select(kChoice, AddEntry(kChoice, std::move(text), c));
    }
    // The placeholder keeps the list from being empty. Its item data is no convoy index and is cut
    // down in OnButton.
    if (EntryCount(kChoice) == 0) Select(kChoice, AddEntry(kChoice, "kein Konvoi gefunden", 0xFFFFFF));
}

void CDebugShipDialog::OnButton(int id, const CGameState& state) {
    // Cancel goes to the base, which closes the dialog and leaves m_ship and m_convoy as they
    // were.
    if (id != kIdOk) {
        CDebugDialog::OnButton(id, state);
        return;
    }
    const int chosen = Selected(kChoice);
    // Without a selection m_result keeps its earlier value. The placeholder's 0xFFFFFF becomes -1
    // here and 0xFFFF after the cast below.
    if (chosen >= 0) m_result = int16_t(EntryData(kChoice, chosen));
    // The 16-bit cut makes "kein Konvoi gefunden" none.
    if (m_mode == kConvoys) {
        // Exactly one of the two results is taken from the list; the other is set to none, so an
        // earlier choice of the other kind does not linger.
        m_convoy = uint16_t(m_result);
        m_ship = CDebugWnd::kNone;
    } else {
        m_ship = uint16_t(m_result);
        m_convoy = CDebugWnd::kNone;
    }
    EndDialog(End::kOk);
}

// ---- Trader information ----

namespace {

// The scale factors of the dialogs are single-precision constants whose
// products go to the formats as doubles.
constexpr double kBarrelMonth = double(0.15205f);
// A tenth of the barrel factor: an amount of 1000 shows as 15.205 Last or as 152.050 Fass.
constexpr double kLoadMonth = double(0.015205f);

// For town fields that may hold no valid town: an index past the last town gives the text passed
// in instead of a lookup.
std::string TownNameOr(const CGameState& state, uint32_t town, const char* none) {
    return town < state.world.GetTownCount() ? TownName(state, town) : std::string(none);
}

} // namespace

CDebugTraderDialog::CDebugTraderDialog(const CGameState& state) : CDebugDialog(DebugStr("Händlerinformationen"_cp), 418, 334) {
    Add(kPrevious, DlgKind::kButton, {7, 7, 27, 13}, "<<");
    Add(kNext, DlgKind::kButton, {75, 7, 28, 13}, ">>");
    Add(kNumber, DlgKind::kEdit, {40, 7, 28, 13});
    Add(kName, DlgKind::kStatic, {111, 7, 109, 13});
    Add(1158, DlgKind::kStatic, {354, 89, 57, 13});
    Add(kHome, DlgKind::kStatic, {230, 7, 58, 13});
    Add(kShipList, DlgKind::kList, {7, 69, 126, 257}).sorted = true;
    Add(kFleet, DlgKind::kStatic, {7, 29, 252, 33});
    Add(kShipDetails, DlgKind::kList, {142, 190, 118, 136}).sorted = true;
    Add(kStatus, DlgKind::kStatic, {142, 69, 117, 13});
    Add(kRoute, DlgKind::kStatic, {141, 86, 118, 13});
    Add(kCaptain, DlgKind::kStatic, {141, 120, 118, 13});
    Add(kHull, DlgKind::kStatic, {141, 103, 118, 13});
    Add(kTradeMode, DlgKind::kStatic, {141, 137, 118, 13});
    Add(kUtilisation, DlgKind::kStatic, {141, 154, 118, 13});
    Add(kCashAndOffices, DlgKind::kStatic, {265, 29, 142, 13});
    Add(kBusinesses, DlgKind::kList, {265, 69, 142, 99}).sorted = true;
    Add(kOfficeGoods, DlgKind::kList, {265, 171, 142, 155}).sorted = true;
    Add(kHomePort, DlgKind::kStatic, {142, 171, 118, 13});
    // These lists are for reading. Their entries carry item data 0, so a selection would mean
    // nothing.
    for (int id : {kShipDetails, kBusinesses, kOfficeGoods}) Find(id)->noSelection = true;
    // The drop-downs last: their lists open over the controls below.
    Add(kComputer, DlgKind::kCombo, {302, 7, 109, 254});
    Add(kOffices, DlgKind::kCombo, {265, 50, 142, 111}).sorted = true;
    SetNumber(kNumber, 0);
    // Comes after all the controls, because the Show methods write by id and a control not yet
    // added would be passed over or, through Find, give null.
    ShowMerchant(state);
}

bool CDebugTraderDialog::HasHome(const CGameState& state, int number) {
    // Negative numbers are turned away before the cast, which would turn -1 into 65535.
    const CMerchant* m = number >= 0 ? state.world.GetMerchant(uint16_t(number)) : nullptr;
    return m && m->homeTown < state.world.GetTownCount();
}

// The two arrows go round the merchants. If 0 to 40 have home towns and the later ones have none,
// >> on 40 tries 41 and falls back to 0, while << on 0 searches down from the last merchant and
// stops at 40.
void CDebugTraderDialog::OnButton(int id, const CGameState& state) {
    const uint32_t count = state.world.GetMerchantCount();
    if (id == kPrevious) {
        if (m_number > 0) {
            --m_number;
        } else {
            // From the last merchant down, the first with a home town.
            m_number = int(count) - 1;
            while (m_number > 0 && !HasHome(state, m_number)) --m_number;
            // With no merchants at all the search starts at -1, which is lifted to 0.
            m_number = std::max(m_number, 0);
        }
    } else if (id == kNext) {
        ++m_number;
        if (!HasHome(state, m_number)) m_number = 0;
    } else {
        CDebugDialog::OnButton(id, state);
        return;
    }
    SetNumber(kNumber, m_number);
    ShowMerchant(state);
}

// Press takes the focus off the field before it calls OnButton, so a typed number counts before an
// arrow steps: typing 12 and clicking >> leads to 13 if both have home towns.
void CDebugTraderDialog::OnLeave(int id, const CGameState& state) {
    if (id != kNumber) return;
    // Text that is no number gives -1, which HasHome refuses, so the field falls back to the
    // merchant shown.
    const int typed = Number(kNumber, -1);
    if (typed != m_number && HasHome(state, typed)) {
        m_number = typed;
        ShowMerchant(state);
    }
    // Any other number gives way to the one shown.
    SetNumber(kNumber, m_number);
}

void CDebugTraderDialog::OnSelect(int id, const CGameState& state) {
    // ShowShip and ShowOffice read the new selection themselves. The kComputer list is for
    // display, and a choice in it changes nothing.
    if (id == kShipList) ShowShip(state);
    else if (id == kOffices) ShowOffice(state);
}

// Clears the lists, refills them and then calls ShowOffice and ShowShip, which depend on the
// selections made here.
void CDebugTraderDialog::ShowMerchant(const CGameState& state) {
    const CWorld& world = state.world;
    const CShipManager& ships = state.ships;
    const CMerchant* m = world.GetMerchant(uint16_t(m_number));
    ClearEntries(kShipList);
    ClearEntries(kOffices);
    ClearEntries(kComputer);
    if (!m) return;
    SetText(kName, DebugStr(state.names.GetFirstName(m->firstNameIndex)) + " " +
                       DebugStr(state.names.GetFamilyName(m->familyNameIndex)));
    SetText(kHome, TownNameOr(state, m->homeTown, ""));

    uint32_t count = 0, crew = 0;
    int64_t capacity = 0;
    ForEachOnce(ships.Ships(), m->firstShip, &CShip::nextOfOwner, [&](uint16_t i, const CShip& s) {
        const char captain = ships.GetPerson(s.captain) ? 'K' : ' ';
        // Bit 0 goes before bit 0x10: a ship with both set shows A, not the star.
        const char mode = (s.autoFlags & 1) ? 'A' : (s.autoFlags & 0x10) ? '*' : '.';
        AddEntry(kShipList,
                 DebugFormat("%3u: %c%c %s %s", unsigned(i), captain, mode,
                             DebugStr(ShipClassName(s.shipClass)).c_str(), s.name),
                 i);
        ++count;
        crew += s.crew;
        capacity += s.capacity;
    });
    // Takes the first ship in text order, which need not be the first in the owner's chain. An
    // empty list keeps its selection at -1.
    Select(kShipList, 0);
    // A merchant without a trip yet shows no utilisation rather than a
    // division by nothing.
    const double utilisation = m->voyageCount ? double(m->voyageLoadSum) / double(m->voyageCount) : 0.0;
    // The format is converted before use, and the arguments must follow its order: count,
    // capacity, crew, utilisation, wanted capacity. The utilisation is a mean per voyage, so a
    // load sum of 3 over 4 voyages shows 0.75000.
    SetText(kFleet, DebugFormat(DebugStr("%u Schiffe mit %.0f Last Ladekapazität, %u Mann Besatzung und einer "
                                         "relativen Auslastung %.5f. gewünschte Kapazität %.0f Last"_cp)
                                    .c_str(),
                                count, double(capacity) * kLoadFactor, crew, utilisation,
                                double(m->targetCapacity) * kLoadFactor));

    uint32_t offices = 0;
    // A home town beyond the rank table gives rank 0 instead of a read past its end.
    const uint8_t rank = m->homeTown < m->townRank.size() ? m->townRank[m->homeTown] : 0;
    world.Kontors().ForEachInChain(m->firstKontor, &CKontor::nextOfOwner, [&](uint16_t k, const CKontor& office) {
        // Each office is selected as it is added, so the last in the chain is the one shown at
        // first.
        Select(kOffices, AddEntry(kOffices,
                                  DebugFormat("%s ( %u )", TownNameOr(state, office.town, "").c_str(), unsigned(rank)),
                                  k));
        ++offices;
    });
    SetText(kCashAndOffices, DebugFormat("%i G und %u Kontore", int(m->cash), offices));
    // Two values of the merchant shown as entries. Nothing is selected, so the closed box stays
    // blank until it is opened.
    AddEntry(kComputer, DebugFormat("%3u:  Gewinnsucht", unsigned(m->boldness)), 0);
    AddEntry(kComputer, DebugFormat("%3u:  Abstand der Logikberechnungen", unsigned(m->decisionDelay)), 1);
    // Must follow the filling of the lists above, as both calls work from the selected entries.
    ShowOffice(state);
    ShowShip(state);
}

void CDebugTraderDialog::ShowOffice(const CGameState& state) {
    // Cleared before the lookup, so a merchant without an office shows two empty lists rather than
    // the previous merchant's.
    ClearEntries(kOfficeGoods);
    ClearEntries(kBusinesses);
    const int chosen = Selected(kOffices);
    const CKontor* office = chosen >= 0 ? state.world.GetKontor(uint16_t(EntryData(kOffices, chosen))) : nullptr;
    if (!office) return;
    for (int g = 0; g < kGoodsCount; ++g) {
        const size_t i = size_t(g);
        const int32_t produced = office->producedToday[i], consumed = office->consumedToday[i];
        // A good is passed over when it is neither made nor used and has neither stock nor a
        // positive minimum; a price limit alone does not bring it in.
        if (produced <= 0 && consumed <= 0 && office->stock[i] <= 0 && office->minStock[i] <= 0) continue;
        const std::string name = DebugStr(GoodName(g));
        // Up to three entries per good: stock against minimum, daily flows and price limit. Each
        // starts with the good's name, which keeps them together in the sorted list.
        AddEntry(kOfficeGoods, DebugFormat("%s: %i kg von %i kg", name.c_str(), int(office->stock[i]), int(office->minStock[i])), 0);
        if (produced != 0 || consumed != 0) {
            std::string flows = name + ":";
            if (produced != 0) flows += DebugFormat(" Prd: %i kg", int(produced));
            if (consumed != 0) flows += DebugFormat(" Vbr: %i kg", int(consumed));
            AddEntry(kOfficeGoods, std::move(flows), 0);
        }
        AddEntry(kOfficeGoods, DebugFormat("%s:  %i G", name.c_str(), int(office->priceLimit[i])), 0);
    }
    state.world.Businesses().ForEachInChain(office->firstBusiness, &CBusiness::next, [&](uint16_t, const CBusiness& b) {
        AddEntry(kBusinesses, DebugFormat("%i %s", int(b.workers), WorkerKindName(b.type).c_str()), 0);
    });
}

void CDebugTraderDialog::ShowShip(const CGameState& state) {
    const CWorld& world = state.world;
    const CShipManager& ships = state.ships;
    const int chosen = Selected(kShipList);
    const CShip* s = chosen >= 0 ? ships.GetShip(uint16_t(EntryData(kShipList, chosen))) : nullptr;
    ClearEntries(kShipDetails);
    // Reached when the merchant has no ships or the entry's index finds none; the details list has
    // already been cleared.
    if (!s) {
        for (int id : {kStatus, kRoute, kHull, kTradeMode, kCaptain}) SetText(id, "");
        return;
    }
    const uint32_t towns = world.GetTownCount();
    SetText(kStatus, DebugFormat("Status %i", int(s->state)));
    // Both later stops must be valid towns for the full route. Otherwise the ship is shown bound
    // for the open sea, with a blank start if that town is invalid too.
    if (s->destTown < towns && s->tradeTown < towns)
        SetText(kRoute, DebugFormat("%s->%s->%s", TownNameOr(state, s->fromTown, "").c_str(),
                                    TownName(state, s->destTown).c_str(), TownName(state, s->tradeTown).c_str()));
    else
        SetText(kRoute, DebugFormat("%s->offene See", TownNameOr(state, s->fromTown, "").c_str()));
    SetText(kHomePort, DebugFormat("Heimathafen %s", TownNameOr(state, s->homeTown, "").c_str()));
    // The product is formed in 64 bits so that a large hull value cannot overflow, and the
    // division rounds down: 1999 of 2000 shows 99. A maximum of 0 shows 0 percent instead of
    // dividing by it.
    SetText(kHull, DebugFormat("%i Prozent ( %i / %i )", s->maxHull > 0 ? int(int64_t(s->hull) * 100 / s->maxHull) : 0,
                               int(s->hull), int(s->maxHull)));
    std::string mode;
    // The order matters: 0 is free trade, then bit 0 outranks bit 0x10, so 0x11 reads as
    // automatic. The last text takes what is left, such as a value of 2.
    if (s->autoFlags == 0) mode = "freier Handel";
    else if (s->autoFlags & 1) mode = "automatische Handel";
    else if (s->autoFlags & 0x10) mode = DebugFormat("Kriegsschiff (%i)", int(s->strength));
    else mode = "nach Orvins Tabelle";
    SetText(kTradeMode, DebugFormat("%u: %s", unsigned(s->autoFlags), mode.c_str()));
    const CCaptain* captain = ships.GetPerson(s->captain);
    SetText(kCaptain, captain ? DebugStr(state.names.GetFirstName(captain->firstName)) + " " +
                                    DebugStr(state.names.GetFamilyName(captain->familyName))
                              : std::string());
    // The mean needs at least one voyage, so a new ship gets a text instead of a division by zero.
    SetText(kUtilisation, s->voyages > 0 ? DebugFormat("Auslastung %.4f bei %u Fahrten",
                                                       double(s->loadFactorSum) / double(s->voyages), unsigned(s->voyages))
                                         : std::string("noch keine Fahrten"));
    int64_t cargo = 0;
    for (int g = 0; g < kGoodsCount; ++g) {
        const int32_t amount = s->cargo[size_t(g)];
        if (amount <= 0) continue;
        // Amounts are summed as stored, before the conversion to Last or Fass for display, so they
        // can be compared with the capacity below.
        cargo += amount;
        const std::string name = DebugStr(GoodName(g));
        AddEntry(kShipDetails,
                 IsLoadGood(g) ? DebugFormat("%.3f Last %s", double(amount) * kLoadFactor, name.c_str())
                               : DebugFormat("%.2f Fass %s", double(amount) * kBarrelFactor, name.c_str()),
                 0);
    }
    AddEntry(kShipDetails, DebugFormat("Besatzung: %u", unsigned(s->crew)), 0);
    DlgControl& details = *Find(kShipDetails);
    // A cargo of 500 in a capacity of 2000 gives 25.00 percent; a ship without capacity shows 0.
    const double used = s->capacity > 0 ? double(cargo) * 100.0 / double(s->capacity) : 0.0;
    // Put in directly to get round the sorting, so these lines head the list. The second insert
    // lands above the first, which leaves the ship's name on top and the utilisation under it.
    // Both must come after the last AddEntry, which would sort against them. The list takes no
    // selection, so no index needs shifting.
    details.entries.insert(details.entries.begin(), DlgEntry{DebugFormat("Auslastung: %.2f Prozent", used), 0});
    details.entries.insert(details.entries.begin(),
                           DlgEntry{DebugFormat("%i: %s", int(s->nameIndex),
                                                DebugStr(state.names.GetShipName(s->nameIndex)).c_str()),
                                    0});
}

// ---- Office auto-trade ----

CDebugAutoTradeDialog::CDebugAutoTradeDialog(const CGameState& state, int town, int merchant)
    : CDebugDialog("automatischer Handel des Kontors", 186, 190), m_town(town), m_merchant(merchant) {
    Add(kGoodName, DlgKind::kStatic, {54, 7, 78, 18});
    Add(kConsumption, DlgKind::kStatic, {101, 33, 78, 18});
    Add(kProduction, DlgKind::kStatic, {101, 59, 78, 18});
    Add(kSalePrice, DlgKind::kStatic, {101, 85, 78, 18});
    // The captions share the id -1 because they are never looked up or changed.
    Add(-1, DlgKind::kLabel, {7, 33, 78, 18}, "mittlerer monatlicher Rohstoffverbrauch");
    Add(-1, DlgKind::kLabel, {7, 59, 78, 18}, "mittlere monatliche Produktion");
    Add(-1, DlgKind::kLabel, {7, 85, 78, 18}, "aktueller Verkaufspreis");
    Add(-1, DlgKind::kLabel, {7, 111, 78, 18}, "aktueller Ankaufspreis");
    Add(kPrevious, DlgKind::kButton, {7, 7, 37, 18}, "<<");
    Add(kNext, DlgKind::kButton, {142, 7, 37, 18}, ">>");
    // The two radios must be added one after the other: Click treats neighbours in the control
    // list as one group.
    Add(kSell, DlgKind::kRadio, {7, 135, 79, 9}, DebugStr("Verkaufen für"_cp));
    Add(kBuy, DlgKind::kRadio, {7, 146, 79, 9}, DebugStr("Kaufen für"_cp));
    Add(kPurchasePrice, DlgKind::kStatic, {101, 111, 78, 18});
    Add(kPrice, DlgKind::kEdit, {101, 137, 78, 18});
    Add(kLimitLabel, DlgKind::kLabel, {7, 163, 78, 18});
    Add(kLimit, DlgKind::kEdit, {101, 163, 78, 18});
    const CMerchant* m = state.world.GetMerchant(uint16_t(merchant));
    if (m) {
        state.world.Kontors().ForEachInChain(m->firstKontor, &CKontor::nextOfOwner, [&](uint16_t k, const CKontor& o) {
            // The first office in the town is kept; the walk goes on, but later matches are
            // ignored. 0xFFFF stands for none found.
            if (m_office == 0xFFFF && o.town == town) m_office = k;
        });
    }
    if (m_office == 0xFFFF) {
        // Load and Refresh use the office without a null check, so they must not run when none was
        // found.
        EndDialog(End::kCancel);
        return;
    }
    // Load comes first, since it sets the radios from which Refresh picks the caption of the
    // limit.
    Load(state);
    Refresh(state);
}

// The sign of the stored price holds the direction: -120 means buying at 120, while 120 or 0 means
// selling. Save puts the sign back.
void CDebugAutoTradeDialog::Load(const CGameState& state) {
    const CKontor& office = *state.world.GetKontor(m_office);
    int32_t price = office.priceLimit[size_t(m_good)];
    const bool buy = price < 0;
    if (buy) price = -price;
    Find(kSell)->checked = !buy;
    Find(kBuy)->checked = buy;
    SetNumber(kPrice, int(price));
    // The limit is shown in whole units with the remainder cut off. If the unit were 200, a stored
    // 500 would show as 2 and be saved as 400, which is why a good without changes is not sent.
    SetNumber(kLimit, int(office.minStock[size_t(m_good)] / DebugUnit(m_good)));
}

// Refills the texts but leaves the two edits alone, so typed numbers survive a switch between
// buying and selling.
void CDebugAutoTradeDialog::Refresh(const CGameState& state) {
    const CKontor& office = *state.world.GetKontor(m_office);
    const bool load = IsLoadGood(m_good);
    const int32_t unit = DebugUnit(m_good);
    SetText(kGoodName, DebugStr(GoodName(m_good)));
    const char* perUnit = load ? "%.0f G pro Last" : "%.0f G pro Fass";
    if (const CTown* town = state.world.GetTown(uint32_t(m_town))) {
        const MarketGood market = CPriceModel::MarketOf(*town, m_good);
        // Both prices are asked for a quantity of one unit, so the result is already per Last or
        // per Fass.
        SetText(kSalePrice, DebugFormat(perUnit, double(state.prices.GetSaleRevenue(m_good, market, unit))));
        SetText(kPurchasePrice, DebugFormat(perUnit, double(state.prices.GetPurchaseCost(m_good, market, unit))));
    }
    const double month = load ? kLoadMonth : kBarrelMonth;
    const char* amount = load ? "%.3f Last" : "%.3f Fass";
    SetText(kConsumption, DebugFormat(amount, double(office.consumedToday[size_t(m_good)]) * month));
    SetText(kProduction, DebugFormat(amount, double(office.producedToday[size_t(m_good)]) * month));
    const bool buy = Find(kBuy)->checked;
    SetText(kLimitLabel, std::string(buy ? "maximaler Bestand in " : "minimaler Bestand in ") + (load ? "Last" : "Fass"));
}

void CDebugAutoTradeDialog::Save() {
    const bool buy = Find(kBuy)->checked;
    // The lower bound is -INT32_MAX because negating INT32_MIN would overflow when the price is
    // turned round for buying. An empty field counts as 0.
    const int price = std::max(Number(kPrice, 0), -INT32_MAX);
    cmd::SetOfficeOrder order;
    // Converts back to the stored measure. The product is formed in 64 bits and then clamped,
    // because a large typed number times the unit can exceed 32 bits.
    order.quantity = int32_t(std::clamp<int64_t>(int64_t(Number(kLimit, 0)) * DebugUnit(m_good), INT32_MIN, INT32_MAX));
    order.limit = buy ? -price : price;
    order.office = m_office;
    order.good = m_good;
    Queue(ToCommand(order));
}

void CDebugAutoTradeDialog::OnButton(int id, const CGameState& state) {
    if (id != kPrevious && id != kNext) {
        // Closing sends nothing.
        CDebugDialog::OnButton(id, state);
        return;
    }
    // Has to run before m_good changes, since Save takes the good from it and the values from the
    // fields still on show. Press has already reported a field left, so an edit just typed in is
    // counted.
    if (m_changed) Save();
    // Goes round at both ends. Adding kGoodsCount - 1 instead of subtracting 1 keeps the remainder
    // from going negative at good 0.
    m_good = id == kNext ? (m_good + 1) % kGoodsCount : (m_good + kGoodsCount - 1) % kGoodsCount;
    Load(state);
    Refresh(state);
    // The fields now hold the new good's stored values, so nothing is pending until the next edit
    // or click.
    m_changed = false;
}

void CDebugAutoTradeDialog::OnToggle(int, const CGameState& state) {
    // Click reports a radio even if it was already set, so that click marks the order as changed
    // as well.
    m_changed = true;
    Refresh(state);
}

void CDebugAutoTradeDialog::OnLeave(int id, const CGameState&) {
    // Leaving either field counts as a change, even when its text is the same; the next arrow then
    // queues the order.
    if (id == kPrice || id == kLimit) m_changed = true;
}

} // namespace velmora
