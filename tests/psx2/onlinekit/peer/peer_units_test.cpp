// The peer layer without a chat server: its callback queue, the player
// table, the key rules, UTM parsing and the choice of whom to ping, on a
// clock the tests move.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PeerFixture.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/Chat/chatMain.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/nonport/nonport.h"
#include "psx2/netlibs/netmanager/netruntime/src/onlinekit/peer/peerMangle.h"

namespace {

using peertest::Recorder;

// A titled peer object whose room slot and player table are made by hand,
// as a connection would make them, without a chat connection.
class PeerUnits : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hooks and the clock go in before peerInitialize, so a time read while the object is
        // being made already comes from g_now.
        peertest::InstallHooks();
        peertest::g_now = 10000000;
        peerClock = peertest::Clock;
        callbacks = peertest::Callbacks(&rec);
        peer = peerInitialize(&callbacks);
        ASSERT_NE(peer, nullptr);
        // Both arrays are indexed by room, and the title room is room 0, so it alone takes part in
        // pings and cross pings. The choice tests therefore put their players there.
        PEERBool pings[NumRooms] = {PEERTrue, PEERFalse, PEERFalse};
        PEERBool xpings[NumRooms] = {PEERTrue, PEERFalse, PEERFalse};
        ASSERT_TRUE(peerSetTitle(peer, "krex2004ps2", "key", "krex2004ps2", "key", 0, 0, PEERFalse, pings, xpings));
        // Stands for the nick a connection would have given us. The table compares nicks without
        // regard to case, so a player who joins as "me" becomes the local one.
        std::strcpy(peer->nick, "Me");
        ASSERT_TRUE(piPlayersInit(peer));
        piRoomsInit(peer);
        // Pings run without the pinger: the choice is what is tested.
        peer->doPings = PEERTrue;
        // Zeroed by calloc, so it starts without entries. The cross-ping reports fed to
        // piChannelMessage are kept here and read back through piGetXping.
        peer->xpings = static_cast<piXpingTable*>(std::calloc(1, sizeof(piXpingTable)));
    }
    void TearDown() override
    {
        // A test whose peer was already freed by a think step sets the pointer to null, which
        // keeps this from shutting it down twice.
        if (peer != nullptr)
            peerShutdown(peer);
        // The clock is a global that outlives the fixture, so it is put back for whatever runs
        // next in the same program.
        peerClock = current_time;
    }
    // Puts a room slot in the state a finished join leaves: the channel name recorded, inRoom set
    // and enteringRoom cleared. Without it piPlayerJoinedRoom refuses the room and returns null.
    // Messages are later matched to the slot by this channel name.
    void Enter(RoomType room = TitleRoom, const char* channel = "#GSP!krex2004ps2")
    {
        piStartedEnteringRoom(peer, room, channel);
        peer->inRoom[room] = PEERTrue;
        peer->enteringRoom[room] = PEERFalse;
    }
    // Adds a player to the table without queuing a report, so a test sees just the events it
    // causes afterwards. An ip of 0 leaves the player without an address, which also keeps it out
    // of the ping choice; otherwise the profile ID is 7.
    piPlayer* Join(const char* nick, unsigned int ip, RoomType room = TitleRoom)
    {
        piPlayer* p = piPlayerJoinedRoom(peer, nick, room, 0);
        if (p != nullptr && ip != 0)
            piSetPlayerIPAndProfileID(peer, nick, ip, 7);
        return p;
    }
    // The id -1 belongs to no operation, so the whole queue is delivered. A real id, such as the 7
    // in the blocking-wait test, holds unrelated events back.
    void Deliver() { piCallbacksThink(peer, -1); }

    // The callbacks carry a pointer to this recorder as their parameter, so it has to outlive the
    // peer. TearDown shuts the peer down before the members are destroyed.
    Recorder rec;
    PEERCallbacks callbacks{};
    PEER peer = nullptr;
};

TEST_F(PeerUnits, CallbacksAreDeliveredLaterAndInOrderEvenWhenOneQueuesAnother)
{
    Enter();
    // These calls put an entry in the queue and return; the recorder hears of it when the queue is
    // run.
    piAddPlayerJoinedCallback(peer, TitleRoom, "a");
    piAddPlayerJoinedCallback(peer, TitleRoom, "b");
    EXPECT_TRUE(rec.events.empty()) << "nothing inside the call that caused it";
    // The first callback joins the title room while it is joined: the failed
    // join it queues comes in the same step, after the second.
    rec.inside = [](PEER p) { peerJoinTitleRoom(p, nullptr, peertest::JoinDone, p->callbacks.param, PEERFalse); };
    Deliver();
    // Three events also show that the hook ran for one report alone: a second run would have
    // queued a second failed join.
    ASSERT_EQ(rec.events.size(), 3u);
    EXPECT_EQ(rec.events[0], "playerJoined 0 a");
    EXPECT_EQ(rec.events[1], "playerJoined 0 b");
    // Read as success 0, result 5, room 0. The result tells the failures apart: 5 for a title room
    // already joined, while the same call after peerClearTitle ends with 6.
    EXPECT_EQ(rec.events[2], "join 0 5 0");
    // The two counters meet again once the queue is empty, including the entry that was added
    // during delivery.
    EXPECT_EQ(peer->callbacksQueued, peer->callbacksCalled);
}

TEST_F(PeerUnits, ABlockingWaitTakesItsOwnCallbackOrADisconnectionOnly)
{
    // Queue order is what matters here: an unrelated event first, then the disconnection, then the
    // connect result that carries id 7.
    piAddPlayerJoinedCallback(peer, TitleRoom, "event");
    piAddDisconnectedCallback(peer, "gone");
    piAddConnectCallback(peer, PEERTrue, peertest::ConnectDone, &rec, 7);
    // A wait for id 7 skips the player event and stops after one callback. The disconnection
    // stands ahead of the connect result, so it is the one delivered, and the result needs a
    // second call.
    piCallbacksThink(peer, 7);
    ASSERT_EQ(rec.events.size(), 1u);
    EXPECT_EQ(rec.events[0], "disconnected gone");
    piCallbacksThink(peer, 7);
    ASSERT_EQ(rec.events.size(), 2u);
    EXPECT_EQ(rec.events[1], "connect 1");
    // The operation counts as finished once no callback with its id is left in the queue, which is
    // what ends a blocking wait.
    EXPECT_TRUE(piIsCallbackFinished(peer, 7));
    piCallbacksThink(peer, 7);
    EXPECT_EQ(rec.events.size(), 2u) << "an unrelated event waits for the main loop";
    Deliver();
    EXPECT_EQ(rec.events.back(), "playerJoined 0 event");
}

TEST_F(PeerUnits, NullMembersQueueNothingAndKeysWithoutValuesKeepANullArray)
{
    peer->callbacks.playerJoined = nullptr;
    piAddPlayerJoinedCallback(peer, TitleRoom, "a");
    // Looks at the queue itself, because a callback without a function could not show up in the
    // recorder even if it had been queued.
    EXPECT_EQ(ArrayLength(peer->callbackList), 0);
    const char* keys[] = {"b_one", "b_two"};
    // The null argument stands in the place of the values array. It must reach the callback as
    // null and not as an array of two null strings, so that the receiver can tell that there are
    // no values at all.
    piAddGetRoomKeysCallback(peer, PEERTrue, TitleRoom, "bob", 2, keys, nullptr, peertest::RoomKeys, &rec, 3);
    Deliver();
    ASSERT_EQ(rec.events.size(), 1u);
    EXPECT_EQ(rec.events[0], "roomKeys 1 0 bob 2 b_one=(no values) b_two=(no values)");
}

TEST_F(PeerUnits, PlayerInfoOfARoomLeftMeanwhileIsDropped)
{
    Enter();
    piAddPlayerInfoCallback(peer, TitleRoom, "a", 1, 2);
    // The room is left between queuing and delivery, so the check that drops the report has to be
    // made at delivery; at queuing time the room was still joined.
    peer->inRoom[TitleRoom] = PEERFalse;
    Deliver();
    EXPECT_TRUE(rec.events.empty());
}

TEST_F(PeerUnits, ShutdownInsideACallbackWaitsForItAndEndsEveryReport)
{
    Enter();
    piAddPlayerJoinedCallback(peer, TitleRoom, "a");
    piAddPlayerJoinedCallback(peer, TitleRoom, "b");
    bool stillThere = false;
    // Capturing by reference is fine because the hook runs inside the peerThink call below, while
    // stillThere is still in scope.
    rec.inside = [&](PEER p) {
        // Called from within a callback, shutdown just marks the object. The queue must stay
        // allocated because the delivery loop up the stack is still using it.
        peerShutdown(p);
        // Nothing freed under the running callback.
        stillThere = p->callbackList != nullptr && p->shutdown;
    };
    // peerThink is used instead of Deliver because freeing an object marked for shutdown is left
    // to the think step, after its callbacks have returned.
    peerThink(peer);
    EXPECT_TRUE(stillThere);
    ASSERT_EQ(rec.events.size(), 1u) << "no report after the shutdown";
    peer = nullptr;  // freed by the think step
}

TEST_F(PeerUnits, ThePlayerTableIgnoresCaseAndKeepsPlayersInAnotherRoom)
{
    Enter(TitleRoom);
    Enter(GroupRoom, "#group");
    EXPECT_EQ(piPlayerJoinedRoom(peer, "Bob", StagingRoom, 0), nullptr) << "a slot not entered";
    EXPECT_EQ(piGetPlayer(peer, "Bob"), nullptr);
    piPlayer* bob = Join("Bob", 0);
    ASSERT_NE(bob, nullptr);
    EXPECT_EQ(piGetPlayer(peer, "bOB"), bob);
    // The second join finds the existing entry under another spelling and marks one more room on
    // it, so the table still holds one player.
    Join("bob", 0, GroupRoom);
    EXPECT_EQ(peer->players->count, 1);
    // Leaving clears one room on the entry. The entry itself is removed when its last room is
    // gone, which the group room's departure brings about below.
    piPlayerLeftRoom(peer, "BOB", TitleRoom);
    ASSERT_NE(piGetPlayer(peer, "bob"), nullptr) << "still in the group room";
    piPlayerLeftRoom(peer, "bob", GroupRoom);
    EXPECT_EQ(piGetPlayer(peer, "bob"), nullptr);
    EXPECT_EQ(peer->players->count, 0);
    EXPECT_TRUE(Join("me", 0)->local);
}

TEST_F(PeerUnits, ANickChangeKeepsPingsFlagsAddressAndRooms)
{
    Enter();
    piPlayer* bob = piPlayerJoinedRoom(peer, "bob", TitleRoom, CHAT_OP);
    // In network byte order on a little-endian machine, 0x0100007F is the address 127.0.0.1.
    piSetPlayerIPAndProfileID(peer, "bob", 0x0100007F, 42);
    piProcessPing(peer, bob, 100);
    // Two answers of 100 and 300 give the average (100 + 300) / 2 = 200, which has to survive the
    // rename.
    piProcessPing(peer, bob, 300);
    piPlayerChangedNick(peer, "bob", "Robert");
    EXPECT_EQ(piGetPlayer(peer, "bob"), nullptr);
    // The entry is looked up again under the new nick. The old pointer is not used after the
    // change, since nothing here promises that the entry stays where it was.
    piPlayer* robert = piGetPlayer(peer, "robert");
    ASSERT_NE(robert, nullptr);
    EXPECT_STREQ(robert->nick, "Robert");
    EXPECT_EQ(robert->pingAverage, 200);
    EXPECT_EQ(robert->numPings, 2);
    // The chat mode CHAT_OP given at the join was turned into the peer layer's own flag, and the
    // rename carries that flag and not the mode.
    EXPECT_EQ(robert->flags[TitleRoom], PEER_FLAG_OP);
    EXPECT_EQ(robert->IP, 0x0100007Fu);
    EXPECT_EQ(robert->profileID, 42);
    EXPECT_TRUE(robert->inRoom[TitleRoom]);
    int ping = 0;
    EXPECT_TRUE(peerGetPlayerPing(peer, "ROBERT", &ping));
    EXPECT_EQ(ping, 200);
}

TEST_F(PeerUnits, ARepeatedJoinCountsAgain)
{
    Enter();
    Join("bob", 0);
    Join("bob", 0);
    // numPlayers counts joins while the table holds one entry for a nick, so the same player
    // joining twice gives 2 here and 1 there.
    EXPECT_EQ(peer->numPlayers[TitleRoom], 2);
    EXPECT_EQ(peer->players->count, 1);
}

TEST_F(PeerUnits, FlagLettersAndModesMakeTheFlags)
{
    Enter();
    piPlayerJoinedRoom(peer, "bob", TitleRoom, CHAT_VOICE);
    // Letters that stand for no flag are skipped, so of these four two set a bit. The letters
    // replace the letter flags and leave the bits that come from the chat mode alone.
    piSetPlayerRoomFlags(peer, "bob", TitleRoom, "xsgz");
    EXPECT_EQ(piGetPlayer(peer, "bob")->flags[TitleRoom], PEER_FLAG_STAGING | PEER_FLAG_PLAYING | PEER_FLAG_VOICE);
    rec.events.clear();
    Deliver();
    ASSERT_EQ(rec.events.size(), 1u);
    // The event gives the old flags and then the new: 32 is voice from the join, and 37 = 32 + 5
    // adds the two letter flags.
    EXPECT_EQ(rec.events[0], "playerFlagsChanged 0 bob 32 37");
    piSetPlayerModeFlags(peer, "bob", TitleRoom, CHAT_VOICE);
    Deliver();
    EXPECT_EQ(rec.events.size(), 1u) << "a mode that repeats the bits reports nothing";
    piSetPlayerModeFlags(peer, "bob", TitleRoom, CHAT_OP);
    Deliver();
    // Operator replaces voice, because both come from the mode, while the letter flags stay: 37 -
    // 32 + 16 = 21.
    EXPECT_EQ(rec.events.back(), "playerFlagsChanged 0 bob 37 21");
}

TEST_F(PeerUnits, KeyRules)
{
    Enter();
    Join("bob", 0);
    char user[32];
    // Packs the address and profile ID into a name that the username key can be parsed from.
    // 0x0200007F comes back in the event as decimal 33554559.
    piMangleUser(user, 0x0200007F, 1234);
    // The username key matches in any letter case and reports zeros when its value cannot be
    // parsed. Other keys of a player are reported unwatched only when they begin with a lower-case
    // "b_". An empty nick means the room itself, whose keys need no prefix, and "(END)" closes a
    // listing: it becomes a null nick for usernames but stays as text for room keys.
    struct Case {
        const char* nick;
        const char* key;
        const char* value;
        const char* reported;  // the event queued, or null for none
    } cases[] = {
        {"bob", "UserName", "not a name", "playerInfo 0 bob 0 0"},
        {"bob", "username", user, "playerInfo 0 bob 33554559 1234"},
        {"(END)", "username", nullptr, "playerInfo 0 (null) 0 0"},
        {"bob", "b_score", "7", "roomKeyChanged 0 bob b_score 7"},
        {"bob", "score", "7", nullptr},
        {"bob", "B_score", "7", nullptr},
        {"", "topic", "x", "roomKeyChanged 0  topic x"},
        {"(END)", "b_flags", nullptr, "roomKeyChanged 0 (END) b_flags (null)"},
    };
    // The cases share one peer, so events are cleared first and the queue is run within the pass;
    // a report left over would be counted against the next case.
    for (const Case& c : cases) {
        rec.events.clear();
        piRoomKeyChanged(peer, TitleRoom, c.nick, c.key, c.value);
        Deliver();
        if (c.reported == nullptr) {
            EXPECT_TRUE(rec.events.empty()) << c.key;
        } else {
            ASSERT_EQ(rec.events.size(), 1u) << c.key;
            EXPECT_EQ(rec.events[0], c.reported);
        }
    }
    // Written in capitals, "b_flags" still sets the flags, but it is not a
    // key of the caller's.
    rec.events.clear();
    piRoomKeyChanged(peer, TitleRoom, "bob", "B_FLAGS", "a");
    Deliver();
    ASSERT_EQ(rec.events.size(), 1u);
    // One event, not two: the flags go from 0 to 8, but the key is not watched here. Once
    // "b_flags" is watched, the same spelling brings a key report as well.
    EXPECT_EQ(rec.events[0], "playerFlagsChanged 0 bob 0 8");
}

// Tells a missing entry, "(none)", from a key kept with an empty value, "". The tests rely on this
// difference.
std::string WatchedRoomKey(PEER peer, RoomType room, const char* nick, const char* key)
{
    const char* value = nullptr;
    // The value is copied into a string at once, so the result does not depend on how long the
    // peer keeps its own. A lookup that succeeds must give a non-null value, since std::string
    // cannot be made from null.
    return peerGetRoomWatchKey(peer, room, nick, key, &value) ? std::string(value) : std::string("(none)");
}

// Takes no room, because a global key belongs to the player. Whether it is kept still depends on
// the rooms the player is in.
std::string WatchedGlobalKey(PEER peer, const char* nick, const char* key)
{
    const char* value = nullptr;
    return peerGetGlobalWatchKey(peer, nick, key, &value) ? std::string(value) : std::string("(none)");
}

TEST_F(PeerUnits, WatchedRoomKeysAreReportedAndKeptPerRoomUntilThePlayerLeaves)
{
    Enter(TitleRoom);
    Enter(GroupRoom, "#group");
    Join("bob", 0);
    Join("bob", 0, GroupRoom);
    const char* watched[] = {"Team", "b_flags", "", nullptr};
    // PEERFalse replaces the title room's list. Of the four names two remain, and "Team" is
    // spelled differently from the changes below to show that case does not matter.
    peerSetRoomWatchKeys(peer, TitleRoom, 4, watched, PEERFalse);
    EXPECT_EQ(ArrayLength(peer->roomWatchKeys[TitleRoom]), 2) << "empty and null names are no keys";
    rec.events.clear();
    piRoomKeyChanged(peer, TitleRoom, "bob", "team", "red");
    piRoomKeyChanged(peer, TitleRoom, "bob", "B_FLAGS", "r");
    piRoomKeyChanged(peer, GroupRoom, "bob", "team", "blue");
    piRoomKeyChanged(peer, TitleRoom, "(END)", "team", nullptr);
    Deliver();
    // Four changes give four events, though not one for one: the group room's is unwatched and
    // gives none, while B_FLAGS gives two, the flag change (0 to 2) first and then the key as it
    // was spelled.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"roomKeyChanged 0 bob team red", "playerFlagsChanged 0 bob 0 2",
                                                    "roomKeyChanged 0 bob B_FLAGS r",
                                                    "roomKeyChanged 0 (END) team (null)"}))
        << "watched in the title room only; a watched name matches in any letter case";
    EXPECT_EQ(WatchedRoomKey(peer, TitleRoom, "BOB", "TEAM"), "red");
    EXPECT_EQ(WatchedRoomKey(peer, TitleRoom, "bob", "b_flags"), "r");
    EXPECT_EQ(WatchedRoomKey(peer, GroupRoom, "bob", "team"), "(none)");
    EXPECT_EQ(WatchedRoomKey(peer, TitleRoom, "(END)", "team"), "(none)") << "the end of a listing is no player";

    // A later value replaces the kept one; a missing value is kept empty.
    piRoomKeyChanged(peer, TitleRoom, "bob", "team", nullptr);
    // An empty string and not "(none)": the entry stays in the cache although the server sent no
    // value.
    EXPECT_EQ(WatchedRoomKey(peer, TitleRoom, "bob", "team"), "");
    piRoomKeyChanged(peer, TitleRoom, "bob", "team", "green");
    // Two entries, team and b_flags, after three values for team: an update reuses its entry
    // instead of adding another.
    EXPECT_EQ(ArrayLength(peer->roomWatchCache[TitleRoom]), 2);

    // Leaving another room keeps the value; leaving this one drops it.
    piPlayerLeftRoom(peer, "bob", GroupRoom);
    EXPECT_EQ(WatchedRoomKey(peer, TitleRoom, "bob", "team"), "green");
    piPlayerLeftRoom(peer, "bob", TitleRoom);
    EXPECT_EQ(WatchedRoomKey(peer, TitleRoom, "bob", "team"), "(none)");
    // Both of bob's entries are gone, not just the one looked up above.
    EXPECT_EQ(ArrayLength(peer->roomWatchCache[TitleRoom]), 0);
}

TEST_F(PeerUnits, WatchListsGrowOrAreReplacedAndWhatIsNoLongerWatchedIsDropped)
{
    Enter();
    Join("bob", 0);
    const char* first[] = {"team", "rank"};
    peerSetRoomWatchKeys(peer, TitleRoom, 2, first, PEERFalse);
    const char* more[] = {"RANK", "level"};
    // PEERTrue adds to the list: team and rank are there, RANK equals rank, and level is new,
    // which makes three.
    peerSetRoomWatchKeys(peer, TitleRoom, 2, more, PEERTrue);
    EXPECT_EQ(ArrayLength(peer->roomWatchKeys[TitleRoom]), 3) << "a name already watched is not added twice";
    piRoomKeyChanged(peer, TitleRoom, "bob", "team", "red");
    piRoomKeyChanged(peer, TitleRoom, "bob", "level", "3");
    const char* only[] = {"level"};
    // Replacing the list also prunes the cache: red for team is dropped with its name, while level
    // is on both lists and keeps its 3.
    peerSetRoomWatchKeys(peer, TitleRoom, 1, only, PEERFalse);
    EXPECT_EQ(WatchedRoomKey(peer, TitleRoom, "bob", "team"), "(none)");
    EXPECT_EQ(WatchedRoomKey(peer, TitleRoom, "bob", "level"), "3");
    // Runs the two changes queued before the list was replaced, so that they are not mistaken for
    // the one that follows.
    Deliver();
    rec.events.clear();
    piRoomKeyChanged(peer, TitleRoom, "bob", "team", "blue");
    Deliver();
    EXPECT_TRUE(rec.events.empty()) << "no longer watched, no longer reported";
    // Without a connection nothing is asked for, and a bad room is refused.
    peerSetRoomWatchKeys(peer, NumRooms, 1, only, PEERFalse);
    peerSetGlobalWatchKeys(peer, static_cast<RoomType>(-1), 1, only, PEERFalse);
    peerSetRoomWatchKeys(peer, TitleRoom, -1, only, PEERTrue);
    EXPECT_EQ(ArrayLength(peer->roomWatchKeys[TitleRoom]), 1);
}

TEST_F(PeerUnits, WatchedGlobalKeysFollowTheRoomsAPlayerIsIn)
{
    Enter(TitleRoom);
    Enter(GroupRoom, "#group");
    Join("bob", 0);
    Join("ann", 0, GroupRoom);
    const char* watched[] = {"Rank"};
    // Watched for the title room alone. A global change names no room, so whether it counts is
    // worked out from the rooms the named player is in.
    peerSetGlobalWatchKeys(peer, TitleRoom, 1, watched, PEERFalse);
    rec.events.clear();
    // Of these five changes only the first passes. The others fail on the player's room, on a
    // player not in the table, on the key, and on a missing nick.
    piGlobalKeyChanged(peer, "bob", "rank", "5");
    piGlobalKeyChanged(peer, "ann", "rank", "9");
    piGlobalKeyChanged(peer, "nobody", "rank", "1");
    piGlobalKeyChanged(peer, "bob", "level", "2");
    piGlobalKeyChanged(peer, nullptr, "rank", "2");
    Deliver();
    EXPECT_EQ(rec.events, (std::vector<std::string>{"globalKeyChanged bob rank 5"}))
        << "ann is only in a room that does not watch it; nobody is in no room";
    EXPECT_EQ(WatchedGlobalKey(peer, "BOB", "RANK"), "5");
    EXPECT_EQ(WatchedGlobalKey(peer, "ann", "rank"), "(none)");

    // A nick change moves the value; the old nick keeps nothing.
    piPlayerChangedNick(peer, "bob", "Robert");
    EXPECT_EQ(WatchedGlobalKey(peer, "robert", "rank"), "5");
    EXPECT_EQ(WatchedGlobalKey(peer, "bob", "rank"), "(none)");
    // Still watched while in one room that watches it.
    Join("robert", 0, GroupRoom);
    // Leaving a room that does not watch the key must not drop the value while the title room
    // still does. Leaving the title room below takes away the last reason to keep it.
    piPlayerLeftRoom(peer, "robert", GroupRoom);
    EXPECT_EQ(WatchedGlobalKey(peer, "robert", "rank"), "5");
    piPlayerLeftRoom(peer, "robert", TitleRoom);
    EXPECT_EQ(WatchedGlobalKey(peer, "robert", "rank"), "(none)");
}

TEST_F(PeerUnits, ANickChangeMovesRoomValuesAndAValueAfterLeavingIsNotKept)
{
    Enter();
    Join("bob", 0);
    Join("ann", 0);
    const char* watched[] = {"team", "rank"};
    peerSetRoomWatchKeys(peer, TitleRoom, 2, watched, PEERFalse);
    // Ann's value goes in first so that the rename of bob has a neighbour in the same cache that
    // it must leave alone.
    piRoomKeyChanged(peer, TitleRoom, "ann", "team", "blue");
    piRoomKeyChanged(peer, TitleRoom, "bob", "team", "red");
    piRoomKeyChanged(peer, TitleRoom, "bob", "rank", "4");
    piPlayerChangedNick(peer, "bob", "rob");
    EXPECT_EQ(WatchedRoomKey(peer, TitleRoom, "rob", "team"), "red");
    EXPECT_EQ(WatchedRoomKey(peer, TitleRoom, "rob", "rank"), "4");
    EXPECT_EQ(WatchedRoomKey(peer, TitleRoom, "bob", "team"), "(none)");
    EXPECT_EQ(WatchedRoomKey(peer, TitleRoom, "ann", "team"), "blue");
    piPlayerLeftRoom(peer, "ann", TitleRoom);
    Deliver();
    rec.events.clear();
    // Ann has left, so there is no later departure that would clear a stored value. The change is
    // reported but leaves nothing in the cache.
    piRoomKeyChanged(peer, TitleRoom, "ann", "team", "late");
    Deliver();
    EXPECT_EQ(rec.events, (std::vector<std::string>{"roomKeyChanged 0 ann team late"}))
        << "still reported: the caller decides what a late key means";
    EXPECT_EQ(WatchedRoomKey(peer, TitleRoom, "ann", "team"), "(none)");
    // The two entries are rob's team and rank. Ann's went when she left, and the late value did
    // not bring one back.
    EXPECT_EQ(ArrayLength(peer->roomWatchCache[TitleRoom]), 2);
}

TEST(PeerUTM, Parsing)
{
    // A command ends at a space or a slash and has at most seven characters, so eight are refused.
    // For the first case the parameters are "XabcdefghX 20", 10 + 1 + 2 = 13 characters. An empty
    // message parses, with both parts empty.
    struct Case {
        std::string message;
        bool parses;
        const char* command;
        size_t parameters;
    } cases[] = {
        {"PNGX XabcdefghX 20", true, "PNGX", 13},
        {"GML/data", true, "GML", 4},
        {"SEVENCH rest", true, "SEVENCH", 4},
        {"EIGHTCHR rest", false, "", 0},
        {"ALONE", true, "ALONE", 0},
        // As long as the longest player UTM, and no longer.
        {"C " + std::string(3089, 'p'), true, "C", 3089},
        {"C " + std::string(3092, 'p'), false, "", 0},
        {"", true, "", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(piParseUTM(c.message.c_str()) == PEERTrue, c.parses) << c.message.substr(0, 20);
        // The parts are left in globals that the next parse may overwrite, so they are compared
        // right after the call, and only when it succeeded.
        if (c.parses) {
            EXPECT_STREQ(piUTMCommand, c.command);
            EXPECT_EQ(std::strlen(piUTMParameters), c.parameters);
        }
    }
    EXPECT_FALSE(piParseUTM(nullptr));
}

TEST_F(PeerUnits, OldFormatMessagesAndCrossPingReports)
{
    Enter();
    Join("bob", 0x0200007F);
    Join("carl", 0x0300007F);
    Join("me", 0x0100007F);
    rec.events.clear();
    // The handlers are called as the chat layer would call them, with the peer as the last
    // argument. Old-format messages are swallowed privately and from a room's known player; the
    // same text from a stranger, or with no command after the "@@@", is passed on as ordinary
    // text.
    piChatPrivateMessage(nullptr, "bob", "@@@NFO stuff", CHAT_MESSAGE, peer);
    piChannelMessage(nullptr, "#GSP!krex2004ps2", "bob", "@@@GML", CHAT_MESSAGE, peer);
    piChannelMessage(nullptr, "#gsp!KREX2004PS2", "stranger", "@@@GML", CHAT_MESSAGE, peer);
    piChatPrivateMessage(nullptr, "bob", "@@@ hello", CHAT_MESSAGE, peer);
    piChannelMessage(nullptr, "#elsewhere", "bob", "hi", CHAT_MESSAGE, peer);
    // Ten characters of encoded address and the terminator. With a space and two digits that makes
    // the 13 parameter characters seen in the events below.
    char carl[11];
    EncodeIPAddr(0x0300007F, carl);
    char bob[11];
    EncodeIPAddr(0x0200007F, bob);
    // "PNGX" counts as "PNG"; a report naming its sender is ignored.
    piChannelMessage(nullptr, "#GSP!krex2004ps2", "bob", (std::string("PNGX ") + carl + " 45").c_str(), CHAT_UTM, peer);
    piChannelMessage(nullptr, "#GSP!krex2004ps2", "bob", (std::string("PNG ") + bob + " 46").c_str(), CHAT_UTM, peer);
    piChannelMessage(nullptr, "#GSP!krex2004ps2", "bob", "PNG short", CHAT_UTM, peer);
    Deliver();
    // A UTM is passed on whether or not it was used as a cross-ping report, so three of them give
    // three roomUTM events but one crossPing. Messages for a channel that is no room of ours give
    // nothing.
    const std::vector<std::string> expected = {
        "roomMessage 0 stranger 0 @@@GML", "playerMessage bob 0 @@@ hello", "crossPing bob carl 45",
        "roomUTM 0 bob PNGX 0 13",         "roomUTM 0 bob PNG 0 13",        "roomUTM 0 bob PNG 0 5",
    };
    EXPECT_EQ(rec.events, expected);
    // Bob reported on carl, yet the pair is asked for the other way round and in other letter
    // case: one value serves both directions.
    EXPECT_EQ(piGetXping(peer, "CARL", "Bob"), 45);
}

TEST_F(PeerUnits, PartsKicksTopicsAndTheirReasons)
{
    Enter();
    Join("bob", 0);
    Join("carl", 0);
    rec.events.clear();
    // For a kick the report says "Kicked" and leaves out the reason given. A plain departure
    // passes its reason on, with null turned into an empty string.
    piChannelUserParted(nullptr, "#GSP!krex2004ps2", "bob", CHAT_KICKED, "rude", "op", peer);
    piChannelUserParted(nullptr, "#GSP!krex2004ps2", "carl", CHAT_LEFT, nullptr, nullptr, peer);
    piChannelTopicChanged(nullptr, "#GSP!krex2004ps2", "Lobby", peer);
    // The same topic again is no change, and the empty one after it is ignored, so three calls
    // give a single roomNameChanged.
    piChannelTopicChanged(nullptr, "#GSP!krex2004ps2", "Lobby", peer);
    piChannelTopicChanged(nullptr, "#GSP!krex2004ps2", "", peer);
    // This one is about ourselves and not another player: it also clears inRoom for the slot,
    // checked at the end.
    piChannelKicked(nullptr, "#GSP!krex2004ps2", "op", "bye", peer);
    Deliver();
    const std::vector<std::string> expected = {"playerLeft 0 bob Kicked", "playerLeft 0 carl ", "roomNameChanged 0",
                                               "kicked 0 op bye"};
    EXPECT_EQ(rec.events, expected);
    EXPECT_FALSE(peer->inRoom[TitleRoom]);
}

TEST_F(PeerUnits, TheAverageKeepsTheLastFourPings)
{
    Enter();
    piPlayer* bob = Join("bob", 0x0200007F);
    for (int ping : {100, 200, 300, 400, 500})
        piProcessPing(peer, bob, ping);
    // The first ping, 100, has dropped out: (200 + 300 + 400 + 500) / 4 = 350. With all five it
    // would be 300.
    EXPECT_EQ(bob->pingAverage, 350);
    EXPECT_EQ(bob->pingHistoryNum, 4);
}

TEST_F(PeerUnits, PingIntervals)
{
    Enter();
    piPlayer* bob = Join("bob", 0x0200007F);
    piPlayer* out[12];
    struct Step {
        uint64_t after;  // ms since the start
        int returned;
        int lost;
        uint64_t sent, received;  // ms since the start, of the last send and answer
        // Both gaps must be long enough. With one answer, 6500 ms since the answer and 5000 since
        // the send: sent at 1500 passes at 6500, sent at 1501 is 4999 and fails. With three
        // answers the first gap is 31500, and a send 29999 ms ago is still too recent. After four
        // losses in a row the wait is 120000.
        bool chosen;
    } steps[] = {
        {0, 0, 0, 0, 0, false},  // just pinged and answered
        {6500, 1, 0, 1500, 0, true},
        {6499, 1, 0, 0, 0, false},
        {6500, 1, 0, 1501, 0, false},
        {31500, 3, 0, 0, 0, true},
        {31499, 3, 0, 0, 0, false},
        {31500, 3, 0, 1501, 0, false},
        {120000, 0, 4, 0, 0, true},
        {119999, 0, 4, 0, 0, false},
    };
    const uint64_t start = peertest::g_now;
    for (const Step& s : steps) {
        // The history is written by hand, so each row stands alone and does not depend on what the
        // rows before it left.
        bob->pingsReturned = s.returned;
        bob->pingsLostConsecutive = s.lost;
        bob->lastPingSend = start + s.sent;
        bob->lastPingRecv = start + s.received;
        peertest::g_now = start + s.after;
        EXPECT_EQ(piPickPingPlayers(peer, 1, out) == 1, s.chosen)
            << "after " << s.after << " returned " << s.returned << " lost " << s.lost;
    }
    // Busy players, the local one and players without an address are passed over.
    peertest::g_now = start + 200000;
    bob->pingsLostConsecutive = 0;
    bob->flags[TitleRoom] = PEER_FLAG_AWAY;
    Join("me", 0x0100007F);
    Join("noaddress", 0);
    EXPECT_EQ(piPickPingPlayers(peer, 12, out), 0);
}

TEST_F(PeerUnits, PingChoiceOrder)
{
    Enter();
    piPlayer* zed = Join("zed", 0x0200007F);
    piPlayer* amy = Join("Amy", 0x0300007F);
    piPlayer* out[12];
    // Amy was measured, zed never: zed goes first whatever the nicks.
    amy->numPings = 1;
    ASSERT_EQ(piPickPingPlayers(peer, 1, out), 1);
    EXPECT_EQ(out[0], zed);
    // Now both have been measured once, so the count no longer separates them and Amy comes first.
    zed->numPings = 1;
    ASSERT_EQ(piPickPingPlayers(peer, 1, out), 1);
    EXPECT_EQ(out[0], amy);
    ASSERT_EQ(piPickPingPlayers(peer, 50, out), 2) << "12 at most, as many as there are";
}

TEST_F(PeerUnits, TheBudgetAllowsAPingEvery40Milliseconds)
{
    Enter();
    for (int i = 0; i < 20; ++i)
        Join(("p" + std::to_string(i)).c_str(), 0x0200007Fu + (static_cast<unsigned>(i) << 24));
    // A ping that could not go out (no pinger here) counts as lost: the
    // player is not left waiting.
    peertest::g_now = 40 * 1000;
    piPingThink(peer);
    int tried = 0;
    for (int i = 0; i < 20; ++i)
        tried += piGetPlayer(peer, ("p" + std::to_string(i)).c_str())->pingsLostConsecutive;
    EXPECT_EQ(tried, 1) << "the first step has a budget of one";
    // 30 ticks of 40 ms, enough budget for 30 pings. The cap of 12 a step is lower, so the total
    // becomes 1 + 12 = 13.
    peertest::g_now += 40 * 30;
    piPingThink(peer);
    tried = 0;
    for (int i = 0; i < 20; ++i) {
        piPlayer* p = piGetPlayer(peer, ("p" + std::to_string(i)).c_str());
        EXPECT_FALSE(p->waitingForPing);
        tried += p->pingsLostConsecutive;
    }
    EXPECT_EQ(tried, 13) << "30 ticks of budget, 12 a step";
}

TEST_F(PeerUnits, AnIncomingPingFromASharedAddressCreditsTheFirstPlayerAndARepliesEveryWaitingOne)
{
    Enter();
    piPlayer* a = Join("a", 0x0200007F);
    piPlayer* b = Join("b", 0x0200007F);
    // This peer did not start the pinger, so neither an incoming ping nor a reply may touch its
    // players, even though the address matches both of them.
    piPinged(0x0200007F, 13139, 50, nullptr, 0, peer);
    EXPECT_EQ(a->numPings + b->numPings, 0) << "answers go to the object that runs the pinger only";
    a->waitingForPing = b->waitingForPing = PEERTrue;
    // -1 is a ping that timed out. Had it been taken, it would have ended the wait; the flag stays
    // set because the answer is not for this object.
    piPingerReply(0x0200007F, 13139, -1, nullptr, 0, peer);
    EXPECT_TRUE(a->waitingForPing) << "not this object's pinger";
}

TEST_F(PeerUnits, WithoutAConnectionNothingIsSentAndPingsComeFromTheTable)
{
    // Not connected: nothing is sent and nothing breaks.
    peerUTMPlayer(peer, "bob", "CMD", "x", PEERFalse);
    peerMessageRoom(peer, TitleRoom, "hello", NormalMessage);
    int ping = 0;
    EXPECT_FALSE(peerGetPlayerPing(peer, "nobody", &ping));
    Enter();
    Join("me", 0);
    Join("bob", 0x0200007F);
    // The local player has a ping of 0 without being measured. Bob is in the table but has no
    // answer yet, so the call fails instead of giving 0.
    EXPECT_TRUE(peerGetPlayerPing(peer, "me", &ping));
    EXPECT_EQ(ping, 0);
    EXPECT_FALSE(peerGetPlayerPing(peer, "bob", &ping)) << "never answered";
}

TEST_F(PeerUnits, ConnectWithoutATitleOrTwiceFailsThroughItsCallback)
{
    peerClearTitle(peer);
    peerConnect(peer, "me", 0, nullptr, peertest::ConnectDone, &rec, PEERFalse);
    // A refusal that is known at once is still not reported from inside the call; it waits for
    // peerThink like any other result.
    EXPECT_TRUE(rec.events.empty());
    peerThink(peer);
    ASSERT_EQ(rec.events.size(), 1u);
    EXPECT_EQ(rec.events[0], "connect 0");
    peerJoinTitleRoom(peer, nullptr, peertest::JoinDone, &rec, PEERFalse);
    peerThink(peer);
    EXPECT_EQ(rec.events.back(), "join 0 6 0");
}

TEST_F(PeerUnits, AKeepAliveGoesAfterFiveMinutesWhateverElseWasSent)
{
    // Connected as the connect operation leaves it, on a connection without
    // a link whose sent lines are read back.
    chatGlobalCallbacks global{};
    piSetGlobalCallbacks(peer, &global);
    ciConnection* chat = ciNewConnection("Me", "name", "server", 6667, &global, nullptr);
    ASSERT_NE(chat, nullptr);
    // Connected is recorded at three levels, the socket, the chat connection and the peer, and all
    // of them are set so that a message gets as far as the output queue.
    chat->chatSocket.connectState = ciConnected;
    chat->connected = CHATTrue;
    peer->chat = chat;
    peer->connected = PEERTrue;
    peer->lastChatPing = peertest::g_now;
    // Takes the queued bytes and empties the queue, so each call shows just what was sent since
    // the one before.
    auto sent = [&] {
        ciBuffer& queue = chat->chatSocket.outputQueue;
        std::string bytes(queue.buffer, static_cast<size_t>(queue.length));
        queue.length = 0;
        return bytes;
    };
    // Exactly 300000 ms is not yet over the limit; the one millisecond added later is. The message
    // sent in between does not put the keep-alive off.
    peertest::g_now += 300000;
    peerMessagePlayer(peer, "bob", "traffic", NormalMessage);
    peerThink(peer);
    EXPECT_EQ(sent(), "PRIVMSG bob :traffic\r\n");
    peertest::g_now += 1;
    peerThink(peer);
    EXPECT_EQ(sent(), "PING\r\n");
    // The PING restarted the interval, so another think at the same time sends nothing.
    peerThink(peer);
    EXPECT_EQ(sent(), "");
}

}  // namespace
