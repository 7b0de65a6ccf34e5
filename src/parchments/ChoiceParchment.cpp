/*
 * Shows a scroll of rows from which the player picks a good, a town, a merchant, part of an offer
 * or a saved trade route, and reports the answer through pointers in m_request. Open turns the
 * request into m_rows, sorts, measures and places the controls. HandleMouseEvent and Update then
 * lead to ChooseRow or a Press method, and Finish writes the outcome before Close drops the
 * request. Rows hold indices into the request's arrays or m_files, so sorting reorders the data
 * and leaves the rows alone. While m_questionUp is set, a yes/no question lies over the list and
 * blocks choosing, loading, saving and deleting.
 */
#include "parchments/ChoiceParchment.h"

#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/TextLayout.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/ParchmentPainter.h"
#include "platform/base/FilePath.h"
#include "session/GameSession.h"
#include "sim/GameState.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace velmora {

// One byte a character, so IsNameAllowed can look up a single char with find.
const std::string kNameCharacters(
    "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz1234567890ÄÖÜäöüß-+ÁÉÍÓÚáéíóñÑ"_cp);

namespace {

// Indexed by the request's kind. Route files, kind 4, have no entry here and take kRouteTitle.
constexpr std::array<std::string_view, 4> kTitles = {"Elige mercancía"_cp, "Elige ciudad"_cp, "Elige mercader"_cp,
                                            "Escoge oferta"_cp};
const std::string kRouteTitle("Ruta comercial"_cp);
// Indexed by the request's order, which GetSortCaption clamps to 0 to 6.
constexpr std::array<std::string_view, 7> kOrderNames = {"Por habitantes"_cp, "Por tráfico naval"_cp, "Por producción"_cp,
                                                "Por existencias"_cp, "Por riqueza"_cp,     "Por capacidad"_cp,
                                                "Por popularidad"_cp};
const std::string kAlphabetical("Orden alfabético"_cp);
const std::string kNoneFeminine = "Ninguna";
const std::string kNoneMasculine = "Ninguno";
const std::string kGold = "Oro";
constexpr std::array<std::string_view, 4> kShipClasses = {"goleta", "carabela", "nao", "galeón"_cp};
const std::string kOverwriteQuestion("\nEste archivo ya existe. ¿Sobrescribir?"_cp);
const std::string kDeleteQuestion("\n¿Realmente quieres borrar esta ruta comercial?"_cp);
const std::string kYes("Sí"_cp);
const std::string kNo = "No";
constexpr int kFirstAnswer = CDialogParchment::kFirstAnswer;
// The painter's text modes.
constexpr int kAlignLeft = 1;
constexpr int kAlignRight = 2;
constexpr int kAlignCentre = 3;

// Byte by byte with signed characters: accented letters (above 127) come
// before every plain letter.
int CompareSigned(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<signed char>(a[i]), y = static_cast<signed char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    // When one text begins the other, the shorter comes first: "Sol" before "Solano".
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Changes a to z and leaves accented bytes as they are, so the file list ignores case for plain
// letters but still tells "á" from "Á".
std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

const CGameState& State() { return TheSession().State(); }

} // namespace

CChoiceParchment::CChoiceParchment() : CDialogBG("CDialogBG") {
    SetVisible(false);
    m_nameBox.SetValue(&m_nameValue);
    m_nameBox.SetVisible(false);
}

CChoiceParchment::~CChoiceParchment() {
    // Close may still write through the request's done pointer, so its target must outlive an open
    // list.
    if (m_shown) Close();
}

ITextMetrics& CChoiceParchment::Metrics() const { return m_metrics ? *m_metrics : DefaultTextMetrics(); }

bool CChoiceParchment::Load(std::string file, int section) {
    const std::string name = "Parchment" + std::to_string(section);
    m_font = g_ScriptCache.GetInt(name, "Font", 0, file);
    m_scrollSection = g_ScriptCache.GetInt(name, "ScrollID", 0, file);
    // The numbers are button templates: 5 is the close button, 4 the widest text button and 2 the
    // one for captions up to 48 pixels.
    m_closeButton.Load(CButtonTemplates::kScript, 5);
    m_sortButton.Load(CButtonTemplates::kScript, 4);
    m_loadButton.Load(CButtonTemplates::kScript, 2);
    m_saveButton.Load(CButtonTemplates::kScript, 2);
    m_deleteButton.Load(CButtonTemplates::kScript, 2);
    m_loadButton.SetText("Cargar");
    m_saveButton.SetText("Guardar");
    m_deleteButton.SetText("Borrar");
    // A bar that does not load stays hidden: the list then shows only the
    // rows that fit.
    m_scrollList.m_scrollbar.Load(file, m_scrollSection);
    m_nameBox.SetValue(&m_nameValue);
    m_nameBox.SetFont(kNameFont);
    m_nameBox.SetHighlightColor(0xFF000000);
    m_nameBox.SetValidChars(kNameCharacters);
    m_nameBox.m_maxLength = static_cast<int>(kMaxRouteName);
    m_nameBox.SetVisible(false);
    // The result tells of the question dialog alone; a button or scrollbar that fails to load is
    // not reported.
    return m_question.Load(CParchmentBase::kScript, 0);
}

std::string CChoiceParchment::ItemName(size_t i) const {
    if (i >= m_request.items.size()) return {};
    const uint8_t item = m_request.items[i];
    const CGameState& state = State();
    switch (m_request.kind) {
    case kGoods:
        return std::string(GoodName(item));
    case kTowns:
        return std::string(state.names.GetTownName(item));
    case kMerchants: {
        // The index is tested before the lookup because BuildRows replaces unknown merchants with
        // kNoneChosen, and such entries must still give a text.
        const CMerchant* m = item < state.world.GetMerchantCount() ? state.world.GetMerchant(item) : nullptr;
        if (!m) return kNoneMasculine;
        std::string text = std::string(m->GetFirstName(state.names)) + " " + std::string(m->GetFamilyName(state.names));
        return text + " (" + std::string(state.names.GetTownName(m->homeTown)) + ")";
    }
    default:
        return {};
    }
}

void CChoiceParchment::SwapItems(size_t i, size_t j) {
    std::swap(m_request.items[i], m_request.items[j]);
    // A value has to travel with its item, or a later sort by value would rank the wrong entries.
    // Lists of different length are not paired, which also keeps the index inside values.
    if (m_request.values.size() == m_request.items.size()) std::swap(m_request.values[i], m_request.values[j]);
}

void CChoiceParchment::SortAlphabetically() {
    // Cleared before the early return, so the caption is right for kinds that are not sorted here.
    // Offers keep their gold, goods, ships order, and route files were already put in order by
    // ListRouteFiles.
    m_byValue = false;
    if (m_request.kind > kMerchants) return;
    const size_t n = m_request.items.size();
    // Sort keys: merchants by family name, then first name.
    std::vector<std::string> keys(n);
    const CGameState& state = State();
    auto key = [&](size_t i) {
        if (m_request.kind != kMerchants) return ItemName(i);
        const uint8_t item = m_request.items[i];
        const CMerchant* m = item < state.world.GetMerchantCount() ? state.world.GetMerchant(item) : nullptr;
        // 0x7F is the highest signed char, so entries without a merchant sink to the end.
        if (!m) return std::string("\x7F");
        // The zero byte separates the names and ranks below plain letters. "Sol" with first name
        // "Zoe" therefore comes before "Solano" with "Ana": at the fourth byte 0 is compared with
        // 'a', and the first names are never reached.
        return std::string(m->GetFamilyName(state.names)) + '\0' + std::string(m->GetFirstName(state.names));
    };
    for (size_t i = 0; i < n; ++i) keys[i] = key(i);
    // A stable exchange sort: equal names keep the owner's order.
    for (size_t pass = 0; pass + 1 < n; ++pass)
        for (size_t i = 0; i + 1 < n - pass; ++i)
            if (CompareSigned(keys[i], keys[i + 1]) > 0) {
                // The keys were computed once for the starting order, so they must move together
                // with the items they describe.
                std::swap(keys[i], keys[i + 1]);
                SwapItems(i, i + 1);
            }
}

// Highest value first. The strict comparison leaves equal values in their present order: 5, 9, 9
// becomes 9, 9, 5 with the two nines not exchanged.
void CChoiceParchment::SortByValue() {
    m_byValue = true;
    const size_t n = std::min(m_request.items.size(), m_request.values.size());
    // Written as pass + 1 < n because n is unsigned: n - 1 would wrap round for an empty list.
    for (size_t pass = 0; pass + 1 < n; ++pass)
        for (size_t i = 0; i + 1 < n - pass; ++i)
            if (m_request.values[i] < m_request.values[i + 1]) SwapItems(i, i + 1);
}

void CChoiceParchment::BuildRows() {
    m_rows.clear();
    Request& r = m_request;
    switch (r.kind) {
    case kGoods:
    case kTowns:
    case kMerchants:
        // The count decides: a longer array is cut and a shorter one filled with zeros, so each
        // row index made below has an entry behind it.
        r.items.resize(r.count);
        if (r.kind == kMerchants)
            for (uint8_t& item : r.items)
                if (item >= State().world.GetMerchantCount()) item = kNoneChosen;
        for (int i = 0; i < r.count; ++i) m_rows.push_back({Row::kItem, i});
        if (r.noneEntry) m_rows.push_back({Row::kNone, -1});
        break;
    // Here count merely says whether there is gold, while secondCount and thirdCount number the
    // goods and ships. Gold, two goods and one ship give the six rows gold, gap, good, good, gap,
    // ship; a gap is added just between groups that are present.
    case kOffers: {
        r.items.resize(r.secondCount);
        r.amounts.resize(r.secondCount);
        r.unitFlags.resize(r.secondCount);
        r.ships.resize(r.thirdCount);
        bool any = false;
        if (r.count) {
            m_rows.push_back({Row::kGold, 0});
            any = true;
        }
        if (r.secondCount) {
            if (any) m_rows.push_back({Row::kGap, -1});
            for (int i = 0; i < r.secondCount; ++i) m_rows.push_back({Row::kGood, i});
            any = true;
        }
        if (r.thirdCount) {
            if (any) m_rows.push_back({Row::kGap, -1});
            for (int i = 0; i < r.thirdCount; ++i) m_rows.push_back({Row::kShip, i});
        }
        // Cut before the "none" row is added, so that choice survives a long offer and the list
        // can reach kMaxOfferRows + 1 rows.
        if (m_rows.size() > static_cast<size_t>(kMaxOfferRows)) m_rows.resize(kMaxOfferRows);
        if (r.noneEntry) m_rows.push_back({Row::kNone, -1});
        break;
    }
    case kRouteFiles:
        for (int i = 0; i < static_cast<int>(m_files.size()); ++i) m_rows.push_back({Row::kItem, i});
        break;
    }
}

std::string CChoiceParchment::GetRowText(int row) const {
    if (row < 0 || row >= GetRowCount()) return {};
    const Row& r = m_rows[static_cast<size_t>(row)];
    switch (r.type) {
    case Row::kItem:
        // For route files the index points into m_files, not into the request's items.
        if (m_request.kind == kRouteFiles) return m_files[static_cast<size_t>(r.index)];
        return ItemName(static_cast<size_t>(r.index));
    case Row::kNone:
        return m_request.kind == kMerchants ? kNoneMasculine : kNoneFeminine;
    case Row::kGold:
        return kGold;
    case Row::kGood:
        return std::string(GoodName(m_request.items[static_cast<size_t>(r.index)]));
    case Row::kShip: {
        const CShip* ship = State().ships.GetShip(m_request.ships[static_cast<size_t>(r.index)]);
        if (!ship) return {};
        // strnlen stops at the array's size, since a name that fills the array need not end in a
        // zero byte.
        std::string name(ship->name, strnlen(ship->name, sizeof ship->name));
        // The mask keeps the index within the four class names.
        return std::string(kShipClasses[ship->shipClass & 3]) + " " + name;
    }
    case Row::kGap:
        break;
    }
    return {};
}

void CChoiceParchment::ListRouteFiles() {
    m_files.clear();
    std::error_code ec;
    const std::filesystem::path folder(ResolvePath(kRouteFolder));
    // With the error code passed in, a folder that cannot be opened gives an empty list instead of
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        const std::string file = entry.path().filename().string();
        const size_t suffix = std::strlen(kRouteSuffix);
        // The size test drops a file named by the suffix alone and keeps the substr start from
        // wrapping below zero.
        if (file.size() <= suffix || !EqualsNoCase(file.substr(file.size() - suffix), kRouteSuffix)) continue;
        std::string title = file.substr(0, file.size() - suffix);
        // RouteFilePath refuses names of this length, so such a file could be listed but not
        // deleted.
        if (title.size() > kMaxListedName) continue;
        const std::string upper = Upper(title);
        // Inserts before the first greater title, which keeps m_files sorted after each file
        // whatever order the folder is read in.
        auto at = std::find_if(m_files.begin(), m_files.end(),
                               [&](const std::string& f) { return CompareSigned(Upper(f), upper) > 0; });
        m_files.insert(at, std::move(title));
    }
}

// Builds the path of a route file, or returns an empty string for a name that is empty, too long,
// or holds a separator, colon, control byte or "..". CanSave and DeleteRouteFile take the empty
// string as a refusal.
std::string CChoiceParchment::RouteFilePath(std::string_view name) {
    if (name.empty() || name.size() > kMaxListedName) return {};
    // The test for control bytes needs the cast to unsigned: 'ñ' is 0xF1, which is negative as a
    // signed char and would otherwise count as below 0x20.
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return {};
    if (name.find("..") != std::string_view::npos) return {};
    return std::string(kRouteFolder) + std::string(name) + kRouteSuffix;
}

// Compares exactly, capitals included, with the list read at the last Open; a file written since
// then is not noticed.
bool CChoiceParchment::NameExists() const {
    return std::find(m_files.begin(), m_files.end(), GetNameText()) != m_files.end();
}

bool CChoiceParchment::IsNameAllowed(const std::string& name) const {
    if (name.size() > kMaxRouteName) return false;
    for (char c : name)
        if (c == 0 || kNameCharacters.find(c) == std::string::npos) return false;
    // The empty name passes so that the player can clear the box; CanSave is what stops it from
    // being saved.
    return name.empty() || Metrics().TextWidth(kNameFont, name) < kMaxRouteNameWidth;
}

bool CChoiceParchment::CanLoad() const { return NameExists() && !m_questionUp; }
bool CChoiceParchment::CanSave() const {
    // m_saveAllowed comes from Open and is true when the request named a current route.
    return !GetNameText().empty() && m_saveAllowed && !m_questionUp && !RouteFilePath(GetNameText()).empty();
}
bool CChoiceParchment::CanDelete() const { return NameExists() && !m_questionUp; }

std::string CChoiceParchment::GetSortCaption() const {
    // The caption names the order the next press will give, not the present one: a list sorted by
    // value offers the alphabetical order.
    if (m_byValue) return kAlphabetical;
    return std::string(kOrderNames[static_cast<size_t>(std::clamp(m_request.order, 0, 6))]);
}

bool CChoiceParchment::TypeNameChar(char c) {
    // The whole resulting name is tested, not the character alone, because length and pixel width
    // count too. On refusal the box is left unchanged.
    const std::string next = GetNameText() + c;
    if (c == 0 || !IsNameAllowed(next)) return false;
    SetNameText(next);
    return true;
}

void CChoiceParchment::SetNameText(const std::string& text) {
    m_nameBox.SetText(text);
    // Update compares the box with m_lastName to detect typing. Setting both together keeps a name
    // put in by code from being treated as a keystroke, and makes it the text a refused change
    // falls back to.
    m_lastName = text;
}

// Lays the list out from m_request and shows it. It also runs on a list already shown, when
// DeleteRouteFile refreshes it, so each step must bear repeating.
void CChoiceParchment::Open() {
    ITextMetrics& metrics = Metrics();
    Request& r = m_request;
    // An unknown kind becomes goods, because kind indexes kTitles below.
    if (r.kind > kRouteFiles) r.kind = kGoods;
    m_byValue = false;
    m_hover = -1;
    m_questionUp = false;
    if (r.kind == kRouteFiles) {
        ListRouteFiles();
        // Without a current route the name box keeps the text it had.
        if (!r.currentRoute.empty()) SetNameText(r.currentRoute);
        m_saveAllowed = !r.currentRoute.empty();
    }
    BuildRows();
    // Has to follow BuildRows, which sizes the item array, and come before the sort caption is
    // measured, as it resets m_byValue.
    SortAlphabetically();

    int width = r.kind < kRouteFiles ? metrics.TextWidth(kTitleFont, kTitles[r.kind]) : 0;
    width = std::max(width, metrics.TextWidth(CButtonTemplates::kCaptionFont, GetSortCaption()) + 5);
    for (int i = 0; i < GetRowCount(); ++i) {
        int w = metrics.TextWidth(m_font, GetRowText(i));
        // Draw sets the amount's position 100 pixels past the end of the name; the other 20 are
        // margin. A name 60 pixels wide asks for 180.
        if (m_rows[static_cast<size_t>(i)].type == Row::kGood) w += 100 + 20;
        width = std::max(width, w);
    }
    // At least 1, since the row height is a divisor here and in HandleMouseEvent.
    m_rowHeight = std::max(metrics.FontHeight(m_font), 1);
    // A background without a tile size lays out in single pixels.
    const int T = std::max(GetTileSize(), 1);
    m_listTop = metrics.FontHeight(kTitleFont) * 3 / 2 + T;
    // Rounds up to whole tiles and adds a full tile when the width already fits: with T = 16, 100
    // and 96 both give 112.
    const int listWidth = (width / T + 1) * T;
    const int W = listWidth + 2 * T;
    const int strip = ControlStripHeight();
    // Whole tiles for the rows, title and control strip, plus three for margins and rounding. Ten
    // rows of 14 with m_listTop 46, no strip and T = 16 give 186 / 16 = 11, then 14 tiles or 224
    // pixels.
    int H = ((GetRowCount() * m_rowHeight + m_listTop + strip) / T + 3) * T;
    m_shownRows = GetRowCount();
    const Rect chart = CDialogParchment::GetViewArea();
    if (chart.Height() > 0 && H > chart.Height()) {
        // Too tall for the view: the height drops to whole tiles and the rows to what is left.
        // With T = 16 and m_listTop 46, a view 200 high gives H = 192 and (192 - 32 - 46) / 14 = 8
        // rows of 14 pixels. The clamp turns a negative result into none.
        H = chart.Height() / T * T;
        m_shownRows = std::clamp((H - 2 * T - m_listTop - strip) / m_rowHeight, 0, GetRowCount());
    }
    m_width = W;
    // The left edge lies three quarters of the paper's width before the view's right edge: in a
    // view from 0 to 800, W = 400 gives x = 500.
    const int x = chart.left + chart.Width() - 3 * W / 4;
    const int y = chart.top + (chart.Height() - H) / 2;
    SetPos(x, y, GetZ());
    FrameRect roller;
    const int rollers = GetRollerPiece(0, roller) ? 2 * roller.width : 0;
    // The drawable's size counts both rollers, while m_width stays the bare paper on which Draw
    // centres the title.
    SetSize(W + rollers, H, 0);
    BuildTileMap(W, H, kScroll);
    // Covers the shown rows alone, in the same coordinates as the paper's position. Mouse hits,
    // the scrollbar and the controls all work from this rectangle.
    m_listRect = {x + T, y + m_listTop, x + T + listWidth, y + m_listTop + m_shownRows * m_rowHeight};
    m_sortButton.SetText(GetSortCaption());
    // Without values there is no second order to switch to.
    m_sortButton.Enable(!r.values.empty());
    CScreen* screen = g_ScreenList.GetTopScreen();
    // A refresh finds the list already on the screen and must not add it again.
    if (!m_shown) {
        SetVisible(true);
        if (screen) screen->AddChild(this);
    }
    m_shown = true;
    CParchmentBase::Open();

    // The bar runs beside the list, one row a step, and shows only when
    // the rows do not all fit.
    CVQScrollbar& bar = m_scrollList.m_scrollbar;
    // A reopened list starts at its first row; the old scroll position may lie beyond the new
    // rows.
    m_scrollList.Reset();
    bar.SetPosition(0);
    if (bar.IsLoaded() && m_shownRows > 0) {
        bar.SetRange(m_listRect, GetRowCount() * m_rowHeight, m_rowHeight, screen);
        m_scrollList.SetCount(GetRowCount());
    }
    PlaceControls(x, y, W, H);
}

int CChoiceParchment::ControlStripHeight() const {
    if (m_request.kind != kRouteFiles) return 0;
    // The name box and, under it, the file buttons.
    const int nameHeight = Metrics().FontHeight(kNameFont) + 4;
    // Must cover what PlaceControls puts under the rows. With a font height of 14 and buttons 20
    // high the strip is 42: the buttons end 2 + 18 + 20 = 40 pixels below the list.
    return nameHeight + m_loadButton.GetHeight() + 4;
}

void CChoiceParchment::PlaceControls(int x, int y, int W, int H) {
    CScreen* screen = g_ScreenList.GetTopScreen();
    const int T = std::max(GetTileSize(), 1);
    auto put = [&](CDrawable& d, int px, int py, bool shown) {
        d.SetPos(px, py, 0);
        d.SetVisible(shown);
        if (screen) {
            // Taken off before it is added, so that a second Open does not leave the control on
            // the screen twice; a hidden one stays off.
            screen->RemoveChild(&d);
            if (shown) screen->AddChild(&d);
        }
    };
    // The close button in the top right corner of the paper.
    put(m_closeButton, x + W - T / 2 - m_closeButton.GetWidth(), y + T / 2, true);
    // The sort button in the bottom margin, under the list's left edge.
    const int bottom = y + H - T;
    put(m_sortButton, m_listRect.left, bottom - m_sortButton.GetHeight(), m_request.kind != kRouteFiles);
    const bool files = m_request.kind == kRouteFiles;
    // Kind 4: the name box across the list's width under the rows, and the
    // three file buttons spread evenly under it.
    const int listWidth = m_listRect.Width();
    const int nameTop = m_listRect.bottom + 2;
    m_nameBox.SetSize(listWidth, Metrics().FontHeight(kNameFont) + 2, 0);
    put(m_nameBox, m_listRect.left, nameTop, files);
    m_nameBox.Enable(files);
    CKestrelButton* buttons[] = {&m_loadButton, &m_saveButton, &m_deleteButton};
    int widths = 0;
    for (CKestrelButton* b : buttons) widths += b->GetWidth();
    // Three buttons leave four equal gaps. A list 240 wide with buttons of 60 gives (240 - 180) /
    // 4 = 15, so they start at 15, 90 and 165. If they do not fit, the gap is 0 and they stand
    // side by side.
    const int gap = std::max((listWidth - widths) / 4, 0);
    int bx = m_listRect.left + gap;
    const int by = nameTop + Metrics().FontHeight(kNameFont) + 4;
    for (CKestrelButton* b : buttons) {
        put(*b, bx, by, files);
        bx += b->GetWidth() + gap;
    }
}

void CChoiceParchment::RemoveControls() {
    CScreen* screen = g_ScreenList.GetTopScreen();
    CDrawable* controls[] = {&m_closeButton, &m_sortButton, &m_nameBox, &m_loadButton, &m_saveButton, &m_deleteButton};
    for (CDrawable* d : controls) {
        d->SetVisible(false);
        if (screen) screen->RemoveChild(d);
    }
    // A hidden name box must not go on receiving the keyboard.
    if (m_nameBox.HasKeyFocus()) m_nameBox.ClearKeyFocus();
    m_scrollList.m_scrollbar.RemoveFromScreen();
    m_scrollList.Reset();
}

int CChoiceParchment::GetFirstShownRow() const {
    return m_scrollList.IsBarShown() ? std::clamp(m_scrollList.GetFirstRow(), 0, GetRowCount()) : 0;
}

void CChoiceParchment::Finish(int32_t done) {
    // Written before Close, which fills in kClosedWithoutChoice where done is still 0 and then
    // drops the pointer.
    if (m_request.done) *m_request.done = done;
    Close();
}

void CChoiceParchment::ChooseRow(int row) {
    if (!m_shown || m_questionUp || row < 0 || row >= GetRowCount()) return;
    const Row& r = m_rows[static_cast<size_t>(row)];
    if (m_request.kind == kRouteFiles) {
        // Clicking a route just copies its name into the box; the list stays open for the load,
        // save and delete buttons.
        SetNameText(m_files[static_cast<size_t>(r.index)]);
        return;
    }
    uint8_t result = kNoneChosen;
    if (m_request.kind == kOffers) {
        // Entries counted over gold, goods and ships, without the gap rows.
        if (r.type == Row::kGap) return;
        if (r.type != Row::kNone) {
            int entry = 0;
            // In the rows gold, gap, good, good, gap, ship, a click on the ship (row 5) counts
            // gold and two goods before it and gives 3.
            for (int i = 0; i < row; ++i) entry += m_rows[static_cast<size_t>(i)].type != Row::kGap;
            result = static_cast<uint8_t>(entry);
        }
    } else if (r.type == Row::kItem) {
        // The item itself is returned, not its row, so the answer does not depend on how the list
        // is sorted.
        result = m_request.items[static_cast<size_t>(r.index)];
    }
    if (m_request.result) *m_request.result = result;
    Finish(kChosen);
}

// Switches between the two orders. The rows need no rebuilding, since they refer to positions in
// the arrays being sorted.
void CChoiceParchment::PressSort() {
    if (!m_shown || m_request.values.empty()) return;
    if (m_byValue) SortAlphabetically();
    else SortByValue();
    m_sortButton.SetText(GetSortCaption());
}

void CChoiceParchment::PressLoad() {
    if (m_request.kind != kRouteFiles || !CanLoad()) return;
    // The name is handed over before Finish, because Close resets the request that holds the
    // pointer.
    if (m_request.resultName) *m_request.resultName = GetNameText();
    Finish(kChosen);
}

// Puts a yes/no question over the list; kind 0 asks about overwriting, any other kind about
// deleting. The answer arrives later in the callback, which uses this parchment, so the question
// must not outlast it.
void CChoiceParchment::Ask(const std::string& text, int kind) {
    m_questionUp = true;
    CParchmentDesc desc;
    desc.text = text;
    desc.style = kPlain;
    desc.captions = {kYes, kNo};
    desc.aspect = CParchmentDesc::kQuestionAspect;
    desc.canClose = true;
    desc.asker = this;
    desc.callback = [this, kind](int answer) {
        // Lowered first, because Finish calls Close, and Close would otherwise try to close the
        // question that is just being answered.
        m_questionUp = false;
        if (kind == 0) {
            // Yes ends the list with the save. Any other answer writes kSaveDeclined and leaves
            // the list open.
            if (answer == kFirstAnswer) {
                if (m_request.resultName) *m_request.resultName = GetNameText();
                Finish(kSaveChosen);
            } else if (m_request.done) {
                *m_request.done = kSaveDeclined;
            }
        } else {
            DeleteRouteFile(answer);
        }
    };
    // If the question cannot be shown no answer will come, and a flag left up would block the
    // list.
    if (!m_question.Show(std::move(desc))) m_questionUp = false;
}

void CChoiceParchment::PressSave() {
    if (m_request.kind != kRouteFiles || !CanSave()) return;
    // An existing file needs the player's consent, so the save is finished in the callback; a new
    // name is finished at once.
    if (NameExists()) {
        Ask(kOverwriteQuestion, 0);
        return;
    }
    if (m_request.resultName) *m_request.resultName = GetNameText();
    Finish(kSaveChosen);
}

void CChoiceParchment::PressDelete() {
    if (m_request.kind != kRouteFiles || !CanDelete()) return;
    Ask(kDeleteQuestion, 1);
}

void CChoiceParchment::DeleteRouteFile(int answer) {
    m_questionUp = false;
    // The list may have been closed by the time the answer comes, and then the name in the box no
    // longer belongs to a request.
    if (answer != kFirstAnswer || !m_shown) return;
    const std::string path = RouteFilePath(GetNameText());
    // A file that cannot be removed stays listed; nothing else is touched.
    if (!path.empty()) std::remove(ResolvePath(path).c_str());
    // Reads the folder again and lays the list out for its new length; the request is still in
    // place because the list was not closed.
    Open();
}

void CChoiceParchment::HandleMouseEvent(Point3 point, int event) {
    if (!m_shown || m_questionUp) return;
    const bool inside = point.x >= m_listRect.left && point.x < m_listRect.right && point.y >= m_listRect.top &&
                        point.y < m_listRect.bottom;
    // With the list's top at 100, rows 14 high and row 3 shown first, y = 130 gives 3 + 30 / 14 =
    // row 5.
    const int row = inside ? GetFirstShownRow() + (point.y - m_listRect.top) / m_rowHeight : -1;
    m_hover = row < GetRowCount() ? row : -1;
    // Comes last because choosing may close the list, which clears the rows and m_hover.
    if (event == kMouseLeftUp && m_hover >= 0) ChooseRow(m_hover);
}

void CChoiceParchment::Update() {
    if (!m_shown) return;
    // Rows moved under the pointer: the hover ends until it moves again.
    if (m_scrollList.Update()) m_hover = -1;
    if (m_closeButton.WasClicked()) {
        PressClose();
        return;
    }
    if (m_sortButton.WasClicked()) PressSort();
    if (m_request.kind == kRouteFiles) {
        // A typed change that breaks the name rules (the box measures in
        // its own font) is taken back.
        if (GetNameText() != m_lastName) {
            // An accepted text becomes the new fallback for the next refused one.
            if (IsNameAllowed(GetNameText())) m_lastName = GetNameText();
            else m_nameBox.SetText(m_lastName);
        }
        // Set again on each update, as the answers change with the typed name and with an open
        // question.
        m_loadButton.Enable(CanLoad());
        m_saveButton.Enable(CanSave());
        m_deleteButton.Enable(CanDelete());
        // At most one of the three acts in an update, since loading or saving can close the list.
        if (m_loadButton.WasClicked()) PressLoad();
        else if (m_saveButton.WasClicked()) PressSave();
        else if (m_deleteButton.WasClicked()) PressDelete();
    }
}

void CChoiceParchment::Close() {
    // The question goes first, while the request its callback writes to still exists, and the flag
    // is lowered beforehand so that a nested Close does not close it twice.
    if (m_questionUp) {
        m_questionUp = false;
        m_question.CloseWithResult(CDialogParchment::kClosed);
    }
    if (!m_shown) return;
    // Cleared before the teardown, so a Close reached from within it returns at the test above.
    m_shown = false;
    RemoveControls();
    CDialogBG::Close();
    SetVisible(false);
    if (CScreen* screen = g_ScreenList.GetTopScreen()) screen->RemoveChild(this);
    // A done that Finish or a declined overwrite has already set is kept.
    if (m_request.done && *m_request.done == 0) *m_request.done = kClosedWithoutChoice;
    const Kind kind = m_request.kind;
    const int order = m_request.order;
    // Drops the caller's pointers so that nothing is written through them later. Kind and order
    // are carried over for the next Open.
    m_request = Request{};
    m_request.kind = kind;
    m_request.order = order;
    m_files.clear();
    m_rows.clear();
    m_hover = -1;
}

// The paper inside its soft border and between its rollers hides the view.
void CChoiceParchment::ExcludeFromClip() {
    if (!m_shown || !HasTileMap()) return;
    FrameRect roller;
    // The roller width is taken off both sides because Open counted two rollers in the size.
    const int alpha = GetAlphaPixels(), rw = GetRollerPiece(0, roller) ? roller.width : 0;
    rdx_SubClipRect_4i(GetX() + alpha + rw, GetY() + alpha / 2, GetX() + GetWidth() - alpha - rw,
                       GetY() + GetHeight() - alpha);
}

void CChoiceParchment::Draw(RenderTarget, Point3 origin) {
    if (!m_shown || !IsVisible()) return;
    Point3 pos;
    GetPos3(pos);
    const Point3 p = pos + origin;
    DrawBackground(p);
    IParchmentPainter& painter = ParchmentPainter();
    const int T = std::max(GetTileSize(), 1);
    // The route kind is tested first because kTitles has no entry for it.
    const std::string_view title = m_request.kind == kRouteFiles ? std::string_view(kRouteTitle) : kTitles[m_request.kind];
    painter.Text(kTitleFont, kAlignCentre, p.x + m_width / 2 + 1, p.y + T + 1, title, 0xFFEFD7C0);
    painter.Text(kTitleFont, kAlignCentre, p.x + m_width / 2, p.y + T, title, kTextColour);
    const int dx = origin.x, dy = origin.y;
    const int first = GetFirstShownRow();
    // Stops at the last row even when scrolling leaves fewer rows than fit.
    for (int i = first; i < std::min(first + m_shownRows, GetRowCount()); ++i) {
        const int y = m_listRect.top + dy + (i - first) * m_rowHeight;
        const uint32_t colour = i == m_hover ? kHoverColour : kTextColour;
        painter.Text(m_font, kAlignLeft, m_listRect.left + dx, y, GetRowText(i), colour);
        const Row& r = m_rows[static_cast<size_t>(i)];
        if (r.type == Row::kGood) {
            // Room for the longest 32-bit number: "-2147483648" takes 11 characters and the ending
            // zero.
            char amount[16];
            std::snprintf(amount, sizeof amount, "%i", m_request.amounts[static_cast<size_t>(r.index)]);
            // The amount follows its own name: one 60 pixels wide puts it at 160 from the list's
            // left edge, within the 180 that Open reserved.
            painter.Text(m_font, kAlignRight, m_listRect.left + dx + Metrics().TextWidth(m_font, GetRowText(i)) + 100, y,
                         amount, colour);
        }
    }
}

} // namespace velmora
