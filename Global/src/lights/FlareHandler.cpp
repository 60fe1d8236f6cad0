#include "Global/src/lights/FlareHandler.h"

FlareNode* FlareHandler::AddItem(FlareType, const bVector3&, const bVector3&, float)
{
    return nullptr;
}

void FlareHandler::KillFlare(FlareNode*) {}
