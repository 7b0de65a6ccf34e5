#pragma once
// The town's public buildings, offices, towers, walls and workshops, and the
// scenery pieces that the view places by key. Each building class keeps its
// looks in a table of its own shared by all its objects; an object records
// only which look it shows. A look counts as present once a file filled it.

#include "townview/StaticObjects.h"

#include <array>
#include <string>

namespace velmora {
class CCreature;
}

namespace velmora {

// A building class with `Looks` looks; `Fogs` false for the buildings that
// stay clear under the fog.
template <class Self, int Looks, bool Fogs>
class CLookBuilding : public CStdObjAnim {
public:
    CStdObjData* GetSpriteSet() override { return &s_Looks[m_Look]; }
    bool IsFogged() override { return Fogs && CStdObjAnim::IsFogged(); }
    bool Load(const char* fileName) override {
        int32_t type = 0;
        std::vector<int32_t> values;
        if (!ReadObjectHeader(fileName, type, values)) return false;
        const int look = FileLook(values);
        if (look < 0 || look >= Looks) return RefuseObjectFile(fileName, "its look is outside its class's table");
        m_Look = uint8_t(look);
        return LoadObjectFile(fileName, s_Looks[m_Look]);
    }
    // The factory's choice; a look outside the table shows look 0.
    void SetLookIndex(int look) { m_Look = uint8_t(look >= 0 && look < Looks ? look : 0); }
    uint8_t GetLook() const { return m_Look; }

    static bool IsPresent(int look) { return look >= 0 && look < Looks && !s_Looks[size_t(look)].strips.empty(); }
    static CStdObjData& Look(int look) { return s_Looks[size_t(look)]; }
    static constexpr int kLooks = Looks;

protected:
    // Which look a file fills, from its header values.
    virtual int FileLook(const std::vector<int32_t>&) const { return 0; }

    uint8_t m_Look = 0;
    static inline std::array<CStdObjData, Looks> s_Looks;
};

inline int32_t HeaderValue(const std::vector<int32_t>& v, size_t i) { return i < v.size() ? v[i] : 0; }

// A workshop or farm class with looks chosen by the building's place.
template <class Self>
class CVariantBuilding : public CStdObjVariant {
public:
    VariantList& GetVariantList() override { return s_List; }
    static VariantList& List() { return s_List; }

private:
    static inline VariantList s_List;
};

// The market hall's bustle is in the town's own sounds, not its building's.
class CMarkthalle : public CLookBuilding<CMarkthalle, 1, false> {
public:
    void Animate(int x, int y, int s) override { AnimateTracks(x, y, s); }
};

#define VELMORA_ONE_LOOK(Name, Fogs) \
    class Name : public CLookBuilding<Name, 1, Fogs> {};
VELMORA_ONE_LOOK(CBank, false)
VELMORA_ONE_LOOK(CGilde, false)
VELMORA_ONE_LOOK(CSchmiede, false)
VELMORA_ONE_LOOK(CBadehaus, false)
VELMORA_ONE_LOOK(CArsenal, false)
VELMORA_ONE_LOOK(CGegnerKontor, false)
VELMORA_ONE_LOOK(CScheune, false)
VELMORA_ONE_LOOK(CHospital, true)
VELMORA_ONE_LOOK(CMuenze, true)
VELMORA_ONE_LOOK(CUniversitaet, true)
#undef VELMORA_ONE_LOOK

// Whether the town view's lights are on: its weather darkens the town and
// the fog-strip colour is at least half opaque.
bool IsTownViewDark();

// Tavern and harbour: their tracks are lit windows and signs, drawn under
// the fog by day and over it at night.
template <class Self, bool Fogs>
class CLitBuilding : public CLookBuilding<Self, 1, Fogs> {
public:
    void DrawStrip(int x, int y, int s) override;
    void DrawFogStrip(int x, int y, int s) override;
};
class CKneipe : public CLitBuilding<CKneipe, false> {};
class CHafen : public CLitBuilding<CHafen, true> {};

// The shipyard's hall: track 0 the working image, 1 its workers, 2 its lit
// windows (hidden at night under the fog strip).
class CWerftGebaeude : public CLookBuilding<CWerftGebaeude, 1, true> {
public:
    void DrawStrip(int x, int y, int s) override;
    void DrawFogStrip(int x, int y, int s) override;
};

// The shipyard's quay: track 0 the working image, 1 and 2 the carpenters
// and the crane, 3 the hull on the slipway by stage, 4 a last loop.
class CWerft : public CLookBuilding<CWerft, 1, true> {
public:
    void Animate(int x, int y, int s) override;
    void DrawStrip(int x, int y, int s) override;
    void Invalidate(int x, int y) override;
    // The hull's stage for a yard of `capacity` workers whose stage track
    // holds `stages` frames.
    static uint8_t StageFor(uint32_t capacity, int stages);
    uint8_t GetStage() const { return m_Stage; }
    bool IsWorking() const { return m_Working != 0; }

    static constexpr int kWorkingTrack = 0, kCarpenterTrack = 1, kCraneTrack = 2, kHullTrack = 3, kLoopTrack = 4;

private:
    uint8_t m_Stage = 0;
    uint8_t m_Working = 0;
};

// Town hall: a look per region style.
class CRathaus : public CLookBuilding<CRathaus, 5, false> {
protected:
    int FileLook(const std::vector<int32_t>& v) const override { return HeaderValue(v, 1); }
};

// Church: four looks per region style.
class CStadtKirche : public CLookBuilding<CStadtKirche, 20, false> {
protected:
    int FileLook(const std::vector<int32_t>& v) const override { return HeaderValue(v, 2) + 4 * HeaderValue(v, 1); }
};

// The player's trading office, one look per stage.
class CSpielerKontor : public CLookBuilding<CSpielerKontor, 5, false> {
protected:
    int FileLook(const std::vector<int32_t>& v) const override { return HeaderValue(v, 1); }
};

// Warehouse: look 0 faces 32, look 1 faces 224.
class CLagerhaus : public CLookBuilding<CLagerhaus, 2, true> {
protected:
    int FileLook(const std::vector<int32_t>& v) const override { return HeaderValue(v, 1) != 32 ? 1 : 0; }
};

class CKapelle : public CLookBuilding<CKapelle, 5, true> {
protected:
    int FileLook(const std::vector<int32_t>& v) const override { return HeaderValue(v, 1); }
};

// What a flag asks of the pole it flies from.
class CFlagPole {
public:
    virtual ~CFlagPole() = default;
    // Draws the pole's top over the flag once the flag is drawn.
    virtual void DrawPoleTop() = 0;
};

// Defence tower of the harbour or a gate: five region styles, two kinds. A
// finished tower flies a flag (figure type 30) in the mayor's colour and,
// in a harbour battle, shows a pulsing marker over the target the ships
// were sent against.
class CTowerObject : public CFlagPole, public CLookBuilding<CTowerObject, 10, false> {
public:
    ~CTowerObject() override;
    void SetLook(uint32_t style, uint32_t param) {
        const int s = style < 5 && IsPresent(int(style)) ? int(style) : 2;
        SetLookIndex(s + 5 * int(param));
    }
    bool ReadChunk(ByteReader& cursor, CStdObjData& data) override;
    void OnCommand(int value, int total, int x, int y, int flag) override;
    void ReleaseData() override;
    void DrawPoleTop() override;

    // Joins the list of defence towers and hoists the flag; (x, y) is the
    // point the view placed the tower's cell at.
    void Register(int32_t x, int32_t y);
    void SetFlagColour(uint32_t colour);
    void DrawFlag();
    // Starts the marker over the world point (x, y); not on a tower going
    // up or burning.
    void ShowTargetMarker(int32_t x, int32_t y);
    void StepTargetMarker();
    void DrawTargetMarker();

    CCreature* GetFlag() const;
    uint32_t GetFlagColour() const { return m_FlagColour; }
    uint8_t GetMarkerLevel() const { return m_MarkerLevel; }
    uint8_t GetMarkerDirection() const { return m_MarkerDirection; }
    CTowerObject* NextTower() const { return m_NextTower; }
    static CTowerObject* FirstTower();
    struct Anchor {
        int32_t x, y;
    };
    static Anchor& FlagAnchor(int look) { return s_Anchors[size_t(look)]; }

    static constexpr int kFlagFigure = 30;
    static constexpr uint32_t kFlagParam = 0x20;
    static constexpr uint8_t kMarkerRising = 0, kMarkerFalling = 1, kMarkerIdle = 255;
    // The pulse the ships' selection markers share.
    static constexpr uint8_t kMarkerStep = 30, kMarkerTop = 160;
    static constexpr uint32_t kMarkerInterval = 20;

protected:
    int FileLook(const std::vector<int32_t>& v) const override {
        return HeaderValue(v, 1) + (v.size() >= 3 ? 5 * HeaderValue(v, 2) : 0);
    }

private:
    void HoistFlag(int32_t x, int32_t y);
    void LowerFlag();
    RdxRect MarkerRect() const;

    CTowerObject* m_NextTower = nullptr;
    CCreature* m_Flag = nullptr;
    uint16_t m_FlagSlot = 0;
    uint8_t m_MarkerLevel = 0;
    uint8_t m_MarkerDirection = kMarkerIdle;
    uint32_t m_MarkerTime = 0;
    int32_t m_MarkerX = 0, m_MarkerY = 0;
    uint32_t m_FlagColour = 0xFFFFFFFF;
    static inline std::array<Anchor, 10> s_Anchors{};
};

// Wall tower: ten directions in five region styles.
class CMauerturm : public CLookBuilding<CMauerturm, 50, false> {
public:
    static constexpr std::array<uint8_t, 10> kDirections = {0, 64, 128, 192, 32, 224, 33, 97, 161, 225};
    static int DirectionIndex(int32_t code) {
        for (size_t i = 0; i < kDirections.size(); ++i)
            if (kDirections[i] == (code & 0xFF)) return int(i);
        return 0;
    }
    void SetLook(uint32_t param, uint32_t style) {
        const int d = DirectionIndex(int32_t(param));
        const int s = style < 5 && IsPresent(d + 10 * int(style)) ? int(style) : 2;
        SetLookIndex(d + 10 * s);
    }

protected:
    int FileLook(const std::vector<int32_t>& v) const override {
        return DirectionIndex(HeaderValue(v, 1)) + 10 * (v.size() >= 3 ? HeaderValue(v, 2) : 2);
    }
};

// Wall segment piece: three pieces, two facings, five region styles. The
// three pieces of a segment stand two tiles apart and share its building's
// progress; the pieces of a segment that belongs to a building of the town
// show its defenders while an army attacks it.
class CWallObject : public CLookBuilding<CWallObject, 30, false> {
public:
    void SetLook(uint32_t param, uint32_t facing, uint32_t style, uint32_t extra) {
        const int piece = int(param & 0xFF);
        const int s = style < 5 && IsPresent(6 * int(style)) ? int(style) : 2;
        SetLookIndex(piece + (int8_t(facing & 0xFF) == -32 ? 3 : 0) + 6 * s + 30 * int(extra));
    }
    // Only the pieces of a building's segment get their defenders' track.
    void AllocTimer(CStdObjData* data) override;
    // (col, row) is the piece's map tile. Piece 0 passes the progress on to
    // the others; the outer pieces rise in the first half of the work, the
    // middle one in the second.
    void OnCommand(int value, int total, int col, int row, int flag) override;
    // Piece 0 stands for the whole segment.
    void DrawTinted(int x, int y, uint32_t colour) override;
    void Invalidate(int x, int y) override;
    void Animate(int x, int y, int s) override;

    // The building the next pieces made belong to: an entry of the shown
    // town's building list, kNoBuilding for none.
    static void SetPendingBuilding(int32_t building) { s_PendingBuilding = building; }
    int32_t GetBuilding() const { return m_Building; }
    uint8_t GetPiece() const { return uint8_t(m_Look % 3); }
    // 32 for the pieces laid up and right, 224 for those laid up and left.
    uint8_t GetDirection() const { return m_Look % 6 < 3 ? 32 : 224; }
    static constexpr int32_t kNoBuilding = -1;

private:
    // The shown town is besieged at this segment and has pitch to pour.
    bool Defends() const;
    // Draws (or invalidates) another piece's look at a point.
    template <class Fn> void WithLook(int look, Fn fn);

    int32_t m_Building = 0;
    bool m_BuildingTaken = false;
    static inline int32_t s_PendingBuilding = kNoBuilding;

protected:
    int FileLook(const std::vector<int32_t>& v) const override {
        return HeaderValue(v, 1) + (HeaderValue(v, 2) == -32 || HeaderValue(v, 2) == 224 ? 3 : 0) +
               6 * HeaderValue(v, 3) + (v.size() > 4 ? 30 * HeaderValue(v, 4) : 0);
    }
};

// Scenery placed by key: monuments, reefs, streets and the animated pieces.
class CKeyedScenery : public CStdObjGeneric {
public:
    bool ReadHeaderExtra(ByteReader& cursor, CStdObjData& data) override {
        std::vector<int32_t> v;
        if (!ReadHeaderValues(cursor, v) || !Accepts(v)) return false;
        data.snow = !v.empty() && v[0] != 0 ? 1 : 0;
        TakeValues(v);
        return true;
    }

protected:
    virtual void TakeValues(const std::vector<int32_t>&) {}
    // Whether the header block is one the class can read.
    virtual bool Accepts(const std::vector<int32_t>&) const { return true; }
};

class CDenkmal : public CKeyedScenery {
public:
    uint8_t GetKey() const { return m_Key; }

protected:
    // Its flag and its key, nothing else.
    bool Accepts(const std::vector<int32_t>& v) const override { return v.size() == 2; }
    void TakeValues(const std::vector<int32_t>& v) override { m_Key = uint8_t(v[1] & 0xFF); }

private:
    uint8_t m_Key = 255;
};

class CRiff : public CKeyedScenery {
public:
    uint16_t GetCompanion() const { return m_Companion; }

protected:
    // Its flag and its companion, nothing else.
    bool Accepts(const std::vector<int32_t>& v) const override { return v.size() == 2; }
    void TakeValues(const std::vector<int32_t>& v) override { m_Companion = uint16_t(v[1] & 0xFFFF); }

private:
    uint16_t m_Companion = 0;
};

class CStrasse : public CKeyedScenery {
public:
    // The four-bit mask of the neighbours a street piece joins.
    uint8_t GetKey() const { return m_Key; }
    uint8_t GetGroup() const { return uint8_t(m_Key & 0x0F); }

protected:
    void TakeValues(const std::vector<int32_t>& v) override {
        if (v.size() > 1) m_Key = uint8_t(v[1] & 0xFF);
    }

private:
    uint8_t m_Key = 0;
};


} // namespace velmora
