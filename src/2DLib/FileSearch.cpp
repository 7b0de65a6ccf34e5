/*
 * Builds a sorted list of the file names that match a wildcard and then steps through it. FindFile
 * fills the list in one go, from the open data archive or else from one folder on disk, and
 * FindNextFile only moves a position over it. The getters read the match one behind that position,
 * so a loop calls FindNextFile first and reads afterwards.
 */
#include "2DLib/FileSearch.h"

#include "2DLib/rdx2d/DataArchives.h"
#include "platform/archive/Archive.h"
#include "platform/base/FilePath.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace velmora {

namespace {

char Fold(char c) { return ArchiveFoldChar(c); }

// A mismatch after a star returns to it and lets it swallow one more character: with "*.tga" on
// "a.b.tga" it takes "a", then "a.", then "a.b" before the rest fits. Stars and question marks
// also match slashes, so in an archive "textures\*.tga" reaches into subfolders.
bool MatchOne(std::string_view s, std::string_view p) {
    // Iterative glob with one backtrack point: linear enough for file names.
    size_t si = 0, pi = 0, star = std::string_view::npos, mark = 0;
    while (si < s.size()) {
        if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = si;
        } else if (pi < p.size() && (p[pi] == '?' || Fold(p[pi]) == Fold(s[si]) ||
                                     ((p[pi] == '\\' || p[pi] == '/') && (s[si] == '\\' || s[si] == '/')))) {
            ++si;
            ++pi;
        } else if (star != std::string_view::npos) {
            pi = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi] == '*') ++pi;
    return pi == p.size();
}

// Names come in byte order: upper case before lower case, as the archives list them.
bool ByteLess(const std::string& a, const std::string& b) {
    // Where char is signed, bytes from 0x80 up would otherwise sort before the letters.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
}

} // namespace

// Empty pieces are skipped, so "a;;b" holds two patterns and an empty spec matches nothing.
bool CFileSearch::PathMatchSpec(std::string_view path, std::string_view spec) {
    size_t start = 0;
    while (start <= spec.size()) {
        size_t end = spec.find(';', start);
        if (end == std::string_view::npos) end = spec.size();
        std::string_view one = spec.substr(start, end - start);
        while (!one.empty() && one.front() == ' ') one.remove_prefix(1);
        while (!one.empty() && one.back() == ' ') one.remove_suffix(1);
        if (!one.empty() && MatchOne(path, one)) return true;
        start = end + 1;
    }
    return false;
}

bool CFileSearch::FindFile(const char* pattern) {
    m_matches.clear();
    m_position = 0;
    m_pattern = pattern ? pattern : "";
    if (ArcContainer* c = GetDataArchive()) {
        std::string spec = m_pattern;
        std::replace(spec.begin(), spec.end(), '/', '\\');
        ArcEnum* e = arc_GetFirstFileStart(c);
        for (const char* name = arc_GetNextFileName(e); *name; name = arc_GetNextFileName(e)) {
            if (!PathMatchSpec(name, spec)) continue;
            const std::string s(name);
            // Inserting after equal names keeps the list sorted at each step and leaves duplicates
            // in the order listed.
            m_matches.insert(std::upper_bound(m_matches.begin(), m_matches.end(), s, ByteLess), s);
        }
        arc_GetFileNameEnd(e);
        return !m_matches.empty();
    }
    // The working folder: the folder part resolved without regard to case,
    // the last component matched as a wildcard. Sorted, so that every machine
    // sees the same order.
    const std::string normal = NormalizePath(m_pattern);
    const size_t slash = normal.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : normal.substr(0, slash);
    const std::string spec = slash == std::string::npos ? normal : normal.substr(slash + 1);
    const std::string dir = folder.empty() ? "." : ResolvePath(folder);
    std::error_code ec;
    // A folder that can't be opened sets ec, which ends the loop before its first pass and leaves
    // no matches.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string leaf = it->path().filename().string();
        if (!PathMatchSpec(leaf, spec)) continue;
        m_matches.push_back(folder.empty() ? leaf : dir + "/" + leaf);
    }
    std::sort(m_matches.begin(), m_matches.end(), ByteLess);
    return !m_matches.empty();
}

// The result tells whether another match follows, not whether the current one is valid: with three
// matches the calls give true, true, false, and after the false GetFilePath still names the third.
// A single match gives false at once.
bool CFileSearch::FindNextFile() {
    if (m_matches.empty()) return false;
    ++m_position;
    return m_position < static_cast<int>(m_matches.size());
}

std::string CFileSearch::GetFilePath() const {
    // Before the first FindNextFile the position names the first match (the
    // loop steps first, then reads).
    const int index = std::max(0, m_position - 1);
    if (index >= static_cast<int>(m_matches.size())) return {};
    return m_matches[index];
}

std::string CFileSearch::GetFileTitle() const {
    std::string path = GetFilePath();
    const size_t slash = path.find_last_of("\\/");
    // The folder goes first, so that a dot in its name can't cut the path: "maps.old\readme" gives
    // "readme".
    if (slash != std::string::npos) path.erase(0, slash + 1);
    const size_t dot = path.rfind('.');
    if (dot != std::string::npos) path.erase(dot);
    return path;
}

void CFileSearch::Close() {
    m_matches.clear();
    m_pattern.clear();
    m_position = 0;
}

} // namespace velmora
