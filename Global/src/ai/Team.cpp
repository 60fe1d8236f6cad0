#include "Global/src/ai/Team.h"
#include "Global/src/ai/handling.h"

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Player.h"

tTeam* pHome = nullptr;
tTeam* pAway = nullptr;
int gHomeSkaterHandicap = 0;

tPlayer* tTeam::GetGoalie() const
{
    if (m_nNumOnIcePlayers <= m_nNumOnIceSkaters || m_nNumOnIcePlayers <= 0 || m_nNumOnIcePlayers > MAX_ON_ICE)
        return nullptr;
    tPlayer* last = m_aNowPlaying[m_nNumOnIcePlayers - 1];
    if (last == nullptr || last->m_ePosition != ePOSITION_GOALIE)
        return nullptr;
    return last;
}

int tTeam::GetDifficultyLevel() const
{
    const int match = pTheGame != nullptr ? static_cast<int>(pTheGame->nDifficultyLevel) : 10;
    const int level = match + (m_nTeamType == 0 ? gHomeSkaterHandicap : -gHomeSkaterHandicap);
    if (level < 0)
        return 0;
    return level > gDifficultyLevelMax ? gDifficultyLevelMax : level;
}
