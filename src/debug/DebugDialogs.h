#pragma once
// The debug window's five dialogs: the time flow, the choice of the town
// shown, the choice of a ship or convoy, a merchant's information and the
// automatic trade of the local merchant's office. Each reads the game when
// it opens and on its own buttons; what it changes in the game it queues.

#include "debug/DebugDialog.h"

#include <cstdint>

namespace velmora {

class CGameState;

// Runs or pauses the game's clock.
class CDebugOptionsDialog : public CDebugDialog {
public:
    static constexpr int kFast = 1050, kNormal = 1051, kPause = 1052, kAutosave = 1149;
    explicit CDebugOptionsDialog(bool autosave);
    // Whether the game's clock runs: "Pause" closes the dialog only then.
    bool timeRuns = false;

protected:
    void OnButton(int id, const CGameState& state) override;
};

// Picks the town the window's town views show, among the towns of `mask`
// (bit i mod 32 for town i) or, after "alle", all.
class CDebugTownDialog : public CDebugDialog {
public:
    static constexpr int kTowns = 1052, kAll = kIdCancel;
    CDebugTownDialog(const CGameState& state, uint16_t& town, uint32_t mask);

protected:
    void OnButton(int id, const CGameState& state) override;

private:
    uint16_t& m_town;
};

// Picks one of the merchant's ships or convoys; "auswählen" makes it the
// window's selection and clears the other. Ends at once, cancelled, for a
// merchant without a ship.
class CDebugShipDialog : public CDebugDialog {
public:
    static constexpr int kChoice = 1113;
    static constexpr int16_t kShips = 0, kConvoys = 2;
    CDebugShipDialog(const CGameState& state, int16_t mode, int16_t merchant, uint16_t& ship, uint16_t& convoy);
    int16_t Result() const { return m_result; }

protected:
    void OnButton(int id, const CGameState& state) override;

private:
    int16_t m_mode;
    int16_t m_result = -1;
    uint16_t& m_ship;
    uint16_t& m_convoy;
};

} // namespace velmora
