// A side's bench: the seats of the spare players beside the rink.
#pragma once

enum eBenchState {
    BNCH_SITTING = 0,
    BNCH_STANDING = 1,
};

class tBench {
public:
    // The bench has no ambient animations of its own to hand out: a seated
    // player keeps his own first sitting animation.
    int GetAnimation(eBenchState) const { return 0; }
    void Update() {}
    void GoalScored(bool) {}
};
