#pragma once
// What the simulation asks of the screens: news lines, event pictures, letters
// shown, fast time stopped for an event. The simulation never includes a
// screen header; it calls this narrow interface. The default does nothing, so
// the model runs headless; the game screen installs the real one and tests
// install recorders.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace velmora {

class CGameCommand;

// A piece of a wall ring as the town view previews it: its cell, its kind
// (54 a wall piece, 55 and 56 gates) and its piece code.
struct WallPreviewPiece {
    uint8_t row, col, kind, code;
};

// Where a besieging army's figures walk next: the outlying building it
// burns, the first passage tile of the breach, the assembly tile before the
// breach, the gathering tile inside a taken town, the tile where its road
// enters the map, or nowhere new (only the camp changes).
enum class SiegeTarget : uint8_t { kBurn, kPassage, kAssembly, kGathering, kEntry, kNone };

class IGameView {
public:
    virtual ~IGameView() = default;

    // A line of news on the game screen (CP1252 text).
    virtual void AddNews(std::string_view /*text*/) {}
    virtual void AddTickerLine(std::string_view /*text*/) {}
    // A merchant is concerned by an event: fast time stops for him.
    virtual void InterruptForEvent(uint16_t /*merchant*/) {}
    // The same for a happening at sea or in a town: `kind` says what (8: a
    // ship stopped at sea), (x, y) where on the chart, `ship` which ship.
    virtual void InterruptForEvent(uint16_t merchant, int /*a*/, int /*x*/, int /*y*/, int /*kind*/,
                                   uint16_t /*ship*/) {
        InterruptForEvent(merchant);
    }

    // Letters: whether the game screen is up (letters are announced only
    // then), whether a shown sea battle or its pending question holds the
    // announcements back, the letter bell, and the news icon beside the
    // ticker.
    virtual bool GameScreenShown() const { return false; }
    virtual bool LettersHeldBack() const { return false; }
    virtual void PlayLetterBell() {}
    virtual void ShowNewsIcon() {}

    // Ships: the ship side menu and the fleet list forget a removed ship
    // (the side menu closes its page or takes the ship out of its group; the
    // list drops it when the reason is 23, a deleted record), and the side
    // menu closes the page of a removed convoy. The sea chart sizes its
    // per-ship route drawings and drops the drawing of one ship's route.
    virtual void OnShipRemoved(uint16_t /*ship*/, int /*reason*/) {}
    virtual void OnConvoyRemoved(uint16_t /*convoy*/) {}
    // The ships the local player has selected in the ship side menu (with
    // `allMembers`, every member of a selected convoy, else its current one);
    // `kind` receives the selection's kind byte. The list belongs to the menu
    // and changes when the selection does.
    virtual std::span<const uint16_t> GetSelectedShips(uint8_t* kind, bool /*allMembers*/) const {
        if (kind) *kind = 0;
        return {};
    }
    // Ships left the chart (a convoy set out on an expedition): the ship side
    // menu reads its selection again when it shows ships.
    virtual void RefreshShipSelection() {}
    // A ship's automatic route was started, stopped or reordered: the ship
    // side menu redraws its route rows when it shows the ship or its convoy.
    virtual void RouteChanged(uint16_t /*ship*/) {}
    // The ship was to start its route but has work at none of its stops (no
    // good to buy, to sell from its hold or to move to or from an office):
    // its owner is told why it stays in port.
    virtual void RouteCannotStart(uint16_t /*ship*/) {}
    // Opens the messages side menu on the local player's first unread letter.
    virtual void ShowFirstUnread() {}

    // The discovery chart changed: the guild window, when it is open, draws
    // it again.
    virtual void GuildMapChanged() {}
    // The foreign places' contracts changed: the guild's contract page, when
    // it is open, shows them again.
    virtual void GuildContractsChanged() {}
    virtual void ResizeShipRoutes(uint16_t /*shipCount*/) {}
    virtual void FreeShipRoute(uint16_t /*ship*/) {}
    // The sea chart draws itself whole again: a sea hazard came, went or
    // passed out of sight.
    virtual void RedrawSeaChart() {}
    // The harbour traffic of the shown town: a ship leaves, arrives, or is
    // taken off the harbour.
    virtual void ShipDeparts(uint16_t /*ship*/) {}
    virtual void ShipArrives(uint16_t /*ship*/) {}
    virtual void RemoveHarbourShip(uint16_t /*ship*/) {}
    // A ship (with its convoy) comes to lie at its berth without sailing
    // in, and a town's harbour is shown anew after a convoy changed.
    virtual void PlaceAtBerth(uint16_t /*ship*/) {}
    virtual void RebuildHarbour(uint8_t /*town*/) {}
    // Sightings at sea: the chart keeps drawing a ship that was in sight,
    // the overview map marks a chart position, and the sighting sound of
    // `kind` plays at a chart position.
    virtual void ChartShipSeen(uint16_t /*ship*/) {}
    virtual void MarkOverviewPosition(int /*x*/, int /*y*/) {}
    virtual void PlaySightingSound(int /*kind*/, int /*x*/, int /*y*/) {}

    // The town view, when it shows the town: a building site was laid out
    // (its object type, built 0 of 100), or a building changed its kind.
    virtual void TownSitePlaced(uint8_t /*town*/, uint8_t /*row*/, uint8_t /*col*/, uint8_t /*objectType*/) {}
    virtual void TownBuildingChanged(uint8_t /*town*/, uint16_t /*item*/) {}
    // The town view's objects by (row, col) as the town keeps them: whether
    // it shows the town; an object placed (its object type and two
    // parameters, the second's low byte the owner); a building site's
    // progress (`done` of `total`); an object taken away.
    virtual bool ShowsTown(uint8_t /*town*/) const { return false; }
    virtual void PlaceTownObject(uint8_t /*town*/, uint8_t /*row*/, uint8_t /*col*/, uint8_t /*objectType*/,
                                 int32_t /*first*/, int32_t /*second*/) {}
    virtual void ShowConstruction(uint8_t /*town*/, uint8_t /*row*/, uint8_t /*col*/, int32_t /*done*/,
                                  int32_t /*total*/) {}
    virtual void RemoveTownObject(uint8_t /*town*/, uint8_t /*row*/, uint8_t /*col*/) {}
    // A land wagon's carriage in the town view, when it shows the town: one
    // sets out for the gate for wagon event `event`, or the wagon's carriage
    // is let go (it drives off unless it is turning round).
    virtual void AddWagonCarriage(uint8_t /*town*/, uint16_t /*event*/) {}
    virtual void ReleaseWagonCarriage(uint8_t /*town*/, uint16_t /*event*/) {}
    // A building of the town burns: the object at the cell is told how much
    // fire is left (`state` of `range`, `mode` 1 for a fire).
    virtual void SendToObjectAt(uint8_t /*town*/, uint8_t /*row*/, uint8_t /*col*/, int32_t /*state*/,
                                int32_t /*range*/, int32_t /*mode*/) {}
    // The preview of a wall ring the build menu offers or the town plans:
    // a wall piece's own object, a gate with its two towers; no pieces
    // clear the preview.
    virtual void SetWallPreview(uint8_t /*town*/, std::span<const WallPreviewPiece> /*pieces*/) {}
    // The event window presents event `type` with its two numbers (a
    // merchant, a town, a ship, a name...) and, for a mission's own picture,
    // its heading and body; it waits in the window's queue while another
    // event is shown.
    virtual void ShowEventPicture(int /*type*/, int /*first*/, int /*second*/, std::string_view /*heading*/ = {},
                                  std::string_view /*body*/ = {}) {}
    // The shared text parchment shows a text to the player at this machine.
    virtual void ShowTextParchment(std::string_view /*text*/) {}
    // The game has ended: this machine's request for fast time is dropped.
    virtual void ClearFastTimeRequest() {}
    // The machines of a network game drifted apart: every open parchment
    // closes and the shared text parchment shows the notice (CP1252).
    virtual void ShowSyncFailure(std::string_view /*text*/) {}

    // The local merchant was elected the league's alderman: the session
    // keeps the record of the won game.
    virtual void RecordLastWon() {}

    // A trading office is being built: `daysDone` of its 40 days have passed.
    // The town view shows the progress when it shows the town and the office
    // is its player's.
    virtual void OfficeConstructionProgress(uint16_t /*owner*/, uint8_t /*town*/, int /*daysDone*/) {}
    // A trading office was founded: the local player's chart marks the town
    // and the town view draws the office when it shows the town.
    virtual void KontorFounded(uint16_t /*kontor*/) {}
    // The harbour traffic of the shown town, every tick.
    virtual void HarbourTrafficTick() {}

    // The session: a game was loaded (the screens drop what they showed of
    // the old one, such as the sea chart's marks); a time step's ticks ran
    // (the ships' chart positions and the local player's contacts); the next
    // pending notice of several players at one machine (true when it gave
    // the turn to a merchant); the local merchant's running battle is shown.
    virtual void GameLoaded() {}
    virtual void AfterTimeStep() {}
    virtual bool ShowNextPendingNotification() { return false; }
    virtual void ShowOwnBattle() {}
    // The guild window learns that the auction state was reset.
    virtual void AuctionStateReset() {}
    // The guild's auction room: a knocked-down article's line (buyer 255
    // none; kind 0 a ship, 1 a building), the running auction changed, and
    // the article's page closed.
    virtual void AddAuctionLine(uint8_t, uint16_t, int32_t, uint8_t, uint8_t) {}
    virtual void RefreshAuctionRoom() {}
    virtual void OnAuctionItemSold() {}

    // Interruptions and turns. Whether the sea chart and the town view
    // exist, whether the sea overview map and the chart are showing; the
    // chart centred on a point; the chart shown (visible and enabled, the
    // town view hidden) and centred; a town shown in the town view with the
    // view's four switches; the town view shown for a player's turn (visible
    // and enabled, the chart hidden, redrawn, the statistics menu closed);
    // the game screen switched to its sea-chart view; the ship menu opened on
    // one ship with a selection kind; the right-hand ticker's newest line
    // removed; the chart's office marks replaced by the towns given; the
    // shared text parchment and the turn text shown on it.
    virtual bool HasChartAndTownView() const { return false; }
    virtual bool OverviewMapVisible() const { return false; }
    virtual bool SeaChartVisible() const { return false; }
    virtual void CenterChart(int /*x*/, int /*y*/) {}
    virtual void ShowChartAt(int /*x*/, int /*y*/) {}
    virtual void ShowTown(uint8_t /*town*/, int /*a*/, int /*b*/, int /*c*/, int /*d*/) {}
    virtual void ShowTownForTurn(uint8_t /*town*/) {}
    virtual void SetSeaChartView() {}
    virtual void OpenShipMenu(uint16_t /*ship*/, uint8_t /*kind*/) {}
    virtual void RemoveLastTickerLine() {}
    virtual void MarkOfficeTowns(std::span<const uint8_t> /*towns*/) {}
    virtual bool TextParchmentVisible() const { return false; }
    virtual void ShowTurnParchment(std::string_view /*text*/) {}

    // A parchment closed: the town view redraws the whole of itself and the
    // sea chart forgets a drag that began under the parchment.
    virtual void RedrawTownView() {}
    virtual void ClearChartDrag() {}

    // Sea battles: the town view turns into a battle's open sea of at least
    // that size and is shown instead of the chart; the chart marks a battle
    // at a chart point (centred on it) or drops the mark; the shared text
    // parchment shows a battle's short information, plain and closable, at
    // the width (true when shown) and is closed (result 0); a battle's
    // sprite in the town view is let go.
    virtual void ShowBattleArea(uint32_t /*width*/, uint32_t /*height*/) {}
    // The town view shows the harbour of a town or settlement (the battle's
    // place) for an attack on it.
    virtual void ShowBattleHarbour(uint8_t /*place*/) {}
    virtual void AddBattleMarker(uint16_t /*battle*/, int32_t /*x*/, int32_t /*y*/) {}
    virtual void RemoveBattleMarker(uint16_t /*battle*/) {}
    virtual bool ShowBattleInfo(std::string_view /*text*/, uint16_t /*width*/) { return false; }
    // The same for a battle of the local person, with one answer button
    // (result 10 when it closed the parchment) that hands him the command.
    virtual bool ShowBattleInfoWithButton(std::string_view text, uint16_t width, std::string_view /*button*/) {
        return ShowBattleInfo(text, width);
    }
    virtual void CloseTextParchment() {}
    virtual void ReleaseBattleSprite(uint32_t /*sprite*/) {}
    // A sea battle asks the local person whether he steers his ships: the
    // attack message on the shared text parchment, framed and not closable,
    // with one answer button (true when shown). The shared parchment's last
    // result: 0 closed without an answer, 10 + i answer button i. A reef or
    // rock of the shown battle's sea at its tile column and row, with its
    // size.
    virtual bool ShowBattleQuestion(std::string_view /*text*/, std::string_view /*button*/) { return false; }
    virtual int TextParchmentResult() const { return 0; }
    // A battle's message to the local person on the shared text parchment,
    // framed and closable, without buttons.
    virtual void ShowBattleMessage(std::string_view /*text*/) {}
    virtual void AddBattleReef(int /*column*/, int /*row*/, uint16_t /*width*/, uint16_t /*height*/) {}
    virtual void AddBattleRock(int /*column*/, int /*row*/, uint16_t /*width*/, uint16_t /*height*/) {}
    // Effects of the shown sea battle at a point of the town view (the
    // area's y already scaled as the view shows it): a gun's muzzle flash
    // (`frame`: the muzzle's height × 65536 plus the flash of a firearm or a
    // thrower; `direction` the flash's facing), a ball falling in at the end
    // of its flight (the view splashes it on water or raises dust on land,
    // with their sounds), and a sound of the battle's sound lists.
    virtual void BattleMuzzleFlash(int32_t /*x*/, int32_t /*y*/, uint32_t /*frame*/, uint8_t /*direction*/) {}
    virtual void BattleShotLands(int32_t /*x*/, int32_t /*y*/) {}
    virtual void PlayBattleSound(uint32_t /*soundList*/, int32_t /*x*/, int32_t /*y*/) {}

    // A watched battle steered by the local person: whether a battle key
    // (`BattleKey`) was pressed since last asked (asking clears it); the top
    // screen's tooltip hidden; the ship menu showing an ordered sail level;
    // a ship's sprite made (sprite 0) or moved, returning it (0 none; the
    // view turns the figure once the heading differs by 3 steps or more); a
    // course arrow from a ship's sprite; an effect sprite at a point
    // (`frame` as the sprites' frame value); the animation phase of a
    // sprite; a sprite moved; a drifting wave sprite with its velocity and
    // wrap-around size, its drift changed, drawn in a pass; a ball's sprite
    // made or moved with its height over the water.
    virtual bool TakeBattleKey(uint8_t /*key*/) { return false; }
    virtual void HideToolTip() {}
    virtual void ShowBattleSails(uint8_t /*level*/) {}
    virtual uint32_t ShowBattleShip(uint32_t /*sprite*/, int32_t /*x*/, int32_t /*y*/, uint8_t /*shipClass*/,
                                    uint8_t /*sails*/, uint16_t /*ship*/, uint8_t /*direction*/) {
        return 0;
    }
    virtual void ShowCourseArrow(uint32_t /*sprite*/, int32_t /*fromX*/, int32_t /*fromY*/, int32_t /*toX*/,
                                 int32_t /*toY*/, bool /*fixed*/) {}
    virtual uint32_t AddBattleEffect(int32_t /*x*/, int32_t /*y*/, uint32_t /*frame*/, uint8_t /*direction*/) {
        return 0;
    }
    virtual int BattleSpritePhase(uint32_t /*sprite*/) const { return 0; }
    virtual void MoveBattleSprite(uint32_t /*sprite*/, int32_t /*x*/, int32_t /*y*/) {}
    virtual uint32_t AddSeaEffect(int32_t /*x*/, int32_t /*y*/, int32_t /*vx*/, int32_t /*vy*/, uint32_t /*wrapWidth*/,
                                  uint32_t /*wrapHeight*/) {
        return 0;
    }
    virtual void SetSeaEffectDrift(uint32_t /*effect*/, int32_t /*vx*/, int32_t /*vy*/) {}
    virtual void DrawSeaEffect(uint32_t /*effect*/, int /*pass*/) {}
    // The view's smoke option, and the game clock that paces the smoke.
    virtual bool BattleSmokeShown() const { return false; }
    virtual uint32_t GameClockMs() const { return 0; }
    virtual uint32_t ShowBattleBall(uint32_t /*sprite*/, int32_t /*x*/, int32_t /*y*/, int32_t /*height*/,
                                    uint8_t /*direction*/) {
        return 0;
    }
    // The view the screens keep of a battle: a battle shown from its start
    // gets its waves; the shown battle's wind changed; after a step of a
    // battle, the local person's move order still pending goes out again
    // (its commands appended to `orders`, `waiting` commands already
    // queued); his decision whether he steers drops it; and the shown
    // battle goes back to the computer when he leaves the game.
    virtual void CreateBattleWaves(uint16_t /*battle*/) {}
    virtual void BattleWindChanged(uint16_t /*battle*/) {}
    virtual void RepeatMoveOrder(uint16_t /*battle*/, uint32_t /*waiting*/, std::vector<CGameCommand>& /*orders*/) {}
    virtual void DropMoveOrder(uint16_t /*battle*/) {}
    virtual void ReleaseShownBattle() {}

    // A town was founded during play: the sea chart grows its per-town
    // marks and the sea overview map lists the new town.
    virtual void TownFounded(uint8_t /*town*/) {}

    // The league's tasks moved on: the town hall's window, while it shows,
    // paints itself again.
    virtual void RefreshTownHall() {}

    // A besieging army, told whatever the town view shows; the view reads
    // the army from the game and never writes it. The siege of the town
    // began; the army's figures head for a new target (`building` the item
    // to burn for `SiegeTarget::kBurn`) with the camp shown or hidden; the
    // gate gun under fire was lost (its smoke and flames go); the army's
    // tick ran (the view's clock, the guns' fire and the health bars follow).
    virtual void SiegeStarted(uint8_t /*town*/) {}
    virtual void SiegeTargetChanged(uint8_t /*town*/, SiegeTarget /*target*/, uint32_t /*building*/,
                                    bool /*campShown*/) {}
    virtual void SiegeGunLost(uint8_t /*town*/) {}
    virtual void SiegeArmyTicked(uint8_t /*town*/) {}
};

// The installed view; never null (a do-nothing view until one is installed).
IGameView& GameView();
// Installs a view (null restores the do-nothing one); returns the previous.
IGameView* SetGameView(IGameView* view);

} // namespace velmora
