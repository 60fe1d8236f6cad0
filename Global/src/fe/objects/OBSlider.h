// A bar image whose width follows a value: the meters of the match's
// overlays and the option screens. The value is kept in a float range and an
// int range at once; the bar is cut (its texture too), never squeezed.
#pragma once

#include "Global/src/FEng/FETypes.h"

class FEImage;
class FEObject;

class cOBSlider {
public:
    // Binds the named image of the package, when it holds one; a slider
    // without its image keeps its value and draws nothing.
    cOBSlider(const char* imageName, const char* packageName, float minFloat, float maxFloat, int minInt, int maxInt,
              bool reversed);
    // Puts the bar back as it was authored while its package still holds it.
    ~cOBSlider();
    cOBSlider(const cOBSlider&) = delete;
    cOBSlider& operator=(const cOBSlider&) = delete;

    // Starts at the maximum; the authored geometry is the "Init" script's.
    void Initialize(FEImage* image, float minFloat, float maxFloat, int minInt, int maxInt, bool reversed);
    void Set(float f);
    void Set(int i);
    float GetFloatValue() const { return mCurrentFloat; }
    int GetIntValue() const { return mCurrentInt; }
    float GetScale() const { return mCurrentScale; }

    FEImage* mImage = nullptr;
    const char* mPackageName = nullptr;
    char mImageName[256] = {};
    FEVector3 mOriginalSize = {0, 0, 0};
    FEVector3 mOriginalPos = {0, 0, 0};
    FEVector2 mOriginalTexCoords = {1, 1};
    float mMinFloat = 0, mMaxFloat = 1;
    int mMinInt = 0, mMaxInt = 1;
    float mCurrentFloat = 1;
    int mCurrentInt = 1;
    float mCurrentScale = 1;
    FEObject* mMinArrow = nullptr;
    FEObject* mMaxArrow = nullptr;
    bool bIsReversed = false;

private:
    void Update();
    // Writes a size, a position and a far texture corner into the image.
    void Draw(const FEVector3& size, const FEVector3& pos, const FEVector2& corner);
};
