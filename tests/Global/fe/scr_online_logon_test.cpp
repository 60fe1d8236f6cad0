// LOG ON from its package: the account's name and password typed into two
// fields (Tab between them, the password as stars), what an empty field
// says, presses waiting while the online interface logs in, and its
// answers (the hub, or the failure's code and line); and the keyboard handing
// Tab only to a name-entry screen that asks for it.
#include <cstdlib>
#include <memory>
#include <string>

#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/PKManager.h"
#include "Global/src/fe/overlay/PKOnlineLogon.h"
#include "host/ee/ee.h"
#include "host/usbkb/UsbKbHost.h"
#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"
#include "psx2/netlibs/netmanager/netruntime/inc/User.h"
#include "psx2/src/platUtil/USBKeyboardManager.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "tests/Global/fe/online_results.h"
#include "tests/Global/fe/scr_Fixture.h"

using namespace pkgtest;
using namespace scrtest;

namespace {

using Net = cDunmarNetInterface;

class ScrLogonTest : public ScrTest {
protected:
    // The online interface installs the runtime's and the kit's allocation
    // before any online screen is reached; here the test does.
    void SetUp() override
    {
        ScrTest::SetUp();
        kit = std::make_unique<onlinetest::KitAllocation>();
        savedEvents = pEventManager;
        events = new tEventManager;
        Net::m_eApplicationState = Net::APPLICATION_IDLE;
        Net::m_nLastUserError = 1;
    }
    void TearDown() override
    {
        cUser::Disconnect();
        cPKManager::Shutdown();
        engine.PackList.Packages.DeleteAll();
        engine.IdleList.DeleteAll();
        cPKManager::Initialize();
        Net::m_eApplicationState = Net::APPLICATION_DISCONNECTED;
        Net::m_nLastUserError = 1;
        delete events;
        pEventManager = savedEvents;
        ScrTest::TearDown();
        kit.reset();
    }
    std::unique_ptr<onlinetest::KitAllocation> kit;
    tEventManager* events = nullptr;
    tEventManager* savedEvents = nullptr;
    // What the online interface would post, delivered, and frames for the
    // engine to act on what the screen queued.
    void Result(int code)
    {
        ASSERT_TRUE(onlinetest::Deliver(code));
        Tick(1.0f / 60);
        Tick(1.0f / 60);
    }
    cPKOnlineLogon* OpenLogon()
    {
        if (Open("online_logon.fng") == nullptr)
            return nullptr;
        return dynamic_cast<cPKOnlineLogon*>(pk->FindPackage("online_logon.fng"));
    }
    static void Type(cPKOnlineLogon* screen, const std::string& text)
    {
        for (char c : text)
            cPKOnlineLogon::TypeCharacter(screen, c);
    }
    static std::string Name() { return TextOf("online_logon.fng", "logon_name"); }
    static std::string Password() { return TextOf("online_logon.fng", "logon_password"); }
    static std::string Problem() { return TextOf("online_logon.fng", "logon_problem"); }
};

TEST_F(ScrLogonTest, TabSwitchesFieldsAndThePasswordShowsAsStars)
{
    cPKOnlineLogon* screen = OpenLogon();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(Name(), "> Name: ");
    EXPECT_EQ(Password(), "  Password: ");
    // A nick begins with a letter; a blank is no name's.
    Type(screen, "1al pha");
    EXPECT_EQ(Name(), "> Name: alpha");
    Type(screen, "\tse cr\\et");
    EXPECT_EQ(std::string(screen->mPassword), "secret") << "no blank, no backslash";
    EXPECT_EQ(Name(), "  Name: alpha");
    EXPECT_EQ(Password(), "> Password: ******");
    Type(screen, "\b\b");
    EXPECT_EQ(Password(), "> Password: ****");
    Type(screen, "\t\bx");
    EXPECT_EQ(Name(), "> Name: alphx");
    EXPECT_EQ(Password(), "  Password: ****");
    // Each field stops at its length.
    Type(screen, std::string(40, 'n'));
    EXPECT_EQ(std::string(screen->mName).size(), static_cast<size_t>(cPKOnlineLogon::NAME_LENGTH));
    Type(screen, "\t" + std::string(40, 'p'));
    EXPECT_EQ(std::string(screen->mPassword).size(), static_cast<size_t>(cPKOnlineLogon::PASSWORD_LENGTH));
    EXPECT_EQ(Password().find('p'), std::string::npos);
}

TEST_F(ScrLogonTest, AnEmptyFieldIsNamedAndNothingStarts)
{
    cPKOnlineLogon* screen = OpenLogon();
    ASSERT_NE(screen, nullptr);
    Type(screen, "\t\n");
    EXPECT_EQ(Problem(), "type a name first");
    EXPECT_EQ(screen->mField, cPKOnlineLogon::kNameField) << "the field to fill is the one typed into";
    Type(screen, "alpha\n");
    EXPECT_EQ(Problem(), "type the password first");
    EXPECT_EQ(screen->mField, cPKOnlineLogon::kPasswordField);
    // Square, for a new account, asks the same.
    Tap(0, FE_OPTIONAL1);
    EXPECT_EQ(Problem(), "type the password first");
    EXPECT_FALSE(screen->mbAwaiting);
    EXPECT_EQ(cUser::GetLocalUser(), nullptr);
    // Typing again clears what was said.
    Type(screen, "p");
    EXPECT_EQ(Problem(), "");
}

TEST_F(ScrLogonTest, WhileALogInIsAwaitedPressesWaitAndTheInterfacesAnswerEndsIt)
{
    cPKOnlineLogon* screen = OpenLogon();
    ASSERT_NE(screen, nullptr);
    Type(screen, "alpha\tPw-9x!\n");
    ASSERT_TRUE(screen->mbAwaiting);
    EXPECT_EQ(Net::m_eApplicationState, Net::APPLICATION_USER_CONNECTING) << "the interface logs in";
    EXPECT_STREQ(Net::m_szLocalPlayerName, "alpha");
    ASSERT_NE(cUser::GetLocalUser(), nullptr);
    EXPECT_EQ(Problem(), "logging in as alpha ...");
    EXPECT_EQ(Problem().find("Pw-9x!"), std::string::npos);
    // Nothing runs the user record here, so no answer comes: typing, Tab,
    // square and back all wait, and a result that answers nothing asked is
    // not taken.
    Type(screen, "\bzz\t\n");
    EXPECT_EQ(std::string(screen->mName), "alpha");
    EXPECT_EQ(screen->mField, cPKOnlineLogon::kPasswordField);
    Tap(0, FE_OPTIONAL1);
    Tap(0, FE_BACK);
    Tick(1.0f / 60);
    EXPECT_NE(Active("online_logon.fng"), nullptr) << "back waits for the answer";
    Result(Net::ONLINE_PLAYERS_LISTED);
    EXPECT_TRUE(screen->mbAwaiting);
    // The interface's own limit ran out with the log-in still pending: given
    // up, and named as no answer.
    Result(Net::ONLINE_LOGIN_FAILED);
    EXPECT_FALSE(screen->mbAwaiting);
    EXPECT_EQ(Problem(), "log-in failed (-63): the service did not answer in time");
    EXPECT_EQ(cUser::GetLocalUser(), nullptr) << "the attempt is dropped";
    EXPECT_EQ(std::string(screen->mPassword), "Pw-9x!") << "kept for another try";
    // The service named the failure: a wrong password is typed again.
    Type(screen, "\n");
    ASSERT_TRUE(screen->mbAwaiting);
    Net::m_nLastUserError = -66;
    Result(Net::ONLINE_LOGIN_FAILED);
    EXPECT_EQ(Problem(), "log-in failed (-66): the password is wrong");
    EXPECT_EQ(std::string(screen->mPassword), "");
    EXPECT_EQ(screen->mField, cPKOnlineLogon::kPasswordField);
    // Square makes the account first, then logs in.
    Type(screen, "Pw-9x!");
    Tap(0, FE_OPTIONAL1);
    Tick(1.0f / 60);
    ASSERT_TRUE(screen->mbAwaiting);
    EXPECT_EQ(Net::m_eApplicationState, Net::APPLICATION_NEW_USER_CONNECTING);
    EXPECT_EQ(Net::m_nLastUserError, 1) << "an attempt starts with no error of its own";
    EXPECT_EQ(Problem(), "making the account alpha ...");
    // Logged in: the hub follows, and the screen forgets the password.
    Result(Net::ONLINE_LOGGED_IN);
    EXPECT_FALSE(screen->mbAwaiting);
    EXPECT_EQ(std::string(screen->mPassword), "");
    EXPECT_NE(Active("online_central.fng"), nullptr);
    EXPECT_EQ(Problem(), "");
}

TEST(ScrLogonKeyboard, TabReachesOnlyANameEntryScreenThatAsksForIt)
{
    usbkbHostReset();
    kbManager = USBKeyboardManager();
    kbManager.SetFrontEnd(nullptr);
    kbManager.Initialize();
    usbkbHostPlug(0);
    std::string typed;
    auto record = [](void* data, char c) { static_cast<std::string*>(data)->push_back(c); };
    auto typeWithTab = [&] {
        eeWaitVBlank();
        USBKeyboardManager::Update(nullptr, 0.0f, 1.0f / 60.0f);
        usbkbHostType(0, "a");
        usbkbHostPress(0, 9, usbkbHostUsageOf(9));
        usbkbHostType(0, "b");
        eeWaitVBlank();
        USBKeyboardManager::Update(nullptr, 0.0f, 1.0f / 60.0f);
    };
    kbManager.EnterNameEntryScreen(record, &typed, nullptr);
    kbManager.m_bInputEnabled = 1;
    typeWithTab();
    EXPECT_EQ(typed, "ab") << "a name-entry screen of one field hears no Tab";
    typed.clear();
    kbManager.m_bNameEntryTabs = 1;
    typeWithTab();
    EXPECT_EQ(typed, "a\tb");
    // The next screen to take the keyboard starts without it.
    typed.clear();
    kbManager.EnterNameEntryScreen(record, &typed, nullptr);
    typeWithTab();
    EXPECT_EQ(typed, "ab");
    kbManager.DisconnectFromFEKeyboard();
    EXPECT_EQ(kbManager.m_bNameEntryTabs, 0);
    kbManager = USBKeyboardManager();
    usbkbHostReset();
}

TEST(ScrLogonProblems, EveryCodeHasAPlainLine)
{
    const struct {
        int code;
        const char* line;
    } cases[] = {
        {-66, "the password is wrong"},
        {-64, "there is no account of that name"},
        {-69, "that name is taken or not accepted"},
        {-77, "the service could not be reached"},
        {-82, "the service ended the connection"},
        {-1, "the log-in failed"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(cPKOnlineLogon::ProblemOf(c.code), c.line) << c.code;
}

}  // namespace
