// Another merchant's office in a one-player game on the generated data set
// with the null video. The home town holds the offices of two computer
// traders and of a second player: a click on a rival's office lists the
// town's merchants by name, where only the player may be chosen; the letter
// offers gold, goods or a ship that the player has in the town and sends
// one offer command with its exact bytes, or nothing when nothing is left
// to offer. Page 0 and page 1 leave grabs.
#include "2DLib/RDXWnd.h"
#include "buildings/RivalOfficeParchment.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "kit/SmallGame.h"
#include "parchments/DialogParchment.h"
#include "ships/ShipManager.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/MerchantOffer.h"
#include "world/NameLists.h"
#include "world/World.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <functional>
#include <optional>

namespace velmora {
namespace {

using Rival = CRivalOfficeParchment;
constexpr int kRivalOfficeType = 45;
constexpr int kRivalTipBase = 30000;
constexpr uint16_t kRivalSecondPlayer = 3;
constexpr int kRivalGrain = 0, kRivalBeer = 3;

class RivalOfficeInGame : public test::DataSetGameFixture {
protected:
    void SetUp() override {
        test::DataSetGameFixture::SetUp();
        CGameState& state = TheSession().MutableState();
        // Merchants 1 and 2 are computer traders, 3 a second player; all
        // three keep an office in the player's home town.
        home = uint8_t(state.world.GetMerchant(0)->homeTown);
        for (uint16_t m : {1, 2, 3}) state.world.FindKontor(m, home, true)->workerCount = uint16_t(m * 2);
        // Two of one family and one of another, so that both names order.
        const uint8_t family[] = {0, 5, 5, 2}, first[] = {0, 3, 1, 7};
        for (uint16_t m : {1, 2, 3}) {
            state.world.GetMerchant(m)->familyNameIndex = family[m];
            state.world.GetMerchant(m)->firstNameIndex = first[m];
        }
        state.world.GetMerchant(kRivalSecondPlayer)->computerFlags = 0;
        // One trader lives in the town: his row shows the house.
        state.world.GetMerchant(2)->homeTown = home;
    }
    CGameState& State() { return TheSession().MutableState(); }
    CMerchant& Me() { return *State().world.GetMerchant(0); }
    Rival& Dialog() { return *FindWindow<CRivalOfficeParchment>(); }

    bool StartScreen() {
        if (!screen.Init()) return false;
        return g_ScreenList.RunFrame() == kScreenContinue && FindWindow<CRivalOfficeParchment>();
    }
    // A point of the town view over a rival's office, as the pointer finds
    // it; placed where the view looks when the town shows none.
    std::optional<Point3> FindRivalOffice() {
        if (auto p = ScanView()) return p;
        CLightningView& view = *FindWindow<CLightningView>();
        const IsoTile centre = view.GetCentreTile();
        if (!view.PlaceObject(centre.col - view.GetGridOriginX(), centre.row - view.GetGridOriginY(), kRivalOfficeType,
                              0, uint8_t(kRivalSecondPlayer)))
            return std::nullopt;
        for (int i = 0; i < 2; ++i) g_ScreenList.RunFrame();
        return ScanView();
    }
    std::optional<Point3> ScanView() {
        CLightningView& view = *FindWindow<CLightningView>();
        for (int y = view.GetY() + 20; y < view.GetY() + view.GetHeight() - 20; y += 6)
            for (int x = view.GetX() + 20; x < view.GetX() + view.GetWidth() - 20; x += 6) {
                g_MouseX = x;
                g_MouseY = y;
                if (view.GetToolTipID() == kRivalTipBase + kRivalOfficeType) return Point3{x, y, 0};
            }
        return std::nullopt;
    }
    static void Click(CKestrelButton& button) {
        button.OnMouseEnter(0);
        button.HandleMouseEvent({}, kMouseLeftDown);
        button.HandleMouseEvent({}, kMouseLeftUp);
        button.OnMouseLeave(false);
    }
    void Frame() { ASSERT_EQ(g_ScreenList.RunFrame(), kScreenContinue); }
    // The row of a merchant in the dialog's list.
    int RowOf(uint16_t merchant) {
        const auto& list = Dialog().GetMerchants();
        return int(std::find(list.begin(), list.end(), merchant) - list.begin());
    }
    // Opens the list, picks the second player and turns to the letter.
    void OpenLetter() {
        Dialog().Open();
        ASSERT_TRUE(Dialog().IsShown());
        Dialog().PressRow(RowOf(kRivalSecondPlayer));
        Dialog().PressSend();
        ASSERT_EQ(Dialog().GetPage(), 1);
    }
    // Opens the offer list and picks its entry `entry`.
    void Choose(int entry) {
        Dialog().PressItem();
        CChoiceParchment& list = Dialog().GetChoiceList();
        ASSERT_TRUE(list.IsShown());
        int row = -1;
        for (int r = 0, seen = 0; r < list.GetRowCount(); ++r) {
            if (list.GetRowText(r).empty()) continue;  // the gap between groups
            if (seen++ == entry) row = r;
        }
        ASSERT_GE(row, 0);
        list.ChooseRow(row);
        Frame();
    }
    static std::vector<CGameCommand> Sent() {
        std::vector<CGameCommand> out;
        for (uint16_t i = 0; i < TheSession().OutgoingCount(); ++i) out.push_back(TheSession().outgoing[i]);
        return out;
    }
    static void Grab(const std::string& name) {
        const std::filesystem::path folder = std::filesystem::path(VELMORA_TEST_OUTPUT_DIR) / "buildings";
        std::filesystem::create_directories(folder);
        rdx_GrabScreen(0, (folder / name).c_str());
    }
    static int Ink(const std::vector<uint32_t>& pixels) {
        int n = 0;
        for (uint32_t p : pixels)
            if (((p >> 16) & 0xFF) < 50 && ((p >> 8) & 0xFF) < 50 && (p & 0xFF) < 50) ++n;
        return n;
    }

    uint8_t home = 0;
};

TEST_F(RivalOfficeInGame, AClickListsTheTownsMerchantsAndOnlyPlayersMayBeChosen) {
    ASSERT_TRUE(StartScreen());
    const std::optional<Point3> office = FindRivalOffice();
    ASSERT_TRUE(office) << "no rival's office in the home town's view";
    FindWindow<CLightningView>()->ClickAt(*office, kMouseLeftUp);
    Rival& d = Dialog();
    ASSERT_TRUE(d.IsShown());
    EXPECT_EQ(d.GetPage(), 0);
    EXPECT_EQ(d.GetTown(), home);

    // The three others, by family name then first name, without case; each
    // with his office's staff.
    const CGameState& state = State();
    std::vector<uint16_t> expected = {1, 2, 3};
    auto lower = [&](std::string_view s) {
        std::string out(s);
        for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    std::stable_sort(expected.begin(), expected.end(), [&](uint16_t a, uint16_t b) {
        const CMerchant &ma = *state.world.GetMerchant(a), &mb = *state.world.GetMerchant(b);
        return std::pair(lower(ma.GetFamilyName(state.names)), lower(ma.GetFirstName(state.names))) <
               std::pair(lower(mb.GetFamilyName(state.names)), lower(mb.GetFirstName(state.names)));
    });
    ASSERT_EQ(d.GetMerchants(), expected);
    ASSERT_NE(state.world.GetMerchant(2)->GetFirstName(state.names), state.world.GetMerchant(1)->GetFirstName(state.names));
    ASSERT_NE(state.world.GetMerchant(3)->GetFamilyName(state.names), state.world.GetMerchant(1)->GetFamilyName(state.names));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d.GetBuildingCounts()[size_t(i)], expected[size_t(i)] * 2) << i;
    const std::string name = Rival::MerchantName(state, kRivalSecondPlayer);
    const std::string family(state.world.GetMerchant(kRivalSecondPlayer)->GetFamilyName(state.names));
    EXPECT_EQ(name.substr(name.size() - family.size()), family);
    EXPECT_NE(name.find(". "), std::string::npos) << name;

    const auto page0 = FramePixels(d.GetX(), d.GetY(), d.GetWidth(), d.GetHeight());
    Grab("rivaloffice-list.png");
    EXPECT_GT(Ink(page0), 400) << "no names on the list";

    // A computer trader: the selection goes and "Enviar oferta" stays off.
    const int x = d.GetPaperX() + Rival::kListLeft + 10;
    auto rowY = [&](int row) { return d.GetY() + Rival::kListTop + row * Rival::kListRowPixels + 4; };
    d.HandleMouseEvent({x, rowY(RowOf(kRivalSecondPlayer)), 0}, kMouseLeftDown);
    EXPECT_EQ(d.GetSelectedRow(), RowOf(kRivalSecondPlayer));
    EXPECT_TRUE(d.GetSendButton().IsEnabled());
    d.HandleMouseEvent({x, rowY(RowOf(1)), 0}, kMouseLeftDown);
    EXPECT_EQ(d.GetSelectedRow(), -1);
    EXPECT_FALSE(d.GetSendButton().IsEnabled());
    d.HandleMouseEvent({x, rowY(RowOf(kRivalSecondPlayer)), 0}, kMouseLeftDown);
    d.HandleMouseEvent({d.GetPaperX() + 5, rowY(0), 0}, kMouseLeftDown);
    EXPECT_EQ(d.GetSelectedRow(), -1) << "a press beside the list drops the choice";
    EXPECT_FALSE(d.GetSendButton().IsEnabled());

    Click(d.GetCloseButton());
    Frame();
    EXPECT_FALSE(d.IsShown());
}

// Nine merchants fit the short scroll; ten make it 14 tiles high, and the
// bar shows only from eleven.
TEST_F(RivalOfficeInGame, TheScrollGrowsWithItsMerchants) {
    ASSERT_TRUE(StartScreen());
    CWorld& world = State().world;
    const int T = CDialogBG::GetTileSize();
    ASSERT_GT(T, 0);
    const struct {
        int merchants;
        int tilesDown;
        bool bar;
    } cases[] = {{9, 9 * 16 / T + 7, false}, {10, 14, false}, {11, 14, true}};
    for (const auto& c : cases) {
        while (int(world.ListKontorsInTown(home, 0).size()) < c.merchants) {
            const uint16_t m = world.AddMerchant(uint8_t((home + 1) % world.GetTownCount()), 1, 2, 3);
            ASSERT_NE(world.FindKontor(m, home, true), nullptr);
        }
        Dialog().Open();
        ASSERT_EQ(Dialog().GetMerchantCount(), c.merchants);
        EXPECT_EQ(Dialog().GetTilesAcross(), Rival::kTilesAcross);
        EXPECT_EQ(Dialog().GetTilesDown(), c.tilesDown) << c.merchants;
        EXPECT_EQ(Dialog().IsBarShown(), c.bar) << c.merchants;
        Dialog().Close();
    }
}

// The letter: what the player has in the town, the amount within it, and
// the command as every machine reads it.
TEST_F(RivalOfficeInGame, TheLetterOffersWhatThePlayerHasAndSendsItsBytes) {
    CGameState& state = State();
    // A load and a half of grain in the office (one whole load), a barrel
    // short of one of salt, and five barrels of beer aboard a ship in port.
    CKontor& office = *state.world.FindKontor(0, home, true);
    office.stock[kRivalGrain] = 3000;
    office.stock[4] = 199;
    const uint16_t ship = test::AddFleetShip(state, 0, home, "Ana", kShipIdle);
    state.ships.GetShip(ship)->cargo[kRivalBeer] = 5 * 200;
    Me().cash = 0;
    ASSERT_TRUE(StartScreen());
    OpenLetter();
    Rival& d = Dialog();
    EXPECT_EQ(d.GetOfferTick(), state.world.tick);
    EXPECT_EQ(d.GetAddressee(), kRivalSecondPlayer);
    const std::string town(state.names.GetTownName(home));
    EXPECT_EQ(d.DateLine().rfind(town + ", la ", 0), 0u) << d.DateLine();
    EXPECT_FALSE(d.GetSendButton().IsEnabled()) << "nothing chosen yet";

    // No cash: no gold. Grain and beer, not the salt; then the ship.
    d.PressItem();
    CChoiceParchment& list = d.GetChoiceList();
    ASSERT_TRUE(list.IsShown());
    EXPECT_FALSE(d.GetItemButton().IsEnabled()) << "the letter waits for the list";
    const std::vector<Rival::OfferGood> goods = d.GetGoods();
    ASSERT_EQ(goods.size(), 2u);
    EXPECT_TRUE(std::count(goods.begin(), goods.end(), Rival::OfferGood{kRivalGrain, 1, true}));
    EXPECT_TRUE(std::count(goods.begin(), goods.end(), Rival::OfferGood{kRivalBeer, 5, false}));
    EXPECT_EQ(d.GetShips(), std::vector<uint16_t>{ship});
    EXPECT_NE(list.GetRowText(0), "Oro");
    list.Close();
    Frame();
    EXPECT_TRUE(d.GetItemButton().IsEnabled());

    // The beer: its name on the item button, up to five barrels.
    const int beerEntry = goods[0].good == kRivalBeer ? 0 : 1;
    Choose(beerEntry);
    EXPECT_EQ(d.GetItemKind(), Rival::kGoodsItem);
    EXPECT_EQ(d.GetItemButton().GetText(), std::string(GoodName(kRivalBeer)));
    EXPECT_EQ(d.GetOfferedMaximum(), 5);
    EXPECT_FALSE(d.GetSendButton().IsEnabled()) << "no amount yet";
    EXPECT_FALSE(d.GetOfferedMinus().IsEnabled());
    // The list opened again, now with a gold entry before the goods, and
    // closed without a choice: the beer stays the item.
    Me().cash = 100;
    d.PressItem();
    d.GetChoiceList().Close();
    Frame();
    EXPECT_EQ(d.GetItemKind(), Rival::kGoodsItem);
    EXPECT_EQ(d.GetItemButton().GetText(), std::string(GoodName(kRivalBeer)));
    for (int i = 0; i < 7; ++i) {
        Click(d.GetOfferedPlus());
        Frame();
    }
    EXPECT_EQ(d.GetOfferedBox().m_value, 5) << "plus stops at the barrels there are";
    EXPECT_FALSE(d.GetOfferedPlus().IsEnabled());
    Click(d.GetOfferedMinus());
    Frame();
    EXPECT_EQ(d.GetOfferedBox().m_value, 4);
    Click(d.GetAskedPlus());
    Frame();
    Click(d.GetAskedPlus());
    Frame();
    EXPECT_EQ(d.GetAskedBox().m_value, 2);
    d.GetAskedBox().SetValue(1500);
    EXPECT_TRUE(d.GetSendButton().IsEnabled());
    const auto page1 = FramePixels(d.GetX(), d.GetY(), d.GetWidth(), d.GetHeight());
    Grab("rivaloffice-letter.png");
    EXPECT_GT(Ink(page1), 400);

    // Sent: the offer tick, the gold asked, sender, addressee, town, kind 0,
    // then the good and its barrels.
    const uint16_t before = TheSession().OutgoingCount();
    const uint32_t tick = d.GetOfferTick();
    d.PressSend();
    EXPECT_FALSE(d.IsShown());
    const std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), size_t(before) + 1);
    const CGameCommand& cmd = sent.back();
    EXPECT_EQ(cmd.id, kMakeOffer);
    const std::array<uint8_t, 16> bytes = {uint8_t(tick),       uint8_t(tick >> 8), uint8_t(tick >> 16), uint8_t(tick >> 24),
                                           0xDC,                0x05,               0,                   0,
                                           0,                   uint8_t(kRivalSecondPlayer), home,            0,
                                           uint8_t(kRivalBeer),      0,                  4,                   0};
    EXPECT_EQ(cmd.ArgBytes(), bytes);
    // The player has an office here: no warning about the ship.
    EXPECT_FALSE(FindWindow<CDialogParchment>()->IsShown());
}

// Without an item the letter closes and sends nothing; a ship that left the
// port is never sent (no index 0 standing in for it); goods from a ship in
// a town without the player's office bring the warning.
TEST_F(RivalOfficeInGame, NothingLeftToOfferSendsNothing) {
    CGameState& state = State();
    const uint16_t ship = test::AddFleetShip(state, 0, home, "Ana", kShipIdle);
    state.ships.GetShip(ship)->cargo[kRivalBeer] = 400;
    Me().cash = 5000;
    ASSERT_TRUE(StartScreen());
    const uint16_t before = TheSession().OutgoingCount();

    OpenLetter();
    Dialog().PressSend();
    EXPECT_FALSE(Dialog().IsShown());
    EXPECT_EQ(TheSession().OutgoingCount(), before);

    // Gold, then the ship: entries gold, beer, ship.
    OpenLetter();
    Choose(0);
    EXPECT_EQ(Dialog().GetItemKind(), Rival::kGoldItem);
    EXPECT_EQ(Dialog().GetItemButton().GetText(), "Oro");
    EXPECT_EQ(Dialog().GetOfferedMaximum(), 5000);
    Choose(2);
    EXPECT_EQ(Dialog().GetItemKind(), Rival::kShipItem);
    EXPECT_EQ(Dialog().GetItemButton().GetText(), "Ana");
    EXPECT_FALSE(Dialog().GetOfferedBox().IsVisible()) << "a ship has no amount";
    EXPECT_TRUE(Dialog().GetSendButton().IsEnabled());
    state.ships.GetShip(ship)->state = kShipAtSea;
    Frame();
    EXPECT_EQ(Dialog().GetItemKind(), Rival::kNoItem);
    EXPECT_FALSE(Dialog().BuildOffer());
    Dialog().PressSend();
    EXPECT_EQ(TheSession().OutgoingCount(), before) << "a ship gone from the port was sent";
    state.ships.GetShip(ship)->state = kShipIdle;

    // Beer from a ship in a town where the player keeps no office: sent,
    // and he is told to keep the ship in port.
    const uint8_t other = uint8_t((home + 1) % state.world.GetTownCount());
    ASSERT_EQ(state.world.FindKontor(0, other), nullptr);
    state.world.FindKontor(kRivalSecondPlayer, other, true);
    const uint16_t away = test::AddFleetShip(state, 0, other, "Bea", kShipIdle);
    state.ships.GetShip(away)->cargo[kRivalBeer] = 400;
    FindWindow<CLightningView>()->ShowTown(other, true, false, true, true);
    Frame();
    OpenLetter();
    Choose(1);
    ASSERT_EQ(Dialog().GetItemKind(), Rival::kGoodsItem);
    Click(Dialog().GetOfferedPlus());
    Frame();
    Dialog().PressSend();
    ASSERT_EQ(TheSession().OutgoingCount(), before + 1);
    EXPECT_EQ(TheSession().outgoing[before].a4, CGameCommand::Pack16(kRivalBeer, 1));
    EXPECT_TRUE(FindWindow<CDialogParchment>()->IsShown()) << "no warning about goods left aboard";
}

} // namespace
} // namespace velmora
