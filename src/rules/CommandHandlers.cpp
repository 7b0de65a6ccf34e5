// The list of handler groups. Each group keeps its handlers beside the rules
// they carry out and registers them here with one line, so that adding a
// group never means editing a big switch:
//
//     void RegisterMarketCommands(CCommandTable& table);   // declaration
//     ...
//     RegisterMarketCommands(table);                       // in the list
//
// A group registers each id once; `CCommandTable::Register` refuses a second
// claim, and the command-table test checks that every group's ids landed.

#include "rules/GameCommand.h"

namespace velmora {

// Handler groups, in id order of their first command.
void RegisterSailCommands(CCommandTable& table);
void RegisterShipyardCommands(CCommandTable& table);
void RegisterConvoyCommands(CCommandTable& table);
void RegisterMarketCommands(CCommandTable& table);
void RegisterCrewCommands(CCommandTable& table);
void RegisterWeaponCommands(CCommandTable& table);
void RegisterChurchCommands(CCommandTable& table);
void RegisterOfficeCommands(CCommandTable& table);
void RegisterAutoRouteCommands(CCommandTable& table);
void RegisterLetterCommands(CCommandTable& table);
void RegisterMerchantCommands(CCommandTable& table);
void RegisterPlayerCommands(CCommandTable& table);
void RegisterLeagueTaskCommands(CCommandTable& table);
void RegisterAldermanTaskCommands(CCommandTable& table);
void RegisterTownFoundingCommands(CCommandTable& table);
void RegisterNewGameCommands(CCommandTable& table);
void RegisterSeaHazardCommands(CCommandTable& table);
// Letters' answers, offers and loans; the world's happenings.
void RegisterAnswerCommands(CCommandTable& table);
void RegisterHappeningCommands(CCommandTable& table);
// The town hall, the bath house and the league; the tavern's persons.
void RegisterTownOfficeCommands(CCommandTable& table);
void RegisterTavernCommands(CCommandTable& table);
// The town's and the merchants' dealings with the prince; his sieges.
void RegisterPrinceCommands(CCommandTable& table);
// The battles: the battle clock's steps.
void RegisterBattleCommands(CCommandTable& table);
// Sea battles: the attack, the steering question, the witnesses.
void RegisterSeaBattleCommands(CCommandTable& table);
void RegisterCaptureCommands(CCommandTable& table);
void RegisterBattleOrderCommands(CCommandTable& table);
// The bank, the guild and the stables; buildings, town works and the guard.
void RegisterBankCommands(CCommandTable& table);
void RegisterBuildingCommands(CCommandTable& table);
// The lobby's slots, names and chat before a network game starts.
void RegisterLobbyCommands(CCommandTable& table);
// The network game's sync check and its failure notice.
void RegisterSyncCheckCommands(CCommandTable& table);

void InstallGameCommandHandlers(CCommandTable& table) {
    RegisterSailCommands(table);
    RegisterShipyardCommands(table);
    RegisterConvoyCommands(table);
    RegisterMarketCommands(table);
    RegisterCrewCommands(table);
    RegisterWeaponCommands(table);
    RegisterChurchCommands(table);
    RegisterOfficeCommands(table);
    RegisterAutoRouteCommands(table);
    RegisterLetterCommands(table);
    RegisterMerchantCommands(table);
    RegisterPlayerCommands(table);
    RegisterLeagueTaskCommands(table);
    RegisterAldermanTaskCommands(table);
    RegisterTownFoundingCommands(table);
    RegisterNewGameCommands(table);
    RegisterSeaHazardCommands(table);
    RegisterAnswerCommands(table);
    RegisterHappeningCommands(table);
    RegisterTownOfficeCommands(table);
    RegisterTavernCommands(table);
    RegisterPrinceCommands(table);
    RegisterBattleCommands(table);
    RegisterSeaBattleCommands(table);
    RegisterCaptureCommands(table);
    RegisterBattleOrderCommands(table);
    RegisterBankCommands(table);
    RegisterBuildingCommands(table);
    RegisterLobbyCommands(table);
    RegisterSyncCheckCommands(table);
}

} // namespace velmora
