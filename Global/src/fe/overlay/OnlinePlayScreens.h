// What the online hub and the screens it leads to share: hearing the online
// interface's results (ET_FE_PS2ONLINE, the code in SubType), leaving on
// their own once a result allows it, and showing a downloaded page as
// wrapped lines.
#pragma once

#include "Global/src/fe/Package.h"

class tEvent;
class tEventHandlerNode;
class tEventManager;

class cPKOnlinePlayScreen : public cPackage {
public:
    explicit cPKOnlinePlayScreen(const char* packageName);
    ~cPKOnlinePlayScreen() override;

    // One result of the online interface. Every screen hears every result:
    // each acts only on those it waits for.
    virtual void OnlineResult(int code, int count) = 0;

protected:
    // The screen's package leaves the stack (at the engine's next turn).
    void Leave();

private:
    static int EventHandler(void* object, tEvent* event);
    tEventHandlerNode* mEventHandler = nullptr;
    tEventManager* mEventOwner = nullptr;
};

// A page cut into lines of at most `width` characters: at its line breaks,
// else at the last space that fits, else in the middle of a word. Carriage
// returns and other control characters are dropped; lines past the last
// are not kept.
class cOnlinePage {
public:
    static constexpr int MAX_LINES = 200;
    static constexpr int MAX_WIDTH = 60;

    void Wrap(const char* text, int width);
    int NumLines() const { return mnLines; }
    // Empty past the end.
    const char* Line(int index) const;

private:
    char mLines[MAX_LINES][MAX_WIDTH + 1] = {};
    int mnLines = 0;
};
