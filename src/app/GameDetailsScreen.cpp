/*
 * Lets the player step a new game's levels with pairs of arrows and hands the result back to the
 * new-game screen. Load places the arrows and buttons, Prepare fetches the levels before each run,
 * OnFrame turns clicks into changes, and Draw writes the texts at the positions Load gave the
 * arrows. The pressed arrow and the stored number do not run the same way in every row: in the
 * last two the left arrow raises the number, and Prepare, OnArrow and LevelText must agree on
 * this.
 */
#include "app/GameDetailsScreen.h"

#include "2DLib/RDXFont.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScreenList.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "app/FrontEndLook.h"
#include "app/OptionsScreen.h"
#include "common/Cp1252.h"

#include <algorithm>

namespace velmora {

using namespace frontend;

namespace {

// Indexed by row, in the order of the stored levels. Entries 6 and 7 must stay wealth and ships,
// because kWealthRow and kShipsRow pick them out by number.
constexpr std::string_view kLabels[CGameDetailsScreen::kRows] = {
    "Dificultad para comerciar"_cp,      "Dificultad para subir reputación"_cp, "Demanda de población"_cp,
    "Dificultad en batallas navales"_cp, "Actividad de los piratas"_cp,         "Actividad del príncipe"_cp,
    "Riqueza inicial"_cp,                "Número de barcos"_cp};

// The highest level of a row; in the wealth and ships rows a higher level
// gives less, so there the left arrow raises the level.
int Highest(int row) { return row == CGameDetailsScreen::kShipsRow ? 2 : 3; }
bool LeftRaises(int row) { return row >= CGameDetailsScreen::kWealthRow; }

CGameDetailsScreen* s_details = nullptr;

} // namespace

CGameDetailsScreen::CGameDetailsScreen() : CScreen("CGameDetailsScreen") { s_details = this; }

// The shared pointer is cleared only if it still names this screen, so destroying an old one after
// a new one was made leaves the new one reachable.
CGameDetailsScreen::~CGameDetailsScreen() {
    if (s_details == this) s_details = nullptr;
    if (m_texturesLoaded) g_ResourceTable.ReleaseTexList(m_file, CNewGameScreen::kTextureList);
}

std::string CGameDetailsScreen::RowLabel(int row) {
    return row >= 0 && row < kRows ? std::string(kLabels[row]) : std::string();
}

// Shows what the player gets, not the number. Level 1 gives index 0, which reads "Baja" in row 0,
// but the wealth row mirrors the index to 2 and reads "Alta". Ships have two texts only: 2 is
// "Baja", any other level "Alta". Levels outside 1 to 3 are clamped in the other rows.
std::string CGameDetailsScreen::LevelText(int row, int level, bool locked) {
    if (locked && row >= kWealthRow) return std::string("Campañas"_cp);
    if (row == kShipsRow) return level == 2 ? "Baja" : "Alta";
    static constexpr std::string_view kLowToHigh[3] = {"Baja", "Normal", "Alta"};
    const int i = std::clamp(level, 1, 3) - 1;
    return std::string(row == kWealthRow ? kLowToHigh[2 - i] : kLowToHigh[i]);
}

bool CGameDetailsScreen::Load(std::string file, int section) {
    const bool loaded = CScreen::Load(file, section);
    SetTag(kTag);
    m_file = file;
    // The flag keeps a repeated Load from taking the list twice, and the destructor from releasing
    // one that was not loaded.
    if (!m_texturesLoaded) m_texturesLoaded = g_ResourceTable.LoadTexList(file, CNewGameScreen::kTextureList);
    m_board.Load(file, kBoardAnim);

    CKestrelButton& left = GetArrow(0, false);
    CKestrelButton& right = GetArrow(0, true);
    left.Load(file, kLeftArrowButton);
    right.Load(file, kRightArrowButton);
    for (CKestrelButton* b : {&left, &right}) {
        b->SetColor(1, kWhite);
        b->SetColor(2, kArrowLit);
        b->SetStateSound(kStatePressed, kClickSound);
    }
    // The first row's pair serves as the pattern. Its colours and sound are set before this loop
    // because the other rows get none of their own.
    for (int row = 1; row < kRows; ++row) {
        left.CopyTo(GetArrow(row, false));
        right.CopyTo(GetArrow(row, true));
    }
    while (GetChildCount() > 0) RemoveChild(GetChild(GetChildCount() - 1));
    // Offset and child position are given the same point; Draw later reads the offset back to line
    // the texts up with the arrows.
    auto place = [this](CDrawable& d, int x, int y) {
        d.SetOffset3({x, y, 0});
        AddChildAt(&d, {x, y, 0});
    };
    // Rows are spaced by the arrow's height plus the gap: with arrows 25 high, the second row
    // would stand at 118 + 25 + 23 = 166.
    int y = kFirstRowY;
    for (int row = 0; row < kRows; ++row) {
        place(GetArrow(row, false), kLeftArrowX, y);
        place(GetArrow(row, true), kRightArrowX, y);
        y += GetArrow(row, false).GetHeight() + kRowGap;
    }

    m_ok.Load(file, kTextButton);
    m_ok.SetColor(0, kDisabled);
    m_ok.SetColor(1, kWhite);
    m_ok.SetColor(2, kLit);
    m_ok.SetFontIndex(1);
    m_ok.SetAlignment(1);
    // Copied before the captions and the OK sound are set, since those are where the two buttons
    // differ.
    m_ok.CopyTo(m_cancel);
    m_ok.SetStateSound(kStatePressed, kOkSound);
    m_cancel.SetStateSound(kStatePressed, kClickSound);
    m_ok.SetText(std::string("OK"));
    m_cancel.SetText(std::string("Cancelar"));
    place(m_ok, kOkPos.x, kOkPos.y);
    place(m_cancel, kCancelPos.x, kCancelPos.y);
    return loaded;
}

// Without a new-game screen the levels from before stay. An arrow is enabled only if a step its
// way stays within the row's range: for wealth at level 1, left is on (1 < 3) and right is off.
// Locking turns off both arrows of the last two rows.
void CGameDetailsScreen::Prepare(bool locked) {
    if (const CNewGameScreen* newGame = GetNewGameScreen()) m_levels = newGame->Choices().details;
    for (int row = 0; row < kRows; ++row) {
        const int level = m_levels[static_cast<size_t>(row)];
        const bool fixed = locked && row >= kWealthRow;
        // The left arrow moves the shown text towards "Baja".
        const bool canLower = LeftRaises(row) ? level < Highest(row) : level > 1;
        const bool canRaise = LeftRaises(row) ? level > 1 : level < Highest(row);
        GetArrow(row, false).Enable(canLower && !fixed);
        GetArrow(row, true).Enable(canRaise && !fixed);
    }
    m_locked = locked;
}

// Ships at level 1 with the left arrow: `raise` is true, the level becomes 2, which is the
// highest, so the left arrow goes off and the right one comes on.
void CGameDetailsScreen::OnArrow(int row, bool right) {
    int& level = m_levels[static_cast<size_t>(row)];
    const bool raise = LeftRaises(row) ? !right : right;
    level = std::clamp(level + (raise ? 1 : -1), 1, Highest(row));
    CKestrelButton& pressed = GetArrow(row, right);
    CKestrelButton& other = GetArrow(row, !right);
    if (level == (raise ? Highest(row) : 1)) pressed.Enable(false);
    // After a step there is room to go back, so the opposite arrow can be enabled without a check.
    other.Enable(true);
    InvalidateRowBetween(GetArrow(row, false), GetArrow(row, true));
}

int CGameDetailsScreen::OnFrame() {
    if (g_KeyState[kVkEscape]) {
        // Cleared so that the same key press does not also close the screen underneath.
        g_KeyState[kVkEscape] = 0;
        return kScreenBack;
    }
    // Reverses GetArrow's index of 2 * row + right: 13 is row 6, right arrow. One arrow at most is
    // handled in a frame.
    for (int i = 0; i < 2 * kRows; ++i) {
        if (!m_arrows[static_cast<size_t>(i)].WasClicked()) continue;
        OnArrow(i / 2, i % 2 != 0);
        break;
    }
    if (m_cancel.WasClicked()) {
        // Back to neutral, as the same button object serves the next run. The edited levels are
        // simply dropped, for Prepare fetches them anew.
        m_cancel.SetState(kStateNeutral);
        return kScreenBack;
    }
    if (m_ok.WasClicked()) {
        if (CNewGameScreen* newGame = GetNewGameScreen()) newGame->Choices().details = m_levels;
        m_ok.SetState(kStateNeutral);
        return kScreenLeave;
    }
    return kScreenContinue;
}

void CGameDetailsScreen::Draw(RenderTarget frame, Point3 origin) {
    const std::optional<Point3> drawnAt = DrawnAt(origin);
    if (!drawnAt) return;
    const Point3 at = *drawnAt;

    const int previousDest = rdx_SetRenderDest(frame);
    m_board.Draw(frame, at);
    // Saved before the title is drawn, and put back with the render target before the base class
    // draws the children over the board.
    const uint32_t previousColor = rdx_GetConstantColor();
    DrawScreenTitle(frame, at + CNewGameScreen::kTitlePos, "Configuración del juego"_cp);
    rdx_SetConstantColor(kInk);
    CRDXFont& labelFont = GetFont(kLabelFont);
    CRDXFont& valueFont = GetFont(kValueFont);
    for (int row = 0; row < kRows; ++row) {
        const CKestrelButton& left = GetArrow(row, false);
        const CKestrelButton& right = GetArrow(row, true);
        const int y = at.y + left.GetOffsetY();
        const int h = left.GetHeight();
        labelFont.DrawText(frame, at.x + left.GetOffsetX() - kLabelGap, y + std::abs(h - labelFont.GetHeight()) / 2,
                           kLabels[row], 2);
        // Halfway between the left arrow's left edge and the right arrow's right edge: with arrows
        // 30 wide, (517 + 669 + 30) / 2 = 608.
        const int middle = (left.GetOffsetX() + right.GetOffsetX() + right.GetWidth()) / 2;
        valueFont.DrawText(frame, at.x + middle, y + std::abs(h - valueFont.GetHeight()) / 2,
                           LevelText(row, m_levels[static_cast<size_t>(row)], m_locked), 3);
    }
    rdx_SetConstantColor(previousColor);
    rdx_SetRenderDest(previousDest);
    CScreen::Draw(frame, origin);
}

CGameDetailsScreen* GetGameDetailsScreen() { return s_details; }

void RegisterGameDetailsScreen() {
    FrontEndScreenKind kind;
    kind.create = [] { return std::unique_ptr<CScreen>(std::make_unique<CGameDetailsScreen>()); };
    RegisterFrontEndScreen(FrontEndScreen::GameDetails, std::move(kind));
}

} // namespace velmora
