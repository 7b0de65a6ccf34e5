#pragma once
// The commands of a merchant's public life (TownOfficeCommands.cpp): the
// bath house, the town hall, a move to another town and the league.

#include "sim/CommandFields.h"

#include <cstdint>

namespace velmora::cmd {

// A supply contract taken at the town hall: the offer's town and good, the
// official the merchant reports to, the due tick, the amount (kept twice:
// the event counts the first down as goods arrive), the offer's price, the
// contractor and whether the town pays a bonus. The contract's event keeps
// these 16 bytes as they are.
struct AcceptDeliveryContract {
    static constexpr GameCommandId kId = kAcceptDeliveryContract;
    uint8_t town = 0;
    uint8_t good = 0;
    uint8_t contactFirst = 0;
    uint8_t contactFamily = 0;
    int32_t dueTick = 0;
    uint16_t units = 0;
    uint16_t unitsOwed = 0;
    uint16_t price = 0;
    uint8_t merchant = 0;
    uint8_t bonus = 0;
    void Fields(CCommandBytes& f) { f(town, good, contactFirst, contactFamily, dueTick, units, unitsOwed, price, merchant, bonus); }
    bool operator==(const AcceptDeliveryContract&) const = default;
};

} // namespace velmora::cmd
