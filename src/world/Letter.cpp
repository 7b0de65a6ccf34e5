/*
 * Gives byte-wise access to a letter's parameters and mission header, and manages the payload
 * bytes the letter owns. The type decides the payload kind, so it must be set before SetTextBlock
 * or SetMission. Both setters keep the stored length equal to the block's size, which the saved
 * form relies on.
 */
#include "world/Letter.h"

#include <utility>

namespace velmora {

namespace {
// The reference slots of a mission letter hold this while the header and
// the text exist: a stable token in place of the addresses.
constexpr uint32_t kPresentToken = 1;

// Low byte first, whatever the machine: 0x01020304 is stored as 04 03 02 01.
void WriteU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
} // namespace

LetterPayload CLetter::PayloadOf(uint8_t type) {
    switch (type) {
    case 41: case 71: case 99: case 131:
        return LetterPayload::Text;
    case 60: case 61: case 62: case 63: case 64: case 113:
        return LetterPayload::Mission;
    default:
        return LetterPayload::Plain;
    }
}

// Offsets count from the start of the 16-byte record, so offset 8 is params[0] and offset 15 is
// params[7].
uint8_t CLetter::U8At(size_t offset) const {
    return offset >= 8 && offset < 16 ? params[offset - 8] : 0;
}

uint16_t CLetter::U16At(size_t offset) const {
    return static_cast<uint16_t>(U8At(offset) | (U8At(offset + 1) << 8));
}

uint32_t CLetter::U32At(size_t offset) const {
    // The high half is widened to unsigned before the shift; a plain uint16_t would promote to
    // int, where 0x8000 << 16 does not fit.
    return static_cast<uint32_t>(U16At(offset)) | (static_cast<uint32_t>(U16At(offset + 2)) << 16);
}

void CLetter::SetU8At(size_t offset, uint8_t v) {
    if (offset >= 8 && offset < 16) params[offset - 8] = v;
}

void CLetter::SetU16At(size_t offset, uint16_t v) {
    SetU8At(offset, static_cast<uint8_t>(v));
    SetU8At(offset + 1, static_cast<uint8_t>(v >> 8));
}

void CLetter::SetU32At(size_t offset, uint32_t v) {
    SetU16At(offset, static_cast<uint16_t>(v));
    SetU16At(offset + 2, static_cast<uint16_t>(v >> 16));
}

void CLetter::SetTextBlock(std::string_view bytes) {
    if (Payload() != LetterPayload::Text) return;
    m_block.assign(bytes.begin(), bytes.end());
    // Zero here and after loading, so that letters with equal text also have equal parameters for
    // operator==.
    SetU32At(8, 0);
    SetU32At(12, static_cast<uint32_t>(m_block.size()));
}

void CLetter::SetMission(const std::array<uint8_t, kMissionHeaderSize>& header, std::string_view text) {
    if (Payload() != LetterPayload::Mission) return;
    m_header = header;
    m_block.assign(text.begin(), text.end());
    // Must follow the header copy, which would overwrite it. The reader takes as many text bytes
    // as this field says.
    WriteU32(m_header.data(), static_cast<uint32_t>(m_block.size()));
    MarkMissionPresent();
}

void CLetter::MarkMissionPresent() {
    SetU32At(8, kPresentToken);
    SetU32At(12, kPresentToken);
}

uint8_t CLetter::HeaderU8(size_t offset) const { return offset < kMissionHeaderSize ? m_header[offset] : 0; }

uint16_t CLetter::HeaderU16(size_t offset) const {
    return static_cast<uint16_t>(HeaderU8(offset) | (HeaderU8(offset + 1) << 8));
}

uint32_t CLetter::HeaderU32(size_t offset) const {
    return static_cast<uint32_t>(HeaderU16(offset)) | (static_cast<uint32_t>(HeaderU16(offset + 2)) << 16);
}

void CLetter::SetHeaderU32(size_t offset, uint32_t v) {
    // The first field is the text length, which follows the text itself.
    if (offset == 0 || offset + 4 > kMissionHeaderSize) return;
    WriteU32(m_header.data() + offset, v);
}

// The link is left out because it belongs to the list the target record sits in.
void CLetter::CopyFrom(const CLetter& other) {
    if (&other == this) return;
    day = other.day;
    month = other.month;
    year = other.year;
    type = other.type;
    key = other.key;
    params = other.params;
    m_header = other.m_header;
    m_block = other.m_block;
}

void CLetter::MoveFrom(CLetter& other) {
    if (&other == this) return;
    day = other.day;
    month = other.month;
    year = other.year;
    type = other.type;
    key = other.key;
    next = other.next;
    params = other.params;
    m_header = other.m_header;
    m_block = std::move(other.m_block);
    // A moved-from vector is valid but not promised to be empty, so it is cleared explicitly.
    other.m_block.clear();
    other.m_header = {};
    other.type = kNoLetterType;
    other.key = 255;
    other.next = 0xFFFF;
    other.params = {};
}

void CLetter::Release() {
    m_block.clear();
    // clear() alone keeps the capacity; this asks for the memory back.
    m_block.shrink_to_fit();
    m_header = {};
    day = 0;
    month = 0;
    year = 0xFFFF;
    type = kNoLetterType;
    key = 0;
    params = {};
}

size_t CLetter::GetSaveSize() const { return FieldsSize(*this, kBlockFormat); }

void CLetter::Save(ByteWriter& w) const { SaveFields(*this, w, kBlockFormat); }

bool CLetter::Load(ByteReader& r) {
    // Reading into a scratch letter keeps this one unchanged when the load fails.
    CLetter l;
    if (!LoadFields(l, r, kBlockFormat)) return false;
    *this = std::move(l);
    return true;
}

bool CLetter::operator==(const CLetter& o) const {
    // The link counts too, so two copies of one letter at different places in a list can differ.
    return day == o.day && month == o.month && year == o.year && type == o.type && key == o.key &&
           next == o.next && params == o.params && m_header == o.m_header && m_block == o.m_block;
}

} // namespace velmora
