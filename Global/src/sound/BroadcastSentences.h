// The commentary's sentence catalogue: one named entry per sentence of the
// broadcast speech files, its id the sentence's index in the speech header.
// Only the entries the game names so far are listed.
#pragma once

#include "bSound/src/bSpeechGame.h"

class cGameSentence2 : public cGameSentence {
public:
    // The part positions are -1 for none; the entry is its own static
    // sentence.
    cGameSentence2(unsigned id, int type, int giverPart, int receiverPart, int varyAPart, int varyBPart,
                   int namePart, int intensity, const char* name);
    cGameSentence2(const cGameSentence2&) = delete;
    cGameSentence2& operator=(const cGameSentence2&) = delete;
};

// Topic bits of the catalogue.
constexpr int SENTENCE_GENERAL = 0x1;  // general and colour remarks

// Team sentences, queued with the side whose name the giver part speaks.
extern cGameSentence2 KillingTime_TeamPenaltyKillN;
extern cGameSentence2 Powerplay_TeamEndingN;

// The story lines' sentences.
extern cGameSentence2 CC_TeamStory_BigLeadP1;
extern cGameSentence2 CC_TeamStory_BigLeadP2;
extern cGameSentence2 CC_TeamStory_BigLeadP3;
extern cGameSentence2 CC_TeamStory_LosingLead;
extern cGameSentence2 CC_TeamStory_TakeLeadP1;
extern cGameSentence2 CC_TeamStory_TakeLeadP2;
extern cGameSentence2 CC_TeamStory_TakeLeadP3;
extern cGameSentence2 CC_TeamStory_DrawEvenP1;
extern cGameSentence2 CC_TeamStory_DrawEvenP2;
extern cGameSentence2 CC_TeamStory_DrawEvenP3;
extern cGameSentence2 CC_TeamStory_BackInGame;
extern cGameSentence2 CC_TeamStory_BackInPeriodP2;
extern cGameSentence2 CC_TeamStory_BackInPeriodP3;
extern cGameSentence2 CC_TeamStory_LongWayToGo;
extern cGameSentence2 CC_TeamStory_PPGood;
extern cGameSentence2 CC_TeamStory_PPBad;
extern cGameSentence2 CC_TeamStory_PassGood;
extern cGameSentence2 CC_TeamStory_PenTrouble;
extern cGameSentence2 CC_TeamStory_HittingGood;
extern cGameSentence2 CC_TeamStory_GoalieChased;
extern cGameSentence2 CC_TeamStory_ShootingGood;
extern cGameSentence2 CC_TeamStory_ShootingBad;
extern cGameSentence2 CC_TeamStory_ControlGood;
extern cGameSentence2 CC_TeamStory_ControlBad;
extern cGameSentence2 CC_TeamStory_FaceoffsGood;
extern cGameSentence2 CC_TeamStory_Stoppages;
extern cGameSentence2 CC_GStory_Lead_Average;
extern cGameSentence2 CC_GStory_Lead_Good;
extern cGameSentence2 CC_GStory_Lead_BreakawayGoal;
extern cGameSentence2 CC_GStory_Lead_Easy;
extern cGameSentence2 CC_GStory_Lead_BigEasy;
extern cGameSentence2 CC_GStory_Lead_Outshot;
extern cGameSentence2 CC_GStory_Lead_EarlyOutshot;
extern cGameSentence2 CC_GStory_Lead_NotOutshot;
extern cGameSentence2 CC_GStory_Lead_Great;
extern cGameSentence2 CC_GStory_Lead_Posts;
extern cGameSentence2 CC_GStory_Lead_MidShutout;
extern cGameSentence2 CC_GStory_Lead_LateShutout;
extern cGameSentence2 CC_GStory_Trail_LateGood;
extern cGameSentence2 CC_GStory_Lead_BreakawayStop;
extern cGameSentence2 CC_GStory_Lead_BreakawayAll;
extern cGameSentence2 CC_GStory_Lead_Save;
extern cGameSentence2 CC_GStory_Bad;
extern cGameSentence2 CC_GStory_Trail_Bad;
extern cGameSentence2 CC_GStory_Trail_BadGoal;
extern cGameSentence2 CC_GStory_Trail_Average;
extern cGameSentence2 CC_GStory_Trail_NotOutshot;
extern cGameSentence2 CC_GStory_Trail_BreakawayGoal;
extern cGameSentence2 CC_PStory_GoAheadGoal;
extern cGameSentence2 CC_PStory_HatTrick;
extern cGameSentence2 CC_PStory_ThreePlusGoals;
extern cGameSentence2 CC_PStory_Shots;
extern cGameSentence2 CC_PStory_Assists;
extern cGameSentence2 CC_PStory_UpByTwo;
extern cGameSentence2 CC_PStory_TwoGoals;
extern cGameSentence2 CC_PStory_OneGoal;
extern cGameSentence2 CC_PStory_OneAssist;
extern cGameSentence2 CC_PStory_TwoPoints;
extern cGameSentence2 CC_PStory_ThreePoints;
extern cGameSentence2 CC_PStory_WonFight;
extern cGameSentence2 CC_PStory_Hits;
extern cGameSentence2 CC_PStory_Faceoffs;
extern cGameSentence2 CC_PStory_TrailGoal;
extern cGameSentence2 CC_PStory_BreakawayFail;
extern cGameSentence2 CC_PStory_PenaltyGoal;
extern cGameSentence2 CC_PStory_Penalties;
extern cGameSentence2 CC_PStory_TyingGoal;
extern cGameSentence2 CC_PStory_NoPointsFightLost;
extern cGameSentence2 CC_PStory_NoPoints;
extern cGameSentence2 CC_PStory_ShotsNoGoal;
extern cGameSentence2 CC_PStory_Post;
extern cGameSentence2 CC_PStory_Checked;
