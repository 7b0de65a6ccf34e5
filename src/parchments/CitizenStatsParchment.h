#pragma once
// The inhabitants of the town in view: how many rich, well-off and poor
// citizens live there, each class's mood and the way it is moving, how many
// beggars roam the streets, and a warning when a class lacks housing. The
// dialog follows the town view from town to town and repaints only when
// something it shows has changed.

#include "parchments/CentredDialog.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace velmora {

class CGameState;

class CCitizenStatsParchment : public CCentredDialog {
public:
    static constexpr const char* kSectionFormat = "CitizenStats%u";
    static constexpr int kWidth = 288;
    static constexpr int kHeight = 160;
    static constexpr int kNameColumn = 14;
    static constexpr int kValueColumn = 114;
    static constexpr uint32_t kWarningColour = 0xFFFF0000;
    // A class is short of housing once it fills more than 95 % of it.
    static constexpr int kHousingPercent = 95;
    // The arrow texture's two pictures.
    static constexpr int kFallingArrow = 0;
    static constexpr int kRisingArrow = 1;
    enum Trend : uint8_t { kFalling = 0, kRising = 1, kSteady = 2 };

    // What the dialog shows of one town.
    struct Shown {
        std::array<int32_t, 4> citizens{};
        std::array<uint16_t, 4> mood{};    // the mood word, 0..5 (the first three classes)
        std::array<uint8_t, 4> trend{};    // a Trend (the first three classes)
        bool shortOfHousing = false;
        bool operator==(const Shown&) const = default;
    };

    CCitizenStatsParchment();
    ~CCitizenStatsParchment() override;

    // Section "CitizenStats<section>": the arrows (PfeilTexID); the close
    // button is the shared close template. Always true.
    bool Load(std::string file, int section) override;
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void Update() override;
    // Shows the dialog over the town view; nothing when it shows already.
    void Open() override;
    // Closes, and forgets the shown values and the close button's state
    // (the end of a game).
    void Reset();

    // Where the town view's town comes from (the game screen gives it):
    // a town index, or below 0 for none.
    void SetShownTown(std::function<int()> town) { m_town = std::move(town); }

    // What the dialog shows for a town of the state.
    static Shown Read(const CGameState& state, int town);
    // Reads the town in view again; true, and the dialog repaints, when
    // anything shown changed.
    bool Refresh();

    const Shown& GetShown() const { return m_values; }
    int GetTown() const { return m_shownTown; }

private:
    Shown m_values;
    int m_shownTown = -1;
    int m_arrowsId = 0;
    std::function<int()> m_town;
};

} // namespace velmora
