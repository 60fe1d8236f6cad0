// The commentary's sentence catalogue: one named entry per sentence of the
// broadcast speech files, its id the sentence's index in the speech header.
// An entry is never played itself: the speaker plays a queued copy that
// points back to the entry, and the entry keeps when it was last said and
// which alternative of each rotating part comes next, for the whole run.
#pragma once

#include "bSound/src/bSpeechGame.h"

// Gives the program named objects for the commentary's sentences, so that callers write a name and
// not a number. The class adds no fields to cGameSentence, so the state an entry keeps sits in the
// base class. Constructing an entry also registers it, because the constructor links it into
// ResourceSentenceList. After the class come the entry count, the topic bits for choosing a
// sentence by subject, and the extern names grouped by id range. The entries are not const: their
// usage history changes during play and is shared by everyone who speaks them.
class cGameSentence2 : public cGameSentence {
public:
    // The part positions are -1 for none; the entry is its own static
    // sentence and links itself at the tail of ResourceSentenceList.
    cGameSentence2(unsigned id, int type, int giverPart, int receiverPart, int varyAPart, int varyBPart,
                   int namePart, int intensity, const char* name);
    // For static entries this runs at program exit, in reverse order of construction: within one
    // source file, the entry defined last is destroyed first. Code that still runs during exit
    // must not follow a queued copy's pointer back to its entry, because the entry may already be
    // gone.
    ~cGameSentence2();
    // The constructor ties an entry to its own address, both as its own static sentence and as a
    // node in the list, so a second object with the same contents would not be the same entry.
    // Deleting the copy also stops an entry from being passed by value by mistake: functions have
    // to take a reference or a pointer. Copying just the cGameSentence base of an entry is not
    // blocked here; that is up to the base class.
    cGameSentence2(const cGameSentence2&) = delete;
    // Assignment would put one sentence's contents under another sentence's name while both stayed
    // linked in the list. Since the copy operations are declared, the compiler generates no move
    // operations either, so std::move on an entry ends in the same compile error.
    cGameSentence2& operator=(const cGameSentence2&) = delete;
};

// Every catalogue entry in id order; walked only by the speaker's usage
// print-out. The entries are static, so the list owns nothing.
extern bList ResourceSentenceList;

// One more than the highest id: the group headings below run without a gap from 0 to 711, and each
// group declares as many names as its range holds. Ids are unsigned while this constant is an int.
// In a comparison such as id < NUM_BROADCAST_SENTENCES the constant converts to unsigned, so an id
// made from -1 becomes a huge number and fails the test, as it should.
constexpr int NUM_BROADCAST_SENTENCES = 712;

// Topic bits. A request names a mask, and a sentence qualifies when its mask
// holds every bit asked for.
constexpr int SENTENCE_GENERAL         = 0x1;  // general and colour remarks
// The rule above amounts to (mask & request) == request. A request for SENTENCE_CHANCE |
// SENTENCE_DEEP is 0x1002. A sentence with mask 0x1006 gives 0x1002 and qualifies; one with mask
// 0x2 gives 0x2 and does not. Adding bits to a request therefore narrows the choice, and a request
// of 0 is met by any sentence.
constexpr int SENTENCE_CHANCE          = 0x2;  // chances in front of the net, breakaways
constexpr int SENTENCE_HIT             = 0x4;  // hits
constexpr int SENTENCE_PASS            = 0x8;  // passes
constexpr int SENTENCE_SHOT            = 0x10;  // shots
constexpr int SENTENCE_SAVE            = 0x20;  // saves
constexpr int SENTENCE_GOAL            = 0x40;  // goal calls
constexpr int SENTENCE_STEAL           = 0x80;  // steal
// A turnover carries this bit and SENTENCE_POSSESSION, 0x100 | 0x400 = 0x500. Asking for 0x500
// leaves out plain give-aways, but asking for 0x100 alone can still return a turnover, since its
// extra bit does not disqualify it.
constexpr int SENTENCE_GIVEAWAY        = 0x100;  // give-aways (with possession: turnovers)
// Steals, interceptions and poke-checks have separate bits, and combining them does not mean
// "either". A request for SENTENCE_STEAL | SENTENCE_INTERCEPTED, 0x280, needs a sentence that
// holds both bits. To accept one or the other, make two requests.
constexpr int SENTENCE_INTERCEPTED     = 0x200;  // intercepted passes
constexpr int SENTENCE_POSSESSION      = 0x400;  // possession and faceoff wins
constexpr int SENTENCE_GOAL_CONTEXT    = 0x800;  // score situation, time of game, scorer
// Meant to be combined, since the bit alone does not say which kind of remark is wanted: with
// SENTENCE_CHANCE the request is 0x1002, with SENTENCE_POSSESSION it is 0x1400. A request for
// 0x1000 alone accepts both kinds.
constexpr int SENTENCE_DEEP            = 0x1000;  // puck in deep or brought in (with chance or possession)
constexpr int SENTENCE_CLEAR           = 0x2000;  // clears and dump-ins
constexpr int SENTENCE_GREAT_PLAY      = 0x4000;  // chances, scrambles, great plays
constexpr int SENTENCE_FIGHT           = 0x8000;  // fight play-by-play
// The two halves of a remark have separate bits so that each can be requested in its turn. If a
// request leaves out the half's bit, the mask does not keep an opening from being picked where a
// closing is needed.
constexpr int SENTENCE_SECOND_PART     = 0x10000;  // second half of a two-part remark
// The values step from 0x10000 to 0x40000 here; 0x20000 has no name in this list. Existing values
// have to stay as they are when a topic is added, because a changed value changes which sentences
// answer every request built from it.
constexpr int SENTENCE_LOTS_OF         = 0x40000;  // many hits, shots, saves or much action
constexpr int SENTENCE_BLOCKED_AGAIN   = 0x80000;  // blocked again
// The first half has a higher value than the second, 0x100000 against 0x10000, because the list is
// sorted by value. Test the bits; comparing the numbers says nothing about which half is spoken
// first.
constexpr int SENTENCE_FIRST_PART      = 0x100000;  // first half of a two-part remark
constexpr int SENTENCE_POKECHECKED     = 0x200000;  // poke-checked
constexpr int SENTENCE_REBOUND         = 0x800000;  // rebound
// Qualifies another topic: a repeated shot is asked for as SENTENCE_AGAIN | SENTENCE_SHOT,
// 0x1000010. The test works in one direction only. A plain request for SENTENCE_SHOT, 0x10, also
// accepts a sentence with mask 0x1000010, so leaving this bit out does not exclude wording for a
// repeat.
constexpr int SENTENCE_AGAIN           = 0x1000000;  // a repeat of the same kind of event
// Set this in a request when the player has just been named and a pronoun will be understood.
// Without it, a sentence with a pronoun still passes the mask: 0x2000008 answers a request for
// passes, 0x8. A caller that must have a name cannot get that guarantee from the mask alone.
constexpr int SENTENCE_PRONOUN         = 0x2000000;  // opens with a pronoun instead of a name
// Bit 30, the highest one that a 32-bit int holds as a positive value. The next, 0x80000000, would
// be an unsigned literal and turn negative when stored in an int, so a topic beyond this one needs
// an unsigned or wider mask type everywhere masks are kept.
constexpr int SENTENCE_RESULT          = 0x40000000;  // a shot's result

// Chances in front of the net and breakaways (ids 0-7)
extern cGameSentence2 InAllAloneX;
extern cGameSentence2 InFrontOfNetX;
extern cGameSentence2 AloneInFrontOfNetX;
// PlayerInAllAloneX and InAllAloneX are two entries with two histories. Speaking one leaves the
// other's last-said time and rotation untouched, so code that wants to avoid repeating the subject
// has to look at both.
extern cGameSentence2 PlayerInAllAloneX;
extern cGameSentence2 PlayerInFrontOfNetX;
// Names that differ in the last letter alone, such as NowInFrontN and NowInFrontX, are still
// separate sentences with their own ids. They have the same type, so the compiler accepts one in
// place of the other without a word.
extern cGameSentence2 NowInFrontN;
extern cGameSentence2 NowInFrontX;
extern cGameSentence2 BreakawayOTX;

// Match opening, period openings and ends, game end, pause, names (ids 8-58)
extern cGameSentence2 MatchUpTonight;
extern cGameSentence2 WelcomeToVenueN;
extern cGameSentence2 WelcomeGeneric;
extern cGameSentence2 IntroGameSetUpGeneralN;
extern cGameSentence2 IntroGamePreFaceOffN;
extern cGameSentence2 IntroGameFaceOffN;
extern cGameSentence2 IntroPeriodTwoN;
extern cGameSentence2 IntroPeriodTwoTiedGameN;
// The four margins are declared in the order more than three, one, three, two, and period three
// uses yet another order. A goal margin therefore cannot serve as an offset from one id to the
// next; choose the entry by name.
extern cGameSentence2 IntroPeriodTwoTeamDownByMoreThanThreeN;
extern cGameSentence2 IntroPeriodTwoTeamDownByOneN;
extern cGameSentence2 IntroPeriodTwoTeamDownByThreeN;
extern cGameSentence2 IntroPeriodTwoTeamDownByTwoN;
extern cGameSentence2 IntroPeriodTwoTeamLeadByMoreThanThreeN;
extern cGameSentence2 IntroPeriodTwoTeamLeadByOneN;
extern cGameSentence2 IntroPeriodTwoTeamLeadByThreeN;
extern cGameSentence2 IntroPeriodTwoTeamLeadByTwoN;
extern cGameSentence2 IntroPeriodThreeN;
extern cGameSentence2 IntroPeriodThreeOneGoalDifferenceN;
extern cGameSentence2 IntroPeriodThreeTeamDownByOneN;
extern cGameSentence2 IntroPeriodThreeTeamLeadByOneN;
extern cGameSentence2 IntroPeriodThreeTeamDownByMoreThanThreeN;
extern cGameSentence2 IntroPeriodThreeTeamDownByThreeN;
extern cGameSentence2 IntroPeriodThreeTeamDownByTwoN;
extern cGameSentence2 IntroPeriodThreeTeamLeadByMoreThanThreeN;
extern cGameSentence2 IntroPeriodThreeTeamLeadByThreeN;
extern cGameSentence2 IntroPeriodThreeTeamLeadByTwoN;
extern cGameSentence2 IntroPeriodOTN;
extern cGameSentence2 IntroPeriodTwoOTN;
extern cGameSentence2 IntroPeriodThreeOTN;
extern cGameSentence2 IntroPeriodMoreThanThreeOTN;
// The EndPeriod names here are not the EndOfPeriod names of ids 642-669, which are split by score
// and margin. Both families exist for the first two periods, so check the spelling when picking
// one.
extern cGameSentence2 EndPeriodN;
extern cGameSentence2 EndPeriodOneN;
extern cGameSentence2 EndPeriodTwoN;
extern cGameSentence2 EndPeriodThreeN;
extern cGameSentence2 EndPeriodOTGameContinuesN;
// EndGame, EndOfGame_NCOM below and EndGame_Tie in the 642-669 range are three different entries
// despite their close names.
extern cGameSentence2 EndGame;
extern cGameSentence2 EndGameFirstToSevenN;
extern cGameSentence2 EndGameArcadeWinN;
extern cGameSentence2 EndGameWinCloseN;
extern cGameSentence2 EndGameWinNotCloseN;
extern cGameSentence2 EndGameWinN;
extern cGameSentence2 EndOfGame_NCOM;
extern cGameSentence2 PauseGameN;
extern cGameSentence2 PauseReturnGameN;
extern cGameSentence2 PauseGameX;
// Stands apart from the other overtime openings, which end with IntroPeriodMoreThanThreeOTN
// further up. By their names the two overlap: a fourth overtime is more than two and also more
// than three, so the caller has to decide which one to test first.
extern cGameSentence2 IntroPeriodMoreThanTwoOTN;
extern cGameSentence2 IntroPeriodTwoOneGoalDiffN;
extern cGameSentence2 PlayerFullNameXX;
extern cGameSentence2 TeamNameAnnounce;
extern cGameSentence2 TeamDunmarCupWinN;
extern cGameSentence2 TeamVelmontCupWinN;

// Stoppages: icing, offside, puck out of play (ids 59-73)
extern cGameSentence2 Icing;
extern cGameSentence2 Icing_Another;
extern cGameSentence2 Icing_Player;
extern cGameSentence2 Offside;
extern cGameSentence2 OffsideAtLine;
extern cGameSentence2 Offside_Another;
extern cGameSentence2 Offside_PP;
extern cGameSentence2 Offside_PPBad;
extern cGameSentence2 OffsidePass;
extern cGameSentence2 OffsidePass_Far;
extern cGameSentence2 PuckOutOfPlayN;
extern cGameSentence2 PuckOutOfPlayX;
extern cGameSentence2 CC_Icing_Pressure;
extern cGameSentence2 CC_Offside_PP;
extern cGameSentence2 CC_OffsidePass_Far;

// Give-aways, turnovers, steals and interceptions (ids 74-87)
extern cGameSentence2 GiveAwayByPlayerN;
extern cGameSentence2 GiveAwayByPlayerX;
extern cGameSentence2 GiveAwayComment;
extern cGameSentence2 GiveAwayN;
extern cGameSentence2 GiveAwayX;
extern cGameSentence2 TurnOverN;
extern cGameSentence2 TurnOverX;
extern cGameSentence2 StolenByPlayerN;
// PassInterceptedByPlayerN and PlayerPassInterceptedN further down differ in where the word Player
// stands, and they are different sentences. Swapping them compiles cleanly and shows up only as
// the wrong remark on air.
extern cGameSentence2 PassInterceptedByPlayerN;
extern cGameSentence2 PassInterceptedByPlayerX;
extern cGameSentence2 PassInterceptedN;
extern cGameSentence2 PassInterceptedX;
extern cGameSentence2 PlayerPassInterceptedN;
extern cGameSentence2 PlayerPassInterceptedX;

// Goal calls (ids 88-93)
extern cGameSentence2 GoalN;
extern cGameSentence2 PlayerGoalX;
extern cGameSentence2 GoalX;
extern cGameSentence2 GoalOT;
extern cGameSentence2 GoalByPlayerX;
extern cGameSentence2 TheyScoreXX;

// Goal context (score situation, time, scorer) (ids 94-142)
extern cGameSentence2 GoalPlayerPutTeamAheadN;
extern cGameSentence2 GoalTeamAnotherByTeamX;
extern cGameSentence2 GoalTeamBackToBackGoalDifferentTeamsX;
extern cGameSentence2 GoalDyingSecondsGoAheadAwayN;
extern cGameSentence2 GoalItsOverN;
extern cGameSentence2 GoalLeadByMoreThanThreeN;
extern cGameSentence2 GoalLosingByMoreThanThreeAwayN;
extern cGameSentence2 GoalLosingByMoreThanThreeHomeN;
extern cGameSentence2 GoalPastItsOverGoalN;
extern cGameSentence2 GoalSeeSawBattleN;
extern cGameSentence2 GoalSpitInTheOceanN;
extern cGameSentence2 GoalTeamBackInGameX;
extern cGameSentence2 GoalTeamCompleteTurnAroundX;
extern cGameSentence2 GoalTeamEarlyOTX;
extern cGameSentence2 GoalTeamGoAheadX;
extern cGameSentence2 GoalTeamLeadByThreeX;
extern cGameSentence2 GoalTeamLeadByTwoX;
extern cGameSentence2 GoalTeamOnAComebackX;
extern cGameSentence2 GoalTeamOTX;
extern cGameSentence2 GoalTeamStartOfGameX;
extern cGameSentence2 GoalTeamStartOfPeriodX;
extern cGameSentence2 GoalTeamThinkItsOverX;
extern cGameSentence2 GoalTeamTurnAroundNearEndX;
extern cGameSentence2 GoalTeamTurnAroundX;
extern cGameSentence2 GoalTeamTyingDyingSecondsX;
extern cGameSentence2 GoalTeamTyingEndOfGameX;
extern cGameSentence2 GoalTeamTyingX;
extern cGameSentence2 GoalTeamWinOTX;
extern cGameSentence2 GoalPlayerDeflection;
extern cGameSentence2 GoalPlayerWraparound;
extern cGameSentence2 GoalAnotherByPlayerX;
extern cGameSentence2 GoalPlayerEarlyOTX;
extern cGameSentence2 GoalPlayerOpeningX;
extern cGameSentence2 GoalPlayerOTX;
extern cGameSentence2 GoalPlayerPutTeamAheadByTwoX;
extern cGameSentence2 GoalPlayerPutTeamAheadX;
extern cGameSentence2 GoalPlayerPutTeamBackInGameX;
extern cGameSentence2 GoalPlayerStartOfGameX;
extern cGameSentence2 GoalPlayerStartOfPeriodX;
extern cGameSentence2 GoalPlayerTyingDyingSecondsX;
extern cGameSentence2 GoalPlayerTyingX;
extern cGameSentence2 GoalFirstLateInGameX;
extern cGameSentence2 GoalStartOfGameX;
extern cGameSentence2 GoalTyingAgainN;
extern cGameSentence2 GoalTyingAgainX;
extern cGameSentence2 GoalTyingEndOfGameX;
extern cGameSentence2 GoalTyingN;
extern cGameSentence2 GoalTyingX;
extern cGameSentence2 GoalWinOTX;

// Saves (ids 143-182)
extern cGameSentence2 SaveX;
extern cGameSentence2 SaveByGoalieX;
extern cGameSentence2 EasySaveX;
extern cGameSentence2 EasySaveByGoalieX;
extern cGameSentence2 GreatSaveByGoalieX;
extern cGameSentence2 GreatSaveComment;
extern cGameSentence2 GreatSaveX;
extern cGameSentence2 GoalieGreatSaveX;
extern cGameSentence2 GreatStickSaveX;
extern cGameSentence2 Save_StickX;
extern cGameSentence2 Save_GoalieStickX;
extern cGameSentence2 Save_GloveX;
extern cGameSentence2 Save_GoalieGloveX;
extern cGameSentence2 GoalieGreatGloveSaveX;
extern cGameSentence2 GreatGloveSaveByGoalieX;
extern cGameSentence2 GreatGloveSaveX;
extern cGameSentence2 GoalieGreatBlockerSaveX;
extern cGameSentence2 GreatBlockerSaveByGoalieX;
extern cGameSentence2 GreatBlockerSaveX;
extern cGameSentence2 Save_PadX;
extern cGameSentence2 Save_GoaliePadX;
extern cGameSentence2 GoalieGreatKickSaveX;
extern cGameSentence2 GreatKickSaveByGoalieX;
extern cGameSentence2 GreatKickSaveX;
extern cGameSentence2 GreatStackPadSaveX;
extern cGameSentence2 GreatDivingSaveByGoalieX;
extern cGameSentence2 GreatSprawlingSaveByGoalieX;
extern cGameSentence2 SaveAnotherX;
extern cGameSentence2 SaveAnotherByPlayerX;
extern cGameSentence2 Saves_LotsOfX;
extern cGameSentence2 Saves_GoalieLotsOfX;
// Nine DUO_ names close the save range. Seven have a counterpart without the prefix, as
// DUO_EasySaveX has EasySaveX; DUO_SaveDeflectionX and DUO_SaveWraparoundX have none, so the
// prefix cannot simply be stripped to find a plain version.
extern cGameSentence2 DUO_EasySaveX;
extern cGameSentence2 DUO_GreatBlockerSaveX;
extern cGameSentence2 DUO_SaveAnotherX;
extern cGameSentence2 DUO_Saves_LotsOfX;
extern cGameSentence2 DUO_Save_GloveX;
extern cGameSentence2 DUO_Save_PadX;
extern cGameSentence2 DUO_Save_StickX;
extern cGameSentence2 DUO_SaveDeflectionX;
extern cGameSentence2 DUO_SaveWraparoundX;

// Shots (ids 183-203)
extern cGameSentence2 HardShotComment;
extern cGameSentence2 HardShotX;
extern cGameSentence2 HardShotByPlayerX;
extern cGameSentence2 OneTimerShotByPlayerX;
extern cGameSentence2 OneTimerShotX;
extern cGameSentence2 PlayerHardShotX;
extern cGameSentence2 ShotByPlayerX;
extern cGameSentence2 SlapShotByPlayerX;
extern cGameSentence2 ShotX;
extern cGameSentence2 ShotPlayerDNN;
extern cGameSentence2 ShotPlayerDNX;
extern cGameSentence2 ShotPlayerUPN;
extern cGameSentence2 ShotPlayerUPX;
extern cGameSentence2 ShotNowPlayerUPN;
extern cGameSentence2 ShotNowPlayerDNN;
extern cGameSentence2 AnotherShotX;
extern cGameSentence2 ShotAnotherByPlayerX;
extern cGameSentence2 Shots_LotsOfX;
extern cGameSentence2 Shot_PlayerFromHotSpotN;
extern cGameSentence2 Shot_PlayerReboundN;
extern cGameSentence2 HeShootsX;

// Shots with their result (ids 204-240)
extern cGameSentence2 ShotSaveByGoalieX;
extern cGameSentence2 PlayerSaveByGoalieX;
extern cGameSentence2 GoalieSaveShotByPlayerX;
extern cGameSentence2 HardShotSaveByGoalieX;
extern cGameSentence2 ShotBlockedComment;
extern cGameSentence2 ShotCrossBarX;
extern cGameSentence2 ShotPostX;
extern cGameSentence2 ShotBlockedX;
extern cGameSentence2 ShotDeflectedX;
extern cGameSentence2 ShotMissedNetX;
extern cGameSentence2 ShotJustWideX;
extern cGameSentence2 ShotWideX;
extern cGameSentence2 ShotWayWideX;
extern cGameSentence2 ShotJustOverX;
extern cGameSentence2 ShotOverX;
extern cGameSentence2 ShotWayOverX;
extern cGameSentence2 ShotOutN;
extern cGameSentence2 ShotOutX;
extern cGameSentence2 ShotResultDeflectedOutComment;
extern cGameSentence2 ShotResultHitCrossBarX;
extern cGameSentence2 ShotResultHitPostComment;
extern cGameSentence2 ShotResultJustOverComment;
extern cGameSentence2 ShotResultJustOverX;
extern cGameSentence2 ShotResultJustWideX;
extern cGameSentence2 ShotResultOverOutComment;
extern cGameSentence2 ShotResultOverOutX;
extern cGameSentence2 ShotResultOverX;
extern cGameSentence2 ShotResultWayOverComment;
extern cGameSentence2 ShotResultWayWideComment;
extern cGameSentence2 ShotResultWayWideX;
extern cGameSentence2 ShotResultWideX;
extern cGameSentence2 ShotResultBlockedX;
extern cGameSentence2 BlockedAgainX;
extern cGameSentence2 ShotResultDeflectedX;
extern cGameSentence2 ShotResultMissedNetX;
extern cGameSentence2 ShotResultOutX;
extern cGameSentence2 ReboundX;

// Hits (ids 241-273)
extern cGameSentence2 HeHitBreakGlassX;
extern cGameSentence2 HeHitByPlayerBreakGlassN;
extern cGameSentence2 PlayerHitHimBreakGlassN;
extern cGameSentence2 HitBreakGlassComment;
extern cGameSentence2 HitBreakGlassX;
extern cGameSentence2 HitHimIntoBoardsByPlayerX;
extern cGameSentence2 BigHitIntoBoardsComment;
extern cGameSentence2 PlayerHitHimIntoBoardsX;
extern cGameSentence2 HitToIceComment;
extern cGameSentence2 HitHimToIceX;
extern cGameSentence2 HitHimToIceByPlayerX;
extern cGameSentence2 PlayerHitHimToIceX;
extern cGameSentence2 HitX;
extern cGameSentence2 BigHitByPlayerX;
extern cGameSentence2 BigHitOnHimByPlayerX;
extern cGameSentence2 BigHitOnHimComment;
extern cGameSentence2 PlayerBigHitOnHimX;
extern cGameSentence2 BigHitOnHimX;
extern cGameSentence2 BigHitComment;
extern cGameSentence2 BigHitX;
extern cGameSentence2 BothFallHitComment;
extern cGameSentence2 JustHitterFallsComment;
extern cGameSentence2 HitN;
extern cGameSentence2 HitOnHimN;
extern cGameSentence2 HitByPlayerN;
extern cGameSentence2 HitOnHimByPlayerN;
extern cGameSentence2 PlayerHitOnHimN;
extern cGameSentence2 AnotherHitX;
extern cGameSentence2 Hits_LotsOfX;
extern cGameSentence2 Hit_PlayerHitsGoalieN;
// These three repeat names from above with a CC_ prefix: BigHitComment, HitX and BigHitX exist as
// well. Dropping the prefix by accident still compiles and selects a different id.
extern cGameSentence2 CC_BigHitComment;
extern cGameSentence2 CC_HitX;
extern cGameSentence2 CC_BigHitX;

// Puck frozen (ids 274-276)
extern cGameSentence2 PuckFrozen;
extern cGameSentence2 PuckFrozen_Player;
extern cGameSentence2 PuckFrozen_PlayerPressure;

// Fights (colour) (ids 277-288)
extern cGameSentence2 Part1_FightIntro;
extern cGameSentence2 Part2_FightMismatch;
extern cGameSentence2 Part2_FightPlayerMismatch;
extern cGameSentence2 Part2_FightToughGuys;
extern cGameSentence2 Part2_FightWeaklings;
extern cGameSentence2 Part2_FightGeneric;
extern cGameSentence2 Fight_Player1PGiven;
extern cGameSentence2 Fight_Player2PGiven;
extern cGameSentence2 Fight_BackAndForth;
extern cGameSentence2 Fight_PlayerBackAndForth;
extern cGameSentence2 Fight_PlayerAboutToFall;
extern cGameSentence2 Fight_PlayerAboutWin;

// Goalie pulled (ids 289-291)
extern cGameSentence2 PullGoalieOnFly;
extern cGameSentence2 PullGoalieTeamOnFly;
extern cGameSentence2 PullGoaliePlayerOnFly;

// Penalties (colour) and time-out (ids 292-306)
extern cGameSentence2 CC_PenBad;
extern cGameSentence2 CC_PenBlatant;
extern cGameSentence2 CC_PenInOffZone;
extern cGameSentence2 CC_PenGood;
extern cGameSentence2 CC_PenOnPP;
extern cGameSentence2 CC_Pen2nd;
extern cGameSentence2 CC_Pen3rd;
extern cGameSentence2 CC_PenPlayerMany;
extern cGameSentence2 CC_PenTeamMany;
extern cGameSentence2 CC_PenHitGoalie;
extern cGameSentence2 CC_PenGoat;
extern cGameSentence2 CC_Pen5on3;
extern cGameSentence2 CC_PenBothTeamsMany;
extern cGameSentence2 CC_PenGeneric;
extern cGameSentence2 TeamTimeOut;

// Goal replays (colour) (ids 307-358)
extern cGameSentence2 CC_GoalReplay_Generic;
extern cGameSentence2 CC_GoalReplay_Short;
extern cGameSentence2 CC_GoalReplay_Breakaway;
extern cGameSentence2 CC_GoalReplay_GoalieGiveaway;
extern cGameSentence2 CC_GoalReplay_NoDefenders;
extern cGameSentence2 CC_GoalReplay_BadDefense;
extern cGameSentence2 CC_GoalReplay_GoalieDown;
extern cGameSentence2 CC_GoalReplay_GoalieMissedPoke;
extern cGameSentence2 CC_GoalReplay_GoalieNotInPos;
extern cGameSentence2 CC_GoalReplay_HatTrick;
extern cGameSentence2 CC_GoalReplay_InterceptedPass;
extern cGameSentence2 CC_GoalReplay_ShortSide;
extern cGameSentence2 CC_GoalReplay_BadAngle;
extern cGameSentence2 CC_GoalReplay_BlockerSideLow;
extern cGameSentence2 CC_GoalReplay_GloveSideHigh;
extern cGameSentence2 CC_GoalReplay_BlockerSideHigh;
extern cGameSentence2 CC_GoalReplay_OpenNet;
extern cGameSentence2 CC_GoalReplay_LotsPassing;
extern cGameSentence2 CC_GoalReplay_PowerPlayPoint;
extern cGameSentence2 CC_GoalReplay_PowerPlayOneTimer;
extern cGameSentence2 CC_GoalReplay_MultipleShots;
extern cGameSentence2 CC_GoalReplay_Turnover;
extern cGameSentence2 CC_GoalReplay_GreatPass;
extern cGameSentence2 CC_GoalReplay_PassCornerFront;
extern cGameSentence2 CC_GoalReplay_Backhand;
extern cGameSentence2 CC_GoalReplay_Deflection;
extern cGameSentence2 CC_GoalReplay_DefDeflection;
extern cGameSentence2 CC_GoalReplay_FakePassOnetimer;
extern cGameSentence2 CC_GoalReplay_FakeShot;
extern cGameSentence2 CC_GoalReplay_OutsideBlue;
extern cGameSentence2 CC_GoalReplay_PuckHitGoalie;
extern cGameSentence2 CC_GoalReplay_HardShot;
extern cGameSentence2 CC_GoalReplay_OnFire;
extern cGameSentence2 CC_GoalReplay_OneTimer;
extern cGameSentence2 CC_GoalReplay_Rebound;
extern cGameSentence2 CC_GoalReplay_Screen;
extern cGameSentence2 CC_GoalReplay_Goalie;
extern cGameSentence2 CC_GoalReplay_BigHit;
extern cGameSentence2 CC_GoalReplay_TiesGameLate;
extern cGameSentence2 CC_GoalReplay_OTWinner;
extern cGameSentence2 CC_GoalReplay_OTWinnerOT;
extern cGameSentence2 CC_GoalReplay_OTWinnerPoint;
extern cGameSentence2 CC_GoalReplay_OTWinnerDeflection;
extern cGameSentence2 CC_GoalReplay_EmptyNetGeneric;
extern cGameSentence2 CC_GoalReplay_EmptyNet;
extern cGameSentence2 CC_GoalReplay_EmptyNetLeadTwo;
extern cGameSentence2 CC_GoalReplay_PlayerSecond;
extern cGameSentence2 CC_GoalReplay_Insurance;
extern cGameSentence2 CC_GoalReplay_Post;
extern cGameSentence2 CC_GoalReplay_BadShooter;
extern cGameSentence2 CC_GoalReplay_StarPlayer;
extern cGameSentence2 CC_GoalReplay_OneTimerFace;

// Replays and highlights (ids 359-377)
extern cGameSentence2 ReplaySave_Player;
extern cGameSentence2 ReplayHit_Player;
extern cGameSentence2 ReplayPost_Player;
extern cGameSentence2 ReplaySaves_Player;
extern cGameSentence2 ReplayBothGoalieSaves;
extern cGameSentence2 ReplayTeamHits;
extern cGameSentence2 ReplayBothTeamHits;
extern cGameSentence2 GenericReplaySetupN;
extern cGameSentence2 HighlightSetup;
extern cGameSentence2 HighlightGTG;
extern cGameSentence2 HighlightTeamGWG;
extern cGameSentence2 HighlightPlayerGoal;
extern cGameSentence2 HighlightPlayer2ndGoal;
extern cGameSentence2 HighlightPlayerHatTrick;
extern cGameSentence2 HighlightPlayerManyGoals;
// Here the halves pair one to one, Part1_HLOTWinner with Part2_HLOTWinner and Part1_HLGWG with
// Part2_HLGWG. That differs from the fights, where one opening serves several second halves, so a
// helper written for one scheme does not carry over unchanged.
extern cGameSentence2 Part1_HLOTWinner;
extern cGameSentence2 Part2_HLOTWinner;
extern cGameSentence2 Part1_HLGWG;
extern cGameSentence2 Part2_HLGWG;

// Team story lines (ids 378-404)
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
extern cGameSentence2 CC_TeamStory_PPBad;
extern cGameSentence2 CC_TeamStory_PPGood;
extern cGameSentence2 CC_TeamStory_PenTrouble;
extern cGameSentence2 CC_TeamStory_HittingGood;
extern cGameSentence2 CC_TeamStory_GoalieChased;
extern cGameSentence2 CC_TeamStory_ShootingBad;
extern cGameSentence2 CC_TeamStory_ShootingGood;
extern cGameSentence2 CC_TeamStory_PassGood;
extern cGameSentence2 CC_TeamStory_PossGood;
extern cGameSentence2 CC_TeamStory_ControlGood;
extern cGameSentence2 CC_TeamStory_ControlBad;
extern cGameSentence2 CC_TeamStory_FaceoffsGood;
extern cGameSentence2 CC_TeamStory_Stoppages;

// Goalie story lines (ids 405-426)
extern cGameSentence2 CC_GStory_Bad;
extern cGameSentence2 CC_GStory_Lead_BreakawayGoal;
extern cGameSentence2 CC_GStory_Lead_Easy;
extern cGameSentence2 CC_GStory_Lead_BigEasy;
extern cGameSentence2 CC_GStory_Lead_Outshot;
extern cGameSentence2 CC_GStory_Lead_EarlyOutshot;
extern cGameSentence2 CC_GStory_Lead_NotOutshot;
extern cGameSentence2 CC_GStory_Lead_Average;
extern cGameSentence2 CC_GStory_Lead_Good;
extern cGameSentence2 CC_GStory_Lead_Great;
extern cGameSentence2 CC_GStory_Lead_Posts;
extern cGameSentence2 CC_GStory_Lead_MidShutout;
extern cGameSentence2 CC_GStory_Lead_LateShutout;
extern cGameSentence2 CC_GStory_Lead_BreakawayStop;
extern cGameSentence2 CC_GStory_Lead_BreakawayAll;
extern cGameSentence2 CC_GStory_Lead_Save;
extern cGameSentence2 CC_GStory_Trail_LateGood;
extern cGameSentence2 CC_GStory_Trail_Bad;
extern cGameSentence2 CC_GStory_Trail_BadGoal;
extern cGameSentence2 CC_GStory_Trail_Average;
extern cGameSentence2 CC_GStory_Trail_NotOutshot;
extern cGameSentence2 CC_GStory_Trail_BreakawayGoal;

// Player story lines (ids 427-450)
extern cGameSentence2 CC_PStory_GoAheadGoal;
extern cGameSentence2 CC_PStory_ThreePlusGoals;
extern cGameSentence2 CC_PStory_HatTrick;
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

// Possession, passing and shooting play-by-play (ids 451-516)
extern cGameSentence2 Stress_PlayerN;
extern cGameSentence2 PlayerPossessionDNN;
extern cGameSentence2 PlayerPossessionDNX;
extern cGameSentence2 PlayerPossessionUPN;
extern cGameSentence2 PlayerPossessionUPX;
extern cGameSentence2 NowPlayerPossessionUPN;
extern cGameSentence2 NowPlayerPossessionDNN;
extern cGameSentence2 Rebound_PlayerPicksUpN;
extern cGameSentence2 TeamPossessionN;
extern cGameSentence2 TeamPossessionGainedN;
extern cGameSentence2 PokecheckedN;
extern cGameSentence2 Chances_TeamLotsOfX;
extern cGameSentence2 Action_LotsOfX;
extern cGameSentence2 ScrambleInFrontX;
extern cGameSentence2 Scrambling_TeamX;
extern cGameSentence2 InDeepN;
// Spelled differently from its neighbours, so a text search for Possession does not find it.
// Callers have to use the name as it stands here.
extern cGameSentence2 PossesionCenterN;
extern cGameSentence2 BroughtInN;
extern cGameSentence2 Skate_PlayerWithItN;
extern cGameSentence2 Skate_PlayerWithPuckN;
extern cGameSentence2 NowPassBackToPlayerN;
extern cGameSentence2 NowPassOverToPlayerN;
extern cGameSentence2 NowPassToPlayerN;
extern cGameSentence2 NowPassUpToPlayerN;
// By and To are easy to mix up: PassBackByPlayerN and PassBackToPlayerN name opposite ends of a
// pass. The constructor takes separate positions for the giver and the receiver part, and a wrong
// choice here puts the wrong player in the sentence.
extern cGameSentence2 PassBackByPlayerN;
extern cGameSentence2 PassBackToPlayerN;
extern cGameSentence2 PassCrossIceByPlayerN;
extern cGameSentence2 PassCrossIceToPlayerN;
extern cGameSentence2 PassLongLeadByPlayerN;
extern cGameSentence2 PassLongLeadToPlayerN;
extern cGameSentence2 PassOverToPlayerN;
extern cGameSentence2 PassToPlayerN;
extern cGameSentence2 PassUpByPlayerN;
extern cGameSentence2 PassUpToPlayerN;
extern cGameSentence2 PlayerLongHardShotN;
extern cGameSentence2 PlayerOneTimerShotX;
extern cGameSentence2 PlayerPassBackToPlayerN;
extern cGameSentence2 PlayerPassOverToPlayerN;
extern cGameSentence2 PlayerPassToPlayerN;
extern cGameSentence2 PlayerPassUpToPlayerN;
extern cGameSentence2 PlayerPossessionGainedN;
extern cGameSentence2 PlayerPossessionN;
extern cGameSentence2 PlayerShotN;
extern cGameSentence2 PlayerShotX;
extern cGameSentence2 PlayerSlapShotX;
extern cGameSentence2 PlayerWeakShotN;
extern cGameSentence2 PlayerWristShotX;
extern cGameSentence2 HePassBackToPlayerN;
extern cGameSentence2 HePassOverToPlayerN;
extern cGameSentence2 HePassToPlayerN;
extern cGameSentence2 HePassUpToPlayerN;
extern cGameSentence2 HePassAheadN;
extern cGameSentence2 HePassAheadX;
extern cGameSentence2 HePassBackN;
// HePassedInFrontN and HePassInFrontN, two letters apart, are both real entries with separate
// histories.
extern cGameSentence2 HePassedInFrontN;
extern cGameSentence2 HePassInFrontN;
extern cGameSentence2 HePassOverN;
extern cGameSentence2 PassAheadN;
extern cGameSentence2 PassAheadX;
extern cGameSentence2 PassBackN;
extern cGameSentence2 PassBackX;
extern cGameSentence2 PassInFrontN;
extern cGameSentence2 PassOverN;
extern cGameSentence2 PassOverX;
extern cGameSentence2 Pass_PlayerOffTheBoardsN;
extern cGameSentence2 Pass_PlayerSaucerN;

// Clears and dump-ins (ids 517-522)
extern cGameSentence2 ClearDownN;
extern cGameSentence2 ClearDownX;
extern cGameSentence2 ClearOutN;
extern cGameSentence2 ClearOutX;
extern cGameSentence2 DumpInN;
extern cGameSentence2 DumpIn_PlayerOffensiveN;

// Fights (play-by-play) (ids 523-537)
extern cGameSentence2 FightBothPlayersAboutToFallN;
extern cGameSentence2 FightCloseFightN;
extern cGameSentence2 FightDescGeneralN;
extern cGameSentence2 FightDescHaHaN;
extern cGameSentence2 FightDescUnevenN;
extern cGameSentence2 FightEndNoClearWinningN;
extern cGameSentence2 FightIntroN;
extern cGameSentence2 FightPlayerAboutToFallN;
extern cGameSentence2 FightPlayerFallN;
extern cGameSentence2 FightPunchLandedX;
extern cGameSentence2 Fight_PlayerClearLoserN;
extern cGameSentence2 Fight_PlayerClearWinnerX;
extern cGameSentence2 Fight_PlayerCloseLoserN;
extern cGameSentence2 Fight_PlayerCloseWinnerX;
extern cGameSentence2 Fight_PlayerDemolishedX;

// Great plays, open net, faceoffs (ids 538-547)
extern cGameSentence2 GreatMoveN;
extern cGameSentence2 GreatMoveX;
extern cGameSentence2 GreatPlayN;
extern cGameSentence2 GreatPlayX;
extern cGameSentence2 NetWideOpenN;
extern cGameSentence2 NetWideOpenX;
extern cGameSentence2 PlayerWinsDrawN;
extern cGameSentence2 PlayerWinsDrawX;
extern cGameSentence2 TeamWinsDrawN;
extern cGameSentence2 TeamWinsDrawX;

// Mid-period remarks in two parts (ids 548-620)
extern cGameSentence2 Part1_EarlyPeriodOne;
extern cGameSentence2 Part1_MidPeriodOne;
extern cGameSentence2 Part1_LatePeriodOne;
extern cGameSentence2 Part1_EarlyPeriodTwo;
extern cGameSentence2 Part1_MidPeriodTwo;
extern cGameSentence2 Part1_LatePeriodTwo;
extern cGameSentence2 Part1_EarlyPeriodThree;
extern cGameSentence2 Part1_MidPeriodThree;
extern cGameSentence2 Part1_LatePeriodThree;
extern cGameSentence2 Part2_MPNoScoreP1;
extern cGameSentence2 Part2_MPNoScoreP2;
extern cGameSentence2 Part2_MPNoScoreP3b;
extern cGameSentence2 Part2_MPLowScoreP1;
extern cGameSentence2 Part2_MPLowScoreP2b;
extern cGameSentence2 Part2_MPTie;
// Ten entries numbered 0 to 9, besides the plain Part2_MPTie. They are separate objects and not an
// array, so a number selects one through a table or a switch, and a value above 9 has to be caught
// first and sent to an entry without a number.
extern cGameSentence2 Part2_MPTie0;
extern cGameSentence2 Part2_MPTie1;
extern cGameSentence2 Part2_MPTie2;
extern cGameSentence2 Part2_MPTie3;
extern cGameSentence2 Part2_MPTie4;
extern cGameSentence2 Part2_MPTie5;
extern cGameSentence2 Part2_MPTie6;
extern cGameSentence2 Part2_MPTie7;
extern cGameSentence2 Part2_MPTie8;
extern cGameSentence2 Part2_MPTie9;
extern cGameSentence2 Part2_MPHighScoreP1;
extern cGameSentence2 Part2_MPHighScoreP2b;
extern cGameSentence2 Part2_MPPenaltiesP1;
extern cGameSentence2 Part2_MPPenaltiesP2b;
extern cGameSentence2 Part2_MPFights;
extern cGameSentence2 Part2_MPHitsP1;
extern cGameSentence2 Part2_MPHitsP2b;
extern cGameSentence2 Part2_MPSeeSawP1;
extern cGameSentence2 Part2_MPSeeSawP2b;
extern cGameSentence2 Part2_MPLeadOne;
extern cGameSentence2 Part2_MPLeadTwo;
extern cGameSentence2 Part2_MPLeadThree;
extern cGameSentence2 Part2_MPLeadBig;
extern cGameSentence2 Part2_MPTeamDominant;
extern cGameSentence2 Part2_MPTeamStruggling;
// The plain Lead names above and these TeamLead names cover the same margins, one, two, three and
// big, as separate entries. Variants such as Late, Erode and Comeback do not exist for every
// margin: there is no Part2_MPTeamLeadThreeComeback, for example.
extern cGameSentence2 Part2_MPTeamLeadOne;
extern cGameSentence2 Part2_MPTeamLeadOneComeback;
extern cGameSentence2 Part2_MPTeamLeadOneErode;
extern cGameSentence2 Part2_MPTeamLeadOneLate;
extern cGameSentence2 Part2_MPTeamLeadTwo;
extern cGameSentence2 Part2_MPTeamLeadTwoErode;
extern cGameSentence2 Part2_MPTeamLeadTwoLate;
extern cGameSentence2 Part2_MPTeamLeadThree;
extern cGameSentence2 Part2_MPTeamLeadThreeErode;
extern cGameSentence2 Part2_MPTeamLeadThreeLate;
extern cGameSentence2 Part2_MPTeamLeadBig;
extern cGameSentence2 Part2_MPTeamTrailOne;
extern cGameSentence2 Part2_MPTeamTrailOneComeback;
extern cGameSentence2 Part2_MPTeamTrailTwo;
extern cGameSentence2 Part2_MPTeamTrailTwoLate;
extern cGameSentence2 Part2_MPTeamTrailTwoComeback;
extern cGameSentence2 Part2_MPTeamTrailThree;
extern cGameSentence2 Part2_MPTeamTrailThreeLate;
extern cGameSentence2 Part2_MPTeamTrailThreeComeback;
extern cGameSentence2 Part2_MPTeamTrailBig;
extern cGameSentence2 Part2_MPTeamLeadGoodGoalie;
extern cGameSentence2 Part2_MPTeamTrailGoodGoalie;
extern cGameSentence2 Part2_MPTeamBadGoalie;
extern cGameSentence2 Part2_MPTeamTrailPPGoal;
extern cGameSentence2 Part2_MPTeamLeadPPGoal;
extern cGameSentence2 Part2_MPTeamLeadPenalties;
extern cGameSentence2 Part2_MPTeamLeadShots;
extern cGameSentence2 Part2_MPTeamTrailShots;
extern cGameSentence2 Part2_MPTeamLeadHits;
extern cGameSentence2 Part2_MPTeamTrailHits;
extern cGameSentence2 Part2_MPTeamLeadPossession;
extern cGameSentence2 Part2_MPTeamTrailPossession;
extern cGameSentence2 Part2_MPTeamTrailOutShooting;

// Sign-off and star of the game (ids 621-641)
extern cGameSentence2 EndGameSignOffN;
// A single opening for 19 second halves. As each entry keeps its own rotation, the opening moves
// on to its next alternatives each time a star is announced, whichever second half follows it.
extern cGameSentence2 Part1_GameStarGenIntro;
extern cGameSentence2 Part2_GameStarDefault;
extern cGameSentence2 Part2_GameStarOTGoal;
extern cGameSentence2 Part2_GameStarScoredLate;
extern cGameSentence2 Part2_GameStarAssistOnWinner;
extern cGameSentence2 Part2_GameStarHatTrick;
extern cGameSentence2 Part2_GameStarGoalFight;
extern cGameSentence2 Part2_GameStarGoalHits;
extern cGameSentence2 Part2_GameStarAssists;
extern cGameSentence2 Part2_GameStarFightWin;
extern cGameSentence2 Part2_GameStarShutOut;
extern cGameSentence2 Part2_GameStarGoalieGoodWin;
extern cGameSentence2 Part2_GameStarGoalieGoodLoss;
extern cGameSentence2 Part2_GameStarManyShots;
extern cGameSentence2 Part2_GameStarManyGoals;
extern cGameSentence2 Part2_GameStarOffensiveStar;
extern cGameSentence2 Part2_GameStarSkaterGoodLost;
extern cGameSentence2 Part2_GameStarSkaterDefensive;
extern cGameSentence2 Part2_GameStarPPGoals;
extern cGameSentence2 Part2_GameStarGoalsMarginVic;

// End-of-period and end-of-game summaries (ids 642-669)
extern cGameSentence2 EndOfPeriod1_Tie;
extern cGameSentence2 EndOfPeriod1_HiScoreTeamLeadByOneGoal;
extern cGameSentence2 EndOfPeriod1_HiScoreTeamLeadByOverFiveGoals;
extern cGameSentence2 EndOfPeriod1_HiScoreTeamLeadByThreeToFiveGoals;
extern cGameSentence2 EndOfPeriod1_HiScoreTeamLeadByTwoGoals;
extern cGameSentence2 EndOfPeriod1_HiScoreTeamLosingByOneGoal;
extern cGameSentence2 EndOfPeriod1_HiScoreTeamLosingByOverFiveGoals;
extern cGameSentence2 EndOfPeriod1_HiScoreTeamLosingByThreeToFiveGoals;
extern cGameSentence2 EndOfPeriod1_HiScoreTeamLosingByTwoGoals;
extern cGameSentence2 EndOfPeriod1_LowScoreTeamLeadByOneGoal;
extern cGameSentence2 EndOfPeriod1_LowScoreTeamLeadByTwoGoals;
extern cGameSentence2 EndOfPeriod1_LowScoreTeamLosingByOneGoal;
extern cGameSentence2 EndOfPeriod1_LowScoreTeamLosingByTwoGoals;
extern cGameSentence2 EndOfPeriod2_Tie;
extern cGameSentence2 EndOfPeriod2_HiScoreTeamLeadByOneGoal;
extern cGameSentence2 EndOfPeriod2_HiScoreTeamLeadByOverFiveGoals;
extern cGameSentence2 EndOfPeriod2_HiScoreTeamLeadByTwoGoals;
// In period two the leading side has TwoToFive where the trailing side has ThreeToFive, and
// LeadByTwoGoals exists beside it. Replacing the 1 in a period one name with a 2 therefore does
// not always give a name that exists.
extern cGameSentence2 EndOfPeriod2_HiScoreTeamLeadByTwoToFiveGoals;
extern cGameSentence2 EndOfPeriod2_HiScoreTeamLosingByOneGoal;
extern cGameSentence2 EndOfPeriod2_HiScoreTeamLosingByOverFiveGoals;
extern cGameSentence2 EndOfPeriod2_HiScoreTeamLosingByThreeToFiveGoals;
extern cGameSentence2 EndOfPeriod2_HiScoreTeamLosingByTwoGoals;
extern cGameSentence2 EndOfPeriod2_LowScoreTeamLeadByOneGoal;
extern cGameSentence2 EndOfPeriod2_LowScoreTeamLeadByTwoGoals;
extern cGameSentence2 EndOfPeriod2_LowScoreTeamLosingByOneGoal;
extern cGameSentence2 EndOfPeriod2_LowScoreTeamLosingByTwoGoals;
// The last two ties drop the Of that the names above contain. For period three and the end of the
// game this group holds the tie alone, with no entries by margin.
extern cGameSentence2 EndPeriod3_Tie;
extern cGameSentence2 EndGame_Tie;

// Style of play (ids 670-674)
extern cGameSentence2 StyleOfPlay_TeamNegativeDefense;
extern cGameSentence2 StyleOfPlay_TeamNegativeOffense;
extern cGameSentence2 StyleOfPlay_TeamPlayingWell;
extern cGameSentence2 StyleOfPlay_TeamPositiveDefense;
extern cGameSentence2 StyleOfPlay_TeamPositiveOffense;

// Trophy cinematics, killing time, penalty calls, power play, shootout (ids 675-711)
extern cGameSentence2 FranchiseNIS_TeamReceiveTrophyN;
extern cGameSentence2 FranchiseNIS_TeamWinN;
extern cGameSentence2 FranchiseVelmontCupNIS_TeamWinWrapUpN;
extern cGameSentence2 FranchiseVelmontCupNIS_TeamWinN;
extern cGameSentence2 KillingTime_TeamPenaltyKillN;
extern cGameSentence2 KillingTime_TeamN;
extern cGameSentence2 DunmarCupNIS_Pose_NOSN;
extern cGameSentence2 DunmarCupNIS_TeamWinN;
extern cGameSentence2 Penalty_TeamForDelayedN;
extern cGameSentence2 Penalty_FightFatiguedPlayerToBenchN;
extern cGameSentence2 Penalty_AtWhistle;
extern cGameSentence2 Penalty_AfterDelay;
// Six openings name the offence and nine second halves follow, which allows up to 54 pairings from
// 15 entries. The second half is where the situation comes in, so adding an offence takes one new
// opening and no new second half.
extern cGameSentence2 Part1_PenRoughing;
extern cGameSentence2 Part1_PenInterference;
extern cGameSentence2 Part1_PenCrosschecking;
extern cGameSentence2 Part1_PenBoarding;
extern cGameSentence2 Part1_PenCharging;
extern cGameSentence2 Part1_PenGInterference;
extern cGameSentence2 Part2_PenTeam2ManAdv;
extern cGameSentence2 Part2_PenPlayer;
extern cGameSentence2 Part2_PenOT;
extern cGameSentence2 Part2_PenTeamOT;
extern cGameSentence2 Part2_Pen2ManAdv;
extern cGameSentence2 Part2_PenFirstPP;
extern cGameSentence2 Part2_PenLots;
extern cGameSentence2 Part2_PenHitGoalie;
extern cGameSentence2 Part2_PenGeneric;
extern cGameSentence2 Powerplay_TeamEndingN;
extern cGameSentence2 Powerplay_TeamStartingN;
extern cGameSentence2 Powerplay_StartingN;
extern cGameSentence2 Shootout_TeamWinN;
extern cGameSentence2 Shootout_IntroN;
extern cGameSentence2 Shootout_StartN;
extern cGameSentence2 VelmontCupNIS_TeamWinN;
extern cGameSentence2 TeamVelmontCupNIS_TeamWinWrapUpN;
extern cGameSentence2 VelmontCupNIS_WinShakeHandsN;
// The list ends here. A sentence added at the end would take id 712, raise NUM_BROADCAST_SENTENCES
// to 713 and be defined after the present last entry, so that the list stays in id order.
// Inserting one in the middle would shift the ids behind it, and each of those must still match
// its index in the speech header.
extern cGameSentence2 FranchiseVelmontCupNIS_WinShakeHandsN;
