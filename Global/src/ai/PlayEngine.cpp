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
tPosition tPlayEngine::Target2Pos(uint32_t)
{
    return pInvalid;
}
uint32_t tPlayEngine::GetSingleTarget(uint32_t)
{
    return 0;
}
int tPlayEngine::GetZoneFromTarget(uint32_t, tTeam*) const
{
    return 0;
}
bVector2 tPlayEngine::GetPositionFromTarget(uint32_t, tTeam*) const
{
    return bVector2(0.0f, 0.0f);
}
bVector2 tPlayEngine::GetVelocity2FromTarget(uint32_t, tTeam*) const
{
    return bVector2(0.0f, 0.0f);
}
int tPlayEngine::GetAttribute(const tFEPlayer&, int)
{
    return 0;
}
void SetConditionTestFn(tCondition*) {}
