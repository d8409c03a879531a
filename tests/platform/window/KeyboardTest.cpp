/*
 * Checks the key state emulation: every key reads as up unless a test override holds it, and
 * overrides can be set, lifted one at a time or cleared all at once.
 */
#include "platform/window/Keyboard.h"

#include "WindowFixture.h"

namespace {

using KeyboardTest = WindowFixture;

TEST_F(KeyboardTest, OverrideHoldsAndReleasesAKey) {
    EXPECT_EQ(GetAsyncKeyState('1'), 0) << "no key is held on a keyboard nobody touches";
    OverrideAsyncKeyState('1', true);
    EXPECT_NE(GetAsyncKeyState('1') & 0x8000, 0);
    // GetAsyncKeyState returns a 16-bit value, so the 0x8000 bit makes it negative.
    EXPECT_LT(GetAsyncKeyState('1'), 0) << "the held bit is the sign bit, as callers test it";
    EXPECT_EQ(GetAsyncKeyState('2'), 0);
    OverrideAsyncKeyState('1', false);
    EXPECT_EQ(GetAsyncKeyState('1'), 0);
    OverrideAsyncKeyState(VK_SPACE, true);
    ClearAsyncKeyStateOverrides();
    EXPECT_EQ(GetAsyncKeyState(VK_SPACE), 0);
}

TEST_F(KeyboardTest, UnheldKeysAndButtonsReadAsUp) {
    for (int key : {static_cast<int>('A'), VK_NEXT, VK_MENU, VK_NUMPAD5, VK_LBUTTON, VK_RBUTTON, 0xFF}) {
        EXPECT_EQ(GetAsyncKeyState(key), 0) << key;
    }
}

} // namespace
