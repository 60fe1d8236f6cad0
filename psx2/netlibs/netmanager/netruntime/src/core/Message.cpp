/*
 * Packs values and strings into a cBuffer and unpacks them again through one cursor shared by
 * writing and reading. A write moves the cursor and ends the content there; an extract moves it
 * only after its bounds check passes. Failed operations leave the cursor in place, and a recorded
 * error stays until Clear, so a caller can check it once after a series of calls.
 */
#include "psx2/netlibs/netmanager/netruntime/inc/Message.h"

#include <cstring>

#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntimeResults.h"
#include "psx2/netlibs/netmanager/netruntime/inc/PlatformTarget.h"

namespace {
constexpr unsigned int kDefaultMessageSize = 4096;
}

cMessage::cMessage() : cMessage(kDefaultMessageSize) {}

cMessage::cMessage(unsigned int size)
    : m_firstTime(0), m_lastTime(0), m_timesSent(0), m_pBuffer(new cBuffer(size)), m_bIncoming(0), m_lastError(1),
      m_currentOffset(0), m_uiMaxPayloadSize(0), m_ioTime(0), m_pUserContext(nullptr), m_id(0)
{
    // A size of 0 may come without memory and is not an error.
    if (!m_pBuffer || (size > 0 && !m_pBuffer->m_pBuffer))
        m_lastError = NETRUNTIME_NO_MEMORY;
    else
        m_uiMaxPayloadSize = m_pBuffer->m_bufferSize;
}

// The buffer is borrowed: m_bIncoming keeps the destructor from deleting it, so it must outlive
// the message. Its present content stays readable from offset 0.
cMessage::cMessage(cBuffer* borrowed)
    : m_firstTime(0), m_lastTime(0), m_timesSent(0), m_pBuffer(borrowed), m_bIncoming(1), m_lastError(1),
      m_currentOffset(0), m_uiMaxPayloadSize(0), m_ioTime(0), m_pUserContext(nullptr), m_id(0)
{
    NETRUNTIME_ASSERT(NULL != borrowed);
    m_uiMaxPayloadSize = borrowed->m_bufferSize;
}

cMessage::~cMessage()
{
    if (!m_bIncoming)
        delete m_pBuffer;
}

void cMessage::Clear()
{
    m_lastError = 1;
    m_currentOffset = 0;
    m_ioTime = 0;
    m_id = 0;
    m_firstTime = 0;
    m_lastTime = 0;
    m_timesSent = 0;
    if (m_pBuffer)
        m_pBuffer->Clear();
}

unsigned int cMessage::GetRemaining() const
{
    unsigned int content = GetContentSize();
    // A cursor past the content gives 0 instead of wrapping to a huge count.
    return m_currentOffset < content ? content - m_currentOffset : 0;
}

int cMessage::Write(const void* data, unsigned int bytes)
{
    // Past the capacity nothing is written.
    if (!m_pBuffer || m_currentOffset > m_pBuffer->m_bufferSize || bytes > m_pBuffer->m_bufferSize - m_currentOffset ||
        (bytes > 0 && !data)) {
        m_lastError = NETRUNTIME_OUT_OF_RANGE;
        return NETRUNTIME_OUT_OF_RANGE;
    }
    if (bytes > 0)
        std::memcpy(m_pBuffer->m_pBuffer + m_currentOffset, data, bytes);
    m_currentOffset += bytes;
    // The content ends at the cursor even if it was longer before: writing 2 bytes at offset 4
    // leaves a content of 6.
    m_pBuffer->m_contentSize = m_currentOffset;
    return NETRUNTIME_OK;
}

int cMessage::AddData(const unsigned char* data, unsigned int count, unsigned int size)
{
    // The product could wrap: 0x40000001 items of 4 bytes would come out as 4 and pass the range
    // check.
    if (size != 0 && count > 0xFFFFFFFFu / size) {
        m_lastError = NETRUNTIME_OUT_OF_RANGE;
        return NETRUNTIME_OUT_OF_RANGE;
    }
    return Write(data, count * size);
}

int cMessage::AddData(const int* data, unsigned int count)
{
    return AddData(reinterpret_cast<const unsigned char*>(data), count, 4);
}

int cMessage::AddData(const unsigned int* data, unsigned int count)
{
    return AddData(reinterpret_cast<const unsigned char*>(data), count, 4);
}

int cMessage::AddData(const unsigned short* data, unsigned int count)
{
    return AddData(reinterpret_cast<const unsigned char*>(data), count, 2);
}

int cMessage::AddDataString(const char* text)
{
    if (!text) {
        m_lastError = NETRUNTIME_NULL_ARGUMENT;
        return NETRUNTIME_NULL_ARGUMENT;
    }
    // The terminator is stored too, so five characters take 6 bytes. ExtractDataString needs it to
    // find the end.
    size_t length = std::strlen(text) + 1;
    if (!m_pBuffer || m_currentOffset > m_pBuffer->m_bufferSize || length > m_pBuffer->m_bufferSize - m_currentOffset) {
        m_lastError = NETRUNTIME_STRING_TOO_LONG;
        return NETRUNTIME_STRING_TOO_LONG;
    }
    return Write(text, static_cast<unsigned int>(length));
}

int cMessage::ExtractData(unsigned char* dest, unsigned int count, unsigned int size)
{
    // The product is formed in 64 bits so that a large count cannot wrap below the remaining size.
    unsigned long long bytes = static_cast<unsigned long long>(count) * size;
    if (bytes > GetRemaining()) {
        m_lastError = NETRUNTIME_READ_PAST_CONTENT;
        return 0;
    }
    // A null destination skips the bytes: the cursor still moves.
    if (dest && bytes > 0)
        std::memcpy(dest, m_pBuffer->m_pBuffer + m_currentOffset, static_cast<size_t>(bytes));
    m_currentOffset += static_cast<unsigned int>(bytes);
    return 1;
}

int cMessage::ExtractData(unsigned int* dest, unsigned int count)
{
    return ExtractData(reinterpret_cast<unsigned char*>(dest), count, 4);
}

int cMessage::ExtractData(unsigned short* dest, unsigned int count)
{
    return ExtractData(reinterpret_cast<unsigned char*>(dest), count, 2);
}

int cMessage::ExtractAddData(cMessage& dest, unsigned int length)
{
    if (length > GetRemaining()) {
        m_lastError = NETRUNTIME_READ_PAST_CONTENT;
        return 0;
    }
    if (!dest.m_pBuffer)
        return 0;
    // Both cursors move only after the append succeeds, so a destination that is too small leaves
    // the two messages where they were.
    int result = dest.m_pBuffer->AppendData(m_pBuffer->m_pBuffer + m_currentOffset, length, dest.m_currentOffset);
    if (result != NETRUNTIME_OK) {
        dest.m_lastError = result;
        return 0;
    }
    m_currentOffset += length;
    dest.m_currentOffset += length;
    // AppendData adds the length to the old content size; this sets the end to the cursor, as
    // Write does.
    dest.m_pBuffer->m_contentSize = dest.m_currentOffset;
    return 1;
}

int cMessage::ExtractDataString(char* dest, unsigned int capacity)
{
    unsigned int remaining = GetRemaining();
    if (remaining == 0) {
        m_lastError = NETRUNTIME_READ_PAST_CONTENT;
        return 0;
    }
    const unsigned char* at = m_pBuffer->m_pBuffer + m_currentOffset;
    // An empty string is reported as an error, and the cursor stays on its terminator.
    if (at[0] == '\0') {
        m_lastError = NETRUNTIME_EMPTY_STRING;
        return 0;
    }
    // The search stops at the end of the content, so an unterminated string is refused instead of
    // being read beyond it.
    const void* end = std::memchr(at, '\0', remaining);
    if (!end) {
        m_lastError = NETRUNTIME_READ_PAST_CONTENT;
        return 0;
    }
    unsigned int length = static_cast<unsigned int>(static_cast<const unsigned char*>(end) - at) + 1;
    // The length includes the terminator, so "abc" needs a capacity of 4. A string that does not
    // fit is not cut, and can be read again with a larger destination.
    if (!dest || length > capacity) {
        m_lastError = NETRUNTIME_STRING_TOO_LONG;
        return 0;
    }
    std::memcpy(dest, at, length);
    m_currentOffset += length;
    return 1;
}
