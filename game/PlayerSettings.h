#pragma once
// The player's settings file as the game uses it at start.
#include "audio/SoundManager.h"
#include "game/GameOptions.h"
#include "game/KeyBindings.h"
#include "settings/Settings.h"

/// Reads the settings file (SettingsFile::DefaultPath) once at start, after the command line:
/// prints one line on stderr for each problem, writes the file when there was none (so a first
/// start creates it) and fills in what the command line left open: the frame-rate cap applies
/// when neither --max-fps nor --present was given. *firstStart tells whether there was no file.
Settings LoadPlayerSettings(GameOptions* options, bool* firstStart);

/// Sets the music and effect volumes of the settings on the game's sound; mute silences both.
void ApplyAudioSettings(const AudioSettings& audio, SoundManager* sound);

/// The keys the game reads: the settings' [controls.keys] (a line on stderr for each entry that
/// cannot be used), or the default keys in played and recorded runs, whose input files name the
/// keys pressed and replay on any machine.
KeyBindings PlayerKeyBindings(const Settings& settings, const GameOptions& options);
