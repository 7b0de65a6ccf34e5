/*
 * Turns a stored letter into the text the player reads. ComposeLetter looks the letter up in the
 * pool, resets the composition, sets the look and header font its type starts with, and lets
 * AppendLetterBody choose between a text carried in the letter and a body composed by type. The
 * header is written last, because the body step may change its font. FormatLetterText fills the
 * formats for headers and dates, from LetterArg values that hold either a number or a text.
 */
#include "sidemenus/LetterText.h"

#include "sidemenus/LetterBodies.h"
#include "sim/GameState.h"
#include "world/Letter.h"
#include "world/LetterPool.h"
#include "world/NameLists.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace velmora {

namespace {

// Widths and precisions of a format are the game's own, never this large;
// a damaged format cannot ask for a huge text.
constexpr int kLetterFieldWidthCap = 200;

bool IsLetterFormatDigit(char c) { return c >= '0' && c <= '9'; }

// The decimal number at `at` (moved past it), capped at `most`.
int ReadLetterFormatCount(std::string_view f, size_t& at, int most) {
    int n = 0;
    // The cap is applied after each digit, so a long run of digits cannot overflow: with a cap of
    // 200, "350" goes 3, 35, 200. Digits past the cap are still consumed; where no digit stands,
    // the result is 0 and `at` does not move.
    while (at < f.size() && IsLetterFormatDigit(f[at])) {
        n = std::min(n * 10 + (f[at] - '0'), most);
        ++at;
    }
    return n;
}

// Cuts before it pads, so width 6 and precision 3 turn "Lonja" into three blanks and "Lon". A
// negative precision means no cut, and a text wider than the width keeps its length.
std::string PaddedLetterText(std::string text, int width, int precision, bool left) {
    if (precision >= 0 && text.size() > static_cast<size_t>(precision)) text.resize(static_cast<size_t>(precision));
    if (text.size() < static_cast<size_t>(width)) {
        const std::string fill(static_cast<size_t>(width) - text.size(), ' ');
        text = left ? text + fill : fill + text;
    }
    return text;
}

// A number as the conversion asks: 32-bit as the letters carry them.
std::string LetterNumberText(char conversion, const std::string& flags, int width, int precision, int64_t value) {
    std::string spec = "%" + flags;
    if (width > 0) spec += std::to_string(width);
    if (precision >= 0) spec += "." + std::to_string(precision);
    // Width and precision arrive capped at kLetterFieldWidthCap, so a number with its sign or
    // prefix fits into three times that size.
    char buffer[3 * kLetterFieldWidthCap];
    switch (conversion) {
    case 'd':
    case 'i':
        spec += "lld";
        // The cast to 32 bits decides the sign: 0xFFFFFFFF prints as -1 here but as 4294967295
        // under 'u' below.
        std::snprintf(buffer, sizeof buffer, spec.c_str(), static_cast<long long>(static_cast<int32_t>(value)));
        break;
    case 'c':
        spec += "c";
        std::snprintf(buffer, sizeof buffer, spec.c_str(), static_cast<int>(static_cast<uint8_t>(value)));
        break;
    default:
        spec += "ll";
        spec += conversion;
        std::snprintf(buffer, sizeof buffer, spec.c_str(),
                      static_cast<unsigned long long>(static_cast<uint32_t>(value)));
        break;
    }
    return buffer;
}

// A letter whose text travels with it: the text as it is, up to its end.
bool AppendCarriedLetterText(const CLetter& letter, LetterComposition& c) {
    const std::span<const uint8_t> block = letter.TextBlock();
    // Without a zero byte the whole block is the text. A block that begins with zero counts as no
    // text, and the false travels up until ComposeLetter fails too.
    const auto end = std::find(block.begin(), block.end(), uint8_t{0});
    if (end == block.begin()) return false;
    c.body.append(block.begin(), end);
    return true;
}

} // namespace

const std::string& LetterArg::Text() const {
    // Text() returns a reference, so a number argument needs an empty string that outlives the
    // call.
    static const std::string kNoText;
    return IsText() ? std::get<std::string>(m_value) : kNoText;
}

std::string FormatLetterText(std::string_view f, std::span<const LetterArg> args) {
    std::string out;
    size_t conversions = 0;
    for (size_t i = 0; i < f.size(); ++i) {
        if (f[i] != '%') {
            out += f[i];
            continue;
        }
        if (i + 1 < f.size() && f[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        size_t at = i + 1;
        size_t named = 0; // from 1; 0: by position
        if (at < f.size() && f[at] == '$') {
            size_t k = at + 1;
            const size_t start = k;
            named = static_cast<size_t>(ReadLetterFormatCount(f, k, 1000));
            // The index must be closed by a second '$', so "%$2s" is no conversion. Only the
            // percent sign is then consumed, and the loop copies the rest as plain text.
            if (k == start || named == 0 || k >= f.size() || f[k] != '$') {
                out += '%';
                continue;
            }
            at = k + 1;
        }
        // A blank is a flag, so "% d" is a conversion and a literal percent sign before such text
        // must be written "%%". The zero test is needed because strchr also finds the terminator
        // of its own list.
        std::string flags;
        while (at < f.size() && std::strchr("-+ #0", f[at]) && f[at] != '\0') flags += f[at++];
        const int width = ReadLetterFormatCount(f, at, kLetterFieldWidthCap);
        // -1 stands for no precision; "%.s" gives 0 instead, which cuts the text to nothing.
        int precision = -1;
        if (at < f.size() && f[at] == '.') {
            ++at;
            precision = ReadLetterFormatCount(f, at, kLetterFieldWidthCap);
        }
        while (at < f.size() && std::strchr("hlLqjzt", f[at]) && f[at] != '\0') ++at;
        if (at >= f.size() || !std::strchr("diucsxXo", f[at]) || f[at] == '\0') {
            // Not a conversion: the percent sign stands for itself.
            out += '%';
            continue;
        }
        const char conversion = f[at];
        // A named conversion still counts as a position: in "%$2$s %s" both conversions take the
        // second argument.
        const size_t argument = named ? named - 1 : conversions;
        ++conversions;
        // Moves to the conversion letter, which the loop then steps over. This must come before
        // the argument check, or a conversion without its argument would leave its remaining
        // characters in the text.
        i = at;
        if (argument >= args.size()) continue;
        const LetterArg& a = args[argument];
        const bool left = flags.find('-') != std::string::npos;
        // A text ignores the precision unless 's' asked for it, so "%.2u" does not shorten a name.
        // Width and the '-' flag apply either way.
        if (a.IsText())
            out += PaddedLetterText(a.Text(), width, conversion == 's' ? precision : -1, left);
        else if (conversion == 's')
            out += PaddedLetterText(std::to_string(static_cast<int32_t>(a.Number())), width, precision, left);
        else
            out += LetterNumberText(conversion, flags, width, precision, a.Number());
    }
    return out;
}

std::string LetterDateText(const CLetter& letter) {
    return FormatLetterText("%02u.%02u.%04u",
                            {letter.day, (letter.month & CLetter::kMonthMask) + 1, letter.year});
}

std::string LetterListTitle(const CLetter& letter) {
    // A mission letter carries its own title, so its type is not looked up. For the others a type
    // beyond the table gives an empty title.
    if (letter.Payload() == LetterPayload::Mission) {
        // The mission's texts: its title first, up to its end.
        const std::span<const uint8_t> text = letter.MissionText();
        return std::string(text.begin(), std::find(text.begin(), text.end(), uint8_t{0}));
    }
    return letter.type < kLetterTypeCount ? std::string(LetterTitle(letter.type)) : std::string();
}

CParchmentDesc DefaultLetterRequest(uint8_t type) {
    CParchmentDesc request;
    request.Init();
    request.aspect = kLetterAspect;
    if (LetterCategory(type) == 1) request.style = CDialogBG::kScroll;
    return request;
}

int LetterHeaderFont(uint8_t type) {
    const uint8_t category = LetterCategory(type);
    // Categories 0 and 3 share font 1; the remaining ones get font 3.
    return category == 0 || category == 3 ? 1 : 3;
}

std::string LetterHeader(const CGameState& state, const CLetter& letter, int font) {
    // The clamp keeps the font code to one digit: font 3 gives "\f3_", and 9 would give "\f5_".
    // The town is left out when the key is not below the town count, and the line then starts with
    // the date.
    std::string header = "\n\\r\\f" + std::to_string(std::clamp(font, 0, 5)) + "_";
    if (letter.key < state.world.GetTownCount())
        header += FormatLetterText("%s,  ", {state.names.GetTownName(letter.key)});
    header +=
        FormatLetterText("%u. %u. %u\n\n\\l", {letter.day, (letter.month & CLetter::kMonthMask) + 1, letter.year});
    return header;
}

// Types that carry their text are listed here; the rest go to the typed bodies. Font and aspect
// changes must be made in this step, before ComposeLetter builds the header.
bool AppendLetterBody(const CGameState& state, uint16_t index, const CLetter& letter, LetterComposition& c) {
    switch (letter.type) {
    case BRIEFSINN_SEESCHLACHTTEXT:
        c.headerFont = 1;
        return AppendCarriedLetterText(letter, c);
    case BRIEFSINN_EXPEDITIONSHANDEL:
        c.headerFont = 1;
        c.request.aspect = kExpeditionLetterAspect;
        return AppendCarriedLetterText(letter, c);
    case BRIEFSINN_MEISTERWAHL:
    case BRIEFSINN_KIPFAENDUNG:
        return AppendCarriedLetterText(letter, c);
    default:
        return AppendTypedLetterBody(state, index, letter, c);
    }
}

bool AppendTypedLetterBody(const CGameState& state, uint16_t index, const CLetter& letter, LetterComposition& c) {
    // The split goes by type number: BRIEFSINN_MISSION_OEFFENTLICH is the first of the late types,
    // so a new type's number decides which function has to handle it.
    if (letter.type < BRIEFSINN_MISSION_OEFFENTLICH) return AppendEarlyLetterBody(state, index, letter, c);
    if (letter.type < kLetterTypeCount) return AppendLateLetterBody(state, index, letter, c);
    return false;
}

LetterParams::LetterParams(const CLetter& letter) {
    // The eight parameters are bytes 8 to 15 of the letter.
    for (int i = 0; i < 8; ++i) b[i] = letter.U8At(8 + static_cast<size_t>(i));
}

bool ComposeLetter(const CGameState& state, uint16_t index, LetterComposition& c) {
    const CLetter* letter = state.letters.GetLetter(index);
    if (!letter || letter->type >= kLetterTypeCount) return false;
    // The picture maker belongs to the caller and would be lost in the reset below, so it is taken
    // out first and put back. If the letter is missing or its type unknown, `c` has not been
    // touched yet.
    std::function<int(const CLetter&)> makeMapPicture = std::move(c.makeMapPicture);
    c = LetterComposition{};
    c.makeMapPicture = std::move(makeMapPicture);
    c.request = DefaultLetterRequest(letter->type);
    c.headerFont = LetterHeaderFont(letter->type);
    // On failure `c` is already reset and may hold part of a body, so a caller must go by the
    // result, not by the contents.
    if (!AppendLetterBody(state, index, *letter, c)) return false;
    c.request.text = LetterHeader(state, *letter, c.headerFont) + c.body;
    return true;
}

} // namespace velmora
