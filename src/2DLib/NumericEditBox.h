#pragma once
// The integer input of the side menus and building dialogs: an edit box that
// takes only the digits 0 to 9, keeps its number between a minimum and a
// maximum while the player types, never shows an empty text, drops a leading
// zero, and keeps the number it shows as an int with a changed flag.

#include "2DLib/KestrelEditBox.h"

#include <string>

namespace velmora {

class CNumericEditBox : public CKestrelEditBox {
public:
    CNumericEditBox();
    ~CNumericEditBox() override = default;

    int OnKeyDown(int key, int repeat, int flags) override;
    bool SetKeyFocus() override { return CKestrelEditBox::SetKeyFocus(); }
    // Leaving the box drops leading zeros from what it stores.
    bool ClearKeyFocus() override;

    void Reset();
    // Limited to the maximum, then to the minimum; shown as the text.
    void SetValue(int value);
    using CKestrelEditBox::SetValue;
    void SetMaximum(int maximum) { m_maximum = maximum; }
    void SetMinimum(int minimum) { m_minimum = minimum; }

    // The limits; the owners set them directly or through the setters.
    int m_maximum = 0;
    int m_minimum = 0;
    // The number of the text after the last key or SetValue (-1 after Reset).
    int m_value = -1;
    // Set by every key the box handles and by a SetValue that changes the
    // value; the owner clears it.
    bool m_changed = false;
};

} // namespace velmora
