/*
 * Keeps one entry per window id, with two records: what the id finds now and what the registry
 * made and must delete. Put fills them, Detach returns from the first to the second, and the
 * lookups read only the first. Order numbers from one rising counter let Ids and Clear work in
 * time order although the array is in id order.
 */
#include "ui/WindowRegistry.h"

#include "2DLib/Drawable.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr const char* kWindowNames[kWindowIdCount] = {
#define VELMORA_WINDOW_NAME(id, type) #type,
    VELMORA_GAME_WINDOWS(VELMORA_WINDOW_NAME)
#undef VELMORA_WINDOW_NAME
};

// WindowId is unsigned, so the upper bound is the only check needed.
bool Valid(WindowId id) { return static_cast<int>(id) < kWindowIdCount; }

} // namespace

const char* WindowName(WindowId id) { return Valid(id) ? kWindowNames[static_cast<int>(id)] : "?"; }

// The windows still made at exit stay: the program is going, and what they
// would reach while they go may be gone already.
CWindowRegistry::~CWindowRegistry() = default;

void CWindowRegistry::Put(WindowId id, Found window, Deleter deleter) {
    if (!Valid(id)) return;
    Entry& e = m_entries[static_cast<int>(id)];
    e.found = window;
    e.order = m_nextOrder++;
    // Without a deleter the window is only attached: `made` stays as it was, so the registry still
    // deletes its own window later.
    if (deleter) {
        e.made = window;
        e.deleter = deleter;
        e.madeOrder = e.order;
    }
}

void CWindowRegistry::Detach(WindowId id) {
    if (!Valid(id)) return;
    Entry& e = m_entries[static_cast<int>(id)];
    // With nothing made, `made` is blank and the id finds nothing. Otherwise the old place in the
    // order returns too: made as 3 and covered by an attachment as 9, the window counts as 3
    // again.
    e.found = e.made;
    e.order = e.madeOrder;
}

const CWindowRegistry::Found* CWindowRegistry::At(WindowId id) const {
    if (!Valid(id)) return nullptr;
    const Found& f = m_entries[static_cast<int>(id)].found;
    return f.window ? &f : nullptr;
}

CDrawable* CWindowRegistry::FindDrawable(WindowId id) const {
    const Found* f = At(id);
    return f ? f->drawable : nullptr;
}

bool CWindowRegistry::Has(WindowId id) const { return At(id) != nullptr; }

bool CWindowRegistry::IsOpen(WindowId id) const {
    const CDrawable* d = FindDrawable(id);
    return d && d->IsVisible();
}

bool CWindowRegistry::Open(WindowId id) {
    CDrawable* d = FindDrawable(id);
    if (d) d->SetVisible(true);
    return d != nullptr;
}

bool CWindowRegistry::Close(WindowId id) {
    CDrawable* d = FindDrawable(id);
    if (d) d->SetVisible(false);
    return d != nullptr;
}

std::vector<WindowId> CWindowRegistry::Ids() const {
    std::vector<WindowId> ids;
    for (int i = 0; i < kWindowIdCount; ++i)
        if (m_entries[i].found.window) ids.push_back(static_cast<WindowId>(i));
    std::sort(ids.begin(), ids.end(), [this](WindowId a, WindowId b) {
        return m_entries[static_cast<int>(a)].order < m_entries[static_cast<int>(b)].order;
    });
    return ids;
}

bool CWindowRegistry::Empty() const { return Ids().empty(); }

void CWindowRegistry::Clear(const std::function<void(CDrawable&)>& leaving) {
    std::vector<WindowId> made;
    for (int i = 0; i < kWindowIdCount; ++i)
        if (m_entries[i].deleter) made.push_back(static_cast<WindowId>(i));
    std::sort(made.begin(), made.end(), [this](WindowId a, WindowId b) {
        return m_entries[static_cast<int>(a)].madeOrder < m_entries[static_cast<int>(b)].madeOrder;
    });
    for (WindowId id : made) {
        Entry& e = m_entries[static_cast<int>(id)];
        // Deleting an earlier window may have destroyed this one through Destroy, which empties
        // its entry.
        if (!e.deleter) continue;
        if (leaving && e.made.drawable) leaving(*e.made.drawable);
        // Until it is deleted the window is still found: the windows made
        // after it may ask for it while they go.
        const Deleter deleter = e.deleter;
        deleter(e.made.window);
        e = Entry{};
    }
    // What is left are attached windows, which are forgotten without being deleted.
    for (Entry& e : m_entries) e = Entry{};
}

void CWindowRegistry::Destroy(WindowId id) {
    Entry& e = m_entries[static_cast<int>(id)];
    const Deleter deleter = e.deleter;
    void* window = e.made.window;
    // Emptied before the deletion, unlike in Clear, so the window can no longer be found while its
    // destructor runs.
    e = Entry{};
    if (deleter) deleter(window);
}

CWindowRegistry& Windows() {
    static CWindowRegistry registry;
    return registry;
}

} // namespace velmora
