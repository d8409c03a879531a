/*
 * Tests the recorder that turns dequeued messages back into script text. A round trip through the
 * player reproduces the exact script, and messages a script cannot express are dropped.
 * Accelerator WM_COMMAND messages are written as the key presses that produce them, with Alt
 * presses and releases added to match the Alt state seen. Recording stops at the exit command or
 * at the first close.
 */
#include "replay/InputRecorder.h"

#include "platform/window/Keyboard.h"
#include "platform/window/MessageQueue.h"
#include "replay/InputPlayer.h"

#include <gtest/gtest.h>

#include <vector>

TEST(InputRecorderTest, RecordingWhatAPlayerSendsGivesBackItsScript) {
    // Covers key, move, button, wheel and close lines, a repeated down and Alt+Enter, so the round
    // trip exercises each message kind.
    const char* text = "0 down 2\n0 up 2\n1 move 350 280\n1 rdown 350 280\n4 move 360 281\n4 rup 360 281\n"
                       "4 ldown 1 1\n4 lup 1 1\n4 mdown 2 2\n4 mup 2 2\n"
                       "6 wheel 3\n7 down space\n8 down space\n30 up space\n31 down alt\n31 down enter\n"
                       "31 up enter\n31 up alt\n32 close\n";
    InputScript script;
    std::string error;
    ASSERT_TRUE(InputScript::Parse(text, &script, &error)) << error;
    MessageQueue::instance().clear();
    InputRecorder recorder;
    {
        InputPlayer player(script);
        // Frames 0 through 32 reach the last scripted line, and each message is recorded with the
        // frame that queued it.
        for (std::uint32_t frame = 0; frame <= 32; ++frame) {
            player.InjectFrame(frame, nullptr);
            Message message;
            while (MessageQueue::instance().take(&message, nullptr, 0, 0, true)) {
                recorder.Record(frame, message);
            }
        }
    }
    EXPECT_EQ(recorder.Script().Text(), text);
}

TEST(InputRecorderTest, LeavesOutWhatAFileCannotSay) {
    InputRecorder recorder;
    // A shift press, a character, a resize and a wheel delta of 60 are all dropped; only the Q
    // press remains, written in lower case.
    recorder.Record(0, Message{nullptr, WM_KEYDOWN, VK_SHIFT, 1});
    recorder.Record(0, Message{nullptr, WM_CHAR, 'a', 1});
    recorder.Record(0, Message{nullptr, WM_SIZE, SIZE_RESTORED, MAKELPARAM(700, 575)});
    recorder.Record(0, Message{nullptr, WM_MOUSEWHEEL, MAKEWPARAM(0, 60), 0});
    recorder.Record(1, Message{nullptr, WM_KEYDOWN, 'Q', 1});
    EXPECT_EQ(recorder.Script().Text(), "1 down q\n");
}

TEST(InputRecorderTest, AcceleratorCommandsAreRecordedAsKeysThatGiveThemWithAltAsRecorded) {
    const Message altDown{nullptr, WM_SYSKEYDOWN, VK_MENU, 1};
    const Message altUp{nullptr, WM_KEYUP, VK_MENU, 1};
    // The high word of wParam is 1 for these commands; the last case, with 0, records nothing.
    const auto command = [](int id) { return Message{nullptr, WM_COMMAND, MAKEWPARAM(id, 1), 0}; };
    // Each command becomes its key: esc, x, f2 or enter. Exit and fullscreen need Alt down, so an
    // Alt press is written if none is held. F2 gets an Alt release written before it if Alt is
    // held.
    const struct {
        std::vector<Message> messages;
        const char* text;
    } cases[] = {
        {{command(IDM_BACK)}, "4 down esc\n"},
        {{altDown, command(IDM_EXIT)}, "4 down alt\n4 down x\n"},
        {{altDown, altUp, command(IDM_BACK)}, "4 down alt\n4 up alt\n4 down esc\n"},
        {{altDown, altUp, command(IDM_EXIT)}, "4 down alt\n4 up alt\n4 down alt\n4 down x\n"},
        {{command(IDM_CHANGEDEVICE), altDown, command(IDM_TOGGLEFULLSCREEN)},
         "4 down f2\n4 down alt\n4 down enter\n"},
        // Alt's release happened where the recording could not see it, or its press did.
        {{altDown, command(IDM_CHANGEDEVICE)}, "4 down alt\n4 up alt\n4 down f2\n"},
        {{command(IDM_TOGGLEFULLSCREEN)}, "4 down alt\n4 down enter\n"},
        {{Message{nullptr, WM_COMMAND, MAKEWPARAM(IDM_EXIT, 0), 0}}, ""},
    };
    for (const auto& c : cases) {
        InputRecorder recorder;
        for (const Message& message : c.messages) {
            recorder.Record(4, message);
        }
        EXPECT_EQ(recorder.Script().Text(), c.text);
    }
}

TEST(InputRecorderTest, TheRunEndsWithTheExitCommandOrTheFirstClose) {
    // After the exit command nothing more is recorded, neither the close nor the later key
    // release.
    InputRecorder exited;
    exited.Record(5, Message{nullptr, WM_SYSKEYDOWN, VK_MENU, 1});
    exited.Record(5, Message{nullptr, WM_COMMAND, MAKEWPARAM(IDM_EXIT, 1), 0});
    exited.Record(5, Message{nullptr, WM_CLOSE, 0, 0}); // sent by the exit command's handling
    exited.Record(5, Message{nullptr, WM_KEYUP, 'X', 1});
    EXPECT_EQ(exited.Script().Text(), "5 down alt\n5 down x\n");

    // Esc backs out of a menu where there is one, so only the close it brings ends the run.
    InputRecorder escaped;
    // The Esc command alone does not end the run; the close after it does and is written as a
    // close line.
    escaped.Record(5, Message{nullptr, WM_COMMAND, MAKEWPARAM(IDM_BACK, 1), 0});
    escaped.Record(5, Message{nullptr, WM_CLOSE, 0, 0});
    escaped.Record(5, Message{nullptr, WM_KEYUP, VK_ESCAPE, 1});
    EXPECT_EQ(escaped.Script().Text(), "5 down esc\n5 close\n");

    InputRecorder closed;
    closed.Record(6, Message{nullptr, WM_KEYDOWN, 'A', 1});
    // Only the first close is written, and the later key release is dropped.
    closed.Record(7, Message{nullptr, WM_CLOSE, 0, 0});
    closed.Record(7, Message{nullptr, WM_CLOSE, 0, 0});
    closed.Record(8, Message{nullptr, WM_KEYUP, 'A', 1});
    EXPECT_EQ(closed.Script().Text(), "6 down a\n7 close\n");
}
