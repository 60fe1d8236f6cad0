/*
 * Builds the catalogue of everything the broadcast commentator can say, as file-scope objects that
 * are constructed at start-up and link themselves into ResourceSentenceList in the order they
 * stand here. An entry holds no speech, only an id, topic bits, an intensity and the positions of
 * the names and rotating parts within the sentence. cBroadcastBase::NewSentence copies an entry
 * when it is to be queued, SelectSentence matches the copy by its topic bits, and the copy points
 * back to the entry, where its history is kept. The list has to be defined before the first entry,
 * and ids have to follow table order.
 */
#include "Global/src/sound/BroadcastSentences.h"

// Objects of one source file are initialised from top to bottom, so the list is ready when the
// first entry's constructor adds itself. Defined below the table, it would still be unconstructed
// when the entries link into it. Destruction runs the other way round: the last entry goes first
// and the list goes after all of them. This table's entries stand in the list from id 0 to id 711.
bList ResourceSentenceList;

// Takes the columns in table order. Part numbers count from 0, and -1 means the sentence has no
// such part. PlayerInAllAloneX with 0, -1, 1, -1, 0, 2 reads: part 0 is the giver's name, there is
// no receiver, part 1 rotates, there is no second rotating part, part 0 is the name to remember,
// and the reading is excited. No column is checked against another or against the recorded
// sentence, so a wrong number is not caught here.
cGameSentence2::cGameSentence2(unsigned id, int type, int giverPart, int receiverPart, int varyAPart, int varyBPart,
                               int namePart, int intensity, const char* name)
{
    SetId(id);
    // The speaker reads this field as topic bits: SelectSentence tests it with masks, after a cast
    // to unsigned. Several bits may be set, and a request by topic accepts an entry that carries
    // more bits than were asked for, as long as none of the extra ones is excluded.
    m_nLastActionType = type;
    // The part columns say where a name is spoken, not whose name it is. The identity belongs to
    // the queued copy: AddPBPSentenceWithTeamName, for example, writes the team's nicknameID into
    // the copy's m_nLastActionGiver, and the entry here stays as it is.
    m_nLastActionGiverPartNum = giverPart;
    m_nLastActionReceiverPartNum = receiverPart;
    m_nLastVaryAPartNum = varyAPart;
    m_nLastVaryBPartNum = varyBPart;
    // The remembered part usually repeats the giver's or the receiver's position. It is what lets
    // a later line say "he": ChooseNext asks for a pronoun line only when the last name said is
    // that of the player concerned.
    m_nLastNamePartNum = namePart;
    // SelectSentence does not look at the intensity; priority, topics and history decide there.
    // Between the two readings of an N/X pair the choice therefore has to be made by whoever
    // queues the sentence.
    m_nIntensity = intensity;
    m_szName = name;
    // An entry is its own static sentence. NewSentence sets this pointer on a copy only if it
    // finds it null, so copies of an entry lead back to the entry itself and share one history.
    // Without that, every fresh copy would look as if it had never been said, and the rule against
    // repetition would have nothing to work on.
    m_pSentenceStatic = this;
    // Only a starting value: NewSentence gives each copy the volume it was called with.
    m_fPlayVolume = 1.0f;
    // The marks have to be set before AddTail. Set afterwards, they would overwrite the real links
    // and cut the entry out of the list.
    Next = Prev = bNode::Marker(bNode::MARKER_CONSTRUCTED);
    // The list holds the entry itself, not a copy. That works because the entries are file-scope
    // objects, which keep their address until the program ends.
    ResourceSentenceList.AddTail(this);
}

// The entries are static: nothing to free, only the links marked so that a
// late walk of the list stands out.
cGameSentence2::~cGameSentence2() { MarkDestroyed(); }

// One row per sentence of the broadcast speech header, in its order: the row's
// position is the sentence's id. Columns: id, topic bits, then the part that
// names the one who acted (giver), the one acted upon (receiver), the first and
// second rotating parts, the part remembered as the last name said (-1 = none),
// and the intensity (2 = excited; the X member of an N/X pair).

// Chances in front of the net and breakaways. The player's name comes first where the call has one.
cGameSentence2 InAllAloneX        (  0, SENTENCE_CHANCE, -1, -1,  0, -1, -1, 2, "");
// The shape of a line that names nobody: part 0 rotates and the giver, receiver and
// remembered-name columns are all -1. A player set on the copy has no part to be spoken in, so
// this shape suits moments when the player is unknown or was just named.
cGameSentence2 InFrontOfNetX      (  1, SENTENCE_CHANCE, -1, -1,  0, -1, -1, 2, "");
cGameSentence2 AloneInFrontOfNetX (  2, SENTENCE_CHANCE, -1, -1,  0, -1, -1, 2, "");
// The shape of a line that opens with a player: his name is part 0, the rotating words are part 1,
// and part 0 is remembered. A sentence with "by" in its name mostly turns this round, with the
// rotating words as part 0 and the player as part 1.
cGameSentence2 PlayerInAllAloneX  (  3, SENTENCE_CHANCE,  0, -1,  1, -1,  0, 2, "");
cGameSentence2 PlayerInFrontOfNetX(  4, SENTENCE_CHANCE,  0, -1,  1, -1,  0, 2, "");
// An N/X pair: this entry and the next differ only in id and in intensity, 1 against 2. The topic
// bits are the same, so a request by topic can return either if both are queued.
cGameSentence2 NowInFrontN        (  5, SENTENCE_CHANCE, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 NowInFrontX        (  6, SENTENCE_CHANCE, -1, -1,  0, -1, -1, 2, "");
cGameSentence2 BreakawayOTX       (  7, SENTENCE_CHANCE, -1, -1,  0, -1, -1, 2, "");

// Match opening, period openings and ends, game end, pause, names. The score-situation openings speak the
// team they are about; the game-end calls name the winner, then the loser. `MatchUpTonight` remembers its
// middle part as the name, which is no giver's, so saying it clears the last name said.
cGameSentence2 MatchUpTonight                          (  8, SENTENCE_GENERAL, -1, -1,  2, -1,  1, 1, "");
// Part 0 is a name filled through the giver column although nobody acts here, and no part rotates.
// The name is not marked to be remembered either, so it is not one a pronoun line could refer to.
cGameSentence2 WelcomeToVenueN                         (  9, SENTENCE_GENERAL,  0, -1, -1, -1, -1, 1, "");
// From here to id 15 the openings name nobody. Their variety comes from rotating part 0 alone.
cGameSentence2 WelcomeGeneric                          ( 10, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 IntroGameSetUpGeneralN                  ( 11, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 IntroGamePreFaceOffN                    ( 12, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 IntroGameFaceOffN                       ( 13, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 IntroPeriodTwoN                         ( 14, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 IntroPeriodTwoTiedGameN                 ( 15, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
// The shape of a line about a team: the team's name is part 0, the rotating words are part 1, and
// the remembered-name column stays at -1. A pronoun line speaks of a player, so a team's name is
// not kept for one to follow.
cGameSentence2 IntroPeriodTwoTeamDownByMoreThanThreeN  ( 16, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
// The margins do not run in numeric order: after "more than three" at 16 come one at 17, three at
// 18 and two at 19, and the leads repeat that order from 20 to 23. An id worked out by adding the
// margin to a base would land on the wrong sentence.
cGameSentence2 IntroPeriodTwoTeamDownByOneN            ( 17, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 IntroPeriodTwoTeamDownByThreeN          ( 18, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 IntroPeriodTwoTeamDownByTwoN            ( 19, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 IntroPeriodTwoTeamLeadByMoreThanThreeN  ( 20, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 IntroPeriodTwoTeamLeadByOneN            ( 21, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 IntroPeriodTwoTeamLeadByThreeN          ( 22, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 IntroPeriodTwoTeamLeadByTwoN            ( 23, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 IntroPeriodThreeN                       ( 24, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 IntroPeriodThreeOneGoalDifferenceN      ( 25, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
// The third period does not follow the order of the second. One goal down is 17 there and 26 here,
// nine apart, while three goals down is 18 there and 29 here, eleven apart. There is no fixed step
// from one period's opening to the other's.
cGameSentence2 IntroPeriodThreeTeamDownByOneN          ( 26, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 IntroPeriodThreeTeamLeadByOneN          ( 27, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 IntroPeriodThreeTeamDownByMoreThanThreeN( 28, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 IntroPeriodThreeTeamDownByThreeN        ( 29, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 IntroPeriodThreeTeamDownByTwoN          ( 30, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 IntroPeriodThreeTeamLeadByMoreThanThreeN( 31, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 IntroPeriodThreeTeamLeadByThreeN        ( 32, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 IntroPeriodThreeTeamLeadByTwoN          ( 33, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
// The openings from 34 to 37 name nobody, whatever the score. A further one of this family,
// IntroPeriodMoreThanTwoOTN, stands apart at 53, so the family is not one closed range of ids.
cGameSentence2 IntroPeriodOTN                          ( 34, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 IntroPeriodTwoOTN                       ( 35, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 IntroPeriodThreeOTN                     ( 36, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 IntroPeriodMoreThanThreeOTN             ( 37, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
// The general end of a period comes first, at 38, followed by the numbered periods from 39 to 41.
// Period n is therefore at 38 + n: period 2 gives 40, EndPeriodTwoN.
cGameSentence2 EndPeriodN                              ( 38, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 EndPeriodOneN                           ( 39, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 EndPeriodTwoN                           ( 40, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 EndPeriodThreeN                         ( 41, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 EndPeriodOTGameContinuesN               ( 42, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 EndGame                                 ( 43, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 EndGameFirstToSevenN                    ( 44, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
// Two names in one line: the giver is part 0, the rotating words are part 1 and the receiver is
// part 2. The winner has to be set as the giver and the loser as the receiver; exchanged, the
// sentence would be spoken just as smoothly with the wrong result. The next three entries have the
// same columns. Neither name is remembered.
cGameSentence2 EndGameArcadeWinN                       ( 45, SENTENCE_GENERAL,  0,  2,  1, -1, -1, 1, "");
cGameSentence2 EndGameWinCloseN                        ( 46, SENTENCE_GENERAL,  0,  2,  1, -1, -1, 1, "");
cGameSentence2 EndGameWinNotCloseN                     ( 47, SENTENCE_GENERAL,  0,  2,  1, -1, -1, 1, "");
cGameSentence2 EndGameWinN                             ( 48, SENTENCE_GENERAL,  0,  2,  1, -1, -1, 1, "");
cGameSentence2 EndOfGame_NCOM                          ( 49, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
// The excited partner of this line is not the next entry: PauseReturnGameN at 51 comes between it
// and PauseGameX at 52.
cGameSentence2 PauseGameN                              ( 50, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 PauseReturnGameN                        ( 51, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 PauseGameX                              ( 52, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 2, "");
cGameSentence2 IntroPeriodMoreThanTwoOTN               ( 53, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 IntroPeriodTwoOneGoalDiffN              ( 54, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
// Nothing but a name: part 0 is the giver and no part rotates, so two uses differ only in the name
// filled in. The name is not remembered, though it is a player's, and the intensity is 1 in spite
// of the letters at the end.
cGameSentence2 PlayerFullNameXX                        ( 55, SENTENCE_GENERAL,  0, -1, -1, -1, -1, 1, "");
cGameSentence2 TeamNameAnnounce                        ( 56, SENTENCE_GENERAL,  0, -1, -1, -1, -1, 1, "");
// Both cup lines use the team shape, with the winner as the giver in part 0. They differ in id
// alone, so the right cup has to be picked before the sentence is queued.
cGameSentence2 TeamDunmarCupWinN                       ( 57, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 TeamVelmontCupWinN                      ( 58, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");

// Stoppages: icing, offside, puck out of play.
cGameSentence2 Icing             ( 59, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Icing_Another     ( 60, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
// The one stoppage call in this group with a name in it. The player is part 0 and is remembered,
// while the other icing calls leave the last name untouched by any name of their own.
cGameSentence2 Icing_Player      ( 61, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 Offside           ( 62, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 OffsideAtLine     ( 63, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Offside_Another   ( 64, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Offside_PP        ( 65, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Offside_PPBad     ( 66, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 OffsidePass       ( 67, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 OffsidePass_Far   ( 68, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 PuckOutOfPlayN    ( 69, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
// The only excited reading among the stoppages; the rest, id 69 included, have intensity 1.
cGameSentence2 PuckOutOfPlayX    ( 70, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 2, "");
// The three CC_ entries carry the same general bit as the calls above them. Topic matching cannot
// tell the two kinds apart, so any preference between them has to come from the priority given to
// the queued copy.
cGameSentence2 CC_Icing_Pressure ( 71, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_Offside_PP     ( 72, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_OffsidePass_Far( 73, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");

// Give-aways, turnovers, steals and interceptions. Three give-away calls carry the give-away bit alone; the
// two turnover calls add possession to it, so that a possession request can find them too; the named
// give-away call with an excited reading and the comment are general remarks. A player whose pass is
// intercepted is still a pass call, so that the pass-kind requests can find it.
cGameSentence2 GiveAwayByPlayerN       ( 74, SENTENCE_GIVEAWAY,                        1, -1,  0, -1,  1, 1, "");
cGameSentence2 GiveAwayByPlayerX       ( 75, SENTENCE_GENERAL,                        -1, -1,  0, -1, -1, 2, "");
cGameSentence2 GiveAwayComment         ( 76, SENTENCE_GENERAL,                        -1, -1,  0, -1, -1, 1, "");
// This entry and the next are a plain N/X pair with the give-away bit alone. A possession request
// does not find them; the two turnover calls that follow are the ones that answer both.
cGameSentence2 GiveAwayN               ( 77, SENTENCE_GIVEAWAY,                       -1, -1,  0, -1, -1, 1, "");
cGameSentence2 GiveAwayX               ( 78, SENTENCE_GIVEAWAY,                       -1, -1,  0, -1, -1, 2, "");
// A request succeeds when all its bits are present. Asking for possession alone finds this entry,
// and so does asking for give-aways alone; asking for both together finds the two turnover calls
// but not GiveAwayN.
cGameSentence2 TurnOverN               ( 79, SENTENCE_POSSESSION | SENTENCE_GIVEAWAY, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 TurnOverX               ( 80, SENTENCE_POSSESSION | SENTENCE_GIVEAWAY, -1, -1,  0, -1, -1, 2, "");
// The player who takes the puck is the giver, spoken as part 1 after the rotating opening. He is
// also the name remembered, so a following line about him can leave his name out.
cGameSentence2 StolenByPlayerN         ( 81, SENTENCE_STEAL,                           1, -1,  0, -1,  1, 1, "");
// In the four calls of this kind the giver is the one who intercepts, not the one who passed. The
// first two speak his name as part 1, the other two name nobody; each two form an N/X pair.
cGameSentence2 PassInterceptedByPlayerN( 82, SENTENCE_INTERCEPTED,                     1, -1,  0, -1,  1, 1, "");
cGameSentence2 PassInterceptedByPlayerX( 83, SENTENCE_INTERCEPTED,                     1, -1,  0, -1,  1, 2, "");
cGameSentence2 PassInterceptedN        ( 84, SENTENCE_INTERCEPTED,                    -1, -1,  0, -1, -1, 1, "");
cGameSentence2 PassInterceptedX        ( 85, SENTENCE_INTERCEPTED,                    -1, -1,  0, -1, -1, 2, "");
// Here the giver changes sides: he is the passer, named first in part 0 and remembered. A copy
// filled for PassInterceptedByPlayerN cannot simply be turned into this one, since the giver would
// then be the wrong player.
cGameSentence2 PlayerPassInterceptedN  ( 86, SENTENCE_PASS,                            0, -1,  1, -1,  0, 1, "");
cGameSentence2 PlayerPassInterceptedX  ( 87, SENTENCE_PASS,                            0, -1,  1, -1,  0, 2, "");

// Goal calls: a goal is the result of a shot.
cGameSentence2 GoalN        ( 88, SENTENCE_RESULT | SENTENCE_GOAL, -1, -1,  0, -1, -1, 1, "");
// Scorer first: part 0 is the name and part 1 rotates. GoalByPlayerX at 92 says the same the other
// way round, with the rotating words as part 0 and the scorer as part 1. Both remember the scorer,
// so the context lines that may follow know he has been named.
cGameSentence2 PlayerGoalX  ( 89, SENTENCE_RESULT | SENTENCE_GOAL,  0, -1,  1, -1,  0, 2, "");
cGameSentence2 GoalX        ( 90, SENTENCE_RESULT | SENTENCE_GOAL, -1, -1,  0, -1, -1, 2, "");
// The goal calls all carry the result bit together with the goal bit. A request for a shot's
// result alone is therefore answered by a goal as well, while a request that adds the goal bit
// leaves out saves and misses.
cGameSentence2 GoalOT       ( 91, SENTENCE_RESULT | SENTENCE_GOAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 GoalByPlayerX( 92, SENTENCE_RESULT | SENTENCE_GOAL,  1, -1,  0, -1,  1, 2, "");
cGameSentence2 TheyScoreXX  ( 93, SENTENCE_RESULT | SENTENCE_GOAL, -1, -1,  0, -1, -1, 2, "");

// Goal context: the score situation, the time of the game, the scorer. Team lines name the team first,
// scorer lines the player first (remembered, so that the next call does not name him again).
cGameSentence2 GoalPlayerPutTeamAheadN              ( 94, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1,  0, 1, "");
// A team line inside a group that also has player lines. The giver has to be the team here and the
// scorer in the line before it, although both put their name in part 0; the columns differ only in
// that the team is not remembered.
cGameSentence2 GoalTeamAnotherByTeamX               ( 95, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1, -1, 2, "");
cGameSentence2 GoalTeamBackToBackGoalDifferentTeamsX( 96, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1, -1, 2, "");
// Names nobody, like 98 and 102 to 104. The entries from 99 to 101, which lie between them, do
// name a team, so the shape has to be read row by row.
cGameSentence2 GoalDyingSecondsGoAheadAwayN         ( 97, SENTENCE_GOAL_CONTEXT, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 GoalItsOverN                         ( 98, SENTENCE_GOAL_CONTEXT, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 GoalLeadByMoreThanThreeN             ( 99, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1, -1, 1, "");
// The visiting and the home side have separate sentences for the same score. Which one is right
// depends on the side, and the topic bits do not show it, so the caller has to decide before
// queueing.
cGameSentence2 GoalLosingByMoreThanThreeAwayN       (100, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 GoalLosingByMoreThanThreeHomeN       (101, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 GoalPastItsOverGoalN                 (102, SENTENCE_GOAL_CONTEXT, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 GoalSeeSawBattleN                    (103, SENTENCE_GOAL_CONTEXT, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 GoalSpitInTheOceanN                  (104, SENTENCE_GOAL_CONTEXT, -1, -1,  0, -1, -1, 1, "");
// From here to id 121 the entries share one shape: team in part 0, rotating words in part 1,
// nothing remembered, excited. They differ only in the situation they describe, and the selection
// sees them all as one topic.
cGameSentence2 GoalTeamBackInGameX                  (105, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1, -1, 2, "");
cGameSentence2 GoalTeamCompleteTurnAroundX          (106, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1, -1, 2, "");
cGameSentence2 GoalTeamEarlyOTX                     (107, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1, -1, 2, "");
cGameSentence2 GoalTeamGoAheadX                     (108, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1, -1, 2, "");
cGameSentence2 GoalTeamLeadByThreeX                 (109, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1, -1, 2, "");
cGameSentence2 GoalTeamLeadByTwoX                   (110, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1, -1, 2, "");
cGameSentence2 GoalTeamOnAComebackX                 (111, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1, -1, 2, "");
cGameSentence2 GoalTeamOTX                          (112, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1, -1, 2, "");
cGameSentence2 GoalTeamStartOfGameX                 (113, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1, -1, 2, "");
cGameSentence2 GoalTeamStartOfPeriodX               (114, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1, -1, 2, "");
cGameSentence2 GoalTeamThinkItsOverX                (115, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1, -1, 2, "");
cGameSentence2 GoalTeamTurnAroundNearEndX           (116, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1, -1, 2, "");
cGameSentence2 GoalTeamTurnAroundX                  (117, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1, -1, 2, "");
cGameSentence2 GoalTeamTyingDyingSecondsX           (118, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1, -1, 2, "");
cGameSentence2 GoalTeamTyingEndOfGameX              (119, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1, -1, 2, "");
cGameSentence2 GoalTeamTyingX                       (120, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1, -1, 2, "");
cGameSentence2 GoalTeamWinOTX                       (121, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1, -1, 2, "");
// This and the next line describe how the goal was scored, with the scorer in part 0, remembered,
// at intensity 1. Neither has an excited partner in this group.
cGameSentence2 GoalPlayerDeflection                 (122, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 GoalPlayerWraparound                 (123, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 GoalAnotherByPlayerX                 (124, SENTENCE_GOAL_CONTEXT,  1, -1,  0, -1, -1, 2, "");
// From here to id 134 the scorer opens the line and is remembered, and each reading is excited.
// Several match a team line above with the same situation, such as this one and GoalTeamEarlyOTX
// at 107; the difference is whether the giver is the player or the team.
cGameSentence2 GoalPlayerEarlyOTX                   (125, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1,  0, 2, "");
cGameSentence2 GoalPlayerOpeningX                   (126, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1,  0, 2, "");
cGameSentence2 GoalPlayerOTX                        (127, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1,  0, 2, "");
cGameSentence2 GoalPlayerPutTeamAheadByTwoX         (128, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1,  0, 2, "");
// The excited partner of GoalPlayerPutTeamAheadN, which stands at 94, 35 ids earlier. Partners of
// a pair are often neighbours but not by rule, so an X id should not be derived by adding 1 to the
// N id.
cGameSentence2 GoalPlayerPutTeamAheadX              (129, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1,  0, 2, "");
cGameSentence2 GoalPlayerPutTeamBackInGameX         (130, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1,  0, 2, "");
cGameSentence2 GoalPlayerStartOfGameX               (131, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1,  0, 2, "");
cGameSentence2 GoalPlayerStartOfPeriodX             (132, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1,  0, 2, "");
cGameSentence2 GoalPlayerTyingDyingSecondsX         (133, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1,  0, 2, "");
cGameSentence2 GoalPlayerTyingX                     (134, SENTENCE_GOAL_CONTEXT,  0, -1,  1, -1,  0, 2, "");
// The last eight context lines name nobody and so fit either side and any scorer.
cGameSentence2 GoalFirstLateInGameX                 (135, SENTENCE_GOAL_CONTEXT, -1, -1,  0, -1, -1, 2, "");
cGameSentence2 GoalStartOfGameX                     (136, SENTENCE_GOAL_CONTEXT, -1, -1,  0, -1, -1, 2, "");
cGameSentence2 GoalTyingAgainN                      (137, SENTENCE_GOAL_CONTEXT, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 GoalTyingAgainX                      (138, SENTENCE_GOAL_CONTEXT, -1, -1,  0, -1, -1, 2, "");
cGameSentence2 GoalTyingEndOfGameX                  (139, SENTENCE_GOAL_CONTEXT, -1, -1,  0, -1, -1, 2, "");
cGameSentence2 GoalTyingN                           (140, SENTENCE_GOAL_CONTEXT, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 GoalTyingX                           (141, SENTENCE_GOAL_CONTEXT, -1, -1,  0, -1, -1, 2, "");
cGameSentence2 GoalWinOTX                           (142, SENTENCE_GOAL_CONTEXT, -1, -1,  0, -1, -1, 2, "");

// Saves: the result of a shot. The goalie lines name the goalie after a rotating opening; the four
// `GoalieGreat...` lines open with a fixed part and rotate the second. The comment carries the save bit alone.
cGameSentence2 SaveX                      (143, SENTENCE_RESULT | SENTENCE_SAVE,                  -1, -1,  0, -1, -1, 2, "");
// The goalie is the one who acts in a save, so he goes into the giver column, as part 1 after the
// rotating opening. He is remembered as well, which makes him, and not the shooter, the last name
// said.
cGameSentence2 SaveByGoalieX              (144, SENTENCE_RESULT | SENTENCE_SAVE,                   1, -1,  0, -1,  1, 2, "");
// Intensity 1 in spite of the X at the end of its name. The intensity column decides; for saves
// the letter is no guide, as the stick, glove and pad calls further down show too.
cGameSentence2 EasySaveX                  (145, SENTENCE_RESULT | SENTENCE_SAVE,                  -1, -1,  0, -1, -1, 1, "");
cGameSentence2 EasySaveByGoalieX          (146, SENTENCE_RESULT | SENTENCE_SAVE,                   1, -1,  0, -1,  1, 1, "");
cGameSentence2 GreatSaveByGoalieX         (147, SENTENCE_RESULT | SENTENCE_SAVE,                   1, -1,  0, -1,  1, 2, "");
// Without the result bit this remark cannot answer the wait for a shot's result, even when it is
// the only save sentence in the queue. It is found by a request for the save bit or by a general
// one.
cGameSentence2 GreatSaveComment           (148, SENTENCE_SAVE,                                    -1, -1,  0, -1, -1, 1, "");
cGameSentence2 GreatSaveX                 (149, SENTENCE_RESULT | SENTENCE_SAVE,                  -1, -1,  0, -1, -1, 2, "");
// Part 0 appears in none of the columns, because it neither rotates nor holds a name that is
// filled in. Only part 1 varies. No goalie set on the copy is spoken here; GreatSaveByGoalieX at
// 147 is the one that names him.
cGameSentence2 GoalieGreatSaveX           (150, SENTENCE_RESULT | SENTENCE_SAVE,                  -1, -1,  1, -1, -1, 2, "");
// From here to id 169 the saves are grouped by how they were made. Glove, blocker and kick have
// the same three great-save forms in the same order: a fixed opening, then one that names the
// goalie, then one that names nobody. For the blocker these are 159, 160 and 161.
cGameSentence2 GreatStickSaveX            (151, SENTENCE_RESULT | SENTENCE_SAVE,                  -1, -1,  0, -1, -1, 2, "");
// The quieter stick calls: this one and Save_GoalieStickX differ only in id as far as the columns
// go. Neither has a part for a name, so the goalie is not spoken by either.
cGameSentence2 Save_StickX                (152, SENTENCE_RESULT | SENTENCE_SAVE,                  -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Save_GoalieStickX          (153, SENTENCE_RESULT | SENTENCE_SAVE,                  -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Save_GloveX                (154, SENTENCE_RESULT | SENTENCE_SAVE,                  -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Save_GoalieGloveX          (155, SENTENCE_RESULT | SENTENCE_SAVE,                  -1, -1,  0, -1, -1, 1, "");
cGameSentence2 GoalieGreatGloveSaveX      (156, SENTENCE_RESULT | SENTENCE_SAVE,                  -1, -1,  1, -1, -1, 2, "");
cGameSentence2 GreatGloveSaveByGoalieX    (157, SENTENCE_RESULT | SENTENCE_SAVE,                   1, -1,  0, -1,  1, 2, "");
cGameSentence2 GreatGloveSaveX            (158, SENTENCE_RESULT | SENTENCE_SAVE,                  -1, -1,  0, -1, -1, 2, "");
cGameSentence2 GoalieGreatBlockerSaveX    (159, SENTENCE_RESULT | SENTENCE_SAVE,                  -1, -1,  1, -1, -1, 2, "");
cGameSentence2 GreatBlockerSaveByGoalieX  (160, SENTENCE_RESULT | SENTENCE_SAVE,                   1, -1,  0, -1,  1, 2, "");
cGameSentence2 GreatBlockerSaveX          (161, SENTENCE_RESULT | SENTENCE_SAVE,                  -1, -1,  0, -1, -1, 2, "");
cGameSentence2 Save_PadX                  (162, SENTENCE_RESULT | SENTENCE_SAVE,                  -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Save_GoaliePadX            (163, SENTENCE_RESULT | SENTENCE_SAVE,                  -1, -1,  0, -1, -1, 1, "");
cGameSentence2 GoalieGreatKickSaveX       (164, SENTENCE_RESULT | SENTENCE_SAVE,                  -1, -1,  1, -1, -1, 2, "");
cGameSentence2 GreatKickSaveByGoalieX     (165, SENTENCE_RESULT | SENTENCE_SAVE,                   1, -1,  0, -1,  1, 2, "");
cGameSentence2 GreatKickSaveX             (166, SENTENCE_RESULT | SENTENCE_SAVE,                  -1, -1,  0, -1, -1, 2, "");
cGameSentence2 GreatStackPadSaveX         (167, SENTENCE_RESULT | SENTENCE_SAVE,                  -1, -1,  0, -1, -1, 2, "");
// The diving save, like the sprawling one after it, exists only with the goalie's name. When the
// goalie is not known, a nameless call such as GreatSaveX has to serve.
cGameSentence2 GreatDivingSaveByGoalieX   (168, SENTENCE_RESULT | SENTENCE_SAVE,                   1, -1,  0, -1,  1, 2, "");
cGameSentence2 GreatSprawlingSaveByGoalieX(169, SENTENCE_RESULT | SENTENCE_SAVE,                   1, -1,  0, -1,  1, 2, "");
// Three bits: the call answers a request for any result, for any save, and for something that has
// happened again. The extra bit narrows a request that asks for it and does not hinder one that
// leaves it out.
cGameSentence2 SaveAnotherX               (170, SENTENCE_RESULT | SENTENCE_AGAIN | SENTENCE_SAVE, -1, -1,  0, -1, -1, 2, "");
cGameSentence2 SaveAnotherByPlayerX       (171, SENTENCE_RESULT | SENTENCE_AGAIN | SENTENCE_SAVE,  1, -1,  0, -1,  1, 2, "");
// Marked as one of many, but without the result bit, so the wait for a shot's result passes over
// it. The next entry, Saves_GoalieLotsOfX, is the reverse: it has the result bit and lacks the one
// for many.
cGameSentence2 Saves_LotsOfX              (172, SENTENCE_LOTS_OF | SENTENCE_SAVE,                 -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Saves_GoalieLotsOfX        (173, SENTENCE_RESULT | SENTENCE_SAVE,                  -1, -1,  1, -1, -1, 1, "");
// The entries from 174 to 182 have identical columns apart from the id: result and save, rotating
// part 0, no name, intensity 1. DUO_SaveAnotherX and DUO_Saves_LotsOfX carry no bit for repetition
// or for many, so requests by those bits do not reach them.
cGameSentence2 DUO_EasySaveX              (174, SENTENCE_RESULT | SENTENCE_SAVE,                  -1, -1,  0, -1, -1, 1, "");
cGameSentence2 DUO_GreatBlockerSaveX      (175, SENTENCE_RESULT | SENTENCE_SAVE,                  -1, -1,  0, -1, -1, 1, "");
cGameSentence2 DUO_SaveAnotherX           (176, SENTENCE_RESULT | SENTENCE_SAVE,                  -1, -1,  0, -1, -1, 1, "");
cGameSentence2 DUO_Saves_LotsOfX          (177, SENTENCE_RESULT | SENTENCE_SAVE,                  -1, -1,  0, -1, -1, 1, "");
cGameSentence2 DUO_Save_GloveX            (178, SENTENCE_RESULT | SENTENCE_SAVE,                  -1, -1,  0, -1, -1, 1, "");
cGameSentence2 DUO_Save_PadX              (179, SENTENCE_RESULT | SENTENCE_SAVE,                  -1, -1,  0, -1, -1, 1, "");
cGameSentence2 DUO_Save_StickX            (180, SENTENCE_RESULT | SENTENCE_SAVE,                  -1, -1,  0, -1, -1, 1, "");
cGameSentence2 DUO_SaveDeflectionX        (181, SENTENCE_RESULT | SENTENCE_SAVE,                  -1, -1,  0, -1, -1, 1, "");
cGameSentence2 DUO_SaveWraparoundX        (182, SENTENCE_RESULT | SENTENCE_SAVE,                  -1, -1,  0, -1, -1, 1, "");

// Shots as they are taken. A name is the shooter's: after a rotating part for `...ByPlayer`, first otherwise.
// `ShotNowPlayerUPN`/`DNN` speak the name alone, filled from the receiver's slot.
cGameSentence2 HardShotComment        (183, SENTENCE_SHOT,                    -1, -1,  0, -1, -1, 1, "");
// Differs from HardShotComment above only in id and intensity. Like the other shot calls in this
// group it lacks the result bit, which is how ChooseNext recognises a shot whose outcome is still
// open.
cGameSentence2 HardShotX              (184, SENTENCE_SHOT,                    -1, -1,  0, -1, -1, 2, "");
// The shooter is part 1 and remembered. If he also takes part in the next action, a pronoun line
// can follow without naming him twice.
cGameSentence2 HardShotByPlayerX      (185, SENTENCE_SHOT,                     1, -1,  0, -1,  1, 2, "");
cGameSentence2 OneTimerShotByPlayerX  (186, SENTENCE_SHOT,                     1, -1,  0, -1,  1, 2, "");
cGameSentence2 OneTimerShotX          (187, SENTENCE_SHOT,                    -1, -1,  0, -1, -1, 2, "");
// The same shot with the name in front: part 0 the shooter, part 1 the rotating words. Both orders
// are in the catalogue, so two hard shots in a row need not sound alike.
cGameSentence2 PlayerHardShotX        (188, SENTENCE_SHOT,                     0, -1,  1, -1,  0, 2, "");
cGameSentence2 ShotByPlayerX          (189, SENTENCE_SHOT,                     1, -1,  0, -1,  1, 2, "");
cGameSentence2 SlapShotByPlayerX      (190, SENTENCE_SHOT,                     1, -1,  0, -1,  1, 2, "");
cGameSentence2 ShotX                  (191, SENTENCE_SHOT,                    -1, -1,  0, -1, -1, 2, "");
// The whole sentence is the name: part 0 is the giver and nothing rotates. The four entries from
// here to id 195 are two N/X pairs and differ in id and intensity alone.
cGameSentence2 ShotPlayerDNN          (192, SENTENCE_SHOT,                     0, -1, -1, -1,  0, 1, "");
cGameSentence2 ShotPlayerDNX          (193, SENTENCE_SHOT,                     0, -1, -1, -1,  0, 2, "");
cGameSentence2 ShotPlayerUPN          (194, SENTENCE_SHOT,                     0, -1, -1, -1,  0, 1, "");
cGameSentence2 ShotPlayerUPX          (195, SENTENCE_SHOT,                     0, -1, -1, -1,  0, 2, "");
// For this entry and the next the player has to be set as the receiver of the copy. Setting only
// the giver, as the four entries above need, would leave their single part without a name to
// speak. The remembered part is still 0, so the name counts as said in both kinds.
cGameSentence2 ShotNowPlayerUPN       (196, SENTENCE_SHOT,                    -1,  0, -1, -1,  0, 1, "");
cGameSentence2 ShotNowPlayerDNN       (197, SENTENCE_SHOT,                    -1,  0, -1, -1,  0, 1, "");
// Repetition and shot, still without a result. A plain shot request finds it among the other
// shots, and a request for both bits finds only this one and ShotAnotherByPlayerX.
cGameSentence2 AnotherShotX           (198, SENTENCE_AGAIN | SENTENCE_SHOT,   -1, -1,  0, -1, -1, 2, "");
cGameSentence2 ShotAnotherByPlayerX   (199, SENTENCE_AGAIN | SENTENCE_SHOT,    1, -1,  0, -1,  1, 2, "");
// One of the lines for something that keeps happening. The bits are many and shot, so it is not
// found by a request for repetition, which is a separate bit.
cGameSentence2 Shots_LotsOfX          (200, SENTENCE_LOTS_OF | SENTENCE_SHOT, -1, -1,  0, -1, -1, 1, "");
// Puts the shooter first and remembers him, as does the rebound line after it. The rebound is told
// by the sentence alone; the topic column has just the shot bit, so a request for rebounds does
// not find Shot_PlayerReboundN.
cGameSentence2 Shot_PlayerFromHotSpotN(201, SENTENCE_SHOT,                     0, -1,  1, -1,  0, 1, "");
cGameSentence2 Shot_PlayerReboundN    (202, SENTENCE_SHOT,                     0, -1,  1, -1,  0, 1, "");
// The topic column holds the shot bit alone. This entry therefore answers a plain shot request,
// and not one that adds the pronoun bit.
cGameSentence2 HeShootsX              (203, SENTENCE_SHOT,                    -1, -1,  0, -1, -1, 2, "");

// Shots with their result. The `Shot...` calls tell the shot and its result together; the `ShotResult...`
// lines follow a shot already called and carry the result bit alone.
cGameSentence2 ShotSaveByGoalieX            (204, SENTENCE_RESULT | SENTENCE_SAVE | SENTENCE_SHOT,           -1,  1,  0, -1,  1, 2, "");
// Names both players: the shooter as giver in part 0, the rotating words in part 1, the goalie as
// receiver in part 2. Part 2 is remembered, since the goalie is the name heard last.
cGameSentence2 PlayerSaveByGoalieX          (205, SENTENCE_RESULT | SENTENCE_SAVE | SENTENCE_SHOT,            0,  2,  1, -1,  2, 2, "");
// The same roles as the line above in the opposite order: the giver is still the shooter but is
// spoken last, in part 2, and the goalie, the receiver, comes first in part 0. A copy's giver and
// receiver therefore need no exchange between the two; only the positions differ. The name
// remembered is now the shooter's.
cGameSentence2 GoalieSaveShotByPlayerX      (206, SENTENCE_RESULT | SENTENCE_SAVE | SENTENCE_SHOT,            2,  0,  1, -1,  2, 2, "");
// The one name, in part 1, comes from the giver column. In ShotSaveByGoalieX at 204 the name in
// part 1 comes from the receiver column, so the goalie has to be put into a different slot for
// each of these two lines.
cGameSentence2 HardShotSaveByGoalieX        (207, SENTENCE_RESULT | SENTENCE_SAVE | SENTENCE_SHOT,            1, -1,  0, -1,  1, 2, "");
// From here to id 221 nobody is named: part 0 rotates and both name columns are -1. Because shot
// and result are both set, ChooseNext does not treat these lines as a shot still waiting for its
// outcome, and they can be said at once.
cGameSentence2 ShotBlockedComment           (208, SENTENCE_RESULT | SENTENCE_SHOT,                           -1, -1,  0, -1, -1, 1, "");
cGameSentence2 ShotCrossBarX                (209, SENTENCE_RESULT | SENTENCE_SHOT,                           -1, -1,  0, -1, -1, 2, "");
cGameSentence2 ShotPostX                    (210, SENTENCE_RESULT | SENTENCE_SHOT,                           -1, -1,  0, -1, -1, 2, "");
cGameSentence2 ShotBlockedX                 (211, SENTENCE_RESULT | SENTENCE_SHOT,                           -1, -1,  0, -1, -1, 2, "");
cGameSentence2 ShotDeflectedX               (212, SENTENCE_RESULT | SENTENCE_SHOT,                           -1, -1,  0, -1, -1, 2, "");
cGameSentence2 ShotMissedNetX               (213, SENTENCE_RESULT | SENTENCE_SHOT,                           -1, -1,  0, -1, -1, 2, "");
// Wide and over each have three degrees in the same order: just, plain, way. Wide runs from 214 to
// 216 and over from 217 to 219, so a miss over the net stands three ids after the same miss beside
// it.
cGameSentence2 ShotJustWideX                (214, SENTENCE_RESULT | SENTENCE_SHOT,                           -1, -1,  0, -1, -1, 2, "");
cGameSentence2 ShotWideX                    (215, SENTENCE_RESULT | SENTENCE_SHOT,                           -1, -1,  0, -1, -1, 2, "");
cGameSentence2 ShotWayWideX                 (216, SENTENCE_RESULT | SENTENCE_SHOT,                           -1, -1,  0, -1, -1, 2, "");
cGameSentence2 ShotJustOverX                (217, SENTENCE_RESULT | SENTENCE_SHOT,                           -1, -1,  0, -1, -1, 2, "");
cGameSentence2 ShotOverX                    (218, SENTENCE_RESULT | SENTENCE_SHOT,                           -1, -1,  0, -1, -1, 2, "");
cGameSentence2 ShotWayOverX                 (219, SENTENCE_RESULT | SENTENCE_SHOT,                           -1, -1,  0, -1, -1, 2, "");
// This and the next entry are the only N/X pair among the shots told with their result.
cGameSentence2 ShotOutN                     (220, SENTENCE_RESULT | SENTENCE_SHOT,                           -1, -1,  0, -1, -1, 1, "");
cGameSentence2 ShotOutX                     (221, SENTENCE_RESULT | SENTENCE_SHOT,                           -1, -1,  0, -1, -1, 2, "");
// The result bit alone, as in most lines down to id 239. A shot request does not find them, so
// they are not said in place of the shot call itself. The wait for a result does find them,
// together with the goals and saves, which carry the result bit too.
cGameSentence2 ShotResultDeflectedOutComment(222, SENTENCE_RESULT,                                           -1, -1,  0, -1, -1, 1, "");
cGameSentence2 ShotResultHitCrossBarX       (223, SENTENCE_RESULT,                                           -1, -1,  0, -1, -1, 1, "");
cGameSentence2 ShotResultHitPostComment     (224, SENTENCE_RESULT,                                           -1, -1,  0, -1, -1, 1, "");
cGameSentence2 ShotResultJustOverComment    (225, SENTENCE_RESULT,                                           -1, -1,  0, -1, -1, 1, "");
// Has the same columns as ShotResultJustOverComment before it, intensity included. For the
// selection the two are interchangeable, and saying one leaves the other as the one said longer
// ago.
cGameSentence2 ShotResultJustOverX          (226, SENTENCE_RESULT,                                           -1, -1,  0, -1, -1, 1, "");
cGameSentence2 ShotResultJustWideX          (227, SENTENCE_RESULT,                                           -1, -1,  0, -1, -1, 1, "");
cGameSentence2 ShotResultOverOutComment     (228, SENTENCE_RESULT,                                           -1, -1,  0, -1, -1, 1, "");
cGameSentence2 ShotResultOverOutX           (229, SENTENCE_RESULT,                                           -1, -1,  0, -1, -1, 1, "");
cGameSentence2 ShotResultOverX              (230, SENTENCE_RESULT,                                           -1, -1,  0, -1, -1, 1, "");
cGameSentence2 ShotResultWayOverComment     (231, SENTENCE_RESULT,                                           -1, -1,  0, -1, -1, 1, "");
cGameSentence2 ShotResultWayWideComment     (232, SENTENCE_RESULT,                                           -1, -1,  0, -1, -1, 1, "");
cGameSentence2 ShotResultWayWideX           (233, SENTENCE_RESULT,                                           -1, -1,  0, -1, -1, 1, "");
cGameSentence2 ShotResultWideX              (234, SENTENCE_RESULT,                                           -1, -1,  0, -1, -1, 1, "");
cGameSentence2 ShotResultBlockedX           (235, SENTENCE_RESULT,                                           -1, -1,  0, -1, -1, 1, "");
// Adds two bits to the result: the one for repetition and one of its own. The narrow bit allows a
// request for just this sentence, while the result bit still lets it answer an ordinary wait. It
// is also excited, unlike the result lines around it.
cGameSentence2 BlockedAgainX                (236, SENTENCE_RESULT | SENTENCE_AGAIN | SENTENCE_BLOCKED_AGAIN, -1, -1,  0, -1, -1, 2, "");
cGameSentence2 ShotResultDeflectedX         (237, SENTENCE_RESULT,                                           -1, -1,  0, -1, -1, 1, "");
cGameSentence2 ShotResultMissedNetX         (238, SENTENCE_RESULT,                                           -1, -1,  0, -1, -1, 1, "");
cGameSentence2 ShotResultOutX               (239, SENTENCE_RESULT,                                           -1, -1,  0, -1, -1, 1, "");
// Counts as the result of the shot, so a rebound ends the wait for one. The rebound bit is shared
// with Rebound_PlayerPicksUpN at 458, which goes with possession and not with a result.
cGameSentence2 ReboundX                     (240, SENTENCE_RESULT | SENTENCE_REBOUND,                        -1, -1,  0, -1, -1, 2, "");

// Hits. The calls that speak of a player with a pronoun carry the pronoun bit, so that they can stand in when
// the name said last would come again.
cGameSentence2 HeHitBreakGlassX         (241, SENTENCE_PRONOUN | SENTENCE_HIT, -1, -1,  0, -1, -1, 2, "");
// The pronoun stands for the player who was hit, while the hitter is the giver, named in part 1
// and remembered. That fits ChooseNext, which asks for a pronoun hit when the receiver of the hit
// was the last name said: "he" is then understood, and the name that follows is a new one.
cGameSentence2 HeHitByPlayerBreakGlassN (242, SENTENCE_PRONOUN | SENTENCE_HIT,  1, -1,  0, -1,  1, 1, "");
// The hitter comes first, in part 0, and the pronoun for the other player follows within the
// sentence. The pronoun bit is set all the same, so an ordinary request that excludes the
// asked-only topics does not return it.
cGameSentence2 PlayerHitHimBreakGlassN  (243, SENTENCE_PRONOUN | SENTENCE_HIT,  0, -1,  1, -1,  0, 1, "");
// No pronoun bit and no name, so this can be said at any time, whoever was named before.
cGameSentence2 HitBreakGlassComment     (244, SENTENCE_HIT,                    -1, -1,  0, -1, -1, 1, "");
cGameSentence2 HitBreakGlassX           (245, SENTENCE_HIT,                    -1, -1,  0, -1, -1, 2, "");
cGameSentence2 HitHimIntoBoardsByPlayerX(246, SENTENCE_PRONOUN | SENTENCE_HIT,  1, -1,  0, -1,  1, 2, "");
// The comment form breaks up a run of pronoun lines: 246 and 248 on either side need the player
// hit to have been named, and this one does not.
cGameSentence2 BigHitIntoBoardsComment  (247, SENTENCE_HIT,                    -1, -1,  0, -1, -1, 1, "");
cGameSentence2 PlayerHitHimIntoBoardsX  (248, SENTENCE_PRONOUN | SENTENCE_HIT,  0, -1,  1, -1,  0, 2, "");
cGameSentence2 HitToIceComment          (249, SENTENCE_HIT,                    -1, -1,  0, -1, -1, 1, "");
// Names nobody, yet it needs a name before it, because "him" has to refer to someone. The pronoun
// bit is what keeps it from being picked by the general request.
cGameSentence2 HitHimToIceX             (250, SENTENCE_PRONOUN | SENTENCE_HIT, -1, -1,  0, -1, -1, 2, "");
cGameSentence2 HitHimToIceByPlayerX     (251, SENTENCE_PRONOUN | SENTENCE_HIT,  1, -1,  0, -1,  1, 2, "");
cGameSentence2 PlayerHitHimToIceX       (252, SENTENCE_PRONOUN | SENTENCE_HIT,  0, -1,  1, -1,  0, 2, "");
cGameSentence2 HitX                     (253, SENTENCE_HIT,                    -1, -1,  0, -1, -1, 2, "");
cGameSentence2 BigHitByPlayerX          (254, SENTENCE_HIT,                     1, -1,  0, -1,  1, 2, "");
// The columns equal those of BigHitByPlayerX just above, apart from the id and the pronoun bit.
// That single bit decides which of the two fits: this one when the player hit was just named, the
// other when he was not.
cGameSentence2 BigHitOnHimByPlayerX     (255, SENTENCE_PRONOUN | SENTENCE_HIT,  1, -1,  0, -1,  1, 2, "");
cGameSentence2 BigHitOnHimComment       (256, SENTENCE_HIT,                    -1, -1,  0, -1, -1, 1, "");
cGameSentence2 PlayerBigHitOnHimX       (257, SENTENCE_PRONOUN | SENTENCE_HIT,  0, -1,  1, -1,  0, 2, "");
cGameSentence2 BigHitOnHimX             (258, SENTENCE_PRONOUN | SENTENCE_HIT, -1, -1,  0, -1, -1, 2, "");
cGameSentence2 BigHitComment            (259, SENTENCE_HIT,                    -1, -1,  0, -1, -1, 1, "");
cGameSentence2 BigHitX                  (260, SENTENCE_HIT,                    -1, -1,  0, -1, -1, 2, "");
// This and the next remark differ in who goes down, which only the id expresses. Neither names a
// player.
cGameSentence2 BothFallHitComment       (261, SENTENCE_HIT,                    -1, -1,  0, -1, -1, 1, "");
cGameSentence2 JustHitterFallsComment   (262, SENTENCE_HIT,                    -1, -1,  0, -1, -1, 1, "");
// The quiet counterparts of the big hits begin here. Ids 263 to 267 give the five shapes at
// intensity 1: nobody, pronoun only, hitter named, pronoun with the hitter last, and hitter first
// with the pronoun after him.
cGameSentence2 HitN                     (263, SENTENCE_HIT,                    -1, -1,  0, -1, -1, 1, "");
cGameSentence2 HitOnHimN                (264, SENTENCE_PRONOUN | SENTENCE_HIT, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 HitByPlayerN             (265, SENTENCE_HIT,                     1, -1,  0, -1,  1, 1, "");
cGameSentence2 HitOnHimByPlayerN        (266, SENTENCE_PRONOUN | SENTENCE_HIT,  1, -1,  0, -1,  1, 1, "");
cGameSentence2 PlayerHitOnHimN          (267, SENTENCE_PRONOUN | SENTENCE_HIT,  0, -1,  1, -1,  0, 1, "");
// Repetition is marked by the bit, not by the entry counting anything. Whether a hit is another
// one or one of many has to be known before this line or the next is queued.
cGameSentence2 AnotherHitX              (268, SENTENCE_AGAIN | SENTENCE_HIT,   -1, -1,  0, -1, -1, 2, "");
cGameSentence2 Hits_LotsOfX             (269, SENTENCE_LOTS_OF | SENTENCE_HIT, -1, -1,  0, -1, -1, 1, "");
// Only the hitter is named, in part 0. The goalie belongs to the wording, and the receiver column
// is -1, so an id set there is not spoken.
cGameSentence2 Hit_PlayerHitsGoalieN    (270, SENTENCE_HIT,                     0, -1,  1, -1,  0, 1, "");
cGameSentence2 CC_BigHitComment         (271, SENTENCE_HIT,                    -1, -1,  0, -1, -1, 1, "");
// An intensity of 1 although CC_HitX and CC_BigHitX end in X. Apart from the ids these three lines
// have the same columns.
cGameSentence2 CC_HitX                  (272, SENTENCE_HIT,                    -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_BigHitX               (273, SENTENCE_HIT,                    -1, -1,  0, -1, -1, 1, "");

// Puck frozen.
cGameSentence2 PuckFrozen               (274, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
// This and the next line put the player in part 0 and remember him. The plain call above them
// serves when nobody can be named.
cGameSentence2 PuckFrozen_Player        (275, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 PuckFrozen_PlayerPressure(276, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");

// Fights (colour). `Part1_`/`Part2_` lines are the halves of a two-part remark; the fighter is not named.
cGameSentence2 Part1_FightIntro         (277, SENTENCE_FIRST_PART | SENTENCE_GENERAL,  -1, -1,  0, -1, -1, 1, "");
// A second half carries its own bit besides the general one. Once ChooseNext picks a first half,
// it waits for the second-half bit and keeps such sentences in the queue while clearing lower
// ones. The bit does not say which remark a half belongs to, so a half of another remark in the
// queue would match just as well.
cGameSentence2 Part2_FightMismatch      (278, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_FightPlayerMismatch(279, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 Part2_FightToughGuys     (280, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_FightWeaklings     (281, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_FightGeneric       (282, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
// From here to id 288 the remarks are complete in themselves: they carry the general bit without
// either half bit, so choosing one starts no wait.
cGameSentence2 Fight_Player1PGiven      (283, SENTENCE_GENERAL,                        -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Fight_Player2PGiven      (284, SENTENCE_GENERAL,                        -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Fight_BackAndForth       (285, SENTENCE_GENERAL,                        -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Fight_PlayerBackAndForth (286, SENTENCE_GENERAL,                        -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Fight_PlayerAboutToFall  (287, SENTENCE_GENERAL,                        -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Fight_PlayerAboutWin     (288, SENTENCE_GENERAL,                        -1, -1,  0, -1, -1, 1, "");

// Goalie pulled. The pull on the fly is a late-game score situation: team, rotating part, then the goalie,
// with a second rotating part to close.
cGameSentence2 PullGoalieOnFly      (289, SENTENCE_GOAL_CONTEXT,  0,  2,  1,  3,  2, 1, "");
// A simple team line with part 1 rotating. PullGoalieOnFly above it is the longest shape in the
// table: team in part 0, rotating part 1, goalie in part 2 as receiver and remembered, and a
// rotating part 3. It is the one entry that uses the second rotating column.
cGameSentence2 PullGoalieTeamOnFly  (290, SENTENCE_GENERAL,       0, -1,  1, -1, -1, 1, "");
// Here the giver is the goalie and not the team. He is part 0 and is remembered, which is the only
// difference in columns from the team line above.
cGameSentence2 PullGoaliePlayerOnFly(291, SENTENCE_GENERAL,       0, -1,  1, -1,  0, 1, "");

// Penalties (colour) and time-out.
cGameSentence2 CC_PenBad          (292, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_PenBlatant      (293, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_PenInOffZone    (294, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_PenGood         (295, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_PenOnPP         (296, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_Pen2nd          (297, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_Pen3rd          (298, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
// The player is part 0 and remembered; in CC_PenTeamMany after it the team is part 0 and not
// remembered. The two look alike in the table but for the last name column, and each needs its own
// kind of giver.
cGameSentence2 CC_PenPlayerMany   (299, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 CC_PenTeamMany     (300, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_PenHitGoalie    (301, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_PenGoat         (302, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_Pen5on3         (303, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
// Speaks of both sides with a single name column in use, the giver in part 0. A second team set as
// the receiver would not be spoken.
cGameSentence2 CC_PenBothTeamsMany(304, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_PenGeneric      (305, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
// Grouped with the penalties but about a side's own call; the team that takes the time-out is the
// giver.
cGameSentence2 TeamTimeOut        (306, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");

// Goal replays (colour).
cGameSentence2 CC_GoalReplay_Generic           (307, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
// Nearly the whole replay group, 307 to 358, has this shape: part 0 rotates, nobody is named,
// intensity 1. The exceptions are CC_GoalReplay_PlayerSecond and CC_GoalReplay_StarPlayer. With
// equal topics and shapes, what fits the goal has to be worked out before queueing.
cGameSentence2 CC_GoalReplay_Short             (308, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_Breakaway         (309, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_GoalieGiveaway    (310, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_NoDefenders       (311, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_BadDefense        (312, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_GoalieDown        (313, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_GoalieMissedPoke  (314, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_GoalieNotInPos    (315, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_HatTrick          (316, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_InterceptedPass   (317, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_ShortSide         (318, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_BadAngle          (319, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
// Three lines for where the puck went in, ordered blocker side low, glove side high, blocker side
// high. No line for the glove side low stands with them.
cGameSentence2 CC_GoalReplay_BlockerSideLow    (320, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_GloveSideHigh     (321, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_BlockerSideHigh   (322, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_OpenNet           (323, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_LotsPassing       (324, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_PowerPlayPoint    (325, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_PowerPlayOneTimer (326, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_MultipleShots     (327, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_Turnover          (328, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_GreatPass         (329, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_PassCornerFront   (330, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_Backhand          (331, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_Deflection        (332, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_DefDeflection     (333, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_FakePassOnetimer  (334, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_FakeShot          (335, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_OutsideBlue       (336, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_PuckHitGoalie     (337, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_HardShot          (338, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_OnFire            (339, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_OneTimer          (340, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_Rebound           (341, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_Screen            (342, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_Goalie            (343, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_BigHit            (344, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_TiesGameLate      (345, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
// The plain winner comes first, and the entries up to 349 tell how it was scored. No column marks
// them as more exact than the plain one, so the more telling line has to be chosen, or given a
// higher priority, by the caller.
cGameSentence2 CC_GoalReplay_OTWinner          (346, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_OTWinnerOT        (347, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_OTWinnerPoint     (348, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_OTWinnerDeflection(349, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_EmptyNetGeneric   (350, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_EmptyNet          (351, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_EmptyNetLeadTwo   (352, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
// One of the two goal replays with a name: the scorer is part 0 and is remembered. Without a
// player set as the giver, this entry would have nobody to name, unlike its neighbours.
cGameSentence2 CC_GoalReplay_PlayerSecond      (353, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 CC_GoalReplay_Insurance         (354, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_Post              (355, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 CC_GoalReplay_BadShooter        (356, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
// The other named goal replay, with the same columns as CC_GoalReplay_PlayerSecond. The player
// named has to be the one the remark praises, since it opens with him.
cGameSentence2 CC_GoalReplay_StarPlayer        (357, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 CC_GoalReplay_OneTimerFace      (358, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");

// Replays and highlights. The highlight halves (`Part1_HL...`/`Part2_HL...`) are played as a pair by the
// highlight code, not through the two-part requests.
cGameSentence2 ReplaySave_Player       (359, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
// Ids 359 to 362 share the shape of a line that opens with a player, who is remembered. In the two
// replays of saves the giver is the one who made them.
cGameSentence2 ReplayHit_Player        (360, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 ReplayPost_Player       (361, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 ReplaySaves_Player      (362, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
// Covers two goalies and names neither, so it needs no ids on the copy.
cGameSentence2 ReplayBothGoalieSaves   (363, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 ReplayTeamHits          (364, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
// Both teams are the subject, but only part 0 holds a name. One side is given as the giver; there
// is no part for the other.
cGameSentence2 ReplayBothTeamHits      (365, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 GenericReplaySetupN     (366, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 HighlightSetup          (367, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 HighlightGTG            (368, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
// The giver is a team here and a player in the four entries that follow. Those four remember the
// name, so a line after them can go on about the scorer with a pronoun.
cGameSentence2 HighlightTeamGWG        (369, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 HighlightPlayerGoal     (370, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
// The highlights run by the number of goals: one at 370, two at 371, three at 372, more at 373.
// For n goals up to three the id is 369 + n, so a second goal gives 371.
cGameSentence2 HighlightPlayer2ndGoal  (371, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 HighlightPlayerHatTrick (372, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 HighlightPlayerManyGoals(373, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 Part1_HLOTWinner        (374, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
// Lacks the second-half bit that the Part2_ lines elsewhere carry, and its first half lacks the
// other one. Choosing the first half from the queue would therefore start no wait, and nothing in
// the topics would bring this one after it.
cGameSentence2 Part2_HLOTWinner        (375, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part1_HLGWG             (376, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_HLGWG             (377, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");

// Team story lines: the team's name first.
cGameSentence2 CC_TeamStory_BigLeadP1     (378, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
// Periods have entries of their own, and the last digit is the only sign of them: 378 to 380 for
// the first family. LosingLead at 381 has no such versions, so the next family starts at 382 and
// not at a multiple of three from the first.
cGameSentence2 CC_TeamStory_BigLeadP2     (379, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_TeamStory_BigLeadP3     (380, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_TeamStory_LosingLead    (381, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_TeamStory_TakeLeadP1    (382, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_TeamStory_TakeLeadP2    (383, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_TeamStory_TakeLeadP3    (384, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_TeamStory_DrawEvenP1    (385, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_TeamStory_DrawEvenP2    (386, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_TeamStory_DrawEvenP3    (387, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_TeamStory_BackInGame    (388, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
// This family begins with the second period. Its entries are 389 and 390, so period n is at 387 +
// n, whereas for TakeLead it is 381 + n.
cGameSentence2 CC_TeamStory_BackInPeriodP2(389, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_TeamStory_BackInPeriodP3(390, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_TeamStory_LongWayToGo   (391, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
// Opposite remarks stand side by side, but not always in the same order: bad before good for the
// power play and for shooting, good before bad for control. Some, such as HittingGood or PassGood,
// have no opposite here.
cGameSentence2 CC_TeamStory_PPBad         (392, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_TeamStory_PPGood        (393, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_TeamStory_PenTrouble    (394, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_TeamStory_HittingGood   (395, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_TeamStory_GoalieChased  (396, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_TeamStory_ShootingBad   (397, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_TeamStory_ShootingGood  (398, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_TeamStory_PassGood      (399, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_TeamStory_PossGood      (400, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_TeamStory_ControlGood   (401, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_TeamStory_ControlBad    (402, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_TeamStory_FaceoffsGood  (403, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_TeamStory_Stoppages     (404, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");

// Goalie story lines: spoken about the side, its name first.
cGameSentence2 CC_GStory_Bad                (405, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
// The whole goalie group names the side in part 0 and remembers nothing. Setting the goalie as the
// giver would put his name where the sentence expects a team.
cGameSentence2 CC_GStory_Lead_BreakawayGoal (406, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_GStory_Lead_Easy          (407, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_GStory_Lead_BigEasy       (408, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_GStory_Lead_Outshot       (409, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_GStory_Lead_EarlyOutshot  (410, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_GStory_Lead_NotOutshot    (411, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_GStory_Lead_Average       (412, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_GStory_Lead_Good          (413, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
// Steps of praise for a leading side's goalie: average, good and great, at 412 to 414. The topics
// are the same for all, so the grade has to be settled by the caller.
cGameSentence2 CC_GStory_Lead_Great         (414, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_GStory_Lead_Posts         (415, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_GStory_Lead_MidShutout    (416, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_GStory_Lead_LateShutout   (417, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_GStory_Lead_BreakawayStop (418, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_GStory_Lead_BreakawayAll  (419, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_GStory_Lead_Save          (420, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
// From here on the goalie's side is behind; 406 to 420 are for a side in front. The selection
// cannot see the score, so a queued line that the score has overtaken is removed only by its age
// and priority or by the clearing of the list.
cGameSentence2 CC_GStory_Trail_LateGood     (421, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_GStory_Trail_Bad          (422, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_GStory_Trail_BadGoal      (423, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_GStory_Trail_Average      (424, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_GStory_Trail_NotOutshot   (425, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 CC_GStory_Trail_BreakawayGoal(426, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");

// Player story lines: the player's name first, remembered.
cGameSentence2 CC_PStory_GoAheadGoal      (427, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
// All the player stories, 427 to 450, have one shape: name in part 0, rotating part 1, part 0
// remembered, intensity 1. Since the player is remembered, a pass or shot of his straight
// afterwards may be called with a pronoun where such a line exists.
cGameSentence2 CC_PStory_ThreePlusGoals   (428, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 CC_PStory_HatTrick         (429, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 CC_PStory_Shots            (430, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 CC_PStory_Assists          (431, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 CC_PStory_UpByTwo          (432, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
// Goals do not run in order of number: three and more is 428, the hat trick 429, two goals 433 and
// one goal 434. The entry is found by its own name, not by counting.
cGameSentence2 CC_PStory_TwoGoals         (433, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 CC_PStory_OneGoal          (434, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 CC_PStory_OneAssist        (435, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 CC_PStory_TwoPoints        (436, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 CC_PStory_ThreePoints      (437, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 CC_PStory_WonFight         (438, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 CC_PStory_Hits             (439, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 CC_PStory_Faceoffs         (440, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 CC_PStory_TrailGoal        (441, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 CC_PStory_BreakawayFail    (442, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 CC_PStory_PenaltyGoal      (443, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 CC_PStory_Penalties        (444, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 CC_PStory_TyingGoal        (445, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
// A narrower form of CC_PStory_NoPoints, which follows it. Both can be true of one player, so
// queueing both at equal priority would leave the choice to what was said longest ago.
cGameSentence2 CC_PStory_NoPointsFightLost(446, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 CC_PStory_NoPoints         (447, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 CC_PStory_ShotsNoGoal      (448, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 CC_PStory_Post             (449, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 CC_PStory_Checked          (450, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");

// Possession, passing and shooting play-by-play. Passes naming only the receiver put him after a rotating
// part; the `He...` passes open with a pronoun for when the passer was the name said last.
cGameSentence2 Stress_PlayerN          (451, SENTENCE_POSSESSION,                     0, -1,  1, -1,  0, 1, "");
// Only the player's name, with no rotating part, for the four entries up to 455. Short sentences
// of one part are also the ones ChooseNext still lets through while the rink announcer is
// speaking.
cGameSentence2 PlayerPossessionDNN     (452, SENTENCE_POSSESSION,                     0, -1, -1, -1,  0, 1, "");
cGameSentence2 PlayerPossessionDNX     (453, SENTENCE_POSSESSION,                     0, -1, -1, -1,  0, 2, "");
cGameSentence2 PlayerPossessionUPN     (454, SENTENCE_POSSESSION,                     0, -1, -1, -1,  0, 1, "");
cGameSentence2 PlayerPossessionUPX     (455, SENTENCE_POSSESSION,                     0, -1, -1, -1,  0, 2, "");
// Although these two begin like the ShotNow lines, they take the player from the giver column. The
// shot versions at 196 and 197 take him from the receiver column.
cGameSentence2 NowPlayerPossessionUPN  (456, SENTENCE_POSSESSION,                     0, -1, -1, -1,  0, 1, "");
cGameSentence2 NowPlayerPossessionDNN  (457, SENTENCE_POSSESSION,                     0, -1, -1, -1,  0, 1, "");
// Answers both a rebound request and a possession request. It can therefore replace a pass that
// has grown stale, for which ChooseNext turns to possession.
cGameSentence2 Rebound_PlayerPicksUpN  (458, SENTENCE_REBOUND | SENTENCE_POSSESSION,  0, -1,  1, -1,  0, 1, "");
// Possession by a side: the team is named in part 0 and not remembered. The same holds for the
// line after it, while possession lines about a player do remember him.
cGameSentence2 TeamPossessionN         (459, SENTENCE_POSSESSION,                     0, -1,  1, -1, -1, 1, "");
cGameSentence2 TeamPossessionGainedN   (460, SENTENCE_POSSESSION,                     0, -1,  1, -1, -1, 1, "");
// Has a topic bit to itself and names nobody, so a possession request does not pick it up.
cGameSentence2 PokecheckedN            (461, SENTENCE_POKECHECKED,                   -1, -1,  0, -1, -1, 1, "");
// Chances and scrambles share the great-play bit with the moves and plays at 538 to 541. A request
// for that topic may return any of them, whichever was said longest ago.
cGameSentence2 Chances_TeamLotsOfX     (462, SENTENCE_GREAT_PLAY,                     0, -1,  1, -1, -1, 1, "");
cGameSentence2 Action_LotsOfX          (463, SENTENCE_LOTS_OF | SENTENCE_GREAT_PLAY, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 ScrambleInFrontX        (464, SENTENCE_GREAT_PLAY,                    -1, -1,  0, -1, -1, 2, "");
cGameSentence2 Scrambling_TeamX        (465, SENTENCE_GREAT_PLAY,                     0, -1,  1, -1, -1, 2, "");
// Four neighbours combine two bits each, in different ways. A request for "deep" finds this one,
// BroughtInN and Skate_PlayerWithItN; a possession request finds the next three but not this one;
// a request for both finds only BroughtInN and Skate_PlayerWithItN.
cGameSentence2 InDeepN                 (466, SENTENCE_DEEP | SENTENCE_CHANCE,        -1, -1,  0, -1, -1, 1, "");
cGameSentence2 PossesionCenterN        (467, SENTENCE_POSSESSION | SENTENCE_CHANCE,  -1, -1,  0, -1, -1, 1, "");
cGameSentence2 BroughtInN              (468, SENTENCE_DEEP | SENTENCE_POSSESSION,    -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Skate_PlayerWithItN     (469, SENTENCE_DEEP | SENTENCE_POSSESSION,     0, -1,  1, -1,  0, 1, "");
cGameSentence2 Skate_PlayerWithPuckN   (470, SENTENCE_POSSESSION,                     0, -1,  1, -1,  0, 1, "");
// Only the receiver is named, in part 1, and he is the one remembered. If he then passes or
// shoots, he is the giver of that action and also the last name said, which is the case in which
// ChooseNext looks for a pronoun line.
cGameSentence2 NowPassBackToPlayerN    (471, SENTENCE_PASS,                          -1,  1,  0, -1,  1, 1, "");
cGameSentence2 NowPassOverToPlayerN    (472, SENTENCE_PASS,                          -1,  1,  0, -1,  1, 1, "");
cGameSentence2 NowPassToPlayerN        (473, SENTENCE_PASS,                          -1,  1,  0, -1,  1, 1, "");
cGameSentence2 NowPassUpToPlayerN      (474, SENTENCE_PASS,                          -1,  1,  0, -1,  1, 1, "");
// "By" names the passer through the giver column, "To" names the receiver through the receiver
// column; both speak the name in part 1. The two kinds are mixed from here to id 484, so which
// slot of the copy matters changes from row to row.
cGameSentence2 PassBackByPlayerN       (475, SENTENCE_PASS,                           1, -1,  0, -1,  1, 1, "");
cGameSentence2 PassBackToPlayerN       (476, SENTENCE_PASS,                          -1,  1,  0, -1,  1, 1, "");
cGameSentence2 PassCrossIceByPlayerN   (477, SENTENCE_PASS,                           1, -1,  0, -1,  1, 1, "");
cGameSentence2 PassCrossIceToPlayerN   (478, SENTENCE_PASS,                          -1,  1,  0, -1,  1, 1, "");
cGameSentence2 PassLongLeadByPlayerN   (479, SENTENCE_PASS,                           1, -1,  0, -1,  1, 1, "");
cGameSentence2 PassLongLeadToPlayerN   (480, SENTENCE_PASS,                          -1,  1,  0, -1,  1, 1, "");
cGameSentence2 PassOverToPlayerN       (481, SENTENCE_PASS,                          -1,  1,  0, -1,  1, 1, "");
cGameSentence2 PassToPlayerN           (482, SENTENCE_PASS,                          -1,  1,  0, -1,  1, 1, "");
cGameSentence2 PassUpByPlayerN         (483, SENTENCE_PASS,                           1, -1,  0, -1,  1, 1, "");
cGameSentence2 PassUpToPlayerN         (484, SENTENCE_PASS,                          -1,  1,  0, -1,  1, 1, "");
// Two shots stand among the passes, because ids and not subjects set the order. Their topic is
// shot, so a pass request goes past them.
cGameSentence2 PlayerLongHardShotN     (485, SENTENCE_SHOT,                           0, -1,  1, -1,  0, 1, "");
cGameSentence2 PlayerOneTimerShotX     (486, SENTENCE_SHOT,                           0, -1,  1, -1,  0, 2, "");
// Passer in part 0, rotating words in part 1, receiver in part 2. Two names are spoken but one is
// remembered: the receiver's, who has the puck now and is the likelier subject of the next line.
// The three entries after this one are the same.
cGameSentence2 PlayerPassBackToPlayerN (487, SENTENCE_PASS,                           0,  2,  1, -1,  2, 1, "");
cGameSentence2 PlayerPassOverToPlayerN (488, SENTENCE_PASS,                           0,  2,  1, -1,  2, 1, "");
cGameSentence2 PlayerPassToPlayerN     (489, SENTENCE_PASS,                           0,  2,  1, -1,  2, 1, "");
cGameSentence2 PlayerPassUpToPlayerN   (490, SENTENCE_PASS,                           0,  2,  1, -1,  2, 1, "");
// Gaining the puck and having it are separate sentences with equal columns. Both remember the
// player, so either can lead into a pronoun pass.
cGameSentence2 PlayerPossessionGainedN (491, SENTENCE_POSSESSION,                     0, -1,  1, -1,  0, 1, "");
cGameSentence2 PlayerPossessionN       (492, SENTENCE_POSSESSION,                     0, -1,  1, -1,  0, 1, "");
// An N/X pair for the ordinary shot. The special ones around it come in one reading each: slap and
// wrist shots excited, the weak shot quiet.
cGameSentence2 PlayerShotN             (493, SENTENCE_SHOT,                           0, -1,  1, -1,  0, 1, "");
cGameSentence2 PlayerShotX             (494, SENTENCE_SHOT,                           0, -1,  1, -1,  0, 2, "");
cGameSentence2 PlayerSlapShotX         (495, SENTENCE_SHOT,                           0, -1,  1, -1,  0, 2, "");
cGameSentence2 PlayerWeakShotN         (496, SENTENCE_SHOT,                           0, -1,  1, -1,  0, 1, "");
cGameSentence2 PlayerWristShotX        (497, SENTENCE_SHOT,                           0, -1,  1, -1,  0, 2, "");
// The passer is only "he", so the giver column is -1 and the receiver is named in part 1 and
// remembered. A request for pronoun and pass together is met by the entries 498 to 507. If none of
// those is queued, ChooseNext falls back on a possession line.
cGameSentence2 HePassBackToPlayerN     (498, SENTENCE_PRONOUN | SENTENCE_PASS,       -1,  1,  0, -1,  1, 1, "");
cGameSentence2 HePassOverToPlayerN     (499, SENTENCE_PRONOUN | SENTENCE_PASS,       -1,  1,  0, -1,  1, 1, "");
cGameSentence2 HePassToPlayerN         (500, SENTENCE_PRONOUN | SENTENCE_PASS,       -1,  1,  0, -1,  1, 1, "");
cGameSentence2 HePassUpToPlayerN       (501, SENTENCE_PRONOUN | SENTENCE_PASS,       -1,  1,  0, -1,  1, 1, "");
// From here to 507 the receiver is left out as well, so the sentence consists of a pronoun and the
// rotating words. It adds no name of its own.
cGameSentence2 HePassAheadN            (502, SENTENCE_PRONOUN | SENTENCE_PASS,       -1, -1,  0, -1, -1, 1, "");
cGameSentence2 HePassAheadX            (503, SENTENCE_PRONOUN | SENTENCE_PASS,       -1, -1,  0, -1, -1, 2, "");
cGameSentence2 HePassBackN             (504, SENTENCE_PRONOUN | SENTENCE_PASS,       -1, -1,  0, -1, -1, 1, "");
cGameSentence2 HePassedInFrontN        (505, SENTENCE_PRONOUN | SENTENCE_PASS,       -1, -1,  0, -1, -1, 1, "");
cGameSentence2 HePassInFrontN          (506, SENTENCE_PRONOUN | SENTENCE_PASS,       -1, -1,  0, -1, -1, 1, "");
cGameSentence2 HePassOverN             (507, SENTENCE_PRONOUN | SENTENCE_PASS,       -1, -1,  0, -1, -1, 1, "");
// The same passes without the pronoun bit. They need no name before them, and the general request
// may choose them, which it does not do with the "He" forms.
cGameSentence2 PassAheadN              (508, SENTENCE_PASS,                          -1, -1,  0, -1, -1, 1, "");
cGameSentence2 PassAheadX              (509, SENTENCE_PASS,                          -1, -1,  0, -1, -1, 2, "");
cGameSentence2 PassBackN               (510, SENTENCE_PASS,                          -1, -1,  0, -1, -1, 1, "");
cGameSentence2 PassBackX               (511, SENTENCE_PASS,                          -1, -1,  0, -1, -1, 2, "");
cGameSentence2 PassInFrontN            (512, SENTENCE_PASS,                          -1, -1,  0, -1, -1, 1, "");
cGameSentence2 PassOverN               (513, SENTENCE_PASS,                          -1, -1,  0, -1, -1, 1, "");
cGameSentence2 PassOverX               (514, SENTENCE_PASS,                          -1, -1,  0, -1, -1, 2, "");
// The passer is named first and is the one remembered, in this line and the next. In the two-name
// passes above it is the receiver, so after these lines a pronoun would still stand for the
// passer.
cGameSentence2 Pass_PlayerOffTheBoardsN(515, SENTENCE_PASS,                           0, -1,  1, -1,  0, 1, "");
cGameSentence2 Pass_PlayerSaucerN      (516, SENTENCE_PASS,                           0, -1,  1, -1,  0, 1, "");

// Clears and dump-ins.
cGameSentence2 ClearDownN             (517, SENTENCE_CLEAR, -1, -1,  0, -1, -1, 1, "");
// The clears and the plain dump-in name nobody and form pairs except for DumpInN, which has the
// quiet reading only. They all share one bit, so a request for a clear can also return a dump-in.
cGameSentence2 ClearDownX             (518, SENTENCE_CLEAR, -1, -1,  0, -1, -1, 2, "");
cGameSentence2 ClearOutN              (519, SENTENCE_CLEAR, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 ClearOutX              (520, SENTENCE_CLEAR, -1, -1,  0, -1, -1, 2, "");
cGameSentence2 DumpInN                (521, SENTENCE_CLEAR, -1, -1,  0, -1, -1, 1, "");
// The single named line of this group: the player who dumps the puck in is part 0 and is
// remembered.
cGameSentence2 DumpIn_PlayerOffensiveN(522, SENTENCE_CLEAR,  0, -1,  1, -1,  0, 1, "");

// Fights (play-by-play); the `Fight_Player...` results are colour.
cGameSentence2 FightBothPlayersAboutToFallN(523, SENTENCE_FIGHT,    0, -1,  1, -1,  0, 1, "");
// Fight calls have a bit of their own and so can be asked for apart from the general remarks. The
// general request can reach them too, as far as their priority allows.
cGameSentence2 FightCloseFightN            (524, SENTENCE_FIGHT,   -1, -1,  0, -1, -1, 1, "");
cGameSentence2 FightDescGeneralN           (525, SENTENCE_FIGHT,   -1, -1,  0, -1, -1, 1, "");
cGameSentence2 FightDescHaHaN              (526, SENTENCE_FIGHT,   -1, -1,  0, -1, -1, 1, "");
cGameSentence2 FightDescUnevenN            (527, SENTENCE_FIGHT,   -1, -1,  0, -1, -1, 1, "");
cGameSentence2 FightEndNoClearWinningN     (528, SENTENCE_FIGHT,   -1, -1,  0, -1, -1, 1, "");
cGameSentence2 FightIntroN                 (529, SENTENCE_FIGHT,   -1, -1,  0, -1, -1, 1, "");
// One fighter is named, in part 0, and remembered. The line at 523 is about both and still names
// only one, with the same columns as this.
cGameSentence2 FightPlayerAboutToFallN     (530, SENTENCE_FIGHT,    0, -1,  1, -1,  0, 1, "");
cGameSentence2 FightPlayerFallN            (531, SENTENCE_FIGHT,    0, -1,  1, -1,  0, 1, "");
// The only excited call among 523 to 532.
cGameSentence2 FightPunchLandedX           (532, SENTENCE_FIGHT,   -1, -1,  0, -1, -1, 2, "");
// The results of a fight have the general bit instead of the fight bit, so a request for fight
// calls does not return them while the fight is on. The giver is the loser in this line and the
// winner in the next.
cGameSentence2 Fight_PlayerClearLoserN     (533, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 Fight_PlayerClearWinnerX    (534, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 2, "");
cGameSentence2 Fight_PlayerCloseLoserN     (535, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 Fight_PlayerCloseWinnerX    (536, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 2, "");
// Excited like the two winner lines; the loser lines at 533 and 535 are quiet.
cGameSentence2 Fight_PlayerDemolishedX     (537, SENTENCE_GENERAL,  0, -1,  1, -1,  0, 2, "");

// Great plays, open net, faceoffs.
cGameSentence2 GreatMoveN     (538, SENTENCE_GREAT_PLAY, -1, -1,  0, -1, -1, 1, "");
// Moves and plays make two N/X pairs that name nobody. They say that something was well done
// without saying by whom, which suits a moment when the player was named already.
cGameSentence2 GreatMoveX     (539, SENTENCE_GREAT_PLAY, -1, -1,  0, -1, -1, 2, "");
cGameSentence2 GreatPlayN     (540, SENTENCE_GREAT_PLAY, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 GreatPlayX     (541, SENTENCE_GREAT_PLAY, -1, -1,  0, -1, -1, 2, "");
// A general remark, not a chance or a great play by its topic bits. A request for either of those
// passes over it.
cGameSentence2 NetWideOpenN   (542, SENTENCE_GENERAL,    -1, -1,  0, -1, -1, 1, "");
cGameSentence2 NetWideOpenX   (543, SENTENCE_GENERAL,    -1, -1,  0, -1, -1, 2, "");
// Winning a faceoff counts as possession. The player's version remembers him; the team's version
// two entries on names a side and remembers nothing.
cGameSentence2 PlayerWinsDrawN(544, SENTENCE_POSSESSION,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 PlayerWinsDrawX(545, SENTENCE_POSSESSION,  0, -1,  1, -1,  0, 2, "");
cGameSentence2 TeamWinsDrawN  (546, SENTENCE_POSSESSION,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 TeamWinsDrawX  (547, SENTENCE_POSSESSION,  0, -1,  1, -1, -1, 2, "");

// Mid-period remarks in two parts.
cGameSentence2 Part1_EarlyPeriodOne          (548, SENTENCE_FIRST_PART | SENTENCE_GENERAL,  -1, -1,  0, -1, -1, 1, "");
// Nine first halves, three for each period in the order early, mid, late. For period p and stage 0
// to 2 the id is 548 + 3 * (p - 1) + stage: late in period two gives 548 + 3 + 2 = 553, which is
// Part1_LatePeriodTwo.
cGameSentence2 Part1_MidPeriodOne            (549, SENTENCE_FIRST_PART | SENTENCE_GENERAL,  -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part1_LatePeriodOne           (550, SENTENCE_FIRST_PART | SENTENCE_GENERAL,  -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part1_EarlyPeriodTwo          (551, SENTENCE_FIRST_PART | SENTENCE_GENERAL,  -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part1_MidPeriodTwo            (552, SENTENCE_FIRST_PART | SENTENCE_GENERAL,  -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part1_LatePeriodTwo           (553, SENTENCE_FIRST_PART | SENTENCE_GENERAL,  -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part1_EarlyPeriodThree        (554, SENTENCE_FIRST_PART | SENTENCE_GENERAL,  -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part1_MidPeriodThree          (555, SENTENCE_FIRST_PART | SENTENCE_GENERAL,  -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part1_LatePeriodThree         (556, SENTENCE_FIRST_PART | SENTENCE_GENERAL,  -1, -1,  0, -1, -1, 1, "");
// The second halves begin here and run to 620. Any first half can be followed by any of them as
// far as the topics go, so the caller has to queue a half that suits the period the first one
// speaks of.
cGameSentence2 Part2_MPNoScoreP1             (557, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_MPNoScoreP2             (558, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_MPNoScoreP3b            (559, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_MPLowScoreP1            (560, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_MPLowScoreP2b           (561, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
// The tie without a number, for any level score. The ten entries after it give the score itself.
cGameSentence2 Part2_MPTie                   (562, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
// For a tie at n goals each the id is 563 + n, so four each is 567, Part2_MPTie4. The numbered
// lines end at nine with 572; a higher tie has to use Part2_MPTie, since 573 is already a
// different remark.
cGameSentence2 Part2_MPTie0                  (563, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_MPTie1                  (564, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_MPTie2                  (565, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_MPTie3                  (566, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_MPTie4                  (567, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_MPTie5                  (568, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_MPTie6                  (569, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_MPTie7                  (570, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_MPTie8                  (571, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_MPTie9                  (572, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
// High scores, penalties, hits and see-saw games each have one line for the first period and one
// with the P2b ending. Part2_MPFights in between has a single line, so the pairs do not fall on a
// regular step.
cGameSentence2 Part2_MPHighScoreP1           (573, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_MPHighScoreP2b          (574, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_MPPenaltiesP1           (575, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_MPPenaltiesP2b          (576, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_MPFights                (577, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_MPHitsP1                (578, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_MPHitsP2b               (579, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_MPSeeSawP1              (580, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_MPSeeSawP2b             (581, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
// The size of the lead without saying whose: 582 to 585 for one, two, three and more goals. Lines
// that name the leading side start at 588.
cGameSentence2 Part2_MPLeadOne               (582, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_MPLeadTwo               (583, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_MPLeadThree             (584, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_MPLeadBig               (585, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
// From here to id 620 each half opens with a team in part 0 and does not remember it. Since the
// first half names nobody, the side is heard for the first time here.
cGameSentence2 Part2_MPTeamDominant          (586, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 Part2_MPTeamStruggling        (587, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
// One goal has four variants: plain, comeback, erode and late. Two and three goals have only
// plain, erode and late. The step from a plain line to its late form is therefore three for one
// goal, 588 to 591, but two for the others, such as 592 to 594.
cGameSentence2 Part2_MPTeamLeadOne           (588, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 Part2_MPTeamLeadOneComeback   (589, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 Part2_MPTeamLeadOneErode      (590, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 Part2_MPTeamLeadOneLate       (591, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 Part2_MPTeamLeadTwo           (592, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 Part2_MPTeamLeadTwoErode      (593, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 Part2_MPTeamLeadTwoLate       (594, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 Part2_MPTeamLeadThree         (595, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 Part2_MPTeamLeadThreeErode    (596, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 Part2_MPTeamLeadThreeLate     (597, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 Part2_MPTeamLeadBig           (598, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
// The trailing lines are ordered differently from the leading ones. One goal has no late form, and
// for two and three goals the late form comes before the comeback, at 602 and 603 and at 605 and
// 606.
cGameSentence2 Part2_MPTeamTrailOne          (599, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 Part2_MPTeamTrailOneComeback  (600, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 Part2_MPTeamTrailTwo          (601, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 Part2_MPTeamTrailTwoLate      (602, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 Part2_MPTeamTrailTwoComeback  (603, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 Part2_MPTeamTrailThree        (604, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 Part2_MPTeamTrailThreeLate    (605, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 Part2_MPTeamTrailThreeComeback(606, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 Part2_MPTeamTrailBig          (607, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
// These three speak of a goalie but name the team, as the goalie stories do. The bad goalie has
// one line for either state of the score.
cGameSentence2 Part2_MPTeamLeadGoodGoalie    (608, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 Part2_MPTeamTrailGoodGoalie   (609, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 Part2_MPTeamBadGoalie         (610, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
// Trail comes before lead for the power-play goal, and lead before trail for shots, hits and
// possession. Penalties have the leading form only.
cGameSentence2 Part2_MPTeamTrailPPGoal       (611, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 Part2_MPTeamLeadPPGoal        (612, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 Part2_MPTeamLeadPenalties     (613, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 Part2_MPTeamLeadShots         (614, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 Part2_MPTeamTrailShots        (615, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 Part2_MPTeamLeadHits          (616, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 Part2_MPTeamTrailHits         (617, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 Part2_MPTeamLeadPossession    (618, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 Part2_MPTeamTrailPossession   (619, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 Part2_MPTeamTrailOutShooting  (620, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");

// Sign-off and star of the game.
cGameSentence2 EndGameSignOffN              (621, SENTENCE_GENERAL,                        -1, -1,  0, -1, -1, 1, "");
// The intro is a first half, so choosing it starts the wait for the second-half bit. The reason
// for the choice of star follows from among 623 to 641.
cGameSentence2 Part1_GameStarGenIntro       (622, SENTENCE_FIRST_PART | SENTENCE_GENERAL,  -1, -1,  0, -1, -1, 1, "");
// The fallback when no special reason fits. It has the same topics and columns as the others, so
// it must not be queued beside a better one at the same priority if the better one is to be sure
// of being said.
cGameSentence2 Part2_GameStarDefault        (623, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_GameStarOTGoal         (624, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_GameStarScoredLate     (625, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_GameStarAssistOnWinner (626, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_GameStarHatTrick       (627, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_GameStarGoalFight      (628, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_GameStarGoalHits       (629, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_GameStarAssists        (630, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_GameStarFightWin       (631, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_GameStarShutOut        (632, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
// The two goalie reasons differ by the result of the game, a win here and a loss in the next. None
// of the star lines has a part for a name.
cGameSentence2 Part2_GameStarGoalieGoodWin  (633, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_GameStarGoalieGoodLoss (634, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_GameStarManyShots      (635, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_GameStarManyGoals      (636, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_GameStarOffensiveStar  (637, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_GameStarSkaterGoodLost (638, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_GameStarSkaterDefensive(639, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_GameStarPPGoals        (640, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_GameStarGoalsMarginVic (641, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");

// End-of-period and end-of-game summaries.
cGameSentence2 EndOfPeriod1_Tie                                (642, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
// Margins of one, two, three to five and over five have lines of their own, so the first-period
// set has no gap for a high-scoring game. They are not stored by size: one goal is 643, over five
// 644, three to five 645 and two 646.
cGameSentence2 EndOfPeriod1_HiScoreTeamLeadByOneGoal           (643, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 EndOfPeriod1_HiScoreTeamLeadByOverFiveGoals     (644, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 EndOfPeriod1_HiScoreTeamLeadByThreeToFiveGoals  (645, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 EndOfPeriod1_HiScoreTeamLeadByTwoGoals          (646, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
// From the other side's view: the giver is now the team that is behind. The order of the margins
// is the same as for the leader, four ids further on, so a lead by two at 646 becomes a deficit of
// two at 650.
cGameSentence2 EndOfPeriod1_HiScoreTeamLosingByOneGoal         (647, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 EndOfPeriod1_HiScoreTeamLosingByOverFiveGoals   (648, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 EndOfPeriod1_HiScoreTeamLosingByThreeToFiveGoals(649, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 EndOfPeriod1_HiScoreTeamLosingByTwoGoals        (650, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
// Low-scoring games have lines for margins of one and two only. A larger margin needs the
// high-scoring set.
cGameSentence2 EndOfPeriod1_LowScoreTeamLeadByOneGoal          (651, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 EndOfPeriod1_LowScoreTeamLeadByTwoGoals         (652, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 EndOfPeriod1_LowScoreTeamLosingByOneGoal        (653, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 EndOfPeriod1_LowScoreTeamLosingByTwoGoals       (654, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 EndOfPeriod2_Tie                                (655, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 EndOfPeriod2_HiScoreTeamLeadByOneGoal           (656, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 EndOfPeriod2_HiScoreTeamLeadByOverFiveGoals     (657, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
// Most second-period lines stand 13 ids after those of the first, as one goal does at 643 and 656.
// Not these: the lead by two is 646 in the first period and 658 here, and the wider range at 659
// starts at two where the first period's starts at three.
cGameSentence2 EndOfPeriod2_HiScoreTeamLeadByTwoGoals          (658, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 EndOfPeriod2_HiScoreTeamLeadByTwoToFiveGoals    (659, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 EndOfPeriod2_HiScoreTeamLosingByOneGoal         (660, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 EndOfPeriod2_HiScoreTeamLosingByOverFiveGoals   (661, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
// The losing side keeps three to five goals as its range and follows the first period exactly, 13
// ids on: 649 becomes 662, and 650 becomes 663.
cGameSentence2 EndOfPeriod2_HiScoreTeamLosingByThreeToFiveGoals(662, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 EndOfPeriod2_HiScoreTeamLosingByTwoGoals        (663, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 EndOfPeriod2_LowScoreTeamLeadByOneGoal          (664, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 EndOfPeriod2_LowScoreTeamLeadByTwoGoals         (665, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 EndOfPeriod2_LowScoreTeamLosingByOneGoal        (666, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 EndOfPeriod2_LowScoreTeamLosingByTwoGoals       (667, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
// Ties name nobody, since neither team is in front. The line for the end of the game after this
// one has the same columns.
cGameSentence2 EndPeriod3_Tie                                  (668, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 EndGame_Tie                                     (669, SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");

// Style of play.
cGameSentence2 StyleOfPlay_TeamNegativeDefense(670, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
// Defence comes before offence both for the negative lines and for the positive ones at 673 and
// 674, with the general praise between them. The team spoken about is the giver in each case.
cGameSentence2 StyleOfPlay_TeamNegativeOffense(671, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 StyleOfPlay_TeamPlayingWell    (672, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 StyleOfPlay_TeamPositiveDefense(673, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 StyleOfPlay_TeamPositiveOffense(674, SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");

// Trophy cinematics, killing time, penalty calls, power play, shootout.
cGameSentence2 FranchiseNIS_TeamReceiveTrophyN      (675, SENTENCE_GENERAL,                         0, -1,  1, -1, -1, 1, "");
// The ceremony lines with a team take the winner as the giver in part 0 and do not remember it.
cGameSentence2 FranchiseNIS_TeamWinN                (676, SENTENCE_GENERAL,                         0, -1,  1, -1, -1, 1, "");
cGameSentence2 FranchiseVelmontCupNIS_TeamWinWrapUpN(677, SENTENCE_GENERAL,                         0, -1,  1, -1, -1, 1, "");
cGameSentence2 FranchiseVelmontCupNIS_TeamWinN      (678, SENTENCE_GENERAL,                         0, -1,  1, -1, -1, 1, "");
// Two lines to fill a quiet stretch. This one is about a penalty kill and the next has no such
// condition, yet both need a team as the giver.
cGameSentence2 KillingTime_TeamPenaltyKillN         (679, SENTENCE_GENERAL,                         0, -1,  1, -1, -1, 1, "");
cGameSentence2 KillingTime_TeamN                    (680, SENTENCE_GENERAL,                         0, -1,  1, -1, -1, 1, "");
// Names nobody, while the cup line after it opens with the winning team.
cGameSentence2 DunmarCupNIS_Pose_NOSN               (681, SENTENCE_GENERAL,                        -1, -1,  0, -1, -1, 1, "");
cGameSentence2 DunmarCupNIS_TeamWinN                (682, SENTENCE_GENERAL,                         0, -1,  1, -1, -1, 1, "");
cGameSentence2 Penalty_TeamForDelayedN              (683, SENTENCE_GENERAL,                         0, -1,  1, -1, -1, 1, "");
// This line and the two after it have no part for a name or a team. The team that is to be
// penalised is heard only in Penalty_TeamForDelayedN above.
cGameSentence2 Penalty_FightFatiguedPlayerToBenchN  (684, SENTENCE_GENERAL,                        -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Penalty_AtWhistle                    (685, SENTENCE_GENERAL,                        -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Penalty_AfterDelay                   (686, SENTENCE_GENERAL,                        -1, -1,  0, -1, -1, 1, "");
// Six first halves tell the offence and name nobody, 687 to 692. The second halves from 693 to 701
// add who, or what it means, so offence and consequence can be combined freely.
cGameSentence2 Part1_PenRoughing                    (687, SENTENCE_FIRST_PART | SENTENCE_GENERAL,  -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part1_PenInterference                (688, SENTENCE_FIRST_PART | SENTENCE_GENERAL,  -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part1_PenCrosschecking               (689, SENTENCE_FIRST_PART | SENTENCE_GENERAL,  -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part1_PenBoarding                    (690, SENTENCE_FIRST_PART | SENTENCE_GENERAL,  -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part1_PenCharging                    (691, SENTENCE_FIRST_PART | SENTENCE_GENERAL,  -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part1_PenGInterference               (692, SENTENCE_FIRST_PART | SENTENCE_GENERAL,  -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_PenTeam2ManAdv                 (693, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
// The only second half of a penalty that names a player. He is part 0 and is remembered; the team
// halves at 693 and 696 remember nothing, and the others name nobody at all.
cGameSentence2 Part2_PenPlayer                      (694, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1,  0, 1, "");
cGameSentence2 Part2_PenOT                          (695, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_PenTeamOT                      (696, SENTENCE_SECOND_PART | SENTENCE_GENERAL,  0, -1,  1, -1, -1, 1, "");
cGameSentence2 Part2_Pen2ManAdv                     (697, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_PenFirstPP                     (698, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_PenLots                        (699, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Part2_PenHitGoalie                   (700, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
// A second half that fits any of the offences. Once a first half is chosen, a second half has to
// be in the queue within the wait of 2500 ms, so this one can serve when nothing more particular
// applies.
cGameSentence2 Part2_PenGeneric                     (701, SENTENCE_SECOND_PART | SENTENCE_GENERAL, -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Powerplay_TeamEndingN                (702, SENTENCE_GENERAL,                         0, -1,  1, -1, -1, 1, "");
cGameSentence2 Powerplay_TeamStartingN              (703, SENTENCE_GENERAL,                         0, -1,  1, -1, -1, 1, "");
// The same moment as the line before it without the team, for use when no side is to be named.
cGameSentence2 Powerplay_StartingN                  (704, SENTENCE_GENERAL,                        -1, -1,  0, -1, -1, 1, "");
// The winner's line comes before the intro and the start, so the ids do not follow the course of
// the shootout.
cGameSentence2 Shootout_TeamWinN                    (705, SENTENCE_GENERAL,                         0, -1,  1, -1, -1, 1, "");
cGameSentence2 Shootout_IntroN                      (706, SENTENCE_GENERAL,                        -1, -1,  0, -1, -1, 1, "");
cGameSentence2 Shootout_StartN                      (707, SENTENCE_GENERAL,                        -1, -1,  0, -1, -1, 1, "");
cGameSentence2 VelmontCupNIS_TeamWinN               (708, SENTENCE_GENERAL,                         0, -1,  1, -1, -1, 1, "");
cGameSentence2 TeamVelmontCupNIS_TeamWinWrapUpN     (709, SENTENCE_GENERAL,                         0, -1,  1, -1, -1, 1, "");
cGameSentence2 VelmontCupNIS_WinShakeHandsN         (710, SENTENCE_GENERAL,                        -1, -1,  0, -1, -1, 1, "");
// The last entry, id 711, which makes 712 in all. A row put in anywhere above would shift the
// positions of those after it away from their ids, so a new sentence is added only together with
// the speech header whose order this table follows.
cGameSentence2 FranchiseVelmontCupNIS_WinShakeHandsN(711, SENTENCE_GENERAL,                        -1, -1,  0, -1, -1, 1, "");
