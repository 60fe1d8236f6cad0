/*
 * Runs a screen package: its object tree, button navigation, message target lists, resource
 * requests and the priority-ordered list of packages. Most whole-tree work goes through
 * ForAllObjects with a small visitor, and several jobs walk twice, first to count and then to fill
 * storage of exactly that size. Those jobs need the tree and its responses to stay the same
 * between the walks. The package owns its objects, while the button map and target lists only
 * point at them, so both must be rebuilt after objects are added or removed.
 */
#include "Global/src/FEng/FEPackage.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "bWare/inc/bMemory.h"

#include "Global/src/FEng/FECodeListBox.h"
#include "Global/src/FEng/FEGameInterface.h"
#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEMessageResponse.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEngine.h"

namespace {
// The diagonal component as the game's table stores it (0x3F350529, a
// little above sqrt(0.5)); navigation scores depend on the exact bits.
constexpr float DIAG = std::bit_cast<float>(0x3F350529u);
}  // namespace

// Each index turns 45 degrees from the one before, starting at negative y and passing through
// positive x at 2, so the opposite of direction d is (d + 4) % 8.
const FEVector2 DirectionVectors[8] = {
    {0.0f, -1.0f}, {DIAG, -DIAG}, {1.0f, 0.0f},  {DIAG, DIAG},
    {0.0f, 1.0f},  {-DIAG, DIAG}, {-1.0f, 0.0f}, {-DIAG, -DIAG},
};

// ---------------------------------------------------------------------------
// Button map

FEButtonMap::~FEButtonMap()
{
    delete[] pList;
}

void FEButtonMap::SetCount(unsigned int n)
{
    delete[] pList;
    pList = nullptr;
    Count = 0;
    if (n == 0)
        return;
    // The trailing parentheses null every slot, and GetButtonFrom depends on that to skip slots
    // not yet filled.
    pList = new FEObject*[n]();
    Count = n;
}

void FEButtonMap::SetButton(unsigned int i, FEObject* obj)
{
    if (i >= Count)
        return;
    pList[i] = obj;
    // Entering the map also enables the button, whatever its flag said before.
    if (obj)
        obj->Flags &= ~static_cast<unsigned int>(FE_OBJ_FLAG_BUTTON_DISABLED);
}

// Scores every enabled button by distance plus a penalty of up to 200 for a forward one lying off
// the chosen direction, and returns the lowest score ahead. If nothing lies ahead and wrap is set,
// it returns the highest score behind. Positions come from the data blocks, so they are the
// current ones, not those stored in the scripts.
FEObject* FEButtonMap::GetButtonFrom(FEObject* from, int direction, bool wrap) const
{
    if (!from || !from->HasData(sizeof(FEObjData)) || direction < 0 || direction > 7)
        return nullptr;
    const FEVector3 origin = from->pData->Pos;
    const FEVector2 dir = DirectionVectors[direction];
    FEObject* forward = nullptr;
    FEObject* backward = nullptr;
    float bestForward = 1e30f;
    float bestBackward = -1e30f;
    for (unsigned int i = 0; i < Count; ++i) {
        FEObject* candidate = pList[i];
        // Entries the file named but the package lacks stay empty and are passed over.
        if (!candidate || candidate == from || candidate->IsButtonDisabled())
            continue;
        if (!candidate->HasData(sizeof(FEObjData)))
            continue;
        float ox = candidate->pData->Pos.x - origin.x;
        float oy = candidate->pData->Pos.y - origin.y;
        float len = std::sqrt(ox * ox + oy * oy);
        // Two buttons in the same place have no direction between them, and dividing by a length
        // near zero would spoil the score.
        if (len < 0.0001f)
            continue;
        float dot = (ox / len) * dir.x + (oy / len) * dir.y;
        // Squaring narrows the forward cone.
        if (dot >= 0.0f)
            dot = dot * dot;
        // A button straight ahead at distance 150 scores 150. One 45 degrees off at distance 60
        // has a squared dot of about 0.5 and scores about 160, so the farther but straighter one
        // wins.
        float score = len + 200.0f * (1.0f - dot);
        // After squaring, 0.25 means a cosine of 0.5, so candidates up to 60 degrees to either
        // side count as ahead. On equal scores the earlier slot stays chosen.
        if (dot >= 0.25f && score < bestForward) {
            bestForward = score;
            forward = candidate;
        }
        // Wrapping goes to the farthest, most opposite button.
        if (dot <= -0.25f && score > bestBackward) {
            // Negative dots are not squared. A button exactly opposite at distance 300 scores 300
            // + 400 = 700, ahead of one at 100 with 500.
            bestBackward = score;
            backward = candidate;
        }
    }
    if (forward)
        return forward;
    return wrap ? backward : nullptr;
}

// ---------------------------------------------------------------------------
// Package

FEPackage::FEPackage()
    : bUpdateInvisible(1), bExecuting(0), bUseIdleList(0), Priority(0), Controllers(255), VersionNumber(0),
      pEnginePtr(nullptr), iTickIncrement(0), pFilename(nullptr), pParentPackage(nullptr), NumRequests(0),
      pRequests(nullptr), NumMsgTargets(0), pMsgTargets(nullptr), pCurrentButton(nullptr), pResourceNames(nullptr),
      Flags(0), ScriptControlMask(0)
{
}

FEPackage::~FEPackage()
{
    SetFilename(nullptr);
    SetNumRequests(0);
    DestroyMessageTargets();
    delete[] pResourceNames;
    pResourceNames = nullptr;
    // The map and the target lists hold borrowed pointers, so they are dropped before the objects
    // are deleted further down.
    ButtonMap.SetCount(0);
    while (FEMinNode* r = Responses.RemHead())
        delete static_cast<FEMessageResponse*>(r);
    while (FEMinNode* o = Objects.RemHead())
        delete static_cast<FEObject*>(o);
}

void FEPackage::SetFilename(const char* name)
{
    delete[] pFilename;
    pFilename = nullptr;
    if (!name)
        return;
    size_t len = std::strlen(name);
    pFilename = new char[len + 1];
    std::memcpy(pFilename, name, len + 1);
}

void FEPackage::SetNumRequests(unsigned int n)
{
    delete[] pRequests;
    pRequests = nullptr;
    NumRequests = 0;
    if (n == 0)
        return;
    // The parentheses zero the new requests, so none starts with leftover values.
    pRequests = new FEResourceRequest[n]();
    NumRequests = n;
}

bool FEPackage::Startup(FEGameInterface* gi)
{
    // Objects are connected only after their resources have loaded; a missing interface or a
    // failed load returns before that step.
    if (!gi || !gi->LoadResources(this, static_cast<int>(NumRequests), pRequests))
        return false;
    ConnectObjectResources();
    return true;
}

void FEPackage::Shutdown(FEGameInterface* gi)
{
    if (gi)
        gi->UnloadResources(this, static_cast<int>(NumRequests), pRequests);
}

void FEPackage::Update(FEngine* engine, int ticks)
{
    // Both values are stored before the loop so that they are current while the objects are
    // updated.
    pEnginePtr = engine;
    iTickIncrement = ticks;
    for (FEObject* obj = GetFirstObject(); obj; obj = obj->GetNext())
        UpdateObject(obj, ticks);
}

// Visits each object before its children. A false from the callback ends the walk at every level,
// so the result is true only when everything was visited. The next pointer is read after the
// callback returns, so a callback must not delete or unlink the object it is given.
bool FEPackage::ForAllChildren(FEGroup* group, FEObjectCallback& cb)
{
    for (FEObject* obj = group->GetFirstChild(); obj; obj = obj->GetNext()) {
        if (!cb.Callback(obj))
            return false;
        if (obj->Type == FE_Group && !ForAllChildren(static_cast<FEGroup*>(obj), cb))
            return false;
    }
    return true;
}

bool FEPackage::ForAllObjects(FEObjectCallback& cb)
{
    for (FEObject* obj = GetFirstObject(); obj; obj = obj->GetNext()) {
        if (!cb.Callback(obj))
            return false;
        // The cast relies on Type: an object marked FE_Group must really be an FEGroup.
        if (obj->Type == FE_Group && !ForAllChildren(static_cast<FEGroup*>(obj), cb))
            return false;
    }
    return true;
}

namespace {
class FEFindByGUID : public FEObjectCallback {
public:
    unsigned int GUID;
    FEObject* pFound = nullptr;
    explicit FEFindByGUID(unsigned int guid) : GUID(guid) {}
    bool Callback(FEObject* obj) override
    {
        if (obj->GUID != GUID)
            return true;
        pFound = obj;
        // Stopping here makes the first match in walk order the result; pFound stays null when the
        // walk runs out.
        return false;
    }
};

class FEFindByHash : public FEObjectCallback {
public:
    unsigned int Hash;
    FEObject* pFound = nullptr;
    explicit FEFindByHash(unsigned int hash) : Hash(hash) {}
    bool Callback(FEObject* obj) override
    {
        if (obj->NameHash != Hash)
            return true;
        pFound = obj;
        return false;
    }
};
}  // namespace

FEObject* FEPackage::FindObjectByGUID(unsigned int guid)
{
    FEFindByGUID finder(guid);
    ForAllObjects(finder);
    return finder.pFound;
}

FEObject* FEPackage::FindObjectByHash(unsigned int hash)
{
    FEFindByHash finder(hash);
    // Unnamed objects carry hash 0, so searching for 0 finds the first of them.
    ForAllObjects(finder);
    return finder.pFound;
}

FEObject* FEPackage::FindObjectByName(const char* name)
{
    return FindObjectByHash(FEHashUpper(name));
}

FEMessageResponse* FEPackage::FindResponse(unsigned int msgId) const
{
    for (FEMinNode* n = Responses.head; n; n = n->next)
        if (static_cast<FEMessageResponse*>(n)->MsgID == msgId)
            return static_cast<FEMessageResponse*>(n);
    return nullptr;
}

void FEPackage::AddObject(FEObject* obj)
{
    Objects.AddTail(obj);
}

void FEPackage::AddResponse(FEMessageResponse* r)
{
    Responses.AddTail(r);
}

FEMsgTargetList* FEPackage::GetMessageTargets(unsigned int msgId) const
{
    for (unsigned int i = 0; i < NumMsgTargets; ++i)
        if (pMsgTargets[i].MsgID == msgId)
            return &pMsgTargets[i];
    return nullptr;
}

void FEPackage::DestroyMessageTargets()
{
    // Deleting the array runs each list's destructor, which gives its target storage back to the
    // pools.
    delete[] pMsgTargets;
    pMsgTargets = nullptr;
    NumMsgTargets = 0;
}

bool FEPackage::AllocateMessageTargets(unsigned int n)
{
    DestroyMessageTargets();
    if (n == 0)
        return true;
    pMsgTargets = new FEMsgTargetList[n];
    NumMsgTargets = n;
    return true;
}

namespace {
// Distinct ids in order of first appearance, with how often each appears.
class FECountMsgs : public FEObjectCallback {
public:
    unsigned int* pIDs = nullptr;
    unsigned int* pCounts = nullptr;
    unsigned int Num = 0;
    unsigned int Alloc = 0;

    ~FECountMsgs()
    {
        delete[] pIDs;
        delete[] pCounts;
    }
    bool Callback(FEObject* obj) override
    {
        // Counts responses rather than objects, as FEBuildMsgs appends once per response. An
        // object with two responses to one id therefore counts twice and fills two entries.
        for (FEMessageResponse* r = obj->GetFirstResponse(); r; r = r->GetNext())
            Count(r->MsgID);
        return true;
    }

private:
    void Count(unsigned int id)
    {
        for (unsigned int i = 0; i < Num; ++i)
            if (pIDs[i] == id) {
                ++pCounts[i];
                return;
            }
        if (Num == Alloc)
            Grow();
        pIDs[Num] = id;
        pCounts[Num] = 1;
        ++Num;
    }
    void Grow()
    {
        // Capacity goes from 0 to 32 on the first id and to 64 on the 33rd distinct one.
        unsigned int n = Alloc + 32;
        unsigned int* ids = new unsigned int[n];
        unsigned int* counts = new unsigned int[n];
        for (unsigned int i = 0; i < Num; ++i) {
            ids[i] = pIDs[i];
            counts[i] = pCounts[i];
        }
        delete[] pIDs;
        delete[] pCounts;
        pIDs = ids;
        pCounts = counts;
        Alloc = n;
    }
};

class FEBuildMsgs : public FEObjectCallback {
public:
    FEPackage* pPack;
    explicit FEBuildMsgs(FEPackage* pkg) : pPack(pkg) {}
    bool Callback(FEObject* obj) override
    {
        for (FEMessageResponse* r = obj->GetFirstResponse(); r; r = r->GetNext())
            if (FEMsgTargetList* list = pPack->GetMessageTargets(r->MsgID))
                list->AppendTarget(obj);
        return true;
    }
};
}  // namespace

// The first walk finds the distinct ids and their counts, the second fills the lists. If id 7 has
// three responses and id 9 one, two lists of sizes 3 and 1 are made, and the appends then need no
// growth.
void FEPackage::BuildMessageTargetLists()
{
    DestroyMessageTargets();
    FECountMsgs counter;
    ForAllObjects(counter);
    if (counter.Num == 0)
        return;
    AllocateMessageTargets(counter.Num);
    for (unsigned int i = 0; i < counter.Num; ++i) {
        // The ids must be set before the second walk, because FEBuildMsgs finds its list by id.
        pMsgTargets[i].MsgID = counter.pIDs[i];
        pMsgTargets[i].Allocate(counter.pCounts[i]);
    }
    FEBuildMsgs builder(this);
    ForAllObjects(builder);
}

bool PackageInitStateCB::Callback(FEObject* obj)
{
    FEScript* init = obj->FindScript(FE_SCRIPT_INIT);
    // SetScript would return early when this script is already current; this call prepares the
    // move-to tracks each time, and the rewind follows separately. An object without the script
    // ends up with no current one.
    obj->SetCurrentScript(init);
    if (init)
        init->CurTime = 0;
    if (obj->Type == FE_CodeList)
        static_cast<FECodeListBox*>(obj)->Reset();
    return true;
}

bool FEPackage::InitializePackage()
{
    PackageInitStateCB cb;
    return ForAllObjects(cb);
}

// Queues the messages for the old button before those for the new one, each once for the button
// and once for the sound target. Without notify, or without an engine, only the pointer changes. A
// null obj clears the selection.
void FEPackage::SetCurrentButton(FEngine* engine, FEObject* obj, bool notify)
{
    if (notify && engine) {
        FEObject* old = pCurrentButton;
        // A button disabled in the meantime gets no unhighlight message.
        if (old && !old->IsButtonDisabled()) {
            engine->QueueMessage(FEMsg_ButtonUnhighlight, nullptr, this, old, 0);
            engine->QueueMessage(FEMsg_ButtonUnhighlight, old, this, FEMsgTarget(FE_MsgSound), 0);
        }
        if (obj) {
            engine->QueueMessage(FEMsg_ButtonHighlight, nullptr, this, obj, 0);
            engine->QueueMessage(FEMsg_ButtonHighlight, obj, this, FEMsgTarget(FE_MsgSound), 0);
        }
    }
    pCurrentButton = obj;
}

namespace {
class FEButtonCounter : public FEObjectCallback {
public:
    unsigned int Count = 0;
    bool Callback(FEObject* obj) override
    {
        if (obj->IsButton())
            ++Count;
        return true;
    }
};

class FEButtonEnumerator : public FEObjectCallback {
public:
    FEButtonMap* pMap;
    unsigned int Next = 0;
    explicit FEButtonEnumerator(FEButtonMap* map) : pMap(map) {}
    bool Callback(FEObject* obj) override
    {
        // Next advances on buttons only, so the slots fill without gaps in walk order and match
        // the number counted before.
        if (obj->IsButton())
            pMap->SetButton(Next++, obj);
        return true;
    }
};
}  // namespace

bool FEPackage::BuildButtonMap()
{
    FEButtonCounter counter;
    ForAllObjects(counter);
    ButtonMap.SetCount(counter.Count);
    // The map must have its size first, since SetButton ignores an index past the end.
    FEButtonEnumerator enumerator(&ButtonMap);
    return ForAllObjects(enumerator);
}

namespace {
// Walks the package-level responses, then every object's, calling fn on
// each package-loading response.
template <class Fn>
void ForAllSpawnResponses(FEPackage* pkg, Fn fn)
{
    // The lambda and the visitor hold references to locals of this call, which is enough because
    // the walk ends before the function returns.
    auto visitList = [&fn](FEMessageResponse* r) {
        for (; r; r = r->GetNext())
            for (unsigned int i = 0; i < r->Count; ++i)
                if (FEIsPackageLoadingResponse(r->pResponseList[i].ResponseID))
                    fn(r->pResponseList[i]);
    };
    visitList(static_cast<FEMessageResponse*>(pkg->Responses.head));
    class Visitor : public FEObjectCallback {
    public:
        decltype(visitList)& Visit;
        explicit Visitor(decltype(visitList)& v) : Visit(v) {}
        bool Callback(FEObject* obj) override
        {
            Visit(obj->GetFirstResponse());
            return true;
        }
    } visitor(visitList);
    pkg->ForAllObjects(visitor);
}
}  // namespace

// Builds one block holding the count, the descriptors and then the name texts they point to. The
// first walk measures and the second fills, both in the same order and with the same rule for null
// names. Without any package-loading response the result is null.
FELoadPackageDescArray* FEPackage::GetLoadPackageDescArray()
{
    unsigned int num = 0;
    size_t nameBytes = 0;
    ForAllSpawnResponses(this, [&](const FEResponse& r) {
        ++num;
        // Each name needs its terminator, and a null name still takes one byte: a five-letter name
        // and a null one need 6 + 1 = 7.
        nameBytes += (r.pParamName ? std::strlen(r.pParamName) : 0) + 1;
    });
    if (num == 0)
        return nullptr;
    // Starting from the offset of Descs, not the size of the struct, counts exactly num
    // descriptors; the names begin right behind them.
    size_t header = offsetof(FELoadPackageDescArray, Descs) + num * sizeof(FELoadPackageDesc);
    unsigned char* block = static_cast<unsigned char*>(bMalloc(static_cast<int>(header + nameBytes), "FEPackage", 748, 0));
    FELoadPackageDescArray* arr = reinterpret_cast<FELoadPackageDescArray*>(block);
    arr->Num = num;
    char* names = reinterpret_cast<char*>(block + header);
    unsigned int i = 0;
    ForAllSpawnResponses(this, [&](const FEResponse& r) {
        const char* name = r.pParamName ? r.pParamName : "";
        size_t len = std::strlen(name);
        std::memcpy(names, name, len + 1);
        arr->Descs[i].pPackageName = names;
        arr->Descs[i].Type = r.ResponseID;
        names += len + 1;
        ++i;
    });
    return arr;
}

void FEPackage::FreeLoadPackageDescArray(FELoadPackageDescArray* arr)
{
    // One call releases the names as well, so no package name taken from the array may be used
    // after it.
    bFree(arr);
}

// ---------------------------------------------------------------------------
// Active list

void FEPackageList::AddPackage(FEPackage* pkg)
{
    // Searches from the tail for the last package whose priority is not higher, which keeps the
    // list ascending and puts equals in order of arrival. Adding a 3 to 1, 3, 5 places it between
    // the 3 and the 5.
    FENode* after = Packages.tail;
    while (after && static_cast<FEPackage*>(after)->Priority > pkg->Priority)
        after = after->prev;
    Packages.AddNode(after, pkg);
}

bool FEPackageList::Contains(const FEPackage* pkg) const
{
    // Compares addresses only and never looks inside pkg.
    for (FENode* n = Packages.head; n; n = n->next)
        if (n == pkg)
            return true;
    return false;
}

bool FEPackageList::RemovePackage(FEPackage* pkg)
{
    // Unlinking a node that is not in this list would damage the links, so membership is checked
    // first. The package is only taken out, not deleted.
    if (!Contains(pkg))
        return false;
    Packages.RemNode(pkg);
    return true;
}
