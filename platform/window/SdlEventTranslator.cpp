/*
 * Drains SDL's event queue on each pump call and turns the events into Messages pushed onto
 * MessageQueue. Each pump call first posts WM_CLOSE for a pending quit signal. It then gathers
 * every waiting event into one vector, gives them all to Gamepads, marks the releases next to a
 * focus loss, and translates the rest in order; a window event may consume the event after it. One
 * static MouseState records the last window, client position and held buttons. Motion and button
 * events write it; the wheel translation, lastMouse, setLastMouse and forgetWindow read or reset
 * it.
 */
#include "platform/window/SdlEventTranslator.h"

#include "platform/window/Gamepads.h"
#include "platform/window/MessageQueue.h"
#include "platform/window/QuitSignals.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"

#include <SDL.h>

#include <vector>

namespace {

/// Code of the user event that only wakes a waiting thread.
constexpr Sint32 wakeupCode = 0x4F4C4D41;

/// Where the mouse was last seen, and which buttons were held.
struct MouseState {
    // Window of the last motion or button event, or the one given to setLastMouse; null at first
    // and after forgetWindow clears it.
    HWND window = nullptr;
    POINT client;
    // MK_* button flags only, never MK_SHIFT or MK_CONTROL, which are added fresh to each posted
    // message instead.
    WPARAM buttons = 0;
};

// A function-local static, built on first use and shared by the translators and the public
// accessors.
MouseState& mouse() {
    static MouseState state;
    return state;
}

void post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MessageQueue::instance().push(Message{window, message, wParam, lParam});
}

// Reads SDL's modifier state at translation time, not as it was when the event happened; there is
// no MK_ flag for Alt, so Alt is not reported here.
WPARAM modifierFlags() {
    const SDL_Keymod mods = SDL_GetModState();
    WPARAM flags = 0;
    if ((mods & KMOD_SHIFT) != 0) {
        flags |= MK_SHIFT;
    }
    if ((mods & KMOD_CTRL) != 0) {
        flags |= MK_CONTROL;
    }
    return flags;
}

// Buttons other than these three give 0, which translateButton takes as a reason to drop the
// event.
WPARAM buttonFlag(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT:
        return MK_LBUTTON;
    case SDL_BUTTON_RIGHT:
        return MK_RBUTTON;
    case SDL_BUTTON_MIDDLE:
        return MK_MBUTTON;
    default:
        return 0;
    }
}

// For example, SDL's mask with left and middle held becomes MK_LBUTTON | MK_MBUTTON = 0x11.
WPARAM buttonFlags(Uint32 sdlButtonMask) {
    WPARAM flags = 0;
    for (Uint8 button : {SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE}) {
        if ((sdlButtonMask & SDL_BUTTON(button)) != 0) {
            flags |= buttonFlag(button);
        }
    }
    return flags;
}

/// The window an input event names; events of no known window go to the foreground window.
HWND inputWindow(Uint32 windowId) {
    if (Window* window = Window::fromSdlId(windowId)) {
        return window;
    }
    // This can be null too; translateKey and translateWheel then drop the event.
    return GetForegroundWindow();
}

void translateKey(const SDL_KeyboardEvent& key) {
    const int virtualKey = VirtualKeys::fromKeycode(key.keysym.sym);
    HWND window = inputWindow(key.windowID);
    // Keys with no virtual key, such as those absent from VirtualKeys' map, produce no message.
    if (virtualKey == 0 || window == nullptr) {
        return;
    }
    const bool down = key.type == SDL_KEYDOWN;
    // The key itself counting as Alt keeps a bare Alt release a WM_SYSKEYUP, even though SDL's
    // modifiers no longer show Alt by then.
    const bool alt = (key.keysym.mod & KMOD_ALT) != 0 || virtualKey == VK_MENU;
    const bool control = (key.keysym.mod & KMOD_CTRL) != 0;
    // Control with Alt gives plain WM_KEYDOWN/WM_KEYUP, though bit 29 is still set below.
    const bool system = alt && !control;
    // For example, pressing A (SDL scancode 4) gives 0x00040001; its release adds bits 30 and 31,
    // giving 0xC0040001.
    std::uint32_t bits = 1u | ((static_cast<std::uint32_t>(key.keysym.scancode) & 0xFFu) << 16);
    if (alt) {
        bits |= 1u << 29;
    }
    if (key.repeat != 0 || !down) {
        bits |= 1u << 30;
    }
    if (!down) {
        bits |= 1u << 31;
    }
    const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    post(window, message, static_cast<WPARAM>(virtualKey), static_cast<LPARAM>(bits));
}

// The hit-test word is always HTCLIENT; for a left press, lParam is MAKELPARAM(1, 0x0201) =
// 0x02010001.
void postSetCursor(HWND window, UINT mouseMessage) {
    post(window, WM_SETCURSOR, reinterpret_cast<WPARAM>(window),
         MAKELPARAM(static_cast<int>(HTCLIENT), static_cast<int>(mouseMessage)));
}

void translateMotion(const SDL_MouseMotionEvent& motion) {
    HWND window = Window::fromSdlId(motion.windowID);
    // Unlike keys and the wheel, motion over no known window is dropped rather than sent to the
    // foreground window.
    if (window == nullptr) {
        return;
    }
    mouse().window = window;
    mouse().client = POINT{motion.x, motion.y};
    // The held buttons are rebuilt from SDL's own mask on every move, so any press or release that
    // never reached translateButton stops counting here.
    mouse().buttons = buttonFlags(motion.state);
    postSetCursor(window, WM_MOUSEMOVE);
    post(window, WM_MOUSEMOVE, mouse().buttons | modifierFlags(), MAKELPARAM(motion.x, motion.y));
}

void translateButton(const SDL_MouseButtonEvent& button) {
    HWND window = Window::fromSdlId(button.windowID);
    const WPARAM flag = buttonFlag(button.button);
    if (window == nullptr || flag == 0) {
        return;
    }
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    mouse().window = window;
    mouse().client = POINT{button.x, button.y};
    // Buttons are updated one at a time here, unlike the full rebuild on motion.
    mouse().buttons = down ? (mouse().buttons | flag) : (mouse().buttons & ~flag);
    UINT message = 0;
    if (flag == MK_LBUTTON) {
        message = down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    } else if (flag == MK_RBUTTON) {
        message = down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    } else {
        message = down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    }
    if (down) {
        postSetCursor(window, message);
    }
    post(window, message, mouse().buttons | modifierFlags(), MAKELPARAM(button.x, button.y));
}

void translateWheel(const SDL_MouseWheelEvent& wheel) {
    HWND window = inputWindow(wheel.windowID);
    // With a flipped direction SDL's y is negated, so a positive count keeps one meaning; a purely
    // horizontal scroll (y of 0) is dropped below.
    const int notches = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
    if (window == nullptr || notches == 0) {
        return;
    }
    // The last client position is used only if it was seen in this same window; otherwise the
    // client origin is converted instead.
    POINT screen = mouse().window == window ? mouse().client : POINT{};
    ClientToScreen(window, &screen);
    // For example, two notches toward the user (-2) put -240 in the high word, 0xFF10, so wParam
    // is 0xFF100000 with nothing held.
    post(window, WM_MOUSEWHEEL,
         MAKEWPARAM(static_cast<int>(mouse().buttons | modifierFlags()), notches * WHEEL_DELTA),
         MAKELPARAM(screen.x, screen.y));
}

WPARAM sizeState(HWND window) {
    const Uint32 flags = SDL_GetWindowFlags(window->sdlWindow());
    // Minimised is tested first, so a window whose flags show both minimised and maximised reports
    // SIZE_MINIMIZED.
    if ((flags & SDL_WINDOW_MINIMIZED) != 0) {
        return SIZE_MINIMIZED;
    }
    if ((flags & SDL_WINDOW_MAXIMIZED) != 0) {
        return SIZE_MAXIMIZED;
    }
    return SIZE_RESTORED;
}

void postSize(HWND window, WPARAM state, int width, int height) {
    // A minimised window carries lParam 0; a restored 800x600 one carries MAKELPARAM(800, 600) =
    // 0x02580320.
    post(window, WM_SIZE, state, state == SIZE_MINIMIZED ? 0 : MAKELPARAM(width, height));
}

/// A size change: the user's (dragging the border, while restored and windowed) arrives as a
/// whole size-move; any other as WM_SIZE alone.
void translateSizeChange(HWND window, int width, int height, bool byUser) {
    const WPARAM state = sizeState(window);
    const bool fullscreen = (SDL_GetWindowFlags(window->sdlWindow()) & SDL_WINDOW_FULLSCREEN) != 0;
    // A size for which isProgramSize is true gets WM_SIZE alone even when SDL paired it with
    // RESIZED, and so does any change while fullscreen, minimised or maximised.
    if (byUser && state == SIZE_RESTORED && !fullscreen && !window->isProgramSize(width, height)) {
        post(window, WM_ENTERSIZEMOVE, 0, 0);
        postSize(window, state, width, height);
        post(window, WM_EXITSIZEMOVE, 0, 0);
    } else {
        postSize(window, state, width, height);
    }
}

/// Translates a window event; returns how many following events it consumed.
int translateWindowEvent(const std::vector<SDL_Event>& events, std::size_t index) {
    const SDL_WindowEvent& event = events[index].window;
    HWND window = Window::fromSdlId(event.windowID);
    if (window == nullptr) {
        return 0;
    }
    // The current size is taken from SDL for the minimise, maximise and restore cases, which carry
    // none; size changes use the event's own data1 and data2.
    int width = 0;
    int height = 0;
    SDL_GetWindowSize(window->sdlWindow(), &width, &height);
    switch (event.event) {
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
        // SDL reports a change made outside the program as SIZE_CHANGED followed by RESIZED.
        const bool pairedWithResized = index + 1 < events.size() &&
                                       events[index + 1].type == SDL_WINDOWEVENT &&
                                       events[index + 1].window.event == SDL_WINDOWEVENT_RESIZED &&
                                       events[index + 1].window.windowID == event.windowID;
        translateSizeChange(window, event.data1, event.data2, pairedWithResized);
        // Returning 1 makes pump skip the paired RESIZED, so one user drag gives one size-move
        // group rather than two.
        return pairedWithResized ? 1 : 0;
    }
    // A RESIZED that was not consumed after SIZE_CHANGED is still taken as the user's change.
    case SDL_WINDOWEVENT_RESIZED:
        translateSizeChange(window, event.data1, event.data2, true);
        return 0;
    case SDL_WINDOWEVENT_MINIMIZED:
        postSize(window, SIZE_MINIMIZED, width, height);
        return 0;
    case SDL_WINDOWEVENT_MAXIMIZED:
        postSize(window, SIZE_MAXIMIZED, width, height);
        return 0;
    case SDL_WINDOWEVENT_RESTORED:
        postSize(window, SIZE_RESTORED, width, height);
        return 0;
    case SDL_WINDOWEVENT_EXPOSED:
        // WM_PAINT is posted only when MessageQueue's take finds none already queued for this
        // window.
        if (!MessageQueue::instance().take(nullptr, window, WM_PAINT, WM_PAINT, false)) {
            post(window, WM_PAINT, 0, 0);
        }
        return 0;
    case SDL_WINDOWEVENT_MOVED:
        // Each coordinate is cut to 16 bits, so a negative position is read back with its sign by
        // GET_X_LPARAM and GET_Y_LPARAM.
        post(window, WM_MOVE, 0, MAKELPARAM(event.data1, event.data2));
        return 0;
    case SDL_WINDOWEVENT_CLOSE:
        post(window, WM_CLOSE, 0, 0);
        return 0;
    default:
        return 0;
    }
}

bool isRelease(const SDL_Event& event) {
    return event.type == SDL_KEYUP || event.type == SDL_MOUSEBUTTONUP;
}

bool isFocusLoss(const SDL_Event& event) {
    return event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_FOCUS_LOST;
}

/// Marks the releases SDL makes up when a window loses the keyboard focus: the key-ups (and, in
/// some SDL versions, button-ups) of what it had seen held. SDL reports them in the same pump as
/// the focus loss, SDL 2.26 right before it; the runs of releases right before and right after a
/// focus loss in one batch are taken for that reset.
std::vector<bool> focusLossReleases(const std::vector<SDL_Event>& events) {
    std::vector<bool> marked(events.size(), false);
    for (std::size_t i = 0; i < events.size(); ++i) {
        if (!isFocusLoss(events[i])) {
            continue;
        }
        // Walks back from the focus loss over the unbroken run of releases and stops at the first
        // event that is not one.
        for (std::size_t j = i; j > 0 && isRelease(events[j - 1]); --j) {
            marked[j - 1] = true;
        }
        // For example, [KEYDOWN, KEYUP, KEYUP, FOCUS_LOST, MOUSEBUTTONUP, MOUSEMOTION] marks
        // indices 1, 2 and 4; the focus loss itself is not marked, and translateWindowEvent posts
        // nothing for it.
        for (std::size_t j = i + 1; j < events.size() && isRelease(events[j]); ++j) {
            marked[j] = true;
        }
    }
    return marked;
}

void translateQuit() {
    // Every window in Window::all() gets WM_CLOSE; when there are none, nothing is posted.
    for (HWND window : Window::all()) {
        post(window, WM_CLOSE, 0, 0);
    }
}

} // namespace

void SdlEventTranslator::pump() {
    // The signal is checked before SDL's state, so it still closes windows before SDL events are
    // initialised; TakeQuitSignal keeps it pending while no window exists.
    if (TakeQuitSignal()) {
        translateQuit();
    }
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) {
        return;
    }
    // Events are drained 64 at a time until SDL has none left, so the look-ahead for RESIZED and
    // the focus-loss scan see the whole batch.
    SDL_PumpEvents();
    std::vector<SDL_Event> events;
    SDL_Event batch[64];
    int count = 0;
    while ((count = SDL_PeepEvents(batch, 64, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0) {
        events.insert(events.end(), batch, batch + count);
    }
    // Gamepads is given every event, including the releases marked for skipping.
    Gamepads::HandleEvents(events.data(), events.size());
    const std::vector<bool> focusLossRelease = focusLossReleases(events);
    for (std::size_t i = 0; i < events.size(); ++i) {
        const SDL_Event& event = events[i];
        if (focusLossRelease[i]) {
            continue;
        }
        switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            translateKey(event.key);
            break;
        case SDL_MOUSEMOTION:
            translateMotion(event.motion);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            translateButton(event.button);
            break;
        case SDL_MOUSEWHEEL:
            translateWheel(event.wheel);
            break;
        case SDL_WINDOWEVENT:
            // The consumed count is added here, and the loop's increment then steps past the
            // skipped event.
            i += static_cast<std::size_t>(translateWindowEvent(events, i));
            break;
        case SDL_QUIT:
            translateQuit();
            break;
        // User events such as the wakeup, focus changes and other types produce no message.
        default:
            break;
        }
    }
}

void SdlEventTranslator::pushWakeup() {
    // Before SDL's events are initialised there is nothing to wake; a signal then only stays
    // pending for the next pump.
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) {
        return;
    }
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    event.user.code = wakeupCode;
    SDL_PushEvent(&event);
}

bool SdlEventTranslator::lastMouse(HWND* window, POINT* client) {
    // When the recorded window is no longer live, both outputs are left untouched.
    if (!Window::isLive(mouse().window)) {
        return false;
    }
    *window = mouse().window;
    *client = mouse().client;
    return true;
}

void SdlEventTranslator::setLastMouse(HWND window, POINT client) {
    // The held buttons are left as they were; only the window and position change.
    mouse().window = window;
    mouse().client = client;
}

void SdlEventTranslator::forgetWindow(HWND window) {
    if (mouse().window == window) {
        // Resets the held buttons too, not just the window and position.
        mouse() = MouseState{};
    }
}
