#pragma once
// A letter: a dated message to a merchant, or to everybody through the global
// list. The 16-byte record (date, type, key, list link and eight parameter
// bytes) lives in the letter pool's array; a few types own a payload that
// cannot be rebuilt from a handful of numbers:
//
//   text block (41, 71, 99, 131): a composed text, e.g. a battle report;
//   mission (60..64, 113): a 16-byte mission header and the mission's text.
//
// The saved record keeps 4-byte reference slots where the payloads hang; in
// memory the payloads are owned members, and the slots hold only what the
// format needs (the text block's length) or a token that says "present".

#include "common/Archive.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace velmora {

// Letter types 0..133; the pool refuses higher ones. 255 marks an empty record.
inline constexpr uint8_t kLetterTypeCount = 134;
inline constexpr uint8_t kNoLetterType = 255;

// Letter types the rules refer to by name.
enum LetterType : uint8_t {
    BRIEFSINN_KAPITAEN = 4,
    BRIEFSINN_MONATSKOSTEN = 15,
    BRIEFSINN_MONATSMIETEN = 16,
    BRIEFSINN_MONATSTEUERN = 17,
    BRIEFSINN_SCHULDENREPAY = 18,
    BRIEFSINN_SPIELERANGEBOTVON = 30,
    BRIEFSINN_SPIELERANGEBOTAN = 31,
    BRIEFSINN_WERBER_1STBRIEF = 33,
    BRIEFSINN_WERBER_2NDBRIEF = 34,
    BRIEFSINN_RUECKZAHLUNG = 38,
    BRIEFSINN_DIVIDENDE = 39,
    BRIEFSINN_DIVIDENDENIX = 40,
    BRIEFSINN_SEESCHLACHTTEXT = 41,
    BRIEFSINN_SEESCHLACHTINFO = 42,
    BRIEFSINN_STADTMAUER_ZAHLEN = 47,
    BRIEFSINN_SEEBELAG_SIEG = 57,
    BRIEFSINN_SEEBELAG_VERL = 58,
    BRIEFSINN_AUSLIEGERSHIP = 59,
    BRIEFSINN_MISSION_OEFFENTLICH = 60,
    BRIEFSINN_MISSION_AMTLICH = 61,
    BRIEFSINN_MISSION_PERSOENLICH = 62,
    BRIEFSINN_MISSION_AUTOMATISCH = 63,
    BRIEFSINN_MISSION_UNSICHTBARE = 64,
    BRIEFSINN_MISSIONSREISENDER = 68,
    BRIEFSINN_MISSIONSKARTENEU = 69,
    BRIEFSINN_MISSIONSKARTE = 70,
    BRIEFSINN_MEISTERWAHL = 71,
    BRIEFSINN_KAPITAENAUFSTIEG = 77,
    BRIEFSINN_KAPITAEN_ALTER = 82,
    BRIEFSINN_PIRATENKILL = 84,
    BRIEFSINN_PEST = 88,
    BRIEFSINN_FEUER = 89,
    BRIEFSINN_KEINAUFSTIEG_B = 95,
    BRIEFSINN_ZAHLEDIVIDENDE = 98,
    BRIEFSINN_EXPEDITIONSHANDEL = 99,
    BRIEFSINN_FUERST_KREDIT_FRAGE = 100,
    BRIEFSINN_MISSION_KNEIPENTYP = 113,
    BRIEFSINN_KAMPFINFO_MISSION = 114,
    BRIEFSINN_KREDIT_PFAENDEN = 121,
    BRIEFSINN_KIPFAENDUNG = 131,
};

enum class LetterPayload : uint8_t { Plain, Text, Mission };

class CLetter {
public:
    // The letter block's format these records are written in.
    static constexpr uint32_t kBlockFormat = 5;
    static constexpr size_t kRecordSize = 16;
    static constexpr size_t kMissionHeaderSize = 16;
    // Month byte: bit 7 unread, bit 6 waiting to be announced (several
    // players at one machine), the month 0..11 in the low bits.
    static constexpr uint8_t kUnread = 0x80;
    static constexpr uint8_t kAnnounce = 0x40;
    static constexpr uint8_t kMonthMask = 0x3F;

    // Day 0, month byte 0x80, year 0xFFFF, type 255, key 255, parameters 0;
    // the link starts at "none".
    CLetter() = default;

    uint8_t day = 0;
    uint8_t month = kUnread;
    uint16_t year = 0xFFFF;
    uint8_t type = kNoLetterType;
    uint8_t key = 255;
    uint16_t next = 0xFFFF;
    // Record offsets 8..15.
    std::array<uint8_t, 8> params{};

    static LetterPayload PayloadOf(uint8_t type);
    // A letter of the type about `key` (a town, most often) with its four
    // 16-bit parameters at offsets 8, 10, 12 and 14.
    static CLetter OfWords(uint8_t type, uint8_t key, uint16_t a, uint16_t b, uint16_t c = 0, uint16_t d = 0) {
        CLetter l;
        l.type = type;
        l.key = key;
        l.SetU16At(8, a);
        l.SetU16At(10, b);
        l.SetU16At(12, c);
        l.SetU16At(14, d);
        return l;
    }
    LetterPayload Payload() const { return PayloadOf(type); }
    bool IsEmpty() const { return type == kNoLetterType; }
    bool IsUnread() const { return (month & kUnread) != 0; }

    // Parameter fields by record offset (8..15); reads outside give 0,
    // writes outside are ignored.
    uint8_t U8At(size_t offset) const;
    uint16_t U16At(size_t offset) const;
    uint32_t U32At(size_t offset) const;
    void SetU8At(size_t offset, uint8_t v);
    void SetU16At(size_t offset, uint16_t v);
    void SetU32At(size_t offset, uint32_t v);

    // --- Payloads. Setting one for a type of another kind is ignored. ---
    // Text block: the bytes (CP1252), its length kept at record offset 12.
    void SetTextBlock(std::string_view bytes);
    std::span<const uint8_t> TextBlock() const { return m_block; }
    // Mission: the header (its first u32, the text length, is set from the
    // text) and the text.
    void SetMission(const std::array<uint8_t, kMissionHeaderSize>& header, std::string_view text);
    const std::array<uint8_t, kMissionHeaderSize>& MissionHeader() const { return m_header; }
    std::array<uint8_t, kMissionHeaderSize>& MissionHeader() { return m_header; }
    std::span<const uint8_t> MissionText() const { return m_block; }
    // Fields of the mission header by header offset (0..15).
    uint8_t HeaderU8(size_t offset) const;
    uint16_t HeaderU16(size_t offset) const;
    uint32_t HeaderU32(size_t offset) const;
    void SetHeaderU32(size_t offset, uint32_t v);

    // Copies date, type, key and content, not the link; payloads are copied
    // (each recipient owns its own).
    void CopyFrom(const CLetter& other);
    // Takes everything, the link included; the other record is left empty
    // (type 255, key 255, link 0xFFFF, no parameters, no payload).
    void MoveFrom(CLetter& other);
    // Frees the payload and resets the record: day 0, month byte 0, year
    // 0xFFFF, type 255, key 0, parameters 0. The link stays.
    void Release();

    // 16, 16 + text block length, or 24 + mission text length.
    size_t GetSaveSize() const;
    void Save(ByteWriter& w) const;
    // Reads one saved letter. A length that runs past the block fails the
    // reader; the record is then left as it was.
    bool Load(ByteReader& r);

    // The saved record: date, type, key and link, then by the payload kind
    // the eight parameter bytes, the text block (its old address, its
    // length, its bytes), or the mission header (whose first u32 is the
    // text's length) and the text. The slots where a payload hangs come
    // back as the payload says.
    template <class Archive> void ReadWrite(Archive& ar) {
        ar.U8(day);
        ar.U8(month);
        ar.U16(year);
        ar.U8(type);
        ar.U8(key);
        ar.U16(next);
        switch (Payload()) {
        case LetterPayload::Text: {
            ar.Reserved(4); // the block's old address: meaningless here
            uint32_t length = static_cast<uint32_t>(m_block.size());
            ar.U32(length);
            ReadWriteBlock(ar, length);
            if constexpr (Archive::kReading) SetU32At(12, length);
            break;
        }
        case LetterPayload::Mission:
            ar.Bytes(m_header.data(), m_header.size());
            ReadWriteBlock(ar, HeaderU32(0));
            if constexpr (Archive::kReading) MarkMissionPresent();
            break;
        default:
            ar.Bytes(params.data(), params.size());
            break;
        }
    }

    bool operator==(const CLetter& other) const;

private:
    // The payload's bytes; the reader takes `length` of them, when the block
    // holds that many.
    template <class Archive> void ReadWriteBlock(Archive& ar, uint32_t length) {
        if constexpr (Archive::kReading) {
            if (!ar.Ok() || length > ar.Reader().Remaining()) {
                ar.Fail();
                return;
            }
            m_block.resize(length);
        }
        ar.Bytes(m_block.data(), m_block.size());
    }
    void MarkMissionPresent();

    std::array<uint8_t, kMissionHeaderSize> m_header{};
    // The text block, or the mission text.
    std::vector<uint8_t> m_block;
};

} // namespace velmora
