#pragma once
// Translation between SDL's key codes and the virtual-key codes of our messages.
#include <cstdint>

/// The virtual-key map: letters and digits are their upper-case ASCII codes, numeric-keypad
/// digits VK_NUMPAD0-9 whatever Num Lock says, both Alt keys VK_MENU, both Shift keys VK_SHIFT,
/// both Control keys VK_CONTROL, keypad Enter VK_RETURN.
class VirtualKeys {
public:
    /// The virtual key of an SDL key code; 0 for a key that has none.
    static int fromKeycode(std::int32_t keycode);
    /// True while SDL's keyboard (or, for VK_LBUTTON/VK_RBUTTON/VK_MBUTTON, mouse) state holds
    /// any key of the virtual key down.
    static bool isHeldBySdl(int virtualKey);
    /// ASCII character a key-down of the virtual key types on a US layout; 0 when it types none.
    static char typedCharacter(int virtualKey, bool shift, bool capsLock);
};
