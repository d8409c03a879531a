/*
 * Tests the player that replays a parsed input script. InjectFrame queues every not-yet-injected
 * event up to the given frame as keyboard or mouse messages and updates the async key state.
 * Finished and LastFrame report progress. Admit decides which dequeued messages belong to the
 * replay. Each test starts and ends with an empty shared queue, and key-state overrides are
 * cleared afterwards so held keys do not carry across tests.
 */
#include "replay/InputPlayer.h"

#include "platform/window/Keyboard.h"
#include "platform/window/MessageQueue.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Keystroke lParam flag bits: bit 30 is the previous key state, bit 31 the transition set on
// release, and bit 29 the Alt context code; the low word holds the repeat count.
constexpr LPARAM kWasDown = LPARAM{1} << 30;
constexpr LPARAM kKeyUp = static_cast<LPARAM>(std::uint32_t{1} << 31);
constexpr LPARAM kAlt = LPARAM{1} << 29;

// A parse failure fails the test with the parser's error but still returns the script.
InputScript parse(const char* text) {
    InputScript script;
    std::string error;
    EXPECT_TRUE(InputScript::Parse(text, &script, &error)) << error;
    return script;
}

/// Takes everything queued, in order.
std::vector<Message> drain() {
    std::vector<Message> messages;
    Message message;
    while (MessageQueue::instance().take(&message, nullptr, 0, 0, true)) {
        messages.push_back(message);
    }
    return messages;
}

class InputPlayerTest : public ::testing::Test {
protected:
    void SetUp() override { MessageQueue::instance().clear(); }
    void TearDown() override {
        MessageQueue::instance().clear();
        ClearAsyncKeyStateOverrides();
    }
};

} // namespace

TEST_F(InputPlayerTest, EventsArriveBeforeTheirFrameAndKeysReadAsHeld) {
    InputPlayer player(parse("0 down 1\n0 up 1\n3 down space\n5 down space\n9 up space\n"));
    // Real key states are hidden from the moment the player is built, so space reads as up.
    EXPECT_EQ(GetAsyncKeyState(VK_SPACE), 0);

    player.InjectFrame(0, nullptr);
    std::vector<Message> messages = drain();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, WM_KEYDOWN);
    EXPECT_EQ(messages[0].wParam, WPARAM{'1'});
    // Repeat count 1 with no flag bits; the release adds was-down and key-up.
    EXPECT_EQ(messages[0].lParam, 1);
    EXPECT_EQ(messages[1].message, WM_KEYUP);
    EXPECT_EQ(messages[1].lParam, 1 | kWasDown | kKeyUp);

    // Frame 0 was already injected and no events fall in frames 1 or 2, so nothing is queued.
    player.InjectFrame(2, nullptr);
    EXPECT_TRUE(drain().empty());
    player.InjectFrame(3, nullptr);
    EXPECT_EQ(GetAsyncKeyState(VK_SPACE), KEY_HELD);
    player.InjectFrame(5, nullptr);
    messages = drain();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].message, WM_KEYDOWN);
    EXPECT_EQ(messages[1].lParam, 1 | kWasDown) << "a second down without up is an auto-repeat";
    EXPECT_FALSE(player.Finished());

    player.InjectFrame(9, nullptr);
    EXPECT_EQ(GetAsyncKeyState(VK_SPACE), 0);
    EXPECT_TRUE(player.Finished());
    EXPECT_EQ(player.LastFrame(), 9u);
}

TEST_F(InputPlayerTest, KeysWhileAltIsHeldAreSystemKeys) {
    InputPlayer player(parse("0 down alt\n0 down enter\n0 up enter\n0 up alt\n"));
    player.InjectFrame(0, nullptr);
    const std::vector<Message> messages = drain();
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(messages[0].message, WM_SYSKEYDOWN);
    EXPECT_EQ(messages[0].wParam, WPARAM{VK_MENU});
    EXPECT_EQ(messages[1].message, WM_SYSKEYDOWN);
    // While Alt is held every key message, Alt's own included, is a system key message, and the
    // other keys carry the Alt context bit.
    EXPECT_EQ(messages[1].lParam, 1 | kAlt);
    EXPECT_EQ(messages[2].message, WM_SYSKEYUP);
    EXPECT_EQ(messages[3].message, WM_SYSKEYUP);
    EXPECT_EQ(messages[3].wParam, WPARAM{VK_MENU});
}

TEST_F(InputPlayerTest, MouseMessagesCarryClientPositionAndButtons) {
    InputPlayer player(parse("0 move 100 200\n0 rdown 100 200\n1 move 130 -5\n2 wheel -1\n2 rup 130 -5\n"));
    player.InjectFrame(0, nullptr);
    EXPECT_EQ(GetAsyncKeyState(VK_RBUTTON), KEY_HELD);
    // Injecting frame 2 also injects frame 1's move, so all five messages are queued together.
    player.InjectFrame(2, nullptr);
    const std::vector<Message> messages = drain();
    ASSERT_EQ(messages.size(), 5u);
    EXPECT_EQ(messages[0].message, WM_MOUSEMOVE);
    // wParam carries the held buttons, set only between rdown and rup; a y of -5 survives in
    // lParam's signed high word, and wheel -1 becomes -WHEEL_DELTA, that is -120.
    EXPECT_EQ(messages[0].wParam, WPARAM{0});
    EXPECT_EQ(messages[1].message, WM_RBUTTONDOWN);
    EXPECT_EQ(messages[1].wParam, MK_RBUTTON);
    EXPECT_EQ(messages[2].message, WM_MOUSEMOVE);
    EXPECT_EQ(messages[2].wParam, MK_RBUTTON);
    EXPECT_EQ(GET_X_LPARAM(messages[2].lParam), 130);
    EXPECT_EQ(GET_Y_LPARAM(messages[2].lParam), -5);
    EXPECT_EQ(messages[3].message, WM_MOUSEWHEEL);
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(messages[3].wParam), -WHEEL_DELTA);
    EXPECT_EQ(messages[4].message, WM_RBUTTONUP);
    EXPECT_EQ(messages[4].wParam, WPARAM{0});
    EXPECT_EQ(GetAsyncKeyState(VK_RBUTTON), 0);
}

TEST_F(InputPlayerTest, AdmitsOnlyItsOwnInputInOrder) {
    InputPlayer player(parse("0 down a\n"));
    player.InjectFrame(0, nullptr);
    const std::vector<Message> messages = drain();
    ASSERT_EQ(messages.size(), 1u);

    const Message realKey{nullptr, WM_KEYDOWN, 'B', 1};
    const Message realMove{nullptr, WM_MOUSEMOVE, 0, MAKELPARAM(3, 4)};
    const Message character{nullptr, WM_CHAR, 'a', 1};
    const Message size{nullptr, WM_SIZE, SIZE_RESTORED, MAKELPARAM(700, 575)};
    // Messages the player did not queue, and a character with no admitted scripted key-down, are
    // refused, while non-input messages such as WM_SIZE pass. Each scripted message and its
    // translated character are admitted only once.
    EXPECT_FALSE(player.Admit(realKey));
    EXPECT_FALSE(player.Admit(realMove));
    EXPECT_FALSE(player.Admit(character)) << "no scripted key-down precedes it";
    EXPECT_TRUE(player.Admit(size));
    EXPECT_TRUE(player.Admit(messages[0]));
    EXPECT_TRUE(player.Admit(character)) << "translated from the scripted key-down";
    EXPECT_FALSE(player.Admit(character));
    EXPECT_FALSE(player.Admit(messages[0])) << "each scripted message is admitted once";
}

TEST_F(InputPlayerTest, MessagesTheAcceleratorsTookArePassedOver) {
    InputPlayer player(parse("0 down esc\n0 down a\n0 up a\n"));
    player.InjectFrame(0, nullptr);
    const std::vector<Message> messages = drain();
    ASSERT_EQ(messages.size(), 3u);
    // Admitting the second scripted message first passes over the Esc press for good, while the
    // third is still admitted in order.
    EXPECT_TRUE(player.Admit(messages[1]));
    EXPECT_FALSE(player.Admit(messages[0])) << "passed over for good";
    EXPECT_TRUE(player.Admit(messages[2]));
}

TEST_F(InputPlayerTest, RealKeyStatesAreHiddenWhilePlayingAndReturnAfterwards) {
    // A real held state reads as up while the player exists, and a fresh override reads as held
    // once the player is gone.
    OverrideAsyncKeyState(VK_SPACE, true);
    {
        InputPlayer player(parse(""));
        EXPECT_EQ(GetAsyncKeyState(VK_SPACE), 0);
        EXPECT_TRUE(player.Finished());
    }
    OverrideAsyncKeyState(VK_SPACE, true);
    EXPECT_EQ(GetAsyncKeyState(VK_SPACE), KEY_HELD);
}
