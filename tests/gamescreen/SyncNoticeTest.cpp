// The notice of a network game whose machines drifted apart, through the
// real game screen: command 189 asks every open parchment to close and shows
// the notice on the shared text parchment, which waits for nobody's answer.
#include "gamescreen/DataSetGame.h"
#include "ui/Session.h"
#include "gamescreen/GameScreen.h"
#include "gamescreen/GameWindows.h"
#include "parchments/DialogParchment.h"
#include "rules/GameCommand.h"
#include "rules/SyncCheck.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

class SyncNoticeTest : public test::DataSetGameFixture {};

TEST_F(SyncNoticeTest, TheNoticeReplacesAnOpenQuestion) {
    ASSERT_TRUE(screen.Init());
    ASSERT_NE(FindWindow<CDialogParchment>(), nullptr);
    int heard = -1;
    CParchmentDesc question;
    question.text = "Seguro?";
    question.captions = {"Si", "No"};
    question.callback = [&heard](int result) { heard = result; };
    ASSERT_TRUE(FindWindow<CDialogParchment>()->Show(std::move(question)));

    ExecuteCommand(TheSession().MutableState(), ToCommand(cmd::ReportSyncFailure{}));
    EXPECT_EQ(heard, CDialogParchment::kClosed) << "the question was closed without an answer";
    ASSERT_TRUE(FindWindow<CDialogParchment>()->IsShown());
    EXPECT_FALSE(FindWindow<CDialogParchment>()->GetCallback()) << "the notice calls nobody back";
    // Three quarters as high as wide, give or take a background tile.
    const double shape = double(FindWindow<CDialogParchment>()->GetHeight()) / FindWindow<CDialogParchment>()->GetWidth();
    EXPECT_NEAR(shape, 0.75, 0.2);
}

} // namespace
} // namespace velmora
