#pragma once
// The market group: the stock, the day's consumption and production and the
// weapon stores that begin both a town record and a trading office, so that
// the production rules of the businesses run on a town or an office alike.
// Its save form (704 bytes at the current version) is shared by both; both
// records derive from it, so a production rule takes either as its store.

#include "common/Archive.h"
#include "common/ByteStream.h"
#include "common/Goods.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora {

inline constexpr int kWeaponKinds = 6;
// The most any stock, flow or head count of a town or an office comes to,
// either way: far beyond what a game reaches, and low enough that sums and
// differences of a few of them stay within 32 bits. A save's figures are
// brought inside on load.
inline constexpr int32_t kMaxMarketAmount = 1 << 28;
inline int32_t InMarketRange(int32_t v) { return std::clamp(v, -kMaxMarketAmount, kMaxMarketAmount); }
// Internal units of one piece of each kind of `weaponStock`.
inline constexpr std::array<int32_t, kWeaponKinds> kWeaponPieceUnits = {1000, 1000, 2000, 2000, 2000, 1000};

struct CMarketGroup {
    static constexpr size_t kSaveSize = 704;
    static constexpr size_t kReserveSize = 384;

    uint32_t marketHeader = 0; // kept and saved; nothing reads it
    std::array<int32_t, kGoodsCount> stock{};
    std::array<int32_t, kGoodsCount> consumedToday{};
    std::array<int32_t, kGoodsCount> producedToday{};
    std::array<int32_t, kWeaponKinds> weaponStock{}; // ship weapons, in internal units
    std::array<uint8_t, kReserveSize> marketReserve{}; // kept and saved; nothing reads it
    int32_t cutlassStock = 0; // pieces

    // Save versions that changed the group.
    static constexpr uint32_t kVersionWeaponStores = 91;
    static constexpr uint32_t kVersionCutlasses = 100;

    void ClearMarketGroup() { *this = CMarketGroup{}; }
    // The group's fields, run by the records that begin with it. Older saves
    // lack the weapon stores: up to version 90 a 12-byte field stands where
    // `weaponStock` is (skipped, the stores stay empty), and below version
    // 100 there is no `cutlassStock`.
    template <class Archive> void ReadWriteMarket(Archive& ar) {
        ar.U32(marketHeader);
        for (int32_t& v : stock) ar.I32(v);
        for (int32_t& v : consumedToday) ar.I32(v);
        for (int32_t& v : producedToday) ar.I32(v);
        if (ar.version >= kVersionWeaponStores)
            for (int32_t& v : weaponStock) ar.I32(v);
        else
            ar.Reserved(12);
        ar.Bytes(marketReserve.data(), marketReserve.size());
        if (ar.version >= kVersionCutlasses) ar.I32(cutlassStock);
        if constexpr (Archive::kReading) KeepAmountsInRange();
    }
    // Brings the stocks and the day's flows into the market's range; a good
    // game's figures are never changed.
    void KeepAmountsInRange() {
        for (auto* figures : {&stock, &consumedToday, &producedToday})
            for (int32_t& v : *figures) v = InMarketRange(v);
        for (int32_t& v : weaponStock) v = InMarketRange(v);
        cutlassStock = InMarketRange(cutlassStock);
    }
};

} // namespace velmora
