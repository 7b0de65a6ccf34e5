// The trading office window's settings:
// - "scripts/BuildingParchment.ini": section "Kontorparchment" (its table
//   layout and where the administrator's button sits), the order rows'
//   number boxes (text box 1) and the reserve mark (animation 12, the
//   route-convoy picture of the building windows' list).
// - "scripts/parchment.ini": the order rows' mode buttons, sell (button 7)
//   and buy (button 9), on the shared leather plaque of captions up to 48
//   pixels.
#include "DataGen.h"
#include "Image.h"

#include <string>

namespace {

constexpr const char* kOfficeScript = "./scripts/BuildingParchment.ini";
constexpr const char* kOfficeButtonScript = "./scripts/buttons.ini";
constexpr int kOfficePaperWidth = 425;
// The wide text plaque of the shared buttons.
constexpr int kOfficeWideButton = 176;
constexpr int kOfficeAdministratorTop = 480;
// The 48-pixel plaque's looks in the shared buttons' script.
constexpr int kOfficePlaqueAnim = 20;
constexpr int kOfficePlaqueWidth = 64;
constexpr int kOfficePlaqueHeight = 24;
constexpr int kOfficeReservePicture = 32011;
constexpr int kOfficeReserveSize = 16;

std::string OfficeModeButton(int id, const char* caption) {
    const std::string n = std::to_string(kOfficePlaqueAnim), s = kOfficeButtonScript;
    return "[Button" + std::to_string(id) + "]\r\nSize = " + std::to_string(kOfficePlaqueWidth) + " " +
           std::to_string(kOfficePlaqueHeight) + "\r\nMotion = -1\r\nNeutral = " + n + "\r\nNFile = " + s +
           "\r\nHover = " + std::to_string(kOfficePlaqueAnim + 1) + "\r\nHFile = " + s +
           "\r\nPressed = " + std::to_string(kOfficePlaqueAnim + 2) + "\r\nPFile = " + s + "\r\nDisable = " + n +
           "\r\nDFile = " + s + "\r\nFontID = 1\r\nAlign = center\r\nTextCL = 0xFFF0E0B8\r\nTextHL = 0xFFFFFFFF\r\n"
           "TextDI = 0xFF8C7C64\r\nText = " + caption + "\r\n\r\n";
}

bool GenerateOfficeArt(datagen::DataGenContext& ctx) {
    std::string ini = "; The trading office window.\r\n";
    ini += "[Kontorparchment]\r\nChartFile = " + std::string(kOfficeScript) + "\r\nBestaet2DPos = " +
           std::to_string((kOfficePaperWidth - kOfficeWideButton) / 2) + " " +
           std::to_string(kOfficeAdministratorTop) + " 100\r\n\r\n";
    ini += "[TextBox1]\r\nSize = 34 18\r\nBackground = 0x40FFF8E0\r\nFont = 1\r\nTextColor = 0xFF000000\r\n"
           "TextHLColor = 0xFF000000\r\nHAlign = right\r\nDecoration = 0 0 0 0\r\n\r\n";
    ini += datagen::PictureSection(12, kOfficeReservePicture, 0, kOfficeReserveSize, kOfficeReserveSize, kOfficeScript,
                                   1);
    ctx.AddToFile("scripts/BuildingParchment.ini", ini);
    ctx.AddToFile("scripts/parchment.ini", "; The trading office's order modes.\r\n" +
                                               OfficeModeButton(7, "Venta") + OfficeModeButton(9, "Compra"));
    return true;
}

} // namespace

VELMORA_DATAGEN("office art", 41, GenerateOfficeArt);
