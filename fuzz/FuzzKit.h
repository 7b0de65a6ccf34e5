#pragma once
// What the file-reading targets share. Most loaders read a named file through
// the file-name resolver, so each fuzzing process works in a folder of its
// own: the fuzzed bytes are written under the name the loader reads, and the
// files it reads beside them are copied in from the generated data set.
// libFuzzer reads corpus files after the first input ran, from the folder
// the target entered: name corpus folders by absolute path (scripts/fuzz
// does).

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <span>
#include <string>
#include <vector>

#ifndef VELMORA_FUZZ_DATA_DIR
#error "the fuzz targets are built with the data set's folder"
#endif

namespace velmora::fuzz {

// The folder of this process, created, filled with `dataFiles` (paths inside
// the data set) and entered on the first call; removed when the run ends.
inline void EnterWorkFolder(std::initializer_list<const char*> dataFiles = {}) {
    static bool entered = false;
    if (entered) return;
    entered = true;
    namespace fs = std::filesystem;
    static const fs::path folder = fs::temp_directory_path() / ("velmora_fuzz_" + std::to_string(getpid()));
    fs::create_directories(folder);
    for (const char* file : dataFiles) {
        const fs::path to = folder / file;
        fs::create_directories(to.parent_path());
        fs::copy_file(fs::path(VELMORA_FUZZ_DATA_DIR) / file, to, fs::copy_options::overwrite_existing);
    }
    fs::current_path(folder);
    std::atexit([] {
        std::error_code ec;
        fs::current_path(fs::temp_directory_path(), ec);
        fs::remove_all(folder, ec);
    });
}

// Writes bytes under a path of the working folder, replacing the file.
inline void WriteFile(const std::string& path, std::span<const uint8_t> bytes) {
    const std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::abort();
}

// Cuts an input into `n` parts: for each part but the last a 16-bit
// little-endian length leads (cut to what remains), the last takes the rest.
// Lets one input stand for a set of files read together.
inline std::vector<std::span<const uint8_t>> SplitInput(const uint8_t* data, size_t size, size_t n) {
    std::vector<std::span<const uint8_t>> parts;
    std::span<const uint8_t> rest(data, size);
    for (size_t i = 0; i + 1 < n; ++i) {
        size_t length = 0;
        if (rest.size() >= 2) {
            length = rest[0] | size_t{rest[1]} << 8;
            rest = rest.subspan(2);
        } else {
            rest = {};
        }
        if (length > rest.size()) length = rest.size();
        parts.push_back(rest.first(length));
        rest = rest.subspan(length);
    }
    parts.push_back(rest);
    return parts;
}

} // namespace velmora::fuzz
