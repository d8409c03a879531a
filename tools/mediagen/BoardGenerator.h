#pragma once
#include <string>
#include <vector>

#include "tools/mediagen/MediaFile.h"

/// The board: "mesh/nemo.X" (a tile 30 by 30 wide and 30 tall), "mesh/bigcube.X" (a 40-unit
/// block), both boxes standing on their origin, and "10.bmp", the wooden texture drawn on both
/// (also as "mesh/10.bmp", the texture the two meshes name).
/// The texture's upper half is the top face (a go-board grid whose lines continue from tile to
/// tile at the board's 30.1 spacing), its lower half the side faces.
class BoardGenerator {
public:
    static constexpr float kTileSize = 30.0f;
    static constexpr float kCubeSize = 40.0f;
    static constexpr int kTextureWidth = 512;
    static constexpr int kTextureHeight = 1024;

    /// Appends the four files to `out`; false with `error` when a mesh cannot be written.
    static bool Generate(std::vector<MediaFile>& out, std::string& error);
};
