/*
 * Prepares the public convoys for display: it puts their indices in order, adds up the figures of
 * a convoy's ships and words its name, route and departure. Nothing is stored here, as each
 * function reads the records passed to it. A convoy's state decides both its place in the list and
 * whether a date is shown, while its town bytes tell a route from an expedition.
 */
#include "buildings/GuildConvoys.h"

#include "buildings/BuildingTexts.h"
#include "buildings/GuildAuctionTexts.h"
#include "common/Cp1252.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/World.h"

#include <cstdio>

namespace velmora {

namespace {

// A town byte from here on stands for the far coasts of an expedition.
constexpr uint8_t kConvoyExpeditionTown = 127;

bool ConvoyInPort(const CConvoy& c) { return c.state < 2; }

// Multiplies in 64 bits to avoid overflow and rounds down; a ship with no maximum hull counts as 0
// percent.
int ConvoyHullPercent(const CShip& s) {
    return s.maxHull > 0 ? static_cast<int>(static_cast<int64_t>(s.hull) * 100 / s.maxHull) : 0;
}

} // namespace

std::vector<uint16_t> SortConvoys(const CShipManager& ships, std::span<const uint16_t> fetched) {
    std::vector<uint16_t> shown;
    shown.reserve(fetched.size());
    for (uint16_t index : fetched) {
        const CConvoy* c = ships.GetConvoy(index);
        if (!c) continue;
        // A convoy at sea keeps this position and is appended; the search below runs just for one
        // in port.
        auto at = shown.end();
        if (ConvoyInPort(*c)) {
            for (auto it = shown.begin(); it != shown.end(); ++it) {
                // Dereferenced without a test because the indices placed in the list have already
                // passed the null check above.
                const CConvoy& placed = *ships.GetConvoy(*it);
                if (ConvoyInPort(placed) || placed.timer > c->timer) {
                    at = it;
                    break;
                }
            }
        }
        shown.insert(at, index);
    }
    return shown;
}

PublicConvoyFigures CountConvoyFigures(const CShipManager& ships, const CConvoy& convoy) {
    PublicConvoyFigures f;
    const CShip* lead = ships.GetShip(convoy.lead);
    int own = 0, conditionSum = 0;
    ships.Ships().ForEachInChain(convoy.firstShip, &CShip::next, [&](uint16_t, const CShip& s) {
        ++f.ships;
        // Ships of other owners add to the ship count alone; this return merely goes on to the
        // next ship. Without a lead ship no owner is known, so the remaining figures keep their
        // defaults.
        if (!lead || s.owner != lead->owner) return;
        ++own;
        conditionSum += ConvoyHullPercent(s);
        f.crew += s.crew;
        f.strength += s.strength;
    });
    // The mean is rounded down: hulls of 80 and 55 percent give 135 / 2 = 67. With no ship counted
    // the condition stays -1, which also avoids a division by zero.
    if (own > 0) f.condition = conditionSum / own;
    return f;
}

std::string ConvoyNameLine(const CShipManager& ships, const CConvoy& convoy) {
    const CShip* lead = ships.GetShip(convoy.lead);
    return "\\f1_Convoy " + (lead ? GuildShipName(*lead) : std::string());
}

std::string ConvoyRouteLine(const CGameState& state, const CConvoy& convoy) {
    // Tested before the names are looked up, as values from 127 on aren't town numbers. One such
    // end is enough to make the whole route an expedition.
    if (convoy.fromTown >= kConvoyExpeditionTown || convoy.destTown >= kConvoyExpeditionTown)
        return std::string("\\f1_De expedición"_cp);
    return "\\f1_" + std::string(state.names.GetTownName(convoy.fromTown)) + " -> " +
           std::string(state.names.GetTownName(convoy.destTown));
}

std::string ConvoyDepartureLine(const CConvoy& convoy, uint32_t now) {
    if (ConvoyInPort(convoy)) {
        uint8_t day = 0, month = 0;
        uint16_t year = 0;
        // In port the timer is the delay still to run, so adding it to the present tick gives the
        // departure.
        TicksToDate(now + convoy.timer, &day, &month, &year);
        char text[64];
        std::snprintf(text, sizeof text, "\\f1_Partida: %i de %s de %i", int(day),
                      std::string(ShortMonthName(month)).c_str(), int(year));
        return text;
    }
    // Looks at the destination alone, so a convoy returning from an expedition to a town is shown
    // as at sea, while one bound for an expedition gets no line.
    if (convoy.destTown < kConvoyExpeditionTown) return "\\f1_En el mar";
    return {};
}

std::string ConvoyConditionText(int condition) { return condition < 0 ? "-/-" : std::to_string(condition); }

} // namespace velmora
