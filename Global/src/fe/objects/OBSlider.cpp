/*
 * Turns a value within bounds into the width of a bar or the place of a dial. A bar's full size,
 * position and texture corner are read once from its "Init" script, and each update starts from
 * those originals, so repeated changes do not add up. The setters clamp, store and then redraw
 * through Update or Place. On destruction the authored geometry is put back, but only if the
 * package still holds the same object under the kept name.
 */
#include "Global/src/fe/objects/OBSlider.h"

#include <cstdio>
#include <cstring>

#include "Global/src/FEng/FEHash.h"
#include "Global/src/FEng/FEObject.h"
#include "Global/src/FEng/FEScript.h"
#include "Global/src/FEng/FEString.h"
#include "Global/src/fe/Package.h"

namespace {

// The texture rectangle's far corner is the image's seventh track.
constexpr unsigned TRACK_TEX_CORNER = 6;

FEKeyTrack* TrackOf(FEScript* s, unsigned track, unsigned floats)
{
    FEKeyTrack* t = s != nullptr ? s->GetTrack(track) : nullptr;
    // Besides an absent or empty track, one whose values are narrower than the floats asked for is
    // refused, so the callers' copies of 4 bytes a float stay inside a key's value.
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
        // With a single key, base and last are the same key, and adding it would double the value.
        // With a base of 100 and a last difference of -20 the result is 80.
        if (t->NumKeys > 1)
            std::memcpy(&d, last.pData + 4 * c, 4);
        out[c] = b + d;
    }
    return true;
}

// Writes the corner into the last texture key of every script of the bar.
void SetTexCorner(FEObject* obj, const FEVector2& corner)
{
    // The corner goes into all the scripts, so the cut does not depend on which of them is
    // playing.
    for (FEScript* s = obj->GetFirstScript(); s != nullptr; s = s->GetNext()) {
        FEKeyTrack* t = TrackOf(s, TRACK_TEX_CORNER, 2);
        if (t != nullptr)
            t->SetKeyValueAt(t->pKeys[t->NumKeys - 1].tTime, corner);
    }
}

// Keeps an object's name in a fixed field: a longer name is cut.
void KeepName(char* field, unsigned size, const char* name)
{
    std::snprintf(field, size, "%s", name != nullptr ? name : "");
}

// The authored geometry of a bar: the last keys of its "Init" script.
void ReadInitGeometry(FEObject* image, FEVector3* pos, FEVector3* size, FEVector2* corner)
{
    // A missing script or track leaves its output untouched, so the caller's earlier value stands.
    FEScript* init = image->FindScript(FE_SCRIPT_INIT);
    float v[3];
    if (LastKeyValue(init, FE_TRACK_POSITION, 3, v))
        *pos = {v[0], v[1], v[2]};
    if (LastKeyValue(init, FE_TRACK_SIZE, 3, v))
        *size = {v[0], v[1], v[2]};
    if (LastKeyValue(init, TRACK_TEX_CORNER, 2, v))
        *corner = {v[0], v[1]};
}

// Cuts a bar to a fraction of its full width, keeping one end in place.
void ShapeBar(FEObject* bar, const FEVector3& fullSize, const FEVector3& fullPos, const FEVector2& fullCorner,
              float fraction, bool reversed)
{
    // A bar 200 wide centred at 300 and cut to 0.25 is 50 wide with a shift of 75. Its centre
    // moves to 225, which keeps the left end at 200; reversed, it moves to 375 and keeps the right
    // end at 400.
    const float width = fullSize.x * fraction;
    const float shift = (fullSize.x - width) / 2.0f;
    FEVector3 pos = fullPos;
    pos.x += reversed ? shift : -shift;
    bar->SetSize({width, fullSize.y, fullSize.z}, false);
    bar->SetPosition(pos, false);
    // The texture is cut by the same fraction as the width, so the picture is cropped and not
    // squeezed.
    SetTexCorner(bar, {fullCorner.x * fraction, fullCorner.y});
}

// Gives a bar back its authored shape when its package still holds it.
void RestoreBar(const char* package, const char* name, FEObject* bar, const FEVector3& size, const FEVector3& pos,
                const FEVector2& corner)
{
    // An empty name means that no geometry was ever read, so there is nothing to put back.
    if (name[0] == '\0' || bar == nullptr)
        return;
    FEObject* obj = cPackage::UnsafeFindObject(package, name);
    // The old pointer is only compared, never followed, because its object may be gone; the calls
    // go through the one just found.
    if (obj == nullptr || obj != bar)
        return;
    obj->SetSize(size, false);
    obj->SetPosition(pos, false);
    SetTexCorner(obj, corner);
}

FEImage* AsImage(FEObject* obj)
{
    return obj != nullptr && obj->Type == FE_Image ? static_cast<FEImage*>(obj) : nullptr;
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
    // The type check has to come before the cast, since the name may belong to an object that is
    // no image.
    FEImage* image = found != nullptr && found->Type == FE_Image ? static_cast<FEImage*>(found) : nullptr;
    Initialize(image, minFloat, maxFloat, minInt, maxInt, reversed);
}

cOBSlider::~cOBSlider()
{
    // The package may have gone before its widgets: only an object it still
    // holds is put back.
    RestoreBar(mPackageName, mImageName, mImage, mOriginalSize, mOriginalPos, mOriginalTexCoords);
}

void cOBSlider::Initialize(FEImage* image, float minFloat, float maxFloat, int minInt, int maxInt, bool reversed)
{
    mImage = image;
    mMinFloat = minFloat;
    mMaxFloat = maxFloat;
    mMinInt = minInt;
    mMaxInt = maxInt;
    bIsReversed = reversed;
    // The slider starts at its maximum with a scale of 1, which matches the bar's authored full
    // width, so no redraw is needed here.
    mCurrentFloat = maxFloat;
    mCurrentInt = maxInt;
    mCurrentScale = 1.0f;
    // The name is emptied before the early return, so that the destructor restores nothing when
    // there is no image.
    mImageName[0] = '\0';
    if (image == nullptr)
        return;
    ReadInitGeometry(image, &mOriginalPos, &mOriginalSize, &mOriginalTexCoords);
    KeepName(mImageName, sizeof mImageName, image->GetName());
}

void cOBSlider::Set(float f)
{
    if (f < mMinFloat)
        f = mMinFloat;
    if (f > mMaxFloat)
        f = mMaxFloat;
    mCurrentFloat = f;
    // Equal bounds would divide by nothing: such a range shows an empty bar.
    mCurrentScale = mMaxFloat != mMinFloat ? (f - mMinFloat) / (mMaxFloat - mMinFloat) : 0.0f;
    // The cast drops the fraction: 0.25 of an integer range from 0 to 10 is 2.5 and gives 2.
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
    // Both sides become floats before the division, as whole numbers would give 0 for everything
    // below the maximum. In a range from 0 to 10, 3 gives 0.3.
    mCurrentScale = mMaxInt != mMinInt ? static_cast<float>(i - mMinInt) / static_cast<float>(mMaxInt - mMinInt) : 0.0f;
    mCurrentFloat = mMinFloat + mCurrentScale * (mMaxFloat - mMinFloat);
    Update();
}

void cOBSlider::Update()
{
    if (mImage != nullptr)
        ShapeBar(mImage, mOriginalSize, mOriginalPos, mOriginalTexCoords, mCurrentScale, bIsReversed);
    // At an end only that end's arrow is touched. Values in between show both again, and only if
    // both arrows are set. With equal bounds this first branch is the one taken.
    if (mCurrentFloat == mMinFloat) {
        PlayIfPresent(mMinArrow, "Hide");
    } else if (mCurrentFloat == mMaxFloat) {
        PlayIfPresent(mMaxArrow, "Hide");
    } else if (mMinArrow != nullptr && mMaxArrow != nullptr) {
        PlayIfPresent(mMinArrow, "Show");
        PlayIfPresent(mMaxArrow, "Show");
    }
}

cOBModIntSlider::cOBModIntSlider(const char* valueImage, const char* modImage, const char* package, bool useValue,
                                 int minInt, int maxInt, const char* stringName)
    : mMinInt(minInt), mMaxInt(maxInt), mbUseValue(useValue)
{
    KeepName(mpPackageName, sizeof mpPackageName, package);
    if (valueImage != nullptr) {
        mValueImage = AsImage(cPackage::UnsafeFindObject(mpPackageName, valueImage));
        if (mValueImage != nullptr) {
            ReadInitGeometry(mValueImage, &mValuePos, &mValueSize, &mValueCoords);
            // The name is kept only once the geometry has been read, because RestoreBar takes a
            // filled name as a sign that the originals are valid.
            KeepName(mValueName, sizeof mValueName, valueImage);
        }
    }
    if (modImage != nullptr) {
        mModImage = AsImage(cPackage::UnsafeFindObject(mpPackageName, modImage));
        if (mModImage != nullptr) {
            ReadInitGeometry(mModImage, &mModPos, &mModSize, &mModCoords);
            KeepName(mModName, sizeof mModName, modImage);
        }
    }
    if (stringName != nullptr) {
        FEObject* s = cPackage::UnsafeFindObject(mpPackageName, stringName);
        // An object of another type leaves mString null, and Update then writes no number.
        mString = s != nullptr && s->Type == FE_String ? static_cast<FEString*>(s) : nullptr;
    }
    Update();
}

cOBModIntSlider::~cOBModIntSlider()
{
    RestoreBar(mpPackageName, mValueName, mValueImage, mValueSize, mValuePos, mValueCoords);
    RestoreBar(mpPackageName, mModName, mModImage, mModSize, mModPos, mModCoords);
}

void cOBModIntSlider::Set(int value, int modifier)
{
    auto clamp = [this](int v) { return v < mMinInt ? mMinInt : v > mMaxInt ? mMaxInt : v; };
    mCurrentValue = clamp(value);
    // The modifier is added to the value as given, not to the clamped one. In a range from 0 to
    // 100, 120 with -30 gives a value of 100 and a modified value of 90.
    mCurrentMod = clamp(value + modifier);
    Update();
}

void cOBModIntSlider::Update()
{
    // Equal bounds give empty bars rather than a division by nothing.
    const float r = mMaxInt != mMinInt ? 1.0f / static_cast<float>(mMaxInt - mMinInt) : 0.0f;
    // Both bars keep their left end in place, so their right ends can be compared. In a range from
    // 0 to 100, 25 fills a quarter of the width.
    if (mValueImage != nullptr)
        ShapeBar(mValueImage, mValueSize, mValuePos, mValueCoords, r * static_cast<float>(mCurrentValue - mMinInt),
                 false);
    if (mModImage != nullptr)
        ShapeBar(mModImage, mModSize, mModPos, mModCoords, r * static_cast<float>(mCurrentMod - mMinInt), false);
    if (mString != nullptr) {
        char text[16];
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(mbUseValue ? mCurrentValue : mCurrentMod));
        mString->SetString(text);
    }
}

cOBSliderDial::~cOBSliderDial()
{
    if (mImageName[0] == '\0' || mDialImage == nullptr)
        return;
    FEObject* obj = cPackage::UnsafeFindObject(mpPackageName, mImageName);
    // As with the bars, the kept pointer is compared and not followed unless the package still
    // holds that object.
    if (obj != nullptr && obj == mDialImage)
        obj->SetPosition(mOrigPos, false);
}

void cOBSliderDial::SetName(const char* packageName, const char* imageName)
{
    // The destructor looks the dial up under these names; with an empty image name it leaves the
    // dial where it stands.
    KeepName(mpPackageName, sizeof mpPackageName, packageName);
    KeepName(mImageName, sizeof mImageName, imageName);
}

void cOBSliderDial::Initialize(FEObject* dial, FEObject* track, bool vertical)
{
    mDialImage = AsImage(dial);
    if (mDialImage == nullptr || !mDialImage->HasData(sizeof(FEObjData)))
        return;
    // The present position becomes the centre of the travel, so this has to run while the dial is
    // still at its authored place; after a move the shifted place would be taken instead.
    mOrigPos = mDialImage->pData->Pos;
    mOffset = {};
    if (track != nullptr && track->HasData(sizeof(FEObjData))) {
        const FEVector3& t = track->pData->Size;
        const FEVector3& d = mDialImage->pData->Size;
        if (vertical)
            mOffset.y = t.y - d.y / 2.0f;
        else
            mOffset.x = t.x - d.x / 2.0f;
    }
    Place();
}

void cOBSliderDial::SetBounds(int min, int max)
{
    mMin = static_cast<float>(min);
    mMax = static_cast<float>(max);
    // Equal bounds leave the dial at the centre of its travel.
    mRatio = max != min ? 1.0f / (mMax - mMin) : 0.0f;
    // New bounds discard the old value and put the dial at the minimum, so Set has to follow
    // SetBounds.
    mValue = mMin;
    Place();
}

void cOBSliderDial::Set(int value)
{
    float v = static_cast<float>(value);
    mValue = v < mMin ? mMin : v > mMax ? mMax : v;
    Place();
}

void cOBSliderDial::Update(int delta)
{
    // Set clamps the sum, so a step past a bound stops at that bound.
    Set(static_cast<int>(mValue) + delta);
}

void cOBSliderDial::Place()
{
    if (mDialImage == nullptr)
        return;
    // At the minimum the dial stands half its travel before its authored
    // place, at the maximum half its travel beyond.
    const float k = mRatio != 0.0f ? mRatio * (mValue - mMin) - 0.5f : 0.0f;
    mDialImage->SetPosition({mOrigPos.x + mOffset.x * k, mOrigPos.y + mOffset.y * k, mOrigPos.z + mOffset.z * k},
                            false);
}
