/*
 * Opens a numbered series of archives into one container and hooks a reader into data-file
 * loading, so that a read tries the container before the loose file. Opening stores the container
 * pointer first and then installs the reader. Closing withdraws the pointer, removes the reader
 * and only then releases the container.
 */
#include "2DLib/rdx2d/DataArchives.h"

#include "platform/archive/Archive.h"
#include "platform/base/DataFiles.h"
#include "platform/base/FilePath.h"
#include "platform/base/System.h"

#include <atomic>

namespace velmora {

namespace {

std::atomic<ArcContainer*> g_container{nullptr};
// Archives beyond this many are never looked for: a safety stop for a folder
// full of numbered files.
constexpr int kMaxArchives = 1000;

bool ReadThroughArchives(std::string_view path, std::vector<uint8_t>& out) {
    ArcContainer* c = g_container.load();
    const std::string name(path);
    if (c && arc_ReadEntry(c, name, out)) return true;
    return ReadWholeFile(path, out);
}

} // namespace

ArcContainer* GetDataArchive() { return g_container.load(); }

// Only the first "%d" is replaced and "%%" gives one percent sign, so "a%d_%d" with 2 becomes
// "a2_%d"; a null pattern gives an empty name.
std::string FormatArchiveName(const char* pattern, int n) {
    std::string out;
    bool used = false;
    for (const char* p = pattern; p && *p; ++p) {
        if (!used && p[0] == '%' && p[1] == 'd') {
            out += std::to_string(n);
            used = true;
            ++p;
        } else if (p[0] == '%' && p[1] == '%') {
            out.push_back('%');
            ++p;
        } else {
            out.push_back(*p);
        }
    }
    return out;
}

int OpenDataArchiveContainer(const char* pattern) {
    // Drops a container left from an earlier call, so at most one is held.
    CloseDataArchiveContainer();
    ArcContainer* c = arc_CreateContainerEx("rdx2d", 1);
    if (!c) return 0;
    int n = 0;
    for (; n < kMaxArchives; ++n) {
        const std::string name = FormatArchiveName(pattern, n);
        if (arc_AppendArchive(c, name.c_str())) continue;
        // A missing archive ends the series quietly; a damaged one is named.
        if (FileExists(name))
            ShowMessageBox("Velmora", "Data archive " + name + " refused: " + arc_LastError());
        break;
    }
    // With archives 0 and 1 appended and 2 missing, n is 2 here, which is also the count returned.
    if (n == 0) {
        arc_ReleaseContainer(c);
        return 0;
    }
    g_container.store(c);
    SetDataFileReader(ReadThroughArchives);
    return n;
}

void CloseDataArchiveContainer() {
    ArcContainer* c = g_container.exchange(nullptr);
    if (!c) return;
    SetDataFileReader({});
    arc_ReleaseContainer(c);
}

} // namespace velmora
