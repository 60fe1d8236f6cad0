// A front-end renderer drawing into the display list of a frame being built,
// with a texture manager, white textures already in video memory (so no
// uploads come between the draws) and a font that records what it is asked
// to draw.
#pragma once

#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "Global/src/FEng/FEObject.h"
#include "Global/src/fe/FERender.h"
#include "Global/src/fe/resources/Font.h"
#include "host/gs/GsSynthesizer.h"
#include "host/gs/GsState.h"
#include "psx2/dadi/inc/DadiDevice.h"
#include "psx2/dadi/inc/DadiMatrixSystem.h"
#include "psx2/dadi/inc/DadiTexture.h"
#include "psx2/src/render/VUdb.h"
#include "psx2/src/texture/tTextureManager.h"
#include "tests/common/DisplayListStart.h"
#include "tests/Global/fe/render_Recorder.h"

// What the renderer asked a font to draw, with the matrix-stack top then.
struct FontCall {
    // Tells the two Render overloads apart: false for the one taking a line spacing, true for the
    // one taking a box.
    bool boxed;
    FEColor colour;
    std::vector<short> text;
    unsigned int justify;
    // Carries a value from the unboxed form; boxed calls record 0 here. In the same way box, clip
    // and scale stay zeroed for unboxed calls.
    int lineSpacing;
    FERect box, clip;
    FEPoint scale;
    bMatrix4x4 top;
    // The stack index at the moment of the call, to be compared with the fixture's own stackDepth.
    int stackDepth;
};

class RecordingFont : public rFont {
public:
    std::vector<FontCall> calls;

    void Render(const FEColor& colour, const short* text, unsigned int justify, int lineSpacing) override
    {
        calls.push_back({false, colour, Copy(text), justify, lineSpacing, {}, {}, {}, Top(), DadiMatrixSystem::MS_SP});
    }
    void Render(const FEColor& colour, const short* text, unsigned int justify, FERect* box, const FERect* clip,
                const FEPoint& scale) override
    {
        // Box and clip are copied through their pointers, so both must be non-null in this form.
        calls.push_back({true, colour, Copy(text), justify, 0, *box, *clip, scale, Top(), DadiMatrixSystem::MS_SP});
    }

private:
    // Takes a copy up to the terminating zero, so the record does not depend on how long the
    // caller's string lives. A null string gives an empty vector.
    static std::vector<short> Copy(const short* text)
    {
        std::vector<short> out;
        for (; text && *text; ++text)
            out.push_back(*text);
        return out;
    }
    static bMatrix4x4 Top() { return DadiMatrixSystem::MS[DadiMatrixSystem::MS_SP]; }
};

class FERenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = new tTextureManager;
        gsReset();
        StartBuildingDisplayLists();
        DadiDevice::BeginFrame(0);
        // Taken after BeginFrame, so that whatever it puts in the list stays out of what Read
        // returns.
        start = CURdbP;
        render = new cFERender;
        stackDepth = DadiMatrixSystem::MS_SP;
    }
    void TearDown() override
    {
        EXPECT_EQ(DadiMatrixSystem::MS_SP, stackDepth) << "the matrix stack is balanced";
        delete render;
        for (DadiTexture* t : textures)
            delete t;
        for (FEObject* o : objects)
            delete o;
        ParallelRenderOff();
        // The manager outlives the renderer, textures and objects; the global pointer is then
        // cleared so that it does not dangle into the next test.
        delete manager;
        pTextureManager = nullptr;
        // A global that a test may switch on; without this reset it would carry over into later
        // tests.
        clipHack = 0;
    }

    // Covers the list from start to the current write position. A test that draws in several
    // rounds sets start = CURdbP first, to see just the latest round.
    RecordedList Read() const { return ReadDisplayList(start); }

    // A white 32-bit texture already resident, with a TEX0 word of its own.
    DadiTexture* WhiteTexture(uint64_t tex0 = 0x123456789ull)
    {
        DadiTextureData header{};
        header.pixelFormat = PSMCT32;
        header.width = 8;
        header.height = 8;
        header.log2width = 3;
        header.log2height = 3;
        DadiTexture* t = new DadiTexture(&header, pixels, false);
        t->isInCore = 0;
        t->isInVram = 1;
        t->TEX0 = tex0;
        textures.push_back(t);
        return t;
    }

    // Builds an object owned by the fixture and freed in TearDown. The default rotation is the
    // identity quaternion.
    template <class T>
    T* Make(const FEColor& col, FEVector3 pos, FEVector3 size, FEVector3 pivot = {0, 0, 0},
            FEQuaternion rot = {0, 0, 0, 1})
    {
        T* o = new T;
        // The data block must exist before pData is written. Images need the larger one, since
        // Image() casts pData to FEImageData.
        o->SetDataSize(std::is_same_v<T, FEImage> ? sizeof(FEImageData) : sizeof(FEObjData));
        o->pData->Col = col;
        o->pData->Pos = pos;
        o->pData->Size = size;
        o->pData->Pivot = pivot;
        o->pData->Rot = rot;
        objects.push_back(o);
        return o;
    }

    FEImage* Image(const FEColor& col, FEVector3 pos, FEVector3 size, DadiTexture* texture, FEVector3 pivot = {0, 0, 0},
                   FEQuaternion rot = {0, 0, 0, 1})
    {
        FEImage* image = Make<FEImage>(col, pos, size, pivot, rot);
        FEImageData* d = static_cast<FEImageData*>(image->pData);
        // Four different values, so that a swapped edge or axis shows up in the texture
        // coordinates.
        d->UpperLeft = {0.125f, 0.25f};
        d->LowerRight = {0.875f, 0.75f};
        // The handle is the texture's address as an integer; a null texture gives handle 0, the
        // missing-texture case.
        image->Handle = reinterpret_cast<uintptr_t>(texture);
        return image;
    }

    tTextureManager* manager = nullptr;
    cFERender* render = nullptr;
    const uint64_t* start = nullptr;
    int stackDepth = 0;
    std::vector<DadiTexture*> textures;
    std::vector<FEObject*> objects;
    alignas(16) uint32_t pixels[64] = {};
};

// The middle of the GS primitive coordinate range of 0 to 4096, where position (0, 0) lands.
constexpr float kCentre = 2048.0f;
// Screen units per front-end unit: a half width of 50 becomes 55.5, and a half height of 25
// becomes 28.571 with the y ratio.
constexpr float kXRatio = 1.11f;
constexpr float kYRatio = 1.1428571f;
