// The list of event handler groups. Each group keeps its handlers beside the
// rules they carry out and registers them here with one line:
//
//     void RegisterLoanEvents(CEventHandlerTable& table);   // declaration
//     ...
//     RegisterLoanEvents(table);                            // in the list
//
// A type whose handler is not registered waits a day at a time in the queue
// (see DispatchEvents); the dispatcher carries out the types that need no
// handler of their own (new sailors, the end of a town ban, new businesses).

#include "rules/AldermanTasks.h"
#include "rules/Auctions.h"
#include "rules/BuildingFires.h"
#include "rules/Burglary.h"
#include "rules/CaptainEvents.h"
#include "rules/CompanyShares.h"
#include "rules/ControlEvent.h"
#include "rules/CouncilSessions.h"
#include "rules/Elections.h"
#include "rules/EventDispatch.h"
#include "rules/Expeditions.h"
#include "rules/GameGoals.h"
#include "rules/LandWagons.h"
#include "rules/LeagueActions.h"
#include "rules/Loans.h"
#include "rules/MerchantDecide.h"
#include "rules/MerchantGrowth.h"
#include "rules/MerchantOffers.h"
#include "rules/MissionScript.h"
#include "rules/MoneyLenders.h"
#include "rules/SpiceAndRequests.h"
#include "rules/TownCatastrophes.h"
#include "rules/TownDevelopment.h"
#include "rules/TownGrievances.h"
#include "rules/TownSeasons.h"
#include "rules/Travellers.h"
#include "rules/Trials.h"
#include "rules/Weather.h"
#include "rules/Weddings.h"

namespace velmora {

// Handler groups, in the order of their first event type.

void InstallEventHandlers(CEventHandlerTable& table) {
    RegisterLoanEvents(table);
    table.SetHandler(EREIGNIS_HANDLER, RunMerchantEvent);
    RegisterAldermanTaskEvents(table);
    RegisterLeagueActionEvents(table);
    // Elections, the league diet, council sessions, levies and grievances.
    RegisterElectionEvents(table);
    RegisterCouncilSessionEvents(table);
    // The control event, the captains' events, spice and town requests.
    RegisterControlEvent(table);
    RegisterCaptainEvents(table);
    RegisterSupplyEvents(table);
    // Company shares and the money lenders.
    RegisterShareEvents(table);
    RegisterMoneyLenderEvents(table);
    // Auctions and offers between merchants.
    RegisterAuctionEvents(table);
    RegisterOfferEvents(table);
    // Town happenings: shipyard week, festivals, harvests, fires, grievances.
    RegisterTownSeasonEvents(table);
    RegisterBuildingFireEvents(table);
    RegisterTownGrievanceEvents(table);
    // The computer merchants' growth, the towns' development, weddings and
    // the game's goal.
    RegisterMerchantGrowthEvents(table);
    RegisterTownDevelopmentEvents(table);
    RegisterWeddingEvents(table);
    RegisterGameGoalEvents(table);
    // Missions.
    RegisterMissionEvents(table);
    // Plague and fire in the towns, the weather and the ports' ice.
    RegisterTownCatastropheEvents(table);
    RegisterWeatherEvents(table);
    // Tavern dealings: land wagons, burglaries and trials, travellers and
    // supply contracts.
    RegisterLandWagonEvents(table);
    // Expeditions beyond the chart.
    RegisterExpeditionEvents(table);
    RegisterBurglaryEvents(table);
    RegisterTrialEvents(table);
    RegisterTravellerEvents(table);
}

} // namespace velmora
