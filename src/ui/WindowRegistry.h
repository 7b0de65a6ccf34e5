#pragma once
// The windows of a running game, each under its id. The game screen makes
// them when a game starts, in the order of its start-up steps, and clears the
// registry when the game ends: the windows go in the order they were made.
// Between two games the registry is empty.
//
// A window is reached by its class, which names one id: FindWindow<CBankMenu>()
// is the bank's menu, or null while there is none. A piece below the window's
// own folder cannot name its class; it is given a callback or listener by the
// piece that made it instead.

#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

namespace velmora {

class CDrawable;

// Every window of a running game: its id and its class. A new window is one
// line here, the line of the game screen that makes it, and its own files.
#define VELMORA_GAME_WINDOWS(X) \
    X(LightningView, CLightningView) \
    X(SeaMap, CSeaMap) \
    X(TownMap, CTownMap) \
    X(DialogParchment, CDialogParchment) \
    X(AutoTradeParchment, CAutoTradeParchment) \
    X(TradeParchment, CTradeParchment) \
    X(CreateKonvoiParchment, CCreateKonvoiParchment) \
    X(CrewTransParchment, CCrewTransParchment) \
    X(CitizenStatsParchment, CCitizenStatsParchment) \
    X(ShipList, CShipList) \
    X(NavMap, CNavMap) \
    X(FastForwardScreen, CFastForwardScreen) \
    X(SideMenuBuild, CSideMenu_Build) \
    X(ShipyardMenu, CShipyardMenu) \
    X(HouseMenu, CHouseMenu) \
    X(OfficeMenu, COfficeMenu) \
    X(WorkshopMenu, CWorkshopMenu) \
    X(MarketHallMenu, CMarketHallMenu) \
    X(TavernMenu, CTavernMenu) \
    X(GuildMenu, CGuildMenu) \
    X(BankMenu, CBankMenu) \
    X(TownHallMenu, CTownHallMenu) \
    X(BathMenu, CBathMenu) \
    X(SmithyMenu, CSmithyMenu) \
    X(ChurchMenu, CChurchMenu) \
    X(CityGateMenu, CCityGateMenu) \
    X(BarnMenu, CBarnMenu) \
    X(SideMenuShip, CSideMenu_Ship) \
    X(WarehouseMenu, CWarehouseMenu) \
    X(SideMenuInfos, CSideMenu_Infos) \
    X(SideMenuStatistik, CSideMenu_Statistik) \
    X(InteriorPanel, CInteriorPanel) \
    X(EventVideoWindow, CEventVideoWindow) \
    X(InteriorAnimation, CInteriorAnimation) \
    X(ShipyardParchment, CShipyardParchment) \
    X(ChurchParchment, CChurchParchment) \
    X(TavernParchment, CTavernParchment) \
    X(RivalOfficeParchment, CRivalOfficeParchment) \
    X(MarketHallParchment, CMarketHallParchment) \
    X(OfficeParchment, COfficeParchment) \
    X(BankParchment, CBankParchment) \
    X(ExpeditionParchment, CExpeditionParchment) \
    X(GuildParchment, CGuildParchment) \
    X(TownHallParchment, CTownHallParchment) \
    X(BathParchment, CBathParchment) \
    X(SmithyParchment, CSmithyParchment) \
    X(ArsenalDialog, CArsenalDialog) \
    X(TownInfoDialog, CTownInfoDialog) \
    X(CityGateParchment, CCityGateParchment) \
    X(BarnParchment, CBarnParchment) \
    X(FestivalDialog, CFestivalDialog) \
    X(HospitalDialog, CHospitalDialog) \
    X(WellDialog, CWellDialog) \
    X(ShipNameDialog, CShipNameDialog) \
    X(UniversityDialog, CUniversityDialog) \
    X(ChurchInfoDialog, CChurchInfoDialog) \
    X(MintDialog, CMintDialog) \
    X(GameTutorial, CGameTutorial)

enum class WindowId : uint8_t {
#define VELMORA_WINDOW_ID(id, type) id,
    VELMORA_GAME_WINDOWS(VELMORA_WINDOW_ID)
#undef VELMORA_WINDOW_ID
};
#define VELMORA_WINDOW_COUNT(id, type) +1
inline constexpr int kWindowIdCount = 0 VELMORA_GAME_WINDOWS(VELMORA_WINDOW_COUNT);
#undef VELMORA_WINDOW_COUNT

// Each window class has one id.
#define VELMORA_WINDOW_CLASS(id, type) class type;
VELMORA_GAME_WINDOWS(VELMORA_WINDOW_CLASS)
#undef VELMORA_WINDOW_CLASS
template <class T> struct WindowIdOf;
#define VELMORA_WINDOW_ID_OF(id, type) \
    template <> struct WindowIdOf<type> { static constexpr WindowId value = WindowId::id; };
VELMORA_GAME_WINDOWS(VELMORA_WINDOW_ID_OF)
#undef VELMORA_WINDOW_ID_OF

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

    // Deletes the window made for `id` (a window that did not come to be
    // used), and forgets one attached there.
    void Destroy(WindowId id);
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

// The window of class T, or null while there is none.
template <class T> T* FindWindow() { return Windows().Find<T>(WindowIdOf<T>::value); }

} // namespace velmora
