// The shipyard's rename page: the name box's text sent as a ship's new
// name in twelve-byte pieces by the button or by Enter, what the box lets
// the player type, and the picture that shows the new name at once.
#include "buildings/ShipyardKit.h"

#include "2DLib/KestrelEditBox.h"
#include "2DLib/RDXFont.h"
#include "common/Cp1252.h"
#include "kit/SmallGame.h"

#include <algorithm>
#include <map>
#include <string>

namespace velmora {
namespace {

// The keyboard of the tests: each character its own key.
class YardKeyboard : public IEditKeyboard {
public:
    int KeyToChar(int key) override { return chars.count(key) ? chars[key] : 0; }
    bool QueryKey(int) override { return false; }
    std::map<int, int> chars;
};

// A painter that keeps the texts drawn and where.
class YardTextRecorder : public IParchmentPainter {
public:
    void Picture(int, int, int, int, int, int, int, uint32_t) override {}
    void Text(int, int, int x, int y, std::string_view text, uint32_t) override {
        texts.push_back({x, y, std::string(text)});
    }
    bool IsInClip(const Rect&) override { return true; }
    struct Drawn {
        int x, y;
        std::string text;
    };
    std::vector<Drawn> texts;
};

class ShipyardRenameTest : public ShipyardParchmentTest {
protected:
    void SetUp() override {
        ShipyardParchmentTest::SetUp();
        SetEditKeyboard(&keys);
        // The player's ships in town: this one alone.
        CGameState& state = State();
        for (uint16_t i = 0; i < state.ships.ShipCount(); ++i) {
            CShip* s = state.ships.GetShip(i);
            if (s && s->IsUsed() && s->owner == player && s->town == home) s->town = uint8_t(home == 0 ? 1 : 0);
        }
        ship = test::AddFleetShip(state, uint8_t(player), home, "Alba", kShipIdle);
    }
    void TearDown() override {
        SetEditKeyboard(nullptr);
        CKestrelEditBox::s_hasFocus = false;
        std::fill(std::begin(g_KeyState), std::end(g_KeyState), 0);
        ShipyardParchmentTest::TearDown();
    }
    CKestrelEditBox& Box() { return window().GetNameBox(); }
    // A character typed into the focused box; true when it took it.
    bool Type(char c) {
        const int key = 0x1000 + static_cast<unsigned char>(c);
        keys.chars[key] = static_cast<unsigned char>(c);
        const size_t before = Box().GetText().size();
        Box().OnKeyDown(key, 1, 0);
        return Box().GetText().size() > before;
    }
    // The name pieces of the commands sent: the twelve bytes of each.
    static std::string Piece(const CGameCommand& c) {
        const std::array<uint8_t, 16> bytes = c.ArgBytes();
        return std::string(bytes.begin(), bytes.begin() + 12);
    }

    YardKeyboard keys;
    uint16_t ship = 0;
};

TEST_F(ShipyardRenameTest, ANameTravelsInTwelveBytePiecesOfOneByteCharacters) {
    ASSERT_NO_FATAL_FAILURE(OpenOn(CShipyardParchment::kRenamePage));
    ASSERT_EQ(window().GetCurrentShip(), ship);
    EXPECT_EQ(Box().GetText(), "Alba");
    const std::string zeros(12, '\0');
    struct Case {
        std::string name;
        std::vector<std::string> pieces; // a 45, then 46s
    };
    const std::vector<Case> cases = {
        {"Quince letras x", {"Quince letra", std::string("s x") + std::string(9, '\0')}},
        {"Doce letras.", {"Doce letras."}},
        {"", {zeros}},
        {std::string("Señora ß"_cp), {std::string("Se\xF1ora \xDF") + std::string(4, '\0')}},
        // Only what the ship's record keeps goes out: thirty characters.
        {std::string(40, 'x'), {std::string(12, 'x'), std::string(12, 'x'), std::string(6, 'x') + std::string(6, '\0')}},
    };
    for (const Case& c : cases) {
        Box().SetText(c.name);
        g_KeyState[kVkReturn] = kKeyPressed;
        window().Update();
        const std::vector<CGameCommand> sent = Sent();
        ASSERT_EQ(sent.size(), c.pieces.size()) << c.name;
        for (size_t i = 0; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].id, i == 0 ? kNameShipFirst : kNameShipMore) << c.name;
            EXPECT_EQ(Piece(sent[i]), c.pieces[i]) << c.name << " " << i;
            EXPECT_EQ(sent[i].a4, ship) << c.name;
        }
    }
}

TEST_F(ShipyardRenameTest, EnterSendsOncePerPress) {
    ASSERT_NO_FATAL_FAILURE(OpenOn(CShipyardParchment::kRenamePage));
    Box().SetText("Bruma");
    // The key table's byte as each frame finds it, what is written back,
    // and whether the name goes out.
    struct Frame {
        uint8_t found, left;
        bool sends;
    };
    const std::vector<Frame> frames = {
        {kKeyPressed | kKeyHeld, kKeyHeld, true}, // pressed and held
        {kKeyHeld, kKeyHeld, false},              // still held
        {0, 0, false},                            // let go
        {kKeyHeld, kKeyHeld, true},               // the box took the press
        {0, 0, false},
        {kKeyPressed, 0, true}, // pressed and let go between two frames
        {0, 0, false},
    };
    for (size_t i = 0; i < frames.size(); ++i) {
        g_KeyState[kVkReturn] = frames[i].found;
        window().Update();
        EXPECT_EQ(g_KeyState[kVkReturn], frames[i].left) << i;
        EXPECT_EQ(Sent().size(), frames[i].sends ? 1u : 0u) << i;
    }

    // Enter reaching the window while its box has the focus sends at once,
    // and the frame after it does not send again.
    Box().SetKeyFocus();
    g_KeyState[kVkReturn] = kKeyPressed | kKeyHeld;
    window().OnKeyDown(kVkReturn, 1, 0);
    EXPECT_EQ(Sent().size(), 1u);
    window().Update();
    EXPECT_TRUE(Sent().empty());
}

TEST_F(ShipyardRenameTest, TheBoxTakesOnlyANamesCharactersAndRoom) {
    ASSERT_NO_FATAL_FAILURE(OpenOn(CShipyardParchment::kRenamePage));
    Box().SetText("");
    Box().SetKeyFocus();
    EXPECT_TRUE(Type('A'));
    EXPECT_TRUE(Type(static_cast<char>(0xF1))); // ñ
    EXPECT_FALSE(Type('!'));
    EXPECT_FALSE(Type(static_cast<char>(0x80))); // €
    EXPECT_EQ(Box().GetText(), "A\xF1");

    // It stops before 108 pixels in font 1 or at 30 characters, whichever
    // comes first, for wide and narrow letters alike.
    CRDXFont& font = GetFont(1);
    for (char c : {'W', 'i', ' '}) {
        Box().SetText("");
        while (Type(c)) {}
        const std::string text = Box().GetText();
        EXPECT_LE(text.size(), kShipNameChars) << c;
        EXPECT_LT(font.GetTextWidth(text), 108) << c;
        EXPECT_TRUE(text.size() == kShipNameChars || font.GetTextWidth(text + c) >= 108) << c;
    }
}

TEST_F(ShipyardRenameTest, ChangeNameWaitsForANewNameAndThePictureShowsItAtOnce) {
    ASSERT_NO_FATAL_FAILURE(OpenOn(CShipyardParchment::kRenamePage));
    EXPECT_FALSE(window().GetActionButton().IsEnabled());
    EXPECT_FALSE(window().GetPreviousButton().IsVisible());
    Box().SetText("Estela");
    window().Update();
    EXPECT_TRUE(window().GetActionButton().IsEnabled());
    const std::vector<CGameCommand> sent = SentByAction();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(Piece(sent[0]), std::string("Estela") + std::string(6, '\0'));

    // The ship still bears its old name until the command has gone round;
    // the picture shows the new one already.
    YardTextRecorder recorder;
    IParchmentPainter* old = SetParchmentPainter(&recorder);
    window().DrawShipPicture(-1, ship, true);
    SetParchmentPainter(old);
    const auto at = std::find_if(recorder.texts.begin(), recorder.texts.end(), [&](const YardTextRecorder::Drawn& d) {
        return d.x == window().GetX() + window().GetWidth() / 2 && d.y < window().PictureFrame().bottom;
    });
    ASSERT_NE(at, recorder.texts.end());
    EXPECT_EQ(at->text, "Estela");

    // The shown ship sails: the next one shows with its own name in the
    // box, never with a name typed for the other.
    const uint16_t other = test::AddFleetShip(State(), uint8_t(player), home, "Bruma", kShipIdle);
    Box().SetText("Para Alba");
    State().ships.GetShip(ship)->town = uint8_t(home == 0 ? 1 : 0);
    window().Update();
    EXPECT_EQ(window().GetCurrentShip(), other);
    EXPECT_EQ(Box().GetText(), "Bruma");
    EXPECT_FALSE(window().GetActionButton().IsEnabled());
}

} // namespace
} // namespace velmora
