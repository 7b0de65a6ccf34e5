#pragma once
// The market hall's table of the town's market, goods 0 to 19, drawn over
// the veiled picture of the hall: its stock with the price of buying and of
// selling one unit (page 0), its stock with a week of the town's and the
// offices' production (page 1), and its stock with a week of the citizens'
// and the factories' consumption (page 2). It only shows; it sends nothing.

#include "buildings/BuildingParchment.h"
#include "common/Goods.h"
#include "parchments/FormattedText.h"

#include <array>
#include <cstdint>
#include <string>

namespace velmora {

class CGameState;
class CTown;

class CMarketHallParchment : public CBuildingParchment {
public:
    // The building windows' pictures: texture list 32000 of their script.
    static constexpr int kResourceList = 32000;
    static constexpr int kPages = 3;
    static constexpr int kRows = kTradeGoodsCount;
    static constexpr int kNameRight = 100;
    static constexpr int kHeadingTop = 50;
    static constexpr int kRowsTop = 70;
    static constexpr int kRowStep = 20;
    // A changed figure repaints the table from here rightward.
    static constexpr int kFiguresLeft = 60;
    static constexpr int kNoteGap = 30;
    // The consumption page's note stands that gap below the last row's top,
    // so that its line ends inside the parchment.
    static constexpr int NoteTop() { return kRowsTop + (kRows - 1) * kRowStep + kNoteGap; }
    static constexpr int kSymbolGap = 2;
    // The ledger sheet the table is written on: from the longest good's
    // name to the last column's symbol, from the headings to the last row,
    // or to the consumption page's note.
    static constexpr int kLedgerLeft = 16;
    static constexpr int kLedgerRight = 368;
    static constexpr int kLedgerTop = kHeadingTop - 6;
    // The consumption page's note keeps this far inside the ledger's sides.
    static constexpr int kNoteInset = 4;
    static constexpr int LedgerBottom(int page) {
        return page == 2 ? NoteTop() + 26 : kRowsTop + kRows * kRowStep + 6;
    }
    static constexpr int kDaysInWeek = 7;

    // The figures of one page, a row per good.
    struct Figures {
        std::array<int32_t, kRows> a{}, b{}, c{};
        // Page 1: whether the town makes the good itself.
        std::array<bool, kRows> townMakes{};
        bool operator==(const Figures&) const = default;
    };

    CMarketHallParchment();
    ~CMarketHallParchment() override;

    // Loads the building windows' texture list of the file; reads no key.
    bool Load(std::string file, int section) override;
    using CDrawable::Draw;
    void Draw(RenderTarget frame, Point3 origin) override;
    void Update() override;
    void Open() override;
    void Close() override;
    void ReleaseControls() override;

    const Figures& GetFigures() const { return m_figures; }

    static Figures Compute(const CGameState& state, int town, int page);
    // Whether the town itself makes the good: a unit of its trade at work,
    // or for oil the town's own fishing yield.
    static bool TownMakesGood(const CTown& town, int good);
    static std::string Caption(int page);

private:
    void DrawPage(int x, int y) const;

    CFormattedText m_text;
    Figures m_figures;
    std::string m_file;
    bool m_listLoaded = false;
};

} // namespace velmora
