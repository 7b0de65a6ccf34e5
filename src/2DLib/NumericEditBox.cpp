#include "2DLib/NumericEditBox.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace velmora {

namespace {
std::string Written(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%i", value);
    return text;
}

// The integer of a text, kept within int: a long row of digits must not
// overflow the reading.
int Number(const std::string& text) {
    const long long n = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(n, INT_MIN, INT_MAX));
}
} // namespace

CNumericEditBox::CNumericEditBox() { Reset(); }

void CNumericEditBox::Reset() {
    CKestrelEditBox::Reset();
    m_maximum = 0;
    m_minimum = 0;
    m_value = -1;
    m_changed = false;
}

void CNumericEditBox::SetValue(int value) {
    if (value > m_maximum) value = m_maximum;
    else if (value < m_minimum) value = m_minimum;
    if (value != m_value) m_changed = true;
    m_value = value;
    SetText(Written(value));
}

int CNumericEditBox::OnKeyDown(int key, int, int) {
    if (!HasKeyFocus()) return 0;
    CListValue* bound = GetValue();
    if (!bound) return 0;
    m_changed = true;
    IEditKeyboard& keyboard = Keyboard();
    const char c = static_cast<char>(keyboard.KeyToChar(key));
    std::string text = bound->GetText();
    const int length = static_cast<int>(text.size());
    int cursor = std::clamp(GetCursorIndex(), 0, length);
    bool deleted = false, typed = false;

    if (key == kEditKeyLeft) {
        if (cursor > 0) --cursor;
    } else if (key == kEditKeyRight) {
        if (cursor < length) ++cursor;
    } else if (key == kEditKeyDelete) {
        if (cursor < length) text.erase(static_cast<size_t>(cursor), 1);
        deleted = true;
    } else if (key == kEditKeyBack) {
        if (cursor > 0) text.erase(static_cast<size_t>(--cursor), 1);
        deleted = true;
    } else if (key == kEditKeyEscape) {
        // The text as it was when the box took the focus; the focus stays.
        text = GetUndo().GetText();
        bound->CopyFrom(GetUndo());
    } else if (c >= '0' && c <= '9') {
        const auto at = static_cast<size_t>(cursor);
        text = text.substr(0, at) + c + text.substr(at);
        ++cursor;
        typed = true;
    } else if (keyboard.QueryKey(kEditKeyReturn)) {
        ClearKeyFocus();
        text = bound->GetText();
    } else if (keyboard.QueryKey(kEditKeyEnd)) {
        cursor = length;
    } else if (keyboard.QueryKey(kEditKeyHome)) {
        cursor = 0;
    }

    const int end = -1;
    if (deleted) {
        // Never an empty text, never below the minimum.
        if (text.empty()) {
            text.assign(1, '0');
            cursor = end;
        }
        if (Number(text) < m_minimum) {
            text = Written(m_minimum);
            cursor = end;
        }
    } else if (typed) {
        // Read as a floating-point number so that a long row of digits
        // compares as the large number it is rather than wrapping.
        const double number = std::strtod(text.c_str(), nullptr);
        if (number > static_cast<double>(m_maximum)) {
            text = Written(m_maximum);
            cursor = end;
        } else if (Number(text) < m_minimum) {
            text = Written(m_minimum);
            cursor = end;
        }
        // A zero in front of a single digit goes: 0 then 7 is 7, not 07.
        if (number < 10.0 && text.size() > 1) {
            text = text.substr(1);
            cursor = end;
        }
    }
    if (cursor == end) cursor = static_cast<int>(text.size());
    bound->SetText(text);
    SetCursorIndex(std::clamp(cursor, 0, static_cast<int>(text.size())));
    Invalidate();
    Layout();
    m_value = Number(text);
    return 0;
}

bool CNumericEditBox::ClearKeyFocus() {
    const bool result = CKestrelEditBox::ClearKeyFocus();
    if (CListValue* bound = GetValue()) {
        std::string text = bound->GetText();
        const size_t digits = text.find_first_not_of('0');
        // All zeros keep one; otherwise the text from its first other digit.
        text = digits == std::string::npos ? text.substr(0, std::min<size_t>(text.size(), 1)) : text.substr(digits);
        if (GetCursorIndex() > static_cast<int>(text.size())) SetCursorIndex(static_cast<int>(text.size()));
        bound->SetText(text);
    }
    return result;
}

} // namespace velmora
