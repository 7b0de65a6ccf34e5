// The messages menu's other duties: the chronicle, the portraits its
// letters show, and what a shown letter does besides its text.
#include "sidemenus/MapPicture.h"
#include "2DLib/ResourceTable.h"
#include "2DLib/TextLayout.h"
#include "ui/Session.h"
#include "parchments/DialogParchment.h"
#include "rules/AnswerCommands.h"
#include "session/GameSession.h"
#include "sidemenus/ChronicleText.h"
#include "sidemenus/SideMenuInfos.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "sim/GameView.h"
#include "ui/WindowRegistry.h"

namespace velmora {

namespace {

constexpr const char* kPortraitScript = "./scripts/Gesichter.ini";
constexpr int kPortraitList = 35000;
// The answer of a settled loan: no loan, the letter, forgiven.
constexpr int32_t kNoTownsmanLoan = 0xFFFF;

} // namespace

int MakeLetterMapPicture(const CLetter& letter, const CPackedTexture* chart) {
    return CreateMapPicture(letter, chart ? chart->GetTexture() : 0, g_ResourceTable);
}

void CSideMenu_Infos::ApplyLetterEffects(uint16_t letter, const LetterComposition& composed) {
    if (composed.mapPicture) {
        SetPictureTexture(composed.mapPicture);
        // The text names the picture by its handle; only a handle made here
        // may be drawn.
        AllowMarkupTexture(composed.mapPicture, true);
    }
    if (composed.settleLoanAtOnce)
        TheSession().QueueCommand(cmd::SettleTownsmanLoan{kNoTownsmanLoan, letter, 1});
    if (composed.chartCentre && GameView().SeaChartVisible())
        GameView().CenterChart(composed.chartCentre->first, composed.chartCentre->second);
}

void CSideMenu_Infos::ComposeChronicleText() {
    CParchmentDesc request;
    request.Init();
    request.style = CDialogBG::kScroll;
    request.text = ComposeChronicle(State());
    Toggle(nullptr, nullptr);
    CParchmentBase::CloseAll(false);
    if (m_text) m_text->Show(std::move(request));
}

void CSideMenu_Infos::LoadPortraits() {
    if (!m_portraitsLoaded) m_portraitsLoaded = g_ResourceTable.LoadTexList(kPortraitScript, kPortraitList);
}

void CSideMenu_Infos::ReleasePortraits() {
    if (m_portraitsLoaded) g_ResourceTable.ReleaseTexList(kPortraitScript, kPortraitList);
    m_portraitsLoaded = false;
}

} // namespace velmora
