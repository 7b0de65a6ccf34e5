#pragma once
// The controllers that play a building's animation tracks by the game clock.
// The parameter count of a track's first sequence picks the controller, so
// the object files alone decide whether a chimney loops or a yard shows
// random scenes with pauses. Frames are stepped from the clock, so a
// building that was off screen catches up in one step. Random choices are
// decoration and come from the screens' own generator.

#include "townview/SpritePartTable.h"

#include <cstdint>
#include <memory>
#include <string>

namespace velmora {

// The frame-step state shared by the controllers and the buildings that
// animate a track by hand.
class CAnimStep {
public:
    virtual ~CAnimStep() = default;
    void Reset() {
        m_NextTime = 0;
        m_Frame = 0;
        m_Mode = 0;
    }

    uint32_t NextTime() const { return m_NextTime; }
    uint8_t Mode() const { return m_Mode; }

    // m_Mode values; kModeBackwards is or-ed in while a ping-pong plays back.
    static constexpr uint8_t kModeUnchanged = 0, kModeChanged = 1, kModeEnded = 2, kModeStarted = 3;
    static constexpr uint8_t kModeBackwards = 0x80;

protected:
    uint32_t m_NextTime = 0; // clock of the next frame step, or of the next chance while idle
    uint8_t m_Frame = 0;
    uint8_t m_Mode = 0;
};

// The meaning of a sequence's parameters, by position.
enum AnimParam : int {
    kAnimFrameTime = 0,
    kAnimPingPong = 1,
    kAnimNext = 2, // the following sequence (4 parameters) or the wait between chances
    kAnimChance = 3,
    kAnimPause = 4,
    kAnimGroup = 5,
    kAnimNextGroup = 6,
    kAnimRepeats = 7,
    kAnimRepeatSpread = 8,
};

// Plays its sequence over and over.
class CAnimController : public IAnimController, public CAnimStep {
public:
    CAnimController() { Reset(); }
    virtual void Reset();
    void Stop(const PartTableList& sequences, int x, int y, const SpriteFrame& strip,
              const CStdObjData& data) override;
    void Update(const PartTableList& sequences, int x, int y, const SpriteFrame& strip, const CStdObjData& data,
                bool run) override;
    uint8_t TrackState() const override { return m_Track; }
    uint8_t CurrentFrame() const override { return m_Frame; }

protected:
    // What follows the end of sequence `ended`.
    virtual void OnEnd(const CSpritePartTable& ended, uint32_t now);
    // One chance to start something while idle (run is true).
    virtual void OnIdle(const PartTableList& sequences, int x, int y, const SpriteFrame& strip, uint32_t now);
    // Plays sequence n from frame 0 and redraws frame 0 of `shown`.
    void Start(const PartTableList& sequences, size_t n, const CSpritePartTable& shown, int x, int y,
               const SpriteFrame& strip, uint32_t now);
    // The idle wait of the pausing controllers: shows a stopped track again
    // and waits `next` ms for the next chance.
    void Wait(const PartTableList& sequences, int x, int y, const SpriteFrame& strip, uint32_t now);
    size_t Current(const PartTableList& sequences) const;

    uint8_t m_Track = 0; // sequence, kTrackStopped, kTrackIdle
};

// After a sequence: its `next`, or by chance any sequence of the track.
class CAnimRandom : public CAnimController {
protected:
    void OnIdle(const PartTableList& sequences, int x, int y, const SpriteFrame& strip, uint32_t now) override;
};

// After a sequence a pause, then every `next` ms a chance to start a random one.
class CAnimPause : public CAnimController {
protected:
    void OnEnd(const CSpritePartTable& ended, uint32_t now) override;
    void OnIdle(const PartTableList& sequences, int x, int y, const SpriteFrame& strip, uint32_t now) override;
};

// Like CAnimPause, choosing only among the sequences of the current group;
// each sequence names the group that follows it.
class CAnimGroup : public CAnimController {
public:
    CAnimGroup() { Reset(); }
    void Reset() override;
    uint8_t Group() const { return m_Group; }

protected:
    void OnEnd(const CSpritePartTable& ended, uint32_t now) override;
    void OnIdle(const PartTableList& sequences, int x, int y, const SpriteFrame& strip, uint32_t now) override;
    // How often a chosen sequence plays in a row.
    virtual void OnChosen(const CSpritePartTable&) {}

    uint8_t m_Group = 0;
};

// Like CAnimGroup, playing each chosen sequence several times in a row.
class CAnimGroupRepeat : public CAnimGroup {
public:
    CAnimGroupRepeat() { Reset(); }
    void Reset() override;
    uint8_t Repeats() const { return m_Repeats; }

protected:
    void OnEnd(const CSpritePartTable& ended, uint32_t now) override;
    void OnChosen(const CSpritePartTable& chosen) override;

    uint8_t m_Repeats = 1;
};

// The controller for a track whose first sequence has `parameterCount`
// parameters; null when the count names none (the track stands still).
std::unique_ptr<IAnimController> MakeAnimController(size_t parameterCount);

// Why a track cannot be played (a frame time or chance of 0, a `next`
// outside the track, a reachable group without sequences), or empty.
std::string CheckAnimationTrack(const PartTableList& sequences);

} // namespace velmora
