// Scripts, key tracks and timed events, and their playback on a package's
// objects. A track evaluates into a 16-byte scratch value first and only the
// bytes that lie inside the object's data block are copied out, so a track
// whose sizes disagree with its object can never write past the block.
#include "Global/src/FEng/FEScript.h"

#include <climits>
#include <cmath>
#include <cstring>

#include "Global/src/FEng/FECodeListBox.h"
#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEListBox.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEPackage.h"
#include "Global/src/FEng/FEngine.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bVector.h"

namespace {

// Size of the widest value a track evaluates to: four 32-bit words, as for a colour or a
// quaternion. The scratch buffers have this size, so neither StepBytes nor FEParamTypeBytes may
// return more.
constexpr unsigned KEY_VALUE_BYTES = 16;

// Float to int truncating toward zero, without the undefined cases: NaN
// gives 0 and values outside int saturate.
int ToIntTrunc(float f)
{
    if (!(f == f))
        return 0;
    // This is the largest float below 2^31, so the cast further down only sees values an int can
    // hold. Infinity ends here as well.
    if (f >= 2147483520.0f)
        return INT_MAX;
    if (f <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(f);
}

// Integer sums of key values wrap as the console's registers do.
int WrapAdd(int a, int b)
{
    return static_cast<int>(static_cast<unsigned>(a) + static_cast<unsigned>(b));
}
// The exact inverse of WrapAdd modulo 2^32: a difference stored against a base gives the old value
// when added back, even if the subtraction wrapped.
int WrapSub(int a, int b)
{
    return static_cast<int>(static_cast<unsigned>(a) - static_cast<unsigned>(b));
}

// Caps what a step copies at the scratch size. A ParamSize of 24 copies 16 bytes, while the
// offsets of later tracks still count all 24.
unsigned StepBytes(const FEKeyTrack* track)
{
    return track->ParamSize < KEY_VALUE_BYTES ? track->ParamSize : KEY_VALUE_BYTES;
}

FEQuaternion LoadQuat(const FEKeyNode& k)
{
    FEQuaternion q;
    std::memcpy(&q, k.pData, sizeof q);
    return q;
}

// The index i counts 4-byte words, not bytes. Going through memcpy keeps the read free of
// alignment and aliasing demands on the key bytes.
float LoadFloat(const unsigned char* p, unsigned i)
{
    float f;
    std::memcpy(&f, p + 4 * i, 4);
    return f;
}
int LoadInt(const unsigned char* p, unsigned i)
{
    int v;
    std::memcpy(&v, p + 4 * i, 4);
    return v;
}
void StoreFloat(unsigned char* p, unsigned i, float f) { std::memcpy(p + 4 * i, &f, 4); }
void StoreInt(unsigned char* p, unsigned i, int v) { std::memcpy(p + 4 * i, &v, 4); }

// The linear evaluation into a 16-byte value.
void InterpLinear16(const FEKeyTrack* track, int time, unsigned char* out)
{
    const unsigned type = track->ParamType;
    const unsigned bytes = FEParamTypeBytes(type);
    const int n = track->NumKeys;
    // Returning early leaves out as it was. Callers load the present value first, so a track
    // without keys or with an unknown type changes nothing.
    if (bytes == 0 || n <= 0 || !track->pKeys)
        return;
    const FEKeyNode* K = track->pKeys;
    const int L = track->Length;
    const FEKeyNode* P = nullptr;
    const FEKeyNode* N = nullptr;
    float t = 0.0f;

    switch (track->InterpAction) {
    case FE_ACTION_HOLD: {
        // The index is that of the first key at or after time, or of the last key when time lies
        // past them all. N is therefore normally the key being approached and P the one before it.
        int i = track->GetKeyIndexAt(time);
        N = &K[i];
        // Up to the base key's own time the following key is used. P stays null, so its stored
        // bytes are copied without adding the base.
        if (i == 0 && i < n - 1)
            N = &K[i + 1];
        if (i >= 1) {
            P = &K[i - 1];
            // The base key is an offset, not a point on the curve, so there is no blend from it:
            // before the first real key that key's value already applies in full.
            if (P == &K[0])
                t = 1.0f;
            else if (time < N->tTime)
                t = static_cast<float>(time - P->tTime) / static_cast<float>(N->tTime - P->tTime);
            else
                t = 1.0f;
        }
        break;
    }
    case FE_ACTION_LOOP: {
        int i = track->GetKeyIndexAt(time);
        N = &K[i];
        if (N->tTime < time) {
            if (i != 0) {
                P = N;
                // Past the last key the blend runs across the loop point to K[1], the first key
                // after the base. With L = 100, a last key at 80 and K[1] at 10, the span is 20 +
                // 10 = 30, so time 95 gives t = 15 / 30 = 0.5.
                N = n > 1 ? &K[1] : &K[0];
                float span = static_cast<float>(L - P->tTime) + static_cast<float>(N->tTime);
                t = span != 0.0f ? static_cast<float>(time - P->tTime) / span : 1.0f;
            }
        } else if (N->tTime == time) {
            P = N;
            t = 0.0f;
        } else if (i >= 1) {
            P = &K[i - 1];
            if (P == &K[0]) {
                // Before the first real key the blend comes from the end of the previous round.
                // With the last key at 80, L = 100 and the first at 10, time 5 gives t = (5 + 100
                // - 80) / 30, about 0.83, continuing the blend begun past the last key.
                P = track->GetKeyAt(L);
                float span = static_cast<float>(L - P->tTime) + static_cast<float>(N->tTime);
                t = span != 0.0f ? static_cast<float>(time + L - P->tTime) / span : 1.0f;
            } else {
                t = static_cast<float>(time - P->tTime) / static_cast<float>(N->tTime - P->tTime);
            }
        }
        break;
    }
    case FE_ACTION_MIRROR:
        // The stored value of the key, without the base: mirrored tracks in
        // the packages store absolute values.
        if (time > L)
            time = 2 * L - time;
        // A time beyond L is folded back: with L = 60, time 70 looks up 50. P stays null, so the
        // first key at or after that time is copied and nothing is blended.
        N = track->GetKeyAt(time);
        break;
    default:
        return;
    }

    if (!P) {
        std::memcpy(out, N->pData, bytes);
        return;
    }
    const unsigned char* base = K[0].pData;
    // At either end one key plus the base is the whole answer. This skips the rounding and the
    // quaternion blend, and HOLD relies on it for a resting value.
    if (t == 0.0f || t == 1.0f) {
        const unsigned char* v = (t == 0.0f ? P : N)->pData;
        switch (type) {
        case FE_PARAM_INT:
        case FE_PARAM_COLOR:
            for (unsigned c = 0; c < bytes / 4; ++c)
                StoreInt(out, c, WrapAdd(LoadInt(base, c), LoadInt(v, c)));
            break;
        case FE_PARAM_QUATERNION: {
            FEQuaternion b, q;
            std::memcpy(&b, base, 16);
            std::memcpy(&q, v, 16);
            // The key is the left factor and the base the right one, the same order as at the end
            // of FELerpQuaternion. The product does not commute, so both places must agree or the
            // object would jump at a key.
            FEQuaternion r = FEQuatMultiply(q, b);
            std::memcpy(out, &r, 16);
            break;
        }
        default:
            for (unsigned c = 0; c < bytes / 4; ++c)
                StoreFloat(out, c, LoadFloat(base, c) + LoadFloat(v, c));
            break;
        }
        return;
    }
    switch (type) {
    case FE_PARAM_INT:
    case FE_PARAM_COLOR:
        for (unsigned c = 0; c < bytes / 4; ++c) {
            int p = LoadInt(P->pData, c);
            int d = WrapSub(LoadInt(N->pData, c), p);
            // Adding a half before truncating rounds positive steps to the nearest integer, while
            // negative steps lean toward zero. With t = 0.25, d = 10 gives 3.0 and a step of 3,
            // and d = -10 gives -2.0 and a step of -2.
            int step = ToIntTrunc(0.5f + t * static_cast<float>(d));
            StoreInt(out, c, WrapAdd(WrapAdd(LoadInt(base, c), p), step));
        }
        break;
    case FE_PARAM_QUATERNION: {
        // These are copies, since FELerpQuaternion takes its arguments by non-const reference and
        // pointer.
        FEQuaternion q0 = LoadQuat(*P), q1 = LoadQuat(*N), b = LoadQuat(K[0]), r;
        FELerpQuaternion(q0, q1, t, &b, &r);
        std::memcpy(out, &r, 16);
        break;
    }
    default:
        for (unsigned c = 0; c < bytes / 4; ++c) {
            float p = LoadFloat(P->pData, c);
            float d = LoadFloat(N->pData, c) - p;
            StoreFloat(out, c, (LoadFloat(base, c) + p) + t * d);
        }
        break;
    }
}

void InterpNone16(const FEKeyTrack* track, int time, unsigned char* out)
{
    const int n = track->NumKeys;
    if (n <= 0 || !track->pKeys)
        return;
    const FEKeyNode* K = track->pKeys;
    const int L = track->Length;
    const FEKeyNode* src;
    if (time <= L) {
        int i = track->GetKeyIndexAt(time);
        src = &K[i];
        // The lookup returns the key at or after time, so a key still ahead is swapped for the one
        // before it. With keys at -1, 0 and 50, time 30 finds 50 and steps back to 0.
        if (i >= 1 && time < K[i].tTime)
            src = &K[i - 1];
    } else {
        // Past the end the key is looked up at L - time, which with a base
        // key at -1 lands on the first key after the base.
        int i = track->GetKeyIndexAt(L - time);
        src = &K[i];
        if (i + 1 < n && K[i].tTime < time)
            src = &K[i + 1];
    }
    // A step copies the key's stored bytes as they are, and the base is not added.
    std::memcpy(out, src->pData, StepBytes(track));
}

void Interp16(const FEKeyTrack* track, int time, unsigned char* out)
{
    // An interpolation type not listed here leaves out untouched. WrittenBytes must name the same
    // types, or InterpInto would copy back too few bytes or none.
    switch (track->InterpType) {
    case FE_INTERP_NONE:
        InterpNone16(track, time, out);
        break;
    case FE_INTERP_LINEAR:
    case FE_INTERP_MOVETO_LINEAR:
        InterpLinear16(track, time, out);
        break;
    default:
        break;
    }
}

// Bytes the evaluation may write: a step copies ParamSize bytes, a linear
// evaluation the size of its type.
unsigned WrittenBytes(const FEKeyTrack* track)
{
    if (track->InterpType == FE_INTERP_NONE)
        return StepBytes(track);
    if (track->InterpType == FE_INTERP_LINEAR || track->InterpType == FE_INTERP_MOVETO_LINEAR)
        return FEParamTypeBytes(track->ParamType);
    return 0;
}

// Evaluates through a scratch value into `out`, writing only the bytes the
// evaluation produces and never more than `room`.
void InterpInto(const FEKeyTrack* track, int time, unsigned char* out, unsigned room)
{
    unsigned bytes = WrittenBytes(track);
    // A value that only partly fits is cut short: a 12-byte vector with 8 bytes of room writes its
    // x and y and nothing more.
    if (bytes > room)
        bytes = room;
    if (bytes == 0)
        return;
    unsigned char value[KEY_VALUE_BYTES];
    // Seeding the scratch with the present bytes makes an evaluation that returns early copy back
    // what was there, instead of uninitialised memory.
    std::memcpy(value, out, bytes);
    Interp16(track, time, value);
    std::memcpy(out, value, bytes);
}

}  // namespace

// ---------------------------------------------------------------------------
// Quaternions.

void FEQuaternion::GetMatrix(bMatrix4* m) const
{
    (*m)[0] = bVector4(1.0f - 2.0f * (y * y + z * z), 2.0f * (x * y + w * z), 2.0f * (x * z - w * y), 0.0f);
    (*m)[1] = bVector4(2.0f * (x * y - w * z), 1.0f - 2.0f * (x * x + z * z), 2.0f * (y * z + w * x), 0.0f);
    (*m)[2] = bVector4(2.0f * (x * z + w * y), 2.0f * (y * z - w * x), 1.0f - 2.0f * (x * x + y * y), 0.0f);
    (*m)[3] = bVector4(0.0f, 0.0f, 0.0f, 1.0f);
}

// Blends from q0 to the far key by angle, or linearly when the two nearly coincide, and then
// multiplies the result by the base. The far key is negated when needed so that the blend takes
// the shorter way round.
void FELerpQuaternion(FEQuaternion& q0, FEQuaternion& q1In, float t, FEQuaternion* base, FEQuaternion* out)
{
    // The far key is flipped on a copy: evaluation never changes the keys.
    FEQuaternion q1 = q1In;
    float d = q0.x * q1.x + q0.y * q1.y + q0.z * q1.z + q0.w * q1.w;
    // A quaternion and its negation are the same rotation. A negative dot product means the far
    // key is on the longer side, so it is negated and d becomes the cosine of the smaller angle.
    if (d < 0.0f) {
        d = -d;
        q1.x = -q1.x;
        q1.y = -q1.y;
        q1.z = -q1.z;
        q1.w = -q1.w;
    }
    FEQuaternion r;
    bool blended = false;
    // Close to 1 the angle and its sine approach zero, and dividing by s would magnify rounding
    // errors. Such keys are blended linearly below, where the difference in path is negligible.
    if (d < 0.999f) {
        // An angle of 65536 units makes a full turn, so 16384 is a quarter, and a quarter turn
        // minus the arcsine is the arccosine. For d = 0 the difference is 16384 units, and theta
        // becomes pi / 2.
        const unsigned short diff = static_cast<unsigned short>(16384 - bASin(d));
        const float theta = (2.0f * 3.14159265358979f / 65536.0f) * static_cast<float>(diff);
        const float s = bSin(theta);
        if (s != 0.0f) {
            const float a = bSin((1.0f - t) * theta);
            const float b = bSin(t * theta);
            r.x = (q0.x * a + q1.x * b) / s;
            r.y = (q0.y * a + q1.y * b) / s;
            r.z = (q0.z * a + q1.z * b) / s;
            r.w = (q0.w * a + q1.w * b) / s;
            blended = true;
        }
    }
    if (!blended) {
        r.x = q0.x + t * (q1.x - q0.x);
        r.y = q0.y + t * (q1.y - q0.y);
        r.z = q0.z + t * (q1.z - q0.z);
        r.w = q0.w + t * (q1.w - q0.w);
        // A linear blend cuts across the arc and comes out shorter than unit length, so it is
        // scaled back. A zero length has no direction, and the identity takes its place.
        const float len = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
        if (len > 0.0f) {
            r.x /= len;
            r.y /= len;
            r.z /= len;
            r.w /= len;
        } else {
            r = FEQuaternion{0.0f, 0.0f, 0.0f, 1.0f};
        }
    }
    *out = FEQuatMultiply(r, *base);
}

// ---------------------------------------------------------------------------
// Key tracks.

FEKeyTrack::FEKeyTrack()
    : pKeys(nullptr), NumKeys(0), ParamType(0), InterpType(0), ParamSize(0), InterpAction(0), Length(0)
{
}

// The track owns its key array, whether it came from SetKeyArray, InsertKey or an assignment.
FEKeyTrack::~FEKeyTrack()
{
    FEKeyNode::DeleteArray(pKeys);
}

// Makes a deep copy, so the two tracks never share keys. If the key array cannot be allocated, the
// parameters are still taken over and the track ends up with no keys.
FEKeyTrack& FEKeyTrack::operator=(const FEKeyTrack& src)
{
    if (this == &src)
        return *this;
    ParamType = src.ParamType;
    InterpType = src.InterpType;
    ParamSize = src.ParamSize;
    InterpAction = src.InterpAction;
    Length = src.Length;
    FEKeyNode* keys = nullptr;
    short n = 0;
    if (src.NumKeys > 0 && src.pKeys) {
        keys = FEKeyNode::NewArray(static_cast<unsigned>(src.NumKeys));
        if (keys) {
            n = src.NumKeys;
            // The copy starts at tTime and runs on into the value, so the 4 bytes of time must be
            // followed directly by pData in FEKeyNode. Only the bytes a step would use are taken
            // along.
            const unsigned bytes = 4 + StepBytes(&src);
            for (short i = 0; i < n; ++i)
                std::memcpy(static_cast<void*>(&keys[i].tTime), &src.pKeys[i].tTime, bytes);
        }
    }
    SetKeyArray(keys, n);
    return *this;
}

// Takes ownership of keys and releases the former array. Handing in the array already held only
// changes the count, and a null array forces the count to 0 whatever n says.
void FEKeyTrack::SetKeyArray(FEKeyNode* keys, short n)
{
    if (pKeys != keys)
        FEKeyNode::DeleteArray(pKeys);
    pKeys = keys;
    NumKeys = keys ? n : 0;
}

// Builds a new array one key longer and swaps it in, so earlier pointers into pKeys are invalid
// after a successful call. Returns the new key's index, or -1 with the track unchanged.
int FEKeyTrack::InsertKey(const FEKeyNode* key)
{
    if (!key)
        return -1;
    const unsigned n = NumKeys > 0 ? static_cast<unsigned>(NumKeys) : 0;
    FEKeyNode* keys = FEKeyNode::NewArray(n + 1);
    if (!keys)
        return -1;
    unsigned at = 0;
    // The comparison includes equality, so a key with an existing time goes behind its equals:
    // inserting 50 into -1, 0, 50 gives index 3.
    while (at < n && pKeys[at].tTime <= key->tTime)
        ++at;
    for (unsigned i = 0; i < at; ++i)
        std::memcpy(static_cast<void*>(&keys[i]), &pKeys[i], sizeof(FEKeyNode));
    std::memcpy(static_cast<void*>(&keys[at]), key, sizeof(FEKeyNode));
    for (unsigned i = at; i < n; ++i)
        std::memcpy(static_cast<void*>(&keys[i + 1]), &pKeys[i], sizeof(FEKeyNode));
    SetKeyArray(keys, static_cast<short>(n + 1));
    return static_cast<int>(at);
}

// Closes the gap in place without a new allocation. The base is whichever key stands at index 0,
// so deleting that one turns the next key into the base for all the others.
void FEKeyTrack::DeleteKey(int i)
{
    if (i < 0 || i >= NumKeys)
        return;
    for (int k = i; k + 1 < NumKeys; ++k)
        std::memcpy(static_cast<void*>(&pKeys[k]), &pKeys[k + 1], sizeof(FEKeyNode));
    --NumKeys;
    if (NumKeys == 0) {
        FEKeyNode::DeleteArray(pKeys);
        pKeys = nullptr;
    }
}

// Returns the first key whose time is at or after the one asked for. With keys at -1, 0 and 50,
// time 20 gives index 2, and so does time 90, because the search stops at the last key. Only a
// track without keys gives -1. Keys must be sorted by time, which InsertKey maintains.
short FEKeyTrack::GetKeyIndexAt(int time) const
{
    if (NumKeys <= 0 || !pKeys)
        return -1;
    short i = 0;
    while (i < NumKeys - 1 && pKeys[i].tTime < time)
        ++i;
    return i;
}

// The key found need not have the requested time; callers that need an exact match compare tTime
// themselves.
FEKeyNode* FEKeyTrack::GetKeyAt(int time) const
{
    short i = GetKeyIndexAt(time);
    return i < 0 ? nullptr : pKeys + i;
}

FEKeyNode* FEKeyTrack::CreateKeyAt(int time)
{
    FEKeyNode* key = GetKeyAt(time);
    // An exact match is reused, so no second key with that time is made. A track without keys
    // gives null here, which means the first key has to come from InsertKey or SetKeyArray.
    if (!key || key->tTime == time)
        return key;
    FEKeyNode fresh;
    std::memset(static_cast<void*>(&fresh), 0, sizeof fresh);
    fresh.tTime = time;
    int at = InsertKey(&fresh);
    // InsertKey replaced the array, so the address is formed from the new pKeys.
    return at < 0 ? nullptr : pKeys + at;
}

namespace {

// Stores `count` words of value at the key of `time`: the value itself on the
// base key, the difference from the base elsewhere. Refused on a track with
// no keys (there is no base to measure from).
bool SetKeyWords(FEKeyTrack* track, int time, const unsigned char* value, unsigned count, bool integer)
{
    if (track->NumKeys <= 0 || !track->pKeys)
        return false;
    FEKeyNode* key = track->GetKeyAt(time);
    // This becomes the return value: true only when a key was added. Overwriting an existing key
    // and a refused call both return false.
    const bool created = key->tTime != time;
    if (created) {
        key = track->CreateKeyAt(time);
        if (!key)
            return false;
    }
    unsigned char words[KEY_VALUE_BYTES];
    std::memcpy(words, value, count * 4);
    if (time != -1) {
        // The base is fetched after CreateKeyAt because adding a key moves the whole array. With a
        // base of 100, setting 130 stores 30, and a linear evaluation adds the base again to reach
        // 130.
        const unsigned char* base = track->pKeys[0].pData;
        for (unsigned i = 0; i < count; ++i) {
            if (integer)
                StoreInt(words, i, WrapSub(LoadInt(words, i), LoadInt(base, i)));
            else
                StoreFloat(words, i, LoadFloat(words, i) - LoadFloat(base, i));
        }
    }
    std::memcpy(key->pData, words, count * 4);
    return created;
}

}  // namespace

bool FEKeyTrack::SetKeyValueAt(int time, const FEColor& c)
{
    // Channels are stored as four ints in the order b, g, r, a. The integer flag passed below
    // makes their differences wrap instead of going through float.
    const int words[4] = {c.b, c.g, c.r, c.a};
    return SetKeyWords(this, time, reinterpret_cast<const unsigned char*>(words), 4, true);
}

bool FEKeyTrack::SetKeyValueAt(int time, const FEVector3& v)
{
    // Three words are written, so the key's fourth word keeps its content, which is zero in a key
    // just created.
    const float words[3] = {v.x, v.y, v.z};
    return SetKeyWords(this, time, reinterpret_cast<const unsigned char*>(words), 3, false);
}

bool FEKeyTrack::SetKeyValueAt(int time, const FEVector2& v)
{
    const float words[2] = {v.x, v.y};
    return SetKeyWords(this, time, reinterpret_cast<const unsigned char*>(words), 2, false);
}

// Shifts the base by the gap between the wanted and the evaluated value, leaving the stored
// differences alone. If base x is 10 and the track evaluates to 25, a target of 40 makes the base
// 25, so every value measured from it moves by 15.
void FEKeyTrack::SetBaseValueAt(int time, const FEVector3& v)
{
    if (NumKeys <= 0 || !pKeys)
        return;
    unsigned char value[KEY_VALUE_BYTES] = {};
    Interp16(this, time, value);
    const float target[3] = {v.x, v.y, v.z};
    for (unsigned c = 0; c < 3; ++c)
        StoreFloat(pKeys[0].pData, c, LoadFloat(pKeys[0].pData, c) + (target[c] - LoadFloat(value, c)));
}

// ---------------------------------------------------------------------------
// Event lists.

FEEventList::~FEEventList()
{
    sFEEvent::DeleteArray(pEvent);
}

FEEventList& FEEventList::operator=(const FEEventList& src)
{
    if (this == &src)
        return *this;
    // SetCount reuses the array when the counts already agree and leaves Count alone when it
    // cannot allocate. Comparing the counts afterwards keeps the copy below within the new array.
    SetCount(src.Count);
    if (Count == src.Count)
        for (int i = 0; i < Count; ++i) {
            pEvent[i].EventID = src.pEvent[i].EventID;
            pEvent[i].Target = src.pEvent[i].Target;
            pEvent[i].tTime = src.pEvent[i].tTime;
        }
    return *this;
}

// Resizes while keeping the leading events. A negative count or a failed allocation leaves the
// list as it was, so callers detect failure by looking at Count.
void FEEventList::SetCount(int n)
{
    if (n == Count || n < 0)
        return;
    if (n == 0) {
        sFEEvent::DeleteArray(pEvent);
        pEvent = nullptr;
        Count = 0;
        return;
    }
    sFEEvent* events = sFEEvent::NewArray(static_cast<unsigned>(n));
    if (!events)
        return;
    const int keep = n < Count ? n : Count;
    for (int i = 0; i < keep; ++i) {
        events[i].EventID = pEvent[i].EventID;
        events[i].Target = pEvent[i].Target;
        events[i].tTime = pEvent[i].tTime;
    }
    sFEEvent::DeleteArray(pEvent);
    pEvent = events;
    Count = n;
}

// Opens a gap at i for the caller to fill; i equal to Count appends. With three events and i = 1,
// event 0 stays, 1 moves to 2 and 2 moves to 3. The array is replaced, so old event pointers
// become invalid.
void FEEventList::Insert(int i)
{
    if (i < 0 || i > Count)
        return;
    sFEEvent* events = sFEEvent::NewArray(static_cast<unsigned>(Count + 1));
    if (!events)
        return;
    for (int k = 0; k < Count; ++k) {
        sFEEvent& d = events[k < i ? k : k + 1];
        d.EventID = pEvent[k].EventID;
        d.Target = pEvent[k].Target;
        d.tTime = pEvent[k].tTime;
    }
    sFEEvent::DeleteArray(pEvent);
    pEvent = events;
    ++Count;
}

void FEEventList::Delete(int i)
{
    if (i < 0 || i >= Count)
        return;
    // Removing the only event goes through SetCount, which leaves a null array with a count of 0
    // instead of requesting an array of no events.
    if (Count == 1) {
        SetCount(0);
        return;
    }
    sFEEvent* events = sFEEvent::NewArray(static_cast<unsigned>(Count - 1));
    if (!events)
        return;
    for (int k = 0; k < Count; ++k) {
        if (k == i)
            continue;
        sFEEvent& d = events[k < i ? k : k - 1];
        d.EventID = pEvent[k].EventID;
        d.Target = pEvent[k].Target;
        d.tTime = pEvent[k].tTime;
    }
    sFEEvent::DeleteArray(pEvent);
    pEvent = events;
    --Count;
}

// Keeps the list sorted by time, with a new event placed after those of the same time, so events
// due together are issued in the order they were added.
int FEEventList::AddEvent(unsigned int id, unsigned int target, unsigned int time)
{
    int at = 0;
    while (at < Count && pEvent[at].tTime <= time)
        ++at;
    const int before = Count;
    Insert(at);
    // Insert reports nothing, so an unchanged Count is the sign that no room was made.
    if (Count == before)
        return -1;
    pEvent[at].EventID = id;
    pEvent[at].Target = target;
    pEvent[at].tTime = time;
    return at;
}

// ---------------------------------------------------------------------------
// Scripts.

FEScript::FEScript()
    : pName(nullptr), Length(0), CurTime(0), Flags(0), pChainTo(nullptr), TrackCount(0), pTracks(nullptr), ID(0)
{
    // Init frees the name and the tracks before resetting them, so the initialisers above must
    // have made both pointers null.
    Init();
}

FEScript::~FEScript()
{
    s_ScriptNamePool.Free(pName);
    FEKeyTrack::DeleteArray(pTracks);
}

// Returns the script to an unnamed state without tracks. CurTime and the event list are not
// touched here.
void FEScript::Init()
{
    s_ScriptNamePool.Free(pName);
    // The shared empty string keeps pName readable without a null test, and the pool ignores it
    // when it is freed.
    pName = StringPool<1024>::EmptyString();
    ID = 0;
    Length = 0;
    Flags = 0;
    pChainTo = nullptr;
    FEKeyTrack::DeleteArray(pTracks);
    pTracks = nullptr;
    TrackCount = 0;
}

// The old name is released before the new one is read, so name must not point into this script's
// own pName. A null name leaves the empty string and an ID of 0.
void FEScript::SetName(const char* name)
{
    s_ScriptNamePool.Free(pName);
    pName = StringPool<1024>::EmptyString();
    ID = 0;
    if (!name)
        return;
    // A name too long for the pool is not kept, but the script is still
    // known by its hash.
    if (char* copy = s_ScriptNamePool.Copy(name))
        pName = copy;
    ID = FEHashUpper(name);
}

// Discards the present tracks rather than resizing. A failed allocation leaves TrackCount at 0, so
// loops over the tracks stay in step with the array.
void FEScript::SetTrackCount(unsigned char n)
{
    FEKeyTrack::DeleteArray(pTracks);
    pTracks = nullptr;
    TrackCount = 0;
    if (n == 0)
        return;
    pTracks = FEKeyTrack::NewArray(n);
    if (pTracks)
        TrackCount = n;
}

// Tracks lie one after another in the object's data block, so this sum is also the offset just
// past the last one.
unsigned int FEScript::GetDataSize() const
{
    unsigned int size = 0;
    for (unsigned i = 0; i < TrackCount; ++i)
        size += pTracks[i].ParamSize;
    return size;
}

FEScript& FEScript::operator=(const FEScript& src)
{
    if (this == &src)
        return *this;
    // The default name is no name at all.
    SetName(src.pName && src.pName[0] ? src.pName : nullptr);
    Length = src.Length;
    CurTime = src.CurTime;
    Flags = src.Flags;
    // The count may come out as 0 when allocation fails, so the loop below goes by this script's
    // TrackCount and not by the source's. The chain pointer is not copied.
    SetTrackCount(src.TrackCount);
    for (unsigned i = 0; i < TrackCount; ++i)
        pTracks[i] = src.pTracks[i];
    Events = src.Events;
    return *this;
}

void FEScript::SetBaseTrackValueAt(int time, unsigned int track, const FEVector3& v)
{
    // GetTrack yields null for a track it cannot supply, and the request is then dropped silently.
    if (FEKeyTrack* t = GetTrack(track))
        t->SetBaseValueAt(time, v);
}

void FEScript::SetKeyTrackValueAt(int time, unsigned int track, const FEColor& c)
{
    if (FEKeyTrack* t = GetTrack(track))
        t->SetKeyValueAt(time, c);
}

void FEScript::SetKeyTrackValueAt(int time, unsigned int track, const FEVector3& v)
{
    if (FEKeyTrack* t = GetTrack(track))
        t->SetKeyValueAt(time, v);
}

// ---------------------------------------------------------------------------
// Evaluation entry points.

void FEKeyInterp(FEKeyTrack* track, int time, void* out)
{
    // The size of out is unknown here, so the caller must provide room for the track's whole
    // value, at most 16 bytes.
    if (track && out)
        InterpInto(track, time, static_cast<unsigned char*>(out), KEY_VALUE_BYTES);
}

void FEKeyInterpFast(FEKeyTrack* track, int time, void* out)
{
    FEKeyInterp(track, time, out);
}

void FEInterpLinear(FEKeyTrack* track, int time, void* out)
{
    if (!track || !out)
        return;
    // The size follows ParamType alone: this entry evaluates linearly whatever InterpType says.
    unsigned bytes = FEParamTypeBytes(track->ParamType);
    if (bytes == 0)
        return;
    unsigned char value[KEY_VALUE_BYTES];
    std::memcpy(value, out, bytes);
    InterpLinear16(track, time, value);
    std::memcpy(out, value, bytes);
}

void FEInterpNone(FEKeyTrack* track, int time, void* out)
{
    if (!track || !out)
        return;
    unsigned char value[KEY_VALUE_BYTES];
    unsigned bytes = StepBytes(track);
    std::memcpy(value, out, bytes);
    InterpNone16(track, time, value);
    std::memcpy(out, value, bytes);
}

namespace {

// Byte offset of a track in the data block: the sizes of the tracks before it.
unsigned TrackOffset(const FEScript* script, unsigned track)
{
    // Uses the full ParamSize and not the capped StepBytes, since the offset describes the layout
    // and not how much gets written.
    unsigned off = 0;
    for (unsigned i = 0; i < track; ++i)
        off += script->pTracks[i].ParamSize;
    return off;
}

void EvalTrackInto(FEKeyTrack* track, int time, FEObject* obj, unsigned offset)
{
    // The test also protects the subtraction below: an offset beyond DataSize would wrap to a huge
    // unsigned room.
    if (!obj->pData || offset >= obj->DataSize)
        return;
    InterpInto(track, time, reinterpret_cast<unsigned char*>(obj->pData) + offset, obj->DataSize - offset);
}

}  // namespace

void FEKeyInterp(FEScript* script, unsigned char track, int time, FEObject* obj)
{
    if (!script || !obj || track >= script->TrackCount)
        return;
    EvalTrackInto(&script->pTracks[track], time, obj, TrackOffset(script, track));
}

// ---------------------------------------------------------------------------
// Playback.

void FEPackage::UpdateObjectTracks(FEObject* obj, FEScript* script)
{
    if (!obj || !script || script->TrackCount == 0 || !obj->pData)
        return;
    const int time = script->CurTime;
    // Track 0 is evaluated before the visibility test, so that the alpha read there is this
    // frame's and an object fading in is noticed at once.
    EvalTrackInto(&script->pTracks[0], time, obj, 0);
    // An invisible object costs one track a frame. A block too small to
    // hold a colour's alpha counts as invisible.
    if (obj->DataSize < 16 || obj->pData->Col.a == 0)
        return;
    // The running offset gives the same positions as TrackOffset without summing the earlier sizes
    // again for each track.
    unsigned offset = script->pTracks[0].ParamSize;
    for (unsigned i = 1; i < script->TrackCount; ++i) {
        EvalTrackInto(&script->pTracks[i], time, obj, offset);
        offset += script->pTracks[i].ParamSize;
    }
}

// Issues the events whose time lies in the half-open range from <= time < to. Successive updates
// pass adjoining ranges, so an event on a boundary is not sent twice.
void FEPackage::IssueScriptMessages(FEngine* engine, FEObject* obj, FEScript* script, int from, int to)
{
    if (!engine || !script || to < from)
        return;
    // An event placed exactly at the end would fall outside the half-open range. With Length 60,
    // the range 50 to 60 becomes 50 to 61, and an event at 60 is sent.
    if (to == script->Length)
        to = script->Length + 1;
    const unsigned lo = static_cast<unsigned>(from);
    const unsigned hi = static_cast<unsigned>(to);
    const unsigned mask = ScriptControlMask;
    for (int i = 0; i < script->Events.Count; ++i) {
        const sFEEvent& e = script->Events.pEvent[i];
        if (e.tTime < lo || e.tTime >= hi)
            continue;
        // Target holds either one of the special message targets or an object's GUID. The special
        // values are tried first, and the rest is looked up as a GUID.
        const int target = static_cast<int>(e.Target);
        switch (target) {
        case FE_MsgSound:
        case FE_MsgPackageAndTargets:
        case FE_MsgBroadcast:
            engine->QueueMessage(e.EventID, obj, this, FEMsgTarget(static_cast<eFEMsgTarget>(target)), mask);
            break;
        case FE_MsgGame:
            engine->SendMessageToGame(e.EventID, obj, this, mask);
            break;
        default:
            // An unknown GUID leaves a null target: a broadcast.
            engine->QueueMessage(e.EventID, obj, this, FindObjectByGUID(e.Target), mask);
            break;
        }
    }
}

// Advances the current script by iTickIncrement, issues the events passed, deals with the script's
// end and evaluates the tracks. The ticks argument is used only for movies, lists and the children
// of groups, which are updated even when the script is done.
void FEPackage::UpdateObject(FEObject* obj, int ticks)
{
    if (!obj)
        return;
    FEScript* S = obj->pCurrentScript;
    if (!obj->bScriptDone && S) {
        const int old = S->CurTime;
        const int L = S->Length;
        // The sum wraps to a signed 16-bit time, so an increment of -16 arrives as 0xFFF0 and
        // takes 100 to 84. A sum that turns negative, as 10 - 16 or 32760 + 16 does, is set to 0.
        int T = static_cast<short>(static_cast<unsigned short>(old + (iTickIncrement & 0xFFFF)));
        if (T < 0)
            T = 0;
        S->CurTime = static_cast<short>(T);
        const bool events = S->Events.Count > 0;
        // While bExecuting is off, time still advances and tracks are evaluated, but no events are
        // issued and the end of the script is not acted on.
        if (T >= L && bExecuting) {
            if (S->pChainTo) {
                // The finishing script is evaluated one last time before the switch, because the
                // evaluation after this block applies to the next script only.
                UpdateObjectTracks(obj, S);
                // The overshoot carries into the next script so that no time is lost: T = 70 with
                // L = 60 starts it at 10.
                const int over = T - L;
                S->CurTime = 0;
                if (events)
                    IssueScriptMessages(pEnginePtr, obj, S, old, L);
                FEScript* next = S->pChainTo;
                obj->SetCurrentScript(next);
                next->CurTime = static_cast<short>(over);
                if (next->Events.Count > 0)
                    IssueScriptMessages(pEnginePtr, obj, next, 0, over);
                // The evaluation below then uses the new script in this same update. Just one link
                // of the chain is followed per update; a further end is handled in the next one.
                S = next;
            } else {
                switch (S->Flags & 3) {
                case FE_SCRIPT_ONCE:
                    IssueScriptMessages(pEnginePtr, obj, S, old, L);
                    // The time rests one past the end, and bScriptDone makes later updates skip
                    // the script. The tracks are still evaluated once more below.
                    S->CurTime = static_cast<short>(L + 1);
                    obj->bScriptDone = 1;
                    break;
                case FE_SCRIPT_LOOP:
                    if (L > 0) {
                        IssueScriptMessages(pEnginePtr, obj, S, old, L);
                        // With L = 60, going from 55 to 70 issues 55 up to and including 60, wraps
                        // the time to 10 and then issues 0 to 9. The test for L > 0 keeps the
                        // remainder from dividing by zero.
                        S->CurTime = static_cast<short>(T % L);
                        IssueScriptMessages(pEnginePtr, obj, S, 0, S->CurTime);
                        obj->SetupMoveToTracks();
                    } else {
                        S->CurTime = 0;
                    }
                    break;
                case FE_SCRIPT_PINGPONG:
                    // Time runs over a double length, the second half being the way back. With L =
                    // 60, T = 70 stays 70 and a mirrored track reads it as 50, while T = 125 wraps
                    // to 5.
                    S->CurTime = static_cast<short>(L > 0 ? T % (2 * L) : 0);
                    break;
                default:
                    break;
                }
            }
        } else if (bExecuting && events) {
            switch (S->Flags & 3) {
            case FE_SCRIPT_ONCE:
                IssueScriptMessages(pEnginePtr, obj, S, old, T);
                break;
            case FE_SCRIPT_LOOP:
                // Time drops below old when the increment counts backwards or the 16-bit sum
                // overflowed. It is treated as a wrap: the rest of the loop is issued first, then
                // the start up to T.
                if (T < old) {
                    IssueScriptMessages(pEnginePtr, obj, S, old, L);
                    IssueScriptMessages(pEnginePtr, obj, S, 0, T);
                } else {
                    IssueScriptMessages(pEnginePtr, obj, S, old, T);
                }
                break;
            case FE_SCRIPT_PINGPONG:
                if (old < L)
                    IssueScriptMessages(pEnginePtr, obj, S, old, T);
                else
                    IssueScriptMessages(pEnginePtr, obj, S, 0, T);
                break;
            default:
                break;
            }
        }
        UpdateObjectTracks(obj, S);
    }

    switch (obj->Type) {
    // The kind is checked against the class too: a cloned movie is a plain
    // object that still says FE_Movie.
    case FE_Movie:
        // Movies keep their own clock, which counts ticks directly and stands still unless the
        // package is executing.
        if (FEMovie* movie = dynamic_cast<FEMovie*>(obj); movie && bExecuting)
            movie->CurTime += static_cast<unsigned>(ticks);
        break;
    case FE_CodeList:
        if (FECodeListBox* list = dynamic_cast<FECodeListBox*>(obj))
            list->Update(static_cast<float>(ticks));
        break;
    case FE_List:
        if (FEListBox* list = dynamic_cast<FEListBox*>(obj))
            list->Update(static_cast<float>(ticks));
        break;
    case FE_Group: {
        FEGroup* group = dynamic_cast<FEGroup*>(obj);
        if (!group)
            break;
        // Children of an invisible group are skipped along with their scripts, so their time
        // stands still until the group shows again or bUpdateInvisible is set.
        if (!bUpdateInvisible && (obj->DataSize < 16 || !obj->pData || obj->pData->Col.a == 0))
            break;
        for (FEObject* child = group->GetFirstChild(); child; child = child->GetNext())
            UpdateObject(child, ticks);
        break;
    }
    default:
        break;
    }
}

// Bytes a value of this parameter type occupies; 0 for unknown types.
unsigned FEParamTypeBytes(unsigned paramType)
{
    // No size here may exceed the 16-byte scratch value. The 0 for an unknown type makes a linear
    // evaluation write nothing.
    switch (paramType) {
    case FE_PARAM_INT:
    case FE_PARAM_FLOAT:
        return 4;
    case FE_PARAM_VECTOR2:
        return 8;
    case FE_PARAM_VECTOR3:
        return 12;
    case FE_PARAM_QUATERNION:
    case FE_PARAM_COLOR:
        return 16;
    default:
        return 0;
    }
}
