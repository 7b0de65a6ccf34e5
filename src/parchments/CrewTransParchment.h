#pragma once
// The crew exchange: two of the player's ships lying in one harbour trade
// their captains, and pass sailors and hand weapons one at a time. Every
// move is a command; the dialog shows both ships' figures each frame and
// closes as soon as either ship leaves the quay.

#include "2DLib/KestrelButton.h"
#include "parchments/CentredDialog.h"

#include <array>
#include <cstdint>
#include <string>

namespace velmora {

class CGameState;
class CPackedTexture;
class CShip;

class CCrewTransParchment : public CCentredDialog {
public:
    // The six transfer buttons: "<" moves from the second ship to the
    // first, ">" the other way.
    enum Transfer : int {
        kCaptainToA = 0,
        kSailorToA,
        kWeaponToA,
        kCaptainToB,
        kSailorToB,
        kWeaponToB,
        kTransferCount
    };
    static constexpr const char* kSectionFormat = "CrewTrans%u";
    static constexpr int kWidth = 416;
    static constexpr int kHeight = 192;
    static constexpr int kButtonTemplate = 2;
    // Ticks of a year: 365 days of 256 ticks.
    static constexpr uint32_t kTicksPerYear = 93440;
    // A captain's skill shows in fiftieths.
    static constexpr int kSkillStep = 50;
    // A hand weapon takes this much room in the hold.
    static constexpr int kHandWeaponRoom = 10;
    static constexpr uint32_t kTextColour = 0xFF000000;

    CCrewTransParchment();
    ~CCrewTransParchment() override;

    // Section "CrewTrans<section>": the weapons, crew and skill icons. The
    // buttons come from the shared templates. Always true.
    bool Load(std::string file, int section) override;
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void Update() override;

    // Shows the exchange between the selected ship `a` and the clicked ship
    // `b` when both are the local player's, different, and lie at the quay
    // of one town; otherwise nothing.
    void Open(uint16_t a, uint16_t b);
    using CDialogBG::Open;
    // Closes and forgets the ships (the end of a game).
    void Reset();

    // Whether two ships qualify for the exchange.
    static bool CanExchange(const CGameState& state, uint16_t a, uint16_t b, uint32_t localMerchant);
    // Which transfers the two ships allow now.
    static std::array<bool, kTransferCount> AllowedTransfers(const CGameState& state, uint16_t a, uint16_t b);

    uint16_t GetShipA() const { return m_a; }
    uint16_t GetShipB() const { return m_b; }
    CKestrelButton& GetButton(int which) { return m_buttons[static_cast<size_t>(which)]; }

private:
    void PlaceButtons();
    void RemoveControls() override;
    // The ship's side: its name, captain, skills, sailors and weapons,
    // right-aligned against `edge` for the first ship, left for the second.
    void DrawSide(const CGameState& state, const CShip& ship, bool first, int edge, Point3 origin);
    int DrawIconAndText(const CPackedTexture* icon, int frame, int x, int y, const std::string& text, bool leftwards);

    std::array<CKestrelButton, kTransferCount> m_buttons;
    uint16_t m_a = 0xFFFF, m_b = 0xFFFF;
    CPackedTexture* m_skillIcons = nullptr;
    CPackedTexture* m_weaponsIcon = nullptr;
    CPackedTexture* m_crewIcon = nullptr;
    int m_yearsA = -1, m_yearsB = -1;
};

} // namespace velmora
