#pragma once
// Plays an input script into the message queue, frame by frame, in place of the keyboard and
// mouse.
#include "platform/window/Messages.h"
#include "replay/InputScript.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>

/// Feeds a script's events to a window as key and mouse messages (a close event as WM_CLOSE) and
/// holds the polled key states (GetAsyncKeyState) to what the script has pressed. While a player
/// exists the real keyboard and mouse are ignored: polling sees only the script, and Admit
/// refuses real input messages. Key messages carry WM_SYSKEYDOWN/WM_SYSKEYUP while alt is held,
/// as the window layer's own translation does.
class InputPlayer {
public:
    /// Takes the script; overrides every virtual key, mouse buttons included, to "up".
    explicit InputPlayer(InputScript script);
    /// Drops the key-state overrides: the keyboard decides again.
    ~InputPlayer();
    InputPlayer(const InputPlayer&) = delete;
    InputPlayer& operator=(const InputPlayer&) = delete;

    /// Queues the messages of every event due up to and including the frame, for the window
    /// (null: a thread message), and updates the polled key states. Call it before the frame's
    /// messages are dispatched, so they reach the game before that frame's update.
    void InjectFrame(std::uint32_t frame, HWND window);
    /// True for a message the game should handle: any non-input message, an input message this
    /// player queued (in order; queued messages passed over, such as key-downs the accelerator
    /// table took, are forgotten), or the character message translated from its key-down. False
    /// for input that came from the real keyboard or mouse.
    bool Admit(const Message& message);
    /// True once every event of the script has been queued.
    bool Finished() const { return next == script.Events().size(); }
    /// Frame of the last event; 0 for an empty script.
    std::uint32_t LastFrame() const;

private:
    Message MessageFor(const InputEvent& event, HWND window);
    void PressKey(int virtualKey, bool down);

    InputScript script;
    std::size_t next = 0;       ///< index of the first event not yet queued
    std::set<int> heldKeys;     ///< virtual keys the script holds down
    WPARAM buttons = 0;         ///< MK_ flags of the mouse buttons the script holds down
    int mouseX = 0;             ///< client position of the last mouse event
    int mouseY = 0;             ///< client position of the last mouse event
    std::deque<Message> queued; ///< input messages queued and not yet admitted, in order
    bool characterDue = false;  ///< the last admitted message was a queued key-down
};
