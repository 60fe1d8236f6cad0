// The players of the lobby's room: listed as they come and go with their
// nick, profile number and address, their "b_" attributes read from room
// keys, the room's chat handed to the uplink, and the key lookup every
// callback reads nicks and parameters with.
#include "psx2/netlibs/netmanager/netruntime/src/lobby/LobbyPrivate.h"
#include "tests/psx2/netruntime/LobbyFixture.h"

namespace {

using lobbytest::LobbyTest;

// Chat lines as "name: text", in the order the lobby hands them over. It is global because the
// uplink method is a plain function with no context argument to carry a test's own list.
std::vector<std::string> gUplink;

void Uplink(const char* name, const char* text) { gUplink.push_back(std::string(name) + ": " + text); }

// Folds a null player and an unset key into "(none)", so a wait can poll a player who is not
// listed yet without checking for null first.
std::string Attribute(const cUser* player, const char* key)
{
    char value[cUser::kAttributeSize] = {};
    if (!player || !player->GetPublicAttribute(key, value))
        return "(none)";
    return value;
}

class LobbyPlayers : public LobbyTest {
protected:
    void SetUp() override
    {
        LobbyTest::SetUp();
        // The list outlives a single test; lines left from an earlier one could satisfy a wait too
        // early.
        gUplink.clear();
        cLobby::SetUplinkRoomMessageMethod(Uplink);
    }
};

TEST_F(LobbyPlayers, PlayersAreListedOnceWithNickProfileAndAddressAndLeave)
{
    InRoom();
    ASSERT_TRUE(Pump([] { return cLobby::GetPlayer("alpha") != nullptr; })) << "the room lists its own player";
    lobbytest::Player& bravo = Arrives("bravo");
    (void)bravo;
    const cUser* listed = cLobby::GetPlayer("bravo");
    ASSERT_NE(listed, nullptr);
    EXPECT_EQ(Attribute(listed, "chat_nick"), lobbytest::NickOf("bravo"));
    EXPECT_EQ(listed->m_uiIPAddr, netHostInterfaceAddress()) << "the address the chat server saw";
    Arrives("charlie");
    // Arrivals and the room's listing both report players: one entry each.
    for (int i = 0; i < 50; ++i)
        lobbytest::Frame();
    // Alpha, bravo and charlie. The fifty extra frames above give a second report of the same
    // player time to show up as a duplicate entry; checked at once, the count could pass before it
    // came.
    EXPECT_EQ(cLobby::m_uiNumPlayers, 3u);

    // The first arrival sits at others[0], which here is bravo.
    peerLeaveRoom(others[0]->peer, TitleRoom, nullptr);
    ASSERT_TRUE(Pump([] { return cLobby::GetPlayer("bravo") == nullptr; }));
    EXPECT_EQ(cLobby::m_uiNumPlayers, 2u);
    EXPECT_NE(cLobby::GetPlayer("charlie"), nullptr);
    // Removing a name that is not listed must leave the count alone; a decrement without a match
    // would give 1 here.
    cLobby::RemovePlayer("nobody");
    EXPECT_EQ(cLobby::m_uiNumPlayers, 2u);
}

TEST_F(LobbyPlayers, AttributesTravelAsRoomKeysBothWays)
{
    // Set before connecting, because the lobby copies the player at connect. This key reaches the
    // room through that copy, while "b_hasgame" below is set on the copy itself; the final string
    // holds both.
    local.SetPublicAttribute("b_rank", "3");
    InRoom();
    lobbytest::Player& bravo = Arrives("bravo");
    // Bravo publishes a game; alpha's list shows it.
    const char* keys[] = {"b_hasgame", "b_settings"};
    const char* values[] = {"1", "periods=1"};
    peerSetRoomKeys(bravo.peer, TitleRoom, bravo.nick.c_str(), 2, keys, values);
    ASSERT_TRUE(Pump([] { return Attribute(cLobby::GetPlayer("bravo"), "b_settings") == "periods=1"; }));
    EXPECT_EQ(Attribute(cLobby::GetPlayer("bravo"), "b_hasgame"), "1");

    // Alpha publishes his; bravo's room keys carry them.
    cLobby::m_pLocalPlayer->SetPublicAttribute("b_hasgame", "1");
    EXPECT_EQ(cLobby::RegisterPlayerPublicAttributes(cLobby::m_pLocalPlayer, true), 1);
    std::string seen;
    const char* wanted[] = {"b_hasgame", "b_rank"};
    // The call does not block: the answer comes while later frames run, so the string handed over
    // as the parameter must live until the wait below ends.
    peerGetRoomKeys(
        bravo.peer, TitleRoom, lobbytest::NickOf("alpha").c_str(), 2, wanted,
        [](PEER, PEERBool success, RoomType, const char* nick, int num, char** k, char** v, void* param) {
            // A failed answer or one without a nick adds nothing, so it cannot end the wait for a
            // filled string.
            if (!success || !nick)
                return;
            std::string& out = *static_cast<std::string*>(param);
            for (int i = 0; i < num; ++i)
                out += std::string(k[i]) + "=" + v[i] + ";";
        },
        &seen, PEERFalse);
    ASSERT_TRUE(Pump([&] { return !seen.empty(); }));
    EXPECT_EQ(seen, "b_hasgame=1;b_rank=3;");

    // A player without attributes has nothing to send.
    cUser plain;
    // Nothing to send still counts as success, 1; only the missing player gives 0.
    EXPECT_EQ(cLobby::RegisterPlayerPublicAttributes(&plain, false), 1);
    EXPECT_EQ(cLobby::RegisterPlayerPublicAttributes(nullptr, false), 0);
}

TEST_F(LobbyPlayers, RoomChatGoesToTheUplinkByTheSendersName)
{
    InRoom();
    lobbytest::Player& bravo = Arrives("bravo");
    peerMessageRoom(bravo.peer, TitleRoom, "good game", NormalMessage);
    cLobby::SendRoomMessage("hello all");
    // The two lines reach the uplink and bravo over different connections, so the wait covers both
    // ends, and the uplink's lines are searched for rather than compared in order.
    ASSERT_TRUE(Pump([&] { return gUplink.size() >= 2 && !bravo.roomMessages.empty(); }));
    EXPECT_NE(std::find(gUplink.begin(), gUplink.end(), "bravo: good game"), gUplink.end());
    EXPECT_NE(std::find(gUplink.begin(), gUplink.end(), "alpha: hello all"), gUplink.end())
        << "the room's chat comes back to its sender";
    // Bravo's raw client sees the whole nick, where the uplink was given only the bare name
    // "alpha".
    EXPECT_EQ(bravo.roomMessages.back(), lobbytest::NickOf("alpha") + ": hello all");

    // A nick that names no player is no player: not listed, not heard.
    lobbytest::Player& plain = Arrives("plain", "plainnick");
    gUplink.clear();
    peerMessageRoom(plain.peer, TitleRoom, "who am I", NormalMessage);
    // Silence cannot be waited for. This second line gives the wait an end, and the exact
    // comparison then shows that nothing from the plain nick was handed on.
    peerMessageRoom(bravo.peer, TitleRoom, "after him", NormalMessage);
    ASSERT_TRUE(Pump([] { return !gUplink.empty(); }));
    EXPECT_EQ(gUplink, std::vector<std::string>{"bravo: after him"});
    EXPECT_EQ(cLobby::GetPlayer("plainnick"), nullptr);
    EXPECT_EQ(cLobby::GetPlayer("plain"), nullptr);
    EXPECT_EQ(cLobby::m_uiNumPlayers, 2u);
}

TEST_F(LobbyPlayers, AFullPlayerListTakesNoMore)
{
    // The lobby works directly in this array, so it has to be taken away again before the test
    // returns.
    cUser two[2];
    cLobby::SetPlayerListMemory(2, two);
    EXPECT_NE(cLobby::AddPlayer("one"), nullptr);
    EXPECT_NE(cLobby::AddPlayer("two"), nullptr);
    EXPECT_EQ(cLobby::AddPlayer("three"), nullptr);
    EXPECT_EQ(cLobby::m_uiNumPlayers, 2u);
    cLobby::RemovePlayer("one");
    // Slots are reused in place: a pointer kept from before a removal can come to describe another
    // player.
    EXPECT_EQ(cLobby::AddPlayer("three"), &two[0]) << "the freed slot";
    cLobby::ClearPlayerList();
    EXPECT_EQ(cLobby::m_uiNumPlayers, 0u);
    EXPECT_EQ(cLobby::GetPlayer(nullptr), nullptr);
    // Releases the local array and also covers a list with no slots, where adding and looking up
    // both give null.
    cLobby::SetPlayerListMemory(0, nullptr);
    EXPECT_EQ(cLobby::AddPlayer("one"), nullptr);
    EXPECT_EQ(cLobby::GetPlayer("one"), nullptr);
}

TEST_F(LobbyPlayers, ANickChangeKeepsThePlayerFindableByTheNewName)
{
    cLobby::AddPlayer("bravo");
    // Called directly with a null peer, so no connection is needed. The callback takes whole
    // nicks, while the list is searched by bare names.
    lobby::OnlineKitPeerPlayerChangedNickCallback(nullptr, TitleRoom, lobbytest::NickOf("bravo").c_str(),
                                                  lobbytest::NickOf("bruno").c_str(), cLobby::m_pInstance);
    EXPECT_EQ(cLobby::GetPlayer("bravo"), nullptr);
    ASSERT_NE(cLobby::GetPlayer("bruno"), nullptr);
    EXPECT_EQ(Attribute(cLobby::GetPlayer("bruno"), "chat_nick"), lobbytest::NickOf("bruno"));
    // The ping names its player by nick as well, so it lands only if the entry was renamed and not
    // just hidden.
    lobby::OnlineKitPeerPingCallback(nullptr, lobbytest::NickOf("bruno").c_str(), 42, cLobby::m_pInstance);
    EXPECT_EQ(cLobby::GetPlayer("bruno")->m_fPing, 42.0f);
}

// One lookup: the text searched, the key wanted and the value expected.
struct KeyCase {
    const char* text;
    const char* key;
    const char* value;  // null: none
};

TEST(LobbyKeys, TheLookupTakesTheFirstWholeKey)
{
    // Each backslash is doubled in the source, so the first text is \n\alpha\r\0, ending in the
    // character 0 and not a terminator. The rows fix the rules: "name" does not match "n", text
    // must open with a separator, and of two equal keys the first wins, giving "1". A key followed
    // by a separator and nothing else has an empty value; without that separator it has none,
    // which is null.
    const KeyCase cases[] = {
        {"\\n\\alpha\\r\\0", "n", "alpha"},
        {"\\n\\alpha\\r\\0", "r", "0"},
        {"\\name\\x\\n\\alpha", "n", "alpha"},
        {"\\topic\\Ice\\limit\\8", "limit", "8"},
        {"\\topic\\Ice", "limit", nullptr},
        {"\\n\\", "n", ""},
        {"\\n", "n", nullptr},
        {"n\\alpha", "n", nullptr},
        {"\\a\\1\\a\\2", "a", "1"},
        {"", "n", nullptr},
    };
    for (const KeyCase& c : cases) {
        const char* value = lobby::KeyValue(c.text, c.key);
        if (!c.value)
            EXPECT_EQ(value, nullptr) << c.text << " " << c.key;
        else
            EXPECT_STREQ(value, c.value) << c.text << " " << c.key;
    }
    EXPECT_EQ(lobby::KeyValue(nullptr, "n"), nullptr);
    EXPECT_EQ(lobby::KeyValue("\\n\\a", nullptr), nullptr);

    // Two results held at once; a third lookup takes the first one's buffer.
    const char* first = lobby::KeyValue("\\a\\one", "a");
    const char* second = lobby::KeyValue("\\a\\two", "a");
    EXPECT_STREQ(first, "one");
    EXPECT_STREQ(second, "two");
    lobby::KeyValue("\\a\\three", "a");
    // The old pointer now reads the new value. A caller that needs a result beyond one further
    // lookup must copy it.
    EXPECT_STREQ(first, "three");

    // Values longer than 255 characters are cut there.
    const std::string longValue = "\\v\\" + std::string(400, 'x') + "\\w\\1";
    EXPECT_EQ(std::strlen(lobby::KeyValue(longValue.c_str(), "v")), lobby::kMaxValueLength);
}

TEST(LobbyKeys, ANameNeverAddsKeysToTheNick)
{
    char nick[64];
    lobby::MakeNick(nick, sizeof nick, "alpha");
    EXPECT_STREQ(nick, "\\n\\alpha\\r\\0");
    // The backslashes turn into slashes. Left in, they would put an "r" key with the value 1 ahead
    // of the real one, and the lookup takes the first.
    lobby::MakeNick(nick, sizeof nick, "eve\\r\\1");
    EXPECT_STREQ(nick, "\\n\\eve/r/1\\r\\0");
    // The name read back is the altered one; the original backslashes are not restored.
    EXPECT_STREQ(lobby::NameOfNick(nick), "eve/r/1");
}

}  // namespace
