/*
 * Manages a byte block whose capacity and content size are tracked separately, and copies data in
 * and out after checking the range against the capacity.
 */
#include "psx2/netlibs/netmanager/netruntime/inc/Buffer.h"

#include <cstring>

#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntimeResults.h"

cBuffer::cBuffer(unsigned int size)
    : m_pBuffer(static_cast<unsigned char*>(cMemoryManager::Allocate(size))), m_bRootMemory(1), m_contentSize(0),
      m_bufferSize(0)
{
    // After a failed allocation the capacity stays 0, which makes both copy methods refuse a
    // non-empty range.
    if (m_pBuffer)
        m_bufferSize = size;
}

cBuffer::~cBuffer()
{
    if (m_bRootMemory)
        cMemoryManager::Release(m_pBuffer);
}

int cBuffer::AppendData(const void* data, unsigned int length, unsigned int offset)
{
    // Testing the offset first keeps the subtraction from wrapping: with capacity 16 and offset
    // 12, a length of 5 exceeds 4 and is refused.
    if (offset > m_bufferSize || length > m_bufferSize - offset || (length > 0 && !data))
        return NETRUNTIME_OUT_OF_RANGE;
    if (length > 0)
        std::memcpy(m_pBuffer + offset, data, length);
    m_contentSize += length;
    if (m_contentSize > m_bufferSize)
        m_contentSize = m_bufferSize;
    return NETRUNTIME_OK;
}

int cBuffer::CopyContent(void* dest, unsigned int length, unsigned int offset) const
{
    // The capacity bounds the range, not the content: a reader may look at
    // bytes it has not filled yet.
    if (offset > m_bufferSize || length > m_bufferSize - offset || (length > 0 && !dest))
        return NETRUNTIME_OUT_OF_RANGE;
    if (length > 0)
        std::memcpy(dest, m_pBuffer + offset, length);
    return NETRUNTIME_OK;
}
