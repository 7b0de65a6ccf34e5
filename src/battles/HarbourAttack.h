#pragma once
// An attack on a town or a pirate settlement: a sea battle fought on the
// harbour map of the place. The attacking convoy is side 0; the town's
// patrol ship or the settlement's fleet is side 1; up to four gun
// emplacements of the place fire at side 0 as well. The battle list makes,
// steps, saves and deletes it like any battle; its start, its joiners and
// its end are the rules' steps (rules/HarbourAttackRules.h).

#include "battles/SeaBattle.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace velmora {

class CTownGrid;

// One gun emplacement of the attacked place.
struct HarbourGun {
    // 10 while the gun stands in the place's buildings, 0 for an empty one.
    uint8_t level = 0;
    // Area point of the gun; -1 when there is none or it was destroyed.
    int16_t x = -1;
    int16_t y = -1;
    // The cell of its building in the place's building grid, as the view
    // counts it: the column is the building's first byte (the grid's row),
    // the row its second.
    uint8_t column = 0;
    uint8_t row = 0;
    uint16_t box = 0xFFFF;
    uint8_t reload = 0;
    // What is left of it; 0 destroyed or absent.
    int32_t value = 0;
    // Smoke and fire of a damaged gun: display only.
    uint32_t nextSmokeTime = 0;
    uint32_t lastSmokeTime = 0;
    uint32_t fireSprite = 0;
    uint8_t fireLevel = 0; // the burning sprite's level, 1 or 2
};

class CHarbourAttack : public CSeaBattle {
public:
    static constexpr int kGuns = 4;
    // The harbour area in world units; the town view shows y by 22 / 34.
    static constexpr int32_t kAreaWidth = 4352;
    static constexpr int32_t kAreaHeight = 3842;
    static constexpr int32_t kCentreX = kAreaWidth / 2;
    static constexpr int32_t kCentreY = kAreaHeight / 2;
    // The passability grid: 64 x 64 cells over the area.
    static constexpr int kGridSide = 64;
    // The gun levels of a standing gun, and the strength of a bombard and a
    // cannon emplacement of a town.
    static constexpr uint8_t kGunStanding = 10;
    static constexpr int32_t kBombardValue = 196000;
    static constexpr int32_t kCannonValue = 490000;
    // The building kinds of the two emplacements.
    static constexpr uint8_t kBombardKind = '0';
    static constexpr uint8_t kCannonKind = '1';
    // A gun's contact box reaches this far on every side of its point.
    static constexpr int32_t kGunBoxReach = 34;
    // The places: a town below the number of towns, else 254 - n for pirate
    // settlement n.
    static constexpr uint8_t kFirstNestPlace = 250;
    static constexpr uint8_t kLastNestPlace = 254;
    // What the attack adds to the sea battle's block.
    static constexpr size_t kOwnSaveSize = 29;
    // A gun cell of a saved block must give a point inside the area (with
    // the smallest offsets a harbour cut has, 0).
    static constexpr int kMostGunColumn = (kAreaWidth / 17 - 2) / 2;
    static constexpr int kMostGunRow = (kAreaHeight + 34) / 17;

    CHarbourAttack(CSeaBattleList& list, uint8_t index) : CSeaBattle(list, index) {
        followUp = 1;
        for (auto& column : passable) column.fill(1);
    }

    bool IsHarbourAttack() const override { return true; }
    // The attack's 29 bytes, then the sea battle's block. Saving changes
    // nothing of the attack.
    size_t GetSaveSize() const override;
    void Save(ByteWriter& w) const override;
    // False, with the battle to be thrown away, on a block whose place is
    // neither a town nor a settlement, or whose standing gun lies in a cell
    // outside the harbour area, or whose sea battle block is damaged. Gun
    // points, boxes and the passability grid are rebuilt on the first step.
    bool Load(ByteReader& r, uint32_t version, uint32_t shipCount) override;
    template <class Archive> void ReadWriteOwn(Archive& ar);

    // A point of the harbour area.
    struct AreaPoint {
        int32_t x = 0, y = 0;
    };
    // The first rows of the attackers and of the defenders lie this far
    // seaward and landward of the point where the fleets meet.
    static constexpr int32_t kFirstRowOut = 300;
    // Where the fleets meet on the harbour map of a place whose building
    // grid lies at (offsetX, offsetY) in it: between the town and the open
    // sea, on the side the offsets put the sea.
    static AreaPoint MeetingPoint(int32_t offsetX, int32_t offsetY);
    // The way from the town to the open sea on that map, 256 long.
    static AreaPoint Seaward(int32_t offsetX, int32_t offsetY);
    // The middle of the attackers' first row, where the town view opens the
    // battle harbour: the player who takes command of an attack sees the
    // ships he steers.
    static AreaPoint AttackersFirstRow(int32_t offsetX, int32_t offsetY);

    // Per cell of the harbour area, [column][row]: 1 open water, 0 land.
    using Passability = std::array<std::array<uint8_t, kGridSide>, kGridSide>;
    // The ground codes of a place's building grid that are water: open
    // water, and the cells a quay or a harbour gun covers beside the shore.
    static bool IsWaterCode(uint8_t cell);
    // The cells the land of a building grid closes when the grid lies at
    // (offsetX, offsetY) of the harbour map, and the least and most column
    // and row among them (63/0 each while none is closed).
    struct Land {
        Passability passable{};
        int least[2] = {kGridSide - 1, kGridSide - 1};
        int most[2] = {0, 0};
    };
    static Land LandOf(const CTownGrid* grid, int32_t offsetX, int32_t offsetY);
    // A settlement's map lays its grid at the corner and stores no offsets:
    // the fight takes offsets from its land's cells instead, which put the
    // fleets' meeting on the side away from the land.
    static AreaPoint NestOffsets(const Land& land) {
        return {land.least[0] + land.most[0] - (kGridSide - 1), 2 * (land.least[1] + land.most[1]) - 2 * (kGridSide - 1)};
    }

    // The passability cell of an area point; points beyond the area fall
    // into the last column or row.
    static void PointToCell(int32_t x, int32_t y, int* column, int* row) {
        *column = static_cast<int>(std::min<uint32_t>(kGridSide - 1, static_cast<uint32_t>(x) * 64u / kAreaWidth));
        *row = static_cast<int>(std::min<uint32_t>(kGridSide - 1, static_cast<uint32_t>(y) * 64u / kAreaHeight));
    }
    // Open water; every cell outside the grid counts as water.
    bool IsWaterCell(int column, int row) const {
        if (column < 0 || row < 0 || column >= kGridSide || row >= kGridSide) return true;
        return passable[static_cast<size_t>(column)][static_cast<size_t>(row)] != 0;
    }

    // The smoke and fire of damaged guns in the shown battle, every frame;
    // a destroyed gun's fire goes out. Display only (BattleSprites.cpp).
    void UpdateGunEffects();
    // Gives the guns' fire sprites back to the view.
    void ReleaseGunEffects();

    bool AnyGunStanding() const {
        return std::any_of(guns.begin(), guns.end(), [](const HarbourGun& g) { return g.value > 0; });
    }
    // The gun a target code -2 - g names, or null when it names none.
    static int GunOfTarget(int16_t target) { return target <= -2 && target >= -1 - kGuns ? -2 - target : -1; }
    static int16_t TargetOfGun(int gun) { return static_cast<int16_t>(-2 - gun); }

    bool IsNest() const { return target >= kFirstNestPlace && target <= kLastNestPlace; }
    uint8_t NestIndex() const { return static_cast<uint8_t>(kLastNestPlace - target); }
    // The area point of a building-grid cell, the offsets of the place's
    // harbour cut added.
    static int32_t CellX(int32_t column, int32_t row) { return ((row & 1) + 1 + column * 2) * 17; }
    static int32_t CellY(int32_t row) { return row * 17 - 34; }

    uint8_t target = 0;
    std::array<HarbourGun, kGuns> guns{};
    uint16_t areaBox = 0xFFFF;
    int32_t mapOffsetX = 0;
    int32_t mapOffsetY = 0;
    // Per cell, [column][row]: 1 open water, 0 land; all water until the
    // place's land is laid in.
    Passability passable{};
    uint32_t layoutWidth = 0;
    uint32_t layoutHeight = 0;
    // Steps that keep a watching defender's view open once his ships are
    // gone.
    uint16_t surrenderDelay = 0;
    // 1 after loading: gun points, boxes and the grid wait for the step.
    uint8_t rebuildPending = 0;
    // Convoys that joined after the start.
    std::vector<uint16_t> joinedConvoys;
};

} // namespace velmora
