/*
 * Carries the program from start to exit code: Main clears the error state, InitInstance opens and
 * runs the main window, and FatalError can cut in, after which InitInstance skips its own
 * shutdown.
 */
#include "app/VelmoraApp.h"

#include "app/GameWnd.h"
#include "platform/base/FilePath.h"
#include "platform/base/System.h"
#include "session/GameSession.h"

#include <cstdio>

namespace velmora {

CVelmoraApp theApp;

void CVelmoraApp::Reset() {
    m_errorText.clear();
    m_fatal = false;
    m_exitCode = 0;
}

int CVelmoraApp::Main(std::string_view commandLine) {
    Reset();
    InitInstance(commandLine);
    return m_exitCode;
}

bool CVelmoraApp::InitInstance(std::string_view commandLine) {
    m_errorText = "Sin errores";
    // A refused Init leaves m_exitCode as it stands: 0 from Reset, or 1 when FatalError ran
    // meanwhile.
    if (!theMainWindow.Init(commandLine)) return false;
    theMainWindow.Run();
    if (!m_fatal) {
        theMainWindow.Shutdown();
        m_exitCode = 0;
    }
    return true;
}

void CVelmoraApp::FatalError(std::string_view message) {
    m_errorText = std::string(kTitle) + ": " + std::string(message);
    m_fatal = true;
    theMainWindow.Shutdown();
    // The text always reaches the terminal; a window layer's box shows it
    // too when one is installed.
    MessageBoxHandler handler = SetMessageBoxHandler(nullptr);
    // The handler was taken out only to learn whether one is installed, so it must be back before
    // ShowMessageBox.
    SetMessageBoxHandler(handler);
    if (handler)
        ShowMessageBox(kTitle, m_errorText, MessageBoxKind::Warning);
    else
        std::fprintf(stderr, "%s\n", m_errorText.c_str());
    m_exitCode = 1;
}

} // namespace velmora
