// Feeds arbitrary bytes to the texture scripts: "TEXLIST<n>" lists, the
// "TEX<n>" pictures they name with their frame tables, and "TEXCOL<n>"
// collections of files by mask. The scripts lie loose in the data folder.
// The graphics library runs on its null screen, so named pictures really
// load; every frame a loaded texture declares must be readable, and a list
// released must free what it loaded.
#include "2DLib/ResourceTable.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/TextureCollection.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "FuzzKit.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmora;
    fuzz::EnterWorkFolder({"Invalid.tga", "textures/interface/symbols.png", "textures/interface/icon.png",
                           "textures/interface/pointers.png"});
    static const bool screen = [] {
        setenv("RDX_VIDEO", "null", 1);
        if (!LoadGraphicsLibraryFile(VELMORA_FUZZ_RDXCORE) || !rdx_InitHardware()) std::abort();
        RdxMode mode{64, 48, 32, 0, 0};
        return rdx_InitScreen(nullptr, 0, "", &mode) != 0;
    }();
    if (!screen) std::abort();
    const char* file = "scripts/fuzz.ini";
    fuzz::WriteFile(file, {data, size});
    g_ScriptCache.Clear();
    // The numbers of the first few sections of each kind the script holds.
    std::map<std::string, std::string> parsed;
    CScriptCache::ParseText(std::string_view(reinterpret_cast<const char*>(data), size), "", parsed);
    std::set<int> lists, textures, collections;
    for (const auto& [name, value] : parsed) {
        const std::string section = name.substr(0, name.find('\n'));
        const std::pair<const char*, std::set<int>*> kinds[] = {
            {"texlist", &lists}, {"texcol", &collections}, {"tex", &textures}};
        for (auto [prefix, numbers] : kinds) {
            const size_t length = std::strlen(prefix);
            if (section.compare(0, length, prefix) != 0) continue;
            const std::string digits = section.substr(length);
            if (!digits.empty() && digits.size() < 9 && digits.find_first_not_of("0123456789") == std::string::npos &&
                numbers->size() < 4)
                numbers->insert(std::stoi(digits));
            break;
        }
    }
    {
        CResourceTable table;
        for (int list : lists) table.LoadTexList(file, list);
        for (int id : textures) {
            table.LoadTexture(file, id);
            if (const CPackedTexture* t = table.FindByID(id)) {
                FrameRect rect;
                int texture = 0;
                for (int f = 0; f < t->GetFrameCount(); ++f)
                    if (!table.GetFrame(id, f, &texture, rect)) std::abort();
            }
        }
        for (int list : lists) table.ReleaseTexList(file, list);
    }
    for (int section : collections) {
        CTextureCollection collection;
        collection.Load(file, section);
        for (int s = 0; s < collection.GetSetCount(); ++s)
            for (int f = 0; f < collection.GetFrameCount(s); ++f) collection.GetTexture(s, f);
    }
    return 0;
}
