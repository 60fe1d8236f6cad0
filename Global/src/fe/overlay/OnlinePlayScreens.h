// What the online hub and the screens it leads to share: hearing the online
// interface's results (ET_FE_PS2ONLINE, the code in SubType), the pad's
// words from their own package, leaving on their own once a result allows
// it, and showing a downloaded page as wrapped lines.
#pragma once

#include "Global/src/fe/Package.h"

class tEvent;
class tEventHandlerNode;
class tEventManager;
enum eNetDataType : int;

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

// Online play has a league, settings and profiles of its own (the
// database's online mode): taken once the player is logged in, and the
// offline ones given back, whole, when he leaves online play.
namespace onlineplay {

// Both do nothing when there is no database or it is already in that mode.
void EnterOwnLeague();
void LeaveOwnLeague();
// Online play ends: the offline league back, the network down and online
// play shut down (when it runs).
void End();

}  // namespace onlineplay

class cPKOnlinePlayScreen : public cPackage {
public:
    enum ePadWord { kNoWord, kUpWord, kDownWord, kLeftWord, kRightWord, kAcceptWord, kBackWord };

    explicit cPKOnlinePlayScreen(const char* packageName);
    ~cPKOnlinePlayScreen() override;

    // One result of the online interface. Every screen hears every result:
    // each acts only on those it waits for.
    virtual void OnlineResult(int code, int count) = 0;

protected:
    // The pad's word in a message from the screen's own package; kNoWord
    // for any other message.
    ePadWord PadWord(unsigned Message, FEPackage* from) const;
    // The screen's package leaves the stack (at the engine's next turn).
    void Leave();

private:
    static int EventHandler(void* object, tEvent* event);
    tEventHandlerNode* mEventHandler = nullptr;
    tEventManager* mEventOwner = nullptr;
};

// A screen that shows one downloaded page at a time, `VISIBLE_LINES` of it
// on the text objects PREFIX1 .. PREFIX10, scrolled by up and down.
class cPKOnlinePageScreen : public cPKOnlinePlayScreen {
public:
    static constexpr int VISIBLE_LINES = 10;
    static constexpr int LINE_WIDTH = 44;

    cPKOnlinePageScreen(const char* packageName, const char* linePrefix);
    // The page the screen read is let go with it, unless one is still on
    // its way.
    ~cPKOnlinePageScreen() override;

    bool Awaiting() const { return mbAwaiting; }

    int mFirstLine = 0;
    cOnlinePage mPage;

protected:
    // Starts the download of a page; the last text, whatever it was, goes.
    void Fetch(eNetDataType type);
    // A download's answer: 26 or 27.
    static bool IsDownloadResult(int code);
    // A download's result taken: the page into mPage from the top (empty
    // for a failure) and the wait over. The status to show: `failed`,
    // `empty` for a page without text, else none.
    const char* TakePage(int code, const char* failed, const char* empty);
    // Up and down scroll; true when the word was one of them.
    bool Scroll(ePadWord word);
    void ShowLines();

private:
    const char* mLinePrefix;
    bool mbAwaiting = false;
};
