#pragma once
// Runs a test inside the generated data set's folder, as the program runs,
// and returns to the folder it came from.

#include <filesystem>

namespace velmora::test {

struct InDataFolder {
    std::filesystem::path old = std::filesystem::current_path();
    InDataFolder() { std::filesystem::current_path(VELMORA_DATA_DIR); }
    ~InDataFolder() { std::filesystem::current_path(old); }
    InDataFolder(const InDataFolder&) = delete;
    InDataFolder& operator=(const InDataFolder&) = delete;
};

} // namespace velmora::test
