// The ordered, reliable stream between two consoles: the datagram of cookie
// 'e' (the session mark, an acknowledgement block, reliable messages, the
// clock's chunk), the dispatcher that reads it, and the two message queues
// every peer host owns.
#pragma once

#include "psx2/netlibs/netmanager/netruntime/inc/Message.h"

class cHost;
class cHostURL;
class cTransport;

// Chunk types of a reliable datagram.
enum {
    NETRUNTIME_CHUNK_ACK = 1,
    NETRUNTIME_CHUNK_RELIABLE = 2,
    NETRUNTIME_CHUNK_CLOCK = 3,
    // First in every datagram we send: the sender host's session mark and
    // the mark it knows of the receiver's (0 before it has heard one). Each
    // new session starts its message ids at 0, so without it one session's
    // datagrams would be acknowledged by another's host on the same address.
    NETRUNTIME_CHUNK_SESSION = 4,
};

// The session chunk's size: type, the sender's mark, the receiver's.
constexpr unsigned int NETRUNTIME_SESSION_CHUNK_SIZE = 9;

// The most bytes one datagram carries, the shared message's and the
// receive buffer's size.
constexpr unsigned int NETRUNTIME_MAX_DATAGRAM = 4096;

class cMessageNode : public cMessage {
public:
    explicit cMessageNode(unsigned int size) : cMessage(size) {}
    unsigned int Capacity() const { return m_pBuffer ? m_pBuffer->GetBufferSize() : 0; }
    cMessageNode* m_pNext = nullptr;
    cMessageNode* m_pPrev = nullptr;
};

class cMessageList {
public:
    cMessageList() = default;
    ~cMessageList();
    cMessageList(const cMessageList&) = delete;
    cMessageList& operator=(const cMessageList&) = delete;

    void Append(cMessageNode* node);
    // Before `at`; at the end when `at` is null.
    void InsertBefore(cMessageNode* node, cMessageNode* at);
    void Unlink(cMessageNode* node);
    cMessageNode* RemoveHead();
    void DeleteAll();
    cMessageNode* Head() const { return m_pHead; }
    unsigned int Count() const { return m_uiNodeCount; }

    cMessageNode* m_pHead = nullptr;
    cMessageNode* m_pTail = nullptr;
    unsigned int m_uiNodeCount = 0;
};

// The nodes a queue keeps: regular ones made at start, larger ones made
// when a message needs them and kept for the next.
class cMessagePool : public cRootObject {
public:
    bool HasFreeNode() const { return m_availableMessages.Count() > 0; }

    unsigned char m_bInitialized = 0;
    unsigned int m_uiMaxMessageSize = 4096;
    unsigned int m_uiMaxMessages = 32;
    unsigned int m_uiCurrentMessageID = 0;
    cMessageList m_availableMessages;
    cMessageList m_availableOverflowMessages;
    unsigned int m_uiLastLargestMessagePayload = 0;
    unsigned int m_uiLastLargestOverflowMessagePayload = 0;

protected:
    // m_uiMaxMessages regular nodes (fewer when memory runs out).
    void MakeNodes();
    void DeleteFreeNodes();
    // A free node of at least `size` bytes; null without memory.
    cMessageNode* TakeNode(unsigned int size);
    void Recycle(cMessageNode* node);
};

// Messages sent and not yet acknowledged, in ascending id order.
class cQueueOut : public cMessagePool {
public:
    ~cQueueOut() override { Cleanup(); }
    int Initialize();
    int Cleanup();
    // 1; 0 for null; -46 when no regular node is free (whatever the size).
    int AddMessage(cBuffer* data);
    cMessageNode* GetRemoveAvailableMessage(unsigned int size);
    int RemoveMessage(unsigned int id);
    unsigned int GetLowestID() const;
    cMessageNode* GetMessage(unsigned int id) const;
    cMessageNode* GetPreviousMessage(unsigned int id) const;
    // The oldest pending message last sent more than `interval` ms ago:
    // its data appended to `out`, its id stored, stamped as sent again; 1,
    // or -50 when none is due.
    int SerializeMessageForResend(unsigned int interval, cBuffer* out, unsigned int* id);
    bool HasPending() const { return m_pendingMessages.Count() > 0; }

    cMessageList m_pendingMessages;
};

// Messages received, put back in order.
class cQueueIn : public cMessagePool {
public:
    ~cQueueIn() override { Cleanup(); }
    int Initialize();
    int Cleanup();
    // Moves `length` bytes from the source's cursor: 1 (a duplicate of a
    // message held out of order included), -49 for an id already passed,
    // -46 when no regular node is free.
    int AddMessage(unsigned int id, cMessage* source, unsigned int length);
    // The next ordered message, valid until the next AddMessage; null when
    // none is ready.
    cMessageNode* GetMessage();
    bool UnorderedMessageIsQueued(unsigned int id) const;
    unsigned int GetHighestID() const;

    unsigned int m_uiCount = 0;
    cMessageList m_unorderedMessages;
    cMessageList m_orderedMessages;
};

class cReliableUDP : public cRootObject {
public:
    static int Initialize();
    static void Destroy();
    static void EnableImmediateAckReply();
    static void DisableImmediateAckReply();
    static bool ImmediateAckReply() { return m_pInstance && m_pInstance->m_bImmediateAckReply; }
    int ProcessIncommingMessage(cTransport* transport, cMessage* message, cHostURL* from);
    // The chunks after the cookie, read for `host`: 0 when the datagram is
    // dropped (another session's, or cut short where nothing may be lost).
    int ProcessHostDatagram(cHost* host, cMessage* message);
    static int ResendMessages(cHost* host, cMessage* scratch);
    // The next in-order message's data appended to `out`: its length, or 0.
    static unsigned int GetReliableData(cHost* host, cBuffer* out);

    unsigned char m_bProcessingMessages = 1;
    unsigned char m_bImmediateAckReply = 1;
    static cReliableUDP* m_pInstance;
};
