#pragma once
// The message queue and the Win32 message functions. One queue serves the process (the game
// runs one user-interface thread). SDL events are turned into messages whenever a message is
// peeked or waited for; messages posted by PostMessageA, or pushed by tests, wait in the same
// queue in order.
#include "platform/window/Messages.h"
#include "platform/window/WinTypes.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>

/// Win32's name for the message record.
using MSG = Message;

// PeekMessageA removal flags.
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;

/// First message number free for the program's own messages.
constexpr UINT WM_USER = 0x0400;

/// The process-wide queue of posted messages. Thread-safe.
class MessageQueue {
public:
    /// The one queue of the process.
    static MessageQueue& instance();

    /// Appends a message (any window, live or not, or none). Wakes a waiting GetMessageA.
    void push(const Message& message);
    /// Inserts a message ahead of everything queued (the characters TranslateMessage makes).
    void pushFront(const Message& message);
    /// Marks WM_QUIT as due with the exit code; it is taken once no other message matches.
    void postQuit(int exitCode);
    /// Takes (or with remove false, copies) the first message for the window filter (null: any)
    /// whose number lies in [first, last] (0, 0: any). False when none matches.
    bool take(Message* out, HWND window, UINT first, UINT last, bool remove);
    /// Blocks until a message is queued or WM_QUIT is due.
    void waitForPost();
    /// Drops every queued message of the window.
    void purge(HWND window);
    /// Drops every queued message and any due WM_QUIT (tests start from an empty queue).
    void clear();
    /// Number of queued messages, a due WM_QUIT not counted.
    std::size_t size() const;

private:
    MessageQueue() = default;
    mutable std::mutex lock;
    std::condition_variable posted;
    std::deque<Message> messages;
    bool quitDue = false;
    int quitCode = 0;
};

/// Translates pending SDL events, then takes (PM_REMOVE) or copies (PM_NOREMOVE) the first
/// matching message. FALSE when none is waiting; never blocks.
BOOL PeekMessageA(MSG* message, HWND window, UINT first, UINT last, UINT removeFlags);
/// Takes the first matching message, waiting for SDL events (or, without SDL video, for a post
/// from another thread) while none is queued. Returns 0 for WM_QUIT, -1 when SDL fails while
/// waiting, else a positive value.
BOOL GetMessageA(MSG* message, HWND window, UINT first, UINT last);
/// Queues a message for the window (null: a message of the thread). FALSE for a handle that is
/// neither null nor a live window.
BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/// Calls the window's procedure at once and returns its result; 0 for a dead handle.
LRESULT SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
/// Makes GetMessageA and PeekMessageA deliver WM_QUIT with the code once the queue is empty.
void PostQuitMessage(int exitCode);
/// Calls the procedure of the message's window; 0 for a thread message or a dead window.
LRESULT DispatchMessageA(const MSG* message);
/// For WM_KEYDOWN of a key that types an ASCII character (US layout, Shift and Caps Lock
/// honoured), posts WM_CHAR with it. Returns TRUE for key messages, FALSE otherwise.
BOOL TranslateMessage(const MSG* message);
/// The default handling: WM_CLOSE destroys the window; WM_SETCURSOR shows the class cursor;
/// WM_NCHITTEST gives HTCLIENT; WM_SYSKEYDOWN Alt+F4 sends SC_CLOSE; WM_SYSCOMMAND SC_CLOSE,
/// SC_MINIMIZE, SC_MAXIMIZE and SC_RESTORE act on the window. Everything else gives 0.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
