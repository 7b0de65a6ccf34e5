// The office window's two pages about the player himself: his name, birth,
// home and standing, what he lacks for the next rank, how the underworld
// sees him and his family (page 5), and the move of his home to this town
// for a price (page 6).
#include "buildings/OfficeParchment.h"
#include "common/InterfaceTexts.h"

#include "2DLib/PackedTexture/PackedTexture.h"
#include "2DLib/ResourceTable.h"
#include "buildings/BuildingTexts.h"
#include "common/Cp1252.h"
#include "common/RankTitles.h"
#include "parchments/FormattedText.h"
#include "parchments/ParchmentPainter.h"
#include "rules/OfficeFigures.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/World.h"
#include "rules/TownOfficeCommands.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace velmora {

namespace {

constexpr int kPersonalLeft = 40;
constexpr int kPersonalTop = 60;
constexpr int kPersonalLine = 20;
constexpr int kPersonalGap = 30;
constexpr int kPortraitLeft = 287;
constexpr int kRelocationLeft = 60;
constexpr int kRelocationTop = 348;
constexpr int kRelocationLineHeight = 16;
constexpr int kUnderworldLimit = 20;

// What a rank in the home town asks for the next one: reputation and
// company value. From rank 5 on the window gives no hint.
struct PromotionStep {
    float reputation;
    int32_t companyValue;
};
// The index is the merchant's present level in his home town, as GetHomeTownLevel gives it: at
// level 2 he needs a reputation of 10.0 and a company value of 300'000. The array's length also
// sets the level from which the hints stop.
constexpr std::array<PromotionStep, 5> kPromotionSteps = {
    {{5.0f, 100'000}, {7.5f, 200'000}, {10.0f, 300'000}, {15.0f, 500'000}, {25.0f, 900'000}}};

// Indexed by the spouse's standing together with kSpouseCouncil, so the two arrays must keep the
// same length: DrawPersonalPage cuts the index to the size of this one and uses it for both.
constexpr std::array<std::string_view, 4> kSpousePopularity = {"es desconocida", "es conocida", "es apreciada",
                                                               "es extremadamente popular"};
constexpr std::array<std::string_view, 4> kSpouseCouncil = {
    "no se relaciona socialmente con los consejeros.", "se relaciona socialmente con algunos consejeros.",
    "goza del respeto de algunos consejeros.", "goza del más alto respeto entre los consejeros."_cp};

// Reputation compared as the records keep it, in 16.16 fixed point.
int64_t RepFixed(float v) { return static_cast<int64_t>(v * 65536.0f); }

// A number outside the town list gives an empty name. The parameter is unsigned, so a negative
// town passed in turns into a huge number and is caught by the same test.
std::string OfficeTownName(const CGameState& state, uint32_t town) {
    return town < state.world.GetTownCount() ? std::string(state.names.GetTownName(town)) : std::string();
}

// The buffer cuts the text at 511 characters. The arguments go through C varargs, so callers must
// pass c_str() and plain ints that match the format, not std::string objects.
std::string OfficeText(const char* format, auto... args) {
    char text[512];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// Whole years, rounded down. The subtraction is unsigned and wraps, so the span comes out right
// even for a birth before tick 0 that was cast to a large number.
uint32_t OfficeYearsBetween(uint32_t from, uint32_t to) { return (to - from) / kTicksPerYear; }

} // namespace

// Starts from the previous figures, because the two shortfall flags are worked out only for the
// home town. In another town they keep their old values and so cause no false change when
// UpdatePersonalPage compares the results.
COfficeParchment::PersonalFigures COfficeParchment::ComputePersonal(const CMerchant& m, int town,
                                                                    const PersonalFigures& previous) {
    PersonalFigures f = previous;
    const size_t t = static_cast<size_t>(std::clamp(town, 0, kMaxTowns - 1));
    f.reputationFell = RepFixed(m.standing[t]) < RepFixed(m.standingYesterday[t]);
    f.rank = m.townRank[t];
    if (town == m.homeTown) {
        const int r = m.GetHomeTownLevel();
        if (r < static_cast<int>(kPromotionSteps.size())) {
            const PromotionStep& step = kPromotionSteps[static_cast<size_t>(r)];
            // For example, at level 1 with a standing of 7.0 and a company value of 250'000 the
            // step is 7.5 and 200'000: 458752 is below 491520, so reputation falls short, while
            // wealth does not. Meeting a figure exactly is enough.
            f.reputationShort = RepFixed(m.standing[t]) < RepFixed(step.reputation);
            f.wealthShort = m.companyValue < step.companyValue;
        } else {
            // Both must be cleared here, since f began as a copy and may still carry a shortfall
            // from a lower level.
            f.reputationShort = f.wealthShort = false;
        }
    }
    // Takes the upper byte of the 16-bit notoriety as a signed number: 0x0580 gives 5 and 0xFF00
    // gives -1. The detour through uint16_t keeps the sign out of the shift, and the cast to
    // int8_t puts it back.
    const auto underworld = static_cast<int8_t>(static_cast<uint16_t>(m.notoriety) >> 8);
    f.underworld = static_cast<int16_t>(std::clamp<int>(underworld, -kUnderworldLimit, kUnderworldLimit));
    return f;
}

// True means that the figures differ from the ones last kept, which are replaced before the
// return, so the same change is reported once. DrawPersonalPage reads m_personal and computes none
// of these figures itself.
bool COfficeParchment::UpdatePersonalPage() {
    const CMerchant* me = Me();
    if (!me) return false;
    const PersonalFigures now = ComputePersonal(*me, m_town, m_personal);
    if (now == m_personal) return false;
    m_personal = now;
    return true;
}

void COfficeParchment::DrawPersonalPage(int x, int y) {
    const CMerchant* me = Me();
    if (!me) return;
    const CGameState& state = State();
    IParchmentPainter& painter = ParchmentPainter();
    CFormattedText text;
    const int left = x + kPersonalLeft, width = GetWidth() - 80;
    const bool male = (me->isMale & 1) != 0;
    const uint32_t tick = state.world.tick;
    int top = y + kPersonalTop;
    // Both helpers hold top by reference and write wherever it stands at the call, so top has to
    // be moved before the next row is printed.
    auto heading = [&](std::string_view s) { painter.Text(0, 1, left, top, s, kInk); };
    auto line = [&](std::string_view s) { painter.Text(1, 1, left, top, s, kInk); };

    heading("Nombre");
    top += kPersonalLine;
    const std::string epithet(StandingAdjective(me->GetRankValue()));
    const std::string first(me->GetFirstName(state.names)), family(me->GetFamilyName(state.names));
    const std::string title(LetterRankTitle(me->GetHomeTownLevel()));
    // The name line may wrap, so the next heading starts from the value Draw returns rather than
    // at a fixed distance.
    top = text.Draw(OfficeText("\\f1_%s %s (%s %s)", first.c_str(), family.c_str(), epithet.c_str(), title.c_str()),
                    left, top, width, kPersonalLine, kInk) +
          10;
    heading("Fecha de nacimiento");
    top += kPersonalLine;
    uint8_t day = 0, month = 0;
    uint16_t year = 0;
    const auto born = static_cast<uint32_t>(me->birthTick);
    TicksToDate(born, &day, &month, &year);
    line(OfficeText("el %i de %s de %i en %s, %i años de edad"_cp.data(), int{day},
                   std::string(ShortMonthName(month)).c_str(), int{year}, OfficeTownName(state, me->birthTown).c_str(),
                   static_cast<int>(OfficeYearsBetween(born, tick))));
    top += kPersonalGap;
    heading("Ciudad");
    top += kPersonalLine;
    line(OfficeTownName(state, me->homeTown));
    top += kPersonalGap;
    heading("Situación social en esta ciudad"_cp);
    top += kPersonalLine;
    line(m_personal.reputationFell ? "Tu reputación en esta ciudad ha disminuido."_cp
                                   : "Tu reputación en esta ciudad ha aumentado."_cp);
    // Elsewhere the shortfall flags are only carried over from an earlier calculation, so no hint
    // may be built from them.
    if (m_town == me->homeTown) {
        const std::string home = OfficeTownName(state, me->homeTown);
        std::string hint;
        if (m_personal.reputationShort && m_personal.wealthShort)
            hint = OfficeText("\\f1_Necesitas más riquezas y adquirir una mayor reputación en %s, para alcanzar el "
                             "siguiente estatus."_cp.data(),
                             home.c_str());
        else if (m_personal.reputationShort)
            hint = OfficeText("\\f1_Tu reputación en %s no es suficiente para promocionarte."_cp.data(), home.c_str());
        else if (m_personal.wealthShort)
            hint = std::string("\\f1_Para ascender al siguiente estatus debes ser mucho más rico."_cp);
        // The line height is taken off again because the next statement adds it in either case. If
        // Draw returns 300, top becomes 284 and then 304, four pixels under the hint.
        if (!hint.empty()) top = text.Draw(hint, left, top + kPersonalLine, width, kPersonalLine, kInk) + 4 - kPersonalLine;
    }
    top += kPersonalLine;
    line(m_personal.underworld < 4   ? "Tu buen nombre te mantiene alejado de los bajos fondos."
         : m_personal.underworld < 7 ? "Tu nombre se empieza a escuchar en los bajos fondos."
                                     : "En los bajos fondos te consideran uno de los suyos.");
    // A spouse town outside the town list ends the page here, so none of the rows about spouse and
    // children appear.
    if (me->spouseTown >= state.world.GetTownCount()) return;
    top += kPersonalGap;
    heading(std::string("Nombre ") + (male ? "de la esposa" : "del marido"));
    if (const CPackedTexture* portrait = g_ResourceTable.FindByID(kPortraitList + me->spouseTraitA)) {
        FrameRect fr;
        if (portrait->GetFrame(0, nullptr, fr))
            painter.Picture(portrait->GetTexture(), fr.x, fr.y, x + kPortraitLeft, top, fr.width, fr.height,
                            kOpaqueWhite);
    }
    top += kPersonalLine;
    const auto spouseBorn = static_cast<uint32_t>(me->spouseBirthTick);
    line(OfficeText("%s, %s %i", std::string(me->GetSpouseFirstName(state.names)).c_str(), "años de edad"_cp.data(),
                   static_cast<int>(OfficeYearsBetween(spouseBorn, tick))));
    top += kPersonalGap;
    heading("Fecha de nacimiento");
    top += kPersonalLine;
    TicksToDate(spouseBorn, &day, &month, &year);
    line(OfficeText("el %i de %s de %i en %s", int{day}, std::string(ShortMonthName(month)).c_str(), int{year},
                   OfficeTownName(state, me->spouseTown).c_str()));
    top += kPersonalGap;
    heading("Hijos:");
    top += kPersonalLine;
    line(me->childCount == 0 ? std::string("Ninguno") : std::to_string(me->childCount));
    top += kPersonalGap;
    const size_t standing = std::min<size_t>(me->spouseStanding, kSpousePopularity.size() - 1);
    line(std::string(male ? "Tu esposa" : "Tu marido") + " en la ciudad de " + OfficeTownName(state, m_town) + " " +
         std::string(kSpousePopularity[standing]));
    top += kPersonalLine;
    line("y " + std::string(kSpouseCouncil[standing]));
}

// ---- Page 6: a new home ------------------------------------------------------------------

bool COfficeParchment::UpdateRelocationPage() {
    const CMerchant* me = Me();
    if (!me) return false;
    bool changed = false;
    const int32_t cost = RelocationCost(*me);
    if (cost != m_relocationCost) {
        m_relocationCost = cost;
        changed = true;
    }
    // Only the question shows the button; a hidden one cannot be clicked.
    const bool asks = m_formerHome == 255 && !m_answered && m_town != me->homeTown &&
                      State().world.FindKontor(static_cast<uint16_t>(State().seat.localMerchant),
                                               static_cast<uint16_t>(m_town)) != nullptr;
    if (m_admin.IsVisible() != asks) {
        m_admin.SetVisible(asks);
        changed = true;
    }
    if (!asks || !m_admin.WasClicked()) return changed;
    // Cash equal to the cost is enough. The old home is noted before the command is queued, as the
    // farewell text needs it once the move has changed homeTown. With too little cash only
    // m_answered is set, and the page shows the refusal.
    if (me->cash >= cost) {
        m_formerHome = me->homeTown;
        Queue(ToCommand(cmd::MoveHome{static_cast<int32_t>(State().seat.localMerchant), m_town, cost}));
    }
    m_answered = true;
    m_admin.SetVisible(false);
    return true;
}

void COfficeParchment::DrawRelocationPage(int x, int y) {
    const CMerchant* me = Me();
    if (!me) return;
    const CGameState& state = State();
    const std::string here = OfficeTownName(state, static_cast<uint32_t>(m_town));
    std::string body;
    // Tested first: once the move is done m_town equals homeTown, and the next branch would
    // replace the farewell with the plain notice.
    if (m_formerHome != 255) {
        body = OfficeText("\\f1_El carromato cruje bajo el peso de tus pertenencias, y los bueyes jadean ante el "
                         "látigo incesante del conductor. Las actividades mercantiles en tu anterior lugar de "
                         "residencia, %s , se han reducido.\nEl aire fresco de la mañana anuncia tu partida hacia "
                         "%s, tu nuevo hogar."_cp.data(),
                         OfficeTownName(state, static_cast<uint32_t>(m_formerHome)).c_str(), here.c_str());
    } else if (m_town == me->homeTown) {
        body = OfficeText("\\c\\f1_%s ya es tu ciudad de residencia.", here.c_str());
    } else if (m_answered) {
        body = std::string("\\f1_No tienes oro suficiente para pagar el traslado.");
    } else if (state.world.FindKontor(static_cast<uint16_t>(state.seat.localMerchant),
                                      static_cast<uint16_t>(m_town))) {
        body = OfficeText("\\f1_¿Deseas trasladarte a %s?\n\\f1_El coste del traslado asciende a %d\\C."_cp.data(),
                         here.c_str(), static_cast<int>(m_relocationCost));
    } else {
        body = OfficeText("\\f1_Debes poseer una oficina comercial en %s si deseas que se convierta en tu ciudad de "
                         "residencia."_cp.data(),
                         here.c_str());
    }
    CFormattedText text;
    text.Draw(body, x + kRelocationLeft, y + kRelocationTop, GetWidth() - 120, kRelocationLineHeight, kInk);
}

} // namespace velmora
