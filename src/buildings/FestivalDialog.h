#pragma once
// The festival place's dialog ("Anunciar festejo"): the player proposes a
// feast in his honour for a day some weeks ahead and pays the town's
// musicians and comedians. Only a merchant with a trading office in the
// town, no feast pending there and the money may announce one; a pending
// feast shows its host and its day instead. Announcing posts the festival
// command; the dialog never changes the game itself.

#include "2DLib/KestrelButton.h"
#include "buildings/BuildingInfoDialog.h"
#include "buildings/TownViewDialog.h"

#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

class CGameState;

class CFestivalDialog : public CTownViewDialog {
public:
    static constexpr int kAnnounceRise = 80;
    static constexpr int kTextTop = 100;
    static constexpr uint8_t kNoHost = 0xFF;

    CFestivalDialog();
    ~CFestivalDialog() override;

    std::string GetClassName() const override { return "CFestivalDialog"; }
    std::string GetTitle() const override { return "Anunciar festejo"; }
    void Update() override;
    void Close() override;
    // Opens for the festival place at the clicked cell of the town the view
    // shows; nothing while the dialog shows.
    void OpenFor(BuildingTile tile);

    // --- read by the game screen and by tests ---
    uint8_t GetTown() const { return m_town; }
    uint32_t GetProposedDate() const { return m_date; }
    int32_t GetCost() const { return m_cost; }
    uint8_t GetHost() const { return m_host; }
    bool IsPending() const { return m_pending; }
    bool HasOffice() const { return m_office; }
    std::optional<BuildingTile> GetTile() const { return m_tile; }
    CKestrelButton& GetAnnounceButton() { return m_announce; }
    // The text the dialog shows now.
    std::string Text(const CGameState& state) const;

private:
    // Reads the town's figures and the pending feast; true when what the
    // dialog shows changed.
    bool Refresh(const CGameState& state);
    void Invalidate() override;
    void DrawBody(Point3 p) override;

    CKestrelButton m_announce;
    std::optional<BuildingTile> m_tile;
    uint32_t m_date = 0;
    int32_t m_cost = 0;
    uint8_t m_town = 0;
    uint8_t m_host = kNoHost;
    bool m_pending = false;
    bool m_office = false;
    // Announced in this opening: a second click before the command has run
    // would book and pay a second feast.
    bool m_sent = false;
};

} // namespace velmora
