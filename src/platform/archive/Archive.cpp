/*
 * Stores named files in a single pack and reads them back through containers that merge several
 * packs. Opening a pack checks its header and index, then enters each file in the container's map
 * under a folded name, where a later pack replaces an earlier entry of the same key. Entry data
 * stays on disk and is read by absolute offset, so open files can share one descriptor without
 * disturbing each other. Shared ownership keeps that descriptor open while a map entry or an open
 * file needs it. The writer produces the same layout that the checks accept.
 */
#include "platform/archive/Archive.h"

#include "platform/base/FilePath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace velmora {

namespace {

constexpr char kMagic[4] = {'V', 'Q', 'P', 'K'};
constexpr uint32_t kVersion = 1;
// Six fields of four bytes: magic, version, entry count, index offset, index size and index
// checksum. Entry data follows, and the index closes the file.
constexpr uint32_t kHeaderSize = 24;
constexpr uint32_t kMaxEntries = 65536;
// Must stay below 65536, because the index stores the length in two bytes.
constexpr uint32_t kMaxNameLength = 1023;

// One text per thread, so a failure on another thread cannot replace it. A success does not clear
// it.
thread_local std::string t_lastError;

// Returns false so that a check can report and leave in one statement. Callers returning a pointer
// ignore the result; a null error drops the text.
bool Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return false;
}

// Lowest byte first, whatever the machine's own order. The top byte is widened to unsigned before
// the shift, since shifting it as an int could reach the sign bit.
uint32_t GetU32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

void PutU32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

// 32-bit FNV-1a: xor first, then multiply. Writer and reader share it, so changing it makes
// existing packs fail their checksum.
uint32_t Fnv1a32(const uint8_t* p, size_t n) {
    uint32_t h = 2166136261u;
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 16777619u;
    }
    return h;
}

// Lower case of CP1252 letters (ASCII, the accented capitals, Š Œ Ž Ÿ).
char FoldChar(char c) {
    // Compared as unsigned, because a plain char may be negative for the accented letters.
    const auto b = static_cast<uint8_t>(c);
    if (b >= 'A' && b <= 'Z') return static_cast<char>(b + 32);
    // 0xD7 is the multiplication sign, which sits among the capitals but has no lower case.
    if (b >= 0xC0 && b <= 0xDE && b != 0xD7) return static_cast<char>(b + 32);
    if (b == 0x8A || b == 0x8C || b == 0x8E) return static_cast<char>(b + 16);
    // The lower case of this letter lies at 0xFF, outside the fixed distances used above.
    if (b == 0x9F) return static_cast<char>(0xFF);
    return c;
}

// A name stored in an archive must be a plain relative path.
bool ValidEntryName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    if (name.front() == '\\' || name.front() == '/') return false;
    size_t start = 0;
    // Runs one step past the end so that the last part is checked like the others: "a\" fails on
    // its empty last part, "a\..\b" on its second.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size()) {
            const auto b = static_cast<uint8_t>(name[i]);
            // Refusing the colon keeps out drive prefixes; bytes from 0x80 up are allowed for
            // accented names.
            if (b < 0x20 || b == 0x7F || name[i] == ':') return false;
            if (name[i] != '\\' && name[i] != '/') continue;
        }
        const std::string_view part = name.substr(start, i - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = i + 1;
    }
    return true;
}

// The offset counts from the start of the pack, not from the end of the header.
struct PackEntry {
    std::string name;
    uint32_t offset = 0;
    uint32_t size = 0;
};

// Checks the header and the index of a pack of `fileSize` bytes and lists its
// entries. `header` holds the first 24 bytes, `index` the index bytes.
bool ParseIndex(const uint8_t* header, const uint8_t* index, uint64_t fileSize, std::vector<PackEntry>& out,
                std::string* error) {
    // Relies on CheckHeader having passed: the count is then limited before it sizes the reserve,
    // and the index is known to lie inside the file.
    const uint32_t count = GetU32(header + 8);
    const uint32_t indexOffset = GetU32(header + 12);
    const uint32_t indexSize = GetU32(header + 16);
    // Covers the index bytes alone; damage inside an entry's data is not noticed here.
    if (Fnv1a32(index, indexSize) != GetU32(header + 20)) return Fail(error, "archive index damaged (checksum)");
    out.clear();
    out.reserve(count);
    std::map<std::string, bool> seen;
    size_t pos = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // pos never passes indexSize, thanks to the checks before each advance, so this unsigned
        // subtraction cannot wrap.
        if (indexSize - pos < 2) return Fail(error, "archive index truncated");
        const uint32_t len = index[pos] | (index[pos + 1] << 8);
        pos += 2;
        // The 8 is the offset and size that follow the name, four bytes each.
        if (len == 0 || len > kMaxNameLength || indexSize - pos < len + 8u)
            return Fail(error, "archive index truncated or bad name length");
        PackEntry e;
        e.name.assign(reinterpret_cast<const char*>(index + pos), len);
        pos += len;
        e.offset = GetU32(index + pos);
        e.size = GetU32(index + pos + 4);
        pos += 8;
        if (!ValidEntryName(e.name)) return Fail(error, "archive entry with a bad name");
        // Added in 64 bits so that a large offset plus size cannot wrap past the test. Data must
        // lie between header and index.
        if (e.offset < kHeaderSize || uint64_t{e.offset} + e.size > indexOffset)
            return Fail(error, "archive entry outside the data area: " + e.name);
        // Names that differ just in case or slash style count as the same, since lookups could not
        // tell them apart.
        if (!seen.emplace(ArchiveEntryKey(e.name), true).second)
            return Fail(error, "archive holds a name twice: " + e.name);
        out.push_back(std::move(e));
    }
    if (pos != indexSize) return Fail(error, "archive index has trailing bytes");
    (void)fileSize;
    return true;
}

// Needs 24 readable bytes. It runs before the index is allocated or read, so that sizes taken from
// the header are bounded by the real file size.
bool CheckHeader(const uint8_t* header, uint64_t fileSize, std::string* error) {
    if (std::memcmp(header, kMagic, 4) != 0) return Fail(error, "not a data archive");
    if (GetU32(header + 4) != kVersion) return Fail(error, "data archive of an unknown version");
    const uint32_t count = GetU32(header + 8);
    const uint32_t indexOffset = GetU32(header + 12);
    const uint32_t indexSize = GetU32(header + 16);
    if (count > kMaxEntries) return Fail(error, "archive claims too many entries");
    // The index must end exactly at the end of the file: 24 bytes of header, 100 of data and 30 of
    // index need offset 124 and size 154.
    if (indexOffset < kHeaderSize || uint64_t{indexOffset} + indexSize != fileSize)
        return Fail(error, "archive index outside the file");
    // The shortest entry takes 11 bytes: 2 for the length, 1 for the name, 8 for offset and size.
    // Three entries need at least 33.
    if (uint64_t{count} * 11 > indexSize) return Fail(error, "archive index too small for its entries");
    return true;
}

// Owns the descriptor and closes it with the last reference. It is handled through shared_ptr, as
// a copy would close the same descriptor twice.
struct Archive {
    std::string path;
    int fd = -1;
    uint64_t size = 0;
    ~Archive() {
        if (fd >= 0) close(fd);
    }
};

// Keeps the name as stored in the pack, because the map key is folded and enumeration returns the
// original spelling.
struct Located {
    std::shared_ptr<Archive> archive;
    uint32_t offset = 0;
    uint32_t size = 0;
    std::string name;
};

// Repeats until n bytes have arrived, since pread may deliver fewer. End of file or an error
// returns false with the buffer possibly half filled; n of zero succeeds.
bool ReadAt(int fd, void* buffer, size_t n, uint64_t offset) {
    auto* p = static_cast<uint8_t*>(buffer);
    while (n > 0) {
        const ssize_t got = pread(fd, p, n, static_cast<off_t>(offset));
        if (got <= 0) return false;
        p += got;
        n -= static_cast<size_t>(got);
        offset += static_cast<uint64_t>(got);
    }
    return true;
}

// Returns null on failure with the reason in error. Early returns need no close, because dropping
// the Archive does it.
std::shared_ptr<Archive> OpenArchiveFile(const std::string& path, std::vector<PackEntry>& entries, std::string* error) {
    const std::string resolved = ResolvePath(path);
    auto a = std::make_shared<Archive>();
    a->path = resolved;
    a->fd = open(resolved.c_str(), O_RDONLY | O_CLOEXEC);
    if (a->fd < 0) {
        Fail(error, "archive not found: " + path);
        return nullptr;
    }
    struct stat st {};
    if (fstat(a->fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        Fail(error, "archive is not a file: " + path);
        return nullptr;
    }
    a->size = static_cast<uint64_t>(st.st_size);
    uint8_t header[kHeaderSize];
    if (a->size < kHeaderSize || !ReadAt(a->fd, header, kHeaderSize, 0)) {
        Fail(error, "archive too short: " + path);
        return nullptr;
    }
    if (!CheckHeader(header, a->size, error)) return nullptr;
    std::vector<uint8_t> index(GetU32(header + 16));
    if (!ReadAt(a->fd, index.data(), index.size(), GetU32(header + 12))) {
        Fail(error, "archive index cannot be read: " + path);
        return nullptr;
    }
    if (!ParseIndex(header, index.data(), a->size, entries, error)) return nullptr;
    return a;
}

} // namespace

// The mutex guards the map and the count, and is mutable so that const lookups can lock it.
struct ArcContainer {
    std::string name;
    int archives = 0;
    mutable std::mutex mutex;
    std::map<std::string, Located> entries;  // by ArchiveEntryKey
};

// pos never exceeds size; arc_Read and arc_Seek both keep this. The shared archive lets the file
// be read after its container is released.
struct ArcFile {
    std::shared_ptr<Archive> archive;  // the pack, or a loose file opened as one
    uint64_t base = 0;
    uint32_t size = 0;
    uint32_t pos = 0;
};

struct ArcEnum {
    std::vector<std::string> names;
    size_t next = 0;
};

// An owned copy of the bytes in memory, not a mapping by the system.
struct ArcMapping {
    std::vector<uint8_t> bytes;
};

std::string ArchiveEntryKey(std::string_view name) {
    // Builds the form under which names are compared: "./Data//Ships/A.TXT" becomes
    // "data\ships\a.txt". Parts such as ".." are not resolved.
    std::string key;
    key.reserve(name.size());
    size_t i = 0;
    // Leading "./" and ".\" as the script reader strips them.
    while (i + 1 < name.size() && name[i] == '.' && (name[i + 1] == '/' || name[i + 1] == '\\')) i += 2;
    for (; i < name.size(); ++i) {
        char c = name[i] == '/' ? '\\' : name[i];
        // Drops leading separators and merges repeated ones.
        if (c == '\\' && (key.empty() || key.back() == '\\')) continue;
        key.push_back(FoldChar(c));
    }
    return key;
}

char ArchiveFoldChar(char c) { return FoldChar(c); }

// The reference follows the calling thread's text, so copy it if it must outlast the next failure.
const std::string& arc_LastError() { return t_lastError; }

ArcContainer* arc_CreateContainerEx(const char* name, int flags) {
    (void)flags;
    auto* c = new ArcContainer;
    c->name = name ? name : "";
    return c;
}

// Returns 1 on success and 0 on failure, with the container then unchanged. The pack is read and
// checked before the lock is taken, so lookups do not wait for the disk.
int arc_AppendArchive(ArcContainer* container, const char* path) {
    if (!container || !path || !*path) {
        t_lastError = "no archive name";
        return 0;
    }
    std::vector<PackEntry> entries;
    auto archive = OpenArchiveFile(path, entries, &t_lastError);
    if (!archive) return 0;
    std::lock_guard lock(container->mutex);
    for (PackEntry& e : entries) {
        // Built before the next statement, which moves the name away.
        std::string key = ArchiveEntryKey(e.name);
        container->entries[std::move(key)] = Located{archive, e.offset, e.size, std::move(e.name)};
    }
    ++container->archives;
    return 1;
}

void arc_ReleaseContainer(ArcContainer* container) { delete container; }

// Unlike arc_AppendArchive, a missing file returns null without setting the last error. The caller
// releases the container.
ArcContainer* cpr_OpenArchiveRO(const char* path) {
    if (!path || !*path || !FileExists(path)) return nullptr;
    ArcContainer* c = arc_CreateContainerEx(path, 1);
    if (!arc_AppendArchive(c, path)) {
        arc_ReleaseContainer(c);
        return nullptr;
    }
    return c;
}

int arc_ArchiveCount(const ArcContainer* container) {
    if (!container) return 0;
    std::lock_guard lock(container->mutex);
    return container->archives;
}

namespace {

// Copies the entry under the lock. The copy holds its own reference to the archive, so reading can
// go on unlocked even if the entry is replaced meanwhile.
bool Find(const ArcContainer* container, std::string_view name, Located& out) {
    if (!container) return false;
    std::lock_guard lock(container->mutex);
    auto it = container->entries.find(ArchiveEntryKey(name));
    if (it == container->entries.end()) return false;
    out = it->second;
    return true;
}

} // namespace

bool arc_HasEntry(const ArcContainer* container, std::string_view name) {
    Located l;
    return Find(container, name, l);
}

bool arc_ReadEntry(const ArcContainer* container, std::string_view name, std::vector<uint8_t>& out) {
    Located l;
    if (!Find(container, name, l)) return false;
    // Read into a local buffer first, so a failed read leaves the caller's bytes as they were.
    std::vector<uint8_t> bytes(l.size);
    if (!ReadAt(l.archive->fd, bytes.data(), bytes.size(), l.offset)) return false;
    out = std::move(bytes);
    return true;
}

ArcFile* arc_CreateFile(ArcContainer* container, const char* name, int flags) {
    (void)flags;
    if (!name || !*name) return nullptr;
    Located l;
    // Entries in the container win over files on disk. A null container finds nothing and goes
    // straight to the disk.
    if (Find(container, name, l)) {
        auto* f = new ArcFile;
        f->archive = l.archive;
        f->base = l.offset;
        f->size = l.size;
        return f;
    }
    // The working folder: the game runs from loose files too.
    const std::string path = ResolvePath(name);
    auto a = std::make_shared<Archive>();
    a->fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (a->fd < 0) return nullptr;
    struct stat st {};
    // Positions and sizes of an open file are 32 bits wide, so larger files are refused.
    if (fstat(a->fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > 0xFFFFFFFFLL) return nullptr;
    a->path = path;
    a->size = static_cast<uint64_t>(st.st_size);
    auto* f = new ArcFile;
    f->archive = std::move(a);
    f->size = static_cast<uint32_t>(st.st_size);
    return f;
}

uint32_t arc_FileLength(const ArcFile* file) { return file ? file->size : 0; }

uint32_t arc_Read(ArcFile* file, void* buffer, uint32_t n) {
    if (!file || !buffer) return 0;
    // Cuts the request at the end: size 100, position 90 and a request of 50 give 10.
    const uint32_t count = std::min(n, file->size - file->pos);
    if (count == 0) return 0;
    // A failed read returns 0 and leaves the position, so a caller cannot tell it from the end of
    // the file by the result alone.
    if (!ReadAt(file->archive->fd, buffer, count, file->base + file->pos)) return 0;
    file->pos += count;
    return count;
}

uint32_t arc_GetPos(const ArcFile* file) { return file ? file->pos : 0; }

int arc_Seek(ArcFile* file, uint32_t position) {
    // Seeking to exactly the end is allowed; beyond it the position stays and 0 is returned.
    if (!file || position > file->size) return 0;
    file->pos = position;
    return 1;
}

void arc_ReleaseFile(ArcFile* file) { delete file; }

// Takes a snapshot of the names in key order, so packs appended later do not show up. A null
// container gives an empty enumeration, which still has to be released.
ArcEnum* arc_GetFirstFileStart(ArcContainer* container) {
    auto* e = new ArcEnum;
    if (container) {
        std::lock_guard lock(container->mutex);
        for (const auto& [key, l] : container->entries) e->names.push_back(l.name);
    }
    return e;
}

// An empty string marks the end. Returned pointers stay valid until arc_GetFileNameEnd.
const char* arc_GetNextFileName(ArcEnum* e) {
    if (!e || e->next >= e->names.size()) return "";
    return e->names[e->next++].c_str();
}

void arc_GetFileNameEnd(ArcEnum* e) { delete e; }

// Hands out the whole content at once, from the container or else from disk. The outputs are
// cleared first, so failure leaves null and 0; the data lives until arc_ReleaseMemMapped.
ArcMapping* arc_CreateMemMapped(ArcContainer* container, const char* name, const uint8_t** data, uint32_t* size) {
    if (data) *data = nullptr;
    if (size) *size = 0;
    if (!name || !*name) return nullptr;
    auto m = std::make_unique<ArcMapping>();
    if (!arc_ReadEntry(container, name, m->bytes)) {
        std::vector<unsigned char> disk;
        if (!ReadWholeFile(name, disk) || disk.size() > 0xFFFFFFFFu) return nullptr;
        m->bytes.assign(disk.begin(), disk.end());
    }
    // A valid pointer even for an empty file, so callers can tell "empty" from "missing".
    if (m->bytes.capacity() == 0) m->bytes.reserve(1);
    if (data) *data = m->bytes.data();
    if (size) *size = static_cast<uint32_t>(m->bytes.size());
    return m.release();
}

void arc_ReleaseMemMapped(ArcContainer* container, ArcMapping* mapping) {
    (void)container;
    delete mapping;
}

bool ValidatePackImage(const uint8_t* data, size_t size, std::string* error) {
    if (!data || size < kHeaderSize) return Fail(error, "archive too short");
    // Must come before ParseIndex, as it proves that the index offset and size stay inside the
    // image.
    if (!CheckHeader(data, size, error)) return false;
    std::vector<PackEntry> entries;
    return ParseIndex(data, data + GetU32(data + 12), size, entries, error);
}

// Builds the whole pack in memory and writes it last, so a refused entry leaves the target path
// untouched.
bool WritePackArchive(const std::string& path,
                      const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries,
                      std::string* error) {
    if (entries.size() > kMaxEntries) return Fail(error, "too many entries");
    // Room for the header is reserved up front, so the image size is the file offset of the next
    // entry: 24 for the first, 29 for the second if the first has 5 bytes.
    std::vector<uint8_t> image(kHeaderSize, 0);
    std::vector<uint8_t> index;
    std::map<std::string, bool> seen;
    for (const auto& [rawName, bytes] : entries) {
        std::string name = rawName;
        std::replace(name.begin(), name.end(), '/', '\\');
        if (!ValidEntryName(name)) return Fail(error, "bad entry name: " + rawName);
        if (!seen.emplace(ArchiveEntryKey(name), true).second) return Fail(error, "name twice: " + rawName);
        if (image.size() + bytes.size() > 0xFFFFFFFFu) return Fail(error, "archive too large");
        index.push_back(static_cast<uint8_t>(name.size()));
        index.push_back(static_cast<uint8_t>(name.size() >> 8));
        index.insert(index.end(), name.begin(), name.end());
        // Taken before the data is appended; afterwards it would point behind the entry.
        PutU32(index, static_cast<uint32_t>(image.size()));
        PutU32(index, static_cast<uint32_t>(bytes.size()));
        image.insert(image.end(), bytes.begin(), bytes.end());
    }
    if (image.size() + index.size() > 0xFFFFFFFFu) return Fail(error, "archive too large");
    std::memcpy(image.data(), kMagic, 4);
    std::vector<uint8_t> fields;
    PutU32(fields, kVersion);
    PutU32(fields, static_cast<uint32_t>(entries.size()));
    // The image still ends with the data here, so its size is the index offset. The index may be
    // appended only after this.
    PutU32(fields, static_cast<uint32_t>(image.size()));
    PutU32(fields, static_cast<uint32_t>(index.size()));
    PutU32(fields, Fnv1a32(index.data(), index.size()));
    // Five fields of four bytes behind the magic fill the reserved 24 bytes exactly.
    std::memcpy(image.data() + 4, fields.data(), fields.size());
    image.insert(image.end(), index.begin(), index.end());
    if (!WriteFileAtomic(path, image.data(), image.size())) return Fail(error, "cannot write " + path);
    return true;
}

} // namespace velmora
