// The world stepper. Once a frame it groups the moving bodies that are close
// enough to touch, steps each group over the frame to each time of impact
// (bisection first, 1 ms steps when that runs out), lets the collision core
// answer the contacts, and turns the frame's hits into game events.
#pragma once

class tBasePhysicsObject;
class tDynamicPhysicsObject;
class tIntStack;
class tTask;

// One group of bodies stepped together: every static body first, in
// StaticObjects order, then the group's moving bodies.
struct tWorldPartition {
    static constexpr int MAX_OBJECTS = 64;

    tBasePhysicsObject* Objects[MAX_OBJECTS];
    int nNumDynamicObjects;
    int nNumStaticObjects;
    int nNumObjects;
};

struct tProximityGraphNode {
    static constexpr int MAX_NEIGHBOURS = 50;

    int nCount;
    int n[MAX_NEIGHBOURS];
};

// Scratch for grouping, indexed by position in DynamicObjects.
class tProximityGraph {
public:
    static constexpr int MAX_NODES = 50;
    static constexpr int UNVISITED = -2;
    static constexpr int QUEUED = -1;

    tProximityGraph();
    virtual ~tProximityGraph();
    tProximityGraph(const tProximityGraph&) = delete;
    tProximityGraph& operator=(const tProximityGraph&) = delete;

    tProximityGraphNode Nodes[MAX_NODES];
    tIntStack* pStack;  // made by tPhysicsEngine::Initialize, freed by Shutdown
    int val[MAX_NODES];  // UNVISITED, QUEUED, or the component number
};

class tPhysicsEngine {
public:
    static constexpr int MAX_PARTITIONS = 50;
    static constexpr int MAX_GROUPED_BODIES = tProximityGraph::MAX_NODES;
    static constexpr float MAX_FRAME_TIME = 1.0f / 15.0f;
    static constexpr float FIRST_FRAME_TIME = 1.0f / 60.0f;
    // Intervals shorter than this are not worth another integration.
    static constexpr float MIN_INTERVAL = 1e-5f;
    static constexpr float BABY_STEP = 0.001f;
    static constexpr int SUBDIVISION_LIMIT = 35;
    static constexpr int TASK_PRIORITY = 22;
    static constexpr int NUM_PHYSICS_EVENTS = 45;

    // The match's constructor starts the engine first, before the collision
    // engine's set-up and the static bodies.
    static void Initialize();
    // The match's destructor stops it after deleting the static bodies.
    // Bodies still registered are owned by the engine and deleted here.
    static void Shutdown();

    static void AddObject(tBasePhysicsObject* object, bool bStatic, bool bIsolated);
    static void RemoveObject(tBasePhysicsObject* object);
    static void BuildSingleObjectPartition(tWorldPartition& partition, tDynamicPhysicsObject* object);
    // Steps one partition from 0 to dt.
    static void Update(tWorldPartition& partition, float dt);
    // The task's body; dt is the task's frame time.
    static void Update(tTask* task, float time, float dt);

    static void PartitionedUpdate(float dt);
    static bool SubdivideToFindCollisions(tWorldPartition& partition, int& count, int limit);
    static void BabyStepToFindCollisions(tWorldPartition& partition);

    static tBasePhysicsObject** StaticObjects;
    static int nNumStaticObjects;
    static int nMaxStaticObjects;
    static tDynamicPhysicsObject** IsolatedDynamicObjects;
    static int nNumIsolatedObjects;
    static int nMaxIsolatedObjects;
    static tDynamicPhysicsObject** DynamicObjects;
    static int nNumDynamicObjects;
    static int nMaxDynamicObjects;

    static float rFrameTime;
    static float rT0;
    static float rT1;
    static float rIntervalTime;
    static float rOneOverIntervalTime;
    static float rNormalizedT0;
    static float rNormalizedT1;
    static int nFrameNumber;
    static unsigned uCurrentWorldNumber;
    static tTask* pUpdateTask;
    static tWorldPartition Partitions[MAX_PARTITIONS];
    static tProximityGraph ProximityGraph;

    // Bodies that did not fit the fixed grouping arrays in the last frame
    // and were not stepped, and the running total since Initialize.
    static int nNumLeftOutLastFrame;
    static int nNumLeftOutTotal;
    // Intervals whose result a body refused because it held a non-number
    // (the body kept its state from the start of the interval), since
    // Initialize.
    static int nNumRejectedStates;

private:
    static void IntegrateBodies(tWorldPartition& partition);
    static void AcceptBodies(tWorldPartition& partition);
    static void SetIntervalValues();
    static void FillStatics(tWorldPartition& partition);
};
