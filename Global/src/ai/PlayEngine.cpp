#include "Global/src/ai/PlayEngine.h"
#include "Global/src/ai/PlayFile.h"

#include <cmath>

#include "Global/src/ai/AIScripts.h"
#include "Global/src/ai/Brain.h"
#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/aipuck.h"
#include "Global/src/ai/player.h"
#include "Global/src/ai/sortscor.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/eventman/EventManager.h"

tPlayEngine* pPlayEngine = nullptr;
tEventHandlerNode* tPlayEngine::pEventHandlerNode = nullptr;

namespace {

// The ten best candidates share the random pick.
constexpr int RANKED_PLAYS = 10;
// The bonus of a constraint moves from its easy to its hard value over the
// difficulty levels.
constexpr float DIFFICULTY_LEVELS = 20.0f;
// A constraint names a role when one of the six role bits is set.
constexpr unsigned ROLE_TARGET_BITS = 0x3F;
// The markers drawn over a player for his role in the play (bits 27-31 of
// his drawing attributes).
constexpr unsigned ROLE_MARKER_BITS = 0xF8000000u;

struct tRoleSlot {
    tPosition position;
    unsigned marker;
};
// The roles are filled from the back: the defencemen first, then the
// wingers, the centre last, so that the deepest skaters defend.
constexpr tRoleSlot ROLE_ORDER[tTeam::MAX_ON_ICE] = {
    {pLeftDef, 1u << 30}, {pRightDef, 1u << 31}, {pLeftWing, 1u << 28},
    {pRightWing, 1u << 29}, {pCentre, 1u << 27}, {pExtraSkater, 1u << 27},
};

int OnIceSkaters(const tTeam* team)
{
    const int n = team != nullptr ? team->m_nNumOnIceSkaters : 0;
    return n < 0 ? 0 : n > tTeam::MAX_ON_ICE ? tTeam::MAX_ON_ICE : n;
}

// A condition whose type has no test does not hold.
bool ConditionHolds(const tPlaybook& book, int16_t index)
{
    if (index < 0 || index >= book.nNumConditions)
        return false;
    const tCondition& c = book.pConditions[index];
    return c.pTestConditionFn != nullptr && c.pTestConditionFn(c);
}

bool IsOnIceSkater(const tTeam* team, const tPlayer* player)
{
    const int n = OnIceSkaters(team);
    for (int i = 0; i < n; ++i)
        if (player != nullptr && team->m_aNowPlaying[i] == player)
            return true;
    return false;
}

void SetSkaterPositions(tTeam* team, tPosition position)
{
    const int n = OnIceSkaters(team);
    for (int i = 0; i < n; ++i)
        if (team->m_aNowPlaying[i] != nullptr)
            team->m_aNowPlaying[i]->m_ePosition = position;
}

int RankOf(const tScoreList& list, int index)
{
    for (unsigned r = 0; r < list.nNumberEntries; ++r)
        if (list.GetIndexOfRank(r) == index)
            return static_cast<int>(r);
    return -1;
}

int LastOf(const tScoreList& list)
{
    return list.nNumberEntries > 0 ? list.GetIndexOfRank(list.nNumberEntries - 1) : -1;
}

// The skater a role takes when the play matched nobody to it. byDepth ranks
// the skaters from the deepest, byWidth from the left, both as the side
// attacks.
int ChooseForRole(tPosition position, int skaters, const tScoreList& byDepth, const tScoreList& byWidth)
{
    switch (position) {
    case pLeftDef: {
        if (skaters == 3)
            return byDepth.GetIndexOfRank(0);
        // Of the two deepest, the one further left.
        const int deepest = byDepth.GetIndexOfRank(0), next = byDepth.GetIndexOfRank(1);
        if (next < 0)
            return deepest;
        return RankOf(byWidth, next) < RankOf(byWidth, deepest) ? next : deepest;
    }
    case pRightDef:
        return skaters == 3 ? LastOf(byWidth) : byDepth.GetIndexOfRank(0);
    case pRightWing:
        return LastOf(byWidth);
    default:  // the left wing, the centre and an extra skater
        return byWidth.GetIndexOfRank(0);
    }
}

}  // namespace

tPlayEngine::tPlayEngine()
{
    for (int i = 0; i < NUM_PLAYBOOKS; ++i)
        pPlaybook[i] = GetPlaybook(i);
    if (pEventManager != nullptr) {
        m_pEventOwner = pEventManager;
        m_pEventNode = pEventManager->AddEventHandler(EventHandler, 2, ED_PLAY_ENGINE, 1);
        pEventHandlerNode = m_pEventNode;
    }
}

tPlayEngine::~tPlayEngine()
{
    // A bus that went first took the handler with it.
    if (m_pEventNode != nullptr && pEventManager != nullptr && pEventManager == m_pEventOwner)
        pEventManager->RemoveEventHandler(m_pEventNode);
    if (pEventHandlerNode == m_pEventNode)
        pEventHandlerNode = nullptr;
    m_pEventNode = nullptr;
    for (tPlaybook*& book : pPlaybook)
        book = nullptr;
}

int tPlayEngine::EventHandler(tEvent*)
{
    return 0;
}

int tPlayEngine::PlaybookForSkaters(int skaters)
{
    return skaters == 3 ? 2 : skaters == 4 ? 1 : 0;
}

int tPlayEngine::Situation(const tTeam* team)
{
    if (pPuck == nullptr)
        return PLAY_TYPE_LOOSE_PUCK;
    if (pPuck->pOwner != nullptr)
        return pPuck->pOwner->m_pTeam == team ? PLAY_TYPE_OWN_PUCK : PLAY_TYPE_THEIR_PUCK;
    if (pPuck->IsPassInProgress())
        return pPuck->m_pTeamInControl == team ? PLAY_TYPE_OWN_PUCK : PLAY_TYPE_THEIR_PUCK;
    return PLAY_TYPE_LOOSE_PUCK;
}

tPlay* tPlayEngine::GetPlay(tTeam*, int id)
{
    const int set = (id & 0x1000) != 0 ? 1 : (id & 0x2000) != 0 ? 2 : 0;
    const int index = id & ~0x3000;
    const tPlaybook* book = pPlaybook[set];
    if (book == nullptr || index < 0 || index >= book->nNumPlays)
        return nullptr;
    return &book->pPlays[index];
}

const uint8_t* tPlayEngine::GetSmack(const tPlayer* player, int* size) const
{
    *size = 0;
    const tTeam* team = player != nullptr ? player->m_pTeam : nullptr;
    if (team == nullptr)
        return nullptr;
    // Between plays the side runs the scripts of its skater count.
    const tPlay* play = team->m_pCurrentPlay;
    const int set = play != nullptr && play->ePlaySet < NUM_PLAYBOOKS ? play->ePlaySet
                                                                       : PlaybookForSkaters(team->m_nNumOnIceSkaters);
    return GetSmackData(set, size);
}

void tPlayEngine::ClearScratch()
{
    for (tPlayer*& p : pMatchedPlayer)
        p = nullptr;
}

tPlayConstraint* tPlayEngine::PlayConstraint(const tPlay& play, int slot) const
{
    const int16_t index = play.aConstraintIndex[slot];
    const tPlaybook* book = play.ePlaySet < NUM_PLAYBOOKS ? pPlaybook[play.ePlaySet] : nullptr;
    if (book == nullptr || index < 0 || index >= book->nNumConstraints)
        return nullptr;
    return &book->pConstraints[index];
}

bool tPlayEngine::AllConditionsHold(const tPlaybook& book, const tPlayConstraint& constraint) const
{
    for (int16_t index : constraint.aConditionIndex) {
        if (index == -1)
            break;
        if (!ConditionHolds(book, index))
            return false;
    }
    return true;
}

bool tPlayEngine::AnyConditionHolds(const tPlaybook& book, const tPlayConstraint& constraint) const
{
    for (int16_t index : constraint.aConditionIndex) {
        if (index == -1)
            break;
        if (ConditionHolds(book, index))
            return true;
    }
    return false;
}

bool tPlayEngine::TestConstraint(unsigned char set, int index)
{
    const tPlaybook* book = set < NUM_PLAYBOOKS ? pPlaybook[set] : nullptr;
    if (book == nullptr || index < 0 || index >= book->nNumConstraints)
        return false;
    pCurrentTeam = pBrain != nullptr && pBrain->m_pSkater != nullptr ? pBrain->m_pSkater->m_pTeam : nullptr;
    pCurrentConstraint = &book->pConstraints[index];
    ClearScratch();
    const bool holds = AllConditionsHold(*book, *pCurrentConstraint);
    pCurrentTeam = nullptr;
    pCurrentConstraint = nullptr;
    return holds;
}

int tPlayEngine::ScorePlay(tPlay* play)
{
    if (play == nullptr)
        return 0;
    int score = play->nScore > 0 ? play->nScore : 1;
    const int level = pCurrentTeam != nullptr ? pCurrentTeam->GetDifficultyLevel() : 0;
    const tPlaybook* book = play->ePlaySet < NUM_PLAYBOOKS ? pPlaybook[play->ePlaySet] : nullptr;
    for (int i = 0; book != nullptr && i < tPlay::MAX_CONSTRAINTS && play->aConstraintIndex[i] != -1 && score > 0;
         ++i) {
        tPlayConstraint* c = PlayConstraint(*play, i);
        if (c == nullptr || (c->eType != CT_REQUIRED && c->eType != CT_OPTIONAL))
            continue;
        pCurrentConstraint = c;
        ClearScratch();
        if (!AllConditionsHold(*book, *c)) {
            if (c->eType == CT_REQUIRED)
                score = 0;
            continue;
        }
        const float scale = static_cast<float>(level) / DIFFICULTY_LEVELS;
        const float spread = static_cast<float>(c->nScoreBonus2 - c->nScoreBonus);
        score += c->nScoreBonus + static_cast<int>(std::trunc(scale * spread));
        if ((c->eSetTarget & ROLE_TARGET_BITS) == 0)
            continue;
        const tPosition p = Target2Pos(c->eSetTarget);
        if (p < pCentre || p > pGoal)
            continue;
        tPlayer* first = pMatchedPlayer[0];
        // Only the side's own skaters take its roles, whatever the
        // conditions matched.
        if (first != nullptr && !IsOnIceSkater(pCurrentTeam, first))
            continue;
        play->pMatchedPlayer[p] = first;
        if (first != nullptr)
            first->m_ePosition = p;
    }
    pCurrentConstraint = nullptr;
    return score;
}

tPlay* tPlayEngine::PickNewPlay(tTeam* team)
{
    if (team == nullptr)
        return nullptr;
    const int memory = team->m_nMostRecentPlayInMemory;
    tPlay* const last = memory >= 0 && memory < tTeam::PLAY_MEMORY ? team->m_pPlayMemory[memory] : nullptr;
    tPlaybook* const book = pPlaybook[PlaybookForSkaters(team->m_nNumOnIceSkaters)];
    // Without plays to choose from the side keeps its roles as they are.
    const bool empty = book == nullptr || book->nNumPlays == 0;
    if (empty && last == nullptr && GetPlay(team, MATCH_PLAY_SIDE_CREATED) == nullptr)
        return nullptr;
    pCurrentTeam = team;
    SetSkaterPositions(team, pNoPosition);
    const int situation = Situation(team);

    tScoreList ranked(HIGH_BEST, RANKED_PLAYS);
    int total = 0;
    for (int i = 0; book != nullptr && i < book->nNumPlays; ++i) {
        tPlay& play = book->pPlays[i];
        const bool fits = play.eType == situation ||
                          (situation == PLAY_TYPE_LOOSE_PUCK && (play.eType & PLAY_TYPE_GOALIE_IN_NET) != 0);
        if (!fits || ((play.eType & PLAY_TYPE_GOALIE_IN_NET) != 0 && team->m_eIsGoaliePulled != GPR_IN_NET))
            continue;
        pCurrentPlay = &play;
        SetSkaterPositions(team, pNoPosition);
        for (tPlayer*& p : play.pMatchedPlayer)
            p = nullptr;
        ClearScratch();
        int score = ScorePlay(&play);
        if (score <= 0)
            continue;
        // The play just ended may run again, but only as an outsider.
        if (&play == last && (play.eType & PLAY_TYPE_OWN_PUCK) != 0)
            score = 1;
        if (ranked.nNumberEntries >= ranked.nSize) {
            const float lowest = ranked.LocalList[ranked.nSize - 1].score;
            if (static_cast<float>(score) <= lowest)
                continue;
            total -= static_cast<int>(lowest);
        }
        ranked.Add2ScoreList(i, static_cast<float>(score));
        total += score;
    }

    tPlay* chosen = nullptr;
    if (total > 0) {
        int pick = ranked.GetIndexOfRank(0);
        // Against the puck the side plays its best defence; otherwise the
        // better plays only come up more often.
        if (situation != PLAY_TYPE_THEIR_PUCK) {
            float r = GameRandomDebug(static_cast<float>(total), __FILE__, __LINE__);
            for (unsigned rank = 0; rank < ranked.nNumberEntries; ++rank) {
                if (ranked.LocalList[rank].score >= r) {
                    pick = ranked.LocalList[rank].index;
                    break;
                }
                r -= ranked.LocalList[rank].score;
            }
        }
        chosen = &book->pPlays[pick];
    } else {
        // Nothing suits: the side keeps to its last play, or its first one,
        // rather than play none, and the play's roles are dealt afresh.
        chosen = last != nullptr ? last : GetPlay(team, MATCH_PLAY_SIDE_CREATED);
        if (chosen != nullptr)
            for (tPlayer*& p : chosen->pMatchedPlayer)
                p = nullptr;
    }
    if (chosen != nullptr) {
        ++chosen->nTimesRun;
        AssignPlayMatches(chosen);
    }
    pCurrentTeam = nullptr;
    pCurrentPlay = nullptr;
    return chosen;
}

bool tPlayEngine::ShouldAbortPlay(tTeam* team, tPlay* play)
{
    if (play == nullptr || play->eType == PLAY_TYPE_NEVER_ABORTED)
        return false;
    if (team != nullptr && team->m_pPlayClock != nullptr && team->m_pPlayClock->eStatus == CLOCK_DONE)
        return true;
    const tPlaybook* book = play->ePlaySet < NUM_PLAYBOOKS ? pPlaybook[play->ePlaySet] : nullptr;
    if (book == nullptr)
        return false;
    pCurrentTeam = team;
    ClearScratch();
    bool abort = false;
    // Every global abort is looked at, whichever fires.
    for (int i = 0; i < book->nNumGlobalConstraints; ++i) {
        tPlayConstraint& g = book->pGlobalConstraints[i];
        const bool applies = (g.eType == CT_GLOBAL_ABORT_OWN_PUCK && (play->eType & PLAY_TYPE_OWN_PUCK) != 0) ||
                             (g.eType == CT_GLOBAL_ABORT_THEIR_PUCK && (play->eType & PLAY_TYPE_THEIR_PUCK) != 0) ||
                             (g.eType == CT_GLOBAL_ABORT_LOOSE_PUCK && (play->eType & PLAY_TYPE_LOOSE_PUCK) != 0);
        if (!applies)
            continue;
        pCurrentConstraint = &g;
        if (AnyConditionHolds(*book, g))
            abort = true;
    }
    for (int i = 0; !abort && i < tPlay::MAX_CONSTRAINTS && play->aConstraintIndex[i] != -1; ++i) {
        tPlayConstraint* c = PlayConstraint(*play, i);
        if (c == nullptr || (c->eType != CT_ABORT && c->eType != CT_ABORT_TOO))
            continue;
        pCurrentConstraint = c;
        abort = AnyConditionHolds(*book, *c);
    }
    pCurrentTeam = nullptr;
    pCurrentConstraint = nullptr;
    return abort;
}

void tPlayEngine::AssignPlayMatches(tPlay* play)
{
    tTeam* const team = pCurrentTeam;
    const int n = OnIceSkaters(team);
    if (play == nullptr || n == 0)
        return;
    // The roles to fill: the order cut to the skaters there are, the last
    // of them the centre. A sixth skater is the extra attacker: he has no
    // entry among the play's matches and is placed as a centre is.
    tRoleSlot slots[tTeam::MAX_ON_ICE];
    for (int s = 0; s < n; ++s)
        slots[s] = ROLE_ORDER[s];
    if (n < tTeam::MAX_ON_ICE)
        slots[n - 1] = ROLE_ORDER[4];

    // A role the play matched keeps its skater, so long as he is one of the
    // side's on the ice and has not taken a role already.
    tPlayer* matched[tTeam::MAX_ON_ICE] = {};
    for (int s = 0; s < n; ++s) {
        if (slots[s].position > pGoal)
            continue;
        tPlayer* p = play->pMatchedPlayer[slots[s].position];
        bool taken = false;
        for (int k = 0; k < s; ++k)
            taken = taken || matched[k] == p;
        if (!taken && IsOnIceSkater(team, p))
            matched[s] = p;
    }
    // The others by depth and by width, as the side attacks.
    const tUpOrDown order = team->m_nDirection < 0 ? HIGH_BEST : LOW_BEST;
    tScoreList byDepth(order, n), byWidth(order, n);
    for (int i = 0; i < n; ++i) {
        tPlayer* p = team->m_aNowPlaying[i];
        bool taken = p == nullptr;
        for (int s = 0; s < n; ++s)
            taken = taken || matched[s] == p;
        if (taken)
            continue;
        const bVector4& at = p->Current().a.v4Position;
        byDepth.Add2ScoreList(i, at.y);
        byWidth.Add2ScoreList(i, at.x);
    }
    for (int s = 0; s < n; ++s) {
        if (matched[s] != nullptr) {
            matched[s]->m_ePosition = slots[s].position;
            matched[s]->uDrawAttributes |= slots[s].marker;
            continue;
        }
        const int index = ChooseForRole(slots[s].position, n, byDepth, byWidth);
        if (index < 0)
            continue;
        tPlayer* p = team->m_aNowPlaying[index];
        p->m_ePosition = slots[s].position;
        p->uDrawAttributes = (p->uDrawAttributes & ~ROLE_MARKER_BITS) | slots[s].marker;
        byDepth.RemoveFromScoreList(index);
        byWidth.RemoveFromScoreList(index);
    }
}

void tPlayEngine::RemoveMatchedPlayer(tPlayer* player)
{
    if (pCurrentTeam == nullptr || player == nullptr)
        return;
    const int n = OnIceSkaters(pCurrentTeam);
    for (int i = 0; i < n; ++i) {
        if (pMatchedPlayer[i] != player)
            continue;
        for (int k = i; k + 1 < n; ++k)
            pMatchedPlayer[k] = pMatchedPlayer[k + 1];
        pMatchedPlayer[n - 1] = nullptr;
        return;
    }
}
