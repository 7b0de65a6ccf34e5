#pragma once
// The siege's pictures on the null screen with the data set's figures: a
// real view of open ground (20 by 40 tiles) over a town of a real game
// state, the figures' classes as the game enters them, the picture drawn
// as the view draws a frame and kept as a golden. Each test lays its wall,
// sets its figures and, where they need one, gives the town an army.

#include "2DLib/FrameClock.h"
#include "battles/Fuerst.h"
#include "battles/TownGuard.h"
#include "creatures/CreatureClasses.h"
#include "kit/DataFolder.h"
#include "kit/GoldenGrab.h"
#include "kit/GraphicsLibrary.h"
#include "sim/GameState.h"
#include "townview/CreatureArray.h"
#include "townview/LightningView.h"
#include "world/Random.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace velmora::test {

class SiegePictureTest : public ::testing::Test {
protected:
    static constexpr int32_t kCols = 20, kRows = 40;
    void SetUp() override {
        ASSERT_TRUE(OpenTestScreen(640, 480));
        RegisterCreatureClasses();
        InterfaceRand().Seed(5);
        view = std::make_unique<CLightningView>();
        view->SetPos(0, 0);
        view->SetSize(width, height, 0);
        ASSERT_TRUE(view->LoadIsoData());
        ASSERT_TRUE(view->AllocateLayers(kCols, kRows));
        const uint16_t ground = view->FindObjectOfType(40, 0, 1);
        ASSERT_NE(ground, 0);
        for (int32_t r = 0; r < kRows; ++r)
            for (int32_t c = 0; c < kCols; ++c) view->PutObject(uint32_t(c), uint32_t(r), ground);
        state.world.AppendTown(0, 0, state.names);
        view->SetGameState(&state);
        view->SetTown(0);
        g_FrameClock.gameClock = 1000;
        view->GetCreatures().UpdateAll();
    }
    void TearDown() override {
        if (view) view->Reset();
        view.reset();
        for (int type : used)
            if (std::unique_ptr<CCreature> c{CreateCreature(type)}) c->ReleaseClassData();
        ReleaseTextureCache();
    }
    // A figure of a type at the middle of a tile; its class data is let go
    // after the test.
    CCreature* At(int type, int32_t col, int32_t row, uint8_t dir, uint32_t param, int32_t dx = 0) {
        const auto [x, y] = Pixel(col, row);
        return AtPixel(type, x + dx, y, dir, param);
    }
    CCreature* AtPixel(int type, int32_t x, int32_t y, uint8_t dir, uint32_t param) {
        used.push_back(type);
        return view->AddCreature(x << 16, y << 16, type, param, dir, 0, nullptr);
    }
    std::pair<int32_t, int32_t> Pixel(int32_t col, int32_t row) const {
        int32_t x = 0, y = 0;
        const IsoTile tile{col, row};
        view->TileToPixel(&tile, &x, &y);
        return {x, y};
    }
    // A row of one object from column `first` to `last`, every `step`.
    void LayRow(int32_t type, int32_t row, int32_t first, int32_t last, int32_t step, uint32_t key = 0) {
        const uint16_t piece = view->FindObjectOfType(type, key, 1);
        ASSERT_NE(piece, 0) << "no object of type " << type;
        for (int32_t c = first; c <= last; c += step) view->PutObject(uint32_t(c), uint32_t(row), piece);
    }
    // Classes of figures the test's figures make themselves.
    void Uses(std::initializer_list<int> types) { used.insert(used.end(), types); }
    // The frame as the view draws it, against the kept picture.
    void ExpectLike(const std::string& name) {
        view->RedrawAll(true);
        view->Draw(kRdxBackBuffer);
        ExpectLikeGoldenIn("townview", BackBufferPicture(0, 0, width, height), name);
    }

    // The picture's size; a fixture may make it larger in its constructor.
    int width = 400, height = 240;
    InDataFolder here;
    CGameState state;
    std::unique_ptr<CLightningView> view;
    std::vector<int> used;
};

} // namespace velmora::test
