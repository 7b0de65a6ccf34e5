#pragma once
// The commands of the tavern's persons (TavernCommands.cpp): the
// informant's news and map pieces, the travelling trader, the pirate
// captain, the thief, the arms dealer, supply deliveries, travellers,
// mission contacts and the end of a talk.

#include "sim/CommandFields.h"

#include <cstdint>

namespace velmora {
struct CTraderOffer;
} // namespace velmora

namespace velmora::cmd {

// News bought from the informant: the buyer, the town whose informant
// leaves once paid (0xFFFF: he stays), the price, and the town whose region
// he tells of (0xFFFF none).
struct BuyNews {
    static constexpr GameCommandId kId = kBuyNews;
    int32_t merchant = 0;
    int32_t leavingTown = 0;
    int32_t price = 0;
    int32_t regionTown = 0;
    void Fields(CCommandBytes& f) { f(merchant, leavingTown, price, regionTown); }
    bool operator==(const BuyNews&) const = default;
};

// A piece of a mission map bought from the informant: the buyer, his map
// letter, the price, and the informant's town (low five bits) with the
// piece's bits above it.
struct BuyMapFragment {
    static constexpr GameCommandId kId = kBuyMapFragment;
    static constexpr int kTownBits = 5;
    int32_t merchant = 0;
    int32_t letter = 0;
    int32_t price = 0;
    int32_t pieceAndTown = 0;
    void Fields(CCommandBytes& f) { f(merchant, letter, price, pieceAndTown); }
    bool operator==(const BuyMapFragment&) const = default;

    int32_t Town() const { return pieceAndTown & ((1 << kTownBits) - 1); }
    uint16_t Piece() const { return static_cast<uint16_t>(static_cast<uint32_t>(pieceAndTown) >> kTownBits); }
};

// The travelling trader's offer taken as he made it: its tick, the whole
// price, the trade units, the buyer's ship (any index of none: his
// office), the seller (a merchant, or the town), the buyer, good and town.
struct TraderDeal {
    static constexpr GameCommandId kId = kTraderDeal;
    uint32_t tick = 0;
    uint32_t price = 0;
    uint16_t units = 0;
    uint16_t destination = 0;
    uint8_t seller = 0;
    uint8_t buyer = 0;
    uint8_t good = 0;
    uint8_t town = 0;
    void Fields(CCommandBytes& f) { f(tick, price, units, destination, seller, buyer, good, town); }
    bool operator==(const TraderDeal&) const = default;

    static TraderDeal Of(const CTraderOffer& offer);
    CTraderOffer Offer() const;
};

// A pirate captain of the tavern takes over the merchant's ship with so
// many henchmen, at home in a town (255: everywhere).
struct HirePirate {
    static constexpr GameCommandId kId = kHirePirate;
    uint16_t person = 0;
    int32_t ship = 0;
    int32_t henchmen = 0;
    int32_t home = 0;
    void Fields(CCommandBytes& f) { f(person).At(4)(ship, henchmen, home); }
    bool operator==(const HirePirate&) const = default;
};

// A thief hired against a rival's office in the town: the price, the job
// (its low three bits the days it takes), the client, the rival, and
// whether the dealing was reported.
struct ThiefDeal {
    static constexpr GameCommandId kId = kThiefDeal;
    int32_t price = 0;
    uint16_t job = 0;
    uint16_t town = 0;
    uint16_t client = 0;
    uint16_t victim = 0;
    uint8_t reported = 0;
    void Fields(CCommandBytes& f) { f(price, job, town, client, victim, reported); }
    bool operator==(const ThiefDeal&) const = default;
};

// Hand weapons bought from the arms dealer or sold to him: the price of a
// piece, the pieces, the town, the merchant, the weapon, whether he buys,
// and the ship that carries them (any index of none: his office).
struct ArmsDealerDeal {
    static constexpr GameCommandId kId = kArmsDealerDeal;
    int32_t price = 0;
    int32_t pieces = 0;
    uint8_t town = 0;
    uint8_t merchant = 0;
    uint8_t weapon = 0;
    uint8_t buys = 0;
    uint16_t ship = 0;
    void Fields(CCommandBytes& f) { f(price, pieces, town, merchant, weapon, buys, ship); }
    bool operator==(const ArmsDealerDeal&) const = default;
};

// Goods brought for the merchant's supply contract (its event).
struct DeliverSupplies {
    static constexpr GameCommandId kId = kDeliverSupplies;
    int32_t merchant = 0;
    int32_t contract = 0;
    int32_t units = 0;
    void Fields(CCommandBytes& f) { f(merchant).At(8)(contract, units); }
    bool operator==(const DeliverSupplies&) const = default;
};

// The end of a talk with a tavern person of a page of the tavern window:
// the merchant (none: the host lets the person go), the town and the page.
// `value` is the sender's draw of whether the talk is reported; a captain
// or a pirate is named in its low half, the draw then in its high half; a
// mission contact is the two halves.
struct TavernPersonDone {
    static constexpr GameCommandId kId = kTavernPersonDone;
    int32_t value = 0;
    int32_t merchant = 0;
    int32_t town = 0;
    int32_t page = 0;
    void Fields(CCommandBytes& f) { f(value, merchant, town, page); }
    bool operator==(const TavernPersonDone&) const = default;

    uint32_t Whole() const { return static_cast<uint32_t>(value); }
    uint16_t Low() const { return static_cast<uint16_t>(static_cast<uint32_t>(value)); }
    uint16_t High() const { return static_cast<uint16_t>(static_cast<uint32_t>(value) >> 16); }
};

// A traveller takes passage on the merchant's ship: his fare, deadline,
// town and destination as the town shows him.
struct TravellerDeal {
    static constexpr GameCommandId kId = kTravellerDeal;
    uint16_t ship = 0;
    uint16_t fare = 0;
    uint32_t deadline = 0;
    uint8_t town = 0;
    uint8_t destination = 0;
    void Fields(CCommandBytes& f) { f(ship, fare, deadline, town, destination); }
    bool operator==(const TravellerDeal&) const = default;
};

// The merchant answers a mission's contact with a ship.
struct ReplyTavernMission {
    static constexpr GameCommandId kId = kReplyTavernMission;
    uint16_t ship = 0;
    uint8_t town = 0;
    uint8_t destination = 0;
    uint16_t mission = 0;
    void Fields(CCommandBytes& f) { f(ship).At(8)(town, destination, mission); }
    bool operator==(const ReplyTavernMission&) const = default;
};

} // namespace velmora::cmd
