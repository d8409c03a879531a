/*
 * Shows Win32-style message boxes. A hook installed through SetMessageBoxHook takes every box
 * first. Otherwise, when a display seems present, an SDL message box is built from the type's
 * button and icon bits. Failing that, the caption and text go to standard error and the first
 * button is returned. The hook sits in a mutex-guarded slot and is copied out before it is called,
 * so a hook can show boxes or replace itself without blocking on the lock.
 */
#include "platform/window/MessageBox.h"

#include "platform/window/Window.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

struct HookSlot {
    std::mutex lock;
    MessageBoxHook hook;
};

HookSlot& hookSlot() {
    static HookSlot slot;
    return slot;
}

/// The video driver in use, or the one SDL would pick by the environment.
const char* videoDriver() {
    // Once SDL video runs, its driver decides; before that only the SDL_VIDEODRIVER variable
    // hints, and null means no driver was named.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        return SDL_GetCurrentVideoDriver();
    }
    return std::getenv("SDL_VIDEODRIVER");
}

bool hasDisplay() {
    const char* driver = videoDriver();
    // The offscreen and dummy drivers show nothing, whatever DISPLAY says.
    if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        return false;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    // An empty DISPLAY or WAYLAND_DISPLAY counts as absent.
    return (x11 != nullptr && x11[0] != '\0') || (wayland != nullptr && wayland[0] != '\0');
}

struct Button {
    int id;
    const char* label;
};

std::vector<Button> buttonsOf(UINT type) {
    // Unknown button bits, MB_OK among them, give a single OK.
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_YESNOCANCEL:
        return {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO:
        return {{IDYES, "Yes"}, {IDNO, "No"}};
    default:
        return {{IDOK, "OK"}};
    }
}

Uint32 sdlFlags(UINT type) {
    // MB_ICONQUESTION and MB_ICONINFORMATION both show as information.
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING:
        return SDL_MESSAGEBOX_WARNING;
    default:
        return SDL_MESSAGEBOX_INFORMATION;
    }
}

bool showWithSdl(HWND owner, const char* caption, const char* text, UINT type, int* pressed) {
    const std::vector<Button> buttons = buttonsOf(type);
    std::vector<SDL_MessageBoxButtonData> data;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        Uint32 flags = 0;
        // Enter picks the first button, OK or Yes.
        if (i == 0) {
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        }
        // Escape picks Cancel, or the only button; a Yes/No box has no Escape button.
        if (buttons[i].id == IDCANCEL || (buttons.size() == 1)) {
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        }
        data.push_back(SDL_MessageBoxButtonData{flags, buttons[i].id, buttons[i].label});
    }
    // Only a live window becomes the parent.
    SDL_Window* parent = Window::isLive(owner) ? owner->sdlWindow() : nullptr;
    const SDL_MessageBoxData box{sdlFlags(type), parent, caption, text, static_cast<int>(data.size()),
                                 data.data(),    nullptr};
    int id = -1;
    if (SDL_ShowMessageBox(&box, &id) != 0) {
        return false;
    }
    *pressed =
        id >= 0 ? id : (buttons.size() > 1 && buttons.back().id == IDCANCEL ? IDCANCEL : buttons[0].id);
    return true;
}

} // namespace

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
    const char* body = text != nullptr ? text : "";
    const char* title = caption != nullptr ? caption : "";
    MessageBoxHook hook;
    {
        std::lock_guard<std::mutex> guard(hookSlot().lock);
        // Copied under the lock and called outside it.
        hook = hookSlot().hook;
    }
    if (hook) {
        return hook(title, body, type);
    }
    int pressed = IDOK;
    if (hasDisplay() && showWithSdl(owner, title, body, type, &pressed)) {
        return pressed;
    }
    std::fprintf(stderr, "[%s] %s\n", title, body);
    std::fflush(stderr);
    // IDOK or IDYES, as buttonsOf lists it first.
    return buttonsOf(type).front().id;
}

MessageBoxHook SetMessageBoxHook(MessageBoxHook hook) {
    std::lock_guard<std::mutex> guard(hookSlot().lock);
    MessageBoxHook previous = std::move(hookSlot().hook);
    hookSlot().hook = std::move(hook);
    return previous;
}
