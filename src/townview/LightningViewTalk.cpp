// What the town's people say when the player clicks them: a citizen tells
// of the town's troubles or of what his class thinks of the player, a guard
// reports on the town's defences. Read from the game, drawn from the
// screens' own generator.
#include "townview/LightningView.h"

#include "common/Cp1252.h"
#include "rules/Council.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/Random.h"
#include "world/Town.h"

#include <array>
#include <string_view>
#include <vector>

namespace velmora {

namespace {

// A row matches when every bit of its mask is set in the town's situation word. The rows for 0x200
// and 0x400 carry the same sentence, so a town with both bits set has it in the draw twice.
struct EventText {
    uint32_t flags;
    std::string_view text;
};
// In the order the pick counts them.
constexpr EventText kEventTexts[] = {
    {0x1000, "La hambruna está diezmando a la población."_cp},
    {0x8, "La Peste Negra amenaza la ciudad."_cp},
    {0x10, "¿Sobreviviremos al asedio?"_cp},
    {0x800, "Los piratas están entrando en el puerto."_cp},
    {0x8000, "¡Fuego! ¡Fuego!"_cp},
    {0x4000000, "Con suerte, la ruta naval pronto volverá a estar disponible."_cp},
    {0x200, "La Liga Hanseática nos prohíbe comerciar."_cp},
    {0x400, "La Liga Hanseática nos prohíbe comerciar."_cp},
    {0x2000, "La cosecha es muy mala en este momento."_cp},
    {0x4000, "¡De nuevo hemos tenido una buena cosecha!"_cp},
};
// Paired by position with the tests in Complaints: entry i is said when test i holds, so a text
// and its test must move together.
constexpr std::string_view kComplaintTexts[] = {
    "No hay pozos suficientes."_cp,
    "Hace mucho tiempo que no celebramos un buen festival."_cp,
    "Necesitamos más hospitales."_cp,
    "El hedor de nuestras calles es insoportable."_cp,
    "A la catedral le vendría bien una ampliación."_cp,
    "Hay poco espacio en la ciudad."_cp,
    "Necesitamos más iglesias"_cp,
};
// Paired by position with the applies array in GuardReport.
constexpr std::string_view kGuardTexts[] = {
    "No hay cerveza suficiente."_cp,
    "La muralla de la ciudad es demasiado pequeña."_cp,
    "El puerto necesita mayor protección."_cp,
    "Las puertas de la ciudad tienen poca protección."_cp,
    "Las murallas necesitan más soldados."_cp,
    "Somos muy pocos."_cp,
};
constexpr std::string_view kAllWell = "Todo marcha bien.";
constexpr std::string_view kClassNames[3] = {"ciudadanos pobres", "ciudadanos acomodados", "ciudadanos ricos"};

// A festival is missed after 28 days.
constexpr int64_t kFestivalTicks = 7168;
constexpr uint8_t kBeer = 3;
// The town's population arrays run rich, well-off, poor, beggars.
constexpr size_t kRichSlot = 0;

// While one is still being built nobody asks for another. The division rounds down, so a town with
// one hospital asks for a second from 10000 people on, and a town with none asks at any size.
bool NeedsHospital(const CTown& t) {
    if (t.hospitals > t.hospitalsDone) return false;
    return t.population / 10000 >= t.hospitals;
}

// One church is wanted for each 10000 people, rounded to the nearest: 14999 people are content
// with one, 15000 want two. As with hospitals, an unfinished one silences the wish.
bool NeedsChurch(const CTown& t) {
    if (t.churches > t.churchesDone) return false;
    return t.churches < (int64_t{t.population} + 5000) / 10000;
}

bool CathedralUnderConstruction(const CTown& t) {
    for (const CTownBuilding& b : t.buildings)
        if (b.kind == kKindCathedral && b.workLeft != 0) return true;
    return false;
}

// Buildings still under construction count too, since workLeft is not looked at.
int CountBuildings(const CTown& t, uint8_t kindA, uint8_t kindB) {
    int n = 0;
    for (const CTownBuilding& b : t.buildings)
        if (b.kind == kindA || b.kind == kindB) ++n;
    return n;
}

// Which complaints hold for citizens of class c (0 poor, 1 well-off, 2 rich).
std::array<bool, std::size(kComplaintTexts)> Complaints(const CGameState& state, const CTown& t, uint8_t c) {
    // Turns the class around to the arrays' order: poor (0) reads slot 2, rich (2) slot 0. The
    // caller must have ruled out classes above 2, or the index leaves the array.
    const size_t slot = kRichSlot + 2u - c;
    // The order is that of kComplaintTexts. Streets are missed below three quarters of the limit:
    // of 100, 74 give 2 and a complaint, 75 give 3 and none. Housing needs about five percent to
    // spare: 1000 citizens complain at 1052 places and are quiet at 1053.
    return {
        int64_t{t.wells} * 1000 < t.population,
        int64_t{state.world.tick} - int64_t{t.lastFestivalTick} > kFestivalTicks,
        NeedsHospital(t),
        // A town that counts no streets yet has nothing to stink of.
        t.streetLimit != 0 && (int32_t{t.streets} * 4) / t.streetLimit < 3,
        t.project.GetStatus(state.world.startLevel, CathedralUnderConstruction(t)) < 3,
        int64_t{t.housingSpace[slot]} * 95 < int64_t{t.citizens[slot]} * 100,
        NeedsChurch(t),
    };
}

std::string WithClass(std::string_view form, uint8_t c) {
    std::string out(form);
    const size_t at = out.find("%s");
    if (at != std::string::npos) out.replace(at, 2, kClassNames[c]);
    return out;
}

} // namespace

// The mayor's own case comes first; for the others the reputation d picks the sentence: above 40,
// 25 to 40, 7 to 24, 0 to 6, or below zero. An empty string means there is nothing to say.
std::string CLightningView::CitizenOpinion(uint8_t citizenClass) const {
    if (!m_State || citizenClass > 2 || !IsPlainTown(m_Town)) return {};
    const CWorld& world = m_State->world;
    const CTown* town = world.GetTown(uint32_t(m_Town));
    const uint16_t local = uint16_t(LocalPlayer());
    const CMerchant* me = world.GetMerchant(local);
    if (!town || !me) return {};
    const int32_t d = me->GetTownReputation(m_Town);
    std::string_view form;
    // A sitting mayor is doubted as soon as one rival stands for the office, has a kontor here and
    // is strictly better liked; a tie raises no doubt.
    if (town->mayor == local) {
        bool doubted = false;
        for (uint16_t i = 0; i < world.GetMerchantCount() && !doubted; ++i) {
            const CMerchant* rival = world.GetMerchant(i);
            doubted = i != local && rival->StandsForMayor() && world.FindKontor(i, uint16_t(m_Town)) &&
                      rival->GetTownReputation(m_Town) > d;
        }
        form = doubted ? "Los %s tienen dudas sobre ti." : "Los %s están muy satisfechos contigo."_cp;
    } else if (d > 40) {
        // How far the mayor is ahead of the player. With d at 45, a mayor at 55 gives 10 and
        // gratitude, one at 50 a good opinion, one at 44 gives -1 and the player is already seen
        // as mayor.
        const int32_t lead = int32_t{GetMayorReputation(world, *town)} - d;
        form = lead >= 10 ? "Muchos %s se sienten agradecidos."
               : lead < 0 ? "Los %s ven en ti a su alcalde."
                          : "Los %s tienen buena opinión de ti."_cp;
    } else if (d < 0) {
        form = "Ninguno de los %s quiere saber de ti.";
    } else if (d >= 25) {
        form = "Muchos %s te conocen.";
    } else if (d >= 7) {
        form = "Pocos %s te conocen.";
    } else {
        form = "Muy pocos %s te conocen.";
    }
    return WithClass(form, citizenClass);
}

std::string CLightningView::CitizenText(uint8_t citizenClass) const {
    if (!m_State || citizenClass > 2 || !IsPlainTown(m_Town)) return {};
    const CTown* town = m_State->world.GetTown(uint32_t(m_Town));
    if (!town || !(town->buildingFlags & TownBuildings::kMarketOpen)) return {};
    // Half the clicks look for troubles. If none holds, control falls through to the opinion, so a
    // town without troubles answers with that each time.
    if (InterfaceRand().Next() % 2 == 0) {
        std::vector<std::string_view> said;
        for (const EventText& e : kEventTexts)
            if ((town->situation & e.flags) == e.flags) said.push_back(e.text);
        const auto complaints = Complaints(*m_State, *town, citizenClass);
        for (size_t i = 0; i < complaints.size(); ++i)
            if (complaints[i]) said.push_back(kComplaintTexts[i]);
        if (!said.empty()) return std::string(said[size_t(InterfaceRand().Next()) % said.size()]);
    }
    return CitizenOpinion(citizenClass);
}

// Unlike CitizenText this has an answer in every case: without a town, or with nothing to report,
// all is well.
std::string CLightningView::GuardReport() const {
    const CTown* town = m_State && IsPlainTown(m_Town) ? m_State->world.GetTown(uint32_t(m_Town)) : nullptr;
    if (!town) return std::string(kAllWell);
    const CTown& t = *town;
    const int32_t archers = t.guards[1], crossbowmen = t.guards[2], musketeers = t.guards[3];
    // The order is that of kGuardTexts. The wall's strength divides the musketeers alone: at
    // strength 100, four of them give 2 and suffice, three give 1 and need one archer or
    // crossbowman more. The zero tests before the wall and population divisions also keep them
    // from dividing by zero.
    const bool applies[] = {
        t.stock[kBeer] < t.demandToday[kBeer],
        t.businessesInside < (t.businessesTotal >> 1),
        CountBuildings(t, 48, 49) < 2,
        CountBuildings(t, 50, 51) < 3,
        t.wallStrength != 0 && musketeers * 50 / t.wallStrength + crossbowmen + archers < 2,
        // An empty town has no one to guard.
        t.population > 0 && int64_t{t.guards[0]} * 2000 / t.population < 2,
    };
    int count = 0;
    for (bool a : applies) count += a;
    if (count == 0) return std::string(kAllWell);
    // Draws among the reports that hold, not among all texts. If entries 1, 3 and 4 hold and the
    // pick is 1, entry 1 counts it down to 0 and entry 3 is said.
    int pick = InterfaceRand().Next() % count;
    for (size_t i = 0; i < std::size(applies); ++i)
        if (applies[i] && pick-- == 0) return std::string(kGuardTexts[i]);
    return std::string(kAllWell);
}

void CLightningView::SayCitizenText(uint8_t citizenClass, uint16_t figure) {
    const std::string text = CitizenText(citizenClass);
    if (!text.empty()) ShowSpeech(text, figure);
}

void CLightningView::SayGuardReport(uint16_t figure) { ShowSpeech(GuardReport(), figure); }

} // namespace velmora
