// The inhabitants of the town in view.
#include "parchments/CitizenStatsParchment.h"

#include "2DLib/PackedTexture/PackedTexture.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/ScriptCache.h"
#include "2DLib/TextLayout.h"
#include "ui/Session.h"
#include "common/Cp1252.h"
#include "parchments/ButtonTemplates.h"
#include "parchments/CitizenTexts.h"
#include "parchments/FormattedText.h"
#include "parchments/ParchmentPainter.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <cstdio>

namespace velmora {

namespace {

// Shows the people of one town in a centred dialog that follows the town view. Open shows it and
// calls Update, which handles the close button and otherwise lets Refresh poll the town callback.
// Refresh has Read boil the game state down to a small Shown value and compares it with the stored
// one, so a repaint is asked for only on a difference. Draw takes its figures from that stored
// copy and just the town's name from the live state.
constexpr int kCitizenAlignLeft = 1;
// The classes with housing and a mood of their own: rich, well-off, poor.
constexpr size_t kCitizenHousedClasses = 3;
constexpr size_t kCitizenBeggarClass = 3;

} // namespace

CCitizenStatsParchment::CCitizenStatsParchment() = default;

CCitizenStatsParchment::~CCitizenStatsParchment() { Close(); }

bool CCitizenStatsParchment::Load(std::string file, int section) {
    char name[32];
    std::snprintf(name, sizeof name, kSectionFormat, static_cast<unsigned>(section));
    SharedButtonTemplates().Get(CButtonTemplates::kClose).CopyTo(m_close);
    m_arrowsId = g_ScriptCache.GetInt(name, "PfeilTexID", 0, file);
    // The texture table is shared, so the arrows are loaded only if they are not in it yet.
    // Without a positive id the dialog still works and Draw leaves the arrows out.
    if (m_arrowsId > 0 && !g_ResourceTable.FindByID(m_arrowsId)) g_ResourceTable.LoadTexture(file, m_arrowsId);
    SetVisible(false);
    return true;
}

CCitizenStatsParchment::Shown CCitizenStatsParchment::Read(const CGameState& state, int town) {
    Shown out;
    const CTown* t = town >= 0 ? state.world.GetTown(static_cast<uint32_t>(town)) : nullptr;
    // A negative or unknown town yields the defaults: no citizens and no warning.
    if (!t) return out;
    out.citizens = t->citizens;
    // With room for 100, 95 citizens compare 9500 < 9500 and pass, while 96 compare 9500 < 9600
    // and set the flag. One class is enough to set it. The beggars' mood and trend stay zero and
    // are not drawn.
    for (size_t c = 0; c < kCitizenHousedClasses; ++c) {
        // In whole numbers: housing x 95 against citizens x 100, so that
        // exactly 95 % is still enough.
        if (int64_t{t->housingSpace[c]} * kHousingPercent < int64_t{t->citizens[c]} * 100) out.shortOfHousing = true;
        out.mood[c] = static_cast<uint16_t>(MoodCategory(t->satisfaction[c]));
        // The town's day moves a class's mood toward twice its supply
        // score: below that it rises, above it falls. The arrow shows where
        // the mood is going, not where it stands against the score.
        const int32_t target = 2 * int32_t{t->supplyScore[c]};
        // A supply score of 12 gives a target of 24: a mood of 20 shows as rising, 30 as falling
        // and 24 as steady.
        const int32_t mood = t->satisfaction[c];
        out.trend[c] = mood < target ? kRising : mood > target ? kFalling : kSteady;
    }
    return out;
}

bool CCitizenStatsParchment::Refresh() {
    const int town = m_town ? m_town() : -1;
    const Shown now = Read(TheSession().State(), town);
    // The town is compared too, because two towns with equal figures still need different titles.
    if (now == m_values && town == m_shownTown) return false;
    m_values = now;
    m_shownTown = town;
    Redraw();
    return true;
}

void CCitizenStatsParchment::Open() {
    if (m_shown) return;
    CParchmentBase::CloseAll(false);
    ShowCentred(kWidth, kHeight);
    // A fresh look at the town: the first frame shows its values.
    m_shownTown = -2;
    // The -2 is neither a town index nor the -1 used without a callback, so Refresh sees a change
    // and stores the values even if they equal the old ones.
    Update();
}

void CCitizenStatsParchment::Update() {
    if (!m_shown) return;
    if (m_close.WasClicked()) {
        Close();
        return;
    }
    Refresh();
}

void CCitizenStatsParchment::Draw(RenderTarget, Point3 origin) {
    if (!m_shown || !IsVisible()) return;
    const Point3 p{GetX() + origin.x, GetY() + origin.y, 0};
    DrawBackground(p);
    IParchmentPainter& painter = ParchmentPainter();
    ITextMetrics& metrics = DefaultTextMetrics();
    const int T = std::max(GetTileSize(), 1);
    const CGameState& state = TheSession().State();
    std::string townName;
    if (m_shownTown >= 0 && static_cast<uint32_t>(m_shownTown) < state.world.GetTownCount())
        townName = std::string(state.names.GetTownName(static_cast<uint32_t>(m_shownTown)));
    DrawTitle(p, kWidth, "Habitantes de " + townName);

    const int line = metrics.FontHeight(kTextFont);
    int y = p.y + T + metrics.FontHeight(kTitleFont);
    const CPackedTexture* arrows = m_arrowsId > 0 ? g_ResourceTable.FindByID(m_arrowsId) : nullptr;
    char text[96];
    for (size_t c = 0; c < kCitizenHousedClasses; ++c, y += line) {
        std::snprintf(text, sizeof text, "%s :", std::string(kCitizenClassNames[c]).c_str());
        painter.Text(kTextFont, kCitizenAlignLeft, p.x + kNameColumn, y, text, kCaptionText);
        // Counts are raised to zero before the unsigned conversion, which would turn a negative
        // into a huge number. The trailing space is measured with the text below and so becomes
        // the gap before the arrow.
        std::snprintf(text, sizeof text, "%u (%s) ", static_cast<unsigned>(std::max(m_values.citizens[c], 0)),
                      std::string(kMoodNames[std::min<size_t>(m_values.mood[c], kMoodNames.size() - 1)]).c_str());
        painter.Text(kTextFont, kCitizenAlignLeft, p.x + kValueColumn, y, text, kCaptionText);
        // Skipping the arrow still moves to the next line, as the loop header advances y.
        if (m_values.trend[c] == kSteady || !arrows) continue;
        int texture = 0;
        FrameRect r{};
        if (arrows->GetFrame(m_values.trend[c] == kRising ? kRisingArrow : kFallingArrow, &texture, r))
            painter.Picture(texture, r.x, r.y, p.x + kValueColumn + metrics.TextWidth(kTextFont, text), y, r.width,
                            r.height, kOpaqueWhite);
    }
    y += line / 2;
    std::snprintf(text, sizeof text, "Hay %u mendigos en la ciudad.",
                  static_cast<unsigned>(std::max(m_values.citizens[kCitizenBeggarClass], 0)));
    painter.Text(kTextFont, kCitizenAlignLeft, p.x + kNameColumn, y, text, kCaptionText);
    if (m_values.shortOfHousing)
        painter.Text(kTextFont, kCitizenAlignLeft, p.x + kNameColumn, y + line, "¡Viviendas insuficientes!"_cp,
                     kWarningColour);
}

// The town callback and the arrow texture id are kept, so the dialog can be opened again without
// another Load.
void CCitizenStatsParchment::Reset() {
    Close();
    m_close.Reset();
    m_values = Shown{};
    m_shownTown = -1;
}

} // namespace velmora
