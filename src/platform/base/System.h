#pragma once
// Small services of the operating system that the game uses directly:
// a millisecond clock, a file-backed registry store, message boxes and
// child processes.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Milliseconds from a steady clock, wrapping at 2^32 like the Windows call.
uint32_t timeGetTime();
// Timer resolution requests: the steady clock needs none; kept so start-up
// and shutdown read as the game's own sequence.
inline void timeBeginPeriod(unsigned) {}
inline void timeEndPeriod(unsigned) {}
void SleepMs(uint32_t ms);

// Registry values kept in a private-profile file: the key path is the
// section, the value name the key. The file defaults to "registry.cfg" in the
// working folder; VELMORA_REGISTRY in the environment names another.
class RegistryStore {
public:
    explicit RegistryStore(std::string file = DefaultFile());
    static std::string DefaultFile();

    std::optional<uint32_t> GetDword(std::string_view keyPath, std::string_view name) const;
    std::optional<std::string> GetString(std::string_view keyPath, std::string_view name) const;
    bool SetDword(std::string_view keyPath, std::string_view name, uint32_t value);
    bool SetString(std::string_view keyPath, std::string_view name, std::string_view value);
    bool DeleteValue(std::string_view keyPath, std::string_view name);

    const std::string& File() const { return m_file; }

private:
    std::string m_file;
};

// A warning message box. Until a window layer installs its own handler the
// text goes to stderr; tests install a recorder.
enum class MessageBoxKind { Information, Warning, Error, Question };
using MessageBoxHandler = std::function<int(std::string_view title, std::string_view text, MessageBoxKind)>;
int ShowMessageBox(std::string_view title, std::string_view text, MessageBoxKind kind = MessageBoxKind::Warning);
// Installs a handler and returns the previous one (empty for stderr).
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);

// Starts a program with arguments (no shell: nothing in an argument can
// change what runs; no descriptor but the standard streams is passed on)
// and waits for it. Returns its exit code, or nothing when
// it could not start, died by a signal, or was killed after `timeoutMs`
// (0 means wait without limit).
std::optional<int> RunProcessAndWait(const std::string& program, const std::vector<std::string>& args,
                                     uint32_t timeoutMs = 0);

} // namespace velmora
