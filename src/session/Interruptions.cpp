// Events a player must see: the news line, fast time stopped, the view
// turned to the place. When several players take turns at one machine an
// event is kept as a notice for its merchant instead, and after each day's
// time step the next human merchant with a notice gets his turn. The
// interruption runs alike on every machine inside the tick; only the news
// line and the view belong to the machine whose merchant is concerned.

#include "common/Cp1252.h"
#include "common/InterfaceTexts.h"
#include "common/RankTitles.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "world/Event.h"
#include "world/World.h"

#include <cstdio>
#include <string>
#include <vector>

namespace velmora {

namespace {

// Marks a free notice, and as an upper bound tells whether localMerchant holds a merchant at all.
constexpr uint32_t kNoMerchant = 0xFFFF;
// Ship selection kinds of the ship menu.
constexpr uint8_t kSelectConvoy = 8;
constexpr uint8_t kSelectShip = 4;
constexpr int kTickerLines = 5;

// News types whose interruption opens the ship menu on the subject ship.
bool OpensShipMenu(uint8_t type) {
    switch (type) {
    case 0: case 3: case 4: case 5: case 6: case 7: case 8: case 10: case 11: case 14: case 34: case 35: case 36:
    case 37:
        return true;
    default:
        return false;
    }
}

// Copies the format and puts the next text at each %s, so "%s %s ha fondeado en %s." takes
// article, ship and town in that order. A %s after the third gives nothing, and a % before any
// other letter is copied as it is.
std::string Format(std::string_view format, std::string_view a, std::string_view b = {}, std::string_view c = {}) {
    // The formats hold only %s (at most three); each takes the next text.
    std::string out;
    const std::string_view args[3] = {a, b, c};
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            if (next < 3) out += args[next++];
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

// Reads the subject as a ship number and looks up what a news line needs. A missing ship or town
// gives null or an empty text, so NewsLine can ask before it decides on a line. It refers to the
// state and must not outlive it.
struct NewsSubject {
    const CGameState& state;
    uint16_t subject;

    const CShip* Ship() const { return state.ships.GetShip(subject); }
    std::string_view ShipName() const {
        const CShip* s = Ship();
        // The length is bounded by the array, since a name that fills it need not end in a zero.
        return s ? std::string_view(s->name, strnlen(s->name, sizeof s->name)) : std::string_view{};
    }
    bool ValidTown(uint32_t town) const { return town < state.world.GetTownCount(); }
    std::string_view TownName(uint32_t town) const {
        return ValidTown(town) ? state.names.GetTownName(town) : std::string_view{};
    }
    // The town the subject ship lies in (none for no ship).
    uint32_t ShipTown() const {
        // 0xFF is no town for ValidTown as long as there are at most 255 towns.
        const CShip* s = Ship();
        return s ? s->town : 0xFFu;
    }
};

constexpr std::string_view kClassArticle[4] = {"La goleta"_cp, "La carabela"_cp, "La nao"_cp, "El galeón"_cp};

} // namespace

// The meaning of the subject depends on the type: a ship, a town, a number of ships (29) or two
// packed towns (41). An empty result means there is no line to show, as for an unknown type or, in
// the helpers below, a ship or town that is not found.
std::string CGameSession::NewsLine(const CGameState& state, uint8_t type, uint16_t subject, bool severalPlayers) {
    const NewsSubject n{state, subject};
    const uint32_t towns = state.world.GetTownCount();
    // The three helpers drop the whole line when the name is missing, rather than show a sentence
    // with a gap.
    auto shipLine = [&](std::string_view format) { return n.Ship() ? Format(format, n.ShipName()) : std::string(); };
    auto townLine = [&](std::string_view format) {
        return n.ValidTown(subject) ? Format(format, n.TownName(subject)) : std::string();
    };
    auto shipTownLine = [&](std::string_view format) {
        return n.ValidTown(n.ShipTown()) ? Format(format, n.TownName(n.ShipTown())) : std::string();
    };
    switch (type) {
    case 0:
        // Without a ship the line still reads, without the name.
        if (!n.Ship()) return std::string("El capitán interrumpe su ruta comercial."_cp);
        return shipLine("El capitán del %s interrumpe su ruta comercial."_cp);
    case 1: return townLine("Mañana habrá una subasta en %s."_cp);
    case 3:
        if (!n.Ship()) return {};
        if (n.ValidTown(n.ShipTown()))
            return Format("%s %s ha fondeado en %s."_cp, "el convoy", n.ShipName(), n.TownName(n.ShipTown()));
        return shipLine("El convoy %s llega a su destino."_cp);
    case 4: return Format("El convoy %s vuelve de su expedición."_cp, n.ShipName());
    case 5: {
        const CShip* s = n.Ship();
        if (!s || !n.ValidTown(s->destTown)) return {};
        // Names the town the ship was bound for, not the one it lies in. The mask keeps the class
        // within the four articles.
        return Format("%s %s ha fondeado en %s."_cp, kClassArticle[s->shipClass & 3], n.ShipName(),
                      n.TownName(s->destTown));
    }
    case 6: return shipTownLine("Botadura en %s"_cp);
    case 7: return shipTownLine("Reparaciones concluidas en %s"_cp);
    case 8: return shipLine("El %s ha llegado a su destino."_cp);
    case 9: return std::string("¡Hoy es tu cumpleaños! ¡Muchas felicidades!"_cp);
    case 10: return shipTownLine("Finalizadas las mejoras del barco en %s."_cp);
    case 11: return shipLine("El %s está siendo atacado."_cp);
    case 12: return std::string("Ha transcurrido el tiempo de juego predefinido."_cp);
    case 13: return townLine("Consejo de la Liga en %s"_cp);
    case 14: return shipLine("%s está atacando."_cp);
    case 16: return std::string("Ascenso en el estatus social"_cp);
    case 18: return std::string("Has recibido una notificación."_cp);
    case 21: return townLine("Algunas de tus mercancías han sido embargadas en %s."_cp);
    // The subject goes straight to the name list here; no ship is looked up, so the line does not
    // depend on one being there.
    case 22: return Format("Tu barco %s se ha hundido."_cp, state.names.GetShipName(subject));
    case 25: return std::string("Hambruna en tu ciudad."_cp);
    case 27: return townLine("Se te ha acusado de un delito en %s."_cp);
    case 28: return townLine("La sentencia se hace pública en %s."_cp);
    case 29: {
        // 0 and 1 give the singular sentence. From 2 on the number is written out, and the
        // largest, 65535, fits the buffer with its end.
        if (subject < 2) return std::string("Durante una expedición, uno de tus barcos se ha hundido."_cp);
        char count[8];
        std::snprintf(count, sizeof count, "%u", unsigned(subject));
        return Format("%s de tus barcos se han hundido durante la expedición."_cp, count);
    }
    case 32: return townLine("Se está celebrando una reunión del consejo de la ciudad de %s."_cp);
    case 33: return townLine("%s ha desobedecido las órdenes de la Liga Hanseática."_cp);
    case 34: return shipLine("La ruta comercial del %s se encuentra interrumpida"_cp);
    case 35: return shipLine("Ruta comercial del %s: la condición del barco es deplorable"_cp);
    case 36:
    case 37: return shipLine("Ruta comercial del %s: ningún destino especificado"_cp);
    case 40: return shipLine("Ruta comercial del %s: número de tripulantes insuficiente"_cp);
    case 41:
        if (towns == 0) return {};
        // The low byte is the town of departure, the high byte the arrival: 0x0305 with 24 towns
        // goes from town 5 to town 3. The remainder keeps both in range, and the test for no towns
        // before it avoids a division by zero.
        return Format("Tu transporte terrestre procedente de %s ha llegado a %s."_cp,
                      n.TownName((subject & 0xFF) % towns), n.TownName((subject >> 8) % towns));
    case 42:
        if (!severalPlayers || towns == 0) return {};
        return Format("La Liga Hanseática bloquea %s"_cp, n.TownName(subject % towns));
    default: return {};
    }
}

void CGameSession::ComposeNews(uint8_t newsType, uint16_t subject) {
    const std::string line = NewsLine(State(), newsType, subject, severalPlayersMode != 0);
    if (!line.empty()) GameView().AddNews(line);
}

// A merchant number past the count also makes an entry free. Whatever is not free therefore names
// an existing merchant, which ShowNextPendingNotification relies on when it uses GetMerchant
// without a test.
bool CGameSession::IsFreeNotification(const CPendingNotification& n) const {
    return n.merchant == kNoMerchant || n.merchant >= State().world.GetMerchantCount();
}

// The place is a town when x is 0 and yOrTown is below the town count, otherwise a point on the
// chart. With several players at one machine the event only stops time and leaves a notice, and
// mode 1 does nothing at all. Otherwise mode -1 gives the news line without an interruption.
void CGameSession::InterruptForEvent(uint16_t merchant, int8_t mode, uint16_t x, uint16_t yOrTown, uint8_t newsType,
                                     uint16_t subject) {
    CGameState& state = MutableState();
    if (severalPlayersMode) {
        if (mode == 1) return;
        // timeRuns is cleared just below, so only the first event after time ran sets the local
        // merchant; later ones leave him in place.
        if (timeRuns) localMerchant = merchant;
        // The day's time step stops before its next tick.
        timeMode = kTimeNormal;
        timeRuns = 0;
        // A merchant has at most one notice: the first event decides his news and place, and later
        // ones are dropped until it is cleared. An event that finds no free entry is not kept
        // either.
        for (const CPendingNotification& n : pending)
            if (!IsFreeNotification(n) && n.merchant == merchant) return;
        for (CPendingNotification& n : pending)
            if (IsFreeNotification(n)) {
                n = {merchant, x, yOrTown, newsType, subject};
                return;
            }
        return;
    }

    const bool local = merchant == localMerchant;
    if (local) ComposeNews(newsType, subject);
    if (mode == -1 || timeMode != kTimeFast) return;
    // Fast time ends before the test for the local merchant, because the time mode has to change
    // for every player, not just the one concerned.
    timeMode = kTimeNormal;
    if (!local) {
        GameView().AddNews("La partida ha sido interrumpida por otro jugador."_cp);
        return;
    }

    const uint32_t towns = state.world.GetTownCount();
    const bool atTown = x == 0 && yOrTown < towns;
    bool shipThere = false;
    if (const CMerchant* m = state.world.GetMerchant(merchant)) {
        int guard = 0;
        // The fleet is a chain through nextOfOwner that ends at 0xFFFF. The guard ends the walk
        // after 65536 steps, so a chain that closed on itself could not hang the tick. The result
        // counts only for a town, since yOrTown is otherwise a coordinate.
        for (uint16_t s = m->firstShip; s != 0xFFFF && guard < 0x10000; ++guard) {
            const CShip* ship = state.ships.GetShip(s);
            if (!ship) break;
            if (ship->town == yOrTown) {
                shipThere = true;
                break;
            }
            s = ship->nextOfOwner;
        }
    }
    uint16_t px = x, py = yOrTown;
    bool townPlace = atTown;
    if (atTown && !state.world.FindKontor(merchant, yOrTown) && !shipThere) {
        // Nothing of his there to show: the town's place on the chart.
        const TownTableEntry& e = state.townTable.Get(state.world.townTableIndex[yOrTown]);
        // With the symbol at 200, 100 the chart is shown at 211, 111. Clearing townPlace sends the
        // view down the chart branch below.
        px = static_cast<uint16_t>(e.symbolX + 11);
        py = static_cast<uint16_t>(e.symbolY + 11);
        townPlace = false;
    }
    IGameView& view = GameView();
    // Asked before the view is moved, since the calls below may change what is visible.
    const bool overview = view.OverviewMapVisible();
    bool chartShown = false;
    if (townPlace) {
        // A player already looking at the chart stays on it, centred on the town; otherwise the
        // town itself opens.
        if (view.SeaChartVisible()) {
            const TownTableEntry& e = state.townTable.Get(state.world.townTableIndex[yOrTown]);
            view.CenterChart(e.symbolX + 11, e.symbolY + 11);
            chartShown = true;
        } else {
            view.ShowTown(static_cast<uint8_t>(yOrTown), 1, 0, 1, 1);
        }
    } else {
        view.ShowChartAt(px, py);
    }
    if (overview || chartShown) view.SetSeaChartView();
    if (OpensShipMenu(newsType))
        if (const CShip* ship = state.ships.GetShip(subject))
            view.OpenShipMenu(subject, ship->convoy != 0xFFFF ? kSelectConvoy : kSelectShip);
}

// Ends the turn of the local merchant and passes it to the next human with a notice. True means
// that a turn was given and time stands; false means that fast time runs again, or that players do
// not share this machine.
bool CGameSession::ShowNextPendingNotification() {
    if (!severalPlayersMode) return false;
    CGameState& state = MutableState();
    if (localMerchant < kNoMerchant) {
        state.events.StampTurnReminder(static_cast<uint16_t>(localMerchant), state.world.tick);
        // His own notice goes first, or the search below would hand him the same turn again.
        for (CPendingNotification& n : pending)
            if (n.merchant == localMerchant) n = CPendingNotification{};
    }
    for (CPendingNotification& n : pending) {
        if (IsFreeNotification(n)) continue;
        if (state.world.GetMerchant(n.merchant)->IsHuman()) {
            // The notice stays in the list during the turn: GiveTurn makes its merchant the local
            // one, and the next call clears it above. The news follows GiveTurn because that takes
            // lines off the ticker, which could otherwise include this one.
            GiveTurn(n.merchant, n.x, n.yOrTown);
            ComposeNews(n.newsType, n.subject);
            return true;
        }
        // A merchant who is not human takes no turn, so his notice is just freed.
        n = CPendingNotification{};
    }
    timeMode = kTimeFast;
    timeRuns = 1;
    GameView().AfterTimeStep();
    return false;
}

std::string CGameSession::TurnText(const CGameState& state, uint16_t merchant) {
    const CMerchant* m = state.world.GetMerchant(merchant);
    if (!m) return {};
    std::string text("\\c\\f0_\nEs el turno de:\n\n\\f1_"_cp);
    text += m->isMale ? "El" : "La";
    text += ' ';
    text += StandingAdjective(m->GetRankValue());
    text += ' ';
    // Two limits apply to the home town: the rank array ends at kMaxTowns, the names at the
    // current town count. Past the first the title is that of rank 0, past the second the name is
    // left out.
    text += RankTitle(m->homeTown < kMaxTowns ? m->townRank[m->homeTown] : 0);
    text += ' ';
    text += state.names.GetFirstName(m->firstNameIndex);
    text += ' ';
    text += state.names.GetFamilyName(m->familyNameIndex);
    text += " de ";
    if (m->homeTown < state.world.GetTownCount()) text += state.names.GetTownName(m->homeTown);
    text += '.';
    return text;
}

// Time is stopped and the seat changed before the view is asked, so the turn passes even where
// there is no chart and town view to prepare.
void CGameSession::GiveTurn(uint16_t merchant, uint16_t x, uint16_t yOrTown) {
    timeRuns = 0;
    timeMode = kTimeNormal;
    localMerchant = merchant;
    IGameView& view = GameView();
    if (!view.HasChartAndTownView()) return;
    CGameState& state = MutableState();
    // The reverse of the town test in InterruptForEvent: with 24 towns, 0 and 3 is town 3, while 0
    // and 300 is a point on the chart.
    const bool atSea = x != 0 || yOrTown >= state.world.GetTownCount();
    view.AfterTimeStep();
    for (int i = 0; i < kTickerLines; ++i) view.RemoveLastTickerLine();
    // The clock stands during a turn, so no ship tick recounts the fleet
    // of the player whose turn it now is: the top bar counts it here.
    state.ships.CountMerchantShips(state.world, merchant);
    std::vector<uint8_t> offices;
    for (uint32_t t = 0; t < state.world.GetTownCount(); ++t)
        if (state.world.FindKontor(merchant, static_cast<uint16_t>(t))) offices.push_back(static_cast<uint8_t>(t));
    view.MarkOfficeTowns(offices);
    if (atSea)
        view.ShowChartAt(x, yOrTown);
    else
        view.ShowTownForTurn(static_cast<uint8_t>(yOrTown));
    // A parchment already open is left alone, and the turn text is then not shown.
    if (!view.TextParchmentVisible()) view.ShowTurnParchment(TurnText(state, merchant));
    state.letters.ListForTurnScreen(merchant);
}

// Old turn events are removed first, so a second call does not double them. Each human's event
// lies as many ticks ahead as his merchant number: at tick 1000, merchants 0 and 2 get ticks 1000
// and 1002, which keeps them apart and in order.
void CGameSession::ScheduleHotseatTurns() {
    CGameState& state = MutableState();
    state.events.RemoveAllOfType(EREIGNIS_HOTSEATSPIELER);
    for (uint16_t i = 0; i < state.world.GetMerchantCount(); ++i) {
        if (!state.world.GetMerchant(i)->IsHuman()) continue;
        CEvent* e = state.events.Schedule(state.world.tick + i);
        // Without a new event the loop ends, and those already made stay scheduled.
        if (!e) return;
        e->type = EREIGNIS_HOTSEATSPIELER;
        e->params = {};
        e->SetU16At(12, i);
    }
}

} // namespace velmora
