#pragma once
// The numbered Spanish interface texts (tooltips, captions given as "#n" in
// the scripts, message-box texts by number). They live in a CP1252 text file
// of the data set, one text a line: the number, blanks or a tab, the text.
// Empty lines and lines starting with ';' are skipped; of two lines with one
// number the first counts.

#include <map>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr const char* kStringTableFile = "./scripts/textos_spa.txt";

class CResStrings {
public:
    // Reads a table file, replacing what was loaded; false when it cannot be
    // read (the table is then empty).
    bool Load(std::string_view file);
    void Clear();
    // The text with that number, empty when there is none.
    std::string Get(int number);
    bool IsLoaded() const { return m_loaded; }
    // Adds a text (first one for a number counts), for texts the program makes.
    void Add(int number, std::string_view text);

private:
    std::map<int, std::string> m_texts;
    bool m_loaded = false;
};

extern CResStrings g_ResStrings;

// The text with that number from the string table (read from
// kStringTableFile on first use); empty when the number has no text.
std::string LoadResString(int number);

// A script value "#123" names text 123; anything else is the text itself.
std::string ResolveTextValue(std::string_view value);

} // namespace velmora
