#pragma once
// The new ship's naming dialog: when a ship the player ordered is finished
// and its event window closes, a small parchment over the sea chart asks
// for the ship's name, proposing one no other ship bears. However it is
// closed, the name goes out as game commands (the proposal unless the
// player confirmed his own); the dialog never writes the ship itself.

#include "2DLib/KestrelButton.h"
#include "2DLib/KestrelEditBox.h"
#include "2DLib/ListValue.h"
#include "parchments/DialogBG.h"
#include "parchments/FormattedText.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

namespace velmora {

class CGameState;

class CShipNameDialog : public CDialogBG {
public:
    static constexpr int kTilesAcross = 8;
    static constexpr int kTilesDown = 5;
    static constexpr int kButtonInset = 20;
    static constexpr int kTextInset = 16;
    // The edit box refuses a keystroke that makes its text this wide.
    static constexpr int kMaxNameWidth = 108;
    static constexpr int kNameWidthFont = 1;
    // A name travels in pieces of this many bytes.
    static constexpr size_t kPieceBytes = 12;
    static constexpr int kCloseSection = 5;
    static constexpr int kConfirmSection = 4;
    static constexpr const char* kButtonScript = "./scripts/buttons.ini";

    CShipNameDialog();
    ~CShipNameDialog() override;

    std::string GetClassName() const override { return "CShipNameDialog"; }
    bool Load(std::string file, int section) override;
    bool LoadExtra(std::string) override { return true; }
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void Update() override;
    // Hides the controls and sends the name.
    void Close() override;
    void ExcludeFromClip() override;

    // Asks for the name of the ship. While the dialog is open for another
    // ship, this one waits and is asked for when that one closes.
    void Open(uint16_t ship);
    using CDialogBG::Open;
    void Reset();

    // The sea chart's area, over which the dialog centres itself.
    void SetChartArea(std::function<Rect()> area) { m_chartArea = std::move(area); }

    // The name proposed for a ship: its own unless another counted ship
    // bears it, else its own with the first free " <n>" from 2 on.
    static std::string ProposeName(const CGameState& state, uint16_t ship);
    // The question for a ship class.
    static std::string Question(uint8_t shipClass);

    bool IsShown() const { return m_open != 0; }
    uint16_t GetShip() const { return static_cast<uint16_t>(m_ship); }
    const std::string& GetName() const { return m_name; }
    size_t GetWaitingCount() const { return m_waiting.size(); }
    CKestrelButton& GetCloseButton() { return m_close; }
    CKestrelButton& GetConfirmButton() { return m_confirm; }
    CKestrelEditBox& GetEditBox() { return m_edit; }

private:
    void SendName() const;

    int32_t m_open = 0;
    int32_t m_ship = 0;
    std::string m_name;
    CKestrelButton m_close;
    CKestrelButton m_confirm;
    CKestrelEditBox m_edit;
    CListValue m_value;
    CFormattedText m_question;
    std::deque<uint16_t> m_waiting;
    std::function<Rect()> m_chartArea;
};

} // namespace velmora
