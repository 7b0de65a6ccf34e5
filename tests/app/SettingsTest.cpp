// The command line and the goods display order.
#include "app/GameWnd.h"
#include "common/Cp1252.h"
#include "common/Goods.h"

#include <gtest/gtest.h>

#include <vector>

using namespace velmora;

// Each row is parsed afresh and checked on all four fields, so it also shows that a switch leaves
// the other fields at their defaults.
TEST(CommandLineTest, SwitchesAsTheStartersWriteThem) {
    struct Case {
        const char* text;
        // /server wins over an /ip in the same line; an /ip with a missing, non-numeric or too
        // large part leaves the mode at none.
        int mode;
        uint32_t address;
        // At most 12 characters are kept, and the character after the colon is dropped even when
        // it is no quote.
        const char* name;
        int players;
    };
    for (const Case& c : std::vector<Case>{
             {"/server /ip:10.0.0.1", kNetworkHost, 0, "", 8},
             {"/ip:1.2.3", kNetworkNone, 0, "", 8},
             {"/ip:a.b.c.d", kNetworkNone, 0, "", 8},
             {"/ip:192.168.0.7", kNetworkJoin, 192u | 168u << 8 | 0u << 16 | 7u << 24, "", 8},
             {"/ip:256.0.0.0", kNetworkNone, 0, "", 8},
             {"/name:\"Hansa\"", kNetworkNone, 0, "Hansa", 8},
             {"/name:\"Bartholomaeus von Luebeck\"", kNetworkNone, 0, "Bartholomaeu", 8},
             {"/name:\"H", kNetworkNone, 0, "", 8},
             {"/name:Hansa", kNetworkNone, 0, "ansa", 8},
             {"/players:", kNetworkNone, 0, "", 8},
             {"/players:x", kNetworkNone, 0, "", 8},
             {"/players:3", kNetworkNone, 0, "", 3},
             {"/SERVER", kNetworkNone, 0, "", 8}}) {
        CommandLine cl = ParseCommandLine(c.text);
        EXPECT_EQ(cl.networkMode, c.mode) << c.text;
        EXPECT_EQ(cl.serverAddress, c.address) << c.text;
        EXPECT_EQ(cl.playerName, c.name) << c.text;
        EXPECT_EQ(cl.maxPlayers, c.players) << c.text;
    }
    // These switches match in any mix of case, while /SERVER above is ignored.
    EXPECT_TRUE(ParseCommandLine("/NOINTRO").noIntro);
    EXPECT_TRUE(ParseCommandLine("/NoResCheck /lowintro").noResCheck);
    EXPECT_TRUE(ParseCommandLine("/NoResCheck /lowintro").lowIntro);
    // Only the developer's switch opens the debug window.
    EXPECT_TRUE(ParseCommandLine("/nointro --debug-window").debugWindow);
    EXPECT_FALSE(ParseCommandLine("/nointro /server").debugWindow);
}

TEST(GoodsOrder, BytesNotLetters) {
    // Must run before GoodsDisplayOrder is read below.
    SortGoodsDisplayOrder();
    auto position = [](std::string_view name) {
        for (int i = 0; i < kGoodsCount; ++i)
            if (kGoodNames[GoodsDisplayOrder[i]] == name) return i;
        return -1;
    };
    // An accented letter sorts after every plain one.
    EXPECT_GT(position("cáñamo"_cp), position("cuero"_cp));
    EXPECT_EQ(position("aceite"_cp), 0);
    std::vector<std::string_view> weapons;
    // The weapons are sorted apart in slots 20 to 23; in one common list cuero would fall between
    // ballesta and espada.
    for (int i = 20; i < 24; ++i) weapons.push_back(kGoodNames[GoodsDisplayOrder[i]]);
    EXPECT_EQ(weapons, (std::vector<std::string_view>{"arco"_cp, "ballesta"_cp, "espada"_cp, "mosquetón"_cp}));
}
