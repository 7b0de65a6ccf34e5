// The front-end screens the program has, registered before anything runs.
// Their registry is the screens' own (ui/FrontEnd.h); it is kept here, with
// the registrations, so that every program that looks a kind up also has
// the screens registered.
#include "ui/FrontEnd.h"

#include "app/CreditsScreen.h"
#include "app/CampaignScreen.h"
#include "app/TutorialScreen.h"
#include "app/GameDetailsScreen.h"
#include "app/GameOverScreen.h"
#include "app/HomeTownScreen.h"
#include "app/LoadSaveScreen.h"
#include "app/MultiplayerScreen.h"
#include "app/NewGameScreen.h"
#include "app/OptionsScreen.h"
#include "parchments/MessageParchment.h"

#include <array>

namespace velmora {

namespace {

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

// The screens the program has, registered before anything runs.
[[maybe_unused]] const bool s_registered = [] {
    RegisterNewGameScreen();
    RegisterGameDetailsScreen();
    RegisterHomeTownScreen();
    RegisterOptionsScreen();
    RegisterLoadSaveScreen();
    RegisterMultiplayerScreen();
    RegisterCreditsScreen();
    RegisterTutorialScreen();
    RegisterCampaignScreen();
    RegisterGameOverScreen();
    return true;
}();

} // namespace

void RegisterFrontEndScreen(FrontEndScreen which, FrontEndScreenKind kind) {
    if (IsFrontEndScreen(which)) Kinds()[static_cast<size_t>(which)] = std::move(kind);
}

void ClearFrontEndScreenKinds() {
    for (auto& k : Kinds()) k = FrontEndScreenKind{};
}

const FrontEndScreenKind* GetFrontEndScreenKind(FrontEndScreen which) {
    if (!IsFrontEndScreen(which)) return nullptr;
    const FrontEndScreenKind& k = Kinds()[static_cast<size_t>(which)];
    return k.create ? &k : nullptr;
}

} // namespace velmora
