// The options screen over the data set on the null video: the options
// file's defaults and corrections, the order of the keys it writes and a
// failed write, the arrows (the speed's order and who may change it),
// Escape, OK, and the display mode of a running game.
#include "2DLib/FrameClock.h"
#include "2DLib/PackedTexture/PackedTexture.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ScreenList.h"
#include "2DLib/SoundManager.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "app/ScreenFixture.h"
#include "ui/FrontEnd.h"
#include "app/GameWnd.h"
#include "app/OptionsScreen.h"
#include "ui/ScreenSizes.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "gamescreen/GameScreen.h"
#include "kit/TempDir.h"
#include "parchments/MessageParchment.h"
#include "platform/base/ProfileIni.h"
#include "session/GameSession.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velmora;

namespace {

// The test of the writer uses a key's position here as the call that fails, so 0 is DETAILS, 4 is
// ZEIT and 12 is AUTOSAVE. Two screen tests compare the keys of a written file with this list, so
// a new option must be entered at the place where WriteConfig writes it.
const std::vector<std::string> kKeyOrder = {"DETAILS",  "LSMUSIK",   "LSSOUND",    "LSVIDEO",   "ZEIT",
                                            "VIDEOS",   "TOOLTIPS",  "FARBTIEFE",  "AUFLOESUNG", "SWAPSPEAKER",
                                            "ORLOGONLY", "WEATHER", "AUTOSAVE"};

// Each case puts one file, or none, in the working directory, runs ReadConfig with the case's
// music cap and resolution switch, and compares the options field by field.
TEST(OptionsFile, DefaultsAndCorrections) {
    test::TempDir dir(true);
    struct Case {
        const char* file;  // nullptr: no file
        int musicCap;
        bool noResCheck;
        CGameOptions expected;
    };
    // Builds an expected result from the full set of defaults and lets the case change what
    // differs, so a case names just the fields that leave their default.
    auto options = [](auto change) {
        CGameOptions o{.colourDepth = 0, .resolution = 1, .details = 3, .musicVolume = 80, .soundVolume = 80,
                       .videoVolume = 80, .gameSpeed = 2, .videos = 1, .tooltips = 1, .swapSpeaker = 0,
                       .convoyDisplay = 0, .weather = 1, .autosave = 3};
        change(o);
        return o;
    };
    const Case cases[] = {
        {nullptr, 100, false, options([](CGameOptions&) {})},
        {nullptr, 50, true, options([](CGameOptions& o) {
             // Without a file the switch gives resolution 0 instead of 1, and the cap scales the
             // default music volume: 80 at a cap of 50 becomes 40. The sound and video volumes
             // stay at 80. The next case shows that a resolution stated in the file wins over the
             // switch.
             o.resolution = 0;
             o.musicVolume = 40;
         })},
        {"[OPTIONS]\nAUFLOESUNG=1\n", 100, true, options([](CGameOptions&) {})},
        {"[OPTIONS]\nDETAILS=7\nSWAPSPEAKER=2\nZEIT=9\nLSMUSIK=300\nWEATHER=-1\nAUTOSAVE=6\nORLOGONLY=5\nVIDEOS=3\n", 100,
         false, options([](CGameOptions& o) {
             // Values out of range are not all corrected alike. DETAILS=7, ZEIT=9, LSMUSIK=300 and
             // AUTOSAVE=6 end at their defaults 3, 2, 80 and 3, while SWAPSPEAKER=2 and
             // ORLOGONLY=5 become 1 although their default is 0, and WEATHER=-1 becomes 3 although
             // its default is 1.
             o.swapSpeaker = 1;
             o.convoyDisplay = 1;
             o.weather = 3;
         })},
        {"[options]\nzeit=4\nFarbTiefe=1\nLSSOUND=0\nTOOLTIPS=0\nDETAILS=0\nAUFLOESUNG=2\n", 100, false,
         options([](CGameOptions& o) {
             // The section and key names are found whatever their case. The zeros for sound,
             // tooltips and details are kept as real values and not taken for missing keys.
             o.gameSpeed = 4;
             o.colourDepth = 1;
             o.soundVolume = 0;
             o.tooltips = 0;
             o.details = 0;
             o.resolution = 2;
         })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "no file");
        // A case without a file must not find the one an earlier case wrote; removing a file that
        // does not exist is no error here.
        std::filesystem::remove("VQ.CFG");
        if (c.file) dir.Write("VQ.CFG", c.file);
        CGameOptions o;
        // A value no case expects, so the comparison below fails unless ReadConfig sets the
        // autosave itself, even when the file lacks the key.
        o.autosave = 99;
        COptionsScreen::ReadConfig(o, c.musicCap, c.noResCheck, 2);
        const CGameOptions& e = c.expected;
        EXPECT_EQ(o.resolution, e.resolution);
        EXPECT_EQ(o.colourDepth, e.colourDepth);
        EXPECT_EQ(o.details, e.details);
        EXPECT_EQ(o.musicVolume, e.musicVolume);
        EXPECT_EQ(o.soundVolume, e.soundVolume);
        EXPECT_EQ(o.videoVolume, e.videoVolume);
        EXPECT_EQ(o.gameSpeed, e.gameSpeed);
        EXPECT_EQ(o.videos, e.videos);
        EXPECT_EQ(o.tooltips, e.tooltips);
        EXPECT_EQ(o.swapSpeaker, e.swapSpeaker);
        EXPECT_EQ(o.convoyDisplay, e.convoyDisplay);
        EXPECT_EQ(o.weather, e.weather);
        EXPECT_EQ(o.autosave, e.autosave);
    }
}

// WriteConfig gets a writer from the test that records each key and can refuse one of them: none
// for -1, the first for 0, ZEIT for 4 and the last for 12. The keys up to the refused one must
// have been offered, in order, and none after it.
TEST(OptionsFile, WritesTheKeysInOrderAndStopsAtAFailure) {
    CGameOptions o;
    o.gameSpeed = 5;
    for (int failAt : {-1, 0, 4, 12}) {
        SCOPED_TRACE(failAt);
        std::vector<std::string> written;
        int flushes = 0;
        const bool all = COptionsScreen::WriteConfig(
            o, [&](std::string_view section, std::string_view key, std::string_view value, std::string_view file) {
                EXPECT_EQ(file, COptionsScreen::kConfigFile);
                // A call with section, key and value all empty stands for the flush. It is counted
                // apart from the keys, so it neither enters the list nor shifts the index at which
                // a write fails.
                if (section.empty() && key.empty() && value.empty()) {
                    ++flushes;
                    return true;
                }
                EXPECT_EQ(flushes, 0) << "a key after the flush";
                EXPECT_EQ(section, "OPTIONS");
                if (key == "ZEIT") {
                    EXPECT_EQ(value, "5");
                }
                written.emplace_back(key);
                // The key has already been appended, so size minus one is its own index. With
                // failAt at -1 this never matches and each write succeeds.
                return static_cast<int>(written.size()) - 1 != failAt;
            });
        EXPECT_EQ(all, failAt < 0);
        // The flush comes once in each round, also after a refused key, so what was written before
        // the failure is still flushed.
        EXPECT_EQ(flushes, 1);
        // The refused key was recorded before the writer returned false, hence the plus one:
        // failAt 4 leaves five keys, DETAILS to ZEIT.
        const size_t tried = failAt < 0 ? kKeyOrder.size() : static_cast<size_t>(failAt) + 1;
        EXPECT_EQ(written, std::vector<std::string>(kKeyOrder.begin(), kKeyOrder.begin() + long(tried)));
    }
}

// Gives each test a loaded options screen that stands in the global screen list. The tests work on
// the shared options, session and sound manager, so they read results from those globals as well
// as from the screen.
class OptionsScreen : public test::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        ASSERT_TRUE(screen.Load("./scripts/options.ini", 0));
        g_ScreenList.AddScreen(&screen);
    }
    void TearDown() override {
        // The list was given a pointer to a member of this fixture, so the screen is taken out
        // before the base class tears down and before the member is destroyed.
        g_ScreenList.RemoveScreen(&screen);
        ScreenFixture::TearDown();
    }
    int Click(CKestrelButton& button) { return ScreenFixture::Click(button, screen); }
    // Reads the text from the global options and not from the control, so it shows what an arrow
    // click has really stored.
    std::string Speed() { return COptionsScreen::ValueText(COptionsScreen::kSpeedRow, g_GameOptions); }

    COptionsScreen screen;
};

TEST_F(OptionsScreen, LoadsTheFileAndTheControls) {
    EXPECT_EQ(screen.GetTag(), COptionsScreen::kTag);
    EXPECT_EQ(screen.GetMusicCap(), 100);
    // No file: the defaults, with the resolution of "/norescheck".
    EXPECT_EQ(g_GameOptions.resolution, 0);
    EXPECT_EQ(g_GameOptions.musicVolume, 80);
    // Loading also hands the volume to the sound manager; it does not wait for the player to touch
    // a slider.
    EXPECT_EQ(g_SoundManager->GetMusicVolume(), 80);
    int low = 0, high = 0;
    screen.GetSlider(COptionsScreen::kMusic).GetRange(low, high);
    EXPECT_EQ(high, 127);
    for (int row = 0; row < COptionsScreen::kArrowRows; ++row) {
        EXPECT_TRUE(screen.GetArrow(row, false).IsVisible()) << row;
        EXPECT_EQ(screen.GetArrow(row, true).GetOffsetX(), COptionsScreen::kRightArrowX);
    }
    EXPECT_TRUE(screen.GetSlider(COptionsScreen::kVideo).IsVisible());
    EXPECT_EQ(screen.RowY(COptionsScreen::kRowResolution), COptionsScreen::kFirstRowY);
    EXPECT_GT(screen.RowY(COptionsScreen::kRowAutosave), screen.RowY(COptionsScreen::kRowSpeed));
    EXPECT_EQ(screen.GetOkButton().GetOffsetX(), COptionsScreen::kOkPos.x);
    // The three volume rows and the title are labelled in CP1252.
    EXPECT_EQ(COptionsScreen::ValueText(COptionsScreen::kConvoyRow, CGameOptions{.convoyDisplay = 1}),
              "Mostrar sólo 1"_cp);
    ScreenSize largest;
    ASSERT_TRUE(ScreenSizeOfResolution(2, largest));
    // The expected label is built from the size table, so a change of the largest size there must
    // show up in the label too.
    EXPECT_EQ(COptionsScreen::ResolutionLabel(2),
              std::to_string(largest.width) + " x " + std::to_string(largest.height))
        << "the largest size is labelled with the size it sets";
}

// Checks the picture by counting pixels of a colour class inside rectangles, with loose
// thresholds, so small changes in font or artwork do not break it while a missing title, row or
// slider fill does.
TEST_F(OptionsScreen, DrawsTheBoardTheRowsAndTheFilledPartOfEachSlider) {
    screen.Prepare();
    g_ScreenList.RunFrame();
    // The screen as presented, read back through a grab.
    auto grab = [] {
        // Each grab gets its own file name, so the second picture is not loaded from the file of
        // the first.
        static int n = 0;
        const std::string file = "options" + std::to_string(n++) + ".png";
        EXPECT_TRUE(rdx_GrabScreen(2, file.c_str()));
        std::vector<uint32_t> pixels;
        const int texture = LoadTextureFile(file, 0);
        RdxLockInfo info{};
        // Pixels are collected only from a 32-bit picture 800 wide; otherwise the result stays
        // empty. The size checks after each grab rely on this, because the counting below indexes
        // rows of 800 without a bounds check. The pitch is in bytes, so dividing it by 4 gives the
        // step between rows in pixels.
        if (texture && rdx_LockTexture(texture, &info, kRdxLockRead) && info.bitsPerPixel == 32 && info.width == 800)
            for (int y = 0; y < info.height; ++y)
                for (int x = 0; x < info.width; ++x)
                    pixels.push_back(static_cast<const uint32_t*>(info.pixels)[y * info.pitch / 4 + x]);
        if (texture) {
            rdx_UnlockTexture(texture);
            rdx_FreeMemoryTexture(texture);
        }
        return pixels;
    };
    auto channel = [](uint32_t c, int shift) { return int((c >> shift) & 0xFF); };
    auto count = [&](const std::vector<uint32_t>& g, Rect r, auto test) {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                const uint32_t c = g[size_t(y) * 800 + size_t(x)];
                // The shifts 16, 8 and 0 take red, green and blue out of the packed pixel, the
                // order in which the colour tests expect them.
                n += test(channel(c, 16), channel(c, 8), channel(c, 0)) ? 1 : 0;
            }
        return n;
    };
    auto white = [](int r, int g, int b) { return r > 230 && g > 230 && b > 230; };
    auto ink = [](int r, int g, int b) { return r + g + b < 300; };
    auto amber = [](int r, int g, int b) { return r > 170 && g > 90 && g < 190 && b < 110; };
    std::vector<uint32_t> g = grab();
    ASSERT_EQ(g.size(), 800u * 600u);
    EXPECT_GT(count(g, {540, 10, 760, 66}, white), 200) << "the title";
    const int firstRow = screen.RowY(COptionsScreen::kRowResolution);
    EXPECT_GT(count(g, {300, firstRow, 494, firstRow + 24}, ink), 100) << "the first row's label";
    EXPECT_GT(count(g, {540, firstRow, 700, firstRow + 24}, ink), 20) << "the first row's value";

    // Each slider: amber left of its thumb, none right of it.
    CKestrelSlider& music = screen.GetSlider(COptionsScreen::kMusic);
    Point3 at;
    music.GetOffset3(at);
    // Counts amber between two columns measured from the slider's left edge, over its full height.
    // That is the same measure as GetThumbCentre, so the thumb position can be passed in directly.
    auto filled = [&](const std::vector<uint32_t>& pixels, int left, int right) {
        return count(pixels, {at.x + left, at.y, at.x + right, at.y + music.GetHeight()}, amber);
    };
    const int thumb = music.GetThumbCentre();
    // The ten pixels left out on both sides of the thumb's centre keep the thumb's own colours out
    // of the counts.
    EXPECT_GT(filled(g, 12, thumb - 10), 200);
    EXPECT_EQ(filled(g, thumb + 10, music.GetWidth()), 0);
    music.SetValue(10);
    // The grab reads the presented picture, so a frame has to run before the new value can be seen
    // in it.
    g_ScreenList.RunFrame();
    std::vector<uint32_t> lower = grab();
    ASSERT_EQ(lower.size(), g.size());
    EXPECT_EQ(filled(lower, music.GetThumbCentre() + 10, music.GetWidth()), 0) << "the track behind the thumb";
    // The value fell from 80 to 10, an eighth, so less than a third of the amber leaves room for
    // the thumb and the slider's ends, which are counted here on both sides.
    EXPECT_LT(filled(lower, 0, music.GetWidth()), filled(g, 0, music.GetWidth()) / 3);
}

TEST_F(OptionsScreen, TheSpeedArrowsRunFromMuyLentaToMuyRapida) {
    // Prepare takes the speed from the session's record, so it is set there and not in the
    // options. The stored number does not follow the order of the arrows: 0 is "Lenta", the second
    // slowest, and one step to the left still leads to "Muy lenta".
    TheSession().MutableState().settings.gameSpeed = 0;
    screen.Prepare();
    CKestrelButton& left = screen.GetArrow(COptionsScreen::kSpeedRow, false);
    CKestrelButton& right = screen.GetArrow(COptionsScreen::kSpeedRow, true);
    EXPECT_EQ(Speed(), "Lenta");
    EXPECT_TRUE(left.IsEnabled());
    EXPECT_EQ(Click(left), kScreenContinue);
    EXPECT_EQ(Speed(), "Muy lenta");
    EXPECT_FALSE(left.IsEnabled());
    const char* order[] = {"Lenta", "Moderada", "Normal", "Rápida", "Muy rápida"};
    for (const char* name : order) {
        Click(right);
        // The names in this source are UTF-8 while ValueText returns CP1252, so "Rápida" would not
        // match without the conversion.
        EXPECT_EQ(Speed(), Utf8ToCp1252(name));
        EXPECT_TRUE(left.IsEnabled());
    }
    EXPECT_FALSE(right.IsEnabled());
    // A network client does not decide the speed.
    TheSession().ownSlot = 2;
    screen.Prepare();
    EXPECT_FALSE(left.IsEnabled());
    EXPECT_FALSE(right.IsEnabled());
}

TEST_F(OptionsScreen, DraggingAVolumeSliderIsHeardAtOnce) {
    screen.Prepare();
    CKestrelSlider& music = screen.GetSlider(COptionsScreen::kMusic);
    Point3 at;
    music.GetOffset3(at);
    const Point3 thumb{at.x + music.GetThumbCentre(), at.y + music.GetHeight() / 2, 0};
    // Posts one mouse message and runs a frame at once, so the screen has handled each step of the
    // drag before the next one is posted.
    auto post = [](uint32_t message, Point3 p, int flags) {
        WindowMessage m;
        m.message = message;
        m.x = p.x;
        m.y = p.y;
        m.flags = flags;
        theMainWindow.PostMessage(m);
        g_ScreenList.RunFrame();
    };
    post(WM_MOUSEMOVE, thumb, 0);
    post(WM_LBUTTONDOWN, thumb, MK_LBUTTON);
    // Held and moved to the right end, past the slider: the loudest.
    post(WM_MOUSEMOVE, {thumb.x + 40, thumb.y, 0}, MK_LBUTTON);
    EXPECT_GT(music.GetValue(), 80);
    EXPECT_EQ(g_SoundManager->GetMusicVolume(), music.GetValue());
    // The pointer leaves the slider to the right and below with the button still held. The drag
    // goes on all the same, and the value stops at 127, the top of the range.
    post(WM_MOUSEMOVE, {at.x + music.GetWidth() + 30, thumb.y + 20, 0}, MK_LBUTTON);
    post(WM_LBUTTONUP, {at.x + music.GetWidth() + 30, thumb.y + 20, 0}, 0);
    EXPECT_EQ(music.GetValue(), 127);
    EXPECT_EQ(g_SoundManager->GetMusicVolume(), 127);
    // Other sliders and the file are untouched until OK.
    EXPECT_EQ(screen.GetSlider(COptionsScreen::kSound).GetValue(), 80);
    EXPECT_FALSE(std::filesystem::exists("VQ.CFG"));
}

// The volumes, details, resolution and colour depth return to what they were at Prepare. The
// autosave is the exception: its arrow takes effect for good, even though nothing is written to
// the file.
TEST_F(OptionsScreen, EscapePutsTheOldVolumesBackButKeepsTheAutosave) {
    screen.Prepare();
    const int music = g_SoundManager->GetMusicVolume();
    const int sound = g_SoundManager->GetSoundVolume();
    Click(screen.GetPlus(COptionsScreen::kMusic));
    Click(screen.GetMinus(COptionsScreen::kSound));
    Click(screen.GetMinus(COptionsScreen::kSound));
    EXPECT_EQ(g_SoundManager->GetMusicVolume(), music + 1);
    EXPECT_EQ(g_SoundManager->GetSoundVolume(), sound - 2);
    Click(screen.GetArrow(COptionsScreen::kAutosaveRow, true));
    Click(screen.GetArrow(COptionsScreen::kDetailsRow, false));
    Click(screen.GetArrow(COptionsScreen::kResolutionRow, true));
    Click(screen.GetArrow(COptionsScreen::kDepthRow, true));
    EXPECT_EQ(g_GameOptions.resolution, 1);
    EXPECT_EQ(g_GameOptions.colourDepth, 1);
    EXPECT_EQ(g_GameOptions.autosave, 4);
    // Read after the autosave arrow was clicked, so the comparison at the end shows that Escape
    // leaves the new interval in force.
    const uint32_t interval = TheSession().GetAutosaveInterval();
    // The key is set straight in the key table and OnFrame is called by hand. The screen must
    // clear the entry again, or the screen it returns to would see the same Escape as pressed.
    g_KeyState[kVkEscape] = kKeyPressed;
    EXPECT_EQ(screen.OnFrame(), kScreenLeave);
    EXPECT_EQ(g_KeyState[kVkEscape], 0);
    EXPECT_EQ(g_SoundManager->GetMusicVolume(), music);
    EXPECT_EQ(g_SoundManager->GetSoundVolume(), sound);
    EXPECT_EQ(g_GameOptions.details, 3);
    EXPECT_EQ(g_GameOptions.resolution, 0);
    EXPECT_EQ(g_GameOptions.colourDepth, 0);
    // The main menu keeps its own display mode list, which must go back together with the options.
    EXPECT_EQ(theMainWindow.GetMainMenu().GetDisplayModeList().GetResolution(), 0);
    EXPECT_FALSE(screen.GetArrow(COptionsScreen::kResolutionRow, false).IsEnabled());
    EXPECT_EQ(g_GameOptions.autosave, 4);
    EXPECT_EQ(TheSession().GetAutosaveInterval(), interval);
    EXPECT_FALSE(std::filesystem::exists("VQ.CFG")) << "nothing written";
}

TEST_F(OptionsScreen, OkWritesEveryKeyInOrderEvenUnchanged) {
    screen.Prepare();
    EXPECT_EQ(Click(screen.GetOkButton()), kScreenLeave);
    EXPECT_EQ(GetPrivateProfileKeys("OPTIONS", COptionsScreen::kConfigFile), kKeyOrder);
    EXPECT_EQ(GetPrivateProfileInt("OPTIONS", "LSMUSIK", -1, COptionsScreen::kConfigFile), 80);
    // OK also copies the options into the session's record, besides writing the file.
    EXPECT_EQ(TheSession().State().settings.musicVolume, 80);
    // The next load reads what was written.
    Click(screen.GetPlus(COptionsScreen::kMusic));
    screen.SaveConfig();
    COptionsScreen again;
    ASSERT_TRUE(again.Load("./scripts/options.ini", 0));
    EXPECT_EQ(g_GameOptions.musicVolume, 81);
}

TEST_F(OptionsScreen, ARunningGameSpeedChangesOnlyThroughMessage200) {
    // Without a game the record keeps the speed for the next one.
    screen.Prepare();
    screen.SetGameSpeed(3);
    EXPECT_EQ(TheSession().State().settings.gameSpeed, 3);
    // In a game the screen only asks; the executed message changes it.
    TheSession().OpenLocalGame(kSessionSingle | kSessionRunning);
    screen.SetGameSpeed(1);
    g_GameOptions.gameSpeed = 5;
    screen.SaveConfig();
    EXPECT_EQ(TheSession().State().settings.gameSpeed, 3);
    std::vector<int32_t> ticks;
    // Collects just the time commands from the outgoing queue, in the order they were asked for:
    // the first comes from SetGameSpeed(1), the second from SaveConfig with speed 5.
    for (const CGameCommand& c : TheSession().outgoing.Commands())
        if (c.id == kSetTimeParams) ticks.push_back(c.a1);
    EXPECT_EQ(ticks, (std::vector<int32_t>{351, 3515}));
    // Running the queue carries out both requests in turn, so the later one decides and the record
    // goes from 3 to 5.
    TheSession().ProcessCommands(0);
    EXPECT_EQ(TheSession().State().settings.gameSpeed, 5);
    // A client asks nothing, and hears of a new speed from the game screen:
    // going back afterwards keeps it.
    TheSession().ownSlot = 1;
    screen.SetGameSpeed(2);
    EXPECT_EQ(g_GameOptions.gameSpeed, 5);
    // The new speed also replaces the one Cancel would restore. Without that, going back would
    // return the client to 5 while the game runs at 4.
    screen.SyncGameSpeed(4);
    screen.Cancel();
    EXPECT_EQ(g_GameOptions.gameSpeed, 4);
}

TEST_F(OptionsScreen, InAGameThePreparedScreenIs800By600) {
    // Starts from a mode that is not 800 wide, so that both staying in it and leaving it can be
    // told apart.
    ASSERT_TRUE(SwitchToDisplayMode(1, 1));
    ASSERT_NE(g_ScreenWidth, 800);
    screen.Prepare();
    EXPECT_NE(g_ScreenWidth, 800) << "no game: the mode stays";
    EXPECT_FALSE(screen.GetAbandonButton().IsVisible());
    TheSession().OpenLocalGame(kSessionSingle | kSessionRunning);
    screen.Prepare();
    EXPECT_EQ(g_ScreenWidth, 800);
    EXPECT_EQ(g_ScreenHeight, 600);
    EXPECT_EQ(g_DisplayConfig.colorDepth, 16);
    EXPECT_TRUE(screen.GetAbandonButton().IsVisible());
    EXPECT_TRUE(screen.GetAbandonButton().IsEnabled());
    EXPECT_FALSE(screen.GetLoadButton().IsEnabled());
    // The message box asks first: "No" keeps the game, "Sí" leaves it.
    struct AnsweringBox : CMessageParchment {
        int answer = kScreenBack;
        std::string asked;
        int RunModal() override {
            asked = GetLine(0) + " " + GetLine(1);
            return answer;
        }
    } box;
    SetFrontEndScreen(FrontEndScreen::MessageBox, &box);
    EXPECT_NE(Click(screen.GetAbandonButton()), kScreenQuit);
    EXPECT_EQ(box.asked, std::string("¿Seguro que deseas abandonar la partida?"_cp));
    EXPECT_EQ(box.GetMode(), CMessageParchment::kTwoButtons);
    box.answer = kScreenLeave;
    // Abandoning writes the options and ends the game.
    EXPECT_EQ(Click(screen.GetAbandonButton()), kScreenQuit);
    // The box is a local object, so it is taken out of the front end before it goes out of scope.
    SetFrontEndScreen(FrontEndScreen::MessageBox, nullptr);
    EXPECT_EQ(GetPrivateProfileKeys("OPTIONS", COptionsScreen::kConfigFile).size(), kKeyOrder.size());
}

// In a running game the game screen hands over to these options; Escape
// there goes back with every option as it was and the file untouched.
TEST_F(OptionsScreen, CancelInARunningGameKeepsTheOptionsAndTheFile) {
    ASSERT_NO_FATAL_FAILURE(StartOnePlayerGame());
    auto* game = dynamic_cast<CGameScreen*>(g_GameScreen.get());
    ASSERT_NE(game, nullptr);
    // The game screen has to bring up the options itself, so the fixture's entry in the list is
    // removed first. It is added again at the end, because TearDown removes it once more.
    g_ScreenList.RemoveScreen(&screen);
    SetFrontEndScreen(FrontEndScreen::Options, &screen);
    ASSERT_TRUE(game->Init("./scripts/screengame.ini", 0));
    // All five values differ from the defaults (80, 80, 80, 3 and 1), so a Cancel that reset the
    // options to defaults would be noticed.
    g_GameOptions.musicVolume = 61;
    g_GameOptions.soundVolume = 72;
    g_GameOptions.videoVolume = 53;
    g_GameOptions.details = 2;
    g_GameOptions.weather = 2;
    // Saving writes the file and also passes the weather on to the town view, which is checked
    // just below.
    ASSERT_TRUE(screen.SaveConfig());
    ASSERT_NE(FindWindow<CLightningView>(), nullptr);
    EXPECT_EQ(FindWindow<CLightningView>()->GetWeatherOption(), 2) << "the town view shows the weather as set";
    const std::string file = m_dir.Read("VQ.CFG");
    const CGameOptions before = g_GameOptions;

    // The options button, then Escape on the options' first frame.
    WindowMessage escape;
    escape.message = WM_KEYDOWN;
    escape.key = kVkEscape;
    // The Escape is queued before the button is pressed, because the options run inside the game's
    // OnFrame call below and the test gets no turn until they have closed.
    theMainWindow.PostMessage(escape);
    CKestrelButton& options = game->GetButton(CGameScreen::kOptionsBtn);
    // The button is driven through its handlers and not by posted mouse messages, so the Escape
    // stays the one message this test has queued for the options.
    options.OnMouseEnter(0);
    options.HandleMouseEvent({}, kMouseLeftDown);
    options.HandleMouseEvent({}, kMouseLeftUp);
    options.OnMouseLeave(false);
    EXPECT_EQ(game->OnFrame(), kScreenContinue);
    EXPECT_EQ(g_ScreenList.GetTopScreen(), game) << "back in the game";

    EXPECT_EQ(g_GameOptions.musicVolume, before.musicVolume);
    EXPECT_EQ(g_GameOptions.soundVolume, before.soundVolume);
    EXPECT_EQ(g_GameOptions.videoVolume, before.videoVolume);
    EXPECT_EQ(g_GameOptions.details, before.details);
    EXPECT_EQ(g_GameOptions.weather, before.weather);
    EXPECT_EQ(g_GameOptions.resolution, before.resolution);
    EXPECT_EQ(m_dir.Read("VQ.CFG"), file);
    game->EndGame();
    SetFrontEndScreen(FrontEndScreen::Options, nullptr);
    g_ScreenList.AddScreen(&screen);
}

} // namespace
