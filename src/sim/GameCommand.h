#pragma once
// The game command: every change a player, or an actor inside the tick, makes
// to the game is one 20-byte record of an id and four 32-bit arguments. Every
// machine executes the same records in the same order, which is what keeps a
// network game in lockstep. The record lives beside the game state so that
// steps of the tick can queue commands without reaching into the session.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class ByteReader;
class ByteWriter;
class CGameState;

// Ids of the game commands (0..192) and of the session messages (193..212).
// Where one name serves two ids, the suffix tells them apart.
enum GameCommandId : int32_t {
    kCmdNone = -1,
    kSailShip = 0,
    kSellFromShip = 1,
    kBuyToShip = 2,
    kRepairShip = 3,
    kHireSailors = 4,
    kDismissSailors = 5,
    kHireCaptain = 6,
    kDismissCaptain = 7,
    kTransferOfficeGoods = 8,
    kTransferOfficeWeapons = 9,
    kRemoveShip = 10,
    kSailTo = 11,
    kUpgradeShip = 12,
    kSetPirateFlag = 13,
    kChaseShip = 14,
    kSwapCaptains = 15,
    kMoveSailors = 16,
    kMoveWeapons = 17,
    kTrainCaptain = 18,
    kCaptainLeaves = 19,
    kCreateConvoy = 21,
    kDissolveConvoy = 22,
    kLeaveConvoy = 23,
    kJoinConvoy = 24,
    kConvoyTradeSell = 25,
    kConvoyTradeBuy = 26,
    kTransferConvoyGoods = 27,
    kSailConvoy = 28,
    kRepairConvoy = 29,
    kStartExpedition = 30,
    kSetExpeditionOrder = 31,
    kScheduleConvoyDeparture = 32,
    kOrderBuildingByType = 33,
    kOrderBuildingByKind = 34,
    kLayOutWallRing = 35,
    kExtendWalls = 36,
    kStartTownProject = 37,
    kDemolishBuilding = 38,
    kSupplyBuildingMaterials = 39,
    kSellBuilding = 40,
    kGrantLoan = 41,
    kSettleLoan = 42,
    kTradeShares = 43,
    kOrderShip = 44,
    kNameShipFirst = 45,
    kNameShipMore = 46,
    kCancelShipOrder = 47,
    kDonateGoods = 48,
    kDonateMoney = 49,
    kFundProject = 50,
    kBidAtAuction = 51,
    kJoinAuction = 52,
    kPlaceHotseatBid = 53,
    kAuctionShip = 54,
    kGuildMembership = 55,
    kScheduleAuction = 56,
    kTakeBath = 57,
    kSendLandConvoy = 58,
    kDeliverTaskGoods = 59,
    kAuctionBuilding = 60,
    kAcceptDeliveryContract = 61,
    kMoveHome = 62,
    kAldermanElectionVote = 63,
    kDisbandGuardUnit = 64,
    kFormGuardUnit = 65,
    kBribeCouncillor = 66,
    kWinCouncillor = 67,
    kOfferPatrolShip = 68,
    kSetMayorCandidate = 69,
    kAppointMayor = 70,
    kTownTreasury = 71,
    kTaxProposal = 72,
    kCouncilVote = 73,
    kLeagueVote = 74,
    kAcceptAldermanTask = 75,
    kBuyNews = 76,
    kTraderDeal = 77,
    kHirePirate = 78,
    kThiefDeal = 79,
    kArmsDealerDeal = 80,
    kDeliverSupplies = 81,
    kTavernPersonDone = 82,
    kTravellerDeal = 83,
    kReplyTavernMission = 84,
    kBuyMapFragment = 85,
    kSmithyTrade = 86,
    kSetSmithyPriority = 87,
    kSellFromOffice = 88,
    kBuyToOffice = 89,
    kSetBusinessProductivity = 90,
    kSetOfficeOrder = 91,
    kTradeArsenal = 92,
    kBuildOffice = 93,
    kHireAdministrator = 94,
    kMakeOffer = 95,
    kFixWeddingDate = 96,
    kHoldFestival = 97,
    kSetHouseRent = 98,
    kSetOfficeGuards = 99,
    kScheduleBurglary = 100,
    kResetComputerMerchant = 101,
    kSetOfficeGoodSwitch = 102,
    kSetAdministratorPay = 103,
    kSetRouteActive = 104,
    kSetStopOrder = 105,
    kAddRouteStop = 106,
    kEditRouteStop = 107,
    kNewRoute = 108,
    kSetStopFlags = 109,
    kMarkLetterRead = 110,
    kDeleteLetter = 111,
    kSetLetterSettings = 112,
    kApplyLetterSettings = 113,
    kPayBroker = 114,
    kSetMissionVariable = 116,
    kCloseOffer = 117,
    kAcceptMission = 118,
    kSettleTownsmanLoan = 119,
    kStartWeather = 120,
    kSetFeaturedGoods = 121,
    kAddTraveller = 122,
    kSetCreditOffer = 123,
    kStartPlague = 124,
    kStartFire = 125,
    kScheduleTownLogic = 126,
    kFreezeTowns = 127,
    kSetAccusationDraw = 128,
    kAccuse = 129,
    kSpawnMissionPirate = 130,
    kSchedulePepper = 131,
    kScheduleLeagueReason = 132,
    kAddAldermanTask = 133,
    kCheckAldermanTasks = 134,
    kBirthOfChild = 135,
    kGivePresent = 136,
    kSellGoodsToPrince = 137,
    kAddRequest = 138,
    kAddContract = 139,
    kAcceptContract = 140,
    kDeliverContract = 141,
    kStartSiege = 142,
    kLevySiegeTax = 143,
    kAnswerSiege = 144,
    kCaptureShip = 145,
    kFireBroadsides = 146,
    kOrderAttack = 147,
    kBattleTimeStep = 148,
    kOrderMove = 149,
    kBattleDecision = 150,
    kOrderBoard = 151,
    kOrderSails = 152,
    kAttackShip = 153,
    kOrderStrike = 154,
    kOrderFlee = 155,
    kBattleWitnesses = 159,
    kEndBattle = 160,
    kSetLobbySlotInfo = 162,
    kAddChatLine = 163,
    kSetLobbySlots = 164,
    kResetLobbySlot = 165,
    kSetSlotMerchants = 166,
    kCreatePlayerMerchant = 167,
    kChooseSlotMerchant = 168,
    kStartPlayerMerchant = 169,
    kAppendFirstName = 170,
    kAppendFamilyName = 171,
    kSetGameRules = 172,
    kSetupExpeditionTarget = 173,
    kAddTownWorkshop = 174,
    kFoundTown = 175,
    kSetTownNames = 176,
    kCreateComputerMerchants = 177,
    kAddTownMerchant = 178,
    kCreateExtraMerchants = 179,
    kCreatePirateNests = 180,
    kLaunchNestPirates = 181,
    kRegisterCustomNames = 182,
    kNewGameStart = 183,
    kRequestSyncCheck = 184,
    kSyncDetailShips = 185,
    kSyncDetailTowns = 186,
    kSyncDetailTotals = 187,
    kSyncDetailLists = 188,
    kReportSyncFailure = 189,
    kSyncDetailMerchants = 190,
    kSetShipGroup = 191,
    kLoadMissions = 192,

    // Session messages: handled by the session loop, never by ExecuteCommand.
    kEnterSeveralPlayersMode = 193,
    kSaveGameMsg = 194,
    kRequestLobbyInfo = 195,
    kAdvanceTimeMsg = 196,
    kTransferAck = 197,
    kGameReady = 198,
    kPlayerLeft = 199,
    kSetTimeParams = 200,
    kStepSpeed = 201,
    kStopTime = 202,
    kMapSetupEntry = 203,
    kMapTownName = 204,
    kChatLine = 205,
    kLoginPiece = 206,
    kLobbyKeepAlive = 207,
    kJoinRefused = 208,
    kRequestPlayerList = 209,
    kPlayerListEntry = 210,
    kPlayerDisconnected = 211,
    kSyncReport = 212,
    // The developer's window changing this machine's game: never sent to a
    // peer (the network drops ids past the last session message) and run
    // only outside network games, so lockstep games never meet it.
    kDebugStep = 213,
};

// Ids 0..192 are game commands; 193..212 are the session's messages.
inline constexpr int32_t kGameCommandCount = 193;
inline constexpr int32_t kLastSessionMessage = 212;

// Sending slots. Slot 0 is the machine that carries the game's authority: the
// one-player and hotseat machine and the network host. Its commands include
// those of the actors inside the tick, which are built only there. Clients
// are slots 1..7.
inline constexpr int32_t kHostSlot = 0;
inline constexpr int32_t kSlotCount = 8;

class CGameCommand {
public:
    // The wire and file image: id and a1..a4, little-endian, no padding.
    static constexpr size_t kWireSize = 20;

    CGameCommand() = default;
    CGameCommand(int32_t id_, int32_t a1_ = 0, int32_t a2_ = 0, int32_t a3_ = 0, int32_t a4_ = 0)
        : id(id_), a1(a1_), a2(a2_), a3(a3_), a4(a4_) {}

    int32_t id = kCmdNone;
    int32_t a1 = 0;
    int32_t a2 = 0;
    int32_t a3 = 0;
    int32_t a4 = 0;
    // The slot of the machine that sent the command, stamped when it is
    // queued (own slot) or received (the connection's slot on the host, the
    // packet's sender tag on a client). Not part of the 20-byte record, so
    // it never reaches a save file; handlers of player commands check with
    // `SenderActsFor` that the sender plays the merchant it acts for.
    int32_t sender = kHostSlot;

    bool operator==(const CGameCommand&) const = default;

    // Argument n (1..4); any other n yields a1.
    int32_t& Arg(int n);
    int32_t Arg(int n) const;

    // Views of an argument: its 16-bit halves (bytes 0-1 and 2-3) and its
    // four bytes from the low end.
    static constexpr uint16_t Lo(int32_t a) { return static_cast<uint16_t>(static_cast<uint32_t>(a)); }
    static constexpr uint16_t Hi(int32_t a) { return static_cast<uint16_t>(static_cast<uint32_t>(a) >> 16); }
    static constexpr int16_t LoSigned(int32_t a) { return static_cast<int16_t>(Lo(a)); }
    static constexpr int16_t HiSigned(int32_t a) { return static_cast<int16_t>(Hi(a)); }
    static constexpr uint8_t Byte(int32_t a, int n) {
        return static_cast<uint8_t>(static_cast<uint32_t>(a) >> (8 * (n & 3)));
    }
    static constexpr int32_t Pack16(uint16_t lo, uint16_t hi) {
        return static_cast<int32_t>(static_cast<uint32_t>(lo) | (static_cast<uint32_t>(hi) << 16));
    }
    static constexpr int32_t Pack8(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3) {
        return static_cast<int32_t>(static_cast<uint32_t>(b0) | (static_cast<uint32_t>(b1) << 8) |
                                    (static_cast<uint32_t>(b2) << 16) | (static_cast<uint32_t>(b3) << 24));
    }

    // The 16 argument bytes as they lie in the record (offsets 4..19).
    std::array<uint8_t, 16> ArgBytes() const;
    void SetArgBytes(const std::array<uint8_t, 16>& bytes);

    // Texts travel in pieces inside the arguments. `offset` is the record
    // offset of the first character (4..19). Reading stops at a zero byte,
    // after `maxChars` characters or at the record's end; writing copies at
    // most that many characters and ends a shorter piece with a zero byte.
    std::string TextPiece(size_t offset, size_t maxChars) const;
    void SetTextPiece(size_t offset, std::string_view text, size_t maxChars);

    void Write(ByteWriter& w) const;
    // Reads the 20-byte record; the sender is left as it is.
    bool Read(ByteReader& r);
};

} // namespace velmora
