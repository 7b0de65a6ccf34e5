// The notice of a network game whose machines drifted apart, through the
// real game screen: command 189 asks every open parchment to close and shows
// the notice on the shared text parchment, which waits for nobody's answer.
#include "gamescreen/DataSetGame.h"
#include "app/VelmoraApp.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/GameWindows.h"
#include "parchments/DialogParchment.h"
#include "rules/GameCommand.h"
#include "session/GameSession.h"
#include "sim/GameState.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

class SyncNoticeTest : public test::DataSetGameFixture {};

TEST_F(SyncNoticeTest, TheNoticeReplacesAnOpenQuestion) {
    ASSERT_TRUE(screen.Init());
    ASSERT_NE(g_DialogParchment, nullptr);
    int heard = -1;
    CParchmentDesc question;
    question.text = "Seguro?";
    question.captions = {"Si", "No"};
    question.callback = [&heard](int result) { heard = result; };
    ASSERT_TRUE(g_DialogParchment->Show(std::move(question)));

    ExecuteCommand(TheSession().State(), CGameCommand(kReportSyncFailure, 0, 0, 0, 0));
    EXPECT_EQ(heard, CDialogParchment::kClosed) << "the question was closed without an answer";
    ASSERT_TRUE(g_DialogParchment->IsShown());
    EXPECT_FALSE(g_DialogParchment->GetCallback()) << "the notice calls nobody back";
    // Three quarters as high as wide, give or take a background tile.
    const double shape = double(g_DialogParchment->GetHeight()) / g_DialogParchment->GetWidth();
    EXPECT_NEAR(shape, 0.75, 0.2);
}

} // namespace
} // namespace velmora
