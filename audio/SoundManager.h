#pragma once
// Background music and three slots of short sound effects over SDL2_mixer.
#include <array>
#include <string>

struct _Mix_Music;
struct Mix_Chunk;

/// Plays the game's looping music and up to three short effects over it. Sounds are addressed by
/// name ("music1".."music3", "sound1".."sound3", compared exactly) and read as WAV files from
/// "sound/<file>" relative to the working directory. Effect durations are counted in calls to
/// `UpdateEffects` (rendered frames), not in time. The audio device is opened by the first living
/// `SoundManager` and closed with the last; without a usable device every operation keeps its
/// bookkeeping and plays nothing. A missing or unreadable file plays nothing; every sound file is
/// tried when the device opens, and each one that cannot be loaded is named in one line on
/// standard error, once for the process. Single-threaded.
class SoundManager {
public:
    /// Number of effect slots; slot i plays on mixer channel i.
    static constexpr int EffectSlots = 3;

    /// For a process about to end: from now on the last manager to go stops and frees its sounds
    /// but leaves the device open for the system to close with the process. Closing it would wait
    /// while SDL plays out two more buffers (about 50 ms at exit) that nobody hears.
    static void LeaveDeviceToProcessExit();

    /// Opens the audio device (once for all managers alive); nothing plays, all slots free.
    SoundManager();
    /// Stops every sound, frees them and releases the audio device.
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    /// Replaces the music by the named track ("music1".."music3") and loops it for ever from its
    /// start. An unknown name does nothing; a file that cannot be read leaves no music playing.
    void PlayMusic(const std::string& name);
    /// Plays the named effect ("sound1".."sound3") in the first free slot, or in the slot of the
    /// last effect when all three are busy, and starts that slot's frame count. An unknown name
    /// does nothing.
    void PlayEffect(const std::string& name);
    /// Once per rendered frame: advances the busy slots' frame counts and stops every effect that
    /// has reached its duration, freeing its slot.
    void UpdateEffects();
    /// Halts the music, if any is loaded.
    void StopMusic();
    /// Sets the loudness of the music and of every effect slot, in percent of full scale (clamped
    /// to 0..100); it holds for sounds played later too. Without an audio device nothing changes.
    void SetVolumes(int musicPercent, int effectsPercent);

private:
    bool audioOpen;                                     ///< this manager holds the shared audio device
    _Mix_Music* musicSegment;                           ///< the music currently loaded; owned
    std::array<Mix_Chunk*, EffectSlots> effectSegments; ///< one sound per slot; owned
    int currentEffect;                                  ///< slot used by the last `PlayEffect`
    std::array<int, EffectSlots> effectCounters;        ///< frames since the slot's effect started; -1: free
    std::array<int, EffectSlots> effectDurations;       ///< frame count at which the slot's effect stops
};
