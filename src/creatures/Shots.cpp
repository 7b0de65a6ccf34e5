/*
 * Flies things over the town view: shots on an arc to a target tile, debris thrown a set length in
 * one direction, and cannon balls that move when MoveTo is called. In all three, x and y are the
 * point on the ground and the height is kept apart. To move, a figure is taken out with its old
 * point and height, changed, and entered again with the new ones. Shots and debris call Land at
 * the end of their flight and return true from Update.
 */
#include "creatures/Shots.h"

#include "2DLib/rdx2d/Rdx2d.h"
#include "battles/Direction.h"
#include "platform/base/System.h"
#include "townview/CreatureArray.h"
#include "townview/LightningView.h"
#include "townview/StdObj.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velmora {

namespace {

constexpr int kOneShotFigure = 18;

// The integer part of a square root.
uint32_t WholeRoot(uint64_t v) {
    auto r = uint64_t(std::sqrt(double(v)));
    while (r * r > v) --r;
    while ((r + 1) * (r + 1) <= v) ++r;
    return uint32_t(r);
}

// Pixels flown in `ms` at a class speed of pixels per 10 seconds, 16.16.
uint64_t Flown(uint32_t ms, uint32_t speed) { return uint64_t(ms) * speed * 4096 / 625; }

// The arc over a flight: 0 at both ends, `peak` half way.
int32_t ArcAt(uint32_t travelled, uint32_t length, uint8_t peak) {
    // u runs from -128 at the start to 128 at the end, which makes the curve a parabola. With a
    // peak of 40, a quarter of the way gives u = -64 and 40 - 64 * 40 * 64 / 16384 = 30. The
    // length must not be 0.
    const int32_t u = int32_t(travelled / (length * 256)) - 128;
    return int32_t(peak) - u * int32_t(peak) * u / 16384;
}

// Whether the ground under a tile takes a falling thing with a splash.
bool IsWaterTile(CLightningView& view, const IsoTile& tile) {
    const uint32_t* cell = view.CellAt(kLayerGround, tile.col, tile.row);
    CStdObj* ground = cell && CellIndex(*cell) ? view.GetObjects().Get(CellIndex(*cell)) : nullptr;
    const int32_t type = ground ? int32_t(ground->GetType()) : -1;
    return type == CSchuss::kWaterGround || type == CSchuss::kShallowGround;
}

// While a flying figure's rectangles are taken or it enters its tiles, the
// records of its current frame cover the picture where it is drawn: raised
// by its height, the shadow pushed right, and (for the tiles) the foot part
// reaching down to the ground point so that the figure stays in the chains
// of the tiles under it. The records are the class's, so they are put back
// at once.
class RaisedPicture {
public:
    // Changes the class's records in place and keeps copies for the destructor. Other figures of
    // the class read the same records, so an object of this type should live just as long as the
    // tile or redraw calls that need it.
    RaisedPicture(const CCreatureVars* vars, const CreatureSpriteState& s, int32_t raise, int32_t shadowShift,
                  bool stretchFoot) {
        if (!vars || (raise == 0 && shadowShift == 0)) return;
        if (const CreatureSpriteRecord* r = vars->Frame(s.direction, s.frame)) {
            m_frame = const_cast<CreatureSpriteRecord*>(r);
            m_savedFrame = *r;
            m_frame->dy = int16_t(m_frame->dy - raise);
        }
        if (const CreatureSpriteRecord* r = vars->ShadowFrame(s.direction, s.frame)) {
            m_shadow = const_cast<CreatureSpriteRecord*>(r);
            m_savedShadow = *r;
            m_shadow->dx = int16_t(m_shadow->dx + shadowShift);
        }
        // The parts move up by the raise, and the foot also grows by it, so its lower edge stays
        // on the ground. A raise of 30 makes the foot 30 taller and 6 wider.
        if (const CreaturePartList* p = stretchFoot ? vars->Parts(s.direction, s.frame) : nullptr) {
            m_parts = const_cast<CreaturePartList*>(p);
            m_savedParts = p->parts;
            for (CreatureSpriteRecord& part : m_parts->parts) part.dy = int16_t(part.dy - raise);
            if (m_parts->foot < m_parts->parts.size()) {
                CreatureSpriteRecord& foot = m_parts->parts[m_parts->foot];
                foot.height = uint16_t(foot.height + raise);
                foot.width = uint16_t(foot.width + raise / 5);
            }
        }
    }
    ~RaisedPicture() {
        if (m_frame) *m_frame = m_savedFrame;
        if (m_shadow) *m_shadow = m_savedShadow;
        if (m_parts) m_parts->parts = std::move(m_savedParts);
    }
    RaisedPicture(const RaisedPicture&) = delete;
    RaisedPicture& operator=(const RaisedPicture&) = delete;

private:
    CreatureSpriteRecord* m_frame = nullptr;
    CreatureSpriteRecord* m_shadow = nullptr;
    CreaturePartList* m_parts = nullptr;
    CreatureSpriteRecord m_savedFrame{}, m_savedShadow{};
    std::vector<CreatureSpriteRecord> m_savedParts;
};

// Draws one record of a texture at a figure's point moved by (dx, dy).
void DrawRaised(const CCreature& c, int texture, const CreatureSpriteRecord* r, int32_t dx, int32_t dy) {
    const CLightningView* view = c.GetView();
    if (!view || !r || !texture) return;
    const int32_t sx = view->GetX() + c.WholeX() - view->GetScrollX() + r->dx + dx;
    const int32_t sy = view->GetY() + c.WholeY() - view->GetScrollY() + r->dy + dy;
    const int previous = rdx_SetRenderSource(texture);
    rdx_DrawBitmapRect(r->left, r->top, sx, sy, r->width, r->height);
    rdx_SetRenderSource(previous);
}

// A flying figure `lift` pixels above its point, then the rest of its
// tile's chain.
void DrawFlying(CCreature& c, int32_t lift, int slot) {
    const CCreatureVars* vars = c.GetClassData();
    if (vars) DrawRaised(c, vars->texture, vars->Frame(c.direction, c.frame), 0, -lift);
    c.DrawNextInChain(slot);
}

// Its shadow on the ground, moved `dx` aside, once a frame; then the chain's.
void DrawFlyingShadow(CCreature& c, int32_t dx, int slot) {
    const CCreatureVars* vars = c.GetClassData();
    if (vars && c.shadowDue) {
        DrawRaised(c, vars->shadowTexture, vars->ShadowFrame(c.direction, c.frame), dx, 0);
        c.shadowDue = 0;
    }
    c.DrawShadowNextInChain(slot);
}

} // namespace

// ---- Shots ------------------------------------------------------------------------------

const CCreatureVars* CSchuss::GetClassData() const { return Variants().At(m_variant); }

// Lays the arc over a straight line from start height to end height. With heights 20 and 60, a
// peak of 30 and a length of 100, pixel 50 gives 30 + 20 + 40 * 50 / 100 = 70. The result is a
// byte, so the sum has to stay below 256.
uint8_t CSchuss::HeightAt(uint32_t travelled) const {
    const uint32_t f = travelled >> 16;
    const int32_t arc = ArcAt(travelled, m_length, m_peak);
    return uint8_t(arc + m_startHeight + (int32_t(m_endHeight) - int32_t(m_startHeight)) * int32_t(f) / m_length);
}

bool CSchuss::Spawn(int32_t px, int32_t py, uint32_t key, uint16_t slot, uint32_t target) {
    index = slot;
    x = px;
    y = py;
    // Every variant of the key is equally likely: the n-th match replaces
    // the choice with probability 1 / n.
    uint32_t matches = 0;
    for (size_t i = 0; i < Variants().Count() && i < Records().size() && i < 255; ++i) {
        if (Records()[i].key != (key & 0xFF)) continue;
        ++matches;
        if (CreatureRandBelow(matches) == 0) m_variant = uint8_t(i);
    }
    const CCreatureVars* vars = GetClassData();
    CLightningView* view = GetView();
    if (!vars || !view) return false;
    const Record& rec = Records()[m_variant];

    m_startX = uint16_t(WholeX());
    m_startY = uint16_t(WholeY());
    // The target packs four bytes from the top: column, row, start height, end height. 0x0A141E05
    // is tile (10, 20), fired from height 30 and landing at 5.
    const IsoTile tile{int32_t(target >> 24), int32_t((target >> 16) & 0xFF)};
    int32_t tx = 0, ty = 0;
    view->TileToPixel(&tile, &tx, &ty);
    m_targetX = uint16_t(tx);
    m_targetY = uint16_t(ty);
    // The view shows the ground flattened, so the vertical offset is stretched before length and
    // direction are taken: 44 pixels down the screen count as 68. Equal distances on the ground
    // then take equal time in every direction.
    const int32_t dx = int32_t(m_targetX) - m_startX, dy = (int32_t(m_targetY) - m_startY) * 34 / 22;
    // At least 1, because arc, height and position are divided by the length; a target on the
    // shot's own point would give 0.
    m_length = uint16_t(std::clamp<uint32_t>(WholeRoot(uint64_t(int64_t(dx) * dx + int64_t(dy) * dy)), 1, 0xFFFF));
    m_travelled = 0;
    m_startHeight = uint8_t(target >> 8);
    m_endHeight = uint8_t(target);
    // The rise grows with the square root of the distance: an arc value of 64 gives 64 * 16 / 32 =
    // 32 over 256 pixels and 64 over 1024.
    m_peak = uint8_t((uint32_t(uint8_t(rec.arcBase + CreatureRandBelow(rec.arcRange))) * WholeRoot(m_length)) >> 5);
    m_arcHeight = m_startHeight;

    const int32_t ax = std::abs(dx), ay = std::abs(dy);
    // 0 is up the screen, 64 right, 128 down, 192 left. An offset counts as straight when its
    // smaller side is under 5/12 of the larger: (10, -30) gives 120 < 150 and so 0, while (20,
    // -30) fails both tests and becomes 32. No offset at all ends at 224.
    if (ax * 12 < ay * 5)
        direction = dy > 0 ? 128 : 0;
    else if (ay * 12 < ax * 5)
        direction = dx > 0 ? 64 : 192;
    else if (dy <= 0)
        direction = dx > 0 ? 32 : 224;
    else
        direction = dx > 0 ? 96 : 160;

    const uint8_t start = m_anim.SetSequence(*vars, 0);
    frame = start == CCreatureAnim::kNoSequence ? 0 : start;
    AllocateLinks(vars->largestPartCount);
    RaisedPicture raised(vars, *this, m_arcHeight, m_arcHeight / 5, true);
    AnchorAndInvalidate(vars, nullptr);
    return true;
}

bool CSchuss::Update() {
    const CCreatureVars* vars = GetClassData();
    CCreatureArray* table = GetTable();
    CLightningView* view = GetView();
    if (!vars || !table || !view) return true;
    // A class speed of 2000 over 100 ms adds 20 pixels, as 20 * 65536. The cap at the full length
    // keeps a long frame from carrying the shot past its target.
    m_travelled = uint32_t(std::min<uint64_t>(m_travelled + Flown(table->GetElapsed(), vars->speed),
                                              uint64_t(m_length) << 16));
    const uint32_t f = m_travelled >> 16;
    // Worked out from the start point each time and not added up frame by frame, so rounding
    // errors do not build up. The products need 64 bits.
    const int32_t nx = int32_t((int64_t(m_startX) << 16) + (int64_t(int32_t(m_targetX) - m_startX) << 16) * f / m_length);
    const int32_t ny = int32_t((int64_t(m_startY) << 16) + (int64_t(int32_t(m_targetY) - m_startY) << 16) * f / m_length);
    const uint8_t height = HeightAt(m_travelled);
    uint8_t next = 0;
    if (vars->FrameCount(0) >= 2) {
        next = m_arcHeight < height ? 0 : m_arcHeight == height ? 1 : 2;
        // Once falling, a shot never looks as if it rose again.
        next = std::max(next, frame);
    }
    // A shot that has come to its end lands even when nothing else changed
    // (a target on its own tile flies no distance at all).
    if (f >= m_length) {
        // Land works from the target point, so x, y and m_arcHeight keep the values of the last
        // anchoring for OnRemove.
        Land(*view);
        return true;
    }
    if ((nx >> 16) == WholeX() && (ny >> 16) == WholeY() && next == frame && height == m_arcHeight) {
        x = nx;
        y = ny;
        return false;
    }
    Rect old;
    {
        // Uses the height the figure was anchored with. The inner block puts the records back
        // before the second RaisedPicture is made; otherwise the new raise would come on top of
        // the old one.
        RaisedPicture raised(vars, *this, m_arcHeight, m_arcHeight / 5, true);
        UnanchorAndInvalidate(vars, &old);
    }
    x = nx;
    y = ny;
    frame = next;
    m_arcHeight = height;
    RaisedPicture raised(vars, *this, m_arcHeight, m_arcHeight / 5, true);
    AnchorAndInvalidate(vars, &old);
    return false;
}

void CSchuss::Land(CLightningView& view) {
    const int32_t ix = m_targetX, iy = m_targetY;
    IsoTile tile{};
    // Off the map the shot simply ends: nobody stands there.
    if (!view.PixelToTile(ix, iy, &tile)) return;
    const Record* rec = m_variant < Records().size() ? &Records()[m_variant] : nullptr;
    if (rec && rec->key == kStone) {
        const bool water = IsWaterTile(view, tile);
        view.PlaySoundAt(ix, iy, water ? kSplashSounds : kStrikeSounds);
        // The strike effect carries the landing height in its upper 16 bits: height 20 gives 20 *
        // 65536 + kStrikeAnim. The splash carries none.
        const uint32_t anim = water ? kSplashAnim : uint32_t(m_endHeight) * 65536 + kStrikeAnim;
        view.AddCreature(ix << 16, iy << 16, kOneShotFigure, anim, kImpactFacing, 0, nullptr);
    }
    CSiegeView* siege = view.GetSiegeView();
    // A shot bound to a town must not hit men in another town's siege picture; with kNoTown it
    // hits in whichever siege the view shows.
    if (siege && (m_town == kNoTown || m_town == siege->GetTown())) siege->MarkCasualtyNear(ix, iy);
}

void CSchuss::Draw(int slot) { DrawFlying(*this, int32_t(m_arcHeight), slot); }

void CSchuss::DrawShadow(int slot) { DrawFlyingShadow(*this, m_arcHeight / 5, slot); }

void CSchuss::OnRemove() {
    const CCreatureVars* vars = GetClassData();
    // A shot whose Spawn gave up has no links and never entered a tile, so there is nothing to
    // take out.
    if (!vars || !GetView() || !GetLinkCount()) return;
    RaisedPicture raised(vars, *this, m_arcHeight, m_arcHeight / 5, true);
    UnanchorAndInvalidate(vars, nullptr);
}

// ---- Splinters --------------------------------------------------------------------------

const CCreatureVars* CSplinter::GetClassData() const { return Variants().At(m_variant); }

bool CSplinter::Spawn(int32_t px, int32_t py, uint32_t dir, uint16_t slot, uint32_t chosen) {
    index = slot;
    x = px;
    y = py;
    direction = uint8_t(dir);
    const CLightningView* view = GetView();
    const size_t count = std::min(Variants().Count(), Records().size());
    // A non-zero value fixes the debris: bits 16 to 23 are the variant and the low byte the peak,
    // so 0x20030 is variant 2 with a peak of 48. With 0 the peak is random, and so is the variant
    // if the view allows variety.
    if (chosen != 0) {
        m_variant = uint8_t(chosen >> 16);
    } else {
        m_variant = view && view->GetSplinterVariety() ? uint8_t(CreatureRandBelow(uint32_t(count))) : 0;
    }
    const CCreatureVars* vars = GetClassData();
    // The variant may come from the caller, so it is checked before Records is indexed with it.
    if (!vars || m_variant >= count) {
        m_variant = 255;
        return false;
    }
    const Record& rec = Records()[m_variant];
    m_peak = chosen != 0 ? uint8_t(chosen) : uint8_t(rec.peakBase + CreatureRandBelow(rec.peakRange));
    // A length of 0 would divide the arc by nothing: such debris lands at
    // its first step instead.
    m_length = std::max<uint8_t>(uint8_t((rec.lengthBase & 0xFF) + CreatureRandBelow(rec.lengthRange)), 1);
    m_travelled = 0;
    m_arcHeight = 0;
    const uint8_t start = m_anim.SetSequence(*vars, 0);
    frame = start == CCreatureAnim::kNoSequence ? 0 : start;
    AllocateLinks(vars->largestPartCount);
    AnchorAndInvalidate(vars, nullptr);
    return true;
}

bool CSplinter::Update() {
    const CCreatureVars* vars = GetClassData();
    CCreatureArray* table = GetTable();
    CLightningView* view = GetView();
    if (!vars || !table || !view) return true;
    const uint64_t d = Flown(table->GetElapsed(), vars->speed);
    // Debris never flies past its length, however long the frame took.
    const int64_t along = int64_t(std::min<uint64_t>(d, (uint64_t(m_length) << 16) - m_travelled));
    // The vertical part is scaled by 11 / 17, the flattening that shots undo with 34 / 22: 17
    // pixels straight up the ground move the figure 11 on the screen.
    const int32_t nx = int32_t(x + SineOf(direction) * along / 65536);
    const int32_t ny = int32_t(y - CosineOf(direction) * along * 11 / 17 / 65536);
    m_travelled = uint32_t(std::min<uint64_t>(m_travelled + d, uint64_t(m_length) << 16));
    const auto height = uint8_t(std::max(ArcAt(m_travelled, m_length, m_peak), 0));
    const uint8_t next = m_anim.Update(*vars, *this, nullptr);
    if ((m_travelled >> 16) >= m_length) {
        x = nx;
        y = ny;
        Land(*view);
        return true;
    }
    if ((nx >> 16) == WholeX() && (ny >> 16) == WholeY() && next == frame && height == m_arcHeight) {
        // The fraction of a pixel is kept though nothing is redrawn: the next step adds to it, and
        // slow debris would otherwise never leave its pixel.
        x = nx;
        y = ny;
        return false;
    }
    Rect old;
    {
        // The shadow shift is 0 to match DrawShadow: debris keeps its shadow at its ground point,
        // while a shot's moves aside by a fifth of its height.
        RaisedPicture raised(vars, *this, m_arcHeight, 0, true);
        UnanchorAndInvalidate(vars, &old);
    }
    x = nx;
    y = ny;
    frame = next;
    m_arcHeight = height;
    RaisedPicture raised(vars, *this, m_arcHeight, 0, true);
    AnchorAndInvalidate(vars, &old);
    return false;
}

void CSplinter::Land(CLightningView& view) {
    const int32_t ix = WholeX(), iy = WholeY();
    IsoTile tile{};
    if (!view.PixelToTile(ix, iy, &tile)) return;
    const bool water = IsWaterTile(view, tile);
    view.PlaySoundAt(ix, iy, water ? CSchuss::kSplashSounds : CSchuss::kStrikeSounds);
    view.AddCreature(ix << 16, iy << 16, kOneShotFigure, water ? kSplashAnim : kStrikeAnim, CSchuss::kImpactFacing, 0,
                     nullptr);
}

void CSplinter::Draw(int slot) { DrawFlying(*this, int32_t(m_arcHeight), slot); }

void CSplinter::DrawShadow(int slot) { DrawFlyingShadow(*this, 0, slot); }

void CSplinter::OnRemove() {
    const CCreatureVars* vars = GetClassData();
    if (!vars || !GetView() || !GetLinkCount()) return;
    RaisedPicture raised(vars, *this, m_arcHeight, 0, true);
    UnanchorAndInvalidate(vars, nullptr);
}

// ---- Cannon balls -----------------------------------------------------------------------

CCreatureVars& CCannonBall::ClassData() {
    static CCreatureVars vars;
    return vars;
}

// Must run before point, direction or height changes, so that the ball leaves the tiles it entered
// and its old picture is redrawn.
void CCannonBall::Leave() {
    const CCreatureVars* vars = GetClassData();
    // Anchored at its point, drawn (and so redrawn) above it.
    UnanchorFromTiles(vars);
    RaisedPicture raised(vars, *this, m_height, 0, false);
    Invalidate();
}

void CCannonBall::Enter() {
    const CCreatureVars* vars = GetClassData();
    // The ball hangs in the tiles of its ground point whatever its height; the raise that follows
    // serves the redraw area alone.
    AnchorToTiles(vars);
    RaisedPicture raised(vars, *this, m_height, 0, false);
    Invalidate();
}

bool CCannonBall::Spawn(int32_t px, int32_t py, uint32_t dir, uint16_t slot, uint32_t height) {
    index = slot;
    x = px;
    y = py;
    direction = uint8_t(dir);
    m_height = uint16_t(height);
    AllocateLinks(ClassData().largestPartCount);
    Enter();
    return true;
}

void CCannonBall::MoveTo(int32_t px, int32_t py, uint8_t dir, uint16_t height) {
    // px and py are whole pixels here, while Spawn takes 16.16. A call that changes nothing
    // returns early and causes no redraw.
    if (px == WholeX() && py == WholeY() && dir == direction && height == m_height) return;
    Leave();
    x = px << 16;
    y = py << 16;
    direction = dir;
    m_height = height;
    Enter();
}

void CCannonBall::Draw(int slot) {
    const CCreatureVars& vars = ClassData();
    DrawRaised(*this, vars.texture, vars.Frame(direction, frame), 0, -int32_t(m_height));
    DrawNextInChain(slot);
}

void CCannonBall::OnRemove() {
    if (GetView()) Leave();
}

} // namespace velmora
