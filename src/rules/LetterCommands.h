#pragma once
// The letter commands (LetterCommands.cpp) and the player's answers to
// letters that ask for a decision.

#include "rules/GameCommand.h"
#include "world/LetterPool.h"

#include <array>
#include <cstdint>
#include <optional>

namespace velmora::cmd {

// A letter of a merchant's list read.
struct MarkLetterRead {
    static constexpr GameCommandId kId = kMarkLetterRead;
    int32_t merchant = 0;
    int32_t letter = 0;
    void Fields(CCommandBytes& f) { f(merchant, letter); }
    bool operator==(const MarkLetterRead&) const = default;
};

// A letter deleted from a merchant's list, or (a negative merchant) from
// the global one.
struct DeleteLetter {
    static constexpr GameCommandId kId = kDeleteLetter;
    int32_t merchant = 0;
    int32_t letter = 0;
    void Fields(CCommandBytes& f) { f(merchant, letter); }
    bool operator==(const DeleteLetter&) const = default;
};

// A merchant's letter settings: the eight keeping choices (the first three
// index the pool's table of six) and the notices he is sent.
struct SetLetterSettings {
    static constexpr GameCommandId kId = kSetLetterSettings;
    uint16_t merchant = 0;
    std::array<uint8_t, 8> keep{};
    uint8_t notify = 0;
    void Fields(CCommandBytes& f) {
        f(merchant);
        for (uint8_t& k : keep) f(k);
        f(notify);
    }
    bool operator==(const SetLetterSettings&) const = default;
};

// A merchant's settings applied to the letters he holds, the lists
// repaired first when `repair` is not 0.
struct ApplyLetterSettings {
    static constexpr GameCommandId kId = kApplyLetterSettings;
    int32_t merchant = 0;
    int32_t repair = 0;
    void Fields(CCommandBytes& f) { f(merchant, repair); }
    bool operator==(const ApplyLetterSettings&) const = default;
};

} // namespace velmora::cmd

namespace velmora {

// What the player of `localMerchant` answering a letter of the pool becomes:
// the command that carries it (with the random values drawn here by `draw`,
// from a local generator), or nothing. `answer` is the button number minus
// 10; a negative answer does nothing.
std::optional<CGameCommand> BuildAnswer(const CLetterPool& pool, uint16_t letter, int answer, uint16_t localMerchant,
                                        CLetterPool::DrawFn draw);

} // namespace velmora
