// A buffer with a read/write cursor and typed little-endian appends and
// extracts: every datagram the runtime sends or receives.
#pragma once

#include "psx2/netlibs/netmanager/netruntime/inc/Buffer.h"

class cMessage : public cRootObject {
public:
    // Owns a new buffer of 4096 bytes, or of `size` bytes.
    cMessage();
    explicit cMessage(unsigned int size);
    // Wraps a received buffer without owning it.
    explicit cMessage(cBuffer* borrowed);
    ~cMessage() override;
    cMessage(const cMessage&) = delete;
    cMessage& operator=(const cMessage&) = delete;

    void Clear();
    void SetToBegining() { m_currentOffset = 0; }

    // Append `count` elements at the cursor and make the cursor the content's
    // end. A write past the capacity is refused with -45, nothing written.
    int AddData(const unsigned char* data, unsigned int count, unsigned int size);
    int AddData(const int* data, unsigned int count);
    int AddData(const unsigned int* data, unsigned int count);
    int AddData(const unsigned short* data, unsigned int count);
    // The string and its NUL; -1 for null, -47 when it would pass the capacity.
    int AddDataString(const char* text);

    // 1, or 0 with -35 (cursor unmoved) when fewer bytes remain; a null
    // destination skips the bytes.
    int ExtractData(unsigned char* dest, unsigned int count, unsigned int size);
    int ExtractData(unsigned int* dest, unsigned int count);
    int ExtractData(unsigned short* dest, unsigned int count);
    // Moves `length` bytes from this cursor to the end of `dest`.
    int ExtractAddData(cMessage& dest, unsigned int length);
    // Copies the NUL-terminated string at the cursor into `dest`, which holds
    // `capacity` bytes: -48 for an empty string, -35 when its end lies past
    // the content, -47 when it does not fit `dest`; 0 then, cursor unmoved.
    int ExtractDataString(char* dest, unsigned int capacity);

    cBuffer* GetBuffer() const { return m_pBuffer; }
    unsigned int GetContentSize() const { return m_pBuffer ? m_pBuffer->m_contentSize : 0; }
    unsigned int GetRemaining() const;
    int GetLastError() const { return m_lastError; }

    unsigned int m_firstTime;
    unsigned int m_lastTime;
    unsigned short m_timesSent;
    cBuffer* m_pBuffer;
    unsigned char m_bIncoming;
    int m_lastError;
    unsigned int m_currentOffset;
    unsigned int m_uiMaxPayloadSize;
    unsigned int m_ioTime;
    void* m_pUserContext;
    unsigned int m_id;

private:
    int Write(const void* data, unsigned int bytes);
};
