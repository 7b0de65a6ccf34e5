// The insides that hang over the town view while a building's menu is open,
// as the data set holds them: a room a player can make out, drawn whole,
// and where a window writes over the picture, a ground the text reads on.
#include "kit/DataFolder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
    int Light(int x, int y) const {
        const uint8_t* p = At(x, y);
        return (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000;
    }
};

Picture ReadPicture(const std::string& file) {
    Picture out;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return out;
    image.format = PNG_FORMAT_RGBA;
    out.rgba.assign(PNG_IMAGE_SIZE(image), 0);
    if (png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr)) {
        out.width = int(image.width);
        out.height = int(image.height);
    }
    png_image_free(&image);
    return out;
}

constexpr int kRoomWidth = 425, kRoomHeight = 510;

struct Room {
    const char* file;
    const char* what;
};
// The tavern, the shipyard and the money lender.
constexpr Room kRooms[] = {{"textures/interiors/set00.png", "tavern"},
                           {"textures/interiors/set02.png", "shipyard"},
                           {"textures/interiors/set04.png", "lender"}};

} // namespace

// A room is many things in many colours, every pixel of it drawn: a few flat
// shapes on one wood fill in are not a room. Colours are counted in coarse
// steps (eight per channel) and only where they cover a patch of the
// picture, so that the wood's grain does not count as things.
TEST(InteriorArtData, TheTavernShipyardAndLenderAreWholeRoomsOfManyThings) {
    velmora::test::InDataFolder here;
    for (const Room& room : kRooms) {
        SCOPED_TRACE(room.what);
        const Picture p = ReadPicture(room.file);
        ASSERT_EQ(p.width, kRoomWidth);
        ASSERT_EQ(p.height, kRoomHeight);
        std::map<int, int> patches;
        int seeThrough = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                const uint8_t* c = p.At(x, y);
                seeThrough += c[3] != 255;
                ++patches[(c[0] >> 5) << 6 | (c[1] >> 5) << 3 | (c[2] >> 5)];
            }
        EXPECT_EQ(seeThrough, 0);
        int colours = 0;
        for (const auto& [colour, pixels] : patches) colours += pixels >= 100;
        EXPECT_GE(colours, 30);
    }
}

// The lender's window writes its offers and debts straight onto his room,
// and the town hall's pages onto its hall, under the panel's half-clear
// paper cover (from the veil line down, text from 50 pixels in). There the
// room must be light and even, else the desk, the chests or the council's
// table edge show through the words and strike them out.
struct WrittenOn {
    const char* file;
    const char* what;
    int top;  // the highest veil line of the building's pages
};
constexpr WrittenOn kWrittenOn[] = {{"textures/interiors/set04.png", "lender", 205},
                                    {"textures/interiors/set07.png", "town hall", 160}};

TEST(InteriorArtData, WhereAWindowWritesOverTheRoomTheGroundIsLightAndEven) {
    velmora::test::InDataFolder here;
    for (const WrittenOn& room : kWrittenOn) {
        SCOPED_TRACE(room.what);
        const Picture p = ReadPicture(room.file);
        ASSERT_EQ(p.width, kRoomWidth);
        const int left = 50, right = kRoomWidth - 25, top = room.top, bottom = kRoomHeight - 20;
        double sum = 0, squares = 0;
        int dark = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const int l = p.Light(x, y);
                sum += l;
                squares += double(l) * l;
                dark += l < 150;
            }
        const double n = double(right - left) * double(bottom - top);
        const double mean = sum / n, spread = std::sqrt(squares / n - mean * mean);
        EXPECT_GT(mean, 190.0);
        EXPECT_LT(spread, 12.0);
        EXPECT_EQ(dark, 0);
    }
}

namespace {

// The value of `key` in section `section` of an ini text, or -1.
int IniValue(const std::string& text, const std::string& section, const std::string& key) {
    const size_t from = text.find("[" + section + "]");
    if (from == std::string::npos) return -1;
    const size_t end = text.find("\n[", from + 1);
    std::istringstream lines(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
    for (std::string line; std::getline(lines, line);) {
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string name = line.substr(0, eq);
        name.erase(name.find_last_not_of(" \t") + 1);
        if (name == key) return std::atoi(line.c_str() + eq + 1);
    }
    return -1;
}

} // namespace

// The guild's candles and its fire (its narrow loops) burn on what carries
// them: no flame floats over a banner, and under each one's foot lies a
// holder or the table, darker than the wall behind.
TEST(InteriorArtData, TheGuildsFlamesStandOnTheirHoldersClearOfTheBanners) {
    velmora::test::InDataFolder here;
    std::ifstream in("scripts/animation.ini", std::ios::binary);
    ASSERT_TRUE(in);
    const std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const Picture p = ReadPicture("textures/interiors/set06.png");
    ASSERT_EQ(p.width, kRoomWidth);
    const int loops = IniValue(ini, "Anim6", "Animations");
    ASSERT_GT(loops, 0);
    int flames = 0;
    for (int a = 0; a < loops; ++a) {
        const std::string k = "Anim" + std::to_string(a);
        const int x = IniValue(ini, "Anim6", k + "X"), y = IniValue(ini, "Anim6", k + "Y");
        const int w = IniValue(ini, "Anim6", k + "SizeX"), h = IniValue(ini, "Anim6", k + "SizeY");
        if (w > 12) continue;
        ++flames;
        SCOPED_TRACE(k);
        ASSERT_TRUE(x >= 0 && y >= 0 && x + w <= p.width && y + h + 5 <= p.height);
        int banner = 0;
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx) {
                const uint8_t* c = p.At(xx, yy);
                banner += c[0] > 120 && c[1] < 60 && c[2] < 60;
            }
        EXPECT_EQ(banner, 0) << "a flame over a banner";
        int wall = 0, foot = 0;
        for (int xx = x; xx < x + w; ++xx) {
            wall += p.Light(xx, std::max(0, y - 8));
            foot += p.Light(xx, y + h + 4);
        }
        EXPECT_LT(foot, wall * 3 / 4) << "nothing under the flame's foot";
    }
    EXPECT_EQ(flames, 3);
}
