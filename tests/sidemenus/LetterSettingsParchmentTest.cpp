// The letter settings page in a running game on the generated data set:
// the keeping choice stepped to its ends, the sound and notice switches,
// what closing sends (read back by the command that stores it) and writes
// to the options file, a page never opened, a file that cannot be written,
// choices out of range from the file or the merchant record, and the page
// as the player sees it.
#include "sidemenus/LetterSettingsParchment.h"

#include "2DLib/FrameClock.h"
#include "common/Cp1252.h"
#include "gamescreen/DataSetGame.h"
#include "gamescreen/GameWindows.h"
#include "kit/CommandRun.h"
#include "kit/TempDir.h"
#include "parchments/ParchmentKit.h"
#include "sidemenus/SideMenuInfos.h"
#include "sidemenus/SideMenuShip.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "ui/WindowRegistry.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace velmora {
namespace {

using Cmd = CGameCommand;

// The line holds eight fields: three keeping choices, the event switch and four further bytes.
// Choices are held to 0 to 5, the switch to 0 or 1, the further bytes to 0 to 255, so 9 becomes 5,
// 7 becomes 1 and 300 becomes 255. Text that is no number, a negative number and a missing field
// give 0, and fields after the eighth are ignored.
TEST(LetterSettingsRecord, TheOptionsLineIsReadWithinTheChoicesTheGameKnows) {
    struct Case {
        const char* options;
        std::array<uint8_t, 3> keep;
        uint8_t events;
        std::array<uint8_t, 4> further;
    };
    const Case cases[] = {
        {"1|1|1|1|0|0|0|0", {1, 1, 1}, 1, {0, 0, 0, 0}},
        {"9|0|5|7|3|4|5|6", {5, 0, 5}, 1, {3, 4, 5, 6}},
        {"2| x |-3", {2, 0, 0}, 0, {0, 0, 0, 0}},
        {"", {0, 0, 0}, 0, {0, 0, 0, 0}},
        {"4|3|2|0|300|1|1|1|9|9", {4, 3, 2}, 0, {255, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        // The switches come as a separate argument and not from the line; 21 has to arrive
        // unchanged whatever the line holds.
        const LetterSettings s = LetterSettings::FromOptions(c.options, 21);
        EXPECT_EQ(s.keep, c.keep);
        EXPECT_EQ(s.events, c.events);
        EXPECT_EQ(s.further, c.further);
        EXPECT_EQ(s.switches, 21);
    }
    LetterSettings s;
    s.keep = {5, 0, 3};
    s.events = 1;
    s.further = {7, 8, 9, 10};
    // The eight values are written back in the order in which they are read.
    EXPECT_EQ(s.OptionsText(), "5|0|3|1|7|8|9|10");
}

// The page works on the merchant's record, the queue of outgoing commands and an options file in
// the working folder. The fixture gives known values to the first, empties the second and moves
// the third into a folder of the test's own.
class LetterSettingsTest : public test::DataSetGameFixture {
protected:
    void SetUp() override {
        DataSetGameFixture::SetUp();
        ASSERT_TRUE(screen.Init());
        ASSERT_NE(FindWindow<CSideMenu_Infos>(), nullptr);
        local = static_cast<uint16_t>(State().seat.localMerchant);
        merchant = State().world.GetMerchant(local);
        ASSERT_NE(merchant, nullptr);
        // The first three bytes are the keeping choices of categories 1 to 3, the fourth is the
        // event switch and the last four are the further bytes. The values 11 to 14 are easy to
        // recognise when they turn up in the file.
        merchant->letterKeep = {0, 2, 5, 0, 11, 12, 13, 14};
        // Bits 0 to 2 are the sounds of categories 1 to 3 and bits 3 to 5 their notices. 0x0F thus
        // means three sounds and the notice of category 1.
        merchant->letterNotify = 0x0F;
        // Commands queued while the game started are thrown away, so later counts contain only
        // what the page sends.
        Sent();
    }
    void TearDown() override {
        // A page left open writes its file on closing: into the test's own
        // folder.
        Files();
        // The order matters: the page must close while the test's folder still exists, and before
        // the base class takes down the game that owns the window.
        Page().Close();
        m_files.reset();
        DataSetGameFixture::TearDown();
    }
    static CGameState& State() { return TheSession().MutableState(); }
    static CLetterSettingsParchment& Page() { return FindWindow<CSideMenu_Infos>()->GetSettingsPage(); }
    // Reading empties the queue. A test that needs the commands twice has to keep the returned
    // copy.
    static std::vector<Cmd> Sent() {
        CGameSession& session = TheSession();
        std::vector<Cmd> out(session.outgoing.Commands().begin(), session.outgoing.Commands().end());
        session.outgoing.Reset();
        return out;
    }
    // A press goes through the whole mouse sequence, and the page is updated afterwards because it
    // reacts to its buttons there and not in the mouse calls.
    static void Click(CKestrelButton& button) {
        button.OnMouseEnter(0);
        button.HandleMouseEvent({}, kMouseLeftDown);
        button.HandleMouseEvent({}, kMouseLeftUp);
        button.OnMouseLeave(false);
        Page().Update();
    }
    // The options file of the test: a working folder of its own from here
    // on, since the data set's folder is every test's.
    test::TempDir& Files() {
        // The folder is made on first use, so a test has to call Files before anything that
        // writes. TearDown calls it in any case, for a page that is still open.
        if (!m_files) m_files = std::make_unique<test::TempDir>(true);
        return *m_files;
    }

    uint16_t local = 0;
    CMerchant* merchant = nullptr;
    std::unique_ptr<test::TempDir> m_files;
};

TEST_F(LetterSettingsTest, StepsRunFromNeverToAtOnceAndBack) {
    // The menu's settings button opens the page over the chart.
    CMenuBase::Toggle(FindWindow<CSideMenu_Infos>(), nullptr);
    // The menu slides open with the game clock, so the clock is moved by hand. The limit of 100
    // rounds keeps a menu that never opens from hanging the test; the assertion after the loop
    // then reports it.
    for (int i = 0; i < 100 && FindWindow<CSideMenu_Infos>()->GetSlideState() != CMenuBase::kOpen; ++i) {
        g_FrameClock.gameClock += 20;
        FindWindow<CSideMenu_Ship>()->Update();
        FindWindow<CSideMenu_Infos>()->Update();
    }
    ASSERT_EQ(FindWindow<CSideMenu_Infos>()->GetSlideState(), CMenuBase::kOpen);
    Click(FindWindow<CSideMenu_Infos>()->GetButton(CSideMenu_Infos::kSettingsButton));
    // The press only marks the button; the menu opens its page in its own update.
    FindWindow<CSideMenu_Infos>()->Update();
    ASSERT_TRUE(Page().IsOpenPage());
    EXPECT_EQ(Page().GetKeep(1), 0);
    // Choice 0 is "never" and the lower end for the plus button. Minus raises the number towards
    // 5, deletion at once, because it shortens the time a letter is kept.
    EXPECT_FALSE(Page().GetPlus(1).IsEnabled());
    EXPECT_TRUE(Page().GetMinus(1).IsEnabled());
    for (int press = 1; press <= 5; ++press) {
        Click(Page().GetMinus(1));
        EXPECT_EQ(Page().GetKeep(1), press);
        EXPECT_TRUE(Page().GetPlus(1).IsEnabled());
    }
    EXPECT_EQ(CLetterSettingsParchment::KeepText(Page().GetKeep(1)), "Borrar inmediatamente");
    EXPECT_FALSE(Page().GetMinus(1).IsEnabled());
    Click(Page().GetPlus(1));
    EXPECT_EQ(Page().GetKeep(1), 4);
    EXPECT_TRUE(Page().GetMinus(1).IsEnabled());
    // The other rows stayed as they were.
    EXPECT_EQ(Page().GetKeep(2), 2);
    EXPECT_EQ(Page().GetKeep(3), 5);
    EXPECT_FALSE(Page().GetMinus(3).IsEnabled());
}

TEST_F(LetterSettingsTest, TheTogglesFlipTheirSwitchesAndMarks) {
    Page().Open();
    ASSERT_TRUE(Page().IsOpenPage());
    EXPECT_EQ(Page().GetSwitches(), 0x0F);
    EXPECT_EQ(Page().GetEvents(), 0);
    EXPECT_FALSE(Page().GetEventMark().IsVisible());
    for (int category = 1; category <= 3; ++category) {
        SCOPED_TRACE(category);
        // Category 2, for example, has sound bit 0x02 and notice bit 0x10. From 0x0F its sound
        // starts on and its notice off.
        const uint8_t sound = static_cast<uint8_t>(1 << (category - 1)),
                      notice = static_cast<uint8_t>(8 << (category - 1));
        // The starting value 0x0F can be used in each round, since the earlier rounds touched only
        // the bits of their own categories.
        EXPECT_EQ(Page().GetSoundMark(category).IsVisible(), (0x0F & sound) != 0);
        EXPECT_EQ(Page().GetNoticeMark(category).IsVisible(), (0x0F & notice) != 0);
        const uint8_t before = Page().GetSwitches();
        Click(Page().GetSoundToggle(category));
        EXPECT_EQ(Page().GetSwitches(), before ^ sound);
        EXPECT_EQ(Page().GetSoundMark(category).IsVisible(), (Page().GetSwitches() & sound) != 0);
        Click(Page().GetNoticeToggle(category));
        EXPECT_EQ(Page().GetSwitches(), before ^ sound ^ notice);
        EXPECT_EQ(Page().GetNoticeMark(category).IsVisible(), (Page().GetSwitches() & notice) != 0);
    }
    // Each of the six bits has been flipped exactly once, which turns 0x0F into 0x30.
    EXPECT_EQ(Page().GetSwitches(), 0x0F ^ 0x3F);
    Click(Page().GetEventToggle());
    EXPECT_EQ(Page().GetEvents(), 1);
    EXPECT_TRUE(Page().GetEventMark().IsVisible());
}

TEST_F(LetterSettingsTest, ClosingSendsTheSettingsAndWritesThemKeepingTheRestOfTheFile) {
    // The file's choices differ from the record's, so the result also shows that the page starts
    // from the merchant's record. The lines of the other sections are there to be found again
    // afterwards.
    Files().Write("VQ.CFG",
                  "[OPTIONS]\nZEIT=3\n[BRIEFEINST]\nOPTIONEN=1|1|1|1|0|0|0|0\nSOUND=63\n[SPIELEINST]\nNAME=Berg\n");
    Page().Open();
    Click(Page().GetMinus(1));                   // category 1: after 40 days
    Click(Page().GetPlus(2));                    // category 2: after 40 days
    Click(Page().GetSoundToggle(2));             // no sound for personal letters
    Click(Page().GetEventToggle());              // events announced
    Sent();
    Click(Page().GetCloseButton());
    EXPECT_FALSE(Page().IsOpenPage());
    const std::vector<Cmd> sent = Sent();
    ASSERT_EQ(sent.size(), 2u);
    const uint8_t switches = 0x0F ^ 0x02;
    // The first argument packs the merchant with choices 1 and 2 in its third and fourth byte, the
    // second holds choice 3 and the event switch above it. From {0, 2, 5} the two presses make {1,
    // 1, 5}, and the switches are 0x0F ^ 0x02 = 0x0D.
    EXPECT_EQ(sent[0], Cmd(kSetLetterSettings, static_cast<int32_t>(local | 1u << 16 | 1u << 24), 5 | 1 << 8,
                           switches << 16, 0));
    EXPECT_EQ(sent[1], Cmd(kApplyLetterSettings, local, 1));

    // The command stores what the page showed; the further bytes become 0.
    ASSERT_TRUE(test::RunCommandFrom(State(), sent[0], TheSession().ownSlot));
    EXPECT_EQ(merchant->letterKeep, (std::array<uint8_t, 8>{1, 1, 5, 1, 0, 0, 0, 0}));
    EXPECT_EQ(merchant->letterNotify, switches);

    const std::string file = Files().Read("VQ.CFG");
    // The further bytes 11 to 14 reach the file although the command stores zeros in the record,
    // because the file is written on closing, before the command runs.
    EXPECT_NE(file.find("OPTIONEN=1|1|5|1|11|12|13|14"), std::string::npos) << file;
    EXPECT_NE(file.find("SOUND=" + std::to_string(switches)), std::string::npos) << file;
    EXPECT_NE(file.find("ZEIT=3"), std::string::npos) << file;
    EXPECT_NE(file.find("NAME=Berg"), std::string::npos) << file;
}

TEST_F(LetterSettingsTest, APageNeverOpenedSendsAndWritesNothing) {
    // The call moves the test into an empty folder; the relative name checked below would
    // otherwise be looked up in the data set's folder.
    Files();
    Page().Close();
    EXPECT_TRUE(Sent().empty());
    EXPECT_FALSE(std::filesystem::exists("VQ.CFG"));
    EXPECT_FALSE(Page().GetCloseButton().IsVisible());
}

TEST_F(LetterSettingsTest, AnOptionsFileThatCannotBeWrittenFailsTheSave) {
    // A folder that already has the file's name makes writing fail without depending on access
    // rights.
    std::filesystem::create_directory(Files().Path() / "VQ.CFG");
    Page().Open();
    EXPECT_FALSE(Page().Save(CLetterSettingsParchment::kOptionsFile));
    Sent();
    Click(Page().GetCloseButton());
    EXPECT_EQ(Sent().size(), 2u) << "the commands go all the same";
    EXPECT_TRUE(std::filesystem::is_directory(Files().Path() / "VQ.CFG"));
}

TEST_F(LetterSettingsTest, AChoiceBeyondAtOnceFromTheSaveCountsAsAtOnce) {
    // Only the first two choices lie beyond the end. The event byte 3 is likewise read as plain
    // on, that is 1.
    merchant->letterKeep = {9, 200, 5, 3, 0, 0, 0, 0};
    Page().Open();
    for (int category = 1; category <= 3; ++category) {
        SCOPED_TRACE(category);
        EXPECT_EQ(Page().GetKeep(category), 5);
        EXPECT_FALSE(Page().GetMinus(category).IsEnabled());
        EXPECT_TRUE(Page().GetPlus(category).IsEnabled());
    }
    EXPECT_EQ(Page().GetEvents(), 1);
    Files();
    Sent();
    Click(Page().GetCloseButton());
    const std::vector<Cmd> sent = Sent();
    ASSERT_FALSE(sent.empty());
    // The stored values were out of range, so this also shows that the limited ones are sent, not
    // those of the record.
    EXPECT_TRUE(test::RunCommandFrom(State(), sent[0], TheSession().ownSlot)) << "the store accepts what is sent";
}

// The page drawn by the null video, over the middle of the chart.
TEST_F(LetterSettingsTest, ThePageShowsItsTitleKindsAndKeepingTexts) {
    Page().Open();
    {
        // The inner block ends the recording before the pixels are read below.
        test::RecordingPainter painter;
        Page().Draw(0, Point3{});
        std::vector<std::string> texts;
        for (const test::PaintedText& t : painter.texts) texts.push_back(t.text);
        // The three keeping texts follow from the record set up by the fixture: choice 0 never
        // deletes, 2 deletes after 20 days and 5 at once.
        for (std::string_view expected :
             {"Configuración de las notificaciones"_cp, "Notificaciones oficiales"_cp, "No borrar nunca"_cp,
              "Cartas personales"_cp, "Borrar tras 20 días"_cp, "Información comercial"_cp,
              "Borrar inmediatamente"_cp, "Notificación de sucesos"_cp})
            EXPECT_NE(std::find(texts.begin(), texts.end(), std::string(expected)), texts.end()) << expected;
    }
    const int x = Page().GetX(), y = Page().GetY(), w = Page().GetWidth(), h = Page().GetHeight();
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    const std::vector<uint32_t> pixels = FramePixels(x, y, w, h);
    int paper = 0, ink = 0;
    for (uint32_t p : pixels) {
        const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        // Paper is a light, warm colour with more red than blue; ink is a pixel whose three
        // channels add up to less than 150. Wide limits leave room for the texture of the sheet.
        if (r > 180 && g > 150 && b > 100 && r > b) ++paper;
        if (r + g + b < 150) ++ink;
    }
    EXPECT_GT(paper * 2, static_cast<int>(pixels.size())) << "mostly paper";
    EXPECT_GT(ink, 500) << "with its texts";
    const std::filesystem::path folder = std::filesystem::path(VELMORA_TEST_OUTPUT_DIR) / "sheets";
    std::filesystem::create_directories(folder);
    // The picture is kept in the output folder so the page can be looked at; the test itself only
    // asks that it could be written.
    EXPECT_NE(rdx_GrabScreen(0, (folder / "lettersettings.png").c_str()), 0);
}

} // namespace
} // namespace velmora
