// Every global font of the data set must carry the letters of the game's
// Spanish and German texts: a face without them draws empty boxes in the
// middle of town and good names.
#include "platform/base/ProfileIni.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <gtest/gtest.h>

#include <string>

using namespace velmora;

TEST(FontsData, EveryGlobalFontHasTheGamesLetters) {
    const std::string data = VELMORA_DATA_DIR;
    const std::string ini = data + "/scripts/ttffonts.ini";
    FT_Library ft = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&ft), 0);
    const char32_t letters[] = U"AZaz09áéíóúÁÉÍÓÚñÑüÜ¿¡äöÄÖß€";
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        std::string file = GetPrivateProfileString("Font" + std::to_string(i), "Font", "", ini);
        if (file.size() >= 2 && file.front() == '"' && file.back() == '"') file = file.substr(1, file.size() - 2);
        ASSERT_FALSE(file.empty());
        FT_Face face = nullptr;
        ASSERT_EQ(FT_New_Face(ft, (data + "/" + file).c_str(), 0, &face), 0) << file;
        for (const char32_t* c = letters; *c; ++c)
            EXPECT_NE(FT_Get_Char_Index(face, *c), 0u) << file << " lacks U+" << std::hex << uint32_t(*c);
        FT_Done_Face(face);
    }
    FT_Done_FreeType(ft);
}
