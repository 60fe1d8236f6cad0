// LOG ON, reached from the connected network configuration screen: the
// player types his account's name and password on a USB keyboard (Tab
// switches between them, Backspace edits; the password shows as stars).
// Return logs in to the presence service with that account, square creates
// it first; circle backs out. Logged in, the lobby follows under the
// account's profile; a failed log-in stays here with its code and what it
// means. While the service is asked, presses wait.
#pragma once

#include "Global/src/fe/Package.h"

class cPKOnlineLogon : public cPackage {
public:
    // A chat nick holds at most 63 characters; names stay well inside it.
    static constexpr int NAME_LENGTH = 20;
    // What the user record holds of a password.
    static constexpr int PASSWORD_LENGTH = 30;
    // A log-in the service leaves unanswered this long is given up.
    static constexpr float LOGIN_WAIT_SECONDS = 30.0f;
    // Shown with a log-in given up that way.
    static constexpr int NO_ANSWER_CODE = -63;

    enum eField { kNameField = 0, kPasswordField = 1 };

    explicit cPKOnlineLogon(const char* packageName);
    ~cPKOnlineLogon() override;

    void Service(float deltaTime) override;
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;

    // One typed character ('\n' logs in, '\t' switches fields, '\b' takes
    // one back).
    static void TypeCharacter(void* screen, char c);
    // The account logged in last, for the lobby that follows; false when
    // the lobby was reached without logging in. Taking it clears it.
    static bool TakeLogin(char* name, int size, int* profileID);
    // The plain line shown with a failed log-in's code.
    static const char* ProblemOf(int code);

    char mName[NAME_LENGTH + 1] = {};
    char mPassword[PASSWORD_LENGTH + 1] = {};
    eField mField = kNameField;
    // A log-in asked for and not yet answered, and for how long.
    bool mbAwaiting = false;
    float mWaited = 0.0f;
    char mProblem[96] = {};

private:
    void Show();
    void LogIn(bool newAccount);
    void Finish();
    void ForgetPassword();
    void ListenToKeyboard();
};
