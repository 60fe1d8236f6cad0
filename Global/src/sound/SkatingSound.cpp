#include "Global/src/sound/SkatingSound.h"

cSkatingSound::cSkatingSound() {}
void cSkatingSound::GetIceSkateReferences(bRegion*) {}
void cSkatingSound::ReleaseReferences() {}
void cSkatingSound::Play(tSoundEventType, float, const bVector3&) {}
void cSkatingSound::Update() {}
