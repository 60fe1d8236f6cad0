#include "Global/src/FEng/FEPackage.h"

#include <cmath>
#include <cstring>

#include "Global/src/FEng/FECodeListBox.h"
#include "Global/src/FEng/FEGameInterface.h"
#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEMessageResponse.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEngine.h"

namespace {
// The diagonal component, 0x3F350529.
constexpr float DIAG = 0.70710677f;
}  // namespace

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
    pList = new FEObject*[n]();
    Count = n;
}

void FEButtonMap::SetButton(unsigned int i, FEObject* obj)
{
    if (i >= Count)
        return;
    pList[i] = obj;
    if (obj)
        obj->Flags &= ~static_cast<unsigned int>(FE_OBJ_FLAG_BUTTON_DISABLED);
}

FEObject* FEButtonMap::GetButtonFrom(FEObject*, int, bool) const
{
    return nullptr;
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
    pRequests = new FEResourceRequest[n]();
    NumRequests = n;
}

bool FEPackage::Startup(FEGameInterface* gi)
{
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
    pEnginePtr = engine;
    iTickIncrement = ticks;
    for (FEObject* obj = GetFirstObject(); obj; obj = obj->GetNext())
        UpdateObject(obj, ticks);
}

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

void FEPackage::BuildMessageTargetLists() {}

bool PackageInitStateCB::Callback(FEObject* obj)
{
    FEScript* init = obj->FindScript(FE_SCRIPT_INIT);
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

void FEPackage::SetCurrentButton(FEngine*, FEObject* obj, bool)
{
    pCurrentButton = obj;
}

bool FEPackage::BuildButtonMap()
{
    return false;
}

FELoadPackageDescArray* FEPackage::GetLoadPackageDescArray()
{
    return nullptr;
}

void FEPackage::FreeLoadPackageDescArray(FELoadPackageDescArray* arr)
{
    ::operator delete(arr);
}

// ---------------------------------------------------------------------------
// Active list

void FEPackageList::AddPackage(FEPackage* pkg)
{
    FENode* after = Packages.tail;
    while (after && static_cast<FEPackage*>(after)->Priority > pkg->Priority)
        after = after->prev;
    Packages.AddNode(after, pkg);
}

bool FEPackageList::Contains(const FEPackage* pkg) const
{
    for (FENode* n = Packages.head; n; n = n->next)
        if (n == pkg)
            return true;
    return false;
}

bool FEPackageList::RemovePackage(FEPackage* pkg)
{
    if (!Contains(pkg))
        return false;
    Packages.RemNode(pkg);
    return true;
}
