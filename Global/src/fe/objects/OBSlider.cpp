#include "Global/src/fe/objects/OBSlider.h"

#include <cstdio>
#include <cstring>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/fe/Package.h"

namespace {

// The texture rectangle's far corner is the image's seventh track.
constexpr unsigned TRACK_TEX_CORNER = 6;

FEKeyTrack* TrackOf(FEScript* s, unsigned track, unsigned floats)
{
    FEKeyTrack* t = s != nullptr ? s->GetTrack(track) : nullptr;
    if (t == nullptr || t->NumKeys <= 0 || t->pKeys == nullptr || t->ParamSize < floats * 4)
        return nullptr;
    return t;
}

// The value a track holds at its last key: the base key's value, plus the
// last key's difference when there is a later key.
bool LastKeyValue(FEScript* s, unsigned track, unsigned floats, float* out)
{
    FEKeyTrack* t = TrackOf(s, track, floats);
    if (t == nullptr)
        return false;
    const FEKeyNode& base = t->pKeys[0];
    const FEKeyNode& last = t->pKeys[t->NumKeys - 1];
    for (unsigned c = 0; c < floats; ++c) {
        float b, d = 0.0f;
        std::memcpy(&b, base.pData + 4 * c, 4);
        if (t->NumKeys > 1)
            std::memcpy(&d, last.pData + 4 * c, 4);
        out[c] = b + d;
    }
    return true;
}

// Writes the corner into the last texture key of every script of the bar.
void SetTexCorner(FEObject* obj, const FEVector2& corner)
{
    for (FEScript* s = obj->GetFirstScript(); s != nullptr; s = s->GetNext()) {
        FEKeyTrack* t = TrackOf(s, TRACK_TEX_CORNER, 2);
        if (t != nullptr)
            t->SetKeyValueAt(t->pKeys[t->NumKeys - 1].tTime, corner);
    }
}

void PlayIfPresent(FEObject* obj, const char* script)
{
    if (obj == nullptr)
        return;
    if (FEScript* s = obj->FindScript(FEHashUpper(script)))
        obj->SetScript(s);
}

}  // namespace

cOBSlider::cOBSlider(const char* imageName, const char* packageName, float minFloat, float maxFloat, int minInt,
                     int maxInt, bool reversed)
{
    std::snprintf(mPackageNameCopy, sizeof mPackageNameCopy, "%s", packageName != nullptr ? packageName : "");
    mPackageName = mPackageNameCopy;
    FEObject* found = cPackage::FindObject(mPackageName, imageName);
    FEImage* image = found != nullptr && found->Type == FE_Image ? static_cast<FEImage*>(found) : nullptr;
    Initialize(image, minFloat, maxFloat, minInt, maxInt, reversed);
}

cOBSlider::~cOBSlider()
{
    if (mImageName[0] == '\0')
        return;
    // The package may have gone before its widgets: only an object it still
    // holds is put back.
    FEObject* obj = cPackage::UnsafeFindObject(mPackageName, mImageName);
    if (obj == nullptr || obj != mImage)
        return;
    obj->SetSize(mOriginalSize, false);
    obj->SetPosition(mOriginalPos, false);
    SetTexCorner(obj, mOriginalTexCoords);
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
    mImageName[0] = '\0';
    if (image == nullptr)
        return;
    FEScript* init = image->FindScript(FE_SCRIPT_INIT);
    float v[3];
    if (LastKeyValue(init, FE_TRACK_POSITION, 3, v))
        mOriginalPos = {v[0], v[1], v[2]};
    if (LastKeyValue(init, FE_TRACK_SIZE, 3, v))
        mOriginalSize = {v[0], v[1], v[2]};
    if (LastKeyValue(init, TRACK_TEX_CORNER, 2, v))
        mOriginalTexCoords = {v[0], v[1]};
    const char* name = image->GetName();
    if (name != nullptr && std::strlen(name) < NAME_SIZE)
        std::snprintf(mImageName, sizeof mImageName, "%s", name);
}

void cOBSlider::Set(float f)
{
    if (f < mMinFloat)
        f = mMinFloat;
    if (f > mMaxFloat)
        f = mMaxFloat;
    mCurrentFloat = f;
    // Equal bounds would divide by nothing: such a range is always full.
    mCurrentScale = mMaxFloat != mMinFloat ? (f - mMinFloat) / (mMaxFloat - mMinFloat) : 1.0f;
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
    mCurrentScale = mMaxInt != mMinInt ? static_cast<float>(i - mMinInt) / static_cast<float>(mMaxInt - mMinInt) : 1.0f;
    mCurrentFloat = mMinFloat + mCurrentScale * (mMaxFloat - mMinFloat);
    Update();
}

void cOBSlider::Update()
{
    if (mImage != nullptr) {
        const float width = mOriginalSize.x * mCurrentScale;
        const float shift = (mOriginalSize.x - width) / 2.0f;
        FEVector3 pos = mOriginalPos;
        pos.x += bIsReversed ? shift : -shift;
        mImage->SetSize({width, mOriginalSize.y, mOriginalSize.z}, false);
        mImage->SetPosition(pos, false);
        SetTexCorner(mImage, {mOriginalTexCoords.x * mCurrentScale, mOriginalTexCoords.y});
    }
    if (mCurrentFloat == mMinFloat) {
        PlayIfPresent(mMinArrow, "Hide");
    } else if (mCurrentFloat == mMaxFloat) {
        PlayIfPresent(mMaxArrow, "Hide");
    } else if (mMinArrow != nullptr && mMaxArrow != nullptr) {
        PlayIfPresent(mMinArrow, "Show");
        PlayIfPresent(mMaxArrow, "Show");
    }
}
