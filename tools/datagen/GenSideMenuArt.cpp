// The side menus' shared art and settings:
// - "scripts/sidemenu.ini": the texture list 20000 (the menu's parchment
//   panel, the dark oak of the empty side area, the shadow the menu row
//   casts, a separator line), section "MENUBASE0" and the carved menu row
//   (section 1) whose frames roll while a menu slides.
// - "scripts/parchment.ini": the selection list's section.
// The texture list names the ship menu's pictures too (GenShipMenuArt).
#include "DataGen.h"
#include "Image.h"
#include "BuildMenuArt.h"
#include "LetterMenuArt.h"
#include "StatisticsMenuArt.h"
#include "ShipMenuArt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

using datagen::Image;
using datagen::Rgba;

constexpr int kMenuWidth = 210;
constexpr int kMenuHeight = 420;
constexpr int kShadowHeight = 12;
constexpr int kSeparatorWidth = 180;
constexpr int kSeparatorHeight = 4;
constexpr int kRowHeight = 24;
constexpr int kRowFrames = 8;
constexpr int kScrollMS = 300;
// The selection list's section of the parchment script.
constexpr int kChoiceSection = 12;

std::string Rect(int x, int y, int w, int h) {
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " + std::to_string(h);
}

// Dark oak: vertical grain of slow waves, a few darker streaks.
Image Oak(int w, int h, uint32_t seed) {
    Image img(w, h, Rgba{58, 36, 20, 255});
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float grain = std::sin((static_cast<float>(x) + 6.0f * datagen::ValueNoise(x * 0.02f, y * 0.01f, seed)) *
                                         0.45f);
            const float streak = datagen::ValueNoise(x * 0.3f, y * 0.004f, seed + 1);
            const float k = 0.85f + 0.12f * grain - 0.25f * (streak > 0.8f ? streak - 0.8f : 0.0f) * 4.0f;
            img.Set(x, y, datagen::Scale(Rgba{58, 36, 20, 255}, k));
        }
    img.Bevel(0, 0, w, h, 2, 0.25f, 0.4f);
    return img;
}

// The menu's parchment: warm paper on the oak, its edges browned.
Image Panel() {
    Image img = Oak(kMenuWidth, kMenuHeight, 71);
    const int m = 6;
    img.VerticalGradient(m, m, kMenuWidth - 2 * m, kMenuHeight - 2 * m, Rgba{236, 214, 168, 255},
                         Rgba{222, 196, 146, 255});
    img.Noise(m, m, kMenuWidth - 2 * m, kMenuHeight - 2 * m, 0.07f, 9, 72);
    for (int y = m; y < kMenuHeight - m; ++y)
        for (int x = m; x < kMenuWidth - m; ++x) {
            const int edge = std::min(std::min(x - m, kMenuWidth - m - 1 - x), std::min(y - m, kMenuHeight - m - 1 - y));
            if (edge < 10) img.Blend(x, y, Rgba{120, 70, 30, 255}, 0.05f * static_cast<float>(10 - edge));
        }
    return img;
}

Image Shadow() {
    Image img(kMenuWidth, kShadowHeight);
    for (int y = 0; y < kShadowHeight; ++y)
        img.Fill(0, y, kMenuWidth, 1,
                 Rgba{0, 0, 0, static_cast<uint8_t>(150 * (kShadowHeight - y) / kShadowHeight)});
    return img;
}

Image Separator() {
    Image img(kSeparatorWidth, kSeparatorHeight);
    img.Fill(0, 1, kSeparatorWidth, 1, Rgba{90, 52, 24, 230});
    img.Fill(0, 2, kSeparatorWidth, 1, Rgba{250, 232, 196, 160});
    return img;
}

// One frame of the carved menu row: a turned oak roller whose carved rings
// move on by a step each frame, so the frames played in turn make it roll.
Image RowFrame(int frame) {
    Image img(kMenuWidth, kRowHeight);
    for (int y = 0; y < kRowHeight; ++y) {
        const float t = static_cast<float>(y) / (kRowHeight - 1);
        const float light = 0.55f + 0.7f * std::sin(t * 3.14159f) - 0.2f * t;
        img.Fill(0, y, kMenuWidth, 1, datagen::Scale(Rgba{96, 60, 30, 255}, light));
    }
    const int step = 26;
    const int shift = frame * step / kRowFrames;
    for (int x = -step + shift; x < kMenuWidth; x += step) {
        img.Line(static_cast<float>(x), 3.0f, static_cast<float>(x + 4), kRowHeight - 3.0f, 2.0f, Rgba{40, 22, 10, 200});
        img.Line(static_cast<float>(x + 2), 3.0f, static_cast<float>(x + 6), kRowHeight - 3.0f, 1.0f,
                 Rgba{210, 170, 110, 120});
    }
    img.Bevel(0, 0, kMenuWidth, kRowHeight, 1, 0.3f, 0.45f);
    return img;
}

bool GenerateSideMenuArt(datagen::DataGenContext& ctx) {
    bool ok = datagen::WritePng(ctx, "textures/sidemenu/parchment.png", Panel()) &&
              datagen::WritePng(ctx, "textures/sidemenu/oak.png", Oak(kMenuWidth, kMenuHeight, 71)) &&
              datagen::WritePng(ctx, "textures/sidemenu/shadow.png", Shadow()) &&
              datagen::WritePng(ctx, "textures/sidemenu/separator.png", Separator());
    for (int f = 0; ok && f < kRowFrames; ++f) {
        char name[64];
        std::snprintf(name, sizeof name, "textures/sidemenu/row%02d.png", f);
        ok = datagen::WritePng(ctx, name, RowFrame(f));
    }
    if (!ok) return false;

    // The list holds the ship menu's pictures too.
    // 20017 is the workshop menu's worker (the house menu art draws it).
    std::string ids = "20000 20001 20002 20003 20017";
    for (int i = 0; i < shipmenu::kIdCount; ++i) ids += " " + std::to_string(shipmenu::kFirstId + i);
    for (int i = 0; i < lettermenu::kIdCount; ++i) ids += " " + std::to_string(lettermenu::kFirstId + i);
    for (int i = 0; i < statisticsmenu::kIdCount; ++i) ids += " " + std::to_string(statisticsmenu::kFirstId + i);
    for (int i = 0; i < buildmenu::kIdCount; ++i) ids += " " + std::to_string(buildmenu::kFirstId + i);
    std::string ini =
        "; The side menus: the panel that unrolls under the carved menu row,\r\n"
        "; the oak of the empty side area, the row's shadow and a separator.\r\n"
        "[TEXLIST20000]\r\nCount = " + std::to_string(5 + shipmenu::kIdCount + lettermenu::kIdCount + buildmenu::kIdCount + statisticsmenu::kIdCount) + "\r\nIDs = " + ids +
        "\r\nFiles = ./scripts/sidemenu.ini\r\n\r\n";
    ini += datagen::TextureSection(20000, "textures/sidemenu/parchment.png", {Rect(0, 0, kMenuWidth, kMenuHeight)}, true);
    ini += datagen::TextureSection(20001, "textures/sidemenu/oak.png", {Rect(0, 0, kMenuWidth, kMenuHeight)}, true);
    ini += datagen::TextureSection(20002, "textures/sidemenu/shadow.png", {Rect(0, 0, kMenuWidth, kShadowHeight)}, true);
    ini += datagen::TextureSection(20003, "textures/sidemenu/separator.png",
                                   {Rect(0, 0, kSeparatorWidth, kSeparatorHeight)}, true);
    ini += "[MENUBASE0]\r\nFiles = ./scripts/sidemenu.ini\r\nParchmentTexID = 20000\r\nBackgroundTexID = 20001\r\n"
           "ShadowTexID = 20002\r\nSeparatorTexID = 20003\r\nScrollMS = " +
           std::to_string(kScrollMS) + "\r\nMenuRow2DPos = 0 0 0\r\n\r\n";
    ini += "[AnimButton1]\r\nFiles = ./scripts/sidemenu.ini\r\nTexCol = 1\r\nPos = 0 0\r\n\r\n"
           "[TEXCOL1]\r\nCount = 1\r\nFileMask0 = textures/sidemenu/row*.png\r\n\r\n";
    ctx.AddToFile("scripts/sidemenu.ini", ini);
    ctx.AddToFile("scripts/parchment.ini", "[Parchment" + std::to_string(kChoiceSection) +
                                               "]\r\nFont = 1\r\nScrollID = 1\r\n\r\n");
    return ctx.MakeDir("save/AutoRoute");
}

} // namespace

VELMORA_DATAGEN("sidemenu art", 40, GenerateSideMenuArt);
