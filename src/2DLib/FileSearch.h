#pragma once
// A wildcard search over the data files: the entries of the data archives
// when they are open (in byte order of their names), else the working folder.
// Used like the system's file search: if FindFile succeeds, repeat
// FindNextFile and use the current match until it returns false.

#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CFileSearch {
public:
    virtual ~CFileSearch() = default;

    // Starts a search ("textures/*.tga"); true when anything matches.
    bool FindFile(const char* pattern);
    // Moves to the next match; true while there is one more after it.
    bool FindNextFile();
    // The current match: the entry name as stored, or the path on disk.
    std::string GetFilePath() const;
    // The current match without folder and extension.
    std::string GetFileTitle() const;
    // Forgets the matches, the pattern and the position.
    void Close();

    // Windows wildcard matching of paths: "*" and "?" ignoring case, several
    // patterns separated by ";".
    static bool PathMatchSpec(std::string_view path, std::string_view spec);

private:
    std::vector<std::string> m_matches;
    std::string m_pattern;
    int m_position = 0;
};

} // namespace velmora
