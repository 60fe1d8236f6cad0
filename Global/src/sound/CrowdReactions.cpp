// How the crowd answers the match. It is always the home crowd: home goals
// and hits are cheered, away goals and home penalties groaned.
#include "Global/src/sound/CrowdSound.h"

#include <initializer_list>

#include "Global/src/ai/Game.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/monitor/GameMonitor.h"
#include "bWare/inc/bDebug.h"
#include "bWare/inc/bMath.h"

namespace {

// Positive when the home side leads: score[0] belongs to team 0, so 2-4 gives -2. pGameData is
// consulted only when there is no cDBGame instance; an instance that returns no data is not
// followed by a second try. With no data the result is 0, which callers treat as a tied game.
int ScoreDifference()
{
    const tGameData* data = nullptr;
    if (cDBGame::mDBGameInstance != nullptr)
        data = cDBGame::mDBGameInstance->GetGameData();
    else
        data = pGameData;
    return data != nullptr ? data->score[0] - data->score[1] : 0;
}

// Picks its data source the same way as ScoreDifference. The fallback is 1, so with no data the
// opening sequence runs from ET_READY_TO_ROCK rather than from ET_PERIOD_START.
int Period()
{
    const tGameData* data = nullptr;
    if (cDBGame::mDBGameInstance != nullptr)
        data = cDBGame::mDBGameInstance->GetGameData();
    else
        data = pGameData;
    return data != nullptr ? data->period : 1;
}

float Now() { return tGame::pGameClock != nullptr ? tGame::pGameClock->counter : 0.0f; }

// The clock counts down, so a small counter means little time is left: with a period length of
// 1200 this turns true below 120. Without a clock it is false, which switches off the late-game
// reactions.
bool LateInPeriod()
{
    return tGame::pGameClock != nullptr && tGame::pGameClock->counter < 0.1f * tGame::pGameClock->m_fPeriodLen;
}

bool Chance(int percent) { return bRandom(100, &bDefaultSeed) < percent; }

bool Breakaway(int side)
{
    return pGameMonitor != nullptr && pGameMonitor->ColorCommentaryMemory.Breakaway(side);
}

} // namespace

// Entry point for the event manager. It hands the event to the single crowd instance, and drops it
// when the crowd has not been created. The result is 0 whether or not the event was used.
int tCrowdSound::EventHandler(tEvent* event)
{
    if (m_pCrowdInstance != nullptr && event != nullptr)
        m_pCrowdInstance->ReactToEvent(event);
    return 0;
}

void tCrowdSound::Start()
{
    m_bStarted = true;
    m_bPaused = false;
    // Playback is armed here, not begun on the spot. The boosts cleared below are those that
    // ET_ANIM_CROWD_GOES_WILD sets, so they do not carry over into the next start.
    ArmDelayedStart(true);
    for (float& boost : m_fEmotionBoostAmount)
        boost = 0.0f;
}

// A lock stays on until ET_PUCKDROPPED clears the flags for every emotion. The stored level is
// left behind then, so it means something only while the flag is set.
void tCrowdSound::Lock(eEmotionType emotion, float level)
{
    m_bEmotionLocked[emotion] = true;
    m_bEmotionLockedMaxVolume[emotion] = level;
}

// Rations groans to one per second of game clock. The clock runs down, so the last stamp minus now
// is the time elapsed: stamped at 600, a call at 599.5 gives 0.5 and is refused, one at 598 gives
// 2 and passes. A refusal leaves the stamp alone, so repeated attempts do not extend the wait.
// Calling this has a side effect; ask only when ready to groan.
bool tCrowdSound::GroanGatePasses()
{
    const float now = Now();
    if (m_fLastDisappointHackTime - now <= 1.0f)
        return false;
    m_fLastDisappointHackTime = now;
    return true;
}

void tCrowdSound::ReactToShotResult(tEvent* event)
{
    // Goals get their whole reaction from ET_GOAL, so answering here as well would double it.
    if (event->SubType == SHOT_RESULT_GOAL)
        return;
    // Tested before the team split, so it applies to both sides and adds to whatever follows.
    if (event->SubType == SHOT_RESULT_WIDE && event->SubType2 == 5)
        ProcessEvent(14, 0.95f);
    const int diff = ScoreDifference();
    if (event->Team == 1) {
        ProcessEvent(12, 0.2f);
        if (Breakaway(1)) {
            ProcessEvent(14, 0.95f);
            ProcessEvent(12, 0.25f);
        } else {
            ProcessEvent(14, 0.75f);
        }
        ProcessEvent(15, diff >= 5 ? 0.1f : 0.2f);
        return;
    }
    // A home chance that does not go in: the nearer the game, the louder the groan.
    ProcessEvent(15, 0.1f);
    if (Breakaway(0)) {
        ProcessEvent(16, 0.95f);
        ProcessEvent(12, 0.3f);
    }
    // Stays 0 when home trails by three or more, which leaves the crowd without a groan. A lead of
    // five or more gives 0.7, and anything from -2 to 4 gives 0.85.
    float groan = 0.0f;
    if (diff >= 5) {
        groan = 0.7f;
        ProcessEvent(12, 0.2f);
    } else if (diff >= -2) {
        groan = 0.85f;
        ProcessEvent(12, 0.2f);
        // Only a tie or a one-goal deficit in the last tenth of the period adds this. The random
        // draw comes last, so it is made only in that situation.
        if ((diff == 0 || diff == -1) && LateInPeriod()) {
            ProcessEvent(12, 0.2f);
            if (Chance(50))
                ProcessEvent(6, 0.25f);
        }
    }
    // The gate is stamped even when there is nothing to groan about.
    if (GroanGatePasses() && groan > 0.0f)
        ProcessEvent(14, groan);
}

void tCrowdSound::ReactToWhistle(tEvent* event)
{
    const int diff = ScoreDifference();
    // The order of the score tests below matters. Leads of five or more and of exactly one are
    // taken first, so the diff >= 0 branch is left with 0, 2, 3 and 4. Likewise diff >= -2 means
    // only -1 and -2, and the final branch is a deficit of three or more.
    switch (event->SubType) {
    case FR_PERIOD_OVER:
    case FR_GAME_OVER: {
        float x = 0.25f;
        if (diff >= 5) {
            ProcessEvent(15, 0.25f);
        } else if (diff == 1) {
            ProcessEvent(15, 0.3f);
            ProcessEvent(12, 0.3f);
            x = 0.3f;
        } else if (diff >= 0) {
            ProcessEvent(12, 0.25f);
        } else if (diff >= -2) {
            ProcessEvent(15, 0.2f);
            x = bRandom(0.25f, &bDefaultSeed);
        } else {
            ProcessEvent(14, 0.75f);
            x = bRandom(0.25f, &bDefaultSeed);
        }
        ProcessEvent(5, x);
        if (event->SubType == FR_GAME_OVER) {
            ProcessEvent(12, 0.2f);
            // A tied final score starts no tune and sets no lock. A home win outside period 3
            // skips the tune but still gets the lock and the cheers.
            if (diff > 0) {
                if (Period() == 3)
                    PlayStream(eCJ_BIG_GOAL_HOME, CROWD_NEXT_TUNE);
                Lock(EMOTION_EXCITEMENT, 0.9f);
                m_nTriggerCheerCount = 2;
            } else if (diff < 0) {
                PlayStream(eCJ_GOAL_AWAY, CROWD_NEXT_TUNE);
            }
        } else {
            // Trailing picks 0, a lead of one to three picks 4, and a tie or a larger lead picks
            // 3. So 2-1 gives 4, while 1-1 and 6-1 both give 3.
            const unsigned int tune = diff < 0 ? 0 : (diff >= 1 && diff <= 3 ? 4 : 3);
            PlayStream(eCJ_PERIOD_END, tune);
        }
        break;
    }
    case FR_OFFSIDE:
        if (event->Team == 0)
            ProcessEvent(14, 0.75f);
        else
            ProcessEvent(15, 0.2f);
        break;
    default:
        break;
    }
}

// Turns each match event into a mix of three outputs: numbered reactions with a strength through
// ProcessEvent, a tune through PlayStream, and lasting changes to the locks, minimums, rates and
// boosts. Those changes outlive the event, so a case that sets one relies on a later case to undo
// it. Event pointers are not checked here; EventHandler does that.
void tCrowdSound::ReactToEvent(tEvent* event)
{
    switch (event->m_type) {
    case ET_SET_VOLUME:
        if (event->SubType == CT_CROWD && event->SubType2 == 2) {
            for (eStreamCategory song : {eCJ_GOAL_HOME, eCJ_BIG_GOAL_HOME}) {
                tCrowdStreamSet* set = m_arryCrowdStream[song];
                // An intensity outside 0 to 1 is ignored rather than clamped. The global volume
                // changes only together with a stream set that exists, which keeps the two equal.
                if (set != nullptr && event->Intensity >= 0.0f && event->Intensity <= 1.0f) {
                    set->m_fStreamVolume = event->Intensity;
                    gStreamVolumes[song] = event->Intensity;
                }
            }
        }
        break;

    case ET_READY_TO_ROCK:
        // Leaves before the resets and Start, so a tutorial gets no opening reactions from this
        // event.
        if (pTheGame != nullptr && pTheGame->GetGameType() == GT_TUTORIAL) {
            m_bCrowdOn = false;
            break;
        }
        ResetEmotions();
        // Excitement now rises at half speed and pleasure at a third. ET_FACEOFFLINEUP puts the
        // default rates back.
        m_fEmotionRaisePerSecond[EMOTION_EXCITEMENT] *= 0.5f;
        m_fEmotionRaisePerSecond[EMOTION_PLEASED] /= 3.0f;
        if (Period() == 1) {
            Start();
            PlayStream(eCJ_INTRO_HOME, CROWD_NEXT_TUNE);
            ProcessEvent(12, 0.25f);
            ProcessEvent(15, 0.25f);
            Lock(EMOTION_EXCITEMENT, 0.9f);
            Lock(EMOTION_PLEASED, 0.5f);
        }
        break;

    case ET_PERIOD_START:
        ResetFrequencyTimers();
        ProcessEvent(15, 0.25f);
        // Period 1 was already started by ET_READY_TO_ROCK; without this test its intro would be
        // requested twice.
        if (Period() != 1) {
            Start();
            PlayStream(eCJ_INTRO_HOME, CROWD_NEXT_TUNE);
            ProcessEvent(12, 0.25f);
            ProcessEvent(15, 0.25f);
        }
        break;

    case ET_GAME_INTRO:
        ProcessEvent(12, 0.25f);
        ProcessEvent(15, 0.25f);
        break;

    case ET_FACEOFFLINEUP:
        ProcessEvent(12, 0.2f);
        ProcessEvent(15, 0.2f);
        m_fEmotionRaisePerSecond[EMOTION_EXCITEMENT] = m_fEmotionRaiseDefault[EMOTION_EXCITEMENT];
        m_fEmotionRaisePerSecond[EMOTION_PLEASED] = m_fEmotionRaiseDefault[EMOTION_PLEASED];
        break;

    case ET_ANIM_FACEOFF_BEGIN:
        // Limited to the time after the first fifth of the period. The clock is checked here
        // because the period length is read from it directly.
        if (tGame::pGameClock != nullptr && Now() < 0.8f * tGame::pGameClock->m_fPeriodLen && Chance(30))
            ProcessEvent(6, 0.25f);
        ProcessEvent(12, 0.2f);
        break;

    case ET_PUCKDROPPED:
        // Ends the raised floor that ET_SHOOTOUT_START sets.
        for (int e = 0; e < EMOTION_SIZE; ++e)
            m_fEmotionMinimum[e] = m_fEmotionMinimumDefault[e];
        // A missing front end counts as not being in pickup-and-play, so the jukebox still fades.
        if (!(pFEManager != nullptr && pFEManager->mFEArea == eFE_PICKUP_AND_PLAY) && m_pJukeBox != nullptr)
            m_pJukeBox->FadeOut(500);
        ProcessEvent(12, 0.1f);
        for (bool& locked : m_bEmotionLocked)
            locked = false;
        break;

    case ET_PASSRELEASED:
        if (LateInPeriod() && Chance(50))
            ProcessEvent(12, 0.1f);
        break;

    case ET_PBYP_SHOT:
        ProcessEvent(13, 0.2f);
        break;

    case ET_PBYP_SHOT_RESULT:
        ReactToShotResult(event);
        break;

    case ET_PUCKHITPOST:
        ProcessEvent(12, 0.2f);
        ProcessEvent(15, 0.1f);
        break;

    case ET_GOAL: {
        const int diff = ScoreDifference();
        // The margin ignores who leads: in period 2, a home goal making it 3-1 or 1-3 gets the big
        // tune, while 4-1 gets the ordinary one.
        const int margin = diff < 0 ? -diff : diff;
        ProcessEvent(12, 0.05f);
        ProcessEvent(15, 0.05f);
        if (event->Team == 0) {
            // A goal that keeps the game close after the first period is the big one.
            PlayStream(margin < 3 && Period() != 1 ? eCJ_BIG_GOAL_HOME : eCJ_GOAL_HOME, CROWD_NEXT_TUNE);
            ProcessEvent(12, 0.25f);
            m_nTriggerCheerCount = 1;
            Lock(EMOTION_EXCITEMENT, 0.95f);
            Lock(EMOTION_PLEASED, 0.475f);
        } else {
            ProcessEvent(14, 0.85f);
            PlayStream(eCJ_GOAL_AWAY, CROWD_NEXT_TUNE);
        }
        break;
    }

    case ET_WHISTLE_BLOWN:
        ReactToWhistle(event);
        break;

    case ET_PENALTY:
    case ET_DELAYED_PENALTY:
        if (event->Team == 0) {
            const int diff = ScoreDifference();
            // Only a home penalty while one or two goals behind gets the stronger response; at -3
            // it is handled like a tie.
            if (diff == -1 || diff == -2) {
                ProcessEvent(8, 0.2f);
                ProcessEvent(14, 0.95f);
            } else {
                ProcessEvent(14, 0.85f);
            }
            ProcessEvent(12, 0.1f);
        } else {
            ProcessEvent(16, 0.75f);
            ProcessEvent(15, 0.2f);
            ProcessEvent(12, 0.25f);
        }
        break;

    case ET_PBYP_POKECHECK_SUCCEEDED:
        if (event->Team == 0) {
            ProcessEvent(12, 0.1f);
            ProcessEvent(16, 0.7f);
        } else if (GroanGatePasses()) {
            ProcessEvent(14, 0.7f);
        }
        break;

    case ET_PBYP_BODYCHECK_SUCCEEDED: {
        const int flags = event->SubType;
        // Flags combine. A home hit with bits 4 and 16 sends 0.4 and 1.15, so strengths above 1 do
        // reach ProcessEvent. Bit 4 is tested before bit 2, and the bit 2 branch ignores the
        // extra. A home hit with neither bit is silent.
        const float extra = (flags & 16) ? 0.2f : 0.0f;
        if (event->Team == 0) {
            if (flags & 4) {
                ProcessEvent(12, 0.2f + extra);
                ProcessEvent(16, 0.95f + extra);
            } else if (flags & 2) {
                ProcessEvent(12, 0.2f);
                ProcessEvent(16, 0.85f);
            }
        } else if (!(flags & 1)) {
            ProcessEvent(12, 0.75f);
            if (GroanGatePasses())
                ProcessEvent(14, 0.7f + extra);
        }
        break;
    }

    case ET_FIGHT_WINNER:
        ProcessEvent(12, 0.3f);
        ProcessEvent(16, 0.85f);
        break;

    case ET_WINS_DRAW:
        if (event->Team == 0)
            ProcessEvent(15, 0.1f);
        break;

    case ET_HECKLE_SHOOT:
        PlayStream(eCJ_HECKLE_SHOOT, CROWD_NEXT_TUNE);
        break;

    case ET_HECKLE_HIT:
        PlayStream(eCJ_HECKLE_HIT, CROWD_NEXT_TUNE);
        break;

    case ET_CROWD_EXCITE:
        ProcessEvent(12, 0.1f);
        break;

    case ET_CROWD_ANTICIPATE:
        ProcessEvent(13, 0.1f);
        break;

    case ET_CROWD_DISAPPOINT:
        ProcessEvent(14, 0.7f);
        break;

    case ET_CROWD_AGGREVATE:
        ProcessEvent(12, 0.1f);
        ProcessEvent(8, 0.1f);
        break;

    case ET_CROWD_PLEASE:
        ProcessEvent(15, 0.1f);
        // Intensity is used only when SubType is non-zero; otherwise the event gives just the mild
        // reaction above.
        if (event->SubType != 0)
            ProcessEvent(16, event->Intensity);
        break;

    case ET_CROWD_RALLY:
        ProcessEvent(6, 0.3f);
        break;

    case ET_ANIM_CROWD_GOES_WILD:
        ProcessEvent(15, 0.4f);
        ProcessEvent(12, 0.4f);
        m_fEmotionBoostAmount[EMOTION_EXCITEMENT] = 0.25f;
        m_fEmotionBoostAmount[EMOTION_PLEASED] = 0.25f;
        break;

    case ET_SHOOTOUT_START:
        // Keeps both emotions from settling below 0.4 until the next ET_PUCKDROPPED restores the
        // defaults.
        m_fEmotionMinimum[EMOTION_EXCITEMENT] = 0.4f;
        m_fEmotionMinimum[EMOTION_PLEASED] = 0.4f;
        break;

    case ET_SHOOTOUT_GOAL:
        if (event->Team == 0) {
            ProcessEvent(15, 0.4f);
            ProcessEvent(12, 0.4f);
            ProcessEvent(16, 0.95f);
        } else {
            ProcessEvent(14, 0.95f);
            ProcessEvent(8, 0.2f);
            ProcessEvent(12, 0.1f);
        }
        break;

    case ET_SHOOTOUT_SAVE:
        // The teams are reversed compared with ET_SHOOTOUT_GOAL: a save event carrying team 1 is
        // good news for the home crowd, one carrying team 0 is bad.
        if (event->Team == 1) {
            ProcessEvent(15, 0.4f);
            ProcessEvent(12, 0.4f);
        } else {
            ProcessEvent(14, 0.95f);
            ProcessEvent(8, 0.2f);
            ProcessEvent(12, 0.1f);
        }
        break;

    case ET_GAMEOVER:
        Stop();
        break;

    // Heard, and deliberately left alone.
    case ET_PBYP_IN_ALL_ALONE:
    case ET_CONTROLLER_CROWD_CHEER:
    case ET_CONTROLLER_CROWD_BOO:
    default:
        break;
    }
}
