/*
 * Ranks up to twelve candidates by score, best first, in a fixed array. Empty slots carry index -1
 * and the worst score for the list's direction, so adding and removing can shift them like
 * ordinary entries and keep the order without tracking where the filled part ends. A rank is then
 * read straight off the array.
 */
#include "Global/src/ai/sortscor.h"

namespace {

// Any real score ranks above the filler of an empty slot.
constexpr float kWorstHigh = -999999.875f;
constexpr float kWorstLow = 999999.875f;

}  // namespace

tScoreList::tScoreList(tUpOrDown order, int size)
{
    if (size < 0)
        size = 0;
    nSize = static_cast<unsigned int>(size) > MAX_ENTRIES ? MAX_ENTRIES : static_cast<unsigned int>(size);
    InitScoreList(order);
}

void tScoreList::InitScoreList(tUpOrDown order)
{
    eUpOrDown = order;
    const float worst = WorstScore();
    for (ScoreEntry& e : LocalList) {
        e.index = -1;
        e.score = worst;
    }
    nNumberEntries = 0;
}

float tScoreList::WorstScore() const
{
    return eUpOrDown == HIGH_BEST ? kWorstHigh : kWorstLow;
}

bool tScoreList::IsWorse(float existing, float candidate) const
{
    return eUpOrDown == HIGH_BEST ? existing < candidate : existing > candidate;
}

void tScoreList::Add2ScoreList(int index, float score)
{
    // Stops at the first slot the new score beats: with HIGH_BEST and 9, 5, 2 held, a 5 lands in
    // slot 2, behind its equal.
    unsigned int p = 0;
    while (p < nSize && !IsWorse(LocalList[p].score, score))
        ++p;
    if (p < nSize) {
        // The last used slot falls off the end.
        for (unsigned int i = nSize - 1; i > p; --i)
            LocalList[i] = LocalList[i - 1];
        LocalList[p].index = index;
        LocalList[p].score = score;
    }
    if (nNumberEntries < nSize)
        ++nNumberEntries;
}

void tScoreList::RemoveFromScoreList(int index)
{
    // -1 names an empty slot, not a candidate: removing it would count a
    // live entry away.
    if (nNumberEntries == 0 || index == -1)
        return;
    unsigned int slot = 0;
    while (slot < nSize && LocalList[slot].index != index)
        ++slot;
    if (slot == nSize)
        return;
    for (unsigned int i = slot; i + 1 < nSize; ++i)
        LocalList[i] = LocalList[i + 1];
    LocalList[nSize - 1].index = -1;
    LocalList[nSize - 1].score = WorstScore();
    --nNumberEntries;
}

int tScoreList::GetIndexOfRank(unsigned int rank) const
{
    // Checked against the array, not nSize: slots past nSize keep the -1 that InitScoreList wrote,
    // so those ranks also answer -1.
    if (rank >= MAX_ENTRIES)
        return -1;
    return LocalList[rank].index;
}
