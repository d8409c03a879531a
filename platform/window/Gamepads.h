#pragma once
// Game controllers over SDL's game controller API: every pad SDL recognises is opened when it is
// plugged in (or found at Start) and closed when it is pulled out; its buttons, triggers and left
// stick are followed from SDL's events, which the message pump hands over (SdlEventTranslator).
// The program polls what all pads together did, as it polls the keyboard. One thread: the one
// that pumps the messages.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

union SDL_Event;

/// Buttons of a game controller in SDL's layout (A the lowest face button, B the right one), the
/// two triggers counting as buttons held while pressed past half-way.
enum class GamepadButton : std::uint8_t {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    LeftTrigger,
    RightTrigger,
};

/// The bit of a button in GamepadState's masks.
constexpr std::uint32_t GamepadBit(GamepadButton button) {
    return 1u << static_cast<unsigned>(button);
}

/// What the pads did, all of them together, as one Poll sees it.
struct GamepadState {
    int pads = 0;              ///< game controllers open
    std::uint32_t held = 0;    ///< buttons held on some pad
    std::uint32_t pressed = 0; ///< buttons that went down since the previous Poll (held or not now)
    std::uint32_t released =
        0;            ///< buttons that went up since the previous Poll; a pad pulled out releases nothing
    float stickX = 0; ///< left stick of the pad leaning furthest, -1 (left) .. 1 (right)
    float stickY = 0; ///< the same stick, -1 (up) .. 1 (down)
};

class Gamepads {
public:
    /// Starts SDL's game controller subsystem for one more user; the pads plugged in already are
    /// opened at the next pump. True when it runs; false with *message saying why (no user added).
    static bool Start(std::string* message);
    /// Ends one user's Start; the last closes every pad and stops the subsystem. Nothing without a user.
    static void Stop();

    /// Takes the controller events out of a batch the pump read (others are left alone): opens
    /// added pads, closes removed ones and follows buttons, triggers and sticks. The events SDL
    /// makes up for a pad that is pulled out (every button and axis back to rest) are dropped with
    /// it, so pulling out a pad whose trigger is held releases nothing.
    static void HandleEvents(const SDL_Event* events, std::size_t count);

    /// The pads' state now, and what went down and up since the previous call.
    static GamepadState Poll();
    /// The names of the open pads, in the order they were opened.
    static std::vector<std::string> Names();
};
