// The town hall's beer house (page 5) and the town's treasury (page 6).
// The beer house recommends one of its dishes, another every day and in
// every town. The treasury shows the accounts of this month or the last
// one; the town's mayor may give gold to it or, unless the town is under
// siege, take gold from it (command 71). The game checks the command again:
// the window only offers what it shows.
#include "buildings/TownHallParchment.h"

#include "common/TextFormat.h"

#include "battles/TownGuard.h"
#include "buildings/BuildingTexts.h"
#include "common/Cp1252.h"
#include "rules/GameCommand.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"
#include "rules/TownOfficeCommands.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <utility>

namespace velmora {

namespace {

// The beer house's dishes: title and description.
constexpr int kDishCount = 31;
// A dish's number is its place in this table, and DishOfTheDay picks by that number, so a dish put
// in the middle shifts the days of those after it. A pair too many does not compile; a pair too
// few leaves the last ones empty.
constexpr std::pair<std::string_view, std::string_view> kDishes[kDishCount] = {
    {"\\c\\f3_Sopa de pescado de río"_cp,
     "\\c\\f1_Sopa picante de pescado de río con verduras, vino blanco, nata y huevos."_cp},
    {"\\c\\f3_Un buen plato de lentejas"_cp, "\\c\\f1_Guiso de lentejas con ajo y cebolla."_cp},
    {"\\c\\f3_Carne hervida con especias"_cp,
     "\\c\\f1_Nutritivo caldo con diente de león, ortiga, perifollo y acedera."_cp},
    {"\\c\\f3_Rodaballo al horno a las finas hierbas"_cp,
     "\\c\\f1_Rodaballo al horno en un lecho de hierbas con hinojo y borraja."_cp},
    {"\\c\\f3_Albóndigas de pez de río en salsa de gelatina"_cp,
     "\\c\\f1_Sabrosas bolitas de pescado en salsa amarilla picante aderezada con tomillo, orégano, estragón y "
     "nata dulce."_cp},
    {"\\c\\f3_Trucha del Cocinero Jefe de la Corte Real."_cp,
     "\\c\\f1_Sabrosa trucha preparada según la receta del cocinero real, con vino blanco y champiñones."_cp},
    {"\\c\\f3_Rollos de bizcocho rellenos de cangrejo"_cp,
     "\\c\\f1_Rollos de bizcocho rellenos de cangrejo y una mezcla de huevo, queso y pan de gengibre."_cp},
    {"\\c\\f3_Lomo de venado ensartado a la brasa"_cp,
     "\\c\\f1_Lomo de venado untado de mantequilla al tomillo, romero, artemisa y mejorana, ensartado y asado "
     "sobre las brasas."_cp},
    {"\\c\\f3_Un buen plato de conejo"_cp,
     "\\c\\f1_Estofado de conejo con tripa de cerdo, cocinado con ajo y vino blanco."_cp},
    {"\\c\\f3_Paté de conejo"_cp,
     "\\c\\f1_Paté de conejo hecho de crías de conejo, trozos de tocino e hígado de venado."_cp},
    {"\\c\\f3_Muslo de oca"_cp, "\\c\\f1_Muslo de oca con tocino y perejil."_cp},
    {"\\c\\f3_Codorniz rellena, servida con jabalí."_cp,
     "\\c\\f1_Codorniz rellena preparada con salsa de coñac, servida sobre tiras de pastel de huevo."_cp},
    {"\\c\\f3_Perdiz con hojas de parra"_cp, "\\c\\f1_Perdiz rellena de uvas, junípera y hojas de parra."_cp},
    {"\\c\\f3_Pollo con salsa de vino tinto"_cp,
     "\\c\\f1_Pollo con trufas y champiñones, con salsa de vino tinto."_cp},
    {"\\c\\f3_Paté de ave con puré de ciruelas"_cp, "\\c\\f1_Paté de pollo con puré picante de ciruelas."_cp},
    {"\\c\\f3_Ganso relleno con lombarda"_cp,
     "\\c\\f1_Ganso relleno con costra de miel, servido con lombarda y puré de manzanas."_cp},
    {"\\c\\f3_Ubre de ternera rellena"_cp, "\\c\\f1_Ubre de ternera rellena de picadillo y nuez moscada."_cp},
    {"\\c\\f3_Chuletas de buey, servidas con jabalí de Ayren"_cp,
     "\\c\\f1_Sabrosas chuletas de buey asadas y servidas crujientes sobre tiras de pastel de huevo."_cp},
    {"\\c\\f3_Tortilla escocesa"_cp,
     "\\c\\f1_Tortilla con pasta de manzana y buey, preparada con ajo y especias."_cp},
    {"\\c\\f3_Fino paté de lengua de buey"_cp,
     "\\c\\f1_Paté hecho de filetes de lengua de buey, generosamente condimentado con nuez moscada y clavo"_cp},
    {"\\c\\f3_Cordero ensartado al horno"_cp,
     "\\c\\f1_Cordero ensartado al horno, servido con el hígado y el corazón y bañado en zumo de naranja."_cp},
    {"\\c\\f3_Carnero asado recubierto"_cp,
     "\\c\\f1_Carnero asado cubierto de una capa crujiente de manteca de cerdo con hierbabuena y perifollo."_cp},
    {"\\c\\f3_Cochinillo asado relleno de migas de pan"_cp,
     "\\c\\f1_Muslo de cochinillo frito en manteca y servido con un crujiente pastel de migas de pan y diversos "
     "tipos de mostaza."_cp},
    {"\\c\\f3_Carne guisada con longaniza y repollo en vinagre"_cp,
     "\\c\\f1_Un espléndido plato de manos de cerdo, morcilla y longaniza de hígado, con guarnición de repollo "
     "en vinagre."_cp},
    {"\\c\\f3_Cerdo asado con guarnición de repollo en vinagre"_cp,
     "\\c\\f1_Carne en salazón a la parrilla, ahumada con madera de pino."_cp},
    {"\\c\\f3_Un plato de huevos señorial"_cp, "\\c\\f1_Rollos de pastel de huevo rellenos de carne picante."_cp},
    {"\\c\\f3_Tortitas rellenas de arándanos"_cp,
     "\\c\\f1_Carne de ave bañada en calvados, envuelta en finas tortitas y servida con salsa de arándanos."_cp},
    {"\\c\\f3_Huevos revueltos"_cp, "\\c\\f1_Huevos revueltos con mostaza suave, servidos en tostadas."_cp},
    {"\\c\\f3_Acelgas y puerros"_cp,
     "\\c\\f1_Acelgas y puerros cocidos a fuego lento con cebolla y manteca, condimentados con albahaca."_cp},
    {"\\c\\f3_Repollo con tocino"_cp, "\\c\\f1_Repollo ahumado, servido con tripa de cerdo y cebolla."_cp},
    {"\\c\\f3_Tallarines fritos"_cp, "\\c\\f1_Tallarines fritos en manteca, con perejil fresco."_cp},
};

// The beer house's recommendation lies this far down the page.
constexpr int kBeerHouseTop = 362;
// The treasury's texts start this far down; its money sign sits this far
// right of the amount box.
constexpr int kTreasuryTop = 160;
constexpr int kTreasurySignGap = 2;

// The town ledger's kinds as the page adds them up.
enum TreasuryLedger : size_t {
    // The values are slots of the town's ledger and ledgerLast. Slot 4 has no name here and
    // AccountLines does not read it, so what it holds appears in no line and not in the total.
    kLedgerTradeTax = 0,
    kLedgerPollTax = 1,
    kLedgerSpecialTax = 2,
    kLedgerDonations = 3,
    kLedgerGuardPay = 5,
    kLedgerWalls = 6,
    kLedgerPatrolShips = 7,
    kLedgerSieges = 8,
    kLedgerWithdrawals = 9,
    kLedgerOther = 10,
};

// Same order as the amounts AccountLines returns, since DrawTreasury pairs the two by index: label
// 2 goes with donations less withdrawals. A line moved here must be moved there as well.
constexpr std::string_view kAccountLabels[CTownHallParchment::kAccountLines] = {
    "\\f1_Impuestos individual y catastral."_cp,
    "\\f1_Impuestos extraordinarios"_cp,
    "\\f1_Donaciones y retiradas"_cp,
    "\\f1_Mantenimiento de la guardia de la ciudad"_cp,
    "\\f1_Costes de construcción de murallas y torres"_cp,
    "\\f1_Barcos patrulla"_cp,
    "\\f1_Asedios"_cp,
    "\\f1_Otros"_cp,
};

} // namespace

// ---- Texts -------------------------------------------------------------------------


std::string CTownHallParchment::SignedAmount(int64_t amount) {
    // to_string brings the minus itself, so just the plus is added: 250 gives "+250", -40 gives
    // "-40" and 0 stays "0".
    return (amount > 0 ? "+" : "") + std::to_string(amount);
}

// ---- Page 5: the beer house ------------------------------------------------------------

int CTownHallParchment::DishOfTheDay(int town, uint32_t day) {
    const int64_t t = std::max(town, 0);
    // Each day moves the dish on by t + 1 places, and the town's number also shifts the start.
    // Town 3 on day 40: 40 % 31 is 9, and 3 + 9 * 4 + 1 makes 40, so dish 9; the next day it is
    // 13. As 31 is prime, a town numbered below 30 goes through the whole list in 31 days.
    return static_cast<int>((t + int64_t{day % kDishCount} * (t + 1) + t / 2) % kDishCount);
}

std::string_view CTownHallParchment::DishTitle(int dish) {
    // A number outside the table gives an empty view instead of a read past the array.
    return dish >= 0 && dish < kDishCount ? kDishes[dish].first : std::string_view{};
}

std::string_view CTownHallParchment::DishDescription(int dish) {
    return dish >= 0 && dish < kDishCount ? kDishes[dish].second : std::string_view{};
}

void CTownHallParchment::DrawBeerHouse(Point3 at) {
    DrawCaption("Casa de la cerveza");
    m_shownTexts.push_back("Casa de la cerveza");
    // Whole-number division: the dish changes when the tick reaches a multiple of kTicksPerDay,
    // not during the day.
    const int dish = DishOfTheDay(GetTown(), State().world.tick / kTicksPerDay);
    const int x = at.x + kBoardLeft, width = GetWidth() - 2 * kBoardLeft;
    int y = Block("\\c\\f3_Recomendado especialmente hoy en la Casa de la Cerveza", x, at.y + kBeerHouseTop, width);
    y = Block(DishTitle(dish), x, y, width);
    Block(DishDescription(dish), x, y, width);
}

// ---- Page 6: the treasury ---------------------------------------------------------------

std::array<int64_t, CTownHallParchment::kAccountLines> CTownHallParchment::AccountLines(const CTown& town,
                                                                                      bool lastMonth) {
    const auto& l = lastMonth ? town.ledgerLast : town.ledger;
    return {
        int64_t{l[kLedgerTradeTax]} + l[kLedgerPollTax],
        l[kLedgerSpecialTax],
        int64_t{l[kLedgerDonations]} - l[kLedgerWithdrawals],
        -int64_t{l[kLedgerGuardPay]},
        -int64_t{l[kLedgerWalls]},
        -int64_t{l[kLedgerPatrolShips]},
        -int64_t{l[kLedgerSieges]},
        -int64_t{l[kLedgerOther]},
    };
}

bool CTownHallParchment::IsLocalMayor() const {
    const CTown* town = Town();
    // The count check keeps a local number that belongs to no merchant from passing as mayor, even
    // where the town's mayor field holds that same number.
    return town && town->mayor == LocalMerchant() && LocalMerchant() < State().world.GetMerchantCount();
}

bool CTownHallParchment::IsBesieged() const {
    // The number is tested before the cast, as -1 would become a huge index. A town without a
    // guard record counts as not besieged.
    const CTownGuard* guard = GetTown() >= 0 ? State().world.GetTownGuard(static_cast<uint32_t>(GetTown())) : nullptr;
    return guard && guard->IsSiegeActive();
}

int32_t CTownHallParchment::TreasuryBound() const {
    // The box runs to all the gold there is from the first frame: the
    // player's cash when giving, the treasury when taking; never more than
    // one command carries.
    int64_t bound = 0;
    // The action must already be set when this is called; anything but kDonating is measured
    // against the treasury. A merchant or town that is not found leaves the bound at 0.
    if (m_treasuryAction == kDonating) {
        if (const CMerchant* me = State().world.GetMerchant(static_cast<uint16_t>(LocalMerchant()))) bound = me->cash;
    } else if (const CTown* town = Town()) {
        bound = town->treasury;
    }
    // Clamped before the cast to 32 bits, so a large sum is held at kMaxCommandAmount instead of
    // being cut; a balance of -20 gives 0.
    return static_cast<int32_t>(std::clamp<int64_t>(bound, 0, kMaxCommandAmount));
}

void CTownHallParchment::DrawTreasury(Point3 at) {
    DrawCaption("Arcas de la ciudad");
    m_shownTexts.push_back("Arcas de la ciudad");
    const CTown* town = Town();
    if (!town) return;
    const int x = at.x + kBoardLeft, width = GetWidth() - 2 * kBoardLeft, right = x + width;
    uint8_t day = 0, month = 1;
    uint16_t year = 0;
    TicksToDate(State().world.tick, &day, &month, &year);
    int y = at.y + kTreasuryTop;
    // The month's name is copied into a string because %s needs a terminated text; the copy lives
    // until the whole call is done.
    y = Block(m_treasuryAction == kLastMonthView
                  ? std::string("\\c\\f0_Balance del último mes"_cp)
                  : FormatText("\\c\\f0_Balance desde el 1 de %s hasta la fecha", std::string(ShortMonthName(month)).c_str()),
              x, y, width);
    // The amounts come from m_shownAccounts, which UpdateTreasury fills for the chosen month, and
    // the total is their sum. The gold at hand, further down, is read from the town itself.
    int64_t total = 0;
    for (int i = 0; i < kAccountLines; ++i) {
        const int64_t amount = m_shownAccounts[static_cast<size_t>(i)];
        total += amount;
        const int below = Block(kAccountLabels[i], x, y, width);
        // Label and amount start at the same height, and the next line goes below the lower of the
        // two: ends at 230 and 215 put it at 230.
        y = std::max(below, Block("\\r\\f1_" + SignedAmount(amount) + "\\C", right, y, width));
    }
    int below = Block("\\f0_Total", x, y, width);
    y = std::max(below, Block("\\r\\f0_" + SignedAmount(total) + "\\C", right, y, width));
    below = Block("\\f0_Disponible", x, y, width);
    y = std::max(below, Block("\\r\\f0_" + std::to_string(town->treasury) + "\\C", right, y, width));

    const bool choosing = m_treasuryAction == kDonating || m_treasuryAction == kWithdrawing;
    if (m_treasuryAction == kDonating) Block("¿Cuánto dinero te gustaría donar a las arcas de la ciudad?"_cp, x, y, width);
    if (m_treasuryAction == kWithdrawing)
        Block("Ten en cuenta que una sustracción afectará negativamente a tu reputación en la ciudad."_cp, x, y, width);
    // The button names the view a click leads to, not the one on show.
    m_lastMonth.SetText(m_treasuryAction == kLastMonthView ? "Mes en curso" : "Mes pasado");
    const bool mayor = IsLocalMayor();
    for (CKestrelButton* b : {&m_donate, &m_withdraw, &m_lastMonth}) {
        b->SetVisible(!choosing);
        b->Enable(mayor);
    }
    // Has to follow the loop, which would switch the button on again for the mayor.
    if (IsBesieged()) m_withdraw.Enable(false);
    for (CDrawable* c : {static_cast<CDrawable*>(&m_amountBox), static_cast<CDrawable*>(&m_amountMinus),
                         static_cast<CDrawable*>(&m_amountPlus), static_cast<CDrawable*>(&m_ok)})
        c->SetVisible(choosing);
    if (!choosing) return;
    m_ok.Enable(true);
    const int amount = std::max(m_amountBox.m_value, 0);
    // A step button goes dead at its end of the range: from 0 to 600, a value of 0 leaves just the
    // plus live.
    m_amountMinus.Enable(amount > m_amountBox.m_minimum);
    m_amountPlus.Enable(amount < m_amountBox.m_maximum);
    // The box's place is turned into an offset from the parchment and added to the drawing origin,
    // so the sign stays beside the box wherever the page is drawn. Parchment at 200, box at 340
    // and 60 wide, origin 0: the box ends at 200 and the sign stands at 202.
    const int boxRight = at.x + (m_amountBox.GetX() - GetX()) + m_amountBox.GetWidth();
    Block("\\C", boxRight + kTreasurySignGap, at.y + (m_amountBox.GetY() - GetY()), GetWidth());
}

void CTownHallParchment::UpdateTreasury() {
    const CTown* town = Town();
    if (!town) return;
    const uint8_t before = m_treasuryAction;
    // A siege stops the taking at once, even half typed.
    if (m_treasuryAction == kWithdrawing && IsBesieged()) {
        // The box is about to be hidden, so it gives up the keyboard first.
        m_amountBox.ClearKeyFocus();
        m_treasuryAction = kMonthView;
    }
    const bool monthView = m_treasuryAction == kMonthView || m_treasuryAction == kLastMonthView;
    // The subtraction flips between the two views and relies on kMonthView being 0: kLastMonthView
    // less 0 is kLastMonthView, and less itself is 0.
    if (m_lastMonth.WasClicked() && monthView) m_treasuryAction = static_cast<uint8_t>(kLastMonthView - m_treasuryAction);
    const bool donate = m_donate.WasClicked(), withdraw = m_withdraw.WasClicked();
    // Mayor and siege are asked again because DrawTreasury set the buttons at the last drawing,
    // and the world may have changed since. If both buttons were clicked, giving wins.
    if (monthView && IsLocalMayor()) {
        if (donate || (withdraw && !IsBesieged())) {
            // Set before TreasuryBound is called, which reads the action to choose between cash
            // and treasury.
            m_treasuryAction = donate ? kDonating : kWithdrawing;
            m_amountBox.SetMinimum(0);
            m_amountBox.SetMaximum(TreasuryBound());
            m_amountBox.SetValue(0);
        }
    }
    if (m_treasuryAction == kDonating || m_treasuryAction == kWithdrawing) {
        // The cash or the treasury may shrink while the box is open.
        m_amountBox.SetMaximum(TreasuryBound());
        const int amount = std::max(m_amountBox.m_value, 0);
        // An amount already entered follows the bound down: 900 becomes 600 when just 600 is left.
        if (amount > m_amountBox.m_maximum) m_amountBox.SetValue(m_amountBox.m_maximum);
        const bool less = m_amountMinus.WasClicked(), more = m_amountPlus.WasClicked();
        if (less || more) {
            // Reckoned in 64 bits so that a step from a very large amount cannot overflow before
            // the clamp; a step past either end stops at that end.
            const int64_t next = int64_t{std::max(m_amountBox.m_value, 0)} + (more ? kTreasuryStep : -kTreasuryStep);
            m_amountBox.SetValue(static_cast<int>(std::clamp<int64_t>(next, m_amountBox.m_minimum, m_amountBox.m_maximum)));
            Repaint();
        }
        if (m_ok.WasClicked()) {
            m_amountBox.ClearKeyFocus();
            const int32_t gold = std::max(m_amountBox.m_value, 0);
            // An amount of 0 sends nothing, yet OK still leads back to the month's view. The gold
            // is always positive and the flag before it gives the direction, 1 for giving. Nothing
            // is moved here; the command is just queued.
            if (gold != 0)
                Queue(cmd::TownTreasury{static_cast<int32_t>(LocalMerchant()), town->index,
                                        m_treasuryAction == kDonating ? 1 : 0, gold});
            m_treasuryAction = kMonthView;
        }
    }
    // Read last, when the action is settled, so a view switched in this call already gets its own
    // month's figures. While an amount is being chosen, this month's accounts show.
    const std::array<int64_t, kAccountLines> shown = AccountLines(*town, m_treasuryAction == kLastMonthView);
    if (shown != m_shownAccounts || m_treasuryAction != before) {
        m_shownAccounts = shown;
        m_lastDrawTick = 0;
        Repaint();
    }
}

} // namespace velmora
