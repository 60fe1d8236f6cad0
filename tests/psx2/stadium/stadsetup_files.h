// Strip-geometry files written by hand from the format's table: words of
// strip data, 40-byte names padded with blanks, the flare block and the
// optional "GRTP" trigger block.
// The numbers stay spelt out here rather than taken from StripFormat.h, so
// that the loader and these files cannot share a mistake.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace stadsetup {

using FileBytes = std::vector<uint8_t>;

inline uint32_t FloatWord(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

inline float WordFloat(uint32_t w)
{
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

// One vertex as stored: S, T, Q, spare; R, G, B, A words; X, Y, Z, W.
struct FileVertex {
    float s = 0.5f, t = 0.5f, q = 1.0f;
    uint32_t spare = 0xDEADBEEF;
    uint32_t r = 0x100 | 200, g = 0xA00 | 100, b = 50, a = 0x7F;
    float x = 1.0f, y = 2.0f, z = 3.0f;
    uint32_t w = 0;
};

struct StripFile {
    std::vector<uint32_t> words;   // the strip data
    std::vector<std::string> names;
    int32_t flareCount = 0;
    std::vector<uint8_t> flareRecords;
    bool trigger = false;
    int32_t triggerCount = 0;
    int32_t triggerRecordSize = 56;
    std::vector<uint8_t> triggerRecords;

    void Material(uint32_t index)
    {
        const uint32_t header[8] = {FloatWord(555.0f), 0, index, 0, 0, 0, 0, 0};
        words.insert(words.end(), header, header + 8);
    }
    void Strip(uint32_t flags, int32_t count, const std::vector<FileVertex>& vertices)
    {
        const uint32_t header[4] = {0, flags, static_cast<uint32_t>(count), 0};
        words.insert(words.end(), header, header + 4);
        for (const FileVertex& v : vertices) {
            const uint32_t vw[12] = {FloatWord(v.s), FloatWord(v.t), FloatWord(v.q), v.spare,
                                     v.r, v.g, v.b, v.a,
                                     FloatWord(v.x), FloatWord(v.y), FloatWord(v.z), v.w};
            words.insert(words.end(), vw, vw + 12);
        }
    }
    void End()
    {
        const uint32_t end[4] = {FloatWord(666.0f), FloatWord(666.0f), FloatWord(666.0f), 0};
        words.insert(words.end(), end, end + 4);
    }
    void Flares(int32_t count)
    {
        flareCount = count;
        flareRecords.assign(static_cast<size_t>(48 * count), 0);
        for (int i = 0; i < count; ++i)
            flareRecords[static_cast<size_t>(48 * i + 32)] = static_cast<uint8_t>(i + 1);
    }
    void Triggers(int32_t count, int32_t recordSize = 56)
    {
        trigger = true;
        triggerCount = count;
        triggerRecordSize = recordSize;
        triggerRecords.resize(static_cast<size_t>(56 * (count > 0 ? count : 0)));
        for (size_t i = 0; i < triggerRecords.size(); ++i)
            triggerRecords[i] = static_cast<uint8_t>(i * 7 + 3);
        // Every name ends inside its 32 bytes, as the trigger manager needs.
        for (size_t r = 55; r < triggerRecords.size(); r += 56)
            triggerRecords[r] = 0;
    }

    // The file; the header's counts may be overridden to make it lie.
    FileBytes Bytes(int64_t howmany = -1, int64_t numMaterials = -1) const
    {
        FileBytes f;
        auto put = [&f](uint32_t w) {
            for (int i = 0; i < 4; ++i)
                f.push_back(static_cast<uint8_t>(w >> (8 * i)));
        };
        put(static_cast<uint32_t>(howmany >= 0 ? howmany : static_cast<int64_t>(words.size())));
        put(static_cast<uint32_t>(numMaterials >= 0 ? numMaterials : static_cast<int64_t>(names.size())));
        for (uint32_t w : words)
            put(w);
        for (const std::string& name : names) {
            std::string field = name;
            field.resize(40, ' ');
            f.insert(f.end(), field.begin(), field.begin() + 40);
        }
        put(static_cast<uint32_t>(flareCount));
        f.insert(f.end(), flareRecords.begin(), flareRecords.end());
        if (trigger) {
            f.insert(f.end(), {'G', 'R', 'T', 'P'});
            put(0x12345678);
            put(static_cast<uint32_t>(triggerCount));
            put(static_cast<uint32_t>(triggerRecordSize));
            f.insert(f.end(), triggerRecords.begin(), triggerRecords.end());
        }
        return f;
    }
};

// Two materials, two strips of three vertices each: a small sound arena.
inline StripFile SmallArena()
{
    StripFile file;
    file.names = {"boards", "ice"};
    FileVertex v;
    file.Material(0);
    file.Strip(0, 3, {v, v, v});
    file.Material(1);
    v.x = -5.0f;
    file.Strip(0x1, 3, {v, v, v});
    file.End();
    return file;
}

}  // namespace stadsetup
