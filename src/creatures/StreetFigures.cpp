/*
 * Runs the street's figures: two kinds that perform on the spot, and an official who walks the
 * view's route to its end, makes his announcement there and walks back. An update advances the
 * animation, works out place, frame and direction, and hands them to Redraw. ChooseNext picks the
 * sequence that follows; for the official it also starts the way back, so his animation and his
 * walk share the route index, the returning flag and the leg. The variants lie in one static list
 * per class, and Spawn fails while that list is empty.
 */
#include "creatures/StreetFigures.h"

#include "2DLib/FrameClock.h"
#include "creatures/CreatureClasses.h"
#include "townview/CreatureArray.h"
#include "townview/LightningView.h"
#include "world/TownMapFile.h"

#include <algorithm>

namespace velmora {

namespace {

// The official's route is the view's first path of this kind.
constexpr int kOfficialRoutes = 3;
// The class chunk's words of the standing figures: the turning period's base and spread.
constexpr size_t kChunkWords = 2;
// Caps the elapsed time the official's walk uses, so a long stall between frames moves him by 1000
// units of time at most.
constexpr uint32_t kLongestStep = 1000;

// Null means no view or no path of that kind; a path that exists may still hold no points, so
// callers check for that as well.
const std::vector<TownPoint>* RouteOf(const CLightningView* view) {
    if (!view || view->GetPaths()[kOfficialRoutes].empty()) return nullptr;
    return &view->GetPaths()[kOfficialRoutes][0];
}

// Unchanged figures cost no repaint. The unanchoring works from the creature's own fields, so it
// has to come before the new values are written; the rectangle is handed from the first call to
// the second.
void Redraw(CCreature& c, const CCreatureVars& vars, int32_t nx, int32_t ny, uint8_t nframe, uint8_t ndir) {
    if (nx == c.x && ny == c.y && nframe == c.frame && ndir == c.direction) return;
    Rect merged;
    c.UnanchorAndInvalidate(&vars, &merged);
    c.x = nx;
    c.y = ny;
    c.frame = nframe;
    c.direction = ndir;
    c.AnchorAndInvalidate(&vars, &merged);
}

} // namespace

// --- The standing figures ------------------------------------------------------------

const CCreatureVars* CStandingFigure::GetClassData() const {
    CCreatureVarsList* list = const_cast<CStandingFigure*>(this)->GetVariantList();
    return list ? list->At(m_variant) : nullptr;
}

// The count taken before loading tells KeepVariantWithFrames what the list held beforehand. It
// stands ahead of `ok` in the condition so that it also runs when the load itself failed.
bool CStandingFigure::Load(const std::string& path) {
    CCreatureVarsList* list = GetVariantList();
    const size_t before = list ? list->Count() : 0;
    const bool ok = CCreature::Load(path);
    return list && KeepVariantWithFrames(*list, before, path) && ok;
}

// JUpdate of the turning figure reads two class words, so a shorter chunk is refused here.
bool CStandingFigure::ReadClassChunk(ByteReader& cursor, CCreatureVars& vars) {
    return ICreatureFileReader::ReadClassChunk(cursor, vars) && vars.classWords.size() >= kChunkWords;
}

bool CStandingFigure::Spawn(int32_t px, int32_t py, uint32_t first, uint16_t slot, uint32_t second) {
    CCreatureVarsList* list = GetVariantList();
    const size_t count = list ? std::min<size_t>(list->Count(), 255) : 0;
    if (!count) return false;
    // A nonzero `second` below the count names the variant; 0 or too large a value draws one. With
    // 4 variants, 2 gives variant 2, while 0 and 4 both draw, so variant 0 cannot be asked for.
    // The cap of 255 keeps the index within a byte.
    m_variant = second != 0 && second < count ? uint8_t(second) : uint8_t(CreatureRandBelow(uint32_t(count)));
    const CCreatureVars& vars = *GetClassData();
    x = px;
    y = py;
    index = slot;
    direction = uint8_t(first);
    const uint8_t start = m_anim.SetSequence(vars, kPlay);
    frame = start == CCreatureAnim::kNoSequence ? 0 : start;
    AllocateLinks(vars.largestPartCount);
    AnchorAndInvalidate(&vars, nullptr);
    return true;
}

// Takes whole pixels and shifts them into the 16-bit fraction format, whereas Spawn stores its
// coordinates as given. Both the old and the new area are invalidated, each while the fields
// describe it.
void CStandingFigure::Reposition(int32_t px, int32_t py, uint8_t dir) {
    const CCreatureVars* vars = GetClassData();
    if (!vars || (px == WholeX() && py == WholeY() && dir == direction)) return;
    Invalidate();
    UnanchorFromTiles(vars);
    x = px << 16;
    y = py << 16;
    direction = dir;
    AnchorToTiles(vars);
    Invalidate();
}

CCreatureVarsList& CMarktschreier::Variants() {
    static CCreatureVarsList list;
    return list;
}

// From 5 or 131 the next is 5, 131 or 142. 142 leads to 132, which repeats on one draw in three
// and otherwise passes to 238, and that returns to 5 or 131.
void CMarktschreier::ChooseNext(const CCreatureVars&) {
    switch (m_anim.GetSequence()) {
    case 5:
    case 131: {
        static constexpr uint8_t kNext[3] = {5, 131, 142};
        m_anim.SetNext(kNext[CreatureRandBelow(3)]);
        break;
    }
    case 132: m_anim.SetNext(CreatureRandBelow(3) == 0 ? 132 : 238); break;
    case 142: m_anim.SetNext(132); break;
    case 238: m_anim.SetNext(CreatureRandBelow(2) ? 5 : 131); break;
    default: break;
    }
}

bool CMarktschreier::Update() {
    const CCreatureVars* vars = GetClassData();
    if (!vars) return true;
    const uint8_t next = m_anim.Update(*vars, *this, nullptr);
    Redraw(*this, *vars, x, y, next, direction);
    return false;
}

CCreatureVarsList& CJongleur::Variants() {
    static CCreatureVarsList list;
    return list;
}

bool CJongleur::Update() {
    const CCreatureVars* vars = GetClassData();
    if (!vars) return true;
    int32_t ticks = m_ticks;
    const uint8_t next = m_anim.Update(*vars, *this, &ticks);
    uint8_t ndir = direction;
    const uint32_t base = vars->classWords.size() >= kChunkWords ? vars->classWords[0] : 0;
    const uint32_t spread = vars->classWords.size() >= kChunkWords ? vars->classWords[1] : 0;
    if (ticks != m_ticks) {
        // The counter is a byte, so a count of -1 is stored as 255 and exceeds a base of, say, 40;
        // that is how the end of a period shows.
        m_ticks = uint8_t(ticks);
        // Run out and wrapped round: a new period, and a turn while juggling.
        if (m_ticks > base) {
            m_ticks = uint8_t(base - CreatureRandBelow(spread));
            // The new period's parity decides the side: from 128, odd gives 96 and even gives 160.
            // At 64 both lead to 96; at 192 odd gives 160 and even leaves him as he is. Directions
            // outside 64 to 192 stay unchanged.
            if (m_anim.GetSequence() == kPlay) {
                // He sways between facing right and facing left through the front.
                if ((m_ticks & 1) && direction > 64 && direction <= 192)
                    ndir = uint8_t(direction - 32);
                else if (direction >= 64 && direction < 192)
                    ndir = uint8_t(direction + 32);
            }
        }
    }
    Redraw(*this, *vars, x, y, next, ndir);
    return false;
}

// --- The town official -----------------------------------------------------------------

CCreatureVarsList& CBeamter::Variants() {
    static CCreatureVarsList list;
    return list;
}

bool CBeamter::Load(const std::string& path) {
    const size_t before = Variants().Count();
    const bool ok = CCreature::Load(path);
    return KeepVariantWithFrames(Variants(), before, path) && ok;
}

size_t CBeamter::RoutePoints() const {
    const std::vector<TownPoint>* route = RouteOf(GetView());
    return route ? route->size() : 0;
}

// Aims at point m_next and sets the heading and velocity toward it; an index past the route leaves
// the old leg standing. Equal coordinates count as right and down.
void CBeamter::SetLeg(const CCreatureVars& vars) {
    const std::vector<TownPoint>* route = RouteOf(GetView());
    if (!route || m_next >= route->size()) return;
    m_targetX = uint16_t((*route)[m_next].col);
    m_targetY = uint16_t((*route)[m_next].row);
    // He walks the diagonals only.
    const bool left = int32_t(m_targetX) < WholeX(), up = int32_t(m_targetY) < WholeY();
    m_legDir = left ? (up ? 224 : 160) : (up ? 32 : 96);
    // Velocities are in 1/65536 pixel per unit of elapsed time, multiplied before dividing to keep
    // precision: speed 100 gives 463 across and 299 down.
    const auto sx = int32_t(vars.speed * 2896u / 625u), sy = int32_t(vars.speed * 31856u / 10625u);
    m_vx = left ? -sx : sx;
    m_vy = up ? -sy : sy;
}

// The position passed in is ignored, as he starts on the route's first point. `first` is his
// starting direction, `second` the one he announces in.
bool CBeamter::Spawn(int32_t, int32_t, uint32_t first, uint16_t slot, uint32_t second) {
    const std::vector<TownPoint>* route = RouteOf(GetView());
    const size_t count = std::min<size_t>(Variants().Count(), 255);
    // Without a route there is no walk to make.
    if (!route || route->empty() || !count) return false;
    m_variant = uint8_t(CreatureRandBelow(uint32_t(count)));
    const CCreatureVars& vars = *GetClassData();
    index = slot;
    direction = uint8_t(first);
    x = (*route)[0].col << 16;
    y = (*route)[0].row << 16;
    m_announce = uint8_t(second);
    m_returning = 0;
    // On a route of one point he is already at its end, and the first walking update counts as his
    // arrival.
    m_next = route->size() > 1 ? 1 : 0;
    const uint8_t start = m_anim.SetSequence(vars, kWalk);
    frame = start == CCreatureAnim::kNoSequence ? 0 : start;
    SetLeg(vars);
    AllocateLinks(vars.largestPartCount);
    AnchorAndInvalidate(&vars, nullptr);
    return true;
}

// The gesture's end draws the number of announcements, each announcement's end takes one off, and
// the last leads to the closing gesture. With 4 drawn, the count runs 3, 2, 1, 0. After that he
// walks again, toward the point before the last.
void CBeamter::Player::ChooseNext(const CCreatureVars& vars) {
    CBeamter& b = m_owner;
    switch (GetSequence()) {
    case kGesture:
        b.m_cycles = uint8_t(4 + CreatureRandBelow(8));
        SetNext(kAnnounce);
        break;
    case kAnnounce:
        if (b.m_cycles > 0) --b.m_cycles;
        if (b.m_cycles == 0) SetNext(kGestureBack);
        break;
    case kGestureBack:
        SetNext(kWalk);
        b.m_returning = 1;
        if (b.m_next > 0) --b.m_next;
        b.SetLeg(vars);
        break;
    default: break;
    }
}

bool CBeamter::Update() {
    const CCreatureVars* vars = GetClassData();
    CCreatureArray* table = GetTable();
    CLightningView* view = GetView();
    const size_t points = RoutePoints();
    if (!table || !view) return false;
    // Without his file or his route there is no walk.
    if (!vars || points == 0) return true;
    const int32_t t = int32_t(std::min(table->GetElapsed(), kLongestStep));
    int32_t ticks = m_ticks;
    uint8_t nframe = m_anim.Update(*vars, *this, &ticks);
    const bool ticked = ticks != m_ticks;
    m_ticks = uint8_t(ticks);
    int32_t nx = x, ny = y;
    if (m_anim.GetSequence() == kWalk) {
        const int32_t tx = int32_t(m_targetX) << 16, ty = int32_t(m_targetY) << 16;
        const bool still = m_vx == 0 && m_vy == 0;
        // Reaching the target on either axis ends the leg, and he is then set exactly on the
        // point. With no velocity, only standing exactly there counts.
        const bool passed = (m_vx > 0 && x >= tx) || (m_vx < 0 && x <= tx) || (m_vy > 0 && y >= ty) ||
                            (m_vy < 0 && y <= ty) || (still && x == tx && y == ty);
        if (passed) {
            nx = x = tx;
            ny = y = ty;
            if (m_returning) {
                // Back at the start: the next official's time is set and true ends this one. On
                // three points m_next runs 1, 2, then 1, 0.
                if (m_next == 0) {
                    view->SetNextOfficialTime(GetGameClock() + kNextOfficialMs);
                    return true;
                }
                --m_next;
                SetLeg(*vars);
            } else if (size_t(m_next) + 1 >= points) {
                // An announcing direction of 0 takes the one he arrives in. Otherwise this branch
                // is entered again on each update until the turn below has brought him round. The
                // turn goes in steps of 32, so the two directions must differ by a multiple of 32
                // to ever match.
                if (m_announce == 0) m_announce = direction;
                m_legDir = m_announce;
                if (direction == m_announce) {
                    const uint8_t start = m_anim.SetSequence(*vars, kGesture);
                    if (start != CCreatureAnim::kNoSequence) nframe = start;
                }
            } else {
                ++m_next;
                SetLeg(*vars);
            }
        } else {
            nx = x + t * m_vx;
            ny = y + t * m_vy;
        }
    }
    // While walking he turns 32 per tick the shorter way round, already moving along the new leg:
    // from 32 to 224 he passes through 0. In the other sequences he takes the leg's direction at
    // once.
    uint8_t ndir = direction;
    if (m_anim.GetSequence() != kWalk)
        ndir = m_legDir;
    else if (ticked && direction != m_legDir)
        ndir = uint8_t(direction + (uint8_t(m_legDir - direction) >= 128 ? -32 : 32));
    Redraw(*this, *vars, nx, ny, nframe, ndir);
    return false;
}

} // namespace velmora
