#include "Global/src/eventman/EventManager.h"

#include <cstdint>
#include <new>

#include "bWare/inc/bMemory.h"

tEventManager* pEventManager = nullptr;

bool tEventManager::m_bIsPostingEvents = false;
tEvent* tEventManager::m_pEventBeingDelivered = nullptr;
tEventBusList<tEventHandlerNode> tEventManager::EventHandlerList;
tEventBusList<tEvent> tEventManager::UnusedEventList;
tEventBusList<tEvent> tEventManager::PostedEventList;
tEventBusList<tEvent> tEventManager::LockedEventList;

tEvent::tEvent()
    : Team(0),
      SubType(0),
      SubType2(0),
      Players{},
      Goalies{},
      Intensity(0.0f),
      v3Location(0.0f, 0.0f, 0.0f),
      v3ExtraVector(0.0f, 0.0f, 0.0f),
      d{},
      m_type(ET_NONE),
      m_dest(ED_NONE),
      m_ReferenceCount(0),
      m_pBodies{}
{
}

int tEvent::UnlockEvent()
{
    --m_ReferenceCount;
    if (m_ReferenceCount == 0) {
        Remove();
        tEventManager::UnusedEventList.AddHead(this);
    }
    return m_ReferenceCount;
}

tEventHandlerNode::tEventHandlerNode(tEventHandlerFunction function, int priority, int destMask, int permanent)
    : m_Priority(priority),
      m_Object(nullptr),
      m_DestMask(destMask),
      m_Permanent(permanent),
      m_bObjectForm(false),
      m_bRemoved(false)
{
    m_HandlerFunction.Plain = function;
}

tEventHandlerNode::tEventHandlerNode(tEventObjectHandlerFunction function, void* object, int priority,
                                     int destMask, int permanent)
    : m_Priority(priority),
      m_Object(object),
      m_DestMask(destMask),
      m_Permanent(permanent),
      m_bObjectForm(true),
      m_bRemoved(false)
{
    m_HandlerFunction.WithObject = function;
}

tEventHandlerNode::~tEventHandlerNode() {}

void* tEventHandlerNode::operator new(std::size_t size)
{
    return bMalloc(static_cast<int>(size), 0);
}

void tEventHandlerNode::operator delete(void* p)
{
    bFree(p);
}

tEventManager::tEventManager()
{
    m_NumEventsInExistence = 0;
    SetupDestArray();

    m_pEventPool = static_cast<tEvent*>(bMalloc(static_cast<int>(sizeof(tEvent)) * NUM_POOLED_EVENTS, 0));
    for (int i = 0; i < NUM_POOLED_EVENTS; ++i)
        UnusedEventList.AddTail(new (&m_pEventPool[i]) tEvent);

    pEventManager = this;
    m_bIsPostingEvents = false;
}

tEventManager::~tEventManager()
{
    while (!EventHandlerList.IsEmpty())
        delete EventHandlerList.RemoveHead();

    tEventBusList<tEvent>* lists[] = {&PostedEventList, &LockedEventList, &UnusedEventList};
    for (tEventBusList<tEvent>* list : lists) {
        while (!list->IsEmpty()) {
            tEvent* event = list->RemoveHead();
            if (!IsPoolEvent(event))
                FreeExtraEvent(event);
        }
    }
    for (int i = 0; i < NUM_POOLED_EVENTS; ++i)
        m_pEventPool[i].~tEvent();
    bFree(m_pEventPool);
    m_pEventPool = nullptr;

    m_pEventBeingDelivered = nullptr;
    m_bIsPostingEvents = false;
    if (pEventManager == this)
        pEventManager = nullptr;
}

bool tEventManager::IsPoolEvent(const tEvent* event) const
{
    uintptr_t p = reinterpret_cast<uintptr_t>(event);
    uintptr_t first = reinterpret_cast<uintptr_t>(m_pEventPool);
    uintptr_t end = reinterpret_cast<uintptr_t>(m_pEventPool + NUM_POOLED_EVENTS);
    return p >= first && p < end;
}

// Only for an event made beyond the pool that is in no list.
void tEventManager::FreeExtraEvent(tEvent* event)
{
    event->~tEvent();
    bFree(event);
    --m_NumEventsInExistence;
}

tEvent* tEventManager::MakeEvent(tEventType type)
{
    tEvent* event;
    if (UnusedEventList.IsEmpty()) {
        event = new (bMalloc(static_cast<int>(sizeof(tEvent)), 0)) tEvent;
        ++m_NumEventsInExistence;
    } else {
        event = UnusedEventList.RemoveHead();
    }

    event->m_type = type;
    // A type with no routing entry reaches nobody rather than reading past the table.
    event->m_dest = static_cast<unsigned>(type) < static_cast<unsigned>(_ET_NUMBER_OF_EVENTS_)
                         ? m_EventDestinations[type]
                         : ED_NONE;
    PostedEventList.AddHead(event);
    return event;
}

tEvent* PostEvent(tEventType type)
{
    return pEventManager != nullptr ? pEventManager->MakeEvent(type) : nullptr;
}

tEvent* MakeClearedEvent(tEventType type, int team, int subType)
{
    if (pEventManager == nullptr)
        return nullptr;
    tEvent* e = pEventManager->MakeEvent(type);
    e->Team = team;
    e->SubType = subType;
    e->SubType2 = 0;
    for (int& word : e->Players)
        word = -1;
    for (int& word : e->Goalies)
        word = -1;
    e->Intensity = 0.0f;
    e->v3Location = bVector3(0.0f, 0.0f, 0.0f);
    e->v3ExtraVector = bVector3(0.0f, 0.0f, 0.0f);
    e->d.TwoLongs[0] = e->d.TwoLongs[1] = 0;
    return e;
}

// Handler nodes carry a virtual table ahead of their list link, so the list
// head, which is no handler, is only ever handled as a plain node.
static bNode* HandlerListEnd()
{
    return &tEventManager::EventHandlerList.HeadNode;
}

static tEventHandlerNode* HandlerOf(bNode* node)
{
    return static_cast<tEventHandlerNode*>(node);
}

// Before the first handler of greater or equal priority, so that among equal
// priorities the newest registration is called first.
void tEventManager::InsertHandler(tEventHandlerNode* node)
{
    bNode* p = EventHandlerList.HeadNode.Next;
    while (p != HandlerListEnd() && HandlerOf(p)->m_Priority < node->m_Priority)
        p = p->Next;
    node->AddBefore(p);
}

tEventHandlerNode* tEventManager::AddEventHandler(tEventHandlerFunction function, int priority, int destMask,
                                                  int permanent)
{
    tEventHandlerNode* node = new tEventHandlerNode(function, priority, destMask, permanent);
    InsertHandler(node);
    return node;
}

tEventHandlerNode* tEventManager::AddEventHandler(tEventObjectHandlerFunction function, void* object, int priority,
                                                  int destMask, int permanent)
{
    tEventHandlerNode* node = new tEventHandlerNode(function, object, priority, destMask, permanent);
    InsertHandler(node);
    return node;
}

int tEventManager::RemoveEventHandler(tEventHandlerNode* node)
{
    // The node is only compared, never read, until it is found in the list:
    // a stale handle is harmless.
    for (bNode* n = EventHandlerList.HeadNode.Next; n != HandlerListEnd(); n = n->Next) {
        tEventHandlerNode* p = HandlerOf(n);
        if (p != node)
            continue;
        if (p->m_bRemoved)
            return 0;
        if (m_bIsPostingEvents) {
            // The walk in progress may hold this node as its next step;
            // it stays linked, unheard, until the pass is over.
            p->m_bRemoved = true;
        } else {
            p->Remove();
            delete p;
        }
        return -1;
    }
    return 0;
}

void tEventManager::DeleteRemovedHandlers()
{
    bNode* n = EventHandlerList.HeadNode.Next;
    while (n != HandlerListEnd()) {
        bNode* next = n->Next;
        tEventHandlerNode* p = HandlerOf(n);
        if (p->m_bRemoved) {
            p->Remove();
            delete p;
        }
        n = next;
    }
}

void tEventManager::DeleteTemporaryHandlers()
{
    bNode* n = EventHandlerList.HeadNode.Next;
    while (n != HandlerListEnd()) {
        bNode* next = n->Next;
        tEventHandlerNode* p = HandlerOf(n);
        if (p->m_Permanent == 0) {
            p->Remove();
            delete p;
        }
        n = next;
    }
}

// A delivered or dropped event is kept for its holders while any remain.
void tEventManager::RecycleEvent(tEvent* event)
{
    event->Remove();
    if (event->m_ReferenceCount != 0)
        LockedEventList.AddHead(event);
    else
        UnusedEventList.AddHead(event);
}

void tEventManager::SendAllPostedEvents(tTask*, float, float)
{
    // A handler that runs the bus again would only find what the pass in
    // progress is about to deliver anyway.
    if (pEventManager == nullptr || m_bIsPostingEvents)
        return;
    pEventManager->DeliverPostedEvents();
}

void tEventManager::DeliverPostedEvents()
{
    m_bIsPostingEvents = true;
    bool purge = false;

    // Events made by handlers join the front and are reached in this pass.
    while (!PostedEventList.IsEmpty()) {
        tEvent* event = PostedEventList.GetTail();
        m_pEventBeingDelivered = event;
        if (event->m_type == ET_NEW_STATE && event->d.TwoLongs[0] != 0)
            purge = true;

        bNode* n = EventHandlerList.HeadNode.Next;
        while (n != HandlerListEnd()) {
            // Taken before the call: the handler may remove itself.
            bNode* next = n->Next;
            tEventHandlerNode* node = HandlerOf(n);
            if (!node->m_bRemoved && (node->m_DestMask & event->m_dest) != 0)
                node->Call(event);
            n = next;
        }

        m_pEventBeingDelivered = nullptr;
        RecycleEvent(event);
    }

    DeleteRemovedHandlers();
    if (purge) {
        DeleteTemporaryHandlers();
        FlushUnusedEvents();
    }
    m_bIsPostingEvents = false;
}

void tEventManager::FlushEventQueue()
{
    tEvent* event = PostedEventList.GetHead();
    while (event != PostedEventList.EndOfList()) {
        tEvent* next = event->GetNext();
        // The event in the middle of its delivery finishes it and is
        // recycled by the pass; taking it now could hand it out again while
        // its handlers still run.
        if (event != m_pEventBeingDelivered)
            RecycleEvent(event);
        event = next;
    }
}

void tEventManager::FlushUnusedEvents()
{
    tEvent* event = UnusedEventList.GetHead();
    while (event != UnusedEventList.EndOfList()) {
        tEvent* next = event->GetNext();
        if (!IsPoolEvent(event)) {
            event->Remove();
            FreeExtraEvent(event);
        }
        event = next;
    }
}
