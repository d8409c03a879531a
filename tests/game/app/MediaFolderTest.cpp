// The installed media folder, found beside the executable's folder wherever it was installed.
#include "game/app/MediaFolder.h"

#include "tests/ScratchFiles.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// The first call comes before share/olmadra exists, so the empty path it expects is what
// InstalledMediaFolder gives for an executable with no such folder beside its bin folder; the same
// executable path finds prefix/share/olmadra once it has been created.
TEST(MediaFolderTest, TheMediaFolderIsShareOlmadraBesideBin) {
    const fs::path prefix = scratch::Path("prefix");
    fs::create_directories(prefix / "bin");
    EXPECT_EQ(InstalledMediaFolder(prefix / "bin" / "olmadra"), fs::path()) << "a build tree has none";
    fs::create_directories(prefix / "share" / "olmadra");
    EXPECT_EQ(InstalledMediaFolder(prefix / "bin" / "olmadra"), prefix / "share" / "olmadra");
}

TEST(MediaFolderTest, OutputAndInputPathsStayRelativeToTheStartingFolder) {
    GameOptions options;
    options.play = "demo.txt";
    options.record = "out/rec.txt";
    options.screenshot = "/abs/shot.png";
    const fs::path start = fs::current_path();
    std::string message;
    // EnterMediaFolder makes the relative play and record paths absolute against the starting
    // folder and leaves the absolute screenshot path as given. The working folder does not change
    // here.
    ASSERT_TRUE(EnterMediaFolder(&options, &message)) << message;
    EXPECT_EQ(fs::path(options.play), start / "demo.txt");
    EXPECT_EQ(fs::path(options.record), start / "out/rec.txt");
    EXPECT_EQ(options.screenshot, "/abs/shot.png");
    EXPECT_EQ(options.screenshotDir, "") << "an option not given stays empty";
    EXPECT_EQ(fs::current_path(), start) << "the test program has no installed media folder";
}

} // namespace
