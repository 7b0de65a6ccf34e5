// The town hall's governor's office (page 7). A merchant who wants to
// stand for governor takes one of the league's open tasks here (command
// 75) and later reads what the task asks of him. The governor also sees
// the events reported to him and recommends what the league's council
// should do about each (command 74): nothing, a fine, a blockade, a
// boycott, or a fleet against the pirates.
#include "buildings/TownHallParchment.h"
#include "common/TextFormat.h"

#include "buildings/BuildingTexts.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "rules/AldermanTaskCommands.h"
#include "rules/AldermanTasks.h"
#include "rules/CouncilSessions.h"
#include "rules/Elections.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/Event.h"
#include "world/EventQueue.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"
#include "rules/TownOfficeCommands.h"

#include <algorithm>

namespace velmora {

namespace {

// The two views' texts start this far down the page; the recommendation
// for the chosen event lies lower still.
constexpr int kOfficeTasksTop = 212;
constexpr int kOfficeEventsTop = 196;
// This lies 176 below the start of the events view (372 - 196). DrawReportedEvents puts the
// recommendation at this fixed height without looking where the list ended, so the heading and the
// rows have to fit in between.
constexpr int kOfficeAdviceTop = 372;
// The held task's board is taller than the offers'.
constexpr int kHeldTaskRows = 8;
// A merchant of this rank in his home town stands for governor already.
constexpr uint8_t kOfficeCandidateRank = 4;
// The council meets this long after the governor's recommendation, on a
// day free of other meetings of the governor's town.
constexpr uint32_t kOfficeMeetingDelay = 3584;
// The row colours of the events list: chosen, under the pointer, others.
constexpr uint32_t kOfficeChosenInk = 0xFF003C8C;
constexpr uint32_t kOfficeHoverInk = 0xFF0020CC;
// Byte 0x80 of a first-name index picks a woman's name.
constexpr uint8_t kOfficeFemaleName = 0x80;
// The task record's bytes beyond its kind: the towns, the pirate's names,
// the population aimed at and the new town's table entry.
constexpr size_t kTaskFirstTown = 16, kTaskSecondTown = 17;
constexpr size_t kTaskPirateFirstName = 18, kTaskPirateFamilyName = 20;
// The same offsets mean different things for different kinds: byte 16 is a land route's first
// town, but a growth task's 16-bit population starts there, and 18 holds either a pirate's first
// name or the growing town. Check task::kKind before reading through any of them.
constexpr size_t kTaskTargetPopulation = 16, kTaskGrowthTown = 18;
constexpr size_t kTaskNewTownEntry = 20, kTaskNewTown = 22;
// The reported event's kinds as the list words them.
enum OfficeReason : uint8_t {
    kReasonExportTax = 0,
    kReasonLevy = 1,
    kReasonPirates = 2,
    // The value 3 has no name here; ReportLine gives an empty text for it, as for other kinds it
    // does not know.
    kReasonTreasury = 4,
    kReasonPiratesAgain = 5,
    kReasonOffices = 6,
};
// The sanction buttons' kinds of motion, in their order; the action button
// asks for a boycott of a town or a fleet against the pirates.
constexpr uint8_t kSanctionKinds[5] = {diet::kNoMotion, diet::kLevySmall, diet::kLevyMiddle, diet::kLevyLarge,
                                       diet::kBlockade};

// A name put into a marked-up text: a backslash would start markup.
std::string OfficePlain(std::string_view name) {
    // The replacement is made on a copy, since the view may point into the name lists. One
    // character takes the place of one, so the length stays the same: "A\B" becomes "A/B".
    std::string s(name);
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// A date ready for FormatText. The month is held as a string of its own, so its c_str() stays good
// as long as the OfficeDate lives.
struct OfficeDate {
    int day = 0;
    std::string month;
    int year = 0;
};

// Splits a tick into day, month and year and swaps the month's number for its full name. The small
// integers TicksToDate fills are widened to int on the way out, which suits the %d places of the
// texts.
OfficeDate DateOf(uint32_t tick) {
    uint8_t day = 0, month = 1;
    uint16_t year = 0;
    TicksToDate(tick, &day, &month, &year);
    return {day, std::string(FullMonthName(month)), year};
}

} // namespace

// Tests rising upper bounds, so each line relies on the ones before it: 14 fails the first two and
// lands on the Baltic, 20 gives "el Norte", 30 the Baltic again and 33 the east. Callers hand the
// result's data() to a %s, so a new region must also be a whole terminated literal.
std::string_view CTownHallParchment::RegionWord(int setup) {
    if (setup <= 5) return "el Oeste";
    if (setup <= 12) return "la zona del Mar del Norte";
    if (setup <= 15) return "la zona del mar Báltico"_cp;
    if (setup <= 27) return "el Norte";
    if (setup <= 32) return "la zona del mar Báltico"_cp;
    return "el Este";
}

// The seat can also be held by a resident citizen, whose code lies past the merchants. The range
// test comes first so that a local number outside the merchant table cannot match such a code.
bool CTownHallParchment::IsLocalGovernor() const {
    const CWorld& world = State().world;
    return LocalMerchant() < world.GetMerchantCount() && LocalMerchant() == world.aldermanMerchant;
}

// The governor's office has its own row height because its event lines are spaced by
// kOfficeRowHeight in DrawReportedEvents. The two must stay equal, or a row worked out from this
// height would not be the one drawn there.
int CTownHallParchment::ListRowHeight() const {
    return m_page == kGovernorOfficePage ? kOfficeRowHeight : kLineStep;
}

// ---- Drawing ---------------------------------------------------------------------------

void CTownHallParchment::DrawGovernorOffice(Point3 at) {
    DrawCaption("Oficina del Gobernador");
    m_shownTexts.push_back("Oficina del Gobernador");
    // m_voteMode serves as this page's view switch: 0 shows the reported events, anything else the
    // tasks. Testing the office as well gives a merchant who has just lost it the tasks at once,
    // even before UpdateGovernorOffice has changed the mode.
    const bool governor = IsLocalGovernor();
    const bool events = governor && m_voteMode == 0;
    // The button names the view it leads to, not the one on show.
    m_secondAction.SetText(events ? "Misiones" : "Reuniones");
    m_secondAction.SetVisible(governor);
    m_secondAction.Enable(governor);
    if (events) {
        // Both views share one set of controls, so each hides what belongs to the other before it
        // draws: the notice arrows here, the sanction buttons below.
        for (CKestrelButton* b : {&m_noticeBack, &m_noticeNext}) b->SetVisible(false);
        DrawReportedEvents(at);
        return;
    }
    for (CKestrelButton& b : m_sanctions) b.SetVisible(false);
    DrawTaskOffers(at);
}

// Ends in one of three ways: the task the merchant already holds, a notice that the league needs
// nothing, or a board with one offer at a time. Each way sets the visibility of the action button
// and the arrows itself, since they keep their state from the previous drawing.
void CTownHallParchment::DrawTaskOffers(Point3 at) {
    const CGameState& state = State();
    const int x = at.x + kBoardLeft, width = GetWidth() - 2 * kBoardLeft;
    int y = at.y + kOfficeTasksTop;
    // The lookup's result goes straight into GetEvent, so a merchant without a task shows up as a
    // null event and falls through to the offers.
    if (const CEvent* held = state.events.GetEvent(state.events.FindAldermanTask(state.world, LocalMerchant()))) {
        for (CKestrelButton* b : {&m_action, &m_noticeBack, &m_noticeNext}) b->SetVisible(false);
        DrawHeldTask(at, *held);
        return;
    }
    // The second test also catches kNoRow, which the events view may have left behind. Past this
    // point m_selectedRow is a valid index into m_officeList.
    if (m_rowCount == 0 || m_selectedRow >= m_rowCount) {
        Block("\\f1_En este momento, la Liga Hanseática no requiere de ningún servicio, así que puedes presentarte "
              "como candidato a las elecciones para Gobernador."_cp,
              x, y, width);
        for (CKestrelButton* b : {&m_action, &m_noticeBack, &m_noticeNext}) b->SetVisible(false);
        return;
    }
    // The heading depends on the home town rank: from kOfficeCandidateRank up, the promise that a
    // task opens the way to candidacy is left out. A merchant who cannot be found gets the long
    // wording.
    const CMerchant* me = state.world.GetMerchant(static_cast<uint16_t>(LocalMerchant()));
    y = Block(me && me->GetHomeTownLevel() >= kOfficeCandidateRank
                  ? std::string_view("\\f1_Puedes elegir una de las siguientes misiones:")
                  : "\\f1_Puedes elegir una de las siguientes misiones. Estas te permitirán presentarte como "
                    "candidato a Gobernador:"_cp,
              x, y, width);
    const Rect r = DrawNoticeBoard(x, y, width / kBoardTile, kBoardRows);
    const CEvent* task = state.events.GetEvent(m_officeList[m_selectedRow]);
    if (task) {
        const CWorld& world = state.world;
        // Turns a town byte of the record into the town's table entry, the figure RegionWord
        // expects. A town outside the world gives 0, which RegionWord words as "el Oeste".
        auto setupOf = [&](size_t at) {
            const uint8_t town = task->U8At(at);
            return town < world.GetTownCount() ? int{world.townTableIndex[town]} : 0;
        };
        std::string offer;
        switch (task->U8At(task::kKind)) {
        case task::kFound:
            // This record holds the table entry itself, so it goes to RegionWord directly and not
            // through townTableIndex as the land route and the growth task do.
            offer = FormatText("\\f1_La Liga Hanseática pretende crear una nueva ciudad de comercio y producción en %s. Las "
                             "negociaciones con el Príncipe han concluido satisfactoriamente. Ahora buscan un "
                             "responsable para la gestión de la ciudad con el objeto de erigir los distintos edificios "
                             "y construir una muralla."_cp.data(),
                             RegionWord(task->U8At(kTaskNewTownEntry)).data());
            break;
        case task::kLandRoute:
            // The region comes from the first town alone; the offer names neither town, and the
            // pair is revealed by DrawHeldTask once the task is taken.
            offer = FormatText("\\f1_Estamos considerando establecer una ruta terrestre entre dos ciudades en %s. Tu misión "
                             "consistirá en suministrar los materiales necesarios para su construcción."_cp.data(),
                             RegionWord(setupOf(kTaskFirstTown)).data());
            break;
        case task::kCaptain:
            offer = std::string("\\f1_El Marvantia está siendo amenazado por un despiadado pirata. Tu misión consistirá "
                                "en encontrarle y poner fin a sus actividades."_cp);
            break;
        case task::kNest:
            offer = std::string("\\f1_La Liga Hanseática ha descubierto la posición aproximada del poblado de un pirata. "
                                "Debes acabar con las actividades ilegales que allí se realizan."_cp);
            break;
        case task::kGrowth:
            offer = FormatText("\\f1_Una ciudad en %s sufre grandes problemas de suministro. Tu misión consiste en velar "
                             "por las necesidades de esta urbe y conseguir que prospere rápidamente."_cp.data(),
                             RegionWord(setupOf(kTaskGrowthTown)).data());
            break;
        default: break;
        }
        // A kind without a text leaves the board empty, but the action button and the arrows below
        // are still set up.
        if (!offer.empty()) Block(offer, r.left, r.top, BoardTextWidth());
    }
    m_action.SetText(std::string("Aceptar misión"_cp));
    m_action.SetVisible(true);
    m_action.Enable(true);
    for (CKestrelButton* b : {&m_noticeBack, &m_noticeNext}) {
        b->SetVisible(true);
        // Paging needs at least two offers; with one, the arrows stay in view but disabled.
        b->Enable(m_rowCount >= 2);
    }
}

// Tells the merchant what his accepted task asks, with names, numbers and the deadline that
// DrawTaskOffers holds back. It only draws; the caller has already hidden the action button and
// the arrows.
void CTownHallParchment::DrawHeldTask(Point3 at, const CEvent& task) {
    const CGameState& state = State();
    const CWorld& world = state.world;
    const int x = at.x + kBoardLeft, width = GetWidth() - 2 * kBoardLeft;
    const uint8_t kind = task.U8At(task::kKind);
    // This kind marks a failed task. It gets one sentence without a board, and returns before the
    // deadline is read, as that text has no date.
    if (kind == task::kOver) {
        Block("\\f1_Después de tu último fracaso, será mejor que no aceptes ninguna misión por el momento."_cp, x,
              at.y + kOfficeTasksTop, width);
        return;
    }
    const Rect r = DrawNoticeBoard(x, at.y + kOfficeTasksTop, width / kBoardTile, kHeldTaskRows);
    const OfficeDate due = DateOf(task.U32At(task::kDeadline));
    // Returns a string by value. The calls below take c_str() of the result inside the argument
    // list, which works because such a temporary lives until the whole call to FormatText is over.
    auto townName = [&](size_t at) {
        const uint8_t town = task.U8At(at);
        return OfficePlain(town < world.GetTownCount() ? state.names.GetTownName(town) : std::string_view{});
    };
    std::string text;
    switch (kind) {
    case task::kFound: {
        // Kept in a variable because the text names the new town twice.
        const std::string name = townName(kTaskNewTown);
        text = FormatText("\\f1_Muchas gracias por acometer esta importante tarea.\nLa ciudad se llamará %s. El puerto ya "
                        "se ha terminado, por lo que puedes transportar materiales de construcción a %s. Comienza por "
                        "construir la lonja para almacenar los productos que utilizarás más adelante.\nTu misión "
                        "consiste en atraer al menos a 1.000 habitantes y construir la muralla de la ciudad antes del "
                        "%d de %s de %d."_cp.data(),
                        name.c_str(), name.c_str(), due.day, due.month.c_str(), due.year);
        break;
    }
    case task::kLandRoute:
        text = FormatText("\\f1_Muchas gracias por aceptar la orden de construir una ruta terrestre entre %s y %s. \nLleva "
                        "los materiales de construcción a ambas ciudades. Podrás suministrarlos a los mercaderes a "
                        "través de las puertas de la ciudad.\n La ruta terrestre debe estar abierta el %d de %s de "
                        "%d."_cp.data(),
                        townName(kTaskFirstTown).c_str(), townName(kTaskSecondTown).c_str(), due.day,
                        due.month.c_str(), due.year);
        break;
    case task::kCaptain: {
        // The first name's field is read as 16 bits but cut to the byte GetFirstName is given
        // here, while the family name keeps its full 16 bits.
        const std::string first =
            OfficePlain(state.names.GetFirstName(static_cast<uint8_t>(task.U16At(kTaskPirateFirstName))));
        const std::string family = OfficePlain(state.names.GetFamilyName(task.U16At(kTaskPirateFamilyName)));
        text = FormatText("\\f1_Muchas gracias por ofrecerte para acabar con el célebre pirata %s %s. \nUna vez que le "
                        "hayas encontrado, decide tú mismo si quieres hundir su barco o hacerle prisionero.\nTendrás "
                        "que haberle localizado y detenido antes del %d de %s de %d."_cp.data(),
                        first.c_str(), family.c_str(), due.day, due.month.c_str(), due.year);
        break;
    }
    case task::kNest:
        text = FormatText("\\f1_Muchas gracias por ofrecerte para encontrar el escondite del pirata.\nSe te ha "
                        "proporcionado un mapa que muestra la posición aproximada del poblado.\nTienes hasta el %d de "
                        "%s. de %d para destruir su escondrijo."_cp.data(),
                        due.day, due.month.c_str(), due.year);
        break;
    case task::kGrowth:
        // The order of the arguments follows the sentence: town, the three parts of the date, then
        // the population to reach.
        text = FormatText("\\f1_Muchas gracias por ofrecerte a restaurar la prosperidad en la ciudad de %s.\nSuministra "
                        "materiales a la ciudad y crea negocios y viviendas para que la población aumente.\nTu "
                        "objetivo es incrementar el número de habitantes antes del %d de %s de %d hasta al menos %d "
                        "ciudadanos."_cp.data(),
                        townName(kTaskGrowthTown).c_str(), due.day, due.month.c_str(), due.year,
                        int{task.U16At(kTaskTargetPopulation)});
        break;
    default: break;
    }
    if (!text.empty()) Block(text, r.left, r.top, BoardTextWidth());
}

// Builds one row of the events list from the report's kind, date and accused town. The same record
// fields are read differently by kind, so a new kind needs its own reading of the parameters.
std::string CTownHallParchment::ReportLine(const CEvent& report) const {
    const CGameState& state = State();
    const uint8_t town = report.U8At(grievance::kAccused);
    // An accused number outside the town table stands for the pirates. The test comes before the
    // town's name is looked up, and DrawReportedEvents and UpdateGovernorOffice use the same one
    // to choose between a boycott and a fleet.
    if (town >= state.world.GetTownCount())
        return std::string("\\f1_La Liga Hanseática está siendo atacada por un elevado número de piratas."_cp);
    const OfficeDate when = DateOf(report.U32At(grievance::kStart));
    const std::string name = OfficePlain(state.names.GetTownName(town));
    switch (report.U8At(grievance::kKind)) {
    case kReasonExportTax:
        // Here the first parameter is a kind of goods; for kReasonOffices it is a first name, with
        // the family name in the second.
        return FormatText("\\f1_El %d de %s, %s revocó el impuesto a sobre la exportación de %s."_cp.data(), when.day,
                        when.month.c_str(), name.c_str(),
                        std::string(GoodName(report.U8At(grievance::kFirstParameter))).c_str());
    case kReasonLevy:
        return FormatText("\\f1_El %d de %s  %s revocó el impuesto extra."_cp.data(), when.day, when.month.c_str(),
                        name.c_str());
    case kReasonPirates:
    case kReasonPiratesAgain:
        return FormatText("\\f1_Los piratas fueron enviados el %d de %s por %s."_cp.data(), when.day, when.month.c_str(),
                        name.c_str());
    case kReasonTreasury:
        return FormatText("\\f1_Las arcas de la Liga Hanseática fueron saqueadas el %d de %s por %s."_cp.data(), when.day,
                        when.month.c_str(), name.c_str());
    case kReasonOffices:
        return FormatText(
            "\\f1_El %d de %s, en %s saquearon las oficinas comerciales de %s %s."_cp.data(), when.day,
            when.month.c_str(), name.c_str(),
            OfficePlain(state.names.GetFirstName(report.U8At(grievance::kFirstParameter))).c_str(),
            OfficePlain(state.names.GetFamilyName(report.U8At(grievance::kSecondParameter))).c_str());
    default: return {};
    }
}

// Words what the report's recorded motion stands at, with the person who brought the report as the
// speaker. Nothing is remembered in the page, so the sentence changes once the record's kMotion
// does.
std::string CTownHallParchment::Recommendation(const CEvent& report) const {
    const CGameState& state = State();
    const uint32_t towns = state.world.GetTownCount();
    const uint8_t firstName = report.U8At(grievance::kAccuserFirstName);
    // For example 0x85 has the bit set and gives "La", while 0x05 gives "El". The whole byte, bit
    // included, is still what GetFirstName receives below.
    const bool male = (firstName & kOfficeFemaleName) == 0;
    const uint8_t accuserTown = report.U8At(grievance::kAccuserTown);
    const uint8_t accused = report.U8At(grievance::kAccused);
    std::string_view motion;
    switch (report.U8At(grievance::kMotion)) {
    // The wordings that are followed by a town end in a space because the format joins motion and
    // town as %s%s. The fleet has no town after it: the name comes out empty for a number outside
    // the world, and the full stop follows at once.
    case diet::kWarFleet: motion = "para crear una flota pirata"; break;
    case diet::kBlockade: motion = "un bloqueo a "; break;
    case diet::kBoycott: motion = "un boicot a "; break;
    case diet::kLevyLarge: motion = "una multa elevada a "; break;
    case diet::kLevyMiddle: motion = "una multa moderada a "; break;
    case diet::kLevySmall: motion = "una multa leve a "; break;
    default: motion = "no tomar medidas contra "; break;
    }
    const auto townName = [&](uint8_t t) {
        return OfficePlain(t < towns ? state.names.GetTownName(t) : std::string_view{});
    };
    return FormatText("\\f1_%s %s %s %s %s de %s recomienda %s%s.", male ? "El" : "La",
                    std::string(StandingWord(report.U8At(grievance::kAccuserStanding), male)).c_str(),
                    std::string(RankTitle(report.U8At(grievance::kAccuserRank), male)).c_str(),
                    OfficePlain(state.names.GetFirstName(firstName)).c_str(),
                    OfficePlain(state.names.GetFamilyName(report.U8At(grievance::kAccuserFamilyName))).c_str(),
                    townName(accuserTown).c_str(), std::string(motion).c_str(), townName(accused).c_str());
}

// Draws the list at the top and the recommendation for the chosen row at its fixed place, then
// fits the buttons to it. Without a chosen event the action and sanction buttons are hidden, so
// nothing can be recommended.
void CTownHallParchment::DrawReportedEvents(Point3 at) {
    const CGameState& state = State();
    const int x = at.x + kBoardLeft, width = GetWidth() - 2 * kBoardLeft;
    int y = at.y + kOfficeEventsTop;
    if (m_rowCount == 0) {
        Block("\\f1_Últimamente no ha ocurrido nada reseñable."_cp, x, y, width);
        m_action.SetVisible(false);
        for (CKestrelButton& b : m_sanctions) b.SetVisible(false);
        return;
    }
    y = Block("\\f1_Podría convocarse al Consejo de la Liga Hanseática en virtud de los siguientes acontecimientos:"_cp,
              x, y, width);
    // The list starts where the wrapped heading ended. The value is held at 0 or above because a
    // negative one would turn into a large number in 16 bits.
    m_listTop = static_cast<uint16_t>(std::max(y, 0));
    for (uint8_t row = 0; row < m_rowCount; ++row) {
        const CEvent* report = state.events.GetEvent(m_officeList[row]);
        // The row's place is still left free, so the rows drawn keep matching the indexes of
        // m_officeList.
        if (!report) continue;
        // Chosen goes before hovered: the chosen row keeps its colour while the pointer is on it.
        const uint32_t ink = row == m_selectedRow ? kOfficeChosenInk : row == m_hoverRow ? kOfficeHoverInk : kInk;
        const std::string line = ReportLine(*report);
        m_shownTexts.push_back(line);
        m_text.Draw(line, x, m_listTop + row * kOfficeRowHeight, width, kLineStep, ink);
    }
    const CEvent* chosen = m_selectedRow < m_rowCount ? state.events.GetEvent(m_officeList[m_selectedRow]) : nullptr;
    if (!chosen) {
        m_action.SetVisible(false);
        for (CKestrelButton& b : m_sanctions) b.SetVisible(false);
        return;
    }
    Block(Recommendation(*chosen), x, at.y + kOfficeAdviceTop, width);
    // Fines, a blockade and a boycott need a town to be aimed at. Against the pirates the five
    // sanction buttons go and the action button alone offers the fleet.
    const bool aTown = chosen->U8At(grievance::kAccused) < state.world.GetTownCount();
    for (CKestrelButton& b : m_sanctions) {
        b.SetVisible(aTown);
        b.Enable(aTown);
    }
    m_action.SetText(aTown ? "Boicot" : "Flota pirata");
    m_action.SetVisible(true);
    m_action.Enable(true);
}

// ---- Input -------------------------------------------------------------------------------

void CTownHallParchment::ChooseTask(int row) {
    // Also called with row 0 on an empty list; the range test below then finds no task and the
    // remembered kind becomes kNoTaskType.
    m_selectedRow = static_cast<uint8_t>(row);
    const CEvent* task = row < m_rowCount ? State().events.GetEvent(m_officeList[static_cast<size_t>(row)]) : nullptr;
    // The kind is remembered, not the event, so that RefreshTaskList can find a like task after
    // the list has changed.
    m_lastTaskType = task ? task->U8At(task::kKind) : kNoTaskType;
    m_lastDrawTick = 0;
    Repaint();
}

// Run on each update of the tasks view. It compares the open tasks with those known and acts when
// they differ, so an unchanged list causes no repaint.
void CTownHallParchment::RefreshTaskList() {
    const CGameState& state = State();
    uint16_t open[kOfficeTasks] = {};
    const uint32_t n = state.events.ListOpenAldermanTasks(state.world, kOfficeTasks, open);
    const std::vector<uint16_t> now(open, open + std::min<uint32_t>(n, kOfficeTasks));
    if (now != m_officeList) {
        m_officeList = now;
        m_rowCount = static_cast<uint8_t>(now.size());
        // The task of the kind chosen before stays chosen.
        int row = 0;
        // The first task of the remembered kind wins. If a growth task was chosen in row 1 and the
        // new list has one in row 0, row 0 is chosen; without a match the choice also falls on row
        // 0.
        for (size_t i = 0; i < now.size(); ++i)
            if (const CEvent* task = state.events.GetEvent(now[i]); task && task->U8At(task::kKind) == m_lastTaskType) {
                row = static_cast<int>(i);
                break;
            }
        ChooseTask(row);
    }
    // Covers a list that has stayed the same while the selection lies outside it.
    if (m_rowCount > 0 && m_selectedRow >= m_rowCount) ChooseTask(0);
}

void CTownHallParchment::RefreshEventList() {
    const CGameState& state = State();
    uint16_t reports[8] = {};
    const uint32_t n = std::min<uint32_t>(state.events.ListHanseDietReasons(reports, state.world.tick), kOfficeEvents);
    const std::vector<uint16_t> now(reports, reports + n);
    // Order counts in this comparison too: the same reports in another order go through the steps
    // below, since their rows have moved.
    if (now == m_officeList) return;
    // The chosen event stays chosen where the list moved; a vanished one
    // leaves nothing chosen rather than another event in its row.
    const uint16_t chosen = m_selectedRow < m_officeList.size() ? m_officeList[m_selectedRow] : kNoEvent;
    const auto kept = std::find(now.begin(), now.end(), chosen);
    // With reports {7, 9} and row 1 chosen, a new list {9, 12} moves the choice to row 0; a list
    // {7, 12} leaves kNoRow. The hovered row is dropped because another event may now lie under
    // it.
    m_selectedRow = kept == now.end() ? kNoRow : static_cast<uint8_t>(kept - now.begin());
    m_hoverRow = kNoRow;
    m_officeList = now;
    m_rowCount = static_cast<uint8_t>(n);
    m_lastDrawTick = 0;
    Repaint();
}

// Queues the recommendation and leaves the game state alone, so the text on the page follows when
// the command has been carried out. The caller must have checked that m_selectedRow lies inside
// the list, as it is used as an index here.
void CTownHallParchment::RecommendMotion(uint8_t kind) {
    const CGameState& state = State();
    // The conference room treats 256 ticks as one day, so 3584 ticks are 14 days.
    // FindFreeMeetingDay takes the variable by reference and may move it on, so the command must
    // be built after that call.
    uint32_t meeting = state.world.tick + kOfficeMeetingDelay;
    // The council sits in the governor's town.
    state.events.FindFreeMeetingDay(meeting, state.world.aldermanTown);
    Queue(cmd::LeagueVote{static_cast<int32_t>(meeting), m_officeList[m_selectedRow], kind});
    m_hoverRow = kNoRow;
    m_lastDrawTick = 0;
    Repaint();
}

void CTownHallParchment::ShowReportedEvents() {
    m_voteMode = 0;
    m_selectedRow = m_hoverRow = kNoRow;
    // Tasks and reports share m_officeList. It is emptied when the view changes so that no task's
    // number is taken for a report's before RefreshEventList fills it again.
    m_officeList.clear();
    m_rowCount = 0;
    for (CKestrelButton* b : {&m_noticeBack, &m_noticeNext}) b->SetVisible(false);
    m_lastDrawTick = 0;
    Repaint();
}

// Settles which view is on first and then handles that view's clicks, so a click is judged against
// the list that belongs to the view.
void CTownHallParchment::UpdateGovernorOffice() {
    const bool governor = IsLocalGovernor();
    // The events are the governor's alone: whoever loses the office sees
    // the tasks again.
    const bool switchView = governor && m_secondAction.WasClicked();
    if ((!governor && m_voteMode == 0) || (switchView && m_voteMode == 0)) {
        m_voteMode = 1;
        // Emptying the list makes any open task count as a change for RefreshTaskList.
        // ChooseTask(0) then starts the view on its first offer, whatever kind was remembered.
        m_officeList.clear();
        m_rowCount = 0;
        RefreshTaskList();
        ChooseTask(0);
    } else if (switchView) {
        ShowReportedEvents();
    }

    if (m_voteMode != 0) {
        RefreshTaskList();
        // Both arrows are asked before either result is used; joined in one condition, a click on
        // the first would keep the second from being asked.
        const bool next = m_noticeNext.WasClicked(), back = m_noticeBack.WasClicked();
        if ((next || back) && m_rowCount > 0)
            ChooseTask(next ? (m_selectedRow + 1) % m_rowCount : (m_selectedRow + m_rowCount - 1) % m_rowCount);
        if (m_action.WasClicked()) {
            if (m_selectedRow < m_rowCount) {
                // The command carries the event's number and not the row, so a list that shifts
                // before the command runs does not change which task is meant.
                Queue(cmd::AcceptAldermanTask{static_cast<int32_t>(LocalMerchant()), m_officeList[m_selectedRow]});
                m_lastDrawTick = 0;
                Repaint();
            } else if (governor) {
                ShowReportedEvents();
            }
        }
        return;
    }

    // Refreshing comes before the clicks are read, so the selected row refers to the present
    // reports; if the chosen one has vanished, the next line drops out.
    RefreshEventList();
    if (m_selectedRow >= m_rowCount) return;
    // Button i asks for kSanctionKinds[i], so the buttons and that table must keep the same order.
    for (size_t i = 0; i < m_sanctions.size(); ++i)
        if (m_sanctions[i].WasClicked()) RecommendMotion(kSanctionKinds[i]);
    if (m_action.WasClicked()) {
        const CEvent* report = State().events.GetEvent(m_officeList[m_selectedRow]);
        const bool aTown = report && report->U8At(grievance::kAccused) < State().world.GetTownCount();
        RecommendMotion(aTown ? diet::kBoycott : diet::kWarFleet);
    }
}

} // namespace velmora
