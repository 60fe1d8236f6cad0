#include "Global/src/ai/PlayEngine.h"

tPlayEngine* pPlayEngine = nullptr;

// Until the playbooks are read the engine holds no plays.
tPlayEngine::tPlayEngine() = default;
tPlayEngine::~tPlayEngine() = default;

tPlay* tPlayEngine::GetPlay(tTeam*, int)
{
    return nullptr;
}

const uint8_t* tPlayEngine::GetSmack(const tPlayer*, int* size) const
{
    *size = 0;
    return nullptr;
}

bool tPlayEngine::TestConstraint(unsigned char, int)
{
    return false;
}

tPlay* tPlayEngine::PickNewPlay(tTeam*)
{
    return nullptr;
}

bool tPlayEngine::ShouldAbortPlay(tTeam*, tPlay*)
{
    return false;
}
