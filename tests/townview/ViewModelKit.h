#pragma once
// The town view of a running small game, as the game screen connects it:
// the shown town is town 0 on a 30 x 40 map, the simulation's calls reach
// the view through the game's view, and objects are made by type.
#include "townview/LightningView.h"

#include "2DLib/FrameClock.h"
#include "2DLib/ScriptCache.h"
#include "creatures/CreatureClasses.h"
#include "gamescreen/GameScreenKit.h"
#include "gamescreen/GameScreenTownView.h"
#include "sim/GameView.h"
#include "townview/BuildingObjects.h"
#include "townview/ObjectKit.h"
#include "ui/WindowRegistry.h"

#include <string>
#include <vector>

namespace velmora::test {

class ViewModelTest : public GameScreenFixture {
protected:
    static constexpr int kTileH = 21;

    void SetUp() override {
        GameScreenFixture::SetUp();
        Start();
        previous = FindWindow<CLightningView>();
        Windows().Attach<CLightningView>(WindowId::LightningView, &view);
        view.SetGameState(&Session().State());
        ConnectTownView(view);
        // The player's office look the data set would bring.
        CStdObjData& office = CSpielerKontor::Look(0);
        office.type = 44;
        office.footprintLeft = office.footprintRight = 1;
        office.strips.assign(1, SpriteFrame{0, 0, 16, kTileH});
        Add(1, 40);
        Add(2, 12, 2, 1);
        view.GetObjects().Finalize();
        ASSERT_TRUE(view.AllocateLayers(30, 40));
        view.SetTown(0);
    }
    void TearDown() override {
        view.Reset();
        CSpielerKontor::Look(0).Clear();
        CWerft::Look(0).Clear();
        for (int look = 0; look < CTowerObject::kLooks; ++look) CTowerObject::Look(look).Clear();
        RegisterCreatureClasses();
        Windows().Attach<CLightningView>(WindowId::LightningView, previous);
        GameScreenFixture::TearDown();
    }
    void Add(uint16_t index, uint8_t type, uint8_t left = 1, uint8_t right = 1) {
        auto* obj = new TestObject(nullptr, type);
        obj->data.index = index;
        obj->data.footprintLeft = left;
        obj->data.footprintRight = right;
        obj->data.strips.assign(size_t(left + right - 1), SpriteFrame{0, 0, 16, kTileH});
        ASSERT_TRUE(view.GetObjects().Put(obj, index));
    }
    // The standard tile shape on a 640 x 480 view at the map's corner, so
    // that the view's per-frame passes walk its cells; `more` adds keys
    // (the building sounds' lists, say).
    void ShapeView(const std::string& more = "") {
        dir.Write("iso.ini", "[LIGHTNINGVIEW0]\nDownVector = 17 11 0\nTileSize = 34 21 0\n"
                             "SeaBattleShaderCnt = 2\nFogTexCnt = 1\nScrollDelay = 40\nVolDist = 600\n"
                             "PanDist = 600\nGebaeudeKanalLockTime = 2000\nGebaeudeTypLockTime = 2000\n" + more);
        g_ScriptCache.Clear(); // a script read before is read again
        ASSERT_TRUE(view.LoadSettings("iso.ini", 0));
        view.SetSize(640, 480, 0);
    }
    uint32_t Cell(int layer, int32_t col, int32_t row) { return *view.CellAt(layer, col, row); }
    CStdObj* ObjectAt(int32_t col, int32_t row) { return view.GetObjects().Get(CellIndex(Cell(kLayerObjects, col, row))); }
    // A one-cell look of `type` with a track per entry, each a looping
    // sequence of that many frames.
    static void FillLook(CStdObjData& d, uint8_t type, std::vector<int> tracks = {}) {
        d.type = type;
        d.index = 3;
        d.footprintLeft = d.footprintRight = 1;
        d.strips.assign(1, SpriteFrame{0, 0, 16, kTileH});
        d.tracks.clear();
        for (int frames : tracks) {
            PartTableSpec spec{{100, 0}, 0, 0, {}, "", 0};
            spec.frames.assign(size_t(frames), SpriteFrame{0, 0, 4, 4});
            ByteWriter w;
            WritePartTable(w, spec);
            ByteReader r(w.Data());
            d.tracks.emplace_back();
            ASSERT_NE(AppendPartTable(d.tracks.back(), r, 0), nullptr);
        }
    }

    CLightningView view;
    CLightningView* previous = nullptr;
};

} // namespace velmora::test
