// The fleet list's settings in "scripts/parchment.ini": its table, its row
// and column buttons and where they stand. Its icons are the ship side
// menu's (list 20000, loaded while a game runs); its buttons wear the shared
// text buttons' looks of "scripts/buttons.ini" with captions of their own, in
// the shared buttons' dark ink: the plaques are pale.
#include "DataGen.h"
#include "ShipMenuArt.h"

#include <string>

namespace {

constexpr const char* kShipListButtonScript = "./scripts/buttons.ini";
constexpr int kShipListChart = 33;
// Button sections of the parchment script.
constexpr int kShipListGotoButton = 16130;
constexpr int kShipListDeleteButton = 16131;
constexpr int kShipListChangeButton = 16132;
constexpr int kShipListChange2Button = 16133;
// The shared templates' looks: template t's neutral look is animation
// 10 t, then hover and pressed; template 1 is 48 wide, template 2 64.
constexpr int kShipListRowLooks = 10;
constexpr int kShipListRowWidth = 48;
constexpr int kShipListChangeLooks = 20;
constexpr int kShipListChangeWidth = 64;
constexpr int kShipListButtonHeight = 24;

std::string ShipListButton(int id, int looks, int width, const char* caption) {
    const std::string n = std::to_string(looks);
    return "[Button" + std::to_string(id) + "]\r\nSize = " + std::to_string(width) + " " +
           std::to_string(kShipListButtonHeight) + "\r\nMotion = -1\r\nNeutral = " + n + "\r\nNFile = " + kShipListButtonScript +
           "\r\nHover = " + std::to_string(looks + 1) + "\r\nHFile = " + kShipListButtonScript + "\r\nPressed = " +
           std::to_string(looks + 2) + "\r\nPFile = " + kShipListButtonScript + "\r\nDisable = " + n + "\r\nDFile = " +
           kShipListButtonScript + "\r\nFontID = 1\r\nAlign = center\r\nTextCL = 0xFF2E1E10\r\nTextHL = 0xFF0020CC\r\n"
           "TextDI = 0xFF8C7C64\r\nText = " + caption + "\r\n\r\n";
}

bool GenerateShipListArt(datagen::DataGenContext& ctx) {
    using namespace shipmenu;
    auto id = [](int v) { return std::to_string(v); };
    std::string ini = "; The fleet list: name, type, place, condition and two switching columns\r\n"
                      "; (load and cargo value, or crew and strength); row buttons on the left.\r\n";
    ini += "[Chart" + id(kShipListChart) +
           "]\r\nColumns = 6\r\nRows = 1\r\nFontID = 1\r\nRowHeight = 18\r\nRowSpacing = 2\r\nHeadFontID = 1\r\n"
           "HeadHeight = 20\r\nPos = 0 0\r\nColumnSize = 90 56 104 34 36 50\r\nColumnSpacing = 4 4 4 4 4 0\r\n\r\n";
    ini += ShipListButton(kShipListGotoButton, kShipListRowLooks, kShipListRowWidth, "Ir");
    ini += ShipListButton(kShipListDeleteButton, kShipListRowLooks, kShipListRowWidth, "Borrar");
    ini += ShipListButton(kShipListChangeButton, kShipListChangeLooks, kShipListChangeWidth, "Armas");
    ini += ShipListButton(kShipListChange2Button, kShipListChangeLooks, kShipListChangeWidth, "Carga");
    ini += "[ShipList0]\r\nSunkenTexID = " + id(kSunkenId) + "\r\nSailingTexID = " + id(kSailingId) +
           "\r\nAnchorTexID = " + id(kAnchorId) + "\r\nKaptainTexID = " + id(kKaptainId) + "\r\nGoodsTexID = " +
           id(kFassId) + "\r\nMoneyTexID = " + id(kWarenwertId) + "\r\nWeaponsTexID = " + id(kKugelBigId) +
           "\r\nCrewTexID = " + id(kCrewSmallId) + "\r\nRepairTexID = " + id(kRepairId) + "\r\nBuildTexID = " +
           id(kRepairId) + "\r\nDeleteBtnID = " + id(kShipListDeleteButton) + "\r\nGotoBtnID = " + id(kShipListGotoButton) +
           "\r\nChangeBtnID = " + id(kShipListChangeButton) + "\r\nChangeBtn2ID = " + id(kShipListChange2Button) +
           "\r\nScrollbarID = 1\r\nChartID = " + id(kShipListChart) +
           "\r\nChartFile = ./scripts/parchment.ini\r\nButtonsXOffset = 4\r\nTitleYPos = 14\r\n"
           "Chart2DPos = 56 44 0\r\nCloseBtn2DPos = -44 -40 0\r\nChangeBtn2DPos = -120 -40 0\r\n\r\n";
    ctx.AddToFile("scripts/parchment.ini", ini);
    return true;
}

} // namespace

VELMORA_DATAGEN("ship-list-art", 23, GenerateShipListArt);
