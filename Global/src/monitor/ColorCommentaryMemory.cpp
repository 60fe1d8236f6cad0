#include "Global/src/monitor/ColorCommentaryMemory.h"

// The memory's bodies come next; until then it remembers nothing.
void cMemory::AddRecord(int, int) {}
int cMemory::GetEventsCount(int, int, float) { return 0; }
int cMemory::GetEventsCount2(int, int, int, float) { return 0; }
bool cPluckerLine::Intersects(bVector3&, bVector3&, bVector3&) { return false; }
bool cCheckPuckWentFiveHole::WentIn() { return false; }
bool cColorCommentaryMemory::Breakaway(int) { return false; }
void cColorCommentaryMemory::OnEvent(tEvent*) {}
void cColorCommentaryMemory::OnPuckHitPlayer(int, int, tPlayer*) {}
void cColorCommentaryMemory::MakeFightCommentary(int) {}
void cColorCommentaryMemory::UpdateFight() {}
void cColorCommentaryMemory::Update() {}
void cColorCommentaryMemory::Erase() {}
