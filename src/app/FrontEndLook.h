#pragma once
// The look the front end's screens share, so that a caption lights the same
// orange on every screen and the two file lists stand in the same place.

#include "2DLib/Drawable.h"
#include "2DLib/Geometry.h"
#include "2DLib/TextButton.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::frontend {

// Captions white, lit orange under the mouse, grey where they cannot be
// pressed; the chosen row of a list a deeper orange; arrows lit pale.
inline constexpr uint32_t kWhite = 0xFFFFFFFF;
inline constexpr uint32_t kLit = 0xFFF16800;
inline constexpr uint32_t kChosen = 0xFFD34000;
inline constexpr uint32_t kDisabled = 0xFF404040;
inline constexpr uint32_t kArrowLit = 0xFFFFF99D;

// Rows written in ink on the parchment: a label, a gap, its value.
inline constexpr uint32_t kInk = 0xFF3C2410;
inline constexpr int kLabelFont = 4;
inline constexpr int kValueFont = 2;
inline constexpr int kLabelGap = 16;

// The sounds of the buttons.
inline constexpr int kClickSound = 1;
inline constexpr int kOkSound = 0;

// A text button of the front end's look: its caption in the shared colours,
// the click sound when pressed.
inline void CaptionButton(CTextButton& b, std::string_view text) {
    b.SetText(std::string(text));
    b.SetColor(0, kDisabled);
    b.SetColor(1, kWhite);
    b.SetColor(2, kLit);
    b.SetStateSound(kStatePressed, kClickSound);
}

// The file lists of the map choice and of the saved games: the rows' font,
// the list's columns, its top and height (the save list starts lower, under
// its name field) and the panel beside it.
inline constexpr int kListFont = 2;
inline constexpr int kListLeft = 428;
inline constexpr int kListRight = 720;
inline constexpr int kListTop = 138;
inline constexpr int kListHeight = 364;
inline constexpr Rect kInfoRect{30, 38, 376, 442};
// Script sections of a file-list screen's file: the check buttons (the map's
// production, the kind of saves) and the text buttons.
inline constexpr int kCheckButtonSection = 3;
inline constexpr int kTextButtonSection = 4;
// The lists' scrollbar: a section of the parchments' script.
inline constexpr int kScrollbarSection = 1;
// The texture list of a file-list screen's own pictures.
inline constexpr int kScreenTexList = 3700;

} // namespace velmora::frontend
