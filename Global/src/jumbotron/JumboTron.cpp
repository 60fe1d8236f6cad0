#include "Global/src/jumbotron/JumboTron.h"

bool tJumboTron::m_bInitialized = false;

void tJumboTron::Initialize()
{
    m_bInitialized = true;
}
