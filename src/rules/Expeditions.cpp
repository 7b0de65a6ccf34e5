/*
 * Carries a convoy's voyage through one event that runs twice. ScheduleExpedition queues it for
 * the current tick; the first run measures the route and moves the due tick to the day of return,
 * the second settles trade, discoveries, wear, hazard and homecoming at once in ComeBack. Between
 * the runs the event's parameters hold the convoy index, the phase, the departure tick and the
 * purse sent, while the orders stay in the convoy and are read again on return. ComeBack's order
 * counts: wear comes before the hazard, and the report is gathered before ReturnFromExpedition is
 * called.
 */
#include "rules/Expeditions.h"

#include "common/IntegerRoot.h"
#include "rules/ConvoyMoves.h"
#include "rules/EventDispatch.h"
#include "ships/Captain.h"
#include "ships/Convoy.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/ExpeditionTable.h"
#include "world/ForeignPlace.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Random.h"
#include "world/World.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

namespace velmora {

namespace {

constexpr uint8_t kLetterPlaceDiscovered = 28;
constexpr uint8_t kLetterFirstGreatExpedition = 86;
constexpr int kEventFirstExpedition = 7;
// The event window's pictures of a find: a native village, a new trading
// place.
constexpr int kPictureVillageFound = 24;
constexpr int kPicturePortFound = 8;

// The voyage's wear: 640 of hull a day; the slower voyage counts its days
// at two thirds.
constexpr int32_t kHullWearPerDay = 640;
// The pirates' draw: 10 pirates, 9 a storm, of 11.
constexpr uint32_t kHazardDraws = 11;
constexpr uint32_t kPirates = 10;
constexpr uint32_t kStorm = 9;
// A purse at or below this is not worth the pirates' while.
constexpr int32_t kPurseWorthRobbing = 5000;
// Beyond a strength of 9 a convoy's defence grows with the root.
constexpr int64_t kLeastDefendingStrength = 9;
// Works out at 10976000. An average strength of 10 is 1 above the floor, so the root gives 3313
// and the defence is 6113 with the base; a strength of 13 gives 6626 and 9426.
constexpr int64_t kDefenceScale = 54880000 / 5;
constexpr int32_t kBaseDefence = 2800;

// The x word alone marks an order as used, so 0x7FFE is the largest usable x; y is not tested.
bool IsUsedDestination(uint16_t x) { return x < 0x7FFF; }

// The list ends at the first unused order, so an order set behind a gap is ignored. The sequence
// is kept, because both the length of the route and the order index handed to Trade depend on it.
std::vector<ExpeditionPoint> UsedDestinations(const CConvoy& c) {
    std::vector<ExpeditionPoint> out;
    for (int k = 0; k < CConvoy::kExpeditionOrders; ++k) {
        // Each order takes four bytes, x before y: order 2 is read at offsets 8 and 10.
        const uint16_t x = c.OrderWord(4 * k), y = c.OrderWord(4 * k + 2);
        if (!IsUsedDestination(x)) break;
        out.push_back({x, y});
    }
    return out;
}

std::string_view ShipNameOf(const CGameState& state, const CShip* s) {
    if (!s) return state.names.GetShipName(0);
    // strnlen bounds the read, since a name that fills the whole array has no terminating zero.
    const std::string_view own(s->name, strnlen(s->name, sizeof s->name));
    return own.empty() ? state.names.GetShipName(s->nameIndex) : own;
}

std::string CrownsText(int64_t v) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld\\C", static_cast<long long>(v));
    return text;
}

// The names joined by ", " and a last " y ".
std::string JoinNames(const std::vector<std::string_view>& names) {
    std::string out;
    for (size_t i = 0; i < names.size(); ++i) {
        // Three names give "A, B y C", two give "A y B", and a single name stands alone.
        if (i > 0) out += i + 1 == names.size() ? " y " : ", ";
        out += names[i];
    }
    return out;
}

// The report's paragraph on the places found: the trading enclaves first,
// then the native villages.
std::string NewPlacesText(const std::vector<uint8_t>& found, bool unmatched) {
    std::vector<std::string_view> enclaves;
    int villages = 0;
    for (uint8_t p : found) {
        // Only places below kPorts are named in the report; the others are merely counted.
        if (p < CForeignPlace::kPorts)
            enclaves.push_back(CForeignPlace::NameOf(p));
        else
            ++villages;
    }
    std::string text;
    if (enclaves.size() == 1) {
        text += "\nEl descubrimiento de " + std::string(enclaves[0]) +
                " nos abre nuevas y beneficiosas posibilidades de comercio.\n";
    } else if (enclaves.size() == 2) {
        text += "\nLa experiencia y el olfato de tu capitán nos ofrecen dos nuevas opciones para poder comerciar, "_cp;
        text += JoinNames(enclaves);
        text += ", podrían formar parte de tus rutas comerciales.\n"_cp;
    } else if (enclaves.size() > 2) {
        text += "\nLa experiencia y el olfato de tu capitán nos ofrecen dos nuevas opciones para poder comerciar, "_cp;
        text += JoinNames(enclaves) + " donde se han descubierto nuevas y lucrativas oportunidades comerciales.\n";
    }
    // The last branch knows only "tres" and "cuatro". That is enough because ComeBack keeps at
    // most four finds.
    if (villages > 0) {
        text += "\nDespués de un largo viaje al Nuevo Mundo "_cp;
        if (villages == 1)
            text += "podrás contactar con un poblado indígena interesado en realizar transacciones comerciales.\n"_cp;
        else if (villages == 2)
            text += "podrás contactar con dos poblados indígenas interesados en realizar transacciones comerciales.\n"_cp;
        else
            text += std::string("fueron encontradas en el Nuevo Mundo ") + (villages == 3 ? " tres" : " cuatro") +
                    std::string(" donde se han descubierto poblados indígenas interesados en el comercio.\n"_cp);
    }
    // Stops that all met places already known leave both conditions unmet, so the paragraph stays
    // empty.
    if (found.empty() && unmatched) text += "\nNo se han descubierto nuevos enclaves comerciales.\n";
    return text;
}

// The first run: the voyage's length sets the day of the return.
bool LeaveForVoyage(CEvent& ev, CConvoy& c) {
    // The route runs from home through the stops in order and back home, so a single stop counts
    // its distance twice. Without stops the length is 0 and the return falls due on the same tick.
    const std::vector<ExpeditionPoint> stops = UsedDestinations(c);
    int64_t length = 0;
    if (!stops.empty()) {
        length += CExpeditionTable::DistanceFromHome(stops.front());
        for (size_t k = 1; k < stops.size(); ++k) length += CExpeditionTable::DistanceBetween(stops[k - 1], stops[k]);
        length += CExpeditionTable::DistanceFromHome(stops.back());
    }
    // At least 1, so that a convoy with no speed cannot cause a division by zero.
    const int64_t speed = std::max<int64_t>(c.minSpeed, 1);
    // A length of 1000 at speed 500 gives 256 ticks. The cap leaves room for the half added below.
    const int64_t t = std::min<int64_t>(length * 128 / speed, 0x3FFFFFFF);
    int64_t due = int64_t{ev.dueTick} + t;
    // Expedition number 0 is the slower voyage: 256 ticks become 384.
    if (c.ExpeditionNumber() == 0) due += t / 2;
    // The sum is made in 64 bits and capped before it is narrowed, otherwise a late due tick would
    // wrap round to an early one.
    ev.dueTick = static_cast<uint32_t>(std::min<int64_t>(due, 0xFFFFFFF0));
    // This phase sends the next run of the event to ComeBack instead of here.
    ev.SetU16At(expedition::kPhase, expedition::kPhaseUnderWay);
    ev.SetI32At(expedition::kGoldSent, c.purse);
    return true;
}

} // namespace

std::string WeatherExpeditionVoyage(CGameState& state, CConvoy& c, uint32_t now) {
    CShipManager& sm = state.ships;
    // Seeded from the tick alone, so the same tick and the same convoy give the same voyage again.
    // The draws below share this one sequence, and adding, dropping or reordering one changes the
    // results after it.
    CRandom rng(now);
    const uint32_t r = rng.NextBelow(kHazardDraws);
    if (r == kPirates) {
        int64_t strength = 0, ships = 0;
        ForMembers(sm, c, [&](uint16_t, CShip& s) {
            strength += s.strength;
            ++ships;
        });
        // No ships, no average; a convoy weaker than 9 defends as one of 9,
        // so a weaker convoy never suffers less.
        const int64_t average = ships > 0 ? strength / ships : 0;
        const int64_t above = std::max<int64_t>(average - kLeastDefendingStrength, 0);
        const int64_t defence = IntegerSqrt(above * kDefenceScale) + kBaseDefence;
        ForMembers(sm, c, [&](uint16_t, CShip& s) {
            // Between 30 and 60 percent of the full hull, drawn anew for each ship. With a full
            // hull of 20000 and a draw of 0 the blow is 5999, of which the base defence of 2800
            // leaves a loss of 3199.
            const int64_t blow = int64_t{s.maxHull} * (rng.NextBelow(19660) + 19660) / 65536;
            const int64_t loss = std::max<int64_t>(blow - defence, 0);
            s.hull = static_cast<int32_t>(std::max<int64_t>(s.hull - loss, 0));
        });
        const uint32_t r2 = rng.NextBelow(kHazardDraws);
        int32_t loot = 0;
        // A 10 robs any convoy, 6 to 9 only one of average strength below 12, and 0 to 5 none. The
        // hull damage above is done in either case.
        const bool attacked = r2 == 10 || (r2 >= 6 && r2 <= 9 && average < 12);
        if (attacked && c.purse > kPurseWorthRobbing) {
            // Comes to 20 to 49 times the root of the purse. For 10000 the root term is 5000, so
            // the loot lies between 2000 and 4900.
            const int64_t share = IntegerSqrt(int64_t{c.purse} * 2500) * (rng.NextBelow(30) + 20) / 50;
            loot = static_cast<int32_t>(std::min<int64_t>(share, c.purse));
            c.purse -= loot;
        }
        if (loot == 0) return std::string("La expedición fue atacada por piratas, pero consiguió salir victoriosa.\n"_cp);
        char text[160];
        std::snprintf(text, sizeof text, "%s%d\\C han sido robadas.\n",
                      std::string("Desgraciadamente la expedición ha sido atacada por piratas. "_cp).c_str(), loot);
        return text;
    }
    if (r == kStorm) {
        ForMembers(sm, c, [&](uint16_t, CShip& s) {
            // Classes 0 and 1 lose 20 to 40 percent of their full hull, the others 10 to 20.
            // Strength gives no protection here, unlike against pirates.
            const int64_t x = s.shipClass <= 1 ? rng.NextBelow(13107) + 13107 : rng.NextBelow(6553) + 6553;
            s.hull = static_cast<int32_t>(std::max<int64_t>(s.hull - int64_t{s.maxHull} * x / 65536, 0));
        });
        return std::string("La expedición resultó afectada por una tormenta.\n"_cp);
    }
    return {};
}

namespace {

// The return: everything the voyage brought, settled at once.
void ComeBack(CGameState& state, CEvent& ev, uint16_t convoy) {
    CWorld& world = state.world;
    CShipManager& sm = state.ships;
    CConvoy& c = *sm.GetConvoy(convoy);
    const uint32_t now = world.tick;
    const uint32_t departure = ev.U32At(expedition::kDeparture);
    const int mode = c.ExpeditionNumber();
    CMerchant* owner = world.GetMerchant(c.owner);
    const uint16_t ownerIndex = owner ? c.owner : 0xFFFF;
    // Must come before the map is used by the region and place searches below.
    EnsureExpeditionMap(state);
    const CExpeditionTable& map = state.expeditions;

    std::vector<uint8_t> found;
    bool unmatched = false, contracted = false;
    std::string trade, contracts;
    const std::vector<ExpeditionPoint> stops = UsedDestinations(c);
    const int64_t population = TotalTownPopulation(world);
    for (size_t k = 0; k < stops.size(); ++k) {
        const ExpeditionPoint at = stops[k];
        // The region counts as discovered even when no foreign place is met at this stop. The
        // honour may be asked for at each stop, since HonourFirstExpedition itself lets it through
        // only once.
        if (owner && owner->DiscoverRegion(map, world.sharedDiscovery, at.x, at.y, false))
            HonourFirstExpedition(state, ownerIndex);
        // The slower voyage searches the coast more widely.
        const bool wide = mode == 0;
        int entry = -1;
        // The first match wins, so of several places within reach the one with the lowest index is
        // visited.
        for (int i = 0; i < kForeignPlacesInPlay && entry < 0; ++i)
            if (world.foreignPlaces[i].IsAt(map, at, wide, now)) entry = i;
        if (entry < 0) {
            unmatched = true;
            continue;
        }
        CForeignPlace& place = world.foreignPlaces[static_cast<size_t>(entry)];
        if (owner) owner->DiscoverRegionBits(world.sharedDiscovery, entry);
        // The discovery stands first in the condition, so a fifth new place is still discovered
        // and announced; only the report's list stops at four. Places already known are not
        // listed, yet they trade below all the same.
        if (DiscoverForeignPlace(state, entry, convoy) && found.size() < 4) found.push_back(place.place);
        ForeignVisit visit{sm, c, owner, ownerIndex, now, population};
        // The last argument tells whether a contract may still be signed: once one stop has
        // signed, the later stops are passed false.
        if (place.Trade(visit, static_cast<int>(k), trade, contracts, mode, !contracted)) contracted = true;
    }
    contracts = "\nContratos:\n" + contracts;
    if (!contracted) contracts += "No se han firmado nuevos contratos.\n";

    // Wear by the plain length of the voyage.
    int64_t days = int64_t{now} - departure;
    // Undoes the half that LeaveForVoyage added, so both kinds of voyage wear the hull alike: 30
    // days count as 20 and cost 12800.
    if (mode == 0) days = days * 100 / 150;
    const int64_t wear = std::max<int64_t>(days / kTicksPerDay, 0) * kHullWearPerDay;
    ForMembers(sm, c, [&](uint16_t, CShip& s) { s.hull = static_cast<int32_t>(std::max<int64_t>(s.hull - wear, 0)); });

    // Runs after the wear, so the hazard strikes hulls already worn, and before the purse is read
    // for the report, so stolen gold is missing from it.
    const std::string hazard = WeatherExpeditionVoyage(state, c, now);

    bool anyAfloat = false;
    ForMembers(sm, c, [&](uint16_t, CShip& s) { anyAfloat |= s.hull > 0; });
    // One ship with hull left is enough for a report. With none, the convoy is still handed back,
    // but no letter is written.
    if (!anyAfloat) {
        ReturnFromExpedition(state, convoy, departure);
        return;
    }

    const CShip* lead = sm.GetShip(c.lead);
    const CCaptain* captain = lead && lead->HasCaptain(sm) ? sm.GetPerson(lead->captain) : nullptr;
    const uint32_t towns = world.GetTownCount();
    // Falls back to the town of departure, brought into range by the remainder: town 30 of 24
    // becomes 6. With no towns the index is 0, which also avoids a division by zero.
    const uint32_t home = c.destTown < towns ? c.destTown : (towns > 0 ? c.fromTown % towns : 0);
    std::string text = "\n\\lEl convoy liderado por el " + std::string(ShipNameOf(state, lead)) +
                       std::string(" ha vuelto de una exitosa expedición y se dirige ahora a "_cp) +
                       std::string(state.names.GetTownName(home)) + ".\n";
    const std::string captainName = captain ? std::string(state.names.GetFirstName(captain->firstName)) + " " +
                                                  std::string(state.names.GetFamilyName(captain->familyName))
                                            : std::string();
    const int32_t sent = ev.I32At(expedition::kGoldSent);
    // Read before ReturnFromExpedition, like the names above, so the report shows the end of the
    // voyage whatever that call changes in the convoy.
    const int32_t back = c.purse;

    ReturnFromExpedition(state, convoy, departure);

    // A computer merchant's voyage has had its full effect by now; only the letter is left out.
    if (!owner || !owner->IsHuman()) return;
    text += NewPlacesText(found, unmatched);
    text += trade;
    text += contracts;
    text += hazard;
    if (sent > 0 || back > 0)
        text += std::string("\nDiste a tu capitán "_cp) + captainName + " " + CrownsText(sent) +
                " para que las llevara en su viaje. Vuelve con " + CrownsText(back) + " .";
    // The letter's text block holds at most 4000 bytes.
    if (text.size() > 4000) text.resize(4000);
    CLetter letter;
    letter.type = BRIEFSINN_EXPEDITIONSHANDEL;
    letter.key = static_cast<uint8_t>(owner->homeTown);
    letter.SetTextBlock(text);
    state.letters.PostLetter(ownerIndex, letter);
}

} // namespace

int64_t TotalTownPopulation(const CWorld& world) {
    int64_t sum = 0;
    // A negative population counts as 0 and does not lower the sum.
    for (uint32_t t = 0; t < world.GetTownCount(); ++t) sum += std::max(world.GetTown(t)->population, 0);
    return sum;
}

void EnsureExpeditionMap(CGameState& state) {
    if (!state.expeditions.IsLoaded()) state.expeditions.Load();
}

bool DiscoverForeignPlace(CGameState& state, int entry, uint16_t convoy) {
    CWorld& world = state.world;
    if (entry < 0 || entry >= kForeignPlacesInPlay) return false;
    CForeignPlace& place = world.foreignPlaces[static_cast<size_t>(entry)];
    const CConvoy* c = state.ships.GetConvoy(convoy);
    // A negative discoveredTick means the place is still unknown. All checks come before the first
    // write, so a refusal leaves the world unchanged.
    if (!place.InUse() || place.discoveredTick >= 0 || !c) return false;
    const CShip* lead = state.ships.GetShip(c->lead);
    const CCaptain* captain = lead && lead->HasCaptain(state.ships) ? state.ships.GetPerson(lead->captain) : nullptr;
    // The letter names the captain, so a convoy whose lead ship has none discovers nothing.
    if (!lead || !captain) return false;
    CMerchant* owner = world.GetMerchant(c->owner);
    place.discoverer = c->owner;
    // From here on the place counts as known, and later calls for it return false.
    place.discoveredTick = static_cast<int32_t>(world.tick);
    if (owner) owner->CreditLeagueServiceAll();
    CLetter letter;
    letter.type = kLetterPlaceDiscovered;
    letter.key = lead->homeTown;
    letter.SetU8At(8, c->owner);
    letter.SetU8At(9, place.place);
    letter.SetU8At(10, captain->firstName);
    letter.SetU8At(11, captain->familyName);
    letter.SetU8At(12, place.sells[0]);
    letter.SetU8At(13, place.sells[1]);
    letter.SetU8At(14, place.buys[0]);
    letter.SetU8At(15, place.buys[1]);
    state.letters.PostLetter(kToEveryMerchant, letter);
    state.letters.PostLetter(kToGlobalList, letter);
    if (owner && owner->IsHuman()) {
        GameView().InterruptForEvent(c->owner);
        // The picture is shown only at the seat of the player who owns the convoy.
        if (c->owner == state.seat.localMerchant)
            GameView().ShowEventPicture(place.size == CForeignPlace::kVillage ? kPictureVillageFound : kPicturePortFound,
                                 c->owner, place.place);
    }
    return true;
}

void HonourFirstExpedition(CGameState& state, uint16_t merchant) {
    CWorld& world = state.world;
    CMerchant* m = world.GetMerchant(merchant);
    if (world.expeditionHonourGiven != 0 || !m) return;
    GameView().InterruptForEvent(static_cast<uint16_t>(state.seat.localMerchant));
    GameView().ShowEventPicture(kEventFirstExpedition, merchant, 0);
    // Comes before the letter is filled, so the rank in it is the one held after the honour.
    m->CreditLeagueHonour();
    // The flag lies in the world, so it shuts out every merchant, not just this one.
    world.expeditionHonourGiven = 1;
    CLetter letter;
    letter.type = kLetterFirstGreatExpedition;
    letter.key = static_cast<uint8_t>(m->homeTown);
    letter.SetU16At(8, merchant);
    letter.SetU8At(10, m->GetRankValue());
    letter.SetU8At(11, m->GetHomeTownLevel());
    state.letters.PostLetter(kToGlobalList, letter);
}

bool OnExpedition(CGameState& state, uint16_t, CEvent& ev) {
    const uint16_t convoy = ev.U16At(expedition::kConvoy);
    CConvoy* c = state.ships.GetConvoy(convoy);
    // The convoy may have gone while the event waited. Returning false then ends the expedition
    // without a report.
    if (convoy >= state.ships.ConvoyCount() || !c || !c->IsUsed()) return false;
    // Only this path can return true, which keeps the event for its second run; after ComeBack it
    // is finished.
    if (ev.U16At(expedition::kPhase) == expedition::kPhaseLeaving) return LeaveForVoyage(ev, *c);
    ComeBack(state, ev, convoy);
    return false;
}

void ScheduleExpedition(CGameState& state, uint16_t convoy) {
    const uint32_t now = state.world.tick;
    // Due at once: the first run works out the real day of return. That run also fills in the
    // purse sent, which is not set here.
    CEvent* ev = state.events.Schedule(now);
    if (!ev) return;
    ev->type = EREIGNIS_EXPEDITION;
    ev->SetU16At(expedition::kConvoy, convoy);
    ev->SetU16At(expedition::kPhase, expedition::kPhaseLeaving);
    ev->SetU32At(expedition::kDeparture, now);
}

void RegisterExpeditionEvents(CEventHandlerTable& table) { table.SetHandler(EREIGNIS_EXPEDITION, OnExpedition); }

} // namespace velmora
