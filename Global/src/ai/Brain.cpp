/*
 * Runs the byte-coded decision scripts that choose what a computer player does next. Update gets
 * the player's image from the play engine and RunImage walks it from the top, with TestCondition
 * answering its branches, until an instruction ends the run, mostly through PickIdea, which draws
 * one of the listed ideas and sets the player's action. What must outlast a run, such as the place
 * of a wait, the return stack and the idea list, is kept in the player; the members of tBrain
 * mainly serve the run at hand, one player at a time. The first fault stops a run.
 */
#include "Global/src/ai/Brain.h"

#include "Global/src/ai/AIScripts.h"
#include "Global/src/ai/FightManager.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/PlayEngine.h"
#include "Global/src/ai/SmackCodes.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/handling.h"
#include "Global/src/ai/player.h"
#include "Global/src/ai/plogic.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/zones/PositionTable.h"
#include "bWare/inc/bFile.h"

// Indexed by tSmackAction, so the order must follow that enum. A negative entry makes PickIdea
// leave the desire clock alone for that idea.
const float fSmackActionDurations[NUM_SMACK_ACTIONS] = {
    1.0f,  -1.0f, -1.0f, 0.1f,  -1.0f, 0.5f,  -1.0f, -1.0f, -1.0f, -1.0f, 0.5f,  -1.0f,
    0.1f,  0.1f,  0.1f,  0.1f,  0.1f,  0.1f,  0.1f,  0.5f,  -1.0f, -1.0f, -1.0f, -1.0f,
    -1.0f, 0.1f,  0.5f,  -1.0f, 0.5f,  0.1f,  -1.0f, -1.0f, -1.0f, -1.0f, -1.0f,
};

tBrain* pBrain = nullptr;

namespace {

using namespace smack;

// The byte units of rink coordinates: +-50 reaches the side boards, +-100
// the end boards.
constexpr float X_UNIT = 0.23316f;
// An operand of 50 in x comes to 11.658 and one of 100 in y to 27.432.
constexpr float Y_UNIT = 0.27432f;

// Byte offsets of each position's entry in a position switch table, which
// lists centre, left wing, right wing, left defence, right defence, goalie.
constexpr int16_t posjumpindexes[6] = {0, 6, 8, 2, 4, 10};

// A player this close to his spot has arrived.
constexpr float ARRIVED_DISTANCE = 1.0f;

// A tree is walked top to bottom in a few hundred instructions; a run this
// long is going round a loop and would hold the frame for ever.
constexpr int MAX_STEPS_PER_RUN = 4096;

// Finds a loaded image by its address, to name it in a fault report. The file names list the
// playbooks first, hence the offset NUM_PLAYBOOKS + i. An image that is none of the loaded ones
// gets a general name.
const char* ImageName(const uint8_t* image)
{
    for (int i = 0; i < NUM_PLAYBOOKS; ++i) {
        int size = 0;
        if (GetSmackData(i, &size) == image)
            return AIScriptFileNames[NUM_PLAYBOOKS + i];
    }
    return "decision script";
}

using plogic::CurrentPressure;
using plogic::Planar;
using plogic::PressureLevel;
using plogic::ZoneOf;

// Where the scripts see the puck: its carrier's zone, else the loose puck's
// own (which lags a metre at the lines). Without a puck they see it at
// centre ice, where it will be dropped.
int PuckZone()
{
    if (pPuck == nullptr)
        return GetZoneFromV2(bVector2(0.0f, 0.0f));
    if (pPuck->pOwner != nullptr)
        return ZoneOf(*pPuck->pOwner);
    return pPuck->m_nZone;
}

const tGameSettings* Settings()
{
    const cDBGame* db = cDBGame::mDBGameInstance;
    return db != nullptr ? db->mGameSettings : nullptr;
}

// The difficulty a chance is scaled by. In a fight of a regular match the
// fighting setting is added to the side's level, so that fights can be made
// easier or harder on their own, unless the side plays at the top levels.
int ChanceLevel(const tTeam& side)
{
    int level = side.GetDifficultyLevel();
    if (tGame::ePlaySubState != PSS_FIGHT || RegularMatch() == nullptr ||
        level >= static_cast<int>(gDifficultyLevelReduceUsersAI))
        return level;
    const tGameSettings* settings = Settings();
    level += settings != nullptr ? settings->advanced.fightingDifficulty : 0;
    // The sum is kept between 1 and gDifficultyLevelMax: level 2 with a setting of -4 comes to -2
    // and counts as 1.
    if (level < 1)
        return 1;
    return level > gDifficultyLevelMax ? gDifficultyLevelMax : level;
}

void StopClock(tClock* clock)
{
    if (clock != nullptr)
        clock->Stop();
}

}  // namespace

// Without a play engine the image is null, and RunImage then decides with an empty idea list.
int tBrain::Update(tPlayer* player)
{
    if (player == nullptr)
        return 0;
    int size = 0;
    const uint8_t* image = pPlayEngine != nullptr ? pPlayEngine->GetSmack(player, &size) : nullptr;
    return RunImage(player, image, size);
}

// Returns -1 when the run settled an action for the player, and 0 when he keeps the one he had: no
// player, no side, an unknown instruction or a fault.
int tBrain::RunImage(tPlayer* player, const uint8_t* image, int size)
{
    if (player == nullptr)
        return 0;
    tPlayer& p = *player;
    m_pSkater = player;
    m_pTeam = player->m_pTeam;
    m_pBinary = image;
    m_nBinarySize = image != nullptr && size > 0 ? size : 0;
    m_pLocalPC = image;
    m_bReachedLeaf = 0;
    m_pFault = nullptr;
    if (m_nBinarySize == 0) {
        // With no ideas listed, PickIdea falls back on skating to the desired spot, or waiting
        // once there. This path comes before the check for a side, so it must work without one.
        p.m_nNumberIdeas = 0;
        PickIdea();
        return -1;
    }
    // Every script asks about his side.
    if (m_pTeam == nullptr)
        return 0;

    for (int step = 0; step < MAX_STEPS_PER_RUN && m_pFault == nullptr; ++step) {
        // The address of the instruction itself. A wait stores it as the place to resume, so that
        // the next run meets the same instruction and tests it again.
        const uint8_t* const at = m_pLocalPC;
        unsigned op = 0;
        if (!ReadByte(op))
            break;
        unsigned a = 0, b = 0;
        int x = 0, y = 0;
        switch (op) {
        case OP_DEST:
        case OP_DEST_MIRROR:
            if (ReadSigned(x) && ReadSigned(y)) {
                // The mirrored form turns the point about centre ice for a side attacking down:
                // operands 20 and 50 give (4.66, 13.72) for one side and (-4.66, -13.72) for the
                // other. The plain form names the same spot for both.
                const float mirror = op == OP_DEST_MIRROR && Direction() == -1 ? -1.0f : 1.0f;
                p.m_vDesiredXY = bVector2(mirror * X_UNIT * static_cast<float>(x),
                                          mirror * Y_UNIT * static_cast<float>(y));
            }
            break;
        case OP_SKIP2:
        case OP_SKIP3:
            // The operand is not used but must be consumed, or it would be run as the next
            // instruction.
            ReadByte(a);
            break;
        case OP_END:
            // Ideas left from an earlier run must not be drawn from when this one came to no leaf.
            // After a leaf the list stands as the script has filled it.
            if (!m_bReachedLeaf) {
                p.m_nNumberIdeas = 0;
                StopClock(p.m_pDesireClock);
            }
            // The script got to its end, so no wait is pending and the next run enters its leaf
            // from the top.
            p.m_pBrainPC = nullptr;
            PickIdea();
            return -1;
        case OP_CALL:
            if (!ReadWord(a))
                break;
            if (p.m_nBrainReturnStackIndex < 0 || p.m_nBrainReturnStackIndex >= tPerson::BRAIN_STACK_DEPTH) {
                Fault("calls nest deeper than the return stack");
                break;
            }
            // Both offset bytes have been read by now, so the stored address is that of the
            // instruction after the call.
            p.m_aBrainReturnStack[p.m_nBrainReturnStackIndex++] = m_pLocalPC;
            JumpTo(a);
            break;
        case OP_JUMP:
            if (ReadWord(a))
                JumpTo(a);
            break;
        case OP_IF:
            Do_IF(0);
            break;
        case OP_IFNOT:
            Do_IF(-1);
            break;
        case OP_LEAF:
            // The first leaf of a run decides whether the player goes on
            // waiting where he waited last time.
            if (m_bReachedLeaf)
                break;
            m_bReachedLeaf = 1;
            // Resuming needs a stored place, the same leaf as last time and an address within this
            // image, since the player may have been given another script meanwhile. The idea list
            // and the return stack are not reset on this path.
            if (p.m_pBrainPC != nullptr && m_pLocalPC == p.m_pTopOfLeaf && InImage(p.m_pBrainPC)) {
                m_pLocalPC = p.m_pBrainPC;
                break;
            }
            // A fresh start of the leaf: nothing remains to return to, and the ideas must be
            // listed anew. The desire clock is stopped only if the leaf has changed; coming back
            // to the same one lets it run on.
            p.m_nBrainReturnStackIndex = 0;
            p.m_nNumberIdeas = 0;
            if (p.m_pTopOfLeaf != m_pLocalPC) {
                StopClock(p.m_pDesireClock);
                p.m_pTopOfLeaf = m_pLocalPC;
            }
            break;
        case OP_WAIT_AT:
            // Until he is near the spot, each run ends here with a new draw from his ideas. Once
            // he has arrived, the script goes on behind this instruction in the same run.
            if (!p.NearPoint(p.m_vDesiredXY, fLooseTolerance)) {
                p.m_pBrainPC = at;
                PickIdea();
                return -1;
            }
            StopClock(p.m_pDesireClock);
            break;
        case OP_SWITCH_PLAY: {
            // A side between plays runs the faceoff branch.
            const tPlay* play = m_pTeam->m_pCurrentPlay;
            const int id = play != nullptr ? play->ePlayId : 0;
            if (id < 0)
                Fault("the play has no entry in a play switch");
            else
                TableJump(static_cast<unsigned>(id));
            break;
        }
        case OP_SWITCH_POSITION: {
            // The extra attacker and a player without a position take the
            // centre's branch: the table has none of their own.
            const int position = p.m_ePosition >= pCentre && p.m_ePosition <= pGoal ? p.m_ePosition : pCentre;
            // The offsets are in bytes and TableJump counts entries of two bytes, so they are
            // halved: position number 1 has offset 6 and takes entry 3.
            TableJump(static_cast<unsigned>(posjumpindexes[position] / 2));
            break;
        }
        case OP_RANDOM2:
        case OP_RANDOM3:
        case OP_RANDOM4: {
            // The number of entries comes from the opcode, 2 for OP_RANDOM2 up to 4 for
            // OP_RANDOM4, so the three must keep consecutive values.
            const int entries = 2 + static_cast<int>(op - OP_RANDOM2);
            TableJump(static_cast<unsigned>(GameRandomDebug(entries, __FILE__, __LINE__)));
            break;
        }
        case OP_RETURN:
            if (p.m_nBrainReturnStackIndex <= 0) {
                // Off the top of the tree: walk it again from the start.
                m_pLocalPC = m_pBinary;
                // Forgetting the leaf makes the next one count as the first of the run and start
                // afresh, rather than resume at a stored wait.
                m_bReachedLeaf = 0;
                p.m_pTopOfLeaf = nullptr;
            } else if (p.m_nBrainReturnStackIndex > tPerson::BRAIN_STACK_DEPTH) {
                Fault("calls nest deeper than the return stack");
            } else {
                // Return addresses are plain pointers kept in the player from run to run, so one
                // may belong to an image he no longer uses; it is checked before it is followed.
                const uint8_t* back = p.m_aBrainReturnStack[--p.m_nBrainReturnStackIndex];
                if (!InImage(back))
                    Fault("a return leaves the image");
                else
                    m_pLocalPC = back;
            }
            break;
        case OP_NOP:
        case OP_NOP_1C:
            break;
        case OP_IDEAS:
            ReadIdeas(false);
            break;
        case OP_WEIGHTED_IDEAS:
            ReadIdeas(true);
            break;
        case OP_ATTACK_TARGET:
            if (ReadByte(a))
                p.m_pAttackTarget = Opponent(a);
            break;
        case OP_BLOCK_CLOCK:
            // The operand is in tenths: 25 sets the clock to 2.5, and the longest a byte can give
            // is 25.5.
            if (ReadByte(a))
                RestartClock(p.m_pBlockClock, static_cast<float>(a) / 10.0f);
            break;
        case OP_GUARD_TARGETS:
            if (ReadByte(a) && ReadByte(b)) {
                p.m_pGuardTarget = Opponent(a);
                p.m_pGuardTargetSec = Opponent(b);
            }
            break;
        case OP_PASS_TARGET:
            if (ReadByte(a))
                p.m_pPassTarget = Mate(a);
            break;
        case OP_ONETIMER_TARGET:
            if (ReadByte(a)) {
                // The man he passes to learns whom to feed for the
                // one-timer.
                p.m_pOneTimerPassTarget = Mate(a);
                // Needs the pass target set beforehand, as OP_PASS_TARGET does; without one, only
                // the player's own one-timer target changes.
                if (p.m_pPassTarget != nullptr)
                    p.m_pPassTarget->m_pPassTarget = Mate(a);
            }
            break;
        case OP_TIMED_IDEA:
            if (!ReadByte(a))
                break;
            RestartClock(p.m_pSmackClock, static_cast<float>(a) / 10.0f);
            PickIdea();
            // Stores the address behind this instruction, unlike the waits: resuming here again
            // would restart the clock on every run.
            p.m_pBrainPC = m_pLocalPC;
            return -1;
        case OP_WAIT_CLOCK:
            if (ClockRunning(p.m_pSmackClock)) {
                p.m_pBrainPC = at;
                // The action is set directly, without PickIdea, so the idea list is left alone and
                // no desire clock is started while he waits.
                p.m_eCurrentSmackAction = actWAIT;
                return -1;
            }
            StopClock(p.m_pDesireClock);
            p.m_nNumberIdeas = 0;
            m_eBrainIdea = actWAIT;
            break;
        case OP_SWITCH_PUCK_ZONE: {
            int zone = PuckZone();
            // Must come before the remapping, which uses the zone as an array index.
            if (zone < 0 || zone >= NUM_RINK_ZONES) {
                Fault("the puck's zone is outside the rink");
                break;
            }
            // A side attacking down sees the rink turned round, so one table serves both
            // directions.
            if (Direction() == -1)
                zone = zremap_direction[zone];
            TableJump(static_cast<unsigned>(zone));
            break;
        }
        default:
            // A byte the interpreter does not know ends the run; the player
            // keeps his last idea.
            return 0;
        }
    }
    // The other ways out of the loop either return or set a fault, so no fault here means that the
    // step limit was used up.
    if (m_pFault == nullptr)
        Fault("runs in a loop without choosing an idea");
    ReportFault();
    return 0;
}

// Tests the condition that follows and reads the jump offset behind it. With sense 0 (OP_IF) the
// jump is taken when the condition fails, with -1 (OP_IFNOT) when it holds; otherwise the script
// goes on behind the offset. COND_ALWAYS_JUMP jumps for either sense, for questions that have no
// answer, such as the holder of a loose puck.
void tBrain::Do_IF(int sense)
{
    const tOutcome outcome = TestCondition();
    if (m_pFault != nullptr || outcome == COND_UNKNOWN)
        return;
    unsigned offset = 0;
    if (!ReadWord(offset))
        return;
    const bool holds = outcome == COND_TRUE;
    const bool jump = outcome == COND_ALWAYS_JUMP || (sense == 0 ? !holds : holds);
    if (jump)
        JumpTo(offset);
}

// Reads a condition code with its operands and answers it for the current player. The operands
// must be consumed before any early answer, because Do_IF reads the jump offset from where this
// leaves off.
tBrain::tOutcome tBrain::TestCondition()
{
    tPlayer& p = *m_pSkater;
    const auto answer = [](bool holds) { return holds ? COND_TRUE : COND_FALSE; };
    unsigned code = 0, a = 0, b = 0;
    int x = 0, y = 0, r = 0;
    if (!ReadByte(code))
        return COND_FALSE;
    switch (code) {
    case CC_AWAY:
        return answer(m_pTeam == pAway);
    case CC_CHANCE: {
        if (!ReadSigned(x) || !ReadSigned(y))
            return COND_FALSE;
        const int roll = GameRandomDebug(100, __FILE__, __LINE__);
        // The chance moves from x towards y with the level and reaches y at 20: with x 20, y 60
        // and level 10 it is 20 + 40 * 10 / 20 = 40, so a roll below 40 holds. Multiplying before
        // dividing matters, as level / 20 alone would be 0 for levels under 20.
        return answer(roll < x + (y - x) * ChanceLevel(*m_pTeam) / 20);
    }
    case CC_PERCENT:
        if (!ReadByte(a))
            return COND_FALSE;
        return answer(GameRandomDebug(100, __FILE__, __LINE__) < static_cast<int>(a));
    case CC_CARRIER_PRESSURE: {
        if (!ReadByte(a))
            return COND_FALSE;
        tPlayer* carrier = pPuck != nullptr ? pPuck->pOwner : nullptr;
        // Compares the pressure value itself and holds below the operand, whereas CC_PRESSURE
        // compares its level and holds at or above it. With no carrier it is false.
        return answer(carrier != nullptr && CurrentPressure(*carrier) < static_cast<float>(a));
    }
    case CC_PUCK_HOLDER: {
        if (!ReadByte(a))
            return COND_FALSE;
        const tPlayer* holder = nullptr;
        // During a pass the man it is meant for already counts as the holder.
        if (pPuck != nullptr)
            holder = pPuck->pOwner != nullptr ? pPuck->pOwner
                     : pPuck->IsPassInProgress() ? pPuck->m_pPassTarget
                                                 : nullptr;
        if (holder == nullptr || a > static_cast<unsigned>(pGoal))
            return COND_ALWAYS_JUMP;
        return answer(holder->m_ePosition == static_cast<int>(a));
    }
    case CC_HOME:
        return answer(m_pTeam == pHome);
    case CC_HAS_PUCK:
        return answer(p.HasPuck());
    case CC_ZONE:
        return answer(ZoneInList(ZoneOf(p)));
    case CC_NEAR: {
        if (!ReadSigned(x) || !ReadSigned(y) || !ReadSigned(r))
            return COND_FALSE;
        float distance = 0.0f;
        // Called for the distance it writes, not for its result. The point is not mirrored by
        // direction, and the radius is in X_UNIT: 10 reaches about 2.33. A radius of 0 or less
        // cannot hold.
        p.NearPoint(bVector2(X_UNIT * static_cast<float>(x), Y_UNIT * static_cast<float>(y)), 0.0f, &distance);
        return answer(distance < X_UNIT * static_cast<float>(r));
    }
    case CC_GOALIE_PULLED:
        return answer(m_pTeam->m_eIsGoaliePulled != GPR_IN_NET);
    case CC_POSITION:
        if (!ReadByte(a))
            return COND_FALSE;
        return answer(p.m_ePosition == static_cast<int>(a));
    case CC_WRAPAROUND: {
        unsigned short face = 0;
        int hands = 0;
        return answer(p.ShouldWrapAround(face, hands) != nullptr);
    }
    case CC_MATE_WAITING:
    case CC_MATE_ACTIVE:
    case CC_MATE_SUPER_ACTIVE:
    case CC_MATE_DEACTIVE: {
        if (!ReadByte(a))
            return COND_FALSE;
        const tPlayer* mate = Mate(a);
        // With nobody in that position the jump is taken for either sense; CC_MATE_DOWN below
        // answers false instead.
        if (mate == nullptr)
            return COND_ALWAYS_JUMP;
        // The status is the code's distance from CC_MATE_WAITING, so the four codes must stay
        // consecutive and in the order of the status values.
        return answer(mate->m_eSkillPlayerStatus == static_cast<int>(code - CC_MATE_WAITING));
    }
    case CC_MATE_DOWN: {
        if (!ReadByte(a))
            return COND_FALSE;
        const tPlayer* mate = Mate(a);
        return answer(mate != nullptr && mate->IsDown());
    }
    case CC_PRESSURE:
        if (!ReadByte(a))
            return COND_FALSE;
        return answer(PressureLevel(CurrentPressure(p)) >= static_cast<int>(a));
    case CC_PUCK_ZONE:
        return answer(ZoneInList(PuckZone()));
    case CC_PUCK_SUBZONE: {
        // The operand is read first, so that even without a puck the jump offset is the next thing
        // to read.
        if (!ReadByte(a) || pPuck == nullptr)
            return COND_FALSE;
        unsigned mask = a;
        if (Direction() == -1) {
            // Seen from the other end top is bottom and left is right.
            if (mask & (szTop | szBottom))
                mask ^= szTop | szBottom;
            if (mask & (szLeft | szRight))
                mask ^= szLeft | szRight;
        }
        const bVector4& at = pPuck->Current().v4Position;
        // Position and zone must come from the same source: for a carried puck both are the
        // carrier's, as in PuckZone.
        const bVector2 where = pPuck->pOwner != nullptr ? Planar(*pPuck->pOwner) : bVector2(at.x, at.y);
        return answer(CheckSubZone(where, PuckZone(), static_cast<unsigned char>(mask)));
    }
    case CC_LAST_RECEIVER: {
        if (!ReadByte(a))
            return COND_FALSE;
        const tPlayer* receiver = m_pTeam->m_pLastPassReceiver;
        return answer((receiver != nullptr ? receiver->m_ePosition : pNoPosition) == static_cast<int>(a));
    }
    case CC_ATTACKING_DOWN:
        return answer(Direction() == -1);
    case CC_ATTACKING_UP:
        return answer(Direction() == 1);
    case CC_NEVER:
        return COND_ALWAYS_JUMP;
    case CC_SKILL: {
        if (!ReadByte(a))
            return COND_FALSE;
        const tGameSettings* settings = Settings();
        return answer(settings != nullptr && settings->skillLevel == a);
    }
    case CC_CONSTRAINT:
        if (!ReadByte(a) || !ReadWord(b))
            return COND_FALSE;
        return answer(pPlayEngine != nullptr &&
                      pPlayEngine->TestConstraint(static_cast<unsigned char>(a), static_cast<int>(b)));
    case CC_FIGHTER_BLOCKING:
    case CC_FIGHTER_DODGING:
    case CC_FIGHTER_GRABBING:
    case CC_FIGHTER_PUNCHING: {
        if (!ReadByte(a))
            return COND_FALSE;
        const tPlayer* fighter = Fighter(a);
        // Only the other side's fighter can be missing here, as Fighter(0) is the player himself.
        if (fighter == nullptr)
            return COND_FALSE;
        switch (code) {
        case CC_FIGHTER_BLOCKING:
            return answer(fighter->IsBlocking());
        case CC_FIGHTER_DODGING:
            return answer(fighter->IsDodging());
        case CC_FIGHTER_GRABBING:
            return answer(fighter->IsGrabbing());
        default:
            return answer(fighter->IsPunching(false));
        }
    }
    default:
        return COND_UNKNOWN;
    }
}

// Tells whether the zone is in the list at the reading position. The listed zones are turned for a
// side attacking down, not the one passed in, so callers hand over the zone as it lies on the
// rink.
bool tBrain::ZoneInList(int zone)
{
    bool found = false;
    for (;;) {
        unsigned entry = 0;
        if (!ReadByte(entry))
            return false;
        unsigned listed = entry & LIST_VALUE;
        if (listed >= NUM_RINK_ZONES) {
            Fault("a zone list names a zone outside the rink");
            return false;
        }
        if (Direction() == -1)
            listed = zremap_direction[listed];
        // A match does not end the loop: the rest of the list must be consumed, since the jump
        // offset stands behind it. The entry marked LIST_END is itself part of the list.
        found = found || static_cast<int>(listed) == zone;
        if (entry & LIST_END)
            return found;
    }
}

// Reads an idea list into the player. It is gathered in a local array and copied once complete, so
// a damaged list leaves his former ideas as they were. Without weights each idea counts 100, which
// makes them equally weighted.
void tBrain::ReadIdeas(bool weighted)
{
    tIdea ideas[tPerson::MAX_IDEAS];
    int count = 0;
    for (;;) {
        unsigned entry = 0, weight = 100;
        if (!ReadByte(entry) || (weighted && !ReadByte(weight)))
            return;
        const unsigned idea = entry & LIST_VALUE;
        if (idea >= NUM_SMACK_ACTIONS) {
            Fault("an idea list names an idea that does not exist");
            return;
        }
        // Checked before the entry is stored, so a list may fill the array but not write past it.
        if (count == tPerson::MAX_IDEAS) {
            Fault("an idea list holds more than six ideas");
            return;
        }
        ideas[count].Idea = static_cast<tSmackAction>(idea);
        ideas[count].Weight = static_cast<uint16_t>(weight);
        ++count;
        if (entry & LIST_END)
            break;
    }
    tPlayer& p = *m_pSkater;
    p.m_nNumberIdeas = count;
    for (int i = 0; i < count; ++i)
        p.m_aIdeas[i] = ideas[i];
}

// Draws one of the player's ideas by weight, makes it his action and starts its clock. Ideas that
// cannot be carried out now are weighted out first.
void tBrain::PickIdea()
{
    tPlayer* player = m_pSkater;
    // Nothing is decided while the clock is stopped, except in fights and
    // hockey-school lessons, which run without it.
    const bool clockRunning = tGame::pGameClock != nullptr && tGame::pGameClock->eStatus == CLOCK_ON;
    const bool lesson = pTheGame != nullptr && pTheGame->GetGameType() == GT_TUTORIAL;
    if (!clockRunning && tGame::ePlaySubState != PSS_FIGHT && !lesson) {
        player->m_eCurrentSmackAction = actWAIT;
        return;
    }

    // Must come before the total is formed. A weight set to 0 here stays 0 in the player until a
    // script lists his ideas again.
    AdjustWeightings();
    const int count = player->m_nNumberIdeas < 0                    ? 0
                      : player->m_nNumberIdeas > tPerson::MAX_IDEAS ? tPerson::MAX_IDEAS
                                                                     : player->m_nNumberIdeas;
    int total = 0;
    for (int i = 0; i < count; ++i)
        total += player->m_aIdeas[i].Weight;
    int roll = total > 0 ? GameRandomDebug(total, __FILE__, __LINE__) : 0;
    int chosen = -1;
    for (int i = 0; i < count && chosen < 0; ++i) {
        // An idea weighted out cannot be carried out now: it is passed over
        // even when the roll is 0.
        if (player->m_aIdeas[i].Weight == 0)
            continue;
        // The weights are taken off the roll until it is used up. With weights 30, 0 and 70 a roll
        // of 30 falls to 0 at the first idea; a roll of 31 leaves 1, skips the second and ends at
        // the third.
        roll -= player->m_aIdeas[i].Weight;
        if (roll <= 0)
            chosen = i;
    }

    // An empty list, or one with every idea weighted out, leaves nothing chosen; he then skates to
    // his spot, or waits within 1.0 of it.
    if (chosen >= 0 && total > 0)
        m_eBrainIdea = player->m_aIdeas[chosen].Idea;
    else
        m_eBrainIdea = player->NearPoint(player->m_vDesiredXY, ARRIVED_DISTANCE) ? actWAIT : actSKATE;

    const float duration = fSmackActionDurations[m_eBrainIdea];
    if (duration >= 0.0f)
        RestartClock(player->m_pDesireClock, duration);
    player->m_eCurrentSmackAction = m_eBrainIdea;
}

// Sets the weight of each idea that is impossible at the moment to 0. It also sets the guard
// targets as it goes, even if another idea is drawn later, and works in list order: a position
// guard listed after actGUARD is judged by the target just set there.
void tBrain::AdjustWeightings()
{
    tPlayer& p = *m_pSkater;
    tPuck* const puck = pPuck;
    tPlayer* const carrier = puck != nullptr ? puck->pOwner : nullptr;
    const float hold = m_pTeam != nullptr ? m_pTeam->m_fAiPuckHoldTime : 0.0f;
    // Keeps the loop inside the array should the count be too high; a negative count makes it do
    // nothing.
    const int count = p.m_nNumberIdeas < tPerson::MAX_IDEAS ? p.m_nNumberIdeas : tPerson::MAX_IDEAS;
    for (int i = 0; i < count; ++i) {
        tIdea& idea = p.m_aIdeas[i];
        bool possible = true;
        switch (idea.Idea) {
        case actCALLFORLEADPASS:
        case actCALLFORPASS:
            // Only a computer carrier with his hands free hears the call.
            possible = carrier != nullptr && carrier->m_pController == nullptr && carrier->m_eCurrentAction == A_NONE;
            break;
        // Barred only while the steal clock runs and its counter is below the side's hold time.
        // Without a side the hold time is 0.
        case actCHECK:
            // A puck just stolen is not chased back at once.
            possible = puck == nullptr || !ClockRunning(puck->m_pStealClock) || puck->m_pStealClock->counter >= hold;
            break;
        case actGUARD:
        case actGUARDFAR:
        case actGUARDNET:
            // The carrier comes first, then the man a pass is meant for; with neither there is
            // nobody to guard and the idea drops out.
            p.m_pGuardTarget = carrier != nullptr ? carrier : puck != nullptr ? puck->m_pPassTarget : nullptr;
            p.m_pGuardTargetSec = nullptr;
            possible = p.m_pGuardTarget != nullptr;
            break;
        case actGUARDPOS:
        case actGUARDFARPOS:
            possible = p.m_pGuardTarget != nullptr;
            p.m_pGuardTargetSec = nullptr;
            break;
        case actPASS:
        case actSHOOT:
            // A computer carrier holds the puck a moment before he lets it go.
            possible = p.HasPuck() && (puck == nullptr || puck->m_pPossessionClock == nullptr ||
                                       puck->m_pPossessionClock->counter >= hold);
            break;
        default:
            break;
        }
        if (!possible)
            idea.Weight = 0;
    }
}

// The range is half open: in an image of 100 bytes offset 99 is inside and 100 is not. Null, or no
// image, counts as outside.
bool tBrain::InImage(const uint8_t* address) const
{
    if (address == nullptr || m_pBinary == nullptr)
        return false;
    // Addresses kept from another image compare as integers, never as
    // pointers into this one.
    const uintptr_t at = reinterpret_cast<uintptr_t>(address);
    const uintptr_t start = reinterpret_cast<uintptr_t>(m_pBinary);
    return at >= start && at - start < static_cast<uintptr_t>(m_nBinarySize);
}

// The single place where script bytes are fetched. After a fault it refuses further reads, so a
// chain of reads fails as a whole and the caller can simply leave.
bool tBrain::ReadByte(unsigned& value)
{
    if (m_pFault != nullptr)
        return false;
    if (!InImage(m_pLocalPC)) {
        Fault("a run reads past the end of the image");
        return false;
    }
    value = *m_pLocalPC++;
    return true;
}

bool tBrain::ReadSigned(int& value)
{
    unsigned byte = 0;
    if (!ReadByte(byte))
        return false;
    // The byte is taken as two's complement: 251 becomes -5, and the range is -128 to 127.
    value = static_cast<int8_t>(static_cast<uint8_t>(byte));
    return true;
}

bool tBrain::ReadWord(unsigned& value)
{
    unsigned lo = 0, hi = 0;
    if (!ReadByte(lo) || !ReadByte(hi))
        return false;
    // The low byte comes first: the bytes 0x34 0x12 give 0x1234.
    value = lo | hi << 8;
    return true;
}

// Offsets count from the start of the image, not from the instruction. On a bad one the reading
// position stays put and the fault ends the run.
bool tBrain::JumpTo(unsigned offset)
{
    if (offset >= static_cast<unsigned>(m_nBinarySize)) {
        Fault("a jump leaves the image");
        return false;
    }
    m_pLocalPC = m_pBinary + offset;
    return true;
}

// Jumps through a table of 16-bit offsets that begins at the reading position. At offset 100,
// index 3 takes the bytes at 106 and 107, so the image must be at least 108 bytes long; that is
// checked before the pointer is moved.
bool tBrain::TableJump(unsigned index)
{
    const uintptr_t pc = static_cast<uintptr_t>(m_pLocalPC - m_pBinary);
    const uintptr_t entry = pc + 2u * index;
    if (entry + 2u > static_cast<uintptr_t>(m_nBinarySize)) {
        Fault("a switch table runs past the end of the image");
        return false;
    }
    m_pLocalPC = m_pBinary + entry;
    unsigned offset = 0;
    return ReadWord(offset) && JumpTo(offset);
}

// Any value other than -1, or no side at all, counts as 1, so callers need to test for -1 alone.
int tBrain::Direction() const
{
    return m_pTeam != nullptr && m_pTeam->m_nDirection == -1 ? -1 : 1;
}

tPlayer* tBrain::Mate(unsigned position) const
{
    return m_pTeam->GetPlayerFromPosition(static_cast<tPosition>(position));
}

tPlayer* tBrain::Opponent(unsigned position) const
{
    const tTeam* other = m_pTeam->m_pOtherTeam;
    return other != nullptr ? other->GetPlayerFromPosition(static_cast<tPosition>(position)) : nullptr;
}

// 0 stands for the player himself, any other number for the opposing side's fighter, who is null
// without a fight manager or an opposing side.
tPlayer* tBrain::Fighter(unsigned who) const
{
    if (who == 0)
        return m_pSkater;
    const tTeam* other = m_pTeam->m_pOtherTeam;
    return pFightManager != nullptr && other != nullptr ? pFightManager->GetFighter(other->m_nTeamType) : nullptr;
}

void tBrain::Fault(const char* why)
{
    // The first fault is kept, as later ones may only follow from it. The text is not copied, so
    // it must outlive the run, as a literal does.
    if (m_pFault == nullptr)
        m_pFault = why;
}

// Reports an image once, however many runs fail in it, since the same script may be run again and
// again. When the list of REPORTED_IMAGES entries is full, further images go unreported.
void tBrain::ReportFault()
{
    for (int i = 0; i < m_nReportedImages; ++i)
        if (m_aReportedImages[i] == m_pBinary)
            return;
    if (m_nReportedImages == REPORTED_IMAGES)
        return;
    m_aReportedImages[m_nReportedImages++] = m_pBinary;
    bReportDataError(ImageName(m_pBinary), m_pFault);
}
