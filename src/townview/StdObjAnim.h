#pragma once
// The two bases of every building of the town view: CStdObjAnim adds the
// construction and fire state, the animation tracks and the fog rule to a
// static object; CStdObjVariant picks one of its class's looks.

#include "townview/BuildState.h"
#include "townview/StdObj.h"

#include <memory>
#include <span>
#include <vector>

namespace velmora {

class CStdObjAnim : public CStdObj {
public:
    ~CStdObjAnim() override;

    void DrawStrip(int x, int y, int strip) override;
    void DrawFogStrip(int x, int y, int strip) override;
    void Invalidate(int x, int y) override;
    void Animate(int x, int y, int strip) override;
    int GetSiteFrame(SiteFrameInfo* out) override;
    int GetBuildStatus() override { return m_Build.Status(); }
    void OnCommand(int value, int total, int x, int y, int flag) override;
    uint16_t GetVisibleHeight() override { return m_Build.VisibleHeight(GetHeight()); }
    void AllocTimer(CStdObjData* data) override;
    void FreeTimer(CStdObjData* data) override;

    virtual bool IsAnimationOn();
    // Rivals' buildings under the fog: the view's fog mode is on and the
    // cell being drawn is not the local player's.
    virtual bool IsFogged();

    // How many tracks have a controller slot; 0 before AllocTimer.
    size_t ControllerCount() const { return m_Controllers.size(); }
    CBuildState& BuildState() { return m_Build; }

    static constexpr uint32_t kFogColour = 0xA0A5A5A5;

    std::span<IAnimController* const> Controllers() const { return m_Controllers; }

protected:
    // The construction or fire state, else the animation tracks of strip s;
    // true when the tracks ran.
    bool AnimateTracks(int x, int y, int s);

    CBuildState m_Build;

private:
    std::vector<std::unique_ptr<IAnimController>> m_Owned;
    std::vector<IAnimController*> m_Controllers; // one per track; null stands still
};

using VariantList = std::vector<std::unique_ptr<CStdObjData>>;

class CStdObjVariant : public CStdObjAnim {
public:
    CStdObjData* GetSpriteSet() override;
    bool Load(const char* fileName) override;
    void ReleaseData() override;
    // Chooses the look of a building placed during a game: variant 0 is the
    // class's base look, a parameter inside the tile spreads over the others.
    virtual void Init(uint32_t param);
    virtual VariantList& GetVariantList() = 0;

    uint8_t GetVariant() const { return m_Variant; }

    static constexpr uint8_t kNoVariant = 255;

protected:
    uint8_t m_Variant = kNoVariant;
};

} // namespace velmora
