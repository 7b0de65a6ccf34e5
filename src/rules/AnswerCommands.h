#pragma once
// The commands that answer letters and carry offers between merchants
// (AnswerCommands.cpp).

#include "sim/CommandFields.h"

#include <cstdint>

namespace velmora::cmd {

// An offer a merchant makes another: its key, the price the receiver pays,
// who offers to whom, where and what (goods: the good in the low half of
// the value, the amount in the high; money: the sum; a ship: its index).
struct MakeOffer {
    static constexpr GameCommandId kId = kMakeOffer;
    int32_t key = 0;
    int32_t price = 0;
    uint8_t seller = 0;
    uint8_t buyer = 0;
    uint8_t town = 0;
    uint8_t kind = 0;
    int32_t value = 0;
    void Fields(CCommandBytes& f) { f(key, price, seller, buyer, town, kind, value); }
    bool operator==(const MakeOffer&) const = default;
};

// An offer closed: 0 is the receiver's yes; anything else takes it back.
struct CloseOffer {
    static constexpr GameCommandId kId = kCloseOffer;
    int32_t key = 0;
    int32_t seller = 0;
    int32_t buyer = 0;
    int32_t answer = 0;
    bool Accepted() const { return answer == 0; }
    void Fields(CCommandBytes& f) { f(key, seller, buyer, answer); }
    bool operator==(const CloseOffer&) const = default;
};

// The broker's fee paid from his first letter: the fee and the letter, the
// candidate's seeds and the client, the bride's town, the two names she
// passed on and whether the answer came in time. The candidate's event
// keeps all 16 bytes.
struct PayBroker {
    static constexpr GameCommandId kId = kPayBroker;
    uint16_t fee = 0;
    uint16_t letter = 0;
    uint16_t seed = 0;
    uint16_t firstNameSeed = 0;
    uint16_t familySeed = 0;
    uint8_t townSeed = 0;
    uint8_t merchant = 0;
    uint8_t town = 0;
    uint8_t passedA = 0;
    uint8_t passedB = 0;
    uint8_t inTime = 0;
    void Fields(CCommandBytes& f) {
        f(fee, letter, seed, firstNameSeed, familySeed, townSeed, merchant, town, passedA, passedB, inTime);
    }
    bool operator==(const PayBroker&) const = default;
};

// A mission letter's answer: the mission's event, the variable (the
// letter's answer word), the value it takes and the letter.
struct SetMissionVariable {
    static constexpr GameCommandId kId = kSetMissionVariable;
    int32_t mission = 0;
    int32_t variable = 0;
    int32_t value = 0;
    int32_t letter = 0;
    void Fields(CCommandBytes& f) { f(mission, variable, value, letter); }
    bool operator==(const SetMissionVariable&) const = default;
};

// A tavern mission taken: the mission's event (its low half names the
// letter), the variables of the answer and of who took it, the answer's
// value and the merchant.
struct AcceptMission {
    static constexpr GameCommandId kId = kAcceptMission;
    int32_t mission = 0;
    uint8_t answerVariable = 0;
    uint8_t takerVariable = 0;
    int32_t value = 0;
    int32_t merchant = 0;
    uint16_t MissionEvent() const { return static_cast<uint16_t>(mission); }
    void Fields(CCommandBytes& f) { f(mission, answerVariable, takerVariable).At(8)(value, merchant); }
    bool operator==(const AcceptMission&) const = default;
};

// The creditor's answer about a townsman's unpaid loan: the loan's event,
// the letter and whether he forgives it (else it is seized).
struct SettleTownsmanLoan {
    static constexpr GameCommandId kId = kSettleTownsmanLoan;
    int32_t loan = 0;
    int32_t letter = 0;
    int32_t forgive = 0;
    void Fields(CCommandBytes& f) { f(loan, letter, forgive); }
    bool operator==(const SettleTownsmanLoan&) const = default;
};

} // namespace velmora::cmd
