// The home town's looks in the real program on a virtual X server, with
// the weather shown as far as it goes, the most detail and 32-bit colour:
// a saved game with the plague in the town shows it grey; the player's ship
// sailing out of the harbour is kept in a grab to look at its wake; the
// game saved again with fog instead and loaded from inside the running game
// shows the town white. One program, the save written anew before the
// second load.
#include <gtest/gtest.h>

#if VELMORA_HAVE_XTEST
// First: the tile geometry comes before the X headers.
#include "app/TownOnX.h"

#include "rules/SailCommands.h"
#include "rules/Weather.h"
#include "world/World.h"

#include <algorithm>

using namespace velmora;
using namespace velmora::test;
using namespace velmora::test::xgrab;

namespace {

// The fleet list's first row's "Ir" at 800 x 600 (F6).
constexpr int kGoX = 44, kGoY = 130;
// "Cargar partida" among the options.
constexpr int kOptionsLoadX = 250, kOptionsLoadY = 558;

// How far the view's colours lie apart, on average, and how light it is.
struct Looks {
    int spread = 0, light = 0;
};

Looks LooksOf(const Grab& g) {
    long spread = 0, light = 0, all = 0;
    for (int y = kViewTop; y < kViewBottom; y += 3)
        for (int x = kViewLeft; x < kViewRight; x += 3, ++all) {
            if (x < kNewsRight && y < kNewsBottom) continue;
            const uint8_t* p = g.At(x, y);
            spread += std::max({p[0], p[1], p[2]}) - std::min({p[0], p[1], p[2]});
            light += (p[0] + p[1] + p[2]) / 3;
        }
    return all ? Looks{int(spread / all), int(light / all)} : Looks{};
}

// The town map's meadows in its panel beside the view: the weather leaves
// them alone, so they tell a shown game from the load screen.
bool TownMapShown(const Grab& g) {
    const uint8_t* p = g.At(600, 200);
    return p[1] > p[0] + 15 && p[1] > p[2] + 15;
}

class TownWeatherOnX : public TownOnX {
protected:
    // The game saved again as `tiempo`, shaped by `shape`, and loaded from
    // the options inside the running game; the grab that `shown` accepts,
    // or none (the last grab kept as `failed` to look at).
    std::optional<Grab> LoadAgain(const HomeTown& home, const std::function<void(CGameState&)>& shape,
                                  const std::function<bool(const Grab&)>& shown, const std::string& failed) {
        SaveCouncillorsGame(home, "tiempo", [&shape](CGameState& state, uint16_t) { shape(state); });
        // A list open over the view closes at the first Escape.
        bool options = false;
        for (int i = 0; i < 3 && !options; ++i) {
            Press(XK_Escape);
            options = Await(OptionsShown, 10).has_value();
        }
        if (options) {
            Click(kOptionsLoadX, kOptionsLoadY);
            if (Await(SavesBoardShown)) {
                Click(500, 146);
                Click(500, 146);
                if (std::optional<Grab> g = Await(shown, 60)) return g;
            }
        }
        if (std::optional<Grab> g = TakeGrab()) Keep(*g, failed);
        return std::nullopt;
    }
};

} // namespace

TEST_F(TownWeatherOnX, APlaguedTownShowsGreyAndAFoggyOneWhite) {
    m_serverSeconds = 300;
    std::string why;
    const std::optional<HomeTown> home = BuildHomeTown(why);
    ASSERT_TRUE(home) << why;
    const uint32_t town = uint32_t(home->town);
    // The default colour depth: the graphics layer hands the ripples its
    // four-byte back buffer in every mode.
    m_dir.Write("VQ.CFG", "[OPTIONS]\nWEATHER=3\nDETAILS=3\n");

    // The plague in the home town, and the player's ship ordered to another
    // town: it leaves its berth as the game is loaded.
    ASSERT_NO_FATAL_FAILURE(SaveCouncillorsGame(*home, "tiempo", [town](CGameState& state, uint16_t me) {
        state.world.GetTown(town)->situation |= TownSituation::kEpidemic;
        SailShip(state, state.world.GetMerchant(me)->firstShip, town == 0 ? 1 : 0, 0, 0);
    }));
    ASSERT_TRUE(Start()) << "no menu; " << Log();
    Click(kTitleLoadX, kTitleLoadY);
    // The plague greys the town: a clear town's spread of colours is about
    // 38 (how much meadow the view shows depends on the town's ground).
    std::optional<Grab> plague;
    const bool loaded = LoadFirstSave([](const Grab& g) {
        return TownMapShown(g) && LooksOf(g).spread < 33;
    });
    if (loaded) plague = TakeGrab();
    std::string seen;
    if (!plague)
        if (std::optional<Grab> g = TakeGrab()) {
            Keep(*g, "plague_failed.png");
            seen = "meadows " + std::to_string(ViewShare(*g, Grass)) + " %, spread " + std::to_string(LooksOf(*g).spread) + "; ";
        }
    ASSERT_TRUE(plague) << "the plagued town did not turn grey; " << seen << Log();
    Keep(*plague, "town_plague.png");
    const Looks plagueLooks = LooksOf(*plague);

    // "Ir" in the fleet list turns the view to the ship on its way out.
    Press(XK_F6);
    ASSERT_TRUE(Await([&plague](const Grab& g) { return ShiftMatch(*plague, g, 0, 0) < 85; })) << "no fleet list";
    Click(kGoX, kGoY);
    std::optional<Grab> wake = Await([&plague](const Grab& g) { return ShiftMatch(*plague, g, 0, 0) < 50; });
    ASSERT_TRUE(wake) << "the view did not turn to the ship; " << Log();
    // Kept to look at the water behind the hull.
    for (int i = 0; i < 4; ++i)
        if (std::optional<Grab> g = TakeGrab()) wake = g;
    Keep(*wake, "harbour_wake.png");

    // Fog whitens it, its clouds drifting over the roofs.
    const std::optional<Grab> fog = LoadAgain(
        *home, [town](CGameState& state) { state.world.GetTown(town)->viewByte3 |= weather::kMarkedTown; },
        [&plagueLooks](const Grab& g) { return TownMapShown(g) && LooksOf(g).light > plagueLooks.light + 30; },
        "fog_failed.png");
    ASSERT_TRUE(fog) << "the foggy town did not turn white; " << Log();
    Keep(*fog, "town_fog.png");
    EXPECT_TRUE(m_program.Running()) << Log();
}

#else

TEST(TownWeatherOnX, APlaguedTownShowsGreyAndAFoggyOneWhite) {
    GTEST_SKIP() << "built without the X11 and XTest development files";
}

#endif
