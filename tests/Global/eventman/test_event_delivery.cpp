// Posting, delivery order, handler registration and the handlers' freedom to
// change the handler list while they are being called.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <vector>

#include "Global/src/eventman/EventManager.h"

namespace {

// One delivery as a listener saw it. The values are copied because the event itself is recycled
// after the pass and may be changed by a handler.
struct Call {
    int listener;
    tEventType type;
    int subType;
};

// Stands in for a game object that listens. The node is the handle needed to remove it again, and
// the optional action lets a test change the bus from inside a call.
struct Listener {
    std::vector<Call>* log = nullptr;
    int id = 0;
    tEventHandlerNode* node = nullptr;
    std::function<void(tEvent*)> action;
};

// Logs the call before it runs the action, so the log keeps the event's original values and also
// counts a listener that removes itself.
int ListenerHandler(void* object, tEvent* event)
{
    Listener* listener = static_cast<Listener*>(object);
    listener->log->push_back({listener->id, event->m_type, event->SubType});
    if (listener->action)
        listener->action(event);
    return 0;
}

// Walks the list from its head to the end marker, since the end is a node address to compare with
// and not null.
int CountOf(const bList& list)
{
    int n = 0;
    for (const bNode* p = list.GetHead(); p != list.EndOfList(); p = p->GetNext())
        ++n;
    return n;
}

// Compares addresses only and does not read through the given node.
bool Contains(const bList& list, const bNode* node)
{
    for (const bNode* p = list.GetHead(); p != list.EndOfList(); p = p->GetNext())
        if (p == node)
            return true;
    return false;
}

// The bus keeps its lists in static members, so each test creates its own manager and deletes it
// afterwards to start from known lists.
class EventBus : public ::testing::Test {
protected:
    void SetUp() override { manager = new tEventManager; }
    void TearDown() override { delete manager; }

    // Registers a new listener that by default hears all routed events and is permanent. The
    // manager is given the address of the listener, so that object must not move while it is
    // registered.
    Listener& Listen(int id, int priority, int mask = ED_ALL, int permanent = 1)
    {
        Listener& l = listeners.emplace_back();
        l.log = &calls;
        l.id = id;
        l.node = manager->AddEventHandler(ListenerHandler, &l, priority, mask, permanent);
        return l;
    }

    // MakeEvent has already queued the event when it returns. Setting the sub-type afterwards is
    // fine because nothing is delivered until Deliver is called.
    tEvent* Post(tEventType type, int subType = 0)
    {
        tEvent* event = manager->MakeEvent(type);
        event->SubType = subType;
        return event;
    }

    // The first long of the payload is the purge flag: nonzero asks for spare events beyond the
    // pool and temporary handlers to be deleted at the end of the pass.
    tEvent* PostNewState(int state, int purge)
    {
        tEvent* event = Post(ET_NEW_STATE, state);
        event->d.TwoLongs[0] = purge;
        event->d.TwoLongs[1] = 65535;
        return event;
    }

    static void Deliver() { tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f); }

    // The sub-types heard by one listener, in the order heard.
    std::vector<int> Heard(int id) const
    {
        std::vector<int> out;
        for (const Call& c : calls)
            if (c.listener == id)
                out.push_back(c.subType);
        return out;
    }

    // The listeners called, in order.
    std::vector<int> Callers() const
    {
        std::vector<int> out;
        for (const Call& c : calls)
            out.push_back(c.listener);
        return out;
    }

    // The pool is one array, so an event whose address lies outside it was allocated separately.
    bool IsExtra(const tEvent* e) const
    {
        return e < manager->m_pEventPool || e >= manager->m_pEventPool + tEventManager::NUM_POOLED_EVENTS;
    }

    tEventManager* manager = nullptr;
    std::vector<Call> calls;
    // A deque, because adding at its end leaves references to existing elements valid. A vector
    // could move the listeners and leave the manager with dead addresses, above all when a handler
    // calls Listen.
    std::deque<Listener> listeners;
};

TEST_F(EventBus, StartsWithAFullPoolAndNothingElse)
{
    EXPECT_EQ(pEventManager, manager);
    EXPECT_EQ(CountOf(tEventManager::UnusedEventList), 256);
    EXPECT_EQ(CountOf(tEventManager::PostedEventList), 0);
    EXPECT_EQ(CountOf(tEventManager::LockedEventList), 0);
    EXPECT_EQ(CountOf(tEventManager::EventHandlerList), 0);
    EXPECT_EQ(manager->m_NumEventsInExistence, 0);
    EXPECT_FALSE(tEventManager::m_bIsPostingEvents);
}

TEST_F(EventBus, DeliversInPostingOrderAndEventsMadeDuringThePassLast)
{
    Listener& l = Listen(1, 10);
    // Event 4 is posted while 2 is being heard. It joins the end of the queue behind 3 and is
    // still delivered by the one Deliver call.
    l.action = [this](tEvent* e) {
        if (e->SubType == 2)
            Post(ET_GOAL, 4);
    };
    Post(ET_GOAL, 1);
    Post(ET_GOAL, 2);
    Post(ET_GOAL, 3);
    Deliver();
    EXPECT_EQ(Heard(1), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(CountOf(tEventManager::PostedEventList), 0);
    EXPECT_EQ(CountOf(tEventManager::UnusedEventList), 256);
}

TEST_F(EventBus, PostingFlagIsSetOnlyDuringThePass)
{
    bool seen = false;
    Listener& l = Listen(1, 10);
    l.action = [&](tEvent*) { seen = tEventManager::m_bIsPostingEvents; };
    Post(ET_GOAL);
    Deliver();
    EXPECT_TRUE(seen);
    EXPECT_FALSE(tEventManager::m_bIsPostingEvents);
}

TEST_F(EventBus, HandlersRunByPriorityNewestFirstAmongEquals)
{
    Listen(1, 10);
    Listen(2, 10);
    Listen(3, 5);
    Listen(4, 20);
    Listen(5, 10);
    Post(ET_GOAL);
    Deliver();
    // Lower numbers go first, so 3 leads and 4 comes last. The three with priority 10 were added
    // as 1, 2, 5 and are called in reverse, because a new handler goes in front of its equals.
    EXPECT_EQ(Callers(), (std::vector<int>{3, 5, 2, 1, 4}));
}

TEST_F(EventBus, RoutesByMask)
{
    // Identifiers and priorities rise together, so the callers of each event are expected in
    // ascending order. Listener 5 has an empty mask and must not appear in any case.
    Listen(1, 1, ED_AI);
    Listen(2, 2, ED_SOUND);
    Listen(3, 3, ED_OVERLAY | ED_SOUND);
    Listen(4, 4, ED_ALL);
    Listen(5, 5, ED_NONE);

    struct Case {
        tEventType type;
        std::vector<int> callers;
    } cases[] = {
        {ET_PUCKHITNET, {1, 4}},           // AI only
        {ET_NETHITBOARDS, {2, 3, 4}},      // sound only
        {ET_SHOW_PENALTY_OVERLAY, {2, 3, 4}},  // overlay and sound
        {ET_HUD_HIDE, {3, 4}},             // overlay only
        {ET_GOAL, {1, 2, 3, 4}},           // everyone
        {static_cast<tEventType>(292), {1, 2, 3, 4}},  // unnamed
        {ET_PULL_GOALIE, {}},              // nobody, not even ED_ALL
        {ET_GOALIE_TO_BENCH, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        calls.clear();
        Post(c.type);
        Deliver();
        EXPECT_EQ(Callers(), c.callers);
        EXPECT_EQ(CountOf(tEventManager::UnusedEventList), 256);
    }
}

TEST_F(EventBus, PlainAndObjectFormsAreCalledWithTheirArguments)
{
    static tEvent* plainSaw;
    // A lambda passed as a plain function pointer cannot capture, so the result goes through a
    // static, which is reset here because it outlives the test.
    plainSaw = nullptr;
    manager->AddEventHandler([](tEvent* e) { plainSaw = e; return 0; }, 1, ED_ALL, 1);

    static void* objectSaw;
    static tEvent* objectEvent;
    // Starts as a value that is not null, so finding null afterwards proves that the handler ran
    // and was given the null object.
    objectSaw = &objectSaw;
    objectEvent = nullptr;
    // The object form with a null object is still the object form.
    manager->AddEventHandler(
        [](void* object, tEvent* e) {
            objectSaw = object;
            objectEvent = e;
            return 0;
        },
        nullptr, 2, ED_ALL, 1);

    tEvent* posted = Post(ET_GOAL);
    Deliver();
    EXPECT_EQ(plainSaw, posted);
    EXPECT_EQ(objectSaw, nullptr);
    EXPECT_EQ(objectEvent, posted);
}

// MakeEvent resets the type, destination and reference count and leaves the rest as the previous
// user left it. Whoever posts an event must therefore set each field its listeners will read.
TEST_F(EventBus, RecycledEventKeepsItsOldFields)
{
    tEvent* first = Post(ET_SHOT, 7);
    first->Team = 1;
    first->Players[3] = 0x105;
    first->Intensity = 2.5f;
    first->v3Location = bVector3(1.0f, 2.0f, 3.0f);
    first->d.TwoLongs[1] = 99;
    Deliver();

    // Delivered events go to the front of the unused list, so the next one made is it.
    tEvent* again = manager->MakeEvent(ET_PULL_GOALIE);
    ASSERT_EQ(again, first);
    EXPECT_EQ(again->m_type, ET_PULL_GOALIE);
    EXPECT_EQ(again->m_dest, ED_NONE);
    EXPECT_EQ(again->m_ReferenceCount, 0);
    EXPECT_EQ(again->SubType, 7);
    EXPECT_EQ(again->Team, 1);
    EXPECT_EQ(again->Players[3], 0x105);
    EXPECT_EQ(again->Intensity, 2.5f);
    EXPECT_EQ(again->v3Location.z, 3.0f);
    EXPECT_EQ(again->d.TwoLongs[1], 99);
    // Making the event has also put it on the posted list; no separate call is needed to queue it.
    EXPECT_EQ(tEventManager::PostedEventList.GetHead(), again);
}

TEST_F(EventBus, PayloadViewsShareTheSameBytes)
{
    tEvent* e = Post(ET_GOAL);
    // The expected values rely on little-endian order. The two longs lie in memory as the bytes 01
    // to 08, so short 1 covers bytes 03 04 and reads 0x0403, and short 2 covers 05 06 and reads
    // 0x0605.
    e->d.TwoLongs[0] = 0x04030201;
    e->d.TwoLongs[1] = 0x08070605;
    EXPECT_EQ(e->d.EightBytes[0], 0x01);
    EXPECT_EQ(e->d.EightBytes[7], 0x08);
    EXPECT_EQ(e->d.FourShorts[1], 0x0403);
    EXPECT_EQ(e->d.FourShorts[2], 0x0605);
}

TEST_F(EventBus, ReferencedEventStaysLockedAndIntactUntilUnlocked)
{
    tEvent* kept = nullptr;
    Listener& l = Listen(1, 1, ED_STATS);
    l.action = [&](tEvent* e) {
        if (e->m_type == ET_GOALIE_SAVE) {
            // Two references are taken, so one unlock is not enough to release the event.
            ++e->m_ReferenceCount;
            ++e->m_ReferenceCount;
            kept = e;
        }
    };
    tEvent* save = Post(ET_GOALIE_SAVE, 42);
    save->Team = 1;
    save->Intensity = 7.0f;
    Deliver();
    ASSERT_EQ(kept, save);
    EXPECT_TRUE(Contains(tEventManager::LockedEventList, save));
    EXPECT_FALSE(Contains(tEventManager::UnusedEventList, save));

    // Churn through more events than the pool holds: the kept one is never handed out.
    for (int i = 0; i < 300; ++i) {
        // All 300 are posted before any is delivered, and only 255 pool events are free because
        // one is locked. The rest must come from new allocations and not from the locked event.
        tEvent* e = Post(ET_GOAL, -i);
        e->Team = 0;
        e->Intensity = 0.0f;
        EXPECT_NE(e, save);
    }
    Deliver();
    EXPECT_EQ(save->m_type, ET_GOALIE_SAVE);
    EXPECT_EQ(save->SubType, 42);
    EXPECT_EQ(save->Team, 1);
    EXPECT_EQ(save->Intensity, 7.0f);

    // UnlockEvent returns the references left. At 1 the event stays locked; at 0 it moves to the
    // front of the unused list, so the next MakeEvent returns it.
    EXPECT_EQ(save->UnlockEvent(), 1);
    EXPECT_TRUE(Contains(tEventManager::LockedEventList, save));
    EXPECT_EQ(save->UnlockEvent(), 0);
    EXPECT_FALSE(Contains(tEventManager::LockedEventList, save));
    EXPECT_EQ(tEventManager::UnusedEventList.GetHead(), save);
    EXPECT_EQ(manager->MakeEvent(ET_GOAL), save);
}

TEST_F(EventBus, EventsBeyondThePoolStayUntilAPurgingStateChange)
{
    Listen(1, 1);
    for (int i = 0; i < 300; ++i)
        Post(ET_GOAL, i);
    // The pool covers 256 of the 300 events; the other 44 are allocated and counted here. The
    // count goes down when they are deleted, not when they are delivered.
    EXPECT_EQ(manager->m_NumEventsInExistence, 44);
    Deliver();
    EXPECT_EQ(Heard(1).size(), 300u);
    EXPECT_EQ(manager->m_NumEventsInExistence, 44);
    // After delivery the extra events wait on the unused list with the pool's own, 256 + 44 = 300,
    // ready for reuse.
    EXPECT_EQ(CountOf(tEventManager::UnusedEventList), 300);

    // A state change that does not purge leaves them.
    PostNewState(2, 0);
    Deliver();
    EXPECT_EQ(manager->m_NumEventsInExistence, 44);
    EXPECT_EQ(CountOf(tEventManager::UnusedEventList), 300);

    // The purging one hands them back to the heap; the pool stays whole.
    PostNewState(1, 1);
    Deliver();
    EXPECT_EQ(manager->m_NumEventsInExistence, 0);
    EXPECT_EQ(CountOf(tEventManager::UnusedEventList), 256);
    for (const tEvent* e = tEventManager::UnusedEventList.GetHead(); e != tEventManager::UnusedEventList.EndOfList();
         e = e->GetNext())
        EXPECT_FALSE(IsExtra(e));
}

TEST_F(EventBus, ReferencedEventBeyondThePoolSurvivesThePurgeAndIsCounted)
{
    tEvent* kept = nullptr;
    Listener& l = Listen(1, 1);
    l.action = [&](tEvent* e) {
        // Events 0 to 255 use up the pool, so number 280 is certain to be one of the extra ones.
        if (e->m_type == ET_GOAL && e->SubType == 280) {
            ++e->m_ReferenceCount;
            kept = e;
        }
    };
    for (int i = 0; i < 300; ++i)
        Post(ET_GOAL, i);
    Deliver();
    ASSERT_NE(kept, nullptr);
    ASSERT_TRUE(IsExtra(kept));

    PostNewState(1, 1);
    Deliver();
    // Of the 44 extra events the 43 unused ones are deleted. The locked one is not on the unused
    // list, so it survives and stays in the count.
    EXPECT_EQ(manager->m_NumEventsInExistence, 1);
    EXPECT_TRUE(Contains(tEventManager::LockedEventList, kept));
    EXPECT_EQ(kept->SubType, 280);
    EXPECT_EQ(CountOf(tEventManager::UnusedEventList), 256);

    // Once let go it is an ordinary spare, returned at the next purge.
    EXPECT_EQ(kept->UnlockEvent(), 0);
    EXPECT_EQ(CountOf(tEventManager::UnusedEventList), 257);
    EXPECT_EQ(manager->m_NumEventsInExistence, 1);
    PostNewState(1, 1);
    Deliver();
    EXPECT_EQ(manager->m_NumEventsInExistence, 0);
    EXPECT_EQ(CountOf(tEventManager::UnusedEventList), 256);
}

TEST_F(EventBus, PurgingStateChangeDeletesTemporaryHandlersAfterTheyHearIt)
{
    Listen(1, 1, ED_ALL, 1);
    // The last argument makes this listener temporary, so a purge deletes it.
    Listen(2, 2, ED_ALL, 0);
    Listen(3, 3, ED_ALL, 1);

    PostNewState(2, 0);
    Deliver();
    EXPECT_EQ(Callers(), (std::vector<int>{1, 2, 3}));

    calls.clear();
    PostNewState(1, 1);
    Post(ET_GOAL);  // posted after the purge request, still in the same pass
    Deliver();
    // The purge waits for the end of the pass: the temporary listener hears the state change and
    // also the goal queued behind it, and is gone afterwards.
    EXPECT_EQ(Callers(), (std::vector<int>{1, 2, 3, 1, 2, 3}));
    EXPECT_EQ(CountOf(tEventManager::EventHandlerList), 2);

    calls.clear();
    Post(ET_GOAL);
    Deliver();
    EXPECT_EQ(Callers(), (std::vector<int>{1, 3}));
}

TEST_F(EventBus, PurgeIsJudgedByTheFlagWhenTheEventWasTaken)
{
    // A handler clearing the flag during the call does not cancel the purge.
    Listener& l = Listen(1, 1, ED_ALL, 1);
    // Runs before the pass has finished with the event, so it would cancel the purge if the flag
    // were read again after the handlers.
    l.action = [](tEvent* e) { e->d.TwoLongs[0] = 0; };
    Listen(2, 2, ED_ALL, 0);
    PostNewState(1, 1);
    Deliver();
    EXPECT_EQ(CountOf(tEventManager::EventHandlerList), 1);
}

TEST_F(EventBus, FlushEventQueue)
{
    Listen(1, 1);

    // Nothing posted: nothing changes.
    tEvent* front = tEventManager::UnusedEventList.GetHead();
    manager->FlushEventQueue();
    EXPECT_EQ(CountOf(tEventManager::UnusedEventList), 256);
    EXPECT_EQ(tEventManager::UnusedEventList.GetHead(), front);
    EXPECT_EQ(CountOf(tEventManager::LockedEventList), 0);

    Post(ET_GOAL, 1);
    tEvent* held = Post(ET_GOAL, 2);
    ++held->m_ReferenceCount;
    Post(ET_GOAL, 3);
    manager->FlushEventQueue();
    EXPECT_EQ(CountOf(tEventManager::PostedEventList), 0);
    // Events 1 and 3 go back to the unused list, but the referenced one is moved to the locked
    // list instead, which leaves 256 - 1 = 255.
    EXPECT_EQ(CountOf(tEventManager::UnusedEventList), 255);
    EXPECT_TRUE(Contains(tEventManager::LockedEventList, held));
    Deliver();
    EXPECT_TRUE(calls.empty());
}

TEST_F(EventBus, FlushEventQueueFromAHandlerLetsTheCurrentEventFinish)
{
    Listener& flusher = Listen(1, 1);
    // While event 1 is being heard, this flush drops event 2 from the queue. The walk over the
    // handlers goes on, so listener 2 still hears event 1 and posts event 3, which is delivered in
    // the same pass.
    flusher.action = [this](tEvent* e) {
        if (e->SubType == 1)
            manager->FlushEventQueue();
    };
    tEvent* first = nullptr;
    tEvent* made = nullptr;
    Listener& maker = Listen(2, 2);
    maker.action = [&](tEvent* e) {
        if (e->SubType == 1)
            made = Post(ET_GOAL, 3);
    };
    first = Post(ET_GOAL, 1);
    Post(ET_GOAL, 2);  // dropped by the flush
    Deliver();
    // The event in delivery must not be on the unused list yet, or the new one would be made in
    // the same memory while handlers still read it.
    EXPECT_NE(made, first);
    EXPECT_EQ(Heard(1), (std::vector<int>{1, 3}));
    EXPECT_EQ(Heard(2), (std::vector<int>{1, 3}));
    EXPECT_EQ(CountOf(tEventManager::UnusedEventList), 256);
}

TEST_F(EventBus, RemoveEventHandlerReturnValues)
{
    Listener& a = Listen(1, 1);
    Listen(2, 2);
    EXPECT_EQ(manager->RemoveEventHandler(nullptr), 0);
    // A removal returns -1; null or a handle that is no longer registered returns 0.
    EXPECT_EQ(manager->RemoveEventHandler(a.node), -1);
    EXPECT_EQ(CountOf(tEventManager::EventHandlerList), 1);
    // The handle is stale now; it is only compared, never followed.
    EXPECT_EQ(manager->RemoveEventHandler(a.node), 0);
    EXPECT_EQ(CountOf(tEventManager::EventHandlerList), 1);
    Post(ET_GOAL);
    Deliver();
    EXPECT_EQ(Callers(), (std::vector<int>{2}));
}

TEST_F(EventBus, HandlerMayRemoveItself)
{
    Listener& once = Listen(1, 1);
    int removed = 1;
    once.action = [&](tEvent*) { removed = manager->RemoveEventHandler(once.node); };
    Listen(2, 2);
    Post(ET_GOAL, 1);
    Post(ET_GOAL, 2);
    Deliver();
    EXPECT_EQ(removed, -1);
    // Listener 1 hears only the first event. The walk still goes on to listener 2, although the
    // node it was called from is gone.
    EXPECT_EQ(Callers(), (std::vector<int>{1, 2, 2}));
    EXPECT_EQ(CountOf(tEventManager::EventHandlerList), 1);
}

TEST_F(EventBus, HandlerMayRemoveTheHandlerDirectlyAfterIt)
{
    Listener& remover = Listen(1, 1);
    Listener& victim = Listen(2, 2);
    Listen(3, 3);
    std::vector<int> results;
    remover.action = [&](tEvent*) {
        // The victim is the very node the walk would visit next. Removing it must also move the
        // walk's remembered position on, or the walk would continue from a deleted node.
        results.push_back(manager->RemoveEventHandler(victim.node));
    };
    Post(ET_GOAL, 1);
    Post(ET_GOAL, 2);
    Deliver();
    // Removed once; the second try finds it already gone.
    EXPECT_EQ(results, (std::vector<int>{-1, 0}));
    EXPECT_EQ(Callers(), (std::vector<int>{1, 3, 1, 3}));
    EXPECT_EQ(CountOf(tEventManager::EventHandlerList), 2);
}

TEST_F(EventBus, HandlerMayRemoveALaterHandler)
{
    Listener& remover = Listen(1, 1);
    Listen(2, 2);
    Listener& victim = Listen(3, 3);
    Listen(4, 4);
    // Here the victim is not the remembered node, because listener 2 stands between them. It is
    // simply no longer found when the walk gets that far.
    remover.action = [&](tEvent*) { manager->RemoveEventHandler(victim.node); };
    Post(ET_GOAL);
    Deliver();
    EXPECT_EQ(Callers(), (std::vector<int>{1, 2, 4}));
}

TEST_F(EventBus, HandlerMayRemoveAnEarlierHandler)
{
    Listener& early = Listen(1, 1);
    Listener& remover = Listen(2, 2);
    remover.action = [&](tEvent*) { manager->RemoveEventHandler(early.node); };
    Post(ET_GOAL, 1);
    Post(ET_GOAL, 2);
    Deliver();
    // Listener 1 has already heard the first event when it is removed, so it misses only the
    // second.
    EXPECT_EQ(Callers(), (std::vector<int>{1, 2, 2}));
}

TEST_F(EventBus, HandlerAddedDuringACallHearsTheEventOnlyBeyondTheRememberedOne)
{
    // Listener 1 (priority 10) adds handlers while hearing the first event;
    // listener 2 (priority 20) is the one the walk remembered.
    Listener& adder = Listen(1, 10);
    Listen(2, 20);
    // The next handler is remembered before the current one is called. Handlers with priorities 5,
    // 15 and 20 are all inserted in front of that remembered node and wait for the second event,
    // while priority 30 lies behind it and hears the first as well.
    adder.action = [&](tEvent* e) {
        if (e->SubType != 1)
            return;
        Listen(3, 5);   // before the running handler
        Listen(4, 15);  // directly after the running handler
        Listen(5, 20);  // same priority as the remembered one: goes before it
        Listen(6, 30);  // beyond the remembered one
    };
    Post(ET_GOAL, 1);
    Post(ET_GOAL, 2);
    Deliver();
    EXPECT_EQ(Heard(3), (std::vector<int>{2}));
    EXPECT_EQ(Heard(4), (std::vector<int>{2}));
    EXPECT_EQ(Heard(5), (std::vector<int>{2}));
    EXPECT_EQ(Heard(6), (std::vector<int>{1, 2}));
    EXPECT_EQ(Heard(2), (std::vector<int>{1, 2}));
}

TEST_F(EventBus, HandlerRunningTheBusAgainChangesNothing)
{
    Listener& l = Listen(1, 1);
    l.action = [this](tEvent* e) {
        if (e->SubType == 1) {
            Post(ET_GOAL, 3);
            // The inner call returns without delivering anything because a pass is already
            // running. Otherwise event 3 would be taken out of turn; instead it is heard last, by
            // the outer pass.
            Deliver();
        }
    };
    Post(ET_GOAL, 1);
    Post(ET_GOAL, 2);
    Deliver();
    EXPECT_EQ(Heard(1), (std::vector<int>{1, 2, 3}));
}

TEST(EventManagerLifetime, ManagersOneAfterAnotherStartClean)
{
    tEventManager* first = new tEventManager;
    ASSERT_EQ(pEventManager, first);
    first->AddEventHandler([](tEvent*) { return 0; }, 1, ED_ALL, 1);
    first->AddEventHandler(
        [](tEvent* e) {
            // Takes a reference to each event and does not release it, so the events end up on the
            // locked list.
            ++e->m_ReferenceCount;
            return 0;
        },
        2, ED_AI, 0);
    // With 270 events 14 exceed the pool. Both types are routed to AI, so the second handler locks
    // all of them.
    for (int i = 0; i < 270; ++i)
        first->MakeEvent(i % 2 ? ET_PUCKHITNET : ET_GOAL);
    tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
    // Together with the handlers and the locked events, this gives the destructor something to
    // clear in the handler, locked and posted lists at once.
    first->MakeEvent(ET_GOAL);  // left posted
    EXPECT_GT(first->m_NumEventsInExistence, 0);
    EXPECT_GT(CountOf(tEventManager::LockedEventList), 0);
    delete first;

    // The lists are static and outlive the manager, so the destructor has to empty them and clear
    // the global pointer, or the next manager would inherit dead nodes.
    EXPECT_EQ(pEventManager, nullptr);
    EXPECT_EQ(CountOf(tEventManager::EventHandlerList), 0);
    EXPECT_EQ(CountOf(tEventManager::UnusedEventList), 0);
    EXPECT_EQ(CountOf(tEventManager::PostedEventList), 0);
    EXPECT_EQ(CountOf(tEventManager::LockedEventList), 0);

    // Without a manager the delivery task has nothing to do.
    tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);

    tEventManager* second = new tEventManager;
    EXPECT_EQ(pEventManager, second);
    EXPECT_EQ(second->m_NumEventsInExistence, 0);
    EXPECT_EQ(CountOf(tEventManager::UnusedEventList), 256);
    static int heard;
    // The static keeps its value if the test is run again in the same process, so it is reset
    // before use.
    heard = 0;
    second->AddEventHandler([](tEvent*) { return ++heard; }, 1, ED_ALL, 1);
    second->MakeEvent(ET_GOAL);
    tEventManager::SendAllPostedEvents(nullptr, 0.0f, 0.0f);
    EXPECT_EQ(heard, 1);
    delete second;
}

}  // namespace
