/*
 * Converts loan terms to and from a fixed 16-byte layout; Pack and Unpack mirror each other, so a
 * field moved in one must move in the other.
 */
#include "rules/LoanTerms.h"

namespace velmora {

CLoanTerms::Bytes CLoanTerms::Pack() const {
    Bytes b{};
    // Lowest byte first: a total of 1000 is stored as 232, 3, 0, 0.
    for (size_t i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(total >> (8 * i));
    b[4] = rate;
    b[5] = rankOrRisk;
    b[6] = firstName;
    b[7] = familyName;
    b[8] = static_cast<uint8_t>(amount);
    b[9] = static_cast<uint8_t>(amount >> 8);
    b[10] = weeks;
    b[11] = defaultMark;
    b[12] = lender;
    b[13] = borrower;
    b[14] = town;
    b[15] = slotCode;
    return b;
}

CLoanTerms CLoanTerms::Unpack(const Bytes& b) {
    CLoanTerms t;
    // Widened before shifting, since a top byte of 128 or more would not fit a signed int.
    t.total = static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
              static_cast<uint32_t>(b[3]) << 24;
    t.rate = b[4];
    t.rankOrRisk = b[5];
    t.firstName = b[6];
    t.familyName = b[7];
    t.amount = static_cast<uint16_t>(b[8] | b[9] << 8);
    t.weeks = b[10];
    t.defaultMark = b[11];
    t.lender = b[12];
    t.borrower = b[13];
    t.town = b[14];
    t.slotCode = b[15];
    return t;
}

} // namespace velmora
