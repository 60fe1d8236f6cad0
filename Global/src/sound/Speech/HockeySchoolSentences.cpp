/*
 * Defines the hockey school's spoken lines as global sentence objects and gives each an id and a
 * name during start-up. kSchoolLines ties these together: an entry's position is the id, and the
 * entry holds the object's address and its name as text. A builder object defined after the table
 * walks it once and writes the values into the sentences. After that HockeySchoolSentence turns an
 * id into its object, and the school's speaker reads the stored names to sort the lines into
 * lessons. The definitions, the table order and the name texts must therefore be changed together.
 */
#include "Global/src/sound/Speech/HockeySchoolSentences.h"

// Takes id 0, the first entry of kSchoolLines. Its name starts with no lesson prefix, so the
// speaker's FillSet passes over it and it ends up in no lesson's set.
cGameSentence ADummyFile_HS;
// This line and the next, ids 1 and 2, belong to the school as a whole. The speaker plays both by
// naming the objects directly, so they can be spoken whichever lesson is chosen.
cGameSentence HOCKEYSCHOOLCOMPLETED;
cGameSentence HOCKEYSCHOOLINTRO;
// The skating lesson has ids 3 to 8. With no ResetIntro line here, that slot of its set stays
// null, and a request for it is silently ignored by PlaySentence.
cGameSentence SKATINGANDTURBO_Explain;
cGameSentence SKATINGANDTURBO_Intro;
cGameSentence SKATINGANDTURBO_Success;
cGameSentence SKATINGANDTURBO_Tutorial_NoAction;
cGameSentence SKATINGANDTURBO_Tutorial_WrongButton;
cGameSentence SKATINGANDTURBO_Tip;
// Lessons stand here in another order than in eTutorial: SELECTPLAYER is second here but seventh
// there. An id therefore can't be worked out from a lesson number, and the speaker matches lines
// to lessons by name instead.
cGameSentence SELECTPLAYER_Explain;
cGameSentence SELECTPLAYER_Intro;
cGameSentence SELECTPLAYER_ResetIntro;
cGameSentence SELECTPLAYER_Success;
cGameSentence SELECTPLAYER_Tutorial_NoAction;
cGameSentence SELECTPLAYER_Tutorial_WrongButton;
cGameSentence SELECTPLAYER_Tip;
cGameSentence PASSING_Explain;
cGameSentence PASSING_Intro;
cGameSentence PASSING_ResetIntro;
cGameSentence PASSING_Success;
cGameSentence PASSING_Tutorial_NoAction;
// Slot knows no suffix "Tutorial_NotAiming", so this line becomes the lesson's altMessage1Sntc. A
// set has room for one such line: with a second, the one with the higher id would overwrite the
// other.
cGameSentence PASSING_Tutorial_NotAiming;
cGameSentence PASSING_Tutorial_WrongButton;
cGameSentence PASSING_Tip;
cGameSentence WRISTSHOT_Explain;
cGameSentence WRISTSHOT_Intro;
cGameSentence WRISTSHOT_ResetIntro;
cGameSentence WRISTSHOT_Success;
cGameSentence WRISTSHOT_Tutorial_HoldingInsteadOfTapping;
cGameSentence WRISTSHOT_Tutorial_NoAction;
cGameSentence WRISTSHOT_Tutorial_WrongButton;
cGameSentence WRISTSHOT_Tip;
cGameSentence SLAPSHOT_Explain;
cGameSentence SLAPSHOT_Intro;
cGameSentence SLAPSHOT_ResetIntro;
cGameSentence SLAPSHOT_Success;
cGameSentence SLAPSHOT_Tutorial_NoAction;
cGameSentence SLAPSHOT_Tutorial_WrongButton;
cGameSentence SLAPSHOT_Tip;
cGameSentence BODYCHECK_Explain;
cGameSentence BODYCHECK_Intro;
cGameSentence BODYCHECK_ResetIntro;
cGameSentence BODYCHECK_Success;
cGameSentence BODYCHECK_Tutorial_FarFromOpponent;
cGameSentence BODYCHECK_Tutorial_NoAction;
cGameSentence BODYCHECK_Tutorial_WrongButton;
cGameSentence BODYCHECK_Tip;
// These lines serve the lesson that the enum calls eTUTORIAL_STICKCHECK. The two names differ, so
// the speaker's kLessonPrefix table is what connects them.
cGameSentence POKECHECK_Explain;
cGameSentence POKECHECK_Intro;
cGameSentence POKECHECK_ResetIntro;
cGameSentence POKECHECK_Success;
cGameSentence POKECHECK_Tutorial_FarFromOpponent;
cGameSentence POKECHECK_Tutorial_NoAction;
cGameSentence POKECHECK_Tutorial_WrongButton;
cGameSentence POKECHECK_Tip;
cGameSentence DEKE_Explain;
cGameSentence DEKE_Intro;
cGameSentence DEKE_ResetIntro;
cGameSentence DEKE_Success;
cGameSentence DEKE_Tutorial_NoAction;
cGameSentence DEKE_Tutorial_TakeTooLongToDeke;
cGameSentence DEKE_Tutorial_WrongButton;
cGameSentence DEKE_Tip;
cGameSentence GUARDPUCK_Explain;
cGameSentence GUARDPUCK_Intro;
cGameSentence GUARDPUCK_ResetIntro;
cGameSentence GUARDPUCK_Success;
cGameSentence GUARDPUCK_Tutorial_NoAction;
cGameSentence GUARDPUCK_Tutorial_TakingTooLong;
cGameSentence GUARDPUCK_Tutorial_WrongButton;
cGameSentence GUARDPUCK_Tip;
// Another line that falls through to altMessage1Sntc, here with a suffix that lacks the
// "Tutorial_" part. Slot compares whole suffixes, so that part makes no difference to where an
// unlisted line goes.
cGameSentence DUMPPUCK1_Comment;
cGameSentence DUMPPUCK1_Explain;
cGameSentence DUMPPUCK1_Intro;
cGameSentence DUMPPUCK1_ResetIntro;
cGameSentence DUMPPUCK1_Success;
cGameSentence DUMPPUCK1_Tutorial_NoAction;
cGameSentence DUMPPUCK1_Tutorial_WrongButton;
cGameSentence DUMPPUCK1_Tip;
// The digit is part of the lesson prefix. DUMPPUCK1, DUMPPUCK2 and DUMPPUCK3 have ids 71 to 78, 79
// to 85 and 86 to 92, and each fills a set of its own.
cGameSentence DUMPPUCK2_Explain;
cGameSentence DUMPPUCK2_Intro;
cGameSentence DUMPPUCK2_ResetIntro;
cGameSentence DUMPPUCK2_Success;
cGameSentence DUMPPUCK2_Tutorial_NoAction;
cGameSentence DUMPPUCK2_Tutorial_WrongButton;
cGameSentence DUMPPUCK2_Tip;
cGameSentence DUMPPUCK3_Explain;
cGameSentence DUMPPUCK3_Intro;
cGameSentence DUMPPUCK3_ResetIntro;
cGameSentence DUMPPUCK3_Success;
cGameSentence DUMPPUCK3_Tutorial_NoAction;
cGameSentence DUMPPUCK3_Tutorial_WrongButton;
cGameSentence DUMPPUCK3_Tip;
cGameSentence ONETIMERS_Explain;
cGameSentence ONETIMERS_Intro;
cGameSentence ONETIMERS_ResetIntro;
cGameSentence ONETIMERS_Success;
cGameSentence ONETIMERS_Tutorial_NoAction;
cGameSentence ONETIMERS_Tutorial_TakingTooLong;
cGameSentence ONETIMERS_Tutorial_WrongButton;
cGameSentence ONETIMERS_Tip;
cGameSentence BLOCKSHOT_Explain;
cGameSentence BLOCKSHOT_Intro;
cGameSentence BLOCKSHOT_ResetIntro;
cGameSentence BLOCKSHOT_Success;
cGameSentence BLOCKSHOT_Tutorial_NoAction;
cGameSentence BLOCKSHOT_Tutorial_WrongButton;
cGameSentence BLOCKSHOT_Tip;
cGameSentence BLOCKPASS_Explain;
cGameSentence BLOCKPASS_Intro;
cGameSentence BLOCKPASS_ResetIntro;
cGameSentence BLOCKPASS_Success;
cGameSentence BLOCKPASS_Tutorial_NoAction;
cGameSentence BLOCKPASS_Tutorial_WrongButton;
cGameSentence BLOCKPASS_Tip;
cGameSentence FAKESHOT_Explain;
cGameSentence FAKESHOT_Intro;
cGameSentence FAKESHOT_ResetIntro;
cGameSentence FAKESHOT_Success;
cGameSentence FAKESHOT_Tutorial_NoAction;
// The longer suffix is listed separately in Slot and leads to the same wrongButtonSntc as the
// plain "Tutorial_WrongButton". A lesson should have one or the other, since both would compete
// for one slot.
cGameSentence FAKESHOT_Tutorial_WrongButtonOrNotHoldingX;
cGameSentence FAKESHOT_Tip;
// Every name in this group also starts with the letters FAKESHOT. For the prefix FAKESHOT, of
// length 8, FillSet looks at character 8 of "FAKESHOTPASS_Intro", finds P instead of an underscore
// and leaves the line to the FAKESHOTPASS lesson.
cGameSentence FAKESHOTPASS_Explain;
cGameSentence FAKESHOTPASS_Intro;
cGameSentence FAKESHOTPASS_ResetIntro;
cGameSentence FAKESHOTPASS_Success;
cGameSentence FAKESHOTPASS_Tutorial_NoAction;
cGameSentence FAKESHOTPASS_Tutorial_WrongButtonOrNotHoldingX;
cGameSentence FAKESHOTPASS_Tip;

namespace {

// The catalogue's own list; the school's lines are never put in it.
bList ResourceSentenceList;

// One row of the table. It holds just an address and a literal, so the table is ready before any
// constructor in the program runs, and the builder can rely on it.
struct tSchoolLine {
    cGameSentence* sentence;
    // This text, not the C++ identifier, decides the lesson and slot. A wrong prefix drops the
    // line from its lesson, and a misspelt suffix sends it to altMessage1Sntc; neither gives a
    // compile error.
    const char* name;
};

// In id order.
const tSchoolLine kSchoolLines[NUM_HOCKEY_SCHOOL_SENTENCES] = {
    {&ADummyFile_HS, "ADummyFile_HS"},
    {&HOCKEYSCHOOLCOMPLETED, "HOCKEYSCHOOLCOMPLETED"},
    {&HOCKEYSCHOOLINTRO, "HOCKEYSCHOOLINTRO"},
    {&SKATINGANDTURBO_Explain, "SKATINGANDTURBO_Explain"},
    {&SKATINGANDTURBO_Intro, "SKATINGANDTURBO_Intro"},
    {&SKATINGANDTURBO_Success, "SKATINGANDTURBO_Success"},
    {&SKATINGANDTURBO_Tutorial_NoAction, "SKATINGANDTURBO_Tutorial_NoAction"},
    {&SKATINGANDTURBO_Tutorial_WrongButton, "SKATINGANDTURBO_Tutorial_WrongButton"},
    {&SKATINGANDTURBO_Tip, "SKATINGANDTURBO_Tip"},
    {&SELECTPLAYER_Explain, "SELECTPLAYER_Explain"},
    {&SELECTPLAYER_Intro, "SELECTPLAYER_Intro"},
    {&SELECTPLAYER_ResetIntro, "SELECTPLAYER_ResetIntro"},
    {&SELECTPLAYER_Success, "SELECTPLAYER_Success"},
    {&SELECTPLAYER_Tutorial_NoAction, "SELECTPLAYER_Tutorial_NoAction"},
    {&SELECTPLAYER_Tutorial_WrongButton, "SELECTPLAYER_Tutorial_WrongButton"},
    {&SELECTPLAYER_Tip, "SELECTPLAYER_Tip"},
    {&PASSING_Explain, "PASSING_Explain"},
    {&PASSING_Intro, "PASSING_Intro"},
    {&PASSING_ResetIntro, "PASSING_ResetIntro"},
    {&PASSING_Success, "PASSING_Success"},
    {&PASSING_Tutorial_NoAction, "PASSING_Tutorial_NoAction"},
    {&PASSING_Tutorial_NotAiming, "PASSING_Tutorial_NotAiming"},
    {&PASSING_Tutorial_WrongButton, "PASSING_Tutorial_WrongButton"},
    {&PASSING_Tip, "PASSING_Tip"},
    {&WRISTSHOT_Explain, "WRISTSHOT_Explain"},
    {&WRISTSHOT_Intro, "WRISTSHOT_Intro"},
    {&WRISTSHOT_ResetIntro, "WRISTSHOT_ResetIntro"},
    {&WRISTSHOT_Success, "WRISTSHOT_Success"},
    {&WRISTSHOT_Tutorial_HoldingInsteadOfTapping, "WRISTSHOT_Tutorial_HoldingInsteadOfTapping"},
    {&WRISTSHOT_Tutorial_NoAction, "WRISTSHOT_Tutorial_NoAction"},
    {&WRISTSHOT_Tutorial_WrongButton, "WRISTSHOT_Tutorial_WrongButton"},
    {&WRISTSHOT_Tip, "WRISTSHOT_Tip"},
    {&SLAPSHOT_Explain, "SLAPSHOT_Explain"},
    {&SLAPSHOT_Intro, "SLAPSHOT_Intro"},
    {&SLAPSHOT_ResetIntro, "SLAPSHOT_ResetIntro"},
    {&SLAPSHOT_Success, "SLAPSHOT_Success"},
    {&SLAPSHOT_Tutorial_NoAction, "SLAPSHOT_Tutorial_NoAction"},
    {&SLAPSHOT_Tutorial_WrongButton, "SLAPSHOT_Tutorial_WrongButton"},
    {&SLAPSHOT_Tip, "SLAPSHOT_Tip"},
    {&BODYCHECK_Explain, "BODYCHECK_Explain"},
    {&BODYCHECK_Intro, "BODYCHECK_Intro"},
    {&BODYCHECK_ResetIntro, "BODYCHECK_ResetIntro"},
    {&BODYCHECK_Success, "BODYCHECK_Success"},
    {&BODYCHECK_Tutorial_FarFromOpponent, "BODYCHECK_Tutorial_FarFromOpponent"},
    {&BODYCHECK_Tutorial_NoAction, "BODYCHECK_Tutorial_NoAction"},
    {&BODYCHECK_Tutorial_WrongButton, "BODYCHECK_Tutorial_WrongButton"},
    {&BODYCHECK_Tip, "BODYCHECK_Tip"},
    {&POKECHECK_Explain, "POKECHECK_Explain"},
    {&POKECHECK_Intro, "POKECHECK_Intro"},
    {&POKECHECK_ResetIntro, "POKECHECK_ResetIntro"},
    {&POKECHECK_Success, "POKECHECK_Success"},
    {&POKECHECK_Tutorial_FarFromOpponent, "POKECHECK_Tutorial_FarFromOpponent"},
    {&POKECHECK_Tutorial_NoAction, "POKECHECK_Tutorial_NoAction"},
    {&POKECHECK_Tutorial_WrongButton, "POKECHECK_Tutorial_WrongButton"},
    {&POKECHECK_Tip, "POKECHECK_Tip"},
    {&DEKE_Explain, "DEKE_Explain"},
    {&DEKE_Intro, "DEKE_Intro"},
    {&DEKE_ResetIntro, "DEKE_ResetIntro"},
    {&DEKE_Success, "DEKE_Success"},
    {&DEKE_Tutorial_NoAction, "DEKE_Tutorial_NoAction"},
    {&DEKE_Tutorial_TakeTooLongToDeke, "DEKE_Tutorial_TakeTooLongToDeke"},
    {&DEKE_Tutorial_WrongButton, "DEKE_Tutorial_WrongButton"},
    {&DEKE_Tip, "DEKE_Tip"},
    {&GUARDPUCK_Explain, "GUARDPUCK_Explain"},
    {&GUARDPUCK_Intro, "GUARDPUCK_Intro"},
    {&GUARDPUCK_ResetIntro, "GUARDPUCK_ResetIntro"},
    {&GUARDPUCK_Success, "GUARDPUCK_Success"},
    {&GUARDPUCK_Tutorial_NoAction, "GUARDPUCK_Tutorial_NoAction"},
    {&GUARDPUCK_Tutorial_TakingTooLong, "GUARDPUCK_Tutorial_TakingTooLong"},
    {&GUARDPUCK_Tutorial_WrongButton, "GUARDPUCK_Tutorial_WrongButton"},
    {&GUARDPUCK_Tip, "GUARDPUCK_Tip"},
    {&DUMPPUCK1_Comment, "DUMPPUCK1_Comment"},
    {&DUMPPUCK1_Explain, "DUMPPUCK1_Explain"},
    {&DUMPPUCK1_Intro, "DUMPPUCK1_Intro"},
    {&DUMPPUCK1_ResetIntro, "DUMPPUCK1_ResetIntro"},
    {&DUMPPUCK1_Success, "DUMPPUCK1_Success"},
    {&DUMPPUCK1_Tutorial_NoAction, "DUMPPUCK1_Tutorial_NoAction"},
    {&DUMPPUCK1_Tutorial_WrongButton, "DUMPPUCK1_Tutorial_WrongButton"},
    {&DUMPPUCK1_Tip, "DUMPPUCK1_Tip"},
    {&DUMPPUCK2_Explain, "DUMPPUCK2_Explain"},
    {&DUMPPUCK2_Intro, "DUMPPUCK2_Intro"},
    {&DUMPPUCK2_ResetIntro, "DUMPPUCK2_ResetIntro"},
    {&DUMPPUCK2_Success, "DUMPPUCK2_Success"},
    {&DUMPPUCK2_Tutorial_NoAction, "DUMPPUCK2_Tutorial_NoAction"},
    {&DUMPPUCK2_Tutorial_WrongButton, "DUMPPUCK2_Tutorial_WrongButton"},
    {&DUMPPUCK2_Tip, "DUMPPUCK2_Tip"},
    {&DUMPPUCK3_Explain, "DUMPPUCK3_Explain"},
    {&DUMPPUCK3_Intro, "DUMPPUCK3_Intro"},
    {&DUMPPUCK3_ResetIntro, "DUMPPUCK3_ResetIntro"},
    {&DUMPPUCK3_Success, "DUMPPUCK3_Success"},
    {&DUMPPUCK3_Tutorial_NoAction, "DUMPPUCK3_Tutorial_NoAction"},
    {&DUMPPUCK3_Tutorial_WrongButton, "DUMPPUCK3_Tutorial_WrongButton"},
    {&DUMPPUCK3_Tip, "DUMPPUCK3_Tip"},
    {&ONETIMERS_Explain, "ONETIMERS_Explain"},
    {&ONETIMERS_Intro, "ONETIMERS_Intro"},
    {&ONETIMERS_ResetIntro, "ONETIMERS_ResetIntro"},
    {&ONETIMERS_Success, "ONETIMERS_Success"},
    {&ONETIMERS_Tutorial_NoAction, "ONETIMERS_Tutorial_NoAction"},
    {&ONETIMERS_Tutorial_TakingTooLong, "ONETIMERS_Tutorial_TakingTooLong"},
    {&ONETIMERS_Tutorial_WrongButton, "ONETIMERS_Tutorial_WrongButton"},
    {&ONETIMERS_Tip, "ONETIMERS_Tip"},
    {&BLOCKSHOT_Explain, "BLOCKSHOT_Explain"},
    {&BLOCKSHOT_Intro, "BLOCKSHOT_Intro"},
    {&BLOCKSHOT_ResetIntro, "BLOCKSHOT_ResetIntro"},
    {&BLOCKSHOT_Success, "BLOCKSHOT_Success"},
    {&BLOCKSHOT_Tutorial_NoAction, "BLOCKSHOT_Tutorial_NoAction"},
    {&BLOCKSHOT_Tutorial_WrongButton, "BLOCKSHOT_Tutorial_WrongButton"},
    {&BLOCKSHOT_Tip, "BLOCKSHOT_Tip"},
    {&BLOCKPASS_Explain, "BLOCKPASS_Explain"},
    {&BLOCKPASS_Intro, "BLOCKPASS_Intro"},
    {&BLOCKPASS_ResetIntro, "BLOCKPASS_ResetIntro"},
    {&BLOCKPASS_Success, "BLOCKPASS_Success"},
    {&BLOCKPASS_Tutorial_NoAction, "BLOCKPASS_Tutorial_NoAction"},
    {&BLOCKPASS_Tutorial_WrongButton, "BLOCKPASS_Tutorial_WrongButton"},
    {&BLOCKPASS_Tip, "BLOCKPASS_Tip"},
    {&FAKESHOT_Explain, "FAKESHOT_Explain"},
    {&FAKESHOT_Intro, "FAKESHOT_Intro"},
    {&FAKESHOT_ResetIntro, "FAKESHOT_ResetIntro"},
    {&FAKESHOT_Success, "FAKESHOT_Success"},
    {&FAKESHOT_Tutorial_NoAction, "FAKESHOT_Tutorial_NoAction"},
    {&FAKESHOT_Tutorial_WrongButtonOrNotHoldingX, "FAKESHOT_Tutorial_WrongButtonOrNotHoldingX"},
    {&FAKESHOT_Tip, "FAKESHOT_Tip"},
    {&FAKESHOTPASS_Explain, "FAKESHOTPASS_Explain"},
    {&FAKESHOTPASS_Intro, "FAKESHOTPASS_Intro"},
    {&FAKESHOTPASS_ResetIntro, "FAKESHOTPASS_ResetIntro"},
    {&FAKESHOTPASS_Success, "FAKESHOTPASS_Success"},
    {&FAKESHOTPASS_Tutorial_NoAction, "FAKESHOTPASS_Tutorial_NoAction"},
    {&FAKESHOTPASS_Tutorial_WrongButtonOrNotHoldingX, "FAKESHOTPASS_Tutorial_WrongButtonOrNotHoldingX"},
    {&FAKESHOTPASS_Tip, "FAKESHOTPASS_Tip"},
};

// Runs after every entry above is constructed (same file, later in it). The
// entries are in no list: their links keep the constructed marker.
struct tSchoolLinesBuilder {
    // Must stay below the sentence definitions. Globals in one source file are constructed from
    // top to bottom, so a builder placed above them would have its values overwritten by the
    // sentences' own constructors.
    tSchoolLinesBuilder()
    {
        // Visits every id up to the array bound and dereferences each entry unchecked. Too many
        // rows fail to compile, but too few leave null rows at the end, so the enum count and the
        // table must grow together.
        for (unsigned id = 0; id < NUM_HOCKEY_SCHOOL_SENTENCES; ++id) {
            cGameSentence& s = *kSchoolLines[id].sentence;
            // The id is the row number: PASSING_Explain stands in row 16 and gets id 16. Inserting
            // a row shifts every id after it, so the enum has to shift in the same way.
            s.SetId(id);
            s.m_nLastActionType = 1;
            // Position 0 counts as a real part position: the speaker's RewindRotation leaves out
            // negative positions only.
            s.m_nLastVaryAPartNum = 0;
            s.m_nIntensity = 0;
            s.m_fPlayVolume = 1.0f;
            // Each line is its own static entry, so the rotation counters that RewindRotation
            // steps back are the ones in this very object.
            s.m_pSentenceStatic = &s;
            // Stores the pointer to the literal, which lives as long as the program. The speaker's
            // constructor reads these names, so no speaker may be made before this builder has
            // run.
            s.m_szName = kSchoolLines[id].name;
        }
    }
} gSchoolLinesBuilder;

}  // namespace

// Returns the shared global object, not a copy: whatever a caller changes, such as priority or
// volume, is seen by everyone who uses that line. The caller must not delete it.
cGameSentence* HockeySchoolSentence(unsigned id)
{
    // Because id is unsigned, this single test also catches a negative number passed in: -1
    // becomes a huge value and yields null.
    return id < NUM_HOCKEY_SCHOOL_SENTENCES ? kSchoolLines[id].sentence : nullptr;
}
