// The people's body meshes.
#include "tools/mkdisc/mkdisc.h"

void AddPeopleFiles(DiscBuilder& disc)
{
    (void)disc;
}
