#include "Global/src/sound/SoundReplayHandler.h"

cSoundReplayHandler* pSoundReplayHandler = nullptr;

cSoundReplayHandler::cSoundReplayHandler() {}
void cSoundReplayHandler::StoreSoundEvent(unsigned int, const bVector3&, unsigned int) {}
void cSoundReplayHandler::StorePuckTravelStart(bool, float) {}
void cSoundReplayHandler::StorePuckTravelPosition(const bVector3&) {}
void cSoundReplayHandler::StorePuckTravelStop() {}
void cSoundReplayHandler::SendPacketsForFrame() {}
