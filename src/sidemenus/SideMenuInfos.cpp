// The messages side menu: its settings and layout, the list it builds for a
// kind of letters, the selection, the commands it sends and its slides.
#include "sidemenus/SideMenuInfos.h"

#include "2DLib/RDXWnd.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/TextLayout.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "parchments/DialogParchment.h"
#include "rules/LetterCommands.h"
#include "session/GameSession.h"
#include "session/LetterAnswer.h"
#include "sidemenus/LetterText.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/LetterPool.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

// Keeps the local merchant's letters of one category as rows, shows the selected one in a shared
// parchment and turns the player's actions into queued commands. The letter's pool index ties a
// row to its commands and to the parchment's close callback, which passes an answer on by that
// index. ShowCategory and SelectFirstUnread fill the rows through BuildEntries, and
// ShowSelectedLetter composes the text. Update then looks for a closed text, a due refresh,
// clicks, scrolling and a list that no longer matches the pool. Load has to run before SlideIn,
// which uses the sizes and buttons it sets up.
void OnLetterParchmentClosed(uint16_t letter, int result) {
    CGameSession& session = TheSession();
    if (result < CDialogParchment::kFirstAnswer || letter >= session.State().letters.Capacity()) return;
    AnswerLetter(session, letter, result - CDialogParchment::kFirstAnswer);
}

CSideMenu_Infos::CSideMenu_Infos() : CMenuBase("CMenuBase") {}

// Reset runs here as well as at the end of a game, so it has to cope with a menu that was never
// loaded or was already reset.
CSideMenu_Infos::~CSideMenu_Infos() { Reset(); }

const CGameState& CSideMenu_Infos::State() const { return TheSession().State(); }

// The seat's merchant index counts only below the number of merchants. Code that lists letters or
// queues routine commands asks this first.
bool CSideMenu_Infos::HasLocalMerchant() const {
    const CGameState& state = State();
    return state.seat.localMerchant < state.world.GetMerchantCount();
}

// Returns a shared empty list when there are no rows, so a caller gets a valid reference either
// way; HasEntries tells the two cases apart.
const CSideMenu_Infos::Entries& CSideMenu_Infos::GetEntries() const {
    static const Entries kNone;
    return m_entries ? *m_entries : kNone;
}

std::string_view CSideMenu_Infos::CategoryTitle(int category) {
    switch (category) {
    case 1: return "Notificaciones oficiales"_cp;
    case 2: return "Cartas personales"_cp;
    case 3: return "Información comercial"_cp;
    default: return {};
    }
}

int CSideMenu_Infos::GetHeadingY() const { return GetShadowBottom() / 2; }
// Depends on m_lineHeight, so the value is right only after Load has measured the font.
int CSideMenu_Infos::GetListTop() const { return GetHeadingY() + 2 * m_lineHeight; }

bool CSideMenu_Infos::Load(std::string file, int) {
    const std::string section = kSection;
    auto num = [&](const char* key, int def) { return g_ScriptCache.GetInt(section, key, def, file); };
    auto str = [&](const char* key) { return g_ScriptCache.GetString(section, key, kDefaultFile, file); };
    // The menu is as large as the side menus' parchment.
    int32_t size[3] = {GetWidth(), GetHeight(), 0};
    ScriptGetInt3(file, section, "Size", size);
    SetSize(std::max(size[0], 0), std::max(size[1], 0), 0);

    const std::string buttons = str("BtnFile");
    const int first = num("firstButtonID", 0);
    for (int i = 0; i < kButtonCount; ++i) {
        CKestrelButton& b = m_buttons[static_cast<size_t>(i)];
        // Button IDs start one past the configured number: with firstButtonID 100 the five buttons
        // load 101 to 105.
        b.Load(buttons, first + i + 1);
        b.SetPos3(GetOrigin());
    }
    m_scroll.m_scrollbar.Load(buttons, num("ScrollbarID", 0));
    m_settings.Load(str("PrmFile"), num("ParchmentID", 0));
    m_fontG = num("InfoGFont", 1);
    m_fontU = num("InfoUFont", 0);

    ITextMetrics& metrics = DefaultTextMetrics();
    // A font without height still gives rows a pixel, never a division by 0.
    m_lineHeight = std::max(metrics.FontHeight(m_fontU), 1);
    m_dateX = std::max(metrics.TextWidth(m_fontU, "J") - 2, kDateInset);
    // Titles start after the widest expected date: with m_dateX 10 and a sample 70 pixels wide, at
    // 10 + 70 + 6 = 86.
    m_titleX = m_dateX + metrics.TextWidth(m_fontG, kDateSample) + kTitleGap;
    m_listRight = GetWidth() - kListInset;
    // The bar's width is needed here, so its Load has to stay above this line.
    m_townRight = GetWidth() - m_scroll.m_scrollbar.GetWidth() - 8;
    // Two of the three lines taken off lie between heading and list, the third stays free at the
    // bottom. With height 400, heading at 20 and lines of 16, 380 / 16 gives 23, so 20 rows show,
    // from 52 to 372.
    m_visibleLines = std::max((GetHeight() - GetHeadingY()) / m_lineHeight - 3, 0);
    m_buttonsAdded = 0;
    LoadPortraits();
    OnMoved();
    return true;
}

void CSideMenu_Infos::OnMoved() {
    // The buttons lie in one row on the carved menu row above the menu, as
    // the ship menu's do.
    Point3 origin = GetOrigin();
    const int rowHeight = GetRowAnimHeight();
    // Centres the buttons in the row above the menu: for a row 60 high and buttons 40 high, y
    // moves up by 60 - 10 = 50, leaving 10 pixels above and below.
    origin.y -= rowHeight - (rowHeight - m_buttons[0].GetHeight()) / 2;
    int widths = 0;
    for (const CKestrelButton& b : m_buttons) widths += b.GetWidth();
    // One gap goes before each of the five buttons and the other two stay free at the right. With
    // 320 pixels and buttons of 50, the gap is 10 and the buttons start at 10, 70, 130, 190 and
    // 250.
    const int gap = (GetOriginWidth() - widths) / 7;
    int x = origin.x;
    for (CKestrelButton& b : m_buttons) {
        x += gap;
        b.SetPos(x, origin.y, origin.z);
        x += b.GetWidth();
    }
}

// --- the list ---

uint16_t CSideMenu_Infos::NewestOfCategory(int category) const {
    // Takes the first match in the pool's order, the same order BuildEntries keeps, so Update can
    // compare the result with row 0.
    if (!HasLocalMerchant()) return kNoLetter;
    const CLetterPool& pool = State().letters;
    for (uint16_t i : pool.ListOf(static_cast<int>(State().seat.localMerchant)))
        if (const CLetter* l = pool.GetLetter(i); l && LetterCategory(l->type) == category) return i;
    return kNoLetter;
}

// No value means no local merchant or no letters at all; an empty list means there are letters,
// but none of this category. ShowCategory and Update treat the two differently.
std::optional<CSideMenu_Infos::Entries> CSideMenu_Infos::BuildEntries() {
    if (!HasLocalMerchant()) return std::nullopt;
    // Old letters are dropped by command only, on every machine alike:
    // dropping them here would make the next command name another letter.
    m_category = std::clamp(m_category, kFirstCategory, kLastCategory);
    const CLetterPool& pool = State().letters;
    const std::vector<uint16_t> list = pool.ListOf(static_cast<int>(State().seat.localMerchant));
    if (list.empty()) return std::nullopt;
    Entries rows;
    for (uint16_t i : list) {
        const CLetter* l = pool.GetLetter(i);
        if (!l || LetterCategory(l->type) != m_category) continue;
        // The unread mark is a copy for drawing. ShowSelectedLetter clears it at once, while the
        // pool's own mark waits for the queued command.
        rows.push_back(Entry{i, l->type, l->key, static_cast<uint16_t>(l->IsUnread() ? 1 : 0), LetterDateText(*l)});
    }
    return rows;
}

// The first row is read back last, after the bar has taken the new count and updated.
void CSideMenu_Infos::UpdateScrollbar() {
    m_scroll.SetCount(m_count);
    m_scroll.Update();
    m_firstVisible = static_cast<uint16_t>(m_scroll.GetFirstRow());
}

// Rebuilds the rows and finds the selection again by letter index, because row numbers shift. If
// letter 12 was in row 0 and a new letter comes in above it, the selection moves to row 1 and the
// text stays open. The list itself goes back to the top.
void CSideMenu_Infos::ShowCategory(int category, bool keepSelection) {
    const int oldCount = m_count;
    m_category = category;
    std::optional<Entries> fresh = BuildEntries();
    if (!fresh) {
        m_entries.reset();
        m_count = 0;
        if (m_selected != kNoRow) CloseText();
        m_selected = kNoRow;
    } else {
        uint16_t kept = kNoRow;
        // m_entries still holds the old rows here, so the selection is checked against the old
        // count; kNoRow fails that test too.
        if (keepSelection && m_entries && m_selected < oldCount) {
            const uint16_t letter = (*m_entries)[m_selected].letter;
            const auto at =
                std::find_if(fresh->begin(), fresh->end(), [&](const Entry& e) { return e.letter == letter; });
            if (at != fresh->end()) kept = static_cast<uint16_t>(at - fresh->begin());
        }
        if (kept == kNoRow) CloseText();
        m_selected = kept;
        m_entries = std::move(fresh);
        m_count = static_cast<int>(m_entries->size());
        m_scroll.m_scrollbar.SetPosition(0);
        UpdateScrollbar();
    }
    InvalidateMenu();
    // Cleared only after the rebuild, on both paths; left set, it would make Update rebuild the
    // list every frame.
    m_listDirty = 0;
}

void CSideMenu_Infos::SelectFirstUnread() {
    uint16_t unread = kNoLetter;
    if (HasLocalMerchant()) {
        const CLetterPool& pool = State().letters;
        for (uint16_t i : pool.ListOf(static_cast<int>(State().seat.localMerchant))) {
            const CLetter* l = pool.GetLetter(i);
            const uint8_t category = l ? LetterCategory(l->type) : 0;
            // Letters of category 0 or 4 have no tab here, so they are passed over even when
            // unread.
            if (l && l->IsUnread() && category != 0 && category != 4) {
                m_category = category;
                unread = i;
                break;
            }
        }
    }
    // Built only now, because BuildEntries filters by the category just chosen. Without an unread
    // letter the category stays as it was and nothing is selected.
    m_entries = BuildEntries();
    m_count = m_entries ? static_cast<int>(m_entries->size()) : 0;
    m_selected = kNoRow;
    m_firstVisible = 0;
    if (m_entries) {
        const auto at = std::find_if(m_entries->begin(), m_entries->end(),
                                     [&](const Entry& e) { return e.letter == unread && e.unread == 1; });
        if (at != m_entries->end()) {
            m_selected = static_cast<uint16_t>(at - m_entries->begin());
            ShowSelectedLetter();
            if (GetSlideState() == kOpen) {
                m_scroll.SetCount(m_count);
                // The bar's position counts pixels, not rows: row 4 with lines of 16 is position
                // 64.
                m_scroll.m_scrollbar.SetPosition(m_lineHeight * m_selected);
                m_scroll.Update();
                m_firstVisible = static_cast<uint16_t>(m_scroll.GetFirstRow());
            }
        }
    }
    InvalidateMenu();
    // A menu not yet open takes its count when it slides in; its bar must
    // not show over the menu still rolling up.
    if (GetSlideState() == kOpen) m_scroll.SetCount(m_count);
}

void CSideMenu_Infos::ShowFirstUnread() {
    m_entries.reset();
    m_count = 0;
    m_selected = kNoRow;
    m_category = 2;
    const SlideState slide = GetSlideState();
    if (GetCurrent() != this || (slide != kOpen && slide != kOpening)) Toggle(this, nullptr);
    // Has to come before SelectFirstUnread, which enables the button again through
    // ShowSelectedLetter when it finds a letter to show.
    m_buttons[kDeleteButton].Enable(false);
    SelectFirstUnread();
    GameView().RemoveLastTickerLine();
}

// --- the letter shown ---

bool CSideMenu_Infos::TextShown() const { return m_text && m_text->IsShown() && m_text->IsVisible(); }

void CSideMenu_Infos::CloseText() {
    if (m_text && m_text->IsShown()) m_text->Close();
}

// Checks the selection, composes the letter, applies its effects, queues the read mark and only
// then shows the text. It serves a fresh choice as well as the timed refresh from Update.
void CSideMenu_Infos::ShowSelectedLetter() {
    CGameSession& session = TheSession();
    const CGameState& state = session.State();
    auto dropSelection = [&](bool rebuild) {
        CloseText();
        m_buttons[kDeleteButton].Enable(false);
        if (rebuild) ShowCategory(m_category, false);
    };
    if (!m_entries) {
        dropSelection(false);
        return;
    }
    // A row past the list, or a letter gone from the pool above it.
    bool gone = m_selected >= m_count;
    // A selection past the list, kNoRow included, has already set gone, so the loop never reads
    // beyond the rows.
    for (int r = 0; !gone && r <= m_selected; ++r)
        gone = (*m_entries)[static_cast<size_t>(r)].letter >= state.letters.Capacity();
    if (gone) {
        dropSelection(true);
        return;
    }
    m_buttons[kDeleteButton].Enable(true);
    // Cleared before composing, so that a letter that shows nothing does not inherit the refresh
    // time of the one before.
    m_refreshTick = kNoLetterRefresh;
    Entry& row = (*m_entries)[m_selected];
    LetterComposition letter;
    // The chart is asked for only when a map picture is really made, and may be null when no
    // source was installed.
    letter.makeMapPicture = [this](const CLetter& l) {
        return MakeLetterMapPicture(l, m_chartBackground ? m_chartBackground() : nullptr);
    };
    // A type that shows nothing stays unread and selected.
    if (!ComposeLetter(state, row.letter, letter)) return;
    row.unread = 0;
    m_refreshTick = letter.refreshTick;
    // Runs before the text is shown, because the text may name a picture that has to be held and
    // allowed by then.
    ApplyLetterEffects(row.letter, letter);
    CParchmentDesc request = std::move(letter.request);
    // The index is copied out because the callback outlives this call, and the rows may be rebuilt
    // while the parchment is open.
    const uint16_t index = row.letter;
    request.callback = [index](int result) { OnLetterParchmentClosed(index, result); };
    request.asker = this;
    session.QueueCommand(cmd::MarkLetterRead{static_cast<int32_t>(state.seat.localMerchant), index});
    // Closing comes before Show, or the new text would be closed along with the others.
    CParchmentBase::CloseAll(false);
    if (m_text) m_text->Show(std::move(request));
}

// The menu takes over the texture and frees the one it held, so the handle passed in must not be
// the one already held.
void CSideMenu_Infos::SetPictureTexture(int texture) {
    FreePicture();
    m_picture = texture;
}

void CSideMenu_Infos::FreePicture() {
    if (m_picture) {
        // The permission is withdrawn while the handle is still valid, so no text can draw a freed
        // texture.
        AllowMarkupTexture(m_picture, false);
        rdx_FreeTexture(m_picture);
    }
    m_picture = 0;
}

// --- per frame ---

void CSideMenu_Infos::PostExpiry(int repair) {
    const CGameState& state = State();
    // Only the low byte is kept, enough to notice a new tick: 511 gives 255 and 512 gives 0.
    // Frames within the same tick send nothing more.
    m_lastTickByte = state.world.tick & 0xFF;
    if (!HasLocalMerchant()) return;
    TheSession().QueueCommand(
        cmd::ApplyLetterSettings{static_cast<int32_t>(state.seat.localMerchant), repair});
}

void CSideMenu_Infos::DeleteSelected() {
    CloseText();
    m_buttons[kDeleteButton].Enable(false);
    if (m_entries && m_selected < m_count) {
        const CGameState& state = State();
        const uint16_t letter = (*m_entries)[m_selected].letter;
        TheSession().QueueCommand(cmd::DeleteLetter{static_cast<int32_t>(state.seat.localMerchant), letter});
        // The row goes at once, while the letter leaves the pool only when the command runs. Its
        // index had to be read before this.
        m_entries->erase(m_entries->begin() + m_selected);
        m_count = static_cast<int>(m_entries->size());
        m_scroll.m_scrollbar.SetPosition(0);
        UpdateScrollbar();
        m_firstVisible = 0;
    }
    InvalidateMenu();
    m_selected = kNoRow;
}

void CSideMenu_Infos::Update() {
    CMenuBase::Update();
    const CGameState& state = State();
    bool refreshed = false;
    if (m_entries && m_selected < m_count) {
        if (!TextShown()) {
            // The player closed the letter.
            m_selected = kNoRow;
            InvalidateMenu();
        } else if (m_refreshTick != kNoLetterRefresh && state.world.tick >= m_refreshTick) {
            // Composing sets the next refresh time or none, so a tick that has been reached does
            // not trigger this again every frame.
            ShowSelectedLetter();
            refreshed = true;
        }
    } else if (!TextShown()) {
        // Closes a parchment that is shown but not visible. One that is visible without a selected
        // row, such as the chronicle, is left alone.
        CloseText();
    }
    CKestrelButton& del = m_buttons[kDeleteButton];
    if (!refreshed && !(m_entries && m_selected < m_count) && del.IsEnabled()) del.Enable(false);

    const SlideState slide = GetSlideState();
    if (slide == kClosed) return;
    if ((state.world.tick & 0xFF) != m_lastTickByte) PostExpiry(0);
    for (int tab = kOfficialTab; tab <= kTradeTab; ++tab)
        if (m_buttons[static_cast<size_t>(tab)].WasClicked()) {
            // Tabs count from 0 and categories from 1, so the third tab, 2, shows category 3.
            ShowCategory(tab + kFirstCategory, false);
            return;
        }
    if (m_buttons[kSettingsButton].WasClicked()) {
        CloseText();
        if (!m_settings.IsOpenPage()) m_settings.Open();
        return;
    }
    // The key's press is taken from the table: held down, it deletes no
    // more, since nothing is selected any longer.
    bool remove = m_buttons[kDeleteButton].WasClicked();
    if (slide == kOpen && (g_KeyState[kVkDelete] & kKeyPressed)) {
        g_KeyState[kVkDelete] = static_cast<uint8_t>(g_KeyState[kVkDelete] & ~kKeyPressed);
        remove = true;
    }
    if (remove) {
        DeleteSelected();
        return;
    }
    if (m_scroll.Update()) {
        InvalidateMenu();
        // The rows have moved under the pointer, so the hovered row is unknown until the next
        // mouse event.
        m_hovered = kNoRow;
        m_firstVisible = static_cast<uint16_t>(m_scroll.GetFirstRow());
        return;
    }
    if (slide != kOpen) return;
    const uint16_t newest = NewestOfCategory(m_category);
    // Compares only the top row with the pool's newest letter. A letter lost further down is
    // noticed by Draw, which sets m_listDirty.
    const bool stale = m_entries ? newest != (m_count > 0 ? (*m_entries)[0].letter : kNoLetter) : newest != kNoLetter;
    if (stale || m_listDirty) ShowCategory(m_category, true);
}

// --- slides ---

void CSideMenu_Infos::SlideIn() {
    PostExpiry(1);
    // The buttons join the screen once and stay until OnClosed takes them off, so reopening does
    // not add them twice.
    if (!m_buttonsAdded) {
        m_screen = g_ScreenList.GetTopScreen();
        if (m_screen)
            for (int b = kDeleteButton; b >= kOfficialTab; --b) m_screen->AddChild(&m_buttons[static_cast<size_t>(b)]);
        m_buttonsAdded = 1;
    }
    Point3 pos;
    GetPos3(pos);
    const int top = pos.y + GetListTop();
    const Rect track{pos.x + m_dateX, top, pos.x + m_listRight, top + m_lineHeight * m_visibleLines};
    m_scroll.m_scrollbar.SetRange(track, 0, m_lineHeight, m_screen);
    m_scroll.m_scrollbar.SetVisible(false);
    m_scroll.Reset();
    m_firstVisible = 0;
    for (int b = kOfficialTab; b <= kSettingsButton; ++b) m_buttons[static_cast<size_t>(b)].Enable(true);
    m_scroll.SetCount(m_count);
    m_hovered = kNoRow;
    CMenuBase::SlideIn();
    // The slide shows the picture of the menu, bar included.
    m_scroll.m_scrollbar.SetVisible(false);
    m_firstVisible = 0;
    m_hovered = kNoRow;
}

// The count is given again because the bar was kept hidden during the slide.
void CSideMenu_Infos::OnOpened() {
    m_scroll.SetCount(m_count);
    m_firstVisible = static_cast<uint16_t>(m_scroll.GetFirstRow());
    m_hovered = kNoRow;
    InvalidateMenu();
}

void CSideMenu_Infos::SlideOut() {
    CMenuBase::SlideOut();
    CloseText();
    m_settings.Close();
    m_scroll.m_scrollbar.SetVisible(false);
    m_firstVisible = 0;
}

// Rows are dropped when another menu is current; buttons and picture are kept when this menu is
// the one about to open again.
void CSideMenu_Infos::OnClosed() {
    m_firstVisible = 0;
    m_scroll.m_scrollbar.SetVisible(false);
    m_scroll.m_scrollbar.RemoveFromScreen();
    if (GetCurrent() != this) {
        m_entries.reset();
        m_count = 0;
        m_selected = kNoRow;
    }
    if (m_buttonsAdded && GetPending() != this) {
        if (m_screen)
            for (CKestrelButton& b : m_buttons) m_screen->RemoveChild(&b);
        m_buttonsAdded = 0;
    }
    if (GetPending() != this) FreePicture();
    CMenuBase::OnClosed();
}

void CSideMenu_Infos::RenderToCache() {
    CMenuBase::RenderToCache();
    const int cache = GetCacheTexture();
    if (!cache || !m_scroll.m_scrollbar.IsVisible()) return;
    const int clipping = rdx_Get2dClippingMode();
    rdx_Set2dClippingMode(0);
    const int previous = rdx_SetRenderDest(cache);
    Point3 pos;
    GetPos3(pos);
    // The cache starts at the menu's own corner, so screen positions are shifted back: with the
    // menu at x 40, a bar at x 240 is drawn at 200.
    m_scroll.m_scrollbar.DrawParts(cache, Point3{-pos.x, -pos.y, 0});
    if (previous) rdx_SetRenderDest(previous);
    rdx_Set2dClippingMode(clipping);
}

void CSideMenu_Infos::Reset() {
    // The buttons leave the screen before its pointer is forgotten and before they are reset.
    if (m_screen)
        for (CKestrelButton& b : m_buttons) m_screen->RemoveChild(&b);
    m_screen = nullptr;
    m_buttonsAdded = 0;
    for (CKestrelButton& b : m_buttons) b.Reset();
    m_scroll.m_scrollbar.RemoveFromScreen();
    m_scroll.Reset();
    m_entries.reset();
    m_count = 0;
    m_selected = m_hovered = kNoRow;
    m_firstVisible = 0;
    m_refreshTick = kNoLetterRefresh;
    m_listDirty = 0;
    m_settings.Reset();
    CMenuBase::Reset();
    FreePicture();
    ReleasePortraits();
}

} // namespace velmora
