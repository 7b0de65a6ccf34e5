// The supply contact: the town's man for a supply contract the player took
// at the town hall. The player hands over goods from his office and his
// ships in port, up to what is still owed; he is paid per unit at once, or
// for a bonus contract a premium when all is in. One delivery a talk, then
// the contact answers with what is paid and what is still to come.
#include "buildings/TavernParchment.h"

#include "2DLib/TextLayout.h"
#include "buildings/BuildingMenu.h"
#include "buildings/BuildingTexts.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "rules/TavernCommands.h"
#include "rules/TavernOffers.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {

constexpr int kSupplyFont = 1;
constexpr int kSupplyLeft = 1;
constexpr int kSupplyCentred = 3;
constexpr int kSupplyLineHeight = 20;
constexpr int kSupplyGap = 2;
// PrepareSupply leaves this much between neighbouring controls, and DrawSupplierPage puts the unit
// symbol inside it, 2 pixels after the field. A wider symbol needs a larger value here.
constexpr int kSupplyFieldGap = 16; // room for the unit symbol after a field
// Room for "Mercancías" and the longest good's name before the supply row.
constexpr int kSupplyLabels = 95;

// One piece of an answer line: a text, or a symbol in its own colours.
struct SupplyPiece {
    std::string text;
    // Zero means a text piece. With any other value the row helper in DrawSupplierAnswer draws the
    // symbol and ignores `text`.
    int icon = 0;
};

// The format must take exactly one unsigned number, as "de %u" with 40 gives "de 40". Longer
// results are cut at 95 characters.
std::string SupplyNumber(const char* format, uint32_t value) {
    char text[96];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The format must take day, month name and year in that order, as %u, %s, %u. `full` picks the
// long month name over the short one.
std::string SupplyDate(const char* format, uint32_t tick, bool full) {
    uint8_t day = 0, month = 1;
    uint16_t year = 0;
    TicksToDate(tick, &day, &month, &year);
    const std::string name(full ? FullMonthName(month) : ShortMonthName(month));
    char text[96];
    std::snprintf(text, sizeof text, format, unsigned(day), name.c_str(), unsigned(year));
    return text;
}

int SupplyUnitSymbol(int good) { return IsLoadGood(good) ? kLoadSymbolId : kBarrelSymbolId; }

// The contact's name over both his pages.
std::string SupplyTitle(const CGameState& state, const SupplyTerms& terms) {
    return "Conversar con " + std::string(state.names.GetFirstName(terms.firstName)) + " " +
           std::string(state.names.GetFamilyName(terms.familyName));
}

} // namespace

// ---- Opening ---------------------------------------------------------------------

void CTavernParchment::PrepareSupply() {
    // The controls stand at three quarters of the page's height, below the greeting that
    // DrawSupplierPage starts near the middle.
    const int w = GetWidth(), top = GetHeight() * 3 / 4;
    // Four controls and the three gaps between them, the same set the loop below places. With
    // widths of 60, 20, 20 and 60 the row is 160 + 48 = 208, so on a page 500 wide it would start
    // at 146. A control added to the loop must be added here too, or the row is no longer centred.
    const int row = m_storage.GetWidth() + kSupplyFieldGap + m_supplyLess.GetWidth() + kSupplyFieldGap +
                    m_supplyMore.GetWidth() + kSupplyFieldGap + m_supplyRequest.GetWidth();
    // Centred, unless that would run into the words left of it (the
    // heading and the good's name).
    int x = std::max((w - row) / 2, kTextLeft + kSupplyLabels);
    for (CDrawable* c : {static_cast<CDrawable*>(&m_storage), static_cast<CDrawable*>(&m_supplyLess),
                         static_cast<CDrawable*>(&m_supplyMore), static_cast<CDrawable*>(&m_supplyRequest)}) {
        PlaceControl(*c, x, top);
        x += c->GetWidth() + kSupplyFieldGap;
    }
    // Nothing can be asked for until OnDeliverSupplies has worked out the real limit from the
    // stock and the contract.
    m_supplyRequest.m_maximum = 0;
    m_supplyRequest.SetValue(0);
    // The contract of the last talk, counted again for this visit.
    RefreshSupplyAvailable();
}

// Shows again the controls that OnDeliverSupplies hides after a delivery, and reads the contract
// afresh. The contract has to be in place before the last call, which takes the good to count from
// it.
void CTavernParchment::EnterSupplyPage() {
    for (CDrawable* c : {static_cast<CDrawable*>(&m_supplyRequest), static_cast<CDrawable*>(&m_storage),
                         static_cast<CDrawable*>(&m_supplyLess), static_cast<CDrawable*>(&m_supplyMore),
                         static_cast<CDrawable*>(&m_action)})
        c->SetVisible(true);
    // Both are cleared before the lookup, so that without a town the page doesn't go on with the
    // contract of an earlier talk.
    m_supply.event = 0xFFFF;
    m_supply.contract = {};
    if (const CTown* town = Town())
        m_supply.event = GetSupplyContract(State(), *town, static_cast<uint16_t>(LocalMerchant()), m_supply.contract);
    RefreshSupplyAvailable();
}

// Counts what the player has at hand of the contract's good. It reads m_supply.contract and does
// not load it, so a change of contract must come first.
void CTavernParchment::RefreshSupplyAvailable() {
    const SupplyTerms terms = ReadSupplyContract(m_supply.contract);
    // The test for a negative town comes before the cast: -1 as a uint8_t would become 255 and
    // name some other town.
    m_supply.available = GetTown() < 0 ? 0
                                       : SupplyAtHand(State(), static_cast<uint16_t>(LocalMerchant()),
                                                      static_cast<uint8_t>(GetTown()), terms.good);
}

// ---- The delivery -------------------------------------------------------------------

void CTavernParchment::OnDeliverSupplies() {
    // One pass over the page's controls: check the contract, renew the limit, take the typed
    // number, apply the arrows, and look at the button last. In that order a click on the button
    // delivers the number settled in this same pass.
    const CTown* town = Town();
    const auto player = static_cast<uint16_t>(LocalMerchant());
    // The contract can be gone while the page is open. The talk ends here, before the numbers of
    // the old contract are used for a command.
    if (!town || !HasSupplyContractFor(State(), *town, player)) {
        LeavePerson();
        return;
    }
    // Counted again on each pass, as the stock may have changed since the page was entered.
    RefreshSupplyAvailable();
    const SupplyTerms terms = ReadSupplyContract(m_supply.contract);
    // The smaller of stock and debt is the limit: 30 at hand with 12 owed allows 12, 5 at hand
    // with 12 owed allows 5.
    const int maximum = std::min<int>(m_supply.available, terms.remaining);
    m_supplyRequest.m_maximum = std::max(maximum, 0);
    // An empty field, or one that doesn't start with a number, reads as 0, which turns the button
    // off below.
    int requested = std::atoi(m_supplyRequest.GetText().c_str());
    // The number can exceed the limit by typing or because the limit has shrunk. With 12 in the
    // field and a limit of 9, both the field and `requested` become 9, so the page shows what
    // would be delivered.
    if (requested > m_supplyRequest.m_maximum) {
        requested = m_supplyRequest.m_maximum;
        m_supplyRequest.SetValue(requested);
    }
    // The step changes `requested` and the field together, since the storage figure and the button
    // below go by `requested`. The tests stop the arrows at the limit and at 0.
    if (m_supplyMore.WasClicked() && requested < m_supplyRequest.m_maximum) m_supplyRequest.SetValue(++requested);
    if (m_supplyLess.WasClicked() && requested > 0) m_supplyRequest.SetValue(--requested);
    // The storage field shows what would be left after the delivery: 30 at hand and 12 asked for
    // leave 18.
    const std::string left = std::to_string(m_supply.available - requested);
    // Comparing the texts first keeps the page from being repainted on passes where the number
    // stands still. The repainted part begins one line above the field, to take in the headings,
    // and GetY() is taken off because the part is given relative to the page.
    if (m_storage.GetText() != left) {
        m_storage.SetText(left);
        RepaintPart(0, m_storage.GetY() - GetY() - kSupplyLineHeight, GetWidth(), m_storage.GetY() - GetY() + 30);
    }
    m_action.Enable(requested != 0);
    // The second test drops a click that comes with 0 asked for, so that no empty delivery is
    // queued.
    if (!m_action.WasClicked() || requested == 0) return;

    for (CDrawable* c : {static_cast<CDrawable*>(&m_action), static_cast<CDrawable*>(&m_supplyRequest),
                         static_cast<CDrawable*>(&m_storage), static_cast<CDrawable*>(&m_supplyLess),
                         static_cast<CDrawable*>(&m_supplyMore)})
        c->SetVisible(false);
    // Kept for DrawSupplierAnswer, which takes it off the contract's remaining units. The contract
    // is not read again here, so its figure is still the one from before the delivery: 20 owed and
    // 12 delivered are shown as 8 to come.
    m_supply.delivered = requested;
    Queue(cmd::DeliverSupplies{player, m_supply.event, requested});
    // As the limit is no higher than the debt, this holds when the whole rest is handed over. It
    // picks the closing answer over the reminder.
    m_supply.complete = requested >= terms.remaining;
    m_page = kSupplyReply;
    Repaint();
    // What was just handed over comes off the limit, so 12 delivered out of 12 leaves 0, and the
    // field starts again from 0.
    m_supplyRequest.m_maximum = std::max(m_supplyRequest.m_maximum - requested, 0);
    m_supplyRequest.SetValue(0);
    if (CBuildingMenu* menu = TavernMenu()) menu->ClearPageButtons();
}

// ---- Drawing ------------------------------------------------------------------------

void CTavernParchment::DrawSupplierPage(std::vector<Line>& lines) const {
    const CGameState& state = State();
    const SupplyTerms terms = ReadSupplyContract(m_supply.contract);
    lines.push_back({0, 0, kSupplyCentred, SupplyTitle(state, terms), -1});
    const int left = GetX() + kTextLeft, middle = GetY() + GetHeight() / 2, width = GetWidth() - 2 * kTextLeft;
    const std::string good(GoodName(terms.good));
    std::string greeting;
    if (terms.bonus) {
        // The merchant's number is checked against the count before the lookup. If there is no
        // such merchant the greeting stays empty, and the lines below move up to its place.
        const CMerchant* me = LocalMerchant() < state.world.GetMerchantCount()
                                  ? state.world.GetMerchant(static_cast<uint16_t>(LocalMerchant()))
                                  : nullptr;
        if (me) {
            char text[256];
            // The strings made for the arguments live until the call ends, so their c_str()
            // pointers are good here but could not be kept for later.
            std::snprintf(text, sizeof text, "\"Bienvenido, %s %s %s,",
                          std::string(RankTitle(me->GetHomeTownLevel(), (me->isMale & 1) != 0)).c_str(),
                          std::string(state.names.GetFirstName(me->firstNameIndex)).c_str(),
                          std::string(state.names.GetFamilyName(me->familyNameIndex)).c_str());
            greeting = text;
        }
    } else {
        greeting = GreetingB();
    }
    lines.push_back({left, middle - 30, kSupplyLeft, greeting, kSupplyFont, 0, 0, width, kSupplyLineHeight});
    // Measured with the same text, top, width and line height as the line pushed above, so the two
    // must change together. With the middle at 300 the greeting starts at 270. If it takes two
    // lines of 20 it ends at 310, and the next words stand at 330 and 350.
    const int end = FormattedEnd(greeting, middle - 30, width, kSupplyLineHeight);
    if (terms.bonus) {
        lines.push_back({left, end + 20, kSupplyLeft, "Te he estado esperando. Tengo curiosidad por", kSupplyFont});
        lines.push_back({left, end + 40, kSupplyLeft, std::string("ver que cantidad de "_cp) + good + std::string(" me has traído.\""_cp),
                         kSupplyFont});
    } else {
        lines.push_back({left, end + 20, kSupplyLeft, "Me alegra mucho verte.", kSupplyFont});
        lines.push_back({left, end + 40, kSupplyLeft, std::string("¿Tienes "_cp) + good + std::string(" para mí?\""_cp), kSupplyFont});
    }
    // The supply row: headings over it, the unit after each number.
    const int rowY = m_storage.GetY(), above = rowY - kSupplyLineHeight;
    lines.push_back({left, above, kSupplyLeft, std::string("Mercancías"_cp), kSupplyFont});
    // The headings are centred over their fields by the fields' own positions, so they follow when
    // PrepareSupply places the row elsewhere.
    lines.push_back({m_storage.GetX() + m_storage.GetWidth() / 2, above, kSupplyCentred, std::string("Almacén"_cp),
                     kSupplyFont});
    lines.push_back({m_supplyRequest.GetX() + m_supplyRequest.GetWidth() / 2, above, kSupplyCentred, "Mercader",
                     kSupplyFont});
    const int unit = SupplyUnitSymbol(terms.good);
    for (const CDrawable* field : {static_cast<const CDrawable*>(&m_storage), static_cast<const CDrawable*>(&m_supplyRequest)})
        lines.push_back({field->GetX() + field->GetWidth() + kSupplyGap, rowY, kSupplyLeft, {}, kSupplyFont, unit, 0});
    lines.push_back({left, rowY, kSupplyLeft, good, kSupplyFont});
}

// Picks one of four answers by whether the contract is complete and whether it pays a bonus. All
// figures come from the contract as read on entering and from the units just delivered, not from
// the outcome of the queued command.
void CTavernParchment::DrawSupplierAnswer(std::vector<Line>& lines) const {
    const SupplyTerms terms = ReadSupplyContract(m_supply.contract);
    lines.push_back({0, 0, kSupplyCentred, SupplyTitle(State(), terms), -1});
    const int left = GetX() + kTextLeft;
    int y = GetY() + GetHeight() / 2;
    const std::string good(GoodName(terms.good));
    const int unit = SupplyUnitSymbol(terms.good);
    // Unsigned, to fit the %u formats. Under a fixed price the payment shown is price times
    // delivered, 30 times 12 making 360. The bonus is price times the contract's total.
    const uint32_t price = terms.price;
    // Held at 0 before the cast, because a negative rest would turn into a huge unsigned number.
    const uint32_t owed = static_cast<uint32_t>(std::max<int>(terms.remaining - m_supply.delivered, 0));
    // A line of pieces, each 2 pixels after the one before, `step` below
    // the line before (the first at the middle).
    auto row = [&](int step, const std::vector<SupplyPiece>& pieces) {
        // The steps add up: each call moves down from the previous row, so changing one step
        // shifts the rows after it as well.
        y += step;
        int x = left;
        for (const SupplyPiece& p : pieces) {
            int w = 0;
            // The piece's width comes from the picture or from the text measured in the font it is
            // drawn in. A text 80 wide at x 10 puts the next piece at 92.
            if (p.icon != 0) {
                int h = 0;
                PictureSize(p.icon, 0, w, h);
                lines.push_back({x, y, kSupplyLeft, {}, kSupplyFont, p.icon, 0});
            } else {
                w = DefaultTextMetrics().TextWidth(kSupplyFont, p.text);
                lines.push_back({x, y, kSupplyLeft, p.text, kSupplyFont});
            }
            x += w + kSupplyGap;
        }
    };
    const SupplyPiece money{{}, kMoneyIcon}, perUnit{{}, unit};
    // The order of the tests matters: the next branch asks for completion alone and counts on
    // finished bonus contracts having been taken here.
    if (m_supply.complete && terms.bonus) {
        row(0, {{"Gracias por entregar el suministro dentro del plazo establecido."}});
        // The premium covers the whole contract, not just the last delivery: a total of 50 at 30
        // gives 1500, with the 30 per unit in brackets after it.
        row(20, {{SupplyNumber("Recibirás tu premio de %u"_cp.data(), uint32_t{terms.total} * price)},
                 money,
                 {SupplyNumber("(%u", price)},
                 money,
                 {"por"},
                 perUnit,
                 {good + ")"}});
        row(20, {{SupplyDate("el %u de %s de %u.", terms.due, false)}});
        row(20, {{"Ha sido un placer realizar negocios contigo."}});
    } else if (m_supply.complete) {
        row(0, {{"\"Te doy las gracias por el suministro,"}});
        row(20, {{"le daremos un buen uso."}});
        row(30, {{std::string("Como acordamos, aquí tienes por"_cp)}, perUnit, {good}});
        row(20, {{SupplyNumber("el precio fijo de %u", price)}, money, {"."}});
        row(40, {{std::string("Adiós.\""_cp)}});
    } else if (terms.bonus) {
        // Nothing is said to be paid here, as a bonus contract pays when all is in. The rows give
        // the units still owed, the premium per unit and the last date.
        row(0, {{"\"Estoy satisfecho con los suministros entregados hasta la fecha."}});
        row(30, {{SupplyNumber("Cuando entregues los %u", owed)}, perUnit, {good}});
        row(20, {{std::string("restantes, obtendrás una prima"_cp)}});
        row(20, {{SupplyNumber("de %u", price)}, money, {"por"}, perUnit});
        row(30, {{"Tienes hasta el"}});
        row(20, {{SupplyDate("%u. %s %u.\"", terms.due, true)}});
    } else {
        // The thanks follow the payment on a line of their own: together
        // they would run past the paper's edge.
        row(0, {{SupplyNumber("\"Te ofrezco %u", price * static_cast<uint32_t>(m_supply.delivered))}, money});
        row(20, {{"Gracias por los suministros entregados hasta el momento."}});
        row(20, {{SupplyNumber("Por favor, recuerda %u", owed)}, perUnit, {good}});
        row(20, {{std::string("que todavía faltan algunos."_cp)}});
        row(30, {{"Deben ser entregados el"}});
        row(20, {{SupplyDate("%u de %s de %u\"", terms.due, true)}});
    }
}

} // namespace velmora
