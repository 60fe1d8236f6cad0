#include "Global/src/gRender/RenderGame.h"

#include "Global/src/animation/Animator.h"

int fullgeom = 1;

namespace {
bool gRenderGameSetUp = false;
}

void RenderGameINIT()
{
    gRenderGameSetUp = true;
}

void RenderGameDESTROY()
{
    gRenderGameSetUp = false;
}

bool RenderGameIsSetUp()
{
    return gRenderGameSetUp;
}

void RenderSetupBegin()
{
    AnimatorBeginSetup();
}

int RenderSetupStatus()
{
    return AnimatorSetupStatus();
}

void RenderSetupEnd()
{
    AnimatorFinishSetup();
}

void HumanHelper::InitializeGameElements() {}

void RenderTweak::SetOptionsForThisFrame()
{
    fullgeom = 1;
}
