/*
 * Shows one town's market as a ledger of goods, on a page of stock and prices, one of weekly
 * production or one of weekly consumption. Update recomputes the figures from the game state while
 * the window is shown and asks for a redraw only when they differ from the kept ones. Draw paints
 * from those kept figures and does not read the town itself. What the second and third figure of a
 * row mean depends on the page, so Compute, the column layouts and DrawPage have to change
 * together.
 */
#include "buildings/MarketHallParchment.h"

#include "2DLib/PackedTexture/PackedTexture.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextLayout.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/Session.h"
#include "buildings/BuildingMenu.h"
#include "common/Cp1252.h"
#include "common/Saturating.h"
#include "parchments/ParchmentPainter.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/Kontor.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/GoodMakers.h"
#include "world/TownUnit.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {

constexpr int kHallAlignRight = 2;
constexpr int kHallHeadingFont = 0;
constexpr int kHallRowFont = 1;
constexpr uint32_t kHallInk = 0xFF000000;
constexpr int kHallNoteLineHeight = 20;

// Where each page puts its headings and its figures (x from the left edge).
struct HallColumn {
    std::string_view heading;
    int headingX;
    int valueX;
};
struct HallPageLayout {
    std::array<HallColumn, 5> columns;
    int count;
};
// Headings and figures are both right-aligned at their x, with each figure column ending 20 to the
// left of its heading to leave room for the symbol. The first column's valueX stays 0 because the
// goods' names are placed by kNameRight instead. The table's order is the page number.
const std::array<HallPageLayout, CMarketHallParchment::kPages>& HallLayouts() {
    static const std::array<HallPageLayout, CMarketHallParchment::kPages> layouts = {{
        {{{{"Mercancías"_cp, 100, 0}, {"Reservas"_cp, 180, 160}, {"Compra"_cp, 260, 240}, {"Venta"_cp, 340, 320}}},
         4},
        {{{{"Mercancías"_cp, 100, 0}, {"Reservas"_cp, 180, 160}, {"Ciudad"_cp, 260, 240}, {"Mercader"_cp, 340, 320}}},
         4},
        {{{{"Mercancías"_cp, 100, 0},
           {"Reservas"_cp, 160, 140},
           {"Ciudad"_cp, 220, 200},
           {"Fábricas"_cp, 290, 270},
           {"Total"_cp, 350, 330}}},
         5},
    }};
    return layouts;
}

// A week of a daily figure in units, rounded as the hall shows it; the
// figure times seven is taken in 64 bits, so no town's flow overflows it.
int32_t HallWeekInUnits(int64_t daily, int32_t unit) {
    // For example, 3 a day at 10 to the unit gives 21 / 10 + 0.5 = 2.6, shown as 2. The clamp
    // comes before the cast because converting a float outside the range of int32_t is undefined.
    const float v = static_cast<float>(daily * CMarketHallParchment::kDaysInWeek) / static_cast<float>(unit) + 0.5f;
    return static_cast<int32_t>(std::clamp(v, -2.0e9f, 2.0e9f));
}

int32_t HallRoundedUnits(int32_t amount, int32_t unit) {
    return static_cast<int32_t>(static_cast<float>(amount) / static_cast<float>(unit) + 0.5f);
}

void DrawHallSymbol(int id, int x, int y) {
    const CPackedTexture* t = g_ResourceTable.FindByID(id);
    FrameRect r;
    if (t && t->GetFrame(0, nullptr, r))
        ParchmentPainter().Picture(t->GetTexture(), r.x, r.y, x, y, r.width, r.height, kOpaqueWhite);
}

} // namespace

CMarketHallParchment::CMarketHallParchment() : CBuildingParchment("CParchmentBase") {}

CMarketHallParchment::~CMarketHallParchment() {
    if (m_listLoaded) g_ResourceTable.ReleaseTexList(m_file, kResourceList);
}

// The old list has to be released before m_file is overwritten, since the release needs the name
// it was loaded under. Whether there is a list to give back is kept in m_listLoaded, which the
// destructor checks too.
bool CMarketHallParchment::Load(std::string file, int) {
    if (m_listLoaded) g_ResourceTable.ReleaseTexList(m_file, kResourceList);
    m_file = file;
    m_listLoaded = g_ResourceTable.LoadTexList(file, kResourceList);
    return true;
}

std::string CMarketHallParchment::Caption(int page) {
    switch (page) {
    case 0: return std::string("Mercancías"_cp);
    case 1: return std::string("Producción semanal"_cp);
    case 2: return "Consumo semanal";
    default: return {};
    }
}

// Tells whether a good has a maker in town at all, even if nothing was made today. Oil is decided
// by the fishing yield alone. For the rest, the type is checked before it indexes the production
// array, and then either workers or a single workshop of that type is enough.
bool CMarketHallParchment::TownMakesGood(const CTown& town, int good) {
    if (good < 0 || good >= kTradeGoodsCount) return false;
    const uint8_t type = kGoodMakerType[static_cast<size_t>(good)];
    if (type == kOilMaker) return town.fishingYield > 0;
    if (type < kFirstTradeType || type >= kTownUnitCount) return false;
    if (town.production[type].workers > 0) return true;
    return std::any_of(town.workshops.begin(), town.workshops.end(),
                       [type](const CTownWorkshop& w) { return w.type == type; });
}

CMarketHallParchment::Figures CMarketHallParchment::Compute(const CGameState& state, int townIndex, int page) {
    Figures f;
    // A negative index is raised to 0 first, as the cast would otherwise turn it into a huge
    // unsigned number.
    const CTown* town = state.world.GetTown(static_cast<uint32_t>(std::max(townIndex, 0)));
    if (!town || page < 0 || page >= kPages) return f;
    std::array<int64_t, kRows> offices{};
    // Only the production page needs the offices' output, so the walk along the town's chain of
    // offices is spared on the others. The sums are 64-bit because many offices may add to one
    // good.
    if (page == 1)
        state.world.Kontors().ForEachInChain(town->firstKontor, &CKontor::nextInTown, [&](uint16_t, const CKontor& k) {
            for (int g = 0; g < kRows; ++g) offices[static_cast<size_t>(g)] += k.producedToday[static_cast<size_t>(g)];
        });
    for (int g = 0; g < kRows; ++g) {
        const size_t r = static_cast<size_t>(g);
        const int32_t unit = GoodTradeUnit(g);
        const int32_t stock = town->stock[r];
        switch (page) {
        case 0: {
            // Cut down to whole units here, while the other two pages round: a stock of 15 at 10
            // to the unit shows as 1 on this page and as 2 on those.
            f.a[r] = static_cast<int32_t>(static_cast<float>(stock) / static_cast<float>(unit));
            const MarketGood market = CPriceModel::MarketOf(*town, g);
            // Both prices are for exactly one trade unit of the good at the town's present market,
            // not for the whole stock.
            f.b[r] = state.prices.GetPurchaseCost(g, market, unit);
            f.c[r] = state.prices.GetSaleRevenue(g, market, unit);
            break;
        }
        case 1:
            f.a[r] = HallRoundedUnits(stock, unit);
            f.b[r] = HallWeekInUnits(town->producedToday[r], unit);
            f.c[r] = HallWeekInUnits(offices[r], unit);
            f.townMakes[r] = TownMakesGood(*town, g);
            break;
        default:
            f.a[r] = HallRoundedUnits(stock, unit);
            f.b[r] = HallWeekInUnits(town->demandToday[r], unit);
            // With 1 used a day at 20 to the unit, 7 / 20 + 0.5 = 0.85 is cut to 0, which would be
            // left blank; the minimum of 1 prevents that.
            f.c[r] = HallWeekInUnits(town->consumedToday[r], unit);
            // A factory's small use still shows.
            if (town->consumedToday[r] != 0) f.c[r] = std::max(f.c[r], 1);
            break;
        }
    }
    return f;
}

// A second call while the window is shown must not blank the figures, hence the early return. A
// real opening clears them, so the next Update compares against an empty set and not against the
// last town's or page's.
void CMarketHallParchment::Open() {
    if (m_shown) return;
    CBuildingParchment::Open();
    m_figures = {};
}

void CMarketHallParchment::Update() {
    if (!m_shown) return;
    if (m_close.WasClicked()) {
        Close();
        return;
    }
    const Figures now = Compute(State(), GetTown(), m_page);
    if (now == m_figures) return;
    m_figures = now;
    // The area starts at kFiguresLeft because the goods' names to the left of it do not change
    // with the figures.
    g_ScreenList.InvalidateRect(Rect{GetX() + kFiguresLeft, GetY(), GetX() + GetWidth(), GetY() + GetHeight()});
}

void CMarketHallParchment::Close() {
    CBuildingParchment::Close();
    m_figures = {};
}

void CMarketHallParchment::ReleaseControls() { CBuildingParchment::ReleaseControls(); }

void CMarketHallParchment::Draw(RenderTarget frame, Point3 origin) {
    if (!m_shown || !IsVisible()) return;
    const int x = GetX() + origin.x, y = GetY() + origin.y;
    IParchmentPainter& painter = ParchmentPainter();
    if (!painter.IsInClip(Rect{x, y, x + GetWidth(), y + GetHeight()})) return;
    if (m_page < 0 || m_page >= kPages) return;
    // All early returns lie above this point, so a skipped draw leaves the render target and
    // colour untouched. From here on both are shared state that must be put back at the end; a
    // previous target of 0 means there is none to restore.
    const int previous = frame ? rdx_SetRenderDest(frame) : 0;
    const uint32_t colour = rdx_GetConstantColor();
    DrawLedger(Rect{x + kLedgerLeft, y + kLedgerTop, x + kLedgerRight, y + LedgerBottom(m_page)});
    for (int g = 0; g < kRows; ++g)
        painter.Text(kHallRowFont, kHallAlignRight, x + kNameRight, y + kRowsTop + g * kRowStep, GoodName(g), kHallInk);
    DrawPage(x, y);
    rdx_SetConstantColor(colour);
    if (previous) rdx_SetRenderDest(previous);
}

void CMarketHallParchment::DrawPage(int x, int y) const {
    IParchmentPainter& painter = ParchmentPainter();
    // The caption, centred at the top over the heading picture.
    DrawCaptionWithShadow(Caption(m_page), *this);

    const HallPageLayout& layout = HallLayouts()[static_cast<size_t>(m_page)];
    for (int c = 0; c < layout.count; ++c) {
        const HallColumn& col = layout.columns[static_cast<size_t>(c)];
        painter.Text(kHallHeadingFont, kHallAlignRight, x + col.headingX, y + kHeadingTop, col.heading, kHallInk);
    }
    char text[16];
    // Writes one number right-aligned in its column with its symbol just after it. Zero leaves the
    // cell blank unless `always` is set. The shared buffer of 16 is enough, as the longest int32_t
    // takes 11 characters and the terminator.
    auto value = [&](int32_t v, int column, int row, int symbol, bool always) {
        if (v == 0 && !always) return;
        const int right = x + layout.columns[static_cast<size_t>(column)].valueX;
        const int top = y + kRowsTop + row * kRowStep;
        std::snprintf(text, sizeof text, "%d", static_cast<int>(v));
        painter.Text(kHallRowFont, kHallAlignRight, right, top, text, kHallInk);
        DrawHallSymbol(symbol, right + kSymbolGap, top);
    };
    for (int g = 0; g < kRows; ++g) {
        const size_t r = static_cast<size_t>(g);
        const int unitSymbol = IsLoadGood(g) ? kLoadSymbolId : kBarrelSymbolId;
        value(m_figures.a[r], 1, g, unitSymbol, false);
        if (m_page == 0) {
            value(m_figures.b[r], 2, g, kMoneySymbolId, false);
            value(m_figures.c[r], 3, g, kMoneySymbolId, false);
        } else if (m_page == 1) {
            // A good the town can make shows its 0 in an idle week, which sets it apart from one
            // that has no maker there.
            value(m_figures.b[r], 2, g, unitSymbol, m_figures.townMakes[r]);
            value(m_figures.c[r], 3, g, unitSymbol, false);
        } else {
            value(m_figures.b[r], 2, g, unitSymbol, false);
            value(m_figures.c[r], 3, g, unitSymbol, false);
            // The total adds the two figures as shown, so the row always sums up for the reader.
            // Each may reach 2,000,000,000, and two of those exceed int32_t, so the sum is taken
            // in 64 bits and then saturated.
            value(Saturate32(int64_t{m_figures.b[r]} + m_figures.c[r]), 4, g, unitSymbol, false);
        }
    }
    if (m_page == 2) {
        CFormattedText note;
        // One line across the ledger, so that it ends inside the window.
        note.Draw("\\c\\f0_Sólo se tienen en cuenta las fábricas de la ciudad."_cp, x + kLedgerLeft + kNoteInset,
                  y + NoteTop(), kLedgerRight - kLedgerLeft - 2 * kNoteInset, kHallNoteLineHeight, kHallInk);
    }
}

} // namespace velmora
