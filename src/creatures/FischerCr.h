#pragma once
// A fisher boat of the town view's harbour. It sails out along one of the
// view's fisher routes, now and then stops to cast its net (never at the
// first two points of its route), hauls it in, turns and sails back to the
// route's start, and out again, for ever.

#include "creatures/CreatureAnim.h"
#include "townview/Creature.h"

#include <cstdint>
#include <string>

namespace velmora {

class CFischerCr : public CCreature {
public:
    static constexpr int kTypeCode = 24;
    // Sequences: sailing, turning right and left by a quarter, stopping,
    // fishing (repeated), the last cast, hauling in.
    static constexpr uint8_t kSail = 0x02, kTurnRight = 0x89, kTurnLeft = 0x8A, kStop = 0x8C, kFish = 0x0D,
                             kLastCast = 0x0F, kHaul = 0x92;
    // The net goes out at least this often, and up to 15 times more.
    static constexpr uint8_t kLeastCasts = 8;

    static CCreatureVarsList& Variants();
    CCreatureVarsList* GetVariantList() override { return &Variants(); }
    const CCreatureVars* GetClassData() const override;
    bool Load(const std::string& path) override;

    // (x, y) in 16.16: the boat takes the free route that starts nearest
    // it; `variant` 0 picks a look at random.
    bool Spawn(int32_t x, int32_t y, uint32_t direction, uint16_t slot, uint32_t variant) override;
    // True only when the boat has no route to sail.
    bool Update() override;
    void OnRemove() override;

    uint8_t GetPath() const { return m_path; }
    uint8_t GetPointIndex() const { return m_pointIndex; }
    bool IsReturning() const { return m_returning != 0; }
    uint8_t GetHeading() const { return m_heading; }
    uint8_t GetSequence() const { return m_anim.GetSequence(); }
    uint8_t GetCastsLeft() const { return m_wait; }

private:
    class Player : public CCreatureAnim {
    public:
        explicit Player(CFischerCr& boat) : m_boat(boat) {}
        void ChooseNext(const CCreatureVars& vars) override;
        void Start(const CCreatureVars& vars, uint8_t sequence, uint8_t& frame);

    private:
        CFischerCr& m_boat;
    };
    // Heading and step toward the target point.
    void AimAtTarget();
    void SetTarget(uint8_t point);
    bool OnPoint(uint8_t point) const;
    // The route's point count (0 when the view lost it).
    size_t RoutePoints() const;

    Player m_anim{*this};
    uint8_t m_variant = 255;
    int32_t m_stepX = 0, m_stepY = 0;
    uint8_t m_returning = 0;
    uint8_t m_pointIndex = 0;
    uint8_t m_heading = 0;
    uint16_t m_targetX = 0, m_targetY = 0;
    uint8_t m_wait = 0;
    uint8_t m_path = 0;
    bool m_hasRoute = false;
    // Whether the route was free when the boat took it: it is given back.
    bool m_ownsRoute = false;
    // A quarter turn the last turning sequence made, applied by the update.
    int8_t m_turnMade = 0;
};

} // namespace velmora
