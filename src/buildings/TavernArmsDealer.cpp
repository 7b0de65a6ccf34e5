// The arms dealer: he buys and sells the four hand weapons against the
// town's stock, with the player's trading office here or one of his ships
// in port, one, five or fifty pieces at a time or all there is. The price
// buttons show his prices for the step chosen; each click (or each firing
// of a button held down) is one trade, and the page stays.
#include "buildings/TavernParchment.h"

#include "buildings/BuildingTexts.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "rules/TavernCommands.h"
#include "rules/TavernOffers.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <string>

namespace velmora {

namespace {

// Lays out the weapon trade page, keeps its figures current and turns clicks into deal commands.
// PrepareArmsDealer places the controls hidden and EnterArmsPage shows them; OnArmsDeal then
// settles who trades, reads the pieces held, takes a quote and only after that looks at the trade
// buttons. Step, quote and holdings live in m_arms, which the drawing reads back, so the page
// shows what the last pass noted. Nothing here moves goods or money: a deal is queued, and its
// effect shows in a later quote.
constexpr int kArmsFont = 1;
constexpr int kArmsLeftAlign = 1;
constexpr int kArmsRightAlign = 2;
constexpr int kArmsCentred = 3;
// The table lies below this line of the window, its rows one chart row
// apart; the columns start this far in.
constexpr int kArmsTableTop = 350;
// PrepareArmsDealer and DrawArmsDealerPage both start their column sums here, which keeps buttons
// and text lined up.
constexpr int kArmsTableLeft = 20;
constexpr int kArmsStepGap = 2;
// Columns 0 and 1, the weapon's name and the dealer's stock, have no constant; the drawing uses
// the plain numbers.
constexpr int kArmsBuyColumn = 2;
constexpr int kArmsSellColumn = 3;
constexpr int kArmsHeldColumn = 4;
// The pieces the three fixed steps trade.
constexpr int32_t kArmsStepPieces[kArmsAllStep] = {1, 5, 50};

} // namespace

// ---- Placing --------------------------------------------------------------------

void CTavernParchment::PrepareArmsDealer() {
    m_arms = ArmsPage{};
    if (const CTown* town = Town()) {
        // This first quote is for step 0, the step ticked below; OnArmsDeal replaces the figures
        // once the real holdings are read.
        const ArmsQuote q = QuoteArms(*town, 0, m_arms.held);
        m_arms.stock = q.stock;
        m_arms.purchase = q.purchase;
        m_arms.sale = q.sale;
    }
    const int pitch = m_chart.GetRowHeight() + m_chart.GetRowSpacing();
    // Adds up the widths and gaps of the columns before the wanted one. With widths of 100 and 60
    // and gaps of 5, column 2 starts at 20 + 105 + 65 = 190.
    auto columnX = [&](int column) {
        int x = kArmsTableLeft;
        for (int c = 0; c < column; ++c) x += m_chart.GetColumnWidth(c) + m_chart.GetColumnSpacing(c);
        return x;
    };
    for (size_t k = 0; k < kDealerWeapons; ++k) {
        // Weapon k stands k + 1 rows down, leaving room for the headings: with a pitch of 25 the
        // first buttons are at 375, the next at 400.
        const int y = kArmsTableTop + pitch * static_cast<int>(k + 1);
        PlaceControl(m_buy[k], columnX(kArmsBuyColumn), y);
        PlaceControl(m_sell[k], columnX(kArmsSellColumn), y);
        m_buy[k].SetText(std::to_string(m_arms.purchase[k]));
        m_sell[k].SetText(std::to_string(m_arms.sale[k]));
        m_buy[k].SetVisible(false);
        m_sell[k].SetVisible(false);
    }
    int x = m_settings.quantityPos[0];
    for (size_t i = 0; i < m_steps.size(); ++i) {
        // A check button keeps its tick in a cell of the window's: the four
        // after the two number fields'.
        m_steps[i].BindValue(&m_cells[2 + i]);
        PlaceControl(m_steps[i], x, m_settings.quantityPos[1]);
        m_steps[i].SetVisible(false);
        // The tick is kept in the bound cell, so it can be set only after the binding.
        m_steps[i].SetChecked(i == 0);
        x += m_steps[i].GetWidth() + kArmsStepGap;
    }
}

void CTavernParchment::EnterArmsPage() {
    const int centre = GetWidth() / 2;
    // The left arrow moves out by its own width as well, so a gap of twice kShipBlockHalf stays
    // free between the two for the ship block.
    PlaceControl(m_shipPrev, centre - m_shipPrev.GetWidth() - kShipBlockHalf, kArmsArrowsTop);
    PlaceControl(m_shipNext, centre + kShipBlockHalf, kArmsArrowsTop);
    // Cleared first so that ShowArmsControls sees a change and repaints, even if the controls were
    // already shown.
    m_arms.controlsShown = false;
    ShowArmsControls(true);
}

// Remembers the state in controlsShown, which OnArmsDeal tests before it reads the trade buttons.
// It repaints on a change only, so it may be called on every pass.
void CTavernParchment::ShowArmsControls(bool shown) {
    // The braced list needs one common pointer type, so the three arrays must keep the same length
    // as well as the same element type.
    for (auto* row : {&m_buy, &m_sell, &m_steps})
        for (CKestrelButton& b : *row) b.SetVisible(shown);
    m_shipPrev.SetVisible(shown);
    m_shipNext.SetVisible(shown);
    if (shown != m_arms.controlsShown) Repaint();
    m_arms.controlsShown = shown;
}

// Counts whole pieces at the chosen place, the office or the ship, never both together. If neither
// is found, all four counts are zero, and OnArmsDeal then shows sale prices of zero.
std::array<int32_t, 4> CTavernParchment::ArmsHeld() const {
    std::array<int32_t, 4> held{};
    const CKontor* office = nullptr;
    if (m_officeChosen && GetTown() >= 0)
        office = State().world.FindKontor(static_cast<uint16_t>(LocalMerchant()), static_cast<uint16_t>(GetTown()));
    const CShip* ship = m_officeChosen ? nullptr : ChosenShip();
    for (size_t k = 0; k < held.size(); ++k) {
        const size_t good = kFirstWeaponGood + k;
        const int32_t units = office ? office->stock[good] : ship ? ship->cargo[good] : 0;
        // The division drops a started piece and a negative store counts as none, so a sale is
        // reckoned in whole pieces that are there.
        held[k] = std::max(units, 0) / kArmsPieceUnits;
    }
    return held;
}

// ---- Trading -----------------------------------------------------------------------

void CTavernParchment::OnArmsDeal() {
    // The order of this pass matters: the destination is settled before the holdings are read, and
    // the step before the quote, so a click trades at figures taken in the same pass.
    const CTown* town = Town();
    const auto player = static_cast<uint16_t>(LocalMerchant());
    if (!town || !HasArmsDealer(*town, player)) {
        LeavePerson();
        return;
    }
    // Noted before the refresh changes the list. When ships turn up where there were none, the
    // office choice is dropped in favour of a ship.
    const bool hadShips = !m_shipList.empty();
    if (RefreshShipList(kShipsForArms)) {
        Repaint();
        if (!hadShips) m_officeChosen = false;
    }
    const bool office = HasOfficeHere();
    if (!m_shipList.empty()) {
        ShowArmsControls(true);
        // The arrows need a second place to go to: another ship, or the office beside a single
        // ship.
        const bool arrows = m_shipList.size() > 1 || office;
        m_shipPrev.Enable(arrows);
        m_shipNext.Enable(arrows);
    } else if (!office) {
        ShowArmsControls(false);
        // No ship and no office: the cleared choice makes the drawing show the dealer's refusal
        // instead of the table.
        m_officeChosen = false;
    } else {
        ShowArmsControls(true);
        m_shipPrev.Enable(false);
        m_shipNext.Enable(false);
        m_officeChosen = true;
    }
    if (m_shipPrev.WasClicked()) StepDestination(false, kArmsArrowsTop);
    if (m_shipNext.WasClicked()) StepDestination(true, kArmsArrowsTop);

    // The step buttons tick one at a time: a newly ticked one takes over,
    // and the current one cannot be unticked.
    for (size_t i = 0; i < m_steps.size(); ++i)
        if (m_steps[i].IsChecked() && static_cast<int>(i) != m_arms.step) {
            // With step 0 current and the third button newly ticked, button 0 is skipped, 2
            // becomes the step, and the next loop unticks 0.
            m_arms.step = static_cast<uint8_t>(i);
            break;
        }
    for (size_t i = 0; i < m_steps.size(); ++i) m_steps[i].SetChecked(static_cast<int>(i) == m_arms.step);

    m_arms.held = ArmsHeld();
    const ArmsQuote q = QuoteArms(*town, m_arms.step, m_arms.held);
    const int pitch = m_chart.GetRowHeight() + m_chart.GetRowSpacing();
    for (size_t k = 0; k < kDealerWeapons; ++k) {
        if (q.stock[k] != m_arms.stock[k]) {
            m_arms.stock[k] = q.stock[k];
            const int y = kArmsTableTop + pitch * static_cast<int>(k + 1);
            // The stock is drawn text and not a control, so its row must be repainted for the new
            // number to show.
            RepaintPart(0, y, GetWidth(), y + pitch);
        }
        // Nothing to sell shows a price of nothing.
        const int32_t sale = m_arms.held[k] == 0 ? 0 : q.sale[k];
        if (sale != m_arms.sale[k] || m_sell[k].GetText().empty()) {
            // Keeps the price as shown, zero when nothing is held; the sell branch below relies on
            // that.
            m_arms.sale[k] = sale;
            m_sell[k].SetText(std::to_string(sale));
        }
        if (q.purchase[k] != m_arms.purchase[k] || m_buy[k].GetText().empty()) {
            m_arms.purchase[k] = q.purchase[k];
            m_buy[k].SetText(std::to_string(q.purchase[k]));
        }
    }
    if (!m_arms.controlsShown) return;

    // The ship count names no ship: the office trades.
    const int32_t destination = m_officeChosen || m_chosenShip < 0 ? State().ships.ShipCount() : m_chosenShip;
    const auto townByte = static_cast<uint8_t>(GetTown()), playerByte = static_cast<uint8_t>(player);
    for (size_t k = 0; k < kDealerWeapons; ++k) {
        const auto weapon = static_cast<uint8_t>(k);
        if (m_buy[k].WasClicked()) {
            // The last step asks for the whole stock as quoted in this pass.
            const int32_t pieces = m_arms.step < kArmsAllStep ? kArmsStepPieces[m_arms.step] : m_arms.stock[k];
            // A price or an amount of nothing buys nothing: no command.
            if (pieces > 0 && m_arms.purchase[k] > 0)
                Queue(cmd::ArmsDealerDeal{m_arms.purchase[k], pieces, townByte, playerByte, weapon, 1,
                                          static_cast<uint16_t>(destination)});
        }
        if (m_sell[k].WasClicked()) {
            const int32_t held = m_arms.held[k];
            // The single step asks for one piece without looking at the holdings; with none held,
            // the sale price of zero stops it below. Larger steps are cut to what is there: the
            // step of 50 with 12 held sells 12.
            int32_t pieces = 1;
            if (m_arms.step > 0)
                pieces = m_arms.step < kArmsAllStep ? std::min(held, kArmsStepPieces[m_arms.step]) : held;
            if (pieces > 0 && m_arms.sale[k] > 0)
                Queue(cmd::ArmsDealerDeal{m_arms.sale[k], pieces, townByte, playerByte, weapon, 0,
                                          static_cast<uint16_t>(destination)});
        }
    }
}

// ---- Drawing ------------------------------------------------------------------------

void CTavernParchment::DrawArmsDealerPage(std::vector<Line>& lines) const {
    lines.push_back({0, 0, kArmsCentred, "Hablar con traficante de armas", -1});
    const int left = GetX() + kTextLeft, middle = GetY() + GetHeight() / 2, centre = GetX() + GetWidth() / 2;
    lines.push_back({left, middle - 30, kArmsLeftAlign, std::string("\"¡Saludos!"_cp), kArmsFont});
    lines.push_back({left, middle - 10, kArmsLeftAlign, std::string("¿Estás interesado en"_cp), kArmsFont});
    lines.push_back({left, middle + 10, kArmsLeftAlign, "comprar o vender armas?\"", kArmsFont});
    const int arrows = GetY() + kArmsArrowsTop;
    if (m_shipList.empty() && !m_officeChosen) {
        lines.push_back({centre, arrows, kArmsCentred, "\"No tienes barcos adecuados en el puerto,", kArmsFont});
        lines.push_back({centre, arrows + 20, kArmsCentred,
                         std::string("no tienes ningún barco en el que cargar armas.\""_cp), kArmsFont});
        return;
    }
    if (m_officeChosen || !ChosenShip()) {
        lines.push_back({centre, arrows, kArmsCentred, "Oficina", kArmsFont});
    } else {
        // Marks where the block's lines begin, so the search leaves earlier ones alone. The label
        // is matched by its exact text, which must stay the same as in DrawShipBlock.
        const size_t before = lines.size();
        DrawShipBlock(lines, false, kArmsArrowsTop);
        // The greeting holds the place of the block's "chosen ship" label.
        lines.erase(std::remove_if(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end(),
                                   [](const Line& l) { return l.text == "Barco elegido:"; }),
                    lines.end());
    }

    // The table: heading, then a row per weapon.
    const int pitch = m_chart.GetRowHeight() + m_chart.GetRowSpacing();
    // The same height as the first row of buttons, but with the window's top added: lines carry
    // it, while PlaceControl is given offsets inside the window.
    const int firstRow = GetY() + kArmsTableTop + pitch;
    int columnLeft[5] = {}, columnWidth[5] = {};
    int x = GetX() + kArmsTableLeft;
    for (int c = 0; c < 5; ++c) {
        columnLeft[c] = x;
        columnWidth[c] = m_chart.GetColumnWidth(c);
        x += columnWidth[c] + m_chart.GetColumnSpacing(c);
    }
    auto middleOf = [&](int c) { return columnLeft[c] + columnWidth[c] / 2; };
    const int heading = firstRow - 20;
    lines.push_back({columnLeft[0] + columnWidth[0], heading, kArmsRightAlign, "Tipo de arma", kArmsFont});
    lines.push_back({middleOf(1), heading, kArmsCentred, "Mercader", kArmsFont});
    // Centred on the button itself, whose width need not be that of its chart column.
    lines.push_back({m_buy[0].GetX() + m_buy[0].GetWidth() / 2, heading, kArmsCentred, "  Comprar", kArmsFont});
    lines.push_back({m_sell[0].GetX() + m_sell[0].GetWidth() / 2, heading, kArmsCentred, "  Vender", kArmsFont});
    lines.push_back({middleOf(kArmsHeldColumn), heading, kArmsCentred, m_officeChosen ? "Oficina" : "Barco", kArmsFont});
    for (size_t k = 0; k < kDealerWeapons; ++k) {
        const int y = firstRow + pitch * static_cast<int>(k);
        lines.push_back({columnLeft[0] + columnWidth[0], y, kArmsRightAlign,
                         std::string(GoodName(kFirstWeaponGood + static_cast<int>(k))), kArmsFont});
        lines.push_back({middleOf(1), y, kArmsCentred, std::to_string(m_arms.stock[k]), kArmsFont});
        lines.push_back({middleOf(kArmsHeldColumn), y, kArmsCentred, std::to_string(m_arms.held[k]), kArmsFont});
    }
}

} // namespace velmora
