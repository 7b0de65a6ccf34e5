#include "2DLib/ResStrings.h"

#include "platform/base/DataFiles.h"

#include <cstdint>
#include <vector>

namespace velmora {

CResStrings g_ResStrings;

namespace {
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A whole number of at most 9 digits (no sign), or -1.
int ParseNumber(std::string_view s) {
    if (s.empty() || s.size() > 9) return -1;
    int v = 0;
    for (char c : s) {
        if (!IsDigit(c)) return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}
} // namespace

bool CResStrings::Load(std::string_view file) {
    Clear();
    std::vector<uint8_t> bytes;
    // A table not found is looked for again at the next use, from the
    // working folder of that moment.
    if (!ReadDataFile(file, bytes)) return false;
    m_loaded = true;
    std::string text(bytes.begin(), bytes.end());
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
        if (line.empty() || line.front() == ';') continue;
        size_t digits = 0;
        while (digits < line.size() && IsDigit(line[digits])) ++digits;
        int number = ParseNumber(line.substr(0, digits));
        if (number < 0 || (digits < line.size() && !IsBlank(line[digits]))) continue;
        std::string_view rest = line.substr(digits);
        while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
        m_texts.emplace(number, std::string(rest));
    }
    return true;
}

void CResStrings::Clear() {
    m_texts.clear();
    m_loaded = false;
}

std::string CResStrings::Get(int number) {
    if (!m_loaded) Load(kStringTableFile);
    auto it = m_texts.find(number);
    return it == m_texts.end() ? std::string() : it->second;
}

void CResStrings::Add(int number, std::string_view text) {
    // A text added to a table not found starts the table: it is kept.
    if (!m_loaded && !Load(kStringTableFile)) m_loaded = true;
    m_texts.emplace(number, std::string(text));
}

std::string LoadResString(int number) { return g_ResStrings.Get(number); }

std::string ResolveTextValue(std::string_view value) {
    // The digits right behind the sign are the number, as the scripts
    // have always been read.
    if (value.size() >= 2 && value.front() == '#') {
        size_t digits = 1;
        while (digits < value.size() && IsDigit(value[digits])) ++digits;
        int number = ParseNumber(value.substr(1, digits - 1));
        if (number >= 0) return LoadResString(number);
    }
    return std::string(value);
}

} // namespace velmora
