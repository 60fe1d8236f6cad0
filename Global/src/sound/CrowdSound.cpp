/*
 * Turns the state of the match into crowd noise along three routes: loops whose volume follows
 * five emotion levels, one-shot cheers and groans, and streams played by one or two jukebox
 * players. An Initialize call opens the players and then fills the stream table and sample banks
 * that later calls read; an entry left empty is simply silent. ProcessEvent raises emotion targets
 * or fires a sound, while Update, called repeatedly, eases the levels toward their targets,
 * advances the players, picks heckles and falls back to the ambient stream. Spacing between sounds
 * is measured on a game clock that counts down, so elapsed time is the stored value minus the
 * present one.
 */
#include "Global/src/sound/CrowdSound.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

#include <initializer_list>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/net.h"
#include "Global/src/ai/player.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/db/DBTeams.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/taskman/TaskMan.h"
#include "Global/src/zones/PositionTable.h"
#include "bSound/src/Psx2/bRegion.h"
#include "bSound/src/Psx2/bSample.h"
#include "bSound/src/Psx2/bSound.h"
#include "bWare/inc/bDebug.h"
#include "bWare/inc/bMath.h"

tCrowdSound* tCrowdSound::m_pCrowdInstance = nullptr;
bool tCrowdSound::m_bCrowdOn = false;

// Indexed by eStreamCategory, as is gStreamFades. Except for the two home goal songs, PlaySetOn
// also multiplies by gCrowdStreamVolumeScale, so ambient ends up at 0.65 * 0.65 = 0.4225 while
// eCJ_GOAL_HOME keeps its 0.9.
float gStreamVolumes[eCJ_SIZE] = {0.65f, 1.0f, 0.75f, 0.9f, 1.0f, 1.0f, 1.0f, 1.0f,
                                  1.0f,  0.8f, 1.0f,  0.9f, 0.9f, 0.9f, 0.9f};
unsigned int gStreamFades[eCJ_SIZE] = {0, 0, 0, 0, 0, 1500, 0, 0, 0, 0, 0, 0, 0, 0, 0};
// The emotion tables run in eEmotionType order: excitement, anticipation, disappointment, anger,
// pleased. These are starting targets, not starting levels. Pleased starts at 0.5 above its
// maximum of 0.45, so the first unlocked update cuts it to 0.45.
const float gEmotionStart[EMOTION_SIZE] = {0.5f, 0.25f, 0.0f, 0.0f, 0.5f};
const float gEmotionMinimum[EMOTION_SIZE] = {0.2f, 0.0f, 0.0f, 0.0f, 0.0f};
const float gEmotionMaximum[EMOTION_SIZE] = {0.8f, 0.8f, 1.0f, 1.0f, 0.45f};
// Raise and drain are amounts per second. Excitement climbs at 0.05, so going from silence to its
// starting target of 0.5 takes about ten seconds.
const float gEmotionRaise[EMOTION_SIZE] = {0.05f, 1.0f, 0.5f, 0.5f, 0.3f};
const float gEmotionDrain[EMOTION_SIZE] = {0.04f, 0.206f, 0.025f, 0.025f, 0.03f};
float gCrowdStreamVolumeScale = 0.65f;
float gCrowdInMemoryVolumeScale = 1.0f;
float gRallyCheerDelayInSeconds = 15.0f;

namespace {

// "Never": far enough back that the first heckle or groan after a reset passes.
constexpr float kLongAgo = 100000000.0f;
// Plays the part of kLongAgo for the banks: minus any game-clock reading it is still far above
// kOneShotSpacing, so the next one-shot passes.
constexpr float kOneShotNever = 1000000.0f;
// Anticipation starts to build inside this distance from the net attacked.
constexpr float kAnticipationRange = 23.831f;
constexpr float kDelayedStartMs = 250.0f;
constexpr float kOneShotSpacing = 1.0f;  // game-clock seconds between one-shots of a bank
constexpr float kCheerSpacing = 0.5f;

// The fifteen teams without a song of their own borrow one of nine league
// teams' (team-table indexes); everyone else without one takes the first.
constexpr unsigned int kFirstBorrowingTeam = 38;
// Entry 0 serves team 38 and entry 14 serves team 52. The range test in GoalSongTeamIndex takes
// its length from this array.
constexpr unsigned int kGoalSongLenders[15] = {0, 4, 8, 12, 16, 20, 24, 27, 29, 0, 4, 8, 12, 16, 20};
constexpr unsigned int kDefaultGoalSongTeam = 0;
constexpr unsigned int kLeagueTeamsWithSongs = 30;

bool InArea(int area) { return pFEManager != nullptr && pFEManager->mFEArea == area; }

// Prefix test that ignores case, used for cartridge categories and region samples. A name shorter
// than the prefix fails, and an empty prefix matches every name.
bool StartsWithFolded(const char* name, const char* prefix)
{
    // The casts to unsigned char matter because std::tolower is undefined for negative values
    // other than EOF, which a plain char can hold.
    for (; *prefix; ++prefix, ++name) {
        if (*name == '\0' || std::tolower(static_cast<unsigned char>(*name)) !=
                                 std::tolower(static_cast<unsigned char>(*prefix)))
            return false;
    }
    return true;
}

// Unlike the folded test, this one respects case; tune names are matched against a team
// abbreviation with it.
bool StartsWith(const char* name, const char* prefix)
{
    return std::strncmp(name, prefix, std::strlen(prefix)) == 0;
}

float PeriodLength() { return tGame::pGameClock != nullptr ? tGame::pGameClock->m_fPeriodLen : 0.0f; }

// Distance between two objects of the position table, straight-line when
// either is not in it.
float TableDistance(int from, int to, const bVector2& a, const bVector2& b)
{
    if (pVtab != nullptr && pVtab->IsRegistered(from) && pVtab->IsRegistered(to))
        return pVtab->GetEntry(from, to)->r;
    return std::hypot(b.x - a.x, b.y - a.y);
}

// Needs a live pPuck. Both callers have established that before they get here.
float PuckToNet(tNet& net)
{
    const bVector4& at = pPuck->Current().v4Position;
    return TableDistance(pPuck->m_VThandle, net.m_VThandle, bVector2(at.x, at.y), net.GetPositionVector2());
}

// A fading player still counts as busy, so the ambient stream waits for the fade to end instead of
// cutting it off.
bool PlayerStreaming(const cJukeboxPlayer* player)
{
    return player->m_StatePlay == JUKEBOX_PLAYING || player->m_StatePlay == JUKEBOX_FADING_OUT;
}

} // namespace

tCrowdSampleBank::~tCrowdSampleBank()
{
    // Element 0 belongs to the region; the clones are ours.
    for (unsigned int i = 1; i < m_nLoopSampleCount; ++i)
        delete m_pLoopSampleArray[int(i)];
    // Without the flag every one-shot came straight from the region, and deleting any of them
    // would free a sample the bank does not own.
    if (m_bIsClonedBank)
        for (unsigned int i = 1; i < m_nOneShotSampleCount; ++i)
            delete m_pOneShotSampleArray[int(i)];
}

// The newest crowd becomes the shared instance. The rally clock is started here, so the first
// chant has its delay to wait; the cheer clock is set going later, each time Update lets a cheer
// out.
tCrowdSound::tCrowdSound()
{
    m_pCrowdInstance = this;
    if (pEventManager != nullptr)
        m_pEventHandler = pEventManager->AddEventHandler(EventHandler, 1000, ED_CROWD, 1);
    m_fLastAnticipateHackTime = kLongAgo;
    m_fLastDisappointHackTime = kLongAgo;
    m_fLastHeckleTime = kLongAgo;
    m_fGenericHeckleTime = bRandom(PeriodLength(), &bDefaultSeed);
    std::strcpy(m_szCrowdRegion, "<uninitialized>");
    m_pCheerClock = new tClock(0.0f, kCheerSpacing, 1.0f, nTS_INGAME, nullptr, false);
    m_pRallyClock = new tClock(0.0f, gRallyCheerDelayInSeconds, 1.0f, nTS_INGAME, nullptr, false);
    m_pRallyClock->Start();
    m_fVolume = 1.0f;
}

tCrowdSound::~tCrowdSound()
{
    // The handler goes first so that no event can reach a crowd whose players are already deleted.
    RemoveHandler();
    delete m_pJukeBox;
    delete m_pAlternateJukeBox;
    delete m_pCheerClock;
    delete m_pRallyClock;
    ReleaseStreamSets();
    // A later crowd may have taken over the instance pointer, and destroying this one must not
    // clear that.
    if (m_pCrowdInstance == this)
        m_pCrowdInstance = nullptr;
}

// Clearing the pointer makes a second call harmless, which is needed because both Close and the
// destructor come here.
void tCrowdSound::RemoveHandler()
{
    if (m_pEventHandler != nullptr && pEventManager != nullptr)
        pEventManager->RemoveEventHandler(m_pEventHandler);
    m_pEventHandler = nullptr;
}

void tCrowdSound::ReleaseStreamSets()
{
    for (tCrowdStreamSet*& set : m_arryCrowdStream) {
        delete set;
        // The null matters as much as the delete: PlaySetOn reads it as "no such stream", and
        // StoreStreamReferences deletes whatever the entry holds before replacing it.
        set = nullptr;
    }
}

// Must run before any StoreStreamReferences or CreateBankClones call, since the first reads the
// main player's categories and the second finds its region by the name kept here.
void tCrowdSound::OpenPlayers(const char* cartridge, const char* region, bSlot* slot, bool alternate,
                              bSlot* altSlot)
{
    // A null name becomes an empty one, and a name longer than 254 characters is cut to fit with
    // its terminator.
    std::snprintf(m_szCrowdRegion, sizeof m_szCrowdRegion, "%s", region != nullptr ? region : "");
    // A second initialisation starts from a clean table rather than leaking the first.
    ReleaseStreamSets();
    delete m_pJukeBox;
    delete m_pAlternateJukeBox;
    // The alternate player is rebuilt only on request, so without this null a crowd with one
    // player would keep a dangling pointer.
    m_pAlternateJukeBox = nullptr;
    m_pJukeBox = new cJukeboxPlayer;
    m_pJukeBox->LoadCartridge(cartridge, false);
    m_pJukeBox->m_pSlot = slot;
    if (alternate) {
        m_pAlternateJukeBox = new cJukeboxPlayer;
        m_pAlternateJukeBox->LoadCartridge(cartridge, false);
        m_pAlternateJukeBox->m_pSlot = altSlot;
    }
}

// Sets up a crowd with the full range of streams but no alternate player, so whatever is sent to
// that player stays silent.
void tCrowdSound::InitializeTKBCrowd(const char* cartridge, const char* region, bSlot* slot)
{
    OpenPlayers(cartridge, region, slot, false, nullptr);

    const tFETeam* home = cDBGame::mDBGameInstance != nullptr ? cDBGame::mDBGameInstance->GetTeam(0) : nullptr;
    // Limits both home goal categories to the one tune named after this abbreviation. If no
    // abbreviation is found, the null makes StoreStreamReferences accept the tunes of the whole
    // category.
    const char* song = GoalSongAbbreviation(home);
    const eStreamCategory songs[2] = {eCJ_GOAL_HOME, eCJ_BIG_GOAL_HOME};
    const char* songPrefixes[2] = {"goalhome", "goalothome"};
    for (int i = 0; i < 2; ++i)
        StoreStreamReferences(songs[i], songPrefixes[i], gStreamVolumes[songs[i]], gStreamFades[songs[i]], false,
                              song);

    struct Plain {
        eStreamCategory category;
        const char* prefix;
        bool randomStart;
    };
    static const Plain plain[] = {
        {eCJ_AMBIENT, "amb", false},          {eCJ_GOAL_AWAY, "goalaway", false},
        {eCJ_INTRO_HOME, "introhome", false}, {eCJ_INTRO_AWAY, "introaway", false},
        {eCJ_RALLY, "ral", false},            {eCJ_PERIOD_END, "per", false},
        {eCJ_MILD_ANGER, "mildanger", false}, {eCJ_ORGAN_CLAP, "organ", false},
        {eCJ_HECKLE_HIT, "hecklehit", true},  {eCJ_HECKLE_SHOOT, "hecklesh", true},
        {eCJ_HECKLE_CLEAR_IT, "hecklecl", true}, {eCJ_HECKLE_GENERIC, "hecklegen", true},
    };
    for (const Plain& p : plain)
        StoreStreamReferences(p.category, p.prefix, gStreamVolumes[p.category], gStreamFades[p.category],
                              p.randomStart, nullptr);

    // A count of 1 uses the region's sample alone; a count of 2 adds one clone, so that two cheers
    // or groans can overlap. Pleased fills both halves of its bank, a loop from one prefix and
    // one-shots from another.
    CreateBankClones(EMOTION_EXCITEMENT, "excited", 1, false);
    CreateBankClones(EMOTION_PLEASED, "pleased", 1, false);
    CreateBankClones(EMOTION_ANTICIPATION, "anti", 1, false);
    CreateBankClones(EMOTION_PLEASED, "cheer", 2, true);
    CreateBankClones(EMOTION_DISAPPOINTMENT, "dis", 2, true);

    ResetEmotions();
    m_bInitialized = true;
}

// Shared by the pond, park and roller crowds. It opens a second player and stores just four stream
// categories; on a new crowd the others, heckles included, stay null and PlaySetOn passes over
// them.
void tCrowdSound::InitializeOutdoorCrowd(const char* cartridge, const char* region, bSlot* slot, bSlot* altSlot)
{
    OpenPlayers(cartridge, region, slot, true, altSlot);

    StoreStreamReferences(eCJ_AMBIENT, "amb", gStreamVolumes[eCJ_AMBIENT], gStreamFades[eCJ_AMBIENT], false,
                          nullptr);
    StoreStreamReferences(eCJ_GOAL_HOME, "goalhome", gStreamVolumes[eCJ_GOAL_HOME], gStreamFades[eCJ_GOAL_HOME],
                          false, nullptr);
    StoreStreamReferences(eCJ_GOAL_AWAY, "goalaway", gStreamVolumes[eCJ_GOAL_AWAY], gStreamFades[eCJ_GOAL_AWAY],
                          false, nullptr);
    StoreStreamReferences(eCJ_RALLY, "ral", gStreamVolumes[eCJ_RALLY], gStreamFades[eCJ_RALLY], true, nullptr);

    CreateBankClones(EMOTION_EXCITEMENT, "excited", 1, false);
    CreateBankClones(EMOTION_PLEASED, "pleased", 1, false);
    CreateBankClones(EMOTION_PLEASED, "cheer", 2, true);
    CreateBankClones(EMOTION_DISAPPOINTMENT, "dis", 2, true);
    // Anticipation is stored as one-shots here, not as a loop, so its level sets no loop's volume
    // and the delayed start in Update finds nothing to play for it.
    CreateBankClones(EMOTION_ANTICIPATION, "anti", 2, true);

    ResetEmotions();
    m_bInitialized = true;
}

void tCrowdSound::InitializePondCrowd(const char* cartridge, const char* region, bSlot* slot, bSlot* altSlot)
{
    InitializeOutdoorCrowd(cartridge, region, slot, altSlot);
}

void tCrowdSound::InitializeParkCrowd(const char* cartridge, const char* region, bSlot* slot, bSlot* altSlot)
{
    InitializeOutdoorCrowd(cartridge, region, slot, altSlot);
}

void tCrowdSound::InitializeRollerCrowd(const char* cartridge, const char* region, bSlot* slot, bSlot* altSlot)
{
    InitializeOutdoorCrowd(cartridge, region, slot, altSlot);
}

// Teams 0 to 29 map to themselves, and 38 to 52 go through the lender table: 38 gives 0, 43 gives
// 20 and 46 gives 29. The gap from 30 to 37 and everything from 53 up give the default, 0.
unsigned int tCrowdSound::GoalSongTeamIndex(unsigned int teamId)
{
    if (teamId < kLeagueTeamsWithSongs)
        return teamId;
    if (teamId >= kFirstBorrowingTeam && teamId < kFirstBorrowingTeam + std::size(kGoalSongLenders))
        return kGoalSongLenders[teamId - kFirstBorrowingTeam];
    return kDefaultGoalSongTeam;
}

// The pointer returned is the team record's own text, not a copy. A league team is answered
// without the team table; for the others a missing table or record gives null.
const char* tCrowdSound::GoalSongAbbreviation(const tFETeam* team)
{
    if (team != nullptr && team->id < kLeagueTeamsWithSongs)
        return team->abbr;
    // With no team the identifier passed is 1000, which lies outside both ranges and so selects
    // the default song.
    const unsigned int lender = GoalSongTeamIndex(team != nullptr ? team->id : kDefaultGoalSongTeam + 1000);
    cDBTeams* teams = cDBTeams::mDBTeamssInstance;
    const tFETeam* record = teams != nullptr ? teams->GetTeam(static_cast<int>(lender)) : nullptr;
    return record != nullptr ? record->abbr : nullptr;
}

// Walks the categories of the main player only, yet the category and tune numbers it stores are
// used on the alternate player too. That holds because OpenPlayers loads both from the same
// cartridge.
void tCrowdSound::StoreStreamReferences(eStreamCategory category, const char* prefix, float volume,
                                        unsigned int fadeMs, bool randomStart, const char* tunePrefix)
{
    cJukeboxPlayer* player = m_pJukeBox;
    if (player == nullptr)
        return;
    for (unsigned int c = 0; c < player->m_nNumCategories; ++c) {
        const tJukeboxCategory* entry = player->m_pCategory[c];
        if (entry == nullptr || entry->szName == nullptr || !StartsWithFolded(entry->szName, prefix))
            continue;
        // The position array has room for JUKEBOX_MAX_TUNES entries, so further tunes in a larger
        // category are left out.
        const unsigned int tunes = std::min<unsigned int>(entry->nNumTunes, JUKEBOX_MAX_TUNES);
        tCrowdStreamSet* set = nullptr;
        if (tunePrefix == nullptr) {
            // Skipping an empty category keeps a set found earlier from being replaced by one with
            // nothing to play.
            if (tunes == 0)
                continue;
            set = new tCrowdStreamSet;
            // Position and tune number are equal here, which lets the rotation counter be handed
            // to the player directly as a tune number.
            for (unsigned int t = 0; t < tunes; ++t)
                set->m_streamPosArray[t] = t;
            set->m_nStreamCount = tunes;
            set->m_nNextStreamToPlay = 0;
        } else {
            for (unsigned int t = 0; t < tunes && set == nullptr; ++t) {
                const char* name = player->GetTuneName(c, t);
                if (name == nullptr || !StartsWith(name, tunePrefix))
                    continue;
                set = new tCrowdStreamSet;
                set->m_streamPosArray[0] = t;
                set->m_nStreamCount = 1;
                // Holds the tune number itself, not a position, because the rotation path in
                // PlaySetOn passes it straight to Start. If tune 7 matches, both this and position
                // 0 hold 7, and with a count of 1 it never advances.
                set->m_nNextStreamToPlay = t;
            }
            if (set == nullptr)
                continue;
        }
        set->m_nCategoryNum = c;
        set->m_fStreamVolume = volume;
        set->m_nFadeTime = fadeMs;
        if (randomStart && set->m_nStreamCount >= 2) {
            const int draw = bRandom(static_cast<int>(set->m_nStreamCount), &bDefaultSeed);
            const unsigned int next = static_cast<unsigned int>(draw);
            // A draw outside the set falls back to the first tune; a negative one has become a
            // huge unsigned number and is caught by the same test.
            set->m_nNextStreamToPlay = next < set->m_nStreamCount ? next : 0;
        }
        // The last matching category wins; the one it replaces is not kept.
        delete m_arryCrowdStream[category];
        m_arryCrowdStream[category] = set;
    }
}

// Takes the first sample whose name matches, fills the array with it and its clones, and stops. A
// one-shot request with count 0 instead gathers every matching sample and clones none.
void tCrowdSound::CreateBankClones(eEmotionType emotion, const char* prefix, unsigned int count, bool oneShot)
{
    bRegion* region = bSnd != nullptr ? bSnd->Region(m_szCrowdRegion) : nullptr;
    if (region == nullptr)
        return;
    tCrowdSampleBank& bank = m_arryCrowdBank[emotion];
    for (int i = 0; i < region->NumSamples(); ++i) {
        bSample* source = region->SampleAt(i);
        if (source == nullptr || !StartsWithFolded(source->GetName(), prefix))
            continue;
        if (oneShot && count == 0) {
            bank.m_pOneShotSampleArray.GrowArrayTo(int(bank.m_nOneShotSampleCount) + 1);
            bank.m_pOneShotSampleArray[int(bank.m_nOneShotSampleCount++)] = source;
            continue;
        }
        bTArray<bSample>& array = oneShot ? bank.m_pOneShotSampleArray : bank.m_pLoopSampleArray;
        array.GrowArrayTo(int(count));
        array[0] = source;
        // Counts what the array really holds, starting with the source in element 0. The stored
        // count must match it, since Loop, OneShot and the destructor trust that number.
        unsigned int made = 1;
        for (; made < count; ++made) {
            bSample* clone = new bSample();
            if (clone == nullptr)
                break;
            clone->Initialize(source);
            clone->SetCategory(CT_CROWD);
            array[int(made)] = clone;
        }
        if (oneShot) {
            // Hands the clones to the bank's destructor, which leaves one-shots alone unless this
            // is set.
            bank.m_bIsClonedBank = true;
            bank.m_nOneShotSampleCount = made;
        } else {
            bank.m_nLoopSampleCount = made;
        }
        return;
    }
}

// Levels begin at zero with the targets above or at them, so the crowd swells in. The default
// copies are kept apart because the working floor and rates may be changed and are later restored
// from them.
void tCrowdSound::ResetEmotions()
{
    for (int e = 0; e < EMOTION_SIZE; ++e) {
        m_fEmotionTarget[e] = gEmotionStart[e];
        m_fEmotionCurrent[e] = 0.0f;
        m_bEmotionLocked[e] = false;
        m_bEmotionLockedMaxVolume[e] = 1.0f;
        m_fEmotionBoostAmount[e] = 0.0f;
        m_fEmotionMinimum[e] = m_fEmotionMinimumDefault[e] = gEmotionMinimum[e];
        m_fEmotionMaximum[e] = gEmotionMaximum[e];
        m_fEmotionRaisePerSecond[e] = m_fEmotionRaiseDefault[e] = gEmotionRaise[e];
        m_fEmotionDrainPerSecond[e] = m_fEmotionDrainDefault[e] = gEmotionDrain[e];
    }
}

// The floor rises in a straight line as the puck nears the net: at distance 5 it is 18.831 /
// 23.831, about 0.79, or about 0.395 from behind the net. The margin of 0.1 hands over to the
// default from 23.731 outward.
float tCrowdSound::AnticipationFloor(float distance, bool behindNet, float defaultFloor)
{
    if (distance + 0.1f >= kAnticipationRange)
        return defaultFloor;
    const float floor = (kAnticipationRange - distance) / kAnticipationRange;
    // Behind the net the chance is smaller than the distance makes it look.
    return behindNet ? floor * 0.5f : floor;
}

void tCrowdSound::UpdateEmotions(float dt)
{
    if (m_bPaused || !m_bStarted)
        return;

    // Worked out afresh on each call, so the floor drops back to the default once nobody carries
    // the puck or play stops.
    float anticipationFloor = m_fEmotionMinimumDefault[EMOTION_ANTICIPATION];
    tPlayer* owner = pPuck != nullptr ? pPuck->pOwner : nullptr;
    if (owner != nullptr && tGame::PlayOn()) {
        tNet* net = owner->GetTheirNet();
        if (net != nullptr) {
            const int side = owner->m_pTeam != nullptr ? owner->m_pTeam->m_nTeamType : 0;
            anticipationFloor = AnticipationFloor(PuckToNet(*net), pPuck->BehindNet(1 - side), anticipationFloor);
        }
    }
    m_fEmotionMinimum[EMOTION_ANTICIPATION] = anticipationFloor;

    // Sets a smallest step of a thirtieth of a second, so excitement, for instance, drains by at
    // least 0.04 / 30, about 0.0013, per call.
    if (dt < 1.0f / 30.0f)
        dt = 1.0f / 30.0f;

    for (int e = 0; e < EMOTION_SIZE; ++e) {
        const float rise = m_fEmotionRaisePerSecond[e] * dt;
        const float fall = m_fEmotionDrainPerSecond[e] * dt;
        float& target = m_fEmotionTarget[e];
        float& current = m_fEmotionCurrent[e];
        // A locked emotion is pinned at its lock level: it does not drain, its maximum is not
        // applied and a pending boost stays stored until the lock is lifted. The minimum below
        // still holds.
        if (m_bEmotionLocked[e]) {
            target = m_bEmotionLockedMaxVolume[e];
        } else {
            target += m_fEmotionBoostAmount[e];
            m_fEmotionBoostAmount[e] = 0.0f;
            // The target drains only once the level has caught up with it, so a raise is heard at
            // its full height before it starts to fade.
            if (target <= current)
                target -= fall;
            if (target > m_fEmotionMaximum[e])
                target = m_fEmotionMaximum[e];
        }
        if (target < m_fEmotionMinimum[e])
            target = m_fEmotionMinimum[e];

        const float diff = target - current;
        // On arrival the target drops to the floor, which starts the fall. Excitement reaching 0.5
        // is next aimed at 0.2 and sinks at the drain rate. Any special rates end here and the
        // defaults return.
        if (std::fabs(diff) < 0.001f) {
            current = target;
            target = m_fEmotionMinimum[e];
            m_fEmotionRaisePerSecond[e] = m_fEmotionRaiseDefault[e];
            m_fEmotionDrainPerSecond[e] = m_fEmotionDrainDefault[e];
        } else if (diff <= 0.0f) {
            current += std::max(diff, -fall);
            // Pulling the target down with the level makes a new reaction count from what is now
            // heard: at a level of 0.4, an amount of 0.3 aims for 0.7.
            target = current;
        } else {
            current += std::min(diff, rise);
        }
        if (current < 0.0001f)
            current = 0.0f;
    }

    // Only a region's load holds the loops' volumes back: the streams' reads
    // keep the driver busy all through a match.
    if (bSnd != nullptr && bSnd->_pendingRegionsCount != 0)
        return;
    for (int e = 0; e < EMOTION_SIZE; ++e) {
        tCrowdSampleBank& bank = m_arryCrowdBank[e];
        for (unsigned int i = 0; i < bank.m_nLoopSampleCount; ++i)
            if (bSample* loop = bank.Loop(i))
                loop->SetVolume(m_fEmotionCurrent[e]);
    }
}

void tCrowdSound::PlayOneShot(eEmotionType which, float amount)
{
    if (!m_bCrowdOn)
        return;
    tCrowdSampleBank& bank = m_arryCrowdBank[which];
    const float volume = gCrowdInMemoryVolumeScale * amount * m_fVolume;
    // A burst of reactions must not machine-gun the same cheer: one a second
    // of play, counted on the game clock so stoppages do not hold it back.
    if (ClockRunning(tGame::pGameClock) &&
        bank.m_fLastOneShotTrigger - tGame::pGameClock->counter < kOneShotSpacing)
        return;
    // Null for an empty bank, and the return that follows also keeps the modulo below from
    // dividing by zero.
    bSample* sample = bank.OneShot(bank.m_nNextSampleToPlay);
    if (sample == nullptr)
        return;
    // Subtracting half the range centres the variation on zero, so repeats of one sample do not
    // all sound the same.
    const float pitch = bRandom(0.2f, &bDefaultSeed) - 0.1f;
    sample->Play(volume, 0.0f, pitch);
    bank.m_nNextSampleToPlay = (bank.m_nNextSampleToPlay + 1) % bank.m_nOneShotSampleCount;
    // The counter runs down, so with 600 stored here a call at 599.5 is 0.5 seconds later and
    // refused, while one at 598.9 is 1.1 seconds later and plays.
    if (tGame::pGameClock != nullptr)
        bank.m_fLastOneShotTrigger = tGame::pGameClock->counter;
}

// Reactions 0, 7 and 11 are accepted but do nothing. Targets are not capped here: 0.5 plus an
// amount of 1.0 stands at 1.5 until UpdateEmotions cuts it to the emotion's maximum.
void tCrowdSound::ProcessEvent(int reaction, float amount)
{
    if (InArea(eFE_PICKUP_AND_PLAY) || InArea(eFE_TUTORIAL) || reaction < 0 || reaction > 16)
        return;
    if (amount > 1.0f)
        amount = 1.0f;
    // While the loops wait for their delayed start, raises of excitement, anticipation and pleased
    // are dropped. Anger, one-shots and streams go ahead regardless.
    const bool delayed = m_bStartDelayedSamples;
    switch (reaction) {
    case 1:
    case 8:
        m_fEmotionTarget[EMOTION_ANGER] += amount;
        PlayStream(eCJ_MILD_ANGER, CROWD_NEXT_TUNE);
        break;
    case 2:
    case 3:
    case 5:
    case 9:
    case 10:
    case 12:
        if (!delayed)
            m_fEmotionTarget[EMOTION_EXCITEMENT] += amount;
        break;
    case 4:
    case 14:
        PlayOneShot(EMOTION_DISAPPOINTMENT, amount);
        break;
    case 6:
        if (!delayed)
            m_fEmotionTarget[EMOTION_EXCITEMENT] += amount;
        PlayStream(eCJ_RALLY, CROWD_NEXT_TUNE);
        break;
    case 13:
        if (!delayed)
            m_fEmotionTarget[EMOTION_ANTICIPATION] += amount;
        break;
    case 15:
        if (!delayed)
            m_fEmotionTarget[EMOTION_PLEASED] += amount;
        break;
    case 16:
        PlayOneShot(EMOTION_PLEASED, amount);
        break;
    default:
        break;
    }
}

void tCrowdSound::PlaySetOn(cJukeboxPlayer* player, eStreamCategory category, unsigned int tune)
{
    tCrowdStreamSet* set = m_arryCrowdStream[category];
    if (!m_bCrowdOn || set == nullptr || player == nullptr || set->m_nStreamCount == 0)
        return;
    // The goal songs are mixed at full strength; the rest sit under the play.
    const bool goalSong = category == eCJ_GOAL_HOME || category == eCJ_BIG_GOAL_HOME;
    const float volume = goalSong ? set->m_fStreamVolume : gCrowdStreamVolumeScale * set->m_fStreamVolume;
    player->SetVolume(volume, set->m_nFadeTime);
    // The marker is the number 5, so position 5 of a set cannot be asked for by number; it is
    // reached through the rotation alone.
    if (tune == CROWD_NEXT_TUNE) {
        player->Start(set->m_nCategoryNum, set->m_nNextStreamToPlay, JUKEBOX_KEEP_NOTHING);
        // A set of three plays 0, 1, 2 and then 0 again. Asking for a tune by number leaves this
        // rotation where it was.
        if (set->m_nStreamCount >= 2)
            set->m_nNextStreamToPlay = (set->m_nNextStreamToPlay + 1) % set->m_nStreamCount;
        return;
    }
    // A set of one tune has nothing else to offer, whatever number is asked.
    unsigned int index = tune;
    // A number past the end of a larger set falls back to position 1: asking a set of three for 4
    // plays its second tune.
    if (set->m_nStreamCount == 1)
        index = 0;
    else if (index >= set->m_nStreamCount)
        index = 1;
    player->Start(set->m_nCategoryNum, set->m_streamPosArray[index], JUKEBOX_KEEP_NOTHING);
}

// Picks the player and leaves the rest to PlaySetOn. In the pick-up-and-play area the three goal
// streams go to the alternate player, and are silent if there is none.
void tCrowdSound::PlayStream(eStreamCategory category, unsigned int tune)
{
    if (category < 0 || category >= eCJ_SIZE)
        return;
    cJukeboxPlayer* player = m_pJukeBox;
    const bool goal = category == eCJ_GOAL_HOME || category == eCJ_BIG_GOAL_HOME || category == eCJ_GOAL_AWAY;
    if (goal && InArea(eFE_PICKUP_AND_PLAY))
        player = m_pAlternateJukeBox;
    PlaySetOn(player, category, tune);
}

void tCrowdSound::AlternatePlayStream(eStreamCategory category)
{
    if (category < 0 || category >= eCJ_SIZE)
        return;
    PlaySetOn(m_pAlternateJukeBox, category, CROWD_NEXT_TUNE);
}

// Records the tick from which Update measures the 250 ms wait, so arming again starts the wait
// over.
void tCrowdSound::ArmDelayedStart(bool armed)
{
    m_bStartDelayedSamples = armed;
    m_nDelayedSampleStartCount = 0;
    m_nDelayedSampleLastTick = bGetTicker();
}

// Plays at most one heckle per call, and only in live play with a skater, not a goalie, carrying
// the puck while the offensive-zone clock runs. The tests below are ordered by precedence.
void tCrowdSound::UpdateHeckles()
{
    if (!tGame::PlayOn() || pPuck == nullptr || tGame::pGameClock == nullptr)
        return;
    const tPlayer* owner = pPuck->pOwner;
    if (owner == nullptr || owner->ObjectType == GOALIE || !ClockRunning(pPuck->m_pOffensiveZonePossessionClock))
        return;
    if (pHome == nullptr)
        return;
    // A side heading in the negative direction has the positive net behind it, so this is the net
    // home defends. The distance tests below depend on that.
    tNet* homeNet = pHome->m_nDirection == -1 ? pPositiveNet : pNegativeNet;
    if (homeNet == nullptr)
        return;

    const float d = PuckToNet(*homeNet);
    const float now = tGame::pGameClock->counter;
    // Seconds since the last heckle. With the last at 600 and the counter now at 592 this is 8,
    // enough for the 7 that eCJ_HECKLE_SHOOT needs but not for the 9 of eCJ_HECKLE_CLEAR_IT.
    const float since = m_fLastHeckleTime - now;
    const float zoneTime = pPuck->m_pOffensiveZonePossessionClock->counter;
    const bool homeOwns = owner->m_pTeam == pHome;

    // eCJ_SIZE stands for "no heckle chosen", as it is not a playable category.
    eStreamCategory heckle = eCJ_SIZE;
    if (homeOwns && d > 31.201f && !ClockRunning(pPuck->m_pTimeSinceLastShotClock) && since > 7.0f &&
        zoneTime > 7.0f) {
        heckle = eCJ_HECKLE_SHOOT;
    } else if (homeOwns && d < 16.461f && since > 9.0f && zoneTime > 9.0f) {
        heckle = eCJ_HECKLE_CLEAR_IT;
    } else if (!homeOwns && d < 16.461f && pPuck->m_pPossessionClock != nullptr &&
               pPuck->m_pPossessionClock->counter > 3.0f && since > 6.0f && zoneTime > 3.0f) {
        heckle = eCJ_HECKLE_HIT;
    } else if (now < m_fGenericHeckleTime && LiveGameData() != nullptr && LiveGameData()->period >= 2) {
        // A running counter does not get below this, so the generic heckle is spent until
        // ResetFrequencyTimers draws a new moment.
        m_fGenericHeckleTime = -1.0f;
        heckle = eCJ_HECKLE_GENERIC;
    }
    if (heckle == eCJ_SIZE)
        return;
    PlayStream(heckle, CROWD_NEXT_TUNE);
    // Stamped even when PlayStream found nothing to play, so a silent heckle holds back the next
    // one just the same.
    m_fLastHeckleTime = now;
}

void tCrowdSound::Update(float dt)
{
    UpdateEmotions(dt);

    // The loops start at zero volume. UpdateEmotions has already run in this call, so they gain
    // their level on a later one and fade in without a jump.
    if (m_bStartDelayedSamples && bGetTickerDifference(m_nDelayedSampleLastTick, bGetTicker()) > kDelayedStartMs) {
        for (eEmotionType e : {EMOTION_EXCITEMENT, EMOTION_PLEASED, EMOTION_ANTICIPATION})
            if (bSample* loop = m_arryCrowdBank[e].Loop(0))
                loop->Play(0.0f, 0.0f, 0.0f);
        m_bStartDelayedSamples = false;
        m_nDelayedSampleLastTick = bGetTicker();
    }

    if (m_pJukeBox != nullptr)
        m_pJukeBox->Update();
    if (m_pAlternateJukeBox != nullptr)
        m_pAlternateJukeBox->Update();

    // The chant runs in a cycle: a finished clock starts it and is stopped, and the clock is
    // restarted once the chant is over. The delay therefore counts from the end of one chant to
    // the start of the next.
    if (InArea(eFE_PICKUP_AND_PLAY)) {
        if (tGame::PlayOn() && m_pRallyClock->eStatus == CLOCK_DONE) {
            AlternatePlayStream(eCJ_RALLY);
            m_pRallyClock->Stop();
        }
        const tCrowdStreamSet* rally = m_arryCrowdStream[eCJ_RALLY];
        if (rally != nullptr && m_pRallyClock->eStatus == CLOCK_OFF) {
            // The category is compared as well, so that another stream on the alternate player,
            // such as a goal song, is not taken for the chant.
            const bool chanting = m_pAlternateJukeBox != nullptr && PlayerStreaming(m_pAlternateJukeBox) &&
                                  m_pAlternateJukeBox->m_nCurCatNum == rally->m_nCategoryNum;
            if (!chanting) {
                RestartClock(m_pRallyClock, gRallyCheerDelayInSeconds);
            }
        }
    } else {
        UpdateHeckles();
        // Lets queued cheers out one at a time, half a second apart. PlayOneShot may still refuse
        // one that comes within a second of the last on a running game clock, and its count is
        // spent all the same.
        if (m_nTriggerCheerCount > 0 && !ClockRunning(m_pCheerClock)) {
            --m_nTriggerCheerCount;
            RestartClock(m_pCheerClock, kCheerSpacing);
            ProcessEvent(16, 0.95f);
        }
    }

    // Ambience is the fallback whenever the main player falls idle, which is how it returns after
    // any other stream. Coming last gives a heckle chosen above the first call on the player.
    if (m_bStarted && !m_bPaused && m_bCrowdOn && m_pJukeBox != nullptr && !PlayerStreaming(m_pJukeBox))
        PlayStream(eCJ_AMBIENT, CROWD_NEXT_TUNE);
}

// Needed whenever the game clock is wound back up. With a heckle stored at 100 and the counter
// back at 1200, the elapsed time would come out as -1100 and block heckles and one-shots for most
// of the period.
void tCrowdSound::ResetFrequencyTimers()
{
    m_fLastAnticipateHackTime = kLongAgo;
    m_fLastDisappointHackTime = kLongAgo;
    m_fLastHeckleTime = kLongAgo;
    m_fGenericHeckleTime = bRandom(PeriodLength(), &bDefaultSeed);
    for (tCrowdSampleBank& bank : m_arryCrowdBank)
        if (bank.OneShot(0) != nullptr)
            bank.m_fLastOneShotTrigger = kOneShotNever;
}

void tCrowdSound::Pause(bool pause)
{
    m_bPaused = pause;
    if (m_pJukeBox != nullptr)
        m_pJukeBox->Pause(pause);
    if (m_pAlternateJukeBox != nullptr)
        m_pAlternateJukeBox->Pause(pause);
    for (tCrowdSampleBank& bank : m_arryCrowdBank)
        for (unsigned int i = 0; i < bank.m_nLoopSampleCount; ++i)
            if (bSample* loop = bank.Loop(i); loop != nullptr && loop->IsPlaying())
                loop->Pause(pause);
    // Lifting the pause arms the 250 ms start of the loops, and pausing cancels a start still
    // pending.
    ArmDelayedStart(!pause);
}

void tCrowdSound::Stop()
{
    // Must be cleared, or Update would go on driving the emotions and bring the ambient stream
    // back as soon as the main player had faded out.
    m_bStarted = false;
    if (m_pJukeBox != nullptr)
        m_pJukeBox->FadeOut(100);
    if (m_pAlternateJukeBox != nullptr)
        m_pAlternateJukeBox->FadeOut(100);
    for (tCrowdSampleBank& bank : m_arryCrowdBank) {
        for (unsigned int i = 0; i < bank.m_nLoopSampleCount; ++i)
            if (bSample* s = bank.Loop(i); s != nullptr && s->IsPlaying())
                s->Stop();
        for (unsigned int i = 0; i < bank.m_nOneShotSampleCount; ++i)
            if (bSample* s = bank.OneShot(i); s != nullptr && s->IsPlaying())
                s->Stop();
    }
    // Otherwise a start armed just before would set the loops playing again on a later Update.
    m_bStartDelayedSamples = false;
}

// Frees the players but leaves stream sets, banks and clocks to the destructor. The players are
// nulled, so a later Update or PlayStream passes over them.
void tCrowdSound::Close()
{
    if (bSnd != nullptr)
        bSnd->Printf("*** Unloading CrowdSound from memory. ***\n");
    RemoveHandler();
    for (cJukeboxPlayer** player : {&m_pJukeBox, &m_pAlternateJukeBox}) {
        if (*player == nullptr)
            continue;
        (*player)->Stop();
        (*player)->Close();
        delete *player;
        *player = nullptr;
    }
    if (bSnd != nullptr)
        bSnd->Printf("*** CrowdSound Unloaded. ***\n");
    m_bInitialized = false;
}

// The database's game takes precedence, and pGameData serves only when there is no such game. The
// result can be null, so callers have to test it.
tGameData* tCrowdSound::LiveGameData()
{
    cDBGame* game = cDBGame::mDBGameInstance;
    return game != nullptr ? game->GetGameData() : pGameData;
}

// The flag is static and so shared by all crowds. It is tested when a stream or one-shot is about
// to start; switching it off does not stop what is already sounding.
void tCrowdSound::SetOn(bool on) { m_bCrowdOn = on; }

// Used when a one-shot is triggered, so one already playing keeps the volume it started with.
void tCrowdSound::SetCrowdVolume(float volume) { m_fVolume = volume; }

// Does nothing before a player exists, and a player opened later does not take the category over,
// so this belongs after the Initialize call.
void tCrowdSound::SetCrowdCategory(tCategoryType category)
{
    if (m_pJukeBox != nullptr)
        m_pJukeBox->SetCategory(category);
}
