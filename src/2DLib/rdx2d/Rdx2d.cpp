// Loading and binding the graphics library, and the call-through operations.
#include "2DLib/rdx2d/Rdx2d.h"

#include "platform/base/System.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <climits>
#include <cstdio>
#include <type_traits>

namespace velmora {

namespace {

// The entry list is expanded once for these indices and once for kEntryNames, so one index
// addresses both the name and the slot of an entry.
enum RdxIndex : int {
#define RDX_INDEX(kind, ret, name, params, args) kIndex_##name,
    RDX_ENTRY_LIST(RDX_INDEX)
#undef RDX_INDEX
    kIndexCount
};
static_assert(kIndexCount == kRdxEntryCount, "the library exports 191 entries");

constexpr std::array<const char*, kIndexCount> kEntryNames = {
#define RDX_NAME(kind, ret, name, params, args) #name,
    RDX_ENTRY_LIST(RDX_NAME)
#undef RDX_NAME
};

// A null slot means "not bound"; the call-through operations test for it before each call.
std::array<void*, kIndexCount> g_slots{};
ModuleHandle g_module = nullptr;       // the bound module
ModuleHandle g_ownedModule = nullptr;  // set only when this layer loaded it
std::string g_libraryFolder;

// The value an unbound operation returns: zero or null for its type, and nothing at all for void.
template <typename T>
T Failure() {
    if constexpr (!std::is_void_v<T>) return T{};
}

std::string ProgramFolder() {
    char buffer[PATH_MAX];
    // readlink does not terminate the buffer, so the path is built from the returned length.
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return ".";
    std::string path(buffer, size_t(n));
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

// Looks every entry up; reports each missing one. On failure no slot keeps
// an address, so nothing can call into a module that is not bound.
bool BindAll(ModuleHandle module) {
    bool complete = true;
    // Addresses are gathered here and copied to g_slots only when complete, so the loop can go on
    // to report further missing names without leaving a half-filled table.
    std::array<void*, kIndexCount> found{};
    for (int i = 0; i < kIndexCount; ++i) {
        found[size_t(i)] = dlsym(module, kEntryNames[size_t(i)]);
        if (!found[size_t(i)]) {
            char text[1024];
            std::snprintf(text, sizeof text, "Missing Dll Entry: %s", kEntryNames[size_t(i)]);
            ShowMessageBox("rdxcore", text, MessageBoxKind::Information);
            complete = false;
        }
    }
    if (complete) g_slots = found;
    return complete;
}

} // namespace

const char* RdxEntryName(int index) {
    return index >= 0 && index < kIndexCount ? kEntryNames[size_t(index)] : nullptr;
}

void SetGraphicsLibraryFolder(std::string folder) { g_libraryFolder = std::move(folder); }

std::string ResolveGraphicsLibraryName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos ||
        name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos)
        return {};
    std::string file(name);
    // The extension is compared without regard to case, but the stem keeps its spelling:
    // "rdxcore.DLL" becomes "librdxcore.so". A name of four characters or fewer, such as ".dll",
    // is left alone.
    if (file.size() > 4) {
        std::string ext = file.substr(file.size() - 4);
        for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (ext == ".dll") file = "lib" + file.substr(0, file.size() - 4) + ".so";
    }
    const std::string folder = g_libraryFolder.empty() ? ProgramFolder() : g_libraryFolder;
    return folder + "/" + file;
}

ModuleHandle LoadGraphicsLibrary(std::string_view name) {
    std::string path = ResolveGraphicsLibraryName(name);
    if (path.empty()) return nullptr;
    return LoadGraphicsLibraryFile(path);
}

ModuleHandle LoadGraphicsLibraryFile(const std::string& path) {
    // The old library goes first, so a load that fails leaves nothing bound.
    UnloadGraphicsLibrary();
    // RTLD_NOW makes unresolved functions fail the load here instead of at some later call.
    ModuleHandle module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) return nullptr;
    if (!BindAll(module)) {
        dlclose(module);
        return nullptr;
    }
    g_module = module;
    g_ownedModule = module;
    return module;
}

// A refused module leaves the current binding as it was, because BindAll writes the slots only on
// success. The module is not noted in g_ownedModule, so the caller stays responsible for closing
// it.
ModuleHandle BindGraphicsLibrary(ModuleHandle module) {
    if (!module || !BindAll(module)) return nullptr;
    g_module = module;
    return module;
}

void UnloadGraphicsLibrary() {
    if (g_ownedModule) {
        // The shutdown entry must run while its slot and the module still exist. The slots are
        // then cleared before dlclose, since their addresses point into the module.
        if (auto shotDown = reinterpret_cast<RdxFn_rdx_ShotDown>(g_slots[kIndex_rdx_ShotDown])) shotDown();
        g_slots.fill(nullptr);
        dlclose(g_ownedModule);
        g_ownedModule = nullptr;
    }
    g_module = nullptr;
    g_slots.fill(nullptr);
}

bool IsGraphicsLibraryBound() { return g_module != nullptr; }

// Defines one operation that looks up its slot at call time, so loading another library takes
// effect without further work.
#define RDX_CALL_IMPL(ret, name, params, args)                                     \
    ret name params {                                                              \
        auto fn = reinterpret_cast<RdxFn_##name>(g_slots[kIndex_##name]);         \
        if (!fn) return Failure<ret>();                                            \
        return fn args;                                                            \
    }
#define RDX_CALL_STUB(ret, name, params, args) RDX_CALL_IMPL(ret, name, params, args)
#define RDX_CALL_BOUND(ret, name, params, args)
// Picks the expansion by the entry's kind: CALL and STUB entries get a function, BOUND entries get
// none.
#define RDX_CALL(kind, ret, name, params, args) RDX_CALL_##kind(ret, name, params, args)
RDX_ENTRY_LIST(RDX_CALL)

} // namespace velmora
