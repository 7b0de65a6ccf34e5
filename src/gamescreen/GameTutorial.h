#pragma once
// The in-game tutorial: a translucent text panel along the bottom of the
// game screen that shows a chapter's instruction windows one at a time,
// with a next and a previous button. A window may speak a recorded text a
// moment after it shows and may frame one area of the screen with a
// pulsing highlight. After the last window of a step the next step's save
// is loaded and its windows begin. One instance while a tutorial game runs,
// made by the chapter screen and deleted with the game's windows.

#include "2DLib/Drawable.h"
#include "2DLib/KestrelButton.h"
#include "2DLib/TextLayout.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

class CGameTutorial : public CDrawable, public CTextLayout {
public:
    static constexpr const char* kScript = "./scripts/tutorial_spa.ini";
    // The steps' saves are tutorial saves in their own folder.
    static constexpr uint8_t kSaveKind = 4;
    static constexpr uint32_t kPanelColour = 0xC8FFFFFF;
    static constexpr uint32_t kBlinkMs = 75;
    static constexpr int16_t kFullIntensity = 255;
    static constexpr int8_t kIntensityStep = -25;
    // A window's text is read up to this length.
    static constexpr size_t kMaxText = 8192;

    // One framed area: x counts from the screen's right edge.
    struct Highlight {
        int32_t kind = 0; // 0: a rectangle
        int16_t x = 0, y = 0, w = 0, h = 0;
        uint32_t nextBlink = 0;
        int16_t intensity = kFullIntensity;
        int8_t step = kIntensityStep;
    };
    struct Window {
        std::string text;
        std::string speech;
        std::optional<Highlight> highlight;
    };

    CGameTutorial();
    ~CGameTutorial() override;
    CGameTutorial(const CGameTutorial&) = delete;
    CGameTutorial& operator=(const CGameTutorial&) = delete;

    std::string GetClassName() const override { return "CDrawable"; }
    // Section "GameTutorialBase" of the file: the buttons, spacings, the
    // step count and the speech delay; then the windows of step `section`.
    bool Load(std::string file, int section) override;
    bool LoadExtra(std::string) override { return false; }
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void InvalidateRect(const Rect&) override {}
    void Update() override;

    // The save that starts step `n`; empty when the script names none.
    static std::string GetSaveGameName(const std::string& file, int n);
    // The windows of step `n`; false, and the old windows kept, when the
    // step has none.
    bool LoadTutorial(const std::string& file, int n);
    // On top of the game screen, laid out from the first window's speech.
    void Show();
    // Sized to the town view's width along the screen's bottom; `restart`
    // starts the window's speech delay again.
    void Layout(bool restart);
    void BringToFront();
    void NextWindow();
    void PreviousWindow();
    // Loads the next step's save and its windows; false, with the running
    // game and the windows as they were, when that cannot be done.
    bool NextTutorial();
    void UpdateButtons();
    void UpdateHighlights(int window, bool forced);
    void PlaySpeech();
    void ClearWindows();

    // The rectangle a highlight frames on a screen `width` x `height`.
    static Rect HighlightArea(const Highlight& h, int width, int height);
    // The highlight a window code names ("rect x,y,w,h" in any case); none
    // without "rect" or its numbers.
    static std::optional<Highlight> ReadHighlight(std::string code, uint32_t now);

    // --- Read by the game screen, the views and tests ---
    int GetWindowCount() const { return static_cast<int>(m_Windows.size()); }
    int GetCurrentWindow() const { return m_CurrentWindow; }
    int GetCurrentTutorial() const { return m_CurrentTutorial; }
    int GetTutorialCount() const { return m_TutorialCount; }
    const std::vector<Window>& GetWindows() const { return m_Windows; }
    uint32_t GetSpeechTime() const { return m_SpeechTime; }
    bool SpeechStarted() const { return m_SpeechStarted; }
    CKestrelButton& GetNextButton() { return m_NextButton; }
    CKestrelButton& GetPreviousButton() { return m_PreviousButton; }
    // The panel's top and height, which the views keep their drawing above.
    int GetPanelTop() const { return GetY(); }
    int GetPanelHeight() const { return GetHeight(); }

private:
    void InvalidatePanel() const;
    void InvalidateHighlight(const Highlight& h) const;
    void RedrawUnderHighlight(const Highlight& h) const;

    // The chapter's script, which names the steps' saves and windows.
    std::string m_Script = kScript;
    CKestrelButton m_NextButton;
    CKestrelButton m_PreviousButton;
    int32_t m_TopSpacing = 0, m_LeftSpacing = 0;
    int32_t m_CurrentWindow = 0;
    std::vector<Window> m_Windows;
    int32_t m_SpeechDelay = 0;
    uint32_t m_SpeechTime = 0;
    bool m_SpeechStarted = false;
    int32_t m_CurrentTutorial = -1;
    int32_t m_TutorialCount = 0;
};

} // namespace velmora
