#pragma once
// The six buttons every window of a running game copies its own from: text
// buttons for captions of five widths and the close button. The game screen
// loads them from "./scripts/buttons.ini" when a game starts and clears
// them when it ends; until then they are empty buttons that draw nothing.

#include "2DLib/KestrelButton.h"

#include <array>
#include <string>
#include <string_view>

namespace velmora {

class CButtonTemplates {
public:
    static constexpr const char* kScript = "./scripts/buttons.ini";
    static constexpr int kCount = 6;
    static constexpr int kClose = 5;
    // The font a caption is measured in, and the widest caption (two blanks
    // added) each text template holds; a wider one takes template 4.
    static constexpr int kCaptionFont = 1;
    static constexpr std::array<int, 4> kCaptionWidths = {16, 32, 48, 96};

    // Sections "Button0" to "Button5" of the file; false when any of them
    // does not load (the others stay loaded).
    bool Load(const std::string& file = kScript);
    void Clear();
    CKestrelButton& Get(int index);
    // The text template for a caption `width` pixels wide (its two blanks
    // included).
    static int ForCaptionWidth(int width);

private:
    std::array<CKestrelButton, kCount> m_buttons;
};

// The game's one set.
CButtonTemplates& SharedButtonTemplates();

} // namespace velmora
