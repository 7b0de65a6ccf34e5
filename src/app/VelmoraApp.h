#pragma once
// The application: the program's entry and exit, the one fatal-error path
// of the start-up.

#include <string>
#include <string_view>

namespace velmora {

class CVelmoraApp {
public:
    static constexpr const char* kTitle = "Velmora - Marvantia";

    // Runs the program with its command line (the arguments after the
    // program name, joined by blanks); returns the exit code.
    int Main(std::string_view commandLine);
    bool InitInstance(std::string_view commandLine);
    // Shuts down what was started, shows "Velmora - Marvantia: <text>" and
    // sets exit code 1.
    void FatalError(std::string_view message);

    bool HasFatalError() const { return m_fatal; }
    const std::string& GetErrorText() const { return m_errorText; }
    int GetExitCode() const { return m_exitCode; }
    void Reset();

private:
    std::string m_errorText;
    bool m_fatal = false;
    int m_exitCode = 0;
};

extern CVelmoraApp theApp;

} // namespace velmora
