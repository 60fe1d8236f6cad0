// A column of "btn_menu<n>" buttons of a screen package turned into a menu:
// the package authors every animation once, on its first button, and the
// menu plays it at each button's place, moves the selector and announces
// the accepted item.
#pragma once

#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FETypes.h"

class FEObject;
class FEPackage;

extern const char* MENU_ITEM_PREFIX;
extern const char* MENU_SELECTOR_NAME;
extern const char* MS_SELECTOR_CHANGE;
extern const char* MS_ACCEPTED;
extern const char* MM_ITEM_SELECTED;
extern const char* MM_ITEM_UNSELECTED;
extern const char* MM_ITEM_ACCEPTED_PREFIX;
extern const char* MN_ACTIVATE;
extern const char* MN_DEACTIVATE;
extern const char* MN_CREATE_DEFAULT;

struct cOBMenuItem {
    FEObject* pobj = nullptr;
    FEScript script;  // the item's own copy of what it plays
};

class cOBMenu {
public:
    static constexpr int MAX_ITEMS = 32;
    enum { MS_INTRO_SCRIPT, MS_HIGHLIGHT_SCRIPT, MS_UNHIGHLIGHT_SCRIPT, MS_ACTIVATE_SCRIPT, MS_DEACTIVATE_SCRIPT };

    explicit cOBMenu(unsigned int packageHash);
    cOBMenu(const cOBMenu&) = delete;
    cOBMenu& operator=(const cOBMenu&) = delete;
    ~cOBMenu();

    // max < 0: all 32.
    void AddDefaultItems(FEPackage* package, int max);
    void NotificationMessage(unsigned int message, FEObject* object, unsigned int controllerMask, FEPackage* package);
    void Intro();
    void Activate(bool on);
    void SetCurrentItem(int i);
    void SetHighlight(FEObject* newItem, FEObject* oldItem, FEObject* firstItem);
    void SetScript(FEObject* object, FEScript* copy, FEObject* firstItem, FEScript* source);

    unsigned int m_uPackageHash;
    cOBMenuItem m_pobjItems[MAX_ITEMS];
    int m_iNumItems;
    int m_iCurrentItem;
    FEScript* m_pscrItem[5];
    FEObject* m_pobjSelector;
    FEVector3 m_SelectorPos;
    FEScript m_scrSelector;
    FEScript* m_pscrSelector;
    FEScript m_scrHighlightChain;
    bool m_bActive;
    // The package the items belong to, for the messages the menu queues.
    FEPackage* m_pPackage = nullptr;
};

// Drops every key at or after the time from every track, and the events at
// or after it.
void TruncateScript(FEScript* script, unsigned int time);
// Queues the message for the object and, for a group, everything inside it.
void QueueMessageRecurse(unsigned int message, FEObject* from, FEPackage* package, FEObject* object);

