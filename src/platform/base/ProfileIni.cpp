/*
 * Reads and edits INI files in the style of the Windows private-profile calls. Each call loads the
 * file into lines, finds the section and works on the lines up to the next header; an edit then
 * writes the whole list back through the atomic file write. Nothing is cached, so a change is seen
 * by the next call. Names are compared without case, and the first match wins throughout. Lines
 * that an edit does not concern keep their text, comments included.
 */
#include "platform/base/ProfileIni.h"

#include "platform/base/FilePath.h"

#include <cstdint>
#include <cstdio>

namespace velmora {

namespace {

// An absent file gives no lines, which lets a first write create it. A final line break adds no
// empty line, so "a\r\nb\r\n" gives two lines and repeated edits do not make the file grow.
std::vector<std::string> ReadLines(std::string_view file) {
    std::string content;
    std::vector<std::string> lines;
    if (!ReadWholeFile(file, content)) return lines;
    size_t pos = 0;
    while (pos < content.size()) {
        size_t nl = content.find('\n', pos);
        if (nl == std::string::npos) nl = content.size();
        std::string line = content.substr(pos, nl - pos);
        // Accepts both Windows and Unix line ends; WriteLines puts "\r\n" after each line
        // whichever was there.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        pos = nl + 1;
    }
    return lines;
}

bool WriteLines(std::string_view file, const std::vector<std::string>& lines) {
    std::string content;
    for (const auto& l : lines) {
        content += l;
        content += "\r\n";
    }
    return WriteFileAtomic(file, content.data(), content.size());
}

// Index range [begin, end) of the body of a section, begin pointing at the
// header line; false when absent.
bool FindSection(const std::vector<std::string>& lines, std::string_view section, size_t& header, size_t& end) {
    // Takes the first section of that name; a later one with the same name is not looked at. On
    // success `end` is the next header's index, or the line count for the last section, so the
    // body is header + 1 up to `end`.
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string_view name;
        if (IniSectionName(lines[i], name) && EqualsNoCase(name, section)) {
            header = i;
            end = i + 1;
            while (end < lines.size()) {
                std::string_view other;
                if (IniSectionName(lines[end], other)) break;
                ++end;
            }
            return true;
        }
    }
    return false;
}

// Leaves `value` alone when the section or key is absent, which lets callers tell a missing key
// from an empty one.
bool FindValue(std::string_view section, std::string_view key, std::string_view file, std::string& value) {
    auto lines = ReadLines(file);
    size_t header, end;
    if (!FindSection(lines, section, header, end)) return false;
    for (size_t i = header + 1; i < end; ++i) {
        std::string_view k, v;
        if (IniKeyValue(lines[i], k, v) && EqualsNoCase(k, key)) {
            value = std::string(IniUnquote(v));
            return true;
        }
    }
    return false;
}

} // namespace

std::string_view TrimIni(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// Text after the bracket is ignored, so "[ Video ] ; note" gives "Video". The result is a view
// into the caller's line and lives no longer than that.
bool IniSectionName(std::string_view line, std::string_view& name) {
    line = TrimIni(line);
    if (line.size() < 2 || line.front() != '[') return false;
    size_t close = line.find(']');
    if (close == std::string_view::npos) return false;
    name = TrimIni(line.substr(1, close - 1));
    return true;
}

// Splits at the first equals sign, so "Path=a=b" gives "Path" and "a=b". A semicolon starts a
// comment at the head of a line but is kept inside a value. Both results are views into `line`.
bool IniKeyValue(std::string_view line, std::string_view& key, std::string_view& value) {
    std::string_view t = TrimIni(line);
    if (t.empty() || t.front() == ';') return false;
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) return false;
    key = TrimIni(t.substr(0, eq));
    value = TrimIni(t.substr(eq + 1));
    return true;
}

// Removes one matching pair, which lets a value keep outer blanks: "' a '" gives " a ". The size
// test keeps a lone quote from counting as both ends.
std::string_view IniUnquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

// Reads an optional sign and the digits after it, then stops: "12abc" gives 12, "-5" gives -5, and
// text without leading digits gives 0.
int IniLeadingInt(std::string_view v) {
    bool neg = false;
    size_t i = 0;
    if (i < v.size() && (v[i] == '-' || v[i] == '+')) neg = v[i++] == '-';
    long long n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
        n = n * 10 + (v[i] - '0');
        // Holds the number at 32 bits so that a long run of digits cannot overflow `n`.
        // "4294967295" and anything larger come out as -1.
        if (n > 0xFFFFFFFFll) n = 0xFFFFFFFFll;
    }
    // Values wrap to 32 bits as the Windows call does.
    return static_cast<int>(static_cast<uint32_t>(neg ? -n : n));
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def,
                                    std::string_view file) {
    std::string value;
    // A key that is present but empty returns the empty string; the default stands in for a
    // missing section or key.
    if (FindValue(section, key, file, value)) return value;
    return std::string(TrimIni(def));
}

// Returns the characters stored without the terminator. A 5-byte buffer receives "full" from
// "fullscreen" and the result is 4.
size_t GetPrivateProfileString(std::string_view section, std::string_view key, std::string_view def, char* out,
                               size_t size, std::string_view file) {
    if (!out || size == 0) return 0;
    std::string v = GetPrivateProfileString(section, key, def, file);
    size_t n = v.size() < size - 1 ? v.size() : size - 1;
    v.copy(out, n);
    out[n] = 0;
    return n;
}

// The default applies when the key is missing; a value without digits gives 0. Trimming again
// after the quotes are gone lets a quoted " 7" read as 7.
int GetPrivateProfileInt(std::string_view section, std::string_view key, int def, std::string_view file) {
    std::string value;
    if (!FindValue(section, key, file, value)) return def;
    return IniLeadingInt(TrimIni(value));
}

bool WritePrivateProfileString(std::string_view section, std::string_view key, std::string_view value,
                               std::string_view file) {
    // An empty section name writes nothing and still counts as success.
    if (section.empty()) return true;
    auto lines = ReadLines(file);
    std::string entry = std::string(key) + "=" + std::string(value);
    size_t header, end;
    if (!FindSection(lines, section, header, end)) {
        // Sets a new section off with one blank line, unless the file is empty or already ends
        // with one.
        if (!lines.empty() && !TrimIni(lines.back()).empty()) lines.emplace_back();
        std::string header = "[";
        header.append(section).append("]");
        lines.push_back(std::move(header));
        lines.push_back(entry);
        return WriteLines(file, lines);
    }
    for (size_t i = header + 1; i < end; ++i) {
        std::string_view k, v;
        // `k` is a view into the line about to be replaced. The new text is built in full before
        // the assignment, so the view is still valid while it is read.
        if (IniKeyValue(lines[i], k, v) && EqualsNoCase(k, key)) {
            // The key keeps the spelling it already has in the file.
            lines[i] = std::string(k) + "=" + std::string(value);
            return WriteLines(file, lines);
        }
    }
    // Append after the last non-blank line of the section.
    size_t at = end;
    while (at > header + 1 && TrimIni(lines[at - 1]).empty()) --at;
    // Blank lines before the next header stay between the sections. In a section with no entries
    // the new one goes straight after the header.
    lines.insert(lines.begin() + static_cast<long>(at), entry);
    return WriteLines(file, lines);
}

bool WritePrivateProfileInt(std::string_view section, std::string_view key, int value, std::string_view file) {
    // The longest value, "-2147483648", needs 12 bytes with its terminator.
    char buf[16];
    std::snprintf(buf, sizeof buf, "%i", value);
    return WritePrivateProfileString(section, key, buf, file);
}

// Removes the first entry with that key. An absent section or key counts as success, and the file
// is then not rewritten.
bool DeletePrivateProfileKey(std::string_view section, std::string_view key, std::string_view file) {
    auto lines = ReadLines(file);
    size_t header, end;
    if (!FindSection(lines, section, header, end)) return true;
    for (size_t i = header + 1; i < end; ++i) {
        std::string_view k, v;
        if (IniKeyValue(lines[i], k, v) && EqualsNoCase(k, key)) {
            lines.erase(lines.begin() + static_cast<long>(i));
            return WriteLines(file, lines);
        }
    }
    return true;
}

bool DeletePrivateProfileSection(std::string_view section, std::string_view file) {
    auto lines = ReadLines(file);
    size_t header, end;
    if (!FindSection(lines, section, header, end)) return true;
    // Takes out the header and everything up to the next one, comments and blank lines included.
    lines.erase(lines.begin() + static_cast<long>(header), lines.begin() + static_cast<long>(end));
    return WriteLines(file, lines);
}

std::vector<std::string> GetPrivateProfileSectionNames(std::string_view file) {
    std::vector<std::string> names;
    for (const auto& l : ReadLines(file)) {
        std::string_view name;
        if (!IniSectionName(l, name)) continue;
        bool dup = false;
        // Lists a name once, in its first spelling and in file order, which matches the lookups:
        // they reach the first section of a name and no later one.
        for (const auto& n : names) dup = dup || EqualsNoCase(n, name);
        if (!dup) names.emplace_back(name);
    }
    return names;
}

// An absent section gives an empty list, the same as one without entries. Comments and lines
// without an equals sign are skipped.
std::vector<std::string> GetPrivateProfileKeys(std::string_view section, std::string_view file) {
    std::vector<std::string> keys;
    auto lines = ReadLines(file);
    size_t header, end;
    if (!FindSection(lines, section, header, end)) return keys;
    for (size_t i = header + 1; i < end; ++i) {
        std::string_view k, v;
        if (!IniKeyValue(lines[i], k, v)) continue;
        bool dup = false;
        for (const auto& n : keys) dup = dup || EqualsNoCase(n, k);
        // Copies the key, since `k` points into `lines`, which is gone after the return.
        if (!dup) keys.emplace_back(k);
    }
    return keys;
}

} // namespace velmora
