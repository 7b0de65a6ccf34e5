/*
 * Breaks marked-up text into lines of text runs and pictures, and keeps a scroll position over
 * them. BreakLines copies the text character by character into a buffer, measures what is still
 * pending and, when the line fills, hands the part up to a break point to AddRun, which stores it
 * and updates the heights. AddPicture does the same for inline pictures. The symbol textures and
 * the set of allowed handles are shared by all layouts and must be set before a text that uses
 * them is broken.
 */
#include "2DLib/TextLayout.h"

#include "2DLib/RDXFont.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/rdx2d/Rdx2d.h"

#include <algorithm>
#include <set>

namespace velmora {

namespace {

class CFontMetrics final : public ITextMetrics {
public:
    int TextWidth(int font, std::string_view text) override { return GetFont(font).GetTextWidth(text); }
    int FontHeight(int font) override { return GetFont(font).GetHeight(); }
    bool PictureSize(int texture, int& width, int& height) override {
        RdxTextureInfo info{};
        // Handle 0 is turned away before the library is asked, and on failure width and height
        // keep the caller's values.
        if (!texture || !rdx_GetTextureInfo(texture, &info)) return false;
        width = info.width;
        height = info.height;
        return true;
    }
};

CFontMetrics s_fontMetrics;
// In the order money, load, barrel; BreakLines picks from it by index.
int s_symbols[3] = {0, 0, 0};
std::set<int> s_allowedTextures;

constexpr size_t npos = std::string::npos;
// Longer digit strings than this in "\t" or "\h" name no texture.
constexpr int kMaxPictureDigits = 9;

// Double-byte lead bytes of the East Asian code pages.
bool IsLeadByte(unsigned char c) {
    switch (g_TextCodePage) {
    // In code page 932 the bytes 0xA0 to 0xDF stand alone, which is where the half-width katakana
    // lie, so they must not swallow the byte after them.
    case 932: return (c >= 0x80 && c <= 0x9F) || c >= 0xE0;
    case 936:
    case 949:
    case 950: return c >= 0x80;
    default: return false;
    }
}

int ClampFont(int font) { return std::clamp(font, 0, kFontCount - 1); }

} // namespace

std::string FitTextWidth(ITextMetrics& metrics, int font, std::string text, int width) {
    if (metrics.TextWidth(font, text) <= width) return text;
    const std::string ellipsis(1, '\x85');  // CP1252's horizontal ellipsis
    while (!text.empty() && metrics.TextWidth(font, text + ellipsis) > width) text.pop_back();
    while (!text.empty() && text.back() == ' ') text.pop_back();
    // When no letter fits beside the ellipsis the result is empty, not a lone ellipsis.
    return text.empty() ? text : text + ellipsis;
}

ITextMetrics& DefaultTextMetrics() { return s_fontMetrics; }

void SetMarkupSymbols(int money, int load, int barrel) {
    s_symbols[0] = money;
    s_symbols[1] = load;
    s_symbols[2] = barrel;
}

void LoadMarkupSymbols() {
    auto texture = [](int id) {
        const CPackedTexture* t = g_ResourceTable.FindByID(id);
        return t && t->IsLoaded() ? t->GetTexture() : 0;
    };
    SetMarkupSymbols(texture(kMoneySymbolId), texture(kLoadSymbolId), texture(kBarrelSymbolId));
}

void AllowMarkupTexture(int texture, bool allow) {
    // Lines already laid out keep the texture they were given; only later calls of BreakLines see
    // the change.
    if (allow) s_allowedTextures.insert(texture);
    else s_allowedTextures.erase(texture);
}

void CTextLayout::Reset() {
    Clear();
    m_font = 0;
    m_alignment = 1;
    m_totalHeight = 0;
    m_firstVisible = 0;
    m_offset = 0;
}

void CTextLayout::Clear() { m_lines.clear(); }

// Creates the missing lines up to the one asked for, so callers may name a line that does not
// exist yet. The reference is good only until the next line is added, since the vector may move.
TextLine& CTextLayout::LineAt(int line) {
    while (static_cast<int>(m_lines.size()) <= line) m_lines.emplace_back();
    return m_lines[static_cast<size_t>(line)];
}

void CTextLayout::AddRun(std::string_view piece, int font, int alignment, int x, int line) {
    TextLine& l = LineAt(line);
    l.alignment = static_cast<uint8_t>(alignment);
    int height = Metrics().FontHeight(font);
    if (height > l.height) {
        // The total grows only by the difference: a run of height 12 and then one of 16 on the
        // same line add 12 and 4, together 16.
        m_totalHeight += height - l.height;
        l.height = height;
    }
    // An empty piece still gives its line an alignment and the height of the font, so a blank line
    // takes up space.
    if (piece.empty()) return;
    TextRun run;
    run.font = font;
    run.x = l.width + x;
    run.text = std::string(piece);
    l.width += Metrics().TextWidth(font, piece);
    l.runs.push_back(std::move(run));
}

void CTextLayout::AddPicture(int texture, int line, uint8_t flag) {
    TextLine& l = LineAt(line);
    TextPicture p;
    p.texture = texture;
    p.flag = flag;
    p.x = l.width;
    // A picture without a known size is left out, though the line it was meant for now exists.
    if (!Metrics().PictureSize(texture, p.width, p.height)) return;
    l.width += p.width;
    if (p.height > l.height) {
        m_totalHeight += p.height - l.height;
        l.height = p.height;
    }
    l.pictures.push_back(p);
}

void CTextLayout::BreakLines(std::string_view text, int width, size_t start) {
    Clear();
    m_totalHeight = 0;
    m_firstVisible = 0;
    m_offset = 0;
    // A width of 0 or less would never let a line fill: nothing to lay out.
    if (width <= 0 || start > text.size()) return;
    text = text.substr(start);
    const size_t n = text.size();

    std::string buf;
    buf.reserve(n + 1);
    // L is where the pending text starts in buf, B the latest break point and M the latest hyphen,
    // soft or real, with npos for none. All three index buf, not text, because markup codes never
    // stay in the buffer.
    size_t L = 0, B = 0, M = npos;
    int font = ClampFont(m_font);
    int align = m_alignment;
    int line = 0;

    auto at = [&](size_t i) -> char { return i < n ? text[i] : '\0'; };
    auto piece = [&](size_t from, size_t to) {
        to = std::min(to, buf.size());
        return from < to ? std::string_view(buf).substr(from, to - from) : std::string_view();
    };
    auto lineWidth = [&] { return line < static_cast<int>(m_lines.size()) ? m_lines[static_cast<size_t>(line)].width : 0; };
    // Removes a pending soft hyphen from the word being built.
    auto dropSoftHyphen = [&] {
        // A real hyphen stays in the text. Erasing a soft one moves everything behind it down by
        // one, so L and B must follow.
        if (M != npos && M < buf.size() && buf[M] != '-') {
            buf.erase(M, 1);
            if (L > M) --L;
            if (B > M) --B;
        }
        M = npos;
    };

    // The extra round at i == n adds a terminating zero and flushes the last line.
    for (size_t i = 0; i <= n; ++i) {
        char c = at(i);
        buf.push_back(c);
        size_t o = buf.size() - 1; // position of c in the buffer
        bool end = i == n;

        if (!end && IsLeadByte(static_cast<unsigned char>(c))) {
            // The second byte is taken along at once, so that one with the value of a backslash or
            // a blank is not read as markup or as a break. The break point lies before the
            // character.
            if (i + 1 < n) buf.push_back(text[++i]);
            B = o;
            dropSoftHyphen();
        } else if (c == ' ') {
            dropSoftHyphen();
            B = buf.size() - 1;
        } else if (c == '\n') {
            dropSoftHyphen();
            AddRun(piece(L, buf.size() - 1), font, align, 0, line);
            if (at(i + 1) == ' ') ++i;
            ++line;
            L = buf.size();
        } else if (end) {
            dropSoftHyphen();
            B = buf.size() - 1;
        } else if (c == '\\') {
            char next = at(i + 1);
            if (next == 'l' || next == 'r' || next == 'c') {
                align = next == 'l' ? 1 : next == 'r' ? 2 : 3;
                buf.pop_back();
                ++i;
                // Moving L past the buffer's end drops whatever was still pending without a run,
                // which is why these codes belong at the start of a line.
                L = buf.size();
            } else if (next == 'f') {
                // One digit selects the font; fonts beyond the six are clamped.
                int number = 0;
                for (size_t k = i + 2; k < n && text[k] >= '0' && text[k] <= '9' && number < 256; ++k)
                    number = number * 10 + (text[k] - '0');
                font = ClampFont(number & 0xFF);
                buf.pop_back();
                i += (i + 2 < n) ? 2 : 1; // never past the end of an unterminated code
                L = buf.size();
            } else if (next == 'd' && at(i + 2) >= 'A' && at(i + 2) <= 'Z') {
                buf.pop_back();
                // Skips only the 'd'; the next round reads the letter as ordinary text.
                ++i;
                L = buf.size();
            } else if (next == 't' || next == 'h' || next == 'C' || next == 'L' || next == 'B') {
                dropSoftHyphen();
                buf.pop_back();
                size_t P = buf.size();
                int texture = 0;
                if (next == 't' || next == 'h') {
                    size_t k = i + 2;
                    long long number = 0;
                    int digits = 0;
                    bool valid = true;
                    for (; k < n && text[k] != '_'; ++k) {
                        if (text[k] < '0' || text[k] > '9' || ++digits > kMaxPictureDigits) valid = false;
                        else number = number * 10 + (text[k] - '0');
                    }
                    // Stopping at n - 1 for an unterminated code leaves the closing round of the
                    // loop to come, so the last line is still flushed.
                    i = k < n ? k : n - 1; // the underscore, or the last character
                    if (valid && digits > 0) {
                        if (next == 't') {
                            const CPackedTexture* t = g_ResourceTable.FindByID(static_cast<int>(number));
                            texture = t && t->IsLoaded() ? t->GetTexture() : 0;
                        } else if (s_allowedTextures.count(static_cast<int>(number))) {
                            texture = static_cast<int>(number);
                        }
                    }
                } else {
                    texture = s_symbols[next == 'C' ? 0 : next == 'L' ? 1 : 2];
                    ++i;
                }
                int pw = 0, ph = 0;
                bool havePicture = texture && Metrics().PictureSize(texture, pw, ph);
                // The text before the picture goes out first. If it would fill the line together
                // with the picture, the part up to the break point stays here and the rest moves
                // to the next line with the picture. With 60 pending, a picture of 40 and a width
                // of 100, the line breaks, since reaching the width already counts as full.
                if (B > L && L < P) {
                    int w = Metrics().TextWidth(font, piece(L, P));
                    if (w + lineWidth() + pw >= width) {
                        AddRun(piece(L, B), font, align, 0, line);
                        ++line;
                        L = B = std::min(B + 1, P);
                    }
                }
                AddRun(piece(L, P), font, align, 0, line);
                if (havePicture) AddPicture(texture, line, 0);
                L = buf.size();
            }
        }

        // Width test: does the pending text still fit on the line?
        o = buf.size() - 1;
        bool isEnd = end;
        std::string pending(piece(L, buf.size() - (isEnd ? 1 : 0)));
        // A soft hyphen right before a blank or a line feed will not be shown, so it must not
        // count in the width.
        if (M != npos && M >= L && M < buf.size() && buf[M] == '_' && (at(i + 1) == ' ' || at(i + 1) == '\n'))
            pending.erase(M - L, 1);
        int w = Metrics().TextWidth(font, pending) + lineWidth();
        // For "ab cd" with every character 10 wide and a width of 40, "ab c" reaches 40 and the
        // line breaks at the blank: "ab" goes to the first line, and the last round puts "cd" on
        // the second.
        if (w >= width || isEnd) {
            bool lineExists = line < static_cast<int>(m_lines.size());
            // The line already holds something and the pending text has no break point, so that
            // text moves whole to the next line.
            if (lineExists && lineWidth() > 0 && !(B > L)) {
                ++line;
                dropSoftHyphen();
                if (B == L && L < buf.size() - 1) ++L;
            } else if (M != npos && M > B && M >= L && M < buf.size()) {
                size_t until = M;
                if (M == 0 || buf[M - 1] != '-') {
                    buf[M] = '-';
                    until = M + 1;
                }
                AddRun(piece(L, until), font, align, 0, line);
                L = M + 1;
                M = npos;
                ++line;
            } else if (B > L) {
                AddRun(piece(L, B), font, align, 0, line);
                L = B;
                // The blank at the break belongs to neither line.
                if (buf[B] == ' ') L = B = B + 1;
                ++line;
            } else {
                // One word wider than the whole line: it is cut before the current character,
                // which starts the next line.
                AddRun(piece(L, o), font, align, 0, line);
                L = o;
                ++line;
            }
        }
        // Noted only after the width test, so a hyphen serves as a break for the characters that
        // follow it, not for itself. The older soft hyphen goes first, because its removal shifts
        // the position stored in M.
        if (!end && (c == '_' || c == '-') && !buf.empty() && buf.back() == c) {
            dropSoftHyphen();
            M = buf.size() - 1;
        }
    }
    m_firstVisible = 0;
}

void CTextLayout::ScrollBy(int pixels) {
    int count = static_cast<int>(m_lines.size());
    if (pixels > 0) {
        // The offset counts pixels into the first visible line. With lines of 20, scrolling 45
        // from the top passes two lines and leaves an offset of 5.
        m_offset += pixels;
        bool first = true;
        while (m_firstVisible < count) {
            int h = m_lines[static_cast<size_t>(m_firstVisible)].height;
            if (first ? m_offset >= h : m_offset > h) {
                m_offset -= h;
                ++m_firstVisible;
                first = false;
            } else {
                break;
            }
        }
    } else if (pixels < 0) {
        m_offset += pixels;
        while (m_offset < 0 && m_firstVisible > 0) {
            --m_firstVisible;
            m_offset += m_lines[static_cast<size_t>(m_firstVisible)].height;
        }
    }
}

} // namespace velmora
