#include "app/FrontEnd.h"

#include "app/GameDetailsScreen.h"
#include "app/HomeTownScreen.h"
#include "app/LoadSaveScreen.h"
#include "app/NewGameScreen.h"
#include "app/OptionsScreen.h"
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

} // namespace velmora
