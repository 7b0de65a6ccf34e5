// What a joining player receives: the map setup of a new game, or a saved
// game's images in chunks with their confirmations; first packet by packet,
// then over real sockets on 127.0.0.1 (free ports, so these run side by
// side).

#include "session/GameTransfer.h"

#include "common/ByteStream.h"
#include "kit/HostedGame.h"
#include "kit/Lockstep.h"
#include "kit/SmallGame.h"
#include "rules/GameCommand.h"
#include "session/Compressor.h"
#include "session/GameSession.h"
#include "session/MapSetup.h"
#include "session/NetTransport.h"
#include "sim/GameState.h"
#include "world/GameSettings.h"
#include "world/World.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace velmora;

namespace {

// Sends images and a map setup to a receiver and checks what arrives, what is confirmed and what
// is refused. The first tests cut an image into packets with ImageChunkPacket and hand them in
// order to one CTransferReceiver, whose state carries over from the saved game to the statistics
// that must follow it. The map setup goes the same way as command blocks read back into a second
// CMapSetup. The socket tests keep a host and a client session in one process, so a pump has to
// step both by the same clock until the awaited state shows.
std::vector<uint8_t> PatternImage(size_t size) {
    std::vector<uint8_t> image(size);
    // The cast keeps the low byte, so the values run 1, 8, 15 and so on: byte 36 is 253, and byte
    // 37 would be 260 and becomes 4.
    for (size_t i = 0; i < size; ++i) image[i] = static_cast<uint8_t>(i * 7 + 1);
    return image;
}

// The packets of an image, as the host sends them, with their kind.
std::vector<std::vector<uint8_t>> TransferChunks(uint16_t kind, const std::vector<uint8_t>& image) {
    std::vector<std::vector<uint8_t>> out;
    uint32_t offset = 0;
    // Offset 0 is both the start of the image and the sign that nothing is left, so the test has
    // to come after the first packet. A 2048-byte image goes round twice, a 1024-byte one once.
    do {
        uint32_t next = 0;
        out.push_back(ImageChunkPacket(kind, image, offset, next));
        offset = next;
    } while (offset != 0);
    return out;
}

// A game of 40 towns and 45 merchants as its save and statistics files.
struct SavedFiles {
    std::vector<uint8_t> save, statistics;
};
// Builds the game in a session of its own and returns both parts compressed, in the form in which
// the host keeps them for joining players. The maker ends with this function, so nothing but the
// bytes links the host to this game.
SavedFiles FortyTownFiles() {
    CGameSession maker;
    maker.Reset();
    maker.OpenLocalGame(kSessionSingle | kSessionRunning);
    maker.ResetGameState();
    CGameState& game = maker.MutableState();
    game.world.Clear(1345 * kTicksPerYear + 59 * kTicksPerDay);
    for (int t = 0; t < 40; ++t) game.world.AppendTown(static_cast<uint8_t>(t), static_cast<uint8_t>(t), game.names);
    // With 45 merchants on 40 towns the remainder wraps: merchants 40 to 44 share towns 0 to 4
    // with merchants 0 to 4. Merchant 0 gets flag 0, the others 1.
    for (int m = 0; m < 45; ++m) {
        game.world.AddMerchant(static_cast<uint8_t>(m % 40), m == 0 ? 0 : 1, 1, 2);
        game.world.FindKontor(static_cast<uint16_t>(m), static_cast<uint16_t>(m % 40), true);
    }
    game.world.FinishSetup(3);
    // Merchant 30 was a player's: whoever loads the game hands him over.
    game.world.GetMerchant(30)->computerFlags = 0;
    ByteWriter image, statistics;
    maker.SaveGameState(game, image);
    game.statistics.Save(statistics);
    CCompressor compressor;
    // Save and statistics are compressed one by one, because they travel as two transfers and are
    // loaded by separate calls.
    return {compressor.Compress(image.Data()), compressor.Compress(statistics.Data())};
}

} // namespace

TEST(GameTransfer, ChunksAndConfirmationsOneTable) {
    // A chunk holds 1024 image bytes, so 4097 bytes need a fifth chunk for the last one. A saved
    // game is confirmed at each fourth chunk and at its last: 9000 bytes make nine chunks with
    // confirmations after 4, 8 and 9. When the last chunk is itself a fourth or comes earlier,
    // there is one confirmation for it, as with 2048 bytes.
    struct Case {
        size_t size;
        size_t chunks;
        std::vector<size_t> acknowledged; // chunk numbers, from 1
    } cases[] = {
        {2048, 2, {2}}, {4097, 5, {4, 5}}, {1024, 1, {1}}, {9000, 9, {4, 8, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::vector<uint8_t> save = PatternImage(c.size);
        // 5000 bytes make five chunks, so the statistics have a fourth chunk to confirm and a
        // separate last one that must stay unconfirmed.
        const std::vector<uint8_t> statistics = PatternImage(5000);
        const auto saveChunks = TransferChunks(kTransferSave, save);
        ASSERT_EQ(saveChunks.size(), c.chunks);
        CTransferReceiver receiver;
        std::vector<size_t> acks;
        CTransferReceiver::Outcome out;
        for (size_t i = 0; i < saveChunks.size(); ++i) {
            ASSERT_TRUE(receiver.Receive(saveChunks[i], true, out));
            // The start of a saved game is reported with its first chunk alone. For the 1024-byte
            // image that chunk is also the last, so savedGame and saveComplete come together.
            EXPECT_EQ(out.savedGame, i == 0);
            if (out.acknowledge) acks.push_back(i + 1);
            EXPECT_EQ(out.saveComplete, i + 1 == saveChunks.size());
        }
        EXPECT_EQ(acks, c.acknowledged);
        // The state reads 5 while the statistics are still awaited and 3 once they are whole.
        // Taking the save image in between must not disturb the receiver, which goes on with the
        // statistics.
        EXPECT_EQ(receiver.State(), 5u);
        EXPECT_EQ(receiver.TakeSaveImage(), save);
        // The statistics follow; their last chunk is not confirmed.
        const auto statisticsChunks = TransferChunks(kTransferStatistics, statistics);
        for (size_t i = 0; i < statisticsChunks.size(); ++i) {
            ASSERT_TRUE(receiver.Receive(statisticsChunks[i], true, out));
            EXPECT_EQ(out.acknowledge, i == 3);
        }
        EXPECT_TRUE(out.statisticsComplete);
        EXPECT_EQ(receiver.State(), 3u);
        EXPECT_EQ(receiver.TakeStatisticsImage(), statistics);
    }
}

TEST(GameTransfer, DamagedTransfersAreRefused) {
    // 3000 bytes make three chunks, so chunks 0 to 2 are a whole saved game. The last two cases
    // below need that: they go wrong after the save is complete but before its statistics.
    const std::vector<uint8_t> save = PatternImage(3000);
    const auto chunks = TransferChunks(kTransferSave, save);
    const auto statistics = TransferChunks(kTransferStatistics, PatternImage(3000));
    // The total size of the image stands in bytes 16 to 19 of a packet, low byte first: 3001 is
    // written as B9 0B 00 00. The packet is passed by value, so the chunks shared by the cases
    // stay as they were.
    auto withTotal = [](std::vector<uint8_t> p, uint32_t total) {
        for (int i = 0; i < 4; ++i) p[16 + i] = static_cast<uint8_t>(total >> (8 * i));
        return p;
    };
    // The kind stands in bytes 14 and 15, low byte first: 0x8001 becomes 01 80.
    auto ofKind = [](std::vector<uint8_t> p, uint16_t kind) {
        p[14] = static_cast<uint8_t>(kind);
        p[15] = static_cast<uint8_t>(kind >> 8);
        return p;
    };
    // The packets before the last bring the receiver into the state in which the last one is
    // wrong. The flag follows is passed with that last packet alone and tells the receiver whether
    // it came in sequence; with false even an intact second chunk is refused.
    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> packets; // all but the last are taken
        bool follows;
    } cases[] = {
        {"a short packet", {std::vector<uint8_t>(chunks[0].begin(), chunks[0].begin() + 100)}, true},
        {"an unknown kind", {ofKind(chunks[0], 0x8001)}, true},
        {"statistics without a saved game", {statistics[0]}, true},
        {"a saved game above the cap", {withTotal(chunks[0], kMaxSaveTransfer + 1)}, true},
        {"a saved game of four bytes", {withTotal(chunks[0], 4)}, true},
        {"a chunk of another kind", {chunks[0], ofKind(chunks[1], kTransferStatistics)}, true},
        {"a chunk of another size", {chunks[0], withTotal(chunks[1], 3001)}, true},
        {"a chunk out of its order", {chunks[0], chunks[1]}, false},
        {"settings inside a transfer", {chunks[0], chunks[1], chunks[2], SettingsPacket(std::vector<uint8_t>(76))},
         true},
        {"a second saved game", {chunks[0], chunks[1], chunks[2], chunks[0]}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTransferReceiver receiver;
        CTransferReceiver::Outcome out;
        // A case with one packet skips this loop and meets a fresh receiver.
        for (size_t i = 0; i + 1 < c.packets.size(); ++i) ASSERT_TRUE(receiver.Receive(c.packets[i], true, out));
        std::string why;
        EXPECT_FALSE(receiver.Receive(c.packets.back(), c.follows, out, &why));
        EXPECT_FALSE(why.empty());
        // The outcome is reused from the packets before. In the last two cases the third chunk has
        // just set saveComplete, so a refusal has to clear the old outcome as well as return
        // false.
        EXPECT_FALSE(out.saveComplete || out.statisticsComplete || out.settings);
    }
}

TEST(GameTransfer, TheMapSetupTravelsAsEntriesAndNamePieces) {
    CMapSetup map;
    // Entries and names are numbered differently: the lists run by entry, 0 to 2, while the names
    // stand under town numbers, here 7 and 30. Town 2 is left without a name.
    map.count = 3;
    map.fullTrades = {0x11, 0x22, 0x33};
    map.reducedTrades = {0x100, 0x200, 0x300};
    map.flags = {0x40, 0x00, 0x40};
    map.townIndex = {7, 2, 30};
    map.secondIndex = {7, 2, 10};
    map.names[7] = "Siete";
    map.names[30] = "Villa de los treinta puertos"; // 28 characters: two pieces
    const auto packets = MapSetupPackets(map);
    ASSERT_EQ(packets.size(), 2u);
    ASSERT_EQ(packets[0].Count(), 3);
    // The message of entry 1: a1 is the count of entries, a2 packs the entry's index 1, its town
    // 2, its second index 2 and its flags 0.
    EXPECT_EQ(packets[0][1], CGameCommand(kMapSetupEntry, 3, CGameCommand::Pack8(1, 2, 2, 0), 0x22, 0x200))
        << "a3 and a4 are the full and the reduced trades";
    // One message for Siete, two for the long name and one for the end mark. A continuation has
    // 0x7F in its second byte, and the end mark has 40 where a name has its town, one above the
    // highest town number.
    ASSERT_EQ(packets[1].Count(), 4);
    EXPECT_EQ(CGameCommand::Byte(packets[1][2].a1, 1), 0x7F) << "a continuation";
    EXPECT_EQ(CGameCommand::Byte(packets[1][3].a1, 0), 40) << "the end mark";

    CMapSetup received;
    bool complete = false;
    // Entries come first and names after them. Only ReceiveTownName reports completion, so each
    // name message checks that no earlier one has already reported it.
    for (const CCommandBlock& p : packets)
        for (const CGameCommand& c : p.Commands())
            if (c.id == kMapSetupEntry) {
                received.ReceiveEntry(c);
            } else {
                EXPECT_FALSE(complete) << "the setup was whole before its last message";
                complete = received.ReceiveTownName(c);
            }
    EXPECT_TRUE(complete) << "the names' end mark completes the setup";
    EXPECT_EQ(received.count, 3);
    EXPECT_EQ(received.fullTrades, map.fullTrades);
    EXPECT_EQ(received.reducedTrades, map.reducedTrades);
    EXPECT_EQ(received.townIndex, map.townIndex);
    EXPECT_EQ(received.names, map.names);

    // Messages outside the setup change nothing and say why.
    struct Case {
        const char* name;
        CGameCommand cmd;
    } refused[] = {
        {"203 with a negative index", CGameCommand(kMapSetupEntry, 3, CGameCommand::Pack8(0xFF, 1, 1, 0))},
        {"203 with index 40", CGameCommand(kMapSetupEntry, 40, CGameCommand::Pack8(40, 1, 1, 0))},
        {"203 beyond its count", CGameCommand(kMapSetupEntry, 3, CGameCommand::Pack8(3, 1, 1, 0))},
        {"203 with a count above 40", CGameCommand(kMapSetupEntry, 41, CGameCommand::Pack8(0, 1, 1, 0))},
        {"203 of town 40", CGameCommand(kMapSetupEntry, 3, CGameCommand::Pack8(0, 40, 1, 0))},
        {"204 with a negative index", CGameCommand(kMapTownName, CGameCommand::Pack8(0x80, 0, 0, 0))},
    };
    // Index and town bytes must lie below 40, and an index also below the count in its message:
    // with a count of 3, index 3 is one too far. The bytes 0xFF and 0x80 are negative when read as
    // signed. For an entry the reason alone tells of the refusal here, for a name the return value
    // does too.
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        // Each case works on its own copy, so a message that did change something could not spoil
        // the cases after it.
        CMapSetup copy = received;
        std::string why;
        if (c.cmd.id == kMapSetupEntry)
            copy.ReceiveEntry(c.cmd, &why);
        else
            EXPECT_FALSE(copy.ReceiveTownName(c.cmd, &why));
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(copy.count, received.count);
        EXPECT_EQ(copy.townIndex, received.townIndex);
        EXPECT_EQ(copy.names, received.names);
    }
}

// --- Over sockets ---

namespace {

std::unique_ptr<CGameSession> NetworkHost(int players) {
    auto host = std::make_unique<CGameSession>();
    test::HostOnFreePorts(*host, players, {}, "Union");
    return host;
}

// The port is read from the running host, so the host must be listening before this is called.
// JoinGame returns 0 on success. The check is an EXPECT because a gtest ASSERT returns without a
// value and cannot stand in a function that returns one.
std::unique_ptr<CGameSession> Joiner(CGameSession& host) {
    auto client = test::Client();
    EXPECT_EQ(client->JoinGame(test::kLoopback, host.Network().GamePort()), 0);
    return client;
}

} // namespace

TEST(GameTransferOverSockets, AJoiningClientGetsTheHostsFortyTownGame) {
    const SavedFiles files = FortyTownFiles();
    // More than four chunks means that a confirmation falls due in the middle of the transfer and
    // not just at its end.
    ASSERT_GT(files.save.size(), 4u * kTransferChunk) << "several windows of chunks";
    auto host = std::make_unique<CGameSession>();
    // The host loaded the game keeping its files for joining players.
    ASSERT_TRUE(host->LoadReceivedGame(files.save));
    host->LoadReceivedStatistics(files.statistics);
    host->saveImage = files.save;
    host->statisticsImage = files.statistics;
    test::HostOnFreePorts(*host, 4, {}, "Cuarenta");
    ASSERT_TRUE(host->IsNetwork());
    EXPECT_EQ(host->State().world.GetMerchant(30)->computerFlags, 0x8001) << "handed to the computer";
    // The hash is taken after loading, when merchant 30 already has his new flags. The client
    // loads the same files and has to arrive at the same state by itself.
    const uint64_t hash = test::SharedGameHash(host->State());

    auto client = Joiner(*host);
    // The host sits in slot 0, so the first client to join gets slot 1.
    EXPECT_EQ(client->ownSlot, 1);
    uint32_t clock = 0;
    // Both sessions run on this one thread. Without a call for each side in every round, one would
    // wait for packets that the other never sends.
    auto pump = [&] {
        clock += 10;
        host->ProcessCommands(clock);
        client->ProcessCommands(clock);
    };
    ASSERT_TRUE(test::PollUntil([&] { return client->State().lobby.setupReceived; }, pump));
    EXPECT_TRUE(client->IsNetwork()) << "the network session goes on";
    EXPECT_TRUE(client->State().lobby.loadedGame);
    EXPECT_EQ(client->State().world.GetTownCount(), 40u);
    EXPECT_EQ(test::SharedGameHash(client->State()), hash);
    ASSERT_TRUE(test::PollUntil([&] { return host->Network().SlotState(1) == CNetTransport::kSlotActive; }, pump));

    // The client's login message (195) reached every machine: the host's
    // mask of taken slots fills the client's lobby.
    ASSERT_TRUE(test::PollUntil([&] { return client->State().lobby.SlotMask() == 0x0F; }, pump));
}

TEST(GameTransferOverSockets, AGameThatCannotBeLoadedEndsTheClientsSessionOnly) {
    auto host = NetworkHost(4);
    // A save file whose block is damaged.
    std::vector<uint8_t> damaged = FortyTownFiles().save;
    // The first eight bytes stay as they are; after them every third byte is changed, since an
    // exclusive or with a nonzero value cannot leave a byte equal.
    for (size_t i = 8; i < damaged.size(); i += 3) damaged[i] ^= 0x5A;
    // The host does not load this image itself, it just hands it on, so the damage first shows at
    // the client.
    host->saveImage = damaged;
    // The client is built by hand here because it needs a game of its own before joining. Its hash
    // shows afterwards whether the failed load touched that game.
    auto client = std::make_unique<CGameSession>();
    test::MakeSmallGame(*client);
    const uint64_t before = test::SharedGameHash(client->State());
    // The search port has to be set before StartClient, which opens the client's network.
    client->Network().searchPort = test::FreeSearchPort();
    ASSERT_EQ(client->StartClient(), 1);
    ASSERT_EQ(client->JoinGame(test::kLoopback, host->Network().GamePort()), 0);
    uint32_t clock = 0;
    ASSERT_TRUE(test::PollUntil([&] { return !client->IsNetwork(); }, [&] {
        clock += 10;
        host->ProcessCommands(clock);
        client->ProcessCommands(clock);
    }));
    EXPECT_EQ(test::SharedGameHash(client->State()), before) << "the client's game is untouched";
    bool told = false;
    for (const std::string& r : client->Network().Refusals()) told = told || r.find("cannot be loaded") != std::string::npos;
    EXPECT_TRUE(told);
}

TEST(GameTransferOverSockets, ANewGamesMapAndSettingsReachTheJoiningPlayer) {
    auto host = NetworkHost(3);
    host->mapSetup = std::make_unique<CMapSetup>();
    CMapSetup& map = *host->mapSetup;
    map.count = 24;
    // The values vary from entry to entry, so that mixed-up entries or fields show. Entry 23 gets
    // second index 3, full trades 1 << 5 = 32 and reduced trades 3 << 6 = 192. Both masks stay
    // within bits 0 to 17.
    for (int i = 0; i < 24; ++i) {
        const auto e = static_cast<size_t>(i);
        map.townIndex[e] = static_cast<uint8_t>(i);
        map.secondIndex[e] = static_cast<uint8_t>(i % 20);
        map.flags[e] = i % 3 == 0 ? CMapSetup::kHomeTown : 0;
        map.fullTrades[e] = 1u << (i % 18);
        map.reducedTrades[e] = 3u << (i % 17);
    }
    // 28 characters, so this name too needs a continuation message.
    map.names[5] = "Puerto de las Cuarenta Velas";
    host->MutableState().settings.startYear = 1380;
    host->MutableState().settings.gameSpeed = 4;
    // The lobby's frame hands the map and the settings to the network.
    host->ProcessCommands(0);
    auto client = Joiner(*host);
    uint32_t clock = 0;
    auto pump = [&] {
        clock += 10;
        host->ProcessCommands(clock);
        client->ProcessCommands(clock);
    };
    // The map and the settings are awaited together, because the arrival of one does not show that
    // the other is in.
    ASSERT_TRUE(test::PollUntil([&] { return client->State().lobby.mapReceived && client->State().settings.startYear == 1380; },
                          pump));
    ASSERT_TRUE(client->mapSetup);
    EXPECT_EQ(client->mapSetup->count, 24);
    EXPECT_EQ(client->mapSetup->fullTrades, map.fullTrades);
    EXPECT_EQ(client->mapSetup->reducedTrades, map.reducedTrades);
    EXPECT_EQ(client->mapSetup->flags, map.flags);
    EXPECT_EQ(client->mapSetup->names, map.names);
    EXPECT_EQ(client->State().settings.gameSpeed, 4);
    ASSERT_TRUE(test::PollUntil([&] { return host->Network().SlotState(1) == CNetTransport::kSlotActive; }, pump));
}
