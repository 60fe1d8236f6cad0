#include "Global/src/arenascript/StadiumAnimations.h"

namespace {
int gDeleteCount = 0;
}

void StadiumAnimationsManager_Delete()
{
    ++gDeleteCount;
}

int StadiumAnimationsManager_DeleteCount()
{
    return gDeleteCount;
}
