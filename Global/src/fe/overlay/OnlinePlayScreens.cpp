/*
 * Gives the online screens their event handling, pad decoding and page display. The constructor
 * registers EventHandler, which forwards each online result to the screen's OnlineResult. A page
 * screen calls Fetch, and once the result is in, TakePage wraps the text into mPage and ShowLines
 * writes the lines from mFirstLine on. The page is a copy, so it does not depend on the download
 * buffer afterwards. The league functions use mOnlineBackupCount to tell which mode the database
 * is in, so repeated calls do no harm.
 */
#include "Global/src/fe/overlay/OnlinePlayScreens.h"

#include <cstring>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "bWare/inc/bPrintf.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"
#include "psx2/src/dunmarnet/Http.h"

void onlineplay::EnterOwnLeague()
{
    if (pDBManager && pDBManager->mOnlineBackupCount == 0)
        pDBManager->EnterOnlineMode();
}

void onlineplay::LeaveOwnLeague()
{
    if (pDBManager && pDBManager->mOnlineBackupCount > 0)
        pDBManager->ExitOnlineMode();
}

// The offline league comes back even when the network is not running; the early return skips only
// the network steps.
void onlineplay::End()
{
    LeaveOwnLeague();
    if (!cDunmarNetInterface::m_bRunning)
        return;
    cDunmarNetInterface::DisconnectFromISP();
    cDunmarNetInterface::Shutdown();
}

cPKOnlinePlayScreen::cPKOnlinePlayScreen(const char* packageName) : cPackage(packageName, 0xFFFFFFFFu)
{
    if (pEventManager) {
        mEventOwner = pEventManager;
        mEventHandler = pEventManager->AddEventHandler(EventHandler, this, 2, ED_ALL, 0);
    }
}

cPKOnlinePlayScreen::~cPKOnlinePlayScreen()
{
    // The node is handed back only to the manager it was registered with. If that manager is gone
    // or has been replaced, the node is left alone.
    if (mEventHandler && pEventManager && pEventManager == mEventOwner)
        pEventManager->RemoveEventHandler(mEventHandler);
}

int cPKOnlinePlayScreen::EventHandler(void* object, tEvent* event)
{
    cPKOnlinePlayScreen* screen = static_cast<cPKOnlinePlayScreen*>(object);
    if (screen && event && event->m_type == ET_FE_PS2ONLINE)
        screen->OnlineResult(event->SubType, event->SubType2);
    return 0;
}

cPKOnlinePlayScreen::ePadWord cPKOnlinePlayScreen::PadWord(unsigned Message, FEPackage* from) const
{
    // The order has to match ePadWord from kUpWord on, since the index is added to it: Pad_Left at
    // index 2 gives 1 + 2, which is kLeftWord.
    static const unsigned kWords[] = {FEHashUpper("Pad_Up"),    FEHashUpper("Pad_Down"),   FEHashUpper("Pad_Left"),
                                      FEHashUpper("Pad_Right"), FEHashUpper("Pad_Accept"), FEHashUpper("Pad_Back")};
    if (!screens::FromOwnPackage(*this, from))
        return kNoWord;
    for (unsigned i = 0; i < sizeof kWords / sizeof kWords[0]; ++i)
        if (Message == kWords[i])
            return static_cast<ePadWord>(kUpWord + static_cast<int>(i));
    return kNoWord;
}

void cPKOnlinePlayScreen::Leave()
{
    FEngine* engine = pFEManager ? pFEManager->mFEng : nullptr;
    FEPackage* own = screens::OwnPackage(*this);
    if (engine && own)
        engine->QueuePackagePop(own);
}

cPKOnlinePageScreen::cPKOnlinePageScreen(const char* packageName, const char* linePrefix)
    : cPKOnlinePlayScreen(packageName), mLinePrefix(linePrefix)
{
}

cPKOnlinePageScreen::~cPKOnlinePageScreen()
{
    if (!mbAwaiting)
        cDunmarNetInterface::FreeDownloadedData();
}

void cPKOnlinePageScreen::Fetch(eNetDataType type)
{
    cDunmarNetInterface::FreeDownloadedData();
    // Set before the download begins, so that a result arriving during the call would still find
    // the screen waiting.
    mbAwaiting = true;
    cDunmarNetInterface::BeginDownloadData(type);
}

bool cPKOnlinePageScreen::IsDownloadResult(int code)
{
    return code == cDunmarNetInterface::ONLINE_DOWNLOAD_DONE || code == cDunmarNetInterface::ONLINE_DOWNLOAD_FAILED;
}

const char* cPKOnlinePageScreen::TakePage(int code, const char* failed, const char* empty)
{
    mbAwaiting = false;
    mFirstLine = 0;
    const bool done = code == cDunmarNetInterface::ONLINE_DOWNLOAD_DONE;
    // A failure wraps null, which empties mPage, so the previous page cannot reappear under the
    // failure status. The rows change only when ShowLines runs.
    mPage.Wrap(done ? cDunmarNetInterface::m_szDownloadedData : nullptr, LINE_WIDTH);
    if (!done)
        return failed;
    return mPage.NumLines() == 0 ? empty : "";
}

bool cPKOnlinePageScreen::Scroll(ePadWord word)
{
    if (word == kUpWord) {
        if (mFirstLine > 0)
            --mFirstLine;
    } else if (word == kDownWord) {
        if (mFirstLine + VISIBLE_LINES < mPage.NumLines())
            ++mFirstLine;
    } else {
        return false;
    }
    ShowLines();
    return true;
}

void cPKOnlinePageScreen::ShowLines()
{
    for (int i = 0; i < VISIBLE_LINES; ++i) {
        char name[40];
        bSNPrintf(name, sizeof name, "%s%d", mLinePrefix, i + 1);
        // Rows past the end receive an empty string, which clears what a longer page left there.
        SetString(name, mPage.Line(mFirstLine + i));
    }
}

// Collects characters in a line buffer and breaks only when one more would not fit. At width 10,
// "hello world" fills up with "hello worl"; the "d" forces a cut after the space, "hello" is
// stored, and "worl" moves to the front to become "world".
void cOnlinePage::Wrap(const char* text, int width)
{
    mnLines = 0;
    // Keeps the width within the line buffer; anything outside 1 to 60 becomes 60.
    if (width < 1 || width > MAX_WIDTH)
        width = MAX_WIDTH;
    if (!text)
        return;
    char line[MAX_WIDTH + 1];
    int length = 0;
    // A line opened by a wrap does not begin with the spaces it broke at.
    bool wrapped = false;
    auto store = [&](int upTo) {
        if (mnLines < MAX_LINES) {
            std::memcpy(mLines[mnLines], line, static_cast<size_t>(upTo));
            mLines[mnLines][upTo] = '\0';
            ++mnLines;
        }
    };
    for (const char* c = text;; ++c) {
        if (*c == '\0' || *c == '\n') {
            // A page's last line break closes its last line, it does not open
            // an empty one.
            if (*c == '\n' || length > 0)
                store(length);
            length = 0;
            wrapped = false;
            if (*c == '\0')
                break;
            continue;
        }
        const unsigned char u = static_cast<unsigned char>(*c);
        // The comparison is unsigned so that bytes from 0x80 up are kept rather than taken for
        // control characters.
        if (u < 0x20 && *c != '\t')
            continue;
        const bool space = *c == ' ' || *c == '\t';
        // Spaces that open a line after a real line break are kept as indentation.
        if (space && length == 0 && wrapped)
            continue;
        if (length == width && space) {
            // The line is full at a word's end.
            store(length);
            length = 0;
            wrapped = true;
            continue;
        }
        if (length == width) {
            // Break at the last space; a word longer than the line is cut.
            int cut = length;
            while (cut > 0 && line[cut - 1] != ' ')
                --cut;
            wrapped = true;
            if (cut == 0) {
                store(length);
                length = 0;
            } else {
                int kept = cut;
                while (kept > 0 && line[kept - 1] == ' ')
                    --kept;
                // Nothing but spaces before the cut means an indented word too long for the line;
                // no blank line is stored for the indentation.
                if (kept > 0)
                    store(kept);
                length -= cut;
                std::memmove(line, line + cut, static_cast<size_t>(length));
            }
        }
        line[length++] = *c == '\t' ? ' ' : *c;
    }
}

// The pointer leads into the page itself, so its text changes with the next Wrap.
const char* cOnlinePage::Line(int index) const
{
    if (index < 0 || index >= mnLines)
        return "";
    return mLines[index];
}
