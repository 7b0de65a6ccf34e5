#pragma once
// The messages side menu: the player's letters of one kind at a time
// (official notices, personal letters, commercial information), newest
// first, each row its date, title and town. A row pressed is composed and
// shown in the shared text parchment; the menu also deletes letters and
// opens the letter settings page. It never changes the game itself: marking
// read, deleting and dropping old letters are commands.

#include "2DLib/KestrelButton.h"
#include "2DLib/ScrollList.h"
#include "sidemenus/LetterSettingsParchment.h"
#include "sidemenus/LetterText.h"
#include "parchments/MenuBase.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

class CDialogParchment;
class CLetter;
class CGameState;
class CPackedTexture;

// The close callback of a shown letter: an answer button (result 10 + i)
// hands i to the letter's answer; a close without one does nothing.
void OnLetterParchmentClosed(uint16_t letter, int result);

// The sea-chart picture of a map letter, drawn over `chart`, the shown
// chart's background (a texture the caller owns).
int MakeLetterMapPicture(const CLetter& letter, const CPackedTexture* chart);

class CSideMenu_Infos : public CMenuBase {
public:
    static constexpr const char* kSection = "SIDEMENU_INFOS";
    static constexpr const char* kDefaultFile = "./scripts/default.ini";
    enum Button : int { kOfficialTab = 0, kPersonalTab, kTradeTab, kSettingsButton, kDeleteButton, kButtonCount };
    // The kinds of letters the list shows.
    static constexpr int kFirstCategory = 1;
    static constexpr int kLastCategory = 3;
    static constexpr uint16_t kNoRow = 0xFFFF;
    // Colours of the rows.
    static constexpr uint32_t kChosenRowColour = 0x64FFE6CA;
    static constexpr uint32_t kHoveredColour = 0xFF0020CC;
    static constexpr uint32_t kUnreadColour = 0xFF000000;
    static constexpr uint32_t kReadColour = 0xFF5A2406;
    // The width the date column is measured for.
    static constexpr const char* kDateSample = "28-88-1888";
    // The list keeps this far inside the menu: the side menus' paper has a
    // wooden rim 6 pixels wide, and the dates stand a little off it.
    static constexpr int kListInset = 6;
    static constexpr int kDateInset = 10;
    // A title stands this far right of the widest date, and stops this far
    // short of the town written after it.
    static constexpr int kTitleGap = 6;

    // One row of the list.
    struct Entry {
        uint16_t letter = 0xFFFF;
        uint16_t type = 0;
        uint16_t key = 0;
        uint16_t unread = 0;
        std::string date;
    };
    using Entries = std::vector<Entry>;

    CSideMenu_Infos();
    ~CSideMenu_Infos() override;

    bool Load(std::string file, int section) override;
    void HandleMouseEvent(Point3 point, int event) override;
    using CMenuBase::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void Update() override;
    void RenderToCache() override;
    void SlideOut() override;
    void SlideIn() override;
    void OnClosed() override;
    void OnOpened() override;
    void OnMoved() override;
    // Opens the menu on the newest unread letter (the messages button, F7,
    // a mission's letter).
    virtual void ShowFirstUnread();

    // The text parchment the letters are shown in (not owned).
    void SetTextParchment(CDialogParchment* parchment) { m_text = parchment; }
    // The sea chart's background, which map letters cut their pictures
    // from; the game screen installs it with the chart.
    void SetChartBackground(std::function<const CPackedTexture*()> chart) { m_chartBackground = std::move(chart); }
    // Selects and shows the newest unread letter of the three kinds.
    void SelectFirstUnread();
    // Shows a kind of letters, keeping the selected letter when asked and
    // still listed.
    void ShowCategory(int category, bool keepSelection);
    // The rows of the current kind for the local merchant; none without a
    // local merchant or without letters.
    std::optional<Entries> BuildEntries();
    // Composes and shows the selected row's letter.
    void ShowSelectedLetter();
    // Closes the side menu and the parchments and shows the chronicle of
    // the global letter list.
    void ComposeChronicleText();
    // The end of a game.
    void Reset();
    // The picture a letter's text shows (a sea chart piece): the menu frees
    // the one it held.
    void SetPictureTexture(int texture);

    // --- read by the game screen and by tests ---
    int GetCategory() const { return m_category; }
    bool HasEntries() const { return m_entries.has_value(); }
    const Entries& GetEntries() const;
    int GetEntryCount() const { return m_count; }
    uint16_t GetSelected() const { return m_selected; }
    uint16_t GetHovered() const { return m_hovered; }
    int GetFirstVisible() const { return m_firstVisible; }
    uint32_t GetRefreshTick() const { return m_refreshTick; }
    void SetRefreshTick(uint32_t tick) { m_refreshTick = tick; }
    bool ButtonsAdded() const { return m_buttonsAdded != 0; }
    CKestrelButton& GetButton(int which) { return m_buttons[static_cast<size_t>(which)]; }
    CScrollList& GetScrollList() { return m_scroll; }
    CLetterSettingsParchment& GetSettingsPage() { return m_settings; }
    int GetLineHeight() const { return m_lineHeight; }
    int GetVisibleLines() const { return m_visibleLines; }
    int GetDateX() const { return m_dateX; }
    int GetTitleX() const { return m_titleX; }
    int GetTownRight() const { return m_townRight; }
    // The sea-chart picture the shown letter names (0: none).
    int GetPictureTexture() const { return m_picture; }
    // The heading line and the top of the list area, relative to the menu.
    int GetHeadingY() const;
    int GetListTop() const;
    static std::string_view CategoryTitle(int category);

private:
    const CGameState& State() const;
    bool HasLocalMerchant() const;
    // The newest letter of the local merchant of the category; 0xFFFF none.
    uint16_t NewestOfCategory(int category) const;
    bool TextShown() const;
    void CloseText();
    void UpdateScrollbar();
    void InvalidateRow(uint16_t row);
    void InvalidateMenu() { InvalidateArea(); }
    void PostExpiry(int repair);
    void DeleteSelected();
    void FreePicture();
    // What a shown letter does besides its text: keeps its picture, sends
    // the answer of a settled loan, centres the sea chart.
    void ApplyLetterEffects(uint16_t letter, const LetterComposition& composed);
    // The portraits of the marriage broker's letters.
    void LoadPortraits();
    void ReleasePortraits();

    std::array<CKestrelButton, kButtonCount> m_buttons;
    CScrollList m_scroll;
    CLetterSettingsParchment m_settings;
    std::optional<Entries> m_entries;
    uint32_t m_lastTickByte = 0;
    uint32_t m_refreshTick = 0xFFFFFFFF;
    int m_listDirty = 0;
    int m_picture = 0;
    int m_dateX = 0, m_titleX = 0, m_townRight = 0, m_lineHeight = 0;
    int m_fontG = 1, m_fontU = 0;
    int m_visibleLines = 0, m_listRight = 0;
    int m_count = 0;
    uint16_t m_firstVisible = 0;
    uint16_t m_hovered = kNoRow;
    uint16_t m_selected = kNoRow;
    int m_category = 2;
    uint8_t m_buttonsAdded = 0;
    bool m_portraitsLoaded = false;
    CDialogParchment* m_text = nullptr; // not owned
    CScreen* m_screen = nullptr;        // not owned
    std::function<const CPackedTexture*()> m_chartBackground;
};

} // namespace velmora
