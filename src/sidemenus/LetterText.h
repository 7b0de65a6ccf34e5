#pragma once
// How a letter becomes the text the player reads. A letter holds only a
// date, a type, a key and a few parameter bytes (or a text it carries); its
// text is composed when the player opens it: a header line with the town
// and the date, then the body of its type, shown in the shared text
// parchment with the look of its category (the scroll for official
// notices). The formatter here fills the formats of the letter bodies.

#include "parchments/DialogParchment.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace velmora {

class CGameState;
class CLetter;

// One argument of a letter format: a number or a text (CP1252).
class LetterArg {
public:
    template <std::integral T> LetterArg(T v) : m_value(static_cast<int64_t>(v)) {}
    LetterArg(std::string_view text) : m_value(std::string(text)) {}
    LetterArg(const char* text) : m_value(std::string(text ? text : "")) {}
    LetterArg(std::string text) : m_value(std::move(text)) {}

    bool IsText() const { return std::holds_alternative<std::string>(m_value); }
    int64_t Number() const { return IsText() ? 0 : std::get<int64_t>(m_value); }
    const std::string& Text() const;

private:
    std::variant<int64_t, std::string> m_value;
};

// Fills a letter format. Each conversion ("%s", "%u", "%d", "%i", "%x",
// "%c", with flags, width and precision) takes the argument of its own
// position among the conversions of the format, the first conversion the
// first argument, unless it names one as "%$2$s" (counted from 1); "%%"
// gives "%". A conversion without its argument gives nothing, a text
// where a number is asked for is written as it is and a number where a
// text is asked for is written in decimals.
std::string FormatLetterText(std::string_view format, std::span<const LetterArg> args);
inline std::string FormatLetterText(std::string_view format, std::initializer_list<LetterArg> args) {
    return FormatLetterText(format, std::span<const LetterArg>(args.begin(), args.size()));
}

// No refresh of the shown letter is due.
inline constexpr uint32_t kNoLetterRefresh = 0xFFFFFFFF;
// Heights over widths of the letters drawn on a plain sheet.
inline constexpr float kLetterAspect = CParchmentDesc::kPlainAspect;
inline constexpr float kExpeditionLetterAspect = 0.85f;

// A letter being composed: the request the text parchment is given, the
// font of the header line, the body and when the letter must be composed
// again (the moment an answer is no longer offered).
struct LetterComposition {
    CParchmentDesc request;
    int headerFont = 3;
    std::string body;
    uint32_t refreshTick = kNoLetterRefresh;
    // Asked of the composer: makes the sea-chart picture a map letter shows
    // (a texture handle the caller then owns; none when unset or 0).
    std::function<int(const CLetter&)> makeMapPicture;
    // What showing the letter does besides the text: the picture made for
    // it, the settled loan its answer is sent for at once (command 119 with
    // no loan), and the chart point the sea chart is centred on.
    int mapPicture = 0;
    bool settleLoanAtOnce = false;
    std::optional<std::pair<int, int>> chartCentre;
};

// The date of a list row: day, month (from 1) and year as "dd.mm.yyyy".
std::string LetterDateText(const CLetter& letter);
// The title of a list row: the ticker title of the type, or the title a
// mission letter carries.
std::string LetterListTitle(const CLetter& letter);
// The request a shown letter starts from: a plain sheet, the scroll for an
// official notice, no buttons, no seal, closable, wider than high.
CParchmentDesc DefaultLetterRequest(uint8_t type);
// The font of a letter's header line before its body may change it: the
// small one for commercial information, the large one for the rest.
int LetterHeaderFont(uint8_t type);
// The header line: the town of the key (only for a key below the town
// count), then the letter's date, in the given font.
std::string LetterHeader(const CGameState& state, const CLetter& letter, int font);
// The body of the letter's type; false for a type that shows nothing.
bool AppendLetterBody(const CGameState& state, uint16_t index, const CLetter& letter, LetterComposition& c);
// The bodies of the types whose text is composed from their parameters.
bool AppendTypedLetterBody(const CGameState& state, uint16_t index, const CLetter& letter, LetterComposition& c);
// Composes the whole text of a letter of the pool into the request; false
// when the type shows nothing (nothing is then to be shown).
bool ComposeLetter(const CGameState& state, uint16_t index, LetterComposition& c);

} // namespace velmora
