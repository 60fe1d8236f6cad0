#include "host/vif/Vif1.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "host/dma/DmaInternal.h"
#include "host/dma/GifPath.h"
#include "host/vu1/Vu1.h"

namespace {

enum class Stage {
    Command,    // the next word is a VIF code
    Align,      // padding before MPG or DIRECT data
    Mask,       // STMASK's word
    Row,        // STROW's four words
    Column,     // STCOL's four words
    Microcode,  // MPG data
    Direct,     // DIRECT/DIRECTHL data (quadwords)
    Unpack,     // UNPACK data
};

// Largest data of one command that is gathered before it runs: an UNPACK of
// 256 V4-32 vectors, or an MPG of 256 doublewords.
constexpr size_t kMaxGather = 1024;

struct Vif1Unit {
    Vif1Registers regs;
    Stage stage = Stage::Command;
    uint32_t code = 0;
    size_t wordsLeft = 0;      // Align: padding; Mask/Row/Column/Microcode/Unpack: data words
    Stage afterAlign = Stage::Command;
    size_t directQuadwords = 0;
    uint32_t gather[kMaxGather];
    size_t gathered = 0;
    uint32_t partialQuadword[4];
    size_t partialWords = 0;
};

Vif1Unit gVif;

// Bits of one element (all components) of an UNPACK format.
unsigned elementBits(unsigned format)
{
    if (format == VIF_V4_5)
        return 16;
    unsigned components = (format >> 2) + 1;
    unsigned componentBits = 32u >> (format & 3u);
    return components * componentBits;
}

size_t unpackVectors(uint32_t code)
{
    size_t num = (code >> 16) & 0xFFu;
    return num ? num : 256;
}

// Elements an UNPACK reads: every vector in skipping mode, the first CL of
// each WL in filling mode.
size_t unpackElements(uint32_t code, const Vif1Registers& regs)
{
    size_t num = unpackVectors(code);
    if (regs.wl <= regs.cl)
        return num;
    return regs.cl * (num / regs.wl) + std::min<size_t>(num % regs.wl, regs.cl);
}

size_t unpackWords(uint32_t code, const Vif1Registers& regs)
{
    size_t bits = unpackElements(code, regs) * elementBits((code >> 24) & 0xFu);
    return (bits + 31) / 32;
}

// One element of a format widened to four words: the components read as
// 32, 16 or 8 bits (sign- or zero-extended), a scalar copied to all four,
// the components a vector lacks left 0. One function per format, chosen once
// per UNPACK, so the element loops carry no switch.
using ElementReader = void (*)(const uint8_t* element, uint32_t out[4]);

// The `Bytes` bytes at p, little-endian, in the low bytes of a register.
// Put together from loads of 1, 2, 4 or 8 bytes: a short copy into a word
// on the stack would make the 64-bit read of it wait for the narrower
// stores before it (a failed store forward, a dozen cycles an element).
template <unsigned Bytes>
uint64_t elementBytes(const uint8_t* p)
{
    static_assert(Bytes >= 1 && Bytes <= 8 && Bytes != 5 && Bytes != 7, "an element is 1-4, 6 or 8 bytes");
    if constexpr (Bytes == 1 || Bytes == 2 || Bytes == 4 || Bytes == 8) {
        using Word = std::conditional_t<Bytes == 1, uint8_t,
                     std::conditional_t<Bytes == 2, uint16_t, std::conditional_t<Bytes == 4, uint32_t, uint64_t>>>;
        Word w;
        std::memcpy(&w, p, Bytes);
        return w;
    } else {
        constexpr unsigned kLow = Bytes == 3 ? 2 : 4;
        return elementBytes<kLow>(p) | elementBytes<Bytes - kLow>(p + kLow) << (8 * kLow);
    }
}

// `Overread`: the element is not the data's last, so the bytes after it
// may be read and masked off: a V3 element then takes one load, not two.
template <unsigned Components, unsigned Bytes, bool Unsigned, bool Overread = false>
__m128i widenElement(const uint8_t* p)
{
    constexpr unsigned kBytes = Components * Bytes;
    if constexpr (Bytes == 4) {
        if constexpr (Components == 4)
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        if constexpr (Components == 3 && Overread)
            return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_setr_epi32(-1, -1, -1, 0));
        if constexpr (Components == 2)
            return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
        uint32_t last;
        std::memcpy(&last, p + 4 * (Components - 1), 4);
        const __m128i high = _mm_cvtsi32_si128(static_cast<int>(last));
        if constexpr (Components == 1)
            return _mm_shuffle_epi32(high, _MM_SHUFFLE(0, 0, 0, 0));
        return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), high);
    } else {
        // The element's bytes in the low lanes (never read past the data's
        // end), then each component widened to its 32-bit lane: a signed
        // one by spreading it to the top of the lane and shifting it back
        // down.
        uint64_t bytes;
        if constexpr (Overread && (kBytes == 3 || kBytes == 6))
            bytes = elementBytes<kBytes == 3 ? 4 : 8>(p) & ((uint64_t{1} << (8 * kBytes)) - 1);
        else
            bytes = elementBytes<kBytes>(p);
        __m128i x = _mm_cvtsi64_si128(static_cast<long long>(bytes));
        const __m128i zero = _mm_setzero_si128();
        if constexpr (Bytes == 1) {
            if constexpr (Unsigned) {
                x = _mm_unpacklo_epi16(_mm_unpacklo_epi8(x, zero), zero);
            } else {
                x = _mm_unpacklo_epi8(x, x);
                x = _mm_srai_epi32(_mm_unpacklo_epi16(x, x), 24);
            }
        } else {
            x = Unsigned ? _mm_unpacklo_epi16(x, zero) : _mm_srai_epi32(_mm_unpacklo_epi16(x, x), 16);
        }
        if constexpr (Components == 1)
            x = _mm_shuffle_epi32(x, _MM_SHUFFLE(0, 0, 0, 0));
        return x;
    }
}

template <unsigned Components, unsigned Bytes, bool Unsigned, bool Overread = false>
void readElement(const uint8_t* p, uint32_t out[4])
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), widenElement<Components, Bytes, Unsigned, Overread>(p));
}

// RGBA 5:5:5:1 into 8-bit channels (alpha 0 or 0x80).
void readElementV4_5(const uint8_t* p, uint32_t out[4])
{
    uint32_t v = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8;
    out[0] = (v & 0x1Fu) << 3;
    out[1] = ((v >> 5) & 0x1Fu) << 3;
    out[2] = ((v >> 10) & 0x1Fu) << 3;
    out[3] = ((v >> 15) & 1u) << 7;
}

template <unsigned Components>
ElementReader readerOfWidth(unsigned bytes, bool isUnsigned)
{
    switch (bytes) {
    case 4: return readElement<Components, 4, false>;   // signedness means nothing at 32 bits
    case 2: return isUnsigned ? readElement<Components, 2, true> : readElement<Components, 2, false>;
    default: return isUnsigned ? readElement<Components, 1, true> : readElement<Components, 1, false>;
    }
}

// The reader of a valid format (not 3, 7 or 11).
ElementReader elementReader(unsigned format, bool isUnsigned)
{
    if (format == VIF_V4_5)
        return readElementV4_5;
    unsigned bytes = 4u >> (format & 3u);
    switch (format >> 2) {
    case 0: return readerOfWidth<1>(bytes, isUnsigned);
    case 1: return readerOfWidth<2>(bytes, isUnsigned);
    case 2: return readerOfWidth<3>(bytes, isUnsigned);
    default: return readerOfWidth<4>(bytes, isUnsigned);
    }
}

// The elements of an UNPACK that takes data for every vector it writes (no
// mask, no mode, CL at least WL) read straight into data memory: WL
// vectors one after another, then on to the next CL-quadword block, wrapping
// at the end of memory. One loop per format, so the element reads inline.
// CL = WL lays the vectors end to end (vertex, matrix and index data); the
// crowd's colours and texture coordinates land every third quadword.
using RunReader = void (*)(const uint8_t* data, size_t count, uint32_t address, uint32_t cl, uint32_t wl);

template <unsigned Components, unsigned Bytes, bool Unsigned>
void readRun(const uint8_t* data, size_t count, uint32_t address, uint32_t cl, uint32_t wl)
{
    constexpr size_t kElementBytes = Components * Bytes;
    // A vector every quadword, or one every CL quadwords: a plain stride.
    if (wl == 1 || cl == wl) {
        const uint32_t stride = wl == 1 ? cl : 1;
        const uint32_t start = address % VU1_DATA_QUADWORDS;
        // Most runs end before the end of memory: one pointer walked along,
        // every element but the last read with the bytes after it.
        if (count > 0 && start + (count - 1) * stride < VU1_DATA_QUADWORDS) {
            uint32_t* out = vu1Word(start);
            for (size_t i = 0; i + 1 < count; ++i, out += 4 * stride)
                readElement<Components, Bytes, Unsigned, true>(data + i * kElementBytes, out);
            readElement<Components, Bytes, Unsigned>(data + (count - 1) * kElementBytes, out);
            return;
        }
        for (size_t i = 0; i < count; ++i)
            readElement<Components, Bytes, Unsigned>(data + i * kElementBytes,
                                                     vu1Word(address + static_cast<uint32_t>(i) * stride));
        return;
    }
    uint32_t cycle = 0, block = address;
    for (size_t i = 0; i < count; ++i) {
        readElement<Components, Bytes, Unsigned>(data + i * kElementBytes, vu1Word(block + cycle));
        if (++cycle == wl) {
            cycle = 0;
            block += cl;
        }
    }
}

// Whole quadwords end to end: at most two copies, either side of the wrap.
void copyRun(const uint8_t* data, size_t count, uint32_t address, uint32_t cl, uint32_t wl)
{
    if (cl != wl) {
        readRun<4, 4, false>(data, count, address, cl, wl);
        return;
    }
    uint32_t at = address % VU1_DATA_QUADWORDS;
    while (count > 0) {
        const size_t run = std::min<size_t>(count, VU1_DATA_QUADWORDS - at);
        // Most runs are a matrix or a header of a few quadwords: copied
        // here rather than through a call.
        if (run <= 8) {
            for (size_t i = 0; i < run; ++i)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(vu1Word(at + static_cast<uint32_t>(i))),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * i)));
        } else {
            std::memcpy(vu1Word(at), data, run * 16);
        }
        data += run * 16;
        count -= run;
        at = 0;
    }
}

void readRunV4_5(const uint8_t* data, size_t count, uint32_t address, uint32_t cl, uint32_t wl)
{
    uint32_t cycle = 0, block = address;
    for (size_t i = 0; i < count; ++i) {
        readElementV4_5(data + 2 * i, vu1Word(block + cycle));
        if (++cycle == wl) {
            cycle = 0;
            block += cl;
        }
    }
}

template <unsigned Components>
constexpr RunReader runReaderOfWidth(unsigned bytes, bool isUnsigned)
{
    switch (bytes) {
    case 4: return Components == 4 ? copyRun : readRun<Components, 4, false>;
    case 2: return isUnsigned ? readRun<Components, 2, true> : readRun<Components, 2, false>;
    default: return isUnsigned ? readRun<Components, 1, true> : readRun<Components, 1, false>;
    }
}

constexpr RunReader runReader(unsigned format, bool isUnsigned)
{
    if (format == VIF_V4_5)
        return readRunV4_5;
    unsigned bytes = 4u >> (format & 3u);
    switch (format >> 2) {
    case 0: return runReaderOfWidth<1>(bytes, isUnsigned);
    case 1: return runReaderOfWidth<2>(bytes, isUnsigned);
    case 2: return runReaderOfWidth<3>(bytes, isUnsigned);
    default: return runReaderOfWidth<4>(bytes, isUnsigned);
    }
}

// The run readers by format (0-15, the invalid ones never asked for) and
// then signedness, made at compile time: a frame runs thousands of small
// UNPACKs.
struct RunReaders {
    RunReader byFormat[16][2] = {};
    constexpr RunReaders()
    {
        for (unsigned format = 0; format < 16; ++format)
            if (format != 3 && format != 7 && format != 11)
                for (unsigned isUnsigned = 0; isUnsigned < 2; ++isUnsigned)
                    byFormat[format][isUnsigned] = runReader(format, isUnsigned != 0);
    }
};
constexpr RunReaders kRunReaders;

// An UNPACK with a mask, a filling write or an addition mode.
[[gnu::noinline]] void runUnpackGeneral(uint32_t code, const uint32_t* words)
{
    Vif1Registers& regs = gVif.regs;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(words);
    unsigned format = (code >> 24) & 0xFu;
    bool masked = (code >> 24) & 0x10u;
    bool isUnsigned = code & 0x4000u;
    uint32_t address = code & 0x3FFu;
    if (code & 0x8000u)
        address += regs.tops;
    size_t num = unpackVectors(code);
    bool filling = regs.cl < regs.wl;
    const ElementReader read = elementReader(format, isUnsigned);
    const size_t elementBytes = elementBits(format) / 8;

    // The addition modes with no mask: every vector takes an element and
    // every component its value plus the row.
    if (!masked && !filling) {
        uint32_t cycle = 0, block = address;
        for (size_t i = 0; i < num; ++i) {
            uint32_t* target = vu1Word(block + cycle);
            uint32_t input[4];
            read(data + i * elementBytes, input);
            for (unsigned c = 0; c < 4; ++c) {
                uint32_t value = input[c] + regs.row[c];
                if (regs.mode == 2)
                    regs.row[c] = value;
                target[c] = value;
            }
            if (++cycle == regs.wl) {
                cycle = 0;
                block += regs.cl;
            }
        }
        return;
    }

    size_t element = 0;
    for (size_t i = 0; i < num; ++i) {
        uint32_t cycle = static_cast<uint32_t>(i % regs.wl);
        uint32_t maskRow = std::min<uint32_t>(cycle, 3);
        uint32_t vuAddress = filling ? address + static_cast<uint32_t>(i)
                                     : address + static_cast<uint32_t>(i / regs.wl) * regs.cl + cycle;
        bool hasData = !filling || cycle < regs.cl;
        uint32_t input[4] = {};
        if (hasData)
            read(data + element++ * elementBytes, input);

        uint32_t* target = vu1Word(vuAddress);
        for (unsigned c = 0; c < 4; ++c) {
            unsigned select = masked ? (regs.mask >> (2 * (maskRow * 4 + c))) & 3u : 0u;
            if (!hasData && select == 0)
                select = 1;
            switch (select) {
            case 0: {
                uint32_t value = input[c];
                if (regs.mode == 1) {
                    value += regs.row[c];
                } else if (regs.mode == 2) {
                    value += regs.row[c];
                    regs.row[c] = value;
                }
                target[c] = value;
                break;
            }
            case 1:
                target[c] = regs.row[c];
                break;
            case 2:
                target[c] = regs.col[maskRow];
                break;
            default: // write-protected
                break;
            }
        }
    }
}

// Most UNPACKs take data for every vector they write, with no mask and no
// mode: straight to the format's run reader.
void runUnpack(uint32_t code, const uint32_t* words)
{
    const Vif1Registers& regs = gVif.regs;
    if ((code & 0x10000000u) == 0 && regs.cl >= regs.wl && regs.mode == 0) {
        const uint32_t address = (code & 0x3FFu) + ((code & 0x8000u) ? regs.tops : 0u);
        kRunReaders.byFormat[(code >> 24) & 0xFu][(code >> 14) & 1u](reinterpret_cast<const uint8_t*>(words),
                                                                       unpackVectors(code), address, regs.cl, regs.wl);
        return;
    }
    runUnpackGeneral(code, words);
}

// VU1 starts: TOP and ITOP are taken from TOPS and ITOPS, then the double
// buffer flips so the next batch of data lands in the other half.
bool startVu1(uint32_t command, uint32_t entry)
{
    Vif1Registers& regs = gVif.regs;
    regs.top = regs.tops;
    regs.itop = regs.itops;
    regs.dbf ^= 1u;
    regs.tops = regs.dbf ? (regs.base + regs.offset) & 0x3FFu : regs.base;
    if (command == VIF_MSCNT)
        return vu1Continue(regs.top, regs.itop);
    return vu1Run(entry, regs.top, regs.itop);
}

void clearCommand()
{
    gVif.stage = Stage::Command;
    gVif.wordsLeft = 0;
    gVif.directQuadwords = 0;
    gVif.gathered = 0;
    gVif.partialWords = 0;
}

bool fault(const char* what, uint32_t code)
{
    dmaFault("VIF1: %s (code %08x); the rest of the list was dropped", what, code);
    clearCommand();
    return false;
}

// Begins the data stage of a command that has data; words already in hand
// are consumed by the caller's loop.
void expectData(Stage stage, size_t words)
{
    gVif.stage = stage;
    gVif.wordsLeft = words;
    gVif.gathered = 0;
}

size_t mpgWords(uint32_t code)
{
    uint32_t num = (code >> 16) & 0xFFu;
    return (num ? num : 256) * 2;
}

// MPG and DIRECT data begin after the padding.
void enterAlignedData(Stage stage)
{
    gVif.stage = stage;
    gVif.gathered = 0;
    gVif.partialWords = 0;
    if (stage == Stage::Microcode)
        gVif.wordsLeft = mpgWords(gVif.code);
}

// Data that must start on a boundary of `alignment` words; `position` is
// where the word after the command sits in its quadword.
void expectAligned(Stage stage, unsigned position, unsigned alignment)
{
    unsigned padding = (alignment - (position % alignment)) % alignment;
    gVif.afterAlign = stage;
    if (padding == 0) {
        enterAlignedData(stage);
        return;
    }
    gVif.stage = Stage::Align;
    gVif.wordsLeft = padding;
}

// Decodes a command. `position` is the word position of the word after it.
bool beginCommand(uint32_t code, unsigned position)
{
    Vif1Registers& regs = gVif.regs;
    gVif.code = code;
    regs.code = code;
    uint32_t command = (code >> 24) & 0x7Fu;
    uint32_t immediate = code & 0xFFFFu;

    if ((command & 0x60u) == VIF_UNPACK) {
        if ((command & 0xFu) == 0x3 || (command & 0xFu) == 0x7 || (command & 0xFu) == 0xB)
            return fault("UNPACK with an invalid format", code);
        if (regs.wl == 0)
            return fault("UNPACK with a write length of 0 (STCYCL)", code);
        size_t words = unpackWords(code, regs);
        if (words == 0) {
            runUnpack(code, nullptr);
            return true;
        }
        expectData(Stage::Unpack, words);
        return true;
    }
    switch (command) {
    case VIF_NOP:
    case VIF_FLUSHE:
    case VIF_FLUSH:
    case VIF_FLUSHA:
        return true;
    case VIF_STCYCL:
        regs.cl = immediate & 0xFFu;
        regs.wl = (immediate >> 8) & 0xFFu;
        return true;
    case VIF_OFFSET:
        regs.offset = immediate & 0x3FFu;
        regs.dbf = 0;
        regs.tops = regs.base;
        return true;
    case VIF_BASE:
        regs.base = immediate & 0x3FFu;
        return true;
    case VIF_ITOP:
        regs.itops = immediate & 0x3FFu;
        return true;
    case VIF_STMOD:
        regs.mode = immediate & 3u;
        if (regs.mode == 3)
            return fault("STMOD with the undefined mode 3", code);
        return true;
    case VIF_MSKPATH3:
        regs.maskPath3 = (immediate & 0x8000u) != 0;
        return true;
    case VIF_MARK:
        regs.mark = immediate;
        return true;
    case VIF_MSCAL:
    case VIF_MSCALF:
    case VIF_MSCNT:
        // VU1 reports a start without a program itself.
        if (!startVu1(command, immediate)) {
            clearCommand();
            return false;
        }
        return true;
    case VIF_STMASK:
        expectData(Stage::Mask, 1);
        return true;
    case VIF_STROW:
        expectData(Stage::Row, 4);
        return true;
    case VIF_STCOL:
        expectData(Stage::Column, 4);
        return true;
    case VIF_MPG:
        // The microcode starts on a 64-bit boundary of the stream.
        expectAligned(Stage::Microcode, position, 2);
        return true;
    case VIF_DIRECT:
    case VIF_DIRECTHL:
        // GIF data starts on a quadword boundary of the stream.
        gVif.directQuadwords = immediate ? immediate : 65536;
        expectAligned(Stage::Direct, position, 4);
        return true;
    default:
        return fault("unknown command", code);
    }
}

// Runs a command whose data is complete in `data`.
bool finishData(Stage stage, const uint32_t* data)
{
    Vif1Registers& regs = gVif.regs;
    switch (stage) {
    case Stage::Mask:
        regs.mask = data[0];
        break;
    case Stage::Row:
        std::memcpy(regs.row, data, 16);
        break;
    case Stage::Column:
        std::memcpy(regs.col, data, 16);
        break;
    case Stage::Microcode:
        // VU1 reports microcode it cannot load itself.
        if (!vu1LoadMicrocode(gVif.code & 0xFFFFu, data, mpgWords(gVif.code) / 2)) {
            clearCommand();
            return false;
        }
        break;
    case Stage::Unpack:
        runUnpack(gVif.code, data);
        break;
    default:
        break;
    }
    gVif.stage = Stage::Command;
    gVif.gathered = 0;
    return true;
}

} // namespace

bool vif1Feed(const uint32_t* words, size_t count, unsigned position)
{
    size_t i = 0;
    while (i < count) {
        switch (gVif.stage) {
        case Stage::Command: {
            // Commands without data (and a list's tags carry two codes)
            // follow one another: decoded here until one expects data.
            do {
                const uint32_t code = words[i++];
                if (!beginCommand(code, static_cast<unsigned>((position + i) & 3u)))
                    return false;
            } while (i < count && gVif.stage == Stage::Command);
            break;
        }
        case Stage::Align: {
            size_t skip = std::min(gVif.wordsLeft, count - i);
            i += skip;
            gVif.wordsLeft -= skip;
            if (gVif.wordsLeft == 0)
                enterAlignedData(gVif.afterAlign);
            break;
        }
        case Stage::Direct: {
            // Whole quadwords go to the GIF straight from the stream; a
            // quadword cut by the end of a feed is completed first.
            size_t available = count - i;
            if (gVif.partialWords > 0 || available < 4) {
                size_t take = std::min<size_t>(4 - gVif.partialWords, available);
                std::memcpy(gVif.partialQuadword + gVif.partialWords, words + i, take * 4);
                gVif.partialWords += take;
                i += take;
                if (gVif.partialWords == 4) {
                    gifPathSend(GIF_PATH2, gVif.partialQuadword, 1);
                    gVif.partialWords = 0;
                    if (--gVif.directQuadwords == 0)
                        gVif.stage = Stage::Command;
                }
                break;
            }
            size_t quadwords = std::min(available / 4, gVif.directQuadwords);
            gifPathSend(GIF_PATH2, words + i, quadwords);
            i += quadwords * 4;
            gVif.directQuadwords -= quadwords;
            if (gVif.directQuadwords == 0)
                gVif.stage = Stage::Command;
            break;
        }
        default: {
            // Data of MPG, UNPACK, STMASK, STROW and STCOL: run in place when
            // all of it is here, else gather it.
            size_t available = count - i;
            Stage stage = gVif.stage;
            if (gVif.gathered == 0 && available >= gVif.wordsLeft) {
                size_t used = gVif.wordsLeft;
                if (!finishData(stage, words + i))
                    return false;
                i += used;
                break;
            }
            size_t take = std::min(available, gVif.wordsLeft);
            std::memcpy(gVif.gather + gVif.gathered, words + i, take * 4);
            gVif.gathered += take;
            gVif.wordsLeft -= take;
            i += take;
            if (gVif.wordsLeft == 0 && !finishData(stage, gVif.gather))
                return false;
            break;
        }
        }
    }
    return true;
}

bool vif1EndTransfer(const char* transfer)
{
    bool ok = true;
    if (gVif.stage != Stage::Command) {
        dmaFault("%s: VIF1 command %08x still waits for data at the end of the list; it was dropped", transfer,
                 gVif.code);
        clearCommand();
        ok = false;
    }
    if (!gifPathEndTransfer(GIF_PATH2, transfer))
        ok = false;
    return ok;
}

void vif1Abort()
{
    clearCommand();
    gifPathDrop(GIF_PATH2);
}

void vif1Reset()
{
    clearCommand();
    gifPathDrop(GIF_PATH2);
    gVif.regs = Vif1Registers{};
}

const Vif1Registers& vif1Registers() { return gVif.regs; }
