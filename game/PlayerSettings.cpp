/*
 * Loads the player's settings file at start and applies parts of it. The file is written with its
 * defaults when none exists, and its frame-rate cap fills in only what the command line left open.
 * Key bindings come from the file, except in fixed-frame runs, which use the defaults.
 */
#include "game/PlayerSettings.h"

#include "settings/SettingsFile.h"

#include <cstdio>

Settings LoadPlayerSettings(GameOptions* options, bool* firstStart) {
    *firstStart = false;
    const std::filesystem::path path = SettingsFile::DefaultPath();
    // Without a path, the defaults are used and nothing is written.
    if (path.empty()) {
        std::fprintf(stderr, "olmadra: neither XDG_CONFIG_HOME nor HOME is set; the settings are not kept\n");
        return Settings{};
    }
    const SettingsFile::Loaded loaded = SettingsFile::Load(path);
    for (const std::string& note : loaded.notes)
        std::fprintf(stderr, "olmadra: %s\n", note.c_str());
    if (!loaded.exists) {
        *firstStart = true;
        std::string message;
        // A failed first save is reported, but the loaded settings are still used.
        if (!SettingsFile::Save(loaded.settings, path, &message))
            std::fprintf(stderr, "olmadra: %s\n", message.c_str());
    }
    // A negative maxFps means the command line set none, so the file's cap applies only then, and
    // only when it is above zero.
    if (options->maxFps < 0 && !options->unpaced && loaded.settings.display.fpsCap > 0)
        options->maxFps = loaded.settings.display.fpsCap;
    return loaded.settings;
}

void ApplyAudioSettings(const AudioSettings& audio, SoundManager* sound) {
    sound->SetVolumes(audio.mute ? 0 : audio.musicVolume, audio.mute ? 0 : audio.effectsVolume);
}

KeyBindings PlayerKeyBindings(const Settings& settings, const GameOptions& options) {
    // Fixed-frame runs replay input files by key, so they use the default bindings on every
    // machine.
    if (options.FixedFrameTime())
        return KeyBindings();
    std::vector<std::string> notes;
    const KeyBindings bindings =
        KeyBindings::FromSettings(settings.controls, SettingsFile::DefaultPath().string(), &notes);
    for (const std::string& note : notes)
        std::fprintf(stderr, "olmadra: %s\n", note.c_str());
    return bindings;
}
