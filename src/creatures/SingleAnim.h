#pragma once
// A one-shot animation at a point of the town view: impacts, smoke, fire,
// splashes, muzzle clouds, footprints, the army camp's pictures. Each
// creature file of the class is one variant and names the animation number
// it plays (the low byte of its first class word); a figure is spawned with
// a number and picks one of the variants that play it. Numbers below 0x80
// play once and end; the others loop until their maker removes them or a
// fade ends them.
//
// Bits of an animation number: 0x40 paints the figure over the whole scene
// instead of in the tile chains, 0x20 raises the picture by the height the
// spawn gives, 0x10 draws it with additive blending.

#include "creatures/CreatureAnim.h"
#include "townview/Creature.h"

#include <cstdint>
#include <string>

namespace velmora {

class CSingleAnim : public CCreature {
public:
    static constexpr int kTypeCode = 18;
    // The sequence every one-shot plays.
    static constexpr uint8_t kPlaySequence = 2;
    // A number below this plays once.
    static constexpr uint8_t kFirstLoopingNumber = 0x80;
    static constexpr uint8_t kLateDrawBit = 0x40, kHeightBit = 0x20, kAdditiveBit = 0x10;
    // The ice of a frozen harbour: it melts once the town's sea route opens.
    static constexpr uint8_t kIceNumber = 199;
    static constexpr uint32_t kSeaRouteFrozen = 0x4000000;
    // The animals' numbers, shown only while the view shows its animals.
    static constexpr uint8_t kFirstAnimalNumber = 0x40, kLastAnimalNumber = 0x43;
    // A pause longer than this ends a one-shot (the picture is stale).
    static constexpr uint32_t kStaleMs = 2000;
    // A figure spawned with this parameter plays number `number`, of
    // variant number `sub` where the number has sub-numbers, raised by
    // `height` pixels where the number has the height bit.
    static constexpr uint32_t Param(uint8_t number, uint8_t sub = 0, int16_t height = 0) {
        return uint32_t(number) | uint32_t(sub) << 8 | uint32_t(uint16_t(height)) << 16;
    }

    static CCreatureVarsList& Variants();
    // Gives the town view the fade of its one-shots.
    static void EnterViewCalls();
    // The animation number variant `i` plays.
    static uint8_t NumberOf(const CCreatureVars& vars);
    // Whether a number picks its variant by the sub-number too.
    static bool HasSubNumber(uint8_t number);
    // How far below the given point the figure stands while its picture
    // stays at the point (the depth of camp and wreck pictures).
    static int32_t Lowered(uint8_t number);

    CCreatureVarsList* GetVariantList() override { return &Variants(); }
    const CCreatureVars* GetClassData() const override;
    // A file without a picture in its first direction is refused by name.
    bool Load(const std::string& path) override;

    // (x, y) in 16.16 world pixels; the second parameter as Param gives it.
    bool Spawn(int32_t x, int32_t y, uint32_t direction, uint16_t slot, uint32_t param) override;
    // True when the animation has ended.
    bool Update() override;
    void Draw(int slot) override;
    void DrawShadow(int slot) override;
    // A whole-pixel point and a direction.
    void Reposition(int32_t x, int32_t y, uint8_t direction) override;
    void OnRemove() override;
    bool IsPickable() const override { return false; }

    // After `delayMs` the alpha changes by `rate` per second; a fade in
    // (positive rate) starts from alpha 1.
    void SetFade(uint32_t delayMs, int32_t rate);
    void SetAlpha(uint8_t alpha) { m_alpha = alpha; }
    // Restarts the animation with another sequence where it stands.
    void SetSequence(uint8_t sequence);
    // The sequence that follows the playing one.
    void SetNextSequence(uint8_t sequence) { m_anim.SetNext(sequence); }
    // 16.16 pixels per millisecond.
    void SetVelocity(int32_t vx, int32_t vy) {
        m_vx = vx;
        m_vy = vy;
    }

    uint8_t GetNumber() const { return m_number; }
    uint8_t GetVariant() const { return m_variant; }
    uint8_t GetAlpha() const { return m_alpha; }
    int16_t GetRaise() const { return m_height; }
    int32_t GetFadeRate() const { return m_fadeRate; }
    uint8_t GetSequence() const { return m_anim.GetSequence(); }
    bool IsLateDrawn() const { return (m_number & kLateDrawBit) != 0; }

private:
    class Player : public CCreatureAnim {
    public:
        void ChooseNext(const CCreatureVars&) override {}
        void SetNextFrameTime(uint32_t time) { m_nextFrameTime = time; }
    };
    // An animal while the view hides its animals: nothing drawn or anchored.
    bool Hidden() const;
    bool NearView(int32_t margin) const;
    // The constant colour of the fade.
    uint32_t FadeColour() const;
    // The tile chains (or, painted late, the dirty rectangles) before and
    // after a change, with the frame record stretched over the drawn picture.
    void Leave(Rect* merged);
    void Enter(const Rect* merged);
    // False when the fade has run out.
    bool StepFade(uint32_t t);

    Player m_anim;
    uint8_t m_variant = 255;
    uint8_t m_number = 0;
    int16_t m_height = 0;
    uint8_t m_alpha = 255;
    uint8_t m_lastAlpha = 255;
    int32_t m_fadeRate = 0;
    int16_t m_fadeRemainder = 0;
    uint32_t m_fadeDelay = 0;
    int32_t m_vx = 0, m_vy = 0;
};

} // namespace velmora
