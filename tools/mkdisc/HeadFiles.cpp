// The head files.
#include "tools/mkdisc/mkdisc.h"

void AddHeadFiles(DiscBuilder& disc)
{
    (void)disc;
}
