#pragma once
// The small overview map of the place the town view shows: two pixels a
// tile, coloured by what stands there and whose it is, shaded like the
// ground, with the view's visible part framed, the harbour ships as dots in
// their owners' colours and, while a building waits to be placed, the free
// sites. A click or a drag on it moves the view there.

#include "2DLib/Drawable.h"
#include "2DLib/Geometry.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CLightningView;
class CHarbourShipFigure;

class CTownMap : public CDrawable {
public:
    CTownMap();
    explicit CTownMap(const std::string& className);
    ~CTownMap() override;

    std::string GetClassName() const override { return "CTownMap"; }
    bool Load(std::string file, int section) override;
    // Lets go of both pictures (the game ends).
    void Reset();
    void HandleMouseEvent(Point3 point, int event) override;
    bool SetPos(int x, int y, int z = 0) override;
    bool SetPos3(Point3 pos) override;
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    bool ClearKeyFocus() override;
    bool SetVisible(bool visible) override;
    // The map's own invalidations stay with it.
    void InvalidateRect(const Rect& rect) override;
    void Update() override;

    // The map of the place the view shows now (nothing without a view or a map).
    void Rebuild();
    // The colour of one cell of a layer of the view; 0 for nothing drawn.
    uint32_t GetTileColour(int layer, int32_t col, int32_t row) const;
    // The dot of a ship figure at its position; false before a map is built.
    bool WorldToMap(const CHarbourShipFigure& ship, Rect& out) const;
    bool WorldToMap(int32_t worldX, int32_t worldY, Rect& out) const;
    // The free building sites (one byte a tile, row after row), or none.
    void SetSiteOverlay(const std::vector<uint8_t>* sites);
    void UpdateViewFrame();

    int GetMapTexture() const { return m_Texture; }
    int GetOverlayTexture() const { return m_Overlay; }
    int32_t GetMapLeft() const { return m_MapLeft; }
    int32_t GetMapTop() const { return m_MapTop; }
    uint32_t GetMapWidth() const { return m_MapW; }
    uint32_t GetMapHeight() const { return m_MapH; }
    const Rect& GetViewFrame() const { return m_Frame; }
    uint8_t GetBlinkLevel() const { return m_BlinkLevel; }
    bool IsDragged() const { return m_Dragging != 0; }
    static uint8_t Shade(uint8_t value);

private:
    CLightningView* View() const;
    void DrawLayer(int layer);
    void ShadeByGround();
    void ShrinkToPanel();
    void InvalidateFrame(const Rect& frame);
    void InvalidateSelectedDots();
    void FreeTextures();

    int m_Texture = 0;
    int32_t m_MapLeft = 0, m_MapTop = 0;
    uint32_t m_MapW = 0, m_MapH = 0;
    Rect m_Frame{0, 0, 0, -1};
    uint8_t m_Dragging = 0;
    int m_Overlay = 0;
    // The view's map size the textures were made for.
    int32_t m_Cols = 0, m_Rows = 0;
    uint32_t m_NextBlink = 0;
    uint8_t m_BlinkLevel = 0;
    int8_t m_BlinkStep = 30;
};

} // namespace velmora
