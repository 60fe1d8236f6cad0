// The match state in a few words and one number: where the play flow stands
// and a fingerprint of everything a match computes. Two runs of one disc,
// seed and input end with the same fingerprint, bit for bit, so a run that
// drifts shows at once; the end-of-run summary prints both.
#pragma once

#include <cstddef>
#include <cstdint>

class tClock;

// 64-bit FNV-1a over the values fed to it, each taken as its little-endian
// bytes (a float as its bit pattern): the result never depends on the
// host's byte order, on padding or on where anything lies in memory.
class cStateChecksum {
public:
    static constexpr uint64_t OFFSET_BASIS = 14695981039346656037ull;
    static constexpr uint64_t PRIME = 1099511628211ull;

    void U8(uint8_t v);
    void U16(uint16_t v);
    void U32(uint32_t v);
    void U64(uint64_t v);
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void I16(int16_t v) { U16(static_cast<uint16_t>(v)); }
    void F32(float v);
    // Raw bytes in their order, for text and byte arrays.
    void Bytes(const void* data, size_t size);
    // Whether an object is there (1 or 0); true when it is, so that its
    // fields follow.
    bool Present(const void* object);
    // A clock's counting state: values, status, mask; not its callback.
    void Clock(const tClock* clock);

    uint64_t Value() const { return mHash; }

private:
    uint64_t mHash = OFFSET_BASIS;
};

// The fingerprint of the current match: its record and statistics, the play
// states and clocks, every person (body, heading, decisions, animations and
// pose), the puck and nets, both sides with their plays, penalty boxes,
// meters and goal credits, and the match's random seed. Outside a match,
// what the last one left: the database's record and statistics, and the seed.
uint64_t MatchStateChecksum();

// The play states by name ("NORMAL", "GAME_PLAY"); "?" for other values.
const char* GeneralPlayStateName(int state);
const char* PlaySubStateName(int state);

// The fingerprint a run reports: the current one, but once a link with
// another console has ended, the one taken as it ended. Both consoles held
// that state alike; afterwards each goes its own way (its post-game
// screens, its card's profiles and records, its own pad numbers).
uint64_t SummaryChecksum();

// "period P, clock M:SS.T, score H-A, play GENERAL/SUB, checksum X" while a
// match exists, "no match, checksum X" otherwise (X: 16 hex digits, the
// SummaryChecksum).
void MatchStateSummary(char* out, size_t size);
