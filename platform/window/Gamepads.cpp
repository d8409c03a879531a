/*
 * Keeps one process-wide record of the open SDL game controllers, fed by event batches and read by
 * polls. HandleEvents opens pads on added events, closes them on removed ones, and routes button
 * and axis events through follow. follow updates each pad's held mask and stick, and records every
 * change into the shared pressed and released masks. Poll merges all pads, takes the stick leaning
 * furthest and clears those masks, so each press is reported once. Start and Stop count users: the
 * first Start initialises the subsystem, and the last Stop closes every pad and resets the record.
 */
#include "platform/window/Gamepads.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

/// A trigger counts as pressed past this fraction of its travel and as released below the
/// second, so a trigger resting near the first does not flicker.
constexpr float kTriggerPress = 0.5f;
// Between the two thresholds the trigger keeps its state: rising from rest to 0.4 stays released,
// falling from 0.6 to 0.4 stays held.
constexpr float kTriggerRelease = 0.3f;

/// One open pad and what its events said.
struct Pad {
    // Opened by open and closed only by close or Stop.
    SDL_GameController* controller = nullptr;
    // SDL's instance id, by which button, axis and removed events name the pad; -1 until opened.
    SDL_JoystickID instance = -1;
    // GamepadBit mask of the buttons and triggers this pad holds now.
    std::uint32_t held = 0;
    float stickX = 0;
    float stickY = 0;
};

// Shared by every function here; pressed and released gather changes from all pads until Poll
// clears them.
struct State {
    int users = 0; ///< Starts not yet matched by a Stop
    std::vector<Pad> pads;
    std::uint32_t pressed = 0;
    std::uint32_t released = 0;
};

State& state() {
    static State instance;
    return instance;
}

// Linear search; null for an instance that was never opened or is already closed.
Pad* find(SDL_JoystickID instance) {
    for (Pad& pad : state().pads) {
        if (pad.instance == instance) {
            return &pad;
        }
    }
    return nullptr;
}

/// Our button of an SDL button; false for the buttons the game has no use for (paddles, misc).
bool buttonOf(Uint8 sdlButton, GamepadButton* button) {
    // Paddles and the misc button are numbered after DPAD_RIGHT in SDL, so this one comparison
    // drops them.
    if (sdlButton > SDL_CONTROLLER_BUTTON_DPAD_RIGHT) {
        return false;
    }
    // SDL numbers A .. DPAD_RIGHT in the order of GamepadButton.
    *button = static_cast<GamepadButton>(sdlButton);
    return true;
}

void setHeld(Pad& pad, GamepadButton button, bool down) {
    const std::uint32_t bit = GamepadBit(button);
    // A repeated down, or a trigger moving within its held range, changes nothing and does not set
    // pressed again.
    if (down == ((pad.held & bit) != 0)) {
        return;
    }
    if (down) {
        pad.held |= bit;
        // A down and an up before the next Poll set both the pressed and the released bit.
        state().pressed |= bit;
    } else {
        pad.held &= ~bit;
        state().released |= bit;
    }
}

/// An axis value -32768..32767 as -1..1.
float unit(Sint16 value) {
    // Dividing by 32767 puts 32767 at 1 and -32768 just below -1, which max clamps to -1; triggers
    // give 0..1.
    return std::max(-1.0f, static_cast<float>(value) / 32767.0f);
}

void open(int deviceIndex) {
    // Added events carry a device index, so the pad's instance id is looked up from it to spot a
    // pad already open.
    if (find(SDL_JoystickGetDeviceInstanceID(deviceIndex)) != nullptr) {
        return; // Start and the added event both report a pad plugged in before Start
    }
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) {
        return;
    }
    Pad pad;
    pad.controller = controller;
    // Later events name the pad by this instance id, not by the device index used to open it.
    pad.instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    state().pads.push_back(pad);
}

void close(SDL_JoystickID instance) {
    std::vector<Pad>& pads = state().pads;
    const auto gone = std::find_if(pads.begin(), pads.end(),
                                   [instance](const Pad& pad) { return pad.instance == instance; });
    if (gone == pads.end()) {
        return;
    }
    SDL_GameControllerClose(gone->controller);
    pads.erase(gone);
}

void follow(const SDL_Event& event) {
    switch (event.type) {
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
        Pad* pad = find(event.cbutton.which);
        GamepadButton button{};
        if (pad != nullptr && buttonOf(event.cbutton.button, &button)) {
            setHeld(*pad, button, event.type == SDL_CONTROLLERBUTTONDOWN);
        }
        break;
    }
    case SDL_CONTROLLERAXISMOTION: {
        Pad* pad = find(event.caxis.which);
        if (pad == nullptr) {
            break;
        }
        const float value = unit(event.caxis.value);
        switch (event.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            pad->stickX = value;
            break;
        case SDL_CONTROLLER_AXIS_LEFTY:
            pad->stickY = value;
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT: {
            const GamepadButton trigger = event.caxis.axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT
                                              ? GamepadButton::LeftTrigger
                                              : GamepadButton::RightTrigger;
            if (value > kTriggerPress) {
                setHeld(*pad, trigger, true);
            } else if (value < kTriggerRelease) {
                setHeld(*pad, trigger, false);
            }
            break;
        }
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
}

} // namespace

bool Gamepads::Start(std::string* message) {
    // Only the first user initialises SDL; on failure the count stays unchanged.
    if (state().users == 0 && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        *message = std::string("game controllers are not available: ") + SDL_GetError();
        return false;
    }
    ++state().users;
    return true;
}

void Gamepads::Stop() {
    // A Stop with no users does nothing; only the Stop that brings the count to zero tears down.
    if (state().users == 0 || --state().users > 0) {
        return;
    }
    for (const Pad& pad : state().pads) {
        SDL_GameControllerClose(pad.controller);
    }
    // Resets pads, masks and the user count to their defaults after every controller is closed.
    state() = State{};
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Gamepads::HandleEvents(const SDL_Event* events, std::size_t count) {
    if (state().users == 0) {
        return;
    }
    // SDL puts a pulled-out pad's buttons and axes back to rest in the batch that removes it.
    std::set<SDL_JoystickID> removed;
    // A first pass gathers the pads removed anywhere in the batch, so their button and axis events
    // are skipped even when they come before the removal.
    for (std::size_t i = 0; i < count; ++i) {
        if (events[i].type == SDL_CONTROLLERDEVICEREMOVED) {
            removed.insert(events[i].cdevice.which);
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        const SDL_Event& event = events[i];
        switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED:
            // For an added event which is a device index; for a removed event it is an instance
            // id, as open and close expect.
            open(event.cdevice.which);
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            close(event.cdevice.which);
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (removed.count(event.cbutton.which) == 0) {
                follow(event);
            }
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (removed.count(event.caxis.which) == 0) {
                follow(event);
            }
            break;
        default:
            break;
        }
    }
}

GamepadState Gamepads::Poll() {
    GamepadState polled;
    polled.pads = static_cast<int>(state().pads.size());
    float lean = 0;
    for (const Pad& pad : state().pads) {
        polled.held |= pad.held;
        // Lean is the stick's length: a pad at (0.6, 0.6), about 0.85, beats one at (0.8, 0); ties
        // keep the earlier pad, and with every stick at rest the result stays 0.
        const float padLean = std::hypot(pad.stickX, pad.stickY);
        if (padLean > lean) {
            lean = padLean;
            polled.stickX = pad.stickX;
            polled.stickY = pad.stickY;
        }
    }
    // Reading clears the masks, so a second Poll without new events reports nothing pressed or
    // released.
    polled.pressed = state().pressed;
    polled.released = state().released;
    state().pressed = 0;
    state().released = 0;
    return polled;
}

std::vector<std::string> Gamepads::Names() {
    std::vector<std::string> names;
    for (const Pad& pad : state().pads) {
        const char* name = SDL_GameControllerName(pad.controller);
        // Falls back to a generic name when SDL gives none.
        names.emplace_back(name != nullptr ? name : "game controller");
    }
    return names;
}
