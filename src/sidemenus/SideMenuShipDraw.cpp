// The ship menu's pages: headers with status lines and the load gauge, the
// fleet and member lists, the goods rows, the crew and deck tabs and the
// picture of a rival's ship; and the per-frame refresh that recomputes the
// shown figures and redraws only what changed.
#include "rules/AutoRouteCommands.h"
#include "common/RankTitles.h"
#include "sidemenus/SideMenuShip.h"

#include "2DLib/FrameClock.h"
#include "2DLib/PackedTexture/PackedTexture.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/TextLayout.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "parchments/ParchmentPainter.h"
#include "rules/AutoRoutes.h"
#include "rules/Shipyard.h"
#include "session/GameSession.h"
#include "sidemenus/FleetIcons.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"
#include "world/NameLists.h"
#include "world/Random.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {

// Colours are ARGB with the opacity in the top byte. The tints 0x80FFFFFF and 0x64FFFFFF further
// down therefore leave a picture's colours alone and draw it about half and two fifths opaque.
constexpr uint32_t kBlack = 0xFF000000;
constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kHoveredRow = 0xFF0020CC;
constexpr uint32_t kPressedRow = 0xFF003C8C;
constexpr uint32_t kSwayStepMs = 150;
// Load, space and capacity are kept in units of which 200 make a barrel. The headers divide by
// this before they print, and the space in use is rounded up to a multiple of it.
constexpr int kBarrel = 200;
constexpr int kAlignLeft = 1, kAlignRight = 2, kAlignCentred = 3;

// The game screen's shared icons of the fleet.
enum FleetIcon { kOrlogIcon = 0, kKonvoiIcon, kPirateIcon, kOfferedIcon, kGuildIcon, kUpgradeIcon, kHealthIcon, kBlockIcon };

// Indexed by shipClass & 3, so the order must match the ship classes and there must be four
// entries. The accented name goes through _cp to suit the game's code page.
constexpr std::string_view kClassNames[] = {"goleta", "carabela", "nao", "galeón"_cp};

// Prints a count for the screen. A negative value is raised to 0 first, since the cast to unsigned
// would otherwise turn -1 into 4294967295.
std::string Number(int64_t v) {
    char text[24];
    std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(std::max<int64_t>(v, 0)));
    return text;
}

int TextWidth(int font, std::string_view text) { return DefaultTextMetrics().TextWidth(font, text); }
int FontHeight(int font) { return DefaultTextMetrics().FontHeight(font); }

// A ship counts as a pirate by its state or by the hostile flag alone, so a ship in some other
// state still gets the pirate marks once it is hostile.
bool IsPirate(const CShip& s) { return s.state == kShipPirate || s.hostile; }

// Draws one frame of a packed picture in its full size. If the picture or the frame is missing it
// returns false and leaves w and h untouched, so callers that go on to use the sizes must set them
// to 0 beforehand.
bool DrawIcon(const CPackedTexture* pic, int frame, int x, int y, uint32_t colour, int* w = nullptr,
              int* h = nullptr) {
    int texture = 0;
    FrameRect r;
    if (!pic || !pic->GetFrame(frame, &texture, r)) return false;
    ParchmentPainter().Picture(texture, r.x, r.y, x, y, r.width, r.height, colour);
    if (w) *w = r.width;
    if (h) *h = r.height;
    return true;
}

// Width of an icon's first frame, or 0 when it isn't loaded, so a missing icon takes no room in
// the row of status marks.
int FleetIconWidth(int icon) {
    int texture = 0;
    FrameRect r;
    const CPackedTexture* pic = g_FleetIcons[static_cast<size_t>(icon)];
    return pic && pic->GetFrame(0, &texture, r) ? r.width : 0;
}

} // namespace

// A missing picture or frame measures 0, so layout sums still work without it. PicHeight keeps the
// same rule.
int CSideMenu_Ship::PicWidth(int which, int frame) const {
    int texture = 0;
    FrameRect r;
    const CPackedTexture* pic = Pic(which);
    return pic && pic->GetFrame(frame, &texture, r) ? r.width : 0;
}

int CSideMenu_Ship::PicHeight(int which, int frame) const {
    int texture = 0;
    FrameRect r;
    const CPackedTexture* pic = Pic(which);
    return pic && pic->GetFrame(frame, &texture, r) ? r.height : 0;
}

void CSideMenu_Ship::DrawPic(int which, int frame, int x, int y, uint32_t colour) const {
    DrawIcon(Pic(which), frame, x, y, colour);
}

// Which 0 picks the small crew picture, any other value the health icon. With measureOnly the size
// is returned and nothing drawn, so a caller can lay out first and draw later; a missing picture
// gives 0 by 0.
std::pair<int, int> CSideMenu_Ship::DrawBattleBoxPicture(int which, int x, int y, bool measureOnly) const {
    const CPackedTexture* pic = which == 0 ? Pic(kCrewSmallPic) : g_FleetIcons[kHealthIcon];
    int texture = 0;
    FrameRect r;
    if (!pic || !pic->GetFrame(0, &texture, r)) return {0, 0};
    if (!measureOnly) DrawIcon(pic, 0, x, y, 0xFFFFFFFF);
    return {r.width, r.height};
}

// The menu's position shifted by the origin of the current draw. Draw stores that origin before it
// calls any page routine, and what is painted here must start from this point; hit tests and clip
// rectangles use GetPos3 without the shift.
Point3 CSideMenu_Ship::DrawPos() const {
    Point3 p;
    GetPos3(p);
    return p + m_drawOrigin;
}

int CSideMenu_Ship::GetStatusIconCount() const { return static_cast<int>(m_pictures.size()); }

// --- shared drawings ---

int CSideMenu_Ship::DrawStatusMarks(int x, int y, int /*z*/, uint16_t index) {
    const CGameState& state = TheSession().State();
    const CShip* ship = state.ships.GetShip(index);
    if (!ship) return 0;
    // Grows by each mark drawn and is returned, so the caller can start the name right after the
    // marks. It stays 0 for a ship without marks.
    int width = 0;
    const CConvoy* c = state.ships.GetConvoy(ship->convoy);
    const CShip* lead = c ? state.ships.GetShip(c->lead) : nullptr;
    // Bit 0x01 is the running route. It is also looked up on the convoy's lead, so every member of
    // a convoy on a route carries the mark even when its own flag is clear.
    if ((ship->autoFlags & 0x01) || (lead && (lead->autoFlags & 0x01))) {
        DrawPic(kAutoTradePic, 0, x, y);
        width += PicWidth(kAutoTradePic);
    }
    // The tint tells whose convoy it is, and the first match wins: nearly black for pirates,
    // yellow for a war fleet, blue for the local player, red for an owner who is not a computer
    // merchant or cannot be found. A computer merchant's convoy keeps the white tint. A convoy
    // flagged as dissolving is passed over.
    if (c && !(c->flags & kConvoyDissolve)) {
        uint32_t tint = 0xFFFFFFFF;
        const CMerchant* owner = state.world.GetMerchant(ship->owner);
        if (IsPirate(*ship))
            tint = 0xFF282828;
        else if (c->flags & kConvoyWarFleet)
            tint = 0xFFFFFF00;
        else if (IsLocal(*ship))
            tint = 0xFF0000FF;
        else if (!owner || !owner->IsComputer())
            tint = 0xFFFF0000;
        // The lead ship gets a different icon from the other members, so it can be picked out in a
        // member list.
        const int icon = c->lead == index ? kOrlogIcon : kKonvoiIcon;
        DrawIcon(g_FleetIcons[static_cast<size_t>(icon)], 0, x + width, y, tint);
        width += FleetIconWidth(icon);
    } else if (IsPirate(*ship)) {
        // Reached only outside a convoy still in being; inside one the dark tint above already
        // marks the pirate.
        DrawIcon(g_FleetIcons[kPirateIcon], 0, x + width, y, 0xFFFFFFFF);
        width += FleetIconWidth(kPirateIcon);
    }
    return width;
}

// Draws a strength as cannon balls inside a field five big balls wide. The return value is that
// full field even for strength 0, so whatever follows keeps its place; with widthOnly it is the
// width of the balls counted, and nothing is drawn. The reference x is read but not changed.
int CSideMenu_Ship::DrawRatingIcons(int& x, int y, int32_t value, bool widthOnly, bool keepLeft) {
    const int d = PicWidth(kKugelBigPic);
    const int e = PicWidth(kKugelSmallPic);
    if (value == 0) return widthOnly ? 0 : 5 * d;
    const RatingIcons r = RatingIconsOf(value);
    if (widthOnly) return r.counted * d;
    // Unless keepLeft is set, the balls are centred in the field. With balls 10 pixels wide and 3
    // counted, the field is 50, the balls take 30, and they start 10 pixels to the right of x.
    const int left = keepLeft ? x : x + (5 * d - r.counted * d) / 2;
    for (int i = 0; i < r.full; ++i) DrawPic(kKugelBigPic, 0, left + i * d, y);
    for (int i = 0; i < r.small; ++i) DrawPic(kKugelSmallPic, 0, left + i * e, y);
    // Half a ball is the left half of the small picture, placed right after the last small one.
    if (r.half) {
        int texture = 0;
        FrameRect f;
        if (const CPackedTexture* pic = Pic(kKugelSmallPic); pic && pic->GetFrame(0, &texture, f))
            ParchmentPainter().Picture(texture, f.x, f.y, left + r.small * e, y, f.width / 2, f.height, 0xFFFFFFFF);
    }
    return 5 * d;
}

// Here x is the right edge of the pile, which grows to the left. Each coin moves on by a third of
// its width and so overlaps the one before: with coins 30 wide they start at x - 30, x - 40, x -
// 50.
void CSideMenu_Ship::DrawMoneyPile(int x, int y, int /*z*/, int32_t amount) {
    const int w = PicWidth(kWarenwertPic);
    const int coins = MoneyPileCoins(amount);
    for (int i = 0; i < coins; ++i) DrawPic(kWarenwertPic, 0, x - w - i * (w / 3), y);
}

// Draws the deck from above with twelve weapon places along each side, and returns the distance
// from one place to the next, so a caller can turn a pointer position into a slot.
int CSideMenu_Ship::DrawDeck(int x, int y, const CShip& ship) {
    DrawPic(kDeckPic, 5, x, y);
    const int w = (PicWidth(kDeckPic, 5) - 66) / 12;
    // Slots are numbered in blocks of four, two on the upper side and then two on the lower. The
    // table holds the upper ones, and adding 2 gives the lower: for k = 2 the upper place is slot
    // 4 and the lower slot 6. Together the rows cover slots 0 to 23 once each.
    static constexpr int kTop[] = {0, 1, 4, 5, 8, 9, 12, 13, 16, 17, 20, 21};
    for (int row = 0; row < 2; ++row) {
        int sx = x + 13;
        for (int k = 0; k < 12; ++k, sx += w + 2) {
            const uint8_t slot = ship.weapons[kTop[k] + 2 * row];
            if (slot == kSlotEmpty) {
                // Upper pictures stand on their line, so their height is taken off; lower ones
                // hang from theirs. Frame 18 marks an empty place.
                const int line = row == 0 ? y + m_deckTopLine - PicHeight(kDeckPic, 18) : y + m_deckBottomLine;
                DrawPic(kDeckPic, 18, sx, line);
            } else if (slot <= 5) {
                // Guns being reloaded draw back from the rail.
                const int frame = (row == 0 ? 6 : 12) + slot;
                // Frames 6 to 11 serve the upper side and 12 to 17 the lower. The reload offset is
                // added above and subtracted below, so on both sides a gun moves towards the
                // middle of the deck.
                const int line = row == 0 ? y + m_deckTopLine - PicHeight(kDeckPic, frame) + m_reloadOffsets[0]
                                          : y + m_deckBottomLine - m_reloadOffsets[1];
                DrawPic(kDeckPic, frame, sx, line);
            }
        }
    }
    return w + 2;
}

// --- headers ---

void CSideMenu_Ship::FillSummary(ShipSummary& s, uint16_t index) const {
    const CGameState& state = TheSession().State();
    const CShip* ship = state.ships.GetShip(index);
    // For a ship that is gone the summary is left as it was, so a caller passing m_summary goes on
    // showing the last figures.
    if (!ship) return;
    const uint32_t local = state.seat.localMerchant;
    s.name = ship->name;
    // Strength, crew and load come from the ShipShown functions, which also take the local
    // merchant, and not straight from the ship. Any figure added to a header should go the same
    // way.
    s.strength = ShipShownWeapons(*ship, index, local);
    s.crew = ShipShownCrew(*ship, index, local);
    s.capacity = ship->capacity;
    s.load = ShipShownLoad(*ship, index, local);
    // Rounds up to whole barrels, since a started barrel takes the room of a full one: 200 stays
    // 200, 201 becomes 400, and a negative value counts as 0.
    s.space = (std::max(ship->usedSpace, 0) + kBarrel - 1) / kBarrel * kBarrel;
    s.ship = index;
    s.hasCaptain = ship->HasCaptain(state.ships) ? 1 : 0;
}

// Copies the convoy's totals into m_summary. RefreshConvoyGoods and RefreshConvoyTotals must have
// run before, as nothing is summed here. While the convoy is out of sight it returns at once, and
// the header keeps the last figures seen.
void CSideMenu_Ship::FillConvoySummary() {
    if (!m_detailsVisible) return;
    const CGameState& state = TheSession().State();
    const CConvoy* c = state.ships.GetConvoy(m_convoy);
    const CShip* member = state.ships.GetShip(CurrentMember());
    if (!member) return;
    m_summary.name = std::string("Convoy ") + ((c && (c->flags & kConvoyWarFleet))
                                                   ? std::string("Flota de la Liga Hanseática"_cp)
                                                   : std::string(member->name));
    m_summary.strength = m_strengthTotal;
    m_summary.crew = m_crewTotal;
    m_summary.load = m_loadTotal;
    m_summary.space = m_spaceTotal;
    m_summary.capacity = m_localCapacity;
    m_summary.ship = CurrentMember();
    m_summary.hasCaptain = member->HasCaptain(state.ships) ? 1 : 0;
}

// Draws speed, condition, crew and weapons as pictures with the figure centred beneath each. The
// return value is the x after the last one, where the own header places its barrel and the other
// header its store picture.
int CSideMenu_Ship::DrawInfoLine(int x, int y, const ShipSummary& s, bool separator) {
    const CGameState& state = TheSession().State();
    const CShip* ship = state.ships.GetShip(s.ship);
    const int font = m_listChart.GetRowFont();
    IParchmentPainter& painter = ParchmentPainter();
    auto number = [&](int px, int w, int h, int64_t v) {
        painter.Text(font, kAlignCentred, px + w / 2, y + h, Number(v), kBlack);
    };
    // Speed.
    int w = PicWidth(kKnotenPic), h = PicHeight(kKnotenPic);
    DrawPic(kKnotenPic, 0, x, y);
    // The ship's speed is kept in sixteenths of the unit shown, so 80 prints as 5. A missing ship
    // shows 0.
    number(x, w, h, ship ? ship->GetSpeed() / 16 : 0);
    // Under the row of figures, which stand below their pictures.
    if (separator) DrawSeparator(x, y + h + FontHeight(font) + 1);
    x += w + m_symbolSpacing;
    // Condition.
    int hw = 0, hh = 0;
    DrawIcon(g_FleetIcons[kHealthIcon], 0, x, y, 0xFFFFFFFF, &hw, &hh);
    // The condition is not part of the summary. It comes from m_condition, which TrackCondition
    // or, for convoys, RefreshConvoyTotals must have set for the same ship or convoy.
    number(x, hw, hh, m_condition);
    x += hw + m_symbolSpacing;
    // Crew, with the captain beside it.
    w = PicWidth(kCrewSmallPic);
    h = PicHeight(kCrewSmallPic);
    DrawPic(kCrewSmallPic, 0, x, y);
    // The captain's picture widens w, so the crew figure is centred under both pictures and the
    // next one starts after them.
    if (s.hasCaptain) {
        DrawPic(kKaptainPic, 0, x + w, y);
        w += PicWidth(kKaptainPic);
    }
    number(x, w, h, s.crew);
    x += w + m_symbolSpacing;
    // Weapons as cannon balls.
    int bx = x;
    // Balls go below the weapons picture, and the advance is the wider of the two. As the rating
    // reports five balls' width even for an unarmed ship, the items to the right don't shift when
    // guns are bought or lost.
    const int rating = DrawRatingIcons(bx, y + PicHeight(kWeaponsPic) + 2, s.strength, false, false);
    DrawPic(kWeaponsPic, 0, x, y);
    x += std::max(rating, PicWidth(kWeaponsPic)) + m_symbolSpacing;
    return x;
}

void CSideMenu_Ship::DrawOwnHeader(const ShipSummary& s) {
    const CGameState& state = TheSession().State();
    const CShip* ship = state.ships.GetShip(s.ship);
    // A convoy can hold ships of several owners, so the current member may belong to someone else
    // even on the own convoy page. Such a ship gets the header without the load gauge.
    if (ship && !IsLocal(*ship)) {
        DrawOtherHeader(s);
        return;
    }
    const Point3 p = DrawPos();
    IParchmentPainter& painter = ParchmentPainter();
    const int font = m_listChart.GetRowFont();
    int x = p.x + m_textX, y = p.y + GetShadowBottom() / 2;
    x += DrawStatusMarks(x, y, 0, s.ship);
    painter.Text(m_headFont, kAlignLeft, x, y, s.name, kBlack);
    y += FontHeight(m_headFont);
    std::string line1, line2;
    const StatusIcon icon = GetStatusText(state, s.ship, line1, line2);
    x = p.x + m_textX;
    painter.Text(font, kAlignLeft, x, y, line1, kBlack);
    x += TextWidth(font, line1) + 2;
    // Stay 0 when there is no icon to draw. The second status text then follows the first
    // directly, and the line is just one text row high.
    int iw = 0, ih = 0;
    switch (icon) {
    case StatusIcon::Anchor: DrawIcon(Pic(kAnchorPic), 0, x, y, 0xFFFFFFFF, &iw, &ih); break;
    case StatusIcon::Repair: DrawIcon(Pic(kRepairPic), 0, x, y, 0xFFFFFFFF, &iw, &ih); break;
    case StatusIcon::Sailing: DrawIcon(Pic(kSailingPic), 0, x, y, 0xFFFFFFFF, &iw, &ih); break;
    case StatusIcon::Sunken: DrawIcon(Pic(kSunkenPic), 0, x, y, 0xFFFFFFFF, &iw, &ih); break;
    case StatusIcon::Upgrade: DrawIcon(g_FleetIcons[kUpgradeIcon], 0, x, y, 0xFFFFFFFF, &iw, &ih); break;
    case StatusIcon::Blocked: DrawIcon(g_FleetIcons[kBlockIcon], 0, x, y, 0xFFFFFFFF, &iw, &ih); break;
    case StatusIcon::Guild: DrawIcon(g_FleetIcons[kGuildIcon], 0, x, y, 0xFFFFFFFF, &iw, &ih); break;
    case StatusIcon::Offered: DrawIcon(g_FleetIcons[kOfferedIcon], 0, x, y, 0xFFFFFFFF, &iw, &ih); break;
    case StatusIcon::None: break;
    }
    painter.Text(font, kAlignLeft, x + iw + 2, y, line2, kBlack);
    y += std::max(ih, FontHeight(font));
    // The condition line ends where the barrel begins, so a wider line pushes the gauge to the
    // right.
    const int end = DrawInfoLine(p.x + m_textX, y, s, true);
    // The load gauge: the barrel, and the hold's parts drawn over it.
    const int gx = end, gy = p.y + GetShadowBottom() / 2;
    DrawPic(kMegaFassPic, 0, gx, gy);
    int texture = 0;
    FrameRect r;
    // LoadGauge turns the three amounts into pixel heights, measured against the white barrel,
    // which has to match the empty barrel drawn beneath it.
    const GaugeParts g = LoadGauge(s.load, s.space, s.capacity, PicHeight(kMegaFassWhitePic));
    if (const CPackedTexture* white = Pic(kMegaFassWhitePic); white && white->GetFrame(0, &texture, r)) {
        // The crew's part fills the barrel from the bottom and the goods lie on top of it. With a
        // barrel 60 high, crew 10 and goods 20, the goods cover rows 30 to 49 and the crew rows 50
        // to 59. Source and target are cut at the same row, so the slices keep the barrel's
        // outline; the white picture takes on the tint.
        const int goodsTop = r.height - g.crew - g.goods;
        if (g.goods > 0)
            painter.Picture(texture, r.x, r.y + goodsTop, gx, gy + goodsTop, r.width, g.goods, m_goodsColour);
        if (g.crew > 0)
            painter.Picture(texture, r.x, r.y + r.height - g.crew, gx, gy + r.height - g.crew, r.width, g.crew,
                            m_crewColour);
    }
    const int nx = gx + PicWidth(kMegaFassPic) + 2;
    const int gh = std::max(PicHeight(kMegaFassPic), 1);
    // Capacity stands at the top of the barrel, the load at mid height and the space in use at the
    // bottom, all in barrels. Only the capacity turns red when the ship is overloaded.
    painter.Text(font, kAlignLeft, nx, gy, Number(s.capacity / kBarrel), g.overloaded ? kRed : kBlack);
    painter.Text(font, kAlignLeft, nx, gy + (gh - FontHeight(font)) / 2, Number(s.load / kBarrel), kBlack);
    painter.Text(font, kAlignLeft, nx, gy + gh - FontHeight(font), Number(s.space / kBarrel), kBlack);
}

// Header for ships of others: owner in place of the status line, and the bare capacity in place of
// the load gauge. It can also be reached from DrawOwnHeader, so it must not assume one of the
// rival pages.
void CSideMenu_Ship::DrawOtherHeader(const ShipSummary& s) {
    const CGameState& state = TheSession().State();
    const CShip* ship = state.ships.GetShip(s.ship);
    const Point3 p = DrawPos();
    IParchmentPainter& painter = ParchmentPainter();
    const int font = m_listChart.GetRowFont();
    int x = p.x + m_textX, y = p.y + GetShadowBottom() / 2;
    x += DrawStatusMarks(x, y, 0, s.ship);
    painter.Text(m_headFont, kAlignLeft, x, y, s.name, kBlack);
    y += FontHeight(m_headFont);
    // The owner: a merchant by his rank and name, else a pirate.
    std::string owner = "Pirata desconocido";
    if (ship) {
        const CMerchant* m = state.world.GetMerchant(ship->owner);
        // A hostile ship is not shown under its merchant, even if its owner can be found; the
        // battle records supply the name instead.
        if (m && !ship->hostile) {
            const uint8_t home = m->homeTown;
            // The rank is the one held in the merchant's home town, capped at 7, the highest asked
            // of LetterRankTitle. A home town outside the rank table counts as rank 0.
            const uint8_t rank = home < m->townRank.size() ? std::min<uint8_t>(m->townRank[home], 7) : 0;
            owner = std::string(LetterRankTitle(rank)) + " " + std::string(m->GetFirstName(state.names)) + " " +
                    std::string(m->GetFamilyName(state.names));
        } else {
            owner = state.battles.GetShipOwnerName(state.ships, state.names, s.ship);
        }
    }
    painter.Text(font, kAlignLeft, p.x + m_textX, y, owner, kBlack);
    std::string line1, line2;
    GetStatusText(state, s.ship, line1, line2);
    y += std::max(PicHeight(kAnchorPic), FontHeight(font));
    x = DrawInfoLine(p.x + m_textX, y, s, true);
    DrawPic(kLagerPic, 0, x, y);
    painter.Text(font, kAlignCentred, x + PicWidth(kLagerPic) / 2, y + PicHeight(kLagerPic),
                 Number(s.capacity / kBarrel), kBlack);
    // A convoy adds one more figure, the number of ships in the selection.
    if (m_page == kOtherConvoyPage) {
        x += PicWidth(kLagerPic) + m_symbolSpacing;
        DrawPic(kSailingPic, 0, x, y);
        painter.Text(font, kAlignCentred, x + PicWidth(kSailingPic) / 2, y + PicHeight(kSailingPic),
                     Number(m_selection.Count()), kBlack);
    }
}

// --- lists and tabs ---

void CSideMenu_Ship::DrawListRows() {
    const CGameState& state = TheSession().State();
    IParchmentPainter& painter = ParchmentPainter();
    const Point3 p = DrawPos();
    const Point3 c = m_listChart.GetPosition();
    const int x = p.x + c.x;
    const int col1 = m_listChart.GetColumnWidth(0) + m_listChart.GetColumnSpacing(0);
    // A negative head font means the chart has no heading. The rows then begin at the chart's top
    // edge, as the sum for top below takes into account.
    if (m_listChart.GetHeadFont() >= 0) {
        painter.Text(m_listChart.GetHeadFont(), kAlignLeft, x, p.y + c.y, "Barco", kBlack);
        painter.Text(m_listChart.GetHeadFont(), kAlignLeft, x + col1, p.y + c.y, "Tipo", kBlack);
    }
    const int step = m_listChart.GetRowHeight() + m_listChart.GetRowSpacing();
    const int top = p.y + c.y + (m_listChart.GetHeadFont() >= 0 ? m_listChart.GetHeadHeight() : 0);
    const int first = std::max(m_listScroll.GetFirstRow(), 0);
    const int rows = std::max(m_listChart.GetRowCount(), 1);
    const uint32_t text = m_pageButtons[kGoodsBtn].GetColor(1);
    // Runs from the first scrolled row until the chart is full or the list ends. A ship that no
    // longer exists is skipped but keeps its row blank, because y follows r; hit tests by row
    // number therefore still match.
    for (int r = first; r < m_selection.Count() && r < first + rows; ++r) {
        const CShip* ship = state.ships.GetShip(m_selection.ships[static_cast<size_t>(r)]);
        if (!ship) continue;
        const int y = top + (r - first) * step;
        // The pressed colour wins over the hovered one, since a pressed row is normally under the
        // pointer too.
        const uint32_t colour = r == m_pressedRow ? kPressedRow : r == m_hoveredRow ? kHoveredRow : text;
        painter.Text(m_listChart.GetRowFont(), kAlignLeft, x, y, ship->name, colour);
        painter.Text(m_listChart.GetRowFont(), kAlignLeft, x + col1, y, kClassNames[ship->shipClass & 3], colour);
        DrawStatusMarks(x + col1 + m_listChart.GetColumnWidth(1) + m_listChart.GetColumnSpacing(1), y, 0,
                        m_selection.ships[static_cast<size_t>(r)]);
    }
}

void CSideMenu_Ship::DrawGoodsRows() {
    // A count of -1 means the totals are due to be worked out again, and 0 that the hold is empty;
    // neither has rows to draw.
    if (m_goodsRows <= 0) return;
    IParchmentPainter& painter = ParchmentPainter();
    const Point3 p = DrawPos();
    const Point3 c = m_goodsChart.GetPosition();
    const int font = m_goodsChart.GetRowFont();
    const int x0 = p.x + c.x;
    const int endCol0 = x0 + m_goodsChart.GetColumnWidth(0);
    // The price column is found by adding up the widths and gaps before it. Counts end at the
    // right edge of column 0, names start 4 pixels after it, and prices end at the right edge of
    // column 2.
    const int col2 = x0 + m_goodsChart.GetColumnWidth(0) + m_goodsChart.GetColumnSpacing(0) +
                     m_goodsChart.GetColumnWidth(1) + m_goodsChart.GetColumnSpacing(1);
    const int endCol2 = col2 + m_goodsChart.GetColumnWidth(2);
    const int step = m_goodsChart.GetRowHeight() + m_goodsChart.GetRowSpacing();
    const int top = p.y + c.y + (m_goodsChart.GetHeadFont() >= 0 ? m_goodsChart.GetHeadHeight() : 0);
    const int first = std::max(m_goodsScroll.GetFirstRow(), 0);
    const int last = first + std::max(m_goodsChart.GetRowCount(), 1);
    int row = 0;
    // Row counts the goods present, including those scrolled off above, and y places it relative
    // to the first one visible. With first = 2, the good in row 3 is drawn one step below the top.
    auto y = [&]() { return top + (row - first) * step; };
    for (int g = 0; g < kGoodsCount && row < last; ++g) {
        const int32_t amount = m_goods.amount[static_cast<size_t>(g)];
        // Goods not aboard take no row. RefreshShipGoods counts its rows by the same test, so the
        // two must change together or the scroll range won't fit what is drawn.
        if (amount == 0) continue;
        if (row >= first) {
            int symbolWidth = 0;
            std::string count;
            // Ordinary goods are counted in loads or barrels and show the matching picture before
            // the name. Weapons from kFirstWeaponGood on are counted in pieces and have no
            // picture, so their width stays 0.
            if (g < kFirstWeaponGood) {
                const int pic = IsLoadGood(g) ? kLastPic : kFassPic;
                symbolWidth = PicWidth(pic);
                DrawPic(pic, 0, endCol0 - symbolWidth, y());
                count = Number(amount / (IsLoadGood(g) ? kLoadUnits : kBarrelUnits));
            } else {
                count = Number(amount / kPieceUnits);
            }
            painter.Text(font, kAlignRight, endCol0 - symbolWidth, y(), count, kBlack);
            painter.Text(font, kAlignLeft, endCol0 + 4, y(), GoodName(g), kBlack);
            painter.Text(font, kAlignRight, endCol2, y(), Number(m_goods.price[static_cast<size_t>(g)]), kBlack);
        }
        ++row;
    }
    // Bales and travellers follow the goods as one row each, if there are any. They scroll along
    // with the rest, so they need the same tests against first and last.
    if (m_goods.bales && row < last) {
        if (row >= first)
            painter.Text(font, kAlignLeft, x0, y(), Number(m_goods.bales) + (m_goods.bales == 1 ? " fardo" : " fardos"),
                         kBlack);
        ++row;
    }
    if (m_goods.travellers && row < last && row >= first)
        painter.Text(font, kAlignLeft, x0, y(), Number(m_goods.travellers) + " Viajero", kBlack);
}

void CSideMenu_Ship::DrawCrewTab() {
    const CGameState& state = TheSession().State();
    const CShip* ship = FirstShip();
    if (!ship) return;
    IParchmentPainter& painter = ParchmentPainter();
    const Point3 p = DrawPos();
    const int font = m_listChart.GetRowFont();
    static constexpr int kMinCrew[] = {5, 8, 10, 12};
    // Morale is the high part of supplies, held to the five faces in frames 0 to 4: 700 gives 2,
    // and 1280 or more gives 4. Frame 5 of the same picture belongs to the wages.
    const int morale = std::clamp(ship->supplies >> 8, 0, 4);
    DrawPic(kMoralHeuerPic, morale, p.x + m_moralPos.x, p.y + m_moralPos.y);
    char text[160];
    // Crew aboard, then in brackets the least for the ship's class and the most it can hold.
    std::snprintf(text, sizeof text, "%u (%u - %u)", ship->crew, kMinCrew[ship->shipClass & 3],
                  static_cast<unsigned>(ship->GetMaxCrew()));
    painter.Text(font, kAlignLeft, p.x + m_moralPos.x + PicWidth(kMoralHeuerPic, morale) + 4,
                 p.y + m_moralPos.y + (PicHeight(kMoralHeuerPic, morale) - FontHeight(m_headFont)) / 2, text, kBlack);
    DrawPic(kMoralHeuerPic, 5, p.x + m_heuerPos.x, p.y + m_heuerPos.y);
    // The wage cost is multiplied by 7 to stand for the week named beside it.
    std::snprintf(text, sizeof text, "%u (%s)", static_cast<unsigned>(ship->GetWageCost(state.ships) * 7), "Semana");
    painter.Text(font, kAlignLeft, p.x + m_heuerPos.x + PicWidth(kMoralHeuerPic, 5) + 4,
                 p.y + m_heuerPos.y + (PicHeight(kMoralHeuerPic, 5) - FontHeight(m_headFont)) / 2, text, kBlack);
    int x = p.x + m_textX;
    x += DrawStatusMarks(x, p.y + GetShadowBottom() / 2, 0, FirstIndex());
    painter.Text(m_headFont, kAlignLeft, x, p.y + GetShadowBottom() / 2, ship->name, kBlack);
    // The hand weapons aboard, centred 33 pixels below the dismissal button.
    const std::string daggers = Number(ship->armedSailors);
    const int pairWidth = PicWidth(kWaffenPic) + 2 + TextWidth(font, daggers);
    const int wx = p.x + (GetWidth() - pairWidth) / 2;
    const int wy = m_crewButtons[kDismissBtn].GetY() + m_drawOrigin.y + 33;
    DrawPic(kWaffenPic, 0, wx, wy);
    painter.Text(font, kAlignLeft, wx + PicWidth(kWaffenPic) + 2, wy, daggers, kBlack);
    // Everything below is about the captain, so a ship without one ends the page here.
    const CCaptain* captain = ship->HasCaptain(state.ships) ? state.ships.GetPerson(ship->captain) : nullptr;
    if (!captain) return;
    // The captain's second, first and third skills in fiftieths, centred
    // above his button, and his name and years of service above them.
    const int iconWidth = PicWidth(kBonusPic), iconHeight = PicHeight(kBonusPic);
    const int skillOrder[3] = {1, 0, 2};
    std::string values[3];
    int textWidths = 0;
    for (int k = 0; k < 3; ++k) {
        values[k] = Number(captain->skills[skillOrder[k]] / 50);
        textWidths += TextWidth(font, values[k]);
    }
    const int captainTop = m_crewButtons[kCaptainBtn].GetY() + m_drawOrigin.y;
    // Centres the whole row: three icons, the three numbers, and 28 for the two gaps of 14 between
    // the groups. The loop below steps by the same 14, so change both together.
    int sx = p.x + (GetWidth() - 3 * iconWidth - textWidths - 28) / 2;
    const int sy = captainTop - iconHeight - 5;
    for (int k = 0; k < 3; ++k) {
        DrawPic(kBonusPic, k, sx, sy);
        painter.Text(font, kAlignLeft, sx + iconWidth, sy, values[k], kBlack);
        sx += iconWidth + TextWidth(font, values[k]) + 14;
    }
    // The names are copied into strings to give snprintf terminated text; these temporaries last
    // until the call has returned. A name too long for the buffer is cut off.
    std::snprintf(text, sizeof text, "%s %s %s (%u %s)", "Capitán"_cp.data(),
                  std::string(state.names.GetFirstName(captain->firstName)).c_str(),
                  std::string(state.names.GetFamilyName(captain->familyName)).c_str(),
                  static_cast<unsigned>(std::max(m_captainYears, 0)), "Años"_cp.data());
    painter.Text(font, kAlignCentred, p.x + GetWidth() / 2, sy - iconHeight - 4, text, kBlack);
}

void CSideMenu_Ship::DrawDeckTab() {
    const CShip* ship = FirstShip();
    if (!ship) return;
    const Point3 p = DrawPos();
    int x = p.x + m_textX;
    const int y = p.y + GetShadowBottom() / 2;
    x += DrawStatusMarks(x, y, 0, FirstIndex());
    ParchmentPainter().Text(m_headFont, kAlignLeft, x, y, ship->name, kBlack);
    // A summary of its own rather than m_summary, since this tab needs it just for the one line
    // drawn below.
    ShipSummary s;
    FillSummary(s, FirstIndex());
    DrawInfoLine(p.x + m_textX, y + FontHeight(m_headFont), s, false);
    // The speed strip: its ends and the track between them.
    const int sx = p.x + m_knotenPos.x, sy = p.y + m_knotenPos.y;
    DrawPic(kDeckPic, 0, sx, sy);
    const int tx = sx + PicWidth(kDeckPic, 0);
    DrawPic(kDeckPic, 1, tx, sy);
    DrawPic(kDeckPic, 2, tx + PicWidth(kDeckPic, 1), sy);
    // The five cells: the current speed, the one ordered and the one under
    // the pointer.
    const int track = PicWidth(kDeckPic, 1);
    const int marker = PicWidth(kSailingPic);
    // Spreads the cells so that the first starts and the last ends with the track. With a track of
    // 200, markers of 20 and five cells the gap is 25, and cell 4 starts at 180. Kept as a float
    // so that rounding does not add up from cell to cell.
    const float gap = static_cast<float>(track - kSpeedCells * marker) / (kSpeedCells - 1);
    const int my = sy + (PicHeight(kDeckPic, 1) - PicHeight(kSailingPic)) / 2;
    auto cellX = [&](uint8_t cell) { return tx + static_cast<int>(cell * (marker + gap)); };
    // A cell number of kSpeedCells or more means there is none. The ordered speed is drawn half
    // transparent and only while it differs from the current one, and the pointer's mark is left
    // out on the ordered cell.
    if (m_currentCell < kSpeedCells) DrawPic(kSailingPic, 0, cellX(m_currentCell), my);
    if (m_orderedCell < kSpeedCells && m_orderedCell != m_currentCell)
        DrawPic(kSailingPic, 0, cellX(m_orderedCell), my, 0x80FFFFFF);
    if (m_hoveredCell < kSpeedCells && m_hoveredCell != m_orderedCell)
        DrawPic(kDeckPic, 3, cellX(m_hoveredCell), my);
    DrawDeck(p.x + m_deckPos.x, p.y + m_deckPos.y, *ship);
}

void CSideMenu_Ship::DrawSummaryPicture(uint16_t index) {
    const CGameState& state = TheSession().State();
    const CShip* ship = state.ships.GetShip(index);
    int texture = 0;
    FrameRect mask;
    const CPackedTexture* maskPic = Pic(kMaskePic);
    // The mask gives the window its size, so without it nothing is drawn, not even the ship.
    if (!ship || !maskPic || !maskPic->GetFrame(0, &texture, mask)) return;
    const Point3 p = DrawPos();
    const int wx = p.x + (GetWidth() - mask.width) / 2;
    const int wy = p.y + GetHeight() - mask.height;
    const CConvoy* c = state.ships.GetConvoy(ship->convoy);
    const int set = (c && !(c->flags & kConvoyDissolve)) ? kConvoyShipPic : kShipPic;
    int shipTexture = 0;
    FrameRect r;
    if (const CPackedTexture* pic = Pic(set + (ship->shipClass & 3)); pic && pic->GetFrame(0, &shipTexture, r)) {
        // Only the part that shows through the window.
        const int left = (r.width - mask.width) / 2 - m_swayX;
        const int top = (r.height - mask.height) / 2 - m_swayY;
        const int sx = std::clamp(left, 0, std::max(r.width - mask.width, 0));
        const int sy = std::clamp(top, 0, std::max(r.height - mask.height, 0));
        ParchmentPainter().Picture(shipTexture, r.x + sx, r.y + sy, wx, wy, std::min(mask.width, r.width),
                                   std::min(mask.height, r.height), 0xFFFFFFFF);
    }
    // Drawn after the ship, so that the frame covers the edges of the cut. The pirate sign comes
    // later still and lies over both.
    ParchmentPainter().Picture(texture, mask.x, mask.y, wx, wy, mask.width, mask.height, 0xFFFFFFFF);
    if (IsPirate(*ship))
        DrawPic(kPiratPic, 0, wx + (mask.width - PicWidth(kPiratPic)) / 2, wy + (mask.height - PicHeight(kPiratPic)) / 2,
                0x64FFFFFF);
    if (m_page == kOtherConvoyPage && !m_departureText.empty())
        ParchmentPainter().Text(m_listChart.GetRowFont(), kAlignLeft, p.x + m_textX, wy, m_departureText, kBlack);
}

void CSideMenu_Ship::Draw(RenderTarget frame, Point3 origin) {
    CMenuBase::Draw(frame, origin);
    // The page's own content is drawn only once the menu is fully open and has a ship to show.
    // This return must stay ahead of the change of render target, or the old target would not be
    // restored.
    if (!IsVisible() || GetSlideState() != kOpen || m_selection.Count() == 0) return;
    const int previous = frame ? rdx_SetRenderDest(frame) : 0;
    const CGameState& state = TheSession().State();
    // Every page routine reads this through DrawPos, so it has to be set before the first of them
    // runs.
    m_drawOrigin = origin;
    const Point3 p = DrawPos();
    switch (m_page) {
    case kFleetPage:
        // The fleet page has no ship of its own; its header follows the hovered row and is missing
        // until there is one.
        if (m_hoveredRow >= 0 && m_hoveredRow < m_selection.Count()) {
            ShipSummary s;
            FillSummary(s, m_selection.ships[static_cast<size_t>(m_hoveredRow)]);
            DrawOwnHeader(s);
        }
        DrawListRows();
        break;
    case kOwnShipPage: {
        const CShip* ship = FirstShip();
        // Leaves the switch rather than the method, so the render target below is still put back.
        if (!ship) break;
        DrawPic(kBackShipPic + (ship->shipClass & 3), 0, p.x, p.y);
        ShipSummary s;
        FillSummary(s, FirstIndex());
        switch (m_tab) {
        case kCrewTab: DrawCrewTab(); break;
        case kDeckTab: DrawDeckTab(); break;
        case kGoodsTab:
            DrawOwnHeader(s);
            DrawGoodsRows();
            break;
        case kRouteTab:
            DrawOwnHeader(s);
            DrawRouteTab();
            break;
        default: DrawOwnHeader(s); break;
        }
        break;
    }
    case kOwnConvoyPage:
        FillConvoySummary();
        DrawOwnHeader(m_summary);
        if (m_tab == kShipsTab) DrawListRows();
        else if (m_tab == kGoodsTab) DrawGoodsRows();
        else if (m_tab == kRouteTab) DrawRouteTab();
        break;
    case kOtherShipPage:
        // Out of sight, the summary is not filled again and the header goes on showing the figures
        // last seen.
        if (m_detailsVisible) FillSummary(m_summary, FirstIndex());
        DrawOtherHeader(m_summary);
        DrawSummaryPicture(FirstIndex());
        break;
    case kOtherConvoyPage:
        FillConvoySummary();
        DrawOtherHeader(m_summary);
        if (m_tab == kShipsTab) DrawListRows();
        else DrawSummaryPicture(CurrentMember());
        break;
    default:
        break;
    }
    (void)state;
    if (previous) rdx_SetRenderDest(previous);
}

void CSideMenu_Ship::RenderToCache() {
    // The slide shows the page as it is now.
    m_goodsRows = -1;
    const uint32_t local = TheSession().State().seat.localMerchant;
    // With the row count at -1 the refreshes ignore the change flags and work everything out anew.
    // They must run before the base class draws the page into the cache, or its goods rows would
    // be empty.
    if (m_page == kOwnShipPage) RefreshShipGoods();
    if (m_page == kOwnConvoyPage) {
        RefreshConvoyGoods(local);
        RefreshConvoyTotals(local);
    }
    CMenuBase::RenderToCache();
}

// --- per frame ---

void CSideMenu_Ship::RefreshShipGoods() {
    const CShip* ship = FirstShip();
    if (!ship) return;
    // The goods are added up again only when forced by -1 or when the cargo has changed. This runs
    // every frame, so the common case must end here.
    if (m_goodsRows != -1 && !(ship->changeFlags & kShipChangedCargo)) return;
    const int before = m_goodsRows;
    GoodsTotals t;
    int32_t prices[kGoodsCount];
    ship->GetAveragePrices(prices);
    for (int g = 0; g < kGoodsCount; ++g) {
        t.amount[static_cast<size_t>(g)] = ship->cargo[g];
        t.price[static_cast<size_t>(g)] = prices[g];
        // Counts one row for each good present, to which bales and travellers add one each below.
        // This must agree with the rows DrawGoodsRows lays out.
        if (ship->cargo[g] != 0) ++t.rows;
    }
    t.bales = ship->missionLoads;
    t.travellers = ship->travellers;
    t.rows += (t.bales ? 1 : 0) + (t.travellers ? 1 : 0);
    t.load = ship->load;
    m_goods = t;
    m_goodsRows = t.rows;
    InvalidateMenu();
    // The scroll bar is told only when the number of rows differs. After a forced refresh the old
    // count is -1, so it is told then as well.
    if (m_tab == kGoodsTab && before != m_goodsRows) m_goodsScroll.SetCount(m_goodsRows);
}

void CSideMenu_Ship::RefreshConvoyGoods(uint32_t owner) {
    const CShipManager& sm = TheSession().State().ships;
    const CConvoy* c = sm.GetConvoy(m_convoy);
    if (!c) return;
    // Beyond a cargo change, a ship that changed hands also calls for a new sum, since just the
    // given owner's ships are counted.
    if (m_goodsRows != -1) {
        bool changed = false;
        for (uint16_t i : m_selection.ships)
            if (const CShip* s = sm.GetShip(i); s && s->owner == owner && (s->changeFlags & (kShipChangedCargo | kShipChangedHands)))
                changed = true;
        if (!changed) return;
    }
    GoodsTotals t;
    // Walks the convoy's own chain of ships, not the selection, and adds up those of the given
    // owner whose state is below 23.
    sm.Ships().ForEachInChain(c->firstShip, &CShip::next, [&](uint16_t, const CShip& s) {
        if (s.owner == owner && s.state < 23) t.Add(s);
    });
    // For someone else's convoy the load shown is passed through ShiftedValue with the convoy
    // number and a range, and kept from falling below 0. The amounts of the single goods are left
    // as they are.
    if (owner != TheSession().State().seat.localMerchant)
        t.load = std::max(ShiftedValue(t.load, m_convoy, kShownLoadRange), 0);
    m_goods = t;
    m_goodsRows = t.rows;
    m_loadTotal = t.load;
    if (m_tab == kGoodsTab) m_goodsScroll.SetCount(m_goodsRows);
    InvalidateMenu();
}

// Adds up the figures for a convoy's header from the ships in the selection, so the member list
// must be up to date before the call. The header is redrawn only if a ship reports a change or the
// repair time differs.
void CSideMenu_Ship::RefreshConvoyTotals(uint32_t owner) {
    const CGameState& state = TheSession().State();
    const CShipManager& sm = state.ships;
    int32_t crew = 0, strength = 0, space = 0, condition = 0;
    int members = 0;
    bool changed = false;
    const CShip* last = nullptr;
    for (uint16_t i : m_selection.ships) {
        const CShip* s = sm.GetShip(i);
        if (!s) continue;
        // Crew, strength and space count the given owner's ships alone, while the condition below
        // is averaged over all members, whoever owns them.
        if (s->owner == owner) {
            crew += s->crew;
            strength += s->strength;
            // Each ship is rounded up to whole barrels before adding, as barrels can't be shared
            // between ships: two ships using 100 each make 400, not 200.
            space += (std::max(s->usedSpace, 0) + kBarrel - 1) / kBarrel * kBarrel;
        }
        condition += ConditionPercent(*s);
        ++members;
        changed |= s->changeFlags != 0;
        last = s;
    }
    // A convoy without members has no average.
    int average = members > 0 ? std::max(condition / members, 0) : 0;
    // The repair time is asked for the last member found, in that ship's town, and is 0 without a
    // town.
    const CTown* town = last ? state.world.GetTown(last->town) : nullptr;
    const int repair = town ? GetRepairDays(state, *town, *last, false) : 0;
    // A rival's figures are shifted, all with the current member's number, and then brought back
    // into a believable range: condition 0 to 100, strength not below 0, and at least one man
    // aboard.
    if (owner != state.seat.localMerchant) {
        const uint16_t m = CurrentMember();
        average = std::clamp(ShiftedValue(average, m, kShownConditionRange), 0, 100);
        strength = std::max(ShiftedValue(strength, m, kShownWeaponsRange), 0);
        crew = std::max(ShiftedValue(crew, m, kShownCrewRange), 1);
    }
    // Has to be compared before m_repairDays is overwritten below.
    changed |= repair != m_repairDays;
    m_crewTotal = crew;
    m_strengthTotal = strength;
    m_spaceTotal = space;
    m_condition = average;
    m_repairDays = repair;
    if (changed) InvalidateHeader();
}

void CSideMenu_Ship::TrackTravelDays() {
    const CGameState& state = TheSession().State();
    // On the fleet page the header belongs to the hovered row, so that ship is followed; with no
    // row hovered the index stands for no ship and nothing is tracked.
    uint16_t index = FirstIndex();
    if (m_page == kFleetPage)
        index = m_hoveredRow >= 0 && m_hoveredRow < m_selection.Count() ? m_selection.ships[static_cast<size_t>(m_hoveredRow)]
                                                                        : 0xFFFF;
    const CShip* s = state.ships.GetShip(index);
    if (!s) return;
    // Only a ship under way has an arrival to count down to; in any other state the last value is
    // left alone.
    if (s->state != kShipLeaving && s->state != kShipEntering && s->state != kShipAtSea && s->state != kShipAtSeaHeld)
        return;
    const int days = TravelDays(s->arrivalTick, state.world.tick);
    // The clock moves on far more often than the number of days, so the header is redrawn only
    // when the figure shown would change.
    if (days == m_travelDays) return;
    m_travelDays = days;
    InvalidateHeader();
}

void CSideMenu_Ship::TrackCondition() {
    // The own convoy page shows the average from RefreshConvoyTotals. Going on here would replace
    // it with the condition of the first ship.
    if (m_page == kOwnConvoyPage) return;
    const CGameState& state = TheSession().State();
    uint16_t index = FirstIndex();
    if (m_page == kFleetPage)
        index = m_hoveredRow >= 0 && m_hoveredRow < m_selection.Count() ? m_selection.ships[static_cast<size_t>(m_hoveredRow)]
                                                                        : 0xFFFF;
    const CShip* s = state.ships.GetShip(index);
    if (!s) return;
    const int condition = ShipShownCondition(*s, index, state.seat.localMerchant);
    bool changed = condition != m_condition;
    m_condition = condition;
    // Repair days matter only while the ship is being repaired or upgraded. They are compared
    // before they are stored, so a new figure redraws the header even when the condition hasn't
    // moved.
    if (s->state == kShipInRepair || s->state == kShipUpgrading) {
        const CTown* town = state.world.GetTown(s->town);
        const int repair = town ? GetRepairDays(state, *town, *s, false) : 0;
        changed |= repair != m_repairDays;
        m_repairDays = repair;
    }
    if (changed) InvalidateHeader();
}

void CSideMenu_Ship::TrackHoveredRow() {
    CScreen* screen = g_ScreenList.GetTopScreen();
    if (!screen) return;
    Point3 p, screenPos;
    GetPos3(p);
    screen->GetPos3(screenPos);
    const Point3 at = screen->GetMousePos();
    // The pointer is brought into the screen's coordinates here, and into the menu's by the hit
    // test below, because the chart knows only its place within the menu.
    const Point3 mouse{at.x - screenPos.x, at.y - screenPos.y, 0};
    int column = -1, row = -1;
    // Starts from the old row, so the highlight and the fleet page's header stay on the last ship
    // when the pointer leaves the list.
    int hovered = m_hoveredRow;
    if (m_listChart.HitTest(Point3{mouse.x - p.x, mouse.y - p.y, 0}, column, row) && row >= 0) {
        // The hit test counts from the first row on view; adding the scroll position gives the
        // place in the selection.
        const int r = row + std::max(m_listScroll.GetFirstRow(), 0);
        if (r < m_selection.Count()) hovered = r;
    }
    // When the list has become shorter, the highlight moves up to its last ship; for an empty list
    // this gives -1, no row.
    if (hovered >= m_selection.Count()) hovered = m_selection.Count() - 1;
    if (hovered == m_hoveredRow) return;
    m_hoveredRow = hovered;
    InvalidateMenu();
}

// Moves the rival ship's picture one pixel in each direction at most every 150 ms of the game
// clock, and turns it back near the edges. DrawSummaryPicture applies the offset.
void CSideMenu_Ship::UpdateSway() {
    if (!m_detailsVisible) return;
    const uint32_t now = GetGameClock();
    if (now < m_nextSway) return;
    const CShip* ship = TheSession().State().ships.GetShip(m_page == kOtherConvoyPage ? CurrentMember() : FirstIndex());
    if (!ship) return;
    const int set = m_page == kOtherConvoyPage ? kConvoyShipPic : kShipPic;
    const int pic = set + (ship->shipClass & 3);
    // Half of what the picture has to spare beyond the mask, lowered so that the sway stays off
    // the very edge: by a half across and by a quarter in height. With 100 pixels to spare both
    // ways, bx is 50 - 25 = 25 and by is 50 - 12 = 38.
    int bx = (PicWidth(pic) - PicWidth(kMaskePic)) / 2;
    bx -= bx / 2;
    int by = (PicHeight(pic) - PicHeight(kMaskePic)) / 2;
    by -= by / 4;
    // One step for every use of the picture, kept for the program's run.
    static int8_t dx = 1, dy = 1;
    m_swayX += dx;
    m_swayY += dy;
    // The offset can lie outside the limits when a smaller picture takes over. New directions are
    // then drawn from -1, 0 and 1, with 0 replaced by 1 so that neither axis stands still.
    if (m_swayX < -bx || m_swayX > bx || m_swayY < -by || m_swayY > by) {
        dx = static_cast<int8_t>(InterfaceRand().Next() % 3 - 1);
        dy = static_cast<int8_t>(InterfaceRand().Next() % 3 - 1);
        if (dx == 0) dx = 1;
        if (dy == 0) dy = 1;
    }
    // Turns around well before the limit. With bx = 25 the test is an offset above 13 while moving
    // right, so the picture swings between -14 and 14. The check on the direction keeps it from
    // being reversed again on the way back.
    if ((m_swayX > bx - bx / 2 && dx > 0) || (m_swayX < bx / 2 - bx && dx < 0)) dx = static_cast<int8_t>(-dx);
    if ((m_swayY > by - by / 2 && dy > 0) || (m_swayY < by / 2 - by && dy < 0)) dy = static_cast<int8_t>(-dy);
    // A picture smaller than the mask makes bx or by negative. Raising it to 0 keeps the lower
    // bound from passing the upper, which std::clamp requires, and holds the picture still.
    m_swayX = std::clamp(m_swayX, -std::max(bx, 0), std::max(bx, 0));
    m_swayY = std::clamp(m_swayY, -std::max(by, 0), std::max(by, 0));
    m_nextSway = now + kSwayStepMs;
    InvalidateMenu();
}

// Switches the automatic route on or off by queueing a command. The game state is not touched
// here, so the button shows the change once the command has been carried out.
void CSideMenu_Ship::ToggleRoute() {
    CGameSession& session = TheSession();
    const CGameState& state = session.State();
    const uint16_t first = FirstIndex();
    const CShip* ship = state.ships.GetShip(first);
    if (!ship || !IsLocal(*ship)) return;
    const uint16_t routeIndex = RouteShip(state, first);
    const CShip* route = state.ships.GetShip(routeIndex);
    InvalidateMenu();
    // Stopping a route needs none of the checks that follow, which concern setting sail.
    if (route->autoFlags & 0x01) {
        session.QueueCommand(cmd::SetRouteActive{first, 0});
        return;
    }
    // The chart's sailing checks show their own refusals; without a chart
    // nobody can be asked, and the route stays as it is.
    if (!m_sailCheck || !m_sailCheck(ship->town)) return;
    const CConvoy* convoy = state.ships.GetConvoy(ship->convoy);
    // A route needs someone in charge: a captain aboard or a convoy in use.
    if (!ship->HasCaptain(state.ships) && !(convoy && convoy->IsUsed())) return;
    session.QueueCommand(cmd::SetRouteActive{routeIndex, 1});
}

void CSideMenu_Ship::OnRouteChanged(uint16_t ship) {
    if (!IsVisible() || m_selection.Count() == 0) return;
    const CGameState& state = TheSession().State();
    if (!state.ships.GetShip(ship) || !FirstShip()) return;
    // Ships of one convoy can share a route, so the ships that hold the routes are compared, not
    // the ships themselves. A change to any other route leaves the page alone.
    if (RouteShip(state, ship) != RouteShip(state, FirstIndex())) return;
    InvalidateListRows();
}

void CSideMenu_Ship::InvalidateListRows() {
    IDrawableHost* host = GetDrawableHost();
    if (!host) return;
    Point3 p;
    GetPos3(p);
    // Covers the full width from below the list's heading to the bottom of the menu, which leaves
    // the header above it undrawn.
    host->AddClipRect(Rect{p.x, p.y + m_listChart.GetPosition().y + m_listChart.GetHeadHeight(), p.x + GetWidth(),
                           p.y + GetHeight()});
}

// Follows whether the rival ship can be seen and acts only when that changes, so the tab and the
// buttons aren't set again every frame.
void CSideMenu_Ship::UpdateDetailsVisibility() {
    const uint16_t index = m_page == kOtherConvoyPage ? CurrentMember() : FirstIndex();
    const bool visible = IsShipInSight(index);
    if (visible == m_detailsVisible) return;
    m_detailsVisible = visible;
    // Out of sight a convoy shows only its summary.
    if (!visible && m_page == kOtherConvoyPage && m_tab == kShipsTab) {
        m_tab = kSummaryTab;
        ShowTabControls(false);
    }
    EnablePageButtons();
    InvalidateMenu();
}

void CSideMenu_Ship::Update() {
    CMenuBase::Update();
    // Nothing is refreshed while the menu slides, is empty or is not the current one; during a
    // slide the cached picture is shown.
    if (GetSlideState() != kOpen || m_selection.Count() == 0 || GetCurrent() != this) return;
    const uint32_t local = TheSession().State().seat.localMerchant;
    UpdatePageButtons();
    // Asked again because handling the buttons may have closed the menu or emptied the selection,
    // and the pages below rely on both.
    if (GetSlideState() != kOpen || m_selection.Count() == 0) return;
    UpdateRouteAnswers();
    if (m_routeToggle.WasClicked()) {
        InvalidateListRows();
        ToggleRoute();
    }
    switch (m_page) {
    case kFleetPage: {
        // A true result ends this frame's work, so the steps below don't go on with a list that
        // has just been pruned.
        if (PruneList()) return;
        TrackHoveredRow();
        TrackTravelDays();
        TrackCondition();
        if (m_listScroll.Update()) InvalidateMenu();
        const CShip* hovered = m_hoveredRow >= 0 && m_hoveredRow < m_selection.Count()
                                   ? TheSession().State().ships.GetShip(m_selection.ships[static_cast<size_t>(m_hoveredRow)])
                                   : nullptr;
        if (hovered && hovered->changeFlags) InvalidateMenu();
        break;
    }
    case kOwnShipPage: {
        // Runs on every tab, not just the goods tab, so the totals are current when the player
        // switches over.
        RefreshShipGoods();
        if (m_tab == kGoodsTab) {
            if (m_goodsScroll.Update()) InvalidateMenu();
        } else if (m_tab == kCrewTab) {
            UpdateCrewTab();
        } else if (m_tab == kDeckTab) {
            UpdateDeckTab();
        } else {
            if (m_tab == kRouteTab) UpdateRouteTab();
            if (const CShip* s = FirstShip(); s && s->changeFlags) InvalidateHeader();
        }
        UpdateTradeTab();
        TrackTravelDays();
        TrackCondition();
        break;
    }
    case kOwnConvoyPage:
        // Comes first because the totals are taken over the selection it keeps up to date. If it
        // returns false, the rest of the frame is dropped.
        if (!RefreshConvoyMembers(false)) return;
        RefreshConvoyGoods(local);
        RefreshConvoyTotals(local);
        if (m_tab == kGoodsTab && m_goodsScroll.Update()) InvalidateMenu();
        if (m_tab == kShipsTab) {
            if (PruneList()) return;
            if (m_listScroll.Update()) InvalidateMenu();
            TrackHoveredRow();
        }
        if (m_tab == kRouteTab) UpdateRouteTab();
        UpdateTradeTab();
        TrackTravelDays();
        break;
    case kOtherShipPage:
        // Must come before the test of m_detailsVisible below, so that a ship just lost from sight
        // isn't tracked for another frame.
        UpdateDetailsVisibility();
        if (m_detailsVisible) {
            if (const CShip* s = FirstShip(); s && s->changeFlags) InvalidateHeader();
            TrackCondition();
        }
        UpdateSway();
        break;
    case kOtherConvoyPage: {
        UpdateDetailsVisibility();
        if (!RefreshConvoyMembers(false)) return;
        const CShip* member = TheSession().State().ships.GetShip(CurrentMember());
        // Goods and totals are counted for the owner of the current member, so ships of other
        // owners in the same convoy are left out of the sums.
        const uint32_t owner = member ? member->owner : 255;
        RefreshConvoyGoods(owner);
        RefreshConvoyTotals(owner);
        UpdateDepartureText();
        if (m_tab == kShipsTab) {
            if (PruneList()) return;
            if (m_listScroll.Update()) InvalidateMenu();
            TrackHoveredRow();
        } else {
            // The picture shows only while the ship list does not, so there is nothing to move on
            // the ships tab.
            UpdateSway();
        }
        break;
    }
    default:
        break;
    }
}

} // namespace velmora
