#pragma once
// The sync check of a network game. Every machine runs the same stream, so
// every machine executes command 184 at the same place of it and reports
// checksums of its world at the same tick to the host (message 212); the host
// compares them and, on a mismatch, saves the game and sends 189, which tells
// every player. The checksums read the shared records only, never who plays
// at this machine or what its windows show, and add as wrapping unsigned
// 32-bit sums, so equal worlds give equal reports on every machine.

#include "sim/CommandFields.h"
#include "sim/GameCommand.h"

#include <array>
#include <cstdint>
#include <string>

namespace velmora {

class CGameState;

// The name the host saves a drifted game under; the failure text tells the
// players to load it.
inline constexpr const char* kSyncSaveName = "NETZWERK";

// The four check values of message 212: the towns' stocks (low 22 bits of
// each), the tick's low 16 bits with the sea hazards' positions above, the
// ships' chart positions, and the ships' cargo.
std::array<uint32_t, 4> SyncChecksums(const CGameState& state);
// Message 212 carrying them.
CGameCommand SyncReportOf(const CGameState& state);

// The shared parchment's text of 189 (CP1252, with the text markup's
// alignment and font codes).
std::string SyncFailureText();

} // namespace velmora

namespace velmora::cmd {

// 184: the checksums (report 0, with the totals when `totals` is 1), one of
// the detail reports 1..4, or none (5).
struct RequestSyncCheck {
    static constexpr GameCommandId kId = kRequestSyncCheck;
    int32_t report = 0;
    int32_t totals = 0;
    void Fields(CCommandBytes& f) { f(report, totals); }
    bool operator==(const RequestSyncCheck&) const = default;
};

// 189: the worlds drifted apart. It carries nothing; its four words are
// named only so that a record with any of them set is refused.
struct ReportSyncFailure {
    static constexpr GameCommandId kId = kReportSyncFailure;
    std::array<uint32_t, 4> blank{};
    void Fields(CCommandBytes& f) { f(blank[0], blank[1], blank[2], blank[3]); }
    bool operator==(const ReportSyncFailure&) const = default;
};

} // namespace velmora::cmd
