/*
 * Implements one process-wide queue of Win32-style messages and the message functions around it.
 * Peek and Get pump SDL events into messages first, then take from the queue through window and
 * range filters. WM_QUIT is not stored but flagged, and is delivered only when no queued message
 * matches. GetMessageA blocks in SDL_WaitEvent when SDL events are initialised, counting itself in
 * sdlWaiters so that push and postQuit can wake it with an SDL event; without SDL it waits on the
 * queue's condition variable. Send and Dispatch call the window procedure directly, and
 * TranslateMessage queues WM_CHAR ahead of everything already queued.
 */
#include "platform/window/MessageQueue.h"

#include "platform/window/Keyboard.h"
#include "platform/window/SdlEventTranslator.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>

namespace {

/// Threads blocked in SDL_WaitEvent inside GetMessageA; a post wakes them with an SDL event.
std::atomic<int> sdlWaiters{0};

void wakeSdlWaiters() {
    // A wakeup event is pushed only while some thread waits, so idle posts add no SDL events.
    if (sdlWaiters.load() > 0) {
        SdlEventTranslator::pushWakeup();
    }
}

bool matches(const Message& message, HWND window, UINT first, UINT last) {
    // A null filter accepts every window, thread messages included.
    if (window != nullptr && message.window != window) {
        return false;
    }
    // (0, 0) means any number; otherwise the range is inclusive at both ends.
    if (first == 0 && last == 0) {
        return true;
    }
    return message.message >= first && message.message <= last;
}

bool isKeyMessage(UINT message) {
    // Covers the contiguous Win32 key message numbers from WM_KEYDOWN through WM_SYSCHAR, WM_CHAR
    // included.
    return message >= WM_KEYDOWN && message <= WM_SYSCHAR;
}

} // namespace

MessageQueue& MessageQueue::instance() {
    static MessageQueue queue;
    return queue;
}

void MessageQueue::push(const Message& message) {
    {
        std::lock_guard<std::mutex> guard(lock);
        messages.push_back(message);
    }
    // notify_all wakes waitForPost; wakeSdlWaiters wakes threads inside SDL_WaitEvent.
    posted.notify_all();
    wakeSdlWaiters();
}

void MessageQueue::pushFront(const Message& message) {
    {
        std::lock_guard<std::mutex> guard(lock);
        messages.push_front(message);
    }
    posted.notify_all();
}

void MessageQueue::postQuit(int exitCode) {
    {
        std::lock_guard<std::mutex> guard(lock);
        // A second postQuit before WM_QUIT is taken only replaces the code; one WM_QUIT stays due.
        quitDue = true;
        quitCode = exitCode;
    }
    posted.notify_all();
    wakeSdlWaiters();
}

bool MessageQueue::take(Message* out, HWND window, UINT first, UINT last, bool remove) {
    std::lock_guard<std::mutex> guard(lock);
    // The first match in queue order is taken; earlier messages that fail the filter stay in
    // place.
    const auto found = std::find_if(messages.begin(), messages.end(),
                                    [&](const Message& m) { return matches(m, window, first, last); });
    if (found != messages.end()) {
        if (out != nullptr) {
            *out = *found;
        }
        if (remove) {
            messages.erase(found);
        }
        return true;
    }
    const Message quit{nullptr, WM_QUIT, static_cast<WPARAM>(quitCode), 0};
    // WM_QUIT matches only a null window filter and a range holding it; with remove false it stays
    // due.
    if (quitDue && (window == nullptr) && matches(quit, nullptr, first, last)) {
        if (out != nullptr) {
            *out = quit;
        }
        if (remove) {
            quitDue = false;
        }
        return true;
    }
    return false;
}

void MessageQueue::waitForPost() {
    std::unique_lock<std::mutex> guard(lock);
    // The predicate returns at once when something is already waiting and guards against spurious
    // wakeups.
    posted.wait(guard, [this] { return !messages.empty() || quitDue; });
}

void MessageQueue::purge(HWND window) {
    std::lock_guard<std::mutex> guard(lock);
    std::erase_if(messages, [window](const Message& m) { return m.window == window; });
}

void MessageQueue::clear() {
    std::lock_guard<std::mutex> guard(lock);
    messages.clear();
    quitDue = false;
    quitCode = 0;
}

std::size_t MessageQueue::size() const {
    std::lock_guard<std::mutex> guard(lock);
    return messages.size();
}

BOOL PeekMessageA(MSG* message, HWND window, UINT first, UINT last, UINT removeFlags) {
    // Pending SDL events become messages before the queue is searched.
    SdlEventTranslator::pump();
    return MessageQueue::instance().take(message, window, first, last, (removeFlags & PM_REMOVE) != 0)
               ? TRUE
               : FALSE;
}

BOOL GetMessageA(MSG* message, HWND window, UINT first, UINT last) {
    MSG taken;
    for (;;) {
        // Checked on every pass, so each pass waits in whichever way SDL's state allows.
        const bool sdlEvents = SDL_WasInit(SDL_INIT_EVENTS) != 0;
        // Counted as waiting before the queue is looked at, so a post that comes after the look
        // always wakes the wait.
        sdlWaiters += sdlEvents ? 1 : 0;
        SdlEventTranslator::pump();
        const bool found = MessageQueue::instance().take(&taken, window, first, last, true);
        // SDL_WaitEvent runs only when nothing matched and SDL events are up; its 0 result signals
        // an SDL error.
        const bool woken = found || !sdlEvents || SDL_WaitEvent(nullptr) != 0;
        // Decremented on every path, found or not.
        sdlWaiters -= sdlEvents ? 1 : 0;
        if (found) {
            break;
        }
        if (!woken) {
            return -1;
        }
        if (!sdlEvents) {
            // Without SDL, only a post from another thread ends this wait.
            MessageQueue::instance().waitForPost();
        }
    }
    if (message != nullptr) {
        *message = taken;
    }
    // The message is copied out for WM_QUIT too; 0 tells the caller's loop to end.
    return taken.message == WM_QUIT ? 0 : 1;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // A null window posts a thread message.
    if (window != nullptr && !Window::isLive(window)) {
        return FALSE;
    }
    MessageQueue::instance().push(Message{window, message, wParam, lParam});
    return TRUE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!Window::isLive(window) || window->procedure() == nullptr) {
        return 0;
    }
    return window->procedure()(window, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) {
    MessageQueue::instance().postQuit(exitCode);
}

LRESULT DispatchMessageA(const MSG* message) {
    if (message == nullptr) {
        return 0;
    }
    return SendMessageA(message->window, message->message, message->wParam, message->lParam);
}

BOOL TranslateMessage(const MSG* message) {
    if (message == nullptr || !isKeyMessage(message->message)) {
        return FALSE;
    }
    if (message->message == WM_KEYDOWN) {
        // Any nonzero reading counts as held, an override included.
        const bool shift = GetAsyncKeyState(VK_SHIFT) != 0;
        // Caps Lock reads as off while SDL video is down.
        const bool capsLock = SDL_WasInit(SDL_INIT_VIDEO) != 0 && (SDL_GetModState() & KMOD_CAPS) != 0;
        const char typed = VirtualKeys::typedCharacter(static_cast<int>(message->wParam), shift, capsLock);
        if (typed != 0) {
            // At the front, the character comes before any message already queued; it keeps the
            // key-down's lParam.
            MessageQueue::instance().pushFront(Message{message->window, WM_CHAR,
                                                       static_cast<WPARAM>(static_cast<unsigned char>(typed)),
                                                       message->lParam});
        }
    }
    return TRUE;
}

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!Window::isLive(window)) {
        return 0;
    }
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SETCURSOR:
        // Outside the client area FALSE is returned and the cursor is left alone.
        if (LOWORD(static_cast<std::uintptr_t>(lParam)) != HTCLIENT) {
            return FALSE;
        }
        SetCursor(window->classCursor());
        return TRUE;
    case WM_NCHITTEST:
        return HTCLIENT;
    case WM_SYSKEYDOWN:
        // Alt+F4 travels SC_CLOSE, then WM_CLOSE, so a procedure handling either one can stop the
        // close.
        if (wParam == static_cast<WPARAM>(VK_F4)) {
            SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of the command are masked off before it is matched.
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            SendMessageA(window, WM_CLOSE, 0, 0);
            break;
        case SC_MINIMIZE:
            SDL_MinimizeWindow(window->sdlWindow());
            break;
        case SC_MAXIMIZE:
            SDL_MaximizeWindow(window->sdlWindow());
            break;
        case SC_RESTORE:
            SDL_RestoreWindow(window->sdlWindow());
            break;
        default:
            break;
        }
        return 0;
    default:
        return 0;
    }
}
