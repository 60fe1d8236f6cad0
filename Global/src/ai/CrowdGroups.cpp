/*
 * Animates the spectators of both sides from one mood number per side. Each frame UpdateCrowdAI
 * turns the puck's position and owner into shared globals, which each group's UpdateAI uses to
 * move its fExcitement; then half of each group's people have their animation clocks advanced, and
 * whoever reaches the end of an animation picks a new one from the mood tables. The same frame
 * stores mood and clock as a replay packet, and HandlePacket later drives the people back and
 * forth through an animation history from such packets. Waves, towels, leaning overboard and
 * thrown hats are laid over this. InitCrowdAI needs the global people and clock arrays in place,
 * and RemoveCrowdMemory frees them.
 */
#include "Global/src/ai/CrowdGroups.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/player.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/physics/PhysicsEngine.h"
#include "Global/src/replay/ReplayInterface.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bMath.h"

cDefaultCrowdGroupController HomeFans(0);
cDefaultCrowdGroupController AwayFans(1);
bool cDefaultCrowdGroupController::FreezeCrowd = false;
bool cAnimHistory::AllowHistoryRecording = false;

// UpdateCrowdExcitement writes this and the next five values before the groups read them, so it
// has to run first in a frame.
float tDelta = 0.0f;
int16_t tDeltaFixed = 0;
float fExciteModifier = 0.0f;
float fPuckDepth = 0.0f;
// -1 means nobody carries the puck; it equals neither side number nor zone number, so comparisons
// with it fail for both sides.
int iPuckTeam = -1;
int iPuckZone = 0;

cCrowdReplayHandler* pCrowdReplayHandler = nullptr;
tEventHandlerNode* pCrowdEventHandler = nullptr;

cHatSystem* pHatSys = nullptr;
bool bHatsActive = false;
bool bShowHats = true;
float fHatEmitTime = 0.0f;

// ---- Mood tables -------------------------------------------------------------

namespace {

// A person picks by RandomValue modulo the table size, so an entry listed twice is taken twice as
// often: ca_UpTalk1 fills 2 of the 9 standing places below.
const CrowdAnim kPassiveSeated[] = {ca_Idle1, ca_Idle2, ca_Cheer1};
const CrowdAnim kPassiveStanding[] = {ca_UpIdle1,   ca_UpIdle2,   ca_UpTalk1, ca_UpTalk2, ca_UpCheer1,
                                      ca_UpCheer3, ca_UpCheer4, ca_UpTalk1, ca_UpTalk2};
const CrowdAnim kHappySeated[] = {ca_Idle1, ca_Idle2, ca_Cheer1, ca_Boo1};
const CrowdAnim kHappyStanding[] = {ca_UpIdle1, ca_UpCheer1, ca_UpCheer3, ca_UpCheer4};
const CrowdAnim kEcstaticSeated[] = {ca_Cheer1, ca_Cheer2};
const CrowdAnim kEcstaticStanding[] = {ca_UpCheer1, ca_UpCheer3, ca_UpCheer4};
const CrowdAnim kDisappointedSeated[] = {ca_Idle1, ca_Idle2, ca_Boo1, ca_SoClose1, ca_Cheer2};
const CrowdAnim kDisappointedStanding[] = {ca_UpIdle1,    ca_UpIdle2, ca_UpBoo1, ca_UpBoo2,
                                           ca_UpSoClose1, ca_UpTalk1, ca_UpTalk2};
const CrowdAnim kAngrySeated[] = {ca_Boo1, ca_Boo2, ca_SoClose1};
const CrowdAnim kAngryStanding[] = {ca_UpBoo1, ca_UpBoo2, ca_UpSoClose1, ca_UpCheer2, ca_UpCheer2};

// Takes the array by reference so that the count comes from its type and cannot drift from the
// list. The result keeps a pointer, so the list must live as long as the program.
template <size_t N>
constexpr AnimChoiceInfo Choices(const CrowdAnim (&list)[N])
{
    return {static_cast<int>(N), list};
}

constexpr float kOverboardReach = 2.5f;
constexpr float kStandUpReach = 4.0f;
// The wave moves nobody until WaveTime reaches this. With a step of 8, StartWave's 1 becomes 9,
// then 17, and the second update is the first to move people.
constexpr int kWaveWarmUp = 17;
constexpr int kTowelShare = 80;
// The largest value the 8-bit NumCyclesLeft can hold.
constexpr uint8_t kTowelRepeats = 255;
constexpr float kReplayExcitement = 100.0f;
constexpr int kHatPool = 50;

// An animation number outside the table reads the ca_Idle1 row, so a bad number never indexes past
// the end.
const cAnimInfo& Row(unsigned anim) { return AnimInfo[anim < NUM_CROWD_ANIMS ? anim : unsigned{ca_Idle1}]; }

int16_t LengthOf(unsigned anim) { return Row(anim).NumFrames; }

// The signed distance between two 16-bit angles.
int AngleGap(unsigned a, unsigned b)
{
    // The mask wraps the difference into one turn and the upper half becomes negative. From 65500
    // to 100 the gap is 136, not -65400; the other way round it is -136.
    const int d = static_cast<int>((a - b) & 0xFFFFu);
    return d >= 32768 ? d - 65536 : d;
}

// The wave has two fronts half a turn apart, so both sides of the rink rise together. The sum may
// pass 16 bits, which AngleGap masks off.
bool NearWaveFront(uint16_t angle, uint16_t front)
{
    const int a = AngleGap(angle, front), b = AngleGap(angle, front + 32768u);
    return (a < 0 ? -a : a) < WAVE_ANGLE_DISPERSION || (b < 0 ? -b : b) < WAVE_ANGLE_DISPERSION;
}

// A phase of the person's own, so that people who start together do not
// move as one.
void RandomPhase(cCrowdPerson& p)
{
    // AnimLen must already belong to the new animation, so call this after StartAnimation or
    // ChangeAnimation. With RandomValue 1234 and length 480 the clock starts at 274; an empty
    // animation starts at 0, avoiding a division by zero.
    cCrowdInfoCashed& clock = p.Clock();
    clock.AnimTime = clock.AnimLen > 0 ? static_cast<int16_t>(p.RandomValue % clock.AnimLen) : 0;
}

} // namespace

// Indexed by mood, then 0 for seated or 1 for standing; the rows must keep the order of
// CrowdState.
const AnimChoiceInfo AnimChoices[cs_NumStates][2] = {
    {Choices(kPassiveSeated), Choices(kPassiveStanding)},
    {Choices(kHappySeated), Choices(kHappyStanding)},
    {Choices(kEcstaticSeated), Choices(kEcstaticStanding)},
    {Choices(kDisappointedSeated), Choices(kDisappointedStanding)},
    {Choices(kAngrySeated), Choices(kAngryStanding)},
};

// The stronger threshold is tested before the weaker on each side of zero, otherwise the strong
// moods could not be reached. A value exactly on a threshold falls to the calmer mood.
CrowdState CrowdStateOf(float excitement)
{
    if (excitement > CROWD_ECSTATIC)
        return cs_Ecstatic;
    if (excitement > CROWD_HAPPY)
        return cs_Happy;
    if (excitement < -CROWD_ECSTATIC)
        return cs_Angry;
    if (excitement < -CROWD_HAPPY)
        return cs_Disappointed;
    return cs_Passive;
}

// ---- People ------------------------------------------------------------------

cCrowdInfoCashed& cCrowdPerson::Clock() const { return pCrowdInfoCashed[IndexInCash]; }

// Judged by the posture the animation ends in, so someone still on the way up already counts as
// standing.
bool cCrowdPerson::EndsStanding() const { return Row(Anim).bStandAtEnd; }

// Starts an animation from its first frame and leaves NumCyclesLeft alone; a caller who wants a
// certain number of repeats sets it separately.
void cCrowdPerson::StartAnimation(CrowdAnim anim)
{
    if (anim >= NUM_CROWD_ANIMS)
        anim = ca_Idle1;
    if (cAnimHistory::AllowHistoryRecording) {
        // The oldest entry drops off the front and the newest goes last. Replay relies on that
        // order: a lower index is further in the past.
        std::memmove(AnimHistory.Anims, AnimHistory.Anims + 1, CROWD_HISTORY - 1);
        AnimHistory.Anims[CROWD_HISTORY - 1] = anim;
    }
    Anim = anim;
    AnimIndex = AnimInfo[anim].AnimIndex;
    cCrowdInfoCashed& clock = Clock();
    clock.AnimTime = 0;
    clock.AnimLen = AnimInfo[anim].NumFrames;
}

// RandomValue and IndexInCash have to be set before ChangeAnimation, because choosing reads the
// first and starting an animation writes the clock found through the second.
void cCrowdPerson::Init(cDefaultCrowdGroupController*, int clockEntry)
{
    NumCyclesLeft = 0;
    // Only a starting point: with no cycles left, ChangeAnimation moves straight on to this row's
    // successor or to a choice by mood.
    Anim = ca_Boo1;
    IndexInCash = static_cast<uint16_t>(clockEntry);
    RandomValue = static_cast<uint16_t>(bRandom(10000, &bDefaultSeed));
    ChangeAnimation(0.0f, false);
    RandomPhase(*this);
    if (pPersonMatrix != nullptr) {
        const bMatrix4x4& m = pPersonMatrix[Index];
        // The seat's bearing around the rink's origin plus a personal offset below
        // WAVE_ANGLE_DISPERSION, so neighbours do not rise at exactly the same moment. The cast
        // wraps the sum within one turn.
        AnglePos = static_cast<uint16_t>(bATan(m.m41, m.m42) + (RandomValue ^ 0x5555) % WAVE_ANGLE_DISPERSION);
    }
}

void cCrowdPerson::ResetAnimation()
{
    cCrowdInfoCashed& clock = Clock();
    clock.AnimLen = LengthOf(Anim);
    // Each spectator keeps its own phase, so a stand that comes into view
    // does not move as one.
    clock.AnimTime = clock.AnimLen > 0 ? static_cast<int16_t>(RandomValue % clock.AnimLen) : 0;
}

// Chooses by mood, with two separate random pushes away from zero: one decides the mood row, the
// other the posture. An excitement of -1 with a draw of 5000 becomes -1 - 3.2 * 0.5 = -2.6.
CrowdAnim cCrowdPerson::ChooseNewAnimation(float e, CrowdAnim current, bool fromCurrent, bool keepPosture)
{
    const float s = e < 0.0f ? -1.0f : 1.0f;
    const float e1 = e + 3.2f * s * static_cast<float>(bRandom(10000, &bDefaultSeed)) / 10000.0f;
    const CrowdState state = CrowdStateOf(e1);
    const float e2 = e + 3.2f * s * static_cast<float>(bRandom(10000, &bDefaultSeed)) / 10000.0f;
    // The size counts and not the sign, so a furious crowd gets to its feet just as a delighted
    // one does.
    const bool standing = std::fabs(e2) > CROWD_ECSTATIC;
    const cAnimInfo& now = Row(current);
    // Each person always takes the same entry of a table: the variety comes
    // from the mood, the posture and the tables' sizes.
    const auto pick = [this](const AnimChoiceInfo& table) { return table.pChoices[RandomValue % table.NumChoices]; };
    // Without a current animation to follow on from, the posture may change at once, with no
    // standing up or sitting down in between.
    if (!fromCurrent)
        return pick(AnimChoices[state][standing ? 1 : 0]);
    const bool upNow = now.bStandAtEnd;
    CrowdAnim next = pick(AnimChoices[state][upNow ? 1 : 0]);
    // A person whose posture disagrees with the mood first plays the transition. An animation that
    // itself changes posture is followed by one from the table, so two transitions never come
    // directly after each other.
    if (now.bStandAtStart == now.bStandAtEnd && !keepPosture) {
        if (!upNow && standing)
            next = ca_StandUp;
        else if (upNow && !standing)
            next = ca_SitDown;
    }
    return next;
}

// Called when an animation has run out. Remaining cycles repeat it; otherwise the row's fixed
// successor comes next, and only a row without one asks the mood.
void cCrowdPerson::ChangeAnimation(float excitement, bool fromCurrent)
{
    CrowdAnim next = static_cast<CrowdAnim>(Anim);
    if (NumCyclesLeft > 0) {
        --NumCyclesLeft;
    } else {
        next = Row(Anim).NextAnim;
        if (next == ca_NoSuchAnim)
            next = ChooseNewAnimation(excitement, static_cast<CrowdAnim>(Anim), fromCurrent, false);
        const cAnimInfo& row = Row(next);
        // Counts the repeats after the first showing, hence the minus one. CycleMin 2 and CycleMax
        // 4 give 1 to 3 repeats, so 2 to 4 showings.
        int cycles = row.CycleMin - 1;
        if (row.CycleMin < row.CycleMax)
            cycles += bRandom(row.CycleMax - row.CycleMin + 1, &bDefaultSeed);
        NumCyclesLeft = static_cast<uint8_t>(cycles > 0 ? (cycles < 255 ? cycles : 255) : 0);
    }
    StartAnimation(next);
}

float cCrowdPerson::GetExcitement() const { return iTeam == 0 ? HomeFans.fExcitement : AwayFans.fExcitement; }

// ---- Replay history ----------------------------------------------------------

void cAnimHistory::SetReplayAnim(bool backwards, CrowdMemberGeneric* p)
{
    cCrowdInfoCashed& clock = p->Clock();
    // Going back, a negative clock counts from the end of the older animation, so that one's
    // length is added: -10 with a length of 40 becomes 30. At the oldest entry the index stays and
    // that animation repeats.
    if (backwards) {
        if (ReplayIndex > 0)
            --ReplayIndex;
        p->Anim = Anims[ReplayIndex];
        clock.AnimLen = LengthOf(p->Anim);
        clock.AnimTime = static_cast<int16_t>(clock.AnimTime + clock.AnimLen);
    } else {
        // The length of the animation being left must be taken off before the next one replaces
        // it: 45 in a length of 40 carries over as 5.
        clock.AnimTime = static_cast<int16_t>(clock.AnimTime - clock.AnimLen);
        if (ReplayIndex < CROWD_HISTORY - 1)
            ++ReplayIndex;
        p->Anim = Anims[ReplayIndex];
        clock.AnimLen = LengthOf(p->Anim);
    }
    p->AnimIndex = Row(p->Anim).AnimIndex;
}

// Moves a person's clock by newTime - oldTime and steps through the history until the clock lies
// inside an animation. Only the difference matters, so a caller may pass a gap and 0.
void cAnimHistory::SearchTroughTime(int newTime, int oldTime, CrowdMemberGeneric* p)
{
    cCrowdInfoCashed& clock = p->Clock();
    const int step = newTime - oldTime;
    clock.AnimTime = static_cast<int16_t>(clock.AnimTime + step);
    // The clock is 16-bit, so either walk is bounded; a zero-length
    // animation ends it at once.
    if (step < 0) {
        while (clock.AnimTime < 0 && clock.AnimLen > 0) {
            const int before = clock.AnimTime;
            SetReplayAnim(true, p);
            // Stops when a step has brought the clock no nearer to zero, which would otherwise
            // loop on.
            if (clock.AnimLen <= 0 || clock.AnimTime <= before)
                break;
        }
    } else {
        while (clock.AnimLen > 0 && clock.AnimTime >= clock.AnimLen) {
            const int before = clock.AnimTime;
            SetReplayAnim(false, p);
            if (clock.AnimLen <= 0 || clock.AnimTime >= before)
                break;
        }
    }
    // The walks can end early with the clock still outside the animation, so it is pulled back to
    // a valid time, or to 0 for an empty one.
    const int last = clock.AnimLen > 0 ? clock.AnimLen - 1 : 0;
    clock.AnimTime = static_cast<int16_t>(clock.AnimTime < 0 ? 0 : (clock.AnimTime > last ? last : clock.AnimTime));
}

// ---- Groups ------------------------------------------------------------------

void cDefaultCrowdGroupController::FreePeople()
{
    // Only the list of pointers belongs to the group; the people themselves live in
    // g_pCrowdPersons. With GroupSize 0 the loops over members do nothing.
    delete[] pPeople;
    pPeople = nullptr;
    GroupSize = 0;
}

void cDefaultCrowdGroupController::Init(int team)
{
    // One flag for both groups, so starting either of them thaws the whole crowd.
    FreezeCrowd = false;
    MyTeam = team;
    FreePeople();
    // A new crowd starts calm, with no wave, towel or replay left over from
    // the match before.
    fExcitement = 0.0f;
    TimeFixed = 0;
    UpdateStep = 0;
    WaveTime = 0;
    TimeSinceLastWave = 0;
    WaveAngle = 0;
    BeginningOfReplay = false;
    InFlagWavingMode = false;
    int n = 0;
    for (int i = 0; i < g_NumberOfCrowdPersons; ++i)
        n += g_pCrowdPersons[i].iTeam == team;
    // Never of size zero, so a side without spectators still has a valid array.
    pPeople = new cCrowdPerson*[n > 0 ? n : 1]();
    // The group's clocks lie in one run from here. The counter carries on from one group to the
    // next, so no two people share a clock.
    CashedInfoPos = g_CashedInfoCnt;
    for (int i = 0; i < g_NumberOfCrowdPersons; ++i) {
        cCrowdPerson& p = g_pCrowdPersons[i];
        if (p.iTeam != team)
            continue;
        pPeople[GroupSize++] = &p;
        p.Init(this, g_CashedInfoCnt++);
    }
    TimeGoalScored = 0;
    DontUpdateExcitement = false;
}

void cDefaultCrowdGroupController::DueHalf(int* first, int* end) const
{
    // Half the members are due on even steps and the rest on odd ones; with 7 people, 0 to 2 and
    // then 3 to 6. Each clock is thus visited every second step.
    const int half = GroupSize / 2;
    if ((UpdateStep & 1) == 0) {
        *first = 0;
        *end = half;
    } else {
        *first = half;
        *end = GroupSize;
    }
}

void cDefaultCrowdGroupController::UpdateWave()
{
    // Multiplied before dividing to keep the fraction. A quarter of WAVE_LAP adds 16384, a quarter
    // turn, and the 16-bit cast starts the next lap by itself.
    WaveAngle = static_cast<uint16_t>(WaveTime * 65536 / WAVE_LAP + WAVE_START_ANGLE);
    // The wave replaces the mood, so people choose calm animations during it and the crowd starts
    // from zero afterwards.
    fExcitement = 0.0f;
    int first, end;
    DueHalf(&first, &end);
    for (int m = first; m < end; ++m) {
        cCrowdPerson& p = *pPeople[m];
        // Only seated people join. ca_SitDown is named separately because it already counts as
        // seated while the person is still on the way down.
        if (!p.EndsStanding() && p.RandomValue != 0 && p.Anim != ca_SitDown && NearWaveFront(p.AnglePos, WaveAngle)) {
            p.WaveFlag = 1;
            continue;
        }
        cCrowdInfoCashed& clock = p.Clock();
        // A flagged person hurries through the current animation at triple speed to reach the sign
        // soon; the sign itself runs at normal speed.
        const int advance = p.WaveFlag && p.Anim != ca_ShowSign ? 3 * tDeltaFixed : tDeltaFixed;
        clock.AnimTime = static_cast<int16_t>(clock.AnimTime + advance);
        if (clock.AnimTime < clock.AnimLen)
            continue;
        if (p.WaveFlag) {
            const cAnimInfo& sign = AnimInfo[ca_ShowSign];
            // The sign is always shown its minimum number of times, so it does not outlast the
            // wave by chance.
            const int cycles = sign.CycleMin - 1;
            p.NumCyclesLeft = static_cast<uint8_t>(cycles > 0 ? cycles : 0);
            p.StartAnimation(ca_ShowSign);
            p.WaveFlag = 0;
        } else {
            p.ChangeAnimation(fExcitement, true);
        }
    }
}

// Advances the group's clock and step, then either the wave or the mood. It must run before the
// members are updated, because UpdateStep decides which half is due.
void cDefaultCrowdGroupController::UpdateAI()
{
    if (FreezeCrowd)
        return;
    TimeFixed += static_cast<uint32_t>(static_cast<int32_t>(tDeltaFixed));
    ++UpdateStep;
    // Zero means no wave. While one runs, the function returns before the mood's decay and the
    // puck's influence.
    if (WaveTime != 0) {
        TimeSinceLastWave = 0;
        WaveTime += tDeltaFixed;
        if (WaveTime <= WAVE_LENGTH) {
            if (WaveTime >= kWaveWarmUp)
                UpdateWave();
            return;
        }
        WaveTime = 0;
    }
    TimeSinceLastWave += tDeltaFixed;
    // Tested after the clocks, so a held mood still lets time and waves go on.
    if (DontUpdateExcitement)
        return;
    // The decay may carry the mood past 0.
    if (fExcitement >= 0.0f)
        fExcitement -= fExciteModifier;
    else
        fExcitement += fExciteModifier;
    // Fans rise only while their own side carries the puck outside its own half, and faster the
    // further it is from the centre line. The ceiling applies to both signs, so a very angry crowd
    // is not lifted either.
    if (iPuckTeam == MyTeam && iPuckZone != MyTeam && std::fabs(fExcitement) < CROWD_EXCITEMENT_CEILING)
        fExcitement += 0.5f * fPuckDepth * bRandom(1.0f, &bDefaultSeed);
}

void cDefaultCrowdGroupController::UpdateCrowdMembers()
{
    int first, end;
    DueHalf(&first, &end);
    UpdateCrowdMembers(first, end);
}

void cDefaultCrowdGroupController::UpdateCrowdMembers(int first, int end)
{
    // Clamped to the group, so a caller may pass a range wider than it.
    if (first < 0)
        first = 0;
    if (end > GroupSize)
        end = GroupSize;
    for (int m = first; m < end; ++m) {
        cCrowdPerson& p = *pPeople[m];
        cCrowdInfoCashed& clock = p.Clock();
        clock.AnimTime = static_cast<int16_t>(clock.AnimTime + tDeltaFixed);
        if (clock.AnimTime >= clock.AnimLen)
            p.ChangeAnimation(fExcitement, true);
    }
}

void cDefaultCrowdGroupController::StartWave()
{
    if (WaveTime != 0)
        return;
    // Starts at 1 because 0 stands for no wave. Flags left from the last wave are cleared, or
    // those people would show a sign before the front reached them.
    WaveTime = 1;
    for (int m = 0; m < GroupSize; ++m)
        pPeople[m]->WaveFlag = 0;
}

void cDefaultCrowdGroupController::StartCrowdTowels()
{
    for (int m = 0; m < GroupSize; ++m) {
        cCrowdPerson& p = *pPeople[m];
        // RandomValue does not change during a match, so the same people wave a towel each time.
        if (p.RandomValue % 100 >= kTowelShare)
            continue;
        p.StartAnimation(ca_UpTowel);
        RandomPhase(p);
        p.NumCyclesLeft = kTowelRepeats;
    }
}

void cDefaultCrowdGroupController::StopCrowdTowels()
{
    for (int m = 0; m < GroupSize; ++m) {
        cCrowdPerson& p = *pPeople[m];
        if (p.Anim != ca_UpTowel)
            continue;
        // With cycles left, ChangeAnimation would only repeat the towel; zero makes it move on.
        p.NumCyclesLeft = 0;
        p.ChangeAnimation(fExcitement, false);
        RandomPhase(p);
    }
}

// Makes the people near a point react: the closest lean over and those a little further off stand
// up. Distances run from the seat, height included.
void cDefaultCrowdGroupController::Overboard(bVector3 point)
{
    if (pPersonMatrix == nullptr)
        return;
    for (int m = 0; m < GroupSize; ++m) {
        cCrowdPerson& p = *pPeople[m];
        const bMatrix4x4& seat = pPersonMatrix[p.Index];
        const float dx = seat.m41 - point.x, dy = seat.m42 - point.y, dz = seat.m43 - point.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        const bool standing = p.EndsStanding();
        CrowdAnim anim = ca_NoSuchAnim;
        // Standing people all lean, seated ones only one in four. At distance 2, a seated person
        // with RandomValue 8 leans and one with 5 falls through to standing up. The seated ones
        // chosen have even values, so they take ca_UpOverBoard2.
        if (d < kOverboardReach && (standing || p.RandomValue % 4 == 0))
            anim = (p.RandomValue & 1) ? ca_UpOverBoard1 : ca_UpOverBoard2;
        else if (d < kStandUpReach && !standing)
            anim = ca_StandUp;
        if (anim == ca_NoSuchAnim)
            continue;
        p.StartAnimation(anim);
        RandomPhase(p);
    }
}

void cDefaultCrowdGroupController::UpdateCrowdMembersImmediately()
{
    for (int m = 0; m < GroupSize; ++m) {
        cCrowdPerson& p = *pPeople[m];
        p.NumCyclesLeft = 0;
        p.ChangeAnimation(fExcitement, false);
        RandomPhase(p);
    }
}

void cDefaultCrowdGroupController::RestoreCrowdMembersAtEnterReplayState()
{
    UpdateCrowdMembersImmediately();
    // Packets overwrite both values during a replay, so the live match takes back what EnterReplay
    // put aside.
    fExcitement = SavedBeforeReplay.fExcitement;
    TimeFixed = SavedBeforeReplay.TimeFixed;
}

// Brings the group to a packet's time in one of three ways: a locked buffer runs the crowd forward
// as in play, the first packet of other replays invents a history, and later packets walk through
// that history.
void cDefaultCrowdGroupController::UpdateCrowdMembersInReplay(tCrowdReplayStruct* s)
{
    const bool locked = pNewReplayBuffer != nullptr && pNewReplayBuffer->mbReadLockedMode;
    if (locked) {
        // A highlight: the crowd is on its feet for it.
        if (BeginningOfReplay) {
            BeginningOfReplay = false;
            // Serves only for this first choice of animations; the packet's own mood replaces it
            // at the end of the call.
            fExcitement = kReplayExcitement;
            UpdateCrowdMembersImmediately();
        } else {
            UpdateAI();
            UpdateCrowdMembers();
        }
    } else if (BeginningOfReplay) {
        BeginningOfReplay = false;
        // A past for every member that leads to the mood of now, through
        // which the replay scrubs back to the packet's time.
        const float start = 2.0f * s->fExcitement - fExcitement;
        const float step = (fExcitement - start) / CROWD_HISTORY;
        for (int m = 0; m < GroupSize; ++m) {
            cCrowdPerson& p = *pPeople[m];
            CrowdAnim previous = ca_Idle1;
            float e = start;
            for (int k = 0; k < CROWD_HISTORY; ++k) {
                e += step;
                // Each choice follows on from the one before, so standing up and sitting down
                // appear in the invented past as they would in play.
                previous = p.ChooseNewAnimation(e, previous, true, false);
                p.AnimHistory.Anims[k] = previous;
            }
            p.AnimHistory.ReplayIndex = CROWD_HISTORY - 1;
            p.Anim = previous;
            p.AnimIndex = Row(previous).AnimIndex;
            cCrowdInfoCashed& clock = p.Clock();
            clock.AnimLen = LengthOf(previous);
            // The clock keeps its old time, which may not fit the new animation, so it is cut to
            // the last frame time before the search.
            if (clock.AnimTime >= clock.AnimLen)
                clock.AnimTime = static_cast<int16_t>(clock.AnimLen > 0 ? clock.AnimLen - 1 : 0);
            p.AnimHistory.SearchTroughTime(static_cast<int>(s->TimeFixed), static_cast<int>(TimeFixed), &p);
        }
    } else if (s->TimeFixed != TimeFixed) {
        // The signed view of the unsigned difference gives the direction: from 1000 to 968 is -32,
        // and it still holds when the clock has wrapped past its top.
        const int gap = static_cast<int32_t>(s->TimeFixed - TimeFixed);
        for (int m = 0; m < GroupSize; ++m)
            pPeople[m]->AnimHistory.SearchTroughTime(gap, 0, pPeople[m]);
    }
    // The next packet's gap is measured from here, so the group must take over the packet's time
    // even when nobody moved.
    fExcitement = s->fExcitement;
    TimeFixed = s->TimeFixed;
}

// ---- The frame ---------------------------------------------------------------

void InitCrowdAI()
{
    cAnimHistory::AllowHistoryRecording = false;
    HomeFans.Init(0);
    AwayFans.Init(1);
    // Replaces any pool left from an earlier match, which drops the hats still lying in it.
    delete pHatSys;
    pHatSys = new cHatSystem(kHatPool);
}

namespace {

void PuckOfTheFrame(float* y)
{
    *y = 0.0f;
    // The values for a loose or absent puck are set first, so each early way out leaves a usable
    // result.
    iPuckTeam = -1;
    if (pPuck == nullptr)
        return;
    *y = pPuck->GetPositionVector2().y;
    const tPlayer* owner = pPuck->pOwner;
    if (owner != nullptr && owner->m_pTeam != nullptr)
        iPuckTeam = owner->m_pTeam->m_nTeamType;
}

} // namespace

int UpdateCrowdExcitement(float dt)
{
    // A stall or a negative time counts as one ordinary frame; otherwise clocks and mood would
    // jump.
    if (dt > 0.1f || dt < 0.0f)
        dt = 0.033f;
    float y;
    PuckOfTheFrame(&y);
    // The half the home side attacks is zone 1: a side's fans rise while it
    // carries the puck in the other side's half.
    const bool homeAttacksUp = pHome != nullptr && pHome->m_nDirection > 0;
    // With the home side attacking towards positive y, a puck at y = 10 is in zone 1 and at y =
    // -10 in zone 0.
    iPuckZone = (y < 0.0f) != homeAttacksUp ? 1 : 0;
    tDelta = ANIMATION_MULTIPLIER * 30.0f * dt;
    // Sixteenths of an animation frame, the unit in which the animation clocks run. The cast drops
    // any smaller fraction.
    tDeltaFixed = static_cast<int16_t>(16.0f * tDelta);
    fExciteModifier = 0.8f * dt;
    // The mood fades at the single rate only while a side carries the puck in its own half. Loose,
    // or carried into the other half, it fades twice as fast: 0.04 becomes 0.08 for a dt of 0.05.
    if (iPuckZone != iPuckTeam)
        fExciteModifier *= 2.0f;
    fPuckDepth = 0.5f * dt * std::fabs(y) * ANIMATION_MULTIPLIER;
    // Stored before the groups advance, so the packet holds the mood and time they had at the
    // start of this step.
    if (pCrowdReplayHandler != nullptr)
        pCrowdReplayHandler->StorePacket();
    HomeFans.UpdateAI();
    AwayFans.UpdateAI();
    return tDeltaFixed;
}

void UpdateCrowdAI(float dt)
{
    // Sets tDeltaFixed and each group's UpdateStep, which the member updates below depend on.
    UpdateCrowdExcitement(dt);
    HomeFans.UpdateCrowdMembers();
    AwayFans.UpdateCrowdMembers();
    cAnimHistory::AllowHistoryRecording = false;
    if (bHatsActive && bShowHats)
        crowd_HatUpdate(dt);
}

int CrowdEventHandler(tEvent* event)
{
    if (event == nullptr)
        return 0;
    switch (event->m_type) {
    case ET_ANIM_CROWD_FLAGWAVE_START:
        // Towels are a playoff custom, and the home crowd's.
        if (pFEManager != nullptr && pFEManager->mFEArea == eFE_PLAYOFF && !HomeFans.InFlagWavingMode) {
            // Remembers that towels are out, so a repeated start event does not restart everyone's
            // animation.
            HomeFans.InFlagWavingMode = true;
            HomeFans.StartCrowdTowels();
        }
        break;
    case ET_ANIM_CROWD_FLAGWAVE_STOP:
    case ET_ANIMATIC_ENDED:
        // Either event can come without towels having been started, or after they were stopped;
        // then nobody is disturbed.
        if (HomeFans.InFlagWavingMode) {
            HomeFans.InFlagWavingMode = false;
            HomeFans.StopCrowdTowels();
        }
        break;
    default:
        break;
    }
    return 0;
}

void RemoveCrowdMemory()
{
    // Unhooked first, so that no event reaches the groups while their people are being freed.
    if (pCrowdEventHandler != nullptr && pEventManager != nullptr)
        pEventManager->RemoveEventHandler(pCrowdEventHandler);
    pCrowdEventHandler = nullptr;
    // The groups point into g_pCrowdPersons, so their lists go before the array does.
    HomeFans.FreePeople();
    AwayFans.FreePeople();
    delete[] g_pCrowdPersons;
    delete[] pCrowdInfoCashed;
    delete[] pPersonMatrix;
    g_pCrowdPersons = nullptr;
    pCrowdInfoCashed = nullptr;
    pPersonMatrix = nullptr;
    // The next crowd hands out clocks from this count, which must begin again at 0 with the new
    // array.
    g_CashedInfoCnt = 0;
    delete pHatSys;
    pHatSys = nullptr;
    bHatsActive = false;
    g_NumberOfCrowdPersons = 0;
}

// ---- Replay ------------------------------------------------------------------

cCrowdReplayHandler::cCrowdReplayHandler()
{
    // Fills in the two identifiers that StorePacket later opens its packets with.
    RegisterReplayObject("cCrowdR", this, &uReplayTypeUID, &uReplayUID);
}

void cCrowdReplayHandler::StorePacket()
{
    SavedReplayBuf.HomeBuf = {HomeFans.fExcitement, HomeFans.TimeFixed};
    SavedReplayBuf.AwayBuf = {AwayFans.fExcitement, AwayFans.TimeFixed};
    // Packets are written only during play; in other states the values are merely kept in
    // SavedReplayBuf.
    if (pTaskManager == nullptr || pTaskManager->GetState() != nTS_INGAME || pNewReplayBuffer == nullptr)
        return;
    unsigned char* out = pNewReplayBuffer->OpenPacket(uReplayTypeUID, uReplayUID, tPhysicsEngine::rT0);
    if (out == nullptr)
        return;
    std::memcpy(out, &SavedReplayBuf, sizeof SavedReplayBuf);
    pNewReplayBuffer->ClosePacket(sizeof SavedReplayBuf);
}

void cCrowdReplayHandler::EnterReplay()
{
    // Hats are not part of the packets, so they are cleared away instead of hanging in the
    // replayed scene.
    if (pHatSys != nullptr)
        pHatSys->ReturnAll();
    bHatsActive = false;
    for (cDefaultCrowdGroupController* g : {&HomeFans, &AwayFans}) {
        g->BeginningOfReplay = true;
        // Saved before the first packet overwrites them.
        g->SavedBeforeReplay = {g->fExcitement, g->TimeFixed};
    }
}

void cCrowdReplayHandler::ExitReplay()
{
    HomeFans.RestoreCrowdMembersAtEnterReplayState();
    AwayFans.RestoreCrowdMembersAtEnterReplayState();
}

namespace {

// Blends two packets, f running from 0 at a to 1 at b. The times are unsigned, so the smaller is
// always subtracted from the larger: 100 and 200 at 0.25 give 125, and 200 and 100 give 175.
tCrowdReplayStruct Between(const tCrowdReplayStruct& a, const tCrowdReplayStruct& b, float f)
{
    tCrowdReplayStruct s;
    s.fExcitement = a.fExcitement + (b.fExcitement - a.fExcitement) * f;
    if (b.TimeFixed > a.TimeFixed)
        s.TimeFixed = a.TimeFixed + static_cast<uint32_t>(f * static_cast<float>(b.TimeFixed - a.TimeFixed));
    else
        s.TimeFixed = b.TimeFixed + static_cast<uint32_t>((1.0f - f) * static_cast<float>(a.TimeFixed - b.TimeFixed));
    return s;
}

} // namespace

void cCrowdReplayHandler::HandlePacket(unsigned int, const tPacketBuffer* data, const tPacketBuffer* data2, float f)
{
    // Both packets must hold a full buffer before anything is copied out of them.
    if (data == nullptr || data2 == nullptr || data->uSize < sizeof(tReplayBuf) || data2->uSize < sizeof(tReplayBuf))
        return;
    tReplayBuf a, b;
    std::memcpy(&a, data->aData, sizeof a);
    std::memcpy(&b, data2->aData, sizeof b);
    // A damaged excitement would stand the crowd on its head for good.
    if (!std::isfinite(a.HomeBuf.fExcitement) || !std::isfinite(a.AwayBuf.fExcitement) ||
        !std::isfinite(b.HomeBuf.fExcitement) || !std::isfinite(b.AwayBuf.fExcitement))
        return;
    // Keeps the blend between the two packets; outside that range the cast to an unsigned time
    // could be given a negative number.
    f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
    tCrowdReplayStruct home = Between(a.HomeBuf, b.HomeBuf, f);
    tCrowdReplayStruct away = Between(a.AwayBuf, b.AwayBuf, f);
    HomeFans.UpdateCrowdMembersInReplay(&home);
    AwayFans.UpdateCrowdMembersInReplay(&away);
}

void DeleteCrowdReplayHandler()
{
    if (pCrowdReplayHandler == nullptr)
        return;
    // Unlinked before it is deleted, so the replay side is not left with a pointer to freed
    // memory.
    tReplayInterface::UnlinkHandler(pCrowdReplayHandler);
    delete pCrowdReplayHandler;
    pCrowdReplayHandler = nullptr;
}

// ---- Hats --------------------------------------------------------------------

cHatSystem::cHatSystem(int count)
{
    pPool = new GCHatPart[count > 0 ? count : 1]();
    // Linked from the back, so that hats are handed out in array order. A count of 0 leaves the
    // list empty and Emit returns null.
    for (int i = count - 1; i >= 0; --i) {
        pPool[i].pNext = pFree;
        pFree = &pPool[i];
    }
}

cHatSystem::~cHatSystem() { delete[] pPool; }

// Moves a hat from the free list to the active one, or returns null when all are in use. The hat
// keeps the values of its last flight, so the caller has to set them.
GCHatPart* cHatSystem::Emit()
{
    GCHatPart* hat = pFree;
    if (hat == nullptr)
        return nullptr;
    pFree = hat->pNext;
    hat->pNext = pActive;
    pActive = hat;
    return hat;
}

// The way hats come back to the free list: landed ones stay active until this runs, so a full pool
// ends the throwing.
void cHatSystem::ReturnAll()
{
    while (pActive != nullptr) {
        GCHatPart* hat = pActive;
        pActive = hat->pNext;
        hat->pNext = pFree;
        pFree = hat;
    }
}

int cHatSystem::ActiveCount() const
{
    int n = 0;
    for (const GCHatPart* h = pActive; h != nullptr; h = h->pNext)
        ++n;
    return n;
}

void cHatSystem::Update(float dt)
{
    for (GCHatPart* h = pActive; h != nullptr; h = h->pNext) {
        // Spin fades by a fifth per second: 80000 loses 800 in a step of 0.05.
        h->AngVel -= static_cast<int64_t>(0.2f * static_cast<float>(h->AngVel) * dt);
        h->vPos.x += h->vVel.x * dt;
        h->vPos.y += h->vVel.y * dt;
        // Gravity and height apply only above the ice. A landed hat stays at height 0 and slides
        // on until the damping below slows it.
        if (h->vPos.z > 0.0f) {
            h->vPos.z += h->vVel.z * dt;
            h->vVel.x += vAccel.x * dt;
            h->vVel.y += vAccel.y * dt;
            h->vVel.z += vAccel.z * dt;
            if (h->vPos.z <= 0.0f) {
                h->vPos.z = 0.0f;
                h->vVel.z = 0.0f;
            }
        }
        h->vVel.x -= h->vVel.x * vDampen.x * dt;
        h->vVel.y -= h->vVel.y * vDampen.y * dt;
        h->vVel.z -= h->vVel.z * vDampen.z * dt;
        h->Angle += h->AngVel;
    }
}

void crowd_HatUpdate(float dt)
{
    if (!bHatsActive || pHatSys == nullptr)
        return;
    // Hats already thrown keep moving after the throwing time has run out.
    pHatSys->Update(dt);
    if (fHatEmitTime <= 0.0f || g_NumberOfCrowdPersons <= 0 || pPersonMatrix == nullptr)
        return;
    // One hat for each started sixtieth of a second, so a frame of 0.033 throws two, and the rate
    // does not depend on the frame rate.
    for (float t = 0.0f; t < dt; t += 1.0f / 60.0f) {
        const cCrowdPerson& who = g_pCrowdPersons[bRandom(g_NumberOfCrowdPersons, &bDefaultSeed)];
        const bMatrix4x4& seat = pPersonMatrix[who.Index];
        GCHatPart* hat = pHatSys->Emit();
        if (hat == nullptr)
            break;
        const bVector3 from(seat.m41, seat.m42, seat.m43 + 0.8f);
        const float flat = std::sqrt(from.x * from.x + from.y * from.y);
        // Points level from the seat towards the origin, the middle of the rink; a seat exactly
        // above it has no direction and gets none.
        bVector3 dir = flat > 0.0f ? bVector3(-from.x / flat, -from.y / flat, 0.0f) : bVector3(0.0f, 0.0f, 0.0f);
        const float r1 = bRandom(1.0f, &bDefaultSeed);
        const float r2 = bRandom(1.0f, &bDefaultSeed);
        const float r3 = bRandom(1.0f, &bDefaultSeed);
        const float rl = std::sqrt(r1 * r1 + r2 * r2 + r3 * r3);
        // A random nudge of length 0.2 keeps hats from all flying along the same line.
        if (rl > 0.0f)
            dir = bVector3(dir.x + 0.2f * r1 / rl, dir.y + 0.2f * r2 / rl, dir.z + 0.2f * r3 / rl);
        dir.z += 0.15f;
        const float dl = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
        const float speed = 10.0f + static_cast<float>(bRandom(10, &bDefaultSeed));
        hat->vPos = from;
        // Dividing by the length undoes the effect of the nudge and the lift on speed, which stays
        // between 10 and 19.
        hat->vVel = dl > 0.0f ? bVector3(dir.x / dl * speed, dir.y / dl * speed, dir.z / dl * speed) : dir;
        hat->TexIndex = bRandom(3, &bDefaultSeed);
        // Centred on zero, so hats spin either way.
        hat->AngVel = static_cast<int64_t>(bRandom(32000, &bDefaultSeed) - 16000) * 8;
        hat->Angle = 0;
    }
    // Taken off once a call, also when the pool ran empty, so the throwing ends on time.
    fHatEmitTime -= dt;
}
