// The settings record read from outside (a save header, another machine's
// game description): every field comes back inside its range.
#include "world/GameSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// Most fields sit at the top of their range, so a limit set too low shows up as a change to a
// valid record. Goal 6 is needed for target 18, because targets 16 to 18 are valid only with that
// goal.
CGameSettings ValidRecord() {
    CGameSettings s;
    s.startYear = 1360;
    s.gameSpeed = 5;
    s.goal = 6;
    s.goalTarget = 18;
    s.startWealth = 2;
    s.shipLevel = 2;
    s.gameType = CGameSettings::kCampaign;
    s.difficulty = 4;
    s.populationDemand = 2;
    s.saveDay = 31;
    s.saveMonth = 12;
    s.saveYear = 1371;
    s.homeTown = 39;
    s.resolution = 2;
    s.colourDepth = 1;
    s.musicVolume = 255;
    s.graphicDetail = 3;
    s.playerFlags = 0x87;
    // The literal is split because the letters b, e and c would otherwise be read as part of the
    // hex escape. The six bytes include no closing zero; the zeros already in the array end the
    // name.
    std::memcpy(s.homeTownName.data(), "L\xFC" "beck", 6);
    return s;
}

// Reads up to the first zero byte, so the name must be terminated. The cases call it only after
// Clamp, which also ends a name that fills the whole array.
std::string Name(const CGameSettings& s) { return std::string(reinterpret_cast<const char*>(s.homeTownName.data())); }

} // namespace

// Clamp returns true when it had nothing to change. The bytes are compared as well, so a change it
// failed to report would show. The loop takes copies because Clamp works in place.
TEST(GameSettingsClamp, ValidRecordsStayByteForByte) {
    for (CGameSettings s : {CGameSettings{}, ValidRecord()}) {
        const auto before = s.Bytes();
        EXPECT_TRUE(s.Clamp());
        EXPECT_EQ(s.Bytes(), before);
    }
}

TEST(GameSettingsClamp, EveryBadFieldComesBackInRange) {
    struct Case {
        const char* what;
        // Damages a valid record, mostly in one field, so a false result from Clamp can come only
        // from that damage.
        std::function<void(CGameSettings&)> spoil;
        std::function<bool(const CGameSettings&)> check;
    };
    // Numbers go to the nearest limit, but a bad target falls back to 14. Goal 8 with target 16
    // becomes goal 7, and since 16 needs goal 6 the target becomes 14 too. Flags lose their unused
    // bits, so 0xFF becomes 0x87. In names a backslash or control character turns into a question
    // mark, and bytes after the closing zero are cleared although the visible text stays the same.
    const std::vector<Case> cases = {
        {"year too early", [](CGameSettings& s) { s.startYear = -5; }, [](auto& s) { return s.startYear == 1300; }},
        {"year too late", [](CGameSettings& s) { s.startYear = 99999; }, [](auto& s) { return s.startYear == 1400; }},
        {"speed", [](CGameSettings& s) { s.gameSpeed = 6; }, [](auto& s) { return s.gameSpeed == 5; }},
        {"negative speed", [](CGameSettings& s) { s.gameSpeed = -1; }, [](auto& s) { return s.gameSpeed == 0; }},
        {"population target without its goal", [](CGameSettings& s) { s.goal = 2; s.goalTarget = 17; },
         [](auto& s) { return s.goalTarget == 14; }},
        {"unused target 15", [](CGameSettings& s) { s.goalTarget = 15; }, [](auto& s) { return s.goalTarget == 14; }},
        {"target above 18", [](CGameSettings& s) { s.goalTarget = 200; }, [](auto& s) { return s.goalTarget == 14; }},
        {"goal", [](CGameSettings& s) { s.goal = 8; s.goalTarget = 16; },
         [](auto& s) { return s.goal == 7 && s.goalTarget == 14; }},
        {"wealth", [](CGameSettings& s) { s.startWealth = 3; }, [](auto& s) { return s.startWealth == 2; }},
        {"no ships level", [](CGameSettings& s) { s.shipLevel = 0; }, [](auto& s) { return s.shipLevel == 1; }},
        {"ships level", [](CGameSettings& s) { s.shipLevel = 9; }, [](auto& s) { return s.shipLevel == 2; }},
        {"computer merchants", [](CGameSettings& s) { s.computerMerchants = 250; },
         [](auto& s) { return s.computerMerchants == 12; }},
        {"no players", [](CGameSettings& s) { s.humanPlayers = 0; }, [](auto& s) { return s.humanPlayers == 1; }},
        {"players", [](CGameSettings& s) { s.humanPlayers = 40; }, [](auto& s) { return s.humanPlayers == 8; }},
        {"game type", [](CGameSettings& s) { s.gameType = 6; }, [](auto& s) { return s.gameType == 5; }},
        {"difficulty", [](CGameSettings& s) { s.difficulty = 5; }, [](auto& s) { return s.difficulty == 4; }},
        {"detail levels",
         [](CGameSettings& s) {
             // Six fields with the same upper limit of 2 are spoiled together, once just above it
             // and once with the largest byte value.
             s.tradeDifficulty = s.reputationDifficulty = s.battleDifficulty = 3;
             s.pirateActivity = s.princeActivity = s.populationDemand = 255;
         },
         [](auto& s) {
             return s.tradeDifficulty == 2 && s.reputationDifficulty == 2 && s.battleDifficulty == 2 &&
                    s.pirateActivity == 2 && s.princeActivity == 2 && s.populationDemand == 2;
         }},
        {"production", [](CGameSettings& s) { s.standardProduction = 7; },
         [](auto& s) { return s.standardProduction == 1; }},
        {"date", [](CGameSettings& s) { s.saveDay = 40; s.saveMonth = 13; },
         [](auto& s) { return s.saveDay == 31 && s.saveMonth == 12; }},
        {"home town", [](CGameSettings& s) { s.homeTown = 40; }, [](auto& s) { return s.homeTown == 39; }},
        {"display", [](CGameSettings& s) { s.resolution = 3; s.colourDepth = 2; s.graphicDetail = 4; },
         [](auto& s) { return s.resolution == 2 && s.colourDepth == 1 && s.graphicDetail == 3; }},
        {"switches", [](CGameSettings& s) { s.tooltips = 2; s.videos = 9; },
         [](auto& s) { return s.tooltips == 1 && s.videos == 1; }},
        {"rank beyond the eight", [](CGameSettings& s) { s.playerFlags = 0xFF; },
         [](auto& s) { return s.playerFlags == 0x87; }},
        {"reserved bytes", [](CGameSettings& s) { s.reserved24 = 2; s.reserved60[7] = 3; },
         [](auto& s) { return s.reserved24 == 0 && s.reserved60[7] == 0; }},
        {"debug game flag", [](CGameSettings& s) { s.debugGame = 7; }, [](auto& s) { return s.debugGame == 1; }},
        {"name without its end", [](CGameSettings& s) { s.homeTownName.fill('A'); },
         [](auto& s) { return Name(s) == std::string(19, 'A'); }},
        {"name with markup and control characters",
         [](CGameSettings& s) { std::memcpy(s.homeTownName.data(), "\\h7_R\x01ga", 9); },
         [](auto& s) { return Name(s) == "?h7_R?ga"; }},
        {"bytes behind the name's end", [](CGameSettings& s) { s.homeTownName[12] = 'x'; },
         [](auto& s) { return Name(s) == "L\xFC" "beck" && s.homeTownName[12] == 0; }},
    };
    for (const Case& c : cases) {
        // A fresh record per case, so no damage carries over from the case before.
        CGameSettings s = ValidRecord();
        c.spoil(s);
        // False reports that something was corrected. It has to come before the check, which looks
        // at the corrected values.
        EXPECT_FALSE(s.Clamp()) << c.what;
        EXPECT_TRUE(c.check(s)) << c.what;
        // Clamped once, the record is valid.
        EXPECT_TRUE(s.Clamp()) << c.what;
    }
}

// A record made of random bytes, as a damaged file or a hostile peer might
// send, always comes out valid.
TEST(GameSettingsClamp, AnyImageComesOutValid) {
    // A fixed seed gives the same 200 records on every run, so a failing round number can be
    // repeated.
    uint32_t state = 12345;
    for (int round = 0; round < 200; ++round) {
        uint8_t bytes[CGameSettings::kSize];
        for (uint8_t& b : bytes) {
            state = state * 1664525u + 1013904223u;
            // The top byte is used because the low bits of such a generator repeat after a short
            // period.
            b = static_cast<uint8_t>(state >> 24);
        }
        CGameSettings s;
        s.Read(bytes, sizeof bytes);
        // The result is ignored here, since a random record might happen to be valid. What counts
        // is that a second pass finds nothing left to correct.
        s.Clamp();
        // The second pass works on a copy, so the range checks below see exactly what the first
        // pass left.
        CGameSettings again = s;
        EXPECT_TRUE(again.Clamp()) << round;
        EXPECT_LE(s.goal, 7);
        // Target 15 is valid with no goal, and 16 to 18 only with goal 6. This pair is checked
        // together because clamping each field alone could still leave a forbidden combination.
        EXPECT_TRUE(s.goalTarget <= 14 || (s.goal == 6 && s.goalTarget >= 16 && s.goalTarget <= 18));
    }
}
