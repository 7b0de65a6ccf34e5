#pragma once
// Scenery that moves: pieces whose picture steps through copies of itself
// in their texture (trees swaying, flags), each a little out of step with
// its neighbours, and the town's cross-fading pieces, whose alternate look
// fades in and out over a cycle of fourteen phases, a few strips at a time.

#include "townview/StaticObjects.h"

#include <array>
#include <cstdint>
#include <vector>

namespace velmora {

class CAnimatedScenery : public CStdObjGeneric {
public:
    // Chunk 3 the frames, chunk 4 the winter look of the overlay; the rest
    // as for every object.
    bool ReadChunk(ByteReader& cursor, CStdObjData& data) override;
    bool Load(const char* fileName) override;
    // By the view's winter level 0..6 (the other objects get the reduced
    // level): the texture variant, the overlay's look and the fog mask.
    int SelectWinterTexture(int level) override;
    void Animate(int x, int y, int s) override;
    void DrawStrip(int x, int y, int s) override;
    void DrawFogStrip(int x, int y, int s) override;

    // The next frame when its time has come.
    void AdvanceFrame();
    void ClearChanged() { m_Changed = 0; }
    uint16_t GetCalls() const { return m_Calls; }
    void ClearCalls() { m_Calls = 0; }
    bool IsAnimated() const { return m_Animated != 0; }
    uint8_t GetPhase() const { return m_Phase; }
    const CSpritePartTable& Frames() const { return m_Frames; }
    // The view's detail switch for moving scenery; objects take it at
    // their next UpdateAnimated.
    static void SetDetailSwitch(bool on) { s_DetailOn = on; }
    void UpdateAnimated();

    // The texture variant a winter level shows: `hasFirst` whether
    // variant 1 exists, `month` 0..11 of the world's date.
    static int TextureVariant(int level, bool hasFirst, int month);

private:
    void DrawFrameStrip(int x, int y, int s, bool fog);

    CSpritePartTable m_Frames;
    uint8_t m_Phase = 0;
    uint8_t m_Changed = 0;
    int m_Overlay = 0, m_WinterOverlay = 0;
    uint16_t m_Calls = 0;
    uint8_t m_Animated = 0;
    uint32_t m_NextFrameTime = 0;
    static inline bool s_DetailOn = true;
};

// The cross-fade's state is the class's: every piece on the screen takes
// part in one cycle.
class CMauer : public CStdObjGeneric {
public:
    // Chunk 3: an alternate texture at the slot of its first parameter.
    bool ReadChunk(ByteReader& cursor, CStdObjData& data) override;
    int SelectWinterTexture(int level) override;
    // Drawn only into the render buffer.
    void DrawStrip(int, int, int) override {}
    void Animate(int x, int y, int s) override;
    void RenderStrip(CRenderBuffer& target, int x, int y, int s) override;
    void ReleaseData() override;

    static void SetEffectEnabled(bool on);
    // Every frame with the view's scroll since the last one.
    static void UpdateEffect(int dx, int dy);
    // The strips were collected anew: the view animates the ground's
    // objects in this frame so that the pieces list their strips.
    static bool IsListRebuilt() { return s_Fade.rebuilt != 0; }

    struct ListedStrip {
        int32_t x = 0, y = 0;
        uint8_t strip = 0;
        CStdObjData* data = nullptr;
    };
    static constexpr int kPhases = 14;
    static constexpr uint8_t kFirstPhase = 6;
    static constexpr uint32_t kPhaseMs = 142;
    static constexpr size_t kRefreshPerFrame = 3;
    static constexpr std::array<uint8_t, kPhases> kFade = {0, 30, 70, 140, 180, 230, 255, 240, 230, 180, 140, 100, 60, 30};
    struct Fade {
        uint8_t enabled = 0;
        std::array<int, 5> alternates{};
        int current = 0;
        uint8_t phase = kFirstPhase, previousPhase = kFirstPhase;
        std::vector<ListedStrip> list;
        size_t refreshed = 0;
        uint32_t lastRefresh = 0, nextPhase = 0;
        uint8_t stale = 1;
        uint8_t rebuilt = 0;
    };
    static const Fade& State() { return s_Fade; }
    // The whole state back to its start, the textures forgotten.
    static void ResetEffect();

private:
    static Fade s_Fade;
};

} // namespace velmora
