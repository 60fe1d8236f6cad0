#include "Global/src/fe/overlay/OnlinePlayScreens.h"

#include <cstring>

#include "Global/src/FEng/FEngine.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlay/ScreenSupport.h"
#include "bWare/inc/bMemory.h"
#include "psx2/src/dunmarnet/DunmarNetInterface.h"

cPKOnlinePlayScreen::cPKOnlinePlayScreen(const char* packageName) : cPackage(packageName, 0xFFFFFFFFu)
{
    if (pEventManager) {
        mEventOwner = pEventManager;
        mEventHandler = pEventManager->AddEventHandler(EventHandler, this, 2, ED_ALL, 0);
    }
}

cPKOnlinePlayScreen::~cPKOnlinePlayScreen()
{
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

void cPKOnlinePlayScreen::Leave()
{
    FEngine* engine = pFEManager ? pFEManager->mFEng : nullptr;
    FEPackage* own = screens::OwnPackage(*this);
    if (engine && own)
        engine->QueuePackagePop(own);
}

void ReleaseDownloadedPage()
{
    char*& text = cDunmarNetInterface::m_szDownloadedData;
    if (text)
        bFree(text);
    text = nullptr;
}

void cOnlinePage::Wrap(const char* text, int width)
{
    mnLines = 0;
    if (width < 1 || width > MAX_WIDTH)
        width = MAX_WIDTH;
    if (!text)
        return;
    char line[MAX_WIDTH + 1];
    int length = 0;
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
            if (*c == '\0')
                break;
            continue;
        }
        const unsigned char u = static_cast<unsigned char>(*c);
        if (u < 0x20 && *c != '\t')
            continue;
        if (length == width) {
            // Break at the last space; a word longer than the line is cut.
            int cut = length;
            while (cut > 0 && line[cut - 1] != ' ')
                --cut;
            if (cut == 0) {
                store(length);
                length = 0;
            } else {
                int kept = cut;
                while (kept > 0 && line[kept - 1] == ' ')
                    --kept;
                store(kept);
                length -= cut;
                std::memmove(line, line + cut, static_cast<size_t>(length));
            }
            // A space that falls at a break opens no line.
            if (*c == ' ' && length == 0)
                continue;
        }
        line[length++] = *c == '\t' ? ' ' : *c;
    }
}

const char* cOnlinePage::Line(int index) const
{
    if (index < 0 || index >= mnLines)
        return "";
    return mLines[index];
}
