// The top bar: the local merchant's cash rolling towards its value with the
// money bag, the date beside the day dial, and the game speed in the news.
#include "gamescreen/GameScreen.h"

#include "2DLib/FrameClock.h"
#include "common/Cp1252.h"
#include "2DLib/RDXFont.h"
#include "ui/FrontEnd.h"
#include "ui/Session.h"
#include "session/GameSession.h"
#include "sim/GameState.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace velmora {

namespace {

// Indexed from zero, so month 0 is "ene."; FormatDate reduces its month modulo 12 before looking
// here.
constexpr const char* kMonthNames[12] = {"ene.", "feb.", "mar.", "abr.", "may.", "jun.",
                                         "jul.", "ago.", "sep.", "oct.", "nov.", "dic."};
// In the game's own letters: the news line draws CP1252.
constexpr std::string_view kSpeedNames[6] = {"Lenta", "Moderada", "Normal", "Rápida"_cp, "Muy rápida"_cp, "Muy lenta"};

// The roll's step for a distance: the smallest power of ten that is at
// least a tenth of it, and never below one; seven more so that a roll of
// round numbers shows moving digits.
int64_t RollStep(int64_t distance) {
    // For a distance of 12345 the tenth is 1234, the power of ten climbs to 10000 and the step is
    // 10007. The remaining 2338 then gives 1007, so the roll slows as it nears its end.
    const int64_t tenth = distance / 10;
    // Starting at one keeps the result at eight or more. Each step therefore makes progress, and
    // the loops that repeat it come to an end.
    int64_t step = 1;
    while (step < tenth) step *= 10;
    return step + 7;
}

// One step from `from` towards `to`, not beyond it.
int32_t StepTowards(int32_t from, int32_t to) {
    // Widened to 64 bits before subtracting, since two 32-bit amounts of opposite sign can lie
    // further apart than an int32_t holds.
    const int64_t distance = std::llabs(static_cast<int64_t>(to) - from);
    const int64_t step = RollStep(distance);
    // Landing exactly on the target ends a roll; equal values also return here, with a distance of
    // 0.
    if (step >= distance) return to;
    // The step is smaller than the distance here, so the result lies between the two values and
    // fits the narrower type again.
    return static_cast<int32_t>(from < to ? from + step : from - step);
}

} // namespace

// Works on the printed digits rather than the number, so the lowest int32_t needs no negation.
// With -1234567 the sign is set apart, seven digits remain, and points go in before digit indexes
// 1 and 4, which gives "-1.234.567".
std::string CGameScreen::FormatMoney(int32_t value) {
    // The longest value, -2147483648, takes eleven characters and the terminator.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%i", value);
    const std::string plain(digits);
    const size_t sign = value < 0 ? 1 : 0;
    std::string out = plain.substr(0, sign);
    const size_t count = plain.size() - sign;
    for (size_t i = 0; i < count; ++i) {
        // A point before every group of three counted from the right, never
        // before the first digit.
        if (i > 0 && (count - i) % 3 == 0) out += '.';
        out += plain[sign + i];
    }
    return out;
}

// Day 5, month 2 and year 1400 give "5.mar. 1400": the month's own point stays, followed by a
// blank.
std::string CGameScreen::FormatDate(uint8_t day, uint8_t month, uint16_t year) {
    char text[32];
    std::snprintf(text, sizeof text, "%u.%s %u", static_cast<unsigned>(day), kMonthNames[month % 12],
                  static_cast<unsigned>(year));
    return text;
}

// Plays the whole roll through in advance with the same StepTowards that UpdateTopBar uses, so the
// money bag's animation can be given the time the digits will need. From 0 to 100 the distance
// left runs 100, 83, 66, 49, 32, 15, 7, 0: seven steps, or 350 ms at 50 ms each. Equal amounts
// still count as one step.
uint32_t CGameScreen::MoneyRollMs(int32_t from, int32_t to, uint32_t stepMs) {
    uint32_t total = 0;
    int32_t x = from;
    do {
        total += stepMs;
        x = StepTowards(x, to);
    } while (x != to);
    return total;
}

// Expects to be called again and again. Each pass compares the world with what was last shown,
// kept in m_LastTick, m_MoneyTarget and m_MoneyShown, and invalidates only the texts that change.
void CGameScreen::UpdateTopBar() {
    const CGameState& state = TheSession().State();
    const CWorld& world = state.world;
    const uint32_t tick = world.tick;
    const uint32_t now = GetGameClock();

    // The date line, once a day.
    if (tick / kTicksPerDay != m_LastTick / kTicksPerDay || m_DateText.empty()) {
        // Invalidated before and after the change, because the box is measured from the current
        // text and the old and new dates may differ in width.
        InvalidateDateText();
        m_DateText = FormatDate(world.day, world.month, world.year);
        InvalidateDateText();
    }

    // The day dial: the day turn at the start of a day, then the frame of
    // the hour.
    if (m_DateAnim && m_TicksPerDateFrame > 0) {
        // t is the tick within the day and n the ticks one dial frame lasts. The day turn belongs
        // to the first n ticks; after them the frame number is t / n.
        const uint32_t t = tick % kTicksPerDay, n = m_TicksPerDateFrame;
        // The flag lets the turn start once a day; later passes within the first n ticks leave it
        // running.
        if (!m_DayTurnPlaying && t <= n) {
            const int turnFrames = m_DateAnim->GetCollection().GetFrameCount(1);
            // Joining late skips what has already gone by. With n = 10, t = 5 and nine turn
            // frames, the turn starts at frame 4 with 100 instead of 200.
            m_DateAnim->PlayAnimation(1, static_cast<int>(200 * (n - t) / n),
                                      static_cast<int>(static_cast<uint32_t>(turnFrames > 0 ? turnFrames - 1 : 0) *
                                                       t / n),
                                      1, true);
            m_DayTurnPlaying = 1;
        } else if (tick >= m_LastTick && t > n) {
            // This branch waits a pass when the tick has gone backwards; m_LastTick is then
            // brought level below, and the next pass sets the frame.
            const int f = static_cast<int>(t / n);
            // The set is checked as well as the frame, since the day turn may stand on the same
            // frame number as the hour.
            if (f != m_DateAnim->GetFrame() || m_DateAnim->GetAnimatingSet() == 1)
                m_DateAnim->PlayAnimation(0, 0, f, 0, true);
            m_DayTurnPlaying = 0;
        }
    }
    // Stored only now, as both the date line and the dial compare against the previous pass's
    // tick.
    m_LastTick = tick;

    // The money counter rolls towards the local merchant's cash.
    const CMerchant* merchant = world.GetMerchant(static_cast<uint16_t>(state.seat.localMerchant));
    // Without a local merchant the date and dial have still been updated; only the money counter
    // is left alone.
    if (!merchant) return;
    const int32_t cash = merchant->cash;
    if (cash != m_MoneyTarget) {
        // Measured from the amount on show, not from the old target, so a change in the middle of
        // a roll is timed from where the digits stand.
        const int rollMs = static_cast<int>(MoneyRollMs(m_MoneyShown, cash, m_MoneyStepMs));
        if (m_MoneyAnim) {
            // A rise during a rise plays on.
            const int set = cash > m_MoneyTarget ? 0 : 1;
            if (m_MoneyAnim->GetAnimatingSet() != set) m_MoneyAnim->PlayAnimation(set, rollMs, 0, 1, true);
        }
        // Replaced only after the animation set has been chosen, which compares the new cash with
        // the old target.
        m_MoneyTarget = cash;
        // Makes the first step due at once, in this same pass.
        m_NextMoneyStep = now;
    }
    if (m_MoneyShown != m_MoneyTarget && now >= m_NextMoneyStep) {
        // The old amount's box has to be invalidated while m_MoneyText still holds it; the second
        // call covers the new width.
        InvalidateMoneyText();
        // Slow frames catch up: one step for each step time gone by.
        const uint32_t steps = (m_MoneyStepMs > 0 ? (now - m_NextMoneyStep) / m_MoneyStepMs : 0) + 1;
        // Stops at the target even when more steps are due. Being 120 ms late at 50 ms a step
        // allows three steps; a step time of 0 allows one step a pass.
        for (uint32_t i = 0; i < steps && m_MoneyShown != m_MoneyTarget; ++i)
            m_MoneyShown = StepTowards(m_MoneyShown, m_MoneyTarget);
        m_MoneyText = FormatMoney(m_MoneyShown);
        InvalidateMoneyText();
        m_NextMoneyStep = now + m_MoneyStepMs;
    }
}

void CGameScreen::AnnounceGameSpeed() {
    CGameSession& session = TheSession();
    // Recorded before the search, so a speed that matches no table entry is noted too, though it
    // brings no news.
    m_ShownSpeed = static_cast<int32_t>(session.msPerTick);
    for (int i = 0; i < 6; ++i) {
        if (kSpeedMsPerTick[i] != session.msPerTick) continue;
        char line[96];
        // %s reads up to a terminating zero, so each entry of kSpeedNames must view text that ends
        // in one. The table shares its order with kSpeedMsPerTick.
        std::snprintf(line, sizeof line, "%s: %s", "Velocidad del juego", kSpeedNames[i].data());
        AddNews(line);
        SyncOptionsGameSpeed(i);
        return;
    }
}

// The amount grows rightwards from 2 pixels inside the animation's right edge. The position must
// match the one in TopBarTexts, or parts of old digits stay on the screen.
void CGameScreen::InvalidateMoneyText() {
    if (!m_MoneyAnim) return;
    const int x = m_MoneyAnim->GetX() + m_MoneyAnim->GetOffsetX() + m_MoneyAnim->GetWidth() - 2;
    const int y = m_MoneyAnim->GetY() + m_MoneyAnim->GetOffsetY() + m_TopBarYSpacing;
    InvalidateRect(TopTextBox(x, x + TopTextWidth(m_MoneyText), y));
}

// The date ends 2 pixels inside the dial's left edge and grows leftwards, so its width is taken
// off x. TopBarTexts must use the same point.
void CGameScreen::InvalidateDateText() {
    if (!m_DateAnim) return;
    const int x = m_DateAnim->GetX() + m_DateAnim->GetOffsetX() + 2;
    const int y = m_DateAnim->GetY() + m_DateAnim->GetOffsetY() + m_TopBarYSpacing;
    InvalidateRect(TopTextBox(x - TopTextWidth(m_DateText), x, y));
}

void CGameScreen::DrawTopBar(RenderTarget frame) {
    // m_TopFont indexes g_Fonts below, so a value outside the table draws nothing.
    if (m_TopFont < 0 || m_TopFont >= kFontCount) return;
    CRDXFont& font = g_Fonts[m_TopFont];
    for (const TopBarText& t : TopBarTexts()) font.DrawText(frame, t.x, t.y, t.text, t.style);
}

// The one list of texts and positions that both DrawTopBar and TopBarTextRects read, so what is
// drawn and the areas reported for it agree. Style 1 starts at x and style 2 ends there. Which
// texts follow the money and date depends on the view mode.
std::vector<CGameScreen::TopBarText> CGameScreen::TopBarTexts() const {
    std::vector<TopBarText> texts;
    const CGameState& state = TheSession().State();
    if (state.world.GetMerchant(static_cast<uint16_t>(state.seat.localMerchant))) {
        if (m_MoneyAnim)
            texts.push_back({m_MoneyAnim->GetX() + m_MoneyAnim->GetOffsetX() + m_MoneyAnim->GetWidth() - 2,
                             m_MoneyAnim->GetY() + m_MoneyAnim->GetOffsetY() + m_TopBarYSpacing, m_MoneyText, 1});
        if (m_DateAnim)
            texts.push_back({m_DateAnim->GetX() + m_DateAnim->GetOffsetX() + 2,
                             m_DateAnim->GetY() + m_DateAnim->GetOffsetY() + m_TopBarYSpacing, m_DateText, 2});
    }
    switch (m_ViewMode) {
    case kSeaChartMode: {
        const std::pair<int, const std::string*> counts[] = {{kShipsInPortBtn, &m_ShipsInPortText},
                                                              {kShipsAtSeaBtn, &m_ShipsAtSeaText},
                                                              {kConvoysInPortBtn, &m_ConvoysInPortText},
                                                              {kConvoysAtSeaBtn, &m_ConvoysAtSeaText}};
        for (const auto& [button, text] : counts) {
            const Point3 a = CountAnchor(button);
            texts.push_back({a.x, a.y, *text, 2});
        }
        break;
    }
    case kTownMode: {
        if (m_Town < state.world.GetTownCount()) texts.push_back({m_ViewWidth / 2, m_TopBarYSpacing, TownLine(), 3});
        const Point3 population = TownTextAnchor(kCitizensBtn), offices = TownTextAnchor(kHousesBtn);
        texts.push_back({population.x, population.y, m_PopulationText, 1});
        texts.push_back({offices.x, offices.y, m_OfficeCountText, 2});
        break;
    }
    case kBattleMode:
        if (m_Town < 40)
            texts.push_back({m_ViewWidth / 2, m_TopBarYSpacing, std::string(state.names.GetTownName(m_Town)), 3});
        break;
    default:
        break;
    }
    return texts;
}

std::vector<Rect> CGameScreen::TopBarTextRects() const {
    std::vector<Rect> rects;
    for (const TopBarText& t : TopBarTexts()) rects.push_back(TextRect(t.x, t.y, t.text, t.style));
    return rects;
}

// Uses the metrics set in m_Metrics when there are some, otherwise the default ones.
int CGameScreen::TopTextWidth(std::string_view text) const {
    ITextMetrics& metrics = m_Metrics ? *m_Metrics : DefaultTextMetrics();
    return metrics.TextWidth(m_TopFont, text);
}

int CGameScreen::TopFontHeight() const {
    ITextMetrics& metrics = m_Metrics ? *m_Metrics : DefaultTextMetrics();
    return metrics.FontHeight(m_TopFont);
}

} // namespace velmora
