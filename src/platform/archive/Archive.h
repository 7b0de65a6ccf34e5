#pragma once
// The archive layer: read-only data archives ("vqarch%d_spa.cpr") gathered in
// a container, with the working folder as the fallback so that the game also
// runs from loose files. Entry names are Windows-style ("textures\\A.tga");
// lookups accept "/" or "\\", leading "./" and ".\\", and ignore case.
//
// The pack format is our own. All numbers little-endian:
//
//   header, 24 bytes:
//     0  char[4]  "VQPK"
//     4  u32      format version, 1
//     8  u32      entry count, at most 65536
//     12 u32      offset of the index
//     16 u32      byte size of the index
//     20 u32      FNV-1a (32-bit) of the index bytes
//   the entries' bytes, anywhere between the header and the index
//   the index, one record per entry:
//     u16         name length, 1..1023
//     bytes       the name: CP1252, "\\"-separated, no NUL or control
//                 characters, no empty, "." or ".." component, not absolute
//     u32         offset of the entry's bytes
//     u32         size of the entry's bytes
//
// An archive is refused at open unless its header, index hash, every name and
// every entry's range (inside the file, before the index) check out, and no
// two names are equal ignoring case; nothing is ever read past an entry's end.
// When several archives of a container hold the same name, the one appended
// last wins, so a later archive can patch an earlier one.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora {

struct ArcContainer;
struct ArcFile;
struct ArcEnum;
struct ArcMapping;

// Containers.
ArcContainer* arc_CreateContainerEx(const char* name, int flags);
// Appends one archive file; 1 on success, 0 when it is missing or damaged
// (see arc_LastError).
int arc_AppendArchive(ArcContainer* container, const char* path);
void arc_ReleaseContainer(ArcContainer* container);
// A container of one archive; none when the name is empty, the file missing or damaged.
ArcContainer* cpr_OpenArchiveRO(const char* path);
// Number of archives appended.
int arc_ArchiveCount(const ArcContainer* container);
// Why the last open or append on this thread failed.
const std::string& arc_LastError();

// Files: from the container's archives, else from the working folder (also
// when `container` is none). `flags` is accepted and ignored.
ArcFile* arc_CreateFile(ArcContainer* container, const char* name, int flags = 0);
uint32_t arc_FileLength(const ArcFile* file);
// Reads up to n bytes at the current position; the number read.
uint32_t arc_Read(ArcFile* file, void* buffer, uint32_t n);
uint32_t arc_GetPos(const ArcFile* file);
// Moves to an absolute position (at most the length); non-zero on success.
int arc_Seek(ArcFile* file, uint32_t position);
void arc_ReleaseFile(ArcFile* file);

// Entry names of the container, each once, as stored (last archive's spelling).
ArcEnum* arc_GetFirstFileStart(ArcContainer* container);
// The next name, or an empty text after the last.
const char* arc_GetNextFileName(ArcEnum* e);
void arc_GetFileNameEnd(ArcEnum* e);

// A whole file in memory: archives first, then the working folder. Returns
// none when neither has it.
ArcMapping* arc_CreateMemMapped(ArcContainer* container, const char* name, const uint8_t** data,
                                uint32_t* size);
void arc_ReleaseMemMapped(ArcContainer* container, ArcMapping* mapping);

// Whether the container's archives hold `name` (the working folder not asked).
bool arc_HasEntry(const ArcContainer* container, std::string_view name);
// Reads a whole entry of the archives only; false when missing.
bool arc_ReadEntry(const ArcContainer* container, std::string_view name, std::vector<uint8_t>& out);

// The key under which a name is looked up: "\\" separators, no leading
// ".\\", no repeated separators, lower case (CP1252).
std::string ArchiveEntryKey(std::string_view name);
// The lower case of one CP1252 character, as ArchiveEntryKey folds it.
char ArchiveFoldChar(char c);

// Writes a pack of the format above (the data generator and the tests make
// archives with it). Names are stored with "\\" separators.
bool WritePackArchive(const std::string& path,
                      const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries,
                      std::string* error = nullptr);

// Checks a pack image in memory the way arc_AppendArchive checks a file; the
// fuzz target and the tests use it.
bool ValidatePackImage(const uint8_t* data, size_t size, std::string* error = nullptr);

} // namespace velmora
