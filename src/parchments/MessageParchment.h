#pragma once
// The program's one modal message box: two centred lines on a parchment
// picture, with one button ("OK") or two ("Sí" and "No"). It is a screen of
// its own: a caller sets it up and runs it modally, and the running game
// stands still behind it until a button or Escape ends it. The main menu
// makes it the first time it loads and it lives for the rest of the run.

#include "2DLib/2DAnimation.h"
#include "2DLib/Screen.h"
#include "2DLib/TextButton.h"

#include <cstdint>
#include <string>

namespace velmora {

struct FrontEndScreenKind;

class CMessageParchment : public CScreen {
public:
    enum Mode : int { kOneButton = 1, kTwoButtons = 2 };
    // Sections of the script the box loads with its screen.
    static constexpr int kPictureSection = 49;
    static constexpr int kButtonSection = 4;
    // The view the picture is centred on, and the buttons' lift from the
    // picture's bottom.
    static constexpr int kViewWidth = 800;
    static constexpr int kViewHeight = 600;
    static constexpr int kButtonLift = 18;
    static constexpr int kHoverSound = 1;
    static constexpr uint32_t kCaptionColour = 0xFFFFFFFF;
    static constexpr uint32_t kCaptionHighlight = 0xFFF16800;
    static constexpr uint32_t kTextColour = 0xFFFFFFFF;
    static constexpr int kTextFont = 4;
    static constexpr int kFirstLineTop = 30;
    static constexpr int kSecondLineTop = 65;

    CMessageParchment();
    ~CMessageParchment() override;

    // The screen section, then the picture (animation 49, centred on the
    // view) and the first button (button 4); the second is its copy.
    bool Load(std::string file, int section) override;
    using CScreen::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    // -3 the first button, -2 the second or Escape (the key is taken), -1
    // on.
    int OnFrame() override;

    // The two lines and the mode for the next run; any other mode keeps the
    // captions and places. The first button ends up as the last child.
    void Setup(const std::string& first, const std::string& second, int mode);

    int GetMode() const { return m_mode; }
    const std::string& GetLine(int i) const { return i == 0 ? m_first : m_second; }
    C2DAnimation& GetPicture() { return m_picture; }
    CTextButton& GetButton(int i) { return i == 0 ? m_button1 : m_button2; }

private:
    // The text button with the box's caption colours.
    class CBoxButton : public CTextButton {
    public:
        void SetCaptionColours(uint32_t normal, uint32_t highlight) {
            m_colors[1] = normal;
            m_colors[2] = highlight;
        }
    };
    void Place(CTextButton& button, int x);

    int m_mode = kTwoButtons;
    std::string m_first;
    std::string m_second;
    C2DAnimation m_picture;
    CBoxButton m_button1;
    CBoxButton m_button2;
};

// How the main menu makes the message box, from its own script.
FrontEndScreenKind MessageParchmentKind();

} // namespace velmora
