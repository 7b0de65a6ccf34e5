#pragma once
// The credits: groups of lines and pictures ("ensembles") read from
// "./scripts/credits_spa.ini", each fading in, staying and fading out on its
// own schedule of credits time; the whole sequence starts again after the
// file's total time until the player clicks or presses Escape, Space or
// Return. The main menu makes it once and runs it from its credits entry.

#include "2DLib/2DAnimation.h"
#include "2DLib/Geometry.h"
#include "2DLib/Screen.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CCreditsEnsemble {
public:
    enum State : int { kFadingIn = 0, kShown = 1, kFadingOut = 2, kGone = 3, kWaiting = 4 };

    struct Line {
        std::string text;
        uint32_t rgb = 0xFFFFFF;
        int font = 2;
        int mode = 1;  // text mode: 1 left, 2 right, 3 centred
        int x = 0, y = 0;
    };
    struct Picture {
        int id = 0;
        Rect rect{};
    };

    // Reads section "ENSEMBLE<n>" of the credits file.
    void Read(std::string_view file, int n);
    // Back to waiting, invisible.
    void Rewind() {
        m_state = kWaiting;
        m_alpha = 0;
    }
    // Moves one step on at credits time t; true when it should be drawn
    // again (it fades).
    bool Advance(int32_t t);

    bool IsEnabled() const { return m_enabled; }
    State GetState() const { return m_state; }
    int GetAlpha() const { return m_alpha; }
    const std::vector<Line>& GetLines() const { return m_lines; }
    const std::vector<Picture>& GetPictures() const { return m_pictures; }
    const std::vector<Rect>& GetTextRects() const { return m_textRects; }
    int32_t GetStart() const { return m_t0; }
    int32_t GetEnd() const { return m_t3; }

private:
    void ReadText(std::string_view entry, Rect& bounds);
    void ReadPicture(std::string_view entry);

    std::vector<Line> m_lines;
    std::vector<Picture> m_pictures;
    std::vector<Rect> m_textRects;
    int32_t m_t0 = 0, m_t1 = 0, m_t2 = 0, m_t3 = 0;
    bool m_enabled = false;
    State m_state = kWaiting;
    int m_alpha = 0;
};

class CCreditsScreen : public CScreen {
public:
    static constexpr int kMaxEnsembles = 50;
    static constexpr int kTag = 9;
    static constexpr int kBackgroundAnim = 46;
    static constexpr int kPictureList = 40000;
    static constexpr const char* kCreditsScript = "./scripts/credits_spa.ini";

    CCreditsScreen();
    ~CCreditsScreen() override;

    std::string GetClassName() const override { return "CCreditsScreen"; }
    bool Load(std::string file, int section) override;
    void HandleMouseEvent(Point3 point, int code) override;
    using CScreen::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    // -1 go on, -3 the player ended the credits.
    int OnFrame() override;

    // Before every run: from the start, every ensemble waiting.
    void Start();
    // The menu's unloading: the ensembles and the background let go.
    void Release();
    // Reads the ensembles of a credits file (Load reads the game's own); a
    // file that is missing leaves none, so the background shows alone.
    void ReadCredits(std::string_view file);

    int GetEnsembleCount() const { return m_count; }
    const CCreditsEnsemble& GetEnsemble(int i) const { return m_ensembles[static_cast<size_t>(i)]; }
    int32_t GetCreditsTime() const { return m_time; }
    int32_t GetTotalTime() const { return m_totalTime; }

private:
    C2DAnimation m_background;
    std::array<CCreditsEnsemble, kMaxEnsembles> m_ensembles;
    int m_count = 0;
    int32_t m_totalTime = 60000;
    int32_t m_time = 0;
    uint32_t m_lastAdvance = 0;
    int m_countdown = 1;
    bool m_fullRedraw = true;
    bool m_clicked = false;
};

void RegisterCreditsScreen();

} // namespace velmora
