/*
 * Decides which music the jukebox plays by switching cartridge categories on by name and then
 * starting it. The usual path is to turn all categories off, switch one on, set the volume and
 * call Start. m_musicMode gates that path: the stream functions act in normal mode, the soundtrack
 * functions in soundtrack mode. Initialize has to run first, as it loads the cartridge and builds
 * the list that the FE_ functions index. An asked-for intro is answered by ET_INTRO_MUSIC_BEGUN,
 * either from the player's sync callback or at once when no tune will start.
 */
#include "Global/src/sound/MusicManager.h"

#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "bWare/inc/bStrings.h"

cKrexMusicManager* g_pMusicManager = nullptr;

// Indexed by eMUSIC_TYPE, as is MusicFadeIn, so both must keep the order of that enum:
// MUSIC_HOME_GOAL is 2 and gives "HomeGoal" with a fade of 1000.
const char* const MusicCategoryNames[MUSIC_NUM_CATEGORIES] = {
    nullptr,       "AwayGoal",  "HomeGoal", "AwayPenalty", "HomePenalty",
    "StartPeriod", "EndPeriod", "Organ",    "PostWhistle",
};
// A goal of the home side swells in slowly, a penalty hits at once.
const unsigned int MusicFadeIn[MUSIC_NUM_CATEGORIES] = {0, 500, 1000, 100, 100, 300, 1100, 200, 200};

namespace {

const char* const kSoundtrackCategory = "Licensed";
const char* const kFrontEndCategory = "CP";
const char* const kFrontEndCategoryNames[] = {"Rock", "Punk", "User Music", "Licensed", "Techno"};
// Indexed by gDebugPickupAndPlayMode, so the order matters.
const char* const kPickupIntros[] = {"IntroPark", "IntroPond", "IntroRoller"};
// The arenas whose intro is the "CP" one.
constexpr unsigned int kFirstCPArena = 38;
// Both ends count: arenas 38 and 52 get "IntroCP", 37 and 53 get "IntroRZ".
constexpr unsigned int kLastCPArena = 52;

bool IsFrontEndCategoryName(const char* name)
{
    if (name == nullptr)
        return false;
    for (const char* fe : kFrontEndCategoryNames)
        if (bStrICmp(name, fe) == 0)
            return true;
    return false;
}

// Without a front-end manager the answer is false, which sends StartIntro down its arena branch.
bool InPickupAndPlay()
{
    return pFEManager != nullptr && pFEManager->mFEArea == eFE_PICKUP_AND_PLAY;
}

} // namespace

cMusicManager::cMusicManager() {}

// True whatever LoadCartridge did, so the result does not tell whether there are tunes to play.
bool cMusicManager::Initialize(const char* cartridge, bool unused)
{
    LoadCartridge(cartridge, unused);
    return true;
}

void cMusicManager::TurnOffAllCategories()
{
    for (unsigned int c = 0; c < m_nNumCategories; ++c)
        SetCategoryOff(c);
}

// The first match wins. index is written only on success, so callers may pass an unset variable
// but must test the result before using it.
bool cMusicManager::FindCategoryByName(const char* name, unsigned int& index)
{
    if (name == nullptr)
        return false;
    for (unsigned int c = 0; c < m_nNumCategories; ++c) {
        const char* own = m_pCategory[c]->szName;
        if (own != nullptr && bStrICmp(own, name) == 0) {
            index = c;
            return true;
        }
    }
    return false;
}

cKrexMusicManager::cKrexMusicManager() {}

// The base call comes first because the loop reads the categories it loads. Front-end numbers
// follow cartridge order, not the order of kFrontEndCategoryNames: categories "Organ", "Rock",
// "CP", "Licensed" give m_feCategory {1, 3} and a count of 2.
bool cKrexMusicManager::Initialize(const char* cartridge, bool unused)
{
    cMusicManager::Initialize(cartridge, unused);
    m_uFECount = 0;
    for (unsigned int c = 0; c < m_nNumCategories && m_uFECount < MAX_FE_CATEGORIES; ++c)
        if (IsFrontEndCategoryName(m_pCategory[c]->szName))
            m_feCategory[m_uFECount++] = c;
    m_bFirstTimeInFrontEnd = true;
    TurnOffAllCategories();
    m_musicMode = eMM_NORMAL;
    unsigned int licensed;
    if (FindCategoryByName(kSoundtrackCategory, licensed))
        SetCategoryOff(licensed);
    m_pSyncCallback = JukeSyncFunc;
    return true;
}

void cKrexMusicManager::PostIntroBegun()
{
    if (pEventManager != nullptr)
        pEventManager->MakeEvent(ET_INTRO_MUSIC_BEGUN);
}

// The cinematic scripter waits for this after asking for the intro; any tune
// beginning answers it.
void cKrexMusicManager::JukeSyncFunc(uint32_t code, uintptr_t)
{
    if (code == JUKEBOX_SYNC_TUNE_BEGUN)
        PostIntroBegun();
}

// Leaves the other categories as they are; a caller that wants this one alone calls
// TurnOffAllCategories first.
bool cKrexMusicManager::SwitchOn(const char* name)
{
    unsigned int category;
    if (!FindCategoryByName(name, category))
        return false;
    SetCategoryOn(category);
    return true;
}

// Not a plain query, since it runs the player's Update. A tune that is fading out counts, as it
// can still be heard.
bool cKrexMusicManager::PlayingOrFading()
{
    Update();
    return m_StatePlay == JUKEBOX_PLAYING || m_StatePlay == JUKEBOX_FADING_OUT;
}

// One tune that is on is enough; a player who has switched the whole playlist off gets false.
bool cKrexMusicManager::SoundtrackCanStart()
{
    unsigned int licensed;
    if (m_pFile == nullptr || m_pPlayingSample == nullptr || !FindCategoryByName(kSoundtrackCategory, licensed))
        return false;
    for (unsigned int t = 0; t < m_pCategory[licensed]->nNumTunes; ++t)
        if (GetTuneOn(licensed, t))
            return true;
    return false;
}

// The mode is kept even if the cartridge has no soundtrack category. This calls neither Start nor
// Stop; one of the Play functions has to follow for music to begin.
void cKrexMusicManager::SetMusicMode(eMUSIC_MODE mode)
{
    TurnOffAllCategories();
    m_musicMode = mode;
    unsigned int licensed;
    if (!FindCategoryByName(kSoundtrackCategory, licensed))
        return;
    if (mode == eMM_SOUNDTRACK)
        SetCategoryOn(licensed);
    else if (mode == eMM_NORMAL)
        SetCategoryOff(licensed);
}

// Both setters only store the level. It reaches the jukebox at the next function here that passes
// it to SetVolume.
void cKrexMusicManager::SetFrontEndVolume(float volume) { m_fFEVolume = volume; }
void cKrexMusicManager::SetInGameVolume(float volume) { m_fInGameVolume = volume; }

void cKrexMusicManager::StartFrontEndCategory(const char* name)
{
    unsigned int category;
    const bool found = FindCategoryByName(name, category);
    if (m_bFirstTimeInFrontEnd) {
        // Used up by the first call even if tune 0 turns out to be off or the category missing.
        m_bFirstTimeInFrontEnd = false;
        // found must be tested first, as category is unset without it.
        if (found && GetTuneOn(category, 0)) {
            Start(category, 0, JUKEBOX_KEEP_NEXT);
            return;
        }
    }
    Start(JUKEBOX_KEEP_NEXT);
}

void cKrexMusicManager::PlayFrontEndStream()
{
    if (m_musicMode != eMM_NORMAL)
        return;
    TurnOffAllCategories();
    SwitchOn(kFrontEndCategory);
    // The old tune is stopped before the volume changes, so it is not heard at the front end's
    // level.
    Stop();
    SetVolume(m_fFEVolume, 0);
    StartFrontEndCategory(kFrontEndCategory);
}

void cKrexMusicManager::PlayFrontEndSoundtrack()
{
    if (m_musicMode != eMM_SOUNDTRACK)
        return;
    // The soundtrack plays on through the front end: entering it again (the
    // menus after the post-game screens, each of the front end's loads)
    // must not skip to another song. One that is fading out is replaced.
    Update();
    if (m_StatePlay == JUKEBOX_PLAYING && IsLicensedPlaying())
        return;
    TurnOffAllCategories();
    SwitchOn(kSoundtrackCategory);
    SetVolume(m_fFEVolume, 0);
    StartFrontEndCategory(kSoundtrackCategory);
}

void cKrexMusicManager::PlayInGameSoundtrack()
{
    // Unlike PlayFrontEndSoundtrack, this leaves a tune that is fading out alone, and repeated
    // calls do not skip songs.
    if (PlayingOrFading() || m_musicMode != eMM_SOUNDTRACK)
        return;
    TurnOffAllCategories();
    SetVolume(m_fFEVolume, 0);
    SwitchOn(kSoundtrackCategory);
    Start(JUKEBOX_KEEP_NEXT);
}

// Relies on PlayArenaStream having turned all categories off, so that the intro's is the one left
// on.
void cKrexMusicManager::StartIntro()
{
    const char* name = nullptr;
    if (InPickupAndPlay()) {
        // Modes 0 to 2 pick an intro; a higher one leaves name null and nothing is switched on.
        if (gDebugPickupAndPlayMode < sizeof kPickupIntros / sizeof kPickupIntros[0])
            name = kPickupIntros[gDebugPickupAndPlayMode];
    } else {
        const unsigned int arena = pFEManager != nullptr ? pFEManager->mArenaIndex : 0;
        name = arena >= kFirstCPArena && arena <= kLastCPArena ? "IntroCP" : "IntroRZ";
    }
    if (name != nullptr)
        SwitchOn(name);
    SetVolume(m_fInGameVolume, 0);
    Start(JUKEBOX_KEEP_NOTHING);
    // Nothing started (no cartridge, no such category, every tune of it
    // off): no tune will ever report its beginning, and the intro must not
    // wait for one.
    if (m_StatePlay != JUKEBOX_PLAYING)
        PostIntroBegun();
}

void cKrexMusicManager::PlayArenaStream(eMUSIC_TYPE cue)
{
    // Keeps the two cue tables from being read out of range.
    if (cue < MUSIC_INTRO || cue >= MUSIC_NUM_CATEGORIES)
        return;
    // In pickup-and-play the intro is the one cue that gets through.
    if (InPickupAndPlay() && cue != MUSIC_INTRO)
        return;
    // The switched-off player's answer comes before the soundtrack's rule:
    // a soundtrack that cannot sound would never report its tune begun.
    if (cue == MUSIC_INTRO && !m_bOn) {
        PostIntroBegun();
        return;
    }
    if (m_musicMode == eMM_SOUNDTRACK) {
        // The soundtrack goes on; only a tune starting after this answers the
        // intro, and one already sounding (or one that cannot start) never
        // will.
        if (cue == MUSIC_INTRO && (PlayingOrFading() || !SoundtrackCanStart()))
            PostIntroBegun();
        return;
    }
    TurnOffAllCategories();
    if (cue == MUSIC_INTRO) {
        StartIntro();
        return;
    }
    // Normal mode only by now. MUSIC_AWAY_GOAL switches on "AwayGoal" and passes 500 as its fade.
    SwitchOn(MusicCategoryNames[cue]);
    SetVolume(m_fInGameVolume, MusicFadeIn[cue]);
    Start(JUKEBOX_KEEP_NEXT);
}

// The mode test keeps the game's own cues from cutting off the player's playlist; StopSoundtrack
// is the reverse.
void cKrexMusicManager::StopMusic()
{
    if (m_musicMode != eMM_SOUNDTRACK)
        Stop();
}

void cKrexMusicManager::StopSoundtrack()
{
    if (m_musicMode == eMM_SOUNDTRACK)
        Stop();
}

void cKrexMusicManager::FadeOutMusic(unsigned int ms)
{
    if (m_musicMode != eMM_SOUNDTRACK)
        FadeOut(ms);
}

bool cKrexMusicManager::IsMusicPlaying()
{
    return m_musicMode != eMM_SOUNDTRACK && PlayingOrFading();
}

bool cKrexMusicManager::IsSoundtrackPlaying()
{
    return m_musicMode == eMM_SOUNDTRACK && PlayingOrFading();
}

// True for a tune of whichever listed front-end category, "Rock" or "Techno" as well as
// "Licensed".
bool cKrexMusicManager::IsLicensedPlaying()
{
    if (!PlayingOrFading())
        return false;
    for (unsigned int f = 0; f < m_uFECount; ++f)
        if (m_feCategory[f] == m_nCurCatNum)
            return true;
    return false;
}

// On false, category is left unwritten, so the FE_ functions use it only after a true answer.
bool cKrexMusicManager::FECategory(unsigned int f, unsigned int& category) const
{
    if (f >= m_uFECount)
        return false;
    category = m_feCategory[f];
    return true;
}

unsigned int cKrexMusicManager::FE_GetNumTunes(unsigned int f)
{
    unsigned int c;
    // The second test keeps a list entry from indexing past the categories now loaded.
    if (!FECategory(f, c) || c >= m_nNumCategories)
        return 0;
    return m_pCategory[c]->nNumTunes;
}

const char* cKrexMusicManager::FE_GetTuneName(unsigned int f, unsigned int tune)
{
    unsigned int c;
    return FECategory(f, c) ? GetTuneName(c, tune) : nullptr;
}

unsigned int cKrexMusicManager::FE_GetTuneOn(unsigned int f, unsigned int tune)
{
    unsigned int c;
    return FECategory(f, c) ? GetTuneOn(c, tune) : 0;
}

void cKrexMusicManager::FE_SetTuneOn(unsigned int f, unsigned int tune)
{
    unsigned int c;
    if (FECategory(f, c))
        SetTuneOn(c, tune);
}

void cKrexMusicManager::FE_SetTuneOff(unsigned int f, unsigned int tune)
{
    unsigned int c;
    if (FECategory(f, c))
        SetTuneOff(c, tune);
}

// Searches from tune 0, not from the current tune: off, off, on gives 2. The answer is also 0 when
// no tune is on or f is beyond the list.
unsigned int cKrexMusicManager::FE_GetNextTuneOn(unsigned int f)
{
    const unsigned int tunes = FE_GetNumTunes(f);
    for (unsigned int t = 0; t < tunes; ++t)
        if (FE_GetTuneOn(f, t))
            return t;
    return 0;
}

void cKrexMusicManager::FE_Start(unsigned int f, unsigned int tune)
{
    unsigned int c;
    if (!FECategory(f, c))
        return;
    SetVolume(m_fFEVolume, 0);
    Start(c, tune, JUKEBOX_KEEP_NEXT);
}

bool cKrexMusicManager::FE_IsTunePlaying(unsigned int f, unsigned int tune)
{
    unsigned int c;
    return FECategory(f, c) && m_nCurCatNum == c && m_nCurTuneNum == tune;
}

// category comes back as a front-end number, not a cartridge one. tune is filled in even when
// category is NO_FE_CATEGORY.
void cKrexMusicManager::FE_GetCurrentCatAndTune(unsigned int& category, unsigned int& tune)
{
    category = NO_FE_CATEGORY;
    for (unsigned int f = 0; f < m_uFECount; ++f)
        if (m_feCategory[f] == m_nCurCatNum) {
            category = f;
            break;
        }
    tune = m_nCurTuneNum;
}
