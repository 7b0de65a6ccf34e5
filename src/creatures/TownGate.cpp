// The town gate's leaf in a gateway of the wall.
#include "creatures/TownGate.h"

#include "2DLib/FrameClock.h"
#include "battles/Fuerst.h"
#include "battles/TownGuard.h"
#include "platform/base/System.h"
#include "sim/GameState.h"
#include "townview/CreatureArray.h"
#include "townview/LightningView.h"
#include "townview/SiegeView.h"

#include <algorithm>

namespace velmora {

namespace {

// The engine roads' first edges tell which gateway a leaf closes.
constexpr int kFirstEdgeKind = 1;
constexpr size_t kGateways = 3;
constexpr uint32_t kQuickFactor = 4;

int g_live = 0;
// The class's own frame duration while the gates play quickly.
uint32_t g_savedDuration = 0;
bool g_quick = false;

// A leaf facing up (32, 224) sorts lower than it stands, one facing down
// higher: while anchoring its point moves and its frame's offset the other
// way, so the picture stays where it is.
int32_t DepthShift(uint8_t direction) {
    return direction == 32 || direction == 224 ? CStadttorCr::kDepthShift : -CStadttorCr::kDepthShift;
}

// Moves the figure on construction and undoes it on destruction: with y 100, dy -40 and a shift of
// 11 it holds y 111 and dy -51, a sum of 60 either way. The sprite records belong to class data
// shared by all gates, so an instance must live no longer than one anchoring call.
class ShiftedForDepth {
public:
    ShiftedForDepth(CStadttorCr& c, const CCreatureVars* vars) : m_c(c), m_shift(DepthShift(c.direction)) {
        if (vars) {
            m_frame = const_cast<CreatureSpriteRecord*>(vars->Frame(c.direction, c.frame));
            m_shadow = const_cast<CreatureSpriteRecord*>(vars->ShadowFrame(c.direction, c.frame));
        }
        if (m_frame) m_frame->dy = int16_t(m_frame->dy - m_shift);
        if (m_shadow) m_shadow->dy = int16_t(m_shadow->dy - m_shift);
        c.y += m_shift * 65536;
    }
    ~ShiftedForDepth() {
        if (m_frame) m_frame->dy = int16_t(m_frame->dy + m_shift);
        if (m_shadow) m_shadow->dy = int16_t(m_shadow->dy + m_shift);
        m_c.y -= m_shift * 65536;
    }
    ShiftedForDepth(const ShiftedForDepth&) = delete;
    ShiftedForDepth& operator=(const ShiftedForDepth&) = delete;

private:
    CStadttorCr& m_c;
    int32_t m_shift;
    CreatureSpriteRecord* m_frame = nullptr;
    CreatureSpriteRecord* m_shadow = nullptr;
};

} // namespace

CCreatureVarsList& CStadttorCr::Variants() {
    static CCreatureVarsList list;
    return list;
}

int CStadttorCr::LiveCount() { return g_live; }
bool CStadttorCr::IsQuick() { return g_quick; }

CStadttorCr::CStadttorCr() { ++g_live; }

CStadttorCr::~CStadttorCr() {
    // The last gate gone, the class plays at its own pace again.
    if (--g_live == 0 && g_quick) {
        // Spawn gives every gate variant 0, so this is the entry whose duration Update divided;
        // left quick, it would pass its pace on to the next siege.
        if (CCreatureVars* vars = Variants().At(0)) vars->frameDuration = g_savedDuration;
        g_quick = false;
    }
}

const CCreatureVars* CStadttorCr::GetClassData() const { return Variants().At(m_variant); }

bool CStadttorCr::Load(const std::string& path) {
    // The count before loading shows whether a variant was added and at which index, so just the
    // new one is checked and dropped.
    const size_t before = Variants().Count();
    const bool ok = CCreature::Load(path);
    if (Variants().Count() <= before) return ok;
    const CCreatureVars& vars = *Variants().At(before);
    for (const uint8_t id : {kSwingId, kBreakId})
        if (CCreatureAnim::FindSequence(vars, id) == CCreatureAnim::kNoSequence) {
            ShowMessageBox("Velmora", "Creature file " + path + " refused: it has no sequence " + std::to_string(id) + ".",
                           MessageBoxKind::Warning);
            Variants().DropLast();
            return false;
        }
    return ok;
}

// Null when any link from view to guard is absent. The pointer reaches into the guard's own data,
// so look it up afresh instead of keeping it.
const CFuerst* CStadttorCr::Army() const {
    const CLightningView* view = GetView();
    const CGameState* state = view ? view->GetGameState() : nullptr;
    const CTownGuard* guard = state ? state->world.GetTownGuard(m_town) : nullptr;
    return guard && guard->army ? &*guard->army : nullptr;
}

bool CStadttorCr::UnderSiege() const {
    const CFuerst* a = Army();
    return a && a->IsActive();
}

bool CStadttorCr::CitizenPassing() const {
    const CLightningView* view = GetView();
    return view && view->IsGatewayQueued(m_group);
}

// Changes the frame without repainting, so Update remembers the old one before calling this. A
// sequence the class lacks leaves the frame as it was.
void CStadttorCr::Start(uint8_t sequence) {
    const CCreatureVars* vars = GetClassData();
    if (!vars) return;
    const uint8_t start = m_anim.SetSequence(*vars, sequence);
    if (start != CCreatureAnim::kNoSequence) frame = start;
}

// Position, direction and frame must still be those the figure was entered with, because the shift
// and the picture's area are worked out from them.
void CStadttorCr::Leave(Rect* merged) {
    const CCreatureVars* vars = GetClassData();
    ShiftedForDepth shifted(*this, vars);
    UnanchorAndInvalidate(vars, merged);
}

void CStadttorCr::Enter(const Rect* merged) {
    const CCreatureVars* vars = GetClassData();
    ShiftedForDepth shifted(*this, vars);
    AnchorAndInvalidate(vars, merged);
}

bool CStadttorCr::Spawn(int32_t px, int32_t py, uint32_t dir, uint16_t slot, uint32_t param) {
    index = slot;
    m_variant = 0;
    // A param of 0x010103 means town 3, attacked, starting closed.
    m_town = uint8_t(param & 0xFF);
    m_attacked = (param >> 8) & 0xFF ? 1 : 0;
    direction = uint8_t(dir);
    m_nextStep = 0;
    x = px;
    y = py;
    const CCreatureVars* vars = GetClassData();
    CLightningView* view = GetView();
    if (!vars || !view) return false;
    AllocateLinks(vars->largestPartCount);
    Start((param >> 16) & 0xFF ? kClosed : kClosing);
    // The gateway: the road whose first edge passes nearest.
    IsoTile here{};
    view->PixelToTile(WholeX(), WholeY(), &here);
    m_group = 0;
    // Roads are tried in order and the first point within reach settles the group, which stays 0
    // when none is.
    const auto& roads = view->GetPaths()[kFirstEdgeKind];
    bool found = false;
    for (size_t r = 0; r < roads.size() && r < kGateways && !found; ++r)
        for (const TownPoint& p : roads[r]) {
            IsoTile t{};
            view->PixelToTile(p.col, p.row, &t);
            // Columns count double and the squared distance must stay below 26: 3 rows and 2
            // columns give 9 + 16 = 25 and match, 1 row and 3 columns give 1 + 36 = 37 and do not.
            const int32_t dr = t.row - here.row, dc = 2 * (t.col - here.col);
            if (dr * dr + dc * dc < kGroupReach) {
                m_group = uint8_t(r);
                found = true;
                break;
            }
        }
    // This has to follow the search, because CitizenPassing asks about m_group. With nobody
    // waiting at the gateway the leaf starts shut instead of swinging.
    if (m_anim.GetSequence() == kClosing && !CitizenPassing()) Start(kClosed);
    Enter(nullptr);
    m_anchored = true;
    return true;
}

void CStadttorCr::OnRemove() {
    if (m_anchored && GetView()) Leave(nullptr);
    m_anchored = false;
    if (CLightningView* view = GetView())
        if (CSiegeView* siege = view->GetSiegeView(); siege && siege->GetTown() == m_town) siege->ForgetGateSprite(index);
}

void CStadttorCr::Reposition(int32_t px, int32_t py, uint8_t dir) {
    if (px == WholeX() && py == WholeY() && dir == direction) return;
    Rect merged{};
    if (m_anchored) Leave(&merged);
    x = px << 16;
    y = py << 16;
    direction = dir;
    Enter(&merged);
    m_anchored = true;
}

bool CStadttorCr::Update() {
    CCreatureVars* vars = Variants().At(m_variant);
    if (!vars) return true;
    const CFuerst* a = Army();
    const bool siege = UnderSiege();
    const bool withdrawing = a && a->withdrawalCountdown != 0;
    const uint8_t old = frame;
    uint8_t next = frame;
    const uint8_t breakEntry = CCreatureAnim::FindSequence(*vars, kBreakId);
    const int32_t e = breakEntry != CCreatureAnim::kNoSequence ? int32_t(vars->sequences[breakEntry].first) : 0;
    // A gate that is not the attacked one stays closed for the whole siege. The switch reads the
    // sequence again, so a gate released here is already stepped in this call.
    if (m_anim.GetSequence() == kClosed) {
        if (!siege || withdrawing) {
            Start(kOpening);
            next = frame;
        } else if (m_attacked) {
            m_broken = 0;
            Start(kBreaking);
            next = frame;
        }
    }
    switch (m_anim.GetSequence()) {
    case kOpening: next = m_anim.Update(*vars, *this, nullptr); break;
    case kBreaking:
        if (siege && !withdrawing && a->breachStrength == 0) {
            if (!m_broken) {
                m_broken = 1;
                if (CLightningView* view = GetView()) view->PlaySoundAt(WholeX(), WholeY(), kBreakSounds);
                // Every gate breaks four times as fast from now on, once a siege.
                if (!g_quick) {
                    // Saved once per siege: a second gate breaking later would otherwise store the
                    // divided duration as the class's own. 100 becomes 25, and the floor of 1
                    // keeps durations below 4 from becoming 0.
                    g_savedDuration = vars->frameDuration;
                    vars->frameDuration = std::max<uint32_t>(vars->frameDuration / kQuickFactor, 1);
                    g_quick = true;
                }
            }
            next = m_anim.Update(*vars, *this, nullptr);
        } else if (siege && !withdrawing && !a->breachOpen) {
            // The damage the army has done shows.
            const int32_t f = e + 1 - int32_t((uint64_t(a->breachStrength) + 0x7FFF) >> 16);
            // The strength is rounded to units of 65536, and each unit left takes one frame off e
            // + 1: with e = 10, 0x30000 shows frame 8 and 0x8000 shows frame 11. The floor of 0
            // keeps a strong gate from wrapping to a high frame number.
            next = uint8_t(std::max(f, 0));
        } else if (GetGameClock() >= m_nextStep) {
            // Without a siege to show, or with the breach open, the damage runs back one frame per
            // duration and then the leaf swings open: with e = 10, frame 12 goes to 11, then 10,
            // then kOpening. Frames at or below e open at once.
            m_nextStep = GetGameClock() + vars->frameDuration;
            if (int32_t(frame) - 1 <= e - 1) {
                Start(kOpening);
                next = frame;
            } else {
                next = uint8_t(frame - 1);
            }
        }
        break;
    case kOpen:
    case kBroken: return true;
    case kClosing: {
        // Waiting citizens hold the leaf only while an active army is more than 511 from its
        // march's end; from 511 down it closes whether or not anyone waits.
        const bool hold = a && a->IsActive() && a->approachCountdown > kLateMarch && CitizenPassing();
        if (!hold) next = m_anim.Update(*vars, *this, nullptr);
        break;
    }
    default: break;
    }
    // 255 is taken as the end of the figure and not as a picture, so it is caught before it could
    // be stored as a frame.
    if (next == 255) return true;
    if (next != old) {
        // Start may already have set the new frame, but Leave must take off the picture that is on
        // the tiles.
        frame = old;
        Rect merged{};
        if (m_anchored) Leave(&merged);
        frame = next;
        Enter(&merged);
        m_anchored = true;
    }
    return false;
}

} // namespace velmora
