#pragma once
// The one screen through which the player loads a saved game, saves the
// running one or deletes a save. Opened by the main menu or the options
// screen it lists the one-player or the campaign saves at the player's
// choice; opened by the lobby it lists the saves of games of several
// players only. Its StartLoadedGame turns a save into a running game for the
// other screens too (campaigns, tutorial chapters).

#include "2DLib/2DAnimation.h"
#include "2DLib/KestrelEditBox.h"
#include "2DLib/KestrelTextBox.h"
#include "2DLib/ListValue.h"
#include "2DLib/Screen.h"
#include "2DLib/ScrollList.h"
#include "2DLib/TextButton.h"
#include "app/DoubleClick.h"
#include "app/FrontEndLook.h"
#include "session/SaveSlots.h"
#include "world/GameSettings.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CLoadSaveScreen : public CScreen {
public:
    static constexpr int kTag = 6;
    static constexpr int kLoadMode = 0;
    static constexpr int kSaveMode = 1;
    // Who opened the screen.
    static constexpr int kOpenerLobby = 0;
    static constexpr int kOpenerFree = 3;
    static constexpr int kOpenerCampaign = 4;
    // The lists of the free choice.
    static constexpr int kSingleList = 0;
    static constexpr int kCampaignList = 2;
    static constexpr int kNameColumn = 155;
    static constexpr int kDateColumn = 140;
    // Script sections of the screen's file.
    static constexpr int kLoadBackgroundAnim = 40;
    static constexpr int kSaveBackgroundAnim = 41;
    static constexpr int kNoticeAnim = 52;
    static constexpr int kNameFrameAnim = 33;
    static constexpr int kNameBox = 0;

    CLoadSaveScreen();
    ~CLoadSaveScreen() override;

    bool Load(std::string file, int section) override;
    void HandleMouseEvent(Point3 point, int code) override;
    int OnKeyDown(int key, int repeat, int flags) override;
    using CScreen::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    // -1 stay, -2 back, -3 a save was queued or a game started.
    int OnFrame() override;

    // Before a run: load (0) or save (1), the lobby's fixed list of several
    // players' saves and the lobby's game value.
    void Prepare(int mode, bool fixedList, int lobbyValue);
    // The saves of the current kind into the list.
    void ListSaves();
    // Queues message 194 for the entry's name, asking first when a save of
    // that name exists; true when queued.
    bool SaveEntry(int row);
    // Deletes the entry's files and drops it from the list.
    void DeleteEntry(int row);
    // Loads a save of a kind and starts it; false (the running game kept)
    // when the save cannot be read or has no free seat for this player.
    bool StartLoadedGame(std::string_view name, uint8_t kind);
    // "Iniciando partida..." over the whole screen, presented at once.
    void ShowStartingNotice();
    // Takes the notice away again and tells the player that the game could
    // not be loaded (the campaign and chapter starts' failure too).
    void TellLoadFailed();
    // The save kind of the list shown (kLoadNothing for none).
    uint8_t CurrentKind() const;

    // Set by the campaign screen before it calls StartLoadedGame.
    void SetOpener(int opener) { m_opener = opener; }
    int GetOpener() const { return m_opener; }
    int GetMode() const { return m_mode; }
    const std::vector<SaveSlot>& GetEntries() const { return m_entries; }
    int GetSelected() const { return m_selected; }
    int GetRowTop() const { return m_mode == kSaveMode ? kSaveTop : kLoadTop; }
    int GetRowHeight() const { return m_rowHeight; }
    const CGameSettings& GetHeader() const { return m_header; }
    CTextButton& GetActionButton() { return m_action; }
    CTextButton& GetBackButton() { return m_back; }
    CTextButton& GetDeleteButton() { return m_delete; }
    CTextButton& GetKindButton(int list) { return m_kinds[static_cast<size_t>(list)]; }
    CKestrelEditBox& GetNameField() { return m_name; }
    // The rows of the details panel (label, value), CP1252.
    static std::vector<std::pair<std::string, std::string>> DetailRows(const CGameSettings& header);

private:
    // One frame of the screen; OnFrame lets go of the name box's key focus
    // whenever the screen ends.
    int Step();
    // The save list starts under its name field.
    static constexpr int kNameFieldHeight = 40;
    static constexpr int kLoadTop = frontend::kListTop;
    static constexpr int kSaveTop = frontend::kListTop + kNameFieldHeight;
    static constexpr int kLoadHeight = frontend::kListHeight;
    static constexpr int kSaveHeight = frontend::kListHeight - kNameFieldHeight;

    int VisibleRows() const { return m_mode == kSaveMode ? m_saveRows : m_loadRows; }
    Rect ListArea() const;
    // Where the name field says that it is full, above the field.
    Rect FullNameNoteArea() const;
    void InvalidateRow(int row);
    void RefreshScrollbar();
    void ActOnAction();
    void FreeEntries();
    void DrawDetails(RenderTarget frame, Point3 at);

    C2DAnimation m_loadBackground, m_saveBackground, m_notice;
    CKestrelTextBox m_noticeText;
    CListValue m_noticeValue;
    std::array<CTextButton, 3> m_kinds;
    CTextButton m_action, m_back, m_delete;
    C2DAnimation m_nameFrame;
    CKestrelEditBox m_name;
    CListValue m_nameValue;
    CScrollList m_scroll;
    std::array<CListValue, 3> m_kindValues;

    int m_mode = kLoadMode;
    int m_opener = kOpenerFree;
    int m_list = kSingleList;
    int m_lobbyValue = -1;
    std::vector<SaveSlot> m_entries;
    int m_hovered = -1, m_selected = -1, m_loadRequest = -1;
    CDoubleClick m_listClicks;
    bool m_saved = false, m_listMoved = false, m_nameHadFocus = false, m_nameFull = false;
    CGameSettings m_header;
    int m_rowHeight = 1, m_loadRows = 1, m_saveRows = 1;
};

// The one load and save screen, null while the main menu has not made it.
CLoadSaveScreen* GetLoadSaveScreen();
// The load and save screen's kind for the main menu.
void RegisterLoadSaveScreen();

} // namespace velmora
