// Every building window of the standard game's home town at each screen
// size the game offers, opened on each of its pages with the town's own
// figures: each text it draws lies inside the window, no clip cuts it and
// no two print over each other, measured as the window lays them out.
#include "buildings/BankParchment.h"
#include "buildings/BarnParchment.h"
#include "buildings/BathParchment.h"
#include "buildings/GuildParchment.h"
#include "buildings/MarketHallParchment.h"
#include "buildings/OfficeParchment.h"
#include "buildings/ShipyardParchment.h"
#include "buildings/SmithyParchment.h"
#include "buildings/TavernParchment.h"
#include "buildings/TownHallParchment.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "kit/DrawnTexts.h"
#include "ui/WindowRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace velmora {
namespace {

class BuildingTextFit : public test::DataSetGameFixture, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    BuildingTextFit() {
        screenWidth = GetParam().first;
        screenHeight = GetParam().second;
        standardGame = true;
    }
    // The texts of one window drawn after a frame of the game, and those
    // that do not fit it.
    std::string Misfits(CDrawable& window) {
        window.Update();
        return test::WindowMisfits(window, screenWidth, screenHeight);
    }
};

// The paged windows and how many pages each shows.
struct PagedWindow {
    WindowId id;
    int pages;
};
constexpr PagedWindow kPagedWindows[] = {
    {WindowId::MarketHallParchment, CMarketHallParchment::kPages},
    {WindowId::OfficeParchment, COfficeParchment::kPages},
    {WindowId::BankParchment, CBankParchment::kPages},
    {WindowId::GuildParchment, CGuildParchment::kPages},
    {WindowId::ShipyardParchment, CShipyardParchment::kPages},
    {WindowId::TavernParchment, CTavernParchment::kPages},
    {WindowId::TownHallParchment, CTownHallParchment::kPages},
    {WindowId::BarnParchment, CBarnParchment::kEscortPage + 1},
    {WindowId::BathParchment, CBathParchment::kAnswerPage + 1},
    {WindowId::SmithyParchment, CSmithyParchment::kHandWeaponsPage + 1},
};
// The building windows that open on one face of their own.
constexpr WindowId kSingleWindows[] = {
    WindowId::RivalOfficeParchment, WindowId::ExpeditionParchment, WindowId::ArsenalDialog,
    WindowId::TownInfoDialog,       WindowId::FestivalDialog,      WindowId::HospitalDialog,
    WindowId::WellDialog,           WindowId::UniversityDialog,    WindowId::ChurchInfoDialog,
    WindowId::MintDialog,
};

TEST_P(BuildingTextFit, EveryPageOfEveryBuildingWindowKeepsItsTextsInside) {
    ASSERT_TRUE(InitAtScreenSize());
    for (const PagedWindow& paged : kPagedWindows) {
        auto* window = dynamic_cast<CBuildingParchment*>(Windows().FindDrawable(paged.id));
        ASSERT_NE(window, nullptr) << WindowName(paged.id);
        window->Open();
        ASSERT_TRUE(window->IsShown()) << WindowName(paged.id);
        for (int page = 0; page < paged.pages; ++page) {
            window->SetPage(page);
            EXPECT_EQ(Misfits(*window), "") << WindowName(paged.id) << " page " << page;
        }
        window->Close();
    }
    for (WindowId id : kSingleWindows) {
        CDrawable* window = Windows().FindDrawable(id);
        ASSERT_NE(window, nullptr) << WindowName(id);
        auto* parchment = dynamic_cast<CParchmentBase*>(window);
        if (parchment) parchment->Open();
        else Windows().Open(id);
        EXPECT_EQ(Misfits(*window), "") << WindowName(id);
        if (parchment) parchment->Close();
        else Windows().Close(id);
    }
}

INSTANTIATE_TEST_SUITE_P(ScreenSizes, BuildingTextFit,
                         ::testing::Values(std::pair{800, 600}, std::pair{1024, 768}, std::pair{1920, 1080}),
                         [](const auto& info) {
                             return std::to_string(info.param.first) + "x" + std::to_string(info.param.second);
                         });

} // namespace
} // namespace velmora
