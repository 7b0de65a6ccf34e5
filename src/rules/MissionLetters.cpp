// The letter opcodes of the mission interpreter. Letters are game state and
// are written on every machine alike; the parchment and the messages menu
// concern only the player at this machine; the event window opens
// everywhere.

#include "rules/MissionLetters.h"

#include "common/RankTitles.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "rules/MissionScript.h"
#include "sim/GameState.h"
#include "sim/GameView.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace velmora {

using namespace mission;

namespace {

// Letter kinds from here up share a single letter type and are posted once, even when they offer
// answers.
constexpr uint8_t kTavernLetterKind = 5;
// Initial value of the header's merchant byte; a '+' placeholder in the body can replace it.
constexpr uint8_t kNoHeadMerchant = 0xFF;
// Marks the recipient variables of a question that no merchant has taken.
constexpr int32_t kNoRecipient = -1;
// The most merchants one question can go to; each takes one answer variable and one recipient
// variable.
constexpr int kAnswerSlots = 8;
// Letters of mission-map pieces and of a suitor.
constexpr uint8_t kMapPiecesHeld = 1;
// Stored as the last parameter of the suitor's letter.
constexpr uint8_t kCandidateAnswerDays = 14;
// Joined by OR to the fifth parameter when the letter goes to a male merchant.
constexpr uint8_t kCandidateIsWoman = 0x80;
// Notices the session hears of, and the event window's pictures.
constexpr int kMissionLetterNotice = 18;
// Notice number sent with opcode 232, together with kTreasurePicture.
constexpr int kTreasureNotice = 38;
// Picture number for opcode 55, whose title and text come from the script.
constexpr int kScriptPicture = 22;
// Shown by opcode 239 when its operand is not zero; the picture below is for zero.
constexpr int kWonPicture = 25;
constexpr int kLostPicture = 26;
// Shown by opcode 232 for the merchant it names.
constexpr int kTreasurePicture = 29;

// Forms of address by digit: a woman's, then a man's.
constexpr std::array<std::array<std::string_view, 2>, 8> kAddress = {{
    {"Querido "_cp, "Querido "_cp},
    {"Ilustre "_cp, "Ilustre "_cp},
    {"Honorable "_cp, "Honorable "_cp},
    {"Cobarde "_cp, "Cobarde "_cp},
    {"Ilustre Sra. "_cp, "Ilustre Sr. "_cp},
    {"Venerable Sra. "_cp, "Venerable Sr. "_cp},
    {"la mujer adecuada "_cp, "el hombre adecuado "_cp},
    {"Estimada señora "_cp, "Estimado señor "_cp},
}};
// Chosen by the low two bits of a variable, so the table has to keep exactly four entries.
constexpr std::array<std::string_view, 4> kShipClassWords = {"goleta"_cp, "carabela"_cp, "nao"_cp, "galeón"_cp};
// January is entry 0, while dates count months from 1; the 'D' placeholder converts between them.
constexpr std::array<std::string_view, 12> kMonthWords = {
    "enero"_cp, "febrero"_cp, "marzo"_cp, "abril"_cp, "mayo"_cp, "junio"_cp,
    "julio"_cp, "agosto"_cp, "septiembre"_cp, "octubre"_cp, "noviembre"_cp, "diciembre"_cp};
// Signs the letter text carries for a good's unit: this one for goods counted in loads, the next
// for goods counted in barrels.
constexpr std::string_view kLoadSign = "\\L";
constexpr std::string_view kBarrelSign = "\\B";
// Text sign worth five points in Coins; the one below is worth a single point.
constexpr std::string_view kFullCoin = "\\t20014_";
constexpr std::string_view kPartCoin = "\\t20015_";

// A writer that never passes the letter's buffer: what does not fit is cut,
// and the last byte written is always a text's zero byte.
class LetterTextWriter {
public:
    // Holds a reference, so the string must outlive the writer; text already in it counts towards
    // the limit.
    explicit LetterTextWriter(std::string& out) : m_out(out) {}
    // True once only the byte kept for the closing zero is left, so no further character would
    // fit.
    bool Full() const { return m_out.size() + 1 >= kLetterTextSize; }
    void Put(std::string_view s) {
        // One byte stays free for the zero that ends the text.
        const size_t room = kLetterTextSize - 1 - std::min(m_out.size(), kLetterTextSize - 1);
        // Copies as much as fits and silently drops the rest, so callers need not check lengths.
        m_out.append(s.substr(0, std::min(room, s.size())));
    }
    // Closes a text. In a full buffer the zero replaces the last byte, which keeps the letter
    // terminated at the cost of one character.
    void End() {
        if (m_out.size() < kLetterTextSize) m_out.push_back('\0');
        else m_out.back() = '\0';
    }

private:
    std::string& m_out;
};

// Formats into 96 bytes; snprintf cuts longer results and still terminates them. Arguments pass
// through C varargs, so strings have to be given as char pointers.
std::string Printed(const char* format, auto... args) {
    char line[96];
    std::snprintf(line, sizeof line, format, args...);
    return line;
}

// A text that ends at its zero byte or where the view ends; `at` moves past
// the zero.
std::string_view TakeText(std::string_view texts, size_t& at) {
    // Reading on after the last text gives empty texts, so a script with too few of them does no
    // harm to the loop over the answers.
    if (at >= texts.size()) return {};
    // Without a zero byte find returns npos, which min turns into the end of the view.
    const size_t end = std::min(texts.find('\0', at), texts.size());
    const std::string_view text = texts.substr(at, end - at);
    at = end + 1;
    return text;
}

// Expands the placeholders of one letter body. Each is three bytes long, '%', a code and an
// argument that usually numbers a script variable; a variable that does not exist makes it write
// nothing. Two codes change the letter's header instead of the text, so the header may be stored
// only after Body has run.
class PlaceholderWriter {
public:
    PlaceholderWriter(CMissionRun& run, LetterTextWriter& out, std::array<uint8_t, CLetter::kMissionHeaderSize>& header)
        : m_run(run), m_state(run.State()), m_out(out), m_header(header) {}

    // Writes the body from `at` to its zero byte; `at` moves past it.
    void Body(std::string_view texts, size_t& at) {
        while (at < texts.size() && texts[at] != '\0') {
            const char c = texts[at];
            if (c != '%') {
                // Plain text is copied in one piece up to the next '%' or zero byte. The view is
                // built with its length, because a bare literal would end before its zero.
                const size_t end = std::min(texts.find_first_of(std::string_view("%\0", 2), at), texts.size());
                m_out.Put(texts.substr(at, end - at));
                at = end;
                continue;
            }
            // A code cut off by the text's end ends the body.
            if (at + 2 >= texts.size() || texts[at + 1] == '\0') break;
            const char code = texts[at + 1];
            // Taken by position, so the argument may itself be zero: variable 0 is a valid name
            // and does not end the body.
            const uint8_t arg = static_cast<uint8_t>(texts[at + 2]);
            at += 3;
            // This code carries two raw bytes after its argument, five bytes in all. They go into
            // the header untouched, and since they may be zero they have to be skipped here rather
            // than read as text.
            if (code == '-') {
                if (at + 2 > texts.size()) break;
                m_header[kHeadByteA] = static_cast<uint8_t>(texts[at]);
                m_header[kHeadByteB] = static_cast<uint8_t>(texts[at + 1]);
                at += 2;
                continue;
            }
            Code(code, arg);
        }
        ++at;
    }

private:
    // The variable a placeholder names (its byte is signed); null for none.
    const int32_t* Variable(uint8_t arg) const {
        // An argument of 0xFF means index -1; HasVar decides whether such a variable exists.
        const int64_t index = static_cast<int8_t>(arg);
        return m_run.HasVar(index) ? &m_run.Var(index) : nullptr;
    }
    const CMerchant* MerchantOf(uint8_t arg) const {
        const int32_t* v = Variable(arg);
        if (!v) return nullptr;
        // Cut to 16 bits: -1 becomes 65535 and then fails against the merchant count.
        const uint16_t m = static_cast<uint16_t>(static_cast<uint32_t>(*v));
        return m < m_state.world.GetMerchantCount() ? m_state.world.GetMerchant(m) : nullptr;
    }
    // A remainder that names an entry of a table of n; -1 for none.
    int64_t Entry(uint8_t arg, int64_t n) const {
        const int32_t* v = Variable(arg);
        if (!v || n <= 0) return -1;
        // With 24 entries, 30 names entry 6. The remainder keeps the sign of the variable, so -1
        // stays -1, and callers write nothing for a negative result.
        const int64_t r = int64_t{*v} % n;
        return r;
    }

    // Chooses by the merchant's sex, not the reader's; with no such merchant neither form is
    // written.
    void Gendered(uint8_t arg, std::string_view woman, std::string_view man) {
        if (const CMerchant* m = MerchantOf(arg)) m_out.Put(m->isMale ? man : woman);
    }

    void UnitSign(int good) { m_out.Put(IsLoadGood(good) ? kLoadSign : kBarrelSign); }

    // Draws a number as coins: 13 gives two full coins and three part coins.
    void Coins(uint8_t arg) {
        const int32_t* v = Variable(arg);
        if (!v || *v < 0) return;
        // The test for a full buffer ends the loop early; without it a huge value would run
        // through hundreds of millions of useless turns.
        for (int32_t n = *v / 5; n > 0 && !m_out.Full(); --n) m_out.Put(kFullCoin);
        for (int32_t n = *v % 5; n > 0 && !m_out.Full(); --n) m_out.Put(kPartCoin);
    }

    void Code(char code, uint8_t arg) {
        const CWorld& world = m_state.world;
        const CNameLists& names = m_state.names;
        // May be null; each code that uses it tests for that first.
        const int32_t* v = Variable(arg);
        switch (code) {
        case '%':
            m_out.Put("%");
            return;
        case '0':
        case '1':
        case '2':
        case '3':
        case '4':
        case '5':
        case '6':
        case '7': {
            // The case labels limit the index to 0 to 7, the size of the table.
            const auto& forms = kAddress[static_cast<size_t>(code - '0')];
            Gendered(arg, forms[0], forms[1]);
            return;
        }
        case 'A':
            Gendered(arg, "La", "El");
            return;
        case 'a':
        case 'z':
            Gendered(arg, "la", "el");
            return;
        case 'G':
            Gendered(arg, "Ella", "Él"_cp);
            return;
        case 'g':
            Gendered(arg, "ella", "él"_cp);
            return;
        case 'R':
        case 'r':
            // The level is checked against the title table before it is used; beyond its end no
            // title is written.
            if (const CMerchant* m = MerchantOf(arg); m && m->GetHomeTownLevel() < kRankTitles.size())
                m_out.Put(RankTitle(m->GetHomeTownLevel()));
            return;
        case 'n':
            if (const CMerchant* m = MerchantOf(arg)) m_out.Put(m->GetFamilyName(names));
            return;
        case 'v':
            if (const CMerchant* m = MerchantOf(arg)) m_out.Put(m->GetFirstName(names));
            return;
        case 'N':
        case 'P':
            // Range-checked rather than cut: a value outside 16 bits writes nothing instead of
            // some other family's name.
            if (v && *v >= 0 && *v <= 0xFFFF) m_out.Put(names.GetFamilyName(static_cast<uint16_t>(*v)));
            return;
        case 'V':
            if (v && *v >= 0 && *v <= 0xFF) m_out.Put(names.GetFirstName(static_cast<uint8_t>(*v)));
            return;
        case 'F': {
            uint8_t first = 0, family = 0;
            world.GetPersonNames(&first, &family);
            m_out.Put(std::string(names.GetFirstName(first)) + " " + std::string(names.GetFamilyName(family)));
            return;
        }
        case 'Q':
            // Here the variable is a ship name's index; for 's' below it is a ship, whose own name
            // index is then looked up.
            if (v) m_out.Put(names.GetShipName(static_cast<uint16_t>(static_cast<uint32_t>(*v))));
            return;
        case 's':
            if (v) {
                const uint16_t s = static_cast<uint16_t>(static_cast<uint32_t>(*v));
                if (s < m_state.ships.ShipCount()) m_out.Put(names.GetShipName(m_state.ships.GetShip(s)->nameIndex));
            }
            return;
        case 't':
        case 'K': {
            // Town and tavern share the town's number, wrapped into the number of towns.
            const int64_t t = Entry(arg, world.GetTownCount());
            if (t < 0) return;
            const uint32_t town = static_cast<uint32_t>(t);
            m_out.Put(code == 't' ? names.GetTownName(town) : names.GetTavernName(town));
            return;
        }
        case 'S':
            // Masked to 0 to 3, so every value, negative ones too, names a class.
            if (v) m_out.Put(kShipClassWords[static_cast<uint32_t>(*v) & 3]);
            return;
        case 'W': {
            // Wraps into the goods table, whereas 'w' and 'e' below write nothing for a number
            // that is not a valid good.
            const int64_t g = Entry(arg, kGoodsCount);
            if (g >= 0) m_out.Put(GoodName(static_cast<int>(g)));
            return;
        }
        case 'w':
            if (v && IsValidGood(*v)) {
                UnitSign(*v);
                m_out.Put(" ");
                m_out.Put(GoodName(*v));
            }
            return;
        case 'e':
            if (v && IsValidGood(*v)) UnitSign(*v);
            return;
        case 'E':
            // The argument is the choice itself here, not the number of a variable.
            m_out.Put(arg != 0 ? kLoadSign : kBarrelSign);
            return;
        case 'B':
            if (v) m_out.Put(Printed("%i", *v));
            return;
        case 'c':
            if (v) m_out.Put(Printed("%i\\C", *v));
            return;
        case 'D':
            if (v) {
                uint8_t day = 0, month = 1;
                uint16_t year = 0;
                TicksToDate(static_cast<uint32_t>(*v), &day, &month, &year);
                // Month 1 becomes (1 + 11) % 12 = 0, January, and month 12 becomes 11. The
                // remainder also keeps any other month number within the table.
                m_out.Put(Printed("%u. %s %u", unsigned{day}, std::string(kMonthWords[(month + 11u) % 12u]).c_str(),
                                  unsigned{year}));
            }
            return;
        case 'M': {
            // Counts from 0, unlike the month of a date: 0 is January and 14 is March.
            const int64_t month = Entry(arg, 12);
            if (month >= 0) m_out.Put(kMonthWords[static_cast<size_t>(month)]);
            return;
        }
        case 'k':
            Coins(arg);
            return;
        case '+':
            // Writes no text: the variable's low byte replaces kNoHeadMerchant in the header.
            if (v) m_header[kHeadMerchant] = static_cast<uint8_t>(static_cast<uint32_t>(*v));
            return;
        default:
            return;
        }
    }

    CMissionRun& m_run;
    const CGameState& m_state;
    LetterTextWriter& m_out;
    // The caller's own array, not a copy: bytes set while the body is written are meant to reach
    // the letter.
    std::array<uint8_t, CLetter::kMissionHeaderSize>& m_header;
};

// The human merchants a question goes to, in order: every one, or those
// with an office in the town.
std::vector<uint16_t> QuestionRecipients(const CGameState& state, int32_t selector, uint8_t town) {
    std::vector<uint16_t> out;
    const CWorld& world = state.world;
    if (selector == kToEveryMerchant) {
        // Ascending merchant order, which decides who gets the first answer variable.
        for (uint16_t m = 0; m < world.GetMerchantCount(); ++m)
            if (world.GetMerchant(m)->IsHuman()) out.push_back(m);
    } else if (selector == kToOfficeHolders) {
        // An unknown town leaves the list empty, as does any selector other than the two handled
        // here.
        if (const CTown* t = world.GetTown(town))
            world.Kontors().ForEachInChain(t->firstKontor, &CKontor::nextInTown, [&](uint16_t, const CKontor& k) {
                const CMerchant* m = world.GetMerchant(k.owner);
                if (m && m->IsHuman()) out.push_back(k.owner);
            });
    }
    return out;
}

// Whether the player at this machine is among a letter's recipients.
bool ReachesLocal(const CGameState& state, int32_t recipient, int32_t town) {
    // Compared as unsigned with the merchant count below, so a seat without a valid merchant is no
    // office holder.
    const uint32_t local = state.seat.localMerchant;
    if (recipient == kToEveryMerchant) return true;
    if (recipient == kToOfficeHolders)
        return local < state.world.GetMerchantCount() && town >= 0 &&
               state.world.FindKontor(static_cast<uint16_t>(local), static_cast<uint16_t>(town)) != nullptr;
    // Anything not negative is the index of one merchant.
    return recipient >= 0 && static_cast<uint32_t>(recipient) == local;
}

// Opcode 247: builds one letter from the script's texts, then posts it as it stands or as a
// separate question to each recipient, and finally tells the session if asked to. Letters and
// variables change on every machine; only the menu at the end depends on the local player.
void PostMissionLetter(CMissionRun& run) {
    CGameState& state = run.State();
    // Byte gives the operand itself, V the content of the variable it names. Answer and recipient
    // are needed as numbers, since they go into the header and serve as the start of a row of
    // variables.
    const uint8_t kind = run.Byte(1);
    const int32_t key = run.V(2);
    const uint8_t answerVar = run.Byte(3);
    const int32_t offer = run.V(4);
    const uint8_t recipientVar = run.Byte(5);
    const uint8_t answers = run.Byte(6);
    const uint8_t notify = run.Byte(7);
    const std::string_view title = run.TextAt(8);
    // Comes after the last operand, so a faulty call posts no letter and changes no variable.
    if (run.Faulted()) return;
    if (!run.HasVar(answerVar) || !run.HasVar(recipientVar)) {
        run.Fault();
        return;
    }

    CLetter letter;
    // Kinds 0 to 4 are added to the first public type, which relies on those letter types having
    // consecutive numbers.
    letter.type = kind >= kTavernLetterKind ? uint8_t{BRIEFSINN_MISSION_KNEIPENTYP}
                                            : static_cast<uint8_t>(BRIEFSINN_MISSION_OEFFENTLICH + kind);
    letter.key = static_cast<uint8_t>(static_cast<uint32_t>(key));
    std::array<uint8_t, CLetter::kMissionHeaderSize> header{};
    // Lowest byte first: an offer of 1000, which is 0x3E8, is stored as E8 03 00 00.
    for (size_t k = 0; k < 4; ++k) header[kHeadOffer + k] = static_cast<uint8_t>(static_cast<uint32_t>(offer) >> (8 * k));
    // The event index, low byte first, ties the letter to the mission that sent it.
    header[kHeadEvent] = static_cast<uint8_t>(run.EventIndex());
    header[kHeadEvent + 1] = static_cast<uint8_t>(run.EventIndex() >> 8);
    header[kHeadAnswerVar] = answerVar;
    header[kHeadAnswers] = answers;
    header[kHeadRecipient] = recipientVar;
    header[kHeadMerchant] = kNoHeadMerchant;
    // After the defaults above, because placeholders in the body may overwrite header bytes;
    // before SetMission, so the letter gets the final header.
    const std::string text = ComposeMissionLetter(run, run.TextsFrom(title), answers, header);
    letter.SetMission(header, text);

    // Read now, because the question branch below overwrites this very variable as its first
    // recipient slot.
    const int32_t selector = run.Var(recipientVar);
    // One letter does for a notice without answers, for the tavern kinds and for a single named
    // merchant. Only a question to a group needs separate answers.
    if (answers == 0 || kind >= kTavernLetterKind || selector >= 0) {
        run.Var(answerVar) = answers;
        state.letters.PostLetter(selector, letter);
    } else {
        // Each recipient answers into a variable of his own; the slots that
        // exist bound how many are asked.
        int slots = 0;
        // A slot needs both its answer variable and its recipient variable; the first gap ends the
        // count.
        while (slots < kAnswerSlots && run.HasVar(int64_t{answerVar} + slots) && run.HasVar(int64_t{recipientVar} + slots))
            ++slots;
        // All existing slots are reset, not just those about to be used, so nothing is left over
        // from an earlier question. An unanswered slot holds the number of answers.
        for (int k = 0; k < kAnswerSlots; ++k)
            if (run.HasVar(int64_t{answerVar} + k)) run.Var(int64_t{answerVar} + k) = answers;
        for (int k = 0; k < kAnswerSlots; ++k)
            if (run.HasVar(int64_t{recipientVar} + k)) run.Var(int64_t{recipientVar} + k) = kNoRecipient;
        const std::vector<uint16_t> recipients = QuestionRecipients(state, selector, letter.key);
        // Merchants beyond the slots are not asked: with five recipients and three slots the first
        // three get a letter.
        for (size_t k = 0; k < recipients.size() && k < static_cast<size_t>(slots); ++k) {
            run.Var(int64_t{recipientVar} + static_cast<int64_t>(k)) = recipients[k];
            CLetter own;
            own.CopyFrom(letter);
            // The copies differ only here: with an answer variable of 10, the third recipient's
            // letter names variable 12.
            own.MissionHeader()[kHeadAnswerVar] = static_cast<uint8_t>(answerVar + k);
            state.letters.PostLetter(recipients[k], own);
        }
    }

    if (notify == 0) return;
    // Read again on purpose: after a question to a group it holds the first merchant asked, or
    // kNoRecipient, and no longer the selector.
    const int32_t recipient = run.Var(recipientVar);
    GameView().InterruptForEvent(static_cast<uint16_t>(static_cast<uint32_t>(recipient)), 0, 0,
                                 static_cast<uint16_t>(static_cast<uint32_t>(key)), kMissionLetterNotice, 0);
    // The session was told on every machine, but the menu opens only for a recipient sitting at
    // this one, and not while a battle is under way.
    if (ReachesLocal(state, recipient, key) && state.battles.IsIdle()) GameView().ShowFirstUnread();
}

// 246: which pieces of a mission map the merchant holds, and where the map
// points.
void PostMapLetter(CMissionRun& run) {
    const int32_t position = run.V(1);
    const int32_t merchant = run.V(2);
    const int32_t pieces = run.V(3);
    const int32_t key = run.V(4);
    const int32_t held = run.V(5);
    if (run.Faulted()) return;
    // MapTarget is given only positions inside its table; any other faults the script.
    if (position < 0 || position >= CLetterPool::kMapTargetCount) {
        run.Fault();
        return;
    }
    const auto [x, y] = CLetterPool::MapTarget(static_cast<uint32_t>(position));
    // The lowest bit of held chooses between the two map letter types.
    const uint8_t type = (held & kMapPiecesHeld) ? BRIEFSINN_MISSIONSKARTE : BRIEFSINN_MISSIONSKARTENEU;
    // The pieces and the target's coordinates each go into a 16-bit word, so their higher bits are
    // dropped.
    const CLetter letter = CLetter::OfWords(type, static_cast<uint8_t>(static_cast<uint32_t>(key)), 0,
                                            static_cast<uint16_t>(static_cast<uint32_t>(pieces)),
                                            static_cast<uint16_t>(x), static_cast<uint16_t>(y));
    run.State().letters.PostLetter(merchant, letter);
}

// 104: a suitor's letter; the trait number says what kind of person the
// candidate is.
void PostCandidateLetter(CMissionRun& run) {
    const int32_t first = run.V(1);
    const int32_t second = run.V(2);
    const int32_t merchantIndex = run.V(3);
    const int32_t town = run.V(4);
    const int32_t fifth = run.V(5);
    const int32_t sixth = run.V(6);
    // a and c are reduced to 0, 1 or 2 for values that are not negative; their relation selects
    // the trait group below.
    const int32_t a = run.V(7) % 3;
    const int32_t c = run.V(8) % 3;
    const CMerchant* m = run.Merchant(merchantIndex);
    if (!m || run.Faulted()) return;
    // Traits 0 to 14 go to male merchants and 15 to 29 to female ones, in three groups of five
    // each.
    int trait = m->isMale ? 0 : 15;
    // With c greater, c = 2 gives the second group and c = 1 the first; otherwise a = 2 gives the
    // third group and a smaller a the second.
    if (c > a) trait += c > 1 ? 5 : 0;
    else trait += a > 1 ? 10 : 5;
    // The clock picks one of the five in the group. For a man with a = 2, c = 1 and a tick of
    // 1003, the trait is 0 + 10 + 3 = 13.
    trait += static_cast<int>(run.Now() % 5);
    CLetter letter;
    letter.type = BRIEFSINN_WERBER_2NDBRIEF;
    letter.key = static_cast<uint8_t>(static_cast<uint32_t>(town));
    auto low = [](int32_t v) { return static_cast<uint8_t>(static_cast<uint32_t>(v)); };
    // The order is fixed by position. The third entry is the halved sum of a and c, so 2 and 1
    // give 1, and the fifth shares its byte between the script's value and the candidate's sex.
    letter.params = {low(first),
                     low(second),
                     static_cast<uint8_t>(((a + c) >> 1) & 3),
                     low(town),
                     static_cast<uint8_t>(low(fifth) | (m->isMale ? kCandidateIsWoman : 0)),
                     low(sixth),
                     static_cast<uint8_t>(trait),
                     kCandidateAnswerDays};
    run.State().letters.PostLetter(merchantIndex, letter);
}

} // namespace

// Lays the letter out as title, body and answers, each closed by a zero byte, in the order the
// script stores them. Title and answers are copied as they are; only the body has placeholders,
// and these may also change the header.
std::string ComposeMissionLetter(CMissionRun& run, std::string_view texts, uint8_t answers,
                                 std::array<uint8_t, CLetter::kMissionHeaderSize>& header) {
    std::string text;
    LetterTextWriter out(text);
    size_t at = 0;
    out.Put(TakeText(texts, at));
    out.End();
    PlaceholderWriter(run, out, header).Body(texts, at);
    out.End();
    // An answer missing from the script still gets its zero byte while there is room, so the
    // answers after the body keep their positions.
    for (uint8_t k = 0; k < answers; ++k) {
        out.Put(TakeText(texts, at));
        out.End();
    }
    return text;
}

// Runs one letter opcode; numbers it does not know are ignored. Those that post letters do so
// regardless of the seat, while parchment and pictures go straight to the view.
void RunMissionLetter(CMissionRun& run, uint8_t op) {
    CGameState& state = run.State();
    switch (op) {
    case 247:
        PostMissionLetter(run);
        return;
    case 246:
        PostMapLetter(run);
        return;
    case 104:
        PostCandidateLetter(run);
        return;
    case 245: {
        const int32_t merchant = run.V(1);
        const std::string_view text = run.TextAt(2);
        // The sign is tested before the cast, so a negative merchant cannot match a seat number by
        // wrapping.
        if (!run.Faulted() && merchant >= 0 && static_cast<uint32_t>(merchant) == state.seat.localMerchant)
            GameView().ShowTextParchment(text);
        return;
    }
    case 55: {
        const std::string_view title = run.TextAt(1);
        const std::string_view text = run.TextAt(5);
        // The picture's two numbers have no meaning for a script's picture.
        if (!run.Faulted()) GameView().ShowEventPicture(kScriptPicture, 0, 0, title, text);
        return;
    }
    case 232: {
        const uint16_t m = static_cast<uint16_t>(static_cast<uint32_t>(run.V(1)));
        // Has to precede the lookup of the home town, which uses the merchant without a further
        // test.
        if (run.Faulted() || m >= state.world.GetMerchantCount()) return;
        GameView().InterruptForEvent(m, 0, 0, state.world.GetMerchant(m)->homeTown, kTreasureNotice, 0);
        GameView().ShowEventPicture(kTreasurePicture, m, 0);
        return;
    }
    case 239: {
        const bool won = run.V(1) != 0;
        if (run.Faulted()) return;
        // A victory names the local merchant; a defeat passes the merchant count, one past the
        // last valid index, so it names no merchant.
        if (won) GameView().ShowEventPicture(kWonPicture, static_cast<int>(state.seat.localMerchant), 0);
        else GameView().ShowEventPicture(kLostPicture, state.world.GetMerchantCount(), 0);
        return;
    }
    default:
        return;
    }
}

} // namespace velmora
