/*
 * Provides a millisecond clock, registry values kept in a profile file, a replaceable message box
 * and child processes. RegistryStore holds only a file name and goes back to the profile functions
 * on each get, set and delete, with numbers passing through the string calls. The message box
 * handler is process-wide state behind a mutex. RunProcessAndWait times its limited wait with
 * timeGetTime and SleepMs.
 */
#include "platform/base/System.h"

#include "platform/base/FilePath.h"
#include "platform/base/ProfileIni.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

extern char** environ;

namespace velmora {

// Counts from its own first call, which returns about 0, so only differences between two readings
// mean anything.
uint32_t timeGetTime() {
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now() - start).count());
}

void SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

RegistryStore::RegistryStore(std::string file) : m_file(std::move(file)) {}

std::string RegistryStore::DefaultFile() {
    // A variable that is set but empty counts as unset.
    const char* env = std::getenv("VELMORA_REGISTRY");
    return env && *env ? env : "registry.cfg";
}

std::optional<uint32_t> RegistryStore::GetDword(std::string_view keyPath, std::string_view name) const {
    auto s = GetString(keyPath, name);
    if (!s) return std::nullopt;
    char* end = nullptr;
    // Base 0 accepts decimal, 0x hex and leading-zero octal: "16" and "0x10" both give 16, while
    // "010" gives 8. Text without a leading number yields nothing; characters after the number are
    // ignored.
    unsigned long v = std::strtoul(s->c_str(), &end, 0);
    if (end == s->c_str()) return std::nullopt;
    return static_cast<uint32_t>(v);
}

std::optional<std::string> RegistryStore::GetString(std::string_view keyPath, std::string_view name) const {
    // A sentinel default tells "missing" from "empty".
    static constexpr std::string_view kMissing = "\x01missing\x01";
    std::string v = GetPrivateProfileString(keyPath, name, kMissing, m_file);
    // The trimmed sentinel is compared because it must match the form in which the reader hands
    // the default back.
    if (v == TrimIni(kMissing)) return std::nullopt;
    return v;
}

bool RegistryStore::SetDword(std::string_view keyPath, std::string_view name, uint32_t value) {
    return SetString(keyPath, name, std::to_string(value));
}

bool RegistryStore::SetString(std::string_view keyPath, std::string_view name, std::string_view value) {
    return WritePrivateProfileString(keyPath, name, value, m_file);
}

bool RegistryStore::DeleteValue(std::string_view keyPath, std::string_view name) {
    return DeletePrivateProfileKey(keyPath, name, m_file);
}

namespace {
std::mutex g_boxMutex;
MessageBoxHandler g_boxHandler;
} // namespace

int ShowMessageBox(std::string_view title, std::string_view text, MessageBoxKind kind) {
    MessageBoxHandler h;
    {
        std::lock_guard lock(g_boxMutex);
        // Copied under the lock but called after its release, so a handler may itself show a box
        // or install another handler without deadlock.
        h = g_boxHandler;
    }
    if (h) return h(title, text, kind);
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(title.size()), title.data(),
                 static_cast<int>(text.size()), text.data());
    return 0;
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
    std::lock_guard lock(g_boxMutex);
    std::swap(g_boxHandler, handler);
    return handler;
}

std::optional<int> RunProcessAndWait(const std::string& program, const std::vector<std::string>& args,
                                     uint32_t timeoutMs) {
    std::string path = ResolvePath(program);
    std::vector<char*> argv;
    // argv borrows the characters of path and args, so both must stay unchanged until the spawn
    // returns.
    argv.push_back(const_cast<char*>(path.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The child gets the standard streams only: the game's files, sockets
    // and window connection stay with the game.
    posix_spawn_file_actions_t actions;
    if (::posix_spawn_file_actions_init(&actions) != 0) return std::nullopt;
    if (::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1) != 0) {
        ::posix_spawn_file_actions_destroy(&actions);
        return std::nullopt;
    }
    pid_t pid;
    const int spawned = ::posix_spawnp(&pid, path.c_str(), &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return std::nullopt;
    int status = 0;
    if (timeoutMs == 0) {
        if (::waitpid(pid, &status, 0) != pid) return std::nullopt;
    } else {
        uint32_t start = timeGetTime();
        for (;;) {
            pid_t r = ::waitpid(pid, &status, WNOHANG);
            if (r == pid) break;
            if (r < 0) return std::nullopt;
            // Unsigned subtraction survives the clock's wrap: start 0xFFFFFFF0 and now 0x10 give
            // 32 ms. After the kill, the second waitpid reaps the child so that no zombie stays.
            if (timeGetTime() - start >= timeoutMs) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, &status, 0);
                return std::nullopt;
            }
            SleepMs(10);
        }
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    return std::nullopt;
}

} // namespace velmora
