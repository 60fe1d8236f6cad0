// The command block, its send, the reply decode and the transfers to the
// I/O processor. The module answers every send with a full status reply, so
// the driver never asks it anything separately: everything it needs to know
// is in the mirrors by the time the next frame runs.
#include "bSound/src/Psx2/bDriverLowPS2.h"

#include <cstring>

#include "bWare/inc/bDebug.h"
#include "bWare/inc/bPrintf.h"
#include "host/ee/eeKernel.h"
#include "host/iop/iop.h"
#include "host/iop/sifrpc.h"

// Sound requests are packed as 16-bit words into one block, sent to the I/O processor by remote
// call, and the reply is unpacked into global mirrors that the query functions read without any
// traffic of their own. SOUND_InitIOP has to bind the module first; after that each request is a
// start, its data words and an end, and FlushIOPCommand sends what has gathered. The call's
// completion callback runs SOUND_CopyIOPBuffer. Play and stop requests also write the mirrors
// themselves, so a stream or voice counts as taken before a reply confirms it.
uint16_t senddata[SOUND_SEND_WORDS];
// Words of queued commands in senddata, not counting word 0, which is kept for the number of
// commands. The next command therefore starts at senddata[IOP_Cnt + 1].
int32_t IOP_Cnt;
uint32_t SOUND_COMMAND_COUNTER;
// Arguments of the command being built. They are copied into senddata only by SOUND_EndCommand,
// once their number is known and room for them is certain.
uint16_t IOPCommandData[SOUND_SEND_WORDS];
uint32_t SOUND_DataCounter;
// Id of the command being built, or -1 when none is open. Only one can be open at a time.
int32_t SOUND_Command = -1;
// Set when a status command is already in the block, so that a send does not add a second one.
uint8_t SOUND_GETSTATUS_FLAG;

uint32_t sbuff2[SOUND_REPLY_WORDS];
// Set ahead of the module by the play and stop functions, then brought into line with each new
// reply by SOUND_CopyIOPBuffer.
int8_t SOUND_STREAM_STATUS[SOUND_NUM_STREAMS];
uint8_t SOUND_STREAM_TYPE[SOUND_NUM_STREAMS];
uint8_t SOUND_STREAM_SPU_CHAN[SOUND_NUM_STREAMS];
uint8_t SOUND_STREAM_ACTIVE[SOUND_NUM_STREAMS];
uint8_t SOUND_STREAM_PLAY_HALF[SOUND_NUM_STREAMS];
uint16_t SOUND_STREAM_ENV[SOUND_NUM_STREAMS];
uint32_t SOUND_STREAM_ID[SOUND_NUM_STREAMS];
uint32_t SOUND_STREAM_SPU_ADDR[SOUND_NUM_STREAMS];
uint32_t SOUND_STREAM_WADDR[SOUND_NUM_STREAMS];
uint32_t SOUND_STREAM_POFFSET[SOUND_NUM_STREAMS];
uint32_t SOUND_STREAM_IOP_BUFFER_ADDR[SOUND_NUM_STREAMS];
uint8_t SOUND_SPUKeyStatus[SOUND_NUM_CHANNELS];
// The stream that owns each voice, with 0xFF for none, since 0 is a valid stream number.
uint8_t SOUND_SPU2StreamRef[SOUND_NUM_CHANNELS];

// The module's first reply serial is never this one.
constexpr uint32_t SOUND_FIRST_COUNTER = 4660;

uint32_t SOUND_LastCounter = SOUND_FIRST_COUNTER;
uint32_t SOUND_IOP_COUNTER;
int32_t SOUND_IOP_REQUEST_LOAD = -1;
uint32_t SOUND_CD_STATUS;
uint32_t SOUND_SPU_ADDR;
uint32_t SOUND_STEREO_READY_FLAG;
uint32_t SOUND_IOP_DATA_ADDRESS;
uint32_t SOUND_IOP_DATA_SIZE;
uint32_t SOUND_IOP_DATA_CHECK;
uint32_t SOUND_IOP_DATA_SEEK[SOUND_REQUEST_FILES];
uint32_t SOUND_IOP_DATA_ID[SOUND_REQUEST_FILES];
uint32_t SOUND_IOP_DATA_PLAYSIZE[SOUND_REQUEST_FILES];
uint32_t SOUND_IOP_DATA_LSN[SOUND_REQUEST_FILES];
uint32_t SOUND_IOP_DATA_CHAIN_COUNT;
uint32_t SOUND_IOP_DATA_CHAIN_POS;
uint32_t SOUND_IOP_DATA_REMAIN;
uint32_t SOUND_IOP_DATA_OFFSET;
uint32_t SOUND_IOP_LOAD_TYPE;
uint32_t SOUND_MAX_IOP_RAM;
uint8_t SOUND_CD_ERROR;
uint8_t SOUND_CD_IERROR;
uint8_t SOUND_CD_STAT;
uint8_t SOUND_STREAM_CD_ACCESS;
uint8_t SOUND_STREAM_CD_ACCESS_CHAN;
uint32_t SOUND_LAST_EE_TRAN_SIZE;
uint32_t SOUND_EE_TRAN_COUNT;
uint32_t SOUND_EE_ADDR;
uint32_t SOUND_IOP_ADDR;
// Number of streams in use, so valid streams run from 0 to one less. It starts at 0, which makes
// StreamInRange refuse every stream until SOUND_SetMaxStreamLimit raises it.
int32_t SOUND_LastStream;
// While set, the next reply leaves the locally written address alone, because that reply may have
// been made before the module saw the new address.
uint8_t SOUND_SPUAddrSet;
uint8_t SOUND_EEAddrSet;
uint8_t SOUND_IOPAddrSet;
int16_t SOUND_MasterVolumeLeft[4];
int16_t SOUND_MasterVolumeRight[4];

namespace {

// Kept though nothing reads them: the module reports them and a debugger
// looks at them.
uint32_t SOUND_FILE_COUNTER;
uint32_t SOUND_FILE_SIZE;
uint32_t SOUND_FILE_LSN;
uint32_t SOUND_DTS_STATUS;
uint32_t SOUND_PCM[4];

sceSifClientData jgCd;
// Id of the last transfer handed to the DMA, or 0 when there was none or it could not be queued; 0
// skips the wait for an earlier transfer.
unsigned int lastDmaId;
unsigned int lastSendTicker;
// These two remember what was last printed about the disc, so that a condition lasting many frames
// is reported once when it changes and not on each call.
bool cdErrorReported;
uint8_t lastInternalError;

// Voice owners are filled with 0xFF rather than 0, as a zero there would give every voice to
// stream 0.
void ClearMirrors()
{
    std::memset(SOUND_STREAM_STATUS, 0, sizeof(SOUND_STREAM_STATUS));
    std::memset(SOUND_STREAM_TYPE, 0, sizeof(SOUND_STREAM_TYPE));
    std::memset(SOUND_STREAM_SPU_CHAN, 0, sizeof(SOUND_STREAM_SPU_CHAN));
    std::memset(SOUND_STREAM_ACTIVE, 0, sizeof(SOUND_STREAM_ACTIVE));
    std::memset(SOUND_STREAM_PLAY_HALF, 0, sizeof(SOUND_STREAM_PLAY_HALF));
    std::memset(SOUND_STREAM_ENV, 0, sizeof(SOUND_STREAM_ENV));
    std::memset(SOUND_STREAM_ID, 0, sizeof(SOUND_STREAM_ID));
    std::memset(SOUND_STREAM_SPU_ADDR, 0, sizeof(SOUND_STREAM_SPU_ADDR));
    std::memset(SOUND_STREAM_WADDR, 0, sizeof(SOUND_STREAM_WADDR));
    std::memset(SOUND_STREAM_POFFSET, 0, sizeof(SOUND_STREAM_POFFSET));
    std::memset(SOUND_STREAM_IOP_BUFFER_ADDR, 0, sizeof(SOUND_STREAM_IOP_BUFFER_ADDR));
    std::memset(SOUND_SPUKeyStatus, 0, sizeof(SOUND_SPUKeyStatus));
    std::memset(SOUND_SPU2StreamRef, 0xFF, sizeof(SOUND_SPU2StreamRef));
    std::memset(SOUND_IOP_DATA_SEEK, 0, sizeof(SOUND_IOP_DATA_SEEK));
    std::memset(SOUND_IOP_DATA_ID, 0, sizeof(SOUND_IOP_DATA_ID));
    std::memset(SOUND_IOP_DATA_PLAYSIZE, 0, sizeof(SOUND_IOP_DATA_PLAYSIZE));
    std::memset(SOUND_IOP_DATA_LSN, 0, sizeof(SOUND_IOP_DATA_LSN));
}

// The volumes of a channel argument whose upper half names a master-volume
// group (1 to 4) are scaled by that group; 0x1000 is unit gain.
int GroupVolume(int channelArg, int volume, const int16_t* master)
{
    // The argument holds the group in its upper half and the voice in its lower: 0x00020005 is
    // voice 5 in group 2, scaled by master[1]. With that master at 0x800, a volume of 0x1000
    // becomes 0x1000 * 0x800 >> 12 = 0x800. Group 0 or a number above 4 leaves the volume as
    // given.
    int group = (channelArg >> 16) & 0xFFFF;
    if (group < 1 || group > 4)
        return volume;
    return (volume * master[group - 1]) >> 12;
}

bool StreamInRange(int s) { return s >= 0 && s < SOUND_LastStream; }

// Sends the block as it is, optionally closing it with a status command.
int SendBlock(int mode, bool addStatus)
{
    if (sceSifCheckStatRpc(&jgCd))
        return -1;
    // The status command goes through SOUND_StartCommand and SOUND_EndCommand like any other, so
    // this is allowed only when no command is open. Its AllowLoad of -1 leaves the load request
    // mirrors as they were.
    if (addStatus && !SOUND_GETSTATUS_FLAG)
        SOUND_GetStatus(-1, 0);
    SOUND_GETSTATUS_FLAG = 0;
    // The count goes in last because the status command above raises it. The array is sent at its
    // full length and is not cleared between sends, so words of older commands may follow; this
    // count tells how many commands are current.
    senddata[0] = static_cast<uint16_t>(SOUND_COMMAND_COUNTER);
    int words = IOP_Cnt;
    // Mode 0 waits for the module's answer, so the mirrors are up to date on return. Any other
    // mode returns at once and the callback fills them later.
    unsigned callMode = mode == 0 ? 0u : unsigned(SIF_RPCM_NOWAIT);
    int result = sceSifCallRpc(&jgCd, 0, callMode, senddata, SOUND_SEND_WORDS * 2, sbuff2, SOUND_REPLY_WORDS * 4,
                               [](void*) { SOUND_CopyIOPBuffer(); }, nullptr);
    // Busy was ruled out above, so a refusal means no module is bound: the
    // block can never go, and keeping it would only fill it up.
    IOP_Cnt = 0;
    SOUND_COMMAND_COUNTER = 0;
    lastSendTicker = bGetTicker();
    return result < 0 ? -1 : words;
}

// A full block goes out at once, waiting, so that the next command has room.
void FlushFullBlock()
{
    bPrintf("*** Function:SOUND_EndIOPCommand - IOP Buffer full  :  First 1/16 of buffer contents :: ***\n");
    for (int i = 0; i < SOUND_SEND_WORDS / 16; ++i) {
        if (i % 16 == 0)
            bPrintf("\n0x%04x : ", i);
        bPrintf("0x%02x ", senddata[i]);
    }
    bPrintf("\n\n**** %d Commands received by audio in = %f ms ****\n", SOUND_COMMAND_COUNTER,
            bGetTickerDifference(lastSendTicker, bGetTicker()));
    bPrintf("\n*** Possible communication error : Try F6 to break, then F5 to continue...\n");
    int sent;
    // Try again only while the client is busy with an earlier call. A failure with an idle client
    // means the call itself was refused, and repeating it would loop forever.
    while ((sent = SendBlock(0, false)) == -1 && sceSifCheckStatRpc(&jgCd))
        ;
    bPrintf("\n\n           Blocking flush = %d commands sent\n\n\n", sent);
}

// No stream owns a voice before the first reply says so.
struct OwnersAtStart {
    // Static arrays start as zeros, which would read as stream 0 owning each voice, so this
    // constructor puts in the none value before the program's main code runs.
    OwnersAtStart() { std::memset(SOUND_SPU2StreamRef, 0xFF, sizeof(SOUND_SPU2StreamRef)); }
} ownersAtStart;

void QueueBare(int id)
{
    SOUND_StartCommand(id);
    SOUND_EndCommand();
}

} // namespace

void SOUND_StartCommand(int id)
{
    // Commands do not nest. A start while another is open is refused and the first stays open, so
    // data words added afterwards still belong to the first; each start needs its end before the
    // next.
    if (SOUND_Command != -1) {
        bPrintf(">>>>> ERROR: SOUND_StartCommand - ");
        bPrintf("Previous command (%d) not completed\n", SOUND_Command);
        bPrintf("To complete a command, it must end with SOUND_EndCommand\n");
        return;
    }
    SOUND_Command = id;
    SOUND_DataCounter = 0;
}

// Arguments are cut to 16 bits, so -1 travels as 0xFFFF. Words beyond the capacity of the array
// are dropped without a message.
void SOUND_AddData(uint16_t word)
{
    if (SOUND_DataCounter < SOUND_SEND_WORDS)
        IOPCommandData[SOUND_DataCounter++] = word;
}

void SOUND_AddLongData(uint32_t value)
{
    // The upper half goes first: 0x00012345 is queued as 0x0001 and then 0x2345. The order of the
    // two calls is part of the format.
    SOUND_AddData(static_cast<uint16_t>(value >> 16));
    SOUND_AddData(static_cast<uint16_t>(value & 0xFFFF));
}

// Appends the open command as id, number of arguments and arguments. With an empty block, a
// command of three arguments fills words 1 to 5 and IOP_Cnt becomes 5, so the next id goes into
// word 6.
void SOUND_EndCommand()
{
    if (SOUND_Command == -1) {
        bPrintf(">>>>> ERROR: SOUND_EndCommand\n");
        bPrintf("This function is called before a SOUND_StartCommand has been called. Exiting\n");
        return;
    }
    // Room for the command and the status command a send may add.
    const int count = static_cast<int>(SOUND_DataCounter);
    // The 1 is the count word, the 2 the id and length of this command, and the 4 a status command
    // with its own id, length and two arguments.
    auto fits = [count] { return IOP_Cnt + 1 + 2 + count + 4 <= SOUND_SEND_WORDS; };
    if (!fits())
        FlushFullBlock();
    // Tested again because a command can be too long even for an empty block. Such a command is
    // dropped, and the state below is still reset so that the next one can start.
    if (fits()) {
        uint16_t* out = &senddata[IOP_Cnt + 1];
        out[0] = static_cast<uint16_t>(SOUND_Command);
        out[1] = static_cast<uint16_t>(count);
        std::memcpy(out + 2, IOPCommandData, count * sizeof(uint16_t));
        IOP_Cnt += 2 + count;
        ++SOUND_COMMAND_COUNTER;
    }
    SOUND_Command = -1;
    SOUND_DataCounter = 0;
    // Sends early when 16 words or fewer remain, so the next short command usually finds room
    // without having to flush first.
    if (IOP_Cnt + 16 >= SOUND_SEND_WORDS)
        FlushFullBlock();
}

int SOUND_InitIOP()
{
    ClearMirrors();
    for (int i = 0; i < 4; ++i) {
        // 0x1000 is unit gain. Left at zero, the groups would silence each sound whose channel
        // argument names one.
        SOUND_MasterVolumeLeft[i] = 0x1000;
        SOUND_MasterVolumeRight[i] = 0x1000;
    }
    sceSifInitRpc(0);
    // Binding can succeed as a call and still leave serve null while the module has not registered
    // its server yet, so it is repeated until the server appears. Only an error from the call
    // itself ends the loop early, with 0 as the result.
    while (!jgCd.serve) {
        if (sceSifBindRpc(&jgCd, SOUND_SERVER_ID, 0) < 0) {
            bPrintf("error: sceSifBindRpc \n");
            return 0;
        }
    }
    return 1;
}

// The regular send. Since it adds a status command when none is queued, even a frame without sound
// requests refreshes the mirrors. -1 means busy or refused; when busy, the queued commands are
// kept for the next call.
int FlushIOPCommand(int mode) { return SendBlock(mode, true); }

int SOUND_TransferDataToIOP(const void* source, uint32_t dest, uint32_t size, int)
{
    // The DMA reads main memory and not the data cache, so freshly written source bytes have to be
    // written back first or old contents would be sent.
    FlushCache(0);
    while (lastDmaId && sceSifDmaStat(lastDmaId) >= 0)
        ;
    sceSifDmaData transfer{source, dest, size, 0};
    lastDmaId = sceSifSetDma(&transfer, 1);
    if (lastDmaId == 0) {
        bPrintf("SOUND_TransferDataToIOP\n");
        bPrintf("Transfer to IOP Failed\n");
        return -1;
    }
    // A negative status means the transfer has finished. Waiting for it here lets the caller reuse
    // or free the source as soon as the function returns.
    while (sceSifDmaStat(lastDmaId) >= 0)
        ;
    return 0;
}

void SOUND_CopyIOPBuffer()
{
    // The number of stream records, which start at word 1. Testing n against the stream count
    // first also keeps the multiplication in the next test from overflowing on a garbage value.
    const uint32_t n = sbuff2[0];
    // A reply whose counts would take it past its 512 words is not the
    // module's: leave the mirrors as they are.
    if (n > SOUND_NUM_STREAMS || SOUND_STREAM_RECORD_WORDS * n + SOUND_REPLY_BUFFERS > SOUND_REPLY_WORDS)
        return;
    // The records end at this word, so scalars[0] is still the last word of the last record, or
    // the count itself when n is 0. The position moves with n, which is why n had to be checked
    // before.
    const uint32_t* scalars = &sbuff2[SOUND_STREAM_RECORD_WORDS * n];
    // A reply already taken must not be applied twice: it would count as a second idle report for
    // reserved voices and release them too soon.
    if (scalars[SOUND_REPLY_SERIAL] == SOUND_LastCounter)
        return;
    SOUND_LastCounter = scalars[SOUND_REPLY_SERIAL];

    // The reply lists only live streams, so playing ones are assumed ended and marked again if a
    // record names them. Starting streams are left alone, because a reply made before their
    // command arrived cannot list them yet.
    for (int s = 0; s < SOUND_NUM_STREAMS; ++s)
        if (SOUND_STREAM_STATUS[s] == SOUND_STREAM_PLAYING)
            SOUND_STREAM_STATUS[s] = SOUND_STREAM_FREE;
    // Owners are rebuilt from the records, so a voice whose stream has ended loses its owner. An
    // owner noted by SOUND_PlayStream also lasts only until the next new reply.
    std::memset(SOUND_SPU2StreamRef, 0xFF, sizeof(SOUND_SPU2StreamRef));

    for (uint32_t k = 0; k < n; ++k) {
        const uint32_t* r = &sbuff2[1 + SOUND_STREAM_RECORD_WORDS * k];
        // Word 0 packs bits 0-1 disc access, 2-3 play half, 4-9 stream, 10-15 voice and 16-31
        // envelope. For example 0x12340C56 gives access 2, half 1, stream 5, voice 3 and envelope
        // 0x1234. Six bits can name a stream beyond the arrays, hence the check that follows.
        const int s = (r[0] >> 4) & 0x3F;
        const int ch = (r[0] >> 10) & 0x3F;
        if (s >= SOUND_NUM_STREAMS)
            continue;
        // A stopping stream that is still listed has not ended yet. It is marked as decoding only
        // for the length of this function, so the loop after the records can tell it from a
        // stopping stream that was not listed.
        SOUND_STREAM_STATUS[s] =
            SOUND_STREAM_STATUS[s] == SOUND_STREAM_STOPPING ? SOUND_STREAM_DECODING : SOUND_STREAM_PLAYING;
        SOUND_STREAM_PLAY_HALF[s] = (r[0] >> 2) & 3;
        SOUND_STREAM_ENV[s] = static_cast<uint16_t>(r[0] >> 16);
        SOUND_STREAM_SPU_ADDR[s] = r[1];
        SOUND_STREAM_ID[s] = r[2] & 0xFFFF;
        SOUND_STREAM_ACTIVE[s] = (r[2] >> 31) & 1;
        SOUND_STREAM_TYPE[s] = r[3] & 0xFF;
        SOUND_STREAM_WADDR[s] = r[4];
        SOUND_STREAM_POFFSET[s] = r[5];
        // Kept from the last record with a non-zero value; when no record has one, the mirrors go
        // on showing the earlier access.
        if (r[0] & 3) {
            SOUND_STREAM_CD_ACCESS = r[0] & 3;
            SOUND_STREAM_CD_ACCESS_CHAN = static_cast<uint8_t>(s);
        }
        SOUND_STREAM_SPU_CHAN[s] = static_cast<uint8_t>(ch);
        // Only streams of type 0 are entered as owners, so a voice used by another type reads as
        // unowned after this reply.
        if (SOUND_STREAM_TYPE[s] == 0 && ch < SOUND_NUM_CHANNELS)
            SOUND_SPU2StreamRef[ch] = static_cast<uint8_t>(s);
    }

    // Settles the stops: a stopping stream missing from the reply has ended and becomes free,
    // while one marked above goes back to stopping and waits for a later reply.
    for (int s = 0; s < SOUND_NUM_STREAMS; ++s) {
        if (SOUND_STREAM_STATUS[s] == SOUND_STREAM_STOPPING)
            SOUND_STREAM_STATUS[s] = SOUND_STREAM_FREE;
        else if (SOUND_STREAM_STATUS[s] == SOUND_STREAM_DECODING)
            SOUND_STREAM_STATUS[s] = SOUND_STREAM_STOPPING;
    }

    SOUND_IOP_REQUEST_LOAD = static_cast<int32_t>(scalars[SOUND_REPLY_REQUEST]);
    SOUND_CD_STATUS = scalars[SOUND_REPLY_CD_STATUS];
    // The hold lasts for one reply only; from the next one on, the module's own address is taken
    // again. The EE and IOP addresses below follow the same pattern.
    if (SOUND_SPUAddrSet)
        SOUND_SPUAddrSet = 0;
    else
        SOUND_SPU_ADDR = scalars[SOUND_REPLY_SPU_ADDR];
    SOUND_STEREO_READY_FLAG = scalars[SOUND_REPLY_STEREO_READY];
    SOUND_IOP_DATA_ADDRESS = scalars[SOUND_REPLY_DATA_ADDRESS];
    SOUND_IOP_DATA_SIZE = scalars[SOUND_REPLY_DATA_SIZE];
    SOUND_IOP_DATA_CHECK = scalars[SOUND_REPLY_DATA_CHECK];
    for (int i = 0; i < SOUND_REQUEST_FILES; ++i) {
        SOUND_IOP_DATA_SEEK[i] = scalars[SOUND_REPLY_DATA_SEEK + i];
        SOUND_IOP_DATA_ID[i] = scalars[SOUND_REPLY_DATA_ID + i];
        SOUND_IOP_DATA_PLAYSIZE[i] = scalars[SOUND_REPLY_DATA_PLAYSIZE + i];
        SOUND_IOP_DATA_LSN[i] = scalars[SOUND_REPLY_DATA_LSN + i];
    }
    SOUND_IOP_DATA_CHAIN_COUNT = scalars[SOUND_REPLY_CHAIN_COUNT];
    SOUND_IOP_DATA_CHAIN_POS = scalars[SOUND_REPLY_CHAIN_POS];
    SOUND_MAX_IOP_RAM = scalars[SOUND_REPLY_MAX_IOP_RAM];
    SOUND_FILE_COUNTER = scalars[SOUND_REPLY_FILE_COUNTER];
    SOUND_FILE_SIZE = scalars[SOUND_REPLY_FILE_SIZE];
    SOUND_FILE_LSN = scalars[SOUND_REPLY_FILE_LSN];
    SOUND_IOP_DATA_REMAIN = scalars[SOUND_REPLY_DATA_REMAIN];
    SOUND_IOP_DATA_OFFSET = scalars[SOUND_REPLY_DATA_OFFSET];
    if (SOUND_EEAddrSet)
        SOUND_EEAddrSet = 0;
    else
        SOUND_EE_ADDR = scalars[SOUND_REPLY_EE_ADDR];
    if (SOUND_IOPAddrSet)
        SOUND_IOPAddrSet = 0;
    else
        SOUND_IOP_ADDR = scalars[SOUND_REPLY_IOP_ADDR];
    const uint32_t cd = scalars[SOUND_REPLY_CD_FLAGS];
    SOUND_CD_ERROR = cd & 1;
    SOUND_CD_IERROR = (cd >> 1) & 1;
    SOUND_CD_STAT = (cd >> 2) & 1;
    SOUND_IOP_LOAD_TYPE = scalars[SOUND_REPLY_LOAD_TYPE];
    SOUND_DTS_STATUS = scalars[SOUND_REPLY_DTS_STATUS];
    SOUND_LAST_EE_TRAN_SIZE = scalars[SOUND_REPLY_EE_TRAN_SIZE];
    SOUND_EE_TRAN_COUNT = scalars[SOUND_REPLY_EE_TRAN_COUNT];
    for (int i = 0; i < 4; ++i)
        SOUND_PCM[i] = scalars[SOUND_REPLY_PCM + i];

    for (int ch = 0; ch < SOUND_NUM_CHANNELS; ++ch) {
        // Two bits a voice, sixteen voices a word, voice 0 in the top bits. Voice 17 is in the
        // second word, shifted right by 30 - 2 * 1 = 28.
        const uint32_t word = scalars[SOUND_REPLY_KEY_STATUS + ch / 16];
        const uint8_t reported = (word >> (30 - 2 * (ch % 16))) & 3;
        // A voice reserved here may be reported idle by a reply made before its play command
        // arrived. The first idle report therefore only changes the mark, and the second one frees
        // the voice.
        if (reported == 0 && SOUND_SPUKeyStatus[ch] == SOUND_KEY_RESERVED)
            SOUND_SPUKeyStatus[ch] = SOUND_KEY_RESERVED_SEEN_IDLE;
        else
            SOUND_SPUKeyStatus[ch] = reported;
    }

    // The buffer addresses close the reply; take only those that lie in it.
    uint32_t m = scalars[SOUND_REPLY_NUM_BUFFERS];
    // Cannot wrap below zero, because the check at the top ensured that the records and fixed
    // fields fit in the reply.
    const uint32_t room = SOUND_REPLY_WORDS - (SOUND_STREAM_RECORD_WORDS * n + SOUND_REPLY_BUFFERS);
    if (m > room)
        m = room;
    if (m > SOUND_NUM_STREAMS)
        m = SOUND_NUM_STREAMS;
    for (uint32_t i = 0; i < m; ++i)
        SOUND_STREAM_IOP_BUFFER_ADDR[i] = scalars[SOUND_REPLY_BUFFERS + i];
}

int SOUND_GetStreamInfo(int stream, SOUND_STREAM_INFO* info)
{
    // The disc and transfer fields are filled before the stream is checked, so they are valid even
    // when the result is -1. The stream fields are then left as the caller had them.
    info->MaxIOPRAM = SOUND_MAX_IOP_RAM;
    info->CDError = SOUND_CD_ERROR;
    info->CDReady = !SOUND_CD_STAT;
    info->CDInternalError = SOUND_CD_IERROR;
    info->CDAccess = SOUND_STREAM_CD_ACCESS;
    info->CDStatus = static_cast<uint8_t>(SOUND_CD_STATUS);
    info->CDChannel = SOUND_STREAM_CD_ACCESS_CHAN;
    info->EETranSize = SOUND_LAST_EE_TRAN_SIZE;
    info->EETranCount = SOUND_EE_TRAN_COUNT;
    if (!StreamInRange(stream)) {
        bPrintf(">>>>>ERROR: SOUND_GetStreamInfo\n");
        bPrintf("Stream (%d) out of range\n", stream);
        bPrintf("Call SOUND_SetMaxStreamLimit to allow more\n");
        bPrintf("Only NON-STREAM related info is valid\n");
        bPrintf("(such as CD status etc..)\n");
        return -1;
    }
    const int8_t status = SOUND_STREAM_STATUS[stream];
    // A stopping stream is reported as not in use, matching SOUND_PlayStream, which will hand it
    // out again.
    info->Status = (status == SOUND_STREAM_FREE || status == SOUND_STREAM_STOPPING) ? 0 : 1;
    info->WriteAddress = SOUND_STREAM_WADDR[stream];
    info->Type = SOUND_STREAM_TYPE[stream];
    info->Active = SOUND_STREAM_ACTIVE[stream];
    info->SPUChannel = SOUND_STREAM_SPU_CHAN[stream];
    info->PlayHalf = SOUND_STREAM_PLAY_HALF[stream];
    info->Envelope = SOUND_STREAM_ENV[stream];
    info->FileID = SOUND_STREAM_ID[stream];
    info->SPUAddress = SOUND_STREAM_SPU_ADDR[stream];
    info->DestinationAddress = SOUND_STREAM_SPU_ADDR[stream];
    info->PlayOffset = SOUND_STREAM_POFFSET[stream];
    info->IOPAddress = SOUND_STREAM_IOP_BUFFER_ADDR[stream];
    return 0;
}

// Copies the module's pending load request out of the mirrors. The destination and the two chain
// values are cut to eight bits.
void SOUND_GetEXTERNALInfo(SOUND_EXTERNAL_INFO* info)
{
    std::memset(info, 0, sizeof(*info));
    info->Buffer = SOUND_IOP_DATA_ADDRESS;
    info->Destination = static_cast<uint8_t>(SOUND_IOP_LOAD_TYPE);
    info->BufferSize = SOUND_IOP_DATA_SIZE;
    info->FirstSeek = SOUND_IOP_DATA_OFFSET;
    info->ChainPos = static_cast<uint8_t>(SOUND_IOP_DATA_CHAIN_POS);
    info->ChainCount = static_cast<uint8_t>(SOUND_IOP_DATA_CHAIN_COUNT);
    info->FirstSize = SOUND_IOP_DATA_REMAIN;
    for (int i = 0; i < SOUND_REQUEST_FILES; ++i) {
        info->PlaySize[i] = SOUND_IOP_DATA_PLAYSIZE[i];
        info->LSN[i] = SOUND_IOP_DATA_LSN[i];
        info->FileID[i] = SOUND_IOP_DATA_ID[i];
        info->FileSeek[i] = SOUND_IOP_DATA_SEEK[i];
    }
}

int SOUND_GetKeyStatus(int channel)
{
    if (channel < 0 || channel >= SOUND_NUM_CHANNELS)
        return -1;
    return SOUND_SPUKeyStatus[channel];
}

// -2 means there is no such voice, -1 that the voice has no owner; otherwise the result is the
// stream number.
int SOUND_GetStreamChannel(int channel)
{
    if (channel < 0 || channel >= SOUND_NUM_CHANNELS)
        return -2;
    return SOUND_SPU2StreamRef[channel] == 0xFF ? -1 : SOUND_SPU2StreamRef[channel];
}

uint32_t SOUND_HzToSPU(uint32_t hz)
{
    // The result is hz * 4096 / 48000 rounded down, with the division done as a multiplication and
    // a shift. 48000 gives 4096, 24000 gives 2048 and 44100 gives 3763. The product wraps from
    // 1048576 Hz upward.
    const uint32_t scaled = hz * 4096u;  // taken to 32 bits, as the console's multiply does
    return static_cast<uint32_t>((static_cast<uint64_t>(scaled) * 0x057619F1ull) >> 42);
}

// Looks for adjacent free voices from start to end, both included, and walks downward when end is
// below start. Returns the lowest voice of the run, -1 when there is none, or -2 to -4 for a bad
// argument. A null locked excludes nothing.
int SOUND_FindFreeSPUChannels(int start, int end, int channels, bool bClobber, const uint8_t* locked)
{
    if (start < 0 || start >= SOUND_NUM_CHANNELS)
        return -2;
    if (end < 0 || end >= SOUND_NUM_CHANNELS)
        return -3;
    if (channels <= 0 || channels > SOUND_NUM_CHANNELS)
        return -4;
    const int step = end < start ? -1 : 1;
    // Clobbering also accepts voices whose key status is 1, not just those at 0.
    const int idleLimit = bClobber ? 1 : 0;
    int run = 0;
    for (int ch = start;; ch += step) {
        const bool free = (!locked || locked[ch] == 0) && SOUND_SPUKeyStatus[ch] <= idleLimit;
        run = free ? run + 1 : 0;
        if (run == channels) {
            // Walking up, the run ends at ch: two voices found at ch 4 start at 4 - 2 + 1 = 3.
            // Walking down, ch is already the lowest.
            const int lowest = step > 0 ? ch - channels + 1 : ch;
            // Reserved at once, so a second search before the next reply does not return the same
            // voices.
            for (int c = lowest; c < lowest + channels; ++c)
                SOUND_SPUKeyStatus[c] = SOUND_KEY_RESERVED;
            return lowest;
        }
        // Tested after the voice has been tried, so end itself takes part and start equal to end
        // checks one voice.
        if (ch == end)
            return -1;
    }
}

// Meant to be called repeatedly: it returns -1 while the disc error lasts, -2 while only the
// internal error is set, and 0 otherwise. During a disc error each call blocks on at least one
// exchange with the module.
int SOUND_HandleCDErrors()
{
    if (SOUND_CD_ERROR) {
        if (!cdErrorReported) {
            bPrintf("\nMultiStream CD Error detected. All audio streams are now paused\n");
            cdErrorReported = true;
        }
        QueueBare(SOUND_CMD_CD_ERROR);
        // The waiting send brings a status reply with it, so the SOUND_CD_STAT tested next is
        // fresh. The repeat covers an earlier call that is still running.
        while (FlushIOPCommand(0) == -1 && sceSifCheckStatRpc(&jgCd))
            ;
        if (!SOUND_CD_STAT) {
            bPrintf("CD is valid. IOP will now request last stream again..\n");
            QueueBare(SOUND_CMD_CD_READY);
            FlushIOPCommand(0);
        }
    } else {
        cdErrorReported = false;
    }
    if (lastInternalError && !SOUND_CD_IERROR) {
        bPrintf("Data requested during CD error is loaded\n");
        bPrintf("MultiStream fully functional again\n");
    }
    lastInternalError = SOUND_CD_IERROR;
    // Read again rather than remembered, because the sends above may have brought a reply in which
    // the error is gone.
    if (SOUND_CD_ERROR)
        return -1;
    return SOUND_CD_IERROR ? -2 : 0;
}

int SOUND_PlaySFX(int ID, int Chan, int VL, int VR, int Spd, int at, int rl, int Loop, int offset)
{
    const int ch = Chan & 0xFFFF;
    if (ch >= SOUND_NUM_CHANNELS)
        return -1;
    SOUND_StartCommand(SOUND_CMD_PLAY_SFX);
    SOUND_AddData(ID);
    SOUND_AddData(ch);
    SOUND_AddData(GroupVolume(Chan, VL, SOUND_MasterVolumeLeft));
    SOUND_AddData(GroupVolume(Chan, VR, SOUND_MasterVolumeRight));
    SOUND_AddData(Spd);
    // Two byte values share one word, at in the low half and rl in the high. at has to stay below
    // 256 or it would carry into rl.
    SOUND_AddData(at + 256 * rl);
    SOUND_AddData(Loop);
    SOUND_AddData(offset);
    SOUND_EndCommand();
    // Marks the voice as taken before the module reports it, so SOUND_FindFreeSPUChannels does not
    // pass it over to another sound in the meantime.
    SOUND_SPUKeyStatus[ch] = SOUND_KEY_RESERVED;
    return 0;
}

int SOUND_PlayStream(int Stream, int StrmChan, int Channel, int VL, int VR, int Spd, int flag, int at, int rl)
{
    // 0x80 asks for the first stream that is free or stopping. A stopping one can be reused
    // because its stop command was queued earlier and so comes ahead of this play command.
    if (StrmChan == 0x80) {
        StrmChan = -1;
        for (int s = 0; s < SOUND_LastStream; ++s)
            if (SOUND_STREAM_STATUS[s] == SOUND_STREAM_FREE || SOUND_STREAM_STATUS[s] == SOUND_STREAM_STOPPING) {
                StrmChan = s;
                break;
            }
        if (StrmChan < 0) {
            bPrintf("SOUND_FindFreeStream\n");
            bPrintf("No Spare streams free\n");
            bPrintf("SOUND_PlayStream\n");
            bPrintf("No free stream channels\n");
            return -1;
        }
    } else if (!StreamInRange(StrmChan)) {
        bPrintf(">>>>>ERRROR: SOUND_PlayStream\n");
        bPrintf("Stream (%d) out of range\n", StrmChan);
        bPrintf("Call SOUND_SetMaxStreamLimit to allow more\n");
        return -1;
    }
    const int ch = Channel & 0xFFFF;
    // Checked before any mirror is written, so a bad voice leaves the chosen stream unclaimed.
    if (ch >= SOUND_NUM_CHANNELS)
        return -1;
    // Claims the stream at once, so another call with 0x80 in the same frame picks a different
    // one. The state stays until a reply lists the stream.
    SOUND_STREAM_STATUS[StrmChan] = SOUND_STREAM_STARTING;
    SOUND_STREAM_ACTIVE[StrmChan] = 0;
    if (flag == 0 || flag == 1)
        SOUND_SPUKeyStatus[ch] = SOUND_KEY_RESERVED;
    SOUND_SPU2StreamRef[ch] = static_cast<uint8_t>(StrmChan);
    SOUND_StartCommand(SOUND_CMD_PLAY_STREAM);
    SOUND_AddData(Stream);
    // Voice in the low byte, stream in the high: stream 2 on voice 5 is 0x0205.
    SOUND_AddData(ch + 256 * StrmChan);
    SOUND_AddData(GroupVolume(Channel, VL, SOUND_MasterVolumeLeft));
    SOUND_AddData(GroupVolume(Channel, VR, SOUND_MasterVolumeRight));
    SOUND_AddData(Spd);
    SOUND_AddData(flag);
    SOUND_AddData(at + 256 * rl);
    SOUND_EndCommand();
    return StrmChan;
}

// Unlike the play functions, this sends the volumes as given. A group in the upper half of Chan is
// cut off, so a caller that wants group scaling has to apply it first.
int SOUND_SetChannelVolume(int Chan, int VL, int VR)
{
    SOUND_StartCommand(SOUND_CMD_SET_CHANNEL_VOLUME);
    SOUND_AddData(Chan);
    SOUND_AddData(VL);
    SOUND_AddData(VR);
    SOUND_EndCommand();
    return 0;
}

int SOUND_SetChannelPitch(int Chan, int Pch)
{
    SOUND_StartCommand(SOUND_CMD_SET_CHANNEL_PITCH);
    SOUND_AddData(Chan);
    SOUND_AddData(Pch);
    SOUND_EndCommand();
    return 0;
}

int SOUND_StopSound(int SPUChannel)
{
    SOUND_StartCommand(SOUND_CMD_STOP_SOUND);
    SOUND_AddData(SPUChannel);
    SOUND_EndCommand();
    return 0;
}

int SOUND_StopStream(int Chan)
{
    if (Chan < 0)
        return -1;
    int stream = Chan;
    // Values from 64 up name a voice instead of a stream: 69 stops whichever stream owns voice 5.
    // The owner is cleared as well, so stopping the same voice again returns -1 until an owner is
    // entered anew.
    if (Chan >= 64) {
        const int c = Chan - 64;
        if (c >= SOUND_NUM_CHANNELS || SOUND_SPU2StreamRef[c] == 0xFF)
            return -1;
        stream = SOUND_SPU2StreamRef[c];
        SOUND_SPU2StreamRef[c] = 0xFF;
    } else if (Chan >= SOUND_NUM_STREAMS) {
        return -1;
    }
    // The stream stays in this state until a new reply no longer lists it.
    SOUND_STREAM_STATUS[stream] = SOUND_STREAM_STOPPING;
    SOUND_StartCommand(SOUND_CMD_STOP_STREAM);
    SOUND_AddData(stream);
    SOUND_EndCommand();
    return 0;
}

int SOUND_InitSPU()
{
    QueueBare(SOUND_CMD_INIT_SPU);
    return 0;
}

int SOUND_GetStatus(int AllowLoad, int reqcheck)
{
    SOUND_StartCommand(SOUND_CMD_GET_STATUS);
    SOUND_AddData(AllowLoad);
    SOUND_AddData(reqcheck);
    SOUND_EndCommand();
    if (AllowLoad != -1) {
        // Wipes the previous answer when loading is allowed, so an old request is not mistaken for
        // the reply to this command.
        SOUND_IOP_REQUEST_LOAD = -1;
        SOUND_CD_STATUS = 1;
    }
    SOUND_GETSTATUS_FLAG = 1;
    return 0;
}

int SOUND_InitStreamData(int loadtype, int maxfiles, int maxsfx)
{
    SOUND_StartCommand(SOUND_CMD_INIT_STREAM_DATA);
    SOUND_AddData(loadtype);
    SOUND_AddData(maxfiles);
    SOUND_AddData(maxsfx);
    SOUND_EndCommand();
    return 0;
}

int SOUND_AllocateStreamBuffer(int strm, uint32_t spuaddr, uint32_t size)
{
    SOUND_StartCommand(SOUND_CMD_ALLOCATE_STREAM_BUFFER);
    SOUND_AddData(strm);
    SOUND_AddLongData(spuaddr);
    SOUND_AddLongData(size);
    SOUND_EndCommand();
    return 0;
}

int SOUND_SetSPUWriteAddress(uint32_t spuaddr)
{
    SOUND_StartCommand(SOUND_CMD_SET_SPU_WRITE_ADDRESS);
    SOUND_AddLongData(spuaddr);
    SOUND_EndCommand();
    // The mirror takes the new address now, so callers see it before the module has answered.
    SOUND_SPU_ADDR = spuaddr;
    SOUND_SPUAddrSet = 1;
    return 0;
}

int SOUND_SetMaxStreamLimit(int limit)
{
    // The limit is a count: 10 allows streams 0 to 9, and 0 disables them all. Lowering it does
    // not stop streams above it, and SOUND_StopStream still accepts those.
    if (limit < 0 || limit >= SOUND_NUM_STREAMS) {
        bPrintf("ERROR: SOUND_SetMaxStreamLimit\n");
        bPrintf("Limit (0x%x) out of range (must be 0-47)\n", limit);
        return -1;
    }
    SOUND_StartCommand(SOUND_CMD_SET_MAX_STREAM_LIMIT);
    SOUND_AddData(limit);
    SOUND_EndCommand();
    SOUND_LastStream = limit;
    return 0;
}

int SOUND_SetChannelEffectOn(int channel)
{
    SOUND_StartCommand(SOUND_CMD_CHANNEL_EFFECT_ON);
    SOUND_AddData(channel);
    SOUND_EndCommand();
    return 0;
}

int SOUND_SetChannelEffectOff(int channel)
{
    SOUND_StartCommand(SOUND_CMD_CHANNEL_EFFECT_OFF);
    SOUND_AddData(channel);
    SOUND_EndCommand();
    return 0;
}

int SOUND_ChainStreams(int Chan, int Count, const SOUND_CHAIN_INFO* data)
{
    if (!StreamInRange(Chan)) {
        bPrintf(">>>>> Error: SOUND_ChainStreams\n");
        bPrintf("Stream Channel (%d) out of range\n", Chan);
        bPrintf("Call SOUND_SetMaxStreamLimit to allow more\n");
        return -1;
    }
    if (Count < 1 || Count > SOUND_MAX_CHAIN) {
        bPrintf(">>>>> Error: SOUND_ChainStreams\n");
        bPrintf("Count value (%d) out of range\n", Count);
        bPrintf("Must range from 1-8\n");
        return -2;
    }
    SOUND_StartCommand(SOUND_CMD_CHAIN_STREAMS);
    SOUND_AddData(Chan);
    SOUND_AddData(Count);
    // Each entry takes five words, so a full chain of eight needs 2 + 8 * 5 = 42 arguments. data
    // must hold Count entries.
    for (int i = 0; i < Count; ++i) {
        SOUND_AddData(data[i].FileID);
        SOUND_AddLongData(data[i].PlaySize);
        SOUND_AddLongData(data[i].Offset);
    }
    SOUND_EndCommand();
    return 0;
}

int SOUND_PatchSFX(int ID, uint32_t SPUAddr)
{
    SOUND_StartCommand(SOUND_CMD_PATCH_SFX);
    SOUND_AddData(ID);
    SOUND_AddLongData(SPUAddr);
    SOUND_EndCommand();
    return 0;
}

int SOUND_SetFileInfo(int ID, uint32_t LSN, uint32_t size, int source, uint32_t offset)
{
    SOUND_StartCommand(SOUND_CMD_SET_FILE_INFO);
    SOUND_AddData(ID);
    SOUND_AddLongData(LSN);
    SOUND_AddLongData(size);
    SOUND_AddData(source);
    SOUND_AddLongData(offset);
    SOUND_EndCommand();
    return 0;
}

int SOUND_FreeFileID(int id)
{
    SOUND_StartCommand(SOUND_CMD_FREE_FILE_ID);
    SOUND_AddData(id);
    SOUND_EndCommand();
    return 0;
}

int SOUND_StoreHOST0FileName(int id, const char* filename)
{
    SOUND_StartCommand(SOUND_CMD_STORE_HOST0_FILENAME);
    SOUND_AddData(id);
    // The name with its terminating zero, two bytes a word, low byte first.
    const int length = static_cast<int>(std::strlen(filename));
    // Rounds up so that the terminating zero is included: "abc" becomes 0x6261 and 0x0063, while
    // "ab" needs a second word of 0x0000. An empty name still sends one zero word.
    const int words = (length + 2) / 2;
    for (int w = 0; w < words; ++w) {
        const int i = 2 * w;
        // The cast to an unsigned byte keeps characters above 127 from spreading sign bits into
        // the other half of the word.
        const uint8_t lo = i <= length ? static_cast<uint8_t>(filename[i]) : 0;
        const uint8_t hi = i + 1 <= length ? static_cast<uint8_t>(filename[i + 1]) : 0;
        SOUND_AddData(static_cast<uint16_t>(lo | hi << 8));
    }
    SOUND_EndCommand();
    return 0;
}

int SOUND_AllocateFileMemory(int maxfiles)
{
    SOUND_StartCommand(SOUND_CMD_ALLOCATE_FILE_MEMORY);
    SOUND_AddData(maxfiles);
    SOUND_EndCommand();
    return 0;
}

int SOUND_AllocateSpotFXMemory(int maxfx)
{
    SOUND_StartCommand(SOUND_CMD_ALLOCATE_SPOTFX_MEMORY);
    SOUND_AddData(maxfx);
    SOUND_EndCommand();
    return 0;
}

int SOUND_FreeSpotFXID(int ID)
{
    SOUND_StartCommand(SOUND_CMD_FREE_SPOTFX_ID);
    SOUND_AddData(ID);
    SOUND_EndCommand();
    return 0;
}

int SOUND_SetFileOffsetAndPlaySize(int ID, uint32_t offset, uint32_t size)
{
    SOUND_StartCommand(SOUND_CMD_SET_FILE_OFFSET_AND_PLAYSIZE);
    SOUND_AddData(ID);
    SOUND_AddLongData(offset);
    SOUND_AddLongData(size);
    SOUND_EndCommand();
    return 0;
}

int SOUND_InitCD(int type)
{
    SOUND_StartCommand(SOUND_CMD_INIT_CD);
    SOUND_AddData(type);
    SOUND_EndCommand();
    return 0;
}

int SOUND_SetStreamParent_Int(int StrmChan, int Track, uint32_t TrackSize)
{
    if (!StreamInRange(StrmChan)) {
        bPrintf(">>>>>ERROR: SOUND_SetStreamParent_Int\n");
        bPrintf("StrmChan (%d) out of range (0-%d)\n", StrmChan, SOUND_LastStream - 1);
        bPrintf("use SOUND_SetMaxStreamLimit to allow more streams\n");
        return -1;
    }
    SOUND_StartCommand(SOUND_CMD_SET_STREAM_PARENT);
    SOUND_AddData(StrmChan);
    SOUND_AddData(Track);
    SOUND_AddLongData(TrackSize);
    SOUND_EndCommand();
    return 0;
}

int SOUND_SetStreamChild_Int(int StrmChan, int Parent, int SPUChan, int Track, int VolL, int VolR,
                             uint32_t SPUAddr)
{
    if (!StreamInRange(StrmChan)) {
        bPrintf(">>>>>ERROR: SOUND_SetStreamChild_Int\n");
        bPrintf("StrmChan (%d) out of range (0-%d)\n", StrmChan, SOUND_LastStream - 1);
        bPrintf("use SOUND_SetMaxStreamLimit to allow more streams\n");
        return -1;
    }
    // The parent is checked only against the fixed range and not against the current stream limit,
    // unlike the child stream itself.
    if (Parent < 0 || Parent > 47) {
        bPrintf(">>>>>ERROR: SOUND_SetStreamChild_Int\n");
        bPrintf("Parent (%d) out of range (0-47)\n", Parent);
        return -1;
    }
    const int ch = SPUChan & 0xFFFF;
    if (ch > 47) {
        bPrintf(">>>>>ERROR: SOUND_SetStreamChild_Int\n");
        bPrintf("SPUChan (%d) out of range (0-47)\n", ch);
        return -1;
    }
    SOUND_StartCommand(SOUND_CMD_SET_STREAM_CHILD);
    // Parent in the low byte, child stream in the high: stream 3 under parent 2 is 0x0302.
    SOUND_AddData(256 * StrmChan + Parent);
    SOUND_AddData(ch);
    SOUND_AddData(Track);
    SOUND_AddData(GroupVolume(SPUChan, VolL, SOUND_MasterVolumeLeft));
    SOUND_AddData(GroupVolume(SPUChan, VolR, SOUND_MasterVolumeRight));
    SOUND_AddLongData(SPUAddr);
    SOUND_EndCommand();
    return 0;
}

int SOUND_StreamDisableKeyOn(int channel)
{
    if (!StreamInRange(channel))
        return -1;
    SOUND_StartCommand(SOUND_CMD_STREAM_DISABLE_KEYON);
    SOUND_AddData(channel);
    SOUND_EndCommand();
    return 0;
}

// Only queues the request, while SOUND_TransferDataToIOP copies before it returns. Data placed
// with that function is thus in I/O memory before this command is sent, and has to stay there
// after this call returns.
int SOUND_TransIOPToSPU(uint32_t IOPAddress, uint32_t SPUAddress, uint32_t Size)
{
    SOUND_StartCommand(SOUND_CMD_TRANS_IOP_TO_SPU);
    SOUND_AddLongData(IOPAddress);
    SOUND_AddLongData(SPUAddress);
    SOUND_AddLongData(Size);
    SOUND_EndCommand();
    return 0;
}

int SOUND_SetSmoothChannelVolume(int Chan, int VL, int VR, int dur)
{
    SOUND_StartCommand(SOUND_CMD_SET_SMOOTH_CHANNEL_VOLUME);
    SOUND_AddData(Chan);
    SOUND_AddData(VL);
    SOUND_AddData(VR);
    SOUND_AddData(dur);
    SOUND_EndCommand();
    return 0;
}

void SOUND_ResetForTests()
{
    IOP_Cnt = 0;
    SOUND_COMMAND_COUNTER = 0;
    SOUND_DataCounter = 0;
    SOUND_Command = -1;
    SOUND_GETSTATUS_FLAG = 0;
    std::memset(senddata, 0, sizeof(senddata));
    std::memset(sbuff2, 0, sizeof(sbuff2));
    ClearMirrors();
    // Back to the starting serial, so the first reply after a reset is not taken for a repeat of
    // the last one seen.
    SOUND_LastCounter = SOUND_FIRST_COUNTER;
    SOUND_IOP_COUNTER = 0;
    SOUND_IOP_REQUEST_LOAD = -1;
    SOUND_CD_STATUS = 0;
    SOUND_SPU_ADDR = 0;
    SOUND_STEREO_READY_FLAG = 0;
    SOUND_IOP_DATA_ADDRESS = SOUND_IOP_DATA_SIZE = SOUND_IOP_DATA_CHECK = 0;
    SOUND_IOP_DATA_CHAIN_COUNT = SOUND_IOP_DATA_CHAIN_POS = 0;
    SOUND_IOP_DATA_REMAIN = SOUND_IOP_DATA_OFFSET = SOUND_IOP_LOAD_TYPE = 0;
    SOUND_MAX_IOP_RAM = 0;
    SOUND_CD_ERROR = SOUND_CD_IERROR = SOUND_CD_STAT = 0;
    SOUND_STREAM_CD_ACCESS = SOUND_STREAM_CD_ACCESS_CHAN = 0;
    SOUND_LAST_EE_TRAN_SIZE = SOUND_EE_TRAN_COUNT = 0;
    SOUND_EE_ADDR = SOUND_IOP_ADDR = 0;
    SOUND_LastStream = 0;
    SOUND_SPUAddrSet = SOUND_EEAddrSet = SOUND_IOPAddrSet = 0;
    for (int i = 0; i < 4; ++i)
        SOUND_MasterVolumeLeft[i] = SOUND_MasterVolumeRight[i] = 0x1000;
    // Clears the binding, so commands cannot be sent until SOUND_InitIOP binds the module again.
    jgCd = sceSifClientData{};
    lastDmaId = 0;
    cdErrorReported = false;
    lastInternalError = 0;
}
