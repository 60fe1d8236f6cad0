/*
 * Passes each built-in program's name and entry function to the caller's callback, in a fixed
 * order and keeping no state, so a second call repeats the whole list.
 */
#include "host/vu1/Vu1Programs.h"

// `add` is a plain function pointer without a context argument, so it must reach its table through
// static or global state.
void vu1ForEachBuiltinProgram(void (*add)(const char* name, Vu1Program program))
{
    // A new program needs its own line here; declaring it in the header does not register it.
    add(VU1_TEST_TRIANGLES, vu1TestTriangles);
    add(VU1_LOADING_ANIMATION, vu1LoadingAnimation);
    add(VU1_SOLID_PROGRAM, vu1Solid);
    add(VU1_SOLIDAMB_PROGRAM, vu1SolidAmbient);
    add(VU1_SOLIDENV_PROGRAM, vu1SolidEnvironment);
    add(VU1_SOLIDLIT_PROGRAM, vu1SolidLit);
    add(VU1_STADIUM_PROGRAM, vu1Stadium);
    add(VU1_STADIUM_FAST_PROGRAM, vu1StadiumFast);
    add(VU1_PLAYER_PROGRAM, vu1Player);
    add(VU1_SCRATCH_PROGRAM, vu1Scratch);
    add(VU1_CROWD_PROGRAM, vu1Crowd);
    add(VU1_SHADOW_PROGRAM, vu1Shadow);
}
