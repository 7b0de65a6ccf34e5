#pragma once
// The small read-only dialogs of the town's donated buildings (well,
// church, hospital, mint, university): who gave the building and what it
// does for the town. Each is opened by a click in the town view and closed
// by its button; a click while one shows does nothing. They send no command.

#include "buildings/TownViewDialog.h"

#include <cstdint>
#include <string>

namespace velmora {

class CGameState;
class CMerchant;
class CTown;

// The clicked building's anchor cell on the town's grid, in the building
// records' terms (its `row` and `col`). The dialog keeps its own copy.
struct BuildingTile {
    int32_t row = -1;
    int32_t col = -1;
};

// What a town does against plague: its buildings, paving and rating.
struct HealthFigures {
    int hospitals = 0;  // finished hospitals in the town's building list
    int churches = 0;
    int paving = 0;     // percent of the streets paved
    int rating = 2;     // 2 (deficient) to 5 (best)
    bool operator==(const HealthFigures&) const = default;
};

class CBuildingInfoDialog : public CTownViewDialog {
public:
    static constexpr int kTextTop = 80;
    static constexpr int kSentenceGap = 20;
    // The donated buildings' kinds in the town's building lists.
    static constexpr uint8_t kWellKind = '(';
    static constexpr uint8_t kHospitalKind = ')';
    static constexpr uint8_t kMintKind = '*';
    static constexpr uint8_t kUniversityKind = '+';
    static constexpr uint8_t kChurchKind = ',';

    explicit CBuildingInfoDialog(const char* className);
    ~CBuildingInfoDialog() override;

    void Update() override;
    void Close() override;

    int GetTown() const { return m_town; }
    int GetDonor() const { return m_donor; }
    // The clicked building's cell while the dialog shows; the well's dialog,
    // opened by its donor alone, keeps none.
    const BuildingTile& GetTile() const { return m_tile; }

    // The sentence naming the donor, and the one about the building's work.
    std::string DonorSentence(const CGameState& state) const;
    virtual std::string SecondSentence(const CGameState& state) const = 0;

    // The donor sentence of a format with five "%s": the article by sex,
    // the rank adjective, the title in his home town, first and family name.
    static std::string DonorText(const CGameState& state, const CMerchant& donor, const char* format,
                                 const char* femaleArticle, const char* maleArticle, bool lowerCaseTitle);
    // The water reserve's word for a town's wells and people.
    static std::string WaterRating(int wells, int32_t population);
    static std::string WellSentence(int wells, int32_t population);
    static HealthFigures Health(const CTown& town);
    static std::string HealthSentence(const HealthFigures& figures);
    // The donor byte of the building at the cell; kinds 0 match any kind.
    static int FindDonor(const CTown& town, BuildingTile tile, uint8_t kind, bool bothLists);
    // A valid merchant, else the local player (or -1 without one).
    static int DonorOrLocal(const CGameState& state, int donor);

protected:
    // The common opening; true when the dialog was hidden.
    bool OpenShared();
    // The opening at a clicked cell, which the dialog keeps a copy of: the
    // donor of the building of `kind` there (0 any kind), looked for among
    // the town's buildings and, with `bothLists`, among those being built.
    // True when the dialog was hidden.
    bool OpenAt(BuildingTile tile, uint8_t kind, bool bothLists);
    // Per frame: true when the figures shown changed.
    virtual bool Refresh(const CGameState&) { return false; }
    virtual const char* DonorFormat() const = 0;
    virtual const char* FemaleArticle() const { return "de la"; }
    virtual const char* MaleArticle() const { return "del"; }
    virtual bool LowerCaseTitles() const { return false; }
    void DrawBody(Point3 p) override;

    BuildingTile m_tile;
    uint8_t m_town = 0;
    int m_donor = -1;
};

} // namespace velmora
