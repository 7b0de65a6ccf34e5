#pragma once
// What the parchment tests share: a painter that records where every piece
// and text went, text metrics of fixed widths, and small pictures written
// as TGA files for the texture scripts of a test.

#include "kit/TgaFile.h"
#include "2DLib/TextLayout.h"
#include "parchments/ParchmentPainter.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace velmora::test {

struct PaintedPicture {
    int texture, sx, sy, dx, dy, w, h;
    uint32_t colour;
};
struct PaintedText {
    int font, mode, x, y;
    std::string text;
    uint32_t colour;
};

class RecordingPainter : public IParchmentPainter {
public:
    RecordingPainter() : m_previous(SetParchmentPainter(this)) {}
    ~RecordingPainter() override { SetParchmentPainter(m_previous); }
    RecordingPainter(const RecordingPainter&) = delete;
    RecordingPainter& operator=(const RecordingPainter&) = delete;

    void Picture(int texture, int sx, int sy, int dx, int dy, int w, int h, uint32_t colour) override {
        pictures.push_back({texture, sx, sy, dx, dy, w, h, colour});
    }
    void Text(int font, int mode, int x, int y, std::string_view text, uint32_t colour) override {
        texts.push_back({font, mode, x, y, std::string(text), colour});
    }
    bool IsInClip(const Rect&) override { return true; }
    void Clear() {
        pictures.clear();
        texts.clear();
    }

    std::vector<PaintedPicture> pictures;
    std::vector<PaintedText> texts;

private:
    IParchmentPainter* m_previous;
};

// Every character `charWidth` pixels wide; font n is `10 + 2n` high;
// texture t is a picture of t x t pixels.
class FixedMetrics : public ITextMetrics {
public:
    explicit FixedMetrics(int charWidth = 6) : m_charWidth(charWidth) {}
    int TextWidth(int, std::string_view text) override { return static_cast<int>(text.size()) * m_charWidth; }
    int FontHeight(int font) override { return 10 + 2 * font; }
    bool PictureSize(int texture, int& width, int& height) override {
        width = height = texture;
        return texture > 0;
    }

private:
    int m_charWidth;
};

// A "[TEX<id>]" section of a picture file with the given frames ("x y w h").
inline std::string TexSection(int id, const std::string& file, const std::vector<std::string>& frames) {
    std::string s = "[TEX" + std::to_string(id) + "]\nTextureFile = " + file + "\nCount = " +
                    std::to_string(frames.size()) + "\n";
    for (size_t i = 0; i < frames.size(); ++i) s += "OffsetNSize" + std::to_string(i) + " = " + frames[i] + "\n";
    return s + "\n";
}

} // namespace velmora::test
