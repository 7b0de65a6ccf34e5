// The statistics side menu and its window over the generated data set with
// the null video: the money bag unrolls the menu on the balance, the
// categories switch the page buttons, the pages build their lines, tables
// and info lines from the statistics history, and the window never writes
// the history it shows.
#include "ui/FrontEnd.h"
#include "app/OptionsScreen.h"
#include "common/Cp1252.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "kit/DrawnTexts.h"
#include "parchments/GoodsDisplayOrder.h"
#include "parchments/ParchmentKit.h"
#include "parchments/StatisticsParchment.h"
#include "sidemenus/SideMenuStatistik.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "ui/WindowRegistry.h"
#include "world/GameSettings.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/PriceModel.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

namespace velmora {
namespace {

using Window = CStatisticsParchment;

TEST(StatisticsBalanceRange, PeriodsEndBeforeTodayAndReachBack) {
    const struct {
        int period;
        StatisticsDate today, start, end;
        int taken = -1;  // samples a young game has of the period
    } cases[] = {
        {0, {1, 0, 1350}, {2, 11, 1349}, {31, 11, 1349}},  // "4 semanas" on 1 January
        {0, {15, 4, 1350}, {15, 3, 1350}, {14, 4, 1350}},
        {0, {1, 2, 1350}, {30, 0, 1350}, {28, 1, 1350}},   // back across a short February
        {1, {15, 4, 1350}, {1, 1, 1350}, {30, 3, 1350}},   // "3 meses" on 15 May
        {2, {10, 1, 1350}, {1, 7, 1349}, {31, 0, 1350}},
        {3, {1, 0, 1350}, {1, 0, 1349}, {31, 11, 1349}},
        {0, {15, 4, 1350}, {5, 4, 1350}, {14, 4, 1350}, 10},  // a game begun on 5 May
        {0, {3, 2, 1350}, {28, 1, 1350}, {2, 2, 1350}, 3},
        {3, {10, 1, 1350}, {1, 11, 1349}, {31, 0, 1350}, 2},  // begun in December
    };
    for (const auto& c : cases) {
        StatisticsDate start, end;
        Window::BalanceRange(c.period, c.today, start, end, c.taken);
        EXPECT_EQ(start, c.start) << c.period << " on " << c.today.day << "." << c.today.month + 1;
        EXPECT_EQ(end, c.end) << c.period << " on " << c.today.day << "." << c.today.month + 1;
    }
}

TEST(StatisticsValueAxis, TheStepIsTheFirstTallerThanOneAndAHalfLines) {
    // Loads at 0.01 pixels a unit: 2000 is 20 pixels, enough for 15.
    EXPECT_EQ(Window::ValueStep(2000, 0.01, 15), 2000);
    EXPECT_EQ(Window::ValueStep(2000, 0.005, 15), 4000);
    EXPECT_EQ(Window::ValueStep(2000, 0.001, 15), 20000);
    EXPECT_EQ(Window::ValueStep(1, 0.001, 15), 20000);
    EXPECT_EQ(Window::ValueStep(1000, 1.0, 15), 1000);
}

class StatisticsInGame : public test::DataSetGameFixture {
protected:
    CGameState& State() { return TheSession().MutableState(); }
    CTown& Town(int t) { return *State().world.GetTown(uint32_t(t)); }
    // Days of history: `fill` sets the day's figures, then the day's
    // sample is taken and the calendar moves on.
    void RunDays(int days, const std::function<void(int day)>& fill = {}) {
        CGameState& state = State();
        for (int d = 0; d < days; ++d) {
            if (fill) fill(d);
            state.statistics.Sample(state.world);
            state.world.tick += kTicksPerDay;
            state.world.UpdateDate();
        }
    }
    // The five towns grow, each at its own pace.
    void GrowingTowns(int day) {
        for (int t = 0; t < 5; ++t) Town(t).citizens = {100 + day * (t + 1), 200, 300, 10 * t};
    }
    CSideMenu_Statistik& Menu() { return *FindWindow<CSideMenu_Statistik>(); }
    Window& Win() { return FindWindow<CSideMenu_Statistik>()->GetWindow(); }
    void OpenMenu() {
        ASSERT_NE(screen.GetMoneyAnim(), nullptr);
        Click(*screen.GetMoneyAnim());
        for (int frame = 0; frame < 400 && Menu().GetSlideState() != CMenuBase::kOpen; ++frame)
            ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
        ASSERT_EQ(Menu().GetSlideState(), CMenuBase::kOpen);
        ASSERT_TRUE(Win().IsShown());
    }
    void Frame() { ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue); }
    void WaitClosed() {
        for (int frame = 0; frame < 400 && Menu().GetSlideState() != CMenuBase::kClosed; ++frame) Frame();
        ASSERT_EQ(Menu().GetSlideState(), CMenuBase::kClosed);
    }
    // Shows a page through the menu's buttons.
    void ShowPage(int page) {
        int category = 0;
        while (CSideMenu_Statistik::kCategoryStart[size_t(category) + 1] <= page) ++category;
        if (Menu().GetCategory() != category) {
            Click(Menu().GetCategoryButton(category));
            Frame();
        }
        Click(Menu().GetPageButton(page - CSideMenu_Statistik::kCategoryStart[size_t(category)]));
        Frame();
        ASSERT_EQ(Win().GetPage(), page);
    }
    std::vector<uint8_t> StatisticsBytes() {
        ByteWriter w;
        State().statistics.Save(w);
        return w.Data();
    }
    // What the window writes when drawn, as the player reads it.
    struct Painting {
        std::vector<test::PaintedText> texts;
    };
    Painting Paint() {
        test::RecordingPainter recorder;
        Win().Draw(kRdxBackBuffer, Point3{});
        return Painting{recorder.texts};
    }
    static bool Painted(const Painting& painter, std::string_view text, int font = -1) {
        for (const test::PaintedText& p : painter.texts)
            if (p.text == text && (font < 0 || p.font == font)) return true;
        return false;
    }
};

// The money bag unrolls the menu on the company's category and the balance;
// a one-player game runs at its slowest meanwhile, and gets its speed back
// when the menu rolls up unless the player chose another.
TEST_F(StatisticsInGame, TheMoneyBagOpensTheBalanceAndSlowsTheGame) {
    ASSERT_TRUE(screen.Init());
    Frame();
    ASSERT_NE(FindWindow<CSideMenu_Statistik>(), nullptr);
    COptionsScreen options;
    SetFrontEndScreen(FrontEndScreen::Options, &options);
    g_GameOptions.gameSpeed = 2;
    OpenMenu();
    EXPECT_EQ(Menu().GetCategory(), 2);
    EXPECT_EQ(Win().GetPage(), Window::kBalancePage);
    EXPECT_EQ(Menu().GetRememberedSpeed(), 2);
    EXPECT_EQ(g_GameOptions.gameSpeed, 5);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Menu().GetPageButton(i).IsVisible(), i < 5) << i;
    // All seven rows lie on the screen, within the player's reach.
    for (int i = 0; i < 7; ++i)
        EXPECT_LE(Menu().GetPageButton(i).GetY() + Menu().GetPageButton(i).GetHeight(), screenHeight) << i;
    EXPECT_TRUE(Menu().GetPageButton(0).IsChecked());
    // The balance shows its periods, the charts' controls stay hidden.
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Win().GetBalanceButton(i).IsVisible());
        EXPECT_FALSE(Win().GetPeriodButton(i).IsVisible());
        EXPECT_FALSE(Win().GetComparisonButton(i).IsVisible());
    }
    EXPECT_TRUE(Win().GetBalanceButton(0).IsChecked());

    // The competition has three pages.
    Click(Menu().GetCategoryButton(3));
    Frame();
    for (int i = 0; i < 7; ++i) EXPECT_EQ(Menu().GetPageButton(i).IsVisible(), i < 3) << i;
    ShowPage(17);
    // A click on the page shown builds nothing again and keeps its tick.
    const int builds = Win().GetBuildCount();
    Click(Menu().GetPageButton(1));
    Frame();
    EXPECT_EQ(Win().GetBuildCount(), builds);
    EXPECT_TRUE(Menu().GetPageButton(1).IsChecked());

    // The slowest speed reaches the clock as a command; the window's close
    // button rolls the menu up and the speed comes back while the slowest
    // is still set.
    for (int frame = 0; frame < 50 && TheSession().msPerTick != kSpeedMsPerTick[5]; ++frame) Frame();
    EXPECT_EQ(TheSession().msPerTick, kSpeedMsPerTick[5]);
    Click(Win().GetCloseButton());
    Frame();
    EXPECT_FALSE(Win().IsShown());
    EXPECT_NE(Menu().GetSlideState(), CMenuBase::kOpen);
    EXPECT_EQ(g_GameOptions.gameSpeed, 2);
    WaitClosed();

    // Opened again, a speed the player chose meanwhile stays.
    OpenMenu();
    g_GameOptions.gameSpeed = 3;
    TheSession().msPerTick = kSpeedMsPerTick[3];
    Menu().CloseIfActive();
    EXPECT_EQ(g_GameOptions.gameSpeed, 3);
    SetFrontEndScreen(FrontEndScreen::Options, nullptr);
}

TEST_F(StatisticsInGame, AGameOfSeveralPlayersKeepsItsSpeed) {
    State().settings.gameType = CGameSettings::kHotseat;
    ASSERT_TRUE(screen.Init());
    Frame();
    COptionsScreen options;
    SetFrontEndScreen(FrontEndScreen::Options, &options);
    g_GameOptions.gameSpeed = 1;
    OpenMenu();
    EXPECT_EQ(g_GameOptions.gameSpeed, 1);
    EXPECT_EQ(Menu().GetRememberedSpeed(), -1);
    // The next player's turn at this computer rolls the menu up.
    GameView().ShowTownForTurn(0);
    EXPECT_EQ(Menu().GetSlideState(), CMenuBase::kClosing);
    EXPECT_FALSE(Win().IsShown());
    SetFrontEndScreen(FrontEndScreen::Options, nullptr);
}

// Leaving the town in view rolls the statistics up; the ship menu stays.
TEST_F(StatisticsInGame, LeavingThePlaceRollsTheMenuUp) {
    ASSERT_TRUE(screen.Init());
    Frame();
    OpenMenu();
    const int other = FindWindow<CLightningView>()->GetTown() == 1 ? 2 : 1;
    FindWindow<CLightningView>()->ShowTown(uint16_t(other), true, false, true, true);
    EXPECT_EQ(Menu().GetSlideState(), CMenuBase::kClosing);
}

// After 40 days of a merchant's sales the balance of "4 semanas" sums the
// last 30 days; the page is rebuilt when a new day is sampled, and the
// window leaves the history as it found it.
TEST_F(StatisticsInGame, TheBalanceSumsThePeriodAndIsGrabbed) {
    CGameState& state = State();
    CMerchant& me = *state.world.GetMerchant(uint16_t(state.seat.localMerchant));
    RunDays(40, [&](int day) {
        me.accounts[kAccOwnSales] = 100 + day;
        me.accounts[kAccOwnPurchases] = 60;
        me.accounts[kAccWagesStat] = 7;
        me.accounts[kAccRunningCostsStat] = 3;
        me.accounts[kAccRentsReceivedStat] = 20;
        me.companyValue = 1000 * day;
    });
    ASSERT_TRUE(screen.Init());
    Frame();
    OpenMenu();
    const std::vector<uint8_t> before = StatisticsBytes();
    const auto& rows = Win().GetBalanceRows();
    ASSERT_EQ(rows.size(), size_t(Window::kBalanceRows));
    // Days 10..39 were the last 30 sampled: 100 + day each.
    int sold = 0;
    for (int day = 10; day < 40; ++day) sold += 100 + day;
    EXPECT_EQ(rows[7].label, "Mercancías vendidas"_cp);
    EXPECT_EQ(rows[7].value, std::to_string(sold));
    EXPECT_EQ(rows[6].value, "600");
    EXPECT_EQ(rows[11].value, std::to_string(sold + 600));
    EXPECT_EQ(rows[13].value, "300");
    EXPECT_EQ(rows[15].value, "1800");
    EXPECT_EQ(rows[19].value, "2100");
    EXPECT_EQ(rows[20].value, std::to_string(sold + 600 - 2100));
    EXPECT_EQ(rows[1].value, "39000");
    EXPECT_EQ(rows[2].value, "10000");
    EXPECT_EQ(rows[0].label.rfind("Balance desde el ", 0), 0u);

    const Painting painter = Paint();
    EXPECT_TRUE(Painted(painter, "Mercancías vendidas"_cp, Win().GetSmallFont()));
    EXPECT_TRUE(Painted(painter, std::to_string(sold), Win().GetSmallFont()));
    EXPECT_TRUE(Painted(painter, Win().GetBalanceEnd(), Win().GetBigFont()));
    EXPECT_TRUE(Painted(painter, rows[0].label, Win().GetBigFont()));
    const auto pixels = FramePixels(Win().GetX(), Win().GetY(), Win().GetWidth(), Win().GetHeight());
    Grab("statistics-balance.png");
    // The value rows lie on pale bands: the row under the label "Total" is
    // lighter than the paper beside the window's edge.
    int banded = 0;
    for (uint32_t p : pixels) banded += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 180;
    EXPECT_GT(banded, 500);

    // "3 meses" is another range; a new day rebuilds the page.
    Click(Win().GetBalanceButton(1));
    Frame();
    EXPECT_EQ(Win().GetBalancePeriod(), 1);
    EXPECT_FALSE(Win().GetBalanceButton(0).IsChecked());
    Click(Win().GetBalanceButton(0));
    Frame();
    const int builds = Win().GetBuildCount();
    Frame();
    EXPECT_EQ(Win().GetBuildCount(), builds) << "nothing new, nothing rebuilt";
    EXPECT_EQ(StatisticsBytes(), before) << "the window wrote the history";
    RunDays(1);
    Frame();
    EXPECT_EQ(Win().GetBuildCount(), builds + 1);

    // The population table, by name.
    ShowPage(Window::kPopulationPage);
    Frame();
    Grab("statistics-population.png");
}

// Ten days into a game the "4 semanas" balance holds those ten days: it
// starts on the first day with the company's first value, and the slots
// the history has not yet taken add nothing.
TEST_F(StatisticsInGame, AYoungGamesBalanceStartsOnItsFirstDay) {
    CGameState& state = State();
    CMerchant& me = *state.world.GetMerchant(uint16_t(state.seat.localMerchant));
    // The history begins with these days, as in a game just begun.
    state.statistics.Clear();
    const StatisticsDate first{state.world.day, state.world.month % 12, state.world.year};
    RunDays(10, [&](int day) {
        me.accounts[kAccOwnSales] = 100;
        me.companyValue = 5000 + 1000 * day;
    });
    ASSERT_TRUE(screen.Init());
    Frame();
    OpenMenu();
    const auto& rows = Win().GetBalanceRows();
    ASSERT_EQ(rows.size(), size_t(Window::kBalanceRows));
    EXPECT_EQ(rows[1].value, "14000");
    EXPECT_EQ(rows[2].value, "5000") << "the value on the first day, not a slot never taken";
    EXPECT_EQ(rows[7].value, "1000") << "ten days of sales of 100";
    const std::string firstDay = "el " + std::to_string(first.day) + " de ";
    EXPECT_EQ(Win().GetBalanceStart().rfind(firstDay, 0), 0u) << Win().GetBalanceStart();
    EXPECT_NE(Win().GetBalanceStart().find(std::to_string(first.year)), std::string::npos);
    EXPECT_EQ(rows[0].label.rfind("Balance desde " + firstDay, 0), 0u) << rows[0].label;

    // "12 meses" in the first month: the one month on record.
    Click(Win().GetBalanceButton(3));
    Frame();
    ASSERT_EQ(Win().GetBalancePeriod(), 3);
    EXPECT_NE(Win().GetBalanceRows()[2].value, "0");
}

TEST_F(StatisticsInGame, ThePopulationTableSortsAccentedNamesLast) {
    CGameState& state = State();
    const char* names[5] = {"Brema", "Zwolle", "\xC1rhus", "Danzig", "Colonia"};
    // The name lists outlive the game: the next tests get theirs back.
    std::vector<std::string> kept;
    for (uint32_t t = 0; t < 5; ++t) kept.emplace_back(state.names.GetTownName(t));
    struct Restore {
        CNameLists& names;
        const std::vector<std::string>& kept;
        ~Restore() {
            for (uint32_t t = 0; t < kept.size(); ++t) names.SetTownName(t, kept[t]);
        }
    } restore{state.names, kept};
    for (uint32_t t = 0; t < 5; ++t) {
        state.names.SetTownName(t, names[t]);
        Town(int(t)).population = 1000 * int32_t(t + 1);
    }
    // No weekly snapshot yet: the towns' own figures.
    ASSERT_TRUE(state.statistics.GetWeekly().empty());
    ASSERT_TRUE(screen.Init());
    Frame();
    OpenMenu();
    ShowPage(Window::kPopulationPage);
    const auto& rows = Win().GetPopulationRows();
    ASSERT_EQ(rows.size(), 5u);
    const int order[5] = {0, 4, 3, 1, 2};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(rows[size_t(i)].town, order[i]) << i;
    EXPECT_EQ(rows[0].text, "1000 habitantes");
    EXPECT_EQ(Win().GetPopulationTotal(), 15000);
    const Painting painter = Paint();
    EXPECT_TRUE(Painted(painter, "Población total:"_cp, Win().GetBigFont()));
    EXPECT_TRUE(Painted(painter, "15000 Habitantes", Win().GetBigFont()));
}

// More towns than the table's 22 rows: a scroll bar, the rows that fit,
// and the total right under the last row drawn.
TEST_F(StatisticsInGame, ALongPopulationTableScrolls) {
    CGameState& state = State();
    while (state.world.GetTownCount() < 25) state.world.AppendTown(uint8_t(state.world.GetTownCount()), 1, state.names);
    ASSERT_TRUE(screen.Init());
    Frame();
    OpenMenu();
    ShowPage(Window::kPopulationPage);
    EXPECT_EQ(Win().GetPopulationRows().size(), 25u);
    EXPECT_TRUE(Win().GetScrollList().IsBarShown());
    const Painting painter = Paint();
    std::vector<int> rows;
    int totalY = -1;
    for (const test::PaintedText& p : painter.texts) {
        if (p.font == Win().GetSmallFont() && p.mode == 2) rows.push_back(p.y);
        if (p.text == "Población total:"_cp) totalY = p.y;
    }
    ASSERT_GE(rows.size(), 2u);
    EXPECT_LE(rows.size(), size_t(Window::kPopulationRows));
    EXPECT_LT(rows.size(), 25u);
    const int step = rows[1] - rows[0];
    EXPECT_EQ(totalY, rows.back() + step + step / 2);
}

// Thirty weeks of four growing towns: page 7 draws four lines to the right
// edge, slot 0 on top, with its axes, labels and info lines.
TEST_F(StatisticsInGame, TheTownsChartIsDrawnFromThirtyWeeks) {
    RunDays(210, [&](int day) { GrowingTowns(day); });
    ASSERT_TRUE(screen.Init());
    Frame();
    OpenMenu();
    ShowPage(7);
    ASSERT_EQ(Win().GetSeries().size(), 4u);
    EXPECT_EQ(Win().GetPointCount(), 24);
    EXPECT_EQ(Win().GetFirstPoint(), 0);
    EXPECT_EQ(Win().GetPeriod(), Window::kWeeks) << "town pages have no days";
    EXPECT_FALSE(Win().GetPeriodButton(Window::kDays).IsEnabled());
    EXPECT_FALSE(Win().GetPeriodButton(Window::kYears).IsEnabled()) << "no two years yet";
    EXPECT_EQ(Win().GetComparisonButton(2).GetText(), std::string(State().names.GetTownName(2)));
    // The largest town is town 4, the smallest town 0.
    const auto& info = Win().GetInfoLines();
    ASSERT_EQ(info.size(), 4u);
    EXPECT_EQ(info[0].label, "Ciudad más grande"_cp);
    EXPECT_EQ(info[0].value, std::string(State().names.GetTownName(4)));
    EXPECT_EQ(info[2].value, std::string(State().names.GetTownName(0)));

    const Painting painter = Paint();
    EXPECT_TRUE(Painted(painter, "Número de habitantes "_cp, Window::kCaptionFont));
    EXPECT_TRUE(Painted(painter, "0", Win().GetSmallFont()));
    EXPECT_TRUE(Painted(painter, "Total", Win().GetSmallFont()));
    bool shadow = false, weekLabel = false;
    for (const test::PaintedText& p : painter.texts) {
        shadow |= p.text == "Número de habitantes "_cp && p.colour == 0xFFEFD7C0;
        weekLabel |= p.font == Win().GetSmallFont() && p.text.size() == 3 && p.text[2] == '.';
    }
    EXPECT_TRUE(shadow);
    EXPECT_TRUE(weekLabel);

    const Rect chart = Win().GetChartRect();
    FramePixels(0, 0, 1, 1);
    Grab("statistics-towns.png");
    // Each line ends at the right edge within a pixel of its newest point.
    for (size_t s = 0; s < 4; ++s) {
        const Window::Series& line = Win().GetSeries()[s];
        const int x = chart.right - 1;
        const int y = chart.bottom - int(line.points[23]);
        const uint32_t want = line.colour & 0xFFFFFF;
        bool found = false;
        for (int dy = -1; dy <= 1 && !found; ++dy)
            for (int dx = -1; dx <= 1 && !found; ++dx) {
                const uint32_t p = test::PixelAt(x + dx, y + dy) & 0xFFFFFF;
                auto near = [](uint32_t a, uint32_t b, int shift) {
                    return std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) < 40;
                };
                found = near(p, want, 16) && near(p, want, 8) && near(p, want, 0);
            }
        EXPECT_TRUE(found) << "line " << s << " at " << x << "," << y;
    }
    // The left edge fades outward: three lines, each lighter than the one inside.
    const int midY = (chart.top + chart.bottom) / 2;
    auto dark = [](uint32_t p) { return int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF); };
    EXPECT_LT(dark(test::PixelAt(chart.left, midY)), dark(test::PixelAt(chart.left - 1, midY)));
    EXPECT_LT(dark(test::PixelAt(chart.left - 1, midY)), dark(test::PixelAt(chart.left - 2, midY)));
}

// Fewer weekly records than points: the lines start late. The company's
// chart takes the days and draws gold in thousands.
TEST_F(StatisticsInGame, ShortHistoriesStartLateAndScalesKeepTheirFloor) {
    CGameState& state = State();
    CMerchant& me = *state.world.GetMerchant(uint16_t(state.seat.localMerchant));
    RunDays(35, [&](int day) {
        GrowingTowns(day);
        me.companyValue = 200;
        me.cash = 100;
        me.accounts[kAccLoansOwed] = 0;
    });
    ASSERT_TRUE(screen.Init());
    Frame();
    OpenMenu();
    ShowPage(7);
    const int weeks = int(state.statistics.GetWeekly().size());
    ASSERT_LT(weeks, 24);
    EXPECT_EQ(Win().GetFirstPoint(), 24 - weeks);

    ShowPage(12);
    Click(Win().GetPeriodButton(Window::kDays));
    Frame();
    EXPECT_EQ(Win().GetPeriod(), Window::kDays);
    EXPECT_EQ(Win().GetPointCount(), 30);
    ASSERT_EQ(Win().GetSeries().size(), 4u);
    // A company worth 200 is drawn against a floor of 1000.
    EXPECT_FLOAT_EQ(Win().GetScale(), float(Win().GetChartRect().bottom - Win().GetChartRect().top) * 0.95f / 1000.0f);
    EXPECT_GT(Win().GetSeries()[0].points[29], 0.0f);
    const Painting painter = Paint();
    EXPECT_TRUE(Painted(painter, "Oro"));
    EXPECT_TRUE(Painted(painter, "1m"));
    EXPECT_TRUE(Painted(painter, "Valor de la compañía"_cp));
    Grab("statistics-company.png");

    // The export balance of page 3: nothing but zeros puts the white zero
    // line at 100; with nothing above 0 the scale stays 1.
    ShowPage(3);
    ASSERT_FALSE(Win().GetSeries().empty());
    const Window::Series& zero = Win().GetSeries().back();
    EXPECT_EQ(zero.colour, Window::kZeroLineColour);
    EXPECT_FLOAT_EQ(zero.points[23] / Win().GetScale(), 100.0f);
    // With no good compared the white zero line stands alone.
    Win().GoodSlots() = {Window::kEmptySlot, Window::kEmptySlot, Window::kEmptySlot, Window::kEmptySlot};
    ShowPage(4);
    ShowPage(3);
    ASSERT_EQ(Win().GetSeries().size(), 1u);
    {
        const Rect chart = Win().GetChartRect();
        FramePixels(0, 0, 1, 1);
        // The lines begin at the first week on record: look near the newest.
        const int y = chart.bottom - int(Win().GetSeries()[0].points[23]);
        bool white = false;
        for (int dy = -1; dy <= 1; ++dy)
            white |= (test::PixelAt(chart.right - 3, y + dy) & 0xFFFFFF) == 0xFFFFFF;
        EXPECT_TRUE(white) << "the zero line at " << y;
        Grab("statistics-exports.png");
    }
    ShowPage(1);
    EXPECT_EQ(Win().GetScale(), 1.0f) << "every value 0";
    EXPECT_EQ(Win().GetSeries().back().points[23], 0.0f) << "no negative demand: the zero line at the bottom";
}

// The choice of page 7 leaves out the towns of the other slots and offers
// "none" only while another slot holds a town; the rivals' list leaves out
// the merchants kept out of the statistics.
TEST_F(StatisticsInGame, TheChoiceListsLeaveOutTheOtherSlots) {
    CGameState& state = State();
    state.world.GetMerchant(3)->computerFlags = 4;
    RunDays(8, [&](int day) { GrowingTowns(day); });
    ASSERT_TRUE(screen.Init());
    Frame();
    OpenMenu();
    ShowPage(7);
    Win().TownSlots() = {0, 1, 2, Window::kEmptySlot};
    ASSERT_TRUE(Win().OpenChoice(3));
    CChoiceParchment::Request& r = Win().GetChoice().GetRequest();
    std::vector<uint8_t> offered = r.items;
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<uint8_t>{3, 4}));
    EXPECT_TRUE(r.noneEntry);
    EXPECT_EQ(r.values.size(), 2u);
    Win().GetChoice().Close();
    Win().TownSlots() = {Window::kEmptySlot, Window::kEmptySlot, Window::kEmptySlot, 4};
    ASSERT_TRUE(Win().OpenChoice(3));
    EXPECT_FALSE(Win().GetChoice().GetRequest().noneEntry) << "no other town to keep";
    Win().GetChoice().Close();

    ShowPage(16);
    Win().MerchantSlots() = {0, Window::kEmptySlot, Window::kEmptySlot, Window::kEmptySlot};
    ASSERT_TRUE(Win().OpenChoice(1));
    offered = Win().GetChoice().GetRequest().items;
    std::sort(offered.begin(), offered.end());
    EXPECT_EQ(offered, (std::vector<uint8_t>{1, 2})) << "not merchant 3, kept out of the statistics";
    Win().GetChoice().Close();
    ShowPage(12);
    EXPECT_FALSE(Win().OpenChoice(0)) << "the company's lines have no list";
}

// The menu's page captions, the chosen one among them, the rivals' names
// in their inks and the period captions all read on their buttons (a
// button that cannot be used is dimmed on purpose).
TEST_F(StatisticsInGame, EveryButtonsCaptionReadsOnItsPlaque) {
    RunDays(3);
    ASSERT_TRUE(screen.Init());
    Frame();
    OpenMenu();
    ShowPage(16);
    std::vector<CKestrelButton*> buttons;
    for (int i = 0; i < 7; ++i) buttons.push_back(&Menu().GetPageButton(i));
    for (int i = 0; i < 4; ++i) {
        buttons.push_back(&Win().GetComparisonButton(i));
        buttons.push_back(&Win().GetPeriodButton(i));
    }
    ASSERT_TRUE(Menu().GetPageButton(0).IsChecked());
    test::DrawnTextRecorder recorder;
    g_ScreenList.InvalidateRect({0, 0, screenWidth, screenHeight});
    Frame();
    bool chosen = false, rival = false;
    for (const DrawnText& t : recorder.texts)
        for (CKestrelButton* b : buttons)
            if (b->IsVisible() && b->IsEnabled() && t.box.right > t.box.left &&
                test::Inside(t.box, test::AreaOf(*b))) {
                chosen |= b == &Menu().GetPageButton(0);
                rival |= b == &Win().GetComparisonButton(1);
                EXPECT_GE(test::ContrastUnder(t), 4.5) << "\"" << t.text << "\" " << std::hex << t.colour;
            }
    EXPECT_TRUE(chosen) << "the chosen page's caption was not drawn";
    EXPECT_TRUE(rival) << "no rival's name was drawn";
}

// The rivals' info lines average through 64ths and 8ths in whole numbers.
TEST_F(StatisticsInGame, TheRivalsAveragesAreWholeNumbers) {
    CGameState& state = State();
    RunDays(15, [&](int) {
        for (uint16_t m = 0; m < 4; ++m) {
            CMerchant& x = *state.world.GetMerchant(m);
            x.companyValue = 1000 + 100 * m;  // 15, 17, 18, 20 sixty-fourths
            x.fleetCapacity = 4003 * (m + 1);
            x.activeShips = m;
        }
    });
    ASSERT_TRUE(screen.Init());
    Frame();
    OpenMenu();
    ShowPage(16);
    const auto& info = Win().GetInfoLines();
    ASSERT_EQ(info.size(), 6u);
    EXPECT_EQ(info[0].value, "4 mercaderes");
    EXPECT_EQ(info[1].value, std::to_string((15 + 17 + 18 + 20) / 4 * 64));
    EXPECT_EQ(info[2].value, "1");
    const int capacity = (4003 / 8 + 8006 / 8 + 12009 / 8 + 16012 / 8) / 4 * 8 / 2000;
    EXPECT_EQ(info[3].value, std::to_string(capacity) + " ton.");
    // The slots were filled at opening: the player, then the richest others.
    EXPECT_EQ(Win().MerchantSlots()[0], state.seat.localMerchant);
    EXPECT_EQ(Win().MerchantSlots()[1], 3);
    EXPECT_EQ(Win().MerchantSlots()[2], 2);

    // Opened again: a first town slot that names no town takes the home
    // town, a first good slot past the goods the first good.
    state.world.GetMerchant(uint16_t(state.seat.localMerchant))->homeTown = 2;
    Win().TownSlots()[0] = 200;
    Win().GoodSlots()[0] = 30;
    Menu().CloseIfActive();
    WaitClosed();
    OpenMenu();
    EXPECT_EQ(Win().TownSlots()[0], 2);
    EXPECT_EQ(Win().GoodSlots()[0], 0);
    EXPECT_EQ(Win().GetPage(), Window::kBalancePage) << "every opening shows the balance";
}

// The supply page: with one office town its stepping buttons show but
// wait; with two, stepping back from the first wraps to the last. Only
// cells whose value changed are repainted.
TEST_F(StatisticsInGame, TheSupplyPageStepsThroughTheOfficeTowns) {
    CGameState& state = State();
    const uint16_t me = uint16_t(state.seat.localMerchant);
    ASSERT_TRUE(screen.Init());
    Frame();
    OpenMenu();
    ShowPage(Window::kSupplyPage);
    const int home = Win().GetSupplyTown();
    EXPECT_EQ(Win().GetOfficeTowns(), 1);
    for (CKestrelButton* b :
         {&Win().GetPreviousTownButton(), &Win().GetNextTownButton(), &Win().GetSelectTownButton()}) {
        EXPECT_TRUE(b->IsVisible());
        EXPECT_FALSE(b->IsEnabled());
    }
    EXPECT_TRUE(Win().GetMapButton().IsVisible());
    Frame();
    EXPECT_EQ(Win().GetRepaintedCells(), 0) << "nothing changed";
    state.world.FindKontor(me, uint16_t(home), true)->stock[GoodsDisplayOrder[0]] += 200;
    Frame();
    EXPECT_EQ(Win().GetRepaintedCells(), 1) << "the office's stock alone";
    // The price is one load or barrel bought in the town.
    const int good = GoodsDisplayOrder[0];
    EXPECT_EQ(Win().SupplyCell(state, 2, 0),
              state.prices.GetPurchaseCost(good, CPriceModel::MarketOf(Town(home), good), GoodTradeUnit(good)));

    state.world.FindKontor(me, 4, true);
    Frame();
    EXPECT_TRUE(Win().GetPreviousTownButton().IsEnabled());
    Click(Win().GetPreviousTownButton());
    Frame();
    EXPECT_EQ(Win().GetSupplyTown(), 4) << "back from the first office town to the last";
    EXPECT_EQ(Win().GetTitle(), std::string("Suministro de mercancías en "_cp) + std::string(state.names.GetTownName(4)) + " ");
    // An office that neither holds nor needs a good shows no number for it.
    const Painting painter = Paint();
    for (const test::PaintedText& p : painter.texts) EXPECT_NE(p.text, "P") << "the new office needs nothing";
}

// Every page of the window after a month of play, at the game's smallest
// and largest screens: each text lies inside the window, none prints over
// another (the axis title over the top value, a date over its value), and
// the balance's dates carry their year.
class StatisticsFit : public StatisticsInGame, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    StatisticsFit() {
        screenWidth = GetParam().first;
        screenHeight = GetParam().second;
    }
};

TEST_P(StatisticsFit, EveryPagesTextsFitAndTheDatesHaveTheirYear) {
    CGameState& state = State();
    CMerchant& me = *state.world.GetMerchant(uint16_t(state.seat.localMerchant));
    RunDays(40, [&](int day) {
        GrowingTowns(day);
        me.companyValue = 12345 * day;
    });
    ASSERT_TRUE(screen.Init());
    Frame();
    OpenMenu();
    for (int page = 0; page < Window::kPageCount; ++page) {
        SCOPED_TRACE(page);
        ShowPage(page);
        Frame();
        test::DrawnTextRecorder recorder;
        Win().Draw(kRdxBackBuffer, Point3{});
        EXPECT_EQ(test::TextsThatDoNotFit(recorder.texts, test::AreaOf(Win())), "");
        EXPECT_EQ(test::TextsThatOverlap(recorder.texts), "");
    }
    ShowPage(Window::kBalancePage);
    const std::string year = " de " + std::to_string(state.world.year);
    EXPECT_NE(Win().GetBalanceEnd().find(year), std::string::npos) << Win().GetBalanceEnd();
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, StatisticsFit, ::testing::Values(std::pair{1024, 768}, std::pair{1920, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

} // namespace
} // namespace velmora
