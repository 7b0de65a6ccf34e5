#pragma once
// A rectangle filled with a colour or one of two standard textures and
// framed by up to two bevel lines; the list controls use it.

#include "2DLib/Drawable.h"

#include <cstdint>

namespace velmora {

class CFilledRect : public CDrawable {
public:
    // Fill colours that select the standard textures instead of a colour.
    static constexpr uint32_t kFillTexture0 = 0x80000000;
    static constexpr uint32_t kFillTexture1 = 0xB2000000;
    // Resource ids of the two standard textures.
    static constexpr int kTextureId0 = 15001;
    static constexpr int kTextureId1 = 15002;

    CFilledRect();
    std::string GetClassName() const override { return "CFilledRect"; }
    bool Load(std::string, int) override { return false; }
    bool LoadExtra(std::string) override { return false; }
    bool Enable(bool) override { return true; }
    // A filled rectangle never takes input.
    bool IsEnabled() const override { return false; }
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;

    void Reset();
    bool SetFrameWord(uint16_t word) { return SetFrameWordAt(0, word); }
    uint16_t GetFrameWord() const { return m_frameWords[0]; }
    bool SetFrameWordAt(int index, uint16_t word);
    uint16_t GetFrameWordAt(int index) const;
    bool SetFrameThickness(int lines);
    int GetFrameThickness() const { return m_thickness; }
    void SetFillColor(uint32_t color);
    uint32_t GetFillColor() const { return m_fillColor; }
    // -1 solid colour, 0 or 1 one of the standard textures.
    int GetFillMode() const { return m_fillMode; }

private:
    uint16_t m_frameWords[3] = {};
    int m_thickness = 1;
    uint32_t m_fillColor = kFillTexture0;
    int m_fillMode = 0;
};

} // namespace velmora
