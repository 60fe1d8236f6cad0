// The playbook file ("ai/plays5.bin" and its four- and three-skater
// brothers) as it lies on the disc: an 8-byte tag, four counts, then the
// plays, the global constraints, the play constraints and the conditions,
// one fixed record after another, all little-endian. The game parses it
// into the play engine's own structures; the disc builder writes it from
// the same records.
#pragma once

#include <cstdint>

constexpr int PLAY_FILE_TAG_SIZE = 8;  // as long as "DEBUGXXX"
constexpr int PLAY_FILE_MATCHED_PLAYERS = 6;
constexpr int PLAY_FILE_PLAY_CONSTRAINTS = 10;
constexpr int PLAY_FILE_CONSTRAINT_CONDITIONS = 5;

// A play's type: the situation it is for, and its marks.
constexpr uint8_t PLAY_TYPE_LOOSE_PUCK = 1;
constexpr uint8_t PLAY_TYPE_OWN_PUCK = 2;
constexpr uint8_t PLAY_TYPE_THEIR_PUCK = 4;
constexpr uint8_t PLAY_TYPE_NEVER_ABORTED = 8;
// Also a loose-puck play while the goalie is in net; under it he may
// leave his crease.
constexpr uint8_t PLAY_TYPE_GOALIE_IN_NET = 0x40;

// A constraint's type; any other is tested only when the decision scripts
// ask for it.
constexpr uint8_t CT_REQUIRED = 1;
constexpr uint8_t CT_ON_REQUEST = 2;
constexpr uint8_t CT_OPTIONAL = 3;
constexpr uint8_t CT_ABORT = 4;
constexpr uint8_t CT_ABORT_TOO = 5;
constexpr uint8_t CT_GLOBAL_ABORT_THEIR_PUCK = 6;
constexpr uint8_t CT_GLOBAL_ABORT_OWN_PUCK = 7;
constexpr uint8_t CT_GLOBAL_ABORT_LOOSE_PUCK = 8;

struct tPlayFileHeader {
    char aTag[PLAY_FILE_TAG_SIZE];
    uint16_t nNumPlays;
    uint16_t nNumGlobalConstraints;
    uint16_t nNumConstraints;
    uint16_t nNumConditions;
};
static_assert(sizeof(tPlayFileHeader) == 16, "playbook header is 16 bytes");

struct tPlayFileRecord {
    int32_t ePlayId;
    uint8_t eType;
    uint8_t ePlaySet;
    int8_t nScore;
    uint8_t nTimesRun;
    float fExpireTime;
    uint32_t aMatchedPlayer[PLAY_FILE_MATCHED_PLAYERS];  // filled in play; the file's bytes mean nothing
    int16_t aConstraintIndex[PLAY_FILE_PLAY_CONSTRAINTS];  // -1 ends the list
};
static_assert(sizeof(tPlayFileRecord) == 56, "a play is 56 bytes");

struct tPlayConstraintFileRecord {
    uint8_t eType;
    uint8_t nConstraintId;
    int8_t nScoreBonus;
    int8_t nScoreBonus2;
    uint16_t eSetTarget;
    int16_t aConditionIndex[PLAY_FILE_CONSTRAINT_CONDITIONS];  // -1 ends the list
};
static_assert(sizeof(tPlayConstraintFileRecord) == 16, "a constraint is 16 bytes");

struct tConditionFileRecord {
    uint8_t eType;
    uint8_t eAttribute;
    uint16_t cData;
    uint16_t eSrcTarget;
    uint16_t eDstTarget;
    uint32_t zbArea;
    float v2BestSpot[2];
    float fHotSpotRadius;
    uint32_t pTestConditionFn;  // the test is bound by type when the playbook is read
};
static_assert(sizeof(tConditionFileRecord) == 28, "a condition is 28 bytes");
