// The fleet list on the screen: its title, its two tables with their
// headings and rows, and the texts of a ship's state and owner.
#include "sidemenus/ShipList.h"

#include "2DLib/ResourceTable.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "parchments/FormattedText.h"
#include "parchments/ParchmentPainter.h"
#include "session/GameSession.h"
#include "ships/ShipManager.h"
#include "sidemenus/SideMenuShip.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace velmora {

namespace {

constexpr int kShipListAlignLeft = 1;
constexpr int kShipListAlignRight = 2;
constexpr int kShipListAlignCentre = 3;
// Indexed with shipClass & 3, so the table must keep four entries; a shorter one would be read
// past its end.
constexpr std::string_view kShipListClassNames[] = {"goleta", "carabela", "nao", "galeón"_cp};
// A band of this height under a row ends a convoy.
constexpr int kShipListBandHeight = 2;
// The load is shown in these units.
constexpr int32_t kShipListLoadUnit = 200;

// Where the icon of a state row stands; the screen's icons count from here.
constexpr int kShipListNoIcon = -1;
// These start at 100 to stay clear of CShipList::Icon, whose values run from 0 to 9. StateText can
// then return either kind through one int, and IconTexture tells them apart.
constexpr int kShipListUpgradeIcon = 100, kShipListLaidUpIcon = 101, kShipListGuildIcon = 102,
              kShipListOfferedIcon = 103;

// The name is a fixed array that may fill up without a terminator, so the length is capped at the
// array's size. The view points into the ship and must not outlive it.
std::string_view ShipListRowName(const CShip& s) { return {s.name, strnlen(s.name, sizeof s.name)}; }

// A town number at or beyond the town count gives an empty text instead of a name lookup.
std::string ShipListTownName(const CGameState& state, uint32_t town) {
    if (town >= state.world.GetTownCount()) return {};
    return std::string(state.names.GetTownName(town));
}

// A ship in a convoy counts as moving when the convoy's lead moves, whatever its own steps are.
// Without a convoy, or when the lead can't be found, the ship's own steps decide.
bool ShipListMoving(const CGameState& state, const CShip& ship) {
    const CConvoy* c = state.ships.GetConvoy(ship.convoy);
    const CShip* lead = c ? state.ships.GetShip(c->lead) : nullptr;
    const CShip& s = lead ? *lead : ship;
    return s.stepX != 0 || s.stepY != 0;
}

} // namespace

// Both outputs are set before the switch, so a caller may read them after any state. For pirates
// and unlisted states the icon stays kShipListNoIcon, which IconTexture turns into null and
// DrawIconAt then skips. The grey flag is what RowColour uses to dim the row.
std::string CShipList::StateText(const CGameState& state, const CShip& ship, int& icon, bool& grey) {
    grey = false;
    icon = kShipListNoIcon;
    switch (ship.state) {
    case kShipIdle:
    case kShipWaiting:
    case kShipToYard:
    case kShipLeavingYard: icon = kAnchorIcon; return ShipListTownName(state, ship.town);
    case kShipInRepair: icon = kRepairIcon; return ShipListTownName(state, ship.town);
    case kShipUpgrading: icon = kShipListUpgradeIcon; return ShipListTownName(state, ship.town);
    case kShipHoldingOff:
    case kShipHoldingOff2:
    case kShipConvoyStandby:
    case kShipUnused11: icon = kShipListLaidUpIcon; return ShipListTownName(state, ship.town);
    case kShipLaidUp: icon = kShipListGuildIcon; grey = true; return "Subasta";
    case kShipOffered: icon = kShipListOfferedIcon; grey = true; return "Ofertas";
    case kShipBuilding: icon = kBuildIcon; grey = true; return ShipListTownName(state, ship.town);
    case kShipLost: icon = kSunkenIcon; return "hundido";
    case kShipPirate: return {};
    case kShipExpedition: icon = kSailingIcon; grey = true; return std::string("Expedición"_cp);
    case kShipInBattle: icon = kSailingIcon; return "Batalla naval";
    case kShipWarFleet: icon = kShipListLaidUpIcon; return std::string("Flota de la Liga Hanseática"_cp);
    case kShipLeaving:
    case kShipEntering:
    case kShipAtSea:
    case kShipAtSeaHeld:
    case kShipHazard:
        // A valid destination wins: the row names that town and shows the sailing icon even if the
        // ship stands still. With 40 towns, destTown 12 names town 12, while destTown 40 falls
        // through to the open-sea text, where the icon depends on actual movement.
        if (ship.destTown < state.world.GetTownCount()) {
            icon = kSailingIcon;
            return ShipListTownName(state, ship.destTown);
        }
        icon = ShipListMoving(state, ship) ? kSailingIcon : kAnchorIcon;
        return "En el mar";
    default: return {};
    }
}

std::string CShipList::OwnerText(const CGameState& state, const CShip& ship) {
    const CMerchant* m = state.world.GetMerchant(ship.owner);
    // A pirate nest's ship sails under a merchant's number but is no trader.
    if (!m || ship.hostile) return "Pirata";
    const std::string first(m->GetFirstName(state.names)), family(m->GetFamilyName(state.names));
    // Without this, a merchant with no first name would show as a bare dot before the family name.
    if (first.empty()) return family;
    char text[96];
    // Only the first byte of the first name is kept, so "Juan" and "Ruiz" give "J. Ruiz". One byte
    // is a whole letter only in a single-byte code page. snprintf cuts an overlong family name to
    // fit the buffer.
    std::snprintf(text, sizeof text, "%.1s. %s", first.c_str(), family.c_str());
    return text;
}

// The screen's icons come from the pointers handed over by SetScreenIcons and are null until then;
// the script's icons are looked up by id on each call. Any other number, -1 included, gives null,
// which IconWidth and DrawIconAt both accept.
const CPackedTexture* CShipList::IconTexture(int icon) const {
    switch (icon) {
    case kShipListUpgradeIcon: return m_screenIcons.upgrade;
    case kShipListLaidUpIcon: return m_screenIcons.laidUp;
    case kShipListGuildIcon: return m_screenIcons.guild;
    case kShipListOfferedIcon: return m_screenIcons.offered;
    default:
        return icon >= 0 && icon < kIconCount ? g_ResourceTable.FindByID(m_iconIds[static_cast<size_t>(icon)])
                                              : nullptr;
    }
}

// A null texture or one without a first frame has width 0, so position sums that use it still
// work.
int CShipList::IconWidth(const CPackedTexture* texture) const {
    int handle = 0;
    FrameRect f;
    return texture && texture->GetFrame(0, &handle, f) ? f.width : 0;
}

void CShipList::DrawIconAt(const CPackedTexture* texture, int x, int y, uint32_t colour) const {
    int handle = 0;
    FrameRect f;
    if (!texture || !texture->GetFrame(0, &handle, f)) return;
    ParchmentPainter().Picture(handle, f.x, f.y, x, y, f.width, f.height, colour);
}

// The first matching rule wins: hovered, selected, grey state, poor condition, plain text. An own
// ship at condition 35 is therefore red only while it is neither hovered nor selected nor greyed.
// The row counts within its own part, as the hover fields do, while index is the ship's number in
// the game.
uint32_t CShipList::RowColour(const CGameState& state, uint16_t index, int row, bool other) const {
    const CShip* ship = state.ships.GetShip(index);
    if (!ship) return kTextColour;
    if (row == (other ? m_hoveredOther : m_hoveredOwn)) return kHoveredColour;
    if (IsSelectedShip(index)) return kSelectedColour;
    int icon = 0;
    bool grey = false;
    StateText(state, *ship, icon, grey);
    if (grey) return kGreyColour;
    // Only own ships warn, and the limit itself is still fine: 39 turns the row red, 40 does not.
    if (!other && ShipShownCondition(*ship, index, state.seat.localMerchant) < kConditionWarning)
        return kWarningColour;
    return kTextColour;
}

void CShipList::DrawHeadings(Point3 origin, const CParchmentChart& chart, bool other) const {
    IParchmentPainter& painter = ParchmentPainter();
    // A negative heading font means the chart has none, and the row font stands in.
    const int font = chart.GetHeadFont() >= 0 ? chart.GetHeadFont() : chart.GetRowFont();
    const Point3 p = chart.GetPosition();
    auto column = [&](int c) {
        Point3 at;
        chart.GetColumnOrigin(c, at);
        return Point3{at.x + origin.x, p.y + origin.y, 0};
    };
    painter.Text(font, kShipListAlignLeft, column(0).x, column(0).y, "Barco", kTextColour);
    painter.Text(font, kShipListAlignLeft, column(1).x, column(1).y, "Tipo", kTextColour);
    painter.Text(font, kShipListAlignLeft, column(2).x, column(2).y,
                 other ? std::string("Mercader") : std::string("Situación"_cp), kTextColour);
    // Half the space left over goes before the icon: a 16 pixel icon in a 40 pixel column starts
    // 12 pixels in.
    auto centred = [&](const CPackedTexture* t, int c) {
        const Point3 at = column(c);
        DrawIconAt(t, at.x + (chart.GetColumnWidth(c) - IconWidth(t)) / 2, at.y);
    };
    centred(m_screenIcons.health, 3);
    // These two icons must follow the same m_toggle choice as the values in DrawOwnRow and
    // DrawOtherRow, or the headings would name the wrong figures. The other merchants' part keeps
    // weapons in its last column in both settings, since it never shows money.
    centred(IconTexture(m_toggle ? kCrewIcon : kGoodsIcon), 4);
    centred(IconTexture(other || m_toggle ? kWeaponsIcon : kMoneyIcon), 5);
}

void CShipList::DrawOwnRow(const CGameState& state, const CShip& ship, uint16_t index, int x, int y,
                           uint32_t colour) {
    IParchmentPainter& painter = ParchmentPainter();
    const CParchmentChart& chart = m_ownChart;
    const int font = chart.GetRowFont();
    // Column origins include the chart's own position, which x already contains, so it is taken
    // off once. With the chart at 50, a column at 170 and x at 250, the column starts at 370.
    auto col = [&](int c) {
        Point3 at;
        chart.GetColumnOrigin(c, at);
        return x + at.x - chart.GetPosition().x;
    };
    painter.Text(font, kShipListAlignLeft, col(0), y, ShipListRowName(ship), colour);
    painter.Text(font, kShipListAlignLeft, col(1), y, kShipListClassNames[ship.shipClass & 3], colour);
    int icon = 0;
    bool grey = false;
    const std::string where = StateText(state, ship, icon, grey);
    DrawIconAt(IconTexture(icon), col(2), y);
    // The indent is the sailing icon's width whatever icon was drawn, so the texts line up even in
    // rows with a narrower icon or none.
    painter.Text(font, kShipListAlignLeft, col(2) + IconWidth(IconTexture(kSailingIcon)), y, where, colour);
    const uint32_t local = state.seat.localMerchant;
    const int condition = ShipShownCondition(ship, index, local);
    // These are the four states StateText marks grey. Their condition keeps the row's colour; for
    // other states a low figure stays red even when the row is hovered or selected. A new grey
    // state has to be added here too.
    const bool quiet = ship.state == kShipLaidUp || ship.state == kShipOffered || ship.state == kShipBuilding ||
                       ship.state == kShipExpedition;
    const uint32_t conditionColour = condition < kConditionWarning && !quiet ? kWarningColour : colour;
    painter.Text(font, kShipListAlignRight, col(3) + chart.GetColumnWidth(3), y, std::to_string(condition),
                 conditionColour);
    if (m_toggle) {
        const std::string crew = std::to_string(ShipShownCrew(ship, index, local));
        const int right = col(4) + chart.GetColumnWidth(4);
        painter.Text(font, kShipListAlignRight, right, y, crew, colour);
        if (ship.HasCaptain(state.ships)) {
            const CPackedTexture* cap = IconTexture(kCaptainIcon);
            // The icon goes left of the right-aligned crew figure, counting 8 pixels per digit and
            // a gap of 2. For a crew of "25" and a 12 pixel icon it starts 30 pixels left of the
            // column's right edge.
            DrawIconAt(cap, right - static_cast<int>(crew.size()) * 8 - IconWidth(cap) - 2, y);
        }
        int at = col(5);
        if (m_shipMenu) m_shipMenu->DrawRatingIcons(at, y, ShipShownWeapons(ship, index, local), false, true);
    } else if (ship.state != kShipExpedition) {
        // Whole units only, as the division drops the rest: a load of 1999 shows as 9. A ship on
        // an expedition skips this branch and shows neither load nor money.
        painter.Text(font, kShipListAlignRight, col(4) + chart.GetColumnWidth(4), y,
                     std::to_string(ShipShownLoad(ship, index, local) / kShipListLoadUnit), colour);
        if (m_shipMenu) m_shipMenu->DrawMoneyPile(col(5) + chart.GetColumnWidth(5), y, 0, ship.cargoValue);
    }
    if (m_shipMenu) m_shipMenu->DrawStatusMarks(col(5) + chart.GetColumnWidth(5) + 4, y, 0, index);
}

// Differs from an own row in naming the owner instead of the state and in showing weapons whatever
// m_toggle says. The condition takes the row's colour, without a warning of its own.
void CShipList::DrawOtherRow(const CGameState& state, const CShip& ship, uint16_t index, int x, int y,
                             uint32_t colour) {
    IParchmentPainter& painter = ParchmentPainter();
    const CParchmentChart& chart = m_otherChart;
    const int font = chart.GetRowFont();
    auto col = [&](int c) {
        Point3 at;
        chart.GetColumnOrigin(c, at);
        return x + at.x - chart.GetPosition().x;
    };
    const uint32_t local = state.seat.localMerchant;
    painter.Text(font, kShipListAlignLeft, col(0), y, ShipListRowName(ship), colour);
    painter.Text(font, kShipListAlignLeft, col(1), y, kShipListClassNames[ship.shipClass & 3], colour);
    painter.Text(font, kShipListAlignLeft, col(2), y, OwnerText(state, ship), colour);
    painter.Text(font, kShipListAlignRight, col(3) + chart.GetColumnWidth(3), y,
                 std::to_string(ShipShownCondition(ship, index, local)), colour);
    // The toggle changes only this column here: crew when set, otherwise the load, which is left
    // blank for an expedition.
    if (m_toggle)
        painter.Text(font, kShipListAlignRight, col(4) + chart.GetColumnWidth(4), y,
                     std::to_string(ShipShownCrew(ship, index, local)), colour);
    else if (ship.state != kShipExpedition)
        painter.Text(font, kShipListAlignRight, col(4) + chart.GetColumnWidth(4), y,
                     std::to_string(ShipShownLoad(ship, index, local) / kShipListLoadUnit), colour);
    int at = col(5);
    if (m_shipMenu) {
        m_shipMenu->DrawRatingIcons(at, y, ShipShownWeapons(ship, index, local), false, true);
        m_shipMenu->DrawStatusMarks(col(5) + chart.GetColumnWidth(5) + 4, y, 0, index);
    }
}

void CShipList::DrawRows(const CGameState& state, Point3 origin, bool other) {
    const CParchmentChart& chart = other ? m_otherChart : m_ownChart;
    const CScrollList& list = other ? m_otherScroll : m_ownScroll;
    const int count = other ? m_otherCount : m_ownCount;
    // Both parts share m_ships, own ships first. With 5 own ships, row 2 of the other part is
    // entry 7.
    const int base = other ? m_ownCount : 0;
    if (count <= 0) return;
    DrawHeadings(origin, chart, other);
    const Point3 p = chart.GetPosition();
    // Kept at 1 or more so that rows never all land on one line in a clip area of no height.
    const int pitch = std::max(chart.GetRowHeight() + chart.GetRowSpacing(), 1);
    const int top = p.y + chart.GetHeadHeight() + origin.y;
    const int left = p.x + origin.x;
    const int bottom = top + chart.GetRowCount() * pitch;
    // The caller's clipping is saved here and put back after the loop, so no early return may be
    // added in between. The new rectangle is cut to the old one, which keeps rows from painting
    // outside the area the caller allowed.
    const int oldMode = rdx_Get2dClippingMode();
    RdxRect oldClip{};
    rdx_GetClipRect_r(&oldClip);
    rdx_Set2dClippingMode(kRdxClipRect);
    rdx_SetClipRect(std::max(left, oldClip.left), std::max(top, oldClip.top), std::min(left + chart.GetWidth(), oldClip.right),
                    std::min(bottom, oldClip.bottom));
    const int first = std::max(list.GetFirstRow(), 0);
    // One row more than fits is drawn, because a partly scrolled list shows pieces of two rows at
    // its edges. With 8 rows of pitch 20 and an offset of 5, the first row starts 5 pixels above
    // the top and the ninth shows its upper 5 pixels. At offset 0 the ninth falls wholly outside
    // the clip.
    for (int r = first; r < count && r <= first + chart.GetRowCount(); ++r) {
        const uint16_t index = m_ships[static_cast<size_t>(base + r)];
        const CShip* ship = state.ships.GetShip(index);
        // A ship whose record is gone leaves a gap; the rows below keep their places and numbers.
        if (!ship) continue;
        const int y = top + (r - first) * pitch - list.GetPixelOffset();
        rdx_SetConstantColor(kRowBackground);
        rdx_FillSolidRect(left, y, chart.GetWidth(), chart.GetRowHeight());
        // The band reuses the translucent row colour (alpha 0x64), so it is laid on three times to
        // stand out from the row beneath. HasConvoyBand takes the position in m_ships, hence base
        // + r and not r.
        if (HasConvoyBand(base + r))
            for (int k = 0; k < 3; ++k)
                rdx_FillSolidRect(left, y + chart.GetRowHeight() - kShipListBandHeight, chart.GetWidth(),
                                  kShipListBandHeight);
        // Back to white, so the row's tint doesn't carry over into what is drawn next.
        rdx_SetConstantColor(kOpaqueWhite);
        const uint32_t colour = RowColour(state, index, r, other);
        if (other)
            DrawOtherRow(state, *ship, index, left, y, colour);
        else
            DrawOwnRow(state, *ship, index, left, y, colour);
    }
    rdx_SetClipRect_r(&oldClip);
    rdx_Set2dClippingMode(oldMode);
}

void CShipList::Draw(RenderTarget, Point3 origin) {
    if (!m_shown || !IsVisible()) return;
    const Point3 p{GetX() + origin.x, GetY() + origin.y, 0};
    IParchmentPainter& painter = ParchmentPainter();
    // Nothing is drawn when the whole dialog lies outside the clip area, which saves the work for
    // both tables.
    if (!painter.IsInClip(Rect{p.x, p.y, p.x + GetWidth(), p.y + GetHeight()})) return;
    DrawBackground(p);
    const CGameState& state = TheSession().State();
    std::string title("Información de la flota: "_cp);
    if (m_request.kind == ShipListRequest::kHarbour) title += " " + ShipListTownName(state, m_request.town);
    const int centre = p.x + GetWidth() / 2;
    // The highlight goes first, one pixel right and down, so that the caption drawn next covers it
    // and leaves only an edge.
    painter.Text(kTitleFont, kShipListAlignCentre, centre + 1, p.y + m_titleY + 1, title, kCaptionHighlight);
    painter.Text(kTitleFont, kShipListAlignCentre, centre, p.y + m_titleY, title, kCaptionText);
    // The tables get the bare origin and not p, because the charts' positions are not counted from
    // the dialog's corner as m_titleY is.
    DrawRows(state, origin, false);
    DrawRows(state, origin, true);
    const Point3 table = m_ownChart.GetPosition();
    // DrawRows draws nothing, not even headings, for an empty part, so with no ships at all the
    // message takes the table's place. Otherwise the sort label shares the close button's height.
    if (!m_ships.empty())
        painter.Text(m_ownChart.GetRowFont(), kShipListAlignLeft, table.x + origin.x, m_close.GetY() + origin.y,
                     "Ordenar por:", kTextColour);
    else
        painter.Text(kTitleFont, kShipListAlignLeft, table.x + origin.x, table.y + origin.y,
                     "No hay barcos disponibles", kTextColour);
}

} // namespace velmora
