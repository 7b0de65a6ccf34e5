#pragma once
// The convoy dialog: what the ships chosen in the ship menu do about a
// convoy in the town where they lie. It lists the choices the selection
// has (form a private convoy, form a public one for a destination town,
// join a convoy forming there); the player picks a line and presses "OK",
// and the ship menu that opened it sends the commands. A selection with no
// choice at all gets a notice of what a convoy's lead ship needs instead.

#include "2DLib/KestrelButton.h"
#include "2DLib/ScrollList.h"
#include "parchments/ChoiceParchment.h"
#include "parchments/DialogBG.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace velmora {

class CDialogParchment;
class CGameState;

// The window that chooses the ships: the dialog reads its selection and
// hands the player's choice back to it.
class IConvoyChooser {
public:
    virtual ~IConvoyChooser() = default;
    // The chosen ships (of a convoy, its current member).
    virtual std::span<const uint16_t> GetChooserShips() const = 0;
    // Forms a convoy; a public one leaves for `town`.
    virtual void CreateConvoy(bool isPublic, uint8_t town) = 0;
    virtual void RequestJoinConvoy(uint16_t convoy) = 0;
};

class CCreateKonvoiParchment : public CDialogBG {
public:
    // A choice: a convoy index to join, or one of these.
    static constexpr int kPrivateConvoy = -1;
    static constexpr int kPublicConvoy = -2;
    static constexpr int kNoChoice = -3;
    static constexpr uint8_t kNoTown = 255;
    static constexpr const char* kSectionFormat = "CreateKonvoi%u";
    // The picture of what a lead ship needs, shown with the notice.
    static constexpr int kRequirementsPicture = 16057;
    static constexpr int kLineFont = 1;
    static constexpr int kTitleFont = 3;
    static constexpr uint32_t kChosenColour = 0xFF003C8C;
    static constexpr uint32_t kHoveredColour = 0xFF0020CC;
    static constexpr uint32_t kTextColour = 0xFF000000;
    static constexpr int kDepth = 100;

    CCreateKonvoiParchment();
    ~CCreateKonvoiParchment() override;

    std::string GetClassName() const override { return "CDialogBG"; }
    // Section "CreateKonvoi<section>": the close button's and the list's
    // places, the list width, the scroll bar and the town list. False
    // without "SelectionParchmentFile".
    bool Load(std::string file, int section) override;
    bool LoadExtra(std::string) override { return false; }
    void HandleMouseEvent(Point3 point, int event) override;
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void InvalidateRect(const Rect&) override {}
    void Update() override;
    void Close() override;
    // Builds the choices for the chooser's selection and shows them, or the
    // notice when there are none.
    void Open() override;
    void ExcludeFromClip() override;
    // Closes and forgets everything (the end of a game).
    void Reset();

    // The window whose selection the dialog serves, and the text parchment
    // the notice goes to (neither owned).
    void SetChooser(IConvoyChooser* chooser) { m_chooser = chooser; }
    void SetTextParchment(CDialogParchment* text) { m_text = text; }

    // The choices for a selection, in the order the dialog lists them.
    static std::vector<int> BuildChoices(const CGameState& state, std::span<const uint16_t> ships,
                                         uint32_t localMerchant);
    // The line of a choice.
    static std::string ChoiceText(const CGameState& state, int choice);

    // What the controls do.
    void ChooseLine(int line);
    void PressOK();

    bool IsShown() const { return m_shown; }
    bool IsWaitingForTown() const { return m_waiting != 0; }
    const std::vector<int>& GetChoices() const { return m_choices; }
    int GetChosen() const { return m_chosen; }
    int GetHovered() const { return m_hovered; }
    Rect GetListRect() const { return m_listRect; }
    int GetLineHeight() const;
    CKestrelButton& GetOKButton() { return m_ok; }
    CKestrelButton& GetCloseButton() { return m_close; }
    CChoiceParchment& GetTownList() { return m_townList; }

private:
    const CGameState& State() const;
    void Layout();
    void Redraw();
    void UpdateHover();
    void RemoveControls();

    CChoiceParchment m_townList;
    uint8_t m_town = kNoTown;
    int32_t m_answered = 0;
    uint8_t m_waiting = 0;
    CScrollList m_list;
    Point3 m_listOffset{};
    int m_listWidth = 0;
    std::vector<int> m_choices;
    uint8_t m_selectionTown = kNoTown;
    bool m_largeShip = false;
    std::vector<uint16_t> m_ships;
    CKestrelButton m_ok;
    int m_hovered = -1;
    int m_chosen = kNoChoice;
    CKestrelButton m_close;
    Point3 m_closeOffset{};
    IConvoyChooser* m_chooser = nullptr;
    CDialogParchment* m_text = nullptr;
    Rect m_listRect{};
    bool m_shown = false;
    bool m_loaded = false;
};

} // namespace velmora
