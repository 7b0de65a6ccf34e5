/*
 * Base for windows over the town view that name a building's donor and add a second sentence, with
 * the texts on wells and on health ready to use. OpenAt places the window through OpenShared and
 * then settles on a donor from the tile, falling back to the local merchant. While the window is
 * shown, Update repaints it when Refresh reports a change and closes it on a click. DrawBody
 * composes both sentences anew from the game state, so nothing but the town, the tile and the
 * donor's number is kept between frames.
 */
#include "buildings/BuildingInfoDialog.h"
#include "common/InterfaceTexts.h"

#include "2DLib/Screen.h"
#include "2DLib/ScreenList.h"
#include "common/RankTitles.h"
#include "ui/Session.h"
#include "buildings/BuildingMenu.h"
#include "common/Cp1252.h"
#include "session/GameSession.h"
#include "sim/GameState.h"
#include "world/Merchant.h"
#include "world/NameLists.h"
#include "world/Town.h"
#include "world/World.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace velmora {

namespace {

constexpr uint32_t kInfoInk = 0xFF000000;

// Indexed by the donor's home town level, 0 to 7; DonorText brings higher levels down to the last
// title.
constexpr std::array<std::string_view, 8> kDonorTitles = {"Mercader",  "Maestro mercader", "Patrono", "Notable",
                                                          "Consejero", "Tamberio",         "Alcalde", "Gobernador"};
// The ratings' words, from the lowest (2) to the best (5).
constexpr std::array<std::string_view, 4> kRatingWords = {"deficientes", "escasas", "suficientes", "óptimas"_cp};
constexpr int kInfoLowestRating = 2;

// A well serves this many people; a hospital or a church ten times as many.
constexpr int32_t kInfoPeoplePerWell = 2000;
constexpr int32_t kInfoPeoplePerCare = 20000;
constexpr int kInfoBestShare = 4;

std::string InfoPrintf(const char* format, auto... values) {
    // Longer results are cut at 511 characters. Strings have to be passed as c_str(), because the
    // values go through C varargs unchecked.
    char text[512];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

std::string InfoRatingWord(int rating) {
    // Rating 2 is entry 0 and rating 5 entry 3; values outside that range take the nearest word.
    return std::string(kRatingWords[static_cast<size_t>(std::clamp(rating, kInfoLowestRating, 5) - kInfoLowestRating)]);
}

} // namespace

CBuildingInfoDialog::CBuildingInfoDialog(const char* className) : CTownViewDialog(className) { SetVisible(false); }

CBuildingInfoDialog::~CBuildingInfoDialog() {
    if (m_shown) Close();
}

// ---- Texts ---------------------------------------------------------------------------------

std::string CBuildingInfoDialog::DonorText(const CGameState& state, const CMerchant& donor, const char* format,
                                           const char* femaleArticle, const char* maleArticle, bool lowerCaseTitle) {
    // The format receives five strings in this order: article, standing adjective, title, first
    // name, family name. Capitalised titles from the table serve male donors alone; women, and
    // texts that want lower case, use LetterRankTitle.
    const bool male = (donor.isMale & 1) != 0;
    const size_t title = std::min<size_t>(donor.GetHomeTownLevel(), kDonorTitles.size() - 1);
    const std::string_view titleWord = (male && !lowerCaseTitle) ? kDonorTitles[title] : LetterRankTitle(static_cast<int>(title));
    // The temporary strings live until the whole call ends, so their c_str() pointers hold while
    // the text is formatted.
    return InfoPrintf(format, male ? maleArticle : femaleArticle, std::string(StandingAdjective(donor.GetRankValue())).c_str(),
                  std::string(titleWord).c_str(), std::string(donor.GetFirstName(state.names)).c_str(),
                  std::string(donor.GetFamilyName(state.names)).c_str());
}

std::string CBuildingInfoDialog::WaterRating(int wells, int32_t population) {
    // A town without people has nobody to serve: the lowest word, and no
    // division by its population.
    if (population <= 0) return InfoRatingWord(kInfoLowestRating);
    // Adding half the population rounds to the nearest whole number: 3 wells for 2500 people give
    // (6000 + 1250) / 2500 = 2, which is rating 3. The 64-bit product leaves room for large
    // counts.
    const int64_t rating = (int64_t{std::max(wells, 0)} * kInfoPeoplePerWell + population / 2) / population;
    return InfoRatingWord(rating <= 1 ? 2 : rating == 2 ? 3 : rating == 3 ? 4 : 5);
}

std::string CBuildingInfoDialog::WellSentence(int wells, int32_t population) {
    const std::string word = WaterRating(wells, population);
    if (wells == 1)
        return InfoPrintf("\\f1_\nHay un pozo en esta ciudad.\nLas previsiones de las reservas de agua en la ciudad son %s.",
                      word.c_str());
    return InfoPrintf("\\f1_\nHay %i pozos en esta ciudad.\nLas previsiones de las reservas de agua en la ciudad son %s.",
                  wells, word.c_str());
}

HealthFigures CBuildingInfoDialog::Health(const CTown& town) {
    HealthFigures h;
    // The callback returns false for every building so that the search runs through the whole list
    // and serves as a count.
    town.FindInList(town.publicHead, [&](uint16_t, const CTownBuilding& b) {
        if (b.kind == kHospitalKind) ++h.hospitals;
        else if (b.kind == kChurchKind) ++h.churches;
        return false;
    });
    const int paved = town.streets, toPave = town.streetLimit;
    h.paving = paved >= toPave ? 100 : toPave > 0 ? paved * 100 / toPave : 0;
    // Leaves before the division by the population below; the counts and the paving are already
    // filled in.
    if (town.population <= 0) {
        h.rating = kInfoLowestRating;
        return h;
    }
    // Care and paving become shares from 0 to 4. Two finished houses for 10000 people give 2 *
    // 20000 / 10000 = 4, and 30 of 40 streets give 30 * 4 / 40 = 3.
    const int64_t a = std::min<int64_t>(
        (int64_t{town.hospitalsDone} + town.churchesDone) * kInfoPeoplePerCare / town.population, kInfoBestShare);
    const int64_t b = toPave > 0 ? std::min<int64_t>(int64_t{paved} * kInfoBestShare / toPave, kInfoBestShare) : 0;
    // The shares of 4 and 3 make 5 * 4 = 20, the best rating. Adding 1 to both keeps a share of 0
    // from wiping out the other: 4 and 0 still score 5, which is rating 3.
    const int64_t score = (a + 1) * (b + 1);
    h.rating = score < 5 ? 2 : score < 12 ? 3 : score < 19 ? 4 : 5;
    return h;
}

std::string CBuildingInfoDialog::HealthSentence(const HealthFigures& f) {
    const std::string word = InfoRatingWord(f.rating);
    const std::string ending(
        " el %i%% de las calles y caminos está pavimentado.\n Las medidas de prevención contra la peste se consideran %s."_cp);
    const int h = f.hospitals, c = f.churches;
    std::string head;
    // The wording follows the counts for singular and plural, and a comma stands before the last
    // "y" when both kinds of building are named. The ending supplies its own leading space.
    if (c == 0) head = h == 1 ? "un hospital y" : InfoPrintf("%i hospitales y", h);
    else if (c == 1) head = h == 0 ? "una iglesia y" : h == 1 ? "un hospital y una iglesia, y" : InfoPrintf("%i hospitales y una iglesia, y", h);
    else head = h == 0 ? InfoPrintf("%i iglesias y", c) : h == 1 ? InfoPrintf("un hospital y %i iglesias, y", c)
                                                              : InfoPrintf("%i hospitales y %i iglesias, y", h, c);
    return "\\f1_\nLa ciudad cuenta con " + head + InfoPrintf(ending.c_str(), f.paving, word.c_str());
}

int CBuildingInfoDialog::FindDonor(const CTown& town, BuildingTile tile, uint8_t kind, bool bothLists) {
    int donor = -1;
    auto match = [&](uint16_t, const CTownBuilding& b) {
        // A kind of 0 accepts any building on the tile.
        if (b.row != tile.row || b.col != tile.col || (kind != 0 && b.kind != kind)) return false;
        donor = b.owner;
        return true;
    };
    // The public list goes first, and the buildings under construction are searched just when it
    // has no match and the caller asked for both. The result is -1 if neither has one.
    if (town.FindInList(town.publicHead, match) != kNoBuilding) return donor;
    if (bothLists) town.FindInList(town.constructionHead, match);
    return donor;
}

int CBuildingInfoDialog::DonorOrLocal(const CGameState& state, int donor) {
    const uint16_t merchants = state.world.GetMerchantCount();
    // An owner number without a merchant behind it is replaced by the local player: owner 9 among
    // 4 merchants becomes the local number 2. If that is out of range too, -1 leaves the donor's
    // sentence empty.
    if (donor >= 0 && donor < merchants) return donor;
    const uint32_t local = state.seat.localMerchant;
    return local < merchants ? static_cast<int>(local) : -1;
}

std::string CBuildingInfoDialog::DonorSentence(const CGameState& state) const {
    const CMerchant* donor = m_donor >= 0 ? state.world.GetMerchant(static_cast<uint16_t>(m_donor)) : nullptr;
    if (!donor) return {};
    return DonorText(state, *donor, DonorFormat(), FemaleArticle(), MaleArticle(), LowerCaseTitles());
}

// ---- The window ------------------------------------------------------------------------------

bool CBuildingInfoDialog::OpenShared() {
    // False tells OpenAt that the window is already up, and its tile and donor then stay as they
    // are.
    if (m_shown) return false;
    m_town = static_cast<uint8_t>(CBuildingMenu::CurrentTown());
    CScreen* screen = PlaceOverTownView();
    // The button is added to the screen as a child of its own, and the index test prevents a
    // second entry.
    if (screen && screen->IndexOfChild(&m_close) < 0) screen->AddChild(&m_close);
    m_close.SetVisible(true);
    SetVisible(true);
    m_shown = true;
    return true;
}

bool CBuildingInfoDialog::OpenAt(BuildingTile tile, uint8_t kind, bool bothLists) {
    if (!OpenShared()) return false;
    m_tile = tile;
    const CGameState& state = TheSession().State();
    const CTown* town = state.world.GetTown(m_town);
    m_donor = DonorOrLocal(state, town ? FindDonor(*town, tile, kind, bothLists) : -1);
    return true;
}

void CBuildingInfoDialog::Update() {
    if (!m_shown) return;
    if (Refresh(TheSession().State())) RepaintWhole();
    // Closing comes last, after the frame's refresh is finished.
    if (m_close.WasClicked()) Close();
}

void CBuildingInfoDialog::Close() {
    if (!m_shown) return;
    // Cleared first, so that a further call to Close returns at once.
    m_shown = false;
    CDialogBG::Close();
    // The button and the window leave the screen's children here. The destructor relies on this
    // for a window that is still shown.
    if (CScreen* screen = g_ScreenList.GetTopScreen()) {
        screen->RemoveChild(&m_close);
        screen->RemoveChild(this);
    }
    m_close.Reset();
    m_tile = {};
    SetVisible(false);
}

void CBuildingInfoDialog::DrawBody(Point3 p) {
    const CGameState& state = TheSession().State();
    const int width = GetWidth() - 2 * kTextLeft;
    // Draw returns where the first text ended, so the second sentence moves down with a donor text
    // that takes more lines.
    const int end = m_text.Draw(DonorSentence(state), p.x + kTextLeft, p.y + kTextTop, width, 0, kInfoInk);
    m_text.Draw(SecondSentence(state), p.x + kTextLeft, end + kSentenceGap, width, 0, kInfoInk);
}

} // namespace velmora
