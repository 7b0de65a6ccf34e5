/*
 * Keeps two tables indexed by a screen's number: the kinds, which tell how a screen is made, and
 * plain pointers to the screens that exist. The kinds are filled during static initialisation and
 * looked up later; the pointers are set by callers, and nothing here deletes what they point to.
 * An index out of range is ignored on writing and answered with null on reading.
 */
#include "app/FrontEnd.h"

#include "app/GameDetailsScreen.h"
#include "app/HomeTownScreen.h"
#include "app/LoadSaveScreen.h"
#include "app/NewGameScreen.h"
#include "app/OptionsScreen.h"
#include "2DLib/RDXFont.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "parchments/MessageParchment.h"

#include <array>

namespace velmora {

CGameOptions g_GameOptions;

namespace {

bool Valid(FrontEndScreen which) {
    const int i = static_cast<int>(which);
    return i >= 0 && i < kFrontEndScreenCount;
}

// The screens the program has, known before the main menu first loads.
std::array<FrontEndScreenKind, kFrontEndScreenCount> BuiltInKinds() {
    std::array<FrontEndScreenKind, kFrontEndScreenCount> kinds;
    kinds[static_cast<size_t>(FrontEndScreen::MessageBox)] = MessageParchmentKind();
    return kinds;
}

// Built on the first call, so a registration that runs during static initialisation finds the
// table ready whatever the order.
std::array<FrontEndScreenKind, kFrontEndScreenCount>& Kinds() {
    static std::array<FrontEndScreenKind, kFrontEndScreenCount> kinds = BuiltInKinds();
    return kinds;
}

std::array<CScreen*, kFrontEndScreenCount> s_screens{};

// The screens the program has, registered before anything runs.
[[maybe_unused]] const bool s_registered = [] {
    RegisterNewGameScreen();
    RegisterGameDetailsScreen();
    RegisterHomeTownScreen();
    RegisterOptionsScreen();
    RegisterLoadSaveScreen();
    return true;
}();

} // namespace

void RegisterFrontEndScreen(FrontEndScreen which, FrontEndScreenKind kind) {
    if (Valid(which)) Kinds()[static_cast<size_t>(which)] = std::move(kind);
}

void ClearFrontEndScreenKinds() {
    for (auto& k : Kinds()) k = FrontEndScreenKind{};
}

// A slot whose `create` is empty counts as unregistered, so callers get null rather than a kind
// they cannot use.
const FrontEndScreenKind* GetFrontEndScreenKind(FrontEndScreen which) {
    if (!Valid(which)) return nullptr;
    const FrontEndScreenKind& k = Kinds()[static_cast<size_t>(which)];
    return k.create ? &k : nullptr;
}

CScreen* GetFrontEndScreen(FrontEndScreen which) {
    return Valid(which) ? s_screens[static_cast<size_t>(which)] : nullptr;
}

void SetFrontEndScreen(FrontEndScreen which, CScreen* screen) {
    if (Valid(which)) s_screens[static_cast<size_t>(which)] = screen;
}

// The shadow goes first, two pixels right and down, so that the text covers it. The constant
// colour is left at `colour` afterwards.
void DrawShadowedText(int32_t frame, int x, int y, std::string_view text, int mode, int font, uint32_t colour) {
    CRDXFont& f = GetFont(font);
    rdx_SetConstantColor(0x90000000);
    f.DrawText(frame, x + 2, y + 2, text, mode);
    rdx_SetConstantColor(colour);
    f.DrawText(frame, x, y, text, mode);
}

} // namespace velmora
