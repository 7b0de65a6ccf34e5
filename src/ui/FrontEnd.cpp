/*
 * Keeps the table of front-end screens and the current options, and passes game speeds to the
 * options screen through its registered kind. Screens are plain pointers here: setting or
 * replacing one deletes nothing, so the owner must set null before a screen goes.
 */
#include "ui/FrontEnd.h"

#include "2DLib/RDXFont.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "platform/base/FilePath.h"
#include "platform/base/System.h"

#include <array>

namespace velmora {

CGameOptions g_GameOptions;

namespace {

std::array<CScreen*, kFrontEndScreenCount> s_screens{};

} // namespace

CScreen* GetFrontEndScreen(FrontEndScreen which) {
    return IsFrontEndScreen(which) ? s_screens[static_cast<size_t>(which)] : nullptr;
}

void SetFrontEndScreen(FrontEndScreen which, CScreen* screen) {
    if (IsFrontEndScreen(which)) s_screens[static_cast<size_t>(which)] = screen;
}

void SetOptionsGameSpeed(int speed) {
    const FrontEndScreenKind* kind = GetFrontEndScreenKind(FrontEndScreen::Options);
    CScreen* options = GetFrontEndScreen(FrontEndScreen::Options);
    // The kind, its callback and the screen can each be missing; the speed is then dropped, not
    // kept for later.
    if (kind && kind->setGameSpeed && options) kind->setGameSpeed(*options, speed);
}

void SyncOptionsGameSpeed(int speed) {
    const FrontEndScreenKind* kind = GetFrontEndScreenKind(FrontEndScreen::Options);
    CScreen* options = GetFrontEndScreen(FrontEndScreen::Options);
    if (kind && kind->syncGameSpeed && options) kind->syncGameSpeed(*options, speed);
}

void DrawShadowedText(int32_t frame, int x, int y, std::string_view text, int mode, int font, uint32_t colour) {
    CRDXFont& f = GetFont(font);
    // The shadow goes first so that the text covers it. The constant colour stays at `colour`
    // after the call.
    rdx_SetConstantColor(0x90000000);
    f.DrawText(frame, x + 2, y + 2, text, mode);
    rdx_SetConstantColor(colour);
    f.DrawText(frame, x, y, text, mode);
}

bool FindMediaFile(std::string_view name, std::string& path) {
    // A name with either separator is refused, which keeps the search to plain file names.
    if (name.empty() || name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos)
        return false;
    std::string found = ResolvePath(name);
    if (!FileExists(found)) return false;
    path = found;
    return true;
}

} // namespace velmora
