/*
 * Indexes a cartridge's directory into tune and category tables, then streams one tune at a time
 * from the file through a single stream sample. LoadCartridge checks the header, has
 * IndexDirectory fill the tables and creates the sample; a Start call chooses a tune, and
 * StartPlaying hands its place in the file to the sample. SampleCallback only records what the
 * stream reports, in m_StatePlay and a flag. Update acts on those records: it begins the fade-in,
 * tells the owner, and releases or follows an ended tune, so it has to be called regularly for one
 * tune to follow another.
 */
#include "bSound/src/Psx2/bJukebox.h"

#include <cstring>

#include "bSound/src/Psx2/bSample.h"
#include "bSound/src/Psx2/bSound.h"
#include "bWare/inc/bFile.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bStrings.h"

namespace {

constexpr char STREAM_BANK[] = "_STREAMS";
constexpr char STREAM_SAMPLE_TYPE = 3;

// The copy is the caller's to free with bFree; FreeTables does so for the names held in the
// tables.
char* CopyString(const char* text, size_t length)
{
    char* copy = static_cast<char*>(bMalloc(static_cast<int>(length + 1), 0));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

// A name field need not hold its terminator; the name ends with the field.
// out has room for size + 1 characters.
void CopyField(char* out, const char* field, size_t size)
{
    size_t n = 0;
    for (; n < size && field[n] != '\0'; ++n)
        out[n] = field[n];
    // A 60-byte field without a terminator leaves n at 60, so this writes out[60], the one extra
    // character of the caller's buffer.
    out[n] = '\0';
}

// A cartridge is loaded again for every match: its damage is named the
// first time only, not once a match.
void ReportCartridge(const char* fileName, const char* what)
{
    static unsigned sReported[32];
    static int sCount = 0;
    // File and complaint are folded into one key, so a second kind of damage in the same file is
    // still named.
    const unsigned key = bStringHash(fileName ? fileName : "") * 33u + bStringHash(what ? what : "");
    for (int i = 0; i < sCount; ++i)
        if (sReported[i] == key)
            return;
    // Once 32 keys are stored, further complaints are reported but not remembered, so those repeat
    // at each load.
    if (sCount < 32)
        sReported[sCount++] = key;
    bReportDataError(fileName, what);
}

} // namespace

cJukeboxCartridge::cJukeboxCartridge() : m_nNumCategories(0), m_nNumTunes(0), m_pTune(nullptr), m_nTuneCapacity(0)
{
    std::memset(m_pCategory, 0, sizeof m_pCategory);
}

// Tunes are known by name across the whole table: a name already there gets its offset and sizes
// overwritten and its index listed in the category, so two categories can share one entry. The
// refusals all come before the first change, so -1 leaves the tables as they were.
int32_t cJukeboxCartridge::AddTune(const char* categoryName, const char* tuneName, uint32_t offset, uint32_t size,
                                   uint32_t syncSize, uint32_t id)
{
    uint32_t tune = 0;
    while (tune < m_nNumTunes && std::strcmp(m_pTune[tune].szName, tuneName) != 0)
        ++tune;
    const bool newTune = tune == m_nNumTunes;
    // The capacity counts directory entries and may exceed 128 (two categories of 100 give 200),
    // so both limits are tested. Before any table is built it is 0, and a new name is refused.
    if (newTune && (m_nNumTunes >= JUKEBOX_MAX_TUNES || m_nNumTunes >= m_nTuneCapacity))
        return -1;

    uint32_t category = 0;
    while (category < m_nNumCategories && std::strcmp(m_pCategory[category]->szName, categoryName) != 0)
        ++category;
    const bool newCategory = category == m_nNumCategories;
    if (newCategory && m_nNumCategories >= JUKEBOX_MAX_CATEGORIES)
        return -1;
    if (!newCategory && m_pCategory[category]->nNumTunes >= JUKEBOX_MAX_TUNES)
        return -1;

    if (newTune) {
        m_pTune[tune].szName = CopyString(tuneName, std::strlen(tuneName));
        ++m_nNumTunes;
    }
    tJukeboxTune& t = m_pTune[tune];
    t.nOffset = offset;
    t.nSize = size;
    t.nSyncSize = syncSize;
    t.nID = id;
    t.bUse = 1;

    if (newCategory) {
        tJukeboxCategory* c = static_cast<tJukeboxCategory*>(bMalloc(sizeof(tJukeboxCategory), 0));
        std::memset(c, 0, sizeof *c);
        c->szName = CopyString(categoryName, std::strlen(categoryName));
        c->bUse = 1;
        m_pCategory[m_nNumCategories++] = c;
    }
    // For a new category this is the entry just stored, because category still holds the count
    // from before the increment.
    tJukeboxCategory* c = m_pCategory[category];
    c->pTuneIndex[c->nNumTunes++] = tune;
    // PickNextTune begins one past this, so after loading a category of three tunes the order is
    // 1, 2, 0.
    c->nLastTunePlayed = 0;
    return static_cast<int32_t>(tune);
}

// The position counts within the category; pTuneIndex turns it into an index of the shared tune
// table.
const char* cJukeboxCartridge::GetTuneName(uint32_t category, uint32_t position)
{
    if (category >= m_nNumCategories || position >= m_pCategory[category]->nNumTunes)
        return nullptr;
    return m_pTune[m_pCategory[category]->pTuneIndex[position]].szName;
}

// The first pass only checks and the second fills, so a refusal returns before FreeTables and an
// earlier cartridge's tables stay usable. Categories come into being only through AddTune: one
// without tunes gets no entry and equal names merge, so category numbers can differ from the order
// in the file.
bool cJukeboxCartridge::IndexDirectory(const tFormHeaderEntry& header, const uint8_t* directory, uint32_t fileSize,
                                       const char* fileName)
{
    if (header.nNumCategories > JUKEBOX_MAX_CATEGORIES) {
        ReportCartridge(fileName, "more jukebox categories than the player holds");
        return false;
    }
    // First pass: every count against the directory and the file.
    const uint64_t dirSize = header.nDataOffset;
    uint64_t pos = 0;
    uint32_t entries = 0;
    for (uint32_t c = 0; c < header.nNumCategories; ++c) {
        tCategoryHeaderEntry category;
        if (pos + sizeof category > dirSize) {
            ReportCartridge(fileName, "a jukebox category runs past the directory");
            return false;
        }
        std::memcpy(&category, directory + pos, sizeof category);
        pos += sizeof category;
        if (category.nNumTunes > JUKEBOX_MAX_TUNES) {
            ReportCartridge(fileName, "more tunes in a jukebox category than the player holds");
            return false;
        }
        // pos is at most dirSize here, so the subtraction cannot wrap. With 200 bytes left, 200 /
        // 96 gives 2, and a count of 3 is refused.
        if ((dirSize - pos) / sizeof(tTuneHeaderEntry) < category.nNumTunes) {
            ReportCartridge(fileName, "jukebox tunes run past the directory");
            return false;
        }
        for (uint32_t t = 0; t < category.nNumTunes; ++t) {
            tTuneHeaderEntry tune;
            std::memcpy(&tune, directory + pos, sizeof tune);
            pos += sizeof tune;
            // The sum is made in 64 bits, so an offset near the 32-bit limit cannot wrap round and
            // pass. Offset 4096 with 100 sync bytes starts at 4096 + 2048 + 48 = 6192, and a size
            // of 1000 then needs a file of at least 7192 bytes.
            if (JukeboxStreamStart(tune.nOffset, tune.nSyncSize) + tune.nSize > fileSize) {
                ReportCartridge(fileName, "a jukebox tune's data runs past the end of the file");
                return false;
            }
        }
        entries += category.nNumTunes;
    }

    FreeTables();
    m_nTuneCapacity = entries;
    // A directory without tunes still gets one zeroed entry, so zero bytes are never asked for;
    // the capacity stays 0.
    m_pTune = static_cast<tJukeboxTune*>(bMalloc(static_cast<int>((entries ? entries : 1) * sizeof(tJukeboxTune)), 0));
    std::memset(m_pTune, 0, (entries ? entries : 1) * sizeof(tJukeboxTune));

    pos = 0;
    for (uint32_t c = 0; c < header.nNumCategories; ++c) {
        tCategoryHeaderEntry category;
        std::memcpy(&category, directory + pos, sizeof category);
        pos += sizeof category;
        char categoryName[JUKEBOX_CATEGORY_NAME_SIZE + 1];
        CopyField(categoryName, category.szName, sizeof category.szName);
        for (uint32_t t = 0; t < category.nNumTunes; ++t) {
            tTuneHeaderEntry tune;
            std::memcpy(&tune, directory + pos, sizeof tune);
            pos += sizeof tune;
            char tuneName[JUKEBOX_TUNE_NAME_SIZE + 1];
            CopyField(tuneName, tune.szName, sizeof tune.szName);
            // A refused tune (a full table) is skipped; the rest still index.
            AddTune(categoryName, tuneName, tune.nOffset, tune.nSize, tune.nSyncSize, 0);
        }
    }
    return true;
}

// The counts return to zero with the pointers, so a second call, or one before any load, frees
// nothing. Only the first m_nNumTunes entries own a name; the table may have been made longer.
void cJukeboxCartridge::FreeTables()
{
    for (uint32_t c = 0; c < m_nNumCategories; ++c) {
        bFree(m_pCategory[c]->szName);
        bFree(m_pCategory[c]);
        m_pCategory[c] = nullptr;
    }
    m_nNumCategories = 0;
    if (m_pTune) {
        for (uint32_t t = 0; t < m_nNumTunes; ++t)
            bFree(m_pTune[t].szName);
        bFree(m_pTune);
    }
    m_pTune = nullptr;
    m_nNumTunes = 0;
    m_nTuneCapacity = 0;
}

cJukeboxPlayer::cJukeboxPlayer()
    : m_pFile(nullptr), m_pUserFile(nullptr), m_pPlayingSample(nullptr), m_StatePlay(JUKEBOX_IDLE),
      m_KeepPlaying(JUKEBOX_KEEP_NOTHING), m_pSlot(nullptr), m_pSyncCallback(nullptr), m_nCurCatNum(0),
      m_nCurTuneNum(0), m_bOn(1), m_nCategory(0xFFFFFFFF), m_fVolume(1.0f), m_nFadeTime(0),
      m_bCallbackTriggerPlaySample(0), m_bPauseBeforePlay(0), m_nLastCategory(0)
{
    std::memset(&m_FormHeader, 0, sizeof m_FormHeader);
    std::memset(m_szFileName, 0, sizeof m_szFileName);
}

// The new file stays in a local until IndexDirectory has accepted it, so a refused load closes
// only that file and leaves the earlier cartridge, its header and its tables in place.
void cJukeboxPlayer::LoadCartridge(const char* fileName, bool)
{
    if (bSnd->GetStatus() != 1 || !fileName)
        return;
    // The game plays on without its music or crowd recordings, but says why
    // they are not there.
    bFile* file = bOpen(fileName);
    if (!file) {
        ReportCartridge(fileName, bOpenErrorText(bLastOpenError()));
        return;
    }
    const int size = bFileSize(file);
    // This also keeps the unsigned subtraction in the directory check below from wrapping: a
    // 100-byte file leaves room for at most 68 bytes of directory.
    if (size < static_cast<int>(sizeof m_FormHeader)) {
        ReportCartridge(fileName, "shorter than a jukebox cartridge's header");
        bClose(file);
        return;
    }
    tFormHeaderEntry header;
    bRead(file, &header, sizeof header);
    // The rate becomes the stream's pitch: one of 0 would never move, and the
    // sound unit plays at most four times its 48 kHz.
    if (header.nSampleRate == 0 || header.nSampleRate > JUKEBOX_MAX_SAMPLE_RATE) {
        ReportCartridge(fileName, "the jukebox cartridge's sample rate is not one the sound unit can play");
        bClose(file);
        return;
    }
    if (header.nDataOffset > static_cast<uint32_t>(size) - sizeof header) {
        ReportCartridge(fileName, "the jukebox directory runs past the end of the file");
        bClose(file);
        return;
    }
    tFormHeaderEntry readable = header;
    // The limit is 16 * (64 + 128 * 96) = 197632 bytes. Only the copy used for indexing is cut;
    // m_FormHeader keeps the header as it was read.
    if (readable.nDataOffset > JUKEBOX_MAX_DIRECTORY_SIZE)
        readable.nDataOffset = JUKEBOX_MAX_DIRECTORY_SIZE;
    uint8_t* directory =
        static_cast<uint8_t*>(bMalloc(static_cast<int>(readable.nDataOffset ? readable.nDataOffset : 1), 0));
    bRead(file, directory, static_cast<int>(readable.nDataOffset));
    const bool indexed = IndexDirectory(readable, directory, static_cast<uint32_t>(size), fileName);
    bFree(directory);
    if (!indexed) {
        bClose(file);
        return;
    }
    // One cartridge at a time: a second load replaces the first.
    if (m_pFile)
        bClose(m_pFile);
    m_pFile = file;
    m_FormHeader = header;
    // At most 255 characters are copied, so the last byte remains the zero the constructor put
    // there.
    std::strncpy(m_szFileName, fileName, sizeof m_szFileName - 1);

    // One stream sample serves each cartridge loaded until Close; a later load changes only its
    // rate. It is given this player as its callback argument, which SampleCallback casts back.
    if (!m_pPlayingSample) {
        m_pPlayingSample = new bSampleStream(STREAM_SAMPLE_TYPE);
        if (m_pPlayingSample) {
            m_pPlayingSample->SetBankName(STREAM_BANK);
            m_pPlayingSample->SetName(STREAM_BANK);
            m_pPlayingSample->LockVoice();
            m_pPlayingSample->m_bPrebuffered = 0;
            m_pPlayingSample->m_bQueue = 0;
            m_pPlayingSample->Initialize(SampleCallback, reinterpret_cast<uintptr_t>(this));
        }
    }
    if (m_pPlayingSample)
        m_pPlayingSample->m_SampleRate = header.nSampleRate;
}

// The idle state has to go with the deleted stream: StopCurrent, FadeOut and Pause use
// m_pPlayingSample on the strength of m_StatePlay alone.
void cJukeboxPlayer::Close()
{
    if (m_pFile)
        bClose(m_pFile);
    m_pFile = nullptr;
    delete m_pPlayingSample;
    m_pPlayingSample = nullptr;
    m_StatePlay = JUKEBOX_IDLE;
    FreeTables();
}

bool cJukeboxPlayer::HasCartridge()
{
    if (m_pFile)
        return true;
    bSnd->Printf("bJukebox Warning: *** No cartridge loaded for the jukebox ***\n");
    return false;
}

tJukeboxTune* cJukeboxPlayer::Tune(uint32_t category, uint32_t position)
{
    if (category >= m_nNumCategories || position >= m_pCategory[category]->nNumTunes)
        return nullptr;
    return &m_pTune[m_pCategory[category]->pTuneIndex[position]];
}

// Both loops start one past the last choice and come to that choice itself at the end, so a lone
// tune that is on can be picked again. With 3 categories and 1 used last, the order is 2, 0, 1.
// The modulo also brings a category number left from a larger cartridge back into range.
bool cJukeboxPlayer::PickNextTune(uint32_t& category, uint32_t& position)
{
    if (m_nNumCategories == 0)
        return false;
    for (uint32_t i = 1; i <= m_nNumCategories; ++i) {
        const uint32_t c = (m_nLastCategory + i) % m_nNumCategories;
        tJukeboxCategory* cat = m_pCategory[c];
        if (!cat->bUse || cat->nNumTunes == 0)
            continue;
        for (uint32_t j = 1; j <= cat->nNumTunes; ++j) {
            const uint32_t p = (cat->nLastTunePlayed + j) % cat->nNumTunes;
            if (!m_pTune[cat->pTuneIndex[p]].bUse)
                continue;
            // The choice is recorded here already, so a tune that StartPlaying then declines has
            // still had its turn.
            m_nLastCategory = c;
            cat->nLastTunePlayed = p;
            category = c;
            position = p;
            return true;
        }
    }
    return false;
}

void cJukeboxPlayer::StartPlaying(uint32_t category, uint32_t position)
{
    if (!m_bOn || !m_pPlayingSample)
        return;
    tJukeboxTune* tune = Tune(category, position);
    if (!tune)
        return;
    m_nCurCatNum = category;
    m_nCurTuneNum = position;
    // IndexDirectory has checked this start plus the size against a 32-bit file size, so the cast
    // loses nothing for the tunes it indexed.
    const uint32_t start = static_cast<uint32_t>(JukeboxStreamStart(tune->nOffset, tune->nSyncSize));
    bSnd->Printf("Playing Juke tune '%s'\n", tune->szName);

    // The stream starts at the volume it is to have, so that a tune that
    // fades in is silent from its first sample.
    const float volume = m_nFadeTime ? 0.0f : m_fVolume;
    m_pPlayingSample->m_fCurrentVolume = volume;
    m_pPlayingSample->SetCategory(m_nCategory);
    // The cartridge's name is complete: no sound folder in front of it.
    char loadPath[sizeof bSnd->m_szLoadPath];
    std::memcpy(loadPath, bSnd->m_szLoadPath, sizeof loadPath);
    bSnd->SetPath("");
    m_pPlayingSample->Play(m_szFileName, start, tune->nSize);
    bSnd->SetPath(loadPath);
    m_pPlayingSample->SetVolume(volume);

    // A tune started by number moves the turn as well: after position 2 of 5, the next pick in
    // this category tries 3 first.
    m_nLastCategory = category;
    m_pCategory[category]->nLastTunePlayed = position;
    m_StatePlay = JUKEBOX_PLAYING;
}

// Called by the stream sample, possibly from within one of its own methods, so it only notes the
// event and leaves stopping and starting to Update.
void cJukeboxPlayer::SampleCallback(uint32_t reason, uintptr_t, uintptr_t player)
{
    cJukeboxPlayer* self = reinterpret_cast<cJukeboxPlayer*>(player);
    switch (reason) {
    case BSAMPLE_CALLBACK_READY:
    case JUKEBOX_SYNC_TUNE_BEGUN:
        self->m_bCallbackTriggerPlaySample = 1;
        break;
    case BSAMPLE_CALLBACK_STOPPED:
        self->m_StatePlay = JUKEBOX_TUNE_ENDED;
        break;
    case BSAMPLE_CALLBACK_FADED_OUT:
        // Only a fade-out ends a tune; a fade-in short enough to be done at
        // once reports the same reason and must leave the tune playing.
        if (self->m_StatePlay == JUKEBOX_FADING_OUT)
            self->m_StatePlay = JUKEBOX_FADED_OUT;
        break;
    default:
        break;
    }
}

// Idle is set after Stop, so that a stopped report arriving from inside Stop is overwritten and
// not taken by Update for the natural end of a tune.
void cJukeboxPlayer::ReleaseStream()
{
    m_pPlayingSample->Stop();
    m_StatePlay = JUKEBOX_IDLE;
}

// An ended tune is made idle before it is followed, so if StartPlaying declines or no tune is on,
// the player rests and does not try again at each call. A faded-out tune is released without a
// successor, whatever m_KeepPlaying says.
void cJukeboxPlayer::Update()
{
    if (m_bCallbackTriggerPlaySample) {
        if (m_StatePlay == JUKEBOX_FADING_OUT) {
            // A tune that became ready while the last one faded out is not
            // wanted any more.
            if (m_pPlayingSample)
                ReleaseStream();
            m_StatePlay = JUKEBOX_IDLE;
        } else if (!m_bPauseBeforePlay) {
            // With a fade time set, StartPlaying began the stream at volume 0, and this fade is
            // what brings it up to m_fVolume. The state test leaves out a tune that has already
            // ended.
            if (m_nFadeTime && HasCartridge() && m_StatePlay == JUKEBOX_PLAYING)
                m_pPlayingSample->Fade(m_fVolume, m_nFadeTime);
            if (m_pSyncCallback)
                m_pSyncCallback(JUKEBOX_SYNC_TUNE_BEGUN, reinterpret_cast<uintptr_t>(this));
        }
        // Cleared whichever branch ran, so a begun report is answered once; with
        // m_bPauseBeforePlay set it is dropped without fade or sync call.
        m_bCallbackTriggerPlaySample = 0;
    }
    if (m_pPlayingSample && m_StatePlay == JUKEBOX_FADED_OUT)
        ReleaseStream();
    if (m_pPlayingSample && m_StatePlay == JUKEBOX_TUNE_ENDED) {
        ReleaseStream();
        if (m_KeepPlaying == JUKEBOX_KEEP_SAME) {
            StartPlaying(m_nCurCatNum, m_nCurTuneNum);
        } else if (m_KeepPlaying == JUKEBOX_KEEP_NEXT) {
            uint32_t c, p;
            if (PickNextTune(c, p))
                StartPlaying(c, p);
        }
    }
}

// Update runs first, so an end still waiting may already have led to the next tune, which then
// counts as playing. A fade-out counts too, which is why FadeOut asks IsFading as well.
bool cJukeboxPlayer::IsPlaying()
{
    Update();
    if (m_StatePlay == JUKEBOX_PLAYING)
        return true;
    Update();
    return m_StatePlay == JUKEBOX_FADING_OUT;
}

bool cJukeboxPlayer::IsFading()
{
    Update();
    return m_StatePlay == JUKEBOX_FADING_OUT;
}

void cJukeboxPlayer::StopCurrent()
{
    if (!IsPlaying() && !IsFading())
        return;
    if (m_StatePlay == JUKEBOX_PLAYING || m_StatePlay == JUKEBOX_FADING_OUT) {
        m_pPlayingSample->Stop();
        m_StatePlay = JUKEBOX_IDLE;
    }
}

void cJukeboxPlayer::Stop()
{
    if (HasCartridge())
        StopCurrent();
    m_KeepPlaying = JUKEBOX_KEEP_NOTHING;
}

// The keep setting is cleared so that, if the stream stops by itself before the fade is done,
// Update starts nothing after it.
void cJukeboxPlayer::FadeOut(unsigned milliseconds)
{
    if (!HasCartridge())
        return;
    if (IsPlaying() && !IsFading() && m_StatePlay == JUKEBOX_PLAYING) {
        // The state goes first: a fade short enough to be done at once
        // reports its end from inside Fade.
        m_StatePlay = JUKEBOX_FADING_OUT;
        m_pPlayingSample->Fade(0.0f, milliseconds);
    }
    m_KeepPlaying = JUKEBOX_KEEP_NOTHING;
}

// keep is stored before the cartridge test, so it holds even when nothing starts. StopCurrent has
// to come first, as StartPlaying does not look at what is already playing.
void cJukeboxPlayer::Start(uint32_t category, uint32_t position, uint32_t keep)
{
    m_KeepPlaying = keep;
    if (!HasCartridge())
        return;
    StopCurrent();
    StartPlaying(category, position);
}

// JUKEBOX_KEEP_SAME restarts the current tune, which is category 0, position 0 before anything has
// played; other values take the next in turn. With every tune off, the old one stops and nothing
// follows.
void cJukeboxPlayer::Start(uint32_t keep)
{
    m_KeepPlaying = keep;
    if (!HasCartridge())
        return;
    StopCurrent();
    if (keep == JUKEBOX_KEEP_SAME) {
        StartPlaying(m_nCurCatNum, m_nCurTuneNum);
        return;
    }
    uint32_t c, p;
    if (PickNextTune(c, p))
        StartPlaying(c, p);
}

void cJukeboxPlayer::Pause(bool pause)
{
    if (m_StatePlay == JUKEBOX_PLAYING || m_StatePlay == JUKEBOX_FADING_OUT)
        m_pPlayingSample->Pause(pause);
}

// Switching off goes through Stop, which also clears the keep setting, so switching on again
// starts nothing by itself. Testing m_pFile first avoids the warning HasCartridge prints.
void cJukeboxPlayer::SetOn(bool on)
{
    if (!on && m_bOn && m_pFile)
        Stop();
    m_bOn = on ? 1 : 0;
}

void cJukeboxPlayer::SetCategory(uint32_t category)
{
    m_nCategory = category;
    if (m_pPlayingSample)
        m_pPlayingSample->SetCategory(category);
}

// The fade time is kept for tunes that start later: Update fades them up to m_fVolume once they
// are ready, while 0 lets them start at full volume.
void cJukeboxPlayer::SetVolume(float volume, unsigned fadeTime)
{
    m_fVolume = volume;
    m_nFadeTime = fadeTime;
    if (m_pPlayingSample)
        m_pPlayingSample->SetVolume(fadeTime ? 0.0f : volume);
}

void cJukeboxPlayer::SetCategoryOn(uint32_t category)
{
    if (category < m_nNumCategories)
        m_pCategory[category]->bUse = 1;
}

// Only PickNextTune looks at this switch; a Start that names the category still plays from it. The
// tune switches work the same way.
void cJukeboxPlayer::SetCategoryOff(uint32_t category)
{
    if (category < m_nNumCategories)
        m_pCategory[category]->bUse = 0;
}

void cJukeboxPlayer::SetTuneOn(uint32_t category, uint32_t position)
{
    if (tJukeboxTune* tune = Tune(category, position))
        tune->bUse = 1;
}

void cJukeboxPlayer::SetTuneOff(uint32_t category, uint32_t position)
{
    if (tJukeboxTune* tune = Tune(category, position))
        tune->bUse = 0;
}

// A tune that does not exist reads as 0, the same as one switched off.
uint32_t cJukeboxPlayer::GetTuneOn(uint32_t category, uint32_t position)
{
    tJukeboxTune* tune = Tune(category, position);
    return tune ? tune->bUse : 0;
}
