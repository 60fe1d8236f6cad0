// LOG ON, reached from the connected network configuration screen: the
// player types his account's name and password on a USB keyboard (Tab
// switches between them, Backspace edits; the password shows as stars).
// Return logs in through the online interface with that account, square
// creates it first; circle backs out. Logged in (the player page read, the
// lobby connected), the online hub follows; a failed log-in stays here with
// its code and what it means. While the service is asked, presses wait.
#pragma once

#include "Global/src/fe/overlay/OnlinePlayScreens.h"

class cPKOnlineLogon : public cPKOnlinePlayScreen {
public:
    // A chat nick holds at most 63 characters; names stay well inside it.
    static constexpr int NAME_LENGTH = 20;
    // What the user record holds of a password.
    static constexpr int PASSWORD_LENGTH = 30;
    // Shown with a log-in the interface gave up waiting for.
    static constexpr int NO_ANSWER_CODE = -63;
    // Shown with a failure nobody named (the link itself failed).
    static constexpr int NETWORK_ERROR_CODE = -77;

    enum eField { kNameField = 0, kPasswordField = 1 };

    explicit cPKOnlineLogon(const char* packageName);
    ~cPKOnlineLogon() override;

    void Service(float deltaTime) override;
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;
    void OnlineResult(int code, int count) override;

    // One typed character ('\n' logs in, '\t' switches fields, '\b' takes
    // one back).
    static void TypeCharacter(void* screen, char c);
    // The plain line shown with a failed log-in's code.
    static const char* ProblemOf(int code);

    char mName[NAME_LENGTH + 1] = {};
    char mPassword[PASSWORD_LENGTH + 1] = {};
    eField mField = kNameField;
    // A log-in asked for and not yet answered.
    bool mbAwaiting = false;
    char mProblem[96] = {};

private:
    void Show();
    void LogIn(bool newAccount);
    void Failed();
    void ForgetPassword();
    void ListenToKeyboard();
};
