// USB keyboards on the log-on and lobby screens: what reaches the on-screen
// keyboard, which messages typing sends, and keyboards coming and going.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "host/ee/ee.h"
#include "host/usbkb/UsbKbHost.h"
#include "host/usbkb/libusbkb.h"
#include "psx2/src/platUtil/USBKeyboardManager.h"

namespace {

// Stands in for the front-end engine and the widget.
class Recorder : public tUSBKBFrontEnd {
public:
    std::string letters;
    std::vector<std::string> sent;
    std::vector<std::pair<std::string, std::string>> queued;  // message, package name ("" = the screen)
    cOBKeyboard* lastWidget = nullptr;
    cPackage* lastPackage = nullptr;

    // Uses the real hash, so the numbers the manager sends can be matched with names in Name.
    unsigned HashUpper(const char* name) override { return USBKBDefaultFrontEnd()->HashUpper(name); }
    void SendMessageToGame(unsigned message) override { sent.push_back(Name(message)); }
    void QueueMessage(unsigned message, const char* packageName) override
    {
        queued.emplace_back(Name(message), packageName);
    }
    void QueueMessage(unsigned message, cPackage* package) override
    {
        // The package form records an empty name and keeps the pointer, which tells it apart from
        // the form with a name.
        lastPackage = package;
        queued.emplace_back(Name(message), "");
    }
    void AcceptUSBKBLetter(cOBKeyboard* widget, char letter) override
    {
        lastWidget = widget;
        letters += letter;
    }

private:
    // A hash cannot be turned back, so this hashes the names the tests expect and compares. A
    // message outside the list is recorded as ?, which makes a comparison with a real name fail.
    std::string Name(unsigned message)
    {
        for (const char* n : {"evg_usbkb_accept", "Pad_Back", "Pad_Button1"}) {
            if (HashUpper(n) == message)
                return n;
        }
        return "?";
    }
};

class UsbKeyboardTest : public ::testing::Test {
protected:
    Recorder fe;
    // Only the addresses of these two ints matter: Recorder stores the pointers and the tests
    // compare them, so neither may be used as a real widget or package.
    int widgetObject = 0;
    int packageObject = 0;
    cOBKeyboard* widget = reinterpret_cast<cOBKeyboard*>(&widgetObject);
    cPackage* package = reinterpret_cast<cPackage*>(&packageObject);
    // The manager is given this variable's address, so a test changes the screen's state by
    // assigning here before the next Frame.
    int screenState = 2;

    void SetUp() override
    {
        usbkbHostReset();
        // A fresh manager drops what an earlier test left, the front end included, so SetFrontEnd
        // has to come after it.
        kbManager = USBKeyboardManager();
        kbManager.SetFrontEnd(&fe);
        kbManager.Initialize();
    }
    void TearDown() override
    {
        // kbManager outlives the fixture, so it must not keep pointers to fe and screenState.
        kbManager = USBKeyboardManager();
        usbkbHostReset();
    }

    // One turn of the game: the blank comes first so that the host's keyboards move on, then the
    // manager reads them. Keys typed before the call are handled in it.
    void Frame()
    {
        eeWaitVBlank();
        USBKeyboardManager::Update(nullptr, 0.0f, 1.0f / 60.0f);
    }
    void Open(eUSB_FrontEndScreen screen, int state)
    {
        screenState = state;
        kbManager.EnterFEScreen(screen, widget, package, &screenState);
        // Initialize leaves input off, and with it off typing is read and dropped.
        kbManager.m_bInputEnabled = 1;
        Frame();  // the keyboards are found and configured
    }
    unsigned Hash(const char* name) { return fe.HashUpper(name); }
};

TEST(UsbKeyboardHash, EngineHashFoldsCase)
{
    tUSBKBFrontEnd* fe = USBKBDefaultFrontEnd();
    EXPECT_EQ(fe->HashUpper(""), 0xFFFFFFFFu);
    // 0xFFFFFFFF * 33 + 'A' wraps to 32.
    EXPECT_EQ(fe->HashUpper("a"), 32u);
    EXPECT_EQ(fe->HashUpper("A"), 32u);
    // Each step is hash * 33 plus the upper-case character, here 32 * 33 + 66 = 1122.
    EXPECT_EQ(fe->HashUpper("ab"), 32u * 33u + 'B');
    EXPECT_EQ(fe->HashUpper("Pad_Back"), fe->HashUpper("PAD_BACK"));
}

TEST_F(UsbKeyboardTest, InitializeStartsIdleWithNoScreen)
{
    EXPECT_EQ(kbManager.m_bInitialized, 1);
    EXPECT_EQ(kbManager.m_nMaxConnections, SCE_USBKB_MAX_KEYBOARDS);
    EXPECT_EQ(kbManager.m_inputState, eUK_IDLE);
    EXPECT_EQ(kbManager.m_activeFEScreen, eFES_UNKNOWN);
    EXPECT_EQ(kbManager.m_bInputEnabled, 0);
    EXPECT_EQ(kbManager.m_pActiveFEKB, nullptr);
}

TEST_F(UsbKeyboardTest, NewKeyboardIsConfigured)
{
    usbkbHostPlug(3);
    Open(eFES_LOGIN, 2);
    EXPECT_EQ(kbManager.m_keyboard[3].m_bConnected, 1);
    EXPECT_EQ(kbManager.m_nCurrentConnections, 1);
    UsbKbHostSettings s = usbkbHostSettings(3);
    EXPECT_EQ(s.codeType, SCE_USBKB_CODETYPE_ASCII);
    EXPECT_EQ(s.readMode, 0);
    EXPECT_EQ(s.ledMode, SCE_USBKB_LED_AUTO);
    EXPECT_EQ(s.repeatStart, 30);
    EXPECT_EQ(s.repeatInterval, 2);
    EXPECT_EQ(s.arrangement, 0);
    // Setting a keyboard up clears it once, so this count shows how often it was configured.
    EXPECT_EQ(s.clears, 1);
    // Configured once, not at every update.
    Frame();
    EXPECT_EQ(usbkbHostSettings(3).clears, 1);
}

TEST_F(UsbKeyboardTest, LoginTakesNameCharactersOnly)
{
    usbkbHostPlug(0);
    Open(eFES_LOGIN, 2);
    usbkbHostType(0, "a-b c_Z9!.\t`");
    usbkbHostPress(0, 8, 0x2A);
    usbkbHostPress(0, 0, SCE_USBKB_USAGE_ESCAPE);
    usbkbHostPress(0, 0, 0x52);  // up arrow
    Frame();
    // Space, !, the full stop, tab and the backquote are dropped, while the hyphen, the underscore
    // and backspace pass. Escape and the arrow neither type nor send a message on this screen.
    EXPECT_EQ(fe.letters, "a-bc_Z9\b");
    EXPECT_EQ(fe.lastWidget, widget);
    EXPECT_TRUE(fe.sent.empty());
}

TEST_F(UsbKeyboardTest, LoginEnterAcceptsAndDropsTheRest)
{
    usbkbHostPlug(0);
    Open(eFES_LOGIN, 3);
    usbkbHostType(0, "ab\ncd");
    Frame();
    EXPECT_EQ(fe.letters, "ab");
    EXPECT_EQ(fe.sent, std::vector<std::string>{"evg_usbkb_accept"});
    Frame();
    EXPECT_EQ(fe.letters, "ab") << "what followed Enter was taken and dropped";
}

TEST_F(UsbKeyboardTest, LoginEntryStatesDecideWhetherTextIsTaken)
{
    usbkbHostPlug(0);
    Open(eFES_LOGIN, 0);
    const bool takes[8] = {false, false, true, true, false, true, true, true};
    for (int state = 0; state < 8; ++state) {
        fe.letters.clear();
        screenState = state;
        usbkbHostType(0, "x");
        Frame();
        // State 2 takes text, so this second frame would show an x that a refusing state had left
        // waiting. Refused typing must be consumed, not held back.
        screenState = 2;
        Frame();
        EXPECT_EQ(fe.letters, takes[state] ? "x" : "") << "entry state " << state;
    }
}

TEST_F(UsbKeyboardTest, LobbyEscapeClosesTheChatKeyboard)
{
    usbkbHostPlug(0);
    Open(eFES_LOBBY, 0);
    kbManager.SetInputState(eUK_TEXT_ENTRY);
    usbkbHostType(0, "hi! ");
    usbkbHostPress(0, 0, SCE_USBKB_USAGE_ESCAPE);
    usbkbHostType(0, "zz");
    Frame();
    // The lobby takes the space and ! that the login screen drops. Escape ends the entry: the zz
    // typed after it is lost, and later typing finds the manager idle.
    EXPECT_EQ(fe.letters, "hi! ");
    ASSERT_EQ(fe.queued.size(), 1u);
    EXPECT_EQ(fe.queued[0], (std::pair<std::string, std::string>("Pad_Back", "spn_chat_keyboard.fng")));
    EXPECT_EQ(kbManager.m_inputState, eUK_IDLE);
}

TEST_F(UsbKeyboardTest, LobbyEnterSendsTheLine)
{
    usbkbHostPlug(0);
    Open(eFES_LOBBY, 0);
    kbManager.SetInputState(eUK_TEXT_ENTRY);
    usbkbHostType(0, "gg\nwp");
    Frame();
    EXPECT_EQ(fe.letters, "gg");
    EXPECT_EQ(fe.sent, std::vector<std::string>{"evg_usbkb_accept"});
    // Unlike Escape, Enter leaves text entry on, so the next line can be typed straight away; wp
    // is still dropped.
    EXPECT_EQ(kbManager.m_inputState, eUK_TEXT_ENTRY);
}

TEST_F(UsbKeyboardTest, LobbyIdleTypingWakesTheChatKeyboard)
{
    usbkbHostPlug(0);
    // In the lobby the state variable is the chat's: typing in state 2 queues Pad_Button1 for the
    // screen's package, and in state 0 it does nothing.
    for (int chatState : {0, 2}) {
        fe.queued.clear();
        Open(eFES_LOBBY, chatState);
        usbkbHostType(0, "q");
        Frame();
        EXPECT_EQ(fe.letters, "") << "idle typing is dropped";
        if (chatState == 2) {
            ASSERT_EQ(fe.queued.size(), 1u);
            EXPECT_EQ(fe.queued[0].first, "Pad_Button1");
            EXPECT_EQ(fe.lastPackage, package);
        } else {
            EXPECT_TRUE(fe.queued.empty());
        }
        Frame();
        EXPECT_EQ(fe.queued.size(), chatState == 2 ? 1u : 0u) << "no typing, no message";
    }
}

TEST_F(UsbKeyboardTest, CreateGameDropsTypingUntilItsPadBack)
{
    usbkbHostPlug(0);
    Open(eFES_LOBBY, 0);
    for (const char* back : {"evg_game_created_pad_back", "evg_game_options_pad_back"}) {
        // Set again on each turn, because the last message of the turn before went back to idle.
        kbManager.SetInputState(eUK_CREATE_GAME);
        usbkbHostType(0, "abc");
        Frame();
        EXPECT_EQ(fe.letters, "");
        kbManager.NotificationMessage(Hash("evg_usbkb_accept"), nullptr, 0, 0);
        EXPECT_EQ(kbManager.m_inputState, eUK_CREATE_GAME) << "other messages change nothing";
        kbManager.NotificationMessage(Hash(back), nullptr, 0, 0);
        EXPECT_EQ(kbManager.m_inputState, eUK_IDLE) << back;
    }
    // Only create-game goes back to idle.
    kbManager.SetInputState(eUK_TEXT_ENTRY);
    kbManager.NotificationMessage(Hash("evg_game_created_pad_back"), nullptr, 0, 0);
    EXPECT_EQ(kbManager.m_inputState, eUK_TEXT_ENTRY);
}

TEST_F(UsbKeyboardTest, HelpScreenThrowsTypingAway)
{
    usbkbHostPlug(0);
    Open(eFES_LOGIN, 2);
    kbManager.NotificationMessage(Hash("ENTER_HELP_SCREEN"), nullptr, 0, 0);
    EXPECT_EQ(kbManager.m_bHelpScreenVisible, 1);
    usbkbHostType(0, "lost");
    // The keys are read while help is up, so closing it does not let them through.
    Frame();
    kbManager.NotificationMessage(Hash("close_help_screen"), nullptr, 0, 0);
    EXPECT_EQ(kbManager.m_bHelpScreenVisible, 0);
    Frame();
    EXPECT_EQ(fe.letters, "");
    usbkbHostType(0, "kept");
    Frame();
    EXPECT_EQ(fe.letters, "kept");
    // With no keyboard screen the messages are ignored.
    kbManager.DisconnectFromFEKeyboard();
    kbManager.NotificationMessage(Hash("ENTER_HELP_SCREEN"), nullptr, 0, 0);
    EXPECT_EQ(kbManager.m_bHelpScreenVisible, 0);
}

TEST_F(UsbKeyboardTest, DisabledInputIsReadAndDropped)
{
    usbkbHostPlug(0);
    Open(eFES_LOGIN, 2);
    kbManager.m_bInputEnabled = 0;
    usbkbHostType(0, "early");
    Frame();
    kbManager.m_bInputEnabled = 1;
    // This update has input on again and still finds nothing: the one before consumed the text.
    Frame();
    EXPECT_EQ(fe.letters, "");
}

TEST_F(UsbKeyboardTest, KeyboardsAreForgottenWithoutAScreen)
{
    usbkbHostPlug(0);
    Open(eFES_LOGIN, 2);
    EXPECT_EQ(usbkbHostSettings(0).clears, 1);
    kbManager.DisconnectFromFEKeyboard();
    EXPECT_EQ(kbManager.m_activeFEScreen, eFES_UNKNOWN);
    EXPECT_EQ(kbManager.m_pActiveFEKB, nullptr);
    // Without a screen an update marks keyboard 0 as not connected, though it is still plugged in.
    // The next screen then sees it as new and configures it, which makes the second clear.
    Frame();
    EXPECT_EQ(kbManager.m_keyboard[0].m_bConnected, 0);
    EXPECT_EQ(kbManager.m_prevConnectionState[0], 0);
    Open(eFES_LOBBY, 0);
    EXPECT_EQ(usbkbHostSettings(0).clears, 2) << "set up again for the new screen";
    EXPECT_EQ(kbManager.m_inputState, eUK_IDLE);
}

TEST_F(UsbKeyboardTest, KeyboardsComeAndGo)
{
    Open(eFES_LOGIN, 2);
    EXPECT_EQ(kbManager.m_nCurrentConnections, 0);
    usbkbHostPlug(1);
    Frame();
    EXPECT_EQ(kbManager.m_keyboard[1].m_bConnected, 1);
    usbkbHostType(1, "ab");
    usbkbHostUnplug(1);
    Frame();
    EXPECT_EQ(kbManager.m_keyboard[1].m_bConnected, 0);
    EXPECT_EQ(fe.letters, "");
    usbkbHostPlug(1);
    Frame();
    // The keyboard had been cleared once before it was unplugged, so 1 here means the host's count
    // starts afresh with the new connection.
    EXPECT_EQ(usbkbHostSettings(1).clears, 1);
    usbkbHostType(1, "cd");
    Frame();
    EXPECT_EQ(fe.letters, "cd");
}

TEST_F(UsbKeyboardTest, KeyboardsBeyondTheLibraryMaximumAreIgnored)
{
    usbkbHostReset();
    usbkbHostSetMaxConnections(2);
    // The maximum is read in Initialize, so the limit must be set before it runs. With 2,
    // keyboards 0 and 1 are usable and 2 is the first one out of range.
    kbManager.Initialize();
    EXPECT_EQ(kbManager.m_nMaxConnections, 2);
    usbkbHostPlug(1);
    usbkbHostPlug(2);
    Open(eFES_LOGIN, 2);
    EXPECT_EQ(kbManager.m_keyboard[1].m_bConnected, 1);
    EXPECT_EQ(kbManager.m_keyboard[2].m_bConnected, 0);
    EXPECT_EQ(kbManager.m_prevConnectionState[2], 0);
    usbkbHostType(1, "a");
    usbkbHostType(2, "b");
    Frame();
    EXPECT_EQ(fe.letters, "a");
}

TEST_F(UsbKeyboardTest, SeveralKeyboardsTypeInKeyboardOrder)
{
    usbkbHostPlug(0);
    usbkbHostPlug(5);
    Open(eFES_LOBBY, 0);
    kbManager.SetInputState(eUK_TEXT_ENTRY);
    // Typed in the opposite order, to show that the keyboard's number decides and not the time of
    // typing.
    usbkbHostType(5, "five");
    usbkbHostType(0, "zero");
    Frame();
    EXPECT_EQ(fe.letters, "zerofive");
}

TEST_F(UsbKeyboardTest, GetAllKeyboardInputKeepsToTheRoom)
{
    // The buffers are filled by hand, with no Frame, to offer 400 characters to a room of 255.
    for (int kb : {0, 1}) {
        kbManager.m_keyboard[kb].m_bConnected = 1;
        kbManager.m_keyboard[kb].m_nBufferPos = 200;
        for (int i = 0; i < 200; ++i)
            kbManager.m_keyboard[kb].m_pInputBuffer[i] = static_cast<char>('a' + kb);
    }
    // A disconnected keyboard's characters are not read.
    kbManager.m_keyboard[2].m_nBufferPos = 10;
    char buffer[256] = {};
    int count = -1;
    kbManager.GetAllKeyboardInput(buffer, 255, &count);
    EXPECT_EQ(count, 255);
    EXPECT_EQ(std::string(buffer, 200), std::string(200, 'a'));
    // Keyboard 0 gives its 200, which leaves 255 - 200 = 55 for keyboard 1.
    EXPECT_EQ(std::string(buffer + 200, 55), std::string(55, 'b'));
    EXPECT_EQ(kbManager.m_keyboard[1].m_nBufferPos, 0) << "the other 145 are lost";
    EXPECT_EQ(kbManager.m_keyboard[2].m_nBufferPos, 10);
    kbManager.GetAllKeyboardInput(buffer, 255, &count);
    EXPECT_EQ(count, 0);
}

TEST_F(UsbKeyboardTest, PasswordIsNeverPrinted)
{
    const std::string secret = "Hunter2Secret";
    usbkbHostPlug(0);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Open(eFES_LOGIN, 5);
    usbkbHostType(0, secret + "\n");
    Frame();
    std::string out = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_EQ(fe.letters, secret);
    // Searching for the start of the text also catches a partly printed password.
    EXPECT_EQ(out.find("Hunter2"), std::string::npos);
}

} // namespace
