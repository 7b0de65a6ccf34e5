#pragma once
// The 16 bytes of a loan's terms as the bank's window shows them and as
// command 41 carries them between machines: total to repay (s32), weekly
// interest per mille, the counterpart's rank, first and family name, the
// sum lent (u16), the term in weeks, the default mark, lender, debtor, town,
// and the town's slot (high nibble) with the interest level (low nibble).
// The command is cmd::GrantLoan::Of(terms). Packed byte by byte,
// little-endian, so that every machine reads the same.

#include "rules/TownFinance.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora {

class CLoanTerms : public LoanRecord {
public:
    static constexpr size_t kSize = 16;
    using Bytes = std::array<uint8_t, kSize>;

    CLoanTerms() = default;
    explicit CLoanTerms(const LoanRecord& record) : LoanRecord(record) {}

    Bytes Pack() const;
    static CLoanTerms Unpack(const Bytes& bytes);

    int Slot() const { return slotCode >> 4; }
    int Level() const { return slotCode & 0x0F; }
    void SetLevel(int level) { slotCode = static_cast<uint8_t>((slotCode & 0xF0) | (level & 0x0F)); }
};

} // namespace velmora
