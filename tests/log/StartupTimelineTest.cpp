// The start-up timeline: a line per mark on standard error while OLMADRA_STARTUP_LOG asks for it,
// nothing otherwise. Each case runs in a child process, since the variable is read once.
#include "log/StartupTimeline.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct Case {
    const char* value; ///< OLMADRA_STARTUP_LOG, or null for unset
    const char* stderrPattern;
};

TEST(StartupTimelineTest, MarksGoToStandardErrorOnlyWhenAskedFor) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* line =
        "^startup +[0-9]+\\.[0-9] ms cpu +[0-9]+\\.[0-9] ms rss +[0-9]+\\.[0-9] MiB peak +[0-9]+\\.[0-9] "
        "MiB \\[[^]]+\\] bodies loaded\n$";
    for (const Case& c :
         {Case{"1", line}, Case{"yes", line}, Case{"0", "^$"}, Case{"", "^$"}, Case{nullptr, "^$"}}) {
        EXPECT_EXIT(
            {
                if (c.value != nullptr)
                    setenv("OLMADRA_STARTUP_LOG", c.value, 1);
                else
                    unsetenv("OLMADRA_STARTUP_LOG");
                StartupMark("bodies loaded");
                std::exit(StartupTimelineOn() ? 3 : 4);
            },
            ::testing::ExitedWithCode(c.stderrPattern == line ? 3 : 4), c.stderrPattern)
            << (c.value != nullptr ? c.value : "(unset)");
    }
}

} // namespace
