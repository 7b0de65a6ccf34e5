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

// A bath taken: the merchant and the tick the bath house was drawn at.
struct TakeBath {
    static constexpr GameCommandId kId = kTakeBath;
    int32_t merchant = 0;
    int32_t tick = 0;
    void Fields(CCommandBytes& f) { f(merchant, tick); }
    bool operator==(const TakeBath&) const = default;
};

// A move to another town at the cost the records give.
struct MoveHome {
    static constexpr GameCommandId kId = kMoveHome;
    int32_t merchant = 0;
    int32_t town = 0;
    int32_t cost = 0;
    void Fields(CCommandBytes& f) { f(merchant, town, cost); }
    bool operator==(const MoveHome&) const = default;
};

// A vote in the alderman's election (a candidate 0..3) or at the diet (for,
// against, abstaining).
struct AldermanElectionVote {
    static constexpr GameCommandId kId = kAldermanElectionVote;
    int32_t merchant = 0;
    int32_t choice = 0;
    void Fields(CCommandBytes& f) { f(merchant, choice); }
    bool operator==(const AldermanElectionVote&) const = default;
};

// A councillor's seat in the town, bought with `amount` or talked round
// (the amount then nothing).
struct Councillor {
    int32_t seat = 0;
    int32_t merchant = 0;
    int32_t amount = 0;
    int32_t town = 0;
    void Fields(CCommandBytes& f) { f(seat, merchant, amount, town); }
    bool operator==(const Councillor&) const = default;
};
struct BribeCouncillor : Councillor {
    static constexpr GameCommandId kId = kBribeCouncillor;
};
struct WinCouncillor : Councillor {
    static constexpr GameCommandId kId = kWinCouncillor;
};

// Whether the merchant stands for mayor.
struct SetMayorCandidate {
    static constexpr GameCommandId kId = kSetMayorCandidate;
    int32_t merchant = 0;
    int32_t standing = 0;
    void Fields(CCommandBytes& f) { f(merchant, standing); }
    bool operator==(const SetMayorCandidate&) const = default;
};

// A mayor for a town without one; the host's own appointment of a new
// town's mayor carries the settlement marker.
struct AppointMayor {
    static constexpr GameCommandId kId = kAppointMayor;
    int32_t merchant = 0;
    int32_t town = 0;
    int32_t marker = 0;
    void Fields(CCommandBytes& f) { f(merchant, town).At(12)(marker); }
    bool operator==(const AppointMayor&) const = default;
};

// Money the mayor pays into the treasury (paying 1) or takes out (0).
struct TownTreasury {
    static constexpr GameCommandId kId = kTownTreasury;
    int32_t merchant = 0;
    int32_t town = 0;
    int32_t paying = 0;
    int32_t amount = 0;
    void Fields(CCommandBytes& f) { f(merchant, town, paying, amount); }
    bool operator==(const TownTreasury&) const = default;
};

// A proposal on the town's taxes, levy, walls or guards for the council
// meeting at `tick`: the levy's amount, the subject, the rate asked for,
// how pressing the walls are, and the proposer (the town itself as
// kTownOwner).
struct TaxProposal {
    static constexpr GameCommandId kId = kTaxProposal;
    int32_t tick = 0;
    int32_t amount = 0;
    uint8_t town = 0;
    uint8_t kind = 0;
    uint8_t rate = 0;
    uint8_t wallPressing = 0;
    uint8_t proposer = 0;
    void Fields(CCommandBytes& f) { f(tick, amount, town, kind, rate, wallPressing, proposer); }
    bool operator==(const TaxProposal&) const = default;
};

// A vote in today's council session: yes 0, no 1, else abstaining.
struct CouncilVote {
    static constexpr GameCommandId kId = kCouncilVote;
    int32_t merchant = 0;
    int32_t town = 0;
    int32_t choice = 0;
    void Fields(CCommandBytes& f) { f(merchant, town, choice); }
    bool operator==(const CouncilVote&) const = default;
};

// The alderman's answer to a grievance: the diet called for `tick` on a
// motion, or the grievance dropped.
struct LeagueVote {
    static constexpr GameCommandId kId = kLeagueVote;
    int32_t tick = 0;
    int32_t grievance = 0;
    int32_t motion = 0;
    void Fields(CCommandBytes& f) { f(tick, grievance, motion); }
    bool operator==(const LeagueVote&) const = default;
};

} // namespace velmora::cmd
