/*
 * Creates, copies and destroys screen objects and edits the scripts that drive their values. An
 * object owns its name, data block, responses and scripts, and a group also owns its children, so
 * destruction and cloning run down the whole tree. Making a script current also rewrites the
 * second key of its move-to tracks from the data block, so the block and the scripts must both be
 * in place by then. The setters for colour, position and size write into script keys and leave the
 * data block itself alone.
 */
#include "Global/src/FEng/FEObject.h"

#include <cstring>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEMessageResponse.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEngine.h"

FEObject::FEObject()
    : GUID(FEngine::SysGUID++), NameHash(0), pName(nullptr), Type(FE_None), Flags(0), RenderContext(0),
      ResourceIndex(0xFFFF), Handle(0), UserParam(0), pData(nullptr), DataSize(0), pCurrentScript(nullptr),
      bScriptDone(0)
{
}

// The copy keeps the upper 16 flag bits and drops the lower ones, so 0x10000005 becomes
// 0x10000000. It gets its own GUID, and its name, responses and scripts are duplicated below, so
// source and copy can be destroyed independently.
FEObject::FEObject(const FEObject& src)
    : FEMinNode(), GUID(FEngine::SysGUID++), NameHash(0), pName(nullptr), Type(src.Type),
      Flags(src.Flags & 0xFFFF0000u), RenderContext(src.RenderContext), ResourceIndex(src.ResourceIndex),
      Handle(src.Handle), UserParam(src.UserParam), pData(nullptr), DataSize(0), pCurrentScript(nullptr),
      bScriptDone(0)
{
    // The copy's values are computed by its own scripts, so its block starts
    // zeroed rather than as a copy.
    if (FEScript* first = src.GetFirstScript()) {
        SetDataSize(first->GetDataSize());
        if (pData)
            std::memset(static_cast<void*>(pData), 0, DataSize);
    }
    SetName(src.pName);

    FEMessageResponse* lastResponse = nullptr;
    for (FEMessageResponse* r = src.GetFirstResponse(); r; r = r->GetNext()) {
        FEMessageResponse* copy = new FEMessageResponse();
        copy->CopyFrom(*r);
        // Inserting behind the previous copy keeps the source's order, which matters because
        // FindResponse and FindScript return the first match.
        Responses.AddNode(lastResponse, copy);
        lastResponse = copy;
    }

    FEScript* lastScript = nullptr;
    for (FEScript* s = src.GetFirstScript(); s; s = s->GetNext()) {
        FEScript* copy = new FEScript();
        *copy = *s;
        Scripts.AddNode(lastScript, copy);
        lastScript = copy;
    }
    // Chains point at the copies: the same position in the list as the
    // source's target, found by ID.
    for (FEScript *s = src.GetFirstScript(), *copy = GetFirstScript(); s && copy;
         s = s->GetNext(), copy = copy->GetNext())
        copy->pChainTo = s->pChainTo ? FindScript(s->pChainTo->ID) : nullptr;

    if (src.pCurrentScript) {
        // The source's pointer names a script the source owns, so the matching copy is looked up
        // by ID instead.
        pCurrentScript = FindScript(src.pCurrentScript->ID);
        if (pCurrentScript) {
            bScriptDone = 0;
            // The block is still zeroed here, so a move-to track's second key becomes zero minus
            // its base: an integer base of 5 gives -5.
            SetupMoveToTracks();
        }
    }
}

FEObject::~FEObject()
{
    SetDataSize(0);
    SetName(nullptr);
    // Each node is unlinked before it is deleted, so the list never points at a freed script.
    while (FEMinNode* s = Scripts.RemHead())
        delete static_cast<FEScript*>(s);
    while (FEMinNode* r = Responses.RemHead())
        delete static_cast<FEMessageResponse*>(r);
}

FEObject* FEObject::Clone()
{
    return new FEObject(*this);
}

FEScript* FEObject::GetFirstScript() const
{
    return static_cast<FEScript*>(Scripts.head);
}

FEMessageResponse* FEObject::GetFirstResponse() const
{
    return static_cast<FEMessageResponse*>(Responses.head);
}

void FEObject::SetName(const char* name)
{
    ObjectNamePool.Free(pName);
    pName = nullptr;
    // An unnamed object has hash 0, also when the pool refuses the name.
    NameHash = 0;
    if (!name)
        return;
    // A name longer than a pool node is refused: the object stays unnamed.
    pName = ObjectNamePool.Copy(name);
    if (pName)
        NameHash = FEHashUpper(pName);
}

void FEObject::SetDataSize(unsigned int size)
{
    ObjDataPool.Free(pData);
    pData = nullptr;
    // DataSize stays 0 unless a block was really obtained, so HasData and SetupMoveToTracks can
    // rely on it after a failed allocation.
    DataSize = 0;
    if (size == 0)
        return;
    pData = static_cast<FEObjData*>(ObjDataPool.Alloc(size));
    if (pData)
        DataSize = size;
}

FEScript* FEObject::FindScript(unsigned int id) const
{
    for (FEScript* s = GetFirstScript(); s; s = s->GetNext())
        if (s->ID == id)
            return s;
    return nullptr;
}

FEMessageResponse* FEObject::FindResponse(unsigned int msgId) const
{
    for (FEMessageResponse* r = GetFirstResponse(); r; r = r->GetNext())
        if (r->MsgID == msgId)
            return r;
    return nullptr;
}

void FEObject::AddScript(FEScript* s)
{
    Scripts.AddTail(s);
}

void FEObject::AddResponse(FEMessageResponse* r)
{
    Responses.AddTail(r);
}

void FEObject::SetScript(FEScript* s)
{
    // Asking for the script that is already running does not rewind it; RestartCurrentScript does
    // that.
    if (s == pCurrentScript)
        return;
    pCurrentScript = s;
    if (!s)
        return;
    bScriptDone = 0;
    // Must come after pCurrentScript is set, since that is the script whose tracks are prepared.
    SetupMoveToTracks();
    s->CurTime = 0;
}

void FEObject::SetScript(unsigned int id)
{
    // An unknown id gives a null script, which leaves the object with no current script.
    SetScript(FindScript(id));
}

void FEObject::SetCurrentScript(FEScript* s)
{
    pCurrentScript = s;
    if (!s)
        return;
    bScriptDone = 0;
    SetupMoveToTracks();
}

void FEObject::RestartCurrentScript()
{
    if (!pCurrentScript)
        return;
    // Only the time goes back; the move-to keys keep the differences worked out when the script
    // became current.
    pCurrentScript->CurTime = 0;
    bScriptDone = 0;
}

// Walks the tracks and the data block in step, since the fields lie in the block in track order.
// For each move-to track the second key receives the current value minus the base key, so base
// plus second key gives back the value on screen. With the standard sizes, colour takes 16 bytes
// and pivot 12, which puts the position at offset 28.
void FEObject::SetupMoveToTracks()
{
    FEScript* s = pCurrentScript;
    if (!s || !pData)
        return;
    unsigned char* block = reinterpret_cast<unsigned char*>(pData);
    unsigned int offset = 0;
    for (unsigned int i = 0; i < s->TrackCount; ++i) {
        FEKeyTrack& t = s->pTracks[i];
        unsigned int size = t.ParamSize;
        // A track whose field would run past the block is left alone, and so
        // is every track after it.
        if (offset + size > DataSize)
            return;
        bool moveTo = t.InterpType == FE_INTERP_MOVETO_LINEAR || t.InterpType == FE_INTERP_MOVETO_HOLD;
        // The first key is read and the second written, so a track with fewer than two is passed
        // over.
        if (moveTo && t.NumKeys >= 2 && t.pKeys) {
            const unsigned char* cur = block + offset;
            const FEKeyNode& k0 = t.pKeys[0];
            FEKeyNode& k1 = t.pKeys[1];
            switch (t.ParamType) {
            case FE_PARAM_INT: {
                int c, b;
                std::memcpy(&c, cur, 4);
                std::memcpy(&b, k0.pData, 4);
                // Subtracting as unsigned wraps on overflow, where signed arithmetic would be
                // undefined. A current value of 10 and a base of 30 give -20.
                int d = static_cast<int>(static_cast<unsigned int>(c) - static_cast<unsigned int>(b));
                std::memcpy(k1.pData, &d, 4);
                break;
            }
            case FE_PARAM_FLOAT:
            case FE_PARAM_VECTOR2:
            case FE_PARAM_VECTOR3: {
                unsigned int n = t.ParamType == FE_PARAM_FLOAT ? 1 : (t.ParamType == FE_PARAM_VECTOR2 ? 2 : 3);
                // A field narrower than its type is skipped: a three-float vector needs 12 bytes,
                // and reading it from an 8-byte track would run into the next field.
                if (size < n * 4)
                    break;
                for (unsigned int k = 0; k < n; ++k) {
                    float c, b;
                    std::memcpy(&c, cur + 4 * k, 4);
                    std::memcpy(&b, k0.pData + 4 * k, 4);
                    float d = c - b;
                    std::memcpy(k1.pData + 4 * k, &d, 4);
                }
                break;
            }
            case FE_PARAM_QUATERNION: {
                if (size < 16)
                    break;
                FEQuaternion c, b;
                std::memcpy(&c, cur, 16);
                std::memcpy(&b, k0.pData, 16);
                // For a unit quaternion the conjugate is the inverse, so the product is the
                // rotation counterpart of subtracting the base.
                FEQuaternion conj = {-b.x, -b.y, -b.z, b.w};
                FEQuaternion d = FEQuatMultiply(c, conj);
                std::memcpy(k1.pData, &d, 16);
                break;
            }
            case FE_PARAM_COLOR: {
                if (size < 16)
                    break;
                FEColor c, b;
                std::memcpy(&c, cur, 16);
                std::memcpy(&b, k0.pData, 16);
                FEColor d = c - b;
                std::memcpy(k1.pData, &d, 16);
                break;
            }
            default:
                break;
            }
        }
        // Every track advances the offset, including those left unchanged, or later tracks would
        // read the wrong field.
        offset += size;
    }
}

namespace {
// The key a track uses at time -1 (its base key): the first key at or after
// that time, else the last; null for a track without keys.
FEKeyNode* BaseKeyOf(FEScript* s, unsigned int track)
{
    FEKeyTrack* t = s->GetTrack(track);
    if (!t || t->NumKeys <= 0 || !t->pKeys)
        return nullptr;
    // Keys at times -1 and 0 give the first of them, and so do keys at 0 and 10.
    for (short i = 0; i < t->NumKeys; ++i)
        if (t->pKeys[i].tTime >= -1)
            return &t->pKeys[i];
    return &t->pKeys[t->NumKeys - 1];
}
}  // namespace

void FEObject::SetColor(const FEColor& c, bool relative)
{
    // The game's own kinds, 256 and up, are left unchanged.
    if (Type >= FE_UserMin)
        return;
    // Every script is changed, not only the current one, so the new base is there whichever script
    // becomes current later.
    for (FEScript* s = GetFirstScript(); s; s = s->GetNext()) {
        FEKeyNode* key = BaseKeyOf(s, FE_TRACK_COLOR);
        if (!key)
            continue;
        FEColor v = c;
        if (relative) {
            // Relative mode adds to the stored key, so repeated calls accumulate.
            std::memcpy(&v, key->pData, sizeof v);
            v += c;
        }
        std::memcpy(key->pData, &v, sizeof v);
    }
    bScriptDone = 0;
}

namespace {
void MoveVectorTrack(FEObject* obj, unsigned int track, const FEVector3& v, bool relative)
{
    for (FEScript* s = obj->GetFirstScript(); s; s = s->GetNext()) {
        FEKeyNode* key = BaseKeyOf(s, track);
        if (!key)
            continue;
        FEVector3 out = v;
        // With a base x of 100, a v.x of -20 stores 80 in relative mode and -20 otherwise.
        if (relative) {
            std::memcpy(&out, key->pData, sizeof out);
            out.x += v.x;
            out.y += v.y;
            out.z += v.z;
        }
        std::memcpy(key->pData, &out, sizeof out);
    }
    obj->bScriptDone = 0;
}
}  // namespace

void FEObject::SetPosition(const FEVector3& v, bool relative)
{
    if (Type >= FE_UserMin)
        return;
    MoveVectorTrack(this, FE_TRACK_POSITION, v, relative);
}

void FEObject::SetSize(const FEVector3& v, bool relative)
{
    // Of the kinds from 256 up, only FE_Player can be resized this way.
    if (Type >= FE_UserMin && Type != FE_Player)
        return;
    MoveVectorTrack(this, FE_TRACK_SIZE, v, relative);
}

FEVector3* FEObject::GetInitialPos()
{
    FEScript* init = FindScript(FE_SCRIPT_INIT);
    if (!init)
        return nullptr;
    FEKeyNode* key = BaseKeyOf(init, FE_TRACK_POSITION);
    // The pointer leads into the key itself: writing through it changes the script, and it is
    // valid only as long as that key data.
    return key ? reinterpret_cast<FEVector3*>(key->pData) : nullptr;
}

FEGroup::FEGroup()
{
    Type = FE_Group;
}

FEGroup::FEGroup(const FEGroup& src) : FEObject(src)
{
    FEObject* last = nullptr;
    for (FEObject* child = src.GetFirstChild(); child; child = child->GetNext()) {
        // The virtual call gives each child a copy of its own class, and a nested group copies its
        // children in turn.
        FEObject* copy = child->Clone();
        Children.AddNode(last, copy);
        last = copy;
    }
}

FEGroup::~FEGroup()
{
    while (FEMinNode* child = Children.RemHead())
        delete static_cast<FEObject*>(child);
}

FEObject* FEGroup::Clone()
{
    return new FEGroup(*this);
}

FEImage::FEImage() : ImageFlags(0)
{
    Type = FE_Image;
}

FEImage::FEImage(const FEImage& src) : FEObject(src), ImageFlags(src.ImageFlags) {}

FEObject* FEImage::Clone()
{
    return new FEImage(*this);
}

FEMovie::FEMovie() : CurTime(0)
{
    Type = FE_Movie;
}

// The copy does not register itself in s_pInstance.
FEMovie::FEMovie(const FEMovie& src) : FEObject(src), CurTime(0) {}

FEMovie* FEMovie::s_pInstance = nullptr;

FEMovie::~FEMovie()
{
    // Destroying a clone must not clear the pointer while another movie is the registered one.
    if (s_pInstance == this)
        s_pInstance = nullptr;
}

FEObject* FEMovie::Clone()
{
    return new FEMovie(*this);
}

FEModel::FEModel()
{
    Type = FE_Model;
}

FEObject* FEModel::Clone()
{
    return new FEModel(*this);
}
