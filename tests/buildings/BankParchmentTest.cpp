// The money lender's window in a one-player game on the generated data set:
// the player's home town has a lender with offers and townspeople who ask
// for loans; the window opens on the town view's town, and every click it
// turns into a command is read back from the session's outgoing block and
// run through the game's own handlers.
#include "buildings/BankParchment.h"

#include "2DLib/TextLayout.h"
#include "buildings/BankMenu.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "gamescreen/DataSetGame.h"
#include "kit/ConvoyKit.h"
#include "gamescreen/GameWindows.h"
#include "rules/BankCommands.h"
#include "rules/BankDeals.h"
#include "rules/CompanyShares.h"
#include "rules/GameCommand.h"
#include "rules/Tick.h"
#include "parchments/StatisticsParchment.h"
#include "sidemenus/LetterText.h"
#include "sidemenus/SideMenuStatistik.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Tests share one rhythm: OpenOn brings up a page, PressRow selects, Act presses the action
// button, Sent drains what was posted, and Execute applies it. Posting and applying are separate
// steps, so a test can look at the command before the game state changes.
class BankParchmentTest : public test::DataSetGameFixture {
protected:
    // Pins the figures the lender judges a customer by, his cash, company value, penalty weeks and
    // loans owed, so that a test changes just the one it is about. The pointers me and town point
    // into the session's world and stay in use throughout the test.
    void SetUp() override {
        test::DataSetGameFixture::SetUp();
        ASSERT_TRUE(screen.Init());
        ASSERT_NE(FindWindow<CBankParchment>(), nullptr);
        CGameState& state = State();
        player = static_cast<uint16_t>(state.seat.localMerchant);
        me = state.world.GetMerchant(player);
        ASSERT_NE(me, nullptr);
        home = me->homeTown;
        town = state.world.GetTown(home);
        ASSERT_NE(town, nullptr);
        ASSERT_TRUE(FindWindow<CLightningView>() && FindWindow<CLightningView>()->ShowsTown(home));
        me->cash = 100000;
        me->companyValue = 1'000'000;
        me->penaltyWeeks = 0;
        me->accounts[kAccLoansOwed] = 0;
        // The lender offers 5000 for 8 weeks and 9000 for 12; a woman and a
        // man ask for 3000 over 6 weeks and 60,000 over 10.
        town->creditOffers = {};
        // Byte 3 holds the weeks and bytes 4 and 5 the amount, low byte first: 0x88, 0x13 is
        // 0x1388, or 5000. The 60,000 asked for below is 0xEA60, which fits two bytes only when
        // read as unsigned.
        town->creditOffers[0].bytes = {0, 0, 0, 8, 0x88, 0x13};
        town->creditOffers[1].bytes = {0, 0, 0, 12, 0x28, 0x23};
        town->borrowerRequests = {};
        town->borrowerRequests[0].bytes = {1, 0x83, 4, 6, 0xB8, 0x0B};
        town->borrowerRequests[1].bytes = {2, 0x05, 7, 10, 0x60, 0xEA};
        window().SetSession(&TheSession());
        // Throws away commands left in the outgoing block by the set-up, so the first Sent() of a
        // test returns its own clicks alone.
        Sent();
    }

    CBankParchment& window() { return *FindWindow<CBankParchment>(); }
    CGameState& State() { return TheSession().MutableState(); }

    // Also switches the page of a window that is already open. A failed ASSERT in here leaves just
    // this helper, which is why callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test as
    // well.
    void OpenOn(int page) {
        if (!window().IsShown()) window().Open();
        ASSERT_TRUE(window().IsShown());
        window().SetPage(page);
        window().Update();
    }
    static void Click(CKestrelButton& b) {
        b.OnMouseEnter(0);
        b.HandleMouseEvent({}, kMouseLeftDown);
        b.HandleMouseEvent({}, kMouseLeftUp);
    }
    // The action button pressed, the frame that reads it and the next.
    void Act() {
        // The click is sent whether or not the button is visible or enabled. Tests of a refusal
        // depend on this: they press anyway and then expect no command.
        Click(window().GetActionButton());
        window().Update();
        window().Update();
    }
    // Copies the commands before the reset empties the block. Two calls in a row therefore give
    // the new commands first and then nothing, and a test must keep the result if it needs it
    // again.
    std::vector<CGameCommand> Sent() {
        CGameSession& s = TheSession();
        std::vector<CGameCommand> out(s.outgoing.Commands().begin(), s.outgoing.Commands().end());
        s.outgoing.Reset();
        return out;
    }
    // A press on a row: the offer blocks of page 0 start 20 pixels above
    // the list's top, the others at it.
    void PressRow(int row) {
        // Turns a row number into a point inside that row for the page now showing, so the right
        // page must be open first. The list starts at half the window's height. On the loan offers
        // row 0 is hit at top - 15, and row 1 one kOfferBlock lower. The share pages use the
        // default branch.
        CBankParchment& w = window();
        const int top = w.GetY() + w.GetHeight() / 2;
        int y = top + 1;
        switch (w.GetState()) {
        case CBankParchment::kTakeLoan: y = top - 20 + row * CBankParchment::kOfferBlock + 5; break;
        case CBankParchment::kRepayLoan: y = top + row * DefaultTextMetrics().FontHeight(1) + 1; break;
        case CBankParchment::kGrantLoan: y = top + row * CBankParchment::kRequestBlock + 1; break;
        default: y = top + row * CBankParchment::kShareBlock + 1; break;
        }
        w.HandleMouseEvent({w.GetX() + 60, y, 0}, kMouseLeftDown);
        // The selection is read by the tests after this frame, so a press and its result belong
        // together here.
        w.Update();
    }
    // Looks for the text inside each page text separately; a phrase that is split over two texts
    // is not found.
    bool Shows(std::string_view text) const {
        const std::vector<std::string> texts = FindWindow<CBankParchment>()->PageTexts();
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& t) { return t.find(text) != std::string::npos; });
    }
    std::string AllTexts() const {
        std::string all;
        for (const std::string& t : FindWindow<CBankParchment>()->PageTexts()) all += t + " | ";
        return all;
    }
    // A loan the player owes in a town, due on a tick.
    uint16_t Debt(uint8_t in, int32_t total, uint32_t due) {
        // Takes a slot in the event queue for the due tick and fills it in place, clearing the
        // parameters first so nothing from an earlier use of the slot remains. The lender is
        // nobody, meaning no merchant. The returned index is what a repayment command later names
        // the debt by.
        const uint16_t i = State().events.ScheduleIndex(due);
        CEvent& ev = *State().events.GetEvent(i);
        ev.type = EREIGNIS_KREDITE;
        ev.params.fill(0);
        ev.SetI32At(loan::kRepayment, total);
        ev.SetU8At(loan::kLender, loan::kNobody);
        ev.SetU8At(loan::kDebtor, static_cast<uint8_t>(player));
        ev.SetU8At(loan::kTown, in);
        return i;
    }
    // Runs a queued command through the game's own check and handler.
    bool Execute(CGameCommand cmd) {
        // The command is a copy, so stamping the host as sender leaves the caller's record as it
        // was posted. A command the table does not accept returns false and never reaches the
        // handler.
        cmd.sender = kHostSlot;
        if (!GameCommandTable().Accepts(State(), cmd)) return false;
        ExecuteCommand(State(), cmd);
        return true;
    }
    // A town where the player has neither an office nor a ship.
    uint8_t OtherTown() {
        // Walks the player's own chain of ships for every town. A ship counts by its town field
        // alone, whatever its state, so the town found is free of ships at sea that still name it.
        for (uint32_t t = 0; t < State().world.GetTownCount(); ++t) {
            bool ship = false;
            State().ships.Ships().ForEachInChain(me->firstShip, &CShip::nextOfOwner,
                                                 [&](uint16_t, const CShip& s) { ship = ship || s.town == t; });
            if (t != home && !ship && !State().world.FindKontor(player, static_cast<uint16_t>(t)))
                return static_cast<uint8_t>(t);
        }
        // The function returns a value, so it can't use a fatal ASSERT; the failure is recorded
        // and home is returned just to let the test run on.
        ADD_FAILURE() << "no town without the player";
        return home;
    }

    uint16_t player = 0;
    CMerchant* me = nullptr;
    uint8_t home = 0;
    CTown* town = nullptr;
};

TEST_F(BankParchmentTest, TheLenderRefusesBadPayersHighDebtsAndAFourthLoan) {
    // The field offers is compared with GetOfferCount, which gives either a number of offers or
    // one of the refusal codes. The checks below take a value above 0 to mean that offers are
    // listed.
    struct Case {
        const char* what;
        int debts;
        uint8_t penaltyWeeks;
        int32_t companyValue;
        int offers;
        std::vector<std::string> lines;
    };
    // The refusal for high debts addresses the player by name and town, so the expected line is
    // built from the game's name lists.
    const std::string first(me->GetFirstName(State().names)), family(me->GetFamilyName(State().names));
    const std::string homeName(State().names.GetTownName(home));
    // Three debts are a different kind of refusal from the other two: both offers are still
    // counted, but neither can be taken. In the third case a company value of 1000 is enough to be
    // refused with no debt at all.
    const Case cases[] = {
        {"three debts", 3, 0, 1'000'000, 2, {std::string("\"Deberías devolver este préstamo"_cp), "antes de solicitar uno nuevo.\""}},
        {"a bad payer", 0, 2, 1'000'000, CBankParchment::kBadPayer,
         {std::string("\"En este momento no te puedo ofrecer ningún préstamo.\""_cp),
          std::string("\"Por desgracia no puedo ofrecerte un préstamo debido"_cp), "a tu mala fama de pagador.\""}},
        {"debts too high", 0, 0, 1000, CBankParchment::kDebtsTooHigh,
         {std::string("\"En este momento no te puedo ofrecer ningún préstamo.\""_cp),
          "\\f1_\"" + first + " " + family + "\nde " + homeName + std::string(", créeme, me gustaría mucho ayudarte."_cp)}},
        {"two offers", 0, 0, 1'000'000, 2, {std::string("Están disponibles los siguientes préstamos:"_cp), std::string("La devolución asciende a"_cp)}},
    };
    // The old debts are given another debtor and stay in the queue, so the loop over the pending
    // indices does not disturb what it walks. The window is closed after each case and opened
    // afresh on the new figures.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Yesterday's debts settled: nobody owes them any more.
        for (uint16_t i : State().events.PendingIndices())
            if (State().events.GetEvent(i)->type == EREIGNIS_KREDITE)
                State().events.GetEvent(i)->SetU8At(loan::kDebtor, loan::kNobody);
        for (int d = 0; d < c.debts; ++d) Debt(home, 1000, State().world.tick + 5000);
        me->penaltyWeeks = c.penaltyWeeks;
        me->companyValue = c.companyValue;
        ASSERT_NO_FATAL_FAILURE(OpenOn(CBankParchment::kTakeLoan));
        EXPECT_EQ(window().GetOfferCount(), c.offers);
        for (const std::string& line : c.lines) EXPECT_TRUE(Shows(line)) << line << " in " << AllTexts();
        PressRow(0);
        // The button must be both visible and enabled, and that only with offers listed and fewer
        // than three debts: two debts would still allow a loan.
        EXPECT_EQ(window().GetActionButton().IsVisible() && window().GetActionButton().IsEnabled(), c.offers > 0 && c.debts < 3);
        Act();
        // Act pressed the button in every case, so a refusal has to hold back the command too, not
        // just change the look of the page.
        EXPECT_EQ(Sent().empty(), !(c.offers > 0 && c.debts < 3));
        window().Close();
    }
}

TEST_F(BankParchmentTest, TheThirdLoanCarriesTheOfferAndRaisesTheCash) {
    // Two debts leave room for exactly one more loan, which makes this the third and last.
    Debt(home, 1000, State().world.tick + 5000);
    Debt(home, 1000, State().world.tick + 6000);
    ASSERT_NO_FATAL_FAILURE(OpenOn(CBankParchment::kTakeLoan));
    ASSERT_EQ(window().GetOfferCount(), 2);
    EXPECT_TRUE(Shows("durante un período de 12 semanas."_cp)) << AllTexts();
    EXPECT_TRUE(Shows("Interés semanal"_cp)) << AllTexts();
    PressRow(1);
    ASSERT_EQ(window().GetSelectedRow(), 1);
    // Copied before Act, because the press leaves the offer page and the terms are needed for the
    // comparisons after it.
    const CLoanTerms offer = window().GetTerms()[1];
    Act();
    const std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, kGrantLoan);
    EXPECT_EQ(sent[0].ArgBytes(), offer.Pack()) << "the offer's 16 bytes, unchanged";
    EXPECT_EQ(window().GetState(), CBankParchment::kLoanReceived);
    EXPECT_TRUE(Shows("\"Has recibido el préstamo.\""_cp)) << AllTexts();
    EXPECT_TRUE(Shows("Éste es el 3º préstamo que has recibido. No puedo ofrecerte más."_cp)) << AllTexts();
    EXPECT_FALSE(window().GetActionButton().IsVisible());

    // Read after the click and just before the handler runs, so the difference measured is the
    // handler's alone.
    const int32_t cash = me->cash;
    ASSERT_TRUE(Execute(sent[0]));
    EXPECT_EQ(me->cash, cash + offer.amount);
    EXPECT_EQ(State().events.ListDebtsOf(player).size(), 3u);
    // Packing, unpacking and packing again must give the same bytes; otherwise the receiver would
    // grant other terms than the window showed.
    const CLoanTerms::Bytes packed = offer.Pack();
    EXPECT_EQ(CLoanTerms::Unpack(packed).Pack(), packed);
}

// A month of a player in debt: a two-week loan taken at the lender's
// window, his cash run below nothing, goods left in his office. On the
// loan's day he is told to repay within ten days; ten days on the lender
// seizes his office's goods and tells him so; and the statistics' balance
// shows the loan among his other income and its repayment among his other
// expenses.
TEST_F(BankParchmentTest, ALoanFallsDueIsSeizedAndStandsInTheBalance) {
    // Shortens the first offer from 8 weeks to 2. Fourteen days and the ten days of grace end on
    // day 24, inside the 30 days run below; with 8 weeks the loan would not even fall due.
    town->creditOffers[0].bytes[3] = 2;
    ASSERT_NO_FATAL_FAILURE(OpenOn(CBankParchment::kTakeLoan));
    PressRow(0);
    const CLoanTerms offer = window().GetTerms()[0];
    Act();
    const std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    ASSERT_TRUE(Execute(sent[0]));
    window().Close();
    // These are copies of the events. Repayment and due tick are taken now because the debt is
    // gone from the queue once the seizure has paid it.
    const std::vector<CEvent> debts = State().events.ListDebtsOf(player);
    ASSERT_EQ(debts.size(), 1u);
    const int32_t repayment = debts[0].I32At(loan::kRepayment);
    const uint32_t due = debts[0].dueTick;

    me->cash = -8444;
    // Goods the town's market takes (the small game's town opens it), worth
    // more than the debt.
    town->buildingFlags |= TownBuildings::kMarketOpen;
    // Finds the first good of which 40 trade units would bring more than the repayment in this
    // town, at the game's own prices. The lot has to cover the debt completely, or a remainder
    // would be left and the checks on a settled debt would fail.
    int good = 0;
    int32_t lot = 0;
    for (; good < kGoodsCount; ++good) {
        lot = 40 * GoodTradeUnit(good);
        if (State().prices.GetSaleRevenue(State().world, good, home, lot) > repayment) break;
    }
    // If no good is worth enough the loop ends at kGoodsCount, which must not be used as an index
    // into the stock below.
    ASSERT_LT(good, kGoodsCount);
    // With true as the last argument the office is created if the player has none here, so the
    // result can be used directly.
    CKontor& office = *State().world.FindKontor(player, home, true);
    office.stock[static_cast<size_t>(good)] = lot;

    // The letters of the month, each with the day it came.
    constexpr uint8_t kSeizureLetter = 19;
    std::vector<std::pair<uint32_t, uint16_t>> letters;
    const uint32_t start = State().world.tick;
    // Advances one day at a time and compares the letter list before and after, which dates a
    // letter to the day it came. The tick has already moved on when the day is noted, so the first
    // round records day 1, not 0.
    for (int day = 0; day < 30; ++day) {
        const std::vector<uint16_t> before = State().letters.ListOf(player);
        AdvanceTime(State(), State().world.tick + kTicksPerDay);
        for (uint16_t l : State().letters.ListOf(player))
            if (std::find(before.begin(), before.end(), l) == before.end()) {
                const uint8_t type = State().letters.GetLetter(l)->type;
                // Other letters may arrive in the same month; they are left out so that they can't
                // upset the count of two.
                if (type == BRIEFSINN_SCHULDENREPAY || type == kSeizureLetter)
                    letters.emplace_back((State().world.tick - start) / kTicksPerDay, l);
            }
    }
    // Rounds up to match the days noted above: a debt due exactly 14 days after the start gives
    // 14, and one tick later gives 15, the round in which that tick is passed.
    const uint32_t dueDay = (due - start + kTicksPerDay - 1) / kTicksPerDay;
    // Fatal, because the checks below index both letters.
    ASSERT_EQ(letters.size(), 2u) << "a notice and a seizure";
    const auto body = [&](uint16_t l) {
        LetterComposition c;
        EXPECT_TRUE(ComposeLetter(State(), l, c));
        return c.body;
    };
    EXPECT_EQ(letters[0].first, dueDay);
    EXPECT_EQ(State().letters.GetLetter(letters[0].second)->type, BRIEFSINN_SCHULDENREPAY);
    EXPECT_NE(body(letters[0].second).find("vence hoy.\nTienes que devolverlo en los próximos 10 días."_cp),
              std::string::npos)
        << body(letters[0].second);
    EXPECT_EQ(letters[1].first, dueDay + 10);
    EXPECT_EQ(State().letters.GetLetter(letters[1].second)->type, kSeizureLetter);
    EXPECT_NE(body(letters[1].second)
                  .find("se va a proceder al embargo en la ciudad de " + std::string(State().names.GetTownName(home))),
              std::string::npos)
        << body(letters[1].second);
    // The seizure letter has a passage for a debt that is not cancelled; its absence shows that
    // the goods covered everything.
    EXPECT_EQ(body(letters[1].second).find("no ha sido cancelada"), std::string::npos) << "settled";
    // The whole lot goes, although it was chosen to be worth more than the repayment.
    EXPECT_EQ(office.stock[static_cast<size_t>(good)], 0) << "sold to the town for the debt";
    EXPECT_TRUE(State().events.ListDebtsOf(player).empty()) << "the goods paid it";

    CStatisticsParchment& balance = FindWindow<CSideMenu_Statistik>()->GetWindow();
    balance.Open();
    const auto& rows = balance.GetBalanceRows();
    // Must hold before rows 10 and 18 are read. Both carry the same label, "Varios", so only the
    // row number tells other income from other expenses.
    ASSERT_EQ(rows.size(), size_t(CStatisticsParchment::kBalanceRows));
    EXPECT_EQ(rows[10].label, "Varios");
    EXPECT_EQ(rows[10].value, std::to_string(offer.amount)) << "the loan received";
    EXPECT_EQ(rows[18].label, "Varios");
    EXPECT_EQ(rows[18].value, std::to_string(repayment)) << "its repayment";
    balance.Close();
}

TEST_F(BankParchmentTest, ADebtIsRepaidFromWhereThePlayerStands) {
    const uint8_t other = OtherTown();
    // Due on the 5th of a month: written "05.".
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    // TicksToDate counts months from 1 and DateToTicks from 0, so passing the month straight on
    // means the following month. March, 3, becomes April; December, 12 % 12 = 0, becomes January.
    // With the year raised by one the date lies ahead in either case.
    TicksToDate(State().world.tick, &day, &month, &year);
    const uint32_t due = DateToTicks(5, month % 12, static_cast<uint16_t>(year + 1));
    const uint16_t there = Debt(other, 4000, due);
    ASSERT_NO_FATAL_FAILURE(OpenOn(CBankParchment::kRepayLoan));
    EXPECT_TRUE(Shows("Tienes pendientes las siguientes deudas")) << AllTexts();
    EXPECT_TRUE(Shows("05. ")) << AllTexts();
    EXPECT_TRUE(Shows("4000\\C")) << AllTexts();

    // Selectable only with an office there, a ship lying there, or when it
    // is the town shown.
    PressRow(0);
    EXPECT_EQ(window().GetSelectedRow(), -1) << "nothing of his in the debt's town";
    // The ship is moved by writing its fields. Its old town and state are kept so that it can be
    // put back before the office is tried on its own.
    CShip& s = *State().ships.GetShip(test::ShipAtSea(State(), static_cast<uint8_t>(player), 100, 100));
    const uint8_t shipTown = s.town;
    const uint16_t shipState = s.state;
    s.town = other;
    // The town already matches here; what still bars the row is that the ship is at sea.
    s.state = kShipAtSea;
    PressRow(0);
    EXPECT_EQ(window().GetSelectedRow(), -1) << "a ship at sea";
    s.state = kShipIdle;
    PressRow(0);
    EXPECT_EQ(window().GetSelectedRow(), 0) << "a ship lying there";
    s.town = shipTown;
    s.state = shipState;
    // No new press: with the ship gone the next frame drops the selection by itself, so the
    // condition is checked again while the page is open and not just at the click.
    window().Update();
    EXPECT_EQ(window().GetSelectedRow(), -1);
    State().world.FindKontor(player, other, true);
    PressRow(0);
    EXPECT_EQ(window().GetSelectedRow(), 0) << "an office there";

    // Short of gold: refused on the page, nothing posted.
    me->cash = 3999;
    // The purse holds 3999 for a debt of 4000, one coin short.
    Act();
    EXPECT_TRUE(Sent().empty());
    // The page moves on to kLoanRepaid for a refusal as well as for a success. Only its text and
    // the outgoing block tell the two apart.
    EXPECT_EQ(window().GetState(), CBankParchment::kLoanRepaid);
    EXPECT_TRUE(Shows("\"No tienes el oro suficiente para devolver el préstamo.\""_cp)) << AllTexts();

    // Exactly the amount owed is enough, and leaves him with 0.
    me->cash = 4000;
    ASSERT_NO_FATAL_FAILURE(OpenOn(CBankParchment::kRepayLoan));
    PressRow(0);
    Act();
    const std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, kSettleLoan);
    EXPECT_EQ(sent[0].a1, player);
    // The debt is named by its event index, the one Debt returned, not by its row on the page.
    EXPECT_EQ(sent[0].a2, there);
    EXPECT_TRUE(Shows("El préstamo de 4000"_cp)) << AllTexts();
    ASSERT_TRUE(Execute(sent[0]));
    EXPECT_EQ(me->cash, 0);

    // The scroll bar shows from ten debts on.
    for (int n = 0; n < 9; ++n) Debt(home, 100, State().world.tick + 3000 + n);
    ASSERT_NO_FATAL_FAILURE(OpenOn(CBankParchment::kRepayLoan));
    // Nine, not ten: the 4000 repaid above no longer counts, which shows that the handler really
    // removed the debt.
    EXPECT_EQ(window().GetDebtCount(), 9);
    EXPECT_FALSE(window().GetDebtList().m_scrollbar.IsVisible());
    Debt(home, 100, State().world.tick + 4000);
    ASSERT_NO_FATAL_FAILURE(OpenOn(CBankParchment::kRepayLoan));
    EXPECT_TRUE(window().GetDebtList().m_scrollbar.IsVisible());
}

TEST_F(BankParchmentTest, GrantingALoanChoosesItsInterestAndPostsTheLevel) {
    ASSERT_NO_FATAL_FAILURE(OpenOn(CBankParchment::kGrantLoan));
    // On this page the same count stands for the townspeople asking, two from the set-up.
    ASSERT_EQ(window().GetOfferCount(), 2);
    // The article comes from the borrower: the first asker is a woman.
    EXPECT_TRUE(Shows("La maestro mercader")) << AllTexts();
    EXPECT_TRUE(Shows("El patrono")) << AllTexts();

    window().Close();

    // A merchant played here without an office in the town: the page says
    // so and offers no buttons.
    uint16_t stranger = 0;
    while (stranger < State().world.GetMerchantCount() && State().world.FindKontor(stranger, home)) ++stranger;
    ASSERT_LT(stranger, State().world.GetMerchantCount());
    // The window plays for whoever sits in the local seat, so changing the seat is enough to see
    // the page as another merchant. He gets plenty of gold, so that the missing office is the one
    // thing in his way.
    State().seat.localMerchant = stranger;
    State().world.GetMerchant(stranger)->cash = 100000;
    ASSERT_NO_FATAL_FAILURE(OpenOn(CBankParchment::kGrantLoan));
    EXPECT_FALSE(window().HasOffice());
    PressRow(0);
    Act();
    // The first press of the action button only opens the choice of interest; a loan is posted by
    // a second press, and here that button is not shown.
    EXPECT_EQ(window().GetState(), CBankParchment::kChooseInterest);
    EXPECT_TRUE(Shows("Tienes que residir en esta ciudad")) << AllTexts();
    EXPECT_FALSE(window().GetActionButton().IsVisible());
    EXPECT_FALSE(window().GetPlusButton().IsVisible());
    window().Close();
    // The rest of the test spends the player's own gold, so the seat has to be his again.
    State().seat.localMerchant = player;

    // With an office, but 60,000 asked with 50,000 in hand.
    State().world.FindKontor(player, home, true);
    me->cash = 50000;
    ASSERT_NO_FATAL_FAILURE(OpenOn(CBankParchment::kGrantLoan));
    // Row 1 is the man asking for 60,000.
    PressRow(1);
    Act();
    EXPECT_TRUE(Shows("Tendrás que pedir tú mismo un préstamo"_cp)) << AllTexts();
    EXPECT_FALSE(window().GetPlusButton().IsVisible());

    // The purse is still 50,000, which covers the 3000 of row 0, so the same page now offers the
    // interest buttons.
    ASSERT_NO_FATAL_FAILURE(OpenOn(CBankParchment::kGrantLoan));
    PressRow(0);
    Act();
    ASSERT_TRUE(window().CanAfford());
    EXPECT_EQ(window().GetActionButton().GetText(), "Confirmar");
    EXPECT_TRUE(Shows("Normal")) << AllTexts();
    // The level stops at 0 and 4; every step prices the loan anew.
    std::vector<int> rates;
    // The page starts at "Normal", level 2. Three presses down give levels 1, 0, 0 as rates[0] to
    // rates[2]; five presses up give 1, 2, 3, 4, 4 as rates[3] to rates[7]. The comparisons below
    // pick out the last real step and the stopped one at both ends.
    for (int step = 0; step < 3; ++step) {
        Click(window().GetMinusButton());
        window().Update();
        rates.push_back(window().GetChosenTerms().rate);
    }
    EXPECT_EQ(window().GetInterestLevel(), 0);
    EXPECT_FALSE(window().GetMinusButton().IsEnabled());
    EXPECT_TRUE(Shows("Muy bajo")) << AllTexts();
    for (int step = 0; step < 5; ++step) {
        Click(window().GetPlusButton());
        window().Update();
        rates.push_back(window().GetChosenTerms().rate);
    }
    EXPECT_EQ(window().GetInterestLevel(), 4);
    EXPECT_FALSE(window().GetPlusButton().IsEnabled());
    EXPECT_LT(rates[1], rates[0]);
    EXPECT_EQ(rates[2], rates[1]) << "no step below 0";
    EXPECT_GT(rates[6], rates[5]);
    EXPECT_EQ(rates[7], rates[6]) << "no step above 4";
    EXPECT_TRUE(Shows(". Total a devolver")) << AllTexts();

    Act();
    const std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // Copies the command's arguments into the array type that Unpack takes, so the terms are read
    // back as a receiver would read them.
    const CLoanTerms posted = CLoanTerms::Unpack([&] {
        CLoanTerms::Bytes b{};
        const auto args = sent[0].ArgBytes();
        std::copy(args.begin(), args.end(), b.begin());
        return b;
    }());
    EXPECT_EQ(posted.lender, player);
    // The borrower is one of the townspeople, so 255 stands where a merchant's number would be.
    EXPECT_EQ(posted.borrower, 255);
    EXPECT_EQ(posted.Level(), 4);
    EXPECT_EQ(posted.Slot(), 3);
    EXPECT_EQ(window().GetState(), CBankParchment::kGrantConfirmed);
    EXPECT_TRUE(Shows("Muy alto")) << AllTexts();
    ASSERT_TRUE(Execute(sent[0]));
    // Just the 3000 lent leaves the purse; the interest is part of what comes back later.
    EXPECT_EQ(me->cash, 50000 - 3000);

    // Page 5: four rows a loan; the scroll bar from four loans on.
    ASSERT_NO_FATAL_FAILURE(OpenOn(CBankParchment::kGrantedLoans));
    ASSERT_EQ(window().GetLoans().size(), 1u);
    EXPECT_TRUE(Shows("\\f1_Para la maestro mercader")) << AllTexts();
    EXPECT_FALSE(window().GetGrantedList().m_scrollbar.IsVisible());
    // Debt makes the player the debtor, so both sides are rewritten: he becomes the lender and no
    // merchant the debtor. With the loan granted above that makes four.
    for (int n = 0; n < 3; ++n) {
        const uint16_t i = Debt(home, 500, State().world.tick + 7000 + n);
        State().events.GetEvent(i)->SetU8At(loan::kLender, static_cast<uint8_t>(player));
        State().events.GetEvent(i)->SetU8At(loan::kDebtor, loan::kNobody);
    }
    // The list grows on an ordinary frame, without the page being set again.
    window().Update();
    EXPECT_EQ(window().GetLoans().size(), 4u);
    EXPECT_TRUE(window().GetGrantedList().m_scrollbar.IsVisible());
}

TEST_F(BankParchmentTest, SharesAreBoughtWhenCoveredAndSoldWithoutLeavingThePage) {
    // Buying back the last of his own shares: "todas".
    CShareOffer own;
    own.company = static_cast<uint8_t>(player);
    own.count = 10;
    own.seller = kShareMarket;
    own.buyer = static_cast<uint8_t>(player);
    own.price = 5000;
    // The stake is what the buyer holds before the deal: 90 and the 10 bought make 100, the whole
    // company.
    own.stake = 90;
    EXPECT_EQ(CShareOffer::Unpack(own.Pack()), own);
    // Fixes the layout of the command: company, count, seller and buyer packed into the first
    // argument, price in the second and stake in the third.
    const CGameCommand record = ToCommand(cmd::TradeShares::Of(own));
    EXPECT_EQ(record.id, kTradeShares);
    EXPECT_EQ(record.a1, CGameCommand::Pack8(own.company, 10, kShareMarket, own.buyer));
    EXPECT_EQ(record.a2, 5000);
    EXPECT_EQ(record.a3, 90);

    // Ten of his own shares lie on the market, all on offer: too dear at
    // first, then bought back.
    const uint16_t market = State().events.ScheduleIndex(State().world.tick + 20 * kTicksPerDay);
    // The market's shares live in the event queue as a block with a company, a holder, a count and
    // the part of it on offer.
    CEvent& block = *State().events.GetEvent(market);
    block.type = EREIGNIS_ANTEILE;
    block.params.fill(0);
    block.SetU8At(kShareCompany, static_cast<uint8_t>(player));
    block.SetU8At(kShareHolder, kShareMarket);
    block.SetU8At(kShareCount, 10);
    block.SetU8At(kShareAvailable, 10);
    me->cash = 0;
    ASSERT_NO_FATAL_FAILURE(OpenOn(CBankParchment::kBuyShares));
    ASSERT_EQ(window().GetSharesForSale().size(), 1u);
    EXPECT_TRUE(Shows("10% de tu propia empresa")) << AllTexts();
    PressRow(0);
    EXPECT_EQ(window().GetSelectedRow(), 0);
    // The row can be selected without the gold for it; it is the button that stays disabled.
    EXPECT_FALSE(window().GetActionButton().IsEnabled()) << "not covered";
    Act();
    EXPECT_TRUE(Sent().empty());
    me->cash = 10'000'000;
    // Kept before the purchase, since the price is needed after the page has changed.
    const CShareOffer lot = window().GetSharesForSale()[0];
    // Act presses before its own first frame, so the button needs this one to be enabled for the
    // new purse.
    window().Update();
    Act();
    std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].a1, ToCommand(cmd::TradeShares::Of(lot)).a1);
    EXPECT_EQ(sent[0].a2, ToCommand(cmd::TradeShares::Of(lot)).a2);
    // The window worked out the stake itself: 10 shares on the market leave 90 with the player.
    EXPECT_EQ(sent[0].a3, 90);
    EXPECT_EQ(window().GetState(), CBankParchment::kSharesBought);
    EXPECT_TRUE(Shows("Ahora posees todas las acciones.")) << AllTexts();
    ASSERT_TRUE(Execute(sent[0]));
    EXPECT_EQ(me->cash, 10'000'000 - static_cast<int32_t>(lot.price));

    // The sell page: his own company first, wanted by nobody at 0 %.
    ASSERT_NO_FATAL_FAILURE(OpenOn(CBankParchment::kSellShares));
    ASSERT_FALSE(window().GetHoldings().empty());
    EXPECT_EQ(window().GetHoldings()[0].company, player);
    // How many shares find a buyer is decided by the game's own rules on the generated data, so
    // both texts are provided for.
    if (window().GetHoldings()[0].count == 0)
        EXPECT_TRUE(Shows("\\f1_De momento, a nadie le interesa comprar acciones de tu empresa ")) << AllTexts();
    else
        EXPECT_TRUE(Shows("% de tu empresa\npor ")) << AllTexts();

    // Selling leaves the page as it is; the list is read again.
    const int count = static_cast<int>(window().GetHoldings()[0].count);
    // With nobody wanting the shares there is nothing to sell, and the selling steps are skipped.
    if (count > 0) {
        PressRow(0);
        Act();
        sent = Sent();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(window().GetState(), CBankParchment::kSellShares);
        ASSERT_TRUE(Execute(sent[0]));
        // Read again after the handler has run: the page must still be the sell page, where a
        // purchase would have moved on to its own confirmation.
        window().Update();
        EXPECT_EQ(window().GetState(), CBankParchment::kSellShares);
    }

    // A purchase on 1 April at midday: the dividend of 1 July.
    const uint32_t april = DateToTicks(1, 3, 1301) + kTicksPerDay / 2;
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    // Bought on the day of a payment, the shares wait for the next one. The month passed in is
    // counted from 0, so 3 is April, and the one read back from 1, so 7 is July.
    TicksToDate(CBankParchment::NextDividendTick(april), &day, &month, &year);
    EXPECT_EQ(day, 1);
    EXPECT_EQ(month, 7);
    EXPECT_EQ(year, 1301);
    // Month 9 is October here. From 2 October the next payment is 1 January, so the year has to
    // move on to 1302 as well.
    TicksToDate(CBankParchment::NextDividendTick(DateToTicks(2, 9, 1301)), &day, &month, &year);
    EXPECT_EQ(month, 1) << "after October, January";
    EXPECT_EQ(year, 1302);
}

} // namespace
} // namespace velmora
