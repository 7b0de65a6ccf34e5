// The back room of the tavern: a contact speaks to the player on behalf of
// a running mission. The letter the tavern's menu holds gives his words and,
// when the mission wants an answer, the caption of the answer button; the
// answer goes back to the mission as one command. A closing reply after the
// body's last "|" is shown once the player has answered; without one the
// talk ends there. More letters of the town are reached with "Hablar con
// otro".
#include "buildings/TavernParchment.h"

#include "buildings/TavernMenu.h"
#include "rules/AnswerCommands.h"
#include "rules/MissionLetters.h"
#include "sim/GameCommand.h"
#include "sim/GameState.h"
#include "world/Letter.h"
#include "world/LetterPool.h"

#include <algorithm>

namespace velmora {

namespace {

constexpr int kMissionLeftAlign = 1;
constexpr int kMissionFont = 1;
constexpr int kMissionMargins = 140;
constexpr char kMissionReplyMark = '|';

// The body up to its last "|" and what follows it; all of it the words when
// there is no mark.
std::pair<std::string_view, std::string_view> SplitMissionBody(std::string_view body) {
    const size_t mark = body.rfind(kMissionReplyMark);
    if (mark == std::string_view::npos) return {body, {}};
    return {body.substr(0, mark), body.substr(mark + 1)};
}

} // namespace

CTavernParchment::MissionTexts CTavernParchment::SelectedMissionTexts() const {
    MissionTexts texts;
    const auto* menu = dynamic_cast<const CTavernMenu*>(GetMenu());
    if (!menu) return texts;
    const CLetter letter = menu->GetSelectedLetter();
    // The three strings lie end to end within the block's stored length; one
    // without its zero byte ends with the block, one missing stays empty.
    const std::span<const uint8_t> block = letter.MissionText();
    const std::string_view all(reinterpret_cast<const char*>(block.data()), block.size());
    std::string* parts[3] = {&texts.title, &texts.body, &texts.answer};
    size_t at = 0;
    for (std::string* part : parts) {
        if (at >= all.size()) break;
        const size_t end = std::min(all.find('\0', at), all.size());
        part->assign(all.substr(at, end - at));
        at = end + 1;
    }
    return texts;
}

// The words keep to the upper half of the paper below their first line,
// clear of the buttons.
int CTavernParchment::MissionRows() const { return std::max((GetHeight() / 2 - 40) / GetRowHeight(), 1); }

bool CTavernParchment::HasNextLetter() const {
    const auto* menu = dynamic_cast<const CTavernMenu*>(GetMenu());
    return menu && menu->FindNextLetter() < State().letters.Capacity();
}

void CTavernParchment::OfferNextLetter() { m_talkOther.SetVisible(m_page == kMissionPage && HasNextLetter()); }

void CTavernParchment::PrepareMissionPage() {
    m_missionReply.clear();
    const auto* menu = dynamic_cast<const CTavernMenu*>(GetMenu());
    const CLetter letter = menu ? menu->GetSelectedLetter() : CLetter{};
    const bool dialogue = !letter.IsEmpty() && letter.HeaderU8(mission::kHeadAnswers) != 0;
    m_action.SetVisible(dialogue);
    if (!dialogue) return;
    const MissionTexts texts = SelectedMissionTexts();
    m_missionReply = std::string(SplitMissionBody(texts.body).second);
    m_action.SetText(texts.answer);
}

void CTavernParchment::DrawMissionLetter(std::vector<Line>& lines) const {
    const MissionTexts texts = SelectedMissionTexts();
    lines.push_back({0, 0, 3, texts.title, -1});
    Line body{GetX() + kTextLeft, GetY() + GetHeight() / 2 - 20, kMissionLeftAlign,
              std::string(SplitMissionBody(texts.body).first), kMissionFont};
    body.width = GetWidth() - kMissionMargins;
    body.maxLines = MissionRows();
    lines.push_back(std::move(body));
}

void CTavernParchment::OnMissionLetter() {
    auto* menu = dynamic_cast<CTavernMenu*>(GetMenu());
    m_talkOther.SetVisible(HasNextLetter());
    if (m_talkOther.WasClicked() && menu) {
        menu->SelectNextLetter();
        return;
    }
    if (!m_action.IsVisible() || !m_action.WasClicked() || !menu) return;
    const CLetter letter = menu->GetSelectedLetter();
    if (letter.IsEmpty()) return;
    if (!m_missionReply.empty()) {
        m_replyName = SelectedMissionTexts().title;
        Repaint();
        m_action.SetVisible(false);
        m_talkOther.SetVisible(false);
        m_page = kMissionReply;
    }
    Queue(cmd::AcceptMission{letter.HeaderU16(mission::kHeadEvent), letter.HeaderU8(mission::kHeadAnswerVar),
                             letter.HeaderU8(mission::kHeadRecipient), 0, static_cast<int32_t>(LocalMerchant())});
    if (m_missionReply.empty()) LeavePerson();
}

void CTavernParchment::DrawMissionAnswer(std::vector<Line>& lines) const {
    lines.push_back({0, 0, 3, m_replyName, -1});
    Line reply{GetX() + kTextLeft, GetY() + GetHeight() / 2 - 20, kMissionLeftAlign, m_missionReply, kMissionFont};
    reply.width = GetWidth() - kMissionMargins;
    reply.maxLines = MissionRows();
    lines.push_back(std::move(reply));
}

} // namespace velmora
