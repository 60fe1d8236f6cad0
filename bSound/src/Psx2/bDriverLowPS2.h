// The lowest layer of the console sound driver. The sound processor is never
// touched from here: a module on the I/O processor (remote-call server
// 0x12345) owns the 48 voices, the 48 stream channels and sound memory.
// Commands are collected into one block of 16-bit words and sent once a
// frame; every send brings back the module's reply, which is decoded into
// the mirror arrays below. The rest of the driver reads the mirrors and
// never asks the module anything directly.
#pragma once

#include <cstdint>

constexpr int SOUND_NUM_CHANNELS = 48;       // voice channels of the sound processor
constexpr int SOUND_NUM_STREAMS = 48;        // stream channels of the module
constexpr int SOUND_SEND_WORDS = 4096;       // 8192-byte command block
constexpr int SOUND_REPLY_WORDS = 512;       // 2048-byte reply
constexpr unsigned SOUND_SERVER_ID = 0x12345;
constexpr int SOUND_MAX_CHAIN = 8;           // files after the first in one chain
constexpr int SOUND_REQUEST_FILES = 9;       // files one data request may span

// Command ids of the block.
enum {
    SOUND_CMD_PLAY_SFX = 0,
    SOUND_CMD_PLAY_STREAM = 1,
    SOUND_CMD_SET_CHANNEL_VOLUME = 2,
    SOUND_CMD_SET_CHANNEL_PITCH = 3,
    SOUND_CMD_STOP_SOUND = 4,
    SOUND_CMD_STOP_STREAM = 5,
    SOUND_CMD_INIT_SPU = 7,
    SOUND_CMD_GET_STATUS = 9,
    SOUND_CMD_INIT_STREAM_DATA = 12,
    SOUND_CMD_ALLOCATE_STREAM_BUFFER = 13,
    SOUND_CMD_SET_SPU_WRITE_ADDRESS = 14,
    SOUND_CMD_SET_MAX_STREAM_LIMIT = 16,
    SOUND_CMD_CHANNEL_EFFECT_ON = 24,
    SOUND_CMD_CHANNEL_EFFECT_OFF = 25,
    SOUND_CMD_CHAIN_STREAMS = 27,
    SOUND_CMD_PATCH_SFX = 28,
    SOUND_CMD_SET_FILE_INFO = 30,
    SOUND_CMD_FREE_FILE_ID = 32,
    SOUND_CMD_STORE_HOST0_FILENAME = 34,
    SOUND_CMD_ALLOCATE_FILE_MEMORY = 35,
    SOUND_CMD_ALLOCATE_SPOTFX_MEMORY = 37,
    SOUND_CMD_FREE_SPOTFX_ID = 40,
    SOUND_CMD_SET_FILE_OFFSET_AND_PLAYSIZE = 41,
    SOUND_CMD_INIT_CD = 42,
    SOUND_CMD_SET_STREAM_PARENT = 43,
    SOUND_CMD_SET_STREAM_CHILD = 44,
    SOUND_CMD_STREAM_DISABLE_KEYON = 47,
    SOUND_CMD_TRANS_IOP_TO_SPU = 52,
    SOUND_CMD_CD_READY = 53,
    SOUND_CMD_CD_ERROR = 55,
    SOUND_CMD_SET_SMOOTH_CHANNEL_VOLUME = 203,
};

// Reply layout. N stream records of 6 words follow word 0; the scalars
// start at 6N + 1 (add SOUND_REPLY_*), and M stream buffer addresses close it.
enum {
    SOUND_REPLY_SERIAL = 1,
    SOUND_REPLY_REQUEST = 2,
    SOUND_REPLY_CD_STATUS = 3,
    SOUND_REPLY_SPU_ADDR = 4,
    SOUND_REPLY_STEREO_READY = 5,
    SOUND_REPLY_KEY_STATUS = 6,  // 3 words, 16 channels each
    SOUND_REPLY_DATA_ADDRESS = 9,
    SOUND_REPLY_DATA_SIZE = 10,
    SOUND_REPLY_DATA_CHECK = 11,
    SOUND_REPLY_DATA_SEEK = 12,      // 9 words
    SOUND_REPLY_DATA_ID = 21,        // 9 words
    SOUND_REPLY_DATA_PLAYSIZE = 30,  // 9 words
    SOUND_REPLY_DATA_LSN = 39,       // 9 words
    SOUND_REPLY_CHAIN_COUNT = 48,
    SOUND_REPLY_CHAIN_POS = 49,
    SOUND_REPLY_MAX_IOP_RAM = 50,
    SOUND_REPLY_FILE_COUNTER = 51,
    SOUND_REPLY_FILE_SIZE = 52,
    SOUND_REPLY_FILE_LSN = 53,
    SOUND_REPLY_DATA_REMAIN = 54,
    SOUND_REPLY_DATA_OFFSET = 55,
    SOUND_REPLY_EE_ADDR = 56,
    SOUND_REPLY_IOP_ADDR = 57,
    SOUND_REPLY_CD_FLAGS = 58,  // bit 0 error, bit 1 internal error, bit 2 not ready
    SOUND_REPLY_LOAD_TYPE = 59,
    SOUND_REPLY_DTS_STATUS = 60,
    SOUND_REPLY_EE_TRAN_SIZE = 61,
    SOUND_REPLY_EE_TRAN_COUNT = 62,
    SOUND_REPLY_PCM = 63,  // address, size, current address, status
    SOUND_REPLY_NUM_BUFFERS = 67,
    SOUND_REPLY_BUFFERS = 68,
};
constexpr int SOUND_STREAM_RECORD_WORDS = 6;

// Stream status.
enum {
    SOUND_STREAM_FREE = 0,
    SOUND_STREAM_PLAYING = 1,   // reported by the module
    SOUND_STREAM_STARTING = 2,  // start asked
    SOUND_STREAM_STOPPING = 3,  // stop asked; free for a new start
    SOUND_STREAM_DECODING = 4,  // only inside a reply decode
};

// Key status 3 is the driver's reservation of a channel; 4 is a reservation
// that has been reported idle once.
enum {
    SOUND_KEY_IDLE = 0,
    SOUND_KEY_RESERVED = 3,
    SOUND_KEY_RESERVED_SEEN_IDLE = 4,
};

// Load type of a data request whose data goes through the main-memory
// staging buffer before it is sent on.
constexpr unsigned SOUND_LOAD_TYPE_EE_BUFFER = 125;

struct SOUND_STREAM_INFO {
    uint32_t MaxIOPRAM;
    uint8_t CDError;
    uint8_t CDReady;
    uint8_t CDInternalError;
    uint8_t CDAccess;
    uint8_t CDStatus;
    uint8_t CDChannel;
    uint32_t WriteAddress;
    uint8_t Type;
    uint8_t Status;
    uint8_t Active;
    uint8_t SPUChannel;
    uint8_t PlayHalf;
    uint16_t Envelope;
    uint32_t FileID;
    uint32_t SPUAddress;
    uint32_t DestinationAddress;
    uint32_t EETranSize;
    uint32_t EETranCount;
    uint32_t PlayOffset;
    uint32_t IOPAddress;
};

// A request of the module for file data that the main processor supplies.
struct SOUND_EXTERNAL_INFO {
    uint32_t Buffer;       // address in I/O processor memory
    uint8_t Destination;   // load type
    uint32_t BufferSize;   // bytes wanted in all
    uint32_t FirstSeek;    // offset in the first file
    uint8_t ChainPos;
    uint8_t ChainCount;
    uint32_t FirstSize;    // bytes to take from the first file
    uint32_t PlaySize[SOUND_REQUEST_FILES];
    uint32_t LSN[SOUND_REQUEST_FILES];
    uint32_t FileID[SOUND_REQUEST_FILES];
    uint32_t FileSeek[SOUND_REQUEST_FILES];
    uint32_t StreamRequest;  // not filled
    uint32_t RequestCount;   // not filled
};

struct SOUND_CHAIN_INFO {
    uint16_t FileID;
    uint32_t Offset;
    uint32_t PlaySize;
};

// Command staging.
extern uint16_t senddata[SOUND_SEND_WORDS];
extern int32_t IOP_Cnt;
extern uint32_t SOUND_COMMAND_COUNTER;
extern uint16_t IOPCommandData[SOUND_SEND_WORDS];
extern uint32_t SOUND_DataCounter;
extern int32_t SOUND_Command;
extern uint8_t SOUND_GETSTATUS_FLAG;

// Reply and mirrors.
extern uint32_t sbuff2[SOUND_REPLY_WORDS];
extern int8_t SOUND_STREAM_STATUS[SOUND_NUM_STREAMS];
extern uint8_t SOUND_STREAM_TYPE[SOUND_NUM_STREAMS];
extern uint8_t SOUND_STREAM_SPU_CHAN[SOUND_NUM_STREAMS];
extern uint8_t SOUND_STREAM_ACTIVE[SOUND_NUM_STREAMS];
extern uint8_t SOUND_STREAM_PLAY_HALF[SOUND_NUM_STREAMS];
extern uint16_t SOUND_STREAM_ENV[SOUND_NUM_STREAMS];
extern uint32_t SOUND_STREAM_ID[SOUND_NUM_STREAMS];
extern uint32_t SOUND_STREAM_SPU_ADDR[SOUND_NUM_STREAMS];
extern uint32_t SOUND_STREAM_WADDR[SOUND_NUM_STREAMS];
extern uint32_t SOUND_STREAM_POFFSET[SOUND_NUM_STREAMS];
extern uint32_t SOUND_STREAM_IOP_BUFFER_ADDR[SOUND_NUM_STREAMS];
extern uint8_t SOUND_SPUKeyStatus[SOUND_NUM_CHANNELS];
extern uint8_t SOUND_SPU2StreamRef[SOUND_NUM_CHANNELS];  // 0xFF: no stream owns the voice

extern uint32_t SOUND_LastCounter;
extern uint32_t SOUND_IOP_COUNTER;
extern int32_t SOUND_IOP_REQUEST_LOAD;  // -1: the module wants no data
extern uint32_t SOUND_CD_STATUS;
extern uint32_t SOUND_SPU_ADDR;
extern uint32_t SOUND_STEREO_READY_FLAG;
extern uint32_t SOUND_IOP_DATA_ADDRESS;
extern uint32_t SOUND_IOP_DATA_SIZE;
extern uint32_t SOUND_IOP_DATA_CHECK;
extern uint32_t SOUND_IOP_DATA_SEEK[SOUND_REQUEST_FILES];
extern uint32_t SOUND_IOP_DATA_ID[SOUND_REQUEST_FILES];
extern uint32_t SOUND_IOP_DATA_PLAYSIZE[SOUND_REQUEST_FILES];
extern uint32_t SOUND_IOP_DATA_LSN[SOUND_REQUEST_FILES];
extern uint32_t SOUND_IOP_DATA_CHAIN_COUNT;
extern uint32_t SOUND_IOP_DATA_CHAIN_POS;
extern uint32_t SOUND_IOP_DATA_REMAIN;
extern uint32_t SOUND_IOP_DATA_OFFSET;
extern uint32_t SOUND_IOP_LOAD_TYPE;
extern uint32_t SOUND_MAX_IOP_RAM;
extern uint8_t SOUND_CD_ERROR;
extern uint8_t SOUND_CD_IERROR;
extern uint8_t SOUND_CD_STAT;
extern uint8_t SOUND_STREAM_CD_ACCESS;
extern uint8_t SOUND_STREAM_CD_ACCESS_CHAN;
extern uint32_t SOUND_LAST_EE_TRAN_SIZE;
extern uint32_t SOUND_EE_TRAN_COUNT;
extern uint32_t SOUND_EE_ADDR;
extern uint32_t SOUND_IOP_ADDR;
extern int32_t SOUND_LastStream;
extern uint8_t SOUND_SPUAddrSet;
extern uint8_t SOUND_EEAddrSet;
extern uint8_t SOUND_IOPAddrSet;
extern int16_t SOUND_MasterVolumeLeft[4];
extern int16_t SOUND_MasterVolumeRight[4];

// Transport.
int SOUND_InitIOP();
// Mode 0 waits for the reply, mode 1 does not. -1 while the previous call
// is still running (the block stays queued); else the words sent.
int FlushIOPCommand(int mode);
int SOUND_TransferDataToIOP(const void* source, uint32_t dest, uint32_t size, int mode);
// The completion routine's work: decodes sbuff2 into the mirrors.
void SOUND_CopyIOPBuffer();

// Mirrors only.
int SOUND_GetStreamInfo(int stream, SOUND_STREAM_INFO* info);
void SOUND_GetEXTERNALInfo(SOUND_EXTERNAL_INFO* info);
int SOUND_GetKeyStatus(int channel);
int SOUND_GetStreamChannel(int channel);

uint32_t SOUND_HzToSPU(uint32_t hz);
int SOUND_FindFreeSPUChannels(int start, int end, int channels, bool bClobber, const uint8_t* locked);
int SOUND_HandleCDErrors();

// Command builders. Failing checks return a negative value and queue nothing.
void SOUND_StartCommand(int id);
void SOUND_AddData(uint16_t word);
void SOUND_AddLongData(uint32_t value);  // high half first
void SOUND_EndCommand();

int SOUND_PlaySFX(int ID, int Chan, int VL, int VR, int Spd, int at, int rl, int Loop, int offset);
int SOUND_PlayStream(int Stream, int StrmChan, int Channel, int VL, int VR, int Spd, int flag, int at, int rl);
int SOUND_SetChannelVolume(int Chan, int VL, int VR);
int SOUND_SetChannelPitch(int Chan, int Pch);
int SOUND_StopSound(int SPUChannel);
int SOUND_StopStream(int Chan);
int SOUND_InitSPU();
int SOUND_GetStatus(int AllowLoad, int reqcheck);
int SOUND_InitStreamData(int loadtype, int maxfiles, int maxsfx);
int SOUND_AllocateStreamBuffer(int strm, uint32_t spuaddr, uint32_t size);
int SOUND_SetSPUWriteAddress(uint32_t spuaddr);
int SOUND_SetMaxStreamLimit(int limit);
int SOUND_SetChannelEffectOn(int channel);
int SOUND_SetChannelEffectOff(int channel);
int SOUND_ChainStreams(int Chan, int Count, const SOUND_CHAIN_INFO* data);
int SOUND_PatchSFX(int ID, uint32_t SPUAddr);
int SOUND_SetFileInfo(int ID, uint32_t LSN, uint32_t size, int source, uint32_t offset);
int SOUND_FreeFileID(int id);
int SOUND_StoreHOST0FileName(int id, const char* filename);
int SOUND_AllocateFileMemory(int maxfiles);
int SOUND_AllocateSpotFXMemory(int maxfx);
int SOUND_FreeSpotFXID(int ID);
int SOUND_SetFileOffsetAndPlaySize(int ID, uint32_t offset, uint32_t size);
int SOUND_InitCD(int type);
int SOUND_SetStreamParent_Int(int StrmChan, int Track, uint32_t TrackSize);
int SOUND_SetStreamChild_Int(int StrmChan, int Parent, int SPUChan, int Track, int VolL, int VolR,
                             uint32_t SPUAddr);
int SOUND_StreamDisableKeyOn(int channel);
int SOUND_TransIOPToSPU(uint32_t IOPAddress, uint32_t SPUAddress, uint32_t Size);
int SOUND_SetSmoothChannelVolume(int Chan, int VL, int VR, int dur);

// Tests only: forgets the block, the mirrors and the binding, as at program start.
void SOUND_ResetForTests();
