#include "Global/src/fe/overlay/PKOnlineLogon.h"

#include <cctype>
#include <cstring>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "Global/src/sound/SFXManager.h"
#include "bWare/inc/bPrintf.h"
#include "psx2/src/platUtil/USBKeyboardManager.h"

namespace {

const char* const kLobby = "online_lobby.fng";
char g_acceptedName[cPKOnlineLogon::NAME_LENGTH + 1];

// A chat nick's first character is a letter; the rest letters, digits and
// a few marks.
bool NickCharacter(char c, bool first)
{
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalpha(u))
        return true;
    return !first && (std::isdigit(u) || std::strchr("-_[]{}^`|", c) != nullptr);
}

}  // namespace

cPKOnlineLogon::cPKOnlineLogon(const char* packageName) : cPackage(packageName, 0xFFFFFFFFu)
{
    SetButtonSound(ePKS_ACCEPT, ET_SE_MENU_ACCEPT);
    ListenToKeyboard();
    Show();
}

cPKOnlineLogon::~cPKOnlineLogon()
{
    if (kbManager.m_activeFEScreen == eFES_NAME_ENTRY && kbManager.m_pNameEntryData == this)
        kbManager.DisconnectFromFEKeyboard();
}

void cPKOnlineLogon::ListenToKeyboard()
{
    kbManager.EnterNameEntryScreen(TypeCharacter, this, this);
    kbManager.m_bInputEnabled = mpFEng != nullptr && mpFEng->bProcessInputs ? 1 : 0;
}

bool cPKOnlineLogon::TakeName(char* out, int size)
{
    if (g_acceptedName[0] == '\0')
        return false;
    bSNPrintf(out, static_cast<unsigned>(size), "%s", g_acceptedName);
    g_acceptedName[0] = '\0';
    return true;
}

void cPKOnlineLogon::Show()
{
    char text[NAME_LENGTH + 4];
    bSNPrintf(text, sizeof text, "> %s", mName);
    SetString("logon_name", text);
    SetString("logon_problem", mProblem);
}

void cPKOnlineLogon::Accept()
{
    if (mName[0] == '\0') {
        mProblem = "type a name first";
        Show();
        return;
    }
    bSNPrintf(g_acceptedName, sizeof g_acceptedName, "%s", mName);
    mProblem = "";
    Show();
    screens::PushChild(*this, kLobby);
}

void cPKOnlineLogon::TypeCharacter(void* screen, char c)
{
    cPKOnlineLogon* self = static_cast<cPKOnlineLogon*>(screen);
    if (!self)
        return;
    const size_t length = std::strlen(self->mName);
    if (c == '\n') {
        self->Accept();
        return;
    }
    if (c == '\b') {
        if (length > 0)
            self->mName[length - 1] = '\0';
    } else if (NickCharacter(c, length == 0) && length < NAME_LENGTH) {
        self->mName[length] = c;
        self->mName[length + 1] = '\0';
    }
    self->mProblem = "";
    self->Show();
}

void cPKOnlineLogon::Service(float deltaTime)
{
    cPackage::Service(deltaTime);
    // Back from the lobby, whose keyboard it was: typing the name again.
    if (kbManager.m_pNameEntryData == nullptr)
        ListenToKeyboard();
}
