// The story card of a match: the story line the match monitor picked (a
// shot drought, a hot scorer, a goalie's saves, a lopsided statistic) shown
// on one of three templates of "story_overlays.fng" with this match's
// figures. Everything is filled once, when the card is made; the package's
// own timeline ends it about five seconds later.
#pragma once

#include "Global/src/fe/Package.h"

class tEvent;
class tEventHandlerNode;
class tEventManager;
struct tGameStory;

class cOLStory : public cPackage {
public:
    explicit cOLStory(const char* packageName);
    ~cOLStory() override;

    // "STORY OVERLAY EXPIRED": the card plays "disappear".
    void NotificationMessage(unsigned Message, FEObject* pObject, unsigned Param1, FEPackage* pPackage) override;
    // Pauses and resumes the package with the match; always 0.
    static int EventHandler(void* overlay, tEvent* event);

    // The numbered card a story is shown on; 0 for none.
    int GetOverlayId(tGameStory* story) const;
    // The template a card id is drawn on: 101, 604 or 608.
    static int TemplateOf(int overlayId);

    void FillTemplate101();
    void FillTemplate604();
    void FillTemplate608();

    void* mEventHandler;
    FEObject* m_pEventObj;
    FEObject* m_pTemplate;
    int m_iTemplateId;
    int m_iOverlayId;
    tGameStory* m_pGameStory;
    int m_iSide;

private:
    void Text(const char* object, const char* text);
    tEventManager* mEventOwner;
};
