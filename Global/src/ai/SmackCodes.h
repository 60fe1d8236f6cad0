// The decision-script byte code: the opcodes and the condition codes of an
// if, shared by the interpreter and the tools that write script images.
#pragma once

namespace smack {

enum tOpcode : unsigned {
    OP_DEST = 0x00,
    OP_SKIP2 = 0x02,
    OP_SKIP3 = 0x03,
    OP_END = 0x05,
    OP_CALL = 0x06,
    OP_JUMP = 0x07,
    OP_IF = 0x08,
    OP_IFNOT = 0x09,
    OP_LEAF = 0x0A,
    OP_WAIT_AT = 0x0B,
    OP_SWITCH_PLAY = 0x0D,
    OP_SWITCH_POSITION = 0x0E,
    OP_RANDOM2 = 0x10,
    OP_RANDOM3 = 0x11,
    OP_RANDOM4 = 0x12,
    OP_RETURN = 0x13,
    OP_NOP = 0x14,
    OP_IDEAS = 0x15,
    OP_ATTACK_TARGET = 0x16,
    OP_BLOCK_CLOCK = 0x17,
    OP_GUARD_TARGETS = 0x18,
    OP_PASS_TARGET = 0x19,
    OP_ONETIMER_TARGET = 0x1A,
    OP_DEST_MIRROR = 0x1B,
    OP_NOP_1C = 0x1C,
    OP_TIMED_IDEA = 0x1E,
    OP_WAIT_CLOCK = 0x1F,
    OP_SWITCH_PUCK_ZONE = 0x20,
    OP_WEIGHTED_IDEAS = 0x38,
};

enum tConditionCode : unsigned {
    CC_AWAY = 0x01,
    CC_CHANCE = 0x04,
    CC_PERCENT = 0x0F,
    CC_CARRIER_PRESSURE = 0x21,
    CC_PUCK_HOLDER = 0x22,
    CC_HOME = 0x23,
    CC_HAS_PUCK = 0x24,
    CC_ZONE = 0x25,
    CC_NEAR = 0x26,
    CC_GOALIE_PULLED = 0x27,
    CC_POSITION = 0x28,
    CC_WRAPAROUND = 0x29,
    CC_MATE_WAITING = 0x2A,
    CC_MATE_ACTIVE = 0x2B,
    CC_MATE_SUPER_ACTIVE = 0x2C,
    CC_MATE_DEACTIVE = 0x2D,
    CC_MATE_DOWN = 0x2E,
    CC_PRESSURE = 0x2F,
    CC_PUCK_ZONE = 0x30,
    CC_PUCK_SUBZONE = 0x31,
    CC_LAST_RECEIVER = 0x32,
    CC_ATTACKING_DOWN = 0x33,
    CC_ATTACKING_UP = 0x34,
    CC_NEVER = 0x35,
    CC_SKILL = 0x36,
    CC_CONSTRAINT = 0x37,
    CC_FIGHTER_BLOCKING = 0x39,
    CC_FIGHTER_DODGING = 0x3A,
    CC_FIGHTER_GRABBING = 0x3B,
    CC_FIGHTER_PUNCHING = 0x3C,
};

// The last byte of an idea or zone list carries this bit; the rest of the
// byte is the idea or zone.
constexpr unsigned LIST_END = 0x80;
constexpr unsigned LIST_VALUE = 0x7F;

}  // namespace smack
