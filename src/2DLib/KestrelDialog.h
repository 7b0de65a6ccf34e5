#pragma once
// The modal dialog of the control family: a screen that paints a filled
// rectangle with a one-pixel raised frame under its own content and keeps
// its frame loop running until a derived dialog ends it with a code.

#include "2DLib/Screen.h"

#include <cstdint>
#include <string>

namespace velmora {

class CKestrelDialog : public CScreen {
public:
    CKestrelDialog();
    explicit CKestrelDialog(const char* className);
    ~CKestrelDialog() override = default;

    std::string GetClassName() const override { return "CKestrelDialog"; }
    // A dialog has no section of its own: its owner lays it out.
    bool Load(std::string, int) override { return true; }
    bool LoadExtra(std::string) override { return false; }
    using CScreen::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    // Goes on until a derived dialog returns a code of its own.
    int OnFrame() override { return kScreenContinue; }

    void Reset();

    void SetDarkColor(uint32_t argb) { m_darkColor = argb; }
    uint32_t GetDarkColor() const { return m_darkColor; }
    void SetLightColor(uint32_t argb) { m_lightColor = argb; }
    uint32_t GetLightColor() const { return m_lightColor; }
    void SetFillColor(uint32_t argb) { m_fillColor = argb; }
    uint32_t GetFillColor() const { return m_fillColor; }
    // Four 4-bit fields: bits 0-3 left, 4-7 right, 8-11 top, 12-15 bottom;
    // a line is drawn where its field is not 0.
    void SetFrameWord(uint16_t word) { m_frameWord = word; }
    uint16_t GetFrameWord() const { return m_frameWord; }
    // Two values kept for derived dialogs.
    void SetExtra1(int value) { m_extra1 = value; }
    int GetExtra1() const { return m_extra1; }
    void SetExtra2(int value) { m_extra2 = value; }
    int GetExtra2() const { return m_extra2; }
    // -1 (none) or one of the six fonts; others are refused.
    bool SetFont(int font);
    int GetFont() const { return m_font; }

    static constexpr uint16_t kDefaultFrameWord = 0x2121;
    static constexpr uint32_t kDefaultFill = 0xE6000000;

private:
    uint32_t m_darkColor = 0xFF000000;
    uint32_t m_lightColor = 0xFFAAAAAA;
    uint32_t m_fillColor = kDefaultFill;
    int m_extra1 = 2;
    int m_extra2 = 1;
    int m_font = 0;
    uint16_t m_frameWord = kDefaultFrameWord;
};

} // namespace velmora
