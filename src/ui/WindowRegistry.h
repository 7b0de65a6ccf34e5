#pragma once
// The windows of a running game, each under its id. The game screen makes
// them when a game starts, in the order of its table, and clears the
// registry when the game ends: the windows go in the order they were made.
// Between two games the registry is empty.
//
// A window is reached by its id and its class: FindWindow<CBankMenu>(
// WindowId::BankMenu) is the bank's menu, or null while there is none. A
// piece below the window's own folder cannot name its class; it is given a
// callback or listener by the piece that made it instead.

#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

namespace velmora {

class CDrawable;

// In the order the game screen makes them.
enum class WindowId : uint8_t {
    LightningView,
    SeaMap,
    TownMap,
    DialogParchment,
    AutoTradeParchment,
    TradeParchment,
    CreateKonvoiParchment,
    CrewTransParchment,
    CitizenStatsParchment,
    ShipList,
    NavMap,
    FastForwardScreen,
    SideMenuBuild,
    ShipyardMenu,
    HouseMenu,
    OfficeMenu,
    WorkshopMenu,
    MarketHallMenu,
    TavernMenu,
    GuildMenu,
    BankMenu,
    TownHallMenu,
    BathMenu,
    SmithyMenu,
    ChurchMenu,
    CityGateMenu,
    BarnMenu,
    SideMenuShip,
    WarehouseMenu,
    SideMenuInfos,
    SideMenuStatistik,
    InteriorPanel,
    EventVideoWindow,
    InteriorAnimation,
    ShipyardParchment,
    ChurchParchment,
    TavernParchment,
    RivalOfficeParchment,
    MarketHallParchment,
    OfficeParchment,
    BankParchment,
    ExpeditionParchment,
    GuildParchment,
    TownHallParchment,
    BathParchment,
    SmithyParchment,
    ArsenalDialog,
    TownInfoDialog,
    CityGateParchment,
    BarnParchment,
    FestivalDialog,
    HospitalDialog,
    WellDialog,
    ShipNameDialog,
    UniversityDialog,
    ChurchInfoDialog,
    MintDialog,
    GameTutorial,
};
inline constexpr int kWindowIdCount = static_cast<int>(WindowId::GameTutorial) + 1;

// The class name of a window id, for messages.
const char* WindowName(WindowId id);

class CWindowRegistry {
public:
    CWindowRegistry() = default;
    CWindowRegistry(const CWindowRegistry&) = delete;
    CWindowRegistry& operator=(const CWindowRegistry&) = delete;
    ~CWindowRegistry();

    // The window of `id`, made (and owned until Clear) when there is none.
    template <class T> T& Make(WindowId id) {
        if (T* made = Find<T>(id)) return *made;
        T* window = new T();
        Put(id, Found{window, Tag<T>(), AsDrawable(window)}, [](void* p) { delete static_cast<T*>(p); });
        return *window;
    }
    // A window kept elsewhere, found under its id in place of the one made
    // until it is detached; null detaches (tests put their own windows in
    // the game's place this way).
    template <class T> void Attach(WindowId id, T* window) {
        if (!window) return Detach(id);
        Put(id, Found{window, Tag<T>(), AsDrawable(window)}, nullptr);
    }
    // The id finds the window made for it again, or none.
    void Detach(WindowId id);

    // The window of `id` if it is a T; null otherwise.
    template <class T> T* Find(WindowId id) const {
        const Found* f = At(id);
        return f && f->type == Tag<T>() ? static_cast<T*>(f->window) : nullptr;
    }
    CDrawable* FindDrawable(WindowId id) const;
    bool Has(WindowId id) const;
    // Shown on the screen; Open and Close show and hide a window that has
    // no opening of its own, and say whether there was one.
    bool IsOpen(WindowId id) const;
    bool Open(WindowId id);
    bool Close(WindowId id);

    // The ids that have a window, in the order they were put.
    std::vector<WindowId> Ids() const;
    bool Empty() const;
    // Deletes the windows it made, in the order it made them, each after
    // `leaving` saw it (a drawable window leaves the screen first), and
    // forgets the attached ones.
    void Clear(const std::function<void(CDrawable&)>& leaving = {});

private:
    using Deleter = void (*)(void*);
    struct Found {
        void* window = nullptr;
        const void* type = nullptr;
        CDrawable* drawable = nullptr;
    };
    struct Entry {
        Found found;           // what the id finds
        Found made;            // what the registry made and deletes
        Deleter deleter = nullptr;
        uint32_t order = 0;    // when it was put
        uint32_t madeOrder = 0;
    };
    // One address per class, without needing the class's definition.
    template <class T> static const void* Tag() {
        static const char tag = 0;
        return &tag;
    }
    template <class T> static CDrawable* AsDrawable(T* window) {
        if constexpr (std::is_base_of_v<CDrawable, T>)
            return window;
        else
            return nullptr;
    }
    void Put(WindowId id, Found window, Deleter deleter);
    const Found* At(WindowId id) const;

    Entry m_entries[kWindowIdCount];
    uint32_t m_nextOrder = 1;
};

// The running program's windows.
CWindowRegistry& Windows();

template <class T> T* FindWindow(WindowId id) { return Windows().Find<T>(id); }

} // namespace velmora
