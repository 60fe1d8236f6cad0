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
//
// Script images come from the disc, so every read, jump, table, idea list
// and call is checked against the image and the player: a run that would
// leave them stops as an unknown opcode does (result 0, the player keeps his
// last idea), and the image is reported once.
class tBrain {
public:
    // Runs the player's decision script once and leaves the chosen idea in
    // his m_eCurrentSmackAction: -1 when the run chose an idea or waits,
    // 0 when it stopped on a byte it does not know.
    int Update(tPlayer* player);
    // Update with the image given instead of the one his side's play names.
    // Without an image the player has no ideas: he skates to his spot and
    // waits there.
    int RunImage(tPlayer* player, const uint8_t* image, int size);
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

    // Checked execution.
    int m_nBinarySize = 0;
    // Why the run in progress must stop, or null while it may go on.
    const char* m_pFault = nullptr;
    // The bad images this interpreter has reported: each once a match, not
    // every time a player thinks.
    static constexpr int REPORTED_IMAGES = 4;
    const uint8_t* m_aReportedImages[REPORTED_IMAGES] = {};
    int m_nReportedImages = 0;

private:
    enum tOutcome { COND_FALSE, COND_TRUE, COND_ALWAYS_JUMP, COND_UNKNOWN };

    bool InImage(const uint8_t* address) const;
    bool ReadByte(unsigned& value);
    bool ReadSigned(int& value);
    bool ReadWord(unsigned& value);
    bool JumpTo(unsigned offset);
    // Jumps through entry `index` of the table of 16-bit offsets at the
    // program counter.
    bool TableJump(unsigned index);
    void Fault(const char* why);
    void ReportFault();

    tOutcome TestCondition();
    // Whether `zone` is in the zone list at the program counter, which is
    // read to its end.
    bool ZoneInList(int zone);
    int Direction() const;
    tPlayer* Mate(unsigned position) const;
    tPlayer* Opponent(unsigned position) const;
    tPlayer* Fighter(unsigned who) const;
    // A list of at most six ideas, checked whole before the player's list is
    // replaced.
    void ReadIdeas(bool weighted);
};

// The match's interpreter; null outside a match.
extern tBrain* pBrain;
