#pragma once
#include <string>
#include <vector>

#include "tools/mediagen/MediaFile.h"

/// Every media file the game reads, generated from code: meshes and their textures under "mesh",
/// the board texture "10.bmp", the HUD images under "int", the sounds under "sound", the animated
/// model "default.xml" and its textures. The same build always produces the same bytes.
class MediaKit {
public:
    /// Generates the whole kit into `files` (paths relative to the game's working directory);
    /// false with `error` saying what failed and what to do.
    static bool Build(std::vector<MediaFile>& files, std::string& error);
    /// Writes `files` below `directory`, creating folders as needed; false with `error` naming
    /// the file that could not be written and why.
    static bool Write(const std::vector<MediaFile>& files, const std::string& directory, std::string& error);
};
