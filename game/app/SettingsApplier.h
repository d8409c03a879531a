#pragma once
// The one place the player's settings reach the game: the file read once at start, what the
// command line leaves open, the settings applied to the game's parts, the device the device dialog
// chose kept in the display settings and put back at start, and the file written again.
#include "audio/SoundManager.h"
#include "game/app/GameOptions.h"
#include "game/input/KeyBindings.h"
#include "settings/Settings.h"
#include "shell/DeviceCatalog.h"
#include "shell/DeviceChoice.h"

#include <filesystem>

class GameApp;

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

/// Sets settings on game: in every run the volumes and the side names; in an interactive run also
/// the mouse's sensitivity and inversion and the frame-rate cap (unless the command line set the
/// pace), and the keys (checked ones, from the keys page: not atStart). atStart: also what only a
/// start applies (full screen, the shot preview). A played or recorded run leaves out what would
/// change its match (the camera's orbit, the device, the window's size), so an input file plays
/// the same whatever the settings. settingsPath names the file in the keys' notes.
void ApplySettings(const Settings& settings, const GameOptions& options, bool atStart,
                   const std::filesystem::path& settingsPath, GameApp& game);

/// Writes settings to settingsPath (empty: nowhere); a failure is reported on stderr and play goes
/// on.
void SaveSettings(const Settings& settings, const std::filesystem::path& settingsPath);

/// Copies the device the choice runs into display: full screen or not, the adapter, the reference
/// device, the full-screen mode, the multisample type and vertical sync of the current half.
void KeepDeviceChoice(const DeviceChoice& choice, DisplaySettings* display);

/// Puts display's device type, full-screen mode, multisample type and vertical sync into both
/// halves of choice, each only where the catalogue offers it with the half's formats (a value
/// that does not fit leaves the half's own). The adapter stays the one the choice has.
void ApplyDeviceSettings(const DisplaySettings& display, DeviceChoice* choice);
