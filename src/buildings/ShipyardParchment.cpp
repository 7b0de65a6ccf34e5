// The shipyard window's frame: loading, opening and closing, the page
// table, the ship picture that fades from one ship or class to the next,
// the ship list of pages 0, 4 and 5 and the rows of pages 2 and 3. The
// building pages live in ShipyardContracts.cpp.
#include "buildings/ShipyardParchment.h"

#include "2DLib/FrameClock.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/TextLayout.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "platform/base/System.h"
#include "buildings/BuildingTexts.h"
#include "buildings/ShipyardMenu.h"
#include "common/Cp1252.h"
#include "parchments/ParchmentBase.h"
#include "parchments/ShipCondition.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cstring>

namespace velmora {

namespace {

constexpr int kYardFrameAlignCentre = 3;
constexpr int kYardFrameCaptionFontNumber = 3;
constexpr int kYardFrameRowFont = 1;
// The list's scroll bar in the parchments' script.
constexpr int kYardFrameShipyardScrollbar = 1;
// The characters a ship's new name may hold.
constexpr std::string_view kYardFrameNameCharacters =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz1234567890ÄÖÜäöüß-+ÁÉÍÓÚáéíóñÑ"_cp;
constexpr uint32_t kYardFrameNameCursorColour = 0xFF000000;
constexpr int kYardFrameNameWidth = 108;
constexpr int kYardFrameNameCursorWidth = 2;
const std::string kYardFrameConvoyCaption = "Convoy";

void ReportShipyardScript(const std::string& text) { ShowMessageBox("Velmora", text, MessageBoxKind::Warning); }

// Packs the alpha into the top byte above the colour: 128 with black gives 0x80000000. The clamp
// keeps a value out of range from spilling over, and a top byte in rgb is dropped.
uint32_t ShipyardAlpha(int alpha, uint32_t rgb = 0x00FFFFFF) {
    return static_cast<uint32_t>(std::clamp(alpha, 0, 255)) << 24 | (rgb & 0x00FFFFFF);
}

} // namespace

// A name that fills the whole field has no terminator, so the length is bounded by the field's
// size.
std::string CShipyardParchment::ShipName(const CShip& ship) { return std::string(ship.name, strnlen(ship.name, sizeof ship.name)); }

CShipyardParchment::CShipyardParchment() : CBuildingParchment("CShipyardParchment") {
    m_nameBox.SetValue(&m_nameValue);
}

CShipyardParchment::~CShipyardParchment() {
    DetachControls();
    // Open ties the scroll bar to the top screen, apart from the controls added with AddControl,
    // so it has to be taken off by itself before the members go.
    m_list.m_scrollbar.RemoveFromScreen();
}

void CShipyardParchment::SetYardMenu(CShipyardMenu* menu) {
    m_yardMenu = menu;
    SetMenu(menu);
}

const CTown* CShipyardParchment::Town() const {
    // A negative town number means none; cast to unsigned it would become a huge index.
    return GetTown() >= 0 ? State().world.GetTown(static_cast<uint32_t>(GetTown())) : nullptr;
}

// ---- Loading ---------------------------------------------------------------

bool CShipyardParchment::Load(std::string file, int section) {
    // Stays false until the last step, so that Open refuses a window whose loading stopped half
    // way.
    m_loaded = false;
    g_ResourceTable.LoadTexList(file, kTextureList);
    Settings s;
    s.file = file;
    s.chartFile = g_ScriptCache.GetString(kSection, "ChartFile", "", file);
    if (s.chartFile.empty()) {
        ReportShipyardScript(std::string(kSection) + " in " + file +
                             ": \"ChartFile\" is missing; the shipyard cannot be opened.");
        return false;
    }
    m_chart.Load(s.chartFile, static_cast<unsigned>(std::max(section, 0)));
    int32_t values[3] = {};
    // The three positions are taken over only when the script holds them; otherwise the defaults
    // of Settings stand.
    if (ScriptGetInt3(file, kSection, "Minus2DPos", values)) s.minusPos = {values[0], values[1], values[2]};
    if (ScriptGetInt3(file, kSection, "Plus2DPos", values)) s.plusPos = {values[0], values[1], values[2]};
    if (ScriptGetInt3(file, kSection, "Bestaet2DPos", values)) s.actionPos = {values[0], values[1], values[2]};
    m_previous.Load(file, 0);
    m_next.Load(file, 1);
    // An icon the script does not name gets number 0.
    auto id = [&](const char* key) { return g_ScriptCache.GetInt(kSection, key, 0, file); };
    s.goodsIcon = id("WarenID");
    s.moneyIcon = id("KohleID");
    s.shipPictures = id("SchniggeID");
    s.knotsIcon = id("KnotenID");
    s.crewIcon = id("CrewID");
    s.smallWeaponsIcon = id("BewaffnungKleinID");
    s.largeWeaponsIcon = id("BewaffnungGrossID");
    s.timeIcon = id("TimeID");
    s.hullIcon = id("HerzID");
    s.convoyIcon = id("KonvoiID");
    s.captainIcon = id("KapitaenID");
    // Stored only after the chart file has been found, so a load that fails above leaves the
    // earlier settings as they were.
    m_settings = s;

    m_nameBox.Load(file, 0);
    m_nameBox.SetValue(&m_nameValue);
    m_nameBox.SetValidChars(std::string(kYardFrameNameCharacters));
    m_nameBox.SetCursorColor(kYardFrameNameCursorColour);
    // The cursor is 4 pixels shorter than the box, 16 in a box of 20, but at least 1 pixel high
    // even if the box has no height.
    m_nameBox.SetCursorSize(kYardFrameNameCursorWidth, std::max(m_nameBox.GetHeight() - 4, 1));
    // A name stops where it would reach the width of the picture's name
    // plate in font 1, and at the characters the ship's record holds.
    m_nameBox.SetWidthFont(kYardFrameRowFont);
    m_nameBox.m_maxWidth = kYardFrameNameWidth;
    m_nameBox.m_widthLimit = true;
    m_nameBox.m_maxLength = static_cast<int>(kShipNameChars);
    m_list.m_scrollbar.Load(CParchmentBase::kScript, kYardFrameShipyardScrollbar);
    SetSize(kWidth, kHeight, 0);
    SetVisible(false);
    m_loaded = true;
    return true;
}

void CShipyardParchment::ReleaseControls() {
    for (CKestrelButton* b : {&m_previous, &m_next, &m_action, &m_minus, &m_plus}) b->Reset();
    GetCloseButton().Reset();
    m_nameBox.Reset();
    m_nameValue.Clear();
    m_list.Reset();
    m_list.m_scrollbar.RemoveFromScreen();
    m_shipList.clear();
    m_rows.clear();
}

// ---- Opening and closing ----------------------------------------------------

void CShipyardParchment::Open() {
    // Opening twice would add the controls a second time and throw away the page and choice in
    // hand.
    if (!m_loaded || IsShown()) return;
    CBuildingParchment::Open();
    CopyButton(m_minus, kStepStyle);
    m_minus.SetText("-");
    CopyButton(m_plus, kStepStyle);
    m_plus.SetText("+");
    CopyButton(m_action, kActionStyle);
    AddControl(m_previous);
    AddControl(m_next);
    AddControl(m_nameBox);
    const int w = GetWidth(), h = GetHeight();
    PlaceControl(m_previous, 12, 154);
    PlaceControl(m_next, 374, 154);
    // The upgrade's level steps stand just above the materials table, whose
    // headings take the middle row: between them the level is written.
    const int stepsTop = h / 2 - m_minus.GetHeight() - kStepsAboveTable;
    PlaceControl(m_minus, w / 2 - m_minus.GetWidth() - 30, stepsTop);
    PlaceControl(m_plus, w / 2 + 30, stepsTop);
    PlaceControl(m_action, m_settings.actionPos[0], m_settings.actionPos[1]);
    PlaceControl(m_nameBox, w / 2 - m_nameBox.GetWidth() / 3, 3 * h / 5);
    // The chart is placed in screen coordinates, so it has to be set again at each opening from
    // where the window stands now.
    m_chart.SetPosition({GetX() + 70, GetY() + h / 2, kDepth});

    // The window opens without a page: Draw paints nothing and Update runs no page step until
    // SetPage is called.
    m_page = kNoPage;
    m_currentShip = -1;
    m_orderClass = 0;
    m_upgradeLevel = 0;
    FillShipData();
    const int fh = RowHeight();
    // The track is 18 rows long. With a row height of 12 it runs from 104 to 320 below the
    // window's top.
    const Rect track{GetX() + kRowsLeft, GetY() + 2 * fh + 80, GetX() + w - 3, GetY() + 20 * fh + 80};
    m_list.Reset();
    if (m_list.m_scrollbar.IsLoaded()) m_list.m_scrollbar.SetRange(track, 0, fh, g_ScreenList.GetTopScreen());
    m_list.m_scrollbar.SetVisible(false);
    m_rows.clear();
    // -1 stands for a list not yet scrolled; RowAt and RepaintRow read it as row 0.
    m_firstRow = -1;
    m_questionPending = false;
    m_fadeStart = GetGameClock();
    // Without a previous selection AdvanceFade does nothing, so the fade starts only once StepShip
    // sets one.
    m_previousSelection = -1;
    m_selectedShip = -1;
    m_hoverRow = -1;
}

void CShipyardParchment::Close() {
    if (!IsShown()) return;
    m_previous.SetState(kStateNeutral);
    m_next.SetState(kStateNeutral);
    // Gives up the keyboard before the window goes, or typing would still reach the hidden name
    // box.
    m_nameBox.ClearKeyFocus();
    m_page = kNoPage;
    m_shipList.clear();
    m_rows.clear();
    m_list.m_scrollbar.RemoveFromScreen();
    CBuildingParchment::Close();
}

// ---- Pages ------------------------------------------------------------------

void CShipyardParchment::SetPage(int page) {
    // A page can be set only while the window is shown, so whoever wants one has to open the
    // window first. The range check also covers the action captions, which are indexed by page.
    if (page < 0 || page >= kPages || !IsShown()) return;
    m_page = page;
    GetCloseButton().SetVisible(true);
    m_orderClass = 0;
    m_selectedShip = -1;
    m_previousSelection = -1;
    m_nameSent = false;
    // Has to come before the switch: it shows both arrows on the ship pages, and RefreshShipList
    // then hides them again if there is no second ship to step to.
    ShowPageControls();
    switch (page) {
    case kRepairPage:
    case kUpgradePage:
    case kRenamePage:
        // Forgetting the ship of the last page lets RefreshShipList choose one from the new page's
        // list. m_upgradeOrdered is cleared as well, or that ship would go on being struck from
        // the upgrade list.
        m_currentShip = -1;
        m_upgradeOrdered = -1;
        RefreshShipList();
        m_upgradeShipsShown = page == kUpgradePage && !m_shipList.empty();
        // The level steps start from the level the ship already has; without a ship the level
        // keeps its old value.
        if (page == kUpgradePage && m_currentShip >= 0)
            if (const CShip* s = State().ships.GetShip(static_cast<uint16_t>(m_currentShip))) m_upgradeLevel = s->level;
        if (page == kRenamePage) {
            ShowShipName();
            // The name box gets the keyboard at once, so the player can type without clicking into
            // it first.
            if (CScreen* screen = g_ScreenList.GetTopScreen()) screen->SetFocusChild(&m_nameBox);
        }
        break;
    case kOrderPage:
        m_orderPlaced = false;
        FillShipData();
        break;
    case kContractPage:
        m_questionPending = false;
        m_rows.clear();
        // The same step that Update repeats while the page is shown, run once here ahead of the
        // Repaint below. Opening the page is enough to call it, whatever its name suggests.
        OnCancelContract();
        break;
    case kRepairListPage:
        m_questionPending = false;
        m_rows.clear();
        OnStopRepairs();
        break;
    default: break;
    }
    Repaint();
}

// Sets the controls for m_page, which has to be a real page, as the caption is looked up by it.
// The two list pages start with the action button disabled, and HandleMouseEvent enables it when a
// row is chosen. The other pages enable it here, except the order page.
void CShipyardParchment::ShowPageControls() {
    const int p = m_page;
    // The list pages have no arrows, since there a ship is chosen by clicking its row.
    const bool cycling = p == kRepairPage || p == kOrderPage || p == kUpgradePage || p == kRenamePage;
    for (CKestrelButton* b : {&m_previous, &m_next}) {
        b->SetVisible(cycling);
        b->Enable(cycling);
    }
    const bool steps = p == kUpgradePage;
    for (CKestrelButton* b : {&m_minus, &m_plus}) {
        b->SetVisible(steps);
        b->Enable(steps);
    }
    // The order follows the page numbers, as the lookup below goes by m_page. Being static, the
    // strings are built once, on the first call.
    static const std::array<std::string, kPages> kActions = {
        "Reparar", "Ejecutar", "Cancelar contrato", "Parar reparaciones", "Mejorar barco", "Cambiar nombre"};
    m_action.SetText(kActions[static_cast<size_t>(p)]);
    m_action.SetVisible(true);
    // The order page keeps the button's state: its quote decides it.
    if (p == kContractPage || p == kRepairListPage) m_action.Enable(false);
    else if (p != kOrderPage) m_action.Enable(true);
    m_nameBox.SetVisible(p == kRenamePage);
    m_nameBox.Enable(p == kRenamePage);
    if (p != kRenamePage) m_nameBox.ClearKeyFocus();
    m_list.m_scrollbar.SetVisible(false);
}

// Runs the shown page's own step before the base class's update; with no page chosen only the base
// class runs.
void CShipyardParchment::Update() {
    if (!IsShown()) return;
    switch (m_page) {
    case kRepairPage: OnRepair(); break;
    case kOrderPage: OnOrderShip(); break;
    case kContractPage: OnCancelContract(); break;
    case kRepairListPage: OnStopRepairs(); break;
    case kUpgradePage: OnUpgrade(); break;
    case kRenamePage: OnRename(); break;
    default: break;
    }
    CBuildingParchment::Update();
}

// ---- The ship list of pages 0, 4 and 5 ----------------------------------------

void CShipyardParchment::RefreshShipList() {
    const int mode = m_page == kRepairPage ? kShipsToRepair : m_page == kUpgradePage ? kShipsToUpgrade : kIdleShips;
    // Emptied first, so that without a town, a valid merchant or a list the page is left with no
    // ships rather than the old ones.
    m_shipList.clear();
    const CGameState& state = State();
    if (GetTown() >= 0 && LocalMerchant() < state.world.GetMerchantCount())
        if (auto list = state.ships.ListShipsInTown(state.world, static_cast<uint16_t>(LocalMerchant()),
                                                    static_cast<uint8_t>(GetTown()), mode))
            m_shipList = std::move(*list);
    // The ship whose upgrade was just ordered is on its way to the yard.
    if (m_page == kUpgradePage && m_upgradeOrdered >= 0)
        std::erase(m_shipList, static_cast<uint16_t>(m_upgradeOrdered));
    // A ship that sailed, was sold or sank leaves the list: the window shows
    // the first one left, so that no command names a ship outside it.
    const uint16_t kept = KeepShipInList(m_shipList, m_currentShip < 0 ? kNoShip : static_cast<uint16_t>(m_currentShip));
    // No ship is -1 in m_currentShip but kNoShip in kept, and the two compare unequal. The second
    // test keeps an empty list from asking for a repaint at each refresh.
    if (kept != m_currentShip && !(kept == kNoShip && m_currentShip < 0)) {
        // Ends a running fade, because the ship it would fade from or to may be the one that has
        // just left the list.
        m_previousSelection = -1;
        Repaint();
    }
    m_currentShip = kept == kNoShip ? -1 : kept;
    // A ship without any hull to speak of reads 0 %, never a division by 0.
    const CShip* shown = m_currentShip >= 0 ? state.ships.GetShip(static_cast<uint16_t>(m_currentShip)) : nullptr;
    m_data.hullPercent = shown ? ConditionPercent(*shown) : 0;
    // Overrides what ShowPageControls set: with one ship or none the arrows would lead nowhere.
    const bool several = m_shipList.size() > 1;
    for (CKestrelButton* b : {&m_previous, &m_next}) b->SetVisible(several);
}

void CShipyardParchment::StepShip(bool forward) {
    if (m_shipList.empty()) return;
    // The ship shown so far becomes the side that fades out, so it has to be noted before
    // CycleShip replaces it. The fade runs from the clock taken here.
    m_previousSelection = m_currentShip;
    m_fadeStart = GetGameClock();
    m_currentShip = CycleShip(m_shipList, m_currentShip < 0 ? kNoShip : static_cast<uint16_t>(m_currentShip), forward);
    Repaint();
}

// ---- The ship picture ----------------------------------------------------------

int CShipyardParchment::FadeInAlpha(uint32_t ms) {
    // Rises in a straight line from 0 to 255 over kFadeMs and stays there; half the time gives
    // 127. The product is taken in 64 bits because in 32 it would overflow from about 16.8 million
    // milliseconds on.
    return static_cast<int>(std::min<uint64_t>(255, uint64_t(ms) * 255 / kFadeMs));
}

void CShipyardParchment::AdvanceFade() {
    if (m_previousSelection == -1) return;
    // Asked for before the end of the fade is tested, so that the last step still gets a repaint
    // and the new picture ends up at full strength. The upper half of the window holds what fades.
    RepaintPart(0, 0, GetWidth(), GetHeight() / 2);
    const uint32_t t = GetGameClock() - m_fadeStart;
    // The quotient has to pass 255, not just reach it, so the fade ends a little after kFadeMs.
    if (uint64_t(t) * 255 / kFadeMs > 255) m_previousSelection = -1;
}

// The area inside the picture's border, in screen coordinates. It is measured from picture 0,
// which DrawShipPicture paints at the same place, so the two have to move together.
RdxRect CShipyardParchment::PictureFrame() const {
    int fw = 0, fh = 0;
    PictureSize(m_settings.shipPictures, 0, fw, fh);
    const int left = GetX() + GetWidth() / 2 - fw / 2, top = GetY() + kPictureTop;
    return RdxRect{left + kPictureBorder, top + kPictureBorder, left + fw - kPictureBorder, top + fh - kPictureBorder};
}

// Draws the picture in mid-fade: from fades out while to fades in. Both are ship numbers if byShip
// is set and class numbers if not, and a negative one means that side is empty. How far the fade
// has come follows from m_fadeStart alone.
void CShipyardParchment::DrawShipPicture(int from, int to, bool byShip) {
    const int pictures = m_settings.shipPictures;
    int fw = 0, fh = 0;
    PictureSize(pictures, 0, fw, fh);
    const int left = GetX(), top = GetY(), centre = left + GetWidth() / 2;
    const uint32_t t = GetGameClock() - m_fadeStart;
    const CGameState& state = State();
    IParchmentPainter& painter = ParchmentPainter();
    DrawPicture(pictures, 0, centre - fw / 2, top + kPictureTop);

    // Each side's class and whether it heads a convoy.
    auto describe = [&](int v, int& shipClass, bool& convoy, std::string& name) {
        shipClass = -1;
        convoy = false;
        name.clear();
        if (v < 0) return;
        if (!byShip) {
            shipClass = std::clamp(v, 0, kShipClassCount - 1);
            return;
        }
        const CShip* s = state.ships.GetShip(static_cast<uint16_t>(v));
        // A ship number no longer in use leaves the class at -1, so that side is treated like an
        // empty one.
        if (!s || !s->IsUsed()) return;
        shipClass = std::clamp<int>(s->shipClass, 0, kShipClassCount - 1);
        convoy = s->convoy != kNoShip;
        name = ShipName(*s);
    };
    int fromClass = -1, toClass = -1;
    bool fromConvoy = false, toConvoy = false;
    std::string fromName, toName;
    describe(from, fromClass, fromConvoy, fromName);
    describe(to, toClass, toConvoy, toName);
    // The two sides complement each other: when the new one stands at 100, the old one is down to
    // 155.
    const int fadeOut = std::max(0, 255 - FadeInAlpha(t));
    const int hullX = centre - fw / 2 + kHullLeft, hullY = top + kHullTop;
    // The ship's name stands on the foot of the picture, inside its border;
    // a name too long for it ends in an ellipsis rather than running over
    // the frame, where a repaint of the picture would not wipe it.
    const RdxRect inside = PictureFrame();
    ITextMetrics& metrics = DefaultTextMetrics();
    const int nameY = inside.bottom - metrics.FontHeight(kYardFrameRowFont);
    auto drawName = [&](const std::string& name, uint32_t colour) {
        painter.Text(kYardFrameRowFont, kYardFrameAlignCentre, centre, nameY,
                     FitTextWidth(metrics, kYardFrameRowFont, name, inside.right - inside.left), colour);
    };

    if (fromClass >= 0) {
        // Class 0 has no hull picture drawn over picture 0; the others are found at class + 2. The
        // old hull stays opaque while a new one fades in on top of it, but fades out itself if the
        // new class is 0, as nothing would then cover it.
        if (fromClass != 0) DrawPicture(pictures, fromClass + 2, hullX, hullY, toClass != 0 ? kOpaqueWhite : ShipyardAlpha(fadeOut));
        // The old caption is drawn only where it differs from the new one; otherwise two copies of
        // the same word would lie on each other.
        std::string old;
        if (byShip) {
            if (fromConvoy != toConvoy) old = fromConvoy ? kYardFrameConvoyCaption : std::string(ShipClassName(fromClass));
        } else if (fromClass != toClass) {
            old = std::string(ShipClassName(fromClass));
        }
        if (!old.empty())
            painter.Text(kYardFrameCaptionFontNumber, kYardFrameAlignCentre, left + kCaptionX, top + kCaptionY, old, ShipyardAlpha(fadeOut, 0));
        if (byShip) drawName(fromName, ShipyardAlpha(fadeOut, 0));
    }
    // With nothing to fade from, the new side appears at full strength at once.
    const int a = fromClass < 0 ? 255 : FadeInAlpha(t);
    if (toClass > 0) DrawPicture(pictures, toClass + 2, hullX, hullY, ShipyardAlpha(a));
    if (byShip && to >= 0) {
        std::string name = toName;
        // For one drawing after m_nameSent was set, the typed text stands in for the name in the
        // ship's record. The flag is cleared here, so the next drawing reads the record again.
        if (m_nameSent) {
            name = m_nameValue.GetText();
            m_nameSent = false;
        }
        drawName(name, ShipyardAlpha(a, 0));
    }
    if (toClass < 0) return;
    std::string caption;
    if (byShip) {
        if (fromConvoy && toConvoy && fromClass >= 0) caption.clear();
        else caption = toConvoy ? kYardFrameConvoyCaption : std::string(ShipClassName(toClass));
    } else {
        caption = std::string(ShipClassName(toClass));
    }
    // A caption that does not change is drawn in the solid row colour; fading it in would make it
    // blink at each step between ships of the same kind.
    const bool same = fromClass >= 0 && fromClass == toClass && fromConvoy == toConvoy;
    if (!caption.empty())
        painter.Text(kYardFrameCaptionFontNumber, kYardFrameAlignCentre, left + kCaptionX, top + kCaptionY, caption,
                     same ? kRowColour : ShipyardAlpha(a, 0));
}

// Sorts only the rows from first up to but not including end, in place, and leaves the rest of the
// list alone. The days are worked out anew for each comparison, which suits short lists.
void CShipyardParchment::SortByRepairDays(const CGameState& state, int first, int end, std::vector<uint16_t>& list,
                                          bool descending) {
    // An end beyond the list is cut to its size, and a negative first is raised to 0 below, so
    // callers may pass rough bounds.
    end = std::min(end, static_cast<int>(list.size()));
    auto days = [&](uint16_t ship) {
        const CShip* s = state.ships.GetShip(ship);
        const CTown* town = s ? state.world.GetTown(s->town) : nullptr;
        // A ship or town that cannot be found counts as 0 days: first when ascending, last when
        // descending.
        return s && town ? GetRepairDays(state, *town, *s, false) : 0;
    };
    // Ascending, 5 2 3 becomes 2 5 3 in the first round and 2 3 5 in the second. Descending, the
    // test also swaps equal values, so ships with the same days do not keep their order.
    for (int a = std::max(first, 0); a < end; ++a)
        for (int i = a + 1; i < end; ++i)
            if ((days(list[static_cast<size_t>(i)]) < days(list[static_cast<size_t>(a)])) != descending)
                std::swap(list[static_cast<size_t>(a)], list[static_cast<size_t>(i)]);
}

// ---- The rows of pages 2 and 3 --------------------------------------------------

int CShipyardParchment::RowHeight() const { return std::max(DefaultTextMetrics().FontHeight(kYardFrameRowFont), 1); }

// Height of the rows on show: three ships give three rows, and a longer list stops at
// kVisibleRows.
int CShipyardParchment::BandHeight() const {
    const int count = static_cast<int>(m_rows.size());
    return (count <= kVisibleRows - 1 ? count : kVisibleRows) * RowHeight();
}

int CShipyardParchment::RowAt(int y) const {
    const int offset = y - GetY() - kRowsTop;
    if (offset < 0 || offset >= BandHeight()) return -1;
    // With rows 12 high and row 3 at the top, an offset of 30 gives 3 + 2 = 5. RowHeight is at
    // least 1, so the division holds. A scrolled list can give a number past its end, which the
    // caller has to check.
    return std::max(m_firstRow, 0) + offset / RowHeight();
}

void CShipyardParchment::RepaintRow(int row) const {
    // Callers pass -1 freely for no row, such as when nothing was hovered or selected before.
    if (row < 0) return;
    const int y = kRowsTop + (row - std::max(m_firstRow, 0)) * RowHeight();
    RepaintPart(kRowsLeft, y, kRowsRight, y + RowHeight());
}

void CShipyardParchment::HandleMouseEvent(Point3 point, int event) {
    CDrawable::HandleMouseEvent(point, event);
    // While a question is pending the lists take no hover or click, so the ship it is about cannot
    // change under it.
    if (!IsShown() || (m_page != kContractPage && m_page != kRepairListPage) || m_questionPending) return;
    const bool inBand = point.x >= GetX() + kRowsLeft && point.x < GetX() + kRowsRight && RowAt(point.y) >= 0;
    if (inBand) {
        // Both the row left and the row entered are repainted, since the highlight moves from one
        // to the other.
        RepaintRow(m_hoverRow);
        m_hoverRow = RowAt(point.y);
        RepaintRow(m_hoverRow);
        if (event != kMouseLeftUp) return;
        // The choice is kept as a ship number and its row looked up when needed, so it survives a
        // change in the order of the rows. Its old row is repainted here to lose the mark; the new
        // one is the hovered row, repainted above.
        const int selectedRow = [&] {
            const auto it = std::find(m_rows.begin(), m_rows.end(), m_selectedShip);
            return it == m_rows.end() ? -1 : static_cast<int>(it - m_rows.begin());
        }();
        RepaintRow(selectedRow);
        if (m_hoverRow >= static_cast<int>(m_rows.size())) return;
        const uint16_t ship = m_rows[static_cast<size_t>(m_hoverRow)];
        if (m_page == kContractPage) {
            // Only the player's own contracts can be chosen.
            const CShip* s = State().ships.GetShip(ship);
            if (!s || s->owner != LocalMerchant()) return;
        }
        m_selectedShip = ship;
        m_action.Enable(true);
        return;
    }
    m_hoverRow = -1;
    // Outside the rows, moving the mouse ends just the hover, while a click also drops the chosen
    // ship and disables the action button that depends on it.
    if (event == kMouseLeftUp) {
        Repaint();
        m_action.Enable(false);
        m_selectedShip = -1;
    }
}

// ---- Drawing --------------------------------------------------------------------

void CShipyardParchment::Draw(RenderTarget, Point3 origin) {
    if (!IsShown() || !IsVisible()) return;
    const Point3 at{GetX() + origin.x, GetY() + origin.y, 0};
    // Nothing is drawn if the window lies wholly outside the area being repainted.
    if (!ParchmentPainter().IsInClip(Rect{at.x, at.y, at.x + GetWidth(), at.y + GetHeight()})) return;
    // Until a page is chosen the yard's inside shows, with its workers; a
    // sheet without a page would hang there empty.
    if (m_page == kNoPage) return;
    DrawPaper(at);
    switch (m_page) {
    case kOrderPage:
        DrawOrderPage(at);
        // Once the order is placed, the confirmation takes the place of the materials table until
        // the page is set anew.
        if (m_orderPlaced) DrawContractAccepted(at);
        else DrawMaterials(at, {0, 1, 2, 3, 4});
        break;
    case kContractPage: DrawContractList(at); break;
    case kRepairPage: DrawRepairPage(at); break;
    case kRepairListPage: DrawRepairList(at); break;
    case kUpgradePage: DrawUpgradePage(at); break;
    case kRenamePage: DrawRenamePage(at); break;
    default: break;
    }
}

} // namespace velmora
