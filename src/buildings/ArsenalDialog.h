#pragma once
// The arsenal's dialog: the town guard's four kinds of unit, how many are
// formed and in training, and what they cost the town a week. The mayor
// picks a row and puts a unit of that kind into training (command 65) or
// dismisses one (command 64); a notice under the table says why a unit
// could not be formed. Anybody else only reads that the mayor decides here.
// The commands are checked again by the game, which may form nothing.

#include "2DLib/KestrelButton.h"
#include "parchments/DialogBG.h"
#include "parchments/FormattedText.h"
#include "world/Town.h"
#include "world/TownGuardPay.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

class CArsenalDialog : public CDialogBG {
public:
    static constexpr const char* kSection = "Arsenalparchment";
    static constexpr int kTextureList = 32000;
    static constexpr int kTilesAcross = 13;
    static constexpr int kTilesDown = 13;
    static constexpr int kDepth = 100;
    static constexpr int kCloseInset = 60;
    static constexpr int kButtonsAbove = 80;
    static constexpr int kButtonGap = 5;
    static constexpr int kActionTemplate = 4;
    // The table of units (dialog coordinates).
    static constexpr int kTableLeft = 20;
    static constexpr int kTableRight = 350;
    static constexpr int kTableTop = 120;
    static constexpr int kRowHeight = 20;
    static constexpr int kRows = kGuardKinds;
    static constexpr int kHeadingTop = 80;
    static constexpr int kFormedColumn = 170;
    static constexpr int kTrainingColumn = 250;
    static constexpr int kCostColumn = 330;
    static constexpr uint8_t kNone = 255;
    // The notices under the table.
    static constexpr uint8_t kNoWeapons = 0;
    static constexpr uint8_t kNoBeggars = 1;
    static constexpr uint8_t kCouncilRefuses = 2;
    static constexpr uint8_t kCouncilMaximum = 3;
    // What a unit needs: weapons of its kind and beggars to arm.
    static constexpr int32_t kWeaponsPerUnit = 50;
    static constexpr int32_t kBeggarsPerUnit = 20;
    // The town's first flag word: a council that limits the guard.
    static constexpr uint32_t kCouncilLimitBits = 0xE0;
    static constexpr uint32_t kSelectedInk = 0xFF0020CC;
    static constexpr uint32_t kHoverInk = 0xFFF16800;
    static constexpr uint32_t kInk = 0xFF000000;
    static constexpr uint32_t kDisabledInk = 0xFF404040;

    CArsenalDialog();
    ~CArsenalDialog() override;

    std::string GetClassName() const override { return "CArsenalDialog"; }
    // The building windows' pictures; the dialog waits hidden.
    bool Load(std::string file, int section) override;
    bool LoadExtra(std::string) override { return false; }
    void HandleMouseEvent(Point3 point, int event) override;
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void InvalidateRect(const Rect&) override {}
    void Update() override;
    // Opens on the town the town view shows; nothing while it shows.
    void Open() override;
    void Close() override;
    void ExcludeFromClip() override;
    void ReleaseControls();

    // The weekly cost of a kind's units, formed and in training.
    static int32_t WeeklyCost(int kind, int32_t formed, int32_t training);
    static std::string_view UnitName(int kind);
    // The notice of a status; empty for kNone. `maximum` is the council's.
    static std::string Notice(uint8_t status, uint32_t maximum);
    // The texts the dialog draws, in order, as a player reads them.
    std::vector<std::string> Texts() const;

    bool IsShown() const { return m_shown; }
    int GetTown() const { return m_town; }
    bool IsMayor() const { return m_mayor; }
    bool HasOffice() const { return m_hasOffice; }
    uint8_t GetStatus() const { return m_status; }
    uint8_t GetSelectedRow() const { return m_selected; }
    uint8_t GetHoverRow() const { return m_hover; }
    CKestrelButton& GetCloseButton() { return m_close; }
    CKestrelButton& GetFormButton() { return m_form; }
    CKestrelButton& GetDismissButton() { return m_dismiss; }

private:
    const CTown* ShownTown() const;
    uint32_t LocalMerchant() const;
    bool CouncilLimits(const CTown& town) const { return (town.situation & kCouncilLimitBits) != 0; }
    void Repaint() const;
    void RepaintRow(uint8_t row) const;
    void Form(const CTown& town);
    void Dismiss(const CTown& town);
    uint32_t RowInk(int row) const;
    // Draws the texts, or writes them into `out` when it is given.
    void Write(Point3 p, std::vector<std::string>* out) const;

    CKestrelButton m_close, m_form, m_dismiss;
    mutable CFormattedText m_text;
    std::array<uint8_t, kGuardKinds> m_formed{};
    std::array<uint8_t, kGuardKinds> m_training{};
    uint8_t m_town = 0;
    uint8_t m_hover = kNone;
    uint8_t m_selected = kNone;
    uint8_t m_status = kNone;
    bool m_hasOffice = false;
    bool m_mayor = false;
    bool m_shown = false;
};

} // namespace velmora
