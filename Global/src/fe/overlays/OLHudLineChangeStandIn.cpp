// The faceoff line-change panels and the coach menu are not on the display
// yet: the display links, drives and frees nothing of theirs, and a side
// keeps the lines the bench gives it.
#include "Global/src/fe/overlays/OLHud.h"

void cOLHud::ResetLineChanges() {}
void cOLHud::LinkLineChanges() {}
void cOLHud::DeleteLineSliders() {}
void cOLHud::UpdateLineChanges(float) {}
void cOLHud::ServiceCoachingControls(tTeam*, bool) {}
bool cOLHud::CoachMenuClosed(eSIDES) const
{
    return true;
}
void cOLHud::DisplayCoach(eSIDES, bool) {}
bool cOLHud::LineChangeEvent(tEvent*)
{
    return false;
}
