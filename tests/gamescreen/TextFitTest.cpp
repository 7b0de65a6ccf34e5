// Every window of a running game at each screen size the game offers: each
// text it draws lies inside its window and no clip cuts it, measured as the
// window lays it out.
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "kit/DrawnTexts.h"
#include "ui/WindowRegistry.h"

#include <gtest/gtest.h>

#include <utility>

namespace velmora {
namespace {

class TextFit : public test::DataSetGameFixture, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    TextFit() {
        screenWidth = GetParam().first;
        screenHeight = GetParam().second;
    }
    std::string Misfits(CDrawable& window) { return test::WindowMisfits(window, screenWidth, screenHeight); }
};

// The chart and the town view scroll under their edges: a label there is
// cut by the view on purpose.
bool Scrolls(WindowId id) {
    return id == WindowId::NavMap || id == WindowId::LightningView || id == WindowId::SeaMap || id == WindowId::TownMap;
}

TEST_P(TextFit, EveryWindowsTextsLieInsideIt) {
    ASSERT_TRUE(screen.Init());
    for (WindowId id : Windows().Ids()) {
        CDrawable* window = Windows().FindDrawable(id);
        if (!window || Scrolls(id)) continue;
        Windows().Open(id);
        EXPECT_EQ(Misfits(*window), "") << WindowName(id);
        Windows().Close(id);
    }
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, TextFit, ::testing::Values(std::pair{1024, 768}, std::pair{1920, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

} // namespace
} // namespace velmora
