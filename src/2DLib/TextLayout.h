#pragma once
// Marked-up game text broken into lines for a width. The markup is a
// contract for every text of the game (letters, notices, dialogs, missions):
//   \l \r \c        left, right, centred lines from here on (start of a line)
//   \f<digit>_      global font 0..5 from here on (start of a line)
//   \d<A-Z>         decorated initial: the code is dropped, the letter kept
//   \t<id>_         inline picture: packed texture <id> of the resource table
//   \h<handle>_     inline picture by texture handle (registered ones only)
//   \C \L \B        the money, load and barrel symbols
//   line feed       ends the line; one blank after it is skipped
//   _               soft hyphen: invisible, a hyphen where the line breaks
//   -, blank        break points
// Any other backslash is ordinary text.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

struct TextRun {
    int font = 0;
    int x = 0;
    std::string text;
};

struct TextPicture {
    int x = 0;
    int width = 0, height = 0;
    int texture = 0;
    uint8_t flag = 0;
};

struct TextLine {
    std::vector<TextRun> runs;
    int height = 0;
    int width = 0;
    uint8_t alignment = 1;
    std::vector<TextPicture> pictures;
};

// How the layout measures: text widths and line heights of the global
// fonts, and the size of a picture. The default asks the global fonts and
// the graphics library; tests give a table.
class ITextMetrics {
public:
    virtual ~ITextMetrics() = default;
    virtual int TextWidth(int font, std::string_view text) = 0;
    virtual int FontHeight(int font) = 0;
    // Width and height of a texture; false when it has none.
    virtual bool PictureSize(int texture, int& width, int& height) = 0;
};
ITextMetrics& DefaultTextMetrics();

// The text as it fits `width` pixels in global font `font`: whole when it
// fits, else cut at a letter and ended by an ellipsis, so that the player
// sees there is more.
std::string FitTextWidth(ITextMetrics& metrics, int font, std::string text, int width);

// The textures of "\C", "\L" and "\B" (resources 16014, 16031 and 16030),
// set once their texture list is loaded; 0 shows nothing.
inline constexpr int kMoneySymbolId = 16014;
inline constexpr int kLoadSymbolId = 16031;
inline constexpr int kBarrelSymbolId = 16030;
void SetMarkupSymbols(int money, int load, int barrel);
// Looks the three symbols up in the resource table.
void LoadMarkupSymbols();
// Texture handles the program may name with "\h<handle>_". Texts can carry
// names typed by other players, so a handle nobody registered is shown as
// nothing rather than as whatever texture it happens to name.
void AllowMarkupTexture(int texture, bool allow);

class CTextLayout {
public:
    CTextLayout() = default;
    virtual ~CTextLayout() = default;

    void Reset();
    void Clear();
    // Replaces the layout by the lines of `text` for `width` pixels (a width
    // of 0 or less lays out nothing).
    void BreakLines(std::string_view text, int width, size_t start = 0);
    void ScrollBy(int pixels);
    void AddRun(std::string_view piece, int font, int alignment, int x, int line);
    void AddPicture(int texture, int line, uint8_t flag);

    void SetFont(uint8_t font) { m_font = font; }
    void SetAlignment(uint8_t alignment) { m_alignment = alignment; }
    uint8_t GetFont() const { return m_font; }
    uint8_t GetAlignment() const { return m_alignment; }
    int GetLineCount() const { return static_cast<int>(m_lines.size()); }
    const std::vector<TextLine>& GetLines() const { return m_lines; }
    int GetTotalHeight() const { return m_totalHeight; }
    int GetFirstVisibleLine() const { return m_firstVisible; }
    int GetScrollOffset() const { return m_offset; }
    // Measuring through another table (not owned); null restores the default.
    void SetMetrics(ITextMetrics* metrics) { m_metrics = metrics; }

protected:
    ITextMetrics& Metrics() const { return m_metrics ? *m_metrics : DefaultTextMetrics(); }
    TextLine& LineAt(int line);

    uint8_t m_font = 0;
    uint8_t m_alignment = 1;
    std::vector<TextLine> m_lines;
    int m_totalHeight = 0;
    int m_firstVisible = 0;
    int m_offset = 0;
    ITextMetrics* m_metrics = nullptr;
};

} // namespace velmora
