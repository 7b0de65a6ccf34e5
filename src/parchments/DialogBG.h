#pragma once
// The parchment with a paper background laid from square tiles, the base of
// most game dialogs. The background is a small map of tile numbers chosen
// once when the dialog is sized: fixed corners, and edge and inner tiles
// drawn from a few variants, so that every parchment looks hand-made but
// does not flicker. The scroll style frames the paper between two rollers.
// The class also draws the drop shadows of the windows that want them. The
// background settings are shared by all dialogs and loaded once per game.

#include "2DLib/PackedTexture/PackedTexture.h"
#include "parchments/ParchmentBase.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CDialogBG : public CParchmentBase {
public:
    enum Style : uint8_t { kPlain = 0, kScroll = 1 };

    // Sub-images of the background texture.
    static constexpr int kRollerPieces = 4;  // 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right
    static constexpr int kBackgroundImages = 39;
    struct TileSet {
        uint8_t topLeft, topRight, bottomLeft, bottomRight;
        uint8_t topEdge, bottomEdge;  // the first of three variants
    };
    static constexpr TileSet kPlainTiles{9, 13, 20, 24, 10, 21};
    static constexpr TileSet kScrollTiles{4, 8, 25, 29, 5, 26};
    static constexpr uint8_t kLeftEdge = 14;   // three variants
    static constexpr uint8_t kRightEdge = 17;  // three variants
    static constexpr uint8_t kInside = 30;     // nine variants
    static constexpr int kEdgeVariants = 3;
    static constexpr int kInsideVariants = 9;

    CDialogBG();
    explicit CDialogBG(const char* className);
    ~CDialogBG() override;

    std::string GetClassName() const override { return "CDialogBG"; }
    // The base Close, then the tile map goes (the counts stay).
    void Close() override;

    // Reads section "DialogBG<section>" of the script: the textures of the
    // background, the two shadows and the corner decoration (all from the
    // resource table), the soft border and the tile size. Settings that
    // cannot draw a background are reported naming the section; the dialogs
    // then draw no paper.
    static void LoadBackground(const std::string& file, int section);
    static int GetTileSize();
    static int GetAlphaPixels();
    // Whether the settings can draw the paper (a tile size above 0 and a
    // background of all its sub-images).
    static bool IsBackgroundUsable();
    // The background texture (its sub-images are the tiles); null before
    // the settings load.
    static const CPackedTexture* GetBackgroundTexture();
    // The size of a roller piece of the background (0 to 3); false, and an
    // empty rectangle, when the background lacks it.
    static bool GetRollerPiece(int piece, FrameRect& rect);
    // The sizes of the corner decoration and of the two shadows (0 for a
    // missing picture), for the windows framed by them alone.
    static void GetDecorationSizes(FrameRect& drawing, int& shadowRightWidth, int& shadowBottomHeight);

    // Builds the map for a size in pixels (cut to whole tiles); a map of the
    // same style that exists is resized instead.
    void BuildTileMap(int width, int height, Style style);
    // Scroll paper of `tilesAcross` x `tilesDown` whole tiles, with its two
    // rollers beside it, centred on `area` at `depth`.
    void CentreScroll(int tilesAcross, int tilesDown, const Rect& area, int depth);
    // Changes the height of the map, keeping its top rows and its last row.
    void ResizeTileMap(int width, int height);
    void FreeTileMap();
    // Rollers and tiles at the given point (the dialog's place on the target).
    void DrawBackground(Point3 origin);
    // The corner decoration and the two shadows of the rectangle.
    void DrawShadows(const Rect& rect);

    bool HasTileMap() const { return m_hasMap; }
    // Takes the dialog's opaque inside, within its soft rim, out of the
    // clipping region, so that nothing drawn later shows through it; a
    // dialog without its map keeps nothing out.
    void ExcludeOpaqueInside() const;
    Style GetStyle() const { return m_style; }
    int GetTilesAcross() const { return m_across; }
    int GetTilesDown() const { return m_down; }
    // The tile number at a column and row; -1 outside the map.
    int GetTile(int column, int row) const;

private:
    static int TilesFor(int pixels);
    void FillMiddleRow(int row);
    void Set(int column, int row, int tile);

    Style m_style = kPlain;
    int m_across = 0;
    int m_down = 0;
    std::vector<uint8_t> m_map;
    bool m_hasMap = false;
};

} // namespace velmora
