// The expedition window's picture: the framed paper, the title band, the
// chart with the player's discoveries, the markers and stops, and the words
// of the pick and of the convoy.
#include "buildings/ExpeditionParchment.h"

#include "2DLib/ResourceTable.h"
#include "2DLib/TextLayout.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "parchments/ParchmentPainter.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/DiscoveryRecord.h"
#include "world/ForeignPlace.h"
#include "world/World.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

namespace {

constexpr int kExpeditionLeftText = 1, kExpeditionCentredText = 3;
constexpr int kExpeditionSmallFont = 1;
constexpr int kExpeditionStopFont = 0;
constexpr uint32_t kExpeditionInk = 0xFF000000;
constexpr uint32_t kExpeditionWarning = 0xFFFF0000;
// The fog over the unknown parts of the chart, at most this opaque.
constexpr uint32_t kExpeditionFogColour = 0x003C3020;
constexpr int kExpeditionFogMost = 120;
// A stop's number stands beside its marker, on the other side near the
// chart's left edge.
constexpr int kExpeditionNumberShift = 8;
constexpr int kExpeditionNumberFlipX = 24;
// The rows of words below the chart, from its bottom edge.
constexpr int kExpeditionHintRow = 4;
constexpr int kExpeditionPlaceRow = 22;
constexpr int kExpeditionOfferRow = 44;
constexpr int kExpeditionDemandRow = 66;
constexpr int kExpeditionQuestionRow = 144;
constexpr int kExpeditionWarningRow = 208;
constexpr int kExpeditionGoodsX[2] = {160, 310};
constexpr int kExpeditionToggleLeft[2] = {135, 285};
constexpr int kExpeditionStopNameGap = 4;
// The frame's nine pieces: corners, edges and the paper inside.
enum ExpeditionFramePiece : int {
    kFrameTopLeft,
    kFrameTop,
    kFrameTopRight,
    kFrameLeft,
    kFrameInside,
    kFrameRight,
    kFrameBottomLeft,
    kFrameBottom,
    kFrameBottomRight
};

// Draws frame `frame` of texture `id` at (x, y), cut to w x h (0: whole).
bool ExpeditionPiece(int id, int frame, int x, int y, int w = 0, int h = 0) {
    int texture = 0;
    FrameRect r;
    if (!g_ResourceTable.GetFrame(id, frame, &texture, r) || texture == 0) return false;
    ParchmentPainter().Picture(texture, r.x, r.y, x, y, w > 0 ? std::min(w, r.width) : r.width,
                               h > 0 ? std::min(h, r.height) : r.height, kOpaqueWhite);
    return true;
}

FrameRect ExpeditionPieceSize(int id, int frame) {
    int texture = 0;
    FrameRect r;
    if (!g_ResourceTable.GetFrame(id, frame, &texture, r)) return FrameRect{};
    return r;
}

// Tiles a piece over a rectangle.
void ExpeditionTile(int id, int frame, int left, int top, int right, int bottom) {
    const FrameRect r = ExpeditionPieceSize(id, frame);
    if (r.width <= 0 || r.height <= 0) return;
    for (int y = top; y < bottom; y += r.height)
        for (int x = left; x < right; x += r.width) ExpeditionPiece(id, frame, x, y, right - x, bottom - y);
}

// How opaque the fog lies over a pixel of the discovery picture: the fog's
// value gives most of it, a point seen clears it.
uint32_t ExpeditionFogAlpha(uint8_t value) {
    const int alpha = (255 - int{value}) * kExpeditionFogMost / (255 - CDiscoveryRecord::kFog);
    return static_cast<uint32_t>(std::clamp(alpha, 0, kExpeditionFogMost));
}

} // namespace

void CExpeditionParchment::FreeOverlay() {
    if (m_overlay != 0) rdx_FreeMemoryTexture(m_overlay);
    m_overlay = 0;
}

int CExpeditionParchment::CreateDiscoveryTexture(const CDiscoveryRecord& view, const CExpeditionTable& map,
                                                 bool* worldView, uint32_t* found) {
    std::vector<uint8_t> pixels;
    const bool zoomed = view.RenderMap(map, pixels, found);
    if (worldView) *worldView = zoomed;
    const int texture = rdx_CreateMemoryTexture(kChartWidth, kChartHeight, kRdxFormatArgb32);
    if (texture == 0) return 0;
    // The fog is drawn with its alpha: the chart's sea and coasts show under
    // it, clear round the places found. Without the flag its colour covered
    // the whole chart.
    rdx_ChangeTextureFlags(texture, rdx_ChangeTextureFlags(texture, 0) | kRdxFlagAlpha);
    RdxLockInfo out{};
    if (!rdx_LockTexture(texture, &out, kRdxLockRead | kRdxLockWrite)) return texture;
    for (int y = 0; y < kChartHeight && y < out.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(out.pixels) + static_cast<ptrdiff_t>(y) * out.pitch);
        for (int x = 0; x < kChartWidth && x < out.width; ++x)
            row[x] = ExpeditionFogAlpha(pixels[static_cast<size_t>(y) * kChartWidth + static_cast<size_t>(x)]) << 24 |
                     kExpeditionFogColour;
    }
    rdx_UnlockTexture(texture);
    return texture;
}

void CExpeditionParchment::RenderOverlay(const CDiscoveryRecord& view, const CExpeditionTable& map) {
    FreeOverlay();
    m_overlay = CreateDiscoveryTexture(view, map, &m_worldView, &m_regions);
}

void CExpeditionParchment::DrawFrame(Point3 p) const {
    const int w = GetWidth(), h = GetHeight();
    const FrameRect corner = ExpeditionPieceSize(m_frameId, kFrameTopLeft);
    const int cw = std::max(corner.width, 0), ch = std::max(corner.height, 0);
    ExpeditionTile(m_frameId, kFrameInside, p.x, p.y, p.x + w, p.y + h);
    ExpeditionTile(m_frameId, kFrameTop, p.x + cw, p.y, p.x + w - cw, p.y + ch);
    ExpeditionTile(m_frameId, kFrameBottom, p.x + cw, p.y + h - ch, p.x + w - cw, p.y + h);
    ExpeditionTile(m_frameId, kFrameLeft, p.x, p.y + ch, p.x + cw, p.y + h - ch);
    ExpeditionTile(m_frameId, kFrameRight, p.x + w - cw, p.y + ch, p.x + w, p.y + h - ch);
    ExpeditionPiece(m_frameId, kFrameTopLeft, p.x, p.y);
    ExpeditionPiece(m_frameId, kFrameTopRight, p.x + w - cw, p.y);
    ExpeditionPiece(m_frameId, kFrameBottomLeft, p.x, p.y + h - ch);
    ExpeditionPiece(m_frameId, kFrameBottomRight, p.x + w - cw, p.y + h - ch);
    // The title band across the top, the title on it with its light shadow.
    const FrameRect band = ExpeditionPieceSize(kTitleBandId, 0);
    const int bandX = p.x + (w - band.width) / 2;
    const int bandY = p.y + std::max((m_titleHeight + m_left - band.height) / 2, 0);
    ExpeditionPiece(kTitleBandId, 0, bandX, bandY);
    const std::string title("Iniciar expedición"_cp);
    const int titleY = bandY + (band.height - DefaultTextMetrics().FontHeight(kCaptionFont)) / 2;
    IParchmentPainter& painter = ParchmentPainter();
    painter.Text(kCaptionFont, kExpeditionCentredText, p.x + w / 2 + 1, titleY + 1, title, kCaptionHighlight);
    painter.Text(kCaptionFont, kExpeditionCentredText, p.x + w / 2, titleY, title, kCaptionText);
}

void CExpeditionParchment::DrawChart(Point3 c) const {
    ExpeditionPiece(m_worldView ? m_backId + 1 : m_backId, 0, c.x, c.y, kChartWidth, kChartHeight);
    if (m_overlay != 0) ParchmentPainter().Picture(m_overlay, 0, 0, c.x, c.y, kChartWidth, kChartHeight, kOpaqueWhite);
    const int markers = m_backId + 2;
    auto mark = [&](int frame, ExpeditionPoint at) {
        const FrameRect r = ExpeditionPieceSize(markers, frame);
        ExpeditionPiece(markers, frame, c.x + at.x - r.width / 2, c.y + at.y - r.height / 2);
    };
    for (int i = 0; i < kDestinations; ++i)
        if (m_marked[static_cast<size_t>(i)]) mark(kDestinationMarker, m_markers[static_cast<size_t>(i)]);
    if (m_point.x >= 0) mark(kChosenMarker, m_point);
    IParchmentPainter& painter = ParchmentPainter();
    for (int k = 0; k < kStops; ++k) {
        const Stop& s = m_stops[static_cast<size_t>(k)];
        if (s.x < 0) continue;
        mark(kStopMarker, {s.x, s.y});
        const int nx = s.x < kExpeditionNumberFlipX ? s.x + kExpeditionNumberShift : s.x - kExpeditionNumberShift - 6;
        const std::string number = std::to_string(k + 1);
        painter.Text(kExpeditionStopFont, kExpeditionLeftText, c.x + nx, c.y + s.y - 6, number, kExpeditionInk);
    }
}

void CExpeditionParchment::DrawTexts(const CGameState& state, Point3 p) const {
    IParchmentPainter& painter = ParchmentPainter();
    const int w = GetWidth();
    const int chartBottom = p.y + m_titleHeight + m_left + kChartHeight;
    const int left = p.x + 2 * m_left;
    auto words = [&](int x, int y, std::string_view text, uint32_t colour = kExpeditionInk) {
        painter.Text(kExpeditionSmallFont, kExpeditionLeftText, x, y, text, colour);
    };
    painter.Text(kExpeditionSmallFont, kExpeditionCentredText, p.x + w / 2, chartBottom + kExpeditionHintRow,
                 "Elige un destino en el mapa.", kExpeditionInk);
    words(left, chartBottom + kExpeditionPlaceRow, "Lugar elegido:");
    words(left, chartBottom + kExpeditionOfferRow, "Oferta:");
    words(left, chartBottom + kExpeditionDemandRow, "Demanda:");
    // What is chosen: a place with its goods, a coast, or nothing yet.
    const int goodsShift = m_toggles[0].GetWidth() > 0 ? m_toggles[0].GetWidth() + 4 : 0;
    if (m_chosen < kDestinations) {
        words(p.x + kExpeditionGoodsX[0], chartBottom + kExpeditionPlaceRow, PlaceText(state, m_chosen));
        const CForeignPlace& place = state.world.foreignPlaces[m_chosen];
        for (size_t g = 0; g < 2; ++g) {
            // The goods stand right of the trade switches.
            const int x = p.x + std::max(kExpeditionGoodsX[g], kExpeditionToggleLeft[g] + goodsShift);
            words(x, chartBottom + kExpeditionOfferRow, GoodName(place.sells[g]));
            words(x, chartBottom + kExpeditionDemandRow, GoodName(place.buys[g]));
        }
    } else if (m_point.x >= 0) {
        words(p.x + kExpeditionGoodsX[0], chartBottom + kExpeditionPlaceRow, "Costa");
    } else if (!m_noPointYet) {
        words(p.x + kExpeditionGoodsX[0], chartBottom + kExpeditionPlaceRow, std::string("Ningún objetivo"_cp));
    }
    // Beside each set stop the name of its place.
    for (int k = 0; k < kStops; ++k) {
        const Stop& s = m_stops[static_cast<size_t>(k)];
        if (s.x < 0) continue;
        const CKestrelButton& b = m_stopButtons[static_cast<size_t>(k)];
        words(b.GetX() - GetX() + p.x + b.GetWidth() + kExpeditionStopNameGap, b.GetY() - GetY() + p.y + 4,
              PlaceText(state, s.destination));
    }
    const int half = (w - 4 * m_left) / 2;
    m_text.Draw("\\f1_" + std::string("¿Cuánto oro quieres asignar a la expedición?"_cp), left,
                chartBottom + kExpeditionQuestionRow, half - m_left, 0, kExpeditionInk);
    m_text.Draw("\\f1_" + std::string("¿Qué ordenes quieres dar a la expedición?"_cp), p.x + w / 2 + m_left,
                chartBottom + kExpeditionQuestionRow, half - m_left, 0, kExpeditionInk);
    const std::string worn = WornShipsSentence();
    if (!worn.empty())
        m_text.Draw("\\f1_" + worn, left, chartBottom + kExpeditionWarningRow, w - 4 * m_left, 0, kExpeditionWarning);
}

void CExpeditionParchment::Draw(RenderTarget frame, Point3 origin) {
    if (!m_shown || !IsVisible()) return;
    const Point3 p{GetX() + origin.x, GetY() + origin.y, 0};
    const int previous = frame ? rdx_SetRenderDest(frame) : 0;
    DrawFrame(p);
    DrawChart({p.x + m_left, p.y + m_titleHeight + m_left, 0});
    DrawTexts(TheSession().State(), p);
    if (previous) rdx_SetRenderDest(previous);
}

} // namespace velmora
