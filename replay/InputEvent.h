#pragma once
// One line of an input file: what the player does before the game updates a frame.
#include <cstdint>

/// What an input event does.
enum class InputAction : std::uint8_t {
    KeyDown,    ///< a key goes down (again while held: an auto-repeat)
    KeyUp,      ///< a key goes up
    Move,       ///< the mouse moves to (x, y)
    LeftDown,   ///< the left button goes down at (x, y)
    LeftUp,     ///< the left button goes up at (x, y)
    RightDown,  ///< the right button goes down at (x, y)
    RightUp,    ///< the right button goes up at (x, y)
    MiddleDown, ///< the middle button goes down at (x, y)
    MiddleUp,   ///< the middle button goes up at (x, y)
    Wheel,      ///< the wheel turns by notches (positive: away from the user)
    Close,      ///< the window is closed (WM_CLOSE): the run ends
};

/// One scripted event. Only the fields the action names carry meaning.
struct InputEvent {
    std::uint32_t frame = 0; ///< the event happens before this frame's update; 0 is the first
    InputAction action = InputAction::KeyDown; ///< what happens
    int key = 0;                               ///< virtual key of KeyDown and KeyUp
    int x = 0;                                 ///< client x in pixels of mouse moves and buttons
    int y = 0;                                 ///< client y in pixels of mouse moves and buttons
    int notches = 0;                           ///< wheel notches of Wheel, never 0

    bool operator==(const InputEvent&) const = default;
};
