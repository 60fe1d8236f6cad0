/*
 * Loads the computer sides' playbooks and smack images from disc, checks them and keeps them in
 * file-level tables. LoadAIScripts parses each playbook first, then runs CheckPlaybookLinks over
 * the whole set, because a play may use constraints held in another playbook. The smack images
 * come last, since their check needs the switch size that SmackPlaySwitchEntries works out from
 * the parsed plays. A failed check writes its reason into a caller's buffer, and the load then
 * stops the program with it. GetPlaybook and GetSmackData hand out pointers into the tables, which
 * keep ownership.
 */
#include "Global/src/ai/AIScripts.h"

#include <cmath>
#include <cstring>
#include <new>

#include "Global/src/ai/PlayEngine.h"
#include "Global/src/ai/PlayFile.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"
#include "host/ee/ee.h"

// The order matters: LoadAIScripts takes playbook n from entry n and its smack image from entry
// NUM_PLAYBOOKS + n, so plays5 at 0 pairs with smack5 at 3.
const char* const AIScriptFileNames[NUM_AI_SCRIPT_FILES] = {
    "ai/plays5.bin", "ai/plays4.bin", "ai/plays3.bin", "ai/smack5.bin", "ai/smack4.bin", "ai/smack3.bin",
};

namespace {

tPlaybook gPlaybooks[NUM_PLAYBOOKS];
// The images stay allocated once stored here. Entry 0 doubles as the mark that loading has been
// done, and it is set only after the playbooks have passed their checks.
const uint8_t* gSmack[NUM_PLAYBOOKS] = {};
int gSmackSizes[NUM_PLAYBOOKS] = {};

// Copies the bytes out instead of casting the pointer, so a record may start at any address in the
// image. The caller must already know that sizeof(T) bytes are there.
template <class T>
T ReadRecord(const uint8_t* at)
{
    T record;
    std::memcpy(&record, at, sizeof record);
    return record;
}

// Checks an index list that ends at its first -1 (or when it is full): each
// entry before the end must name one of count records.
bool IndexListIsSound(const int16_t* list, int length, int count, int* bad)
{
    // With a count of 8, the list 4, 7, -1, 99 passes: the walk stops at -1 and never looks at 99.
    // The bad entry is written only on failure.
    for (int i = 0; i < length && list[i] != -1; ++i) {
        if (list[i] < 0 || list[i] >= count) {
            *bad = list[i];
            return false;
        }
    }
    return true;
}

// Leaves the output untouched when a condition index is out of range. The caller passes the
// header's condition count, so constraints can be checked before the conditions themselves are
// read.
bool ReadConstraint(const uint8_t* at, int conditions, tPlayConstraint* out)
{
    const auto r = ReadRecord<tPlayConstraintFileRecord>(at);
    int bad = 0;
    if (!IndexListIsSound(r.aConditionIndex, PLAY_FILE_CONSTRAINT_CONDITIONS, conditions, &bad))
        return false;
    out->eType = r.eType;
    out->nConstraintId = r.nConstraintId;
    out->nScoreBonus = r.nScoreBonus;
    out->nScoreBonus2 = r.nScoreBonus2;
    out->eSetTarget = r.eSetTarget;
    std::memcpy(out->aConditionIndex, r.aConditionIndex, sizeof out->aConditionIndex);
    return true;
}

// The reason text is optional: a null or zero-sized buffer skips it. Formats may use at most two
// int values; a spare argument is ignored.
void Fail(char* why, int whySize, const char* format, int a, int b = 0)
{
    if (why != nullptr && whySize > 0)
        bSNPrintf(why, whySize, format, a, b);
}

// A playbook image that cannot be used is as bad as one that is missing:
// the computer sides would have nothing to play.
[[noreturn]] void Refuse(const char* name, const char* what)
{
    char message[320];
    bSNPrintf(message, sizeof message, "damaged file %s: %s; the computer sides cannot play without it", name, what);
    eeFatalDisc(message);
}

// The whole file, or the program stops: a file that does not open comes
// back empty from bGetFile.
uint8_t* RequireFile(const char* name, int* size)
{
    // The existence test has to come first, because the empty result for an unopened file would
    // not say what went wrong. The caller owns the returned buffer.
    if (!bFileExists(name)) {
        char message[200];
        bSNPrintf(message, sizeof message, "%s: the file is missing; the computer sides cannot play without it", name);
        eeFatalDisc(message);
    }
    return static_cast<uint8_t*>(bGetFile(name, size, 0));
}

}  // namespace

// Resets the book before anything else, so a failed parse leaves it empty. It does not free lists
// the book already held; call FreePlaybook first when reusing one.
bool ParsePlaybook(const uint8_t* image, int size, tPlaybook* book, char* why, int whySize)
{
    *book = tPlaybook();
    if (image == nullptr || size < static_cast<int>(sizeof(tPlayFileHeader))) {
        Fail(why, whySize, "%d bytes: shorter than the %d-byte header", size,
             static_cast<int>(sizeof(tPlayFileHeader)));
        return false;
    }
    const auto head = ReadRecord<tPlayFileHeader>(image);
    // The sum is done in 64 bits so that large counts do not wrap. The size must match exactly,
    // which is why the loops below can step through the records without further bounds checks.
    const int64_t need = static_cast<int64_t>(sizeof(tPlayFileHeader)) +
                         static_cast<int64_t>(head.nNumPlays) * sizeof(tPlayFileRecord) +
                         (static_cast<int64_t>(head.nNumGlobalConstraints) + head.nNumConstraints) *
                             sizeof(tPlayConstraintFileRecord) +
                         static_cast<int64_t>(head.nNumConditions) * sizeof(tConditionFileRecord);
    if (need != size) {
        Fail(why, whySize, "its counts call for %d bytes but it holds %d", static_cast<int>(need), size);
        return false;
    }

    // One block holds the four lists, each aligned for its records.
    const size_t playsBytes = sizeof(tPlay) * head.nNumPlays;
    const size_t globalsBytes = sizeof(tPlayConstraint) * head.nNumGlobalConstraints;
    const size_t constraintsBytes = sizeof(tPlayConstraint) * head.nNumConstraints;
    const size_t conditionsBytes = sizeof(tCondition) * head.nNumConditions;
    const size_t globalsAt = playsBytes;
    const size_t constraintsAt = globalsAt + globalsBytes;
    // Rounds up to the alignment of tCondition. If that were 8, an end at byte 100 would give (100
    // + 7) / 8 * 8 = 104.
    const size_t conditionsAt = (constraintsAt + constraintsBytes + alignof(tCondition) - 1) / alignof(tCondition) *
                                alignof(tCondition);
    const size_t total = conditionsAt + conditionsBytes;
    // Asks for at least one byte, so a playbook with no records still gets a block.
    uint8_t* block = static_cast<uint8_t*>(bMalloc(total > 0 ? static_cast<int>(total) : 1, 0));
    tPlaybook parsed;
    parsed.pPlays = reinterpret_cast<tPlay*>(block);
    parsed.pGlobalConstraints = reinterpret_cast<tPlayConstraint*>(block + globalsAt);
    parsed.pConstraints = reinterpret_cast<tPlayConstraint*>(block + constraintsAt);
    parsed.pConditions = reinterpret_cast<tCondition*>(block + conditionsAt);
    parsed.nNumPlays = head.nNumPlays;
    parsed.nNumGlobalConstraints = head.nNumGlobalConstraints;
    parsed.nNumConstraints = head.nNumConstraints;
    parsed.nNumConditions = head.nNumConditions;

    // This cursor runs on through all four loops, so their order must stay that of the file:
    // plays, global constraints, constraints, conditions.
    const uint8_t* at = image + sizeof(tPlayFileHeader);
    bool sound = true;
    for (int i = 0; sound && i < head.nNumPlays; ++i, at += sizeof(tPlayFileRecord)) {
        const auto r = ReadRecord<tPlayFileRecord>(at);
        // The block is raw memory, so each record is constructed in place. It is later released
        // with bFree alone, and no destructors run.
        tPlay* play = new (&parsed.pPlays[i]) tPlay();
        int bad = 0;
        if (r.ePlaySet >= NUM_PLAYBOOKS) {
            Fail(why, whySize, "play %d names script set %d; there are three", i, r.ePlaySet);
            sound = false;
        } else if (!std::isfinite(r.fExpireTime)) {
            Fail(why, whySize, "play %d: its time is not a number", i);
            sound = false;
        } else if (!IndexListIsSound(r.aConstraintIndex, PLAY_FILE_PLAY_CONSTRAINTS, 0x8000, &bad)) {
            // The limit 0x8000 is above any 16-bit signed value, so only negatives other than -1
            // fail here. The real upper bound depends on the play's script set, perhaps in a
            // playbook not yet parsed, and is left to CheckPlaybookLinks.
            Fail(why, whySize, "play %d: constraint index %d is below the list's end mark", i, bad);
            sound = false;
        }
        play->ePlayId = r.ePlayId;
        play->eType = r.eType;
        play->ePlaySet = r.ePlaySet;
        play->nScore = r.nScore;
        play->nTimesRun = r.nTimesRun;
        play->fExpireTime = r.fExpireTime;
        std::memcpy(play->aConstraintIndex, r.aConstraintIndex, sizeof play->aConstraintIndex);
    }
    for (int i = 0; sound && i < head.nNumGlobalConstraints; ++i, at += sizeof(tPlayConstraintFileRecord)) {
        tPlayConstraint* c = new (&parsed.pGlobalConstraints[i]) tPlayConstraint();
        if (!ReadConstraint(at, head.nNumConditions, c)) {
            Fail(why, whySize, "global constraint %d names a condition past the %d there are", i, head.nNumConditions);
            sound = false;
        }
    }
    for (int i = 0; sound && i < head.nNumConstraints; ++i, at += sizeof(tPlayConstraintFileRecord)) {
        tPlayConstraint* c = new (&parsed.pConstraints[i]) tPlayConstraint();
        if (!ReadConstraint(at, head.nNumConditions, c)) {
            Fail(why, whySize, "constraint %d names a condition past the %d there are", i, head.nNumConditions);
            sound = false;
        }
    }
    for (int i = 0; sound && i < head.nNumConditions; ++i, at += sizeof(tConditionFileRecord)) {
        const auto r = ReadRecord<tConditionFileRecord>(at);
        tCondition* c = new (&parsed.pConditions[i]) tCondition();
        if (!std::isfinite(r.v2BestSpot[0]) || !std::isfinite(r.v2BestSpot[1]) || !std::isfinite(r.fHotSpotRadius)) {
            Fail(why, whySize, "condition %d: its spot or radius is not a number", i);
            sound = false;
            break;
        }
        c->eType = r.eType;
        c->eAttribute = r.eAttribute;
        c->cData = r.cData;
        c->eSrcTarget = r.eSrcTarget;
        c->eDstTarget = r.eDstTarget;
        c->zbArea = r.zbArea;
        c->v2BestSpot = bVector2(r.v2BestSpot[0], r.v2BestSpot[1]);
        c->fHotSpotRadius = r.fHotSpotRadius;
        // The file's slot held a console address: the test is bound here.
        c->pTestConditionFn = nullptr;
        // Called last, because the condition is all it is given to work from and its fields must
        // be filled by then.
        SetConditionTestFn(c);
    }
    if (!sound) {
        bFree(block);
        return false;
    }
    *book = parsed;
    return true;
}

// The plays start the shared block, so freeing that pointer releases all four lists. The reset
// makes a second call harmless.
void FreePlaybook(tPlaybook* book)
{
    if (book->pPlays != nullptr)
        bFree(book->pPlays);
    *book = tPlaybook();
}

// Needs every entry of books parsed. A play's constraint indices count into the playbook of its
// script set, not the one holding the play: if a play in book 0 names set 2 and book 2 has 40
// constraints, index 39 passes and 40 is refused.
bool CheckPlaybookLinks(tPlaybook* const books[], int index, char* why, int whySize)
{
    const tPlaybook* book = books[index];
    for (int i = 0; i < book->nNumPlays; ++i) {
        const tPlay& play = book->pPlays[i];
        const tPlaybook* set = play.ePlaySet < NUM_PLAYBOOKS ? books[play.ePlaySet] : nullptr;
        if (set == nullptr) {
            Fail(why, whySize, "play %d names script set %d; there are three", i, play.ePlaySet);
            return false;
        }
        int bad = 0;
        if (!IndexListIsSound(play.aConstraintIndex, tPlay::MAX_CONSTRAINTS, set->nNumConstraints, &bad)) {
            Fail(why, whySize, "play %d names constraint %d, which its script set's playbook does not hold", i, bad);
            return false;
        }
    }
    return true;
}

// Refuses zero and negative sizes; a size of exactly MAX_SMACK_IMAGE_SIZE still passes.
bool SmackImageSizeIsSound(int size, char* why, int whySize)
{
    if (size <= 0) {
        Fail(why, whySize, "the image is empty", 0);
        return false;
    }
    if (size > MAX_SMACK_IMAGE_SIZE) {
        Fail(why, whySize, "%d bytes: more than its 16-bit addresses reach (%d)", size, MAX_SMACK_IMAGE_SIZE);
        return false;
    }
    return true;
}

void LoadAIScripts()
{
    // Loaded once for the program: a second call finds them in place.
    if (gSmack[0] != nullptr)
        return;
    char why[200];
    tPlaybook* books[NUM_PLAYBOOKS];
    for (int n = 0; n < NUM_PLAYBOOKS; ++n) {
        int size = 0;
        uint8_t* image = RequireFile(AIScriptFileNames[n], &size);
        const bool parsed = ParsePlaybook(image, size, &gPlaybooks[n], why, sizeof why);
        // The parsed lists are the playbook from here on.
        bFree(image);
        if (!parsed)
            Refuse(AIScriptFileNames[n], why);
        books[n] = &gPlaybooks[n];
    }
    // Only the first playbook has to hold the plays that are picked by number.
    if (gPlaybooks[0].nNumPlays < NUM_FIXED_PLAYS) {
        bSNPrintf(why, sizeof why, "%d plays: fewer than the %d the match sets by number", gPlaybooks[0].nNumPlays,
                  NUM_FIXED_PLAYS);
        Refuse(AIScriptFileNames[0], why);
    }
    for (int n = 0; n < NUM_PLAYBOOKS; ++n)
        if (!CheckPlaybookLinks(books, n, why, sizeof why))
            Refuse(AIScriptFileNames[n], why);
    for (int n = 0; n < NUM_PLAYBOOKS; ++n) {
        const char* name = AIScriptFileNames[NUM_PLAYBOOKS + n];
        int size = 0;
        uint8_t* image = RequireFile(name, &size);
        if (!SmackImageIsSound(image, size, SmackPlaySwitchEntries(n), why, sizeof why))
            Refuse(name, why);
        // Unlike the playbook images, this buffer is not freed: the table points straight into it.
        gSmack[n] = image;
        gSmackSizes[n] = size;
    }
}

// Gives the highest play id in the set plus one, and at least 1. Ids 3, 17 and 9 take the result
// to 4, then 18, where it stays. All playbooks are searched, since a play in any of them may name
// this set. It reads the parsed tables, so they must be loaded first.
int SmackPlaySwitchEntries(int set)
{
    int entries = 1;
    for (const tPlaybook& book : gPlaybooks)
        for (int i = 0; i < book.nNumPlays; ++i) {
            const tPlay& play = book.pPlays[i];
            // The cap keeps a huge id from overflowing the + 1 or asking for more entries than an
            // image has bytes.
            if (play.ePlaySet == set && play.ePlayId >= entries)
                entries = play.ePlayId < MAX_SMACK_IMAGE_SIZE ? play.ePlayId + 1 : MAX_SMACK_IMAGE_SIZE;
        }
    return entries;
}

// Null means a bad index only; before loading, a valid index gives an empty playbook.
tPlaybook* GetPlaybook(int index)
{
    if (index < 0 || index >= NUM_PLAYBOOKS)
        return nullptr;
    return &gPlaybooks[index];
}

// The size is written on both paths, so the pointer to it must be valid. An image not yet loaded
// gives null and 0, just as a bad index does.
const uint8_t* GetSmackData(int index, int* size)
{
    if (index < 0 || index >= NUM_PLAYBOOKS || gSmack[index] == nullptr) {
        *size = 0;
        return nullptr;
    }
    *size = gSmackSizes[index];
    return gSmack[index];
}
