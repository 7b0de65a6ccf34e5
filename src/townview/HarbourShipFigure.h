#pragma once
// What the town view asks of a harbour ship's figure. The figure class
// lives above the view (src/creatures); the view reaches every live harbour
// ship through the chain this class keeps, draws them in its passes, picks
// them by their frames and steps their shared marker animation and
// selection through the steps the class enters here.

#include "2DLib/Geometry.h"

#include <cstdint>

namespace velmora {

class CCreature;
class CSpritePartTable;

class CHarbourShipFigure {
public:
    virtual ~CHarbourShipFigure();

    // The view's passes, in the order it calls them.
    virtual void DrawHull() = 0;
    virtual void DrawTargetArrow() = 0;
    virtual void DrawStateOverlay() = 0;
    virtual void DrawNameLabel() = 0;
    // The world rectangle of the current frame, without sway.
    virtual Rect GetFrameRect() const = 0;
    // The short flash of the marker a click on the ship shows.
    virtual void FlashMarker() = 0;
    // The ship's flag figure, or none, and the colour it flies in.
    virtual CCreature* GetFlag() const = 0;
    virtual uint32_t GetOwnerColour() const = 0;
    // Whether the player has the ship selected (its dot on the town map pulses).
    virtual bool IsSelected() const { return false; }

    // The chain of all live harbour ships, the newest first.
    static CHarbourShipFigure* ChainHead();
    CHarbourShipFigure* NextShip() const { return m_nextShip; }
    void LinkShip();
    void UnlinkShip();
    // Forgets the whole chain (the figures themselves are the table's).
    static void ClearChain();
    // The chain's figure of a ship record, or none.
    static CHarbourShipFigure* FindShip(uint16_t ship);
    // The ship record the figure shows (its creature's id).
    uint16_t GetShipIndex() const;
    // Where the wake heads: where the figure stands now (its creature's world
    // pixel), if it is one.
    bool GetWakeTarget(int32_t& x, int32_t& y) const;

    // The point where the ship's wake last stirred the water, in world
    // pixels; the view's water step draws it after the ship. A figure new to
    // the chain has none yet and takes its own position without a stir.
    struct Wake {
        int32_t x = 0, y = 0;
        bool placed = false;
    };
    Wake& GetWake() { return m_wake; }

    // The steps the ship class runs once a frame and when the detail level
    // changes; none until the class enters them.
    struct ClassSteps {
        void (*animateMarkers)() = nullptr;
        void (*syncSelection)() = nullptr;
        void (*setDamageSprites)(bool on) = nullptr;
        // The selection marker's picture, which the defence towers' target
        // markers share.
        const CSpritePartTable* (*markerPicture)() = nullptr;
    };
    static void SetClassSteps(const ClassSteps& steps);
    static const ClassSteps& Steps();

private:
    CHarbourShipFigure* m_nextShip = nullptr;
    Wake m_wake;
};

} // namespace velmora
