#pragma once
// A working folder for the application tests that sees the generated data
// set (through links), optionally without some of its scripts; the
// configuration files and the folders the game writes stay each test's own.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::test {

inline void LinkDataSet(const std::filesystem::path& to, const std::vector<std::string>& leaveOut = {}) {
    namespace fs = std::filesystem;
    const fs::path data = VELMORA_DATA_DIR;
    for (const auto& entry : fs::directory_iterator(data)) {
        const std::string name = entry.path().filename().string();
        if (name == "scripts") {
            fs::create_directories(to / "scripts");
            for (const auto& script : fs::directory_iterator(entry.path())) {
                const std::string s = "scripts/" + script.path().filename().string();
                if (std::find(leaveOut.begin(), leaveOut.end(), s) == leaveOut.end())
                    fs::create_symlink(script.path(), to / s);
            }
        } else if (entry.is_directory() && name != "save" && name != "maps" && name != "grabs") {
            // Folders of data only: the configuration files (gl.cfg,
            // game.ini, the display-mode results) are each test's own.
            fs::create_symlink(entry.path(), to / name);
        }
    }
}

} // namespace velmora::test
