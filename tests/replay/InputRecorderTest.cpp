#include "replay/InputRecorder.h"

#include "platform/window/Keyboard.h"
#include "platform/window/MessageQueue.h"
#include "replay/InputPlayer.h"

#include <gtest/gtest.h>

TEST(InputRecorderTest, RecordingWhatAPlayerSendsGivesBackItsScript) {
    const char* text = "0 down 2\n0 up 2\n1 move 350 280\n1 rdown 350 280\n4 move 360 281\n4 rup 360 281\n"
                       "4 ldown 1 1\n4 lup 1 1\n4 mdown 2 2\n4 mup 2 2\n"
                       "6 wheel 3\n7 down space\n8 down space\n30 up space\n31 down alt\n31 down enter\n"
                       "31 up enter\n31 up alt\n";
    InputScript script;
    std::string error;
    ASSERT_TRUE(InputScript::Parse(text, &script, &error)) << error;
    MessageQueue::instance().clear();
    InputRecorder recorder;
    {
        InputPlayer player(script);
        for (std::uint32_t frame = 0; frame <= 31; ++frame) {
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
    recorder.Record(0, Message{nullptr, WM_KEYDOWN, VK_SHIFT, 1});
    recorder.Record(0, Message{nullptr, WM_CHAR, 'a', 1});
    recorder.Record(0, Message{nullptr, WM_SIZE, SIZE_RESTORED, MAKELPARAM(700, 575)});
    recorder.Record(0, Message{nullptr, WM_MOUSEWHEEL, MAKEWPARAM(0, 60), 0});
    recorder.Record(1, Message{nullptr, WM_KEYDOWN, 'Q', 1});
    EXPECT_EQ(recorder.Script().Text(), "1 down q\n");
}

TEST(InputRecorderTest, AcceleratorCommandsAreRecordedAsTheirKeys) {
    InputRecorder recorder;
    recorder.Record(2, Message{nullptr, WM_COMMAND, MAKEWPARAM(IDM_CHANGEDEVICE, 1), 0});
    recorder.Record(3, Message{nullptr, WM_SYSKEYDOWN, VK_MENU, 1});
    recorder.Record(3, Message{nullptr, WM_COMMAND, MAKEWPARAM(IDM_TOGGLEFULLSCREEN, 1), 0});
    recorder.Record(4, Message{nullptr, WM_COMMAND, MAKEWPARAM(IDM_EXIT, 1), 0});
    recorder.Record(4, Message{nullptr, WM_COMMAND, MAKEWPARAM(IDM_EXIT, 0), 0});
    EXPECT_EQ(recorder.Script().Text(), "2 down f2\n3 down alt\n3 down enter\n4 down esc\n");
}
