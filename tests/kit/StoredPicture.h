#pragma once
// A window's pixels on the screen against a picture stored with the tests
// (tests/fixtures/<folder>). Everything around the window is painted over
// before the grab, so the stored picture holds the window alone. A missing
// picture is written from the grab and the test fails, so that a person
// looks at it first; VELMORA_NEW_GOLDEN=1 writes them all afresh.

#include "kit/GraphicsLibrary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace velmora::test {

// Call after a frame has drawn the window at (x, y), w × h pixels.
inline void ExpectWindowAsStored(int x, int y, int w, int h, int screenWidth, int screenHeight, const char* folder,
                                 const char* name) {
    rdx_SetRenderDest(kRdxScreen);
    rdx_SetClipRect(0, 0, screenWidth, screenHeight);
    rdx_SetConstantColor(kSea);
    rdx_FillSolidRect(0, 0, screenWidth, y);
    rdx_FillSolidRect(0, y + h, screenWidth, screenHeight - y - h);
    rdx_FillSolidRect(0, y, x, h);
    rdx_FillSolidRect(x + w, y, screenWidth - x - w, h);
    const std::filesystem::path stored = std::filesystem::path(VELMORA_FIXTURES) / folder / name;
    const std::filesystem::path grabbed = std::filesystem::path(VELMORA_TEST_OUTPUT_DIR) / folder / name;
    std::filesystem::create_directories(grabbed.parent_path());
    const bool grabbedOk = rdx_GrabScreen(0, grabbed.c_str()) != 0;
    EXPECT_TRUE(grabbedOk);
    if (grabbedOk && (std::getenv("VELMORA_NEW_GOLDEN") || !std::filesystem::exists(stored))) {
        std::filesystem::create_directories(stored.parent_path());
        std::filesystem::copy_file(grabbed, stored, std::filesystem::copy_options::overwrite_existing);
        ADD_FAILURE() << "stored picture written afresh: " << stored;
    } else if (const int picture = rdx_LoadMemoryTexture(stored.c_str(), 0); picture <= 0) {
        ADD_FAILURE() << "cannot read " << stored;
    } else {
        int differ = 0;
        for (int yy = y; yy < y + h; ++yy)
            for (int xx = x; xx < x + w; ++xx)
                differ += (PixelAt(xx, yy, kRdxScreen) & 0xFFFFFF) != (PixelAt(xx, yy, picture) & 0xFFFFFF);
        rdx_FreeMemoryTexture(picture);
        EXPECT_EQ(differ, 0) << "the window differs from " << stored << "; see " << grabbed;
    }
    rdx_SetRenderDest(kRdxBackBuffer);
}

} // namespace velmora::test
