// The shared text parchment: its size for a text and a shape, its buttons,
// its seal, the callbacks of replaced and answered requests, and the
// settings that cannot draw it.
#include "2DLib/RDXWnd.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/Session.h"
#include "kit/GraphicsLibrary.h"
#include "kit/MessageBoxes.h"
#include "kit/TempDir.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/DialogParchment.h"
#include "parchments/ParchmentKit.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Takes CDialogParchment through its whole use: settings are loaded, a request is shown, its
// layout is measured or drawn, and an answer or a close reaches the request's callback. The
// fixture first loads textures and paper, sizes the button templates by hand, then sets the view
// area and the game screen, because the parchment depends on all of them when it is shown.
// Expected positions are worked out from the constants here, which repeat the values in the
// written settings, so the two must change together. Much of this state is global, and TearDown
// clears what a later test would trip over.
constexpr int kTile = 16;
constexpr int kRoller = 6;
constexpr int kWaxId = 16100;
// A town's seal picture is this base plus the town's table row, not its index in the world: town 0
// has row 7 and so uses texture 16207.
constexpr int kTownWaxBase = 16200;
constexpr int kSeal = 24;
constexpr int kCloseSize = 16;
// Template widths of the five text buttons (captions up to 16, 32, 48, 96
// pixels and wider), all 14 high.
constexpr int kTemplateWidths[5] = {30, 46, 62, 110, 150};
// The settings of section Parchment0 below.
constexpr int kTextX = 8, kTextY = 6, kMinX = 96, kXReserved = 24, kYReserved = 20;
const Rect kView{0, 0, 400, 300};

// The sheet holds four rollers of 6 by 40 side by side, then 35 tiles of 16 by 16 from x 24 in the
// row below them. The parchment's roller offsets and tile counts follow from these sizes.
std::vector<std::string> BackgroundFrames() {
    std::vector<std::string> frames;
    for (int i = 0; i < 39; ++i)
        frames.push_back(i < 4 ? std::to_string(i * kRoller) + " 0 6 40" : std::to_string(24 + (i - 4) * kTile) + " 40 16 16");
    return frames;
}

// Sends the full sequence of a real click, with the pointer moved to the place before the button
// goes down. Tests call screen.Update() afterwards and before they look at the outcome.
void Click(CScreen& screen, int x, int y) {
    screen.OnMouseMove(0, x, y);
    screen.OnLButtonDown(MK_LBUTTON, x, y);
    screen.OnLButtonUp(0, x, y);
}
void ClickCentre(CScreen& screen, CDrawable& d) {
    Click(screen, d.GetX() + d.GetWidth() / 2, d.GetY() + d.GetHeight() / 2);
}

// Prepares one parchment with complete settings in section 0 and four sections that each lack
// something. Metrics of 6 pixels a letter make text widths simple sums: a caption of two letters
// with its two blanks is 24 wide.
class DialogParchmentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::OpenTestScreen(400, 300));
        g_ScriptCache.Clear();
        g_ResourceTable.Clear();
        test::WriteTga(dir.File("bg.tga"), 600, 56, 0xFFE0C890);
        test::WriteTga(dir.File("wax.tga"), kSeal, kSeal, 0xFFB01010);
        test::WriteTga(dir.File("deco_a.tga"), 8, 8, 0xFF2040A0);
        // The list names textures 16207 and 16208, the pictures for towns 0 and 1. The third town
        // has row 9 and no picture, so a test that shows its seal needs another texture here.
        std::string ini = "[TEXLIST16000]\nCount = 8\nIDs = 16000 16100 16207 16208 40 41 42 43\nFiles = p.ini\n" +
                          test::TexSection(16000, "bg.tga", BackgroundFrames()) +
                          test::TexSection(kWaxId, "wax.tga", {"0 0 24 24"}) +
                          test::TexSection(16207, "wax.tga", {"0 0 24 24"}) +
                          test::TexSection(16208, "wax.tga", {"0 0 24 24"});
        // The scroll bar: a 12-pixel groove and three buttons.
        for (int id = 40; id < 44; ++id) ini += test::TexSection(id, "wax.tga", {"0 0 12 12"});
        // Sizes of the up, down and scroll buttons, in the order of the button numbers that
        // section VQSCROLLBAR1 refers to.
        const char* sizes[] = {"12 12", "12 12", "12 20"};
        for (int b = 0; b < 3; ++b)
            ini += "[Button" + std::to_string(b + 1) + "]\nMotion = -1\nSize = " + sizes[b] + "\nNeutral = -1\n"
                   "Disable = -1\nPressed = -1\nHover = -1\n";
        ini += "[VQSCROLLBAR1]\nUpButtonID = 1\nDownButtonID = 2\nScrollButtonID = 3\nFiles = p.ini\n"
               "BackgroundTexID = 40\n"
               "[TEXCOL0]\nCount = 1\nFileMask0 = deco_*.tga\n"
               "[DialogBG0]\nTexID = 16000\nAlphaPixels = 4\nTileSize = 16\n";
        // These values are shared by all five sections, so a failed load can be put down to the
        // one setting in which a section differs. They must agree with the constants at the top.
        const std::string common = "TextXOffset = 8\nTextYOffset = 6\nMinXSize = 96\nXReserved = 24\nYReserved = 20\n"
                                   "WaxFontID = 2\nWaxInnerCircle = 10\nTownWaxBase = 16200\n";
        ini += "[Parchment0]\nFiles = p.ini\n" + common + "WaxTexID = 16100\nScrollbarID = 1\nDecoLettersCol = 0\n";
        // Each of these lacks one thing the parchment needs.
        ini += "[Parchment1]\nFiles =\n" + common + "WaxTexID = 16100\nScrollbarID = 1\nDecoLettersCol = 0\n";
        ini += "[Parchment2]\nFiles = p.ini\n" + common + "WaxTexID = 999\nScrollbarID = 1\nDecoLettersCol = 0\n";
        ini += "[Parchment3]\nFiles = p.ini\n" + common + "WaxTexID = 16100\nScrollbarID = 1\nDecoLettersCol = 5\n";
        ini += "[Parchment4]\nFiles = p.ini\n" + common + "WaxTexID = 16100\nScrollbarID = 7\nDecoLettersCol = 0\n";
        dir.Write("p.ini", ini);
        ASSERT_TRUE(g_ResourceTable.LoadTexList("p.ini", 16000));
        CDialogBG::LoadBackground("p.ini", 0);
        // The parchment is drawn on this paper and measured in its tiles, so there is no point in
        // going on when the background cannot be used.
        ASSERT_TRUE(CDialogBG::IsBackgroundUsable());
        InterfaceRand().Seed(3);

        CButtonTemplates& templates = SharedButtonTemplates();
        // Sizes are given directly, without a button script. The close button's 16 pixels matter
        // most for the sums below: the space kept for it is one and a half times its width, 24.
        for (int i = 0; i < 5; ++i) templates.Get(i).SetSize(kTemplateWidths[i], 14, 0);
        templates.Get(CButtonTemplates::kClose).SetSize(kCloseSize, kCloseSize, 0);
        for (int i = 0; i < CButtonTemplates::kCount; ++i) templates.Get(i).SetVisible(true);

        // The view area is static and one test moves it. Setting it here brings each test back to
        // a view that starts at 0, 0.
        CDialogParchment::SetViewArea(kView);
        screen.SetSize(400, 300, 1);
        screen.SetPos3({0, 0, 800});
        g_ScreenList.SetGameScreen(&screen);
        parchment.SetMetrics(&metrics);

        // Two merchants with names of their own, three towns (table rows 7,
        // 8 and 9).
        CGameState& state = TheSession().MutableState();
        // The towns get world indices 0 to 2 but table rows 7 to 9. Keeping the two apart shows
        // whether a seal is looked up by row or by index.
        for (int t = 7; t < 10; ++t) state.world.AppendTown(static_cast<uint8_t>(t), 0, state.names);
        for (int m = 0; m < 2; ++m) {
            state.world.AddMerchant(0, 0, 1, 2);
            CMerchant& merchant = *state.world.GetMerchant(static_cast<uint16_t>(m));
            // Adding a name fills in the merchant's two name indices, which the next two calls
            // then use to store the text. The calls therefore cannot change places. Merchant 1
            // becomes Hinrich Vroom, whose initials the seal test expects.
            ASSERT_TRUE(state.names.AddCustomName(&merchant.firstNameIndex, &merchant.familyNameIndex,
                                                  static_cast<uint32_t>(m), true));
            state.names.SetCustomName(0, merchant.firstNameIndex, m == 0 ? "Albrecht" : "Hinrich");
            state.names.SetCustomName(2, merchant.familyNameIndex, m == 0 ? "Castorp" : "Vroom");
        }
    }
    void TearDown() override {
        // The parchment is reset first, while the screen it may still stand on is registered.
        parchment.Reset();
        g_ScreenList.SetGameScreen(nullptr);
        SharedButtonTemplates().Clear();
        // SetUp fetches its merchants by the indices 0 and 1 and counts on towns starting at 0, so
        // the world must be empty again for the next test.
        TheSession().ResetGameState();
        g_ResourceTable.Clear();
        g_ScriptCache.Clear();
    }

    // Loads section 0 and shows a request.
    void ShowLoaded(CParchmentDesc request) {
        ASSERT_TRUE(parchment.Load("p.ini", 0));
        parchment.Show(std::move(request));
    }

    test::TempDir dir{true};
    test::MessageBoxRecorder boxes;
    test::FixedMetrics metrics{6};
    CScreen screen;
    CDialogParchment parchment;
};

CParchmentDesc Request(std::string text, std::vector<std::string> captions = {}) {
    CParchmentDesc d;
    d.text = std::move(text);
    d.captions = std::move(captions);
    return d;
}

// Each word with its blank has eight letters, so 48 pixels in these metrics. Texts for line
// breaking can be sized by the number of words.
std::string Words(int count) {
    std::string s;
    for (int i = 0; i < count; ++i) s += "palabra ";
    return s;
}

// Without a given width the height follows from the width, at 0.4 of it in whole tiles: 128 gives
// 51.2 and so 48, and 400 gives 160. With a given width the height follows from the text: one line
// and the reserve are 10 + 20 = 30, rounded up to 32, and a scroll adds two tiles for 64.
TEST_F(DialogParchmentTest, SizesToTheTextInWholeTiles) {
    // Font 0 lines are 10 high; the text is broken for the width less 24.
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> captions;
        CDialogBG::Style style;
        uint16_t width;
        int w, h;   // the paper
        bool bar;
    };
    const Case cases[] = {
        // A line shrinks the question to MinXSize (96) in whole tiles.
        {"one line", "Hola", {}, CDialogBG::kPlain, 0, 96, 32, false},
        // Two 46-pixel buttons and the close space (24) need 116: 128.
        {"one line, buttons", "Hola", {"Si", "No"}, CDialogBG::kPlain, 0, 128, 48, false},
        // Too long for the largest question of the view: the largest, scrolled.
        {"long", Words(200), {}, CDialogBG::kPlain, 0, 400, 160, true},
        // A width rounds up to tiles; the height to the text's tiles.
        {"width", "Hola", {}, CDialogBG::kPlain, 100, 112, 32, false},
        // A scroll adds a tile above and below the text.
        {"scroll width", "Hola", {}, CDialogBG::kScroll, 100, 112, 64, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CParchmentDesc d = Request(c.text, c.captions);
        d.style = c.style;
        d.width = c.width;
        ShowLoaded(std::move(d));
        ASSERT_TRUE(parchment.IsShown());
        EXPECT_EQ(parchment.GetPaperWidth(), c.w);
        EXPECT_EQ(parchment.GetHeight(), c.h);
        EXPECT_EQ(parchment.GetTilesAcross(), c.w / kTile);
        EXPECT_EQ(parchment.GetScrollList().IsBarShown(), c.bar);
        EXPECT_EQ(parchment.GetScrollList().m_scrollbar.IsVisible(), c.bar);
        // Centred in the view, the paper's left on a multiple of 4; a scroll
        // is two rollers wider and its paper starts one roller in.
        const int rw = c.style == CDialogBG::kScroll ? kRoller : 0;
        // The widths used here all centre on a multiple of 4, for example (400 - 96) / 2 = 152, so
        // the shift tested below does not enter these cases.
        const int paperX = (kView.Width() - c.w) / 2;
        EXPECT_EQ(parchment.GetX(), paperX - rw);
        EXPECT_EQ(parchment.GetWidth(), c.w + 2 * rw);
        EXPECT_EQ(parchment.GetTextRect().left, paperX + kTextX);
        EXPECT_EQ(parchment.GetTextRect().top, parchment.GetY() + (rw ? kTile : 0) + kTextY);
        // The reserve is taken from the paper, not from the whole width, so a scroll's rollers do
        // not narrow the text.
        EXPECT_EQ(parchment.GetTextWidth(), c.w - kXReserved);
        parchment.Close();
    }
}

// The remainder is added to the left edge once; the edge is not rounded. A view starting at 1
// centres the paper at 153, whose remainder 1 makes it 154, and one starting at 3 gives 155 and
// then 158. The result need not be a multiple of 4.
TEST_F(DialogParchmentTest, TheLeftEdgeMovesRightByItsRemainderOfFour) {
    // A 96-pixel question centred in a 400-pixel view that starts at `left`.
    for (auto [left, x] : std::vector<std::pair<int, int>>{{0, 152}, {1, 154}, {2, 156}, {3, 158}, {5, 158}}) {
        SCOPED_TRACE(left);
        CDialogParchment::SetViewArea(Rect{left, 0, left + 400, 300});
        ShowLoaded(Request("Hola"));
        EXPECT_EQ(parchment.GetX(), x);
        parchment.Close();
    }
}

TEST_F(DialogParchmentTest, ItsPaperInsideTheSoftBorderIsCutFromTheClip) {
    // AlphaPixels 4; a scroll keeps its rollers in the clip too.
    for (CDialogBG::Style style : {CDialogBG::kPlain, CDialogBG::kScroll}) {
        SCOPED_TRACE(static_cast<int>(style));
        CParchmentDesc d = Request("Hola");
        d.style = style;
        ShowLoaded(std::move(d));
        const int rw = style == CDialogBG::kScroll ? kRoller : 0;
        // The cut keeps 4 pixels at the left, right and bottom but just 2 at the top, and on a
        // scroll the roller's 6 more on each side. The sides differ, so the rectangle cannot be
        // replaced by one even inset.
        const Rect cut{parchment.GetX() + 4 + rw, parchment.GetY() + 2,
                       parchment.GetX() + parchment.GetWidth() - 4 - rw, parchment.GetY() + parchment.GetHeight() - 4};
        const int clipper = rdx_GetRectClipper();
        rdx_SetActiveClipper(clipper);
        // The clip starts as the whole view in region mode, and ExcludeFromClip then takes its
        // rectangle out. With an empty region the strips tested below could not be found in it.
        rdx_Set2dClippingMode(kRdxClipRegion);
        rdx_AddClipRect_4i(0, 0, 400, 300);
        parchment.ExcludeFromClip();
        auto in = [](int l, int t, int r, int b) {
            const RdxRect rect{l, t, r, b};
            return rdx_IsRectInClippingRegion(&rect) != 0;
        };
        EXPECT_FALSE(in(cut.left, cut.top, cut.right, cut.bottom));
        // Four strips one pixel thick, one along each edge, must still be in the region. They
        // catch a cut that reaches even a single pixel too far on any side.
        EXPECT_TRUE(in(cut.left - 1, cut.top, cut.left, cut.bottom));
        EXPECT_TRUE(in(cut.right, cut.top, cut.right + 1, cut.bottom));
        EXPECT_TRUE(in(cut.left, cut.top - 1, cut.right, cut.top));
        EXPECT_TRUE(in(cut.left, cut.bottom, cut.right, cut.bottom + 1));
        // Clipping mode and active clipper are global to the library, so they are put back on each
        // pass before the next parchment is shown.
        rdx_ResetClipper();
        rdx_Set2dClippingMode(kRdxClipRect);
        rdx_FreeRectClipper(clipper);
        parchment.Close();
    }
}

TEST_F(DialogParchmentTest, AFittingTextTakesTheSmallestQuestionThatHoldsIt) {
    ShowLoaded(Request(Words(40)));
    const int line = 10, w = parchment.GetPaperWidth(), h = parchment.GetHeight();
    // The height needed is 10 for each line plus the bottom reserve of 20; eight lines, for
    // example, need 100.
    const int needed = parchment.GetLayout().GetLineCount() * line + kYReserved;
    EXPECT_LE(needed, h);
    EXPECT_FALSE(parchment.GetScrollList().IsBarShown());
    EXPECT_EQ(w % kTile, 0);
    // The height is 0.4 of the width, cut down to whole tiles. A paper 288 wide gives 115.2 and so
    // 112, while 272 gives 108.8 and so 96.
    EXPECT_EQ(h, static_cast<int>(w * 0.4f / kTile) * kTile);
    // One tile narrower would not hold it.
    CTextLayout narrower;
    narrower.SetMetrics(&metrics);
    narrower.BreakLines(Words(40), w - kTile - kXReserved);
    EXPECT_GT(narrower.GetLineCount() * line + kYReserved, static_cast<int>((w - kTile) * 0.4f / kTile) * kTile);
}

TEST_F(DialogParchmentTest, CaptionsChooseTheirTemplateAndTheGapsAreEqual) {
    // The pairs stand on both sides of each limit, because a caption exactly as wide as the limit
    // still takes the smaller template: 16 gives template 0 and 17 gives template 1.
    for (auto [width, index] : std::vector<std::pair<int, int>>{
             {0, 0}, {16, 0}, {17, 1}, {32, 1}, {33, 2}, {48, 2}, {49, 3}, {96, 3}, {97, 4}, {400, 4}})
        EXPECT_EQ(CButtonTemplates::ForCaptionWidth(width), index) << width;

    // Captions of 0, 1, 5, 13 and 20 letters, with the two blanks (12).
    const std::vector<std::string> captions = {"", "S", "Acaso", "Nunca jamas x", "Por todos los santos!"};
    CParchmentDesc d = Request("Hola", captions);
    // The five buttons take 398 pixels and the close button's space 24, together 422, which is
    // more than the 400 of the view. A width of 640 is asked for so that they can stand in one
    // row.
    d.width = 640;
    ShowLoaded(std::move(d));
    ASSERT_EQ(parchment.GetButtonCount(), 5);
    const int expected[] = {30, 46, 62, 110, 150};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(parchment.GetButton(i).GetWidth(), expected[i]) << i;
        EXPECT_EQ(parchment.GetButton(i).GetText(), captions[static_cast<size_t>(i)]);
    }
    const int paperX = parchment.GetX(), w = parchment.GetPaperWidth();
    const int closeSpace = kCloseSize + kCloseSize / 2;
    // Six equal gaps, one before each button and one after the last, share what remains. On a
    // paper 640 wide that is 218 / 6 = 36, and the two pixels left over by the division stay at
    // the right.
    const int gap = (w - closeSpace - (30 + 46 + 62 + 110 + 150)) / 6;
    int x = paperX;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(parchment.GetButton(i).GetX() - x, gap) << i;
        x = parchment.GetButton(i).GetX() + parchment.GetButton(i).GetWidth();
    }
    CKestrelButton& close = parchment.GetCloseButton();
    EXPECT_EQ(close.GetX(), paperX + w - kCloseSize - closeSpace / 4);
    // All on one row in the bottom reserve.
    const int row = parchment.GetY() + parchment.GetHeight() - kYReserved + (kYReserved - kCloseSize) / 2;
    EXPECT_EQ(close.GetY(), row);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(parchment.GetButton(i).GetY(), row);
}

TEST_F(DialogParchmentTest, ANewRequestClosesTheShownOneAndItsCallbackHearsZeroFirst) {
    std::vector<std::string> heard;
    CParchmentDesc first = Request("Primera");
    // This callback runs inside the Show of the second request and calls Show itself. The nested
    // request is shown and then closed with 0 in its turn, so the request passed to the outer Show
    // is the one that remains. The recorded text also proves that the parchment is already closed
    // when a callback runs.
    first.callback = [&](int result) {
        heard.push_back("first " + std::to_string(result) + (parchment.IsShown() ? " shown" : " closed"));
        // The callback asks the next question itself.
        CParchmentDesc next = Request("Siguiente");
        next.callback = [&](int r) { heard.push_back("next " + std::to_string(r)); };
        parchment.Show(std::move(next));
    };
    ShowLoaded(std::move(first));
    CParchmentDesc second = Request("Segunda", {"Si"});
    second.callback = [&](int result) { heard.push_back("second " + std::to_string(result)); };
    parchment.Show(std::move(second));
    EXPECT_EQ(heard, (std::vector<std::string>{"first 0 closed", "next 0"}));
    ASSERT_TRUE(parchment.IsShown());
    ASSERT_EQ(parchment.GetLayout().GetLineCount(), 1);
    EXPECT_EQ(parchment.GetLayout().GetLines()[0].runs[0].text, "Segunda");
    // Three requests have used the same parchment, so an entry or a child left behind by an
    // earlier one would show up in this count and in the child count below.
    EXPECT_EQ(CParchmentBase::GetOpenList().size(), 1u);
    // The parchment, its answer, its close button and the scroll bar's four
    // parts, once each.
    EXPECT_GE(screen.IndexOfChild(&parchment), 0);
    EXPECT_EQ(screen.GetChildCount(), 7);
    // A plain Close gives 0. It has to happen before the test ends, because the callback writes to
    // heard, a local that the fixture's parchment would outlive.
    parchment.Close();
    EXPECT_EQ(heard.back(), "second 0");
}

// Answer i gives 10 + i, which keeps answers apart from 0, the result of every other way to close.
// A request with canClose false refuses the close button and Escape but still accepts its answers.
TEST_F(DialogParchmentTest, AnswersGiveTenPlusTheirIndexAndClosingNeedsLeave) {
    struct Case {
        const char* what;
        int buttons;
        bool canClose;
        int action;  // 0..n-1 answer i, -1 close button, -2 Escape or right click
        int result;  // -1: stays open
    };
    const Case cases[] = {
        {"first answer", 2, false, 0, 10}, {"second answer", 2, true, 1, 11}, {"third", 3, true, 2, 12},
        {"close button", 2, true, -1, 0},  {"close refused", 2, false, -1, -1}, {"escape", 1, true, -2, 0},
        {"escape refused", 1, false, -2, -1}, {"no buttons: close", 0, true, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> captions;
        for (int i = 0; i < c.buttons; ++i) captions.push_back("B" + std::to_string(i));
        CParchmentDesc d = Request("Pregunta", captions);
        d.canClose = c.canClose;
        std::vector<int> heard;
        d.callback = [&](int r) {
            heard.push_back(r);
            // The result is stored before the callback runs, so a callback may read it from the
            // parchment as well as from its argument.
            EXPECT_EQ(parchment.GetResult(), r);
        };
        ShowLoaded(std::move(d));
        ASSERT_EQ(parchment.GetButtonCount(), c.buttons);
        // The close button is on the screen even when closing is refused. The refusal therefore
        // has to come from the click's handling, not from a missing button.
        EXPECT_GE(screen.IndexOfChild(&parchment.GetCloseButton()), 0);
        if (c.action >= 0) ClickCentre(screen, parchment.GetButton(c.action));
        else if (c.action == -1) ClickCentre(screen, parchment.GetCloseButton());
        // Escape and the right click act through CloseTop, which takes effect at once. Clicks are
        // given a screen update before the outcome is checked.
        if (c.action == -2) CParchmentBase::CloseTop();
        else screen.Update();
        if (c.result < 0) {
            EXPECT_TRUE(parchment.IsShown());
            EXPECT_TRUE(heard.empty());
            // Refusing to close binds the player, not the program. The call also clears the screen
            // for the checks that follow, and its 0 is why the later comparison turns an expected
            // -1 into 0.
            parchment.CloseWithResult(0);  // the program may always close it
        } else {
            EXPECT_FALSE(parchment.IsShown());
            EXPECT_EQ(heard, std::vector<int>{c.result});
        }
        EXPECT_EQ(screen.GetChildCount(), 0);
        // The callback is dropped once it has been called, so closing the next request cannot
        // report to this one's list, which ends with the loop pass.
        EXPECT_FALSE(parchment.GetCallback());
        // The result stays for the callbacks until the next close.
        parchment.Show(Request("Otra"));
        EXPECT_EQ(parchment.GetResult(), std::max(c.result, 0));
        parchment.Close();
    }
}

// The value 255 means no merchant or no town. A merchant takes precedence over the given letters,
// and an index beyond the world leaves the seal empty and does not fall back on them: merchant 2
// with X and Y shows nothing.
TEST_F(DialogParchmentTest, SealsFromTheMerchantTheLettersOrTheTown) {
    struct Case {
        const char* what;
        uint8_t merchant, letter1, letter2, town;
        char shown1, shown2;
        int townPicture;  // 0: none
    };
    const Case cases[] = {
        {"letters", 255, 'G', 'L', 255, 'G', 'L', 0},
        {"merchant overrides", 1, 'X', 'Y', 255, 'H', 'V', 0},
        {"town alone", 255, 0, 0, 1, 0, 0, kTownWaxBase + 8},
        {"letters and town", 255, 'G', 'L', 0, 'G', 'L', kTownWaxBase + 7},
        // Beyond the world: no seal, and no table is read past its end.
        {"merchant beyond", 2, 'X', 'Y', 255, 0, 0, 0},
        {"merchant 254", 254, 'X', 'Y', 255, 0, 0, 0},
        {"town beyond", 255, 0, 0, 3, 0, 0, 0},
        {"town 254", 255, 0, 0, 254, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::RecordingPainter painter;
        CParchmentDesc d = Request("Carta");
        d.sealMerchant = c.merchant;
        d.sealLetter1 = c.letter1;
        d.sealLetter2 = c.letter2;
        d.sealTown = c.town;
        ShowLoaded(std::move(d));
        // Either part is enough for a seal. When both are present, the wax with its letters and
        // the town's picture are drawn at the same place.
        const bool seal = c.shown1 != 0 || c.townPicture != 0;
        EXPECT_EQ(parchment.IsSealShown(), seal);
        EXPECT_EQ(parchment.GetSealLetter(0), c.shown1);
        EXPECT_EQ(parchment.GetSealLetter(1), c.shown2);
        // The seal needs more room below the text than YReserved (6 + 24,
        // and the offset again on plain paper).
        EXPECT_EQ(parchment.GetBottomReserve(), seal ? kTextY + kSeal + kTextY : kYReserved);
        parchment.Draw(kRdxBackBuffer, Point3{});
        const Point3 at = parchment.GetSealPos();
        // The wax and the town pictures come from the same image file, so they are told apart by
        // their texture. The town alone must show its own texture and none of the general wax.
        const int waxTexture = g_ResourceTable.FindByID(kWaxId)->GetTexture();
        const auto wax = std::count_if(painter.pictures.begin(), painter.pictures.end(),
                                       [&](const test::PaintedPicture& p) { return p.texture == waxTexture; });
        EXPECT_EQ(wax, c.shown1 ? 1 : 0);
        std::vector<test::PaintedText> letters;
        for (const auto& t : painter.texts)
            if (t.font == 2) letters.push_back(t);
        if (c.shown1) {
            EXPECT_EQ(at.x, parchment.GetX() + kTextX);
            // Centred in the bottom reserve, lifted by the text's offset.
            EXPECT_EQ(at.y, parchment.GetY() + parchment.GetHeight() + (36 - kSeal) / 2 - 36 - kTextY);
            // The monogram about the seal's centre: the first letter higher
            // and left, the second lower and right (font 2 is 14 high).
            ASSERT_EQ(letters.size(), 2u);
            const int cx = at.x + kSeal / 2, cy = at.y + kSeal / 2;
            EXPECT_EQ(letters[0].text, std::string(1, c.shown1));
            EXPECT_EQ(letters[0].mode, 1);
            EXPECT_EQ(letters[0].x, cx - 3);
            EXPECT_EQ(letters[0].y, cy - 8);
            EXPECT_EQ(letters[1].text, std::string(1, c.shown2));
            EXPECT_EQ(letters[1].mode, 2);
            EXPECT_EQ(letters[1].x, cx + 3);
            EXPECT_EQ(letters[1].y, cy - 4);
        } else {
            EXPECT_TRUE(letters.empty());
        }
        if (c.townPicture) {
            const int texture = g_ResourceTable.FindByID(c.townPicture)->GetTexture();
            const auto it = std::find_if(painter.pictures.begin(), painter.pictures.end(),
                                         [&](const test::PaintedPicture& p) { return p.texture == texture; });
            ASSERT_NE(it, painter.pictures.end());
            EXPECT_EQ(it->dx, at.x);
            EXPECT_EQ(it->dy, at.y);
            EXPECT_EQ(it->w, kSeal);
        }
        parchment.Close();
    }
}

// On plain paper the reserve is 36 and the seal is lifted by the text offset of 6. On a scroll the
// reserve is 30 and the lift a whole tile. The seal's top is then 36 or 30 - 3 + 16 = 43 above the
// lower edge.
TEST_F(DialogParchmentTest, OnAScrollTheButtonsAndTheSealStandATileHigher) {
    struct Case {
        CDialogBG::Style style;
        int reserve;  // the seal's height and the offset, once more on plain paper
        int lift;
    };
    for (const Case& c : {Case{CDialogBG::kPlain, kTextY + kSeal + kTextY, kTextY},
                          Case{CDialogBG::kScroll, kTextY + kSeal, kTile}}) {
        SCOPED_TRACE(static_cast<int>(c.style));
        CParchmentDesc d = Request("Carta", {"Si"});
        d.style = c.style;
        d.sealLetter1 = 'A';
        ShowLoaded(std::move(d));
        const int rw = c.style == CDialogBG::kScroll ? kRoller : 0;
        const int bottom = parchment.GetY() + parchment.GetHeight();
        const int scrollLift = c.style == CDialogBG::kScroll ? kTile : 0;
        EXPECT_EQ(parchment.GetBottomReserve(), c.reserve);
        // On plain paper the close button's top is 36 - 10 = 26 above the lower edge. On a scroll
        // it is 30 - 7 + 16 = 39, as the extra tile at the bottom pushes the row up.
        EXPECT_EQ(parchment.GetCloseButton().GetY(), bottom - c.reserve + (c.reserve - kCloseSize) / 2 - scrollLift);
        EXPECT_EQ(parchment.GetButton(0).GetY(), parchment.GetCloseButton().GetY());
        EXPECT_EQ(parchment.GetSealPos().x, parchment.GetX() + rw + kTextX);
        EXPECT_EQ(parchment.GetSealPos().y, bottom + (c.reserve - kSeal) / 2 - c.reserve - c.lift);
        // The answer stands right of the seal.
        EXPECT_GT(parchment.GetButton(0).GetX(), parchment.GetSealPos().x + kSeal);
        parchment.Close();
    }
}

// A failed load gives one message that names both the section and the missing part. The parchment
// can still be shown and closed, so a caller that waits for its callback is not left without an
// answer; it just has nothing to see.
TEST_F(DialogParchmentTest, MissingSettingsFailTheLoadAndNothingIsDrawn) {
    struct Case {
        int section;
        const char* named;
    };
    for (const Case& c : {Case{1, "Files"}, Case{2, "wax"}, Case{3, "TEXCOL5"}, Case{4, "VQSCROLLBAR7"}}) {
        SCOPED_TRACE(c.section);
        boxes.texts.clear();
        test::RecordingPainter painter;
        EXPECT_FALSE(parchment.Load("p.ini", c.section));
        ASSERT_EQ(boxes.texts.size(), 1u);
        EXPECT_NE(boxes.texts[0].find("Parchment" + std::to_string(c.section)), std::string::npos) << boxes.texts[0];
        EXPECT_NE(boxes.texts[0].find(c.named), std::string::npos) << boxes.texts[0];
        // Starts at a value no result takes, which separates a callback that was never called from
        // one that heard 0.
        int heard = -1;
        CParchmentDesc d = Request("Carta", {"Si"});
        // The letter asks for a seal on purpose, so that wax or letters drawn in spite of the
        // failed settings would be recorded.
        d.sealLetter1 = 'A';
        d.callback = [&](int r) { heard = r; };
        EXPECT_TRUE(parchment.Show(std::move(d)));
        parchment.Draw(kRdxBackBuffer, Point3{});
        EXPECT_TRUE(painter.pictures.empty());
        EXPECT_TRUE(painter.texts.empty());
        parchment.Close();
        EXPECT_EQ(heard, 0);
        // Puts the parchment back to its state before loading, so the next section's failure does
        // not rest on what this one left.
        parchment.Reset();
    }
}

TEST_F(DialogParchmentTest, TheTextIsDrawnFromTheScrolledLine) {
    test::RecordingPainter painter;
    ShowLoaded(Request(Words(200)));
    CScrollList& list = parchment.GetScrollList();
    // Two hundred words are far more than the largest question holds, and the bar must be there
    // before its position can mean anything.
    ASSERT_TRUE(list.IsBarShown());
    parchment.Draw(kRdxBackBuffer, Point3{});
    ASSERT_FALSE(painter.texts.empty());
    const int top = parchment.GetTextRect().top;
    EXPECT_EQ(painter.texts.front().y, top);
    // Three lines down: the first line drawn is the fourth.
    list.m_scrollbar.SetPosition(30);
    parchment.Update();
    painter.Clear();
    parchment.Draw(kRdxBackBuffer, Point3{});
    // (The line scrolled out may still be drawn, clipped, above the top.)
    const auto at = std::find_if(painter.texts.begin(), painter.texts.end(),
                                 [&](const test::PaintedText& t) { return t.y == top; });
    ASSERT_NE(at, painter.texts.end());
    EXPECT_LE(painter.texts.front().y, top);
    EXPECT_EQ(at->text, parchment.GetLayout().GetLines()[3].runs[0].text);
    // Lines stop at the bottom of the text rectangle.
    EXPECT_LT(painter.texts.back().y, parchment.GetTextRect().bottom);
}

} // namespace
} // namespace velmora
