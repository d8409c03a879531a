// settings.toml on real files: round trip, defaults for what cannot be used, a corrupt file kept
// aside, folders created, and writes that leave the old file or the new one, never a part.
#include "settings/SettingsFile.h"

#include "tests/ScratchFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;

/// A fresh folder for one test's settings file.
fs::path Folder(const std::string& name) {
    // remove_all first, so .bad files or temporaries from an earlier run cannot change the
    // directory counts or the .bad/.bad.2 naming that the tests check.
    const fs::path folder = scratch::Path(name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

/// Every field away from its default.
Settings Changed() {
    // Display values are positional, in the aggregate order of its struct. The red name holds
    // multibyte UTF-8, and the hosts cover IPv4 with a port, bracketed IPv6 with a port and a bare
    // name.
    Settings s;
    s.display = {true, 144, 1, true, 1920, 1080, 75, 4, false};
    s.audio = {35, 80, true};
    s.controls.keys["shoot"] = "enter";
    s.controls.keys["select3"] = "numpad3";
    s.controls.mouseSensitivity = 0.35f;
    s.controls.invertOrbit = true;
    s.play = {true, 2, "Mina \xEB\xAF\xB8\xEB\x82\x98", "Jun"};
    s.network.recentHosts = {"192.168.1.20:27615", "[::1]:4000", "board.example.org"};
    return s;
}

TEST(SettingsFileTest, WhatIsSavedLoadsBackTheSame) {
    const fs::path path = Folder("roundtrip") / "settings.toml";
    std::string message;
    // Defaults are saved first and Changed() second to the same path, so the second Save replaces
    // an existing file.
    for (const Settings& settings : {Settings{}, Changed()}) {
        ASSERT_TRUE(SettingsFile::Save(settings, path, &message)) << message;
        const SettingsFile::Loaded loaded = SettingsFile::Load(path);
        EXPECT_TRUE(loaded.exists);
        // gtest streams the message only when the check fails, so front() is called only when
        // notes is non-empty.
        EXPECT_TRUE(loaded.notes.empty()) << loaded.notes.front();
        EXPECT_EQ(loaded.settings, settings) << scratch::Read(path);
    }
    // Exactly one entry, the settings file itself, so Save leaves no temporary file behind after
    // either save.
    EXPECT_EQ(std::distance(fs::directory_iterator(path.parent_path()), fs::directory_iterator()), 1)
        << "no temporary file stays beside the settings";
}

TEST(SettingsFileTest, AMissingFileGivesTheDefaultsSilently) {
    const SettingsFile::Loaded loaded = SettingsFile::Load(Folder("missing") / "settings.toml");
    EXPECT_FALSE(loaded.exists);
    EXPECT_TRUE(loaded.notes.empty());
    EXPECT_EQ(loaded.settings, Settings{});
}

TEST(SettingsFileTest, AFileWithNoValuesIsTheDefaultsLeftInPlaceSilently) {
    const fs::path folder = Folder("novalues");
    const fs::path path = folder / "settings.toml";
    // An empty file, blank lines and a comment-only file all count as valid with no values. Each
    // gives defaults with no note, the bytes stay untouched, and no .bad copy is made.
    for (const char* text : {"", "\n\n", "# only a comment\n"}) {
        scratch::Write("novalues/settings.toml", text);
        const SettingsFile::Loaded loaded = SettingsFile::Load(path);
        EXPECT_TRUE(loaded.exists);
        EXPECT_TRUE(loaded.notes.empty()) << loaded.notes.front();
        EXPECT_EQ(loaded.settings, Settings{});
        EXPECT_EQ(scratch::Read(path), text) << "the file stays as it was";
        EXPECT_FALSE(fs::exists(folder / "settings.toml.bad")) << "'" << text << "' is not a bad file";
    }
}

TEST(SettingsFileTest, SavingCreatesTheMissingFolders) {
    // Three folder levels below the fresh folder do not exist yet; Save has to create them all.
    const fs::path path = Folder("folders") / "config" / "olmadra" / "settings.toml";
    std::string message;
    ASSERT_TRUE(SettingsFile::Save(Changed(), path, &message)) << message;
    EXPECT_EQ(SettingsFile::Load(path).settings, Changed());
}

TEST(SettingsFileTest, ACorruptFileIsKeptAsBadWithOneLineAndTheDefaultsApply) {
    // Each text fails as a whole file rather than as one value: a value cut off, non-TOML syntax,
    // a key defined twice (TOML forbids it), invalid UTF-8 bytes inside a string, and binary data.
    // The binary case has length 10 so its leading NUL is kept.
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"cut short", "[display]\nfullscreen = tr"},
        {"not TOML", "fullscreen: yes\n"},
        {"a key twice", "[audio]\nmute = true\nmute = false\n"},
        {"not UTF-8", std::string("[play]\nred_name = \"\xFF\xFE\"\n")},
        {"binary", std::string("\0\x01\x02garbage", 10)},
    };
    for (const auto& c : cases) {
        // The folder is recreated for every case; otherwise the previous case's .bad would push
        // this one to .bad.2.
        const fs::path path = Folder("corrupt") / "settings.toml";
        scratch::Write("corrupt/settings.toml", c.bytes);
        const SettingsFile::Loaded loaded = SettingsFile::Load(path);
        EXPECT_EQ(loaded.settings, Settings{}) << c.what;
        // exists is false because the corrupt file has been moved to .bad, so the path is free for
        // the next Save.
        EXPECT_FALSE(loaded.exists) << c.what << ": the bad file is out of the way of the next save";
        ASSERT_EQ(loaded.notes.size(), 1u) << c.what;
        // The single-line note names the path followed by a space and says where the bytes were
        // kept.
        EXPECT_NE(loaded.notes[0].find(path.string() + " "), std::string::npos) << loaded.notes[0];
        EXPECT_NE(loaded.notes[0].find("kept as " + path.string() + ".bad"), std::string::npos)
            << loaded.notes[0];
        EXPECT_EQ(loaded.notes[0].find('\n'), std::string::npos) << loaded.notes[0];
        // The .bad copy holds the original bytes exactly, binary included.
        EXPECT_EQ(scratch::Read(path.string() + ".bad"), c.bytes) << c.what;
    }
}

TEST(SettingsFileTest, ASecondBadFileDoesNotReplaceTheFirst) {
    const fs::path folder = Folder("twice");
    scratch::Write("twice/settings.toml", "first [");
    SettingsFile::Load(folder / "settings.toml");
    // The first Load moved "first [" to .bad. This second corrupt file must go to .bad.2 without
    // overwriting it, and the note names the .bad.2 path.
    scratch::Write("twice/settings.toml", "second [");
    const SettingsFile::Loaded loaded = SettingsFile::Load(folder / "settings.toml");
    EXPECT_EQ(scratch::Read(folder / "settings.toml.bad"), "first [");
    EXPECT_EQ(scratch::Read(folder / "settings.toml.bad.2"), "second [");
    ASSERT_EQ(loaded.notes.size(), 1u);
    EXPECT_NE(loaded.notes[0].find("settings.toml.bad.2"), std::string::npos) << loaded.notes[0];
}

TEST(SettingsFileTest, AFolderInPlaceOfTheFileIsReportedAndKept) {
    const fs::path path = Folder("folder") / "settings.toml";
    fs::create_directories(path);
    const SettingsFile::Loaded loaded = SettingsFile::Load(path);
    ASSERT_EQ(loaded.notes.size(), 1u);
    EXPECT_NE(loaded.notes[0].find("is not a regular file"), std::string::npos) << loaded.notes[0];
    EXPECT_TRUE(fs::is_directory(path.string() + ".bad"));
}

TEST(SettingsFileTest, UnusableValuesKeepTheirDefaultWithALineEachAndTheRestApplies) {
    // Each text holds one unusable value: a value out of range, of the wrong type, nan, an unknown
    // key name, an empty name or one over 32 bytes, a section given as a scalar, or a bad element
    // of recent_hosts, which the note names by index as [0].
    const struct {
        const char* text;
        const char* key; ///< named in the one line
    } cases[] = {
        {"[display]\nfps_cap = 5000", "display.fps_cap"},
        {"[display]\nfps_cap = -1", "display.fps_cap"},
        {"[display]\nfps_cap = 60.0", "display.fps_cap"},
        {"[display]\nfullscreen = \"yes\"", "display.fullscreen"},
        {"[audio]\nmusic_volume = 101", "audio.music_volume"},
        {"[audio]\neffects_volume = 9999999999999", "audio.effects_volume"},
        {"[controls]\nmouse_sensitivity = 0.0", "controls.mouse_sensitivity"},
        {"[controls]\nmouse_sensitivity = nan", "controls.mouse_sensitivity"},
        {"[controls.keys]\nshoot = \"spacebar\"", "controls.keys.shoot"},
        {"[controls]\nkeys = 3", "controls.keys"},
        {"[play]\ncomputer_level = 4", "play.computer_level"},
        {"[play]\nred_name = \"\"", "play.red_name"},
        {"[play]\nblue_name = \"a name far longer than thirty-two bytes\"", "play.blue_name"},
        {"audio = 3", "audio"},
        {"[network]\nrecent_hosts = \"host\"", "network.recent_hosts"},
        {"[network]\nrecent_hosts = [3]", "network.recent_hosts[0]"},
        {"[network]\nrecent_hosts = [\"\"]", "network.recent_hosts[0]"},
    };
    for (const auto& c : cases) {
        Settings settings;
        std::vector<std::string> notes;
        std::string problem;
        // A valid "[play] computer_level = 2" is appended to show that one bad value does not
        // discard the rest. Texts that already open [play] are parsed alone, because a second
        // [play] header would define the table twice, which TOML rejects as a corrupt file.
        const std::string text = std::string(c.text) + "\n[play]\ncomputer_level = 2\n";
        const bool twice = std::string(c.text).find("[play]") != std::string::npos;
        ASSERT_TRUE(SettingsFile::Parse(twice ? c.text : text, "s.toml", &settings, &notes, &problem))
            << c.text << ": " << problem;
        Settings expected;
        // When [play] was not appended, computer_level stays at its default, and the test expects
        // that default to be 0.
        expected.play.computerLevel = twice ? 0 : 2;
        EXPECT_EQ(settings, expected) << c.text;
        ASSERT_EQ(notes.size(), 1u) << c.text;
        // Notes begin "settings <name>: <key> ". The name is the second argument of Parse, not a
        // path that is read.
        EXPECT_EQ(notes[0].rfind("settings s.toml: " + std::string(c.key) + " ", 0), 0u) << notes[0];
    }
}

TEST(SettingsFileTest, RecentHostsKeepTheNewestFiveWithoutRepeats) {
    Settings settings;
    std::vector<std::string> notes;
    std::string problem;
    // Trace: "a" and "b" are kept, the second "a" is dropped as a repeat, 7 is dropped with a
    // note, "c", "d" and "e" fill the five places, and "f" falls past the limit.
    ASSERT_TRUE(SettingsFile::Parse(
        "[network]\nrecent_hosts = [\"a\", \"b\", \"a\", 7, \"c\", \"d\", \"e\", \"f\"]\n", "s.toml",
        &settings, &notes, &problem))
        << problem;
    EXPECT_EQ(settings.network.recentHosts, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_EQ(notes.size(), 1u) << "the number is left out with a line";

    NetworkSettings network;
    // RememberHost puts the newest host first and keeps five. After a through f the list is
    // f,e,d,c,b, with "a" dropped when "f" arrives. Remembering "c" again moves it to the front:
    // c,f,e,d,b.
    for (const char* host : {"a", "b", "c", "d", "e", "f", "c"})
        network.RememberHost(host);
    EXPECT_EQ(network.recentHosts, (std::vector<std::string>{"c", "f", "e", "d", "b"}))
        << "a host joined again moves up; the oldest drops out";
}

TEST(SettingsFileTest, UnknownSectionsAndKeysAreIgnored) {
    Settings settings;
    std::vector<std::string> notes;
    std::string problem;
    // port, reverb and jump are unknown, so they are skipped with no note, while the known mute in
    // the same section still applies.
    ASSERT_TRUE(SettingsFile::Parse("[network]\nport = 7777\n[audio]\nmute = true\nreverb = 3\n"
                                    "[controls.keys]\njump = \"j\"\n",
                                    "s.toml", &settings, &notes, &problem))
        << problem;
    EXPECT_TRUE(settings.audio.mute);
    EXPECT_TRUE(notes.empty()) << notes.front();
}

/// In a child process: saves under a file-size limit of 64 bytes, which makes the write of the new
/// file fail halfway as a full disk would; prints the message and exits 0 when Save said so.
[[noreturn]] void SaveUnderAFileSizeLimit(const fs::path& path) {
    // Going past RLIMIT_FSIZE raises SIGXFSZ, whose default action ends the process. Ignoring it
    // makes the write fail with EFBIG ("File too large") instead, so Save gets to report the
    // error.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    // The current soft limit is kept so it can be put back before stderr is written.
    const rlim_t unlimited = limit.rlim_cur;
    limit.rlim_cur = 64;
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::string message;
    const bool saved = SettingsFile::Save(Changed(), path, &message);
    limit.rlim_cur = unlimited; // the message goes to a file too
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::fprintf(stderr, "%s\n", message.c_str());
    // _Exit skips destructors and atexit handlers in the death-test child. The exit code is
    // inverted, so exit 0 means Save reported the failure.
    std::_Exit(saved ? 1 : 0);
}

TEST(SettingsFileTest, AFailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
    const fs::path folder = Folder("atomic");
    const fs::path path = folder / "settings.toml";
    std::string message;
    ASSERT_TRUE(SettingsFile::Save(Settings{}, path, &message)) << message;
    const std::string before = scratch::Read(path);

    // EXPECT_EXIT runs the call in a child process and matches the regex against the child's
    // stderr. The parent's file must be unchanged afterwards.
    EXPECT_EXIT(SaveUnderAFileSizeLimit(path), ::testing::ExitedWithCode(0),
                "cannot write the settings .*settings.toml: File too large");
    EXPECT_EQ(scratch::Read(path), before);
    // Still a single entry: the failed write left no temporary file beside the settings.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

    // A folder where the file should go: the finished temporary file cannot be renamed.
    const fs::path blocked = folder / "blocked.toml";
    // "inside" makes blocked.toml a non-empty folder, so the finished file cannot take its place.
    fs::create_directories(blocked / "inside");
    EXPECT_FALSE(SettingsFile::Save(Changed(), blocked, &message));
    EXPECT_NE(message.find(blocked.string()), std::string::npos) << message;
    // Two entries, settings.toml and the blocked.toml folder, so the temporary file of the failed
    // Save was removed.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2) << "no leftovers";
}

TEST(SettingsFileTest, TheFileLivesUnderXdgConfigHomeOrHomeDotConfig) {
    const struct {
        const char* configHome; ///< null: unset
        const char* home;
        const char* expected;
    } cases[] = {
        {"/cfg", "/home/a", "/cfg/olmadra/settings.toml"},
        {nullptr, "/home/a", "/home/a/.config/olmadra/settings.toml"},
        {"relative/cfg", "/home/a", "/home/a/.config/olmadra/settings.toml"},
        {"", "/home/a", "/home/a/.config/olmadra/settings.toml"},
        {nullptr, nullptr, ""},
    };
    // A null value unsets the variable, and any other value overwrites it.
    const auto restore = [](const char* name, const char* value) {
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    };
    // getenv may return null, so the outer values are kept as strings and restored after the loop.
    const std::string savedConfig = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const auto& c : cases) {
        restore("XDG_CONFIG_HOME", c.configHome);
        restore("HOME", c.home);
        EXPECT_EQ(SettingsFile::DefaultPath(), fs::path(c.expected))
            << (c.configHome ? c.configHome : "unset");
    }
    restore("XDG_CONFIG_HOME", savedConfig.empty() ? nullptr : savedConfig.c_str());
    restore("HOME", savedHome.empty() ? nullptr : savedHome.c_str());
}

} // namespace
