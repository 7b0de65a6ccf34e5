#pragma once
// The animation sequence player every animated figure embeds. A sequence
// byte holds a sequence id of the class data (low five bits) and a play mode
// (high three bits): loop forward or backward, swing forward and back, play
// once and hold the last frame, hold, or play backward once and hold the
// first frame. When a sequence ends the family chooses what follows.

#include <cstdint>

namespace velmora {

class CCreatureVars;
struct CreatureSpriteState;

class CCreatureAnim {
public:
    CCreatureAnim() = default;
    virtual ~CCreatureAnim() = default;

    // The frame to show now; `counter`, when given, counts frame ticks down.
    virtual uint8_t Update(const CCreatureVars& vars, const CreatureSpriteState& state, int32_t* counter);
    // May set the next sequence when the playing one ends.
    virtual void ChooseNext(const CCreatureVars& vars) = 0;

    // Starts a sequence; its start frame, or kNoSequence (nothing changes)
    // when the class has no sequence of that id.
    uint8_t SetSequence(const CCreatureVars& vars, uint8_t sequence);
    void SetNext(uint8_t sequence) { m_nextSequence = sequence; }
    // The class table's entry of a sequence byte's id, or kNoSequence.
    static uint8_t FindSequence(const CCreatureVars& vars, uint8_t sequence);

    uint32_t GetNextFrameTime() const { return m_nextFrameTime; }
    uint8_t GetSequence() const { return m_sequence; }
    uint8_t GetNextSequence() const { return m_nextSequence; }

    static constexpr uint8_t kNoSequence = 255;
    static constexpr uint8_t kIdMask = 0x1F;
    static constexpr uint8_t kModeMask = 0xE0;
    enum Mode : uint8_t {
        kLoopForward = 0x00,
        kLoopBackward = 0x20,
        kSwingForward = 0x40,
        kSwingBackward = 0x60,
        kOnceForward = 0x80,
        kHoldLast = 0xA0,
        kHoldFirst = 0xC0,
        kOnceBackward = 0xE0,
    };
    // The one sequence byte that plays at twice the class's frame rate.
    static constexpr uint8_t kQuickSequence = 6;

protected:
    uint32_t m_nextFrameTime = 0;
    uint8_t m_sequence = 0;
    uint8_t m_nextSequence = 0;
};

} // namespace velmora
