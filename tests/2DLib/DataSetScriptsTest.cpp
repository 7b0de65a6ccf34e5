// Every INI script of the generated data set is read the way the game reads
// it, and every section and key that a loader needs is present and holds a
// value of the right form. The table grows with the screens and controls.
#include "2DLib/ResStrings.h"
#include "2DLib/ScriptCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace velmora {
namespace {

const fs::path kData = VELMORA_DATA_DIR;

std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<fs::path> ScriptFiles() {
    std::vector<fs::path> files;
    if (!fs::is_directory(kData)) return files;
    for (const auto& e : fs::recursive_directory_iterator(kData))
        if (e.is_regular_file() && e.path().extension() == ".ini") files.push_back(e.path());
    return files;
}

// Problems of one script: lines the reader would drop without notice, keys
// given twice in one section (only the first would count), and text that is
// not CP1252 (UTF-8 sequences, bytes CP1252 leaves undefined).
std::vector<std::string> CheckScript(const std::string& text) {
    std::vector<std::string> problems;
    std::string section;
    std::set<std::string> seen;
    size_t pos = 0;
    int lineNo = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto where = "line " + std::to_string(lineNo) + ": ";
        for (size_t i = 0; i < line.size(); ++i) {
            auto b = static_cast<unsigned char>(line[i]);
            if (b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D || (b < 0x20 && b != '\t'))
                problems.push_back(where + "byte not in CP1252");
            if (b >= 0xC2 && b <= 0xEF && i + 1 < line.size() && (static_cast<unsigned char>(line[i + 1]) & 0xC0) == 0x80)
                problems.push_back(where + "looks like UTF-8");
        }
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == ';') continue;
        if (line[first] == '[') {
            size_t close = line.find(']');
            if (close == std::string::npos) problems.push_back(where + "section without ']'");
            section = CScriptCache::CanonicalFileName(line.substr(first + 1, close - first - 1));
            continue;
        }
        size_t eq = line.find('=');
        size_t semi = line.find(';');
        if (eq == std::string::npos || (semi != std::string::npos && semi < eq)) {
            problems.push_back(where + "neither section, key nor comment");
            continue;
        }
        std::string key = line.substr(first, eq - first);
        while (!key.empty() && (key.back() == ' ' || key.back() == '\t')) key.pop_back();
        if (key.empty()) problems.push_back(where + "empty key");
        std::string id = section + "\n" + CScriptCache::CanonicalFileName(key);
        if (!seen.insert(id).second) problems.push_back(where + "key given twice: " + key);
    }
    return problems;
}

TEST(DataSetScriptsTest, EveryScriptIsWellFormed) {
    auto files = ScriptFiles();
    ASSERT_TRUE(fs::is_directory(kData)) << "no data set at " << kData;
    for (const auto& f : files)
        for (const auto& p : CheckScript(ReadAll(f))) ADD_FAILURE() << fs::relative(f, kData).string() << " " << p;
}

TEST(DataSetScriptsTest, CheckerFindsTheFaults) {
    auto problems = CheckScript("[A]\nk=1\nK = 2\n[B\nno equals\n;c=1\n= 3\nt=\xC3\xB1\n");
    EXPECT_EQ(problems.size(), 5u);
}

enum class Kind { Text, Int, Ints2, Ints3 };

struct Required {
    const char* file;
    const char* section;
    const char* key;
    Kind kind;
};

// Sections and keys that loaders of the engine need from the data set.
const std::vector<Required> kRequired = {
    // The standard resources the screen list loads at start-up: the pointer
    // pictures, the list fills, the default button picture and motion.
    {"./scripts/default.ini", "TEXLIST15000", "Count", Kind::Int},
    {"./scripts/default.ini", "TEXLIST15000", "IDs", Kind::Ints3},
    // The options screen: its pictures, board, arrows, volume knobs, the
    // slider with its track and thumb.
    {"./scripts/options.ini", "TEXLIST3600", "IDs", Kind::Ints3},
    {"./scripts/options.ini", "ANIM4", "TimerCount", Kind::Int},
    {"./scripts/options.ini", "ANIM36", "TimerCount", Kind::Int},
    {"./scripts/options.ini", "Button7", "Size", Kind::Ints2},
    {"./scripts/options.ini", "Button8", "Size", Kind::Ints2},
    {"./scripts/options.ini", "Button9", "Size", Kind::Ints2},
    {"./scripts/options.ini", "Button10", "Size", Kind::Ints2},
    {"./scripts/options.ini", "Button12", "Size", Kind::Ints2},
    {"./scripts/options.ini", "Button13", "Size", Kind::Ints2},
    {"./scripts/options.ini", "Slider1", "LeftBG", Kind::Int},
    {"./scripts/options.ini", "Slider1", "RightBG", Kind::Int},
    {"./scripts/options.ini", "Slider1", "Hotspot", Kind::Int},
    {"./scripts/options.ini", "Slider1", "Size", Kind::Ints2},
    {"./scripts/default.ini", "TEXLIST15000", "Files", Kind::Text},
    {"./scripts/default.ini", "TEX15001", "TextureFile", Kind::Text},
    {"./scripts/default.ini", "TEX15002", "TextureFile", Kind::Text},
    {"./scripts/default.ini", "ANIM15000", "TimerCount", Kind::Int},
    {"./scripts/default.ini", "ANIM15001", "TimerCount", Kind::Int},
    {"./scripts/default.ini", "ANIM0", "TimerCount", Kind::Int},
    {"./scripts/default.ini", "TIMER0", "Count", Kind::Int},
    {"./scripts/default.ini", "MOTION2D0", "Count", Kind::Int},
    {"./scripts/default.ini", "MOTION2D0", "WayPoints", Kind::Ints3},
    {"./scripts/default.ini", "MOTION2D0", "Timer", Kind::Int},
    // The controls that name no section of their own.
    {"./scripts/default.ini", "Button0", "Size", Kind::Ints2},
    {"./scripts/default.ini", "Button0", "Hover", Kind::Int},
    // The standard list box, combo box (with its list, button and field)
    // and state switch.
    {"./scripts/default.ini", "ListBox0", "Size", Kind::Ints2},
    {"./scripts/default.ini", "ComboBox0", "ButtonID", Kind::Int},
    {"./scripts/default.ini", "ListBox1", "HeaderHeight", Kind::Int},
    {"./scripts/default.ini", "Button15020", "Neutral", Kind::Int},
    {"./scripts/default.ini", "ANIM15020", "TimerCount", Kind::Int},
    {"./scripts/default.ini", "State0", "Count", Kind::Int},
    {"./scripts/default.ini", "ANIM15032", "TimerCount", Kind::Int},
    {"./scripts/default.ini", "ANIM15011", "TimerCount", Kind::Int},
    {"./scripts/default.ini", "ANIM15012", "TimerCount", Kind::Int},
    {"./scripts/default.ini", "ANIM15013", "TimerCount", Kind::Int},
    {"./scripts/default.ini", "TextBox0", "Size", Kind::Ints2},
    {"./scripts/default.ini", "TextBox0", "Decoration", Kind::Ints3},
    // The standard status bar and the first of its state pictures.
    {"./scripts/default.ini", "STATUSBAR0", "Size", Kind::Ints2},
    {"./scripts/default.ini", "ANIM15040", "TimerCount", Kind::Int},
    // List 16000 of the parchments and the game scroll bar; the bar's section,
    // the three buttons it names, their pictures and the groove.
    {"./scripts/parchment.ini", "TEXLIST16000", "Count", Kind::Int},
    {"./scripts/parchment.ini", "TEXLIST16000", "IDs", Kind::Ints3},
    {"./scripts/parchment.ini", "TEXLIST16000", "Files", Kind::Text},
    {"./scripts/parchment.ini", "VQSCROLLBAR1", "UpButtonID", Kind::Int},
    {"./scripts/parchment.ini", "VQSCROLLBAR1", "DownButtonID", Kind::Int},
    {"./scripts/parchment.ini", "VQSCROLLBAR1", "ScrollButtonID", Kind::Int},
    {"./scripts/parchment.ini", "VQSCROLLBAR1", "Files", Kind::Text},
    {"./scripts/parchment.ini", "VQSCROLLBAR1", "BackgroundTexID", Kind::Int},
    {"./scripts/parchment.ini", "Button16060", "Size", Kind::Ints2},
    {"./scripts/parchment.ini", "Button16061", "Size", Kind::Ints2},
    {"./scripts/parchment.ini", "Button16062", "Size", Kind::Ints2},
    {"./scripts/parchment.ini", "TEX16063", "TextureFile", Kind::Text},
    // The scroll bar's groove; the chronicle's ornament is 16063.
    {"./scripts/parchment.ini", "TEX16070", "TextureFile", Kind::Text},
    // The marriage broker's portraits, first and last.
    {"./scripts/Gesichter.ini", "TEXLIST35000", "IDs", Kind::Text},
    {"./scripts/Gesichter.ini", "TEX35000", "TextureFile", Kind::Text},
    {"./scripts/Gesichter.ini", "TEX35028", "TextureFile", Kind::Text},
    // The parchments' paper background, and the strip of the game screen's
    // ticker lines.
    {"./scripts/parchment.ini", "DialogBG0", "TexID", Kind::Int},
    {"./scripts/parchment.ini", "DialogBG0", "ShadowRightTexID", Kind::Int},
    {"./scripts/parchment.ini", "DialogBG0", "ShadowBottomTexID", Kind::Int},
    {"./scripts/parchment.ini", "DialogBG0", "DrawingTexID", Kind::Int},
    {"./scripts/parchment.ini", "DialogBG0", "AlphaPixels", Kind::Int},
    {"./scripts/parchment.ini", "DialogBG0", "TileSize", Kind::Int},
    {"./scripts/screengame.ini", "DYNGFXTEXTBOX0", "TexID", Kind::Int},
    // The text parchment, its initials and the game's shared buttons.
    {"./scripts/parchment.ini", "Parchment0", "Files", Kind::Text},
    {"./scripts/parchment.ini", "Parchment0", "WaxTexID", Kind::Int},
    {"./scripts/parchment.ini", "Parchment0", "TownWaxBase", Kind::Int},
    {"./scripts/parchment.ini", "Parchment0", "ScrollbarID", Kind::Int},
    {"./scripts/parchment.ini", "Parchment0", "DecoLettersCol", Kind::Int},
    {"./scripts/parchment.ini", "TEXCOL0", "FileMask0", Kind::Text},
    {"./scripts/buttons.ini", "Button0", "Size", Kind::Ints2},
    {"./scripts/buttons.ini", "Button4", "Size", Kind::Ints2},
    {"./scripts/buttons.ini", "Button5", "Size", Kind::Ints2},
    // The message box over the main menu.
    {"./scripts/options.ini", "ANIM49", "TimerCount", Kind::Int},
    {"./scripts/options.ini", "Button4", "Size", Kind::Ints2},
    {"./scripts/options.ini", "TEXLIST0", "IDs", Kind::Ints2},
    {"./scripts/sidemenu.ini", "TEXLIST20000", "IDs", Kind::Ints3},
    {"./scripts/sidemenu.ini", "MENUBASE0", "Files", Kind::Text},
    {"./scripts/sidemenu.ini", "MENUBASE0", "ScrollMS", Kind::Int},
    {"./scripts/sidemenu.ini", "MENUBASE0", "MenuRow2DPos", Kind::Ints3},
    {"./scripts/sidemenu.ini", "AnimButton1", "TexCol", Kind::Int},
    {"./scripts/parchment.ini", "Parchment12", "Font", Kind::Int},
};

bool HasInts(const std::string& value, int count) {
    std::string rest = value;
    for (int i = 0; i < count; ++i) {
        size_t p = rest.find_first_not_of(" \t");
        if (p == std::string::npos) return false;
        rest = rest.substr(p);
        size_t used = 0;
        try {
            (void)std::stoll(rest, &used, 0);
        } catch (...) {
            return false;
        }
        rest = rest.substr(used);
    }
    return true;
}

TEST(DataSetScriptsTest, LoadersFindTheirKeys) {
    CScriptCache cache;
    fs::path old = fs::current_path();
    fs::current_path(kData);
    for (const auto& r : kRequired) {
        SCOPED_TRACE(std::string(r.file) + " [" + r.section + "] " + r.key);
        ASSERT_TRUE(cache.HasKey(r.section, r.key, r.file));
        std::string v = cache.GetString(r.section, r.key, "", r.file);
        switch (r.kind) {
        case Kind::Text: EXPECT_FALSE(v.empty()); break;
        case Kind::Int: EXPECT_TRUE(HasInts(v, 1)) << v; break;
        case Kind::Ints2: EXPECT_TRUE(HasInts(v, 2)) << v; break;
        case Kind::Ints3: EXPECT_TRUE(HasInts(v, 3)) << v; break;
        }
    }
    fs::current_path(old);
}

TEST(DataSetScriptsTest, StringTableHoldsTheInterfaceTexts) {
    CResStrings table;
    fs::path old = fs::current_path();
    fs::current_path(kData);
    EXPECT_TRUE(table.Load(kStringTableFile));
    fs::current_path(old);
    EXPECT_EQ(table.Get(20001), "Avance r\xE1pido");
    EXPECT_EQ(table.Get(30103), "Casa de la moneda");
    EXPECT_FALSE(table.Get(21000).empty());
}

} // namespace
} // namespace velmora
