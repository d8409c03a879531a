#pragma once
#include <string>
#include <vector>

#include "tools/mediagen/GlyphRenderer.h"
#include "tools/mediagen/MediaFile.h"

/// The ten stones: "mesh/smlie/slime_r1.X" .. "slime_r5.X" and "slime_b1.X" .. "slime_b5.X",
/// each a `SlimeBody` at scale 1 with its own texture "slime_<side><n>.tga" beside it: red ones
/// look towards +x and blue ones towards -x (at each other across the board), numbered 1 to 5.
class SlimeGenerator {
public:
    /// Appends the twenty files to `out`; false with `error` when a mesh cannot be written.
    static bool Generate(const GlyphRenderer& glyphs, std::vector<MediaFile>& out, std::string& error);
};
