#include "Global/src/ai/Team.h"

#include "Global/src/ai/Player.h"

tTeam* pHome = nullptr;
tTeam* pAway = nullptr;

tPlayer* tTeam::GetGoalie() const
{
    if (m_nNumOnIcePlayers <= m_nNumOnIceSkaters || m_nNumOnIcePlayers <= 0 || m_nNumOnIcePlayers > MAX_ON_ICE)
        return nullptr;
    tPlayer* last = m_aNowPlaying[m_nNumOnIcePlayers - 1];
    if (last == nullptr || last->m_ePosition != ePOSITION_GOALIE)
        return nullptr;
    return last;
}
