// A block of memory with the size of its valid content.
#pragma once

#include "psx2/netlibs/netmanager/netruntime/inc/RootObject.h"

class cBuffer : public cRootObject {
public:
    // Allocates `size` bytes through the runtime's hook; owns them.
    explicit cBuffer(unsigned int size);
    ~cBuffer() override;
    cBuffer(const cBuffer&) = delete;
    cBuffer& operator=(const cBuffer&) = delete;

    void Clear() { m_contentSize = 0; }
    // Copies `length` bytes to `offset` and adds them to the content size:
    // 1, or -45 when they would not fit inside the capacity (nothing copied).
    int AppendData(const void* data, unsigned int length, unsigned int offset);
    // Copies `length` bytes from `offset` out: 1, or -45 when the range is not
    // inside the capacity.
    int CopyContent(void* dest, unsigned int length, unsigned int offset) const;

    unsigned char* GetData() const { return m_pBuffer; }
    unsigned int GetContentSize() const { return m_contentSize; }
    // Within the capacity.
    void SetContentSize(unsigned int size) { m_contentSize = size <= m_bufferSize ? size : m_bufferSize; }
    unsigned int GetBufferSize() const { return m_bufferSize; }

    unsigned char* m_pBuffer;
    unsigned char m_bRootMemory;
    unsigned int m_contentSize;
    unsigned int m_bufferSize;
};
