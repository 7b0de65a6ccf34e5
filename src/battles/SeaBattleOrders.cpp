// What a person may order in a battle, as every machine reads it: his ships
// still in the fight, whether he may strike or end the battle, and the enemy
// sailing away once he lets it (command 160).

#include "battles/SeaBattle.h"
#include "battles/ShipActor.h"

namespace velmora {

namespace {

// A person may strike while his enemy has fired at most this many volleys.
constexpr uint8_t kStrikeVolleys = 3;

} // namespace

std::vector<uint16_t> CSeaBattle::ShipsOf(uint32_t merchant) const {
    std::vector<uint16_t> ships;
    for (uint8_t side = 0; side < 2; ++side)
        for (uint16_t i = side == 0 ? listHead : side1Head, walked = 0; i < actors.size() && walked < actorCount;
             i = nextLinks[i], ++walked)
            if (const CShipActor* a = Actor(i); a && !(a->flags & kActorOutOfFight) && a->participant < participantCount &&
                                                participantMerchant[a->participant] == merchant)
                ships.push_back(static_cast<uint16_t>(a->motion.ship));
    return ships;
}

bool CSeaBattle::CanStrike(uint8_t participant) const {
    if (IsHarbourAttack() || participant >= participantCount || SideOf(participant) == 0 ||
        volleyCounters[1] > kStrikeVolleys)
        return false;
    for (uint16_t i = listHead, walked = 0; i < actors.size() && walked < actorCount; i = nextLinks[i], ++walked)
        if (const CShipActor* a = Actor(i); a && !(a->flags & (kActorNotFighting | kActorPlundered))) return true;
    return false;
}

bool CSeaBattle::MayEndBattle(uint32_t merchant) const {
    if (IsHarbourAttack()) return false;
    for (uint16_t slot = 0; slot < actors.size(); ++slot) {
        const CShipActor* a = Actor(slot);
        if (!a || a->participant >= participantCount || participantMerchant[a->participant] == merchant) continue;
        if ((a->flags & kActorGrappled) || !(a->flags & (kActorFleeing | kActorNotFighting))) return false;
    }
    return true;
}

void CSeaBattle::ReleaseEnemy(uint8_t merchant) {
    if (IsHarbourAttack() || finished || participantCount == 0) return;
    const uint8_t enemy = merchant == participantMerchant[0] ? 1 : 0;
    for (uint16_t i = enemy == 0 ? listHead : side1Head, walked = 0; i < actors.size() && walked < actorCount;
         i = nextLinks[i], ++walked) {
        CShipActor* a = Actor(i);
        if (!a || (a->flags & (kActorOutOfFight | kActorGrappled))) continue;
        a->flags |= kActorGone;
        lastLeavingKind = 0;
        lastLeavingActor = a->slot;
    }
}

} // namespace velmora
