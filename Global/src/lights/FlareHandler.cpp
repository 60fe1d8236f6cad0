#include "Global/src/lights/FlareHandler.h"

FlareNode* FlareHandler::AddItem(FlareType, const bVector3&, const bVector3&, float)
{
    return nullptr;
}

void FlareHandler::KillFlare(FlareNode*) {}

void FlareHandler::Init() {}
void FlareHandler::Reset() {}
int FlareHandler::LoadFrom(bChunk*) { return 1; }

void FlareHandler::CountLights(char*, int& halos, int& glows)
{
    halos = glows = 0;
}

void FlareHandler::Render() {}
