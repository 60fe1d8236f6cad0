#include "psx2/src/stadium/Ice.h"

#include "psx2/src/stadium/Stadium.h"

void SetIceTransparency(int) {}
void CreateIcePlaneGeometry() {}
void CleanupIcePlaneGeometry() {}
void UpdateIcePlanes(float) { ++gStadiumCounts.icePlanes; }
void RenderIcePlane(IcePlanesIndex) {}
void ResetIcePlaneRGB(int, int) {}
void ResetIcePlaneRGBA(int, int, int) {}
void ResetIceToCleanState() {}
