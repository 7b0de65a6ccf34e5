// The festival dialog in a one-player game on the generated data set: the
// proposal and its price by the town's people, the announce button by the
// player's office and cash, the command it posts run through the game's own
// handler, and the texts of a pending feast, the player's or another's.
#include "buildings/FestivalDialog.h"

#include "common/Cp1252.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "rules/GameCommand.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"
#include "world/EventQueue.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

#include <string>
#include <vector>

namespace velmora {
namespace {

// Each test acts on the live game state and on the dialog found in the window registry: it opens
// the dialog on a tile, calls Update() so that the dialog takes in the state, then compares price,
// date, button and text. A click posts a command to the session's outgoing block, and the world
// changes once the test passes that command to Run().
class FestivalDialogTest : public test::DataSetGameFixture {
protected:
    void SetUp() override {
        test::DataSetGameFixture::SetUp();
        ASSERT_TRUE(screen.Init());
        ASSERT_NE(FindWindow<CFestivalDialog>(), nullptr);
        CGameState& state = State();
        player = static_cast<uint16_t>(state.seat.localMerchant);
        me = state.world.GetMerchant(player);
        ASSERT_NE(me, nullptr);
        town = static_cast<uint8_t>(FindWindow<CLightningView>()->GetTown());
        // The price checks rest on this figure: 2000 people give the 1100 that the tests expect,
        // so a change here shifts the 3900 left over and the 1099/1100 boundary too.
        state.world.GetTown(town)->population = 2000;
        me->cash = 5000;
        // Empties the outgoing block, so that what a test reads later was posted after setup.
        Sent();
    }
    void TearDown() override {
        // GoogleTest runs TearDown() even when an assertion in SetUp() has failed, so the dialog
        // may not exist here. It is closed before the base fixture takes the game down.
        if (auto* festivalDialog = FindWindow<CFestivalDialog>()) festivalDialog->Close();
        test::DataSetGameFixture::TearDown();
    }
    CFestivalDialog& dialog() { return *FindWindow<CFestivalDialog>(); }
    CGameState& State() { return TheSession().MutableState(); }
    // Calls the button's handlers directly, without going through the screen, so it can also press
    // a hidden button. The tests call Update() afterwards to let the dialog react.
    static void Click(CKestrelButton& b) {
        b.OnMouseEnter(0);
        b.HandleMouseEvent({}, kMouseLeftDown);
        b.HandleMouseEvent({}, kMouseLeftUp);
    }
    // Reading also drains: the commands are copied out before the reset, and a second call returns
    // an empty list until something new is posted.
    std::vector<CGameCommand> Sent() {
        CGameSession& s = TheSession();
        std::vector<CGameCommand> out(s.outgoing.Commands().begin(), s.outgoing.Commands().end());
        s.outgoing.Reset();
        return out;
    }
    // The command run as the game runs it: checked, then carried out.
    void Run(const CGameCommand& c) {
        // A failed ASSERT leaves only this helper, not the calling test, but the refused command
        // is then not executed.
        ASSERT_TRUE(GameCommandTable().Accepts(State(), c)) << GameCommandName(c.id);
        ExecuteCommand(State(), c);
    }

    uint16_t player = 0;
    CMerchant* me = nullptr;
    uint8_t town = 0;
};

TEST_F(FestivalDialogTest, TwoThousandPeopleAreProposedAFeastFourWeeksAheadFor1100) {
    // With true as the last argument the call gives the player an office in the town, without
    // which the button would stay hidden.
    State().world.FindKontor(player, town, true);
    const uint32_t now = State().world.tick;
    dialog().OpenFor(BuildingTile{3, 4});
    ASSERT_TRUE(dialog().IsShown());
    dialog().Update();
    EXPECT_EQ(dialog().GetTown(), town);
    EXPECT_EQ(dialog().GetCost(), 1100);
    EXPECT_EQ(dialog().GetProposedDate(), now + 7168);
    EXPECT_TRUE(dialog().GetAnnounceButton().IsVisible());
    EXPECT_NE(dialog().Text(State()).find("Los músicos y cómicos te costarán 1100\\C."_cp), std::string::npos);

    // Left open past its day, the proposal moves on from today.
    State().world.tick = now + 7169;
    dialog().Update();
    EXPECT_EQ(dialog().GetProposedDate(), now + 7169 + 7168);

    // "Anunciar" posts the feast for the player, the day, the town and the price.
    Click(dialog().GetAnnounceButton());
    dialog().Update();
    const std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, kHoldFestival);
    EXPECT_EQ(sent[0].a1, player);
    EXPECT_EQ(static_cast<uint32_t>(sent[0].a2), now + 7169 + 7168);
    EXPECT_EQ(sent[0].a3, town);
    EXPECT_EQ(sent[0].a4, 1100);
    // The command has only been posted and the cash is still 5000, so it is the click, not a lack
    // of money, that hides the button.
    EXPECT_FALSE(dialog().GetAnnounceButton().IsVisible()) << "one feast per click";
    Run(sent[0]);
    EXPECT_EQ(me->cash, 3900);
    dialog().Update();
    EXPECT_TRUE(dialog().IsPending());
    EXPECT_EQ(dialog().GetHost(), player);
    // rfind with position 0 matches only at the start of the text, so this is a prefix test that
    // leaves the date after it unchecked.
    EXPECT_EQ(dialog().Text(State()).rfind("\\f1_¡Buenas nuevas! Se ha decidido realizar el festejo el "_cp, 0), 0u);
}

TEST_F(FestivalDialogTest, WithoutAnOfficeOrTheMoneyTheButtonStaysHidden) {
    // The view turns to a town where the player keeps no office.
    CGameState& state = State();
    uint32_t bare = 0;
    // Stops at the first town without an office of the player's. If there is none, bare ends equal
    // to the town count and the assertion below stops the test before it is used as an index.
    while (bare < state.world.GetTownCount() && state.world.FindKontor(player, static_cast<uint16_t>(bare)))
        ++bare;
    ASSERT_LT(bare, state.world.GetTownCount());
    // The view must turn before OpenFor(), since the dialog is expected to take its town from the
    // view.
    FindWindow<CLightningView>()->ShowTown(static_cast<uint16_t>(bare), true, false, true, true);
    town = static_cast<uint8_t>(bare);
    state.world.GetTown(town)->population = 2000;
    // Far more than the price, so the missing office alone can hide the button.
    me->cash = 1'000'000;
    dialog().OpenFor(BuildingTile{3, 4});
    ASSERT_EQ(dialog().GetTown(), town);
    dialog().Update();
    EXPECT_FALSE(dialog().HasOffice());
    EXPECT_FALSE(dialog().GetAnnounceButton().IsVisible());
    EXPECT_EQ(dialog().Text(State()),
              std::string("\\f1_¡Para organizar una celebración, debes tener una oficina comercial en esta ciudad!"_cp));
    Click(dialog().GetAnnounceButton());
    dialog().Update();
    EXPECT_TRUE(Sent().empty());
    // Office and cash now change while the dialog stays open, which shows that Update() reads both
    // afresh.
    State().world.FindKontor(player, town, true);
    me->cash = 1099;
    dialog().Update();
    EXPECT_TRUE(dialog().HasOffice());
    EXPECT_FALSE(dialog().GetAnnounceButton().IsVisible()) << "1099 does not pay 1100";
    me->cash = 1100;
    dialog().Update();
    EXPECT_TRUE(dialog().GetAnnounceButton().IsVisible());
}

TEST_F(FestivalDialogTest, AnothersFeastNamesItsHostAndItsDay) {
    CGameState& state = State();
    state.world.FindKontor(player, town, true);
    ASSERT_GE(state.world.GetMerchantCount(), 2);
    const uint16_t host = player == 0 ? 1 : 0;
    CMerchant& h = *state.world.GetMerchant(host);
    // 3000 ticks ahead differs from the usual 7168, so the date check below can only pass with the
    // pending feast's own day.
    const uint32_t due = state.world.tick + 3000;
    // The host's draw for a computer merchant's feast.
    Run(CGameCommand(kHoldFestival, host, static_cast<int32_t>(due), town, 0));
    dialog().OpenFor(BuildingTile{3, 4});
    dialog().Update();
    EXPECT_TRUE(dialog().IsPending());
    EXPECT_EQ(dialog().GetHost(), host);
    EXPECT_EQ(dialog().GetProposedDate(), due);
    EXPECT_FALSE(dialog().GetAnnounceButton().IsVisible());
    for (bool male : {true, false}) {
        // The sex is switched with no Update() in between, so Text() has to read the host from the
        // state at each call.
        h.isMale = male ? 1 : 0;
        const std::string text = dialog().Text(state);
        const std::string name =
            std::string(h.GetFirstName(state.names)) + " " + std::string(h.GetFamilyName(state.names));
        EXPECT_EQ(text.rfind(male ? "\\f1_El " : "\\f1_La ", 0), 0u) << text;
        EXPECT_NE(text.find(name + " ha establecido el "), std::string::npos) << text;
        EXPECT_NE(text.find("como día festivo en su honor."_cp), std::string::npos) << text;
    }
}

TEST_F(FestivalDialogTest, TheDialogKeepsItsTileUntilItCloses) {
    dialog().OpenFor(BuildingTile{3, 4});
    // A second OpenFor() on an open dialog must be ignored: the row stays 3 instead of becoming 9.
    dialog().OpenFor(BuildingTile{9, 9});
    ASSERT_TRUE(dialog().GetTile());
    EXPECT_EQ(dialog().GetTile()->row, 3);
    Click(dialog().GetCloseButton());
    dialog().Update();
    EXPECT_FALSE(dialog().IsShown());
    EXPECT_FALSE(dialog().GetTile());
}

} // namespace
} // namespace velmora
