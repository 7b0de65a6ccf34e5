#pragma once
// The chain of pending offers between merchants: goods, a ship or money one
// merchant offers another for a price. What is offered is held back from the
// offering merchant while the offer waits. The world saves a flag byte (1
// when offers are pending) and then the chain, 19 bytes a node, head first.

#include "common/ByteStream.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

struct CMerchantOffer {
    static constexpr uint8_t kGoods = 0;
    static constexpr uint8_t kShip = 1;
    static constexpr uint8_t kMoney = 2;  // also a settled offer, with price and value 0
    static constexpr size_t kSaveSize = 19;

    int32_t key = 0;      // unique among the pending offers of one pair of merchants
    int32_t price = 0;    // what the receiving merchant pays
    uint8_t seller = 0;   // the offering merchant
    uint8_t buyer = 0;    // the receiving merchant
    uint8_t town = 0;     // where the trade is made
    uint8_t kind = kGoods;
    // Money offered; for goods the good in the low and the trade units in the
    // high 16 bits; for a ship its index in the low 16 bits.
    int32_t value = 0;

    uint16_t Good() const { return static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFF); }
    uint16_t Amount() const { return static_cast<uint16_t>(static_cast<uint32_t>(value) >> 16); }
    bool Matches(int32_t k, uint8_t s, uint8_t b) const { return key == k && seller == s && buyer == b; }
};

class CMerchantOfferList {
public:
    bool Empty() const { return m_nodes.empty(); }
    void Clear() { m_nodes.clear(); }
    size_t Count() const { return m_nodes.size(); }
    // Head first: the newest offer is the first.
    const std::vector<CMerchantOffer>& Nodes() const { return m_nodes; }

    // Puts the offer at the chain's head.
    void PushFront(const CMerchantOffer& offer) { m_nodes.insert(m_nodes.begin(), offer); }
    bool HasOffer(int32_t key, uint8_t seller, uint8_t buyer) const { return Find(key, seller, buyer) != nullptr; }
    CMerchantOffer* Find(int32_t key, uint8_t seller, uint8_t buyer);
    const CMerchantOffer* Find(int32_t key, uint8_t seller, uint8_t buyer) const;
    // Takes the node out of the chain into `out`; false when none matches.
    bool Remove(int32_t key, uint8_t seller, uint8_t buyer, CMerchantOffer& out);

    // What the caller knows of an offered ship from the fleet.
    struct OfferedShip {
        uint8_t shipClass = 0;
        std::string name;
        int32_t capacityLoads = 0;
    };
    // The offer's text for the letters: what is offered, then the price,
    // each line ending in a line feed (CP1252 with the game's markup); empty
    // when no such offer is pending. A ship offer names the ship the caller
    // gives (the fleet is not the world's); without it the line is left out.
    std::string DescribeOffer(int32_t key, uint8_t seller, uint8_t buyer, const OfferedShip* ship = nullptr) const;

    size_t GetSaveSize() const { return m_nodes.size() * CMerchantOffer::kSaveSize; }
    void Save(ByteWriter& w) const;
    // Reads the chain; a damaged chain (a node cut short, extra data beyond
    // the block, a kind above 2, a good above 23, more nodes than the world
    // can hold) fails and leaves the list as it was.
    bool Load(ByteReader& r, uint32_t version);

private:
    std::vector<CMerchantOffer> m_nodes;
};

} // namespace velmora
