#include "Global/src/fe/objects/OBSlider.h"

#include <cstring>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/fe/Package.h"

namespace {

constexpr unsigned TRACK_POSITION = 2;
constexpr unsigned TRACK_SIZE = 4;
constexpr unsigned TRACK_TEXTURE_CORNER = 6;

// The value the track ends on: its last key, or its base when it has one key.
// Later keys hold differences from the base.
template <class T>
bool LastValue(const FEScript* s, unsigned track, T* out)
{
    if (!s || track >= s->TrackCount || !s->pTracks)
        return false;
    const FEKeyTrack& t = s->pTracks[track];
    if (t.NumKeys <= 0 || !t.pKeys || t.ParamSize < sizeof(T))
        return false;
    constexpr unsigned N = sizeof(T) / sizeof(float);
    float value[N], delta[N];
    std::memcpy(value, t.pKeys[0].pData, sizeof value);
    if (t.NumKeys > 1) {
        std::memcpy(delta, t.pKeys[t.NumKeys - 1].pData, sizeof delta);
        for (unsigned i = 0; i < N; ++i)
            value[i] += delta[i];
    }
    std::memcpy(out, value, sizeof value);
    return true;
}

// A held value (one key) is rewritten; an animated track is left to its
// script, whose later keys are differences from a base it would move too.
template <class T>
void WriteHeld(FEScript* s, unsigned track, const T& value)
{
    if (!s || track >= s->TrackCount || !s->pTracks)
        return;
    FEKeyTrack& t = s->pTracks[track];
    if (t.NumKeys != 1 || !t.pKeys || t.ParamSize < sizeof(T))
        return;
    std::memcpy(t.pKeys[0].pData, &value, sizeof value);
}

FEScript* ScriptNamed(FEObject* obj, const char* name)
{
    return obj ? obj->FindScript(FEHashUpper(name)) : nullptr;
}

void PlayIfThere(FEObject* obj, const char* script)
{
    if (FEScript* s = ScriptNamed(obj, script))
        obj->SetScript(s);
}

}  // namespace

cOBSlider::cOBSlider(const char* imageName, const char* packageName, float minFloat, float maxFloat, int minInt,
                     int maxInt, bool reversed)
    : mPackageName(packageName)
{
    FEObject* found = imageName ? cPackage::FindObject(packageName, imageName) : nullptr;
    FEImage* image = found && found->Type == FE_Image ? static_cast<FEImage*>(found) : nullptr;
    Initialize(image, minFloat, maxFloat, minInt, maxInt, reversed);
    if (image == nullptr && imageName && std::strlen(imageName) < sizeof mImageName)
        std::strcpy(mImageName, imageName);
}

cOBSlider::~cOBSlider()
{
    if (!mImage || !mImageName[0])
        return;
    // Only the very object this slider reshaped is put back: another
    // package's object of the same name is none of its business.
    FEObject* still = cPackage::UnsafeFindObject(mPackageName, mImageName);
    if (still != static_cast<FEObject*>(mImage))
        return;
    Draw(mOriginalSize, mOriginalPos, mOriginalTexCoords);
}

void cOBSlider::Initialize(FEImage* image, float minFloat, float maxFloat, int minInt, int maxInt, bool reversed)
{
    mImage = image;
    mMinFloat = minFloat;
    mMaxFloat = maxFloat;
    mMinInt = minInt;
    mMaxInt = maxInt;
    bIsReversed = reversed;
    mCurrentFloat = maxFloat;
    mCurrentInt = maxInt;
    mCurrentScale = 1.0f;
    if (!image)
        return;
    FEObject* obj = image;
    if (obj->pData) {
        mOriginalSize = obj->pData->Size;
        mOriginalPos = obj->pData->Pos;
    }
    if (const FEScript* init = ScriptNamed(obj, "Init")) {
        LastValue(init, TRACK_POSITION, &mOriginalPos);
        LastValue(init, TRACK_SIZE, &mOriginalSize);
        LastValue(init, TRACK_TEXTURE_CORNER, &mOriginalTexCoords);
    }
    if (obj->pName && std::strlen(obj->pName) < sizeof mImageName)
        std::strcpy(mImageName, obj->pName);
}

void cOBSlider::Set(float f)
{
    if (f < mMinFloat)
        f = mMinFloat;
    if (f > mMaxFloat)
        f = mMaxFloat;
    mCurrentFloat = f;
    mCurrentScale = (f - mMinFloat) / (mMaxFloat - mMinFloat);
    mCurrentInt = mMinInt + static_cast<int>(mCurrentScale * static_cast<float>(mMaxInt - mMinInt));
    Update();
}

void cOBSlider::Set(int i)
{
    if (i < mMinInt)
        i = mMinInt;
    if (i > mMaxInt)
        i = mMaxInt;
    mCurrentInt = i;
    mCurrentScale = static_cast<float>(i - mMinInt) / static_cast<float>(mMaxInt - mMinInt);
    mCurrentFloat = mMinFloat + mCurrentScale * (mMaxFloat - mMinFloat);
    Update();
}

void cOBSlider::Update()
{
    if (mImage) {
        const float width = mOriginalSize.x * mCurrentScale;
        const FEVector3 size = {width, mOriginalSize.y, mOriginalSize.z};
        const float shift = (mOriginalSize.x - width) / 2.0f;
        FEVector3 pos = mOriginalPos;
        pos.x += bIsReversed ? shift : -shift;
        const FEVector2 corner = {mOriginalTexCoords.x * mCurrentScale, mOriginalTexCoords.y};
        Draw(size, pos, corner);
    }
    if (mCurrentFloat == mMinFloat && mMinArrow) {
        PlayIfThere(mMinArrow, "Hide");
    } else if (mCurrentFloat == mMaxFloat && mMaxArrow) {
        PlayIfThere(mMaxArrow, "Hide");
    } else if (mMinArrow && mMaxArrow) {
        PlayIfThere(mMinArrow, "Show");
        PlayIfThere(mMaxArrow, "Show");
    }
}

void cOBSlider::Draw(const FEVector3& size, const FEVector3& pos, const FEVector2& corner)
{
    FEObject* obj = static_cast<FEObject*>(mImage);
    if (obj->pData && obj->HasData(sizeof(FEObjData))) {
        obj->pData->Size = size;
        obj->pData->Pos = pos;
    }
    if (obj->HasData(sizeof(FEImageData)))
        static_cast<FEImageData*>(obj->pData)->LowerRight = corner;
    for (FEMinNode* n = obj->Scripts.GetHead(); n; n = n->GetNext()) {
        FEScript* s = static_cast<FEScript*>(n);
        WriteHeld(s, TRACK_POSITION, pos);
        WriteHeld(s, TRACK_SIZE, size);
        WriteHeld(s, TRACK_TEXTURE_CORNER, corner);
    }
}
