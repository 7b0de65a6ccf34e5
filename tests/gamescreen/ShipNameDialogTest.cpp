// The new ship's naming dialog in a running one-player game on the
// generated data set: the name it proposes, the commands a name travels in,
// the ways it closes, and the event window handing the clock over to it.
#include "gamescreen/DataSetGame.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXWnd.h"
#include "gamescreen/EventTexts.h"
#include "gamescreen/EventVideoWindow.h"
#include "gamescreen/GameWindows.h"
#include "gamescreen/NavMap.h"
#include "parchments/ParchmentBase.h"
#include "rules/GameCommand.h"
#include "ships/ShipManager.h"
#include "sidemenus/ShipNameDialog.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "ui/WindowRegistry.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <cstring>
#include <string>
#include <vector>

namespace velmora {
namespace {

// The cases drive the naming dialog of a running game and judge it by the commands it leaves in
// the session's outgoing queue. Start has to run first, since it brings the screen up, checks that
// the dialog exists and empties the queue. Add then puts ships into the shared game state, Confirm
// or Click works the dialog, and Sent hands over the queued commands and empties the queue, so
// that the next check sees only what came after it.
class ShipNameDialogTest : public test::DataSetGameFixture {
protected:
    // The settings are written before Init, so the screen comes up with them in place. The queue
    // is emptied last, so nothing queued during Init counts as sent by the dialog.
    void Start(uint8_t gameType = CGameSettings::kSinglePlayer) {
        State().settings.gameType = gameType;
        State().settings.videos = 1;
        ASSERT_TRUE(screen.Init());
        ASSERT_NE(FindWindow<CShipNameDialog>(), nullptr);
        TheSession().outgoing.SetCount(0);
    }
    static CGameState& State() { return TheSession().MutableState(); }
    // Dereferences the lookup unchecked, so it may be called only after Start has found the
    // dialog.
    static CShipNameDialog& Dialog() { return *FindWindow<CShipNameDialog>(); }
    static uint16_t Add(const char* name, uint16_t shipState = kShipIdle, uint8_t cls = 0, uint8_t owner = 0) {
        return test::AddFleetShip(State(), owner, 1, name, shipState, cls);
    }
    // Reading also drains: a second call straight after returns an empty list. Leave it out where
    // the session itself is to run the commands.
    static std::vector<CGameCommand> Sent() {
        std::vector<CGameCommand> out;
        for (uint16_t i = 0; i < TheSession().OutgoingCount(); ++i) out.push_back(TheSession().outgoing[i]);
        TheSession().outgoing.SetCount(0);
        return out;
    }
    // Plays the whole path of the mouse, from entering to leaving. The cases call Update on the
    // dialog afterwards, before they look at the outcome.
    static void Click(CKestrelButton& button) {
        button.OnMouseEnter(0);
        button.HandleMouseEvent({}, kMouseLeftDown);
        button.HandleMouseEvent({}, kMouseLeftUp);
        button.OnMouseLeave(false);
    }
    // Opens the dialog, types `name` over the proposal and confirms it.
    static std::vector<CGameCommand> Confirm(uint16_t ship, const std::string& name) {
        Dialog().Open(ship);
        Dialog().GetEditBox().SetText(name);
        Click(Dialog().GetConfirmButton());
        Dialog().Update();
        return Sent();
    }
};

TEST_F(ShipNameDialogTest, TheProposalSkipsNamesOtherShipsBear) {
    Start();
    const uint16_t own = Add("Hansa");
    EXPECT_EQ(CShipNameDialog::ProposeName(State(), own), "Hansa") << "no namesake: its own name";
    // The namesake belongs to merchant 2 and is waiting, so names are compared across owners and
    // not only among idle ships. With "Hansa" and "Hansa 2" both taken, the first free number is
    // 3.
    const uint16_t a = Add("Hansa", kShipWaiting, 0, 2);
    Add("Hansa 2");
    EXPECT_EQ(CShipNameDialog::ProposeName(State(), own), "Hansa 3");
    // Ships being built, sunk or no traders do not count.
    for (uint16_t st : {kShipBuilding, kShipLost, kShipHazard}) {
        // Once this ship no longer counts, only "Hansa 2" remains. That does not clash with the
        // bare name, so the proposal drops its number again.
        State().ships.GetShip(a)->state = st;
        EXPECT_EQ(CShipNameDialog::ProposeName(State(), own), "Hansa") << st;
    }
}

TEST_F(ShipNameDialogTest, ANameTravelsInTwelveBytePiecesThenTheClockRuns) {
    Start();
    const uint16_t ship = Add("Kogge");
    struct Case {
        std::string name;
        std::vector<std::string> pieces;  // 45, then 46s
    };
    // The lengths are 0, 11, 12 and 13 characters. An empty name still sends one piece, exactly
    // twelve characters need no second one, and the thirteenth goes alone into a follow-up.
    const std::vector<Case> cases = {
        {"", {""}},
        {"Doce letras", {"Doce letras"}},
        {"Docecaracter", {"Docecaracter"}},
        {"Trececaracte+", {"Trececaracte", "+"}},
    };
    for (const Case& c : cases) {
        const std::vector<CGameCommand> sent = Confirm(ship, c.name);
        // One command more than there are pieces: the last sets the clock going.
        ASSERT_EQ(sent.size(), c.pieces.size() + 1) << c.name;
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            EXPECT_EQ(sent[i].id, i == 0 ? kNameShipFirst : kNameShipMore) << c.name;
            EXPECT_EQ(sent[i].a4, ship);
            // The text starts at the first argument byte, while the ship number travels beside it
            // in a4 of every piece, follow-ups included.
            const std::array<uint8_t, 16> bytes = sent[i].ArgBytes();
            const std::string& p = c.pieces[i];
            EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + static_cast<long>(p.size())), p) << c.name;
            // Everything after the piece is zero on every machine.
            for (size_t b = p.size(); b < CShipNameDialog::kPieceBytes; ++b) EXPECT_EQ(bytes[b], 0) << c.name << b;
        }
        EXPECT_EQ(sent.back().id, kSetTimeParams);
        EXPECT_EQ(sent.back().a1, -1);
        EXPECT_EQ(sent.back().a4, -1);
        EXPECT_FALSE(Dialog().IsShown());
    }
    // The pieces name the ship when the session runs them.
    Confirm(ship, "Trececaracte+");
    Dialog().Open(ship);
    // Fourteen characters split into "Santa Maria " and "de", so the space at the end of the first
    // piece has to survive. Confirm is not used here because it would drain the queue that the
    // session is about to run.
    Dialog().GetEditBox().SetText("Santa Maria de");
    Click(Dialog().GetConfirmButton());
    Dialog().Update();
    while (TheSession().OutgoingCount() > 0) TheSession().ProcessCommands(GetGameClock());
    EXPECT_STREQ(State().ships.GetShip(ship)->name, "Santa Maria de");
}

TEST_F(ShipNameDialogTest, EscapeAndTheCloseButtonSendTheProposal) {
    Start();
    const uint16_t ship = Add("Adler", kShipIdle, 3);
    // Another merchant's ship of the same name forces the proposal to "Adler 2".
    Add("Adler", kShipIdle, 0, 2);
    Dialog().Open(ship);
    ASSERT_TRUE(Dialog().IsShown());
    EXPECT_EQ(Dialog().GetEditBox().GetText(), "Adler 2");
    EXPECT_EQ(CShipNameDialog::Question(3), "\\c\\f1_¿Qué nombre le quieres dar a tu nuevo galeón?"_cp);
    // Centred over the chart: eight by five tiles.
    const int T = CDialogBG::GetTileSize();
    EXPECT_EQ(Dialog().GetWidth(), 8 * T);
    // The chart's top is added to the height but nothing to the side, so the sum holds for a chart
    // that starts at the left edge.
    EXPECT_EQ(Dialog().GetX(), (FindWindow<CNavMap>()->GetWidth() - 8 * T) / 2);
    EXPECT_EQ(Dialog().GetY(), (FindWindow<CNavMap>()->GetHeight() - 5 * T) / 2 + FindWindow<CNavMap>()->GetY());
    // Typed text that must not be sent: getting "Adler 2" afterwards proves that Escape discards
    // the edit.
    Dialog().GetEditBox().SetText("Otro");
    screen.OnKeyDown(kVkEscape, 0, 0);
    EXPECT_FALSE(Dialog().IsShown());
    std::vector<CGameCommand> sent = Sent();
    // Seven characters fit one piece, and the clock command makes two.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].TextPiece(4, 12), "Adler 2");

    Dialog().Open(ship);
    Click(Dialog().GetCloseButton());
    Dialog().Update();
    sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].TextPiece(4, 12), "Adler 2");

    // Without a merchant of the game at this machine nothing is sent, and
    // the dialog still closes.
    Dialog().Open(ship);
    // The merchant count is one past the last valid index, so it stands for no merchant. It is set
    // after Open, which still ran with a valid one.
    State().seat.localMerchant = State().world.GetMerchantCount();
    Dialog().Close();
    EXPECT_FALSE(Dialog().IsShown());
    EXPECT_FALSE(Dialog().IsOpen());
    EXPECT_TRUE(Sent().empty());
    State().seat.localMerchant = 0;
}

TEST_F(ShipNameDialogTest, TheEventWindowHandsTheClockToTheDialogAndASecondShipWaits) {
    Start();
    const uint16_t first = Add("Erste"), second = Add("Zweite");
    GameView().ShowEventPicture(eventtype::kFirstShipLaunch + 1, 1, first);
    ASSERT_TRUE(FindWindow<CEventVideoWindow>()->IsVisible());
    // Drops whatever the event window queued on opening, so the check after Close sees only what
    // closing it sends.
    Sent();
    FindWindow<CEventVideoWindow>()->Close();
    ASSERT_TRUE(Dialog().IsShown());
    EXPECT_EQ(Dialog().GetShip(), first);
    EXPECT_TRUE(Sent().empty()) << "the clock stays stopped while the dialog asks";
    // A second new ship waits for the first one's name.
    Dialog().Open(second);
    EXPECT_EQ(Dialog().GetShip(), first);
    EXPECT_EQ(CParchmentBase::GetOpenList().size(), 1u) << "opened once";
    Click(Dialog().GetCloseButton());
    Dialog().Update();
    std::vector<CGameCommand> sent = Sent();
    // Only the name goes out. The clock command is held back because the second ship is still
    // waiting for its turn.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].a4, first);
    ASSERT_TRUE(Dialog().IsShown());
    EXPECT_EQ(Dialog().GetShip(), second);
    Click(Dialog().GetCloseButton());
    Dialog().Update();
    sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].a4, second);
    EXPECT_EQ(sent[1].id, kSetTimeParams) << "the clock runs again after the last name";
    EXPECT_FALSE(Dialog().IsShown());
}

} // namespace
} // namespace velmora
