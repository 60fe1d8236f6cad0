// The arena's drawing and its per-frame work outside events, as the
// resident render tasks call them. Each draw routine starts from world space.
#pragma once

class tEvent;

void RunStadiumNonEvents(float dt);
// Registers the arena's event handler (renderer destination).
void SetUpStadiumEvents();
int StadiumEventHandler(tEvent* event);

void StadiumDraw(float dt);
void UpdateIcePlanes(float dt);
void StadiumDrawReflectedGeometry(float dt);
void TranparencyDraw();
void TransparencyRestDraw(float dt);
void GlassDraw();
void NonParallel(float dt);
void ShadowDraw();

class CrowdHandler {
public:
    static void CrowdDraw(float dt);
};

// How often each arena routine ran; for checks.
struct tStadiumCounts {
    int nonEvents, draw, icePlanes, reflected, trans, restTrans, glass, nonParallel, shadow, crowd;
};
extern tStadiumCounts gStadiumCounts;
