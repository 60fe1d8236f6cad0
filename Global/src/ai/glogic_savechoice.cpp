// Which save the goalie makes: the zone a shot arrives in, the stance he
// saves from, whether he goes down early or slides post to post, and, as the
// shot leaves the stick, both ends of it: his save and the shooter's target.

#include <algorithm>
#include <cmath>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/PlayEngine.h"
#include "Global/src/ai/PlayFile.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/glogic_predict.h"
#include "Global/src/ai/gmachine.h"
#include "Global/src/ai/goalie.h"
#include "Global/src/ai/intersct.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/plogic_shot.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/zones/PositionTable.h"
#include "bWare/inc/bMath.h"

// At 0, PickSaveAndGoalTargets sends the shot straight at the goalie's save point whenever it has
// a save for it, which throws away the aim and the scoring roll worked out before.
int gUseGoalieFatigue = 1;
// Written at the end of PickSaveAndGoalTargets: this one takes the point the shooter aimed for,
// gDebugGoalieShotTarget the point the shot really goes to. The two differ when the scoring roll
// or the accuracy error moved the shot.
bVector3 g_v3BestShotTarget(0.0f, 0.0f, 0.0f);
bVector3 gDebugGoalieShotTarget(0.0f, 0.0f, 0.0f);

namespace {

constexpr float kGoalLineY = tNet::GOAL_LINE_Y;
constexpr float kPostX = tNet::POST_X;
// ChooseShotZone takes a quarter of it, 0.4395, as the half-width of the middle band for low
// shots. ShouldChooseExtremeSave compares the shooter's sideways distance with the whole of it.
constexpr float kNetMouth = 1.758f;
// A shot target this high or higher is a high save.
constexpr float kHighSave = 0.6096f;
// The shot target's thirds of the net's height.
constexpr float kTopThird = 0.81280005f;
constexpr float kBottomThird = 0.40640002f;
// One frame at 30 a second. ShouldSave lets a one-timer save begin once the foreseen wait is no
// longer than this.
constexpr float kFrameTime = 0.033333335f;
// A carrier goes down to the side of the post he stands this close to.
constexpr float kNearPostSide = 0.315f;
// The goalie's stick reaches the shot's lead this far ahead of the carrier.
constexpr float kCarrierLead = 0.45f;

// The cells of the save table: joint, impact frame and puck handler, by
// zone (rows 1 to 14) and by stance (eReady to ePokeCheck).
struct tSaveCell {
    eBipedJointIndex joint;
    float frame;
    char handler;  // S stick, B blocker, P pad, G glove, - none
};
// The enum value ePostToPost doubles as the column count, so the ten stances with cells must stay
// in front of it. A stance added before it needs a new column in every row below.
constexpr int kCellStances = ePostToPost;
// Zone 0 has no row, so a zone is looked up at zone - 1, and MakeRecord has to deal with
// eOutsideSaveZones before it reads a cell. The order here is zone then stance, the reverse of
// gSaveTable.
constexpr tSaveCell kSaveCells[eNumSaveZones - 1][kCellStances] = {
    // eExtremeRightHigh
    {{eBJI_R_Finger0, 10, '-'}, {eBJI_R_Foot, 8, '-'}, {eBJI_L_Hand, 12, 'G'}, {eBJI_Puck, 12, 'G'},
     {eBJI_R_Finger1, 5, '-'}, {eBJI_R_Finger0, 12, '-'}, {eBJI_L_Hand, 8, '-'}, {eBJI_R_Foot, 8, '-'},
     {eBJI_L_Foot, 15, '-'}, {eBJI_R_Finger1, 5, '-'}},
    // eExtremeRightLow
    {{eBJI_R_Finger0, 10, '-'}, {eBJI_R_Foot, 8, '-'}, {eBJI_R_Hand, 8, '-'}, {eBJI_Puck, 12, 'G'},
     {eBJI_R_Foot, 6, '-'}, {eBJI_L_Finger0, 12, 'G'}, {eBJI_Head, 8, '-'}, {eBJI_L_Foot, 8, '-'},
     {eBJI_R_Finger1, 9, '-'}, {eBJI_R_Foot, 6, '-'}},
    // eFarRightHigh
    {{eBJI_Puck, 8, 'B'}, {eBJI_R_Foot, 6, '-'}, {eBJI_R_Foot, 12, '-'}, {eBJI_Puck, 12, 'G'},
     {eBJI_R_Finger1, 5, '-'}, {eBJI_L_UpperArm, 6, '-'}, {eBJI_L_Hand, 8, '-'}, {eBJI_R_Foot, 8, '-'},
     {eBJI_L_Finger1, 7, '-'}, {eBJI_R_Finger1, 5, '-'}},
    // eFarRightLow
    {{eBJI_R_Foot, 8, 'P'}, {eBJI_R_Foot, 6, '-'}, {eBJI_L_Foot, 8, '-'}, {eBJI_Puck, 12, 'G'},
     {eBJI_R_Foot, 6, '-'}, {eBJI_L_Foot, 8, '-'}, {eBJI_Spine2, 8, '-'}, {eBJI_L_Foot, 8, '-'},
     {eBJI_R_Finger1, 7, '-'}, {eBJI_R_Foot, 6, '-'}},
    // eNearRightHigh
    {{eBJI_Puck, 6, 'B'}, {eBJI_R_Calf, 4, '-'}, {eBJI_R_Calf, 4, '-'}, {eBJI_Puck, 12, '-'},
     {eBJI_R_Finger1, 4, '-'}, {eBJI_R_Calf, 4, '-'}, {eBJI_L_UpperArm, 8, '-'}, {eBJI_R_Calf, 8, '-'},
     {eBJI_L_Finger1, 5, '-'}, {eBJI_R_Finger1, 4, '-'}},
    // eNearRightLow
    {{eBJI_Puck, 6, 'S'}, {eBJI_Puck, 4, '-'}, {eBJI_R_Calf, 4, '-'}, {eBJI_Puck, 10, '-'},
     {eBJI_R_Foot, 5, '-'}, {eBJI_R_Calf, 4, '-'}, {eBJI_R_Finger11, 8, '-'}, {eBJI_L_Calf, 8, '-'},
     {eBJI_R_Finger1, 5, '-'}, {eBJI_R_Foot, 5, '-'}},
    // eMiddleHigh
    {{eBJI_Puck, 4, 'G'}, {eBJI_Spine1, 4, 'G'}, {eBJI_Spine, 4, '-'}, {eBJI_Puck, 10, '-'},
     {eBJI_R_UpperArm, 4, '-'}, {eBJI_Spine, 4, '-'}, {eBJI_L_Thigh, 8, '-'}, {eBJI_R_Thigh, 8, '-'},
     {eBJI_Head, 4, '-'}, {eBJI_R_UpperArm, 4, '-'}},
    // eMiddleLow
    {{eBJI_Puck, 8, 'S'}, {eBJI_Puck, 4, '-'}, {eBJI_Spine, 4, '-'}, {eBJI_Puck, 10, '-'},
     {eBJI_Pelvis, 4, '-'}, {eBJI_Spine, 4, '-'}, {eBJI_R_Thigh, 8, '-'}, {eBJI_L_Thigh, 8, '-'},
     {eBJI_Pelvis, 4, '-'}, {eBJI_Pelvis, 4, '-'}},
    // eNearLeftHigh
    {{eBJI_Puck, 6, 'G'}, {eBJI_L_Calf, 4, '-'}, {eBJI_L_Calf, 4, '-'}, {eBJI_Puck, 10, '-'},
     {eBJI_L_Finger1, 4, '-'}, {eBJI_L_Calf, 4, '-'}, {eBJI_L_Calf, 8, '-'}, {eBJI_R_Finger11, 8, '-'},
     {eBJI_R_Finger1, 7, '-'}, {eBJI_L_Finger1, 4, '-'}},
    // eNearLeftLow
    {{eBJI_Puck, 6, 'S'}, {eBJI_L_Calf, 4, '-'}, {eBJI_L_Calf, 4, '-'}, {eBJI_Puck, 10, '-'},
     {eBJI_L_Foot, 5, '-'}, {eBJI_L_Calf, 4, '-'}, {eBJI_R_Calf, 8, '-'}, {eBJI_L_Clavicle, 8, '-'},
     {eBJI_L_Finger1, 4, '-'}, {eBJI_L_Foot, 5, '-'}},
    // eFarLeftHigh
    {{eBJI_Puck, 8, 'G'}, {eBJI_L_Foot, 6, '-'}, {eBJI_L_Foot, 12, '-'}, {eBJI_Puck, 8, 'G'},
     {eBJI_L_Finger1, 5, '-'}, {eBJI_R_UpperArm, 6, '-'}, {eBJI_L_Foot, 8, '-'}, {eBJI_Spine2, 8, '-'},
     {eBJI_R_Finger1, 8, '-'}, {eBJI_L_Finger1, 5, '-'}},
    // eFarLeftLow
    {{eBJI_Puck, 8, 'P'}, {eBJI_L_Foot, 6, '-'}, {eBJI_R_Foot, 8, '-'}, {eBJI_Puck, 8, 'G'},
     {eBJI_L_Finger1, 6, '-'}, {eBJI_R_Foot, 8, '-'}, {eBJI_R_Foot, 8, '-'}, {eBJI_L_UpperArm, 8, '-'},
     {eBJI_L_Finger1, 10, '-'}, {eBJI_L_Finger1, 6, '-'}},
    // eExtremeLeftHigh
    {{eBJI_Puck, 10, '-'}, {eBJI_L_Foot, 8, '-'}, {eBJI_L_Finger01, 8, 'G'}, {eBJI_Puck, 10, 'G'},
     {eBJI_L_Finger1, 5, '-'}, {eBJI_L_Finger0, 12, 'G'}, {eBJI_L_Foot, 8, '-'}, {eBJI_Head, 8, '-'},
     {eBJI_R_Foot, 17, '-'}, {eBJI_L_Finger1, 5, '-'}},
    // eExtremeLeftLow
    {{eBJI_Puck, 10, '-'}, {eBJI_L_Foot, 8, '-'}, {eBJI_L_Finger01, 8, 'G'}, {eBJI_Puck, 10, 'G'},
     {eBJI_L_Foot, 6, '-'}, {eBJI_L_Finger0, 12, 'G'}, {eBJI_R_Foot, 8, '-'}, {eBJI_L_UpperArm, 8, '-'},
     {eBJI_L_Forearm, 10, '-'}, {eBJI_L_Foot, 6, '-'}},
};

// A '-' cell gives a null callback. InitiateSave copies whatever the record holds into
// fpBipedPuckResolveCallback, so the letter in the table decides which routine meets the puck
// during that save.
tBipedPuckResolveCallback Handler(char h)
{
    switch (h) {
    case 'S':
        return &tPlayer::BipedPuckGoalieStickSaveCallback;
    case 'B':
        return &tPlayer::BipedPuckGoalieBlockerSaveCallback;
    case 'P':
        return &tPlayer::BipedPuckGoaliePadSaveCallback;
    case 'G':
        return &tPlayer::BipedPuckGoalieGloveSaveCallback;
    default:
        return nullptr;
    }
}

// Odd zones are the high ones and the low zone of the same width follows directly: 1 is extreme
// right high, 2 extreme right low. ChooseSaveZone leans on the same order when it subtracts 1 to
// raise a save.
bool IsHighZone(int zone)
{
    return (zone & 1) != 0;
}

// The side machines: which way the goalie goes down for each zone.
tStateMachine ReadyToSideMachine(int zone)
{
    // The split doesn't follow left and right: on each side the extreme zones go down the opposite
    // way from the far ones. Zones 1 and 2 give the glove side but 3 and 4 the blocker side; 11
    // and 12 give the glove side but 13 and 14 the blocker side. SideAnim picks its lookup from
    // this answer, so a change here changes the animation too.
    return (zone >= 1 && zone <= 2) || (zone >= 9 && zone <= 12) ? SM_ONGLOVESIDE_MOVEMENT
                                                                  : SM_ONBLOCKERSIDE_MOVEMENT;
}
tStateMachine ButterflyToSideMachine(int zone)
{
    // Two zones differ from the standing version: 3 goes to the glove side here and 11 to the
    // blocker side.
    return zone == 1 || zone == 2 || zone == 3 || zone == 9 || zone == 10 || zone == 12 ? SM_ONGLOVESIDE_MOVEMENT
                                                                                        : SM_ONBLOCKERSIDE_MOVEMENT;
}

tStateMachine MachineOf(int stance, int zone)
{
    switch (stance) {
    case eReady:
        // A ready save low in the middle runs the butterfly machine, yet its record keeps the
        // stance eReady. SaveRecordAnim goes by the stance, so the animation he starts with still
        // comes from SaveReadyLookup.
        return zone == eMiddleLow ? SM_READYTOBUTTERFLY : SM_SAVE_READY;
    case eReadyToButterfly:
        return SM_READYTOBUTTERFLY;
    case eReadyToSide:
        return ReadyToSideMachine(zone);
    case eReadyCatchPuck:
        return SM_SAVE_READY;
    case eButterfly:
        return SM_SAVE_BUTTERFLY;
    case eButterflyToSide:
        return ButterflyToSideMachine(zone);
    case eGloveSide:
        return SM_SAVE_GLOVESIDE;
    case eBlockerSide:
        return SM_SAVE_BLOCKERSIDE;
    case eOnAss:
        return SM_SAVE_ONASS;
    case ePokeCheck:
        return SM_SAVE_POKECHECK;
    default:
        return SM_NONE;
    }
}

tSaveAnimData MakeRecord(int stance, int zone)
{
    tSaveAnimData r{};
    // The slides have their own records in PostToPostSaveAnimData, picked by slide and not by
    // zone, so this stance is left zeroed. Leaving here also keeps the read of kSaveCells below
    // from running one column past its end.
    if (stance == ePostToPost)
        return r;
    r.eStateMachine = MachineOf(stance, zone);
    r.eSaveState = static_cast<tSaveState>(stance);
    if (zone == eOutsideSaveZones) {
        // With index -1 LookupAnim answers -1, and InitiateSave then keeps the animation he is
        // playing. The catch stance still gets its glove handler, though no cell backs it.
        r.nStateVariable = -1;
        r.nJointIndex = -1;
        r.fImpactFrame = -1.0f;
        r.pCallback = stance == eReadyCatchPuck ? &tPlayer::BipedPuckGoalieGloveSaveCallback : nullptr;
        return r;
    }
    // High saves are lookup entries 0 to 6, low ones 7 to 13, blocker side
    // first; going down onto a side has no near or middle saves.
    r.nStateVariable = IsHighZone(zone) ? (zone - 1) / 2 : 7 + (zone - 2) / 2;
    // Zones 5 to 10 lose their index here, so they play no animation of their own, but joint,
    // frame and handler are still filled in below. A far zone keeps its index: zone 3 gives (3 -
    // 1) / 2 = 1 and zone 4 gives 7 + (4 - 2) / 2 = 8.
    if ((stance == eReadyToSide || stance == eButterflyToSide) && zone >= eNearRightHigh && zone <= eNearLeftLow)
        r.nStateVariable = -1;
    const tSaveCell& c = kSaveCells[zone - 1][stance];
    r.nJointIndex = c.joint;
    r.fImpactFrame = c.frame;
    r.pCallback = Handler(c.handler);
    return r;
}

// Filled once, during static initialisation, and constant from then on. Goalies keep bare pointers
// into it in m_pCurrentSaveInfo and m_pLastSaveInfo, so the cells must neither move nor be
// rebuilt. Another file's static initialiser can't count on them being filled yet.
struct tSaveTable {
    tSaveAnimData cell[eNumSaveStates][eNumSaveZones];
    tSaveTable()
    {
        for (int s = 0; s < eNumSaveStates; ++s)
            for (int z = 0; z < eNumSaveZones; ++z)
                cell[s][z] = MakeRecord(s, z);
    }
};
const tSaveTable gSaveTable;

// Entry `index` of a lookup of `size` entries; -1 outside it.
int LookupAnim(const tCreaseGlue* lookup, int size, int index)
{
    // Records without a save carry index -1 and end up here as well. InitiateSave starts an
    // animation only for an answer above 0, so -1 means that he goes on with the present one.
    return index >= 0 && index < size ? lookup[index].ani : -1;
}

// A save going down onto a side: the lookup of the side its machine takes
// him to; any other machine plays none.
int SideAnim(tStateMachine m, const tCreaseGlue* glove, const tCreaseGlue* blocker, int index)
{
    if (m == SM_ONGLOVESIDE_MOVEMENT)
        return LookupAnim(glove, NUM_SAVE_LOOKUP_STATES, index);
    if (m == SM_ONBLOCKERSIDE_MOVEMENT)
        return LookupAnim(blocker, NUM_SAVE_LOOKUP_STATES, index);
    return -1;
}

// How far a person stands from a net.
float DistanceToNet(tPlayer& p, tNet* net)
{
    // Without a net the answer is 0, which callers read as standing right at it:
    // ShouldChooseExtremeSave then takes the goalie as near his net, and ChooseSave skips the
    // catch meant for long shots.
    if (net == nullptr)
        return 0.0f;
    return EntryBetween(p.m_VThandle, Planar(p.Current().a.v4Position), net->m_VThandle,
                        Planar(net->Current().v4Position))
        .r;
}

bool InMachine(tStateMachine m, std::initializer_list<tStateMachine> list)
{
    return std::find(list.begin(), list.end(), m) != list.end();
}

bool TeamControlsPuck(const tGoalie& g)
{
    // Teams are compared by type and not by pointer, and with the puck, the controlling team or
    // his own team lacking the answer is no. The butterfly and post-to-post questions use it to
    // keep him up while his own side has the puck.
    return pPuck != nullptr && pPuck->m_pTeamInControl != nullptr && g.m_pTeam != nullptr &&
           pPuck->m_pTeamInControl->m_nTeamType == g.m_pTeam->m_nTeamType;
}

// The difference between the hardest fatigue setting and this match's.
float FatigueSettingGap()
{
    cDBGame* db = cDBGame::mDBGameInstance;
    // Without settings the gap is 0, the same answer as for a match set to the value in
    // gMaxSettings.
    if (db == nullptr || db->GetGameSettings() == nullptr)
        return 0.0f;
    return gMaxSettings.g_fatigue - db->GetAdvancedSettings()->g_fatigue;
}

// The debug override replaces any save chosen.
const tSaveAnimData* WithDebugOverride(const tSaveAnimData* chosen)
{
    // A null choice stays null, so the override can't make up a save where none was found. It
    // swaps just the record: the callers still store the zone they worked out themselves in
    // tSaveAnimData::nSaveZone.
    if (chosen == nullptr || gDebugSave <= 0 || gDebugSave >= eNumSaveZones || gDebugSaveState < 0 ||
        gDebugSaveState >= eNumSaveStates)
        return chosen;
    return tGoalie::GetSaveAnimData(gDebugSaveState, gDebugSave);
}

// The save zone of one side of the body, by how far the shot passes him.
int SideZone(bool right, bool extreme, bool far, bool near)
{
    // The widest reach is asked first and the first hit wins, so a shot that is both extreme and
    // far is extreme. The answers are the low zones; a caller with a high shot subtracts 1.
    if (extreme)
        return right ? eExtremeRightLow : eExtremeLeftLow;
    if (far)
        return right ? eFarRightLow : eFarLeftLow;
    if (near)
        return right ? eNearRightLow : eNearLeftLow;
    return eMiddleLow;
}

// Commits the goalie to dropping into the butterfly for a carrier's wrist
// shot into zone, its timing foreseen and no save wait running.
const tSaveAnimData* CommitButterflySave(tGoalie& g, tPlayer& owner, int zone)
{
    // Record, shot speed and zone are all in place before CalculateSaveTimeAndPosition is called,
    // the same order ChooseSave keeps. Speed and zone are static members, shared by all goalies,
    // so a later choice overwrites them.
    g.m_pCurrentSaveInfo = WithDebugOverride(tGoalie::GetSaveAnimData(eReadyToButterfly, zone));
    tSaveAnimData::fShotSpeed = owner.CalcShotSpeed(SHOT_WRIST, 0.0f);
    tSaveAnimData::nSaveZone = zone;
    g.CalculateSaveTimeAndPosition(true, true);
    // InitiateButterfly starts the save as soon as a record comes back, so a countdown left over
    // from an earlier choice has to end here.
    if (g.m_pSaveDelayClock != nullptr)
        g.m_pSaveDelayClock->Stop();
    return g.m_pCurrentSaveInfo;
}

}  // namespace

// This is a reference and not a copy, so a pointer taken through it points into gSaveTable itself.
const tSaveAnimData (&saveAnim)[eNumSaveStates][eNumSaveZones] = gSaveTable.cell;

// Entry 0 serves shots to his left and entry 1 shots to his right. The third field equals the
// index and must go on doing so: smButterflyToOnSide reads it as the state, where 1 leaves him in
// SM_ONGLOVESIDE_MOVEMENT and 0 in SM_ONBLOCKERSIDE_MOVEMENT.
const tSaveAnimData TransitionToButterflySaveAnimData[2] = {
    {SM_BUTTERFLY_TO_ONSIDE, eButterflyToSide, 0, eBJI_L_Finger0, 12.0f, &tPlayer::BipedPuckGoalieGloveSaveCallback},
    {SM_BUTTERFLY_TO_ONSIDE, eButterflyToSide, 1, eBJI_R_Finger0, 12.0f, nullptr},
};

// The third field is the index into the PostToPost lookup and matches the entry's place. Entry 0
// is for a puck on the side he already covers and runs the ready machine; 2 and 3 carry him
// across, for a save on his left and on his right. ShouldReselectSave knows entry 0 by that field.
const tSaveAnimData PostToPostSaveAnimData[4] = {
    {SM_SAVE_READY, ePostToPost, 0, eBJI_Puck, 4.0f, &tPlayer::BipedPuckGoaliePadSaveCallback},
    {SM_READYTOBUTTERFLY, ePostToPost, 1, eBJI_Puck, 6.0f, &tPlayer::BipedPuckGoaliePadSaveCallback},
    {SM_READYTOBUTTERFLY, ePostToPost, 2, eBJI_Puck, 12.0f, &tPlayer::BipedPuckGoaliePadSaveCallback},
    {SM_READYTOBUTTERFLY, ePostToPost, 3, eBJI_Puck, 12.0f, &tPlayer::BipedPuckGoaliePadSaveCallback},
};

const tSaveAnimData* tGoalie::GetSaveAnimData(int saveState, int saveIndex)
{
    // Neither index is checked, so both must already be in range. The pointer is not null for
    // valid indices, even where the record is an empty one, and the caller doesn't own it.
    return &saveAnim[saveState][saveIndex];
}

// The answer depends on what he is doing now as well as on the record: a side save can give
// another animation once he is getting up. FollowSaveRotation asks again during the save to make
// sure that the playing animation is the save's own.
int tGoalie::PickSaveAnim(const tSaveAnimData* svData)
{
    // Getting up off a side he can still throw out a save of the
    // ready-to-side kind.
    return SaveRecordAnim(svData, m_nStateVariable == 14 && m_nActionSubState >= 2);
}

int SaveRecordAnim(const tSaveAnimData* svData, bool gettingUpOffSide)
{
    // No record and no animation give the same answer, -1. Stances not listed below, eReady among
    // them, fall through to SaveReadyLookup.
    if (svData == nullptr)
        return -1;
    const int i = svData->nStateVariable;
    const tStateMachine m = svData->eStateMachine;
    switch (svData->eSaveState) {
    case eReadyToButterfly:
        return LookupAnim(SaveReadyToButterflyLookup, NUM_SAVE_LOOKUP_STATES, i);
    case ePokeCheck:
        return LookupAnim(SavePokeCheckLookup, NUM_SAVE_LOOKUP_STATES, i);
    case eReadyToSide:
        return SideAnim(m, SaveReadyToGloveSideLookup, SaveReadyToBlockerSideLookup, i);
    case eReadyCatchPuck:
        return LookupAnim(SaveReadyCatchLookup, NUM_SAVE_LOOKUP_STATES, i);
    case eButterfly:
        return LookupAnim(SaveButterflyLookup, NUM_SAVE_LOOKUP_STATES, i);
    case eButterflyToSide:
        // This stance covers two kinds of record. The short drops of
        // TransitionToButterflySaveAnimData run SM_BUTTERFLY_TO_ONSIDE and index a much smaller
        // lookup with 0 or 1; the table's own records go by side and use the full-sized ones.
        if (m == SM_BUTTERFLY_TO_ONSIDE)
            return LookupAnim(TransitionButterflyToOnSide, NUM_TRANSITION_TO_SIDE_STATES, i);
        return SideAnim(m, SaveButterflyToGloveSideLookup, SaveButterflyToBlockerSideLookup, i);
    case eGloveSide:
        if (gettingUpOffSide)
            return LookupAnim(SaveReadyToGloveSideLookup, NUM_SAVE_LOOKUP_STATES, i);
        return LookupAnim(SaveGloveSideLookup, NUM_SAVE_LOOKUP_STATES, i);
    case eBlockerSide:
        if (gettingUpOffSide)
            return LookupAnim(SaveReadyToBlockerSideLookup, NUM_SAVE_LOOKUP_STATES, i);
        return LookupAnim(SaveBlockerSideLookup, NUM_SAVE_LOOKUP_STATES, i);
    case eOnAss:
        return LookupAnim(SaveOnAssLookup, NUM_SAVE_LOOKUP_STATES, i);
    case ePostToPost:
        return LookupAnim(PostToPost, NUM_POST_TO_POST_STATES, i);
    default:
        return LookupAnim(SaveReadyLookup, NUM_SAVE_LOOKUP_STATES, i);
    }
}

tSubZones tGoalie::ChooseShotZone(const bVector3& target)
{
    // Multiplying by the attacking direction turns rink x into the goalie's own left and right, so
    // the rest of the method works the same at both ends.
    const int dir = AttackDirection(*this);
    float x = target.x, z = target.z;
    if (m_pCurrentSaveInfo != nullptr) {
        const int zone = tSaveAnimData::nSaveZone;
        if (zone == eMiddleHigh || zone == eMiddleLow) {
            // A middle save is judged where the shot crosses the goal line.
            if (pPuck != nullptr) {
                const bVector4 goalLine(0.0f, static_cast<float>(dir), 0.0f, kGoalLineY);
                bVector3 hit(0.0f, 0.0f, 0.0f);
                float t = 0.0f;
                // If the line from puck to target doesn't meet the goal line's plane, the target's
                // own x and z stand.
                if (CalculateRayPlaneIntersect(goalLine, PuckPosition3(*pPuck), target, hit, t)) {
                    x = hit.x;
                    z = hit.z;
                }
            }
        } else {
            // Any other save counts as going to the post on its own side, whatever target.x says.
            // Since s below multiplies by dir once more, a right-hand zone gives +kPostX at either
            // end of the rink.
            x = (zone < eNearLeftHigh ? kPostX : -kPostX) * static_cast<float>(dir);
        }
    }
    int mask = z >= kTopThird ? szTop : (z <= kBottomThird ? szBottom : szMiddle);
    // Low shots have a middle band 0.4395 wide to each side; higher up the band is 0 and the
    // slightest offset picks a side. With s = 0.3 a height of 0.2 gives szBottom alone, while a
    // height of 0.6 gives szMiddle with szRight.
    const float band = mask == szBottom ? 0.25f : 0.0f;
    const float s = static_cast<float>(dir) * x;
    if (s < -kNetMouth * band)
        mask |= szLeft;
    else if (s > kNetMouth * band)
        mask |= szRight;
    return static_cast<tSubZones>(mask);
}

int tGoalie::ChooseSaveZone(tPlayer* shooter, const bVector3& pos, float t)
{
    const int dir = AttackDirection(*this);
    tNet* net = GetMyNet();
    const float goalLine = net != nullptr ? net->m_fGoalLine : -kGoalLineY * static_cast<float>(dir);

    bVector3 from = pPuck != nullptr ? PuckPosition3(*pPuck) : pos;
    if (shooter != nullptr) {
        // A shooter who neither has the puck nor is about to hit it loose shoots from the place
        // where he will meet it, and so does one on a wraparound. Otherwise the shot starts at the
        // puck.
        const bool fromPuck = pPuck != nullptr && (pPuck->pOwner == shooter || (pPuck->m_pPassTarget == shooter &&
                                                                                shooter->m_eCurrentAction ==
                                                                                    A_ONETIME_LOOSE_PUCK));
        if (shooter->m_eCurrentAction == A_WRAPAROUND || !fromPuck)
            from = bVector3(shooter->m_v2ActionXY.x, shooter->m_v2ActionXY.y, 0.0f);
    }

    const bVector4& me = Current().a.v4Position;
    const float vx = pos.x - from.x, vy = goalLine - from.y;
    const float gx = me.x - from.x, gy = me.y - from.y;
    // The sign of the cross product tells on which side of him the shot goes by. With dir 1, a
    // puck 10 out at x 0, a target at x 0.5 and the goalie 1 out at x 0, it is 0.5 * -9 - -10 * 0
    // = -4.5, so the shot passes on his right. Exactly 0 counts as left.
    const bool right = vx * gy - vy * gx < 0.0f;

    bVector3 post((right ? kPostX : -kPostX) * static_cast<float>(dir), goalLine, pos.z);
    // The reach is measured to the post on that side and not to the shot's target, so the width of
    // the save depends on how much net he leaves open there.
    const float d = CalculateDistanceToSave(from, post, t);
    const unsigned short toShooter = bATan(from.x - me.x, from.y - me.y);
    // Angles are 16 bits to the full circle, so more than 0x0FFF means that he is turned 22.5
    // degrees or more away from the shot. That, or being tired against a hard-charged shot, makes
    // a near save out of what would have been a middle one.
    const int turned = bAngleDistance(m_aCurrentBodyDirection, toShooter);
    const bool tired = pPuck != nullptr && pPuck->m_fLastShotFatigueBonus > gfMaxShotFatigueForMiddleSave &&
                       m_fFatigueMeter < gfMinTotalFatigueForMiddleSave;
    const bool extreme = ShouldChooseExtremeSave(shooter, d);
    int zone = SideZone(right, extreme, d >= gGDistanceToPostForFarSave, turned > 0x0FFF || tired);
    // From 0.6096 up the save becomes the high one of the same width: eNearRightLow, 6, turns into
    // eNearRightHigh, 5.
    if (pos.z >= kHighSave)
        zone -= 1;
    return zone;
}

bVector3 tGoalie::ChooseSaveTarget(bVector3 shotTarget)
{
    // Squared distances are enough to tell which calf is nearer; on a tie the right one is taken.
    // PickSaveAndGoalTargets then moves the point onto the goal line.
    const bVector3 left = GetJointCentre(eBJI_L_Calf), right = GetJointCentre(eBJI_R_Calf);
    auto d2 = [&](const bVector3& p) {
        const float dx = p.x - shotTarget.x, dy = p.y - shotTarget.y, dz = p.z - shotTarget.z;
        return dx * dx + dy * dy + dz * dz;
    };
    return d2(left) < d2(right) ? left : right;
}

bool tGoalie::ShouldChooseExtremeSave(tPlayer* shooter, float fDistanceToSave)
{
    tNet* net = GetMyNet();
    const bool nearNet = DistanceToNet(*this, net) < 1.0f;
    if (nearNet && shooter != nullptr && DistanceToNet(*shooter, net) > gGMaxShooterDistanceForExtremeSave)
        return false;
    if (fDistanceToSave < gGDistanceToPostForExtremeSave)
        return false;
    const float gx = Current().a.v4Position.x;
    const float sx = shooter != nullptr ? shooter->Current().a.v4Position.x : gx;
    // Past the distance tests he is refused an extreme save in just one case: near his net, on the
    // shooter's side of the middle, with the shooter inside 1.758 and himself inside 0.58. With
    // the shooter at 1.0 a goalie at 0.3 is refused, but one at -0.3 gets it, because the product
    // is negative.
    return sx * gx < 0.0f || !nearNet || std::fabs(sx) >= kNetMouth || std::fabs(gx) >= 0.58014005f;
}

bool tGoalie::ShouldChooseOnSideSave(int saveZone)
{
    // Zones 1, 2, 13 and 14 are the extreme ones, and 3, 4, 11 and 12 the far ones. Near and
    // middle shots leave at once, which fits the table: going down onto a side has no animation
    // for them.
    const bool extreme = saveZone == 1 || saveZone == 2 || saveZone == 13 || saveZone == 14;
    const bool wide = extreme || saveZone == 3 || saveZone == 4 || saveZone == 11 || saveZone == 12;
    if (!wide || pPuck == nullptr)
        return false;
    tPuck& puck = *pPuck;
    const bVector4& me = Current().a.v4Position;
    const float d = Distance2D(Planar(me), Planar(puck.Current().v4Position));
    tPlayer* owner = puck.pOwner;
    tPlayer* shooter = owner != nullptr ? owner : puck.m_pPassTarget;
    const bool oneTimer = shooter != nullptr && shooter->m_eCurrentAction == A_ONETIMER;

    if (oneTimer && d > 0.0f && d < 10.0f && m_fFatigueMeter < gGMinFatigueForOnSideSave &&
        !(owner != nullptr && owner->m_eCurrentAction == A_SLAPSHOT))
        return true;
    if (owner != nullptr && m_eCurrentStateMachine == SM_BUTTERFLY_MOVEMENT && d < 10.0f &&
        kGoalLineY - std::fabs(me.y) < 0.5f)
        return true;
    // The two cases above hold for far zones too; from here on the shot must be an extreme one.
    if (!extreme)
        return false;
    if (DistanceToNet(*this, GetMyNet()) > 1.5f && m_fFatigueMeter < gGMinFatigueForOnSideSave)
        return true;
    if (InMachine(m_eCurrentStateMachine, {SM_BUTTERFLY_MOVEMENT, SM_SAVE_BUTTERFLY, SM_READYTOBUTTERFLY}))
        return true;
    return m_eCurrentAction == A_THROWSAVE && m_eCurrentStateMachine == SM_SAVE_READY && m_nActionSubState < 2;
}

const tSaveAnimData* tGoalie::ChooseSave(tPlayer* shooter, const bVector3& shotPos, float shotSpeed, float saveDelay)
{
    const tSaveAnimData* previous = m_pCurrentSaveInfo;
    // The present save must be cleared before the choice, because ShouldButterfly refuses while
    // one is set. The old one is kept aside for the stances that carry it on or need to know
    // whether it was a slide.
    m_pCurrentSaveInfo = nullptr;
    int zone = ChooseSaveZone(shooter, shotPos, saveDelay);
    // The zone was chosen with the delay as given; the clamp is for the short-drop test and the
    // countdown below, which must not be shortened by a negative delay.
    if (saveDelay < 0.0f)
        saveDelay = 0.0f;
    const bool side = ShouldChooseOnSideSave(zone);
    // Zone is captured by reference, so the default case can change it first and still get the
    // record of the new zone.
    auto record = [&](int stance) { return GetSaveAnimData(stance, zone); };
    // No time to wait: the short drop from the butterfly onto the shot's side.
    auto drop = [&]() {
        if (saveDelay < 0.1f)
            return &TransitionToButterflySaveAnimData[zone < eNearLeftHigh ? 1 : 0];
        return record(eButterflyToSide);
    };
    // The sub-state says how far the present save has got. smSaveReady sets 0 up to the contact
    // frame, 1 after it and 2 once the animation is past three quarters: at 0 he must finish the
    // save he is in, at 1 he saves as from the butterfly, at 2 as if standing.
    const int n = m_nActionSubState;

    const tSaveAnimData* chosen = nullptr;
    switch (m_eCurrentStateMachine) {
    case SM_SAVE_READY:
        if (n < 1)
            chosen = previous;
        else if (n == 1)
            chosen = side ? drop() : record(eButterfly);
        else
            chosen = side ? record(eReadyToSide) : record(eReady);
        break;
    case SM_SMOTHER:
    case SM_ONASS_MOVEMENT:
        chosen = record(eOnAss);
        break;
    case SM_BUTTERFLY_MOVEMENT:
    case SM_READYTOBUTTERFLY:
        if (side)
            chosen = drop();
        else
            chosen = record(previous != nullptr && previous->eSaveState == ePostToPost ? eReadyToButterfly : eButterfly);
        break;
    case SM_POKING:
    case SM_SAVE_POKECHECK:
    case SM_BLOCKPASS:
        chosen = side ? drop() : record(eReadyToButterfly);
        break;
    case SM_BUTTERFLY_TO_ONSIDE:
        // The states match smButterflyToOnSide, where 0 ends on the blocker side and 1 on the
        // glove side, so he saves from the side he is already falling to. Another state finds no
        // save.
        if (m_nStateVariable == 0)
            chosen = record(eBlockerSide);
        else if (m_nStateVariable == 1)
            chosen = record(eGloveSide);
        break;
    case SM_ONBLOCKERSIDE_MOVEMENT:
    case SM_ONGLOVESIDE_MOVEMENT: {
        // Lying on a side he saves from it; getting up, from the butterfly or
        // standing. Standing, only off the glove side does he go down again
        // onto a side; off the blocker side he drops from the butterfly.
        const bool glove = m_eCurrentStateMachine == SM_ONGLOVESIDE_MOVEMENT;
        if (n < 1)
            chosen = record(glove ? eGloveSide : eBlockerSide);
        else if (n == 1)
            chosen = side ? drop() : record(eButterfly);
        else if (side)
            chosen = glove ? record(eReadyToSide) : drop();
        else
            chosen = record(eReady);
        break;
    }
    default: {
        // Without a shooter the distance is 0, so the long-shot catch can't be chosen.
        const float shooterToNet = shooter != nullptr ? DistanceToNet(*shooter, GetMyNet()) : 0.0f;
        if (shooterToNet > gGForceMediumSaveDistance) {
            // From that far out he catches it, whatever its real target.
            zone = shotSpeed > 30.0f && shooterToNet <= gGForceMediumSaveDistance + 7.0f ? eMiddleHigh : eFarLeftHigh;
            chosen = record(eReadyCatchPuck);
        } else if (side) {
            chosen = record(eReadyToSide);
        } else if (ShouldButterfly(true)) {
            chosen = record(eReadyToButterfly);
            // InitiateButterfly notes his heading in the same way before he goes down.
            m_aInitialMoveStateAngle = m_aCurrentBodyDirection;
        } else {
            chosen = record(eReady);
        }
        break;
    }
    }
    chosen = WithDebugOverride(chosen);
    // No save was found: m_pCurrentSaveInfo stays null, and the shared zone, speed and countdown
    // keep their earlier values. PickSaveAndGoalTargets then leaves the shot as it was aimed.
    if (chosen == nullptr)
        return nullptr;

    m_pCurrentSaveInfo = chosen;
    tSaveAnimData::nSaveZone = zone;
    tSaveAnimData::fShotSpeed = shotSpeed;
    // The zone and speed just stored belong to this save, and its timing is worked out after them.
    // Should the wait come to gGMinSaveDelayTime or less the clock is stopped, and dSavePuck,
    // finding no countdown, works the wait out again and may start the save at once.
    const float wait = CalculateSaveTimeAndPosition(true, true);
    if (m_pSaveDelayClock != nullptr) {
        if (saveDelay + wait > gGMinSaveDelayTime) {
            RestartCountdown(m_pSaveDelayClock, saveDelay + wait);
        } else {
            m_pSaveDelayClock->Stop();
        }
    }
    return m_pCurrentSaveInfo;
}

bool tGoalie::ShouldButterfly(bool bTestForOneTimer)
{
    // A save already chosen rules this out, so ChooseSave clears its own before asking.
    if (pPuck == nullptr || m_pCurrentSaveInfo != nullptr)
        return false;
    tPuck& puck = *pPuck;
    tPlayer* owner = puck.pOwner;
    if (!bTestForOneTimer && owner == nullptr)
        return false;
    if (InMachine(m_eCurrentStateMachine, {SM_BUTTERFLY_MOVEMENT, SM_READYTOBUTTERFLY, SM_ONGLOVESIDE_MOVEMENT,
                                           SM_ONBLOCKERSIDE_MOVEMENT, SM_ONASS_MOVEMENT, SM_GUARD_CORNER}) ||
        TeamControlsPuck(*this))
        return false;
    const bool shooting = IsShooting(owner);
    // A carrier who has had the puck for less than a tenth of a second and isn't shooting is no
    // reason to go down yet.
    if (owner != nullptr && !shooting && ClockRunning(puck.m_pPossessionClock) && puck.m_pPossessionClock->counter < 0.1f)
        return false;
    if (owner == nullptr)
        return false;

    const bVector4& me = Current().a.v4Position;
    const float d = Distance2D(Planar(me), Planar(puck.Current().v4Position));
    const float dir = static_cast<float>(AttackDirection(*this));
    // The post meant is the one on the side of the place he is heading for, not of where he stands
    // now.
    const float postX = m_vDesiredXY.x * dir > 0.0f ? kPostX * dir : -kPostX * dir;
    const float side = m_fSideDist2BestSavePosition;
    if (std::fabs(me.x - postX) <= 0.55f) {
        // Tiredness widens the range at which he drops: with the meter at gfMaxFatigueBonus it is
        // 2.5, at half of it 2.5 + 12 * 0.5 = 8.5. A tired goalie goes down early for shots from
        // much farther out.
        if (shooting && d <= 2.5f + 12.0f * (1.0f - m_fFatigueMeter / gfMaxFatigueBonus))
            return true;
        if (m_eCurrentStateMachine == SM_CREASE_MOVEMENT && (m_nStateVariable == 8 || m_nStateVariable == 9) &&
            d <= 2.5f && (ShouldChooseExtremeSave(owner, side) || side >= gGDistanceToPostForFarSave))
            return true;
        // This keeps 2.5 as the least range, should the meter ever stand above gfMaxFatigueBonus
        // and pull the reach above below it.
        if (shooting && d <= 2.5f)
            return true;
    }

    if (bTestForOneTimer && shooting) {
        // The nearest attacker up or down the ice from him, the shooter left
        // out: one close by may take a pass across for a one-timer.
        float m = d;
        tTeam* others = m_pTeam != nullptr ? m_pTeam->m_pOtherTeam : nullptr;
        for (int i = 0; others != nullptr && i < others->m_nNumOnIcePlayers && i < tTeam::MAX_PLAYERS; ++i) {
            tPlayer* o = others->m_aNowPlaying[i];
            if (o == nullptr || o == owner)
                continue;
            const bPolar e = EntryBetween(m_VThandle, Planar(me), o->m_VThandle, Planar(o->Current().a.v4Position));
            m = std::min(m, e.r * std::fabs(bSin(e.a)));
        }
        // The limit is drawn anew on each call, around 5 with a spread of 3, so the same layout of
        // players can get different answers from one call to the next.
        if (m < 5.0f + GaussianRandom(0.0f, 3.0f)) {
            // Drawn, and compared with its own range: it never decides.
            if (GameRandomDebug(5.0f, __FILE__, __LINE__) < 5.0f && !ShouldChooseExtremeSave(owner, side) &&
                side < gGDistanceToPostForFarSave)
                return true;
        }
    }

    if (puck.IsPassInProgress() && puck.m_pPassTarget != nullptr) {
        tPlayer* target = puck.m_pPassTarget;
        const float e = DistanceToNet(*target, GetMyNet());
        // A target within 7 of the net passes whatever is drawn; one 10 away passes only on a draw
        // above 10. The number is drawn before the tests, so moving it into the condition would
        // change how far the random sequence advances.
        const float r = GameRandomDebug(14.0f, __FILE__, __LINE__);
        return (e < 7.0f || e < r) && target->m_eCurrentAction == A_ONETIMER;
    }
    return false;
}

bool tGoalie::ShouldButterflyFromPokeCheck()
{
    if (pPuck == nullptr || m_pCurrentSaveInfo != nullptr || TeamControlsPuck(*this))
        return false;
    tPuck& puck = *pPuck;
    tPlayer* owner = puck.pOwner;
    if (owner == nullptr)
        return false;
    const bVector4& me = Current().a.v4Position;
    const bVector4& at = puck.Current().v4Position;
    const float d = Distance2D(Planar(me), Planar(at));
    const bool shooting = IsShooting(owner);
    const float side = m_fSideDist2BestSavePosition;
    // Together with the last line this covers a shot from point-blank out to his tiredness range.
    // Between them come the other reasons to drop: a wide reach to the post, and a puck on the
    // other side of the rink's middle from him.
    if (shooting && d > 2.5f && d <= 2.5f + 12.0f * (1.0f - m_fFatigueMeter / gfMaxFatigueBonus))
        return true;
    if (ShouldChooseExtremeSave(owner, side) || side >= gGDistanceToPostForFarSave)
        return true;
    if (at.x * me.x < 0.0f)
        return true;
    return shooting && d <= 2.5f;
}

const tSaveAnimData* tGoalie::ChooseButterflySave()
{
    if (pPuck == nullptr || pPuck->pOwner == nullptr)
        return nullptr;
    tPuck& puck = *pPuck;
    tPlayer* owner = puck.pOwner;
    const int dir = AttackDirection(*this);
    tNet* net = GetMyNet();
    const float goalLine = net != nullptr ? net->m_fGoalLine : -kGoalLineY * static_cast<float>(dir);

    bVector3 s = owner->m_eCurrentAction == A_WRAPAROUND ? bVector3(owner->m_v2ActionXY.x, owner->m_v2ActionXY.y, 0.0f)
                                                          : PuckPosition3(puck);
    // The carrier is judged where he will be, so he can count for the other post: at x 0.2 and
    // moving at -2 he is put at 0.2 - 0.9 = -0.7, and the sign below picks the negative post. At
    // exactly 0 the point is the net's middle.
    s.x += kCarrierLead * owner->Current().b.v4Velocity.x;
    const float sign = s.x > 0.0f ? 1.0f : (s.x < 0.0f ? -1.0f : 0.0f);
    bVector3 post(kPostX * sign, goalLine, 0.0f);
    const float d = CalculateDistanceToSave(s, post, 0.0f);

    const float gx = Current().a.v4Position.x;
    int sideOf = 0;  // +1 blocker side (right), -1 glove side (left)
    if (gx < s.x) {
        // He commits to a side only when he already stands within 0.315 of the post the carrier is
        // heading for; otherwise the zone stays low in the middle. Which post lies at larger x
        // depends on the end he defends, hence the choice by dir.
        if ((dir == 1 ? m_fSideDist2BlockerPost : m_fSideDist2GlovePost) < kNearPostSide)
            sideOf = dir == 1 ? 1 : -1;
    } else if (s.x < gx) {
        if ((dir == 1 ? m_fSideDist2GlovePost : m_fSideDist2BlockerPost) < kNearPostSide)
            sideOf = dir == 1 ? -1 : 1;
    }
    int zone = eMiddleLow;
    if (sideOf != 0) {
        const bool tired = puck.m_fLastShotFatigueBonus > gfMaxShotFatigueForMiddleSave &&
                           m_fFatigueMeter < gfMinTotalFatigueForMiddleSave;
        // Being on a side doesn't settle the zone: if the reach is neither extreme nor far and he
        // isn't tired, SideZone still answers eMiddleLow.
        zone = SideZone(sideOf > 0, ShouldChooseExtremeSave(owner, d), d >= gGDistanceToPostForFarSave, tired);
    }
    return CommitButterflySave(*this, *owner, zone);
}

const tSaveAnimData* tGoalie::ChooseButterflySaveFromPokeCheck()
{
    if (pPuck == nullptr || pPuck->pOwner == nullptr)
        return nullptr;
    tPlayer* owner = pPuck->pOwner;
    const int dir = AttackDirection(*this);
    const float p = pPuck->Current().v4Position.x + kCarrierLead * owner->Current().b.v4Velocity.x;
    const float g = Current().a.v4Position.x;
    int sideOf = 0;  // +1 right, -1 left
    if (p > g && g < kNearPostSide)
        sideOf = dir == 1 ? -1 : 1;
    else if (p < g && g > -kNearPostSide)
        sideOf = dir == 1 ? 1 : -1;
    int zone = eMiddleLow;
    if (sideOf != 0) {
        // A negative product means that the carrier's led puck is across the middle from him: p =
        // -0.5 and g = 0.4 give -0.2, an extreme save. Far is passed as true, so once a side is
        // set the answer is far or extreme, not near or middle.
        const bool extreme = p * g < 0.0f && std::fabs(g) > 0.3f;
        zone = SideZone(sideOf > 0, extreme, true, false);
    }
    return CommitButterflySave(*this, *owner, zone);
}

bool tGoalie::ShouldSavePostToPost()
{
    if (pPuck == nullptr)
        return false;
    if (m_pCurrentSaveInfo != nullptr && m_pCurrentSaveInfo->eSaveState == ePostToPost)
        return false;
    // Just two machines get past this, SM_GUARD_CORNER and SM_BLOCKPASS, so a slide starts from
    // guarding a post or from blocking a pass.
    if (InMachine(m_eCurrentStateMachine, {SM_BUTTERFLY_MOVEMENT, SM_READYTOBUTTERFLY, SM_ONGLOVESIDE_MOVEMENT,
                                           SM_ONBLOCKERSIDE_MOVEMENT, SM_ONASS_MOVEMENT}) ||
        TeamControlsPuck(*this) || !InMachine(m_eCurrentStateMachine, {SM_GUARD_CORNER, SM_BLOCKPASS}))
        return false;
    tPuck& puck = *pPuck;
    tPlayer* owner = puck.pOwner;
    if (owner != nullptr && owner->m_eCurrentAction == A_WRAPAROUND)
        return true;
    if (puck.IsPassInProgress()) {
        // Only a pass out from behind the net across to a man in front of it.
        const bVector2& spot = puck.m_pPassTarget->m_v2ActionXY;
        tNet* net = GetMyNet();
        if (net == nullptr)
            return false;
        const bVector2 netAt = Planar(net->Current().v4Position);
        const float dx = spot.x - netAt.x, dy = spot.y - netAt.y;
        // The pass must leave from beyond the goal line, cross the middle of the rink and end in
        // front of the line within 4 of the net; 16 is that distance squared.
        return std::fabs(puck.m_v2ReleaseXY.y) > kGoalLineY && puck.m_v2ReleaseXY.x * spot.x < 0.0f &&
               std::fabs(spot.y) < kGoalLineY && dx * dx + dy * dy < 16.0f;
    }
    return owner != nullptr && owner->IsReleasingShot() && ShouldGuardCorner(true);
}

bool tGoalie::ShouldSave()
{
    if (pPuck == nullptr)
        return false;
    tPuck& puck = *pPuck;
    const bool passing = puck.IsPassInProgress();
    if (passing) {
        // The direction is worked out at most once per moment of game time, so it has to be
        // refreshed here before IsOnPathThroughCrease reads it.
        if (puck.m_fLastDcalc < gfRealTime)
            puck.CalcDirection();
        if (puck.IsOnPathThroughCrease(GetMyNet(), puck.m_aDirection))
            return false;
    }
    if (m_pCurrentSaveInfo == nullptr)
        return false;

    bool answer = false;
    tTeam* opponents = m_pTeam != nullptr ? m_pTeam->m_pOtherTeam : nullptr;
    const bool byOpponents = puck.m_pReleaseTeam != nullptr && puck.m_pReleaseTeam == opponents;
    // For a pass or a loose puck to be hit first time, the man who will shoot is the one it is
    // going to, as nobody holds it yet.
    tPlayer* shooter = passing || puck.IsOneTimeLoosePuck() ? puck.m_pPassTarget : puck.pOwner;
    if (shooter != nullptr &&
        (shooter->m_eCurrentAction == A_ONETIMER || shooter->m_eCurrentAction == A_ONETIME_LOOSE_PUCK) &&
        byOpponents && m_eCurrentAction != A_THROWSAVE && !ClockRunning(m_pSaveDelayClock)) {
        answer = true;
        if (!puck.ShotReleased()) {
            if (m_eCurrentStateMachine == SM_BLOCKPASS && (m_nStateVariable == 6 || m_nStateVariable == 7)) {
                answer = false;
            } else if (m_eCurrentStateMachine == SM_BLOCKPASS) {
                // The question has a side effect here: it chooses a new save, replaces
                // m_pCurrentSaveInfo and may start the countdown. The answer is yes when no
                // countdown was started, which means that there is no time left to wait.
                ChooseSave(shooter, tSaveAnimData::vShootAtLocation, puck.m_fLastShotSpeed, 0.0f);
                answer = !ClockRunning(m_pSaveDelayClock);
            } else {
                answer = !(CalculateSaveTimeAndPosition(true, true) > kFrameTime);
            }
        }
    }
    // A shot already on its way from the other side, or a carrier letting one go with no wait
    // running, overrides a no from the one-timer tests above.
    if ((puck.pOwner == nullptr && byOpponents && m_eCurrentAction != A_THROWSAVE && puck.ShotReleased()) ||
        (puck.pOwner != nullptr && puck.pOwner->IsReleasingShot() && !ClockRunning(m_pSaveDelayClock)))
        answer = true;
    return answer;
}

bool tGoalie::ShouldReselectSave(const bVector3&)
{
    // A yes makes PickSaveAndGoalTargets clear his action, so that a new save is chosen instead of
    // the shot being fitted to the one in progress. The target isn't looked at: it all depends on
    // how far his present move has got.
    if (m_eCurrentAction == A_POKING && m_nActionSubState != 1)
        return true;
    if (m_eCurrentAction != A_THROWSAVE)
        return false;
    // The slide that keeps him at his own post, entry 0, is not given up for another save, however
    // far on it is.
    if (m_pCurrentSaveInfo != nullptr && m_pCurrentSaveInfo->eSaveState == ePostToPost &&
        m_pCurrentSaveInfo->nStateVariable == 0)
        return false;
    const tAnimation* slot = pAnimations[0];
    if ((m_eCurrentStateMachine == SM_SAVE_POKECHECK || m_eCurrentStateMachine == SM_READYTOBUTTERFLY) &&
        slot != nullptr && slot->fTvalue > 0.6f)
        return true;
    if (m_eCurrentStateMachine != SM_SAVE_READY)
        return false;
    return m_nActionSubState >= 1;
}

bool tGoalie::ShouldAbortSave()
{
    // A save already being thrown is not broken off; this question is for dSavePuck while he
    // waits.
    if (m_eCurrentAction == A_THROWSAVE || pPuck == nullptr)
        return false;
    tPuck& puck = *pPuck;
    if (puck.pOwner != nullptr && puck.pOwner->m_eCurrentAction == A_WRAPAROUND)
        return false;
    if (puck.m_pPassTarget != nullptr && puck.m_pPassTarget->m_eCurrentAction == A_ONETIME_LOOSE_PUCK)
        return false;
    if (PlayLetsGoalieOut(m_pTeam))
        return true;
    // A loose puck that has hit something since it was released no longer follows the shot the
    // save was chosen for.
    return puck.pOwner == nullptr && puck.m_nCollidedSinceRelease != 0;
}

int tGoalie::PickSaveAndGoalTargets(tPlayer* pShooter, bVector3& v3Target, bVector3& v3SaveTarget,
                                    bVector3& v3GoalTarget, float fShotFatigue, bool bShootAtDeflection,
                                    tShotType wristslap, int zone)
{
    const eAction before = m_eCurrentAction;
    if (ShouldReselectSave(v3Target))
        m_eCurrentAction = A_NONE;
    // This is true when he carries on with the same action as before. The third branch then skips
    // turning the body and foreseeing it anew; after a reselection or from no action both are
    // done.
    const bool sameSave = m_eCurrentAction == before && m_eCurrentAction != A_NONE;
    tSaveAnimData::bIsBigSave = fShotFatigue == 100.0f ? 1 : 0;
    const bVector3 puckAt = pPuck != nullptr ? PuckPosition3(*pPuck) : v3Target;
    tNet* net = GetMyNet();

    // The shooter aims round the goalie's predicted body; a shot the goalie
    // covers is moved between his save point and that aim by the scoring roll.
    auto aimAndAdjust = [&](int mask) {
        if (pShooter == nullptr)
            return;
        pShooter->ChooseBestShotTarget(v3GoalTarget, puckAt, true, static_cast<tSubZones>(mask));
        v3SaveTarget = tSaveAnimData::vShootAtLocation;
        // When he can reach the shot, the accuracy error goes into the goal target before the
        // scoring roll, which works between that and the save point. When he can't, the goal
        // target stays exact and only the shot itself gets the error.
        if (!bShootAtDeflection && CanRecoverForSave(&v3SaveTarget, &v3GoalTarget)) {
            pShooter->AdjustShotForAccuracy(v3GoalTarget, wristslap);
            v3Target = AdjustShotForFatigue(v3GoalTarget, v3SaveTarget, fShotFatigue);
        } else {
            v3Target = v3GoalTarget;
            pShooter->AdjustShotForAccuracy(v3Target, wristslap);
        }
    };

    bool saved = true;
    if (m_eCurrentAction == A_THROWSAVE) {
        // The shot goes at the speed the running save was chosen for; before
        // any save was chosen there is none, and the shot keeps its own.
        if (pPuck != nullptr && tSaveAnimData::fShotSpeed > 0.0f)
            pPuck->m_fLastShotSpeed = tSaveAnimData::fShotSpeed;
        int mask = zone;
        // A deflection keeps the zone the caller asked for; any other shot is held to the zone the
        // running save covers.
        if (pShooter == nullptr || pShooter->m_eCurrentAction != A_DEFLECTION) {
            mask = ChooseShotZone(tSaveAnimData::vShootAtLocation);
            if (!(mask & szBottom))
                mask |= szTop;
            // Unless the save is one of the ready machine's, its height is left open and the top
            // and bottom bits go.
            if (m_pCurrentSaveInfo == nullptr || m_pCurrentSaveInfo->eStateMachine != SM_SAVE_READY)
                mask &= ~(szTop | szBottom);
        }
        // Seconds of the save already played: halfway through an interval of 40 frames that is 0.5
        // * 40 / 30, about 0.67. It is added to the foreseen time below, and the spheres must be
        // foreseen before aimAndAdjust, because the shooter aims round them.
        float elapsed = 0.0f;
        if (const tAnimation* slot = pAnimations[0]; slot != nullptr && slot->pAASQActive != nullptr)
            elapsed = slot->fTvalue * (slot->pAASQActive->Interval.end - slot->pAASQActive->Interval.start) / 30.0f;
        CalculateFutureCollisionSpheres(CalculateSaveTimeAndPosition(false, false) + elapsed, true);
        aimAndAdjust(mask);
    } else if (m_eCurrentAction == A_POKING) {
        v3GoalTarget = v3Target;
        v3SaveTarget = ChooseSaveTarget(v3Target);
        if (net != nullptr)
            v3SaveTarget.y = net->m_fGoalLine;
        if (pShooter != nullptr) {
            if (CanRecoverForSave(nullptr, nullptr)) {
                // In a normal game's shootout, a shot on a poking goalie who could recover stays
                // exactly where the shooter aimed it, with neither accuracy error nor scoring
                // roll.
                const bool shootout = pTheGame != nullptr && pTheGame->GetGameType() == GT_NORMAL &&
                                      tGame::ePlaySubState == PSS_SHOOTOUT;
                if (!shootout) {
                    pShooter->AdjustShotForAccuracy(v3GoalTarget, wristslap);
                    v3Target = AdjustShotForFatigue(v3GoalTarget, v3SaveTarget, fShotFatigue);
                }
            } else {
                pShooter->AdjustShotForAccuracy(v3GoalTarget, wristslap);
            }
        }
    } else if (m_eCurrentAction != A_OFFICE) {
        // Whatever else he was doing ends here, and the new save waits its turn through
        // ChooseSave's countdown. In A_OFFICE none of the three branches runs.
        m_eCurrentAction = A_NONE;
        const float speed = pPuck != nullptr ? pPuck->m_fLastShotSpeed : tSaveAnimData::fShotSpeed;
        const tSaveAnimData* save = ChooseSave(pShooter, v3Target, speed, 0.0f);
        // Without a save to make he leaves the shot where the shooter aimed.
        saved = save != nullptr;
        if (saved) {
            if (!sameSave) {
                // He must be turned towards the shot first, then the transforms taken and the
                // spheres foreseen from them. In another order the shooter would aim round a body
                // that faces the old way.
                m_bAllowBodyRotation = true;
                SetDesiredFacingDirection(true);
                TurnBodyToDesired(2.0f * gfElapsedTime);
                CalculateWorld2LocalAndLocal2World(s_m4World2LocalFromSaveStart, s_m4Local2WorldFromSaveStart);
                CalculateFutureCollisionSpheres(CalculateSaveTimeAndPosition(false, true), false);
            }
            v3SaveTarget = tSaveAnimData::vShootAtLocation;
            int mask = zone;
            // Zone 0 means that the caller leaves the choice open; any other mask is used as it
            // came.
            if (zone == 0) {
                mask = ChooseShotZone(v3SaveTarget);
                if (!(mask & szBottom))
                    mask |= szTop;
                if (save->eStateMachine != SM_SAVE_GLOVESIDE && save->eStateMachine != SM_SAVE_BLOCKERSIDE) {
                    const float multiplier =
                        pShooter != nullptr && pShooter->m_pTeam != nullptr ? pShooter->m_pTeam->m_fFatigueMultiplier : 1.0f;
                    // On the hardest fatigue setting the gap is 0 and the product with it. A
                    // larger product, from an easier setting or a higher team multiplier, drops
                    // the left and right bits in place of adding szMiddleMask.
                    if (multiplier * FatigueSettingGap() <= gFatigueProMultiplier)
                        mask |= szMiddleMask;
                    else
                        mask &= ~(szLeft | szRight);
                } else {
                    mask &= ~(szTop | szBottom);
                }
            }
            aimAndAdjust(mask);
        }
    }

    if (saved && gUseGoalieFatigue == 0)
        v3Target = v3SaveTarget;
    g_v3BestShotTarget = v3GoalTarget;
    gDebugGoalieShotTarget = v3Target;
    // The zone is judged from the final target, after every adjustment, and goes both to the puck
    // and to the caller.
    const tSubZones result = ChooseShotZone(v3Target);
    if (pPuck != nullptr)
        pPuck->m_eShotTargetZone = result;
    return result;
}

int tGoalie::GeneratePlayByPlaySaveEvent(int, float* intensity)
{
    // Intensity rises as he tires: it is 0 when the meter stands at gfMaxFatigueBonus and largest
    // when the meter is empty. It is set even when there is no save to report.
    if (intensity != nullptr)
        *intensity = gfMaxFatigueBonus - m_fFatigueMeter;
    const tSaveAnimData* save = m_pCurrentSaveInfo;
    if (save == nullptr)
        return 4;
    if (save->eSaveState == eReadyToSide)
        return 6;
    if (save->eSaveState == eOnAss)
        return 7;
    // The cases follow the table's numbering: 0, 1, 5 and 6 are the extreme and far high saves, 7,
    // 8, 12 and 13 the low ones, and near and middle saves fall to the default. On his left, high,
    // the answer also depends on whether he now holds the puck.
    switch (save->nStateVariable) {
    case 0:
    case 1:
        return 0;
    case 5:
    case 6:
        return pPuck != nullptr && pPuck->pOwner == this ? 2 : 1;
    case 7:
    case 8:
    case 12:
    case 13:
        return 3;
    default:
        return 4;
    }
}
