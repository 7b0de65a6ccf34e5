#include "2DLib/ScriptCache.h"

#include "common/Cp1252.h"
#include "platform/base/DataFiles.h"
#include "platform/base/FilePath.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace velmora {

CScriptCache g_ScriptCache;

namespace {

// Keeps the three parts of a map key apart, so that section "ab" with key
// "c" is never taken for section "a" with key "bc". A line break cannot occur
// inside a file, section or key name.
constexpr char kKeySeparator = '\n';

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = Cp1252ToLower(c);
    return out;
}

// "%i" as the game's runtime reads it into a 32-bit int: optional blanks and
// sign, then decimal, "0x" hexadecimal or leading-zero octal digits; the
// number wraps to 32 bits (colours such as 0xFF000000 arrive as negative
// ints and are used as unsigned). False when no digit was read.
bool ScanInt(const std::string& text, int& out) {
    const char* p = text.c_str();
    while (std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    if (!std::isdigit(static_cast<unsigned char>(*p))) return false;
    errno = 0;
    char* end = nullptr;
    unsigned long long v = std::strtoull(p, &end, 0);
    if (end == p) return false;
    auto u = static_cast<uint32_t>(v);
    if (negative) u = 0u - u;
    out = static_cast<int32_t>(u);
    return true;
}

// Section kinds by name prefix, tried in this order (so "texlist" is a "tex"
// section and "screenlist" a "screen" one, as the game has always sorted them).
constexpr const char* kSectionKinds[] = {"anim",  "motion2d", "tex",    "texlist", "font",     "screen",
                                         "screenlist", "statusbar", "texcol", "timer",   "button",   "combobox",
                                         "listbox",    "slider",    "state",  "textbox", "listbox",  "slider"};
constexpr unsigned kNoSectionKind = 18;

// Scripts are read from the working folder first, so a loose file overrides
// the one packed in the archives, whatever order the data-file reader keeps.
bool ReadScriptFile(std::string_view file, std::string& out) {
    out.clear();
    if (file.empty()) return false;
    if (ReadWholeFile(file, out)) return true;
    std::vector<uint8_t> bytes;
    if (!ReadDataFile(file, bytes)) return false;
    out.assign(bytes.begin(), bytes.end());
    return true;
}

} // namespace

std::string CScriptCache::CanonicalFileName(std::string_view file) { return Lower(NormalizePath(file)); }

std::string CScriptCache::MakeKey(std::string_view file, std::string_view section, std::string_view key) {
    std::string k = CanonicalFileName(file);
    k += kKeySeparator;
    k += Lower(section);
    k += kKeySeparator;
    k += Lower(key);
    return k;
}

void CScriptCache::ParseText(std::string_view text, std::string_view prefix,
                             std::map<std::string, std::string>& out) {
    std::string section;
    size_t pos = 0;
    while (pos < text.size()) {
        // A line ends at LF, CR or CR LF (disk files and archive files differ).
        size_t end = text.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end;
        if (pos < text.size() && text[pos] == '\r') ++pos;
        if (pos < text.size() && text[pos] == '\n') ++pos;

        while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
        if (line.empty()) continue;
        if (line.front() == '[') {
            // A header without ']' takes the rest of the line as its name.
            size_t close = line.find(']');
            std::string_view name = line.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1);
            section = Lower(TrimBlanks(name));
            continue;
        }
        size_t eq = line.find('=');
        size_t semi = line.find(';');
        if (eq == std::string_view::npos || (semi != std::string_view::npos && semi < eq)) continue;
        std::string key(prefix);
        key += Lower(section);
        key += kKeySeparator;
        key += Lower(TrimBlanks(line.substr(0, eq)));
        out.emplace(std::move(key), std::string(TrimBlanks(line.substr(eq + 1))));
    }
}

void CScriptCache::ParseFile(const std::string& canonical, std::string_view file) {
    m_parsed.emplace(canonical, static_cast<unsigned>(m_parsed.size()));
    std::string text;
    if (!ReadScriptFile(file, text)) return;
    ParseText(text, canonical + kKeySeparator, m_values);
}

const std::string* CScriptCache::Find(std::string_view section, std::string_view key, std::string_view file) {
    std::string canonical = CanonicalFileName(file);
    if (m_enabled) {
        if (!m_parsed.count(canonical)) ParseFile(canonical, file);
        auto it = m_values.find(MakeKey(file, section, key));
        return it == m_values.end() ? nullptr : &it->second;
    }
    // Cache off: every question reads the file again, with the same rules.
    std::string text;
    if (!ReadScriptFile(file, text)) return nullptr;
    std::map<std::string, std::string> values;
    ParseText(text, canonical + kKeySeparator, values);
    auto it = values.find(MakeKey(file, section, key));
    if (it == values.end()) return nullptr;
    m_uncached = std::move(it->second);
    return &m_uncached;
}

size_t CScriptCache::GetString(std::string_view section, std::string_view key, std::string_view def, char* buf,
                               size_t size, std::string_view file) {
    if (!buf || size == 0) return 0;
    const std::string* value = Find(section, key, file);
    std::string_view text = value ? std::string_view(*value) : def;
    // Defaults are cut like values: a long default never overruns the buffer.
    size_t n = text.size() < size - 1 ? text.size() : size - 1;
    std::memcpy(buf, text.data(), n);
    buf[n] = 0;
    return n;
}

std::string CScriptCache::GetString(std::string_view section, std::string_view key, std::string_view def,
                                    std::string_view file) {
    const std::string* value = Find(section, key, file);
    return value ? *value : std::string(def);
}

int CScriptCache::GetInt(std::string_view section, std::string_view key, int def, std::string_view file) {
    const std::string* value = Find(section, key, file);
    if (!value) return def;
    // The game reads the text through a 512-character buffer first.
    std::string text = value->substr(0, 511);
    int result = def;
    return ScanInt(text, result) ? result : def;
}

bool CScriptCache::HasKey(std::string_view section, std::string_view key, std::string_view file) {
    return Find(section, key, file) != nullptr;
}

bool CScriptCache::EnableCache(bool enable) {
    bool previous = m_enabled;
    if (!enable) Clear();
    m_enabled = enable;
    return previous;
}

void CScriptCache::Preload(std::string_view file) {
    std::string canonical = CanonicalFileName(file);
    if (m_enabled && !m_parsed.count(canonical)) ParseFile(canonical, file);
}

void CScriptCache::Clear() {
    m_values.clear();
    m_parsed.clear();
}

unsigned CScriptCache::ClassifySection(std::string_view file, std::string_view section) {
    Preload(file);
    auto it = m_parsed.find(CanonicalFileName(file));
    unsigned position = it == m_parsed.end() ? 0 : it->second;
    unsigned row = kNoSectionKind;
    for (unsigned i = 0; i < kNoSectionKind; ++i) {
        std::string_view prefix = kSectionKinds[i];
        if (section.size() >= prefix.size() && Cp1252EqualsNoCase(section.substr(0, prefix.size()), prefix)) {
            row = i;
            break;
        }
    }
    return (row << 16) | (position & 0xFFFF);
}

namespace {
char* s_splitPosition = nullptr;

bool IsSeparator(char c, const char* separators) { return c != 0 && std::strchr(separators, c) != nullptr; }
} // namespace

char* SplitToken(char* text, const char* separators, bool quotes) {
    if (text) s_splitPosition = text;
    char* p = s_splitPosition;
    if (!p) return nullptr;
    if (!separators) separators = "";
    while (IsSeparator(*p, separators) && !(quotes && *p == '"')) ++p;
    char* word = p;
    char* end;
    if (quotes && *p == '"') {
        word = ++p;
        end = std::strchr(p, '"');
    } else {
        end = p;
        while (*end && !IsSeparator(*end, separators) && !(quotes && *end == '"')) ++end;
    }
    if (!end || *end == 0) {
        // The word runs to the end of the text: nothing follows it.
        s_splitPosition = nullptr;
        return word;
    }
    *end = 0;
    s_splitPosition = end + 1;
    return word;
}

} // namespace velmora
