// The two coders of replay packets. Neither stores a table or a length in
// the packet: the packet header carries the coded byte and bit counts, and
// both sides build the same tree from the same built-in frequencies.
#pragma once

#include <cstdint>

// Byte-oriented run-length coding with 0x63 as the escape: "c c" is one
// literal 0x63, "c v n" is n copies of v, any other byte stands for itself.
class cRLECompressor {
public:
    static constexpr unsigned char ESCAPE = 0x63;
    static constexpr unsigned int MAX_RUN = 254;

    // Coded bytes (modulo 65536, as the header's field holds them).
    uint16_t CompressData(const unsigned char* src, unsigned char* dst, unsigned int n) const;
    // Bytes produced from codedBytes input bytes; never more than capacity
    // (a stream that would overrun it is cut there).
    unsigned int UncompressData(const unsigned char* src, unsigned char* dst, unsigned int codedBytes,
                                unsigned int capacity) const;
    // The most CompressData writes for n bytes: every byte an escaped 0x63.
    static unsigned int WorstCaseBytes(unsigned int n) { return 2u * n; }
};

struct cHuffmanNode {
    uint16_t mnFreq;
    uint8_t mcIndex;
    cHuffmanNode* mpParent;
    cHuffmanNode* mpChild0;
    cHuffmanNode* mpChild1;
};

struct cHuffmanString {
    unsigned int mnBits;
    unsigned int mnNumBits;
};

// A static Huffman coder over the built-in byte frequencies of replay
// payloads (zero bytes dominate: unused slots, small values, padding).
class cHuffmanCompressor {
public:
    static constexpr int NUM_LEAVES = 256;
    static constexpr int NUM_NODES = 2 * NUM_LEAVES - 1;

    // The leaves with their built-in frequencies, the inner nodes cleared and
    // every link null; then the tree over the leaves.
    void ResetNodes();
    void BuildTree(int numLeaves);

    // Coded bits; the first output byte is cleared even for no input.
    unsigned int CompressData(const unsigned char* src, unsigned char* dst, unsigned int n);
    // Bytes produced from codedBits bits; never more than capacity.
    unsigned int UncompressData(const unsigned char* src, unsigned char* dst, unsigned int codedBits,
                                unsigned int capacity) const;
    // The most bytes CompressData touches for n bytes: n codes of the
    // longest length and the byte it clears after the last full one.
    unsigned int WorstCaseBytes(unsigned int n) const;
    // Length of the longest code of the tree.
    unsigned int mnMaxCodeBits = 0;

    cHuffmanNode pNodes[NUM_NODES] = {};
    cHuffmanString mBitstring = {0, 0};
    cHuffmanNode* mpRoot = nullptr;
    unsigned char* mpData = nullptr;
    unsigned char* mpCurpos = nullptr;
    unsigned int mnCurbit = 0;
    unsigned int mnTotalBits = 0;
    unsigned int mnTotalNumNodes = NUM_NODES;

private:
    void WriteCode(unsigned int byte);
    void BuildSteps(int numLeaves);

    // Four bits at a time from each inner node: the bytes they complete
    // and the inner node they end on, worked out from the links once when
    // the tree is built, so that decoding is not one dependent load per bit.
    struct tStep {
        uint8_t mnNext;     // inner node, counted from the first inner node
        uint8_t mnCount;    // bytes completed
        uint8_t mcOut[4];
    };
    static constexpr int STEP_BITS = 4;
    tStep mSteps[NUM_LEAVES - 1][1 << STEP_BITS] = {};
    int mnFirstInner = NUM_LEAVES;
    bool mbStepsBuilt = false;
};

class cReplayCompressor {
public:
    // The Huffman coder's bit count, or the run-length coder's bytes times 8.
    unsigned int CompressData(bool useHuffman, const unsigned char* src, unsigned char* dst, unsigned int n);
    // The most either coder writes for n bytes.
    unsigned int WorstCaseBytes(bool useHuffman, unsigned int n) const
    {
        return useHuffman ? mHuffman.WorstCaseBytes(n) : cRLECompressor::WorstCaseBytes(n);
    }

    cRLECompressor mRLE;
    cHuffmanCompressor mHuffman;
};
