/*
 * Keeps the messages of a reliable stream in linked lists of reusable nodes. cMessagePool makes
 * the normal nodes in advance; cQueueOut numbers outgoing messages and holds them for resending
 * until RemoveMessage, and cQueueIn brings incoming ones into the order of their ids. A node is in
 * one list at a time and moves between free list and queue. Initialize must run first, because
 * without free nodes AddMessage answers NETRUNTIME_QUEUE_FULL.
 */
#include "psx2/netlibs/netmanager/netruntime/inc/NetRuntimeResults.h"
#include "psx2/netlibs/netmanager/netruntime/inc/PlatformTime.h"
#include "psx2/netlibs/netmanager/netruntime/inc/ReliableUDP.h"

cMessageList::~cMessageList() { DeleteAll(); }

void cMessageList::Append(cMessageNode* node) { InsertBefore(node, nullptr); }

// Null for at means the end of the list; otherwise at must be in this list. Putting B before C in
// A, C links A to B and B to C, and neither head nor tail changes.
void cMessageList::InsertBefore(cMessageNode* node, cMessageNode* at)
{
    if (!node)
        return;
    node->m_pNext = at;
    node->m_pPrev = at ? at->m_pPrev : m_pTail;
    if (node->m_pPrev)
        node->m_pPrev->m_pNext = node;
    else
        m_pHead = node;
    if (at)
        at->m_pPrev = node;
    else
        m_pTail = node;
    ++m_uiNodeCount;
}

void cMessageList::Unlink(cMessageNode* node)
{
    // Null is let through so that RemoveHead works on an empty list. The node must belong to this
    // list, which is not checked.
    if (!node)
        return;
    if (node->m_pPrev)
        node->m_pPrev->m_pNext = node->m_pNext;
    else
        m_pHead = node->m_pNext;
    if (node->m_pNext)
        node->m_pNext->m_pPrev = node->m_pPrev;
    else
        m_pTail = node->m_pPrev;
    node->m_pNext = node->m_pPrev = nullptr;
    --m_uiNodeCount;
}

cMessageNode* cMessageList::RemoveHead()
{
    cMessageNode* node = m_pHead;
    Unlink(node);
    return node;
}

void cMessageList::DeleteAll()
{
    while (cMessageNode* node = RemoveHead())
        delete node;
}

// ---- the nodes ----

void cMessagePool::MakeNodes()
{
    unsigned int made = 0;
    for (; made < m_uiMaxMessages; ++made) {
        cMessageNode* node = new cMessageNode(m_uiMaxMessageSize);
        // A node can fail in two ways: new gives null, or the node exists but reports an error of
        // its own.
        if (!node || node->GetLastError() != NETRUNTIME_OK) {
            delete node;
            break;
        }
        m_availableMessages.Append(node);
    }
    // A shortfall becomes the new limit: if 32 nodes were wanted and 20 could be made, the pool
    // goes on with 20.
    m_uiMaxMessages = made;
    m_bInitialized = 1;
}

void cMessagePool::DeleteFreeNodes()
{
    m_availableMessages.DeleteAll();
    m_availableOverflowMessages.DeleteAll();
    m_bInitialized = 0;
    m_uiCurrentMessageID = 0;
}

// A size within m_uiMaxMessageSize takes a normal node or gives null. A larger one takes the first
// free overflow node that is big enough, and a new node is made if there is none. With free nodes
// of 300 and 400 bytes, a request for 350 gets the second.
cMessageNode* cMessagePool::TakeNode(unsigned int size)
{
    if (size <= m_uiMaxMessageSize)
        return m_availableMessages.RemoveHead();
    for (cMessageNode* node = m_availableOverflowMessages.Head(); node; node = node->m_pNext) {
        if (node->Capacity() >= size) {
            m_availableOverflowMessages.Unlink(node);
            return node;
        }
    }
    cMessageNode* node = new cMessageNode(size);
    if (node && node->GetLastError() != NETRUNTIME_OK) {
        delete node;
        return nullptr;
    }
    if (node && size > m_uiLastLargestOverflowMessagePayload)
        m_uiLastLargestOverflowMessagePayload = size;
    return node;
}

void cMessagePool::Recycle(cMessageNode* node)
{
    if (node->Capacity() > m_uiMaxMessageSize)
        m_availableOverflowMessages.Append(node);
    else
        m_availableMessages.Append(node);
}

// ---- output queue ----

int cQueueOut::Initialize()
{
    if (m_bInitialized)
        Cleanup();
    MakeNodes();
    return 1;
}

int cQueueOut::Cleanup()
{
    m_pendingMessages.DeleteAll();
    DeleteFreeNodes();
    return 1;
}

cMessageNode* cQueueOut::GetRemoveAvailableMessage(unsigned int size) { return TakeNode(size); }

int cQueueOut::AddMessage(cBuffer* data)
{
    if (!data)
        return 0;
    // Normal nodes are counted even for an oversized message. Past this check a normal size is
    // sure of a node, so a null below comes from an oversized one.
    if (m_availableMessages.Count() == 0)
        return NETRUNTIME_QUEUE_FULL;
    const unsigned int size = data->GetContentSize();
    cMessageNode* node = GetRemoveAvailableMessage(size);
    if (!node)
        return NETRUNTIME_NO_MEMORY;
    // A recycled node still holds its old content.
    node->Clear();
    node->m_ioTime = node->m_lastTime = cTime::GetTime();
    node->m_id = m_uiCurrentMessageID;
    // The first sending counts from here, and SerializeMessageForResend passes over a node whose
    // count is 0.
    node->m_timesSent = 1;
    node->AddData(data->GetData(), size, 1);
    m_pendingMessages.Append(node);
    if (size > m_uiLastLargestMessagePayload)
        m_uiLastLargestMessagePayload = size;
    ++m_uiCurrentMessageID;
    return 1;
}

int cQueueOut::RemoveMessage(unsigned int id)
{
    cMessageNode* node = GetMessage(id);
    // An unknown id counts as done, so a repeated acknowledgement does no harm.
    if (!node)
        return 1;
    m_pendingMessages.Unlink(node);
    Recycle(node);
    return 1;
}

// With 5 and 7 pending the answer is 5; with nothing pending it is the next id to be given out.
unsigned int cQueueOut::GetLowestID() const
{
    return m_pendingMessages.Head() ? m_pendingMessages.Head()->m_id : m_uiCurrentMessageID;
}

cMessageNode* cQueueOut::GetMessage(unsigned int id) const
{
    for (cMessageNode* node = m_pendingMessages.Head(); node; node = node->m_pNext)
        if (node->m_id == id)
            return node;
    return nullptr;
}

// With 4, 6 and 9 pending, 9 gives 6 and 5 gives 4. The head has nothing before it, so 4 gives 4
// itself; 10 lies past the end and gives null.
cMessageNode* cQueueOut::GetPreviousMessage(unsigned int id) const
{
    for (cMessageNode* node = m_pendingMessages.Head(); node; node = node->m_pNext) {
        if (node->m_id >= id)
            return node->m_pPrev ? node->m_pPrev : node;
    }
    return nullptr;
}

int cQueueOut::SerializeMessageForResend(unsigned int interval, cBuffer* out, unsigned int* id)
{
    const unsigned int now = cTime::GetTime();
    // Handles one due message per call. The comparison is strict: sent at 1000 with an interval of
    // 100, a message is due at 1101, not at 1100. Its new time keeps it from being picked again at
    // once, so a caller can repeat until NETRUNTIME_NOTHING_DUE.
    for (cMessageNode* node = m_pendingMessages.Head(); node; node = node->m_pNext) {
        if (node->GetContentSize() == 0 || node->m_timesSent == 0 || !(node->m_lastTime + interval < now))
            continue;
        // A failed append leaves time and count as they were, so the message stays due.
        if (out && out->AppendData(node->GetBuffer()->GetData(), node->GetContentSize(), out->GetContentSize()) !=
                       NETRUNTIME_OK)
            return NETRUNTIME_OUT_OF_RANGE;
        if (id)
            *id = node->m_id;
        node->m_lastTime = now;
        ++node->m_timesSent;
        return 1;
    }
    return NETRUNTIME_NOTHING_DUE;
}

// ---- input queue ----

int cQueueIn::Initialize()
{
    if (m_bInitialized)
        Cleanup();
    MakeNodes();
    return 1;
}

int cQueueIn::Cleanup()
{
    m_unorderedMessages.DeleteAll();
    m_orderedMessages.DeleteAll();
    DeleteFreeNodes();
    m_uiCount = 0;
    return 1;
}

int cQueueIn::AddMessage(unsigned int id, cMessage* source, unsigned int length)
{
    if (!source)
        return NETRUNTIME_NULL_ARGUMENT;
    // Lower ids have already been put in order, so this is a resent copy. The source has not been
    // read at this point.
    if (id < m_uiCurrentMessageID)
        return NETRUNTIME_OLD_MESSAGE;
    if (m_availableMessages.Count() == 0)
        return NETRUNTIME_QUEUE_FULL;
    cMessageNode* node = TakeNode(length);
    if (!node)
        return NETRUNTIME_NO_MEMORY;
    node->Clear();
    node->m_ioTime = node->m_lastTime = source->m_ioTime;
    node->m_id = id;
    if (!source->ExtractAddData(*node, length)) {
        Recycle(node);
        return NETRUNTIME_READ_PAST_CONTENT;
    }
    node->SetToBegining();
    if (length > m_uiLastLargestMessagePayload)
        m_uiLastLargestMessagePayload = length;
    // Waiting for 3 with 4, 5 and 7 set aside, the arrival of 3 puts 3, 4 and 5 in order; the next
    // expected id is 6, and 7 goes on waiting.
    if (id == m_uiCurrentMessageID) {
        m_orderedMessages.Append(node);
        ++m_uiCurrentMessageID;
        ++m_uiCount;
        while (m_unorderedMessages.Head() && m_unorderedMessages.Head()->m_id == m_uiCurrentMessageID) {
            cMessageNode* next = m_unorderedMessages.RemoveHead();
            m_orderedMessages.Append(next);
            // m_uiCount stays as it is here, because the message was counted when it was set
            // aside.
            ++m_uiCurrentMessageID;
        }
        return 1;
    }
    // Finds the first id not below the new one, which keeps the list ascending; the loop above
    // relies on that when it looks at the head alone.
    cMessageNode* at = m_unorderedMessages.Head();
    while (at && at->m_id < id)
        at = at->m_pNext;
    // A second copy of a message that is already waiting.
    if (at && at->m_id == id) {
        Recycle(node);
        return 1;
    }
    m_unorderedMessages.InsertBefore(node, at);
    ++m_uiCount;
    return 1;
}

cMessageNode* cQueueIn::GetMessage()
{
    cMessageNode* node = m_orderedMessages.RemoveHead();
    if (!node)
        return nullptr;
    // The node goes back to the free list at once and keeps its content
    // until it is taken again.
    Recycle(node);
    --m_uiCount;
    return node;
}

bool cQueueIn::UnorderedMessageIsQueued(unsigned int id) const
{
    for (cMessageNode* node = m_unorderedMessages.Head(); node; node = node->m_pNext)
        if (node->m_id == id)
            return true;
    return false;
}

unsigned int cQueueIn::GetHighestID() const
{
    if (m_unorderedMessages.Count() < 2)
        return m_uiCurrentMessageID;
    return m_unorderedMessages.m_pTail->m_pPrev->m_id + 1;
}
