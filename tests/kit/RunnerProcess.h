#pragma once
// One `velmora --simulate` process of a test, its output in a file: the
// network runs of real programs, and the lobby that joins such a host. The
// test's program is VELMORA_PROGRAM; the process is killed when the test
// ends early.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::test {

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// One `velmora --simulate` process, its output in a file. Killed when the
// test ends early.
class RunnerProcess {
public:
    RunnerProcess(const std::vector<std::string>& args, std::string outPath) : m_out(std::move(outPath)) {
        std::vector<std::string> all = {VELMORA_PROGRAM, "--simulate"};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, m_out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&files, 2, (m_out + ".err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawn(&m_pid, all[0].c_str(), &files, nullptr, argv.data(), environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&files);
    }
    ~RunnerProcess() { Kill(); }
    RunnerProcess(const RunnerProcess&) = delete;
    RunnerProcess& operator=(const RunnerProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    void Kill() {
        if (Running()) {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            ::waitpid(m_pid, &status, 0);
            m_code = -SIGKILL;
            m_pid = -1;
        }
    }
    bool Running() {
        if (m_pid <= 0) return false;
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) != m_pid) return true;
        m_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        m_pid = -1;
        return false;
    }
    // The exit code, or -1 while it runs (or it did not exit by itself).
    int Code() const { return m_code; }
    std::string Output() const { return ReadText(m_out); }
    std::string Errors() const { return ReadText(m_out + ".err"); }
    // The hashes by day it printed.
    std::map<uint32_t, std::string> Days() const {
        std::map<uint32_t, std::string> days;
        std::istringstream lines(Output());
        for (std::string line; std::getline(lines, line);) {
            uint32_t day = 0;
            char hash[17] = {};
            if (std::sscanf(line.c_str(), "day %u %16s", &day, hash) == 2) days[day] = hash;
        }
        return days;
    }
    // The slot it plays, -1 before it took its seat.
    int Slot() const {
        std::istringstream lines(Output());
        for (std::string line; std::getline(lines, line);) {
            int slot = -1;
            if (std::sscanf(line.c_str(), "slot %d merchant", &slot) == 1) return slot;
        }
        return -1;
    }
    size_t LinesContaining(std::string_view part) const {
        size_t n = 0;
        std::istringstream lines(Output());
        for (std::string line; std::getline(lines, line);) n += line.find(part) != std::string::npos;
        return n;
    }

private:
    std::string m_out;
    pid_t m_pid = -1;
    int m_code = -1;
};

} // namespace velmora::test
