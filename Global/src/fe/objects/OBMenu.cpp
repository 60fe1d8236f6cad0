/*
 * Runs a menu of numbered package items and a selector that travels between them. The scripts are
 * looked up on the first item; the others play copies shifted by their distance from it. The
 * copies are stored in the menu, which therefore has to detach them from the objects before it
 * goes. NotificationMessage is the way in: MN_CREATE_DEFAULT collects the items and plays the
 * intro, MN_ACTIVATE and MN_DEACTIVATE switch the menu on and off, and pad messages move or accept
 * while it is active. Accepting broadcasts a message numbered by the item's position.
 */
#include "Global/src/fe/objects/OBMenu.h"

#include <cstdio>
#include <cstring>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEngine.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/fe/overlays/PKAutoLaunchPackage.h"

const char* MENU_ITEM_PREFIX = "btn_menu";
const char* MENU_SELECTOR_NAME = "gr_menuSelector";
const char* MS_SELECTOR_CHANGE = "MS_SELECTOR_CHANGE";
const char* MS_ACCEPTED = "MS_ACCEPTED";
const char* MM_ITEM_SELECTED = "MM_ITEM_SELECTED";
const char* MM_ITEM_UNSELECTED = "MM_ITEM_UNSELECTED";
const char* MM_ITEM_ACCEPTED_PREFIX = "MM_ITEM_ACCEPTED_";
const char* MN_ACTIVATE = "MN_ACTIVATE";
const char* MN_DEACTIVATE = "MN_DEACTIVATE";
const char* MN_CREATE_DEFAULT = "MN_CREATE_DEFAULT";

// Set by the season, playoff and roster screens when the manage-team menu is
// to open again by itself.

namespace {

// AddDefaultItems fills m_pscrItem in this order, and the MS_..._SCRIPT constants index it, so the
// two orders must agree.
const char* const kItemScripts[5] = {"MS_INTRO", "MS_HIGHLIGHT", "MS_UNHIGHLIGHT", "MS_ACTIVATE", "MS_DEACTIVATE"};

FEVector3 PosOf(const FEObject* obj)
{
    // An object without position data counts as standing at the origin.
    if (obj && obj->HasData(sizeof(FEObjData)))
        return obj->pData->Pos;
    return FEVector3{0.0f, 0.0f, 0.0f};
}

FEVector3 Sub(const FEVector3& a, const FEVector3& b)
{
    return FEVector3{a.x - b.x, a.y - b.y, a.z - b.z};
}

// Moves one key of the position track. The base key holds the value and
// later keys the difference from it, so moving any one key is an addition
// to its stored value.
void MoveKey(FEScript* script, int key, const FEVector3& by)
{
    FEKeyTrack* track = script ? script->GetTrack(FE_TRACK_POSITION) : nullptr;
    // A script without this key, or with another kind of position track, is left as it is.
    if (!track || key >= track->NumKeys || track->ParamType != FE_PARAM_VECTOR3)
        return;
    float v[3];
    std::memcpy(v, track->pKeys[key].pData, sizeof v);
    v[0] += by.x;
    v[1] += by.y;
    v[2] += by.z;
    std::memcpy(track->pKeys[key].pData, v, sizeof v);
}

FEngine* Engine()
{
    return pFEManager ? pFEManager->mFEng : nullptr;
}

}  // namespace

// Removes the keys and events at or after the given time: with keys at 0, 10, 30 and 40, a time of
// 30 leaves 0 and 10.
void TruncateScript(FEScript* script, unsigned int time)
{
    if (!script)
        return;
    for (unsigned t = 0; t < script->TrackCount; ++t) {
        FEKeyTrack* track = script->GetTrack(t);
        // Runs backwards, because deleting an entry shifts those behind it.
        for (int k = track->NumKeys - 1; k >= 0; --k)
            if (track->pKeys[k].tTime >= static_cast<int>(time))
                track->DeleteKey(k);
    }
    for (int e = script->Events.Count - 1; e >= 0; --e)
        if (script->Events.pEvent[e].tTime >= time)
            script->Events.Delete(e);
}

// Queues the message for the object and, if it is a group, for its children at any depth, the
// group before its children.
void QueueMessageRecurse(unsigned int message, FEObject* from, FEPackage* package, FEObject* object)
{
    FEngine* engine = Engine();
    if (!engine || !object)
        return;
    engine->QueueMessage(message, from, package, object, 0);
    if (object->Type == FE_Group)
        for (FEObject* child = static_cast<FEGroup*>(object)->GetFirstChild(); child; child = child->GetNext())
            QueueMessageRecurse(message, from, package, child);
}

cOBMenu::cOBMenu(unsigned int packageHash)
    : m_uPackageHash(packageHash),
      m_iNumItems(0),
      m_iCurrentItem(-1),
      m_pscrItem{},
      m_pobjSelector(nullptr),
      m_SelectorPos{0.0f, 0.0f, 0.0f},
      m_pscrSelector(nullptr),
      m_bActive(false)
{
}

cOBMenu::~cOBMenu()
{
    // The copies die with the menu: no object may go on playing them.
    for (int i = 0; i < m_iNumItems; ++i) {
        FEObject* obj = m_pobjItems[i].pobj;
        // An object that has moved on to some other script is left alone. The items and the
        // selector must still exist at this point.
        if (obj && (obj->pCurrentScript == &m_pobjItems[i].script || obj->pCurrentScript == &m_scrHighlightChain))
            obj->SetCurrentScript(obj->FindScript(FE_SCRIPT_INIT));
    }
    if (m_pobjSelector && m_pobjSelector->pCurrentScript == &m_scrSelector)
        m_pobjSelector->SetCurrentScript(m_pobjSelector->FindScript(FE_SCRIPT_INIT));
}

void cOBMenu::AddDefaultItems(FEPackage* package, int max)
{
    if (!package)
        return;
    m_pPackage = package;
    // A negative maximum means as many as the menu can hold.
    if (max < 0)
        max = MAX_ITEMS;
    // Numbers without an object are skipped and the rest close up: btn_menu1 and btn_menu3 become
    // items 0 and 1.
    for (int n = 1; n <= max && m_iNumItems < MAX_ITEMS; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%d", MENU_ITEM_PREFIX, n);
        if (FEObject* obj = package->FindObjectByName(name))
            m_pobjItems[m_iNumItems++].pobj = obj;
    }
    // Only the first item is asked for these scripts; one it lacks stays null, and the step that
    // would play it is skipped.
    if (m_iNumItems > 0)
        for (int s = 0; s < 5; ++s)
            m_pscrItem[s] = m_pobjItems[0].pobj->FindScript(FEHashUpper(kItemScripts[s]));
    m_pobjSelector = package->FindObjectByName(MENU_SELECTOR_NAME);
    if (m_pobjSelector) {
        // The selector's resting place, taken before anything moves it. SetHighlight derives its
        // offset from the first item from this.
        m_SelectorPos = PosOf(m_pobjSelector);
        m_pscrSelector = m_pobjSelector->FindScript(FEHashUpper(MS_SELECTOR_CHANGE));
    }
    m_iCurrentItem = 0;
    // When the manage-team menu opens by itself it starts on its third item in a season and on its
    // second in a playoff.
    if (pFEManager && g_bAutoLaunch_ManageTeamMenu) {
        if (pFEManager->mFEArea == eFE_SEASON)
            m_iCurrentItem = 2;
        else if (pFEManager->mFEArea == eFE_PLAYOFF)
            m_iCurrentItem = 1;
    }
    // A menu shorter than the remembered item starts on its first.
    if (m_iCurrentItem >= m_iNumItems)
        m_iCurrentItem = m_iNumItems > 0 ? 0 : -1;
}

void cOBMenu::SetScript(FEObject* object, FEScript* copy, FEObject* firstItem, FEScript* source)
{
    if (!object || !copy || !source)
        return;
    *copy = *source;
    // Drops the link copied from the source, so the object stops after this copy unless the caller
    // links it on, as Intro does.
    copy->pChainTo = nullptr;
    // With the first item at y 100 and this one at 140, the base key moves by 40 and the whole
    // movement with it.
    const FEVector3 by = Sub(PosOf(object), PosOf(firstItem));
    FEKeyTrack* track = copy->GetTrack(FE_TRACK_POSITION);
    // Only the base key holds a place; the later keys ride on it.
    if (track && track->NumKeys > 0)
        MoveKey(copy, 0, by);
    copy->CurTime = 0;
    object->SetCurrentScript(copy);
    object->bScriptDone = 0;
}

void cOBMenu::Intro()
{
    FEObject* first = m_iNumItems > 0 ? m_pobjItems[0].pobj : nullptr;
    FEScript* intro = m_pscrItem[MS_INTRO_SCRIPT];
    if (intro) {
        for (int i = 0; i < m_iNumItems; ++i) {
            cOBMenuItem& item = m_pobjItems[i];
            if (i == m_iCurrentItem && m_pscrItem[MS_HIGHLIGHT_SCRIPT]) {
                // The order matters: SetScript makes its copy current and clears its link. The
                // highlight is prepared first, the intro second so that it is the one playing, and
                // the link to the highlight is set last.
                SetScript(item.pobj, &m_scrHighlightChain, first, m_pscrItem[MS_HIGHLIGHT_SCRIPT]);
                SetScript(item.pobj, &item.script, first, intro);
                item.script.pChainTo = &m_scrHighlightChain;
            } else {
                SetScript(item.pobj, &item.script, first, intro);
            }
            // At the end of its intro the current item tells the selector that it is selected.
            if (i == m_iCurrentItem && m_pobjSelector)
                item.script.Events.AddEvent(FEHashUpper(MM_ITEM_SELECTED), m_pobjSelector->GUID,
                                            static_cast<unsigned>(item.script.Length));
        }
    }
    // Set even when there is no intro script, so the pad works either way.
    m_bActive = true;
}

void cOBMenu::Activate(bool on)
{
    if (m_bActive == on)
        return;
    FEObject* first = m_iNumItems > 0 ? m_pobjItems[0].pobj : nullptr;
    FEScript* script = m_pscrItem[on ? MS_ACTIVATE_SCRIPT : MS_DEACTIVATE_SCRIPT];
    if (script) {
        for (int i = 0; i < m_iNumItems; ++i) {
            // When switched on, the current item goes straight to its highlight, while the others
            // play the activate script.
            FEScript* play = (on && i == m_iCurrentItem && m_pscrItem[MS_HIGHLIGHT_SCRIPT])
                                 ? m_pscrItem[MS_HIGHLIGHT_SCRIPT]
                                 : script;
            SetScript(m_pobjItems[i].pobj, &m_pobjItems[i].script, first, play);
        }
    }
    FEObject* current = m_iCurrentItem >= 0 && m_iCurrentItem < m_iNumItems ? m_pobjItems[m_iCurrentItem].pobj
                                                                              : nullptr;
    // Switching on gives the selector a destination but no origin; switching off gives it an
    // origin but no destination.
    if (on)
        SetHighlight(current, nullptr, first);
    else
        SetHighlight(nullptr, current, first);
    m_bActive = on;
}

void cOBMenu::SetCurrentItem(int i)
{
    // Positions are measured from the first item, where the scripts were made.
    FEObject* first = m_iNumItems > 0 ? m_pobjItems[0].pobj : nullptr;
    FEObject* oldObj = nullptr;
    FEObject* newObj = nullptr;
    if (m_iCurrentItem >= 0 && m_iCurrentItem < m_iNumItems) {
        cOBMenuItem& old = m_pobjItems[m_iCurrentItem];
        oldObj = old.pobj;
        if (m_pscrItem[MS_UNHIGHLIGHT_SCRIPT]) {
            SetScript(old.pobj, &old.script, first, m_pscrItem[MS_UNHIGHLIGHT_SCRIPT]);
            old.script.pChainTo = nullptr;
        }
    }
    // An index outside the list is stored too: no item is highlighted then, and pad messages are
    // ignored.
    m_iCurrentItem = i;
    if (i >= 0 && i < m_iNumItems) {
        cOBMenuItem& item = m_pobjItems[i];
        newObj = item.pobj;
        // In a menu of one item the old and new item are the same, and this replaces the
        // unhighlight copy just made.
        if (m_pscrItem[MS_HIGHLIGHT_SCRIPT])
            SetScript(item.pobj, &item.script, first, m_pscrItem[MS_HIGHLIGHT_SCRIPT]);
    }
    SetHighlight(newObj, oldObj, first);
}

void cOBMenu::SetHighlight(FEObject* newItem, FEObject* oldItem, FEObject* firstItem)
{
    if (!m_pobjSelector)
        return;
    if (m_pscrSelector) {
        // Copied afresh for each move, because MoveKey adds to the stored values and the shifts
        // would otherwise pile up.
        m_scrSelector = *m_pscrSelector;
        m_scrSelector.pChainTo = nullptr;
        FEKeyTrack* track = m_scrSelector.GetTrack(FE_TRACK_POSITION);
        int startTime = 0;
        // Keys 1 and 2 belong to the item being left, key 3 to the one being reached. With items
        // at y 100, 140 and 180, going from the second to the third adds 40 to keys 1 and 2 and 80
        // to key 3.
        if (oldItem) {
            const FEVector3 by = Sub(PosOf(oldItem), PosOf(firstItem));
            MoveKey(&m_scrSelector, 1, by);
            MoveKey(&m_scrSelector, 2, by);
        }
        if (track && track->NumKeys > 3) {
            // Read before TruncateScript, which deletes this key.
            const int key3Time = track->pKeys[3].tTime;
            if (newItem)
                MoveKey(&m_scrSelector, 3, Sub(PosOf(newItem), PosOf(firstItem)));
            else
                TruncateScript(&m_scrSelector, static_cast<unsigned>(key3Time));
            // With no item to leave, playback starts at key 3, past the part that belongs to the
            // old item.
            if (!oldItem)
                startTime = key3Time;
        }
        m_pobjSelector->SetCurrentScript(&m_scrSelector);
        m_scrSelector.CurTime = static_cast<short>(startTime);
        m_pobjSelector->bScriptDone = 0;
        return;
    }
    // Deactivated without a selector script: the selector stays where it is.
    if (!newItem)
        return;
    // Keeps the selector's original distance from the first item: resting at y 95 beside an item
    // at 100, it goes to 175 for an item at 180.
    const FEVector3 offset = Sub(m_SelectorPos, PosOf(firstItem));
    const FEVector3 at = PosOf(newItem);
    m_pobjSelector->SetPosition(FEVector3{at.x + offset.x, at.y + offset.y, at.z + offset.z}, false);
    if (m_pobjSelector->HasData(sizeof(FEObjData)))
        m_pobjSelector->pData->Pos = FEVector3{at.x + offset.x, at.y + offset.y, at.z + offset.z};
    if (oldItem)
        QueueMessageRecurse(FEHashUpper(MM_ITEM_UNSELECTED), nullptr, m_pPackage, m_pobjSelector);
    QueueMessageRecurse(FEHashUpper(MM_ITEM_SELECTED), nullptr, m_pPackage, m_pobjSelector);
}

void cOBMenu::NotificationMessage(unsigned int message, FEObject*, unsigned int controllerMask, FEPackage* package)
{
    // The package may match by its stored hash or by the hash of its name; a message without a
    // package is let through.
    if (package && package->GetNameHash() != m_uPackageHash && FEHashUpper(package->GetName()) != m_uPackageHash)
        return;
    if (message == FEHashUpper(MN_ACTIVATE)) {
        Activate(true);
    } else if (message == FEHashUpper(MN_DEACTIVATE)) {
        Activate(false);
    } else if (message == FEHashUpper(MN_CREATE_DEFAULT)) {
        // Items are collected once; a repeated message finds them present and does nothing.
        if (m_iNumItems == 0 && package) {
            AddDefaultItems(package, -1);
            Intro();
        }
    } else if (!m_bActive || m_iCurrentItem < 0 || m_iCurrentItem >= m_iNumItems) {
        return;
    } else if (message == FEHashUpper("Pad_Down")) {
        // Wraps at both ends: with 3 items, down from 2 goes to 0 and up from 0 goes to 2.
        SetCurrentItem(m_iCurrentItem + 1 >= m_iNumItems ? 0 : m_iCurrentItem + 1);
    } else if (message == FEHashUpper("Pad_Up")) {
        SetCurrentItem(m_iCurrentItem == 0 ? m_iNumItems - 1 : m_iCurrentItem - 1);
    } else if (message == FEHashUpper("Pad_Accept")) {
        cOBMenuItem& item = m_pobjItems[m_iCurrentItem];
        // Looked up on the item itself and played in place, not as a shifted copy, so its time has
        // to be wound back for a second accept. An item without it still sends the message below.
        if (FEScript* accepted = item.pobj->FindScript(FEHashUpper(MS_ACCEPTED))) {
            item.pobj->SetCurrentScript(accepted);
            accepted->CurTime = 0;
            item.pobj->bScriptDone = 0;
            if (m_pPackage)
                m_pPackage->ScriptControlMask = controllerMask;
        }
        char name[40];
        // Counts from 1 by place in the list: item 0 sends MM_ITEM_ACCEPTED_1.
        std::snprintf(name, sizeof name, "%s%d", MM_ITEM_ACCEPTED_PREFIX, m_iCurrentItem + 1);
        if (FEngine* engine = Engine())
            engine->QueueMessage(FEHashUpper(name), item.pobj, m_pPackage, FEMsgTarget(FE_MsgBroadcast),
                                 controllerMask);
    }
}
