#include "Global/src/sound/BroadcastSentences.h"

cGameSentence2::cGameSentence2(unsigned id, int type, int giverPart, int receiverPart, int varyAPart, int varyBPart,
                               int namePart, int intensity, const char* name)
{
    SetId(id);
    m_nLastActionType = type;
    m_nLastActionGiverPartNum = giverPart;
    m_nLastActionReceiverPartNum = receiverPart;
    m_nLastVaryAPartNum = varyAPart;
    m_nLastVaryBPartNum = varyBPart;
    m_nLastNamePartNum = namePart;
    m_nIntensity = intensity;
    m_szName = name;
    m_pSentenceStatic = this;
}

// The team's name, then a rotating part; read calmly.
cGameSentence2 KillingTime_TeamPenaltyKillN(679, SENTENCE_GENERAL, 0, -1, 1, -1, -1, 1, "");
cGameSentence2 Powerplay_TeamEndingN(702, SENTENCE_GENERAL, 0, -1, 1, -1, -1, 1, "");
