// The equipment of the frame's people: sticks, helmets, visors, masks and
// loose gloves as rigid models on their joints or where they lie.
#include "psx2/src/humanPSX/HumanPSX.h"

void tHumanPSX::DrawProps() {}
void tHumanPSX::drawEquipGeo() {}
