#pragma once
// What every pixel test over the data set's art starts from: the data set's
// folder as the working folder, a screen on the null video and the global
// fonts; all put back when it goes. Declare it before the windows it draws,
// so they are gone before their fonts and folder are.

#include "2DLib/RDXFont.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScriptCache.h"
#include "kit/GraphicsLibrary.h"

#include <filesystem>

namespace velmora::test {

class DataSetScreen {
public:
    DataSetScreen() = default;
    DataSetScreen(const DataSetScreen&) = delete;
    DataSetScreen& operator=(const DataSetScreen&) = delete;
    ~DataSetScreen() {
        if (m_fonts) ReleaseGlobalFonts();
        g_ResourceTable.Clear();
        g_ScriptCache.Clear();
        if (!m_old.empty()) std::filesystem::current_path(m_old);
    }

    // False when the screen or the fonts cannot be had.
    bool Open(int width, int height) {
        m_old = std::filesystem::current_path();
        std::filesystem::current_path(VELMORA_DATA_DIR);
        if (!OpenTestScreen(width, height)) return false;
        g_ScriptCache.Clear();
        g_ResourceTable.Clear();
        m_fonts = LoadGlobalFonts();
        return m_fonts;
    }

private:
    std::filesystem::path m_old;
    bool m_fonts = false;
};

} // namespace velmora::test
