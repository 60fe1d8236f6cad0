// The coaches' uniforms.
#include "tools/mkdisc/mkdisc.h"

void AddCoachFiles(DiscBuilder& disc)
{
    (void)disc;
}
