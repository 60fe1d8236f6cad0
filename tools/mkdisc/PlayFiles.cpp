#include "tools/mkdisc/PlayFiles.h"

#include <cstring>
#include <initializer_list>
#include <vector>

#include "Global/src/ai/PlayEngine.h"
#include "Global/src/ai/PlayFile.h"
#include "Global/src/ai/aipuck.h"

const char* const kPlaybookFileNames[NUM_DISC_PLAYBOOKS] = {"ai/plays5.bin", "ai/plays4.bin", "ai/plays3.bin"};

namespace {

// Condition types, as the play engine binds its tests to them.
constexpr uint8_t kZone = 1;
constexpr uint8_t kInsidePositionRadius = 13;
constexpr uint8_t kPlayerHasPuck = 16;
constexpr uint8_t kTeamHasPuck = 20;
constexpr uint8_t kPuckState = 28;
constexpr uint8_t kWinningBy = 39;
constexpr uint8_t kLosingBy = 40;
constexpr uint8_t kCloserToTarget = 44;

// Situations a play is for.
constexpr uint8_t kNoSituation = 0;  // set by the match only

// Targets and team selectors.
constexpr uint16_t kCentre = TG_CENTRE;
constexpr uint16_t kLeftWing = TG_LEFTWINGER;
constexpr uint16_t kRightWing = TG_RIGHTWINGER;
constexpr uint16_t kLeftDefence = TG_LEFTDEFENSE;
constexpr uint16_t kRightDefence = TG_RIGHTDEFENSE;
constexpr uint16_t kGoalie = TG_GOALIE;
constexpr uint16_t kCarrier = TG_CARRIER;
constexpr uint16_t kOpponent = TG_OPPONENT;
constexpr uint16_t kPuck = TG_PUCK;
constexpr uint16_t kThisSide = 2;
constexpr uint16_t kOtherSide = 3;
// How the puck was let go, for the puck-state test.
constexpr uint16_t kAnyShot = RT_SCRIPTS_TEST_SHOT;
constexpr uint16_t kDumped = RT_DUMP;
constexpr uint16_t kKnockedLoose = RT_KNOCKEDLOOSE;

// Zones seen from the side running the playbook: rows 0-7 from behind its
// own net to behind the one it attacks, columns 0-3 from its left.
constexpr uint32_t Rows(int first, int last)
{
    uint32_t bits = 0;
    for (int row = first; row <= last; ++row)
        bits |= 0xFu << (4 * row);
    return bits;
}
constexpr uint32_t Columns(uint32_t rows, std::initializer_list<int> columns)
{
    uint32_t mask = 0;
    for (int row = 0; row < 8; ++row)
        for (int column : columns)
            mask |= 1u << (4 * row + column);
    return rows & mask;
}
// Our end, the neutral zone and theirs split the ice between them.
constexpr uint32_t kOwnEnd = Rows(0, 2);
constexpr uint32_t kNeutralZone = Rows(3, 4);
constexpr uint32_t kTheirEnd = Rows(5, 7);

// The conditions, by index in the file.
enum eCondition {
    C_PUCK_OWN_END,
    C_PUCK_NEUTRAL,
    C_PUCK_THEIR_END,
    C_PUCK_OWN_HALF,
    C_PUCK_PAST_CENTRE,
    C_PUCK_DEEP_OWN,
    C_PUCK_DEEP_THEIRS,
    C_PUCK_THEIR_CORNERS,
    C_PUCK_AT_THE_POINTS,
    C_PUCK_NEAR_OWN_NET,
    C_CARRIER_IN_NEUTRAL,
    C_SKATER_CARRIES,
    C_OPPONENT_CARRIES,
    C_GOALIE_HOLDS,
    C_OPPOSING_GOALIE_HOLDS,
    C_WE_HAVE_IT,
    C_THEY_HAVE_IT,
    C_LOSING,
    C_WINNING,
    C_PUCK_SHOT,
    C_PUCK_DUMPED,
    C_PUCK_KNOCKED_LOOSE,
    NUM_FIXED_CONDITIONS,
    // Then one for each ordered pair of skater roles: the first is at least
    // as near the puck as the second.
    C_FIRST_NEARER = NUM_FIXED_CONDITIONS
};

struct ConditionRow {
    int index;
    uint8_t type;
    uint16_t data;
    uint16_t source;
    uint32_t zones;
    float spotX, spotY, radius;
    uint16_t dest;
};

// Rink points are those of a side attacking +y; the engine turns them for
// the other end.
constexpr ConditionRow kConditions[] = {
    {C_PUCK_OWN_END, kZone, 0, kPuck, kOwnEnd, 0, 0, 0, 0},
    {C_PUCK_NEUTRAL, kZone, 0, kPuck, kNeutralZone, 0, 0, 0, 0},
    {C_PUCK_THEIR_END, kZone, 0, kPuck, kTheirEnd, 0, 0, 0, 0},
    {C_PUCK_OWN_HALF, kZone, 0, kPuck, Rows(0, 3), 0, 0, 0, 0},
    {C_PUCK_PAST_CENTRE, kZone, 0, kPuck, Rows(4, 7), 0, 0, 0, 0},
    {C_PUCK_DEEP_OWN, kZone, 0, kPuck, Rows(0, 1), 0, 0, 0, 0},
    {C_PUCK_DEEP_THEIRS, kZone, 0, kPuck, Rows(6, 7), 0, 0, 0, 0},
    {C_PUCK_THEIR_CORNERS, kZone, 0, kPuck, Columns(Rows(6, 7), {0, 3}), 0, 0, 0, 0},
    {C_PUCK_AT_THE_POINTS, kZone, 0, kPuck, Rows(5, 5), 0, 0, 0, 0},
    {C_PUCK_NEAR_OWN_NET, kInsidePositionRadius, 0, kPuck, 0, 0.0f, -21.0f, 8.0f, 0},
    {C_CARRIER_IN_NEUTRAL, kZone, 0, kCarrier, Rows(2, 5), 0, 0, 0, 0},
    {C_SKATER_CARRIES, kPlayerHasPuck, 0, kCarrier, 0, 0, 0, 0, 0},
    {C_OPPONENT_CARRIES, kPlayerHasPuck, 0, kCarrier | kOpponent, 0, 0, 0, 0, 0},
    {C_GOALIE_HOLDS, kPlayerHasPuck, 0, kGoalie, 0, 0, 0, 0, 0},
    {C_OPPOSING_GOALIE_HOLDS, kPlayerHasPuck, 0, kGoalie | kOpponent, 0, 0, 0, 0, 0},
    {C_WE_HAVE_IT, kTeamHasPuck, 0, kThisSide, 0, 0, 0, 0, 0},
    {C_THEY_HAVE_IT, kTeamHasPuck, 0, kOtherSide, 0, 0, 0, 0, 0},
    {C_LOSING, kLosingBy, 1, 0, 0, 0, 0, 0, 0},
    {C_WINNING, kWinningBy, 1, 0, 0, 0, 0, 0, 0},
    {C_PUCK_SHOT, kPuckState, 0, kAnyShot, 0, 0, 0, 0, 0},
    {C_PUCK_DUMPED, kPuckState, 0, kDumped, 0, 0, 0, 0, 0},
    {C_PUCK_KNOCKED_LOOSE, kPuckState, 0, kKnockedLoose, 0, 0, 0, 0, 0},
};
static_assert(sizeof kConditions / sizeof kConditions[0] == NUM_FIXED_CONDITIONS, "one row a condition");

constexpr bool ConditionsInOrder()
{
    for (int n = 0; n < NUM_FIXED_CONDITIONS; ++n)
        if (kConditions[n].index != n)
            return false;
    return true;
}
static_assert(ConditionsInOrder(), "each condition lies at its own index");

struct ConstraintRow {
    uint8_t type;
    int8_t bonus;   // at the easiest level
    int8_t bonus2;  // at the hardest
    uint16_t role;  // the role the first matched player takes
    std::initializer_list<eCondition> conditions;
};

// Global aborts: a play for a situation ends when the puck changes hands,
// and a play with the puck in somebody's hands when it is shot, dumped or
// knocked loose (a pass keeps it: the puck is let go for a receiver). A
// loose-puck play ends on a carrier only, not on a side's control, which a
// deflected pass keeps a moment after the puck is loose again.
const ConstraintRow kGlobalConstraints[] = {
    {CT_GLOBAL_ABORT_LOOSE_PUCK, 0, 0, 0, {C_SKATER_CARRIES, C_OPPONENT_CARRIES, C_GOALIE_HOLDS, C_OPPOSING_GOALIE_HOLDS}},
    {CT_GLOBAL_ABORT_OWN_PUCK, 0, 0, 0, {C_THEY_HAVE_IT, C_PUCK_SHOT, C_PUCK_DUMPED, C_PUCK_KNOCKED_LOOSE}},
    {CT_GLOBAL_ABORT_THEIR_PUCK, 0, 0, 0, {C_WE_HAVE_IT, C_PUCK_SHOT, C_PUCK_DUMPED, C_PUCK_KNOCKED_LOOSE}},
};

// Play constraints. Every abort covers only places where the play's own
// required constraint fails, so that an aborted play is never the next
// one picked.
enum eConstraint {
    K_NEED_OWN_END,
    K_NEED_NEUTRAL,
    K_NEED_THEIR_END,
    K_ABORT_PAST_CENTRE,
    K_ABORT_OUT_OF_NEUTRAL,
    K_ABORT_OUT_OF_THEIR_END,
    K_CARRIER_TAKES_THE_MIDDLE,
    K_PUCK_IN_THEIR_CORNERS,
    K_PUCK_AT_THE_POINTS,
    K_CHASING_THE_GAME,
    K_PROTECTING_A_LEAD,
    K_DANGER_NEAR_OUR_NET,
    NUM_FIXED_CONSTRAINTS,
    // Then, asked by the decision scripts, one for each skater role: that
    // role is our skater nearest the puck (PlayFiles.h, ePuckChaser).
    K_NEAREST_TO_PUCK = NUM_FIXED_CONSTRAINTS
};

const ConstraintRow kConstraints[] = {
    {CT_REQUIRED, 0, 0, 0, {C_PUCK_OWN_END}},
    {CT_REQUIRED, 0, 0, 0, {C_PUCK_NEUTRAL}},
    {CT_REQUIRED, 0, 0, 0, {C_PUCK_THEIR_END}},
    {CT_ABORT, 0, 0, 0, {C_PUCK_PAST_CENTRE}},
    {CT_ABORT, 0, 0, 0, {C_PUCK_DEEP_OWN, C_PUCK_DEEP_THEIRS}},
    {CT_ABORT_TOO, 0, 0, 0, {C_PUCK_OWN_HALF}},
    {CT_OPTIONAL, 0, 0, kCentre, {C_CARRIER_IN_NEUTRAL}},
    {CT_OPTIONAL, 10, 20, 0, {C_PUCK_THEIR_END, C_PUCK_THEIR_CORNERS}},
    {CT_OPTIONAL, 10, 15, 0, {C_PUCK_AT_THE_POINTS}},
    {CT_OPTIONAL, 5, 10, 0, {C_LOSING}},
    {CT_OPTIONAL, 5, 10, 0, {C_WINNING}},
    {CT_OPTIONAL, 5, 15, 0, {C_PUCK_NEAR_OWN_NET}},
};
static_assert(sizeof kConstraints / sizeof kConstraints[0] == NUM_FIXED_CONSTRAINTS, "one row a constraint");
static_assert(K_NEAREST_TO_PUCK == PLAYBOOK_NEAREST_TO_PUCK, "the scripts ask the nearest by this index");

// The skater roles in the order of ePuckChaser, and which of them a side of
// five, four and three skaters fields.
constexpr uint16_t kSkaterRoles[NUM_PUCK_CHASERS] = {kCentre, kLeftWing, kRightWing, kLeftDefence, kRightDefence};
constexpr bool kRoleFielded[NUM_DISC_PLAYBOOKS][NUM_PUCK_CHASERS] = {
    {true, true, true, true, true},
    {true, true, false, true, true},
    {true, false, false, true, true},
};

int NearerCondition(int first, int second)
{
    return C_FIRST_NEARER + first * (NUM_PUCK_CHASERS - 1) + (second < first ? second : second - 1);
}

struct PlayRow {
    ePlaybookPlay id;
    uint8_t type;
    int8_t score;
    float expire;  // seconds
    std::initializer_list<eConstraint> constraints;
};

const PlayRow kPlays[] = {
    // The match's own plays. The faceoff and creation plays are for no
    // situation, so no pick chooses them; they outlast any stoppage, so that
    // nobody changes roles before the puck is dropped (the side drops the
    // faceoff play itself once the faceoff is over). The shootout and fight
    // plays last until the match sets the next one.
    {PLAY_FACEOFF, kNoSituation, 1, 30.0f, {}},
    {PLAY_TEAM_CREATED, kNoSituation, 1, 30.0f, {}},
    {PLAY_SHOOTOUT_SHOOT, PLAY_TYPE_NEVER_ABORTED, 1, 30.0f, {}},
    {PLAY_SHOOTOUT_DEFEND, PLAY_TYPE_NEVER_ABORTED, 1, 30.0f, {}},
    {PLAY_FIGHT, PLAY_TYPE_NEVER_ABORTED, 1, 60.0f, {}},
    // Loose puck.
    {PLAY_LOOSE_CHASE, PLAY_TYPE_LOOSE_PUCK, 10, 3.0f, {}},
    {PLAY_LOOSE_OWN_END, PLAY_TYPE_LOOSE_PUCK | PLAY_TYPE_GOALIE_IN_NET, 10, 3.0f,
     {K_NEED_OWN_END, K_DANGER_NEAR_OUR_NET, K_ABORT_PAST_CENTRE}},
    // Our puck.
    {PLAY_BREAKOUT, PLAY_TYPE_OWN_PUCK, 10, 6.0f, {K_NEED_OWN_END, K_ABORT_PAST_CENTRE}},
    {PLAY_RUSH, PLAY_TYPE_OWN_PUCK, 10, 5.0f, {K_NEED_NEUTRAL, K_CARRIER_TAKES_THE_MIDDLE, K_ABORT_OUT_OF_NEUTRAL}},
    {PLAY_CYCLE, PLAY_TYPE_OWN_PUCK, 10, 6.0f, {K_NEED_THEIR_END, K_PUCK_IN_THEIR_CORNERS, K_ABORT_OUT_OF_THEIR_END}},
    {PLAY_POINT_SHOT, PLAY_TYPE_OWN_PUCK, 8, 5.0f,
     {K_NEED_THEIR_END, K_PUCK_AT_THE_POINTS, K_CHASING_THE_GAME, K_ABORT_OUT_OF_THEIR_END}},
    // Their puck: the best of these is always taken.
    {PLAY_FORECHECK, PLAY_TYPE_THEIR_PUCK, 10, 4.0f, {K_NEED_THEIR_END, K_CHASING_THE_GAME, K_ABORT_OUT_OF_THEIR_END}},
    {PLAY_TRAP, PLAY_TYPE_THEIR_PUCK, 10, 4.0f, {K_NEED_NEUTRAL, K_PROTECTING_A_LEAD, K_ABORT_OUT_OF_NEUTRAL}},
    {PLAY_DEFEND_ZONE, PLAY_TYPE_THEIR_PUCK, 12, 5.0f, {K_NEED_OWN_END, K_ABORT_PAST_CENTRE}},
    {PLAY_BACKCHECK, PLAY_TYPE_THEIR_PUCK, 1, 3.0f, {}},
    // The hockey school's: for no situation, lasting the whole lesson.
    {PLAY_SCHOOL_FAKE_SHOT, kNoSituation, 1, 30.0f, {}},
    {PLAY_SCHOOL_FAKE_SHOT_PASS, kNoSituation, 1, 30.0f, {}},
    {PLAY_SCHOOL_DEKE, kNoSituation, 1, 30.0f, {}},
    {PLAY_SCHOOL_GUARD_PUCK, kNoSituation, 1, 30.0f, {}},
};
static_assert(sizeof kPlays / sizeof kPlays[0] == NUM_DISC_PLAYS, "one row a play");


// A side a skater or two short forechecks less and sits back more.
int8_t ScoreFor(const PlayRow& play, int set)
{
    if (play.id == PLAY_FORECHECK)
        return static_cast<int8_t>(play.score - 2 * set);
    if (play.id == PLAY_TRAP)
        return static_cast<int8_t>(play.score + 2 * set);
    return play.score;
}

tPlayFileRecord PlayRecord(const PlayRow& row, int set)
{
    tPlayFileRecord r;
    std::memset(&r, 0, sizeof r);
    r.ePlayId = row.id;
    r.eType = row.type;
    r.ePlaySet = static_cast<uint8_t>(set);
    r.nScore = ScoreFor(row, set);
    r.nTimesRun = 0;
    r.fExpireTime = row.expire;
    int n = 0;
    for (eConstraint c : row.constraints)
        r.aConstraintIndex[n++] = static_cast<int16_t>(c);
    for (; n < PLAY_FILE_PLAY_CONSTRAINTS; ++n)
        r.aConstraintIndex[n] = -1;
    return r;
}

tPlayConstraintFileRecord ConstraintRecord(const ConstraintRow& row, int id)
{
    tPlayConstraintFileRecord r;
    std::memset(&r, 0, sizeof r);
    r.eType = row.type;
    r.nConstraintId = static_cast<uint8_t>(id);
    r.nScoreBonus = row.bonus;
    r.nScoreBonus2 = row.bonus2;
    r.eSetTarget = row.role;
    int n = 0;
    for (eCondition c : row.conditions)
        r.aConditionIndex[n++] = static_cast<int16_t>(c);
    for (; n < PLAY_FILE_CONSTRAINT_CONDITIONS; ++n)
        r.aConditionIndex[n] = -1;
    return r;
}

tConditionFileRecord ConditionRecord(const ConditionRow& row)
{
    tConditionFileRecord r;
    std::memset(&r, 0, sizeof r);
    r.eType = row.type;
    r.cData = row.data;
    r.eSrcTarget = row.source;
    r.eDstTarget = row.dest;
    r.zbArea = row.zones;
    r.v2BestSpot[0] = row.spotX;
    r.v2BestSpot[1] = row.spotY;
    r.fHotSpotRadius = row.radius;
    return r;
}

void PutPlay(Bytes& b, const tPlayFileRecord& r)
{
    PutU32(b, static_cast<uint32_t>(r.ePlayId));
    PutU8(b, r.eType);
    PutU8(b, r.ePlaySet);
    PutU8(b, static_cast<uint8_t>(r.nScore));
    PutU8(b, r.nTimesRun);
    PutF32(b, r.fExpireTime);
    for (uint32_t matched : r.aMatchedPlayer)
        PutU32(b, matched);
    for (int16_t index : r.aConstraintIndex)
        PutU16(b, static_cast<uint16_t>(index));
}

void PutConstraint(Bytes& b, const tPlayConstraintFileRecord& r)
{
    PutU8(b, r.eType);
    PutU8(b, r.nConstraintId);
    PutU8(b, static_cast<uint8_t>(r.nScoreBonus));
    PutU8(b, static_cast<uint8_t>(r.nScoreBonus2));
    PutU16(b, r.eSetTarget);
    for (int16_t index : r.aConditionIndex)
        PutU16(b, static_cast<uint16_t>(index));
}

void PutCondition(Bytes& b, const tConditionFileRecord& r)
{
    PutU8(b, r.eType);
    PutU8(b, r.eAttribute);
    PutU16(b, r.cData);
    PutU16(b, r.eSrcTarget);
    PutU16(b, r.eDstTarget);
    PutU32(b, r.zbArea);
    PutF32(b, r.v2BestSpot[0]);
    PutF32(b, r.v2BestSpot[1]);
    PutF32(b, r.fHotSpotRadius);
    PutU32(b, r.pTestConditionFn);
}

}  // namespace

Bytes MakePlaybook(int set)
{
    std::vector<tConditionFileRecord> conditions;
    for (const ConditionRow& row : kConditions)
        conditions.push_back(ConditionRecord(row));
    for (int first = 0; first < NUM_PUCK_CHASERS; ++first)
        for (int second = 0; second < NUM_PUCK_CHASERS; ++second) {
            if (second == first)
                continue;
            ConditionRow row{};
            row.type = kCloserToTarget;
            row.data = kPuck;
            row.source = kSkaterRoles[first];
            row.dest = kSkaterRoles[second];
            conditions.push_back(ConditionRecord(row));
        }

    std::vector<tPlayConstraintFileRecord> globals;
    int id = 0;
    for (const ConstraintRow& row : kGlobalConstraints)
        globals.push_back(ConstraintRecord(row, id++));
    std::vector<tPlayConstraintFileRecord> constraints;
    for (const ConstraintRow& row : kConstraints)
        constraints.push_back(ConstraintRecord(row, id++));
    // Nearest of those the side fields: nearer than each of the others.
    for (int role = 0; role < NUM_PUCK_CHASERS; ++role) {
        tPlayConstraintFileRecord r = ConstraintRecord(ConstraintRow{CT_ON_REQUEST, 0, 0, 0, {}}, id++);
        int n = 0;
        for (int other = 0; other < NUM_PUCK_CHASERS; ++other)
            if (other != role && kRoleFielded[set][other])
                r.aConditionIndex[n++] = static_cast<int16_t>(NearerCondition(role, other));
        constraints.push_back(r);
    }

    tPlayFileHeader header;
    std::memset(&header, 0, sizeof header);
    // The tag is never read; it names the book for whoever looks at the file.
    const char tag[PLAY_FILE_TAG_SIZE + 1] = {'P', 'L', 'A', 'Y', 'S', static_cast<char>('5' - set), 0, 0, 0};
    std::memcpy(header.aTag, tag, PLAY_FILE_TAG_SIZE);
    header.nNumPlays = NUM_DISC_PLAYS;
    header.nNumGlobalConstraints = static_cast<uint16_t>(globals.size());
    header.nNumConstraints = static_cast<uint16_t>(constraints.size());
    header.nNumConditions = static_cast<uint16_t>(conditions.size());

    Bytes b;
    PutBytes(b, header.aTag, sizeof header.aTag);
    PutU16(b, header.nNumPlays);
    PutU16(b, header.nNumGlobalConstraints);
    PutU16(b, header.nNumConstraints);
    PutU16(b, header.nNumConditions);
    for (const PlayRow& row : kPlays)
        PutPlay(b, PlayRecord(row, set));
    for (const tPlayConstraintFileRecord& r : globals)
        PutConstraint(b, r);
    for (const tPlayConstraintFileRecord& r : constraints)
        PutConstraint(b, r);
    for (const tConditionFileRecord& r : conditions)
        PutCondition(b, r);
    return b;
}

void AddPlayFiles(DiscBuilder& disc)
{
    for (int set = 0; set < NUM_DISC_PLAYBOOKS; ++set)
        disc.Add(kPlaybookFileNames[set], MakePlaybook(set));
}
