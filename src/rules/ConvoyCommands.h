#pragma once
// The convoy commands (ConvoyCommands.cpp): convoys formed, joined, left
// and dissolved, sent on an expedition with its orders, and set to leave
// for a town after some days.

#include "sim/CommandFields.h"

#include <cstdint>

namespace velmora::cmd {

// A new convoy led by the ship: one that waits in its town (`waits`
// non-zero), or a public one leaving for `town` after `days`.
struct CreateConvoy {
    static constexpr GameCommandId kId = kCreateConvoy;
    int32_t ship = 0;
    int32_t waits = 0;
    uint8_t days = 0;
    int32_t town = 0;
    void Fields(CCommandBytes& f) { f(ship, waits, days).At(12)(town); }
    bool operator==(const CreateConvoy&) const = default;
};

struct DissolveConvoy {
    static constexpr GameCommandId kId = kDissolveConvoy;
    int32_t convoy = 0;
    void Fields(CCommandBytes& f) { f(convoy); }
    bool operator==(const DissolveConvoy&) const = default;
};

struct LeaveConvoy {
    static constexpr GameCommandId kId = kLeaveConvoy;
    int32_t ship = 0;
    void Fields(CCommandBytes& f) { f(ship); }
    bool operator==(const LeaveConvoy&) const = default;
};

// `ship` joins the convoy that `member` sails in.
struct JoinConvoy {
    static constexpr GameCommandId kId = kJoinConvoy;
    int32_t member = 0;
    int32_t ship = 0;
    void Fields(CCommandBytes& f) { f(member, ship); }
    bool operator==(const JoinConvoy&) const = default;
};

// The money taken along, the convoy, the expedition's number and the days
// the computer convoys hold back their own expeditions.
struct StartExpedition {
    static constexpr GameCommandId kId = kStartExpedition;
    int32_t money = 0;
    uint16_t convoy = 0;
    uint16_t expedition = 0;
    uint8_t calmDays = 0;
    void Fields(CCommandBytes& f) { f(money, convoy, expedition, calmDays); }
    bool operator==(const StartExpedition&) const = default;
};

// Order `order` of the convoy's expedition: its place on the expedition map
// and its byte of trade switches.
struct SetExpeditionOrder {
    static constexpr GameCommandId kId = kSetExpeditionOrder;
    uint16_t convoy = 0;
    uint16_t order = 0;
    uint16_t x = 0;
    uint16_t y = 0;
    int32_t flags = 0;
    void Fields(CCommandBytes& f) { f(convoy, order, x, y, flags); }
    bool operator==(const SetExpeditionOrder&) const = default;
};

struct ScheduleConvoyDeparture {
    static constexpr GameCommandId kId = kScheduleConvoyDeparture;
    int32_t convoy = 0;
    int32_t town = 0;
    int32_t days = 0;
    void Fields(CCommandBytes& f) { f(convoy, town, days); }
    bool operator==(const ScheduleConvoyDeparture&) const = default;
};

} // namespace velmora::cmd
