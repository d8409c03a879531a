// The player's settings as the game applies them: the options the command line leaves open, a first
// start that creates the file, a corrupt file that the game survives, reports once and keeps; and
// the display settings with the device choice, on a catalogue of one adapter with a HAL and a
// reference device: what the device dialog chose is kept, and a start puts back what still fits.
#include "game/app/SettingsApplier.h"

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
    // SetUp saves the old XDG_CONFIG_HOME, with an empty string standing for unset. It then points
    // the variable at a wiped folder named after the current test, so each test starts without a
    // settings file and cannot see another test's files.
    void SetUp() override {
        const char* previous = std::getenv("XDG_CONFIG_HOME");
        saved = previous ? previous : "";
        config = scratch::Path("config-" +
                               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(config);
        fs::create_directories(config);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    void TearDown() override {
        // An empty saved value is restored by unsetting the variable, so a variable that was set
        // but empty before the test comes back unset.
        saved.empty() ? ::unsetenv("XDG_CONFIG_HOME") : ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    }

    // The game is expected to read and write its settings at olmadra/settings.toml under the
    // XDG_CONFIG_HOME set in SetUp.
    fs::path SettingsPath() const { return config / "olmadra" / "settings.toml"; }

    void WriteSettings(const std::string& text) const {
        fs::create_directories(SettingsPath().parent_path());
        std::ofstream(SettingsPath(), std::ios::binary) << text;
    }

    /// Runs the game headless in the media folder; returns its exit code and fills out and err.
    int RunGame(const std::string& arguments, std::string* out, std::string* err) const {
        const fs::path outFile = config / "stdout.txt";
        const fs::path errFile = config / "stderr.txt";
        // The game runs from the media folder with the offscreen video and dummy audio drivers, so
        // it needs no display or sound device. Its two output streams go to files in the config
        // folder, and the child process inherits the XDG_CONFIG_HOME from SetUp.
        const std::string command = "cd '" OLMADRA_MEDIA_DIR
                                    "' && SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy '" +
                                    std::string(OLMADRA_GAME_EXE) + "' " + arguments + " >'" +
                                    outFile.string() + "' 2>'" + errFile.string() + "'";
        const int status = std::system(command.c_str());
        *out = scratch::Read(outFile);
        *err = scratch::Read(errFile);
        // std::system returns a wait status. A game that ends by a signal instead of exiting gives
        // -1, which no test accepts.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    fs::path config;
    std::string saved;
};

TEST_F(PlayerSettingsTest, TheFrameRateCapAppliesOnlyWhereTheCommandLineSaysNothing) {
    WriteSettings("[display]\nfps_cap = 30\n");
    // A maxFps of -1 means the command line gave no --max-fps. In the table only that case with
    // pacing on takes the file's cap of 30. An explicit 0 stays 0, and --present immediate keeps
    // -1 although the file says 30.
    const struct {
        const char* what;
        int maxFps;
        bool unpaced;
        int expected;
    } cases[] = {
        {"no option", -1, false, 30},
        {"--max-fps 90", 90, false, 90},
        {"--max-fps 0", 0, false, 0},
        {"--present immediate", -1, true, -1},
    };
    for (const auto& c : cases) {
        GameOptions options;
        options.maxFps = c.maxFps;
        options.unpaced = c.unpaced;
        // firstStart starts out true, so the check below shows that LoadPlayerSettings cleared it
        // on finding an existing file.
        bool firstStart = true;
        const Settings settings = LoadPlayerSettings(&options, &firstStart);
        EXPECT_FALSE(firstStart);
        // The loaded settings keep the file's cap of 30 in every case; only the options change
        // with the command line.
        EXPECT_EQ(settings.display.fpsCap, 30);
        EXPECT_EQ(options.maxFps, c.expected) << c.what;
    }
}

TEST_F(PlayerSettingsTest, AFirstStartCreatesTheFileWithTheDefaults) {
    std::string out, err;
    // Two frames are enough to pass through start-up. The file must then exist, load without
    // notes, equal the default Settings, and leave no mention of settings on stderr.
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
    // The last line of stdout must be the game's summary: a frame count, a winner and a 16-digit
    // hex hash. This shows the game played to the end despite the bad file.
    EXPECT_TRUE(std::regex_search(out, std::regex("(^|\n)frames [0-9]+ winner .* hash [0-9a-f]{16}\n$")))
        << out;
    std::istringstream lines(err);
    int settingsLines = 0;
    // Each stderr line that mentions "settings" must give both the invalid line and the place the
    // file was kept. Exactly one such line may appear.
    for (std::string line; std::getline(lines, line);) {
        if (line.find("settings") == std::string::npos)
            continue;
        ++settingsLines;
        EXPECT_NE(line.find(SettingsPath().string() + " is not valid TOML (line 2"), std::string::npos)
            << line;
        EXPECT_NE(line.find("kept as " + SettingsPath().string() + ".bad"), std::string::npos) << line;
    }
    EXPECT_EQ(settingsLines, 1) << err;
    // The corrupt text moves unchanged to settings.toml.bad, and a fresh file with the defaults
    // replaces it.
    EXPECT_EQ(scratch::Read(SettingsPath().string() + ".bad"), corrupt);
    EXPECT_EQ(SettingsFile::Load(SettingsPath()).settings, Settings{}) << "a fresh file with the defaults";
}

TEST_F(PlayerSettingsTest, PlayedAndRecordedRunsPlayTheDefaultKeysWhateverTheFileSays) {
    Settings settings;
    settings.controls.keys["shoot"] = "k";
    GameOptions options;
    // With no play or record option, the file's lower-case "k" comes back as the key code 'K'.
    EXPECT_EQ(PlayerKeyBindings(settings, options).Key(ControlAction::Shoot), 'K');
    // Setting either play or record makes the bindings equal the defaults, so a scripted run plays
    // the same keys whatever the player's file says.
    for (const char* kind : {"play", "record"}) {
        GameOptions fixed;
        (std::string(kind) == "play" ? fixed.play : fixed.record) = "input.txt";
        EXPECT_EQ(PlayerKeyBindings(settings, fixed), KeyBindings()) << kind;
    }

    // RED selects stone 1 and throws it off the board with Space, which the file gave away.
    WriteSettings("[controls.keys]\nshoot = \"k\"\nselect1 = \"z\"\n");
    // Stone 1 is pressed at frame 0 and Space is held from frame 5 to frame 65, following the
    // comment above.
    const std::string script = scratch::Write("throw.txt", "0 down 1\n1 up 1\n5 down space\n65 up space\n");
    std::string out, err;
    ASSERT_EQ(RunGame("--frames 250 --present immediate --play '" + script + "'", &out, &err), 0) << err;
    // red_down 1 shows that Space still threw the stone and key 1 still selected it, although the
    // file had moved shoot to K and select1 to Z.
    EXPECT_NE(out.find("frames 250 winner none red_down 1 blue_down 0 hash"), std::string::npos) << out;
}

TEST_F(PlayerSettingsTest, AKeyTheGameKeepsIsReportedInOneLineAndKeepsItsDefault) {
    // Shoot bound to "esc" must be reported with the file's path and must fall back to "space",
    // because Esc is reserved for quitting.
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

namespace {

/// One adapter, 1024x768 and 1280x1024 at 60 and 75 Hz, a HAL device offering 4x multisampling
/// (not with D16) and both present intervals, and a reference device without multisampling.
class DeviceSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto adapter = std::make_unique<AdapterEntry>();
        for (UINT width : {1024u, 1280u})
            for (UINT rate : {60u, 75u})
                adapter->displayModes.push_back({width, width == 1024 ? 768u : 1024u, rate, D3DFMT_X8R8G8B8});
        // devices[0] is the HAL device and devices[1] the reference device. Each one gets
        // combos[0] as its windowed combo and combos[1] as its fullscreen combo.
        for (const D3DDEVTYPE type : {D3DDEVTYPE_HAL, D3DDEVTYPE_REF}) {
            auto device = std::make_unique<DeviceEntry>();
            device->deviceType = type;
            for (const bool windowed : {true, false}) {
                auto combo = std::make_unique<FormatCombo>();
                combo->deviceType = type;
                combo->adapterFormat = combo->backBufferFormat = D3DFMT_X8R8G8B8;
                combo->isWindowedCombo = windowed;
                combo->depthFormats = {D3DFMT_D16, D3DFMT_D24S8};
                combo->multisampleTypes = {D3DMULTISAMPLE_NONE};
                if (type == D3DDEVTYPE_HAL) {
                    combo->multisampleTypes.push_back(D3DMULTISAMPLE_4_SAMPLES);
                    // This conflict entry marks D16 depth and 4x multisampling as unusable
                    // together on the HAL device.
                    combo->conflicts = {{D3DFMT_D16, D3DMULTISAMPLE_4_SAMPLES}};
                }
                combo->vertexProcessingKinds = {VertexProcessing::Software};
                combo->presentIntervals = {D3DPRESENT_INTERVAL_IMMEDIATE, D3DPRESENT_INTERVAL_ONE};
                device->combos.push_back(std::move(combo));
            }
            adapter->devices.push_back(std::move(device));
        }
        DeviceEntry& hal = *adapter->devices[0];
        // The starting choice is windowed, on the HAL device in both halves, with 1024x768@60,
        // D24S8 depth and interval ONE. Multisampling is left at its value-initialised default.
        choice = DeviceChoice{};
        choice.isWindowed = true;
        choice.windowedAdapter = choice.fullscreenAdapter = adapter.get();
        choice.windowedDevice = choice.fullscreenDevice = &hal;
        choice.windowedCombo = hal.combos[0].get();
        choice.fullscreenCombo = hal.combos[1].get();
        choice.windowedMode = choice.fullscreenMode = adapter->displayModes[0];
        choice.windowedDepthFormat = choice.fullscreenDepthFormat = D3DFMT_D24S8;
        choice.windowedPresentInterval = choice.fullscreenPresentInterval = D3DPRESENT_INTERVAL_ONE;
        // The raw pointers in choice stay valid after the move, because only the unique_ptr moves
        // into the catalogue and the adapter object itself stays where it is.
        catalog.adapters.push_back(std::move(adapter));
    }

    DeviceCatalog catalog;
    DeviceChoice choice{};
};

TEST_F(DeviceSettingsTest, WhatTheDialogChoseIsKeptAndPutBack) {
    DeviceChoice chosen = choice;
    chosen.isWindowed = false;
    chosen.fullscreenMode = catalog.adapters[0]->displayModes[3]; // 1280x1024 at 75 Hz
    chosen.fullscreenMultisample = D3DMULTISAMPLE_4_SAMPLES;
    chosen.fullscreenPresentInterval = D3DPRESENT_INTERVAL_IMMEDIATE;
    DisplaySettings kept;
    // KeepDeviceChoice turns the device choice into plain display settings. The immediate interval
    // becomes vsync off, and the HAL device becomes referenceDevice false.
    KeepDeviceChoice(chosen, &kept);
    EXPECT_TRUE(kept.fullscreen);
    EXPECT_EQ(kept.fullscreenWidth, 1280);
    EXPECT_EQ(kept.fullscreenHeight, 1024);
    EXPECT_EQ(kept.refreshRate, 75);
    EXPECT_EQ(kept.multisample, 4);
    EXPECT_FALSE(kept.vsync);
    EXPECT_FALSE(kept.referenceDevice);

    // The kept settings go onto the untouched fixture choice, which is windowed at 1024x768. They
    // restore the fullscreen mode and interval, and they set 4x on the windowed half as well as
    // the fullscreen half.
    ApplyDeviceSettings(kept, &choice);
    EXPECT_EQ(choice.fullscreenMode.Width, 1280u);
    EXPECT_EQ(choice.fullscreenMode.RefreshRate, 75u);
    EXPECT_EQ(choice.fullscreenMultisample, D3DMULTISAMPLE_4_SAMPLES);
    EXPECT_EQ(choice.windowedMultisample, D3DMULTISAMPLE_4_SAMPLES) << "both halves";
    EXPECT_EQ(choice.fullscreenPresentInterval, D3DPRESENT_INTERVAL_IMMEDIATE);
    EXPECT_EQ(choice.windowedDevice->deviceType, D3DDEVTYPE_HAL);
}

TEST_F(DeviceSettingsTest, ValuesTheMachineDoesNotOfferLeaveTheChoiceAsItWas) {
    DisplaySettings display;
    // The reference device is chosen for both the device and the combo. Its combos list only NONE,
    // so a request for 4x leaves multisampling at NONE. 1920x1080 is missing from the modes, so
    // the fullscreen mode stays 1024x768.
    display.referenceDevice = true; // the reference device has no multisampling
    display.multisample = 4;
    display.fullscreenWidth = 1920; // no such mode
    display.fullscreenHeight = 1080;
    ApplyDeviceSettings(display, &choice);
    EXPECT_EQ(choice.windowedDevice->deviceType, D3DDEVTYPE_REF);
    EXPECT_EQ(choice.windowedCombo->deviceType, D3DDEVTYPE_REF);
    EXPECT_EQ(choice.windowedMultisample, D3DMULTISAMPLE_NONE);
    EXPECT_EQ(choice.fullscreenMode.Width, 1024u);

    DisplaySettings conflicting;
    conflicting.multisample = 4;
    // withD16 starts from the reference-device result, then goes back to the HAL windowed combo
    // with D16 depth. The conflict entry refuses 4x there, so multisampling stays NONE.
    DeviceChoice withD16 = choice;
    withD16.windowedDevice = catalog.adapters[0]->devices[0].get();
    withD16.windowedCombo = withD16.windowedDevice->combos[0].get();
    withD16.windowedDepthFormat = D3DFMT_D16;
    ApplyDeviceSettings(conflicting, &withD16);
    EXPECT_EQ(withD16.windowedMultisample, D3DMULTISAMPLE_NONE) << "4x does not go with D16";
}

} // namespace
