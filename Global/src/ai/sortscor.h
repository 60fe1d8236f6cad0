// A fixed-size ranked list of (candidate, score) pairs, kept sorted from best
// to worst, that decision code fills to pick its best candidate.
#pragma once

enum tUpOrDown {
    LOW_BEST = 0,
    HIGH_BEST = 1,
};

struct ScoreEntry {
    int index;  // the caller's candidate; -1 in an empty slot
    float score;
};

class tScoreList {
public:
    static constexpr unsigned int MAX_ENTRIES = 12;

    // A size above MAX_ENTRIES is held to MAX_ENTRIES.
    tScoreList(tUpOrDown order, int size);
    ~tScoreList() {}

    // Empties the list and sets its order; the size stays.
    void InitScoreList(tUpOrDown order);
    // Ties go behind the scores already there: earlier additions win.
    void Add2ScoreList(int index, float score);
    // Removes the first slot holding the index; an unknown index, or -1,
    // changes nothing.
    void RemoveFromScoreList(int index);
    // The index at a rank (0 is the best); -1 for an empty slot or a rank
    // past the list.
    int GetIndexOfRank(unsigned int rank) const;

    ScoreEntry LocalList[MAX_ENTRIES];
    tUpOrDown eUpOrDown;
    unsigned int nSize;          // slots in use, at most MAX_ENTRIES
    unsigned int nNumberEntries;  // additions so far, capped at nSize

private:
    float WorstScore() const;
    bool IsWorse(float existing, float candidate) const;
};
