#include "world/Letter.h"

#include "common/ByteStream.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {
CLetter Plain() {
    CLetter l;
    l.day = 3;
    l.month = 0x85;
    l.year = 1360;
    l.type = 0;
    l.key = 7;
    l.next = 42;
    for (uint8_t i = 0; i < 8; ++i) l.params[i] = static_cast<uint8_t>(10 + i);
    return l;
}

std::vector<uint8_t> Saved(const CLetter& l) {
    ByteWriter w;
    l.Save(w);
    EXPECT_EQ(w.Size(), l.GetSaveSize());
    return w.Take();
}

CLetter LoadedFrom(const std::vector<uint8_t>& bytes) {
    CLetter l;
    ByteReader r(bytes);
    EXPECT_TRUE(l.Load(r));
    EXPECT_TRUE(r.AtEnd());
    return l;
}
} // namespace

TEST(Letter, ConstructedEmpty) {
    CLetter l;
    EXPECT_EQ(l.day, 0);
    EXPECT_EQ(l.month, 0x80);
    EXPECT_EQ(l.year, 0xFFFF);
    EXPECT_EQ(l.type, 255);
    EXPECT_EQ(l.key, 255);
    EXPECT_EQ(l.U32At(8) | l.U32At(12), 0u);
}

TEST(Letter, SavedSizesOfTheThreeKindsAndLoadingBackEqual) {
    CLetter plain = Plain();
    EXPECT_EQ(Saved(plain).size(), 16u);
    EXPECT_EQ(LoadedFrom(Saved(plain)), plain) << "the link comes back too";

    CLetter text = Plain();
    text.type = BRIEFSINN_SEESCHLACHTTEXT;
    text.SetTextBlock(std::string(100, 'x'));
    EXPECT_EQ(text.U32At(12), 100u);
    auto textBytes = Saved(text);
    EXPECT_EQ(textBytes.size(), 116u);
    CLetter textBack = LoadedFrom(textBytes);
    EXPECT_EQ(textBack, text);
    EXPECT_NE(textBack.TextBlock().data(), text.TextBlock().data()) << "a block of its own";

    CLetter mission = Plain();
    mission.type = BRIEFSINN_MISSION_KNEIPENTYP;
    std::array<uint8_t, 16> header{};
    header[4] = 0x10; // offer due tick
    header[8] = 0x34;
    header[10] = 2;
    mission.SetMission(header, std::string(40, 'm'));
    EXPECT_EQ(mission.HeaderU32(0), 40u);
    EXPECT_EQ(mission.HeaderU16(8), 0x34);
    auto missionBytes = Saved(mission);
    EXPECT_EQ(missionBytes.size(), 64u);
    EXPECT_EQ(LoadedFrom(missionBytes), mission);
}

TEST(Letter, ReleaseMoveAndCopy) {
    CLetter mission = Plain();
    mission.type = BRIEFSINN_MISSION_AMTLICH;
    mission.SetMission({}, "Ayuda");
    CLetter copy;
    copy.next = 9;
    copy.CopyFrom(mission);
    EXPECT_EQ(copy.next, 9) << "a copy keeps its own link";
    EXPECT_EQ(copy.MissionText().size(), 5u);

    mission.Release();
    EXPECT_EQ(mission.type, 255);
    EXPECT_EQ(mission.key, 0);
    EXPECT_EQ(mission.month, 0);
    EXPECT_TRUE(mission.MissionText().empty());
    EXPECT_EQ(copy.MissionText().size(), 5u) << "the copy owns its text";

    CLetter moved;
    moved.MoveFrom(copy);
    EXPECT_EQ(moved.next, 9) << "a move takes the link";
    EXPECT_EQ(moved.MissionText().size(), 5u);
    EXPECT_EQ(copy.type, 255);
    EXPECT_EQ(copy.key, 255);
    EXPECT_EQ(copy.next, 0xFFFF);
    EXPECT_TRUE(copy.MissionText().empty());
    copy.Release(); // frees nothing
}

TEST(Letter, ALengthRunningPastTheBlockIsRefused) {
    CLetter text = Plain();
    text.type = BRIEFSINN_KIPFAENDUNG;
    text.SetTextBlock("embargo");
    auto bytes = Saved(text);
    ASSERT_FALSE(bytes.empty());
    bytes.pop_back();
    CLetter target = Plain();
    ByteReader r(bytes);
    EXPECT_FALSE(target.Load(r));
    EXPECT_EQ(target, Plain());

    CLetter mission = Plain();
    mission.type = BRIEFSINN_MISSION_OEFFENTLICH;
    mission.SetMission({}, "abc");
    auto mb = Saved(mission);
    mb[8] = 0xFF; // header claims a huge text
    mb[11] = 0x7F;
    ByteReader r2(mb);
    EXPECT_FALSE(target.Load(r2));
}
