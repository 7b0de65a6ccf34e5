#pragma once
// What the town view tells the screens above it and asks of them: the game
// screen whose frame follows the place shown, the ship menu every ship
// click selects through, and the sea chart whose sail order a click on the
// water gives. The view sits below them all and includes none of their
// headers; the game screen installs its listener where it makes the view.
// A view without a listener (a test's own) leaves all this undone.

#include "2DLib/Geometry.h"
#include "townview/ShipSelection.h"

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace velmora {

class ITownViewListener {
public:
    virtual ~ITownViewListener() = default;

    // --- The game screen ------------------------------------------------------
    // The view shows a town, or another place (the harbour of a town under
    // attack by the town's number, a pirate nest, the open sea); the
    // screen's frame and top bar follow.
    virtual void TownShown(uint16_t town) = 0;
    virtual void PlaceShown(uint16_t place) = 0;
    // A town is made ready behind the sea chart, which stays in front.
    virtual void ChartStaysInFront() = 0;
    // Whether the game screen is the top screen: some of the view's noises
    // are heard only then.
    virtual bool IsGameScreenOnTop() const = 0;
    // The rectangles (screen pixels) the top bar writes its texts into over
    // the view: a scroll that moves the picture draws them again.
    virtual std::vector<Rect> TextsOverView() const = 0;
    // The game screen's music follows the place: kind 0 the towns' music
    // group, 2 the music of a place that is not a town; and a town's own
    // track.
    virtual void StartMusic(uint8_t kind, bool stopEffects, bool force) = 0;
    virtual void PlayTownMusic(uint8_t town) = 0;

    // --- The ship menu ----------------------------------------------------------
    // Whether the ship menu is made; without it the view's ship clicks and
    // the harbour's trade do nothing.
    virtual bool HasShipMenu() const = 0;
    virtual std::span<const uint16_t> GetSelectedShips() const = 0;
    virtual void ShowSelection(ShipSelection selection) = 0;
    // How the ship menu shows one ship picked alone.
    virtual uint8_t CanSelectShip(uint16_t ship) const = 0;
    // The one selected ship trades with the town's market.
    virtual void OpenShipTrade() = 0;

    // --- The office menu ----------------------------------------------------------
    // The view moves to another of the player's office towns while the
    // office menu shows: the side menu open closes, the view moves, and the
    // office menu opens again on the page that was active.
    virtual void KeepOfficeMenuOpenAround(const std::function<void()>& move) = 0;

    // --- The sea chart ------------------------------------------------------------
    // The chart's sail order for the selected ships, as if the chart were
    // clicked at a point of its world (a town's approach point).
    virtual void SailSelectedShipsTo(int32_t x, int32_t y) = 0;
};

} // namespace velmora
