#include "psx2/src/stadium/Stadium.h"

#include "Global/src/eventman/EventManager.h"

tStadiumCounts gStadiumCounts = {};

namespace {
tEventHandlerNode* gStadiumEventHandler = nullptr;
}

void RunStadiumNonEvents(float) { ++gStadiumCounts.nonEvents; }

void SetUpStadiumEvents()
{
    if (gStadiumEventHandler == nullptr)
        gStadiumEventHandler = pEventManager->AddEventHandler(StadiumEventHandler, 1, ED_RENDERER, 1);
}

int StadiumEventHandler(tEvent*)
{
    return 0;
}

void StadiumDraw(float) { ++gStadiumCounts.draw; }
void UpdateIcePlanes(float) { ++gStadiumCounts.icePlanes; }
void StadiumDrawReflectedGeometry(float) { ++gStadiumCounts.reflected; }
void TranparencyDraw() { ++gStadiumCounts.trans; }
void TransparencyRestDraw(float) { ++gStadiumCounts.restTrans; }
void GlassDraw() { ++gStadiumCounts.glass; }
void NonParallel(float) { ++gStadiumCounts.nonParallel; }
void ShadowDraw() { ++gStadiumCounts.shadow; }
void CrowdHandler::CrowdDraw(float) { ++gStadiumCounts.crowd; }
