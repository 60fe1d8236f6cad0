// The arena script's byte code and the compiler's table of names.
#pragma once

#include <cstdint>

// A fixed array of N characters holding a string of at most N - 1.
template <int N>
struct TString {
    char s[N] = {};
    void Clear() { s[0] = 0; }
    const char* c_str() const { return s; }
    bool Empty() const { return s[0] == 0; }
    // Copies at most N - 1 characters of text.
    void Set(const char* text)
    {
        int i = 0;
        for (; text[i] != 0 && i < N - 1; ++i)
            s[i] = text[i];
        s[i] = 0;
    }
};

enum tOpCodeENUM : int32_t {
    op_push_int = 0,
    op_check_event = 1,
    op_check_event_with_params = 2,
    op_start_new_and_continue = 3,
    op_set_obj_id = 4,
    op_end = 5,
    op_switch_start = 6,
    op_switch_end = 7,
    op_case = 8,
    op_jump = 9,
    op_wait_for_frame = 10,
    op_absolute_time_set = 11,
    op_relative_time_add = 12,
    op_goto_frame = 13,
    op_skip_to_frame = 14,
    op_command_random = 15,
    op_command_play_animation = 16,
    op_command_play_animation_backwards = 17,
    op_set_animation_loop_count = 18,
    op_set_animation_speed = 19,
    op_command_set_position = 20,
    op_command_set_visibility = 21,
    op_command_play_sound = 22,
    op_command_play_sound_3d = 23,
    op_command_play_sound_effect = 24,
    op_command_create_amb_looping = 25,
    op_command_create_amb_one_shot = 26,
    op_command_add_amb_one_shot = 27,
    op_command_play_sfx = 28,
    op_command_send_event = 29,
    op_get_event_param = 30,
    op_command_start_crowd_wave = 31,
};

// One element of the code: a value, the bits of a float or an opcode. The
// code is stored and run as plain words, never as pointers.
struct tElement {
    int32_t i;
};
static_assert(sizeof(tElement) == 4, "an element is one 32-bit word");

enum tResourceType {
    rtCompiledScript = 0,
    rtTask = 1,
    rtAnimation = 2,
    rtObject = 3,
    rtSampleSound = 4,
    rtSFX = 5,
    rtTotalRunTime = 6,
    rtKeyword = 7,
    rtConstant = 8,
    rtCommand = 9,
    rtFunction = 10,
    rtTotal = 11,
};

struct tAnimationRecord {
    int32_t StartFrame;
    int32_t EndFrame;
};

struct tObjectEntry {
    int32_t ArraySize;
    int32_t ListSize;
    int32_t BasePos;
    int32_t GeometryID;
    int32_t AnimationKeysID;
    uint8_t Dummy;
    uint8_t AboveIce;
    uint8_t NonTransparentSide;
    uint8_t SolidObject;
    uint8_t AnimateInReplay;
};

struct tFunctionEntry {
    int32_t ParamsCount;
    tOpCodeENUM OpCode;
};

struct cCompilerDictionaryEntry {
    TString<40> Name;
    tResourceType EntryType = rtCompiledScript;
    int32_t PositionInResourceArr = 0;
    // One of these, by kind.
    union {
        tAnimationRecord AnimationEntry;
        tObjectEntry ObjectEntry;
        tOpCodeENUM CommandEntry;
        tFunctionEntry FunctionEntry;
    };
    cCompilerDictionaryEntry() : ObjectEntry{} {}
};

class cCompilerDictionary {
public:
    static constexpr int kMaxEntries = 1500;

    void Clear();
    // Appends an entry; a position of -1 takes the kind's next number. Null
    // when the table is full.
    cCompilerDictionaryEntry* AddCompilerEntry(const char* name, tResourceType type, int position);
    // A group: its number is the next object number, which then grows by
    // arraySize x listSize.
    cCompilerDictionaryEntry* AddObjectsGroup(const char* name, int arraySize, int listSize, int basePos);
    // The first entry of the kind and name.
    cCompilerDictionaryEntry* Find(const char* name, tResourceType type);
    const cCompilerDictionaryEntry* Find(const char* name, tResourceType type) const;
    // The first entry of the name, of any kind.
    const cCompilerDictionaryEntry* FindAny(const char* name) const;

    // The entries so far are the built-in words: keywords, functions and
    // commands come only from there, so looking one up scans no further.
    void SealBuiltIns() { m_nBuiltIns = m_nCount; }

    int Count() const { return m_nCount; }
    const cCompilerDictionaryEntry& Entry(int i) const { return m_CompilerDictionaryArr[i]; }

    int32_t ResourceNum[rtTotal] = {};

private:
    int32_t m_nCount = 0;
    int32_t m_nBuiltIns = kMaxEntries;
    cCompilerDictionaryEntry m_CompilerDictionaryArr[kMaxEntries];
};
