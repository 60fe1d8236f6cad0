#include "Global/src/nis/NisScripter.h"

tNisScripter* pScripter = nullptr;

tNisScripter::tNisScripter()
{
    pScripter = this;
}

tNisScripter::~tNisScripter()
{
    if (pScripter == this)
        pScripter = nullptr;
}
