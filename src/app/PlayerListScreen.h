#pragma once
// The list from which a player of a saved game of several players takes his
// merchant: every merchant still in the game with his name, home town, ships
// and wealth; a merchant another slot holds is grey and cannot be chosen.
// A member of the lobby, whose chosen-merchant row it leaves set. While it
// stands the session runs on, so seats taken elsewhere show at once.

#include "2DLib/2DAnimation.h"
#include "2DLib/Screen.h"
#include "2DLib/ScrollList.h"
#include "2DLib/TextButton.h"
#include "app/DoubleClick.h"

#include <cstdint>
#include <string>

namespace velmora {

class CMultiplayerScreen;

class CPlayerListScreen : public CScreen {
public:
    static constexpr int kLeft = 145, kTop = 180, kRight = 635;
    static constexpr int kListHeight = 250;
    static constexpr int kFont = 2;
    static constexpr const char* kScript = "./scripts/mplayer.ini";
    static constexpr int kScreenSection = 3;

    explicit CPlayerListScreen(CMultiplayerScreen& lobby);

    std::string GetClassName() const override { return "CPlayerListScreen"; }
    bool Load(std::string file, int section) override;
    void HandleMouseEvent(Point3 point, int event) override;
    using CScreen::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void Update() override;
    // -1 stay, -2 cancelled or the session ended, -3 a merchant was chosen
    // (the lobby's chosen row).
    int OnFrame() override;

    // Before each run: the row chosen beforehand (-1 none).
    void Prepare(int row);

    int GetRowHeight() const { return m_rowHeight; }
    int GetHoveredRow() const { return m_hovered; }
    bool IsDoubleClick() const { return m_doubleClick.IsSet(); }
    int GetFirstVisibleRow() const { return m_scroll.GetFirstRow(); }
    CTextButton& GetOkButton() { return m_ok; }
    CTextButton& GetCancelButton() { return m_cancel; }
    // The colour of a row as drawn.
    uint32_t RowColour(int row);

private:
    Rect RowRect(int row) const;

    CMultiplayerScreen& m_lobby;
    C2DAnimation m_backdrop;
    CScrollList m_scroll;
    CTextButton m_ok, m_cancel;
    int m_rowHeight = 1;
    int m_visibleRows = 1;
    int m_bottom = kTop;
    int m_rows = 0;
    int m_hovered = -1;
    int m_lastClicked = -1;
    CDoubleClick m_doubleClick;
};

} // namespace velmora
