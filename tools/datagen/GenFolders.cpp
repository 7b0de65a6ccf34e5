// The folders the game expects in its working folder.
#include "DataGen.h"

namespace {
bool GenerateFolders(datagen::DataGenContext& ctx) {
    for (const char* dir : {"scripts", "save/ein", "save/kam", "save/mehr", "save/AutoRoute", "maps", "games",
                            "grabs", "iso/towns"})
        if (!ctx.MakeDir(dir)) return false;
    return true;
}
} // namespace

VELMORA_DATAGEN("folders", 0, GenerateFolders);
