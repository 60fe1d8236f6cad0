// The decision scripts: the ideas a script leaves in a player and the
// byte-code interpreter that runs a player's script.
#pragma once

#include <cstdint>

class tTeam;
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
    // Runs the player's decision script once and leaves the chosen idea in
    // his m_eCurrentSmackAction: -1 when the run chose an idea or waits,
    // 0 when it stopped on a byte it does not know.
    int Update(tPlayer* player);
    // Chooses among the player's ideas, or skates or waits without one.
    void PickIdea();
    // Zeroes the weights of ideas that cannot be carried out now.
    void AdjustWeightings();
    // One condition of an if (sense 0) or if-not (sense -1) and its jump.
    void Do_IF(int sense);

    tPlayer* m_pSkater = nullptr;
    const uint8_t* m_pBinary = nullptr;
    const uint8_t* m_pLocalPC = nullptr;
    tTeam* m_pTeam = nullptr;
    int32_t m_eBrainIdea = actSKATE;
    uint8_t m_bReachedLeaf = 0;
};

// The match's interpreter; null outside a match.
extern tBrain* pBrain;
