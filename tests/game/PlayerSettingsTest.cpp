// The settings file as the game uses it: the options the command line leaves open, a first start
// that creates the file, and a corrupt file that the game survives, reports once and keeps.
#include "game/PlayerSettings.h"

#include "settings/SettingsFile.h"
#include "tests/ScratchFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

/// Points XDG_CONFIG_HOME at a fresh scratch folder for the test and back afterwards.
class PlayerSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The previous value is saved for TearDown. An unset variable and an empty one both save
        // as "".
        const char* previous = std::getenv("XDG_CONFIG_HOME");
        saved = previous ? previous : "";
        // Each test gets its own folder named after the test, wiped and recreated, so no settings
        // file from an earlier run is read.
        config = scratch::Path("config-" +
                               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(config);
        fs::create_directories(config);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    void TearDown() override {
        // An empty saved value means the variable is unset rather than set to an empty string.
        saved.empty() ? ::unsetenv("XDG_CONFIG_HOME") : ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    }

    // The game resolves this path under XDG_CONFIG_HOME, so it lies inside the test's own folder.
    fs::path SettingsPath() const { return config / "olmadra" / "settings.toml"; }

    void WriteSettings(const std::string& text) const {
        fs::create_directories(SettingsPath().parent_path());
        // Binary mode writes the text's bytes unchanged, so the corrupt-file test can compare the
        // .bad copy exactly.
        std::ofstream(SettingsPath(), std::ios::binary) << text;
    }

    /// Runs the game headless in the media folder; returns its exit code and fills out and err.
    int RunGame(const std::string& arguments, std::string* out, std::string* err) const {
        // The output files sit in the test's config folder, next to the settings file the run may
        // create.
        const fs::path outFile = config / "stdout.txt";
        const fs::path errFile = config / "stderr.txt";
        const std::string command = "cd '" OLMADRA_MEDIA_DIR
                                    "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                                    std::string(OLMADRA_GAME_EXE) + "' " + arguments + " >'" +
                                    outFile.string() + "' 2>'" + errFile.string() + "'";
        const int status = std::system(command.c_str());
        *out = scratch::Read(outFile);
        *err = scratch::Read(errFile);
        // Mirrors the exit-code decoding of MainTest's runGame: a run that did not exit normally
        // gives -1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path config;
    std::string saved;
};

TEST_F(PlayerSettingsTest, TheFrameRateCapAppliesOnlyWhereTheCommandLineSaysNothing) {
    // The file caps the rate at 30. Each case then shows which value reaches options.maxFps.
    WriteSettings("[display]\nfps_cap = 30\n");
    const struct {
        const char* what;
        int maxFps;
        bool unpaced;
        // In expected, -1 means no --max-fps was given. 0 is an explicit value the file must not
        // replace.
        int expected;
    } cases[] = {
        {"no option", -1, false, 30},
        {"--max-fps 90", 90, false, 90},
        {"--max-fps 0", 0, false, 0},
        {"--present immediate", -1, true, -1},
    };
    // Worked through: with no option the -1 becomes the file's 30. An explicit 90 or 0 is kept. An
    // unpaced run keeps -1, because the cap does not apply.
    for (const auto& c : cases) {
        GameOptions options;
        options.maxFps = c.maxFps;
        options.unpaced = c.unpaced;
        // The flag starts true, so the false check below shows LoadPlayerSettings cleared it after
        // finding the written file.
        bool firstStart = true;
        const Settings settings = LoadPlayerSettings(&options, &firstStart);
        EXPECT_FALSE(firstStart);
        // The loaded settings keep the file's 30 in every case; only the options are adjusted.
        EXPECT_EQ(settings.display.fpsCap, 30);
        EXPECT_EQ(options.maxFps, c.expected) << c.what;
    }
}

TEST_F(PlayerSettingsTest, AFirstStartCreatesTheFileWithTheDefaults) {
    std::string out, err;
    // A first start on an empty config folder must create the file, with defaults that reload
    // without notes and without any settings message on stderr.
    ASSERT_EQ(RunGame("--frames 2 --present immediate", &out, &err), 0) << err;
    ASSERT_TRUE(fs::exists(SettingsPath())) << err;
    const SettingsFile::Loaded loaded = SettingsFile::Load(SettingsPath());
    EXPECT_TRUE(loaded.notes.empty());
    EXPECT_EQ(loaded.settings, Settings{});
    EXPECT_EQ(err.find("settings"), std::string::npos) << err;
}

TEST_F(PlayerSettingsTest, ACorruptFileIsReportedInOneLineAndKeptWhileTheGamePlays) {
    const std::string corrupt = "[display]\nfps_cap = = 60\n";
    WriteSettings(corrupt);
    std::string out, err;
    ASSERT_EQ(RunGame("--frames 30 --present immediate", &out, &err), 0) << err;
    // The match still runs to its end, with the result line as the last line of stdout.
    EXPECT_TRUE(std::regex_search(out, std::regex("(^|\n)frames [0-9]+ winner .* hash [0-9a-f]{16}\n$")))
        << out;
    std::istringstream lines(err);
    int settingsLines = 0;
    // Each stderr line mentioning "settings" is counted. Exactly one may appear, and it must name
    // the file, the error's line and the .bad copy.
    for (std::string line; std::getline(lines, line);) {
        if (line.find("settings") == std::string::npos)
            continue;
        ++settingsLines;
        EXPECT_NE(line.find(SettingsPath().string() + " is not valid TOML (line 2"), std::string::npos)
            << line;
        EXPECT_NE(line.find("kept as " + SettingsPath().string() + ".bad"), std::string::npos) << line;
    }
    EXPECT_EQ(settingsLines, 1) << err;
    // The corrupt text survives unchanged in the .bad file, while the original path now loads as
    // the defaults.
    EXPECT_EQ(scratch::Read(SettingsPath().string() + ".bad"), corrupt);
    EXPECT_EQ(SettingsFile::Load(SettingsPath()).settings, Settings{}) << "a fresh file with the defaults";
}

TEST_F(PlayerSettingsTest, PlayedAndRecordedRunsPlayTheDefaultKeysWhateverTheFileSays) {
    Settings settings;
    settings.controls.keys["shoot"] = "k";
    GameOptions options;
    // With neither play nor record set, the file's "k" for shoot applies and is reported as 'K'.
    EXPECT_EQ(PlayerKeyBindings(settings, options).Key(ControlAction::Shoot), 'K');
    for (const char* kind : {"play", "record"}) {
        GameOptions fixed;
        (std::string(kind) == "play" ? fixed.play : fixed.record) = "input.txt";
        EXPECT_EQ(PlayerKeyBindings(settings, fixed), KeyBindings()) << kind;
    }

    // RED selects stone 1 and throws it off the board with Space, which the file gave away.
    WriteSettings("[controls.keys]\nshoot = \"k\"\nselect1 = \"z\"\n");
    // The file moves shoot to k and select1 to z, yet the script still uses 1 and space. It must
    // reach MainTest's outcome of one red stone down.
    const std::string script = scratch::Write("throw.txt", "0 down 1\n1 up 1\n5 down space\n65 up space\n");
    std::string out, err;
    ASSERT_EQ(RunGame("--frames 250 --present immediate --play '" + script + "'", &out, &err), 0) << err;
    EXPECT_NE(out.find("frames 250 winner none red_down 1 blue_down 0 hash"), std::string::npos) << out;
}

TEST_F(PlayerSettingsTest, AKeyTheGameKeepsIsReportedInOneLineAndKeepsItsDefault) {
    // Esc is reserved for quitting. The one-line report names the file, section, key and value,
    // and says that the default space is kept.
    WriteSettings("[controls.keys]\nshoot = \"esc\"\n");
    std::string out, err;
    ASSERT_EQ(RunGame("--frames 5 --present immediate", &out, &err), 0) << err;
    EXPECT_NE(
        err.find(
            SettingsPath().string() +
            ": [controls.keys] shoot = \"esc\": Esc is kept for quitting; it keeps its default \"space\""),
        std::string::npos)
        << err;
}

} // namespace
