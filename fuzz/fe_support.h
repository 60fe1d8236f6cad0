// What the two front-end package fuzz targets share: a game interface that
// hands out handles and fills nothing else, a walk that reads everything a
// loaded package points at, and the pools' use before and after.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Global/src/FEng/FECodeListBox.h"
#include "tests/Global/FEng/QuietGame.h"
#include "Global/src/FEng/FEListBox.h"
#include "Global/src/FEng/FEMessageResponse.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEString.h"

namespace fefuzz {

// Aborting rather than returning makes the fuzzer count the input as a crash and keep it.
[[noreturn]] inline void Broken(const char* target, const char* what)
{
    std::fprintf(stderr, "%s: %s\n", target, what);
    std::abort();
}

// Each call numbers its handles afresh from 0x100, so three requests get 0x100, 0x101 and 0x102;
// handles are distinct only within one call.
class Interface : public QuietGame {
public:
    bool LoadResources(FEPackage*, int count, FEResourceRequest* requests) override
    {
        for (int i = 0; i < count; ++i)
            requests[i].Handle = 0x100u + static_cast<unsigned>(i);
        return true;
    }
};

// The member initialisers read the pools, so constructing one takes the snapshot. Build the first
// before the package and compare it with a second made after the package is deleted; a record
// still held then makes them unequal.
struct PoolUse {
    unsigned images = FEImage::s_NodePool.GetNumUsed();
    unsigned groups = FEGroup::s_NodePool.GetNumUsed();
    unsigned strings = FEString::s_NodePool.GetNumUsed();
    unsigned scripts = FEScript::s_NodePool.GetNumUsed();
    unsigned responses = FEMessageResponse::s_NodePool.GetNumUsed();
    bool operator==(const PoolUse&) const = default;
};

// Keeps the reads from being optimised away.
inline volatile unsigned gTouched;

// Counts 16-bit units up to the zero, and a null string counts as 0. Reading each unit is the
// point: a string without its terminator runs on past its memory.
inline unsigned Text(const short* s)
{
    unsigned n = 0;
    while (s && s[n])
        ++n;
    return n;
}

class Walker : public FEObjectCallback {
public:
    bool Callback(FEObject* o) override
    {
        unsigned sum = o->GUID + o->Type + (o->pName ? static_cast<unsigned>(std::strlen(o->pName)) : 0u);
        // Only the last byte is read: with a DataSize of 16 that is byte 15, enough to show a size
        // larger than the block behind it.
        if (o->pData && o->DataSize)
            sum += reinterpret_cast<const unsigned char*>(o->pData)[o->DataSize - 1];
        for (FEScript* s = static_cast<FEScript*>(o->Scripts.head); s; s = s->GetNext()) {
            sum += s->ID + (s->pChainTo ? s->pChainTo->ID : 0u);
            // Each key is read at index ParamSize - 1. A ParamSize of 0 reads index 0 instead,
            // since 0 - 1 would index far outside the key.
            for (unsigned t = 0; t < s->TrackCount; ++t)
                for (int k = 0; k < s->pTracks[t].NumKeys; ++k)
                    sum += s->pTracks[t].pKeys[k].pData[s->pTracks[t].ParamSize ? s->pTracks[t].ParamSize - 1 : 0];
            for (int e = 0; e < s->Events.Count; ++e)
                sum += s->Events.pEvent[e].EventID;
        }
        for (FEMessageResponse* m = static_cast<FEMessageResponse*>(o->Responses.head); m; m = m->GetNext())
            for (unsigned i = 0; i < m->Count; ++i)
                sum += m->pResponseList[i].ResponseID +
                       (m->pResponseList[i].pParamName ? static_cast<unsigned>(std::strlen(m->pResponseList[i].pParamName)) : 0u);
        // The casts here and below are unchecked and rely on Type agreeing with the object's real
        // class.
        if (o->Type == FE_String)
            sum += Text(static_cast<FEString*>(o)->GetString());
        if (o->Type == FE_List) {
            FEListBox* l = static_cast<FEListBox*>(o);
            for (unsigned r = 0; r < l->mulNumRows; ++r)
                for (unsigned c = 0; c < l->mulNumColumns; ++c) {
                    FEListBoxCell* cell = l->GetCell(c, r);
                    sum += cell->ulColor + (cell->ulType == FE_CELL_TEXT ? Text(cell->u.psString) : 0u);
                }
        }
        if (o->Type == FE_CodeList) {
            FECodeListBox* l = static_cast<FECodeListBox*>(o);
            // The cells may be absent. Otherwise they lie in one flat array, so 3 columns by 4
            // rows reads indices 0 to 11.
            if (l->mpstCells)
                for (unsigned i = 0; i < l->mulNumColumns * l->mulNumRows; ++i)
                    sum += l->mpstCells[i].ulColor;
        }
        gTouched = gTouched + sum;
        return true;
    }
};

// Needs an accepted package that is not yet deleted.
inline void Walk(FEPackage* p)
{
    Walker w;
    p->ForAllObjects(w);
    unsigned sum = 0;
    for (unsigned i = 0; i < p->NumRequests; ++i)
        sum += p->pRequests[i].pFilename ? static_cast<unsigned>(std::strlen(p->pRequests[i].pFilename)) : 0u;
    // An entry may be null; reading the GUID through the others shows up a pointer to a freed
    // object.
    for (unsigned i = 0; i < p->NumMsgTargets; ++i)
        for (unsigned k = 0; k < p->pMsgTargets[i].Count; ++k)
            sum += p->pMsgTargets[i].pTargets[k] ? p->pMsgTargets[i].pTargets[k]->GUID : 0u;
    for (unsigned i = 0; i < p->ButtonMap.Count; ++i)
        sum += p->ButtonMap.pList[i] ? p->ButtonMap.pList[i]->GUID : 0u;
    for (FEMessageResponse* m = static_cast<FEMessageResponse*>(p->Responses.head); m; m = m->GetNext())
        sum += m->MsgID;
    gTouched = gTouched + sum;
}

} // namespace fefuzz
