// Feeds arbitrary bytes to the display configuration: the first byte picks
// "gl.cfg", "game.ini" or the registry store with the display test's results
// for the rest (the others are the data set's). These files are edited by
// players and by the set-up. The library a configuration names must stay in
// the library folder, and the mode list must step through whatever results it read.
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/DisplayModeList.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "FuzzKit.h"
#include "platform/base/FilePath.h"
#include "platform/base/System.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmora;
    if (size == 0) return 0;
    constexpr const char* kFiles[] = {"gl.cfg", "game.ini", "registry.cfg"};
    fuzz::EnterWorkFolder({"gl.cfg", "game.ini", "registry.cfg"});
    const size_t pick = data[0] % 3;
    static std::string original[3];
    static const bool folder = (SetGraphicsLibraryFolder("/velmora/lib"), true);
    (void)folder;
    // Only the picked file changes; the one picked last time is put back.
    static size_t last = 0;
    for (size_t i = 0; i < 3; ++i)
        if (original[i].empty()) ReadWholeFile(kFiles[i], original[i]);
    if (last != pick && last < 3)
        fuzz::WriteFile(kFiles[last], {reinterpret_cast<const uint8_t*>(original[last].data()), original[last].size()});
    if (pick < 3) fuzz::WriteFile(kFiles[pick], {data + 1, size - 1});
    last = pick;
    CDisplayConfig config;
    ReadDisplayConfigFiles("", config);
    const std::string library = ResolveGraphicsLibraryName(config.libraryName);
    if (!library.empty() && (library.rfind("/velmora/lib/", 0) != 0 ||
                             library.find('/', sizeof "/velmora/lib/" - 1) != std::string::npos))
        std::abort();

    CDisplayModeList modes;
    modes.ReadTestResults(RegistryStore("registry.cfg"));
    modes.Init(nullptr, nullptr, nullptr, nullptr, data[0] % 5 - 1, data[0] / 5 % 4 - 1);
    for (int step = 0; step < 8; ++step) {
        if (step & 1) modes.NextResolution(); else modes.PrevResolution();
        if (step & 2) modes.NextDepth(); else modes.PrevDepth();
    }
    return 0;
}
