#pragma once
// The eight detail levels behind a new game's difficulty: how hard trading,
// reputation, the towns' demand and sea battles are, how active pirates and
// the prince are, how much each merchant starts with and how many ships. The
// screen edits a copy of the new-game screen's levels and writes it back on
// OK. Locked (a campaign's start), the wealth and the ships are fixed.

#include "2DLib/2DAnimation.h"
#include "2DLib/KestrelButton.h"
#include "2DLib/Screen.h"
#include "2DLib/TextButton.h"
#include "app/NewGameScreen.h"

#include <array>
#include <string>

namespace velmora {

class CGameDetailsScreen : public CScreen {
public:
    static constexpr int kTag = 4;
    static constexpr int kRows = NewGameChoices::kDetails;
    static constexpr int kWealthRow = 6;
    static constexpr int kShipsRow = 7;
    // Layout: the first row's arrows, the gap between rows.
    static constexpr int kLeftArrowX = 517, kRightArrowX = 669, kFirstRowY = 118, kRowGap = 23;
    static constexpr Point3 kOkPos{614, 544, 0};
    static constexpr Point3 kCancelPos{453, 544, 0};
    // Script sections of "./scripts/options.ini".
    static constexpr int kBoardAnim = 39;
    static constexpr int kLeftArrowButton = 7, kRightArrowButton = 8, kTextButton = 4;

    CGameDetailsScreen();
    ~CGameDetailsScreen() override;

    std::string GetClassName() const override { return "CGameDetailsScreen"; }
    bool Load(std::string file, int section) override;
    using CScreen::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    // -1 stay, -2 cancelled, -3 accepted.
    int OnFrame() override;

    // Before every run: the levels from the new-game screen.
    void Prepare(bool locked);

    // The text of row `row` at `level` (CP1252); "Campañas" for the fixed
    // rows of a locked screen.
    static std::string LevelText(int row, int level, bool locked);
    static std::string RowLabel(int row);

    CKestrelButton& GetArrow(int row, bool right) { return m_arrows[static_cast<size_t>(2 * row + (right ? 1 : 0))]; }
    CTextButton& GetOkButton() { return m_ok; }
    CTextButton& GetCancelButton() { return m_cancel; }
    const std::array<int, kRows>& GetLevels() const { return m_levels; }
    bool IsLocked() const { return m_locked; }

private:
    void OnArrow(int row, bool right);

    C2DAnimation m_board;
    std::array<CKestrelButton, 2 * kRows> m_arrows;
    CTextButton m_ok, m_cancel;
    std::array<int, kRows> m_levels{};
    bool m_locked = false;
    bool m_texturesLoaded = false;
    std::string m_file;
};

// The one game-details screen, null while the main menu has not made it.
CGameDetailsScreen* GetGameDetailsScreen();
void RegisterGameDetailsScreen();

} // namespace velmora
