#include "psx2/src/humanPSX/HumanPSX.h"

#include "psx2/src/humanPSX/HumanAssets.h"

tHumanPSX Human;

int num2draw = 0;
FrameInf FrameInformation[tHumanPSX::MAX_BIPEDS_TO_DRAW];
tDrawableBiped* OrderBip[tHumanPSX::NUM_LODS][tHumanPSX::MAX_BIPEDS_TO_DRAW];
int frameIndex[tHumanPSX::NUM_LODS][tHumanPSX::MAX_BIPEDS_TO_DRAW];
int numOrder[tHumanPSX::NUM_LODS];
int numDroppedBipeds = 0;
bool bHumansInitialized = false;
bool SKIP_CAMERA = false;
tDrawableBiped* refBip = nullptr;
int headPSXExpressionTweak = -1;
float headPSXExpressionWeight = 0.0f;
int nForce = -1;
int gReflectionsEnabled = 1;
bool bPolySkel = false;

tHumanPSX::~tHumanPSX() {}

void tHumanPSX::Draw()
{
    ++m_nDraws;
}

void tHumanPSX::DrawStart()
{
    EmptyHumanDrawList();
}

void tHumanPSX::DrawEnd() {}

void tHumanPSX::EmptyHumanDrawList()
{
    while (!hDrawList.IsEmpty())
        hDrawList.RemoveHead();
    while (!helmetDrawList.IsEmpty())
        helmetDrawList.RemoveHead();
    num2draw = 0;
}

void tHumanPSX::QueueForDrawing(tDrawableBiped* biped)
{
    // The detail tables hold one frame's worth of people.
    if (num2draw >= MAX_BIPEDS_TO_DRAW) {
        ++numDroppedBipeds;
        return;
    }
    hDrawList.AddTail(biped);
    ++num2draw;
}
