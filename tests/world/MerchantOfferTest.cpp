// The chain of pending offers: its save form and the damaged chains a load
// must refuse.

#include "common/Cp1252.h"
#include "world/MerchantOffer.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

// PushFront reverses the order of the calls, so the chain starts with the money offer of key -4
// and the goods offer of key 7 comes second. The byte offsets in the tests below rely on this: the
// first node fills bytes 0 to 18, the second 19 to 37. A goods value packs the amount above the
// good's number: (10 << 16) | 3 is 10 units of good 3.
CMerchantOfferList TwoOffers() {
    CMerchantOfferList list;
    list.PushFront({7, 1500, 0, 1, 2, CMerchantOffer::kGoods, (10 << 16) | 3});
    list.PushFront({-4, 0, 1, 0, 3, CMerchantOffer::kMoney, 2500});
    return list;
}

std::vector<uint8_t> Saved(const CMerchantOfferList& list) {
    ByteWriter w;
    list.Save(w);
    return w.Take();
}

} // namespace

TEST(MerchantOfferList, SaveLoadSaveKeepsTheBytesAndTheOrder) {
    const CMerchantOfferList list = TwoOffers();
    const std::vector<uint8_t> bytes = Saved(list);
    ASSERT_EQ(bytes.size(), 2 * CMerchantOffer::kSaveSize);
    ASSERT_EQ(bytes.size(), list.GetSaveSize());
    EXPECT_EQ(bytes[18], 1);  // another node follows
    EXPECT_EQ(bytes[37], 0);
    CMerchantOfferList back;
    ByteReader r(bytes);
    ASSERT_TRUE(back.Load(r, 0));
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(Saved(back), bytes);
    EXPECT_EQ(back.Nodes().front().key, -4);
    EXPECT_TRUE(back.HasOffer(7, 0, 1));
    // The pair is ordered: the offer was pushed with 0 and then 1, so the swapped question finds
    // nothing.
    EXPECT_FALSE(back.HasOffer(7, 1, 0));
}

TEST(MerchantOfferList, LoadSkipsExtraDataByItsLength) {
    std::vector<uint8_t> bytes = Saved(TwoOffers());
    // Byte 16 holds the first node's extra length, and the data itself follows the flag at byte
    // 18, hence the insert at 19.
    bytes[16] = 3;
    bytes.insert(bytes.begin() + 19, {9, 9, 9});
    CMerchantOfferList back;
    ByteReader r(bytes);
    ASSERT_TRUE(back.Load(r, 0));
    EXPECT_EQ(back.Count(), 2u);
    EXPECT_EQ(back.Nodes()[1].value, (10 << 16) | 3);
}

TEST(MerchantOfferList, DamagedChainsAreRefusedAndTheListKept) {
    struct Case {
        const char* what;
        size_t at;
        uint8_t byte;
        size_t cut;  // bytes dropped from the end
    };
    // Offsets 30 to 37 fall in the second node, the goods offer: 30 is its byte 11, the kind, and
    // 31 its byte 12, the good.
    const Case cases[] = {
        {"a kind above money", 30, 3, 0},
        {"a good above 23", 31, 24, 0},
        {"a follow flag above 1", 37, 2, 0},
        {"a node promised but missing", 37, 1, 0},
        {"a node cut short", 0, 0, 5},
        {"extra data beyond the block", 35, 0xFF, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = Saved(TwoOffers());
        if (c.at || c.byte) bytes[c.at] = c.byte;
        bytes.resize(bytes.size() - c.cut);
        CMerchantOfferList list = TwoOffers();
        // A third offer makes the kept list differ from the saved chain of two, so a count of 3
        // shows that nothing was replaced.
        list.PushFront({1, 1, 1, 1, 1, CMerchantOffer::kMoney, 1});
        ByteReader r(bytes);
        EXPECT_FALSE(list.Load(r, 0)) << c.what;
        EXPECT_EQ(list.Count(), 3u) << c.what;
    }
}

TEST(MerchantOfferList, TheOfferTextNamesWhatIsOfferedAndThePrice) {
    CMerchantOfferList list;
    list.PushFront({1, 1500, 0, 1, 2, CMerchantOffer::kGoods, (10 << 16) | 0});
    list.PushFront({2, 700, 0, 1, 2, CMerchantOffer::kGoods, (3 << 16) | 3});
    list.PushFront({3, 0, 0, 1, 2, CMerchantOffer::kMoney, 2500});
    EXPECT_EQ(list.DescribeOffer(1, 0, 1), "10 fardo grano\nPara lo cual pido 1500\\C.\n");
    EXPECT_EQ(list.DescribeOffer(2, 0, 1), "3 barril cerveza\nPara lo cual pido 700\\C.\n");
    EXPECT_EQ(list.DescribeOffer(3, 0, 1), "2500\\C.\nPara lo cual pido 0\\C.\n");
    EXPECT_EQ(list.DescribeOffer(3, 1, 0), "");
    list.PushFront({4, 9000, 0, 1, 2, CMerchantOffer::kShip, 7});
    const CMerchantOfferList::OfferedShip ship{3, "Santa Ana", 40};
    EXPECT_EQ(list.DescribeOffer(4, 0, 1, &ship),
              std::string("el galeón Santa Ana con 40\\L de capacidad de carga.\nPara lo cual pido 9000\\C.\n"_cp));
}
