#pragma once
// A visible 700 by 575 test window whose procedure records every message it receives, over an
// empty message queue.
#include "platform/window/Window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <vector>

class WindowFixture : public ::testing::Test {
protected:
    static constexpr const char* className = "Olmadra Test Window";
    static constexpr int clientWidth = 700;
    static constexpr int clientHeight = 575;

    /// Messages the test window's procedure received, in order.
    static std::vector<Message>& received() {
        static std::vector<Message> messages;
        return messages;
    }

    /// Records the message, then gives the default handling.
    static LRESULT recordingProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        received().push_back(Message{window, message, wParam, lParam});
        return DefWindowProcA(window, message, wParam, lParam);
    }

    void SetUp() override {
        const VideoStatus video = InitVideo();
        ASSERT_EQ(video.result, S_OK) << video.message;
        WNDCLASSA windowClass;
        windowClass.lpfnWndProc = &recordingProcedure;
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        windowClass.hIcon = LoadIconA(nullptr, IDI_OLMADRA);
        windowClass.lpszClassName = className;
        ASSERT_NE(RegisterClassA(&windowClass), 0);
        received().clear();
        window =
            CreateWindowExA(0, className, "test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT,
                            CW_USEDEFAULT, clientWidth, clientHeight, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(window, nullptr);
        creationMessages = received();
        drain();
    }

    void TearDown() override {
        if (IsWindow(window)) {
            DestroyWindow(window);
        }
        MessageQueue::instance().clear();
        ClearAsyncKeyStateOverrides();
        SetMessageBoxHook({});
    }

    /// Drops every pending SDL event and queued message, and forgets what the procedure got.
    void drain() {
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        }
        received().clear();
    }

    /// Takes every message now waiting, SDL events translated first.
    std::vector<Message> takeAll() {
        std::vector<Message> taken;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            taken.push_back(message);
        }
        return taken;
    }

    /// Queues a key event on SDL's queue, as the keyboard would.
    void pushKey(SDL_Keycode key, bool down, bool repeat = false, Uint16 modifiers = KMOD_NONE) {
        SDL_Event event{};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.windowID = SDL_GetWindowID(window->sdlWindow());
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.sym = key;
        event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
        event.key.keysym.mod = modifiers;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    /// Queues a window event on SDL's queue.
    void pushWindowEvent(SDL_WindowEventID id, int data1 = 0, int data2 = 0) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = SDL_GetWindowID(window->sdlWindow());
        event.window.event = static_cast<Uint8>(id);
        event.window.data1 = data1;
        event.window.data2 = data2;
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    HWND window = nullptr;
    std::vector<Message> creationMessages;
};
