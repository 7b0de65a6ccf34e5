// The automatic-route editor: loading, opening, drawing and closing. The
// editing rules and the orders it sends are in AutoTradeParchmentEdit.cpp.
#include "parchments/AutoTradeParchment.h"

#include "2DLib/PackedTexture/PackedTexture.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/TextLayout.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/DialogParchment.h"
#include "parchments/ParchmentPainter.h"
#include "platform/base/System.h"
#include "ui/Session.h"
#include "session/GameSession.h"
#include "ships/RouteStops.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "world/NameLists.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string_view>

namespace velmora {

namespace {

constexpr int kAutoTradeAlignLeft = 1, kAutoTradeAlignCentre = 3;
// One depth serves the window, the table, the legends and the controls on it; SetPos takes it as
// the third coordinate.
constexpr int kAutoTradeDepth = 100;
// The button row's x offsets from the window's left edge.
constexpr int kAutoTradePreviousX = 28, kAutoTradeNextX = 71, kAutoTradeAllGoodsX = 118, kAutoTradeMaxX = 188,
              kAutoTradeZeroX = 231, kAutoTradeUndoX = 306, kAutoTradeCloseX = 366;
// The legends stand this far above the button row.
constexpr int kAutoTradeLegendRise = 30;
// The window's margins round the table, below it the button row.
constexpr int kAutoTradeBottom = 40;
constexpr int kAutoTradeRightMargin = 16;
constexpr std::string_view kAutoTradeSource = "./scripts/buttons.ini";
// A named constant, not a literal inside the title's expression: clang 14
// crashes on a `_cp` literal there.
constexpr std::string_view kAutoTradeTitle = "Ruta comercial automática"_cp;

// The shared templates a plus or minus button may take, narrowest first.
constexpr int kAutoTradeStepTemplates = 5;

// The template of a plus or minus button for a column of that width: the
// widest that fits in it, else the narrowest. Fixed width bands would hand
// a column a template wider than itself whenever the shared templates are
// wider than the bands, and the button would cover its neighbours' boxes.
int AutoTradeStepTemplate(CButtonTemplates& templates, int width) {
    // Starting `widest` at -1 lets the first template that fits win, and of equal widths the
    // earlier one stays. With widths 20, 30 and 45, a column of 32 takes template 1; a column of
    // 15 fits none and keeps template 0, although that one is wider than the column.
    int chosen = 0, widest = -1;
    for (int t = 0; t < kAutoTradeStepTemplates; ++t)
        if (const int w = templates.Get(t).GetWidth(); w <= width && w > widest) {
            chosen = t;
            widest = w;
        }
    return chosen;
}

} // namespace

// The stored signs carry the action, and the price is tested before the sign of the amount. Amount
// 5 at price -120 is VonStadt, amount 5 at price 80 is AnStadt; at price 0 the amount decides, so
// 5 is VonKontor and -5 is AnKontor. Amount 0 is NoTrade whatever the price.
RouteGoodAction RouteActionOf(int32_t amount, int32_t price) {
    if (amount == 0) return NoTrade;
    if (price < 0) return VonStadt;
    if (price > 0) return AnStadt;
    return amount > 0 ? VonKontor : AnKontor;
}

// With an office the cycle runs through all five actions and back to NoTrade. Without one it is
// NoTrade, VonStadt, AnStadt, NoTrade; a VonKontor row met without an office goes to AnStadt, so
// stepping on never leads to an office action there.
RouteGoodAction NextRouteAction(RouteGoodAction action, bool office) {
    switch (action) {
    case NoTrade: return VonStadt;
    case VonStadt: return AnStadt;
    case AnStadt: return office ? VonKontor : NoTrade;
    case VonKontor: return office ? AnKontor : AnStadt;
    case AnKontor: return NoTrade;
    }
    // Reached when `action` holds a value outside the enumerators; the switch has no default.
    return NoTrade;
}

// The row table is not yet a one-to-one match of rows and goods: every row names good 0 until Load
// gives row g good g.
CAutoTradeParchment::CAutoTradeParchment() : CDialogBG("CAutoTradeParchment") {
    SetVisible(false);
    m_rowGood.fill(0);
    m_action.fill(NoTrade);
}

// The screen was handed pointers to members of this object, so an editor still open must take them
// off before they are destroyed. Close does nothing when no stop is open.
CAutoTradeParchment::~CAutoTradeParchment() { Close(); }

// Resets first, which also closes an open editor, so any early return leaves m_loaded false and
// Open refuses to run. The controls of good 0 are built from the script and the shared templates,
// then copied to the other goods.
bool CAutoTradeParchment::Load(std::string file, int section) {
    Reset();
    char name[40];
    std::snprintf(name, sizeof name, kSectionFormat, static_cast<unsigned>(section));
    auto num = [&](const char* key) { return g_ScriptCache.GetInt(name, key, 0, file); };
    const std::string chartFile = g_ScriptCache.GetString(name, "ChartFile", "", file);
    if (chartFile.empty()) {
        ShowMessageBox("Velmora", std::string(name) + " in " + file +
                                      ": \"ChartFile\" is missing; the route editor cannot be opened.");
        return false;
    }
    // The table must be loaded before the controls: its column widths choose the plus and minus
    // templates, and its row font goes to the edit boxes.
    m_chart.Load(chartFile, static_cast<unsigned>(num("ChartID")));
    // The editor shows the 20 trade goods, one a row, in ten columns; a
    // table of another shape would leave goods without a row or controls
    // without a cell.
    if (m_chart.GetRowCount() != kRows || m_chart.GetColumnCount() < kColumns) {
        ShowMessageBox("Velmora", std::string(name) + " in " + file +
                                      ": the table must have 20 rows of at least 10 columns; the route editor "
                                      "cannot be opened.");
        // A table of the wrong shape is dropped again, so nothing of it stays behind in an editor
        // that is not loaded.
        m_chart.Clear();
        return false;
    }
    m_offsetX = num("OffsetX");
    m_offsetY = num("OffsetY");
    m_font = num("FontID");

    CButtonTemplates& templates = SharedButtonTemplates();
    // Good 0 is the model the other rows are copied from, so its pictures must be complete before
    // the loop over the goods.
    GoodControls& first = m_goods[0];
    first.handle.Load(chartFile, num("DragButtonID"));
    first.handle.SetDraggable(true);
    // Indexed by the RouteGoodAction value, so the sections must stand in the order of the enum.
    // The last 0 is a filler for NoTrade: the loop below stops before it, and that button comes
    // from a shared template instead.
    const int actionSections[kRouteGoodActions] = {num("AnKontorButtonID"), num("AnStadtButtonID"),
                                                   num("VonKontorButtonID"), num("VonStadtButtonID"), 0};
    for (int a = 0; a < NoTrade; ++a) first.action[static_cast<size_t>(a)].Load(chartFile, actionSections[a]);
    templates.Get(2).CopyTo(first.action[NoTrade]);
    first.action[NoTrade].SetText("---");
    templates.Get(AutoTradeStepTemplate(templates, m_chart.GetColumnWidth(kAmountMinusColumn))).CopyTo(first.amountMinus);
    templates.Get(AutoTradeStepTemplate(templates, m_chart.GetColumnWidth(kAmountPlusColumn))).CopyTo(first.amountPlus);
    templates.Get(AutoTradeStepTemplate(templates, m_chart.GetColumnWidth(kPriceMinusColumn))).CopyTo(first.priceMinus);
    templates.Get(AutoTradeStepTemplate(templates, m_chart.GetColumnWidth(kPricePlusColumn))).CopyTo(first.pricePlus);
    // Good 0 passes through the loop too but skips the copying; captions, fonts and value bindings
    // are set on every good, the model included.
    for (int g = 0; g < kRows; ++g) {
        GoodControls& c = m_goods[static_cast<size_t>(g)];
        if (g > 0) {
            first.handle.CopyTo(c.handle);
            c.handle.SetDraggable(true);
            for (int a = 0; a < kRouteGoodActions; ++a)
                first.action[static_cast<size_t>(a)].CopyTo(c.action[static_cast<size_t>(a)]);
            first.amountMinus.CopyTo(c.amountMinus);
            first.amountPlus.CopyTo(c.amountPlus);
            first.priceMinus.CopyTo(c.priceMinus);
            first.pricePlus.CopyTo(c.pricePlus);
        }
        c.handle.SetText(std::string(GoodName(g)));
        // The pairs hold pointers to the members, so although the pair itself is copied, the
        // caption reaches the real button.
        for (auto [button, caption] : {std::pair{&c.amountMinus, "-"}, std::pair{&c.amountPlus, "+"},
                                       std::pair{&c.priceMinus, "-"}, std::pair{&c.pricePlus, "+"}}) {
            button->SetText(caption);
            button->SetType(CKestrelButton::kPermanent);
        }
        for (CNumericEditBox* box : {&c.amountBox, &c.priceBox}) {
            box->Load(kScript, 0);
            box->SetCursorColor(kTextColour);
            box->SetFont(m_chart.GetRowFont());
        }
        // Each box gets the address of a value in its own GoodControls, so that entry must stay in
        // place as long as the box uses it.
        c.amountBox.SetValue(&c.amountValue);
        c.priceBox.SetValue(&c.priceValue);
        // Good g stands in row g until Open sorts the rows by the stop's own order.
        m_rowGood[static_cast<size_t>(g)] = g;
    }
    // Colour 2 of the loaded handle becomes the highlight of the whole row; a 0 there counts as
    // not given and keeps the present m_highlight.
    m_highlight = first.handle.GetColor(2) ? first.handle.GetColor(2) : m_highlight;

    // The buttons for all goods at once are copies of the model row's, one for each action, so
    // both show the same pictures.
    for (int a = 0; a < kRouteGoodActions; ++a) first.action[static_cast<size_t>(a)].CopyTo(m_allGoods[static_cast<size_t>(a)]);
    templates.Get(1).CopyTo(m_maxButton);
    m_maxButton.SetText(std::string("Máx."_cp));
    templates.Get(1).CopyTo(m_zeroButton);
    m_zeroButton.SetText("0");
    templates.Get(CButtonTemplates::kClose).CopyTo(m_close);
    templates.Get(1).CopyTo(m_next);
    m_next.SetText(">");
    templates.Get(1).CopyTo(m_previous);
    m_previous.SetText("<");
    templates.Get(2).CopyTo(m_undo);
    m_undo.SetText("Deshaz");
    int32_t pos[3] = {};
    // A position is taken over only if ScriptGetInt3 reports success; otherwise the member keeps
    // the value it had.
    if (ScriptGetInt3(file, name, "Close2DPos", pos)) m_buttonRow = {pos[0], pos[1], pos[2]};
    if (ScriptGetInt3(file, name, "PrevCityPos", pos)) m_legendPos = {pos[0], pos[1], pos[2]};
    m_townLegend.Load(file, num("Legende1ID"));
    m_officeLegend.Load(file, num("Legende2ID"));
    (void)kAutoTradeSource;

    // The paper holds the table, the title above it and the button row.
    m_width = m_offsetX + m_chart.GetWidth() + kAutoTradeRightMargin;
    // Both terms are measured from the window's top, and the lower one counts. A table 400 high at
    // offset 60 ends at 460; with the button row at 470 the window becomes 470 + 40 = 510 high.
    m_height = std::max(m_offsetY + m_chart.GetHeight(), m_buttonRow.y) + kAutoTradeBottom;
    // Set last, after all controls exist, since Open relies on this flag alone.
    m_loaded = true;
    return true;
}

const CGameState& CAutoTradeParchment::State() const { return TheSession().State(); }

// The result is used directly as a control's position, so m_chart.SetPosition must have run for
// the present window position first.
void CAutoTradeParchment::Cell(int column, int row, int& x, int& y) const {
    Point3 p;
    m_chart.GetCellOrigin(column, row, p);
    x = p.x;
    y = p.y;
}

// The distance from one row's top to the next, such as 18 + 2 = 20. The floor of 1 keeps it from
// being zero when the table has no height.
int CAutoTradeParchment::RowPitch() const { return std::max(1, m_chart.GetRowHeight() + m_chart.GetRowSpacing()); }

// AddControls and RemoveControls both go through this list. A new control of a row must be added
// here, or it is neither put on the screen nor taken off with the others.
template <class F> void CAutoTradeParchment::ForEachControl(int good, F&& f) {
    GoodControls& c = m_goods[static_cast<size_t>(good)];
    f(static_cast<CDrawable&>(c.handle));
    for (CKestrelButton& b : c.action) f(static_cast<CDrawable&>(b));
    for (CDrawable* d : std::initializer_list<CDrawable*>{&c.amountMinus, &c.amountPlus, &c.priceMinus, &c.pricePlus,
                                                          &c.amountBox, &c.priceBox})
        f(*d);
}

void CAutoTradeParchment::PlaceGood(int good, int row) {
    GoodControls& c = m_goods[static_cast<size_t>(good)];
    int x = 0, y = 0;
    // The handle's track runs from the first row to the last.
    Cell(kHandleColumn, 0, x, y);
    // The handle is put on row 0 before its track is set and moved to its real row afterwards, so
    // the track starts at the first row wherever the good stands.
    c.handle.SetPos(x, y, kAutoTradeDepth);
    // The way from the first row's top to the last row's top. With a head of 30 and 20 rows of 20
    // without spacing the table is 430 high, and the track is 430 - 30 - 20 = 380, or 19 rows.
    c.handle.SetTrack(m_chart.GetHeight() - m_chart.GetHeadHeight() - m_chart.GetRowHeight());
    Cell(kHandleColumn, row, x, y);
    c.handle.SetPos(x, y, kAutoTradeDepth);
    Cell(kActionColumn, row, x, y);
    // All action buttons of a good lie on the same spot; ShowRowControls leaves just the one for
    // the current action visible.
    for (CKestrelButton& b : c.action) b.SetPos(x, y, kAutoTradeDepth);
    for (auto [column, control] :
         {std::pair<int, CDrawable*>{kAmountMinusColumn, &c.amountMinus}, {kAmountColumn, &c.amountBox},
          {kAmountPlusColumn, &c.amountPlus}, {kPriceMinusColumn, &c.priceMinus}, {kPriceColumn, &c.priceBox},
          {kPricePlusColumn, &c.pricePlus}}) {
        Cell(column, row, x, y);
        control->SetPos(x, y, kAutoTradeDepth);
    }
}

// Must follow each change of m_action for this good, as the visible controls are derived from it.
// A NoTrade row keeps its handle and the "---" button and hides amount and price.
void CAutoTradeParchment::ShowRowControls(int good) {
    GoodControls& c = m_goods[static_cast<size_t>(good)];
    const RouteGoodAction action = m_action[static_cast<size_t>(good)];
    for (int a = 0; a < kRouteGoodActions; ++a) c.action[static_cast<size_t>(a)].SetVisible(a == action);
    const bool active = action != NoTrade;
    // Only trade with the town has a price limit. Office transfers are stored with price 0, which
    // is how RouteActionOf tells them apart.
    const bool priced = active && (action == AnStadt || action == VonStadt);
    for (CDrawable* d : std::initializer_list<CDrawable*>{&c.amountMinus, &c.amountPlus, &c.amountBox})
        d->SetVisible(active);
    for (CDrawable* d : std::initializer_list<CDrawable*>{&c.priceMinus, &c.pricePlus, &c.priceBox}) {
        d->SetVisible(priced);
        d->Enable(priced);
    }
    // Shown even for NoTrade, so that every row can be dragged.
    c.handle.SetVisible(true);
}

void CAutoTradeParchment::AddControls() {
    CScreen* screen = g_ScreenList.GetTopScreen();
    if (!screen) return;
    for (int g = 0; g < kRows; ++g) ForEachControl(g, [&](CDrawable& d) { screen->AddChild(&d); });
    for (CKestrelButton* b : {&m_close, &m_next, &m_previous, &m_maxButton, &m_zeroButton, &m_undo})
        screen->AddChild(b);
    for (CKestrelButton& b : m_allGoods) screen->AddChild(&b);
}

// Undoes AddControls. Each control is hidden before the screen is asked for, so with no top screen
// they still end up invisible.
void CAutoTradeParchment::RemoveControls() {
    CScreen* screen = g_ScreenList.GetTopScreen();
    for (int g = 0; g < kRows; ++g)
        ForEachControl(g, [&](CDrawable& d) {
            d.SetVisible(false);
            if (screen) screen->RemoveChild(&d);
        });
    for (CKestrelButton* b : {&m_close, &m_next, &m_previous, &m_maxButton, &m_zeroButton, &m_undo}) {
        b->SetVisible(false);
        if (screen) screen->RemoveChild(b);
    }
    for (CKestrelButton& b : m_allGoods) {
        b.SetVisible(false);
        if (screen) screen->RemoveChild(&b);
    }
    m_controlsShown = false;
}

// The capacity is counted in the good's own unit, barrels or loads; Open works out both figures,
// so the result belongs to the ship or convoy last opened.
int CAutoTradeParchment::GetAmountCapacity(int good) const {
    return GoodTradeUnit(good) == kBarrelUnits ? m_capacityBarrels : m_capacityLoads;
}

// The inverse of m_rowGood. A good without a row gives -1, which SetRowColours and InvalidateRow
// ignore.
int CAutoTradeParchment::GetRowOfGood(int good) const {
    for (int r = 0; r < kRows; ++r)
        if (m_rowGood[static_cast<size_t>(r)] == good) return r;
    return -1;
}

// Order matters here: the window and table are placed first, then the rows get their goods, then
// the controls are placed and filled, and last they join the screen. Filling goes by good and
// looks up its row, so m_rowGood must be complete by then.
void CAutoTradeParchment::Open(uint16_t stopIndex, uint16_t ship, uint8_t convoy) {
    if (!m_loaded) return;
    // An editor already open is closed first, so its controls are not added to the screen twice.
    // This comes before the checks below, so a bad stop or ship still ends the earlier editing.
    if (m_stop >= 0) Close();
    const CGameState& state = State();
    const CRouteStop* stored = state.ships.Routes().Get(stopIndex);
    const CShip* s = state.ships.GetShip(ship);
    if (!stored || !s || state.ships.Routes().IsFree(stopIndex)) return;
    // Copied, so the rest of Open works on one unchanging set of values.
    const CRouteStop stop = *stored;

    SetVisible(true);
    const Rect view = CDialogParchment::GetViewArea();
    int x = view.left + (view.Width() - m_width) / 2;
    // Moves the left edge down to a multiple of 4: a window 436 wide in a view 1024 wide from 0
    // starts at 294, which becomes 292.
    x -= x % 4;
    // A window taller than the view would start above the screen; the floor of 0 keeps its title
    // in sight.
    const int y = std::max(0, view.top + (view.Height() - m_height) / 2);
    BuildTileMap(m_width, m_height, kPlain);
    SetSize(m_width, m_height, 0);
    SetPos(x, y, kAutoTradeDepth);

    // From here on the editor counts as open: Draw and Close go by m_stop being 0 or more.
    m_stop = stopIndex;
    m_ship = ship;
    m_convoy = convoy;
    m_owner = s->owner;
    m_town = stop.town;
    m_draggedRow = -1;
    m_hoverRow = m_hoverColumn = -1;
    // Must come before PlaceGood, which takes its positions from the table's cells.
    m_chart.SetPosition({x + m_offsetX, y + m_offsetY, kAutoTradeDepth});
    if (CScreen* screen = g_ScreenList.GetTopScreen()) screen->AddChild(this);
    CDialogBG::Open();

    // The rows take goods 0 to 19 in the order they stand among the stop's
    // places; goods 20 and up, and a good met again, have no row, and goods
    // the order lacks follow in index order. A loaded stop of any order
    // gives every row one good and every good one row.
    std::array<bool, kRows> placed{};
    // `placed` admits each good once, so `row` ends at exactly 20. An order beginning 3, 25, 3, 0
    // and holding no other good below 20 gives rows 3, 0, then 1, 2, 4 and so on.
    int row = 0;
    for (uint8_t g : stop.order)
        if (g < kRows && !placed[g]) {
            placed[g] = true;
            m_rowGood[static_cast<size_t>(row++)] = g;
        }
    for (int g = 0; g < kRows; ++g)
        if (!placed[static_cast<size_t>(g)]) m_rowGood[static_cast<size_t>(row++)] = g;

    // The room of the ship, or of the owner's ships in its convoy, in each unit.
    if (convoy) {
        m_capacityBarrels = state.ships.SumLocalFreeRoom(s->owner, s->convoy, kBarrelUnits);
        m_capacityLoads = state.ships.SumLocalFreeRoom(s->owner, s->convoy, kLoadUnits);
    } else {
        m_capacityBarrels = s->GetCargoRoom(kBarrelUnits);
        // Converted by way of the common unit, in 64 bits so the product cannot overflow; the
        // division drops a part load.
        m_capacityLoads = static_cast<int>(int64_t{m_capacityBarrels} * kBarrelUnits / kLoadUnits);
    }
    // Negative room counts as none, so no box gets a maximum below 0.
    m_capacityBarrels = std::max(m_capacityBarrels, 0);
    m_capacityLoads = std::max(m_capacityLoads, 0);

    for (int r = 0; r < kRows; ++r) {
        const int g = m_rowGood[static_cast<size_t>(r)];
        // m_opening records how the stop stood when it was opened: row order, action, amount and
        // price.
        m_opening.rowGood[static_cast<size_t>(r)] = g;
        PlaceGood(g, r);
    }
    for (int g = 0; g < kRows; ++g) {
        const size_t i = static_cast<size_t>(g);
        GoodControls& c = m_goods[i];
        const int32_t amount = stop.amount[i], price = stop.limit[i];
        m_action[i] = RouteActionOf(amount, price);
        m_opening.action[i] = m_action[i];
        // The limits are set before the values are shown, and they differ by good because the
        // capacity depends on the unit.
        c.amountBox.SetMaximum(GetAmountCapacity(g));
        c.amountBox.SetMinimum(kMaxShown);
        c.priceBox.SetMaximum(kMaxPrice);
        c.priceBox.SetMinimum(0);
        // Either sign of kRouteAmountMax is a marker and not a quantity, so it must not be divided
        // by the unit.
        const bool max = amount == kRouteAmountMax || amount == -kRouteAmountMax;
        m_opening.amount[i] = max ? amount : amount / Unit(g);
        // The box shows the size without the sign, which the action already expresses: -1000 at a
        // unit of 200 is kept as -5 and shown as 5. Widening to 64 bits matters for the lowest
        // 32-bit value, whose absolute value does not fit in 32 bits and is cut to INT32_MAX.
        if (max) ShowMax(g);
        else ShowAmount(g, static_cast<int>(std::min<int64_t>(std::abs(int64_t{m_opening.amount[i]}), INT32_MAX)));
        m_opening.price[i] = price;
        ShowPrice(g, price);
        // Filling the boxes is not an edit by the player, so the change marks are cleared after
        // both values are in.
        c.amountBox.m_changed = c.priceBox.m_changed = false;
        ShowRowControls(g);
        SetRowColours(GetRowOfGood(g), false);
    }
    AddControls();
    m_controlsShown = true;
    // A stop that is its own successor is alone on its route, so there is nothing to page to.
    const bool ring = stop.next != stopIndex;
    m_next.Enable(ring);
    m_previous.Enable(ring);

    const int rowY = y + m_buttonRow.y;
    m_previous.SetPos(x + kAutoTradePreviousX, rowY, kAutoTradeDepth);
    m_next.SetPos(x + kAutoTradeNextX, rowY, kAutoTradeDepth);
    // These buttons share one place like those of a row, so all are hidden first and then just the
    // one matching m_allGoodsState is shown.
    for (CKestrelButton& b : m_allGoods) {
        b.SetPos(x + kAutoTradeAllGoodsX, rowY, kAutoTradeDepth);
        b.SetVisible(false);
    }
    m_allGoods[NoTrade].SetVisible(true);
    m_maxButton.SetPos(x + kAutoTradeMaxX, rowY, kAutoTradeDepth);
    m_zeroButton.SetPos(x + kAutoTradeZeroX, rowY, kAutoTradeDepth);
    m_undo.SetPos(x + kAutoTradeUndoX, rowY, kAutoTradeDepth);
    m_close.SetPos(x + kAutoTradeCloseX, rowY, kAutoTradeDepth);
    for (CKestrelButton* b : {&m_close, &m_next, &m_previous, &m_maxButton, &m_zeroButton, &m_undo}) b->SetVisible(true);
    // The office legend starts above the zero button; the town legend takes its place from the
    // script. Both are raised 30 pixels.
    m_officeLegend.SetPos(x + kAutoTradeZeroX, rowY - kAutoTradeLegendRise, kAutoTradeDepth);
    m_townLegend.SetPos(x + m_legendPos.x, y + m_legendPos.y - kAutoTradeLegendRise, kAutoTradeDepth);
    m_allGoodsState = NoTrade;
    InvalidateWindow();
}

// Can be called at any time: without an open stop it returns at once, which Reset and the
// destructor rely on.
void CAutoTradeParchment::Close() {
    if (m_stop < 0) return;
    if (m_hoverRow >= 0) {
        // The controls are used again for the next stop, so a highlight left on would appear
        // there.
        SetRowColours(m_hoverRow, false);
        InvalidateRow(m_hoverRow);
    }
    m_hoverRow = m_hoverColumn = -1;
    CDialogBG::Close();
    InvalidateWindow();
    SetVisible(false);
    m_stop = -1;
    if (CScreen* screen = g_ScreenList.GetTopScreen()) screen->RemoveChild(this);
    RemoveControls();
    // The same button object serves the next opening and must not come back in the state it was
    // left in.
    m_close.SetState(kStateNeutral);
}

void CAutoTradeParchment::Reset() {
    // Close needs m_rowGood and the controls as they were, to clear the highlight and take them
    // off the screen, so it runs before anything is emptied.
    Close();
    for (GoodControls& c : m_goods) {
        c.handle.Reset();
        for (CKestrelButton& b : c.action) b.Reset();
        for (CKestrelButton* b : {&c.amountMinus, &c.amountPlus, &c.priceMinus, &c.pricePlus}) b->Reset();
        c.amountBox.Reset();
        c.priceBox.Reset();
    }
    for (CKestrelButton* b : {&m_close, &m_next, &m_previous, &m_maxButton, &m_zeroButton, &m_undo}) b->Reset();
    for (CKestrelButton& b : m_allGoods) b.Reset();
    m_chart.Clear();
    m_rowGood.fill(0);
    m_action.fill(NoTrade);
    m_opening = {};
    m_loaded = false;
    m_ship = -1;
    m_draggedRow = -1;
}

void CAutoTradeParchment::InvalidateWindow() {
    g_ScreenList.AddClipRect(ScreenArea());
}

void CAutoTradeParchment::InvalidateRow(int row) {
    if (row < 0 || row >= kRows) return;
    Rect cell;
    if (!m_chart.GetCellRect(0, row, cell)) return;
    const Rect table = m_chart.GetRect();
    // Column 0 gives the height and the table the width: a cell from 100 to 118 in a table from 20
    // to 420 redraws 20 to 420 by 100 to 118.
    g_ScreenList.AddClipRect(Rect{table.left, cell.top, table.right, cell.bottom});
}

// The colours belong to the good's controls, not to the row. When a good changes rows its
// highlight goes with it, so it has to be cleared while the row still names that good.
void CAutoTradeParchment::SetRowColours(int row, bool highlight) {
    if (row < 0 || row >= kRows) return;
    const int good = m_rowGood[static_cast<size_t>(row)];
    GoodControls& c = m_goods[static_cast<size_t>(good)];
    c.handle.SetColor(1, highlight ? m_highlight : kHandleColour);
    for (CNumericEditBox* box : {&c.amountBox, &c.priceBox}) box->SetTextColor(highlight ? m_highlight : kTextColour);
}

// Paints the paper, title, column heads, unit symbols, limit labels and legends. The buttons,
// handles and edit boxes are children of the screen and are not drawn here.
void CAutoTradeParchment::Draw(RenderTarget, Point3 origin) {
    if (m_stop < 0 || !IsVisible()) return;
    const Point3 p{GetX() + origin.x, GetY() + origin.y, 0};
    DrawBackground(p);
    DrawShadows(Rect{p.x, p.y, p.x + GetWidth(), p.y + GetHeight()});
    IParchmentPainter& painter = ParchmentPainter();
    const CGameState& state = State();
    const std::string title = std::string(kAutoTradeTitle) + " en " + std::string(state.names.GetTownName(m_town));
    const int middle = p.x + GetWidth() / 2;
    // The shade goes first, one pixel right and down, so that the title covers it.
    painter.Text(kTitleFont, kAutoTradeAlignCentre, middle + 1, p.y + 21, title, kTitleShade);
    painter.Text(kTitleFont, kAutoTradeAlignCentre, middle, p.y + 20, title, kTextColour);

    // The table already stands in the window's coordinates on the screen, so only the drawing
    // origin is added; using `p` would count the window's position twice.
    const Point3 shift{origin.x, origin.y, 0};
    // Half the column's spacing is included: a column at 200, 40 wide with spacing 4, has its
    // centre at 222.
    auto centreOf = [&](int column) {
        Point3 c;
        m_chart.GetColumnOrigin(column, c);
        return c.x + shift.x + (m_chart.GetColumnWidth(column) + m_chart.GetColumnSpacing(column)) / 2;
    };
    const Rect table = m_chart.GetRect();
    const int headY = table.top + shift.y + m_chart.GetHeadHeight() - 14;
    painter.Text(m_font, kAutoTradeAlignCentre, centreOf(kHandleColumn), headY, "Mercancías"_cp, kTextColour);
    painter.Text(m_font, kAutoTradeAlignCentre, centreOf(kAmountColumn), headY, "Cantidad", kTextColour);
    painter.Text(m_font, kAutoTradeAlignCentre, centreOf(kPriceColumn), headY, "Precio", kTextColour);

    for (int r = 0; r < kRows; ++r) {
        const int g = m_rowGood[static_cast<size_t>(r)];
        const RouteGoodAction action = m_action[static_cast<size_t>(g)];
        if (action == NoTrade) continue;
        Rect cell;
        if (m_chart.GetCellRect(kAmountColumn, r, cell)) {
            // The symbol tells whether the amount counts loads or barrels. It sits at the cell's
            // right edge, centred in height: 14 high in a cell from 100 to 120 it starts at 103.
            // Without a texture it is left out.
            const CPackedTexture* t = g_ResourceTable.FindByID(IsLoadGood(g) ? kLoadSymbolId : kBarrelSymbolId);
            FrameRect fr;
            if (t && t->GetFrame(0, nullptr, fr))
                painter.Picture(t->GetTexture(), fr.x, fr.y, cell.right + shift.x - fr.width,
                                cell.top + shift.y + (cell.bottom - cell.top - fr.height) / 2, fr.width, fr.height,
                                0xFFFFFFFF);
        }
        // The stored sign of the price is not shown, so this label tells a lower limit (AnStadt)
        // from an upper one (VonStadt). Office rows have no limit.
        if ((action == AnStadt || action == VonStadt) && m_chart.GetCellRect(kLimitLabelColumn, r, cell))
            painter.Text(m_font, kAutoTradeAlignCentre, centreOf(kLimitLabelColumn), cell.top + shift.y + 4,
                         action == AnStadt ? "mín."_cp : "máx."_cp, kTextColour);
    }

    FrameRect fr;
    const C2DAnimation* legends[2] = {&m_townLegend, &m_officeLegend};
    const std::string_view legendTexts[2] = {"Comerciar con ciudad", "...Oficina comercial"};
    for (int i = 0; i < 2; ++i) {
        const C2DAnimation& legend = *legends[i];
        Point3 size;
        legend.GetSize3(size);
        const int lx = legend.GetX() + origin.x, ly = legend.GetY() + origin.y;
        int frame = 0;
        // `frame` is filled in by GetPiece, so it must be read after that call. A legend without
        // pieces gives a null texture and still gets its text.
        if (const CPackedTexture* t = legend.GetPieceCount(0) > 0 ? legend.GetPiece(0, 0, frame) : nullptr;
            t && t->GetFrame(frame, nullptr, fr))
            painter.Picture(t->GetTexture(), fr.x, fr.y, lx, ly, std::min(fr.width, size.x > 0 ? size.x : fr.width),
                            std::min(fr.height, size.y > 0 ? size.y : fr.height), 0xFFFFFFFF);
        // The text begins right of the legend's set width; a width of 0 or less counts as 0 here,
        // while the picture then uses its own size.
        painter.Text(kLegendFont, kAutoTradeAlignLeft, lx + (size.x > 0 ? size.x : 0) + (i == 0 ? 2 : 0), ly + 4,
                     legendTexts[i], kTextColour);
    }
}

} // namespace velmora
