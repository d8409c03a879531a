/*
 * Checks the logger's targets. With file and standard output on, a start line and then one stamped
 * line per Log call go to both, and the file is appended to across loggers. A missing file target,
 * a path that cannot be opened or an overlong name leaves the other targets working. The listener
 * hears each message unstamped and cut to MaxMessage. A second fixture opens the SDL log window
 * and reads it back pixel by pixel.
 */
#include "log/Logger.h"
#include "log/LogWindow.h"

#include "tests/ScratchFiles.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

// getline strips the newline; a missing file gives a failed stream, so the loop never runs and the
// result is empty.
std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Compiled once and shared; capture group 1 is the message that follows the date/time stamp and "
// : ".
const std::regex& Stamped() {
    static const std::regex pattern(R"(\(date\[\d\d/\d\d/\d\d\] time\[\d\d:\d\d:\d\d\]\) : (.*))");
    return pattern;
}

std::string Message(const std::string& line) {
    std::smatch match;
    // A line that does not match comes back wrapped in a marker rather than empty, so a failed
    // comparison prints the raw line.
    return std::regex_match(line, match, Stamped()) ? match[1].str() : "<unstamped: " + line + ">";
}

} // namespace

TEST(LoggerTest, FileAndStdoutGetOneStampedLinePerCallStartingWithTheStartLine) {
    const std::string path = scratch::Path("lines.txt");
    // The file is appended to, so a leftover from an earlier run would add lines and break the
    // count.
    std::remove(path.c_str());
    ::testing::internal::CaptureStdout();
    {
        Logger logger(LOG_STDOUT | LOG_FILE, path.c_str());
        // The first argument is a format, so "%%" comes out as a single percent sign.
        EXPECT_TRUE(logger.Log("plain text, no conversions 100%%"));
        EXPECT_TRUE(logger.Log("Objects[%d] = %s", 3, "Bip01"));
    }
    const std::string out = ::testing::internal::GetCapturedStdout();

    const std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Message(lines[0]), "Brask Logging Started...");
    EXPECT_EQ(Message(lines[1]), "plain text, no conversions 100%");
    EXPECT_EQ(Message(lines[2]), "Objects[3] = Bip01");
    EXPECT_EQ(out, lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n");
    std::remove(path.c_str());
}

TEST(LoggerTest, FileAppendsAcrossLoggers) {
    const std::string path = scratch::Path("append.txt");
    std::remove(path.c_str());
    // Each temporary logger writes its own start line first, so the file holds start, one, start,
    // two, with the messages at 1 and 3.
    Logger(LOG_FILE, path.c_str()).Log("one");
    Logger(LOG_FILE, path.c_str()).Log("two");
    const std::vector<std::string> lines = ReadLines(path);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(Message(lines[1]), "one");
    EXPECT_EQ(Message(lines[3]), "two");
    std::remove(path.c_str());
}

TEST(LoggerTest, WithoutTheFileTargetTheNameIsEmptyAndNoFileIsMade) {
    const std::string path = scratch::Path("never.txt");
    std::remove(path.c_str());
    Logger logger(LOG_WINDOW, path.c_str());
    logger.Log("nothing on disk");
    EXPECT_STREQ(logger.FileName(), "");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(LoggerTest, FileThatCannotBeOpenedIsSkippedAndTheOtherTargetsStillGetTheLine) {
    const std::string directory = ::testing::TempDir();
    // The nested directories are never created, so opening fails; Log still returns true and the
    // listener gets the formatted message without a stamp.
    Logger logger(LOG_FILE, (directory + "no/such/dir/log.txt").c_str());
    std::vector<std::string> heard;
    logger.SetListener([&](const char* message) { heard.emplace_back(message); });
    EXPECT_TRUE(logger.Log("still %s", "heard"));
    EXPECT_EQ(heard, std::vector<std::string>{"still heard"});
}

TEST(LoggerTest, MessageLongerThanTheBufferIsCut) {
    Logger logger(0, "");
    std::string heard;
    logger.SetListener([&](const char* message) { heard = message; });
    const std::string longText(5000, 'x');
    EXPECT_TRUE(logger.Log("%s", longText.c_str()));
    // A 5000-character argument is cut to exactly MaxMessage characters.
    EXPECT_EQ(heard, std::string(Logger::MaxMessage, 'x'));
}

TEST(LoggerTest, FileNameTooLongForItsBufferTurnsTheFileTargetOffAndSaysSo) {
    std::string name = scratch::Path("deep/");
    // Grows until the name already exceeds MaxFileName; with "log.txt" added it ends at least
    // eight characters over the limit.
    while (name.size() <= Logger::MaxFileName) {
        name += "sub/";
    }
    name += "log.txt";
    ::testing::internal::CaptureStdout();
    Logger logger(LOG_STDOUT | LOG_FILE, name.c_str());
    const std::string out = ::testing::internal::GetCapturedStdout();
    // LOG_FILE is dropped from the targets while LOG_STDOUT stays, and the warning goes to
    // standard output, which is captured here.
    EXPECT_EQ(logger.Targets(), LOG_STDOUT);
    EXPECT_STREQ(logger.FileName(), "");
    EXPECT_NE(out.find("log file name longer than 259 characters"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(name));
}

class LogWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        logger = std::make_unique<Logger>(LOG_WINDOW, "log.txt");
        logger->CreateLogWindow();
        if (logger->Window() == nullptr) {
            // Without a display Window stays null, and the test is skipped rather than failed.
            GTEST_SKIP() << "no display for the log window: " << SDL_GetError();
        }
    }

    /// The window's pixels read back as 0xRRGGBB, row by row.
    std::vector<unsigned> Pixels() const {
        SDL_Surface* surface = SDL_GetWindowSurface(logger->Window()->Handle());
        // ARGB8888 gives one 32-bit word per pixel whatever the window's own format; pitch is in
        // bytes, so pitch / 4 is the row stride in words, and the mask drops alpha.
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        std::vector<unsigned> pixels(static_cast<size_t>(LogWindow::Width * LogWindow::Height));
        for (int y = 0; y < LogWindow::Height; ++y) {
            for (int x = 0; x < LogWindow::Width; ++x) {
                pixels[static_cast<size_t>(y * LogWindow::Width + x)] =
                    static_cast<const unsigned*>(argb->pixels)[y * argb->pitch / 4 + x] & 0xFFFFFFu;
            }
        }
        SDL_FreeSurface(argb);
        return pixels;
    }

    static unsigned At(const std::vector<unsigned>& pixels, int x, int y) {
        return pixels[static_cast<size_t>(y * LogWindow::Width + x)];
    }

    /// Number of pixels of list row `row` (x below 120) darker than mid grey.
    static int DarkPixels(const std::vector<unsigned>& pixels, int row) {
        int dark = 0;
        for (int y = row * LogWindow::RowHeight; y < (row + 1) * LogWindow::RowHeight; ++y) {
            for (int x = 0; x < 120; ++x) {
                const unsigned p = At(pixels, x, y);
                // Only blue and green are tested. Black text passes and the white background does
                // not, and neither does the 0x0078D7 selection fill, whose blue byte 0xD7 is above
                // 0x80.
                if ((p & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80) {
                    ++dark;
                }
            }
        }
        return dark;
    }

    std::unique_ptr<Logger> logger;
};

TEST_F(LogWindowTest, ListShowsMessagesWithoutDateAndSelectsTheNewest) {
    logger->Log("first line");
    logger->Log("second %d", 2);
    const LogWindow& window = *logger->Window();
    ASSERT_EQ(window.GetCount(), 2); // the start line came before the window
    EXPECT_EQ(window.GetString(0), "first line");
    EXPECT_EQ(window.GetString(1), "second 2");
    EXPECT_EQ(window.GetCurSel(), 1);

    const std::vector<unsigned> pixels = Pixels();
    EXPECT_EQ(At(pixels, LogWindow::Width - 5, 5), 0xFFFFFFu);                        // row 0: white
    EXPECT_EQ(At(pixels, LogWindow::Width - 5, LogWindow::RowHeight + 5), 0x0078D7u); // row 1: selected
    EXPECT_GT(DarkPixels(pixels, 0), 20);                                             // black text, row 0
    EXPECT_EQ(DarkPixels(pixels, 2), 0);                                              // nothing below
}

TEST_F(LogWindowTest, NewestLineIsScrolledIntoView) {
    for (int i = 0; i < 50; ++i) {
        logger->Log("line %d", i);
    }
    const LogWindow& window = *logger->Window();
    const int visible = LogWindow::Height / LogWindow::RowHeight;
    EXPECT_EQ(window.GetCurSel(), 49);
    EXPECT_EQ(window.TopIndex(), 50 - visible);
    EXPECT_EQ(At(Pixels(), LogWindow::Width - 5, (visible - 1) * LogWindow::RowHeight + 5), 0x0078D7u);
}
