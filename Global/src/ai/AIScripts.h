// The computer players' playbooks and decision scripts, read whole at boot.
#pragma once

constexpr int NUM_AI_SCRIPT_FILES = 6;

// Loads the three playbooks and the three decision-script files. A file the
// disc does not hold stays absent (null, size 0).
void LoadAIScripts();
const void* GetAIScriptFile(int index, int* size);
extern const char* const AIScriptFileNames[NUM_AI_SCRIPT_FILES];

class tPlayer;

// The ideas a decision script leaves in a player; the player side turns the
// idea into desires and actions.
enum eSmackAction {
    actATTACK = 0,
    actCALLFORLEADPASS = 1,
    actCALLFORPASS = 2,
    actCHECK = 3,
    actCLEAROUT = 4,
    actGETINFRONTOFNET = 5,
    actDUMP = 6,
    actFAKESHOT = 7,
    actFAKESHOTONETIMER = 8,
    actFAKESHOTPASS = 9,
    actGETOPEN = 10,
    actGOALIELOGIC = 11,
    actGUARD = 12,
    actGUARDFAR = 13,
    actGUARDNET = 14,
    actGUARDPOS = 15,
    actGUARDFARPOS = 16,
    actGUARDMULTI = 17,
    actGUARDFARMULTI = 18,
    actGUARDPASS = 19,
    actLEADPASS = 20,
    actONETIMERPASS = 21,
    actONETIMERSHOT = 22,
    actPASS = 23,
    actSHOOT = 24,
    actSKATE = 25,
    actSTOP = 26,
    actWAIT = 27,
    actSTAYINRING = 28,
    actBLOCK = 29,
    actDODGE = 30,
    actENDBLOCK = 31,
    actGRAB = 32,
    actLIGHTPUNCH = 33,
    actHEAVYPUNCH = 34,
    NUM_SMACK_ACTIONS = 35,
};

// How long the desire clock runs when an idea is chosen; negative leaves
// the clock alone.
extern const float fSmackActionDurations[NUM_SMACK_ACTIONS];

// The decision-script interpreter. One is shared by every player; all that
// lasts between runs lives in the player.
class tBrain {
public:
    // Runs the player's decision script and leaves the chosen idea in his
    // m_eCurrentSmackAction. Until the scripts run, a player has no ideas:
    // he skates to his spot and waits once there.
    void Update(tPlayer* player);
    // Chooses among the player's ideas, or skates or waits without one.
    void PickIdea(tPlayer* player);

    tPlayer* m_pPlayer = nullptr;
    int m_eBrainIdea = actSKATE;
};

// The match's interpreter; null outside a match.
extern tBrain* pBrain;
