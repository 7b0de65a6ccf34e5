#pragma once
// The commands of the dealings with the prince (PrinceCommands.cpp): the
// town's present and its answer to a siege, a merchant's sale, request and
// supply contract, and the siege the host decides.

#include "sim/CommandFields.h"

#include <cstdint>

namespace velmora::cmd {

// The town's present to the prince, from its treasury.
struct GivePresent {
    static constexpr GameCommandId kId = kGivePresent;
    int32_t town = 0;
    int32_t amount = 0;
    void Fields(CCommandBytes& f) { f(town, amount); }
    bool operator==(const GivePresent&) const = default;
};

// A merchant's goods sold at the city gate: the units, the price a unit
// the sender saw, the good, the merchant and the town.
struct SellGoodsToPrince {
    static constexpr GameCommandId kId = kSellGoodsToPrince;
    int32_t units = 0;
    int32_t price = 0;
    uint8_t good = 0;
    uint8_t merchant = 0;
    uint8_t town = 0;
    void Fields(CCommandBytes& f) { f(units, price, good, merchant, town); }
    bool operator==(const SellGoodsToPrince&) const = default;
};

// A merchant's standing request at the city gate; `skipFirst` passes over
// the first serving.
struct AddRequest {
    static constexpr GameCommandId kId = kAddRequest;
    int32_t amount = 0;
    int32_t price = 0;
    uint8_t good = 0;
    uint8_t merchant = 0;
    uint8_t town = 0;
    uint8_t skipFirst = 0;
    void Fields(CCommandBytes& f) { f(amount, price, good, merchant, town, skipFirst); }
    bool operator==(const AddRequest&) const = default;
};

// The supply contract for a siege offered to a merchant in his home town:
// loads of timber and grain, barrels of tools, pitch and beer, the towns
// and the due tick.
struct AddContract {
    static constexpr GameCommandId kId = kAddContract;
    uint8_t timber = 0;
    uint8_t grain = 0;
    uint8_t tools = 0;
    uint8_t pitch = 0;
    uint8_t beer = 0;
    uint8_t home = 0;
    uint8_t merchant = 0;
    uint8_t besieged = 0;
    uint32_t dueTick = 0;
    void Fields(CCommandBytes& f) { f(timber, grain, tools, pitch, beer, home, merchant, besieged, dueTick); }
    bool operator==(const AddContract&) const = default;
};

// The merchant takes up the contract his letter offers.
struct AcceptContract {
    static constexpr GameCommandId kId = kAcceptContract;
    int32_t home = 0;
    int32_t merchant = 0;
    int32_t besieged = 0;
    int32_t letter = 0;
    void Fields(CCommandBytes& f) { f(home, merchant, besieged, letter); }
    bool operator==(const AcceptContract&) const = default;
};

// The contract's goods delivered, settled at the gate's tick.
struct DeliverContract {
    static constexpr GameCommandId kId = kDeliverContract;
    int32_t home = 0;
    int32_t merchant = 0;
    int32_t besieged = 0;
    uint32_t settleTick = 0;
    void Fields(CCommandBytes& f) { f(home, merchant, besieged, settleTick); }
    bool operator==(const DeliverContract&) const = default;
};

// The host's siege of a town: the army's kind and strength, and whether the
// prince leads it.
struct StartSiege {
    static constexpr GameCommandId kId = kStartSiege;
    int32_t town = 0;
    int32_t armyKind = 0;
    int32_t strength = 0;
    int32_t prince = 0;
    void Fields(CCommandBytes& f) { f(town, armyKind, strength, prince); }
    bool operator==(const StartSiege&) const = default;
};

// A besieged town's answer: a ransom, or else (the first flag set) to
// defend, to stand down, to surrender, or with none to open the gate. The
// city gate marks its order to attack (the town's troops open the gate and
// sally out) in the third word, which the game does not read.
struct AnswerSiege {
    static constexpr GameCommandId kId = kAnswerSiege;
    int32_t ransom = 0;
    uint8_t town = 0;
    uint8_t defend = 0;
    uint8_t standDown = 0;
    uint8_t surrender = 0;
    uint32_t attack = 0;
    void Fields(CCommandBytes& f) { f(ransom, town, defend, standDown, surrender, attack); }
    bool operator==(const AnswerSiege&) const = default;
};

} // namespace velmora::cmd
