#pragma once
// A virtual X server for the tests that open real windows: a child process
// ended when the test is done with it, and the server started on a free
// display.
#include "platform/base/System.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace velmora::test::xgrab {

using velmora::SleepMs;

// The virtual screen: the game's window fills it.
constexpr int kScreenWidth = 800;
constexpr int kScreenHeight = 600;

// A child process ended by its pid when the test is done with it.
class Child {
public:
    ~Child() { Stop(); }
    bool Spawn(const std::vector<std::string>& args, char** env, posix_spawn_file_actions_t* actions = nullptr) {
        std::vector<char*> argv;
        std::vector<std::string> copy = args;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        return posix_spawnp(&m_pid, argv[0], actions, nullptr, argv.data(), env) == 0;
    }
    // Waits up to `ms` for the child to end; its exit status, or none.
    std::optional<int> Wait(int ms) {
        for (int waited = 0; m_pid > 0; waited += 10) {
            int status = 0;
            if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = 0;
                return status;
            }
            if (waited >= ms) break;
            SleepMs(10);
        }
        return std::nullopt;
    }
    bool Running() { return m_pid > 0 && !Wait(0); }
    void Stop() {
        if (m_pid <= 0) return;
        kill(m_pid, SIGTERM);
        if (!Wait(3000)) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        m_pid = 0;
    }

private:
    pid_t m_pid = 0;
};

// Starts Xvfb on a free display for at most `seconds`; the display name, or
// empty.
inline std::string StartXvfb(Child& server, std::string& why, int seconds = 240) {
    int fds[2];
    if (pipe(fds) != 0) {
        why = "no pipe";
        return {};
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const bool spawned =
        // Bounded in time, so that a test run killed half-way leaves no
        // server (and with it no game) behind for long.
        server.Spawn({"timeout", std::to_string(seconds), "Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                      std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight) + "x24", "-nolisten", "tcp"},
                     environ, &actions);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    std::string number;
    if (!spawned) {
        why = "Xvfb is not installed";
    } else {
        // The server writes its display number once it accepts clients.
        pollfd p{fds[0], POLLIN, 0};
        char buffer[32];
        while (number.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            if (n <= 0) break;
            number.append(buffer, size_t(n));
        }
        if (number.find('\n') == std::string::npos) why = "Xvfb did not start";
    }
    close(fds[0]);
    if (!why.empty()) return {};
    return ":" + number.substr(0, number.find('\n'));
}

} // namespace velmora::test::xgrab
