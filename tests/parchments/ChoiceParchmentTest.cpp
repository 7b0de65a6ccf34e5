// The selection list: its orders, what a pick, the none row and the close
// button give the owner, the route files of a temporary save folder with
// their load, save and delete questions, and its scroll bar, name box and
// buttons on a screen.
#include "parchments/ChoiceParchment.h"

#include "2DLib/RDXWnd.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "kit/GraphicsLibrary.h"
#include "kit/TempDir.h"
#include "parchments/ParchmentKit.h"
#include "session/GameSession.h"
#include "sim/GameState.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Answers are numbered from kFirstAnswer in button order, so yes is the first and no the one after
// it. The tests pass these to CloseWithResult in place of clicking the question's buttons.
constexpr int kYesAnswer = CDialogParchment::kFirstAnswer;
constexpr int kNoAnswer = CDialogParchment::kFirstAnswer + 1;

// Each frame is "x y width height". The first four stand side by side, 6 wide and 40 high, at x 0,
// 6, 12 and 18. The other 35 are 16 pixel tiles in a row below them, starting at x 24. The last
// one, i = 38, starts at 24 + 34 * 16 = 568 and ends at 584, inside the 600 by 56 image that SetUp
// writes.
std::vector<std::string> BackgroundFrames() {
    std::vector<std::string> frames;
    for (int i = 0; i < 39; ++i)
        frames.push_back(i < 4 ? std::to_string(i * 6) + " 0 6 40" : std::to_string(24 + (i - 4) * 16) + " 40 16 16");
    return frames;
}

// Holds one list and plays its owner: done, result and resultName are handed over by pointer in
// the request, and the tests read the outcome from them after a pick, a save or a close.
class ChoiceParchmentTest : public ::testing::Test {
protected:
    // The order matters: the global tables are emptied first, then the image and its ini are
    // written, then texture list 16000 is loaded, and last the background that refers to TexID
    // 16000. The view area is set here too, because the list's layout depends on it when it opens.
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(400, 300));
        g_ScriptCache.Clear();
        g_ResourceTable.Clear();
        test::WriteTga(dir.File("bg.tga"), 600, 56, 0xFFE0C890);
        dir.Write("p.ini", "[TEXLIST16000]\nCount = 1\nIDs = 16000\nFiles = p.ini\n" +
                               test::TexSection(16000, "bg.tga", BackgroundFrames()) +
                               "[DialogBG0]\nTexID = 16000\nAlphaPixels = 4\nTileSize = 16\n");
        ASSERT_TRUE(g_ResourceTable.LoadTexList("p.ini", 16000));
        CDialogBG::LoadBackground("p.ini", 0);
        CDialogParchment::SetViewArea(Rect{0, 0, 400, 300});
        list.SetMetrics(&metrics);

        // Merchants 0 to 2, one family name starting with an accented letter.
        CGameState& state = TheSession().MutableState();
        // In code page 1252 the accented capital is byte 0xC1, which is -63 as a signed char and
        // so sorts before 'A' at 65. Compared as unsigned bytes, 193 would come after 'Z' instead.
        // The array is deliberately not in either order.
        const char* families[] = {"Zorro", "Álvarez", "Aranda"};
        // The loop counter doubles as the merchant's index, so this relies on a world without
        // merchants; TearDown resets the game state to keep that true for the next test.
        for (int m = 0; m < 3; ++m) {
            state.world.AddMerchant(0, 0, 1, 2);
            CMerchant& merchant = *state.world.GetMerchant(static_cast<uint16_t>(m));
            ASSERT_TRUE(state.names.AddCustomName(&merchant.firstNameIndex, &merchant.familyNameIndex,
                                                  static_cast<uint32_t>(m), true));
            // Everyone shares the first name, so the order of the rows is decided by the family
            // name alone.
            state.names.SetCustomName(0, merchant.firstNameIndex, "Juan");
            state.names.SetCustomName(2, merchant.familyNameIndex, Utf8ToCp1252(families[m]));
        }
    }
    // The list is closed while the tables are still filled, and the session and both global tables
    // are then reset because they outlive the fixture and would carry over into the next test.
    void TearDown() override {
        list.Close();
        TheSession().ResetGameState();
        g_ResourceTable.Clear();
        g_ScriptCache.Clear();
    }
    // Goes over all rows of the list, including those scrolled out of view, gap rows and the none
    // row, in their present order.
    std::vector<std::string> Rows() {
        std::vector<std::string> rows;
        for (int i = 0; i < list.GetRowCount(); ++i) rows.push_back(list.GetRowText(i));
        return rows;
    }
    // The vectors run in parallel: values[i] belongs to goods[i]. Tests that do not care about the
    // value order pass an empty values vector.
    void OpenGoods(std::vector<uint8_t> goods, std::vector<int32_t> values, bool none = false) {
        auto& r = list.GetRequest();
        r.kind = CChoiceParchment::kGoods;
        // The count has to be taken before the next line moves the vector away.
        r.count = static_cast<uint16_t>(goods.size());
        r.items = std::move(goods);
        r.values = std::move(values);
        r.noneEntry = none;
        r.done = &done;
        r.result = &result;
        list.Open();
    }
    // Route lists answer with a name instead of an index, so resultName is set rather than result.
    // The current route is what saving is offered for; an empty one leaves nothing to save.
    void OpenRoutes(const std::string& current) {
        auto& r = list.GetRequest();
        r.kind = CChoiceParchment::kRouteFiles;
        r.currentRoute = current;
        r.done = &done;
        r.resultName = &resultName;
        list.Open();
    }

    test::TempDir dir{true};
    // The list is given a pointer to this object, so it is declared ahead of the list and
    // destroyed after it.
    test::FixedMetrics metrics;
    CChoiceParchment list;
    // 0 means that no answer has come yet. The list writes 1 for a pick, 2 for a save and -1 when
    // it is closed without a choice.
    int32_t done = 0;
    // 77 is a marker that no test offers as an entry and that differs from kNoneChosen, so finding
    // it unchanged proves that the list did not write a result.
    uint8_t result = 77;
    std::string resultName;
};

TEST_F(ChoiceParchmentTest, MerchantsSortBySignedBytesAndABadIndexShowsNone) {
    auto& r = list.GetRequest();
    r.kind = CChoiceParchment::kMerchants;
    r.count = 4;
    // Index 9 lies beyond the three merchants of SetUp. It must still get a row, hence five rows:
    // four items and the none entry.
    r.items = {0, 1, 9, 2};
    r.noneEntry = true;
    r.done = &done;
    r.result = &result;
    list.Open();
    const std::vector<std::string> rows = Rows();
    ASSERT_EQ(rows.size(), 5u);
    // rfind with position 0 is a test for a prefix, which lets the row carry further text after
    // the name.
    EXPECT_EQ(rows[0].rfind(Utf8ToCp1252("Juan Álvarez"), 0), 0u) << rows[0];
    EXPECT_EQ(rows[1].rfind("Juan Aranda", 0), 0u);
    EXPECT_EQ(rows[2].rfind("Juan Zorro", 0), 0u);
    EXPECT_EQ(rows[3], "Ninguno");  // merchant 9 does not exist
    EXPECT_EQ(rows[4], "Ninguno");  // the none row
    // Row 3 is the missing merchant, not the none row, yet the owner gets kNoneChosen and not the
    // bad index 9.
    list.ChooseRow(3);
    EXPECT_EQ(result, CChoiceParchment::kNoneChosen);
    EXPECT_EQ(done, CChoiceParchment::kChosen);
    EXPECT_FALSE(list.IsShown());
}

TEST_F(ChoiceParchmentTest, ValueOrderIsDescendingKeepsTiesAndTogglesBack) {
    // sal 4, vino 7, grano 0, miel 5
    OpenGoods({4, 7, 0, 5}, {10, 30, 10, 20});
    EXPECT_EQ(Rows(), (std::vector<std::string>{"grano", "miel", "sal", "vino"}));
    EXPECT_EQ(list.GetSortCaption(), Utf8ToCp1252("Por habitantes"));
    list.PressSort();
    // The values are vino 30, miel 20, and 10 for both sal and grano. The tie keeps the
    // alphabetical order, grano before sal, although the request named sal first.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"vino", "miel", "grano", "sal"}));
    // The caption names the order that the next press would bring, not the one now shown.
    EXPECT_EQ(list.GetSortCaption(), Utf8ToCp1252("Orden alfabético"));
    list.PressSort();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"grano", "miel", "sal", "vino"}));
    list.ChooseRow(1);
    // Row 1 is miel in the alphabetical order, and the result is its good number 5, not the row
    // and not its place in the request.
    EXPECT_EQ(result, 5);
    EXPECT_EQ(done, CChoiceParchment::kChosen);
}

TEST_F(ChoiceParchmentTest, ThePickTheNoneRowAndTheCloseButton) {
    struct Case {
        const char* what;
        int row;  // -1: the close button
        int32_t done;
        uint8_t result;
    };
    // With two goods the none row is row 2. It counts as a choice, done 1 with result 255, whereas
    // closing gives -1 and leaves the 77 in place.
    for (const Case& c : {Case{"a good", 0, 1, 1}, Case{"the none row", 2, 1, 255}, Case{"closed", -1, -1, 77}}) {
        SCOPED_TRACE(c.what);
        done = 0;
        result = 77;
        OpenGoods({1, 2}, {}, true);
        EXPECT_EQ(Rows().back(), "Ninguna");
        if (c.row < 0) list.PressClose();
        else list.ChooseRow(c.row);
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(result, c.result);
        EXPECT_FALSE(list.IsShown());
    }
}

TEST_F(ChoiceParchmentTest, OffersCountEntriesWithoutTheGapRows) {
    auto& r = list.GetRequest();
    r.kind = CChoiceParchment::kOffers;
    r.count = 1;
    // The one entry of the first group becomes "Oro", which has no item of its own; the two items
    // belong to the second group. The empty row separates the groups.
    r.secondCount = 2;
    r.items = {3, 7};
    r.amounts = {40, 5};
    r.unitFlags = {0, 1};
    r.done = &done;
    r.result = &result;
    list.Open();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Oro", "", "cerveza", "vino"}));
    list.ChooseRow(1);  // a gap row chooses nothing
    EXPECT_TRUE(list.IsShown());
    list.ChooseRow(3);
    // The result here is the entry's number and not the good: row 0 is entry 0, row 1 is the gap,
    // row 2 is entry 1 and row 3 is entry 2. Returning the row would give 3, the good would give
    // 7.
    EXPECT_EQ(result, 2);
    EXPECT_EQ(done, CChoiceParchment::kChosen);
}

TEST_F(ChoiceParchmentTest, TooManyRowsAreCutToTheSeaChart) {
    // The area runs from y 20 to 120, so the paper may be at most 100 high. It has to be set
    // before the list opens, as the layout is made then.
    CDialogParchment::SetViewArea(Rect{0, 20, 400, 120});
    OpenGoods({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, {});
    // Cutting the paper does not drop rows: all 15 still count, and fewer of them are shown.
    EXPECT_EQ(list.GetRowCount(), 15);
    EXPECT_LE(list.GetHeight(), 100);
    EXPECT_GT(list.GetShownRows(), 0);
    EXPECT_LT(list.GetShownRows(), 15);
    EXPECT_GE(list.GetY(), 20);
}

TEST_F(ChoiceParchmentTest, RouteFilesAreListedWithoutRegardToCase) {
    for (const char* f : {"save/AutoRoute/beta.rou", "save/AutoRoute/Alfa.ROU", "save/AutoRoute/gamma.rou",
                          "save/AutoRoute/Delta.rou", "save/AutoRoute/notes.txt"})
        dir.Write(f, "x");
    OpenRoutes("");
    // Plain byte order would put both capitals first: Alfa, Delta, beta, gamma. The extension is
    // matched without regard to case too, as Alfa.ROU shows, and is cut from the names; notes.txt
    // is left out.
    EXPECT_EQ(list.GetFileNames(), (std::vector<std::string>{"Alfa", "beta", "Delta", "gamma"}));
    // Unlike a good, a picked file does not end the list. It just fills the name box, and the load
    // button then hands the name over.
    list.ChooseRow(2);
    EXPECT_EQ(list.GetNameText(), "Delta");
    EXPECT_TRUE(list.IsShown());
    EXPECT_TRUE(list.CanLoad());
    EXPECT_FALSE(list.CanSave());  // no route to save was given
    list.PressLoad();
    EXPECT_EQ(done, CChoiceParchment::kChosen);
    EXPECT_EQ(resultName, "Delta");
}

TEST_F(ChoiceParchmentTest, SavingOverANameAsksFirst) {
    dir.Write("save/AutoRoute/Norte.rou", "x");
    struct Case {
        const char* name;
        int answer;  // 0: no question
        int32_t done;
        bool open;
    };
    // The three ways a save can go: an existing name confirmed, an existing name declined, and a
    // new name, which is handed over with no question in between.
    for (const Case& c : {Case{"Norte", kYesAnswer, 2, false}, Case{"Norte", kNoAnswer, 0, true},
                          Case{"Sur", 0, 2, false}}) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.answer));
        done = 0;
        resultName.clear();
        OpenRoutes(c.name);
        ASSERT_TRUE(list.CanSave());
        list.PressSave();
        EXPECT_EQ(list.IsQuestionUp(), c.answer != 0);
        if (c.answer) {
            // While the question is up the list takes no second save.
            EXPECT_FALSE(list.CanSave());
            list.GetQuestion().CloseWithResult(c.answer);
        }
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(list.IsShown(), c.open);
        EXPECT_EQ(resultName, c.done == 2 ? c.name : "");
        // After a no the list is open with nothing handed over and can save again. It is closed
        // here so that the next case starts from a closed list.
        if (c.open) {
            EXPECT_TRUE(list.CanSave());
            list.PressClose();
        }
    }
}

TEST_F(ChoiceParchmentTest, DeletingAfterYesReopensTheListWithoutTheFile) {
    dir.Write("save/AutoRoute/Este.rou", "x");
    dir.Write("save/AutoRoute/Oeste.rou", "x");
    OpenRoutes("");
    list.SetNameText("Este");
    list.PressDelete();
    ASSERT_TRUE(list.IsQuestionUp());
    list.GetQuestion().CloseWithResult(kNoAnswer);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "save/AutoRoute/Este.rou"));
    // The no left the name in the box, so delete can be pressed again without entering it anew.
    list.PressDelete();
    list.GetQuestion().CloseWithResult(kYesAnswer);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "save/AutoRoute/Este.rou"));
    EXPECT_TRUE(list.IsShown());
    EXPECT_EQ(list.GetFileNames(), (std::vector<std::string>{"Oeste"}));
    // Deleting is settled inside the list: the owner's done stays 0 and the list remains open for
    // a choice.
    EXPECT_EQ(done, 0);
}

TEST_F(ChoiceParchmentTest, NamesThatLeaveTheRouteFolderAreRefused) {
    // An empty path stands for a refusal. Separators of both kinds, a drive colon, the parent
    // folder and the empty name are refused, while a space and a digit, as in "Ruta 1" below, are
    // allowed.
    for (const char* bad : {"../Este", "a/b", "a\\b", "C:Este", "..", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(CChoiceParchment::RouteFilePath(bad), "");
    }
    EXPECT_EQ(CChoiceParchment::RouteFilePath("Ruta 1"), "./save/AutoRoute/Ruta 1.rou");

    // This file is where "../Este" would lead from the route folder, so the check at the end shows
    // that it was left alone. The other file gives the list something to show.
    dir.Write("save/Este.rou", "x");
    dir.Write("save/AutoRoute/keep.rou", "x");
    for (const char* bad : {"../Este", "..\\Este"}) {
        SCOPED_TRACE(bad);
        done = 0;
        OpenRoutes(bad);
        EXPECT_FALSE(list.CanSave());
        // The press is made although CanSave says no, to show that PressSave itself refuses and
        // does not rely on a disabled button.
        list.PressSave();
        EXPECT_EQ(done, 0);
        // A name the list does not hold cannot be deleted either.
        list.PressDelete();
        EXPECT_FALSE(list.IsQuestionUp());
        list.PressClose();
    }
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "save/Este.rou"));
}

TEST_F(ChoiceParchmentTest, TheNameBoxTakesOnlyShortNamesOfNameCharacters) {
    OpenRoutes("");
    // The slash, dot, backslash and colon are dropped one by one and typing goes on; a refused
    // character does not clear what is already there.
    for (char c : std::string("Ruta/.\\:")) list.TypeNameChar(c);
    EXPECT_EQ(list.GetNameText(), "Ruta");
    list.SetNameText("");
    // 16 characters of 6 pixels pass the width; a 17th does not.
    for (int i = 0; i < 20; ++i) list.TypeNameChar('a');
    EXPECT_EQ(list.GetNameText(), std::string(16, 'a'));
    // At 10 pixels a letter the width is the limit and not the count: nine letters make 90, and a
    // tenth would make exactly 100, which is already too wide.
    test::FixedMetrics wide(10);
    list.SetMetrics(&wide);
    list.SetNameText("");
    for (int i = 0; i < 20; ++i) list.TypeNameChar('b');
    EXPECT_EQ(list.GetNameText(), std::string(9, 'b'));  // 10 letters would reach 100 pixels
}


// The list loaded from its section with a scroll bar and buttons, on a
// screen of its own.
// The paper between its rollers and inside its soft border hides the view
// below; nothing is cut while the list is closed.
TEST_F(ChoiceParchmentTest, ItsPaperIsCutFromTheClip) {
    // The clipper, the active clipper and the clipping mode belong to the library and not to the
    // test, so they are put back at the end.
    const int clipper = rdx_GetRectClipper();
    rdx_SetActiveClipper(clipper);
    rdx_Set2dClippingMode(kRdxClipRegion);
    auto in = [](int l, int t, int r, int b) {
        const RdxRect rect{l, t, r, b};
        return rdx_IsRectInClippingRegion(&rect) != 0;
    };
    // The region starts as the whole screen, and ExcludeFromClip takes the paper out of it.
    rdx_AddClipRect_4i(0, 0, 400, 300);
    list.ExcludeFromClip();
    EXPECT_TRUE(in(0, 0, 400, 300)) << "closed";

    OpenGoods({0, 1, 2}, {5, 6, 7});
    FrameRect roller;
    const int rw = CDialogBG::GetRollerPiece(0, roller) ? roller.width : 0;
    // The hole is inset by 4 pixels and a roller's width on the left and right, by 2 at the top
    // and 4 at the bottom. If there is no roller piece its width counts as 0.
    const Rect cut{list.GetX() + 4 + rw, list.GetY() + 2, list.GetX() + list.GetWidth() - 4 - rw,
                   list.GetY() + list.GetHeight() - 4};
    ASSERT_LT(cut.left, cut.right);
    list.ExcludeFromClip();
    EXPECT_FALSE(in(cut.left, cut.top, std::min(cut.right, 400), cut.bottom));
    // A strip one pixel wide just outside the hole must still be in the region, which pins the
    // edge to the exact pixel.
    EXPECT_TRUE(in(cut.left - 1, cut.top, cut.left, cut.bottom));
    // The list reaches past the test's screen on the right: the other edges.
    EXPECT_TRUE(in(cut.left, cut.top - 1, std::min(cut.right, 400), cut.top));
    EXPECT_TRUE(in(cut.left, cut.bottom, std::min(cut.right, 400), cut.bottom + 1));
    // The clipper is reset before it is freed, so that the library is not left using one that no
    // longer exists.
    rdx_ResetClipper();
    rdx_Set2dClippingMode(kRdxClipRect);
    rdx_FreeRectClipper(clipper);
}

// Adds what the base fixture lacks: a list loaded from its ini section, with a scroll bar and
// buttons, and a screen that passes on mouse messages. The tests can thus click and wheel instead
// of calling the Press methods.
class ChoiceControlsTest : public ChoiceParchmentTest {
protected:
    void SetUp() override {
        // Must come first, because the base clears the resource table and would throw away the
        // textures loaded below.
        ChoiceParchmentTest::SetUp();
        std::string ini = "[TEXLIST7]\nCount = 4\nIDs = 40 41 42 43\nFiles = list.ini\n";
        test::WriteTga(dir.File("bar.tga"), 12, 20, 0xFF6B3E1E);
        for (int id = 40; id < 44; ++id) ini += test::TexSection(id, "bar.tga", {"0 0 12 12"});
        // Sizes of buttons 1 to 3, which the scroll bar section below refers to as its up, down
        // and scroll buttons. The parchment section in turn names the bar through ScrollID.
        const char* sizes[] = {"12 12", "12 12", "12 20"};
        for (int b = 0; b < 3; ++b)
            ini += "[Button" + std::to_string(b + 1) + "]\nMotion = -1\nSize = " + sizes[b] +
                   "\nNeutral = -1\nDisable = -1\nPressed = -1\nHover = -1\n";
        ini += "[VQSCROLLBAR1]\nUpButtonID = 1\nDownButtonID = 2\nScrollButtonID = 3\nFiles = list.ini\n"
               "BackgroundTexID = 40\n"
               "[Parchment12]\nFont = 0\nScrollID = 1\n";
        dir.Write("list.ini", ini);
        ASSERT_TRUE(g_ResourceTable.LoadTexList("list.ini", 7));
        // Close 16 square, sort 60 wide, the file buttons 40 wide.
        std::string buttons;
        for (const auto& [section, size] : std::map<int, std::string>{{2, "40 14"}, {4, "60 14"}, {5, "16 16"}})
            buttons += "[Button" + std::to_string(section) + "]\nMotion = -1\nSize = " + size +
                       "\nNeutral = -1\nDisable = -1\nPressed = -1\nHover = -1\n";
        dir.Write("scripts/buttons.ini", buttons);
        screen.SetSize(400, 300, 1);
        screen.SetPos3({0, 0, 800});
        g_ScreenList.AddScreen(&screen);
        list.Load("list.ini", CChoiceParchment::kListSection);
        SetEditKeyboard(&keys);
    }
    // The keyboard, the focus flag and the screen list are global. The first and last point to
    // members of this fixture, so they are released before it is destroyed; a focus left set would
    // reach into the next test.
    void TearDown() override {
        SetEditKeyboard(nullptr);
        list.Close();
        CKestrelEditBox::s_hasFocus = false;
        g_ScreenList.RemoveScreen(&screen);
        ChoiceParchmentTest::TearDown();
    }
    // A full click at one point, followed by one Update, so that the list has acted on the button
    // before the test looks at it.
    void Click(int x, int y) {
        screen.OnMouseMove(0, x, y);
        screen.OnLButtonDown(MK_LBUTTON, x, y);
        screen.OnLButtonUp(0, x, y);
        list.Update();
    }
    void ClickCentre(CDrawable& d) { Click(d.GetX() + d.GetWidth() / 2, d.GetY() + d.GetHeight() / 2); }
    // Types into the name box, a frame after each key.
    void Type(const std::string& text) {
        for (char c : text) {
            // The codes lie above the 8 bit range of virtual keys, so a character cannot pass for
            // an editing key: '.' is 0x2E, which as a key code is Delete. Keys turns the code back
            // into the character.
            const int key = 0x1000 + static_cast<unsigned char>(c);
            keys.chars[key] = static_cast<unsigned char>(c);
            list.GetNameBox().OnKeyDown(key, 1, 0);
            list.Update();
        }
    }
    struct Keys : IEditKeyboard {
        // An unknown key gives 0, no character. Asking count first keeps the lookup from adding
        // entries to the map.
        int KeyToChar(int key) override { return chars.count(key) ? chars[key] : 0; }
        bool QueryKey(int) override { return false; }
        std::map<int, int> chars;
    } keys;
    CScreen screen;
};

// Edges may coincide, since right and bottom lie one past the last pixel.
bool Inside(const CDrawable& d, const Rect& r) {
    return d.GetX() >= r.left && d.GetY() >= r.top && d.GetX() + d.GetWidth() <= r.right &&
           d.GetY() + d.GetHeight() <= r.bottom;
}
// The comparisons are strict, so rectangles that merely touch do not overlap: one ending at x 50
// and one starting at 50 are apart.
bool Overlap(const CDrawable& a, const Rect& r) {
    return a.GetX() < r.right && r.left < a.GetX() + a.GetWidth() && a.GetY() < r.bottom && r.top < a.GetY() + a.GetHeight();
}
Rect Bounds(const CDrawable& d) { return {d.GetX(), d.GetY(), d.GetX() + d.GetWidth(), d.GetY() + d.GetHeight()}; }

TEST_F(ChoiceControlsTest, TheBarScrollsTheRowsAndFollowsTheWheel) {
    OpenGoods({1, 2}, {});
    EXPECT_FALSE(list.GetScrollList().IsBarShown());  // two rows fit

    CDialogParchment::SetViewArea(Rect{0, 20, 400, 140});
    // Opened again without closing, so the new rows and the smaller view area must replace the old
    // layout.
    OpenGoods({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, {});
    ASSERT_TRUE(list.GetScrollList().IsBarShown());
    const int shown = list.GetShownRows();
    ASSERT_GT(shown, 1);
    const Rect rows = list.GetListRect();
    EXPECT_EQ(list.GetScrollList().m_scrollbar.GetTrack().top, rows.top);
    const int topY = rows.top + 1, x = rows.left + 2;
    list.HandleMouseEvent({x, topY, 0}, kMouseMove);
    EXPECT_EQ(list.GetHoveredRow(), 0);

    struct Step {
        int wheel;  // notches, + towards the top
        int first;
    };
    // The largest first row that still fills the list; scrolling stops there.
    const int last = list.GetRowCount() - shown;
    // The steps build on each other: 0 goes to 1, then 3, then back to 2. The 99 notches overshoot
    // and are held at the last position and at 0.
    for (const Step& s : {Step{-1, 1}, Step{-2, 3}, Step{1, 2}, Step{-99, last}, Step{99, 0}}) {
        SCOPED_TRACE(s.wheel);
        screen.OnMouseMove(0, x, topY);
        // One notch of the wheel is 120 in a Windows wheel message.
        screen.OnMouseWheel(0, s.wheel * 120);
        list.Update();
        EXPECT_EQ(list.GetFirstShownRow(), s.first);
        EXPECT_EQ(list.GetHoveredRow(), -1);  // rows moved under the pointer
    }
    // Wheeled outside the list nothing moves; a pick takes the row under
    // the pointer, scrolled.
    screen.OnMouseMove(0, 390, 5);
    screen.OnMouseWheel(0, -120);
    list.Update();
    EXPECT_EQ(list.GetFirstShownRow(), 0);
    screen.OnMouseMove(0, x, topY);
    screen.OnMouseWheel(0, -120);
    list.Update();
    ASSERT_EQ(list.GetFirstShownRow(), 1);
    // Row numbers count from the top of the whole list, so with row 1 shown first this is the text
    // under the pointer.
    const std::string second = list.GetRowText(1);
    list.HandleMouseEvent({x, topY, 0}, kMouseMove);
    list.HandleMouseEvent({x, topY, 0}, kMouseLeftUp);
    EXPECT_EQ(done, CChoiceParchment::kChosen);
    EXPECT_EQ(std::string(GoodName(result)), second);
}

TEST_F(ChoiceControlsTest, ButtonsStandInTheLayoutAndAnswerClicks) {
    OpenGoods({4, 7, 0}, {1, 3, 2});
    const Rect paper = Bounds(list), rows = list.GetListRect();
    CKestrelButton& close = list.GetCloseButton();
    CKestrelButton& sort = list.GetSortButton();
    EXPECT_TRUE(close.IsVisible());
    EXPECT_TRUE(Inside(close, paper));
    EXPECT_GT(close.GetX(), paper.left + paper.Width() / 2);  // top right
    EXPECT_LT(close.GetY(), rows.top);
    EXPECT_TRUE(Inside(sort, paper));
    EXPECT_GE(sort.GetY(), rows.bottom);
    EXPECT_FALSE(Overlap(sort, rows));
    for (CDrawable* d : {static_cast<CDrawable*>(&list.GetNameBox()), static_cast<CDrawable*>(&list.GetLoadButton())})
        EXPECT_FALSE(d->IsVisible());
    ClickCentre(sort);
    EXPECT_TRUE(list.IsSortedByValue());
    // Vino has the highest value, 3. In alphabetical order grano would stand here, so the click
    // really changed the order.
    EXPECT_EQ(list.GetRowText(0), "vino");
    ClickCentre(close);
    EXPECT_FALSE(list.IsShown());
    EXPECT_EQ(done, CChoiceParchment::kClosedWithoutChoice);
    EXPECT_FALSE(close.IsVisible());

    dir.Write("save/AutoRoute/Norte.rou", "x");
    dir.Write("save/AutoRoute/Sur.rou", "x");
    // Closing left done at kClosedWithoutChoice, so it is cleared before the next list.
    done = 0;
    OpenRoutes("Ruta 3");
    const Rect files = Bounds(list), list2 = list.GetListRect();
    CKestrelEditBox& name = list.GetNameBox();
    EXPECT_FALSE(sort.IsVisible());
    EXPECT_TRUE(name.IsVisible());
    EXPECT_TRUE(Inside(name, files));
    EXPECT_GE(name.GetY(), list2.bottom);
    CKestrelButton* buttons[] = {&list.GetLoadButton(), &list.GetSaveButton(), &list.GetDeleteButton()};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(buttons[i]->IsVisible());
        EXPECT_TRUE(Inside(*buttons[i], files));
        EXPECT_FALSE(Overlap(*buttons[i], Bounds(name)));
        EXPECT_EQ(buttons[i]->GetY(), buttons[0]->GetY());
        // From left to right load, save, delete; neighbours may touch but not overlap.
        if (i > 0) {
            EXPECT_GE(buttons[i]->GetX(), buttons[i - 1]->GetX() + buttons[i - 1]->GetWidth());
        }
    }
    // Picking a file puts it into the box; "Cargar" gives it to the owner.
    list.Update();
    EXPECT_FALSE(buttons[0]->IsEnabled());  // "Ruta 3" is no file
    list.HandleMouseEvent({list2.left + 1, list2.top + 1, 0}, kMouseLeftUp);
    EXPECT_EQ(name.GetText(), "Norte");
    // The button's enabled state follows the box in Update. Without this frame it would still be
    // disabled from "Ruta 3" when the click comes.
    list.Update();
    ClickCentre(*buttons[0]);
    EXPECT_EQ(done, CChoiceParchment::kChosen);
    EXPECT_EQ(resultName, "Norte");

    // "Borrar" asks; "Guardar" under a new name hands the box's text over.
    done = 0;
    OpenRoutes("Ruta 3");
    // Deleting needs a name that is on file, and "Ruta 3" is not.
    list.SetNameText("Sur");
    list.Update();
    ClickCentre(*buttons[2]);
    EXPECT_TRUE(list.IsQuestionUp());
    list.GetQuestion().CloseWithResult(kNoAnswer);
    // No such file exists, so the save goes through without a question, and the box's text wins
    // over the "Ruta 3" the list was opened with.
    list.SetNameText("Oeste");
    list.Update();
    ClickCentre(*buttons[1]);
    EXPECT_EQ(done, CChoiceParchment::kSaveChosen);
    EXPECT_EQ(resultName, "Oeste");
}

TEST_F(ChoiceControlsTest, TheNameBoxTakesTypedNameCharactersOnly) {
    OpenRoutes("");
    CKestrelEditBox& name = list.GetNameBox();
    name.SetKeyFocus();
    // The literal is split after \x7F because a hex escape takes in every hex digit that follows,
    // and the C would become part of it. Control characters, separators and dots are dropped, the
    // letters and digits stay.
    Type("Ruta/..\\:\x01\x7F" "C:9");
    EXPECT_EQ(name.GetText(), "RutaC9");
    // 16 characters at most, and narrower than 100 pixels in the name font.
    Type(std::string(20, 'a'));
    // Six characters are in the box already, so ten of the twenty are taken before the limit of
    // 16.
    EXPECT_EQ(name.GetText(), "RutaC9" + std::string(10, 'a'));
    test::FixedMetrics wide(10);
    list.SetMetrics(&wide);
    list.SetNameText("");
    Type(std::string(20, 'b'));
    EXPECT_EQ(name.GetText(), std::string(9, 'b'));
    // What was typed is what the route is saved under.
    list.Close();
    resultName.clear();
    list.SetMetrics(&metrics);
    // A current route is needed for saving to be possible. Opening puts it into the box, so it is
    // cleared before the typing.
    OpenRoutes("x");
    name.SetKeyFocus();
    list.SetNameText("");
    Type("Ruta 2");
    list.PressSave();
    EXPECT_EQ(resultName, "Ruta 2");
    EXPECT_EQ(CChoiceParchment::RouteFilePath(resultName), "./save/AutoRoute/Ruta 2.rou");
}

} // namespace
} // namespace velmora
