/*
 * Steps animation tracks from the game clock and marks the affected frames for redrawing. Update
 * drives it all: a playing track advances its frame and calls OnEnd when the sequence finishes,
 * while an idle one calls OnIdle, which may Start another. The subclasses override these two hooks
 * to add chance, pauses, groups and repeats. In the pausing controllers m_NextTime serves both
 * phases, as the next frame step and as the earliest next chance.
 */
#include "townview/AnimControllers.h"

#include "2DLib/FrameClock.h"
#include "world/Random.h"

#include <algorithm>
#include <set>

namespace velmora {

namespace {

constexpr uint8_t kHidden = kTrackIdle | kTrackStopped;

uint32_t Draw() { return uint32_t(InterfaceRand().Next()); }

// A frame time of 0 is refused when the file loads; a table made by hand
// still steps instead of dividing by it.
uint32_t FrameTime(const CSpritePartTable& s) { return std::max<uint32_t>(s.Parameter(kAnimFrameTime), 1); }

// r mod n, with n = 0 (refused at load) taken as "always".
uint32_t Mod(uint32_t r, uint32_t n) { return n ? r % n : 0; }

size_t GroupSize(const PartTableList& sequences, uint32_t group) {
    return size_t(std::count_if(sequences.begin(), sequences.end(),
                                [&](const auto& s) { return s->Parameter(kAnimGroup) == group; }));
}

} // namespace

void CAnimController::Reset() {
    CAnimStep::Reset();
    // Sequence 0, hidden; with m_NextTime at 0 the pausing controllers get their first chance at
    // once.
    m_Track = kHidden;
}

size_t CAnimController::Current(const PartTableList& sequences) const {
    const size_t n = m_Track & kTrackSequenceMask;
    return n < sequences.size() ? n : 0;
}

void CAnimController::Stop(const PartTableList& sequences, int x, int y, const SpriteFrame& strip,
                           const CStdObjData&) {
    if (!sequences.empty()) sequences[Current(sequences)]->InvalidateFrame(x, y, strip, m_Frame);
    // Or-ing keeps the sequence number, so OnIdle still knows where the track stood.
    m_Track |= kHidden;
}

void CAnimController::Update(const PartTableList& sequences, int x, int y, const SpriteFrame& strip,
                             const CStdObjData&, bool run) {
    if (sequences.empty()) return;
    const uint32_t now = GetGameClock();
    if (m_Track & kTrackIdle) {
        if (run) OnIdle(sequences, x, y, strip, now);
        return;
    }
    const CSpritePartTable& s = *sequences[Current(sequences)];
    // Start leaves frame 0 due for display, so the first pass after it takes no step, however late
    // it comes.
    if (m_Mode == kModeStarted) {
        m_Mode = kModeChanged;
    } else if (now < m_NextTime) {
        m_Mode &= kModeBackwards;
    } else {
        const uint32_t ft = FrameTime(s);
        // Counts every step missed since the last pass: with 100 ms frames, m_NextTime 1000 and
        // now 1250, n is 3 and the next step falls due at 1350, counted from now.
        const uint32_t n = (now - m_NextTime) / ft + 1;
        m_NextTime = now + ft;
        if (m_Mode & kModeBackwards) {
            if (n > m_Frame) {
                m_Frame = 0;
                m_Mode = kModeEnded;
            } else {
                m_Frame = uint8_t(m_Frame - n);
                m_Mode = kModeBackwards | kModeChanged;
            }
        } else if (uint64_t(m_Frame) + n < uint64_t(s.FrameCount())) {
            m_Frame = uint8_t(m_Frame + n);
            m_Mode = kModeChanged;
        } else {
            // A step past the end stops on the last frame, however many were missed; a ping-pong
            // of 4 frames then runs 3, 2, 1, 0 before it ends.
            m_Frame = uint8_t(std::max(s.FrameCount() - 1, 0));
            m_Mode = s.Parameter(kAnimPingPong) ? uint8_t(kModeBackwards | kModeChanged) : kModeEnded;
        }
    }
    // A false run is therefore acted on only in a pass that gets beyond this point.
    if (m_Mode == kModeUnchanged) return;
    s.InvalidateFrame(x, y, strip, m_Frame);
    if (!run)
        m_Track |= kHidden;
    else if ((m_Mode & 0x7F) == kModeEnded)
        OnEnd(s, now);
}

void CAnimController::OnEnd(const CSpritePartTable&, uint32_t) { m_Track |= kTrackIdle; }

void CAnimController::OnIdle(const PartTableList& sequences, int x, int y, const SpriteFrame& strip, uint32_t now) {
    const size_t n = Current(sequences);
    Start(sequences, n, *sequences[n], x, y, strip, now);
}

void CAnimController::Start(const PartTableList& sequences, size_t n, const CSpritePartTable& shown, int x, int y,
                            const SpriteFrame& strip, uint32_t now) {
    m_Track = uint8_t(n & kTrackSequenceMask);
    m_Frame = 0;
    m_NextTime = now + FrameTime(*sequences[n]);
    m_Mode = kModeStarted;
    shown.InvalidateFrame(x, y, strip, 0);
}

void CAnimController::Wait(const PartTableList& sequences, int x, int y, const SpriteFrame& strip, uint32_t now) {
    const CSpritePartTable& s = *sequences[Current(sequences)];
    if (m_Track & kTrackStopped) {
        // The idle bit stays set, so the track is shown standing on its frame until a chance
        // succeeds.
        m_Track &= uint8_t(~kTrackStopped);
        s.InvalidateFrame(x, y, strip, m_Frame);
    }
    m_NextTime = now + s.Parameter(kAnimNext);
}

void CAnimRandom::OnIdle(const PartTableList& sequences, int x, int y, const SpriteFrame& strip, uint32_t now) {
    const CSpritePartTable& ended = *sequences[Current(sequences)];
    size_t n = ended.Parameter(kAnimNext);
    // A chance of 4 replaces the named next sequence by a random one about once in four draws; 0
    // never does, since the test stops before drawing.
    if (const uint32_t chance = ended.Parameter(kAnimChance); chance && Draw() % chance == 0)
        n = Draw() % sequences.size();
    if (n >= sequences.size()) return; // refused at load
    // Redraws frame 0 of the ended sequence; the new one's frame 0 is redrawn by the next Update.
    Start(sequences, n, ended, x, y, strip, now);
}

void CAnimPause::OnEnd(const CSpritePartTable& ended, uint32_t now) {
    m_NextTime = now + ended.Parameter(kAnimPause);
    m_Track |= kTrackIdle;
}

void CAnimPause::OnIdle(const PartTableList& sequences, int x, int y, const SpriteFrame& strip, uint32_t now) {
    if (now < m_NextTime) return;
    if (Mod(Draw(), sequences[Current(sequences)]->Parameter(kAnimChance)) != 0) {
        Wait(sequences, x, y, strip, now);
        return;
    }
    const size_t n = Draw() % sequences.size();
    Start(sequences, n, *sequences[n], x, y, strip, now);
}

void CAnimGroup::Reset() {
    CAnimController::Reset();
    m_Group = 0;
}

void CAnimGroup::OnEnd(const CSpritePartTable& ended, uint32_t now) {
    m_Track |= kTrackIdle;
    m_Group = uint8_t(ended.Parameter(kAnimNextGroup));
    m_NextTime = now + ended.Parameter(kAnimPause);
}

void CAnimGroup::OnIdle(const PartTableList& sequences, int x, int y, const SpriteFrame& strip, uint32_t now) {
    if (now < m_NextTime) return;
    const uint32_t r = Draw();
    const size_t members = GroupSize(sequences, m_Group);
    // An empty group only waits, which also keeps r % members below from dividing by zero.
    if (Mod(r, sequences[Current(sequences)]->Parameter(kAnimChance)) != 0 || members == 0) {
        Wait(sequences, x, y, strip, now);
        return;
    }
    // The same draw picks the member: with a chance of 4 and 3 members, r = 8 passes and gives k =
    // 2, the group's third sequence in track order.
    size_t k = r % members;
    for (size_t n = 0; n < sequences.size(); ++n) {
        if (sequences[n]->Parameter(kAnimGroup) != m_Group) continue;
        if (k-- == 0) {
            OnChosen(*sequences[n]);
            Start(sequences, n, *sequences[n], x, y, strip, now);
            return;
        }
    }
}

void CAnimGroupRepeat::Reset() {
    CAnimGroup::Reset();
    m_Repeats = 1;
}

void CAnimGroupRepeat::OnEnd(const CSpritePartTable& ended, uint32_t now) {
    // With 3 repeats the first two ends restart the sequence without going idle, so no pause or
    // chance falls between; the third hands over to CAnimGroup.
    if (m_Repeats-- == 1) {
        CAnimGroup::OnEnd(ended, now);
        return;
    }
    m_Frame = 0;
    m_NextTime = now + FrameTime(ended);
    m_Mode = kModeStarted;
}

void CAnimGroupRepeat::OnChosen(const CSpritePartTable& chosen) {
    uint32_t repeats = chosen.Parameter(kAnimRepeats);
    if (const uint32_t spread = chosen.Parameter(kAnimRepeatSpread)) repeats += Draw() % spread;
    m_Repeats = uint8_t(repeats);
}

std::unique_ptr<IAnimController> MakeAnimController(size_t parameterCount) {
    // Each count reaches the highest parameter its controller reads, such as 7 for kAnimNextGroup
    // at index 6.
    switch (parameterCount) {
    case 2: return std::make_unique<CAnimController>();
    case 4: return std::make_unique<CAnimRandom>();
    case 5: return std::make_unique<CAnimPause>();
    case 7: return std::make_unique<CAnimGroup>();
    case 9: return std::make_unique<CAnimGroupRepeat>();
    default: return nullptr;
    }
}

std::string CheckAnimationTrack(const PartTableList& sequences) {
    if (sequences.empty()) return {};
    const size_t kind = sequences[0]->Parameters().size();
    if (!MakeAnimController(kind)) return {};
    // CAnimRandom, with 4 parameters, takes a chance of 0 as no random picks, so it is exempt.
    const bool chances = kind >= 5;
    // Group 0 is where Reset starts. Each sequence's next group is added, even if its own group is
    // never reached, so the test can be stricter than play needs.
    std::set<uint32_t> reachable{0};
    for (size_t i = 0; i < sequences.size(); ++i) {
        const CSpritePartTable& s = *sequences[i];
        const std::string which = "sequence " + std::to_string(i);
        if (s.Parameter(kAnimFrameTime) == 0) return which + " has a frame time of 0";
        if (chances && s.Parameter(kAnimChance) == 0) return which + " has a chance of 0";
        if (kind == 4 && s.Parameter(kAnimNext) >= sequences.size()) return which + " follows with one outside its track";
        if (kind >= 7) reachable.insert(uint8_t(s.Parameter(kAnimNextGroup)));
    }
    if (kind >= 7)
        for (uint32_t g : reachable)
            if (GroupSize(sequences, g) == 0) return "group " + std::to_string(g) + " has no sequence";
    return {};
}

} // namespace velmora
