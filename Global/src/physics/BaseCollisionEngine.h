// The collision core the physics step drives: the pair tables indexed by the
// two bodies' kinds, the list of open contacts with their record pool, the
// response passes, and the cache of box-pair sweep results that lives across
// frames. The game's own pair functions fill the tables.
#pragma once

#include "Global/src/physics/AABBTree.h"
#include "Global/src/physics/CollisionContact.h"
#include "Global/src/physics/Pmath.h"

class SlotPool;
class tIntStack;
class tRigidBody;
struct tWorldPartition;
struct tCylinder;
struct tPlane;

typedef eCollisionState (*tDetectionFunction)(tBasePhysicsObject* o1, tBasePhysicsObject* o2,
                                               tCollisionContact* contact);
typedef void (*tResponseFunction)(tCollisionContact* contact, bool penetration);
typedef void (*tMultipleContactFunction)(bList* contacts);

enum eBBFlags {
    eBB_OverlapAtStartOfInterval = 0,
    eBB_Overshot = 1,
    eBB_Overlap = 2,
    eBB_Free = 3,
};

// The cached result of sweeping two boxes against each other.
struct tBBCollisionInfo {
    const tAABB* bb0;
    const tAABB* bb1;
    int nSeparatingAxis;  // 0 x, 1 y, 2 z
    unsigned nTimeStamp;  // nFrameNumber of the last test
    bVector4 v4SeparatingAxis;
    float rPenetrationDepth;  // on the cached axis; negative = overlap
    eBBFlags flags;
    tMatrix3x3 C;
};

class tBaseCollisionEngine {
public:
    static constexpr int NUM_CONTACT_SLOTS = 200;
    static constexpr int NUM_BBINFO_SLOTS = 200;
    static constexpr int NUM_BBINFO_BUCKETS = 101;
    static constexpr int OBB_STACK_SIZE = 100;
    // Passes of the response loop before contacts that will not settle are
    // handed to the exception function.
    static constexpr int MAX_RESPONSE_PASSES = 10;

    static void _Initialize(int nTypes);
    static void Shutdown();

    // Links a new record at the head of the contact list.
    static tCollisionContact* AllocateCollisionContact(const tBasePhysicsObject* o1, const tBasePhysicsObject* o2);
    // 1 when any pair of the partition reports a penetration.
    static int TestCollisions(const tWorldPartition& partition);
    // Re-tests every open contact in list order; the first penetrating answer
    // ends the scan. The result is the last answer that was not free.
    static eCollisionState RetestContacts();
    // Answers and frees every open contact; false when they did not settle
    // within MAX_RESPONSE_PASSES passes.
    static bool CollisionResponse();
    // Penetrating contacts first, each group in its previous order.
    static void SortContactList();

    static tDetectionFunction DetectionFunction(const tBasePhysicsObject* o1, const tBasePhysicsObject* o2);
    static tResponseFunction ResponseFunction(const tBasePhysicsObject* o1, const tBasePhysicsObject* o2);
    static void SetPairFunctions(int id1, int id2, tDetectionFunction detect, tResponseFunction respond);

    // The bounding-box cache. Records are found by the pair of box
    // addresses; the bucket a record lands in decides nothing but how long
    // the search takes.
    static tBBCollisionInfo* GetBBInfo(const tAABB* bb0, const tAABB* bb1);
    static bool SweepTestAABBIntersection(const bVector4& displacement, tBBCollisionInfo* info, bool cachedAxisOnly);
    static void DeleteOldHashTableEntries();
    static void DeleteAllHashTableEntries();
    static int CountHashTableEntries();

    // The puck's flat cylinder against a plane, from the body's trial slot.
    static eCollisionState TestCylinderPlane(tCollisionContact** contact, const tRigidBody& body,
                                             const tCylinder& cylinder, const tPlane& plane);

    static int nNumObjectTypes;
    static tDetectionFunction* DetectionFunctionTable;
    static tResponseFunction* ResponseFunctionTable;
    static tMultipleContactFunction MultipleContactException;
    static bList ContactList;
    static SlotPool* ContactSlotPool;
    static int nContactCount;
    static SlotPool* BBCollisionInfoSlotPool;
    static bPList<tBBCollisionInfo> BBInfoHashTable[NUM_BBINFO_BUCKETS];
    static tIntStack* OBBTreeStack;

private:
    static void FreeAllContacts();
};
