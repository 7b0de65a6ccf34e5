/*
 * Runs the weapons master's window, where the local merchant trades weapons and a mayor sets which
 * hand weapon has priority. Open adds one shared set of buttons and keeps them hidden, and SetPage
 * then places and shows those the chosen page needs. Each frame Update turns clicks into queued
 * commands, rereads prices and stocks, and asks for a repaint where a figure changed. Drawing uses
 * the counts and button positions kept by those steps, so a page has to be set up before it is
 * drawn. Trades and priorities reach the game as commands; the window itself just reads the state.
 */
#include "buildings/SmithyParchment.h"

#include "2DLib/ResourceTable.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/SoundManager.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "parchments/FormattedText.h"
#include "parchments/ParchmentPainter.h"
#include "rules/TavernCommands.h"
#include "rules/WeaponCommands.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "townview/InteriorPanel.h"
#include "ui/WindowRegistry.h"
#include "world/Kontor.h"
#include "world/MarketGroup.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {

constexpr int kSmithyLabelFont = 1;
constexpr int kSmithyHeadingFont = 0;
// Alignments for the painter's Text: the x passed with them is the text's left edge, right edge or
// middle.
constexpr int kSmithyLeft = 1, kSmithyRight = 2, kSmithyCentred = 3;
constexpr int kSmithyLabelLeft = 30;
constexpr int kSmithyPictureLeft = 100;
constexpr int kSmithyPictureAbove = 15;
constexpr int kSmithyLabelHalfGap = 10;
constexpr int kSmithyHeadingsAbove = 40;
// The buttons' places: the buy button ends this far right of the middle,
// the sell button starts this far right of it; a lone buy button is
// centred this far right of it.
constexpr int kSmithyBuyEnd = 65;
constexpr int kSmithySellStart = 75;
constexpr int kSmithyLoneBuyCentre = 70;
constexpr int kSmithyMarkGap = 4;
// The headings of the counts stand this far from the buttons.
constexpr int kSmithyArmouryGap = 10;
constexpr int kSmithyOfficeGap = 15;
// Page 1's count columns, from the middle and the buy button's width.
constexpr int kSmithyHandArmoury = 55;
// Both figures follow from the ship page's: 65 - 10 = 55 and 75 + 15 = 90. With buttons of equal
// width the count columns therefore stay put when the page changes, so alter these together with
// the button places and gaps above.
constexpr int kSmithyHandOffice = 90;

// The pieces of a ship weapon (kinds 0..5) or daggers (any higher kind) an
// office holds; offices keep them as the towns do.
int32_t SmithyOfficePieces(const CMarketGroup& office, unsigned kind) {
    // Ship weapons are stocked in units and counted in whole pieces, so a started piece is
    // dropped: at 10 units a piece, 29 units count as 2. Daggers are returned undivided.
    if (kind < static_cast<unsigned>(kWeaponKinds)) return office.weaponStock[kind] / kWeaponPieceUnits[kind];
    return office.cutlassStock;
}

// The day's number of the game, as the master's hand-weapon prices use it.
uint32_t SmithyDay(const CGameState& state) { return state.world.tick / kTicksPerDay; }

} // namespace

CSmithyParchment::CSmithyParchment() : CBuildingParchment("CSmithyParchment") {}

// The buttons are members and die right after this body, so they are detached from the window
// first.
CSmithyParchment::~CSmithyParchment() { DetachControls(); }

// The building windows' pictures are loaded with the others' lists.
bool CSmithyParchment::Load(std::string file, int) {
    m_picture = g_ScriptCache.GetInt(kSection, "WaffenTex", 0, file);
    for (size_t r = 0; r < m_buy.size(); ++r) {
        for (CKestrelButton* b : {&m_buy[r], &m_sell[r]}) {
            b->Load(kButtonScript, kTradeButtonSection);
            // A held button trades once per repeat.
            b->SetType(CKestrelButton::kPermanent);
        }
    }
    // Each box gets the address of its own entry in m_boxValues, so that array has to stay where
    // it is while the boxes are bound. The empty texts leave a bare tick box.
    for (size_t i = 0; i < m_boxes.size(); ++i) {
        CKestrelButton& box = m_boxes[i];
        box.Load(kButtonScript, kPriorityBoxSection);
        box.SetType(CKestrelButton::kCheck);
        box.BindValue(&m_boxValues[i]);
        box.SetText("");
        box.SetCheckText(std::string());
    }
    m_mark.Load(file, kPriorityMarkSection);
    SetSize(kWidth, kHeight, 0);
    SetVisible(false);
    // Open refuses to run until this is set, so the window cannot appear with buttons that have no
    // pictures.
    m_loaded = true;
    return true;
}

void CSmithyParchment::ReleaseControls() {
    CBuildingParchment::ReleaseControls();
    for (size_t r = 0; r < m_buy.size(); ++r) {
        m_buy[r].Reset();
        m_sell[r].Reset();
    }
    // The boxes are reset before the values they were bound to are cleared.
    for (CKestrelButton& box : m_boxes) box.Reset();
    for (CListValue& v : m_boxValues) v.Clear();
}

// ---- Reading the game -------------------------------------------------------

const CTown* CSmithyParchment::Town() const {
    return GetTown() >= 0 ? State().world.GetTown(static_cast<uint32_t>(GetTown())) : nullptr;
}

// Null when no town is set or the local merchant has no office there. The pages take null to mean
// that nothing can be traded and no counts are shown.
const CKontor* CSmithyParchment::Office() const {
    if (GetTown() < 0) return nullptr;
    return State().world.FindKontor(static_cast<uint16_t>(LocalMerchant()), static_cast<uint16_t>(GetTown()));
}

bool CSmithyParchment::IsMayor() const {
    const CTown* town = Town();
    return town && town->mayor == LocalMerchant();
}

// Returns 0 without a town. Hand weapons are priced by the running day number and ship weapons by
// the day of the year, so the two must not be swapped. This is the buying price; the ship page
// halves it for selling.
int32_t CSmithyParchment::Price(int page, int row) const {
    const CTown* town = Town();
    if (!town) return 0;
    if (page == kHandWeaponsPage) return town->GetHandWeaponPrice(static_cast<unsigned>(row), SmithyDay(State()));
    return town->GetWeaponPrice(static_cast<unsigned>(row), State().world.dayOfYear);
}

std::string_view CSmithyParchment::ProductionStopText(uint8_t flags) {
    static constexpr std::array<std::string_view, 5> kTexts = {
        "Producción interrumpida. No hay más madera en la ciudad."_cp,
        "Producción interrumpida. No queda más cuero en la ciudad."_cp,
        "Producción interrumpida. No queda más cáñamo en la ciudad."_cp,
        "Producción interrumpida. No quedan más herramientas en la ciudad."_cp,
        "Producción interrumpida. El almacén está demasiado lleno."_cp,
    };
    // The order of the texts is the order of the bits, and the lowest set bit wins. Flags of 18
    // have bits 1 and 4 set, so the leather text is returned and the full store goes unmentioned.
    // Bits above the fifth give no text.
    for (size_t bit = 0; bit < kTexts.size(); ++bit)
        if (flags & (1u << bit)) return kTexts[bit];
    return {};
}

// An empty second part tells the drawing code to set the label on one line. The rows follow the
// weapon kinds, with daggers as row 6, and an unknown row gets two empty parts.
std::array<std::string_view, 2> CSmithyParchment::ShipRowLabel(int row) {
    switch (row) {
    case 0: return {"pequeña"_cp, "catapulta"};
    case 1: return {"pequeña"_cp, "balista"};
    case 2: return {"gran", "catapulta"};
    case 3: return {"gran", "balista"};
    case 4: return {"bombarda", ""};
    case 5: return {"cañón"_cp, ""};
    case 6: return {"puñal"_cp, ""};
    default: return {"", ""};
    }
}

// ---- Opening, closing and the pages -----------------------------------------

void CSmithyParchment::Open() {
    if (!m_loaded || IsShown()) return;
    CBuildingParchment::Open();
    for (size_t r = 0; r < m_buy.size(); ++r) {
        AddControl(m_buy[r]);
        AddControl(m_sell[r]);
    }
    for (CKestrelButton& box : m_boxes) AddControl(box);
    AddControl(m_mark);
    // The controls have just been added, but no page is laid out yet. They stay hidden and
    // disabled until SetPage places them.
    HidePageControls();
    // The weapons master's own menu hangs no picture: the window hangs the
    // forge and plays its tune.
    if (FindWindow<CInteriorPanel>()) {
        FindWindow<CInteriorPanel>()->Open();
        FindWindow<CInteriorPanel>()->SelectSet(kInteriorSet);
    }
    if (g_SoundManager && !g_SoundManager->IsLowPassFilterOn())
        g_SoundManager->SetLowPassFilter(true, static_cast<uint8_t>(kInteriorSet));
    // Both copies start out equal, so the first WatchProductionStop finds no change and asks for
    // no needless repaint. Without a town they stay 0, which draws no line.
    m_stopFlags = m_stopFlagsDrawn = 0;
    if (const CTown* town = Town()) m_stopFlags = m_stopFlagsDrawn = town->spareByte;
}

// Undoes Open: the controls are hidden, the sound filter is lifted if it is on, and the interior
// panel is closed before the base window.
void CSmithyParchment::Close() {
    if (!IsShown()) return;
    HidePageControls();
    if (g_SoundManager && g_SoundManager->IsLowPassFilterOn()) g_SoundManager->SetLowPassFilter(false, 0);
    if (auto* interiorPanel = FindWindow<CInteriorPanel>()) interiorPanel->Close();
    CBuildingParchment::Close();
}

void CSmithyParchment::HidePageControls() {
    for (size_t r = 0; r < m_buy.size(); ++r)
        for (CKestrelButton* b : {&m_buy[r], &m_sell[r]}) {
            b->SetVisible(false);
            b->Enable(false);
        }
    for (CKestrelButton& box : m_boxes) {
        box.SetVisible(false);
        box.Enable(false);
        // Ticks are cleared as well, because UpdateHandWeapons reads a tick as a choice.
        // ShowHandWeapons sets the right one again from the town.
        box.SetChecked(false);
    }
    m_mark.SetVisible(false);
}

// Asking for the current page does nothing, so the layout is not redone. Both pages share the buy
// buttons at different places, so everything is hidden first and the new page shows what it needs.
// Any other page number leaves all controls hidden.
void CSmithyParchment::SetPage(int page) {
    if (!IsShown() || page == m_page) return;
    HidePageControls();
    m_page = page;
    if (page == kShipWeaponsPage) ShowShipWeapons();
    else if (page == kHandWeaponsPage) ShowHandWeapons();
    if ((page == kShipWeaponsPage || page == kHandWeaponsPage) && FindWindow<CInteriorPanel>()) {
        // The cover is set to begin at the top of the page's first row, so it has to be placed
        // after the page is known.
        FindWindow<CInteriorPanel>()->SetCoverOffset(static_cast<uint16_t>(RowTop(page, 0)));
        FindWindow<CInteriorPanel>()->ShowCover();
    }
    Repaint();
}

// Compares the text before setting it, so calling this every frame costs a repaint only when the
// figure changes. The longest int, -2147483648, takes 11 characters and the closing zero, which
// fits the 16 bytes.
void CSmithyParchment::SetCaption(CKestrelButton& button, int32_t value, int page, int row) const {
    char text[16];
    std::snprintf(text, sizeof text, "%i", static_cast<int>(value));
    if (button.GetText() == text) return;
    button.SetText(text);
    RepaintRow(page, row, button);
}

// Keeps the town's and the office's pieces for drawing and reports whether they moved by
// repainting the row. A page being set up passes false for repaint, since SetPage repaints the
// whole window afterwards.
void CSmithyParchment::ReadCounts(int page, int row, const CTown& town, const CKontor& office, bool repaint) {
    const size_t r = static_cast<size_t>(row);
    int32_t here = 0, own = 0;
    if (page == kShipWeaponsPage) {
        here = town.GetWeaponStock(static_cast<unsigned>(row));
        own = SmithyOfficePieces(office, static_cast<unsigned>(row));
    } else {
        // Goods are stocked in units on both sides, and the division gives whole pieces. Row 0 is
        // the first hand weapon among the goods.
        here = town.stock[static_cast<size_t>(kFirstHandWeaponGood + row)] / kPieceUnits;
        own = office.stock[static_cast<size_t>(kFirstHandWeaponGood + row)] / kPieceUnits;
    }
    // Cut to 16 bits before the comparison, so the fresh count is compared in the same form in
    // which it is kept.
    const uint16_t ownShown = static_cast<uint16_t>(own);
    if (here == m_townCounts[r] && ownShown == m_officeCounts[r]) return;
    m_townCounts[r] = here;
    m_officeCounts[r] = ownShown;
    // The row's height is taken from a button that the page in question uses; hand weapons have no
    // sell button.
    if (repaint) RepaintRow(page, row, page == kShipWeaponsPage ? m_sell[r] : m_buy[r]);
}

void CSmithyParchment::ShowShipWeapons() {
    const int x = GetX(), y = GetY(), w = GetWidth();
    const CTown* town = Town();
    const CKontor* office = Office();
    m_countsShown = office != nullptr;
    if (!office) {
        // No counts without an office: never another town's last ones.
        m_townCounts.fill(0);
        m_officeCounts.fill(0);
    }
    for (int k = 0; k < kShipRows; ++k) {
        CKestrelButton& buy = m_buy[static_cast<size_t>(k)];
        CKestrelButton& sell = m_sell[static_cast<size_t>(k)];
        // The buy button ends 65 right of the middle and the sell button starts 75 right of it,
        // leaving a gap of 10. In a window 400 wide with buttons 60 wide, buy spans 205 to 265 and
        // sell starts at 275.
        buy.SetPos(x + w / 2 - buy.GetWidth() + kSmithyBuyEnd, y + RowTop(kShipWeaponsPage, k), kDepth);
        sell.SetPos(x + w / 2 + kSmithySellStart, y + RowTop(kShipWeaponsPage, k), kDepth);
        // The test comes after the placing because the drawn headings take their positions from
        // the buttons, even when those stay hidden.
        if (!office || !town) continue;
        for (CKestrelButton* b : {&buy, &sell}) {
            b->SetVisible(true);
            b->Enable(true);
        }
        ReadCounts(kShipWeaponsPage, k, *town, *office, false);
        SetCaption(buy, Price(kShipWeaponsPage, k), kShipWeaponsPage, k);
        SetCaption(sell, Price(kShipWeaponsPage, k) / 2, kShipWeaponsPage, k);
    }
}

// Reads the box's position, so the box has to be placed before its mark.
void CSmithyParchment::PlaceMark(int row) {
    const CKestrelButton& box = m_boxes[static_cast<size_t>(row)];
    m_mark.SetPos(box.GetX() - m_mark.GetWidth() - kSmithyMarkGap, box.GetY(), kDepth);
}

void CSmithyParchment::ShowHandWeapons() {
    const int x = GetX(), y = GetY(), w = GetWidth();
    const CTown* town = Town();
    const CKontor* office = Office();
    const bool mayor = IsMayor();
    m_countsShown = office != nullptr;
    // The town keeps the priority as a good in the low byte, and subtracting the first hand weapon
    // turns it into a row. A good one below the first wraps to 255, which is no row, so tests
    // against kHandRows also catch values that are too low.
    m_priority = town ? static_cast<uint8_t>((town->weaponPriority & 0xFF) - kFirstHandWeaponGood) : kNoPriority;
    for (int i = 0; i < kHandRows; ++i) {
        const size_t r = static_cast<size_t>(i);
        CKestrelButton& buy = m_buy[r];
        CKestrelButton& box = m_boxes[r];
        const int top = y + RowTop(kHandWeaponsPage, i);
        // A mayor's buy button leaves room for the priority box on its right. Others have the
        // button alone, centred 70 right of the middle: at width 400 and a button of 60 it spans
        // 240 to 300, where a mayor's spans 205 to 265.
        const int buyX = mayor ? x + w / 2 - buy.GetWidth() + kSmithyBuyEnd
                               : x + w / 2 + kSmithyLoneBuyCentre - buy.GetWidth() / 2;
        buy.SetPos(buyX, top, kDepth);
        // The box is centred where the ship page has its sell button, assuming that button is as
        // wide as the buy button.
        box.SetPos(x + w / 2 + kSmithySellStart + buy.GetWidth() / 2 - box.GetWidth() / 2, top, kDepth);
        if (!office || !town) continue;
        buy.SetVisible(true);
        buy.Enable(true);
        box.SetVisible(mayor);
        box.Enable(true);
        box.SetChecked(i == m_priority);
        ReadCounts(kHandWeaponsPage, i, *town, *office, false);
        SetCaption(buy, Price(kHandWeaponsPage, i), kHandWeaponsPage, i);
    }
    // Done after the loop, once the boxes have their places. The mark is shown to the mayor alone.
    if (m_priority < kHandRows) {
        PlaceMark(m_priority);
        m_mark.SetVisible(mayor);
    } else {
        m_mark.SetVisible(false);
    }
}

// ---- Every frame ----------------------------------------------------------

void CSmithyParchment::RepaintRow(int page, int row, const CKestrelButton& tallest) const {
    // The strip is counted from the window's own corner, spans its full width and is at least one
    // pixel high, even if the button has no height.
    const int top = RowTop(page, row);
    RepaintPart(0, top, GetWidth(), top + std::max(tallest.GetHeight(), 1));
}

void CSmithyParchment::RepaintMark() const {
    g_ScreenList.AddClipRect(
        m_mark.ScreenArea());
}

void CSmithyParchment::Update() {
    if (!IsShown()) return;
    // Closing comes first and ends the frame, so no click is turned into an order by a window that
    // has just closed.
    if (m_close.WasClicked()) {
        Close();
        return;
    }
    if (m_page == kShipWeaponsPage) UpdateShipWeapons();
    else if (m_page == kHandWeaponsPage) UpdateHandWeapons();
    WatchProductionStop();
}

// Turns clicks into orders and refreshes the figures. Stocks are not changed here; a trade shows
// up when ReadCounts finds new numbers in the game state.
void CSmithyParchment::UpdateShipWeapons() {
    const CTown* town = Town();
    const CKontor* office = Office();
    if (!town || !office) return;
    const int32_t player = static_cast<int32_t>(LocalMerchant());
    const int32_t townIndex = GetTown();
    for (int k = 0; k < kShipRows; ++k) {
        const size_t r = static_cast<size_t>(k);
        // Read once per row, so the order carries the same price that the caption is given.
        const int32_t price = Price(kShipWeaponsPage, k);
        if (m_buy[r].WasClicked()) Queue(cmd::SmithyTrade{player, static_cast<uint32_t>(k), price, townIndex});
        // Selling brings half the price, rounded down: 75 gives 37. The command has no field of
        // its own for the direction, so kSells is added to the town's index to mark a sale.
        if (m_sell[r].WasClicked())
            Queue(cmd::SmithyTrade{player, static_cast<uint32_t>(k), price / 2, townIndex + cmd::SmithyTrade::kSells});
        ReadCounts(kShipWeaponsPage, k, *town, *office, true);
        SetCaption(m_buy[r], price, kShipWeaponsPage, k);
        SetCaption(m_sell[r], price / 2, kShipWeaponsPage, k);
    }
}

void CSmithyParchment::UpdateHandWeapons() {
    const CTown* town = Town();
    const CKontor* office = Office();
    // Losing the town or the office while this page is open sends the window back to the ship
    // weapons, which can be shown without either.
    if (!town || !office) {
        SetPage(kShipWeaponsPage);
        return;
    }
    const uint8_t player = static_cast<uint8_t>(LocalMerchant());
    const uint8_t townIndex = static_cast<uint8_t>(GetTown());
    const bool mayor = IsMayor();
    for (int i = 0; i < kHandRows; ++i) {
        const size_t r = static_cast<size_t>(i);
        const int32_t price = Price(kHandWeaponsPage, i);
        if (m_buy[r].WasClicked())
            Queue(cmd::ArmsDealerDeal{price, 1, static_cast<uint8_t>(townIndex), static_cast<uint8_t>(player),
                                      uint8_t(i), 1, 0xFFFF});
        // A tick on a row other than the current one is a new choice. With row 1 current and row 3
        // ticked, box 1 is cleared, 3 becomes current and one order is queued. Clearing the old
        // box at once also keeps a later row from being taken for a second choice.
        if (m_boxes[r].IsChecked() && i != m_priority) {
            if (m_priority < kHandRows) {
                // The mark's area is repainted here at its old place and again after PlaceMark at
                // the new one; otherwise the old picture would stay on the screen.
                RepaintMark();
                m_boxes[m_priority].SetChecked(false);
            }
            m_priority = static_cast<uint8_t>(i);
            PlaceMark(i);
            m_mark.SetVisible(mayor);
            RepaintMark();
            Queue(cmd::SetSmithyPriority{townIndex, kFirstHandWeaponGood + i});
        }
        ReadCounts(kHandWeaponsPage, i, *town, *office, true);
        SetCaption(m_buy[r], price, kHandWeaponsPage, i);
    }
    // After the loop the current row is ticked if a new one was chosen, so an empty box here means
    // that the mayor took the tick away. The priority is then dropped in the window and an order
    // to clear it is queued.
    if (m_priority < kHandRows && !m_boxes[m_priority].IsChecked()) {
        m_boxes[m_priority].SetChecked(false);
        m_priority = kNoPriority;
        m_mark.SetVisible(false);
        RepaintMark();
        Queue(cmd::SetSmithyPriority{townIndex, kClearPriority});
    }
}

void CSmithyParchment::WatchProductionStop() {
    const CTown* town = Town();
    if (!town) return;
    m_stopFlags = town->spareByte;
    // Compares with the flags last handed to drawing, so the strip at the bottom is repainted once
    // per change and not every frame.
    if (m_stopFlags == m_stopFlagsDrawn) return;
    RepaintPart(0, GetHeight() - kStopLineAbove, GetWidth(), GetHeight() - kStopStripBottom);
    m_stopFlagsDrawn = m_stopFlags;
}

// ---- Drawing ----------------------------------------------------------------

void CSmithyParchment::Draw(RenderTarget frame, Point3 origin) {
    if (!IsShown() || !IsVisible()) return;
    if (m_page != kShipWeaponsPage && m_page != kHandWeaponsPage) return;
    // The origin shifts the whole window for this drawing, so everything below uses x and y
    // instead of the window's own position.
    const int x = GetX() + origin.x, y = GetY() + origin.y;
    IParchmentPainter& painter = ParchmentPainter();
    if (!painter.IsInClip(Rect{x, y, x + GetWidth(), y + GetHeight()})) return;
    // Without a frame the current target is kept. A previous target of 0 means there is nothing to
    // put back at the end.
    const int previous = frame ? rdx_SetRenderDest(frame) : 0;
    // The drawing colour is shared by whatever is drawn next, so it is saved here and restored
    // after the page.
    const uint32_t colour = rdx_GetConstantColor();
    if (m_page == kShipWeaponsPage) DrawShipWeaponsPage(x, y);
    else DrawHandWeaponsPage(x, y);
    rdx_SetConstantColor(colour);
    if (previous) rdx_SetRenderDest(previous);
}

void CSmithyParchment::DrawRowPicture(int frame, int x, int rowY) const {
    // A frame the picture lacks draws nothing.
    DrawPicture(m_picture, frame, x + kSmithyPictureLeft, rowY - kSmithyPictureAbove, kOpaqueWhite);
}

// Draws the counts kept by ReadCounts, not fresh ones, so they match the last repaint. The town's
// figure ends at its x and the office's starts at its own, so both grow away from the buttons.
void CSmithyParchment::DrawRowCounts(size_t row, int armoury, int office, int rowY) const {
    char text[16];
    std::snprintf(text, sizeof text, "%i", static_cast<int>(m_townCounts[row]));
    ParchmentPainter().Text(kSmithyLabelFont, kSmithyRight, armoury, rowY, text, kInk);
    std::snprintf(text, sizeof text, "%i", static_cast<int>(m_officeCounts[row]));
    ParchmentPainter().Text(kSmithyLabelFont, kSmithyLeft, office, rowY, text, kInk);
}

void CSmithyParchment::DrawShipWeaponsPage(int x, int y) const {
    IParchmentPainter& painter = ParchmentPainter();
    DrawCaption("Maestro armero");
    for (int k = 0; k < kShipRows; ++k) {
        const size_t r = static_cast<size_t>(k);
        const int rowY = y + RowTop(kShipWeaponsPage, k);
        DrawRowPicture(k, x, rowY);
        const std::array<std::string_view, 2> label = ShipRowLabel(k);
        // A single word stands level with the row, while a two-word name is split 10 above and 10
        // below it.
        if (label[1].empty()) {
            painter.Text(kSmithyLabelFont, kSmithyLeft, x + kSmithyLabelLeft, rowY, label[0], kInk);
        } else {
            painter.Text(kSmithyLabelFont, kSmithyLeft, x + kSmithyLabelLeft, rowY - kSmithyLabelHalfGap, label[0], kInk);
            painter.Text(kSmithyLabelFont, kSmithyLeft, x + kSmithyLabelLeft, rowY + kSmithyLabelHalfGap, label[1], kInk);
        }
        const CKestrelButton& buy = m_buy[r];
        const CKestrelButton& sell = m_sell[r];
        // Taking off the window's x gives the button's place inside the window, and adding x
        // brings in the drawing origin. With the window at 100, the button at 305 and an origin of
        // 20, the button is drawn from 325 and the count ends 10 left of that.
        const int armoury = buy.GetX() - GetX() + x - kSmithyArmouryGap;
        const int ownX = sell.GetX() - GetX() + x + sell.GetWidth() + kSmithyOfficeGap;
        // The headings are drawn once, 40 above the first row, because they need that row's button
        // positions.
        if (k == 0) {
            const int headY = rowY - kSmithyHeadingsAbove;
            painter.Text(kSmithyHeadingFont, kSmithyRight, armoury, headY, "Armería"_cp, kInk);
            painter.Text(kSmithyHeadingFont, kSmithyCentred, buy.GetX() - GetX() + x + buy.GetWidth() / 2, headY,
                         "  Comprar", kInk);
            painter.Text(kSmithyHeadingFont, kSmithyCentred, sell.GetX() - GetX() + x + sell.GetWidth() / 2, headY,
                         "  Vender", kInk);
            painter.Text(kSmithyHeadingFont, kSmithyLeft, ownX, headY, "Oficina", kInk);
        }
        if (m_countsShown) DrawRowCounts(r, armoury, ownX, rowY);
    }
    DrawProductionStopLine(x, y);
}

void CSmithyParchment::DrawHandWeaponsPage(int x, int y) const {
    IParchmentPainter& painter = ParchmentPainter();
    DrawCaption("Maestro armero");
    const int w = GetWidth();
    // The first button stands for all, since they are loaded from the same section and so share a
    // width.
    const int bw = m_buy[0].GetWidth();
    // The columns are reckoned from the window's middle, not from the buttons, so they stay in
    // place though the buy button moves with the mayor's office. At width 400 and buttons of 60,
    // the armoury's counts end at 195 and the office's start at 350.
    const int armoury = x + w / 2 - bw + kSmithyHandArmoury;
    const int ownX = x + w / 2 + bw + kSmithyHandOffice;
    const int headY = y + RowTop(kHandWeaponsPage, 0) - kSmithyHeadingsAbove;
    painter.Text(kSmithyHeadingFont, kSmithyRight, armoury, headY, "Armería"_cp, kInk);
    painter.Text(kSmithyHeadingFont, kSmithyCentred, m_buy[0].GetX() - GetX() + x + bw / 2, headY, "  Comprar", kInk);
    if (IsMayor())
        painter.Text(kSmithyHeadingFont, kSmithyCentred, m_boxes[0].GetX() - GetX() + x + m_boxes[0].GetWidth() / 2,
                     headY, "  Prioridad", kInk);
    painter.Text(kSmithyHeadingFont, kSmithyLeft, ownX, headY, "Oficina", kInk);
    for (int i = 0; i < kHandRows; ++i) {
        const size_t r = static_cast<size_t>(i);
        const int rowY = y + RowTop(kHandWeaponsPage, i);
        // Hand weapons share the picture with the ship weapons, and their frames start at
        // kHandFramesFrom.
        DrawRowPicture(kHandFramesFrom + i, x, rowY);
        painter.Text(kSmithyLabelFont, kSmithyLeft, x + kSmithyLabelLeft, rowY, GoodName(kFirstHandWeaponGood + i), kInk);
        if (m_countsShown) DrawRowCounts(r, armoury, ownX, rowY);
    }
    DrawProductionStopLine(x, y);
}

void CSmithyParchment::DrawProductionStopLine(int x, int y) const {
    const std::string_view text = ProductionStopText(m_stopFlags);
    if (text.empty()) return;
    // The height matches the top of the strip that WatchProductionStop repaints, so moving the
    // line means moving the strip too.
    ParchmentPainter().Text(kSmithyLabelFont, kSmithyCentred, x + GetWidth() / 2, y + GetHeight() - kStopLineAbove, text,
                            kInk);
}

} // namespace velmora
