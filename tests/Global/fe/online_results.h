// The online interface's results as the screens hear them: posted as it
// posts them (ET_FE_PS2ONLINE, the code in SubType) and delivered at once.
#pragma once

#include "Global/src/eventman/EventManager.h"

namespace onlinetest {

// False when no event could be made.
inline bool Deliver(int code, int count = 0)
{
    tEvent* event = pEventManager ? pEventManager->MakeEvent(ET_FE_PS2ONLINE) : nullptr;
    if (!event)
        return false;
    event->SubType = code;
    event->SubType2 = count;
    tEventManager::SendAllPostedEvents(nullptr, 0, 0);
    return true;
}

}  // namespace onlinetest
