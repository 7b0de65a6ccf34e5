// The bath house's window in a one-player game on the generated data set:
// the window opens on the town view's town, its pages are chosen as the
// bath menu chooses them, and every command it posts is read back from the
// session's outgoing block and run through the game's own handlers.
#include "buildings/BathParchment.h"

#include "common/Cp1252.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "rules/Council.h"
#include "rules/GameCommand.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"
#include "world/Merchant.h"
#include "world/Random.h"
#include "world/Town.h"
#include "world/World.h"

#include <string>
#include <vector>

namespace velmora {
namespace {

using BathTestMood = CBathParchment::BathMood;

constexpr uint32_t kBathTestDay = 256;

class BathParchmentTest : public test::DataSetGameFixture {
protected:
    void SetUp() override {
        test::DataSetGameFixture::SetUp();
        ASSERT_TRUE(screen.Init());
        ASSERT_NE(FindWindow<CBathParchment>(), nullptr);
        CGameState& state = State();
        player = static_cast<uint16_t>(state.seat.localMerchant);
        me = state.world.GetMerchant(player);
        ASSERT_NE(me, nullptr);
        ASSERT_TRUE(FindWindow<CLightningView>() && FindWindow<CLightningView>()->GetTown() >= 0);
        town = state.world.GetTown(static_cast<uint32_t>(FindWindow<CLightningView>()->GetTown()));
        ASSERT_NE(town, nullptr);
        me->cash = 100000;
        town->councilMarks.fill(255);
        // Well into the game: three weeks ago is a tick of its own.
        state.world.tick = std::max<uint32_t>(state.world.tick, 60 * kBathTestDay);
        window().SetSession(&TheSession());
        Sent();
    }

    CBathParchment& window() { return *FindWindow<CBathParchment>(); }
    CGameState& State() { return TheSession().MutableState(); }
    uint32_t Now() { return State().world.tick; }

    static void Click(CKestrelButton& b) {
        b.OnMouseEnter(0);
        b.HandleMouseEvent({}, kMouseLeftDown);
        b.HandleMouseEvent({}, kMouseLeftUp);
        b.OnMouseLeave(0);
    }
    void Reopen() {
        window().Close();
        window().Open();
        ASSERT_TRUE(window().IsShown());
    }
    std::vector<CGameCommand> Sent() {
        CGameSession& s = TheSession();
        std::vector<CGameCommand> out(s.outgoing.Commands().begin(), s.outgoing.Commands().end());
        s.outgoing.Reset();
        return out;
    }
    // Runs a queued command through the game's own check and handler.
    bool Execute(CGameCommand cmd) {
        cmd.sender = kHostSlot;
        if (!GameCommandTable().Accepts(State(), cmd)) return false;
        ExecuteCommand(State(), cmd);
        return true;
    }
    // The price councillor `c` will ask at the next offer.
    uint32_t NextPrice(uint8_t c) {
        CRand next = InterfaceRand();
        return GetCouncillorBribe(State().world, *town, player, c, next.Next());
    }
    // An offer of `amount` to the councillor shown.
    void Offer(int32_t amount) {
        window().GetAmountField().SetValue(amount);
        window().Update();
        Click(window().GetBribeButton());
        window().Update();
    }
    bool ControlsShown() {
        window().Update();
        return window().AreControlsShown() && window().GetBribeButton().IsVisible() &&
               window().GetAmountField().IsVisible();
    }

    uint16_t player = 0;
    CMerchant* me = nullptr;
    CTown* town = nullptr;
};

TEST_F(BathParchmentTest, TheTimeSinceTheLastBathChoosesTheText) {
    const uint32_t now = 100 * kBathTestDay + 17;
    struct Case {
        const char* what;
        int32_t last;
        BathTestMood mood;
    } const cases[] = {
        {"never bathed", 0, BathTestMood::AtLast},
        {"a bath in the future", static_cast<int32_t>(now + 3 * kBathTestDay), BathTestMood::AtLast},
        {"this morning", static_cast<int32_t>(now - 10), BathTestMood::StillWet},
        {"five days and a bit", static_cast<int32_t>(now - 6 * kBathTestDay + 1), BathTestMood::StillWet},
        {"six days", static_cast<int32_t>(now - 6 * kBathTestDay), BathTestMood::Refreshed},
        {"three weeks", static_cast<int32_t>(now - 21 * kBathTestDay - 255), BathTestMood::Refreshed},
        {"three weeks and a day", static_cast<int32_t>(now - 22 * kBathTestDay), BathTestMood::AtLast},
    };
    for (const Case& c : cases) EXPECT_EQ(CBathParchment::MoodAfter(now, c.last), c.mood) << c.what;
}

TEST_F(BathParchmentTest, ABathIsRecordedOnceWhenThePlayerLeavesTheTub) {
    // Nothing is posted when the windows are made: a merchant who never
    // bathed keeps tick 0, and that reads as long ago.
    EXPECT_EQ(me->personSpare, 0);
    window().Open();
    window().SetPage(0);
    EXPECT_EQ(window().PageText(), std::string("\\f1_¡Por fin un baño! Han pasado más de tres semanas desde la última vez."_cp));
    EXPECT_EQ(window().Caption(), std::string("Darte un baño"_cp));
    EXPECT_TRUE(Sent().empty()) << "no bath before the player leaves the tub";
    // To a councillor: the bath is recorded at this tick, once.
    window().SetPage(2);
    std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], CGameCommand(kTakeBath, player, static_cast<int32_t>(Now()), 0, 0));
    ASSERT_TRUE(Execute(sent[0]));
    EXPECT_EQ(me->personSpare, static_cast<int32_t>(Now()));
    window().SetPage(3);
    EXPECT_TRUE(Sent().empty());
    // Back in the tub straight away: still wet; closing records it again.
    window().SetPage(0);
    EXPECT_EQ(window().PageText(), std::string("\\f1_Ni siquiera te has secado desde tu último baño."_cp));
    State().world.tick += kBathTestDay;
    window().Close();
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], CGameCommand(kTakeBath, player, static_cast<int32_t>(Now()), 0, 0));
    ASSERT_TRUE(Execute(sent[0]));
    // Ten days later the bath feels good; a visit without a bath posts nothing.
    State().world.tick += 10 * kBathTestDay;
    window().Open();
    window().SetPage(0);
    EXPECT_EQ(window().PageText(), std::string("\\f1_Un baño así le hace sentirse bien a uno."_cp));
    Reopen();
    window().SetPage(1);
    window().Close();
    EXPECT_EQ(Sent().size(), 1u) << "the bath of the visit to the tub, none for the talk";
    // The game refuses a bath dated ahead of its clock.
    EXPECT_FALSE(Execute(CGameCommand(kTakeBath, player, static_cast<int32_t>(Now() + 1), 0, 0)));
}

TEST_F(BathParchmentTest, ABribeAtThePriceIsTakenAndAtOneAndAHalfTimesGladly) {
    const std::string player_name = std::string(me->GetFirstName(State().names)) + " " +
                                    std::string(me->GetFamilyName(State().names));
    window().Open();
    window().SetPage(1);
    ASSERT_TRUE(ControlsShown());
    EXPECT_EQ(window().PageText(),
              "\\f1_\"Saludos, " + player_name + std::string(". ¿No es una maravilla darse un baño de nuevo?\""_cp));
    EXPECT_NE(window().Caption().find("Conversación con "_cp), std::string::npos);
    const uint32_t price = NextPrice(0);
    ASSERT_LT(price, 100000u);
    Offer(static_cast<int32_t>(price));
    EXPECT_EQ(window().GetAnswer(), CBathParchment::kTaken);
    EXPECT_NE(window().PageText().find("Ajá, un soborno"_cp), std::string::npos);
    EXPECT_FALSE(ControlsShown()) << "no second offer on this visit";
    std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], CGameCommand(kBribeCouncillor, 0, player, static_cast<int32_t>(price), town->index));
    ASSERT_TRUE(Execute(sent[0]));
    EXPECT_EQ(me->cash, 100000 - static_cast<int32_t>(price));
    EXPECT_EQ(town->councilMarks[0], player);
    // He is the player's now: a friendly word and no more controls.
    window().SetPage(1);
    EXPECT_FALSE(ControlsShown());
    EXPECT_NE(window().PageText().find("Nos volvemos a encontrar, " + player_name), std::string::npos);

    // The next councillor: an accepted bribe hides the controls only for
    // the visit of his page; one and a half times his price pleases him.
    window().SetPage(2);
    ASSERT_TRUE(ControlsShown());
    const uint32_t second = NextPrice(1);
    const int32_t generous = static_cast<int32_t>(second + second / 2);
    Offer(generous);
    EXPECT_EQ(window().GetAnswer(), CBathParchment::kTakenGladly);
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], CGameCommand(kBribeCouncillor, 1, player, generous, town->index));
    window().SetPage(2);
    EXPECT_TRUE(ControlsShown()) << "the bribe is not yet the player's on every machine";
}

TEST_F(BathParchmentTest, ARefusedCouncillorWaitsForAnotherDayAndTheGameChecksTheSum) {
    window().Open();
    window().SetPage(4);
    ASSERT_TRUE(ControlsShown());
    const uint32_t price = NextPrice(3);
    Offer(static_cast<int32_t>(price) - 1);
    EXPECT_EQ(window().GetAnswer(), CBathParchment::kRefused);
    EXPECT_NE(window().PageText().find("esta miseria"), std::string::npos);
    std::vector<CGameCommand> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], CGameCommand(kWinCouncillor, 3, player, 0, town->index));
    // He turns away on this visit and the next of the same day.
    window().SetPage(4);
    EXPECT_FALSE(ControlsShown());
    EXPECT_EQ(window().PageText(), std::string("\\f1_\"¿Otra vez tú? Deja que me bañe en paz, por favor.\""_cp));
    Reopen();
    window().SetPage(4);
    EXPECT_FALSE(ControlsShown());
    State().world.tick += kBathTestDay + 1;
    Reopen();
    window().SetPage(4);
    EXPECT_TRUE(ControlsShown()) << "a day later he listens again";
    // A bribe forged below his lowest price, or above the cash, changes
    // nothing on any machine.
    const uint32_t lowest = GetCouncillorBribe(State().world, *town, player, 3, 0);
    EXPECT_FALSE(Execute(CGameCommand(kBribeCouncillor, 3, player, static_cast<int32_t>(lowest) - 1, town->index)));
    EXPECT_FALSE(Execute(CGameCommand(kBribeCouncillor, 3, player, me->cash + 1, town->index)));
    EXPECT_EQ(town->councilMarks[3], 255);
    // A councillor bound to the player never shows the controls.
    town->councilMarks[2] = static_cast<uint8_t>(player);
    window().SetPage(3);
    EXPECT_FALSE(ControlsShown());
}

TEST_F(BathParchmentTest, TheAmountStepsByAThousandWithinTheCashAndTheCeiling) {
    struct Case {
        const char* what;
        int32_t cash;
        int32_t typed;
        int32_t shown;
    } const cases[] = {
        {"rich: the ceiling", 5'000'000, 2'000'000, 999'999},
        {"the cash", 3'000, 5'000, 3'000},
        {"in debt", -200, 1'000, 0},
    };
    window().Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        me->cash = c.cash;
        window().SetPage(1);
        window().GetAmountField().SetMaximum(10'000'000);
        window().GetAmountField().SetValue(c.typed);
        window().Update();
        EXPECT_EQ(window().GetAmountField().m_value, c.shown);
        EXPECT_EQ(window().GetPlusButton().IsEnabled(), false) << "at the top";
        EXPECT_EQ(window().GetBribeButton().IsEnabled(), c.shown > 0);
    }
    me->cash = 100000;
    window().SetPage(1);
    window().Update();
    EXPECT_FALSE(window().GetMinusButton().IsEnabled()) << "nothing to take away";
    Click(window().GetPlusButton());
    window().Update();
    EXPECT_EQ(window().GetAmountField().m_value, 1000);
    window().GetAmountField().SetValue(1500);
    window().Update();
    Click(window().GetMinusButton());
    window().Update();
    EXPECT_EQ(window().GetAmountField().m_value, 500);
    Click(window().GetMinusButton());
    window().Update();
    EXPECT_EQ(window().GetAmountField().m_value, 0);
    EXPECT_TRUE(Sent().empty());
}

} // namespace
} // namespace velmora
