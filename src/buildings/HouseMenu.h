#pragma once
// The side menu of a dwelling house. It has no window and no picture of the
// inside: it tells whose the house is, its size or how far its building has
// come, and how the town's people of each class are housed; to the owner it
// shows the rent of the house's class, his houses' rents and the weekly tax,
// and lets him change the rent, pull the house down or sell it at the
// guild's house auction. The two questions that pull down or sell a
// building, and the command that follows a "Sí", are shared with the
// workshop and warehouse menus.

#include "2DLib/KestrelButton.h"
#include "buildings/TileMenu.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CDialogParchment;
class CGameState;
class CTown;

// A question about pulling down or selling a building. The question keeps
// its own copy, the tile by value: the menu may drop its tile record while
// the question waits for an answer.
struct BuildingDecision {
    BuildingTile tile;
    uint8_t owner = 255;
    uint8_t town = 0;
    bool auction = false;
    uint16_t item = 0xFFFF;
};

// The building standing at a tile: its item in the town's array, owner
// (255 the town), kind and whether it is still being built.
struct FoundBuilding {
    uint16_t item = 0xFFFF;
    uint8_t owner = 255;
    uint8_t kind = 255;
    bool underConstruction = false;
    bool found() const { return item != 0xFFFF; }
};

// How one owner and the whole town are housed, per class in the offices'
// order (0 brick, 1 stone, 2 wood).
struct HouseFigures {
    std::array<int32_t, 3> ownerHouses{};
    std::array<int32_t, 3> ownerInhabitants{};
    std::array<int32_t, 3> ownerCapacity{};
    std::array<int32_t, 3> townInhabitants{};
    std::array<int32_t, 3> townCapacity{};
    std::array<int32_t, 3> townHouses{};
    bool operator==(const HouseFigures&) const = default;
};

class CHouseMenu : public CTileMenu {
public:
    static constexpr int kClasses = 3;
    static constexpr uint8_t kTownOwned = 255;
    // Per class in the offices' order (brick, stone, wood).
    static constexpr std::array<int32_t, kClasses> kPersonsPerHouse = {80, 140, 280};
    static constexpr std::array<int32_t, kClasses> kRentBase = {274, 141, 54};
    static constexpr std::array<int32_t, 5> kRentFactor = {0, 64, 128, 142, 166};
    static constexpr int kMaxRentLevel = 4;
    static constexpr int32_t kHouseTax = 280;
    // The pickaxe and the auctioneer's gavel of the building windows'
    // script; the rent steppers are the shared buttons' smallest.
    static constexpr const char* kGiveUpScript = "./scripts/BuildingParchment.ini";
    static constexpr int kDemolishSection = 3;
    static constexpr int kAuctionSection = 4;
    static constexpr int kRentButtonSection = 0;
    static constexpr int kGiveUpInset = 9;
    static constexpr int kRentButtonTop = 58;
    static constexpr int kRentButtonInset = 20;
    static constexpr int kButtonDepth = 100;
    static constexpr int kTextInset = 20;
    static constexpr int kLineStep = 20;

    CHouseMenu();
    ~CHouseMenu() override;

    bool Load(std::string file, int section) override;
    void Update() override;
    void SlideIn() override;
    void SlideOut() override;
    void OnClosed() override;
    void OnOpened() override;
    void OnMoved() override;

    // Finds the house again and reads its owner's and the town's figures.
    void RefreshInfo();
    // The game's end: the buttons to their first state, the tile dropped.
    void ReleaseControls();

    // ---- The questions the three menus share ----
    // Each asks one question at a time: while one of them shows, another
    // click asks nothing.
    static void ConfirmDemolish(BuildingDecision decision);
    static void ConfirmAuction(BuildingDecision decision);
    // The answer: "Sí" (the first button) posts 38 or 40 {town, owner,
    // column, row} and rolls the side menu up; anything else posts nothing.
    static void PostDecision(const BuildingDecision& decision, int result);
    static bool QuestionShowing();
    // The shared text parchment the questions show in (not owned).
    static void SetTextParchment(CDialogParchment* parchment);

    // ---- Figures and texts ----
    static int32_t WeeklyRent(int level, int houseClass, int32_t inhabitants);
    // Inhabitants in percent of the room; 0 where there is no room.
    static int32_t Occupancy(int32_t inhabitants, int32_t capacity);
    static int32_t WeeklyTax(int32_t houses) { return kHouseTax * houses; }
    // The rent class of a house kind: 0 brick (21-23), 1 stone, 2 wood.
    static int RentClassOfKind(int kind);
    static std::string_view ClassName(int houseClass);
    // What a building's construction status says: that it is being built or
    // waits for builders, then how long or where it stands in the queue.
    static std::vector<std::string> ConstructionLines(int32_t status);
    // Those lines placed from `y` down in a column `width` wide, each under
    // the last as far as that one wraps (a menu is narrow: the builders'
    // waiting line takes three rows); gives where the next line goes.
    static int PlaceConstructionLines(std::vector<MenuLine>& lines, int32_t status, int x, int y, int width);
    // "<title> <first name> <family name>" of a merchant owner, or that the
    // town owns the building.
    static std::string OwnerLine(const CGameState& state, uint8_t owner);
    // Among the offices' buildings of the town, then among its own.
    static FoundBuilding FindBuildingAt(const CGameState& state, const CTown& town, const BuildingTile& tile);
    static HouseFigures ReadFigures(const CGameState& state, const CTown& town, uint8_t owner);
    // The town lets a building go: not outside the walls of a besieged
    // town, nor while it waits in a house auction.
    static bool MayGiveUp(const CGameState& state, const CTown& town, const BuildingTile& tile, uint16_t item);
    static bool InTownGuild(const CGameState& state, uint16_t merchant, uint8_t town);
    static uint16_t LocalPlayer();

    std::vector<MenuLine> ComposeStatus() const override;

    uint8_t GetOwner() const { return m_owner; }
    uint8_t GetKind() const { return m_kind; }
    int32_t GetConstructionStatus() const { return m_status; }
    bool IsUnderConstruction() const { return m_underConstruction; }
    int GetRentLevel() const { return m_rentLevel; }
    const HouseFigures& GetFigures() const { return m_figures; }
    CKestrelButton& GetDemolishButton() { return m_demolish; }
    CKestrelButton& GetAuctionButton() { return m_auction; }
    CKestrelButton& GetRentDown() { return m_rentDown; }
    CKestrelButton& GetRentUp() { return m_rentUp; }

protected:
    // A house of anyone's at the tile.
    bool ReadBuilding() override;
    std::string_view MenuTitle() const override { return ClassName(RentClass()); }

private:
    bool OwnedByPlayer() const;
    int RentClass() const { return RentClassOfKind(m_kind); }
    int ReadRentLevel() const;
    void PlaceGiveUpButtons();
    void ShowRentButtons();
    void EnableGiveUpButtons();

    CKestrelButton m_demolish;
    CKestrelButton m_auction;
    CKestrelButton m_rentDown;
    CKestrelButton m_rentUp;
    uint8_t m_owner = kTownOwned;
    uint8_t m_kind = 27;
    uint16_t m_item = 0xFFFF;
    int32_t m_status = 0;
    bool m_underConstruction = false;
    HouseFigures m_figures;
    int m_rentLevel = 0;
};

} // namespace velmora
