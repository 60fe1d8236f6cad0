// A bar image whose width follows a value between a minimum and a maximum.
// The value is kept in a float range and an int range at once; the bar is
// cut from its left end (or its right end when reversed) and its texture is
// cut with it rather than squeezed. Optional arrow objects hide at the ends.
#pragma once

#include "Global/src/FEng/FETypes.h"

class FEImage;
class FEObject;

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
