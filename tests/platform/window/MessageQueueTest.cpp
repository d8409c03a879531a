/*
 * Tests the message queue behind PostMessageA, PeekMessageA and GetMessageA, and the calls around
 * it. SendMessageA and DispatchMessageA call the window procedure directly, TranslateMessage
 * queues typed characters, and the default handling deals with close requests. The messages a
 * procedure receives are read from the fixture's received() record.
 */
#include "platform/window/MessageQueue.h"

#include "WindowFixture.h"

#include <chrono>
#include <thread>

namespace {

using MessageQueueTest = WindowFixture;

constexpr UINT WM_TEST = WM_USER + 1;

TEST_F(MessageQueueTest, PushedMessagesComeOutInOrder) {
    // MessageQueue::push and PostMessageA feed the same queue, which is read first in, first out;
    // a post to a null window is a thread message.
    MessageQueue::instance().push(Message{window, WM_TEST, 1, 10});
    ASSERT_TRUE(PostMessageA(window, WM_TEST, 2, 20));
    ASSERT_TRUE(PostMessageA(nullptr, WM_TEST, 3, 30));

    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(message.wParam, 1u) << "PM_NOREMOVE leaves the message queued";
    for (WPARAM expected : {1u, 2u, 3u}) {
        ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(message.message, WM_TEST);
        EXPECT_EQ(message.wParam, expected);
        EXPECT_EQ(message.lParam, static_cast<LPARAM>(expected * 10));
    }
    // The last message read was the thread message, so its window stays null.
    EXPECT_EQ(message.window, nullptr);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(MessageQueueTest, FiltersByWindowAndRange) {
    PostMessageA(nullptr, WM_TEST, 1, 0);
    PostMessageA(window, WM_PAINT, 2, 0);
    PostMessageA(window, WM_TEST, 3, 0);

    MSG message;
    // Filtering by window skips thread message 1, and a 0, 0 range means any message. So message 2
    // matches first, the WM_TEST range then gives 1, the key range matches nothing, and 3 is what
    // is left.
    ASSERT_TRUE(PeekMessageA(&message, window, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.wParam, 2u);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_TEST, WM_TEST, PM_REMOVE));
    EXPECT_EQ(message.wParam, 1u);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, WM_KEYDOWN, WM_KEYUP, PM_REMOVE));
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.wParam, 3u);
}

TEST_F(MessageQueueTest, GetMessageReturnsZeroOnQuitAfterTheQueuedMessages) {
    // Quit is posted first but delivered only once the queue is empty. It carries the exit code in
    // wParam, and GetMessageA returns 0 for it.
    PostQuitMessage(7);
    PostMessageA(window, WM_TEST, 1, 0);

    MSG message;
    EXPECT_GT(GetMessageA(&message, nullptr, 0, 0), 0);
    EXPECT_EQ(message.message, WM_TEST);
    EXPECT_EQ(GetMessageA(&message, nullptr, 0, 0), 0);
    EXPECT_EQ(message.message, WM_QUIT);
    EXPECT_EQ(message.wParam, 7u);
    EXPECT_FALSE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) << "WM_QUIT is delivered once";
}

TEST_F(MessageQueueTest, GetMessageWaitsForAPostFromAnotherThread) {
    std::thread poster([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        PostMessageA(window, WM_TEST, 42, 0);
    });
    MSG message;
    // Blocks until the other thread's post arrives about 50 ms later; the thread is joined before
    // the checks so that it has finished.
    const BOOL result = GetMessageA(&message, nullptr, WM_TEST, WM_TEST);
    poster.join();
    EXPECT_GT(result, 0);
    EXPECT_EQ(message.wParam, 42u);
}

TEST_F(MessageQueueTest, SendMessageCallsTheProcedureSynchronously) {
    // The procedure's answer, HTCLIENT here, comes back as SendMessageA's result, and the queue
    // stays empty.
    const LRESULT result = SendMessageA(window, WM_NCHITTEST, 0, 0);
    EXPECT_EQ(result, HTCLIENT);
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].message, WM_NCHITTEST);
    EXPECT_EQ(MessageQueue::instance().size(), 0u) << "sending never queues";
}

TEST_F(MessageQueueTest, DispatchCallsTheProcedureOfTheMessagesWindow) {
    MSG message{window, WM_TEST, 5, 6};
    DispatchMessageA(&message);
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].wParam, 5u);
    EXPECT_EQ(received()[0].lParam, 6);

    MSG threadMessage{nullptr, WM_TEST, 0, 0};
    // A message with no window has no procedure to call, so 0 is returned and nothing is recorded.
    EXPECT_EQ(DispatchMessageA(&threadMessage), 0);
    EXPECT_EQ(received().size(), 1u);
}

TEST_F(MessageQueueTest, TranslateMessageQueuesTheTypedCharacterFirst) {
    PostMessageA(window, WM_TEST, 0, 0);
    const MSG keyDown{window, WM_KEYDOWN, 'A', 1};
    // The WM_CHAR goes in front of the WM_TEST already queued. Unshifted 'A' types 'a', and with
    // Shift held '1' types '!'.
    EXPECT_TRUE(TranslateMessage(&keyDown));
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_CHAR);
    EXPECT_EQ(message.wParam, static_cast<WPARAM>('a'));

    OverrideAsyncKeyState(VK_SHIFT, true);
    const MSG digit{window, WM_KEYDOWN, '1', 1};
    TranslateMessage(&digit);
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.wParam, static_cast<WPARAM>('!'));

    const MSG pageDown{window, WM_KEYDOWN, VK_NEXT, 1};
    // Page Down is still a key message, so TRUE is returned, yet it types nothing; WM_PAINT is not
    // a key message at all.
    EXPECT_TRUE(TranslateMessage(&pageDown));
    const MSG paint{window, WM_PAINT, 0, 0};
    EXPECT_FALSE(TranslateMessage(&paint));
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.message, WM_TEST) << "keys that type nothing queue nothing";
}

TEST_F(MessageQueueTest, DefaultCloseDestroysTheWindow) {
    // The default handling of WM_CLOSE destroys the window and returns 0.
    EXPECT_EQ(SendMessageA(window, WM_CLOSE, 0, 0), 0);
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(MessageQueueTest, DefaultAltF4ClosesTheWindow) {
    // Bit 29 marks Alt as held; the default handling of Alt+F4 closes, and so destroys, the
    // window.
    SendMessageA(window, WM_SYSKEYDOWN, VK_F4, 1 << 29);
    EXPECT_FALSE(IsWindow(window));
}

} // namespace
