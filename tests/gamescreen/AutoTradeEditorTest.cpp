// The automatic-route editor in the small one-player game on the generated
// data set: the game screen makes and loads it, the player's ship gets a
// route, and the editor's controls are clicked as the screen hands clicks
// to them. Every order the editor sends is read back from the session's
// outgoing block and, where it matters, run through the command table from
// the player's slot, as a peer would receive it.
#include "parchments/AutoTradeParchment.h"

#include "2DLib/FrameClock.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "kit/CommandRun.h"
#include "kit/SmallGame.h"
#include "kit/Reload.h"
#include "kit/TempDir.h"
#include "parchments/DialogParchment.h"
#include "parchments/ParchmentKit.h"
#include "rules/AutoRouteCommands.h"
#include "rules/AutoRoutes.h"
#include "rules/CrewCommands.h"
#include "rules/Tick.h"
#include "sidemenus/SideMenuShip.h"
#include "ships/RouteStops.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace velmora {
namespace {

using Cmd = CGameCommand;
using P = CAutoTradeParchment;

// One order as the editor sends it: stop, merchant, good, row, amount, price.
struct Order {
    int stop, merchant, good, row;
    int32_t amount, price;
    bool operator==(const Order&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Order& o) {
    return os << "{" << o.stop << ", " << o.merchant << ", " << o.good << ", " << o.row << ", " << o.amount << ", "
              << o.price << "}";
}

constexpr int kGrain = 0;  // counted in loads
constexpr int kBeer = 3;   // counted in barrels
constexpr uint8_t kOfficeTown = 0, kPlainTown = 1;

class AutoTradeEditorTest : public test::DataSetGameFixture {
protected:
    void SetUp() override {
        test::DataSetGameFixture::SetUp();
        ASSERT_TRUE(screen.Init());
        ASSERT_NE(FindWindow<CAutoTradeParchment>(), nullptr);
        ASSERT_TRUE(editor().IsLoaded());
        player = static_cast<uint16_t>(State().seat.localMerchant);
        ASSERT_TRUE(State().world.FindKontor(player, kOfficeTown)) << "the small game gives merchant 0 an office";
        ship = test::AddFleetShip(State(), static_cast<uint8_t>(player), kOfficeTown, "Ana", kShipIdle, 1);
        MakeRoute(State(), ship, kOfficeTown, 1);
        stop = Ship().routeStop;
        ASSERT_NE(stop, kNoIndex);
        Sent();
    }
    void TearDown() override {
        if (FindWindow<CAutoTradeParchment>()) editor().Close();
        test::DataSetGameFixture::TearDown();
    }

    static P& editor() { return *FindWindow<CAutoTradeParchment>(); }
    static CGameState& State() { return TheSession().MutableState(); }
    CShip& Ship() { return *State().ships.GetShip(ship); }
    CRouteStop& Stop(uint16_t s) { return *State().ships.Routes().Get(s); }

    void Open(uint16_t s) {
        editor().Open(s, ship, 0);
        ASSERT_EQ(editor().GetStop(), s);
    }
    static void Frame() {
        g_FrameClock.gameClock += 20;
        editor().Update();
    }
    static void Click(CKestrelButton& b) {
        b.OnMouseEnter(0);
        b.HandleMouseEvent({}, kMouseLeftDown);
        b.HandleMouseEvent({}, kMouseLeftUp);
        b.OnMouseLeave(0);
        Frame();
    }
    static std::vector<Order> Sent() {
        CGameSession& s = TheSession();
        std::vector<Order> out;
        for (const Cmd& c : s.outgoing.Commands()) {
            EXPECT_EQ(c.id, kSetStopOrder);
            out.push_back({Cmd::Lo(c.a1), Cmd::Hi(c.a1), Cmd::Lo(c.a2), Cmd::Hi(c.a2), c.a3, c.a4});
        }
        s.outgoing.Reset();
        return out;
    }
    Order At(int good, int row, int32_t amount, int32_t price) const { return {stop, player, good, row, amount, price}; }

    uint16_t player = 0;
    uint16_t ship = kNoIndex;
    uint16_t stop = kNoIndex;
};

TEST_F(AutoTradeEditorTest, OpeningShowsTheStopAsStoredWhateverOrderItHolds) {
    CRouteStop& s = Stop(stop);
    // A loaded stop: goods 20 to 23 in front, good 6 twice, good 19 missing.
    s.order = {20, 21, 6, 22, 23, 5, 6, 0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18};
    s.amount.fill(0);
    s.limit.fill(0);
    s.amount[kGrain] = kRouteAmountMax;  // buy as much as possible
    s.limit[kGrain] = -50;
    s.amount[1] = -kRouteAmountMax;  // put all into the office
    s.amount[kBeer] = 2100;          // ten barrels and a bit
    s.limit[kBeer] = 40;
    s.amount[2] = 2000 * 5000;       // far above the hold
    s.limit[2] = 7;
    s.amount[4] = 400;               // from the office: no price
    ASSERT_NO_FATAL_FAILURE(Open(stop));

    std::vector<int> rows;
    for (int r = 0; r < P::kRows; ++r) rows.push_back(editor().GetRowGood(r));
    EXPECT_EQ(rows, (std::vector<int>{6, 5, 0, 1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}));

    EXPECT_EQ(editor().GetAction(kGrain), VonStadt);
    EXPECT_EQ(editor().GetAmountBox(kGrain).m_value, P::kMaxShown);
    EXPECT_EQ(editor().GetAmountBox(kGrain).GetText(), std::string("Máx."_cp));
    EXPECT_EQ(editor().GetAmountBox(1).m_value, P::kMaxShown);
    EXPECT_EQ(editor().GetAction(1), AnKontor);
    EXPECT_EQ(editor().GetAmountBox(kBeer).m_value, 10);
    EXPECT_EQ(editor().GetAction(kBeer), AnStadt);
    const int room = Ship().GetCargoRoom(kBarrelUnits) * kBarrelUnits / kLoadUnits;
    EXPECT_EQ(editor().GetAmountBox(2).m_value, room) << "the box shows no more than the hold takes";
    EXPECT_EQ(editor().GetAction(5), NoTrade);
    EXPECT_FALSE(editor().GetAmountBox(5).IsVisible());
    // Office moves show no price and no "mín."/"máx."; price 0 shows "-".
    EXPECT_EQ(editor().GetAction(4), VonKontor);
    EXPECT_EQ(editor().GetPriceBox(4).GetText(), "-");
    for (int g : {1, 4}) {
        EXPECT_FALSE(editor().GetPriceBox(g).IsVisible()) << g;
        EXPECT_FALSE(editor().GetPricePlus(g).IsVisible()) << g;
        EXPECT_TRUE(editor().GetAmountBox(g).IsVisible()) << g;
    }
    EXPECT_TRUE(editor().GetPriceBox(kBeer).IsVisible());
    // Only the action's own button shows.
    for (int a = 0; a < kRouteGoodActions; ++a)
        EXPECT_EQ(editor().GetActionButton(kBeer, a).IsVisible(), a == AnStadt) << a;

    // What a player sees: the title with the town, the headings, the goods'
    // names on their handles, units, limits and the legends.
    test::RecordingPainter painter;
    editor().Draw(0, Point3{});
    std::vector<std::string> texts;
    for (const test::PaintedText& t : painter.texts) texts.push_back(t.text);
    const std::string title =
        std::string("Ruta comercial automática en "_cp) + std::string(State().names.GetTownName(kOfficeTown));
    for (const std::string& want : {title, std::string("Mercancías"_cp), std::string("Cantidad"), std::string("Precio"),
                                    std::string("máx."_cp), std::string("mín."_cp), std::string("Comerciar con ciudad"),
                                    std::string("...Oficina comercial")})
        EXPECT_NE(std::find(texts.begin(), texts.end(), want), texts.end()) << want;
    // "máx." for the purchase, "mín." for the two sales; none for the office moves.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string("mín."_cp)), 2);
    EXPECT_EQ(std::count(texts.begin(), texts.end(), std::string("máx."_cp)), 1);
    EXPECT_EQ(editor().GetHandle(kBeer).GetText(), "cerveza");
    // One unit symbol for each of the five active goods.
    EXPECT_GE(painter.pictures.size(), 5u);
}

TEST_F(AutoTradeEditorTest, StepsAroundTheRingAndAOneStopRouteHasNowhereToGo) {
    ASSERT_NO_FATAL_FAILURE(Open(stop));
    EXPECT_FALSE(editor().GetNextButton().IsEnabled());
    EXPECT_FALSE(editor().GetPreviousButton().IsEnabled());
    // Three stops: "<" opens the stop whose next is this one.
    MakeRoute(State(), ship, kOfficeTown, 3);
    const std::vector<uint16_t> ring = State().ships.Routes().Ring(Ship().routeStop);
    ASSERT_EQ(ring.size(), 3u);
    ASSERT_NO_FATAL_FAILURE(Open(ring[0]));
    EXPECT_TRUE(editor().GetPreviousButton().IsEnabled());
    Click(editor().GetPreviousButton());
    EXPECT_EQ(editor().GetStop(), ring[2]);
    Click(editor().GetNextButton());
    EXPECT_EQ(editor().GetStop(), ring[0]);
    Click(editor().GetNextButton());
    EXPECT_EQ(editor().GetStop(), ring[1]);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(AutoTradeEditorTest, AmountAndPriceStepsSendTheOrderAsShown) {
    CRouteStop& s = Stop(stop);
    s.amount.fill(0);
    s.limit.fill(0);
    s.amount[kBeer] = 0 + 200;  // one barrel, sold at no less than 10,000
    s.limit[kBeer] = 10000;
    s.amount[kGrain] = 2000;    // one load, bought at no more than 1
    s.limit[kGrain] = -1;
    s.amount[6] = -400;         // two barrels into the office
    ASSERT_NO_FATAL_FAILURE(Open(stop));
    const int beerRow = editor().GetRowOfGood(kBeer), grainRow = editor().GetRowOfGood(kGrain);

    // Price plus at 10,000 and minus at 1 stay where they are.
    Frame();
    EXPECT_FALSE(editor().GetPricePlus(kBeer).IsEnabled());
    Click(editor().GetPricePlus(kBeer));
    Click(editor().GetPriceMinus(kGrain));
    for (const Order& o : Sent()) EXPECT_TRUE(o == At(kGrain, grainRow, 2000, -1) || o.price == 10000) << o;
    EXPECT_EQ(editor().GetPriceBox(kBeer).m_value, 10000);
    EXPECT_EQ(editor().GetPriceBox(kGrain).m_value, 1);

    // Amount minus: one barrel to none, none to "Máx.", "Máx." plus gives none.
    Click(editor().GetAmountMinus(kBeer));
    EXPECT_EQ(Sent(), (std::vector<Order>{At(kBeer, beerRow, 0, 10000)}));
    Click(editor().GetAmountMinus(kBeer));
    EXPECT_EQ(Sent(), (std::vector<Order>{At(kBeer, beerRow, kRouteAmountMax, 10000)}));
    EXPECT_EQ(editor().GetAmountBox(kBeer).GetText(), std::string("Máx."_cp));
    Frame();
    EXPECT_FALSE(editor().GetAmountMinus(kBeer).IsEnabled()) << "nothing below \"Máx.\"";
    Click(editor().GetAmountPlus(kBeer));
    EXPECT_EQ(Sent(), (std::vector<Order>{At(kBeer, beerRow, 0, 10000)}));
    // Into the office the amount goes negative, and "Máx." too.
    const int officeRow = editor().GetRowOfGood(6);
    Click(editor().GetAmountPlus(6));
    EXPECT_EQ(Sent(), (std::vector<Order>{At(6, officeRow, -600, 0)}));
    editor().GetAmountBox(6).SetValue(P::kMaxShown);
    Frame();
    EXPECT_EQ(Sent(), (std::vector<Order>{At(6, officeRow, -kRouteAmountMax, 0)}));

    // A typed price of 0 goes as 1 for a sale and as -1 for a purchase.
    editor().GetPriceBox(kBeer).SetValue(0);
    Frame();
    editor().GetPriceBox(kGrain).SetValue(0);
    Frame();
    EXPECT_EQ(Sent(), (std::vector<Order>{At(kBeer, beerRow, 0, 1), At(kGrain, grainRow, 2000, -1)}));

    // "Máx." with five active goods: five orders on five frames.
    s.amount[1] = s.amount[2] = 2000;
    s.limit[1] = s.limit[2] = 30;
    ASSERT_NO_FATAL_FAILURE(Open(stop));
    Click(editor().GetMaxButton());
    std::vector<size_t> perFrame{Sent().size()};
    for (int f = 0; f < 6; ++f) {
        Frame();
        perFrame.push_back(Sent().size());
    }
    EXPECT_EQ(perFrame, (std::vector<size_t>{0, 1, 1, 1, 1, 1, 0}));

    // What the editor sent, run from the player's slot, is what the stop holds.
    editor().GetAmountBox(kBeer).SetValue(3);
    Frame();
    for (const Order& o : Sent())
        EXPECT_TRUE(test::RunCommandFrom(State(),
                                         Cmd(kSetStopOrder, Cmd::Pack16(static_cast<uint16_t>(o.stop), o.merchant),
                                             Cmd::Pack16(static_cast<uint16_t>(o.good), static_cast<uint16_t>(o.row)),
                                             o.amount, o.price),
                                         TheSession().ownSlot));
    EXPECT_EQ(Stop(stop).amount[kBeer], 3 * kBarrelUnits);
}

TEST_F(AutoTradeEditorTest, DraggingAGoodMovesTheRowsBetweenAndSendsOneOrder) {
    ASSERT_NO_FATAL_FAILURE(Open(stop));
    const Rect table = editor().GetChart().GetRect();
    auto drag = [&](int row, int mouseX, int mouseY) {
        CScrollButton& handle = editor().GetHandle(editor().GetRowGood(row));
        handle.SetDragging(true);
        Frame();
        handle.SetPos(handle.GetX(), handle.GetY() + 7);
        g_MouseX = mouseX;
        g_MouseY = mouseY;
        handle.SetDragging(false);
        Frame();
    };
    // Onto itself, and outside the window: nothing moves, nothing is sent.
    Rect row0;
    ASSERT_TRUE(editor().GetChart().GetCellRect(0, 0, row0));
    drag(0, row0.left + 2, row0.top + 2);
    drag(0, editor().GetX() + editor().GetWidth() + 30, table.bottom + 40);
    EXPECT_TRUE(Sent().empty());
    for (int r = 0; r < P::kRows; ++r) EXPECT_EQ(editor().GetRowGood(r), r);

    // The first row dropped below the last goes to row 19; the rest move up.
    drag(0, table.left + 4, table.bottom + 10);
    std::vector<int> rows;
    for (int r = 0; r < P::kRows; ++r) rows.push_back(editor().GetRowGood(r));
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 0}));
    EXPECT_EQ(Sent(), (std::vector<Order>{At(0, 19, 0, 0)}));
    Rect last;
    ASSERT_TRUE(editor().GetChart().GetCellRect(0, 19, last));
    EXPECT_EQ(editor().GetHandle(0).GetY(), last.top) << "the handle snaps into its new row";

    // Undo puts every good back with what it had at opening: 20 orders.
    Click(editor().GetUndoButton());
    const std::vector<Order> undo = Sent();
    ASSERT_EQ(undo.size(), 20u);
    for (int g = 0; g < P::kRows; ++g) {
        EXPECT_EQ(undo[static_cast<size_t>(g)], At(g, g, Stop(stop).amount[static_cast<size_t>(g)],
                                                   Stop(stop).limit[static_cast<size_t>(g)]));
        EXPECT_EQ(editor().GetRowGood(g), g);
    }
}

TEST_F(AutoTradeEditorTest, ActionsCycleByTheOfficeAndTheAllGoodsButtonSendsEveryGood) {
    CMerchant& me = *State().world.GetMerchant(player);
    me.priceLimitsSecond[kBeer] = {77, 33}; // sell at 77, buy at 33
    Stop(stop).amount.fill(0);
    Stop(stop).limit.fill(0);
    ASSERT_NO_FATAL_FAILURE(Open(stop));
    const int row = editor().GetRowOfGood(kBeer);
    editor().GetAmountBox(kBeer).SetValue(4);
    editor().GetAmountBox(kBeer).m_changed = false;
    // With an office: nothing, buy, sell, from the office, to it, nothing.
    const std::vector<std::pair<RouteGoodAction, Order>> cycle = {
        {VonStadt, At(kBeer, row, 800, -33)}, {AnStadt, At(kBeer, row, 800, 77)}, {VonKontor, At(kBeer, row, 800, 0)},
        {AnKontor, At(kBeer, row, -800, 0)},  {NoTrade, At(kBeer, row, 0, 0)}};
    for (const auto& [action, order] : cycle) {
        Click(editor().GetActionButton(kBeer, editor().GetAction(kBeer)));
        EXPECT_EQ(editor().GetAction(kBeer), action);
        EXPECT_EQ(Sent(), (std::vector<Order>{order}));
    }

    // Without an office the all-goods button goes nothing, buy, sell, nothing,
    // one order for every good a click.
    MakeRoute(State(), ship, kPlainTown, 1);
    stop = Ship().routeStop;
    ASSERT_FALSE(State().world.FindKontor(player, kPlainTown));
    ASSERT_NO_FATAL_FAILURE(Open(stop));
    for (RouteGoodAction next : {VonStadt, AnStadt, NoTrade}) {
        Click(editor().GetAllGoodsButton(editor().GetAllGoodsState()));
        EXPECT_EQ(editor().GetAllGoodsState(), next);
        const std::vector<Order> sent = Sent();
        EXPECT_EQ(sent.size(), 20u);
        for (int g = 0; g < P::kRows; ++g) EXPECT_EQ(editor().GetAction(g), next) << g;
        EXPECT_TRUE(editor().GetAllGoodsButton(next).IsVisible());
    }
    // A good left on "from the office" where there is none becomes a sale
    // from the merchant's last sell limit.
    Stop(stop).amount[kBeer] = 400;
    Stop(stop).limit[kBeer] = 0;
    ASSERT_NO_FATAL_FAILURE(Open(stop));
    ASSERT_EQ(editor().GetAction(kBeer), VonKontor);
    Click(editor().GetActionButton(kBeer, VonKontor));
    EXPECT_EQ(editor().GetAction(kBeer), AnStadt);
    EXPECT_EQ(Sent(), (std::vector<Order>{At(kBeer, editor().GetRowOfGood(kBeer), 400, 77)}));
    EXPECT_TRUE(editor().GetPriceBox(kBeer).IsVisible());
}

// A newcomer's first route: pelts set to "Venta" at the first of two stops
// go out as a sale of as much as the hold has, from the merchant's sell
// limit; the stop keeps it through closing and reopening the editor and
// through a save and load. Switched on with no pelts aboard the route has
// no work, stays off and tells the player why.
TEST_F(AutoTradeEditorTest, AnOrderSetInTheEditorStaysAndARouteWithoutWorkSaysWhy) {
    constexpr int kPelts = 9;
    CMerchant& me = *State().world.GetMerchant(player);
    me.priceLimitsSecond[kPelts] = {0, 0}; // a record that remembers no limit
    const auto sellFrom = static_cast<int32_t>(kGoodBasePrice[kPelts] * static_cast<float>(GoodTradeUnit(kPelts)));
    ASSERT_TRUE(test::RunCommandFrom(State(), ToCommand(cmd::AddRouteStop{stop, 1, kPlainTown, ship}), 0));
    ASSERT_NO_FATAL_FAILURE(Open(stop));
    ASSERT_EQ(editor().GetAction(kPelts), NoTrade);
    Click(editor().GetActionButton(kPelts, NoTrade));
    Click(editor().GetActionButton(kPelts, VonStadt));
    ASSERT_EQ(editor().GetAction(kPelts), AnStadt);
    EXPECT_EQ(editor().GetAmountBox(kPelts).GetText(), std::string("Máx."_cp));
    EXPECT_EQ(editor().GetPriceBox(kPelts).m_value, sellFrom);
    const std::vector<Order> sent = Sent();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), At(kPelts, editor().GetRowOfGood(kPelts), kRouteAmountMax, sellFrom));
    for (const Order& o : sent)
        ASSERT_TRUE(test::RunCommandFrom(
            State(),
            ToCommand(cmd::SetStopOrder{static_cast<uint16_t>(o.stop), static_cast<uint16_t>(o.merchant),
                                        static_cast<uint16_t>(o.good), static_cast<uint16_t>(o.row), o.amount, o.price}),
            0));

    Click(editor().GetCloseButton());
    ASSERT_EQ(editor().GetStop(), -1);
    ASSERT_NO_FATAL_FAILURE(Open(stop));
    EXPECT_EQ(editor().GetAction(kPelts), AnStadt) << "the order survives closing the editor";
    EXPECT_EQ(editor().GetAmountBox(kPelts).GetText(), std::string("Máx."_cp));
    EXPECT_EQ(editor().GetPriceBox(kPelts).m_value, sellFrom);
    editor().Close();
    // The stop as a load reads it back from the save.
    CGameState loaded;
    loaded.names = State().names;
    const std::vector<uint8_t> saved = test::SavedGameImage(State());
    ByteReader reader(saved);
    std::string error;
    ASSERT_TRUE(TestSession().LoadGameState(loaded, reader, false, &error)) << error;
    EXPECT_EQ(test::SavedGameImage(loaded), saved) << "saved again, the loaded game gives the bytes it read";
    EXPECT_EQ(loaded.ships.Routes().Get(stop)->amount[kPelts], kRouteAmountMax);
    EXPECT_EQ(loaded.ships.Routes().Get(stop)->limit[kPelts], sellFrom);

    // Nothing to sell and nothing to buy anywhere: the route stays off, and
    // the player reads why instead of watching a ship lie in port.
    std::fill(std::begin(Ship().cargo), std::end(Ship().cargo), 0);
    Ship().RecountCargo();
    ASSERT_TRUE(test::RunCommandFrom(State(), ToCommand(cmd::SetRouteActive{ship, 1}), 0));
    EXPECT_EQ(Ship().autoFlags & 1, 0);
    CDialogParchment& text = *FindWindow<CDialogParchment>();
    ASSERT_TRUE(text.IsShown());
    std::string shown;
    for (const TextLine& line : text.GetLayout().GetLines())
        for (const TextRun& run : line.runs) shown += run.text + " ";
    EXPECT_NE(shown.find("ruta comercial"), std::string::npos) << shown;

}

// The amounts and prices a player sets must be readable: each box lies in
// its own cell, its text within the box and left of the unit symbol, and
// every plus and minus button within its column, where it covers neither a
// box nor the "mín."/"máx." label beside it.
TEST_F(AutoTradeEditorTest, EveryAmountAndPriceIsDrawnInsideItsOwnBox) {
    CRouteStop& st = Stop(stop);
    st.amount.fill(0);
    st.limit.fill(0);
    st.amount[kGrain] = kRouteAmountMax; // "Máx.", bought at no more than 10,000
    st.limit[kGrain] = -10000;
    st.amount[1] = 3 * kLoadUnits;       // three loads sold at no less than 77
    st.limit[1] = 77;
    st.amount[kBeer] = 20 * kBarrelUnits;
    st.limit[kBeer] = 250;
    ASSERT_NO_FATAL_FAILURE(Open(stop));
    test::RecordingPainter painter;
    editor().Draw(0, Point3{});
    const std::vector<uint32_t> frame = FramePixels(0, 0, screenWidth, screenHeight);
    auto inside = [](const Rect& in, int left, int top, int right, int bottom) {
        return left >= in.left && top >= in.top && right <= in.right && bottom <= in.bottom;
    };

    for (int g : {kGrain, 1, kBeer}) {
        const int row = editor().GetRowOfGood(g);
        SCOPED_TRACE(GoodName(g));
        Rect amountCell, priceCell;
        ASSERT_TRUE(editor().GetChart().GetCellRect(3, row, amountCell));
        ASSERT_TRUE(editor().GetChart().GetCellRect(8, row, priceCell));
        // The unit symbol painted in the amount's cell.
        int symbolLeft = amountCell.right;
        for (const test::PaintedPicture& pic : painter.pictures)
            if (pic.dy >= amountCell.top && pic.dy < amountCell.bottom && pic.dx >= amountCell.left &&
                pic.dx < amountCell.right)
                symbolLeft = pic.dx;
        ASSERT_LT(symbolLeft, amountCell.right) << "no unit symbol";

        for (auto [box, cell, right] : {std::tuple{&editor().GetAmountBox(g), amountCell, symbolLeft},
                                        std::tuple{&editor().GetPriceBox(g), priceCell, priceCell.right}}) {
            const int left = box->GetX(), top = box->GetY();
            EXPECT_TRUE(inside(cell, left, top, left + box->GetWidth(), top + box->GetHeight()))
                << box->GetText() << " box " << left << "," << top << " " << box->GetWidth() << "x" << box->GetHeight();
            EXPECT_LE(left + box->GetWidth(), right) << box->GetText() << ": the box runs under the unit symbol";
            // Where its alignment puts the text, measured in its font.
            const int w = GetFont(box->GetFont()).GetTextWidth(box->GetText());
            const int a = box->GetTextAnchor().x;
            const int from = box->GetHAlign() == 1 ? a : box->GetHAlign() == 2 ? a - w : a - w / 2;
            EXPECT_GE(from, 0) << box->GetText();
            EXPECT_LE(from + w, box->GetWidth()) << box->GetText();
            // And the frame shows dark strokes of it there.
            int ink = 0;
            for (int y = top; y < top + box->GetHeight(); ++y)
                for (int x = left; x < left + box->GetWidth(); ++x) {
                    const uint32_t p = frame[static_cast<size_t>(y * screenWidth + x)];
                    ink += ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) < 150;
                }
            EXPECT_GE(ink, 10) << box->GetText() << ": nothing readable in the box";
        }
        for (auto [button, column] : {std::pair{&editor().GetAmountMinus(g), 2}, std::pair{&editor().GetAmountPlus(g), 5},
                                      std::pair{&editor().GetPriceMinus(g), 7}, std::pair{&editor().GetPricePlus(g), 9}}) {
            Rect cell;
            ASSERT_TRUE(editor().GetChart().GetCellRect(column, row, cell));
            EXPECT_GE(button->GetX(), cell.left) << column;
            EXPECT_LE(button->GetX() + button->GetWidth(), cell.right) << column << ": the button covers the next column";
        }
    }
}

// Frames drawn one after another over the program's redraw region: each
// row is drawn as a whole frame would draw it, whatever was clicked or
// pointed at since.
class AutoTradeEditorRedrawTest : public AutoTradeEditorTest {
protected:
    AutoTradeEditorRedrawTest() { redrawRegion = true; }
    // The table's pixels after the next frame, and after a frame drawn whole.
    std::pair<std::vector<uint32_t>, std::vector<uint32_t>> NextAndWhole(const Rect& r, const std::string& name) {
        auto pixels = [&r] {
            std::vector<uint32_t> out;
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) out.push_back(test::PixelAt(x, y));
            return out;
        };
        EXPECT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        std::vector<uint32_t> next = pixels();
        Grab(name + "_next.png");
        g_DisplayConfig.forceRedraw = 1;
        EXPECT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        g_DisplayConfig.forceRedraw = 0;
        Grab(name + "_whole.png");
        return {next, pixels()};
    }
};

TEST_F(AutoTradeEditorRedrawTest, ARowAndTheOneBelowAreRedrawnAsAWholeFrameDrawsThem) {
    CRouteStop& st = Stop(stop);
    st.amount.fill(0);
    st.limit.fill(0);
    st.amount[kBeer] = 20 * kBarrelUnits;
    st.limit[kBeer] = 250;
    ASSERT_NO_FATAL_FAILURE(Open(stop));
    for (int i = 0; i < 2; ++i) ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    // The clicked row and the one below it (the top bar's money, which
    // changes by the clock, shows at the parchment's edge higher up).
    const int row = editor().GetRowOfGood(kBeer);
    Rect clicked, below;
    ASSERT_TRUE(editor().GetChart().GetCellRect(0, row, clicked));
    ASSERT_TRUE(editor().GetChart().GetCellRect(0, row + 1, below));
    const Rect table = editor().GetChart().GetRect();
    const Rect rows{table.left, clicked.top, table.right, below.bottom};
    struct Step {
        const char* what;
        CDrawable* control;
    };
    for (const Step& step : {Step{"amount plus", &editor().GetAmountPlus(kBeer)},
                             Step{"price minus", &editor().GetPriceMinus(kBeer)},
                             Step{"action", &editor().GetActionButton(kBeer, editor().GetAction(kBeer))},
                             Step{"name", &editor().GetHandle(kBeer)}}) {
        SCOPED_TRACE(step.what);
        // The pointer goes to the control, as a player's does, and clicks.
        g_MouseX = step.control->GetX() + step.control->GetWidth() / 2;
        g_MouseY = step.control->GetY() + step.control->GetHeight() / 2;
        ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        test::DataSetGameFixture::Click(*step.control);
        Frame();
        Sent();
        const auto [next, whole] = NextAndWhole(rows, std::string("route_editor_") + step.what);
        int wrong = 0;
        for (size_t i = 0; i < whole.size(); ++i) wrong += next[i] != whole[i];
        EXPECT_EQ(wrong, 0) << "pixels of rows " << row << " and " << row + 1 << " differ from a whole frame";
    }
}

TEST_F(AutoTradeEditorTest, AScriptWithoutATableOrWithAnotherShapeIsRefusedWithAMessage) {
    test::TempDir dir;
    dir.Write("chart.ini", "[Chart3]\r\nColumns = 10\r\nRows = 12\r\nRowHeight = 20\r\n");
    dir.Write("edit.ini", "[Autotradeparchment0]\r\nChartID = 3\r\n[Autotradeparchment1]\r\nChartID = 3\r\nChartFile = " +
                              dir.File("chart.ini") + "\r\n");
    P editor;
    boxes.texts.clear();
    EXPECT_FALSE(editor.Load(dir.File("edit.ini"), 0));
    EXPECT_FALSE(editor.Load(dir.File("edit.ini"), 1));
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_NE(boxes.texts[0].find("ChartFile"), std::string::npos);
    EXPECT_NE(boxes.texts[1].find("20 rows"), std::string::npos);
    editor.Open(stop, ship, 0);
    EXPECT_EQ(editor.GetStop(), -1) << "an editor that did not load does not open";
}

} // namespace
} // namespace velmora

namespace velmora {
namespace {

// The standard map's game under the null video, with the game screen: a
// newcomer's first route, played as he plays it, through the ship menu, the
// route editor and the session's days.
class AutoRouteMonthTest : public test::DataSetGameFixture {
protected:
    AutoRouteMonthTest() {
        standardGame = true;
        standardHome = kLuebeck;
    }
    static constexpr uint8_t kLuebeck = 14, kAalborg = 17;
    static constexpr int kPelts = 9;
    static CGameState& State() { return TheSession().MutableState(); }
    static CSideMenu_Ship& Menu() { return *FindWindow<CSideMenu_Ship>(); }
    static P& Editor() { return *FindWindow<CAutoTradeParchment>(); }
    // A frame of the windows, then the commands they queued run.
    static void Frame() {
        g_FrameClock.gameClock += 20;
        Menu().Update();
        Editor().Update();
        TheSession().ProcessCommands(0);
    }
    static void Press(CKestrelButton& b) {
        Click(b);
        Frame();
    }
    // The town list opened on a row's handle answers with the town.
    static void ChooseTown(int row, uint8_t town) {
        Press(Menu().GetRouteHandle(row));
        CChoiceParchment& list = Menu().GetRouteChoice();
        ASSERT_TRUE(list.IsShown());
        const std::vector<uint8_t>& items = list.GetRequest().items;
        const auto at = std::find(items.begin(), items.end(), town);
        ASSERT_NE(at, items.end());
        list.ChooseRow(static_cast<int>(at - items.begin()));
        Frame();
        Frame();
    }
    // The good's action button clicked until it shows the action.
    static void SetAction(int good, RouteGoodAction want) {
        for (int i = 0; i < kRouteGoodActions && Editor().GetAction(good) != want; ++i)
            Press(Editor().GetActionButton(good, Editor().GetAction(good)));
        ASSERT_EQ(Editor().GetAction(good), want);
        for (int i = 0; i < 4; ++i) Frame();
    }
};

// Pelts bought at Aalborg and sold at Lübeck: the ship sails between the two
// for a month, buying at one and selling at the other. Aalborg's market
// cannot fill a whole hold, so its purchase still has "work" after each
// visit; the ship must sail on to Lübeck all the same, not lie at Aalborg
// until its hold is full.
TEST_F(AutoRouteMonthTest, AShipSetOnARouteInTheEditorSailsBothStopsAndTradesForAMonth) {
    ASSERT_TRUE(screen.Init());
    const uint16_t player = static_cast<uint16_t>(State().seat.localMerchant);
    ASSERT_EQ(State().names.GetTownName(kAalborg), "Aalborg");
    ASSERT_EQ(State().names.GetTownName(kLuebeck), std::string_view("Lübeck"_cp));
    uint16_t ship = kNoIndex;
    for (uint16_t i = 0; i < State().ships.Ships().Size() && ship == kNoIndex; ++i)
        if (const CShip* s = State().ships.GetShip(i); s && s->IsUsed() && s->owner == player) ship = i;
    ASSERT_NE(ship, kNoIndex);
    const CShip& s = *State().ships.GetShip(ship);
    ASSERT_EQ(s.town, kLuebeck);

    // The tavern's captain takes the ship, as the tavern's page hires him.
    const uint16_t captain = State().world.GetTown(kLuebeck)->FindTavernCaptain(State().ships, player);
    TheSession().QueueCommand(cmd::HireCaptain{captain, ship, kLuebeck});
    TheSession().ProcessCommands(0);
    ASSERT_TRUE(s.HasCaptain(State().ships));

    // Ship menu, route tab, Aalborg and Lübeck.
    Menu().ShowSelection(ShipSelection{{ship}, 0});
    for (int i = 0; i < 200 && Menu().GetSlideState() != CMenuBase::kOpen; ++i) Frame();
    Press(Menu().GetPageButton(CSideMenu_Ship::kRouteBtn));
    ASSERT_EQ(Menu().GetTab(), CSideMenu_Ship::kRouteTab);
    ASSERT_NO_FATAL_FAILURE(ChooseTown(0, kAalborg));
    ASSERT_NO_FATAL_FAILURE(ChooseTown(1, kLuebeck));
    ASSERT_EQ(Menu().GetRouteCount(), 2);

    // "Mercancías" on each stop: pelts bought at Aalborg for no more than
    // a price typed into its box, sold at Lübeck for no less than another.
    for (const auto& [row, action, price] : {std::tuple{0, VonStadt, 1500}, std::tuple{1, AnStadt, 300}}) {
        Press(Menu().GetRouteGoodsButton(row));
        ASSERT_GE(Editor().GetStop(), 0) << row;
        ASSERT_NO_FATAL_FAILURE(SetAction(kPelts, action));
        Editor().GetPriceBox(kPelts).SetValue(price);
        Frame();
        Press(Editor().GetCloseButton());
        Frame();
    }
    const std::vector<uint16_t> ring = State().ships.Routes().Ring(s.routeStop);
    ASSERT_EQ(ring.size(), 2u);
    EXPECT_EQ(State().ships.Routes().Get(ring[0])->limit[kPelts], -1500);
    EXPECT_EQ(State().ships.Routes().Get(ring[1])->limit[kPelts], 300);

    // "Ruta comercial": the mark shows and the ship sets out.
    Press(Menu().GetRouteToggle());
    Frame();
    EXPECT_TRUE(s.autoFlags & 1);
    EXPECT_TRUE(Menu().IsRouteRunningShown());

    // A month in eighths of a day: the ports it lay in, one entry a visit,
    // and the pelts it bought and sold in each town.
    const int32_t cashBefore = State().world.GetMerchant(player)->cash;
    std::vector<uint8_t> ports;
    std::map<uint8_t, int> bought, sold;
    int32_t pelts = s.cargo[kPelts];
    for (int step = 0; step < 31 * 8; ++step) {
        const int32_t now = static_cast<int32_t>(State().world.tick);
        TheSession().QueueCommand(CGameCommand(kAdvanceTimeMsg, now, now + int32_t(kTicksPerDay / 8), 0, 0));
        TheSession().ProcessCommands(0);
        if (s.town == CRouteStop::kNoTown) continue;
        if (ports.empty() || ports.back() != s.town) ports.push_back(s.town);
        if (s.cargo[kPelts] > pelts) bought[s.town] += s.cargo[kPelts] - pelts;
        if (s.cargo[kPelts] < pelts) sold[s.town] += pelts - s.cargo[kPelts];
        pelts = s.cargo[kPelts];
    }
    ASSERT_GE(ports.size(), 4u) << "the ship sails between its stops";
    for (size_t k = 1; k < ports.size(); ++k) EXPECT_EQ(ports[k], ports[k - 1] == kAalborg ? kLuebeck : kAalborg) << k;
    EXPECT_EQ(ports[1], kAalborg) << "from Lübeck to the first stop with work";
    EXPECT_GE(bought[kAalborg], 2 * GoodTradeUnit(kPelts));
    EXPECT_GE(sold[kLuebeck], 2 * GoodTradeUnit(kPelts));
    EXPECT_EQ(bought.size() + sold.size(), 2u) << "pelts bought only at Aalborg, sold only at Lübeck";
    EXPECT_NE(State().world.GetMerchant(player)->cash, cashBefore);
    EXPECT_TRUE(s.autoFlags & 1) << "the route still runs";
}

} // namespace
} // namespace velmora
