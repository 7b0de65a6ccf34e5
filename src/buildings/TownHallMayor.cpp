// The town hall's mayor page (page 2), the governor's page (3) and the
// conference room (4). In a council town it names the
// mayor, the next mayor election with its candidates and the next council
// session; a merchant living in the town says here whether he stands for
// mayor, and a councillor brings a proposal before the council: the walls,
// the army, the tax per inhabitant or an extra tax. In a town without
// council the mayor changes the tax or raises an extra tax himself. The
// governor's page names the league's governor, the mayors who stand at his
// next election and a league council that has been called. The conference
// room is where a council town's council and, in the governor's town, the
// league vote on the day they meet, with the count in tally marks and the
// outcome for one who watched. The pages change the game only by the
// commands 69 and 72 (candidacy, proposal) and 63 and 73 (votes).
#include "buildings/TownHallParchment.h"

#include "common/TextFormat.h"

#include "buildings/BuildingMenu.h"
#include "buildings/BuildingTexts.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "rules/Council.h"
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
#include <cstdio>

namespace velmora {

namespace {

// The rows the page's text starts at, by view.
constexpr int kMayorElectionTop = 168;
constexpr int kMayorChoiceTop = 296;
// A councilless town's own mayor gets his line here, at 312, with the tax controls following;
// other visitors see the line at kMayorSentTop, 408, as they have no controls.
constexpr int kMayorAloneTop = 312;
constexpr int kMayorSentTop = 408;
// These two match kMayorChoiceTop and kMayorSentTop in value. They go to CoverInterior when the
// view changes, so moving a text's top means moving its partner here as well.
constexpr uint16_t kMayorChoiceUncovered = 296;
constexpr uint16_t kMayorSentUncovered = 408;
// A merchant sits in a town's council from this rank there on.
constexpr uint8_t kMayorCouncillorRank = 4;
// The unit beside the amount box lies this far right of it.
constexpr int kMayorUnitGap = 2;


// A name put into a marked-up text: a backslash would start markup.
std::string MayorName(std::string_view name) {
    // Names are cleaned when a MayorPerson or a town name is made, so the formatting code below
    // can put them into marked-up text as they are.
    std::string s(name);
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// Gives the short month name as a string of its own; the calls below use its c_str() within the
// same statement, where the temporary is still alive.
std::string MayorMonth(int month) { return std::string(ShortMonthName(month)); }

// A person the page names: a merchant, or one of a town's resident
// citizens (who count as men).
struct MayorPerson {
    bool male = true;
    // Goes to StandingWord, while `rank` goes to RankTitle; both are small numbers, so swapping
    // them would compile and give wrong words.
    uint8_t standing = 0;
    uint8_t rank = 0;
    std::string first, family;
};

// Reads the sex from the lowest bit of isMale alone, and takes the rank from the merchant's home
// town, not from the town whose page is open.
MayorPerson PersonOfMerchant(const CGameState& state, const CMerchant& m) {
    return {(m.isMale & 1) != 0, m.GetRankValue(), m.GetHomeTownLevel(), MayorName(m.GetFirstName(state.names)),
            MayorName(m.GetFamilyName(state.names))};
}

// The holder of a mayor's or governor's seat: a merchant, or the resident
// (255 - code) modulo 4 of `town`.
MayorPerson SeatHolder(const CGameState& state, uint8_t code, const CTown& town) {
    // Codes below the merchant count are merchants. The range test has to come first, because the
    // higher codes are resident citizens and are decoded below.
    if (const CMerchant* m = code < state.world.GetMerchantCount() ? state.world.GetMerchant(code) : nullptr)
        return PersonOfMerchant(state, *m);
    // Counts down from 255: code 255 gives slot 0, 254 slot 1, 252 slot 3, and 251 wraps round to
    // slot 0. The slot then picks the same place in each of the town's four council arrays.
    const size_t slot = static_cast<size_t>((255 - code) % 4);
    return {true, town.councilRankValue[slot], town.councilRank[slot],
            MayorName(state.names.GetFirstName(town.councilFirstName[slot])),
            MayorName(state.names.GetFamilyName(town.councilFamilyName[slot]))};
}

// The article in small letters, for use inside a sentence; lines that open with the article write
// "El" or "La" themselves.
const char* MayorArticle(bool male) { return male ? "el" : "la"; }

// A vote is held today when its due tick lies in today's ticks.
bool MayorToday(uint32_t due, uint32_t now) { return (due & ~0xFFu) == (now & ~0xFFu); }

// The person in place i of the governor's candidates: the merchant, or the
// mayor's seat of the candidate town.
MayorPerson AldermanOf(const CGameState& state, const std::array<uint8_t, 24>& ranked, size_t i) {
    // The 24 bytes are six groups of four: towns from 0, standings from 4, ranks from 8, first
    // names from 12, family names from 16 and merchants from 20. Candidate 2 thus uses bytes 2, 6,
    // 10, 14, 18 and 22.
    const uint8_t merchant = ranked[20 + i];
    const CMerchant* m = merchant < state.world.GetMerchantCount() ? state.world.GetMerchant(merchant) : nullptr;
    // A seat not held by a merchant counts as a man's. Standing, rank and names come from the
    // ranking itself, and the merchant is looked up for the sex alone.
    return {!m || (m->isMale & 1) != 0, ranked[4 + i], ranked[8 + i],
            MayorName(state.names.GetFirstName(ranked[12 + i])), MayorName(state.names.GetFamilyName(ranked[16 + i]))};
}

std::string MayorTownName(const CGameState& state, uint32_t town) {
    // A number outside the world gives an empty name, which league motions against the pirates
    // rely on, as they name no town.
    return state.world.GetTown(town) ? MayorName(state.names.GetTownName(town)) : std::string();
}

// The league's motions by kind: the subject of the day, the proposal and
// the accepted and rejected results.
struct LeagueMotionTexts {
    // `proposal` has a place for the town where one is concerned. `accepted` and `rejected` take
    // the winning count, the losing count and the abstentions in that order, then the town; the
    // war fleet's texts leave the town out.
    std::string_view subject, proposal, accepted, rejected;
};
// Shared by the three fines, whose size shows in the subject and the proposal but not in the
// result.
constexpr std::string_view kFineAccepted =
    "\\f1_La propuesta ha sido aprobada por %d votos a %d, con %d abstenciones. La ciudad de %s deberá pagar la "
    "multa en los próximos días."_cp;
constexpr std::string_view kFineRejected =
    "\\f1_La propuesta ha sido rechazada por %d votos a %d, con %d abstenciones. No se impuso ninguna multa a %s. "_cp;
// The index is the motion's kind as stored in the event, so the order must follow the diet::
// values. Readers hold the kind to 5, the last entry, before they index.
constexpr LeagueMotionTexts kLeagueMotions[6] = {
    {"Creación de una flota pirata"_cp, "para crear una flota pirata."_cp,
     "\\f1_La propuesta ha sido aprobada por %d votos a %d, con %d abstenciones. En breve se creará la flota pirata."_cp,
     "\\f1_La propuesta ha sido rechazada por %d votos a %d, con %d abstenciones. No se creará ninguna flota para "
     "luchar contra los piratas."_cp},
    {"bloqueo del puerto en"_cp, "el puerto de %s sea bloqueado y se prohíba todo comercio."_cp,
     "\\f1_La propuesta ha sido aceptada por %d votos a %d, con %d abstenciones. El bloqueo de %s comenzará en "
     "breve."_cp,
     "\\f1_La propuesta ha sido rechazada por %d votos a %d, con %d abstenciones. No habrá ningún bloqueo en la "
     "ciudad de %s."_cp},
    {"Embargo comercial contra"_cp,
     "el puerto de %s sea vigilado y el comercio con esta ciudad sea declarado ilegal."_cp,
     "\\f1_La moción ha sido aprobada por %d votos a %d, con %d abstenciones. El embargo comercial contra %s será "
     "ejecutado en breve."_cp,
     "\\f1_La moción ha sido rechazada por %d votos a %d, con %d abstenciones. No se efectuará el boicot contra "
     "%s."_cp},
    {"multa elevada a"_cp,
     "la ciudad de %s sea condenada a pagar una gran suma de dinero por los  daños causados."_cp, kFineAccepted,
     kFineRejected},
    {"multa moderada a"_cp,
     "la ciudad de %s sea condenada a pagar una suma moderada de dinero por los daños causados."_cp, kFineAccepted,
     kFineRejected},
    {"multa leve a"_cp, "la ciudad de %s sea condenada a pagar una pequeña suma de dinero por los daños causados."_cp,
     kFineAccepted, kFineRejected},
};

// The council's subjects: the vote line and the accepted and rejected
// results.
struct CouncilSubjectTexts {
    // `vote` starts with %s for the opening words, followed in the two tax subjects by a number.
    // The results take three counts and, where the sentence needs one, the amount or rate.
    std::string_view vote, accepted, rejected;
};
// Indexed by the subject's number, with kTaxRateSubject as the last entry. The rate texts write
// %%, which comes out as one percent sign after formatting.
constexpr CouncilSubjectTexts kCouncilSubjects[4] = {
    {"%s para recaudar un impuesto extra de %d\\C."_cp,
     "\\f1_La propuesta ha sido aprobada por %d votos a %d, con %d abstenciones. Se recaudará un impuesto adicional "
     "de %d\\C."_cp,
     "\\f1_La propuesta ha sido rechazada por %d votos a %d, con %d abstenciones. No se recaudará ningún impuesto "
     "adicional."_cp},
    {"%s para ampliar las murallas de la ciudad."_cp,
     "\\f1_La propuesta ha sido aprobada por %d votos a %d, con %d abstenciones. Se ampliarán las murallas de la "
     "ciudad."_cp,
     "\\f1_Se rechazó la propuesta por %d votos a %d, con %d abstenciones. De momento, no se ampliarán las murallas "
     "de la ciudad."_cp},
    {"%s para ampliar la presencia militar en la ciudad con una nueva unidad."_cp,
     "\\f1_La propuesta ha sido aprobada por %d votos a %d, con %d abstenciones. La fuerza militar podrá "
     "incrementarse en una unidad."_cp,
     "\\f1_Se rechazó la propuesta por %d votos a %d, con %d abstenciones. De momento, no se permitirá la ampliación "
     "de la fuerza militar."_cp},
    {"%s para modificar el impuestos por habitante al %d%%."_cp,
     "\\f1_Se aceptó la propuesta por %d votos a %d, con %d abstenciones. Se ha establecido un nuevo tipo de "
     "gravamen que será del %d%% por habitante."_cp,
     "\\f1_La propuesta ha sido rechazada por %d votos a %d, con %d abstenciones. El tipo de gravamen de %d%% por "
     "habitante permanece invariable."_cp},
};

// The three rows of a motion's vote, each with its tally: yes, no and
// abstentions.
std::vector<std::string> MotionRows(const std::array<uint8_t, 4>& counts) {
    // Twenty votes are four bundles of five; more are not drawn, so that the marks stay on one
    // row. The order of the three rows is also the number that UpdateConferenceRoom sends as the
    // vote: 0 for yes, 1 for no, 2 for abstaining.
    constexpr int kMostOnARow = 20;
    return {std::string("\\f1_Aceptar la moción"_cp) + CTownHallParchment::CappedTallyMarks(counts[0], kMostOnARow),
            std::string("\\f1_Rechazar la moción"_cp) + CTownHallParchment::CappedTallyMarks(counts[1], kMostOnARow),
            "\\f1_Abstenerte" + CTownHallParchment::CappedTallyMarks(counts[2], kMostOnARow)};
}

// The reason of a league motion after "A causa", by the grievance's kind;
// the pirates' plague when the motion names no town.
std::string LeagueReason(const CGameState& state, uint8_t town, uint8_t reason, uint8_t good) {
    // Tested before the reason, so a motion without a town speaks of the pirates whatever its
    // reason byte holds. Kinds 2 and 5 share one wording, 4 and 6 another, and an unknown kind
    // gives an empty text.
    if (!state.world.GetTown(town)) return std::string("de la plaga pirata");
    switch (reason) {
    case 0: return FormatText("del elevado precio en la venta de %s", std::string(GoodName(good)).c_str());
    case 1: return std::string("del recientemente exigido impuesto adicional");
    case 2:
    case 5: return std::string("del apoyo de la piratería"_cp);
    case 4:
    case 6: return std::string("del saqueo de las oficinas de los mercaderes");
    default: return {};
    }
}

} // namespace

// ---- Entering the page ----------------------------------------------------------------

bool CTownHallParchment::HasCouncil() const {
    // A page without a town counts as one without a council, so callers need no test of their own
    // before asking.
    const CTown* town = Town();
    return town && HasTownCouncil(*town);
}

// Puts the page back to its first view. The proposal, the sent notice and the remembered
// candidates are reset before the council is asked about, so they are fresh in both kinds of town.
void CTownHallParchment::EnterMayorPage() {
    m_proposal = kNoProposal;
    m_proposalSent = false;
    m_shownMayorCandidates.fill(0);
    if (!HasCouncil()) {
        // Without a council there is no election, candidacy or session to prepare, so the rest is
        // left out.
        m_mayorMode = kMayorAloneView;
        return;
    }
    m_mayorMode = kElectionView;
    const CMerchant* me = State().world.GetMerchant(static_cast<uint16_t>(LocalMerchant()));
    // Turned into exactly 0 or 1 because UpdateCandidacy flips it with 1 - flag, and the two
    // buttons below are given the flag and its opposite.
    m_candidateFlag = me && me->mayorCandidate != 0 ? 1 : 0;
    m_yesValue.SetFlag(m_candidateFlag);
    m_noValue.SetFlag(static_cast<uint8_t>(1 - m_candidateFlag));
    m_action.SetText("Presentar propuesta");
}

// ---- Drawing --------------------------------------------------------------------------

int CTownHallParchment::DrawMayorLine(int x, int y, int width) {
    // Returns the y below the line, so that the election text can follow. Town() is followed
    // without a test here and in the other drawing helpers; DrawMayor returns early when there is
    // no town.
    const CGameState& state = State();
    const CTown& town = *Town();
    const MayorPerson mayor = SeatHolder(state, town.mayor, town);
    const std::string townName = MayorName(state.names.GetTownName(town.index));
    const std::string standing(StandingWord(mayor.standing, mayor.male));
    // With a council the mayor is called alcalde; in a town without one he is a regidor, and that
    // wording has a form of its own for a woman.
    if (HasCouncil())
        return Block(FormatText("\\f1_El alcalde de %s es %s %s %s %s.", townName.c_str(), MayorArticle(mayor.male),
                                 standing.c_str(), mayor.first.c_str(), mayor.family.c_str()),
                     x, y, width);
    const char* format = mayor.male ? "\\f1_El regidor de la ciudad de %s es %s %s %s %s."
                                    : "\\f1_La regidora de la ciudad de %s es %s %s %s %s.";
    return Block(FormatText(format, townName.c_str(), MayorArticle(mayor.male), standing.c_str(), mayor.first.c_str(),
                             mayor.family.c_str()),
                 x, y, width);
}

// Writes the date of the next election and the four candidates below it. The list is fetched at
// each drawing, so a candidacy that has changed in the game shows up without any message to the
// page.
int CTownHallParchment::DrawMayorElection(int x, int y, int width) {
    const CGameState& state = State();
    const CTown& town = *Town();
    uint8_t day = 31, month = 12;
    int16_t year = 0;
    GetNextMayorElection(state, town, &day, &month, &year);
    const std::string townName = MayorName(state.names.GetTownName(town.index));
    y = Block(FormatText("\\f1_Las siguientes elecciones para alcalde tendrán lugar el %d de %s de %d. Hasta la fecha "
                          "han presentado su candidatura los siguientes residentes de %s:"_cp.data(),
                          int{day}, MayorMonth(month).c_str(), int{year}, townName.c_str()),
              x, y, width);
    // Laid out in groups of four like the governor's ranking, but it starts with the candidates'
    // codes: candidate 1 has his code at 1, standing at 5, rank at 9 and names at 13 and 17.
    const MayorCandidates list = ListMayorCandidates(state, town);
    // The last list is kept to notice a change; m_lastDrawTick is then cleared, as elsewhere when
    // the page's contents have moved on.
    if (list != m_shownMayorCandidates) {
        m_shownMayorCandidates = list;
        m_lastDrawTick = 0;
    }
    for (size_t i = 0; i < 4; ++i) {
        const uint8_t code = list[i];
        // A code past the merchants belongs to a resident, who has no merchant record. The null
        // pointer then makes him a man in the next line.
        const CMerchant* m = code < state.world.GetMerchantCount() ? state.world.GetMerchant(code) : nullptr;
        const bool male = !m || (m->isMale & 1) != 0;
        const std::string standing(StandingWord(list[4 + i], male)), rank(RankTitle(list[8 + i], male));
        const std::string first = MayorName(state.names.GetFirstName(list[12 + i]));
        const std::string family = MayorName(state.names.GetFamilyName(list[16 + i]));
        y = Block(FormatText("%s %s %s %s %s", male ? "\\f1_El" : "\\f1_La", standing.c_str(), rank.c_str(),
                              first.c_str(), family.c_str()),
                  x, y, width);
    }
    return y;
}

// Adds the date and subject of the town's next council session. It hands y back unchanged when
// none is called, so the caller can use the result either way.
int CTownHallParchment::DrawCouncilSession(int x, int y, int width) {
    const CGameState& state = State();
    const CTown& town = *Town();
    const CEvent* session = state.events.GetEvent(state.events.FindCouncilSession(town.index, state.world.tick));
    if (!session) return y;
    uint8_t day = 0, month = 1;
    uint16_t year = 0;
    TicksToDate(session->dueTick, &day, &month, &year);
    y = Block(FormatText("\\f1_La reunión del Consejo tendrá lugar el %d de %s de %d."_cp.data(), int{day},
                          MayorMonth(month).c_str(), int{year}),
              x, y, width);
    // The rate is a single byte while the extra tax is a 32-bit amount in another field; the
    // subject decides which of the two has a meaning.
    const int rate = session->U8At(councilvote::kProposedRate);
    switch (session->U8At(councilvote::kSubject)) {
    case kExtraTaxSubject:
        return Block(FormatText("\\f1_Asunto: Imponer un impuesto adicional de %d\\C",
                                 session->I32At(councilvote::kAmount)),
                     x, y, width);
    case kWallsSubject: return Block("\\f1_Asunto: Ampliar las murallas de la ciudad.", x, y, width);
    case kArmySubject: return Block("\\f1_Asunto: Incrementar la fuerza militar.", x, y, width);
    case kTaxRateSubject:
        // Compared with the town's present rate to choose the verb: with 3 in force, a proposed 5
        // reads as raising the taxes to 5% and a proposed 2 as lowering them.
        return Block(FormatText(rate > town.TaxRate() ? "\\f1_Asunto: Subir los impuestos al %d%%"
                                                       : "\\f1_Asunto: Reducir los impuestos al %d%%",
                                 rate),
                     x, y, width);
    default: return y;
    }
}

// Shows or hides the amount box with its three buttons and sets which of them can be pressed. It
// may be called with false at any time, but with true only while m_proposal is a valid index.
void CTownHallParchment::ShowAmountControls(bool shown) {
    for (CDrawable* c : std::initializer_list<CDrawable*>{&m_amountBox, &m_amountMinus, &m_amountPlus, &m_ok})
        c->SetVisible(shown);
    // Has to stay ahead of the lookup below: when the controls are being hidden, m_proposal is
    // often kNoProposal, which lies outside kProposalSubjects.
    if (!shown) return;
    const bool extraTax = kProposalSubjects[m_proposal] == kExtraTaxSubject;
    const int value = m_amountBox.m_value;
    // Each button goes dead at its own end of the range, so at 0 minus is disabled and at the
    // maximum plus is.
    m_amountMinus.Enable(value > m_amountBox.m_minimum);
    m_amountPlus.Enable(value < m_amountBox.m_maximum);
    const CTown* town = Town();
    // A proposal must change something: an extra tax has to be above 0, and a new rate has to
    // differ from the one in force.
    m_ok.Enable(extraTax ? value > 0 : town && value != town->TaxRate());
}

// Serves both the councillor, who sees every proposal, and the mayor of a town without council,
// for whom `taxesOnly` leaves the two taxes. It sets the state of the buttons afresh at each
// drawing, so a change in the town shows at once.
void CTownHallParchment::DrawProposalChoice(int x, int y, int width, bool taxesOnly) {
    const CGameState& state = State();
    const CTown& town = *Town();
    if (!taxesOnly)
        Block("\\f1_Elige qué propuesta quieres que se vote en la próxima reunión del Consejo de la ciudad."_cp, x, y,
              width);
    // One bit for each subject already waiting for a session. A mask of 8 blocks subject 3, as 8
    // >> 3 & 1 is 1; the shift is done before the &.
    const uint32_t pending = state.events.GetCouncilSessionMask(town.index, state.world.tick);
    int soldiers = 0;
    // Guards that have been ordered count together with those present, so the limit is compared
    // with what the town will have.
    for (size_t k = 0; k < town.guards.size(); ++k) soldiers += town.guards[k] + town.guardsOrdered[k];
    for (size_t i = 0; i < m_proposals.size(); ++i) {
        const uint8_t subject = kProposalSubjects[i];
        const bool tax = subject == kTaxRateSubject || subject == kExtraTaxSubject;
        bool allowed = tax;
        // Walls only while no ring is laid out and waiting, with room for
        // the next ring; the army only once the town has the soldiers it
        // may keep.
        if (subject == kWallsSubject)
            allowed = town.wallPlanHead >= town.Capacity() && town.grid.IsAnchorInside(2);
        if (subject == kArmySubject) allowed = soldiers >= town.guardLimit;
        // One subject cannot wait twice before the council. The test is left out for the mayor
        // alone, whose taxes do not go through a session.
        if (!taxesOnly && (pending >> subject & 1) != 0) allowed = false;
        m_proposals[i].SetVisible(!taxesOnly || tax);
        m_proposals[i].Enable(allowed);
        // The buttons are check boxes that act as one choice, so at each drawing the check marks
        // are set again from m_proposal.
        m_proposals[i].SetChecked(i == m_proposal);
    }
    // kNoProposal lies past the end of the array, so this one comparison tells whether anything is
    // chosen. `amount` depends on it to keep its lookups in range.
    const bool choosing = m_proposal < m_proposals.size();
    const bool amount = choosing && (kProposalSubjects[m_proposal] == kTaxRateSubject ||
                                     kProposalSubjects[m_proposal] == kExtraTaxSubject);
    ShowAmountControls(amount);
    if (amount) {
        const bool extraTax = kProposalSubjects[m_proposal] == kExtraTaxSubject;
        // The unit is fitted between the box and the plus button, and its width is whatever space
        // is left there. Moving either control moves the unit too.
        const int unitX = m_amountBox.GetX() + m_amountBox.GetWidth() + kMayorUnitGap;
        Block(extraTax ? "\\f1_\\C" : "\\f1_%", unitX, m_amountBox.GetY(), m_amountPlus.GetX() - unitX);
    }
    // Walls and army need no figure and are confirmed with the action button. The taxes are
    // confirmed with m_ok beside the amount, so the two ways of confirming are not on the page
    // together.
    m_action.SetVisible(choosing && !amount);
    if (choosing && !amount) {
        m_action.SetText("Confirmar");
        m_action.Enable(true);
    }
}

// Picks one of four pages: the notice of a sent proposal, the election, the choice of a proposal,
// or the mayor's page of a town without council. Each sets the visibility of the shared buttons
// itself.
void CTownHallParchment::DrawMayor(Point3 at) {
    DrawCaption("Alcalde");
    m_shownTexts.push_back("Alcalde");
    const CGameState& state = State();
    const CTown* town = Town();
    if (!town) return;
    const int x = at.x + kBoardLeft, width = GetWidth() - 2 * kBoardLeft;
    const uint32_t local = LocalMerchant();
    const CMerchant* me = state.world.GetMerchant(static_cast<uint16_t>(local));
    // Clears what the proposal view may have left on the page. In a town without council,
    // DrawProposalChoice brings back what the mayor needs further down.
    if (m_mayorMode != kProposalView) {
        for (CKestrelButton& b : m_proposals) b.SetVisible(false);
        ShowAmountControls(false);
    }
    // The notice goes before m_mayorMode: once a proposal is sent, it is shown whatever view was
    // open. EnterMayorPage ends it.
    if (m_proposalSent) {
        for (CKestrelButton* b : {&m_yes, &m_no, &m_action}) b->SetVisible(false);
        for (CKestrelButton& b : m_proposals) b.SetVisible(false);
        ShowAmountControls(false);
        const int y = at.y + kMayorSentTop;
        const std::string monthName = MayorMonth(m_decisionMonth);
        // Points into monthName, which therefore has to live until the switch is over.
        const char* month = monthName.c_str();
        const int day = m_decisionDay;
        switch (m_sentSubject) {
        case kWallsSubject:
            Block(FormatText("\\f1_El %d de %s se tomará una decisión sobre la propuesta de ampliación de las murallas "
                              "de la ciudad."_cp.data(),
                              day, month),
                  x, y, width);
            break;
        case kArmySubject:
            Block(FormatText("\\f1_El %d de %s se tomará una decisión sobre la propuesta de ampliación de la "
                              "presencia militar en la ciudad."_cp.data(),
                              day, month),
                  x, y, width);
            break;
        case kTaxRateSubject:
            Block(FormatText("\\f1_La decisión sobre la propuesta de cambiar el impuesto por habitante al %d%% se "
                              "tomará el %d de %s"_cp.data(),
                              m_sentAmount, day, month),
                  x, y, width);
            break;
        default:
            // Left for the extra tax. With a council the date of the decision is given; without
            // one the mayor has raised it himself and the text says it has been demanded.
            if (HasCouncil())
                Block(FormatText("\\f1_La decisión sobre la propuesta de recaudar un impuesto adicional de %d\\C se "
                                  "tomará el %d de %s"_cp.data(),
                                  m_sentAmount, day, month),
                      x, y, width);
            else
                Block(FormatText("\\f1_Se ha exigido un impuesto adicional de %d\\C.", m_sentAmount), x, y, width);
            break;
        }
        return;
    }
    switch (m_mayorMode) {
    case kElectionView: {
        int y = DrawMayorLine(x, at.y + kMayorElectionTop, width);
        y = DrawMayorElection(x, y, width);
        DrawCouncilSession(x, y, width);
        // Candidacy is offered in the merchant's home town and nowhere else. UpdateMayor looks at
        // the visibility set here to decide whether to handle the two boxes.
        const bool homeTown = me && me->homeTown == town->index;
        if (homeTown) Block("\\f1_¿Aceptar candidatura?"_cp, x, at.y + kYesNoTop, width);
        m_yes.SetVisible(homeTown);
        m_no.SetVisible(homeTown);
        // At home his rank there counts, elsewhere his rank in this town:
        // the same figure, for a merchant lives in his home town.
        const uint8_t rank = me ? me->townRank[town->index] : 0;
        m_action.SetText("Presentar propuesta");
        m_action.SetVisible(true);
        m_action.Enable(rank >= kMayorCouncillorRank);
        break;
    }
    case kProposalView:
        m_yes.SetVisible(false);
        m_no.SetVisible(false);
        DrawProposalChoice(x, at.y + kMayorChoiceTop, width, false);
        break;
    default: {
        // Resident mayors have codes past the merchants, so equality with the local number means
        // that the player himself holds the seat.
        const bool mayor = town->mayor == local;
        int y = DrawMayorLine(x, at.y + (mayor ? kMayorAloneTop : kMayorSentTop), width);
        m_yes.SetVisible(false);
        m_no.SetVisible(false);
        m_action.SetVisible(false);
        if (!mayor) break;
        Block("\\f1_¿Qué impuesto quieres cambiar o eliminar?"_cp, x, y, width);
        // With `taxesOnly` the choice writes no heading of its own, so the y given here places
        // nothing; the buttons and the amount box have positions of their own.
        DrawProposalChoice(x, y, width, true);
        break;
    }
    }
}

// ---- Input ----------------------------------------------------------------------------

void CTownHallParchment::UpdateCandidacy() {
    // The two boxes are checked and unchecked separately, so this makes one choice of them. With
    // the flag at 0, "no" is checked; a click on "yes" leaves both checked, the flag turns to 1,
    // "no" is cleared and the command goes out.
    const bool yes = m_yes.IsChecked(), no = m_no.IsChecked();
    if (yes && no) {
        // The newly checked one wins; the one that stood before gives way.
        m_candidateFlag = static_cast<uint8_t>(1 - m_candidateFlag);
        (m_candidateFlag ? m_no : m_yes).SetChecked(false);
        // Sent with the flag already flipped, so it carries the new answer. The page does not wait
        // for the game to confirm it.
        Queue(cmd::SetMayorCandidate{static_cast<int32_t>(LocalMerchant()), m_candidateFlag});
        Repaint();
    } else if (!yes && !no) {
        (m_candidateFlag ? m_yes : m_no).SetChecked(true);
        // A click on the box that was already checked cleared it. It is set again, and no command
        // is needed because the answer has not changed.
        Repaint();
    }
}

// Run at each update of the proposal views: first a newly checked proposal is taken over, then the
// amount is brought up to date from the box and its two buttons.
void CTownHallParchment::UpdateProposalChoice() {
    const CTown* town = Town();
    if (!town) return;
    for (size_t i = 0; i < m_proposals.size(); ++i) {
        // The current proposal is passed over, since it is expected to be checked; the first other
        // one found checked is the new choice, and the loop ends there.
        if (i == m_proposal || !m_proposals[i].IsChecked()) continue;
        m_proposal = static_cast<uint8_t>(i);
        for (size_t k = 0; k < m_proposals.size(); ++k) m_proposals[k].SetChecked(k == i);
        m_lastDrawTick = 0;
        const bool extraTax = kProposalSubjects[i] == kExtraTaxSubject;
        // The bounds go in before the value, so a new value is not set against the limits of the
        // proposal chosen before.
        m_amountBox.SetMinimum(0);
        m_amountBox.SetMaximum(extraTax ? kMostExtraTax : kMostTaxRate);
        // Both starting values leave the OK button disabled in ShowAmountControls: 0 for an extra
        // tax and the present rate for the tax. The player has to change the figure before he can
        // send it.
        m_amountBox.SetValue(extraTax ? 0 : town->TaxRate());
        Repaint();
        break;
    }
    // The selected proposal stays checked: a second click does not drop it.
    if (m_proposal < m_proposals.size()) m_proposals[m_proposal].SetChecked(true);
    // From here on m_proposal is used as an index.
    if (m_proposal >= m_proposals.size()) return;
    const bool extraTax = kProposalSubjects[m_proposal] == kExtraTaxSubject;
    const int step = extraTax ? kExtraTaxStep : 1;
    const int most = extraTax ? kMostExtraTax : kMostTaxRate;
    const bool less = m_amountMinus.WasClicked(), more = m_amountPlus.WasClicked();
    // A typed figure is held to the same bounds.
    const int typed = std::clamp(m_amountBox.m_value, 0, most);
    // Clamped again after the step, so the buttons stop at the ends: minus at a rate of 0 gives -1
    // and then 0 again. If both were clicked, the steps cancel out.
    const int value = std::clamp(typed + (more ? step : 0) - (less ? step : 0), 0, most);
    // Written back only when it differs, so a figure inside the bounds is left in the box as
    // typed.
    if (value != m_amountBox.m_value) {
        m_amountBox.SetValue(value);
        Repaint();
    }
    // The figure may have changed by typing alone, so what can be pressed is worked out again at
    // each update and not just after a click.
    if (m_amountBox.IsVisible()) ShowAmountControls(true);
}

// Turns the chosen proposal into one command and then decides what the page shows. Nothing in the
// town changes here; that is left to the queued command.
void CTownHallParchment::SendProposal() {
    const CGameState& state = State();
    const CTown* town = Town();
    if (!town || m_proposal >= m_proposals.size()) return;
    const uint8_t subject = kProposalSubjects[m_proposal];
    const int value = m_amountBox.m_value;
    uint32_t meeting = state.world.tick + kProposalDelay;
    // May move `meeting` to another day, so both the command and the date shown must be taken from
    // the variable after this call.
    state.events.FindFreeMeetingDay(meeting, town->index);
    // One of the two figures is filled in and the other is 0, according to the subject; walls and
    // army send 0 in both.
    const int32_t amount = subject == kExtraTaxSubject ? value : 0;
    const uint8_t rate = subject == kTaxRateSubject ? static_cast<uint8_t>(value) : 0;
    Queue(cmd::TaxProposal{static_cast<int32_t>(meeting), amount, town->index, subject, rate, 0,
                           static_cast<uint8_t>(LocalMerchant())});
    m_sentSubject = subject;
    // The page keeps its own copy of what was sent, as the notice is drawn later from these fields
    // and not from the queue.
    m_sentAmount = value;
    TicksToDate(meeting, &m_decisionDay, &m_decisionMonth, &m_decisionYear);
    const bool council = HasTownCouncil(*town);
    // The one case left out is a changed rate in a town without council: there the mayor stays on
    // his page with the controls, since no notice is needed.
    if (council || subject == kExtraTaxSubject) {
        if (m_hallMenu) m_hallMenu->ClearPageButtons();
        m_proposalSent = true;
        // Left alone in a town without council, whose page keeps its own mode underneath the
        // notice.
        if (council) m_mayorMode = kProposalView;
        CoverInterior(kMayorSentUncovered);
    }
    m_lastDrawTick = 0;
    Repaint();
}

// Handles the candidacy boxes first, then the view that is open. After a proposal has been sent it
// returns early, so the same proposal cannot be sent twice from this visit to the page.
void CTownHallParchment::UpdateMayor() {
    if (!Town()) return;
    if (m_yes.IsVisible() || m_no.IsVisible()) UpdateCandidacy();
    if (m_proposalSent) return;
    if (m_mayorMode == kElectionView) {
        if (m_action.WasClicked() && m_action.IsEnabled()) {
            if (m_hallMenu) m_hallMenu->ClearPageButtons();
            m_mayorMode = kProposalView;
            // The view opens with nothing chosen, so the councillor has to pick a proposal before
            // either button for confirming appears.
            m_proposal = kNoProposal;
            m_lastDrawTick = 0;
            CoverInterior(kMayorChoiceUncovered);
            Repaint();
        }
        return;
    }
    UpdateProposalChoice();
    if (m_proposal >= m_proposals.size()) return;
    const uint8_t subject = kProposalSubjects[m_proposal];
    const bool amount = subject == kTaxRateSubject || subject == kExtraTaxSubject;
    // Which button counts depends on the subject, matching DrawProposalChoice. Visibility is
    // tested too, because the action button is shared with other views of the page.
    const bool confirmed = amount ? m_ok.WasClicked() && m_ok.IsEnabled() && m_ok.IsVisible()
                                  : m_action.WasClicked() && m_action.IsVisible();
    if (confirmed) SendProposal();
}

// ---- Tally marks --------------------------------------------------------------------------

std::string CTownHallParchment::TallyMarks(int count) {
    std::string s;
    // Thirteen votes give two bundles and then the picture for three strokes, kFirstStrokePicture
    // + 2. Ten give two bundles with nothing after them, and a count of 0 gives an empty text.
    for (int n = count; n >= 5; n -= 5) s += "\\t" + std::to_string(kBundlePicture) + "_";
    if (count > 0 && count % 5 != 0) s += "\\t" + std::to_string(kFirstStrokePicture + count % 5 - 1) + "_";
    return s;
}

std::string CTownHallParchment::CappedTallyMarks(int count, int most) {
    // Limits the drawing, not the count: 23 votes held to 20 show four bundles, while
    // DrawVoteOutcome still writes the real number.
    return TallyMarks(count > most ? most : count);
}

// ---- Page 3: the governor ------------------------------------------------------------------

int CTownHallParchment::DrawDietNotice(int x, int y, int width) {
    // Announces a league council that has been called, with its matter and reason, and returns y
    // unchanged when there is none.
    const CGameState& state = State();
    const CEvent* diet = state.events.FindHanseDiet();
    const bool announced = diet != nullptr;
    // On this page the entry records whether the notice was there at the last drawing, so its
    // coming or going clears m_lastDrawTick once and not each time.
    if (m_voteSent[kGovernorPage] != (announced ? 1 : 0)) {
        m_voteSent[kGovernorPage] = announced ? 1 : 0;
        m_lastDrawTick = 0;
    }
    if (!diet) return y;
    uint8_t day = 0, month = 1;
    uint16_t year = 0;
    TicksToDate(diet->dueTick, &day, &month, &year);
    const uint8_t town = diet->U8At(diet::kTown), kind = diet->U8At(diet::kMotion);
    const uint8_t reason = diet->U8At(diet::kReason), good = diet->U8At(diet::kReason + 2);
    const std::string seat = MayorTownName(state, state.world.aldermanTown);
    // Follows the motion kinds from 1 to 5. Entry 0 serves every other value once the motion names
    // a town, and it has no trailing space.
    static constexpr std::string_view kMatters[6] = {"Ninguna acción"_cp, "un bloqueo a ", "un boicot a ",
                                                     "una multa elevada a ", "una multa moderada a ",
                                                     "una multa leve a "};
    std::string matter, concerned, because;
    // A motion without a town is the fleet against the pirates; its kind and reason bytes are not
    // consulted.
    if (!state.world.GetTown(town)) {
        matter = "la creación de una flota pirata"_cp;
        because = "recientemente, la Liga Hanseática ha sido objeto de ataques piratas."_cp;
    } else {
        matter = kind >= 1 && kind <= 5 ? kMatters[kind] : kMatters[0];
        concerned = MayorTownName(state, town);
        switch (reason) {
        case 0:
            because = FormatText("las mercancías de %s han sido gravadas con un impuesto por su exportación, sin "
                                  "ninguna razón en especial."_cp.data(),
                                  std::string(GoodName(good)).c_str());
            break;
        case 1: because = "se ha exigido allí un impuesto adicional injusto."_cp; break;
        case 2:
        case 5: because = "la ciudad protege o envía piratas."_cp; break;
        case 4:
        case 6: because = "la ciudad está saqueando las oficinas de los mercaderes."_cp; break;
        default: break;
        }
    }
    return Block(FormatText("\\f1_El %d de %s de %d la ciudad de %s convocará un Consejo de la Liga Hanseática "
                             "extraordinario. El asunto a discutir será %s%s, ya que "_cp.data(),
                             int{day}, MayorMonth(month).c_str(), int{year}, seat.c_str(), matter.c_str(),
                             concerned.c_str()) +
                     because,
                 x, y, width);
}

void CTownHallParchment::DrawGovernor(Point3 at) {
    DrawCaption("Gobernador");
    m_shownTexts.push_back("Gobernador");
    const CGameState& state = State();
    const CWorld& world = state.world;
    const int x = at.x + kBoardLeft, width = GetWidth() - 2 * kBoardLeft;
    int y = at.y + kUncovered[kGovernorPage];
    const std::string seatName = MayorTownName(state, world.aldermanTown);
    // A seat outside the world leaves this sentence out. The town is also what SeatHolder needs to
    // find a governor who is one of its residents.
    if (const CTown* seat = world.GetTown(world.aldermanTown)) {
        const MayorPerson governor = SeatHolder(state, world.aldermanMerchant, *seat);
        const std::string standing(StandingWord(governor.standing, governor.male));
        y = Block(FormatText(governor.male ? "\\f1_El Gobernador de la Liga Hanseática es %s %s %s %s de %s."_cp.data()
                                            : "\\f1_La Gobernadora de la Liga Hanseática es %s %s %s %s de %s."_cp.data(),
                              MayorArticle(governor.male), standing.c_str(), governor.first.c_str(),
                              governor.family.c_str(), seatName.c_str()),
                  x, y, width);
    }
    if (const CEvent* election = state.events.FindAldermanElection()) {
        uint8_t day = 0, month = 1;
        uint16_t year = 0;
        TicksToDate(election->dueTick, &day, &month, &year);
        y = Block(FormatText("\\f1_Los siguientes alcaldes han presentado su candidatura para las próximas elecciones "
                              "a Gobernador, el %d de %s de %d en %s:"_cp.data(),
                              int{day}, MayorMonth(month).c_str(), int{year}, seatName.c_str()),
                  x, y, width);
        // Ranked anew at each drawing and compared with the copy kept; the conference room uses
        // the same copy to name the winner after the vote.
        const std::array<uint8_t, 24> ranked = RankAldermanCandidates(state);
        if (ranked != m_shownAldermen) {
            m_shownAldermen = ranked;
            m_lastDrawTick = 0;
        }
        // Reads the current y through the capture but does not move it, so each call has to assign
        // the result back.
        auto line = [&](const MayorPerson& p, uint32_t town) {
            const std::string standing(StandingWord(p.standing, p.male));
            return Block(FormatText("%s %s %s %s de %s", p.male ? "\\f1_El" : "\\f1_La", standing.c_str(),
                                     p.first.c_str(), p.family.c_str(), MayorTownName(state, town).c_str()),
                         x, y, width);
        };
        const uint32_t local = LocalMerchant();
        // Remembers whether the player already has a place in the ranking, to keep him from being
        // listed twice.
        bool among = false;
        for (size_t i = 0; i < 4; ++i) {
            among = among || ranked[20 + i] == local;
            // A place without a candidate holds a town number that the world does not know, and is
            // passed over without leaving a blank line.
            if (world.GetTown(ranked[i])) y = line(AldermanOf(state, ranked, i), ranked[i]);
        }
        const CMerchant* me = world.GetMerchant(static_cast<uint16_t>(local));
        // A player of councillor's rank at home is added after the ranked four, under his home
        // town.
        if (me && !among && me->GetHomeTownLevel() >= kMayorCouncillorRank)
            y = line(PersonOfMerchant(state, *me), me->homeTown);
    }
    DrawDietNotice(x, y, width);
}

// ---- Page 4: the conference room ---------------------------------------------------------

void CTownHallParchment::EnterConferenceRoom() {
    // With kNoVote here, DrawVoteOutcome has no result to tell. It gets one after a vote has been
    // drawn during this visit, which is why the outcome goes to those who watched.
    m_shownVote = kNoVote;
    m_shownCounts.fill(0);
    m_voteMode = kNoVote;
    m_rowCount = 0;
}

// Answers for the vote named by m_voteMode, so the mode must be set before the call; the drawing
// methods of the governor's election and the league motion do so.
bool CTownHallParchment::LocalMayVoteHere() const {
    const CGameState& state = State();
    const uint32_t local = LocalMerchant();
    if (m_voteMode == kGovernorVote || m_voteMode == kLeagueMotion)
        return state.events.GetLocalVoteFlagToday(state.world, local, state.world.tick);
    if (m_voteMode != kCouncilMotion || GetTown() < 0) return false;
    uint16_t session = kNoEvent;
    bool mayVote = false;
    // Fills `session` and `mayVote` by reference. Both start at their negative values, so a town
    // without a session today gives false.
    state.events.FindCouncilSessionToday(session, mayVote, static_cast<uint8_t>(GetTown()), local, state.world,
                                         state.world.tick);
    return session != kNoEvent && mayVote;
}

int CTownHallParchment::DrawVoteRows(const std::vector<std::string>& rows, int x, int y, int width) {
    // Where the rows start and how many there are is noted for choosing a row. ShowVoteButton and
    // the row colours depend on it, so the rows are drawn before the button is set.
    m_listTop = static_cast<uint16_t>(y);
    m_rowCount = static_cast<uint8_t>(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        const uint32_t ink = r == m_selectedRow ? kSelectedRowInk : r == m_hoverRow ? kHoverRowInk : kInk;
        m_shownTexts.push_back(rows[r]);
        // An empty text still takes up its line, because the place comes from the row number and
        // not from what was drawn before.
        m_text.Draw(rows[r], x, y + kLineStep * static_cast<int>(r), width, kLineStep, ink);
    }
    return y + kLineStep * static_cast<int>(rows.size());
}

void CTownHallParchment::ShowVoteButton(bool mayVote) {
    m_action.SetText("Emitir voto");
    m_action.SetVisible(mayVote);
    // A voter sees the button at once but can press it after choosing a row; kNoRow is not below
    // the row count.
    m_action.Enable(m_selectedRow < m_rowCount);
}

bool CTownHallParchment::IsLeagueVoteHereToday(const CEvent* vote) const {
    const CWorld& world = State().world;
    const CMerchant* me = world.GetMerchant(static_cast<uint16_t>(LocalMerchant()));
    // The pointer is tested first, so callers may pass the result of a search as it is, and a true
    // answer means the event exists. The other tests ask for the governor's town, today's date and
    // a merchant of councillor's rank at home.
    return vote && GetTown() == world.aldermanTown && MayorToday(vote->dueTick, world.tick) && me &&
           me->GetHomeTownLevel() >= kMayorCouncillorRank;
}

int CTownHallParchment::ShowVoteList(uint8_t kind, const std::array<uint8_t, 4>& counts,
                                     const std::vector<std::string>& rows, int x, int y, int width, bool mayVote) {
    // Compared before the copy is replaced, so each new vote clears m_lastDrawTick once.
    if (counts != m_shownCounts) m_lastDrawTick = 0;
    m_shownCounts = counts;
    m_voteMode = kind;
    // Together with m_shownCounts this is what remains for DrawVoteOutcome when the vote is over
    // and its event can no longer be drawn from.
    m_shownVote = kind;
    y = DrawVoteRows(rows, x, y, width);
    ShowVoteButton(mayVote);
    return y;
}

// Draws the governor's election if it is held here today, and returns false without drawing
// anything if not, so that DrawConferenceRoom can go on to the next kind of vote.
bool CTownHallParchment::DrawGovernorElectionVote(int x, int y, int width) {
    const CGameState& state = State();
    const CWorld& world = state.world;
    const CEvent* election = state.events.FindAldermanElection();
    if (!IsLeagueVoteHereToday(election)) return false;
    y = Block("\\c\\f1_¡La votación ha comenzado!"_cp, x, y, width);
    y = Block(FormatText("%s %s", "\\f1_Asunto del día:"_cp.data(), "Elección del Gobernador"_cp.data()), x, y, width);
    y = Block("\\f1_Los alcaldes de las siguientes ciudades del Marvantia se presentan a la elección:"_cp, x, y, width);
    const std::array<uint8_t, 24> ranked = RankAldermanCandidates(state);
    std::array<uint8_t, 4> counts{};
    std::vector<std::string> rows;
    for (size_t i = 0; i < 4; ++i) {
        counts[i] = election->U8At(aldermanvote::kTallies + i);
        if (!world.GetTown(ranked[i])) {
            // An empty row keeps its place: the row number is sent as the vote and must stay equal
            // to the candidate's place in the ranking.
            rows.emplace_back();
            continue;
        }
        const MayorPerson p = AldermanOf(state, ranked, i);
        const std::string standing(StandingWord(p.standing, p.male));
        // One byte is one letter in the single-byte text used here, and an empty name gives an
        // empty initial.
        const std::string initial = p.first.substr(0, 1);
        rows.push_back(FormatText("%s %s %s. %s (%s)%s", p.male ? "\\f1_El" : "\\f1_La", standing.c_str(),
                                   initial.c_str(), p.family.c_str(), MayorTownName(state, ranked[i]).c_str(),
                                   CappedTallyMarks(counts[i], 15).c_str()));
    }
    if (ranked != m_shownAldermen) m_lastDrawTick = 0;
    m_shownAldermen = ranked;
    // Set ahead of LocalMayVoteHere, which reads it; ShowVoteList sets it again later.
    m_voteMode = kGovernorVote;
    const bool mayVote = LocalMayVoteHere();
    y = ShowVoteList(kGovernorVote, counts, rows, x, y, width, mayVote);
    if (mayVote) Block("\\c\\f1_Elige un candidato y emite tu voto."_cp, x, y, width);
    return true;
}

bool CTownHallParchment::DrawLeagueMotionVote(int x, int y, int width) {
    const CGameState& state = State();
    const CEvent* diet = state.events.FindHanseDiet();
    if (!IsLeagueVoteHereToday(diet)) return false;
    const uint8_t town = diet->U8At(diet::kTown);
    // Held to the last entry of kLeagueMotions, so an unknown kind is worded as a small fine and
    // does not reach past the table.
    const uint8_t kind = std::min<uint8_t>(diet->U8At(diet::kMotion), 5);
    const std::string townName = MayorTownName(state, town);
    const LeagueMotionTexts& texts = kLeagueMotions[kind];
    y = Block("\\c\\f1_¡La votación ha comenzado!"_cp, x, y, width);
    std::string subject("\\f1_Asunto del día: "_cp);
    subject += texts.subject;
    if (kind != diet::kWarFleet) subject += " " + townName;
    y = Block(subject, x, y, width);
    const std::string reason = LeagueReason(state, town, diet->U8At(diet::kReason), diet->U8At(diet::kReason + 2));
    // The reason and the proposal are formatted apart and then joined, because the proposal is a
    // format of its own with a place for the town.
    y = Block(FormatText("\\f1_A causa %s se ha propuesto que ", reason.c_str()) +
                  FormatText(std::string(texts.proposal).c_str(), townName.c_str()),
              x, y, width);
    y = Block("\\f1_Emite tu voto para:", x, y, width);
    // The fourth place is unused by motions. It is there because the governor's election shares
    // the array and has four candidates.
    const std::array<uint8_t, 4> counts = {diet->U8At(diet::kTallies), diet->U8At(diet::kTallies + 1),
                                           diet->U8At(diet::kAbstentions), 0};
    const std::vector<std::string> rows = MotionRows(counts);
    // Town and kind are copied out of the event for the outcome, which is drawn after the vote has
    // ended.
    m_motionTown = town;
    m_motionKind = kind;
    m_voteMode = kLeagueMotion;
    ShowVoteList(kLeagueMotion, counts, rows, x, y, width, LocalMayVoteHere());
    return true;
}

// Draws this town's council vote for merchants of councillor's rank here, whether or not they may
// still vote; `mayVote` decides about the button alone.
bool CTownHallParchment::DrawCouncilVote(int x, int y, int width) {
    const CGameState& state = State();
    const CWorld& world = state.world;
    const CMerchant* me = world.GetMerchant(static_cast<uint16_t>(LocalMerchant()));
    uint16_t index = kNoEvent;
    bool mayVote = false;
    state.events.FindCouncilSessionToday(index, mayVote, static_cast<uint8_t>(GetTown()), LocalMerchant(), world,
                                         world.tick);
    const CEvent* session = state.events.GetEvent(index);
    if (!session || !me || me->townRank[static_cast<size_t>(GetTown())] < kMayorCouncillorRank) return false;
    // Held to the last entry of kCouncilSubjects, as the number is used as an index here and again
    // for the outcome.
    const uint8_t subject = std::min<uint8_t>(session->U8At(councilvote::kSubject), kTaxRateSubject);
    const int32_t amount =
        subject == kTaxRateSubject ? session->U8At(councilvote::kProposedRate) : session->I32At(councilvote::kAmount);
    y = Block("\\c\\f1_¡La votación ha comenzado!"_cp, x, y, width);
    // The opening words fill the %s at the start of the table's text, and the amount is passed for
    // every subject though walls and army have no place for it.
    y = Block(FormatText(std::string(kCouncilSubjects[subject].vote).c_str(), "\\f1_Se procede a la votación"_cp.data(),
                          amount),
              x, y, width);
    y = Block("\\f1_Emite tu voto para:", x, y, width);
    const std::array<uint8_t, 4> counts = {session->U8At(councilvote::kYes), session->U8At(councilvote::kNo),
                                           session->U8At(councilvote::kAbstentions), 0};
    const std::vector<std::string> rows = MotionRows(counts);
    m_sessionSubject = subject;
    m_sessionAmount = amount;
    ShowVoteList(kCouncilMotion, counts, rows, x, y, width, mayVote);
    return true;
}

// Words the result from what the page itself saw last: the kind, the counts, and the copies of
// candidates, town or subject. Events are not asked again.
void CTownHallParchment::DrawVoteOutcome(int x, int y, int width) {
    const CGameState& state = State();
    const CWorld& world = state.world;
    m_action.SetVisible(false);
    const int yes = m_shownCounts[0], no = m_shownCounts[1], abstentions = m_shownCounts[2];
    const bool accepted = yes > no;
    // The larger count is named first: 5 yes to 3 no reads "aprobada por 5 votos a 3", and 3 to 5
    // reads "rechazada por 5 votos a 3". A tie counts as rejected, since yes must be greater than
    // no.
    const int first = accepted ? yes : no, second = accepted ? no : yes;
    switch (m_shownVote) {
    case kGovernorVote: {
        Block("\\c\\f1_La sesión del Consejo de la Liga Hanseática ha finalizado."_cp, x, y, width);
        y += 2 * kLineStep;
        // The comparison is strict, so the earlier place keeps the lead on equal counts: {2, 5, 5,
        // 1} gives candidate 1.
        size_t winner = 0;
        for (size_t i = 1; i < 4; ++i)
            if (m_shownCounts[i] > m_shownCounts[winner]) winner = i;
        const MayorPerson p = AldermanOf(state, m_shownAldermen, winner);
        const std::string standing(StandingWord(p.standing, p.male));
        Block(FormatText("%s %s %s %s de %s ha sido elegido Gobernador de la Liga Hanseática por %d votos."_cp.data(),
                          p.male ? "\\f1_El" : "\\f1_La", standing.c_str(), p.first.c_str(), p.family.c_str(),
                          MayorTownName(state, m_shownAldermen[winner]).c_str(), int{m_shownCounts[winner]}),
              x, y, width);
        break;
    }
    case kLeagueMotion: {
        y = Block("\\c\\f1_La sesión del Consejo de la Liga Hanseática ha finalizado."_cp, x, y, width);
        const LeagueMotionTexts& texts = kLeagueMotions[std::min<uint8_t>(m_motionKind, 5)];
        const std::string format(accepted ? texts.accepted : texts.rejected);
        Block(FormatText(format.c_str(), first, second, abstentions, MayorTownName(state, m_motionTown).c_str()), x,
              y, width);
        break;
    }
    case kCouncilMotion: {
        y = Block("\\c\\f1_Ha terminado la reunión del Consejo."_cp, x, y, width);
        const CouncilSubjectTexts& texts = kCouncilSubjects[std::min<uint8_t>(m_sessionSubject, kTaxRateSubject)];
        const std::string format(accepted ? texts.accepted : texts.rejected);
        // A rejected rate leaves the town's own.
        const CTown* town = Town();
        const int rate = accepted ? m_sessionAmount : town ? town->TaxRate() : 0;
        // For the tax rate the number is the one in force after the vote; for an extra tax it is
        // the amount voted on. The texts on walls and army have no place for it.
        const int extra = m_sessionSubject == kTaxRateSubject ? rate : m_sessionAmount;
        Block(FormatText(format.c_str(), first, second, abstentions, extra), x, y, width);
        break;
    }
    default: {
        const CMerchant* me = world.GetMerchant(static_cast<uint16_t>(LocalMerchant()));
        const bool councillor = me && GetTown() >= 0 && me->townRank[static_cast<size_t>(GetTown())] >= kMayorCouncillorRank;
        if (!councillor) Block("\\f1_No hay ninguna votación convocada para hoy."_cp, x, y, width);
        break;
    }
    }
}

void CTownHallParchment::DrawConferenceRoom(Point3 at) {
    // In a town without council the room stays empty.
    if (!HasCouncil()) {
        m_action.SetVisible(false);
        return;
    }
    DrawCaption("Sala de conferencias");
    m_shownTexts.push_back("Sala de conferencias");
    const int x = at.x + kBoardLeft, width = GetWidth() - 2 * kBoardLeft;
    const int y = at.y + kUncovered[kConferencePage];
    // The chain stops at the first vote that is drawn, so one vote is on the page at a time: the
    // governor's election before a league motion, and that before the town's own council.
    if (DrawGovernorElectionVote(x, y, width) || DrawLeagueMotionVote(x, y, width) || DrawCouncilVote(x, y, width))
        return;
    // No rows are on the page now, so the count is cleared before the outcome is drawn and no old
    // row can be chosen.
    m_rowCount = 0;
    DrawVoteOutcome(x, y, width);
}

// Sends the chosen row as the vote. The meaning of the row comes from m_voteMode, which the last
// drawing of the vote has set.
void CTownHallParchment::UpdateConferenceRoom() {
    const bool clicked = m_action.WasClicked() || m_ok.WasClicked();
    if (!clicked || GetTown() < 0) return;
    const int32_t local = static_cast<int32_t>(LocalMerchant());
    const uint8_t row = m_selectedRow;
    switch (m_voteMode) {
    case kGovernorVote:
        // The election has four rows and the motions three. The tests also turn away kNoRow, the
        // case of a click with nothing chosen.
        if (row >= 4) return;
        Queue(cmd::AldermanElectionVote{local, row});
        break;
    case kLeagueMotion:
        if (row >= 3) return;
        // The league's motion goes out with the same command as the election; here the row stands
        // for yes, no or abstaining and not for a candidate.
        Queue(cmd::AldermanElectionVote{local, row});
        break;
    case kCouncilMotion:
        if (row >= 3) return;
        // A council vote also names the town, unlike the league's votes.
        Queue(cmd::CouncilVote{local, GetTown(), row});
        break;
    default: return;
    }
    m_hoverRow = kNoRow;
    m_lastDrawTick = 0;
    // Notes that this kind of vote was attended, so that its outcome can be told once the session
    // is over.
    m_shownVote = m_voteMode;
    Repaint();
}

} // namespace velmora
