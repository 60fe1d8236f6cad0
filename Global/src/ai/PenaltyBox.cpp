/*
 * Keeps one side's penalties in a fixed array of preallocated entries, of which the first
 * nNumActivePenalties are live. A penalty is recorded by roster number first, and
 * AddPenalizedPlayers later turns that number into a seated player. From then on Update polls the
 * entry's clock and, once it is done, puts the player back on the ice and posts the expiry event.
 * Entries are recycled rather than freed, so each removal has to leave the live ones at the front.
 */
#include "Global/src/ai/PenaltyBox.h"

#include <algorithm>

#include "Global/src/ai/Game.h"
#include "Global/src/ai/Team.h"
#include "Global/src/ai/player.h"
#include "Global/src/clock/Clock.h"
#include "Global/src/eventman/EventManager.h"
#include "Global/src/taskman/TaskMan.h"

namespace {

// A player back from the box starts a fresh shift.
constexpr float TIME_ON_ICE_END = 10000.0f;

float PeriodLength()
{
    return tGame::pGameClock != nullptr ? tGame::pGameClock->m_fPeriodLen : 0.0f;
}

void PostExpired(int side, int rosterNumber)
{
    if (pEventManager == nullptr)
        return;
    if (tEvent* e = pEventManager->MakeEvent(ET_PENALTY_EXPIRED)) {
        e->Team = side;
        e->Players[0] = rosterNumber;
    }
}

}  // namespace

tPenaltyBox::tPenaltyBox(tTeam* team) : pTeam(team)
{
    // The home box is the one on the home side of centre.
    const float sign = team != nullptr && team->m_nTeamType == 1 ? 1.0f : -1.0f;
    // Both entries and their clocks exist for the life of the box, so the other methods use a slot
    // without testing it for null.
    for (int i = 0; i < MAX_PENALTIES; ++i) {
        tPenaltyBoxEntry* entry = new tPenaltyBoxEntry;
        entry->pPenaltyClock = new tClock(0.0f, 1.0f, 1.0f, nTS_INGAME, nullptr, false);
        // With SEAT_Y {2.4, 3.4}, team type 1 sits at y = 2.4 and 3.4, and the other side at -2.4
        // and -3.4.
        entry->v3Location = bVector3(SEAT_X, sign * SEAT_Y[i], 0.0f);
        aActivePenalties[i] = entry;
    }
}

tPenaltyBox::~tPenaltyBox()
{
    for (tPenaltyBoxEntry*& entry : aActivePenalties) {
        delete entry->pPenaltyClock;
        delete entry;
        entry = nullptr;
    }
}

bool tPenaltyBox::AddPlayerToBox(tPlayer* player, ePenaltyReason reason)
{
    if (player == nullptr || nNumActivePenalties >= MAX_PENALTIES)
        return false;
    tPenaltyBoxEntry* entry = aActivePenalties[nNumActivePenalties];
    // The slot may have been used before; a null player marks this penalty as not yet seated,
    // which AddPenalizedPlayers looks for.
    entry->pPlayer = nullptr;
    entry->nRosterNumber = player->nRosterNumber;
    const float share = reason == ePR_FIGHTING ? FIGHTING_SHARE : MINOR_SHARE;
    // The clock runs from 0 up to a share of the period: with a period length of 300, a fight
    // lasts 75 and any other penalty 30.
    entry->pPenaltyClock->Reset(0.0f, share * PeriodLength(), 1.0f);
    entry->ePenaltyType = reason;
    player->m_pPenaltyBoxEntry = entry;
    ++nNumActivePenalties;
    // Running the goalie over is not the play of a side on fire.
    if (reason == ePR_GOALIE_INTERFERENCE && pTeam != nullptr)
        pTeam->KillFire();
    return true;
}

void tPenaltyBox::AddPenalizedPlayers()
{
    if (pTeam == nullptr)
        return;
    for (int k = 0; k < nNumActivePenalties; ++k) {
        tPenaltyBoxEntry* entry = aActivePenalties[k];
        // Already seated by an earlier call, so calling this again is harmless.
        if (entry->pPlayer != nullptr)
            continue;
        tPlayer* served = nullptr;
        // Read afresh for every entry, since seating the previous one took a man off the ice; the
        // cap keeps the index inside m_aNowPlaying.
        const int skaters = std::min(pTeam->m_nNumOnIceSkaters, static_cast<int>(tTeam::MAX_ON_ICE));
        for (int i = 0; i < skaters && served == nullptr; ++i)
            if (pTeam->m_aNowPlaying[i] != nullptr && pTeam->m_aNowPlaying[i]->nRosterNumber == entry->nRosterNumber)
                served = pTeam->m_aNowPlaying[i];
        // Somebody must serve it: the last skater on the ice takes the
        // place of a player who is not there.
        if (served == nullptr && skaters > 0 && pTeam->m_aNowPlaying[skaters - 1] != nullptr) {
            served = pTeam->m_aNowPlaying[skaters - 1];
            // The penalty now belongs to the substitute: IsPlayerPenalized and the expiry event go
            // by this number.
            entry->nRosterNumber = served->nRosterNumber;
        }
        if (served == nullptr)
            continue;
        entry->pPlayer = served;
        served->m_pPenaltyBoxEntry = entry;
        pTeam->MovePlayerOffIce(served->m_nIndex, -1);
        served->InitiatePenaltyLogic();
    }
}

void tPenaltyBox::ReleasePlayer(tPenaltyBoxEntry* entry)
{
    tPlayer* p = entry->pPlayer;
    // Cleared on both paths, so the recycled entry keeps no pointer to its last player.
    entry->pPlayer = nullptr;
    if (p == nullptr) {
        // Called but never seated: he no longer owes the box anything.
        if (pTeam != nullptr)
            if (tPlayer* owed = pTeam->GetPlayerFromRosterNumber(entry->nRosterNumber))
                if (owed->m_pPenaltyBoxEntry == entry)
                    owed->m_pPenaltyBoxEntry = nullptr;
        return;
    }
    p->InitiateOnIceLogic();
    if (pTeam != nullptr)
        pTeam->MovePlayerOnIce(p->m_nIndex, -1);
}

// Swaps pointers, not contents, so a player's m_pPenaltyBoxEntry still points at his own entry,
// and the seat and clock move with it.
void tPenaltyBox::SwapFirstEntries()
{
    tPenaltyBoxEntry* first = aActivePenalties[0];
    aActivePenalties[0] = aActivePenalties[1];
    aActivePenalties[1] = first;
}

void tPenaltyBox::Update()
{
    // The count drops inside the release loop, so the bound is fixed here; otherwise a second
    // expired penalty would be passed over.
    const int active = nNumActivePenalties;
    // Unused slots stay false, so both flags can be tested whatever the count.
    bool expired[MAX_PENALTIES] = {};
    for (int k = 0; k < active; ++k)
        expired[k] = aActivePenalties[k]->pPenaltyClock->eStatus == CLOCK_DONE;
    if (!expired[0] && !expired[1])
        return;

    for (int k = 0; k < active; ++k) {
        if (!expired[k])
            continue;
        tPenaltyBoxEntry* entry = aActivePenalties[k];
        entry->pPenaltyClock->Stop();
        tPlayer* p = entry->pPlayer;
        if (p == nullptr || pTeam == nullptr) {
            ReleasePlayer(entry);
        } else {
            entry->pPlayer = nullptr;
            p->InitiateOnIceLogic();
            if (p->m_pTimeOnIceClock != nullptr) {
                RestartClock(p->m_pTimeOnIceClock, TIME_ON_ICE_END);
            }
            // The play the side was running was drawn up a man short.
            pTeam->ResetPlay();
            pTeam->MovePlayerOnIce(p->m_nIndex, -1);
            pTeam->ClaimControllers();
            pTeam->AssignFreeControllers();
        }
        // The roster number outlives the release, so the event can still name the player.
        PostExpired(pTeam != nullptr ? pTeam->m_nTeamType : 0, entry->nRosterNumber);
        --nNumActivePenalties;
    }

    // The power play is over: the other side's fire goes with it.
    if (nNumActivePenalties == 0 && pTeam != nullptr && pTeam->m_pOtherTeam != nullptr)
        pTeam->m_pOtherTeam->KillFire();
    // If only slot 0 expired, the survivor in slot 1 must move to the front, as the count is now
    // 1. If both expired, the order no longer matters.
    if (expired[0])
        SwapFirstEntries();
}

void tPenaltyBox::CancelAllPenalties()
{
    for (int k = 0; k < nNumActivePenalties; ++k) {
        tPenaltyBoxEntry* entry = aActivePenalties[k];
        entry->pPenaltyClock->Stop();
        ReleasePlayer(entry);
        PostExpired(pTeam != nullptr ? pTeam->m_nTeamType : 0, entry->nRosterNumber);
    }
    if (pTeam != nullptr && pTeam->m_pOtherTeam != nullptr)
        pTeam->m_pOtherTeam->KillFire();
    // Reset only after the loop, which uses the count as its bound.
    nNumActivePenalties = 0;
}

void tPenaltyBox::RemoveOldestPenalty()
{
    int oldest = -1;
    float longest = 0.0f;
    for (int k = 0; k < nNumActivePenalties; ++k) {
        const tPenaltyBoxEntry* entry = aActivePenalties[k];
        // Fighting penalties are passed over: with a fight at 20 and a minor at 12, the minor
        // goes. On a tie the lower slot wins, and a clock still at 0 is not picked.
        if (entry->ePenaltyType != ePR_FIGHTING && entry->pPenaltyClock->counter > longest) {
            longest = entry->pPenaltyClock->counter;
            oldest = k;
        }
    }
    if (oldest < 0)
        return;
    tPenaltyBoxEntry* entry = aActivePenalties[oldest];
    --nNumActivePenalties;
    entry->pPenaltyClock->Stop();
    ReleasePlayer(entry);
    // Removing slot 1 leaves the live entry in place; removing slot 0 needs the swap.
    if (oldest == 0)
        SwapFirstEntries();
}

void tPenaltyBox::RemovePenalizedPlayers()
{
    if (pTeam == nullptr)
        return;
    for (int k = 0; k < nNumActivePenalties; ++k) {
        tPenaltyBoxEntry* entry = aActivePenalties[k];
        if (entry->pPlayer == nullptr)
            continue;
        pTeam->MovePlayerOnIce(entry->pPlayer->m_nIndex, -1);
        // Roster number, clock and count are kept, so the next AddPenalizedPlayers finds the
        // player by number and seats him again.
        entry->pPlayer = nullptr;
    }
}

void tPenaltyBox::StartPenaltyClocks()
{
    for (int k = 0; k < nNumActivePenalties; ++k)
        aActivePenalties[k]->pPenaltyClock->Start();
}

void tPenaltyBox::StopPenaltyClocks()
{
    for (int k = 0; k < nNumActivePenalties; ++k)
        aActivePenalties[k]->pPenaltyClock->Stop();
}

bool tPenaltyBox::IsPlayerPenalized(int rosterNumber) const
{
    // Only live slots are searched, because a finished entry still holds its old roster number.
    for (int k = 0; k < nNumActivePenalties; ++k)
        if (aActivePenalties[k]->nRosterNumber == rosterNumber)
            return true;
    return false;
}
