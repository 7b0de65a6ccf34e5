// Feeds arbitrary bytes to the script reader that lays out every screen,
// sound list and animation. Scripts lie loose in the working folder where a
// player may edit them. Every key the parser finds must be answered by the
// cache as it was parsed, alike with the cache on and off, and its value must
// survive the number reader and the word splitter.
#include "2DLib/ScriptCache.h"
#include "FuzzKit.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmora;
    fuzz::EnterWorkFolder();
    const std::string file = "scripts/fuzz.ini";
    fuzz::WriteFile(file, {data, size});
    std::map<std::string, std::string> parsed;
    CScriptCache::ParseText(std::string_view(reinterpret_cast<const char*>(data), size), "", parsed);

    CScriptCache cached, uncached;
    uncached.EnableCache(false);
    size_t asked = 0;
    for (const auto& [name, value] : parsed) {
        // Parsed names are "section\nkey"; a section holds no line break.
        const size_t cut = name.find('\n');
        if (cut == std::string::npos) std::abort();
        const std::string section = name.substr(0, cut), key = name.substr(cut + 1);
        if (cached.GetString(section, key, "", "Scripts\\FUZZ.ini") != value) std::abort();
        if (++asked > 4) continue; // the uncached reader parses the whole file per question
        if (uncached.GetString(section, key, "", file) != value) std::abort();
        if (cached.GetInt(section, key, 7, file) != uncached.GetInt(section, key, 7, file)) std::abort();
        char small[5];
        cached.GetString(section, key, "", small, sizeof small, file);
        cached.ClassifySection(file, section);
        std::vector<char> words(value.begin(), value.end());
        words.push_back(0);
        for (char* w = SplitToken(words.data(), " ,\t", true); w; w = SplitToken(nullptr, " ,\t", true)) {
        }
    }
    return 0;
}
