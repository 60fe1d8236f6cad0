// LOG ON, reached from the connected network configuration screen: the
// player types the name he goes online with on a USB keyboard (Backspace
// edits, Return accepts, circle backs out). Accepted, the name goes to the
// lobby, which logs on with it.
#pragma once

#include "Global/src/fe/Package.h"

class cPKOnlineLogon : public cPackage {
public:
    // A chat nick holds at most 63 characters; names stay well inside it.
    static constexpr int NAME_LENGTH = 20;

    explicit cPKOnlineLogon(const char* packageName);
    ~cPKOnlineLogon() override;

    void Service(float deltaTime) override;

    // One typed character ('\n' accepts, '\b' takes one back).
    static void TypeCharacter(void* screen, char c);
    // The name accepted last, for the lobby that follows; empty when the
    // lobby was reached without logging on. Taking it clears it.
    static bool TakeName(char* out, int size);

    char mName[NAME_LENGTH + 1] = {};
    const char* mProblem = "";

private:
    void Show();
    void Accept();
    void ListenToKeyboard();
};
