// The save board as the player sees it, on the generated data set: the
// name box lies inside the board's dark name field, and the buttons'
// left-aligned captions stand inside their plaques, off the bevel.
#include "app/ScreenFixture.h"
#include "app/LoadSaveScreen.h"
#include "kit/DrawnTexts.h"
#include "2DLib/ScreenList.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "common/Cp1252.h"
#include "sim/GameState.h"

#include "app/FrontEndLook.h"
#include "app/MapSelectScreen.h"
#include "session/SaveSlots.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

using namespace velmora;
using namespace velmora::literals;

namespace {

// The back buffer's pixel at (x, y) as red, green and blue.
struct SaveBoardColour {
    int r = 0, g = 0, b = 0;
};
SaveBoardColour SaveBoardPixel(int x, int y) {
    RdxLockInfo info{};
    const auto* base = static_cast<const uint8_t*>(rdx_LockTexture(kRdxBackBufferTexture, &info, kRdxLockRead));
    SaveBoardColour c;
    if (base && x >= 0 && y >= 0 && x < info.width && y < info.height) {
        const uint8_t* p = base + size_t(y) * size_t(info.pitch) + size_t(x) * size_t(info.bitsPerPixel / 8);
        if (info.bitsPerPixel == 32) {
            c = {p[2], p[1], p[0]};
        } else if (info.bitsPerPixel == 16) {
            const uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8;
            c = {int(v >> 11) << 3, int((v >> 5) & 63) << 2, int(v & 31) << 3};
        }
    }
    rdx_UnlockTexture(kRdxBackBufferTexture);
    return c;
}

class LoadSaveLayout : public test::ScreenFixture {
protected:
    // A save of the single player's list, by name.
    static void PutSave(const std::string& name) {
        std::filesystem::create_directories("save/ein");
        std::ofstream("save/ein/" + name + ".vlm") << "x";
    }
    // The board in a mode, with the first row chosen as the player does it.
    void ShowBoard(CLoadSaveScreen& screen, int mode) {
        screen.Prepare(mode, false, 0);
        screen.HandleMouseEvent({frontend::kListLeft + 5, screen.GetRowTop() + 1, 0}, kMouseLeftUp);
        ASSERT_EQ(screen.GetSelected(), 0);
        screen.OnFrame();
        screen.Invalidate();
    }
    // Every white word drawn, as it reads on what lies under it.
    static std::string PaleWhiteWords(const std::vector<DrawnText>& texts) {
        std::string pale;
        for (const DrawnText& t : texts)
            if ((t.colour & 0xFFFFFF) == 0xFFFFFF && t.box.right > t.box.left && test::ContrastUnder(t) < 4.5)
                pale += " \"" + t.text + "\" " + std::to_string(test::ContrastUnder(t));
        return pale;
    }
};

TEST_F(LoadSaveLayout, TheNameBoxAndTheCaptionsStayInsideTheirFrames) {
    CLoadSaveScreen screen;
    ASSERT_TRUE(screen.Load("./scripts/options.ini", 0));
    TheSession().MutableState().settings.gameType = CGameSettings::kSinglePlayer;
    g_ScreenList.AddScreen(&screen);
    screen.Prepare(CLoadSaveScreen::kSaveMode, false, 0);
    screen.Invalidate();
    g_ScreenList.RunFrame();

    // Just outside the name box, left and right, the board's dark field
    // shows, not its lighter oak.
    CKestrelEditBox& name = screen.GetNameField();
    ASSERT_TRUE(name.IsVisible());
    // The screen's controls stand at their offsets on the 800 x 600 board.
    const int left = name.GetOffsetX(), right = left + name.GetWidth(), top = name.GetOffsetY();
    for (int y = top; y < top + name.GetHeight(); y += 4)
        for (int x : {left - 3, right + 2}) {
            const SaveBoardColour c = SaveBoardPixel(x, y);
            EXPECT_LT(c.r + c.g + c.b, 90) << "not the name field at " << x << ", " << y;
        }

    // The captions are left-aligned: the back button's first white ink
    // stands clear of the plaque's left edge.
    {
        CTextButton* button = &screen.GetBackButton();
        const int bx = button->GetOffsetX(), by = button->GetOffsetY();
        int firstInk = button->GetWidth();
        for (int y = by + 4; y < by + button->GetHeight() - 4; ++y)
            for (int x = bx; x < bx + button->GetWidth() / 2 && x - bx < firstInk; ++x) {
                const SaveBoardColour c = SaveBoardPixel(x, y);
                if (c.r > 200 && c.g > 200 && c.b > 200) firstInk = x - bx;
            }
        EXPECT_LT(firstInk, button->GetWidth()) << "no caption";
        EXPECT_GE(firstInk, 4) << "the caption touches the plaque's edge";
    }
    g_ScreenList.RemoveScreen(&screen);
}

// Both boards' words, as drawn, stay on the board and clear of each other.
TEST_F(LoadSaveLayout, TheBoardsWordsStayOnItAndApart) {
    CLoadSaveScreen screen;
    ASSERT_TRUE(screen.Load("./scripts/options.ini", 0));
    TheSession().MutableState().settings.gameType = CGameSettings::kSinglePlayer;
    g_ScreenList.AddScreen(&screen);
    for (int mode : {CLoadSaveScreen::kSaveMode, CLoadSaveScreen::kLoadMode}) {
        screen.Prepare(mode, false, 0);
        screen.Invalidate();
        test::DrawnTextRecorder recorder;
        g_ScreenList.RunFrame();
        EXPECT_EQ(test::TextsThatDoNotFit(recorder.texts, test::AreaOf(screen)), "") << mode;
        EXPECT_EQ(test::TextsThatOverlap(recorder.texts), "") << mode;
    }
    g_ScreenList.RemoveScreen(&screen);
}

// The details of a save and of a map are white on the board: they read,
// and the caption over the game kinds stands clear of the details' sheet.
TEST_F(LoadSaveLayout, TheWhiteWordsReadAndTheKindsCaptionStandsOffTheSheet) {
    PutSave("prueba");
    CLoadSaveScreen screen;
    ASSERT_TRUE(screen.Load("./scripts/options.ini", 0));
    TheSession().MutableState().settings.gameType = CGameSettings::kSinglePlayer;
    g_ScreenList.AddScreen(&screen);
    for (int mode : {CLoadSaveScreen::kLoadMode, CLoadSaveScreen::kSaveMode}) {
        ShowBoard(screen, mode);
        test::DrawnTextRecorder recorder;
        g_ScreenList.RunFrame();
        const auto details = std::find_if(recorder.texts.begin(), recorder.texts.end(),
                                          [](const DrawnText& t) { return t.text == "Detalles de la partida"; });
        ASSERT_NE(details, recorder.texts.end()) << mode;
        EXPECT_EQ(PaleWhiteWords(recorder.texts), "") << mode;
        if (mode != CLoadSaveScreen::kLoadMode) continue;
        // The sheet's dark rim is nowhere under the caption of the kinds.
        const auto kinds = std::find_if(recorder.texts.begin(), recorder.texts.end(),
                                        [](const DrawnText& t) { return t.text == "Tipo de partida"; });
        ASSERT_NE(kinds, recorder.texts.end());
        int rim = 0;
        for (int y = kinds->box.top; y < kinds->box.bottom; ++y)
            for (int x = kinds->box.left; x < kinds->box.right; ++x) {
                const SaveBoardColour c = SaveBoardPixel(x, y);
                rim += c.r + c.g + c.b <= 52;
            }
        EXPECT_EQ(rim, 0) << "\"Tipo de partida\" " << test::Describe(kinds->box) << " lies on the sheet's rim";
    }
    g_ScreenList.RemoveScreen(&screen);

    CMapSelectScreen maps;
    ASSERT_TRUE(maps.Load("./scripts/options.ini", 0));
    g_ScreenList.AddScreen(&maps);
    maps.Prepare();
    maps.HandleMouseEvent({frontend::kListLeft + 5, frontend::kListTop + 1, 0}, kMouseLeftUp);
    maps.OnFrame();
    maps.Invalidate();
    {
        test::DrawnTextRecorder recorder;
        g_ScreenList.RunFrame();
        EXPECT_NE(std::find_if(recorder.texts.begin(), recorder.texts.end(),
                               [](const DrawnText& t) { return t.text == "Archivo"; }),
                  recorder.texts.end());
        EXPECT_EQ(PaleWhiteWords(recorder.texts), "");
    }
    g_ScreenList.RemoveScreen(&maps);
}

// A save carries twelve letters of its name: with twelve in the field it
// says it is full, and a name too wide for the list's column ends in an
// ellipsis before the date.
TEST_F(LoadSaveLayout, AFullNameSaysSoAndAWideNameIsCutWithASign) {
    const std::string wide(kMaxSaveName, 'W');
    PutSave(wide);
    CLoadSaveScreen screen;
    ASSERT_TRUE(screen.Load("./scripts/options.ini", 0));
    TheSession().MutableState().settings.gameType = CGameSettings::kSinglePlayer;
    g_ScreenList.AddScreen(&screen);
    ShowBoard(screen, CLoadSaveScreen::kSaveMode);
    CKestrelEditBox& name = screen.GetNameField();
    ASSERT_EQ(name.GetText(), wide);
    static constexpr std::string_view kFullNote = "Máximo 12 letras"_cp;
    screen.OnFrame();
    auto find = [](const std::vector<DrawnText>& texts, auto match) {
        return std::find_if(texts.begin(), texts.end(), match);
    };
    {
        test::DrawnTextRecorder recorder;
        g_ScreenList.RunFrame();
        const auto note = find(recorder.texts, [](const DrawnText& t) { return t.text == kFullNote; });
        ASSERT_NE(note, recorder.texts.end()) << "the full field says nothing";
        EXPECT_GT(test::ContrastUnder(*note), 4.5);
        const auto row = find(recorder.texts, [](const DrawnText& t) { return t.text.rfind("WW", 0) == 0; });
        ASSERT_NE(row, recorder.texts.end());
        EXPECT_NE(row->text, wide);
        EXPECT_EQ(row->text.back(), '\x85') << row->text;
        EXPECT_LE(row->box.right, frontend::kListLeft + CLoadSaveScreen::kNameColumn);
        EXPECT_EQ(test::TextsThatOverlap(recorder.texts), "");
        EXPECT_EQ(test::TextsThatDoNotFit(recorder.texts, test::AreaOf(screen)), "");
    }
    // A shorter name: the note goes.
    name.GetValue()->SetText("corto");
    screen.OnFrame();
    {
        test::DrawnTextRecorder recorder;
        g_ScreenList.RunFrame();
        EXPECT_EQ(find(recorder.texts, [](const DrawnText& t) { return t.text == kFullNote; }),
                  recorder.texts.end());
    }
    g_ScreenList.RemoveScreen(&screen);
}

} // namespace
