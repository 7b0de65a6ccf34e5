/*
 * Converts the settings record to and from its fixed byte image and forces its fields into range.
 * Writing, reading and access by offset share the field list in ReadWrite, so a change there moves
 * all of them together. Read checks no values, so a record from outside needs Clamp afterwards.
 */
#include "world/GameSettings.h"

#include "world/World.h"

#include <algorithm>

namespace velmora {


void CGameSettings::Write(ByteWriter& w) const { SaveFields(*this, w, kSaveVersion); }

std::array<uint8_t, CGameSettings::kSize> CGameSettings::Bytes() const {
    ByteWriter w;
    Write(w);
    // The copy relies on the field list writing no more than kSize bytes; at present it writes
    // exactly 76.
    std::array<uint8_t, kSize> out{};
    std::copy(w.Data().begin(), w.Data().end(), out.begin());
    return out;
}

void CGameSettings::Read(const uint8_t* bytes, size_t length) {
    // Starting from the current image lets a short one replace just its own bytes. A length of 60
    // leaves reserved60 as it was, and anything past 76 is ignored.
    std::array<uint8_t, kSize> image = Bytes();
    std::copy(bytes, bytes + std::min(length, kSize), image.begin());
    ByteReader r(image.data(), image.size());
    LoadFields(*this, r, kSaveVersion);
}

// Builds the whole image for each call; offset 13, for example, gives gameType. An offset past the
// end reads as 0.
uint8_t CGameSettings::Byte(size_t offset) const { return offset < kSize ? Bytes()[offset] : 0; }

namespace {

template <typename T>
void ClampField(T& field, T low, T high, bool& valid) {
    // The flag is only ever lowered, so one bad field marks the whole record as changed.
    const T clamped = std::clamp(field, low, high);
    if (clamped != field) valid = false;
    field = clamped;
}

} // namespace

bool CGameSettings::Clamp() {
    bool valid = true;
    ClampField<int32_t>(startYear, kFirstStartYear, kLastStartYear, valid);
    ClampField<int32_t>(gameSpeed, 0, kSpeedCount - 1, valid);
    ClampField<uint8_t>(startWealth, 0, 2, valid);
    ClampField<uint8_t>(shipLevel, 1, 2, valid);
    ClampField<uint8_t>(computerMerchants, 0, kComputerMerchants, valid);
    ClampField<uint8_t>(humanPlayers, 1, kMaxPlayers, valid);
    ClampField<uint8_t>(gameType, kHotseat, kCampaign, valid);
    ClampField<uint8_t>(difficulty, 0, 4, valid);
    ClampField<uint8_t>(goal, 0, 7, valid);
    // Time limits 0..13, no limit 14; the population targets only with the
    // population goal. Anything else means no limit.
    const bool populationTarget = goal == kPopulationGoal && goalTarget >= kFirstPopulationTarget &&
                                  goalTarget <= kLastPopulationTarget;
    // This needs the goal already clamped above. A target of 17 stays with goal 6 but becomes 14
    // with goal 2; 15 becomes 14 under either.
    if (goalTarget > kNoTimeLimit && !populationTarget) {
        goalTarget = kNoTimeLimit;
        valid = false;
    }
    for (uint8_t* level : {&tradeDifficulty, &reputationDifficulty, &battleDifficulty, &pirateActivity,
                           &princeActivity, &populationDemand})
        ClampField<uint8_t>(*level, 0, 2, valid);
    ClampField<uint8_t>(standardProduction, 0, 1, valid);
    // A record that was never saved carries a zero date.
    ClampField<uint8_t>(saveDay, 0, 31, valid);
    ClampField<uint8_t>(saveMonth, 0, 12, valid);
    ClampField<uint8_t>(homeTown, 0, kMaxHomeTown, valid);
    ClampField<uint8_t>(resolution, 0, 2, valid);
    ClampField<uint8_t>(colourDepth, 0, 1, valid);
    ClampField<uint8_t>(graphicDetail, 0, 3, valid);
    ClampField<uint8_t>(tooltips, 0, 1, valid);
    ClampField<uint8_t>(videos, 0, 1, valid);
    // Eight ranks, 0..7, below the male bit.
    if ((playerFlags & 0x7F) > 7) {
        // The rank is cut without losing the top bit: 0x8A becomes 0x87.
        playerFlags = static_cast<uint8_t>((playerFlags & 0x80) | 7);
        valid = false;
    }
    ClampField<uint8_t>(debugGame, 0, 1, valid);
    for (uint8_t* reserved : {&reserved24})
        if (*reserved != 0) {
            *reserved = 0;
            valid = false;
        }
    for (uint8_t& b : reserved60)
        if (b != 0) {
            b = 0;
            valid = false;
        }
    // The name ends inside its 20 bytes, with nothing behind its end; a
    // control character or the markup's backslash becomes a question mark,
    // so the name draws as text and nothing else.
    bool ended = false;
    // The last byte is forced to zero first, so an end is always found. The bytes 'A', '\\', 0,
    // 'x' become 'A', '?', 0, 0; those from 0x80 up stay, being CP1252 characters.
    for (size_t i = 0; i < homeTownName.size(); ++i) {
        uint8_t& c = homeTownName[i];
        if (i + 1 == homeTownName.size() && c != 0) {
            c = 0;
            valid = false;
        }
        if (ended) {
            if (c != 0) valid = false;
            c = 0;
        } else if (c == 0) {
            ended = true;
        } else if (c < 0x20 || c == 0x7F || c == '\\') {
            c = '?';
            valid = false;
        }
    }
    return valid;
}

} // namespace velmora
