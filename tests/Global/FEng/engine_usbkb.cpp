// The USB keyboard's messages through the engine: Enter straight to the
// game, Escape queued for the chat keyboard's package.
#include <gtest/gtest.h>

#include "psx2/src/platUtil/USBKeyboardFE.h"
#include "psx2/src/platUtil/USBKeyboardManager.h"
#include "tests/Global/FEng/engine_Fixture.h"

using namespace fetest;

TEST(EngineUsbKeyboard, MessagesTakeTheEnginesPaths)
{
    EngineTest t;
    FEPackage* chat = MakePackage("spn_chat_keyboard.fng");
    Respond(chat, "Pad_Back", {{FE_RespGameMessage, H("chat.closed"), 0, nullptr}});
    t.Push(chat, 0x1);
    tUSBKBFrontEnd* fe = USBKBDefaultFrontEnd();
    EXPECT_EQ(fe->HashUpper("evg_usbkb_accept"), H("EVG_USBKB_ACCEPT"));

    // No engine yet: nothing reaches the game.
    USBKBSetEngine(nullptr);
    fe->SendMessageToGame(H("evg_usbkb_accept"));
    fe->QueueMessage(H("Pad_Back"), "spn_chat_keyboard.fng");
    t.Frame();
    EXPECT_EQ(t.game.Count(Call::Game), 0u);

    USBKBSetEngine(&t.engine);
    fe->SendMessageToGame(H("evg_usbkb_accept"));
    EXPECT_EQ(t.game.Count(Call::Game, H("evg_usbkb_accept")), 1u);  // at once
    fe->QueueMessage(H("Pad_Back"), "SPN_CHAT_KEYBOARD.FNG");
    fe->QueueMessage(H("Pad_Back"), "not_loaded.fng");
    EXPECT_EQ(t.game.Count(Call::Game, H("chat.closed")), 0u);  // queued
    t.Frame();
    EXPECT_EQ(t.game.Count(Call::Game, H("chat.closed")), 1u);
    USBKBSetEngine(nullptr);
}
