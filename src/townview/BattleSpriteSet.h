#pragma once
// What the town view shows of the battle it shows: the ships with their
// sails and course arrows, the balls in the air with their shadows, the
// short-lived spray, splashes, smoke and sinking hulls, and the waves that
// drift with the wind. The battle places and moves them through the game
// view; here they only live out their animation and are drawn. Nothing
// here is read back by a battle.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

class CBattleSpriteSet {
public:
    enum class Kind : uint8_t { Free, Ship, Effect, Ball, Wave };
    // A phase of an effect's animation lasts this long.
    static constexpr uint32_t kPhaseMs = 80;
    // A fixed course arrow stays this long after its order went out.
    static constexpr uint32_t kArrowMs = 1500;
    // The phase an id that no longer names a sprite answers: every
    // animation is over.
    static constexpr int kOverPhase = 255;

    struct Sprite {
        Kind kind = Kind::Free;
        // Where it is in view pixels (the battle's y already flattened).
        int32_t x = 0, y = 0;
        uint8_t shipClass = 0, sails = 0, direction = 0, display = 0;
        uint16_t ship = 0;
        // An effect's frame value (the battle's sprite frames), its birth.
        uint32_t frame = 0;
        uint32_t born = 0;
        int phase = 0;
        // A ball's height over the water in view pixels.
        int32_t height = 0;
        // A wave's drift per frame in 1/256 pixels, its place in 1/256
        // pixels, and the size it wraps around in.
        int32_t vx = 0, vy = 0;
        int64_t fx = 0, fy = 0;
        uint32_t wrapWidth = 0, wrapHeight = 0;
        // A ship's course arrow: shown, fixed (sent) since `arrowTime`.
        int32_t arrowToX = 0, arrowToY = 0;
        uint8_t arrow = 0, arrowFixed = 0;
        uint32_t arrowTime = 0;
        uint16_t generation = 0;
        // A gun's flash or a hit's flare rather than an effect of a frame.
        uint8_t flash = 0;
        // A ship or ball drawn by its own figure in the view, hull, flag and
        // arrow: the plain hull or ball here stays undrawn.
        uint8_t byFigure = 0;
        // The table slot of a ball's figure.
        uint16_t figure = 0;
    };

    // A ship made (id 0) or moved; its figure turns only once the heading
    // is 3 steps or more from the one shown. Returns the id.
    uint32_t ShowShip(uint32_t id, int32_t x, int32_t y, uint8_t shipClass, uint8_t sails, uint16_t ship,
                      uint8_t direction);
    uint32_t AddEffect(int32_t x, int32_t y, uint32_t frame, uint8_t display);
    // A gun's flash or a hit's flare (`frame`: the height above the water
    // times 65536 plus the kind of flash).
    uint32_t AddFlash(int32_t x, int32_t y, uint32_t frame);
    uint32_t ShowBall(uint32_t id, int32_t x, int32_t y, int32_t height, uint8_t direction);
    uint32_t AddWave(int32_t x, int32_t y, int32_t vx, int32_t vy, uint32_t wrapWidth, uint32_t wrapHeight);
    void SetWaveDrift(uint32_t id, int32_t vx, int32_t vy);
    void Move(uint32_t id, int32_t x, int32_t y);
    void ShowArrow(uint32_t id, int32_t toX, int32_t toY, bool fixed);
    // A ship's or ball's figure (a ball's in table slot `figure`) took
    // over its drawing (or gave it back).
    void SetDrawnByFigure(uint32_t id, bool byFigure, uint16_t figure = 0);
    // The animation phase of an effect; kOverPhase for an id gone.
    int Phase(uint32_t id) const;
    void Release(uint32_t id);
    void Clear();
    // Once a frame: the effects take their phases and end, the waves drift,
    // old fixed arrows go.
    void Step(uint32_t now);
    const Sprite* Get(uint32_t id) const;
    size_t LiveCount() const;
    // The ship whose hull lies under a view point.
    bool ShipAt(int32_t x, int32_t y, uint16_t* ship) const;
    // The ships whose hulls meet a view rectangle.
    std::vector<uint16_t> ShipsIn(int32_t left, int32_t top, int32_t right, int32_t bottom) const;
    // Drawing, with the view's point (scrollX, scrollY) at the screen point
    // (left, top): one wave in a pass, then the rest.
    void DrawWave(uint32_t id, int pass, int32_t scrollX, int32_t scrollY, int32_t left, int32_t top) const;
    void Draw(int32_t scrollX, int32_t scrollY, int32_t left, int32_t top, uint32_t now) const;
    // How long an effect of a frame value lives, in phases.
    static int EffectPhases(uint32_t frame);
    static int Lifetime(const Sprite& s) { return s.flash ? kFlashLife : EffectPhases(s.frame); }
    static constexpr int kFlashLife = 3;
    // Half a ship's hull length in view pixels by class.
    static int32_t HullHalfLength(uint8_t shipClass);

private:
    Sprite* Find(uint32_t id);
    const Sprite* Find(uint32_t id) const;
    uint32_t Take(Kind kind);
    std::vector<Sprite> m_sprites;
    std::vector<uint32_t> m_free;
    uint32_t m_now = 0;
};

} // namespace velmora
