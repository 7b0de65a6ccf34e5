// The money lender's texts: what each state of the window says, drawn over
// the veiled picture of the lender's room, or written down for PageTexts.
#include "buildings/BankParchment.h"

#include "2DLib/TextLayout.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "buildings/BuildingTexts.h"
#include "common/Cp1252.h"
#include "common/RankTitles.h"
#include "parchments/ParchmentPainter.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>

namespace velmora {

namespace {

// The alignment and font numbers are handed to the painter as they stand. Money also compares
// against kBankAlignRight to find where a sum ends, so a new alignment needs a look there too.
constexpr int kBankAlignLeft = 1;
constexpr int kBankAlignRight = 2;
constexpr int kBankAlignCentre = 3;
constexpr int kBankHeadingFont = 0;
constexpr int kBankRowFont = 1;
constexpr int kBankLineGap = 20;
constexpr int kBankSymbolGap = 2;
// Byte positions inside a loan event. The total is read as four bytes from 8, so it covers 8 to
// 11; the others are single bytes. They must agree with the places where the event is filled,
// because nothing here checks them.
constexpr size_t kBankEventTotal = 8;
constexpr size_t kBankEventDebtor = 17;
constexpr size_t kBankEventTown = 20;
constexpr size_t kBankEventRank = 21;
constexpr size_t kBankEventFirstName = 22;
constexpr size_t kBankEventFamilyName = 23;
// A debtor byte of 255 marks a townsperson; another value is taken as a merchant's index.
constexpr uint8_t kBankTownsperson = 255;
constexpr uint8_t kBankFemaleName = 0x80;

// Indexed by the loan level, 0 to 4. WriteChooseInterest clamps to kTopLoanLevel, so raising that
// constant above 4 needs more names here.
const std::array<std::string_view, 5> kBankLevelNames = {"Muy bajo"_cp, "Bajo"_cp, "Normal"_cp, "Alto"_cp,
                                                         "Muy alto"_cp};

// Texts (string views of the CP1252 literals among them) are copied into
// strings that end in a zero before they reach the format.
template <class T> auto BankHeld(const T& v) {
    // Numbers pass through unchanged. Everything else must convert to a string view and is copied,
    // since a view need not end in a zero and %s would read past it. A null char pointer must not
    // be given.
    if constexpr (std::is_arithmetic_v<T>) return v;
    else return std::string(std::string_view(v));
}
// Returns a pointer into the held string, so that string has to outlive the snprintf call that
// uses it.
template <class T> auto BankPassed(const T& v) {
    if constexpr (std::is_same_v<T, std::string>) return v.c_str();
    else return v;
}
// The format is known only at run time, so its conversions must be matched to the arguments by
// hand: %s for texts, %i for ints, %f for doubles.
template <class... Held> std::string BankFormatHeld(const std::string& format, const Held&... held) {
    // The first pass writes nothing and returns the length needed. With "%i%%" and 25 it gives 3,
    // so the string gets 3 characters and the second pass may write 4 bytes, the last being the
    // closing zero in the string's own end slot. An empty result or a format error gives an empty
    // string.
    const int n = std::snprintf(nullptr, 0, format.c_str(), BankPassed(held)...);
    if (n <= 0) return {};
    std::string s(static_cast<size_t>(n), '\0');
    std::snprintf(s.data(), s.size() + 1, format.c_str(), BankPassed(held)...);
    return s;
}
// The copies made by BankHeld are temporaries that live until the end of this whole expression,
// which keeps the pointers taken in BankFormatHeld valid during both passes.
template <class... Args> std::string BankText(std::string_view format, const Args&... args) {
    return BankFormatHeld(std::string(format), BankHeld(args)...);
}

// A name put into a marked-up block: a backslash would start markup.
std::string BankPlainName(std::string_view name) {
    // The personal and town names in the Block texts below go through here. Names written with
    // Line are passed on unchanged.
    std::string s(name);
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

} // namespace

// States outside 0 to 10, kClosed among them, give an empty view.
std::string_view CBankParchment::Caption(int state) {
    // The order must follow the Phase values. The result states repeat the caption of the page
    // they belong to: 6 as 0, 7 as 1, 8 as 3, and both 9 and 10 as 2.
    static const std::array<std::string_view, 11> captions = {
        "Contratar préstamo"_cp,          "Liquidar préstamo"_cp,          "Conceder préstamo"_cp,
        "Comprar acciones de empresa"_cp, "Vender acciones de empresa"_cp, "Préstamos concedidos."_cp,
        "Contratar préstamo"_cp,          "Liquidar préstamo"_cp,          "Comprar acciones de empresa"_cp,
        "Conceder préstamo"_cp,           "Conceder préstamo"_cp};
    return state >= 0 && state < static_cast<int>(captions.size()) ? captions[static_cast<size_t>(state)]
                                                                   : std::string_view{};
}

std::string_view CBankParchment::RankWord(int rank) { return LetterRankTitle(rank); }

std::string_view CBankParchment::BorrowerArticle(const CLoanTerms& terms, bool capital) const {
    // This first guess holds for townspeople. For a merchant it is overwritten below, so the bit
    // in his name index has no effect: borrower 255 with first name 0x85 gives "La", while
    // borrower 3 with the same name follows isMale.
    bool female = (terms.firstName & kBankFemaleName) != 0;
    if (terms.borrower != kBankTownsperson) {
        // An index beyond the merchant count gives no merchant, and the article then falls back to
        // the masculine form.
        const CMerchant* m = terms.borrower < State().world.GetMerchantCount() ? State().world.GetMerchant(terms.borrower)
                                                                               : nullptr;
        female = m && m->isMale == 0;
    }
    return female ? (capital ? "La" : "la") : (capital ? "El" : "el");
}

// Fills in just the two fields that BorrowerArticle reads, so loan events and loan terms follow
// one rule. If that method comes to need another field, it must be copied here as well.
std::string_view CBankParchment::LoanArticle(const CEvent& loan, bool capital) const {
    CLoanTerms t;
    t.borrower = loan.U8At(kBankEventDebtor);
    t.firstName = loan.U8At(kBankEventFirstName);
    return BorrowerArticle(t, capital);
}

// Hovering wins over selection when both fall on the same row. The row is an index into the page's
// list, not a place on the screen, so scrolled pages must pass the list index. The value -1 in
// either member matches no row.
uint32_t CBankParchment::RowInk(int row) const {
    if (row == m_hover) return kHoverInk;
    return row == m_selected ? kSelectedInk : kInk;
}

// Draws the window's texts, or writes them down in order.
struct CBankParchment::Writer {
    // When this is set, texts are collected and nothing is drawn; when it is null, they are drawn
    // and Block needs `formatted`. Both pointers are borrowed from the caller.
    std::vector<std::string>* out = nullptr;
    CFormattedText* formatted = nullptr;

    void Line(int font, int align, int x, int y, std::string_view text, uint32_t ink) const {
        if (out) out->emplace_back(text);
        else ParchmentPainter().Text(font, align, x, y, text, ink);
    }
    // A sum and its currency symbol 2 pixels right of it (of its right end
    // when right-aligned); the x just right of the symbol.
    int Money(int font, int align, int x, int y, std::string_view text, uint32_t ink) const {
        // When collecting, "\C" stands in for the symbol that would be drawn as a picture, the
        // same mark the blocks use within their text. The x comes back unmoved, as positions do
        // not matter then.
        if (out) {
            out->emplace_back(std::string(text) + "\\C");
            return x;
        }
        ParchmentPainter().Text(font, align, x, y, text, ink);
        // A right-aligned text already ends at x, so its width must not be added. A left-aligned
        // sum 30 pixels wide at x 100 ends at 130, its symbol starts at 132, and with a symbol 12
        // wide the result is 144. The symbol follows the whole text, so callers must put the sum
        // last in it.
        const int end = align == kBankAlignRight ? x : x + DefaultTextMetrics().TextWidth(font, text);
        DrawPicture(kMoneySymbolId, 0, end + kBankSymbolGap, y);
        int w = 0, h = 0;
        PictureSize(kMoneySymbolId, 0, w, h);
        return end + kBankSymbolGap + w;
    }
    // A marked-up block; the y below it.
    int Block(std::string_view markup, int x, int y, int width, uint32_t ink) const {
        // Nothing is laid out when collecting, so the block counts as one line of 20 pixels.
        // Callers that stack blocks go on with that value.
        if (out) {
            out->emplace_back(markup);
            return y + kBankLineGap;
        }
        return formatted->Draw(markup, x, y, width, 0, ink);
    }
};

// Runs the same writers as Draw, so the two cannot say different things. Lists give just the rows
// at the current scroll position, and a closed window gives a single empty string, its caption.
std::vector<std::string> CBankParchment::PageTexts() const {
    std::vector<std::string> texts;
    Writer w{&texts, &m_text};
    WritePage(w);
    return texts;
}

void CBankParchment::Draw(RenderTarget frame, Point3 origin) {
    if (!IsShown() || !IsVisible() || m_state == kClosed) return;
    const int x = GetX() + origin.x, y = GetY() + origin.y;
    if (!ParchmentPainter().IsInClip(Rect{x, y, x + GetWidth(), y + GetHeight()})) return;
    // Without a frame the current render target is used and `previous` stays 0, which leaves the
    // target alone at the end as well.
    const int previous = frame ? rdx_SetRenderDest(frame) : 0;
    // The constant colour is shared drawing state. It is read before the caption is drawn and put
    // back after the texts, so the inks used here do not carry over to later drawing.
    const uint32_t colour = rdx_GetConstantColor();
    DrawCaptionWithShadow(Caption(m_state), *this);
    Writer w{nullptr, &m_text};
    WritePage(w);
    rdx_SetConstantColor(colour);
    if (previous) rdx_SetRenderDest(previous);
}

void CBankParchment::WritePage(Writer& w) const {
    // Draw paints the caption itself, with a shadow, so it is added here only when collecting.
    // Adding it in both cases would show it twice.
    if (w.out) w.out->emplace_back(Caption(m_state));
    switch (m_state) {
    case kTakeLoan: WriteTakeLoan(w); break;
    case kRepayLoan: WriteRepayLoan(w); break;
    case kGrantLoan: WriteGrantLoan(w); break;
    case kBuyShares: WriteBuyShares(w); break;
    case kSellShares: WriteSellShares(w); break;
    case kGrantedLoans: WriteGrantedLoans(w); break;
    case kLoanReceived: WriteLoanReceived(w); break;
    case kLoanRepaid: WriteLoanRepaid(w); break;
    case kSharesBought: WriteSharesBought(w); break;
    // The choice and its confirmation share one writer and differ in the terms shown: m_chosen
    // while the interest is being set, m_kept once the loan is granted. The checks on office and
    // cash inside it apply to both.
    case kChooseInterest: WriteChooseInterest(w, m_chosen); break;
    case kGrantConfirmed: WriteChooseInterest(w, m_kept); break;
    default: break;
    }
}

void CBankParchment::WriteTakeLoan(Writer& w) const {
    const int x = GetX(), ox = x + 50, oy = GetY() + GetHeight() / 2 - 50;
    // Too many debts come before whatever m_offerCount says, so neither offers nor refusal codes
    // appear then.
    if (m_debtCount >= kMostDebts) {
        w.Line(kBankRowFont, kBankAlignLeft, ox, oy, "\"Deberías devolver este préstamo"_cp, kInk);
        w.Line(kBankRowFont, kBankAlignLeft, ox, oy + kBankLineGap, "antes de solicitar uno nuevo.\"", kInk);
        return;
    }
    // Zero and both negative codes share the heading that nothing can be offered. The codes then
    // add their reason 30 pixels lower, while zero leaves the heading alone.
    if (m_offerCount >= 1)
        w.Line(kBankHeadingFont, kBankAlignLeft, ox, oy, "Están disponibles los siguientes préstamos:"_cp, kInk);
    else
        w.Line(kBankHeadingFont, kBankAlignLeft, ox, oy, "\"En este momento no te puedo ofrecer ningún préstamo.\""_cp,
               kInk);
    const int top = oy + 30;
    if (m_offerCount == kBadPayer) {
        w.Line(kBankRowFont, kBankAlignLeft, ox, top, "\"Por desgracia no puedo ofrecerte un préstamo debido"_cp, kInk);
        w.Line(kBankRowFont, kBankAlignLeft, ox, top + kBankLineGap, "a tu mala fama de pagador.\"", kInk);
        return;
    }
    if (m_offerCount == kDebtsTooHigh) {
        // Without a player the names stay empty and the refusal is still written.
        const CMerchant* me = Player();
        const std::string first = me ? BankPlainName(me->GetFirstName(State().names)) : std::string();
        const std::string family = me ? BankPlainName(me->GetFamilyName(State().names)) : std::string();
        const std::string home = me ? BankPlainName(State().names.GetTownName(me->homeTown)) : std::string();
        const std::string text =
            "\\f1_\"" +
            BankText("%s %s\nde %s, créeme, me gustaría mucho ayudarte. Sin embargo, debido a tus enormes deudas, es "
                     "demasiado arriesgado."_cp,
                     first.c_str(), family.c_str(), home.c_str()) +
            "\"";
        w.Block(text, ox, top, GetWidth() - 140, kInk);
        return;
    }
    // m_terms holds three entries, so a larger count must not run past it.
    for (int i = 0; i < std::min(m_offerCount, 3); ++i) {
        const CLoanTerms& t = m_terms[static_cast<size_t>(i)];
        // An offer fills three lines, at 0, 20 and 40 pixels, inside a block of 70; the second one
        // starts at top + 70. RowAt has to answer for the same heights, or a press would choose
        // another offer than the one under the pointer.
        const int by = top + i * kOfferBlock;
        const uint32_t ink = RowInk(i);
        // The text after the sum starts where the symbol ends, so it moves along with the width of
        // the amount.
        const int after = w.Money(kBankRowFont, kBankAlignLeft, ox, by, BankText("%i", int{t.amount}), ink);
        w.Line(kBankRowFont, kBankAlignLeft, after + kBankSymbolGap, by,
               BankText("%s %i %s", "durante un período de"_cp, int{t.weeks}, "semanas."), ink);
        w.Money(kBankRowFont, kBankAlignLeft, ox, by + kBankLineGap,
                BankText("%s %i", "La devolución asciende a"_cp, static_cast<int>(t.total)), ink);
        // The rate is kept in tenths of a percent: 25 is shown as 2.5%. Dividing by 10.0 rather
        // than 10 keeps the decimal and gives the double that %f needs.
        w.Line(kBankRowFont, kBankAlignLeft, ox, by + 2 * kBankLineGap,
               BankText("(%s %1.1f%%)", "Interés semanal"_cp, t.rate / 10.0), ink);
    }
}

void CBankParchment::WriteLoanReceived(Writer& w) const {
    const int ox = GetX() + 50, oy = GetY() + GetHeight() / 2 - 50;
    w.Line(kBankRowFont, kBankAlignLeft, ox, oy, "\"Has recibido el préstamo.\""_cp, kInk);
    // The warning appears at exactly three debts, the count at which WriteTakeLoan refuses further
    // loans. The closing sentence is turned into a string because a string and a string view
    // cannot be joined with +.
    if (m_debtCount == kMostDebts)
        w.Block("\\f1_" + BankText("Éste es el %iº préstamo que has recibido."_cp, kMostDebts) + " " +
                    std::string("No puedo ofrecerte más."_cp),
                ox, oy + 40, 300, kInk);
}

void CBankParchment::WriteRepayLoan(Writer& w) const {
    const int x = GetX(), y = GetY(), ox = x + 50, oy = y + GetHeight() / 2 - 50;
    if (m_loans.empty()) {
        w.Line(kBankRowFont, kBankAlignCentre, x + GetWidth() / 2, y + GetHeight() - 100,
               "Roguemos al Señor para que nos conceda una vida libre de deudas."_cp, kInk);
        return;
    }
    w.Line(kBankHeadingFont, kBankAlignLeft, ox, oy, "Tienes pendientes las siguientes deudas", kInk);
    const int fh = RowHeight();
    const int trackTop = y + GetHeight() / 2;
    const int count = static_cast<int>(m_loans.size());
    // Without a scroll bar the list starts at the top and shows at most nine debts. With one, the
    // list control decides the range.
    const bool scrolled = m_listA.IsBarShown();
    const int first = scrolled ? m_listA.GetFirstRow() : 0;
    const int end = scrolled ? m_listA.GetEndRow() : std::min(count, kDebtRows);
    // The end row comes from the list control, so it is held to the number of debts before it is
    // used as an index.
    for (int i = first; i < std::min(end, count); ++i) {
        const CEvent& debt = m_loans[static_cast<size_t>(i)];
        // Rows count from the first visible one and move up by the part of a row already scrolled
        // away. With rows 20 high, first row 2 and an offset of 5, debt 3 stands 15 pixels below
        // the track's top.
        const int ry = trackTop + (i - first) * fh - (scrolled ? m_listA.GetPixelOffset() : 0);
        const uint32_t ink = RowInk(i);
        // The sums are right-aligned at x + 99, so their last digits line up whatever their
        // length, and the symbols stand in one column.
        const int after =
            w.Money(kBankRowFont, kBankAlignRight, x + 99, ry, BankText("%i", static_cast<int>(debt.I32At(kBankEventTotal))), ink);
        const std::string town(State().names.GetTownName(debt.U8At(kBankEventTown)));
        w.Line(kBankRowFont, kBankAlignLeft, after + kBankSymbolGap, ry,
               BankText("%s %s, %s ", "en", town.c_str(), "a pagar el"), ink);
        uint8_t day = 0, month = 0;
        uint16_t year = 0;
        TicksToDate(debt.dueTick, &day, &month, &year);
        const std::string monthName(ShortMonthName(month));
        // Both formats take the same three arguments and differ only in the leading zero: day 5
        // becomes "05.", day 12 stays "12.".
        w.Line(kBankRowFont, kBankAlignLeft, x + 306, ry,
               BankText(day < 10 ? "0%i. %s %i" : "%i. %s %i", int{day}, monthName.c_str(), int{year}), ink);
    }
}

void CBankParchment::WriteLoanRepaid(Writer& w) const {
    const int x = GetX(), y = GetY(), ox = x + 50, oy = y + GetHeight() / 2 - 50;
    // A negative amount marks a refused repayment for lack of gold; zero or more is the sum that
    // was repaid.
    if (m_repaid < 0) {
        w.Line(kBankRowFont, kBankAlignCentre, x + GetWidth() / 2, y + GetHeight() / 2,
               "\"No tienes el oro suficiente para devolver el préstamo.\""_cp, kInk);
        return;
    }
    w.Money(kBankRowFont, kBankAlignLeft, ox, oy, BankText("El préstamo de %i"_cp, static_cast<int>(m_repaid)), kInk);
    const std::string town(State().names.GetTownName(m_repaidTown));
    w.Line(kBankRowFont, kBankAlignLeft, ox, oy + kBankLineGap, BankText("ha sido devuelto en %s.", town.c_str()), kInk);
}

void CBankParchment::WriteGrantLoan(Writer& w) const {
    const int x = GetX(), y = GetY(), ox = x + 50, oy = y + GetHeight() / 2 - 50;
    // m_offerCount and m_terms also serve the page for taking a loan, so what they hold depends on
    // the state. Here the entries are requests, and rankOrRisk is read as the borrower's rank.
    if (m_offerCount <= 0) {
        w.Line(kBankRowFont, kBankAlignCentre, x + GetWidth() / 2, y + GetHeight() / 2,
               "Nadie en esta ciudad necesita un préstamo."_cp, kInk);
        return;
    }
    w.Line(kBankHeadingFont, kBankAlignLeft, ox, oy, "Puedo contactar con las siguientes personas que desean", kInk);
    w.Line(kBankHeadingFont, kBankAlignLeft, ox, oy + kBankLineGap, "obtener un préstamo de ti:"_cp, kInk);
    const int top = y + GetHeight() / 2;
    for (int i = 0; i < std::min(m_offerCount, 3); ++i) {
        const CLoanTerms& t = m_terms[static_cast<size_t>(i)];
        // A request takes two lines in a block of 50 pixels. As with the offers, the rows a press
        // can choose must keep to this height.
        const int by = top + i * kRequestBlock;
        const uint32_t ink = RowInk(i);
        const std::string article(BorrowerArticle(t, true)), rank(RankWord(t.rankOrRisk));
        const std::string first(State().names.GetFirstName(t.firstName));
        const std::string family(State().names.GetFamilyName(t.familyName));
        w.Line(kBankRowFont, kBankAlignLeft, ox, by,
               BankText("%s %s %s %s %s", article.c_str(), rank.c_str(), first.c_str(), family.c_str(), "solicita"),
               ink);
        const int after =
            w.Money(kBankRowFont, kBankAlignLeft, ox, by + kBankLineGap, BankText("%i", int{t.amount}), ink);
        w.Line(kBankRowFont, kBankAlignLeft, after + kBankSymbolGap, by + kBankLineGap,
               BankText("%s %i %s", "a devolver en el plazo de", int{t.weeks}, "semanas"), ink);
    }
}

void CBankParchment::WriteChooseInterest(Writer& w, const CLoanTerms& t) const {
    const int x = GetX(), y = GetY(), ox = x + 50, oy = y + GetHeight() / 2 - 30;
    // The missing office is reported before the missing cash, and either one replaces the whole
    // page, so the terms appear only when both conditions hold.
    if (!m_hasOffice) {
        w.Line(kBankRowFont, kBankAlignLeft, ox, oy, "Tienes que residir en esta ciudad", kInk);
        w.Line(kBankRowFont, kBankAlignLeft, ox, oy + kBankLineGap, "para poder conceder un préstamo"_cp, kInk);
        return;
    }
    if (!m_canAfford) {
        w.Line(kBankRowFont, kBankAlignLeft, ox, oy, "Tendrás que pedir tú mismo un préstamo"_cp, kInk);
        w.Line(kBankRowFont, kBankAlignLeft, ox, oy + kBankLineGap, "para poder ofrecer una cantidad así."_cp, kInk);
        return;
    }
    w.Line(kBankHeadingFont, kBankAlignLeft, ox, oy, "¿Cuál debería ser el tipo de interés?"_cp, kInk);
    // The level is clamped because it indexes the table of names directly.
    w.Line(kBankRowFont, kBankAlignCentre, x + GetWidth() / 2, y + GetHeight() / 2,
           kBankLevelNames[static_cast<size_t>(std::clamp(t.Level(), 0, kTopLoanLevel))], kInk);
    const int after = w.Money(kBankRowFont, kBankAlignLeft, ox, oy + 100,
                              BankText("Cantidad prestada: %i", int{t.amount}), kInk);
    // Starts right at the symbol without a gap, since the text opens with the full stop that ends
    // the sentence before it.
    w.Line(kBankRowFont, kBankAlignLeft, after, oy + 100,
           BankText(". Plazo de devolución %i semanas"_cp, int{t.weeks}), kInk);
    // The total is put last so that the currency symbol lands beside it and not after the
    // interest.
    w.Money(kBankRowFont, kBankAlignLeft, ox, oy + 120,
            BankText("Interés: %1.1f%%"_cp, t.rate / 10.0) + BankText(". Total a devolver %i", static_cast<int>(t.total)),
            kInk);
}

void CBankParchment::WriteGrantedLoans(Writer& w) const {
    const int x = GetX(), y = GetY(), ox = x + 50, oy = y + GetHeight() / 2 - 50;
    if (m_loans.empty()) {
        w.Line(kBankRowFont, kBankAlignCentre, x + GetWidth() / 2, y + GetHeight() - 100,
               "No has concedido ningún préstamo."_cp, kInk);
        return;
    }
    w.Block("\\f0_Has concedido los siguientes préstamos:"_cp, ox, oy, GetWidth() - 120, kInk);
    const bool scrolled = m_listC.IsBarShown();
    const int first = scrolled ? m_listC.GetFirstRow() : 0;
    const int count = static_cast<int>(m_loans.size());
    // Here a row of the list control is a whole loan, not a line of text. Twelve text rows at four
    // to a loan leave room for 12 / 4 = 3 loans.
    const int end = std::min(count, first + kGrantedRows / kRowsPerGrant);
    // Starts at the window's middle, less the scrolled part. From there each block returns the y
    // for the next one, so a sentence that wraps onto more lines pushes the later loans down
    // instead of overlapping them.
    int by = y + GetHeight() / 2 - (scrolled ? m_listC.GetPixelOffset() : 0);
    for (int i = first; i < end; ++i) {
        const CEvent& loan = m_loans[static_cast<size_t>(i)];
        // The article is in lower case because it stands inside the sentence, after "Para".
        const std::string article(LoanArticle(loan, false)), rank(RankWord(loan.U8At(kBankEventRank)));
        const std::string firstName = BankPlainName(State().names.GetFirstName(loan.U8At(kBankEventFirstName)));
        const std::string family = BankPlainName(State().names.GetFamilyName(loan.U8At(kBankEventFamilyName)));
        const std::string town = BankPlainName(State().names.GetTownName(loan.U8At(kBankEventTown)));
        uint8_t day = 0, month = 0;
        uint16_t year = 0;
        TicksToDate(loan.dueTick, &day, &month, &year);
        const std::string monthName(ShortMonthName(month));
        by = w.Block(BankText("\\f1_Para %s %s %s %s de %s, la suma de %i\\C que será devuelta el %i de %s de %i.\n"_cp,
                              article.c_str(), rank.c_str(), firstName.c_str(), family.c_str(), town.c_str(),
                              static_cast<int>(loan.I32At(kBankEventTotal)), int{day}, monthName.c_str(), int{year}),
                     ox, by, GetWidth() - 120, kInk);
    }
}

void CBankParchment::WriteBuyShares(Writer& w) const {
    const int x = GetX(), y = GetY(), ox = x + 50, oy = y + GetHeight() / 2 - 50;
    if (m_forSale.empty()) {
        w.Line(kBankRowFont, kBankAlignCentre, x + GetWidth() / 2, y + GetHeight() - 100,
               "No hay oferta de acciones por el momento."_cp, kInk);
        return;
    }
    w.Line(kBankHeadingFont, kBankAlignLeft, ox, oy, "Las acciones de los siguientes negocios están "_cp, kInk);
    w.Line(kBankHeadingFont, kBankAlignLeft, ox, oy + kBankLineGap, "actualmente en oferta", kInk);
    const int fh = RowHeight();
    const bool scrolled = m_listB.IsBarShown();
    const int first = scrolled ? m_listB.GetFirstRow() : 0;
    const int count = static_cast<int>(m_forSale.size());
    const int end = std::min(count, first + kShareRows / kRowsPerShare);
    const uint32_t me = LocalMerchant();
    for (int i = first; i < end; ++i) {
        const CShareOffer& o = m_forSale[static_cast<size_t>(i)];
        // Offers stand at a fixed pitch of three text rows: two are written and the third stays
        // free as a gap. With rows 20 high, the second visible offer begins 60 pixels below the
        // first.
        const int by = y + GetHeight() / 2 + (i - first) * kRowsPerShare * fh - (scrolled ? m_listB.GetPixelOffset() : 0);
        const uint32_t ink = RowInk(i);
        std::string line;
        if (o.company == me) {
            line = BankText("%i%% de tu propia empresa", int{o.count});
        } else {
            // If there is no such merchant, the line keeps just the percentage.
            const CMerchant* owner = State().world.GetMerchant(o.company);
            line = BankText("%i%%", int{o.count});
            if (owner)
                line += " " + std::string(owner->GetFirstName(State().names)) + " " +
                        std::string(owner->GetFamilyName(State().names)) + " Desde " +
                        std::string(State().names.GetTownName(owner->homeTown));
        }
        w.Line(kBankRowFont, kBankAlignLeft, ox, by, line, ink);
        w.Money(kBankRowFont, kBankAlignLeft, ox, by + fh, BankText("%s %i", "Por", static_cast<int>(o.price)), ink);
    }
}

void CBankParchment::WriteSharesBought(Writer& w) const {
    const int ox = GetX() + 50, oy = GetY() + GetHeight() / 2 - 50;
    const CShareOffer& o = m_bought;
    if (o.company == LocalMerchant()) {
        // The stake in the offer is the share held before the purchase, so the new holding is the
        // sum: 60 and 15 give "75%", while 60 and 40 give 100 and the word "todas". The percent
        // sign in `held` does no harm, as it reaches the format as an argument.
        const int now = static_cast<int>(o.stake) + o.count;
        const std::string held = now == 100 ? std::string("todas") : BankText("%i%%", now);
        w.Block(BankText("\\f1_Acabas de adquirir el %i%% de las acciones de tu propia empresa. Ahora posees %s las "
                         "acciones.",
                         int{o.count}, held.c_str()),
                ox, oy, GetWidth() - 140, kInk);
        return;
    }
    const CMerchant* owner = State().world.GetMerchant(o.company);
    // The rank word comes from the owner's home town level, and from level 0 when there is no
    // owner.
    const std::string rank(RankWord(owner ? owner->GetHomeTownLevel() : 0));
    const std::string first = owner ? BankPlainName(owner->GetFirstName(State().names)) : std::string();
    const std::string family = owner ? BankPlainName(owner->GetFamilyName(State().names)) : std::string();
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    // Only a purchase in another merchant's company mentions the dividend date; the branch for the
    // player's own company has returned before this.
    TicksToDate(m_nextDividend, &day, &month, &year);
    const std::string monthName(ShortMonthName(month));
    w.Block(BankText("\\f1_Acabas de comprar %i%% acciones de la empresa de %s %s %s. El siguiente dividendo se pagará "
                     "el %i de %s de %i."_cp,
                     int{o.count}, rank.c_str(), first.c_str(), family.c_str(), int{day}, monthName.c_str(), int{year}),
            ox, oy, GetWidth() - 140, kInk);
}

void CBankParchment::WriteSellShares(Writer& w) const {
    const int x = GetX(), y = GetY(), ox = x + 50, oy = y + GetHeight() / 2 - 50;
    if (m_holdings.empty()) {
        w.Line(kBankRowFont, kBankAlignLeft, ox, oy, "No hay oferta de acciones por el momento."_cp, kInk);
        return;
    }
    w.Line(kBankHeadingFont, kBankAlignLeft, ox, oy, "Estaría interesado en las siguientes"_cp, kInk);
    w.Line(kBankHeadingFont, kBankAlignLeft, ox, oy + kBankLineGap, "acciones:", kInk);
    const int fh = RowHeight();
    // Buying and selling share m_listB, so its rows must have been set up for the holdings before
    // this page is written.
    const bool scrolled = m_listB.IsBarShown();
    const int firstRow = scrolled ? m_listB.GetFirstRow() : 0;
    const int count = static_cast<int>(m_holdings.size());
    const int end = std::min(count, firstRow + kShareRows / kRowsPerShare);
    const uint32_t me = LocalMerchant();
    // Unlike the offers for sale, the holdings have no fixed pitch: each starts one row height
    // below the end of the block before it, since the text for a holding without a buyer may wrap
    // differently.
    int by = y + GetHeight() / 2 - (scrolled ? m_listB.GetPixelOffset() : 0);
    for (int i = firstRow; i < end; ++i) {
        const CShareOffer& o = m_holdings[static_cast<size_t>(i)];
        const CMerchant* owner = State().world.GetMerchant(o.company);
        const std::string first = owner ? BankPlainName(owner->GetFirstName(State().names)) : std::string();
        const std::string family = owner ? BankPlainName(owner->GetFamilyName(State().names)) : std::string();
        const std::string home = owner ? BankPlainName(State().names.GetTownName(owner->homeTown)) : std::string();
        std::string text;
        // A count above zero is the percentage somebody would buy, shown with its price. At zero
        // the holding stays in the list with a sentence that nobody is interested.
        if (o.company == me)
            text = o.count > 0 ? BankText("\\f1_%i%% de tu empresa\npor %i\\C", int{o.count}, static_cast<int>(o.price))
                               : std::string("\\f1_De momento, a nadie le interesa comprar acciones de tu empresa ");
        else
            text = o.count > 0 ? BankText("\\f1_%i%% %s %s %s %s\n%s %i\\C", int{o.count}, first.c_str(), family.c_str(),
                                          "Desde", home.c_str(), "Por", static_cast<int>(o.price))
                               : BankText("\\f1_A nadie le interesa comprar acciones de la empresa de %s %s.",
                                          first.c_str(), family.c_str());
        // The player's present stake closes the entry whether or not there is a buyer.
        text += BankText("(posees el %i%%)", static_cast<int>(o.stake));
        by = w.Block(text, ox, by, GetWidth() - 140, RowInk(i)) + fh;
    }
}

} // namespace velmora
