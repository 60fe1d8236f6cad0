#include "Global/src/sound/PuckTravelSound.h"

cPuckTravelSound::cPuckTravelSound() {}
cPuckTravelSound::~cPuckTravelSound() {}
void cPuckTravelSound::GetPuckTravelReferences(bRegion*) {}
void cPuckTravelSound::StartTravel(tReleaseType, bool) {}
void cPuckTravelSound::Update() {}
void cPuckTravelSound::Pause(bool) {}
void cPuckTravelSound::ReplayStartTravel(bool, float) {}
void cPuckTravelSound::ReplayUpdateTravel(bVector3&) {}
void cPuckTravelSound::ReplayStopTravel() {}
