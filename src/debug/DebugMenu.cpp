// The debug window's menu bar: its five popups, item texts (German, "&"
// before the access key), command ids and the views the "Ansicht" items
// select.
#include "common/Cp1252.h"
#include "debug/DebugWnd.h"

namespace velmora {

namespace {

// The text is copied into the item, so an item never depends on the lifetime of the string it was
// made from. Left out, `view` is -1, which is how an item that runs a command is told from one
// that carries a view number.
DebugMenuItem Item(std::string_view text, uint16_t id, int view = -1) { return {std::string(text), id, view}; }
// Every field takes its default value, so a separator gets no text, id or view from this file.
DebugMenuItem Separator() { return {}; }

std::vector<DebugMenuPopup> MakeMenu() {
    // All five popups exist before any is filled, since the code below reaches them by index. A
    // sixth popup needs this count raised, or `menu[5]` would lie outside the vector.
    std::vector<DebugMenuPopup> menu(5);
    menu[0].title = "&Datei";
    menu[0].items = {Item("&Symbolleiste", DebugCmd::kToolbar), Item("", DebugCmd::kEmpty),
                     Item("Nur im Netzwerktest!!", DebugCmd::kNetworkTestOnly),
                     Item("Netzwertneustart", DebugCmd::kNetworkRestart)};
    menu[1].title = "&?";
    menu[1].items.push_back(Item("Händlerliste"_cp, DebugCmd::kTraderList));
    menu[1].items.push_back(Item("Gegnerinfo", DebugCmd::kTraderInfo));
    menu[1].items.push_back(Separator());
    menu[1].items.push_back(Item("Kontor&autohandel", DebugCmd::kOfficeAutoTrade));

    menu[2].title = "Ansicht";
    // The reference points into `menu[2]` and holds because `menu` itself does not grow after its
    // construction. Adding popups with push_back while it is in use could leave it dangling.
    auto& views = menu[2].items;
    // From here the third argument is the view's number. Neither ids nor view numbers follow the
    // order of the items: id 32845 with view 24 stands between views 1 and 2. Each pair must
    // therefore be kept together when items are moved.
    views.push_back(Item("Waren der Stadt", 32774, 0));
    views.push_back(Item("Gebäude der Stadt"_cp, 32777, 1));
    views.push_back(Item("Gebäude im Bau"_cp, 32845, 24));
    views.push_back(Item("Gebäude des Händlers"_cp, 32781, 2));
    views.push_back(Item("Waren im Händlerkontor"_cp, 32783, 3));
    views.push_back(Item("Mangelwaren", 32841, 22));
    views.push_back(Separator());
    views.push_back(Item("Welt-Einwohner", 32785, 4));
    views.push_back(Item("Welt-Handelsmengen", 32810, 5));
    views.push_back(Item("Welt-Ausgleichsmengen", 32815, 6));
    views.push_back(Separator());
    views.push_back(Item("Übersicht"_cp, 32789, 7));
    views.push_back(Item("Orvins Tabelle", 32812, 9));
    views.push_back(Item("Waren der Stadt in kg", 32811, 8));
    views.push_back(Item("mein Ansehen", 32827, 20));
    // No view is given here, so the item keeps -1 although it stands among the view items.
    views.push_back(Item("Weiter", DebugCmd::kNextView));
    views.push_back(Separator());
    views.push_back(Item("Piraten", 32825, 19));
    // The views 15, 18, 19, 21 and 26 given here and below are the case labels in
    // CDebugWnd::PaintShipViews. A number changed in one place must be changed in the other.
    views.push_back(Item("Schiffsbeobachtung", DebugCmd::kShipObservation, 15));
    views.push_back(Item("Bauplätze"_cp, 32817, 16));
    views.push_back(Item("Ereignisse", 32822, 18));
    views.push_back(Item("Konvois", 32830, 21));
    views.push_back(Item("Stadtkasse", 32844, 23));
    views.push_back(Item("Reisedauer", 32847, 25));
    views.push_back(Item("Briefe", 32860, 26));
    views.push_back(Item("Ratsherren", 32868, 28));
    views.push_back(Separator());
    views.push_back(Item("Betriebecheck", 32865, 27));

    menu[3].title = "Einstellungen";
    auto& settings = menu[3].items;
    settings.push_back(Item("Zeitablauf", DebugCmd::kTimeFlow));
    settings.push_back(Item("aktueller Ort", DebugCmd::kCurrentTown));
    settings.push_back(Item("Schiff auswählen"_cp, DebugCmd::kChooseShip));
    settings.push_back(Item("Konvoi auswähen"_cp, DebugCmd::kChooseConvoy));
    settings.push_back(Separator());
    settings.push_back(Item("Bürgermeister"_cp, 32821));
    // The same text also stands in the "Ansicht" popup, there with id 32868 and view 28. Items can
    // be told apart by id, not by their text.
    settings.push_back(Item("Ratsherren", DebugCmd::kCouncillors));
    settings.push_back(Item("gute Lebensqualitaet", 32833));
    settings.push_back(Item("miese Lebensqualität"_cp, 32835));
    settings.push_back(Item("Feuer", 32834));
    settings.push_back(Item("Pest", 32848));
    settings.push_back(Item("Kapitän"_cp, 32831));
    settings.push_back(Item("Neue Waffen", 32836));
    settings.push_back(Item("Piratenangriff", 32838));
    settings.push_back(Item("Belagerung", 32842));
    settings.push_back(Item("Biertransport", 32846));
    settings.push_back(Item("Geschenk", 32852));
    settings.push_back(Item("Automatischer Bau", DebugCmd::kAutoBuild));
    settings.push_back(Item("Mauer fertigstellen", 32857));
    settings.push_back(Item("Hafen einfrieren", 32854));
    settings.push_back(Item("Nebel an/aus", DebugCmd::kToggleFog));
    settings.push_back(Item("Landhandel fertigstellen", 32858));
    settings.push_back(Separator());
    settings.push_back(Item("Schatzkarte", 32837));
    settings.push_back(Item("NeueStadt", 32843));
    settings.push_back(Item("Eldermann-Anwärter"_cp, 32850));
    settings.push_back(Item("Eldermann", 32855));
    settings.push_back(Item("Werberbrief", 32851));

    menu[4].title = "Missionen";
    menu[4].items = {Item("Hochzeitsfeier", 32859), Item("Konkurrenzkampf", 32861), Item("Einbrecher", 32863),
                     Item("Spende", 32866), Item("Wettbewerb Karte", 32867)};
    return menu;
}

} // namespace

const std::vector<DebugMenuPopup>& DebugMenu() {
    // Built on the first call and kept until the program ends. The table is const, so the item
    // pointers handed out by FindDebugMenuItem stay valid all that time.
    static const std::vector<DebugMenuPopup> menu = MakeMenu();
    return menu;
}

const DebugMenuItem* FindDebugMenuItem(uint16_t id) {
    // Zero means "no command" and is turned away before the search, so an item whose id is 0 can
    // never be returned.
    if (id == 0) return nullptr;
    // Popups and items are searched in menu order and the first match wins. If two items shared an
    // id, the later one could not be found, so a new item needs an id of its own.
    for (const DebugMenuPopup& popup : DebugMenu())
        for (const DebugMenuItem& item : popup.items)
            if (item.id == id) return &item;
    return nullptr;
}

} // namespace velmora
