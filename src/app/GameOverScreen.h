#pragma once
// "Fin de la partida": the end of a game. The players' merchants ranked by
// their score (the ranking the game's goals use), the eight best in a table
// with their reputation, wealth, ships, offices, buildings and employees;
// whether the game's goal was reached and by whom; and the screen's own
// music until the player clicks or presses a key. The main menu makes it
// once; the game screen runs it in its place when a game ends.

#include "2DLib/2DAnimation.h"
#include "2DLib/Screen.h"
#include "2DLib/TextButton.h"
#include "rules/GameGoals.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CGameOverScreen : public CScreen {
public:
    static constexpr int kTag = 12;
    static constexpr int kBackgroundAnim = 48;
    static constexpr int kRows = 8;
    static constexpr uint32_t kHumanColour = 0xFFFF0000;
    static constexpr uint32_t kLocalColour = 0xFF5555FF;

    CGameOverScreen();
    ~CGameOverScreen() override;

    std::string GetClassName() const override { return "CGameOverScreen"; }
    bool Load(std::string file, int section) override;
    void HandleMouseEvent(Point3 point, int code) override;
    using CScreen::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    // -1 stay, -3 the player dismissed the screen.
    int OnFrame() override;

    // Before each showing: whether the goal was reached and by which
    // merchant; ranks the players and starts the music.
    void Start(bool goalReached, uint16_t winner);

    const std::vector<PlayerRankEntry>& GetRanking() const { return m_ranking; }
    // The rows the table shows: the first eight of the ranking, or fewer
    // when fewer merchants are ranked.
    int GetRowCount() const;
    const std::string& GetMusic() const { return m_music; }
    CTextButton& GetOkButton() { return m_ok; }
    // The sentence under the title, empty when the game has no goal.
    std::string GoalLine() const;

private:
    C2DAnimation m_background;
    CTextButton m_ok;
    std::string m_music;
    std::vector<PlayerRankEntry> m_ranking;
    uint16_t m_winner = 0;
    bool m_goalReached = false;
    bool m_done = false;
    bool m_redraw = false;
};

void RegisterGameOverScreen();

} // namespace velmora
