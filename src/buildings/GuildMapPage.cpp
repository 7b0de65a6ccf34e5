// The guild window's chart of the trading posts found in the south (page
// 5), with the details of the post under the pointer, and the local
// merchant's contracts with the posts (page 8).
#include "buildings/GuildParchment.h"

#include "2DLib/RDXFont.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "buildings/ExpeditionParchment.h"
#include "parchments/ParchmentPainter.h"
#include "sim/GameState.h"
#include "world/DiscoveryRecord.h"
#include "world/Merchant.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr int kGuildMapTop = 100;
// Taken off a mark's x and y when drawing, so the marker picture starts three pixels left of and
// above the point that HoveredTradingPost measures from.
constexpr int kGuildMarkerCorner = 3;
constexpr int kGuildDetailsFont = 0;
constexpr int kGuildDiscovererX = 50;
constexpr int kGuildGoodsX = 120;
constexpr int kGuildContractsInset = 30;

} // namespace

// The chart is centred across the window. DrawTradingPostMap works out the same corner from its
// own origin, so a change to one must be made in the other or the pointer will miss the marks.
Point3 CGuildParchment::MapOrigin() const {
    return {GetX() + (GetWidth() - CExpeditionParchment::kChartWidth) / 2, GetY() + kGuildMapTop, 0};
}

// Rebuilds picture and marks together. The old texture is freed first because the handle is about
// to be overwritten, and the hovered index is dropped because it belonged to the old marks.
void CGuildParchment::RenderTradingPostMap() {
    if (m_discoveryTexture) rdx_FreeMemoryTexture(m_discoveryTexture);
    m_discoveryTexture = 0;
    const CGameState& state = State();
    const CMerchant* me = LocalMerchantRecord();
    // Without a local merchant the chart falls back to the discoveries shared by all.
    const CDiscoveryRecord known = me ? me->GetDiscoveryView(state.world.sharedDiscovery) : state.world.sharedDiscovery;
    const CExpeditionTable* chart = &state.expeditions;
    // When the game state holds no loaded chart table, the window loads one of its own, once, and
    // keeps it for later calls.
    if (!chart->IsLoaded()) {
        if (!m_ownChart.IsLoaded()) m_ownChart.Load();
        chart = &m_ownChart;
    }
    // This call also writes m_mapZoomed and m_foundPosts, which the next line reads, so the order
    // matters.
    m_discoveryTexture = CExpeditionParchment::CreateDiscoveryTexture(known, *chart, &m_mapZoomed, &m_foundPosts);
    const TradingPostEntries entries = BuildTradingPostEntries(state, m_foundPosts, m_mapZoomed);
    m_posts.assign(entries.begin(), entries.end());
    m_hoveredPost = -1;
}

void CGuildParchment::PrepareTradingPostMap() { RenderTradingPostMap(); }

bool CGuildParchment::UpdateTradingPostMap() {
    // The flag is cleared before drawing, so one change leads to one rebuild. Returning true makes
    // Update repaint the window.
    if (!m_mapChanged) return false;
    m_mapChanged = false;
    RenderTradingPostMap();
    return true;
}

void CGuildParchment::HoverTradingPost(Point3 point) {
    // m_posts is empty until the map page has been prepared, and FreePageData empties it again.
    if (m_posts.empty()) return;
    const Point3 map = MapOrigin();
    const uint16_t post = HoveredTradingPost(m_posts, point.x - map.x, point.y - map.y);
    const int hovered = post == kNoTradingPost ? -1 : post;
    // Pointer moves that stay on the same mark, or stay off all marks, cost no repaint.
    if (hovered == m_hoveredPost) return;
    m_hoveredPost = hovered;
    if (m_visibleFlag) Repaint();
}

void CGuildParchment::DrawTradingPostMap(Point3 at) {
    const int width = CExpeditionParchment::kChartWidth, height = CExpeditionParchment::kChartHeight;
    const int left = at.x + (GetWidth() - width) / 2, top = at.y + kGuildMapTop, bottom = top + height;
    // Only the chart and its marks depend on this clip test; the details below lie outside the
    // rectangle and are drawn either way.
    if (ParchmentPainter().IsInClip(Rect{left, top, left + width, bottom})) {
        // Three pictures follow each other from idBack: the normal chart, the enlarged one, and
        // the marker used below.
        DrawPicture(m_settings.idBack + (m_mapZoomed ? 1 : 0), 0, left, top);
        if (m_discoveryTexture) ParchmentPainter().Picture(m_discoveryTexture, 0, 0, left, top, width, height, kOpaqueWhite);
        for (const TradingPostEntry& e : m_posts)
            if (e.shown)
                DrawPicture(m_settings.idBack + 2, 0, left + e.x - kGuildMarkerCorner, top + e.y - kGuildMarkerCorner);
    }
    if (m_hoveredPost < 0 || static_cast<size_t>(m_hoveredPost) >= m_posts.size()) return;
    const TradingPostEntry& e = m_posts[static_cast<size_t>(m_hoveredPost)];
    if (!e.shown) return;
    // One and a half font heights per row. With a height of 14 a row is 21, so the place stands 63
    // below the chart and the offer 147 below.
    const int p = GetFont(kGuildDetailsFont).GetHeight() * 3 / 2;
    const std::string font = "\\f0_";
    Block(font + e.place, left, bottom + 3 * p, width);
    Block(font + e.date, left, bottom + 4 * p, width);
    Block(font + e.discoverer, left + kGuildDiscovererX, bottom + 5 * p, width - kGuildDiscovererX);
    Block(font + "Demanda", left, bottom + 6 * p, kGuildGoodsX);
    Block(font + e.wanted, left + kGuildGoodsX, bottom + 6 * p, width - kGuildGoodsX);
    Block(font + "Oferta", left, bottom + 7 * p, kGuildGoodsX);
    Block(font + e.offered, left + kGuildGoodsX, bottom + 7 * p, width - kGuildGoodsX);
}

// ---- Page 8: the contracts ----------------------------------------------------------

void CGuildParchment::PrepareContracts() {
    // Capping keeps a large merchant number from wrapping in the cast: 65536 would otherwise
    // become 0 and list merchant 0's contracts.
    m_contracts = BuildContractStrings(State(), static_cast<uint16_t>(std::min<uint32_t>(LocalMerchant(), 0xFFFF)));
    // The scroll list has to know the new row count before the page is drawn or scrolled.
    SizeScrollList(static_cast<int>(m_contracts.size()));
}

bool CGuildParchment::UpdateContracts() {
    HideListingButtons();
    return m_scroll.Update();
}

void CGuildParchment::RefreshContracts() {
    // Only the contract page holds the lines and the list's size.
    if (!IsShown() || m_page != kContractsPage) return;
    PrepareContracts();
    Repaint();
}

void CGuildParchment::DrawContracts(Point3 at) {
    const int right = at.x + GetWidth() - kGuildContractsInset;
    if (m_contracts.empty()) {
        Block("\\f1_" + std::string(kNoContractsText), at.x + kGuildContractsInset, at.y + kGuildMapTop,
              GetWidth() - 2 * kGuildContractsInset);
        return;
    }
    DrawScrolledRows(at, right, static_cast<int>(m_contracts.size()), [&](int i, int left, int y, int width, int) {
        Block("\\f1_" + m_contracts[static_cast<size_t>(i)] + " ", left, y, width);
    });
}

} // namespace velmora
