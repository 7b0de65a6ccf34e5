// A sea battle's block of the save game: its sides, participants, wind,
// obstacles, actors and cannon balls, with the defaults of older versions.
// The block is outside input: every count is checked against the bytes
// left, every link against the actors, and the side lists must hold each
// actor once, so a damaged block fails the load rather than the game.

#include "battles/SeaBattle.h"

#include "battles/BattleList.h"
#include "battles/HarbourAttackActor.h"
#include "battles/ShipActor.h"
#include "common/Archive.h"
#include "common/ByteStream.h"
#include "world/WorldLimits.h"

#include <algorithm>

#include <memory>
#include <type_traits>
#include <vector>

namespace velmora {

namespace {

// Versions from which the block holds a field or its wider form.
constexpr uint32_t kVersionFirstShips = 33;
constexpr uint32_t kVersionFollowUp = 35;
constexpr uint32_t kVersionFollowUpShip = 40;
constexpr uint32_t kVersionFinished = 42;
constexpr uint32_t kVersionWind = 49;
constexpr uint32_t kVersionAllObstacles = 71;
constexpr uint32_t kVersionVolleys = 87;
constexpr uint32_t kVersionWideLinks = 92;
constexpr uint32_t kVersionWitness = 93;
// Older blocks: byte links in tables of 255, 32 obstacles of each kind, 8
// bitmap words.
constexpr size_t kOldLinkTable = 255;
constexpr size_t kOldObstacles = 32;
constexpr uint16_t kOldBitmapWords = 8;
constexpr uint8_t kOldNoLink = 255;
// The old default wind.
constexpr uint8_t kOldWindDirection = 64;
constexpr uint8_t kOldWindStrength = 5;
constexpr uint16_t kMaxBitmapWords = 0x0800;

} // namespace

bool SaveBattleShots(const CSeaBattle& battle, ByteWriter& w) {
    for (uint16_t slot = 0; slot < battle.shots.size(); ++slot)
        if (battle.ShotInFlight(slot)) battle.shots[slot].Save(w);
    return true;
}

bool LoadBattleShots(CSeaBattle& battle, ByteReader& r, uint32_t version) {
    battle.shotSlotCount = static_cast<uint16_t>(std::min<size_t>(battle.shotSlotCount, battle.shotBitmap.size() * 32u));
    battle.shots.assign(battle.shotSlotCount, CBattleShot{});
    for (uint16_t slot = 0; slot < battle.shotSlotCount; ++slot)
        if (battle.ShotInFlight(slot) && !battle.shots[slot].Load(r, version, battle, slot)) return false;
    return true;
}

size_t BattleShotsSaveSize(const CSeaBattle& battle) {
    size_t n = 0;
    for (uint16_t slot = 0; slot < battle.shots.size(); ++slot) n += battle.ShotInFlight(slot);
    return n * CBattleShot::kSaveSize;
}

template <class Archive> bool CSeaBattle::ReadWrite(Archive& ar, uint32_t shipCount) {
    constexpr bool reading = Archive::kReading;
    const uint32_t v = ar.version;
    if constexpr (reading) finished = 0;
    ar.U8(participantCount);
    if (v >= kVersionWideLinks) {
        ar.U16(sideCount[0]);
        ar.U16(sideCount[1]);
        ar.U16(listHead);
        ar.U16(side1Head);
    } else {
        // Byte counts and heads, 255 for none, and one spare byte.
        uint8_t narrow[4] = {static_cast<uint8_t>(sideCount[0]), static_cast<uint8_t>(sideCount[1]),
                             static_cast<uint8_t>(listHead), static_cast<uint8_t>(side1Head)};
        for (uint8_t& b : narrow) ar.U8(b);
        ar.Reserved(1);
        if constexpr (reading) {
            sideCount[0] = narrow[0];
            sideCount[1] = narrow[1];
            listHead = narrow[2] == kOldNoLink ? kNone : narrow[2];
            side1Head = narrow[3] == kOldNoLink ? kNone : narrow[3];
        }
    }
    ar.U16(convoy[0]);
    ar.U16(convoy[1]);
    ar.I32(midpointX);
    ar.I32(midpointY);
    ar.U32(randomState);
    if (v >= kVersionFollowUp) ar.U8(followUp);
    if (v >= kVersionFollowUpShip) {
        ar.U16(followUpShip);
        ar.U8(winner);
    } else if constexpr (reading) {
        // No follow-up: ship 0 is a ship like any other.
        followUpShip = kNoShip;
        winner = 1;
    }
    if (v >= kVersionFinished) {
        ar.U8(finished);
    } else if constexpr (reading) {
        finished = 1;
    }
    if (v >= kVersionWind) {
        ar.U8(windDirection);
        ar.U8(windStrength);
    } else if constexpr (reading) {
        windDirection = kOldWindDirection;
        windStrength = kOldWindStrength;
    }
    if (v >= kVersionPirateName) {
        ar.U8(pirateFirstName);
        ar.U8(pirateFamilyName);
    }
    if (v >= kVersionVolleys) {
        ar.U8(volleyCounters[0]);
        ar.U8(volleyCounters[1]);
    }
    if (v >= kVersionWitness) {
        ar.U16(witness);
        ar.U8(pirateBits);
    }
    // An unattended battle's steps left over, and side 0's flight, so that
    // a loaded battle takes its steps and flees as the saved one would.
    if (v >= CSeaBattleList::kVersionBattleClockMarks) {
        ar.U8(stepRemainder);
        ar.U8(side0Fleeing);
    }
    // A decided battle's closing steps left: a loaded one closes when the
    // saved one would have, not at its next step.
    uint16_t closingSteps = questionCountdown[0];
    if (v >= CSeaBattleList::kVersionClosingCountdown && finished) ar.U16(closingSteps);
    for (uint8_t p = 0; p < participantCount; ++p) {
        ar.U16(participantMerchant[p]);
        ar.U8(automatic[p]);
        ar.U8(participantSide[p]);
        if (p < 2) {
            if (v >= kVersionFirstShips) ar.U32(firstShipOfSide[p]);
            else if constexpr (reading) firstShipOfSide[p] = 0xFFFFFFFFu;
        }
    }
    if constexpr (reading) {
        if (v < kVersionWitness) {
            witness = kNewWitness;
            pirateBits = participantCount > 0 && participantMerchant[0] == kPirate ? 1 : 2;
        }
        if (!ar.Ok()) return false;
        const uint32_t count = uint32_t{sideCount[0]} + sideCount[1];
        // Each actor takes 2 link words and its record: more actors than the
        // bytes left could hold is damage, caught before any memory is taken.
        if (count > kMaxActorCapacity || count * (4 + CShipActor::kSaveSize) > ar.Reader().Remaining()) return false;
        actorCount = actorCapacity = static_cast<uint16_t>(count);
        actors.clear();
        actors.resize(count);
        previousLinks.assign(count, kNone);
        nextLinks.assign(count, kNone);
        hullBoxes.assign(count, kNone);
        vicinityBoxes.assign(count, kNone);
        freeHead = kNone;
        questionCountdown.fill(0);
        unattended = 1;
        for (uint8_t p = 0; p < participantCount; ++p)
            if (!automatic[p]) unattended = 0;
    }

    // The cannon balls' slots.
    // The words written are the words the bitmap holds.
    uint16_t words = static_cast<uint16_t>(shotBitmap.size());
    if (v >= kVersionWideLinks) ar.U16(words);
    else words = kOldBitmapWords;
    if constexpr (reading) {
        if (words > kMaxBitmapWords || size_t{words} * 4 > ar.Reader().Remaining()) return false;
        shotBitmapWords = words;
        shotBitmap.assign(words, 0);
        shotSlotCount = static_cast<uint16_t>(32u * words);
    }
    for (uint32_t& word : shotBitmap) ar.U32(word);

    if (v >= kVersionWideLinks) {
        for (uint16_t& link : nextLinks) ar.U16(link);
        for (uint16_t& link : previousLinks) ar.U16(link);
    } else if constexpr (reading) {
        for (std::vector<uint16_t>* links : {&nextLinks, &previousLinks})
            for (size_t i = 0; i < kOldLinkTable; ++i) {
                uint8_t b = 0;
                ar.U8(b);
                if (i < links->size()) (*links)[i] = b >= actorCount ? kNone : b;
            }
    }

    const size_t obstacles = v >= kVersionAllObstacles ? kObstacles : kOldObstacles;
    for (auto* table : {&rocks, &reefs})
        for (size_t i = 0; i < obstacles; ++i) {
            BattleObstacle& o = (*table)[i];
            ar.I16(o.column);
            ar.I16(o.row);
            ar.U16(o.width);
            ar.U16(o.height);
        }
    if constexpr (reading) {
        if (!ar.Ok()) return false;
        // Every link names an actor or none; each side's list runs over
        // exactly its own count of slots, each once.
        auto inRange = [this](uint16_t link) { return link == kNone || link < actorCount; };
        if (!inRange(listHead) || !inRange(side1Head)) return false;
        for (uint16_t i = 0; i < actorCount; ++i)
            if (!inRange(nextLinks[i]) || !inRange(previousLinks[i])) return false;
        std::vector<uint8_t> seen(actorCount, 0);
        for (uint8_t side = 0; side < 2; ++side) {
            uint32_t length = 0;
            for (uint16_t i = side == 0 ? listHead : side1Head; i != kNone; i = nextLinks[i]) {
                if (seen[i] || ++length > sideCount[side]) return false;
                seen[i] = 1;
            }
            if (length != sideCount[side]) return false;
        }
        for (uint16_t i = 0; i < actorCount; ++i) {
            hullBoxes[i] = AddBox(kBoxHull, i, 0, 0, 0, 0);
            vicinityBoxes[i] = AddBox(kBoxVicinity, i, 0, 0, 0, 0);
        }
        for (size_t i = 0; i < kObstacles; ++i) {
            if (reefs[i].column != -1) AddObstacleBoxes(kBoxReef, kBoxReefHalo, static_cast<uint16_t>(i), reefs[i]);
            if (rocks[i].column != -1) AddObstacleBoxes(kBoxRock, kBoxRockHalo, static_cast<uint16_t>(i), rocks[i]);
        }
    }

    // The actors, side 0's list first.
    for (uint8_t side = 0; side < 2; ++side)
        for (uint16_t i = side == 0 ? listHead : side1Head, walked = 0; i != kNone && walked < actorCount;
             i = nextLinks[i], ++walked) {
            if constexpr (reading) {
                // The ships of a town attack find their way over the harbour.
                std::unique_ptr<CShipActor> actor = IsHarbourAttack()
                                                        ? std::make_unique<CHarbourAttackActor>(this, i)
                                                        : std::make_unique<CShipActor>(this, i);
                if (!actor->Load(ar.Reader(), v, shipCount)) return false;
                if (actor->participant >= kParticipants || actor->participantAtStart >= kParticipants) return false;
                actors[i] = std::move(actor);
            } else if constexpr (std::is_same_v<Archive, SizeArchive>) {
                ar.Bytes(nullptr, CShipActor::GetSaveSize());
            } else {
                actors[i]->Save(ar.Writer());
            }
        }

    if constexpr (reading) {
        if (!LoadBattleShots(*this, ar.Reader(), v)) return false;
        markerPending = 1;
        fleeFactor[0] = 1;
        // As the start gave it: a loaded battle fights on as it would have.
        fleeFactor[1] = participantCount > 1 && participantMerchant[1] == kPirate && participantMerchant[0] == kWarFleet
                            ? 255
                            : 1;
        if (finished)
            questionCountdown[0] = v >= CSeaBattleList::kVersionClosingCountdown ? closingSteps : v >= kVersionFinished ? 1 : 0;
        loadedVersion = v;
    } else if constexpr (std::is_same_v<Archive, SizeArchive>) {
        ar.Bytes(nullptr, BattleShotsSaveSize(*this));
    } else {
        SaveBattleShots(*this, ar.Writer());
    }
    return ar.Ok();
}

size_t CSeaBattle::GetSaveSize() const {
    SizeArchive ar(kSaveVersion);
    const_cast<CSeaBattle*>(this)->ReadWrite(ar, 0);
    return ar.size;
}

void CSeaBattle::Save(ByteWriter& w) const {
    WriteArchive ar(w, kSaveVersion);
    const_cast<CSeaBattle*>(this)->ReadWrite(ar, 0);
}

bool CSeaBattle::Load(ByteReader& r, uint32_t version, uint32_t shipCount) {
    ReadArchive ar(r, version);
    return ReadWrite(ar, shipCount) && ar.Ok();
}

} // namespace velmora
