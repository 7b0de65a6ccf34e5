/*
 * Keeps the town view's battle sprites in one slot table and draws them as plain lines and
 * rectangles. The creating calls take a slot through Take and hand back an id; later calls turn
 * that id into a sprite again through Find, which refuses ids whose sprite has ended. Step sets
 * the clock that new sprites are born at, ages effects, drifts waves and drops old arrows, so it
 * has to run before effects are added and then once a frame. Draw paints ships, balls and effects
 * without changing them, while waves are painted one by one through DrawWave.
 */
#include "townview/BattleSpriteSet.h"

#include "battles/Direction.h"
#include "2DLib/rdx2d/Rdx2d.h"

#include <algorithm>
#include <cstdlib>

namespace velmora {

namespace {

// An id is the slot + 1 in its low 16 bits and the slot's generation above
// them, so that an id kept after its sprite ended names nothing.
constexpr uint32_t kSpriteSlotBits = 16;
constexpr uint32_t kSpriteSlotMask = (1u << kSpriteSlotBits) - 1;
constexpr size_t kMostBattleSprites = kSpriteSlotMask;
// A ship's figure turns only when its heading moved this far.
constexpr int kSpriteTurnSteps = 3;
// The effects' frame values: spray, the smoke, the sinking hull and its
// wake (a view of eight above the low byte, the class in the low bits), a
// splash.
constexpr uint32_t kSpriteSprayFrame = 0, kSpriteSmokeFrame = 36, kSpriteSinkingHull = 4, kSpriteSinkingWake = 64,
                   kSpriteSplashFrame = 192;
// Lifetimes in phases of kPhaseMs: spray lasts 8 * 80 = 640 ms, a sinking hull 48 * 80 = 3840 ms.
// Step and Draw also recognise a sinking hull or wake by its 48 phases, so no other effect may be
// given that number.
constexpr int kSpritesSprayPhases = 8, kSpritesSmokePhases = 14, kSpritesSinkingPhases = 48, kSpritesSplashPhases = 10, kSpritesOtherPhases = 6;
// The hull's half length by class in view pixels, and its half width.
constexpr int32_t kSpriteHullHalf[4] = {55, 66, 70, 84};
constexpr int32_t kSpriteHullHalfWidth = 12;
// Colours: the hull, its deck, the sails, a ball and its shadow, the
// waves' crests, spray and splashes, smoke, the course arrows.
constexpr uint32_t kSpriteHullColour = 0xFF4A2E18, kSpriteDeckColour = 0xFF8A6238, kSpriteSailColour = 0xFFF2EAD2;
constexpr uint32_t kSpriteBallColour = 0xFF202020, kSpriteBallShadowColour = 0x60000000;
constexpr uint32_t kSpriteCrestColour = 0x70FFFFFF, kSpriteCrestFoamColour = 0x40E8F4FF;
constexpr uint32_t kSpriteSprayColour = 0xC0FFFFFF, kSpriteSmokeColour = 0x90585858, kSpriteFlashColour = 0xE0FFD040;
constexpr uint32_t kSpriteArrowColour = 0xC0F0E060, kSpriteFixedArrowColour = 0x90F0E060;

// The difference is taken modulo 256 and read as signed, so the shorter way round counts: from 254
// to 1 is 3 steps, not 253.
int SpriteTurnSteps(uint8_t shown, uint8_t wanted) {
    const int d = std::abs(static_cast<int8_t>(static_cast<uint8_t>(wanted - shown)));
    return d;
}

// The unit vector of a direction byte in 1/65536.
void SpriteHeading(uint8_t direction, int32_t* dx, int32_t* dy) {
    *dx = SineOf(direction);
    *dy = -CosineOf(direction);
}

void DrawSpriteSegment(float x1, float y1, float x2, float y2, uint32_t colour) {
    rdx_SetConstantColor(colour);
    rdx_DrawLine(x1, y1, x2, y2);
}

} // namespace

// Only the low byte decides, so an effect keeps its length whatever view sits above it. 4 to 7 and
// 64 to 67 count as sinking, one value per class.
int CBattleSpriteSet::EffectPhases(uint32_t frame) {
    const uint32_t low = frame & 0xFF;
    if (low == kSpriteSprayFrame) return kSpritesSprayPhases;
    if (low == kSpriteSmokeFrame) return kSpritesSmokePhases;
    if (low == kSpriteSplashFrame) return kSpritesSplashPhases;
    if ((low >= kSpriteSinkingHull && low < kSpriteSinkingHull + 4) ||
        (low >= kSpriteSinkingWake && low < kSpriteSinkingWake + 4))
        return kSpritesSinkingPhases;
    return kSpritesOtherPhases;
}

int32_t CBattleSpriteSet::HullHalfLength(uint8_t shipClass) { return kSpriteHullHalf[shipClass & 3]; }

// Slot 0, a slot past the table, a freed sprite and a slot taken again since all give null. The
// pointer lasts only until the next Take, which may grow the vector and move its sprites.
CBattleSpriteSet::Sprite* CBattleSpriteSet::Find(uint32_t id) {
    const uint32_t slot = (id & kSpriteSlotMask);
    if (slot == 0 || slot > m_sprites.size()) return nullptr;
    Sprite& s = m_sprites[slot - 1];
    if (s.kind == Kind::Free || s.generation != (id >> kSpriteSlotBits)) return nullptr;
    return &s;
}

const CBattleSpriteSet::Sprite* CBattleSpriteSet::Find(uint32_t id) const {
    return const_cast<CBattleSpriteSet*>(this)->Find(id);
}

const CBattleSpriteSet::Sprite* CBattleSpriteSet::Get(uint32_t id) const { return Find(id); }

// Reuses the slot freed last before growing the table, and answers 0 once all 65535 slots are in
// use. The first sprite gets id 0x00010001; released and taken again, the same slot gives
// 0x00020001, so the older id no longer matches.
uint32_t CBattleSpriteSet::Take(Kind kind) {
    uint32_t slot = 0;
    if (!m_free.empty()) {
        slot = m_free.back();
        m_free.pop_back();
    } else if (m_sprites.size() < kMostBattleSprites) {
        m_sprites.emplace_back();
        slot = static_cast<uint32_t>(m_sprites.size());
    } else {
        return 0;
    }
    Sprite& s = m_sprites[slot - 1];
    // Read before the reset below, which would put the generation back to 0 and let old ids match
    // again.
    const uint16_t generation = static_cast<uint16_t>(s.generation + 1);
    s = Sprite{};
    s.kind = kind;
    s.generation = generation;
    // The time of the last Step, as no clock is passed in; an effect's age counts from there.
    s.born = m_now;
    return slot | uint32_t{generation} << kSpriteSlotBits;
}

// An id that is 0, ended or of another kind gets a new ship, so the caller must keep the id that
// comes back; 0 means the table is full.
uint32_t CBattleSpriteSet::ShowShip(uint32_t id, int32_t x, int32_t y, uint8_t shipClass, uint8_t sails,
                                    uint16_t ship, uint8_t direction) {
    Sprite* s = Find(id);
    if (!s || s->kind != Kind::Ship) {
        id = Take(Kind::Ship);
        s = Find(id);
        if (!s) return 0;
        s->direction = direction;
    }
    s->x = x;
    s->y = y;
    s->shipClass = shipClass;
    s->sails = sails;
    s->ship = ship;
    // Measured against the heading shown, not the last one asked for, so slow turns add up: a
    // shown 10 stays through 11 and 12 and jumps to 13.
    if (SpriteTurnSteps(s->direction, direction) >= kSpriteTurnSteps) s->direction = direction;
    return id;
}

uint32_t CBattleSpriteSet::AddEffect(int32_t x, int32_t y, uint32_t frame, uint8_t display) {
    const uint32_t id = Take(Kind::Effect);
    if (Sprite* s = Find(id)) {
        s->x = x;
        s->y = y;
        s->frame = frame;
        s->display = display;
    }
    return id;
}

// The flash mark makes Lifetime give kFlashLife, 3 phases or 240 ms, and makes Draw read a height
// from `frame` instead of an effect's kind.
uint32_t CBattleSpriteSet::AddFlash(int32_t x, int32_t y, uint32_t frame) {
    const uint32_t id = AddEffect(x, y, frame, 0);
    if (Sprite* s = Find(id)) s->flash = 1;
    return id;
}

uint32_t CBattleSpriteSet::ShowBall(uint32_t id, int32_t x, int32_t y, int32_t height, uint8_t direction) {
    Sprite* s = Find(id);
    if (!s || s->kind != Kind::Ball) {
        id = Take(Kind::Ball);
        s = Find(id);
        if (!s) return 0;
    }
    s->x = x;
    s->y = y;
    s->height = height;
    s->direction = direction;
    return id;
}

uint32_t CBattleSpriteSet::AddWave(int32_t x, int32_t y, int32_t vx, int32_t vy, uint32_t wrapWidth,
                                   uint32_t wrapHeight) {
    const uint32_t id = Take(Kind::Wave);
    if (Sprite* s = Find(id)) {
        s->x = x;
        s->y = y;
        // Kept in 1/256 pixels so that a drift of less than a pixel a frame still adds up: at vx
        // 64 the wave moves one pixel in four Steps.
        s->fx = int64_t{x} * 256;
        s->fy = int64_t{y} * 256;
        s->vx = vx;
        s->vy = vy;
        // A wrap size of 0 would divide by zero: such a wave stands still.
        s->wrapWidth = wrapWidth;
        s->wrapHeight = wrapHeight;
    }
    return id;
}

void CBattleSpriteSet::SetWaveDrift(uint32_t id, int32_t vx, int32_t vy) {
    if (Sprite* s = Find(id); s && s->kind == Kind::Wave) {
        s->vx = vx;
        s->vy = vy;
    }
}

void CBattleSpriteSet::Move(uint32_t id, int32_t x, int32_t y) {
    if (Sprite* s = Find(id)) {
        s->x = x;
        s->y = y;
    }
}

// Only a fixed arrow runs out, in Step; one that is not fixed stays until another call replaces it
// or the ship goes.
void CBattleSpriteSet::ShowArrow(uint32_t id, int32_t toX, int32_t toY, bool fixed) {
    Sprite* s = Find(id);
    if (!s || s->kind != Kind::Ship) return;
    s->arrow = 1;
    s->arrowToX = toX;
    s->arrowToY = toY;
    s->arrowFixed = fixed ? 1 : 0;
    s->arrowTime = m_now;
}

void CBattleSpriteSet::SetDrawnByFigure(uint32_t id, bool byFigure, uint16_t figure) {
    Sprite* s = Find(id);
    if (!s || (s->kind != Kind::Ship && s->kind != Kind::Ball)) return;
    s->byFigure = byFigure ? 1 : 0;
    s->figure = byFigure ? figure : 0;
}

int CBattleSpriteSet::Phase(uint32_t id) const {
    const Sprite* s = Find(id);
    return s ? s->phase : kOverPhase;
}

// A second call with the same id does nothing, because Find refuses the freed slot; so no slot
// gets into m_free twice and is then handed to two sprites.
void CBattleSpriteSet::Release(uint32_t id) {
    Sprite* s = Find(id);
    if (!s) return;
    s->kind = Kind::Free;
    m_free.push_back(id & kSpriteSlotMask);
}

void CBattleSpriteSet::Clear() {
    // The generations stay, so that ids kept elsewhere still name nothing.
    m_free.clear();
    // Pushed from the last slot down, so Take, which pops from the back, hands out slot 1 first
    // again.
    for (size_t i = m_sprites.size(); i-- > 0;) {
        m_sprites[i].kind = Kind::Free;
        m_free.push_back(static_cast<uint32_t>(i + 1));
    }
}

size_t CBattleSpriteSet::LiveCount() const {
    return static_cast<size_t>(
        std::count_if(m_sprites.begin(), m_sprites.end(), [](const Sprite& s) { return s.kind != Kind::Free; }));
}

// Waves move by a fixed amount per call and not by elapsed time, so a second call in one frame
// would double their speed.
void CBattleSpriteSet::Step(uint32_t now) {
    m_now = now;
    for (size_t i = 0; i < m_sprites.size(); ++i) {
        Sprite& s = m_sprites[i];
        switch (s.kind) {
        case Kind::Effect:
            // Stops at 254 so that no living effect answers kOverPhase. The unsigned difference
            // stays right when the clock wraps past zero.
            s.phase = static_cast<int>(std::min<uint32_t>((now - s.born) / kPhaseMs, kOverPhase - 1));
            // A sinking hull the battle still holds stays at its last phase;
            // the others end.
            if (s.phase >= Lifetime(s)) {
                if (!s.flash && EffectPhases(s.frame) == kSpritesSinkingPhases) {
                    s.phase = kSpritesSinkingPhases;
                } else {
                    s.kind = Kind::Free;
                    m_free.push_back(static_cast<uint32_t>(i + 1));
                }
            }
            break;
        case Kind::Wave:
            s.fx += s.vx;
            s.fy += s.vy;
            // A width of 0 skips the wrap and leaves the drift as added.
            if (s.wrapWidth) {
                const int64_t w = int64_t{s.wrapWidth} * 256;
                // % keeps the sign of its left side, so w is added before the second %: with a
                // width of 100, -256 becomes 25344, which is pixel 99.
                s.fx = ((s.fx % w) + w) % w;
            }
            if (s.wrapHeight) {
                const int64_t h = int64_t{s.wrapHeight} * 256;
                s.fy = ((s.fy % h) + h) % h;
            }
            s.x = static_cast<int32_t>(s.fx / 256);
            s.y = static_cast<int32_t>(s.fy / 256);
            break;
        case Kind::Ship:
            if (s.arrow && s.arrowFixed && now - s.arrowTime > kArrowMs) s.arrow = 0;
            break;
        default: break;
        }
    }
}

// Where boxes overlap, the ship in the lowest slot is answered. `ship` may be null, and is left
// alone when nothing is hit.
bool CBattleSpriteSet::ShipAt(int32_t x, int32_t y, uint16_t* ship) const {
    const std::vector<uint16_t> hit = ShipsIn(x, y, x + 1, y + 1);
    if (hit.empty()) return false;
    if (ship) *ship = hit.front();
    return true;
}

std::vector<uint16_t> CBattleSpriteSet::ShipsIn(int32_t left, int32_t top, int32_t right, int32_t bottom) const {
    std::vector<uint16_t> ships;
    for (const Sprite& s : m_sprites) {
        if (s.kind != Kind::Ship) continue;
        // The box around the hull whatever its heading, and the sails above.
        const int32_t half = HullHalfLength(s.shipClass);
        // 22 / 34 flattens the box as Draw flattens the hull. Class 0 at (100, 100) spans 45 to
        // 155 across and, with 35 for the hull and 27 for the sails, 38 to 135 down.
        const int32_t l = s.x - half, r = s.x + half, t = s.y - half * 22 / 34 - half / 2, b = s.y + half * 22 / 34;
        if (left < r && l < right && top < b && t < bottom) ships.push_back(s.ship);
    }
    return ships;
}

void CBattleSpriteSet::DrawWave(uint32_t id, int pass, int32_t scrollX, int32_t scrollY, int32_t left,
                                int32_t top) const {
    const Sprite* s = Find(id);
    if (!s || s->kind != Kind::Wave) return;
    const float x = float(left + s->x - scrollX), y = float(top + s->y - scrollY);
    // The crest, then its foam a little behind.
    if (pass == 0) {
        DrawSpriteSegment(x - 14, y, x + 14, y, kSpriteCrestColour);
        DrawSpriteSegment(x - 10, y - 1, x + 8, y - 1, kSpriteCrestColour);
    } else {
        DrawSpriteSegment(x - 6, y + 2, x + 10, y + 2, kSpriteCrestFoamColour);
    }
}

void CBattleSpriteSet::Draw(int32_t scrollX, int32_t scrollY, int32_t left, int32_t top, uint32_t now) const {
    const int blend = rdx_SetBlendMode(kRdxBlendNormal);
    auto at = [&](int32_t vx, int32_t vy, float* sx, float* sy) {
        *sx = float(left + vx - scrollX);
        *sy = float(top + vy - scrollY);
    };
    // Ships first, then what flies and splashes over them.
    for (const Sprite& s : m_sprites) {
        if (s.kind != Kind::Ship || s.byFigure) continue;
        float x, y;
        at(s.x, s.y, &x, &y);
        int32_t dx, dy;
        SpriteHeading(s.direction, &dx, &dy);
        const float half = float(HullHalfLength(s.shipClass));
        const float hx = float(dx) / 65536.0f * half, hy = float(dy) / 65536.0f * half * 22.0f / 34.0f;
        // Across the hull.
        const float ax = -float(dy) / 65536.0f, ay = float(dx) / 65536.0f * 22.0f / 34.0f;
        // Fills the hull with 25 lines along its heading, each shorter the further it lies from
        // the middle: full length at k = 0, 1 - 12 / 14 or a seventh at the edge. The outer three
        // on each side take the hull's colour, the rest the deck's.
        for (int k = -kSpriteHullHalfWidth; k <= kSpriteHullHalfWidth; ++k) {
            const float taper = 1.0f - float(std::abs(k)) / float(kSpriteHullHalfWidth + 2);
            DrawSpriteSegment(x - hx * taper + ax * float(k), y - hy * taper + ay * float(k), x + hx * taper + ax * float(k),
                    y + hy * taper + ay * float(k), std::abs(k) < kSpriteHullHalfWidth - 2 ? kSpriteDeckColour : kSpriteHullColour);
        }
        // The sails stand across the hull, as high as they are set.
        const float mast = 8.0f + 7.0f * float(s.sails);
        for (int m = -1; m <= 1; m += 2) {
            const float mx = x + hx * 0.35f * float(m), my = y + hy * 0.35f * float(m);
            DrawSpriteSegment(mx, my, mx, my - mast - 6, kSpriteHullColour);
            rdx_SetConstantColor(kSpriteSailColour);
            rdx_FillSolidRect(int(mx - 10), int(my - mast), 20, int(mast) - 2);
        }
        if (s.arrow) {
            float tx, ty;
            at(s.arrowToX, s.arrowToY, &tx, &ty);
            const uint32_t colour = s.arrowFixed ? kSpriteFixedArrowColour : kSpriteArrowColour;
            DrawSpriteSegment(x, y, tx, ty, colour);
            rdx_FillSolidRect(int(tx) - 3, int(ty) - 3, 7, 7);
        }
    }
    for (const Sprite& s : m_sprites) {
        float x, y;
        at(s.x, s.y, &x, &y);
        if (s.kind == Kind::Ball) {
            if (s.byFigure) continue;
            rdx_SetConstantColor(kSpriteBallShadowColour);
            rdx_FillSolidRect(int(x) - 3, int(y) - 1, 6, 3);
            rdx_SetConstantColor(kSpriteBallColour);
            // Only the ball is lifted, flattened like the hulls; the shadow stays on the water, so
            // the gap between them shows the height: 34 lifts by 22 pixels.
            rdx_FillSolidRect(int(x) - 2, int(y) - 2 - s.height * 22 / 34, 5, 5);
        } else if (s.kind == Kind::Effect) {
            const uint32_t low = s.frame & 0xFF;
            const int p = std::max(0, int((now - s.born) / kPhaseMs));
            // Asked first, because a flash's `frame` holds its height in bits 16 to 23 and its low
            // byte could pass for an effect's kind.
            if (s.flash) {
                rdx_SetConstantColor(kSpriteFlashColour);
                rdx_FillSolidRect(int(x) - 4, int(y) - 4 - int((s.frame >> 16) & 0xFF), 8, 8);
            } else if (EffectPhases(s.frame) == kSpritesSinkingPhases) {
                // The hull goes under: a shrinking, darkening shape.
                const int size = std::max(0, HullHalfLength(static_cast<uint8_t>(low & 3)) - p * 2);
                // The size loses 2 pixels a phase, so a class 0 hull is gone at phase 28, well
                // before its 48 phases are over; one the battle still holds then draws nothing.
                if (low >= kSpriteSinkingWake) {
                    DrawSpriteSegment(x - float(size), y + 3, x + float(size), y + 3, kSpriteCrestColour);
                } else if (size > 0) {
                    rdx_SetConstantColor(kSpriteHullColour);
                    rdx_FillSolidRect(int(x) - size / 2, int(y) - 4, size, 8);
                }
            } else if (low == kSpriteSmokeFrame) {
                const int size = 4 + p;
                rdx_SetConstantColor(kSpriteSmokeColour);
                rdx_FillSolidRect(int(x) - size / 2, int(y) - 12 - p * 3 - size / 2, size, size);
            } else if (low == kSpriteSprayFrame || low == kSpriteSplashFrame) {
                const int size = 2 + p;
                rdx_SetConstantColor(kSpriteSprayColour);
                rdx_FillSolidRect(int(x) - size / 2, int(y) - p * 2, size, size);
            }
        }
    }
    rdx_SetBlendMode(blend);
}

} // namespace velmora
