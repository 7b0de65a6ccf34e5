/*
 * Converts the game settings to and from a flat record of kSize bytes, field by field. Write sets
 * the layout and Read takes the fields back, so both must list them in the same order and widths.
 * Bytes and Byte go through Write, and Read starts from Bytes, so a change of layout reaches them
 * too.
 */
#include "session/GameSettings.h"

#include <algorithm>

namespace velmora {

CGameSettings g_GameSettings;

void CGameSettings::Write(ByteWriter& w) const {
    w.I32(startYear);
    w.I32(gameSpeed);
    // The list order is the layout: after two 4-byte numbers goalTarget lands at offset 8, and
    // reserved21, fourteenth in the list, at 21.
    for (uint8_t b : {goalTarget, startWealth, shipLevel, computerMerchants, humanPlayers, gameType, difficulty, goal,
                      tradeDifficulty, reputationDifficulty, battleDifficulty, pirateActivity, campaign, reserved21,
                      princeActivity, populationDemand, reserved24, standardProduction, saveDay, saveMonth})
        w.U8(b);
    w.U16(saveYear);
    for (uint8_t b : {homeTown, resolution, colourDepth, musicVolume, videoVolume, soundVolume, graphicDetail,
                      tooltips, videos})
        w.U8(b);
    w.Bytes(homeTownName.data(), homeTownName.size());
    w.U8(playerFlags);
    w.Bytes(reserved60.data(), reserved60.size());
}

std::array<uint8_t, CGameSettings::kSize> CGameSettings::Bytes() const {
    ByteWriter w;
    Write(w);
    std::array<uint8_t, kSize> out{};
    // The copy is bounded only by what Write put out, which must not exceed kSize bytes.
    std::copy(w.Data().begin(), w.Data().end(), out.begin());
    return out;
}

void CGameSettings::Read(const uint8_t* bytes, size_t length) {
    // Starts from the current values, so a short input changes only what it covers: 10 bytes
    // replace startYear, gameSpeed, goalTarget and startWealth. Input past kSize is ignored.
    std::array<uint8_t, kSize> image = Bytes();
    std::copy(bytes, bytes + std::min(length, kSize), image.begin());
    ByteReader r(image.data(), image.size());
    startYear = r.I32();
    gameSpeed = r.I32();
    for (uint8_t* b : {&goalTarget, &startWealth, &shipLevel, &computerMerchants, &humanPlayers, &gameType,
                       &difficulty, &goal, &tradeDifficulty, &reputationDifficulty, &battleDifficulty,
                       &pirateActivity, &campaign, &reserved21, &princeActivity, &populationDemand, &reserved24,
                       &standardProduction, &saveDay, &saveMonth})
        *b = r.U8();
    saveYear = r.U16();
    for (uint8_t* b : {&homeTown, &resolution, &colourDepth, &musicVolume, &videoVolume, &soundVolume,
                       &graphicDetail, &tooltips, &videos})
        *b = r.U8();
    r.Bytes(homeTownName.data(), homeTownName.size());
    playerFlags = r.U8();
    r.Bytes(reserved60.data(), reserved60.size());
}

uint8_t CGameSettings::Byte(size_t offset) const { return offset < kSize ? Bytes()[offset] : 0; }

} // namespace velmora
