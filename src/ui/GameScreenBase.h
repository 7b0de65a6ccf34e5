#pragma once
// The game screen as the front end and the outer loop see it.

#include "2DLib/Screen.h"

#include <cstdint>
#include <memory>
#include <string>

namespace velmora {

// What the front end and the outer loop ask of the game screen besides
// being a screen: set a new or loaded game up on it (its windows, and the
// screen put on the screen list), show a town in its town view as the game
// starts, fit its panels to the screen width and read its key map before a
// game, and tear the game down after it. The game screen
// (gamescreen/GameScreen.h) derives from it.
class CGameScreenBase : public CScreen {
public:
    CGameScreenBase() : CScreen("CGameScreen") {}
    virtual bool Init(const std::string& /*script*/, unsigned /*section*/) { return true; }
    virtual void ShowTown(uint8_t /*town*/, bool /*force*/, bool /*startMusic*/, bool /*townMode*/, bool /*centre*/) {}
    virtual void LoadAccelerators() {}
    virtual void EndGame() {}
    // A loaded game's screen is built when none runs, else reset.
    virtual bool IsBuilt() const { return false; }
    virtual void ResetState() {}
};

// Selects the local merchant's ship group `group`, as the digit keys do.
void SelectShipGroup(int group);

// The one game screen (start-up to shutdown); the main window makes it.
extern std::unique_ptr<CGameScreenBase> g_GameScreen;

} // namespace velmora
