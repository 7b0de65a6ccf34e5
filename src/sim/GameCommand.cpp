/*
 * Converts a command between its four integers, the 16 argument bytes and the 20-byte stream
 * record. Text pieces are edited on a copy of the argument bytes, so bytes outside the piece keep
 * their values. The sender takes no part in any of these forms.
 */
#include "sim/GameCommand.h"

#include "common/ByteStream.h"

#include <algorithm>

namespace velmora {

int32_t& CGameCommand::Arg(int n) {
    switch (n) {
    case 2: return a2;
    case 3: return a3;
    case 4: return a4;
    default: return a1;
    }
}

int32_t CGameCommand::Arg(int n) const { return const_cast<CGameCommand*>(this)->Arg(n); }

std::array<uint8_t, 16> CGameCommand::ArgBytes() const {
    std::array<uint8_t, 16> out{};
    for (int n = 0; n < 4; ++n)
        for (int b = 0; b < 4; ++b) out[4 * n + b] = Byte(Arg(n + 1), b);
    return out;
}

// Low byte first: bytes 1, 2, 0, 0 at the front make a1 0x0201, or 513.
void CGameCommand::SetArgBytes(const std::array<uint8_t, 16>& bytes) {
    for (int n = 0; n < 4; ++n)
        Arg(n + 1) = Pack8(bytes[4 * n], bytes[4 * n + 1], bytes[4 * n + 2], bytes[4 * n + 3]);
}

std::string CGameCommand::TextPiece(size_t offset, size_t maxChars) const {
    std::string out;
    if (offset < 4 || offset >= kWireSize) return out;
    auto bytes = ArgBytes();
    size_t end = std::min(kWireSize, offset + maxChars);
    for (size_t i = offset; i < end; ++i) {
        // Offsets count from the record's start, where the id fills bytes 0 to 3.
        uint8_t c = bytes[i - 4];
        if (c == 0) break;
        out.push_back(static_cast<char>(c));
    }
    return out;
}

void CGameCommand::SetTextPiece(size_t offset, std::string_view text, size_t maxChars) {
    if (offset < 4 || offset >= kWireSize) return;
    auto bytes = ArgBytes();
    // At offset 16 only 4 bytes remain, so a longer text is cut there and gets no closing zero.
    size_t room = std::min(maxChars, kWireSize - offset);
    size_t n = std::min(room, text.size());
    for (size_t i = 0; i < n; ++i) bytes[offset - 4 + i] = static_cast<uint8_t>(text[i]);
    if (n < room) bytes[offset - 4 + n] = 0;
    SetArgBytes(bytes);
}

void CGameCommand::Write(ByteWriter& w) const {
    w.I32(id);
    w.I32(a1);
    w.I32(a2);
    w.I32(a3);
    w.I32(a4);
}

bool CGameCommand::Read(ByteReader& r) {
    // Tested before any assignment, so a short stream leaves the command unchanged.
    if (r.Remaining() < kWireSize) {
        r.Fail();
        return false;
    }
    id = r.I32();
    a1 = r.I32();
    a2 = r.I32();
    a3 = r.I32();
    a4 = r.I32();
    return r.Ok();
}

} // namespace velmora
