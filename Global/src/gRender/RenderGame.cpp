#include "Global/src/gRender/RenderGame.h"

#include "Global/src/animation/Animator.h"
#include "psx2/dadi/inc/DadiRigidModelProps.h"
#include "psx2/src/stadium/StadiumStrips.h"

int fullgeom = 1;
bool bTrackScratches = true;

namespace {
bool gRenderGameSetUp = false;
}

void RenderGameINIT()
{
    gRenderGameSetUp = true;
    // The goal nets send their strips through the arena's strip senders.
    renderNetStripFull = renderSimpleStripF;
    renderNetStripFast = renderSimpleStripFFProp;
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

void RenderTweak::SetOptionsForThisFrame()
{
    fullgeom = 1;
}
