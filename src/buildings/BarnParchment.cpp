/*
 * Lets the player fill a land convoy, choose its escort and send it as game commands. SetPage
 * switches between the goods page and the escort page, and Update runs the handler of the current
 * one each frame. The handlers turn clicks into amounts, escort level and cost, and raise
 * m_repaint when something visible changed. RecountConvoy measures the chosen amounts against the
 * office's real stock, so the window follows changes made elsewhere in the game. PageLines builds
 * the text for both Draw and PageTexts from that same state. Load must have run before Open, and
 * SetPage does nothing until the window is shown.
 */
#include "buildings/BarnParchment.h"

#include "2DLib/FrameClock.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "buildings/BuildingMenu.h"
#include "common/Cp1252.h"
#include "parchments/FormattedText.h"
#include "parchments/ParchmentPainter.h"
#include "rules/BankCommands.h"
#include "rules/LandWagons.h"
#include "sim/GameState.h"
#include "townview/InteriorPanel.h"
#include "ui/WindowRegistry.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace velmora {

namespace {

constexpr int kBarnTextLeft = 40;
constexpr int kBarnLineHeight = 16;
constexpr int kBarnHeadingTop = 50;
constexpr int kBarnCartsRight = 20;
// The top of the text and the picture's cover belong together: 464 here equals kVeilNoOffice, 448
// below equals kVeilSent, and the first escort line at 288 equals kVeilEscort. Change them in
// pairs.
constexpr int kBarnNoOfficeTop = 464;
constexpr int kBarnSentTop = 448;
// Five slots 36 pixels apart. The last one, 432, equals kEscortTop, so the escort word stands
// level with the minus and plus buttons.
constexpr std::array<int, 5> kBarnEscortLines = {288, 324, 360, 396, 432};
// The step buttons copy the small and the middle text templates.
constexpr std::array<int, CBarnParchment::kSteps> kBarnStepStyles = {1, 1, 1, 2};
// In the order of kStepSizes; the last caption belongs to the step of 2147483647, which the limits
// in MoveGoods cut down to what fits.
constexpr std::array<std::string_view, CBarnParchment::kSteps> kBarnStepCaptions = {"1", "5", "50", "Máx."_cp};
constexpr std::array<std::string_view, 3> kBarnEscortWords = {"\\c\\f1_bajo", "\\c\\f1_medio", "\\c\\f1_alto"};

// The arguments pass through a C variadic call, so strings must come in as c_str() and never as
// std::string. Text beyond 511 characters is cut off.
std::string BarnFormat(const char* format, auto... args) {
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

} // namespace

CBarnParchment::CBarnParchment() : CBuildingParchment("CBarnParchment") {}

// The buttons are members of this class and are destroyed before the base destructor runs, so they
// are detached here while they still exist.
CBarnParchment::~CBarnParchment() { DetachControls(); }

bool CBarnParchment::Load(std::string, int) {
    for (CKestrelButton* b : {&m_escortDown, &m_escortUp}) {
        b->Load(kButtonScript, kSmallButtonSection);
        b->SetType(CKestrelButton::kPermanent);
    }
    m_escortDown.SetText("-");
    m_escortUp.SetText("+");
    for (size_t r = 0; r < m_load.size(); ++r) {
        for (CKestrelButton* b : {&m_load[r], &m_unload[r]}) {
            b->Load(kButtonScript, kSmallButtonSection);
            b->SetType(CKestrelButton::kPermanent);
        }
        m_load[r].SetText(">");
        m_unload[r].SetText("<");
    }
    SetSize(kWidth, kHeight, 0);
    SetVisible(false);
    // Open refuses to run until this is set, because it places and sizes things by the buttons
    // loaded above.
    m_loaded = true;
    return true;
}

void CBarnParchment::ReleaseControls() {
    CBuildingParchment::ReleaseControls();
    for (CKestrelButton* b : {&m_main, &m_back, &m_escortDown, &m_escortUp}) b->Reset();
    for (size_t r = 0; r < m_load.size(); ++r) {
        m_load[r].Reset();
        m_unload[r].Reset();
    }
    for (CKestrelButton& b : m_stepButtons) b.Reset();
    for (CListValue& v : m_stepValues) v.Clear();
}

// ---- The rules of the convoy ------------------------------------------------

int CBarnParchment::RecommendedEscort(int32_t goodsValue, int cartLoad) {
    return landconvoy::RecommendedEscort(goodsValue, cartLoad);
}

int32_t CBarnParchment::CartsFor(int cartLoad) { return landconvoy::CartsFor(cartLoad); }

int32_t CBarnParchment::Cost(int cartLoad, int escort) { return landconvoy::Cost(cartLoad, escort); }

// Skips goods with amount 0 and returns an empty list when nothing is loaded. With amounts 0, 3,
// 0, 2 in the first four rows, good 1 gets the flag 1 and the whole cost, while good 3 follows
// with flag 0 and cost 0.
std::vector<CGameCommand> CBarnParchment::ConvoyCommands(uint8_t from, uint8_t to, uint8_t player,
                                                         const std::array<uint8_t, kRows>& amounts, int escort) {
    int32_t cartLoad = 0;
    for (int g = 0; g < kRows; ++g) cartLoad += landconvoy::Barrels(g, amounts[static_cast<size_t>(g)]);
    // The cost depends on the whole load, so all goods are summed before the first command is
    // built.
    const int32_t cost = Cost(cartLoad, escort);
    // The first command tells the owner and pays the carts; whether robbers
    // strike, and which wagon then tells of it, the game decides.
    std::vector<CGameCommand> out;
    for (int g = 0; g < kRows; ++g) {
        const size_t i = static_cast<size_t>(g);
        if (amounts[i] == 0) continue;
        const bool first = out.empty();
        out.push_back(ToCommand(cmd::SendLandConvoy{from, to, player, static_cast<uint8_t>(first ? 1 : 0), amounts[i],
                                                    static_cast<uint16_t>(first ? cost : 0), 0, static_cast<uint8_t>(g),
                                                    static_cast<uint8_t>(escort)}));
    }
    return out;
}

// ---- Reading the game -------------------------------------------------------

const CKontor* CBarnParchment::Office(int town) const {
    // The range is tested before the narrowing cast; a town of -1 would otherwise turn into 65535.
    if (town < 0 || town >= static_cast<int>(State().world.GetTownCount())) return nullptr;
    return State().world.FindKontor(static_cast<uint16_t>(LocalMerchant()), static_cast<uint16_t>(town));
}

// A local merchant number outside the world's list counts as having no money, which keeps a convoy
// with a cost from being sent.
int32_t CBarnParchment::Cash() const {
    const uint32_t local = LocalMerchant();
    const CMerchant* me =
        local < State().world.GetMerchantCount() ? State().world.GetMerchant(static_cast<uint16_t>(local)) : nullptr;
    return me ? me->cash : 0;
}

// Returns 255 when the window has no town. Office then finds no office for that number as long as
// the world has no town 255, and the goods page shows its notice instead of the table.
uint8_t CBarnParchment::ReadPartner() const {
    const CWorld& world = State().world;
    const CTown* town = GetTown() >= 0 ? world.GetTown(static_cast<uint32_t>(GetTown())) : nullptr;
    return town ? town->GetLandTradePartner(world.townTableIndex, world.GetTownCount()) : 255;
}

// ---- Opening, closing and the pages -----------------------------------------

void CBarnParchment::Open() {
    if (!m_loaded || IsShown()) return;
    // The base class opens first: the position, the size and the close button used below are read
    // after it.
    CBuildingParchment::Open();
    const int x = GetX(), y = GetY(), w = GetWidth();
    CopyButton(m_main, kActionStyle);
    CopyButton(m_back, kActionStyle);
    m_main.SetText("Confirmar");
    m_back.SetText(std::string("Atrás"_cp));
    m_main.SetPos(x + (w - m_main.GetWidth()) / 2, y + kMainTop, kDepth);
    m_back.SetPos(x + w / 2 - m_back.GetWidth() - 10, y + kMainTop, kDepth);
    m_escortDown.SetPos(x + w / 2 - kEscortGap - m_escortDown.GetWidth(), y + kEscortTop, kDepth);
    m_escortUp.SetPos(x + w / 2 + kEscortGap, y + kEscortTop, kDepth);
    AddControl(m_escortDown);
    AddControl(m_escortUp);
    for (int r = 0; r < kRows; ++r) {
        CKestrelButton& load = m_load[static_cast<size_t>(r)];
        CKestrelButton& unload = m_unload[static_cast<size_t>(r)];
        // The two arrows meet in the middle of the gap between the stock and the cart columns. At
        // a width of 400 this gives 200 + 160 / 4 = 240, and PageLines leaves 200 to 280 free
        // between its columns.
        const int loadX = x + w / 2 + (w / 2 - 40) / 4;
        load.SetPos(loadX, y + kRowsTop + kRowStep * r, kDepth);
        unload.SetPos(loadX - load.GetWidth(), y + kRowsTop + kRowStep * r, kDepth);
        AddControl(load);
        AddControl(unload);
    }
    for (int s = 0; s < kSteps; ++s) {
        CKestrelButton& b = m_stepButtons[static_cast<size_t>(s)];
        CopyButton(b, kBarnStepStyles[static_cast<size_t>(s)]);
        b.SetType(CKestrelButton::kCheck);
        // Each step button is bound to its own value, so the buttons do not exclude one another;
        // UpdateGoodsPage does that by hand.
        b.BindValue(&m_stepValues[static_cast<size_t>(s)]);
        b.SetText(std::string(kBarnStepCaptions[static_cast<size_t>(s)]));
        b.SetCheckText(b.GetText());
    }
    const int stepsWidth = 3 * m_stepButtons[0].GetWidth() + m_stepButtons[kSteps - 1].GetWidth();
    // The width sum leaves out the three gaps of kStepGap between the four buttons. They add up to
    // 6 pixels, and the 3 subtracted here is half of that, which centres the row.
    int stepX = x + w / 2 - stepsWidth / 2 - 3;
    for (CKestrelButton& b : m_stepButtons) {
        b.SetPos(stepX, m_close.GetY() - kStepsAboveClose, kDepth);
        stepX += b.GetWidth() + kStepGap;
    }
    // m_step is not reset on opening, so the step chosen last time is still in force and its
    // button must show it.
    m_stepButtons[m_step].SetChecked(true);
    // Which buttons appear depends on the page, so all stay hidden until SetPage and the page
    // handlers show theirs.
    HideControls();
    m_lastCash = Cash();
    // Setting the due time to now lets the cart scene play at the first update instead of after a
    // pause.
    m_nextAmbient = g_FrameClock.gameClock;
}

void CBarnParchment::Close() {
    if (!IsShown()) return;
    HideControls();
    CBuildingParchment::Close();
}

void CBarnParchment::HideControls() {
    for (CKestrelButton* b : {&m_main, &m_back, &m_escortDown, &m_escortUp}) b->SetVisible(false);
    for (size_t r = 0; r < m_load.size(); ++r) {
        m_load[r].SetVisible(false);
        m_unload[r].SetVisible(false);
    }
    for (CKestrelButton& b : m_stepButtons) b.SetVisible(false);
}

// Does nothing without an interior panel. Negative lines are raised to 0, since the cast to an
// unsigned 16-bit value would turn them into large offsets.
void CBarnParchment::SetVeil(int line) const {
    if (!FindWindow<CInteriorPanel>()) return;
    FindWindow<CInteriorPanel>()->SetCoverOffset(static_cast<uint16_t>(std::max(line, 0)));
    FindWindow<CInteriorPanel>()->ShowCover();
}

// Starts a page afresh but leaves m_amounts alone, so goods already loaded survive the way to the
// escort page and back. The escort level does not: the goods page sets it to 0.
void CBarnParchment::SetPage(int page) {
    if (!IsShown()) return;
    m_page = page;
    m_close.SetVisible(true);
    HideControls();
    m_sent = false;
    const int x = GetX(), y = GetY(), w = GetWidth();
    // For a page that is neither goods nor escort this value stands: the cover starts at the
    // window's full height, and the controls stay hidden because no page handler runs.
    int veil = GetHeight();
    if (page == kGoodsPage) {
        m_escort = 0;
        m_partner = ReadPartner();
        // Taken after the partner has been read, because the second office is looked up in that
        // town.
        m_bothOffices = Office(GetTown()) && Office(m_partner);
        veil = m_bothOffices ? kVeilWithOffices : kVeilNoOffice;
        m_main.SetText("Confirmar");
        m_main.SetPos(x + (w - m_main.GetWidth()) / 2, y + kMainTop, kDepth);
        for (CKestrelButton& b : m_stepButtons) b.SetVisible(true);
    } else if (page == kEscortPage) {
        m_main.SetText("Enviar");
        // Confirm stands alone in the middle, but Send shares its line with Back. Open put Back 10
        // pixels left of the centre, so this one starts 10 pixels right of it.
        m_main.SetPos(x + w / 2 + 10, y + kMainTop, kDepth);
        veil = kVeilEscort;
    }
    SetVeil(veil);
    // The action button lies over everything else the window put there.
    if (CScreen* screen = g_ScreenList.GetTopScreen(); screen && screen->IndexOfChild(&m_main) >= 0) {
        screen->RemoveChild(&m_main);
        screen->AddChild(&m_main);
    }
    m_repaint = true;
}

// ---- Every frame ----------------------------------------------------------

void CBarnParchment::Update() {
    if (!IsShown()) return;
    if (m_page == kGoodsPage) UpdateGoodsPage();
    else if (m_page == kEscortPage) UpdateEscortPage();
    // The page handler has already run, so a click it handled in this frame still counts. Closing
    // returns before the repaint, as there is nothing left to show.
    if (m_close.WasClicked()) {
        Close();
        return;
    }
    UpdateAmbient();
    if (m_repaint) {
        // Cleared before the call, so a request raised while repainting is kept for the next
        // frame.
        m_repaint = false;
        Repaint();
    }
}

void CBarnParchment::UpdateAmbient() {
    if (State().settings.graphicDetail == 0 || !FindWindow<CInteriorPanel>()) return;
    const uint32_t now = g_FrameClock.gameClock;
    // The clock wraps; the difference tells which lies ahead.
    if (static_cast<int32_t>(now - m_nextAmbient) < 0) return;
    FindWindow<CInteriorPanel>()->StartAnimation(kCartScene, false);
    FindWindow<CInteriorPanel>()->StopAfterLoop(kCartScene);
    // The next start lies 8000 to 12999 clock units ahead: the fixed pause plus a remainder from 0
    // to 4999. The cast to unsigned comes before the remainder, so it cannot be negative.
    m_nextAmbient = now + kAmbientPause + static_cast<uint32_t>(InterfaceRand().Next()) % kAmbientSpread;
}

// Moves up to step units between the shown stock and the carts. Loading is limited by the stock,
// the room left in the convoy and the 255 that an amount can hold. With 95 barrels loaded and room
// for 100, a good of one barrel per unit still gets 5 units, while one of ten barrels gets 5 / 10
// = 0 and nothing moves.
void CBarnParchment::MoveGoods(int good, bool load, int32_t step) {
    const size_t i = static_cast<size_t>(good);
    const int32_t perUnit = landconvoy::Barrels(good, 1);
    if (load) {
        int32_t n = std::min(step, m_stockShown[i]);
        // The convoy takes a hundred barrels' worth; a load counts ten.
        n = std::min(n, std::max<int32_t>(landconvoy::kMostBarrels - m_runningLoad, 0) / std::max(perUnit, 1));
        n = std::min<int32_t>(n, 255 - m_amounts[i]);
        if (n <= 0) return;
        // The running load is raised at once because several rows can be handled in one frame, and
        // each must see the room the earlier ones left.
        m_runningLoad += n * perUnit;
        m_stockShown[i] -= n;
        m_amounts[i] = static_cast<uint8_t>(m_amounts[i] + n);
    } else {
        const int32_t n = std::min<int32_t>(step, m_amounts[i]);
        if (n <= 0) return;
        m_stockShown[i] += n;
        m_amounts[i] = static_cast<uint8_t>(m_amounts[i] - n);
        m_runningLoad -= n * perUnit;
    }
    m_repaint = true;
}

// Rebuilds everything derived from m_amounts out of the office's present stock, and lowers amounts
// the stock no longer covers. Without an office here, every stock counts as 0 and the carts are
// emptied.
void CBarnParchment::RecountConvoy() {
    const CKontor* here = Office(GetTown());
    int32_t load = 0;
    double value = 0.0;
    int64_t sum = 0;
    for (int g = 0; g < kRows; ++g) {
        const size_t i = static_cast<size_t>(g);
        const int32_t unit = GoodTradeUnit(g);
        // Only whole trade units are offered. With a unit of 10, a stock of 57 gives 5; if 2 of
        // them are on the carts, 3 remain shown. A negative stock counts as 0.
        const int32_t stock = here ? std::max(here->stock[i], 0) / unit : 0;
        // Shown and loaded units together must equal the stock. A mismatch means the stock changed
        // since the last count, so the figures have to be drawn again.
        if (stock != m_stockShown[i] + m_amounts[i]) m_repaint = true;
        if (m_amounts[i] > stock) {
            m_amounts[i] = static_cast<uint8_t>(stock);
            m_stockShown[i] = 0;
        } else {
            m_stockShown[i] = stock - m_amounts[i];
        }
        load += landconvoy::Barrels(g, m_amounts[i]);
        value = static_cast<double>(m_amounts[i]) * unit * kGoodBasePrice[i];
        // Each good is rounded by itself and added in 64 bits; the total is capped only at the
        // end, when it goes into the 32-bit field.
        sum += std::llround(value);
    }
    m_runningLoad = load;
    m_cartLoad = static_cast<uint8_t>(std::min(load, 255));
    m_goodsValue = static_cast<int32_t>(std::min<int64_t>(sum, INT32_MAX));
}

void CBarnParchment::UpdateGoodsPage() {
    const CKontor* here = Office(GetTown());
    if (here && Office(m_partner) && !m_bothOffices) {
        // An office was founded meanwhile: the table shows.
        SetVeil(m_load[0].GetY() - GetY());
        m_bothOffices = true;
        m_repaint = true;
    }
    m_main.SetVisible(m_bothOffices);
    for (CKestrelButton& b : m_stepButtons) b.SetVisible(m_bothOffices);
    for (size_t r = 0; r < m_load.size(); ++r) {
        m_load[r].SetVisible(m_bothOffices);
        m_unload[r].SetVisible(m_bothOffices);
    }
    for (CKestrelButton* b : {&m_back, &m_escortDown, &m_escortUp}) b->SetVisible(false);
    // The step buttons choose like radio buttons.
    for (int s = 0; s < kSteps; ++s)
        if (s != m_step && m_stepButtons[static_cast<size_t>(s)].IsChecked()) {
            m_step = static_cast<uint8_t>(s);
            break;
        }
    // A newly checked button has just become m_step. This loop clears the former one, and also
    // checks the current one again if the player clicked it off, so one step stays chosen.
    for (int s = 0; s < kSteps; ++s) m_stepButtons[static_cast<size_t>(s)].SetChecked(s == m_step);
    const int32_t step = kStepSizes[m_step];
    for (int r = 0; r < kRows; ++r) {
        if (m_load[static_cast<size_t>(r)].WasClicked()) MoveGoods(r, true, step);
        if (m_unload[static_cast<size_t>(r)].WasClicked()) MoveGoods(r, false, step);
    }
    m_partner = ReadPartner();
    // Runs after the clicks, which worked on the figures of the previous count. The recount
    // corrects them against the real stock before the buttons below are enabled by them.
    RecountConvoy();
    for (size_t r = 0; r < m_load.size(); ++r) {
        m_load[r].Enable(m_stockShown[r] != 0);
        m_unload[r].Enable(m_amounts[r] != 0);
    }
    m_main.Enable(m_cartLoad != 0);
    if (m_bothOffices && m_cartLoad != 0 && m_main.WasClicked()) {
        SetPage(kEscortPage);
        // Called at once rather than in the next frame, so the buttons, the recommendation and the
        // cost are ready before Update repaints the new page.
        UpdateEscortPage();
    }
}

void CBarnParchment::UpdateEscortPage() {
    if (!m_bothOffices) {
        SetPage(kGoodsPage);
        return;
    }
    for (size_t r = 0; r < m_load.size(); ++r) {
        m_load[r].SetVisible(false);
        m_unload[r].SetVisible(false);
    }
    // Once sent, the page stands still until SetPage clears the flag. Returning before the recount
    // matters: SendLandConvoy has emptied the amounts, and a recount would set m_cartLoad to 0
    // while the closing text still takes its number of carts from it.
    if (m_sent) {
        for (CKestrelButton* b : {&m_main, &m_back, &m_escortDown, &m_escortUp}) b->SetVisible(false);
        return;
    }
    RecountConvoy();
    const int32_t cash = Cash();
    for (CKestrelButton* b : {&m_main, &m_back, &m_escortDown, &m_escortUp}) b->SetVisible(true);
    m_recommended = static_cast<uint8_t>(RecommendedEscort(m_goodsValue, m_cartLoad));
    m_escortDown.Enable(m_escort > 0);
    m_escortUp.Enable(m_escort < 2);
    // The level is tested again beside the click, because the buttons were enabled by its value
    // before this frame's clicks. That keeps it within 0 to 2.
    if (m_escort > 0 && m_escortDown.WasClicked()) {
        --m_escort;
        m_repaint = true;
    }
    if (m_escort < 2 && m_escortUp.WasClicked()) {
        ++m_escort;
        m_repaint = true;
    }
    // Worked out after the escort clicks, so the price, the Send button and the command all use
    // the level just chosen.
    const int32_t cost = Cost(m_cartLoad, m_escort);
    if (cost != m_cost) m_repaint = true;
    m_cost = cost;
    m_main.Enable(m_cartLoad != 0 && cash >= m_cost);
    // Besides the click, this asks for the enabled state set one line earlier, so a click does not
    // send a convoy that is empty or costs more than the cash at hand.
    if (m_main.IsEnabled() && m_main.WasClicked()) {
        SendLandConvoy();
        m_repaint = true;
        m_sent = true;
        if (CBuildingMenu* menu = dynamic_cast<CBuildingMenu*>(GetMenu())) menu->ClearPageButtons();
        // Fixed at the moment of sending; the closing text reads the stored number of days and
        // does not ask the world again.
        m_travelDays = static_cast<uint8_t>(
            State().world.GetLandTravelDays(static_cast<uint8_t>(GetTown()), static_cast<uint8_t>(m_partner)));
        SetVeil(kVeilSent);
        for (CKestrelButton* b : {&m_main, &m_back, &m_escortDown, &m_escortUp}) b->SetVisible(false);
    } else if (m_back.WasClicked()) {
        SetPage(kGoodsPage);
        m_escort = 0;
        m_repaint = true;
    }
    // Money can change while the page is open, and the red warning about it must come and go with
    // it.
    if (cash != m_lastCash) {
        m_lastCash = cash;
        m_repaint = true;
    }
}

void CBarnParchment::SendLandConvoy() {
    const std::vector<CGameCommand> commands = ConvoyCommands(
        static_cast<uint8_t>(GetTown()), m_partner, static_cast<uint8_t>(LocalMerchant()), m_amounts, m_escort);
    for (const CGameCommand& c : commands) Queue(c);
    // Emptied so that the same goods are not still on the carts when the goods page is next
    // opened. m_cartLoad keeps its value for the closing text.
    m_amounts.fill(0);
    m_runningLoad = 0;
}

// ---- Drawing ----------------------------------------------------------------

std::vector<CBarnParchment::Line> CBarnParchment::PageLines() const {
    // Positions include the window's own place but not the drawing origin, which Draw adds. The
    // lines depend on the page, m_bothOffices and m_sent; any other page yields an empty list.
    std::vector<Line> lines;
    const int x = GetX(), y = GetY(), w = GetWidth();
    const std::string partner(State().names.GetTownName(m_partner));
    if (m_page == kGoodsPage && !m_bothOffices) {
        lines.push_back({BarnFormat("\\f1_Para poder enviar un convoy terrestre a %s debes tener allí una oficina comercial."_cp
                                        .data(),
                                    partner.c_str()),
                         x + kBarnTextLeft, y + kBarnNoOfficeTop, w - 2 * kBarnTextLeft, kInk});
    } else if (m_page == kGoodsPage) {
        // A quarter of the width between the two margins of 40. At a width of 400 this is 80, so
        // the columns start at 40, 120, 200, 280 and 360.
        const int b = w / 4 - 20;
        lines.push_back({"\\c\\f1_Oficina", x + kBarnTextLeft + b, y + kBarnHeadingTop, b, kInk});
        // A right-aligned line ends at its x; the width only breaks it.
        lines.push_back({std::string("\\r\\f1_Carros (máx. 100\\B)"_cp), x + w - kBarnCartsRight, y + kBarnHeadingTop, w,
                         kInk});
        for (int g = 0; g < kRows; ++g) {
            const size_t i = static_cast<size_t>(g);
            // The text takes its height from the row's button, so both stay in line if the rows
            // are moved.
            const int rowY = m_load[i].GetY();
            const std::string unit = IsLoadGood(g) ? "\\r\\L" : "\\r\\B";
            lines.push_back({BarnFormat("\\f1_%s", std::string(GoodName(g)).c_str()), x + kBarnTextLeft, rowY,
                             b, kInk});
            lines.push_back({BarnFormat("\\c\\f1_%d  ", static_cast<int>(m_stockShown[i])), x + kBarnTextLeft + b,
                             rowY, b, kInk});
            lines.push_back({unit, x + kBarnTextLeft + 2 * b, rowY, w, kInk});
            lines.push_back({BarnFormat("\\c\\f1_%d  ", static_cast<int>(m_amounts[i])), x + kBarnTextLeft + 3 * b,
                             rowY, b, kInk});
            lines.push_back({unit, x + kBarnTextLeft + 4 * b, rowY, w, kInk});
        }
    } else if (m_page == kEscortPage && m_sent) {
        lines.push_back({BarnFormat("\\f1_El convoy formado por %d carros acaba de salir hacia %s. El viaje durará "
                                    "aproximadamente %d días."_cp.data(),
                                    static_cast<int>(CartsFor(m_cartLoad)), partner.c_str(), static_cast<int>(m_travelDays)),
                         x + kBarnTextLeft, y + kBarnSentTop, w - 2 * kBarnTextLeft, kInk});
    } else if (m_page == kEscortPage) {
        // A town below 0 is raised to 0 before the cast, which would otherwise turn -1 into 255.
        const std::string here(State().names.GetTownName(static_cast<uint8_t>(std::max(GetTown(), 0))));
        const int width = w - 2 * kBarnTextLeft;
        lines.push_back({BarnFormat("\\f1_El transporte de mercancías de %s a %s requiere de %d carros. Los costes del "
                                    "convoy ascienden a %d\\C."_cp.data(),
                                    here.c_str(), partner.c_str(), static_cast<int>(CartsFor(m_cartLoad)),
                                    static_cast<int>(m_cost)),
                         x + kBarnTextLeft, y + kBarnEscortLines[0], width, kInk});
        // The warning has a slot of its own, so the lines below keep their places whether it
        // appears or not.
        if (Cash() < m_cost)
            lines.push_back({std::string("\\f1_Actualmente no dispones de suficiente dinero para financiar este convoy."_cp),
                             x + kBarnTextLeft, y + kBarnEscortLines[1], width, kWarningRed});
        static constexpr std::array<std::string_view, 3> kAdvice = {
            "\\f1_Al menos deberías proteger las mercancías con una escolta de nivel bajo."_cp,
            "\\f1_Al menos deberías proteger las mercancías con una escolta de nivel medio."_cp,
            "\\f1_Al menos deberías proteger las mercancías con una escolta de nivel alto."_cp,
        };
        lines.push_back({std::string(kAdvice[std::min<size_t>(m_recommended, 2)]), x + kBarnTextLeft,
                         y + kBarnEscortLines[2], width, kInk});
        lines.push_back({std::string("\\f1_¿Qué nivel quieres que tenga la escolta que protege tu convoy?"_cp),
                         x + kBarnTextLeft, y + kBarnEscortLines[3], width, kInk});
        lines.push_back({std::string(kBarnEscortWords[std::min<size_t>(m_escort, 2)]), x, y + kBarnEscortLines[4], w,
                         kInk});
    }
    return lines;
}

// Uses the same lines as Draw, so the texts still contain their formatting codes such as \f1_.
std::vector<std::string> CBarnParchment::PageTexts() const {
    std::vector<std::string> out;
    for (const Line& l : PageLines()) out.push_back(l.text);
    return out;
}

void CBarnParchment::Draw(RenderTarget frame, Point3 origin) {
    if (!IsShown() || !IsVisible()) return;
    if (m_page != kGoodsPage && m_page != kEscortPage) return;
    const int x = GetX() + origin.x, y = GetY() + origin.y;
    if (!ParchmentPainter().IsInClip(Rect{x, y, x + GetWidth(), y + GetHeight()})) return;
    // A null frame means drawing to whatever target is already set; 0 then marks that there is
    // nothing to put back at the end.
    const int previous = frame ? rdx_SetRenderDest(frame) : 0;
    // The constant colour is shared drawing state, so it is saved here and restored after the
    // text.
    const uint32_t colour = rdx_GetConstantColor();
    DrawCaption(BarnFormat("Comercio terrestre con %s", std::string(State().names.GetTownName(m_partner)).c_str()));
    CFormattedText text;
    for (const Line& l : PageLines())
        text.Draw(l.text, l.x + origin.x, l.y + origin.y, l.width, kBarnLineHeight, l.colour);
    rdx_SetConstantColor(colour);
    if (previous) rdx_SetRenderDest(previous);
}

} // namespace velmora
