#pragma once
// The settings of the game being played or about to be started: start year,
// speed, victory goal, difficulty and its detail levels, game type, home town,
// and the display and sound choices in force. The front-end screens fill it;
// the session and the model read it. The same 76 bytes are the header of
// every save game and the description of a network game, so every offset and
// reserved byte is part of those formats.

#include "common/Archive.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora {

struct CGameSettings {
    static constexpr size_t kSize = 76;
    // Game types (byte 13).
    static constexpr uint8_t kHotseat = 0;
    static constexpr uint8_t kLanGame = 1;
    static constexpr uint8_t kInternetGame = 2;
    static constexpr uint8_t kSinglePlayer = 3;
    static constexpr uint8_t kTutorial = 4;
    static constexpr uint8_t kCampaign = 5;
    // Targets of the victory goal above this mean nothing, except the
    // population targets of goal 6.
    static constexpr uint8_t kNoTimeLimit = 14;
    static constexpr uint8_t kPopulationGoal = 6;

    int32_t startYear = 1345;
    int32_t gameSpeed = 0;
    uint8_t goalTarget = kNoTimeLimit;
    uint8_t startWealth = 0;
    uint8_t shipLevel = 1;
    uint8_t computerMerchants = 12;
    uint8_t humanPlayers = 1;
    uint8_t gameType = kHotseat;
    uint8_t difficulty = 0;
    uint8_t goal = 0;
    uint8_t tradeDifficulty = 0;
    uint8_t reputationDifficulty = 0;
    uint8_t battleDifficulty = 0;
    uint8_t pirateActivity = 0;
    uint8_t campaign = 0;
    // 1: made by a program started with the developer's window, which may
    // make a merchant mayor without his rank. Saved and sent to joining
    // peers like every byte of the record.
    uint8_t debugGame = 0;
    uint8_t princeActivity = 0;
    uint8_t populationDemand = 1;
    uint8_t reserved24 = 0;
    uint8_t standardProduction = 0;
    uint8_t saveDay = 0;
    uint8_t saveMonth = 0;
    uint16_t saveYear = 0;
    uint8_t homeTown = 0;
    uint8_t resolution = 0;
    uint8_t colourDepth = 0;
    uint8_t musicVolume = 0;
    uint8_t videoVolume = 0;
    uint8_t soundVolume = 0;
    uint8_t graphicDetail = 0;
    uint8_t tooltips = 0;
    uint8_t videos = 0;
    std::array<uint8_t, 20> homeTownName{}; // CP1252, zero-terminated
    uint8_t playerFlags = 0;                // bit 7 male; bits 0..6 his rank at home
    std::array<uint8_t, 16> reserved60{};   // zero in every record saved or sent

    // The 76-byte image, in this order.
    template <class Archive> void ReadWrite(Archive& ar) {
        ar.I32(startYear);
        ar.I32(gameSpeed);
        for (uint8_t* b : {&goalTarget, &startWealth, &shipLevel, &computerMerchants, &humanPlayers, &gameType,
                           &difficulty, &goal, &tradeDifficulty, &reputationDifficulty, &battleDifficulty,
                           &pirateActivity, &campaign, &debugGame, &princeActivity, &populationDemand, &reserved24,
                           &standardProduction, &saveDay, &saveMonth})
            ar.U8(*b);
        ar.U16(saveYear);
        for (uint8_t* b : {&homeTown, &resolution, &colourDepth, &musicVolume, &videoVolume, &soundVolume,
                           &graphicDetail, &tooltips, &videos})
            ar.U8(*b);
        ar.Bytes(homeTownName.data(), homeTownName.size());
        ar.U8(playerFlags);
        ar.Bytes(reserved60.data(), reserved60.size());
    }
    void Write(ByteWriter& w) const;
    std::array<uint8_t, kSize> Bytes() const;
    // Reads the first `length` bytes of an image (older save games hold 40 or
    // 60); the rest keeps its value.
    void Read(const uint8_t* bytes, size_t length);
    // A byte of the image by offset, for the readers that the formats name
    // by offset.
    uint8_t Byte(size_t offset) const;

    // A record read from a save header or received from another machine
    // indexes name tables and drives the game's set-up: every field is
    // brought into its valid range (see the .cpp for the ranges), the home
    // town's name is terminated and cleaned of control and markup
    // characters, the reserved bytes are zeroed. True when nothing had to
    // change.
    bool Clamp();

    static constexpr int32_t kFirstStartYear = 1300;
    static constexpr int32_t kLastStartYear = 1400;
    static constexpr int32_t kSpeedCount = 6;
    static constexpr uint8_t kMaxPlayers = 8;
    static constexpr uint8_t kComputerMerchants = 12;
    static constexpr uint8_t kMaxHomeTown = 39;
    static constexpr uint8_t kFirstPopulationTarget = 16;
    static constexpr uint8_t kLastPopulationTarget = 18;
};

// The one settings record of the run.

} // namespace velmora
