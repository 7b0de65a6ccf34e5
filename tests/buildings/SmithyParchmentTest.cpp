// The weapons master's window in a one-player game on the generated data
// set: the player has his office in his home town and is its mayor. Every
// click the window turns into a command is read back from the session's
// outgoing block and run through the game's own handlers; what the window
// then shows is what the game holds.
#include "buildings/SmithyParchment.h"

#include "2DLib/FrameClock.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/SoundManager.h"
#include "buildings/SmithyMenu.h"
#include "common/Cp1252.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "parchments/ParchmentKit.h"
#include "rules/GameCommand.h"
#include "rules/WeaponCommands.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "townview/InteriorPanel.h"
#include "ui/WindowRegistry.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora {
namespace {

class SmithyParchmentTest : public test::DataSetGameFixture {
protected:
    void SetUp() override {
        test::DataSetGameFixture::SetUp();
        ASSERT_TRUE(screen.Init());
        ASSERT_NE(FindWindow<CSmithyParchment>(), nullptr);
        CGameState& state = State();
        player = static_cast<uint8_t>(state.seat.localMerchant);
        me = state.world.GetMerchant(player);
        ASSERT_NE(me, nullptr);
        home = static_cast<uint8_t>(me->homeTown);
        town = state.world.GetTown(home);
        ASSERT_NE(town, nullptr);
        ASSERT_TRUE(FindWindow<CLightningView>() && FindWindow<CLightningView>()->ShowsTown(home));
        office = state.world.FindKontor(player, home, false);
        ASSERT_NE(office, nullptr) << "the player's office at home";
        me->cash = 100000;
        town->mayor = player;
        // The town's armoury and the office: two of each ship weapon in the
        // town, one in the office; hand weapons 3, 4, 5, 6 pieces in town.
        for (int k = 0; k < kWeaponKinds; ++k) {
            town->weaponStock[k] = 2 * kWeaponPieceUnits[k];
            office->weaponStock[k] = kWeaponPieceUnits[k];
        }
        town->cutlassStock = 2;
        office->cutlassStock = 1;
        for (int i = 0; i < 4; ++i) town->stock[20 + i] = (3 + i) * 10 + 7;
        window().SetSession(&TheSession());
        Sent();
    }

    CSmithyParchment& window() { return *FindWindow<CSmithyParchment>(); }
    CGameState& State() { return TheSession().MutableState(); }

    void OpenOn(int page) {
        if (!window().IsShown()) window().Open();
        ASSERT_TRUE(window().IsShown());
        window().SetPage(page);
        window().Update();
    }
    static void Press(CKestrelButton& b) {
        b.OnMouseEnter(0);
        b.HandleMouseEvent({}, kMouseLeftDown);
    }
    static void Release(CKestrelButton& b) { b.HandleMouseEvent({}, kMouseLeftUp); }
    static void Click(CKestrelButton& b) {
        Press(b);
        Release(b);
    }
    std::vector<CGameCommand> Sent() {
        CGameSession& s = TheSession();
        std::vector<CGameCommand> out(s.outgoing.Commands().begin(), s.outgoing.Commands().end());
        s.outgoing.Reset();
        // The one machine of a one-player game sends as the host.
        for (CGameCommand& c : out) c.sender = kHostSlot;
        return out;
    }
    static void Grab(const std::string& name) {
        const std::filesystem::path folder = std::filesystem::path(VELMORA_TEST_OUTPUT_DIR) / "buildings";
        std::filesystem::create_directories(folder);
        rdx_GrabScreen(0, (folder / name).c_str());
    }
    std::vector<std::string> DrawnTexts() {
        test::RecordingPainter painter;
        window().Draw(0, Point3{});
        std::vector<std::string> out;
        for (const test::PaintedText& t : painter.texts) out.push_back(t.text);
        return out;
    }
    static bool Has(const std::vector<std::string>& texts, std::string_view text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    uint8_t player = 0, home = 0;
    CMerchant* me = nullptr;
    CTown* town = nullptr;
    CKontor* office = nullptr;
};

// Page 0: a piece bought at the master's price and sold back at half of it,
// the odd price rounded down; the counts follow the game.
TEST_F(SmithyParchmentTest, ShipWeaponsTradeAtTheMastersPriceAndHalfOfIt) {
    // A day on which the bombard costs 11 steps and nothing more: 1,793.
    State().world.dayOfYear = static_cast<uint16_t>((5 - home % 5) % 5);
    window().Open();
    CSmithyParchment& w = window();
    const std::vector<uint32_t> forge = FramePixels(w.GetX(), w.GetY(), w.GetWidth(), w.GetHeight());
    OpenOn(CSmithyParchment::kShipWeaponsPage);
    const std::vector<uint32_t> page = FramePixels(w.GetX(), w.GetY(), w.GetWidth(), w.GetHeight());
    Grab("smithy-ship-weapons.png");
    EXPECT_NE(forge, page);
    // The weapons' pictures: frames 0..6 beside the rows.
    EXPECT_GT(w.GetWeaponsPicture(), 0);
    int texture = 0;
    FrameRect frame;
    EXPECT_TRUE(g_ResourceTable.GetFrame(w.GetWeaponsPicture(), 10, &texture, frame)) << "eleven frames";
    EXPECT_FALSE(g_ResourceTable.GetFrame(w.GetWeaponsPicture(), 11, &texture, frame));
    ASSERT_EQ(w.Price(0, 4), 1793);
    EXPECT_EQ(w.GetBuyButton(4).GetText(), "1793");
    EXPECT_EQ(w.GetSellButton(4).GetText(), "896");
    EXPECT_EQ(w.GetBuyButton(6).GetText(), "100") << "the dagger, in every town";
    EXPECT_EQ(w.GetSellButton(6).GetText(), "50");
    for (int k = 0; k < CSmithyParchment::kShipRows; ++k) {
        EXPECT_EQ(w.GetTownCount(k), 2) << k;
        EXPECT_EQ(w.GetOfficeCount(k), 1) << k;
        EXPECT_TRUE(w.GetBuyButton(k).IsVisible() && w.GetSellButton(k).IsVisible()) << k;
    }
    EXPECT_EQ(FindWindow<CInteriorPanel>()->GetCurrentSet(), CSmithyParchment::kInteriorSet);

    Click(w.GetBuyButton(4));
    Click(w.GetSellButton(6));
    w.Update();
    const std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], ToCommand(cmd::SmithyTrade{player, 4, 1793, home}));
    EXPECT_EQ(sent[1], ToCommand(cmd::SmithyTrade{player, 6, 50, home + cmd::SmithyTrade::kSells}));
    for (CGameCommand c : sent) {
        c.sender = kHostSlot;
        ExecuteCommand(State(), c);
    }
    w.Update();
    EXPECT_EQ(w.GetTownCount(4), 1);
    EXPECT_EQ(w.GetOfficeCount(4), 2);
    EXPECT_EQ(w.GetTownCount(6), 3);
    EXPECT_EQ(w.GetOfficeCount(6), 0);
    EXPECT_EQ(me->cash, 100000 - 1793 + 50);
}

// A held button trades once when pressed, again after its start delay and
// then once per repeat, until it is let go.
TEST_F(SmithyParchmentTest, AHeldButtonPostsOneTradePerRepeat) {
    OpenOn(CSmithyParchment::kShipWeaponsPage);
    CKestrelButton& buy = window().GetBuyButton(0);
    Press(buy);
    window().Update();
    EXPECT_EQ(Sent().size(), 1u) << "at once";
    g_FrameClock.gameClock += static_cast<uint32_t>(buy.GetStartDelay()) + 1;
    window().Update();
    EXPECT_EQ(Sent().size(), 1u) << "after the start delay";
    int repeats = 0;
    for (int i = 0; i < 3; ++i) {
        g_FrameClock.gameClock += static_cast<uint32_t>(buy.GetDelay()) + 1;
        window().Update();
        repeats += static_cast<int>(Sent().size());
    }
    EXPECT_EQ(repeats, 3);
    Release(buy);
    g_FrameClock.gameClock += 1000;
    window().Update();
    EXPECT_TRUE(Sent().empty()) << "let go";
}

// Page 1: the day's hand-weapon prices; a purchase as command 80 from the
// town's stock into the office; the mayor's priority boxes.
TEST_F(SmithyParchmentTest, HandWeaponsAndTheMayorsPriority) {
    town->weaponPriority = 0;
    OpenOn(CSmithyParchment::kHandWeaponsPage);
    CSmithyParchment& w = window();
    const uint32_t day = State().world.tick / kTicksPerDay;
    const int32_t low[4] = {92, 74, 111, 129};
    for (int i = 0; i < 4; ++i) {
        const int32_t price = static_cast<int32_t>((3 * (day + home)) % 5) + low[i];
        EXPECT_EQ(w.Price(1, i), price) << i;
        EXPECT_EQ(w.GetBuyButton(i).GetText(), std::to_string(price)) << i;
        EXPECT_EQ(w.GetTownCount(i), 3 + i) << "whole pieces";
        EXPECT_TRUE(w.GetPriorityBox(i).IsVisible()) << i;
        EXPECT_FALSE(w.GetPriorityBox(i).IsChecked()) << "no priority";
    }
    EXPECT_FALSE(w.GetPriorityMark().IsVisible());
    EXPECT_TRUE(Has(DrawnTexts(), "  Prioridad"));

    Click(w.GetBuyButton(2));
    w.Update();
    std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], CGameCommand(kArmsDealerDeal, w.Price(1, 2), 1, CGameCommand::Pack8(home, player, 2, 1), 65535));
    for (CGameCommand c : sent) {
        c.sender = kHostSlot;
        ASSERT_TRUE(GameCommandTable().Accepts(State(), c));
        ExecuteCommand(State(), c);
    }
    w.Update();
    EXPECT_EQ(w.GetTownCount(2), 4);
    EXPECT_EQ(w.GetOfficeCount(2), 1);

    // The bow first; then the musket, which unchecks the bow and moves the
    // mark; then no weapon first.
    Click(w.GetPriorityBox(1));
    w.Update();
    EXPECT_EQ(Sent(), std::vector<CGameCommand>{CGameCommand(kSetSmithyPriority, home, 21)});
    EXPECT_TRUE(w.GetPriorityMark().IsVisible());
    const int markY1 = w.GetPriorityMark().GetY();
    Click(w.GetPriorityBox(3));
    w.Update();
    EXPECT_EQ(Sent(), std::vector<CGameCommand>{CGameCommand(kSetSmithyPriority, home, 23)});
    EXPECT_FALSE(w.GetPriorityBox(1).IsChecked());
    EXPECT_TRUE(w.GetPriorityBox(3).IsChecked());
    EXPECT_EQ(w.GetPriorityMark().GetY(), markY1 + 2 * CSmithyParchment::kRowStep);
    EXPECT_EQ(w.GetPriorityMark().GetY(), w.GetPriorityBox(3).GetY());
    Click(w.GetPriorityBox(3));
    w.Update();
    const std::vector<CGameCommand> cleared = Sent();
    EXPECT_EQ(cleared, std::vector<CGameCommand>{CGameCommand(kSetSmithyPriority, home, 275)});
    EXPECT_FALSE(w.GetPriorityMark().IsVisible());
    EXPECT_EQ(w.GetPriorityRow(), CSmithyParchment::kNoPriority);
    CGameCommand clear = cleared[0];
    clear.sender = kHostSlot;
    ASSERT_TRUE(GameCommandTable().Accepts(State(), clear));
    ExecuteCommand(State(), clear);
    EXPECT_EQ(town->weaponPriority, 0);
}

// A priority the town holds shows as its box; one outside the hand weapons
// checks none; a player who is not the mayor sees no box, no mark and no
// heading, and his buy buttons stand centred in their column.
TEST_F(SmithyParchmentTest, ThePriorityShownIsTheTownsAndOnlyToTheMayor) {
    struct Case {
        int32_t priority;
        bool mayor;
        int checked;
    };
    for (const Case c : {Case{22, true, 2}, Case{19, true, -1}, Case{24, true, -1}, Case{275, true, -1},
                         Case{20, false, 0}}) {
        town->weaponPriority = c.priority;
        town->mayor = c.mayor ? player : static_cast<uint8_t>(player + 1);
        window().Close();
        OpenOn(CSmithyParchment::kHandWeaponsPage);
        CSmithyParchment& w = window();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(w.GetPriorityBox(i).IsChecked(), i == c.checked) << c.priority << " row " << i;
            EXPECT_EQ(w.GetPriorityBox(i).IsVisible(), c.mayor) << c.priority;
        }
        EXPECT_EQ(w.GetPriorityMark().IsVisible(), c.mayor && c.checked >= 0) << c.priority;
        EXPECT_EQ(Has(DrawnTexts(), "  Prioridad"), c.mayor);
        const CKestrelButton& buy = w.GetBuyButton(0);
        if (!c.mayor) {
            EXPECT_EQ(buy.GetX() + buy.GetWidth() / 2, w.GetX() + w.GetWidth() / 2 + 70);
        }
        EXPECT_TRUE(Sent().empty()) << "showing sends nothing";
    }
}

// Without an office in the town: page 0 shows no buttons and no counts (not
// even those of the last town), page 1 falls back to page 0.
TEST_F(SmithyParchmentTest, WithoutAnOfficeThereIsNothingToTrade) {
    OpenOn(CSmithyParchment::kShipWeaponsPage);
    window().Close();
    const uint8_t other = static_cast<uint8_t>((home + 1) % State().world.GetTownCount());
    ASSERT_EQ(State().world.FindKontor(player, other), nullptr);
    FindWindow<CLightningView>()->ShowTown(other, true, false, true, true);
    OpenOn(CSmithyParchment::kHandWeaponsPage);
    CSmithyParchment& w = window();
    EXPECT_EQ(w.GetPage(), CSmithyParchment::kShipWeaponsPage);
    for (int k = 0; k < CSmithyParchment::kShipRows; ++k) EXPECT_FALSE(w.GetBuyButton(k).IsVisible()) << k;
    const std::vector<std::string> texts = DrawnTexts();
    EXPECT_TRUE(Has(texts, "Armería"_cp));
    EXPECT_TRUE(Has(texts, "bombarda"));
    EXPECT_FALSE(Has(texts, "2")) << "the home town's counts";
    EXPECT_FALSE(Has(texts, "0"));
    EXPECT_TRUE(Sent().empty());
}

// The workshops' stop reasons: the lowest set bit's text, one line; the
// line follows the town's flags while the window is open.
TEST_F(SmithyParchmentTest, OnlyTheLowestStopReasonShows) {
    EXPECT_EQ(CSmithyParchment::ProductionStopText(0), "");
    EXPECT_EQ(CSmithyParchment::ProductionStopText(0x20), "") << "no such reason";
    EXPECT_EQ(CSmithyParchment::ProductionStopText(0x0A),
              "Producción interrumpida. No queda más cuero en la ciudad."_cp);
    EXPECT_EQ(CSmithyParchment::ProductionStopText(0x10),
              "Producción interrumpida. El almacén está demasiado lleno."_cp);
    town->spareByte = 0;
    OpenOn(CSmithyParchment::kShipWeaponsPage);
    town->spareByte = 0x18;
    window().Update();
    EXPECT_EQ(window().GetStopFlags(), 0x18);
    const std::vector<std::string> texts = DrawnTexts();
    EXPECT_TRUE(Has(texts, "Producción interrumpida. No quedan más herramientas en la ciudad."_cp));
    EXPECT_FALSE(Has(texts, "Producción interrumpida. El almacén está demasiado lleno."_cp));
}

// The window's close button closes it, takes the forge's picture away and
// lets the outside sounds back in.
TEST_F(SmithyParchmentTest, ClosingTakesThePictureAndTheTuneAway) {
    OpenOn(CSmithyParchment::kShipWeaponsPage);
    ASSERT_TRUE(FindWindow<CInteriorPanel>()->IsVisible());
    Click(window().GetCloseButton());
    window().Update();
    EXPECT_FALSE(window().IsShown());
    EXPECT_FALSE(FindWindow<CInteriorPanel>()->IsVisible());
    if (g_SoundManager) {
        EXPECT_FALSE(g_SoundManager->IsLowPassFilterOn());
    }
    for (int k = 0; k < CSmithyParchment::kShipRows; ++k) EXPECT_FALSE(window().GetBuyButton(k).IsVisible());
}

} // namespace
} // namespace velmora
