/*
 * Steps a figure's frame through its sequence on the game clock. Update returns the frame to show
 * and leaves storing it to the caller. When a sequence ends it asks the family's ChooseNext, then
 * starts whatever m_nextSequence holds through SetSequence, which in turn queues a default
 * successor.
 */
#include "creatures/CreatureAnim.h"

#include "2DLib/FrameClock.h"
#include "townview/CreatureVars.h"
#include "townview/Creature.h"

namespace velmora {

uint8_t CCreatureAnim::FindSequence(const CCreatureVars& vars, uint8_t sequence) {
    const uint32_t id = sequence & kIdMask;
    // Stops below 255 so that an index cannot be mistaken for kNoSequence.
    for (size_t i = 0; i < vars.sequences.size() && i < kNoSequence; ++i)
        if (vars.sequences[i].id == id) return uint8_t(i);
    return kNoSequence;
}

uint8_t CCreatureAnim::SetSequence(const CCreatureVars& vars, uint8_t sequence) {
    const uint8_t entry = FindSequence(vars, sequence);
    if (entry == kNoSequence) return kNoSequence;
    m_sequence = sequence;
    const uint32_t now = GetGameClock();
    // A frame time left far ahead is pulled in: at clock 1000 with a duration of 100, 1500 becomes
    // 1100.
    if (m_nextFrameTime > now + vars.frameDuration) m_nextFrameTime = now + vars.frameDuration;
    const uint8_t id = sequence & kIdMask;
    const CreatureSequence& s = vars.sequences[entry];
    switch (sequence & kModeMask) {
    case kSwingForward: m_nextSequence = id | kSwingBackward; break;
    case kSwingBackward: m_nextSequence = id | kSwingForward; break;
    case kOnceForward: m_nextSequence = id | kHoldLast; break;
    case kOnceBackward: m_nextSequence = id | kHoldFirst; break;
    default: m_nextSequence = sequence; break;
    }
    switch (sequence & kModeMask) {
    case kLoopBackward:
    case kSwingBackward:
    case kHoldLast:
    case kOnceBackward: return uint8_t(s.last);
    default: return uint8_t(s.first);
    }
}

uint8_t CCreatureAnim::Update(const CCreatureVars& vars, const CreatureSpriteState& state, int32_t* counter) {
    const uint32_t now = GetGameClock();
    if (now < m_nextFrameTime) return state.frame;
    if (counter) --*counter;
    const uint32_t count = vars.FrameCount(state.direction);
    const uint8_t entry = FindSequence(vars, m_sequence);
    int32_t frame = state.frame;
    // Stays true for the two hold modes and for an id the class lacks, so ChooseNext is asked
    // again at each due frame.
    bool ended = true;
    if (entry != kNoSequence) {
        const CreatureSequence& s = vars.sequences[entry];
        switch (m_sequence & kModeMask) {
        case kLoopForward:
        case kSwingForward:
        case kOnceForward:
            frame = int32_t(state.frame) + 1;
            // The direction may have fewer frames than the sequence names, so either limit ends
            // it.
            ended = !(uint32_t(frame) < count && uint32_t(frame) <= s.last);
            break;
        case kLoopBackward:
        case kSwingBackward:
        case kOnceBackward:
            frame = int32_t(state.frame) - 1;
            ended = !(frame >= 0 && uint32_t(frame) < count && uint32_t(frame) >= s.first);
            break;
        default: break;
        }
    }
    if (ended) {
        ChooseNext(vars);
        const uint8_t current = m_sequence;
        uint8_t start = SetSequence(vars, m_nextSequence);
        // A next sequence the class lacks restarts the one that played.
        if (start == kNoSequence) start = SetSequence(vars, current);
        frame = start == kNoSequence ? state.frame : start;
    }
    if (uint32_t(frame) >= count) frame = 0;
    // The whole byte is compared, so id 6 in another play mode keeps the normal rate. The time
    // counts from now, so a late call moves on one frame and does not catch up.
    m_nextFrameTime = now + (m_sequence == kQuickSequence ? vars.frameDuration / 2 : vars.frameDuration);
    return uint8_t(frame);
}

} // namespace velmora
