#pragma once
// A clickable drawable whose pictures are the sets of a texture collection,
// each set a short film. It shows one frame of one set, plays a set for a
// given time and number of repeats on the game clock, keeps one further
// request waiting while another plays, shows special sets while hovered or
// pressed, and latches clicks for its screen to poll. Loaded from an
// "AnimButton<n>" section; the game screen and the side menus use it.

#include "2DLib/Drawable.h"
#include "2DLib/TextureCollection.h"

#include <cstdint>
#include <string>

namespace velmora {

class CAnimButton : public CDrawable {
public:
    CAnimButton();
    ~CAnimButton() override;
    CAnimButton(const CAnimButton&) = delete;
    CAnimButton& operator=(const CAnimButton&) = delete;

    std::string GetClassName() const override { return "CAnimButton"; }
    bool Load(std::string file, int section) override;
    bool LoadExtra(std::string) override { return false; }
    void HandleMouseEvent(Point3 point, int event) override;
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void AddClipRect(Point3 origin) override;
    void Update() override;

    void Reset();
    // Plays `set` (the last one when beyond the collection) from
    // `startFrame`, `repeats` times in `totalMs` altogether. Without `force`
    // a running animation plays on and this request waits for its end,
    // replacing any request already waiting. A set without frames is not
    // played (false).
    bool PlayAnimation(int set, int totalMs, int startFrame, int repeats, bool force);
    // Shows `set`, stopping the animation and dropping a waiting request;
    // the frame index stays.
    void SetSet(int set);
    // The set being played, -1 while idle.
    int GetAnimatingSet() const;
    // True once per click.
    bool WasClicked();
    void CopyTo(CAnimButton& target) const;

    const CTextureCollection& GetCollection() const { return m_collection; }
    int GetSet() const { return m_set; }
    int GetFrame() const { return m_frame; }
    int GetHoverSet() const { return m_hoverSet; }
    int GetPressedSet() const { return m_pressedSet; }
    int GetRepeatsLeft() const { return m_repeats; }
    uint32_t GetFrameDuration() const { return m_frameDuration; }
    bool HasQueued() const { return m_queuedRepeats > 0; }
    // The texture Draw puts on the screen in the current state.
    int GetDisplayedTexture() const;
    int GetLastDrawn() const { return m_lastDrawn; }
    uint32_t GetColor() const { return m_color; }
    void SetColor(uint32_t argb) { m_color = argb; }

private:
    // The frame duration that spreads `repeats` runs of `frames` frames over
    // `totalMs`; 0 (one frame an update) when the time or the repeats are
    // not positive.
    static uint32_t FrameDuration(int totalMs, int frames, int repeats);
    // A run reached its last frame: the next repeat, the waiting request, or
    // idle on set 0.
    void EndOfRun();

    CTextureCollection m_collection;
    int m_set = 0;
    int m_frame = 0;
    int m_lastDrawn = 0;
    int m_repeats = 0;   // 0: idle
    int m_frameCount = 0;
    uint32_t m_frameDuration = 0;
    uint32_t m_lastStep = 0;
    int m_queuedSet = 0;
    int m_queuedStart = 0;
    int m_queuedRepeats = 0; // 0: nothing waits
    uint32_t m_queuedDuration = 0;
    uint8_t m_clicked = 0;
    int m_hoverSet = -1;
    int m_pressedSet = -1;
    int m_seenState = 0;
    uint32_t m_color = 0xFFFFFFFF;
};

} // namespace velmora
