#include "host/vu1/Vu1Programs.h"

void vu1ForEachBuiltinProgram(void (*add)(const char* name, Vu1Program program))
{
    add(VU1_TEST_TRIANGLES, vu1TestTriangles);
    add(VU1_LOADING_ANIMATION, vu1LoadingAnimation);
}
