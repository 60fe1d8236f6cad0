/*
 * Packs replay payloads into fewer bytes and unpacks them again, either as byte runs or as Huffman
 * codes. The run-length coder keeps no state. The Huffman coder works on one node array:
 * ResetNodes prepares the leaves, BuildTree links them and BuildSteps derives a decoding table, in
 * that order and before any coding. WriteCode reads codes off the parent links while decoding
 * follows the child links, so a packet can be read only with the tree it was written with.
 * Encoding keeps its write position in the object; decoding changes no members.
 */
#include "Global/src/replay/ReplayCompressor.h"

#include <algorithm>

namespace {

// How often each byte value occurs in recorded payloads; the sum (9,879)
// keeps every inner node within 16 bits.
const uint16_t kByteFrequencies[cHuffmanCompressor::NUM_LEAVES] = {
    4165, 471, 132, 110, 249, 98, 57, 63, 165, 64, 24, 54, 57, 24, 19, 19,  //
    82, 17, 16, 12, 23, 18, 12, 11, 19, 16, 15, 17, 393, 11, 13, 10,        //
    300, 25, 12, 11, 43, 12, 10, 11, 12, 12, 17, 11, 13, 12, 10, 30,        //
    21, 12, 12, 12, 22, 12, 12, 15, 24, 16, 9, 24, 28, 16, 15, 17,          //
    332, 6, 5, 7, 13, 6, 6, 8, 50, 45, 25, 5, 8, 5, 9, 5,                   //
    5, 5, 4, 4, 8, 5, 5, 5, 7, 6, 5, 5, 11, 4, 6, 5,                        //
    9, 5, 6, 5, 24, 6, 4, 5, 7, 5, 5, 6, 5, 6, 6, 5,                        //
    5, 6, 5, 5, 7, 8, 7, 7, 9, 8, 8, 9, 14, 5, 6, 7,                        //
    64, 22, 8, 5, 12, 6, 6, 6, 44, 6, 6, 5, 8, 6, 6, 6,                     //
    5, 5, 5, 11, 6, 17, 9, 157, 36, 27, 60, 19, 14, 5, 8, 9,                //
    35, 10, 11, 6, 21, 7, 6, 6, 8, 6, 7, 5, 10, 6, 6, 7,                    //
    7, 6, 6, 6, 35, 8, 12, 9, 9, 7, 7, 10, 15, 11, 11, 10,                  //
    19, 6, 7, 6, 36, 6, 9, 14, 11, 7, 7, 8, 10, 6, 6, 13,                   //
    31, 7, 6, 6, 9, 6, 6, 7, 19, 7, 6, 9, 8, 8, 7, 8,                       //
    7, 6, 7, 6, 7, 6, 7, 7, 18, 6, 6, 7, 9, 7, 9, 6,                        //
    14, 7, 8, 6, 54, 9, 7, 7, 10, 7, 25, 13, 14, 32, 65, 110,               //
};

}  // namespace

// Splits the input into runs of equal bytes, none longer than MAX_RUN: 300 copies of a byte other
// than the escape become runs of 254 and 46, six coded bytes. No output size is checked, so dst
// needs room for WorstCaseBytes(n).
uint16_t cRLECompressor::CompressData(const unsigned char* src, unsigned char* dst, unsigned int n) const
{
    unsigned int out = 0;
    unsigned int i = 0;
    while (i < n) {
        const unsigned char v = src[i];
        unsigned int run = 1;
        while (i + run < n && run < MAX_RUN && src[i + run] == v)
            ++run;
        if (v == ESCAPE) {
            // A run of escapes stays escaped literals: "c c n" would read
            // as a literal c followed by n.
            for (unsigned int k = 0; k < run; ++k) {
                dst[out++] = ESCAPE;
                dst[out++] = ESCAPE;
            }
        } else if (run >= 3) {
            // Three copies break even at three bytes and longer runs gain; a run of two would
            // grow, so it is written out below.
            dst[out++] = ESCAPE;
            dst[out++] = v;
            dst[out++] = static_cast<unsigned char>(run);
        } else {
            for (unsigned int k = 0; k < run; ++k)
                dst[out++] = v;
        }
        i += run;
    }
    return static_cast<uint16_t>(out);
}

unsigned int cRLECompressor::UncompressData(const unsigned char* src, unsigned char* dst, unsigned int codedBytes,
                                            unsigned int capacity) const
{
    unsigned int in = 0, out = 0;
    while (in < codedBytes && out < capacity) {
        const unsigned char b = src[in++];
        if (b != ESCAPE) {
            dst[out++] = b;
            continue;
        }
        // An escape whose value or count lies past codedBytes yields nothing.
        if (in >= codedBytes)
            break;
        const unsigned char v = src[in++];
        if (v == ESCAPE) {
            dst[out++] = ESCAPE;
            continue;
        }
        if (in >= codedBytes)
            break;
        const unsigned int count = std::min<unsigned int>(src[in++], capacity - out);
        std::fill(dst + out, dst + out + count, v);
        out += count;
    }
    return out;
}

void cHuffmanCompressor::ResetNodes()
{
    for (int i = 0; i < NUM_NODES; ++i) {
        cHuffmanNode& node = pNodes[i];
        node.mnFreq = i < NUM_LEAVES ? kByteFrequencies[i] : 0;
        node.mcIndex = static_cast<uint8_t>(i < NUM_LEAVES ? i : 0);
        // BuildTree takes a node without a parent as one still to be merged, so links left from an
        // earlier tree would keep nodes out of the new one.
        node.mpParent = node.mpChild0 = node.mpChild1 = nullptr;
    }
    mpRoot = nullptr;
}

// Repeatedly joins the two parentless nodes of lowest frequency under a new node placed after the
// leaves, until one is left. n leaves give n - 1 inner nodes, 255 for 256 leaves, and the last one
// made is the root. ResetNodes must have run first. With fewer than two leaves nothing is joined
// and mpRoot stays null.
void cHuffmanCompressor::BuildTree(int numLeaves)
{
    int count = numLeaves;
    for (;;) {
        cHuffmanNode* smallest = nullptr;
        cHuffmanNode* second = nullptr;
        // On equal frequencies the lower index wins: the scan runs in index
        // order and only a strictly smaller frequency displaces a candidate.
        for (int i = 0; i < count; ++i) {
            cHuffmanNode* node = &pNodes[i];
            if (node->mpParent != nullptr)
                continue;
            if (smallest == nullptr) {
                smallest = node;
            } else if (second == nullptr) {
                if (node->mnFreq < smallest->mnFreq) {
                    second = smallest;
                    smallest = node;
                } else {
                    second = node;
                }
            } else if (node->mnFreq < second->mnFreq) {
                if (node->mnFreq < smallest->mnFreq) {
                    second = smallest;
                    smallest = node;
                } else {
                    second = node;
                }
            }
        }
        if (second == nullptr || count >= NUM_NODES)
            break;
        cHuffmanNode* parent = &pNodes[count++];
        parent->mnFreq = static_cast<uint16_t>(smallest->mnFreq + second->mnFreq);
        parent->mcIndex = 0;
        // The smaller node becomes child 0, coded as bit 0. Swapping the two would change the
        // codes and make stored packets unreadable.
        parent->mpChild0 = smallest;
        parent->mpChild1 = second;
        smallest->mpParent = parent;
        second->mpParent = parent;
        mpRoot = parent;
    }
    BuildSteps(numLeaves);
    mnMaxCodeBits = 0;
    for (int i = 0; i < numLeaves; ++i) {
        unsigned int depth = 0;
        for (const cHuffmanNode* n = &pNodes[i]; n->mpParent != nullptr; n = n->mpParent)
            ++depth;
        mnMaxCodeBits = std::max(mnMaxCodeBits, depth);
    }
}

// For each inner node and each four-bit value, walks the tree as the decoder would, lowest bit
// first, and records the bytes finished and the node reached. On a leaf the walk goes on from the
// root, so one step can span several codes.
void cHuffmanCompressor::BuildSteps(int numLeaves)
{
    mbStepsBuilt = false;
    mnFirstInner = numLeaves;
    if (mpRoot == nullptr || numLeaves < 2 || numLeaves > NUM_LEAVES)
        return;
    for (int inner = 0; inner < numLeaves - 1; ++inner) {
        for (unsigned int nibble = 0; nibble < (1u << STEP_BITS); ++nibble) {
            tStep& step = mSteps[inner][nibble];
            const cHuffmanNode* node = &pNodes[numLeaves + inner];
            step.mnCount = 0;
            for (int k = 0; k < STEP_BITS; ++k) {
                node = ((nibble >> k) & 1u) ? node->mpChild1 : node->mpChild0;
                if (node->mpChild0 == nullptr) {
                    step.mcOut[step.mnCount++] = node->mcIndex;
                    node = mpRoot;
                }
            }
            // node is an inner node here, as a leaf was just replaced by the root; with at most
            // 255 of them the offset is 0 to 254 and fits the byte.
            step.mnNext = static_cast<uint8_t>(node - &pNodes[numLeaves]);
        }
    }
    mbStepsBuilt = true;
}

unsigned int cHuffmanCompressor::WorstCaseBytes(unsigned int n) const
{
    // A code that fills its byte exactly clears the next one.
    return n * mnMaxCodeBits / 8u + 1u;
}

void cHuffmanCompressor::WriteCode(unsigned int byte)
{
    // Climbing from the leaf meets the code's bits from the last to the
    // first; shifting each in from the right leaves the bit nearest the root
    // lowest, the order in which the output is filled.
    unsigned int bits = 0, length = 0;
    for (const cHuffmanNode* n = &pNodes[byte]; n->mpParent != nullptr; n = n->mpParent) {
        bits = (bits << 1) | (n->mpParent->mpChild1 == n ? 1u : 0u);
        ++length;
    }
    mBitstring.mnBits = bits;
    mBitstring.mnNumBits = length;
    mnTotalBits += length;
    // Spreads the code over as many bytes as it needs. With mnCurbit 6 and a 5-bit code, 2 bits
    // fill the current byte and 3 open the next. The bits are or-ed in, which works only because
    // each byte is cleared before its first use.
    while (length > 0) {
        const unsigned int room = 8u - mnCurbit;
        const unsigned int take = length < room ? length : room;
        *mpCurpos = static_cast<unsigned char>(*mpCurpos | ((bits & ((1u << take) - 1u)) << mnCurbit));
        bits >>= take;
        length -= take;
        mnCurbit += take;
        if (mnCurbit == 8) {
            mnCurbit = 0;
            *++mpCurpos = 0;
        }
    }
}

unsigned int cHuffmanCompressor::CompressData(const unsigned char* src, unsigned char* dst, unsigned int n)
{
    mpData = dst;
    mpCurpos = dst;
    mnCurbit = 0;
    mnTotalBits = 0;
    *mpCurpos = 0;
    for (unsigned int i = 0; i < n; ++i)
        WriteCode(src[i]);
    return mnTotalBits;
}

// Decodes in two stages: table steps of four bits while input and room allow, then single bits for
// the rest. Bits of an unfinished code at the end produce no byte.
unsigned int cHuffmanCompressor::UncompressData(const unsigned char* src, unsigned char* dst, unsigned int codedBits,
                                                unsigned int capacity) const
{
    if (mpRoot == nullptr)
        return 0;
    unsigned int out = 0;
    unsigned int bit = 0;
    const cHuffmanNode* node = mpRoot;
    if (mbStepsBuilt) {
        unsigned int inner = static_cast<unsigned int>(mpRoot - &pNodes[mnFirstInner]);
        // A step can finish up to four bytes, hence the margin on capacity as well as on
        // codedBits.
        while (bit + STEP_BITS <= codedBits && out + STEP_BITS <= capacity) {
            const unsigned int at = bit >> 3, shift = bit & 7u;
            // The second byte only when the four bits reach into it (they
            // are then coded bits, so it is part of the packet).
            unsigned int word = src[at];
            // At shift 5 the step needs bits 5 to 8, and bit 8 lies in the next byte; at shift 4
            // it ends with bit 7.
            if (shift > 8u - STEP_BITS)
                word |= static_cast<unsigned int>(src[at + 1]) << 8;
            const tStep& step = mSteps[inner][(word >> shift) & ((1u << STEP_BITS) - 1u)];
            for (unsigned int k = 0; k < step.mnCount; ++k)
                dst[out + k] = step.mcOut[k];
            out += step.mnCount;
            inner = step.mnNext;
            bit += STEP_BITS;
        }
        // The last step may have stopped in the middle of a code, so the bit loop resumes from
        // that node, not from the root.
        node = &pNodes[mnFirstInner + static_cast<int>(inner)];
    }
    while (bit < codedBits && out < capacity) {
        unsigned int byte = src[bit >> 3] >> (bit & 7u);
        const unsigned int end = std::min(codedBits, (bit | 7u) + 1u);
        for (; bit < end && out < capacity; ++bit, byte >>= 1) {
            node = (byte & 1u) ? node->mpChild1 : node->mpChild0;
            if (node->mpChild0 == nullptr) {
                dst[out++] = node->mcIndex;
                node = mpRoot;
            }
        }
    }
    return out;
}

unsigned int cReplayCompressor::CompressData(bool useHuffman, const unsigned char* src, unsigned char* dst,
                                             unsigned int n)
{
    if (useHuffman)
        return mHuffman.CompressData(src, dst, n);
    // Both branches answer in bits, so 12 run-length bytes are reported as 96.
    return 8u * mRLE.CompressData(src, dst, n);
}
