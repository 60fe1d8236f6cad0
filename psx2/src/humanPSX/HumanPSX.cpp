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

// Least bodies until the people are drawn.
void tHumanPSX::BuildAllLODs() {}
void tHumanPSX::drawPlayer(tDrawableBiped*, int) {}
void tHumanPSX::drawGoalie(tDrawableBiped*, int) {}
void tHumanPSX::drawRef(tDrawableBiped*, int) {}
void tHumanPSX::drawCoach(tDrawableBiped*, int) {}
void tHumanPSX::drawPlayerHead(tDrawableBiped*, bMatrix4x4*, int) {}
void tHumanPSX::drawRefHead(tDrawableBiped*) {}
void tHumanPSX::drawCoachHead(tDrawableBiped*) {}
bool tHumanPSX::GetHeadExpression(tDrawableBiped*, HeadExpression*&, float&) { return false; }
void tHumanPSX::drawPlayerUpdateDynamicTexture(tDrawableBiped*, int) {}
