#include "Global/src/replay/ARDirector.h"

cARDirector* pARDirector = nullptr;

cARDirector::cARDirector()
{
    pARDirector = this;
}

cARDirector::~cARDirector()
{
    if (pARDirector == this)
        pARDirector = nullptr;
}
