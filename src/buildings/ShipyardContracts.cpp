// The shipyard's building pages: page 1 offers a new ship of a class with
// its data, its materials and what it costs, and places the order; page 2
// lists every merchant's contracts on the yard's slipways with the days
// they will be finished, and cancels one of the player's own that has not
// been started.
#include "buildings/ShipyardParchment.h"

#include "2DLib/FrameClock.h"
#include "2DLib/TextLayout.h"
#include "buildings/BuildingTexts.h"
#include "buildings/ShipyardMenu.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "parchments/DialogParchment.h"
#include "rules/ShipyardCommands.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "townview/InteriorPanel.h"
#include "ui/WindowRegistry.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {

// These three codes go to the painter as the alignment of a text's x: left edge, right edge or
// middle. Figures and dates rely on the right-hand one so that numbers of different length end on
// the same pixel.
constexpr int kYardPagesAlignLeft = 1;
constexpr int kYardPagesAlignRight = 2;
constexpr int kYardPagesAlignCentre = 3;
constexpr int kYardPagesHeadFont = 0;
constexpr int kYardPagesBodyFont = 1;
constexpr int kYardPagesNumberFont = 0;
constexpr uint32_t kYardPagesInk = 0xFF000000;
// The yard's picture frame 1 is the small box behind a figure of the table.
constexpr int kYardPagesFigureBoxFrame = 1;
constexpr float kYardPagesQuestionAspect = 0.6f;
// The yard's quay unit: its workers are what the yard can do in a day.
constexpr int kYardPagesQuayUnit = 1;

const std::string kYardPagesOrderCaption("Construcción"_cp);
const std::string kYardPagesListCaption = "Lista de contratos";
const std::string kYardPagesNoContracts("No se encargaron barcos en este astillero."_cp);
const std::string kYardPagesBusyNotice("\n\nNota\n\nYa se está trabajando en este barco."_cp);
// The fonts' markup closed by its underscore, as the text layout reads it.
const std::string kYardPagesCancelQuestion(
    "\n\n\\f0_¡Atención!\n\n\\f1_Se retendrán las materias primas y el 10% de los costes salariales. "
    "\n¿De verdad quieres cancelar esta orden?"_cp);
// Begins with a colon because DrawContractAccepted prints the class name in the heading font
// directly before it. The two date texts below end in a space for the same reason: a date follows
// at their measured width.
const std::string kYardPagesAcceptedText(": contrato de construcción aceptado."_cp);
const std::string kYardPagesStartsText("La construcción empieza el "_cp);
const std::string kYardPagesEndsText("Estará terminado el "_cp);
// Goes in as the first caption of the cancel question, and OnCancelContract queues the
// cancellation on kFirstAnswer. Swapping the captions would turn a "No" into a cancelled contract.
const std::string kYardPagesYes("Sí"_cp);

// The result is cut at 159 characters, as snprintf keeps the last byte for the terminator. The
// values pass through C varargs, so each must match its format letter, and a std::string has to be
// handed over as c_str().
std::string ShipyardFormat(const char* format, auto... values) {
    char text[160];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

int ShipyardTextWidth(int font, std::string_view text) { return DefaultTextMetrics().TextWidth(font, text); }

} // namespace

// The interior picture beside the window is washed from this row down once
// the menu lays its cover on it.
void CShipyardParchment::SetInteriorVeil(int top) {
    // The clamp comes before the narrowing to 16 bits: 70000 becomes 65535 instead of wrapping
    // round to 4464, and a negative row becomes 0. Without an interior panel on screen nothing
    // happens.
    if (auto* interiorPanel = FindWindow<CInteriorPanel>()) interiorPanel->SetCoverOffset(static_cast<uint16_t>(std::clamp(top, 0, 0xFFFF)));
}

// ---- Classes, the chain, the yard's free day ------------------------------------

int CShipyardParchment::PreviousClass(const CTown& town, int shipClass) {
    // Stepping back from class 0 wraps to the last class. If the town cannot build the class
    // reached, the choice falls to class 2 when that one can be built, and otherwise to class 1,
    // which is returned without a further test.
    int c = shipClass <= 0 ? kShipClassCount - 1 : shipClass - 1;
    if (!CanBuildShipType(town, c)) c = CanBuildShipType(town, 2) ? 2 : 1;
    return c;
}

// Stepping past the last class wraps to 0. A class the town cannot build also leads to 0 rather
// than to the one after it, so classes behind a gap are not reached in this direction.
int CShipyardParchment::NextClass(const CTown& town, int shipClass) {
    const int c = shipClass >= kShipClassCount - 1 ? 0 : shipClass + 1;
    return CanBuildShipType(town, c) ? c : 0;
}

// Follows the ships' next links from the town's order head, so the result has the order of the
// chain. OnCancelContract uses this copy both as the rows of page 2 and to check that a contract
// still exists.
std::vector<uint16_t> CShipyardParchment::ContractChain(const CGameState& state, const CTown& town) {
    std::vector<uint16_t> chain;
    state.ships.Ships().ForEachInChain(town.shipyardOrderHead, &CShip::next,
                                       [&](uint16_t i, const CShip&) { chain.push_back(i); });
    return chain;
}

// Works backwards from the launch: the first day of work lies buildDays - 1 days earlier, at 256
// ticks a day. A launch at tick 10240 with 5 days to build gives 10240 - 1024 = 9216. For 0 or 1
// days, start and launch are the same.
CShipyardParchment::ContractDays CShipyardParchment::NewContractDays(const CGameState& state, const CTown& town,
                                                                     int shipClass, int32_t buildDays) {
    ContractDays d;
    d.launch = GetNewShipLaunchTick(state, town, shipClass);
    const uint32_t before = 256u * static_cast<uint32_t>(std::max(buildDays - 1, 0));
    // The ticks are unsigned, so a launch earlier than the building time would wrap to a huge
    // date; it becomes tick 0 instead.
    d.start = d.launch >= before ? d.launch - before : 0;
    return d;
}

// ---- Page 1: a new ship ------------------------------------------------------------

void CShipyardParchment::FillShipData() {
    const CGameState& state = State();
    const CTown* town = Town();
    // Starts from an empty quote, because the checks below can stop before GetShipBuildCost fills
    // it, and the figures of the class shown before must not remain.
    m_quote = CShipyardQuote{};
    // The order of the tests matters: the town pointer is dereferenced only after it and the local
    // merchant's index have passed.
    m_canAct = town && LocalMerchant() < state.world.GetMerchantCount() &&
               GetShipBuildCost(state, *town, m_quote, m_orderClass, static_cast<uint16_t>(LocalMerchant()));
    ShipData d;
    // The clamp keeps the index inside the knots and crew tables whatever m_orderClass holds.
    const size_t c = static_cast<size_t>(std::clamp(m_orderClass, 0, kShipClassCount - 1));
    d.capacity = m_quote.capacityLoads;
    d.largeWeapons = m_quote.weaponPlaces[0];
    d.smallWeapons = m_quote.weaponPlaces[1];
    d.knots = kClassKnots[c];
    d.crew = kClassCrew[c];
    d.days = m_quote.days;
    d.total = m_quote.price;
    const ShipBuildEntry& table = ShipBuildTable(m_orderClass, town ? m_quote.level : 0);
    for (size_t m = 0; m < kShipyardMaterials; ++m) d.required[m] = table.materials[m];
    const int32_t bought = CopyQuoteMaterials(d);
    // What is left of the price after the bought materials counts as wages: a price of 1000 with
    // 700 for materials leaves 300. The min keeps the result at 0 when the materials come to more
    // than the price.
    d.wages = m_quote.price - std::min(bought, m_quote.price);
    m_data = d;
}

// Polls the page's buttons and refreshes its data. The arrows are handled first, then the quote is
// filled again, and only then is the order button looked at, so an order goes out with the data of
// the class now chosen.
void CShipyardParchment::OnOrderShip() {
    const CTown* town = Town();
    bool repaint = false;
    if (town && m_previous.IsVisible() && m_previous.WasClicked()) {
        // The old class and the clock are stored before the class changes; DrawOrderPage hands
        // both classes to the ship picture, and the old one would be lost after the next
        // assignment.
        m_previousSelection = m_orderClass;
        m_fadeStart = GetGameClock();
        m_orderClass = PreviousClass(*town, m_orderClass);
        repaint = true;
    }
    if (town && m_next.IsVisible() && m_next.WasClicked()) {
        m_previousSelection = m_orderClass;
        m_fadeStart = GetGameClock();
        m_orderClass = NextClass(*town, m_orderClass);
        repaint = true;
    }
    FillShipData();
    // The quote is filled again on every call, so the total can move while the page stays open.
    // Comparing it with the last one repaints the page on such a change without repainting it each
    // time.
    if (m_data.total != m_lastTotal) {
        m_lastTotal = m_data.total;
        repaint = true;
    }
    AdvanceFade();
    if (!m_orderPlaced) m_action.Enable(m_canAct);
    if (!m_orderPlaced && m_action.IsVisible() && m_action.WasClicked() && m_canAct && town) {
        // The days are taken before the order joins the yard's queue.
        m_contract = NewContractDays(State(), *town, m_orderClass, m_quote.days);
        Queue(cmd::OrderShip{static_cast<uint8_t>(m_orderClass), static_cast<uint8_t>(LocalMerchant()), GetTown()});
        // Blocks a second order on later calls, and the buttons that could change the class go
        // with it. The class must stay as it is, since the acceptance text still names
        // m_orderClass.
        m_orderPlaced = true;
        for (CKestrelButton* b : {&m_action, &m_next, &m_previous}) b->SetVisible(false);
        if (m_yardMenu) m_yardMenu->ClearPageButtons();
        repaint = true;
    }
    if (repaint) Repaint();
}

// Reads m_contract, which OnOrderShip fills when it places the order; before that there is no
// contract date to show.
std::string CShipyardParchment::StartDateText() const { return ShortDateText(m_contract.start); }

std::string CShipyardParchment::EndDateText() const { return ShortDateText(m_contract.launch); }

// A material is short when stock and purchase together miss the need: 3 in stock and 4 to buy
// against 10 required is short, while exactly 10 is enough.
bool CShipyardParchment::IsMaterialShort(int material) const {
    const size_t m = static_cast<size_t>(material);
    return m_data.stock[m] + m_data.toBuy[m] < m_data.required[m];
}

uint32_t CShipyardParchment::TotalColour() const {
    // The upgrade page shows no total for the ship's own level.
    if (m_page == kUpgradePage && m_data.total == 0) return kYardPagesInk;
    const CMerchant* me = State().world.GetMerchant(static_cast<uint16_t>(LocalMerchant()));
    // Cash equal to the total still counts as enough. If the local merchant cannot be found, the
    // total takes the colour of a shortage.
    return me && m_data.total <= me->cash ? kYardPagesInk : kShortColour;
}

// Draws a picture with its number centred underneath and returns the picture's width, which
// DrawIconRun needs to place the next one. Without the figure the width is returned just the same.
int CShipyardParchment::DrawIconFigure(int picture, int x, int y, int value, bool withFigure) {
    int w = 0, h = 0;
    PictureSize(picture, 0, w, h);
    DrawPicture(picture, 0, x, y);
    if (withFigure)
        ParchmentPainter().Text(kYardPagesNumberFont, kYardPagesAlignCentre, x + w / 2, y + h, ShipyardFormat("%i", value),
                                kYardPagesInk);
    return w;
}

void CShipyardParchment::DrawCostIcons(Point3 at, int y, int32_t cost, int32_t days) {
    int mw = 0, mh = 0, tw = 0, th = 0;
    PictureSize(m_settings.moneyIcon, 0, mw, mh);
    PictureSize(m_settings.timeIcon, 0, tw, th);
    // Laid out from the right edge: the money icon ends 30 pixels before it, and the time icon
    // ends 20 pixels before the money icon. With a width of 500 and icons 40 and 30 wide, they
    // start at 430 and 380.
    const int moneyX = at.x + GetWidth() - mw - 30;
    DrawIconFigure(m_settings.moneyIcon, moneyX, y, cost);
    DrawIconFigure(m_settings.timeIcon, moneyX - 20 - tw, y, days);
}

int CShipyardParchment::DrawIconRun(int x, int y, std::initializer_list<IconFigure> icons) {
    // Each icon moves x on by its own width plus a gap of 20. From x = 30, widths of 40 and 30 put
    // the second icon at 90 and return 140, where a further run could continue.
    for (const IconFigure& i : icons) x += DrawIconFigure(i.picture, x, y, i.value, i.withFigure) + 20;
    return x;
}

void CShipyardParchment::DrawIcons(Point3 at, int y) {
    const ShipData& d = m_data;
    // The capacity is held in loads and shown in barrels, ten to a load.
    DrawIconRun(at.x + 30, y,
                {{m_settings.goodsIcon, d.capacity * 10}, {m_settings.largeWeaponsIcon, d.largeWeapons},
                 {m_settings.smallWeaponsIcon, d.smallWeapons}, {m_settings.knotsIcon, d.knots},
                 {m_settings.crewIcon, d.crew}});
    // Shows the wages rather than the full price, as the materials' costs and the total have their
    // place in DrawMaterials.
    DrawCostIcons(at, y, d.wages, d.days);
}

void CShipyardParchment::DrawOrderPage(Point3 at) {
    DrawCaption(kYardPagesOrderCaption);
    DrawShipPicture(m_previousSelection, m_orderClass, false);
    int fw = 0, fh = 0;
    PictureSize(m_settings.shipPictures, 0, fw, fh);
    // The icon row hangs on the height of the ship picture, so a picture set of another size moves
    // it along.
    DrawIcons(at, at.y + fh + 70);
}

void CShipyardParchment::DrawMaterials(Point3 at, std::initializer_list<int> materials) {
    IParchmentPainter& painter = ParchmentPainter();
    const CParchmentChart& chart = m_chart;
    // The chart lends its position and measures here; the texts are painted directly. Its y is
    // turned into an offset from the window and then added to the drawing origin, so the table
    // also lands correctly when at differs from the window's position.
    const int top = chart.GetPosition().y - GetY() + at.y;
    painter.Text(kYardPagesHeadFont, kYardPagesAlignLeft, at.x + 20, top, "Material necesario", kYardPagesInk);
    // Adds up widths and spacings of the columns a to b, both included. Each of x2 to x4 builds on
    // the one before, so a wider column pushes all figures to its right along.
    auto span = [&](int a, int b) {
        int s = 0;
        for (int c = a; c <= b; ++c) s += chart.GetColumnWidth(c) + chart.GetColumnSpacing(c);
        return s;
    };
    const int x1 = at.x + span(0, 0) + 40;
    const int x2 = x1 + span(1, 3) + ShipyardTextWidth(kYardPagesHeadFont, "auf Lager") - 50;
    const int x3 = x2 + span(4, 6) + ShipyardTextWidth(kYardPagesHeadFont, "kaufen") - 50;
    const int x4 = x3 + span(7, 9) + ShipyardTextWidth(kYardPagesHeadFont, "Kosten") - 40;
    painter.Text(kYardPagesHeadFont, kYardPagesAlignRight, x2, top, "Existencias", kYardPagesInk);
    painter.Text(kYardPagesHeadFont, kYardPagesAlignRight, x3, top, "Comprar", kYardPagesInk);
    painter.Text(kYardPagesHeadFont, kYardPagesAlignRight, x4, top, "Costes", kYardPagesInk);
    int boxW = 0, boxH = 0;
    PictureSize(m_settings.shipPictures, kYardPagesFigureBoxFrame, boxW, boxH);
    // The larger of chart row and font height is taken, so that lines do not overlap when the
    // chart's rows are lower than the text.
    const int rowStep = std::max(chart.GetRowHeight() + chart.GetRowSpacing(), DefaultTextMetrics().FontHeight(kYardPagesBodyFont));
    const int headHeight = std::max(chart.GetHeadHeight(), DefaultTextMetrics().FontHeight(kYardPagesHeadFont));
    int y = top + headHeight;
    for (int i : materials) {
        const size_t m = static_cast<size_t>(i);
        // One colour serves the whole row: a shortage marks the name, the need and all three
        // figures.
        const uint32_t colour = IsMaterialShort(i) ? kShortColour : kYardPagesInk;
        painter.Text(kYardPagesBodyFont, kYardPagesAlignLeft, at.x + 20, y, GoodName(kShipyardMaterialGoods[m]), colour);
        painter.Text(kYardPagesBodyFont, kYardPagesAlignRight, x1, y, ShipyardFormat("%i", m_data.required[m]), colour);
        const std::array<std::pair<int, int32_t>, 3> figures = {
            {{x2, m_data.stock[m]}, {x3, m_data.toBuy[m]}, {x4, m_data.buyCost[m]}}};
        for (const auto& [x, value] : figures) {
            // The box ends 4 pixels right of the number's right edge and is centred on the row: 24
            // high on a step of 16, it starts 4 pixels above y. It is drawn before the number,
            // which would otherwise be covered, and left out when the picture has no width.
            if (boxW > 0) DrawPicture(m_settings.shipPictures, kYardPagesFigureBoxFrame, x - boxW + 4, y - (boxH - rowStep) / 2);
            painter.Text(kYardPagesBodyFont, kYardPagesAlignRight, x, y, ShipyardFormat("%i", value), colour);
        }
        y += rowStep;
    }
    // Placed below the last row through y, so its position follows the number of materials passed
    // in.
    m_text.Draw(ShipyardFormat("\\f0_El coste total asciende a %i\\C.", m_data.total), at.x + 20, y + 4, GetWidth() - 40, 20,
                TotalColour());
}

void CShipyardParchment::DrawContractAccepted(Point3 at) {
    IParchmentPainter& painter = ParchmentPainter();
    const int x = at.x + 100;
    int y = at.y + GetHeight() / 2 + 40;
    const std::string name(ShipClassName(m_orderClass));
    painter.Text(kYardPagesHeadFont, kYardPagesAlignLeft, x, y, name, kYardPagesInk);
    // Each second piece of a line starts at the width of the first, measured in the font the first
    // was drawn in. If one font changes, the measurement must change with it, or the pieces
    // overlap or drift apart.
    painter.Text(kYardPagesBodyFont, kYardPagesAlignLeft, x + ShipyardTextWidth(kYardPagesHeadFont, name), y, kYardPagesAcceptedText, kYardPagesInk);
    y += 20;
    painter.Text(kYardPagesBodyFont, kYardPagesAlignLeft, x, y, kYardPagesStartsText, kYardPagesInk);
    painter.Text(kYardPagesHeadFont, kYardPagesAlignLeft, x + ShipyardTextWidth(kYardPagesBodyFont, kYardPagesStartsText), y, StartDateText(), kYardPagesInk);
    y += 20;
    painter.Text(kYardPagesBodyFont, kYardPagesAlignLeft, x, y, kYardPagesEndsText, kYardPagesInk);
    painter.Text(kYardPagesHeadFont, kYardPagesAlignLeft, x + ShipyardTextWidth(kYardPagesBodyFont, kYardPagesEndsText), y, EndDateText(), kYardPagesInk);
}

// ---- Page 2: the contracts ---------------------------------------------------------

void CShipyardParchment::ShowCancelQuestion() {
    // Without a dialog the pending flag stays off, so OnCancelContract does not wait for an answer
    // that cannot come.
    if (!m_dialog) return;
    CParchmentDesc desc;
    desc.Init();
    desc.style = CDialogBG::kPlain;
    desc.aspect = kYardPagesQuestionAspect;
    desc.canClose = true;
    desc.asker = this;
    // A hull above 0 is the sign that work has begun. Such a ship gets the notice without answers,
    // the choice is dropped, and m_questionPending stays false so that closing the notice is not
    // read as a reply.
    const CShip* s = m_selectedShip >= 0 ? State().ships.GetShip(static_cast<uint16_t>(m_selectedShip)) : nullptr;
    if (s && s->hull > 0) {
        // Work has begun: the yard refuses by a notice, not by the command.
        desc.text = kYardPagesBusyNotice;
        m_dialog->Show(desc);
        m_selectedShip = -1;
        Repaint();
        return;
    }
    desc.text = kYardPagesCancelQuestion;
    desc.captions = {kYardPagesYes, "No"};
    m_dialog->Show(desc);
    // Set once the question is up. While it holds, m_selectedShip must keep its value, because the
    // answer is applied to that ship; TakeRows therefore leaves the choice alone and keeps the
    // button off.
    m_questionPending = true;
}

// Runs in two stages over several calls: a click opens the question, and a later call that finds
// the dialog closed reads its result. The rows are read anew each time, so the answer is tested
// against the present chain.
void CShipyardParchment::OnCancelContract() {
    const CGameState& state = State();
    const CTown* town = Town();
    std::vector<uint16_t> rows = town ? ContractChain(state, *town) : std::vector<uint16_t>{};
    if (m_action.IsVisible() && m_action.WasClicked() && m_selectedShip >= 0 && !m_questionPending) {
        m_action.Enable(false);
        ShowCancelQuestion();
    }
    if (m_questionPending && !(m_dialog && m_dialog->IsShown())) {
        // A contract that left the chain while the question was open (it was
        // launched, or cancelled elsewhere) is no longer the player's to
        // cancel.
        const bool stillThere = std::find(rows.begin(), rows.end(), m_selectedShip) != rows.end();
        if (m_dialog && m_dialog->GetResult() == CDialogParchment::kFirstAnswer && stillThere)
            Queue(cmd::CancelShipOrder{static_cast<int32_t>(LocalMerchant()), GetTown(), m_selectedShip});
        // Reset after every answer, whether a command went out or not, so the same result is not
        // used twice.
        m_questionPending = false;
        m_selectedShip = -1;
        Repaint();
    }

    // The rows are moved away here, so this has to stay behind the search above that still needs
    // them.
    TakeRows(std::move(rows));
}

void CShipyardParchment::TakeRows(std::vector<uint16_t> rows) {
    const CGameState& state = State();
    m_action.SetVisible(!rows.empty());
    // The row matches what DrawListPage paints: the headings start at 80, while the notice of an
    // empty list stands 100 pixels above the lower edge.
    SetInteriorVeil(rows.empty() ? GetHeight() - 100 : 80);
    // The list is rebuilt only when the chain differs in its ships or their order; otherwise the
    // scroll range would be set again and the page repainted on every call.
    if (rows != m_rows) {
        m_rows = std::move(rows);
        const int count = static_cast<int>(m_rows.size());
        m_list.m_scrollbar.SetContentLength(count * RowHeight());
        m_list.SetCount(count);
        if (m_firstRow < 0) m_firstRow = 0;
        // A chosen row that left the list is chosen no more.
        if (m_selectedShip >= 0 && !m_questionPending &&
            std::find(m_rows.begin(), m_rows.end(), m_selectedShip) == m_rows.end())
            m_selectedShip = -1;
        Repaint();
    }
    m_action.Enable(m_selectedShip >= 0 && !m_questionPending);
    if (m_rows.empty()) return;
    // All rows come from one town's chain, so the first ship is enough to find the yard. If it has
    // no town, the capacity counts as 0.
    const CShip* first = state.ships.GetShip(m_rows.front());
    const CTown* yard = first ? state.world.GetTown(first->town) : nullptr;
    const uint16_t capacity = yard ? static_cast<uint16_t>(yard->production[kYardPagesQuayUnit].workers) : 0;
    // Update stands on the left so that it runs on every call; behind the comparison it would be
    // skipped whenever the capacity had changed. A new number of workers repaints the rows because
    // the finishing dates are worked out while drawing.
    if (m_list.Update() || capacity != m_lastYardValue) {
        m_lastYardValue = capacity;
        m_firstRow = m_list.GetFirstRow();
        RepaintPart(kRowsLeft, kRowsTop, GetWidth(), kRowsTop + 16 * static_cast<int>(m_rows.size()));
    }
}

// Splits the date into three texts because the list sets them at separate places: the day ends
// where the month begins, which keeps the months in line for days of one and two digits.
void CShipyardParchment::SplitDate(uint32_t tick, ContractRow& row) {
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    TicksToDate(tick, &day, &month, &year);
    row.day = ShipyardFormat("%i.", int(day));
    row.month = ShipyardFormat(" %s", std::string(ShortMonthName(month)).c_str());
    row.year = ShipyardFormat(" %i", int(year));
}

CShipyardParchment::ContractRow CShipyardParchment::DescribeContract(uint16_t ship) const {
    ContractRow row;
    const CGameState& state = State();
    const CShip* s = state.ships.GetShip(ship);
    const CTown* town = Town();
    // A ship or town that cannot be found gives a row with empty texts, which the list draws as a
    // blank line.
    if (!s || !town) return row;
    SplitDate(GetShipyardWaitDays(state, *town, ship), row);
    if (const CMerchant* m = state.world.GetMerchant(s->owner)) {
        const std::string_view first = m->GetFirstName(state.names);
        const std::string family(m->GetFamilyName(state.names));
        // The first name shrinks to its first character: "Jan" and "Berg" become "J. Berg". An
        // empty first name leaves the family name alone, which also keeps front() from being
        // called on an empty view.
        row.owner = first.empty() ? family : std::string(1, first.front()) + ". " + family;
    }
    row.shipClass = std::string(ShipClassName(s->shipClass));
    row.own = s->owner == LocalMerchant();
    return row;
}

void CShipyardParchment::DrawContractList(Point3 at) {
    DrawListPage(at, kYardPagesListCaption, kYardPagesNoContracts, "Mercader", &CShipyardParchment::DescribeContract);
}

// Draws any page with date, name and type columns; the caller supplies the wording and a member
// function that turns a ship index into a row. The ships themselves come from m_rows, so TakeRows
// must have run for the page before.
void CShipyardParchment::DrawListPage(Point3 at, const std::string& caption, const std::string& empty,
                                      const std::string& nameHeading,
                                      ContractRow (CShipyardParchment::*describe)(uint16_t) const) {
    IParchmentPainter& painter = ParchmentPainter();
    DrawCaption(caption);
    if (m_rows.empty()) {
        painter.Text(kYardPagesBodyFont, kYardPagesAlignCentre, at.x + GetWidth() / 2, at.y + GetHeight() - 100, empty, kYardPagesInk);
        return;
    }
    painter.Text(kYardPagesHeadFont, kYardPagesAlignLeft, at.x + 50, at.y + 80, "Fecha", kYardPagesInk);
    painter.Text(kYardPagesHeadFont, kYardPagesAlignLeft, at.x + 150, at.y + 80, nameHeading, kYardPagesInk);
    painter.Text(kYardPagesHeadFont, kYardPagesAlignLeft, at.x + 320, at.y + 80, "Tipo", kYardPagesInk);
    const int rh = RowHeight();
    // m_firstRow can be negative until the list is first filled, and it is used as an index below.
    const int first = std::max(m_firstRow, 0);
    const int bandTop = at.y + kRowsTop, bandBottom = bandTop + kVisibleRows * rh;
    const int count = static_cast<int>(m_rows.size());
    for (int i = first, shown = 0; i < count && shown < kVisibleRows + 1; ++i, ++shown) {
        // Shifts the rows by the pixels scrolled within the first one. With rows 16 high and an
        // offset of 6, the first lies 6 above the band and is skipped, and the second is drawn 10
        // below its top.
        const int y = bandTop + shown * rh - m_list.GetPixelOffset();
        // Rows are drawn whole inside the band: a partly scrolled row waits.
        if (y < bandTop || y + rh > bandBottom) continue;
        const uint16_t ship = m_rows[static_cast<size_t>(i)];
        // The chosen row keeps its colour under the pointer, since the selection is tested before
        // the hover.
        const uint32_t colour = ship == m_selectedShip ? kSelectedColour : i == m_hoverRow ? kHoverColour : kRowColour;
        const ContractRow row = (this->*describe)(ship);
        painter.Text(kYardPagesBodyFont, kYardPagesAlignRight, at.x + 70, y, row.day, colour);
        painter.Text(kYardPagesBodyFont, kYardPagesAlignLeft, at.x + 70, y, row.month, colour);
        painter.Text(kYardPagesBodyFont, kYardPagesAlignLeft, at.x + 96, y, row.year, colour);
        painter.Text(kYardPagesBodyFont, kYardPagesAlignLeft, at.x + 150, y, row.owner, colour);
        painter.Text(kYardPagesBodyFont, kYardPagesAlignLeft, at.x + 320, y, row.shipClass, colour);
    }
}

} // namespace velmora
