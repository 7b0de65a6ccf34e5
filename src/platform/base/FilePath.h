#pragma once
// The one file-name resolver used by every file open. Game data names files
// the Windows way ("Scripts\\Default.INI", ".\\VQ.CFG"); on Linux each path
// component is matched case-insensitively against what is on disk.

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Names the game matches without case (file names, INI sections and keys,
// configuration words) are plain ASCII: only A-Z fold.
bool EqualsNoCase(std::string_view a, std::string_view b);

// Turns "\\" into "/", drops "./" and ".\\" prefixes and repeated separators.
std::string NormalizePath(std::string_view path);

// The path on disk that matches `path` case-insensitively, component by
// component. Components that do not exist yet keep their spelling, so the
// result is also the right name for a file about to be created.
std::string ResolvePath(std::string_view path);

bool FileExists(std::string_view path);
bool DirectoryExists(std::string_view path);
// Creates a folder (and its parents); true when it exists afterwards.
bool MakeDirectories(std::string_view path);

// fopen through the resolver.
FILE* OpenFile(std::string_view path, const char* mode);

// Reads a whole file through the resolver; false when it cannot be read.
bool ReadWholeFile(std::string_view path, std::vector<unsigned char>& out);
bool ReadWholeFile(std::string_view path, std::string& out);

// Writes through a temporary file and a rename, so a failed write never
// leaves a half-written file in place of a good one.
bool WriteFileAtomic(std::string_view path, const void* data, size_t size);

} // namespace velmora
