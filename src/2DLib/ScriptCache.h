#pragma once
// The reader of the INI "scripts" that lay out every screen, control, sound
// list and animation. Each file is parsed once, on first use, into one map
// that answers every later question; files come from the working folder
// first and from the data archives (through ReadDataFile) second.
//
// File format: "[Section]" lines start a section; "Key = Value" lines hold a
// key when the '=' comes before any ';' (a ';' before it makes the line a
// comment, one after it belongs to the value). Names match without regard to
// case, values keep theirs; of two equal keys in a section the first counts.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace velmora {

// The script of the standard resources; loaders given a file name shorter
// than five characters read it.
inline constexpr const char* kDefaultScriptFile = "./scripts/default.ini";

class CScriptCache {
public:
    CScriptCache() = default;

    // Copies the value of `key` (or `def` when missing) into `buf`, cut to
    // `size - 1` bytes and zero-terminated; returns the length copied.
    size_t GetString(std::string_view section, std::string_view key, std::string_view def, char* buf,
                     size_t size, std::string_view file);
    // The same without a buffer limit.
    std::string GetString(std::string_view section, std::string_view key, std::string_view def,
                          std::string_view file);
    // The value read with "%i" (decimal, "0x" hexadecimal, leading-zero octal,
    // optional sign); `def` when the key is missing or holds no number.
    int GetInt(std::string_view section, std::string_view key, int def, std::string_view file);
    // True when the key exists (with any value).
    bool HasKey(std::string_view section, std::string_view key, std::string_view file);

    // Switching the cache off forgets every parsed file; while it is off each
    // question reads the file again. Returns the previous setting.
    bool EnableCache(bool enable);
    bool IsCacheEnabled() const { return m_enabled; }

    // Parses a file ahead of its first use.
    void Preload(std::string_view file);
    // Forgets every parsed file without switching the cache off.
    void Clear();

    // The kind of a section by its name prefix (row of the table in the .cpp,
    // 18 when none fits) and the position of its file among the parsed ones:
    // (row << 16) | position.
    unsigned ClassifySection(std::string_view file, std::string_view section);

    // Parses INI text into `out` (map key → value, first occurrence wins),
    // each map key prefixed with `prefix`. Shared with the cache-off path.
    static void ParseText(std::string_view text, std::string_view prefix, std::map<std::string, std::string>& out);
    // The map key of (file, section, key).
    static std::string MakeKey(std::string_view file, std::string_view section, std::string_view key);
    // The canonical form of a file name: separators and "./" normalised,
    // lower case, so that "Scripts\\Sound.ini" and "./scripts/sound.ini" are
    // one file.
    static std::string CanonicalFileName(std::string_view file);

private:
    const std::string* Find(std::string_view section, std::string_view key, std::string_view file);
    void ParseFile(const std::string& canonical, std::string_view file);

    std::map<std::string, std::string> m_values;
    // Parsed files (canonical names) with the order they were read in; a file
    // that could not be opened is listed too and is not tried again.
    std::map<std::string, unsigned> m_parsed;
    std::string m_uncached; // answer of the last cache-off lookup
    bool m_enabled = true;
};

extern CScriptCache g_ScriptCache;

// Splits a text into words in place, strtok-style: pass the text to start,
// nullptr to go on with the text of the previous call. Separator characters
// before a word are skipped; with `quotes`, a word in double quotes may hold
// separators. Returns the next word (possibly empty), or nullptr at the end.
// The position is one for the whole program: no nested use.
char* SplitToken(char* text, const char* separators, bool quotes);

} // namespace velmora
