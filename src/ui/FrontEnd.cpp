#include "ui/FrontEnd.h"

#include "2DLib/RDXFont.h"
#include "2DLib/rdx2d/Rdx2d.h"

#include <array>

namespace velmora {

CGameOptions g_GameOptions;

namespace {

std::array<CScreen*, kFrontEndScreenCount> s_screens{};

bool Valid(FrontEndScreen which) {
    const int i = static_cast<int>(which);
    return i >= 0 && i < kFrontEndScreenCount;
}

} // namespace

CScreen* GetFrontEndScreen(FrontEndScreen which) {
    return Valid(which) ? s_screens[static_cast<size_t>(which)] : nullptr;
}

void SetFrontEndScreen(FrontEndScreen which, CScreen* screen) {
    if (Valid(which)) s_screens[static_cast<size_t>(which)] = screen;
}

void DrawShadowedText(int32_t frame, int x, int y, std::string_view text, int mode, int font, uint32_t colour) {
    CRDXFont& f = GetFont(font);
    rdx_SetConstantColor(0x90000000);
    f.DrawText(frame, x + 2, y + 2, text, mode);
    rdx_SetConstantColor(colour);
    f.DrawText(frame, x, y, text, mode);
}

} // namespace velmora
