#include "Global/src/jumbotron/JumboTron.h"

#include <cstring>

#include "Global/src/ai/Game.h"
#include "Global/src/arenascript/ArenaWorld.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/db/DBGame.h"
#include "Global/src/db/DBManager.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/fe/FEManager.h"
#include "Global/src/taskman/TaskMan.h"
#include "bWare/inc/bMath.h"
#include "bWare/inc/bPrintf.h"
#include "bWare/inc/bVector.h"
#include "psx2/dadi/inc/DadiRigidModel.h"
#include "psx2/src/platjumbo/JumboTronPSX2.h"
#include "psx2/src/stadium/Stadium.h"

bool tJumboTron::m_bInitialized = false;
tJumboTron* g_pJumboTron = nullptr;

const JTAnimDesc animDesc[animDescCount] = {
    {jtGENERIC_00, "generic_00", 10, true, 0},  {jtGENERIC_01, "generic_01", 10, true, 0},
    {jtGENERIC_03, "generic_03", 10, true, 0},  {jtGENERIC_04, "generic_04", 18, true, 0},
    {jtGOAL_00, "goal_00", 8, true, 0},         {jtGOAL_01, "goal_01", 10, true, 0},
    {jtGOAL_02, "goal_02", 12, true, 0},        {jtGOAL_03, "goal_03", 12, true, 0},
    {jtGOAL_04, "goal_04", 10, true, 0},        {jtGOAL_05, "goal_05", 10, true, 0},
    {jtPENALTY_00, "penalty_00", 10, true, 0},  {jtPENALTY_01, "penalty_01", 10, false, 0},
    {jtPENALTY_02, "penalty_02", 10, false, 0}, {jtPENALTY_03, "penalty_03", 10, false, 0},
    {jtPENALTY_04, "penalty_04", 1, true, 0},   {jtPENALTY_05, "penalty_05", 10, false, 0},
    {jtPENALTY_06, "penalty_06", 10, true, 0},  {jtTEXT_00, "text_00", 5, true, 0},
    {jtTEXT_01, "text_01", 10, false, 0},       {jtTEXT_02, "text_02", 1, true, 0},
    {jtTEXT_03, "text_03", 10, true, 0},        {jtTEXT_04, "text_04", 5, true, 0},
    {jtTEXT_05, "text_05", 20, false, 0},       {jtTEXT_06, "text_06", 10, true, 0},
    {jtTEXT_07, "text_07", 20, false, 0},       {jtWIN_01, "win_01", 10, false, 0},
};

const eJTAnim homeGoalAnim[5] = {jtGOAL_00, jtGOAL_01, jtGOAL_02, jtGOAL_03, jtGOAL_04};
const eJTAnim awayGoalAnim[3] = {jtPENALTY_01, jtGOAL_05, jtPENALTY_03};
const eJTAnim homePenaltyAnim[4] = {jtPENALTY_01, jtPENALTY_03, jtPENALTY_05, jtPENALTY_06};
const eJTAnim awayPenaltyAnim[3] = {jtPENALTY_00, jtPENALTY_02, jtPENALTY_04};
const eJTAnim genericAnim[4] = {jtGENERIC_00, jtGENERIC_01, jtGENERIC_03, jtGENERIC_04};
const eJTAnim rareAnim[8] = {jtTEXT_00, jtTEXT_01, jtTEXT_05, jtTEXT_02, jtTEXT_03, jtTEXT_06, jtTEXT_04, jtTEXT_07};
const eJTAnim homeEndGameAnim[1] = {jtWIN_01};
const eJTAnim awayEndGameAnim[1] = {jtPENALTY_03};

const char* const tJumboTron::kPlateNames[kPlates] = {
    "anim_minute1",      "anim_minute2",      "anim_second1",      "anim_second2",      "anim_homescore1",
    "anim_homescore2",   "anim_awayscore1",   "anim_awayscore2",   "anim_period",       "anim_htotalhits1",
    "anim_htotalhits2",  "anim_htotalhits3",  "anim_atotalhits1",  "anim_atotalhits2",  "anim_atotalhits3",
    "anim_htotalshots1", "anim_htotalshots2", "anim_htotalshots3", "anim_atotalshots1", "anim_atotalshots2",
    "anim_atotalshots3",
};

namespace {

constexpr int JUMBOTRON_HANDLER_PRIORITY = 1000;
constexpr int kScrollClockStates = nTS_INGAME | nTS_USERREPLAY | nTS_AUTOREPLAY;

// The units digit of a value, 0 to 9 whatever its sign.
int Digit(int value)
{
    return ((value % 10) + 10) % 10;
}

// Advances a rotation counter and gives its entry.
template <int N>
eJTAnim Next(const eJTAnim (&table)[N], int& counter)
{
    counter = (counter + 1) % N;
    return table[counter];
}

const tTeamGameStats* MatchStats(int side)
{
    cDBGame* db = cDBGame::mDBGameInstance;
    if (db == nullptr || db->GetTeamGameStats() == nullptr)
        return nullptr;
    return db->GetTeamGameStats(side);
}

}  // namespace

const JTAnimDesc* FindAnimDesc(eJTAnim id)
{
    for (const JTAnimDesc& d : animDesc)
        if (d.animID == id)
            return &d;
    return nullptr;
}

// ---- Ribbon boards ----------------------------------------------------------

tScrollBoardManager::tScrollBoardManager()
{
    m_pClock = new tClock(0.0f, 1.0f, 1.0f, kScrollClockStates, nullptr, false);
}

tScrollBoardManager::~tScrollBoardManager()
{
    delete m_pClock;
}

void tScrollBoardManager::Update(float dt)
{
    tScrollClock& m = gMotionHelper;
    if (m_pClock == nullptr)
        return;
    if (m_pClock->eStatus == CLOCK_ON) {
        m.m_fRemainingTime -= dt;
        if (m.m_fRemainingTime > m.m_fTotalTime * 0.5f) {
            m.m_fSpeed += m.m_fAccelerationA * dt;
        } else if (m.m_fRemainingTime > 0.0f) {
            m.m_fAccelerationB = (m.m_fTarget - m.m_fValue) /
                                 (m.m_fRemainingTime * m.m_fRemainingTime / (4.0f * m.m_fRemainingTime / m.m_fTotalTime));
            m.m_fSpeed -= m.m_fAccelerationB * dt;
        }
        m.m_fValue += m.m_fSpeed * dt;
        if (m.m_fRemainingTime > 0.0f) {
            m_fDelta = m.m_fValue;
            if (m_nDirection == SBD_INCREMENT ? m_fDelta > m_fLimit : m_fDelta < m_fLimit)
                m_fDelta = m_fLimit;
        } else {
            m_fDelta = m_fLimit;
        }
        return;
    }
    if (m_pClock->eStatus == CLOCK_PAUSED)
        return;
    // The hold is over (or the board has just been made): the next quarter.
    if (pTaskManager != nullptr && pTaskManager->nPendingState == nTS_INGAME) {
        m_fDelta = m_fLimit;
        m_fLimit += m_nDirection == SBD_INCREMENT ? 0.25f : -0.25f;
        if (m_fLimit >= 1.0f) {
            m_nDirection = SBD_DECREMENT;
            m_fLimit = 0.5f;
        } else if (m_fLimit < 0.0f) {
            m_nDirection = SBD_INCREMENT;
            m_fLimit = 0.25f;
        }
        if (fTravelDuration > 0.0f) {
            m.m_fValue = m_fDelta;
            m.m_fTarget = m_fLimit;
            m.m_fSpeed = 0.0f;
            m.m_fRemainingTime = m.m_fTotalTime = fTravelDuration;
            m.m_fAccelerationA = m.m_fAccelerationB =
                (m.m_fTarget - m.m_fValue) / (fTravelDuration * fTravelDuration / 4.0f);
        }
    }
    RestartClock(m_pClock, fSignHoldTime + fTravelDuration);
}

// ---- The board --------------------------------------------------------------

void tJumboTron::Initialize()
{
    if (g_pJumboTron == nullptr)
        new tJumboTronPSX2();
    g_pJumboTron->m_pScrollBoardArray = nullptr;
    g_pJumboTron->m_uScrollBoardVCount = 0;
    g_pJumboTron->loader.Initialize();
    g_pJumboTron->loader.LoadDynamicAnimation(FindAnimDesc(jtGOAL_00)->animName, g_pJumboTron->m_dynamicAnim);
    g_pJumboTron->m_bGeoInitialized = false;
    m_bInitialized = true;
}

tJumboTron::tJumboTron()
{
    g_pJumboTron = this;
    m_pScrollBoardManager = new tScrollBoardManager();
    if (pEventManager != nullptr)
        m_pEventHandler = pEventManager->AddEventHandler(EventHandler, this, JUMBOTRON_HANDLER_PRIORITY,
                                                         ED_JUMBOTRON, 1);
}

tJumboTron::~tJumboTron()
{
    FreeGeometry();
    loader.Shutdown();
    delete m_pScrollBoardManager;
    if (m_pEventHandler != nullptr && pEventManager != nullptr)
        pEventManager->RemoveEventHandler(m_pEventHandler);
    if (g_pJumboTron == this) {
        g_pJumboTron = nullptr;
        m_bInitialized = false;
    }
}

DadiTexture* tJumboTron::GetTexture(const char*) { return nullptr; }
void tJumboTron::SetTextureOnGeometry(geomSOLID*, DadiTexture*) {}
void tJumboTron::StoreUVCoordinates(tScrollBoardV*) {}
void tJumboTron::UpdateUVCoordinates(tScrollBoardV*, bVector2&) {}
void tJumboTron::ReleaseUVCoordinates(tScrollBoardV*) {}

geomSOLID* tJumboTron::FindPiece(const char* name) const
{
    return GetSOLIDObject(g_Resources.pInv, name);
}

void tJumboTron::StoreGeometry()
{
    static const char* const kDigitNames[10] = {"zero.tga", "one.tga", "two.tga",   "three.tga", "four.tga",
                                                "five.tga", "six.tga", "seven.tga", "eight.tga", "nine.tga"};
    for (int i = 0; i < 10; ++i)
        m_numbersTex[i] = GetTexture(kDigitNames[i]);
    m_pBlackDummyTexture = GetTexture("black_fill.tga");
    char name[48];
    for (int copy = 0; copy < kCopies; ++copy)
        for (int plate = 0; plate < kPlates; ++plate) {
            bSNPrintf(name, sizeof name, "%s_%02d", kPlateNames[plate], copy + 1);
            m_clockGeometry[copy][plate] = FindPiece(name);
        }
    for (int screen = 0; screen < kScreens; ++screen) {
        bSNPrintf(name, sizeof name, "anim_jumbologo_0%d", screen + 1);
        m_screenGeometry[screen] = FindPiece(name);
    }
    CreateScrollHandlers("anim_vscroll");
    for (bool& seen : rareAnimSeen)
        seen = false;
    m_bRunDynamicAnim = false;
    if (m_screenGeometry[0] != nullptr) {
        const unsigned arena = pFEManager != nullptr ? pFEManager->mArenaIndex : 0;
        const char* set = arena < static_cast<unsigned>(NUM_STADIUMS) ? gStadiumTextureNames[arena] : "";
        bSNPrintf(name, sizeof name, "logo_%s", set);
        loader.LoadTeamLogo(name, m_teamLogoAnim);
        fTeamLogoTimeMax = 1.0f / fTeamLogoFrameRate;
        fTeamLogoTimer = 0.0f;
    }
    if (m_screenGeometry[4] != nullptr) {
        loader.LoadDynamicAnimation(szINTRO_GAME_LOGO, m_dynamicAnim);
        m_bRunDynamicAnim = true;
        dynamicLoopState = ls_LOOPING;
        fDynamicTimerMax = 1.0f / fTeamLogoFrameRate;
        fDynamicTimer = 0.0f;
    }
    pCurrentAnimDesc = nullptr;
    m_bGeoInitialized = true;
}

void tJumboTron::CreateScrollHandlers(const char* prefix)
{
    const size_t length = std::strlen(prefix);
    uint32_t count = 0;
    for (geomSOLID* g = g_Resources.pInv; g != nullptr; g = g->next)
        if (std::strncmp(g->meshName, prefix, length) == 0)
            ++count;
    m_uScrollBoardVCount = 0;
    m_pScrollBoardArray = nullptr;
    if (count == 0)
        return;
    m_pScrollBoardArray = new tScrollBoardV[count];
    for (geomSOLID* g = g_Resources.pInv; g != nullptr; g = g->next)
        if (std::strncmp(g->meshName, prefix, length) == 0) {
            tScrollBoardV& board = m_pScrollBoardArray[m_uScrollBoardVCount++];
            board.m_pGeometry = g;
            StoreUVCoordinates(&board);
        }
}

void tJumboTron::FreeGeometry()
{
    for (DadiTexture*& t : m_numbersTex)
        t = nullptr;
    m_pBlackDummyTexture = nullptr;
    for (uint32_t i = 0; i < m_uScrollBoardVCount; ++i)
        ReleaseUVCoordinates(&m_pScrollBoardArray[i]);
    delete[] m_pScrollBoardArray;
    m_pScrollBoardArray = nullptr;
    m_uScrollBoardVCount = 0;
    loader.PurgeAnimations();
    // The logo's frames lay in the buffer just freed, the pieces in the
    // arena's geometry that goes with the script.
    m_teamLogoAnim.Clear();
    std::memset(m_clockGeometry, 0, sizeof m_clockGeometry);
    std::memset(m_screenGeometry, 0, sizeof m_screenGeometry);
    m_bGeoInitialized = false;
}

void tJumboTron::ShowOnScreens(int first, DadiTexture* texture)
{
    if (texture == nullptr)
        return;
    for (int s = first; s < first + 4; ++s)
        if (m_screenGeometry[s] != nullptr)
            SetTextureOnGeometry(m_screenGeometry[s], texture);
}

void tJumboTron::ShowDigits()
{
    int d[kPlates] = {};
    if (const tGameClock* clock = tGame::pGameClock) {
        d[MINUTE_TENS] = clock->m_nDisplayMinutes / 10;
        d[MINUTE_UNITS] = clock->m_nDisplayMinutes;
        d[SECOND_TENS] = clock->m_nDisplaySeconds / 10;
        d[SECOND_UNITS] = clock->m_nDisplaySeconds;
    }
    if (pGameData != nullptr) {
        d[HOME_SCORE_TENS] = pGameData->score[eHOME] / 10;
        d[HOME_SCORE_UNITS] = pGameData->score[eHOME];
        d[AWAY_SCORE_TENS] = pGameData->score[eAWAY] / 10;
        d[AWAY_SCORE_UNITS] = pGameData->score[eAWAY];
        d[PERIOD] = pGameData->period;
    }
    for (int side = 0; side < 2; ++side) {
        const tTeamGameStats* s = MatchStats(side);
        if (s == nullptr)
            continue;
        const int hits = side == 0 ? HOME_HITS_HUNDREDS : AWAY_HITS_HUNDREDS;
        const int shots = side == 0 ? HOME_SHOTS_HUNDREDS : AWAY_SHOTS_HUNDREDS;
        d[hits] = s->hits / 100;
        d[hits + 1] = s->hits / 10;
        d[hits + 2] = s->hits;
        d[shots] = s->shots / 100;
        d[shots + 1] = s->shots / 10;
        d[shots + 2] = s->shots;
    }
    for (int plate = 0; plate < kPlates; ++plate) {
        DadiTexture* digit = m_numbersTex[Digit(d[plate])];
        if (digit == nullptr)
            continue;
        for (int copy = 0; copy < kCopies; ++copy)
            if (m_clockGeometry[copy][plate] != nullptr)
                SetTextureOnGeometry(m_clockGeometry[copy][plate], digit);
    }
}

void tJumboTron::UpdateGeometry(float dt)
{
    if (loader.AnimationLoaded()) {
        MakeClearedEvent(ET_JUMBOTRON_ANIM_LOADED);
        const uint8_t first = m_dynamicAnim.m_nFrameTable[0];
        if (m_dynamicAnim.m_bValid && first < kJumboMaxFrames)
            ShowOnScreens(4, m_dynamicAnim.m_pAnimTex[first]);
        loader.ResetLoadedFlag();
    }
    ShowDigits();
    if (m_pScrollBoardManager != nullptr) {
        m_pScrollBoardManager->Update(dt);
        bVector2 offset(0.0f, m_pScrollBoardManager->m_fDelta);
        for (uint32_t i = 0; i < m_uScrollBoardVCount; ++i)
            UpdateUVCoordinates(&m_pScrollBoardArray[i], offset);
    }
    UpdateScreenAnimations(dt);
}

void tJumboTron::UpdateScreenAnimations(float dt)
{
    if (!bDoUpdate || m_screenGeometry[0] == nullptr)
        return;
    if (!m_dynamicAnim.m_bValid)
        ShowOnScreens(4, m_pBlackDummyTexture);
    if (!m_teamLogoAnim.m_bValid)
        ShowOnScreens(0, m_pBlackDummyTexture);
    auto frameAt = [](const tJumboTronAnimation& a, int entry) -> DadiTexture* {
        if (entry < 0 || entry >= kJumboMaxFrames)
            return nullptr;
        const uint8_t slot = a.m_nFrameTable[entry];
        return slot < kJumboMaxFrames ? a.m_pAnimTex[slot] : nullptr;
    };
    tJumboTronAnimation& dyn = m_dynamicAnim;
    if (m_bRunDynamicAnim && dyn.m_bValid && dyn.m_nFrameCount > 0) {
        fDynamicTimer += dt;
        if (fDynamicTimer >= fDynamicTimerMax) {
            if (dynamicLoopState != ls_EXPIRED) {
                ShowOnScreens(4, frameAt(dyn, dyn.m_nCurrentFrame));
                ++dyn.m_nCurrentFrame;
                if (dynamicLoopState == ls_ONESHOT && dyn.m_nCurrentFrame >= dyn.m_nFrameCount)
                    dynamicLoopState = ls_EXPIRED;
                dyn.m_nCurrentFrame %= dyn.m_nFrameCount;
            }
            fDynamicTimer = 0.0f;
        }
    }
    tJumboTronAnimation& logo = m_teamLogoAnim;
    if (logo.m_bValid && logo.m_nFrameCount > 0) {
        fTeamLogoTimer += dt;
        if (fTeamLogoTimer >= fTeamLogoTimeMax) {
            logo.m_nCurrentFrame = (logo.m_nCurrentFrame + 1) % logo.m_nFrameCount;
            ShowOnScreens(0, frameAt(logo, logo.m_nCurrentFrame));
            fTeamLogoTimer = 0.0f;
        }
    }
}

// ---- Choosing clips ---------------------------------------------------------

void tJumboTron::StartDynamicAnimation(eJTAnim id, bool runNow)
{
    const JTAnimDesc* desc = FindAnimDesc(id);
    if (desc == nullptr)
        return;
    loader.LoadDynamicAnimation(desc->animName, m_dynamicAnim);
    fDynamicTimerMax = 1.0f / static_cast<float>(desc->frameRate > 0 ? desc->frameRate : 1);
    dynamicLoopState = desc->looping ? ls_LOOPING : ls_ONESHOT;
    pCurrentAnimDesc = desc;
    fDynamicTimer = fDynamicTimerMax;
    m_bRunDynamicAnim = runNow;
}

void tJumboTron::LoadGoalAnimation(eSIDES side)
{
    StartDynamicAnimation(side == eAWAY ? Next(awayGoalAnim, awayGoalCounter) : Next(homeGoalAnim, homeGoalCounter),
                          false);
}

void tJumboTron::LoadPenaltyAnimation(eSIDES side)
{
    StartDynamicAnimation(
        side == eAWAY ? Next(awayPenaltyAnim, awayPenaltyCounter) : Next(homePenaltyAnim, homePenaltyCounter), false);
}

void tJumboTron::LoadEndGameAnimation(eSIDES side)
{
    if (side == eAWAY) {
        awayEndGameCounter = 0;
        StartDynamicAnimation(awayEndGameAnim[awayEndGameCounter], true);
    } else {
        homeEndGameCounter = 0;
        StartDynamicAnimation(homeEndGameAnim[homeEndGameCounter], true);
    }
}

void tJumboTron::LoadGenericAnimation(bool runNow, bool noRare, bool forceRare)
{
    bool chosen = false;
    eJTAnim id = jtGENERIC_00;
    if (forceRare) {
        id = Next(rareAnim, rareCounter);
        chosen = true;
    }
    if (bRandom(100, &bDefaultSeed) < 10 && !forceRare && !noRare) {
        rareCounter = bRandom(8, &bDefaultSeed);
        if (rareCounter < 0 || rareCounter >= 8)
            rareCounter = 0;
        if (!rareAnimSeen[rareCounter]) {
            id = rareAnim[rareCounter];
            rareAnimSeen[rareCounter] = true;
            chosen = true;
        }
    }
    if (!chosen)
        id = Next(genericAnim, genericCounter);
    StartDynamicAnimation(id, runNow);
}

int tJumboTron::EventHandler(void* object, tEvent* event)
{
    tJumboTron* board = static_cast<tJumboTron*>(object);
    switch (event->m_type) {
    case ET_ANIM_JUMBOTRON_BEGIN:
        board->m_bRunDynamicAnim = true;
        break;
    case ET_JUMBOTRON_LOAD_ANIM:
        // A board not found in the arena shows nothing: the request is
        // answered at once, so that a cinematic waiting for it goes on.
        if (!board->m_bGeoInitialized) {
            MakeClearedEvent(ET_JUMBOTRON_ANIM_LOADED);
            board->loader.ResetLoadedFlag();
            break;
        }
        switch (event->SubType) {
        case 0:
            board->LoadGenericAnimation(false, false, false);
            break;
        case 1:
            board->LoadGoalAnimation(static_cast<eSIDES>(event->Team));
            break;
        case 2:
            board->LoadPenaltyAnimation(static_cast<eSIDES>(event->Team));
            break;
        case 3:
            if (event->Team == -1)
                board->LoadGenericAnimation(true, false, false);
            else
                board->LoadEndGameAnimation(static_cast<eSIDES>(event->Team));
            break;
        default:
            // No clip of that kind: answered at once, as above.
            MakeClearedEvent(ET_JUMBOTRON_ANIM_LOADED);
            break;
        }
        break;
    default:
        break;
    }
    return 0;
}
