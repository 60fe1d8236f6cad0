// The event bus: the game's one message channel. Code anywhere makes an event,
// fills it and leaves it posted; once a frame the task "Send all Posted Events"
// hands every posted event, oldest first, to each registered handler whose
// destination mask shares a bit with the destinations the routing table gives
// the event's type. Events come from a pool made once and are recycled after
// delivery unless a handler keeps a reference to them.
#pragma once

#include <cstddef>

#include "Global/src/eventman/EventTypes.h"
#include "bWare/inc/bList.h"
#include "bWare/inc/bVector.h"

class tTask;

// Eight bytes of extra data whose meaning depends on the event type; for
// ET_NEW_STATE TwoLongs[0] is the purge flag and TwoLongs[1] the requester's
// extra value.
union tEventPayload {
    int TwoLongs[2];
    short FourShorts[4];
    unsigned char EightBytes[8];
};
static_assert(sizeof(tEventPayload) == 8, "the payload views share eight bytes");

class tEvent : public bTNode<tEvent> {
public:
    int Team;          // side the event concerns: home 0, away 1
    int SubType;       // meaning per type (ET_NEW_STATE: the new state)
    int SubType2;      // meaning per type (ET_NEW_STATE: the previous state)
    int Players[12];   // person ids (roster number + 256 * team type), -1 for none
    int Goalies[2];    // the same for goalies
    float Intensity;   // strength of a hit or shot; ET_RUMBLE_HIT: vibration seconds
    bVector3 v3Location;
    bVector3 v3ExtraVector;
    tEventPayload d;
    tEventType m_type;
    int m_dest;            // tEventDest bits, copied from the routing table when made
    int m_ReferenceCount;  // holders that keep the event after its delivery

    // ET_STICKHITPLAYER names the two colliding bodies by address. An address
    // does not fit a 32-bit Players word on this machine, so the bodies travel
    // here; Players[0] and Players[1] are left to the maker.
    const void* m_pBodies[2];

    // Every field starts at zero; after that a recycled event keeps whatever
    // its previous use left, so makers set every field their handlers read.
    tEvent();

    // Drops one reference; the last one sends the event back to the unused
    // list. Returns the references left.
    int UnlockEvent();
};

typedef int (*tEventHandlerFunction)(tEvent* event);
typedef int (*tEventObjectHandlerFunction)(void* object, tEvent* event);

class tEventHandlerNode : public bTNode<tEventHandlerNode> {
public:
    union Callback {
        tEventHandlerFunction Plain;
        tEventObjectHandlerFunction WithObject;
    };

    int m_Priority;                 // lower is called earlier
    Callback m_HandlerFunction;
    void* m_Object;                 // the object for the object form, null for the plain form
    int m_DestMask;                 // tEventDest bits the handler listens to
    int m_Permanent;                // 1 = survives a purging state change
    // The form is kept apart from m_Object so that an object-form handler
    // registered with a null object is still called with two arguments.
    bool m_bObjectForm;
    // Removed while a delivery walk could still reach it: skipped from then
    // on and deleted when the pass is over.
    bool m_bRemoved;

    tEventHandlerNode(tEventHandlerFunction function, int priority, int destMask, int permanent);
    tEventHandlerNode(tEventObjectHandlerFunction function, void* object, int priority, int destMask,
                      int permanent);
    virtual ~tEventHandlerNode();

    int Call(tEvent* event) const
    {
        return m_bObjectForm ? m_HandlerFunction.WithObject(m_Object, event) : m_HandlerFunction.Plain(event);
    }

    // Handler nodes live in pool 0 like every game object, so deleting one
    // through the node returns it there.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t, void* where) { return where; }
    static void operator delete(void* p);
};

// The bus's lists outlive any one manager (they are static) and never own
// what they hold: pool events share one block and are never freed one by one,
// and at program exit nothing is freed into a memory pool that may already be
// gone. The manager's destructor is what empties them.
template <class T>
class tEventBusList : public bTList<T> {
public:
    ~tEventBusList() { this->HeadNode.Next = this->HeadNode.Prev = &this->HeadNode; }
};

class tEventManager {
public:
    static constexpr int NUM_POOLED_EVENTS = 256;

    tEventManager();
    // Frees every event and handler node: events still referenced elsewhere
    // die with the manager.
    ~tEventManager();
    tEventManager(const tEventManager&) = delete;
    tEventManager& operator=(const tEventManager&) = delete;

    // Making an event is posting it: the caller fills it before this frame's
    // delivery pass.
    tEvent* MakeEvent(tEventType type);
    tEventHandlerNode* AddEventHandler(tEventHandlerFunction function, int priority, int destMask, int permanent);
    tEventHandlerNode* AddEventHandler(tEventObjectHandlerFunction function, void* object, int priority,
                                       int destMask, int permanent);
    // -1 when the node was registered (and is now gone), 0 otherwise.
    int RemoveEventHandler(tEventHandlerNode* node);
    // The body of the task "Send all Posted Events".
    static void SendAllPostedEvents(tTask* task, float time, float dt);
    // Drops every posted event undelivered.
    void FlushEventQueue();
    // Returns unreferenced events made beyond the pool to the heap.
    void FlushUnusedEvents();
    void SetupDestArray();

    int m_NumEventsInExistence;  // events currently allocated beyond the pool
    int m_EventDestinations[_ET_NUMBER_OF_EVENTS_];
    tEvent* m_pEventPool;        // the NUM_POOLED_EVENTS pre-made events, one block

    static bool m_bIsPostingEvents;
    static tEventBusList<tEventHandlerNode> EventHandlerList;  // by ascending priority
    static tEventBusList<tEvent> UnusedEventList;
    static tEventBusList<tEvent> PostedEventList;   // newest at the front
    static tEventBusList<tEvent> LockedEventList;   // delivered, still referenced

private:
    void DeliverPostedEvents();
    void InsertHandler(tEventHandlerNode* node);
    void DeleteRemovedHandlers();
    void DeleteTemporaryHandlers();
    bool IsPoolEvent(const tEvent* event) const;
    void FreeExtraEvent(tEvent* event);
    static void RecycleEvent(tEvent* event);

    static tEvent* m_pEventBeingDelivered;
};

extern tEventManager* pEventManager;

// The two ways the game posts an event. Both return null without an event
// manager (a subsystem run on its own has no bus).
//
// PostEvent is the bus's own rule: the event keeps whatever its last use
// left, and the poster sets every field its type's handlers read.
tEvent* PostEvent(tEventType type);
// For posters whose readers (the replay, the statistics, the commentary)
// read more of an event than the poster names: nothing is left of its last
// use, every player and goalie word -1, Team and SubType as given,
// everything else zero.
tEvent* MakeClearedEvent(tEventType type, int team = 0, int subType = 0);
