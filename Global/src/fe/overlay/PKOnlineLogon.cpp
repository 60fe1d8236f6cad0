#include "Global/src/fe/overlay/PKOnlineLogon.h"

#include <cctype>
#include <cstring>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/sound/SFXManager.h"
#include "bWare/inc/bPrintf.h"
#include "psx2/netlibs/netmanager/netruntime/inc/User.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/platUtil/USBKeyboardManager.h"

namespace {

const char* const kCentral = "online_central.fng";

// A chat nick's first character is a letter; the rest letters, digits and
// a few marks. The account's name is the lobby's nick too.
bool NickCharacter(char c, bool first)
{
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalpha(u))
        return true;
    return !first && (std::isdigit(u) || std::strchr("-_[]{}^`|", c) != nullptr);
}

// Any printable character but the blank and the backslash, which the
// service's messages use to part their fields.
bool PasswordCharacter(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u > ' ' && u < 127 && c != '\\';
}

void Wipe(char* text, size_t size)
{
    volatile char* p = text;
    for (size_t i = 0; i < size; ++i)
        p[i] = 0;
}

}  // namespace

cPKOnlineLogon::cPKOnlineLogon(const char* packageName) : cPKOnlinePlayScreen(packageName)
{
    SetButtonSound(ePKS_ACCEPT, ET_SE_MENU_ACCEPT);
    ListenToKeyboard();
    Show();
}

cPKOnlineLogon::~cPKOnlineLogon()
{
    if (kbManager.m_activeFEScreen == eFES_NAME_ENTRY && kbManager.m_pNameEntryData == this)
        kbManager.DisconnectFromFEKeyboard();
    ForgetPassword();
    // Leaving LOG ON logs off, a log-in still under way included.
    if (cDunmarNetInterface::m_pUser)
        cDunmarNetInterface::DisconnectUser();
    else if (mbAwaiting)
        cUser::Disconnect();
}

void cPKOnlineLogon::ListenToKeyboard()
{
    kbManager.EnterNameEntryScreen(TypeCharacter, this, this);
    kbManager.m_bNameEntryTabs = 1;
    kbManager.m_bInputEnabled = mpFEng != nullptr && mpFEng->bProcessInputs ? 1 : 0;
}

const char* cPKOnlineLogon::ProblemOf(int code)
{
    switch (code) {
    case -62: return "the service refused the log-in";
    case -63: return "the service did not answer in time";
    case -64: return "there is no account of that name";
    case -65: return "the account's e-mail address is not accepted";
    case -66: return "the password is wrong";
    case -67: return "the service could not be reached";
    case -68: return "the account could not be made";
    case -69: return "that name is taken or not accepted";
    case -70: return "the password is not accepted for a new account";
    case -71: return "the profile could not be made";
    case -72: return "the service reported an error";
    case -77: return "the service could not be reached";
    case -82: return "the service ended the connection";
    default: return "the log-in failed";
    }
}

void cPKOnlineLogon::Show()
{
    char text[NAME_LENGTH + 16];
    bSNPrintf(text, sizeof text, "%sName: %s", mField == kNameField ? "> " : "  ", mName);
    SetString("logon_name", text);
    // Never the password itself: a star a character.
    char stars[PASSWORD_LENGTH + 1];
    const size_t length = std::strlen(mPassword);
    std::memset(stars, '*', length);
    stars[length] = '\0';
    char hidden[PASSWORD_LENGTH + 20];
    bSNPrintf(hidden, sizeof hidden, "%sPassword: %s", mField == kPasswordField ? "> " : "  ", stars);
    SetString("logon_password", hidden);
    SetString("logon_problem", mProblem);
}

void cPKOnlineLogon::ForgetPassword() { Wipe(mPassword, sizeof mPassword); }

void cPKOnlineLogon::LogIn(bool newAccount)
{
    if (mName[0] == '\0') {
        bSNPrintf(mProblem, sizeof mProblem, "type a name first");
        mField = kNameField;
        Show();
        return;
    }
    if (mPassword[0] == '\0') {
        bSNPrintf(mProblem, sizeof mProblem, "type the password first");
        mField = kPasswordField;
        Show();
        return;
    }
    // No e-mail: the user record makes the title's own from the name. The
    // interface answers 7 or 8 (within its own limit); the error it names
    // is this attempt's.
    cDunmarNetInterface::m_nLastUserError = 1;
    if (newAccount)
        cDunmarNetInterface::ConnectNewUser(mName, mPassword);
    else
        cDunmarNetInterface::ConnectUser(mName, mPassword);
    mbAwaiting = true;
    bSNPrintf(mProblem, sizeof mProblem, newAccount ? "making the account %s ..." : "logging in as %s ...", mName);
    Show();
}

void cPKOnlineLogon::OnlineResult(int code, int)
{
    if (!mbAwaiting)
        return;
    if (code == cDunmarNetInterface::ONLINE_LOGGED_IN) {
        mbAwaiting = false;
        // The user record keeps the password for the log-in after a match;
        // the screen has no more use for it.
        ForgetPassword();
        mProblem[0] = '\0';
        Show();
        // Logged in, the player plays online with the league of the disc
        // and default settings; his own wait until he leaves online play.
        onlineplay::EnterOwnLeague();
        screens::PushChild(*this, kCentral);
    } else if (code == cDunmarNetInterface::ONLINE_LOGIN_FAILED) {
        mbAwaiting = false;
        Failed();
    }
}

// A log-in that ended without the hub: what the service said, or why not.
void cPKOnlineLogon::Failed()
{
    int code = cDunmarNetInterface::m_nLastUserError;
    if (code == 1) {
        // Nobody named the failure: a log-in still pending ran out of time,
        // any other failed on the link itself. The attempt is dropped.
        const eUserState state = cUser::GetLocalUserState();
        code = state == kUserConnectPending || state == kNewUserConnectPending ? NO_ANSWER_CODE : NETWORK_ERROR_CODE;
        if (state == kUserConnectPending || state == kNewUserConnectPending)
            cUser::Disconnect();
    }
    // A wrong password is typed again; any other stays for another try (or
    // square, for an account not made yet).
    if (code == -66) {
        ForgetPassword();
        mField = kPasswordField;
    }
    bSNPrintf(mProblem, sizeof mProblem, "log-in failed (%d): %s", code, ProblemOf(code));
    Show();
}

void cPKOnlineLogon::TypeCharacter(void* screen, char c)
{
    cPKOnlineLogon* self = static_cast<cPKOnlineLogon*>(screen);
    if (!self || self->mbAwaiting)
        return;
    if (c == '\n') {
        self->LogIn(false);
        return;
    }
    if (c == '\t') {
        self->mField = self->mField == kNameField ? kPasswordField : kNameField;
        self->Show();
        return;
    }
    const bool name = self->mField == kNameField;
    char* text = name ? self->mName : self->mPassword;
    const size_t limit = name ? NAME_LENGTH : PASSWORD_LENGTH;
    const size_t length = std::strlen(text);
    if (c == '\b') {
        if (length > 0)
            text[length - 1] = '\0';
    } else if ((name ? NickCharacter(c, length == 0) : PasswordCharacter(c)) && length < limit) {
        text[length] = c;
        text[length + 1] = '\0';
    }
    self->mProblem[0] = '\0';
    self->Show();
}

void cPKOnlineLogon::Service(float deltaTime)
{
    cPKOnlinePlayScreen::Service(deltaTime);
    // Back from the hub, whose keyboard it was: typing again.
    if (kbManager.m_pNameEntryData == nullptr)
        ListenToKeyboard();
}

void cPKOnlineLogon::NotificationMessage(unsigned Message, FEObject*, unsigned, FEPackage* pPackage)
{
    static const unsigned BACK = FEHashUpper("Pad_Back");
    static const unsigned SQUARE = FEHashUpper("Pad_Button0");
    if (!screens::FromOwnPackage(*this, pPackage) || mbAwaiting)
        return;
    if (Message == SQUARE)
        LogIn(true);
    else if (Message == BACK)
        Leave();
}
