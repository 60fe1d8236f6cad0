#include "psx2/src/stadium/Glass.h"

void initBars() {}
void PushGlassIntoGlassModule(stadiumSubSet&) {}
void sortbars() {}
void closeBars() {}
int GetPane(float, float, pane*) { return -1; }
int Stadium_GetGlassBreakInfo(bVector3* pos, bVector3*) { return pos != nullptr ? GetPane(pos->x, pos->y, nullptr) : -1; }
void MakeOrBreakPane(int, int) {}
void Stadium_WobbleGlassPane(long, float) {}
void Stadium_ResetGlass() {}
void UpdateGlass(float) {}
void KeepWobblin(float) {}
void RenderGlassSecondPass() {}
