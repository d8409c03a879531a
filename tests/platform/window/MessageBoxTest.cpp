/*
 * Tests MessageBoxA's two paths. A hook set with SetMessageBoxHook receives each box and chooses
 * its answer. With no hook, under the offscreen video driver, the box is printed to standard error
 * and answered with its first button.
 */
#include "platform/window/MessageBox.h"

#include "WindowFixture.h"

#include <string>

namespace {

using MessageBoxTest = WindowFixture;

struct Box {
    std::string caption;
    std::string text;
    UINT type;
};

TEST_F(MessageBoxTest, HookCapturesEveryBoxAndAnswers) {
    std::vector<Box> boxes;
    SetMessageBoxHook([&boxes](const char* caption, const char* text, UINT type) {
        boxes.push_back(Box{caption, text, type});
        return IDCANCEL;
    });
    testing::internal::CaptureStderr();
    EXPECT_EQ(MessageBoxA(nullptr, "Interface Load failed", "Denholt", MB_OK), IDCANCEL);
    // Null text and caption reach the hook as empty strings, and the hook is given no owner
    // window.
    EXPECT_EQ(MessageBoxA(window, nullptr, nullptr, MB_OKCANCEL | MB_ICONERROR), IDCANCEL);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "a hooked box shows nothing";
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Denholt");
    EXPECT_EQ(boxes[0].text, "Interface Load failed");
    EXPECT_EQ(boxes[0].type, MB_OK);
    EXPECT_EQ(boxes[1].caption, "");
    EXPECT_EQ(boxes[1].text, "");
    EXPECT_EQ(boxes[1].type, MB_OKCANCEL | MB_ICONERROR);
}

TEST_F(MessageBoxTest, SetHookReturnsThePreviousHook) {
    int calls = 0;
    SetMessageBoxHook([&calls](const char*, const char*, UINT) { return ++calls; });
    // Setting an empty hook removes the current one and hands it back, still callable.
    const MessageBoxHook previous = SetMessageBoxHook({});
    ASSERT_TRUE(previous);
    EXPECT_EQ(previous("a", "b", MB_OK), 1);
}

struct FallbackCase {
    UINT type;
    int result;
};

TEST_F(MessageBoxTest, WithoutADisplayTheBoxGoesToStandardError) {
    ASSERT_STREQ(SDL_GetCurrentVideoDriver(), "offscreen");
    // MB_OK and MB_OKCANCEL answer IDOK, and MB_YESNO answers IDYES; each box prints "[caption]
    // text" on one line.
    for (const FallbackCase& c : {FallbackCase{MB_OK, IDOK}, FallbackCase{MB_OKCANCEL, IDOK},
                                  FallbackCase{MB_YESNO | MB_ICONWARNING, IDYES}}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(MessageBoxA(nullptr, "cannot open ./mesh/nemo.X: no such file", "Olmadra", c.type),
                  c.result);
        EXPECT_EQ(testing::internal::GetCapturedStderr(),
                  "[Olmadra] cannot open ./mesh/nemo.X: no such file\n");
    }
}

} // namespace
