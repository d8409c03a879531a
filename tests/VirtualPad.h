#pragma once
// A game controller for tests: one of SDL's virtual joysticks with the buttons and axes of a
// standard pad, which SDL's game controller API recognises by itself. Its state changes reach the
// program at the next event pump, as a real pad's do. Offscreen windows never have the keyboard
// focus, so the pads' events are let through without it (SDL ignores them otherwise).
#include <SDL.h>

#include <gtest/gtest.h>

class VirtualPad {
public:
    /// Starts SDL's game controllers for the test (kept up until ReleaseSdl).
    static void HoldSdl() {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    static void ReleaseSdl() { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); }

    VirtualPad() = default;
    VirtualPad(const VirtualPad&) = delete;
    VirtualPad& operator=(const VirtualPad&) = delete;
    ~VirtualPad() { Detach(); }

    /// Plugs the pad in under the name.
    void Attach(const char* name = "Olmadra Test Pad") {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
        desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
        desc.name = name;
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        joystick = SDL_JoystickOpen(index);
        ASSERT_NE(joystick, nullptr) << SDL_GetError();
        Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0.0f);
        Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 0.0f);
    }

    /// Pulls the pad out; nothing when it is not plugged in.
    void Detach() {
        if (!joystick)
            return;
        const SDL_JoystickID instance = SDL_JoystickInstanceID(joystick);
        SDL_JoystickClose(joystick);
        joystick = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == instance)
                SDL_JoystickDetachVirtual(i);
    }

    void Button(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick, button, down ? 1 : 0);
    }
    /// value -1..1 for a stick, 0 (at rest) .. 1 (pressed fully) for a trigger.
    void Axis(SDL_GameControllerAxis axis, float value) {
        // The controller API reads a trigger's whole joystick range -32768..32767 as 0..32767.
        const bool trigger =
            axis == SDL_CONTROLLER_AXIS_TRIGGERLEFT || axis == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
        const float raw = trigger ? value * 65535.0f - 32768.0f : value * 32767.0f;
        SDL_JoystickSetVirtualAxis(joystick, axis, static_cast<Sint16>(raw));
    }

private:
    SDL_Joystick* joystick = nullptr;
};
