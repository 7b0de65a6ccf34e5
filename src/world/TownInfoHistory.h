#pragma once
// What the human players know of the towns. News travels slowly: every
// town's situation flags are kept for the last 16 days, and each human
// player (up to eight) has, per town, the age in days of what he knows. He
// knows a town at once where he keeps a trading office or where his ship
// puts in; elsewhere his knowledge is as old as the way from the nearest
// town he knows. The chart, the town windows and the tavern's informant
// read the flags through here instead of the towns' own.
//
// The world embeds one and saves it inside its block: 2,568 bytes and 40
// more for every tracked player.

#include "common/Archive.h"
#include "common/ByteStream.h"
#include "world/WorldLimits.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora {

class CWorld;

class CTownInfoHistory {
public:
    static constexpr int kDays = 16;
    static constexpr int kSlots = 8;
    static constexpr uint8_t kFreeSlot = 0xFF;
    // The oldest knowledge; it also stands for a town never heard of.
    static constexpr uint8_t kUnknownDelay = 15;
    static constexpr size_t kFixedSaveSize = kMaxTowns * kDays * 4 + kSlots;
    static constexpr size_t kSlotSaveSize = kMaxTowns;
    // What a player knows of a town he has never heard of: nothing at all,
    // and no shortage (the shortage field's good 31 with its flag clear).
    static constexpr uint32_t kNothingKnown = 0x7C0000;

    // Every slot free, nothing recorded.
    CTownInfoHistory();

    // A new game: every town in play holds its current flags with the
    // shortage field cleared on all 16 days, every other town nothing known;
    // no player is tracked.
    void Reset(const CWorld& world);
    // Every slot free, every day of every town nothing known.
    void Clear();

    // The day's start: records each town's flags for today, drops players
    // who are no longer human merchants, ages everyone's knowledge by a
    // day, refreshes it where his offices are, and takes up the human
    // merchants not yet tracked.
    void DailyStep(const CWorld& world);

    // The flags of the town the merchant may see: the recorded day as old
    // as his knowledge (the oldest day for a merchant not tracked), the
    // shortage field and its flag as they were then, every other flag only
    // when it was set then and is still set now.
    uint32_t GetKnownFlags(const CWorld& world, uint32_t town, uint32_t merchant) const;
    // The flags recorded for the town on ring day `day` (taken mod 16).
    uint32_t GetDayFlags(uint32_t town, uint32_t day) const;
    // How many days old the merchant's knowledge of the town is (15 when he
    // is not tracked or the town is out of range).
    uint8_t GetLocalDelay(uint32_t town, uint32_t merchant) const;
    // His ship has reached the town: he knows it as it is today, and the
    // towns around it by their distance.
    void MarkTownVisited(const CWorld& world, uint32_t town, uint32_t merchant);

    // The merchant tracked in a slot (kFreeSlot none).
    uint8_t SlotMerchant(int slot) const { return slot >= 0 && slot < kSlots ? m_players[size_t(slot)] : kFreeSlot; }

    // The save form: the 16 days of the 40 towns, the eight merchant bytes,
    // then 40 delay bytes for every tracked slot in slot order. Writing and
    // counting change nothing.
    template <class Archive> void ReadWrite(Archive& ar);
    size_t GetSaveSize() const { return FieldsSize(*this, kSaveVersion); }
    void Save(ByteWriter& w) const { SaveFields(*this, w, kSaveVersion); }
    // Reads a block for a world of `merchantCount` merchants; a merchant
    // byte that names no merchant (or one named twice) or a delay above 15
    // fails the load and leaves the history as it was.
    bool Load(ByteReader& r, uint32_t version, uint32_t merchantCount);

private:
    using Delays = std::array<uint8_t, kMaxTowns>;

    int SlotOf(uint32_t merchant) const;
    // Every town next to one known today becomes known as late as the way
    // from it; no age goes beyond 15.
    void SpreadDelays(const CWorld& world, Delays& delays) const;

    std::array<std::array<uint32_t, kDays>, kMaxTowns> m_days{};
    std::array<uint8_t, kSlots> m_players{};
    std::array<Delays, kSlots> m_delays{};
};

template <class Archive> void CTownInfoHistory::ReadWrite(Archive& ar) {
    for (auto& town : m_days)
        for (uint32_t& flags : town) ar.U32(flags);
    for (uint8_t& p : m_players) ar.U8(p);
    for (int s = 0; s < kSlots; ++s)
        if (m_players[size_t(s)] != kFreeSlot) ar.Bytes(m_delays[size_t(s)].data(), kSlotSaveSize);
}

} // namespace velmora
