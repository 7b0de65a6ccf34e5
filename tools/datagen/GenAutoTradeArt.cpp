// The automatic-route editor's settings:
// - "scripts/parchment.ini": section "Autotradeparchment0", the amount and
//   price boxes ("TextBox0") and the two legend pictures (town trade,
//   office trade) taken from the trade window's market and office pictures.
// - "scripts/autotrade.ini": the editor's table (20 goods rows of 10
//   columns), the goods' drag handle and the four action buttons on the
//   shared leather plaque.
#include "DataGen.h"
#include "Image.h"

#include <string>

namespace {

constexpr const char* kAutoTradeChartScript = "./scripts/autotrade.ini";
constexpr const char* kAutoTradeButtonScript = "./scripts/buttons.ini";
constexpr int kAutoTradeChartId = 0;
constexpr int kAutoTradeDragId = 1;
constexpr int kAutoTradeAnKontorId = 2;
constexpr int kAutoTradeAnStadtId = 3;
constexpr int kAutoTradeVonKontorId = 4;
constexpr int kAutoTradeVonStadtId = 5;
// The legends' pictures in the parchment script, and the trade window's
// market and office pictures they show.
constexpr int kAutoTradeTownLegend = 1140;
constexpr int kAutoTradeOfficeLegend = 1141;
constexpr int kAutoTradeMarketPicture = 16045;
constexpr int kAutoTradeOfficePicture = 16044;
constexpr int kAutoTradeLegendWidth = 32;
constexpr int kAutoTradeLegendHeight = 24;
// The 48-pixel plaque's looks in the shared buttons' script.
constexpr int kAutoTradePlaqueAnim = 20;
constexpr int kAutoTradePlaqueWidth = 64;
constexpr int kAutoTradeRowHeight = 22;
// The amount and price boxes; the amount's column holds its box and the
// 16-pixel unit symbol.
constexpr int kAutoTradeBoxWidth = 34;

std::string AutoTradeActionButton(int id, const char* caption) {
    const std::string n = std::to_string(kAutoTradePlaqueAnim), s = kAutoTradeButtonScript;
    return "[Button" + std::to_string(id) + "]\r\nSize = " + std::to_string(kAutoTradePlaqueWidth) + " " +
           std::to_string(kAutoTradeRowHeight) + "\r\nMotion = -1\r\nNeutral = " + n + "\r\nNFile = " + s +
           "\r\nHover = " + std::to_string(kAutoTradePlaqueAnim + 1) + "\r\nHFile = " + s +
           "\r\nPressed = " + std::to_string(kAutoTradePlaqueAnim + 2) + "\r\nPFile = " + s + "\r\nDisable = " + n +
           "\r\nDFile = " + s + "\r\nFontID = 1\r\nAlign = center\r\nTextCL = 0xFFF0E0B8\r\nTextHL = 0xFFFFFFFF\r\n"
           "TextDI = 0xFF8C7C64\r\nText = " + caption + "\r\n\r\n";
}

bool GenerateAutoTradeArt(datagen::DataGenContext& ctx) {
    std::string ini = "; The automatic-route editor: its table, the goods' drag handle and the\r\n"
                      "; four action buttons (to the office, sell, from the office, buy).\r\n";
    // Columns: good, action, amount -, amount, unit, amount +, min/max,
    // price -, price, price +.
    ini += "[Chart" + std::to_string(kAutoTradeChartId) +
           "]\r\nColumns = 10\r\nRows = 20\r\nFontID = 1\r\nRowHeight = " + std::to_string(kAutoTradeRowHeight) +
           "\r\nRowSpacing = 0\r\nHeadFontID = 1\r\nHeadHeight = 18\r\nPos = 0 0\r\n"
           "ColumnSize = 96 64 32 52 16 32 28 32 40 32\r\nColumnSpacing = 2 4 1 1 1 4 2 1 1 0\r\n\r\n";
    ini += "[Button" + std::to_string(kAutoTradeDragId) + "]\r\nSize = 96 " + std::to_string(kAutoTradeRowHeight) +
           "\r\nMotion = -1\r\nNeutral = -1\r\nHover = -1\r\nPressed = -1\r\nDisable = -1\r\nFontID = 1\r\n"
           "Align = left\r\nTextOffs = 2 3\r\nTextCL = 0xFF006700\r\nTextHL = 0xFF0020CC\r\nTextDI = 0xFF006700\r\n\r\n";
    ini += AutoTradeActionButton(kAutoTradeAnKontorId, "a oficina");
    ini += AutoTradeActionButton(kAutoTradeAnStadtId, "Venta");
    ini += AutoTradeActionButton(kAutoTradeVonKontorId, "de oficina");
    ini += AutoTradeActionButton(kAutoTradeVonStadtId, "Compra");
    ctx.AddToFile("scripts/autotrade.ini", ini);

    std::string parchment = "; The automatic-route editor and its two legends.\r\n";
    parchment += "[Autotradeparchment0]\r\nChartID = " + std::to_string(kAutoTradeChartId) +
                 "\r\nDragButtonID = " + std::to_string(kAutoTradeDragId) +
                 "\r\nAnKontorButtonID = " + std::to_string(kAutoTradeAnKontorId) +
                 "\r\nAnStadtButtonID = " + std::to_string(kAutoTradeAnStadtId) +
                 "\r\nVonKontorButtonID = " + std::to_string(kAutoTradeVonKontorId) +
                 "\r\nVonStadtButtonID = " + std::to_string(kAutoTradeVonStadtId) +
                 "\r\nLegende1ID = " + std::to_string(kAutoTradeTownLegend) +
                 "\r\nLegende2ID = " + std::to_string(kAutoTradeOfficeLegend) +
                 "\r\nOffsetX = 16\r\nOffsetY = 44\r\nFontID = 1\r\nChartFile = " + kAutoTradeChartScript +
                 "\r\nClose2DPos = 0 540 0\r\nPrevCityPos = 28 540 0\r\n\r\n";
    // The amount and price boxes (text box 0 of the parchment script): wide
    // enough for "Máx." and "10000" in the table's font, right-aligned, so
    // that the amount stands left of the unit symbol at its column's edge.
    parchment += "[TextBox0]\r\nSize = " + std::to_string(kAutoTradeBoxWidth) + " " +
                 std::to_string(kAutoTradeRowHeight) +
                 "\r\nBackground = 0x40FFF8E0\r\nFont = 1\r\nTextColor = 0xFF000000\r\n"
                 "TextHLColor = 0xFF000000\r\nHAlign = right\r\nDecoration = 0 0 0 0\r\n\r\n";
    parchment += datagen::PictureSection(kAutoTradeTownLegend, kAutoTradeMarketPicture, 0, kAutoTradeLegendWidth,
                                         kAutoTradeLegendHeight, kAutoTradeButtonScript, 1);
    parchment += datagen::PictureSection(kAutoTradeOfficeLegend, kAutoTradeOfficePicture, 0, kAutoTradeLegendWidth,
                                         kAutoTradeLegendHeight, kAutoTradeButtonScript, 1);
    ctx.AddToFile("scripts/parchment.ini", parchment);
    return true;
}

} // namespace

VELMORA_DATAGEN("auto-trade art", 42, GenerateAutoTradeArt);
