// The chat line of the running game on the generated data set: Enter opens
// it along the bottom of the town view, the player types into it (through
// the main window's SDL text as well), and Enter again sends the text in
// pieces of fourteen characters, byte for byte; Esc and the right button
// close it unsent.
#include "gamescreen/DataSetGame.h"
#include "2DLib/FrameClock.h"
#include "2DLib/KestrelEditBox.h"
#include "2DLib/RDXFont.h"
#include "2DLib/RDXWnd.h"
#include "common/Cp1252.h"
#include "gamescreen/GameWindows.h"
#include "parchments/ChatInputLine.h"
#include "parchments/DialogParchment.h"
#include "session/GameSession.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "townview/LightningView.h"
#include "ui/WindowRegistry.h"

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {
namespace {

// The keyboard of the tests: each character its own key.
class CharKeyboard : public IEditKeyboard {
public:
    int KeyToChar(int key) override { return chars.count(key) ? chars[key] : 0; }
    bool QueryKey(int key) override { return held.count(key) > 0; }
    std::map<int, int> chars;
    std::set<int> held;
};

// The main window, fed with SDL's events as a desktop sends them.
class TypingWindow : public CRDXWnd {
public:
    using CRDXWnd::Translate;
};

class ChatLineTest : public test::DataSetGameFixture {
protected:
    void SetUp() override {
        DataSetGameFixture::SetUp();
        SetEditKeyboard(&keys);
        ASSERT_TRUE(screen.Init());
        m_seen = TheSession().OutgoingCount();
    }
    void TearDown() override {
        SetEditKeyboard(nullptr);
        CKestrelEditBox::s_hasFocus = false;
        std::fill(std::begin(g_KeyState), std::end(g_KeyState), 0);
        DataSetGameFixture::TearDown();
    }
    CChatInputLine& Line() { return screen.GetChatLine(); }
    // Enter as the player presses it: the box commits, then the screen acts.
    void Enter() {
        keys.held.insert(kEditKeyReturn);
        screen.OnKeyDown(kVkReturn, 1, 0);
        keys.held.erase(kEditKeyReturn);
    }
    // Each character through a key of its own; true when the box took it.
    bool Type(char c) {
        const int key = 0x1000 + static_cast<unsigned char>(c);
        keys.chars[key] = static_cast<unsigned char>(c);
        const size_t before = Line().GetText().size();
        screen.OnKeyDown(key, 1, 0);
        return Line().GetText().size() == before + 1;
    }
    void Type(std::string_view text) {
        for (char c : text) Type(c);
    }
    // The commands queued since the last look.
    std::vector<CGameCommand> Queued() {
        std::vector<CGameCommand> out;
        CGameSession& s = TheSession();
        for (uint16_t i = m_seen; i < s.OutgoingCount(); ++i) out.push_back(s.outgoing[i]);
        m_seen = s.OutgoingCount();
        return out;
    }
    static int Width(const std::string& text) { return GetFont(CChatInputLine::kFont).GetTextWidth(text); }

    CharKeyboard keys;
    uint16_t m_seen = 0;
};

TEST_F(ChatLineTest, EnterOpensTheBarAlongTheViewsBottomAndEnterSendsIt) {
    ASSERT_NE(FindWindow<CLightningView>(), nullptr);
    CLightningView& view = *FindWindow<CLightningView>();
    CChatInputLine& line = Line();
    CKestrelEditBox& box = line.GetEditBox();
    EXPECT_FALSE(line.IsVisible());
    EXPECT_FALSE(line.IsOpen());
    EXPECT_EQ(line.GetClassName(), "CParchmentBase");
    EXPECT_EQ(box.GetFont(), CChatInputLine::kFont);

    // A view standing right of the screen's edge still has the bar from x 0
    // and as wide as itself.
    for (int viewX : {0, 30}) {
        SCOPED_TRACE(viewX);
        view.SetPos(viewX, view.GetY());
        Enter();
        ASSERT_TRUE(line.IsVisible());
        EXPECT_TRUE(line.IsOpen());
        EXPECT_EQ(CParchmentBase::GetTop(), &line);
        EXPECT_EQ(line.GetX(), 0);
        EXPECT_EQ(line.GetY(), view.GetY() + view.GetHeight() - CChatInputLine::kBarHeight);
        EXPECT_EQ(line.GetZ(), CChatInputLine::kBarDepth);
        EXPECT_EQ(line.GetWidth(), view.GetWidth());
        EXPECT_EQ(line.GetHeight(), CChatInputLine::kBarHeight);
        EXPECT_EQ(box.GetX(), 0);
        EXPECT_EQ(box.GetY(), line.GetY());
        EXPECT_EQ(box.GetWidth(), view.GetWidth());
        EXPECT_EQ(box.GetHAlign(), CKestrelTextBox::kLeft);
        EXPECT_TRUE(box.IsVisible());
        EXPECT_GE(screen.IndexOfChild(&box), 0);
        EXPECT_EQ(screen.GetFocusChild(), &box);
        EXPECT_TRUE(box.HasKeyFocus());
        EXPECT_EQ(line.GetText(), "");

        Type("Hola");
        Enter();
        EXPECT_FALSE(line.IsVisible());
        EXPECT_FALSE(line.IsOpen());
        EXPECT_LT(screen.IndexOfChild(&box), 0);
        EXPECT_LT(screen.IndexOfChild(&line), 0);
        EXPECT_FALSE(box.HasKeyFocus());
        EXPECT_FALSE(CKestrelEditBox::s_hasFocus);
        const std::vector<CGameCommand> sent = Queued();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].id, kChatLine);
        EXPECT_EQ(CGameCommand::Byte(sent[0].a1, 0), static_cast<uint8_t>(TheSession().ownSlot));
        EXPECT_EQ(CGameCommand::Byte(sent[0].a1, 1), static_cast<uint8_t>(TheSession().State().seat.localMerchant));
        EXPECT_EQ(sent[0].TextPiece(6, 14), "Hola");
    }
    view.SetPos(0, view.GetY());
}

TEST_F(ChatLineTest, TextsLeaveInPiecesOfFourteenByteForByte) {
    const std::string thirty = "Arenques de Bergen a buen prec";
    const std::string fourteen = "Sal de Lunebur";
    struct Case {
        std::string text;
        std::vector<std::string> pieces;
        bool asksForPlayers;
    };
    const Case cases[] = {
        {"Hola", {"Hola"}, false},
        {thirty, {thirty.substr(0, 14), thirty.substr(14, 14), "ec"}, false},
        {fourteen, {fourteen, ""}, false},
        {fourteen + fourteen, {fourteen, fourteen, ""}, false},
        {"#Players", {"#Players"}, true},
        {"#Players!", {"#Players!"}, false},
        // Markup and format characters are plain text on every machine.
        {"\\t16063_ %s", {"\\t16063_ %s"}, false},
        {"%d%n{|}\\h%u_", {"%d%n{|}\\h%u_"}, false},
        {"", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Enter();
        ASSERT_TRUE(Line().IsVisible());
        Type(c.text);
        ASSERT_EQ(Line().GetText(), c.text);
        Enter();
        const std::vector<CGameCommand> sent = Queued();
        size_t at = 0;
        if (c.asksForPlayers) {
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent[0], CGameCommand(kRequestPlayerList, TheSession().ownSlot, 0, 0, 0));
            at = 1;
        }
        ASSERT_EQ(sent.size(), at + c.pieces.size());
        std::string joined;
        for (size_t i = 0; i < c.pieces.size(); ++i) {
            const CGameCommand& cmd = sent[at + i];
            EXPECT_EQ(cmd.id, kChatLine);
            EXPECT_EQ(cmd.TextPiece(6, 14), c.pieces[i]) << i;
            const std::array<uint8_t, 16> bytes = cmd.ArgBytes();
            // Record bytes 6 on (argument bytes 2 on) hold the piece as typed,
            // a short one ended by its zero.
            EXPECT_EQ(std::memcmp(bytes.data() + 2, c.pieces[i].data(), c.pieces[i].size()), 0) << i;
            if (c.pieces[i].size() < 14) {
                EXPECT_EQ(bytes[2 + c.pieces[i].size()], 0) << i;
            }
            joined += c.pieces[i];
        }
        EXPECT_EQ(joined, c.text);
    }
}

TEST_F(ChatLineTest, TakesNameAndPunctuationCharactersNoWiderThanTheView) {
    Enter();
    ASSERT_TRUE(Line().IsVisible());
    struct Case {
        char c;
        bool taken;
    };
    std::vector<Case> cases = {{'a', true},  {'Z', true},   {'0', true},  {' ', true},  {'-', true},
                               {'%', true},  {'\\', true},  {'{', true},  {'|', true},  {'"', true},
                               {'!', true},  {'}', true},   {'~', true},  {'@', false}, {'^', false},
                               {'`', false}, {'\t', false}, {'\x01', false}};
    for (char c : "ñÑßÄÁéü§"_cp) cases.push_back({c, true});
    for (char c : "çÇ€¿àúÿ"_cp) cases.push_back({c, false});
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(c.c)));
        Line().GetEditBox().SetText("");
        EXPECT_EQ(Type(c.c), c.taken);
    }

    // Wide letters up to the view's width: the one that would reach it is
    // refused, and the text stays narrower than the view.
    Line().GetEditBox().SetText("");
    const int viewWidth = FindWindow<CLightningView>()->GetWidth();
    int typed = 0;
    while (typed < 1000 && Type('W')) ++typed;
    ASSERT_LT(typed, 1000);
    EXPECT_LT(Width(Line().GetText()), viewWidth);
    EXPECT_GE(Width(Line().GetText() + "W"), viewWidth);
}

TEST_F(ChatLineTest, EscAndTheRightButtonCloseItUnsentKeepingTheText) {
    // A line sent before: the box must not bring it back.
    Enter();
    Type("primera");
    Enter();
    ASSERT_EQ(Queued().size(), 1u);

    Enter();
    EXPECT_EQ(Line().GetText(), "") << "every opening starts empty";
    Type("segunda");
    screen.OnKeyDown(kVkEscape, 1, 0);
    EXPECT_FALSE(Line().IsVisible());
    EXPECT_FALSE(Line().IsOpen());
    EXPECT_EQ(screen.m_OptionsRequested, 0) << "Esc closed the line, not the game";
    EXPECT_EQ(Line().GetText(), "segunda");
    EXPECT_FALSE(Line().GetEditBox().HasKeyFocus());

    Enter();
    EXPECT_EQ(Line().GetText(), "");
    Type("tercera");
    screen.OnRButtonUp(0, 400, 300);
    EXPECT_FALSE(Line().IsVisible());
    EXPECT_EQ(Line().GetText(), "tercera");
    EXPECT_TRUE(Queued().empty());

    // With another parchment open Enter opens no line.
    ASSERT_NE(FindWindow<CDialogParchment>(), nullptr);
    CParchmentDesc notice;
    notice.text = "Aviso";
    ASSERT_TRUE(FindWindow<CDialogParchment>()->Show(std::move(notice)));
    ASSERT_TRUE(CParchmentBase::IsAnyOpen());
    Enter();
    EXPECT_FALSE(Line().IsVisible());
    EXPECT_TRUE(Queued().empty());
    CParchmentBase::CloseAll(true);

    // The game's end takes an open line along, unsent.
    Enter();
    Type("cuarta");
    screen.EndGame();
    EXPECT_FALSE(Line().IsOpen());
    EXPECT_LT(screen.IndexOfChild(&Line().GetEditBox()), 0);
}

TEST_F(ChatLineTest, SdlTextReachesTheBoxAsCp1252) {
    // The box asks this window for the character of the key it handles.
    TypingWindow window;
    struct WindowKeys : IEditKeyboard {
        explicit WindowKeys(const CRDXWnd& w) : window(w) {}
        int KeyToChar(int key) override { return window.KeyToChar(key, 0); }
        bool QueryKey(int key) override { return velmora::QueryKey(key); }
        const CRDXWnd& window;
    } windowKeys(window);
    SetEditKeyboard(&windowKeys);
    auto event = [&window](Uint32 type, SDL_Keycode sym, const char* utf8) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_TEXTINPUT)
            std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
        else
            e.key.keysym.sym = sym;
        window.Translate(e);
    };
    // A key as the desktop sends it: down, the text it types, up.
    auto tap = [&event](SDL_Keycode sym, const char* utf8 = nullptr) {
        event(SDL_KEYDOWN, sym, nullptr);
        if (utf8) event(SDL_TEXTINPUT, 0, utf8);
        event(SDL_KEYUP, sym, nullptr);
    };
    tap(SDLK_RETURN);
    ASSERT_TRUE(window.PumpMessages());
    ASSERT_TRUE(Line().IsVisible());
    // A character with no CP1252 form and Shift type nothing and leave the
    // box the keyboard; keys with their characters, accented letters as the
    // desktop composes them, and one outside the line's characters.
    tap(SDLK_s, "☃");
    event(SDL_KEYDOWN, SDLK_LSHIFT, nullptr);
    tap(SDLK_a, "A");
    event(SDL_KEYUP, SDLK_LSHIFT, nullptr);
    tap(SDLK_n, "ñ");
    event(SDL_TEXTINPUT, 0, "ÁÜ");
    tap(SDLK_5, "%");
    tap(SDLK_e, "€");
    ASSERT_TRUE(window.PumpMessages());
    EXPECT_EQ(Line().GetText(), "AñÁÜ%"_cp);
    tap(SDLK_RETURN);
    ASSERT_TRUE(window.PumpMessages());
    EXPECT_FALSE(Line().IsVisible());
    const std::vector<CGameCommand> sent = Queued();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].TextPiece(6, 14), "AñÁÜ%"_cp);
}

} // namespace
} // namespace velmora
