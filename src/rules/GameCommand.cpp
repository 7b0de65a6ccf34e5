/*
 * Maps command ids to handlers and decides whether a command may run. The table is filled once, on
 * first use, and its lookups go through Find, which gives nothing for ids that are out of range,
 * without effect or without a handler. Accepts adds the sender's origin and the entry's own check,
 * and Execute asks Accepts again before it changes the state. The functions at the end test
 * indexes and sender rights without changing anything. The names form a separate list, independent
 * of which handlers are registered.
 */
#include "rules/GameCommand.h"

#include "common/ByteStream.h"
#include "sim/GameState.h"


namespace velmora {

// ---------------------------------------------------------------------------
// The command table.

bool IsNoOpCommand(int32_t id) {
    // These ids can never hold a handler: Register and Replace turn them away and Find gives null
    // for them. Some of them, such as 185, still have a name in the list below.
    switch (id) {
    case 20: case 115: case 156: case 157: case 158: case 161:
    case 185: case 186: case 187: case 188: case 190:
        return true;
    default:
        return false;
    }
}

namespace {
bool IsGameCommandId(int32_t id) { return id >= 0 && id < kGameCommandCount; }
} // namespace

bool CCommandTable::Register(const CommandEntry& entry) {
    // The range test must stand first, because the last condition uses the id as an index. A taken
    // slot keeps its first handler; a second one for the same id is refused.
    if (!IsGameCommandId(entry.id) || IsNoOpCommand(entry.id) || entry.check == nullptr ||
        entry.execute == nullptr || m_entries[static_cast<size_t>(entry.id)].execute != nullptr) {
        // Ids refused for whatever reason are collected here, even those outside the range.
        m_refused.push_back(entry.id);
        return false;
    }
    m_entries[static_cast<size_t>(entry.id)] = Entry{entry.origin, entry.check, entry.execute, entry.rewrite};
    return true;
}

void CCommandTable::Register(std::span<const CommandEntry> group) {
    // A refused entry does not stop the group. The single results are dropped, so m_refused is
    // where a failure shows.
    for (const CommandEntry& entry : group) Register(entry);
}

// Overwrites a slot whether it is taken or not and gives back what it held, so passing the result
// to Replace again restores the old state. Unlike Register it accepts null functions, and an entry
// without execute empties the slot.
CommandEntry CCommandTable::Replace(const CommandEntry& entry) {
    // For an unusable id nothing changes, and the result carries just the id.
    if (!IsGameCommandId(entry.id) || IsNoOpCommand(entry.id)) return CommandEntry{entry.id};
    Entry& e = m_entries[static_cast<size_t>(entry.id)];
    const CommandEntry old{entry.id, e.origin, e.check, e.execute, e.rewrite};
    e = Entry{entry.origin, entry.check, entry.execute, entry.rewrite};
    return old;
}

const CCommandTable::Entry* CCommandTable::Find(int32_t id) const {
    // Read the id as unsigned: negative ids are as meaningless as large ones.
    if (static_cast<uint32_t>(id) >= static_cast<uint32_t>(kGameCommandCount) || IsNoOpCommand(id)) return nullptr;
    const Entry& e = m_entries[static_cast<size_t>(id)];
    // The execute pointer alone marks a slot as filled.
    return e.execute != nullptr ? &e : nullptr;
}

bool CCommandTable::Accepts(const CGameState& state, const CGameCommand& cmd) const {
    const Entry* e = Find(cmd.id);
    if (e == nullptr) return false;
    // A host command from another slot is turned down before its check is even called.
    if (e->origin == CommandOrigin::Host && cmd.sender != kHostSlot) return false;
    // A missing check counts as consent. Only Replace can leave such an entry, since Register
    // demands a check.
    return e->check == nullptr || e->check(state, cmd, cmd.sender);
}

void CCommandTable::Execute(CGameState& state, const CGameCommand& cmd) const {
    // A command that is not accepted is dropped without a sign to the caller. The check sees the
    // state as it is now, so a command accepted earlier can still fail here. Find cannot give null
    // after Accepts.
    if (Accepts(state, cmd)) Find(cmd.id)->execute(state, cmd);
}

bool CCommandTable::HasHandler(int32_t id) const { return Find(id) != nullptr; }

CommandOrigin CCommandTable::Origin(int32_t id) const {
    const Entry* e = Find(id);
    // An id without a handler also reads as Player; HasHandler tells the two apart.
    return e ? e->origin : CommandOrigin::Player;
}

CommandRewrite CCommandTable::Rewrite(int32_t id) const {
    const Entry* e = Find(id);
    // Null means either no handler or a handler without a rewrite.
    return e ? e->rewrite : nullptr;
}

// Walks the whole table on each call, so it follows later changes made by Register and Replace.
int CCommandTable::HandlerCount() const { return static_cast<int>(Ids().size()); }

std::vector<int32_t> CCommandTable::Ids() const {
    std::vector<int32_t> ids;
    for (int32_t id = 0; id < kGameCommandCount; ++id)
        if (Find(id)) ids.push_back(id);
    return ids;
}

CCommandTable& GameCommandTable() {
    // Built on the first call and filled before anyone gets the reference.
    // InstallGameCommandHandlers must work on the table it is given: calling GameCommandTable from
    // there would re-enter this initialisation, which is undefined behaviour.
    static CCommandTable table = [] {
        CCommandTable t;
        InstallGameCommandHandlers(t);
        return t;
    }();
    return table;
}

void ExecuteCommand(CGameState& state, const CGameCommand& cmd) { GameCommandTable().Execute(state, cmd); }

// ---------------------------------------------------------------------------
// Sender rights.

bool SenderActsFor(const CGameState& state, int32_t slot, uint32_t merchant) {
    // The host may act for any merchant, and the number is not checked here, so a handler still
    // has to test that the merchant exists.
    if (slot == kHostSlot) return true;
    if (slot < 0 || slot >= kSlotCount) return false;
    const uint16_t played = state.slotMerchant[static_cast<size_t>(slot)];
    // The first test is needed because a slot without a merchant holds kNoSlotMerchant, and a
    // command naming that very number would otherwise match it.
    return played != kNoSlotMerchant && played == merchant;
}

bool SenderActsFor(const CGameState& state, const CGameCommand& cmd, uint32_t merchant) {
    return SenderActsFor(state, cmd.sender, merchant);
}

// ---------------------------------------------------------------------------
// Names.

namespace {
struct NamedId {
    int32_t id;
    std::string_view name;
};

// Several ids can share a name, as 25 and 26 do, so a name does not lead back to one id. Ids left
// out, such as 20 and 115, come out as "?".
constexpr NamedId kNames[] = {
    {0, "SailShip"}, {1, "SellFromShip"}, {2, "BuyToShip"}, {3, "RepairShip"},
    {4, "HireSailors"}, {5, "DismissSailors"}, {6, "HireCaptain"}, {7, "DismissCaptain"},
    {8, "TransferOfficeGoods"}, {9, "TransferOfficeWeapons"}, {10, "RemoveShip"}, {11, "SailTo"},
    {12, "UpgradeShip"}, {13, "SetPirateFlag"}, {14, "ChaseShip"}, {15, "SwapCaptains"},
    {16, "MoveSailors"}, {17, "MoveWeapons"}, {18, "TrainCaptain"}, {19, "CaptainLeaves"},
    {21, "CreateConvoy"}, {22, "DissolveConvoy"}, {23, "LeaveConvoy"}, {24, "JoinConvoy"},
    {25, "ConvoyTrade"}, {26, "ConvoyTrade"}, {27, "TransferConvoyGoods"}, {28, "SailConvoy"},
    {29, "RepairConvoy"}, {30, "StartExpedition"}, {31, "SetExpeditionOrder"},
    {32, "ScheduleConvoyDeparture"}, {33, "OrderBuilding"}, {34, "OrderBuilding"},
    {35, "LayOutWallRing"}, {36, "ExtendWalls"}, {37, "StartTownProject"}, {38, "DemolishBuilding"},
    {39, "SupplyBuildingMaterials"}, {40, "SellBuilding"}, {41, "GrantLoan"}, {42, "SettleLoan"},
    {43, "TradeShares"}, {44, "OrderShip"}, {45, "NameShip"}, {46, "NameShip"},
    {47, "CancelShipOrder"}, {48, "DonateGoods"}, {49, "DonateMoney"}, {50, "FundProject"},
    {51, "BidAtAuction"}, {52, "JoinAuction"}, {53, "PlaceHotseatBid"}, {54, "AuctionShip"},
    {55, "GuildMembership"}, {56, "ScheduleAuction"}, {57, "TakeBath"}, {58, "SendLandConvoy"},
    {59, "DeliverTaskGoods"}, {60, "AuctionBuilding"}, {61, "AcceptDeliveryContract"},
    {62, "MoveHome"}, {63, "AldermanElectionVote"}, {64, "DisbandGuardUnit"}, {65, "FormGuardUnit"},
    {66, "BribeCouncillor"}, {67, "WinCouncillor"}, {68, "OfferPatrolShip"},
    {69, "SetMayorCandidate"}, {70, "AppointMayor"}, {71, "TownTreasury"}, {72, "TaxProposal"},
    {73, "CouncilVote"}, {74, "LeagueVote"}, {75, "AcceptAldermanTask"}, {76, "BuyNews"},
    {77, "TraderDeal"}, {78, "HirePirate"}, {79, "ThiefDeal"}, {80, "ArmsDealerDeal"},
    {81, "DeliverSupplies"}, {82, "TavernPersonDone"}, {83, "TravellerDeal"},
    {84, "ReplyTavernMission"}, {85, "BuyMapFragment"}, {86, "SmithyTrade"},
    {87, "SetSmithyPriority"}, {88, "SellFromOffice"}, {89, "BuyToOffice"},
    {90, "SetBusinessProductivity"}, {91, "SetOfficeOrder"}, {92, "TradeArsenal"},
    {93, "BuildOffice"}, {94, "HireAdministrator"}, {95, "MakeOffer"}, {96, "FixWeddingDate"},
    {97, "HoldFestival"}, {98, "SetHouseRent"}, {99, "SetOfficeGuards"}, {100, "ScheduleBurglary"},
    {101, "ResetComputerMerchant"}, {102, "SetOfficeGoodSwitch"}, {103, "SetAdministratorPay"},
    {104, "SetRouteActive"}, {105, "SetStopOrder"}, {106, "AddRouteStop"}, {107, "EditRouteStop"},
    {108, "NewRoute"}, {109, "SetStopFlags"}, {110, "MarkLetterRead"}, {111, "DeleteLetter"},
    {112, "SetLetterSettings"}, {113, "ApplyLetterSettings"}, {114, "PayBroker"},
    {116, "SetMissionVariable"}, {117, "CloseOffer"}, {118, "AcceptMission"}, {119, "SettleLoan"},
    {120, "StartWeather"}, {121, "SetFeaturedGoods"}, {122, "AddTraveller"},
    {123, "SetCreditOffer"}, {124, "StartPlague"}, {125, "StartFire"}, {126, "ScheduleTownLogic"},
    {127, "FreezeTowns"}, {128, "SetAccusationDraw"}, {129, "Accuse"}, {130, "SpawnMissionPirate"},
    {131, "SchedulePepper"}, {132, "ScheduleLeagueReason"}, {133, "AddAldermanTask"},
    {134, "CheckAldermanTasks"}, {135, "BirthOfChild"}, {136, "GivePresent"},
    {137, "SellGoodsToPrince"}, {138, "AddRequest"}, {139, "AddContract"}, {140, "AcceptContract"},
    {141, "DeliverContract"}, {142, "StartSiege"}, {143, "LevySiegeTax"}, {144, "AnswerSiege"},
    {145, "CaptureShip"}, {146, "FireBroadsides"}, {147, "OrderAttack"}, {148, "BattleTimeStep"},
    {149, "OrderMove"}, {150, "BattleDecision"}, {151, "OrderBoard"}, {152, "OrderSails"},
    {153, "AttackShip"}, {154, "OrderStrike"}, {155, "OrderFlee"}, {159, "BattleWitnesses"},
    {160, "EndBattle"}, {162, "SetLobbySlotInfo"}, {163, "AddChatLine"}, {164, "SetLobbySlots"},
    {165, "ResetLobbySlot"}, {166, "SetSlotMerchants"}, {167, "CreatePlayerMerchant"},
    {168, "ChooseSlotMerchant"}, {169, "StartPlayerMerchant"}, {170, "AppendFirstName"},
    {171, "AppendFamilyName"}, {172, "SetGameRules"}, {173, "SetupExpeditionTarget"},
    {174, "AddTownWorkshop"}, {175, "FoundTown"}, {176, "SetTownNames"},
    {177, "CreateComputerMerchants"}, {178, "AddTownMerchant"}, {179, "CreateExtraMerchants"},
    {180, "CreatePirateNests"}, {181, "LaunchNestPirates"}, {182, "RegisterCustomNames"},
    {183, "NewGameStart"}, {184, "RequestSyncCheck"}, {185, "SyncDetail"}, {186, "SyncDetail"},
    {187, "SyncDetail"}, {188, "SyncDetail"}, {189, "ReportSyncFailure"}, {190, "SyncDetail"},
    {191, "SetShipGroup"}, {192, "LoadMissions"},
    {193, "EnterSeveralPlayersMode"}, {194, "SaveGame"}, {195, "RequestLobbyInfo"},
    {196, "AdvanceTime"}, {197, "TransferAck"}, {198, "GameReady"}, {199, "PlayerLeft"},
    {200, "SetTimeParams"}, {201, "StepSpeed"}, {202, "StopTime"}, {203, "MapSetupEntry"},
    {204, "MapTownName"}, {205, "ChatLine"}, {206, "LoginPiece"}, {207, "LobbyKeepAlive"},
    {208, "JoinRefused"}, {209, "RequestPlayerList"}, {210, "PlayerListEntry"},
    {211, "PlayerDisconnected"}, {212, "SyncReport"},
};
} // namespace

std::string_view GameCommandName(int32_t id) {
    // A plain search through the list, so the entries need no particular order and may have gaps.
    for (const NamedId& n : kNames)
        if (n.id == id) return n.name;
    return "?";
}

const CShip* UsedShip(const CGameState& state, int64_t index) {
    // Tested in 64 bits before the cast below: 65536 narrowed to 16 bits would become ship 0. A
    // slot within range that is not in use also gives null.
    if (index < 0 || index >= state.ships.ShipCount()) return nullptr;
    const CShip* s = state.ships.GetShip(static_cast<uint16_t>(index));
    return s && s->IsUsed() ? s : nullptr;
}

// The wide signed type lets a raw command value be tested as it is: a negative number fails the
// first comparison instead of turning into a large index.
bool IsTown(const CGameState& state, int64_t town) { return town >= 0 && town < state.world.GetTownCount(); }

bool IsMerchant(const CGameState& state, int64_t merchant) {
    // Tells only that the index is in range, nothing about the merchant's kind or who plays him.
    return merchant >= 0 && merchant < state.world.GetMerchantCount();
}

} // namespace velmora
