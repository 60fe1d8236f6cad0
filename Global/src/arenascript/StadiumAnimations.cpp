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

// No arena script is compiled yet: an arena has no moving props to wait for,
// so its script counts as loaded whatever it is called.
bool StadiumAnimationsManager_Loaded(const char*)
{
    return true;
}

const char* StadiumScriptName(int)
{
    return nullptr;
}
