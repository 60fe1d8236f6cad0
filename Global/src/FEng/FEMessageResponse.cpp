/*
 * Stores the responses given to a message and the lists of objects that answer each message id.
 * Both kinds of storage take a lone entry from one pool and longer runs from another, so a block
 * must be released with the same count it was taken with. Resizing takes the new block first,
 * carries the old entries over and frees the old block last, which leaves the old state whole when
 * no storage can be had.
 */
#include "Global/src/FEng/FEMessageResponse.h"

#include <cstring>

namespace {
char* HeapCopy(const char* s)
{
    if (!s)
        return nullptr;
    size_t len = std::strlen(s);
    char* d = new char[len + 1];
    std::memcpy(d, s, len + 1);
    return d;
}

using ResponseArray = PooledArrayObject<FEResponse, 128>;
using TargetPtr = FEObject*;
}  // namespace

FEResponse::~FEResponse()
{
    delete[] pParamName;
}

void FEResponse::SetParam(const char* name)
{
    // Any other kind returns with pParamName untouched, so the kind has to be in place before the
    // name; with ResponseID still 0 the name would be dropped.
    if (!FEIsPackageLoadingResponse(ResponseID))
        return;
    delete[] pParamName;
    pParamName = HeapCopy(name);
}

FEResponse& FEResponse::operator=(const FEResponse& src)
{
    // Without this test a self-assignment would free the name and then try to copy it.
    if (this == &src)
        return *this;
    delete[] pParamName;
    pParamName = nullptr;
    ResponseID = src.ResponseID;
    ResponseParam = src.ResponseParam;
    if (FEIsPackageLoadingResponse(ResponseID))
        pParamName = HeapCopy(src.pParamName);
    ResponseTarget = src.ResponseTarget;
    return *this;
}

namespace {
FEResponse* NewResponses(unsigned int n)
{
    if (n == 1)
        return new FEResponse();
    return ResponseArray::NewArray(n);
}

void DeleteResponses(FEResponse* list, unsigned int n)
{
    if (!list)
        return;
    if (n == 1)
        delete list;
    else
        ResponseArray::DeleteArray(list);
}
}  // namespace

FEMessageResponse::~FEMessageResponse()
{
    PurgeResponses();
}

void FEMessageResponse::PurgeResponses()
{
    DeleteResponses(pResponseList, Count);
    pResponseList = nullptr;
    Count = 0;
}

bool FEMessageResponse::SetCount(unsigned int n)
{
    if (n == Count)
        return true;
    if (n == 0) {
        PurgeResponses();
        return true;
    }
    FEResponse* list = NewResponses(n);
    if (!list)
        return false;
    unsigned int keep = Count < n ? Count : n;
    // Assignment duplicates each package name, so destroying the old list afterwards cannot take a
    // name away from the new one.
    for (unsigned int i = 0; i < keep; ++i)
        list[i] = pResponseList[i];
    DeleteResponses(pResponseList, Count);
    pResponseList = list;
    Count = n;
    return true;
}

void FEMessageResponse::CopyFrom(const FEMessageResponse& src)
{
    PurgeResponses();
    MsgID = src.MsgID;
    if (!SetCount(src.Count))
        return;
    for (unsigned int i = 0; i < Count; ++i)
        pResponseList[i] = src.pResponseList[i];
}

FEMsgTargetList::~FEMsgTargetList()
{
    Allocate(0);
}

namespace {
TargetPtr* NewTargets(unsigned int n)
{
    if (n == 1)
        return static_cast<TargetPtr*>(s_SingleTargetPool.AllocSingle());
    return s_MultiTargetPool.Alloc(n);
}

void FreeTargets(TargetPtr* targets, unsigned int n)
{
    if (!targets)
        return;
    if (n == 1)
        s_SingleTargetPool.Free(targets);
    else
        s_MultiTargetPool.Free(targets);
}
}  // namespace

bool FEMsgTargetList::Allocate(unsigned int n)
{
    if (n == Alloc)
        return true;
    if (n == 0) {
        FreeTargets(pTargets, Alloc);
        pTargets = nullptr;
        Alloc = 0;
        Count = 0;
        return true;
    }
    TargetPtr* targets = NewTargets(n);
    if (!targets)
        return false;
    unsigned int keep = Alloc < n ? Alloc : n;
    for (unsigned int i = 0; i < keep; ++i)
        targets[i] = pTargets[i];
    for (unsigned int i = keep; i < n; ++i)
        targets[i] = nullptr;
    FreeTargets(pTargets, Alloc);
    pTargets = targets;
    Alloc = n;
    // Shrinking cuts the used entries too: with 5 in use, Allocate(3) keeps the first three and
    // sets Count to 3.
    if (Count > n)
        Count = n;
    return true;
}

bool FEMsgTargetList::AppendTarget(FEObject* obj)
{
    // A list sized beforehand fills without reallocating; a full one moves to a block one entry
    // longer.
    if (Count >= Alloc && !Allocate(Alloc + 1))
        return false;
    pTargets[Count++] = obj;
    return true;
}
