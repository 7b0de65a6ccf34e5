// An attack's own block of the save game. Gun points and boxes, the map
// offsets, the area box and the passability grid come from the place's
// files and buildings, so they are not saved: the first step after loading
// rebuilds them.

#include "battles/HarbourAttack.h"

#include "common/Archive.h"
#include "common/ByteStream.h"
#include "world/WorldLimits.h"

namespace velmora {

template <class Archive> void CHarbourAttack::ReadWriteOwn(Archive& ar) {
    ar.U8(target);
    for (HarbourGun& g : guns) {
        ar.I32(g.value);
        ar.U8(g.column);
        ar.U8(g.row);
        ar.U8(g.reload);
    }
}

size_t CHarbourAttack::GetSaveSize() const { return kOwnSaveSize + CSeaBattle::GetSaveSize(); }

void CHarbourAttack::Save(ByteWriter& w) const {
    WriteArchive ar(w, kSaveVersion);
    const_cast<CHarbourAttack*>(this)->ReadWriteOwn(ar);
    CSeaBattle::Save(w);
}

bool CHarbourAttack::Load(ByteReader& r, uint32_t version, uint32_t shipCount) {
    ReadArchive ar(r, version);
    ReadWriteOwn(ar);
    if (!ar.Ok()) return false;
    if (target >= kMaxTowns && !IsNest()) return false;
    for (HarbourGun& g : guns) {
        if (g.value < 0) return false;
        if (g.value > 0 && (g.column > kMostGunColumn || g.row > kMostGunRow)) return false;
        g.level = kGunStanding;
        g.lastSmokeTime = 0;
        g.fireSprite = 0;
    }
    surrenderDelay = 0;
    rebuildPending = 1;
    return CSeaBattle::Load(r, version, shipCount);
}

} // namespace velmora
