/*
 * Runs the parchment on which goods, or weapons, change hands between two partners: a town with a
 * ship, convoy or office, or a ship or convoy with an office. Load must come first, since it reads
 * the layout and creates the row buttons; OpenFor then chooses the partners. While shown, Update
 * reads both partners into m_left and m_right, rebuilds prices and info lines where something
 * changed, and raises m_redraw. AddClipRect turns that flag into a repaint of the whole window,
 * and Draw paints from what Update stored. In market trades the town is on the left and the
 * merchant's side on the right; in transfers the office is on the right.
 */
#include "parchments/TradeParchment.h"

#include "2DLib/FrameClock.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/TextLayout.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/DialogParchment.h"
#include "parchments/FormattedText.h"
#include "parchments/ParchmentPainter.h"
#include "session/GameSession.h"
#include "ships/Convoy.h"
#include "ships/ShipManager.h"
#include "parchments/MenuBase.h"
#include "sim/GameState.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace velmora {

namespace {

// The painter's text modes.
constexpr int kAlignLeft = 1;
constexpr int kAlignRight = 2;
constexpr int kAlignCentre = 3;
constexpr int kBarrelUnit = kBarrelUnits;

const std::string kTitle("Mercancías comerciales"_cp);
const std::string kGoodsHeading("Mercancías"_cp);
const std::string kTownHeading = "Ciudad";
const std::string kShipHeading = "Barco";
const std::string kConvoyHeading = "Convoy";
const std::string kOfficeHeading = "Oficina";
const std::string kBuyHeading = "  Comprar";
const std::string kSellHeading = "  Vender";
const std::string kTransferHeading = "Transportar";
const std::string kAverageHeading = "Med.";
const std::string kMaxCaption("Máx."_cp);
// The order is that of the weapon counts filled by ReadWeapons: entry 0 is the hand weapon of the
// armed sailors, entry w + 1 is weapon kind w.
const std::array<std::string_view, CTradeParchment::kShipWeaponRows> kShipWeaponNames = {
    "puñal"_cp, "catapulta", "balista", "gran catapulta", "gran balista", "bombarda", "cañón"_cp};

// Text beyond 159 characters is cut off, which also bounds a long ship or town name.
std::string Format(const char* format, auto... values) {
    char text[160];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

// The name may fill its array without a closing zero, so the search for the end stops at the
// array's size.
std::string ShipName(const CShip& ship) { return std::string(ship.name, strnlen(ship.name, sizeof ship.name)); }

// Two numbers are enough: "120 45" gives 120, 45 and depth 0. With fewer, even "120" alone, the
// whole point falls back to zero rather than staying half read.
Point3 ReadPoint(const std::string& section, const char* key, const std::string& file) {
    const std::string text = g_ScriptCache.GetString(section, key, "", file);
    Point3 p{};
    if (std::sscanf(text.c_str(), "%d %d %d", &p.x, &p.y, &p.z) < 2) p = {};
    return p;
}

bool HasTexture(int id) { return g_ResourceTable.FindByID(id) != nullptr; }

// The first (or `frame`) sub-image of a texture at a point; false when it
// is missing.
bool TextureFrame(int id, int frame, FrameRect& rect, int& texture) {
    const CPackedTexture* t = g_ResourceTable.FindByID(id);
    if (!t || !t->GetFrame(frame, nullptr, rect)) return false;
    texture = t->GetTexture();
    return true;
}

// A missing picture is passed over silently, so callers can draw without checking what the script
// supplied.
void DrawPicture(int id, int frame, int x, int y, uint32_t colour = kOpaqueWhite) {
    FrameRect r;
    int texture = 0;
    if (TextureFrame(id, frame, r, texture)) ParchmentPainter().Picture(texture, r.x, r.y, x, y, r.width, r.height, colour);
}

// Gives 0 for a missing picture, so that centring and the room left beside numbers still work out.
int PictureWidth(int id) {
    FrameRect r;
    int texture = 0;
    return TextureFrame(id, 0, r, texture) ? r.width : 0;
}

// Whether the merchant founded the town; the town record keeps no founder,
// so the market flag alone opens a market.
bool FoundedBy(const CTown& /*town*/, uint32_t /*merchant*/) { return false; }

} // namespace

CTradeParchment::CTradeParchment() : CDialogBG("CTradeParchment") {
    SetVisible(false);
    // The buttons are given the addresses of this object's own values, so the parchment must stay
    // where it was built.
    for (int i = 0; i < kQuantities; ++i) m_quantityButtons[static_cast<size_t>(i)].BindValue(&m_quantityValues[static_cast<size_t>(i)]);
}

CTradeParchment::~CTradeParchment() {
    if (m_shown) Close();
}

// A session set on the parchment comes before the global one. State and LocalMerchant both go
// through here, so they can't end up speaking of different games.
CGameSession& CTradeParchment::Session() const { return m_session ? *m_session : TheSession(); }
const CGameState& CTradeParchment::State() const { return Session().State(); }
uint32_t CTradeParchment::LocalMerchant() const { return Session().localMerchant; }

// The section number picks the script's block, so section 2 reads "Tradeparchment2", and a missing
// number counts as 0. Without a chart file loading stops before any button is made.
bool CTradeParchment::Load(std::string file, int section) {
    const std::string name = "Tradeparchment" + std::to_string(section);
    Settings s;
    s.paperTexture = g_ScriptCache.GetInt(name, "PaperTexID", 0, file);
    s.barrelTexture = g_ScriptCache.GetInt(name, "FassTexID", 0, file);
    s.loadTexture = g_ScriptCache.GetInt(name, "LastTexID", 0, file);
    s.moneyTexture = g_ScriptCache.GetInt(name, "MoneyTexID", 0, file);
    s.officeTexture = g_ScriptCache.GetInt(name, "KontorTexID", 0, file);
    s.marketTexture = g_ScriptCache.GetInt(name, "MarktTexID", 0, file);
    s.shipTexture = g_ScriptCache.GetInt(name, "SchiffTexID", 0, file);
    s.chartId = g_ScriptCache.GetInt(name, "ChartID", 0, file);
    s.chartFile = g_ScriptCache.GetString(name, "ChartFile", "", file);
    s.titleY = g_ScriptCache.GetInt(name, "TitleYPos", 0, file);
    s.infoY = g_ScriptCache.GetInt(name, "InfoYPos", 0, file);
    s.infoXOffset = g_ScriptCache.GetInt(name, "InfoXOffs", 0, file);
    s.quantitySpacing = g_ScriptCache.GetInt(name, "QuantitySpacing", 0, file);
    s.chartPos = ReadPoint(name, "Chart2DPos", file);
    s.quantityPos = ReadPoint(name, "Quantity2DPos", file);
    s.pricePos = ReadPoint(name, "Price2DPos", file);
    s.closePos = ReadPoint(name, "Close2DPos", file);
    s.leftImagePos = ReadPoint(name, "LeftImg2DPos", file);
    s.rightImagePos = ReadPoint(name, "RightImg2DPos", file);
    m_settings = s;
    if (s.chartFile.empty()) return false;
    // The chart has to be loaded before the buttons: its row count says how many pairs are needed,
    // and the widths of columns 2 and 3 choose their templates.
    m_chart.Load(s.chartFile, static_cast<unsigned>(s.chartId));

    CButtonTemplates& templates = SharedButtonTemplates();
    // This destroys the earlier row buttons. The screen holds plain pointers to them while the
    // parchment is shown, so load only while it is closed.
    m_first.clear();
    m_second.clear();
    const int firstTemplate = CButtonTemplates::ForCaptionWidth(m_chart.GetColumnWidth(2));
    const int secondTemplate = CButtonTemplates::ForCaptionWidth(m_chart.GetColumnWidth(3));
    for (int r = 0; r < m_chart.GetRowCount(); ++r) {
        // Each button is allocated on its own, so its address stays the same while the vectors
        // grow; PlaceControls hands these addresses to the screen.
        auto first = std::make_unique<CKestrelButton>();
        auto second = std::make_unique<CKestrelButton>();
        templates.Get(firstTemplate).CopyTo(*first);
        templates.Get(secondTemplate).CopyTo(*second);
        first->SetType(CKestrelButton::kPermanent);
        second->SetType(CKestrelButton::kPermanent);
        m_first.push_back(std::move(first));
        m_second.push_back(std::move(second));
    }
    const char* captions[kQuantities] = {"1", "5", "50", kMaxCaption.c_str()};
    for (int i = 0; i < kQuantities; ++i) {
        CKestrelButton& b = m_quantityButtons[static_cast<size_t>(i)];
        templates.Get(i < kMaxQuantity ? 1 : 2).CopyTo(b);
        b.SetType(CKestrelButton::kCheck);
        // The template has just been copied over the button, so its value is bound again.
        b.BindValue(&m_quantityValues[static_cast<size_t>(i)]);
        b.SetText(captions[i]);
        b.SetChecked(i == 0);
    }
    m_quantity = 0;
    templates.Get(CButtonTemplates::kClose).CopyTo(m_close);
    // UpdateMarketAccess acts only on a difference from this flag. Starting from true makes the
    // first refusal count as a change, which disables the new buttons.
    m_tradeAllowed = true;
    // The result reports on the three small symbols only. A false here comes after everything has
    // been set up, unlike the early false for a missing chart.
    return HasTexture(s.barrelTexture) && HasTexture(s.loadTexture) && HasTexture(s.moneyTexture);
}

void CTradeParchment::Reset() {
    // Comes first, so that the controls leave the screen while the parchment still counts as
    // shown. Settings, chart and buttons from Load survive a reset.
    Close();
    m_kind = kTownShip;
    m_index = m_town = 0;
    m_left = m_right = Store{};
    m_buyPrice = m_sellPrice = {};
    m_average = {};
    m_shipWeapons = m_officeWeapons = {};
    m_leftInfo.clear();
    m_rightInfo.clear();
    m_priceText = "0";
    m_leftCapacity = m_rightCapacity = 0;
    m_tooExpensive = false;
    m_noRoom = kRoomFits;
    m_hoverRow = m_hoverColumn = -1;
    m_priceColour = kFadedPrice;
    m_rebuild = false;
    m_redraw = true;
}

// What m_index means depends on the kind: a convoy number for the convoy kinds, a merchant number
// for the town and office trade, otherwise a ship number. A convoy is represented by its lead
// ship.
const CShip* CTradeParchment::PartnerShip() const {
    const CGameState& state = State();
    if (m_kind == kConvoyOffice || m_kind == kTownConvoy) {
        const CConvoy* convoy = state.ships.GetConvoy(static_cast<uint16_t>(m_index));
        if (!convoy || !convoy->IsUsed()) return nullptr;
        return state.ships.GetShip(convoy->lead);
    }
    if (m_kind == kTownOffice) return nullptr;
    const CShip* ship = state.ships.GetShip(static_cast<uint16_t>(m_index));
    return ship && ship->IsUsed() ? ship : nullptr;
}

// A ship that can't be found counts as gone too. For a convoy the lead ship's state decides; an
// office can't leave, and the weapons kind is not tested.
bool CTradeParchment::PartnerLeft() const {
    if (m_kind == kTownOffice || m_kind == kWeapons) return false;
    const CShip* ship = PartnerShip();
    return !ship || ship->state >= kFirstShipStateOffQuay;
}

const CTown* CTradeParchment::PartnerTown() const { return State().world.GetTown(static_cast<uint32_t>(m_town)); }

const CKontor* CTradeParchment::PartnerOffice() const {
    const CGameState& state = State();
    // 0xFFFF stands for no owner and fails the merchant count test below, so kinds without an
    // office, and partners that no longer exist, end in null. A ship's office is that of the
    // ship's owner, a convoy's that of the local merchant.
    uint32_t owner = 0xFFFF;
    if (m_kind == kTownOffice) {
        owner = static_cast<uint32_t>(m_index);
    } else if (m_kind == kConvoyOffice) {
        const CConvoy* convoy = state.ships.GetConvoy(static_cast<uint16_t>(m_index));
        owner = convoy && convoy->IsUsed() ? LocalMerchant() : 0xFFFF;
    } else if (m_kind == kShipOffice || m_kind == kWeapons) {
        const CShip* ship = PartnerShip();
        owner = ship ? ship->owner : 0xFFFF;
    }
    // Checked at full width before the casts to 16 bits: a town of -1 becomes a huge unsigned
    // number and is refused, and 65536 can't slip through as town 0.
    if (owner >= state.world.GetMerchantCount() || static_cast<uint32_t>(m_town) >= state.world.GetTownCount())
        return nullptr;
    return state.world.FindKontor(static_cast<uint16_t>(owner), static_cast<uint16_t>(m_town));
}

int32_t CTradeParchment::FreeBarrels(int32_t capacity, const Store& store) {
    // Capacity is in load units, while the used room is already in barrels. Capacity rounds down
    // and use rounds up, so the answer errs on the small side: room for 10 barrels with 7.5 filled
    // counts as 10 - 8 = 2 free. An overfull store gives a negative number.
    return capacity / kBarrelUnit - store[kUsedRoom];
}

void CTradeParchment::OpenFor(int32_t kind, int32_t index, int32_t town) {
    if (kind < 0 || kind >= kKinds) return;
    // Stored before the check, because PartnerLeft and PartnerShip work from these members and not
    // from the arguments.
    m_kind = kind;
    m_index = index;
    m_town = town;
    if ((kind == kShipOffice || kind == kTownShip || kind == kConvoyOffice || kind == kTownConvoy) && PartnerLeft())
        return;
    m_left = m_right = Store{};
    m_average = {};
    for (size_t r = 0; r < m_first.size(); ++r) {
        m_first[r]->SetText("0");
        m_second[r]->SetText("0");
    }
    const CShip* ship = PartnerShip();
    // The ship's room goes to whichever side the ship is on. A convoy's room is not known yet;
    // ReadConvoy adds it up on the next Update.
    m_leftCapacity = m_rightCapacity = 0;
    if ((kind == kShipOffice || kind == kWeapons) && ship) m_leftCapacity = ship->capacity;
    if (kind == kTownShip && ship) m_rightCapacity = ship->capacity;
    ReadOfficeCapacity();
    if (kind == kWeapons) ReadWeapons();
    // Forces info lines and prices to be built on the next Update even if its readings equal those
    // already stored, as can happen for weapons, which were read just above.
    m_rebuild = true;
    m_priceColour = kFadedPrice;
    m_priceText = "0";
    m_hoverRow = m_hoverColumn = -1;
    for (size_t r = 0; r < m_first.size(); ++r) {
        // The weapons list uses only its first kWeaponRows button pairs. The others are hidden,
        // and shown again when another kind opens.
        const bool visible = kind != kWeapons || r < static_cast<size_t>(kWeaponRows);
        m_first[r]->SetVisible(visible);
        m_second[r]->SetVisible(visible);
    }
    // An open parchment can change partners in place: its controls are already on the screen and
    // must not be added twice, so only captions and a repaint are needed.
    if (m_shown) {
        SetRowCaptions();
        m_redraw = true;
        return;
    }
    m_shown = true;
    SetVisible(true);
    PlaceControls();
    // Only an open menu other than the ship menu is toggled; the ship menu is left alone.
    if (CMenuBase* menu = CMenuBase::GetCurrent(); menu && !menu->IsShipMenu()) CMenuBase::Toggle(nullptr, nullptr);
}

void CTradeParchment::ReadOfficeCapacity() {
    const CKontor* office = PartnerOffice();
    // The office keeps its capacity in loads, and multiplying by kLoadUnits brings it to the units
    // of a ship's capacity. No office means no room. For the kinds without one the right side
    // belongs to a ship or convoy, whose capacity must not be overwritten.
    const int32_t capacity = office ? int32_t(office->capacity) * kLoadUnits : 0;
    if (m_kind == kShipOffice || m_kind == kTownOffice || m_kind == kConvoyOffice || m_kind == kWeapons)
        m_rightCapacity = capacity;
}

// In a transfer the buttons carry arrows toward the left and right partner. In a market they carry
// prices, with "0" standing until DrawRows writes the real ones.
void CTradeParchment::SetRowCaptions() {
    const bool transfer = !IsMarketKind(m_kind);
    for (size_t r = 0; r < m_first.size(); ++r) {
        m_first[r]->SetText(transfer ? "<" : "0");
        m_second[r]->SetText(transfer ? ">" : "0");
    }
}

void CTradeParchment::GetSheetSize(FrameRect& sheet, int& shadowRight, int& shadowBottom) const {
    GetDecorationSizes(sheet, shadowRight, shadowBottom);
    int texture = 0;
    FrameRect paper;
    // The script's own paper, when there is one, replaces the decoration's sheet size; the shadow
    // widths remain those of the decoration.
    if (TextureFrame(m_settings.paperTexture, 0, paper, texture)) sheet = paper;
}

void CTradeParchment::PlaceControls() {
    FrameRect drawing{};
    int shadowRight = 0, shadowBottom = 0;
    GetSheetSize(drawing, shadowRight, shadowBottom);
    const int width = drawing.width + shadowRight;
    const int height = drawing.height + shadowBottom;
    SetSize(width, height, 0);
    const Rect view = CDialogParchment::GetViewArea();
    // Centred, then brought down to a multiple of 4: a left edge of 203 becomes 200. The height is
    // not adjusted this way.
    const int x = (view.left + (view.Width() - width) / 2) / 4 * 4;
    const int y = view.top + (view.Height() - height) / 2;
    SetPos(x, y, GetZ());
    CParchmentBase::Open();
    // Must precede the GetCellRect calls below, which place the row buttons by the chart's
    // position.
    m_chart.SetPosition({x + m_settings.chartPos.x, y + m_settings.chartPos.y, m_settings.chartPos.z});
    CScreen* screen = g_ScreenList.GetTopScreen();
    if (screen) screen->AddChild(this);
    for (size_t r = 0; r < m_first.size(); ++r) {
        Rect cell;
        if (m_chart.GetCellRect(2, static_cast<int>(r), cell)) m_first[r]->SetPos(cell.left, cell.top, 0);
        if (m_chart.GetCellRect(3, static_cast<int>(r), cell)) m_second[r]->SetPos(cell.left, cell.top, 0);
        if (screen) {
            screen->AddChild(m_first[r].get());
            screen->AddChild(m_second[r].get());
        }
    }
    SetRowCaptions();
    // The quantity buttons stand in a row, each moving the next by its own width plus the spacing:
    // from 300, with buttons 40 wide and a spacing of 10, they start at 300, 350, 400 and so on.
    int qx = x + m_settings.quantityPos.x;
    for (int i = 0; i < kQuantities; ++i) {
        CKestrelButton& b = m_quantityButtons[static_cast<size_t>(i)];
        b.SetPos(qx, y + m_settings.quantityPos.y, 0);
        b.SetChecked(i == 0);
        qx += b.GetWidth() + m_settings.quantitySpacing;
        if (screen) screen->AddChild(&b);
    }
    // Matches the button checked in the loop above, so each fresh opening trades in the first
    // quantity.
    m_quantity = 0;
    m_centreX = x + width / 2;
    m_close.SetPos(x + m_settings.closePos.x, y + m_settings.closePos.y, 0);
    if (screen) screen->AddChild(&m_close);
    m_redraw = true;
}

void CTradeParchment::Close() {
    if (!m_shown) return;
    m_shown = false;
    CDialogBG::Close();
    SetVisible(false);
    // Takes off what PlaceControls put on. A control left behind would still be reached by the
    // screen after the parchment is hidden or destroyed.
    if (CScreen* screen = g_ScreenList.GetTopScreen()) {
        screen->RemoveChild(this);
        for (size_t r = 0; r < m_first.size(); ++r) {
            screen->RemoveChild(m_first[r].get());
            screen->RemoveChild(m_second[r].get());
        }
        for (CKestrelButton& b : m_quantityButtons) screen->RemoveChild(&b);
        screen->RemoveChild(&m_close);
    }
    m_close.SetState(kStateNeutral);
}

void CTradeParchment::ExcludeFromClip() {
    if (!m_shown) return;
    FrameRect drawing{};
    int shadowRight = 0, shadowBottom = 0;
    GetSheetSize(drawing, shadowRight, shadowBottom);
    // Only the sheet itself is taken out of the clip area. The strips at the right and bottom stay
    // in, because what lies behind must be painted before the shadow falls on it.
    rdx_SubClipRect_4i(GetX(), GetY(), GetX() + GetWidth() - shadowRight, GetY() + GetHeight() - shadowBottom);
}

void CTradeParchment::AddClipRect(Point3 origin) {
    if (!m_shown) return;
    // A raised flag stands for one repaint of the full window and is used up here. Otherwise the
    // plain drawable's handling applies.
    if (m_redraw) {
        g_ScreenList.AddClipRect(Rect{GetX() + origin.x, GetY() + origin.y, GetX() + origin.x + GetWidth(),
                                      GetY() + origin.y + GetHeight()});
        m_redraw = false;
        return;
    }
    CDrawable::AddClipRect(origin);
}

// ---- The partners ----

bool CTradeParchment::ReadTown(Store& store) const {
    Store s{};
    if (const CTown* t = PartnerTown()) {
        // The sum is 64 bits wide, so adding up large stocks can't overflow before it is turned
        // into barrels.
        int64_t sum = 0;
        for (int g = 0; g < kGoodsCount; ++g) {
            const int32_t stock = std::max(t->stock[static_cast<size_t>(g)], 0);
            // Trade goods are shown in whole display units, rounded down; the goods after them
            // keep their raw number.
            s[static_cast<size_t>(g)] = g < kTradeGoodsCount ? stock / GoodDisplayUnit(g) : t->stock[static_cast<size_t>(g)];
            sum += stock;
        }
        // Rounds up, so a partly filled barrel takes a whole one: were a barrel 10 units, 21 units
        // would need (21 + 9) / 10 = 3. The other readers count used room the same way.
        s[kUsedRoom] = static_cast<int32_t>((sum + kBarrelUnit - 1) / kBarrelUnit);
    }
    // Compared before the old reading is overwritten; the result tells Update whether anything has
    // to be rebuilt.
    const bool changed = s != store;
    store = s;
    return changed;
}

bool CTradeParchment::ReadShip(Store& store, bool averages) {
    Store s{};
    bool capacityChanged = false;
    std::array<int32_t, kGoodsCount> avg{};
    if (const CShip* ship = PartnerShip()) {
        for (int g = 0; g < kGoodsCount; ++g) s[static_cast<size_t>(g)] = std::max(ship->cargo[g], 0) / GoodDisplayUnit(g);
        // Room goes by the cargo's load and the ship's other used space together, so the used room
        // can exceed what the rows add up to.
        s[kUsedRoom] = static_cast<int32_t>((int64_t(ship->load) + ship->usedSpace + kBarrelUnit - 1) / kBarrelUnit);
        if (averages) ship->GetAveragePrices(avg.data());
        // A ship's capacity changes only in the yard, but reading it with the
        // cargo keeps the free room right whatever happens.
        int32_t& capacity = m_kind == kTownShip ? m_rightCapacity : m_leftCapacity;
        capacityChanged = capacity != ship->capacity;
        capacity = ship->capacity;
    }
    bool changed = capacityChanged || s != store;
    store = s;
    // m_average serves a single column on the right. A caller passing false leaves it untouched,
    // so the left partner's reading can't replace the office's averages.
    if (averages && avg != m_average) {
        m_average = avg;
        changed = true;
    }
    return changed;
}

bool CTradeParchment::ReadConvoy(Store& store, bool averages) {
    const CGameState& state = State();
    Store s{};
    std::array<int64_t, kGoodsCount> cargo{};
    std::array<double, kGoodsCount> value{};
    int64_t used = 0, capacity = 0;
    const uint32_t merchant = LocalMerchant();
    if (const CConvoy* convoy = state.ships.GetConvoy(static_cast<uint16_t>(m_index)); convoy && convoy->IsUsed()) {
        state.ships.Ships().ForEachInChain(convoy->firstShip, &CShip::next, [&](uint16_t, const CShip& ship) {
            // An unused or leaving ship ends the walk, so the ships behind it in the chain are not
            // counted either. Another merchant's ship is merely passed over, and neither its cargo
            // nor its room counts.
            if (!ship.IsUsed() || ship.state == kShipLeaving) return Walk::Stop;
            if (ship.owner != merchant) return Walk::Next;
            for (int g = 0; g < kGoodsCount; ++g) {
                const int32_t c = std::max(ship.cargo[g], 0);
                cargo[static_cast<size_t>(g)] += c;
                // Adds up amount times price, so that the average can be weighted by how much each
                // ship carries.
                value[static_cast<size_t>(g)] += double(c) * ship.avgPrice[g];
            }
            used += int64_t(ship.load) + ship.usedSpace;
            capacity += ship.capacity;
            return Walk::Next;
        });
    }
    std::array<int32_t, kGoodsCount> avg{};
    for (int g = 0; g < kGoodsCount; ++g) {
        const size_t i = static_cast<size_t>(g);
        s[i] = static_cast<int32_t>(std::min<int64_t>(cargo[i] / GoodDisplayUnit(g), INT32_MAX));
        // Weighted average per display unit, rounded to the nearest whole. 100 units at 2 and 300
        // at 4 make 1400 / 400 = 3.5 per unit; with 10 units to the display unit that is 35. An
        // empty cargo stays at 0, which also avoids dividing by zero.
        if (cargo[i] > 0) avg[i] = static_cast<int32_t>(value[i] / double(cargo[i]) * GoodDisplayUnit(g) + 0.5);
    }
    s[kUsedRoom] = static_cast<int32_t>(std::min<int64_t>((used + kBarrelUnit - 1) / kBarrelUnit, INT32_MAX));
    const int32_t cap = static_cast<int32_t>(std::min<int64_t>(capacity, INT32_MAX));
    // The convoy is on the left facing an office and on the right facing a town, and its room
    // follows it.
    if (m_kind == kConvoyOffice) m_leftCapacity = cap;
    else m_rightCapacity = cap;
    bool changed = s != store;
    store = s;
    if (averages && avg != m_average) {
        m_average = avg;
        changed = true;
    }
    return changed;
}

bool CTradeParchment::ReadOffice(Store& store, bool averages) {
    Store s{};
    std::array<int32_t, kGoodsCount> avg{};
    if (const CKontor* office = PartnerOffice()) {
        // The extra load takes up room without belonging to any good, so it enters the used room
        // but no row.
        int64_t sum = std::max(office->extraLoad, 0);
        for (int g = 0; g < kGoodsCount; ++g) {
            const int32_t stock = std::max(office->stock[static_cast<size_t>(g)], 0);
            s[static_cast<size_t>(g)] = stock / GoodDisplayUnit(g);
            sum += stock;
        }
        s[kUsedRoom] = static_cast<int32_t>((sum + kBarrelUnit - 1) / kBarrelUnit);
        if (averages) office->GetAveragePrices(avg.data());
    }
    bool changed = s != store;
    store = s;
    if (averages && avg != m_average) {
        m_average = avg;
        changed = true;
    }
    return changed;
}

bool CTradeParchment::ReadWeapons() {
    bool changed = ReadShip(m_left, false);
    // The |= makes sure the office is read even when the ship has already changed; a short-circuit
    // would leave the right side stale.
    changed |= ReadOffice(m_right, true);
    std::array<int32_t, kShipWeaponRows> ship{}, office{};
    if (const CShip* s = PartnerShip()) {
        ship[0] = s->armedSailors;
        // Counts the ship's weapon slots by kind. Values from kWeaponKinds on name no weapon and
        // are skipped, which also keeps the index inside the array.
        for (uint8_t w : s->weapons)
            if (w < kWeaponKinds) ++ship[w + 1u];
    }
    if (const CKontor* k = PartnerOffice()) {
        // Cutlasses are counted singly, while the other weapons are stocked in units: 25 units at
        // 10 to a piece show as 2.
        office[0] = std::max(k->cutlassStock, 0);
        for (int w = 0; w < kWeaponKinds; ++w)
            office[static_cast<size_t>(w) + 1] = std::max(k->weaponStock[static_cast<size_t>(w)], 0) / kWeaponPieceUnits[static_cast<size_t>(w)];
    }
    if (ship != m_shipWeapons || office != m_officeWeapons) {
        m_shipWeapons = ship;
        m_officeWeapons = office;
        changed = true;
    }
    return changed;
}

// ---- The frame ----

bool CTradeParchment::UpdateMarketAccess() {
    // Transfers to and from an office need no market, so they stay allowed whatever the town says.
    bool allowed = true;
    if (IsMarketKind(m_kind)) {
        const CTown* town = PartnerTown();
        const CMerchant* merchant = State().world.GetMerchant(static_cast<uint16_t>(LocalMerchant()));
        const bool open = town && ((town->buildingFlags & TownBuildings::kMarketOpen) || FoundedBy(*town, LocalMerchant()));
        // Each town has its bit in the merchant's ban mask, town 5 being bit 5; a set bit closes
        // an otherwise open market to him. The & 31 keeps the shift below 32.
        const bool boycott = merchant && ((merchant->banMask >> (static_cast<uint32_t>(m_town) & 31)) & 1u);
        allowed = open && !boycott;
    }
    // The buttons are touched only when the answer changes, so this can run on each Update without
    // causing repaints.
    if (allowed != m_tradeAllowed) {
        m_tradeAllowed = allowed;
        m_redraw = true;
        for (size_t r = 0; r < m_first.size(); ++r) {
            m_first[r]->Enable(allowed);
            m_second[r]->Enable(allowed);
        }
    }
    return allowed;
}

bool CTradeParchment::UpdateFade() {
    // Tells by its result whether the colour moved. Nothing moves while the pointer was last seen
    // over a price column, once the price is invisible, or before the next step is due.
    if (m_hoverColumn == 2 || m_hoverColumn == 3) return false;
    if ((m_priceColour >> 24) == 0) return false;
    const uint32_t now = GetGameClock();
    if (now < m_nextFade) return false;
    const uint32_t alpha = m_priceColour >> 24;
    // Alpha is the top byte. The last step clears it instead of subtracting, since going below
    // zero would wrap round to a strong colour: with steps of 0x20, 0x30 becomes 0x10 and then 0.
    m_priceColour = alpha > (kFadeStep >> 24) ? m_priceColour - kFadeStep : m_priceColour & 0x00FFFFFF;
    // A slow frame does not fade faster: the next step waits its full time.
    m_nextFade = now + kFadeMs;
    return true;
}

void CTradeParchment::UpdateHover() {
    int column = -1, row = -1;
    const Point3 pointer{g_MouseX, g_MouseY, 0};
    if (!m_chart.HitTest(pointer, column, row) || row < 0 || column < 0) column = row = -1;
    const int rows = m_kind == kWeapons ? kWeaponRows : kGoodRows;
    // The chart can have more rows than the present list, and a hit on an unused one counts as no
    // hit.
    if (row >= rows) column = row = -1;
    if (row != m_hoverRow) {
        // Slot 1 is the ordinary text colour and slot 2 the highlight. A row is lit by putting the
        // highlight into slot 1 of its two buttons, and the row left behind gets the normal colour
        // back.
        const uint32_t normal = m_quantityButtons[0].GetColor(1);
        const uint32_t highlight = m_quantityButtons[0].GetColor(2);
        if (m_hoverRow >= 0 && static_cast<size_t>(m_hoverRow) < m_first.size()) {
            m_first[static_cast<size_t>(m_hoverRow)]->SetColor(1, normal);
            m_second[static_cast<size_t>(m_hoverRow)]->SetColor(1, normal);
        }
        if (row >= 0 && static_cast<size_t>(row) < m_first.size()) {
            m_first[static_cast<size_t>(row)]->SetColor(1, highlight);
            m_second[static_cast<size_t>(row)]->SetColor(1, highlight);
        }
    }
    m_hoverRow = row;
    m_hoverColumn = row < 0 ? -1 : column;
    // The price under the pointer shows at full strength and fades once the
    // pointer leaves the price columns.
    if (IsMarketKind(m_kind) && (m_hoverColumn == 2 || m_hoverColumn == 3)) m_priceColour = kPriceColour;
}

void CTradeParchment::Update() {
    if (!m_shown) return;
    UpdateMarketAccess();
    // Kept from before the clicks are handled, so that a newly chosen quantity shows up as a
    // difference and causes a repaint.
    const int quantity = m_quantity;
    HandleButtons();
    // A click may just have closed the parchment, and then nothing may be read or marked any more.
    if (!m_shown) return;
    // UpdateFade stands first in the chain so that it runs each time; behind a true condition it
    // would be skipped and the fade would stall.
    bool redraw = UpdateFade() || quantity != m_quantity || m_rebuild;
    const int oldRow = m_hoverRow, oldColumn = m_hoverColumn;
    UpdateHover();
    const bool hoverChanged = oldRow != m_hoverRow || oldColumn != m_hoverColumn;
    redraw |= hoverChanged;
    const CGameState& state = State();
    const CShip* ship = PartnerShip();

    if (m_kind == kWeapons) {
        // Reading compares with the stored counts, so an unchanged ship and office cost neither
        // new texts nor a repaint.
        const bool changed = ReadWeapons();
        redraw |= changed;
        if (changed || m_rebuild) {
            // The info line reads used room / whole room in barrels, then the partner's name, as
            // in "12/40" before a ship's name.
            m_leftInfo = ship ? Format("%u/%u %s", unsigned(m_left[kUsedRoom]), unsigned(m_leftCapacity / kBarrelUnit),
                                       ShipName(*ship).c_str())
                              : std::string();
            m_rightInfo = Format("%u/%u %s", unsigned(m_right[kUsedRoom]), unsigned(m_rightCapacity / kBarrelUnit),
                                 kOfficeHeading.c_str());
        }
    } else if (IsMarketKind(m_kind)) {
        bool changed = false;
        if (m_kind == kTownShip) changed = ReadShip(m_right, true);
        else if (m_kind == kTownOffice) changed = ReadOffice(m_right, true);
        else changed = ReadConvoy(m_right, true);
        changed |= ReadTown(m_left);
        redraw |= changed;
        if (changed || m_rebuild) ComputeUnitPrices();
        if (changed || hoverChanged || m_rebuild) {
            // Price and warnings go back to neutral first, so moving off the price columns also
            // clears a "too expensive" or "no room" colour left from the last row.
            m_priceText = "0";
            m_tooExpensive = false;
            m_noRoom = kRoomFits;
            if (m_hoverRow >= 0 && m_hoverRow < kGoodRows && (m_hoverColumn == 2 || m_hoverColumn == 3)) ComputeHoverPrice();
        }
        // Read before the info line below prints it, so an enlarged office shows its new room as
        // soon as the line is rebuilt.
        if (m_kind == kTownOffice) ReadOfficeCapacity();
        if (changed || m_rebuild) {
            const std::string townName(state.names.GetTownName(static_cast<uint32_t>(m_town)));
            m_leftInfo = Format("%s %u", townName.c_str(), unsigned(m_left[kUsedRoom]));
            std::string partner = kOfficeHeading;
            // A convoy goes by the name of its lead ship, since PartnerShip returns that one.
            if (m_kind != kTownOffice) partner = ship ? ShipName(*ship) : std::string();
            m_rightInfo = Format("%u/%u %s", unsigned(m_right[kUsedRoom]), unsigned(m_rightCapacity / kBarrelUnit),
                                 partner.c_str());
        }
    } else {
        // The left partner is read without averages because the average column belongs to the
        // office, which the next line reads with them.
        bool changed = m_kind == kShipOffice ? ReadShip(m_left, false) : ReadConvoy(m_left, false);
        changed |= ReadOffice(m_right, true);
        redraw |= changed;
        if (changed || hoverChanged) CheckTransferRoom();
        ReadOfficeCapacity();
        if (changed || m_rebuild) {
            m_leftInfo = Format("%u/%u %s", unsigned(m_left[kUsedRoom]), unsigned(m_leftCapacity / kBarrelUnit),
                                ship ? ShipName(*ship).c_str() : "");
            m_rightInfo = Format("%u/%u %s", unsigned(m_right[kUsedRoom]), unsigned(m_rightCapacity / kBarrelUnit),
                                 kOfficeHeading.c_str());
        }
    }
    // Cleared only at the end, because several steps above depend on it. m_redraw, in contrast,
    // stays raised until AddClipRect has used it.
    m_rebuild = false;
    if (redraw) m_redraw = true;
}

// ---- Drawing ----

void CTradeParchment::Draw(RenderTarget, Point3 origin) {
    if (!m_shown || !IsVisible()) return;
    IParchmentPainter& painter = ParchmentPainter();
    const int x = GetX() + origin.x, y = GetY() + origin.y;
    const Rect window{x, y, x + GetWidth(), y + GetHeight()};
    // Saves all the drawing when no part of the window is due for repainting.
    if (!painter.IsInClip(window)) return;
    const Settings& s = m_settings;
    DrawPicture(s.paperTexture, 0, x, y);
    DrawShadows(window);
    const bool market = IsMarketKind(m_kind);
    // Both partner pictures follow the kind: the market or a ship on the left, the office or a
    // ship on the right. Convoys share the ship picture.
    const bool office = m_kind == kShipOffice || m_kind == kTownOffice || m_kind == kConvoyOffice || m_kind == kWeapons;
    DrawPicture(market ? s.marketTexture : s.shipTexture, 0, x + s.leftImagePos.x, y + s.leftImagePos.y);
    DrawPicture(office ? s.officeTexture : s.shipTexture, 0, x + s.rightImagePos.x, y + s.rightImagePos.y);

    const int cx = m_centreX + origin.x;
    painter.Text(kTitleFont, kAlignCentre, cx + 1, y + s.titleY + 1, kTitle, kCaptionHighlight);
    painter.Text(kTitleFont, kAlignCentre, cx, y + s.titleY, kTitle, kCaptionText);

    // Headings over the columns.
    const int headFont = std::max(m_chart.GetHeadFont(), 0);
    const Point3 chart = m_chart.GetPosition();
    const int headY = chart.y + origin.y;
    // Chart columns are known without the drawing origin, so it is added here for all the
    // headings.
    auto columnX = [&](int column) {
        Point3 p{};
        m_chart.GetColumnOrigin(column, p);
        return p.x + origin.x;
    };
    painter.Text(headFont, kAlignRight, columnX(0) + m_chart.GetColumnWidth(0), headY, kGoodsHeading, kTextColour);
    const std::string& leftHeading = market ? kTownHeading : m_kind == kConvoyOffice ? kConvoyHeading : kShipHeading;
    painter.Text(headFont, kAlignRight, columnX(1) + m_chart.GetColumnWidth(1), headY, leftHeading, kTextColour);
    if (market) {
        painter.Text(headFont, kAlignCentre, columnX(2) + m_chart.GetColumnWidth(2) / 2, headY, kBuyHeading, kTextColour);
        painter.Text(headFont, kAlignCentre, columnX(3) + m_chart.GetColumnWidth(3) / 2, headY, kSellHeading, kTextColour);
    } else {
        // One heading spans both arrow columns, centred between the left edge of column 2 and the
        // right edge of column 3: at 300 and 360, with a width of 60, that is (300 + 360 + 60) / 2
        // = 360.
        painter.Text(headFont, kAlignCentre, (columnX(2) + columnX(3) + m_chart.GetColumnWidth(3)) / 2, headY,
                     kTransferHeading, kTextColour);
    }
    const std::string& rightHeading = office ? kOfficeHeading : m_kind == kTownConvoy ? kConvoyHeading : kShipHeading;
    painter.Text(headFont, kAlignRight, columnX(4) + m_chart.GetColumnWidth(4), headY, rightHeading, kTextColour);
    painter.Text(headFont, kAlignRight, columnX(5) + m_chart.GetColumnWidth(5), headY, kAverageHeading, kTextColour);

    DrawRows(origin, m_kind == kWeapons);

    if (market) {
        const int px = x + s.pricePos.x, py = y + s.pricePos.y;
        const int frame = m_hoverColumn == 2 ? 1 : 0;
        const bool hovered = m_hoverColumn == 2 || m_hoverColumn == 3;
        DrawPicture(s.moneyTexture, frame, px + 2, py, hovered ? kOpaqueWhite : m_priceColour);
        // The "too expensive" colour comes before all others. Otherwise the price is at full
        // strength under the pointer and takes the fading colour afterwards, in step with the
        // money picture.
        painter.Text(headFont, kAlignRight, px, py, m_priceText,
                     m_tooExpensive ? kTooExpensiveColour : hovered ? kPriceColour : m_priceColour);
    }
    const int infoY = y + s.infoY;
    // The two info lines grow outward from the middle, leaving room for the barrel picture between
    // them. Only the side that lacks room for the trade changes colour.
    painter.Text(headFont, kAlignRight, cx - s.infoXOffset, infoY, m_leftInfo, m_noRoom == kLeftFull ? kNoRoomColour : kTextColour);
    painter.Text(headFont, kAlignLeft, cx + s.infoXOffset, infoY, m_rightInfo, m_noRoom == kRightFull ? kNoRoomColour : kTextColour);
    DrawPicture(s.barrelTexture, 0, cx - PictureWidth(s.barrelTexture) / 2, infoY);
}

void CTradeParchment::DrawRows(Point3 origin, bool weapons) {
    IParchmentPainter& painter = ParchmentPainter();
    ITextMetrics& metrics = DefaultTextMetrics();
    const int font = m_chart.GetRowFont();
    // Centres the text in its row: a row 24 high with a font of 16 lowers it by 4.
    const int textDrop = (m_chart.GetRowHeight() - metrics.FontHeight(font)) / 2;
    const uint32_t highlight = m_quantityButtons[0].GetColor(2);
    const bool market = IsMarketKind(m_kind);
    auto cell = [&](int column, int row, Rect& r) {
        if (!m_chart.GetCellRect(column, row, r)) return false;
        r.left += origin.x;
        r.right += origin.x;
        r.top += origin.y + textDrop;
        return true;
    };
    auto amount = [&](int column, int row, int32_t value, int good) {
        Rect r;
        // A zero amount leaves the cell blank, symbol included.
        if (value == 0 || !cell(column, row, r)) return;
        // The symbol tells whether a good is counted in loads or in barrels, and the number is
        // moved left by its width. Weapons are counted in pieces and have none.
        const int symbol = weapons ? 0 : IsLoadGood(good) ? m_settings.loadTexture : m_settings.barrelTexture;
        const int symbolWidth = symbol ? PictureWidth(symbol) : 0;
        const uint32_t colour = row == m_hoverRow ? highlight : kTextColour;
        painter.Text(font, kAlignRight, r.right - symbolWidth, r.top, Format("%u", unsigned(value)), colour);
        if (symbol) DrawPicture(symbol, 0, r.right - symbolWidth, r.top);
    };
    const int goodRows = weapons ? kHandWeaponRows : kGoodRows;
    // The chart's row count bounds the loop as well, and as Load made one button pair per chart
    // row, the button index below stays in range.
    for (int row = 0; row < goodRows && row < m_chart.GetRowCount(); ++row) {
        const int good = weapons ? kFirstWeaponGood + row : row;
        const uint32_t colour = row == m_hoverRow ? highlight : kTextColour;
        Rect r;
        if (cell(0, row, r)) painter.Text(font, kAlignRight, r.right, r.top, GoodName(good), colour);
        amount(1, row, m_left[static_cast<size_t>(good)], good);
        if (market) {
            // Market buttons have their captions rewritten on each drawing from the current
            // prices; in a transfer they keep their arrows.
            m_first[static_cast<size_t>(row)]->SetText(Format("%u", unsigned(m_buyPrice[static_cast<size_t>(good)])));
            m_second[static_cast<size_t>(row)]->SetText(Format("%u", unsigned(m_sellPrice[static_cast<size_t>(good)])));
        }
        const int32_t right = m_right[static_cast<size_t>(good)];
        amount(4, row, right, good);
        // An average price is shown only beside goods the right partner holds; without stock it
        // would say nothing.
        if (right != 0 && cell(5, row, r)) {
            DrawPicture(m_settings.moneyTexture, 0, r.left, r.top);
            painter.Text(font, kAlignRight, r.right, r.top, Format("%i", m_average[static_cast<size_t>(good)]), colour);
        }
    }
    if (!weapons) return;
    for (int i = 0; i < kShipWeaponRows; ++i) {
        // The ship weapons continue below the hand weapons, so the highlight must compare with the
        // chart row and not with i.
        const int row = kHandWeaponRows + i;
        const uint32_t colour = row == m_hoverRow ? highlight : kTextColour;
        Rect r;
        if (cell(0, row, r)) painter.Text(font, kAlignRight, r.right, r.top, kShipWeaponNames[static_cast<size_t>(i)], colour);
        if (m_shipWeapons[static_cast<size_t>(i)] != 0 && cell(1, row, r))
            painter.Text(font, kAlignRight, r.right, r.top, Format("%u", unsigned(m_shipWeapons[static_cast<size_t>(i)])), colour);
        if (m_officeWeapons[static_cast<size_t>(i)] != 0 && cell(4, row, r))
            painter.Text(font, kAlignRight, r.right, r.top, Format("%u", unsigned(m_officeWeapons[static_cast<size_t>(i)])), colour);
    }
    // The deck picture is left to a painter set from outside and appears only when there are both
    // a ship and a painter. It is centred across the window and placed kDeckLift above its bottom
    // edge.
    if (const CShip* ship = PartnerShip(); ship && m_deckPainter)
        m_deckPainter(GetX() + origin.x + (GetWidth() - kDeckWidth) / 2, GetY() + origin.y + GetHeight() - kDeckLift,
                      *ship);
}

} // namespace velmora
