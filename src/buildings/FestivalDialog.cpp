/*
 * Drives the dialog in which a merchant proposes a feast for a town. OpenFor picks the town and a
 * first date, and Refresh then reads the game state again on opening and on each Update while the
 * dialog shows, telling Update whether to repaint. Text words the dialog from the fields Refresh
 * left behind, so Refresh has to run before drawing. Update handles a click before it refreshes,
 * so the queued command carries the date and cost the player last saw.
 */
#include "buildings/FestivalDialog.h"

#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "ui/Session.h"
#include "buildings/BuildingMenu.h"
#include "buildings/BuildingTexts.h"
#include "common/Cp1252.h"
#include "parchments/ButtonTemplates.h"
#include "rules/HappeningCommands.h"
#include "session/GameSession.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/EventQueue.h"
#include "world/FestivalTerms.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>
#include <string_view>

namespace velmora {

namespace {

constexpr uint32_t kFestivalInk = 0xFF000000;

// `format` is a zero-terminated literal of this file.
std::string FestivalPrintf(std::string_view format, auto... values) {
    // A text longer than 767 bytes is cut off by snprintf rather than written past the buffer.
    char text[768];
    std::snprintf(text, sizeof text, format.data(), values...);
    return text;
}

struct FestivalDay {
    int day = 0, year = 0;
    std::string month;
};

FestivalDay FestivalDayOf(uint32_t tick) {
    uint8_t d = 0, m = 0;
    uint16_t y = 0;
    TicksToDate(tick, &d, &m, &y);
    // The name is copied into a std::string because Text passes its c_str() to a %s, which needs a
    // terminated string.
    return {d, y, std::string(ShortMonthName(m))};
}

const CMerchant* FestivalLocalMerchant(const CGameState& state) {
    // The full number is compared before it is narrowed to 16 bits, so a seat without a merchant
    // gives null and not some other merchant's record.
    const uint32_t local = state.seat.localMerchant;
    return local < state.world.GetMerchantCount() ? state.world.GetMerchant(static_cast<uint16_t>(local)) : nullptr;
}

} // namespace

CFestivalDialog::CFestivalDialog() : CTownViewDialog("CFestivalDialog") { SetVisible(false); }

CFestivalDialog::~CFestivalDialog() {
    // Takes the member buttons off the screen before they are destroyed with the dialog.
    if (m_shown) Close();
}

void CFestivalDialog::OpenFor(BuildingTile tile) {
    if (m_shown) return;
    m_tile = tile;
    // A negative current town becomes town 0, since m_town is unsigned.
    m_town = static_cast<uint8_t>(std::max(CBuildingMenu::CurrentTown(), 0));
    CScreen* screen = PlaceOverTownView();
    CButtonTemplates& templates = SharedButtonTemplates();
    templates.Get(4).CopyTo(m_announce);
    m_announce.SetText("Anunciar");
    m_announce.SetPos(GetX() + (GetWidth() - m_announce.GetWidth()) / 2, GetY() + GetHeight() - kAnnounceRise, 0);
    for (CKestrelButton* b : {&m_close, &m_announce}) {
        // The buttons are members used again at each opening, so one that is already a child is
        // not added twice.
        if (screen && screen->IndexOfChild(b) < 0) screen->AddChild(b);
        b->SetVisible(true);
        b->Enable(true);
    }
    SetVisible(true);
    m_shown = true;
    m_sent = false;

    const CGameState& state = TheSession().State();
    const CTown* town = state.world.GetTown(m_town);
    // The first proposal is today plus a delay that depends on the population; a missing town
    // counts as having none.
    m_date = state.world.tick + FestivalDelay(town ? town->population : 0);
    m_host = static_cast<uint8_t>(state.seat.localMerchant);
    m_pending = false;
    m_office = false;
    m_cost = 0;
    Refresh(state);
}

bool CFestivalDialog::Refresh(const CGameState& state) {
    const CTown* town = state.world.GetTown(m_town);
    const int32_t population = town ? town->population : 0;
    const CMerchant* me = FestivalLocalMerchant(state);
    const bool hadPending = m_pending;
    const uint32_t hadDate = m_date;
    const int32_t hadCost = m_cost;

    m_office = me && state.world.FindKontor(static_cast<uint16_t>(state.seat.localMerchant), m_town) != nullptr;
    // The search gets copies, so m_host and m_date take over its values only when a feast was
    // found.
    uint8_t host = m_host;
    uint32_t due = m_date;
    m_pending = state.events.FindFestival(m_town, host, due);
    if (m_pending) {
        m_host = host;
        m_date = due;
    } else {
        // Without a pending feast the host is the local merchant again, so an earlier host does
        // not linger.
        m_host = static_cast<uint8_t>(state.seat.localMerchant);
    }
    m_cost = FestivalCost(population);
    // A proposal left open past its day moves on from today.
    if (!m_pending && m_date < state.world.tick) m_date = state.world.tick + FestivalDelay(population);
    // Cash equal to the cost is enough.
    const bool canPay = me && me->cash >= m_cost;
    m_announce.SetVisible(m_office && !m_pending && canPay && !m_sent);
    return m_pending != hadPending || m_date != hadDate || m_cost != hadCost;
}

void CFestivalDialog::Invalidate() { RepaintWhole(); }

void CFestivalDialog::Update() {
    if (!m_shown) return;
    if (m_close.WasClicked()) {
        Close();
        return;
    }
    CGameSession& session = TheSession();
    if (m_announce.WasClicked() && m_announce.IsVisible() && !m_sent) {
        session.QueueCommand(cmd::HoldFestival{session.State().seat.localMerchant, m_date, m_town, m_cost});
        m_sent = true;
    }
    if (Refresh(session.State())) Invalidate();
}

std::string CFestivalDialog::Text(const CGameState& state) const {
    const FestivalDay d = FestivalDayOf(m_date);
    if (m_pending) {
        const uint32_t local = state.seat.localMerchant;
        const CMerchant* host = m_host < state.world.GetMerchantCount() ? state.world.GetMerchant(m_host) : nullptr;
        // A host without a merchant record gets the same text as the player's own feast, so the
        // code below can dereference host.
        if (m_host == local || !host)
            return FestivalPrintf(
                "\\f1_¡Buenas nuevas! Se ha decidido realizar el festejo el %i de %s de %i.\nPara que la celebración "
                "sea todo un éxito, almacena en tu oficina comercial cantidades abundantes de alimentos y bebidas."_cp,
                d.day, d.month.c_str(), d.year);
        // The host's name goes in as text, never as a format.
        const std::string who = CBuildingInfoDialog::DonorText(state, *host, "%s %s %s %s %s", "La", "El", true);
        return "\\f1_" + who +
               FestivalPrintf(" ha establecido el %i de %s de %i como día festivo en su honor.\n\nDeberías celebrar tu "
                              "festejo en una fecha posterior. De este modo tendría una mayor repercusión."_cp,
                              d.day, d.month.c_str(), d.year);
    }
    if (m_office)
        return FestivalPrintf("\\f1_El %i de %s de %i sería una buena fecha para celebrar un festín que haga palidecer a "
                              "Baco y a Lúculo.\nLos músicos y cómicos te costarán %i\\C.\n\n¿Deseas anunciar esta "
                              "celebración?"_cp,
                              d.day, d.month.c_str(), d.year, m_cost);
    return std::string("\\f1_¡Para organizar una celebración, debes tener una oficina comercial en esta ciudad!"_cp);
}

void CFestivalDialog::Close() {
    if (!m_shown) return;
    // Cleared first, so a nested call to Close returns at once.
    m_shown = false;
    CDialogBG::Close();
    CScreen* screen = g_ScreenList.GetTopScreen();
    for (CKestrelButton* b : {&m_close, &m_announce}) {
        if (screen) screen->RemoveChild(b);
        b->Reset();
        b->SetVisible(false);
    }
    m_tile.reset();
    if (screen) screen->RemoveChild(this);
    SetVisible(false);
}

void CFestivalDialog::DrawBody(Point3 p) {
    m_text.Draw(Text(TheSession().State()), p.x + kTextLeft, p.y + kTextTop, GetWidth() - 2 * kTextLeft, 0,
                kFestivalInk);
}

} // namespace velmora
