// A fixed piece of work to lay every frame figure beside: a plain span loop
// of the kind a software rasteriser spends its time in (Gouraud colour, a
// depth test and write, and a source-over blend of 32-bit pixels into a
// 512 x 448 frame), written once and never tuned with the GS. On a machine
// busy with other work both the frame and this loop slow down alike, so the
// frame's time over the loop's means the same on a quiet machine and on a
// loaded one. Benches time it between their frames, in the same run, and
// report its median beside theirs ("ref_us") and the ratio ("x_ref").
//
// Every pass reads what the last one wrote; the loop is compiled with the
// benches' flags alone (no code chosen for the CPU at run time), so that its
// figure does not move with the vector width of the machine, as the GS's
// loops do.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "bench/common/FrameStats.h"

class cReferenceLoop {
public:
    cReferenceLoop() : m_Colour(kWidth * kHeight, 0x80402010u), m_Depth(kWidth * kHeight, 0x8000u) {}

    // One pass over the frame; returns its time in microseconds and keeps it.
    double Sample()
    {
        const auto start = std::chrono::steady_clock::now();
        Pass(m_Pass++);
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        m_Samples.push_back(us);
        return us;
    }

    // Several passes, for a bench that has no frames to put them between.
    void SampleMany(int passes)
    {
        for (int i = 0; i < passes; ++i)
            Sample();
    }

    double MedianMicroseconds() const { return Median(m_Samples); }
    bool Empty() const { return m_Samples.empty(); }

    // Between the frames of a bench timed by the library: a pass every
    // eighth iteration, outside the iteration's time.
    void SampleBetween(benchmark::State& state, int64_t iteration)
    {
        if (iteration % 8 != 0)
            return;
        state.PauseTiming();
        Sample();
        state.ResumeTiming();
    }

    // The loop's median beside a frame's, and the frame in passes of it.
    void Report(benchmark::State& state, double frameMicroseconds) const
    {
        if (Empty())
            return;
        state.counters["ref_us"] = MedianMicroseconds();
        state.counters["x_ref"] = frameMicroseconds / MedianMicroseconds();
    }

private:
    static constexpr int kWidth = 512, kHeight = 448;

    // Rows of a triangle fan's worth of spans: each row's span starts and
    // ends at a different place, its colour and depth stepping across it.
    [[gnu::noinline]] void Pass(uint32_t pass)
    {
        for (int y = 0; y < kHeight; ++y) {
            const int x0 = static_cast<int>((static_cast<uint32_t>(y) * 7u + pass) % 64u);
            const int x1 = kWidth - static_cast<int>((static_cast<uint32_t>(y) * 13u + pass) % 64u);
            int32_t r = (y & 0xFF) << 12, g = 0x40 << 12, b = (255 - (y & 0xFF)) << 12;
            const int32_t dr = 37, dg = 91, db = -53;
            uint32_t z = 0x7000u + static_cast<uint32_t>(y) * 3u + (pass & 0xFFu);
            uint32_t* colour = &m_Colour[static_cast<size_t>(y) * kWidth];
            uint32_t* depth = &m_Depth[static_cast<size_t>(y) * kWidth];
            for (int x = x0; x < x1; ++x) {
                const uint32_t pz = z + static_cast<uint32_t>(x & 31);
                if (pz >= depth[x]) {
                    depth[x] = pz;
                    const uint32_t d = colour[x];
                    const int32_t alpha = static_cast<int32_t>(d >> 24) & 0xFF;
                    auto blend = [alpha](int32_t source, int32_t destination) {
                        const int32_t v = ((source - destination) * alpha >> 7) + destination;
                        return static_cast<uint32_t>(v < 0 ? 0 : v > 255 ? 255 : v);
                    };
                    const uint32_t nr = blend(r >> 12 & 0xFF, static_cast<int32_t>(d & 0xFF));
                    const uint32_t ng = blend(g >> 12 & 0xFF, static_cast<int32_t>(d >> 8 & 0xFF));
                    const uint32_t nb = blend(b >> 12 & 0xFF, static_cast<int32_t>(d >> 16 & 0xFF));
                    colour[x] = nr | ng << 8 | nb << 16 | ((d & 0xFF000000u) ^ (static_cast<uint32_t>(x) << 24 & 0x3F000000u));
                }
                r += dr;
                g += dg;
                b += db;
            }
        }
    }

    std::vector<uint32_t> m_Colour, m_Depth;
    std::vector<double> m_Samples;
    uint32_t m_Pass = 0;
};
