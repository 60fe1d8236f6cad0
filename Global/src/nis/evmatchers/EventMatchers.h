// The matchers: sixteen that tell what kind of goal was scored, and six
// that keep big hits, big saves, penalties, shots off the post, blocked
// passes and poke checks as highlights. Each registers its replay variants
// (a test and a script builder) as it is made, unless asked not to.
#pragma once

#include "Global/src/nis/evmatchers/EventMatcher.h"

class tPlayer;
class tTeam;
struct tSaveAnimData;

extern bool gbEnableReplay_Breakaway;

// Each concrete class needs its own Duplicate, since only there is the full type known to the copy
// constructor. The copy takes the state, match flag and event records by value, so it keeps its
// play while the live matcher moves on. Team and player pointers are copied as pointers and still
// refer to the same objects. The caller owns the result and can delete it through the base.
#define KREXPRO_MATCHER_COMMON(Class)                                      \
    Class(eEVMatcher kind, const char* name, bool noReplays);              \
    cEventMatcher* Duplicate() override { return new Class(*this); }       \
    bool TriggerEvent(tEvent* e) override;

// As with the other classes here, Reset is not overridden, so starting again only sets mnCurstate
// to 0 and the records keep their old contents until overwritten. Code must go by the state, not
// by a filled record, to know how far a pattern has come. Before any shot is recorded, GetTeam
// gives -1 and GetRosterNum gives 0.
class cEventMatcher_CloseGoal : public cEventMatcher {
public:
    KREXPRO_MATCHER_COMMON(cEventMatcher_CloseGoal)
    int GetTeam() override { return mShot.Team(); }
    int GetRosterNum() override { return mShot.mnRosterId; }
    // Script builders are static so that they can be registered as plain function pointers. The
    // matcher arrives as an untyped pointer, so m has to be of this very class; a cast from void*
    // checks nothing.
    static void CreateScript_0(void* m, cDirScript* s, float* t);
    static void CreateScript_2(void* m, cDirScript* s, float* t);
    // One value shared by the live matcher and its duplicates, whereas mfDtonet travels with each
    // copy.
    static float mfCloseDtonet;
    float mfDtonet = 0.0f;
    tEvmEventData mShot, mGoal;
};

// The side and roster number come from the shot record, not from the pass or the goal, so mShot
// must be filled before a match is reported.
class cEventMatcher_Onetimer : public cEventMatcher {
public:
    KREXPRO_MATCHER_COMMON(cEventMatcher_Onetimer)
    int GetTeam() override { return mShot.Team(); }
    int GetRosterNum() override { return mShot.mnRosterId; }
    static void CreateScript_0(void* m, cDirScript* s, float* t);
    static void CreateScript_1(void* m, cDirScript* s, float* t);
    static void CreateScript_5(void* m, cDirScript* s, float* t);
    tEvmEventData mPass, mShot, mGoal;
};

class cEventMatcher_Brkaway : public cEventMatcher {
public:
    KREXPRO_MATCHER_COMMON(cEventMatcher_Brkaway)
    int GetTeam() override { return mShot.Team(); }
    int GetRosterNum() override { return mShot.mnRosterId; }
    // The tests take the same untyped matcher pointer as the builders and answer with an int,
    // where nonzero stands for yes.
    static int CanReplay_0(void* m);
    static int CanReplay_1(void* m);
    static void CreateScript_0(void* m, cDirScript* s, float* t);
    static void CreateScript_1(void* m, cDirScript* s, float* t);
    tEvmEventData mBrkaway, mShot, mGoal;
    // Borrowed, not owned: the class has no destructor of its own to free it, and duplicates share
    // the pointer.
    tPlayer* mpGoalie = nullptr;
};

// The extra record mCool does not affect the reported side or player, which are read from mShot.
class cEventMatcher_CoolGoal : public cEventMatcher {
public:
    KREXPRO_MATCHER_COMMON(cEventMatcher_CoolGoal)
    int GetTeam() override { return mShot.Team(); }
    int GetRosterNum() override { return mShot.mnRosterId; }
    static void CreateScript_0(void* m, cDirScript* s, float* t);
    tEvmEventData mCool, mShot, mGoal;
};

class cEventMatcher_DeflectionGoal : public cEventMatcher {
public:
    KREXPRO_MATCHER_COMMON(cEventMatcher_DeflectionGoal)
    int GetTeam() override { return mShot.Team(); }
    int GetRosterNum() override { return mShot.mnRosterId; }
    static void CreateScript_2(void* m, cDirScript* s, float* t);
    static void CreateScript_3(void* m, cDirScript* s, float* t);
    static void CreateScript_6(void* m, cDirScript* s, float* t);
    tEvmEventData mShot, mDef, mGoal;
};

// Four records come before the shot and the goal. The side and player reported are still those of
// mShot, so the hit and pickup records serve only the pattern and its replays.
class cEventMatcher_Turnover_Goal : public cEventMatcher {
public:
    KREXPRO_MATCHER_COMMON(cEventMatcher_Turnover_Goal)
    int GetTeam() override { return mShot.Team(); }
    int GetRosterNum() override { return mShot.mnRosterId; }
    static void CreateScript_0(void* m, cDirScript* s, float* t);
    static void CreateScript_1(void* m, cDirScript* s, float* t);
    tEvmEventData mRelPuck, mHitter, mHittee, mPickup, mShot, mGoal;
};

// Holds two shots: the side is read from the first and the roster number from the second. Both
// must therefore be filled by the time the match is used.
class cEventMatcher_ReboundGoal : public cEventMatcher {
public:
    KREXPRO_MATCHER_COMMON(cEventMatcher_ReboundGoal)
    int GetTeam() override { return mShot0.Team(); }
    int GetRosterNum() override { return mShot1.mnRosterId; }
    static void CreateScript_0(void* m, cDirScript* s, float* t);
    static void CreateScript_1(void* m, cDirScript* s, float* t);
    static void CreateScript_2(void* m, cDirScript* s, float* t);
    // These two limits are static, so a change applies to the live matcher and its duplicates
    // alike, and Duplicate does not preserve them.
    static float mfMaxTime_SaveToPickup;
    static float mfMaxTime_PickupToShot2;
    // Held apart from the event records; GetTeam does not read it but goes by mShot0.
    tTeam* mpTeam = nullptr;
    tEvmEventData mShot0, mSave, mPickup, mShot1, mGoal;
};

class cEventMatcher_Wraparound : public cEventMatcher {
public:
    KREXPRO_MATCHER_COMMON(cEventMatcher_Wraparound)
    int GetTeam() override { return mShot.Team(); }
    int GetRosterNum() override { return mShot.mnRosterId; }
    static void CreateScript_0(void* m, cDirScript* s, float* t);
    static void CreateScript_1(void* m, cDirScript* s, float* t);
    static void CreateScript_2(void* m, cDirScript* s, float* t);
    tEvmEventData mShot, mGoal;
    tPlayer* mpGoalie = nullptr;
    // Like mpGoalie, a borrowed pointer that Reset leaves as it was; GetTeam reads the side from
    // mShot instead.
    tTeam* mpTeam = nullptr;
};

// The two passes and two pickups have separate records, so a later pass does not overwrite the
// earlier one that the pattern rests on.
class cEventMatcher_GiveNGo_Goal : public cEventMatcher {
public:
    KREXPRO_MATCHER_COMMON(cEventMatcher_GiveNGo_Goal)
    int GetTeam() override { return mShot.Team(); }
    int GetRosterNum() override { return mShot.mnRosterId; }
    static void CreateScript_1(void* m, cDirScript* s, float* t);
    tEvmEventData mPass1, mGetPuck1, mPass2, mGetPuck2, mShot, mGoal;
};

class cEventMatcher_BadAngle_Goal : public cEventMatcher {
public:
    KREXPRO_MATCHER_COMMON(cEventMatcher_BadAngle_Goal)
    int GetTeam() override { return mShot.Team(); }
    int GetRosterNum() override { return mShot.mnRosterId; }
    static void CreateScript_0(void* m, cDirScript* s, float* t);
    tEvmEventData mShot, mGoal;
};

class cEventMatcher_PointShot_Goal : public cEventMatcher {
public:
    KREXPRO_MATCHER_COMMON(cEventMatcher_PointShot_Goal)
    int GetTeam() override { return mShot.Team(); }
    int GetRosterNum() override { return mShot.mnRosterId; }
    static void CreateScript_0(void* m, cDirScript* s, float* t);
    static void CreateScript_4(void* m, cDirScript* s, float* t);
    tEvmEventData mShot, mGoal;
};

// The pickup is kept beside the shot, so the place and time of both remain available after the
// goal.
class cEventMatcher_OneManRush_Goal : public cEventMatcher {
public:
    KREXPRO_MATCHER_COMMON(cEventMatcher_OneManRush_Goal)
    int GetTeam() override { return mShot.Team(); }
    int GetRosterNum() override { return mShot.mnRosterId; }
    static void CreateScript_0(void* m, cDirScript* s, float* t);
    tEvmEventData mGetPuck, mShot, mGoal;
};

class cEventMatcher_Breakout_Goal : public cEventMatcher {
public:
    KREXPRO_MATCHER_COMMON(cEventMatcher_Breakout_Goal)
    int GetTeam() override { return mShot.Team(); }
    int GetRosterNum() override { return mShot.mnRosterId; }
    static void CreateScript_0(void* m, cDirScript* s, float* t);
    tEvmEventData mPass1, mShot, mGoal;
};

class cEventMatcher_Generic_Goal : public cEventMatcher {
public:
    KREXPRO_MATCHER_COMMON(cEventMatcher_Generic_Goal)
    int GetTeam() override { return mShot.Team(); }
    int GetRosterNum() override { return mShot.mnRosterId; }
    // A separate test and builder pair, named apart from the numbered variants.
    static int CanReplay_UserReplay(void* m);
    static void CreateScript_0(void* m, cDirScript* s, float* t);
    static void CreateScript_1(void* m, cDirScript* s, float* t);
    static void CreateScript_3(void* m, cDirScript* s, float* t);
    static void CreateScript_UserReplay(void* m, cDirScript* s, float* t);
    // Stays at its last value after Reset, like the records; only a new matcher starts at 0.
    int mnGoalType = 0;
    tEvmEventData mShot, mGoal;
};

// Has no shot record and keeps the base getters, so it reports side -1 and roster number 0 even
// after a match. Code that needs the scorer has to read mGoal.
class cEventMatcher_Unmatched_Goal : public cEventMatcher {
public:
    KREXPRO_MATCHER_COMMON(cEventMatcher_Unmatched_Goal)
    static void CreateScript_0(void* m, cDirScript* s, float* t);
    tEvmEventData mGoal;
};

// GetTeam is defined out of line here, unlike in its neighbours, so look there before assuming
// that the side comes from mShot.
class cEventMatcher_Quick_Goal : public cEventMatcher {
public:
    KREXPRO_MATCHER_COMMON(cEventMatcher_Quick_Goal)
    int GetTeam() override;
    int GetRosterNum() override { return mShot.mnRosterId; }
    static void CreateScript_1(void* m, cDirScript* s, float* t);
    tEvmEventData mShot, mGoal;
};

// Board codes of a hit: the side boards first, then the corners.
int BoardCodeAt(float x, float y);

// None is zero, so a save's type can also be tested as a plain yes or no.
enum eBigSaveType {
    eBigSave_None = 0,
    eBigSave_Middle = 1,
    eBigSave_Near = 2,
    eBigSave_Far = 3,
    eBigSave_Extreme = 4,
};

// The side reported is the hitter's while the roster number is the hittee's, so the two do not
// identify one player.
class cEventMatcher_BigHit : public cEventMatcher {
public:
    KREXPRO_MATCHER_COMMON(cEventMatcher_BigHit)
    int GetTeam() override { return mHitter.Team(); }
    int GetRosterNum() override { return mHittee.mnRosterId; }
    int TestForBoardHit();
    static int CanReplay_0(void* m);
    static int CanReplay_1(void* m);
    static int CanReplay_2(void* m);
    static int CanReplay_3(void* m);
    static void CreateScript_0(void* m, cDirScript* s, float* t);
    static void CreateScript_1(void* m, cDirScript* s, float* t);
    static void CreateScript_2(void* m, cDirScript* s, float* t);
    static void CreateScript_3(void* m, cDirScript* s, float* t);
    tEvmEventData mHitter, mHittee;
    // Belongs to the recorded hit and is copied with it; Reset does not clear it.
    int mnBoardHit = 0;
};

class cEventMatcher_BigSave : public cEventMatcher {
public:
    KREXPRO_MATCHER_COMMON(cEventMatcher_BigSave)
    int GetTeam() override { return mSave.Team(); }
    int GetRosterNum() override { return mSave.mnRosterId; }
    // Static and given only the save's animation data, so its answer does not depend on the
    // matcher's state or records.
    static eBigSaveType IsBigSave(const tSaveAnimData* save);
    static int CanReplay_2(void* m);
    static int CanReplay_3(void* m);
    static void CreateScript_2(void* m, cDirScript* s, float* t);
    static void CreateScript_3(void* m, cDirScript* s, float* t);
    eBigSaveType meBigSave = eBigSave_None;
    tEvmEventData mSave, mShot;
};

// Takes both side and roster number from mHitter. Its TestForBoardHit is separate from the one in
// cEventMatcher_BigHit: there is no common virtual, so a change to one does not reach the other.
class cEventMatcher_Penalty : public cEventMatcher {
public:
    KREXPRO_MATCHER_COMMON(cEventMatcher_Penalty)
    int GetTeam() override { return mHitter.Team(); }
    int GetRosterNum() override { return mHitter.mnRosterId; }
    int TestForBoardHit();
    // The system refreshes mFaceoff when a faceoff ends, before the matcher sees that event, so
    // the record belongs to the current play.
    bool RecentFaceoff() const;
    static int CanReplay_0(void* m);
    static int CanReplay_1(void* m);
    static int CanReplay_2(void* m);
    static int CanReplay_4(void* m);
    static void CreateScript_0(void* m, cDirScript* s, float* t);
    static void CreateScript_1(void* m, cDirScript* s, float* t);
    static void CreateScript_2(void* m, cDirScript* s, float* t);
    static void CreateScript_3(void* m, cDirScript* s, float* t);
    static void CreateScript_4(void* m, cDirScript* s, float* t);
    int mnBoardHit = 0;
    tEvmEventData mHitter, mHittee;
};

class cEventMatcher_Goalpost : public cEventMatcher {
public:
    KREXPRO_MATCHER_COMMON(cEventMatcher_Goalpost)
    int GetTeam() override;
    int GetRosterNum() override { return mnGoalieRosterNumber; }
    static void CreateScript_0(void* m, cDirScript* s, float* t);
    tEvmEventData mGoalpost, mShot;
    // Kept as a bare number rather than a record. It starts at 0, which is also the base's answer
    // for no player, so 0 cannot tell the two apart.
    int mnGoalieRosterNumber = 0;
};

// Reports the base's -1 and 0 for side and player; the details of the play are in mBlock alone.
class cEventMatcher_PassBlock : public cEventMatcher {
public:
    KREXPRO_MATCHER_COMMON(cEventMatcher_PassBlock)
    static void CreateScript_0(void* m, cDirScript* s, float* t);
    tEvmEventData mBlock;
};

// Declares no script builders and keeps the base getters, so the poke check's side and player can
// be had only from mPoke.
class cEventMatcher_Pokecheck : public cEventMatcher {
public:
    KREXPRO_MATCHER_COMMON(cEventMatcher_Pokecheck)
    tEvmEventData mPoke;
};

#undef KREXPRO_MATCHER_COMMON

// Not const, so code that uses it must read the current value rather than assume a fixed priority.
extern int gHilightPriority_Penalty;
