// The two tickers along the town view's upper edge (news on the left,
// notices on the right; five lines each, a line stays twelve seconds, the
// oldest scrolls out when a ticker is full) and the news icon that stands
// in the messages button's place while something new waits.
#include "gamescreen/GameScreen.h"

#include "2DLib/FrameClock.h"
#include "2DLib/TextLayout.h"

#include <algorithm>

namespace velmora {

// The boxes get the same metrics that TextWidth() uses, so a line's measured width and its drawn
// text agree.
void CGameScreen::SetTextMetrics(ITextMetrics* metrics) {
    m_Metrics = metrics;
    for (CDynGfxTextBox& line : m_NewsLines) line.SetMetrics(metrics);
    for (CDynGfxTextBox& line : m_TickerLines) line.SetMetrics(metrics);
}

int CGameScreen::TextWidth(const CDynGfxTextBox& line, std::string_view text) const {
    // Until metrics are set, or after null is passed, the default ones measure the text.
    ITextMetrics& metrics = m_Metrics ? *m_Metrics : DefaultTextMetrics();
    return metrics.TextWidth(line.GetFont(), text);
}

// Fits a box to its text and marks its new area for redraw. A caller that reuses a shown box must
// invalidate it beforehand, since the old area is lost once size and position change.
void CGameScreen::SetLine(CDynGfxTextBox& line, std::string_view text, bool right) {
    line.SetText(std::string(text));
    line.SetSize(TextWidth(line, text) + kTickerMargin, 0, 0);
    if (right) line.SetPos(m_ViewWidth - line.GetWidth(), line.GetY());
    line.Invalidate();
}

// Splits a text too wide for the view into several ticker lines. Each piece counts as a line of
// its own, so a long text can push older news out, and even its own first pieces. An empty text
// still takes a line.
void CGameScreen::AddNews(std::string_view text) {
    if (!m_Running) return;
    const CDynGfxTextBox& first = m_NewsLines[0];
    // Stricter than the loop's test: with a view of 100 and a margin of 10, a text 90 wide stays
    // whole, but a piece cut from a longer one must stay below 90.
    auto fits = [&](std::string_view s) { return TextWidth(first, s) + kTickerMargin < m_ViewWidth; };
    std::string rest(text);
    // A view narrower than the margin still takes the text, one character
    // a line, and the split ends.
    while (rest.size() > 1 && TextWidth(first, rest) + kTickerMargin > m_ViewWidth) {
        // The longest start that fits with room to spare, at least one
        // character so that every pass takes something.
        size_t n = 1;
        while (n < rest.size() && fits(std::string_view(rest).substr(0, n + 1))) ++n;
        // This is a view into rest, so the piece has to be handed on before rest is erased;
        // SetLine() makes its own copy.
        std::string_view line = std::string_view(rest).substr(0, n);
        const size_t blank = line.rfind(' ');
        // The break goes to the last blank, which stays at the head of the rest: "Ship lost at
        // sea" with n = 12 gives "Ship lost" and leaves " at sea". A blank at position 0 does not
        // count, as breaking there would take nothing and the loop would not end.
        if (blank != std::string_view::npos && blank > 0) {
            AddNewsLine(line.substr(0, blank));
            rest.erase(0, blank);
        } else {
            AddNewsLine(line);
            rest.erase(0, n);
        }
    }
    AddNewsLine(rest);
}

void CGameScreen::AddLine(std::array<CDynGfxTextBox, kTickerLines>& lines, uint8_t& count,
                          std::array<uint32_t, kTickerLines>& expiry, int& extentLeft, int& extentRight,
                          std::string_view text, bool right) {
    const uint32_t until = g_FrameClock.frameTime + kTickerLineMs;
    if (count < kTickerLines) {
        CDynGfxTextBox& line = lines[count];
        SetLine(line, text, right);
        expiry[count] = until;
        // The extent is taken from the top line only, so further lines leave it alone.
        if (count == 0) {
            extentLeft = line.GetX();
            extentRight = line.GetX() + line.GetWidth();
        }
        ++count;
        line.SetVisible(true);
        return;
    }
    // Full: the oldest line scrolls out, the others keep their times.
    extentLeft = lines[0].GetX();
    extentRight = lines[0].GetX() + lines[0].GetWidth();
    // Moves upwards from the top, so each text is read before its box is overwritten. The expiry
    // travels with its text.
    for (int i = 0; i + 1 < kTickerLines; ++i) {
        lines[i].Invalidate();
        SetLine(lines[i], lines[i + 1].GetText(), right);
        expiry[i] = expiry[i + 1];
    }
    CDynGfxTextBox& last = lines[kTickerLines - 1];
    last.Invalidate();
    expiry[kTickerLines - 1] = until;
    SetLine(last, text, right);
}

// Removes at most one line per call, and only the top one is tested, so a lower line waits for
// those above it. A line due at 13000 is still there at 13000 and goes at the first later frame
// time.
void CGameScreen::ExpireLine(std::array<CDynGfxTextBox, kTickerLines>& lines, uint8_t& count,
                             std::array<uint32_t, kTickerLines>& expiry, int& extentLeft, int& extentRight,
                             bool right) {
    if (count == 0 || expiry[0] >= g_FrameClock.frameTime) return;
    extentLeft = lines[0].GetX();
    extentRight = lines[0].GetX() + lines[0].GetWidth();
    // Lowering the count first makes it both the loop's bound and the index of the freed slot:
    // with three lines it becomes 2, slots 0 and 1 take the texts of 1 and 2, and slot 2 is
    // hidden.
    --count;
    for (int i = 0; i < count; ++i) {
        lines[i].Invalidate();
        SetLine(lines[i], lines[i + 1].GetText(), right);
        expiry[i] = expiry[i + 1];
    }
    expiry[count] = 0;
    lines[count].Invalidate();
    lines[count].SetVisible(false);
}

void CGameScreen::ClearLines(std::array<CDynGfxTextBox, kTickerLines>& lines, uint8_t& count,
                             std::array<uint32_t, kTickerLines>& expiry, int& extentLeft, int& extentRight) {
    // The texts stay in the boxes; the count decides which slots are in use.
    for (CDynGfxTextBox& line : lines) line.SetVisible(false);
    expiry.fill(0);
    count = 0;
    extentLeft = extentRight = 0;
}

void CGameScreen::AddNewsLine(std::string_view line) {
    AddLine(m_NewsLines, m_NewsCount, m_NewsExpiry, m_NewsExtentLeft, m_NewsExtentRight, line, false);
}

void CGameScreen::AddTickerLine(std::string_view line) {
    if (!m_Running) return;
    AddLine(m_TickerLines, m_TickerCount, m_TickerExpiry, m_TickerExtentLeft, m_TickerExtentRight, line, true);
}

void CGameScreen::ExpireNewsLine() {
    ExpireLine(m_NewsLines, m_NewsCount, m_NewsExpiry, m_NewsExtentLeft, m_NewsExtentRight, false);
}

void CGameScreen::ExpireTickerLine() {
    ExpireLine(m_TickerLines, m_TickerCount, m_TickerExpiry, m_TickerExtentLeft, m_TickerExtentRight, true);
}

// Moves the expiry of the lines in both tickers, not just the news. Unused slots are skipped and
// keep their 0.
void CGameScreen::DelayNewsTimers(uint32_t ms) {
    for (int i = 0; i < m_NewsCount; ++i) m_NewsExpiry[static_cast<size_t>(i)] += ms;
    for (int i = 0; i < m_TickerCount; ++i) m_TickerExpiry[static_cast<size_t>(i)] += ms;
}

void CGameScreen::ClearNews() {
    ClearLines(m_NewsLines, m_NewsCount, m_NewsExpiry, m_NewsExtentLeft, m_NewsExtentRight);
}

void CGameScreen::ClearTicker() {
    ClearLines(m_TickerLines, m_TickerCount, m_TickerExpiry, m_TickerExtentLeft, m_TickerExtentRight);
}

void CGameScreen::RemoveLastTickerLine() {
    if (m_TickerCount == 0) return;
    // The newest line is the last one, so nothing has to move up; the lowered count is its index.
    --m_TickerCount;
    CDynGfxTextBox& line = m_TickerLines[m_TickerCount];
    line.Invalidate();
    line.SetVisible(false);
    m_TickerExpiry[m_TickerCount] = 0;
}

void CGameScreen::ShowNewsIcon() {
    if (!m_Running) return;
    // While the icon already shows, a further call only sets its end time anew.
    if (!m_NewsIcon.IsVisible()) {
        // In the messages button's place.
        Point3 place;
        m_Buttons[kMessagesBtn].GetOffset3(place);
        // The button's position as a child of this screen takes precedence; its own offset serves
        // only when it is not among the children.
        if (const int i = IndexOfChild(&m_Buttons[kMessagesBtn]); i >= 0) place = GetChildPos(i);
        if (IndexOfChild(&m_NewsIcon) < 0) AddChildAt(&m_NewsIcon, place);
        m_NewsIcon.Start(true, true);
        m_NewsIcon.SetVisible(true);
        m_Buttons[kMessagesBtn].SetVisible(false);
    }
    // The end time is counted on the game clock, unlike the ticker lines, which use frame time.
    m_NewsIconUntil = GetGameClock() + m_NewsDurationMs;
}

// Undoes ShowNewsIcon(): the button returns and the icon leaves the children, so the next showing
// adds it again at the button's place.
void CGameScreen::HideNewsIcon() {
    m_NewsIcon.Start(false, false);
    m_NewsIcon.SetVisible(false);
    m_Buttons[kMessagesBtn].SetVisible(true);
    RemoveChild(&m_NewsIcon);
    m_NewsIconUntil = 0;
}

void CGameScreen::DrawTickers(RenderTarget frame) {
    // The notices are drawn after the news and so lie on top where the two overlap. Each line is
    // clipped to its own width.
    for (auto* lines : {&m_NewsLines, &m_TickerLines})
        for (CDynGfxTextBox& line : *lines)
            if (line.IsVisible())
                line.DrawClipped(frame, line.GetX(), line.GetY(), 0, line.GetX(), line.GetX() + line.GetWidth());
}

} // namespace velmora
