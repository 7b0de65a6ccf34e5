// The town hall's first two pages. The notices (page 0) leaf through the
// supply offers the world keeps for the towns and the prince's decree of
// the window's town; "Aceptar misión" takes up the shown offer. The patrol
// ship (page 1) tells what the town asks of a patrol ship and pays it,
// names the ship that serves, and lists the player's ships in the harbour
// that qualify, one of which he may post.
#include "buildings/TownHallParchment.h"

#include "2DLib/TextLayout.h"
#include "battles/TownGuard.h"
#include "buildings/BuildingMenu.h"
#include "buildings/BuildingTexts.h"
#include "common/Cp1252.h"
#include "common/Goods.h"
#include "parchments/ParchmentPainter.h"
#include "parchments/ShipCondition.h"
#include "rules/BuildingCommands.h"
#include "rules/Shipyard.h"
#include "rules/TownOfficeCommands.h"
#include "rules/SpiceAndRequests.h"
#include "rules/TownWorks.h"
#include "ships/Ship.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace velmora {

namespace {

constexpr int kHallTextFont = 1;
constexpr int kHallAlignCentre = 3;
// The contract hint is drawn this much narrower than the board's text.
constexpr int kHallHintNarrower = 64;
// The row of a ship: its pictures lie this far below its line.
constexpr int kHallRowGap = 4;

// A unit kind's name, picture markup and symbol letter: loads (0) and
// barrels (1).
struct HallUnit {
    std::string_view name, picture;
    char letter;
};
constexpr HallUnit kHallUnits[2] = {{"fardo", "\\t16031_", 'L'}, {"barril", "\\t16030_", 'B'}};

// Load goods take entry 0 and all others entry 1, so the order of kHallUnits matters.
const HallUnit& UnitOfGood(int good) { return kHallUnits[IsLoadGood(good) ? 0 : 1]; }

// Texts (string views of the CP1252 literals among them) are copied into
// strings that end in a zero before they reach the format.
template <class T> auto HallHeld(const T& v) {
    if constexpr (std::is_arithmetic_v<T>) return v;
    else return std::string(std::string_view(v));
}
// The pointer is valid only as long as the held string, so it must be taken from the held copy and
// used within the same call.
template <class T> auto HallPassed(const T& v) {
    if constexpr (std::is_same_v<T, std::string>) return v.c_str();
    else return v;
}
// Formats twice: the first pass only measures, the second writes into a string of exactly that
// length. The size passed is one larger because snprintf also writes the closing zero, which lands
// on the string's own terminator. An empty result and a format error both give an empty string.
template <class... Held> std::string HallFormatHeld(const std::string& format, const Held&... held) {
    const int n = std::snprintf(nullptr, 0, format.c_str(), HallPassed(held)...);
    if (n <= 0) return {};
    std::string s(static_cast<size_t>(n), '\0');
    std::snprintf(s.data(), s.size() + 1, format.c_str(), HallPassed(held)...);
    return s;
}
// The held copies are temporaries that live until HallFormatHeld returns, which covers both of its
// passes. Numbers go to snprintf as they are, so their type must match the format; this is why the
// callers widen small fields with int{...} or unsigned{...} and cast a 64-bit total to long long
// for %lld.
template <class... Args> std::string HallText(std::string_view format, const Args&... args) {
    return HallFormatHeld(std::string(format), HallHeld(args)...);
}

// A name put into a marked-up text: a backslash would start markup.
std::string HallPlain(std::string_view name) {
    std::string s(name);
    std::replace(s.begin(), s.end(), '\\', '/');
    return s;
}

// The name may fill its whole array without a closing zero, so the length is bounded by the
// array's size.
std::string HallShipName(const CShip& ship) { return HallPlain(std::string_view(ship.name, strnlen(ship.name, sizeof ship.name))); }

} // namespace

// ---- The icons of an armament ------------------------------------------------------

std::string CTownHallParchment::ArmamentIcons(int32_t minArmament) {
    // Only shown, never compared: the float rule of the notice stays.
    const float v = std::sqrt(static_cast<float>(std::max(minArmament - 9, 0)) * 1.4f) + 1.0f;
    const float h = std::floor(2.0f * v) / 2.0f;
    int fives = static_cast<int>(std::floor(h / 5.0f));
    int ones = 0;
    bool half = false;
    // The row is capped at five fives, and the rest is dropped. This begins at a value of 25,
    // which a requirement of 421 is the first to reach.
    if (fives >= 5) {
        fives = 5;
    } else {
        ones = static_cast<int>(std::floor(h - 5.0f * static_cast<float>(fives)));
        half = h - 5.0f * static_cast<float>(fives) - static_cast<float>(ones) >= 0.5f;
    }
    std::string s = " ";
    for (; fives > 0; --fives) {
        // Each five takes up one waiting one, or the half once the ones are used, and stands alone
        // only when nothing is left. With 11.5 the two fives become 31113 and 31112, and no single
        // picture follows.
        if (ones > 0) {
            s += "\\t31113_";
            --ones;
        } else if (half) {
            s += "\\t31112_";
            half = false;
        } else {
            s += "\\t31111_";
        }
    }
    for (; ones > 0; --ones) s += "\\t31110_";
    if (half) s += "\\t31109_";
    return s;
}

// ---- Page 0: the notices ------------------------------------------------------------

bool CTownHallParchment::IsNoticeValid(int notice) const {
    const CGameState& state = State();
    if (notice >= 0 && notice < kDecreeNotice) return IsOpenTownRequest(state, ReadTownRequest(state, static_cast<size_t>(notice)));
    if (notice != kDecreeNotice || GetTown() < 0) return false;
    const CTownGuard* guard = state.world.GetTownGuard(static_cast<uint32_t>(GetTown()));
    return guard && guard->wantedGoods[0] != kNoWantedGood;
}

// Looks for the next valid notice in the direction of step, wrapping at both ends, and gives back
// from when there is no other. DrawNotices relies on that to disable the arrows.
int CTownHallParchment::StepNotice(int from, int step) const {
    for (int k = 1; k < kNoticeSlots; ++k) {
        // The second addition and modulo keep the slot from going negative. With five slots, from
        // 0 and a step of -1, the inner result is -1 and the slot becomes 4.
        const int n = ((from + step * k) % kNoticeSlots + kNoticeSlots) % kNoticeSlots;
        if (IsNoticeValid(n)) return n;
    }
    return from;
}

void CTownHallParchment::DrawNotices(Point3 at) {
    DrawCaption("Avisos");
    m_shownTexts.push_back("Avisos");
    const int columns = (GetWidth() - 2 * kBoardLeft) / kBoardTile;
    // This comes before the search for a valid notice, so the answer stays on the board even if
    // the offer just taken is gone and no other is left.
    if (m_missionResultShown) {
        for (CKestrelButton* b : {&m_action, &m_noticeBack, &m_noticeNext}) b->SetVisible(false);
        DrawMissionAnswer(at);
        return;
    }
    // The shown notice, or the next valid one upwards.
    const int start = m_noticeIndex > kDecreeNotice ? 0 : m_noticeIndex;
    int chosen = -1;
    // The search begins with the current slot itself, so a notice that is still valid stays on
    // show.
    for (int k = 0; k < kNoticeSlots && chosen < 0; ++k)
        if (IsNoticeValid((start + k) % kNoticeSlots)) chosen = (start + k) % kNoticeSlots;
    // With neither an open offer nor a decree there is nothing to draw, and the page closes
    // itself.
    if (chosen < 0) {
        SetPage(kNoPage);
        return;
    }
    // The index is written back so that the buttons act on the notice that is really drawn. As
    // elsewhere on these pages, m_lastDrawTick is cleared when the shown content changes.
    if (chosen != m_noticeIndex) {
        m_noticeIndex = static_cast<uint8_t>(chosen);
        m_lastDrawTick = 0;
    }
    DrawNoticeBoard(at.x + kBoardLeft, at.y + kNoticeBoardTop, columns, kBoardRows);
    m_action.SetVisible(true);
    if (chosen < kDecreeNotice) {
        DrawOffer(at, chosen);
        m_action.Enable(true);
    } else {
        DrawDecree(at);
        // The decree can only be read. The button stays in view but disabled, and UpdateNotices
        // ignores a click on it as well.
        m_action.Enable(false);
    }
    const bool another = StepNotice(chosen, 1) != chosen;
    for (CKestrelButton* b : {&m_noticeBack, &m_noticeNext}) {
        b->SetVisible(true);
        b->Enable(another);
    }
}

void CTownHallParchment::DrawOffer(Point3 at, int notice) {
    const CGameState& state = State();
    const TownRequestEntry e = ReadTownRequest(state, static_cast<size_t>(notice));
    const std::string good(GoodName(e.good));
    const std::string town = HallPlain(state.names.GetTownName(e.town));
    uint8_t day = 0, month = 1;
    uint16_t year = 0;
    TicksToDate(e.untilTick, &day, &month, &year);
    const std::string monthName(ShortMonthName(month));
    const HallUnit& unit = UnitOfGood(e.good);
    const int x = at.x + kBoardLeft + 16, width = BoardTextWidth();
    int y = at.y + kNoticeBoardTop + 16;
    // One factor is widened first, so the product is worked out in 64 bits and cannot overflow a
    // 32-bit int.
    const int64_t total = int64_t{e.units} * e.unitPrice;
    // The flag chooses between two wordings. A bonus offer names the total for the whole amount
    // and the price per unit, so 20 units at 150 read as 3000 and 150; a plain offer names the
    // unit price only.
    if (e.flag != 0) {
        y = Block(HallText("\\c\\f1_Bonificación para el comercio de %s en %s"_cp, good, town), x, y, width);
        Block(HallText("\\f1_Nuestra ciudad no tiene capacidad para abastecer la alta demanda de %s. Por ello, "
                       "ofrecemos al mercader que pueda suministrarnos antes del %d de %s con %d%s, un precio "
                       "garantizado de %lld\\C (%u\\C por cada \\%c)."_cp,
                       good, int{day}, monthName, int{e.units}, unit.picture, static_cast<long long>(total),
                       e.unitPrice, unit.letter),
              x, y, width);
        return;
    }
    y = Block(HallText("\\c\\f1_Precio garantizado para el suministro de %s en %s"_cp, good, town), x, y, width);
    Block(HallText("\\f1_La ciudad de %s anuncia que se garantizará un precio para la compra de %s por %u\\C el %s. "
                   "Esta garantía es válida para %d%s. La mercancía debe ser entregada el %d de %s"_cp,
                   town, good, e.unitPrice, unit.name, int{e.units}, unit.picture, int{day}, monthName),
          x, y, width);
}

// Builds the decree from top to bottom, each Block returning the height at which the next
// paragraph starts.
void CTownHallParchment::DrawDecree(Point3 at) {
    const CGameState& state = State();
    const CTownGuard* guard = state.world.GetTownGuard(static_cast<uint32_t>(GetTown()));
    if (!guard) return;
    const int x = at.x + kBoardLeft + 16, width = BoardTextWidth();
    int y = Block("\\c\\f1_El decreto del Príncipe"_cp, x, at.y + kNoticeBoardTop + 16, width);
    const auto name = [](uint8_t good) { return std::string(GoodName(good)); };
    y = Block(HallText("\\f1_El Príncipe espera ansiosamente la entrega de %s este mes."_cp, name(guard->wantedGoods[0])),
              x, y, width);
    // The further goods stop at the first empty slot.
    size_t further = 0;
    while (further + 1 < guard->wantedGoods.size() && guard->wantedGoods[further + 1] != kNoWantedGood) ++further;
    const auto& g = guard->wantedGoods;
    if (further == 1) y = Block(HallText("\\f1_Se necesitan además mercancías de %s."_cp, name(g[1])), x, y, width);
    if (further == 2)
        y = Block(HallText("\\f1_Se necesitan además partidas de %s y %s."_cp, name(g[1]), name(g[2])), x, y, width);
    if (further == 3)
        y = Block(HallText("\\f1_Se requieren además mercancías de %s, %s y %s."_cp, name(g[1]), name(g[2]), name(g[3])),
                  x, y, width);
    const uint8_t contract = guard->PickWantedGood(state.world.month);
    // The hint about a supply contract appears only while the guard record finds no request of the
    // local merchant and this month's pick yields a good.
    if (!guard->FindRequest(static_cast<uint8_t>(LocalMerchant())) && contract != kNoWantedGood)
        Block(HallText("\\f1_El Príncipe declara también su interés en cerrar con la ciudad un acuerdo de suministro "
                       "de %s."_cp,
                       name(contract)),
              x, y, width - kHallHintNarrower);
}

// Draws the outcome that AcceptOffer left behind. It reads m_accepted and not the offer itself,
// which may have changed since, and does so only after a grant, because a refusal does not fill
// m_accepted.
void CTownHallParchment::DrawMissionAnswer(Point3 at) {
    const CGameState& state = State();
    const int columns = (GetWidth() - 2 * kBoardLeft) / kBoardTile;
    const Rect r = DrawNoticeBoard(at.x + kBoardLeft, at.y + kNoticeBoardTop, columns, kBoardRows);
    const int width = BoardTextWidth();
    if (!m_missionGranted) {
        const int y = Block("\\c\\f1_No se concederá el contrato."_cp, r.left, r.top, width);
        Block("\\f1_No se te considera lo suficientemente digno de confianza como para encargarte este pedido."_cp,
              r.left, y, width);
        return;
    }
    const AcceptedOffer& o = m_accepted;
    int y = Block("\\c\\f1_Misión aceptada."_cp, r.left, r.top, width);
    y = Block(HallText("\\f1_Reúnete antes del %u de %s de %u con %s %s en la taberna %s de %s , para entregar %d%s "
                       "de %s."_cp,
                       unsigned{o.day}, ShortMonthName(o.month), unsigned{o.year},
                       HallPlain(state.names.GetFirstName(o.firstName)), HallPlain(state.names.GetFamilyName(o.familyName)),
                       HallPlain(state.names.GetTavernName(o.town)), HallPlain(state.names.GetTownName(o.town)),
                       int{o.amount}, UnitOfGood(o.good).picture, GoodName(o.good)),
              r.left, y, width);
    if (o.bonus)
        Block("\\f1_Obtendrás la bonificación cuando hayas entregado la mercancía solicitada."_cp, r.left, y, width);
}

void CTownHallParchment::UpdateNotices() {
    if (m_action.WasClicked() && m_noticeIndex < kDecreeNotice) AcceptOffer();
    // Both arrows are asked before the test, so neither call is skipped by short-circuit
    // evaluation. If both were clicked, next wins.
    const bool back = m_noticeBack.WasClicked(), next = m_noticeNext.WasClicked();
    if ((back || next) && m_noticeIndex < kNoticeSlots) {
        m_noticeIndex = static_cast<uint8_t>(StepNotice(m_noticeIndex, next ? 1 : -1));
        m_lastDrawTick = 0;
        Repaint();
    }
}

// Takes up the shown offer or refuses it. The offer is read and tested again here, because it may
// have lapsed since it was drawn. Either way the page then switches to the answer; only a grant
// fills m_accepted and queues a command.
void CTownHallParchment::AcceptOffer() {
    const CGameState& state = State();
    const TownRequestEntry e = ReadTownRequest(state, m_noticeIndex);
    const CMerchant* me = state.world.GetMerchant(static_cast<uint16_t>(LocalMerchant()));
    const CTown* offerTown = state.world.GetTown(e.town);
    m_missionGranted = false;
    if (me && offerTown && IsOpenTownRequest(state, e) && me->esteem >= requests::kLeastTrust) {
        // The contact waits in the offer town's tavern: one of its four
        // officials, by the good, this hall's town and the amount.
        const size_t contact = (size_t{e.good} + static_cast<size_t>(std::max(GetTown(), 0)) + e.units) % 4;
        AcceptedOffer& o = m_accepted;
        o.firstName = offerTown->officialFirstName[contact];
        o.familyName = offerTown->officialFamilyName[contact];
        o.good = e.good;
        o.town = e.town;
        o.amount = e.units;
        o.bonus = e.flag != 0 ? 1 : 0;
        // The date shown to the player is the offer's own last day. The contract's due tick is
        // worked out separately by RequestContractDueTick and goes only into the command.
        TicksToDate(e.untilTick, &o.day, &o.month, &o.year);
        // The command carries the same contact, good and amount that m_accepted keeps, so the text
        // on the board and the contract agree.
        Queue(cmd::AcceptDeliveryContract{e.town, e.good, o.firstName, o.familyName,
                                          static_cast<int32_t>(RequestContractDueTick(e)), e.units, e.units,
                                          static_cast<uint16_t>(RequestContractPrice(e)),
                                          static_cast<uint8_t>(LocalMerchant()), o.bonus});
        m_missionGranted = true;
    }
    if (m_hallMenu) m_hallMenu->ClearPageButtons();
    // From here on DrawNotices shows the answer in place of the offers.
    m_missionResultShown = true;
    Repaint();
}

// ---- Page 1: the patrol ship ------------------------------------------------------------

std::string CTownHallParchment::ShipLine(uint16_t index) const {
    const CGameState& state = State();
    const CShip* ship = state.ships.GetShip(index);
    if (!ship) return {};
    const int shipClass = std::clamp<int>(ship->shipClass, 0, kShipClassCount - 1);
    // Ship classes 0 and 2 have feminine names in Spanish and take "La"; the others take "El".
    const std::string article = shipClass == 0 || shipClass == 2 ? "\\f1_La" : "\\f1_El";
    const CMerchant* owner = state.world.GetMerchant(ship->owner);
    if (!owner) return HallText("%s %s %s", article, ShipClassName(shipClass), HallShipName(*ship));
    const bool male = (owner->isMale & 1) != 0;
    return HallText("%s %s %s %s %s %s %s %s", article, ShipClassName(shipClass), HallShipName(*ship),
                    male ? "del" : "de la", StandingWord(owner->GetRankValue(), male),
                    RankTitle(owner->GetHomeTownLevel(), male), HallPlain(owner->GetFirstName(state.names)),
                    HallPlain(owner->GetFamilyName(state.names)));
}

// Whole board tiles count; the integer division drops what is left over at the edge.
int CTownHallParchment::BoardTextWidth() const {
    // The text keeps clear of the seal in the board's top-right corner.
    const int columns = (GetWidth() - 2 * kBoardLeft) / kBoardTile;
    return kBoardTile * columns - kBoardEmblemSize - 20;
}

// Draws armament, hull and crew side by side between two limits. The armament gets a rating drawn
// on its picture, while the other two get a number in the middle, so the first text stays empty.
void CTownHallParchment::DrawShipRow(int left, int right, int y, uint16_t index) {
    const CShip* ship = State().ships.GetShip(index);
    if (!ship) return;
    const int pictures[3] = {kArmamentPicture, kHullPicture, kCrewPicture};
    int widths[3] = {}, heights[3] = {};
    int total = 0;
    for (int i = 0; i < 3; ++i) {
        PictureSize(pictures[i], 0, widths[i], heights[i]);
        total += widths[i];
    }
    // Three pictures leave four equal gaps, counting both edges. A span of 400 with pictures of
    // 120 in total gives 70 each. If the pictures are wider than the span, the gap is 0 and they
    // run on past the right limit.
    const int gap = std::max((right - left - total) / 4, 0);
    int x = left + gap;
    const std::string numbers[3] = {std::string(), std::to_string(ConditionPercent(*ship)), std::to_string(ship->crew)};
    for (int i = 0; i < 3; ++i) {
        DrawPicture(pictures[i], 0, x, y);
        if (i == 0) {
            DrawRating(x, y, ship->strength);
        } else {
            const int textY = y + (heights[i] - DefaultTextMetrics().FontHeight(kHallTextFont)) / 2;
            ParchmentPainter().Text(kHallTextFont, kHallAlignCentre, x + widths[i] / 2, textY, numbers[i], kInk);
        }
        x += widths[i] + gap;
    }
}

// Sorts the town's situation into one of three states, which decide the text, the buttons and the
// ships on offer: the player's own ship serves, another's ship serves well enough, or a ship is
// sought. The terms are read again on each draw, so the pay and minimum left in the members are
// those UpdatePatrolShip and DrawPatrolCandidates work with.
void CTownHallParchment::DrawPatrolShip(Point3 at) {
    DrawCaption("Barco patrulla");
    m_shownTexts.push_back("Barco patrulla");
    const CGameState& state = State();
    const CTown* town = Town();
    if (!town) return;
    const int columns = (GetWidth() - 2 * kBoardLeft) / kBoardTile;
    const Rect r = DrawNoticeBoard(at.x + kBoardLeft, at.y + kPatrolBoardTop, columns, kBoardRows);
    const int width = BoardTextWidth();

    const PatrolTerms terms = PatrolTermsOf(state, town->index);
    if (terms.level != m_patrolLevel) {
        m_patrolLevel = terms.level;
        m_lastDrawTick = 0;
    }
    m_patrolPay = terms.pay;
    m_patrolMinArmament = terms.minArmament;
    const std::string townName = HallPlain(state.names.GetTownName(town->index));
    const uint8_t before = m_patrolState;
    int y = r.top;
    const CShip* patrol = state.ships.GetShip(town->hiredShip);
    // A ship number whose slot is no longer in use counts as no patrol ship, and the town is then
    // shown as seeking one.
    if (patrol && !patrol->IsUsed()) patrol = nullptr;
    if (patrol) {
        if (town->hiredShip != m_shownPatrolShip) {
            m_shownPatrolShip = town->hiredShip;
            m_lastDrawTick = 0;
        }
        if (patrol->strength >= m_patrolMinArmament) {
            y = Block(HallText("\\f1_La ciudad de %s ya dispone de un barco patrulla."_cp, townName), r.left, y, width);
            y = Block(ShipLine(town->hiredShip), r.left, y, width);
            DrawShipRow(at.x + kBoardLeft, at.x + GetWidth() - kBoardLeft, y + kHallRowGap, town->hiredShip);
            if (patrol->owner == LocalMerchant()) {
                int rowW = 0, rowH = 0;
                PictureSize(kArmamentPicture, 0, rowW, rowH);
                y = Block(HallText("\\f1_La paga semanal para el %s asciende a %d\\C."_cp, HallShipName(*patrol),
                                   static_cast<int>(town->hiredShipPay)),
                          r.left, y + rowH + 2 * kHallRowGap, width);
                // A replacement for the player's own ship must be stronger than it: with a
                // strength of 40 only ships from 41 up are listed. The next draw sets the minimum
                // back to the town's terms first.
                m_patrolMinArmament = patrol->strength + 1;
                m_patrolState = kOwnPatrolShip;
            } else {
                // Another merchant's ship that meets the terms cannot be replaced, so the buttons
                // are hidden below and no candidates are listed.
                m_patrolState = kNothingToOffer;
            }
        } else {
            // A serving ship below the minimum is treated like a vacancy, even if it is the
            // player's own, and the town's unchanged minimum applies to the candidates.
            y = Block(HallText("\\f1_Como el %s no reúne los requisitos, la ciudad de %s busca un nuevo barco para "
                               "proteger el puerto. La nave debe servir como capitana de convoy y estar armada con %s. "
                               "Se abonará la cantidad de %d\\C por semana."_cp,
                               HallShipName(*patrol), townName, ArmamentIcons(m_patrolMinArmament), int{m_patrolPay}),
                      r.left, y, width);
            m_patrolState = kShipSought;
        }
    } else {
        y = Block(HallText("\\f1_La ciudad de %s busca un barco patrulla para proteger el puerto. La nave debe servir "
                           "como capitana de convoy y estar armada con %s. Se abonará la cantidad de %d\\C por semana."_cp,
                           townName, ArmamentIcons(m_patrolMinArmament), int{m_patrolPay}),
                  r.left, y, width);
        m_patrolState = kShipSought;
        // Reset only once, when a ship was shown before, so that an unchanged vacancy does not
        // clear m_lastDrawTick on every draw.
        if (m_shownPatrolShip != kNoPatrolShip) {
            m_shownPatrolShip = kNoPatrolShip;
            m_lastDrawTick = 0;
        }
    }
    if (m_patrolState != before) m_lastDrawTick = 0;
    if (m_patrolState == kNothingToOffer) {
        for (CKestrelButton* b : {&m_shipMinus, &m_shipPlus, &m_action}) b->SetVisible(false);
        return;
    }
    DrawPatrolCandidates(at, y, width);
}

// Refills the list of ships the player may post and draws the selected one. It needs
// m_patrolMinArmament and m_patrolState from DrawPatrolShip, which must therefore have set them
// before this call.
void CTownHallParchment::DrawPatrolCandidates(Point3 at, int y, int width) {
    const CGameState& state = State();
    // Emptied first, so that a query without a result leaves no ships of an earlier draw to be
    // offered.
    m_candidateShips.clear();
    if (auto list = state.ships.ListShipsInTown(state.world, static_cast<uint16_t>(LocalMerchant()),
                                                static_cast<uint8_t>(GetTown()), 9, m_patrolMinArmament))
        m_candidateShips = std::move(*list);
    const int x = at.x + kBoardLeft + 16;
    const bool any = !m_candidateShips.empty();
    if (any) {
        // The list may have changed since the last draw, so the selection is matched against it
        // before it is used.
        m_selectedShip = KeepShipInList(m_candidateShips, m_selectedShip);
        y = Block("\\f1_Los siguientes barcos anclados en el puerto reúnen los requisitos:"_cp, x, y, width);
        if (const CShip* s = state.ships.GetShip(m_selectedShip))
            y = Block(HallText("\\c\\f1_%s %s", ShipClassName(std::clamp<int>(s->shipClass, 0, kShipClassCount - 1)),
                               HallShipName(*s)),
                      x, y, width);
        // Between the ship arrows.
        const int inset = kShipArrowsInset + m_shipMinus.GetWidth() + 6;
        DrawShipRow(at.x + inset, at.x + GetWidth() - inset, at.y + kShipArrowsTop, m_selectedShip);
    } else {
        Block(m_patrolState == kOwnPatrolShip ? "\\f1_No dispones de un barco mejor anclado en el puerto."_cp
                                              : "\\f1_No dispones de un barco anclado que reúna los requisitos."_cp,
              x, y, width);
    }
    for (CKestrelButton* b : {&m_shipMinus, &m_shipPlus}) {
        b->SetVisible(any);
        // One ship is enough to show the arrows, but leafing needs at least two.
        b->Enable(m_candidateShips.size() >= 2);
    }
    m_action.SetText(m_patrolState == kOwnPatrolShip ? "Cambiar barco patrulla" : "Situar barco patrulla");
    m_action.SetVisible(true);
    m_action.Enable(any);
}

// Handles the clicks on the patrol page, using the list, state and pay that the last draw left
// behind.
void CTownHallParchment::UpdatePatrolShip() {
    if (m_action.WasClicked() && m_patrolState != kNothingToOffer && GetTown() >= 0 &&
        std::find(m_candidateShips.begin(), m_candidateShips.end(), m_selectedShip) != m_candidateShips.end()) {
        Queue(cmd::OfferPatrolShip{GetTown(), m_selectedShip, m_patrolPay});
        Repaint();
        // The remembered ship is replaced by a marker, so the next draw compares the town's ship
        // with that and not with the one shown before the offer.
        m_shownPatrolShip = kPatrolShipSent;
        m_lastDrawTick = 0;
    }
    const bool back = m_shipMinus.WasClicked(), next = m_shipPlus.WasClicked();
    // When an offer was queued in the same call, it has already taken the old selection; leafing
    // changes only what is shown next.
    if (back || next) {
        m_selectedShip = CycleShip(m_candidateShips, m_selectedShip, next);
        m_lastDrawTick = 0;
        Repaint();
    }
}

} // namespace velmora
