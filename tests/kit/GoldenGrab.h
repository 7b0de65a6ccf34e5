#pragma once
// A part of the screen compared with a picture kept beside the tests: the
// window as a player saw it when the picture was taken. The pixels are ARGB
// as the null display hands them out; the picture is an RGB PNG. Small
// differences of shade (font rasterising) pass; a text, a button or a row
// moved or missing does not. VELMORA_UPDATE_GOLDEN=1 writes the pictures
// anew instead of comparing.
#include "2DLib/rdx2d/Rdx2d.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#if VELMORA_HAVE_PNG
#include <png.h>
#endif

namespace velmora::test {

struct GoldenPicture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels; // 0xFFRRGGBB
};

#if VELMORA_HAVE_PNG
inline bool ReadGoldenPng(const std::filesystem::path& file, GoldenPicture& out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, file.c_str())) return false;
    image.format = PNG_FORMAT_BGRA;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.pixels.assign(static_cast<size_t>(out.width) * static_cast<size_t>(out.height), 0);
    const bool ok = png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) != 0;
    png_image_free(&image);
    return ok;
}

inline bool WriteGoldenPng(const std::filesystem::path& file, const GoldenPicture& picture) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_BGR;
    std::vector<uint8_t> rgb;
    rgb.reserve(picture.pixels.size() * 3);
    for (uint32_t p : picture.pixels) {
        rgb.push_back(static_cast<uint8_t>(p));
        rgb.push_back(static_cast<uint8_t>(p >> 8));
        rgb.push_back(static_cast<uint8_t>(p >> 16));
    }
    return png_image_write_to_file(&image, file.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}
#endif

// Pixels read off the screen, `width` wide, as a picture to compare.
inline GoldenPicture PictureOf(std::vector<uint32_t> pixels, int width) {
    GoldenPicture p;
    p.width = width;
    p.height = width > 0 ? static_cast<int>(pixels.size()) / width : 0;
    p.pixels = std::move(pixels);
    return p;
}

// The back buffer's pixels in a rectangle, as a picture to compare.
inline GoldenPicture BackBufferPicture(int left, int top, int width, int height) {
    std::vector<uint32_t> pixels;
    pixels.reserve(static_cast<size_t>(width) * static_cast<size_t>(height));
    RdxLockInfo info{};
    const auto* base = static_cast<const uint8_t*>(rdx_LockTexture(kRdxBackBufferTexture, &info, kRdxLockRead));
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x) {
            uint32_t p = 0;
            if (base && info.bitsPerPixel == 32 && x >= 0 && y >= 0 && x < info.width && y < info.height)
                p = *reinterpret_cast<const uint32_t*>(base + size_t(y) * size_t(info.pitch) + size_t(x) * 4);
            pixels.push_back(p | 0xFF000000u);
        }
    rdx_UnlockTexture(kRdxBackBufferTexture);
    return PictureOf(std::move(pixels), width);
}

// Compares the grab with the kept picture `name` in the folder of
// tests/fixtures: at most one pixel in `allowed` may differ by more than
// `shade` in a colour.
inline void ExpectLikeGoldenIn(const std::string& folder, const GoldenPicture& grab, const std::string& name,
                               int shade = 24, int allowed = 200) {
#if VELMORA_HAVE_PNG
    const std::filesystem::path file = std::filesystem::path(VELMORA_FIXTURES) / folder / name;
    const char* update = std::getenv("VELMORA_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(file.parent_path());
        ASSERT_TRUE(WriteGoldenPng(file, grab)) << file;
        return;
    }
    GoldenPicture kept;
    ASSERT_TRUE(ReadGoldenPng(file, kept)) << "no kept picture " << file;
    ASSERT_EQ(kept.width, grab.width) << name;
    ASSERT_EQ(kept.height, grab.height) << name;
    size_t differ = 0;
    for (size_t i = 0; i < kept.pixels.size(); ++i) {
        const uint32_t a = kept.pixels[i], b = grab.pixels[i];
        for (int shift = 0; shift < 24; shift += 8) {
            const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            if (d > shade || d < -shade) {
                ++differ;
                break;
            }
        }
    }
    EXPECT_LE(differ * static_cast<size_t>(allowed), kept.pixels.size())
        << name << ": " << differ << " of " << kept.pixels.size() << " pixels differ";
    if (differ * static_cast<size_t>(allowed) > kept.pixels.size()) {
        const std::filesystem::path seen = std::filesystem::path(VELMORA_TEST_OUTPUT_DIR) / folder / name;
        std::filesystem::create_directories(seen.parent_path());
        WriteGoldenPng(seen, grab);
    }
#else
    (void)folder;
    (void)grab;
    (void)name;
    (void)shade;
    (void)allowed;
    GTEST_SKIP() << "no libpng to read the kept pictures";
#endif
}

} // namespace velmora::test
