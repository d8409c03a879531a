// The bare window program, run as the start-up benchmark runs it: a process of its own.
#include "tests/ScratchFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>

namespace {

struct Outcome {
    int status = -1;
    std::string errors;
};

/// Runs the program with `environment` ("NAME=value ...") before it; standard error is kept.
Outcome RunBareFrame(const std::string& environment) {
    const std::string errors = scratch::Path("bareframe-errors.txt");
    const std::string command = "env " + environment + " " + OLMADRA_BAREFRAME + " >/dev/null 2>" + errors;
    Outcome outcome;
    const int status = std::system(command.c_str());
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ostringstream text;
    text << std::ifstream(errors).rdbuf();
    outcome.errors = text.str();
    return outcome;
}

} // namespace

TEST(BareFrameTest, PresentsOneFrameAndExitsCleanly) {
    const Outcome outcome = RunBareFrame("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy");
    EXPECT_EQ(outcome.status, 0) << outcome.errors;
    EXPECT_EQ(outcome.errors, "");
}

TEST(BareFrameTest, WithoutVideoItSaysWhyAndFails) {
    const Outcome outcome = RunBareFrame("SDL_VIDEODRIVER=no-such-driver");
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.errors.rfind("olmadra-bareframe: ", 0), 0u) << outcome.errors;
}
