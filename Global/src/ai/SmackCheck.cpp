// The check a decision-script image passes before the match runs it. The
// image has no header to vouch for it, so its code is walked the way the
// interpreter can walk it: from the top, along every branch, call and
// switch entry. Each instruction met must be one the interpreter knows and
// lie whole inside the image, and every address it names must lie inside the
// image too. An image of random bytes, or one whose start was overwritten,
// fails within its first instructions.
#include <cstdint>

#include "Global/src/ai/AIScripts.h"
#include "Global/src/ai/Brain.h"
#include "Global/src/ai/SmackCodes.h"
#include "Global/src/ai/person.h"
#include "Global/src/zones/PositionTable.h"
#include "bWare/inc/bMemory.h"
#include "bWare/inc/bPrintf.h"

namespace {

using namespace smack;

// What the walk knows of each byte.
enum : uint8_t { UNSEEN = 0, QUEUED = 1, WALKED = 2 };

// Entries of the fixed switch tables.
constexpr int POSITION_ENTRIES = 6;
constexpr int ZONE_ENTRIES = 32;

// Bytes of operands that follow a condition code; -1 for a zone list, -2
// for a code the interpreter does not know.
int ConditionOperandBytes(unsigned code)
{
    switch (code) {
    case CC_AWAY:
    case CC_HOME:
    case CC_HAS_PUCK:
    case CC_GOALIE_PULLED:
    case CC_WRAPAROUND:
    case CC_ATTACKING_DOWN:
    case CC_ATTACKING_UP:
    case CC_NEVER:
        return 0;
    case CC_PERCENT:
    case CC_CARRIER_PRESSURE:
    case CC_PUCK_HOLDER:
    case CC_POSITION:
    case CC_MATE_WAITING:
    case CC_MATE_ACTIVE:
    case CC_MATE_SUPER_ACTIVE:
    case CC_MATE_DEACTIVE:
    case CC_MATE_DOWN:
    case CC_PRESSURE:
    case CC_PUCK_SUBZONE:
    case CC_LAST_RECEIVER:
    case CC_SKILL:
    case CC_FIGHTER_BLOCKING:
    case CC_FIGHTER_DODGING:
    case CC_FIGHTER_GRABBING:
    case CC_FIGHTER_PUNCHING:
        return 1;
    case CC_CHANCE:
        return 2;
    case CC_NEAR:
    case CC_CONSTRAINT:
        return 3;
    case CC_ZONE:
    case CC_PUCK_ZONE:
        return -1;
    default:
        return -2;
    }
}

class tWalk {
public:
    tWalk(const uint8_t* image, int size, int playEntries, char* why, int whySize)
        : m_pImage(image), m_nSize(size), m_nPlayEntries(playEntries), m_pWhy(why), m_nWhySize(whySize)
    {
        // Each byte is queued at most once, so the queue never holds more
        // places than the image has bytes.
        m_aSeen = static_cast<uint8_t*>(bMalloc(size, 0));
        m_aPending = static_cast<uint32_t*>(bMalloc(size * static_cast<int>(sizeof(uint32_t)), 0));
        for (int i = 0; i < size; ++i)
            m_aSeen[i] = UNSEEN;
    }
    ~tWalk()
    {
        bFree(m_aPending);
        bFree(m_aSeen);
    }
    tWalk(const tWalk&) = delete;
    tWalk& operator=(const tWalk&) = delete;

    bool Run()
    {
        Queue(0, 0);
        while (m_nPending > 0 && m_bSound)
            Walk(m_aPending[--m_nPending]);
        return m_bSound;
    }

private:
    bool Fail(const char* what, unsigned at)
    {
        if (m_bSound && m_pWhy != nullptr && m_nWhySize > 0)
            bSNPrintf(m_pWhy, m_nWhySize, "%s at byte %u", what, at);
        m_bSound = false;
        return false;
    }

    void Queue(unsigned target, unsigned from)
    {
        if (target >= static_cast<unsigned>(m_nSize)) {
            Fail("a jump leaves the image", from);
            return;
        }
        if (m_aSeen[target] != UNSEEN)
            return;
        m_aSeen[target] = QUEUED;
        m_aPending[m_nPending++] = target;
    }

    bool Bytes(unsigned at, unsigned count, unsigned from)
    {
        if (at + count > static_cast<unsigned>(m_nSize))
            return Fail("an instruction runs past the end of the image", from);
        return true;
    }

    unsigned Word(unsigned at) const { return m_pImage[at] | m_pImage[at + 1] << 8; }

    // A table of `entries` addresses right after the opcode; every entry is
    // a place a run can go.
    void Table(unsigned at, int entries, unsigned from)
    {
        if (!Bytes(at, 2u * static_cast<unsigned>(entries), from))
            return;
        for (int i = 0; i < entries && m_bSound; ++i)
            Queue(Word(at + 2u * static_cast<unsigned>(i)), from);
    }

    // An idea list (pairs with the weight when weighted); returns the
    // offset after it, or 0 when it is damaged.
    unsigned Ideas(unsigned at, bool weighted, unsigned from)
    {
        for (int count = 0;; ++count) {
            if (!Bytes(at, weighted ? 2 : 1, from))
                return 0;
            const unsigned entry = m_pImage[at];
            at += weighted ? 2 : 1;
            if ((entry & LIST_VALUE) >= NUM_SMACK_ACTIONS) {
                Fail("an idea list names an idea that does not exist", from);
                return 0;
            }
            if (count == tPerson::MAX_IDEAS) {
                Fail("an idea list holds more than six ideas", from);
                return 0;
            }
            if (entry & LIST_END)
                return at;
        }
    }

    unsigned Zones(unsigned at, unsigned from)
    {
        for (;;) {
            if (!Bytes(at, 1, from))
                return 0;
            const unsigned entry = m_pImage[at++];
            if ((entry & LIST_VALUE) >= NUM_RINK_ZONES) {
                Fail("a zone list names a zone outside the rink", from);
                return 0;
            }
            if (entry & LIST_END)
                return at;
        }
    }

    // Follows one straight run of code until it ends, jumps or meets code
    // already walked.
    void Walk(unsigned pc)
    {
        while (m_bSound) {
            if (pc >= static_cast<unsigned>(m_nSize)) {
                Fail("the code runs past the end of the image", pc);
                return;
            }
            if (m_aSeen[pc] == WALKED)
                return;
            m_aSeen[pc] = WALKED;
            const unsigned at = pc;
            const unsigned op = m_pImage[pc++];
            switch (op) {
            case OP_DEST:
            case OP_DEST_MIRROR:
            case OP_GUARD_TARGETS:
                if (!Bytes(pc, 2, at))
                    return;
                pc += 2;
                break;
            case OP_SKIP2:
            case OP_SKIP3:
            case OP_ATTACK_TARGET:
            case OP_BLOCK_CLOCK:
            case OP_PASS_TARGET:
            case OP_ONETIMER_TARGET:
            case OP_TIMED_IDEA:
                if (!Bytes(pc, 1, at))
                    return;
                pc += 1;
                break;
            case OP_END:
            case OP_RETURN:
                return;
            case OP_CALL:
                if (!Bytes(pc, 2, at))
                    return;
                Queue(Word(pc), at);
                pc += 2;
                break;
            case OP_JUMP:
                if (Bytes(pc, 2, at))
                    Queue(Word(pc), at);
                return;
            case OP_IF:
            case OP_IFNOT: {
                if (!Bytes(pc, 1, at))
                    return;
                const int operands = ConditionOperandBytes(m_pImage[pc++]);
                if (operands == -2) {
                    Fail("a condition the interpreter does not know", at);
                    return;
                }
                if (operands == -1) {
                    pc = Zones(pc, at);
                    if (pc == 0)
                        return;
                } else {
                    if (!Bytes(pc, static_cast<unsigned>(operands), at))
                        return;
                    pc += static_cast<unsigned>(operands);
                }
                if (!Bytes(pc, 2, at))
                    return;
                Queue(Word(pc), at);
                pc += 2;
                break;
            }
            case OP_LEAF:
            case OP_WAIT_AT:
            case OP_NOP:
            case OP_NOP_1C:
            case OP_WAIT_CLOCK:
                break;
            case OP_SWITCH_PLAY:
                Table(pc, m_nPlayEntries, at);
                return;
            case OP_SWITCH_POSITION:
                Table(pc, POSITION_ENTRIES, at);
                return;
            case OP_RANDOM2:
            case OP_RANDOM3:
            case OP_RANDOM4:
                Table(pc, 2 + static_cast<int>(op - OP_RANDOM2), at);
                return;
            case OP_SWITCH_PUCK_ZONE:
                Table(pc, ZONE_ENTRIES, at);
                return;
            case OP_IDEAS:
            case OP_WEIGHTED_IDEAS:
                pc = Ideas(pc, op == OP_WEIGHTED_IDEAS, at);
                if (pc == 0)
                    return;
                break;
            default:
                Fail("an instruction the interpreter does not know", at);
                return;
            }
        }
    }

    const uint8_t* m_pImage;
    int m_nSize;
    int m_nPlayEntries;
    char* m_pWhy;
    int m_nWhySize;
    bool m_bSound = true;
    uint8_t* m_aSeen = nullptr;
    uint32_t* m_aPending = nullptr;
    int m_nPending = 0;
};

}  // namespace

bool SmackImageIsSound(const uint8_t* image, int size, int playSwitchEntries, char* why, int whySize)
{
    if (!SmackImageSizeIsSound(size, why, whySize) || image == nullptr)
        return false;
    // No table larger than the image can fit in it.
    int entries = playSwitchEntries > 0 ? playSwitchEntries : 1;
    if (entries > MAX_SMACK_IMAGE_SIZE)
        entries = MAX_SMACK_IMAGE_SIZE;
    tWalk walk(image, size, entries, why, whySize);
    return walk.Run();
}
