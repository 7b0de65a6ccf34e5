#pragma once
// The farms and workshops merchants run in a town. A building shows work
// (its tracks, its fields and workers, its sound) only while its owner runs
// a business of its kind in the shown town, and stands plain and silent
// otherwise. Most play their standard tracks; the grain and hemp farms, the
// ironworks, the fishermen's house and the sawmill animate by hand from
// tables their class reads out of its object files.

#include "townview/AnimControllers.h"
#include "townview/BuildingObjects.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

class CCreature;

// Whether the building on the cell being drawn or animated shows work: its
// owner is a merchant who runs a business of `kind` in the shown town, and,
// while the town is besieged, the cell's building ground is marked. A cell
// outside the town's grid, or no world, shows none.
bool IsWorkshopRunning(uint8_t kind);

// A frame step of one table by the game clock, for the buildings that
// animate by hand: parameter 0 of the table is the frame time, parameter 1
// asks for a ping-pong.
class CHandStep : public CAnimStep {
public:
    CHandStep() { Reset(); }
    // Frame 0, first step one frame time from now.
    void Start(const CSpritePartTable& table, uint32_t now);
    // Ended on the table's last frame.
    void End(const CSpritePartTable& table);
    // Steps by the clock. At its end a looping step starts over (mode
    // started), any other stays on its last frame (mode ended). True when
    // the frame shown changed.
    bool Step(const CSpritePartTable& table, uint32_t now, bool loop);
    bool Ended() const { return (m_Mode & 0x7F) == kModeEnded; }
    uint8_t Frame() const { return m_Frame; }
    // Waits without a frame until `time`.
    void WaitUntil(uint32_t time) { m_NextTime = time; }
};

// A workshop of one look that plays its standard tracks while it works.
template <class Self, uint8_t Kind>
class CWorkshop : public CLookBuilding<Self, 1, true> {
public:
    bool IsAnimationOn() override { return IsWorkshopRunning(Kind) && CStdObjAnim::IsAnimationOn(); }
    static constexpr uint8_t kKind = Kind;
};

// The same for the farms and workshops whose look depends on their place.
template <class Self, uint8_t Kind>
class CVariantWorkshop : public CVariantBuilding<Self> {
public:
    bool IsAnimationOn() override { return IsWorkshopRunning(Kind) && CStdObjAnim::IsAnimationOn(); }
    static constexpr uint8_t kKind = Kind;
};

class CBauernhofSchafe : public CVariantWorkshop<CBauernhofSchafe, 15> {};
class CBauernhofRinder : public CVariantWorkshop<CBauernhofRinder, 10> {};
class CImkerei : public CVariantWorkshop<CImkerei, 8> {};
class CWeinberg : public CVariantWorkshop<CWeinberg, 16> {};
class CBrauerei : public CWorkshop<CBrauerei, 6> {};
class CWeberei : public CWorkshop<CWeberei, 12> {};
class CWerkstatt : public CWorkshop<CWerkstatt, 7> {};
class CJagdhuette : public CWorkshop<CJagdhuette, 4> {};
class CSaline : public CWorkshop<CSaline, 13> {};
class CPechsiederei : public CWorkshop<CPechsiederei, 19> {};
class CZiegelei : public CWorkshop<CZiegelei, 18> {};
class CToepferei : public CWorkshop<CToepferei, 17> {};

// What both farms read from their files: the growth period in days and,
// per look, the field's growth stages.
struct FarmClassData {
    uint32_t period = 1;
    std::vector<std::unique_ptr<CSpritePartTable>> stages; // by variant
    PartTableList sowing, harvest;                         // the hemp farm has only `sowing`

    const CSpritePartTable* Stages(uint8_t variant) const {
        return variant < stages.size() && stages[variant] && stages[variant]->FrameCount() > 0
                   ? stages[variant].get()
                   : nullptr;
    }
    void Clear() {
        period = 1;
        stages.clear();
        FreePartTables(sowing);
        FreePartTables(harvest);
    }
};

// A farm whose field grows by the world's days and whose workers sow and
// harvest it by hand.
template <class Self, uint8_t Kind>
class CFarm : public CVariantBuilding<Self> {
public:
    // The header block: the snow flag, the growth period in days and the
    // look marker; a period below one day is refused.
    bool ReadHeaderExtra(ByteReader& cursor, CStdObjData& data) override;
    void ReleaseData() override;
    int8_t GetStage() const { return m_Stage; }
    uint32_t GetNextStageTick() const { return m_NextStageTick; }
    const CAnimGroupRepeat& Workers() const { return m_Workers; }
    static FarmClassData& Class() { return s_Class; }
    static constexpr uint8_t kKind = Kind;
    static constexpr uint32_t kTicksPerDay = 256;

protected:
    bool Works() const { return IsWorkshopRunning(Kind) && g_ObjectView.animateObjects != 0; }
    // Reads the growth-stage table of the file's look (the look Load chose).
    bool ReadStages(ByteReader& cursor, CStdObjData& data);
    // The stage frame (when the field is not empty) and the workers of
    // `set` over the strip.
    void DrawField(int x, int y, int s, const PartTableList& set);
    void InvalidateStage(int x, int y, int s, int frame);
    static uint32_t Tick();

    uint32_t m_NextStageTick = 0;
    CAnimGroupRepeat m_Workers;
    int8_t m_Stage = 0;
    static inline FarmClassData s_Class;
};

class CBauernhofGetreide : public CFarm<CBauernhofGetreide, 9> {
public:
    CBauernhofGetreide();
    // Chunk 3 the stages of the file's look, 4 the sowing, 5 the harvest.
    bool ReadChunk(ByteReader& cursor, CStdObjData& data) override;
    void Animate(int x, int y, int s) override;
    void DrawStrip(int x, int y, int s) override;

private:
    void NextStage(int x, int y, int s, uint32_t tick);
};

class CBauernhofHanf : public CFarm<CBauernhofHanf, 20> {
public:
    CBauernhofHanf();
    // Chunk 3 the stages of the file's look, 4 the workers.
    bool ReadChunk(ByteReader& cursor, CStdObjData& data) override;
    void Animate(int x, int y, int s) override;
    void DrawStrip(int x, int y, int s) override;
};

// The ironworks: the furnace's two loops (set B), the workers by group (set
// A) and the smoke (table C).
class CEisenhuette : public CLookBuilding<CEisenhuette, 1, true> {
public:
    static constexpr uint8_t kKind = 14;
    bool ReadChunk(ByteReader& cursor, CStdObjData& data) override;
    void Animate(int x, int y, int s) override;
    void DrawStrip(int x, int y, int s) override;
    void ReleaseData() override;
    uint8_t GetFurnaceSequence() const { return m_FurnaceSequence; }
    const CAnimGroup& Workers() const { return m_Workers; }

    struct ClassData {
        PartTableList furnace, workers;
        std::unique_ptr<CSpritePartTable> smoke;
    };
    static ClassData& Class() { return s_Class; }

private:
    CHandStep m_Furnace;
    uint8_t m_FurnaceSequence = 0;
    CAnimGroup m_Workers;
    CHandStep m_Smoke;
    static inline ClassData s_Class;
};

// The fishermen's house: its two loops and a fisher boat out at sea.
class CFischerhaus : public CLookBuilding<CFischerhaus, 1, true> {
public:
    static constexpr uint8_t kKind = 5;
    CFischerhaus();
    ~CFischerhaus() override;
    bool ReadChunk(ByteReader& cursor, CStdObjData& data) override;
    void Animate(int x, int y, int s) override;
    void DrawStrip(int x, int y, int s) override;
    void Invalidate(int x, int y) override;
    void ReleaseData() override;
    CCreature* GetBoat() const { return m_Boat; }
    bool IsResting() const { return m_A.Ended(); }

    static std::array<std::unique_ptr<CSpritePartTable>, 2>& Tables() { return s_Tables; }

private:
    void RemoveBoat();

    CHandStep m_A, m_B;
    CCreature* m_Boat = nullptr;
    uint16_t m_BoatSlot = 0;
    static inline std::array<std::unique_ptr<CSpritePartTable>, 2> s_Tables;
};

// The sawmill: two workers between six tables. Worker A fetches logs now
// and then; worker B saws, carries and rests.
class CSaegewerk : public CLookBuilding<CSaegewerk, 1, true> {
public:
    static constexpr uint8_t kKind = 11;
    static constexpr uint8_t kIdle = 255;
    static constexpr int kTables = 6;
    bool ReadChunk(ByteReader& cursor, CStdObjData& data) override;
    void Animate(int x, int y, int s) override;
    void DrawStrip(int x, int y, int s) override;
    void ReleaseData() override;
    uint8_t GetWorkerA() const { return m_TableA; }
    uint8_t GetWorkerB() const { return m_TableB; }

    static std::array<std::unique_ptr<CSpritePartTable>, kTables>& Tables() { return s_Tables; }

private:
    const CSpritePartTable* Table(uint8_t t) const;

    CHandStep m_A, m_B;
    uint8_t m_TableA = kIdle, m_TableB = kIdle;
    static inline std::array<std::unique_ptr<CSpritePartTable>, kTables> s_Tables;
};

} // namespace velmora
