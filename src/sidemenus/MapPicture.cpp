/*
 * Turns a letter's piece mask and target into a 32-bit picture texture. CreateMapPicture reads the
 * piece size from the piece texture, lets PlaceMapExcerpt choose the chart area, and has
 * CopyAgedChart fill the picture through AgedPaperColour. It then draws the held pieces and the
 * marker on top, and a last pass over the pixels settles the alpha of each grid cell. Direct pixel
 * access happens only between a lock and its unlock, and the drawing runs while the picture is
 * unlocked.
 */
#include "sidemenus/MapPicture.h"

#include "2DLib/ResourceTable.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "world/Letter.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace velmora {

namespace {

constexpr int kMapPieceGrid = 3;
// Both lock modes at once: the picture is read and written.
constexpr int kLockReadWrite = kRdxLockRead | kRdxLockWrite;

// Rows lie pitch bytes apart, which may be more than width * 4, so the offset is added in bytes
// before the cast.
uint32_t* PictureRow(const RdxLockInfo& info, int y) {
    return reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(info.pixels) + static_cast<size_t>(y) * size_t(info.pitch));
}

// Fills the picture from the chart when the chart holds the whole excerpt;
// false (nothing read) otherwise.
bool CopyAgedChart(int chartTexture, const MapExcerpt& at, const RdxLockInfo& picture) {
    if (chartTexture == 0) return false;
    RdxLockInfo chart{};
    const void* pixels = rdx_LockTexture(chartTexture, &chart, kRdxLockRead);
    // Only right and bottom are tested, because PlaceMapExcerpt moves left and top up to their own
    // minimum. An 8-bit chart also needs its palette, and the pitch must cover a full row.
    const bool usable = pixels && chart.width >= kMapPictureRight && chart.height >= kMapPictureBottom &&
                        ((chart.bitsPerPixel == 8 && chart.palette && chart.pitch >= chart.width) ||
                         (chart.bitsPerPixel == 32 && chart.pitch >= chart.width * 4));
    if (usable) {
        // For an 8-bit chart the 256 palette entries are aged once, so each pixel costs one
        // lookup.
        std::array<uint32_t, 256> aged{};
        if (chart.bitsPerPixel == 8)
            for (size_t i = 0; i < aged.size(); ++i) aged[i] = AgedPaperColour(chart.palette[i]);
        for (int i = 0; i < picture.height; ++i) {
            const uint8_t* src = static_cast<const uint8_t*>(pixels) + static_cast<size_t>(at.top + i) * size_t(chart.pitch);
            uint32_t* dst = PictureRow(picture, i);
            for (int j = 0; j < picture.width; ++j) {
                const int x = at.left + j;
                if (chart.bitsPerPixel == 8) {
                    dst[j] = aged[src[x]];
                } else {
                    uint32_t v;
                    std::memcpy(&v, src + size_t(x) * 4, 4);
                    dst[j] = AgedPaperColour(v);
                }
            }
        }
    }
    // The lock succeeded even if the chart proved unusable, so it is released on both paths.
    if (pixels) rdx_UnlockTexture(chartTexture);
    return usable;
}

// The cell is cut at the right and bottom edge only; left and top must not be negative. Zero also
// clears the alpha byte.
void ClearPicture(const RdxLockInfo& picture, int left, int top, int w, int h) {
    for (int i = top; i < top + h && i < picture.height; ++i)
        for (int j = left; j < left + w && j < picture.width; ++j) PictureRow(picture, i)[j] = 0;
}

// Only the alpha byte changes: 0x00123456 becomes 0xFF123456.
void SolidPicture(const RdxLockInfo& picture, int left, int top, int w, int h) {
    for (int i = top; i < top + h && i < picture.height; ++i)
        for (int j = left; j < left + w && j < picture.width; ++j) PictureRow(picture, i)[j] |= 0xFF000000u;
}

} // namespace

// Keeps left + ox == x and top + oy == y, so the marker stays on the target when the excerpt is
// pushed back inside the bounds. With w = 64 the excerpt is 192 wide: x = 100 gives left 4, which
// moves to 68 while ox drops from 96 to 32.
MapExcerpt PlaceMapExcerpt(int x, int y, int w, int h) {
    MapExcerpt e;
    const int width = kMapPieceGrid * w, height = kMapPieceGrid * h;
    e.left = x - width / 2;
    e.top = y - height / 2;
    e.ox = width / 2;
    e.oy = height / 2;
    if (e.left < kMapPictureLeft) {
        e.ox += e.left - kMapPictureLeft;
        e.left = kMapPictureLeft;
    } else if (e.left + width > kMapPictureRight) {
        e.ox += e.left + width - kMapPictureRight;
        e.left = kMapPictureRight - width;
    }
    if (e.top < kMapPictureTop) {
        e.oy += e.top - kMapPictureTop;
        e.top = kMapPictureTop;
    } else if (e.top + height > kMapPictureBottom) {
        e.oy += e.top + height - kMapPictureBottom;
        e.top = kMapPictureBottom - height;
    }
    return e;
}

// Spreads values away from 128: 100 becomes 100 - 14 = 86, and 200 becomes 200 + 36 = 236. The
// clamp catches both ends, as 40 gives -4, and AgedPaperColour passes in sums above 255.
uint8_t AgedPaperCurve(int v) {
    const int f = v >= 128 ? v + ((v / 2) & 63) : v - (128 - v) / 2;
    return static_cast<uint8_t>(std::clamp(f, 0, 255));
}

// Only the mean brightness of the colour counts. 0xFF646464 has t = 100 and u = 50, so red is
// curve(150) = 161, green curve(100) = 86 and blue curve(50) = 11.
uint32_t AgedPaperColour(uint32_t argb) {
    const int b0 = argb & 0xFF, b1 = (argb >> 8) & 0xFF, b2 = (argb >> 16) & 0xFF;
    const int t = (b0 + b1 + b2) / 3;
    const int u = t / 2;
    return (argb & 0xFF000000u) | uint32_t(AgedPaperCurve(t + u)) << 16 | uint32_t(AgedPaperCurve(t)) << 8 |
           AgedPaperCurve(u);
}

int CreateMapPicture(const CLetter& letter, int chartTexture, const CResourceTable& resources) {
    const uint16_t mask = letter.U16At(10);
    const int x = letter.U16At(12), y = letter.U16At(14);

    const CPackedTexture* piece = resources.FindByID(kMapPieceTexture);
    const int pieceTexture = piece ? piece->GetTexture() : 0;
    int w = 0, h = 0;
    // The size is read through a lock; if that fails, w and h stay 0 and the piece counts as
    // missing.
    RdxLockInfo info{};
    if (pieceTexture != 0 && rdx_LockTexture(pieceTexture, &info, kRdxLockRead)) {
        w = info.width;
        h = info.height;
        rdx_UnlockTexture(pieceTexture);
    }
    // Without its piece the picture shows nothing, at the usual size.
    const bool havePiece = w > 0 && h > 0 && w <= kMapPictureRight / kMapPieceGrid && h <= kMapPictureBottom / kMapPieceGrid;
    if (!havePiece) w = h = kMapPieceFallbackSide;
    const int width = kMapPieceGrid * w, height = kMapPieceGrid * h;

    // Drawn with its alpha: a piece not yet held is cleared to nothing, so
    // the letter's paper shows there, never a black block.
    const int picture = rdx_CreateMemoryTexture(width, height, kRdxFormatArgb32);
    if (picture == 0) return 0;
    rdx_ChangeTextureFlags(picture, rdx_ChangeTextureFlags(picture, 0) | kRdxFlagAlpha);
    RdxLockInfo out{};
    if (!rdx_LockTexture(picture, &out, kLockReadWrite)) return picture;
    const MapExcerpt at = PlaceMapExcerpt(x, y, w, h);
    const bool charted = havePiece && CopyAgedChart(chartTexture, at, out);
    if (!charted) ClearPicture(out, 0, 0, width, height);
    rdx_UnlockTexture(picture);
    if (!charted) return picture;

    // The previous clipping, destination and colour are kept here and put back before returning,
    // since they are shared drawing state.
    const int oldClip = rdx_Set2dClippingMode(0);
    const int oldDest = rdx_SetRenderDest(picture);
    const uint32_t oldColour = rdx_SetConstantColor(0xFFFFFFFFu);
    rdx_SetRenderSource(pieceTexture);
    // Bit n stands for column n % 3 and row n / 3: bit 5 is the last cell of the middle row. Mask
    // bits from 9 up are ignored.
    for (int bit = 0; bit < kMapPieceGrid * kMapPieceGrid; ++bit)
        if (mask & (1u << bit)) rdx_DrawBitmapRect(0, 0, (bit % kMapPieceGrid) * w, (bit / kMapPieceGrid) * h, w, h);

    const CPackedTexture* marker = resources.FindByID(kMapMarkerTexture);
    int markerTexture = 0;
    FrameRect frame;
    if (marker && marker->GetFrameCount() > kMapMarkerFrame && marker->GetFrame(kMapMarkerFrame, &markerTexture, frame) &&
        markerTexture != 0) {
        rdx_SetRenderSource(markerTexture);
        // Half the frame size is taken off so that the marker's centre, not its corner, lies on
        // the target.
        rdx_DrawBitmapRect(frame.x, frame.y, at.ox - frame.width / 2, at.oy - frame.height / 2, frame.width,
                           frame.height);
    }

    // The pieces he does not hold are cut away, a marker on them too; the
    // ones he holds are solid whatever the chart's colours carry on top.
    if (rdx_LockTexture(picture, &out, kLockReadWrite)) {
        for (int bit = 0; bit < kMapPieceGrid * kMapPieceGrid; ++bit) {
            const int left = (bit % kMapPieceGrid) * w, top = (bit / kMapPieceGrid) * h;
            if (mask & (1u << bit)) SolidPicture(out, left, top, w, h);
            else ClearPicture(out, left, top, w, h);
        }
        rdx_UnlockTexture(picture);
    }
    rdx_Set2dClippingMode(oldClip);
    rdx_SetConstantColor(oldColour);
    rdx_SetRenderDest(oldDest);
    return picture;
}

} // namespace velmora
