// The X server going away under the running program: the program ends on
// its own, and its way out touches nothing already freed (the sanitizer
// build would report it on the program's error output).
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
#include "app/XGrab.h"

using namespace velmora::test::xgrab;

namespace {

// At the menu (false) or in a running game (true).
class XGone : public ProgramOnX, public ::testing::WithParamInterface<bool> {};

TEST_P(XGone, TheProgramEndsCleanlyWhenTheServerGoes) {
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    if (GetParam()) {
        ASSERT_TRUE(StartNewGame()) << "no game screen; " << Log();
    }
    XCloseDisplay(m_dpy);
    m_dpy = nullptr;
    m_server.Stop();
    // The program notices the lost connection at its next look at the server;
    // a loaded machine with the sanitizers may take long over a game's frame.
    const std::optional<int> status = m_program.Wait(60000);
    ASSERT_TRUE(status) << "the program kept running; " << Log();
    const std::string log = Log();
    EXPECT_EQ(log.find("AddressSanitizer"), std::string::npos) << log;
    EXPECT_EQ(log.find("runtime error"), std::string::npos) << log;
    // Ended by itself with a failure code, not aborted by the sanitizer.
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) != 0) << log;
}

INSTANTIATE_TEST_SUITE_P(AtMenuAndInGame, XGone, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "InGame" : "AtMenu"; });

} // namespace
#endif
