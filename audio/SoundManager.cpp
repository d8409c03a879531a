#include "audio/SoundManager.h"

#include <algorithm>

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstddef>
#include <cstdio>
#include <set>
#include <string>

namespace {

struct MusicEntry {
    const char* name;
    const char* file;
};

struct EffectEntry {
    const char* name;
    const char* file;
    int durationFrames;
};

constexpr MusicEntry kMusicTable[] = {
    {"music1", "bg1.wav"},
    {"music2", "bg2.wav"},
    {"music3", "bg3.wav"},
};

constexpr EffectEntry kEffectTable[] = {
    {"sound1", "button_arrow.wav", 100},
    {"sound2", "button_ready.wav", 100},
    {"sound3", "button_start.wav", 550},
};

/// Directory of the sound files, relative to the working directory.
constexpr const char* kSoundDirectory = "sound/";

/// Managers currently holding the audio device; the device is open while this is positive.
int g_deviceUsers = 0;

/// Set when the process is ending: the device then stays open for the system to close.
bool g_leaveDeviceToExit = false;

/// The entry of table whose name equals name exactly (case-sensitive), or null.
template <typename Entry, std::size_t N>
const Entry* FindEntry(const Entry (&table)[N], const std::string& name) {
    for (const Entry& entry : table) {
        if (name == entry.name) {
            return &entry;
        }
    }
    return nullptr;
}

std::string SoundPath(const char* file) {
    return std::string(kSoundDirectory) + file;
}

/// Files already reported as unreadable: each gets one line for the whole process.
std::set<std::string>& Reported() {
    static std::set<std::string> reported;
    return reported;
}

/// Says on standard error, once per file, that the sound at path cannot be loaded and why.
void ReportUnreadable(const char* kind, const std::string& path, const char* consequence) {
    if (Reported().insert(path).second)
        std::fprintf(stderr, "audio: cannot load %s %s (%s); %s\n", kind, path.c_str(), Mix_GetError(),
                     consequence);
}

constexpr const char* kNoMusic = "no music plays";
constexpr const char* kSilentEffect = "the effect stays silent";

/// Loads and frees every file of a table, naming each one that cannot be loaded.
template <typename Entry, std::size_t N, typename Load, typename Free>
void CheckFiles(const Entry (&table)[N], Load load, Free free, const char* kind, const char* consequence) {
    for (const Entry& entry : table) {
        const std::string path = SoundPath(entry.file);
        if (auto* sound = load(path.c_str()))
            free(sound);
        else
            ReportUnreadable(kind, path, consequence);
    }
}

/// Loads every sound of the tables once, so that a broken file is named when the device opens,
/// not only when (or if) the game first plays it. Music files are opened as streams (their
/// headers), effects are decoded whole (they are short).
void CheckSoundFiles() {
    CheckFiles(kMusicTable, Mix_LoadMUS, Mix_FreeMusic, "music", kNoMusic);
    CheckFiles(
        kEffectTable, [](const char* path) { return Mix_LoadWAV(path); }, Mix_FreeChunk, "sound",
        kSilentEffect);
}

/// Opens the shared audio device for one more manager. Returns false, after saying why on
/// standard error, when no device can be opened; the caller then stays silent.
bool AcquireAudioDevice() {
    if (g_deviceUsers > 0) {
        ++g_deviceUsers;
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::fprintf(stderr, "audio: cannot start SDL audio (%s); the game runs without sound\n",
                     SDL_GetError());
        return false;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        std::fprintf(stderr,
                     "audio: cannot open the audio device (%s); the game runs without sound "
                     "(set SDL_AUDIODRIVER to a working driver, e.g. dummy, to silence this)\n",
                     Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    if (Mix_AllocateChannels(-1) < SoundManager::EffectSlots) {
        Mix_AllocateChannels(SoundManager::EffectSlots);
    }
    ++g_deviceUsers;
    CheckSoundFiles();
    return true;
}

void ReleaseAudioDevice() {
    if (--g_deviceUsers > 0) {
        return;
    }
    if (g_leaveDeviceToExit) {
        // Every sound is halted and freed by now: the device plays silence until the process ends.
        return;
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

} // namespace

void SoundManager::LeaveDeviceToProcessExit() {
    g_leaveDeviceToExit = true;
}

SoundManager::SoundManager()
    : audioOpen(AcquireAudioDevice()), musicSegment(nullptr), effectSegments{},
      currentEffect(0), effectCounters{-1, -1, -1}, effectDurations{} {}

SoundManager::~SoundManager() {
    if (!audioOpen) {
        return;
    }
    // Freeing a sound halts it wherever it plays; sounds of other managers keep playing.
    if (musicSegment != nullptr) {
        Mix_FreeMusic(musicSegment);
    }
    for (Mix_Chunk* chunk : effectSegments) {
        if (chunk != nullptr) {
            Mix_FreeChunk(chunk);
        }
    }
    ReleaseAudioDevice();
}

void SoundManager::StopMusic() {
    if (musicSegment != nullptr) {
        Mix_HaltMusic();
    }
}

void SoundManager::PlayMusic(const std::string& name) {
    const MusicEntry* entry = FindEntry(kMusicTable, name);
    if (entry == nullptr) {
        return;
    }
    StopMusic();
    if (musicSegment != nullptr) {
        Mix_FreeMusic(musicSegment);
        musicSegment = nullptr;
    }
    if (!audioOpen) {
        return;
    }
    const std::string path = SoundPath(entry->file);
    musicSegment = Mix_LoadMUS(path.c_str());
    if (musicSegment == nullptr) {
        ReportUnreadable("music", path, kNoMusic);
        return;
    }
    Mix_PlayMusic(musicSegment, -1);
}

void SoundManager::PlayEffect(const std::string& name) {
    const EffectEntry* entry = FindEntry(kEffectTable, name);
    if (entry == nullptr) {
        return;
    }
    for (int slot = 0; slot < EffectSlots; ++slot) {
        if (effectCounters[slot] == -1) {
            currentEffect = slot;
            break;
        }
    }
    effectDurations[currentEffect] = entry->durationFrames;
    effectCounters[currentEffect] = 0;

    Mix_Chunk*& chunk = effectSegments[currentEffect];
    if (chunk != nullptr) {
        Mix_HaltChannel(currentEffect);
        Mix_FreeChunk(chunk);
        chunk = nullptr;
    }
    if (!audioOpen) {
        return;
    }
    const std::string path = SoundPath(entry->file);
    chunk = Mix_LoadWAV(path.c_str());
    if (chunk == nullptr) {
        ReportUnreadable("sound", path, kSilentEffect);
        return;
    }
    Mix_PlayChannel(currentEffect, chunk, 0);
}

void SoundManager::SetVolumes(int musicPercent, int effectsPercent) {
    if (!audioOpen) {
        return;
    }
    const auto scale = [](int percent) { return std::clamp(percent, 0, 100) * MIX_MAX_VOLUME / 100; };
    Mix_VolumeMusic(scale(musicPercent));
    for (int slot = 0; slot < EffectSlots; ++slot) {
        Mix_Volume(slot, scale(effectsPercent));
    }
}

void SoundManager::UpdateEffects() {
    for (int slot = 0; slot < EffectSlots; ++slot) {
        if (effectCounters[slot] == -1) {
            continue;
        }
        ++effectCounters[slot];
        if (effectCounters[slot] == effectDurations[slot]) {
            if (audioOpen) {
                Mix_HaltChannel(slot);
            }
            effectCounters[slot] = -1;
        }
    }
}
