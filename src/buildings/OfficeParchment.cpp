// The office window's frame and its first four pages: the week's books
// with the administrator, the goods, the weapons, and the storage with its
// guards. Page 4 lives in OfficeOrders.cpp, pages 5 and 6 in
// OfficePersonal.cpp.
#include "buildings/OfficeParchment.h"

#include "2DLib/PackedTexture/PackedTexture.h"
#include "2DLib/RDXFont.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/TextLayout.h"
#include "2DLib/rdx2d/DisplayConfig.h"
#include "2DLib/rdx2d/Rdx2d.h"
#include "ui/Session.h"
#include "buildings/BuildingMenu.h"
#include "buildings/BuildingTexts.h"
#include "common/Cp1252.h"
#include "common/Saturating.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/FormattedText.h"
#include "parchments/ParchmentPainter.h"
#include "platform/base/System.h"
#include "rules/OfficeCommands.h"
#include "rules/OfficeFigures.h"
#include "session/GameSession.h"
#include "ships/ShipManager.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "townview/InteriorPanel.h"
#include "ui/WindowRegistry.h"
#include "world/Business.h"
#include "world/BuildingInfo.h"
#include "world/Kontor.h"
#include "world/Merchant.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {

constexpr int kOfficeLeft = 1, kOfficeRight = 2, kOfficeCentred = 3;
constexpr int kOfficeHeadingFont = 0, kOfficeRowFont = 1;
constexpr int kOfficeRowStep = 20;
constexpr int kOfficeDaysPerWeek = 7;
// Must agree with the shift by 8 in the weekday functions, which also takes 256 ticks as one day.
constexpr uint32_t kOfficeTicksPerDay = 256;
// The administrator's experience attribute counts in steps of 43.
constexpr int kExperienceStep = 43;
constexpr size_t kExperienceSkill = 0;
// Without an administrator the window quotes the wage one would ask.
constexpr int32_t kAdministratorBaseWage = 10;
constexpr int kAdministratorButtonTop = 480;
constexpr uint32_t kOfficeDisabledText = 0xFF404040;
constexpr int kGuardButtonsTop = 430;
constexpr int kGuardDecreaseLeft = 232, kGuardIncreaseLeft = 284;
// Up to this many loads ComputeWarehouse leaves the security rating at its initial value.
constexpr int32_t kSecurityFreeLoads = 50;
// Goods that a business type also marks when its raw material runs short.
struct ExtraRawRow {
    uint8_t type;
    uint8_t good;
};
constexpr std::array<ExtraRawRow, 2> kExtraRawRows = {{{5, 17}, {10, 13}}};

// The balance rows: label, the account and how the estimate is formed.
enum class Estimate { ByOfficeDay, ByWorldDay, Administrator };
struct BalanceRow {
    std::string_view label;
    int book;
    Estimate rule;
    int sign; // in the totals; 0: not counted
};
// The position in this table is also the index into the estimate and lastWeek arrays, and the
// order of the rows on the page. The administrator's label serves as a format string in
// DrawBalancePage, so it has to keep exactly one %d.
const std::array<BalanceRow, COfficeParchment::kBalanceRows>& BalanceRows() {
    static const std::array<BalanceRow, COfficeParchment::kBalanceRows> rows = {{
        {"Ingresos por alquiler", CKontor::kBookRents, Estimate::ByOfficeDay, +1},
        {"Costes del préstamo"_cp, CKontor::kBookWages, Estimate::ByOfficeDay, -1},
        {"Impuestos catastrales", CKontor::kBookTaxes, Estimate::ByWorldDay, -1},
        {"Oficina comercial", CKontor::kBookTrade, Estimate::ByOfficeDay, +1},
        {"Administrador (Experiencia %d)", CKontor::kBookStaff, Estimate::Administrator, 0},
        {"Otros", CKontor::kBookSpare, Estimate::ByOfficeDay, -1},
    }};
    return rows;
}

void DrawOfficeSymbol(int id, int x, int y) {
    const CPackedTexture* t = g_ResourceTable.FindByID(id);
    FrameRect r;
    // A picture that is not loaded, or has no frame, is left out without a message.
    if (t && t->GetFrame(0, nullptr, r))
        ParchmentPainter().Picture(t->GetTexture(), r.x, r.y, x, y, r.width, r.height, kOpaqueWhite);
}

std::string OfficeNumber(int64_t v) {
    // The longest 64-bit number takes 20 characters with its sign, so 24 leave room for the end
    // mark.
    char text[24];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(v));
    return text;
}

int OfficeUnitSymbol(int good) { return IsLoadGood(good) ? kLoadSymbolId : kBarrelSymbolId; }

} // namespace

// ---- Figures ------------------------------------------------------------------

int COfficeParchment::OfficeWeekday(uint32_t tick, int town) {
    // Each office closes its week on a day of its own, set by its town.
    return static_cast<int>(((tick - 8u * static_cast<uint32_t>(town) - 7u) >> 8) % kOfficeDaysPerWeek);
}

// The shift drops the time of day and leaves the day's number; day 100 gives weekday 2.
int COfficeParchment::GlobalWeekday(uint32_t tick) { return static_cast<int>((tick >> 8) % kOfficeDaysPerWeek); }

// Projects the running week to seven days from the average so far. Day counts from 0, so day 2
// means three days: 300 booked gives 100 a day and an estimate of 700. The division comes first
// and cuts off the fraction, so 100 on day 2 gives 33 * 7 = 231.
int32_t COfficeParchment::EstimateByOfficeDay(int32_t c, int32_t l, int day) {
    if (day != 0) return Saturate32(int64_t{c / (day + 1)} * kOfficeDaysPerWeek);
    // On the first day a booked amount is simply taken seven times; with nothing booked yet, last
    // week's figure stands in.
    return c != 0 ? Saturate32(int64_t{c} * kOfficeDaysPerWeek) : l;
}

// Differs from EstimateByOfficeDay in the divisor: on weekday 3 a booked 300 is divided by 3, not
// 4, and gives 700. Weekday 0 has to be handled apart, as it would divide by zero.
int32_t COfficeParchment::EstimateByWorldDay(int32_t c, int32_t l, int weekday) {
    // The tax is booked from the world's first weekday on, so the days
    // gone are the weekday itself.
    if (weekday != 0) return Saturate32(int64_t{c / weekday} * kOfficeDaysPerWeek);
    return c != 0 ? Saturate32(int64_t{c} * kOfficeDaysPerWeek) : l;
}

// Names the first and last day of the last full world week. On day 100, weekday 2, the way back is
// 9 days to day 91 and 3 days to day 97, which are weekdays 0 and 6.
std::string COfficeParchment::BalanceDate(uint32_t tick) {
    const uint32_t m = static_cast<uint32_t>(GlobalWeekday(tick));
    auto dayOf = [](uint32_t t) {
        uint8_t day = 0, month = 0;
        uint16_t year = 0;
        TicksToDate(t, &day, &month, &year);
        return std::make_pair(int{day}, ShortMonthName(month));
    };
    const auto from = dayOf(tick - (m + 7) * kOfficeTicksPerDay);
    const auto to = dayOf(tick - (m + 1) * kOfficeTicksPerDay);
    return std::to_string(from.first) + ". " + std::string(from.second) + " a " + std::to_string(to.first) + ". " +
           std::string(to.second);
}

// Gathers the whole balance page from the game state without changing it. UpdateBalancePage calls
// it on each update and compares the result with the one shown, so a figure added to the page
// belongs in here.
COfficeParchment::BalanceFigures COfficeParchment::ComputeBalance(const CGameState& state, const CKontor& office) {
    BalanceFigures f;
    const uint32_t tick = state.world.tick;
    const int d = OfficeWeekday(tick, office.town);
    const int m = GlobalWeekday(tick);
    f.administrator = office.HasAdministrator(state.ships);
    const int32_t dailyStaff = office.GetStaffCost(state.ships);
    int64_t totalEstimate = 0, totalLast = 0;
    for (size_t r = 0; r < BalanceRows().size(); ++r) {
        const BalanceRow& row = BalanceRows()[r];
        int32_t c = office.weekBooks[static_cast<size_t>(row.book)][0];
        int32_t l = office.weekBooks[static_cast<size_t>(row.book)][1];
        // The trade account books spending; the window shows what it earned.
        if (row.book == CKontor::kBookTrade) {
            // Turned in 64 bits and then saturated, because the lowest 32-bit value cannot be
            // negated. Both weeks are turned before the estimate is formed, so the estimate has
            // the same sign as they have.
            c = Saturate32(-int64_t{c});
            l = Saturate32(-int64_t{l});
        }
        // Stands for the staff row when there is no administrator: what has been booked this week,
        // without a projection.
        int32_t e = c;
        switch (row.rule) {
        case Estimate::ByOfficeDay: e = EstimateByOfficeDay(c, l, d); break;
        case Estimate::ByWorldDay: e = EstimateByWorldDay(c, l, m); break;
        case Estimate::Administrator:
            // Adds the daily cost for the days still to come. With 45 booked by day 2 and 15 a day
            // the result is 45 + 15 * 4 = 105, which is seven days' pay.
            if (f.administrator) e = Saturate32(int64_t{c} + int64_t{dailyStaff} * (6 - d));
            break;
        }
        f.estimate[r] = e;
        f.lastWeek[r] = l;
        // Summed in 64 bits and saturated after the loop, so that large rows cannot overflow on
        // the way. The staff row has the sign 0 and drops out of both totals.
        totalEstimate += row.sign * int64_t{e};
        totalLast += row.sign * int64_t{l};
    }
    f.totalEstimate = Saturate32(totalEstimate);
    f.totalLastWeek = Saturate32(totalLast);
    f.factories = office.buildingCount;
    f.houses = office.houseCount;
    f.workers = office.workerCount;
    f.workerPlaces = office.workplaceCount;
    for (int c = 0; c < 3; ++c) {
        f.tenants += office.residents[static_cast<size_t>(c)];
        f.tenantPlaces += office.houseCapacity[static_cast<size_t>(c)];
    }
    const GoodsFigures goods = ComputeGoods(state, office);
    // Counts the goods marked as short, not the businesses; the page uses it just to decide
    // whether the warning appears.
    f.shortage = static_cast<int32_t>(std::count(goods.rawShort.begin(), goods.rawShort.end(), true));
    f.date = BalanceDate(tick);
    if (f.administrator) {
        const CCaptain* person = state.ships.GetPerson(office.administrator);
        // Whole steps count: a skill of 130 gives level 3, since 3 * 43 is 129. If the person
        // cannot be found the level is 0.
        f.experienceLevel = person ? person->skills[kExperienceSkill] / kExperienceStep : 0;
        f.wage = dailyStaff;
    } else {
        // The wage quoted before hiring grows with the office's businesses: seven buildings give 7
        // + 10 = 17.
        f.wage = office.buildingCount + kAdministratorBaseWage;
    }
    return f;
}

// Builds the table of goods: stock in whole trade units, weekly production from the office, and
// consumption worked out from today's figure. The marks for missing raw material come from a walk
// along the office's chain of businesses, starting at firstBusiness.
COfficeParchment::GoodsFigures COfficeParchment::ComputeGoods(const CGameState& state, const CKontor& office) {
    GoodsFigures f;
    float weekly[kTradeGoodsCount] = {};
    office.GetWeeklyProduction(weekly);
    for (int g = 0; g < kRows; ++g) {
        const size_t r = static_cast<size_t>(g);
        f.stock[r] = office.stock[r] / GoodTradeUnit(g);
        f.production[r] = weekly[g];
        // Goods counted in loads use a tenth of the factor for goods counted in barrels: 400
        // consumed today shows as 1.4 loads or 14.0 barrels.
        f.consumption[r] = static_cast<float>(office.consumedToday[r]) * (IsLoadGood(g) ? 0.0035f : 0.035f);
    }
    // A business whose raw material ran short marks the good it makes.
    state.world.Businesses().ForEachInChain(office.firstBusiness, &CBusiness::next, [&](uint16_t, const CBusiness& b) {
        BuildingInfo info;
        b.GetInfo(info, office, state.world);
        const bool short_ = info.inputShort[0] != 0 || info.inputShort[1] != 0;
        // The test keeps the index inside the table: a product beyond the trade goods has no row
        // here and gets no mark.
        if (info.products[0] < kRows) f.rawShort[info.products[0]] = short_;
        for (const ExtraRawRow& extra : kExtraRawRows)
            if (b.type == extra.type) f.rawShort[extra.good] = short_;
    });
    return f;
}

// Fills the rows in the order in which DrawWeaponsPage names them: the weapon goods in rows 0 to
// 3, then the ship weapons from row 4, and the cutlasses last. Changing the order here means
// changing the names there.
std::array<int32_t, COfficeParchment::kWeaponRows> COfficeParchment::ComputeWeapons(const CKontor& office) {
    std::array<int32_t, kWeaponRows> w{};
    // Ten stock units make one shown piece, so 250 reads as 25 and a remainder is dropped.
    for (int g = kTradeGoodsCount; g < kGoodsCount; ++g) w[static_cast<size_t>(g - kTradeGoodsCount)] = office.stock[g] / 10;
    for (int k = 0; k < kWeaponKinds; ++k)
        w[static_cast<size_t>(4 + k)] = office.weaponStock[static_cast<size_t>(k)] / kWeaponPieceUnits[static_cast<size_t>(k)];
    // Cutlasses are already counted in pieces, so nothing is divided here.
    w[kWeaponRows - 1] = office.cutlassStock;
    return w;
}

// Works out the space the office's goods need, how much of it must be rented, and how well the
// guards cover it. It covers the weapon goods as well as the trade goods, and the extra load
// besides.
COfficeParchment::WarehouseFigures COfficeParchment::ComputeWarehouse(const CKontor& office) {
    WarehouseFigures f;
    int64_t space = 0;
    for (int g = 0; g < kGoodsCount; ++g) {
        const int32_t s = office.stock[static_cast<size_t>(g)];
        // Just whole trade units take up space; the remainder of a started unit is taken off for
        // each good.
        space += s - s % GoodTradeUnit(g);
    }
    space += office.extraLoad - office.extraLoad % kBarrelUnits;
    // The 1800 goes in before the whole-number division, so a partly filled load can count as a
    // full one. The lower bound of 0 keeps a negative sum from showing as a negative need.
    f.needed = static_cast<int32_t>(std::max<int64_t>(space + 1800, 0) / kLoadUnits);
    f.own = office.capacity;
    f.adding = office.capacityBuilding;
    // Space is rented for what exceeds the office's own capacity; an extension still being built
    // does not count yet.
    f.rented = f.needed > f.own ? f.needed - f.own : 0;
    f.otherBarrels = office.extraLoad / kBarrelUnits;
    f.guards = office.guards;
    f.maxGuards = MaxOfficeGuards(office);
    if (f.needed > kSecurityFreeLoads) {
        // The value rises with missing guards and with the loads above 50. For 150 loads and at
        // most 5 guards, one guard gives (5000 / 2 - 1000) * 100 / 200 = 750, level 3; three give
        // 125, level 1; four give 0, level 0. The added 1 also prevents a division by zero without
        // guards.
        const int64_t v =
            (int64_t{f.maxGuards} * 1000 / (f.guards + 1) - 1000) * (f.needed - kSecurityFreeLoads) / 200;
        f.security = v <= 0 ? 0 : v <= 340 ? 1 : v <= 670 ? 2 : 3;
    }
    return f;
}

// Level 0 is the best and 3 the worst; a number outside that range also reads as the worst.
std::string COfficeParchment::SecurityWord(int level) {
    switch (level) {
    case 0: return std::string("Máxima"_cp);
    case 1: return "Alta";
    case 2: return "Normal";
    default: return "Baja";
    }
}

// ---- Frame ---------------------------------------------------------------------

COfficeParchment::COfficeParchment() : CBuildingParchment("CParchmentBase") {}

COfficeParchment::~COfficeParchment() {
    // An open window still has its controls on the screen as plain pointers, so they must be taken
    // off before the members are destroyed. The menu pointer is cleared first so that Close has no
    // menu to turn to.
    if (IsShown()) {
        m_menu = nullptr;
        Close();
    }
    if (m_listsLoaded) {
        g_ResourceTable.ReleaseTexList(m_file, kResourceList);
        g_ResourceTable.ReleaseTexList(kPortraitScript, kPortraitList);
    }
}

const CGameState& COfficeParchment::State() const { return TheSession().State(); }

// Looked up afresh on each call, from the local merchant and the town noted in Open. The result
// can be null, and Update and SetPage check for that.
const CKontor* COfficeParchment::Office() const {
    const CGameState& state = State();
    return state.world.FindKontor(static_cast<uint16_t>(state.seat.localMerchant), static_cast<uint16_t>(m_town));
}

const CMerchant* COfficeParchment::Me() const {
    const CGameState& state = State();
    return state.world.GetMerchant(static_cast<uint16_t>(state.seat.localMerchant));
}

// The command is queued, not carried out here, so the figures on the page change once the game
// state does.
void COfficeParchment::Queue(const CGameCommand& cmd) const { TheSession().QueueCommand(cmd); }

// Puts the control on the top screen unless it is already there, and hides it either way. SetPage
// decides afterwards which controls come into view.
void COfficeParchment::AddControl(CDrawable& control) const {
    CScreen* screen = g_ScreenList.GetTopScreen();
    if (screen && screen->IndexOfChild(&control) < 0) screen->AddChild(&control);
    control.SetVisible(false);
}

void COfficeParchment::RemoveControl(CDrawable& control) const {
    if (CScreen* screen = g_ScreenList.GetTopScreen()) screen->RemoveChild(&control);
}

void COfficeParchment::SetVeil(int line) {
    // Kept even when there is no interior panel, because Draw measures the top of the ledger from
    // it.
    m_veil = line;
    if (!FindWindow<CInteriorPanel>()) return;
    FindWindow<CInteriorPanel>()->SetCoverOffset(static_cast<uint16_t>(line));
    FindWindow<CInteriorPanel>()->ShowCover();
}

bool COfficeParchment::Load(std::string file, int section) {
    // Stays false until the last step has succeeded; Open does nothing as long as it is false.
    m_loaded = false;
    // A repeated load gives back the earlier lists first. This has to happen before m_file is
    // overwritten, since the release needs the old name.
    if (m_listsLoaded) {
        g_ResourceTable.ReleaseTexList(m_file, kResourceList);
        g_ResourceTable.ReleaseTexList(kPortraitScript, kPortraitList);
    }
    m_file = file;
    g_ResourceTable.LoadTexList(file, kResourceList);
    g_ResourceTable.LoadTexList(kPortraitScript, kPortraitList);
    m_listsLoaded = true;
    int32_t anchor[3] = {};
    // Without this entry in the script the anchor keeps the value it had.
    if (ScriptGetInt3(file, kSection, "Bestaet2DPos", anchor)) m_anchor = {anchor[0], anchor[1], anchor[2]};
    for (OrderRow& row : m_rows) {
        for (CNumericEditBox* box : {&row.amount, &row.price}) {
            box->Load(file, 1);
            box->SetCursorColor(kInk);
            box->SetFont(0);
        }
        row.amount.SetValue(&row.amountValue);
        row.price.SetValue(&row.priceValue);
        row.buyMode.Load(kParchmentScript, 9);
        row.sellMode.Load(kParchmentScript, 7);
        row.noOrder.Load(CButtonTemplates::kScript, 2);
        row.noOrder.SetText("---");
        row.mark.Load(file, 12);
    }
    const std::string chart = g_ScriptCache.GetString(kSection, "ChartFile", "", file);
    // The window cannot be used without its chart, so the user is told and m_loaded stays false.
    // The texture lists loaded above remain noted in m_listsLoaded and are still released later.
    if (chart.empty()) {
        ShowMessageBox("Velmora", std::string(kSection) + " in " + file +
                                      ": \"ChartFile\" is missing; the trading office cannot be opened.",
                       MessageBoxKind::Warning);
        return false;
    }
    // A negative section is taken as 0, because the chart expects an unsigned number.
    m_chart.Load(chart, static_cast<unsigned>(std::max(section, 0)));
    SetSize(kWidth, kHeight, 0);
    SetVisible(false);
    m_loaded = true;
    return true;
}

void COfficeParchment::ReleaseControls() {
    CBuildingParchment::ReleaseControls();
    if (m_listsLoaded) g_ResourceTable.ReleaseTexList(kPortraitScript, kPortraitList);
    for (CKestrelButton* b : {&m_admin, &m_confirm, &m_cancel, &m_guardDown, &m_guardUp}) b->Reset();
    for (OrderRow& row : m_rows) {
        for (CKestrelButton* b : {&row.amountDown, &row.amountUp, &row.priceUp, &row.priceDown, &row.buyMode,
                                  &row.sellMode, &row.noOrder, &row.reserve})
            b->Reset();
        row.amount.Reset();
        row.price.Reset();
        row.mark.Clear();
    }
}

// Prepares the controls but leaves them hidden and chooses no page; SetPage has to follow. The
// town is noted first because Office and the commands depend on it, and the positions are read
// after the base class has opened the window.
void COfficeParchment::Open() {
    if (!m_loaded || IsShown()) return;
    m_town = CBuildingMenu::CurrentTown();
    CBuildingParchment::Open();
    const int x = GetX(), y = GetY(), w = GetWidth();
    CButtonTemplates& templates = SharedButtonTemplates();
    for (CKestrelButton* b : {&m_admin, &m_confirm, &m_cancel}) {
        templates.Get(4).CopyTo(*b);
        b->SetColor(0, kOfficeDisabledText);
        b->SetType(CKestrelButton::kNormal);
    }
    m_admin.SetText("Contratar admin.");
    m_cancel.SetText("Cancelar");
    m_admin.SetPos(x + m_anchor[0], y + kAdministratorButtonTop, kDepth);
    // The two answers lie evenly around the place of the first button: in a window 400 wide they
    // are 100 to its left and 100 to its right.
    m_confirm.SetPos(x + m_anchor[0] - w / 4, y + kAdministratorButtonTop, kDepth);
    m_cancel.SetPos(m_confirm.GetX() + w / 2, y + kAdministratorButtonTop, kDepth);
    for (CKestrelButton* b : {&m_guardDown, &m_guardUp}) {
        templates.Get(0).CopyTo(*b);
        b->SetType(CKestrelButton::kPermanent);
    }
    m_guardDown.SetText("-");
    m_guardUp.SetText("+");
    m_guardDown.SetPos(x + kGuardDecreaseLeft, y + kGuardButtonsTop, kDepth);
    m_guardUp.SetPos(x + kGuardIncreaseLeft, y + kGuardButtonsTop, kDepth);
    for (CDrawable* c : std::initializer_list<CDrawable*>{&m_admin, &m_confirm, &m_cancel, &m_guardDown, &m_guardUp})
        AddControl(*c);
    m_chart.SetPosition({x + 50, y + 110, kDepth});
    SetUpOrderRows();
    m_question = false;
    // The figures of an earlier opening are dropped, so the first update compares with empty ones
    // and repaints as soon as the office has something to show.
    m_balance = {};
    m_goods = {};
    m_weapons = {};
    m_warehouse = {};
    m_personal = {};
    m_formerHome = 255;
    m_answered = false;
}

// Undoes what Open set up. The controls give up the key focus and leave the screen before they are
// reset, and the base class closes the window at the end.
void COfficeParchment::Close() {
    if (!IsShown()) return;
    for (CDrawable* c : std::initializer_list<CDrawable*>{&m_admin, &m_confirm, &m_cancel, &m_guardDown, &m_guardUp})
        RemoveControl(*c);
    for (OrderRow& row : m_rows) {
        row.amount.ClearKeyFocus();
        row.price.ClearKeyFocus();
        for (CDrawable* c : std::initializer_list<CDrawable*>{&row.amountDown, &row.amountUp, &row.priceUp,
                                                             &row.priceDown, &row.buyMode, &row.sellMode,
                                                             &row.noOrder, &row.reserve, &row.amount, &row.price,
                                                             &row.mark})
            RemoveControl(*c);
        // Otherwise the next opening would take the old focus as just lost and send an order for
        // that row.
        row.hadFocus = false;
    }
    for (CKestrelButton* b : {&m_admin, &m_confirm, &m_cancel, &m_guardDown, &m_guardUp}) b->Reset();
    // The mode buttons are missing here on purpose: Load sets them up once, while these five are
    // copied from the templates again at each opening.
    for (OrderRow& row : m_rows)
        for (CKestrelButton* b : {&row.amountDown, &row.amountUp, &row.priceUp, &row.priceDown, &row.reserve}) b->Reset();
    m_question = false;
    CBuildingParchment::Close();
}

// Switches to a page by hiding the controls of the pages first and then showing those the new one
// needs. It does nothing before Open, or for a number outside the pages.
void COfficeParchment::SetPage(int page) {
    if (!IsShown() || page < 0 || page >= kPages) return;
    m_page = page;
    m_close.SetVisible(true);
    for (CKestrelButton* b : {&m_admin, &m_confirm, &m_cancel, &m_guardDown, &m_guardUp}) {
        b->SetVisible(false);
        // Enabled again because the storage page may have left a guard button disabled.
        b->Enable(true);
    }
    HideOrderRows();
    int veil = kVeilLines[static_cast<size_t>(page)];
    switch (page) {
    case kBalancePage:
        m_admin.SetText("Contratar admin.");
        m_admin.SetVisible(true);
        m_question = false;
        break;
    case kWarehousePage:
        m_guardDown.SetVisible(true);
        m_guardUp.SetVisible(true);
        break;
    case kAutoTradePage:
        // Checked when the page is chosen. Without an administrator the rows stay hidden, which
        // HasAdministratorShown reports to the update and the drawing, and the veil takes its own
        // line.
        if (const CKontor* office = Office(); office && office->HasAdministrator(State().ships))
            ShowOrderRows(*office);
        else
            veil = kVeilWithoutAdministrator;
        break;
    case kRelocationPage:
        m_formerHome = 255;
        m_answered = false;
        m_admin.SetText("Traslado");
        break;
    default: break;
    }
    // Comes after the switch because the page of standing orders may have chosen another line.
    SetVeil(veil);
    Repaint();
}

// Passes the frame to the page in view and repaints if that page reports a change. Closing is
// dealt with first, and returns at once, so that no page works on a closed window.
void COfficeParchment::Update() {
    if (!IsShown()) return;
    if (m_close.WasClicked()) {
        Close();
        return;
    }
    const CKontor* office = Office();
    // Without an office no page is updated; the window stays open with its last figures.
    if (!office) return;
    bool changed = false;
    switch (m_page) {
    case kBalancePage: changed = UpdateBalancePage(*office); break;
    case kGoodsPage: changed = UpdateGoodsPage(*office); break;
    case kWeaponsPage: changed = UpdateWeaponsPage(*office); break;
    case kWarehousePage: changed = UpdateWarehousePage(*office); break;
    case kAutoTradePage: changed = UpdateAutoTradePage(*office); break;
    case kPersonalPage: changed = UpdatePersonalPage(); break;
    case kRelocationPage: changed = UpdateRelocationPage(); break;
    default: break;
    }
    if (changed) Repaint();
}

void COfficeParchment::Draw(RenderTarget frame, Point3 origin) {
    if (!IsShown() || !IsVisible()) return;
    const int x = GetX() + origin.x, y = GetY() + origin.y;
    // The early exits stand before the render target is switched, so there is nothing to put back
    // on leaving here.
    if (!ParchmentPainter().IsInClip(Rect{x, y, x + GetWidth(), y + GetHeight()})) return;
    if (m_page < 0 || m_page >= kPages) return;
    // The target is switched just when a frame is given. A previous value of 0 means that nothing
    // has to be restored at the end.
    const int previous = frame ? rdx_SetRenderDest(frame) : 0;
    const uint32_t colour = rdx_GetConstantColor();
    static const std::array<std::string_view, kPages> captions = {
        "Balance"_cp, "Mercancías"_cp, "Inventario de armas"_cp, "Almacén"_cp, "Oficina comercial"_cp,
        "Personal"_cp, "Traslado"_cp};
    // The sheet's top follows the veil line, so it begins at a different height where the pages'
    // veils differ.
    DrawLedger(Rect{x + kLedgerInset, y + m_veil - kLedgerAbove, x + GetWidth() - kLedgerInset,
                    y + GetHeight() - kLedgerInset});
    DrawCaptionWithShadow(captions[static_cast<size_t>(m_page)], *this);
    switch (m_page) {
    case kBalancePage: DrawBalancePage(x, y); break;
    case kGoodsPage: DrawGoodsPage(x, y); break;
    case kWeaponsPage: DrawWeaponsPage(x, y); break;
    case kWarehousePage: DrawWarehousePage(x, y); break;
    case kAutoTradePage: DrawAutoTradePage(x, y); break;
    case kPersonalPage: DrawPersonalPage(x, y); break;
    case kRelocationPage: DrawRelocationPage(x, y); break;
    default: break;
    }
    rdx_SetConstantColor(colour);
    if (previous) rdx_SetRenderDest(previous);
}

// ---- Page 0: the week's books and the administrator ------------------------------------

bool COfficeParchment::UpdateBalancePage(const CKontor& office) {
    const CGameState& state = State();
    const BalanceFigures now = ComputeBalance(state, office);
    bool changed = !(now == m_balance);
    m_balance = now;
    // The label follows the state, for instance once a queued hiring has been carried out. While
    // the question is open the button is hidden and its text is left alone.
    if (!m_question) m_admin.SetText(now.administrator ? "Despedir admin." : "Contratar admin.");
    if (m_admin.WasClicked()) {
        m_confirm.SetText(now.administrator ? "Despedir" : "Contratar");
        m_admin.SetVisible(false);
        m_confirm.SetVisible(true);
        m_cancel.SetVisible(true);
        // From here the page waits for one of the two answers; DrawBalancePage shows the question
        // as long as this is set.
        m_question = true;
        return true;
    }
    const uint16_t me = static_cast<uint16_t>(state.seat.localMerchant);
    if (m_confirm.WasClicked()) {
        if (now.administrator) {
            // The standing orders go before the administrator does.
            const int32_t index = state.world.GetKontorIndex(&office);
            for (int r = 0; r < kRows; ++r) {
                // Clears the amount box on the orders page as well, so that it agrees with the
                // order sent.
                m_rows[static_cast<size_t>(r)].amount.SetValue(0);
                Queue(cmd::SetOfficeOrder{0, 0, index, r});
            }
            // The last value tells the two uses of this command apart: 1 dismisses, 0 hires.
            Queue(cmd::HireAdministrator{me, m_town, 1});
        } else {
            Queue(cmd::HireAdministrator{me, m_town, 0});
        }
        changed = true;
    } else if (!m_cancel.WasClicked()) {
        // Leaves while neither answer was clicked. The lines below run after a confirmation or a
        // cancellation and bring the first button back.
        return changed;
    }
    m_admin.SetVisible(true);
    m_confirm.SetVisible(false);
    m_cancel.SetVisible(false);
    m_question = false;
    return true;
}

// Draws from m_balance and m_question, not from the office, so it shows what the last update
// found. The running value top carries the height downward, and an extra line moves what follows.
void COfficeParchment::DrawBalancePage(int x, int y) {
    IParchmentPainter& painter = ParchmentPainter();
    const BalanceFigures& f = m_balance;
    int top = y + 110;
    painter.Text(kOfficeHeadingFont, kOfficeLeft, x + 50, top, "Balance " + f.date, kInk);
    painter.Text(kOfficeHeadingFont, kOfficeCentred, x + 350, top, "Estimación"_cp, kInk);
    auto money = [&](int64_t v, int right, int rowTop, int font) {
        painter.Text(font, kOfficeRight, right, rowTop, OfficeNumber(v), kInk);
        DrawOfficeSymbol(kMoneySymbolId, right + 2, rowTop);
    };
    for (size_t r = 0; r < BalanceRows().size(); ++r) {
        top += kOfficeRowStep;
        std::string label(BalanceRows()[r].label);
        if (BalanceRows()[r].rule == Estimate::Administrator) {
            char text[64];
            // The label itself is the format here, which is why it is limited to the
            // administrator's row, the one with a %d.
            std::snprintf(text, sizeof text, label.c_str(), f.experienceLevel);
            label = text;
        }
        painter.Text(kOfficeRowFont, kOfficeLeft, x + 50, top, label, kInk);
        money(f.lastWeek[r], x + 250, top, kOfficeRowFont);
        money(f.estimate[r], x + 350, top, kOfficeRowFont);
    }
    top += 30;
    painter.Text(kOfficeHeadingFont, kOfficeLeft, x + 50, top, "Total", kInk);
    money(f.totalLastWeek, x + 250, top, kOfficeHeadingFont);
    money(f.totalEstimate, x + 350, top, kOfficeHeadingFont);
    top += 60;
    painter.Text(kOfficeHeadingFont, kOfficeLeft, x + 50, top, "Edificios", kInk);
    // Moves down one row before it draws, so top is left on the row just written.
    auto countRow = [&](std::string_view a, int32_t av, std::string_view b, int32_t bv, int32_t most) {
        top += kOfficeRowStep;
        painter.Text(kOfficeRowFont, kOfficeLeft, x + 50, top, a, kInk);
        painter.Text(kOfficeRowFont, kOfficeRight, x + 180, top, OfficeNumber(av), kInk);
        painter.Text(kOfficeRowFont, kOfficeLeft, x + 200, top, b, kInk);
        painter.Text(kOfficeRowFont, kOfficeRight, x + 300, top, OfficeNumber(bv), kInk);
        painter.Text(kOfficeRowFont, kOfficeLeft, x + 305, top, "(max. " + OfficeNumber(most) + ")", kInk);
    };
    countRow("Fábricas"_cp, f.factories, "Obreros", f.workers, f.workerPlaces);
    countRow("Viviendas", f.houses, "Inquilinos", f.tenants, f.tenantPlaces);
    // The two lines of the warning push the administrator's text down by 40 pixels.
    if (f.shortage != 0) {
        top += kOfficeRowStep;
        painter.Text(kOfficeRowFont, kOfficeLeft, x + 50, top, "La semana pasada algunas fábricas no recibieron todas"_cp,
                     kWarningRed);
        top += kOfficeRowStep;
        painter.Text(kOfficeRowFont, kOfficeLeft, x + 50, top, "las materias primas necesarias.", kWarningRed);
    }
    top += kOfficeRowStep;
    const int width = GetWidth() - 100;
    CFormattedText text;
    // One of four texts follows, by whether there is an administrator and whether the question is
    // open.
    if (f.administrator && m_question) {
        painter.Text(kOfficeRowFont, kOfficeLeft, x + 50, top + kOfficeRowStep,
                     "¿Quieres despedir al administrador de tu oficina comercial?"_cp, kInk);
        // The loss of experience is mentioned from level 1 on, that is from a skill of 43.
        if (f.experienceLevel > 0)
            text.Draw("\\f1_Tu administrador ha adquirido una gran experiencia comercial. Si le despides, tu negocio "
                      "puede resentirse."_cp,
                      x + 50, top + 2 * kOfficeRowStep, width, kOfficeRowStep, kInk);
    } else if (f.administrator) {
        const std::string line = "El administrador de la oficina comercial recibe " + OfficeNumber(f.wage);
        painter.Text(kOfficeRowFont, kOfficeLeft, x + 50, top + kOfficeRowStep, line, kInk);
        // The coin and the words after it are placed by the measured width of the sentence, since
        // the wage can have more or fewer digits.
        const int after = x + 50 + GetFont(kOfficeRowFont).GetTextWidth(line) + 2;
        DrawOfficeSymbol(kMoneySymbolId, after, top + kOfficeRowStep);
        painter.Text(kOfficeRowFont, kOfficeLeft, after + 18, top + kOfficeRowStep, "al día."_cp, kInk);
    } else if (m_question) {
        char line[256];
        std::snprintf(line, sizeof line,
                      "\\f1_Para poder realizar compras automáticas en la oficina comercial, tienes que contratar a un "
                      "administrador. El sueldo será de %d\\C al día."_cp.data(),
                      static_cast<int>(f.wage));
        text.Draw(line, x + 50, top + kOfficeRowStep, width, kOfficeRowStep, kInk);
    } else {
        painter.Text(kOfficeRowFont, kOfficeLeft, x + 50, top + kOfficeRowStep,
                     "No hay ningún administrador contratado en la oficina comercial."_cp, kInk);
    }
}

// ---- Page 1: goods ---------------------------------------------------------------------

bool COfficeParchment::UpdateGoodsPage(const CKontor& office) {
    const GoodsFigures now = ComputeGoods(State(), office);
    // Comparing the whole set of figures avoids a repaint in frames where nothing moved.
    if (now == m_goods) return false;
    m_goods = now;
    return true;
}

void COfficeParchment::DrawGoodsPage(int x, int y) const {
    IParchmentPainter& painter = ParchmentPainter();
    painter.Text(kOfficeHeadingFont, kOfficeRight, x + 100, y + 50, "Mercancías"_cp, kInk);
    painter.Text(kOfficeHeadingFont, kOfficeRight, x + 180, y + 50, "Reservas", kInk);
    painter.Text(kOfficeHeadingFont, kOfficeRight, x + 260, y + 50, "Producción"_cp, kInk);
    painter.Text(kOfficeHeadingFont, kOfficeRight, x + 340, y + 50, "Consumo", kInk);
    char text[32];
    for (int g = 0; g < kRows; ++g) {
        const size_t r = static_cast<size_t>(g);
        const int top = y + 70 + g * kOfficeRowStep;
        // The two shortages colour different cells: too little stock turns stock and consumption
        // red, missing raw material turns production red, and either one turns the name red.
        const bool stockShort = m_goods.StockShort(g);
        const bool rawShort = m_goods.rawShort[r];
        const int symbol = OfficeUnitSymbol(g);
        painter.Text(kOfficeRowFont, kOfficeRight, x + 100, top, GoodName(g),
                     stockShort || rawShort ? kWarningRed : kInk);
        // A stock of 0 leaves the cell empty, symbol included.
        if (m_goods.stock[r] != 0) {
            painter.Text(kOfficeRowFont, kOfficeRight, x + 160, top, OfficeNumber(m_goods.stock[r]),
                         stockShort ? kWarningRed : kInk);
            DrawOfficeSymbol(symbol, x + 162, top);
        }
        // A production of 0 is still written when raw material is missing, so that the red 0.0
        // shows the standstill.
        if (m_goods.production[r] != 0.0f || rawShort) {
            std::snprintf(text, sizeof text, "%10.1f", static_cast<double>(m_goods.production[r]));
            painter.Text(kOfficeRowFont, kOfficeRight, x + 240, top, text, rawShort ? kWarningRed : kInk);
            DrawOfficeSymbol(symbol, x + 242, top);
        }
        if (m_goods.consumption[r] != 0.0f) {
            std::snprintf(text, sizeof text, "%10.1f", static_cast<double>(m_goods.consumption[r]));
            painter.Text(kOfficeRowFont, kOfficeRight, x + 320, top, text, stockShort ? kWarningRed : kInk);
            DrawOfficeSymbol(symbol, x + 322, top);
        }
    }
}

// ---- Page 2: weapons -------------------------------------------------------------------

bool COfficeParchment::UpdateWeaponsPage(const CKontor& office) {
    const auto now = ComputeWeapons(office);
    if (now == m_weapons) return false;
    m_weapons = now;
    return true;
}

void COfficeParchment::DrawWeaponsPage(int x, int y) const {
    IParchmentPainter& painter = ParchmentPainter();
    // In a window 400 wide the centre is 200 and a sixth is 66: the names end at 174 and the
    // numbers are centred on 266.
    const int cx = x + GetWidth() / 2, q = GetWidth() / 6;
    painter.Text(kOfficeHeadingFont, kOfficeRight, cx - q + 40, y + 230, "Mercancías"_cp, kInk);
    painter.Text(kOfficeHeadingFont, kOfficeCentred, cx + q, y + 230, "Reservas", kInk);
    // Has to keep the order of ComputeWeapons from row 4 on, with the cutlass at the end.
    static const std::array<std::string_view, kWeaponRows - 4> shipWeapons = {
        "catapulta", "balista", "gran catapulta", "gran balista", "bombarda", "cañón"_cp, "puñal"_cp};
    for (int w = 0; w < kWeaponRows; ++w) {
        const int top = y + 250 + w * kOfficeRowStep;
        const std::string_view name =
            w < 4 ? GoodName(kTradeGoodsCount + w) : shipWeapons[static_cast<size_t>(w - 4)];
        painter.Text(kOfficeRowFont, kOfficeRight, cx - q + 40, top, name, kInk);
        if (m_weapons[static_cast<size_t>(w)] != 0)
            painter.Text(kOfficeRowFont, kOfficeCentred, cx + q, top, OfficeNumber(m_weapons[static_cast<size_t>(w)]),
                         kInk);
    }
}

// ---- Page 3: storage and guards --------------------------------------------------------

bool COfficeParchment::UpdateWarehousePage(const CKontor& office) {
    const WarehouseFigures now = ComputeWarehouse(office);
    bool changed = !(now == m_warehouse);
    m_warehouse = now;
    const CGameState& state = State();
    const uint16_t me = static_cast<uint16_t>(state.seat.localMerchant);
    // The command carries the new number, not a step. Until it has been carried out the count
    // stays as it is, so a second click in that time asks for the same number again.
    if (m_guardDown.WasClicked() && now.guards > 0) {
        Queue(cmd::SetOfficeGuards{me, m_town, static_cast<uint8_t>(now.guards - 1)});
        changed = true;
    } else if (m_guardUp.WasClicked() && now.guards < now.maxGuards) {
        Queue(cmd::SetOfficeGuards{me, m_town, static_cast<uint8_t>(now.guards + 1)});
        changed = true;
    }
    // Set on each update from the same limits as the clicks above, so the buttons follow a changed
    // maximum as well.
    m_guardDown.Enable(now.guards > 0);
    m_guardUp.Enable(now.guards < now.maxGuards);
    return changed;
}

void COfficeParchment::DrawWarehousePage(int x, int y) const {
    IParchmentPainter& painter = ParchmentPainter();
    const WarehouseFigures& f = m_warehouse;
    int top = y + 270;
    // Writes one line and moves top on to the next; a symbol of 0 leaves the picture out.
    auto row = [&](std::string_view label, int64_t v, int symbol) {
        painter.Text(kOfficeRowFont, kOfficeLeft, x + 80, top, label, kInk);
        painter.Text(kOfficeRowFont, kOfficeRight, x + 280, top, OfficeNumber(v), kInk);
        if (symbol) DrawOfficeSymbol(symbol, x + 282, top);
        top += kOfficeRowStep;
    };
    row("Espacio total necesario", f.needed, kLoadSymbolId);
    row("Espacio en tu almacén"_cp, f.own, kLoadSymbolId);
    row("Espacio alquilado", f.rented, kLoadSymbolId);
    row("Otras mercancías"_cp, f.otherBarrels, kBarrelSymbolId);
    // The cost is the number of rented loads itself, one coin a day for each.
    row("Coste diario", f.rented, kMoneySymbolId);
    // Shows the capacity after the extension, not the added part: 50 with 20 being built reads 70.
    if (f.adding != 0) row("Ampliar", int64_t{f.own} + f.adding, kLoadSymbolId);
    // Fixed, so that the guards' part stays in place whether or not the extension's row was drawn;
    // with it the rows end at 390.
    top = y + 410;
    painter.Text(kOfficeHeadingFont, kOfficeCentred, x + GetWidth() / 2, top, "Guardias", kInk);
    // Has to match kGuardButtonsTop: the number of guards ends at 280, between the minus button at
    // 232 and the plus button at 284.
    top = y + 430;
    row("Número de vigilantes"_cp, f.guards, 0);
    row("Coste (por día)"_cp, int64_t{f.guards} * CKontor::kGuardPay, kMoneySymbolId);
    painter.Text(kOfficeRowFont, kOfficeLeft, x + 80, top, "Seguridad", kInk);
    painter.Text(kOfficeRowFont, kOfficeRight, x + 280, top, SecurityWord(f.security), kInk);
}

} // namespace velmora
