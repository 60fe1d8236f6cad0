// The keyboard's pad 0 in a window: the keys the README's table lists, with
// the X key on cross, which is what every prompt of the game names.
#include <gtest/gtest.h>

#include <SDL.h>

#include "host/iop/pad/PadHost.h"
#include "host/iop/pad/PadInternal.h"

namespace {

TEST(PadKeyboard, KeysPlayTheButtonsTheReadmeLists)
{
    const struct {
        SDL_Scancode key;
        uint16_t button;
    } cases[] = {
        {SDL_SCANCODE_X, PADHOST_CROSS},      {SDL_SCANCODE_C, PADHOST_CIRCLE},
        {SDL_SCANCODE_Z, PADHOST_SQUARE},     {SDL_SCANCODE_S, PADHOST_TRIANGLE},
        {SDL_SCANCODE_Q, PADHOST_L1},         {SDL_SCANCODE_W, PADHOST_R1},
        {SDL_SCANCODE_1, PADHOST_L2},         {SDL_SCANCODE_2, PADHOST_R2},
        {SDL_SCANCODE_V, PADHOST_L3},         {SDL_SCANCODE_B, PADHOST_R3},
        {SDL_SCANCODE_RETURN, PADHOST_START}, {SDL_SCANCODE_TAB, PADHOST_SELECT},
        {SDL_SCANCODE_UP, PADHOST_UP},        {SDL_SCANCODE_DOWN, PADHOST_DOWN},
        {SDL_SCANCODE_LEFT, PADHOST_LEFT},    {SDL_SCANCODE_RIGHT, PADHOST_RIGHT},
        // Square's old key.
        {SDL_SCANCODE_A, 0},
        // I J K L move the right stick, not a button.
        {SDL_SCANCODE_I, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(padSdlKeyButton(c.key), c.button) << SDL_GetScancodeName(c.key);
}

TEST(PadKeyboard, EveryButtonHasExactlyOneKey)
{
    int keysOf[16] = {};
    for (int key = 0; key < SDL_NUM_SCANCODES; ++key)
        if (uint16_t button = padSdlKeyButton(key))
            for (int bit = 0; bit < 16; ++bit)
                keysOf[bit] += (button >> bit) & 1;
    for (int bit = 0; bit < 16; ++bit)
        EXPECT_EQ(keysOf[bit], 1) << "button bit " << bit;
}

}  // namespace
