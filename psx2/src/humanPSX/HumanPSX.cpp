#include "psx2/src/humanPSX/HumanPSX.h"

tHumanPSX Human;

void tHumanPSX::BeginFileLoad()
{
    m_nOutstandingLoads = 1;
}

bool tHumanPSX::FileLoadStatus()
{
    // The player assets arrive one frame after they were asked for.
    bool outstanding = m_nOutstandingLoads > 0;
    if (outstanding)
        --m_nOutstandingLoads;
    return outstanding;
}

void tHumanPSX::FinishFileLoad()
{
    m_bLoaded = true;
}

void tHumanPSX::Draw()
{
    ++m_nDraws;
}

void tHumanPSX::DrawStart()
{
    num2draw = 0;
}

void tHumanPSX::QueueForDrawing(tDrawableBiped* biped)
{
    // The detail tables hold one frame's worth of people.
    if (num2draw < MAX_BIPEDS_TO_DRAW)
        hDrawList[num2draw++] = biped;
}
