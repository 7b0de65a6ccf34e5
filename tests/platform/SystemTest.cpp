/*
 * Exercises the clock, the file-backed registry store, the message box hook and child processes
 * against the real operating system. The tests are independent, but the message box handler is
 * process-wide and has to be put back.
 */
#include "platform/base/System.h"

#include "kit/TempDir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

using namespace velmora;

TEST(System, ClockAdvances) {
    uint32_t a = timeGetTime();
    SleepMs(5);
    // Unsigned subtraction stays right when the counter wraps, and 4 instead of 5 allows for
    // rounding to whole milliseconds.
    EXPECT_GE(timeGetTime() - a, 4u);
}

TEST(System, RegistryStoreKeepsValuesInItsFile) {
    test::TempDir dir;
    RegistryStore reg(dir.File("registry.cfg"));
    const char* key = "SOFTWARE\\Dornwerk\\Velmora";
    EXPECT_FALSE(reg.GetDword(key, "Mode0").has_value());
    EXPECT_TRUE(reg.SetDword(key, "Mode0", 0xFFFFFFFFu));
    EXPECT_TRUE(reg.SetString(key, "Empty", ""));
    // The first store is still alive here, so its setters must already have written the file.
    RegistryStore again(dir.File("registry.cfg"));
    EXPECT_EQ(again.GetDword(key, "mode0"), 0xFFFFFFFFu);
    EXPECT_EQ(again.GetString(key, "Empty"), std::string());
    EXPECT_TRUE(again.DeleteValue(key, "Mode0"));
    EXPECT_FALSE(again.GetDword(key, "Mode0").has_value());
}

TEST(System, MessageBoxGoesToTheInstalledHandler) {
    std::string seen;
    auto old = SetMessageBoxHandler([&](std::string_view t, std::string_view m, MessageBoxKind) {
        seen = std::string(t) + ": " + std::string(m);
        return 1;
    });
    EXPECT_EQ(ShowMessageBox("Velmora", "hello"), 1);
    EXPECT_EQ(seen, "Velmora: hello");
    // The lambda refers to the local string, so it must not stay installed after this test
    // returns.
    SetMessageBoxHandler(old);
}

TEST(System, ChildProcessesAreWaitedForAndTimedOut) {
    EXPECT_EQ(RunProcessAndWait("/bin/sh", {"-c", "exit 3"}), 3);
    // Arguments are not interpreted by a shell.
    EXPECT_EQ(RunProcessAndWait("/bin/echo", {"a; exit 7"}), 0);
    EXPECT_FALSE(RunProcessAndWait("/no/such/player", {}).has_value());
    // Running out of time gives an empty result, just like a program that cannot be started.
    EXPECT_FALSE(RunProcessAndWait("/bin/sleep", {"5"}, 100).has_value());
}

TEST(System, AChildGetsNoDescriptorOfTheGame) {
    const int fd = ::open("/dev/null", O_RDONLY);
    // Descriptors 0 to 2 are the standard streams, which the child does inherit, so the probe
    // needs a higher number.
    ASSERT_GT(fd, 2);
    const std::string probe = "test -e /proc/self/fd/" + std::to_string(fd);
    EXPECT_EQ(RunProcessAndWait("/bin/sh", {"-c", probe}), 1) << "the open file stays with the game";
    EXPECT_EQ(RunProcessAndWait("/bin/sh", {"-c", "test -e /proc/self/fd/2"}), 0) << "the standard streams go along";
    ::close(fd);
}
