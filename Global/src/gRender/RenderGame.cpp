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

// Until the camera tables are read: full detail, every effect on.
int RenderTweak::GetPlayerModelLOD() { return PM_HIGH; }
bool RenderTweak::UseLowResFace() { return false; }
bool RenderTweak::UseLowResJersey() { return false; }
bool RenderTweak::PerformShadowBlur() { return true; }
bool RenderTweak::RenderPlayerReflections() { return true; }
bool RenderTweak::RenderIceScratches() { return true; }
float RenderTweak::GetShadowScalingFactor() { return 1.0f; }
