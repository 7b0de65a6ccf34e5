#pragma once
// A small read-only dialog about a town or a pirate village. For a town it
// says what kind of place it is, how many live there, who is mayor and which
// goods it makes in high and in medium measure; for a pirate village it
// names the pirate king and says how many watchtowers and ships guard the
// harbour. The town view, the sea chart and the ship side menu's trade
// action open it; it sends no command.

#include "2DLib/KestrelButton.h"
#include "parchments/DialogBG.h"
#include "parchments/FormattedText.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CGameState;

class CTownInfoDialog : public CDialogBG {
public:
    static constexpr int kMaxPlace = 39;
    static constexpr int kTilesAcross = 13;
    static constexpr int kTownTilesDown = 11;
    static constexpr int kPirateTilesDown = 6;
    static constexpr int kDepth = 100;
    static constexpr int kCloseInset = 60;
    static constexpr int kTextLeft = 50;
    static constexpr int kTextTop = 96;
    static constexpr int kTitleTop = 30;
    static constexpr int kProductionGap = 20;
    // A workshop's output figure above this is high measure, above the
    // second medium; the oil figure has its own bounds.
    static constexpr int32_t kHighOutput = 900;
    static constexpr int32_t kMediumOutput = 200;
    static constexpr int32_t kHighOil = 1000;
    // Away from the town view the population shows in hundreds.
    static constexpr int32_t kChartRounding = 100;

    // What the dialog writes, line by line (CP1252 markup).
    struct Text {
        std::string title;
        std::vector<std::string> lines;  // kind, inhabitants, mayor; a pirate village's sentence
        std::vector<std::string> high;   // "Producción (alta)" and its goods
        std::vector<std::string> medium; // "Producción (media)" and its goods
    };

    CTownInfoDialog();
    ~CTownInfoDialog() override;

    std::string GetClassName() const override { return "CTownInfoDialog"; }
    // The close button from the button script (section 5); the dialog stays
    // hidden. Always true.
    bool Load(std::string file, int section) override;
    bool LoadExtra(std::string) override { return false; }
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void InvalidateRect(const Rect&) override {}
    void Update() override;
    void Close() override;
    void ExcludeFromClip() override;

    // A town by its index, or a pirate village by its place on the chart.
    // A place above 39, or a call while the dialog shows, is ignored.
    void OpenFor(int place, bool pirate);
    // The close button back to its first state (the end of a game).
    void ReleaseControls();

    bool IsShown() const { return m_shown; }
    int GetPlace() const { return m_place; }
    bool IsPirate() const { return m_pirate; }
    int32_t GetFigure() const { return m_figure; }
    CKestrelButton& GetCloseButton() { return m_close; }

    // The figure the dialog shows: a town's inhabitants (in hundreds away
    // from the town view), or a pirate village's watchtowers in the low byte
    // and guarding ships in the next.
    static int32_t ShownFigure(const CGameState& state, int place, bool pirate, bool townViewShown);
    // The dialog's texts for a place and its shown figure.
    static Text Compose(const CGameState& state, int place, bool pirate, int32_t figure);
    // The sentence about a pirate village's guards; empty without any.
    static std::string GuardSentence(int towers, int ships);

private:
    bool TownViewShown() const;

    CKestrelButton m_close;
    CFormattedText m_text;
    int32_t m_figure = 0;
    uint8_t m_place = 0;
    bool m_pirate = false;
    bool m_shown = false;
};

} // namespace velmora
