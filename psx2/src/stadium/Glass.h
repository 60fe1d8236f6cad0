// The arena's glass panes: wobbling when a player hits the boards, broken
// out and restored by effects and replays, and the shimmer pass over them.
#pragma once

#include "bWare/inc/bVector.h"

struct stadiumSubSet;
struct triDef;

// A pane as GetPane hands it back: its first bar's top and bottom, its
// twin's top and bottom, and the bar's index.
struct pane {
    triDef* A;
    triDef* B;
    triDef* C;
    triDef* D;
    int index;
};

void initBars();
void PushGlassIntoGlassModule(stadiumSubSet& glass);
void sortbars();
void closeBars();
// The pane at rink position (x, y), or -1.
int GetPane(float x, float y, pane* out);
int Stadium_GetGlassBreakInfo(bVector3* pos, bVector3* unused);
void MakeOrBreakPane(int index, int broken);
void Stadium_WobbleGlassPane(long index, float force);
void Stadium_ResetGlass();
void UpdateGlass(float dt);
void KeepWobblin(float dt);
void RenderGlassSecondPass();
