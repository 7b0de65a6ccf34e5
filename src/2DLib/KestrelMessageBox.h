#pragma once
// The control family's modal message box: a dialog that lays itself out
// around up to ten lines of text, an optional picture and one or two
// buttons, centres itself on the screen, runs modally and returns the code
// of the button pressed.

#include "2DLib/2DAnimation.h"
#include "2DLib/KestrelDialog.h"
#include "2DLib/KestrelTextBox.h"
#include "2DLib/ListValue.h"

#include <string>

namespace velmora {

class CKestrelMessageBox : public CKestrelDialog {
public:
    // Button sets: "Ok"; "Ok" and "Abbruch"; "Ja" and "Nein". The first
    // button returns 1, the second 2.
    enum { kSetOk = 0, kSetOkCancel = 1, kSetYesNo = 2 };
    static constexpr int kMaxLines = 10;
    static constexpr int kButtonCount = 3;

    CKestrelMessageBox();
    ~CKestrelMessageBox() override;

    std::string GetClassName() const override { return "CKestrelMessageBox"; }
    void HandleMouseEvent(Point3 point, int event) override;
    // The result ends the modal loop at the first button pressed.
    int OnFrame() override { return m_result; }

    void Reset();
    // Lays the box out for the text and runs it; returns the button's code.
    // `text` is cut at every "\n" (ten lines at most); `font` is one of the
    // six fonts (any other shows in font 0); the picture is an animation
    // section, left out when the section is -1 or the file is empty.
    int Show(const std::string& text, int buttonSet, int font, const std::string& pictureFile, int pictureSection);
    // The same with the text of the program's string table.
    int Show(int textId, int buttonSet, int font, const std::string& pictureFile, int pictureSection);
    // Lays the box out as Show does, without running it.
    void Prepare(const std::string& text, int buttonSet, int font, const std::string& pictureFile, int pictureSection);
    int GetResult() const { return m_result; }

    int GetLineCount() const { return m_lineCount; }
    int GetButtonSet() const { return m_buttonSet; }
    CKestrelTextBox& GetLineBox(int line) { return m_lines[line]; }
    CKestrelTextBox& GetButtonBox(int button) { return m_buttons[button]; }
    C2DAnimation& GetPicture() { return m_picture; }
    bool IsPictureShown() const { return m_pictureShown; }

private:
    C2DAnimation m_picture;
    CListValue m_lineValues[kMaxLines];
    CKestrelTextBox m_lines[kMaxLines];
    CListValue m_labelValues[kButtonCount];
    CKestrelTextBox m_buttons[kButtonCount];
    int m_lineCount = 0;
    int m_buttonSet = 0;
    int m_result = kScreenContinue;
    bool m_pictureShown = false;
};

} // namespace velmora
