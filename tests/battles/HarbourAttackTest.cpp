// Attacks on a town or a pirate settlement: the record and its block, the
// start from the place's buildings and ships, the starting rows, the ships
// that join, and the ships' way over the harbour's water.
#include "battles/BattleList.h"
#include "battles/HarbourAttack.h"
#include "battles/HarbourAttackActor.h"
#include "common/ByteStream.h"
#include "kit/StateHash.h"
#include "world/WorldLimits.h"

#include "BattleFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

class HarbourAttackTest : public BattleFixture {};

} // namespace

TEST_F(HarbourAttackTest, TheBlockSavesLoadsAndSavesTheSameBytesAndRefusesAPlaceOrGunOutside) {
    const uint8_t slot = state.battles.Open(
        [](CSeaBattleList& list, uint8_t i) { return std::make_unique<CHarbourAttack>(list, i); });
    ASSERT_NE(slot, CSeaBattleList::kNoBattle);
    auto& attack = static_cast<CHarbourAttack&>(*state.battles.Battle(slot));
    ASSERT_TRUE(attack.IsHarbourAttack());
    attack.questionCountdown[0] = 0;
    attack.participantCount = 2;
    attack.participantSide[1] = 1;
    attack.target = 0;
    attack.guns[0] = {CHarbourAttack::kGunStanding, 100, 200, 7, 9, 0, 33, 150000};
    attack.guns[2] = {CHarbourAttack::kGunStanding, 300, 400, 12, 3, 0, 0, 490000};
    ByteWriter w;
    state.battles.Save(w);
    EXPECT_EQ(w.Data().size(), state.battles.GetSaveSize());

    auto load = [&](const std::vector<uint8_t>& bytes, std::string* error) {
        CSeaBattleList loaded;
        ByteReader r(bytes);
        const bool ok = loaded.Load(r, kSaveVersion, 10, error);
        ByteWriter again;
        if (ok) {
            loaded.Save(again);
            EXPECT_TRUE(loaded.Battle(0)->IsHarbourAttack());
            EXPECT_EQ(static_cast<const CHarbourAttack*>(loaded.Battle(0))->rebuildPending, 1);
        }
        return again.Take();
    };
    std::string error;
    EXPECT_EQ(load(w.Data(), &error), w.Data()) << error;

    // The attack's bytes follow the count and the kind byte.
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
    } cases[] = {
        {"a place that is neither town nor settlement", 2, kMaxTowns},
        {"a standing gun's column beyond the harbour", 2 + 1 + 4, CHarbourAttack::kMostGunColumn + 1},
        {"a standing gun's row beyond the harbour", 2 + 1 + 5 + 7 * 2, CHarbourAttack::kMostGunRow + 1},
        {"a gun of negative strength", 2 + 1 + 3 + 7, 0x80},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = w.Data();
        bytes[c.at] = c.value;
        std::string why;
        CSeaBattleList loaded;
        ByteReader r(bytes);
        EXPECT_FALSE(loaded.Load(r, kSaveVersion, 10, &why)) << c.what;
        EXPECT_NE(why.find("town"), std::string::npos) << c.what;
    }
    // A settlement's place and an empty gun's cell load.
    std::vector<uint8_t> nest = w.Data();
    nest[2] = CHarbourAttack::kLastNestPlace;
    nest[2 + 1 + 7 + 4] = 255;
    EXPECT_FALSE(load(nest, &error).empty()) << error;
}
