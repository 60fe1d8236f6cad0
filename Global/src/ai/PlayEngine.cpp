#include "Global/src/ai/PlayEngine.h"

#include "Global/src/ai/player.h"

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

tEventHandlerNode* tPlayEngine::pEventHandlerNode = nullptr;

int tPlayEngine::ScorePlay(tPlay*)
{
    return 0;
}
void tPlayEngine::AssignPlayMatches(tPlay*) {}
void tPlayEngine::RemoveMatchedPlayer(tPlayer*) {}
