#pragma once
// Where the game finds its media. Installed, the media lie in a folder beside the executable's
// (share/olmadra beside bin/); the game makes that folder its working directory at start, so the
// media paths of the scene ("./mesh/...", "10.bmp", "./int/...") hold wherever it was installed
// and from whatever folder it is started. A run from the build tree has no such folder and keeps
// the working directory it was started in (build/media).
#include "game/app/GameOptions.h"

#include <filesystem>
#include <string>

/// The installed media folder of the executable at `executable`: the folder
/// "<executable's folder>/<kMediaFromBinDir>" when it exists, empty otherwise.
std::filesystem::path InstalledMediaFolder(const std::filesystem::path& executable);

/// Makes the file paths of the options (play, record, screenshot, screenshotDir) absolute against
/// the current folder, so they keep naming what the user meant, then changes the working
/// directory to the installed media folder of the running executable, if there is one. False,
/// with *message naming the folder, when that change fails.
bool EnterMediaFolder(GameOptions* options, std::string* message);
