// The fleet list: what it lists, in which order, how it is laid out over the
// town view, and what its rows and buttons do.
#include "sidemenus/ShipList.h"
#include "common/InterfaceTexts.h"

#include "2DLib/FrameClock.h"
#include "2DLib/RDXWnd.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/TextLayout.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/Session.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/DialogParchment.h"
#include "session/GameSession.h"
#include "rules/ShipyardCommands.h"
#include "ships/ShipManager.h"
#include "sidemenus/SideMenuShip.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace velmora {

namespace {

// Load pairs these keys with m_iconIds by position, so reordering them changes which icon each
// slot holds.
constexpr std::array<const char*, CShipList::kIconCount> kShipListIconKeys = {
    "SunkenTexID", "SailingTexID", "AnchorTexID", "KaptainTexID", "GoodsTexID",
    "MoneyTexID",  "WeaponsTexID", "CrewTexID",   "RepairTexID",  "BuildTexID"};
// The widest shared text button carries the sort key's caption.
constexpr int kShipListSortTemplate = 4;
// A ship lies in its harbour below this state.
constexpr uint16_t kShipListFirstOffQuay = 4;
// The inner parchment tile the masks show.
constexpr int kShipListMaskTile = 30;

Point3 ReadShipListPos(const std::string& file, const std::string& section, const char* key) {
    int32_t v[3] = {0, 0, 0};
    ScriptGetInt3(file, section, key, v);
    return {v[0], v[1], v[2]};
}

// The name may fill its whole array without a terminator, hence the bounded length. The view
// points into the ship, so it must not outlive it.
std::string_view ShipListName(const CShip& s) { return {s.name, strnlen(s.name, sizeof s.name)}; }

// Negative, zero or positive, as for compare. An index without a ship counts as an empty name and
// so comes before named ships.
int ShipListNameOrder(const CShipManager& sm, uint16_t a, uint16_t b) {
    const CShip* x = sm.GetShip(a);
    const CShip* y = sm.GetShip(b);
    // char_traits<char> compares as unsigned bytes.
    return (x ? ShipListName(*x) : std::string_view{}).compare(y ? ShipListName(*y) : std::string_view{});
}

// Each position in turn takes every later entry that comes before it.
template <class Less> void ShipListExchangeSort(std::span<uint16_t> a, size_t first, size_t end, Less less) {
    // Entries that compare equal may change places: B1 B2 A becomes A B2 B1, since A is exchanged
    // with B1. A sort by another key therefore needs ShipListSortRuns afterwards to give its ties
    // a fixed order by name.
    for (size_t i = first; i < end; ++i)
        for (size_t j = i + 1; j < end; ++j)
            if (less(a[j], a[i])) SwapIndexEntries(i, j, a);
}

// Runs of neighbours with the same run key, each sorted by name.
template <class Key> void ShipListSortRuns(const CShipManager& sm, std::span<uint16_t> a, size_t first, size_t end,
                                         Key key) {
    // The loop goes one step past the last entry so that the final run is sorted too; the key is
    // read only while i < end. With keys 0 0 1, step 2 sorts the first two entries and step 3 the
    // last one. An empty range does nothing.
    size_t start = first;
    for (size_t i = first + 1; i <= end; ++i) {
        if (i < end && key(a[i]) == key(a[start])) continue;
        ShipListExchangeSort(a, start, i, [&](uint16_t x, uint16_t y) { return ShipListNameOrder(sm, x, y) < 0; });
        start = i;
    }
}

bool ShipListIsCtrlHeld() { return (g_KeyState[kVkControl] & (kKeyPressed | kKeyHeld)) != 0; }

// The merchant's fleet in the order of his chain, bounded by the pool.
template <class Fn> void ShipListForFleet(const CGameState& state, uint32_t merchant, Fn fn) {
    // Follows firstShip and then nextOfOwner until an index lies outside the pool or has no ship.
    // The step count ends a chain that runs in a circle. The next index is read after fn returns,
    // so fn must leave the ship in place.
    const CMerchant* m = state.world.GetMerchant(static_cast<uint16_t>(merchant));
    if (!m) return;
    const CShipManager& sm = state.ships;
    uint16_t i = m->firstShip;
    for (uint32_t steps = 0; i < sm.ShipCount() && steps <= sm.ShipCount(); ++steps) {
        const CShip* s = sm.GetShip(i);
        if (!s) break;
        fn(i, *s);
        i = s->nextOfOwner;
    }
}

// Compares the members without regard to order, because m_ships is sorted while the wanted list
// comes in chain order: 5 2 9 and 2 5 9 are the same part. Equal size plus every wanted index
// found is enough as long as no index occurs twice.
bool ShipListSamePart(std::span<const uint16_t> now, std::span<const uint16_t> wanted) {
    if (now.size() != wanted.size()) return false;
    return std::all_of(wanted.begin(), wanted.end(),
                       [&](uint16_t s) { return std::find(now.begin(), now.end(), s) != now.end(); });
}

} // namespace

// An index outside the array leaves it unchanged.
void SwapIndexEntries(size_t i, size_t j, std::span<uint16_t> array) {
    if (i < array.size() && j < array.size()) std::swap(array[i], array[j]);
}

// Built on the first call and kept for the rest of the run, so the reference stays valid. The
// index is the value of m_sortKey.
const std::array<std::string, CShipList::kSortKeyCount>& CShipList::SortCaptions() {
    static const std::array<std::string, kSortKeyCount> captions = {
        std::string(kConvoyColumnTexts[0]), std::string(kConvoyColumnTexts[1]), std::string(kConvoyColumnTexts[2]),
        std::string(kConvoyColumnTexts[3]), std::string(kConvoyColumnTexts[4])};
    return captions;
}

CShipList::CShipList() : CDialogBG("CShipList") { SetVisible(false); }

// The screen was handed plain pointers to this list and its controls, so they are taken off it
// before the members go. The second call covers a Close that returned early.
CShipList::~CShipList() {
    Close();
    RemoveRowButtons();
}

uint32_t CShipList::LocalMerchant() const { return TheSession().State().seat.localMerchant; }

// Reads the layout from one numbered section, where an absent number counts as 0. The controls
// stay hidden until Open. Success is judged by one thing alone: whether the list's own chart ended
// up with columns.
bool CShipList::Load(std::string file, int section) {
    char name[32];
    std::snprintf(name, sizeof name, kSectionFormat, static_cast<unsigned>(section));
    const std::string sec = name;
    auto num = [&](const char* key) { return g_ScriptCache.GetInt(sec, key, 0, file); };
    for (size_t i = 0; i < kShipListIconKeys.size(); ++i) m_iconIds[i] = num(kShipListIconKeys[i]);
    m_deleteTemplate.Load(file, num("DeleteBtnID"));
    m_gotoTemplate.Load(file, num("GotoBtnID"));
    m_change[0].Load(file, num("ChangeBtnID"));
    m_change[1].Load(file, num("ChangeBtn2ID"));
    for (CScrollList* list : {&m_ownScroll, &m_otherScroll}) list->m_scrollbar.Load(file, num("ScrollbarID"));
    m_buttonsXOffset = num("ButtonsXOffset");
    m_titleY = num("TitleYPos");
    m_chartPos = ReadShipListPos(file, sec, "Chart2DPos");
    m_closePos = ReadShipListPos(file, sec, "CloseBtn2DPos");
    m_changePos = ReadShipListPos(file, sec, "ChangeBtn2DPos");
    const std::string chartFile = g_ScriptCache.GetString(sec, "ChartFile", "", file);
    // A negative ID is raised to 0 before the cast, which would otherwise turn it into a huge
    // number.
    const unsigned chart = static_cast<unsigned>(std::max(num("ChartID"), 0));
    // Both parts load the same chart definition, and Layout then gives each its own row count and
    // position.
    if (!chartFile.empty()) {
        m_ownChart.Load(chartFile, chart);
        m_otherChart.Load(chartFile, chart);
    }
    CButtonTemplates& templates = SharedButtonTemplates();
    templates.Get(CButtonTemplates::kClose).CopyTo(m_close);
    templates.Get(kShipListSortTemplate).CopyTo(m_sort);
    for (CKestrelButton* b : {&m_close, &m_sort, &m_change[0], &m_change[1]}) b->SetVisible(false);
    for (CPictureButton& mask : m_masks) mask.SetVisible(false);
    SetVisible(false);
    return m_ownChart.GetColumnCount() > 0;
}

// --- What the list holds --------------------------------------------------------------------

bool CShipList::Rebuild(const CGameState& state) {
    // Keeps m_ships as the merchant's own ships, m_ownCount of them, followed by the others. Fleet
    // and harbour lists are gathered anew on each call, while a given list can only shrink or be
    // divided again. True means the contents changed, in which case the caller has to run Sort and
    // Layout, as the new order is not yet the shown one.
    const CShipManager& sm = state.ships;
    const uint32_t merchant = m_request.merchant;
    if (m_request.kind == ShipListRequest::kFleet || m_request.kind == ShipListRequest::kHarbour) {
        const bool harbour = m_request.kind == ShipListRequest::kHarbour;
        // A fleet list takes the ship in any state but the deleted one. A harbour list wants the
        // right town and a state below 4, so 3 is listed and 4 is not.
        auto listed = [&](const CShip& s) {
            if (!harbour) return s.state != kDeletedReason;
            return s.town == m_request.town && s.state < kShipListFirstOffQuay;
        };
        std::vector<uint16_t> own, others;
        ShipListForFleet(state, merchant, [&](uint16_t i, const CShip& s) {
            if (listed(s)) own.push_back(i);
        });
        // Counts down from the last merchant; testing before the decrement lets the unsigned
        // counter reach 0 and stop. The list's merchant is skipped because his ships are already
        // in own.
        if (harbour && m_request.includeOthers)
            for (uint32_t m = state.world.GetMerchantCount(); m-- > 0;) {
                if (m == merchant) continue;
                ShipListForFleet(state, m, [&](uint16_t i, const CShip& s) {
                    if (listed(s)) others.push_back(i);
                });
            }
        const std::span<const uint16_t> nowOwn(m_ships.data(), static_cast<size_t>(m_ownCount));
        const std::span<const uint16_t> nowOther(m_ships.data() + m_ownCount, static_cast<size_t>(m_otherCount));
        // Returning here keeps the sorted order and spares a new layout in the frames where
        // nothing changed.
        if (ShipListSamePart(nowOwn, own) && ShipListSamePart(nowOther, others)) return false;
        m_ships = own;
        m_ships.insert(m_ships.end(), others.begin(), others.end());
        m_ownCount = static_cast<int>(own.size());
        m_otherCount = static_cast<int>(others.size());
        return true;
    }
    // A given list: ships gone from the pool leave it.
    bool changed = false;
    const size_t before = m_ships.size();
    // After this each index left has a ship, which the unchecked uses of GetShip below rely on.
    std::erase_if(m_ships, [&](uint16_t i) { return sm.GetShip(i) == nullptr; });
    // Open fills m_ships with both counts at 0, so the sum differs and the first call divides a
    // non-empty list.
    bool recount = m_ships.size() != before ||
                   m_ownCount + m_otherCount != static_cast<int>(m_ships.size());
    // A ship that changed hands may belong in the other part although the number of ships is the
    // same.
    for (uint16_t i : m_ships)
        if (sm.GetShip(i)->changeFlags & kShipChangedHands) recount = true;
    if (recount) {
        std::stable_partition(m_ships.begin(), m_ships.end(),
                              [&](uint16_t i) { return sm.GetShip(i)->owner == merchant; });
        m_ownCount = static_cast<int>(std::count_if(m_ships.begin(), m_ships.end(),
                                                    [&](uint16_t i) { return sm.GetShip(i)->owner == merchant; }));
        m_otherCount = static_cast<int>(m_ships.size()) - m_ownCount;
        changed = true;
    }
    // Keeps a foreign ship only while it is one of the two contacts of some ship of the local
    // merchant. A ship dropped here does not come back by itself, since a given list is filled
    // from the request only in Open.
    if (m_request.seenOnly && m_otherCount > 0) {
        std::vector<uint16_t> seen;
        ShipListForFleet(state, state.seat.localMerchant, [&](uint16_t, const CShip& s) {
            seen.push_back(s.contacts[0]);
            seen.push_back(s.contacts[1]);
        });
        const auto firstOther = m_ships.begin() + m_ownCount;
        // Works on the tail alone, so the own ships stay where they are and m_ownCount remains
        // right.
        const auto kept = std::remove_if(firstOther, m_ships.end(), [&](uint16_t i) {
            return std::find(seen.begin(), seen.end(), i) == seen.end();
        });
        if (kept != m_ships.end()) {
            m_ships.erase(kept, m_ships.end());
            m_otherCount = static_cast<int>(m_ships.size()) - m_ownCount;
            changed = true;
        }
    }
    return changed;
}

// Sorts the half-open range from first to end. The end is cut to the array, and a range with
// nothing in it is left alone. Names are looked up in the current session's ships.
void CShipList::SortByName(size_t first, size_t end, std::span<uint16_t> ships, bool descending) {
    const CShipManager& sm = TheSession().State().ships;
    end = std::min(end, ships.size());
    ShipListExchangeSort(ships, first, end, [&](uint16_t a, uint16_t b) {
        const int order = ShipListNameOrder(sm, a, b);
        return descending ? order > 0 : order < 0;
    });
}

// Sorts by the chosen key, then puts ships with equal keys in name order. Each index in the range
// must have a ship, since ship() does not test for one; Rebuild sees to that before Sort is
// called.
void CShipList::SortPart(const CGameState& state, size_t first, size_t end) {
    const CShipManager& sm = state.ships;
    const std::span<uint16_t> a(m_ships);
    const uint32_t local = state.seat.localMerchant;
    auto ship = [&](uint16_t i) -> const CShip& { return *sm.GetShip(i); };
    switch (m_sortKey) {
    case kByConvoy: {
        // Ships in a convoy first, the convoys by their lead ship's name.
        auto convoyOf = [&](uint16_t i) -> int {
            // A convoy whose lead ship is missing counts as none. leadName may therefore be used
            // only where this gives 0 or more.
            const CConvoy* c = sm.GetConvoy(ship(i).convoy);
            return c && sm.GetShip(c->lead) ? ship(i).convoy : -1;
        };
        auto leadName = [&](uint16_t i) { return ShipListName(ship(sm.GetConvoy(ship(i).convoy)->lead)); };
        ShipListExchangeSort(a, first, end, [&](uint16_t x, uint16_t y) {
            const int cx = convoyOf(x), cy = convoyOf(y);
            if ((cx < 0) != (cy < 0)) return cx >= 0;
            // Two ships without a convoy count as equal here; they share the key -1 and are put in
            // name order as one run below.
            if (cx < 0) return false;
            const int order = leadName(x).compare(leadName(y));
            // The convoy number breaks the tie between lead ships of the same name. Without it the
            // members of two such convoys could mix, and the runs below would split each convoy
            // into pieces.
            return order != 0 ? order < 0 : cx < cy;
        });
        // The lead ship is sorted by name like the others, so it need not stand first in its
        // convoy.
        ShipListSortRuns(sm, a, first, end, convoyOf);
        break;
    }
    case kByType:
        // Only the two low bits of the class count: classes 2 and 6 both give 2 and form one run.
        ShipListExchangeSort(a, first, end,
                     [&](uint16_t x, uint16_t y) { return (ship(x).shipClass & 3) < (ship(y).shipClass & 3); });
        ShipListSortRuns(sm, a, first, end, [&](uint16_t i) { return ship(i).shipClass & 3; });
        break;
    case kByWeapons:
        // Ascending, by the values ShipShownWeapons gives for the local merchant, so the lowest
        // comes first.
        ShipListExchangeSort(a, first, end, [&](uint16_t x, uint16_t y) {
            return ShipShownWeapons(ship(x), x, local) < ShipShownWeapons(ship(y), y, local);
        });
        ShipListSortRuns(sm, a, first, end, [&](uint16_t i) { return ship(i).strength; });
        break;
    case kByCondition:
        ShipListExchangeSort(a, first, end, [&](uint16_t x, uint16_t y) {
            return ShipShownCondition(ship(x), x, local) < ShipShownCondition(ship(y), y, local);
        });
        ShipListSortRuns(sm, a, first, end, [&](uint16_t i) { return ConditionPercent(ship(i)); });
        break;
    default: SortByName(first, end, a, false); break;
    }
}

void CShipList::Sort(const CGameState& state) {
    // The parts are sorted apart so that no ship crosses the border: with 3 own ships among 5, the
    // ranges are 0 to 3 and 3 to 5.
    const size_t own = static_cast<size_t>(m_ownCount);
    SortPart(state, 0, own);
    SortPart(state, own, m_ships.size());
}

bool CShipList::HasConvoyBand(int index) const {
    // The answer concerns the gap between this row and the next, so the last row has none. It
    // depends on the convoy order, which puts the members of a convoy side by side.
    if (m_sortKey != kByConvoy || index < 0 || index + 1 >= static_cast<int>(m_ships.size())) return false;
    // Only between rows of one part.
    if (index + 1 == m_ownCount) return false;
    const CShipManager& sm = TheSession().State().ships;
    const CShip* a = sm.GetShip(m_ships[static_cast<size_t>(index)]);
    const CShip* b = sm.GetShip(m_ships[static_cast<size_t>(index) + 1]);
    return a && b && a->convoy != b->convoy;
}

// --- Opening and layout --------------------------------------------------------------------

void CShipList::Open(ShipListRequest request) {
    // An open list is closed first, which takes its controls off the screen and empties it before
    // the new request is stored.
    if (m_shown) Close();
    const CGameState& state = TheSession().State();
    m_request = std::move(request);
    m_ships.clear();
    m_ownCount = m_otherCount = 0;
    if (m_request.kind == ShipListRequest::kGiven) {
        const CShipManager& sm = state.ships;
        for (uint16_t i : m_request.ships)
            if (sm.GetShip(i)) m_ships.push_back(i);
    }
    // Set before Layout, because CreateRowButtons makes nothing while the list is not shown.
    m_shown = true;
    SetVisible(true);
    // The result is not needed here, since Sort and Layout follow in either case.
    Rebuild(state);
    Sort(state);
    // Runs after Sort, so the first entry is the one the player sees on top.
    if (m_request.kind == ShipListRequest::kGiven && m_shipMenu && !m_ships.empty()) {
        if (m_request.selection == ShipListRequest::kSelectOwn && m_ownCount > 0) {
            const std::vector<uint16_t> own(m_ships.begin(), m_ships.begin() + m_ownCount);
            const CShip* first = state.ships.GetShip(own[0]);
            // The selection is marked as a convoy only if all own ships share one; 0xFFFF stands
            // for a ship without a convoy.
            const bool oneConvoy = first && first->convoy != 0xFFFF &&
                                   std::all_of(own.begin(), own.end(), [&](uint16_t i) {
                                       return state.ships.GetShip(i)->convoy == first->convoy;
                                   });
            m_shipMenu->ShowSelection(ShipSelection{own, oneConvoy ? ShipSelection::kConvoy : uint8_t{0}});
        } else if (m_request.selection == ShipListRequest::kSelectFirst) {
            ShowShipAlone(m_ships[0]);
        }
    }
    // Clears what the last opening left behind, so that a first click here is not taken as the
    // second half of a double click.
    m_hoveredOwn = m_hoveredOther = -1;
    m_lastClickRow = -1;
    Layout();
    CDialogBG::Open();
}

void CShipList::RemoveRowButtons() {
    // The buttons leave the screen before they are freed, as the screen works with plain pointers
    // to them. The kinds are cleared with them because both arrays are indexed by row.
    CScreen* screen = g_ScreenList.GetTopScreen();
    for (auto& b : m_rowButtons)
        if (screen) screen->RemoveChild(b.get());
    m_rowButtons.clear();
    m_rowButtonKinds.clear();
}

uint8_t CShipList::RowButtonKind(const CShip& ship) {
    // A lost ship gets the delete button, one on an expedition a disabled goto button, and the
    // rest an active goto button. Update compares this with the stored kind to notice a change.
    return ship.state == kShipLost ? kRowDelete : ship.state == kShipExpedition ? kRowDisabled : kRowGoto;
}

void CShipList::CreateRowButtons() {
    RemoveRowButtons();
    if (!m_shown) return;
    const CShipManager& sm = TheSession().State().ships;
    CScreen* screen = g_ScreenList.GetTopScreen();
    // Each own row gets a button, even one scrolled out of view, so that the button's index is the
    // row number. The buttons start hidden, and PlaceRowButtons shows those in range.
    for (int r = 0; r < m_ownCount; ++r) {
        const CShip* s = sm.GetShip(m_ships[static_cast<size_t>(r)]);
        const uint8_t kind = s ? RowButtonKind(*s) : 0;
        auto b = std::make_unique<CKestrelButton>();
        (kind == kRowDelete ? m_deleteTemplate : m_gotoTemplate).CopyTo(*b);
        b->Enable(kind != kRowDisabled);
        m_rowButtonKinds.push_back(kind);
        b->SetVisible(false);
        if (screen) screen->AddChild(b.get());
        m_rowButtons.push_back(std::move(b));
    }
    PlaceRowButtons();
    // The masks stay in front of the buttons.
    if (screen)
        for (CPictureButton& mask : m_masks) {
            screen->RemoveChild(&mask);
            screen->AddChild(&mask);
        }
}

void CShipList::PlaceRowButtons() {
    // Places the buttons by the first row and the pixel offset of the scroll. With pitch 20, first
    // row 2 and offset 5, the slot of row 2 starts 5 pixels above the table's rows and that of row
    // 3 starts 15 below their top.
    const int pitch = m_ownChart.GetRowHeight() + m_ownChart.GetRowSpacing();
    const int first = std::max(m_ownScroll.GetFirstRow(), 0);
    const int visible = m_ownChart.GetRowCount();
    const Point3 table = m_ownChart.GetPosition();
    const int x = table.x - (m_deleteTemplate.GetWidth() + m_buttonsXOffset);
    const int top = table.y + m_ownChart.GetHeadHeight() - m_ownScroll.GetPixelOffset();
    for (int r = 0; r < static_cast<int>(m_rowButtons.size()); ++r) {
        CKestrelButton& b = *m_rowButtons[static_cast<size_t>(r)];
        // One row more than the table holds is shown, because a pixel offset leaves a part of a
        // row at both ends. The masks cover what sticks out.
        const bool shown = r >= first && r < first + visible + 1;
        b.SetPos(x, top + (r - first) * pitch + (pitch - b.GetHeight()) / 2, 0);
        b.SetVisible(shown && m_shown);
    }
}

CKestrelButton* CShipList::GetRowButton(int row) {
    return row >= 0 && row < static_cast<int>(m_rowButtons.size()) ? m_rowButtons[static_cast<size_t>(row)].get()
                                                                   : nullptr;
}

void CShipList::Layout() {
    // Fits the list to the view: it measures the content, cuts the row counts if there is too
    // much, then places the paper, controls, tables, scrollbars, row buttons and masks in turn.
    // The row buttons are made again near the end, once the tables have their positions.
    RemoveRowButtons();
    // The tile size and pitches are divisors below, so they are kept at 1 or more.
    const int T = std::max(GetTileSize(), 1);
    const int ownPitch = std::max(m_ownChart.GetRowHeight() + m_ownChart.GetRowSpacing(), 1);
    const int otherPitch = std::max(m_otherChart.GetRowHeight() + m_otherChart.GetRowSpacing(), 1);
    const int ownHead = m_ownChart.GetHeadHeight(), otherHead = m_otherChart.GetHeadHeight();
    // chartPos counts from the top edge and closePos from the bottom edge. With 60 and -40 the
    // difference is 100, the height used above the table and below the close button's line.
    int content = m_chartPos.y - m_closePos.y + ownHead + m_ownCount * ownPitch;
    if (m_otherCount > 0) content += ownPitch + m_otherCount * otherPitch + 2 * otherHead;
    // A provisional count; the final one is set once the rows have been shared out.
    m_ownChart.SetRowCount(std::max(m_ownCount, 1));
    const int bar = std::max(m_ownScroll.m_scrollbar.GetWidth(), 0);
    // Goes up to the next whole tile above the sum: with T = 16, 150 gives 160, and 160 gives 176,
    // so some spare width is left.
    const int width = T * ((m_gotoTemplate.GetWidth() + m_ownChart.GetWidth() + bar + T) / T);
    const Rect view = CDialogParchment::GetViewArea();
    int height = 0, ownRows = m_ownCount, otherRows = m_otherCount;
    if (content < view.Height()) {
        height = T * ((content + T) / T);
    } else {
        height = T * (view.Height() / T);
        // The height left for tables: 480 with chart position 60 and close position -40 gives 380.
        const int room = m_closePos.y - m_chartPos.y + height;
        if (m_ownCount > 0 && m_otherCount > 0) {
            // The rows that fit are shared by half, and what a short part does not need goes to
            // the other. With n = 11 and h = 5, 3 own ships leave 8 rows for the others; if
            // neither part is short, they get 5 and 6.
            const int n = std::max((room - ownHead - otherHead - ownPitch) / ownPitch, 0);
            const int h = n / 2;
            if (m_ownCount < h) {
                ownRows = m_ownCount;
                otherRows = n - m_ownCount;
            } else if (m_otherCount < h) {
                otherRows = m_otherCount;
                ownRows = n - m_otherCount;
            } else {
                ownRows = h;
                otherRows = n - h;
            }
        } else {
            const int n = std::max((room - ownHead) / ownPitch, 0);
            (m_ownCount > 0 ? ownRows : otherRows) = n;
        }
    }
    height = std::max(height, 2 * T);
    int x = std::max(view.left + (view.Width() - width) / 2, 0);
    // Centred when that is close to the top, but at most half a tile below the view's upper edge.
    const int y = view.top + std::min((view.Height() - height) / 2, T / 2);
    if (x % 4) x += x % 4;
    BuildTileMap(width, height, kPlain);
    SetSize(width, height, 0);
    SetPos(x, y, kDepth);

    CScreen* screen = g_ScreenList.GetTopScreen();
    if (screen) {
        // The list is added once, while its controls are taken off and added again so that they
        // come after it among the screen's children.
        if (screen->IndexOfChild(this) < 0) screen->AddChild(this);
        for (CKestrelButton* b : {&m_close, &m_change[0], &m_change[1], &m_sort}) {
            screen->RemoveChild(b);
            screen->AddChild(b);
        }
    }
    const int right = x + width, bottom = y + height;
    m_close.SetPos(right + m_closePos.x, bottom + m_closePos.y, 0);
    m_close.SetVisible(true);
    // The two change buttons share one place, and m_toggle says which of them shows.
    for (int i = 0; i < 2; ++i) {
        m_change[static_cast<size_t>(i)].SetPos(right + m_changePos.x, bottom + m_changePos.y, 0);
        m_change[static_cast<size_t>(i)].SetVisible(m_toggle == i);
    }

    // The row counts are set before the positions, because the second table is placed by the
    // height of the first.
    m_ownChart.SetRowCount(std::max(ownRows, 0));
    m_otherChart.SetRowCount(std::max(otherRows, 0));
    m_ownChart.SetPosition(Point3{x + m_chartPos.x, y + m_chartPos.y, 0});
    // Without own ships the second table takes the place of the first.
    const int otherY = y + m_chartPos.y + (m_ownCount > 0 ? m_ownChart.GetRowHeight() + m_ownChart.GetHeight() : 0);
    m_otherChart.SetPosition(Point3{x + m_chartPos.x, otherY, 0});
    const int barRight = right - T / 3;
    auto placeBar = [&](CScrollList& list, const CParchmentChart& chart, int count) {
        const Point3 p = chart.GetPosition();
        const int top = p.y + chart.GetHeadHeight();
        const int pitch = chart.GetRowHeight() + chart.GetRowSpacing();
        const int rows = chart.GetRowCount();
        // The range is in pixels: 12 rows of pitch 20 make 240, seen through 8 rows or 160 pixels.
        // The bar is hidden again if all rows fit.
        list.m_scrollbar.SetRange(Rect{barRight - bar, top, barRight, top + rows * pitch}, count * pitch,
                                  std::max(pitch, 1), screen);
        list.SetCount(count);
        if (count <= rows) list.m_scrollbar.SetVisible(false);
    };
    placeBar(m_ownScroll, m_ownChart, m_ownCount);
    placeBar(m_otherScroll, m_otherChart, m_otherCount);

    CreateRowButtons();
    const int labelFont = m_ownChart.GetRowFont();
    const int label = DefaultTextMetrics().TextWidth(labelFont, "Ordenar por:");
    m_sort.SetPos(m_ownChart.GetPosition().x + label + 10, m_close.GetY(), 0);
    m_sort.SetText(SortCaptions()[m_sortKey]);
    m_sort.SetVisible(!m_ships.empty());

    // The same width as the column that PlaceRowButtons uses, so the masks cover the row buttons
    // across their full width.
    const int maskWidth = m_deleteTemplate.GetWidth() + m_buttonsXOffset;
    const Point3 table = m_ownChart.GetPosition();
    for (CPictureButton& mask : m_masks) {
        mask.SetPicture(GetBackgroundTexture(), kShipListMaskTile);
        mask.SetSize(maskWidth, ownPitch, 0);
        mask.SetVisible(m_ownCount > 0);
    }
    const int rowsTop = table.y + ownHead;
    // One mask lies a row above the table's rows and one directly below them. With rows from 200,
    // pitch 20 and 8 rows they stand at 180 and 360, where buttons that are half scrolled out
    // stick out.
    m_masks[0].SetPos(table.x - maskWidth, rowsTop - ownPitch, 0);
    m_masks[1].SetPos(table.x - maskWidth, rowsTop + m_ownChart.GetRowCount() * ownPitch, 0);
    if (screen)
        for (CPictureButton& mask : m_masks) {
            screen->RemoveChild(&mask);
            screen->AddChild(&mask);
        }
    // A list that has grown shorter may have lost the row under the mouse.
    if (m_hoveredOwn >= m_ownCount) m_hoveredOwn = -1;
    if (m_hoveredOther >= m_otherCount) m_hoveredOther = -1;
}

void CShipList::Redraw() {
    // Nothing is painted here; the area is only marked for painting.
    g_ScreenList.AddClipRect(ScreenArea());
}

void CShipList::InvalidateRows() { Redraw(); }

// --- Each frame --------------------------------------------------------------------------

void CShipList::Update() {
    if (!m_shown) return;
    const CGameState& state = TheSession().State();
    if (Rebuild(state)) {
        Sort(state);
        // Marked both before and after Layout, because the list may change its size and place: the
        // first call covers the old area, the second the new one.
        Redraw();
        Layout();
        Redraw();
    }
    if (m_sort.WasClicked()) PressSort();
    // A ship that sank or set out while the list is open changes its row
    // button; the buttons are made again only then, so a click is not lost.
    for (int r = 0; r < m_ownCount && r < static_cast<int>(m_rowButtons.size()); ++r) {
        const CShip* s = state.ships.GetShip(m_ships[static_cast<size_t>(r)]);
        if (s && m_rowButtonKinds[static_cast<size_t>(r)] != RowButtonKind(*s)) {
            // This makes the buttons of all rows anew, so one changed row is enough and the search
            // ends.
            CreateRowButtons();
            break;
        }
    }
    // The row buttons are separate controls and have to be moved along with the rows. The other
    // part has none, so scrolling it needs only a redraw.
    if (m_ownScroll.Update()) {
        Redraw();
        PlaceRowButtons();
    }
    if (m_otherScroll.Update()) Redraw();
    // One changed ship is enough, as the whole list is redrawn at once.
    for (uint16_t i : m_ships)
        if (const CShip* s = state.ships.GetShip(i); s && s->changeFlags) {
            Redraw();
            break;
        }
    UpdateSelection();
    UpdateHover();
    if (m_close.WasClicked()) {
        Close();
        return;
    }
    for (CKestrelButton& b : m_change)
        if (b.WasClicked()) {
            PressChange();
            break;
        }
    const int first = std::max(m_ownScroll.GetFirstRow(), 0);
    for (int r = first; r < static_cast<int>(m_rowButtons.size()) && r <= first + m_ownChart.GetRowCount(); ++r)
        if (m_rowButtons[static_cast<size_t>(r)]->WasClicked()) {
            // RowAction may close the list and free these buttons, so the loop must not go on
            // after it.
            RowAction(r);
            return;
        }
}

void CShipList::UpdateSelection() {
    // The ship menu holds the selection; this copy serves to notice a change and to answer
    // IsSelectedShip.
    if (!m_shipMenu) return;
    const std::span<const uint16_t> now = m_shipMenu->GetSelectedShips(nullptr, true);
    if (std::equal(now.begin(), now.end(), m_lastSelection.begin(), m_lastSelection.end())) return;
    m_lastSelection.assign(now.begin(), now.end());
    Redraw();
}

bool CShipList::IsSelectedShip(uint16_t index) const {
    return std::find(m_lastSelection.begin(), m_lastSelection.end(), index) != m_lastSelection.end();
}

void CShipList::UpdateHover() {
    CScreen* screen = g_ScreenList.GetTopScreen();
    if (!screen) return;
    Point3 at = screen->GetMousePos();
    Point3 screenPos;
    screen->GetPos3(screenPos);
    // The mouse position is brought into the screen's own coordinates, in which the tables are
    // placed.
    at.x -= screenPos.x;
    at.y -= screenPos.y;
    auto hovered = [&](const CParchmentChart& chart, const CScrollList& list, int count) {
        const Point3 p = chart.GetPosition();
        const int top = p.y + chart.GetHeadHeight();
        const int pitch = std::max(chart.GetRowHeight() + chart.GetRowSpacing(), 1);
        if (at.x < p.x || at.x >= p.x + chart.GetWidth() || at.y < top || at.y >= top + chart.GetRowCount() * pitch)
            return -1;
        // The reverse of the placing in PlaceRowButtons. At 30 pixels below the top, with offset
        // 15, pitch 20 and first row 4, this is 45 / 20 + 4 = row 6. Empty space below the last
        // ship gives -1.
        const int row = (at.y - top + list.GetPixelOffset()) / pitch + std::max(list.GetFirstRow(), 0);
        return row < count ? row : -1;
    };
    const int own = m_ownCount > 0 ? hovered(m_ownChart, m_ownScroll, m_ownCount) : -1;
    const int other = m_otherCount > 0 ? hovered(m_otherChart, m_otherScroll, m_otherCount) : -1;
    if (own == m_hoveredOwn && other == m_hoveredOther) return;
    m_hoveredOwn = own;
    m_hoveredOther = other;
    Redraw();
}

// --- What the controls do ------------------------------------------------------------------

void CShipList::PressSort() {
    m_sortKey = static_cast<uint8_t>((m_sortKey + 1) % kSortKeyCount);
    Sort(TheSession().State());
    Redraw();
    // The buttons belong to rows, and Sort has just put other ships on them, so their kinds may no
    // longer match.
    CreateRowButtons();
    m_sort.SetText(SortCaptions()[m_sortKey]);
}

void CShipList::PressChange() {
    m_change[static_cast<size_t>(m_toggle)].SetVisible(false);
    m_toggle ^= 1;
    m_change[static_cast<size_t>(m_toggle)].SetVisible(true);
    Redraw();
}

void CShipList::ShowShipAlone(uint16_t ship) {
    if (!m_shipMenu) return;
    m_shipMenu->ShowSelection(ShipSelection{{ship}, m_shipMenu->CanSelectShip(ship)});
}

void CShipList::RowAction(int ownRow) {
    // Goes by the ship's state at this moment, not by the kind stored for its button.
    if (!m_shown || ownRow < 0 || ownRow >= m_ownCount) return;
    const CGameState& state = TheSession().State();
    const uint16_t index = m_ships[static_cast<size_t>(ownRow)];
    const CShip* ship = state.ships.GetShip(index);
    if (!ship) return;
    switch (ship->state) {
    case kShipLaidUp:
    case kShipOffered:
    case kShipBuilding:
        // These ships are shown without being selected. The index is a copy, so it outlasts Close,
        // which empties m_ships.
        if (m_gotoShip) m_gotoShip(index, true);
        Close();
        return;
    case kShipLost: {
        // The wreck goes by command; the list follows when it is deleted.
        TheSession().QueueCommand(cmd::RemoveShip{index, ship->owner});
        if (!m_shipMenu) return;
        const std::span<const uint16_t> now = m_shipMenu->GetSelectedShips(nullptr, true);
        std::vector<uint16_t> rest = RemoveFromIndexArray(now, index);
        // A wreck that was selected leaves the selection at once, and the other ships stay in it.
        // If it was not selected, the selection is left alone.
        if (rest.size() != now.size()) m_shipMenu->ShowSelection(ShipSelection{std::move(rest), 0});
        return;
    }
    case kShipExpedition: return;
    default:
        ShowShipAlone(index);
        if (m_gotoShip) m_gotoShip(index, true);
        Close();
        return;
    }
}

void CShipList::ClickRow(bool other, int row, bool ctrl, uint32_t now) {
    if (!m_shown) return;
    const int count = other ? m_otherCount : m_ownCount;
    if (row < 0 || row >= count) {
        // A click beside the rows clears the selection, unless Ctrl is held.
        if (!ctrl && m_shipMenu) m_shipMenu->ShowSelection(ShipSelection{});
        return;
    }
    // Only the same own row clicked twice in time counts as a double click. The row is then
    // forgotten, so a third click starts over.
    if (!other && row == m_lastClickRow && now - m_lastClickTime <= kDoubleClickMs) {
        m_lastClickRow = -1;
        RowAction(row);
        return;
    }
    m_lastClickTime = now;
    // Set before the returns below, so a double click also works on ships that a single click does
    // not select. A row of the other part is not remembered.
    m_lastClickRow = other ? -1 : row;
    const CGameState& state = TheSession().State();
    // The others follow the own ships in m_ships: with 3 own ships, row 1 of the others is entry
    // 4.
    const uint16_t index = m_ships[static_cast<size_t>((other ? m_ownCount : 0) + row)];
    const CShip* ship = state.ships.GetShip(index);
    if (!ship || !m_shipMenu) return;
    switch (ship->state) {
    case kShipLaidUp:
    case kShipOffered:
    case kShipBuilding:
    case kShipExpedition: return;
    default: break;
    }
    const uint32_t local = state.seat.localMerchant;
    const std::span<const uint16_t> current = m_shipMenu->GetSelectedShips(nullptr, true);
    const CShip* first = current.empty() ? nullptr : state.ships.GetShip(current[0]);
    // Ctrl extends the selection only if both the clicked ship and the first selected one are the
    // local merchant's. Otherwise the clicked ship replaces the selection.
    if (!ctrl || ship->owner != local || !first || first->owner != local) {
        ShowShipAlone(index);
        return;
    }
    // Works on a copy, since current only views the menu's array. A ship already in it is taken
    // out, which may leave the selection empty.
    std::vector<uint16_t> next(current.begin(), current.end());
    if (std::find(next.begin(), next.end(), index) != next.end())
        next = RemoveFromIndexArray(next, index);
    else
        next.push_back(index);
    m_shipMenu->ShowSelection(ShipSelection{std::move(next), 0});
}

void CShipList::HandleMouseEvent(Point3 point, int event) {
    CDialogBG::HandleMouseEvent(point, event);
    if (!m_shown || event != kMouseLeftDown) return;
    // Brought up to date first, so the click meets the row now under the mouse and not that of the
    // last frame. If no row is there, ClickRow gets -1.
    UpdateHover();
    const bool other = m_hoveredOwn < 0 && m_hoveredOther >= 0;
    ClickRow(other, other ? m_hoveredOther : m_hoveredOwn, ShipListIsCtrlHeld(), g_FrameClock.gameClock);
}

int CShipList::OnShipRemoved(uint16_t ship, int reason) {
    // Returns the ship's row counted through both parts, or -1 if it is not listed. Only the
    // deleted reason takes it out; with another reason the row stays and the list is laid out
    // again.
    if (!m_shown) return -1;
    const auto at = std::find(m_ships.begin(), m_ships.end(), ship);
    if (at == m_ships.end()) return -1;
    const int row = static_cast<int>(at - m_ships.begin());
    if (reason == kDeletedReason) {
        m_ships.erase(at);
        (row < m_ownCount ? m_ownCount : m_otherCount) -= 1;
        if (m_request.kind == ShipListRequest::kGiven) std::erase(m_request.ships, ship);
    }
    Redraw();
    Layout();
    Redraw();
    return row;
}

// --- Closing -----------------------------------------------------------------------------

void CShipList::Close() {
    // Goes on if either the list is shown or its tile map still exists. The request, sort key and
    // toggle are kept for the next opening; Reset is what clears them.
    if (!HasTileMap() && !m_shown) return;
    const bool wasShown = m_shown;
    m_shown = false;
    if (wasShown) CDialogBG::Close();
    CScreen* screen = g_ScreenList.GetTopScreen();
    if (screen) {
        screen->RemoveChild(this);
        for (CKestrelButton* b : {&m_close, &m_change[0], &m_change[1], &m_sort}) screen->RemoveChild(b);
        for (CPictureButton& mask : m_masks) screen->RemoveChild(&mask);
    }
    for (CKestrelButton* b : {&m_close, &m_change[0], &m_change[1], &m_sort}) b->SetVisible(false);
    for (CPictureButton& mask : m_masks) mask.SetVisible(false);
    m_ownScroll.m_scrollbar.RemoveFromScreen();
    m_otherScroll.m_scrollbar.RemoveFromScreen();
    RemoveRowButtons();
    m_ships.clear();
    m_ownCount = m_otherCount = 0;
    m_hoveredOwn = m_hoveredOther = -1;
    SetVisible(false);
}

void CShipList::Reset() {
    // Closes first, so the controls are off the screen before the rest is put back to its starting
    // values. What Load read stays, and the list can be opened again without it.
    Close();
    FreeTileMap();
    m_sortKey = kByName;
    m_toggle = 0;
    m_request = ShipListRequest{};
    m_lastSelection.clear();
    m_lastClickRow = -1;
    m_lastClickTime = 0;
    m_ownScroll.Reset();
    m_otherScroll.Reset();
}

void CShipList::ExcludeFromClip() {
    if (m_shown) ExcludeOpaqueInside();
}

} // namespace velmora
