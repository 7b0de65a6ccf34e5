// The building windows in a one-player game on the generated data set with
// the null video: a click on the home town's market hall slides in its
// menu with the hall's inside and its table of goods; a well's dialog
// names its donor. Each leaves a grab in the tests' output folder. A click
// on the shipyard, cathedral, money lender, weapons master, bath house or
// stables unrolls that building's menu; the shipyard's, the cathedral's, the
// money lender's, the weapons master's and the stables' open their windows.
#include "2DLib/RDXWnd.h"
#include "buildings/ArsenalDialog.h"
#include "buildings/BankMenu.h"
#include "buildings/BankParchment.h"
#include "buildings/BarnParchment.h"
#include "buildings/BarnMenu.h"
#include "buildings/BathMenu.h"
#include "buildings/BathParchment.h"
#include "buildings/ChurchMenu.h"
#include "buildings/ChurchParchment.h"
#include "buildings/GoldenGrab.h"
#include "buildings/MarketHallMenu.h"
#include "buildings/MarketHallParchment.h"
#include "buildings/OfficeMenu.h"
#include "buildings/OfficeParchment.h"
#include "buildings/ShipyardMenu.h"
#include "buildings/ShipyardParchment.h"
#include "buildings/SmithyMenu.h"
#include "buildings/SmithyParchment.h"
#include "buildings/TownHallMenu.h"
#include "buildings/TownHallParchment.h"
#include "buildings/WellDialog.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "kit/DrawnTexts.h"
#include "kit/SmallGame.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "townview/InteriorPanel.h"
#include "ui/FrontEnd.h"
#include "ui/WindowRegistry.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <functional>
#include <optional>
#include <ostream>

namespace velmora {
namespace {

constexpr int kMarketHallType = 0;
constexpr int kWellType = 82;
constexpr int kBankType = 5;
constexpr int kChurchType = 4;
constexpr int kBathType = 9;
constexpr int kArsenalType = 11;
constexpr int kTownHallType = 3;
constexpr int kBuildingTipBase = 30000;


class BuildingWindowsInGame : public test::DataSetGameFixture {
protected:
    // A point of the town view over a building of the type, found as the
    // player's pointer finds it: by the name the view gives there.
    std::optional<Point3> FindBuilding(int type) {
        CLightningView& view = *FindWindow<CLightningView>();
        if (std::optional<Point3> p = ScanView(type)) return p;
        // The small game's towns have no public buildings: the building
        // stands where the view looks, as a finished one is placed.
        const IsoTile centre = view.GetCentreTile();
        if (!view.PlaceObject(centre.col - view.GetGridOriginX(), centre.row - view.GetGridOriginY(), type, 0, 255))
            return std::nullopt;
        for (int i = 0; i < 2; ++i) g_ScreenList.RunFrame();
        return ScanView(type);
    }
    std::optional<Point3> ScanView(int type) {
        CLightningView& view = *FindWindow<CLightningView>();
        for (int y = view.GetY() + 20; y < view.GetY() + view.GetHeight() - 20; y += 6)
            for (int x = view.GetX() + 20; x < view.GetX() + view.GetWidth() - 20; x += 6) {
                g_MouseX = x;
                g_MouseY = y;
                if (view.GetToolTipID() == kBuildingTipBase + type) return Point3{x, y, 0};
            }
        return std::nullopt;
    }
    bool FramesUntil(const std::function<bool()>& done, int limit = 400) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            if (g_ScreenList.RunFrame() != kScreenContinue) return false;
        }
        return done();
    }
    // The player's pointer pressed and released at a point of the screen,
    // or on the middle of a button.
    static void ClickAtPoint(int x, int y) {
        g_MouseX = x;
        g_MouseY = y;
        g_ScreenList.OnMouseMove(0, x, y);
        g_ScreenList.OnLButtonDown(0, x, y);
        g_ScreenList.OnLButtonUp(0, x, y);
    }
    static void Press(CKestrelButton& b) { ClickAtPoint(b.GetX() + b.GetWidth() / 2, b.GetY() + b.GetHeight() / 2); }
    static void Grab(const std::string& name) {
        const std::filesystem::path folder = std::filesystem::path(VELMORA_TEST_OUTPUT_DIR) / "buildings";
        std::filesystem::create_directories(folder);
        rdx_GrabScreen(0, (folder / name).c_str());
    }
    // How evenly the ground of a window's table lies: the spread of the
    // lightness of the pixels between the texts drawn from `top` (window
    // rows) down, over the box that holds them all; each text's box, the
    // unit symbol that may follow it and the controls shown on the window
    // left out.
    double TableGroundSpread(const CDrawable& w, int top) {
        constexpr int kSymbolRoom = 20;
        std::vector<RdxRect> controls;
        if (CScreen* screen = g_ScreenList.GetTopScreen())
            for (int i = 0; i < screen->GetChildCount(); ++i) {
                const CDrawable* c = screen->GetChild(i);
                if (c && c != &w && c->IsVisible() && test::Inside(test::AreaOf(*c), test::AreaOf(w)))
                    controls.push_back(test::AreaOf(*c));
            }
        std::vector<DrawnText> texts;
        std::vector<uint32_t> pixels;
        {
            test::DrawnTextRecorder recorder;
            pixels = FramePixels(w.GetX(), w.GetY(), w.GetWidth(), w.GetHeight());
            for (const DrawnText& t : recorder.texts)
                if (t.box.right > t.box.left && t.box.top >= w.GetY() + top && test::Inside(t.box, test::AreaOf(w)) &&
                    std::none_of(controls.begin(), controls.end(), [&](const RdxRect& r) { return test::Inside(t.box, r); }))
                    texts.push_back(t);
        }
        if (texts.empty()) return -1;
        RdxRect table = texts.front().box;
        for (const DrawnText& t : texts)
            table = {std::min(table.left, t.box.left), std::min(table.top, t.box.top), std::max(table.right, t.box.right),
                     std::max(table.bottom, t.box.bottom)};
        double sum = 0, squares = 0, n = 0;
        for (int y = table.top; y < table.bottom; ++y)
            for (int x = table.left; x < table.right; ++x) {
                const bool written = std::any_of(texts.begin(), texts.end(), [&](const DrawnText& t) {
                    return x >= t.box.left - 1 && x < t.box.right + kSymbolRoom && y >= t.box.top - 1 && y <= t.box.bottom;
                });
                const bool control = std::any_of(controls.begin(), controls.end(), [&](const RdxRect& r) {
                    return x >= r.left - 1 && x <= r.right && y >= r.top - 1 && y <= r.bottom;
                });
                if (written || control) continue;
                const uint32_t p = pixels[size_t((y - w.GetY()) * w.GetWidth() + (x - w.GetX()))];
                const double light = (((p >> 16) & 0xFF) * 299 + ((p >> 8) & 0xFF) * 587 + (p & 0xFF) * 114) / 1000.0;
                sum += light, squares += light * light, ++n;
            }
        if (n == 0) return -1;
        const double mean = sum / n;
        return std::sqrt(std::max(0.0, squares / n - mean * mean));
    }
    // Pixels of a rectangle of the last frame that are dark as ink.
    static int Ink(const std::vector<uint32_t>& pixels) {
        int n = 0;
        for (uint32_t p : pixels)
            if (((p >> 16) & 0xFF) < 50 && ((p >> 8) & 0xFF) < 50 && (p & 0xFF) < 50) ++n;
        return n;
    }
};

TEST_F(BuildingWindowsInGame, TheHomeMarketHallShowsItsInsideAndItsGoods) {
    ASSERT_TRUE(screen.Init());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_NE(FindWindow<CMarketHallMenu>(), nullptr);
    ASSERT_NE(FindWindow<CMarketHallParchment>(), nullptr);
    ASSERT_NE(FindWindow<CInteriorPanel>(), nullptr);
    // The home market holds a few loads of every good.
    CGameState& state = TheSession().MutableState();
    CTown& home = *state.world.GetTown(uint32_t(FindWindow<CLightningView>()->GetTown()));
    home.buildingFlags |= TownBuildings::kMarketOpen;
    for (int g = 0; g < kTradeGoodsCount; ++g) home.stock[size_t(g)] = (g % 7 + 1) * GoodTradeUnit(g);
    home.ComputeThresholds(true, 3, 0);
    const std::optional<Point3> hall = FindBuilding(kMarketHallType);
    ASSERT_TRUE(hall) << "no market hall in the home town's view";
    FindWindow<CLightningView>()->ClickAt(*hall, kMouseLeftUp);
    ASSERT_TRUE(FramesUntil([] { return FindWindow<CMarketHallMenu>()->GetSlideState() == CMenuBase::kOpen; }));
    CMarketHallParchment& table = *FindWindow<CMarketHallParchment>();
    EXPECT_TRUE(table.IsShown());
    EXPECT_TRUE(FindWindow<CInteriorPanel>()->IsVisible());
    EXPECT_EQ(FindWindow<CInteriorPanel>()->GetCurrentSet(), CMarketHallMenu::kInteriorSet);
    EXPECT_EQ(table.GetTown(), FindWindow<CLightningView>()->GetTown());
    // Before a page the hall shows its inside, untouched.
    const auto before = FramePixels(table.GetX(), table.GetY(), table.GetWidth(), table.GetHeight());
    // "Mercancías": the table over the veiled hall.
    CKestrelButton& goods = FindWindow<CMarketHallMenu>()->GetButton(0);
    ASSERT_TRUE(goods.IsVisible());
    const int bx = goods.GetX() + goods.GetWidth() / 2, by = goods.GetY() + goods.GetHeight() / 2;
    g_MouseX = bx;
    g_MouseY = by;
    g_ScreenList.OnMouseMove(0, bx, by);
    g_ScreenList.OnLButtonDown(0, bx, by);
    g_ScreenList.OnLButtonUp(0, bx, by);
    ASSERT_TRUE(FramesUntil([&] { return table.GetPage() == 0; }));
    const auto after = FramePixels(table.GetX(), table.GetY(), table.GetWidth(), table.GetHeight());
    Grab("markethall.png");
    EXPECT_FALSE(FindWindow<CInteriorPanel>()->IsUncovered());
    EXPECT_NE(before, after);
    // The names: ink in their column where the hall showed; the stock.
    auto column = [&](const std::vector<uint32_t>& pixels, int left, int right) {
        std::vector<uint32_t> out;
        for (int y = 70; y < 70 + 20 * CMarketHallParchment::kRows; ++y)
            for (int x = left; x < right; ++x) out.push_back(pixels[size_t(y * table.GetWidth() + x)]);
        return out;
    };
    EXPECT_GT(Ink(column(after, 30, 100)), Ink(column(before, 30, 100)) + 300);
    for (int g = 0; g < kTradeGoodsCount; ++g) EXPECT_EQ(table.GetFigures().a[size_t(g)], g % 7 + 1) << g;
    EXPECT_GT(table.GetFigures().b[0], 0);
    // Each page's table lies on a ledger of its own: between the rows no
    // stall, arch or sack of the veiled hall shows.
    for (int page = 0; page < CMarketHallParchment::kPages; ++page) {
        table.SetPage(page);
        EXPECT_TRUE(FramesUntil([&] { return table.GetPage() == page; }));
        const double spread = TableGroundSpread(table, CMarketHallParchment::kLedgerTop);
        EXPECT_GE(spread, 0) << "page " << page << " shows its table";
        EXPECT_LT(spread, 4.0) << "page " << page;
    }
    // The close button rolls the menu up and takes the inside away.
    table.Close();
    ASSERT_TRUE(FramesUntil([] { return FindWindow<CMarketHallMenu>()->GetSlideState() == CMenuBase::kClosed; }));
    EXPECT_FALSE(FindWindow<CInteriorPanel>()->IsVisible());
    // A second click opens it again.
    FindWindow<CLightningView>()->ClickAt(*hall, kMouseLeftUp);
    EXPECT_TRUE(FramesUntil([] { return FindWindow<CMarketHallMenu>()->GetSlideState() == CMenuBase::kOpen; }));
}

TEST_F(BuildingWindowsInGame, AWellNamesItsDonorAndTheTownsWater) {
    ASSERT_TRUE(screen.Init());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_NE(FindWindow<CWellDialog>(), nullptr);
    const std::optional<Point3> well = FindBuilding(kWellType);
    // A new game's town may have no well yet: then the dialog as a click on
    // a well without a donor opens it.
    if (well) FindWindow<CLightningView>()->ClickAt(*well, kMouseLeftUp);
    else FindWindow<CWellDialog>()->OpenFor(0xFF);
    ASSERT_TRUE(FindWindow<CWellDialog>()->IsShown());
    const CGameState& state = TheSession().State();
    if (well) {
        EXPECT_LT(FindWindow<CWellDialog>()->GetDonor(), int(state.world.GetMerchantCount()));
    } else {
        EXPECT_EQ(FindWindow<CWellDialog>()->GetDonor(), int(state.seat.localMerchant));
    }
    EXPECT_NE(FindWindow<CWellDialog>()->DonorSentence(state).find("pozo es una donaci"), std::string::npos);
    CWellDialog& d = *FindWindow<CWellDialog>();
    const auto pixels = FramePixels(d.GetX(), d.GetY(), d.GetWidth(), d.GetHeight());
    Grab("well.png");
    EXPECT_GT(Ink(pixels), 200);
    d.Close();
    EXPECT_FALSE(d.IsShown());
}

// The player's own office in his home town: a click unrolls its menu, which
// stays, and a second click rolls it up.
TEST_F(BuildingWindowsInGame, TheHomeTownsOfficeUnrollsItsMenuAndStays) {
    ASSERT_TRUE(screen.Init());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_NE(FindWindow<COfficeMenu>(), nullptr);
    const std::optional<Point3> office = FindBuilding(44);
    ASSERT_TRUE(office) << "no office of the player in the home town's view";
    FindWindow<CLightningView>()->ClickAt(*office, kMouseLeftUp);
    ASSERT_TRUE(FramesUntil([] {
        return CMenuBase::GetCurrent() == FindWindow<COfficeMenu>() && FindWindow<COfficeMenu>()->GetSlideState() == CMenuBase::kOpen;
    }));
    for (int frame = 0; frame < 30; ++frame) ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    EXPECT_EQ(FindWindow<COfficeMenu>()->GetSlideState(), CMenuBase::kOpen);
    FindWindow<CLightningView>()->ClickAt(*office, kMouseLeftUp);
    EXPECT_TRUE(FramesUntil([] { return FindWindow<COfficeMenu>()->GetSlideState() == CMenuBase::kClosed; }));
}

// The office's goods and books are written on a ledger over its veiled
// counting room: between the rows no shelf, panel or strongbox shows.
TEST_F(BuildingWindowsInGame, TheOfficesTablesLieOnAnEvenGround) {
    ASSERT_TRUE(screen.Init());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    const std::optional<Point3> office = FindBuilding(44);
    ASSERT_TRUE(office) << "no office of the player in the home town's view";
    FindWindow<CLightningView>()->ClickAt(*office, kMouseLeftUp);
    ASSERT_TRUE(FramesUntil([] { return FindWindow<COfficeMenu>()->GetSlideState() == CMenuBase::kOpen; }));
    COfficeParchment& w = *FindWindow<COfficeParchment>();
    for (int page : {int(COfficeParchment::kBalancePage), int(COfficeParchment::kGoodsPage),
                     int(COfficeParchment::kWeaponsPage), int(COfficeParchment::kWarehousePage)}) {
        Press(FindWindow<COfficeMenu>()->GetButton(page));
        ASSERT_TRUE(FramesUntil([&] { return w.IsShown() && w.GetPage() == page; })) << page;
        EXPECT_TRUE(FindWindow<CInteriorPanel>()->IsVisible());
        const double spread = TableGroundSpread(w, COfficeParchment::kVeilLines[size_t(page)]);
        EXPECT_GE(spread, 0) << "page " << page << " shows its table";
        EXPECT_LT(spread, 4.0) << "page " << page;
        Grab("office-page" + std::to_string(page) + ".png");
    }
}

// The home town's money lender: a click opens him; the player takes the
// first loan on offer and has the money once the command has run; the
// offers page and the shares page leave grabs.
TEST_F(BuildingWindowsInGame, TheHomeLenderLendsThePlayerMoney) {
    ASSERT_TRUE(screen.Init());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_NE(FindWindow<CBankMenu>(), nullptr);
    ASSERT_NE(FindWindow<CBankParchment>(), nullptr);
    CGameState& state = TheSession().MutableState();
    CMerchant& me = *state.world.GetMerchant(uint16_t(state.seat.localMerchant));
    me.companyValue = 1'000'000;
    me.penaltyWeeks = 0;
    CTown& home = *state.world.GetTown(uint32_t(FindWindow<CLightningView>()->GetTown()));
    home.creditOffers[0].bytes = {0, 0, 0, 8, 0x88, 0x13};
    home.creditOffers[1].bytes = {0, 0, 0, 12, 0x28, 0x23};
    const std::optional<Point3> bank = FindBuilding(kBankType);
    ASSERT_TRUE(bank) << "no money lender in the home town's view";
    FindWindow<CLightningView>()->ClickAt(*bank, kMouseLeftUp);
    ASSERT_TRUE(FramesUntil([] { return FindWindow<CBankMenu>()->GetSlideState() == CMenuBase::kOpen; }));
    CBankParchment& lender = *FindWindow<CBankParchment>();
    ASSERT_TRUE(lender.IsShown());
    EXPECT_EQ(FindWindow<CInteriorPanel>()->GetCurrentSet(), CBankMenu::kInteriorSet);
    auto press = [](CKestrelButton& b) {
        const int bx = b.GetX() + b.GetWidth() / 2, by = b.GetY() + b.GetHeight() / 2;
        g_MouseX = bx;
        g_MouseY = by;
        g_ScreenList.OnMouseMove(0, bx, by);
        g_ScreenList.OnLButtonDown(0, bx, by);
        g_ScreenList.OnLButtonUp(0, bx, by);
    };
    press(FindWindow<CBankMenu>()->GetButton(CBankParchment::kTakeLoan));
    ASSERT_TRUE(FramesUntil([&] { return lender.GetState() == CBankParchment::kTakeLoan; }));
    ASSERT_EQ(lender.GetOfferCount(), 2);
    const auto page0 = FramePixels(lender.GetX(), lender.GetY(), lender.GetWidth(), lender.GetHeight());
    Grab("bank-loans.png");
    EXPECT_GT(Ink(page0), 300);
    // The first offer's block, then "Contratar".
    const int rowX = lender.GetX() + 80, rowY = lender.GetY() + lender.GetHeight() / 2 - 15;
    g_ScreenList.OnMouseMove(0, rowX, rowY);
    g_ScreenList.OnLButtonDown(0, rowX, rowY);
    g_ScreenList.OnLButtonUp(0, rowX, rowY);
    ASSERT_TRUE(FramesUntil([&] { return lender.GetSelectedRow() == 0; }));
    const int32_t cash = me.cash;
    const int32_t amount = lender.GetTerms()[0].amount;
    ASSERT_TRUE(FramesUntil([&] { return lender.GetActionButton().IsEnabled(); }));
    press(lender.GetActionButton());
    ASSERT_TRUE(FramesUntil([&] { return lender.GetState() == CBankParchment::kLoanReceived; }));
    EXPECT_TRUE(FramesUntil([&] { return me.cash == cash + amount; })) << me.cash - cash;

    press(FindWindow<CBankMenu>()->GetButton(CBankParchment::kBuyShares));
    ASSERT_TRUE(FramesUntil([&] { return lender.GetState() == CBankParchment::kBuyShares; }));
    FramePixels(lender.GetX(), lender.GetY(), lender.GetWidth(), lender.GetHeight());
    Grab("bank-shares.png");
    lender.Close();
    EXPECT_TRUE(FramesUntil([] { return FindWindow<CBankMenu>()->GetSlideState() == CMenuBase::kClosed; }));
}

// The home town's cathedral: its menu's food button shows the food rows;
// two loads of grain from the office reach the poor with the session's
// next pass, and the thanks show. The food page is kept as a picture.
TEST_F(BuildingWindowsInGame, TheCathedralFeedsThePoorFromTheOffice) {
    ASSERT_TRUE(screen.Init());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    CGameState& state = TheSession().MutableState();
    const auto player = uint16_t(state.seat.localMerchant);
    CTown& home = *state.world.GetTown(uint32_t(FindWindow<CLightningView>()->GetTown()));
    // An open market that wants the food: a gift of it is worth something.
    home.buildingFlags |= TownBuildings::kMarketOpen;
    for (int good : church::kRowGoods) home.thresholds[good] = {20000, 40000, 60000, 80000};
    CKontor* office = state.world.FindKontor(player, home.index, true);
    ASSERT_NE(office, nullptr);
    office->stock[0] = 6000;
    const std::optional<Point3> at = FindBuilding(kChurchType);
    ASSERT_TRUE(at) << "no cathedral in the home town's view";
    FindWindow<CLightningView>()->ClickAt(*at, kMouseLeftUp);
    ASSERT_TRUE(FramesUntil([] { return FindWindow<CChurchMenu>()->GetSlideState() == CMenuBase::kOpen; }));
    CChurchParchment& church = *FindWindow<CChurchParchment>();
    ASSERT_TRUE(church.IsShown());
    Press(FindWindow<CChurchMenu>()->GetButton(CChurchMenu::kFoodButton));
    ASSERT_TRUE(FramesUntil([&] { return church.GetPage() == CChurchParchment::kFeedPage; }));
    EXPECT_TRUE(church.GetFoodBox(0).IsVisible());
    EXPECT_EQ(church.Available()[0], 3);
    {
        // The nave as a still picture, so that the grab does not hang on
        // which of the priest's frames is up.
        const int details = g_GameOptions.details;
        g_GameOptions.details = 0;
        test::ExpectLikeGolden(test::PictureOf(FramePixels(church.GetX(), church.GetY(), church.GetWidth(), church.GetHeight()),
                                               church.GetWidth()),
                               "church_food.png");
        g_GameOptions.details = details;
    }
    church.GetFoodBox(0).SetValue(2);
    ASSERT_TRUE(FramesUntil([&] { return church.GetDonateButton().IsEnabled(); }));
    Press(church.GetDonateButton());
    ASSERT_TRUE(FramesUntil([&] { return church.GetPage() == CChurchParchment::kFeedThanksPage; }));
    EXPECT_TRUE(FramesUntil([&] { return office->stock[0] == 2000; })) << office->stock[0];
    EXPECT_FALSE(church.PageLines().empty());
}

// The home town's bath house with every councillor bathing: the player
// takes a bath, then turns to a councillor, whose page shows the amount
// field with the currency symbol beside it; the grab shows that page.
TEST_F(BuildingWindowsInGame, TheBathHouseShowsACouncillorToBribe) {
    ASSERT_TRUE(screen.Init());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_NE(FindWindow<CBathMenu>(), nullptr);
    ASSERT_NE(FindWindow<CBathParchment>(), nullptr);
    CGameState& state = TheSession().MutableState();
    state.world.GetMerchant(uint16_t(state.seat.localMerchant))->cash = 50000;
    FindWindow<CBathMenu>()->SetMask(FindWindow<CLightningView>()->GetTown(), 0x1F);
    state.world.GetTown(uint32_t(FindWindow<CLightningView>()->GetTown()))->councilMarks.fill(255);
    const std::optional<Point3> bath = FindBuilding(kBathType);
    ASSERT_TRUE(bath) << "no bath house in the home town's view";
    FindWindow<CLightningView>()->ClickAt(*bath, kMouseLeftUp);
    ASSERT_TRUE(FramesUntil([] { return FindWindow<CBathMenu>()->GetSlideState() == CMenuBase::kOpen; }));
    CBathParchment& window = *FindWindow<CBathParchment>();
    ASSERT_TRUE(window.IsShown());
    EXPECT_EQ(FindWindow<CInteriorPanel>()->GetCurrentSet(), CBathMenu::kInteriorSet);
    Press(FindWindow<CBathMenu>()->GetButton(0));
    ASSERT_TRUE(FramesUntil([&] { return window.GetPage() == CBathParchment::kBathPage; }));
    ASSERT_TRUE(window.IsBathPending());
    Press(FindWindow<CBathMenu>()->GetButton(2));
    ASSERT_TRUE(FramesUntil([&] { return window.GetPage() == CBathParchment::kTalkPage && window.AreControlsShown(); }));
    EXPECT_EQ(window.GetCouncillor(), 1);
    EXPECT_FALSE(window.IsBathPending());
    window.GetAmountField().SetValue(12000);
    CNumericEditBox& field = window.GetAmountField();
    const auto pixels = FramePixels(window.GetX(), window.GetY(), window.GetWidth(), window.GetHeight());
    Grab("bath-councillor.png");
    EXPECT_GT(Ink(pixels), 300);
    // The currency symbol lies just right of the field: the paper there
    // differs from the same strip with the controls hidden.
    auto strip = [&] {
        return FramePixels(field.GetX() + field.GetWidth() + 2, field.GetY(), 16, 16);
    };
    const auto withSymbol = strip();
    state.world.GetTown(uint32_t(FindWindow<CLightningView>()->GetTown()))->councilMarks[1] = uint8_t(state.seat.localMerchant);
    ASSERT_TRUE(FramesUntil([&] { return !window.AreControlsShown(); }));
    EXPECT_NE(strip(), withSymbol);
    // The bath was recorded when the player left the tub, on every machine.
    EXPECT_TRUE(FramesUntil([&] {
        return state.world.GetMerchant(uint16_t(state.seat.localMerchant))->personSpare != 0;
    }));
    window.Close();
    EXPECT_TRUE(FramesUntil([] { return FindWindow<CBathMenu>()->GetSlideState() == CMenuBase::kClosed; }));
}

// The home town's arsenal with the player as its mayor: a click opens the
// dialog; he picks the crossbowmen and forms a unit without crossbows in
// the town, and the notice says so; the grab shows the table and notice.
TEST_F(BuildingWindowsInGame, TheArsenalShowsTheMayorHisGuard) {
    ASSERT_TRUE(screen.Init());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_NE(FindWindow<CArsenalDialog>(), nullptr);
    CGameState& state = TheSession().MutableState();
    CTown& home = *state.world.GetTown(uint32_t(FindWindow<CLightningView>()->GetTown()));
    home.mayor = uint8_t(state.seat.localMerchant);
    home.guards = {3, 2, 0, 1};
    home.guardsOrdered = {0, 1, 0, 0};
    home.citizens[3] = 100;
    home.stock[kFirstWeaponGood + 2] = 0;
    if (CKontor* office = state.world.FindKontor(uint16_t(state.seat.localMerchant), home.index, false))
        office->stock[kFirstWeaponGood + 2] = 0;
    const std::optional<Point3> arsenal = FindBuilding(kArsenalType);
    ASSERT_TRUE(arsenal) << "no arsenal in the home town's view";
    FindWindow<CLightningView>()->ClickAt(*arsenal, kMouseLeftUp);
    CArsenalDialog& d = *FindWindow<CArsenalDialog>();
    ASSERT_TRUE(FramesUntil([&] { return d.IsShown() && d.IsMayor(); }));
    // The crossbowmen's row, then "Formar unidad".
    ClickAtPoint(d.GetX() + 60, d.GetY() + CArsenalDialog::kTableTop + 2 * CArsenalDialog::kRowHeight + 8);
    ASSERT_TRUE(FramesUntil([&] { return d.GetSelectedRow() == 2 && d.GetFormButton().IsEnabled(); }));
    Press(d.GetFormButton());
    ASSERT_TRUE(FramesUntil([&] { return d.GetStatus() == CArsenalDialog::kNoWeapons; }));
    const auto pixels = FramePixels(d.GetX(), d.GetY(), d.GetWidth(), d.GetHeight());
    Grab("arsenal.png");
    EXPECT_GT(Ink(pixels), 500);
    EXPECT_EQ(home.guardsOrdered[2], 0) << "no unit without crossbows";
    d.Close();
    EXPECT_FALSE(d.IsShown());
}

// The home town's hall: a click unrolls the hall's menu over the hall's
// picture with its window; "Avisos" shows the notices with an offer on the
// board and "Barco patrulla" lists the player's ship that qualifies. Both
// leave grabs; a second click rolls the menu up and closes the window.
TEST_F(BuildingWindowsInGame, TheHallShowsItsNoticesAndThePatrolShip) {
    ASSERT_TRUE(screen.Init());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    ASSERT_NE(FindWindow<CTownHallParchment>(), nullptr);
    ASSERT_NE(FindWindow<CTownHallMenu>(), nullptr);
    CGameState& state = TheSession().MutableState();
    const uint8_t home = static_cast<uint8_t>(FindWindow<CLightningView>()->GetTown());
    for (TownRequest& r : state.world.townRequests) r.Clear();
    // 12 barrels of beer at 32 each, due in ten days.
    const uint32_t until = state.world.tick + 10 * kTicksPerDay;
    const uint8_t offer[12] = {home, 3, 0, 12, static_cast<uint8_t>(until), static_cast<uint8_t>(until >> 8),
                               static_cast<uint8_t>(until >> 16), static_cast<uint8_t>(until >> 24), 32, 0, 0, 0};
    std::copy(std::begin(offer), std::end(offer), state.world.townRequests[1].bytes);
    for (CShip& s : state.ships.Ships()) s.strength = 0;
    const uint16_t candidate =
        test::AddFleetShip(state, static_cast<uint8_t>(state.seat.localMerchant), home, "Centinela", kShipIdle, 2);
    ASSERT_NE(candidate, kNoIndex);
    CShip& escort = *state.ships.GetShip(candidate);
    escort.crew = 30;
    escort.captain = state.ships.AllocCaptain(state.world, false);
    escort.strength = 80;
    const std::optional<Point3> hall = FindBuilding(kTownHallType);
    ASSERT_TRUE(hall) << "no town hall in the home town's view";
    FindWindow<CLightningView>()->ClickAt(*hall, kMouseLeftUp);
    CTownHallMenu& menu = *FindWindow<CTownHallMenu>();
    CTownHallParchment& w = *FindWindow<CTownHallParchment>();
    ASSERT_TRUE(FramesUntil([&] { return menu.GetSlideState() == CMenuBase::kOpen; }));
    EXPECT_TRUE(w.IsShown());
    EXPECT_EQ(FindWindow<CInteriorPanel>()->GetCurrentSet(), CTownHallParchment::kInteriorSet);
    ASSERT_TRUE(FramesUntil([&] { return menu.GetButton(CTownHallMenu::kNotices).IsEnabled(); }))
        << "the offer makes the notices worth reading";
    // Every page button lies on the screen, within the player's reach.
    for (int i = 0; i < menu.GetButtonCount(); ++i) {
        const CKestrelButton& b = menu.GetButton(i);
        if (b.IsVisible()) {
            EXPECT_LE(b.GetY() + b.GetHeight(), screenHeight) << i;
        }
    }
    Press(menu.GetButton(CTownHallMenu::kNotices));
    ASSERT_TRUE(FramesUntil([&] { return w.GetPage() == CTownHallParchment::kNoticesPage; }));
    const auto notices = FramePixels(w.GetX(), w.GetY() + CTownHallParchment::kNoticeBoardTop, w.GetWidth(), 192);
    Grab("townhall-notices.png");
    EXPECT_EQ(w.GetNoticeIndex(), 1);
    EXPECT_GT(Ink(notices), 300) << "the offer is written on the board";
    Press(menu.GetButton(CTownHallParchment::kPatrolPage));
    ASSERT_TRUE(FramesUntil([&] { return w.GetPage() == CTownHallParchment::kPatrolPage; }));
    const auto patrol = FramePixels(w.GetX(), w.GetY() + CTownHallParchment::kPatrolBoardTop, w.GetWidth(), 300);
    Grab("townhall-patrol.png");
    EXPECT_EQ(w.GetCandidateShips(), std::vector<uint16_t>{candidate});
    EXPECT_GT(Ink(patrol), 300);
    // The mayor's page is written over the hall's inside, under the cover:
    // the ground under each of its lines is even, with no table edge,
    // candle or clerk of the room striking through the words.
    w.SetPage(CTownHallParchment::kMayorPage);
    ASSERT_EQ(w.GetPage(), CTownHallParchment::kMayorPage);
    // The lines below the cover's line (the caption has its own banner).
    const int written = w.GetY() + FindWindow<CInteriorPanel>()->GetCoverOffset();
    std::vector<DrawnText> lines;
    {
        test::DrawnTextRecorder recorder;
        FramePixels(0, 0, 1, 1);
        for (const DrawnText& t : recorder.texts)
            if (t.box.right > t.box.left && t.box.top >= written && test::Inside(t.box, test::AreaOf(w)))
                lines.push_back(t);
    }
    Grab("townhall-mayor.png");
    ASSERT_FALSE(lines.empty()) << "the page names the town's mayor";
    w.SetVisible(false);
    const auto ground = FramePixels(w.GetX(), w.GetY(), w.GetWidth(), w.GetHeight());
    w.SetVisible(true);
    for (const DrawnText& t : lines) {
        double sum = 0, squares = 0, n = 0;
        for (int y = t.box.top; y < t.box.bottom; ++y)
            for (int x = t.box.left; x < t.box.right; ++x) {
                const uint32_t p = ground[size_t((y - w.GetY()) * w.GetWidth() + (x - w.GetX()))];
                const double light = (((p >> 16) & 0xFF) * 299 + ((p >> 8) & 0xFF) * 587 + (p & 0xFF) * 114) / 1000.0;
                sum += light, squares += light * light, ++n;
            }
        const double mean = sum / n;
        EXPECT_LT(std::sqrt(squares / n - mean * mean), 5.0) << "under \"" << t.text << "\" " << test::Describe(t.box);
    }
    FindWindow<CLightningView>()->ClickAt(*hall, kMouseLeftUp);
    EXPECT_TRUE(FramesUntil([&] { return menu.GetSlideState() == CMenuBase::kClosed; }));
    EXPECT_FALSE(w.IsShown()) << "a second click closes the hall";
    EXPECT_FALSE(FindWindow<CInteriorPanel>()->IsVisible());
}

// A building of the town view's type and the menu its click slides in.
// A new game on the standard map: every town has its cathedral from the
// start, and the home town's view shows it where the town stands it, whole
// and clear of the wall ring; a click on it unrolls the church's menu with
// its window.
class CathedralOfANewGame : public BuildingWindowsInGame {
protected:
    CathedralOfANewGame() { standardGame = true; }
    static const CTownBuilding* CathedralOf(const CTown& t) {
        for (uint16_t i = t.publicHead; i < t.Capacity(); i = t.buildings[i].next)
            if (t.buildings[i].kind == kKindCathedral) return &t.buildings[i];
        return nullptr;
    }
};

TEST_F(CathedralOfANewGame, EveryTownHasItsCathedralAndTheHomeTownShowsIt) {
    ASSERT_TRUE(screen.Init());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    const CGameState& state = TheSession().State();
    for (uint32_t i = 0; i < state.world.GetTownCount(); ++i) {
        const CTown& t = *state.world.GetTown(i);
        EXPECT_NE(CathedralOf(t), nullptr) << "town " << i;
        EXPECT_TRUE(t.buildingFlags & TownBuildings::kCathedral) << "town " << i;
    }
    CLightningView& view = *FindWindow<CLightningView>();
    const CTownBuilding* cathedral = CathedralOf(*state.world.GetTown(uint32_t(view.GetTown())));
    ASSERT_NE(cathedral, nullptr);
    view.CenterOnTile(cathedral->row + view.GetGridOriginX(), cathedral->col + view.GetGridOriginY());
    for (int i = 0; i < 3; ++i) ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    const std::optional<Point3> at = ScanView(kChurchType);
    ASSERT_TRUE(at) << "the home town's cathedral does not show in its view";
    view.ClickAt(*at, kMouseLeftUp);
    ASSERT_TRUE(FramesUntil([] { return FindWindow<CChurchMenu>()->GetSlideState() == CMenuBase::kOpen; }));
    EXPECT_TRUE(FindWindow<CChurchParchment>()->IsShown());
}

struct MenuOfBuilding {
    const char* name;
    int type;
    CMenuBase* (*menu)();
    friend void PrintTo(const MenuOfBuilding& m, std::ostream* out) { *out << m.name; }
};

class BuildingMenusInGame : public BuildingWindowsInGame, public ::testing::WithParamInterface<MenuOfBuilding> {};

TEST_P(BuildingMenusInGame, AClickOnTheBuildingUnrollsItsMenu) {
    ASSERT_TRUE(screen.Init());
    ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue);
    CMenuBase* menu = GetParam().menu();
    ASSERT_NE(menu, nullptr);
    const std::optional<Point3> at = FindBuilding(GetParam().type);
    ASSERT_TRUE(at) << "no " << GetParam().name << " in the home town's view";
    FindWindow<CLightningView>()->ClickAt(*at, kMouseLeftUp);
    ASSERT_TRUE(FramesUntil([&] {
        const CMenuBase::SlideState s = menu->GetSlideState();
        return CMenuBase::GetCurrent() == menu && (s == CMenuBase::kOpening || s == CMenuBase::kOpen);
    }));
    // The cathedral's, the money lender's, the bath house's, the weapons
    // master's and the stables' menus open their windows; a second click
    // rolls both up.
    CBuildingParchment* window = GetParam().type == kChurchType ? static_cast<CBuildingParchment*>(FindWindow<CChurchParchment>())
                                 : GetParam().type == kBankType ? static_cast<CBuildingParchment*>(FindWindow<CBankParchment>())
                                 : GetParam().type == kBathType ? static_cast<CBuildingParchment*>(FindWindow<CBathParchment>())
                                 : GetParam().type == 8       ? static_cast<CBuildingParchment*>(FindWindow<CSmithyParchment>())
                                 : GetParam().type == 51      ? static_cast<CBuildingParchment*>(FindWindow<CBarnParchment>())
                                                              : nullptr;
    if (window) {
        ASSERT_TRUE(FramesUntil([&] { return menu->GetSlideState() == CMenuBase::kOpen; }));
        EXPECT_TRUE(window->IsShown());
        FindWindow<CLightningView>()->ClickAt(*at, kMouseLeftUp);
        EXPECT_TRUE(FramesUntil([&] { return menu->GetSlideState() == CMenuBase::kClosed; }));
        EXPECT_FALSE(window->IsShown());
        return;
    }
    if (GetParam().type != 27) {
        // The building's window is not made yet: its menu rolls up again.
        EXPECT_TRUE(FramesUntil([&] { return menu->GetSlideState() == CMenuBase::kClosed; }));
        return;
    }
    // The shipyard's menu opens its window on the window's own start page
    // (the town view opens it for no ship); a second click rolls the menu
    // up and closes the window.
    ASSERT_TRUE(FramesUntil([&] { return menu->GetSlideState() == CMenuBase::kOpen; }));
    ASSERT_NE(FindWindow<CShipyardParchment>(), nullptr);
    EXPECT_TRUE(FindWindow<CShipyardParchment>()->IsShown());
    EXPECT_EQ(FindWindow<CShipyardParchment>()->GetPage(), CShipyardParchment::kNoPage);
    FindWindow<CLightningView>()->ClickAt(*at, kMouseLeftUp);
    EXPECT_TRUE(FramesUntil([&] { return menu->GetSlideState() == CMenuBase::kClosed; }));
    EXPECT_FALSE(FindWindow<CShipyardParchment>()->IsShown());
}

INSTANTIATE_TEST_SUITE_P(
    Buildings, BuildingMenusInGame,
    ::testing::Values(MenuOfBuilding{"shipyard", 27, [] { return static_cast<CMenuBase*>(FindWindow<CShipyardMenu>()); }},
                      MenuOfBuilding{"cathedral", 4, [] { return static_cast<CMenuBase*>(FindWindow<CChurchMenu>()); }},
                      MenuOfBuilding{"money lender", 5, [] { return static_cast<CMenuBase*>(FindWindow<CBankMenu>()); }},
                      MenuOfBuilding{"weapons master", 8, [] { return static_cast<CMenuBase*>(FindWindow<CSmithyMenu>()); }},
                      MenuOfBuilding{"bath house", 9, [] { return static_cast<CMenuBase*>(FindWindow<CBathMenu>()); }},
                      MenuOfBuilding{"stables", 51, [] { return static_cast<CMenuBase*>(FindWindow<CBarnMenu>()); }}),
    [](const ::testing::TestParamInfo<MenuOfBuilding>& info) {
        std::string name = info.param.name;
        std::erase(name, ' ');
        return name;
    });

} // namespace
} // namespace velmora
