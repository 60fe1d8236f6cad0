#include "Global/src/tutorial/Tutorial.h"

void tTutorial::MainLoopTask(tTask*, float realTime, float elapsed)
{
    BeginStep(realTime, elapsed);
}
