// Expansion speed of both LZ formats: a compressed item of about 1 MB, the
// streaming one fed in blocks of the archive reader's staging size.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "Global/src/fe/AsyncResLiteFile.h"
#include "Global/src/nis/LZDecomp.h"
#include "Global/src/util/LZCompVersion2.h"

namespace {

// 4,096 literals, then matches of random length from random places of the
// window (streaming: absolute positions; version 2: distances), with one
// literal in eight tokens. Returns the stream and sets the expanded size.
std::vector<uint8_t> MakeStream(bool streaming, size_t target, size_t* expanded)
{
    // The fixed seed gives the same stream, and so the same work, on each run.
    std::mt19937 random(1);
    std::vector<uint8_t> out;
    if (!streaming)
        out.insert(out.end(), {0, 0, 0, 0});
    // An index and not a pointer, because later push_backs can move the buffer while the control
    // word is still collecting bits.
    size_t control = 0, tokens = 0, size = 0;
    // Records a token's flag and must run before the token's own bytes are pushed: at every 16th
    // token it first reserves two zero bytes, which then precede the 16 tokens they describe. A
    // set bit means a match.
    auto token = [&](bool match) {
        if (tokens % 16 == 0) {
            control = out.size();
            out.insert(out.end(), {0, 0});
        }
        if (match) {
            unsigned bit = 1u << (tokens % 16);
            // The formats store the control word in opposite byte orders, high byte first when
            // streaming. Token 9 has bit 0x200, so 0x02 goes into the first byte when streaming
            // and into the second for version 2.
            out[control + (streaming ? 1 : 0)] |= static_cast<uint8_t>(bit);
            out[control + (streaming ? 0 : 1)] |= static_cast<uint8_t>(bit >> 8);
        }
        ++tokens;
    };
    // A last match can run up to 17 bytes past target, so callers size their buffers from
    // *expanded.
    while (size < target) {
        bool literal = size < 4096 || random() % 8 == 0;
        token(!literal);
        if (literal) {
            out.push_back(static_cast<uint8_t>(random()));
            size += 1;
        } else {
            unsigned length = 3 + random() % 16;
            // A position may be 0, but a distance of 0 would point at the byte about to be
            // written, so distances start at 1.
            unsigned field = streaming ? random() % 4096 : 1 + random() % 4095;
            // Twelve bits of field and four of length: field 0x123 with length 10 becomes 0x17,
            // 0x23.
            out.push_back(static_cast<uint8_t>(((field >> 8) << 4) | (length - 3)));
            out.push_back(static_cast<uint8_t>(field));
            size += length;
        }
    }
    *expanded = size;
    return out;
}

void BM_LZDecompSubmit(benchmark::State& state)
{
    size_t expanded = 0;
    std::vector<uint8_t> stream = MakeStream(true, 1 << 20, &expanded);
    std::vector<uint8_t> out(expanded);
    auto lz = std::make_unique<LZDecomp>();
    for (auto _ : state) {
        // The decompressor carries its state from one Submit to the next, so each pass over the
        // stream has to start afresh.
        lz->Reset();
        size_t written = 0;
        for (size_t at = 0; at < stream.size(); at += ASYNC_FILE_CHUNK_SIZE) {
            size_t n = std::min<size_t>(ASYNC_FILE_CHUNK_SIZE, stream.size() - at);
            size_t fed = 0;
            while (fed < n) {
                // In: the room left in out. Back: the bytes written by this call. The return value
                // is the input consumed, which may be less than was offered, hence the inner loop.
                unsigned count = static_cast<unsigned>(out.size() - written);
                fed += lz->Submit(stream.data() + at + fed, static_cast<unsigned>(n - fed), out.data() + written, &count);
                written += count;
            }
        }
        benchmark::DoNotOptimize(out.data());
        if (written != expanded) {
            state.SkipWithError("the stream did not expand to its size");
            // SkipWithError doesn't leave the loop by itself.
            break;
        }
    }
    // Throughput counts expanded bytes, not compressed ones.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(expanded));
}
BENCHMARK(BM_LZDecompSubmit);

void BM_LZCompVersion2Decompress(benchmark::State& state)
{
    size_t expanded = 0;
    std::vector<uint8_t> stream = MakeStream(false, 1 << 20, &expanded);
    std::vector<uint8_t> out(expanded);
    for (auto _ : state) {
        int n = LZCompVersion2::Decompress(stream.data(), static_cast<unsigned>(stream.size()), out.data(),
                                           static_cast<unsigned>(out.size()));
        benchmark::DoNotOptimize(n);
        if (n != static_cast<int>(expanded)) {
            state.SkipWithError("the stream did not expand to its size");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(expanded));
}
BENCHMARK(BM_LZCompVersion2Decompress);

}  // namespace
