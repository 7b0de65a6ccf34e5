// The insides that hang over the town view while a building's menu is open,
// as the data set holds them: a room a player can make out, drawn whole,
// and where a window writes over the picture, a ground the text reads on.
#include "kit/DataFolder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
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
// under the panel's half-clear paper cover (from the veil line down, text
// from 50 pixels in). There the room must be light and even, else the
// desk and the chests show through the words.
TEST(InteriorArtData, TheLendersTextLiesOnALightEvenGround) {
    velmora::test::InDataFolder here;
    const Picture p = ReadPicture("textures/interiors/set04.png");
    ASSERT_EQ(p.width, kRoomWidth);
    const int left = 50, right = kRoomWidth - 25, top = 205, bottom = kRoomHeight - 20;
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
