/*
 * Advances the physics bodies once per frame. The task callback Update runs the bodies' own
 * pre-step functions, then PartitionedUpdate gathers dynamic bodies that may touch into groups,
 * steps each group against the statics, and afterwards steps the isolated bodies one at a time. A
 * group's step integrates trial states, looks for collisions, shortens the interval where bodies
 * went too deep, answers the contacts and accepts the states. The interval is held in the shared
 * rT0 and rT1, so groups must be stepped one after another. Initialize has to run before the first
 * frame.
 */
#include "Global/src/physics/PhysicsEngine.h"

#include "Global/src/physics/BaseCollisionEngine.h"
#include "Global/src/physics/IntStack.h"
#include "Global/src/physics/PhysicsEvent.h"
#include "Global/src/physics/PhysicsObject.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bMemory.h"

tBasePhysicsObject** tPhysicsEngine::StaticObjects = nullptr;
int tPhysicsEngine::nNumStaticObjects = 0;
int tPhysicsEngine::nMaxStaticObjects = 0;
tDynamicPhysicsObject** tPhysicsEngine::IsolatedDynamicObjects = nullptr;
int tPhysicsEngine::nNumIsolatedObjects = 0;
int tPhysicsEngine::nMaxIsolatedObjects = 0;
tDynamicPhysicsObject** tPhysicsEngine::DynamicObjects = nullptr;
int tPhysicsEngine::nNumDynamicObjects = 0;
int tPhysicsEngine::nMaxDynamicObjects = 0;
float tPhysicsEngine::rFrameTime = tPhysicsEngine::FIRST_FRAME_TIME;
float tPhysicsEngine::rT0 = 0.0f;
float tPhysicsEngine::rT1 = tPhysicsEngine::FIRST_FRAME_TIME;
float tPhysicsEngine::rIntervalTime = 0.0f;
float tPhysicsEngine::rOneOverIntervalTime = 0.0f;
float tPhysicsEngine::rNormalizedT0 = 0.0f;
float tPhysicsEngine::rNormalizedT1 = 0.0f;
int tPhysicsEngine::nFrameNumber = 0;
unsigned tPhysicsEngine::uCurrentWorldNumber = 0;
tTask* tPhysicsEngine::pUpdateTask = nullptr;
tWorldPartition tPhysicsEngine::Partitions[tPhysicsEngine::MAX_PARTITIONS];
tProximityGraph tPhysicsEngine::ProximityGraph;
int tPhysicsEngine::nNumLeftOutLastFrame = 0;
int tPhysicsEngine::nNumLeftOutTotal = 0;
int tPhysicsEngine::nNumRejectedStates = 0;

namespace {

// Starting sizes only; Append enlarges a list that outgrows them.
constexpr int STATIC_CAPACITY = 5;
constexpr int ISOLATED_CAPACITY = 10;
constexpr int DYNAMIC_CAPACITY = 25;
constexpr int GROWTH = 5;

template <class T>
T** NewList(int capacity)
{
    return static_cast<T**>(bMalloc(capacity * static_cast<int>(sizeof(T*)), 0));
}

// A full list grows by a few entries into a new array, keeping its order.
template <class T>
void Append(T**& list, int& count, int& capacity, T* object)
{
    // With a capacity of 25, the 26th body moves the list into an array of 30. A null list with
    // capacity 0 takes the same path and copies nothing.
    if (count >= capacity) {
        T** grown = NewList<T>(capacity + GROWTH);
        for (int i = 0; i < count; ++i)
            grown[i] = list[i];
        if (list)
            bFree(list);
        list = grown;
        capacity += GROWTH;
    }
    list[count++] = object;
}

// Closes the gap so that the others keep their order: partition numbering
// depends on it.
template <class T>
void Remove(T** list, int& count, const void* object)
{
    // Only the first match goes, and an object that is not listed changes nothing.
    for (int i = 0; i < count; ++i) {
        if (list[i] == object) {
            for (int j = i + 1; j < count; ++j)
                list[j - 1] = list[j];
            --count;
            return;
        }
    }
}

// Bodies of an engine-owned list go one by one; each is taken out of the list
// before its destructor runs, so a destructor that leaves the engine itself
// finds nothing to remove.
template <class T>
void DestroyList(T**& list, int& count, int& capacity)
{
    while (count > 0) {
        T* object = list[0];
        Remove(list, count, object);
        // The engine deletes the bodies still listed at shutdown, so they must have been created
        // with new; one owned elsewhere has to be removed before that.
        delete object;
    }
    if (list)
        bFree(list);
    list = nullptr;
    count = 0;
    capacity = 0;
}

// The cast holds only for indices from nNumStaticObjects upwards, because a partition lists its
// statics first.
tDynamicPhysicsObject* Body(const tWorldPartition& p, int i)
{
    return static_cast<tDynamicPhysicsObject*>(p.Objects[i]);
}

// Every float of the slot's integrated part is a number (x - x is 0 only for
// finite x).
bool IsFinite(const tDynamicPhysicsObject* body, int slot)
{
    if (slot < 0 || !body->pState[slot])
        return true;
    // Covers just the integrated floats at the start of the slot; derived values behind them are
    // not looked at.
    const float* s = body->pState[slot];
    for (int i = 0; i < body->nStateVectorDimension; ++i)
        if (s[i] - s[i] != 0.0f)
            return false;
    return true;
}

}  // namespace

// The stack is left to Initialize, so PartitionedUpdate cannot run before that call.
tProximityGraph::tProximityGraph() : pStack(nullptr)
{
    for (int i = 0; i < MAX_NODES; ++i) {
        Nodes[i].nCount = 0;
        val[i] = UNVISITED;
    }
}

tProximityGraph::~tProximityGraph()
{
    // After Shutdown the pointer is already null, and this delete does nothing.
    delete pStack;
    pStack = nullptr;
}

void tPhysicsEngine::Initialize()
{
    pUpdateTask = nullptr;
    // Without a task manager no task is created, and Update has to be called by other means.
    if (pTaskManager)
        pUpdateTask = pTaskManager->CreateTask(Update, " Update physics ", TASK_PRIORITY, nTS_INGAME);
    rT0 = 0.0f;
    rT1 = rFrameTime = FIRST_FRAME_TIME;
    nFrameNumber = 0;
    uCurrentWorldNumber = 0;
    nNumLeftOutLastFrame = nNumLeftOutTotal = 0;
    nNumRejectedStates = 0;
    // New arrays replace the old pointers without freeing them, so a second call needs a Shutdown
    // in between, and bodies added before this call are forgotten.
    StaticObjects = NewList<tBasePhysicsObject>(STATIC_CAPACITY);
    nNumStaticObjects = 0;
    nMaxStaticObjects = STATIC_CAPACITY;
    IsolatedDynamicObjects = NewList<tDynamicPhysicsObject>(ISOLATED_CAPACITY);
    nNumIsolatedObjects = 0;
    nMaxIsolatedObjects = ISOLATED_CAPACITY;
    DynamicObjects = NewList<tDynamicPhysicsObject>(DYNAMIC_CAPACITY);
    nNumDynamicObjects = 0;
    nMaxDynamicObjects = DYNAMIC_CAPACITY;
    if (!ProximityGraph.pStack)
        ProximityGraph.pStack = new tIntStack(tProximityGraph::MAX_NODES);
    tPhysicsEventSystem::Init(NUM_PHYSICS_EVENTS);
}

void tPhysicsEngine::Shutdown()
{
    // Bodies go first, while the event system and the collision table still exist for their
    // destructors.
    DestroyList(StaticObjects, nNumStaticObjects, nMaxStaticObjects);
    DestroyList(IsolatedDynamicObjects, nNumIsolatedObjects, nMaxIsolatedObjects);
    DestroyList(DynamicObjects, nNumDynamicObjects, nMaxDynamicObjects);
    if (pUpdateTask && pTaskManager)
        pTaskManager->DeleteTask(pUpdateTask);
    pUpdateTask = nullptr;
    delete ProximityGraph.pStack;
    ProximityGraph.pStack = nullptr;
    tPhysicsEventSystem::Shutdown();
    tBaseCollisionEngine::DeleteAllHashTableEntries();
}

// Does not look for duplicates: a body added twice is listed twice and would be stepped twice in a
// frame. An object added as non-static must really be a tDynamicPhysicsObject, since it is cast to
// one.
void tPhysicsEngine::AddObject(tBasePhysicsObject* object, bool bStatic, bool bIsolated)
{
    if (bStatic) {
        Append(StaticObjects, nNumStaticObjects, nMaxStaticObjects, object);
    } else {
        tDynamicPhysicsObject* body = static_cast<tDynamicPhysicsObject*>(object);
        // RemoveObject picks the list by bIsolated and bStaticObject, so neither flag may change
        // while the body is listed.
        body->bIsolated = bIsolated;
        if (bIsolated)
            Append(IsolatedDynamicObjects, nNumIsolatedObjects, nMaxIsolatedObjects, body);
        else
            Append(DynamicObjects, nNumDynamicObjects, nMaxDynamicObjects, body);
    }
    object->bStaticObject = bStatic;
}

void tPhysicsEngine::RemoveObject(tBasePhysicsObject* object)
{
    if (object->bStaticObject) {
        Remove(StaticObjects, nNumStaticObjects, object);
        return;
    }
    if (static_cast<tDynamicPhysicsObject*>(object)->bIsolated)
        Remove(IsolatedDynamicObjects, nNumIsolatedObjects, object);
    else
        Remove(DynamicObjects, nNumDynamicObjects, object);
}

void tPhysicsEngine::FillStatics(tWorldPartition& partition)
{
    // More statics than a partition holds would leave no room for moving
    // bodies; the excess is not tested against anything.
    int n = nNumStaticObjects < tWorldPartition::MAX_OBJECTS ? nNumStaticObjects : tWorldPartition::MAX_OBJECTS;
    for (int i = 0; i < n; ++i)
        partition.Objects[i] = StaticObjects[i];
    partition.nNumStaticObjects = n;
    partition.nNumDynamicObjects = 0;
    partition.nNumObjects = n;
}

void tPhysicsEngine::BuildSingleObjectPartition(tWorldPartition& partition, tDynamicPhysicsObject* object)
{
    FillStatics(partition);
    // The dynamic count is still 0 here, which is how PartitionedUpdate notices that the body
    // found no room.
    if (partition.nNumObjects >= tWorldPartition::MAX_OBJECTS)
        return;
    partition.Objects[partition.nNumObjects] = object;
    partition.nNumDynamicObjects = 1;
    partition.nNumObjects = partition.nNumStaticObjects + 1;
}

void tPhysicsEngine::Update(tTask*, float, float dt)
{
    // A long frame is cut, not split; a frame time that is no number at all
    // is treated as the longest.
    rFrameTime = dt < MAX_FRAME_TIME ? dt : MAX_FRAME_TIME;
    ++nFrameNumber;

    // The pre-step functions of all three lists run before any body moves, so they see the state
    // the last frame left.
    for (int i = 0; i < nNumDynamicObjects; ++i)
        if (DynamicObjects[i]->PrePhysicsFunction)
            DynamicObjects[i]->PrePhysicsFunction(DynamicObjects[i], rFrameTime);
    for (int i = 0; i < nNumIsolatedObjects; ++i)
        if (IsolatedDynamicObjects[i]->PrePhysicsFunction)
            IsolatedDynamicObjects[i]->PrePhysicsFunction(IsolatedDynamicObjects[i], rFrameTime);
    for (int i = 0; i < nNumStaticObjects; ++i)
        if (StaticObjects[i]->PrePhysicsFunction)
            StaticObjects[i]->PrePhysicsFunction(StaticObjects[i], rFrameTime);

    PartitionedUpdate(rFrameTime);

    // These run after the last group has been stepped, so a function can look at other bodies and
    // find them at the end of the frame too.
    for (int i = 0; i < nNumDynamicObjects; ++i)
        if (DynamicObjects[i]->PostPhysicsFunction)
            DynamicObjects[i]->PostPhysicsFunction(DynamicObjects[i]);
    for (int i = 0; i < nNumIsolatedObjects; ++i)
        if (IsolatedDynamicObjects[i]->PostPhysicsFunction)
            IsolatedDynamicObjects[i]->PostPhysicsFunction(IsolatedDynamicObjects[i]);
    for (int i = 0; i < nNumStaticObjects; ++i)
        if (StaticObjects[i]->PostPhysicsFunction)
            StaticObjects[i]->PostPhysicsFunction(StaticObjects[i]);

    // Events wait until the stepping is over and the post-step functions have returned.
    tPhysicsEventSystem::ProcessEvents();
    tBaseCollisionEngine::DeleteOldHashTableEntries();
}

void tPhysicsEngine::PartitionedUpdate(float dt)
{
    tProximityGraph& g = ProximityGraph;
    nNumLeftOutLastFrame = 0;

    // The fixed graph holds MAX_GROUPED_BODIES bodies; the ones after them in
    // DynamicObjects sit this frame out rather than overrun the arrays.
    const int n = nNumDynamicObjects < MAX_GROUPED_BODIES ? nNumDynamicObjects : MAX_GROUPED_BODIES;
    for (int i = n; i < nNumDynamicObjects; ++i) {
        DynamicObjects[i]->nPrevWorldPartitionNumber = DynamicObjects[i]->nWorldPartitionNumber;
        DynamicObjects[i]->nWorldPartitionNumber = -1;
        ++nNumLeftOutLastFrame;
    }

    for (int i = 0; i < n; ++i) {
        tDynamicPhysicsObject* body = DynamicObjects[i];
        body->nPrevWorldPartitionNumber = body->nWorldPartitionNumber;
        // Refreshes _v3Position, which the distance test below reads, so this loop must finish
        // before that one starts.
        body->BuildWorldPartitioningInfo();
        g.Nodes[i].nCount = 0;
        g.val[i] = tProximityGraph::UNVISITED;
    }

    // Touching influence spheres count as close.
    for (int i = 0; i < n; ++i) {
        const tDynamicPhysicsObject* a = DynamicObjects[i];
        for (int j = i + 1; j < n; ++j) {
            const tDynamicPhysicsObject* b = DynamicObjects[j];
            const float dx = a->_v3Position.x - b->_v3Position.x;
            const float dy = a->_v3Position.y - b->_v3Position.y;
            const float dz = a->_v3Position.z - b->_v3Position.z;
            // Comparing squares avoids a root. Radii of 2 and 3 at a distance of exactly 5 give 25
            // <= 25, which is close.
            const float r = a->rRadiusOfInfluence + b->rRadiusOfInfluence;
            if (dx * dx + dy * dy + dz * dz <= r * r) {
                // The link is stored at both ends, so the search can cross it from whichever body
                // it reaches first.
                g.Nodes[i].n[g.Nodes[i].nCount++] = j;
                g.Nodes[j].n[g.Nodes[j].nCount++] = i;
            }
        }
    }

    // Connected components, depth first; numbered in the order of their
    // lowest body index. Every node is pushed at most once, so the stack of
    // MAX_NODES entries never fills.
    int numComponents = 0;
    g.pStack->Reset();
    for (int i = 0; i < n; ++i) {
        if (g.val[i] == tProximityGraph::UNVISITED) {
            g.pStack->Push(i);
            // Marking a node when it is pushed, not when it is popped, keeps a body with several
            // neighbours from being pushed twice.
            g.val[i] = tProximityGraph::QUEUED;
            while (!g.pStack->IsEmpty()) {
                const int k = g.pStack->Pop();
                // Closeness carries over: if body 0 touches 1 and 1 touches 2, all three get
                // number 0 even when 0 and 2 are far apart, and a lone body 3 gets 1.
                g.val[k] = numComponents;
                for (int m = 0; m < g.Nodes[k].nCount; ++m) {
                    const int nb = g.Nodes[k].n[m];
                    if (g.val[nb] == tProximityGraph::UNVISITED) {
                        g.val[nb] = tProximityGraph::QUEUED;
                        g.pStack->Push(nb);
                    }
                }
            }
            ++numComponents;
        }
        // The number is final by now: body i was reached either in its own search or in one
        // started from a lower index.
        DynamicObjects[i]->nWorldPartitionNumber = g.val[i];
    }

    for (int c = 0; c < numComponents; ++c)
        FillStatics(Partitions[c]);
    for (int i = 0; i < n; ++i) {
        tWorldPartition& p = Partitions[DynamicObjects[i]->nWorldPartitionNumber];
        // Moving bodies follow the statics in index order, so when a group is too large its later
        // bodies are the ones left out, with number -1.
        const int slot = p.nNumStaticObjects + p.nNumDynamicObjects;
        if (slot >= tWorldPartition::MAX_OBJECTS) {
            DynamicObjects[i]->nWorldPartitionNumber = -1;
            ++nNumLeftOutLastFrame;
            continue;
        }
        p.Objects[slot] = DynamicObjects[i];
        ++p.nNumDynamicObjects;
    }

    for (int c = 0; c < numComponents; ++c) {
        uCurrentWorldNumber = static_cast<unsigned>(c);
        // FillStatics counted the statics alone; the total has to include the moving bodies before
        // the step loops over it.
        Partitions[c].nNumObjects = Partitions[c].nNumStaticObjects + Partitions[c].nNumDynamicObjects;
        Update(Partitions[c], dt);
    }

    const unsigned world = uCurrentWorldNumber;
    for (int i = 0; i < nNumIsolatedObjects; ++i) {
        // Partition 0 can be reused because the groups are finished. An isolated body shares it
        // with statics only, so it is not tested against other moving bodies.
        BuildSingleObjectPartition(Partitions[0], IsolatedDynamicObjects[i]);
        if (Partitions[0].nNumDynamicObjects == 0) {
            ++nNumLeftOutLastFrame;
            continue;
        }
        Update(Partitions[0], dt);
    }
    uCurrentWorldNumber = world;
    nNumLeftOutTotal += nNumLeftOutLastFrame;
}

void tPhysicsEngine::IntegrateBodies(tWorldPartition& partition)
{
    // Integration goes from the current slot to the trial slot, so until AcceptBodies runs the
    // same interval can be tried again with an earlier rT1.
    const float h = rT1 - rT0;
    for (int i = partition.nNumStaticObjects; i < partition.nNumObjects; ++i)
        Body(partition, i)->Integrate(h);
}

// The trial states become current. A body whose new state holds a
// non-number keeps the state it had at the start of the interval instead, so
// that no non-number ever leaves the step.
void tPhysicsEngine::AcceptBodies(tWorldPartition& partition)
{
    for (int i = partition.nNumStaticObjects; i < partition.nNumObjects; ++i) {
        tDynamicPhysicsObject* body = Body(partition, i);
        if (IsFinite(body, body->nTrialState)) {
            body->ToggleStates();
        } else {
            ++nNumRejectedStates;
        }
    }
}

void tPhysicsEngine::SetIntervalValues()
{
    // Has to follow each change of rT0 or rT1, before contacts are tested. In a frame of 0.02, an
    // interval from 0.005 to 0.01 gives a rate of 200 and normalized ends of 0.25 and 0.5.
    rIntervalTime = rT1 - rT0;
    rNormalizedT0 = rT0 / rFrameTime;
    // An interval of no length has no rate; nothing reads it then.
    rOneOverIntervalTime = rIntervalTime > 0.0f ? 1.0f / rIntervalTime : 0.0f;
    rNormalizedT1 = rT1 / rFrameTime;
}

// Each pass tries the whole rest of the frame and is cut back only when TestCollisions asks for
// it. If contact is found at 0.01 of a 0.02 frame, it is answered there and the next pass covers
// 0.01 to 0.02.
void tPhysicsEngine::Update(tWorldPartition& partition, float dt)
{
    int subdivisions = 0;
    bool babySteps = false;
    rT0 = 0.0f;
    rT1 = dt;
    // Returns for zero, negative and NaN times as well, which also keeps SetIntervalValues from
    // dividing by a zero frame time.
    if (!(dt > MIN_INTERVAL))
        return;

    do {
        IntegrateBodies(partition);
        SetIntervalValues();
        if (tBaseCollisionEngine::TestCollisions(partition)) {
            // A budget spent exactly by an earlier bisection that succeeded
            // goes straight to 1 ms steps, so no interval is accepted
            // untested.
            if (!babySteps && subdivisions >= SUBDIVISION_LIMIT)
                babySteps = true;
            // Once set, babySteps lasts for the rest of this partition's frame. A bisection that
            // fails still leaves trial states for its last interval, which are answered and
            // accepted below; small steps begin with the next pass that needs cutting.
            if (babySteps)
                BabyStepToFindCollisions(partition);
            else if (!SubdivideToFindCollisions(partition, subdivisions, SUBDIVISION_LIMIT))
                babySteps = true;
        }
        for (int i = partition.nNumStaticObjects; i < partition.nNumObjects; ++i)
            Body(partition, i)->nRestingContactFlag = 0;
        // The contacts were measured on the trial states, so they are answered before AcceptBodies
        // toggles the slots.
        tBaseCollisionEngine::CollisionResponse();
        AcceptBodies(partition);
        // What remains of the frame becomes the next interval; a remainder of MIN_INTERVAL or less
        // is dropped.
        rT0 = rT1;
        rT1 = dt;
    } while (dt - rT0 > MIN_INTERVAL);
}

// Bisects for the moment of contact, keeping rT0 at a free time and tHigh at a penetrating one.
// Over 0 to 16 ms with contact at 5, it tries 8 (penetrating), 4 (free, accepted), 6
// (penetrating), then 5 (colliding) and returns true. count belongs to the caller and keeps
// growing over later calls in the same frame.
bool tPhysicsEngine::SubdivideToFindCollisions(tWorldPartition& partition, int& count, int limit)
{
    // The bisection budget is per partition per frame; once it is spent the
    // caller falls back to 1 ms steps.
    if (count >= limit)
        return false;

    float tHigh = rT1;
    float tGood = rT1;
    // The caller has just found the full interval penetrating, so the first pass starts by halving
    // it.
    eCollisionState result = ecs_Penetrating;
    for (;;) {
        if (result == ecs_Penetrating) {
            tHigh = rT1;
            rT1 = rT0 + 0.5f * (tHigh - rT0);
        } else {
            // A free try is kept: its trial states, valid at tGood, become current and the search
            // goes on from there. AcceptBodies must come before the next integration overwrites
            // them.
            rT0 = tGood;
            rT1 = tGood + 0.5f * (tHigh - tGood);
            AcceptBodies(partition);
        }
        IntegrateBodies(partition);
        SetIntervalValues();
        tBaseCollisionEngine::SortContactList();
        result = tBaseCollisionEngine::RetestContacts();
        ++count;
        if (result != ecs_Free && result != ecs_Penetrating)
            break;
        // This also stores the end of a penetrating try, but tGood is read only after a free one.
        tGood = rT1;
        if (rT1 - rT0 <= MIN_INTERVAL || count >= limit)
            break;
    }
    // A separating contact ends the search as well but returns false, as does running out of
    // budget or interval, and the caller then turns to small steps.
    return result == ecs_Colliding || result == ecs_RestingContact;
}

void tPhysicsEngine::BabyStepToFindCollisions(tWorldPartition& partition)
{
    // Saved first, because rT1 is reused as the moving end of each small step.
    const float tEnd = rT1;
    rT1 = rT0;
    for (;;) {
        rT0 = rT1;
        // The last step is shortened to end at tEnd: with steps of 1 ms, an interval of 2.5 ms is
        // taken to 1, 2 and 2.5.
        rT1 = rT0 + BABY_STEP < tEnd ? rT0 + BABY_STEP : tEnd;
        IntegrateBodies(partition);
        SetIntervalValues();
        tBaseCollisionEngine::SortContactList();
        const eCollisionState result = tBaseCollisionEngine::RetestContacts();
        // Any contact stops the walk, even a penetrating one, as the steps get no smaller. The
        // final step is deliberately not accepted here: the caller answers its contacts and
        // accepts it, and a second toggle would bring the old states back.
        if (result != ecs_Free || rT1 >= tEnd)
            break;
        AcceptBodies(partition);
    }
}
