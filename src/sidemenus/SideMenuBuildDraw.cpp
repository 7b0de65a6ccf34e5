// The build side menu on the screen: the category headline or the price
// of the chosen building, the reason it cannot be ordered, and the picture
// of the menu its slides show.
#include "sidemenus/SideMenuBuild.h"

#include "2DLib/ResourceTable.h"
#include "2DLib/TextLayout.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "parchments/FormattedText.h"
#include "parchments/ParchmentPainter.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/BuildingKinds.h"
#include "world/Town.h"
#include "world/World.h"

#include <climits>
#include <algorithm>
#include <array>
#include <string>

namespace velmora {

namespace {

constexpr int kBuildLeftMode = 1;
constexpr int kBuildRightMode = 2;
constexpr int kBuildCentreMode = 3;
constexpr int kBuildTextFont = 1;
// Numbers stand this far left of the picture after them.
constexpr int kBuildNumberGap = 4;
// The least room between two headings, or a name and its number, that
// still reads as a gap between words.
constexpr int kBuildHeadingGap = 6;
// The tools are counted in barrels, the other materials in loads.
constexpr int kBuildToolsMaterial = 2;

} // namespace

std::string CSideMenu_Build::DurationText(int32_t days) {
    // Long works are counted in weeks begun.
    if (days > 10) return std::to_string((days + 6) / 7) + " semanas";
    return std::to_string(days) + std::string(" días"_cp);
}

std::string CSideMenu_Build::StreetShareText(int32_t paved, int32_t total) {
    if (total > 0 && paved >= total) return "100%";
    const int32_t share = total > 0 ? std::clamp(paved, 0, total) * 100 / total : 0;
    std::string text;
    text += share >= 10 ? static_cast<char>('0' + share / 10) : ' ';
    text += static_cast<char>('0' + share % 10);
    text += '%';
    return text;
}

int32_t CSideMenu_Build::WellShare(int32_t wells, int32_t population) {
    // A town without citizens needs no well: nothing to divide by.
    if (population <= 0) return 0;
    return static_cast<int32_t>(int64_t{wells} * kWellShareScale / population);
}

void CSideMenu_Build::FormatCosts() {
    auto number = [](int32_t v) { return v > 0 ? std::to_string(v) : std::string(); };
    for (int i = 0; i < kBuildMaterials; ++i) {
        const auto at = static_cast<size_t>(i);
        m_materialTexts[at] = {number(m_order.need[at]), number(m_order.have[at]), number(m_order.shortfall[at])};
        m_short[at] = m_order.have[at] + m_order.shortfall[at] < m_order.need[at] ? 1 : 0;
    }
    m_goodsCost = std::to_string(m_order.materialsCost);
    m_totalCost = std::to_string(m_order.total);
    m_duration = DurationText(m_order.days);
    m_money = m_order.affordable;
    m_office = m_order.permitted;
    m_state = m_order.reason;
    m_costTick = State().world.tick;
}

std::vector<std::string> CSideMenu_Build::StatusLines() const {
    switch (m_state) {
    case kBuildAlreadyThere: return {"Este edificio ya ha sido construido"};
    case kBuildWallsFirst:
        return {"No se puede construir este edificio hasta que", "se hayan ampliado las murallas de la ciudad"};
    case kBuildPopulation: return {"Ya hay suficientes edificios de este tipo"};
    case kBuildTreasury: return {"La ciudad no dispone de suficiente oro"};
    case kBuildNoStreets: return {std::string("Todas las calles están pavimentadas."_cp)};
    case kBuildTooFewCitizens: return {std::string("La dotación de pozos ya es óptima."_cp)};
    default: break;
    }
    if (!m_office) return {"Tienes que abrir primero una oficina comercial."};
    if (std::any_of(m_short.begin(), m_short.end(), [](uint8_t s) { return s != 0; }))
        return {std::string("¡No tienes materiales suficientes!"_cp)};
    if (!m_money) return {std::string("¡No tienes dinero suficiente!"_cp)};
    if (m_noSite) return {"No queda sitio para este edificio."};
    const CTown* town = ShownTown();
    if (!town) return {};
    if (m_selectedKind == kWellKind)
        return {std::string("Dotación de pozos"_cp), std::to_string(WellShare(town->wells, town->population)) + "%"};
    if (m_selectedKind == kStreetKind)
        return {std::string("Proporción de calles"_cp), StreetShareText(town->streets, town->streetLimit)};
    return {};
}

void CSideMenu_Build::DrawSymbol(int id, int x, int y) const {
    const CPackedTexture* t = g_ResourceTable.FindByID(id);
    FrameRect r;
    if (t && t->GetFrame(0, nullptr, r))
        ParchmentPainter().Picture(t->GetTexture(), r.x, r.y, x, y, r.width, r.height, 0xFFFFFFFF);
}

void CSideMenu_Build::Draw(RenderTarget frame, Point3 origin) {
    CMenuBase::Draw(frame, origin);
    DrawOpenContent(frame, origin, [&](Point3 p) {
        IParchmentPainter& painter = ParchmentPainter();
        if (m_detail) {
            DrawDetails(p.x, p.y, p.x + GetWidth());
        } else {
            if (m_category > 4) m_category = 4;
            const std::string_view title = CategoryName(m_category);
            const int middle = p.x + GetWidth() / 2;
            painter.Text(kCaptionFont, kBuildCentreMode, middle + 1, p.y + m_headlineY + 1, title, kCaptionHighlight);
            painter.Text(kCaptionFont, kBuildCentreMode, middle, p.y + m_headlineY, title, kCaptionText);
            if (m_reputation) {
                CFormattedText text;
                text.Draw("\\cTodavía no puedes construir una oficina comercial ya que tu reputación no es aún lo "
                          "suficientemente alta. Comercia con esta ciudad para mejorar tu reputación."_cp,
                          p.x + 2 * m_margin, p.y + m_listTop + m_lineHeight, GetWidth() - 4 * m_margin, 0, kInk);
            }
        }
    });
}

int CSideMenu_Build::DrawTableHeadings(int textX, int edge, int y) const {
    // The number columns are narrower than their headings: each heading is
    // right-aligned over its column, and where one would run into the next
    // the headings take two rows, every other one a row lower, so each
    // reads whole. The upper row takes the blank line above the table, so
    // the table ends where it would and clears the buttons below it on a
    // small screen. y is the line after the duration.
    ITextMetrics& metrics = DefaultTextMetrics();
    const std::array<std::string, 4> headings = {"Material", "Requerido", std::string("Almacén"_cp), "Comprar"};
    std::array<int, 4> rights{};
    std::array<int, 4> lefts{};
    for (size_t i = 0; i < headings.size(); ++i) {
        const int width = metrics.TextWidth(kBuildTextFont, headings[i]);
        rights[i] = i == 0 ? textX + width : edge - static_cast<int>(3 - i) * m_columnWidth;
        lefts[i] = rights[i] - width;
    }
    bool crowded = false;
    for (size_t i = 1; i < headings.size(); ++i) crowded |= lefts[i] - rights[i - 1] < kBuildHeadingGap;
    if (!crowded) y += m_lineHeight;
    IParchmentPainter& painter = ParchmentPainter();
    for (size_t i = 0; i < headings.size(); ++i) {
        const int row = crowded && i % 2 == 1 ? y + m_lineHeight : y;
        painter.Text(kBuildTextFont, i == 0 ? kBuildLeftMode : kBuildRightMode, i == 0 ? textX : rights[i], row,
                     headings[i], kInk);
    }
    return y + (crowded ? 2 : 1) * m_lineHeight;
}

void CSideMenu_Build::DrawDetails(int left, int top, int right) {
    IParchmentPainter& painter = ParchmentPainter();
    ITextMetrics& metrics = DefaultTextMetrics();
    const int middle = (left + right) / 2;
    painter.Text(kCaptionFont, kBuildCentreMode, middle + 1, top + m_headlineY + 1, m_headline, kCaptionHighlight);
    painter.Text(kCaptionFont, kBuildCentreMode, middle, top + m_headlineY, m_headline, kCaptionText);

    const int textX = left + m_margin, edge = right - m_margin;
    int coinW = 0;
    if (const CPackedTexture* t = g_ResourceTable.FindByID(m_coinTexture)) {
        FrameRect r;
        if (t->GetFrame(0, nullptr, r)) coinW = r.width;
    }
    const int column3 = edge - coinW, column2 = column3 - m_columnWidth, column1 = column2 - m_columnWidth;
    int y = top + m_listTop;

    const uint32_t totalInk = m_state == kBuildTreasury || !m_money ? kShortInk : kInk;
    painter.Text(kBuildTextFont, kBuildLeftMode, textX, y, "Coste total del edificio:", totalInk);
    painter.Text(kBuildTextFont, kBuildRightMode, column3 - kBuildNumberGap, y, m_totalCost, totalInk);
    DrawSymbol(m_coinTexture, column3, y);
    y += m_lineHeight;
    painter.Text(kBuildTextFont, kBuildLeftMode, textX, y, std::string("Duración de la obra:"_cp), kInk);
    painter.Text(kBuildTextFont, kBuildRightMode, edge, y, m_duration, kInk);
    y = DrawTableHeadings(textX, edge, y + m_lineHeight);
    for (int i = 0; i < kBuildMaterials; ++i) {
        const auto at = static_cast<size_t>(i);
        const auto& texts = m_materialTexts[at];
        if (texts[0].empty()) continue;
        const int symbol = i == kBuildToolsMaterial ? kBarrelSymbolId : kLoadSymbolId;
        // A long name ends in an ellipsis before it reaches its first number.
        const int nameRoom = column1 - kBuildNumberGap - metrics.TextWidth(kBuildTextFont, texts[0]) -
                             kBuildHeadingGap - textX;
        painter.Text(kBuildTextFont, kBuildLeftMode, textX, y,
                     FitTextWidth(metrics, kBuildTextFont, std::string(GoodName(kBuildMaterialGoods[at])), nameRoom),
                     m_short[at] ? kShortInk : kInk);
        painter.Text(kBuildTextFont, kBuildRightMode, column1 - kBuildNumberGap, y, texts[0], kInk);
        DrawSymbol(symbol, column1, y);
        if (!texts[1].empty()) {
            painter.Text(kBuildTextFont, kBuildRightMode, column2 - kBuildNumberGap, y, texts[1], kInk);
            DrawSymbol(symbol, column2, y);
        }
        if (!texts[2].empty()) {
            painter.Text(kBuildTextFont, kBuildRightMode, column3 - kBuildNumberGap, y, texts[2], kInk);
            DrawSymbol(symbol, column3, y);
        }
        y += m_lineHeight;
    }
    // The goods' cost stands a blank line under the materials and the notice
    // two lines under it. On a low screen the buttons rise towards the
    // table: those blank lines give way, the one under the cost first, so
    // that the notice ends above the highest button shown.
    const std::vector<std::string> status = StatusLines();
    int before = m_lineHeight, after = 2 * m_lineHeight;
    int buttonsTop = INT_MAX;
    for (const CKestrelButton& b : m_actions)
        if (b.IsVisible()) buttonsTop = std::min(buttonsTop, top + b.GetY() - GetY());
    if (buttonsTop != INT_MAX && !status.empty()) {
        int over = y + before + after + static_cast<int>(status.size()) * metrics.FontHeight(kBuildTextFont) - buttonsTop;
        const int fromAfter = std::clamp(over, 0, m_lineHeight);
        after -= fromAfter;
        over -= fromAfter;
        before -= std::clamp(over, 0, m_lineHeight);
    }
    y += before;
    painter.Text(kBuildTextFont, kBuildLeftMode, textX, y, std::string("Coste de las mercancías:"_cp),
                 m_money ? kInk : kShortInk);
    painter.Text(kBuildTextFont, kBuildRightMode, column3 - kBuildNumberGap, y, m_goodsCost, kInk);
    DrawSymbol(kMoneySymbolId, column3, y);
    y += after;

    const bool share = m_state == kBuildPossible && m_office && m_money && status.size() == 2 &&
                       (m_selectedKind == kWellKind || m_selectedKind == kStreetKind);
    if (share) {
        painter.Text(kBuildTextFont, kBuildLeftMode, textX, y, status[0], kInk);
        painter.Text(kBuildTextFont, kBuildRightMode, edge, y, status[1], kInk);
        return;
    }
    for (const std::string& line : status) {
        painter.Text(kBuildTextFont, kBuildCentreMode, middle, y, line, kStatusInk);
        y += metrics.FontHeight(kBuildTextFont);
    }
}

void CSideMenu_Build::RenderToCache() {
    CMenuBase::RenderToCache();
    DrawOnCache([this](int cache, Point3 shift) {
        // The slide shows the buttons the open menu will show, each only
        // while it is drawn.
        auto drawShown = [&](CKestrelButton& b) {
            const bool visible = b.IsVisible();
            b.SetVisible(true);
            b.Draw(cache, shift);
            b.SetVisible(visible);
        };
        if (m_detail) {
            drawShown(m_actions[kBackButton]);
            if (m_selectedKind >= kWallKind && m_selectedKind <= kWallKind + 3) drawShown(m_actions[kWallButton]);
            else if (m_selectedKind == kStreetKind) drawShown(m_actions[kStreetButton]);
            else if (m_selectedKind == kWellKind) drawShown(m_actions[kWellButton]);
        } else {
            for (int i = 0; i < kKindButtons; ++i)
                if (m_kinds[static_cast<size_t>(i)] != kNoKind) drawShown(m_kindButtons[static_cast<size_t>(i)]);
        }
    });
}

} // namespace velmora
