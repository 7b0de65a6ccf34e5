#pragma once
// The small parchment on which the player decides what becomes of his
// letters: for each of the three kinds of letters (official notices,
// personal letters, commercial information) how long a letter stays in his
// list, and whether its arrival is announced by a notice and by a sound;
// and whether events are announced. The page edits a copy of the merchant's
// settings; closing it sends the copy as a command and writes it to the
// options file, so that the choice outlasts the game.

#include "2DLib/2DAnimation.h"
#include "2DLib/KestrelButton.h"
#include "parchments/DialogBG.h"
#include "sim/GameCommand.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace velmora {

class CScreen;

// A merchant's letter settings as the page and the options file keep them.
struct LetterSettings {
    static constexpr int kCategories = 3;
    // Keeping choices: 0 never delete, 1 after 40 days, 2 after 20, 3 after
    // 10, 4 after 5, 5 at once.
    static constexpr uint8_t kMostKeep = 5;

    std::array<uint8_t, kCategories> keep{1, 1, 1};
    uint8_t events = 1;
    // Settings bytes of the merchant record this page passes through.
    std::array<uint8_t, 4> further{};
    // Bit i plays a sound for a letter of category i + 1, bit i + 3 shows a
    // notice for it.
    uint8_t switches = 63;

    // From the options file's two values. A keeping choice above 5 counts
    // as 5 (the command that stores it refuses more), the event switch as
    // 0 or 1; missing fields count 0.
    static LetterSettings FromOptions(std::string_view options, int sound);
    // "%i|%i|%i|%i|%i|%i|%i|%i": the three keeping choices, the event
    // switch and the four further bytes.
    std::string OptionsText() const;
    // The command that stores the settings for the merchant: its index in
    // the low half of a1, the keeping choices in the high bytes of a1 and the
    // low byte of a2, the event switch in the next; the switch bits in the
    // third byte of a3. The further bytes go as 0.
    CGameCommand Command(uint16_t merchant) const;
};

class CLetterSettingsParchment : public CDialogBG {
public:
    static constexpr const char* kOptionsFile = ".\\VQ.CFG";
    static constexpr const char* kOptionsSection = "BRIEFEINST";
    static constexpr const char* kOptionsKey = "OPTIONEN";
    static constexpr const char* kSoundKey = "SOUND";
    static constexpr const char* kDefaultOptions = "1|1|1|1|0|0|0|0";
    static constexpr int kDefaultSound = 63;
    // The options line is read into a buffer of this many characters.
    static constexpr size_t kOptionsBuffer = 8192;
    static constexpr const char* kButtonScript = "./scripts/buttons.ini";
    static constexpr int kCloseTemplate = 5;
    static constexpr int kStepTemplate = 0;
    static constexpr const char* kCheckMarkScript = "scripts/sidemenu.ini";
    static constexpr int kCheckMarkSection = 29;
    static constexpr int kCloseInset = 20;
    // The rows' buttons lie this far left of the texts, the check marks
    // this far left of their toggles.
    static constexpr int kRowIndent = 30;
    static constexpr int kCheckMarkShift = 4;
    static constexpr uint32_t kTextColour = 0xFF000000;

    CLetterSettingsParchment();
    ~CLetterSettingsParchment() override;

    // Reads the options file and section "Parchment<section>" of `file`
    // (tile columns and rows, fonts, line steps), loads the controls and
    // copies them for the three rows. Always true.
    bool Load(std::string file, int section) override;
    bool LoadExtra(std::string) override { return false; }
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    // Drawn whole every frame: nothing to mark.
    void InvalidateRect(const Rect&) override {}
    void Update() override;
    // Hides the controls; a page that was open then queues the settings
    // command and the letter-list repair, and saves.
    void Close() override;
    // Copies the local merchant's settings and shows the page over the
    // middle of the sea chart; nothing without a local merchant.
    void Open() override;
    void ExcludeFromClip() override;
    // Writes the edited settings to the options file: true without a local
    // merchant or when both keys were written; "SOUND" is written only after
    // "OPTIONEN" was.
    virtual bool Save(const std::string& file);
    // The controls released, the page's map freed (the end of a game).
    void Reset();

    // The area the page centres itself over (the sea chart's); without one,
    // the town view's area.
    void SetChartArea(std::function<Rect()> area) { m_chartArea = std::move(area); }

    // --- read by the messages menu and by tests ---
    bool IsOpenPage() const { return m_open != 0; }
    const LetterSettings& GetStored() const { return m_stored; }
    uint8_t GetKeep(int category) const { return m_keep[static_cast<size_t>(category - 1)]; }
    uint8_t GetSwitches() const { return m_switches; }
    int GetEvents() const { return m_events; }
    int GetMargin() const { return m_margin; }
    CKestrelButton& GetCloseButton() { return m_close; }
    CKestrelButton& GetMinus(int category) { return m_minus[static_cast<size_t>(category - 1)]; }
    CKestrelButton& GetPlus(int category) { return m_plus[static_cast<size_t>(category - 1)]; }
    CKestrelButton& GetSoundToggle(int category) { return m_sound[static_cast<size_t>(category - 1)]; }
    CKestrelButton& GetNoticeToggle(int category) { return m_notice[static_cast<size_t>(category - 1)]; }
    CKestrelButton& GetEventToggle() { return m_eventToggle; }
    C2DAnimation& GetSoundMark(int category) { return m_soundMarks[static_cast<size_t>(category - 1)]; }
    C2DAnimation& GetNoticeMark(int category) { return m_noticeMarks[static_cast<size_t>(category - 1)]; }
    C2DAnimation& GetEventMark() { return m_eventMark; }
    // The text shown for a keeping choice.
    static std::string_view KeepText(int keep);

private:
    Rect ChartArea() const;
    void ShowControl(CDrawable& control, int x, int y, bool shown);
    void HideControl(CDrawable& control);
    void HideControls();
    void InvalidateKeepText(int row);

    int m_fontNorm = 1;
    int m_fontBold = 0;
    int m_columns = 11;
    int m_rows = 17;
    int m_margin = 0;
    int m_titleHeight = 0;
    int m_largeStep = 42;
    int m_smallStep = 21;
    int m_open = 0;
    int m_events = 0;
    uint8_t m_switches = 0;
    std::array<uint8_t, LetterSettings::kCategories> m_keep{};
    LetterSettings m_stored;

    CKestrelButton m_close;
    std::array<CKestrelButton, LetterSettings::kCategories> m_minus, m_plus, m_sound, m_notice;
    CKestrelButton m_eventToggle;
    std::array<C2DAnimation, LetterSettings::kCategories> m_soundMarks, m_noticeMarks;
    C2DAnimation m_eventMark;

    CScreen* m_screen = nullptr; // not owned
    std::function<Rect()> m_chartArea;
};

} // namespace velmora
