/*
 * Paints a sheet of wooden plaques and builds the script text that turns its cells into buttons.
 * Marks run across the sheet and looks run down it, while the frame list goes through the looks of
 * one mark before the next. Callers must therefore pass the same width and height throughout, and
 * the same anim to PlaqueLooks and PlaqueButtonSection, or a button shows the wrong cells.
 */
#include "Plaques.h"

namespace datagen {

Image PlaqueSheet(int width, int height, const std::vector<PlaqueMark>& marks, uint32_t seed) {
    Image img(width * static_cast<int>(marks.size()), height * kPlaqueLooks);
    for (int b = 0; b < static_cast<int>(marks.size()); ++b)
        for (int look = 0; look < kPlaqueLooks; ++look) {
            const int x = b * width, y = look * height;
            const float light = look == 1 ? 1.2f : look == 2 ? 0.8f : look == 3 ? 0.7f : 1.0f;
            img.Fill(x, y, width, height, Scale(Rgba{120, 80, 44, 255}, light));
            // The seed changes by column and not by look, so the looks of one plaque share it.
            img.Noise(x, y, width, height, 0.08f, 3, seed + static_cast<uint32_t>(b));
            img.Bevel(x, y, width, height, 2, look == 2 ? 0.5f : 0.3f, look == 2 ? 0.3f : 0.5f);
            Image mark(width, height);
            // The mark gets an image of its own so that the disabled look can grey it without
            // touching the wood. When pressed, its centre on a 30 x 20 plaque moves from (15, 10)
            // to (16, 11).
            marks[static_cast<size_t>(b)](mark, width / 2.0f + (look == 2 ? 1.0f : 0.0f),
                                          height / 2.0f + (look == 2 ? 1.0f : 0.0f));
            if (look == 3)
                for (int my = 0; my < height; ++my)
                    for (int mx = 0; mx < width; ++mx) {
                        // A disabled mark fades into the wood.
                        Rgba c = mark.Get(mx, my);
                        const uint8_t grey = static_cast<uint8_t>((c.r + c.g + c.b) / 3);
                        mark.Set(mx, my, Rgba{grey, grey, grey, static_cast<uint8_t>(c.a / 2)});
                    }
            img.Draw(mark, x, y);
        }
    return img;
}

std::vector<std::string> PlaqueFrames(int width, int height, int marks) {
    std::vector<std::string> frames;
    for (int b = 0; b < marks; ++b)
        for (int look = 0; look < kPlaqueLooks; ++look)
            frames.push_back(std::to_string(b * width) + " " + std::to_string(look * height) + " " +
                             std::to_string(width) + " " + std::to_string(height));
    return frames;
}

std::string PlaqueLooks(int anim, int texture, int mark, int width, int height, const std::string& script, int timer) {
    std::string ini;
    // Mark 2 in look 3 takes frame 4 * 2 + 3 = 11, its place in the order of PlaqueFrames.
    for (int look = 0; look < kPlaqueLooks; ++look)
        ini += PictureSection(anim + look, texture, kPlaqueLooks * mark + look, width, height, script, timer);
    return ini;
}

std::string PlaqueButtonSection(int section, int anim, int width, int height, const std::string& script) {
    auto n = [](int v) { return std::to_string(v); };
    return "[Button" + n(section) + "]\r\nSize = " + n(width) + " " + n(height) + "\r\nMotion = -1\r\nNeutral = " +
           n(anim) + "\r\nNFile = " + script + "\r\nHover = " + n(anim + 1) + "\r\nHFile = " + script +
           "\r\nPressed = " + n(anim + 2) + "\r\nPFile = " + script + "\r\nDisable = " + n(anim + 3) +
           "\r\nDFile = " + script + "\r\nTextCL = 0xFF000000\r\n\r\n";
}

} // namespace datagen
