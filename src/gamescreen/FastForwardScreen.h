#pragma once
// The screen shown while time runs fast: a small picture of the whole sea
// with the towns and the local player's ships at sea, the date and his
// cash. The game screen hands over to it and takes it off again; while it
// is on top it keeps the game going itself, twice a frame. One instance,
// made with the game's windows and deleted with them.

#include "2DLib/2DAnimation.h"
#include "2DLib/Screen.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CGameState;

class CFastForwardScreen : public CScreen {
public:
    static constexpr const char* kScript = "./scripts/accelMap.ini";
    // Its place on the screen list.
    static constexpr int kScreenTag = 7;
    // The town markers (frame 0 a town, one step on the home town, two on
    // an office town); the large screen's have three frames a kind.
    static constexpr int kTownMarkerTex = 30037;
    static constexpr int kLargeTownMarkerTex = 30021;
    static constexpr int kInfoBoxTex = 30038;
    static constexpr uint32_t kTextColour = 0xFFEFD7C0;
    static constexpr uint32_t kShadowColour = 0x78000000;
    // The sea the overview shows, in chart units.
    static constexpr int kSeaWidth = 2400;
    static constexpr int kSeaHeight = 1800;

    // One ship at sea: its class, its place on this screen and its icon
    // frame on the chart.
    struct Icon {
        int kind = 0;
        int x = 0;
        int y = 0;
        int frame = 0;
    };

    CFastForwardScreen();
    ~CFastForwardScreen() override;

    std::string GetClassName() const override { return "CFastForwardScreen"; }
    // Section "SCREEN<n>" and "Screen<n>": the backdrop animation and the font.
    bool Load(std::string file, int section) override;
    // Before each run: no stop asked, no icons, the scales for this size.
    void Prepare();
    // The icons and the backdrop go (a new size loads them again).
    void FreeIcons();
    void HandleMouseEvent(Point3 point, int type) override;
    void Update() override;
    int OnFrame() override;
    using CScreen::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void DrawIcons();

    // The ships at sea of the local merchant; a convoy member stands at
    // its lead's place with the lead's icon.
    static std::vector<Icon> CollectIcons(const CGameState& state, double scaleX, double scaleY);

    bool IsStopRequested() const { return m_StopRequested; }
    const std::vector<Icon>& GetIcons() const { return m_Icons; }
    const std::string& GetDateText() const { return m_DateText; }
    const std::string& GetCashText() const { return m_CashText; }
    int GetFontId() const { return m_FontId; }
    double GetScaleX() const { return m_ScaleX; }
    double GetScaleY() const { return m_ScaleY; }
    C2DAnimation& GetBackground() { return m_Background; }

private:
    // The icon's frame rectangle centred on it; false when its class has
    // no icon picture or the frame is missing: nothing is drawn then.
    bool IconRect(const Icon& icon, Rect& out) const;
    void InvalidateIcons();
    Rect TextBoxRect() const;
    void DrawTownMarkers();
    void DrawInfoBox(RenderTarget frame);

    C2DAnimation m_Background;
    std::string m_DateText;
    std::string m_CashText;
    // The values the texts were made from; the first frame makes both.
    uint32_t m_ShownDay = 0;
    int32_t m_ShownCash = 0;
    bool m_HasShownDay = false;
    bool m_HasShownCash = false;
    bool m_StopRequested = false;
    std::vector<Icon> m_Icons;
    int m_FontId = 0;
    // The script whose texture list the screen holds; empty when none.
    std::string m_TexListFile;
    double m_ScaleX = 0.0;
    double m_ScaleY = 0.0;
};

} // namespace velmora
