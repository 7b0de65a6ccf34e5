#pragma once
// The real program on the null video in a working folder that sees the data
// set: started, let run for a while once its folders are there, told to quit
// as the system would (SIGTERM). It must still run when told, and end with
// exit code 0.
#include "app/DataSetLink.h"
#include "kit/TempDir.h"
#include "platform/base/System.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace velmora::test {

inline void ExpectStartsAndQuitsCleanly(const std::string& program, int runMs) {
    TempDir dir(true);
    LinkDataSet(dir.Path());
    std::vector<std::string> args = {program, "/norescheck", "/nointro"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    setenv("RDX_VIDEO", "null", 1);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    // The folders appear once start-up is under way; by then a quit request
    // is taken in order.
    int status = 0;
    bool exited = false;
    for (int i = 0; i < 500 && !std::filesystem::is_directory("maps"); ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            exited = true;
            break;
        }
        SleepMs(10);
    }
    ASSERT_FALSE(exited) << "the program ended during start-up with " << WEXITSTATUS(status);
    SleepMs(runMs);
    if (waitpid(pid, &status, WNOHANG) == pid) FAIL() << "the program ended by itself";
    kill(pid, SIGTERM);
    for (int i = 0; i < 1500 && !exited; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) exited = true;
        else SleepMs(10);
    }
    if (!exited) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        FAIL() << "the program did not quit";
    }
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace velmora::test
