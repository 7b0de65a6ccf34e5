/*
 * Turns a mission source into image bytes in two passes. The first reads line by line and collects
 * variables, labels and statements, with operands still as words; the second encodes them, so a
 * name may be used above the line that defines it. The image holds a header with a table of
 * statement offsets, then the statements, then the texts, whose references are patched last. A
 * fault is thrown where it is found and caught in one place, which reports its words and line. A
 * finished image must also pass the mission library's own check.
 */
#include "MissionAssembler.h"

#include "common/Cp1252.h"
#include "world/MissionImage.h"

#include <charconv>
#include <map>

namespace velmora::missionasm {

namespace {

// An escaped brace inside a text, kept apart from the braces that name a
// byte until the bytes are in place.
constexpr char kEscapedBrace = '\x01';

// `quoted` keeps a text apart from a word of the same letters: a quoted "var" declares nothing,
// and a quoted name matches no variable or label.
struct Token {
    std::string text;
    bool quoted = false;
};

// Operands stay as words until `Encode`, since a label or variable may be defined further down;
// `line` is kept so that faults found then still point into the source.
struct Statement {
    uint8_t op = 0;
    std::vector<Token> operands;
    int line = 0;
};

struct Fault {
    std::string what;
    int line;
};

// Splits a line into blank-separated words and quoted texts; a `;` outside
// quotes ends the line.
bool Tokenize(std::string_view line, std::vector<Token>& out, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == ';') {
            break;
        } else if (c == '"') {
            Token t{{}, true};
            // The loop ends only at a closing quote or the line's end, so a text cannot run over
            // several lines.
            for (++i;; ++i) {
                if (i >= line.size()) {
                    error = "a text without its closing quote";
                    return false;
                }
                if (line[i] == '"') break;
                // An escaped quote is taken here before it can end the text. Apart from `n` and
                // `{`, the character after the backslash stands for itself.
                if (line[i] == '\\' && i + 1 < line.size()) {
                    ++i;
                    t.text += line[i] == 'n' ? '\n' : line[i] == '{' ? kEscapedBrace : line[i];
                } else {
                    t.text += line[i];
                }
            }
            ++i;
            out.push_back(std::move(t));
        } else {
            // Only a blank or `;` ends a word, so a quote in its middle is an ordinary character.
            const size_t start = i;
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' && line[i] != ';') ++i;
            out.push_back({std::string(line.substr(start, i - start)), false});
        }
    }
    return true;
}

// Reads decimal or 0x numbers with an optional sign, so -0x10 gives -16. The size may reach
// 0xFFFFFFFF either way; narrower ranges are the caller's to check. `value` is left alone on
// failure.
bool ParseNumber(std::string_view s, int64_t& value) {
    bool negative = false;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    uint64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    if (s.empty() || ec != std::errc{} || end != s.data() + s.size() || v > 0xFFFFFFFFull) return false;
    value = negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    return true;
}

// Low byte first: 0x1234 is written as 34 12. The bytes must already exist in `b`.
void PutU16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) b[at + static_cast<size_t>(k)] = static_cast<uint8_t>(v >> (8 * k));
}

class Assembler {
public:
    Assembled Run(std::string_view source) {
        Assembled result;
        try {
            Parse(source);
            Emit(result.image);
            std::string why;
            if (!mission::ValidateImage(result.image, &why)) throw Fault{"the image does not check: " + why, 0};
            result.ok = true;
        } catch (const Fault& f) {
            // Drops a half-built image, so a failed result carries only its fault.
            result.image.clear();
            result.error = f.what;
            result.line = f.line;
        }
        return result;
    }

private:
    void Parse(std::string_view source) {
        int lineNo = 0;
        // `<=` lets an empty source count as one empty line; `at` then passes the size and the
        // loop ends.
        for (size_t at = 0; at <= source.size();) {
            const size_t end = std::min(source.find('\n', at), source.size());
            ++lineNo;
            std::vector<Token> tokens;
            std::string error;
            if (!Tokenize(source.substr(at, end - at), tokens, error)) throw Fault{error, lineNo};
            at = end + 1;
            if (tokens.empty()) continue;
            const Token& first = tokens[0];
            if (!first.quoted && first.text == "var") {
                for (size_t k = 1; k < tokens.size(); ++k) Declare(tokens[k], lineNo);
                continue;
            }
            if (!first.quoted && tokens.size() == 1 && first.text.size() > 1 && first.text.back() == ':') {
                const std::string name = first.text.substr(0, first.text.size() - 1);
                // The label takes the index the next statement will get, so several labels may
                // share one statement.
                if (!m_labels.emplace(name, m_statements.size()).second) throw Fault{"label " + name + " given twice", lineNo};
                continue;
            }
            const int op = first.quoted ? -1 : mission::FindOpcode(first.text);
            if (op < 0) throw Fault{"no opcode is named " + first.text, lineNo};
            m_statements.push_back({static_cast<uint8_t>(op), {tokens.begin() + 1, tokens.end()}, lineNo});
        }
        if (m_statements.empty()) throw Fault{"a mission needs at least one statement", lineNo};
        // Jump targets are 16-bit statement indices.
        if (m_statements.size() > 0xFFFF) throw Fault{"too many statements", lineNo};
    }

    void Declare(const Token& t, int line) {
        if (t.quoted || t.text.empty()) throw Fault{"a variable needs a name", line};
        if (m_vars.size() >= 256) throw Fault{"more than 256 variables", line};
        // The count before insertion becomes the index: the first variable is 0, and the limit of
        // 256 keeps each index within a byte.
        if (!m_vars.emplace(t.text, m_vars.size()).second) throw Fault{"variable " + t.text + " declared twice", line};
    }

    uint8_t Variable(const Token& t, int line) const {
        const auto it = t.quoted ? m_vars.end() : m_vars.find(t.text);
        if (it == m_vars.end()) throw Fault{"no variable is named " + t.text, line};
        return static_cast<uint8_t>(it->second);
    }

    int64_t Number(const Token& t, int line, int64_t lo, int64_t hi) const {
        int64_t v = 0;
        if (t.quoted || !ParseNumber(t.text, v)) throw Fault{t.text + " is not a number", line};
        if (v < lo || v > hi) throw Fault{t.text + " is out of range", line};
        return v;
    }

    // A literal byte: a number 0..255 or a variable's index.
    uint8_t Literal(const Token& t, int line) const {
        // Variables are tried first: after `var 5`, the operand 5 means that variable's index 0,
        // not the number.
        if (!t.quoted && m_vars.count(t.text)) return Variable(t, line);
        return static_cast<uint8_t>(Number(t, line, 0, 255));
    }

    // A text's bytes: "{name}" becomes the byte of variable `name`, "{n}"
    // the byte n (0..255), so that a letter's placeholders can name the
    // variables they write out.
    std::string TextBytes(const Token& t, int line) const {
        // Converted before the braces are filled in, because a byte from "{200}" is already final
        // and must not be read as UTF-8.
        const std::string text = Utf8ToCp1252(t.text);
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == kEscapedBrace) {
                out += '{';
                continue;
            }
            if (text[i] != '{') {
                out += text[i];
                continue;
            }
            const size_t end = text.find('}', i);
            if (end == std::string::npos) throw Fault{"a { in a text without its }", line};
            const Token inner{text.substr(i + 1, end - i - 1), false};
            out += static_cast<char>(Literal(inner, line));
            i = end;
        }
        return out;
    }

    // Gives a statement's index, not its byte offset; the image's table leads from one to the
    // other. A label after the last statement is a fault only once it is used.
    uint16_t Label(const Token& t, int line) const {
        const auto it = t.quoted ? m_labels.end() : m_labels.find(t.text);
        if (it == m_labels.end()) throw Fault{"no label is named " + t.text, line};
        if (it->second >= m_statements.size()) throw Fault{"label " + t.text + " labels no statement", line};
        return static_cast<uint16_t>(it->second);
    }

    // The operand bytes of a statement; text references are noted and
    // filled once the texts' place is known.
    std::vector<uint8_t> Encode(const Statement& s, size_t statementAt) {
        // Each letter of the layout stands for one field, written in order after the opcode byte.
        const std::string_view layout = mission::Opcode(s.op).layout;
        std::vector<uint8_t> bytes{s.op};
        size_t k = 0;
        auto next = [&]() -> const Token& {
            if (k >= s.operands.size()) throw Fault{"too few operands", s.line};
            return s.operands[k++];
        };
        size_t countAt = 0;
        for (char kind : layout) {
            const size_t at = bytes.size();
            switch (kind) {
            case 'v':
                bytes.push_back(Variable(next(), s.line));
                break;
            case 'l':
                bytes.push_back(Literal(next(), s.line));
                break;
            case 'n':
                // Holds a place for the count, which is known only after the fixed operands are
                // read.
                countAt = at;
                bytes.push_back(0);
                break;
            case 'i':
                bytes.resize(at + 4);
                // The range admits signed and unsigned values alike: -1 and 0xFFFFFFFF give the
                // same four bytes.
                PutU32(bytes, at, static_cast<uint32_t>(Number(next(), s.line, INT32_MIN, UINT32_MAX)));
                break;
            case 's':
                bytes.resize(at + 2);
                PutU16(bytes, at, Label(next(), s.line));
                break;
            case 't':
            case 'x': {
                bytes.resize(at + 4);
                const Token& t = next();
                if (!t.quoted) throw Fault{"a text must be quoted", s.line};
                // Records where the reference will lie in the image and the index of the text
                // added next. For a group only this first text is referenced, so the order of
                // `m_texts` must be kept.
                m_textRefs.push_back({statementAt + at, m_texts.size()});
                m_texts.push_back(TextBytes(t, s.line));
                // A group of texts lies end to end after the first.
                while (kind == 'x' && k < s.operands.size()) {
                    const Token& more = next();
                    if (!more.quoted) throw Fault{"a text must be quoted", s.line};
                    m_texts.push_back(TextBytes(more, s.line));
                }
                break;
            }
            default:
                break;
            }
        }
        if (!layout.empty() && layout[0] == 'n') {
            // What the fixed operands left over is the list: with one fixed operand and four
            // given, the count is 3.
            const size_t extra = s.operands.size() - k;
            if (extra > 255) throw Fault{"too many variables", s.line};
            bytes[countAt] = static_cast<uint8_t>(extra);
            while (k < s.operands.size()) bytes.push_back(Variable(next(), s.line));
        }
        if (k != s.operands.size()) throw Fault{"too many operands", s.line};
        return bytes;
    }

    void Emit(std::vector<uint8_t>& image) {
        const size_t count = m_statements.size();
        // The table is sized first, as its length depends only on the number of statements;
        // offsets are filled in as each one is placed.
        image.assign(mission::kImageTable + 4 * count, 0);
        PutU16(image, mission::kImageVarCount, static_cast<uint32_t>(m_vars.size()));
        for (size_t s = 0; s < count; ++s) {
            const size_t at = image.size();
            PutU32(image, mission::kImageTable + 4 * s, static_cast<uint32_t>(at));
            // `at` must be where these bytes will land, or the text references noted inside would
            // be patched in the wrong place.
            const std::vector<uint8_t> bytes = Encode(m_statements[s], at);
            image.insert(image.end(), bytes.begin(), bytes.end());
        }
        std::vector<uint32_t> textAt(m_texts.size());
        for (size_t t = 0; t < m_texts.size(); ++t) {
            textAt[t] = static_cast<uint32_t>(image.size());
            image.insert(image.end(), m_texts[t].begin(), m_texts[t].end());
            // The zero byte ends each text and parts it from the next one in a group.
            image.push_back(0);
        }
        for (const auto& [at, text] : m_textRefs) PutU32(image, at, textAt[text]);
    }

    std::map<std::string, size_t> m_vars;
    std::map<std::string, size_t> m_labels;
    std::vector<Statement> m_statements;
    std::vector<std::string> m_texts;
    // (image offset of a reference, the text it names)
    std::vector<std::pair<size_t, size_t>> m_textRefs;
};

} // namespace

// A new assembler for each source, since names, statements and texts pile up in its members and
// are not reset.
Assembled Assemble(std::string_view source) { return Assembler().Run(source); }

} // namespace velmora::missionasm
