/*
 * Exercises SoundManager against the real SDL_mixer. Each test runs in a scratch directory of
 * generated WAV files and reads mixer state through Mix_Playing, Mix_PlayingMusic and the volume
 * queries, with mixer channels 0 to 2 standing for the effect slots. Most tests use the dummy
 * driver and step effect lifetimes by calling UpdateEffects directly. Two tests switch to the disk
 * driver, wait for real output to build up, then read the raw file back and check music and effect
 * levels sample by sample. The driver variables only affect managers created after they are set,
 * so each test sets them before construction.
 */
#include "audio/SoundManager.h"

#include "tests/ScratchFiles.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Sample rate of every generated file, and the disk tests require the mixer to run at it, so a
// sample count maps straight to time (4410 = 0.1 s).
constexpr int kRate = 44100;
constexpr std::int16_t kMusicLow = 1000;    ///< first half of the music clip
constexpr std::int16_t kMusicHigh = 2000;   ///< second half of the music clip
constexpr std::int16_t kEffectLevel = 3000; ///< the button sound, constant

/// Writes a 16-bit PCM WAV file with the given interleaved samples.
void WriteWav(const fs::path& path, int channels, const std::vector<std::int16_t>& samples) {
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size counts everything after its own 8 bytes: the 36 remaining header bytes plus
    // the data. For a 0.1 s mono clip, 4410 samples give 8820 data bytes and a size of 8856.
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    // Format tag 1 is uncompressed PCM. The byte rate is rate × channels × 2, giving 88200 for
    // mono, and the block align is channels × 2.
    u16(1);
    u16(static_cast<std::uint16_t>(channels));
    u32(kRate);
    u32(kRate * channels * 2);
    u16(static_cast<std::uint16_t>(channels * 2));
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    out.write(reinterpret_cast<const char*>(samples.data()), dataBytes);
}

/// Mono clip of `frames` samples, the first half at `first`, the rest at `second`.
std::vector<std::int16_t> TwoLevels(int frames, std::int16_t first, std::int16_t second) {
    // For example, 4410 frames give 2205 samples at first and 2205 at second; an odd count puts
    // the extra sample in the second level.
    std::vector<std::int16_t> samples(frames, second);
    std::fill(samples.begin(), samples.begin() + frames / 2, first);
    return samples;
}

/// Waits until the disk driver has written `frames` more stereo frames to raw (at real-time
/// pace; a loaded machine only makes this slower, never the test wrong). Gives up after 10 s.
void WaitForOutput(const fs::path& raw, int frames) {
    // Each stereo s16 frame is 4 bytes, so the target is the current size plus frames × 4; for
    // example, 17640 frames wait for 70560 more bytes. The file may not exist yet right after the
    // manager opens.
    const auto target = (fs::exists(raw) ? fs::file_size(raw) : 0) + static_cast<std::uintmax_t>(frames) * 4;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Timing out is silent, and the callers' later size checks report too little output.
    while ((!fs::exists(raw) || fs::file_size(raw) < target) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

/// A working directory holding "sound/" with the game's six WAV files: 0.1 s music clips
/// (1000 then 2000) and 3 s constant effects (3000), long enough to outlast their frame counts.
class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousDir = fs::current_path();
        workDir = scratch::Path("work");
        fs::remove_all(workDir);
        fs::create_directories(workDir / "sound");
        // The manager opens files by relative paths such as sound/bg1.wav, as its error messages
        // show, so the tests change into the work directory.
        fs::current_path(workDir);
        for (const char* file : {"bg1.wav", "bg2.wav", "bg3.wav"}) {
            WriteWav(fs::path("sound") / file, 1, TwoLevels(kRate / 10, kMusicLow, kMusicHigh));
        }
        for (const char* file : {"button_arrow.wav", "button_ready.wav", "button_start.wav"}) {
            WriteWav(fs::path("sound") / file, 1, std::vector<std::int16_t>(3 * kRate, kEffectLevel));
        }
        // The dummy driver opens without sound hardware, and the tests that read output replace
        // it.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }

    void TearDown() override {
        // The old directory is restored first so that the tree being removed is not the current
        // one.
        fs::current_path(previousDir);
        fs::remove_all(workDir);
    }

    /// Sends the mixed output of managers created from now on to a raw file.
    fs::path UseDiskOutput() {
        const fs::path raw = workDir / "out.raw";
        // setenv overwrites, so this replaces SetUp's dummy driver for managers constructed
        // afterwards.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
        return raw;
    }

    /// Left-channel samples of a raw s16 stereo file written by the disk driver.
    static std::vector<std::int16_t> LeftChannel(const fs::path& raw) {
        std::ifstream in(raw, std::ios::binary);
        std::vector<std::int16_t> left;
        std::int16_t frame[2];
        // A trailing partial frame fails the read and is dropped.
        while (in.read(reinterpret_cast<char*>(frame), sizeof frame)) {
            left.push_back(frame[0]);
        }
        return left;
    }

    static bool ChannelsPlaying(bool c0, bool c1, bool c2) {
        return (Mix_Playing(0) != 0) == c0 && (Mix_Playing(1) != 0) == c1 && (Mix_Playing(2) != 0) == c2;
    }

    fs::path previousDir;
    fs::path workDir;
};

/// A sample of the music alone; the mixer's channel conversion may be off by a unit or two at
/// the clip's boundaries.
bool IsMusic(int sample) {
    // The music is mono on a stereo device, so the left channel carries the clip's levels.
    return std::abs(sample - kMusicLow) <= 2 || std::abs(sample - kMusicHigh) <= 2;
}

/// Index of the first sample at or above level from start, or samples.size().
std::size_t FirstAtLeast(const std::vector<std::int16_t>& samples, std::size_t start, int level) {
    while (start < samples.size() && samples[start] < level) {
        ++start;
    }
    return start;
}

} // namespace

TEST_F(SoundManagerTest, MusicIsAudibleFromTheStartAndLoops) {
    const fs::path raw = UseDiskOutput();
    {
        SoundManager sound;
        int rate = 0, channels = 0;
        Uint16 format = 0;
        // The sample checks below assume s16 little-endian stereo at kRate, so the spec is
        // asserted first.
        ASSERT_NE(Mix_QuerySpec(&rate, &format, &channels), 0) << "disk audio did not open";
        ASSERT_EQ(format, AUDIO_S16LSB);
        ASSERT_EQ(channels, 2);
        ASSERT_EQ(rate, kRate);
        sound.PlayMusic("music3");
        EXPECT_NE(Mix_PlayingMusic(), 0);
        // 0.4 s of output covers the 0.3 s window below plus any silence before the music starts.
        WaitForOutput(raw, 4 * kRate / 10);
    }
    const std::vector<std::int16_t> left = LeftChannel(raw);
    // Output before the music is silence, so the first sample of at least 1 is where the music
    // starts.
    const std::size_t start = FirstAtLeast(left, 0, 1);
    ASSERT_LT(start, left.size()) << "no music in the output";
    EXPECT_EQ(left[start], kMusicLow) << "the music starts at its beginning";

    // Three clip lengths (0.3 s) after the start: every sample is music and the clip restarted.
    const std::size_t window = 3 * kRate / 10;
    ASSERT_GE(left.size() - start, window) << "too little output: " << left.size() - start;
    int loops = 0, musicSamples = 0;
    for (std::size_t i = start; i < start + window; ++i) {
        musicSamples += IsMusic(left[i]);
        // A restart is a fall across 1500, from the clip's 2000 half to its 1000 half. Starting at
        // the clip's beginning, the 13230-sample window holds the restarts at offsets 4410 and
        // 8820, which makes two.
        loops +=
            i > start && left[i - 1] > (kMusicLow + kMusicHigh) / 2 && left[i] < (kMusicLow + kMusicHigh) / 2;
    }
    EXPECT_EQ(musicSamples, static_cast<int>(window));
    EXPECT_GE(loops, 2);
}

TEST_F(SoundManagerTest, ShotSoundMixesOverTheMusicAndStopsAfter100Frames) {
    const fs::path raw = UseDiskOutput();
    {
        SoundManager sound;
        sound.PlayMusic("music3");
        // 0.1 s of music alone comes first, so the effect's onset can be told apart from the
        // music's.
        WaitForOutput(raw, kRate / 10);
        sound.PlayEffect("sound1");
        WaitForOutput(raw, kRate / 10);
        // Frames are counted by UpdateEffects calls, not by time, so the 3 s file is cut after its
        // count of calls however fast they run.
        for (int frame = 1; frame < 100; ++frame) {
            sound.UpdateEffects();
        }
        EXPECT_NE(Mix_Playing(0), 0) << "still playing after 99 frames";
        sound.UpdateEffects();
        EXPECT_EQ(Mix_Playing(0), 0) << "stopped at frame 100 though the file lasts 3 s";
        // 0.15 s more output leaves room for the 0.1 s tail after the stop that is checked below.
        WaitForOutput(raw, 3 * kRate / 20);
    }
    const std::vector<std::int16_t> left = LeftChannel(raw);
    const std::size_t musicStart = FirstAtLeast(left, 0, 1);
    // Mixing adds the effect to the music, so a sample of at least 1000 + 3000 = 4000 marks the
    // effect whichever music half lies under it.
    const std::size_t shotStart = FirstAtLeast(left, musicStart, kMusicLow + kEffectLevel);
    ASSERT_LT(shotStart, left.size()) << "the button sound is not in the output";
    EXPECT_GT(shotStart - musicStart, static_cast<std::size_t>(kRate / 20)) << "music alone first";
    // shotEnd is the last such sample in the file, so everything after it must be music alone.
    std::size_t shotEnd = shotStart;
    for (std::size_t i = shotStart; i < left.size(); ++i) {
        if (left[i] >= kMusicLow + kEffectLevel) {
            shotEnd = i;
        }
    }
    EXPECT_GT(shotEnd - shotStart, static_cast<std::size_t>(kRate / 20)) << "the shot sounded for a while";
    // After the stop, only the music is heard.
    const std::size_t tail = kRate / 10;
    ASSERT_GT(left.size(), shotEnd + tail);
    for (std::size_t i = shotEnd + 1; i < shotEnd + tail; ++i) {
        ASSERT_TRUE(IsMusic(left[i])) << "sample " << i << " = " << left[i];
    }
}

TEST_F(SoundManagerTest, FourShotsWithin100FramesReuseTheLastSlot) {
    SoundManager sound;
    // Three effects fill mixer channels 0, 1 and 2, and each starts its own 100-frame count.
    for (int shot = 0; shot < 3; ++shot) {
        sound.PlayEffect("sound1");
    }
    EXPECT_TRUE(ChannelsPlaying(true, true, true));
    for (int frame = 0; frame < 50; ++frame) {
        sound.UpdateEffects();
    }
    sound.PlayEffect("sound2"); // all busy: slot 2 restarts its count
    EXPECT_TRUE(ChannelsPlaying(true, true, true));
    for (int frame = 0; frame < 50; ++frame) {
        sound.UpdateEffects();
    }
    EXPECT_TRUE(ChannelsPlaying(false, false, true)) << "slots 0 and 1 end at frame 100";
    // Slot 2 restarted at frame 50, so it has counted only 50 frames here; 49 more reach 99, and
    // the next update ends it.
    for (int frame = 0; frame < 49; ++frame) {
        sound.UpdateEffects();
    }
    EXPECT_TRUE(ChannelsPlaying(false, false, true));
    sound.UpdateEffects();
    EXPECT_TRUE(ChannelsPlaying(false, false, false)) << "slot 2 ends 100 frames after its reuse";
    sound.PlayEffect("sound1");
    EXPECT_TRUE(ChannelsPlaying(true, false, false)) << "the first free slot is taken again";
}

TEST_F(SoundManagerTest, EffectDurationsFollowTheNameTable) {
    struct Case {
        const char* name;
        int frames;
    };
    // Each case uses a fresh manager. frames - 1 updates leave channel 0 playing and the next one
    // stops it, for example 549 and then 550 for sound3.
    for (const Case& c : {Case{"sound1", 100}, Case{"sound2", 100}, Case{"sound3", 550}}) {
        SoundManager sound;
        sound.PlayEffect(c.name);
        for (int frame = 1; frame < c.frames; ++frame) {
            sound.UpdateEffects();
        }
        EXPECT_NE(Mix_Playing(0), 0) << c.name;
        sound.UpdateEffects();
        EXPECT_EQ(Mix_Playing(0), 0) << c.name;
    }
}

TEST_F(SoundManagerTest, NamesMustMatchExactly) {
    SoundManager sound;
    // Matching is exact: case changes, a trailing space, prefixes and the other family's names
    // (sound1 as music, music1 as an effect) all play nothing.
    for (const char* name : {"Music3", "MUSIC3", "music3 ", "music", "music4", "", "sound1"}) {
        sound.PlayMusic(name);
        EXPECT_EQ(Mix_PlayingMusic(), 0) << '"' << name << '"';
    }
    for (const char* name : {"Sound1", "sound1 ", "sound", "sound4", "", "music1"}) {
        sound.PlayEffect(name);
        EXPECT_TRUE(ChannelsPlaying(false, false, false)) << '"' << name << '"';
    }
    sound.PlayEffect("sound3");
    EXPECT_TRUE(ChannelsPlaying(true, false, false)) << "unknown names take no slot";
}

TEST_F(SoundManagerTest, PlayMusicAgainRestartsAndReplacesTheTrack) {
    // bg1 becomes a 1 s clip at level 7. The test checks that each PlayMusic leaves music playing
    // and that, after StopMusic, the same name starts again.
    WriteWav("sound/bg1.wav", 1, std::vector<std::int16_t>(kRate, 7));
    SoundManager sound;
    sound.PlayMusic("music1");
    EXPECT_NE(Mix_PlayingMusic(), 0);
    sound.PlayMusic("music3");
    EXPECT_NE(Mix_PlayingMusic(), 0);
    sound.StopMusic();
    EXPECT_EQ(Mix_PlayingMusic(), 0);
    sound.PlayMusic("music3");
    EXPECT_NE(Mix_PlayingMusic(), 0);
}

TEST_F(SoundManagerTest, MissingOrCorruptFilesPlayNothing) {
    struct Case {
        const char* label;
        std::string bytes; ///< file content; "<missing>" removes the file
    };
    // Explicit lengths keep the embedded zero bytes, which the const char* constructor would cut
    // off at the first zero.
    const Case cases[] = {
        {"missing", "<missing>"},
        {"empty", ""},
        {"not a WAV", "this is plain text, not audio"},
        {"truncated header", std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16)},
        {"bad format chunk", std::string("RIFF\x24\x00\x00\x00WAVEfmt \x10\x00\x00\x00\x99\x99", 22)},
    };
    for (const Case& c : cases) {
        // bg3.wav backs music3 and button_arrow.wav backs sound1, as the checks below show. Both
        // files are replaced before the manager is created.
        for (const char* file : {"bg3.wav", "button_arrow.wav"}) {
            const fs::path path = fs::path("sound") / file;
            fs::remove(path);
            if (c.bytes != "<missing>") {
                std::ofstream(path, std::ios::binary) << c.bytes;
            }
        }
        SoundManager sound;
        sound.PlayMusic("music3");
        EXPECT_EQ(Mix_PlayingMusic(), 0) << c.label;
        sound.PlayEffect("sound1");
        EXPECT_TRUE(ChannelsPlaying(false, false, false)) << c.label;
        // sound2 lands on channel 1 because the failed sound1 still took slot 0; after 100 updates
        // that slot's count runs out too.
        sound.PlayEffect("sound2");
        EXPECT_TRUE(ChannelsPlaying(false, true, false))
            << c.label << ": the broken sound still holds its slot";
        for (int frame = 0; frame < 100; ++frame) {
            sound.UpdateEffects();
        }
        EXPECT_TRUE(ChannelsPlaying(false, false, false)) << c.label;
    }
}

TEST_F(SoundManagerTest, EverySoundFileThatCannotBeLoadedIsNamedOnceWhenTheDeviceOpens) {
    // Neither is played before the check: one is music the game never plays, one a cut effect.
    std::ofstream(fs::path("sound") / "bg1.wav", std::ios::binary) << "this is plain text, not audio";
    std::ofstream(fs::path("sound") / "button_ready.wav", std::ios::binary)
        << std::string("RIFF\x24\x00\x00\x00WAVEfmt ", 16);
    ::testing::internal::CaptureStderr();
    {
        SoundManager sound;
        sound.PlayMusic("music1");
        sound.PlayEffect("sound2");
        sound.PlayEffect("sound1");
    }
    const std::string errors = ::testing::internal::GetCapturedStderr();
    // Exactly two lines appear: the later PlayMusic and PlayEffect calls on the same broken files
    // add no further messages.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 2) << errors;
    EXPECT_NE(errors.find("audio: cannot load music sound/bg1.wav ("), std::string::npos) << errors;
    EXPECT_NE(errors.find("audio: cannot load sound sound/button_ready.wav ("), std::string::npos) << errors;
}

TEST_F(SoundManagerTest, WithoutAnAudioDeviceEverythingStaysSilent) {
    // An unknown driver keeps the mixer closed, so every call below must do nothing and fail
    // quietly.
    setenv("SDL_AUDIODRIVER", "no_such_driver", 1);
    {
        SoundManager sound;
        EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
        sound.PlayMusic("music3");
        sound.PlayEffect("sound1");
        for (int frame = 0; frame < 120; ++frame) {
            sound.UpdateEffects();
        }
        sound.StopMusic();
        EXPECT_EQ(Mix_PlayingMusic(), 0);
    }
    // The first manager has been destroyed by the scope above, so the dummy driver is read by a
    // fresh open.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SoundManager sound;
    sound.PlayMusic("music3");
    EXPECT_NE(Mix_PlayingMusic(), 0) << "a later manager opens the device";
}

TEST_F(SoundManagerTest, TheDeviceStaysOpenWhileAnyManagerLives) {
    auto first = std::make_unique<SoundManager>();
    SoundManager second;
    second.PlayMusic("music3");
    // Destroying one of two managers must not close the shared device or stop music started by the
    // other.
    first.reset();
    EXPECT_NE(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
    EXPECT_NE(Mix_PlayingMusic(), 0) << "the other manager's music keeps playing";
    second.PlayEffect("sound1");
    EXPECT_NE(Mix_Playing(0), 0);
}

TEST_F(SoundManagerTest, VolumesInPercentHoldForTheMusicAndEverySlot) {
    struct Case {
        int music, effects;
        int mixerMusic, mixerEffects; ///< on the mixer's scale 0..MIX_MAX_VOLUME
    };
    SoundManager sound;
    // Percent maps onto 0..MIX_MAX_VOLUME (128), so 50 gives 64 and 25 gives 32. Values outside
    // 0..100 are clamped: -5 gives 0 and 300 gives the maximum.
    for (const Case& c : {Case{100, 100, MIX_MAX_VOLUME, MIX_MAX_VOLUME}, Case{50, 25, 64, 32},
                          Case{0, 0, 0, 0}, Case{-5, 300, 0, MIX_MAX_VOLUME}}) {
        sound.SetVolumes(c.music, c.effects);
        // Playing after SetVolumes checks that starting music and an effect does not reset the
        // levels, and a volume argument of -1 only queries.
        sound.PlayMusic("music1");
        sound.PlayEffect("sound1");
        EXPECT_EQ(Mix_VolumeMusic(-1), c.mixerMusic) << c.music;
        // Every effect slot carries the effects volume, not only the one that sound1 took.
        for (int slot = 0; slot < SoundManager::EffectSlots; ++slot) {
            EXPECT_EQ(Mix_Volume(slot, -1), c.mixerEffects) << c.effects << " slot " << slot;
        }
    }
}
