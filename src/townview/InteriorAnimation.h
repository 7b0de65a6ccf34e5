#pragma once
// The small scenes of the tavern and church dialogs: a sailor, an
// informant, a pirate, a captain, an arms dealer, a burglar, a traveller, and
// the priest with or without his altar. Each scene kind is a numbered run of
// bitmap files, loaded one frame per call while the scene plays, so that
// opening a dialog never stalls the frame loop. The dialogs choose the kind,
// step it every frame and draw it with its four bars around it.

#include "townview/InteriorSceneKinds.h"
#include "ui/WindowRegistry.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CDrawable;
struct Rect;

class CInteriorAnimation {
public:
    static constexpr const char* kScript = "scripts/animation.ini";
    static constexpr const char* kSection = "GebaeudeAni";
    // The per-kind tables hold this many kinds; a script listing more is cut.
    static constexpr int kMaxKinds = kInteriorSceneKindCount;
    static constexpr uint8_t kNoKind = 255;
    // The bars above and below the scene, and at its sides.
    static constexpr int kLevelBars = 31013;
    static constexpr int kSideBars = 31014;
    // The scenes hang this far below the dialog's top edge.
    static constexpr int kSceneTop = 55;
    static constexpr int kBarsHalfWidth = 140;
    static constexpr int kLowerBarDrop = 152;
    static constexpr int kSideBarDrop = 8;
    static constexpr int kRightBarOffset = 132;

    CInteriorAnimation();
    // The frames stay: the dialogs free them when they close.
    virtual ~CInteriorAnimation();

    // Makes `kind` the scene (loading its first frame when it is a new one),
    // restarts its timing and places it on `dialog`.
    void Play(int kind, const CDrawable& dialog);
    // Loads the next frame of the scene playing, one per call; a file that
    // fails is tried again on the next call.
    void LoadNextFrame(int kind);
    // Steps the scene: it stops on its last frame, or starts over (`loop`),
    // or runs back and forth (`pingPong`).
    void Update(int kind, bool loop, bool pingPong);
    // The shown frame at the scene's place, unless the details are off.
    void Draw() const;
    // The bars around the scene on `dialog`.
    void DrawDecorations(const CDrawable& dialog) const;
    void FreeFrames();

    // The bitmap file of frame `frame` of `kind`; empty for a kind beyond
    // the nineteen.
    static std::string FramePath(int kind, int frame);

    // The options' detail level, or -1 to follow the game's options.
    void SetDetailLevel(int details) { m_details = details; }

    int GetKindCount() const { return m_kinds; }
    int GetFrameCount(int kind) const;
    int GetFrameTime(int kind) const;
    int GetCurrentKind() const { return m_kind; }
    int GetCurrentFrame() const { return m_current; }
    int GetLoadedFrames() const { return m_loaded; }
    bool IsForward() const { return m_forward; }
    // The frame drawn: the current one, or the last loaded one while the
    // loading lags behind; -1 before any is loaded.
    int GetShownFrame() const;
    int GetShownBitmap() const;
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }

private:
    Rect ShownRect() const;
    void InvalidateShown() const;
    int Details() const;

    std::vector<int> m_bitmaps;
    uint32_t m_deadline = 0;
    std::array<uint8_t, kMaxKinds> m_framesPerKind{};
    uint8_t m_current = 0;
    uint8_t m_loaded = 0;
    std::array<uint8_t, kMaxKinds> m_frameTime{};
    int16_t m_x = 0, m_y = 0;
    uint8_t m_kind = kNoKind;
    uint8_t m_kinds = 0;
    bool m_forward = true;
    int m_details = -1;
};

// The running game's scenes, or null; the game screen makes them.

} // namespace velmora
