#pragma once
// A ship lying in the shown harbour or sailing in a watched battle: its hull
// in one of 80 pictures (4 ship classes, 4 damage looks, 5 sail poses), its
// flag, its selection marker with the marker's bob and flash, and the course
// arrow of a battle order. Every live ship stands in the view's chain of
// harbour ships; the class's shared state (the pictures, the marker's bob,
// the last selection seen) is emptied when the view clears its table, so a
// second game in the process starts from nothing.

#include "creatures/CourseArrow.h"
#include "creatures/ShipFlag.h"
#include "townview/Creature.h"
#include "townview/HarbourShipFigure.h"
#include "townview/SpritePartTable.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CShip;
class CShipActor;

class CIsoShip : public CFlagHolder, public CCreature, public CHarbourShipFigure {
public:
    static constexpr int kTypeCode = 13;
    static constexpr uint32_t kClasses = 4, kGroups = 4, kPoses = 5, kVariants = kClasses * kGroups * kPoses;
    // Picture tables of the trailer items, by kind.
    enum Picture : uint32_t { kMarker = 0, kLyingOverlay = 1, kBoardedOverlay = 2, kOverlay = 3, kFlagPoints = 4,
                              kBattleOverlay = 5 };

    static constexpr uint32_t SpriteIndex(uint32_t shipClass, uint32_t group, uint32_t pose) {
        return (shipClass * kGroups + group) * kPoses + pose;
    }
    // Spawn's second parameter: the ship record, its class and its pose.
    static constexpr uint32_t SpawnParam(uint16_t ship, uint8_t shipClass, uint8_t pose) {
        return uint32_t(ship) | uint32_t(shipClass) << 16 | uint32_t(pose) << 24;
    }

    CIsoShip() = default;
    ~CIsoShip() override;

    // --- Class data: one variant per picture, read from the ship files.
    const CCreatureVars* GetClassData() const override;
    bool Load(const std::string& path) override;
    // The same for a file's bytes; `name` names it in a refusal.
    bool LoadImage(std::span<const uint8_t> image, std::string_view name, const CreatureTextureSource& textures);
    bool ReadClassChunk(ByteReader& cursor, CCreatureVars& vars) override;
    bool ReadTrailerItem(ByteReader& cursor) override;
    void ReleaseClassData() override;
    static const CCreatureVars* Variant(uint32_t spriteIndex);
    static const CSpritePartTable& PictureTable(Picture kind);
    // Turning the damage pictures on or off (the detail level).
    static void SetDamageSprites(bool on);
    static bool DamageSprites();
    // The ships the ship menu has chosen, every member of a chosen convoy
    // included; the game screen hands the source in (none: nothing chosen).
    using SelectionSource = std::function<std::vector<uint16_t>()>;
    static void SetSelectionSource(SelectionSource source);
    // What the box over a ship of a watched battle shows and draws with; the
    // windows above the view own it and the game screen hands it in. Without
    // it the box shows the record's own figures and no pictures.
    struct Extent {
        int width = 0, height = 0;
    };
    struct BattleBoxArt {
        // Crew, condition in percent and fighting strength as the local
        // player is shown them (a rival's are never exact).
        std::function<std::array<int32_t, 3>(const CShip& ship, uint16_t index)> figures;
        // Picture 0 (the crew) or 1 (the health) drawn at (x, y), or only
        // measured; answers its size.
        std::function<Extent(int which, int x, int y, bool measureOnly)> picture;
        // The strength's rating icons drawn from (x, y), or only measured;
        // answers their width.
        std::function<int(int x, int y, int32_t strength, bool measureOnly)> rating;
    };
    static void SetBattleBoxArt(BattleBoxArt art);
    // The view's per-frame steps for all ships; the selection's step acts
    // only when the menu's choice changed since the last one.
    static void AnimateMarkers();
    static void SyncSelection();
    static uint8_t MarkerBob();
    // Enters the class's steps in the view.
    static void EnterClassSteps();

    // --- The figure.
    bool Spawn(int32_t x, int32_t y, uint32_t direction, uint16_t slot, uint32_t param) override;
    // Moves the ship to whole world pixels, turned and under the sails of
    // `pose`; nothing at all when nothing changes.
    void SetPose(int32_t x, int32_t y, uint8_t direction, uint8_t pose);
    // Always stays: a ship leaves when its scene removes it.
    bool Update() override;
    void Draw(int slot) override;
    void OnRemove() override;
    uint16_t GetId() const override { return m_ship; }
    void ShowTargetArrow(CCourseArrow::WorldPoint from, CCourseArrow::WorldPoint to, uint8_t fades);

    void DrawHull() override;
    void DrawTargetArrow() override;
    void DrawStateOverlay() override;
    void DrawNameLabel() override;
    Rect GetFrameRect() const override;
    void FlashMarker() override;
    CCreature* GetFlag() const override { return m_flag; }
    uint32_t GetOwnerColour() const override { return m_ownerColour; }
    bool IsSelected() const override { return m_selected; }
    void RedrawOverFlag(int32_t dx, int32_t dy, int32_t width, int32_t height) override;

    uint32_t GetSpriteIndex() const { return m_spriteIndex; }
    uint8_t GetMarkerState() const { return m_markerState; }
    uint8_t GetMarkerAlpha() const { return m_markerAlpha; }
    uint8_t GetBrightness() const { return m_brightness; }
    uint16_t GetArrowAlpha() const { return m_arrowAlpha; }
    int32_t GetSwayX() const { return m_swayX; }
    int32_t GetSwayY() const { return m_swayY; }
    const CCourseArrow& GetArrow() const { return m_arrow; }
    bool IsOverlayShown() const { return m_overlayShown; }
    // This ship's actor in the battle the view shows, or none. Looked up on
    // each call: a battle that ends frees its actors while the ship stays.
    const CShipActor* BattleActor() const;
    // Screen rectangles of the name label (empty for others' ships), the
    // information box (empty outside a battle) and the state picture (empty
    // when none is shown).
    Rect LabelRect() const;
    Rect InfoBoxRect() const;
    Rect OverlayRect() const;
    // The hull's condition in percent for the damage look, 0 .. 99.
    static uint32_t Condition(const CShip& ship);

private:
    const CShip* Record() const;
    uint32_t ShipClass() const { return m_spriteIndex / (kGroups * kPoses); }
    uint32_t Group() const { return m_spriteIndex / kPoses % kGroups; }
    uint32_t Pose() const { return m_spriteIndex % kPoses; }
    int32_t TopLine() const;
    uint32_t OwnerColour() const;
    Rect MarkerRect() const;
    void InvalidateMarker() const;
    void MarkSelected(bool selected);
    // Marks the ship's dot on the town map for redrawing while the map shows.
    void InvalidateMapDot() const;
    bool WantsOverlay() const;
    Picture OverlayPicture() const;
    void UpdateOverlay();
    void DrawInfoBox();
    // What stands over the ship besides its marker: label, box and picture.
    Rect DecorRect() const;
    void InvalidateDecor(const Rect& old) const;
    // The ship rocks on the swell and leaves a wake on the water.
    void Sway(uint32_t now);
    void UpdateDamageLook();
    void MakeFlag();
    void DropFlag();
    // The flag's point for the current direction, 16.16.
    void FlagPosition(int32_t& fx, int32_t& fy) const;

    uint16_t m_ship = 0xFFFF;
    uint32_t m_spriteIndex = 0;
    uint32_t m_ownerColour = 0xFFFFFFFF;
    bool m_selected = false;
    uint8_t m_markerState = 0;
    uint8_t m_markerAlpha = 0;
    uint8_t m_brightness = 4;
    bool m_overlayShown = false;
    int32_t m_swayX = 0, m_swayY = 0;
    uint32_t m_timer = 0;
    CFahne* m_flag = nullptr;
    CCourseArrow m_arrow;
    uint16_t m_arrowAlpha = 0;
    uint32_t m_arrowStep = 0;
    uint8_t m_arrowFades = 0;
};

} // namespace velmora
