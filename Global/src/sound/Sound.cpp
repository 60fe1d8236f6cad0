/*
 * Runs the game's sound: it loads banks of samples, answers game events and updates the music,
 * speech, crowd and effect objects once per frame. Region names go into one shared queue, and
 * RequestRegionLoad starts the first; the library's callback then moves the position on, and the
 * next load starts from a later polling call. Once the queue is empty, ServiceRequiredRegionLoads
 * hands the loaded samples to their users and posts the event that tells the game so.
 * CleanupAfterGame undoes this after a match, dropping sample references before their regions go.
 * Much of the state is static or global, so the static handlers reach the object through pSound,
 * which the constructor sets.
 */
#include "Global/src/sound/Sound.h"

#include <cctype>
#include <cstring>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/player.h"
#include "Global/src/camera/CameraManager.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/human/FacialAnim.h"
#include "Global/src/sound/Ambience.h"
#include "Global/src/sound/BroadcastSpeech.h"
#include "Global/src/sound/MusicManager.h"
#include "Global/src/sound/PuckTravelSound.h"
#include "Global/src/sound/SkatingSound.h"
#include "Global/src/sound/SoundReplayHandler.h"
#include "Global/src/sound/SoundSetup.h"
#include "Global/src/sound/Speech/HockeySchoolSpeaker.h"
#include "Global/src/sound/Speech/PlayerSpeaker.h"
#include "Global/src/taskman/TaskMan.h"
#include "bSound/src/Psx2/bListener.h"
#include "bSound/src/Psx2/bRegion.h"
#include "bSound/src/Psx2/bSample.h"
#include "bSound/src/Psx2/bSound.h"
#include "bSound/src/Psx2/bSource.h"
#include "bWare/inc/bDebug.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"
#include "bWare/inc/bStrings.h"
#include "psx2/src/stadium/Stadium.h"

tSound* pSound = nullptr;

uint8_t tSound::bInitialized = 0;
uint8_t tSound::m_bLoadNextRegion = 0;
uint32_t tSound::m_loadingState = SOUND_LOAD_IDLE;
uint8_t tSound::m_bAllRegionLoaded = 1;

// Names wait here in load order. g_nTotalRegion counts them and g_nCurrentPos is the one being
// loaded; both return to 0 when the queue is done, so a total of 0 means that nothing is queued.
char g_szRegionQueue[SOUND_REGION_QUEUE_SIZE][SOUND_REGION_NAME_SIZE];
int g_nTotalRegion = 0;
int g_nCurrentPos = 0;

bSlot* m_gStreamingSlots[SOUND_NUM_STREAMING_SLOTS] = {};
tCrowdSound* g_pCrowdSound = nullptr;

// These hold the wanted volumes; UpdateVolumes compares them with the last values sent and passes
// on the changes.
float g_fSfxVolume = 0.75f;
float g_fBroadcastAnnouncerVolume = 0.85f;
float g_fRinkAnnouncerVolume = 0.75f;
float g_fMusicVolume = 0.65f;
float g_fCrowdVolumeVolume = 0.68f;
float g_fSFXTuningVolume = 0.9f;
float g_fCrowdTuningVolume = 0.9f;
float g_fMusicFETuningScale = 0.8f;
float g_fMusicInGameTuningScale = 0.9f;
uint8_t g_bFrontEndMusicOn = 1;
uint8_t g_bBroadcastVoiceOn = 1;
uint8_t g_bPlayerSpeechOn = 0;
uint8_t g_bCrowdOn = 1;
uint8_t g_bFirstTimeGameStarted = 0;

namespace {

// The sound events this object plays; their numbers are carried by the
// sample data, so they are fixed.
constexpr tSoundEventType kSePlayerHitBoards = static_cast<tSoundEventType>(9);
constexpr tSoundEventType kSePassReleased = static_cast<tSoundEventType>(29);
constexpr tSoundEventType kSeWhistleBlown = static_cast<tSoundEventType>(36);
constexpr tSoundEventType kSeStickSwing = static_cast<tSoundEventType>(237);
constexpr tSoundEventType kSePlayerLightning = static_cast<tSoundEventType>(262);
constexpr tSoundEventType kSePlayerFireStart = static_cast<tSoundEventType>(274);
constexpr tSoundEventType kSePuckDropped = static_cast<tSoundEventType>(280);
constexpr tSoundEventType kSeDoorClose = static_cast<tSoundEventType>(472);

// A whistle that ends a play for an injury-free reason is the referee's own
// business and has no whistle sound.
constexpr int kSilentWhistle = 4;

const char* const kSlotNames[SOUND_NUM_STREAMING_SLOTS] = {"FeMusic1", "BroadcastAnnouncer", "RinkAnnouncer",
                                                           "CrowdStream", "AmbientStream"};
// Matched to kSlotNames by index, so both tables must keep the same order.
const unsigned kSlotCounts[SOUND_NUM_STREAMING_SLOTS] = {2, 1, 1, 2, 2};
constexpr int kMusicSlot = 0;
// This is the slot named BroadcastAnnouncer, which the pond, park and roller crowds take as their
// second one.
constexpr int kAltCrowdSlot = 1;
constexpr int kCrowdSlot = 3;

constexpr float kSoundClockStart = 9999.0f;
// In-game, user replay and automatic replay.
constexpr int kSoundClockStates = nTS_INGAME | nTS_USERREPLAY | nTS_AUTOREPLAY;

// Arena crowd kinds, as the stadium table flags them.
constexpr uint64_t kCrowdSmall = 2;
constexpr uint64_t kCrowdLarge = 4;
constexpr uint64_t kCrowdPond = 8;
constexpr uint64_t kCrowdPark = 16;
constexpr uint64_t kCrowdRoller = 32;

constexpr int kJukeboxPlaying = 2;
constexpr int kJukeboxFading = 5;

// The last volume handed to the library per category, so unchanged values
// are not sent again every frame.
float gLastSfxVolume = 0.0f;
float gLastBroadcastVolume = 0.0f;
float gLastRinkVolume = 0.0f;
float gLastMusicVolume = 0.0f;
float gLastCrowdVolume = 0.0f;

// The library update runs at most once per 8 ms of cycle counter.
constexpr float kLibraryUpdateMs = 8.0f;
unsigned int gLastLibraryUpdate = 0;
// While this is false gLastLibraryUpdate holds no usable start, so the first frame only records
// the time.
bool gLibraryUpdateTimed = false;

bool SoundLibraryUp()
{
    return bSnd != nullptr && bSnd->GetStatus() == 1;
}

void PlaySoundEffect(tSoundEventType type, const bVector3& at, unsigned int value)
{
    if (pSndFX != nullptr)
        pSndFX->PlaySoundEffect(type, at, value, -1, -1);
}

bool InTutorial()
{
    return pFEManager != nullptr && pFEManager->mFEArea == eFE_TUTORIAL;
}

uint64_t ArenaFlags()
{
    // An index outside the stadium table gives no flags, and the callers then find no crowd kind.
    if (pFEManager == nullptr || pFEManager->mArenaIndex >= static_cast<unsigned>(NUM_STADIUMS))
        return 0;
    return gStadiumFlags[pFEManager->mArenaIndex];
}

cPuckTravelSound* PuckTravel()
{
    return pSndFX != nullptr ? pSndFX->m_pPuckTravelSound : nullptr;
}

cSkatingSound* Skating()
{
    return pSndFX != nullptr ? pSndFX->m_pSkatingSound : nullptr;
}

bSample* RegionSample(const char* region, const char* sample)
{
    // Gives null when the library, the region or the sample is absent, so callers need just one
    // test.
    bRegion* r = bSnd != nullptr ? bSnd->Region(region) : nullptr;
    return r != nullptr ? r->Sample(sample) : nullptr;
}

// A player knocked onto the boards sounds only when the hit put him down or
// he threw the check himself.
void PlayerHitBoards(const tEvent* event)
{
    // Carries the side above the low eight bits and the roster number in them: 0x105 gives side 1
    // and number 5. A negative code names no player.
    const int code = event->Players[0];
    if (code < 0)
        return;
    tTeam* team = SideOf((code >> 8) != 0 ? 1 : 0);
    tPlayer* player = team != nullptr ? team->GetPlayerFromRosterNumber(code & 0xFF) : nullptr;
    if (player == nullptr)
        return;
    if (player->IsDown() || player->m_eCurrentAction == A_THROWCHECK)
        PlaySoundEffect(kSePlayerHitBoards, event->v3Location, static_cast<unsigned int>(event->Intensity));
}

bool PeriodClockShowsFullLength()
{
    const tGameData* data = cDBGame::mDBGameInstance != nullptr ? cDBGame::mDBGameInstance->GetGameData() : nullptr;
    const tGameClock* clock = tGame::pGameClock;
    // True in the first period while the counter still equals the full period length.
    return data != nullptr && clock != nullptr && data->period == 1 && clock->counter == clock->m_fPeriodLen;
}

void GamePaused(tSound* sound)
{
    sound->PauseGameSamples(true);
    g_AmbienceSE.Pause(true);
    if (g_pMusicManager != nullptr) {
        // Music that is already fading out is stopped rather than paused, so that the rest of the
        // fade is not heard after the pause.
        if (g_pMusicManager->m_StatePlay == kJukeboxFading) {
            g_pMusicManager->Stop();
        } else if (g_pMusicManager->IsMusicPlaying()) {
            const tPlaySubState sub = tGame::ePlaySubState;
            // Records the moment of the pause: 0 at a puck drop or face-off, 2 in the first period
            // with a full clock, 1 otherwise. GameResumed lifts the music pause for each of these
            // three values.
            if (sub == PSS_DROP_PUCK || sub == PSS_DOING_FACEOFF)
                sound->m_nPauseMusicState = 0;
            else if (PeriodClockShowsFullLength())
                sound->m_nPauseMusicState = 2;
            else
                sound->m_nPauseMusicState = 1;
            g_pMusicManager->Pause(true);
        }
    }
    if (cPuckTravelSound* travel = PuckTravel())
        travel->Pause(true);
    // The crowd is paused through its own object because PauseGameSamples passes over crowd
    // samples.
    if (g_pCrowdSound != nullptr)
        g_pCrowdSound->Pause(true);
    // The library's mixer is never made, so there is nothing to apply.
}

void GameResumed(tSound* sound)
{
    sound->PauseGameSamples(false);
    if (g_pMusicManager != nullptr) {
        g_pMusicManager->PlayInGameSoundtrack();
        if (sound->m_nPauseMusicState <= 2)
            g_pMusicManager->Pause(false);
    }
    // Forgets the recorded moment, so that a later pause without music does not find an old one.
    sound->m_nPauseMusicState = 0;
    g_AmbienceSE.Pause(false);
    if (cPuckTravelSound* travel = PuckTravel())
        travel->Pause(false);
    if (g_pCrowdSound != nullptr)
        g_pCrowdSound->Pause(false);
}

void SetVolume(const tEvent* event)
{
    const float volume = event->Intensity;
    switch (event->SubType) {
    case CT_SFX:
        bSnd->SetCategoryVolume(CT_SFX, volume * g_fSFXTuningVolume);
        g_fSfxVolume = volume;
        break;
    case CT_FRONTENDMUSIC:
        bSnd->SetCategoryVolume(CT_FRONTENDMUSIC, volume);
        g_fMusicVolume = volume;
        break;
    case CT_CROWD:
        // A crowd event with any other SubType2 than -1 changes neither the switch nor the volume.
        if (event->SubType2 != -1)
            break;
        // Volume 0 also switches the crowd off, and any other value switches it on again.
        g_bCrowdOn = volume != 0.0f ? 1 : 0;
        if (g_pCrowdSound != nullptr)
            g_pCrowdSound->SetOn(g_bCrowdOn != 0);
        bSnd->SetCategoryVolume(CT_CROWD, volume * g_fCrowdTuningVolume);
        g_fCrowdVolumeVolume = volume;
        break;
    default:
        // The announcers' volumes are fixed.
        break;
    }
}

void WorkingSfx(int subType)
{
    // The sample is there only while the front end's region is loaded; without it the request is
    // dropped.
    bSample* loop = RegionSample("FE_NotInGame", "FE_DoWorkLoop");
    if (loop == nullptr)
        return;
    if (subType == 0)
        loop->Play(1.0f, 0.0f, 0.0f);
    else if (subType == 1)
        loop->Stop();
}

void FlameSfx(int subType)
{
    bSample* flame = RegionSample("FE_NotInGame", "FlameL");
    bSample* on = RegionSample("FE_NotInGame", "FlameOn");
    // The two flame samples work as a pair: if either is missing, neither is started or stopped.
    if (flame == nullptr || on == nullptr)
        return;
    if (subType == 0) {
        flame->Play(1.0f, 0.0f, 0.0f);
        on->Play(1.0f, 0.0f, 0.0f);
    } else if (subType == 1) {
        flame->Stop();
        on->Stop();
    }
}

void EnterFrontEnd(tSound* sound, int subType)
{
    // Subtype 5 leaves the music as it is. Otherwise the stream is started only if the jukebox is
    // neither playing nor fading, while the soundtrack is asked for in both cases.
    if (subType != 5 && g_pMusicManager != nullptr) {
        const uint32_t state = g_pMusicManager->m_StatePlay;
        if (state != kJukeboxPlaying && state != kJukeboxFading)
            g_pMusicManager->PlayFrontEndStream();
        g_pMusicManager->PlayFrontEndSoundtrack();
    }
    sound->m_nPauseMusicState = 0;
}

void LoadFrontEndSound(tSound* sound)
{
    // With the region already in memory nothing will arrive to trigger the event later, so it is
    // posted at once.
    if (bSnd->Region("FE_NotInGame") != nullptr) {
        PostEvent(ET_FE_SOUND_LOADED);
        return;
    }
    sound->m_bSoundLoadInProgress = 1;
    sound->QueueRegion("FE_NotInGame");
    sound->RequestRegionLoad();
    // Tells ServiceRequiredRegionLoads which finishing work to do. Even if the library refuses the
    // region the queue counts as done, so the event still follows from a later frame.
    tSound::m_loadingState = SOUND_LOAD_FRONT_END;
}

void LoadArenaCommon(tSound* sound)
{
    bSample* loading = RegionSample(sound->m_aLoadingSampleName, sound->m_aLoadingSampleName);
    if (loading != nullptr && loading->IsPlaying())
        loading->Fade(0.0f, 100);
    // The two names are kept because the samples are looked up after the load and the same regions
    // are unloaded by CleanupAfterGame.
    sound->m_pSkatingRegionName = "ArenaSkating";
    sound->m_pCommonRegionName = "ArenaCommon";
    // An empty name means that no loading sample was chosen, so there is no region to unload.
    if (sound->m_aLoadingSampleName[0] != '\0')
        bSnd->UnloadRegion(sound->m_aLoadingSampleName);
    sound->QueueRegion("ArenaSkating");
    sound->QueueRegion("FightClub");
    sound->QueueRegion("ArenaCommon");
    sound->m_bSoundLoadInProgress = 1;
    sound->RequestRegionLoad();
    // Selects the arena branch in ServiceRequiredRegionLoads, which connects the puck travel,
    // crowd and skating sounds once the queue is empty.
    tSound::m_loadingState = SOUND_LOAD_ARENA;
}

} // namespace

tSound::tSound()
{
    // Set before any load starts, because StartLoadAtCurrentPos reads pSound when a region is
    // refused.
    pSound = this;
    m_nPauseMusicState = 0;
    m_goalSentenceState = SENTENCE_NOT_QUEUED;
    // bSnd must exist before this constructor runs, since it is used here without a test.
    bSnd->SetPath("sound\\");
    bSnd->m_bLoadExtraInfo = 1;

    bSnd->Initialize(bSoundCallbackFunc, reinterpret_cast<uintptr_t>(this), 256, 50, 0, 3, 3, 65536);
    bSnd->DisablePrintf();

    m_loadingState = SOUND_LOAD_IDLE;
    for (uint8_t& used : m_bLoadingSamplePlayed)
        used = 0;
    for (int i = 0; i < SOUND_NUM_STREAMING_SLOTS; ++i) {
        // The slots are static and made only where the entry is null, so a second tSound takes
        // over the existing ones.
        if (m_gStreamingSlots[i] == nullptr)
            m_gStreamingSlots[i] = bNEW(bSlot)(const_cast<char*>(kSlotNames[i]), kSlotCounts[i]);
    }

    // Without a running library no region is queued, and the loading state stays idle.
    if (!SoundLibraryUp())
        return;

    bSnd->BeginLoad(const_cast<char*>("sound\\sound.hdr"), const_cast<char*>("sound\\sound.dat"),
                    "sound\\groups.msg");
    QueueRegion("Common");
    QueueRegion("FE_Generic");
    QueueRegion("FE_NotInGame");
    RequestRegionLoad();
    // Blocks until the three regions have arrived, been refused or been given up, so startup goes
    // on with an empty queue.
    WaitForAllRegions();
    m_loadingState = SOUND_LOAD_STARTUP_DONE;
    m_pScriptRegion = nullptr;
}

void tSound::Initialize()
{
    bInitialized = 1;
    m_bInitialized = true;
    // Registered only once, however often Initialize is called; a second handler would make each
    // event sound twice.
    if (pEventManager != nullptr && pEventHandler == nullptr)
        pEventHandler = pEventManager->AddEventHandler(EventHandler, 1000, ED_SOUND, 1);

    if (g_pMusicManager == nullptr)
        g_pMusicManager = bNEW(cKrexMusicManager)();
    g_pMusicManager->Initialize("sound\\A_Music.jbc", false);
    // The constructor must have made the slot by now.
    g_pMusicManager->m_pSlot = m_gStreamingSlots[kMusicSlot];
    g_pMusicManager->SetCategory(CT_FRONTENDMUSIC);
    g_pMusicManager->SetFrontEndVolume(g_fMusicFETuningScale);
    g_pMusicManager->SetInGameVolume(g_fMusicInGameTuningScale);

    // The clock is created on the first call and only wound back to its start on later ones.
    if (m_pSoundClock == nullptr)
        m_pSoundClock = new tClock(kSoundClockStart, 0.0f, -1.0f, kSoundClockStates, SoundClockCallback, true);
    RestartCountdown(m_pSoundClock, kSoundClockStart);

    if (cDBGame::mDBGameInstance != nullptr)
        cDBGame::mDBGameInstance->InitSoundSettings();
    PostEvent(ET_SOUND_UPDATE);
    g_bFirstTimeGameStarted = 1;
}

void tSound::ResetForTests()
{
    bInitialized = 0;
    m_bLoadNextRegion = 0;
    m_loadingState = SOUND_LOAD_IDLE;
    m_bAllRegionLoaded = 1;
    g_nTotalRegion = 0;
    g_nCurrentPos = 0;
    g_fSfxVolume = 0.75f;
    g_fBroadcastAnnouncerVolume = 0.85f;
    g_fRinkAnnouncerVolume = 0.75f;
    g_fMusicVolume = 0.65f;
    g_fCrowdVolumeVolume = 0.68f;
    g_bFrontEndMusicOn = 1;
    g_bBroadcastVoiceOn = 1;
    g_bPlayerSpeechOn = 0;
    g_bCrowdOn = 1;
    gLastSfxVolume = gLastBroadcastVolume = gLastRinkVolume = gLastMusicVolume = gLastCrowdVolume = 0.0f;
    // Clearing this flag is enough for the timer: the next frame overwrites gLastLibraryUpdate
    // before comparing with it.
    gLibraryUpdateTimed = false;
}

// ---- Region queue ----

bool tSound::QueueRegion(const char* name)
{
    if (name == nullptr)
        return false;
    // A full queue refuses the name and leaves the entries and the flags as they were.
    if (g_nTotalRegion >= SOUND_REGION_QUEUE_SIZE) {
        bPrintf("*** REGION QUEUE FULL, '%s' NOT LOADED\n", name);
        return false;
    }
    // Copies one character less than the field holds and ends the text by hand, so an overlong
    // name is cut short.
    bStrNCpy(g_szRegionQueue[g_nTotalRegion], name, SOUND_REGION_NAME_SIZE - 1);
    g_szRegionQueue[g_nTotalRegion][SOUND_REGION_NAME_SIZE - 1] = '\0';
    ++g_nTotalRegion;
    // Queuing starts nothing by itself. The flag now says that work is open, so RequestRegionLoad
    // has to follow before anyone waits on it.
    m_bAllRegionLoaded = 0;
    return true;
}

// Starts the load at g_nCurrentPos. A name the library refuses (no such
// bank, already loaded, library down) is reported and passed over, so a
// waiting loop never waits for a region that cannot come.
static void StartLoadAtCurrentPos()
{
    // Walks on only past refused names. If the first of three is refused and the second accepted,
    // the position goes from 0 to 1 and the function returns with that load running.
    while (g_nCurrentPos < g_nTotalRegion) {
        const char* name = g_szRegionQueue[g_nCurrentPos];
        if (SoundLibraryUp() && bSnd->_pendingRegionsCount != 0) {
            // Another load is still arriving; ask again next pass.
            tSound::m_bLoadNextRegion = 1;
            return;
        }
        bSnd->SetPath("sound\\");
        // A result of 1 means that the load has begun; the region-ready message moves the position
        // on later.
        if (bSnd->LoadRegion(name, 0xFFFF) == 1)
            return;
        bPrintf("*** REGION '%s' COULD NOT BE LOADED, SKIPPED\n", name);
        // A script waiting for this region hears that it is as loaded as it
        // will get, or its load would hold every later one.
        tSound* sound = pSound;
        if (sound != nullptr && sound->m_bScriptLoadInProgress && bStrICmp(name, sound->m_szScriptRegionName) == 0) {
            sound->m_pScriptRegion = bSnd->Region(name);
            sound->m_bScriptLoadFinished = 1;
        }
        ++g_nCurrentPos;
    }
    // Reached when the last names were refused, as no further message would come to close the
    // queue.
    tSound::m_bAllRegionLoaded = 1;
    g_nTotalRegion = 0;
    g_nCurrentPos = 0;
}

void tSound::RequestRegionLoad()
{
    g_nCurrentPos = 0;
    // An empty queue counts as loaded at once, which keeps WaitForAllRegions from waiting for
    // nothing.
    if (g_nTotalRegion == 0) {
        m_bAllRegionLoaded = 1;
        return;
    }
    m_bAllRegionLoaded = 0;
    bPrintf("*** ISSUE REGION LOAD REQUEST ON '%s'\n", g_szRegionQueue[0]);
    StartLoadAtCurrentPos();
}

void tSound::IssuePendingRegionLoad()
{
    if (!m_bLoadNextRegion)
        return;
    // Cleared before the attempt, because StartLoadAtCurrentPos sets it again when another load is
    // still arriving.
    m_bLoadNextRegion = 0;
    if (g_nCurrentPos < g_nTotalRegion)
        bPrintf("*** ISSUE REGION LOAD REQUEST ON PENDING REGION '%s'\n", g_szRegionQueue[g_nCurrentPos]);
    StartLoadAtCurrentPos();
}

void tSound::WaitForAllRegions()
{
    for (int pass = 0; !m_bAllRegionLoaded; ++pass) {
        // Ends a wait that would otherwise last forever. The names still in the queue are dropped
        // with the one that hangs, and callers go on without those regions.
        if (pass >= MAX_WAIT_PASSES) {
            bPrintf("*** REGION LOAD OF '%s' NEVER FINISHED, GIVEN UP\n",
                    g_nCurrentPos < g_nTotalRegion ? g_szRegionQueue[g_nCurrentPos] : "");
            m_bAllRegionLoaded = 1;
            m_bLoadNextRegion = 0;
            g_nTotalRegion = 0;
            g_nCurrentPos = 0;
            break;
        }
        // No wait for the vertical blank here: the driver's own exchanges
        // move the sound module on, and fields spent waiting would move the
        // cycle counter that a match's random seed is drawn from.
        IssuePendingRegionLoad();
        // Both calls keep the load moving while the normal frame is not running; the loop ends
        // when the queue is marked as done.
        bSnd->Update();
        bServiceFileSystem();
    }
}

void tSound::bSoundCallbackFunc(uint32_t message, uintptr_t argument, uintptr_t self)
{
    // This is the object pointer that the constructor gave to the library together with the
    // callback.
    tSound* sound = reinterpret_cast<tSound*>(self);
    switch (message) {
    case BSOUND_MSG_GROUPS_READ:
        bSnd->LoadGroupAll();
        break;
    case BSOUND_MSG_REGION_READY: {
        bRegion* region = reinterpret_cast<bRegion*>(argument);
        // Checked apart from the queue count, so a script's region is recognised by its name, in
        // any letter case, even when the queue is already closed.
        if (sound != nullptr && region != nullptr && sound->m_szScriptRegionName[0] != '\0' &&
            bStrICmp(region->GetName(), sound->m_szScriptRegionName) == 0) {
            sound->m_pScriptRegion = region;
            bPrintf("Finished loading script region '%s'\n", sound->m_szScriptRegionName);
            sound->m_bScriptLoadFinished = 1;
        }
        // A region nobody queued (the queue already finished) moves nothing.
        if (g_nTotalRegion == 0)
            break;
        // With three regions queued the messages take the position to 1, 2 and 3; the third
        // reaches the total and closes the queue.
        ++g_nCurrentPos;
        if (g_nCurrentPos >= g_nTotalRegion) {
            m_bAllRegionLoaded = 1;
            g_nTotalRegion = 0;
            g_nCurrentPos = 0;
            bPrintf("*** ALL REGION LOADS COMPLETE\n");
        } else {
            // Only a flag is raised here. The next load starts from IssuePendingRegionLoad,
            // outside the library's callback.
            m_bLoadNextRegion = 1;
        }
        break;
    }
    // Here the argument is a sample, not a region as in the message above. A sample outside the
    // crowd category may sit at volume 0 and keep playing.
    case 32: {
        // A crowd loop faded to silence is let go, so its voice is free.
        bSample* sample = reinterpret_cast<bSample*>(argument);
        if (sample != nullptr && sample->m_Category == CT_CROWD && sample->IsPlaying() &&
            sample->GetVolume() == 0.0f)
            sample->Stop();
        break;
    }
    default:
        break;
    }
}

void tSound::SoundClockCallback(unsigned long, unsigned long)
{
    // The clock is not restarted inside its own callback; Update sees the flag and does it on the
    // next frame.
    if (pSound != nullptr)
        pSound->m_bRestartClock = 1;
    if (pSndFX != nullptr)
        pSndFX->ResetFrequencyTimers();
    if (g_pCrowdSound != nullptr)
        g_pCrowdSound->ResetFrequencyTimers();
    if (g_pBroadcastAnnouncer != nullptr)
        g_pBroadcastAnnouncer->ResetFrequencyTimers();
}

// ---- Frame ----

void tSound::Update(tTask*, float, float frameTime)
{
    tSound* sound = pSound;
    if (sound == nullptr)
        return;
    if (sound->m_bRestartClock) {
        if (sound->m_pSoundClock != nullptr) {
            RestartCountdown(sound->m_pSoundClock, kSoundClockStart);
        }
        sound->m_bRestartClock = 0;
    }

    // The listener follows the camera only during a game or the demo, and only if both camera
    // values can be read.
    if (pFEManager != nullptr && (pFEManager->mContext & (eFE_IN_GAME | eFE_DEMO_MODE)) != 0 &&
        bSnd->m_pListener != nullptr) {
        bVector3 position;
        bVector3 lookAt;
        if (tCameraManager::GetCameraPosition(position) && tCameraManager::GetLookAtVector(lookAt)) {
            // A zero vector has no direction, so the listener is turned along positive y instead.
            if (lookAt.x == 0.0f && lookAt.y == 0.0f && lookAt.z == 0.0f)
                lookAt = bVector3(0.0f, 1.0f, 0.0f);
            bSnd->m_pListener->SetPosition(&position);
            bSnd->m_pListener->SetOrientation(&lookAt, nullptr);
        }
    }

    // The clock restart and the listener above work before Initialize; everything below needs the
    // objects it sets up.
    if (!bInitialized)
        return;

    const unsigned int now = bGetTicker();
    if (!gLibraryUpdateTimed) {
        gLibraryUpdateTimed = true;
        // Restarting from now rather than adding 8 ms means that a long frame is followed by one
        // library update, not several to catch up.
        gLastLibraryUpdate = now;
    } else if (bGetTickerDifference(gLastLibraryUpdate, now) > kLibraryUpdateMs) {
        gLastLibraryUpdate = now;
        bSnd->Update();
    }

    if (g_pMusicManager != nullptr) {
        // The on switches for music, commentator and player speech are handed over each frame, so
        // a changed setting takes effect without an event.
        g_pMusicManager->SetOn(g_bFrontEndMusicOn != 0);
        g_pMusicManager->Update();
    }
    // The school's voice goes first: while it exists the commentator is off.
    HockeySchool_UpdateSound();
    if (g_pBroadcastAnnouncer != nullptr) {
        g_pBroadcastAnnouncer->m_bOn = g_bBroadcastVoiceOn;
        g_pBroadcastAnnouncer->DoUpdate(frameTime);
    }
    if (g_pRinkAnnouncer != nullptr)
        g_pRinkAnnouncer->Update();
    if (g_pPlayerTalk != nullptr) {
        g_pPlayerTalk->m_bOn = g_bPlayerSpeechOn;
        g_pPlayerTalk->Update();
    }

    if (g_pCrowdSound != nullptr) {
        // Only switching off is repeated here; SetVolume switches the crowd on again.
        if (!g_bCrowdOn)
            g_pCrowdSound->SetOn(false);
        g_pCrowdSound->Update(frameTime);
    }
    if (pSndFX != nullptr)
        pSndFX->Update(frameTime);
    g_AmbienceSE.Update();
    sound->UpdateVolumes();
    // Loads are finished after the sound objects have been updated, so newly connected samples are
    // first updated on the next frame.
    sound->ServiceRequiredRegionLoads();
    if (pSoundReplayHandler != nullptr)
        pSoundReplayHandler->SendPacketsForFrame();
}

void tSound::UpdateVolumes()
{
    struct Category {
        float* last;
        float value;
        tCategoryType category;
    };
    const Category categories[] = {
        {&gLastSfxVolume, g_fSfxVolume, CT_SFX},
        {&gLastBroadcastVolume, g_fBroadcastAnnouncerVolume, CT_BROADCASTANNOUNCER},
        {&gLastRinkVolume, g_fRinkAnnouncerVolume, CT_RINKANNOUNCER},
        {&gLastMusicVolume, g_fMusicVolume, CT_FRONTENDMUSIC},
        {&gLastCrowdVolume, g_fCrowdVolumeVolume, CT_CROWD},
    };
    for (const Category& c : categories) {
        // An exact comparison is enough, as the last value is a plain copy. The copies start at 0,
        // so the first pass sends 0.75 for effects and likewise the other volumes that are not 0.
        if (c.value == *c.last)
            continue;
        bSnd->SetCategoryVolume(c.category, c.value);
        *c.last = c.value;
    }
}

void tSound::ServiceRequiredRegionLoads()
{
    // A script's load holds back the finishing work below. It ends once its region is reported and
    // the queue is empty, and the normal path resumes on the next call.
    if (m_bScriptLoadInProgress) {
        if (m_bScriptLoadFinished && m_bAllRegionLoaded)
            m_bScriptLoadInProgress = 0;
        return;
    }
    IssuePendingRegionLoad();
    // Nothing to finish unless a front-end or arena load was asked for and its queue has run
    // empty.
    if (!m_bSoundLoadInProgress || !m_bAllRegionLoaded)
        return;

    if (m_bScriptLoadFinished)
        m_bScriptLoadInProgress = 0;
    g_AmbienceSE.InitializeStadiumAmbience();
    // Cleared so that the finishing steps run once per load and not on each frame after it.
    m_bSoundLoadInProgress = 0;

    if (m_loadingState == SOUND_LOAD_FRONT_END) {
        PostEvent(ET_FE_SOUND_LOADED);
    } else if (m_loadingState == SOUND_LOAD_ARENA) {
        // Sample lookups have to wait until here, because the regions they search were still
        // arriving before.
        if (cPuckTravelSound* travel = PuckTravel())
            travel->GetPuckTravelReferences(bSnd->Region(m_pCommonRegionName));
        // The tutorial loads a crowd region but makes no crowd object.
        if (!InTutorial())
            FinalizeCrowdLoading();
        if (cSkatingSound* skating = Skating())
            skating->GetIceSkateReferences(bSnd->Region(m_pSkatingRegionName));
        PostEvent(ET_ARENA_SOUND_LOADED);
    }
    g_soundSetup.UpdateGameFromSettings();
    m_loadingState = SOUND_LOAD_IDLE;
}

// ---- Load screen ----

void tSound::BeginLoadScreen()
{
    bSnd->UnloadRegion("FE_NotInGame");
    // This only adds the crowd's region to the queue; the request further down loads it together
    // with the loading sample.
    QueueCrowdLoad();

    // Five samples used in turn, in a random order: a sample already heard
    // in this cycle gets one more draw, then the next free one is taken.
    int n = bRandom(5, &bDefaultSeed);
    // With 0 and 1 already used, a draw of 1 is repeated once; if it gives 1 again, the loop below
    // steps on to 2.
    if (m_bLoadingSamplePlayed[n])
        n = bRandom(5, &bDefaultSeed);
    int steps = 0;
    while (m_bLoadingSamplePlayed[n] && steps < 5) {
        n = (n + 1) % 5;
        ++steps;
    }
    // Five steps lead back to the same number, so all five samples were used. The marks are
    // cleared and this sample opens the next cycle.
    if (steps >= 5) {
        for (uint8_t& used : m_bLoadingSamplePlayed)
            used = 0;
    }
    m_bLoadingSamplePlayed[n] = 1;
    bSNPrintf(m_aLoadingSampleName, sizeof m_aLoadingSampleName, "LoadingSample%d", n);

    // The region and the sample in it share one name, so the same text serves for loading, lookup
    // and unloading.
    QueueRegion(m_aLoadingSampleName);
    RequestRegionLoad();
    // Waits here because the sample has to be in memory before it can be played below.
    WaitForAllRegions();

    if (g_pMusicManager != nullptr && g_pMusicManager->IsMusicPlaying())
        g_pMusicManager->FadeOutMusic(500);
    if (bSample* sample = RegionSample(m_aLoadingSampleName, m_aLoadingSampleName))
        sample->Play(1.0f, 0.0f, 0.0f);
    PostEvent(ET_ARENA_SOUND_LOADED);
}

bool tSound::IsLoading()
{
    // Answers whether the loading sample is still sounding, not whether regions are still
    // arriving.
    bSample* sample = RegionSample(m_aLoadingSampleName, m_aLoadingSampleName);
    return sample != nullptr && sample->IsPlaying();
}

void tSound::QueueCrowdLoad()
{
    if (InTutorial()) {
        m_pCrowdRegionName = "LargeCrowd";
        QueueRegion(m_pCrowdRegionName);
        return;
    }
    // The first matching flag wins, so an arena with both the large and the small flag, 4 + 2 = 6,
    // loads the large crowd.
    const uint64_t flags = ArenaFlags();
    const char* region = nullptr;
    if (flags & kCrowdLarge)
        region = "LargeCrowd";
    else if (flags & kCrowdSmall)
        region = "SmallCrowd";
    else if (flags & kCrowdPark)
        region = "ParkCrowd";
    else if (flags & kCrowdPond)
        region = "PondCrowd";
    else if (flags & kCrowdRoller)
        region = "RollerCrowd";
    // Stored even when null, so that the name from an earlier arena does not stay behind for
    // CleanupAfterGame.
    m_pCrowdRegionName = region;
    if (region != nullptr)
        QueueRegion(region);
}

void tSound::FinalizeCrowdLoading()
{
    // g_pCrowdSound owns this object until CleanupAfterGame deletes it, so that has to happen
    // before the next arena is finished.
    tCrowdSound* crowd = bNEW(tCrowdSound)();
    g_pCrowdSound = crowd;
    // An arena without a crowd flag still gets the object, with only its category and volume set.
    const uint64_t flags = ArenaFlags();
    bSlot* slot = m_gStreamingSlots[kCrowdSlot];
    bSlot* alt = m_gStreamingSlots[kAltCrowdSlot];
    if (flags & (kCrowdLarge | kCrowdSmall))
        crowd->InitializeTKBCrowd("sound\\lrgCrowd.jbc", "LargeCrowd", slot);
    else if (flags & kCrowdPond)
        crowd->InitializePondCrowd("sound\\pndCrowd.jbc", "PondCrowd", slot, alt);
    else if (flags & kCrowdPark)
        crowd->InitializeParkCrowd("sound\\prkCrowd.jbc", "ParkCrowd", slot, alt);
    else if (flags & kCrowdRoller)
        crowd->InitializeRollerCrowd("sound\\rolCrowd.jbc", "RollerCrowd", slot, alt);
    crowd->SetCrowdCategory(CT_CROWD);
    crowd->SetCrowdVolume(g_fCrowdVolumeVolume);
}

// ---- End of a match ----

void tSound::CleanupAfterGame()
{
    // Everything that may be sounding is stopped first; the crowd object and the sample references
    // go next and the regions last.
    if (g_pMusicManager != nullptr)
        g_pMusicManager->StopMusic();
    m_nPauseMusicState = 0;
    if (g_pBroadcastAnnouncer != nullptr) {
        g_pBroadcastAnnouncer->Stop();
        g_pBroadcastAnnouncer->ClearAllQueued();
    }
    if (g_pRinkAnnouncer != nullptr) {
        g_pRinkAnnouncer->Stop();
        g_pRinkAnnouncer->ClearAllQueued();
    }
    if (g_pPlayerTalk != nullptr) {
        g_pPlayerTalk->Stop();
        g_pPlayerTalk->CloseFP();
    }
    if (g_pCrowdSound != nullptr)
        g_pCrowdSound->Stop();
    cPuckTravelSound* travel = PuckTravel();
    if (travel != nullptr)
        travel->Pause(true);
    g_AmbienceSE.Cleanup();
    if (g_pCrowdSound != nullptr) {
        // Closed before it is deleted, and the pointer is then cleared because Update and the
        // event handler test it.
        g_pCrowdSound->Close();
        delete g_pCrowdSound;
        g_pCrowdSound = nullptr;
    }
    HockeySchool_CleanupAfterGame();
    // The travel sound must not keep samples of the regions unloaded below.
    if (travel != nullptr)
        travel->GetPuckTravelReferences(nullptr);
    if (cSkatingSound* skating = Skating())
        skating->ReleaseReferences();
    // The names were stored while loading: the common and skating ones by LoadArenaCommon, the
    // crowd's by QueueCrowdLoad.
    bSnd->UnloadRegion(m_pCommonRegionName);
    bSnd->UnloadRegion("FightClub");
    bSnd->UnloadRegion(m_pSkatingRegionName);
    bSnd->UnloadRegion(m_pCrowdRegionName);
}

// ---- Arena scripts ----

void tSound::Script_LoadRegion(char* name)
{
    if (name == nullptr)
        return;
    // The name and flags first: a region the library refuses at once is
    // reported to the script by the request itself.
    bStrNCpy(m_szScriptRegionName, name, sizeof m_szScriptRegionName - 1);
    // Ends the text by hand in case the name fills the whole field.
    m_szScriptRegionName[sizeof m_szScriptRegionName - 1] = '\0';
    m_bScriptLoadInProgress = 1;
    m_bScriptLoadFinished = 0;
    QueueRegion(name);
    RequestRegionLoad();
}

void tSound::Script_UnloadRegion()
{
    // Unloads only a region that was reported as present; the stored name is still needed for it.
    if (m_pScriptRegion != nullptr) {
        bSnd->UnloadRegion(m_szScriptRegionName);
        m_pScriptRegion = nullptr;
    }
    // Clearing both flags also lets ServiceRequiredRegionLoads go on if the script leaves before
    // its load has ended.
    m_bScriptLoadInProgress = 0;
    m_bScriptLoadFinished = 0;
}

bSample* tSound::Script_GetSampleRef(char* name)
{
    if (name == nullptr)
        return nullptr;
    // Searches the loaded regions in order, so if two hold a sample of the same name the earlier
    // region's is returned.
    for (int r = 0; r < bSnd->m_nNumLoadedRegions; ++r) {
        if (bSample* sample = bSnd->regions[r]->Sample(name))
            return sample;
    }
    return nullptr;
}

void tSound::Script_PlaySample(bSample* sample, bVector3* position, unsigned int)
{
    if (sample == nullptr)
        return;
    // The sample is placed only if it has a source and the script gave a position; it plays in
    // either case.
    if (sample->m_pSource != nullptr && position != nullptr)
        sample->m_pSource->SetPosition(position);
    sample->Play(1.0f, 0.0f, 0.0f);
}

void tSound::StringToLowerCase(char* text)
{
    if (text == nullptr)
        return;
    // Goes through unsigned char because tolower is undefined for negative values, which a plain
    // char can hold for letters beyond ASCII.
    for (; *text != '\0'; ++text)
        *text = static_cast<char>(std::tolower(static_cast<unsigned char>(*text)));
}

void tSound::PauseGameSamples(bool pause)
{
    for (int r = 0; r < bSnd->m_nNumLoadedRegions; ++r) {
        bRegion* region = bSnd->regions[r];
        for (int i = 0; i < region->NumSamples(); ++i) {
            bSample* sample = region->SampleAt(i);
            // Crowd samples are left to tCrowdSound, which GamePaused and GameResumed pause and
            // release separately.
            if (sample->m_Category != CT_CROWD)
                sample->Pause(pause);
        }
    }
}

// ---- Events ----

int tSound::EventHandler(tEvent* event)
{
    // Most reactions need only the sound services; those that need the sound
    // object itself wait for it.
    tSound* sound = pSound;
    if (event == nullptr)
        return 0;
    const bVector3& at = event->v3Location;
    switch (event->m_type) {
    case ET_NEW_STATE:
        // Entering the viewer silences music and crowd; other new states change nothing here.
        if (event->SubType == nTS_VIEWER) {
            if (g_pMusicManager != nullptr)
                g_pMusicManager->StopMusic();
            if (g_pCrowdSound != nullptr)
                g_pCrowdSound->Stop();
        }
        break;
    case ET_UPDATE_WORKING_SFX_STATUS:
        WorkingSfx(event->SubType);
        break;
    case ET_UPDATE_FLAME_SFX_STATUS:
        FlameSfx(event->SubType);
        break;
    case ET_SHOT:
        // Only shots of subtype 0 start the travelling puck's sound.
        if (event->SubType == 0) {
            if (cPuckTravelSound* travel = PuckTravel())
                travel->StartTravel(RT_NONE, event->SubType2 != 0);
        }
        break;
    case ET_PUCK_PICKED_UP:
    case ET_PASSCOMPLETED:
    case ET_PASSINTERCEPTED:
    case ET_PUCK_STOLEN:
    case ET_TURNOVER:
        // All five ways of gaining the puck share the sound of a completed pass.
        PlaySoundEffect(ET_SE_PASSCOMPLETED, at, 0);
        break;
    case ET_PASSRELEASED:
        // The cast drops the fraction, so 12.7 is passed as 12; the intensity must not be
        // negative.
        PlaySoundEffect(kSePassReleased, at, static_cast<unsigned int>(event->Intensity));
        break;
    case ET_PLAYERHITBOARDS:
        PlayerHitBoards(event);
        break;
    case ET_WHISTLE_BLOWN:
        // Played at centre ice, wherever the event says that the play ended.
        if (event->SubType != kSilentWhistle)
            PlaySoundEffect(kSeWhistleBlown, g_vCenterOfIce, 0);
        break;
    case ET_PENALTY_EXPIRED:
        // The penalty box door is heard only while the game clock runs.
        if (ClockRunning(tGame::pGameClock))
            PlaySoundEffect(kSeDoorClose, g_vCenterOfIce, 0);
        break;
    case ET_GOAL:
        gGoalTimeKeeper.LogGoal(event->Team);
        break;
    case ET_PUCKDROPPED:
        // Goes straight to the library and not through pSndFX, so it does not depend on the
        // effects object.
        bSnd->PlaySampleEvent(kSePuckDropped, 0, nullptr);
        if (g_pMusicManager != nullptr)
            g_pMusicManager->FadeOutMusic(1000);
        break;
    case ET_STICK_CHECK_INITIATED:
        PlaySoundEffect(kSeStickSwing, at, 0);
        break;
    case ET_TEAM_ON_FIRE:
        PlaySoundEffect(kSePlayerFireStart, at, 0);
        break;
    case ET_ANIM_LIGHTNING_FROM_SKY:
    case ET_ANIM_LIGHTNING_FROM_BOW:
    case ET_ANIM_TEAM_LIGHTNING_FROM_SKY:
        PlaySoundEffect(kSePlayerLightning, at, 0);
        break;
    case ET_ANIM_PLAY_FACIAL_ANIMATION:
        StartFacialAnimationCallback(nullptr, 0);
        break;
    case ET_PERIOD_START:
        if (pSndFX != nullptr)
            pSndFX->ResetFrequencyTimers();
        // Mini games keep their music at the start of a period; without a front-end manager the
        // music is faded as in a normal game.
        if (g_pMusicManager != nullptr && (pFEManager == nullptr || pFEManager->mFEArea != eFE_MINI_GAMES))
            g_pMusicManager->FadeOutMusic(300);
        break;
    case ET_READY_TO_ROCK:
        if (pSndFX != nullptr)
            pSndFX->ResetFrequencyTimers();
        break;
    case ET_INTERMISSION:
        if (g_pCrowdSound != nullptr)
            g_pCrowdSound->Stop();
        if (g_pMusicManager != nullptr) {
            g_pMusicManager->StopMusic();
            // The front-end stream starts only if the stop has really ended the music.
            if (!g_pMusicManager->IsMusicPlaying())
                g_pMusicManager->PlayFrontEndStream();
        }
        break;
    case ET_GAME_PAUSED:
        if (sound != nullptr)
            GamePaused(sound);
        break;
    case ET_GAME_RESUMED:
        if (sound != nullptr)
            GameResumed(sound);
        break;
    case ET_LEAVE_ARENA:
        if (sound != nullptr)
            sound->CleanupAfterGame();
        break;
    case ET_INTRO_MUSIC_STATUS:
        // Asked for by the intro cinematic, which waits for the music to
        // begin; other data words are not requests.
        if (event->d.TwoLongs[0] == 0 && g_pMusicManager != nullptr) {
            g_pMusicManager->PlayArenaStream(MUSIC_INTRO);
            g_pMusicManager->PlayInGameSoundtrack();
        }
        break;
    case ET_ENTER_FRONTEND:
        if (sound != nullptr)
            EnterFrontEnd(sound, event->SubType);
        break;
    case ET_LEAVE_FRONTEND:
        if (g_pMusicManager != nullptr)
            g_pMusicManager->FadeOut(500);
        break;
    case ET_LOAD_FE_SOUND:
        if (sound != nullptr)
            LoadFrontEndSound(sound);
        break;
    case ET_ARENA_LOADCOMMON:
        if (sound != nullptr)
            LoadArenaCommon(sound);
        break;
    case ET_SET_VOLUME:
        SetVolume(event);
        break;
    default:
        break;
    }
    // The result is 0 for handled and unhandled events alike.
    return 0;
}

void SendCommentaryEvent(tCommentGenericSubType topic)
{
    tEvent* e = PostEvent(ET_COMMENTARY_GENERIC);
    // PostEvent can return null, and the topic is then dropped; otherwise it is written into the
    // event that was just posted.
    if (e != nullptr)
        e->SubType = topic;
}
