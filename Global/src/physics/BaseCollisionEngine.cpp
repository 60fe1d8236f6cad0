/*
 * Finds and answers contacts through two flat function tables indexed by the kinds of the two
 * bodies. TestCollisions runs the detection functions over a partition with no contact, which is
 * when they add records to the shared list. RetestContacts re-evaluates those records, and
 * CollisionResponse evaluates and answers them in passes and then frees them all. The state is
 * static, so there is one set of tables, pools and contacts for the whole program, and _Initialize
 * must come before any pair is registered or contact allocated.
 */
#include "Global/src/physics/BaseCollisionEngine.h"

#include "Global/src/physics/IntStack.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "Global/src/physics/PhysicsObject.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bSlotPool.h"

#include <new>

int tBaseCollisionEngine::nNumObjectTypes = 0;
tDetectionFunction* tBaseCollisionEngine::DetectionFunctionTable = nullptr;
tResponseFunction* tBaseCollisionEngine::ResponseFunctionTable = nullptr;
tMultipleContactFunction tBaseCollisionEngine::MultipleContactException = nullptr;
bList tBaseCollisionEngine::ContactList;
SlotPool* tBaseCollisionEngine::ContactSlotPool = nullptr;
int tBaseCollisionEngine::nContactCount = 0;
tIntStack* tBaseCollisionEngine::OBBTreeStack = nullptr;

void tBaseCollisionEngine::_Initialize(int nTypes)
{
    // A repeated call first releases the tables, pools and contacts of the previous one.
    Shutdown();
    nNumObjectTypes = nTypes;
    // One entry for each ordered pair: with 10 kinds there are 100, and kinds 3 and 7 use entry 3
    // * 10 + 7 = 37.
    const int entries = nTypes * nTypes;
    DetectionFunctionTable = static_cast<tDetectionFunction*>(bMalloc(entries * static_cast<int>(sizeof(void*)), 0));
    ResponseFunctionTable = static_cast<tResponseFunction*>(bMalloc(entries * static_cast<int>(sizeof(void*)), 0));
    // A null entry means the pair has no function. The callers test for it and skip the detection
    // or the response.
    for (int i = 0; i < entries; ++i) {
        DetectionFunctionTable[i] = nullptr;
        ResponseFunctionTable[i] = nullptr;
    }
    MultipleContactException = nullptr;
    ContactSlotPool = bNewSlotPool(static_cast<int>(sizeof(tCollisionContact)), NUM_CONTACT_SLOTS,
                                   "CollisionContacts", BMALLOC_ALIGN_32);
    BBCollisionInfoSlotPool = bNewSlotPool(static_cast<int>(sizeof(tBBCollisionInfo)), NUM_BBINFO_SLOTS, "BB Info",
                                           BMALLOC_ALIGN_32);
    OBBTreeStack = new tIntStack(OBB_STACK_SIZE);
}

void tBaseCollisionEngine::Shutdown()
{
    // Contacts and cache records come from the pools about to go.
    FreeAllContacts();
    DeleteAllHashTableEntries();
    // Each pointer is tested and then cleared, so this can run before the first _Initialize or
    // twice in a row.
    if (ContactSlotPool)
        bDeleteSlotPool(ContactSlotPool);
    ContactSlotPool = nullptr;
    if (BBCollisionInfoSlotPool)
        bDeleteSlotPool(BBCollisionInfoSlotPool);
    BBCollisionInfoSlotPool = nullptr;
    if (DetectionFunctionTable)
        bFree(DetectionFunctionTable);
    if (ResponseFunctionTable)
        bFree(ResponseFunctionTable);
    DetectionFunctionTable = nullptr;
    ResponseFunctionTable = nullptr;
    nNumObjectTypes = 0;
    MultipleContactException = nullptr;
    delete OBBTreeStack;
    OBBTreeStack = nullptr;
}

tCollisionContact* tBaseCollisionEngine::AllocateCollisionContact(const tBasePhysicsObject* o1,
                                                                  const tBasePhysicsObject* o2)
{
    ++nContactCount;
    // The record is constructed in place in a pool slot, so FreeAllContacts has to run the
    // destructor itself before giving the slot back.
    tCollisionContact* c = new (bOMalloc(ContactSlotPool)) tCollisionContact;
    // The newest contact goes first, and so is also the first to be retested and answered.
    ContactList.AddHead(c);
    c->nResponseCount = 0;
    // While this stays 0, CollisionResponse leaves a penetrating contact unanswered.
    c->bRealPenetration = 0;
    c->o1 = const_cast<tBasePhysicsObject*>(o1);
    c->o2 = const_cast<tBasePhysicsObject*>(o2);
    return c;
}

tDetectionFunction tBaseCollisionEngine::DetectionFunction(const tBasePhysicsObject* o1,
                                                           const tBasePhysicsObject* o2)
{
    if (!DetectionFunctionTable || !o1 || !o2)
        return nullptr;
    const int a = o1->id, b = o2->id;
    // Kinds outside the table give null, the same answer as a pair with no function, so callers
    // need only one test.
    if (a < 0 || b < 0 || a >= nNumObjectTypes || b >= nNumObjectTypes)
        return nullptr;
    return DetectionFunctionTable[a * nNumObjectTypes + b];
}

tResponseFunction tBaseCollisionEngine::ResponseFunction(const tBasePhysicsObject* o1, const tBasePhysicsObject* o2)
{
    if (!ResponseFunctionTable || !o1 || !o2)
        return nullptr;
    const int a = o1->id, b = o2->id;
    if (a < 0 || b < 0 || a >= nNumObjectTypes || b >= nNumObjectTypes)
        return nullptr;
    return ResponseFunctionTable[a * nNumObjectTypes + b];
}

void tBaseCollisionEngine::SetPairFunctions(int id1, int id2, tDetectionFunction detect, tResponseFunction respond)
{
    if (!DetectionFunctionTable || id1 < 0 || id2 < 0 || id1 >= nNumObjectTypes || id2 >= nNumObjectTypes)
        return;
    // Only the order given is filled. TestCollisions asks with the lower kind first, so a pair
    // registered as (7, 3) would not be found when it looks up (3, 7).
    DetectionFunctionTable[id1 * nNumObjectTypes + id2] = detect;
    ResponseFunctionTable[id1 * nNumObjectTypes + id2] = respond;
}

int tBaseCollisionEngine::TestCollisions(const tWorldPartition& partition)
{
    int result = 0;
    if (!DetectionFunctionTable)
        return result;
    const int n = partition.nNumObjects;
    for (int i = 0; i < n; ++i) {
        // Starting j after i visits each pair once and never a body with itself: 5 bodies make 10
        // pairs.
        for (int j = i + 1; j < n; ++j) {
            tBasePhysicsObject* o1 = partition.Objects[i];
            tBasePhysicsObject* o2 = partition.Objects[j];
            // Equal kinds keep partition order.
            if (o2->id < o1->id) {
                tBasePhysicsObject* t = o1;
                o1 = o2;
                o2 = t;
            }
            tDetectionFunction detect = DetectionFunction(o1, o2);
            // The scan goes on after a penetration, so the remaining pairs still get the chance to
            // add their contacts.
            if (detect && detect(o1, o2, nullptr) == ecs_Penetrating)
                result = 1;
        }
    }
    return result;
}

eCollisionState tBaseCollisionEngine::RetestContacts()
{
    eCollisionState result = ecs_Free;
    for (bNode* n = ContactList.GetHead(); n != ContactList.EndOfList(); n = n->GetNext()) {
        tCollisionContact* c = static_cast<tCollisionContact*>(n);
        tDetectionFunction detect = DetectionFunction(c->o1, c->o2);
        if (!detect)
            continue;
        eCollisionState r = detect(c->o1, c->o2, c);
        // A free answer does not overwrite an earlier one: resting followed by free still returns
        // resting.
        if (r == ecs_Free)
            continue;
        result = r;
        if (r == ecs_Penetrating)
            break;
    }
    return result;
}

bool tBaseCollisionEngine::CollisionResponse()
{
    if (ContactList.IsEmpty())
        return true;

    bool settled = false;
    for (int pass = 0; pass < MAX_RESPONSE_PASSES && !settled; ++pass) {
        // Only a real penetration clears this again. One such contact causes another pass over the
        // whole list, in which the other contacts are evaluated and may be answered once more.
        settled = true;
        for (bNode* n = ContactList.GetHead(); n != ContactList.EndOfList(); n = n->GetNext()) {
            tCollisionContact* c = static_cast<tCollisionContact*>(n);
            c->ContactType = ecs_Free;
            tDetectionFunction detect = DetectionFunction(c->o1, c->o2);
            tResponseFunction respond = ResponseFunction(c->o1, c->o2);
            if (!detect)
                continue;
            switch (detect(c->o1, c->o2, c)) {
            case ecs_Penetrating:
                // A penetration found before the time of impact is a step to
                // subdivide, not something to push apart.
                if (c->bRealPenetration) {
                    if (respond)
                        respond(c, true);
                    // Counts the answer even when the pair has no response function.
                    ++c->nResponseCount;
                    settled = false;
                }
                break;
            case ecs_Colliding:
            case ecs_RestingContact:
                if (respond)
                    respond(c, false);
                ++c->nResponseCount;
                break;
            // Handled as a penetration, but the bodies are already moving apart, so it does not
            // ask for another pass.
            case ecs_SeparatingPenetration:
                if (respond)
                    respond(c, true);
                ++c->nResponseCount;
                break;
            case ecs_Free:
            case ecs_SeparatingContact:
                break;
            }
        }
    }

    // Reached unsettled when the tenth pass still met a real penetration, even if that pass
    // answered it. The function sees the full list, whose records are freed right after it
    // returns, so it must not keep pointers to them.
    if (!settled && MultipleContactException)
        MultipleContactException(&ContactList);
    FreeAllContacts();
    return settled;
}

void tBaseCollisionEngine::FreeAllContacts()
{
    while (!ContactList.IsEmpty()) {
        // The list link is part of the record, so the record is unlinked before it is destroyed
        // and its slot returned.
        tCollisionContact* c = static_cast<tCollisionContact*>(ContactList.RemoveHead());
        c->~tCollisionContact();
        bFree(ContactSlotPool, c);
        --nContactCount;
    }
}

void tBaseCollisionEngine::SortContactList()
{
    // Penetrating contacts are lifted out in order and put back in front,
    // last first, so both groups keep their order.
    bList penetrating;
    // Goes by the type stored in each contact and runs no detection. With P for penetrating, the
    // list A, P1, B, P2 becomes P1, P2, A, B.
    bNode* n = ContactList.GetHead();
    while (n != ContactList.EndOfList()) {
        // Read before the node can move to the other list, where its link would no longer lead
        // through this one.
        bNode* next = n->GetNext();
        if (static_cast<tCollisionContact*>(n)->ContactType == ecs_Penetrating) {
            n->Remove();
            penetrating.AddTail(n);
        }
        n = next;
    }
    while (!penetrating.IsEmpty())
        ContactList.AddHead(penetrating.RemoveTail());
}
