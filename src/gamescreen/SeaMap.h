#pragma once
// The sea overview map: the whole sea in small in the panel of the game
// screen. Every town is a dot, the local player's ships and the ships they
// see are squares, recent sightings and arrivals flash, and a frame shows
// what the sea chart shows. A press on it turns to the chart there; a
// release on one of the player's towns shows the town; a right click sends
// the selected ships or, with none selected, opens the office's trade. It
// only reads the game; orders go through the chart's sail order.

#include "2DLib/Drawable.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CGameState;

class CSeaMap : public CDrawable {
public:
    static constexpr const char* kScript = "./scripts/default.ini";
    // Chart points per map pixel: the chart's 2400 x 1800 fit 260 x 227.
    static constexpr double kScaleX = 9.23077;
    static constexpr double kScaleY = 7.92952;
    // The drawable is larger than its picture by the frame round it.
    static constexpr int kExtraWidth = 19;
    static constexpr int kExtraHeight = 23;
    static constexpr int kPictureLeft = 7;
    static constexpr int kPictureTop = 8;
    static constexpr uint8_t kNoTown = 255;
    // A flash or marker starts at this fade and loses 10 a drawn frame.
    static constexpr int32_t kFullFade = 255;
    static constexpr int32_t kFadeStep = 10;
    static constexpr uint32_t kPulseStepMs = 35;
    static constexpr int kPulseStep = 30;

    struct Dot {
        int16_t x = 0, y = 0;
        friend bool operator==(const Dot&, const Dot&) = default;
    };
    struct Town {
        int16_t x = 0, y = 0;
        int32_t fade = -10;
        uint8_t flash = 0;
    };
    struct Marker {
        int16_t x = 0, y = 0;
        int32_t fade = kFullFade;
        uint8_t flag = 1;
    };

    CSeaMap();
    ~CSeaMap() override;
    CSeaMap(const CSeaMap&) = delete;
    CSeaMap& operator=(const CSeaMap&) = delete;

    std::string GetClassName() const override { return "CSeaMap"; }
    // Reads the picture named in section "SEAMAP<section>" of the default
    // script (whatever file is given); false when it cannot be loaded, and
    // the map stays an empty panel.
    bool Load(std::string file, int section) override;
    bool LoadExtra(std::string) override { return false; }
    void HandleMouseEvent(Point3 point, int event) override;
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void AddClipRect(Point3 origin) override;
    bool ClearKeyFocus() override { return EndDrag(); }
    bool SetVisible(bool show) override;
    void InvalidateRect(const Rect&) override {}
    void Update() override;

    // Map pixels of a chart point: truncated, or rounded to the nearest.
    static int ToMapX(double chartX) { return static_cast<int>(chartX / kScaleX); }
    static int ToMapY(double chartY) { return static_cast<int>(chartY / kScaleY); }
    static int RoundMapX(double chartX) { return static_cast<int>(chartX / kScaleX + 0.5); }
    static int RoundMapY(double chartY) { return static_cast<int>(chartY / kScaleY + 0.5); }

    // Everything freed: the picture, the lists and the town marks.
    void Clear();
    // Before another game is loaded: the lists and town marks go.
    void FreeData();
    // One dot per town of the running game, at its chart symbol.
    void BuildTownList();
    // A town was founded: its dot joins the others.
    void AddTown();
    // A ship came into sight at a chart point: a fading mark there, once,
    // and only while the map shows and time runs at its normal pace.
    void MarkPosition(int chartX, int chartY);
    // The sea chart's view as a frame in map pixels, and no frame.
    void SetViewFrame(int x1, int y1, int x2, int y2);
    void HideViewFrame();
    bool EndDrag();
    // The squares of the local player's ships and of the ships they see,
    // found anew; the lists keep their room from frame to frame.
    void RebuildShipDots();

    // --- Read by the game screen, the chart and tests ---
    bool IsDragging() const { return m_Dragging != 0; }
    bool HasPicture() const { return m_Background != 0; }
    const std::vector<Dot>& GetOwnDots() const { return m_OwnDots; }
    const std::vector<Dot>& GetSeenDots() const { return m_SeenDots; }
    const std::vector<uint32_t>& GetSeenDotShips() const { return m_SeenDotShips; }
    const std::vector<Town>& GetTowns() const { return m_Towns; }
    const std::vector<Marker>& GetMarkers() const { return m_Markers; }
    bool HasShipInHarbour(uint32_t town) const { return town < m_HarbourFlags.size() && m_HarbourFlags[town] != 0; }
    Rect GetViewFrame() const { return {m_FrameX1, m_FrameY1, m_FrameX2, m_FrameY2}; }
    bool IsViewFrameVisible() const { return m_FrameVisible != 0; }
    uint32_t GetHoverTown() const { return m_HoverTown; }
    uint8_t GetPulseLevel() const { return m_PulseLevel; }

private:
    // Invalidates a box of `half` pixels round a point of the map.
    void InvalidateAround(int x, int y, int half) const;
    void InvalidateMap() const;
    void InvalidateTown(uint32_t town, int half) const;
    void InvalidateFrame() const;
    // The harbour marks of the towns where the local player's ships lie.
    void MarkHarbours(const CGameState& state, std::vector<uint8_t>& flags) const;
    Town TownEntry(const CGameState& state, uint32_t town) const;
    void ClearDots();
    void AddSeenDot(const CGameState& state, uint16_t ship);
    void DropLists();

    uint8_t m_Dragging = 0;
    int m_Background = 0;
    int32_t m_BgWidth = 0, m_BgHeight = 0;
    std::vector<Dot> m_OwnDots, m_SeenDots;
    std::vector<uint32_t> m_SeenDotShips;
    int32_t m_FrameX1 = 0, m_FrameY1 = 0, m_FrameX2 = 0, m_FrameY2 = 0;
    uint8_t m_FrameVisible = 0;
    std::vector<Town> m_Towns;
    std::vector<Marker> m_Markers;
    std::vector<uint8_t> m_HarbourFlags;
    uint32_t m_NextPulseTime = 0;
    uint8_t m_PulseLevel = 0;
    int8_t m_PulseStep = kPulseStep;
    uint8_t m_SelectionShown = 0;
    uint32_t m_HoverTown = kNoTown, m_LastHoverTown = kNoTown;
};

} // namespace velmora
