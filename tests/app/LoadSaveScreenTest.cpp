// The load and save screen: the lists by kind, saving (the overwrite
// question, message 194), deleting, and a game saved through the session
// loop and loaded again to the same state; a damaged save or one without a
// free seat keeps the running game.
#include "app/ScreenFixture.h"
#include "app/FrontEndLook.h"
#include "app/LoadSaveScreen.h"
#include "gamescreen/GameWindows.h"
#include "townview/LightningView.h"
#include "common/Cp1252.h"
#include "gamescreen/GameWindows.h"
#include "gamescreen/NavMap.h"
#include "world/TownTable.h"
#include "kit/StateHash.h"
#include "parchments/MessageParchment.h"
#include "platform/base/FilePath.h"
#include "2DLib/KestrelEditBox.h"
#include "2DLib/ScreenList.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "rules/GameCommand.h"
#include "session/MapSetup.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"
#include "world/Random.h"
#include "world/World.h"

#include <filesystem>
#include <functional>
#include <fstream>

using namespace velmora;
namespace fs = std::filesystem;

namespace {

void Touch(const std::string& path, std::time_t time) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "x";
    fs::last_write_time(path, fs::file_time_type::clock::now() + std::chrono::seconds(time - std::time(nullptr)));
}

// White ink in a rectangle of the back buffer, of either depth.
int WhiteInk(const Rect& r) {
    RdxLockInfo info{};
    const auto* base = static_cast<const uint8_t*>(rdx_LockTexture(kRdxBackBufferTexture, &info, kRdxLockRead));
    int ink = 0;
    for (int y = std::max(r.top, 0); base && y < std::min(r.bottom, info.height); ++y)
        for (int x = std::max(r.left, 0); x < std::min(r.right, info.width); ++x) {
            const uint8_t* p = base + size_t(y) * size_t(info.pitch) + size_t(x) * size_t(info.bitsPerPixel / 8);
            uint32_t red = 0, green = 0, blue = 0;
            if (info.bitsPerPixel == 32) {
                red = p[2], green = p[1], blue = p[0];
            } else if (info.bitsPerPixel == 16) {
                const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8;
                red = (v >> 11) << 3, green = ((v >> 5) & 63) << 2, blue = (v & 31) << 3;
            }
            ink += red > 200 && green > 200 && blue > 200;
        }
    rdx_UnlockTexture(kRdxBackBufferTexture);
    return ink;
}

using test::AnsweringBox;

// A game screen that records how a loaded game reaches it, and what the
// session had done by then.
class FakeGame : public CGameScreenBase {
public:
    std::vector<std::string> calls;
    bool built = false;
    uint32_t localAtInit = 0xFFFF;
    size_t queuedAtInit = 0;
    bool IsBuilt() const override { return built; }
    bool Init(const std::string& script, unsigned) override {
        calls.push_back("Init " + script);
        localAtInit = TheSession().localMerchant;
        queuedAtInit = TheSession().outgoing.Commands().size();
        built = true;
        return true;
    }
    void ResetState() override { calls.push_back("ResetState"); }
    void LoadAccelerators() override { calls.push_back("LoadAccelerators"); }
};

std::vector<CGameCommand> Queued() {
    auto c = TheSession().outgoing.Commands();
    return {c.begin(), c.end()};
}

class LoadSaveScreen : public test::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        g_FrameClock.gameClock = 100000;
        ASSERT_TRUE(screen.Load("./scripts/options.ini", 0));
        SetFrontEndScreen(FrontEndScreen::MessageBox, &box);
        saved = std::move(g_GameScreen);
        g_GameScreen = std::make_unique<FakeGame>();
    }
    void TearDown() override {
        g_GameScreen = std::move(saved);
        SetFrontEndScreen(FrontEndScreen::MessageBox, nullptr);
        ScreenFixture::TearDown();
    }
    FakeGame& Game() { return static_cast<FakeGame&>(*g_GameScreen); }
    int Click(CKestrelButton& button) {
        button.OnMouseEnter(0);
        button.HandleMouseEvent({}, kMouseLeftDown);
        button.HandleMouseEvent({}, kMouseLeftUp);
        button.OnMouseLeave(false);
        return screen.OnFrame();
    }
    void ClickRow(int row, uint32_t at) {
        g_FrameClock.gameClock = at;
        screen.HandleMouseEvent(
            {frontend::kListLeft + 5, screen.GetRowTop() + row * screen.GetRowHeight() + 1, 0}, kMouseLeftUp);
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const SaveSlot& s : screen.GetEntries()) names.push_back(s.name);
        return names;
    }

    CLoadSaveScreen screen;
    AnsweringBox box;
    std::unique_ptr<CGameScreenBase> saved;
};

TEST_F(LoadSaveScreen, ListsTheChosenKindNewestFirst) {
    const std::time_t t = 1700000000;
    Touch("save/ein/viejo.vlm", t - 100);
    Touch("save/ein/nuevo.vlm", t);
    Touch("save/ein/DemasiadoLargo.vlm", t + 5);
    Touch("save/kam/gesta.vlm", t);
    Touch("save/mehr/varios.vlm", t);
    screen.Prepare(CLoadSaveScreen::kLoadMode, false, 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"nuevo", "viejo"}));
    EXPECT_TRUE(screen.GetKindButton(CLoadSaveScreen::kSingleList).IsVisible());
    EXPECT_EQ(screen.OnFrame(), kScreenContinue);
    EXPECT_TRUE(screen.GetKindButton(CLoadSaveScreen::kSingleList).IsChecked());
    EXPECT_FALSE(screen.GetActionButton().IsEnabled()) << "nothing selected";
    // The campaign button switches the list; clicking the current one again
    // changes nothing.
    Click(screen.GetKindButton(CLoadSaveScreen::kCampaignList));
    EXPECT_EQ(Names(), std::vector<std::string>{"gesta"});
    Click(screen.GetKindButton(CLoadSaveScreen::kCampaignList));
    EXPECT_EQ(Names(), std::vector<std::string>{"gesta"});
    // The lobby's run shows the saves of several players, without the kinds.
    screen.Prepare(CLoadSaveScreen::kLoadMode, true, 1);
    EXPECT_EQ(Names(), std::vector<std::string>{"varios"});
    EXPECT_FALSE(screen.GetKindButton(CLoadSaveScreen::kSingleList).IsVisible());
    g_KeyState[kVkEscape] = kKeyPressed;
    EXPECT_EQ(screen.OnFrame(), kScreenBack);
}

TEST_F(LoadSaveScreen, SavingAsksBeforeOverwritingAndQueuesTheSaveMessage) {
    TheSession().ownSlot = 0;
    TheSession().MutableState().settings.gameType = CGameSettings::kSinglePlayer;
    Touch("save/ein/hansa.vlm", 1700000000);
    screen.Prepare(CLoadSaveScreen::kSaveMode, false, 0);
    EXPECT_EQ(screen.GetNameField().GetText(), "hansa") << "the newest save's name";
    EXPECT_TRUE(screen.GetNameField().IsVisible());
    // An empty name and no row: nothing to save under.
    screen.GetNameField().SetText("");
    screen.OnFrame();
    EXPECT_FALSE(screen.GetActionButton().IsEnabled());

    // Over an existing save: "No" keeps the screen and queues nothing.
    screen.GetNameField().SetText("hansa");
    screen.OnFrame();
    box.answer = kScreenBack;
    EXPECT_EQ(Click(screen.GetActionButton()), kScreenContinue);
    ASSERT_EQ(box.asked.size(), 1u);
    EXPECT_EQ(box.asked[0], std::string("¿Seguro que deseas sobrescribir la partida guardada 'hansa'?"_cp));
    EXPECT_TRUE(Queued().empty());
    EXPECT_EQ(screen.GetEntries().size(), 1u) << "the typed entry is dropped again";
    // "Sí": message 194 with the slot and the name's 12 bytes.
    box.answer = kScreenLeave;
    screen.GetNameField().SetText("hansa");
    screen.OnFrame();
    EXPECT_EQ(Click(screen.GetActionButton()), kScreenLeave);
    // A new name of 12 characters is not asked about and has no terminator.
    screen.Prepare(CLoadSaveScreen::kSaveMode, false, 0);
    screen.GetNameField().SetText("Doce letras1");
    screen.OnFrame();
    EXPECT_EQ(Click(screen.GetActionButton()), kScreenLeave);
    const std::vector<CGameCommand> queued = Queued();
    ASSERT_EQ(queued.size(), 2u);
    EXPECT_EQ(box.asked.size(), 2u);
    for (const CGameCommand& c : queued) EXPECT_EQ(c.id, kSaveGameMsg);
    EXPECT_EQ(CommandAs<cmd::SaveGameMsg>(queued[0]), (cmd::SaveGameMsg{0, "hansa"}));
    EXPECT_EQ(CommandAs<cmd::SaveGameMsg>(queued[1]).name, "Doce letras1");
}

// A name typed over an existing save (in other letters' case) is that save:
// the list shows it once while the question is asked, and it is saved under
// its own name.
TEST_F(LoadSaveScreen, TheOverwriteQuestionShowsTheSaveOnce) {
    TheSession().ownSlot = 0;
    TheSession().MutableState().settings.gameType = CGameSettings::kSinglePlayer;
    Touch("save/ein/hansa.vlm", 1700000000);
    Touch("save/ein/otra.vlm", 1600000000);
    screen.Prepare(CLoadSaveScreen::kSaveMode, false, 0);
    screen.GetNameField().SetText("Hansa");
    screen.OnFrame();
    std::vector<std::string> shown;
    box.whileAsking = [&] { shown = Names(); };
    box.answer = kScreenLeave;
    EXPECT_EQ(Click(screen.GetActionButton()), kScreenLeave);
    EXPECT_EQ(shown, (std::vector<std::string>{"hansa", "otra"}));
    const std::vector<CGameCommand> queued = Queued();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].TextPiece(8, 12), "hansa");
}

// A name outside the name set, typed here or carried by message 194 from
// another machine, writes nothing; the message's refusal says why.
TEST_F(LoadSaveScreen, SaveNamesOutsideTheNameSetAreRefusedOnBothPaths) {
    CGameSession& session = TheSession();
    session.ownSlot = 0;
    session.saveOnEveryMachine = 1;
    session.MutableState().settings.gameType = CGameSettings::kSinglePlayer;
    const std::string refused[] = {"../../x", "a/b", "a\\b", "a.b", "..", "C:x", "x_y", "a*b",
                                   std::string("a\tb"), "\x7F", "\xD7", "   "};
    for (const std::string& name : refused) {
        SCOPED_TRACE(name);
        screen.Prepare(CLoadSaveScreen::kSaveMode, false, 0);
        screen.GetNameField().SetText(name);
        screen.OnFrame();
        EXPECT_EQ(Click(screen.GetActionButton()), kScreenContinue);
        EXPECT_TRUE(Queued().empty());
        std::string error;
        EXPECT_FALSE(session.SaveGame(ToCommand(cmd::SaveGameMsg{2, name}), &error));
        EXPECT_NE(error.find("refused"), std::string::npos);
    }
    EXPECT_FALSE(fs::exists(ResolvePath("Save/Ein"))) << "nothing was written";
    // A name of the set from there is saved as it is.
    std::string error;
    EXPECT_FALSE(session.SaveGame(ToCommand(cmd::SaveGameMsg{2, std::string("Año+Ñ-z"_cp)}), &error));
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(ListSaves(CGameSession::kLoadSingle).size(), 1u);
}

TEST_F(LoadSaveScreen, DeletingRemovesBothFilesAndTheRow) {
    Touch("save/ein/uno.vlm", 1700000000);
    Touch("save/ein/uno.pst", 1700000000);
    Touch("save/ein/dos.vlm", 1600000000);
    screen.Prepare(CLoadSaveScreen::kLoadMode, false, 0);
    ClickRow(0, 500000);
    EXPECT_EQ(screen.GetSelected(), 0);
    EXPECT_TRUE(screen.GetDeleteButton().IsVisible());
    box.answer = kScreenBack;
    Click(screen.GetDeleteButton());
    EXPECT_TRUE(fs::exists("save/ein/uno.vlm"));
    box.answer = kScreenLeave;
    Click(screen.GetDeleteButton());
    EXPECT_FALSE(fs::exists("save/ein/uno.vlm"));
    EXPECT_FALSE(fs::exists("save/ein/uno.pst"));
    EXPECT_EQ(Names(), std::vector<std::string>{"dos"});
    EXPECT_EQ(screen.GetSelected(), -1);
    EXPECT_FALSE(screen.GetDeleteButton().IsVisible());
}

TEST_F(LoadSaveScreen, AGameSavedThroughTheSessionLoadsToTheSameState) {
    StartOnePlayerGame();
    CGameSession& session = TheSession();
    screen.Prepare(CLoadSaveScreen::kSaveMode, false, 0);
    screen.GetNameField().SetText("Partida uno");
    EXPECT_EQ(Click(screen.GetActionButton()), kScreenLeave);
    session.ProcessCommands(0);
    ASSERT_TRUE(fs::exists(ResolvePath("save/ein/Partida uno.vlm")));
    ASSERT_TRUE(fs::exists(ResolvePath("save/ein/Partida uno.pst")));
    const uint64_t hash = test::HashState(session.State());
    const CRand rand = session.State().rand;
    const uint32_t local = session.localMerchant;
    const uint32_t tick = session.State().world.tick;
    const auto merchants = session.State().world.GetMerchantCount();
    const int32_t cash = session.State().world.GetMerchant(static_cast<uint16_t>(local))->cash;

    // A save whose header reads but whose body is damaged: the message, and
    // the running game stays.
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(ResolvePath("save/ein/Partida uno.vlm"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    {
        std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + long(bytes.size() * 2 / 3));
        std::ofstream(ResolvePath("save/ein/Cortada.vlm"), std::ios::binary)
            .write(reinterpret_cast<const char*>(cut.data()), std::streamsize(cut.size()));
    }
    fs::last_write_time(ResolvePath("save/ein/Cortada.vlm"),
                        fs::last_write_time(ResolvePath("save/ein/Partida uno.vlm")) - std::chrono::hours(1));
    screen.Prepare(CLoadSaveScreen::kLoadMode, false, 0);
    ASSERT_EQ(Names(), (std::vector<std::string>{"Partida uno", "Cortada"}));
    ClickRow(1, 600000);
    ClickRow(1, 600100);
    EXPECT_EQ(screen.OnFrame(), kScreenContinue);
    ASSERT_FALSE(box.asked.empty());
    EXPECT_EQ(box.asked.back(), std::string("No se puede cargar la partida. El fichero está dañado."_cp));
    EXPECT_EQ(test::HashState(session.State()), hash);
    EXPECT_TRUE(Game().calls.empty());

    // The good one: loaded, hosted for one player, played here.
    session.outgoing.Reset();
    ClickRow(0, 700000);
    ClickRow(0, 700100);
    EXPECT_EQ(screen.OnFrame(), kScreenLeave);
    // The saved game is back: its day, its merchants, the player's purse.
    const CWorld& world = session.State().world;
    EXPECT_EQ(world.tick, tick);
    EXPECT_EQ(world.GetMerchantCount(), merchants);
    EXPECT_EQ(world.GetMerchant(static_cast<uint16_t>(local))->cash, cash);
    EXPECT_EQ(session.localMerchant, local);
    EXPECT_EQ(session.modeFlags, kSessionSingle | kSessionRunning);
    EXPECT_TRUE(session.State().world.GetMerchant(static_cast<uint16_t>(local))->IsHuman());
    EXPECT_EQ(session.State().settings.gameType, CGameSettings::kSinglePlayer);
    // The seat was taken and the speed message queued before the game screen
    // was built.
    ASSERT_FALSE(Game().calls.empty());
    EXPECT_EQ(Game().calls[0], "Init ./scripts/screengame.ini");
    EXPECT_EQ(Game().localAtInit, local);
    ASSERT_EQ(Game().queuedAtInit, 1u);
    const CGameCommand speed = Queued()[0];
    EXPECT_EQ(speed.id, kSetTimeParams);
    EXPECT_EQ(std::vector<int32_t>({speed.a1, speed.a2, speed.a3, speed.a4}), (std::vector<int32_t>{-1, -1, 0, -1}));
    // The state hash it had when saved; the session's rand is no part of a
    // save, and every machine that loads seeds it from the day.
    EXPECT_EQ(session.State().rand.State(), tick);
    session.MutableState().rand = rand;
    EXPECT_EQ(test::HashState(session.State()), hash);

    // Saved again, the loaded game writes the very bytes it was read from,
    // the part loads a captain's sales left in the holds included.
    session.QueueCommand(cmd::SaveGameMsg{0, "Partida dos"});
    session.ProcessCommands(0);
    std::vector<uint8_t> resaved;
    {
        std::ifstream in(ResolvePath("save/ein/Partida dos.vlm"), std::ios::binary);
        resaved.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_TRUE(resaved == bytes) << "the second save differs from the first";

    // A save in which no player's seat is free is refused like a damaged one.
    for (uint16_t i = 20; i < session.State().world.GetMerchantCount(); ++i)
        session.MutableState().world.GetMerchant(i)->computerFlags = 1;
    session.ProcessCommands(0);
    session.QueueCommand(cmd::SaveGameMsg{0, "Sin sitio"});
    session.ProcessCommands(0);
    const uint64_t before = test::HashState(session.State());
    EXPECT_FALSE(screen.StartLoadedGame("Sin sitio", CGameSession::kLoadSingle));
    EXPECT_EQ(test::HashState(session.State()), before);
}

// Loading from inside a running game, as the options' "Cargar partida"
// does, twice in a row: the real game screen shows the loaded game's home
// town, its town view reading the loaded state.
TEST_F(LoadSaveScreen, LoadingInsideARunningGameTwiceShowsTheHomeTown) {
    // The program's own game screen for this test; the fake again after it.
    struct RealGameScreen {
        std::unique_ptr<CGameScreenBase>& fake;
        explicit RealGameScreen(std::unique_ptr<CGameScreenBase>& f) : fake(f) { std::swap(g_GameScreen, fake); }
        ~RealGameScreen() {
            if (g_GameScreen) g_GameScreen->EndGame();
            std::swap(g_GameScreen, fake);
        }
    } real(saved);
    ASSERT_NE(g_GameScreen, nullptr);
    ASSERT_NO_FATAL_FAILURE(StartOnePlayerGame());
    CGameSession& session = TheSession();
    ASSERT_TRUE(g_GameScreen->Init("./scripts/screengame.ini", 0));
    const uint16_t local = static_cast<uint16_t>(session.localMerchant);
    const uint8_t home = session.State().world.GetMerchant(local)->homeTown;
    g_GameScreen->ShowTown(home, false, false, true, true);
    ASSERT_NE(FindWindow<CLightningView>(), nullptr);
    for (int i = 0; i < 3; ++i) g_GameScreen->OnFrame();
    session.QueueCommand(cmd::SaveGameMsg{0, "En juego"});
    session.ProcessCommands(0);
    ASSERT_TRUE(fs::exists(ResolvePath("save/ein/En juego.vlm")));

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const CGameState* before = &session.State();
        screen.Prepare(CLoadSaveScreen::kLoadMode, false, 0);
        ASSERT_EQ(Names(), std::vector<std::string>{"En juego"});
        ClickRow(0, 800000 + 1000 * static_cast<uint32_t>(round));
        ClickRow(0, 800100 + 1000 * static_cast<uint32_t>(round));
        EXPECT_EQ(screen.OnFrame(), kScreenLeave);
        EXPECT_NE(&session.State(), before) << "a fresh state was loaded";
        EXPECT_EQ(FindWindow<CLightningView>()->GetTown(), home);
        for (int i = 0; i < 3; ++i) {
            g_FrameClock.gameClock += 50;
            g_GameScreen->OnFrame();
        }
        EXPECT_TRUE(session.IsRunning());
    }
}

// The edit boxes share one mark that a box takes the keys, and the game's
// chart and town view take no input while it stands. Whichever way the
// screen ends, saving under a typed name, loading a row by a double click,
// the back button or Escape, the mark goes with it.
TEST_F(LoadSaveScreen, NoWayOfLeavingKeepsTheKeysInTheNameBox) {
    StartOnePlayerGame();
    CGameSession& session = TheSession();
    screen.Prepare(CLoadSaveScreen::kSaveMode, false, 0);
    ASSERT_TRUE(CKestrelEditBox::s_hasFocus) << "saving starts in the name box";
    screen.GetNameField().SetText("Marca");
    EXPECT_EQ(Click(screen.GetActionButton()), kScreenLeave);
    session.ProcessCommands(0);
    EXPECT_FALSE(CKestrelEditBox::s_hasFocus) << "after saving";
    ASSERT_TRUE(fs::exists(ResolvePath("save/ein/Marca.vlm")));

    screen.Prepare(CLoadSaveScreen::kLoadMode, false, 0);
    ClickRow(0, 900000);
    EXPECT_FALSE(CKestrelEditBox::s_hasFocus) << "a row chosen for loading has no name to type";
    ClickRow(0, 900100);
    EXPECT_EQ(screen.OnFrame(), kScreenLeave);
    EXPECT_FALSE(CKestrelEditBox::s_hasFocus) << "after loading";

    const struct {
        const char* way;
        std::function<int()> leave;
    } ways[] = {
        {"back", [&] { return Click(screen.GetBackButton()); }},
        {"Escape",
         [&] {
             g_KeyState[kVkEscape] = kKeyPressed;
             return screen.OnFrame();
         }},
    };
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        screen.Prepare(CLoadSaveScreen::kSaveMode, false, 0);
        ASSERT_TRUE(CKestrelEditBox::s_hasFocus);
        EXPECT_EQ(w.leave(), kScreenBack);
        EXPECT_FALSE(CKestrelEditBox::s_hasFocus);
    }
}

// A loaded game's sea chart forgets the last game and waits hidden behind
// the town view, centred on the middle of the player's home town's symbol.
TEST_F(LoadSaveScreen, ALoadedGamesChartWaitsCentredOnTheHomeTown) {
    StartOnePlayerGame();
    CGameSession& session = TheSession();
    screen.Prepare(CLoadSaveScreen::kSaveMode, false, 0);
    screen.GetNameField().SetText("Carta");
    EXPECT_EQ(Click(screen.GetActionButton()), kScreenLeave);
    session.ProcessCommands(0);
    CNavMap chart;
    chart.SetSize(400, 300, 0);
    chart.SetScroll(0, 0);
    CNavMap* const previous = FindWindow<CNavMap>();
    Windows().Attach<CNavMap>(WindowId::NavMap, &chart);
    const bool loaded = screen.StartLoadedGame("Carta", CGameSession::kLoadSingle);
    Windows().Attach<CNavMap>(WindowId::NavMap, previous);
    ASSERT_TRUE(loaded);
    const CGameState& state = session.State();
    const uint8_t home = state.world.GetMerchant(static_cast<uint16_t>(session.localMerchant))->homeTown;
    const TownTableEntry& e = state.townTable.Get(state.world.townTableIndex[home]);
    EXPECT_EQ(chart.GetScrollX() + 200, e.symbolX + 11);
    EXPECT_EQ(chart.GetScrollY() + 150, e.symbolY + 11);
    EXPECT_FALSE(chart.IsVisible());
    EXPECT_FALSE(chart.IsEnabled());
}

// Saves of the same time keep the order the folder search finds them in,
// between the newer and the older ones.
TEST_F(LoadSaveScreen, SavesOfOneTimeKeepTheSearchOrder) {
    const std::time_t t = 1700000000;
    for (const char* name : {"ciervo", "abeto", "bosque"}) Touch(std::string("save/ein/") + name + ".vlm", t);
    Touch("save/ein/zarza.vlm", t - 60);
    Touch("save/ein/duna.vlm", t + 60);
    screen.Prepare(CLoadSaveScreen::kLoadMode, false, 0);
    screen.OnFrame();
    EXPECT_EQ(Names(), (std::vector<std::string>{"duna", "abeto", "bosque", "ciervo", "zarza"}));
}

// With no saves the board says so: always when loading, when saving only in
// a game of one player or a campaign.
TEST_F(LoadSaveScreen, AnEmptyBoardSaysThereAreNoSaves) {
    const struct {
        int mode;
        uint8_t type;
        bool said;
    } cases[] = {
        {CLoadSaveScreen::kLoadMode, CGameSettings::kHotseat, true},
        {CLoadSaveScreen::kSaveMode, CGameSettings::kSinglePlayer, true},
        {CLoadSaveScreen::kSaveMode, CGameSettings::kCampaign, true},
        {CLoadSaveScreen::kSaveMode, CGameSettings::kLanGame, false},
    };
    g_ScreenList.AddScreen(&screen);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.type));
        TheSession().MutableState().settings.gameType = c.type;
        screen.Prepare(c.mode, false, 0);
        ASSERT_TRUE(screen.GetEntries().empty());
        screen.Invalidate();
        g_ScreenList.RunFrame();
        const int top = screen.GetRowTop();
        EXPECT_EQ(WhiteInk({frontend::kListLeft, top, frontend::kListLeft + 220, top + screen.GetRowHeight()}) > 40,
                  c.said);
    }
    g_ScreenList.RemoveScreen(&screen);
}

} // namespace
