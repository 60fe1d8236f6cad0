// The manager of the screens drawn over a match: made with the front end and
// kept for the whole run, it pushes the power-play, scoreboard and story
// cards when the match asks for them.
#pragma once

class FEngine;
class tEvent;
class tEventHandlerNode;

extern const char* olPOWERPLAY;
extern const char* olSCOREBOARD;
extern const char* olSTORY;

class cOLManager {
public:
    explicit cOLManager(FEngine* engine);
    cOLManager(const cOLManager&) = delete;
    cOLManager& operator=(const cOLManager&) = delete;

    // Every event of the bus passes here; always 0.
    static int OverlayEventHandler(tEvent* event);

    tEventHandlerNode* m_hOverlayEventHandler = nullptr;
    tEvent* m_pCurrentEvent = nullptr;  // the event being handled, null outside the handler
    FEngine* m_pFEng = nullptr;

    static cOLManager* s_pInstance;
};
