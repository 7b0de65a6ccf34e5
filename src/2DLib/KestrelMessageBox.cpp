/*
 * Builds a modal message box sized to its text and turns a mouse release over a button into the
 * dialog's return value. Show calls Prepare, which resets the dialog, splits the text into lines,
 * derives the outer size from the widest line and the picture, then places picture, lines and
 * buttons as children. RunModal follows. The code stored in m_result by HandleMouseEvent is what
 * OnFrame returns, so the box must be prepared before each run.
 */
#include "2DLib/KestrelMessageBox.h"

#include "2DLib/RDXFont.h"
#include "2DLib/ResStrings.h"
#include "2DLib/rdx2d/DisplayConfig.h"

#include <algorithm>

namespace velmora {

namespace {

// Labels and codes pair up by index; a 0 code belongs to an unused slot.
struct ButtonRow {
    const char* labels[CKestrelMessageBox::kButtonCount];
    int codes[CKestrelMessageBox::kButtonCount];
};
// The third button of every set has no label and stays hidden.
constexpr ButtonRow kButtonSets[] = {
    {{"Ok", "", ""}, {1, 0, 0}},
    {{"Ok", "Abbruch", ""}, {1, 2, 0}},
    {{"Ja", "Nein", ""}, {1, 2, 0}},
};
constexpr int kSetCount = static_cast<int>(std::size(kButtonSets));

constexpr uint32_t kTextColor = 0xFFAAAAAA;
constexpr uint32_t kButtonHighlight = 0xFFFFFFFF;
constexpr uint32_t kLineBackground = 0x00FFFFFF;
// Decoration halves of every box: the low half 0 draws no border lines.
constexpr uint16_t kDecorationLow = 0;
constexpr uint16_t kDecorationHigh = 3;

} // namespace

CKestrelMessageBox::CKestrelMessageBox() : CKestrelDialog("CKestrelMessageBox") { Reset(); }

CKestrelMessageBox::~CKestrelMessageBox() { Reset(); }

// Each text box is linked to the value of the same index. The values are declared before the
// boxes, so they are destroyed after them and the pointers stay valid. Setting m_result back to
// kScreenContinue keeps an earlier answer from ending the next run.
void CKestrelMessageBox::Reset() {
    CKestrelDialog::Reset();
    m_picture.Clear();
    for (int i = 0; i < kMaxLines; ++i) {
        m_lineValues[i].Clear();
        m_lines[i].Reset();
        m_lines[i].SetValue(&m_lineValues[i]);
    }
    for (int i = 0; i < kButtonCount; ++i) {
        m_labelValues[i].Clear();
        m_buttons[i].Reset();
        m_buttons[i].SetValue(&m_labelValues[i]);
    }
    m_lineCount = 0;
    m_buttonSet = 0;
    m_result = kScreenContinue;
    m_pictureShown = false;
}

void CKestrelMessageBox::Prepare(const std::string& text, int buttonSet, int font, const std::string& pictureFile,
                                 int pictureSection) {
    Reset();
    // Only the six fonts and the three button sets exist.
    if (font < 0 || font >= kFontCount) font = 0;
    // An out-of-range set goes to the nearest one, 7 to 2 and -3 to 0, which keeps the later
    // indexing of kButtonSets in bounds.
    m_buttonSet = std::clamp(buttonSet, 0, kSetCount - 1);
    CRDXFont& face = velmora::GetFont(font);

    bool pictureLoaded = false;
    if (pictureSection != -1 && !pictureFile.empty()) pictureLoaded = m_picture.Load(pictureFile, pictureSection);

    int widest = 0;
    bool anyText = false;
    size_t start = 0;
    // Empty lines count too: "A\n" gives two lines and an empty text gives one. Text past the
    // tenth line is dropped.
    while (m_lineCount < kMaxLines) {
        const size_t end = text.find('\n', start);
        const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        CKestrelTextBox& box = m_lines[m_lineCount++];
        box.SetText(line);
        box.SetFont(font);
        box.SetDecoration(kDecorationLow, kDecorationHigh);
        box.SetBackgroundColor(kLineBackground);
        box.SetTextColor(kTextColor);
        if (!line.empty()) anyText = true;
        widest = std::max(widest, face.GetTextWidth(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (!anyText) widest = 10;

    const int lineHeight = face.GetHeight() + 10;
    const int n = m_lineCount;
    int pw = 0, ph = 0;
    if (pictureLoaded) {
        pw = m_picture.GetWidth();
        ph = m_picture.GetHeight();
    }
    // A picture that loads but measures 0 by 0 is treated as absent.
    m_pictureShown = pictureLoaded && (pw > 0 || ph > 0);
    const int width = m_pictureShown ? widest + pw + 60 : widest + 50;
    const int height = m_pictureShown ? n * lineHeight + ph + 50 : n * lineHeight + 40;
    SetSize(width, height, 1);
    Invalidate();
    SetPos((g_ScreenWidth - width) / 2, (g_ScreenHeight - height) / 2);

    if (m_pictureShown) AddChildAt(&m_picture, Point3{5, ph > 0 ? (height - ph) / 2 : 0, 0});
    // The lines follow one another a line box apart, as the height reserves
    // them, centred across the box but clear of the picture.
    int lineX = (width - (widest + 10)) / 2;
    // With widest 100 and pw 40 the width is 200 and centring gives 45, but the picture ends at 45
    // too, so the lines start at 50. With pw 20 centring gives 35, already past 30, and stands.
    if (m_pictureShown) lineX = std::max(lineX, 5 + pw + 5);
    const int firstTop = (height - n * lineHeight) / 2;
    for (int i = 0; i < n; ++i) {
        m_lines[i].SetSize(widest + 10, lineHeight, 0);
        AddChildAt(&m_lines[i], Point3{lineX, firstTop + i * lineHeight, 0});
    }

    const ButtonRow& row = kButtonSets[m_buttonSet];
    for (int i = 0; i < kButtonCount; ++i) {
        CKestrelTextBox& button = m_buttons[i];
        button.SetText(row.labels[i]);
        // A label is measured in the message's font, so it is drawn in it.
        button.SetFont(font);
        button.SetBackgroundColor(0);
        button.SetTextColor(kTextColor);
        button.SetHighlightColor(kButtonHighlight);
        button.SetDecoration(kDecorationLow, kDecorationHigh);
        // Every button starts hidden and disabled; only those the set uses are turned on below.
        button.SetVisible(false);
        button.Enable(false);
    }
    const int fontHeight = face.GetHeight();
    const int buttonY = height - fontHeight - 7;
    const int w0 = face.GetTextWidth(row.labels[0]);
    Point3 pos0, pos1;
    if (m_buttonSet == kSetOk) {
        m_buttons[0].SetSize(w0 + 2, fontHeight + 2, 0);
        pos0 = {width / 2 - w0 / 2 - 2, buttonY, 0};
    } else {
        const int w1 = face.GetTextWidth(row.labels[1]);
        m_buttons[0].SetSize(w0 + 4, fontHeight + 2, 0);
        m_buttons[1].SetSize(w1 + 4, fontHeight + 2, 0);
        // With width 200, w0 20 and w1 50, the first button starts at 57 and is 24 wide, and the
        // second starts at 85, leaving a gap of 4.
        pos0 = {width / 2 - (w0 + w1) / 2 - 8, buttonY, 0};
        pos1 = {pos0.x + w0 + 8, buttonY, 0};
        m_buttons[1].SetVisible(true);
        m_buttons[1].Enable(true);
    }
    m_buttons[0].SetVisible(true);
    m_buttons[0].Enable(true);
    AddChildAt(&m_buttons[0], pos0);
    AddChildAt(&m_buttons[1], pos1);
    AddChildAt(&m_buttons[2], Point3{});
}

int CKestrelMessageBox::Show(const std::string& text, int buttonSet, int font, const std::string& pictureFile,
                             int pictureSection) {
    Prepare(text, buttonSet, font, pictureFile, pictureSection);
    return RunModal();
}

int CKestrelMessageBox::Show(int textId, int buttonSet, int font, const std::string& pictureFile, int pictureSection) {
    return Show(LoadResString(textId), buttonSet, font, pictureFile, pictureSection);
}

void CKestrelMessageBox::HandleMouseEvent(Point3 point, int event) {
    // The base class handles the event first, so the hover child is read after it. Releasing
    // elsewhere leaves m_result unchanged.
    CKestrelDialog::HandleMouseEvent(point, event);
    if (event != kMouseLeftUp) return;
    const CDrawable* hover = GetHoverChild();
    for (int i = 0; i < kButtonCount; ++i)
        if (hover == &m_buttons[i] && m_buttons[i].IsEnabled()) m_result = kButtonSets[m_buttonSet].codes[i];
}

} // namespace velmora
