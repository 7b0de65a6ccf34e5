/*
 * Lays dialog paper from numbered square tiles and draws it, along with scroll rollers and window
 * shadows. LoadBackground fills one settings record that all dialogs read; it has to run before
 * maps are built, because its tile size decides how many tiles a map holds. Random variants are
 * picked while a map is built or grown, and DrawBackground replays the stored numbers, so repeated
 * drawing gives the same paper. A map can exist, and mark its dialog as laid out, even when the
 * settings cannot draw paper.
 */
#include "parchments/DialogBG.h"

#include "2DLib/ResourceTable.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "parchments/ParchmentPainter.h"
#include "platform/base/System.h"
#include "world/Random.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {

// One texture of the settings: its resource id and its first sub-image. The
// entry itself is looked up when drawing, so a texture list released at the
// end of a game leaves nothing dangling here.
struct SettingsTexture {
    int id = 0;
    FrameRect first{};
    bool hasFirst = false;
    const CPackedTexture* Find() const { return g_ResourceTable.FindByID(id); }
};

struct BackgroundSettings {
    SettingsTexture background, shadowRight, shadowBottom, drawing;
    int alphaPixels = 0;
    int tileSize = 0;
    bool usable = false;
};

BackgroundSettings s_settings;

// The id is kept even when the lookup fails; hasFirst then stays false, and DrawFirst and
// GetDecorationSizes treat the picture as missing.
SettingsTexture FindTexture(int id) {
    SettingsTexture t;
    t.id = id;
    if (const CPackedTexture* texture = t.Find()) t.hasFirst = texture->GetFrame(0, nullptr, t.first);
    return t;
}

void Report(const std::string& text) { ShowMessageBox("Velmora", text, MessageBoxKind::Warning); }

// Draws a texture's first sub-image at its own size from the texture's origin.
void DrawFirst(const SettingsTexture& t, int x, int y) {
    const CPackedTexture* texture = t.Find();
    if (!texture || !t.hasFirst) return;
    ParchmentPainter().Picture(texture->GetTexture(), 0, 0, x, y, t.first.width, t.first.height, kOpaqueWhite);
}

// Gives an offset to add to the first tile of an edge: kLeftEdge is 14, so an offset of 2 picks
// tile 16.
int Draw3() { return InterfaceRand().Next() % CDialogBG::kEdgeVariants; }

} // namespace

CDialogBG::CDialogBG() : CParchmentBase("CDialogBG") {}

CDialogBG::CDialogBG(const char* className) : CParchmentBase(className) {}

CDialogBG::~CDialogBG() = default;

// m_across and m_down keep their old values here, so GetTile and DrawBackground test m_hasMap
// before they use the counts.
void CDialogBG::Close() {
    CParchmentBase::Close();
    m_map.clear();
    m_hasMap = false;
}

void CDialogBG::LoadBackground(const std::string& file, int section) {
    char name[32];
    std::snprintf(name, sizeof name, "DialogBG%d", section);
    // Filled as a fresh record and copied over s_settings at the end, so nothing from an earlier
    // load is carried over.
    BackgroundSettings s;
    s.background = FindTexture(g_ScriptCache.GetInt(name, "TexID", 0, file));
    s.shadowRight = FindTexture(g_ScriptCache.GetInt(name, "ShadowRightTexID", 0, file));
    s.shadowBottom = FindTexture(g_ScriptCache.GetInt(name, "ShadowBottomTexID", 0, file));
    s.drawing = FindTexture(g_ScriptCache.GetInt(name, "DrawingTexID", 0, file));
    s.alphaPixels = g_ScriptCache.GetInt(name, "AlphaPixels", 0, file);
    s.tileSize = g_ScriptCache.GetInt(name, "TileSize", 0, file);

    // Every tile map is cut by the tile size and numbers the background's
    // 39 sub-images: without them the dialogs keep their maps but draw no
    // paper, and the game goes on.
    const CPackedTexture* background = s.background.Find();
    const int images = background ? background->GetFrameCount() : 0;
    s.usable = true;
    if (s.tileSize <= 0) {
        Report(std::string(name) + " in " + file + ": TileSize must be above 0; dialogs are drawn without paper.");
        // With 0 here TilesFor returns 0 without dividing, so a negative size from the script
        // yields maps that are empty but still exist.
        s.tileSize = 0;
        s.usable = false;
    }
    if (images < kBackgroundImages) {
        Report(std::string(name) + " in " + file + ": the background (TexID) has " + std::to_string(images) +
               " of its 39 sub-images; dialogs are drawn without paper.");
        s.usable = false;
    }
    s_settings = s;
}

int CDialogBG::GetTileSize() { return s_settings.tileSize; }
int CDialogBG::GetAlphaPixels() { return s_settings.alphaPixels; }

void CDialogBG::ExcludeOpaqueInside() const {
    if (!m_hasMap) return;
    const int alpha = GetAlphaPixels();
    // The rim is half as deep at the top: with 8 alpha pixels the cut-out starts 8 in from the
    // left and 4 down, and ends 8 short of the right and bottom edges.
    rdx_SubClipRect_4i(GetX() + alpha, GetY() + alpha / 2, GetX() + GetWidth() - alpha, GetY() + GetHeight() - alpha);
}
bool CDialogBG::IsBackgroundUsable() { return s_settings.usable; }
const CPackedTexture* CDialogBG::GetBackgroundTexture() { return s_settings.background.Find(); }

void CDialogBG::GetDecorationSizes(FrameRect& drawing, int& shadowRightWidth, int& shadowBottomHeight) {
    drawing = s_settings.drawing.hasFirst ? s_settings.drawing.first : FrameRect{};
    shadowRightWidth = s_settings.shadowRight.hasFirst ? s_settings.shadowRight.first.width : 0;
    shadowBottomHeight = s_settings.shadowBottom.hasFirst ? s_settings.shadowBottom.first.height : 0;
}

bool CDialogBG::GetRollerPiece(int piece, FrameRect& rect) {
    rect = {};
    const CPackedTexture* background = s_settings.background.Find();
    if (piece < 0 || piece >= kRollerPieces || !background) return false;
    return background->GetFrame(piece, nullptr, rect);
}

// A partial tile is dropped: 250 pixels at a tile size of 64 give 3 tiles. A negative length or a
// tile size of 0 gives 0.
int CDialogBG::TilesFor(int pixels) {
    const int size = s_settings.tileSize;
    return size > 0 ? std::max(0, pixels / size) : 0;
}

int CDialogBG::GetTile(int column, int row) const {
    if (!m_hasMap || column < 0 || row < 0 || column >= m_across || row >= m_down) return -1;
    return m_map[static_cast<size_t>(row) * static_cast<size_t>(m_across) + static_cast<size_t>(column)];
}

void CDialogBG::Set(int column, int row, int tile) {
    // Maps under two tiles a side have their corners and edges on top of
    // each other; nothing is ever written outside the map.
    if (column < 0 || row < 0 || column >= m_across || row >= m_down) return;
    m_map[static_cast<size_t>(row) * static_cast<size_t>(m_across) + static_cast<size_t>(column)] =
        static_cast<uint8_t>(tile);
}

void CDialogBG::FillMiddleRow(int row) {
    Set(0, row, kLeftEdge + Draw3());
    for (int c = 1; c < m_across - 1; ++c) Set(c, row, kInside + InterfaceRand().Next() % kInsideVariants);
    Set(m_across - 1, row, kRightEdge + Draw3());
}

void CDialogBG::BuildTileMap(int width, int height, Style style) {
    if (m_hasMap) {
        if (style == m_style) {
            ResizeTileMap(width, height);
            return;
        }
        FreeTileMap();
    }
    m_across = TilesFor(width);
    m_down = TilesFor(height);
    m_style = style;
    m_map.assign(static_cast<size_t>(m_across) * static_cast<size_t>(m_down), 0);
    m_hasMap = true;

    // The two sets differ in the corners and in the top and bottom rows. Side edges and inner
    // tiles are shared, so FillMiddleRow needs no style.
    const TileSet& t = style == kScroll ? kScrollTiles : kPlainTiles;
    Set(0, 0, t.topLeft);
    Set(m_across - 1, 0, t.topRight);
    Set(0, m_down - 1, t.bottomLeft);
    Set(m_across - 1, m_down - 1, t.bottomRight);
    for (int c = 1; c < m_across - 1; ++c) {
        Set(c, 0, t.topEdge + Draw3());
        Set(c, m_down - 1, t.bottomEdge + Draw3());
    }
    for (int r = 1; r < m_down - 1; ++r) FillMiddleRow(r);
}

// The map gets the paper's width alone, the dialog gets paper plus rollers. With 6 by 4 tiles of
// 64 pixels and rollers 40 wide, the map spans 384 pixels and the dialog 464, so in an area 800
// wide it starts 168 from the left.
void CDialogBG::CentreScroll(int tilesAcross, int tilesDown, const Rect& area, int depth) {
    const int tile = std::max(GetTileSize(), 1);
    const int width = tilesAcross * tile, height = tilesDown * tile;
    FrameRect roller;
    const int rollers = GetRollerPiece(0, roller) ? 2 * roller.width : 0;
    BuildTileMap(width, height, kScroll);
    SetSize(width + rollers, height, 0);
    SetPos(area.left + (area.Width() - GetWidth()) / 2, area.top + (area.Height() - GetHeight()) / 2, depth);
}

void CDialogBG::ResizeTileMap(int width, int height) {
    const int across = TilesFor(width), down = TilesFor(height);
    if (across == m_across && down == m_down) return;
    // Only the height of an open dialog changes; a new width, or a map too
    // small to have a top and a bottom row of its own, is built anew.
    if (!m_hasMap || across != m_across || down < 2 || m_down < 2) {
        // The style is saved because FreeTileMap sets it to plain. Freeing also clears m_hasMap,
        // without which BuildTileMap would call back into this method.
        const Style style = m_style;
        FreeTileMap();
        BuildTileMap(width, height, style);
        return;
    }
    std::vector<uint8_t> old = std::move(m_map);
    const int oldDown = m_down;
    const size_t rowBytes = static_cast<size_t>(across);
    m_map.assign(rowBytes * static_cast<size_t>(down), 0);
    m_down = down;
    // Growing from 5 rows to 8 keeps rows 0 to 3, moves old row 4 to row 7 and fills rows 4 to 6
    // anew. Shrinking from 8 to 5 keeps rows 0 to 3, moves old row 7 to row 4 and fills nothing.
    const int kept = std::min(down - 1, oldDown - 1);
    std::copy_n(old.begin(), rowBytes * static_cast<size_t>(kept), m_map.begin());
    std::copy_n(old.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<size_t>(oldDown - 1)), rowBytes,
                m_map.begin() + static_cast<std::ptrdiff_t>(rowBytes * static_cast<size_t>(down - 1)));
    for (int r = kept; r < down - 1; ++r) FillMiddleRow(r);
}

void CDialogBG::FreeTileMap() {
    m_map.clear();
    m_hasMap = false;
    m_across = 0;
    m_down = 0;
    m_style = kPlain;
}

void CDialogBG::DrawBackground(Point3 origin) {
    if (!m_hasMap || !s_settings.usable) return;
    const CPackedTexture* found = s_settings.background.Find();
    // The texture is looked up again for each draw, so the count tested at load time is tested
    // again before tile numbers up to 38 are used.
    if (!found || found->GetFrameCount() < kBackgroundImages) return;
    const CPackedTexture& background = *found;
    const int texture = background.GetTexture();
    IParchmentPainter& painter = ParchmentPainter();
    int tileX = origin.x;
    if (m_style == kScroll) {
        FrameRect piece[kRollerPieces];
        for (int i = 0; i < kRollerPieces; ++i) background.GetFrame(i, nullptr, piece[i]);
        const int w = GetWidth(), h = GetHeight();
        // The pieces are anchored to the four corners. Where a top and a bottom piece overlap, the
        // bottom one is drawn later and covers the other.
        const Point3 at[kRollerPieces] = {{origin.x, origin.y, 0},
                                          {origin.x + w - piece[1].width, origin.y, 0},
                                          {origin.x, origin.y + h - piece[2].height, 0},
                                          {origin.x + w - piece[3].width, origin.y + h - piece[3].height, 0}};
        for (int i = 0; i < kRollerPieces; ++i)
            painter.Picture(texture, piece[i].x, piece[i].y, at[i].x, at[i].y, piece[i].width, piece[i].height,
                            kOpaqueWhite);
        // The paper starts after the left roller, which is why the layout adds the roller widths
        // to the dialog but not to the map.
        tileX += piece[3].width;
    }
    const int size = s_settings.tileSize;
    for (int r = 0; r < m_down; ++r)
        for (int c = 0; c < m_across; ++c) {
            FrameRect tile;
            if (!background.GetFrame(GetTile(c, r), nullptr, tile)) continue;
            painter.Picture(texture, tile.x, tile.y, tileX + c * size, origin.y + r * size, size, size, kOpaqueWhite);
        }
}

// The pictures keep their own size and lie inside the rectangle: a right shadow 12 wide on a
// rectangle ending at 500 starts at 488.
void CDialogBG::DrawShadows(const Rect& rect) {
    DrawFirst(s_settings.drawing, rect.left, rect.top);
    const SettingsTexture& right = s_settings.shadowRight;
    if (right.hasFirst) DrawFirst(right, rect.right - right.first.width, rect.top);
    const SettingsTexture& bottom = s_settings.shadowBottom;
    if (bottom.hasFirst) DrawFirst(bottom, rect.left, rect.bottom - bottom.first.height);
}

} // namespace velmora
