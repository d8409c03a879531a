/*
 * Maps SDL key codes to virtual keys and back. Letters and digits are handled by arithmetic, and
 * every other key goes through keyTable. fromKeycode scans the table by SDL key; isHeldBySdl scans
 * it by virtual key, so one virtual key can be held through any of several SDL keys.
 * typedCharacter works on virtual keys alone and ignores the table.
 */
#include "platform/window/VirtualKeys.h"

#include "platform/window/Messages.h"

#include <SDL.h>

#include <utility>

namespace {

/// Keys other than letters and digits, with their virtual keys.
constexpr std::pair<SDL_Keycode, int> keyTable[] = {
    {SDLK_BACKSPACE, VK_BACK}, {SDLK_TAB, VK_TAB},      {SDLK_RETURN, VK_RETURN}, {SDLK_KP_ENTER, VK_RETURN},
    {SDLK_LSHIFT, VK_SHIFT},   {SDLK_RSHIFT, VK_SHIFT}, {SDLK_LCTRL, VK_CONTROL}, {SDLK_RCTRL, VK_CONTROL},
    {SDLK_LALT, VK_MENU},      {SDLK_RALT, VK_MENU},    {SDLK_PAUSE, VK_PAUSE},   {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_ESCAPE, VK_ESCAPE},  {SDLK_SPACE, VK_SPACE},  {SDLK_PAGEUP, VK_PRIOR},  {SDLK_PAGEDOWN, VK_NEXT},
    {SDLK_END, VK_END},        {SDLK_HOME, VK_HOME},    {SDLK_LEFT, VK_LEFT},     {SDLK_UP, VK_UP},
    {SDLK_RIGHT, VK_RIGHT},    {SDLK_DOWN, VK_DOWN},    {SDLK_INSERT, VK_INSERT}, {SDLK_DELETE, VK_DELETE},
    {SDLK_KP_0, VK_NUMPAD0},   {SDLK_KP_1, VK_NUMPAD1}, {SDLK_KP_2, VK_NUMPAD2},  {SDLK_KP_3, VK_NUMPAD3},
    {SDLK_KP_4, VK_NUMPAD4},   {SDLK_KP_5, VK_NUMPAD5}, {SDLK_KP_6, VK_NUMPAD6},  {SDLK_KP_7, VK_NUMPAD7},
    {SDLK_KP_8, VK_NUMPAD8},   {SDLK_KP_9, VK_NUMPAD9}, {SDLK_F1, VK_F1},         {SDLK_F2, VK_F2},
    {SDLK_F3, VK_F3},          {SDLK_F4, VK_F4},        {SDLK_F5, VK_F5},         {SDLK_F6, VK_F6},
    {SDLK_F7, VK_F7},          {SDLK_F8, VK_F8},        {SDLK_F9, VK_F9},         {SDLK_F10, VK_F10},
    {SDLK_F11, VK_F11},        {SDLK_F12, VK_F12},
};

bool isLetter(int virtualKey) {
    return virtualKey >= 'A' && virtualKey <= 'Z';
}
bool isDigit(int virtualKey) {
    return virtualKey >= '0' && virtualKey <= '9';
}

// The key code becomes a scancode through SDL's current layout; an unknown scancode, or one beyond
// SDL's state array, reads as not held.
bool keycodeHeld(SDL_Keycode keycode, const Uint8* state, int count) {
    const SDL_Scancode scancode = SDL_GetScancodeFromKey(keycode);
    return scancode != SDL_SCANCODE_UNKNOWN && scancode < count && state[scancode] != 0;
}

} // namespace

int VirtualKeys::fromKeycode(std::int32_t keycode) {
    // SDL's letter key codes are lower-case ASCII, so SDLK_q gives 'A' plus 16, 'Q'.
    if (keycode >= SDLK_a && keycode <= SDLK_z) {
        return 'A' + (keycode - SDLK_a);
    }
    if (keycode >= SDLK_0 && keycode <= SDLK_9) {
        // Digit key codes already equal ASCII '0'-'9', the same as their virtual keys.
        return keycode;
    }
    // A linear scan that returns the first match; both Enter keys give VK_RETURN.
    for (const auto& [sdlKey, virtualKey] : keyTable) {
        if (sdlKey == keycode) {
            return virtualKey;
        }
    }
    return 0;
}

bool VirtualKeys::isHeldBySdl(int virtualKey) {
    if (virtualKey == VK_LBUTTON || virtualKey == VK_RBUTTON || virtualKey == VK_MBUTTON) {
        // Mouse state is read only once video is initialised; before that every button reads as
        // up.
        if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
            return false;
        }
        const Uint32 buttons = SDL_GetMouseState(nullptr, nullptr);
        const int button = virtualKey == VK_LBUTTON   ? SDL_BUTTON_LEFT
                           : virtualKey == VK_RBUTTON ? SDL_BUTTON_RIGHT
                                                      : SDL_BUTTON_MIDDLE;
        return (buttons & SDL_BUTTON(button)) != 0;
    }
    int count = 0;
    const Uint8* state = SDL_GetKeyboardState(&count);
    if (state == nullptr) {
        return false;
    }
    if (isLetter(virtualKey)) {
        // The letter goes back to SDL's lower-case key code, so 'Q' checks SDLK_q.
        return keycodeHeld(SDLK_a + (virtualKey - 'A'), state, count);
    }
    if (isDigit(virtualKey)) {
        return keycodeHeld(virtualKey, state, count);
    }
    // Returns true if any SDL key mapped to the virtual key is held, so VK_SHIFT reads as down
    // with either Shift key.
    for (const auto& [sdlKey, mapped] : keyTable) {
        if (mapped == virtualKey && keycodeHeld(sdlKey, state, count)) {
            return true;
        }
    }
    return false;
}

char VirtualKeys::typedCharacter(int virtualKey, bool shift, bool capsLock) {
    if (isLetter(virtualKey)) {
        // Upper case when exactly one of Shift and Caps Lock is on; Shift with Caps Lock types
        // 'a'.
        return static_cast<char>(shift != capsLock ? virtualKey : virtualKey - 'A' + 'a');
    }
    if (isDigit(virtualKey)) {
        static constexpr char shifted[] = ")!@#$%^&*(";
        // The table is indexed by the digit, so a shifted '2' types '@'.
        return shift ? shifted[virtualKey - '0'] : static_cast<char>(virtualKey);
    }
    if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_NUMPAD9) {
        // Keypad digits type their digit whatever Shift says.
        return static_cast<char>('0' + (virtualKey - VK_NUMPAD0));
    }
    switch (virtualKey) {
    case VK_SPACE:
        return ' ';
    case VK_RETURN:
        return '\r';
    case VK_ESCAPE:
        return 0x1B;
    case VK_BACK:
        return '\b';
    case VK_TAB:
        return '\t';
    default:
        return 0;
    }
}
