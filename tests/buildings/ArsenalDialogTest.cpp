// The arsenal's dialog in a one-player game on the generated data set: it
// opens on the town view's town; the mayor picks a row of the unit table
// with the pointer and forms or dismisses a unit, and the commands it posts
// are read back from the session's outgoing block.
#include "buildings/ArsenalDialog.h"

#include "common/Cp1252.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "rules/GameCommand.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"
#include "world/Kontor.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Plays the mayor at the dialog: a test opens it, releases the pointer over a row, clicks a
// button, and then compares the texts, the status and the posted commands. The fixture first gives
// the town fixed guards, beggars and weapons, so that costs and refusals can be worked out by
// hand. Posted commands are only collected, not carried out, which is why the town still has the
// same units after a successful click. Reading them with Sent also empties the block, so each
// reading covers what was posted since the last one.
constexpr int kArsenalTestSword = kFirstWeaponGood, kArsenalTestBow = kFirstWeaponGood + 1;

class ArsenalDialogTest : public test::DataSetGameFixture {
protected:
    void SetUp() override {
        // The base fixture has to run first; the screen, the windows and the session used below
        // rest on it.
        test::DataSetGameFixture::SetUp();
        ASSERT_TRUE(screen.Init());
        ASSERT_NE(FindWindow<CArsenalDialog>(), nullptr);
        CGameState& state = State();
        player = static_cast<uint16_t>(state.seat.localMerchant);
        ASSERT_TRUE(FindWindow<CLightningView>() && FindWindow<CLightningView>()->GetTown() >= 0);
        town = state.world.GetTown(static_cast<uint32_t>(FindWindow<CLightningView>()->GetTown()));
        ASSERT_NE(town, nullptr);
        town->mayor = static_cast<uint8_t>(player);
        town->situation &= ~CArsenalDialog::kCouncilLimitBits;
        town->citizens[3] = 200;
        // Two units of guards stand and one of archers trains, so three count against the
        // council's limit.
        town->guards = {2, 0, 0, 0};
        town->guardsOrdered = {0, 1, 0, 0};
        town->guardLimit = 10;
        // A unit takes 50 weapons, so 500 of a kind never run short unless a test lowers them.
        for (int g = kFirstWeaponGood; g < kGoodsCount; ++g) Arms(g, 500);
        // Drops whatever was posted during the setup, so that a test sees its own commands only.
        Sent();
    }

    // The weapons of a kind where the mayor finds them: in the town, and in
    // his office there when he has one.
    void Arms(int good, int32_t n) {
        town->stock[static_cast<size_t>(good)] = n;
        // Where the player has an office its stock decides instead of the town's, so both get the
        // same number and a case holds either way.
        if (CKontor* office = State().world.FindKontor(player, town->index, false))
            office->stock[static_cast<size_t>(good)] = n;
    }

    CArsenalDialog& dialog() { return *FindWindow<CArsenalDialog>(); }
    CGameState& State() { return TheSession().MutableState(); }

    // Copies the commands before the reset, since Reset clears the block they are read from.
    std::vector<CGameCommand> Sent() {
        CGameSession& s = TheSession();
        std::vector<CGameCommand> out(s.outgoing.Commands().begin(), s.outgoing.Commands().end());
        s.outgoing.Reset();
        return out;
    }
    void OpenAsSeen() {
        if (!dialog().IsShown()) dialog().Open();
        ASSERT_TRUE(dialog().IsShown());
        // Brings the texts and buttons in line with the town's present values before a test reads
        // them.
        dialog().Update();
    }
    // The pointer released over a row of the table (or outside it, -1).
    void ReleaseOn(int row) {
        CArsenalDialog& d = dialog();
        // Rows are 20 high and the pointer lands 5 below a row's top, so row 1 is hit at kTableTop
        // + 25. For -1 it lies 30 above the table, on no row.
        const Point3 at = row >= 0 ? Point3{d.GetX() + 60, d.GetY() + CArsenalDialog::kTableTop + row * 20 + 5, 0}
                                   : Point3{d.GetX() + 60, d.GetY() + CArsenalDialog::kTableTop - 30, 0};
        d.HandleMouseEvent(at, kMouseMove);
        d.HandleMouseEvent(at, kMouseLeftUp);
        d.Update();
    }
    // Sends the events straight to the button, so its place on the screen does not matter and the
    // empty point will do.
    static void Click(CKestrelButton& b) {
        b.OnMouseEnter(0);
        b.HandleMouseEvent({}, kMouseLeftDown);
        b.HandleMouseEvent({}, kMouseLeftUp);
        b.OnMouseLeave(0);
    }
    bool Shows(std::string_view text) {
        const std::vector<std::string> texts = dialog().Texts();
        return std::any_of(texts.begin(), texts.end(),
                           [&](const std::string& t) { return t.find(text) != std::string::npos; });
    }

    uint16_t player = 0;
    CTown* town = nullptr;
};

TEST_F(ArsenalDialogTest, SomebodyWhoIsNotMayorOnlyReadsThatTheMayorDecides) {
    town->mayor = 255;
    OpenAsSeen();
    EXPECT_FALSE(dialog().IsMayor());
    EXPECT_FALSE(dialog().GetFormButton().IsVisible());
    EXPECT_FALSE(dialog().GetDismissButton().IsVisible());
    EXPECT_EQ(dialog().Texts(), std::vector<std::string>{
                                    "\\f1_Tienes que ser elegido alcalde para poder tomar decisiones en el arsenal."});
    // A player on another machine who is not the mayor commands no guard.
    constexpr int32_t kClientSlot = 1;
    State().slotMerchant[kClientSlot] = player;
    // Hiding the buttons is not enough: the command table must itself refuse an order whose
    // sender's merchant is not the town's mayor.
    for (int32_t id : {kFormGuardUnit, kDisbandGuardUnit}) {
        CGameCommand forged(id, 0, town->index);
        forged.sender = kClientSlot;
        EXPECT_FALSE(GameCommandTable().Accepts(State(), forged)) << id;
    }
}

TEST_F(ArsenalDialogTest, TheTableShowsUnitsAndTheirWeeklyCost) {
    EXPECT_EQ(CArsenalDialog::WeeklyCost(0, 2, 0), 2 * 33 * 7);
    // Units in training cost as much as formed ones: one formed and two in training are paid as
    // three.
    EXPECT_EQ(CArsenalDialog::WeeklyCost(3, 1, 2), 3 * 46 * 7);
    OpenAsSeen();
    ASSERT_TRUE(dialog().IsMayor());
    // Three headings come first, so row r begins at index 3 + 4 × r, and the total follows the
    // four rows at index 19.
    const std::vector<std::string> texts = dialog().Texts();
    // Headings, then per row: name, formed, in training, cost.
    ASSERT_GE(texts.size(), 3u + 16u + 1u);
    EXPECT_EQ(texts[3], "Guardias");
    EXPECT_EQ(texts[4], "2");
    EXPECT_EQ(texts[6], "462");
    EXPECT_EQ(texts[7], "Arqueros");
    EXPECT_EQ(texts[9], "1");
    // One unit in training at 26 a day for 7 days; with the guards' 462 this makes the total of
    // 644.
    EXPECT_EQ(texts[10], "182");
    EXPECT_EQ(texts[19], "\\f1_Coste semanal: 644\\C");
    EXPECT_EQ(texts.size(), 20u) << "no notice without a council limit";
}

// The reasons are tested in a fixed order: beggars first, then the council's limit, then weapons,
// and only the first that applies is shown. A unit needs 20 beggars and 50 weapons. With three
// units counted, a limit of 3 refuses another, while 4 lets it through and still shows the
// maximum.
TEST_F(ArsenalDialogTest, ANoticeSaysWhyAUnitCannotBeFormed) {
    struct Case {
        const char* what;
        int32_t bows;        // the town's stock of the archers' weapon
        int32_t beggars;
        bool councilLimits;
        uint16_t limit;      // 3 units stand or train
        uint8_t status;
        bool posted;
    } const cases[] = {
        {"all there", 50, 20, false, 10, CArsenalDialog::kNone, true},
        {"no bows", 49, 20, false, 10, CArsenalDialog::kNoWeapons, false},
        {"no bows, no beggars", 0, 19, false, 10, CArsenalDialog::kNoBeggars, false},
        {"no bows, the council's limit reached", 0, 20, true, 3, CArsenalDialog::kCouncilRefuses, false},
        {"no beggars beats the council", 50, 0, true, 3, CArsenalDialog::kNoBeggars, false},
        {"the council allows one more", 50, 20, true, 4, CArsenalDialog::kCouncilMaximum, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Arms(kArsenalTestBow, c.bows);
        town->citizens[3] = c.beggars;
        // One bit is enough to make the limit count; the dismissal test sets 0x40 instead.
        town->situation = (town->situation & ~CArsenalDialog::kCouncilLimitBits) | (c.councilLimits ? 0x20u : 0u);
        town->guardLimit = c.limit;
        OpenAsSeen();
        ReleaseOn(1);
        ASSERT_EQ(dialog().GetSelectedRow(), 1);
        // The button stays enabled even when the unit cannot be formed; the reason appears only
        // after the click.
        ASSERT_TRUE(dialog().GetFormButton().IsEnabled());
        Click(dialog().GetFormButton());
        dialog().Update();
        EXPECT_EQ(dialog().GetStatus(), c.status);
        const std::vector<CGameCommand> sent = Sent();
        if (c.posted) {
            ASSERT_EQ(sent.size(), 1u);
            // The command carries the table row and the town's index.
            EXPECT_EQ(sent[0], CGameCommand(kFormGuardUnit, 1, town->index));
        } else {
            EXPECT_TRUE(sent.empty());
        }
        if (c.status != CArsenalDialog::kNone) {
            EXPECT_TRUE(Shows(CArsenalDialog::Notice(c.status, c.limit)));
        }
        dialog().Close();
    }
    // The mayor's own office in the town arms the unit, not the market.
    town->situation &= ~CArsenalDialog::kCouncilLimitBits;
    town->citizens[3] = 200;
    CKontor* office = State().world.FindKontor(player, town->index, true);
    ASSERT_NE(office, nullptr);
    // 10 swords are too few for a unit while the town's 5000 would be plenty, so the refusal shows
    // that only the office was asked.
    office->stock[kArsenalTestSword] = 10;
    town->stock[kArsenalTestSword] = 5000;
    OpenAsSeen();
    EXPECT_TRUE(dialog().HasOffice());
    ReleaseOn(0);
    Click(dialog().GetFormButton());
    dialog().Update();
    EXPECT_EQ(dialog().GetStatus(), CArsenalDialog::kNoWeapons);
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ArsenalDialogTest, DismissNeedsAFormedUnitAndAReleaseOutsideClearsTheChoice) {
    OpenAsSeen();
    // Without a chosen row there is nothing to form or dismiss.
    EXPECT_FALSE(dialog().GetFormButton().IsEnabled());
    EXPECT_FALSE(dialog().GetDismissButton().IsEnabled());
    ReleaseOn(1);
    EXPECT_TRUE(dialog().GetFormButton().IsEnabled());
    EXPECT_FALSE(dialog().GetDismissButton().IsEnabled()) << "archers only in training";
    ReleaseOn(0);
    ASSERT_TRUE(dialog().GetDismissButton().IsEnabled());
    // With the council's limit, a dismissal shows its maximum.
    town->situation |= 0x40;
    // The limit is well above the three units, so the notice only informs and the command is still
    // posted.
    town->guardLimit = 12;
    Click(dialog().GetDismissButton());
    dialog().Update();
    EXPECT_EQ(dialog().GetStatus(), CArsenalDialog::kCouncilMaximum);
    EXPECT_TRUE(Shows("un máximo de 12 unidades."_cp));
    const std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], CGameCommand(kDisbandGuardUnit, 0, town->index));
    ReleaseOn(-1);
    // kNone stands for no row here, as it stands for no notice in the status.
    EXPECT_EQ(dialog().GetSelectedRow(), CArsenalDialog::kNone);
    EXPECT_FALSE(dialog().GetFormButton().IsEnabled());
    EXPECT_FALSE(dialog().GetDismissButton().IsEnabled());
    // A second open while it shows changes nothing; the close button shuts it.
    dialog().Open();
    EXPECT_TRUE(dialog().IsShown());
    Click(dialog().GetCloseButton());
    dialog().Update();
    EXPECT_FALSE(dialog().IsShown());
}

} // namespace
} // namespace velmora
