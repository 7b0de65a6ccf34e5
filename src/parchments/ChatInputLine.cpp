#include "parchments/ChatInputLine.h"

#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "common/Cp1252.h"
#include "parchments/ChoiceParchment.h"

#include <algorithm>

namespace velmora {

// "!", the double quote and 28 more; the backslash, '%' and the braces are
// plain characters of the line, which travels as data and is never read as
// a format or as markup.
const std::string CChatInputLine::kPunctuation("!\"§$%&/()=?'#\\+*~_-:.;,<>|{[]}"_cp);

int CChatInputLine::ChatEditBox::OnKeyDown(int key, int repeat, int flags) {
    if (key == kEditKeyEscape) return 0;
    return CKestrelEditBox::OnKeyDown(key, repeat, flags);
}

CChatInputLine::CChatInputLine() = default;

CChatInputLine::~CChatInputLine() = default;

bool CChatInputLine::Load(std::string file, int) {
    m_editBox.Load(file, 0);
    m_editBox.SetValue(&m_text);
    m_editBox.SetFont(kFont);
    m_editBox.SetWidthFont(kFont);
    m_editBox.SetValidChars(kNameCharacters);
    m_editBox.AddValidChars(kPunctuation);
    // The box stands where Open puts it, not where the script says.
    m_editBox.SetOffset3(Point3{});
    m_editBox.SetVisible(false);
    SetVisible(false);
    return true;
}

void CChatInputLine::Open() {
    CScreen* screen = g_ScreenList.GetTopScreen();
    if (screen && screen->IndexOfChild(this) < 0) screen->AddChild(this);
    Place();
    CParchmentBase::Open();
    if (screen) {
        if (screen->IndexOfChild(&m_editBox) < 0) screen->AddChild(&m_editBox);
        screen->SetFocusChild(&m_editBox);
    } else {
        m_editBox.SetKeyFocus();
    }
    m_editBox.SetVisible(true);
    m_editBox.SetText(std::string());
    SetVisible(true);
}

void CChatInputLine::Place() {
    const int width = std::max(0, m_viewArea.Width());
    const int barY = m_viewArea.bottom - kBarHeight;
    // From the screen's left edge whatever the view's x.
    SetPos3(Point3{0, barY, kBarDepth});
    SetSize(width, kBarHeight, 0);
    m_editBox.SetSize(width, kBarHeight, 0);
    m_editBox.SetPos3(Point3{GetX(), barY, kBarDepth});
    // A keystroke that would make the line as wide as the view is refused.
    m_editBox.m_maxWidth = width;
    m_editBox.m_widthLimit = true;
    m_editBox.SetHAlign(CKestrelTextBox::kLeft);
}

void CChatInputLine::Close() {
    CParchmentBase::Close();
    // The screen it was opened on is the top one, unless a screen came over
    // the game since; the game screen is looked at too.
    for (CScreen* screen : {g_ScreenList.GetTopScreen(), g_ScreenList.GetGameScreen()}) {
        if (!screen) continue;
        screen->RemoveChild(this);
        screen->RemoveChild(&m_editBox);
    }
    m_editBox.ClearKeyFocus();
    SetVisible(false);
}

} // namespace velmora
