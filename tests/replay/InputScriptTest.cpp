/*
 * Exercises the InputScript text format end to end: Parse turns lines of "frame message arguments"
 * into InputEvents, Text writes them back, Append refuses events the format cannot express, and
 * Save and Load move scripts through real files under scratch paths. The helpers in the anonymous
 * namespace build expected events one field at a time, so every test compares whole event vectors
 * with operator==. Most error checks use rfind(expected, 0) == 0, a prefix test, so only the start
 * of each message is pinned; the file tests compare the whole message with EXPECT_EQ.
 */
#include "replay/InputScript.h"

#include "platform/window/Messages.h"
#include "tests/ScratchFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>

namespace {

// Sets only frame, action and key. Every other field keeps InputEvent's default, so a parsed key
// event must leave its coordinates and notches at those defaults to compare equal.
InputEvent key(std::uint32_t frame, InputAction action, int virtualKey) {
    InputEvent event;
    event.frame = frame;
    event.action = action;
    event.key = virtualKey;
    return event;
}

// Point events carry client coordinates only; key and notches stay at their defaults.
InputEvent point(std::uint32_t frame, InputAction action, int x, int y) {
    InputEvent event;
    event.frame = frame;
    event.action = action;
    event.x = x;
    event.y = y;
    return event;
}

// A close event has a frame and nothing else.
InputEvent closing(std::uint32_t frame) {
    InputEvent event;
    event.frame = frame;
    event.action = InputAction::Close;
    return event;
}

// Wheel events carry a signed notch count, so a negative value such as -2 scrolls the other way.
InputEvent wheel(std::uint32_t frame, int notches) {
    InputEvent event;
    event.frame = frame;
    event.action = InputAction::Wheel;
    event.notches = notches;
    return event;
}

} // namespace

TEST(InputScriptTest, ParsesEveryMessageWithCommentsAndBlankLines) {
    // Covers a whole-line comment, a blank line, a trailing comment after '#', a CRLF ending,
    // leading spaces and a tab before the frame, and a last line with no newline. It also holds a
    // key pressed twice at frame 7 with no release between.
    const char* text = "# a whole turn\n"
                       "\n"
                       "0 down 1   # pick stone 1\r\n"
                       "0 up 1\n"
                       "  3\tmove 10 -20\n"
                       "3 rdown 10 20\n"
                       "4 rup 11 21\n"
                       "4 ldown 0 0\n"
                       "4 lup 0 0\n"
                       "5 mdown 5 6\n"
                       "5 mup 5 6\n"
                       "6 wheel -2\n"
                       "7 down space\n"
                       "7 down space\n"
                       "40 up space\n"
                       "41 close";
    InputScript script;
    std::string error;
    ASSERT_TRUE(InputScript::Parse(text, &script, &error)) << error;
    // Key name '1' becomes the character code '1' and 'space' becomes VK_SPACE. The two downs at
    // frame 7 stay two events, so Parse neither merges nor drops repeats. Coordinates may be
    // negative.
    const std::vector<InputEvent> expected{
        key(0, InputAction::KeyDown, '1'),      key(0, InputAction::KeyUp, '1'),
        point(3, InputAction::Move, 10, -20),   point(3, InputAction::RightDown, 10, 20),
        point(4, InputAction::RightUp, 11, 21), point(4, InputAction::LeftDown, 0, 0),
        point(4, InputAction::LeftUp, 0, 0),    point(5, InputAction::MiddleDown, 5, 6),
        point(5, InputAction::MiddleUp, 5, 6),  wheel(6, -2),
        key(7, InputAction::KeyDown, VK_SPACE), key(7, InputAction::KeyDown, VK_SPACE),
        key(40, InputAction::KeyUp, VK_SPACE),  closing(41),
    };
    EXPECT_EQ(script.Events(), expected);
}

TEST(InputScriptTest, MalformedLinesAreReportedWithTheirNumber) {
    // Frames must be unsigned decimal integers that fit 32 bits, so 4294967296 (2^32) is refused.
    // Message names are case-sensitive. Frames may repeat but never decrease. Coordinates outside
    // 16-bit range (40000) are refused. Wheel notches must be nonzero and at most 273, so 274 is
    // refused.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"x down 1", "line 1: bad frame number 'x'"},
        {"# c\n-1 down 1", "line 2: bad frame number '-1'"},
        {"1.5 down 1", "line 1: bad frame number '1.5'"},
        {"4294967296 down 1", "line 1: bad frame number '4294967296'"},
        {"0 down 1\n\n0 jump 1", "line 3: unknown message 'jump'"},
        {"0 DOWN 1", "line 1: unknown message 'DOWN'"},
        {"5 down 1\n4 up 1", "line 2: frame 4 comes after frame 5 (frames never decrease)"},
        {"7", "line 1: frame 7 names no message"},
        {"0 down f5", "line 1: unknown key 'f5'"},
        {"0 down", "line 1: 'down' takes one key name"},
        {"0 up 1 2", "line 1: 'up' takes one key name"},
        {"0 move 1", "line 1: 'move' takes two client coordinates x and y"},
        {"0 ldown 1 2 3", "line 1: 'ldown' takes two client coordinates x and y"},
        {"0 move 1 y", "line 1: bad coordinate 'y'"},
        {"0 move 40000 1", "line 1: bad coordinate '40000'"},
        {"0 wheel 0", "line 1: bad number of wheel notches '0'"},
        {"0 wheel 274", "line 1: bad number of wheel notches '274'"},
        {"0 wheel", "line 1: 'wheel' takes one number of notches"},
        {"0 close now", "line 1: 'close' takes nothing after it"},
    };
    for (const auto& c : cases) {
        InputScript script;
        ASSERT_TRUE(script.Append(key(9, InputAction::KeyDown, 'A')));
        std::string error;
        EXPECT_FALSE(InputScript::Parse(c.text, &script, &error)) << c.text;
        // rfind(prefix, 0) returns 0 only when the message starts with the expected text, so
        // detail after it is free to vary.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
        EXPECT_EQ(script.Events().size(), 1u) << "a failed parse leaves the script alone: " << c.text;
    }
}

TEST(InputScriptTest, TextReadsBackToTheSameEvents) {
    InputScript script;
    // These values sit at the edges the other tests find. -32768 and 32767 are the coordinate
    // limits, and 273 is the largest accepted notch count. VK_NUMPAD3 and VK_MENU are written back
    // as "numpad3" and "alt". Two events share frame 2 and two share frame 9.
    ASSERT_TRUE(script.Append(key(0, InputAction::KeyDown, VK_NUMPAD3)));
    ASSERT_TRUE(script.Append(point(2, InputAction::Move, -32768, 32767)));
    ASSERT_TRUE(script.Append(wheel(2, 273)));
    ASSERT_TRUE(script.Append(key(9, InputAction::KeyUp, VK_MENU)));
    ASSERT_TRUE(script.Append(closing(9)));
    // Every line, the last included, ends in a single '\n'.
    EXPECT_EQ(script.Text(), "0 down numpad3\n2 move -32768 32767\n2 wheel 273\n9 up alt\n9 close\n");
    InputScript read;
    std::string error;
    // Parsing Text's own output must rebuild the identical vector.
    ASSERT_TRUE(InputScript::Parse(script.Text(), &read, &error)) << error;
    EXPECT_EQ(read.Events(), script.Events());
}

TEST(InputScriptTest, AppendRefusesWhatAFileCannotSay) {
    // Each refused Append leaves the script unchanged. Frame 4 comes after 5, VK_SHIFT has no name
    // in the key list, y = 70000 is past 32767, and a zero notch count is refused. One event
    // remains.
    InputScript script;
    ASSERT_TRUE(script.Append(key(5, InputAction::KeyDown, 'A')));
    EXPECT_FALSE(script.Append(key(4, InputAction::KeyDown, 'A')));
    EXPECT_FALSE(script.Append(key(5, InputAction::KeyDown, VK_SHIFT)));
    EXPECT_FALSE(script.Append(point(5, InputAction::Move, 0, 70000)));
    EXPECT_FALSE(script.Append(wheel(5, 0)));
    EXPECT_EQ(script.Events().size(), 1u);
}

TEST(InputScriptTest, SavesAndLoadsFiles) {
    const std::filesystem::path path = scratch::Path("script.txt");
    InputScript script;
    ASSERT_TRUE(script.Append(key(1, InputAction::KeyDown, VK_SPACE)));
    std::string error;
    ASSERT_TRUE(script.Save(path.string(), &error)) << error;
    InputScript read;
    ASSERT_TRUE(InputScript::Load(path.string(), &read, &error)) << error;
    EXPECT_EQ(read.Events(), script.Events());

    // The temporary ofstream is destroyed at the end of this statement, which flushes and closes
    // the file before Load opens it.
    std::ofstream(path) << "0 down 1\n0 down nope\n";
    EXPECT_FALSE(InputScript::Load(path.string(), &read, &error));
    // Load puts the path and ": " before Parse's line message. In full, the unknown-key message
    // lists every key name the format accepts.
    EXPECT_EQ(error, path.string() +
                         ": line 2: unknown key 'nope' (expected 0-9, a-z, space, pagedown, home, esc, "
                         "f2, enter, alt, numpad0-numpad9)");
}

TEST(InputScriptTest, MissingFilesAndUnwritablePathsSayWhy) {
    InputScript script;
    std::string error;
    // A missing path fails at open, and the message carries the system's reason text.
    EXPECT_FALSE(InputScript::Load("/nonexistent/demo.txt", &script, &error));
    EXPECT_EQ(error, "cannot open /nonexistent/demo.txt: No such file or directory");
    // "." opens, since it is a directory, but fails at the read, so the message says "cannot read"
    // rather than "cannot open".
    EXPECT_FALSE(InputScript::Load(".", &script, &error));
    EXPECT_EQ(error, "cannot read .: Is a directory");
    EXPECT_FALSE(script.Save("/nonexistent/out.txt", &error));
    EXPECT_EQ(error, "cannot write /nonexistent/out.txt: No such file or directory");
}

TEST(InputScriptTest, BinaryLongAndMarkedTextIsReportedInShortEscapedExcerpts) {
    // longLine has one byte more than the limit, which is 4096 by the messages below. fullLine is
    // exactly the limit: 8 bytes of "0 down 1" plus kMaxLineBytes - 8 spaces. The terminator is
    // not counted, so fullLine followed by "\n", "\r\n" or a final "\r" parses. One more space
    // before the terminator fails.
    const std::string longLine(InputScript::kMaxLineBytes + 1, '7');
    const std::string fullLine = "0 down 1" + std::string(InputScript::kMaxLineBytes - 8, ' ');
    const struct {
        std::string text;
        const char* error; ///< empty: the text parses
    } cases[] = {
        {"\xEF\xBB\xBF"
         "0 down 1\n",
         ""},
        {fullLine + "\n1 up 1", ""},
        {fullLine + "\r\n1 up 1\r\n", ""},
        {fullLine + "\r", ""},
        {fullLine + " \n",
         "line 1: longer than 4096 bytes, starting '0 down 1                                '..."},
        {fullLine + " \r\n",
         "line 1: longer than 4096 bytes, starting '0 down 1                                '..."},
        {"0 down 1\n" + longLine,
         "line 2: longer than 4096 bytes, starting '7777777777777777777777777777777777777777'..."},
        {"0 down 1\n\xEF\xBB\xBF"
         "1 up 1",
         "line 2: bad frame number '\\xef\\xbb\\xbf1'"},
        {std::string("\x01\x00\xff down 1", 10), "line 1: bad frame number '\\x01\\x00\\xff'"},
        {"0 \x7f\x1b[2J 1", "line 1: unknown message '\\x7f\\x1b[2J'"},
        {"0 down " + std::string(100, 'k'),
         "line 1: unknown key 'kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk'... (expected"},
    };
    for (const auto& c : cases) {
        InputScript script;
        std::string error;
        const bool parsed = InputScript::Parse(c.text, &script, &error);
        // An empty expected message marks a case that must parse. Every such text starts with key
        // 1 down at frame 0.
        if (*c.error == '\0') {
            EXPECT_TRUE(parsed) << error;
            EXPECT_EQ(script.Events().front(), key(0, InputAction::KeyDown, '1'));
            continue;
        }
        EXPECT_FALSE(parsed) << c.error;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "gave: " << error;
        // Even a 4097-byte line yields a message under 200 bytes, because only the excerpt is
        // quoted.
        EXPECT_LT(error.size(), 200u) << "a message quotes a short excerpt only";
    }
}

TEST(InputScriptTest, OnlyRegularFilesOfBoundedSizeAreRead) {
    const std::string fifo = scratch::Path("fifo.txt");
    // A FIFO with no writer: the test expects Load to fail with the not-a-regular-file message
    // rather than wait on it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string large = scratch::Path("large.txt");
    // resize_file pads the file with zero bytes to kMaxFileBytes + 1 = 67108865. That is 64 MiB
    // (67108864) plus one, so the size check rejects it by a single byte, and the message reports
    // the exact size.
    std::filesystem::resize_file(scratch::Write("large.txt", "0 down 1\n"), InputScript::kMaxFileBytes + 1);
    const struct {
        std::string path;
        std::string error;
    } cases[] = {
        {fifo, "cannot read " + fifo +
                   ": not a regular file (a FIFO, device or socket); input files are text files"},
        {"/dev/zero",
         "cannot read /dev/zero: not a regular file (a FIFO, device or socket); input files are text files"},
        {large,
         "cannot read " + large + ": it holds 67108865 bytes, more than the 64 MiB an input file may hold"},
    };
    for (const auto& c : cases) {
        InputScript script;
        std::string error;
        EXPECT_FALSE(InputScript::Load(c.path, &script, &error)) << c.path;
        EXPECT_EQ(error, c.error);
    }

    // Starts with a byte-order mark and ends lines in CRLF. Load skips the mark and the comment
    // line, leaving the one close event at frame 3.
    const std::string marked =
        scratch::Write("marked.txt", "\xEF\xBB\xBF# with a byte-order mark\r\n3 close\r\n");
    InputScript script;
    std::string error;
    ASSERT_TRUE(InputScript::Load(marked, &script, &error)) << error;
    EXPECT_EQ(script.Events(), std::vector<InputEvent>{closing(3)});
}
