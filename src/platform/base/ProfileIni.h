#pragma once
// Private-profile INI files with the semantics the game's options and data
// files rely on: sections and keys match case-insensitively, the first of two
// duplicate keys wins on read, values are trimmed and lose one pair of
// surrounding quotes, lines starting with ';' are comments, and writing
// creates the file, the section and the key as needed. Every file goes through
// the file-name resolver.

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The value of `key` in `section`, or `def` when the file, section or key is
// missing.
std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view def, std::string_view file);
// The same, cut to `size - 1` bytes and zero-terminated into `out` (as the
// fixed buffers of the game's records expect); returns the length copied.
size_t GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                               char* out, size_t size, std::string_view file);
// The leading decimal number of the value (0 when it has none), or `def`
// when the key is missing.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int def, std::string_view file);

// Writes `key=value` (replacing the first existing key). Returns false when
// the file cannot be written. An empty `section` only flushes (a no-op here:
// every write goes straight to disk).
bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               std::string_view file);
// Writes a number the way the game does, with "%i".
bool WritePrivateProfileInt(std::string_view section, std::string_view key, int value, std::string_view file);
bool DeletePrivateProfileKey(std::string_view section, std::string_view key, std::string_view file);
bool DeletePrivateProfileSection(std::string_view section, std::string_view file);

// Names of all sections, and keys of one section, in file order (first of
// duplicates only).
std::vector<std::string> GetPrivateProfileSectionNames(std::string_view file);
std::vector<std::string> GetPrivateProfileKeys(std::string_view section, std::string_view file);

// Parsing helpers shared with the script reader and the town table.
std::string_view TrimIni(std::string_view s);
// "[name]" → name; false when the line is not a section header.
bool IniSectionName(std::string_view line, std::string_view& name);
// "key = value" → key, value (both trimmed); false for comments and lines
// without '='.
bool IniKeyValue(std::string_view line, std::string_view& key, std::string_view& value);
// The value without one pair of surrounding double or single quotes.
std::string_view IniUnquote(std::string_view v);
// The leading decimal number (sign allowed, 0 without digits), wrapped to 32
// bits.
int IniLeadingInt(std::string_view v);

} // namespace velmora
