#pragma once
// The tavern's menu (its title the town's tavern name): the persons the
// player can meet there, each a button that turns the tavern window to his
// page. Only the persons there for the player in this town show, and who is
// there is looked at again every frame. Choosing a person reserves him for
// the player, leaving him lets him go (both by command, so every machine
// agrees); the back room stands for the player's mission letters of the
// town, one at a time.

#include "buildings/BuildingMenu.h"
#include "world/Letter.h"

#include <array>
#include <cstdint>

namespace velmora {

class CTavernMenu : public CBuildingMenu {
public:
    static constexpr int kPersons = 10;
    static constexpr int kInteriorSet = 0;
    // The persons by their button (and page).
    static constexpr int kContact = 0;
    static constexpr int kTrader = 1;
    static constexpr int kSailors = 2;
    static constexpr int kCaptain = 3;
    static constexpr int kInformant = 4;
    static constexpr int kTraveller = 5;
    static constexpr int kArmsDealer = 6;
    static constexpr int kThief = 7;
    static constexpr int kPirate = 8;
    static constexpr int kBackRoom = 9;
    // The page that stands for leaving the tavern.
    static constexpr int kLeavePage = 10;
    static constexpr uint16_t kNoLetter = 0xFFFF;
    // The first chosen person leaves the picture clear above this line.
    static constexpr uint16_t kVeilLine = 225;
    // An informant sits in the tavern while the town's informant byte is
    // below this.
    static constexpr uint8_t kInformantLimit = 20;

    CTavernMenu();
    void ToggleSelf(Opener opener) override;
    void SlideIn() override;
    void SlideOut() override;
    // Also reached by a menu that unrolls again while it was rolling up,
    // which never slid in anew: who is there is looked at again from now.
    void OnOpened() override;

    // Who is there for the local player in the menu's town; `keep` (a
    // button, or -1) stays shown whatever the rules say.
    void UpdatePersonButtons(int keep = -1);
    // No person chosen, no letter held (the window ended a talk).
    void ClearPageButtons();
    // The same, and the next choice veils the picture again (after every
    // deal in the window).
    void ClearAndRefresh() override;

    // The mission letter the back room offers; an empty letter when none.
    CLetter GetSelectedLetter() const;
    uint16_t GetSelectedLetterIndex() const { return m_letter; }
    // Whether a letter is a tavern mission of the town that the local
    // player may still take up.
    bool IsLetterForPlayer(uint16_t letter) const;
    // The first such letter from `start` along the letters' links; kNoLetter
    // when there is none. The walk ends after as many steps as the pool
    // holds letters, so a damaged list cannot hold it.
    uint16_t FindLetterForPlayer(uint16_t start) const;
    // The qualifying letter after the one offered (from the player's first
    // letter again once the end is reached); kNoLetter when the offered one
    // is the only one.
    uint16_t FindNextLetter() const;
    // Offers the next letter in the back room and turns the window to it.
    void SelectNextLetter();

    // Command 82 for the person of `page`: let go for nobody, or reserved
    // for the local player on the chosen page.
    void ReleasePerson(int page);
    void ReservePerson();

    bool IsPresent(int person) const { return person >= 0 && person < kPersons && m_present[static_cast<size_t>(person)]; }
    int GetPresentCount() const { return m_presentCount; }

protected:
    std::string GetTitle() const override;
    std::string GetCaption(int button) const override;
    int GetInteriorSet() const override { return kInteriorSet; }
    void StartOpeningAnimations() override;
    bool ShowsButton(int button) const override { return IsPresent(button); }
    void PlaceButtons() override;
    void VeilPicture(int button) override;
    void OnPageChosen(int button) override;
    void UpdateOwnState() override;
    void UpdateAmbient() override;

private:
    uint32_t LocalMerchant() const;
    uint16_t FirstLetterOfPlayer() const;
    // The value a command 82 carries for the person of `page`.
    int32_t PersonValue(int page) const;
    void QueuePersonCommand(int32_t value, int32_t merchant, int32_t page) const;
    void LayOutPresent();

    std::array<bool, kPersons> m_present{};
    int m_presentCount = 0;
    // Set while the menu rolls up and stays closed; nothing is looked at then.
    bool m_closing = true;
    uint16_t m_letter = kNoLetter;
    uint8_t m_pageBefore = kNoPage;
};

} // namespace velmora
