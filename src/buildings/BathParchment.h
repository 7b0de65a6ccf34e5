#pragma once
// The bath house's window beside its menu. Page 0 is the bath itself: the
// player's last bath is recorded (command 57) when he leaves the tub for a
// councillor or closes the window. Pages 1 to 4 of the menu are the
// councillors bathing that day; the window shows one of them (its page 1),
// lets the player offer him money and shows his answer (its page 2): a sum
// that reaches his price buys his favour (command 66), a smaller one only
// offends him (command 67) and he will not listen again before another day.
// The window reads the game each frame and changes it only by command.

#include "2DLib/KestrelButton.h"
#include "2DLib/ListValue.h"
#include "2DLib/NumericEditBox.h"
#include "buildings/BuildingParchment.h"
#include "parchments/FormattedText.h"

#include <array>
#include <cstdint>
#include <string>

namespace velmora {

class CMerchant;
class CTown;

class CBathParchment : public CBuildingParchment {
public:
    static constexpr const char* kSection = "Badparchment";
    // The amount field's section ("TextBox4") in the building windows' file.
    static constexpr int kAmountBox = 4;
    // Water poured into the tub, from the bath house's sound list.
    static constexpr int kBathSample = 7000;
    static constexpr int kSoundList = 7000;
    static constexpr int kMoneySymbol = 16014;
    // The window's own pages.
    static constexpr int kBathPage = 0;
    static constexpr int kTalkPage = 1;
    static constexpr int kAnswerPage = 2;
    static constexpr int kCouncillors = 4;
    // Answers to a bribe.
    static constexpr uint8_t kTaken = 0;
    static constexpr uint8_t kTakenGladly = 1;
    static constexpr uint8_t kRefused = 2;
    // No councillor takes more than this at once; the field steps by 1000.
    static constexpr int kMostBribe = 999'999;
    static constexpr int kBribeStep = 1000;
    static constexpr uint32_t kDisabledInk = 0xFF404040;
    static constexpr uint32_t kInk = 0xFF000000;
    // The picture stays clear above this line while a councillor talks.
    static constexpr uint16_t kTalkVeil = 200;
    // Whole days since the last bath that read as "still wet" (below) and
    // "at last" (above).
    static constexpr uint32_t kStillWetTicks = 6 * 256;
    static constexpr uint32_t kAtLastTicks = 21 * 256;
    // What the elapsed time since the last bath makes the player feel.
    enum class BathMood { StillWet, Refreshed, AtLast };

    CBathParchment();
    ~CBathParchment() override;

    std::string GetClassName() const override { return "CBathParchment"; }
    // "Bestaet2DPos" of section "Badparchment", the amount field
    // ("TextBox4") and the bath's sound list.
    bool Load(std::string file, int section) override;
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void Open() override;
    void Close() override;
    void Update() override;
    // 0 the bath; 1 to 4 the menu's councillors.
    void SetPage(int page) override;
    void ReleaseControls() override;

    // The feeling of a bath at `now` after one at `lastBath`: a merchant
    // who never bathed (tick 0) or whose last bath lies in the future has
    // waited more than three weeks.
    static BathMood MoodAfter(uint32_t now, int32_t lastBath);
    // The caption and the text block of the page shown, as a player reads
    // them (markup included); empty while no page is shown.
    std::string Caption() const;
    std::string PageText() const;

    int GetCouncillor() const { return m_councillor; }
    uint8_t GetAnswer() const { return m_answer; }
    int32_t GetLastBath() const { return m_lastBath; }
    bool IsBathPending() const { return m_bathPending; }
    bool AreControlsShown() const { return m_controlsShown; }
    bool WasTalkedTo(int councillor) const;
    CKestrelButton& GetBribeButton() { return m_bribe; }
    CKestrelButton& GetMinusButton() { return m_minus; }
    CKestrelButton& GetPlusButton() { return m_plus; }
    CNumericEditBox& GetAmountField() { return m_amount; }

private:
    const CMerchant* Player() const;
    const CTown* ShownTown() const;
    // The bath of the pending visit, recorded at the present tick.
    void RecordBath();
    void ShowControls(bool shown);
    void FollowCash();
    void UpdateTalk();
    void Bribe();

    CKestrelButton m_bribe, m_minus, m_plus;
    CNumericEditBox m_amount;
    CListValue m_amountValue;
    mutable CFormattedText m_text;
    std::array<int, 3> m_bribeOffset{};
    int32_t m_lastBath = 0;
    uint32_t m_lastOpen = 0;
    uint8_t m_councillor = 0;
    uint8_t m_answer = kTaken;
    std::array<uint8_t, kCouncillors> m_talked{};
    bool m_controlsShown = false;
    bool m_bribeDone = false;
    bool m_bathPending = false;
    bool m_loaded = false;
};

} // namespace velmora
