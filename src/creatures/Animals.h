#pragma once
// The animals of the town view: gulls over the town and harbour, fish in
// the harbour water, dogs, pigs and hens in the streets, deer and boar on
// the land outside the walls and, in a town with the plague, rats. They
// wander by themselves: straight on in one of the eight compass directions
// at their class's speed, turning by an eighth now and then or where the
// way ahead is blocked, and they go when they leave the map.
//
// Every creature file of an animal class carries a record of parameters
// in its class chunk (how long the animal keeps its course, and for the
// birds how high they fly, for the walking animals where their feet leave
// prints); a file whose chunk is shorter than its class's record is
// refused by name, and the view goes on without it.

#include "creatures/ClassRecords.h"
#include "creatures/CreatureAnim.h"
#include "creatures/MoveChecker.h"
#include "townview/Creature.h"

#include <cstdint>
#include <string>

namespace velmora {

// How far a figure gets along a compass direction at `speed` pixels per ten
// seconds in `elapsed` milliseconds, 16.16 pixels: the vertical part is
// flattened by num / den (the ground's 22 / 34, or the view's tile aspect
// for flying birds) and the diagonals are shortened by 181 / 256.
struct AnimalStep {
    int32_t dx = 0, dy = 0;
};
AnimalStep AnimalStepAlong(uint8_t direction, uint32_t speed, uint32_t elapsed, int64_t num, int64_t den);

// What the five animal classes share: the class's variant list with its
// per-variant record, the embedded sequence player, the step counter that
// counts frame ticks down until the animal changes its mind, and the
// movement check.
class CAnimal : public CCreature {
public:
    const CCreatureVars* GetClassData() const override { return List().At(m_variant); }
    CCreatureVarsList* GetVariantList() override { return &List(); }
    // The type code even once the class data has been released: the view
    // counts its rats and fish by it when they leave the table.
    uint8_t GetClassFlags() const override { return m_typeCode; }
    bool Load(const std::string& path) override;
    bool ReadClassChunk(ByteReader& cursor, CCreatureVars& vars) override;

    uint8_t GetVariant() const { return m_variant; }
    int32_t GetCounter() const { return m_counter; }
    void SetCounter(int32_t counter) { m_counter = counter; }
    uint8_t GetSequence() const { return m_anim.GetSequence(); }
    uint8_t GetNextSequence() const { return m_anim.GetNextSequence(); }
    // Plays a sequence from its start (nothing changes when the class lacks it).
    void StartSequence(uint8_t sequence);
    // What the playing sequence is followed by when it ends now.
    uint8_t ChooseNextNow();
    // Word i of the variant's record (0 beyond it).
    uint32_t RecordWord(size_t i) const;
    // A new step counter: the base less a random number below the range
    // (a range of 0 gives the base).
    void NewCounter();

protected:
    CAnimal(uint8_t typeCode, size_t recordWords) : m_typeCode(typeCode), m_recordWords(recordWords) {}
    virtual CCreatureVarsList& List() const = 0;
    virtual void ChooseNext(const CCreatureVars&) {}
    // Param 0 picks a variant at random, otherwise variant param - 1; false
    // when the class has none loaded.
    bool PickVariant(uint32_t param);
    // Whether the class has a sequence.
    bool Has(uint8_t sequence) const;
    // Whether the class's rest sequence (3) is there and starts within the
    // frames of the animal's direction.
    bool CanRest() const;
    // Whether (whole pixels) the point lies beyond the map.
    bool BeyondMap(int32_t wholeX, int32_t wholeY) const;
    // The side a blocked figure turns to: searches 32, 64, 96 and 128 to
    // either side for a way `free` allows; 0 when there is none, else -32
    // or +32 (at random when both sides are free).
    template <class Free>
    int8_t TurnFromBlock(uint8_t heading, Free free);

    class Player : public CCreatureAnim {
    public:
        explicit Player(CAnimal& animal) : m_animal(animal) {}
        void ChooseNext(const CCreatureVars& vars) override { m_animal.ChooseNext(vars); }
        void Start(const CCreatureVars& vars, uint8_t sequence, uint8_t& shown) {
            const uint8_t start = SetSequence(vars, sequence);
            if (start != kNoSequence) shown = start;
        }

    private:
        CAnimal& m_animal;
    };

    Player m_anim{*this};
    CMoveChecker m_checker;
    int32_t m_counter = 0;
    uint8_t m_variant = 255;

private:
    uint8_t m_typeCode;
    size_t m_recordWords;
};

// The animals that walk the town's ground and turn where it is blocked:
// rats, town and forest animals. One step per update when the way ahead is
// free; at a frame tick a blocked animal turns aside, one that can turn
// nowhere is stuck and goes; with the way free an expired counter lets it
// choose anew.
class CWalkingAnimal : public CAnimal {
public:
    bool Update() override;
    void Reposition(int32_t x, int32_t y, uint8_t direction) override;
    // Whether the step in a direction is allowed: strict ground, no figure.
    bool CanStep(uint8_t heading);

protected:
    using CAnimal::CAnimal;
    // Whether the animal goes now (before it moves).
    virtual bool Gone() const = 0;
    // Whether the playing sequence moves the animal, and how many times its
    // walking speed.
    virtual uint32_t StepFactor() const { return 1; }
    virtual void OnBlocked(const CCreatureVars& vars, uint8_t& next);
    virtual void OnCounterExpired(const CCreatureVars& vars, uint8_t& heading, uint8_t& next);
    virtual void OnFrameChanged(const CCreatureVars&) {}
    // The rat's turn at an expired counter: on an odd counter an eighth to
    // the left where that way is free, else to the right where that is.
    void TurnOnOddCounter(uint8_t& heading);
    // Places the animal and starts it on sequence `walk`; false when there
    // is no view or no variant of its class.
    bool StartWalking(int32_t x, int32_t y, uint32_t heading, uint16_t slot, uint32_t param, uint8_t walk);
    bool m_stuck = false;
};

class CPestratte : public CWalkingAnimal, public CClassRecords<CPestratte, 2> {
public:
    static constexpr int kTypeCode = 26;
    static constexpr uint8_t kWalk = 2;
    CPestratte();
    bool Spawn(int32_t x, int32_t y, uint32_t direction, uint16_t slot, uint32_t param) override;

protected:
    CCreatureVarsList& List() const override { return Variants(); }
    bool Gone() const override;
};

// Dogs, pigs and hens in the streets; the forest animals below walk, rest
// and run the same way on the land outside the town's streets.
class CStadttier : public CWalkingAnimal, public CClassRecords<CStadttier, 20> {
public:
    static constexpr int kTypeCode = 17;
    // Phases: walking, resting, running; the transitions between them.
    static constexpr uint8_t kWalk = 2, kRest = 3, kRun = 11, kLieDown = 0x85, kStandUp = 0x87, kStartRun = 0x89,
                             kStopRun = 0x8A;
    // A running animal covers this many times its walking distance.
    static constexpr uint32_t kRunFactor = 3;
    CStadttier();
    bool Spawn(int32_t x, int32_t y, uint32_t direction, uint16_t slot, uint32_t param) override;

    uint8_t GetWanted() const { return m_wanted; }
    void SetWanted(uint8_t phase) { m_wanted = phase; }

protected:
    CStadttier(uint8_t typeCode) : CWalkingAnimal(typeCode, kRecordWords) {}
    CCreatureVarsList& List() const override { return Variants(); }
    void ChooseNext(const CCreatureVars& vars) override;
    bool Gone() const override;
    uint32_t StepFactor() const override;
    void OnBlocked(const CCreatureVars& vars, uint8_t& next) override;
    void OnCounterExpired(const CCreatureVars& vars, uint8_t& heading, uint8_t& next) override;
    void OnFrameChanged(const CCreatureVars& vars) override;
    // Sequence `a` when the class has it, else `b`.
    uint8_t Either(uint8_t a, uint8_t b) const { return Has(a) ? a : b; }
    uint8_t m_wanted = kWalk;
};

class CWaldtier : public CStadttier, public CClassRecords<CWaldtier, CStadttier::kRecordWords> {
    using Own = CClassRecords<CWaldtier, CStadttier::kRecordWords>;

public:
    using Own::kRecordWords;
    using Own::Variants;
    static constexpr int kTypeCode = 16;
    // Grazing: lowering the head (played once) and raising it (played back).
    static constexpr uint8_t kGraze = 142, kGrazeUp = 238;
    // Resting played to and fro, the lying down held, its end played back.
    static constexpr uint8_t kRestSwing = 67, kRestSwingBack = 99, kLieHeld = 197;
    // Only on this ground does the animal stop walking.
    static constexpr int32_t kGrazingGround = 40;
    static constexpr uint32_t kGrazeChance = 8;
    CWaldtier();

protected:
    CCreatureVarsList& List() const override { return Variants(); }
    void ChooseNext(const CCreatureVars& vars) override;
};

class CBird : public CAnimal, public CClassRecords<CBird, 5> {
public:
    static constexpr int kTypeCode = 15;
    // Gliding; flapping up (once), held, and back down (played back once).
    static constexpr uint8_t kGlide = 0, kFlap = 0x81, kFlapHeld = 0xA1, kFlapDown = 0xE1;
    CBird();
    bool Spawn(int32_t x, int32_t y, uint32_t direction, uint16_t slot, uint32_t param) override;
    bool Update() override;
    void Draw(int slot) override;
    bool IsVisible() const override;
    void Invalidate() const override;
    bool IsPickable() const override { return false; }
    void OnRemove() override;
    // The view draws its birds in the order of their heights, the lower first.
    uint32_t GetSortKey() const override { return m_altitude; }

    uint8_t GetAltitude() const { return m_altitude; }
    // The frame as drawn: raised by the altitude above the shadow.
    Rect FlyingRectOnScreen() const;

protected:
    CCreatureVarsList& List() const override { return Variants(); }
    void ChooseNext(const CCreatureVars& vars) override;

private:
    uint8_t m_altitude = 0;
};

class CFisch : public CAnimal, public CClassRecords<CFisch, 2> {
public:
    static constexpr int kTypeCode = 27;
    static constexpr uint8_t kSwim = 2;
    CFisch();
    bool Spawn(int32_t x, int32_t y, uint32_t direction, uint16_t slot, uint32_t param) override;
    bool Update() override;
    void Draw(int slot) override;
    void OnRemove() override;
    void Reposition(int32_t x, int32_t y, uint8_t direction) override;

    uint8_t GetAlpha() const { return m_alpha; }
    void SetAlpha(uint8_t alpha) { m_alpha = alpha; }
    bool IsAppearing() const { return m_appearing != 0; }
    bool IsFading() const { return m_fading; }
    void StartFading() {
        m_appearing = 0;
        m_fading = true;
    }
    uint8_t GetTurnBudget() const { return m_turns; }
    // The colour the fish is painted in at an alpha: dark and see-through.
    static uint32_t ColourOf(uint8_t alpha);

protected:
    CCreatureVarsList& List() const override { return Variants(); }

private:
    bool WaterFree(uint8_t heading);
    uint8_t m_turns = 0;
    uint8_t m_alpha = 0;
    uint8_t m_appearing = 0;
    bool m_fading = false;
    bool m_listed = false;
};

} // namespace velmora
