// Widgets that show a value by reshaping objects of a screen package.
// cOBSlider: a bar image whose width follows a value between a minimum and a
// maximum, kept in a float range and an int range at once; the bar is cut
// from its left end (or its right end when reversed) and its texture is cut
// with it rather than squeezed. Optional arrow objects hide at the ends.
// cOBModIntSlider: two bars, a value and the value with a modifier, and a
// string showing one of them. cOBSliderDial: a marker moved along a track.
// Each puts the authored geometry back when destroyed, as long as its
// package still holds the objects.
#pragma once

#include "Global/src/FEng/FETypes.h"

class FEImage;
class FEObject;
class FEString;

class cOBSlider {
public:
    static constexpr unsigned NAME_SIZE = 256;

    // Finds the bar in the package by name; a missing bar leaves a slider
    // that keeps its value and draws nothing.
    cOBSlider(const char* imageName, const char* packageName, float minFloat, float maxFloat, int minInt, int maxInt,
              bool reversed);
    cOBSlider(const cOBSlider&) = delete;
    cOBSlider& operator=(const cOBSlider&) = delete;
    // Puts the bar back at its authored size when its package still holds it.
    ~cOBSlider();

    // The value starts at the maximum; the authored geometry is the last key
    // of the "Init" script's position, size and texture tracks. Not redrawn.
    void Initialize(FEImage* image, float minFloat, float maxFloat, int minInt, int maxInt, bool reversed);

    void Set(float f);
    void Set(int i);
    float GetFloatValue() const { return mCurrentFloat; }
    int GetIntValue() const { return mCurrentInt; }
    // Redraws the bar for the current scale.
    void Update();

    FEImage* mImage = nullptr;
    const char* mPackageName = nullptr;  // points at mPackageNameCopy
    char mPackageNameCopy[NAME_SIZE] = {};
    char mImageName[NAME_SIZE] = {};
    FEVector3 mOriginalSize = {};
    FEVector3 mOriginalPos = {};
    FEVector2 mOriginalTexCoords = {};
    float mMinFloat = 0.0f, mMaxFloat = 1.0f;
    int mMinInt = 0, mMaxInt = 1;
    float mCurrentFloat = 1.0f;
    int mCurrentInt = 1;
    float mCurrentScale = 1.0f;
    FEObject* mMinArrow = nullptr;
    FEObject* mMaxArrow = nullptr;
    bool bIsReversed = false;
};

class cOBModIntSlider {
public:
    static constexpr unsigned NAME_SIZE = 256;

    // Binds each named object the package holds; value and modifier start at 0.
    cOBModIntSlider(const char* valueImage, const char* modImage, const char* package, bool useValue, int minInt,
                    int maxInt, const char* stringName);
    cOBModIntSlider(const cOBModIntSlider&) = delete;
    cOBModIntSlider& operator=(const cOBModIntSlider&) = delete;
    ~cOBModIntSlider();

    // The value, and the value plus the modifier, each clamped to the range.
    void Set(int value, int modifier);
    void Update();

    FEImage* mValueImage = nullptr;
    FEImage* mModImage = nullptr;
    FEString* mString = nullptr;
    int mMinInt = 0, mMaxInt = 1;
    int mCurrentValue = 0, mCurrentMod = 0;
    FEVector3 mValueSize = {}, mValuePos = {};
    FEVector2 mValueCoords = {};
    FEVector3 mModSize = {}, mModPos = {};
    FEVector2 mModCoords = {};
    bool mbUseValue = false;
    char mpPackageName[NAME_SIZE] = {};
    char mValueName[NAME_SIZE] = {};
    char mModName[NAME_SIZE] = {};
};

class cOBSliderDial {
public:
    static constexpr unsigned NAME_SIZE = 256;

    cOBSliderDial() = default;
    cOBSliderDial(const cOBSliderDial&) = delete;
    cOBSliderDial& operator=(const cOBSliderDial&) = delete;
    // Puts the dial back where it was authored, when a name was set and the
    // package still holds it.
    ~cOBSliderDial();

    // The dial's current position is its centre of travel; with a track, it
    // travels the track's width (or height) less half its own.
    void Initialize(FEObject* dial, FEObject* track, bool vertical);
    void SetBounds(int min, int max);
    void Set(int value);
    void Update(int delta);
    // Names the dial for the restore on destruction.
    void SetName(const char* packageName, const char* imageName);

    FEImage* mDialImage = nullptr;
    float mMin = 0.0f, mMax = 0.0f, mRatio = 1.0f, mValue = 0.0f;
    FEVector3 mOrigPos = {};
    FEVector3 mOffset = {};
    char mpPackageName[NAME_SIZE] = {};
    char mImageName[NAME_SIZE] = {};

private:
    void Place();
};
