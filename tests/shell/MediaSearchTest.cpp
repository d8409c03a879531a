/*
 * Tests LocateMediaFile, which turns a requested media name into the path of an existing file, and
 * SdkMediaFolder, which builds a media folder path from an environment variable. Each test runs
 * inside a freshly built scratch tree set as the working directory. The search tries the path as
 * given, then the bare file name in the working directory, then the SDK media folder. It reports
 * E_FILE_NOT_FOUND, or E_FAIL when even the folder lookup fails, and directories never count as a
 * match.
 */
#include "shell/MediaSearch.h"

#include "tests/ScratchFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

/// A scratch working directory with "here.txt", "sub/deep.txt", a folder "folder" and an SDK
/// folder "sdk/Media/sdkonly.txt"; the working directory and the variable are restored after.
class MediaSearchTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = fs::current_path();
        root = scratch::Path("media");
        // Removing the tree first means files left from an earlier run cannot satisfy a lookup.
        fs::remove_all(root);
        fs::create_directories(root / "sub");
        fs::create_directories(root / "folder");
        fs::create_directories(root / "sdk" / "Media");
        Touch(root / "here.txt");
        Touch(root / "sub" / "deep.txt");
        Touch(root / "sdk" / "Media" / "sdkonly.txt");
        fs::current_path(root);
        ::unsetenv(SdkMediaPathVariable);
    }
    void TearDown() override {
        ::unsetenv(SdkMediaPathVariable);
        // The working directory is restored before the tree is deleted, so the process never sits
        // in a removed directory.
        fs::current_path(previous);
        fs::remove_all(root);
    }
    static void Touch(const fs::path& file) { std::ofstream(file) << "x"; }
    void UseSdkFolder() { ::setenv(SdkMediaPathVariable, (root / "sdk").c_str(), 1); }

    fs::path previous;
    fs::path root;
    char path[512] = "";
};

} // namespace

TEST_F(MediaSearchTest, FindsTheFullPathFirst) {
    // A relative name that exists is returned as an absolute, normalised path.
    EXPECT_EQ(LocateMediaFile(path, sizeof path, "sub/./deep.txt"), S_OK);
    EXPECT_EQ(fs::path(path), root / "sub" / "deep.txt");
    EXPECT_EQ(LocateMediaFile(path, sizeof path, (root / "here.txt").c_str()), S_OK);
    EXPECT_EQ(fs::path(path), root / "here.txt");
}

TEST_F(MediaSearchTest, FallsBackToTheBareNameInTheWorkingDirectory) {
    // The given path is missing, so only the file name is tried, and it is returned relative to
    // the working directory.
    EXPECT_EQ(LocateMediaFile(path, sizeof path, "./missing/here.txt"), S_OK);
    EXPECT_STREQ(path, "here.txt");
}

TEST_F(MediaSearchTest, SearchesTheSdkMediaFolderLast) {
    UseSdkFolder();
    EXPECT_EQ(LocateMediaFile(path, sizeof path, "mesh/sdkonly.txt"), S_OK);
    // The result is normalised before comparing, because it is built from the folder string plus
    // the bare name.
    EXPECT_EQ(fs::path(path).lexically_normal(), root / "sdk" / "Media" / "sdkonly.txt");
}

TEST_F(MediaSearchTest, MissingFileGivesFileNotFoundAndTheRequestedName) {
    UseSdkFolder();
    EXPECT_EQ(LocateMediaFile(path, sizeof path, "./mesh/nemo.X"), E_FILE_NOT_FOUND);
    // On failure the buffer holds the requested name unchanged.
    EXPECT_STREQ(path, "./mesh/nemo.X");
}

TEST_F(MediaSearchTest, WithoutAMediaFolderAMissingFileFailsInTheFolderLookup) {
    // With the variable unset, the folder lookup itself fails and its E_FAIL is passed on.
    EXPECT_EQ(LocateMediaFile(path, sizeof path, "./mesh/nemo.X"), E_FAIL);
}

TEST_F(MediaSearchTest, FoldersAreNotFiles) {
    UseSdkFolder();
    EXPECT_EQ(LocateMediaFile(path, sizeof path, "folder"), E_FILE_NOT_FOUND);
}

TEST_F(MediaSearchTest, RejectsBadArgumentsAndPathsThatDoNotFit) {
    EXPECT_EQ(LocateMediaFile(nullptr, 10, "here.txt"), E_INVALIDARG);
    EXPECT_EQ(LocateMediaFile(path, 0, "here.txt"), E_INVALIDARG);
    EXPECT_EQ(LocateMediaFile(path, sizeof path, nullptr), E_INVALIDARG);
    EXPECT_EQ(LocateMediaFile(path, sizeof path, ""), E_FAIL);
    char small[8];
    // Eight bytes cannot hold even "here.txt" with its terminator, which needs nine.
    EXPECT_EQ(LocateMediaFile(small, sizeof small, "here.txt"), E_FAIL) << "absolute path needs more";
}

TEST_F(MediaSearchTest, SdkMediaFolderReadsTheVariable) {
    char folder[256] = "stale";
    EXPECT_EQ(SdkMediaFolder(folder, sizeof folder), E_FAIL);
    EXPECT_STREQ(folder, "");

    ::setenv(SdkMediaPathVariable, "/opt/sdk", 1);
    EXPECT_EQ(SdkMediaFolder(folder, sizeof folder), S_OK);
    // The variable's value gets "/Media/" appended.
    EXPECT_STREQ(folder, "/opt/sdk/Media/");

    char exact[16]; // "/opt/sdk/Media/" is 15 characters
    EXPECT_EQ(SdkMediaFolder(exact, sizeof exact), S_OK);
    // 15 characters need 16 bytes, so a 15-byte buffer is refused with E_INVALIDARG rather than
    // E_FAIL.
    EXPECT_EQ(SdkMediaFolder(exact, sizeof exact - 1), E_INVALIDARG);
    EXPECT_EQ(SdkMediaFolder(nullptr, 10), E_INVALIDARG);
    EXPECT_EQ(SdkMediaFolder(folder, 0), E_INVALIDARG);
}
